/*
 * Runs the purchase consolidation and purchase history reports on orders written to a test
 * database, and checks the printed texts, the job names and the globals left behind. Each test
 * builds its own Purchases, whose constructor writes the settings and sets the globals before an
 * order is added. The orders and receipts come next, then a run over a date range, and lines()
 * picks one control's texts out of the pages for comparison. Quantities are mostly powers of two,
 * so a sum tells which lines went into it.
 */
#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"

using namespace report_tests;
using files::Level;

namespace {

// Days are plain integers, so March31 + 1 is 1 April, the first day outside the range march()
// gives.
const std::int32_t March1 = picture::date(2026, 3, 1);
const std::int32_t March2 = picture::date(2026, 3, 2);
const std::int32_t March31 = picture::date(2026, 3, 31);

// Purchase orders of a few vendors, their lines, their receipts.
struct Purchases : Program {
    Purchases()
    {
        // The reports ask for their dates in a prompt, so the prompts are registered before one is
        // started.
        routines::registerPrompts(runtime::Runtime::get());
        setRep();
        writeCompany();
        data::GLO().PrintPreview = 1;
        data::GLO().QBEFilter = "";
        // Starts at a value other than 0, so that a later check for 0 shows the report cleared it.
        data::GLO().StartUp = 7;
    }

    struct Line {
        const char* stockNo;
        const char* partNo;
        double quantity;
    };
    // An order of one vendor and day; each line costs 2 a unit.
    void order(int no, const char* vendor, std::int32_t day, std::vector<Line> lines, bool voided = false)
    {
        add<data::PurOrder>([&](data::PurOrder& o) {
            o.POrderNo = no;
            o.Vendor = vendor;
            o.Date = day;
            // Only the order carries the void flag. Its lines look like those of a live order, so
            // a report has to consult the order to leave them out.
            o.VoidPurchaseOrder = voided;
        });
        int item = 0;
        for (const Line& l : lines)
            add<data::PurDescription>([&](data::PurDescription& d) {
                d.PurOrderNo = no;
                // Numbered from 1 within the order, which keeps two lines of the same stock number
                // apart as records.
                d.ItemNo = ++item;
                d.Vendor = vendor;
                d.ACCOUNTNO = "AC-7";
                d.Date = day;
                d.Month = picture::month(day);
                d.StockNo = l.stockNo;
                d.PARTNO = l.partNo;
                d.DESCRIPTION = std::string("Item ") + l.stockNo;
                d.QUANTITY = l.quantity;
                d.COST = 2;
                // Cost totals are therefore twice the quantity totals: 15 units print as 30.00.
                d.AMOUNTCOST = 2 * l.quantity;
            });
    }

    // Ties a received date to an order and a stock number. The order need not contain that item,
    // which the receipt of "X" relies on.
    void receipt(int order, const char* stockNo, std::int32_t day)
    {
        add<data::Ststrend>([&](data::Ststrend& s) {
            s.PORDERNO = order;
            s.STOCKNO = stockNo;
            s.DateReceived = day;
        });
    }

