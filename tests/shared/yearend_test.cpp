/*
 * Closes out the year 2004 on small sets of books and checks what is left: rows, opening balances,
 * running totals, archives and run marks. A test builds its own Books, posts documents into it,
 * then runs the close-out through its window, through the archive and rules calls, or in a process
 * that is killed part way. The outcome is compared with a dump or a totals text taken earlier, so
 * those are read before the run starts. The runtime, the globals and the watch hook of FolderHold
 * outlive a single Books, which is why its constructor and destructor set them again.
 */
#include "data/Globals.h"
#include "data/RunMarks.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/zip/Zip.h"
#include "shared/archive/Archive.h"
#include "shared/archive/ArchiveWindows.h"
#include "shared/archive/FolderHold.h"
#include "shared/archive/YearEndWindows.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/YearEnd.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/KilledChild.h"
#include "tests/support/Operator.h"
#include "tests/support/TotalsText.h"

#include <QCheckBox>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <sqlite3.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <functional>

using files::Level;
using testing_support::click;
using testing_support::settle;
using testing_support::type;

namespace {

// The three dates lie before, on and after the end of the year. They count in days, so Cutoff + 1
// is 1 January 2005, the day the opening records carry.
const std::int32_t Cutoff = picture::date(2004, 12, 31);
const std::int32_t InYear = picture::date(2004, 6, 15);
const std::int32_t NextYear = picture::date(2005, 2, 1);

// Gives the first column of the first row as text. A statement that does not prepare, a result
// without rows and a NULL all come back as an empty string, so a caller cannot tell them apart.
std::string one(files::Connection& c, const std::string& sql)
{
    files::Statement s = c.prepare(files::Store::Data, sql);
    std::string out;
    if (s.valid() && s.step() == SQLITE_ROW && sqlite3_column_text(s.get(), 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    s.reset();
    return out;
}

using testing_support::totalsText;

// The books of one firm through a year, each document posted into the totals as its form saves it.
struct Books : testing_support::PostingWorld {
    // The contexts and both sets of windows must be in place before a test starts a window by its
    // name. The globals are put back to their defaults because a test reads them after a run and
    // must not meet values from an earlier one.
    Books()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        data::useDataContexts(tw.world());
        archive::registerArchiveWindows(rt);
        archive::registerYearEndWindows(rt);
        data::GLO() = data::Globals{};
        // Every category the documents count in.
        EXPECT_EQ(db.Access.TotalInv.tryOpen(), Level::Benign);
        // Only the record number is given, so the amounts start from the column defaults. OR
        // IGNORE lets the loop pass over a record that is already there instead of failing on it.
        for (int record = 1; record <= rules::totals::OrdersWithInvoice; ++record)
            EXPECT_EQ(ctx.connection().exec(files::Store::Data, "INSERT OR IGNORE INTO \"TotalInv\" (\"RecordNo\") VALUES (" +
                                                                    std::to_string(record) + ")"),
                      SQLITE_OK);
    }
    // The hook can hold lambdas that refer to locals of a test. An ASSERT that fails leaves the
    // test before its own reset, so the reset here keeps the next test from calling into variables
    // that are gone.
    ~Books() { archive::FolderHold::watch() = {}; }

    // Saves one document and its share of the totals in a single posting, so that both are kept or
    // neither is. Files without totals, such as the line files, pass no entry function. A failed
    // ASSERT in here leaves only this method, not the test that called it.
    template <class R> void add(files::FileManager& f, R& buffer, const std::function<void(R&)>& fill,
                                std::optional<rules::TotalsEntry> (*entry)(const R&) = nullptr)
    {
        files::Posting p(ctx.connection());
        p.writes(f).writes(ctx.Access.TotalInv);
        ASSERT_TRUE(p.begin());
        // The buffer belongs to the context and serves one document after another. Without the
        // clear, invoice 2 would still carry the name and company that invoice 1 was given.
        R::table().clear(buffer);
        fill(buffer);
        // The totals are touched only after the insert has succeeded. A refused insert is handed
        // to the posting as its failure, and no entry is made for it.
        if (f.tryInsert() != Level::Benign)
            p.fail(f);
        else if (entry)
            if (const auto e = entry(buffer))
                p.check(rules::RunningTotals(ctx).add(*e));
        ASSERT_TRUE(bool(p.end()) && p.ok()) << f.errorDetail();
    }
    // The amounts depend on the number, so a total shows which invoices are in it: TotalDue is 107
    // + no, which makes 108 for invoice 1 and 111 for invoice 4. The extra function runs last and
    // can therefore change any field set before it.
    void invoice(int no, std::int32_t date, const std::function<void(data::Invoice&)>& more = {})
    {
        add<data::Invoice>(ctx.Access.Invoice, ctx.INV, [&](data::Invoice& i) {
            i.InvoiceNo = no;
            i.Date = date;
            i.CustomerNo = "C1";
            i.RETAIL = 100 + no;
            i.Tax = 7;
            i.TotalDue = 107 + no;
            i.COST = 40;
            if (more)
                more(i);
        }, [](const data::Invoice& i) { return std::optional(rules::invoiceEntry(i)); });
    }
    // The invoice is not looked up, so a line can be posted for a number that has no invoice. The
    // tests use this to make orphans. A line adds nothing to the totals.
    void invoiceLine(int no, std::int32_t date)
    {
        add<data::Description>(ctx.Access.Description, ctx.DEC, [&](data::Description& d) {
            d.InvoiceNo = no;
            d.Date = date;
            d.StockNo = "S1";
        });
    }
    // Credit memos all have the same amounts, so the total of n memos is n times 21.50.
    void credit(int no, std::int32_t date)
    {
        add<data::Credit>(ctx.Access.Credit, ctx.CRE, [&](data::Credit& c) {
            c.CreditMemoNo = no;
            c.Date = date;
            c.CustomerNo = "C1";
            c.RETAIL = 20;
            c.TotalDue = 21.5;
        }, [](const data::Credit& c) { return std::optional(rules::creditEntry(c)); });
    }
    void creditLine(int no, std::int32_t date)
    {
        add<data::Crscription>(ctx.Access.Crscription, ctx.CRS, [&](data::Crscription& l) {
            l.CreditMemoNo = no;
            l.DATE = date;
        });
    }
    // Each order is 321 due, so the total after the close-out tells how many orders are still
    // counted.
    void order(int no, std::int32_t date)
    {
        add<data::PurOrder>(ctx.Access.PurOrder, ctx.PUR, [&](data::PurOrder& o) {
            o.POrderNo = no;
            o.Date = date;
            o.Vendor = "V1";
            o.COST = 300;
            o.TOTALDUE = 321;
        }, [](const data::PurOrder& o) { return std::optional(rules::orderEntry(o)); });
    }
    void orderLine(int no, std::int32_t date)
    {
        add<data::PurDescription>(ctx.Access.PurDescription, ctx.PUD, [&](data::PurDescription& l) {
            l.PurOrderNo = no;
            l.Date = date;
            l.StockNo = "S1";
        });
    }
    // The date stored is that of the order, not of the delivery. A receipt can thus fall within
    // the year while its order is dated later.
    void receipt(int no, std::int32_t orderDate)
    {
        add<data::Ststrend>(ctx.Access.Ststrend, ctx.STS, [&](data::Ststrend& r) {
            r.PORDERNO = no;
            r.PODATE = orderDate;
            r.STOCKNO = "S1";
        });
    }
    // The amount paid is given apart from the amount due. An expense of 10 that is paid in full
    // shows in the totals as 10 in TOTALCOST and 0 in TOTALDUE.
    void expense(std::int32_t date, double due, double paid)
    {
        add<data::Account>(ctx.Access.Account, ctx.ACC, [&](data::Account& a) {
            a.Date = date;
            a.AmountDue = due;
            a.AmountPaid = paid;
            a.Description = "Rent";
        }, [](const data::Account& a) { return std::optional(rules::expenseEntry(a)); });
    }
    void customer(const char* no)
    {
        add<data::Customer>(ctx.Access.Customer, ctx.CUS, [&](data::Customer& c) { c.CustomerNo = no; });
    }
    // A payment is entered as a positive amount and the terms mark it as one: a charge of 100
    // followed by 30 with CHECK leaves a balance of 70. A credit is entered with a negative
    // amount.
    void finance(const char* no, std::int32_t date, double due, int invoiceNo, const char* terms = "")
    {
        add<data::Finance>(ctx.Access.Finance, ctx.FIN, [&](data::Finance& f) {
            f.CustomerNo = no;
            f.Date = date;
            f.AmountDue = due;
            f.InvoiceNo = invoiceNo;
            f.DisplayPaymentTerms = terms;
        });
    }
    // The account number matters later: the opening record made for the vendor has to carry it.
    void vendor(const char* name, const char* account)
    {
        add<data::Vendor>(ctx.Access.Vendor, ctx.VEN, [&](data::Vendor& v) {
            v.Vendor_ = name;
            v.AccountNo = account;
        });
    }
    // Here the sign alone tells a payment from a charge, unlike in the customer file: 200 and -150
    // make 50.
    void vendorFinance(const char* name, std::int32_t date, double due)
    {
        add<data::VenFin>(ctx.Access.VenFin, ctx.VEF, [&](data::VenFin& f) {
            f.Vendor = name;
            f.Date = date;
            f.AmountDue = due;
        });
    }

    // The year 2004 and the start of 2005, as the close-out's worked examples have them.
    void year()
    {
        customer("C1");
        customer("C2");
        customer("C3");
        // C4 has no finance records at all, which covers the party without any history: it still
        // gets an opening record, of 0.00.
        customer("C4");
        vendor("V1", "A-100");
        // 1: every party field filled; 2: recurring; 3: a quote; 4: after the cut-off.
        invoice(1, InYear, [](data::Invoice& i) {
            i.LName = "Adams", i.POnumber = "P1", i.SalesmanNo = "S9", i.Company = "Acme";
        });
        invoice(2, InYear, [](data::Invoice& i) { i.ReBill = 1; });
        invoice(3, InYear, [](data::Invoice& i) { i.Quotes = 1; });
        invoice(4, NextYear);
        invoiceLine(1, InYear);
        invoiceLine(1, InYear);
        invoiceLine(2, InYear);
        invoiceLine(4, InYear);    // its invoice stays: so does the line
        invoiceLine(99, InYear);   // its invoice is gone
        invoiceLine(99, NextYear); // out of the range
        credit(1, InYear);
        credit(2, NextYear);
        creditLine(1, InYear);
        // The line is dated in the year but its memo is not, so it has to stay with the memo.
        creditLine(2, InYear);
        creditLine(98, InYear);
        order(1, InYear);
        order(2, NextYear);
        orderLine(1, InYear);
        orderLine(2, NextYear);
        orderLine(97, InYear);
        // The order of this receipt is closed out, so the receipt goes with it.
        receipt(1, InYear);
        receipt(2, InYear);    // dated in the year, its order stays: kept
        receipt(96, InYear);   // its order is gone
        receipt(96, NextYear); // out of the range
        expense(InYear, 100, 60);
        expense(NextYear, 10, 10);
        // C1: a charge before, a payment after; C2: both before; C3: only a credit used after.
        finance("C1", InYear, 100, 1);
        finance("C1", NextYear, 30, 0, "CHECK");
        finance("C2", InYear, 50, 0, "CHECK");
        finance("C2", InYear, 50, 2);
        finance("C3", NextYear, -25, 0, "CREDIT");
        // The year ends with 200 - 150 = 50 owed, and the 80 of February brings the balance to
        // 130.
        vendorFinance("V1", InYear, 200);
        vendorFinance("V1", InYear, -150);
        vendorFinance("V1", NextYear, 80);
    }

    // The default condition is true for every row and so counts the whole table. A query that
    // fails gives an empty text, on which stoi throws, so a misspelt column cannot pass for a
    // count of 0.
    int count(const char* table, const std::string& where = "1")
    {
        return std::stoi(one(db.connection(), std::string("SELECT COUNT(*) FROM \"") + table + "\" WHERE " + where));
    }
    // The finance records of a customer, as "date|amount|terms".
    std::vector<std::string> ledger(const char* table, const char* party, const char* no)
    {
        std::vector<std::string> out;
        // Table and column names cannot be bound as parameters, so they are put into the text and
        // only the party's number is bound. The order by date and then amount gives the lists a
        // fixed sequence to compare.
        files::Statement s = db.connection().prepare(
            files::Store::Data, std::string("SELECT printf('%d|%.2f|%s', \"Date\", \"AmountDue\", \"DisplayPaymentTerms\") FROM \"") +
                                    table + "\" WHERE \"" + party + "\" = ? ORDER BY \"Date\", \"AmountDue\"");
        s.bindText(1, no);
        while (s.valid() && s.step() == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        s.reset();
        return out;
    }
    // Gives the balance and the FinancePresent flag as one text, such as "70.00|1". A customer
    // that does not exist gives an empty text, which matches no expected value.
    std::string balance(const char* customer)
    {
        return one(db.connection(), std::string("SELECT printf('%.2f|%d', \"Balance\", \"FinancePresent\") FROM \"Customer\" "
                                                "WHERE \"CustomerNo\" = '") + customer + "'");
    }

    // The running totals made again from the documents that are there: every
    // amount from nothing, each document added, each file counted.
    std::map<int, std::string> rebuilt()
    {
        // This writes to the books: the stored totals are replaced by the rebuilt ones. A caller
        // that wants to compare has to take the old totals first.
        data::Context r(tw.world());
        EXPECT_EQ(r.connection().exec(files::Store::Data,
                                      "UPDATE \"TotalInv\" SET \"TotalItems\" = 0, \"COST\" = 0, \"RETAIL\" = 0, \"DISCOUNT\" = 0, "
                                      "\"COD\" = 0, \"SHIPPING\" = 0, \"TAX\" = 0, \"COUNTYTAX\" = 0, \"CITYTAX\" = 0, \"LABOR\" = 0, "
                                      "\"TOTALDUE\" = 0, \"GST\" = 0, \"TOTALCOST\" = 0"),
                  SQLITE_OK);
        // The amounts are already zero when this transaction begins. The entries and the counts
        // that follow are committed together, before the text is read.
        files::Transaction t(r.connection());
        rules::RunningTotals rt(r);
        // Walks one table from start to end and adds the entry of each row to the totals. The row
        // passed in is the buffer that every read fills again, and its type selects the entry
        // function's argument.
        auto each = [&](const files::TableDesc& table, auto* row, auto entry) {
            files::View v(r.connection(), table, nullptr);
            while (v.next(*row) == files::Status::Ok)
                EXPECT_TRUE(bool(rt.add(entry(*row))));
        };
        data::Invoice inv;
        each(data::Invoice::table(), &inv, [](const data::Invoice& i) { return rules::invoiceEntry(i); });
        data::Credit cre;
        each(data::Credit::table(), &cre, [](const data::Credit& c) { return rules::creditEntry(c); });
        data::PurOrder pur;
        each(data::PurOrder::table(), &pur, [](const data::PurOrder& o) { return rules::orderEntry(o); });
        data::Account acc;
        each(data::Account::table(), &acc, [](const data::Account& a) { return rules::expenseEntry(a); });
        using rules::CountedFile;
        // Counts are taken per file and not per category. With two invoices left, the records for
        // invoices, recurring invoices and quotes all show 2 items, even where the amount is 0.
        for (CountedFile f : {CountedFile::Invoice, CountedFile::Credit, CountedFile::Account, CountedFile::PurOrder})
            EXPECT_TRUE(bool(rt.count(f)));
        EXPECT_EQ(t.commit(), files::Status::Ok);
        return totalsText(r.connection());
    }

    // Win:EofY as the operator fills it in; waits until it has closed.
    QPointer<QWidget> closeYear(const QString& date, std::optional<QString> newStart = {}, bool wait = true)
    {
        // Earlier messages are dropped so that the last one shown belongs to this run.
        person.shown.clear();
        QPointer<QWidget> w = runtime::Runtime::get().start(QStringLiteral("Win:EofY"));
        settle();
        EXPECT_TRUE(w);
        // ASSERT macros return without a value and cannot be used in a method that has a result,
        // so a missing window is reported above and left by hand here.
        if (!w)
            return w;
        type(w, "EndDate", date);
        // The box has to be ticked first, because the number field is disabled until then.
        // Selecting its text makes the typed number replace the old one instead of being added to
        // it.
        if (newStart) {
            click(w, "STARTNEWINVOICENUMBERS");
            auto* start = w->findChild<QLineEdit*>("InvoiceNo");
            start->selectAll();
            type(start, *newStart);
        }
        click(w, "OK");
        // A run that is expected to be refused passes false: its window stays open, and the wait
        // would last its full 20 seconds and then fail. A window that has been deleted also counts
        // as closed, since the QPointer is null by then.
        if (wait) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }, 20000)) << person.texts().join(" / ").toStdString();
        }
        settle();
        return w;
    }
    QString eoy(const char* name) { return tw.workPath(QStringLiteral("eoy/") + name); }
};

} // namespace

