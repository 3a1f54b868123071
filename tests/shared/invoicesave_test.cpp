/*
 * Runs the posting of invoices and quotes against a small set of books: saving, the payment step,
 * copying lines, cancelling, voiding and deleting. Books holds two contexts on the same data: ctx
 * is the form's, whose INV buffer and InvoiceEdit go into the posting, while db stores the
 * starting records, plays the other stations and reads the results. Most tests follow one order:
 * store the world, fill ctx.INV and the edit, take a snapshot, post, then compare the changed
 * tables and the figures. The last tests make each written file refuse in turn and expect the
 * tables and buffers to be as they were.
 */
#include "data/rules/DocumentKind.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/InvoiceSave.h"
#include "data/rules/UnbookedLines.h"
#include "data/rules/Unpost.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/FailingDisk.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using files::Level;
using rules::InvoiceEdit;
using rules::InvoiceSave;

namespace {

using testing_support::changed;
using testing_support::Dump;

struct Line {
    const char* stockNo;
    double quantity;
    // The part of quantity that stock could not cover, not an amount on top of it: {"S2", 2, 1} is
    // two sold, one of them back-ordered.
    double backOrdered = 0;
};

// The posting world, with the files the save touches open in both contexts.
struct Books : testing_support::PostingWorld {
    // Opens the files with EXPECT because the ASSERT macros return from the function they stand in
    // and can't be used in a constructor. Special is not among the files opened here, so a test
    // that needs kits opens it itself.
    Books()
    {
        for (data::Context* c : {&ctx, &db})
            for (files::FileManager* f : {&c->Access.Customer, &c->Access.Invoice, &c->Access.Finance,
                                          &c->Access.TotalInv, &c->Access.Stock, &c->Access.Description})
                EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
    }

