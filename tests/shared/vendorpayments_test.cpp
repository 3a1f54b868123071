/*
 * Checks how saving, changing and deleting a vendor payment moves the order, the vendor's balance,
 * the expense record and the expense total. Books keeps two contexts on the same data: ctx writes
 * payment rows through the rules, while db sets up the vendor and orders and reads back what was
 * stored. A test first stores an order, then its charge, which raises the balance, and then
 * payments, which lower it. The last test runs a random sequence and compares the stored sums with
 * ones added up from the remaining rows.
 */
#include "data/rules/VendorPayments.h"
#include "tests/shared/PostingWorld.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using files::Level;
using rules::VendorPayments;
using testing_support::Dump;

// Written as the date of each payment and expected back as the paid date of the order and of the
// expense record.
constexpr files::Date Today = 81000;

struct Books : testing_support::PostingWorld {
    // A constructor cannot use the ASSERT_ macros, which return from the function, so a failure
    // here is reported and the test runs on.
    Books()
    {
        for (data::Context* c : {&ctx, &db})
            for (files::FileManager* f : {&c->Access.Vendor, &c->Access.PurOrder, &c->Access.VenFin,
                                          &c->Access.Account, &c->Access.TotalInv})
                EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
        db.VEN = data::Vendor{};
        db.VEN.Vendor_ = "ACME";
        db.VEN.AccountNo = "A-7";
        EXPECT_EQ(db.Access.Vendor.insert(), Level::Benign);
    }
    // Stores the order alone, with all of it owed. The vendor's balance does not move until
    // charge() is called for the same total.
    void order(files::Int32 no, double total)
    {
        db.PUR = data::PurOrder{};
        db.PUR.POrderNo = no;
        db.PUR.Vendor = "ACME";
        db.PUR.TOTALDUE = total;
        db.PUR.AmountOwed = total;
        ASSERT_EQ(db.Access.PurOrder.insert(), Level::Benign);
    }
    // Returned as a copy, because the next call reuses the db.PUR buffer.
    data::PurOrder storedOrder(files::Int32 no)
    {
        db.PUR = data::PurOrder{};
        db.PUR.POrderNo = no;
        EXPECT_EQ(db.Access.PurOrder.tryFetch(data::PurOrder::POrderNo_Key), Level::Benign) << no;
        return db.PUR;
    }
    // Fetched again on each call through db, so it shows the stored balance and not a value ctx
    // may still hold.
    double balance()
    {
        db.VEN.Vendor_ = "ACME";
        EXPECT_EQ(db.Access.Vendor.tryFetch(data::Vendor::Vendor_Key), Level::Benign);
        return db.VEN.Balance;
    }
    double expenses() { return total(rules::totals::BusinessExpenses).TOTALCOST; }
    std::vector<data::Account> accounts()
    {
        std::vector<data::Account> out;
        db.Access.Account.setAtStart(data::Account::RecordNo_Key);
        // Any level but Benign ends the walk, a read error as well as the end of the file.
        while (db.Access.Account.tryNext() == Level::Benign)
            out.push_back(db.ACC);
        return out;
    }
    // A row as the forms leave it: the amount rule applied, then saved with its postings.
    data::VenFin pay(files::Int32 orderNo, double amount, bool noExpense = false)
    {
        ctx.VEF = data::VenFin{};
        ctx.VEF.Vendor = "ACME";
        ctx.VEF.AccountNo = "A-7";
        ctx.VEF.POrderNo = orderNo;
        ctx.VEF.Date = Today;
        ctx.VEF.Category = "Vendor";
        ctx.VEF.DisplayPaymentTerms = "Check";
        ctx.VEF.CheckNo = 1001;
        ctx.VEF.AmountPaid = amount;
        ctx.VEF.DoNotPostBusinessExpense = noExpense;
        // Without an order this turns the amount negative, so pay(0, 50) returns a row with
        // AmountPaid -50.
        rules::vendorPaymentAmounts(ctx.VEF);
        EXPECT_TRUE(VendorPayments(ctx).save(nullptr));
        // The saved row carries the _id and AccRecordNo that a later change, removal or comparison
        // needs.
        return ctx.VEF;
    }
    // The order's charge, as the purchase-order form writes it through the same rule.
    data::VenFin charge(files::Int32 orderNo, double total)
    {
        ctx.VEF = data::VenFin{};
        ctx.VEF.Vendor = "ACME";
        ctx.VEF.POrderNo = orderNo;
        ctx.VEF.CheckPurchaseOrder = 1;
        ctx.VEF.AmountTotal = total;
        // Positive, where a payment's AmountDue is negative: a charge of 250 and a payment of 250
        // leave a balance of 0.
        ctx.VEF.AmountDue = total;
        // The expense is booked when the order is paid; booking the charge as well would count it
        // twice.
        ctx.VEF.DoNotPostBusinessExpense = 1;
        EXPECT_TRUE(VendorPayments(ctx).save(nullptr));
        return ctx.VEF;
    }
    void change(data::VenFin row, double amount)
    {
        // save() gets the row as it was, so that it can post the difference: from 250 to 270 it
        // moves the sums by 20.
        const data::VenFin before = row;
        ctx.VEF = row;
        ctx.VEF.AmountPaid = amount;
        rules::vendorPaymentAmounts(ctx.VEF);
        EXPECT_TRUE(VendorPayments(ctx).save(&before));
    }
};

} // namespace

