/*
 * Runs the inventory listings against small made-up stockrooms and checks the printed columns,
 * totals and page texts. A test builds a Stockroom, adds rows through its helpers, puts a query,
 * mode or date range in place, and runs a procedure by its "Prn:" name. The pages come back as a
 * PageList, from which column takes the texts of one control and numbers turns them into values;
 * many runs are also compared with a golden copy. The GLO fields carry state between test and
 * report, so the tests set them before a run and check what is left of them afterwards.
 */
#include "data/Scratch.h"
#include "data/tagging/Tagging.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"

#include <QPushButton>
#include <QRegularExpression>

using namespace report_tests;
using files::Level;

namespace {

// A fresh set of tables with the settings given, plus the GLO fields put to known values: preview
// on, no query, no mode. Settings are written during construction, so a test that needs another
// value builds another Stockroom. The prompts are registered here because some listings ask for a
// date range before they print.
struct Stockroom : Program {
    explicit Stockroom(const std::function<void(data::SetRep&)>& settings = {})
    {
        setRep(settings);
        writeCompany();
        data::GLO().PrintPreview = 1;
        data::GLO().QBEFilter = "";
        data::GLO().StartUp = 0;
        routines::registerPrompts(runtime::Runtime::get());
    }

    // Part number and description are derived from the stock number: "A" gives "P-A" and "Item A".
    // The callback more runs last, so it can replace any of the values set before it.
    void item(const char* no, double onHand, const std::function<void(data::Stock&)>& more = {})
    {
        add<data::Stock>([&](data::Stock& s) {
            s.StockNo = no;
            s.PartNo = QStringLiteral("P-%1").arg(no).toStdString();
            s.Description = QStringLiteral("Item %1").arg(no).toStdString();
            s.AmountInStock = onHand;
            if (more)
                more(s);
        });
    }

    // The counter decides whether the listings show the serial number; the on-hand test gives 0, 1
    // and 2 to tell them apart.
    void serial(const char* stockNo, const char* serialNo, int counter)
    {
        add<data::SerialNo>([&](data::SerialNo& s) {
            s.STOCKNO = stockNo;
            s.SERIALNO = serialNo;
            s.Counter = files::UInt8(counter);
        });
    }

    void vendor(const char* name, const char* account)
    {
        add<data::Vendor>([&](data::Vendor& v) {
            v.Vendor_ = name;
            v.AccountNo = account;
        });
    }

    // Vendor tags are kept under number 6, the same number that vendorTags counts, so the two must
    // stay in step.
    void tagVendors(const std::vector<const char*>& names)
    {
        data::Context ctx(tw.world());
        for (const char* n : names)
            data::SETTAGPOS_(ctx, 6, n);
    }

    // A new Context for each call, so the count comes from the stored tags as the last report left
    // them.
    int vendorTags()
    {
        data::Context ctx(tw.world());
        return data::CNTTAGPOS_(ctx, 6);
    }

    // A row as the best-seller run leaves it.
    void sold(const char* stockNo, double quantity, const char* vendorName, const char* account)
    {
        add<data::TempFile>([&](data::TempFile& t) {
            t.STOCKNO = stockNo;
            t.Quantity = quantity;
            t.PARTNO = QStringLiteral("P-%1").arg(stockNo).toStdString();
            t.DESCRIPTION = QStringLiteral("Item %1").arg(stockNo).toStdString();
            t.VENDOR = vendorName;
            t.ACCOUNTNO = account;
        });
    }

    // The account number is made from the first two letters of the vendor, "Acme Supply" giving
    // "Ac-acct", and so differs from the one in the vendor table. An empty updated makes a receipt
    // that is not posted.
    void received(const char* stockNo, const char* vendorName, std::int32_t day, double amount, double cost,
                  const char* updated = "Y")
    {
        add<data::Ststrend>([&](data::Ststrend& r) {
            r.STOCKNO = stockNo;
            r.Vendor = vendorName;
            r.ACCOUNTNO = QStringLiteral("%1-acct").arg(QString(vendorName).left(2)).toStdString();
            r.DESCRIPTION = QStringLiteral("Received %1").arg(stockNo).toStdString();
            r.DateReceived = day;
            r.AMOUNTRECEIVED = amount;
            r.COST = cost;
            r.UPDATED = updated;
        });
    }

    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that has a result.
    std::int64_t scratchRows()
    {
        data::Context ctx(tw.world());
        EXPECT_EQ(ctx.Access.TempFile.open(), Level::Benign);
        return ctx.Access.TempFile.records();
    }
};

// The text lines a column printed in the run, page after page.
QStringList column(const reportkit::PageList& pages, const char* control)
{
    return lines(pages, QString::fromLatin1(control));
}

std::vector<double> numbers(const QStringList& texts)
{
    std::vector<double> out;
    for (QString t : texts)
        out.push_back(t.remove(QLatin1Char(',')).remove(QLatin1Char('$')).toDouble());
    return out;
}

// Drops the four characters of "Prn:" and lowers the rest: "Prn:InventoryList" becomes
// "inventorylist".
std::string goldenName(const char* procedure)
{
    return QString::fromLatin1(procedure).mid(4).toLower().toStdString();
}

} // namespace

