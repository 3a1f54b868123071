#include "platform/report/LayoutCheck.h"
#include "reports/labels/LabelReports.h"
#include "tests/reports/LabelWorld.h"

#include <QCheckBox>

#include <map>

using namespace report_tests;

namespace {

// Reads Code 39 back from its bars: nine elements a character, three of them
// wide, a narrow gap between characters; '?' for a pattern it does not know.
QString decodeCode39(std::vector<QRectF> bars)
{
    static const std::map<QString, QChar> patterns{
        {"000110100", '0'}, {"100100001", '1'}, {"001100001", '2'}, {"101100000", '3'}, {"000110001", '4'},
        {"100110000", '5'}, {"001110000", '6'}, {"000100101", '7'}, {"100100100", '8'}, {"001100100", '9'},
        {"100001001", 'A'}, {"001001001", 'B'}, {"101001000", 'C'}, {"000011001", 'D'}, {"100011000", 'E'},
        {"010010100", '*'}};
    std::sort(bars.begin(), bars.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    std::vector<double> elements;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i > 0)
            elements.push_back(bars[i].left() - bars[i - 1].right());
        elements.push_back(bars[i].width());
    }
    if (elements.empty())
        return {};
    const double narrow = *std::min_element(elements.begin(), elements.end());
    QString out;
    for (size_t i = 0; i + 9 <= elements.size(); i += 10) {
        QString pattern;
        for (size_t j = 0; j < 9; ++j)
            pattern += elements[i + j] > 1.5 * narrow ? '1' : '0';
        const auto found = patterns.find(pattern);
        out += found == patterns.end() ? QChar('?') : found->second;
    }
    return out;
}

std::vector<std::vector<QRectF>> barsOf(const reportkit::PageList& pages)
{
    std::vector<std::vector<QRectF>> out;
    for (int n = 0; n < pages.size(); ++n)
        for (const reportkit::Item& i : pages[n].items)
            if (i.kind == reportkit::Item::Kind::Bars)
                out.push_back(i.bars);
    return out;
}

struct StockWorld : LabelWorld {
    using LabelWorld::LabelWorld;
    void item(const char* no, const char* category, double onHand, const std::function<void(data::Stock&)>& change = {})
    {
        data::Context ctx(tw.world());
        ctx.Access.Stock.open();
        data::Stock::table().clear(ctx.STO);
        ctx.STO.StockNo = no;
        ctx.STO.Catagory = category;
        ctx.STO.PartNo = QStringLiteral("P-%1").arg(no).toStdString();
        ctx.STO.Description = QStringLiteral("Item %1").arg(no).toStdString();
        ctx.STO.AmountInStock = onHand;
        ctx.STO.LabelPrice = 12.5;
        if (change)
            change(ctx.STO);
        ASSERT_EQ(ctx.Access.Stock.insert(), files::Level::Benign);
        data::SETTAGPOS_(ctx, 5, no, no);
    }
};

