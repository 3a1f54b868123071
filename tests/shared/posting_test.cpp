/*
 * Tests how invoices and credit memos post into two sets of stored figures: a customer's balance
 * and the running-total records. A test seeds a data folder through Books, inserts records through
 * the context that will post, calls CustomerBalance or RunningTotals on that same context, and
 * reads the outcome back through a second context, so that what is checked is what was stored and
 * not what a buffer holds. The tables of posting cases build a new Books for each case. The last
 * two tests run both postings inside one transaction, once after another station's commit and once
 * with a refused write.
 */
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "platform/picture/Picture.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/RunningTotals.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using files::Level;
using rules::BalanceResult;
using rules::CustomerBalance;
using rules::RunningTotals;

namespace {

// Reports a failed seeding with the store's error text and also returns the outcome, so it can
// serve as a member initialiser. It uses EXPECT because gtest's ASSERT macros need a function that
// returns void.
bool seed(testing_support::TestWorld& tw)
{
    QString error;
    const bool ok = data::createAndSeed(tw.world(), &error) == files::Status::Ok;
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

// A customer as a case sets it up. The defaults matter: a row such as {"C1", 0} has limit 0, which
// means no credit limit, and a posting then leaves the stored credit left alone.
struct CustomerRow {
    const char* no;
    double balance;
    double limit = 0;
    double left = 0;
};

// A seeded data folder (every running-total record present, at 0) and the
// context of the form that posts.
struct Books {
    // Members are built in the order they are declared, and that order is needed: the world comes
    // first, seeding fills it, and only then does the context connect to it. They are destroyed in
    // reverse, so the context goes before its world.
    testing_support::TestWorld tw;
    bool seeded = seed(tw);
    data::Context ctx{tw.world()};

    // Opens the files before a test inserts or posts anything. A file that does not open is named
    // by its table label.
    Books()
    {
        for (files::FileManager* f :
             {&ctx.Access.Customer, &ctx.Access.Invoice, &ctx.Access.Credit, &ctx.Access.Finance, &ctx.Access.TotalInv})
            EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
    }

    // Goes through the shared CUS buffer, cleared first so that nothing of an earlier row is
    // inserted along with this one. The buffer still holds the new customer afterwards. A failed
    // ASSERT in these helpers leaves only the helper; the calling test runs on with the failure
    // recorded.
    void addCustomer(const CustomerRow& c)
    {
        ctx.CUS = data::Customer{};
        ctx.CUS.CustomerNo = c.no;
        ctx.CUS.Balance = c.balance;
        ctx.CUS.CreditLimit = c.limit;
        ctx.CUS.CreditLeft = c.left;
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
    }
    // Fills only the number and the customer; the amounts keep their defaults, which is enough for
    // tests that count invoices.
    void addInvoice(int no, const char* customerNo = "")
    {
        ctx.INV = data::Invoice{};
        ctx.INV.InvoiceNo = no;
        ctx.INV.CustomerNo = customerNo;
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
    }
    // Adds one ledger record. The two numbers and the terms together decide how recompute counts
    // the amount: 100 with an invoice number and empty terms adds 100, while 30 with neither
    // number and the terms "Check" takes 30 off.
    void addFinance(const char* customerNo, int invoiceNo, int creditMemoNo, const char* terms, double due)
    {
        ctx.FIN = data::Finance{};
        ctx.FIN.CustomerNo = customerNo;
        ctx.FIN.InvoiceNo = invoiceNo;
        ctx.FIN.CreditMemoNo = creditMemoNo;
        ctx.FIN.DisplayPaymentTerms = terms;
        ctx.FIN.AmountDue = due;
        ASSERT_EQ(ctx.Access.Finance.insert(), Level::Benign);
    }
    // Sets one running-total record's total due (the figure other postings left).
    void setTotalDue(int record, double value)
    {
        ctx.TOT = data::TotalInv{};
        ctx.TOT.RecordNo = files::UInt8(record);
        // Seeding has already created the record, so it is fetched by number and updated, not
        // inserted. The fetch also fills the buffer with the record's other figures, so that the
        // update changes the total due and nothing else.
        ASSERT_EQ(ctx.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key), Level::Benign);
        ctx.TOT.TOTALDUE = value;
        ASSERT_EQ(ctx.Access.TotalInv.tryUpdate(), Level::Benign);
    }

    // What is stored, read on a connection of its own.
    data::Customer customer(const char* no)
    {
        // A context of its own brings its own buffer, so the read neither disturbs the CUS buffer
        // of the posting context nor mistakes its contents for stored data. If the record is
        // missing the test fails with the customer number, and the buffer is returned all the
        // same.
        data::Context other(tw.world());
        other.Access.Customer.open();
        other.CUS.CustomerNo = no;
        EXPECT_EQ(other.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign) << no;
        return other.CUS;
    }
    data::TotalInv total(int record)
    {
        data::Context other(tw.world());
        other.Access.TotalInv.open();
        other.TOT.RecordNo = files::UInt8(record);
        EXPECT_EQ(other.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key), Level::Benign) << record;
        return other.TOT;
    }
    // Counts the stored invoices from outside the posting context, so an insert that was rolled
    // back is not in the figure.
    std::int64_t invoices()
    {
        data::Context other(tw.world());
        other.Access.Invoice.open();
        return other.Access.Invoice.records();
    }
};