// The quantity to reorder is the minimum plus the back order once the stock
// is below the minimum; the category listing prints every item (blank
// sub-categories under "NONE"), the other four only what is to be ordered.
TEST(ReOrderListings, reorderAmountAndWhichMembersPrintIt)
{
    Stockroom s;
    // minimum equal to stock: 0; 5/2/3: 8; negative stock, minimum 0, back order 4: 4; and 0.
    struct Item {
        const char* no;
        double onHand, min, backOrder;
        const char* amount;
    };
    const Item items[] = {
        {"A", 5, 5, 0, "0.00"}, {"B", 2, 5, 3, "8.00"}, {"C", -1, 0, 4, "4.00"}, {"D", -1, 0, 0, "0.00"}};
    for (const Item& i : items)
        s.item(i.no, i.onHand, [&](data::Stock& st) {
            st.MinAmount = i.min;
            st.AmountBackOrdered = i.backOrder;
            st.Catagory = "Tools";
            st.Manufactur = "Maker";
            st.Vendor = "Acme Supply";
            st.Cost = 1.25;
            st.Retail = 2;
            // D alone gets a sub-category, so the category listing has two headings to put in
            // order, one for the blank and one for "Hand".
            if (*i.no == 'D')
                st.SubCatagory = "Hand";
        });
    struct Member {
        const char* procedure;
        QStringList printed;
        QStringList amounts;
    };
    const Member members[] = {
        {"Prn:InventoryReOrderCategory", {"A", "B", "C", "D"}, {"0.00", "8.00", "4.00", "0.00"}},
        {"Prn:InventoryReOrderDescription", {"B", "C"}, {"8.00", "4.00"}},
        {"Prn:InventoryReOrderManufacturer", {"B", "C"}, {"8.00", "4.00"}},
        {"Prn:InventoryReOrderVendor", {"B", "C"}, {"8.00", "4.00"}},
        {"Prn:InventoryReOrderStockNo", {"B", "C"}, {"8.00", "4.00"}},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(m.procedure);
        // Set again for each member because the run before has used it up. It matches the four
        // items, so it does not change which rows are expected.
        data::GLO().QBEFilter = "STO:Catagory='Tools'";
        const reportkit::PageList pages = previewPages(m.procedure);
        // The checks that follow index pages[0], so the test must stop here if the count is wrong.
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(column(pages, "STO:StockNo"), m.printed);
        EXPECT_EQ(column(pages, "AMOUNTTOORDER"), m.amounts);
        EXPECT_EQ(data::GLO().QBEFilter.qstr().trimmed(), "") << "the query is used up";
        EXPECT_EQ(textOf(pages[0], "Legend1"), "Reorder (Amount to reorder)");
        testing_support::expectGolden(QString::fromStdString(goldenName(m.procedure)), pages);
    }
    const reportkit::PageList category = previewPages("Prn:InventoryReOrderCategory");
    EXPECT_EQ(column(category, "STO:SubCatagory"), (QStringList{"NONE", "Hand"})) << "a blank sorts first";
}

// Each item once, its serial numbers still in stock under it in number order
// and in no total; the quantity, extended cost and price in the group and
// report sums.
TEST(OnHandListings, serialLinesUnderTheirItemAndInNoTotal)
{
    Stockroom s;
    // S1 has 2 on hand at 5 and 8, which makes 10 and 16. S2 has half a piece at 2 and 4, which
    // makes 1 and 2. The report sums are therefore 2.50, 11 and 18.
    s.item("S1", 2, [](data::Stock& st) {
        st.Cost = 5;
        st.Retail = 8;
        st.Catagory = "Tools";
        st.Vendor = "Acme Supply";
        st.Manufactur = "Maker";
        st.MaxAmount = 0;
    });
    s.item("S2", 0.5, [](data::Stock& st) {
        st.Cost = 2;
        st.Retail = 4;
        st.Catagory = "Tools";
        st.Vendor = "Acme Supply";
        st.Manufactur = "Maker";
        st.MaxAmount = 10;
        // An item whose stock is not tracked still belongs in these listings.
        st.DoNotTrackStock = 1;
    });
    s.item("S3", 0, [](data::Stock& st) {
        st.Cost = 3;
        st.Catagory = "Tools";
    });
    // Added out of order, B before A, so that the expected order shows the sorting. Only a counter
    // of 1 counts as in stock: SN-C with 2 and SN-X with 0 must not print, and SN-Z prints only
    // where its item S3 does.
    s.serial("S1", "SN-B", 1);
    s.serial("S1", "SN-A", 1);
    s.serial("S1", "SN-C", 2);
    s.serial("S2", "SN-X", 0);
    s.serial("S3", "SN-Z", 1);
    struct Member {
        const char* procedure;
        QStringList items;         // first column of the item lines
        const char* groupQuantity; // the first group footer's sum; empty: none
    };
    const Member members[] = {
        {"Prn:InventoryOnHandCategory", {"S1", "S2"}, "2.50"},
        {"Prn:InventoryOnHandManufacturer", {"P-S1", "P-S2"}, "2.50"},
        {"Prn:InventoryOnHandVendor", {"P-S1", "P-S2"}, "2.50"},
        {"Prn:InventoryOnHandStockNo", {"S1", "S2"}, ""},
        {"Prn:InventoryOnHandDescription", {"S1", "S2"}, ""},
        {"Prn:InventoryOnHandPartNo", {"P-S1", "P-S2"}, ""},
        {"Prn:InventoryOnHandStockNoPartNo", {"S1", "S2"}, ""},
        {"Prn:InventoryList", {"S1", "S2", "S3"}, ""},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(m.procedure);
        // Any value other than zero will do; the check further down expects the report to have set
        // it back to 0.
        data::GLO().StartUp = 7;
        const reportkit::PageList pages = previewPages(m.procedure);
        ASSERT_EQ(pages.size(), 1);
        const bool partFirst = QString(m.items.front()).startsWith("P-");
        // Compares just the first lines, as many as there are items expected. Whether S3 is listed
        // at all is checked separately below, for both the stock number and the part number
        // column.
        EXPECT_EQ(column(pages, partFirst ? "STO:PartNo" : "STO:StockNo").mid(0, m.items.size()), m.items);
        const bool list = QString(m.procedure) == "Prn:InventoryList";
        // S3, with nothing on hand, only in the listing of every item.
        const QStringList serials = list ? QStringList{"SN-A", "SN-B", "SN-Z"} : QStringList{"SN-A", "SN-B"};
        EXPECT_EQ(column(pages, "SEN:SERIALNO"), serials) << "one line per serial in stock";
        // Cut to two lines because the listing of every item has a third one, for S3.
        EXPECT_EQ(numbers(column(pages, "TOTALCOST").mid(0, 2)), (std::vector<double>{10, 1}));
        EXPECT_EQ(numbers(column(pages, "TOTALRETAIL").mid(0, 2)), (std::vector<double>{16, 2}));
        EXPECT_EQ(column(pages, "STO:MaxAmount"), QStringList{"10.00"}) << "no maximum prints blank";
        EXPECT_EQ(textOf(pages[0], "AMOUNTINSTOCK2"), "2.50");
        // The same in each listing, since S3 with nothing on hand adds 0 to the sums.
        EXPECT_EQ(numbers({textOf(pages[0], "TOTALCOST2")}), std::vector<double>{11});
        EXPECT_EQ(numbers({textOf(pages[0], "TOTALRETAIL2")}), std::vector<double>{18});
        // An empty string marks a listing without groups, so its first character is the
        // terminating zero and the block is skipped. Otherwise the footer controls are named after
        // the group, for example TOTALCOSTvendor.
        if (*m.groupQuantity) {
            const QString group = QString(m.procedure).contains("Category")       ? "category"
                                  : QString(m.procedure).contains("Manufacturer") ? "manufacturer"
                                                                                  : "vendor";
            EXPECT_EQ(textOf(pages[0], "AMOUNTINSTOCK" + group), m.groupQuantity);
            EXPECT_EQ(textOf(pages[0], "TOTALCOST" + group), "11.000");
            EXPECT_EQ(textOf(pages[0], "TOTALRETAIL" + group), "18.000");
        }
        EXPECT_EQ(int(data::GLO().StartUp), 0);
        EXPECT_EQ(list, column(pages, "STO:StockNo").contains("S3") || column(pages, "STO:PartNo").contains("P-S3"));
        testing_support::expectGolden(QString::fromStdString(goldenName(m.procedure)), pages);
    }
    // A run of its own for the sub-category level, which the loop above does not look at. Both
    // items have a blank sub-category, so they fall into one group.
    const reportkit::PageList category = previewPages("Prn:InventoryOnHandCategory");
    EXPECT_EQ(column(category, "STO:SubCatagory"), QStringList{"NONE"});
    EXPECT_EQ(textOf(category[0], "AMOUNTINSTOCKsubCategory"), "2.50");
}

