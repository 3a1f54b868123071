/*
 * Runs the sales consolidation and sales history reports on invoices written to a test database,
 * and checks printed texts, totals, job names and what a run leaves in the tags and globals. Sales
 * prepares the settings and writes items, customers, invoices and tags; a report then runs over a
 * date range, and lines() picks one control's texts out of the pages. A completed consolidation
 * run over tags removes them, so a test that runs several reports tags again before each. Line
 * fields that sale() does not fill, such as category and vendor, are set by SQL between writing
 * and running.
 */
#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"

using namespace report_tests;
using files::Level;

namespace {

// Days are plain integers: March31 + 1 is 1 April, and March1 + i is i days later.
const std::int32_t March1 = picture::date(2026, 3, 1);
const std::int32_t March2 = picture::date(2026, 3, 2);
const std::int32_t March3 = picture::date(2026, 3, 3);
const std::int32_t March31 = picture::date(2026, 3, 31);

// Invoice lines of a few items and customers; each invoice carries its
// lines' date and customer.
struct Sales : Program {
    Sales()
    {
        // The reports open a date prompt, so the prompts have to be registered before a run
        // starts.
        routines::registerPrompts(runtime::Runtime::get());
        setRep();
        writeCompany();
        data::GLO().PrintPreview = 1;
        data::GLO().QBEFilter = "";
        // A value other than 0, so that the tests can tell a report that clears the launch mode
        // from one that leaves it alone.
        data::GLO().StartUp = 7;
    }

    // Writes a stock record with a fixed category, package size and vendor. sale() neither looks
    // the item up nor copies these onto its lines, so a test may sell an item that has no stock
    // record.
    void item(const char* no, const char* description)
    {
        add<data::Stock>([&](data::Stock& s) {
            s.StockNo = no;
            s.Description = description;
            s.Catagory = "Tools";
            s.PackageSize = "Each";
            s.Vendor = "Acme Supply";
        });
    }

    void customer(const char* no, const char* first, const char* last, const char* company)
    {
        add<data::Customer>([&](data::Customer& c) {
            c.CustomerNo = no;
            c.FName = first;
            c.LName = last;
            c.Company = company;
            // Trimming drops the blank left by a missing last name: "Bob" and "" give "Bob", not
            // "Bob ".
            c.Customer_ = (QString::fromLatin1(first) + " " + last).trimmed().toStdString();
        });
    }

    // Quote and Void become flags on the invoice record, Draft is marked by SQL after the lines
    // are written, and Sold sets nothing.
    enum Kind { Sold, Quote, Void, Draft };
    // An invoice of one line after another: quantity × price, less nothing
    // (the discount is noted apart, as the line form keeps it).
    void sale(int invoiceNo, const char* customerNo, std::int32_t day, Kind kind,
              std::vector<std::tuple<const char*, double, double, double>> lines)
    {
        add<data::Invoice>([&](data::Invoice& i) {
            i.InvoiceNo = invoiceNo;
            i.CustomerNo = customerNo;
            i.Date = day;
            i.Year = picture::year(day);
            i.Month = picture::month(day);
            i.Quotes = kind == Quote;
            i.VoidInvoice = kind == Void;
        });
        // Item numbers run from 1 within the invoice, so invoice and item number together find one
        // line again later.
        int itemNo = 0;
        for (const auto& [stockNo, quantity, price, discount] : lines)
            add<data::Description>([&](data::Description& d) {
                d.InvoiceNo = invoiceNo;
                d.ItemNo = ++itemNo;
                d.StockNo = stockNo;
                d.CustomerNo = customerNo;
                d.Date = day;
                d.DESCRIPTION = std::string("Item ") + stockNo;
                d.QUANTITY = quantity;
                d.PRICE = price;
                // A fixed unit cost of 4 makes the profit easy to follow: at a price of 10 each
                // unit earns 6.
                d.COST = 4;
                // Stored before the discount: 2 at 10 with a discount of 3 is kept as 20 and 3,
                // and it is up to the report whether it prints 17.
                d.AMOUNT = quantity * price;
                d.DISCOUNTAMOUNT = discount;
            });
        if (kind == Draft) {
            // Marks the invoice as a draft directly in its table, under the station number of a
            // connection to the same test world.
            data::Context own(tw.world());
            const std::string sql =
                "UPDATE \"Invoice\" SET \"_draft\" = 1, \"_station\" = " + std::to_string(own.connection().station()) +
                " WHERE \"InvoiceNo\" = " + std::to_string(invoiceNo);
            // A failed ASSERT returns from sale() only, not from the calling test, and it needs a
            // function returning void.
            ASSERT_EQ(own.connection().exec(files::Store::Data, sql), SQLITE_OK);
        }
    }

    // Tags records by their key text. The tests use table 1 with customer numbers, 5 with stock
    // numbers and 6 with vendor names.
    void tag(int table, std::initializer_list<const char*> positions)
    {
        data::Context ctx(tw.world());
        for (const char* p : positions)
            data::SETTAGPOS_(ctx, table, p);
    }

    // Counts through a context opened for the call, so the answer is the state after the run that
    // has just ended.
    int tags(int table)
    {
        data::Context ctx(tw.world());
        return data::CNTTAGPOS_(ctx, table);
    }

