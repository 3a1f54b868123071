/*
 * Takes stored invoices out again through rules::unpostStored, as a void or as a delete with or
 * without the return of stock, and checks the tables this reaches. Books prepares the data: sale()
 * stores one invoice whose lines, payments and credit memo each bring another rule into play, and
 * a second one that must stay as it is. Where a test takes a snapshot, it compares the set of
 * changed tables first and single figures afterwards. Books stores its records through db while
 * the removal works through ctx, so what is checked has gone through the database.
 */
#include "data/rules/CustomerBalance.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/Unpost.h"
#include "tests/shared/PostingWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using files::Level;

namespace {

using testing_support::changed;
using testing_support::Dump;

// One date serves as invoice date, date sold and back-order date, so a date that was kept can be
// told from one that was cleared to 0.
constexpr files::Int32 Sold = 80000;
// Stands in the serial number field of a line that sold several serial numbers. The numbers
// themselves are then listed in the description of that line.
const char* const SeeDescription = "- See Description -";

// Filled by position, so the order of the members matters: {"S2", 2, 1} is two sold, one of them
// back-ordered. What a line does not name keeps its default.
struct Line {
    const char* stockNo;
    double quantity;
    double backOrdered = 0;
    const char* serial = "";
    const char* description = "";
    bool labor = false;
};

// The posting world, with the files the removal touches open in the reading context.
struct Books : testing_support::PostingWorld {
    Books()
    {
        for (files::FileManager* f :
             {&db.Access.Customer, &db.Access.Invoice, &db.Access.Finance, &db.Access.TotalInv, &db.Access.Stock,
              &db.Access.Description, &db.Access.Credit, &db.Access.Crscription, &db.Access.SerialNo})
            EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
    }

    // The counts as the saves of what is stored left them (a rebuild's recount).
    void recount()
    {
        // Goes after the last record is stored, as it counts what is there at that moment. The
        // TotalItems that the tests expect start from this count.
        ASSERT_TRUE(rules::RunningTotals(db).count(rules::CountedFile::Invoice));
        ASSERT_TRUE(rules::RunningTotals(db).count(rules::CountedFile::Credit));
    }

