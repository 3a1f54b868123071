/*
 * Checks that saving and removing an expense moves a shared totals record by exactly that
 * expense's share. The fixture opens the tables and turns the record into differences from a
 * starting point, so the tests don't depend on what it held before. They post through ctx and read
 * the tables back through db. One test follows an expense from save to removal, one removes an
 * expense that a vendor payment booked, and one has SQLite triggers refuse the write and compares
 * whole snapshots.
 */
#include "data/rules/BusinessExpenses.h"
#include "data/rules/VendorPayments.h"
#include "tests/shared/PostingWorld.h"

#include <gtest/gtest.h>

namespace {

using files::Level;
using rules::BusinessExpenses;

// The defaulted comparison is exact on doubles, so the amounts compared through it are whole
// numbers.
struct Figures {
    double paid, due, woTax, tax, items;
    bool operator==(const Figures&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Figures& f)
{
    return os << f.paid << " paid, " << f.due << " due, " << f.woTax << " w/o tax, " << f.tax << " tax, " << f.items
              << " items";
}

struct Expenses : testing_support::PostingWorld {
    Expenses()
    {
        // Each context has its own file managers: ctx for the rules under test, db for the tests'
        // own inserts and fetches.
        for (data::Context* c : {&ctx, &db})
            for (files::FileManager* f : {&c->Access.Vendor, &c->Access.PurOrder, &c->Access.VenFin,
                                          &c->Access.Account, &c->Access.TotalInv})
                EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
    }
    Figures figures()
    {
        const data::TotalInv t = total(rules::totals::BusinessExpenses);
        return {t.TOTALCOST, t.TOTALDUE, t.RETAIL, t.TAX, double(t.TotalItems)};
    }
    Figures moved(const Figures& from)
    {
        const Figures now = figures();
        return {now.paid - from.paid, now.due - from.due, now.woTax - from.woTax, now.tax - from.tax,
                now.items - from.items};
    }
    bool add(double due, double paid, double woTax, double tax)
    {
        // A blank Account keeps the _id and fields of an earlier expense out of the new one. The
        // null given to save means there is no earlier state to subtract.
        ctx.ACC = data::Account{};
        ctx.ACC.Description = "Rent";
        ctx.ACC.Category = "Office";
        ctx.ACC.DisplayPaymentTerms = "Check";
        ctx.ACC.AmountDue = due;
        ctx.ACC.AmountPaid = paid;
        ctx.ACC.AmountWOTax = woTax;
        ctx.ACC.AmountTax = tax;
        return bool(BusinessExpenses(ctx).save(nullptr));
    }
};

TEST(BusinessExpenses, anExpenseMovesRecord17ByItsShareAndItsDeleteTakesItOut)
{
    Expenses e;
    const Figures start = e.figures();
    ASSERT_TRUE(e.add(100, 40, 90, 10));
    // 100 due with 40 paid leaves 60 owed, so total due gains 60, not 100.
    EXPECT_EQ(e.moved(start), (Figures{40, 60, 90, 10, 1}));

    // A change moves the difference from the expense as it was opened.
    const data::Account opened = e.ctx.ACC;
    // Paid goes from 40 to 100, so the record moves by +60 paid and -60 due; tax and item count
    // stay.
    e.ctx.ACC.AmountPaid = 100;
    ASSERT_TRUE(BusinessExpenses(e.ctx).save(&opened));
    EXPECT_EQ(e.moved(start), (Figures{100, 0, 90, 10, 1}));

    ASSERT_TRUE(BusinessExpenses(e.ctx).remove(e.ctx.ACC._id));
    EXPECT_EQ(e.moved(start), (Figures{0, 0, 0, 0, 0}));
    // Finding no first record from the start of the key means the table is empty again.
    e.db.Access.Account.setAtStart(data::Account::RecordNo_Key);
    EXPECT_NE(e.db.Access.Account.tryNext(), Level::Benign);
}

TEST(BusinessExpenses, anExpenseAVendorPaymentBookedLeavesTotalDueWhenDeletedHere)
{
    Expenses e;
    e.db.VEN = data::Vendor{};
    e.db.VEN.Vendor_ = "ACME";
    ASSERT_EQ(e.db.Access.Vendor.insert(), Level::Benign);
    e.ctx.VEF = data::VenFin{};
    e.ctx.VEF.Vendor = "ACME";
    e.ctx.VEF.Date = 81000;
    e.ctx.VEF.DisplayPaymentTerms = "Cash";
    e.ctx.VEF.AmountPaid = 25;
    rules::vendorPaymentAmounts(e.ctx.VEF);
    ASSERT_TRUE(rules::VendorPayments(e.ctx).save(nullptr));
    ASSERT_NE(e.ctx.VEF.AccRecordNo, 0);
    const Figures booked = e.figures();

    e.db.ACC = data::Account{};
    // The saved payment carries the record number of the expense it booked; fetching by it yields
    // the _id that remove takes.
    e.db.ACC.RECORDNO = e.ctx.VEF.AccRecordNo;
    ASSERT_EQ(e.db.Access.Account.tryFetch(data::Account::RecordNo_Key), Level::Benign);
    ASSERT_TRUE(BusinessExpenses(e.ctx).remove(e.db.ACC._id));
    const Figures moved = e.moved(booked);
    EXPECT_DOUBLE_EQ(moved.due, 0);
    EXPECT_DOUBLE_EQ(moved.paid, -25);
    EXPECT_DOUBLE_EQ(moved.items, -1);
}

TEST(BusinessExpenses, aRefusedWriteLeavesTheExpenseAndRecord17AsTheyWere)
{
    Expenses e;
    ASSERT_TRUE(e.add(50, 50, 50, 0));
    const std::int64_t kept = e.ctx.ACC._id;
    ASSERT_NE(kept, 0);
    // INSERT comes first: its add is refused, and the kept expense is still there for the DELETE
    // round.
    for (const char* when : {"INSERT", "DELETE"}) {
        SCOPED_TRACE(when);
        {
            files::Statement s = e.db.connection().prepare(
                files::Store::Data, std::string("CREATE TRIGGER refuse BEFORE ") + when +
                                        " ON \"Account\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
            ASSERT_EQ(s.step(), SQLITE_DONE);
        }
        const testing_support::Dump before = e.snapshot();
        if (std::string(when) == "INSERT")
            EXPECT_FALSE(e.add(100, 40, 90, 10));
        else
            EXPECT_FALSE(BusinessExpenses(e.ctx).remove(kept));
        EXPECT_EQ(e.snapshot(), before);
        EXPECT_EQ(e.reported(), 1u);
        e.person.shown.clear();
        // The next round creates a trigger of the same name, which SQLite rejects while this one
        // exists.
        files::Statement drop = e.db.connection().prepare(files::Store::Data, "DROP TRIGGER refuse");
        ASSERT_EQ(drop.step(), SQLITE_DONE);
    }
}

} // namespace