// The paid amount is derived so that the three figures agree: invoice(60, -40) has 100 paid, 40
// more than its total.
data::Invoice invoice(double totalDue, double owed)
{
    data::Invoice inv;
    inv.TotalDue = totalDue;
    inv.AmountOwed = owed;
    inv.AmountPaid = totalDue - owed;
    return inv;
}

// ---- the customer balance ----

struct BalanceCase {
    const char* name;
    std::vector<CustomerRow> customers;
    // The posting under test. It is a function so that each case can choose move or change with
    // its own arguments, run on the Books made for that case.
    std::function<BalanceResult(CustomerBalance&)> post;
    std::map<std::string, double> balance;
    // Expected credit left per customer, which is the limit less the balance but at most the
    // limit. With limit 500 and balance 100, a change of -250.5 gives -150.5; the difference would
    // be 650.5, so 500 is stored. An empty map means that the case does not check it.
    std::map<std::string, double> creditLeft;
    // False when no customer has the number. The posting still counts as a success then and
    // changes nobody's balance.
    bool found = true;
    // Set as soon as no credit is left, not only below 0: balance 400 plus 100 under a limit of
    // 500 leaves exactly 0 and warns already.
    bool overLimit = false;
};

TEST(CustomerBalance, PostingsMoveTheBalanceByTheirChange)
{
    // An invoice of 60 settled from a customer credit of 100, so it owes -40. Its share of the
    // balance is 60 and not -40, because the credit already stands in the balance as -100: -100 +
    // 60 = -40.
    data::Invoice withCredit = invoice(60, -40);
    withCredit.USECUSTOMERCREDIT = 1;
    withCredit.AMOUNTCUSTOMERCREDIT = 100;

    // move takes the old share off the old customer and adds the new share to the new one; an
    // empty old customer with share 0 stands for a new document. On a switch from C1 to C2 with
    // 100 before and 120 after, C1 goes from 150 to 50 and C2 from 20 to 140.
    const BalanceCase cases[] = {
        {"new invoice of 100 on balance 0",
         {{"C1", 0}},
         [](CustomerBalance& b) { return b.move("", 0, "C1", rules::invoiceShare(invoice(100, 100))); },
         {{"C1", 100}},
         {}},
        {"credit of 100 used by an invoice of 60",
         {{"C1", -100}},
         [&](CustomerBalance& b) { return b.move("", 0, "C1", rules::invoiceShare(withCredit)); },
         {{"C1", -40}},
         {}},
        {"change from 100 to 120 on balance 300",
         {{"C1", 300}},
         [](CustomerBalance& b) {
             // Lower case and a trailing blank do not make "c1 " another customer: both halves
             // land on C1, and 300 - 100 + 120 = 320.
             return b.move("C1", rules::invoiceShare(invoice(100, 100)), "c1 ", rules::invoiceShare(invoice(120, 120)));
         },
         {{"C1", 320}},
         {}},
        {"customer switch takes the old amount owed off the old customer",
         {{"C1", 150}, {"C2", 20}},
         [](CustomerBalance& b) { return b.move("C1", 100, "C2", 120); },
         {{"C1", 50}, {"C2", 140}},
         {}},
        {"a quote turned into an invoice owes only from now on",
         {{"C1", 10}},
         [](CustomerBalance& b) {
             // A quote has a share of 0, so there is nothing to take off when it becomes an
             // invoice: 10 - 0 + 80 = 90.
             data::Invoice quote = invoice(80, 80);
             quote.Quotes = 1;
             return b.move("C1", rules::invoiceShare(quote), "C1", rules::invoiceShare(invoice(80, 80)));
         },
         {{"C1", 90}},
         {}},
        {"credit left follows the balance under a limit and warns at 0",
         {{"C1", 400, 500, 100}},
         [](CustomerBalance& b) { return b.change("C1", 100); },
         {{"C1", 500}},
         {{"C1", 0}},
         true,
         true},
        {"credit left is never above the limit",
         {{"C1", 100, 500, 400}},
         [](CustomerBalance& b) { return b.change("C1", -250.5); },
         {{"C1", -150.5}},
         {{"C1", 500}}},
        {"without a limit the credit left stays as stored",
         {{"C1", 0, 0, 77}},
         [](CustomerBalance& b) { return b.change("C1", 1000); },
         {{"C1", 1000}},
         {{"C1", 77}}},
        {"amounts post to the cent",
         {{"C1", 0.1}},
         [](CustomerBalance& b) { return b.change("C1", 0.2 + 0.0049); },
         {{"C1", 0.3}},
         {}},
        {"an unknown customer is passed over",
         {{"C1", 5}},
         [](CustomerBalance& b) { return b.change("NOSUCH", 100); },
         {{"C1", 5}},
         {},
         false},
    };
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Books books;
        for (const CustomerRow& row : c.customers)
            books.addCustomer(row);
        CustomerBalance balance(books.ctx);
        BalanceResult r = c.post(balance);
        // The result is true unless a write failed, so the unknown customer passes here as well;
        // only found tells the two apart.
        ASSERT_TRUE(r);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.overLimit, c.overLimit);
        // The comparison allows just a few units in the last place of a double, so it also proves
        // the rounding to cents: 0.1 + 0.2049 is 0.3049 and must be stored as 0.3.
        for (const auto& [no, want] : c.balance)
            EXPECT_DOUBLE_EQ(books.customer(no.c_str()).Balance, want) << no;
        for (const auto& [no, want] : c.creditLeft)
            EXPECT_DOUBLE_EQ(books.customer(no.c_str()).CreditLeft, want) << no;
    }
}

