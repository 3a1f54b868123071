/*
 * Runs the data conversion against books built for each test and compares what it leaves in the
 * database with expected figures, texts and messages. Most tests drive it in-process through
 * convert(), which calls prepare(), each fix process and finish() in that order; others start the
 * real program, so that it can be killed or given its folders by environment variables. The
 * helpers fill the books with documents, post their totals as the saves would, and read results
 * back by plain SQL or as one text per totals record. Contexts used for filling are mostly closed
 * in a block of their own before the run, and results are then read through a fresh connection.
 * Time-dependent tests pass in a clock and a wait function, so waiting for a silent station costs
 * no real time.
 */
#include "data/Context.h"
#include "data/Exclusive.h"
#include "data/Library.h"
#include "data/RunMarks.h"
#include "data/convert/Conversion.h"
#include "data/rules/CheckBookEntries.h"
#include "data/rules/RunningTotals.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TotalsText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <map>

using files::Level;

namespace {

using Kind = data::Conversion::Fix::Kind;

// A program's path beside the test programs.
QString besideTests(const QString& name)
{
    // applicationDirPath() needs an existing QCoreApplication, so this can't be used to initialise
    // a static.
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// Puts one record into the file, with fill setting the fields that matter. A failed ASSERT returns
// from this function only: the caller carries on with the record missing, so look at the first
// failure reported and not at the later ones.
template <class R> void insert(files::FileManager& fm, R& buffer, const std::function<void(R&)>& fill)
{
    ASSERT_EQ(fm.tryOpen(), Level::Benign) << fm.errorDetail();
    // The callers pass the context's shared buffers, which still hold the record inserted before.
    // Without the clear, a field that fill leaves alone would carry over, such as the Quotes flag
    // of one invoice into the next.
    R::table().clear(buffer);
    fill(buffer);
    ASSERT_EQ(fm.tryInsert(), Level::Benign) << fm.errorDetail();
}

std::string one(files::Connection& conn, const std::string& sql)
{
    files::Statement s = conn.prepare(files::Store::Data, sql);
    if (!s.valid() || s.step() != SQLITE_ROW)
        return "<none>";
    // SQLite owns this text and drops it when the statement is reset, so it has to be copied into
    // out before the reset below.
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    std::string out = t ? t : "";
    s.reset();
    return out;
}

using testing_support::totalsText;

// The run as the program makes it, the processes on a loop of their own;
// `meddle` may touch each process before it starts.
struct Ran {
    // Stays false when the run was refused; no fix process has been started then, but message and
    // exitCode are still filled from finish().
    bool prepared = false;
    bool completed = false;
    QString message;
    int exitCode = 0;
};
Ran convert(platform::World& world, const std::function<void(data::Conversion::Fix&)>& meddle = {},
            data::ExclusiveWork::Wait wait = {}, data::Stations::Clock clock = {})
{
    // wait and clock are handed on even when empty, which is how the tests that don't care about
    // time call it.
    data::Conversion run(world, std::move(wait), std::move(clock));
    Ran r;
    r.prepared = run.prepare();
    if (r.prepared)
        for (auto& fix : run.fixes()) {
            // Called after prepare() and just before this one process starts, so a test can
            // disturb a single kind of fix while the ones before it run undisturbed.
            if (meddle)
                meddle(*fix);
            QEventLoop loop;
            // Connected before start() so the signal can't be missed. The signal must still arrive
            // after start() has returned: quit() on a loop that isn't running yet has no effect,
            // and exec() would then wait forever.
            QObject::connect(&fix->process(), &process::RecordProcess::finished, &loop, &QEventLoop::quit);
            fix->process().start();
            loop.exec();
            // Settled only once its process has finished, and before the next fix starts, so the
            // fixes run strictly one after another.
            fix->settle();
        }
    // Runs after a refused prepare() too, since the message and exit code are read from the run in
    // either case.
    run.finish();
    r.completed = run.completed();
    r.message = run.message();
    r.exitCode = run.exitCode();
    return r;
}

// Books with the documents of every kind the totals count.
void addDocuments(data::Context& ctx)
{
    ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
    insert<data::Customer>(ctx.Access.Customer, ctx.CUS, [](data::Customer& c) {
        c.RECORDNO = 1;
        c.CustomerNo = "C1";
        c.LName = "Adams";
        c.DisplayCurrencyType = "x.xxx,xx";
        c.CurrencySymbol = "EUR";
        c.CurrencyLocation = 1;
    });
    int no = 0;
    // Three invoices that take different ways through the totals: a sale to C1 with tax (100 + 7.5
    // = 107.5), a quote, and a sale with a company name but no customer number (12.25 + 4 =
    // 16.25). Other tests rely on there being exactly three, as in "3 of 3 records".
    for (auto fill : std::vector<std::function<void(data::Invoice&)>>{
             [](data::Invoice& i) { i.CustomerNo = "C1", i.RETAIL = 100, i.COST = 40, i.Tax = 7.5, i.TotalDue = 107.5, i.POnumber = "P9"; },
             [](data::Invoice& i) { i.Quotes = 1, i.RETAIL = 30, i.TotalDue = 30; },
             [](data::Invoice& i) { i.Company = "Acme", i.RETAIL = 12.25, i.SHIPPING = 4, i.TotalDue = 16.25, i.ReBill = 1; },
         }) {
        // As the invoice form saves them: discount settings and terms filled.
        insert<data::Invoice>(ctx.Access.Invoice, ctx.INV, [&](data::Invoice& i) {
            i.RECORDNO = ++no;
            i.InvoiceNo = no;
            // The conversion fills in discount settings and terms where an invoice has none, using
            // the retail as discount. Left empty here, the invoices would change during the run
            // and the rebuilt totals would no longer match the ones posted before it.
            i.USEPERCENTDISCOUNT = 1;
            i.TERMNAME1 = "30 Days";
            // Comes last, so an entry of the list can override the number, discount or terms set
            // above.
            fill(i);
        });
    }
    insert<data::Credit>(ctx.Access.Credit, ctx.CRE, [](data::Credit& c) {
        c.RECORDNO = 1;
        c.CreditMemoNo = 1;
        c.CustomerNo = "C1";
        c.RETAIL = 20;
        c.COST = 8;
        c.TotalDue = 20;
    });
    insert<data::PurOrder>(ctx.Access.PurOrder, ctx.PUR, [](data::PurOrder& p) {
        p.RECORDNO = 1;
        p.POrderNo = 1;
        p.COST = 55;
        p.DISCOUNTAMOUNT = 5;
        p.TOTALDUE = 50;
        p.InvoiceNo = 1;
        p.SalesmanNo = "S1";
    });
    insert<data::Account>(ctx.Access.Account, ctx.ACC, [](data::Account& a) {
        a.RECORDNO = 1;
        a.AmountDue = 80;
        a.AmountPaid = 30;
        a.AmountWOTax = 75;
        a.AmountTax = 5;
    });
    int entry = 0;
    // One entry of each sort: an opening balance, a deposit and a check. The opening balance has
    // to be the first record, because it restarts the balance and would discard whatever came
    // before it.
    for (auto fill : std::vector<std::function<void(data::ChckBook&)>>{
             [](data::ChckBook& c) { c.InitialBalance = 1, c.Amount = 500; },
             [](data::ChckBook& c) { c.Deposit = 1, c.Amount = 120; },
             [](data::ChckBook& c) { c.CheckNo = 101, c.Amount = 45; },
         })
        insert<data::ChckBook>(ctx.Access.ChckBook, ctx.CHE, [&](data::ChckBook& c) {
            c.RECORDNO = ++entry;
            fill(c);
        });
}

// What the saves of those documents posted, document by document.
template <class R, class F> void eachOf(data::Context& ctx, const files::KeyRef& key, F f)
{
    // Reads into a record of its own, not the context's buffers, so f may use the context freely.
    // The loop ends at the first status other than Ok, so a read error looks the same as the end
    // of the file.
    files::View v(ctx.connection(), R::table(), &key.get());
    R r;
    while (v.next(r) == files::Status::Ok)
        f(r);
}

// Stands in for the forms: with in true, the documents on file are added to the totals as if just
// saved; with false, the same entries are taken out as if deleted. It changes the totals, not the
// documents.
void postSaves(data::Context& ctx, bool in)
{
    rules::RunningTotals t(ctx);
    // The ASSERT leaves this lambda only, so a posting that fails is reported and the remaining
    // documents are still posted.
    auto apply = [&](const rules::TotalsEntry& e) { ASSERT_TRUE(in ? bool(t.add(e)) : bool(t.takeOut(e))); };
    eachOf<data::Invoice>(ctx, data::Invoice::InvoiceNo_Key, [&](auto& r) { apply(rules::invoiceEntry(r)); });
    eachOf<data::Credit>(ctx, data::Credit::RecordNo_Key, [&](auto& r) { apply(rules::creditEntry(r)); });
    eachOf<data::PurOrder>(ctx, data::PurOrder::RecordNo_Key, [&](auto& r) { apply(rules::orderEntry(r)); });
    eachOf<data::Account>(ctx, data::Account::RecordNo_Key, [&](auto& r) { apply(rules::expenseEntry(r)); });
    eachOf<data::ChckBook>(ctx, data::ChckBook::RecordNo_Key, [&](auto& e) {
        // The check book moves its totals from an old entry to a new one: no old entry means it is
        // added, no new one means it is removed.
        ASSERT_TRUE(in ? bool(rules::CheckBookEntries(ctx).moveTotals(nullptr, &e))
                       : bool(rules::CheckBookEntries(ctx).moveTotals(&e, nullptr)));
    });
}

// Makes the 22 totals records for tests that post to them or change them before a run. The
// conversion doesn't depend on this: the first test seeds none and still expects 22 afterwards.
void seedTotals(data::Context& ctx)
{
    ASSERT_EQ(ctx.Access.TotalInv.open(), Level::Benign);
    for (int r = 1; r <= 22; ++r)
        insert<data::TotalInv>(ctx.Access.TotalInv, ctx.TOT, [r](data::TotalInv& t) { t.RecordNo = files::UInt8(r); });
}

} // namespace

// The files of the previous release: older versions, the shipping method under
// its former name, tags, a scratch database and no shipping methods.
TEST(Convert, bringsAPreviousLayoutUpToDateKeepingItsData)
{
    testing_support::TestWorld tw;
    {
        // The records are written in the current layout first and the tables are aged by SQL
        // below. The block closes this context before the run, so the conversion opens the aged
        // tables afresh.
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.SetUp.open(), Level::Benign);
        insert<data::SetUp>(ctx.Access.SetUp, ctx.SET, [](data::SetUp& s) {
            s.RECORDNO = 1;
            s.COMPANYNAME = "Brightwater";
            s.ShippingMethod = "Courier";
            s.PRICE2 = "Trade";
            s.LABORCHARGESTRING = "Hours";
            s.WALLPAPER = "/old/paper.bmp";
        });
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        insert<data::Customer>(ctx.Access.Customer, ctx.CUS, [](data::Customer& c) {
            c.RECORDNO = 1;
            c.CustomerNo = "C1";
            c.LName = "Adams";
            c.FName = "Ann";
            c.ShippingMethod = "Fedx";
        });
        ASSERT_EQ(ctx.Access.TagFile_.open(), Level::Benign);
        // A leftover tag, so that the empty tag file expected after the run shows it was cleared
        // and not just empty from the start.
        insert<data::TagFile_>(ctx.Access.TagFile_, ctx.TF_, [](data::TagFile_& t) { t.Ptr = 7; });
        files::Connection& conn = ctx.connection();
        // Winds the layout back by one version. Renaming the columns alone isn't enough: the
        // stored version has to be lower than the table's too, so that the files count as older.
        // Shipping loses both its table and its version row, as if it had never existed.
        for (const char* sql : {
                 "ALTER TABLE \"Customer\" RENAME COLUMN \"ShippingMethod\" TO \"DisplayShipping\"",
                 "ALTER TABLE \"SetUp\" RENAME COLUMN \"ShippingMethod\" TO \"DisplayShipping\"",
                 "UPDATE \"_versions\" SET \"version\" = \"version\" - 1 WHERE \"label\" IN ('Customer', 'SetUp')",
                 "DROP TABLE IF EXISTS \"Shipping\"",
                 "DELETE FROM \"_versions\" WHERE \"label\" = 'Shipping'",
             })
            ASSERT_EQ(conn.exec(files::Store::Data, sql), SQLITE_OK) << sql << conn.lastError();
    }
    QFile scratch(tw.workPath("TempFile.rkd"));
    ASSERT_TRUE(scratch.open(QIODevice::WriteOnly));
    // Closed before the run, since some platforms refuse to delete a file that is still open.
    scratch.close();