    void customer(const char* no, double balance, double limit = 0)
    {
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = no;
        db.CUS.Balance = balance;
        db.CUS.CreditLimit = limit;
        // 500 - 80 leaves 420 for customer A in the sale below.
        db.CUS.CreditLeft = limit - balance;
        ASSERT_EQ(db.Access.Customer.insert(), Level::Benign);
    }
    void item(const char* no, double inStock, double backOrdered = 0, bool untracked = false, bool serials = false)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.AmountInStock = inStock;
        db.STO.AmountBackOrdered = backOrdered;
        // The mark and the date go with the quantity: both are set when something is back-ordered
        // and blank when nothing is. The removal has to keep this rule.
        db.STO.BackOrdered = backOrdered > 0;
        db.STO.BackOrderDate = backOrdered > 0 ? Sold : 0;
        db.STO.DoNotTrackStock = untracked;
        db.STO.SerialNoHistory = serials;
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    void serial(const char* stockNo, const char* no, files::Int32 soldOn)
    {
        db.SEN = data::SerialNo{};
        db.SEN.STOCKNO = stockNo;
        db.SEN.SERIALNO = no;
        // The argument soldOn is the number of the invoice that sold the item, or 0 for one not
        // sold. A free number has Counter 1 and neither invoice nor date, and serialFree checks
        // all three.
        db.SEN.Counter = soldOn ? 0 : 1;
        db.SEN.INVOICENO = soldOn;
        db.SEN.DATESOLD = soldOn ? Sold : 0;
        ASSERT_EQ(db.Access.SerialNo.insert(), Level::Benign);
    }
    bool serialFree(const char* stockNo, const char* no)
    {
        db.SEN = data::SerialNo{};
        db.SEN.STOCKNO = stockNo;
        db.SEN.SERIALNO = no;
        EXPECT_EQ(db.Access.SerialNo.tryFetch(data::SerialNo::StockNo_Key), Level::Benign) << no;
        return db.SEN.Counter == 1 && db.SEN.INVOICENO == 0 && db.SEN.DATESOLD == 0;
    }
    void line(files::Int32 invoiceNo, files::Int32 itemNo, const Line& l)
    {
        db.DEC = data::Description{};
        db.DEC.InvoiceNo = invoiceNo;
        db.DEC.ItemNo = itemNo;
        db.DEC.StockNo = l.stockNo;
        db.DEC.QUANTITY = l.quantity;
        db.DEC.BackOrder = l.backOrdered != 0;
        db.DEC.AMOUNTBACKORDERED = l.backOrdered;
        db.DEC.SERIALNO = l.serial;
        db.DEC.DESCRIPTION = l.description;
        db.DEC.LABORBUTTON = l.labor;
        db.DEC.Date = Sold;
        ASSERT_EQ(db.Access.Description.insert(), Level::Benign);
    }
    std::int64_t count(const std::string& sql)
    {
        // Reads the table directly and so leaves the record buffers of db as they are. The query
        // must give a row, and its first column is the result.
        files::Statement s = db.connection().prepare(files::Store::Data, sql);
        EXPECT_EQ(s.step(), SQLITE_ROW) << sql;
        return sqlite3_column_int64(s.get(), 0);
    }
    std::int64_t linesOf(files::Int32 invoiceNo)
    {
        return count("SELECT COUNT(*) FROM \"Description\" WHERE \"InvoiceNo\" = " + std::to_string(invoiceNo));
    }
    void finance(files::Int32 invoiceNo, files::Int32 memoNo, const char* customerNo, const char* terms, double total,
                 double due, double paid)
    {
        db.FIN = data::Finance{};
        db.FIN.InvoiceNo = invoiceNo;
        db.FIN.CreditMemoNo = memoNo;
        db.FIN.CustomerNo = customerNo;
        db.FIN.DisplayPaymentTerms = terms;
        db.FIN.InvoiceTotal = total;
        db.FIN.AmountDue = due;
        db.FIN.AmountPaid = paid;
        // Marks the charge itself. Payments and memo records carry a total of 0 and stay unmarked.
        db.FIN.CheckInvoice = memoNo == 0 && total != 0;
        ASSERT_EQ(db.Access.Finance.insert(), Level::Benign);
    }
    // Terms and amount due of each finance record of the invoice.
    std::vector<std::string> financeOf(files::Int32 invoiceNo)
    {
        std::vector<std::string> out;
        std::vector<data::Finance> rows;
        EXPECT_EQ(files::readRange<data::Finance>(db.connection(), data::Finance::InvoiceNo_Key.get(),
                                                  {files::Value(std::int64_t(invoiceNo))}, rows),
                  files::Status::Ok);
        for (const data::Finance& f : rows)
            out.push_back(f.DisplayPaymentTerms.str() + " " + std::to_string(int(f.AmountDue)));
        return out;
    }
    data::Invoice invoice(files::Int32 no, const char* customerNo, double totalDue, double paid = 0)
    {
        // Fills the buffer and returns a copy without storing it, so a test can change fields such
        // as Quotes before it calls store.
        db.INV = data::Invoice{};
        db.INV.InvoiceNo = no;
        db.INV.CustomerNo = customerNo;
        db.INV.Date = Sold;
        db.INV.RETAIL = totalDue;
        db.INV.TotalDue = totalDue;
        db.INV.AmountPaid = paid;
        db.INV.AmountOwed = totalDue - paid;
        return db.INV;
    }
    void store(const data::Invoice& inv)
    {
        db.INV = inv;
        ASSERT_EQ(db.Access.Invoice.insert(), Level::Benign);
    }