// "Hide costs on stock reports" hides every cost value, group totals
// included; the captions stay, and nothing else goes.
TEST(StockListingCosts, hiddenCostsLeaveTheirCaptions)
{
    struct Case {
        const char* procedure;
        std::vector<const char*> costs;  // hidden with the setting on
        std::vector<const char*> others; // printed either way
    };
    const Case cases[] = {
        {"Prn:InventoryReOrderCategory", {"STO:Cost"}, {"STO:Retail", "Caption:STO:Cost"}},
        {"Prn:InventoryOnHandCategory",
         {"STO:Cost", "TOTALCOST", "TOTALCOST2", "TOTALCOSTcategory", "TOTALCOSTsubCategory"},
         {"STO:Retail", "TOTALRETAIL", "TOTALRETAIL2", "TOTALRETAILcategory", "TOTALCOST2Caption",
          "TOTALCOSTcategoryCaption", "Caption:STO:Cost"}},
        {"Prn:InventoryOnHandVendor", {"TOTALCOSTvendor"}, {"TOTALRETAILvendor"}},
        {"Prn:InventoryBackOrderStockNo",
         {"STO:Cost", "TOTALCOST", "TOTALCOST2"},
         {"STO:BackOrderAmount", "TOTALCOST2Caption", "Caption:TOTALCOST"}},
        {"Prn:InventoryOnHandCategoryThin", {"TOTALCOSTcategory", "TOTALCOST2"}, {"TOTALRETAILcategory"}},
    };
    // The pass with costs shown also guards the control names: a misspelt name would look hidden
    // in the second pass, but fails in the first, where it has to be printed.
    for (const bool hide : {false, true}) {
        Stockroom s([&](data::SetRep& r) { r.HIDECOSTREPORTS = hide ? 1 : 0; });
        s.item("S1", 2, [](data::Stock& st) {
            st.Cost = 5;
            st.Retail = 8;
            // A minimum of 4 against 2 on hand brings S1 into the reorder listing, and the
            // back-order mark brings it into the back-order listing, so one item serves the five
            // reports.
            st.MinAmount = 4;
            st.BackOrdered = 1;
            st.Catagory = "Tools";
            st.Vendor = "Acme Supply";
        });
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.procedure) + (hide ? " hidden" : " shown"));
            const reportkit::PageList pages = previewPages(c.procedure);
            ASSERT_FALSE(pages.empty());
            for (const char* cost : c.costs)
                EXPECT_EQ(printedControl(pages[0], cost), !hide) << cost;
            for (const char* other : c.others)
                EXPECT_TRUE(printedControl(pages[0], other)) << other;
        }
    }
}