// Going over the limit warns but does not stop the posting: 60 on a limit of 50 is stored, with
// credit left 50 - 60 = -10.
TEST(CustomerBalance, InvoicePostingMarksTheCustomerAndLeavesItInTheBuffer)
{
    Books books;
    books.addCustomer({"C1", 0, 50, 50});
    // Empties the buffer that addCustomer filled, so that the figures found in it below can only
    // come from the posting itself.
    books.ctx.CUS = data::Customer{};
    BalanceResult r = CustomerBalance(books.ctx).change("C1", 60, CustomerBalance::Marks::Invoiced);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r.overLimit);
    EXPECT_DOUBLE_EQ(books.ctx.CUS.Balance, 60);
    EXPECT_DOUBLE_EQ(books.ctx.CUS.CreditLeft, -10);
    data::Customer stored = books.customer("C1");
    // Neither flag was set by addCustomer; the Invoiced mark makes the balance change set both in
    // the same posting.
    EXPECT_EQ(stored.FinancePresent, 1);
    EXPECT_EQ(stored.InventoryPresent, 1);
    // Equal row versions show that the buffer holds the record as it was last written, not as it
    // was read before the update.
    EXPECT_EQ(stored._rowver, books.ctx.CUS._rowver);
}

// The credit used is the smaller of the credit and the total due, given once as a negative amount
// due and once as a positive amount paid. A total of 60 with a credit of 100 uses 60 and gives -60
// and 60; a total of 100 with a credit of 30 gives -30 and 30. Without the flag both are 0,
// whatever credit is entered.
TEST(CustomerBalance, CustomerCreditAppliesUpToTheTotalDue)
{
    struct Case {
        double totalDue, credit;
        bool used;
        double due, paid;
    };
    const Case cases[] = {
        {60, 100, true, -60, 60},
        {100, 30, true, -30, 30},
        {60, 60, true, -60, 60},
        {60, 100, false, 0, 0},
    };
    for (const Case& c : cases) {
        data::Invoice inv = invoice(c.totalDue, c.totalDue);
        inv.USECUSTOMERCREDIT = c.used;
        inv.AMOUNTCUSTOMERCREDIT = c.credit;
        rules::CreditApplied a = rules::creditApplied(inv);
        EXPECT_DOUBLE_EQ(a.amountDue, c.due) << c.totalDue << " " << c.credit;
        EXPECT_DOUBLE_EQ(a.amountPaid, c.paid) << c.totalDue << " " << c.credit;
    }
}

