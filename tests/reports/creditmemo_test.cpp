#include "reports/credits/CreditMemoDocuments.h"
#include "tests/reports/DocumentWorld.h"

#include <QDir>
#include <QFileInfo>

using namespace report_tests;
using files::Level;

namespace {

// Credit memo 57 for customer C1 with lines written as records, and the
// company's SetUp and SetRep.
struct MemoWorld : DocumentWorld {
    MemoWorld() : DocumentWorld(creditMemoFixture()) {}
    void memo(const std::function<void(data::Credit&)>& change = {}, int lines = 2,
              const std::function<void(data::Crscription&, int)>& line = {})
    {
        document(change, lines, line);
    }
};

} // namespace

// The memo's own currency converts prices, amounts, the discount, the
// restocking fee and the totals; serial and restocking lines extend the
// description; the footer shows only the lines the memo has.
TEST(CreditMemoDocument, linesAndTotalsInTheMemosCurrency)
{
    MemoWorld w;
    w.company([](data::SetUp& s) { s.USERESTOCKINGPERCENT = 1; });
    w.captions();
    w.memo(
        [](data::Credit& c) {
            c.CURRENCYRATE = 2;
            c.CURRENCYSYMBOL = "E";
            c.CUSTOMERDISCOUNT = 10;
            c.USEDISCOUNTPERCENT = 1;
        },
        2,
        [](data::Crscription& l, int i) {
            if (i == 1) {
                l.PRICE = 20;
                l.LINEITEMDISCOUNT = 10;
                l.SERIALNO = "SN-77";
            } else {
                l.RESTOCKINGCHECK = 1;
                l.RESTOCKINGFEE = 15;
                l.RESTOCKINGAMOUNT = 1.5;
            }
        });
    data::GLO().CurrencyName1 = "@n$-15.2";
    const reportkit::PageList pages = previewPages("Prn:CreditMemo");
    ASSERT_EQ(pages.size(), 1);
    const reportkit::Page& pg = pages[0];
    // 10% off 20 is 18, at rate 2 36.
    EXPECT_EQ(textOf(pg, "CRS:PRICE"), "36.000\n20.000");
    EXPECT_EQ(textOf(pg, "CRS:AMOUNT"), "20.00\n17.00");
    EXPECT_TRUE(textOf(pg, "CRS:DESCRIPTION").contains("Serial #: SN-77"));
    EXPECT_TRUE(textOf(pg, "CRS:DESCRIPTION").contains("Minus Restocking Fee (15.00%):3.00"));
    EXPECT_EQ(textOf(pg, "SUBTOTALAMOUNT"), "37.00");
    // 10% of the retail 20, converted: 4; the retail less it, converted: 36.
    EXPECT_EQ(textOf(pg, "DISCOUNT"), "4.00");
    EXPECT_EQ(textOf(pg, "DISCOUNTSUBTOTAL"), "36.00");
    EXPECT_EQ(textOf(pg, "STATETAXSTRING"), "Tax: 7%");
    EXPECT_EQ(textOf(pg, "AMOUNTDUE"), "E42.80");
    // The memo's pictures are its own; the process-wide ones stay.
    EXPECT_EQ(data::GLO().CurrencyName1.str(), "@n$-15.2");
    EXPECT_EQ(textOf(pg, "TOTALCREDITSTRING"), "Total Credit:");
    EXPECT_FALSE(printedControl(pg, "AMOUNTPAID"));
    EXPECT_EQ(textOf(pg, "CREDITMEMOSTRING"), "CREDIT MEMO");
    EXPECT_EQ(textOf(pg, "GROUP1"), "CREDIT TO");
    testing_support::expectGolden(QStringLiteral("creditmemo_lines"), pages);
}

// The restocking line shows the fee as the company charges it: a rate with
// its percent, an amount as the amount alone.
TEST(CreditMemoDocument, restockingFeeAsARateOrAnAmount)
{
    const struct {
        int percent;
        double fee, amount;
        const char* line;
    } cases[] = {{1, 10, 1, "Minus Restocking Fee (10.00%):1.00"}, {0, 5, 5, "Minus Restocking Fee:5.00"}};
    for (const auto& c : cases) {
        MemoWorld w;
        w.company([&](data::SetUp& s) { s.USERESTOCKINGPERCENT = files::UInt8(c.percent); });
        w.captions();
        w.memo({}, 1, [&](data::Crscription& l, int) {
            l.RESTOCKINGCHECK = 1;
            l.RESTOCKINGFEE = c.fee;
            l.RESTOCKINGAMOUNT = c.amount;
        });
        const reportkit::PageList pages = previewPages("Prn:CreditMemo");
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(textOf(pages[0], "CRS:DESCRIPTION"), QStringLiteral("Widget 1\n") + c.line);
    }
}