// The whole close-out of 2004: what is left of the year, the running totals
// (which a rebuild from the documents left finds again), the balances; a year
// on, the opening balances fold into the next; the archive brings 2004 back.
TEST(YearEnd, aCloseOutLeavesTheNextYearWithTotalsARebuildKeeps)
{
    Books b;
    b.year();
    // Kept for the very end of the test, where the restored archive must match it.
    const testing_support::Dump before = b.snapshot();
    const auto totalsBefore = totalsText(b.db.connection());
    const data::TotalInv recurringBefore = b.total(rules::totals::Recurring);

    QPointer<QWidget> w = b.closeYear("12/31/2004");
    EXPECT_TRUE(b.person.saw("WARNING - Please make sure all tables and network connections are closed."));
    EXPECT_TRUE(!w || !w->isVisible()) << "the window closed itself after its run";
    EXPECT_TRUE(QFileInfo::exists(b.eoy("EOY2004.zip")));

    // One table to look at, a condition and the number of rows expected. Rows with a narrow
    // condition are paired with a count of the whole table, so a wrong extra row is noticed as
    // well as a missing one.
    struct Left {
        const char* table;
        std::string where;
        int rows;
    };
    // For the invoice lines, six were posted. The two of invoice 1 and the orphan of June go,
    // which leaves one each for invoices 2 and 4 and the orphan of February, three in all.
    const std::vector<Left> left = {
        {"Invoice", "1", 2},                                  // the recurring one and the one after the cut-off
        {"Invoice", "\"InvoiceNo\" = 2 AND \"ReBill\" = 2", 1}, // kept, marked as kept
        {"Description", "\"InvoiceNo\" IN (2, 4)", 2},        // the lines of the invoices that remain
        {"Description", "\"InvoiceNo\" = 99", 1},             // the orphan after the cut-off is not looked at
        {"Description", "1", 3},
        {"Credit", "1", 1},
        {"Crscription", "\"CreditMemoNo\" = 2", 1},
        {"Crscription", "1", 1},
        {"PurOrder", "1", 1},
        {"PurDescription", "\"PurOrderNo\" = 2", 1},
        {"PurDescription", "1", 1},
        {"Ststrend", "\"PORDERNO\" = 2", 1},  // its order remains
        {"Ststrend", "\"PORDERNO\" = 96", 1}, // after the cut-off
        {"Ststrend", "1", 2},
        {"Account", "1", 1},
        {"Finance", "\"DisplayPaymentTerms\" = 'CREDIT'", 0},
        {"VenFin", "1", 2},
    };
    for (const Left& l : left)
        EXPECT_EQ(b.count(l.table, l.where), l.rows) << l.table << " where " << l.where;

    const std::string opening = std::to_string(Cutoff + 1);
    // The charge of 100 from June becomes the opening amount. The payment of 30 is dated after the
    // cut-off and stays as its own record, so the balance is 100 - 30 = 70.
    EXPECT_EQ(b.ledger("Finance", "CustomerNo", "C1"),
              (std::vector<std::string>{opening + "|100.00|INIBAL", std::to_string(NextYear) + "|30.00|CHECK"}));
    EXPECT_EQ(b.balance("C1"), "70.00|1");
    // The payment and the charge of 50 cancel out, and a single opening record of 0.00 takes the
    // place of both.
    EXPECT_EQ(b.ledger("Finance", "CustomerNo", "C2"), std::vector<std::string>{opening + "|0.00|INIBAL"});
    EXPECT_EQ(b.balance("C2"), "0.00|0");
    // The credit of C3 is dated after the cut-off and is gone all the same, without changing the
    // opening amount.
    EXPECT_EQ(b.ledger("Finance", "CustomerNo", "C3"), std::vector<std::string>{opening + "|0.00|INIBAL"});
    EXPECT_EQ(b.ledger("Finance", "CustomerNo", "C4"), std::vector<std::string>{opening + "|0.00|INIBAL"});
    // The two records of June fold into 200 - 150 = 50, while the 80 of February is left as it
    // was.
    EXPECT_EQ(b.ledger("VenFin", "Vendor", "V1"),
              (std::vector<std::string>{opening + "|50.00|INIBAL", std::to_string(NextYear) + "|80.00|"}));
    EXPECT_EQ(one(b.db.connection(), "SELECT \"AccountNo\" FROM \"VenFin\" WHERE \"DisplayPaymentTerms\" = 'INIBAL'"),
              "A-100");
    EXPECT_EQ(one(b.db.connection(), "SELECT printf('%.2f|%d', \"Balance\", \"FinancePresent\") FROM \"Vendor\""),
              "130.00|1");

    // The invoice with every party field: out of 1, 4, 5, 8, 9 and 10, not 7; the
    // quote out of 6 alone; the recurring one stays in as it stays in the file.
    const data::TotalInv recurring = b.total(rules::totals::Recurring);
    // Invoice 2 is the only recurring one and it was kept, so its category must not have moved.
    EXPECT_DOUBLE_EQ(recurring.TOTALDUE, recurringBefore.TOTALDUE);
    EXPECT_DOUBLE_EQ(recurring.RETAIL, recurringBefore.RETAIL);
    EXPECT_DOUBLE_EQ(b.total(rules::totals::Quotes).TOTALDUE, 0);
    // Invoices 2 and 4 remain, at 107 + 2 and 107 + 4.
    EXPECT_DOUBLE_EQ(b.total(rules::totals::Invoices).TOTALDUE, 109 + 111);
    // Only invoice 1 had a company and a last name, so with it gone these categories are back to
    // nothing.
    EXPECT_DOUBLE_EQ(b.total(rules::totals::InvoiceCompany).TOTALDUE, 0);
    EXPECT_DOUBLE_EQ(b.total(rules::totals::InvoiceLName).TOTALDUE, 0);
    for (int record : {rules::totals::Invoices, rules::totals::Recurring, rules::totals::Quotes})
        EXPECT_EQ(b.total(record).TotalItems, 2) << "each invoice category counts the invoices left: " << record;
    // The expense of 10, paid in full, is the one left. The 100 of June and its unpaid 40 are out.
    EXPECT_DOUBLE_EQ(b.total(rules::totals::BusinessExpenses).TOTALCOST, 10);
    EXPECT_DOUBLE_EQ(b.total(rules::totals::BusinessExpenses).TOTALDUE, 0);
    EXPECT_EQ(b.total(rules::totals::BusinessExpenses).TotalItems, 1);
    EXPECT_DOUBLE_EQ(b.total(rules::totals::PurchaseOrders).TOTALDUE, 321);
    EXPECT_DOUBLE_EQ(b.total(rules::totals::CreditMemos).TOTALDUE, 21.5);
    // Taken before the rebuild, which writes over the stored totals. The check that they differ
    // from those at the start shows that the close-out did change them.
    const auto closed = totalsText(b.db.connection());
    EXPECT_NE(closed, totalsBefore);
    EXPECT_EQ(b.rebuilt(), closed) << "a rebuild from what is left changes no total";
    // The run sets these globals while it works, and they must be back at 0 when it is over.
    EXPECT_EQ(data::GLO().EndDate, 0);
    EXPECT_EQ(data::GLO().TestData, 0);

    // A rerun with the same cut-off: each party keeps its one opening record.
    b.closeYear("12/31/2004");
    EXPECT_TRUE(QFileInfo::exists(b.eoy("EOY2004-2.zip"))) << "the year's first archive is not written over";
    EXPECT_EQ(b.ledger("Finance", "CustomerNo", "C1"),
              (std::vector<std::string>{opening + "|100.00|INIBAL", std::to_string(NextYear) + "|30.00|CHECK"}));
    EXPECT_EQ(b.ledger("Finance", "CustomerNo", "C2"), std::vector<std::string>{opening + "|0.00|INIBAL"});
    EXPECT_EQ(b.ledger("VenFin", "Vendor", "V1"),
              (std::vector<std::string>{opening + "|50.00|INIBAL", std::to_string(NextYear) + "|80.00|"}));
    EXPECT_EQ(b.balance("C1"), "70.00|1");

    // A year on: the openings fold into the next, the kept recurring invoice goes.
    b.closeYear("12/31/2005");
    // The new openings are the old balances: 100 - 30 = 70 for C1 and 50 + 80 = 130 for V1.
    // Invoice 4 and the orphan line of February 2005 now fall within the range and go too.
    const std::string nextOpening = std::to_string(picture::date(2006, 1, 1));
    EXPECT_EQ(b.ledger("Finance", "CustomerNo", "C1"), std::vector<std::string>{nextOpening + "|70.00|INIBAL"});
    EXPECT_EQ(b.ledger("VenFin", "Vendor", "V1"), std::vector<std::string>{nextOpening + "|130.00|INIBAL"});
    EXPECT_EQ(b.count("Invoice"), 0);
    EXPECT_EQ(b.count("Description"), 0);
    EXPECT_DOUBLE_EQ(b.total(rules::totals::Recurring).TOTALDUE, 0);
    EXPECT_EQ(b.rebuilt(), totalsText(b.db.connection()));

    // The first archive brings 2004 back as it was before its close-out.
    QString why;
    // The first archive is the one to use. The second, EOY2004-2.zip, was written when the books
    // had already been closed out once.
    ASSERT_EQ(archive::restore(b.db.connection(), b.eoy("EOY2004.zip"), true, &why), archive::Restored::Done)
        << why.toStdString();
    EXPECT_EQ(b.snapshot(), before);
}