// The fields of a finance record that decide whether and how it counts in a recomputed balance.
struct Ledger {
    const char* customer;
    int invoiceNo;
    int creditMemoNo;
    const char* terms;
    double due;
};

// Recompute builds the balance from the ledger alone. Records with an invoice number, a credit
// memo number or the terms FC or INIBAL add their amount, CREDIT records count nothing, and
// payments such as Check or Cash are taken off. So 100 less a Check of 30 gives 70, and a credit
// memo of -40 added to 100 gives 60. The terms match in either case: 5 + 200 + 1 = 206 includes
// the "inibal" row.
TEST(CustomerBalance, RecomputeFollowsTheLedgerRule)
{
    struct Case {
        const char* name;
        std::vector<Ledger> rows;
        double balance;
        // Chooses how FinancePresent is set. AnyRecord sets it once the customer has a finance
        // record, even if that is only a CREDIT row; OpenBalance gives 0 for that same row but 1
        // for a balance of 206; Keep leaves the flag as it was stored, 0 here.
        CustomerBalance::FinanceMark mark;
        std::uint8_t financePresent;
    };
    using enum CustomerBalance::FinanceMark;
    const Case cases[] = {
        {"no records", {}, 0, AnyRecord, 0},
        {"invoice charge less a payment", {{"C1", 1001, 0, "", 100}, {"C1", 0, 0, "Check", 30}}, 70, AnyRecord, 1},
        {"credit memo record adds its negative amount due",
         {{"C1", 1001, 0, "", 100}, {"C1", 0, 7, "", -40}},
         60,
         Keep,
         0},
        {"finance charge and opening balance add",
         {{"C1", 0, 0, "FC", 5}, {"C1", 0, 0, "INIBAL", 200}, {"C1", 0, 0, "inibal", 1}},
         206,
         OpenBalance,
         1},
        {"CREDIT rows count nothing", {{"C1", 1002, 0, "", 60}, {"C1", 1002, 0, "CREDIT", -60}}, 60, AnyRecord, 1},
        {"only CREDIT rows", {{"C1", 1002, 0, "CREDIT", -60}}, 0, AnyRecord, 1},
        {"only CREDIT rows leave no open balance", {{"C1", 1002, 0, "CREDIT", -60}}, 0, OpenBalance, 0},
        {"other customers' records are left out",
         {{"C2", 1003, 0, "", 500}, {"C1", 0, 0, "Cash", 20}},
         -20,
         AnyRecord,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Books books;
        // The stored 999 belongs to no ledger record, so a recompute that started from the stored
        // balance would show up in each case.
        books.addCustomer({"C1", 999, 100, 0});
        books.addCustomer({"C2", 0});
        for (const Ledger& l : c.rows)
            books.addFinance(l.customer, l.invoiceNo, l.creditMemoNo, l.terms, l.due);
        BalanceResult r = CustomerBalance(books.ctx).recompute("C1", c.mark);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r.found);
        data::Customer stored = books.customer("C1");
        EXPECT_DOUBLE_EQ(stored.Balance, c.balance);
        // The credit left is stored anew along with the balance; the 0 that C1 started with must
        // not remain.
        EXPECT_DOUBLE_EQ(stored.CreditLeft, rules::creditLeft(100, c.balance));
        EXPECT_EQ(stored.FinancePresent, c.financePresent);
        // Only the customer asked for is rewritten. C2 stays at 0 even in the case where its own
        // ledger holds 500.
        EXPECT_DOUBLE_EQ(books.customer("C2").Balance, 0);
    }
}