    // Starts from a blank buffer, so no field of a customer stored earlier gets into this one. A
    // failing ASSERT ends only this helper; the test that called it goes on. A negative balance is
    // credit the customer has with the shop.
    void customer(const char* no, double balance)
    {
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = no;
        db.CUS.Balance = balance;
        ASSERT_EQ(db.Access.Customer.insert(), Level::Benign);
    }
    double balance(const char* no) { return storedCustomer(no).Balance; }
    // Moves the stored balance by a difference, as a payment posted outside the form's context
    // does: -30 on 300 leaves 270. The customer must exist, because the fetch has to find the
    // record before addTo can work on it. ctx is not touched and learns nothing of the move.
    void moveBalance(const char* no, double by)
    {
        db.CUS.CustomerNo = no;
        ASSERT_EQ(db.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
        ASSERT_EQ(db.Access.Customer.addTo({{"Balance", by}}), Level::Benign);
    }
    // inStock may be negative, which stands for more sold than there was; the cancel test starts
    // S2 at -1 with 5 back-ordered.
    void stock(const char* no, double inStock, double backOrdered = 0)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.AmountInStock = inStock;
        db.STO.AmountBackOrdered = backOrdered;
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    void line(files::Int32 invoiceNo, files::Int32 itemNo, const Line& l)
    {
        db.DEC = data::Description{};
        db.DEC.InvoiceNo = invoiceNo;
        db.DEC.ItemNo = itemNo;
        db.DEC.StockNo = l.stockNo;
        db.DEC.QUANTITY = l.quantity;
        // The flag is derived from the amount, so a line can't claim a back order of zero.
        db.DEC.BackOrder = l.backOrdered != 0;
        db.DEC.AMOUNTBACKORDERED = l.backOrdered;
        ASSERT_EQ(db.Access.Description.insert(), Level::Benign);
    }
    std::vector<data::Description> lines(files::Int32 invoiceNo)
    {
        std::vector<data::Description> out;
        db.DEC = data::Description{};
        db.DEC.InvoiceNo = invoiceNo;
        // Positions on the invoice number with the rest of the buffer blank, then reads on in key
        // order. The loop needs its own check of InvoiceNo, since the key runs straight on into
        // the next invoice. An invoice without lines gives an empty list.
        db.Access.Description.set(data::Description::InvoiceNo_Key);
        while (db.Access.Description.tryNext() == Level::Benign && db.DEC.InvoiceNo == invoiceNo)
            out.push_back(db.DEC);
        return out;
    }
    // Stores one finance record. Empty terms mark the invoice's own charge and set CheckInvoice;
    // terms such as CASH mark a payment, for which the callers pass a total of 0 and the payment
    // as a negative amount due, so 100 in cash is 0, -100, 100.
    void finance(files::Int32 invoiceNo, const char* customerNo, const char* terms, double total, double due,
                 double paid)
    {
        db.FIN = data::Finance{};
        db.FIN.InvoiceNo = invoiceNo;
        db.FIN.CustomerNo = customerNo;
        db.FIN.DisplayPaymentTerms = terms;
        db.FIN.InvoiceTotal = total;
        db.FIN.AmountDue = due;
        db.FIN.AmountPaid = paid;
        db.FIN.CheckInvoice = std::string_view(terms).empty();
        ASSERT_EQ(db.Access.Finance.insert(), Level::Benign);
    }
    // terms, invoice total, amount due, amount paid of each finance record.
    std::vector<std::string> financeOf(files::Int32 invoiceNo)
    {
        // The customer number comes last in each string, which is how a test sees whom a record
        // belongs to. Empty terms leave a leading space, as in " 100 100 0 A". Amounts are cut to
        // whole numbers, so cents would not show in a comparison.
        std::vector<std::string> out;
        db.FIN = data::Finance{};
        db.FIN.InvoiceNo = invoiceNo;
        db.Access.Finance.set(data::Finance::InvoiceNo_Key);
        while (db.Access.Finance.tryNext() == Level::Benign && db.FIN.InvoiceNo == invoiceNo)
            out.push_back(db.FIN.DisplayPaymentTerms.str() + " " + std::to_string(int(db.FIN.InvoiceTotal)) + " " +
                          std::to_string(int(db.FIN.AmountDue)) + " " + std::to_string(int(db.FIN.AmountPaid)) + " " +
                          db.FIN.CustomerNo.str());
        return out;
    }
    // Reads one running-total record by its number. In the save cases records 1 and 4 follow the
    // invoice totals, record 5 the invoices with a purchase-order number, and record 6 the quotes.
    double totalDue(int record) { return total(record).TOTALDUE; }
    // Stores the invoice as the form finds it when it opens a change.
    data::Invoice store(const data::Invoice& inv)
    {
        db.INV = inv;
        EXPECT_EQ(db.Access.Invoice.insert(), Level::Benign);
        // Hands back the buffer as the insert left it rather than the argument, so an edit built
        // on it starts from the stored record.
        return db.INV;
    }
};

// Builds the buffer only and stores nothing. The amount owed is what is left after payments: a
// total of 100 with 40 paid owes 60. Tests that change the total afterwards must set AmountOwed
// and RETAIL as well, since nothing here recomputes them.
data::Invoice invoice(files::Int32 no, const char* customerNo, double totalDue, double paid = 0)
{
    data::Invoice inv;
    inv.InvoiceNo = no;
    inv.CustomerNo = customerNo;
    inv.Date = 80000;
    inv.RETAIL = totalDue;
    inv.TotalDue = totalDue;
    inv.AmountPaid = paid;
    inv.AmountOwed = totalDue - paid;
    return inv;
}

InvoiceEdit inserting()
{
    InvoiceEdit e;
    e.insert = true;
    return e;
}

// atOpen is the baseline the save measures against: 100 at open and 120 in ctx.INV should move the
// books by 20, not by 120.
InvoiceEdit changing(const data::Invoice& atOpen)
{
    InvoiceEdit e;
    e.atOpen = atOpen;
    return e;
}

// Quote 1 of customer A with a line selling three S1, opened and made an invoice.
InvoiceEdit quoteBecomingInvoice(Books& b, double inStock)
{
    // The edit keeps the record with Quotes 1 while ctx.INV gets Quotes 0; that difference alone
    // makes the save a conversion. inStock decides whether the line of three can be filled: 10
    // covers it, 1 does not.
    b.customer("A", 0);
    b.stock("S1", inStock);
    b.line(1, 1, {"S1", 3});
    data::Invoice q = invoice(1, "A", 100);
    q.Quotes = 1;
    InvoiceEdit edit = changing(b.store(q));
    b.ctx.INV = edit.atOpen;
    b.ctx.INV.Quotes = 0;
    return edit;
}

// What an ordinary save writes. Customer belongs here even where the balance ends up as it was, as
// in the purchase-order cases. Stock and Description are absent because only the conversion of a
// quote books lines in these cases.
const std::set<std::string> Posted = {"Invoice", "Finance", "Customer", "TotalInv"};

// ---- saving ----

struct SaveCase {
    const char* name;
    std::function<void(Books&)> world;          // what is stored before the form opens
    std::function<InvoiceEdit(Books&)> open;    // the edit, ctx.INV as the operator leaves it
    std::map<std::string, double> balances;     // after the save
    std::vector<std::string> finance;           // of invoice 1
    // Only the records listed are checked; a total left out of the map may move unnoticed.
    std::map<int, double> totalDue;             // running-total records after the save
    // Compared as an exact set, so a table that stays unchanged although it is listed fails the
    // case just like an unexpected write.
    std::set<std::string> tables = Posted;      // the tables that change
    std::function<void(Books&)> more = nullptr; // further checks
};

// Each case gives the books before, the operator's edit and the figures expected after one save.
// The loop at the end runs them all through the same checks, so a new case needs only a new entry.
TEST(InvoiceSave, PostsInvoiceFinanceBalanceAndTotalsInOneGo)
{
    const SaveCase cases[] = {
        {"new invoice of 100 on balance 0",
         [](Books& b) { b.customer("A", 0); },
         [](Books& b) {
             b.ctx.INV = invoice(1, "A", 100);
             return inserting();
         },
         {{"A", 100}},
         {" 100 100 0 A"},
         {{1, 100}, {4, 100}, {5, 0}, {6, 0}}},
        {"customer credit 100 against 60",
         [](Books& b) { b.customer("A", -100); },
         [](Books& b) {
             // The charge of 60 takes the balance from -100 to -40. Of the 100 credit only the 60
             // the invoice needs goes into the CREDIT record, and that record must not move the
             // balance a second time.
             b.ctx.INV = invoice(1, "A", 60);
             b.ctx.INV.USECUSTOMERCREDIT = 1;
             b.ctx.INV.AMOUNTCUSTOMERCREDIT = 100;
             b.ctx.INV.AmountOwed = -40;
             return inserting();
         },
         {{"A", -40}},
         {" 60 60 0 A", "CREDIT 0 -60 60 A"},
         {{1, 60}}},
        {"change from 100 to 120 on a balance of 300",
         [](Books& b) {
             // The difference of 20 is posted everywhere: the balance goes from 300 to 320 and
             // records 1 and 4 from 500 to 520. The finance record is rewritten from 100 to 120
             // instead of gaining a second one.
             b.customer("A", 300);
             b.finance(1, "A", "", 100, 100, 0);
             b.setTotalDue(1, 500);
             b.setTotalDue(4, 500);
         },
         [](Books& b) {
             InvoiceEdit e = changing(b.store(invoice(1, "A", 100)));
             b.ctx.INV = e.atOpen;
             b.ctx.INV.TotalDue = b.ctx.INV.AmountOwed = b.ctx.INV.RETAIL = 120;
             return e;
         },
         {{"A", 320}},
         {" 120 120 0 A"},
         {{1, 520}, {4, 520}}},
        {"a payment posted elsewhere meanwhile survives",
         [](Books& b) {
             b.customer("A", 300);
             b.finance(1, "A", "", 100, 100, 0);
         },
         [](Books& b) {
             InvoiceEdit e = changing(b.store(invoice(1, "A", 100)));
             // Happens after the form has read its invoice. The balance is 270 by then and the
             // save adds 20, giving 290; a save that wrote back a balance worked out from the old
             // 300 would give 320 and lose the payment.
             b.moveBalance("A", -30);
             b.ctx.INV = e.atOpen;
             b.ctx.INV.TotalDue = b.ctx.INV.AmountOwed = b.ctx.INV.RETAIL = 120;
             return e;
         },
         {{"A", 290}},
         {" 120 120 0 A"},
         {{1, 20}}},
        {"purchase-order number newly filled",
         [](Books& b) {
             b.customer("A", 100);
             b.finance(1, "A", "", 100, 100, 0);
             // Record 5 gains the whole invoice, 40 + 100 = 140, because the invoice newly counts
             // there. The total itself has not changed, so record 1 stays at 0.
             b.setTotalDue(5, 40);
         },
         [](Books& b) {
             InvoiceEdit e = changing(b.store(invoice(1, "A", 100)));
             b.ctx.INV = e.atOpen;
             b.ctx.INV.POnumber = "PO-7";
             return e;
         },
         {{"A", 100}},
         {" 100 100 0 A"},
         {{1, 0}, {5, 140}}},
        {"purchase-order number cleared",
         [](Books& b) {
             b.customer("A", 100);
             b.finance(1, "A", "", 100, 100, 0);
             b.setTotalDue(5, 140);
         },
         [](Books& b) {
             data::Invoice at = invoice(1, "A", 100);
             // The reverse of the case before: the invoice leaves record 5, 140 - 100 = 40.
             at.POnumber = "PO-7";
             InvoiceEdit e = changing(b.store(at));
             b.ctx.INV = e.atOpen;
             b.ctx.INV.POnumber.clear();
             return e;
         },
         {{"A", 100}},
         {" 100 100 0 A"},
         {{1, 0}, {5, 40}}},
        {"customer switched: the old customer loses the old amount owed",
         [](Books& b) {
             b.customer("A", 100);
             b.customer("B", 50);
             b.finance(1, "A", "", 100, 100, 0);
             b.setTotalDue(4, 100);
         },
         [](Books& b) {
             InvoiceEdit e = changing(b.store(invoice(1, "A", 100)));
             b.ctx.INV = e.atOpen;
             // A gives back the 100 it was charged at open and ends at 0; B takes the new total,
             // 50 + 110 = 160. The single finance record moves to B, while the running totals see
             // only the difference of 10.
             b.ctx.INV.CustomerNo = "B";
             b.ctx.INV.TotalDue = b.ctx.INV.AmountOwed = b.ctx.INV.RETAIL = 110;
             return e;
         },
         {{"A", 0}, {"B", 160}},
         {" 110 110 0 B"},
         {{1, 10}, {4, 110}}},
        {"Payment button, a line added, then OK",
         [](Books& b) { b.customer("A", 0); },
         [](Books& b) {
             InvoiceEdit e = inserting();
             b.ctx.INV = invoice(1, "A", 100);
             int testData = 0;
             // The step posts the invoice before the form closes, and the same edit then goes on
             // to the save. The 100 is charged by the step and paid off again, so the save must
             // add only the 20 that came later: 0 + 100 - 100 + 20 = 20. Charging the full 120
             // would leave the balance at 120.
             EXPECT_TRUE(InvoiceSave(b.ctx).paymentStep(e, testData));
             EXPECT_EQ(testData, 1);
             // The payment form: a payment of 100 taken off the balance and the invoice.
             b.finance(1, "A", "CASH", 0, -100, 100);
             b.moveBalance("A", -100);
             b.ctx.INV.AmountPaid = 100;
             b.ctx.INV.TotalDue = b.ctx.INV.RETAIL = 120;
             b.ctx.INV.AmountOwed = 20;
             return e;
         },
         {{"A", 20}},
         {" 120 120 0 A", "CASH 0 -100 100 A"},
         {{1, 120}}},
        {"Payment button with customer credit, then OK: one charge and one credit record",
         [](Books& b) { b.customer("A", -100); },
         [](Books& b) {
             InvoiceEdit e = inserting();
             b.ctx.INV = invoice(1, "A", 60);
             b.ctx.INV.USECUSTOMERCREDIT = 1;
             b.ctx.INV.AMOUNTCUSTOMERCREDIT = 100;
             b.ctx.INV.AmountOwed = -40;
             int testData = 0;
             // Step and save together must charge the 60 once: -100 + 60 = -40, where a second
             // charge would leave 20. The finance list also shows a repeated charge or CREDIT
             // record, since it is compared whole.
             EXPECT_TRUE(InvoiceSave(b.ctx).paymentStep(e, testData));
             EXPECT_EQ(testData, 3);
             return e;
         },
         {{"A", -40}},
         {" 60 60 0 A", "CREDIT 0 -60 60 A"},
         {{1, 60}}},
        {"new quote",
         [](Books& b) { b.customer("A", 0); },
         [](Books& b) {
             b.ctx.INV = invoice(1, "A", 100);
             // A quote charges nobody and gets no finance record; its total goes to record 6
             // alone.
             b.ctx.INV.Quotes = 1;
             return inserting();
         },
         {{"A", 0}},
         {},
         {{1, 0}, {4, 0}, {6, 100}},
         {"Invoice", "TotalInv"},
         [](Books& b) { EXPECT_EQ(b.stored(1).Printed.str(), "Q"); }},
        {"changed quote moves record 6 by the difference",
         [](Books& b) {
             b.customer("A", 0);
             b.setTotalDue(6, 250);
         },
         [](Books& b) {
             data::Invoice q = invoice(1, "A", 100);
             q.Quotes = 1;
             q.Printed = "Q";
             InvoiceEdit e = changing(b.store(q));
             b.ctx.INV = e.atOpen;
             // Record 6 moves by 130 - 100, from 250 to 280.
             b.ctx.INV.TotalDue = b.ctx.INV.AmountOwed = b.ctx.INV.RETAIL = 130;
             return e;
         },
         {{"A", 0}},
         {},
         {{1, 0}, {6, 280}},
         {"Invoice", "TotalInv"}},
        {"quote turned into an invoice",
         [](Books& b) {
             b.customer("A", 10);
             b.setTotalDue(6, 250);
             b.stock("S1", 10);
             b.stock("S2", 1, 4);
             b.line(1, 1, {"S1", 3});
             b.line(1, 2, {"S2", 2});
         },
         [](Books& b) {
             data::Invoice q = invoice(1, "A", 100);
             q.Quotes = 1;
             q.Printed = "Q";
             InvoiceEdit e = changing(b.store(q));
             b.ctx.INV = e.atOpen;
             // The quote's 100 leaves record 6, 250 - 100 = 150, and enters records 1 and 4. The
             // customer is charged in full, 10 + 100 = 110, as the quote had charged nothing.
             b.ctx.INV.Quotes = 0;
             return e;
         },
         {{"A", 110}},
         {" 100 100 0 A"},
         {{1, 100}, {4, 100}, {6, 150}},
         {"Invoice", "Finance", "Customer", "TotalInv", "Stock", "Description"},
         [](Books& b) {
             EXPECT_EQ(b.stored(1).Printed.str(), "");
             // Stock is taken only now. S1 covers its three, 10 - 3 = 7. S2 had 1 for a line of
             // two, so it falls to -1, and the missing one is added to the 4 already back-ordered
             // and noted on the line.
             EXPECT_EQ(b.storedItem("S1").AmountInStock, 7);
             EXPECT_EQ(b.storedItem("S2").AmountInStock, -1);
             EXPECT_EQ(b.storedItem("S2").AmountBackOrdered, 5);
             const auto lines = b.lines(1);
             ASSERT_EQ(lines.size(), 2u);
             EXPECT_EQ(lines[0].AMOUNTBACKORDERED, 0);
             EXPECT_EQ(lines[1].AMOUNTBACKORDERED, 1);
             EXPECT_EQ(lines[1].BackOrder, 1);
         }},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Books b;
        c.world(b);
        InvoiceEdit edit = c.open(b);
        // Taken after open has run, so what the payment step, the payment form or another station
        // wrote is not counted as the save's work.
        const Dump before = b.snapshot();
        const rules::InvoiceSaveResult r = InvoiceSave(b.ctx).save(edit);
        // Ends the whole test at the first refused save, leaving the later cases unrun.
        ASSERT_TRUE(r) << int(r.status);
        EXPECT_EQ(changed(before, b.snapshot()), c.tables);
        for (const auto& [no, balance] : c.balances)
            EXPECT_DOUBLE_EQ(b.balance(no.c_str()), balance) << no;
        EXPECT_EQ(b.financeOf(1), c.finance);
        for (const auto& [record, due] : c.totalDue)
            EXPECT_DOUBLE_EQ(b.totalDue(record), due) << "record " << record;
        if (c.more)
            c.more(b);
    }
}

// The edit converts a quote and raises its total, so a full save would touch stock, lines,
// finance, customer and totals besides the invoice. One refusal has to hold back all of them.
TEST(InvoiceSave, ARefusedWriteLeavesEveryTableAsItWas)
{
    Books b;
    b.customer("A", 300);
    b.finance(1, "A", "", 100, 100, 0);
    b.stock("S1", 10);
    b.line(1, 1, {"S1", 3});
    data::Invoice q = invoice(1, "A", 100);
    q.Quotes = 1;
    InvoiceEdit edit = changing(b.store(q));
    b.ctx.INV = edit.atOpen;
    b.ctx.INV.Quotes = 0;
    b.ctx.INV.TotalDue = b.ctx.INV.AmountOwed = 120;
    // Another station changes the invoice after this one read it.
    b.stored(1);
    b.db.INV.POnumber = "changed elsewhere";
    // This update goes through the other context, so ctx.INV still carries the row version from
    // before it and the save has to refuse the invoice.
    ASSERT_EQ(b.db.Access.Invoice.tryUpdate(), Level::Benign);

    const Dump before = b.snapshot();
    const std::int64_t version = b.ctx.INV._rowver;
    EXPECT_FALSE(InvoiceSave(b.ctx).save(edit));
    EXPECT_EQ(changed(before, b.snapshot()), std::set<std::string>{});
    // The buffer must keep the version it came with, or the form would pass for having read a
    // record it never saw.
    EXPECT_EQ(b.ctx.INV._rowver, version);
}

// With PROHIBITESELLING set, a line of three against a stock of 1 is refused and the result names
// the item. Without that setting, a shortage goes through and becomes a back order, as S2 shows in
// the conversion case.
TEST(InvoiceSave, AStockRefusalOfAConvertedQuoteSavesNothing)
{
    Books b;
    InvoiceEdit edit = quoteBecomingInvoice(b, 1);
    b.ctx.SET.PROHIBITESELLING = 1;
    const Dump before = b.snapshot();
    const rules::InvoiceSaveResult r = InvoiceSave(b.ctx).save(edit);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.refusedStockNo, "S1");
    EXPECT_EQ(changed(before, b.snapshot()), std::set<std::string>{});
}

TEST(InvoiceSave, ARefusedStockWriteIsReportedOnceAfterTheRollback)
{
    Books b;
    InvoiceEdit edit = quoteBecomingInvoice(b, 10);
    b.refuse("Stock");
    const Dump before = b.snapshot();
    EXPECT_FALSE(InvoiceSave(b.ctx).save(edit));
    EXPECT_EQ(changed(before, b.snapshot()), std::set<std::string>{});
    EXPECT_EQ(b.reported(), 1u) << b.person.texts().join(" / ").toStdString();
    // A transaction left open would take later work on this connection into it, so the rollback
    // has to be complete when save returns.
    EXPECT_FALSE(b.ctx.connection().inTransaction());
}

TEST(InvoiceSave, ASaveOnAFullDiskSaysTheDiskIsFull)
{
    testing_support::FailingDisk disk; // before the books, so their connections go through it
    Books b;
    InvoiceEdit edit = quoteBecomingInvoice(b, 10);
    const Dump before = b.snapshot();
    disk.failWrites(SQLITE_FULL);
    // The result is kept and the disk healed before anything is checked. As the disk is declared
    // first, it is also destroyed last, after the connections that go through it.
    const bool saved = bool(InvoiceSave(b.ctx).save(edit));
    disk.heal();
    EXPECT_FALSE(saved);
    EXPECT_EQ(changed(before, b.snapshot()), std::set<std::string>{});
    // Has to be an ASSERT, because the next line reads the first message and there might be none.
    ASSERT_EQ(b.reported(), 1u) << b.person.texts().join(" / ").toStdString();
    EXPECT_TRUE(b.person.shown[0].text.contains("the disk is full")) << b.person.shown[0].text.toStdString();
}

// The lines an invoice's draft notes as not booked yet.
std::vector<files::Int32> noted(files::Connection& conn, files::Int32 invoiceNo)
{
    std::vector<files::Int32> out;
    EXPECT_EQ(rules::unbookedLines(conn, invoiceNo, out), files::Status::Ok);
    return out;
}

// Copying adds lines to the invoice in ctx.INV but leaves stock at 10; the save then takes 2 + 3
// and leaves 5. The two calls use separate InvoiceSave objects, so the note of unbooked lines must
// live in the books to reach the save.
TEST(InvoiceSave, CopiedLinesTakeTheirStockWhenTheInvoiceIsSaved)
{
    Books b;
    b.customer("A", 0);
    b.stock("S1", 10);
    b.line(7, 1, {"S1", 2});
    b.line(7, 2, {"S1", 3});
    InvoiceEdit edit = inserting();
    b.ctx.INV = invoice(1, "A", 50);
    ASSERT_TRUE(InvoiceSave(b.ctx).copyLines(7));
    EXPECT_EQ(noted(b.ctx.connection(), 1).size(), 2u) << "noted in the books, not in the form";
    EXPECT_EQ(b.storedItem("S1").AmountInStock, 10);
    ASSERT_EQ(b.lines(1).size(), 2u);
    EXPECT_EQ(b.lines(1)[1].QUANTITY, 3);

    ASSERT_TRUE(InvoiceSave(b.ctx).save(edit));
    EXPECT_EQ(b.storedItem("S1").AmountInStock, 5);
    EXPECT_TRUE(noted(b.ctx.connection(), 1).empty()) << "booked now";
}

// The copied line never took its 2 from stock, so returning them would raise S1 to 12. The source
// invoice 7 keeps its line, and the note goes along with the copies.
TEST(InvoiceSave, CancelledCopiesGoWithoutGivingBackStock)
{
    Books c;
    c.customer("A", 0);
    c.stock("S1", 10);
    c.line(7, 1, {"S1", 2});
    InvoiceEdit e = inserting();
    c.ctx.INV = invoice(1, "A", 50);
    ASSERT_TRUE(InvoiceSave(c.ctx).copyLines(7));
    ASSERT_TRUE(InvoiceSave(c.ctx).cancel(e));
    EXPECT_TRUE(c.lines(1).empty());
    EXPECT_EQ(c.lines(7).size(), 1u);
    EXPECT_EQ(c.storedItem("S1").AmountInStock, 10);
    EXPECT_TRUE(noted(c.ctx.connection(), 1).empty());
}

// ---- cancelling a new invoice ----

TEST(InvoiceSave, CancelGivesBackLinesPaymentsAndFinanceRecords)
{
    struct Case {
        const char* name;
        bool quote;
        double inStock1, inStock2, backOrdered2; // after the cancel
        double balance;
    };
    const Case cases[] = {
        // S2 had 1 and sold 2: one back-ordered, on top of 4 of other orders.
        {"invoice with two stocked lines and a payment", false, 10, 1, 4, 0},
        {"quote: lines deleted, no stock was taken", true, 7, -1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Books b;
        b.customer("A", -40); // the payment form took the payment off
        b.stock("S1", 7);
        b.stock("S2", -1, 5);
        // S1 is a kit of two KIT each; selling it never took the components.
        b.stock("KIT", 3);
        // Storing KIT left that item in the buffer, so S1 has to be loaded again before the
        // update.
        b.db.STO = b.storedItem("S1");
        b.db.STO.SpecialItem = "1";
        ASSERT_EQ(b.db.Access.Stock.tryUpdate(), Level::Benign);
        ASSERT_EQ(b.db.Access.Special.open(), Level::Benign);
        b.db.SPE.StockNo = "S1";
        b.db.SPE.STOCKNO1 = "KIT";
        // If the cancel returned components along with the kit, three S1 would add six KIT and
        // make 9 instead of 3.
        b.db.SPE.AMOUNT = 2;
        ASSERT_EQ(b.db.Access.Special.insert(), Level::Benign);
        b.line(1, 1, {"S1", 3});
        b.line(1, 2, {"S2", 2, 1});
        b.line(2, 1, {"S1", 1}); // another invoice's
        b.finance(1, "A", "", 100, 100, 0);
        b.finance(1, "A", "CASH", 0, -40, 40);
        InvoiceEdit edit = inserting();
        b.ctx.INV = invoice(1, "A", 100, 40);
        b.ctx.INV.Quotes = c.quote;
        const Dump before = b.snapshot();
        ASSERT_TRUE(InvoiceSave(b.ctx).cancel(edit));
        // Invoice and TotalInv are missing on purpose: the new invoice was never saved, so neither
        // holds anything to take back.
        std::set<std::string> tables = {"Finance", "Customer", "Description"};
        if (!c.quote)
            tables.insert("Stock");
        EXPECT_EQ(changed(before, b.snapshot()), tables);
        EXPECT_TRUE(b.lines(1).empty());
        EXPECT_EQ(b.lines(2).size(), 1u);
        EXPECT_TRUE(b.financeOf(1).empty());
        EXPECT_DOUBLE_EQ(b.balance("A"), c.balance);
        EXPECT_EQ(b.storedItem("S1").AmountInStock, c.inStock1);
        EXPECT_EQ(b.storedItem("S2").AmountInStock, c.inStock2);
        EXPECT_EQ(b.storedItem("S2").AmountBackOrdered, c.backOrdered2);
        EXPECT_EQ(b.storedItem("KIT").AmountInStock, 3);
    }
}

// The customer named on each finance record decides who is repaid: A gets -30 + 30 and B gets -50
// + 50. Giving all 80 to B, the customer in the buffer, would leave A at -30 and B at 30. Repaying
// the CREDIT record too would put A at 20.
TEST(InvoiceSave, CancelGivesEachPaymentBackToTheCustomerItWasPaidFor)
{
    // Two payments on a new invoice, the second after its customer became B;
    // the form's buffer names B and has not been saved.
    Books b;
    b.customer("A", -30);
    b.customer("B", -50);
    b.finance(1, "A", "", 100, 100, 0);
    b.finance(1, "A", "CASH", 0, -30, 30);
    b.finance(1, "B", "CHECK", 0, -50, 50);
    b.finance(1, "A", "CREDIT", 0, -20, 20); // credit applied, never taken off the balance
    b.ctx.INV = invoice(1, "B", 100, 80);
    ASSERT_TRUE(InvoiceSave(b.ctx).cancel(inserting()));
    EXPECT_DOUBLE_EQ(b.balance("A"), 0);
    EXPECT_DOUBLE_EQ(b.balance("B"), 0);
    EXPECT_TRUE(b.financeOf(1).empty());
}

// The lines and finance records belong to an invoice that is already stored, so leaving the form
// must not remove them as it does for a new one.
TEST(InvoiceSave, CancelOfAChangeWritesNothing)
{
    Books b;
    b.customer("A", 100);
    b.line(1, 1, {"S1", 3});
    b.finance(1, "A", "", 100, 100, 0);
    InvoiceEdit edit = changing(b.store(invoice(1, "A", 100)));
    b.ctx.INV = edit.atOpen;
    const Dump before = b.snapshot();
    EXPECT_TRUE(InvoiceSave(b.ctx).cancel(edit));
    EXPECT_EQ(changed(before, b.snapshot()), std::set<std::string>{});
}

} // namespace

namespace {

// The database refuses every write of the table.
void refuseWrites(Books& b, const std::string& table)
{
    // SQLite allows one event per trigger, hence three. ABORT undoes only the failing statement
    // and keeps the transaction open, so the earlier writes vanish only if the posting rolls back
    // itself. The trigger names don't include the table, so this can be called once per set of
    // books, and only after its records are stored.
    for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
        const std::string sql = std::string("CREATE TRIGGER refuse") + event + " BEFORE " + event + " ON \"" + table +
                                "\" BEGIN SELECT RAISE(ABORT, 'refused'); END";
        ASSERT_EQ(b.db.connection().exec(files::Store::Data, sql), SQLITE_OK) << sql;
    }
}

// Each buffer's record identity: id, row version and draft mark.
std::vector<std::int64_t> identities(data::Context& c)
{
    // A flat list of three values per buffer in a fixed order, so two lists can be compared
    // directly. It covers identity only; other fields of a buffer may differ without being
    // noticed.
    std::vector<std::int64_t> out;
    for (const files::Record* r : std::initializer_list<const files::Record*>{&c.INV, &c.DEC, &c.FIN, &c.STO, &c.CUS,
                                                                             &c.TOT, &c.CRE, &c.CRS}) {
        out.push_back(r->_id);
        out.push_back(r->_rowver);
        out.push_back(r->_draft);
    }
    return out;
}

} // namespace