// Nothing is removed unless the year's archive was written and read back:
// an eoy folder that cannot be written, or a disk that fails while the
// archive is written.
TEST(YearEnd, withoutItsArchiveNothingIsClosedOut)
{
    Books b;
    b.year();
    const testing_support::Dump before = b.snapshot();
    {
        // A plain file takes the name of the folder, so the folder cannot be made. The file is
        // closed at the end of the block and stays in place for the run.
        QFile blocker(b.tw.workPath("eoy"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QPointer<QWidget> w = b.closeYear("12/31/2004", {}, false);
    // Stops here if nothing was shown, because the next lines read the last message.
    ASSERT_FALSE(b.person.shown.empty());
    EXPECT_TRUE(b.person.shown.back().text.startsWith("Error: ")) << b.person.shown.back().text.toStdString();
    EXPECT_TRUE(b.person.shown.back().text.contains("Nothing was closed out."));
    EXPECT_TRUE(w && w->isVisible()) << "the window stays for another try";
    EXPECT_EQ(b.snapshot(), before);
    // The hold on the folder has to be given up on the failing path too, or the next try would
    // find it taken.
    EXPECT_EQ(one(b.db.connection(), "SELECT COUNT(*) FROM \"_exclusive\""), "0") << "the folder is free again";
    if (w)
        w->close();
    settle();

    // A disk that fails while the archive is written.
    ASSERT_TRUE(QFile::remove(b.tw.workPath("eoy")));
    b.person.shown.clear();
    // The window is started by hand and not through closeYear, so that the disk fails only from
    // the click on OK onward and not while the window opens.
    w = runtime::Runtime::get().start(QStringLiteral("Win:EofY"));
    settle();
    ASSERT_TRUE(w);
    type(w, "EndDate", "12/31/2004");
    {
        testing_support::FailingDisk disk;
        disk.failWrites(SQLITE_FULL);
        click(w, "OK");
        settle();
        // Writes work again before the checks below and before the window is closed.
        disk.heal();
    }
    ASSERT_FALSE(b.person.shown.empty());
    EXPECT_TRUE(b.person.shown.back().text.contains("Nothing was closed out.")) << b.person.shown.back().text.toStdString();
    EXPECT_EQ(b.snapshot(), before);
    // A failed run must not leave a partly written file under the archive's name.
    EXPECT_FALSE(QFileInfo::exists(b.eoy("EOY2004.zip")));
    if (w)
        w->close();
    settle();
}

// A document whose removal is refused is reported and stays whole, its lines
// and its share of the totals with it; the step ends there.
TEST(YearEnd, aRefusedRemovalLeavesTheDocumentWhole)
{
    Books b;
    b.credit(1, InYear);
    b.creditLine(1, InYear);
    b.credit(2, InYear);
    b.creditLine(2, InYear);
    // Only the line of memo 1 is refused. Memo 2 could be removed, so its survival further down
    // shows that the step stopped and did not skip to the next memo.
    ASSERT_EQ(b.db.connection().exec(files::Store::Data,
                                     "CREATE TRIGGER refuse BEFORE DELETE ON \"Crscription\" WHEN OLD.\"CreditMemoNo\" = 1 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    const auto totalsBefore = totalsText(b.db.connection());
    // The memo, its line and its totals are one unit: when the line is refused, the memo and the
    // amounts must be as they were, and the operator is told.
    const files::PostResult r = rules::yearend::closeCreditMemo(b.ctx, 1);
    EXPECT_FALSE(r);
    EXPECT_GE(b.reported(), 1u);
    EXPECT_EQ(b.count("Credit"), 2);
    EXPECT_EQ(b.count("Crscription"), 2);
    EXPECT_EQ(totalsText(b.db.connection()), totalsBefore);

    // Through the step: it stops at the first memo, the second stays untouched.
    platform::Parameters range{{"start", 0}, {"end", Cutoff}};
    // The steps take their range of dates as parameters. The step's window deletes itself when
    // done, which the wait below sees as a null QPointer.
    QPointer<QWidget> step = runtime::Runtime::get().start(QStringLiteral("Win:EofYCreditMemo"), range);
    ASSERT_TRUE(step);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !step; }, 10000));
    EXPECT_EQ(b.count("Credit"), 2);
    EXPECT_EQ(totalsText(b.db.connection()), totalsBefore);

    // A step without its dates takes nothing.
    EXPECT_EQ(runtime::Runtime::get().start(QStringLiteral("Win:EofYCreditMemo")), nullptr);
    EXPECT_EQ(b.count("Credit"), 2);
}

// A program killed in the middle of removing an invoice leaves it whole: the
// invoices before it are gone with their lines and totals, it and those after
// it are all there.
TEST(YearEnd, aProcessKilledMidStepLeavesDocumentsWhole)
{
    Books b;
    for (int no = 1; no <= 3; ++no) {
        b.invoice(no, InYear);
        b.invoiceLine(no, InYear);
        b.invoiceLine(no, InYear);
    }
    // Read before the fork, as the state that the result is measured against.
    const data::TotalInv atStart = b.total(rules::totals::Invoices);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // An SQLite connection must not be carried across a fork, so the child opens a context of
        // its own and leaves those of b alone.
        data::Context c(b.tw.world());
        sqlite3* db = c.connection().handle(files::Store::Data);
        // SIGKILL cannot be caught, so no destructor and no rollback runs in the child. The
        // trigger that calls this is a TEMP one: it exists only on the child's connection and does
        // not affect the parent's checks.
        sqlite3_create_function(db, "die", 0, SQLITE_UTF8, nullptr,
                                [](sqlite3_context*, int, sqlite3_value**) { kill(getpid(), SIGKILL); }, nullptr,
                                nullptr);
        // The second line of invoice 2 is never deleted: the program dies there.
        if (c.connection().exec(files::Store::Data,
                                "CREATE TEMP TRIGGER dies AFTER DELETE ON main.\"Description\" WHEN OLD.\"InvoiceNo\" = 2 "
                                "BEGIN SELECT die(); END") != SQLITE_OK)
            _exit(3);
        // The invoices are closed in order of number: 1 is completed, 2 is where the child dies,
        // and 3 is never reached. The rule wants the row's _id, which is looked up from the
        // invoice number.
        for (const char* id : {"1", "2", "3"}) {
            const std::string rowid = one(c.connection(), std::string("SELECT \"_id\" FROM \"Invoice\" WHERE \"InvoiceNo\" = ") + id);
            rules::yearend::closeInvoice(c, std::stoll(rowid));
        }
        // Reached only if the trigger did not fire, in which case the parent sees a normal exit
        // and fails. Leaving by _exit keeps the child from running the rest of the tests and the
        // parent's cleanup.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child died mid-step";

    // A new context reads what is really in the file. Removals that the child had not committed do
    // not count, so invoice 2 has both of its lines again.
    data::Context after(b.tw.world());
    EXPECT_EQ(one(after.connection(), "SELECT group_concat(\"InvoiceNo\") FROM \"Invoice\""), "2,3");
    EXPECT_EQ(one(after.connection(), "SELECT COUNT(*) FROM \"Description\" WHERE \"InvoiceNo\" = 1"), "0");
    EXPECT_EQ(one(after.connection(), "SELECT COUNT(*) FROM \"Description\" WHERE \"InvoiceNo\" = 2"), "2");
    EXPECT_EQ(one(after.connection(), "SELECT COUNT(*) FROM \"Description\" WHERE \"InvoiceNo\" = 3"), "2");
    const data::TotalInv now = b.total(rules::totals::Invoices);
    // Exactly one invoice has left the totals: one item and the 107 + 1 = 108 of invoice 1.
    EXPECT_EQ(now.TotalItems, atStart.TotalItems - 1);
    EXPECT_DOUBLE_EQ(now.TOTALDUE, atStart.TOTALDUE - 108);
}

// A close-out killed at a step it names (a record of one of its steps, or a
// move of its new numbers) leaves the books marked; the next start names the
// run and its archive, and the finish leaves the books as a whole run does.
TEST(YearEnd, aCloseOutKilledPartWayIsFinishedByTheNextStartAsAWholeOne)
{
    testing_support::Dump whole;
    {
        Books b;
        b.year();
        QString why;
        ASSERT_TRUE(archive::closeOutBooks(b.ctx, Cutoff, true, 1, &why)) << why.toStdString();
        // The result of a run without interruption, which each finished run below has to equal.
        // The killed runs are given the same arguments, or the two could not match.
        whole = testing_support::dump(b.db.connection(), false);
        EXPECT_TRUE(data::unfinishedRuns(b.db.connection()).empty()) << "a whole run clears its mark";
    }
    struct Kill {
        const char* at;
        bool partial; // the one invoice left moved: only the marks are left
    };
    // Each kill gets new books, so that no case builds on what another one left behind.
    for (const auto& [at, partial] : {Kill{"closeout.record:1", true}, Kill{"closeout.record:4", true},
                                      Kill{"closeout.record:8", true}, Kill{"closeout.record:15", true},
                                      Kill{"renumbering.moved:1", false}}) {
        // Adds the place of the kill to the message of any check that fails in this round.
        SCOPED_TRACE(at);
        Books b;
        b.year();
        ASSERT_TRUE(testing_support::diedAt(at, [&] {
            data::Context c(b.tw.world());
            QString e;
            archive::closeOutBooks(c, Cutoff, true, 1, &e);
        })) << "killed at its step";

        // Plays the part of the next start: it knows nothing of the killed run except what it
        // finds in the books.
        data::Context next(b.tw.world());
        const std::optional<data::RunMark> mark =
            data::unfinishedRun(next.connection(), QString::fromLatin1(data::runs::CloseOut));
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->archive, b.eoy("EOY2004.zip"));
        EXPECT_TRUE(data::unfinishedText(*mark).contains(b.eoy("EOY2004.zip"))) << "the start names the archive";
        // In the renumbering case the dump already equals that of a whole run although the mark is
        // still set. The dump therefore leaves the marks out, and only the mark shows that the run
        // was not finished.
        EXPECT_EQ(testing_support::dump(next.connection(), false) != whole, partial) << "half done";
        QString why;
        // The cut-off and the starting number are not passed again, so the finish has to get them
        // from the mark and the books.
        ASSERT_TRUE(archive::finishCloseOut(next, *mark, &why)) << why.toStdString();
        EXPECT_EQ(testing_support::dump(next.connection(), false), whole);
        EXPECT_TRUE(data::unfinishedRuns(next.connection()).empty());
    }
}

// The window as the operator uses it: the date and a starting number are
// required before anything runs; new numbers come last, from the number
// typed; another station keeps the close-out from starting and is named.
TEST(YearEndWindow, asksWhatItNeedsThenRenumbersLast)
{
    Books b;
    b.year();
    // Filled in by the steps as they are called, in their order. The run code starts at -1 so that
    // a step that never ran cannot look like one that saw a real value.
    QStringList called;
    platform::Parameters renumbered;
    int runCode = -1;
    runtime::Runtime& rt = runtime::Runtime::get();
    for (const char* step : {"Win:EofYBusinessExpense", "Win:EofYInvoice", "Win:EofYVenFinance"}) {
        // The real step is copied into the wrapper before its name is registered again, because
        // the pointer refers to the entry that is about to be replaced. The wrapper notes the call
        // and then does the real work.
        const auto* real = rt.factory(QString::fromLatin1(step));
        ASSERT_NE(real, nullptr);
        rt.registerProcedure(QString::fromLatin1(step), [&called, step, real = *real](platform::ThreadContext& c,
                                                                                      const platform::Parameters& p) {
            called << QString::fromLatin1(step);
            return real(c, p);
        });
    }
    // This step is replaced altogether: it notes its parameters and reports completion, but
    // renumbers nothing. TestData is read inside the call because it is 0 again once the close-out
    // has ended.
    rt.registerProcedure("Win:EofYInvoiceNewNo", [&](platform::ThreadContext& c, const platform::Parameters& p) {
        called << QStringLiteral("Win:EofYInvoiceNewNo");
        renumbered = p;
        runCode = data::GLO().TestData;
        c.GlobalResponse = platform::RequestCompleted;
        return static_cast<QWidget*>(nullptr);
    });

    // Refused before anything runs: no date; new numbers from 0.
    const testing_support::Dump before = b.snapshot();
    QPointer<QWidget> w = b.closeYear("", {}, false);
    EXPECT_TRUE(b.person.saw("Please enter the Ending Date of the Cut Off Year."));
    ASSERT_TRUE(w && w->isVisible());
    auto* start = w->findChild<QLineEdit*>("InvoiceNo");
    EXPECT_FALSE(start->isEnabled()) << "the number waits for its box";
    type(w, "EndDate", "12/31/2004");
    click(w, "STARTNEWINVOICENUMBERS");
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(start->hasFocus());
    start->selectAll();
    type(start, "0");
    click(w, "OK");
    settle();
    EXPECT_TRUE(b.person.saw("The New Starting Invoice # must be 1 or more."));
    // A refusal has to come before the first step and before the archive, so the books are
    // unchanged and the eoy folder is missing or empty.
    EXPECT_EQ(b.snapshot(), before);
    EXPECT_TRUE(called.isEmpty());
    EXPECT_FALSE(QDir(b.tw.workPath("eoy")).exists() && !QDir(b.tw.workPath("eoy")).isEmpty());

    // Another station is live: refused, naming it.
    files::Connection other(b.tw.world());
    data::Stations station(other);
    ASSERT_NE(station.join("Front desk"), 0);
    auto now = std::chrono::steady_clock::now();
    // Replaces the clock and the wait. A wait only moves the clock forward and lets the other
    // station give a sign of life, so the station stays live for as long as the close-out watches
    // and the test loses no real time.
    archive::FolderHold::watch() = {[&now] { return now; },
                                     [&](std::chrono::milliseconds d) {
                                         now += d;
                                         station.beat();
                                     }};
    b.person.shown.clear();
    start->selectAll();
    type(start, "1000");
    click(w, "SAVEREINVOICING");
    click(w, "OK");
    settle();
    EXPECT_TRUE(b.person.shown.size() >= 1 && b.person.shown.back().text.contains("Front desk"))
        << (b.person.shown.empty() ? std::string() : b.person.shown.back().text.toStdString());
    EXPECT_EQ(b.snapshot(), before);
    EXPECT_TRUE(called.isEmpty());
    // With the station gone and the normal clock back, nothing stands in the way of the next
    // click.
    station.leave();
    archive::FolderHold::watch() = {};

    // Now it runs: the steps of each file that holds records, renumbering last.
    click(w, "OK");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }, 20000));
    // Only the four steps registered above note their calls, so other steps may run between them
    // without showing here.
    EXPECT_EQ(called, (QStringList{"Win:EofYBusinessExpense", "Win:EofYInvoice", "Win:EofYVenFinance",
                                   "Win:EofYInvoiceNewNo"}));
    EXPECT_EQ(renumbered.value("start").toInt(), 1000);
    EXPECT_EQ(runCode, 3) << "both boxes ticked";
    EXPECT_EQ(b.count("Invoice"), 2);
    EXPECT_EQ(data::GLO().InvoiceNo, 0);
    // The close-out ends by saying what it did.
    ASSERT_FALSE(b.person.shown.empty());
    const QString told = b.person.shown.back().text;
    EXPECT_TRUE(told.startsWith("The year up to 12/31/2004 is closed out.")) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir(b.tw.workPath("eoy")).filePath("EOY2004.zip"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QRegularExpression("Documents removed: .*\\d+ from Invoice"))) << told.toStdString();
}
