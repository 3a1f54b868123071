/*
 * Checks when a recurring invoice falls due and what billing it again writes to the books. Each
 * test but the table of cycles builds a freshly seeded data folder with one customer and two stock
 * items, adds invoices through the same record buffers the rules work on, and then calls the
 * rules. The rebill tests dump whole tables as text before and after a run and compare the two, so
 * a field that moves unexpectedly fails as surely as one that stays put. The due-day tests read
 * the kept column straight from the database instead. Dates are day numbers counted from one fixed
 * today, which keeps results independent of the clock.
 */
#include "data/rules/Recurring.h"

#include "data/Context.h"
#include "data/seed/Seed.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/Unpost.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using files::Level;
using rules::RebillResult;

namespace {

using Fields = std::map<std::string, std::string>;
// A table as stored: every record's fields as text, by record id.
using Rows = std::map<std::int64_t, Fields>;

// Walks the table without a key, in pages of up to 100 records, until a read brings none. The view
// keeps its place between reads, so one view must serve the whole loop.
Rows dump(data::Context& ctx, const files::TableDesc& table)
{
    Rows out;
    files::View v(ctx.connection(), table, nullptr);
    std::vector<files::Row> page;
    for (;;) {
        // The vector is reused, so it is emptied first: neither the end test nor the copying below
        // may see rows of the page before.
        page.clear();
        EXPECT_EQ(v.read(100, true, page), files::Status::Ok) << table.label();
        if (page.empty())
            break;
        for (const files::Row& row : page) {
            Fields& f = out[row.record->_id];
            for (const files::FieldDesc& d : table.fields())
                f[d.name] = files::toText(d.get(*row.record));
        }
    }
    return out;
}

// What changed in one table: the fields of changed records, and new records.
struct Diff {
    std::map<std::int64_t, Fields> changed; // id -> field -> new value
    std::vector<Fields> added;
    std::size_t removed = 0;
};

// Matches records by id, never by position. Both dumps must come from the same table, since a
// field name missing from the old record makes at() throw. A stock record going from 10 to 8
// yields one entry in changed holding just AmountInStock with its new value; an untouched record
// gets no entry at all.
Diff diff(const Rows& before, const Rows& after)
{
    Diff d;
    for (const auto& [id, fields] : after) {
        auto old = before.find(id);
        if (old == before.end()) {
            d.added.push_back(fields);
            continue;
        }
        for (const auto& [name, value] : fields)
            if (old->second.at(name) != value)
                d.changed[id][name] = value;
    }
    for (const auto& [id, fields] : before)
        d.removed += after.count(id) ? 0 : 1;
    return d;
}

// The fields in which two records differ, with the second one's values.
Fields differing(const Fields& a, const Fields& b)
{
    Fields out;
    for (const auto& [name, value] : b)
        if (a.at(name) != value)
            out[name] = value;
    return out;
}

// Goes through the same conversion as dump, so an expected amount matches a stored one whatever
// form the text takes.
std::string money(double x)
{
    return files::toText(files::Value(x));
}

// Returns its result so that it can run as a member's initializer. A failure is recorded but does
// not stop the construction of the books.
bool seed(testing_support::TestWorld& tw)
{
    QString error;
    const bool ok = data::createAndSeed(tw.world(), &error) == files::Status::Ok;
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

// Fixed, so that the cases around month ends and the year's end give the same answer on whatever
// day the tests run. Adding or subtracting 1 moves it by one day.
const std::int32_t Today = picture::date(2026, 12, 16);

// A seeded data folder with one customer, two stock items and the
// running-total records, on "today" 16 December 2026.
struct Books {
    testing_support::TestWorld tw{Today};
    // Members are initialised in the order they are declared: the folder has to exist before it is
    // seeded, and be seeded before the context below is made on it. Keep these three in this
    // order.
    bool seeded = seed(tw);
    data::Context ctx{tw.world()};
    // Numbers the tracking numbers of this set of books: 1Z1, 1Z2 and so on.
    int shipments = 0;

    Books()
    {
        for (files::FileManager* f :
             {&ctx.Access.Customer, &ctx.Access.Invoice, &ctx.Access.Description, &ctx.Access.Finance,
              &ctx.Access.Stock, &ctx.Access.TotalInv, &ctx.Access.SetUp, &ctx.Access.TagFile_})
            EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
        ctx.CUS = data::Customer{};
        ctx.CUS.CustomerNo = "C1";
        // An opening balance other than zero shows whether a run adds to it or overwrites it: 50
        // and a bill of 108 must give 158.
        ctx.CUS.Balance = 50;
        EXPECT_EQ(ctx.Access.Customer.insert(), Level::Benign);
        addItem("WIDGET", 10, false);
        addItem("SERVICE", 0, true);
    }

    // Fills the shared stock buffer from a cleared record, so nothing of the item added before
    // carries over. An untracked item's quantity must not move when it is billed.
    void addItem(const char* no, double inStock, bool untracked)
    {
        ctx.Access.Stock.table().clear(ctx.STO);
        ctx.STO.StockNo = no;
        ctx.STO.AmountInStock = inStock;
        ctx.STO.DoNotTrackStock = untracked;
        ctx.STO.SoldCustomerHistory = 1;
        EXPECT_EQ(ctx.Access.Stock.insert(), Level::Benign) << no;
    }

    // A recurring invoice with its charge record and two lines, as the form saves one.
    files::Int32 addInvoice(const char* cycle, std::int32_t date, bool quote = false, int rebill = 1)
    {
        // A reference to the context's own buffer: filling it here is what the insert below
        // stores.
        data::Invoice& inv = ctx.INV;
        inv = data::Invoice{};
        inv.CustomerNo = "C1";
        inv.LName = "Hale";
        inv.POnumber = "PO-7";
        inv.Date = date;
        inv.Month = picture::month(date);
        inv.Year = picture::year(date);
        // 1 recurs; 0 and 2 do not, and the work list test uses both to show that a test for
        // nonzero would not do.
        inv.ReBill = files::UInt8(rebill);
        inv.DISPLAYREBILLCYCLE = cycle;
        inv.Quotes = quote;
        inv.Printed = quote ? "Q" : "X";
        // The amounts add up: 95 after discount, 5 shipping, 6 tax, 1.5 county and 0.5 city tax
        // make the 108 due.
        inv.RETAIL = 100;
        inv.TOTALDISCOUNT = 95;
        // COST and COD differ on purpose of the checks: the running totals take the cost into
        // their COD field, so 40 there is right and 3 would be the wrong source.
        inv.COST = 40;
        inv.COD = 3;
        inv.SHIPPING = 5;
        inv.Tax = 6;
        inv.COUNTYTAX = 1.5;
        inv.CITYTAX = 0.5;
        inv.TotalDue = 108;
        // Paid, credited, printed and shipped: the fields that a copy must reset hold values here,
        // because a field already blank would not show up as a difference.
        inv.AmountPaid = 108;
        inv.AmountOwed = 0;
        inv.DatePaid = date + 2;
        inv.USECUSTOMERCREDIT = 1;
        inv.AMOUNTCUSTOMERCREDIT = 20;
        // Tracking numbers are unique.
        inv.SHIPPINGTRACKINGNO = quote ? "" : "1Z" + std::to_string(++shipments);
        inv.ShippingDate = date + 1;
        inv.Memos = "Thank you";
        EXPECT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
        // Read after the insert, once the buffer holds the number the invoice was stored under.
        // The charge record and the lines are tied to it.
        const files::Int32 no = inv.InvoiceNo;
        // A quote has no charge record, so the Finance table stays empty for it.
        if (!quote) {
            ctx.FIN = data::Finance{};
            ctx.FIN.InvoiceNo = no;
            ctx.FIN.CustomerNo = "C1";
            ctx.FIN.Date = date;
            ctx.FIN.Salesman = "Ann";
            ctx.FIN.InvoiceTotal = 108;
            ctx.FIN.AmountDue = 108;
            ctx.FIN.AmountPaid = 108;
            EXPECT_EQ(ctx.Access.Finance.insert(), Level::Benign);
        }
        addLine(no, 1, "WIDGET", 2);
        addLine(no, 2, "SERVICE", 1);
        // The counts stand as the form's save leaves them.
        EXPECT_TRUE(rules::RunningTotals(ctx).count(rules::CountedFile::Invoice));
        return no;
    }
    // Takes its date from the invoice buffer, so the invoice must be filled in first. It stores
    // only the line: the stock stays at 10 and goes down when the rule bills the copy.
    void addLine(files::Int32 invoiceNo, int item, const char* stockNo, double quantity)
    {
        ctx.DEC = data::Description{};
        ctx.DEC.InvoiceNo = invoiceNo;
        ctx.DEC.ItemNo = item;
        ctx.DEC.StockNo = stockNo;
        ctx.DEC.QUANTITY = quantity;
        ctx.DEC.AMOUNT = 50;
        ctx.DEC.Date = ctx.INV.Date;
        EXPECT_EQ(ctx.Access.Description.insert(), Level::Benign);
    }

    // A snapshot of the six tables a rebill is checked against, keyed by table label. Two
    // snapshots compare equal only if every dumped field of every record does.
    std::map<std::string, Rows> tables()
    {
        std::map<std::string, Rows> out;
        for (const files::TableDesc* t : {&data::Invoice::table(), &data::Description::table(), &data::Stock::table(),
                                          &data::TotalInv::table(), &data::Customer::table(), &data::Finance::table()})
            out[t->label()] = dump(ctx, *t);
        return out;
    }
};

// The running-total records that moved, with their total due and count.
std::map<std::string, Fields> totalsMoved(const Diff& d, const Rows& after)
{
    // The diff knows records by their internal id; the after dump translates that into the
    // RecordNo the tests name, such as "1" or "10".
    std::map<std::string, Fields> out;
    for (const auto& [id, fields] : d.changed)
        out[after.at(id).at("RecordNo")] = fields;
    return out;
}

} // namespace

// Calls the date rule alone, without any books. Where a cycle has two rows, one is the first day
// it is due and the other the day before, which pins the boundary from both sides.
TEST(RecurringDue, ByCycleAndDate)
{
    struct Case {
        const char* cycle;
        std::int32_t invoiceDate;
        std::int32_t today;
        bool due;
    };
    const std::int32_t dec15 = picture::date(2025, 12, 15);
    // The None, empty and lower-case cycles start in 2000, so long ago that the date cannot be
    // what holds them back: only the cycle's exact spelling can. The half year from 31 August ends
    // on 28 February, which leaves the 27th a day short.
    const Case cases[] = {
        {"1 Week", Today - 7, Today, true},
        {"1 Week", Today - 6, Today, false},
        {"2 Weeks", Today - 14, Today, true},
        {"2 Weeks", Today - 13, Today, false},
        // Over the year's end.
        {"Monthly", dec15, picture::date(2026, 1, 15), true},
        {"Monthly", dec15, picture::date(2026, 1, 14), false},
        // A month on from 31 January is the end of February, never a day of March.
        {"Monthly", picture::date(2025, 1, 31), picture::date(2025, 2, 28), true},
        {"Monthly", picture::date(2025, 1, 31), picture::date(2025, 2, 27), false},
        {"Monthly", picture::date(2024, 1, 31), picture::date(2024, 2, 29), true},
        {"Monthly", picture::date(2024, 1, 31), picture::date(2024, 2, 28), false},
        {"Quarterly", picture::date(2025, 11, 30), picture::date(2026, 2, 28), true},
        {"Semi-Annual", picture::date(2025, 8, 31), picture::date(2026, 2, 27), false},
        {"Annual", picture::date(2025, 12, 16), Today, true},
        {"None", picture::date(2000, 1, 1), Today, false},
        {"", picture::date(2000, 1, 1), Today, false},
        {"monthly", picture::date(2000, 1, 1), Today, false},
    };
    // The message carries cycle and dates, as the loop gives every failing case the same source
    // line.
    for (const Case& c : cases)
        EXPECT_EQ(rules::rebillDue(c.cycle, c.invoiceDate, c.today), c.due)
            << c.cycle << " " << c.invoiceDate << " on " << c.today;
}

// Adds one invoice for each reason to be left out, most of them long past any due day, next to two
// that must be listed.
TEST(RecurringDue, WorkListLeavesOutVoidNoneAndNotRecurring)
{
    Books b;
    const files::Int32 due = b.addInvoice("1 Week", Today - 7);
    const files::Int32 notYet = b.addInvoice("1 Week", Today - 6);
    b.addInvoice("None", Today - 400);
    b.addInvoice("Daily", Today - 30, false, 0);
    b.addInvoice("Daily", Today - 30, false, 2); // kept by the year-end close
    const files::Int32 voided = b.addInvoice("Daily", Today - 30);
    // Loaded again by its number so that the update writes back the stored invoice with nothing
    // but the void flag changed.
    b.ctx.INV.InvoiceNo = voided;
    ASSERT_EQ(b.ctx.Access.Invoice.fetch(data::Invoice::InvoiceNo_Key), Level::Benign);
    b.ctx.INV.VoidInvoice = 1;
    ASSERT_EQ(b.ctx.Access.Invoice.update(), Level::Benign);
    // One month on from 16 November is 16 December, exactly today.
    const files::Int32 monthly = b.addInvoice("Monthly", picture::date(2026, 11, 16));

    // Starts as a failure, so finding Ok afterwards proves the call has set it.
    files::Status st = files::Status::FileSystem;
    EXPECT_EQ(rules::dueInvoices(b.ctx, Today, &st), (std::vector<files::Int32>{due, monthly}));
    EXPECT_EQ(st, files::Status::Ok);
    EXPECT_TRUE(rules::anyRebillDue(b.ctx, Today));
    // Thirty days earlier nothing that recurs has come due: the first due day among these invoices
    // is today.
    EXPECT_FALSE(rules::anyRebillDue(b.ctx, Today - 30)) << notYet;
    // The rebill checks the invoice itself and does not rely on the work list, so a number handed
    // to it directly is skipped too.
    EXPECT_EQ(rules::rebill(b.ctx, voided, Today).kind, RebillResult::Skipped);
    EXPECT_EQ(rules::rebill(b.ctx, notYet, Today).kind, RebillResult::Skipped);
}

// The due day the driver keeps with an invoice follows every kind of write
// that changes what it comes from: the form's save of a new invoice and of a
// change, a draft and its save, a stored field written alone, the rebill run,
// a void. The start-up check seeks on it.
TEST(RecurringDue, TheKeptDueDayFollowsEveryWriteOfAnInvoice)
{
    Books b;
    files::Connection& conn = b.ctx.connection();
    // Reads the column by SQL because it is not among the table's described fields, and so never
    // appears in a dump. -1 means there is no such invoice, which keeps it apart from 0, the value
    // of an invoice that is never due.
    auto stored = [&](files::Int32 no) {
        files::Statement s =
            conn.prepare(files::Store::Data, "SELECT \"_rebillDue\" FROM \"Invoice\" WHERE \"InvoiceNo\" = ?");
        s.bindInt(1, no);
        return s.step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
    };
    // Loads the invoice into the shared buffer, which the writes that follow take as their current
    // record.
    auto fetch = [&](files::Int32 no) {
        b.ctx.INV.InvoiceNo = no;
        return b.ctx.Access.Invoice.fetch(data::Invoice::InvoiceNo_Key) == Level::Benign;
    };
    files::FileManager& inv = b.ctx.Access.Invoice;
    const std::int32_t nov16 = picture::date(2026, 11, 16);

    const files::Int32 monthly = b.addInvoice("Monthly", nov16);
    EXPECT_EQ(stored(monthly), Today);
    EXPECT_EQ(stored(b.addInvoice("Daily", Today - 3, false, 0)), 0) << "not recurring";
    const files::Int32 none = b.addInvoice("None", Today - 400);
    EXPECT_EQ(stored(none), 0);

    // The form changes the cycle, then the date.
    ASSERT_TRUE(fetch(monthly));
    b.ctx.INV.DISPLAYREBILLCYCLE = "1 Week";
    ASSERT_EQ(inv.update(), Level::Benign);
    // 16 November and 7 days: the new cycle counts from the invoice's date, not from the due day
    // kept before.
    EXPECT_EQ(stored(monthly), nov16 + 7);
    b.ctx.INV.Date = Today - 2;
    ASSERT_EQ(inv.update(), Level::Benign);
    // Two days ago and 7 days make five days from now, so the check must say no today and yes on
    // that day.
    EXPECT_EQ(stored(monthly), Today + 5);
    EXPECT_FALSE(rules::anyRebillDue(b.ctx, Today));
    EXPECT_TRUE(rules::anyRebillDue(b.ctx, Today + 5));

    // A draft is never due; its save is.
    inv.table().clear(b.ctx.INV);
    b.ctx.INV.CustomerNo = "C1";
    b.ctx.INV.ReBill = 1;
    b.ctx.INV.DISPLAYREBILLCYCLE = "Daily";
    b.ctx.INV.Date = Today - 1;
    ASSERT_EQ(inv.primeAutoInc(), Level::Benign);
    const files::Int32 drafted = b.ctx.INV.InvoiceNo;
    // 0 and not -1: taking a number has already stored a row for the draft, and the due day must
    // keep that row out of the check.
    EXPECT_EQ(stored(drafted), 0);
    EXPECT_FALSE(rules::anyRebillDue(b.ctx, Today)) << "a draft";
    ASSERT_EQ(inv.insert(), Level::Benign);
    // The same number now holds the finished invoice: dated yesterday with a daily cycle, it falls
    // due today.
    EXPECT_EQ(stored(drafted), Today);
    EXPECT_TRUE(rules::anyRebillDue(b.ctx, Today));

    // One stored field written alone.
    ASSERT_TRUE(fetch(none));
    // Only the cycle is passed, yet the due day also depends on the date, which has to come from
    // the stored invoice. 400 days ago and a year is 35 days before today, so this invoice is now
    // overdue.
    ASSERT_EQ(inv.trySetStored({{"DISPLAYREBILLCYCLE", files::Value(std::string("Annual"))}}), Level::Benign);
    EXPECT_EQ(stored(none), picture::addYears(Today - 400, 1));

    // The rebill run: the old one stops recurring, the copy falls due a day on.
    const RebillResult r = rules::rebill(b.ctx, drafted, Today);
    ASSERT_EQ(r.kind, RebillResult::Rebilled);
    EXPECT_EQ(stored(drafted), 0);
    // The copy is dated today, and its daily cycle puts the next bill on tomorrow.
    EXPECT_EQ(stored(r.newInvoiceNo), Today + 1);

    // A void.
    ASSERT_TRUE(rules::unpostStored(b.ctx, rules::invoiceKind(), none,
                                    rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = Today}));
    EXPECT_EQ(stored(none), 0);
    // The voided invoice was the only one overdue. The others that recur fall due tomorrow and in
    // five days, so nothing is left for today.
    EXPECT_FALSE(rules::anyRebillDue(b.ctx, Today));
}