// ---- the running totals ----

struct TotalsCase {
    const char* name;
    // The pair decides which posting runs: both filled is a change, only after is a new document,
    // only before is a deleted one.
    std::optional<data::Invoice> before;
    std::optional<data::Invoice> after;
    std::map<int, double> totalDue; // records whose total due moves from 1000
};

// Builds an invoice with nothing paid and the named fields filled. Which fields are filled decides
// the categories it posts to; the values themselves only need to be non-empty.
data::Invoice filled(double totalDue, std::initializer_list<const char*> fields)
{
    data::Invoice inv = invoice(totalDue, totalDue);
    // Each name is copied into a std::string so that == compares the text; on const char* it would
    // compare addresses.
    for (std::string f : fields) {
        if (f == "customer")
            inv.CustomerNo = "C1";
        else if (f == "po")
            inv.POnumber = "PO-7";
        else if (f == "rebill")
            inv.ReBill = 1;
        else if (f == "sales")
            inv.SalesmanNo = "S1";
        else if (f == "company")
            inv.Company = "Harbour Tools";
        else if (f == "lname")
            inv.LName = "Okafor";
        else if (f == "quote")
            inv.Quotes = 1;
        else if (f == "void")
            inv.VoidInvoice = 1;
    }
    return inv;
}

// Record 1 takes each invoice that is neither a quote nor void. A filled customer adds record 4, a
// purchase-order number 5, a salesman 8 and a company 9. A quote goes to record 6 alone, even when
// it has a customer.
TEST(RunningTotals, DocumentsMoveTheirCategoriesRelativeToTheStoredFigures)
{
    // A change posts the difference for each category. From 100 to 120 with a new purchase-order
    // number, record 1 moves by 20, but record 5 by the full 120 because the old version was not
    // in it. Voiding counts as a new share of 0, so records 1 and 4 drop from 1000 to 900, and
    // deleting that void invoice later moves no amount.
    const TotalsCase cases[] = {
        {"new invoice with a customer and a company",
         {},
         filled(100, {"customer", "company"}),
         {{1, 1100}, {4, 1100}, {9, 1100}}},
        {"new invoice in every category",
         {},
         filled(50, {"customer", "po", "rebill", "sales", "company", "lname"}),
         {{1, 1050}, {4, 1050}, {5, 1050}, {7, 1050}, {8, 1050}, {9, 1050}, {10, 1050}}},
        {"change from 100 to 120 whose purchase-order number is newly filled",
         filled(100, {}),
         filled(120, {"po"}),
         {{1, 1020}, {5, 1120}}},
        {"change whose purchase-order number is cleared", filled(100, {"po"}), filled(100, {}), {{5, 900}}},
        {"a quote saved new", {}, filled(40, {"quote"}), {{6, 1040}}},
        {"a quote changed", filled(40, {"quote"}), filled(45, {"quote"}), {{6, 1005}}},
        {"a converted quote leaves record 6 and reaches record 1",
         filled(40, {"quote", "customer"}),
         filled(40, {"customer"}),
         {{6, 960}, {1, 1040}, {4, 1040}}},
        {"a deleted invoice is taken out", filled(100, {"sales"}), {}, {{1, 900}, {8, 900}}},
        {"voiding moves the invoice out of its categories",
         filled(100, {"customer"}),
         filled(100, {"void", "customer"}),
         {{1, 900}, {4, 900}}},
        {"a void invoice deleted only takes one off the counts", filled(100, {"void", "customer"}), {}, {}},
    };
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Books books;
        for (int record = 1; record <= 14; ++record)
            books.setTotalDue(record, 1000);
        // Two stored invoices and one full count give the records a starting count of 2, from
        // which the posting moves up or down.
        books.addInvoice(1);
        books.addInvoice(2);
        ASSERT_TRUE(RunningTotals(books.ctx).count(rules::CountedFile::Invoice));
        RunningTotals totals(books.ctx);
        files::PostResult r;
        if (c.before && c.after)
            r = totals.move(rules::invoiceEntry(*c.before), rules::invoiceEntry(*c.after));
        else if (c.after)
            r = totals.add(rules::invoiceEntry(*c.after));
        else
            r = totals.takeOut(rules::invoiceEntry(*c.before));
        ASSERT_TRUE(r);
        for (int record = 1; record <= 14; ++record) {
            data::TotalInv tot = books.total(record);
            auto want = c.totalDue.find(record);
            // Records the case does not name must still hold 1000, so an amount that lands in a
            // wrong category fails as well.
            EXPECT_DOUBLE_EQ(tot.TOTALDUE, want == c.totalDue.end() ? 1000 : want->second) << "record " << record;
            // The two stored, moved by one for a document added or taken out.
            const int counted = 2 + (c.after && !c.before) - (c.before && !c.after);
            // The count is one figure for the whole invoice file, repeated in records 1 and 4 to
            // 10. A new invoice with just a customer therefore raises the count in the quote
            // record too, while the other records stay at 0.
            const bool invoiceCount = record == 1 || (record >= 4 && record <= 10);
            EXPECT_EQ(tot.TotalItems, invoiceCount ? counted : 0) << "record " << record;
        }
    }
}