    const Ran r = convert(tw.world());
    EXPECT_TRUE(r.completed) << r.message.toStdString();
    EXPECT_EQ(r.message, "Your Data Files have been Converted.");
    EXPECT_EQ(r.exitCode, 0);

    data::Context ctx(tw.world());
    files::Connection& conn = ctx.connection();
    // Fedx was stored under the former column name, so it has to survive the rename. The display
    // name was left empty above and is put together by the run from last and first name.
    EXPECT_EQ(one(conn, "SELECT \"ShippingMethod\" || '/' || \"Customer\" FROM \"Customer\""), "Fedx/Adams, Ann");
    // Four treatments in one text: the courier, company name and PRICE2 are kept; the empty PRICE1
    // gets its default; Hours becomes LABOR; and the old wallpaper is emptied. Joining with ||
    // gives NULL as soon as one column is NULL, so this also shows that each column holds a value.
    EXPECT_EQ(one(conn, "SELECT \"ShippingMethod\" || '/' || \"COMPANYNAME\" || '/' || \"PRICE1\" || '/' || \"PRICE2\""
                        " || '/' || \"LABORCHARGESTRING\" || '/' || \"WALLPAPER\" || '/' || \"EMAILCATALOGEMESSAGE\" FROM \"SetUp\""),
              "Courier/Brightwater/Price 1/Trade/LABOR//Attached is our new Catelog.  If you have any questions please call us.");
    EXPECT_EQ(conn.storedVersion(data::Customer::table()), data::Customer::table().version());
    EXPECT_EQ(one(conn, "SELECT COUNT(*) FROM \"Shipping\""), "10");
    EXPECT_EQ(one(conn, "SELECT COUNT(*) FROM \"TagFile_\""), "0");
    EXPECT_EQ(one(conn, "SELECT COUNT(*) || '/' || max(\"RecordNo\") FROM \"TotalInv\""), "22/22");
    // The count stands before the first bar, so comparing two characters tells 1 from 10 or more.
    EXPECT_EQ(totalsText(conn)[rules::totals::Customers].substr(0, 2), "1|");
    EXPECT_EQ(one(conn, "SELECT \"DATESTRING\" || '/' || \"DATESTRING1\" || '/' || \"ABNSTRING1\" || '/' || \"COPIESINVOICE\" FROM \"SetRep\""),
              "Date:/Date://1");
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("TempFile.rkd")));
    EXPECT_EQ(one(conn, "SELECT COUNT(*) FROM \"_exclusive\""), "0") << "the folder is given back";

    // Run again on converted files: the firm's own texts stay, an emptied shipping file stays empty.
    ASSERT_EQ(conn.exec(files::Store::Data, "UPDATE \"SetUp\" SET \"LABORCHARGESTRING\" = 'Hours', \"WALLPAPER\" = 'mine.png';"
                                            " DELETE FROM \"Shipping\""), SQLITE_OK);
    // The stored versions are current now, so this run must not repeat the resets of the first:
    // Hours isn't turned into LABOR again, and the ten shipping methods aren't put back.
    EXPECT_TRUE(convert(tw.world()).completed);
    EXPECT_EQ(one(conn, "SELECT \"LABORCHARGESTRING\" || '/' || \"WALLPAPER\" FROM \"SetUp\""), "Hours/mine.png");
    EXPECT_EQ(one(conn, "SELECT COUNT(*) FROM \"Shipping\""), "0");
}

