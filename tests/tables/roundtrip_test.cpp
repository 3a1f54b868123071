// The posting of a document and its inverse, as an operator goes through
// them: a document entered with lines that take stock and a payment step,
// then cancelled, or saved and voided, or saved and deleted. Every table is
// compared with what it held before the document: what the inverse takes
// back must be back, what it keeps on purpose is named. Each document kind
// is a row of Kinds.

#include "data/Globals.h"
#include "data/Library.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "shared/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/credits/CreditLineForm.h"
#include "tables/credits/CreditMemoForm.h"
#include "tables/credits/CreditWindows.h"
#include "tables/invoices/InvoiceForm.h"
#include "tables/invoices/InvoiceWindows.h"
#include "tables/invoices/LineForm.h"
#include "platform/window/DocumentLines.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <set>
#include <string>

using files::Level;
using testing_support::settle;
using testing_support::type;

namespace {

struct Books {
    testing_support::TestWorld tw;
    testing_support::Operator person;
    Books()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        EXPECT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        routines::registerProcedures(rt);
        tables::registerInvoiceWindows(rt);
        tables::registerLineForm(rt);
        tables::registerCreditWindows(rt);
        accesskit::Session::instance().reset();
        // The payment list works on the charge the Payment button writes first.
        rt.registerProcedure("Brw:InvoiceFinanceHistory",
                             [](platform::ThreadContext&, const platform::Parameters&) -> QWidget* { return nullptr; });
        // Every question answered Yes: delete it, give the stock back.
        person.reply = errors::Yes;
    }
    ~Books()
    {
        runtime::Runtime::get().closeAll();
        settle();
        runtime::Runtime::get().errors().setPresenter(nullptr);
    }
    template <typename F> void store(files::FileManager data::AccessSet::*file, F fill)
    {
        data::Context c(tw.world());
        files::FileManager& f = c.Access.*file;
        ASSERT_EQ(f.open(), Level::Benign);
        f.table().clear(f.buffer());
        fill(c);
        ASSERT_EQ(f.insert(), Level::Benign);
    }
    testing_support::Dump tables()
    {
        data::Context c(tw.world());
        return testing_support::dump(c.connection(), false);
    }
};

template <class F = Upd::InvoiceDescription> window::Form* shownLineForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<F*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

struct Kind {
    std::string name;
    // The customer, the goods and the settings the documents use.
    std::function<void(Books&)> books;
    // A new document with its lines and its payment step, its form left open.
    std::function<window::Form*(Books&)> enter;
    // The document's list, where a saved one is voided and deleted.
    const char* list;
    // What a void keeps on purpose.
    std::set<std::string> voidKeeps;
    // A saved document is tagged for the batch lists as its form closes.
    bool tagged = true;
};

Kind invoice()
{
    return {"Invoice",
            [](Books& b) {
                b.store(&data::AccessSet::Customer, [](data::Context& c) {
                    c.CUS.CustomerNo = "C1";
                    c.CUS.Customer_ = "Baker";
                    c.CUS.LName = "Baker";
                    c.CUS.TaxAmount = 0.05;
                    // A customer with a history already: its marks stay whatever one invoice does.
                    c.CUS.FinancePresent = 1;
                    c.CUS.InventoryPresent = 1;
                });
                for (const char* no : {"BOLT", "NUT"})
                    b.store(&data::AccessSet::Stock, [no](data::Context& c) {
                        c.STO.StockNo = no;
                        c.STO.Description = no;
                        c.STO.AmountInStock = 10;
                        c.STO.Retail = 4;
                        c.STO.Taxable = 1;
                        c.STO.SoldCustomerHistory = 1;
                    });
            },
            [](Books&) -> window::Form* {
                data::GLO().NewInvoice = 1;
                auto* form = qobject_cast<tables::InvoiceForm*>(runtime::Runtime::get().start("Upd:Invoice"));
                settle();
                if (!form)
                    return nullptr;
                type(form, "CUSTOMERNO", "C1");
                for (const char* no : {"BOLT", "NUT"}) {
                    QTest::mouseClick(form->lines()->button("INSERT"), Qt::LeftButton);
                    settle();
                    window::Form* line = shownLineForm();
                    if (!line)
                        return nullptr;
                    type(line, "STOCKNO", no);
                    type(line, "QUANTITY", "3");
                    QTest::mouseClick(line->okButton(), Qt::LeftButton);
                    settle();
                }
                QTest::mouseClick(form->findChild<QPushButton*>("PAYMENTBUTTON"), Qt::LeftButton);
                settle();
                return form;
            },
            "Brw:Invoice",
            // The invoice stays, marked void, with its lines, and is still counted.
            {"Invoice", "Description", "TotalInv"}};
}

