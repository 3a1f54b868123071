// The plans of what the postings ask the database, on seeded books that were
// never analysed: every statement a save, a void, a delete, a rebill, a
// cascade, a numbering or a count issues finds its rows through a key (none
// reads or counts a whole table), and a ranged walk takes one seek per page.
#include "data/SettingsRecord.h"
#include "platform/window/PagedList.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/InvoiceSave.h"
#include "data/rules/Recurring.h"
#include "data/rules/Unpost.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/QueryPlans.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using files::Level;

namespace {

constexpr std::int32_t Today = 81000;

using Watch = testing_support::StatementWatch;
using testing_support::queryPlan;

std::set<std::string> scanned(files::Connection& c, const std::string& sql)
{
    return testing_support::scannedTables(c, sql);
}

struct Books : testing_support::PostingWorld {
    Books()
    {
        files::Connection& c = db.connection();
        EXPECT_EQ(c.exec(files::Store::Data, "BEGIN"), SQLITE_OK);
        for (int i = 1; i <= 40; ++i) {
            const std::string no = std::to_string(i);
            const std::string who = "'C" + std::to_string(1 + i % 4) + "'";
            const std::string date = std::to_string(Today - 40 - i % 7);
            c.exec(files::Store::Data,
                   "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\",\"Date\",\"ReBill\","
                   "\"DISPLAYREBILLCYCLE\",\"RETAIL\",\"TotalDue\",\"AmountOwed\") VALUES (" +
                       no + "," + no + "," + who + ",'Hale'," + date + "," + (i % 10 == 0 ? "1,'Monthly'" : "0,''") +
                       ",100,100,100)");
            for (int item = 1; item <= 2; ++item)
                c.exec(files::Store::Data,
                       "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"CustomerNo\",\"StockNo\","
                       "\"QUANTITY\",\"AMOUNT\",\"Date\") VALUES (" +
                           std::to_string(i * 2 + item) + "," + no + "," + std::to_string(item) + "," + who +
                           ",'WIDGET',1,50," + date + ")");
            c.exec(files::Store::Data, "INSERT INTO \"Finance\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\","
                                       "\"InvoiceTotal\",\"AmountDue\") VALUES (" +
                                           no + "," + no + "," + who + "," + date + ",100,100)");
            if (i % 5 == 0)
                c.exec(files::Store::Data,
                       "INSERT INTO \"Credit\" (\"RECORDNO\",\"CreditMemoNo\",\"INVOICENO\",\"CustomerNo\",\"Date\") "
                       "VALUES (" +
                           no + "," + no + "," + no + "," + who + "," + date + ")");
        }
        for (int k = 1; k <= 4; ++k)
            c.exec(files::Store::Data, "INSERT INTO \"Customer\" (\"RECORDNO\",\"CustomerNo\",\"LName\") VALUES (" +
                                           std::to_string(k) + ",'C" + std::to_string(k) + "','Hale')");
        c.exec(files::Store::Data, "INSERT INTO \"Stock\" (\"StockNo\",\"AmountInStock\") VALUES ('WIDGET',1000)");
        EXPECT_EQ(c.exec(files::Store::Data, "COMMIT"), SQLITE_OK);
        // Written past the driver: its kept columns are filled as for older books.
        EXPECT_EQ(c.keepColumns(data::Invoice::table()), files::Status::Ok);
        for (data::Context* x : {&ctx, &db})
            for (files::FileManager* f :
                 {&x->Access.Customer, &x->Access.Invoice, &x->Access.Finance, &x->Access.TotalInv, &x->Access.Stock,
                  &x->Access.Description, &x->Access.Credit, &x->Access.Crscription, &x->Access.SerialNo,
                  &x->Access.TagFile_})
                EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
    }
};

data::Invoice stored(Books& b, files::Int32 no)
{
    return b.stored(no);
}

struct PostingCase {
    const char* name;
    std::function<bool(Books&)> run;
};

TEST(QueryPlans, EveryStatementOfAPostingFindsItsRowsThroughAKey)
{
    const PostingCase cases[] = {
        {"a new invoice numbered and saved",
         [](Books& b) {
             b.ctx.INV = data::Invoice{};
             b.ctx.INV.CustomerNo = "C1";
             b.ctx.INV.Date = Today;
             if (b.ctx.Access.Invoice.tryPrimeAutoInc() != Level::Benign)
                 return false;
             b.ctx.DEC = data::Description{};
             b.ctx.DEC.InvoiceNo = b.ctx.INV.InvoiceNo;
             b.ctx.DEC.StockNo = "WIDGET";
             b.ctx.DEC.QUANTITY = 1;
             if (b.ctx.Access.Description.tryInsert() != Level::Benign)
                 return false;
             b.ctx.INV.RETAIL = b.ctx.INV.TotalDue = b.ctx.INV.AmountOwed = 50;
             rules::InvoiceEdit edit;
             edit.insert = true;
             return bool(rules::InvoiceSave(b.ctx).save(edit));
         }},
        {"a change of an invoice",
         [](Books& b) {
             rules::InvoiceEdit edit;
             edit.atOpen = stored(b, 3);
             b.ctx.INV = edit.atOpen;
             b.ctx.INV.TotalDue = b.ctx.INV.AmountOwed = 120;
             return bool(rules::InvoiceSave(b.ctx).save(edit));
         }},
        {"the payment step and copied lines",
         [](Books& b) {
             rules::InvoiceEdit edit;
             edit.atOpen = stored(b, 4);
             b.ctx.INV = edit.atOpen;
             int testData = 0;
             return bool(rules::InvoiceSave(b.ctx).paymentStep(edit, testData)) &&
                    bool(rules::InvoiceSave(b.ctx).copyLines(6));
         }},
        {"a void",
         [](Books& b) {
             return bool(rules::unpostStored(b.ctx, rules::invoiceKind(), 5,
                                             rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = Today}));
         }},
        {"a delete with credit memos",
         [](Books& b) {
             return bool(rules::unpostStored(b.ctx, rules::invoiceKind(), 15, rules::Unpost{.returnStock = true}));
         }},
        {"the recurring run",
         [](Books& b) {
             const std::vector<files::Int32> due = rules::dueInvoices(b.ctx, Today);
             return !due.empty() && rules::rebill(b.ctx, due.front(), Today).kind == rules::RebillResult::Rebilled;
         }},
        {"a customer renamed through its invoices, lines, finance and credit memos",
         [](Books& b) {
             b.ctx.CUS = data::Customer{};
             b.ctx.CUS.CustomerNo = "C2";
             if (b.ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) != Level::Benign)
                 return false;
             b.ctx.CUS.CustomerNo = "C9";
             return b.ctx.Relate.Customer.tryUpdate() == Level::Benign;
         }},
        {"a customer deleted",
         [](Books& b) {
             b.ctx.CUS = data::Customer{};
             b.ctx.CUS.CustomerNo = "C3";
             return b.ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) == Level::Benign &&
                    b.ctx.Relate.Customer.tryDeleteRecord() == Level::Benign;
         }},
        {"a numbered insert",
         [](Books& b) {
             b.ctx.FIN = data::Finance{};
             b.ctx.FIN.InvoiceNo = 7;
             b.ctx.FIN.CustomerNo = "C4";
             return b.ctx.Access.Finance.tryInsert() == Level::Benign && b.ctx.FIN.RECORDNO == 41;
         }},
    };
    for (const PostingCase& c : cases) {
        Books b;
        files::Connection& conn = b.ctx.connection();
        std::vector<std::string> statements;
        {
            Watch w(conn);
            ASSERT_TRUE(c.run(b)) << c.name;
            statements = w.statements();
        }
        EXPECT_FALSE(statements.empty()) << c.name;
        // A count of a whole table shows as a scan too. A posting reads one
        // record or a key's range, in key order: it sorts nothing itself.
        for (const std::string& sql : std::set<std::string>(statements.begin(), statements.end())) {
            EXPECT_TRUE(scanned(conn, sql).empty()) << c.name << " scans a table: " << sql;
            EXPECT_FALSE(testing_support::sortsInTempTree(conn, sql)) << c.name << " sorts: " << sql;
        }
    }
}