    // Invoice 1 of customer A (100, paid 50 in two payments) with stocked
    // lines as its sale left them, a credit memo that returned one S1, and
    // invoice 2 of the same customer, which nothing may touch.
    void sale()
    {
        // The balance of 80 is the sum of A's finance records: 100 for invoice 1, less 30 and 20
        // paid, plus 40 for invoice 2, less 10 for the memo.
        customer("A", 80, 500);
        item("S1", 8);          // 10 before the sale of 3, one back from the memo
        item("S2", -1, 5);      // 1 before selling 2, on top of 4 back-ordered elsewhere
        item("S4", -2, 2);      // none before selling 2: all of them back-ordered
        item("U1", 5, 0, true); // not tracked
        item("SER", 2, 0, false, true);
        for (const char* s : {"A1", "B2", "C3"})
            serial("SER", s, 1);
        // Never sold, so it must be free after the removal as it was before.
        serial("SER", "D4", 0);

        data::Invoice inv = invoice(1, "A", 100, 50);
        inv.LName = "Hale";
        inv.Company = "Hale Ltd";
        inv.SalesmanNo = "JS";
        store(inv);
        line(1, 1, {"S1", 3});
        line(1, 2, {"S2", 2, 1});
        line(1, 3, {"S4", 2, 2});
        line(1, 4, {"U1", 2});
        // One line for three serial numbers: the removal has to read A1, B2 and C3 out of the
        // description to free them.
        line(1, 5, {"SER", 3, 0, SeeDescription, "Widgets Serial #(s): A1, B2, C3."});
        // Labour without a stock number: there is no item to give back.
        line(1, 6, {"", 1, 0, "", "Fitting", true});
        finance(1, 0, "A", "", 100, 100, 0);
        // A payment is a record of its own with a total of 0 and a negative amount due, which is
        // how it lowers the balance.
        finance(1, 0, "A", "CASH", 0, -30, 30);
        finance(1, 0, "A", "CHECK", 0, -20, 20);

        store(invoice(2, "A", 40));
        line(2, 1, {"S1", 1});
        finance(2, 0, "A", "", 40, 40, 0);

        db.CRE = data::Credit{};
        db.CRE.CreditMemoNo = 5;
        db.CRE.INVOICENO = 1;
        db.CRE.CustomerNo = "A";
        db.CRE.LName = "Hale";
        db.CRE.RETAIL = 10;
        db.CRE.TotalDue = 10;
        ASSERT_EQ(db.Access.Credit.insert(), Level::Benign);
        // Of the three returns only S1 moved a stock figure: U1 is not tracked and S2 was not put
        // back. Taking the memo out must therefore lower S1 by 1 and leave the other two alone.
        const std::tuple<const char*, double, bool> returned[] = {{"S1", 1, true}, {"U1", 1, true}, {"S2", 1, false}};
        int n = 0;
        for (const auto& [stockNo, quantity, toStock] : returned) {
            db.CRS = data::Crscription{};
            db.CRS.CreditMemoNo = 5;
            db.CRS.ItemNo = ++n;
            db.CRS.STOCKNO = stockNo;
            db.CRS.QUANTITY = quantity;
            db.CRS.ADDITEMTOSTOCK = toStock;
            ASSERT_EQ(db.Access.Crscription.insert(), Level::Benign);
        }
        finance(1, 5, "A", "", 0, -10, 10);

        for (int record = 1; record <= 14; ++record)
            setTotalDue(record, record == 3 || record >= 11 ? 50 : 1000);
        ctx.SET = data::SetUp{};
    }
};

// The stock as it was before the sale, the credit memo's return taken out again.
void expectStockBeforeTheSale(Books& b)
{
    // 8 in stock, plus the 3 sold, less the 1 that the memo had put back.
    EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 10);
    const data::Stock s2 = b.storedItem("S2");
    // -1 plus the 2 sold gives 1. Of the 5 back-ordered only the 1 of this invoice goes, so 4
    // remain and with them the mark and the date.
    EXPECT_DOUBLE_EQ(s2.AmountInStock, 1);
    EXPECT_DOUBLE_EQ(s2.AmountBackOrdered, 4);
    EXPECT_EQ(s2.BackOrdered, 1) << "other orders still wait";
    EXPECT_EQ(s2.BackOrderDate, Sold);
    const data::Stock s4 = b.storedItem("S4");
    EXPECT_DOUBLE_EQ(s4.AmountInStock, 0);
    EXPECT_DOUBLE_EQ(s4.AmountBackOrdered, 0);
    EXPECT_EQ(s4.BackOrdered, 0) << "no back orders left: the mark goes";
    EXPECT_EQ(s4.BackOrderDate, 0);
    EXPECT_DOUBLE_EQ(b.storedItem("U1").AmountInStock, 5) << "an untracked item keeps its figure";
    // 2 in stock plus the 3 sold by serial number.
    EXPECT_DOUBLE_EQ(b.storedItem("SER").AmountInStock, 5);
    for (const char* s : {"A1", "B2", "C3", "D4"})
        EXPECT_TRUE(b.serialFree("SER", s)) << s;
}