// The worked examples of the fix processes and of the balances after a
// close-out, each a record set and what the run makes of it.
TEST(Convert, fixProcessesFollowTheWorkedExamples)
{
    testing_support::TestWorld tw;
    {
        data::Context ctx(tw.world());
        seedTotals(ctx);
        ASSERT_EQ(ctx.Access.SetUp.open(), Level::Benign);
        insert<data::SetUp>(ctx.Access.SetUp, ctx.SET, [](data::SetUp& s) {
            s.RECORDNO = 1;
            s.DISPLAYCURRENCYTYPE = "x,xxx.xx";
            s.CURRENCYSYMBOL = "$";
            s.PRICE1 = "List";
        });
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        struct Cus {
            const char* no;
            const char* last;
            const char* first;
        };
        int rec = 0;
        for (const Cus& c : {Cus{"C1", "Baker", ""}, Cus{"C2", "", "Cleo"}, Cus{"C3", "Dunn", "Dee"},
                             Cus{"C4", "", ""}, Cus{"C5", "", ""}})
            insert<data::Customer>(ctx.Access.Customer, ctx.CUS, [&](data::Customer& x) {
                x.RECORDNO = ++rec;
                x.CustomerNo = c.no;
                x.LName = c.last;
                x.FName = c.first;
                // A stale name and, below, a stale balance of 999. The run has to replace the
                // balance for each customer, and the name only where there is a first or last name
                // to build it from; C4 and C5 have neither.
                x.Customer_ = "kept";
                x.Balance = 999;
            });
        struct Fin {
            const char* customer;
            const char* terms;
            int invoice;
            double due;
            double paid;
        };
        rec = 0;
        // Expected balances: C1 has credits of 40 and 15 that count as nothing, giving 0.00 but
        // with finance present. C2 opens at 100 and the payment of 30 brings it to 70.00; adding
        // due minus paid would leave it at 100. C4 gets 12.50 from the charge and 20 from invoice
        // 7, giving 32.50. C5 has no records at all.
        for (const Fin& f : {
                 Fin{"C1", "CREDIT", 0, 40, 0},  // credit records alone: balance 0, finance present
                 Fin{"C1", "CREDIT", 0, 15, 0},
                 Fin{"C2", "INIBAL", 0, 100, 0}, // a close-out's opening record, then a payment after it
                 Fin{"C2", "Check", 0, 30, 30},
                 Fin{"C3", "inibal", 0, 0, 0},   // only an opening record of 0.00: nothing present
                 Fin{"C4", "fc", 0, 12.5, 0},    // a finance charge in any case adds
                 Fin{"C4", "", 7, 20, 0},
             })
            insert<data::Finance>(ctx.Access.Finance, ctx.FIN, [&](data::Finance& x) {
                x.RECORDNO = ++rec;
                x.CustomerNo = f.customer;
                x.DisplayPaymentTerms = f.terms;
                x.InvoiceNo = f.invoice;
                x.AmountDue = f.due;
                x.AmountPaid = f.paid;
            });
        ASSERT_EQ(ctx.Access.Vendor.open(), Level::Benign);
        rec = 0;
        for (const char* v : {"Vesta", "Wren"})
            insert<data::Vendor>(ctx.Access.Vendor, ctx.VEN, [&](data::Vendor& x) {
                x.RECORDNO = ++rec;
                x.Vendor_ = v;
                // Wrong on purpose, so that both the 130.00 of Vesta and the 0.00 of Wren must
                // have been worked out by the run.
                x.Balance = 1;
            });
        rec = 0;
        // Vesta gets 50 + 80 = 130.00. The 70 belongs to no vendor and must not turn up in
        // anyone's balance. Wren has a record, but one of 0.00, which doesn't count as finance
        // present.
        for (auto [vendor, due] : std::vector<std::pair<const char*, double>>{
                 {"Vesta", 50}, {"Vesta", 80}, {"", 70}, {"Wren", 0}})
            insert<data::VenFin>(ctx.Access.VenFin, ctx.VEF, [&](data::VenFin& x) {
                x.RECORDNO = ++rec;
                x.Vendor = vendor;
                x.AmountDue = due;
                x.DisplayPaymentTerms = "INIBAL";
            });
        // Invoices: a quote; one without a customer and without discount settings; one whose customer is gone.
        rec = 0;
        // The retail amounts 30, 50 and 10 show where each invoice is counted. Category 6 gets the
        // quote's 30; category 1 gets 50 + 10 = 60.00; category 4 gets only the 10, because the
        // quote is left out and the 50 has no customer number.
        for (auto fill : std::vector<std::function<void(data::Invoice&)>>{
                 [](data::Invoice& i) { i.Quotes = 1, i.RETAIL = 30, i.CustomerNo = "C1", i.USEPERCENTDISCOUNT = 1; },
                 [](data::Invoice& i) { i.RETAIL = 50, i.TotalDue = 50; },
                 [](data::Invoice& i) {
                     // With a customer that can't be found there is no currency to copy, so GBP
                     // must stay. The customer discount of 5 keeps the run from filling in a
                     // discount or further terms, so Net 7 stays as well.
                     i.CustomerNo = "GONE", i.RETAIL = 10, i.CURRENCYSYMBOL = "GBP", i.DISPLAYCURRENCYTYPE = "x,xxx.xx",
                     i.TERMNAME1 = "Net 7", i.CUSTOMERDISCOUNT = 5;
                 },
             })
            insert<data::Invoice>(ctx.Access.Invoice, ctx.INV, [&](data::Invoice& i) {
                i.RECORDNO = ++rec;
                i.InvoiceNo = rec;
                fill(i);
            });
        rec = 0;
        // The third record restarts the balance, so it ends at 1000 - 3 = 997.00; summing all four
        // would give 200 - 60 + 1000 - 3 = 1137. Only the balance restarts: the 200 of deposits
        // and the 60 of checks stay in their own fields.
        for (auto fill : std::vector<std::function<void(data::ChckBook&)>>{
                 [](data::ChckBook& c) { c.Deposit = 1, c.Amount = 200; },
                 [](data::ChckBook& c) { c.CheckNo = 5, c.Amount = 60; },
                 [](data::ChckBook& c) { c.InitialBalance = 1, c.Amount = 1000; }, // discards the balance before it
                 [](data::ChckBook& c) { c.DisplayItem = "Service Charge", c.Amount = 3; },
             })
            insert<data::ChckBook>(ctx.Access.ChckBook, ctx.CHE, [&](data::ChckBook& c) {
                c.RECORDNO = ++rec;
                fill(c);
            });
        rec = 0;
        // The first item has no label price and takes its retail of 9, the second keeps its 4.50.
        for (double label : {0.0, 4.5})
            insert<data::Stock>(ctx.Access.Stock, ctx.STO, [&](data::Stock& s) {
                s.RECORDNO = ++rec;
                s.StockNo = "S" + std::to_string(rec);
                s.Retail = 9;
                s.LabelPrice = label;
            });
    }

    const Ran r = convert(tw.world());
    ASSERT_TRUE(r.completed) << r.message.toStdString();

    data::Context ctx(tw.world());
    files::Connection& conn = ctx.connection();
    struct Expect {
        const char* what;
        std::string sql;
        std::string value;
    };
    // The counts 3,3,5,2,2 are whole files: all three invoices in both category 1 and 6, quote or
    // not, then five customers, two vendors and two stock items. The discount of 50.00 in category
    // 1 is the one filled into invoice 2, so the totals must be taken from the invoice as changed
    // by the run. The $ on invoice 1 starts in the company record, as C1 had no currency before.
    const Expect cases[] = {
        {"credit records alone", "SELECT printf('%.2f/%d', Balance, FinancePresent) FROM Customer WHERE CustomerNo = 'C1'", "0.00/1"},
        {"opening 100 then a payment of 30", "SELECT printf('%.2f/%d', Balance, FinancePresent) FROM Customer WHERE CustomerNo = 'C2'", "70.00/1"},
        {"an empty opening record", "SELECT printf('%.2f/%d', Balance, FinancePresent) FROM Customer WHERE CustomerNo = 'C3'", "0.00/0"},
        {"'fc' adds like 'FC'", "SELECT printf('%.2f/%d', Balance, FinancePresent) FROM Customer WHERE CustomerNo = 'C4'", "32.50/1"},
        {"no finance at all", "SELECT printf('%.2f/%d', Balance, FinancePresent) FROM Customer WHERE CustomerNo = 'C5'", "0.00/0"},
        {"last name alone", "SELECT Customer FROM Customer WHERE CustomerNo = 'C1'", "Baker"},
        {"first name alone", "SELECT Customer FROM Customer WHERE CustomerNo = 'C2'", "Cleo"},
        {"both names", "SELECT Customer FROM Customer WHERE CustomerNo = 'C3'", "Dunn, Dee"},
        {"no names keep the display name", "SELECT Customer FROM Customer WHERE CustomerNo = 'C4'", "kept"},
        {"the company's currency and no price label", "SELECT DisplayCurrencyType || CurrencySymbol || '/' || DefaultPriceLabel FROM Customer WHERE CustomerNo = 'C5'", "x,xxx.xx$/NONE"},
        {"vendor: opening 50 and 80; a record without vendor not counted", "SELECT printf('%.2f/%d', Balance, FinancePresent) FROM Vendor WHERE Vendor = 'Vesta'", "130.00/1"},
        {"vendor with an empty opening record", "SELECT printf('%.2f/%d', Balance, FinancePresent) FROM Vendor WHERE Vendor = 'Wren'", "0.00/0"},
        {"a quote: category 6 alone", "SELECT printf('%.2f', RETAIL) FROM TotalInv WHERE RecordNo = 6", "30.00"},
        {"invoices: category 1", "SELECT printf('%.2f', RETAIL) FROM TotalInv WHERE RecordNo = 1", "60.00"},
        {"no customer number: counted in 4 without its amounts", "SELECT printf('%d/%.2f', TotalItems, RETAIL) FROM TotalInv WHERE RecordNo = 4", "3/10.00"},
        {"counts are the file's", "SELECT group_concat(TotalItems) FROM TotalInv WHERE RecordNo IN (1, 6, 19, 20, 21)", "3,3,5,2,2"},
        {"the discount as the invoice is stored", "SELECT printf('%.2f', DISCOUNT) FROM TotalInv WHERE RecordNo = 1", "50.00"},
        {"no discount settings: the retail as discount", "SELECT printf('%d/%.2f/%s', USEPERCENTDISCOUNT, TOTALDISCOUNT, TERMNAME1 || TERMNAME2 || TERMNAME3) FROM Invoice WHERE InvoiceNo = 2", "1/50.00/30 Days60 Days90 Days"},
        {"a customer discount: left alone, its terms too", "SELECT printf('%d/%.2f/%s', USEPERCENTDISCOUNT, TOTALDISCOUNT, TERMNAME1) FROM Invoice WHERE InvoiceNo = 3", "0/0.00/Net 7"},
        {"a customer gone: the invoice keeps its currency", "SELECT CURRENCYSYMBOL || DISPLAYCURRENCYTYPE FROM Invoice WHERE InvoiceNo = 3", "GBPx,xxx.xx"},
        {"the customer's currency copied", "SELECT '[' || CURRENCYSYMBOL || ']' FROM Invoice WHERE InvoiceNo = 1", "[$]"},
        {"check book: the opening balance restarts it", "SELECT printf('%.2f/%.2f/%.2f/%.2f/%.0f', TOTALCOST, LABOR, TOTALDUE, RETAIL, GST) FROM TotalInv WHERE RecordNo = 18", "997.00/200.00/60.00/3.00/1"},
        {"a label price set is kept, 0 takes the retail", "SELECT group_concat(printf('%.2f', LabelPrice)) FROM (SELECT LabelPrice FROM Stock ORDER BY RECORDNO)", "9.00,4.50"},
        {"price labels from the company", "SELECT Price1 || '/' || Price2 FROM Stock WHERE RECORDNO = 1", "List/Price 2"},
    };
    // EXPECT and not ASSERT, so one wrong figure doesn't hide the others; the label says which
    // rule it belongs to.
    for (const Expect& c : cases)
        EXPECT_EQ(one(conn, c.sql), c.value) << c.what;
}