// A walk through the invoices of one customer in its key (customer, invoice
// number) reads each next page with one statement that seeks the index.
TEST(QueryPlans, ARangedWalkSeeksOncePerPage)
{
    Books b;
    files::Connection& conn = b.ctx.connection();
    const files::KeyDesc& key = data::Invoice::Customer_Key.get();
    files::View v(conn, data::Invoice::table(), &key);
    v.setRange({files::Value(std::string("c2"))});
    std::vector<files::Int32> walked;
    std::vector<std::vector<std::string>> pages;
    for (;;) {
        std::vector<files::Row> rows;
        Watch w(conn);
        ASSERT_EQ(v.read(3, true, rows), files::Status::Ok);
        pages.push_back(w.statements());
        for (const files::Row& r : rows)
            walked.push_back(static_cast<const data::Invoice&>(*r.record).InvoiceNo);
        if (rows.size() < 3)
            break;
    }
    std::vector<files::Int32> want;
    for (int i = 1; i <= 40; ++i)
        if (1 + i % 4 == 2)
            want.push_back(i);
    EXPECT_EQ(walked, want);
    ASSERT_GE(pages.size(), 3u);
    for (std::size_t p = 1; p < pages.size(); ++p) {
        ASSERT_EQ(pages[p].size(), 1u) << "page " << p;
        const std::vector<std::string> lines = queryPlan(conn, pages[p].front());
        ASSERT_EQ(lines.size(), 1u) << pages[p].front();
        EXPECT_NE(lines.front().find("SEARCH Invoice USING INDEX"), std::string::npos) << lines.front();
        EXPECT_NE(lines.front().find("InvoiceNo>?"), std::string::npos) << "seeks past the page: " << lines.front();
    }
}