void expectMemoGone(Books& b)
{
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Credit\""), 0);
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Crscription\""), 0);
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Finance\" WHERE \"CreditMemoNo\" <> 0"), 0);
    // 50 less the memo's 10.
    for (int record : {3, 11, 12})
        EXPECT_DOUBLE_EQ(b.total(record).TOTALDUE, 40) << "record " << record;
    EXPECT_DOUBLE_EQ(b.total(13).TOTALDUE, 50) << "the memo had no company";
    for (int record : {3, 11, 12, 13, 14})
        EXPECT_EQ(b.total(record).TotalItems, 0) << "record " << record;
}

// The invoice's records lose its 100; those it did not belong to keep theirs.
void expectInvoiceTotalsOut(Books& b, files::Int32 invoices)
{
    for (int record : {1, 4, 8, 9, 10})
        EXPECT_DOUBLE_EQ(b.total(record).TOTALDUE, 900) << "record " << record;
    for (int record : {5, 6, 7})
        EXPECT_DOUBLE_EQ(b.total(record).TOTALDUE, 1000) << "record " << record;
    // Counts differ from amounts here: a void invoice is still stored and still counted, a deleted
    // one is not, so the caller says how many remain.
    for (int record : {1, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(b.total(record).TotalItems, invoices) << "record " << record;
}

TEST(InvoiceRemoval, VoidGivesBackStockAndMemoKeepsPaymentsAndMarksItsSalesId)
{
    Books b;
    b.sale();
    b.recount();
    // Taken after the recount, otherwise the changes made by the recount would appear among those
    // of the removal.
    const Dump before = b.snapshot();
    b.ctx.INV = b.stored(2); // the caller's buffer is left as it was
    ASSERT_TRUE(rules::unpostStored(b.ctx, rules::invoiceKind(), 1,
                                    rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = 81000}));
    EXPECT_EQ(b.ctx.INV.InvoiceNo, 2);
    EXPECT_TRUE(b.person.shown.empty());

    // Description is missing from this set because a void keeps the lines. The whole set is
    // compared, so a table changed without need fails as well as one left out.
    EXPECT_EQ(changed(before, b.snapshot()), (std::set<std::string>{"Invoice", "Stock", "SerialNo", "Credit",
                                                                    "Crscription", "Finance", "Customer", "TotalInv"}));
    const data::Invoice inv = b.stored(1);
    EXPECT_EQ(inv.VoidInvoice, 1);
    EXPECT_EQ(inv.VOIDDATE, 81000);
    EXPECT_EQ(inv.VOIDSALESMAN.str(), "JS") << "the invoice's own sales id";
    EXPECT_EQ(b.linesOf(1), 6) << "the lines stay";
    expectStockBeforeTheSale(b);
    expectMemoGone(b);
    // The charge of 100 and the record of the memo are gone, while the two payments stay with
    // their negative amounts.
    EXPECT_EQ(b.financeOf(1), (std::vector<std::string>{"CASH -30", "CHECK -20"}));
    // The ledger: the payments of 50 as credit, invoice 2's 40 still owed.
    const data::Customer cus = b.storedCustomer("A");
    // 80 less the charge of 100 plus the 10 of the memo gives -10.
    EXPECT_DOUBLE_EQ(cus.Balance, -10);
    // 500 and not 510: a balance in the customer's favour does not raise the credit left above the
    // limit.
    EXPECT_DOUBLE_EQ(cus.CreditLeft, 500);
    expectInvoiceTotalsOut(b, 2);
    EXPECT_EQ(b.linesOf(2), 1);
    EXPECT_EQ(b.financeOf(2), std::vector<std::string>{" 40"});

    // Voided once only: a second void, as from a list that had not seen the first, changes nothing.
    const Dump voided = b.snapshot();
    // The second call is refused with one message. Were it carried out, the stock would be given
    // back twice.
    EXPECT_FALSE(rules::unpostStored(b.ctx, rules::invoiceKind(), 1,
                                     rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = 81000}));
    EXPECT_EQ(changed(voided, b.snapshot()), std::set<std::string>{});
    EXPECT_EQ(b.person.shown.size(), 1u);
}