// Binary fractions added and taken out one by one leave no dust: the stored
// figure is in cents after every posting.
TEST(RunningTotals, EverySumIsStoredInCents)
{
    Books books;
    books.setTotalDue(1, 0);
    RunningTotals totals(books.ctx);
    const double amounts[] = {0.1, 0.2, 0.7, 1.15};
    double sum = 0;
    for (double a : amounts) {
        ASSERT_TRUE(totals.add(rules::invoiceEntry(filled(a, {}))));
        // Rounds after each step, as the posting does. In doubles 0.1 + 0.2 is slightly more than
        // 0.3, and the exact EXPECT_EQ below would notice; the expected figures run 0.1, 0.3, 1
        // and 2.15.
        sum = picture::round(sum + a, 2);
        EXPECT_EQ(books.total(1).TOTALDUE, sum) << "after adding " << a;
    }
    // Takes the amounts out in the order they went in, so the figures on the way down are not
    // those met on the way up, and exactly 0 must still remain.
    for (double a : amounts)
        ASSERT_TRUE(totals.takeOut(rules::invoiceEntry(filled(a, {}))));
    EXPECT_EQ(books.total(1).TOTALDUE, 0.0);
}

// A posting moves the counts by one instead of counting the file again.
TEST(RunningTotals, PostingsAddAndTakeOffOneWithoutCountingTheFile)
{
    Books books;
    books.addInvoice(1);
    books.addInvoice(2);
    ASSERT_TRUE(RunningTotals(books.ctx).count(rules::CountedFile::Invoice));
    RunningTotals relative(books.ctx);
    // Reads the count from each record that carries the invoice count, in the order countedRecords
    // gives, so one comparison covers them all.
    const auto counts = [&] {
        std::vector<int> out;
        for (int record : rules::countedRecords(rules::CountedFile::Invoice))
            out.push_back(books.total(record).TotalItems);
        return out;
    };
    const std::vector<int> two(rules::countedRecords(rules::CountedFile::Invoice).size(), 2);
    ASSERT_EQ(counts(), two);
    // The file still holds two: a recount would leave 2, the relative count says 3.
    ASSERT_TRUE(relative.add(rules::invoiceEntry(filled(100, {"customer"}))));
    EXPECT_EQ(counts(), std::vector<int>(two.size(), 3));
    // A change is one document before and after, so the counts stay at 3 even though the invoice
    // leaves the customer category.
    ASSERT_TRUE(relative.move(rules::invoiceEntry(filled(100, {"customer"})), rules::invoiceEntry(filled(90, {}))));
    EXPECT_EQ(counts(), std::vector<int>(two.size(), 3));
    ASSERT_TRUE(relative.takeOut(rules::invoiceEntry(filled(90, {}))));
    EXPECT_EQ(counts(), two);
}