Kind creditMemo()
{
    return {"CreditMemo",
            [](Books& b) {
                invoice().books(b);
                // The invoice credited: sold from stock, still owing.
                b.store(&data::AccessSet::Invoice, [](data::Context& c) {
                    c.INV.InvoiceNo = 1001;
                    c.INV.CustomerNo = "C1";
                    c.INV.CUSTOMER = "Baker";
                    c.INV.LName = "Baker";
                    c.INV.TotalDue = 24;
                    c.INV.AmountOwed = 24;
                });
                b.store(&data::AccessSet::Description, [](data::Context& c) {
                    c.DEC.InvoiceNo = 1001;
                    c.DEC.ItemNo = 1;
                    c.DEC.StockNo = "BOLT";
                    c.DEC.QUANTITY = 2;
                    c.DEC.PRICE = 4;
                    c.DEC.AMOUNT = 8;
                    c.DEC.TAXABLE = 1;
                });
            },
            [](Books&) -> window::Form* {
                data::GLO().NewCreditMemo = 1;
                auto* form =
                    qobject_cast<tables::credits::CreditMemoForm*>(runtime::Runtime::get().start("Upd:CreditMemo"));
                settle();
                if (!form)
                    return nullptr;
                // The whole invoice, its goods back in stock, then a line of its own returned too.
                type(form, "INVOICENO", "1001");
                settle();
                QTest::mouseClick(form->lines()->button("INSERT"), Qt::LeftButton);
                settle();
                window::Form* line = shownLineForm<Upd::CreditMemoDescription>();
                if (!line)
                    return nullptr;
                type(line, "STOCKNO", "NUT");
                type(line, "QUANTITY", "3");
                QTest::mouseClick(line->okButton(), Qt::LeftButton);
                settle();
                QTest::mouseClick(line->cancelButton(), Qt::LeftButton);
                settle();
                type(form, "SHIPPING", "2");
                return form;
            },
            "Brw:CreditMemo",
            // The memo stays, marked void, with its lines, and is still counted.
            {"Credit", "Crscription", "TotalInv"},
            false};
}

const Kind Kinds[] = {invoice(), creditMemo()};

// A saved document's list button pressed on the document, the list's only row.
void pressOnTheList(const Kind& k, const char* button)
{
    auto* list = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start(k.list));
    ASSERT_TRUE(list);
    settle();
    QTest::mouseClick(list->button(QString::fromLatin1(button)), Qt::LeftButton);
    settle();
    runtime::Runtime::get().closeAll();
    settle();
}

} // namespace

TEST(PostingRoundTrip, CancelVoidAndDeleteTakeBackWhatTheDocumentPosted)
{
    enum class End { Cancel, Void, Delete };
    for (const Kind& k : Kinds)
        for (const End end : {End::Cancel, End::Void, End::Delete}) {
            const char* how = end == End::Cancel ? "cancel" : end == End::Void ? "void" : "delete";
            SCOPED_TRACE(k.name + " " + how);
            Books b;
            k.books(b);
            const testing_support::Dump before = b.tables();
            window::Form* form = k.enter(b);
            ASSERT_TRUE(form);
            ASSERT_FALSE(testing_support::changed(before, b.tables()).empty()) << "the lines and the payment posted";
            if (end == End::Cancel) {
                QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
                settle();
            } else {
                // A saved form closes and may be deleted at once.
                const QPointer<window::Form> saved(form);
                QTest::mouseClick(form->okButton(), Qt::LeftButton);
                settle();
                ASSERT_TRUE(!saved || !saved->isVisible()) << b.person.texts().join('\n').toStdString();
                runtime::Runtime::get().closeAll();
                settle();
                pressOnTheList(k, end == End::Void ? "Void" : "Delete");
            }
            std::set<std::string> kept = end == End::Void ? k.voidKeeps : std::set<std::string>{};
            // A saved document is tagged for the tagged runs as its form closes: no posting.
            if (end != End::Cancel && k.tagged)
                kept.insert({"TagFile_", "TagFilePos_"});
            const testing_support::Dump after = b.tables();
            std::string rows;
            for (const std::string& t : testing_support::changed(before, after))
                if (!kept.count(t))
                    for (const auto& [label, dump] : {std::pair{"before", &before}, std::pair{"after", &after}})
                        if (const auto at = dump->find(t); at != dump->end())
                            for (const std::string& r : at->second)
                                rows += t + " " + label + ": " + r + "\n";
            EXPECT_EQ(testing_support::changed(before, after), kept) << rows;
        }
}