TEST(InvoiceRemoval, TheChargeThatTookThePaymentStaysAsThatPaymentOnVoid)
{
    Books b;
    b.customer("A", 70);
    b.store(b.invoice(1, "A", 100, 30));
    // Here the charge and the payment are one record: 100 in total, 30 paid, 70 due. Deleting it
    // would lose the payment, so the void turns it into a payment of -30, and the balance goes
    // from 70 to -30.
    b.finance(1, 0, "A", "CASH", 100, 70, 30);
    ASSERT_TRUE(rules::unpostStored(b.ctx, rules::invoiceKind(), 1,
                                    rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = 81000}));
    EXPECT_EQ(b.financeOf(1), std::vector<std::string>{"CASH -30"});
    EXPECT_DOUBLE_EQ(b.storedCustomer("A").Balance, -30);
}

TEST(InvoiceRemoval, DeleteTakesEverythingOutWithOrWithoutTheStock)
{
    for (const bool returnStock : {true, false}) {
        SCOPED_TRACE(returnStock ? "Yes to the stock" : "No to the stock");
        Books b;
        b.sale();
        b.recount();
        const Dump before = b.snapshot();
        ASSERT_TRUE(rules::unpostStored(b.ctx, rules::invoiceKind(), 1, rules::Unpost{.returnStock = returnStock}));

        std::set<std::string> tables = {"Invoice",     "Description", "Stock",    "Credit",
                                        "Crscription", "Finance",     "Customer", "TotalInv"};
        // Serial numbers are freed only together with the stock. The Stock table changes in both
        // cases, as the memo's return is taken out either way.
        if (returnStock)
            tables.insert("SerialNo");
        EXPECT_EQ(changed(before, b.snapshot()), tables);
        EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Invoice\" WHERE \"InvoiceNo\" = 1"), 0);
        EXPECT_EQ(b.linesOf(1), 0);
        EXPECT_EQ(b.linesOf(2), 1);
        EXPECT_TRUE(b.financeOf(1).empty()) << "a confirmed delete takes the payments too";
        // Only the 40 of invoice 2 is left, which makes the credit left 500 - 40 = 460.
        EXPECT_DOUBLE_EQ(b.storedCustomer("A").Balance, 40);
        EXPECT_DOUBLE_EQ(b.storedCustomer("A").CreditLeft, 460);
        expectMemoGone(b);
        expectInvoiceTotalsOut(b, 1);
        if (returnStock) {
            expectStockBeforeTheSale(b);
        } else {
            // The sale stands; only the memo's return is taken out again.
            EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 7);
            EXPECT_DOUBLE_EQ(b.storedItem("S2").AmountInStock, -1);
            EXPECT_DOUBLE_EQ(b.storedItem("S4").AmountBackOrdered, 2);
            EXPECT_EQ(b.storedItem("S4").BackOrdered, 1);
            EXPECT_DOUBLE_EQ(b.storedItem("U1").AmountInStock, 5);
            EXPECT_DOUBLE_EQ(b.storedItem("SER").AmountInStock, 2);
            EXPECT_FALSE(b.serialFree("SER", "B2"));
        }
    }
}