// A report's walk in one key's order with a filter that another index could
// serve (the customer's, for a listing by date) follows its key's index: a
// page that sorted everything the filter takes would make the walk grow with
// the square of the records.
TEST(QueryPlans, AFilteredWalkFollowsItsKeyWithoutSorting)
{
    Books b;
    files::Connection& conn = b.ctx.connection();
    files::View v(conn, data::Invoice::table(), &data::Invoice::Date_Key.get());
    v.setWalk(true);
    files::Condition c;
    c.sql = "\"CustomerNo\" = ?";
    c.binds = {files::Value(std::string("c2"))};
    c.typed = true;
    v.setFilter(c);
    v.toStart();
    std::vector<files::Int32> walked;
    std::vector<std::string> statements;
    for (;;) {
        std::vector<files::Row> rows;
        Watch w(conn);
        ASSERT_EQ(v.read(3, true, rows), files::Status::Ok);
        for (const std::string& sql : w.statements())
            statements.push_back(sql);
        for (const files::Row& r : rows)
            walked.push_back(static_cast<const data::Invoice&>(*r.record).InvoiceNo);
        if (rows.size() < 3)
            break;
    }
    std::multiset<files::Int32> want;
    for (int i = 1; i <= 40; ++i)
        if (1 + i % 4 == 2)
            want.insert(i);
    EXPECT_EQ(std::multiset<files::Int32>(walked.begin(), walked.end()), want);
    ASSERT_GE(statements.size(), 3u);
    for (const std::string& sql : statements)
        for (const std::string& line : queryPlan(conn, sql)) {
            EXPECT_NE(line.find("INV:Date_Key"), std::string::npos) << line;
            EXPECT_EQ(line.find("TEMP B-TREE"), std::string::npos) << line;
        }
}