TEST(VendorPayments, theAmountRuleNegatesPaymentsWithoutAnOrderOnce)
{
    data::VenFin v;
    v.POrderNo = 3;
    v.AmountPaid = 100;
    rules::vendorPaymentAmounts(v);
    EXPECT_DOUBLE_EQ(v.AmountDue, -100);
    data::VenFin none;
    none.AmountPaid = 50;
    rules::vendorPaymentAmounts(none);
    // The second call must leave -50 as it is; a plain change of sign would bring back 50.
    rules::vendorPaymentAmounts(none);
    EXPECT_DOUBLE_EQ(none.AmountPaid, -50);
    EXPECT_DOUBLE_EQ(none.AmountDue, -50);
    EXPECT_DOUBLE_EQ(rules::vendorPaymentAmount(none), 50);

    data::PurOrder o;
    o.POrderNo = 3;
    o.AmountOwed = 0;
    EXPECT_TRUE(rules::orderZeroed(o, nullptr));
    o.AmountOwed = -5;
    EXPECT_TRUE(rules::orderZeroed(o, nullptr)) << "below zero too";
    data::VenFin stored;
    stored.POrderNo = 3;
    stored.AmountPaid = 40;
    // The order stands at -5 with this payment of 40 counted in; without it 35 would be owed, so
    // the order is not zeroed for that row.
    EXPECT_FALSE(rules::orderZeroed(o, &stored)) << "a change is zeroed without itself only";
}

