/*
 * Checks the price and cost arithmetic on plain numbers, then the receipt rows written to and
 * taken from a store. The arithmetic tests need no fixture. The receipt test calls the rules with
 * one context and reads the rows back through a second, so it sees what was really stored.
 */
#include "data/rules/StockItem.h"
#include "tests/shared/PostingWorld.h"

#include <gtest/gtest.h>

using files::Level;

namespace {

TEST(StockItemFigures, markupAverageAndLabelPrice)
{
    EXPECT_DOUBLE_EQ(rules::markedUpRetail(10, 25), 12.5);
    // The markup is rounded to cents, half up: 3.33 × 15 % = 0.4995.
    EXPECT_DOUBLE_EQ(rules::markedUpRetail(3.33, 15), 3.83);

    // First row: 10 at 4 plus 5 at 7 is 75 over 15 pieces, so the cost is 5.
    struct Case {
        double onHand, oldCost, added, newCost, cost, total;
    };
    for (const Case& c : {Case{10, 4, 5, 7, 5, 15}, Case{0, 4, 5, 7, 7, 5},
                          // Nothing left to average with: the new cost, never a division by zero.
                          Case{-5, 4, 5, 7, 7, 0}, Case{-8, 4, 5, 7, 7, -3}}) {
        const rules::AveragedStock a = rules::averageCost(c.onHand, c.oldCost, c.added, c.newCost);
        EXPECT_DOUBLE_EQ(a.cost, c.cost) << c.onHand;
        EXPECT_DOUBLE_EQ(a.onHand, c.total) << c.onHand;
    }

    // An old label price of 0 passes over the zero in the list and takes 8, the first price above
    // it.
    EXPECT_DOUBLE_EQ(rules::followLabelPrice(0, 0, {0, 8, 9, 0, 0, 0}), 8);
    EXPECT_DOUBLE_EQ(rules::followLabelPrice(6, 6, {5, 6.5, 7, 0, 0, 0}), 5);
    // A label price the edit did not hold stays.
    EXPECT_DOUBLE_EQ(rules::followLabelPrice(7, 6, {5, 6.5, 7, 0, 0, 0}), 7);
}

struct Receipts : ::testing::Test, testing_support::PostingWorld {
    Receipts()
    {
        for (data::Context* c : {&ctx, &db})
            EXPECT_EQ(c->Access.Ststrend.open(), Level::Benign);
    }
    std::int64_t rows() { return db.Access.Ststrend.records(); }
};

TEST_F(Receipts, eachAdditionIsOneRowAndCancelTakesThemBack)
{
    data::Stock sto;
    sto.StockNo = "AB-100";
    sto.PartNo = "P-7";
    std::int32_t first = 0, second = 0;
    ASSERT_TRUE(rules::addReceiptRow(ctx, sto, 5, first));
    ASSERT_TRUE(rules::addReceiptRow(ctx, sto, 2, second));
    EXPECT_NE(first, second);
    EXPECT_EQ(rows(), 2);
    // The key field is set in the buffer first, because the fetch looks up the record by it and
    // then fills the other fields.
    db.STS.RECORDNO = first;
    ASSERT_EQ(db.Access.Ststrend.tryFetch(data::Ststrend::RecordNo_Key), Level::Benign);
    EXPECT_EQ(db.STS.STOCKNO.str(), "AB-100");
    EXPECT_EQ(db.STS.PARTNO.str(), "P-7");
    EXPECT_DOUBLE_EQ(db.STS.AMOUNTRECEIVED, 5);
    EXPECT_EQ(db.STS.DateReceived, ctx.world().today());

    // A row already gone is no failure.
    ASSERT_TRUE(rules::removeReceiptRows(ctx, {first, second, second + 100}));
    EXPECT_EQ(rows(), 0);
}

} // namespace