// A blank or unknown currency type prints in the company's money, not that of
// the document before it.
TEST(CreditMemoDocument, unknownCurrencyPrintsInTheCompanysFormat)
{
    MemoWorld w;
    w.company();
    w.captions();
    w.memo([](data::Credit& c) { c.DISPLAYCURRENCYTYPE = ""; }, 1);
    data::GLO().CurrencyName = "@n-15.4";
    const reportkit::PageList pages = previewPages("Prn:CreditMemo");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textOf(pages[0], "CRS:AMOUNT"), "10.00");
}

// The alternate caption set; its blank item-number and quantity captions give
// their room away.
TEST(CreditMemoDocument, alternateLanguageAndDroppedColumns)
{
    MemoWorld w;
    w.alternate = true;
    w.company();
    w.captions([](data::SetRep& s) { s.QUANTITYSTRING1 = ""; });
    w.memo({}, 1);
    const reportkit::PageList pages = previewPages("Prn:CreditMemo");
    ASSERT_EQ(pages.size(), 1);
    const reportkit::Page& pg = pages[0];
    EXPECT_EQ(textOf(pg, "CREDITMEMOSTRING"), "GUTSCHRIFT");
    EXPECT_EQ(textOf(pg, "TOTALCREDITSTRING"), "Gutschrift:");
    EXPECT_FALSE(printedControl(pg, "CRS:QUANTITY"));
    EXPECT_FALSE(printedControl(pg, "QUANTITYSTRING"));
    EXPECT_FALSE(printedControl(pg, "CRS:ItemNo"));
    EXPECT_EQ(textOf(pg, "CRS:STOCKNO:3"), "ST-1");
    EXPECT_FALSE(printedControl(pg, "CRS:STOCKNO"));
}

// The labels of a printed memo start once its run has gone, not inside its
// teardown, and with what the memo's run saw, though its starter reset the
// globals as soon as it ended; the starter's own hand-over stays.
TEST(CreditMemoDocument, labelsStartOnceTheRunHasGoneWithItsValues)
{
    MemoWorld w;
    w.company();
    w.captions([](data::SetRep& s) { s.PrintCustomerShippingLabel = 1; });
    w.memo({}, 1);
    Recorder labels;
    FollowUpWatch follow;
    follow.add(labels, QStringLiteral("Prn:CustomerLabel"));
    askingRunGlobals();
    follow.printFromPreview(QStringLiteral("Prn:CreditMemo"));
    ASSERT_EQ(follow.seen.size(), 1u);
    follow.expectAskersValues();
    EXPECT_EQ(follow.seen[0].startUp, 2);
    EXPECT_EQ(follow.seen[0].params.value("CreditMemoNo").toInt(), 57);
    EXPECT_EQ(int(data::GLO().StartUp), 5);
    EXPECT_EQ(int(data::GLO().PrintPreview), 0);
}

// The e-mail window of a written memo too starts once the run has gone.
TEST(CreditMemoPdf, emailWindowStartsOnceTheRunHasGone)
{
    MemoWorld w;
    w.company([](data::SetUp& s) { s.MakePDF = 1; });
    w.captions();
    w.memo();
    Recorder mail;
    FollowUpWatch follow;
    follow.add(mail, QStringLiteral("WIN:EMAILCREDITMEMO"));
    data::GLO().SendEmail = 1;
    StartedRun run(QStringLiteral("Prn:CreditMemo"));
    follow.watch(run);
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 1);
    ASSERT_TRUE(run.gone());
    ASSERT_EQ(follow.seen.size(), 1u);
    EXPECT_TRUE(follow.seen[0].askerGone);
    EXPECT_EQ(follow.seen[0].params.value("CreditMemoNo").toInt(), 57);
    EXPECT_EQ(follow.seen[0].params.value("EmailAddress").toString(), "buyer@acme.test");
}