// Books kept before the due day was: the first use of the invoices adds the
// column and its index, and fills it from each stored invoice.
TEST(RecurringDue, BooksWithoutTheKeptDueDayGetItAtTheirFirstUse)
{
    Books b;
    const files::Int32 due = b.addInvoice("1 Week", Today - 7);
    const files::Int32 later = b.addInvoice("Monthly", Today - 3);
    const files::Int32 once = b.addInvoice("Daily", Today - 30, false, 0);
    files::Connection& conn = b.ctx.connection();
    // The index goes first, since SQLite refuses to drop a column that an index still uses.
    ASSERT_EQ(conn.exec(files::Store::Data, "DROP INDEX \"Invoice._rebillDue\";"
                                            " ALTER TABLE \"Invoice\" DROP COLUMN \"_rebillDue\""),
              SQLITE_OK)
        << conn.lastError();

    // A context made after the drop, so that its first use of the invoices meets books without the
    // column.
    data::Context older(b.tw.world());
    EXPECT_TRUE(rules::anyRebillDue(older, Today));
    std::map<files::Int32, std::int64_t> stored;
    files::Statement s = older.connection().prepare(files::Store::Data,
                                                    "SELECT \"InvoiceNo\", \"_rebillDue\" FROM \"Invoice\"");
    while (s.step() == SQLITE_ROW)
        stored[files::Int32(sqlite3_column_int(s.get(), 0))] = sqlite3_column_int64(s.get(), 1);
    // Comparing the whole map shows that no invoice was passed over: one due today, one a month
    // after its date, and 0 for the one that does not recur.
    EXPECT_EQ(stored, (std::map<files::Int32, std::int64_t>{
                          {due, Today}, {later, picture::addMonths(Today - 3, 1)}, {once, 0}}));
    // The column alone would give right answers, but the start-up check needs the index to seek
    // on.
    files::Statement index = older.connection().prepare(
        files::Store::Data, "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = 'Invoice._rebillDue'");
    EXPECT_EQ(index.step(), SQLITE_ROW);
}