TEST(RunningTotals, EachDocumentKindPutsItsAmountsInTheirFields)
{
    Books books;
    data::Invoice inv;
    inv.RETAIL = 200;
    inv.TOTALDISCOUNT = 190;
    inv.COST = 120;
    inv.COD = 7;
    inv.SHIPPING = 15;
    inv.Tax = 9.5;
    inv.GST = 4.25;
    // An amount with half a cent shows when rounding happens. Each posting is rounded first, so
    // two of 1.125 store 1.13 + 1.13 = 2.26, not 2.25; in the same way the total due of 220.375
    // becomes 440.76.
    inv.COUNTYTAX = 1.125;
    inv.CITYTAX = 0.5;
    inv.LABOR = 30;
    inv.TotalDue = 220.375;
    data::Credit cre;
    cre.CreditMemoNo = 5;
    cre.COST = 11;
    cre.RETAIL = 22;
    cre.TOTALDISCOUNT = 21;
    cre.SHIPPING = 3;
    cre.TAX = 1;
    cre.GST = 2;
    cre.COUNTYTAX = 0.25;
    cre.CITYTAX = 0.75;
    cre.LABOR = 4;
    cre.TotalDue = 29;
    cre.SalesmanNo = "S1";
    cre.LName = "Okafor";
    books.ctx.CRE = cre;
    ASSERT_EQ(books.ctx.Access.Credit.insert(), Level::Benign);

    RunningTotals totals(books.ctx);
    ASSERT_TRUE(totals.add(rules::invoiceEntry(inv)));
    ASSERT_TRUE(totals.add(rules::creditEntry(cre)));
    data::Invoice recurring = inv;
    recurring.ReBill = 1;
    // The second argument decides what goes into the total's COD field: with true it is the
    // invoice's COD, without it the invoice's COST. Record Invoices takes both postings and ends
    // at 120 + 7 = 127, its COST field staying 0, while record Recurring takes just this one and
    // ends at 7.
    ASSERT_TRUE(totals.add(rules::invoiceEntry(recurring, true)));

    struct Field {
        const char* name;
        // A pointer to member lets one table check the same field in each kind of record.
        double data::TotalInv::*member;
        double invoice, credit, recurringCod;
    };
    const Field fields[] = {
        {"COST", &data::TotalInv::COST, 0, 11, 0},
        {"RETAIL", &data::TotalInv::RETAIL, 400, 22, 200},
        {"DISCOUNT", &data::TotalInv::DISCOUNT, 380, 21, 190},
        {"COD", &data::TotalInv::COD, 127, 0, 7},
        {"SHIPPING", &data::TotalInv::SHIPPING, 30, 3, 15},
        {"TAX", &data::TotalInv::TAX, 19, 1, 9.5},
        {"GST", &data::TotalInv::GST, 8.5, 2, 4.25},
        {"COUNTYTAX", &data::TotalInv::COUNTYTAX, 2.26, 0.25, 1.13},
        {"CITYTAX", &data::TotalInv::CITYTAX, 1, 0.75, 0.5},
        {"LABOR", &data::TotalInv::LABOR, 60, 4, 30},
        {"TOTALDUE", &data::TotalInv::TOTALDUE, 440.76, 29, 220.38},
    };
    data::TotalInv all = books.total(rules::totals::Invoices);
    data::TotalInv recurringTotal = books.total(rules::totals::Recurring);
    // The memo has a salesman and an LName filled, so its amounts are expected in those two
    // records besides the one for all credit memos.
    for (int record : {rules::totals::CreditMemos, rules::totals::CreditLName, rules::totals::CreditSalesmanNo}) {
        data::TotalInv credits = books.total(record);
        EXPECT_EQ(credits.TotalItems, 1) << record;
        for (const Field& f : fields)
            EXPECT_DOUBLE_EQ(credits.*f.member, f.credit) << f.name << " record " << record;
    }
    // The memo's customer and company are empty, so these categories must not move.
    for (int record : {rules::totals::CreditCustomerNo, rules::totals::CreditCompany})
        EXPECT_DOUBLE_EQ(books.total(record).TOTALDUE, 0) << record;
    for (const Field& f : fields) {
        EXPECT_DOUBLE_EQ(all.*f.member, f.invoice) << f.name;
        EXPECT_DOUBLE_EQ(recurringTotal.*f.member, f.recurringCod) << f.name;
    }
}

// ---- both, inside the saving form's transaction ----