TEST(InvoiceRemoval, AVoidInvoiceDeletedGoesWithItsLinesAlone)
{
    Books b;
    b.sale();
    b.recount();
    ASSERT_TRUE(rules::unpostStored(b.ctx, rules::invoiceKind(), 1,
                                    rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = 81000}));
    const Dump voided = b.snapshot();
    // Stock is asked for again, but the void has already given it back, so S1 must stay at 10 and
    // not go to 13.
    ASSERT_TRUE(rules::unpostStored(b.ctx, rules::invoiceKind(), 1, rules::Unpost{.returnStock = true}));
    EXPECT_EQ(changed(voided, b.snapshot()), (std::set<std::string>{"Invoice", "Description", "TotalInv"}));
    EXPECT_EQ(b.linesOf(1), 0);
    EXPECT_EQ(b.financeOf(1), (std::vector<std::string>{"CASH -30", "CHECK -20"})) << "the credit stays";
    EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 10) << "its stock came back once, at the void";
    // The amounts stay at 900, as the void already took out the 100. Only the count drops, from 2
    // to 1.
    expectInvoiceTotalsOut(b, 1);
}

TEST(InvoiceRemoval, AQuoteDeletedLeavesRecordSixAndTouchesNoStock)
{
    Books b;
    b.sale();
    data::Invoice q = b.invoice(3, "A", 60);
    // This makes the invoice a quote. Its 60 is held in record 6 and not in the sales records.
    q.Quotes = 1;
    b.store(q);
    b.line(3, 1, {"S1", 2});
    b.setTotalDue(6, 300);
    b.recount();
    const Dump before = b.snapshot();
    // The return of stock is asked for, yet the line of 2 S1 gives nothing back, since a quote
    // took nothing out.
    ASSERT_TRUE(rules::unpostStored(b.ctx, rules::invoiceKind(), 3, rules::Unpost{.returnStock = true}));
    EXPECT_EQ(changed(before, b.snapshot()), (std::set<std::string>{"Invoice", "Description", "TotalInv"}));
    EXPECT_EQ(b.linesOf(3), 0);
    EXPECT_DOUBLE_EQ(b.total(6).TOTALDUE, 240);
    EXPECT_DOUBLE_EQ(b.total(1).TOTALDUE, 1000);
    // Three documents were counted, two remain.
    EXPECT_EQ(b.total(6).TotalItems, 2);
    EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 8);
}

// A removal moves each balance by what it made of the invoice's finance
// records, without reading the customer's ledger; a rebuild from the whole
// ledger then finds the same figures, for the customer of a payment that the
// invoice no longer names too.
TEST(InvoiceRemoval, DeleteAndVoidLeaveTheBalancesARecomputeGives)
{
    struct Case {
        const char* name;
        bool voiding;
        double balanceA, balanceB;
    };
    // For A these are the results without the 7 added below. The void leaves B with the payment of
    // 5 in its favour, while the delete takes that payment out and brings B to 0.
    const Case cases[] = {{"void", true, -10, -5}, {"delete", false, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Books b;
        b.sale();
        b.customer("B", -5);
        // A payment on A's invoice filed under B, so one removal has to move two balances.
        b.finance(1, 0, "B", "CHECK", 0, -5, 5);
        b.finance(9, 0, "A", "", 7, 7, 0); // another invoice's, elsewhere in A's ledger
        // finance() adds a record but moves no balance, so the stored 80 is raised to 87 by hand
        // to agree with the ledger before the removal.
        ASSERT_EQ(b.db.connection().exec(files::Store::Data,
                                         "UPDATE \"Customer\" SET \"Balance\" = 87 WHERE \"CustomerNo\" = 'A'"),
                  SQLITE_OK);
        ASSERT_TRUE(c.voiding
                        ? rules::unpostStored(b.ctx, rules::invoiceKind(), 1,
                                              rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = 81000})
                        : rules::unpostStored(b.ctx, rules::invoiceKind(), 1, rules::Unpost{.returnStock = true}));
        // Read before the recompute, which writes the same fields. Afterwards there would be
        // nothing left to compare with.
        const double movedA = b.storedCustomer("A").Balance, movedB = b.storedCustomer("B").Balance;
        EXPECT_DOUBLE_EQ(movedA, c.balanceA + 7);
        EXPECT_DOUBLE_EQ(movedB, c.balanceB);
        for (const char* no : {"A", "B"})
            ASSERT_TRUE(rules::CustomerBalance(b.db).recompute(no)) << no;
        EXPECT_DOUBLE_EQ(b.storedCustomer("A").Balance, movedA);
        EXPECT_DOUBLE_EQ(b.storedCustomer("B").Balance, movedB);
    }
}

