/*
 * Checks what closing an invoice form sets going: documents, the cash drawer, tags, messages and
 * the reset of the globals. The work has two halves, tested together and apart: closePlan turns a
 * CloseSituation into a plan, and closeInvoiceForm carries that plan out. Procedures are started
 * by name through the process-wide runtime, so a test registers its own under those names before
 * closing, and these note what they were started with. The invoice number and the e-mail wish
 * reach them through globals, not parameters.
 */
#include "data/Context.h"
#include "data/Globals.h"
#include "data/seed/Seed.h"
#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"
#include "tables/invoices/InvoiceClose.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tables::ClosePlan;
using tables::CloseSituation;
using tables::DocumentStart;
using tables::SaveMode;

namespace {

// The procedures an invoice's close starts, by their names.
const QString ReceiptDocument = QStringLiteral("Prn:InvoiceReceipt");
const QString InvoiceDocument = QStringLiteral("Prn:Invoice");
const QString ReversedInvoiceDocument = QStringLiteral("Prn:InvoiceReverse");
const QString EmailInvoiceWindow = QStringLiteral("WIN:EMAILINVOICE");

// ---- what closing starts ----

struct PlanCase {
    // One situation and what must follow from it. The flags default to false, so a case names only
    // what it expects to happen; tagged stands for the customer's and the invoice's tag together.
    const char* name;
    CloseSituation s;
    std::vector<DocumentStart> starts;
    bool drawer = false;
    bool tagged = false;
    bool noAddress = false;
};

// A situation of a completed invoice; the first value is that completion. The values are given by
// position, so their order must follow the fields of CloseSituation.
CloseSituation saved(SaveMode mode, bool receipt, bool drawer, bool pdf, bool address, bool reverse = false)
{
    return {true, mode, receipt, drawer, pdf, address, reverse};
}

TEST(InvoiceClose, DrawerControlAndMessages)
{
    data::SetUp set;
    // The three codes are joined into one control text, and the blank after 112 must not get into
    // it.
    set.ESCCASH1 = "27";
    set.ESCCASH2 = "112 ";
    set.ESCCASH3 = "48";
    EXPECT_EQ(tables::drawerControl(set), "<27,112,48>");
    // Result 0 means success and gives no text, which is how the caller knows there is nothing to
    // show.
    EXPECT_EQ(tables::drawerMessage(0, "COM1"), "");
    EXPECT_EQ(tables::drawerMessage(1, "COM1"), "Error OpeningCOM1");
    EXPECT_EQ(tables::drawerMessage(2, "COM1"), "Error Writing to COM1");
    EXPECT_EQ(tables::drawerMessage(3, "COM1"), "Error Closing COM1");
}

// ---- the runner, through the registry ----

struct Shown : errors::Presenter {
    // Keeps every message and answers with its default button, so no test stops at a message box.
    std::vector<errors::Message> shown;
    unsigned present(const errors::Message& m) override
    {
        shown.push_back(m);
        return m.defaultButton;
    }
};

struct Started {
    QString name;
    files::Int32 invoiceNo;
    int sendEmail;
};

// A seeded world with an invoice and a customer in the buffers, as a form has them when it closes.
// Members are made in the order they stand: the world, then its data, then the context that works
// on it.
struct Closing {
    testing_support::TestWorld tw;
    bool seeded = data::createAndSeed(tw.world()) == files::Status::Ok;
    Shown person;
    data::Context ctx{tw.world()};
    std::vector<Started> started;