// The rebuild is the same rule set as the postings: what the saves added the
// rebuild finds again, taking every document out leaves nothing, and a second
// rebuild agrees with the first.
TEST(Convert, rebuildAgreesWithThePostingsOfTheSaves)
{
    testing_support::TestWorld tw;
    // Stays open across both runs. An open connection alone doesn't keep the conversion out; only
    // a station that has joined does.
    data::Context ctx(tw.world());
    seedTotals(ctx);
    addDocuments(ctx);
    postSaves(ctx, true);
    // Taken before the run, while the totals hold nothing but the postings.
    std::map<int, std::string> saved = totalsText(ctx.connection());
    // Counts of the files no document posting moves.
    for (int r : {rules::totals::Customers, rules::totals::Vendors, rules::totals::StockItems})
        saved.erase(r);

    ASSERT_TRUE(convert(tw.world()).completed);
    std::map<int, std::string> rebuilt = totalsText(ctx.connection());
    EXPECT_EQ(rebuilt[rules::totals::Customers].substr(0, 2), "1|");
    for (int r : {rules::totals::Customers, rules::totals::Vendors, rules::totals::StockItems})
        rebuilt.erase(r);
    // Compares the whole maps, so a totals record that is missing or extra on either side fails as
    // well as a differing amount.
    EXPECT_EQ(rebuilt, saved);

    ASSERT_TRUE(convert(tw.world()).completed);
    std::map<int, std::string> again = totalsText(ctx.connection());
    for (int r : {rules::totals::Customers, rules::totals::Vendors, rules::totals::StockItems})
        again.erase(r);
    // A rebuild that added to the old figures instead of starting from nothing would show up here
    // with doubled amounts.
    EXPECT_EQ(again, rebuilt);

    // Every document taken out: only the check book's balance of its opening entry is gone too.
    postSaves(ctx, false);
    for (const auto& [record, figures] : totalsText(ctx.connection())) {
        if (record == rules::totals::Customers)
            continue;
        // Compares from the first bar on, leaving out the count in front of it, so only the
        // amounts have to be back at zero.
        EXPECT_EQ(figures.substr(figures.find('|')), "|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00")
            << "record " << record;
    }
}