TEST(VendorPayments, paymentsMoveOrderBalanceExpenseAndTotalByTheirChange)
{
    Books b;
    b.order(1, 250);
    b.charge(1, 250);
    EXPECT_DOUBLE_EQ(b.balance(), 250);
    // Taken after the charge, so what is added later comes from the payments alone.
    const double expensesBefore = b.expenses();

    // All of it: the order is paid off, the vendor owes nothing, the expense is booked paid.
    data::VenFin paid = b.pay(1, 250);
    data::PurOrder o = b.storedOrder(1);
    EXPECT_DOUBLE_EQ(o.AmountPaid, 250);
    EXPECT_DOUBLE_EQ(o.AmountOwed, 0);
    EXPECT_EQ(o.DATEPAID, Today);
    EXPECT_DOUBLE_EQ(b.balance(), 0);
    ASSERT_EQ(b.accounts().size(), 1u);
    const data::Account acc = b.accounts()[0];
    EXPECT_EQ(acc.RECORDNO, paid.AccRecordNo);
    EXPECT_EQ(acc.Description.str(), "Payment to ACME Acct #: A-7");
    EXPECT_DOUBLE_EQ(acc.AmountPaid, 250);
    EXPECT_EQ(acc.DatePaid, Today);
    EXPECT_EQ(acc.CheckNo, 1001);
    EXPECT_DOUBLE_EQ(b.expenses(), expensesBefore + 250);

    // 250 to 270: by the 20 only, the expense record changed in place.
    b.change(paid, 270);
    EXPECT_DOUBLE_EQ(b.storedOrder(1).AmountPaid, 270);
    // An overpaid order goes below zero: 250 - 270 = -20.
    EXPECT_DOUBLE_EQ(b.storedOrder(1).AmountOwed, -20);
    EXPECT_DOUBLE_EQ(b.balance(), -20);
    EXPECT_DOUBLE_EQ(b.expenses(), expensesBefore + 270);
    ASSERT_EQ(b.accounts().size(), 1u);
    EXPECT_EQ(b.accounts()[0].Description.str(), "Payment to ACME Acct #: A-7");

    // Deleted: all of it taken back.
    ASSERT_TRUE(VendorPayments(b.ctx).remove(b.ctx.VEF._id));
    EXPECT_DOUBLE_EQ(b.storedOrder(1).AmountPaid, 0);
    EXPECT_DOUBLE_EQ(b.storedOrder(1).AmountOwed, 250);
    EXPECT_DOUBLE_EQ(b.balance(), 250);
    EXPECT_TRUE(b.accounts().empty());
    EXPECT_DOUBLE_EQ(b.expenses(), expensesBefore);
}

TEST(VendorPayments, withoutAnOrderTheExpenseIsPositiveAndTheBoxLeavesTotalsAlone)
{
    Books b;
    b.order(1, 500);
    b.charge(1, 500);
    b.pay(1, 200);
    const double expensesBefore = b.expenses();
    const data::VenFin loose = b.pay(0, 50);
    EXPECT_DOUBLE_EQ(loose.AmountPaid, -50);
    // 500 charged, less 200 on the order and 50 without one.
    EXPECT_DOUBLE_EQ(b.balance(), 250);
    EXPECT_DOUBLE_EQ(b.expenses(), expensesBefore + 50);
    EXPECT_DOUBLE_EQ(b.storedOrder(1).AmountPaid, 200) << "a payment without an order leaves orders alone";
    ASSERT_TRUE(VendorPayments(b.ctx).remove(loose._id));
    EXPECT_DOUBLE_EQ(b.expenses(), expensesBefore);
    // The 50 goes back on the balance, while the 200 paid on the order stays: 500 - 200 = 300.
    EXPECT_DOUBLE_EQ(b.balance(), 300);

    // With the box set no expense record is made, so AccRecordNo stays 0, but the vendor is still
    // paid: 300 - 30 = 270.
    const data::VenFin unbooked = b.pay(0, 30, true);
    EXPECT_EQ(unbooked.AccRecordNo, 0);
    EXPECT_DOUBLE_EQ(b.expenses(), expensesBefore);
    EXPECT_DOUBLE_EQ(b.balance(), 270);
}