    // Both end days count: an order of March31 prints, one of March31 + 1 does not.
    reportkit::PageList march(const char* procedure, QString* job = nullptr)
    {
        return run(procedure, nullptr, job, March1, March31);
    }
};

QString day(std::int32_t d)
{
    return picture::format(u"@d2", double(d)).trimmed();
}

// By date: one line per item and date, two lines of it summed; void orders
// never count. By vendor over the tags, the same per vendor.
TEST(PurchaseConsolidations, byDateAndByTaggedVendor)
{
    Purchases p;
    p.add<data::Vendor>([](data::Vendor& v) { v.Vendor_ = "Acme"; });
    p.add<data::Vendor>([](data::Vendor& v) { v.Vendor_ = "Bolt"; });
    // Item A on 1 March sums to 1 + 2 = 3 and B is 4; with Bolt's 8 the total is 15. The voided 16
    // and the 32 of 1 April would show at once.
    p.order(1, "Acme", March1, {{"A", "P-A", 1}, {"A", "P-A", 2}, {"B", "P-B", 4}});
    p.order(2, "Bolt", March2, {{"A", "P-A", 8}});
    p.order(3, "Acme", March2, {{"A", "P-A", 16}}, true);
    p.order(4, "Acme", March31 + 1, {{"A", "P-A", 32}});
    QString job;
    const reportkit::PageList byDate = p.march("Prn:PurOrderConsolidationIndividualDate", &job);
    EXPECT_EQ(job, "PurchaseOrderItemConsolidationList");
    EXPECT_EQ(lines(byDate, "PUD:Date"), (QStringList{day(March1), day(March2)}));
    EXPECT_EQ(lines(byDate, "QUANTITYStock"), (QStringList{"3.00", "4.00", "8.00"}));
    EXPECT_EQ(lines(byDate, "QUANTITYTotal"), QStringList{"15.00"});
    EXPECT_EQ(lines(byDate, "AMOUNTCOSTTotal"), QStringList{"30.00"});
    testing_support::expectGolden("purorderconsolidationindividualdate", byDate);

    {
        data::Context ctx(p.tw.world());
        data::SETTAGPOS_(ctx, 6, "Acme");
        // Bolt is tagged in table 5, not the vendors' table 6, so its 8 units must stay out and
        // the total is 3 + 4 = 7.
        data::SETTAGPOS_(ctx, 5, "Bolt");
    }
    const reportkit::PageList byVendor = p.march("Prn:PurOrderConsolidationVendor", &job);
    EXPECT_EQ(job, "PurchaseOrderItemConsolidationListVendor");
    EXPECT_EQ(lines(byVendor, "VEN:Vendor"), QStringList{"Acme"});
    EXPECT_EQ(lines(byVendor, "PUD:StockNo"), (QStringList{"A", "B"}));
    EXPECT_EQ(lines(byVendor, "QUANTITYStock"), (QStringList{"3.00", "4.00"}));
    EXPECT_EQ(lines(byVendor, "QUANTITYTotal"), QStringList{"7.00"});
    EXPECT_EQ(data::GLO().StartUp, 0);
    data::Context ctx(p.tw.world());
    EXPECT_EQ(data::CNTTAGPOS_(ctx, 6), 0);
    EXPECT_EQ(data::CNTTAGPOS_(ctx, 5), 1) << "another table's tag stays";
    testing_support::expectGolden("purorderconsolidationvendor", byVendor);
}

// Whole months across years, each month's part once, a blank part number
// keeping its items apart; "Annual" stands in GLO:SelectString only while the
// prompt is open.
TEST(PurchaseConsolidations, annualMonthsAndParts)
{
    using picture::date;
    Purchases p;
    p.order(1, "Acme", date(2025, 10, 31), {{"A", "P-A", 1}});
    p.order(2, "Acme", date(2025, 11, 2), {{"A", "P-A", 2}, {"C", "", 4}});
    p.order(3, "Acme", date(2025, 11, 3), {{"B", "P-B", 8}, {"D", "", 16}});
    p.order(4, "Acme", date(2025, 11, 20), {{"A", "P-A", 32}});
    p.order(5, "Acme", date(2026, 2, 28), {{"A", "P-A", 64}});
    p.order(6, "Acme", date(2026, 2, 28), {{"A", "P-A", 128}}, true);
    p.order(7, "Acme", date(2026, 3, 1), {{"A", "P-A", 256}});
    // An old value shows that the report itself writes "Annual", and that it blanks the global
    // afterwards rather than restoring it.
    data::GLO().SelectString = "Earlier";
    // Started by hand instead of through march(), because the global has to be read while the
    // prompt is still open.
    StartedRun r(QStringLiteral("Prn:PurOrderConsolidationAnnually"));
    ASSERT_TRUE(settleUntil([] { return datePrompt() != nullptr; }));
    EXPECT_EQ(data::GLO().SelectString.qstr().trimmed(), "Annual");
    // Mid-month ends widen to 1 November and 28 February, so the 2 units of 2 November count while
    // 31 October and 1 March, one day outside, do not.
    answerDates(datePrompt(), date(2025, 11, 15), date(2026, 2, 1));
    ASSERT_TRUE(r.previewed());
    EXPECT_EQ(data::GLO().SelectString.qstr().trimmed(), "");
    const reportkit::PageList& pages = r.pages;
    EXPECT_EQ(lines(pages, "MONTHANDYEAR"), (QStringList{"November 2025", "February 2026"}));
    // Blank part numbers sort first, and C and D stay two lines although both are blank. A sums 2
    // + 32 = 34, and November comes to 4 + 16 + 34 + 8 = 62.
    EXPECT_EQ(lines(pages, "PUD:StockNo"), (QStringList{"C", "D", "A", "B", "A"}));
    EXPECT_EQ(lines(pages, "QUANTITYStock"), (QStringList{"4.00", "16.00", "34.00", "8.00", "64.00"}));
    EXPECT_EQ(lines(pages, "QUANTITYMonth"), (QStringList{"62.00", "64.00"}));
    EXPECT_EQ(lines(pages, "QUANTITYTotal"), QStringList{"126.00"});
    // With no procedure object the title is empty, so the check fails instead of dereferencing
    // null.
    EXPECT_EQ(r.proc ? r.proc->job().title : QString(), "PurchaseOrderItemConsolidationListAnnual");
    testing_support::expectGolden("purorderconsolidationannually", pages);
}

// Each line's received date is its own item's in the order (blank when that
// item never came); hidden costs take the unit cost too.
TEST(PurchaseHistories, theItemsPurchasesWithTheirReceipts)
{
    Purchases p;
    {
        data::Context ctx(p.tw.world());
        // Changes the row setRep() wrote in the constructor; an UPDATE that matches no row would
        // also return SQLITE_OK.
        ASSERT_EQ(ctx.connection().exec(files::Store::Data, "UPDATE \"SetRep\" SET \"HIDECOSTREPORTS\" = 1"),
                  SQLITE_OK);
    }
    p.order(1, "Acme", March1, {{"B", "P-B", 1}, {"A", "P-A", 2}});
    p.order(2, "Bolt", March2, {{"A", "P-A", 4}});
    p.order(3, "Bolt", March2, {{"a", "P-A", 8}});
    // B's receipt has another day and is written first, so a lookup by order number alone would
    // print 2 March beside A.
    p.receipt(1, "B", March2);
    p.receipt(1, "A", March31);
    // Order 2 received only "X", so its line of A has a blank date. Order 3 has no receipt, which
    // leaves one date for three lines.
    p.receipt(2, "X", March2);
    struct Case {
        const char* procedure;
        const char* job;
        QStringList vendors;
        QStringList received;
    };
    const Case cases[] = {
        {"Prn:InventoryVendorHistorybyVendor",
         "InventoryVendorHistoryByVendor",
         {"Acme", "Bolt", "Bolt"},
         {day(March31)}},
        {"Prn:InventoryVendorHistorybyDate", "InventoryVendorHistoryByDate", {"Acme", "Bolt", "Bolt"}, {day(March31)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // Set for each pass, since the report before it leaves StartUp at 0. The upper-case "A"
        // also has to find order 3's "a".
        data::GLO().StockNo = "A";
        data::GLO().StartUp = 7;
        QString job;
        const reportkit::PageList pages = p.march(c.procedure, &job);
        EXPECT_EQ(job, c.job);
        EXPECT_EQ(lines(pages, "PUD:Vendor"), c.vendors);
        EXPECT_EQ(lines(pages, "PUD:PurOrderNo"), (QStringList{"00000001", "00000002", "00000003"}));
        EXPECT_EQ(lines(pages, "DATERECEIVED"), c.received);
        EXPECT_TRUE(lines(pages, "PUD:COST").isEmpty());
        EXPECT_TRUE(lines(pages, "PUD:AMOUNTCOST").isEmpty());
        EXPECT_EQ(data::GLO().StartUp, 0);
        // Dropping the four characters of "Prn:" and lowering the case gives the golden name, such
        // as "inventoryvendorhistorybydate".
        testing_support::expectGolden(QString::fromLatin1(c.procedure).mid(4).toLower(), pages);
    }
}

// The vendor name matches in any case: "ACME" finds "Acme" and "acme". The items print by stock
// number although B was written before A, and 2 + 1 + 8 = 11 units cost 22; Bolt's 4 and the 16 of
// 1 April stay out.
TEST(PurchaseHistories, theVendorsPurchases)
{
    Purchases p;
    p.order(1, "Acme", March1, {{"B", "P-B", 1}, {"A", "P-A", 2}});
    p.order(2, "Bolt", March2, {{"A", "P-A", 4}});
    p.order(3, "acme", March31, {{"C", "P-C", 8}});
    p.order(4, "Acme", March31 + 1, {{"C", "P-C", 16}});
    data::GLO().VendorName = "ACME";
    QString job;
    const reportkit::PageList pages = p.march("Prn:VendorInventoryHistory", &job);
    EXPECT_EQ(job, "VendorInventoryHistory");
    EXPECT_EQ(lines(pages, "PUD:StockNo"), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(lines(pages, "QUANTITYTotal"), QStringList{"11.00"});
    EXPECT_EQ(lines(pages, "AMOUNTCOSTTotal"), QStringList{"22.00"});
    EXPECT_EQ(data::GLO().StartUp, 0);
    testing_support::expectGolden("vendorinventoryhistory", pages);
}

} // namespace