// Bills one monthly invoice and accounts for the change in each of the six tables in turn. The
// expected differences are complete lists, so a new field that the rule sets on a copy has to be
// added here.
TEST(Rebill, ChangesEachTableAsTheFormWouldHaveSavedTheCopy)
{
    Books b;
    const files::Int32 old = b.addInvoice("Monthly", picture::date(2026, 11, 16));
    const auto before = b.tables();

    const RebillResult r = rules::rebill(b.ctx, old, Today);
    ASSERT_EQ(r.kind, RebillResult::Rebilled);
    const auto after = b.tables();

    // Invoice: the old one stops recurring; the copy differs only where a new bill must.
    const Diff inv = diff(before.at("Invoice"), after.at("Invoice"));
    ASSERT_EQ(inv.added.size(), 1u);
    ASSERT_EQ(inv.changed.size(), 1u);
    EXPECT_EQ(inv.changed.begin()->second, (Fields{{"ReBill", "0"}, {"DISPLAYREBILLCYCLE", "None"}}));
    // The old invoice as it was before the run, found by the id of the one record that changed.
    // Against its present state, the cleared recurrence would show up as a difference of the copy.
    const Fields& oldRow = before.at("Invoice").at(inv.changed.begin()->first);
    const Fields& made = inv.added.front();
    EXPECT_EQ(made.at("InvoiceNo"), std::to_string(r.newInvoiceNo));
    // ReBill and the cycle are absent because the copy takes them over and goes on recurring. Year
    // is absent because both dates lie in 2026, while the month goes from 11 to 12. RECORDNO is
    // taken from the copy itself: it must differ, but its value does not matter.
    Fields expected{{"RECORDNO", made.at("RECORDNO")},
                    {"InvoiceNo", std::to_string(r.newInvoiceNo)},
                    {"Date", std::to_string(Today)},
                    {"Month", "12"},
                    {"AmountOwed", money(108)},
                    {"AmountPaid", money(0)},
                    {"DatePaid", "0"},
                    {"USECUSTOMERCREDIT", "0"},
                    {"AMOUNTCUSTOMERCREDIT", money(0)},
                    {"Printed", ""},
                    {"SHIPPINGTRACKINGNO", ""},
                    {"ShippingDate", "0"}};
    EXPECT_EQ(differing(oldRow, made), expected);
    EXPECT_NE(made.at("RECORDNO"), oldRow.at("RECORDNO"));

    // Description: both lines again under the new number, dated today.
    const Diff dec = diff(before.at("Description"), after.at("Description"));
    EXPECT_TRUE(dec.changed.empty());
    ASSERT_EQ(dec.added.size(), 2u);
    // A set drops duplicates, so a size of two below proves that the lines got separate record
    // numbers.
    std::set<std::string> recordNos;
    for (const Fields& line : dec.added) {
        recordNos.insert(line.at("RECORDNO"));
        EXPECT_EQ(line.at("InvoiceNo"), std::to_string(r.newInvoiceNo));
        EXPECT_EQ(line.at("Date"), std::to_string(Today));
        EXPECT_EQ(line.at("MONTH"), "12");
        EXPECT_EQ(line.at("YEAR"), "2026");
        EXPECT_EQ(line.at("BackOrder"), "0");
    }
    EXPECT_EQ(recordNos.size(), 2u);

    // Stock: the tracked item loses the quantity, the untracked one is left alone.
    const Diff sto = diff(before.at("Stock"), after.at("Stock"));
    // 10 in stock less the 2 on the copied WIDGET line leaves 8.
    ASSERT_EQ(sto.changed.size(), 1u);
    EXPECT_EQ(sto.changed.begin()->second, (Fields{{"AmountInStock", money(8)}}));
    EXPECT_TRUE(sto.added.empty());

    // Customer: the copy owes its whole total.
    const Diff cus = diff(before.at("Customer"), after.at("Customer"));
    // The opening 50 and the copy's 108. The old invoice's payment plays no part.
    ASSERT_EQ(cus.changed.size(), 1u);
    EXPECT_EQ(cus.changed.begin()->second, (Fields{{"Balance", money(158)}}));

    // Finance: a copy of the charge record, unpaid and dated today.
    const Diff fin = diff(before.at("Finance"), after.at("Finance"));
    EXPECT_TRUE(fin.changed.empty());
    ASSERT_EQ(fin.added.size(), 1u);
    const Fields& charge = fin.added.front();
    // These books hold a single charge record before the run, so the first one is the original.
    // AmountDue is not listed, as it stays 108 on the copy.
    EXPECT_EQ(differing(before.at("Finance").begin()->second, charge),
              (Fields{{"RECORDNO", charge.at("RECORDNO")},
                      {"InvoiceNo", std::to_string(r.newInvoiceNo)},
                      {"Date", std::to_string(Today)},
                      {"Year", "2026"},
                      {"Month", "12"},
                      {"AmountPaid", money(0)}}));

    // Running totals: the form's amounts (its cost into COD) once into each
    // category of the copy; record 7 only changes hands, the old invoice leaving it.
    const Diff tot = diff(before.at("TotalInv"), after.at("TotalInv"));
    EXPECT_TRUE(tot.added.empty());
    const auto moved = totalsMoved(tot, after.at("TotalInv"));
    // These are the totals' new values, not increments. They equal one invoice's amounts because
    // addInvoice updates only the counts, so posting the copy twice would show 200 for RETAIL.
    // TotalItems is 2 for the old invoice and the copy.
    const Fields amounts{{"RETAIL", money(100)},  {"DISCOUNT", money(95)},  {"COD", money(40)},
                         {"SHIPPING", money(5)},  {"TAX", money(6)},        {"COUNTYTAX", money(1.5)},
                         {"CITYTAX", money(0.5)}, {"TOTALDUE", money(108)}, {"TotalItems", "2"}};
    for (const char* record : {"1", "4", "5", "10"}) {
        ASSERT_TRUE(moved.count(record)) << record;
        EXPECT_EQ(moved.at(record), amounts) << record;
    }
    // A record that did not move gives an empty set of fields and fails as well: each of these
    // must change, and in its count alone.
    for (const char* record : {"6", "7", "8", "9"})
        EXPECT_EQ(moved.count(record) ? moved.at(record) : Fields{}, (Fields{{"TotalItems", "2"}})) << record;

    // The run tags the new invoice and leaves the old one untagged.
    EXPECT_EQ(data::GETTAG_(b.ctx, data::InvoiceTags, r.newInvoiceNo), 1);
    EXPECT_EQ(data::GETTAG_(b.ctx, data::InvoiceTags, old), 0);
    // The copy is dated today: the same day never bills it again.
    EXPECT_TRUE(rules::dueInvoices(b.ctx, Today).empty());
}