// The total cost is of the amount in stock; the running total goes on over
// vendors and pages, never started again.
TEST(BackOrderListings, runningTotalsOverVendorsAndPages)
{
    Stockroom s;
    // The 10 on hand at 2.50 must print as 25.000. The 4 back-ordered would give 10.000, which
    // tells a wrong factor apart.
    s.item("A", 10, [](data::Stock& st) {
        st.Cost = 2.5;
        st.BackOrdered = 1;
        st.BackOrderAmount = 4;
    });
    s.item("B", 3, [](data::Stock& st) { st.Cost = 9; }); // not back-ordered
    s.item("Z", 1, [](data::Stock& st) {
        st.BackOrdered = 1; // nothing back-ordered, listed all the same
        st.Cost = 1;
    });
    // A query that names another list's table is not applied; "A or B" is joined in parentheses.
    for (const char* query : {"", "CUS:CustomerNo='C1'", "STO:StockNo='A' or STO:StockNo='B'"}) {
        SCOPED_TRACE(query);
        data::GLO().QBEFilter = query;
        const reportkit::PageList pages = previewPages("Prn:InventoryBackOrderStockNo");
        ASSERT_EQ(pages.size(), 1);
        // B matches the third query but is not back-ordered, so A remains alone. Without
        // parentheses, a condition placed in front would bind to the first half only and let B in.
        const QStringList expected = QString(query).contains("or") ? QStringList{"A"} : QStringList{"A", "Z"};
        EXPECT_EQ(column(pages, "STO:StockNo"), expected);
        EXPECT_EQ(column(pages, "TOTALCOST").front(), "25.000");
        // The golden copy belongs to the run without a query.
        if (!*query)
            testing_support::expectGolden("inventorybackorderstockno", pages);
        const bool another = QString(query).startsWith("CUS");
        EXPECT_EQ(data::GLO().QBEFilter.qstr(), another ? QString(query) : QString()) << "another list's query stays";
    }
    data::GLO().QBEFilter = "";

    // Three tagged vendors with 100, 50 and 20; one tagged without back orders prints nothing.
    const struct {
        const char* vendor;
        const char* account;
        double cost;
    } vendors[] = {
        {"Acme Supply", "AC-1", 10}, {"Bolt Works", "BW-2", 5}, {"Cog House", "CH-3", 2}, {"Dyer", "D-4", 1}};
    // Each vendor gets one item named after its initial, "A-1" for Acme Supply, with 10 on hand,
    // so the costs 10, 5 and 2 give 100, 50 and 20. Items A and Z from above have no vendor and
    // must stay out of this listing.
    for (const auto& v : vendors) {
        s.vendor(v.vendor, v.account);
        s.item((QString(v.vendor).left(1) + "-1").toLatin1().constData(), 10, [&](data::Stock& st) {
            st.Vendor = v.vendor;
            st.Cost = v.cost;
            st.BackOrdered = QString(v.vendor) == "Dyer" ? 0 : 1;
        });
    }
    // Tagged out of name order, to show that the report sorts the vendors itself.
    s.tagVendors({"Cog House", "Acme Supply", "Bolt Works", "Dyer"});
    data::GLO().StartUp = 44;
    const reportkit::PageList byVendor = previewPages("Prn:InventoryBackOrderVendor");
    ASSERT_EQ(byVendor.size(), 1);
    EXPECT_EQ(column(byVendor, "VEN:Vendor"), (QStringList{"Acme Supply", "Bolt Works", "Cog House"}));
    EXPECT_EQ(column(byVendor, "VEN:AccountNo"), (QStringList{"AC-1", "BW-2", "CH-3"}));
    // Each vendor's footer holds the sum so far: 100, then 100 + 50, then 150 + 20.
    EXPECT_EQ(column(byVendor, "TOTALCOST2"), (QStringList{"100.000", "150.000", "170.000"}));
    EXPECT_EQ(s.vendorTags(), 0);
    // The vendor listing uses up both the tags and the mode, so a second run would need them set
    // again.
    EXPECT_EQ(int(data::GLO().StartUp), 0);
    testing_support::expectGolden("inventorybackordervendor", byVendor);
}

TEST(BackOrderListings, pageFooterCarriesTheRunningTotal)
{
    Stockroom s;
    // Numbers padded to three digits, N000 to N049, keep the key order equal to the counting
    // order. Each item is worth 2, and 50 of them come to 100.
    for (int i = 0; i < 50; ++i)
        s.item(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), 2, [](data::Stock& st) {
            st.Cost = 1;
            st.BackOrdered = 1;
        });
    const reportkit::PageList pages = previewPages("Prn:InventoryBackOrderStockNo");
    ASSERT_EQ(pages.size(), 2);
    // Counts the lines that the first page really holds, so the test does not depend on how many
    // fit. With 30 lines the footer would have to read 60.000.
    const int first = int(textOf(pages[0], "TOTALCOST").split('\n').size());
    EXPECT_EQ(textOf(pages[0], "TOTALCOST2"), QString::number(2 * first) + ".000");
    EXPECT_EQ(textOf(pages[1], "TOTALCOST2"), "100.000");
}