TEST(Posting, AnotherStationsPostingBetweenOpenAndSaveSurvives)
{
    Books books;
    books.addCustomer({"C1", 300});
    books.setTotalDue(rules::totals::Invoices, 1000);
    const data::Invoice atOpen = filled(100, {"customer"});
    // From here the form's buffer says 300. The other station's posting makes that out of date
    // before the form saves.
    books.ctx.CUS = books.customer("C1"); // the form reads the customer when it opens

    {
        // The block ends the other station's transaction and closes its context before the form
        // begins its own; SQLite allows one writer at a time.
        data::Context station(books.tw.world());
        files::Transaction t(station.connection());
        ASSERT_TRUE(CustomerBalance(station).change("C1", -50));
        ASSERT_TRUE(RunningTotals(station).add(rules::invoiceEntry(filled(10, {}))));
        ASSERT_EQ(t.commit(), files::Status::Ok);
    }

    files::Transaction t(books.ctx.connection());
    const data::Invoice saved = filled(120, {"customer"});
    // Posts the change of 20 onto what is stored now: 300 - 50 + 20 = 270. Working from the buffer
    // read at opening would give 320 and lose the other station's 50.
    ASSERT_TRUE(CustomerBalance(books.ctx).move("C1", rules::invoiceShare(atOpen), "C1", rules::invoiceShare(saved)));
    ASSERT_TRUE(RunningTotals(books.ctx).move(rules::invoiceEntry(atOpen), rules::invoiceEntry(saved)));
    ASSERT_EQ(t.commit(), files::Status::Ok);

    EXPECT_DOUBLE_EQ(books.customer("C1").Balance, 270);
    // The other station added 10 and the form its difference of 20, so 1000 becomes 1030.
    EXPECT_DOUBLE_EQ(books.total(rules::totals::Invoices).TOTALDUE, 1030);
}

TEST(Posting, ARefusedWriteRollsTheCallersTransactionBack)
{
    struct Case {
        const char* name;
        const char* table;
        const char* refusedRow; // the condition of the row whose update is refused
        // True when the balance goes through and the running totals are what fails, so that the
        // rollback has a finished customer update to undo as well.
        bool totalsFail;
    };
    // The invoice belongs to categories 1, 4 and 9. Refusing record 9 tests a posting that can
    // already have written some of its records when it fails.
    const Case cases[] = {
        {"customer refused", "Customer", "OLD.\"CustomerNo\" = 'C1'", false},
        {"a later running-total record refused", "TotalInv", "OLD.\"RecordNo\" = 9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Books books;
        books.addCustomer({"C1", 300});
        // The trigger fires on updates only, so inserts still work. RAISE(ABORT) undoes the
        // refused statement but leaves the transaction and its earlier writes in place; taking
        // those back is left to the caller's rollback.
        const std::string trigger = std::string("CREATE TRIGGER refuse BEFORE UPDATE ON \"") + c.table + "\" WHEN " +
                                    c.refusedRow + " BEGIN SELECT RAISE(ABORT, 'refused'); END";
        ASSERT_EQ(books.ctx.connection().exec(files::Store::Data, trigger), SQLITE_OK);

        const data::Invoice inv = filled(100, {"customer", "company"});
        {
            files::Transaction t(books.ctx.connection());
            // Inserted inside the transaction, so that the invoice count of 0 at the end proves
            // the caller's own write was undone too.
            books.addInvoice(1001, "C1");
            BalanceResult balance = CustomerBalance(books.ctx).move("", 0, "C1", rules::invoiceShare(inv));
            EXPECT_EQ(bool(balance), c.totalsFail);
            if (!balance) {
                // The result points at the caller's file object that refused, which tells the form
                // which file to report.
                EXPECT_EQ(balance.file, &books.ctx.Access.Customer);
            } else {
                files::PostResult totals = RunningTotals(books.ctx).add(rules::invoiceEntry(inv));
                EXPECT_FALSE(totals);
                EXPECT_EQ(totals.file, &books.ctx.Access.TotalInv);
            }
            t.rollback();
        }
        EXPECT_DOUBLE_EQ(books.customer("C1").Balance, 300);
        EXPECT_EQ(books.invoices(), 0);
        // The three records this invoice would have reached; both the amount and the count must be
        // back at their seeded 0.
        for (int record : {1, 4, 9}) {
            EXPECT_DOUBLE_EQ(books.total(record).TOTALDUE, 0) << record;
            EXPECT_EQ(books.total(record).TotalItems, 0) << record;
        }
    }
}

} // namespace