// A cancelled process and a failed write both end the run unconverted, named,
// with a status that is not 0.
TEST(Convert, aCancelOrAWriteFailureIsNamedAndNotReportedAsDone)
{
    testing_support::TestWorld tw;
    {
        data::Context ctx(tw.world());
        seedTotals(ctx);
        addDocuments(ctx);
    }
    // Cancelled before it is started, so not one invoice is converted and the message has to
    // report all three, 3 of 3.
    Ran cancelled = convert(tw.world(), [](data::Conversion::Fix& f) {
        if (f.kind() == Kind::Invoice)
            f.process().cancel();
    });
    EXPECT_FALSE(cancelled.completed);
    EXPECT_NE(cancelled.exitCode, 0);
    EXPECT_NE(cancelled.message, "Your Data Files have been Converted.");
    EXPECT_TRUE(cancelled.message.contains("FixInvoice was cancelled: 3 of 3 records were not converted."))
        << cancelled.message.toStdString();

    testing_support::FailingDisk disk;
    // The writes start to fail just before the invoices, so prepare() and the earlier fixes still
    // reach the disk. This run works on the books the cancelled one left, and its 3 of 3 shows
    // that none of the invoices counts as done.
    Ran failed = convert(tw.world(), [&disk](data::Conversion::Fix& f) {
        if (f.kind() == Kind::Invoice)
            disk.failWrites(SQLITE_FULL);
    });
    // Healed only after convert() has returned, so settling and finishing get no repaired disk in
    // between, and before anything else writes to the books.
    disk.heal();
    EXPECT_FALSE(failed.completed);
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.message.contains("FixInvoice failed")) << failed.message.toStdString();
    EXPECT_TRUE(failed.message.contains("3 of 3 records were not converted.")) << failed.message.toStdString();
}