// Only tracked items that have run out; the handed-over query and the
// condition are joined in parentheses; the vendor member reads no query.
TEST(OutOfStockListings, trackedItemsThatRanOut)
{
    Stockroom s;
    s.vendor("Acme Supply", "AC-1");
    // A is in stock, B is at zero, C is negative and D is at zero but not tracked. E has stock
    // equal to its minimum of 4, which tells the two conditions apart.
    s.item("A", 5, [](data::Stock& st) { st.Vendor = "Acme Supply"; });
    s.item("B", 0, [](data::Stock& st) {
        st.Vendor = "Acme Supply";
        st.POrderNo = 12;
        st.BackOrderAmount = 3;
    });
    s.item("C", -2, [](data::Stock& st) { st.MinAmount = 1; });
    s.item("D", 0, [](data::Stock& st) { st.DoNotTrackStock = 1; });
    s.item("E", 4, [](data::Stock& st) { st.MinAmount = 4; });
    struct Case {
        const char* procedure;
        const char* query;
        QStringList printed;
    };
    // The below-minimum listing takes stock equal to the minimum as well. That brings in E with 4
    // and 4, and B with 0 and 0, but not A with 5 against 0.
    const Case cases[] = {
        {"Prn:InventoryOutOfStockOnHand", "", {"B", "C"}},
        {"Prn:InventoryOutOfStockOnHand", "STO:StockNo='A' or STO:StockNo='B'", {"B"}},
        {"Prn:InventoryOutOfStockOnHand", "CUS:CustomerNo='C1'", {"B", "C"}},
        {"Prn:InventoryOutOfStockBelowMin", "", {"B", "C", "E"}},
        {"Prn:InventoryOutOfStockbyVendor", "STO:StockNo='A'", {"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.procedure) + " " + c.query);
        data::GLO().QBEFilter = c.query;
        const reportkit::PageList pages = previewPages(c.procedure);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(column(pages, "STO:StockNo"), c.printed);
        const bool vendorMember = QString(c.procedure).endsWith("byVendor");
        const bool ownQuery = *c.query && !QString(c.query).startsWith("CUS");
        // A query is cleared only by a report that applied it. The vendor member ignores it, and
        // one naming the CUS table is not for this listing, so in both cases the text must still
        // be there.
        EXPECT_EQ(data::GLO().QBEFilter.qstr().trimmed(), vendorMember || !ownQuery ? QString(c.query) : QString());
        if (!*c.query || vendorMember)
            testing_support::expectGolden(QString::fromStdString(goldenName(c.procedure)), pages);
        if (vendorMember) {
            // C, without a vendor, has no place in the vendor key.
            EXPECT_EQ(column(pages, "STO:Vendor"), QStringList{"Acme Supply"});
            EXPECT_EQ(column(pages, "VEN:AccountNo"), QStringList{"AC-1"});
        }
    }
    data::GLO().QBEFilter = "";
    // Run again without a query, because the last pass of the loop was the vendor member with its
    // own columns.
    const reportkit::PageList onHand = previewPages("Prn:InventoryOutOfStockOnHand");
    EXPECT_EQ(column(onHand, "STO:POrderNo"), QStringList{"00000012"}) << "a zero order number prints blank";
    // C has nothing back-ordered and gives no text, so the column holds B's amount alone.
    EXPECT_EQ(column(onHand, "STO:BackOrderAmount"), QStringList{"3.00"});
}

// The rows the best-seller run left, in each member's order; a tagged vendor
// without rows gets its own heading; the scratch table is empty after every
// run unless another user holds it.
TEST(BestSellerListings, rowsInOrderAndTheScratchTableEmptiedAfter)
{
    Stockroom s;
    s.vendor("Acme Supply", "AC-1");
    s.vendor("Bolt Works", "BW-2");
    s.vendor("Cog House", "CH-3");
    s.vendor("Dyer", "D-4");
    // A function, because a run empties the table and the rows have to be put back before the next
    // one.
    auto fill = [&] {
        s.sold("S1", 5, "Acme Supply", "AC-1");
        s.sold("S2", 9, "Bolt Works", "BW-2");
        s.sold("S3", 1, "Acme Supply", "AC-1");
    };
    struct Member {
        const char* procedure;
        int mode;
        QStringList stockNos;
        QStringList quantities;
    };
    // By quantity the largest comes first, by stock number the order is plain, and by vendor S1
    // and S3 stand together ahead of S2. The two extra zeros in the vendor row come from the
    // headings of Cog House and Dyer.
    const Member members[] = {
        {"Prn:InventoryBestSeller", 54, {"S2", "S1", "S3"}, {"9.00", "5.00", "1.00"}},
        {"Prn:InventoryBestSellerStockNo", 53, {"S1", "S2", "S3"}, {"5.00", "9.00", "1.00"}},
        {"Prn:InventoryBestSellerVendor", 45, {"S1", "S3", "S2"}, {"5.00", "1.00", "9.00", "0.00", "0.00"}},
    };
    // These dates do not select rows here, as the rows carry none; the heading check below shows
    // that they are printed.
    data::GLO().StartDate = 80990;
    data::GLO().EndDate = 81000;
    for (const Member& m : members) {
        SCOPED_TRACE(m.procedure);
        fill();
        // Set for each member, though only the vendor listing prints by tag.
        s.tagVendors({"Acme Supply", "Bolt Works", "Cog House", "Dyer"});
        data::GLO().StartUp = m.mode;
        const reportkit::PageList pages = previewPages(m.procedure);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(column(pages, "TEM:STOCKNO"), m.stockNos);
        EXPECT_EQ(column(pages, "TEM:Quantity"), m.quantities);
        EXPECT_EQ(textOf(pages[0], "StartDate"), picture::format(u"@d2", 80990.0).trimmed());
        EXPECT_EQ(s.scratchRows(), 0);
        const bool byVendor = m.mode == 45;
        // The vendor run clears the mode, while the other two leave it as it was set.
        EXPECT_EQ(int(data::GLO().StartUp), byVendor ? 0 : m.mode);
        if (byVendor) {
            // Cog House and Dyer sold nothing: one heading each.
            EXPECT_EQ(column(pages, "VEN:Vendor"), (QStringList{"Acme Supply", "Bolt Works", "Cog House", "Dyer"}));
            EXPECT_EQ(column(pages, "TEM:ACCOUNTNO"), (QStringList{"AC-1", "BW-2"}));
            EXPECT_EQ(s.vendorTags(), 0);
        } else {
            // The check for used-up tags applies to the vendor run alone, so after the others the
            // test resets them itself before the next pass tags the vendors again.
            data::Context ctx(s.tw.world());
            data::NEWTAGPOS_(ctx, 6);
        }
        testing_support::expectGolden(QString::fromStdString(goldenName(m.procedure)), pages);
    }

    // Cancelled before anything printed: emptied all the same.
    fill();
    {
        // Answers laid ready for the questions that a cancel can raise, so the run does not wait
        // for a person.
        s.person.answers = {errors::Yes, errors::No};
        QWidget* w = runtime::Runtime::get().start(QStringLiteral("Prn:InventoryBestSeller"));
        ASSERT_TRUE(w);
        // A QPointer turns null when the procedure is deleted, which may happen while events are
        // processed below; the loop tests it before each use.
        QPointer<reports::ReportProcedure> proc = w->findChild<reports::ReportProcedure*>();
        ASSERT_TRUE(proc);
        // Zero stands for not finished yet. The run ends with 2 when cancelled, against 1 for one
        // that went through, as the PDF test expects.
        int response = 0;
        QObject::connect(proc, &reports::ReportProcedure::finished, [&](int r) { response = r; });
        QPushButton* cancel = w->findChild<QPushButton*>("Progress:Cancel");
        ASSERT_TRUE(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // A preview window that opens after all is closed here, since the run could otherwise stay
        // open until the wait gives up.
        ASSERT_TRUE(settleUntil([&] {
            if (proc && proc->previewer())
                proc->previewer()->close();
            return response != 0;
        }));
        EXPECT_EQ(response, 2);
    }
    EXPECT_EQ(s.scratchRows(), 0);

    // Another user holds the table: its rows stay.
    fill();
    {
        // The hold lasts as long as this named object does, so the run and the count of the three
        // rows must both stay inside the braces.
        const data::ScratchHold backOrders;
        previewPages("Prn:InventoryBestSeller");
        EXPECT_EQ(s.scratchRows(), 3);
    }
}

// Straight to the printer (a PDF file here): three pages, the reorder
// legend in each footer, the serial lines under their item.
TEST(StockListingOutput, writesItsPagesToPdf)
{
    Stockroom s;
    for (int i = 0; i < 40; ++i)
        s.item(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), 1, [&](data::Stock& st) {
            // With 1 on hand against a minimum of 3, each of the 40 items is due for reorder, so
            // both listings have the same number of items to print.
            st.MinAmount = 3;
            st.Cost = 1;
            st.Catagory = "Tools";
        });
    s.serial("N000", "SN-1", 1);
    for (const char* procedure : {"Prn:InventoryReOrderStockNo", "Prn:InventoryOnHandCategory"}) {
        SCOPED_TRACE(procedure);
        // The file of the procedure before must go first, or its text could be read as the result
        // of this run.
        QFile::remove(s.printed());
        // Turns off the preview that the Stockroom constructor switched on, which sends the pages
        // to the printer file.
        data::GLO().PrintPreview = 0;
        StartedRun run(QString::fromLatin1(procedure));
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 1);
        const QString pdf = pdfText(s.printed());
        EXPECT_TRUE(pdf.contains(QString(procedure).contains("ReOrder") ? "Min (Minimum Before ReOrder)" : "Serial #:"))
            << pdf.toStdString();
        // Any run of white space is accepted, as the spacing in text taken from a PDF need not
        // match the layout.
        EXPECT_TRUE(pdf.contains(QRegularExpression("Page\\s+3\\s+of\\s+3"))) << pdf.toStdString();
        // Keeps a copy for looking at by eye when the variable names a folder. QFile::copy does
        // not overwrite, so an older copy of the same name stays.
        if (const QString keep = qEnvironmentVariable("CORVANTA_KEEP_PDF"); !keep.isEmpty())
            QFile::copy(s.printed(), keep + "/" + QString(procedure).mid(4) + ".pdf");
    }
}

// One line per group; the report totals are the sums of those lines; by
// sub-category, a pair split by another category's item still prints once.
TEST(ThinOnHandListings, groupLinesAndTotals)
{
    Stockroom s;
    // In stock number order X2 stands between X1 and X3, which splits the pair Cups and Blue; that
    // pair must still come out as one line of 2 + 3 = 5.
    const struct {
        const char* no;
        const char* category;
        const char* sub;
        double onHand;
    } items[] = {{"X1", "Cups", "Blue", 2},
                 {"X2", "Pots", "Blue", 1},
                 {"X3", "Cups", "Blue", 3},
                 {"X4", "Pots", "Red", -1},
                 {"X5", "", "Red", 4}};
    for (const auto& i : items)
        s.item(i.no, i.onHand, [&](data::Stock& st) {
            st.Catagory = i.category;
            st.SubCatagory = i.sub;
            st.Cost = 2;
            st.Retail = 3;
        });
    struct Member {
        const char* procedure;
        QStringList categories;
        std::vector<double> quantities;
    };
    // By category the blank one has 4, Cups 5 and Pots 1 - 1 = 0, and the zero line still prints.
    // By sub-category, Blue gives Cups 5 and Pots 1, then Red gives the blank category 4 and Pots
    // -1. A blank name leaves no text, so there is one name fewer than there are quantities.
    const Member members[] = {
        // The blank category first, its name blank.
        {"Prn:InventoryOnHandCategoryThin", {"Cups", "Pots"}, {4, 5, 0}},
        {"Prn:InventoryOnHandSubCategoryThin", {"Cups", "Pots", "Pots"}, {5, 1, 4, -1}},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(m.procedure);
        const reportkit::PageList pages = previewPages(m.procedure);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(column(pages, "STO:Catagory"), m.categories);
        const std::vector<double> quantities = numbers(column(pages, "AMOUNTINSTOCKcategory"));
        EXPECT_EQ(quantities, m.quantities);
        // Adds up the printed lines and compares them with the printed totals, so the two are tied
        // together and not just to fixed numbers. The values are small multiples of whole numbers,
        // so comparing doubles for equality is exact.
        double sum = 0, cost = 0;
        for (double q : quantities)
            sum += q;
        for (double c : numbers(column(pages, "TOTALCOSTcategory")))
            cost += c;
        EXPECT_EQ(numbers({textOf(pages[0], "AMOUNTINSTOCK2")}), std::vector<double>{sum});
        EXPECT_EQ(numbers({textOf(pages[0], "TOTALCOST2")}), std::vector<double>{cost});
        // The quantities come to 9 in either listing, and 9 at a retail of 3 makes 27.
        EXPECT_EQ(numbers({textOf(pages[0], "TOTALRETAIL2")}), std::vector<double>{27});
        EXPECT_FALSE(printedControl(pages[0], "TOTALCOST")) << "the items print no line";
        testing_support::expectGolden(QString::fromStdString(goldenName(m.procedure)), pages);
    }
}

// Receipts of the range, both ends included, posted or not; a receipt whose
// item is gone prints blank item fields; the vendor totals run on.
TEST(ReceivedListings, receiptsOfTheRangeWithARunningTotal)
{
    constexpr std::int32_t From = 80990, To = 81000;
    Stockroom s;
    s.item("A", 1, [](data::Stock& st) { st.Location = "Bin 4"; });
    s.vendor("Acme Supply", "AC-1");
    s.vendor("Bolt Works", "BW-2");
    s.vendor("Cog House", "CH-3");
    // Inside the range are 2 at 10, 1 at 5 and 4 at 2.50, worth 20, 5 and 10. The last two
    // receipts lie one day outside on either side, and their cost of 99 would show at once in the
    // totals.
    s.received("A", "Acme Supply", From, 2, 10);
    s.received("GONE", "Acme Supply", To, 1, 5, "");
    s.received("A", "Bolt Works", From + 3, 4, 2.5);
    s.received("A", "Acme Supply", From - 1, 1, 99);
    s.received("A", "Cog House", To + 1, 1, 99);

    const reportkit::PageList pages = run("Prn:InventoryReceived", nullptr, nullptr, From, To);
    ASSERT_EQ(pages.size(), 1);
    // The order is by date: the first day, three days later, then the last day, although the
    // receipts were added otherwise.
    EXPECT_EQ(column(pages, "STS:STOCKNO"), (QStringList{"A", "A", "GONE"}));
    EXPECT_EQ(column(pages, "STO:Location"), (QStringList{"Bin 4", "Bin 4"})) << "blank for the item gone";
    EXPECT_EQ(numbers(column(pages, "TOTALCOST")), (std::vector<double>{20, 10, 5}));
    EXPECT_EQ(numbers({textOf(pages[0], "TOTALCOST2")}), std::vector<double>{35});
    EXPECT_EQ(textOf(pages[0], "Caption:STS:DateReceived"), "Date Received");
    EXPECT_EQ(textOf(pages[0], "Caption:STS:AMOUNTRECEIVED"), "Amount Received");
    testing_support::expectGolden("inventoryreceived", pages);

    // Cog House is tagged too, so its absence below comes from the date range and not from a
    // missing tag.
    s.tagVendors({"Bolt Works", "Acme Supply", "Cog House"});
    data::GLO().StartUp = 46;
    const reportkit::PageList byVendor = run("Prn:InventoryReceivedVendor", nullptr, nullptr, From, To);
    ASSERT_EQ(byVendor.size(), 1);
    // Cog House received nothing in the range: no heading.
    EXPECT_EQ(column(byVendor, "STS:Vendor"), (QStringList{"Acme Supply", "Bolt Works"}));
    EXPECT_EQ(column(byVendor, "STS:DESCRIPTION"), (QStringList{"Received A", "Received GONE", "Received A"}));
    // Acme Supply has 20 + 5, and Bolt Works carries on from 25 with its 10.
    EXPECT_EQ(numbers(column(byVendor, "TOTALCOST2")), (std::vector<double>{25, 35}));
    EXPECT_EQ(s.vendorTags(), 0);
    EXPECT_EQ(int(data::GLO().StartUp), 0);
    testing_support::expectGolden("inventoryreceivedvendor", byVendor);

    // A cancelled prompt prints nothing and keeps the tags and the mode.
    s.tagVendors({"Acme Supply"});
    data::GLO().StartUp = 46;
    StartedRun cancelled(QStringLiteral("Prn:InventoryReceivedVendor"));
    // The prompt comes up only once events have been processed, so the test waits for it before
    // looking for its button.
    ASSERT_TRUE(settleUntil([] { return datePrompt() != nullptr; }));
    QTest::mouseClick(datePrompt()->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(cancelled.ended());
    // The run before used up its three tags, so the one left is the tag set for this run.
    EXPECT_EQ(s.vendorTags(), 1);
    EXPECT_EQ(int(data::GLO().StartUp), 46);
}

TEST(ReceivedListings, hiddenCostsLeaveTheirCaptions)
{
    Stockroom s([](data::SetRep& r) { r.HIDECOSTREPORTS = 1; });
    s.received("A", "Acme Supply", 81000, 2, 10);
    // The same day at both ends, which is the shortest range that still finds the receipt.
    const reportkit::PageList pages = run("Prn:InventoryReceived", nullptr, nullptr, 81000, 81000);
    ASSERT_EQ(pages.size(), 1);
    for (const char* cost : {"STS:COST", "TOTALCOST", "TOTALCOST2"})
        EXPECT_FALSE(printedControl(pages[0], cost)) << cost;
    for (const char* kept : {"STS:AMOUNTRECEIVED", "Caption:STS:COST", "Caption:TOTALCOST", "TOTALCOST2Caption"})
        EXPECT_TRUE(printedControl(pages[0], kept)) << kept;
}

// Over a maximum it has (none: never over); discontinued by the capital D
// alone; added within the range, both ends included, with a running total.
TEST(ItemListings, overageDiscontinuedAndDateAdded)
{
    constexpr std::int32_t From = 80990, To = 81000;
    Stockroom s;
    // A, D and E are each over by 2. B is exactly at its maximum and C has none, so neither counts
    // as over. The marks "d" and "X" must not pass as discontinued, and C and D were added one day
    // outside the range.
    const struct {
        const char* no;
        double onHand, max;
        const char* mark;
        std::int32_t added;
    } items[] = {{"A", 12, 10, "D", From},
                 {"B", 10, 10, "d", To},
                 {"C", 5, 0, "", From - 1},
                 {"D", 3, 1, "X", To + 1},
                 {"E", 4, 2, "D", From + 2}};
    for (const auto& i : items)
        s.item(i.no, i.onHand, [&](data::Stock& st) {
            st.MaxAmount = i.max;
            st.DiscontinueItem = i.mark;
            st.DateAdded = i.added;
            st.Cost = 1.5;
            // E is not tracked, yet it has to appear in the three listings like the others.
            st.DoNotTrackStock = *i.no == 'E';
        });
    struct Case {
        const char* procedure;
        const char* query;
        QStringList printed;
    };
    // In the second case B matches the query but is not over its maximum, so A alone is left.
    const Case cases[] = {
        {"Prn:InventoryOverageListing", "", {"A", "D", "E"}},
        {"Prn:InventoryOverageListing", "STO:StockNo='A' or STO:StockNo='B'", {"A"}},
        {"Prn:InventoryDiscontinuedStock", "", {"A", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.procedure) + " " + c.query);
        data::GLO().QBEFilter = c.query;
        const reportkit::PageList pages = previewPages(c.procedure);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(column(pages, "STO:StockNo"), c.printed);
        if (!*c.query)
            testing_support::expectGolden(QString::fromStdString(goldenName(c.procedure)), pages);
    }
    data::GLO().QBEFilter = "";
    EXPECT_EQ(column(previewPages("Prn:InventoryOverageListing"), "AMOUNTOVER"), (QStringList{"2.00", "2.00", "2.00"}));

    const reportkit::PageList added = run("Prn:InventoryDateAdded", nullptr, nullptr, From, To);
    ASSERT_EQ(added.size(), 1);
    // Ordered by the date added and not by stock number: E two days after the start, B on the last
    // day.
    EXPECT_EQ(column(added, "STO:StockNo"), (QStringList{"A", "E", "B"}));
    // The amounts on hand are 12, 4 and 10, together 26, and at 1.50 each they make 39.
    EXPECT_EQ(numbers({textOf(added[0], "TOTALCOST2")}), std::vector<double>{39});
    EXPECT_EQ(textOf(added[0], "StartDateCaption"), "Start Date:");
    testing_support::expectGolden("inventorydateadded", added);
}

// Each special item with its components; one without any shows one blank
// component line; the query is narrowed to special items and used up.
TEST(SpecialItemListing, itemsWithTheirComponents)
{
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "costs hidden" : "costs shown");
        Stockroom s([&](data::SetRep& r) { r.HIDECOSTREPORTS = hide ? 1 : 0; });
        // K1 and K2 are the two to be printed. K3 is special but in another category, and P1 is in
        // the right category but not special, so each fails one half of the joined condition.
        s.item("K1", 1, [](data::Stock& st) {
            st.SpecialItem = "S";
            st.Catagory = "Kits";
            st.Cost = 7;
            st.Retail = 12;
        });
        s.item("K2", 1, [](data::Stock& st) {
            st.SpecialItem = "S";
            st.Catagory = "Kits";
        });
        s.item("K3", 1, [](data::Stock& st) {
            st.SpecialItem = "S";
            st.Catagory = "Other";
        });
        s.item("P1", 4, [](data::Stock& st) { st.Catagory = "Kits"; });
        // P2 has no stock record of its own. It still prints, because the component row carries
        // its own description and costs.
        for (const char* part : {"P1", "P2"})
            s.add<data::Special>([&](data::Special& c) {
                c.StockNo = "K1";
                c.STOCKNO1 = part;
                c.DESCRIPTION = QStringLiteral("Part %1").arg(part).toStdString();
                c.AMOUNT = 2;
                c.SINGLECOST = 1.5;
                c.COST = 3;
            });
        data::GLO().QBEFilter = "STO:Catagory='Kits'";
        const reportkit::PageList pages = previewPages("Prn:InventorySpecialItemListing");
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(column(pages, "STO:StockNo"), (QStringList{"K1", "K2"}));
        // Two numbers against three amounts below: the blank component of K2 has no number to
        // print, but its amount shows as zero.
        EXPECT_EQ(column(pages, "SPE:STOCKNO1"), (QStringList{"P1", "P2"}));
        EXPECT_EQ(column(pages, "SPE:AMOUNT"), (QStringList{"2.000", "2.000", "0.000"})) << "K2's blank component";
        // One caption for each item, so K2 has its caption although it has no components.
        EXPECT_EQ(column(pages, "ConsistsCaption").size(), 2);
        EXPECT_EQ(data::GLO().QBEFilter.qstr().trimmed(), "");
        for (const char* cost : {"STO:Cost", "SPE:SINGLECOST", "SPE:COST"})
            EXPECT_EQ(printedControl(pages[0], cost), !hide) << cost;
        EXPECT_TRUE(printedControl(pages[0], "STO:Retail"));
        EXPECT_FALSE(printedControl(pages[0], "ReportRunDate"));
        // The golden copy holds the costs, so the pass that hides them is not compared with it.
        if (!hide)
            testing_support::expectGolden("inventoryspecialitemlisting", pages);
    }
}