// A quote is billed again as a quote: the invoice and its lines are copied, but stock, balance and
// charge records must not move.
TEST(Rebill, QuoteStaysAQuoteInRecordSixAlone)
{
    Books b;
    const files::Int32 old = b.addInvoice("1 Week", Today - 10, true);
    const auto before = b.tables();
    const RebillResult r = rules::rebill(b.ctx, old, Today);
    ASSERT_EQ(r.kind, RebillResult::Rebilled);
    const auto after = b.tables();

    const Diff inv = diff(before.at("Invoice"), after.at("Invoice"));
    ASSERT_EQ(inv.added.size(), 1u);
    EXPECT_EQ(inv.added.front().at("Quotes"), "1");
    EXPECT_EQ(inv.added.front().at("Printed"), "Q");
    EXPECT_EQ(diff(before.at("Description"), after.at("Description")).added.size(), 2u);
    for (const char* table : {"Stock", "Customer", "Finance"}) {
        const Diff d = diff(before.at(table), after.at(table));
        EXPECT_TRUE(d.changed.empty() && d.added.empty()) << table;
    }
    const Diff tot = diff(before.at("TotalInv"), after.at("TotalInv"));
    const auto moved = totalsMoved(tot, after.at("TotalInv"));
    ASSERT_TRUE(moved.count("6"));
    EXPECT_EQ(moved.at("6").at("TOTALDUE"), money(108));
    // The amounts may go into record 6 only. Other records may still change their count, because
    // counting covers the table as a whole.
    for (const auto& [record, fields] : moved) {
        if (record != "6") {
            EXPECT_EQ(fields, (Fields{{"TotalItems", "2"}})) << record;
        }
    }
}