// Another station that lives: the conversion is refused, naming it, and
// changes nothing; one that died is no obstacle once it stood silent.
TEST(Convert, isRefusedWhileAnotherStationLives)
{
    testing_support::TestWorld tw;
    data::Context ctx(tw.world());
    seedTotals(ctx);
    addDocuments(ctx);
    // A figure that a rebuild would not leave standing. Together with the count of 0, although
    // three invoices are on file, it makes "0|12.00" below the sign that no totals were rebuilt.
    ASSERT_EQ(ctx.connection().exec(files::Store::Data, "UPDATE \"TotalInv\" SET \"COST\" = 12 WHERE \"RecordNo\" = 1"),
              SQLITE_OK);
    // The other station needs its own connection, so that the conversion meets it through the
    // database as it would a second machine.
    files::Connection other(tw.world());
    data::Stations station(other);
    ASSERT_NE(station.join("Front desk"), 0);

    auto now = std::chrono::steady_clock::now();
    bool beating = true;
    auto clock = [&now] { return now; };
    // Time moves only in here, by exactly as much as the run asks to wait. While beating is true
    // the station gives a sign of life after each step, so it can't be silent for long enough to
    // count as dead.
    auto wait = [&](std::chrono::milliseconds d) {
        now += d;
        if (beating)
            station.beat();
    };
    const Ran refused = convert(tw.world(), {}, wait, clock);
    EXPECT_FALSE(refused.prepared);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.message.contains("Front desk")) << refused.message.toStdString();
    EXPECT_EQ(totalsText(ctx.connection())[1].substr(0, 7), "0|12.00") << "nothing was changed";
    EXPECT_EQ(one(ctx.connection(), "SELECT COUNT(*) FROM \"_exclusive\""), "0") << "the mark went again";

    // The station stays registered but gives no more beats. The next run waits through the same
    // function, finds it silent and goes ahead. Both runs share now by reference, so time carries
    // on from the first.
    beating = false;
    const Ran taken = convert(tw.world(), {}, wait, clock);
    EXPECT_TRUE(taken.completed) << taken.message.toStdString();
}