    Closing()
    {
        EXPECT_TRUE(seeded);
        runtime::Runtime::get().errors().setPresenter(&person);
        data::useDataContexts(tw.world());
        ctx.INV.InvoiceNo = 42;
        ctx.INV.CustomerNo = "C7";
        ctx.CUS.CustomerNo = "C7";
        ctx.SET.CASHPORT = "COM2";
        data::Globals& g = data::GLO();
        // Set to values other than empty or zero, so that expectReset can tell a real reset from
        // fields that were never filled.
        g.NewInvoice = 1;
        g.CustomerName = "Ann Lee";
        g.TestData = 3;
        g.SendEmail = 0;
    }
    ~Closing() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    // The registered procedure writes into this object, so it must not be started after the
    // Closing is gone.
    void record(const QString& name)
    {
        runtime::Runtime::get().registerProcedure(
            name, [this, name](platform::ThreadContext&, const platform::Parameters&) -> QWidget* {
                // The globals are copied at the moment of the start, because that is when a
                // document reads them; their values after the close would prove nothing.
                started.push_back({name, data::GLO().InvoiceNo, data::GLO().SendEmail});
                return nullptr;
            });
    }
    // The global invoice number is not checked here, since it keeps its value after a close.
    void expectReset()
    {
        const data::Globals& g = data::GLO();
        EXPECT_EQ(g.NewInvoice, 0);
        EXPECT_EQ(g.TestData, 0);
        EXPECT_TRUE(g.CustomerName.empty());
        EXPECT_TRUE(ctx.INV.CustomerNo.empty());
    }
};

// The cases show which setting wins. A receipt printer replaces whatever document the mode would
// start. With a drawer the mode's printed invoice still starts but nothing is mailed, and either
// of the two means no tags. An e-mail without an address gives a message in place of a document.
// Every case is checked first as a plan and then carried out.
TEST(InvoiceClose, PlanFollowsSaveModeReceiptPrinterDrawerPdfAndAddress)
{
    const DocumentStart receipt{ReceiptDocument};
    const DocumentStart printed{InvoiceDocument};
    const PlanCase cases[] = {
        {"save, nothing else: only tagged", saved(SaveMode::Save, false, false, false, true), {}, false, true},
        {"print", saved(SaveMode::Print, false, false, false, false), {printed}, false, true},
        {"print with the reversed logo",
         saved(SaveMode::Print, false, false, false, false, true),
         {{ReversedInvoiceDocument}},
         false,
         true},
        {"e-mail without PDF: the e-mail window",
         saved(SaveMode::Email, false, false, false, true),
         {{EmailInvoiceWindow}},
         false,
         true},
        {"e-mail with PDF: the invoice, which mails it",
         saved(SaveMode::Email, false, false, true, true),
         {{InvoiceDocument, true}},
         false,
         true},
        {"e-mail without an address: the message, still tagged",
         saved(SaveMode::Email, false, false, true, false),
         {},
         false,
         true,
         true},
        {"receipt printer in save mode", saved(SaveMode::Save, true, false, false, true), {receipt}},
        {"receipt printer in print mode", saved(SaveMode::Print, true, false, false, true), {receipt}},
        {"receipt printer in e-mail mode", saved(SaveMode::Email, true, false, true, true), {receipt}},
        {"drawer in save mode", saved(SaveMode::Save, false, true, false, true), {}, true},
        {"drawer in print mode", saved(SaveMode::Print, false, true, false, true), {printed}, true},
        {"drawer in e-mail mode: nothing mailed", saved(SaveMode::Email, false, true, true, true), {}, true},
        {"drawer and receipt printer", saved(SaveMode::Print, true, true, false, true), {receipt}, true},
        {"cancelled or viewed: nothing", CloseSituation{false, SaveMode::Print, true, true, true, true, false}, {}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ClosePlan p = tables::closePlan(c.s);
        EXPECT_EQ(p.completed, c.s.completed);
        EXPECT_EQ(p.starts, c.starts);
        EXPECT_EQ(p.openDrawer, c.drawer);
        EXPECT_EQ(p.tagCustomer, c.tagged);
        EXPECT_EQ(p.tagInvoice, c.tagged);
        EXPECT_EQ(p.noEmailAddress, c.noAddress);

        // Carried out with every document registered.
        Closing run;
        for (const QString& n : {InvoiceDocument, ReversedInvoiceDocument, EmailInvoiceWindow,
                                 ReceiptDocument})
            run.record(n);
        int drawerCalls = 0;
        // Reports success, so a drawer case must pass without any message.
        runtime::Runtime::get().registerProcedure(tables::WriteToPortRoutine,
                                                  [&](platform::ThreadContext& ctx, const platform::Parameters&) {
                                                      ++drawerCalls;
                                                      ctx.GlobalResponse = 0;
                                                      return static_cast<QWidget*>(nullptr);
                                                  });
        tables::closeInvoiceForm(run.ctx, runtime::Runtime::get().errors(), p);
        std::vector<DocumentStart> started;
        // The notes are turned back into DocumentStart values, so the documents really started are
        // compared with the plan's in order, e-mail wish included.
        for (const Started& s : run.started) {
            EXPECT_EQ(s.invoiceNo, 42);
            started.push_back({s.name, s.sendEmail != 0});
        }
        EXPECT_EQ(started, c.starts);
        EXPECT_EQ(drawerCalls, c.drawer ? 1 : 0);
        // The invoice is tagged by its number and the customer by the customer number, and one
        // never goes without the other.
        EXPECT_EQ(data::GETTAG_(run.ctx, 3, 42), c.tagged ? 1 : 0);
        EXPECT_EQ(data::GETTAGPOS_(run.ctx, 1, "C7"), c.tagged ? 1 : 0);
        EXPECT_EQ(run.person.shown.size(), c.noAddress ? 1u : 0u);
        // Holds for the cancelled case too: the globals and the buffer are cleared even when
        // nothing was started.
        run.expectReset();
    }
}

TEST(InvoiceClose, StartsRegisteredDocumentsWithTheInvoiceNumberAndTags)
{
    Closing c;
    for (const QString& n : {InvoiceDocument, EmailInvoiceWindow, ReceiptDocument})
        c.record(n);
    // E-mail with PDF: the printed invoice with GLO:SendEmail set.
    tables::closeInvoiceForm(c.ctx, runtime::Runtime::get().errors(),
                             tables::closePlan(saved(SaveMode::Email, false, false, true, true)));
    ASSERT_EQ(c.started.size(), 1u);
    EXPECT_EQ(c.started[0].name, InvoiceDocument);
    EXPECT_EQ(c.started[0].invoiceNo, 42);
    // The same document serves for printing and mailing; this global is what tells it to mail.
    EXPECT_EQ(c.started[0].sendEmail, 1);
    EXPECT_EQ(data::GETTAG_(c.ctx, 3, 42), 1);
    EXPECT_EQ(data::GETTAGPOS_(c.ctx, 1, "C7"), 1);
    EXPECT_TRUE(c.person.shown.empty());
    c.expectReset();

    // E-mail without PDF leaves GLO:SendEmail as it was.
    data::GLO().SendEmail = 0;
    // A second number in the same context shows that the document gets the number of the invoice
    // being closed and not the one before.
    c.ctx.INV.InvoiceNo = 43;
    tables::closeInvoiceForm(c.ctx, runtime::Runtime::get().errors(),
                             tables::closePlan(saved(SaveMode::Email, false, false, false, true)));
    ASSERT_EQ(c.started.size(), 2u);
    EXPECT_EQ(c.started[1].name, EmailInvoiceWindow);
    EXPECT_EQ(c.started[1].invoiceNo, 43);
    EXPECT_EQ(c.started[1].sendEmail, 0);
}

// Drawer and receipt printer together, with a port that fails on writing. The failure is shown and
// stops nothing: the receipt still follows.
TEST(InvoiceClose, DrawerWritesThroughWriteToPortAndReportsItsResult)
{
    Closing c;
    c.record(ReceiptDocument);
    c.ctx.SET.ESCCASH1 = "27";
    c.ctx.SET.ESCCASH2 = "112";
    c.ctx.SET.ESCCASH3 = "48";
    QString control, port;
    runtime::Runtime::get().registerProcedure(
        tables::WriteToPortRoutine, [&](platform::ThreadContext& ctx, const platform::Parameters& p) -> QWidget* {
            control = p.value("control").toString();
            port = p.value("port").toString();
            // The routine gives its result in GlobalResponse, where 2 stands for a failed write.
            // The form's own answer is kept in the same field, so the close has to put the 1 back
            // afterwards, as checked below.
            ctx.GlobalResponse = 2;
            return nullptr;
        });
    c.ctx.GlobalResponse = 1; // the form's answer
    tables::closeInvoiceForm(c.ctx, runtime::Runtime::get().errors(),
                             tables::closePlan(saved(SaveMode::Email, true, true, true, true)));
    EXPECT_EQ(control, "<27,112,48>");
    EXPECT_EQ(port, "COM2");
    ASSERT_EQ(c.person.shown.size(), 1u);
    EXPECT_EQ(c.person.shown[0].text, "Error Writing to COM2");
    EXPECT_EQ(c.ctx.GlobalResponse, 1);
    // The receipt still starts; nothing is tagged on a till sale.
    ASSERT_EQ(c.started.size(), 1u);
    EXPECT_EQ(c.started[0].name, ReceiptDocument);
    EXPECT_EQ(data::GETTAG_(c.ctx, 3, 42), 0);
    c.expectReset();
}

// A close must get through when nothing is registered under a name: a document is passed over
// silently, while the drawer is reported as a port that did not open.
TEST(InvoiceClose, UnregisteredProceduresAreSkipped)
{
    Closing c;
    // No cash-drawer routine yet: the port counts as not opened.
    EXPECT_EQ(tables::writeToPort(c.ctx, "<1,2,3>", "COM2"), 1);
    tables::closeInvoiceForm(c.ctx, runtime::Runtime::get().errors(),
                             tables::closePlan(saved(SaveMode::Print, false, true, false, true)));
    ASSERT_EQ(c.person.shown.size(), 1u);
    EXPECT_EQ(c.person.shown[0].text, "Error OpeningCOM2");
    EXPECT_TRUE(c.started.empty());
    // The number is handed on even though no document was there to read it.
    EXPECT_EQ(data::GLO().InvoiceNo, 42);

    // E-mail asked for without an address: the message only.
    tables::closeInvoiceForm(c.ctx, runtime::Runtime::get().errors(),
                             tables::closePlan(saved(SaveMode::Email, false, false, true, false)));
    // The count runs on from the first close: one message for the drawer and one for the address.
    ASSERT_EQ(c.person.shown.size(), 2u);
    EXPECT_EQ(c.person.shown[1].text, tables::NoEmailAddressText);
    EXPECT_EQ(c.person.shown[1].caption, "Excuse me...");
}

} // namespace
