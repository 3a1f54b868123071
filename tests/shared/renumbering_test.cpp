#include "data/Context.h"
#include "data/Library.h"
#include "data/RunMarks.h"
#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/runtime/Runtime.h"
#include "data/rules/InvoiceRenumbering.h"
#include "data/rules/Recurring.h"
#include "shared/yearend/InvoiceNewNumbers.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/KilledChild.h"
#include "tests/support/Operator.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include <map>
#include <string>
#include <vector>



using files::Level;

namespace {

using testing_support::Operator;

// Everything that names an invoice number, as text: the lines, the finance
// records, the credit memos, purchase orders and serial numbers, and the tag.
std::string carriedBy(data::Context& c, files::Int32 no)
{
    std::string out;
    const files::Value v{std::int64_t(no)};
    files::readRange(c.connection(), data::Description::Invoice_Key.get(), {v}, [&](const files::Record& r) {
        out += "line " + static_cast<const data::Description&>(r).DESCRIPTION.str() + ";";
    });
    files::readRange(c.connection(), data::Finance::InvoiceNo_Key.get(), {v}, [&](const files::Record& r) {
        out += "paid " + std::to_string(static_cast<const data::Finance&>(r).AmountPaid) + ";";
    });
    files::readRange(c.connection(), data::Credit::Invoice_Key.get(), {v}, [&](const files::Record& r) {
        out += "memo " + std::to_string(static_cast<const data::Credit&>(r).CreditMemoNo) + ";";
    });
    files::readRange(c.connection(), data::PurOrder::InvoiceNo_Key.get(), {v}, [&](const files::Record& r) {
        out += "order " + std::to_string(static_cast<const data::PurOrder&>(r).POrderNo) + ";";
    });
    files::View serials(c.connection(), data::SerialNo::table(), &data::SerialNo::StockNo_Key.get());
    data::SerialNo sen;
    while (serials.next(sen) == files::Status::Ok)
        if (sen.INVOICENO == no)
            out += "serial " + sen.SERIALNO.str() + ";";
    if (data::GETTAG_(c, data::InvoiceTags, no))
        out += "tagged;";
    return out;
}

// A data folder after a close: invoices 5001 to 5003 with two lines each
// (one sold with a serial number), a payment, a credit memo, a purchase
// order and a tag; optionally a recurring invoice 4000 with a line.
struct Books {
    testing_support::TestWorld tw;
    Operator person;
    data::Context ctx{tw.world()};

    Books()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        yearend::registerRenumberingWindow(rt);
        for (files::FileManager* f : files())
            EXPECT_EQ(f->tryOpen(), Level::Benign);
    }
    ~Books()
    {
        for (files::FileManager* f : files())
            f->close();
        runtime::Runtime::get().errors().setPresenter(nullptr);
    }
    std::vector<files::FileManager*> files()
    {
        return {&ctx.Access.Invoice, &ctx.Access.Description, &ctx.Access.Finance, &ctx.Access.Credit,
                &ctx.Access.PurOrder, &ctx.Access.SerialNo, &ctx.Access.TagFile_};
    }