// A second context on the same folder stands for the other station. Both hold a work list with the
// same invoice, so the second one acts on a list that has gone stale.
TEST(Rebill, TwoStationsBillOnce)
{
    Books b;
    const files::Int32 old = b.addInvoice("Daily", Today - 3);
    data::Context other(b.tw.world());
    // Both stations found it due before either billed it.
    ASSERT_EQ(rules::dueInvoices(b.ctx, Today), std::vector<files::Int32>{old});
    ASSERT_EQ(rules::dueInvoices(other, Today), std::vector<files::Int32>{old});
    const auto before = b.tables();

    const RebillResult first = rules::rebill(b.ctx, old, Today);
    // By now the first run has stopped the old invoice from recurring. The second must go by what
    // is stored, not by its earlier list, and skip it.
    const RebillResult second = rules::rebill(other, old, Today);
    EXPECT_EQ(first.kind, RebillResult::Rebilled);
    EXPECT_EQ(second.kind, RebillResult::Skipped);

    const auto after = b.tables();
    EXPECT_EQ(diff(before.at("Invoice"), after.at("Invoice")).added.size(), 1u);
    EXPECT_EQ(diff(before.at("Finance"), after.at("Finance")).added.size(), 1u);
    EXPECT_EQ(diff(before.at("Description"), after.at("Description")).added.size(), 2u);
    // Billed once the balance is 50 and 108, or 158; billed twice it would be 266.
    EXPECT_EQ(diff(before.at("Customer"), after.at("Customer")).changed.begin()->second.at("Balance"), money(158));
}

