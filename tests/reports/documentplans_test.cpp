// The plans of what each run of one document asks the database, on books of
// many invoices that were never analysed: every statement finds its rows
// through a key, its count included; only a listing over a whole table reads
// one end to end.
#include "data/seed/Seed.h"
#include "data/tagging/Tagging.h"
#include "reports/framework/ListingRun.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/QueryPlans.h"

#include <QApplication>

using namespace report_tests;
using files::Level;

// Fills the books, then starts every registered print procedure in turn, records the statements it
// sends, and asks the database for the plan of each one. A table that a plan scans from end to end
// fails the test, unless the procedure is a listing.
TEST(DocumentPlans, everyRunOfOneDocumentReadsItsRowsThroughAKey)
{
    Program p;
    routines::registerPrompts(runtime::Runtime::get());
    ASSERT_EQ(data::createAndSeed(p.tw.world()), files::Status::Ok);
    // A date range is taken as the prompt proposes it.
    runtime::Runtime::get().registerProcedure(
        QStringLiteral("Win:AskforDay"), [](platform::ThreadContext& ctx, const platform::Parameters&) {
            // Both ends are day 81000, the date every invoice below carries, so the range takes
            // them in.
            data::GLO().StartDate = data::GLO().EndDate = 81000;
            ctx.GlobalResponse = platform::RequestCompleted;
            return static_cast<QWidget*>(nullptr);
        });
    // A cheque or label stock position likewise, one label each.
    runtime::Runtime::get().registerProcedure(
        QStringLiteral("Win:AskforColumnRow"), [](platform::ThreadContext& ctx, const platform::Parameters&) {
            data::GLO().Row = 1;
            data::GLO().NoCopies = 1;
            ctx.GlobalResponse = platform::RequestCompleted;
            return static_cast<QWidget*>(nullptr);
        });
    // Lives through the whole test: it sets the tags before each run and lends its connection for
    // the plans afterwards.
    data::Context station(p.tw.world());
    // Declared outside the block that fills the books, because the cheque's record number is
    // needed later for its tag.
    std::int32_t tagged = 0;
    {
        data::Context ctx(p.tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        // One transaction covers all the inserts. It must be committed before the runs, which read
        // the books through other contexts.
        files::Transaction t(ctx.connection());
        for (int n = 1; n <= 60; ++n) {
            // Each buffer is cleared before it is filled, so nothing of the previous row carries
            // over into the next.
            data::Customer::table().clear(ctx.CUS);
            ctx.CUS.CustomerNo = QStringLiteral("C%1").arg(n).toStdString();
            ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
            data::Invoice::table().clear(ctx.INV);
            ctx.INV.InvoiceNo = n;
            // Invoice n belongs to customer Cn, so invoice 7 leads to C7, the customer chosen for
            // the runs.
            ctx.INV.CustomerNo = ctx.CUS.CustomerNo.str();
            ctx.INV.Date = 81000;
            ctx.INV.CURRENCYRATE = 1;
            ctx.INV.TotalDue = ctx.INV.AmountOwed = 30;
            ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
            ASSERT_NO_FATAL_FAILURE(writeLines(ctx, n, 3, [](data::Description& dec, int i) {
                dec.AMOUNTBACKORDERED = i == 1 ? 12345.5 : 0;
            }));
        }
        // Credit memos 1 to 60 beside them, two lines each.
        ASSERT_EQ(ctx.Access.Credit.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Crscription.open(), Level::Benign);
        for (int n = 1; n <= 60; ++n) {
            data::Credit::table().clear(ctx.CRE);
            ctx.CRE.CreditMemoNo = n;
            ctx.CRE.CustomerNo = QStringLiteral("C%1").arg(n).toStdString();
            ctx.CRE.CURRENCYRATE = 1;
            ASSERT_EQ(ctx.Access.Credit.insert(), Level::Benign);
            for (int i = 1; i <= 2; ++i) {
                data::Crscription::table().clear(ctx.CRS);
                ctx.CRS.CreditMemoNo = n;
                ctx.CRS.ItemNo = i;
                ctx.CRS.AMOUNT = 5;
                ASSERT_EQ(ctx.Access.Crscription.insert(), Level::Benign);
            }
        }
        // And purchase orders 1 to 60, two lines each.
        ASSERT_EQ(ctx.Access.PurOrder.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.PurDescription.open(), Level::Benign);
        for (int n = 1; n <= 60; ++n) {
            data::PurOrder::table().clear(ctx.PUR);
            ctx.PUR.POrderNo = n;
            // Orders name vendors V1 to V60, but only V7 gets a vendor record below. That is
            // enough for order 7, the one printed.
            ctx.PUR.Vendor = QStringLiteral("V%1").arg(n).toStdString();
            ctx.PUR.CURRENCYRATE = 1;
            ASSERT_EQ(ctx.Access.PurOrder.insert(), Level::Benign);
            for (int i = 1; i <= 2; ++i) {
                data::PurDescription::table().clear(ctx.PUD);
                ctx.PUD.PurOrderNo = n;
                ctx.PUD.ItemNo = i;
                ctx.PUD.AMOUNT = 5;
                ASSERT_EQ(ctx.Access.PurDescription.insert(), Level::Benign);
            }
        }
        // Cheques 7 and 8 in the cheque book.
        ASSERT_EQ(ctx.Access.ChckBook.open(), Level::Benign);
        for (int n : {7, 8}) {
            data::ChckBook::table().clear(ctx.CHE);
            ctx.CHE.CheckNo = n;
            ctx.CHE.Amount = 12.5;
            ctx.CHE.PaidTo = "Dock Supplies";
            ASSERT_EQ(ctx.Access.ChckBook.insert(), Level::Benign);
            // The last pass wins, so this ends as the record number of cheque 8.
            tagged = ctx.CHE.RECORDNO;
        }
        // A vendor and a stock item for their labels.
        ASSERT_EQ(ctx.Access.Vendor.open(), Level::Benign);
        data::Vendor::table().clear(ctx.VEN);
        ctx.VEN.Vendor_ = "V7";
        ASSERT_EQ(ctx.Access.Vendor.insert(), Level::Benign);
        ASSERT_EQ(ctx.Access.Stock.open(), Level::Benign);
        data::Stock::table().clear(ctx.STO);
        ctx.STO.StockNo = "S7";
        ASSERT_EQ(ctx.Access.Stock.insert(), Level::Benign);
        ASSERT_EQ(t.commit(), files::Status::Ok);
    }
    data::GLO().InvoiceNo = 7;
    data::GLO().CreditMemoNo = 7;
    data::GLO().CheckNo = 7;
    data::GLO().CustomerNo = "C7";

    // The names come from the registry, so a print procedure added later is tested without a
    // change here. The prefix test is case-sensitive and matches the names in lower case.
    std::vector<QString> runs;
    for (const QString& name : runtime::Runtime::get().procedureNames())
        if (name.startsWith(QLatin1String("prn:")))
            runs.push_back(name);
    // Without a least number, an empty list would skip the loop and the test would pass without
    // checking anything.
    ASSERT_GE(runs.size(), 8u);
    for (const QString& name : runs) {
        SCOPED_TRACE(name.toStdString());
        data::GLO().PrintPreview = 0;
        data::GLO().SendEmail = 0;
        // The tagged runs print document 7 alone, and take its tag.
        data::SETTAG_(station, 3, 7);
        // The tags are set anew in every pass because a run takes the ones it prints.
        data::SETTAG_(station, 10, 7);
        data::SETTAG_(station, 4, 7);
        data::GLO().PurchaseOrderNo = 7;
        // Customer C7 and cheque 8 likewise (cheque 7 prints alone, and is marked).
        data::SETTAGPOS_(station, 1, "C7");
        data::SETTAGPOS_(station, 5, "S7");
        data::SETTAGPOS_(station, 6, "V7");
        // Cheques are tagged by record number, not by cheque number, hence the value saved while
        // filling the books.
        data::SETTAG_(station, 8, tagged);
        const size_t delivered = p.delivered.size();
        // Created after the tags are set, so that it watches the run and not the preparation.
        testing_support::StatementWatch watch;
        StartedRun run(name);
        ASSERT_TRUE(run.proc);
        // Asked while the procedure still exists; the pointer may be null once the run has ended.
        const bool wholeTable = dynamic_cast<reports::ListingProcedure*>(run.proc.data()) != nullptr;
        // A listing that asks its date range is given today's.
        auto prompt = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "Win:AskforDay" && w->isVisible())
                    return w;
            return static_cast<QWidget*>(nullptr);
        };
        // Stops at whichever comes first: the date prompt is showing, the run has answered (a
        // response below 0 means not yet), or the procedure is gone.
        settleUntil([&] { return prompt() || run.response >= 0 || !run.proc; });
        if (QWidget* w = prompt())
            QTest::mouseClick(w->findChild<QPushButton*>("OK"), Qt::LeftButton);
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 1);
        EXPECT_EQ(p.delivered.size(), delivered + 1) << "printed";
        // Taken before any plan is asked for, so the list holds the run's own statements.
        const std::vector<std::string> statements = watch.statements();
        // A listing is excused from the plan check only; it has already had to end with 1 and
        // deliver one print.
        if (wholeTable)
            continue;
        // The set drops repeats, so a statement sent once per line is examined once.
        for (const std::string& sql : std::set<std::string>(statements.begin(), statements.end())) {
            std::set<std::string> tables = testing_support::scannedTables(station.connection(), sql);
            // Drops SQLite's own tables, whose names begin with "sqlite_". Finding the prefix at
            // position 0 is the test for that.
            std::erase_if(tables, [](const std::string& t) { return t.rfind("sqlite_", 0) == 0; });
            EXPECT_TRUE(tables.empty()) << sql;
        }
    }
}