    void invoice(files::Int32 no, files::UInt8 rebill = 0, const char* cycle = "")
    {
        ctx.INV = data::Invoice{};
        ctx.INV.InvoiceNo = no;
        ctx.INV.ReBill = rebill;
        ctx.INV.DISPLAYREBILLCYCLE = cycle;
        ctx.INV.CustomerNo = "C" + std::to_string(no);
        ASSERT_EQ(ctx.Access.Invoice.tryInsert(), Level::Benign) << no;
        line(no, "a", true);
        if (rebill)
            return;
        line(no, "b", false);
        ctx.FIN = data::Finance{};
        ctx.FIN.InvoiceNo = no;
        ctx.FIN.AmountPaid = no;
        ASSERT_EQ(ctx.Access.Finance.tryInsert(), Level::Benign);
        memo(no % 1000 + 100, no);
        ctx.PUR = data::PurOrder{};
        ctx.PUR.POrderNo = no % 1000 + 200;
        ctx.PUR.InvoiceNo = no;
        ASSERT_EQ(ctx.Access.PurOrder.tryInsert(), Level::Benign);
        data::SETTAG_(ctx, data::InvoiceTags, no);
    }
    void line(files::Int32 no, const char* which, bool serial)
    {
        ctx.DEC = data::Description{};
        ctx.DEC.InvoiceNo = no;
        ctx.DEC.DESCRIPTION = std::to_string(no) + which;
        if (serial) {
            ctx.DEC.StockNo = "ITEM";
            ctx.DEC.SERIALNO = "SN" + std::to_string(no);
            ctx.SEN = data::SerialNo{};
            ctx.SEN.STOCKNO = "ITEM";
            ctx.SEN.SERIALNO = ctx.DEC.SERIALNO.str();
            ctx.SEN.INVOICENO = no;
            ASSERT_EQ(ctx.Access.SerialNo.tryInsert(), Level::Benign);
        }
        ASSERT_EQ(ctx.Access.Description.tryInsert(), Level::Benign);
    }
    void memo(files::Int32 memoNo, files::Int32 invoiceNo)
    {
        ctx.CRE = data::Credit{};
        ctx.CRE.CreditMemoNo = memoNo;
        ctx.CRE.INVOICENO = invoiceNo;
        ASSERT_EQ(ctx.Access.Credit.tryInsert(), Level::Benign);
    }
    bool exists(files::Int32 no)
    {
        data::Context other(tw.world());
        files::FileInUse open(other.Access.Invoice);
        other.INV.InvoiceNo = no;
        return open.ok() && other.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) == Level::Benign;
    }
};

struct Case {
    const char* name;
    files::Int32 start;
    bool recurring4000;
    std::map<files::Int32, files::Int32> moves; // old number to new; a kept invoice maps to itself
    std::vector<files::Int32> kept;
};

// Runs the pass as the window does, unit after unit.
rules::InvoiceRenumbering runPass(data::Context& ctx, files::Int32 start)
{
    rules::InvoiceRenumbering pass(ctx, start);
    EXPECT_TRUE(pass.collect());
    while (!pass.atEnd())
        EXPECT_TRUE(pass.step());
    EXPECT_EQ(pass.taken(), pass.count());
    return pass;
}

} // namespace