void tickOnHand(QWidget* prompt)
{
    QCheckBox* box = prompt->findChild<QCheckBox*>("OnHand");
    ASSERT_TRUE(box && box->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

} // namespace

// Copies from the amount on hand: the whole units, none below one, no limit
// of a byte.
TEST(InventoryLabel, labelsOnHand)
{
    const std::pair<double, long> cases[] = {{3.9, 3}, {0.5, 0}, {0, 0}, {300, 300}, {-2, 0}, {1, 1}};
    for (const auto& [onHand, labels] : cases)
        EXPECT_EQ(reports::labels::labelsOnHand(onHand), labels) << onHand;
}

// Stock labels by category, then stock number; the amount-on-hand tick
// prints each item's whole units; the tags go after the run and after a
// cancelled prompt.
TEST(InventoryLabel, orderQuantityModeAndTags)
{
    StockWorld w([](data::SetRep& s) { s.INVENTORYLABELCOPIES = 2; });
    w.item("B2", "Bolts", 3.9);
    w.item("A9", "Nuts", 0.5);
    w.item("A1", "Bolts", 2);
    LabelRun copies(QStringLiteral("Prn:InventoryLabel"), {}, {});
    EXPECT_EQ(copies.promptTitle, "Starting Inventory Label Position...");
    EXPECT_EQ(placed(copies.pages(), "8160", 500),
              (Trace{"Category: Bolts p1 c0 r0", "Category: Bolts p1 c1 r0", "Category: Bolts p1 c2 r0",
                     "Category: Bolts p1 c0 r1", "Category: Nuts p1 c1 r1", "Category: Nuts p1 c2 r1"}));
    EXPECT_EQ(labelTexts(copies.pages(), 0), (QStringList{"Category: Bolts", "Stock #: A1", "Part #: P-A1", "Item A1"}));
    testing_support::expectGolden(QStringLiteral("inventorylabels"), copies.pages());
    EXPECT_EQ(w.tags(5), 0);
    EXPECT_EQ(int(data::GLO().TestData), 0);

    w.item("C3", "Bolts", 1);
    LabelRun cancelled(QStringLiteral("Prn:InventoryLabel"), {}, {}, {}, true);
    EXPECT_TRUE(cancelled.asked);
    EXPECT_EQ(w.tags(5), 0);

    for (const char* no : {"A1", "A9", "B2"})
        w.tagByPosition(5, no);
    LabelRun onHand(QStringLiteral("Prn:InventoryLabel"), {}, {}, {}, false, false, tickOnHand);
    Trace stockLines;
    for (int i = 0; !labelTexts(onHand.pages(), i).isEmpty(); ++i)
        stockLines.push_back(labelTexts(onHand.pages(), i).value(1).toStdString());
    EXPECT_EQ(stockLines, (Trace{"Stock #: A1", "Stock #: A1", "Stock #: B2", "Stock #: B2", "Stock #: B2"}));
}

// The bar-code label: the stock number in capitals as plain Code 39 between
// its start and stop characters, read back as typed in either case; the
// readable line keeps the asterisks; a stock number Code 39 cannot take
// prints no bars, its label still prints, and one message names it. With the
// price setting the price stands in the category's place.
TEST(InventoryLabelBarCode, code39AndRefusedValues)
{
    StockWorld w([](data::SetRep& s) {
        s.ADDPRICETOINVENTORYLABELS = 1;
        s.DisplayLabelType = "Avery 8161 Laser/InkJet - 4\"";
    });
    data::GLO().CurrencyName = "@n-15.2";
    w.item("abc12", "A", 1);
    w.item("DE34", "B", 1);
    w.item("AB_1", "C", 1);
    LabelRun run(QStringLiteral("Prn:InventoryLabelBarCode"), {}, "1");
    const auto bars = barsOf(run.pages());
    ASSERT_EQ(bars.size(), 2u); // none for the third
    EXPECT_EQ(decodeCode39(bars[0]), "*ABC12*");
    EXPECT_EQ(decodeCode39(bars[1]), "*DE34*");
    EXPECT_EQ(labelTexts(run.pages(), 0), (QStringList{("Price: " + picture::format(u"@n-15.2", 12.5)).left(30), "Part #: P-abc12", "*abc12*"}));
    EXPECT_EQ(labelTexts(run.pages(), 2).value(2), "*AB_1*");
    EXPECT_TRUE(w.person.saw(QStringLiteral("AB_1")));
    testing_support::expectGolden(QStringLiteral("inventorylabels_barcode"), run.pages());
}

// On every address stock, from the first and the fifth position: bars stand
// clear of the lines above and below them (the pages' layout check, run on
// every delivered page, fails a bar that touches a text), the first label
// takes its place (the dot-matrix stock from the first whatever is asked),
// and a line too long for its label ends at the label's edge.
TEST(LabelSheet, barsClearOfTextAndLinesInsideTheirLabelOnEveryStock)
{
    struct Stock {
        const char* name;
        const char* id;
        bool dotMatrix;
    };
    const Stock stocks[] = {{"Avery 4144 Dot Matrix - 2.5\"", "4144", true},
                            {"Avery 8160 Laser/InkJet - 2.625\"", "8160", false},
                            {"Avery 8161 Laser/InkJet - 4\"", "8161", false},
                            {"Avery J8163 Laser/InkJet - 99.1mm", "J8163", false}};
    const QString longCompany = QStringLiteral("Northwestern Hardware and Building Wares");
    struct Kind {
        const char* procedure;
        double top;
        int barsPerLabel;
    };
    const Kind reports[] = {{"Prn:InventoryLabelBarCode", 500, 1}, {"Prn:CustomerLabelwithBarCode", 490, 1},
                              {"Prn:CustomerLabel", 490, 0}};
    reportkit::TextMeasure measure(reportkit::Units::Thousandths);
    for (const Stock& stock : stocks)
        for (const Kind& report : reports)
            for (int start : {1, 5}) {
                SCOPED_TRACE(QStringLiteral("%1 on %2 from %3").arg(report.procedure, stock.id).arg(start).toStdString());
                StockWorld w([&](data::SetRep& s) { s.DisplayLabelType = stock.name; });
                w.item("WIDGET-42", "Fasteners and Fixings", 1, [](data::Stock& s) { s.PartNo = "MX-4410-A/STAINLESS"; });
                w.customer("1", [&](data::Customer& c) {
                    c.Company = longCompany.toStdString();
                    c.SUpscsValue = "97201";
                });
                data::GLO().StartUp = 1;
                LabelRun run(QString::fromLatin1(report.procedure), QString::number(start), "1",
                             {{QStringLiteral("StartUp"), 1}});
                ASSERT_EQ(run.pages().size(), 1);
                const int position = stock.dotMatrix ? 0 : start - 1;
                const QSizeF pitch = reports::labels::stockPitch(QString::fromLatin1(stock.id));
                const int across = int(8250 / pitch.width() + 1e-6);
                const Trace at = placed(run.pages(), QString::fromLatin1(stock.id), report.top);
                ASSERT_EQ(at.size(), 1u);
                EXPECT_TRUE(QString::fromStdString(at[0]).endsWith(
                    QStringLiteral(" p1 c%1 r%2").arg(position % across).arg(position / across)))
                    << at[0];
                EXPECT_EQ(barsOf(run.pages()).size(), size_t(report.barsPerLabel));
                const reportkit::Page& page = run.pages()[0];
                const reportkit::Placement& label = page.bands.front();
                bool cut = false;
                for (int i = label.firstItem; i < label.firstItem + label.itemCount; ++i) {
                    const reportkit::Item& item = page.items[size_t(i)];
                    if (item.kind != reportkit::Item::Kind::Text)
                        continue;
                    EXPECT_LE(reportkit::inkOf(item, measure).right(), label.rect.right() + 1) << item.text.toStdString();
                    cut = cut || (longCompany.startsWith(item.text) && item.text != longCompany);
                }
                // The long name does not fit the narrow stocks' labels.
                if (QString::fromLatin1(report.procedure).startsWith(QStringLiteral("Prn:Customer")) &&
                    pitch.width() < 3000) {
                    EXPECT_TRUE(cut);
                }
            }
}

// Typed in capitals, the same bars.
TEST(InventoryLabelBarCode, capitalsReadTheSame)
{
    StockWorld w;
    w.item("ABC12", "A", 1);
    LabelRun typed(QStringLiteral("Prn:InventoryLabelBarCode"), {}, "1");
    ASSERT_EQ(barsOf(typed.pages()).size(), 1u);
    EXPECT_EQ(decodeCode39(barsOf(typed.pages())[0]), "*ABC12*");
}

// A label for every line of the tagged invoices, the lower number first, with
// the stock-number caption, the description with the price when asked and
// the quantity below it; copies 0 (the amount-on-hand tick) print a blank
// sheet; the invoice tags go either way.
TEST(InvoiceLabel, linesOfTheTaggedInvoices)
{
    LabelWorld w([](data::SetRep& s) {
        lineCaptions(s);
        s.PRICESTRING = "Price";
        s.ADDPRICETOINVENTORYLABELS = 1;
    });
    data::GLO().CurrencyName = "@n-15.2";
    {
        data::Context ctx(w.tw.world());
        ctx.Access.Invoice.open();
        ctx.Access.Description.open();
        for (int no : {5, 2}) {
            data::Invoice::table().clear(ctx.INV);
            ctx.INV.InvoiceNo = no;
            ASSERT_EQ(ctx.Access.Invoice.insert(), files::Level::Benign);
            writeLines(ctx, no, no == 5 ? 3 : 2, [no](data::Description& d, int i) {
                d.StockNo = QStringLiteral("S%1-%2").arg(no).arg(i).toStdString();
                d.QUANTITY = i == 2 ? 1.5 : 2;
            });
            data::SETTAG_(ctx, 3, no);
        }
    }
    LabelRun run(QStringLiteral("Prn:InvoiceLabel"), "2", "1");
    EXPECT_EQ(placed(run.pages(), "8160", 500),
              (Trace{"Stock # S2-1 p1 c1 r0", "Stock # S2-2 p1 c2 r0", "Stock # S5-1 p1 c0 r1",
                     "Stock # S5-2 p1 c1 r1", "Stock # S5-3 p1 c2 r1"}));
    EXPECT_EQ(labelTexts(run.pages(), 1),
              (QStringList{"Stock # S2-2", "Widget 2 - Price " + picture::format(u"@n-15.2", 10.0), "Quantity 1.5"}))
        << labelTexts(run.pages(), 1).join('|').toStdString();
    EXPECT_EQ(w.tags(3, false), 0);
    EXPECT_EQ(int(data::GLO().TestData), 0);
    testing_support::expectGolden(QStringLiteral("invoicelabels"), run.pages());

    {
        data::Context ctx(w.tw.world());
        data::SETTAG_(ctx, 3, 2);
    }
    LabelRun none(QStringLiteral("Prn:InvoiceLabel"), {}, {}, {}, false, false, tickOnHand);
    EXPECT_FALSE(w.person.saw(QStringLiteral("Nothing to Preview.")));
    ASSERT_EQ(w.delivered.size(), 2u);
    ASSERT_EQ(none.pages().size(), 1);
    EXPECT_TRUE(none.pages()[0].items.empty()) << "a blank sheet, no label";
    EXPECT_EQ(w.tags(3, false), 0);
}

// The company's own labels: name, street and place, then the phone line
// (with the fax, or the fax alone), both extra street lines closing up, the
// Canadian place on two lines; copies 30 fill one 8160 sheet exactly.
TEST(UserLabel, companyLinesAndAFullSheet)
{
    struct Case {
        const char* what;
        std::function<void(data::SetUp&)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"phone and fax", [](data::SetUp& s) { s.FAXNO = "555-0101"; },
         {"Dunmere Trading", "1 Quay Street", "Portland OR 97201  USA", "Phone: 555-0100 / Fax: 555-0101"}},
        {"a fax alone",
         [](data::SetUp& s) {
             s.PHONENO = "";
             s.FAXNO = "555-0101";
         },
         {"Dunmere Trading", "1 Quay Street", "Portland OR 97201  USA", "Fax: 555-0101"}},
        {"second line", [](data::SetUp& s) { s.ADDRESS2 = "Unit 2"; },
         {"Dunmere Trading", "1 Quay Street", "Unit 2", "Portland OR 97201  USA", "Phone: 555-0100"}},
        {"Canadian",
         [](data::SetUp& s) {
             s.DisplayTaxType = "Canadian (HST)";
             s.CITY = "Halifax";
             s.STATE = "NS";
             s.ZIPCODE = "B3H 1A1";
             s.COUNTRY = "Canada";
         },
         {"Dunmere Trading", "1 Quay Street", "Halifax NS", "B3H 1A1 Canada", "Phone: 555-0100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelWorld w;
        w.changeSetUp(c.change);
        LabelRun run(QStringLiteral("Prn:UserLabel"), "4", "1");
        EXPECT_EQ(run.promptTitle, "Starting Company Address Label Position...");
        EXPECT_EQ(labelTexts(run.pages(), 0), c.expected);
        EXPECT_EQ(placed(run.pages(), "8160"), Trace{"Dunmere Trading p1 c0 r1"});
    }
    LabelWorld w([](data::SetRep& s) { s.NOCOMPANYPHONENO = 1; });
    LabelRun sheet(QStringLiteral("Prn:UserLabel"), "1", "30");
    ASSERT_EQ(sheet.pages().size(), 1);
    testing_support::expectGolden(QStringLiteral("userlabels"), sheet.pages());
    EXPECT_EQ(placed(sheet.pages(), "8160").back(), "Dunmere Trading p1 c2 r9");
    EXPECT_EQ(labelTexts(sheet.pages(), 29), (QStringList{"Dunmere Trading", "1 Quay Street", "Portland OR 97201  USA"}));
}

// Vendor labels in name order from the start position, copies in a row; the
// bar-code form draws the postal bars; the run leaves GLO:TestData at its
// prompt's kind and clears the vendor tags.
TEST(VendorLabel, nameOrderCopiesAndBars)
{
    LabelWorld w;
    {
        data::Context ctx(w.tw.world());
        ctx.Access.Vendor.open();
        for (const char* name : {"Zeta Supply", "Alpha Parts"}) {
            data::Vendor::table().clear(ctx.VEN);
            ctx.VEN.Vendor_ = name;
            ctx.VEN.Address = "2 Mill Road";
            ctx.VEN.City = "Dayton";
            ctx.VEN.State = "OH";
            ctx.VEN.ZipCode = "45402";
            ctx.VEN.VUpscsValue = "45402";
            ASSERT_EQ(ctx.Access.Vendor.insert(), files::Level::Benign);
            data::SETTAGPOS_(ctx, 6, name, name);
        }
    }
    data::GLO().StartUp = 11;
    LabelRun run(QStringLiteral("Prn:VendorLabel"), "5", "3");
    EXPECT_EQ(run.promptTitle, "Starting Vendor Address Label Position...");
    EXPECT_EQ(placed(run.pages(), "8160"),
              (Trace{"Alpha Parts p1 c1 r1", "Alpha Parts p1 c2 r1", "Alpha Parts p1 c0 r2", "Zeta Supply p1 c1 r2",
                     "Zeta Supply p1 c2 r2", "Zeta Supply p1 c0 r3"}));
    EXPECT_EQ(labelTexts(run.pages(), 0).value(1), "2 Mill Road");
    testing_support::expectGolden(QStringLiteral("vendorlabels"), run.pages());
    EXPECT_EQ(w.tags(6), 0);
    EXPECT_EQ(int(data::GLO().TestData), 4);
    EXPECT_EQ(int(data::GLO().StartUp), 0);

    w.tagByPosition(6, "Alpha Parts");
    LabelRun bars(QStringLiteral("Prn:VendorLabelwithBarCode"), {}, "1");
    ASSERT_EQ(barsOf(bars.pages()).size(), 1u);
    EXPECT_EQ(barsOf(bars.pages())[0].size(), 32u);
    testing_support::expectGolden(QStringLiteral("vendorlabels_barcode"), bars.pages());
}