// The set-up forbids overselling and the stock holds 1 while the invoice's line needs 2, so the
// rebill has to be refused as a whole.
TEST(Rebill, RefusedStockLeavesEverythingAndKeepsItRecurring)
{
    Books b;
    const files::Int32 old = b.addInvoice("Daily", Today - 3);
    b.ctx.SET = data::SetUp{};
    b.ctx.SET.RECORDNO = 1;
    ASSERT_EQ(b.ctx.Access.SetUp.fetch(data::SetUp::RecordNo_Key), Level::Benign);
    b.ctx.SET.PROHIBITESELLING = 1;
    ASSERT_EQ(b.ctx.Access.SetUp.update(), Level::Benign);
    b.ctx.STO.StockNo = "WIDGET";
    ASSERT_EQ(b.ctx.Access.Stock.fetch(data::Stock::StockNo_Key), Level::Benign);
    b.ctx.STO.AmountInStock = 1;
    ASSERT_EQ(b.ctx.Access.Stock.update(), Level::Benign);
    const auto before = b.tables();

    EXPECT_EQ(rules::rebill(b.ctx, old, Today).kind, RebillResult::Refused);
    // All six tables are compared in full: no copied invoice, line or changed total may remain
    // from the attempt.
    EXPECT_EQ(b.tables(), before);
    // Still on the work list, so a later run can bill it once there is stock.
    EXPECT_EQ(rules::dueInvoices(b.ctx, Today), std::vector<files::Int32>{old});
}