// Every invoice of the pass lands on its number, and everything that named
// its old number names the new one; what the recurring invoice holds stays.
TEST(InvoiceRenumbering, movesEachInvoiceWithEverythingThatCarriesItsNumber)
{
    const Case cases[] = {
        {"from 1", 1, false, {{5001, 1}, {5002, 2}, {5003, 3}}, {}},
        {"from 9000", 9000, false, {{5001, 9000}, {5002, 9001}, {5003, 9002}}, {}},
        // Each new number is one another invoice of the pass still holds.
        {"from 5002", 5002, false, {{5001, 5002}, {5002, 5003}, {5003, 5004}}, {}},
        {"from 5001", 5001, false, {{5001, 5001}, {5002, 5002}, {5003, 5003}}, {}},
        // The recurring invoice keeps 4000: the first of the pass keeps its own.
        {"recurring 4000 from 4000", 4000, true, {{5001, 5001}, {5002, 4001}, {5003, 4002}, {4000, 4000}}, {5001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Books b;
        for (files::Int32 no : {5001, 5002, 5003})
            b.invoice(no);
        if (c.recurring4000)
            b.invoice(4000, 1, "Monthly");
        std::map<files::Int32, std::string> before;
        for (const auto& [from, to] : c.moves)
            before[from] = carriedBy(b.ctx, from);

        const rules::InvoiceRenumbering pass = runPass(b.ctx, c.start);

        std::vector<files::Int32> kept;
        for (const rules::NewInvoiceNo& k : pass.kept())
            kept.push_back(k.from);
        EXPECT_EQ(kept, c.kept);
        for (const auto& [from, to] : c.moves) {
            EXPECT_TRUE(b.exists(to)) << from << " to " << to;
            EXPECT_EQ(carriedBy(b.ctx, to), before[from]) << from << " to " << to;
            bool taken = false;
            for (const auto& [other, number] : c.moves)
                taken = taken || number == from;
            if (!taken) {
                EXPECT_FALSE(b.exists(from)) << from;
            }
        }
    }
}

// Invoices whose new numbers the other holds (a blank cycle sorts before
// "None") swap through a free number; and records of a removed invoice that
// carry a new number keep it from being given away.
TEST(InvoiceRenumbering, swapsARingAndGivesNoNumberThatRemovedRecordsStillCarry)
{
    {
        Books b;
        b.invoice(2);
        b.invoice(1, 0, "None");
        const std::string of1 = carriedBy(b.ctx, 1), of2 = carriedBy(b.ctx, 2);
        const rules::InvoiceRenumbering pass = runPass(b.ctx, 1);
        ASSERT_EQ(pass.units().size(), 1u);
        EXPECT_TRUE(pass.kept().empty());
        EXPECT_EQ(carriedBy(b.ctx, 1), of2);
        EXPECT_EQ(carriedBy(b.ctx, 2), of1);
        EXPECT_EQ(carriedBy(b.ctx, 3), "") << "nothing stays on the number used on the way";
        EXPECT_FALSE(b.exists(3));
    }
    {
        Books b;
        for (files::Int32 no : {5001, 5002, 5003})
            b.invoice(no);
        b.memo(900, 1); // its invoice was closed out
        const rules::InvoiceRenumbering pass = runPass(b.ctx, 1);
        ASSERT_EQ(pass.kept().size(), 1u);
        EXPECT_EQ(pass.kept().front().from, 5001);
        EXPECT_TRUE(b.exists(5001));
        EXPECT_FALSE(b.exists(1));
        EXPECT_EQ(carriedBy(b.ctx, 1), "memo 900;");
        EXPECT_TRUE(b.exists(2));
        EXPECT_TRUE(b.exists(3));
    }
}

// A write that fails leaves the invoice in hand whole: its posting rolls
// back, and the invoices before it keep their new numbers.
TEST(InvoiceRenumbering, aFailedWriteLeavesTheInvoiceInHandWhole)
{
    Books b;
    for (files::Int32 no : {5001, 5002, 5003})
        b.invoice(no);
    const std::string of5002 = carriedBy(b.ctx, 5002);
    {
        files::Statement s = b.ctx.connection().prepare(
            files::Store::Data, "CREATE TRIGGER refuse BEFORE UPDATE ON \"Credit\" WHEN OLD.\"INVOICENO\" = 5002"
                                " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        ASSERT_EQ(s.step(), SQLITE_DONE);
    }
    rules::InvoiceRenumbering pass(b.ctx, 1);
    ASSERT_TRUE(pass.collect());
    EXPECT_TRUE(pass.step());
    const files::PostResult r = pass.step();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.file, &b.ctx.Access.Credit);
    EXPECT_TRUE(b.exists(1));
    EXPECT_EQ(carriedBy(b.ctx, 5002), of5002);
    EXPECT_EQ(carriedBy(b.ctx, 2), "");
}

namespace {

// Invoices that move in a chain down to 1, and one that keeps its number.
void mixedBooks(Books& b)
{
    for (files::Int32 no : {8, 5001, 5002, 5003})
        b.invoice(no);
    b.invoice(9, 0, "None");
    b.memo(901, 3); // a closed invoice's memo holds 3: 5002 keeps its own
}

} // namespace

// A pass killed at a step it names leaves a mark; the next start says so, and
// the pass run again takes up the plan and leaves the books as a whole pass.
TEST(InvoiceRenumbering, aPassKilledPartWayIsFinishedByTheNextAsAWholeOne)
{
    testing_support::Dump whole;
    {
        Books b;
        mixedBooks(b);
        runPass(b.ctx, 1);
        whole = testing_support::dump(b.ctx.connection(), false);
        EXPECT_TRUE(data::unfinishedRuns(b.ctx.connection()).empty()) << "a whole pass clears its mark";
    }
    struct Kill {
        const char* at;
        bool partial; // after the last move only the mark is left
    };
    for (const auto& [at, partial] : {Kill{"renumbering.planned", true}, Kill{"renumbering.moved:1", true},
                                      Kill{"renumbering.moved:3", true}, Kill{"renumbering.moved:5", false}}) {
        SCOPED_TRACE(at);
        Books b;
        mixedBooks(b);
        ASSERT_TRUE(testing_support::diedAt(at, [&] {
            data::Context c(b.tw.world());
            rules::InvoiceRenumbering pass(c, 1);
            if (pass.collect())
                while (!pass.atEnd() && pass.step()) {
                }
        })) << "killed at its step";

        data::Context next(b.tw.world());
        const std::vector<data::RunMark> left = data::unfinishedRuns(next.connection());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(data::unfinishedText(left.front()).startsWith("The new invoice numbers were not all given"));
        EXPECT_EQ(testing_support::dump(next.connection(), false) != whole, partial) << "part of the pass only";
        // The finish: a pass with whatever start, which takes up the plan.
        runPass(next, 9000);
        EXPECT_EQ(testing_support::dump(next.connection(), false), whole);
        EXPECT_TRUE(data::unfinishedRuns(next.connection()).empty());
    }
}

namespace {

const QString Renumbering = QStringLiteral("Win:EofYInvoiceNewNo");

runtime::Task callRenumbering(data::Context& ctx, QVariant start, int& response, bool& done)
{
    platform::Parameters p;
    p.insert(QString::fromLatin1("start"), start);
    const int r = co_await runtime::call(Renumbering, ctx, p);
    response = r;
    done = true;
}

bool served(const bool& done)
{
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done;
}

} // namespace

// Called as the year-end close calls it: a start below 1 is refused with
// nothing changed; a pass shows its progress, lists what kept its number at
// the end and answers completed.
TEST(InvoiceRenumbering, windowRefusesAStartBelowOneAndListsWhatKeptItsNumber)
{
    Books b;
    for (files::Int32 no : {5001, 5002, 5003})
        b.invoice(no);
    b.invoice(4000, 1, "Monthly");
    data::Context caller(b.tw.world());

    for (const QVariant& start : {QVariant(0), QVariant(-5), QVariant()}) {
        int response = 0;
        bool done = false;
        b.person.shown.clear();
        callRenumbering(caller, start, response, done);
        ASSERT_TRUE(served(done));
        EXPECT_EQ(response, platform::RequestCancelled);
        EXPECT_EQ(b.person.texts(), QStringList{"The new starting invoice number must be 1 or more."});
        EXPECT_TRUE(b.exists(5001));
    }

    int response = 0;
    bool done = false;
    b.person.shown.clear();
    callRenumbering(caller, 4000, response, done);
    QWidget* w = qobject_cast<QWidget*>(caller.window.data());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Processing Records");
    EXPECT_EQ(w->findChild<QLabel*>("Progress:UserString")->text(), "Assigning New Invoice Numbers");
    ASSERT_TRUE(served(done));
    EXPECT_EQ(response, platform::RequestCompleted);
    ASSERT_EQ(b.person.shown.size(), 1u);
    EXPECT_EQ(b.person.shown[0].caption, "Assigning New Invoice Numbers");
    EXPECT_TRUE(b.person.shown[0].text.endsWith("||5001 (new number 4000)")) << b.person.shown[0].text.toStdString();
    EXPECT_TRUE(b.exists(4001));
    EXPECT_TRUE(b.exists(4002));
    EXPECT_TRUE(b.exists(5001));
}