// The start-up checks (the company's setup, a recurring invoice due) and a
// page of a customer's finance history read from its middle, as the history
// lists it (the date key ranged on the customer, each row's invoice and credit
// memo joined): no statement reads a whole table, and the page seeks past its
// position rather than skipping the rows before it.
TEST(QueryPlans, TheStartUpChecksAndAHistoryPageFindTheirRowsThroughAKey)
{
    Books b;
    files::Connection& conn = b.ctx.connection();
    std::vector<std::string> startUp, page;
    {
        Watch w(conn);
        data::readSetUp(b.ctx);
        EXPECT_TRUE(rules::anyRebillDue(b.ctx, Today));
        startUp = w.statements();
    }
    window::PagedList history(conn, data::Finance::table(), {{"Date", "Date"}, {"Inv #", "InvoiceNo"}});
    history.setRowsShown(3);
    history.addJoin({&data::Invoice::table(), &data::Invoice::InvoiceNo_Key.get(), {{"InvoiceNo", "InvoiceNo"}}, false});
    history.addJoin(
        {&data::Credit::table(), &data::Credit::CreditMemoNo_Key.get(), {{"CreditMemoNo", "CreditMemoNo"}}, false});
    history.setKey(&data::Finance::CustomerDate_Key.get());
    history.setRange({files::Value(std::string("C2"))});
    history.pageDown();
    {
        Watch w(conn);
        history.pageDown();
        page = w.statements();
    }
    ASSERT_EQ(history.model()->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(static_cast<const data::Finance&>(*history.model()->row(r)->record).CustomerNo.str(), "C2");
    ASSERT_FALSE(startUp.empty());
    ASSERT_FALSE(page.empty());
    for (const std::string& sql : std::set<std::string>(startUp.begin(), startUp.end()))
        EXPECT_TRUE(scanned(conn, sql).empty()) << "the start-up checks scan a table: " << sql;
    // The recurring check is one seek on the kept due day, not a walk of the recurring invoices.
    int dueSeeks = 0;
    for (const std::string& sql : startUp)
        for (const std::string& line : queryPlan(conn, sql)) {
            dueSeeks += line.find("SEARCH Invoice USING COVERING INDEX Invoice._rebillDue (_rebillDue<?)") == 0;
            EXPECT_EQ(line.find("InvoiceRebill_Key"), std::string::npos) << sql;
        }
    EXPECT_EQ(dueSeeks, 1);
    // The page's own reading and its joins' look-ups (many values in one statement).
    int lookUps = 0;
    for (const std::string& sql : std::set<std::string>(page.begin(), page.end())) {
        lookUps += sql.find(" JOIN ") != std::string::npos;
        EXPECT_TRUE(scanned(conn, sql).empty()) << "a history page scans a table: " << sql;
    }
    EXPECT_EQ(lookUps, 2) << "each row's invoice and credit memo";
    int seeks = 0;
    for (const std::string& sql : page)
        for (const std::string& line : queryPlan(conn, sql))
            if (line.find("SEARCH Finance USING INDEX") != std::string::npos) {
                ++seeks;
                // The seek's terms, after the index's name.
                const std::size_t terms = line.find('(');
                EXPECT_TRUE(terms != std::string::npos && line.find("Date", terms) != std::string::npos)
                    << "skips the rows before the page: " << line;
            }
    EXPECT_GE(seeks, 1);
}

// A window's context going while others stay asks the database nothing: no
// statistics work, whose cost would grow with the books, at a window's close.
// Once a run, the indexes without statistics (the empty ones, which ANALYZE
// leaves out, and one that has entries) get a row, so the planner's optimize
// no longer finds a table to analyse, and walk, again on them.
TEST(QueryPlans, AClosingWindowAsksNothingAndUnratedIndexesGetStatistics)
{
    Books b;
    std::vector<std::string> atClose;
    {
        auto window = std::make_unique<data::Context>(b.tw.world());
        ASSERT_EQ(window->Access.Customer.open(), Level::Benign);
        window->CUS = data::Customer{};
        window->CUS.CustomerNo = "C1";
        ASSERT_EQ(window->Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
        sqlite3_trace_v2(
            window->connection().handle(files::Store::Data), SQLITE_TRACE_STMT,
            [](unsigned, void* out, void* stmt, void*) {
                static_cast<std::vector<std::string>*>(out)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
                return 0;
            },
            &atClose);
        window.reset();
    }
    EXPECT_TRUE(atClose.empty()) << atClose.front();

    sqlite3* h = b.ctx.connection().handle(files::Store::Data);
    ASSERT_EQ(sqlite3_exec(h, "ANALYZE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "ANALYZE sqlite_schema", nullptr, nullptr, nullptr), SQLITE_OK);
    auto wouldAnalyse = [&] {
        std::vector<std::string> out;
        // The planner's optimize looks at the tables this connection's statements planned with.
        const std::pair<const files::TableDesc*, const files::KeyDesc*> read[] = {
            {&data::Finance::table(), &data::Finance::CustomerNo_Key.get()},
            {&data::Invoice::table(), &data::Invoice::Customer_Key.get()},
        };
        for (const auto& [table, key] : read) {
            files::View v(b.ctx.connection(), *table, key);
            v.setRange({files::Value(std::string("C1"))});
            std::vector<files::Row> rows;
            EXPECT_EQ(v.read(3, true, rows), files::Status::Ok);
        }
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, "PRAGMA optimize(3)", -1, &s, nullptr), SQLITE_OK);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    };
    ASSERT_FALSE(wouldAnalyse().empty()) << "the books have no empty index to rate";
    // One with entries, as an index an upgrade adds to books that have records.
    const std::string unrated = "DELETE FROM sqlite_stat1 WHERE idx = '" + data::Invoice::Customer_Key.name() + "'";
    ASSERT_EQ(sqlite3_exec(h, unrated.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_changes(h), 1) << "the customer key of the invoices had no statistics of its own";
    files::Connection::giveUnratedIndexesStatistics(h);
    ASSERT_EQ(sqlite3_exec(h, "ANALYZE sqlite_schema", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::vector<std::string> after = wouldAnalyse();
    EXPECT_TRUE(after.empty()) << after.front();
}

} // namespace