// While the folder is taken, a station that starts names the holder and
// stops; a holder that was killed leaves no mark behind.
TEST(Convert, aStationStartingMidRunStopsAndAKilledHolderLeavesNoMark)
{
    testing_support::TestWorld tw;
    {
        data::Context ctx(tw.world());
        seedTotals(ctx);
    }
    {
        // Everything in this block ends with it, so the folder is free again for the program
        // started further down.
        files::Connection conn(tw.world());
        data::Stations stations(conn);
        data::ExclusiveWork work(conn, stations, "the conversion program");
        // The claim has to be held before the library starts, as the start is what must run into
        // it.
        ASSERT_EQ(work.claim(), data::ExclusiveWork::Outcome::Taken) << work.refusal().toStdString();
        errors::ErrorManager em;
        em.setSilent(true);
        data::Library& lib = data::Library::get();
        lib.adopt(&em, nullptr);
        lib.start();
        EXPECT_TRUE(lib.stopReason().contains("the conversion program")) << lib.stopReason().toStdString();
        EXPECT_EQ(lib.stations(), nullptr) << "it did not register";
    }

    // A real holder killed in the middle of its watch for other stations.
    files::Connection conn(tw.world());
    // Joined but without a single beat after that. The program has to watch it for a while before
    // it may take it for dead, which gives the time needed to catch the program while it holds the
    // folder.
    data::Stations other(conn);
    ASSERT_NE(other.join("Silent station"), 0);
    QProcess p;
    p.setProcessEnvironment(tw.world().programEnvironment());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(besideTests("convert"), {});
    ASSERT_TRUE(p.waitForStarted());
    std::string held = "0";
    // Looks every 50 ms, at most 200 times, so it gives up after about 10 seconds if the mark
    // doesn't appear.
    for (int i = 0; i < 200 && held != "1"; ++i) {
        QThread::msleep(50);
        held = one(conn, "SELECT COUNT(*) FROM \"_exclusive\"");
    }
    ASSERT_EQ(held, "1") << "the program took the folder";
    // Gives the program no chance to remove its mark on the way out, so the mark has to go without
    // its help.
    p.kill();
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(data::ExclusiveWork::holder(conn), "");
    EXPECT_EQ(one(conn, "SELECT COUNT(*) FROM \"_exclusive\""), "0");
}