TEST(VendorPayments, aRefusedWriteChangesNothingAndAnotherStationsChangeSurvives)
{
    Books b;
    b.order(1, 100);
    b.charge(1, 100);
    // Another station moves the balance after this one read the vendor.
    b.ctx.VEN.Vendor_ = "ACME";
    ASSERT_EQ(b.ctx.Access.Vendor.tryFetch(data::Vendor::Vendor_Key), Level::Benign);
    b.db.VEN = data::Vendor{};
    b.db.VEN.Vendor_ = "ACME";
    ASSERT_EQ(b.db.Access.Vendor.tryFetch(data::Vendor::Vendor_Key), Level::Benign);
    // Adds 7 to the stored balance while ctx.VEN still holds 100.
    ASSERT_EQ(b.db.Access.Vendor.addTo({{"Balance", 7}}), Level::Benign);
    b.pay(1, 40);
    // 100 + 7 - 40. Writing back a balance worked out from the 100 in ctx would give 60 and lose
    // the other station's 7.
    EXPECT_DOUBLE_EQ(b.balance(), 67);

    // The row itself is refused last: its postings go with it.
    {
        files::Statement s = b.db.connection().prepare(
            files::Store::Data,
            "CREATE TRIGGER refuse BEFORE INSERT ON \"VenFin\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
        ASSERT_EQ(s.step(), SQLITE_DONE);
    }
    // Taken once the trigger is in place, so that any difference afterwards comes from the refused
    // save.
    const Dump before = b.snapshot();
    b.ctx.VEF = data::VenFin{};
    b.ctx.VEF.Vendor = "ACME";
    b.ctx.VEF.POrderNo = 1;
    b.ctx.VEF.AmountPaid = 10;
    rules::vendorPaymentAmounts(b.ctx.VEF);
    EXPECT_FALSE(VendorPayments(b.ctx).save(nullptr));
    EXPECT_EQ(b.snapshot(), before);
    // The failure is reported once, not again for each posting that is undone.
    EXPECT_EQ(b.reported(), 1u);
}

TEST(VendorPayments, anySequenceKeepsTheVendorsAndTheOrdersSums)
{
    Books b;
    b.order(1, 300);
    b.order(2, 120);
    b.charge(1, 300);
    b.charge(2, 120);
    // A fixed seed, so that a failing sequence can be run again.
    std::mt19937 random(33);
    std::vector<data::VenFin> rows;
    for (int step = 0; step < 60; ++step) {
        const int what = int(random() % 3);
        // Whole cents from 0.01 to 90.00.
        const double amount = double(1 + random() % 9000) / 100;
        // With no rows left there is nothing to change or remove, so a payment is added whatever
        // was drawn.
        if (what == 0 || rows.empty()) {
            // Order number 0 stands for a payment without an order, and about one payment in four
            // leaves the expense unbooked.
            rows.push_back(b.pay(files::Int32(random() % 3), amount, random() % 4 == 0));
        } else {
            const std::size_t i = random() % rows.size();
            b.ctx.VEF = rows[i];
            // Brings the stored row into ctx, since the buffer still holds what the step before
            // left there.
            ASSERT_EQ(b.ctx.Access.VenFin.tryReget(rows[i]._id), Level::Benign);
            // A row without an order is never changed here; when drawn for a change it is removed
            // instead.
            if (what == 1 && rows[i].POrderNo != 0) {
                b.change(b.ctx.VEF, amount);
                rows[i] = b.ctx.VEF;
            } else {
                ASSERT_TRUE(VendorPayments(b.ctx).remove(rows[i]._id));
                rows.erase(rows.begin() + std::ptrdiff_t(i));
            }
        }
    }
    double due = 300 + 120, paid1 = 0, paid2 = 0;
    for (const data::VenFin& r : rows) {
        // AmountDue of a payment is negative, so adding it lowers the sum: 420 with one payment of
        // 40 gives 380.
        due += r.AmountDue;
        if (r.POrderNo == 1)
            paid1 += r.AmountPaid;
        else if (r.POrderNo == 2)
            paid2 += r.AmountPaid;
    }
    // The amounts are cents held as doubles, whose rounding errors add up over the steps, so half
    // a cent is allowed.
    EXPECT_NEAR(b.balance(), due, 0.005);
    EXPECT_NEAR(b.storedOrder(1).AmountPaid, paid1, 0.005);
    EXPECT_NEAR(b.storedOrder(2).AmountPaid, paid2, 0.005);
    EXPECT_NEAR(b.storedOrder(1).AmountOwed, 300 - paid1, 0.005);
    double booked = 0;
    for (const data::Account& a : b.accounts())
        booked += a.AmountPaid;
    double expected = 0;
    for (const data::VenFin& r : rows)
        if (r.AccRecordNo != 0)
            expected += rules::vendorPaymentAmount(r);
    EXPECT_NEAR(booked, expected, 0.005);
}