// Every posting of an invoice, with each file it writes refusing in turn:
// nothing stays written, each buffer is the record it was, the failure is
// reported once after the rollback.
TEST(InvoicePostings, AnyFileRefusingUndoesThePostingAndPutsTheBuffersBack)
{
    struct Posting {
        const char* name;
        // Each name gives one run. A table the posting does not write would never trigger the
        // refusal, and the run would fail because the posting went through.
        std::vector<std::string> writes;
        // The books before the posting, and the buffers as its caller leaves them.
        std::function<InvoiceEdit(Books&)> world;
        // The posting; true when it went through.
        std::function<bool(Books&, const InvoiceEdit&)> posting;
    };
    // Quote 1 of A, opened and made an invoice, saved.
    const auto savedInvoice = [](Books& b) {
        InvoiceEdit edit = quoteBecomingInvoice(b, 10);
        EXPECT_TRUE(InvoiceSave(b.ctx).save(edit));
        return edit;
    };
    const Posting postings[] = {
        {"a quote saved as an invoice",
         {"Invoice", "Description", "Stock", "Finance", "Customer", "TotalInv"},
         [](Books& b) { return quoteBecomingInvoice(b, 10); },
         [](Books& b, const InvoiceEdit& edit) { return bool(InvoiceSave(b.ctx).save(edit)); }},
        {"void",
         {"Invoice", "Stock", "Finance", "Customer", "TotalInv"},
         savedInvoice,
         [](Books& b, const InvoiceEdit&) {
             return bool(rules::unpostStored(b.ctx, rules::invoiceKind(), 1,
                                             rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = 80010}));
         }},
        {"delete",
         {"Invoice", "Description", "Stock", "Finance", "Customer", "TotalInv"},
         savedInvoice,
         [](Books& b, const InvoiceEdit&) {
             // Stock is on this posting's list, so the delete is asked to return the stock as
             // well.
             return bool(rules::unpostStored(b.ctx, rules::invoiceKind(), 1, rules::Unpost{.returnStock = true}));
         }},
        {"a new invoice cancelled",
         {"Description", "Stock", "Finance", "Customer"},
         [](Books& b) {
             b.customer("A", 0);
             b.stock("S1", 8);
             b.line(2, 1, {"S1", 2});
             // The 10 paid is there because the list names Customer: the cancel needs a payment to
             // give back.
             b.finance(2, "A", "", 50, 40, 10);
             b.ctx.INV = invoice(2, "A", 50, 10);
             return inserting();
         },
         [](Books& b, const InvoiceEdit& edit) { return bool(InvoiceSave(b.ctx).cancel(edit)); }},
    };
    for (const Posting& p : postings) {
        for (const std::string& table : p.writes) {
            SCOPED_TRACE(std::string(p.name) + ", " + table + " refusing");
            // Fresh books for each refusing table, 6 + 5 + 6 + 4 = 21 runs, so no run sees the
            // triggers or records of another.
            Books b;
            const InvoiceEdit edit = p.world(b);
            // Comes after the world is built, which writes these same tables itself.
            refuseWrites(b, table);
            // Drops what was shown during the setup, so the count below covers the posting alone.
            b.person.shown.clear();
            const Dump before = b.snapshot();
            const auto kept = identities(b.ctx);
            EXPECT_FALSE(p.posting(b, edit));
            EXPECT_EQ(changed(before, b.snapshot()), std::set<std::string>{});
            EXPECT_FALSE(b.ctx.connection().inTransaction());
            EXPECT_EQ(b.reported(), 1u) << b.person.texts().join(" / ").toStdString();
            // A buffer still holding the id or row version of a write that was rolled back would
            // no longer match its record, and a second attempt would start from the wrong state.
            EXPECT_EQ(identities(b.ctx), kept);
        }
    }
}