// A scratch table that cannot be emptied says why, whichever member read it;
// its rows stay for the next try.
TEST(BestSellerListings, aFailedEmptyingShowsItsReason)
{
    for (const char* procedure :
         {"Prn:InventoryBestSeller", "Prn:InventoryBestSellerStockNo", "Prn:InventoryBestSellerVendor"}) {
        SCOPED_TRACE(procedure);
        // Built anew for each procedure, so the trigger, the tag and the row left over from one
        // pass do not reach the next.
        Stockroom s;
        s.vendor("Acme Supply", "AC-1");
        // The vendor member prints by tag, so it needs one; the other two do not depend on it.
        s.tagVendors({"Acme Supply"});
        s.sold("S1", 5, "Acme Supply", "AC-1");
        {
            // The trigger makes any delete from the table fail, and the abort undoes the
            // statement, so the row stays. The braces end this context before the report runs.
            data::Context ctx(s.tw.world());
            ASSERT_EQ(ctx.Access.TempFile.open(), Level::Benign);
            ASSERT_EQ(ctx.connection().exec(files::Store::Work, "CREATE TRIGGER refuse BEFORE DELETE ON \"TempFile\" "
                                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                      SQLITE_OK);
        }
        // Forgets what was shown during the setup, so the last message looked at below belongs to
        // this run.
        s.person.shown.clear();
        previewPages(procedure);
        // The row that could not be deleted is still there, which also shows that the trigger did
        // its work.
        EXPECT_EQ(s.scratchRows(), 1);
        ASSERT_FALSE(s.person.shown.empty()) << "the failure is shown";
        EXPECT_TRUE(s.person.shown.back().text.contains("TempFile")) << s.person.shown.back().text.toStdString();
    }
}