    // Runs a report with 1 to 31 March 2026 as its dates; job, when given, receives the job name.
    reportkit::PageList march(const char* procedure, QString* job = nullptr)
    {
        return run(procedure, nullptr, job, March1, March31);
    }
};

// Builds the expected dates with the "@d2" picture, trimmed so that padding does not enter the
// comparison.
QStringList dates(std::initializer_list<std::int32_t> days)
{
    QStringList out;
    for (std::int32_t d : days)
        out << picture::format(u"@d2", double(d)).trimmed();
    return out;
}

// Item A sold on three dates to C1, and once on each kind of invoice that
// is no sale; item C is tagged and sold nowhere, item B sold untagged.
void threeDates(Sales& s)
{
    s.item("A", "Item A");
    s.item("B", "Item B");
    s.item("C", "Item C");
    s.customer("C1", "Ann", "Smith", "Smith & Sons");
    // B is sold here but not tagged below, so its 5 units must be missing from the tagged reports.
    s.sale(1, "C1", March1, Sales::Sold, {{"A", 1, 10, 0}, {"B", 5, 1, 0}});
    s.sale(2, "C1", March2, Sales::Sold, {{"A", 2, 10, 0}});
    s.sale(3, "C1", March3, Sales::Sold, {{"A", 3, 10, 0}});
    // The quantities from 100 up dwarf the real 1 + 2 + 3 = 6, so one quote, void, draft or April
    // invoice counted by mistake is plain in the total.
    s.sale(4, "C1", March2, Sales::Quote, {{"A", 100, 10, 0}});
    s.sale(5, "C1", March2, Sales::Void, {{"A", 200, 10, 0}});
    s.sale(6, "C1", March2, Sales::Draft, {{"A", 300, 10, 0}});
    s.sale(7, "C1", March31 + 1, Sales::Sold, {{"A", 400, 10, 0}});
    s.tag(5, {"A", "C"});
}

// Three lines by date, one summed line by stock number (an unmarked number
// prints after a blank the page does not show); the totals are the
// printed lines' sums; quotes, voids, drafts and other dates never count;
// the tags go after the run.
TEST(SalesConsolidations, anItemSoldOnThreeDates)
{
    Sales s;
    threeDates(s);
    QString job;
    const reportkit::PageList byDate = s.march("Prn:InventoryConsolidationIndividualDate", &job);
    EXPECT_EQ(job, "InventorySoldConsolidationListDate");
    EXPECT_EQ(lines(byDate, "DEC:Date"), dates({March1, March2, March3}));
    EXPECT_EQ(lines(byDate, "STOCKNO"), (QStringList{"A", "A", "A"}));
    EXPECT_EQ(lines(byDate, "QUANTITYStock"), (QStringList{"1.00", "2.00", "3.00"}));
    // Amount less cost per date: 1 × 10 - 1 × 4 = 6, then 20 - 8 = 12 and 30 - 12 = 18.
    EXPECT_EQ(lines(byDate, "PROFITStock"), (QStringList{"6.00", "12.00", "18.00"}));
    EXPECT_EQ(s.tags(5), 0);
    testing_support::expectGolden("inventoryconsolidationindividualdate", byDate);

    // The first run removed the tags, so the next one needs them set again. C has no sales and
    // must not print a line.
    s.tag(5, {"A", "C"});
    const reportkit::PageList byStock = s.march("Prn:InventoryConsolidationStockNo");
    EXPECT_EQ(lines(byStock, "STOCKNO"), QStringList{"A"});
    EXPECT_EQ(lines(byStock, "QUANTITYStock"), QStringList{"6.00"});
    // Six units at a cost of 4 make 24 and at a price of 10 make 60, which leaves the profit total
    // of 36 checked below.
    EXPECT_EQ(lines(byStock, "COSTStock"), QStringList{"24.00"});
    EXPECT_EQ(lines(byStock, "AMOUNTStock"), QStringList{"60.00"});
    // Both layouts group the same lines differently, so their totals have to agree.
    for (const reportkit::PageList* pages : {&byDate, &byStock}) {
        EXPECT_EQ(lines(*pages, "QUANTITYTotal"), QStringList{"6.00"});
        EXPECT_EQ(lines(*pages, "COSTTotal"), QStringList{"24.00"});
        EXPECT_EQ(lines(*pages, "AMOUNTTotal"), QStringList{"60.00"});
        EXPECT_EQ(lines(*pages, "PROFITTotal"), QStringList{"36.00"});
        EXPECT_EQ(lines(*pages, "totalsLegend"), QStringList{"*Totals include any discount on this item."});
    }
    testing_support::expectGolden("inventoryconsolidationstockno", byStock);

    s.tag(5, {"A", "C"});
    const reportkit::PageList withCustomers = s.march("Prn:InventoryConsolidationStockNoWCustomer");
    // The customer layout keeps one line per invoice, with the number padded to eight digits, and
    // sums them once under the item.
    EXPECT_EQ(lines(withCustomers, "DEC:InvoiceNo"), (QStringList{"00000001", "00000002", "00000003"}));
    EXPECT_EQ(lines(withCustomers, "FULLNAME"), (QStringList{"Ann Smith", "Ann Smith", "Ann Smith"}));
    EXPECT_EQ(lines(withCustomers, "QUANTITYItem"), QStringList{"6.00"});
    EXPECT_EQ(lines(withCustomers, "AMOUNTItem"), QStringList{"60.00"});
    EXPECT_EQ(lines(withCustomers, "STO:Vendor"), QStringList{"Acme Supply"});
    // No line of A has a discount, so the note must not appear.
    EXPECT_TRUE(lines(withCustomers, "DISCOUNTNOTE").isEmpty());
    EXPECT_EQ(s.tags(5), 0);
    testing_support::expectGolden("inventoryconsolidationstocknowcustomer", withCustomers);
}

// Across the tags, by date and then by the tags' order: each date's items
// print once, whatever order their lines were written in.
TEST(SalesConsolidations, theDateReportWalksTheTagsByDate)
{
    Sales s;
    s.item("A", "Item A");
    s.item("B", "Item B");
    s.customer("C1", "Ann", "Smith", "");
    s.customer("C2", "Bob", "Jones", "");
    // The latest date is written first and B comes before A within invoice 2, so neither the
    // writing order nor the invoice number gives the expected result.
    s.sale(1, "C2", March3, Sales::Sold, {{"A", 1, 10, 0}});
    s.sale(2, "C1", March1, Sales::Sold, {{"B", 2, 10, 0}, {"A", 3, 10, 0}});
    s.sale(3, "C2", March2, Sales::Sold, {{"B", 4, 10, 0}});
    s.sale(4, "C1", March1, Sales::Sold, {{"B", 5, 10, 0}});
    // Tagged B before A, yet A prints first on 1 March: the tags are walked by their position, not
    // in the order they were set.
    s.tag(5, {"B", "A"});
    const reportkit::PageList pages = s.march("Prn:InventoryConsolidationIndividualDate");
    EXPECT_EQ(lines(pages, "DEC:Date"), dates({March1, March2, March3}));
    EXPECT_EQ(lines(pages, "STOCKNO"), (QStringList{"A", "B", "B", "A"}));
    // On 1 March A is 3 and B is 2 + 5 = 7 from two invoices. B's 4 on 2 March and A's 1 on 3
    // March are groups of their own, 15 in all.
    EXPECT_EQ(lines(pages, "QUANTITYStock"), (QStringList{"3.00", "7.00", "4.00", "1.00"}));
    EXPECT_EQ(lines(pages, "QUANTITYTotal"), QStringList{"15.00"});
}

// A group whose first line is discounted and whose last is not still shows
// the mark and the note; the next group starts without them.
TEST(SalesConsolidations, aDiscountAnywhereInTheGroupMarksIt)
{
    Sales s;
    s.item("A", "Item A");
    s.item("B", "Item B");
    s.customer("C1", "Ann", "Smith", "");
    // The discounted line comes first in each group and an undiscounted one follows, so a mark
    // taken from the last line alone would be lost.
    s.sale(1, "C1", March1, Sales::Sold, {{"A", 1, 10, 2}, {"B", 1, 10, 1}});
    s.sale(2, "C1", March1, Sales::Sold, {{"A", 1, 10, 0}, {"B", 1, 10, 0}});
    // Undiscounted on a date of its own: by date A prints once more without the mark, while by
    // stock number it joins the marked group.
    s.sale(3, "C1", March2, Sales::Sold, {{"A", 1, 10, 0}});
    struct Case {
        const char* procedure;
        int table;
        const char* control;
        QStringList shown;
    };
    const QString note = "Totals include any discount on this item.";
    // The date report has a third group, the unmarked A of 2 March. The customer's date report
    // prints its note only once, for A on 1 March, because B has no stock record or no further
    // note is expected there.
    const Case cases[] = {
        {"Prn:InventoryConsolidationStockNo", 5, "STOCKNO", {"*A", "*B"}},
        {"Prn:InventoryConsolidationIndividualDate", 5, "STOCKNO", {"*A", "*B", "A"}},
        {"Prn:InventoryConsolidationStockNoWCustomer", 5, "DISCOUNTNOTE", {note, note}},
        {"Prn:InventoryConsolidationCustomer", 1, "STOCKNO", {"*A", "*B"}},
        {"Prn:InventoryConsolidationCustomerByDate", 1, "DISCOUNTNOTE", {"Totals include discount on this item."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // Each run removes its tags, so each case sets its own: customer C1 for table 1, items A
        // and B for table 5.
        s.tag(c.table, {c.table == 5 ? "A" : "C1"});
        if (c.table == 5)
            s.tag(5, {"B"});
        EXPECT_EQ(lines(s.march(c.procedure), c.control), c.shown);
    }
}

// Per customer: one summed line per item in the customer report; under each
// date one line per item in the date report, two lines of one item on one
// date summed into it. Names by last name, else the company.
TEST(SalesConsolidations, taggedCustomersByItemAndByDate)
{
    Sales s;
    s.item("A", "Item A");
    s.customer("C1", "Ann", "Smith", "Smith & Sons");
    // Without a last name the report falls back on the company, so this customer prints as "Jones
    // Ltd" although a first name is present.
    s.customer("C2", "Bob", "", "Jones Ltd");
    s.customer("C3", "Cy", "Young", "");
    s.sale(1, "C1", March1, Sales::Sold, {{"A", 1, 10, 0}, {"A", 2, 10, 0}});
    s.sale(2, "C1", March2, Sales::Sold, {{"A", 4, 10, 0}});
    s.sale(3, "C2", March2, Sales::Sold, {{"A", 8, 10, 0}});
    s.sale(4, "C2", March2, Sales::Void, {{"A", 16, 10, 0}});
    // C3 has a sale in the range but no tag, so these 32 units must not reach a total.
    s.sale(5, "C3", March2, Sales::Sold, {{"A", 32, 10, 0}});
    s.tag(1, {"C1", "C2"});
    QString job;
    const reportkit::PageList byItem = s.march("Prn:InventoryConsolidationCustomer", &job);
    EXPECT_EQ(job, "InventorySoldConsolidationListCustomerName");
    EXPECT_EQ(lines(byItem, "CUSTOMERNAME"), (QStringList{"Ann Smith", "Jones Ltd"}));
    // C1 bought 1 + 2 + 4 = 7 and C2 bought 8, so the total is 15 without the voided 16.
    EXPECT_EQ(lines(byItem, "QUANTITYStock"), (QStringList{"7.00", "8.00"}));
    EXPECT_EQ(lines(byItem, "QUANTITYCustomer"), (QStringList{"7.00", "8.00"}));
    EXPECT_EQ(lines(byItem, "QUANTITYTotal"), QStringList{"15.00"});
    // This legend prints even though no line here has a discount; the date report below prints
    // none.
    EXPECT_EQ(lines(byItem, "totalsLegend"), QStringList{"*Totals include discount on this item."});
    EXPECT_EQ(s.tags(1), 0);
    testing_support::expectGolden("inventoryconsolidationcustomer", byItem);

    s.tag(1, {"C1", "C2"});
    const reportkit::PageList byDate = s.march("Prn:InventoryConsolidationCustomerByDate", &job);
    EXPECT_EQ(job, "InventorySoldConsolidationListCustomerDate");
    // 2 March stands twice because each customer has date groups of its own.
    EXPECT_EQ(lines(byDate, "DEC:Date"), dates({March1, March2, March2}));
    // C1's two lines of 1 March merge into 1 + 2 = 3, while its 4 of 2 March stays apart.
    EXPECT_EQ(lines(byDate, "QUANTITYStock"), (QStringList{"3.00", "4.00", "8.00"}));
    EXPECT_EQ(lines(byDate, "AMOUNTStock"), (QStringList{"30.00", "40.00", "80.00"}));
    EXPECT_EQ(lines(byDate, "QUANTITYCustomer"), (QStringList{"7.00", "8.00"}));
    EXPECT_EQ(lines(byDate, "QUANTITYTotal"), QStringList{"15.00"});
    EXPECT_TRUE(lines(byDate, "totalsLegend").isEmpty());
    testing_support::expectGolden("inventoryconsolidationcustomerbydate", byDate);
}

// A cancelled prompt prints nothing and keeps the tags for the next try.
TEST(SalesConsolidations, aCancelledPromptKeepsTheTags)
{
    Sales s;
    threeDates(s);
    // Started directly, because march() would answer the prompt that this test has to cancel.
    StartedRun cancelled(QStringLiteral("Prn:InventoryConsolidationStockNo"));
    ASSERT_TRUE(settleUntil([] { return datePrompt() != nullptr; }));
    // The button is found by its object name, so the test does not depend on its caption.
    QTest::mouseClick(datePrompt()->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(cancelled.ended());
    EXPECT_TRUE(cancelled.pages.empty());
    // Both tags, A and C, are still there, although C has no sales.
    EXPECT_EQ(s.tags(5), 2);
}

// The customer's lines of the range, whatever the number's case, net of
// their discounts, with serial numbers and a special item's components;
// quotes and voids are no sales.
TEST(SalesHistories, theCustomersLines)
{
    Sales s;
    s.item("A", "Item A");
    s.customer("C1", "Ann", "Smith", "Smith & Sons");
    // A prints as 2 × 10 - 3 = 17 and K as 50, which gives the total of 67 for 3 units.
    s.sale(1, "C1", March1, Sales::Sold, {{"A", 2, 10, 3}, {"K", 1, 50, 0}});
    s.sale(2, "C1", March2, Sales::Quote, {{"A", 100, 10, 0}});
    s.sale(3, "C1", March2, Sales::Void, {{"A", 200, 10, 0}});
    // Another customer's sale, large enough to show in the total if the customer filter failed.
    s.sale(4, "C2", March2, Sales::Sold, {{"A", 400, 10, 0}});
    {
        data::Context ctx(s.tw.world());
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        ASSERT_EQ(ctx.connection().exec(files::Store::Data,
                                        "UPDATE \"Description\" SET \"SERIALNO\" = 'SN-9' WHERE \"StockNo\" = 'A'"
                                        " AND \"InvoiceNo\" = 1"),
                  SQLITE_OK);
        // Marks K as a special item, which makes the report list the components written below for
        // the same stock number.
        ASSERT_EQ(ctx.connection().exec(files::Store::Data,
                                        "UPDATE \"Description\" SET \"SPECIALITEM\" = 'S' WHERE \"StockNo\" = 'K'"),
                  SQLITE_OK);
    }
    for (const char* part : {"P1", "P2", "P3"})
        s.add<data::Special>([&](data::Special& sp) {
            sp.StockNo = "K";
            sp.STOCKNO1 = part;
            sp.DESCRIPTION = std::string("Part ") + part;
            sp.AMOUNT = 2;
        });
    // Lower case on purpose: the report has to find the lines stored under "C1".
    data::GLO().CustomerNo = "c1";
    QString job;
    const reportkit::PageList pages = s.march("Prn:CustomerInventoryHistory", &job);
    EXPECT_EQ(job, "CustomerInventoryHistory");
    EXPECT_EQ(lines(pages, "DEC:StockNo"), (QStringList{"A", "K"}));
    EXPECT_EQ(lines(pages, "DEC:AMOUNT"), (QStringList{"17.00", "50.00"}));
    // The serial number prints through the description control as a line of its own, below the
    // item's description.
    EXPECT_EQ(lines(pages, "DEC:DESCRIPTION"), (QStringList{"Item A", "Serial #: SN-9", "Item K"}));
    EXPECT_EQ(lines(pages, "DISCOUNTTOTALSTRING"), QStringList{"Totals include discount on this item."});
    // The three components print once, between one start and one end marker. Their amounts of 2 do
    // not enter the quantity total, which stays 2 + 1 = 3.
    EXPECT_EQ(lines(pages, "SPE:STOCKNO1"), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(lines(pages, "SpecialStart").size(), 1);
    EXPECT_EQ(lines(pages, "SpecialEnd").size(), 1);
    EXPECT_EQ(lines(pages, "CUSTOMERNAME"), QStringList{"Ann Smith"});
    EXPECT_EQ(lines(pages, "QUANTITYTotal"), QStringList{"3.00"});
    EXPECT_EQ(lines(pages, "AMOUNTTotal"), QStringList{"67.00"});
    EXPECT_EQ(data::GLO().StartUp, 7) << "this history leaves the launch mode alone";
    testing_support::expectGolden("customerinventoryhistory", pages);

    data::Context ctx(s.tw.world());
    ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
    // Invoice and item number form the key, so both are set before the fetch; together they name
    // the first line of invoice 1.
    ctx.DEC.InvoiceNo = 1;
    ctx.DEC.ItemNo = 1;
    ASSERT_EQ(ctx.Access.Description.fetch(data::Description::InvoiceNo_Key), Level::Benign);
    // The report prints 17 and a serial number line, so this makes sure that neither was written
    // back to the stored record.
    EXPECT_DOUBLE_EQ(ctx.DEC.AMOUNT, 20) << "printed net, stored as it was";
    EXPECT_EQ(ctx.DEC.DESCRIPTION.qstr(), "Item A");
}

// One item's sales by customer or by date, each under its own job name; the
// launch mode goes as either ends.
TEST(SalesHistories, theItemsSalesByCustomerAndByDate)
{
    Sales s;
    s.item("A", "Item A");
    s.customer("C1", "Ann", "Smith", "");
    s.customer("C2", "Bob", "Jones", "");
    // Bob buys first and Ann later, so customer order and date order are opposite and each
    // report's sorting can be told from the other's.
    s.sale(1, "C2", March1, Sales::Sold, {{"A", 1, 10, 0}});
    s.sale(2, "C1", March3, Sales::Sold, {{"A", 2, 10, 0}});
    s.sale(3, "C1", March2, Sales::Quote, {{"A", 4, 10, 0}});
    // The same customer and month but another item, which must not print in A's history.
    s.sale(4, "C1", March2, Sales::Sold, {{"B", 8, 10, 0}});
    struct Case {
        const char* procedure;
        const char* job;
        QStringList customers;
    };
    const Case cases[] = {
        {"Prn:InventorySoldHistorybyCustomer", "InventorySoldHistoryByCustomer", {"Ann Smith", "Bob Jones"}},
        {"Prn:InventorySoldHistorybyDate", "InventorySoldHistoryByDate", {"Bob Jones", "Ann Smith"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // Given in lower case to show that the stock number matches in any case.
        data::GLO().StockNo = "a";
        // Set for each pass, because the report before it leaves the launch mode at 0.
        data::GLO().StartUp = 7;
        QString job;
        const reportkit::PageList pages = s.march(c.procedure, &job);
        EXPECT_EQ(job, c.job);
        EXPECT_EQ(lines(pages, "CUS:Customer"), c.customers);
        EXPECT_EQ(lines(pages, "DEC:StockNo"), QStringList{"A"});
        EXPECT_EQ(data::GLO().StartUp, 0);
        // The golden name is the procedure name without "Prn:", in lower case.
        testing_support::expectGolden(QString::fromLatin1(c.procedure).mid(4).toLower(), pages);
    }
}

} // namespace

namespace {

// Printed straight to the settings' printer: the PDF reads back with every
// item's block, its lines over two pages, and the discount note.
TEST(SalesConsolidations, printsToPdf)
{
    Sales s;
    s.item("A", "Item A");
    s.item("B", "Item B, a long description that wraps over more than one line of its column in the item's block");
    s.customer("C1", "Ann", "Smith", "");
    // i % 20 keeps the days between 1 and 20 March, so all 30 invoices are in range. Only invoice
    // 3 has a discount, which is enough to bring the note.
    for (int i = 1; i <= 30; ++i)
        s.sale(i, "C1", March1 + i % 20, Sales::Sold, {{"A", 1, 10, i == 3 ? 1.0 : 0.0}, {"B", 2, 5, 0}});
    s.tag(5, {"A", "B"});
    // Without the preview the run goes straight to the printer, so the test reads the delivered
    // pages and the PDF instead of previewed ones.
    data::GLO().PrintPreview = 0;
    StartedRun r(QStringLiteral("Prn:InventoryConsolidationStockNoWCustomer"));
    ASSERT_TRUE(settleUntil([] { return datePrompt() != nullptr; }));
    answerDates(datePrompt(), March1, March31);
    ASSERT_TRUE(r.ended());
    EXPECT_EQ(r.response, 1);
    // Checked with ASSERT because back() on an empty list is undefined.
    ASSERT_FALSE(s.delivered.empty());
    EXPECT_GE(s.delivered.back().size(), 2);
    // simplified() turns line breaks and runs of blanks into single blanks, so a phrase is found
    // even where the PDF text splits it.
    const QString text = pdfText(s.printed()).simplified();
    // Before the discount both items come to 300: 30 × 1 × 10 for A and 30 × 2 × 5 for B.
    for (const char* expected : {"Inventory Sold Consolidation List - Stock # w/Customers", "Item Totals:", "300.00",
                                 "Totals include any discount on this item.", "Page 2 of"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
}

} // namespace

namespace {

// By the invoice's date, whatever the line's own; an item on several
// invoices prints once under its category and sub-category; a blank
// category comes first.
TEST(SalesConsolidations, byCategory)
{
    Sales s;
    s.customer("C1", "Ann", "Smith", "");
    s.sale(1, "C1", March1, Sales::Sold, {{"A", 1, 10, 0}, {"B", 2, 10, 0}});
    s.sale(2, "C1", March2, Sales::Sold, {{"A", 4, 10, 0}});
    s.sale(3, "C1", March2, Sales::Quote, {{"A", 8, 10, 0}});
    s.sale(4, "C1", March31 + 1, Sales::Sold, {{"A", 16, 10, 0}});
    {
        data::Context ctx(s.tw.world());
        // The category goes on A's lines only, which leaves B in the blank group. Invoice 2's line
        // is then moved far outside March while its invoice stays inside.
        for (const char* sql :
             {"UPDATE \"Description\" SET \"CATAGORY\" = 'Tools', \"SUBCATAGORY\" = 'Hand' WHERE \"StockNo\" = 'A'",
              // Its line is dated outside the range, its invoice inside.
              "UPDATE \"Description\" SET \"Date\" = 1 WHERE \"InvoiceNo\" = 2"})
            ASSERT_EQ(ctx.connection().exec(files::Store::Data, sql), SQLITE_OK);
    }
    QString job;
    const reportkit::PageList pages = s.march("Prn:InventoryConsolidationCategory", &job);
    EXPECT_EQ(job, "InventorySoldConsolidationListCategory");
    EXPECT_EQ(lines(pages, "DEC:CATAGORY"), QStringList{"Tools"});
    // B prints first because its category is blank, and "Tools" is the only category text on the
    // pages.
    EXPECT_EQ(lines(pages, "STOCKNO"), (QStringList{"B", "A"}));
    // A is 1 + 4 = 5, and the 4 counts only if the invoice's date decides. The quote's 8 and
    // April's 16 stay out of the 7.
    EXPECT_EQ(lines(pages, "QUANTITYStock"), (QStringList{"2.00", "5.00"}));
    EXPECT_EQ(lines(pages, "QUANTITYTotal"), QStringList{"7.00"});
    testing_support::expectGolden("inventoryconsolidationcategory", pages);
}

// The months of the range across years, each its own group, and each
// month's item once, whatever the days of the range's ends.
TEST(SalesConsolidations, annualRangesSelectWholeMonths)
{
    using picture::date;
    struct Case {
        const char* name;
        std::int32_t from, to;
        std::vector<std::int32_t> invoices;
        QStringList months;
        const char* title;
        double sold;
    };
    // First days of 27 months from March 2019: m = 0 gives month 3 of 2019, m = 10 gives January
    // 2020 and m = 26 gives May 2021.
    std::vector<std::int32_t> everyMonth;
    for (int m = 0; m < 27; ++m)
        everyMonth.push_back(date(2019 + (2 + m) / 12, (2 + m) % 12 + 1, 1));
    // The 25 month headings from March 2019 to March 2021, so the April and May 2021 invoices of
    // everyMonth fall outside.
    QStringList twentyFive;
    for (int m = 0; m < 25; ++m)
        twentyFive << picture::monthName((2 + m) % 12 + 1) + " " + QString::number(2019 + (2 + m) / 12);
    // Each invoice sells one unit, so the expected total is the number of invoices in the chosen
    // months. From 10 March to 5 April, 1 March, 31 March and 30 April count, which is 3, while 28
    // February and 1 May do not. The long range holds three Marches that must stay separate
    // groups, and the title names one year or both ends.
    const Case cases[] = {
        {"10 March to 5 April",
         date(2026, 3, 10),
         date(2026, 4, 5),
         {date(2026, 2, 28), date(2026, 3, 1), date(2026, 3, 31), date(2026, 4, 30), date(2026, 5, 1)},
         {"March 2026", "April 2026"},
         "Annual Inventory Consolidation Report - 2026",
         3},
        {"1 November to 28 February",
         date(2025, 11, 1),
         date(2026, 2, 28),
         {date(2025, 10, 31), date(2025, 11, 1), date(2025, 12, 5), date(2026, 1, 5), date(2026, 2, 28),
          date(2026, 3, 1)},
         {"November 2025", "December 2025", "January 2026", "February 2026"},
         "Annual Inventory Consolidation Report - 2025 thru 2026",
         4},
        {"15 March 2019 to 20 March 2021", date(2019, 3, 15), date(2021, 3, 20), everyMonth, twentyFive,
         "Annual Inventory Consolidation Report - 2019 thru 2021", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set of records for each case, so the invoices of one range cannot count in the
        // next.
        Sales s;
        s.customer("C1", "Ann", "Smith", "");
        int no = 0;
        for (std::int32_t day : c.invoices)
            s.sale(++no, "C1", day, Sales::Sold, {{"A", 1, 10, 0}});
        // Calls run() directly because march() is fixed to March 2026.
        const reportkit::PageList pages = run("Prn:InventoryConsolidationAnnually", nullptr, nullptr, c.from, c.to);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(textOf(pages[0], "Title"), c.title);
        EXPECT_EQ(lines(pages, "MONTHANDYEAR"), c.months);
        EXPECT_EQ(lines(pages, "QUANTITYMonth").size(), c.months.size());
        // value(0) gives an empty string when no total was printed, where indexing an empty list
        // would be out of range.
        EXPECT_EQ(number(lines(pages, "QUANTITYTotal").value(0)), c.sold);
    }

    // An item on the first and third invoice of a month, another between.
    Sales s;
    s.customer("C1", "Ann", "Smith", "");
    // A, B, A over three invoices: a report that starts a new group whenever the item changes
    // would print A twice.
    s.sale(1, "C1", March1, Sales::Sold, {{"A", 1, 10, 0}});
    s.sale(2, "C1", March2, Sales::Sold, {{"B", 2, 10, 0}});
    // Here the discount is on the group's last line, and it still has to mark the whole group as
    // "*A".
    s.sale(3, "C1", March3, Sales::Sold, {{"A", 4, 10, 1}});
    s.sale(4, "C1", March3, Sales::Void, {{"A", 8, 10, 0}});
    QString job;
    const reportkit::PageList pages = s.march("Prn:InventoryConsolidationAnnually", &job);
    EXPECT_EQ(job, "InventorySoldConsolidationListAnnual");
    EXPECT_EQ(lines(pages, "STOCKNO"), (QStringList{"*A", "B"}));
    // A is 1 + 4 = 5 and B is 2, so the month and the total are both 7; the voided 8 is left out.
    EXPECT_EQ(lines(pages, "QUANTITYStock"), (QStringList{"5.00", "2.00"}));
    EXPECT_EQ(lines(pages, "QUANTITYMonth"), QStringList{"7.00"});
    EXPECT_EQ(lines(pages, "QUANTITYTotal"), QStringList{"7.00"});
    testing_support::expectGolden("inventoryconsolidationannually", pages);
}

} // namespace

namespace {

// The tagged vendors' sales by the vendor kept with each line: voids and
// quotes never count, an unmarked item of another vendor never prints; the
// "*" is explained; the launch mode and the tags go.
TEST(SalesConsolidations, taggedVendors)
{
    Sales s;
    s.add<data::Vendor>([](data::Vendor& v) { v.Vendor_ = "Acme"; });
    s.customer("C1", "Ann", "Smith", "");
    // Two lines of A stand around one of B: A sums to 1 + 4 = 5 and B's 2 belong to a vendor that
    // is not tagged.
    s.sale(1, "C1", March1, Sales::Sold, {{"A", 1, 10, 1}, {"B", 2, 10, 0}, {"A", 4, 10, 0}});
    s.sale(2, "C1", March2, Sales::Void, {{"A", 8, 10, 0}});
    s.sale(3, "C1", March2, Sales::Quote, {{"A", 16, 10, 0}});
    {
        data::Context ctx(s.tw.world());
        // Both vendors' lines get the same VENDORNO, so only the vendor name can keep Bolt's item
        // out.
        ASSERT_EQ(ctx.connection().exec(files::Store::Data,
                                        "UPDATE \"Description\" SET \"VENDOR\" = CASE \"StockNo\" WHEN 'B' THEN"
                                        " 'Bolt' ELSE 'Acme' END, \"VENDORNO\" = 'V-1'"),
                  SQLITE_OK);
    }
    s.tag(6, {"Acme"});
    QString job;
    const reportkit::PageList pages = s.march("Prn:InventoryConsolidationVendor", &job);
    EXPECT_EQ(job, "InventorySoldConsolidationListVendor");
    EXPECT_EQ(lines(pages, "VEN:Vendor"), QStringList{"Acme"});
    EXPECT_EQ(lines(pages, "STOCKNO"), QStringList{"*A"});
    EXPECT_EQ(lines(pages, "QUANTITYStock"), QStringList{"5.00"});
    EXPECT_EQ(lines(pages, "QUANTITYVendor"), QStringList{"5.00"});
    // The amounts are summed before the discount: 10 + 40 = 50, with the discount of 1 shown only
    // by the mark.
    EXPECT_EQ(lines(pages, "AMOUNTTotal"), QStringList{"50.00"});
    EXPECT_EQ(lines(pages, "totalsLegend"), QStringList{"*Totals include any discount on this item."});
    EXPECT_EQ(s.tags(6), 0);
    EXPECT_EQ(data::GLO().StartUp, 0);
    testing_support::expectGolden("inventoryconsolidationvendor", pages);
}

} // namespace

namespace {

// The co-op's order form: each tagged vendor on pages of its own, headed
// by its name under the company's letterhead; one line per item with its
// summed quantity and amount and its last unit price; voids, quotes and
// another vendor's lines never count; the running total adds up the unit
// prices of the lines and their amounts. The tags and the launch mode go.
TEST(SalesConsolidations, theCoOpOrderForm)
{
    Sales s;
    // Cobb is never tagged although item D is later given to it, so its 9 units at 9 must not
    // print.
    for (const char* name : {"Acme", "Bolt", "Cobb"})
        s.add<data::Vendor>([&](data::Vendor& v) { v.Vendor_ = name; });
    {
        data::Context ctx(s.tw.world());
        // Only some of the address fields are filled, which lets the test see how the letterhead
        // closes up around blank ones.
        ASSERT_EQ(ctx.connection().exec(files::Store::Data,
                                        "UPDATE \"SetUp\" SET \"ADDRESS\" = '1 Quay Street', \"ADDRESS3\" = 'Gate B',"
                                        " \"CITY\" = 'Harbour', \"STATE\" = 'ME', \"ZIPCODE\" = '04101',"
                                        " \"FAXNO\" = '555-0101', \"EMAILADDRESS\" = 'office@dunmere.test'"),
                  SQLITE_OK);
    }
    s.customer("C1", "Ann", "Smith", "");
    s.sale(1, "C1", March1, Sales::Sold, {{"A", 1, 10, 1}, {"C", 3, 7, 0}, {"B", 2, 5, 0}});
    // A is sold again at another price, so the form has to choose one: it prints the last, 12,
    // beside the summed quantity of 5.
    s.sale(2, "C1", March2, Sales::Sold, {{"A", 4, 12, 0}, {"D", 9, 9, 0}});
    s.sale(3, "C1", March2, Sales::Void, {{"A", 8, 10, 0}});
    s.sale(4, "C1", March2, Sales::Quote, {{"A", 16, 10, 0}});
    {
        data::Context ctx(s.tw.world());
        // Gives each line its vendor by stock number: C to Bolt, D to Cobb, and A and B to Acme.
        ASSERT_EQ(ctx.connection().exec(files::Store::Data,
                                        "UPDATE \"Description\" SET \"VENDOR\" = CASE \"StockNo\" WHEN 'C' THEN 'Bolt'"
                                        " WHEN 'D' THEN 'Cobb' ELSE 'Acme' END"),
                  SQLITE_OK);
        // A description that wraps grows its item's line.
        ASSERT_EQ(ctx.connection().exec(files::Store::Data,
                                        "UPDATE \"Description\" SET \"DESCRIPTION\" = 'Item B, in boxes of twelve,"
                                        " galvanised, with the fixing kit and the instructions' WHERE \"StockNo\" = 'B'"),
                  SQLITE_OK);
    }
    // Bolt is tagged first, but Acme's page is expected first.
    s.tag(6, {"Bolt", "Acme"});
    QString job;
    const reportkit::PageList pages = s.march("Prn:InventoryConsolidationVendorCoOp", &job);
    EXPECT_EQ(job, "InventorySoldConsolidationListVendorCoOp");
    // An ASSERT, because the loop below indexes both pages.
    ASSERT_EQ(pages.size(), 2);
    struct Page {
        const char* vendor;
        QStringList items, quantities, prices, amounts;
    };
    // Acme's A comes to 1 × 10 + 4 × 12 = 58, so the amount follows each line's own price and not
    // 5 × 12 = 60.
    const Page expected[] = {{"Acme", {"A", "B"}, {"5.00", "2.00"}, {"12.00", "5.00"}, {"58.00", "10.00"}},
                             {"Bolt", {"C"}, {"3.00"}, {"7.00"}, {"21.00"}}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Wraps a single page in a list, so that lines() returns this vendor's texts without the
        // other's.
        const reportkit::PageList one{{pages[i]}};
        EXPECT_EQ(textOf(pages[i], "Title"), "CO-OP Order Form");
        EXPECT_EQ(textOf(pages[i], "VEN:Vendor"), expected[i].vendor);
        EXPECT_EQ(lines(one, "DEC:StockNo"), expected[i].items);
        EXPECT_EQ(lines(one, "QUANTITYStock"), expected[i].quantities);
        EXPECT_EQ(lines(one, "DEC:PRICE"), expected[i].prices);
        EXPECT_EQ(lines(one, "AMOUNTStock"), expected[i].amounts);
        // Address 3 under a blank address 2, and a fax without a phone.
        QStringList heading;
        // Blank parts leave no gap: "Gate B" moves up to the second address line, the city to the
        // third, and the fax and e-mail follow one slot higher, which leaves the last two slots
        // empty.
        for (const char* slot : {"COMPANYNAME", "ADDRESSLINE", "ADDRESSLINE2", "ADDRESSLINE3", "CITYSTATEANDZIP",
                                 "PHONEANDFAX", "EMAIL", "WEBADDRESS"})
            heading << textOf(pages[i], slot);
        EXPECT_EQ(heading, (QStringList{"Dunmere Trading", "1 Quay Street", "Gate B", "Harbour ME 04101", "Fax: 555-0101",
                                        "office@dunmere.test", "", ""}));
    }
    // The price total adds each sale line's price, not the printed ones: 10 + 12 + 5 + 7 = 34,
    // where the form shows 12, 5 and 7. The "$" is removed before the text is read as a number.
    EXPECT_EQ(number(lines(pages, "PRICETotal").value(0).remove('$')), 34);
    // The printed amounts add up across both vendors' pages: 58 + 10 + 21 = 89.
    EXPECT_EQ(number(lines(pages, "AMOUNTTotal").value(0).remove('$')), 89);
    EXPECT_EQ(s.tags(6), 0);
    EXPECT_EQ(data::GLO().StartUp, 0);
    testing_support::expectCleanLayout(pages, QStringLiteral("co-op"));
    testing_support::expectGolden("inventoryconsolidationvendorcoop", pages);
}

} // namespace