// The program killed at a record of its fix processes leaves the books
// marked: the next start names the conversion, and the program run again
// leaves the books as one whole run does.
TEST(Convert, aRunKilledPartWayIsNamedAndARunAgainLeavesTheBooksAsAWholeOne)
{
    struct Ended {
        bool killed;
        int code;
        std::string why;
    };
    // Starts the real program on the books and waits up to 60 seconds. A null killAt leaves the
    // variable unset, for a run to the end. EXPECT is used because ASSERT can't stand in a
    // function that returns a value.
    auto program = [](testing_support::TestWorld& tw, const char* killAt) {
        QProcess p;
        QProcessEnvironment env = tw.world().programEnvironment();
        if (killAt)
            env.insert("CORVANTA_KILL_AT", killAt);
        p.setProcessEnvironment(env);
        p.start(besideTests("convert"), {});
        EXPECT_TRUE(p.waitForFinished(60000));
        // The exit code means something only after a normal exit, which is why the callers look at
        // killed first.
        return Ended{p.exitStatus() == QProcess::CrashExit, p.exitCode(), p.readAllStandardError().toStdString()};
    };
    auto books = [](testing_support::TestWorld& tw) {
        data::Context ctx(tw.world());
        seedTotals(ctx);
        addDocuments(ctx);
    };
    // The state after one undisturbed run, against which each killed and repeated run is compared.
    testing_support::Dump whole;
    {
        testing_support::TestWorld tw;
        books(tw);
        const Ended e = program(tw, nullptr);
        ASSERT_TRUE(!e.killed && e.code == 0) << e.why;
        files::Connection conn(tw.world());
        whole = testing_support::dump(conn, false);
        EXPECT_TRUE(data::unfinishedRuns(conn).empty()) << "a whole run clears its mark";
    }
    // Each kill point gets a world of its own, so no pass starts from books that an earlier one
    // has already converted.
    for (const char* at : {"convert.record:1", "convert.record:4", "convert.record:9"}) {
        SCOPED_TRACE(at);
        testing_support::TestWorld tw;
        books(tw);
        // If the program got to its end without reaching the point, the rest would prove nothing,
        // so the test stops here.
        ASSERT_TRUE(program(tw, at).killed) << "killed at its step";
        {
            files::Connection conn(tw.world());
            const std::vector<data::RunMark> left = data::unfinishedRuns(conn);
            // ASSERT, because front() below may not be called on an empty vector.
            ASSERT_EQ(left.size(), 1u);
            EXPECT_TRUE(data::unfinishedText(left.front()).startsWith("The conversion of the data files did not finish"));
            // The killed run must really have left work undone; otherwise the match after the
            // second run would say little.
            EXPECT_NE(testing_support::dump(conn, false), whole);
        }
        // Run without the kill point on the half-converted books. To match the whole run, it must
        // neither skip what was left nor count twice what was done.
        const Ended again = program(tw, nullptr);
        ASSERT_TRUE(!again.killed && again.code == 0) << again.why;
        files::Connection conn(tw.world());
        EXPECT_EQ(testing_support::dump(conn, false), whole);
        EXPECT_TRUE(data::unfinishedRuns(conn).empty());
    }
}

// The program finds its books where the main program does: the database in
// CORVANTA_DATA, the station's scratch database in CORVANTA_HOME.
TEST(Convert, theProgramWorksOnTheFoldersItIsGiven)
{
    testing_support::TestWorld tw;
    QTemporaryDir elsewhere;
    const QString data = elsewhere.path() + "/books";
    ASSERT_TRUE(QDir().mkpath(data));
    // Starts from the system's environment and not from the world's programEnvironment(), so the
    // two folders are exactly the ones set here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVANTA_HOME", tw.workPath(""));
    env.insert("CORVANTA_DATA", data);
    // Lets Qt programs run on machines without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    {
        QProcess first;
        first.setProcessEnvironment(env);
        // The main program is run first so that it creates the books in the given folder; the
        // conversion then has to find the same ones.
        first.start(data::Library::openProgram(), {});
        ASSERT_TRUE(first.waitForFinished(60000));
        ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    }
    files::Connection::Options o = files::Connection::defaults(tw.world());
    // Only the data database is moved; the other options stay as the world sets them.
    o.dataDatabase = data + "/Corvanta.rkd";
    files::Connection conn(o);
    // A tag to be cleared: the count of 0 below shows that the conversion worked on this database
    // and not on one somewhere else.
    ASSERT_EQ(conn.exec(files::Store::Data, "INSERT INTO \"TagSet_\" (\"Usr\") VALUES (1)"), SQLITE_OK)
        << conn.lastError();
    QFile scratch(tw.workPath("TempFile.rkd"));
    ASSERT_TRUE(scratch.open(QIODevice::WriteOnly));
    scratch.close();

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(besideTests("convert"), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(), "Your Data Files have been Converted.");
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("TempFile.rkd")));
    // A program that ignored CORVANTA_DATA would have made its database here.
    EXPECT_FALSE(QFileInfo::exists(tw.dataPath("Corvanta.rkd"))) << "the default folder was left alone";
    EXPECT_EQ(one(conn, "SELECT COUNT(*) FROM \"TagSet_\""), "0");
    EXPECT_EQ(one(conn, "SELECT COUNT(*) FROM \"TotalInv\""), "22");
}

// A claim that waits for another live station keeps this station's own beat
// moving: the waiting one is refused, not taken for dead by the other.
TEST(Convert, aRefusedClaimKeepsTheClaimerAlive)
{
    testing_support::TestWorld tw;
    // Both stations and the claim read this one clock, which moves only in wait, so the outcome
    // doesn't depend on the speed of the machine.
    auto now = std::chrono::steady_clock::time_point{};
    const data::Stations::Clock clock = [&now] { return now; };
    files::Connection mine(tw.world());
    files::Connection theirs(tw.world());
    data::Stations claimer(mine, clock);
    data::Stations other(theirs, clock);
    ASSERT_NE(claimer.join("Claimer"), 0);
    ASSERT_NE(other.join("Other"), 0);
    // Plays the other station's life during the claim: it beats and looks around after each step.
    // The claimer is only made to observe, not to beat; its beats have to come from claim()
    // itself, which is the point of the test.
    const data::ExclusiveWork::Wait wait = [&](std::chrono::milliseconds d) {
        now += d;
        other.beat();
        other.observe();
        claimer.observe();
    };
    data::ExclusiveWork work(mine, claimer, "the restore", clock, wait);
    EXPECT_EQ(work.claim(), data::ExclusiveWork::Outcome::Refused);
    EXPECT_TRUE(work.refusal().contains("Other")) << work.refusal().toStdString();
    // One last look after the claim has ended, so that dead() judges by the claimer's latest beat.
    other.observe();
    EXPECT_TRUE(other.dead().empty()) << "the claimer was taken for dead while it waited";
}