TEST(InvoiceRemoval, BlankCustomerNumberRecomputesNoBalance)
{
    Books b;
    // The 999 agrees with no finance record, so a recompute run by mistake would change the
    // Customer table and show in the set below.
    b.customer("A", 999); // not what its ledger says: a recompute would show
    b.store(b.invoice(1, "", 25));
    b.finance(1, 0, "", "", 25, 25, 0);
    b.setTotalDue(4, 500);
    b.recount();
    const Dump before = b.snapshot();
    ASSERT_TRUE(rules::unpostStored(b.ctx, rules::invoiceKind(), 1, rules::Unpost{.returnStock = true}));
    EXPECT_EQ(changed(before, b.snapshot()), (std::set<std::string>{"Invoice", "Finance", "TotalInv"}));
    EXPECT_TRUE(b.financeOf(1).empty());
    EXPECT_DOUBLE_EQ(b.total(4).TOTALDUE, 500) << "record 4 is only counted";
    EXPECT_EQ(b.total(4).TotalItems, 0);
    // No total was set for record 1 in this test, so taking out the 25 leaves -25.
    EXPECT_DOUBLE_EQ(b.total(1).TOTALDUE, -25);
}

TEST(InvoiceRemoval, ARefusedWriteLeavesEveryTableAsItWasAndIsReportedOnce)
{
    // The refused tables are met at different steps of the removal. Whatever was written before
    // that step has to be taken back.
    struct Case {
        const char* name;
        bool voiding;
        const char* refusing; // a table whose update the database refuses; none: another station's lock
    };
    const Case cases[] = {
        {"void, another station writing", true, nullptr},      {"delete, another station writing", false, nullptr},
        {"void, the balance refused last", true, "Customer"},  {"delete, the totals refused last", false, "TotalInv"},
        {"void, the invoice record refused", true, "Invoice"}, {"delete, the stock given back refused", false, "Stock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Books b;
        b.sale();
        // A second context on the same files plays the other station. Its open write transaction
        // holds the lock that the removal needs.
        data::Context other(b.tw.world());
        if (c.refusing)
            b.refuse(c.refusing);
        const Dump before = b.snapshot();
        if (!c.refusing) {
            // Shortens the wait for the lock to 50 milliseconds, so the removal gives up soon.
            sqlite3_busy_timeout(b.ctx.connection().handle(files::Store::Data), 50);
            ASSERT_EQ(other.connection().exec(files::Store::Data, "BEGIN IMMEDIATE"), SQLITE_OK);
        }
        const files::PostResult r =
            c.voiding ? rules::unpostStored(b.ctx, rules::invoiceKind(), 1,
                                            rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = 81000})
                      : rules::unpostStored(b.ctx, rules::invoiceKind(), 1, rules::Unpost{.returnStock = true});
        // The lock is released before the tables are read again and before the second context goes
        // away.
        if (!c.refusing)
            other.connection().exec(files::Store::Data, "ROLLBACK");
        EXPECT_FALSE(r);
        EXPECT_EQ(changed(before, b.snapshot()), std::set<std::string>{});
        EXPECT_EQ(b.reported(), 1u) << b.person.texts().join(" / ").toStdString();
        // A transaction left open would keep the database locked for other stations and draw later
        // writes into the failed removal.
        EXPECT_FALSE(b.ctx.connection().inTransaction());
    }
}

} // namespace
