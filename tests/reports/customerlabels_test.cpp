#include "tests/reports/LabelWorld.h"

using namespace report_tests;

namespace {

platform::Parameters launch(int code)
{
    platform::Parameters p;
    p.insert(QStringLiteral("StartUp"), code);
    return p;
}

const QString Address = QStringLiteral("Prn:CustomerLabel");

} // namespace

// Address labels in customer-number text order from the start position, each
// customer as many times as the copies typed; the 4144 stock ignores the
// start position; no page for the closing band; the tags and the handed-over
// globals are cleared after the run.
TEST(CustomerLabel, placesByStockFromTheStartPositionWithCopies)
{
    struct Case {
        const char* stock;
        const char* id;
        const char* row;
        const char* copies;
        Trace expected;
    };
    const Case cases[] = {
        {"Avery 8160 Laser/InkJet - 2.625\"", "8160", "5", "2",
         {"Company 1000 p1 c1 r1", "Company 1000 p1 c2 r1", "Company 20 p1 c0 r2", "Company 20 p1 c1 r2",
          "Company 300 p1 c2 r2", "Company 300 p1 c0 r3"}},
        {"Avery 4144 Dot Matrix - 2.5\"", "4144", "3", "1",
         {"Company 1000 p1 c0 r0", "Company 20 p1 c1 r0", "Company 300 p1 c2 r0"}},
        {"Avery 8160 Laser/InkJet - 2.625\"", "8160", "31", "1",
         {"Company 1000 p2 c0 r0", "Company 20 p2 c1 r0", "Company 300 p2 c2 r0"}},
        {"Avery 8161 Laser/InkJet - 4\"", "8161", "2", "1",
         {"Company 1000 p1 c1 r0", "Company 20 p1 c0 r1", "Company 300 p1 c1 r1"}},
        {"Avery J8163 Laser/InkJet - 99.1mm", "J8163", "12", "1",
         {"Company 1000 p1 c1 r5", "Company 20 p2 c0 r0", "Company 300 p2 c1 r0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        LabelWorld w([&](data::SetRep& s) { s.DisplayLabelType = c.stock; });
        for (const char* no : {"300", "1000", "20"})
            w.customer(no);
        data::GLO().StartUp = 1;
        LabelRun run(Address, QString::fromLatin1(c.row), QString::fromLatin1(c.copies), launch(1));
        EXPECT_EQ(run.promptTitle, "Starting Cutomer Address Label Position...");
        EXPECT_EQ(placed(run.pages(), QString::fromLatin1(c.id)), c.expected);
        EXPECT_EQ(run.pages().size(), c.expected.back().find(" p2 ") != std::string::npos ? 2 : 1);
        EXPECT_EQ(w.tags(1), 0);
        EXPECT_EQ(int(data::GLO().TestData), 0);
        EXPECT_EQ(int(data::GLO().StartUp), 0);
        ASSERT_TRUE(run.run.proc || run.run.response == 1);
    }
}

// The address block by the customer's record: the contact or the person's
// name on the name line, the name in the company's place without a company,
// the city line closing up a blank second street line, the Canadian place on
// two lines; the J8163 stock prints the billing address like the others.
TEST(CustomerLabel, addressBlockCases)
{
    struct Case {
        const char* what;
        const char* stock;
        std::function<void(data::Customer&)> change;
        const char* taxSystem;
        QStringList expected;
    };
    const Case cases[] = {
        {"contact", "Avery 8160 Laser/InkJet - 2.625\"",
         [](data::Customer& c) {
             c.ATTN = "Ann Lee";
             c.Address2 = "Suite 4";
         },
         "United States (TAX)",
         {"Company 7", "7 Main Street", "Suite 4", "Springfield IL  62701", "ATTN: Ann Lee"}},
        {"contact first on the 8161", "Avery 8161 Laser/InkJet - 4\"", [](data::Customer& c) { c.ATTN = "Ann Lee"; },
         "United States (TAX)", {"ATTN: Ann Lee", "Company 7", "7 Main Street", "Springfield IL  62701"}},
        {"no company", "Avery 8160 Laser/InkJet - 2.625\"",
         [](data::Customer& c) {
             c.Company = "";
             c.FName = "Bo";
             c.LName = "Diaz";
         },
         "United States (TAX)", {"Bo Diaz", "7 Main Street", "Springfield IL  62701"}},
        {"J8163 billing address", "Avery J8163 Laser/InkJet - 99.1mm",
         [](data::Customer& c) {
             c.SCompany = "Depot";
             c.SAddress = "9 Dock Road";
         },
         "United States (TAX)", {"Company 7", "7 Main Street", "Springfield IL  62701"}},
        {"Canadian", "Avery 8160 Laser/InkJet - 2.625\"",
         [](data::Customer& c) {
             c.City = "Halifax";
             c.State = "NS";
             c.ZipCode = "B3H 1A1";
             c.Country = "Canada";
         },
         "Canadian (HST)", {"Company 7", "7 Main Street", "Halifax NS", "B3H 1A1 Canada"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelWorld w([&](data::SetRep& s) { s.DisplayLabelType = c.stock; });
        w.changeSetUp([&](data::SetUp& s) { s.DisplayTaxType = c.taxSystem; });
        w.customer("7", c.change);
        LabelRun run(Address, {}, {}, launch(1));
        EXPECT_EQ(labelTexts(run.pages(), 0), c.expected);
    }
}

// Shipping labels: the company's return address with its captions and rule
// above the customer's stored ship-to; after a document the document's
// ship-to for its customer; "Do not print the return address" hides it and
// "TO:"; the launch code is the one handed over, whatever GLO:StartUp holds
// once the run has started.
TEST(CustomerLabel, shippingLabels)
{
    LabelWorld w;
    w.changeSetUp([](data::SetUp& s) { s.ADDRESS2 = "Unit 2"; });
    w.customer("10", [](data::Customer& c) {
        c.SCompany = "Stored Depot";
        c.SAddress = "5 Stored Way";
        c.SCity = "Salem";
        c.SState = "OR";
        c.SZipCode = "97301";
        c.SPHONENO = "555-0199";
    });
    w.customer("11", [](data::Customer& c) {
        c.SCompany = "Other Depot";
        c.SAddress = "6 Other Way";
    });
    {
        data::Context ctx(w.tw.world());
        ctx.Access.Invoice.open();
        data::Invoice::table().clear(ctx.INV);
        ctx.INV.InvoiceNo = 44;
        ctx.INV.CustomerNo = "10";
        ctx.INV.SCompany = "Invoice Site";
        ctx.INV.SADDRESS = "8 Site Lane";
        ctx.INV.SCity = "Eugene";
        ctx.INV.SState = "OR";
        ctx.INV.SZipCode = "97401";
        ASSERT_EQ(ctx.Access.Invoice.insert(), files::Level::Benign);
    }
    const QStringList returnAddress{"FROM:", "Dunmere Trading", "1 Quay Street", "Unit 2", "Portland OR 97201  USA",
                                    "Phone: 555-0100", "TO:"};
    {
        data::GLO().StartUp = 2;
        StartedRun started(Address);
        // A starter that sets the code back at once cannot blank the run.
        data::GLO().StartUp = 0;
        QWidget* prompt = positionPrompt();
        ASSERT_TRUE(prompt);
        testing_support::type(prompt, "Row", "4");
        QTest::mouseClick(prompt->findChild<QPushButton*>("OK"), Qt::LeftButton);
        ASSERT_TRUE(started.previewed());
        EXPECT_EQ(placed(started.pages, "8163"), (Trace{"FROM: p1 c1 r1", "FROM: p1 c0 r2"}));
        testing_support::expectGolden(QStringLiteral("customerlabels_shipping_8163"), started.pages);
        EXPECT_EQ(labelTexts(started.pages, 0),
                  (returnAddress + QStringList{"Stored Depot", "5 Stored Way", "Salem OR  97301", "555-0199"}));
    }
    {
        data::Context ctx(w.tw.world());
        for (const char* no : {"10", "11"})
            data::SETTAGPOS_(ctx, 1, no, no);
    }
    platform::Parameters afterInvoice = launch(2);
    afterInvoice.insert(QStringLiteral("InvoiceNo"), 44);
    LabelRun run(Address, {}, {}, afterInvoice);
    EXPECT_EQ(labelTexts(run.pages(), 0), (returnAddress + QStringList{"Invoice Site", "8 Site Lane", "Eugene OR  97401"}));
    EXPECT_EQ(labelTexts(run.pages(), 1), (returnAddress + QStringList{"Other Depot", "6 Other Way"}));

    w.changeSetRep([](data::SetRep& s) {
        s.NOCOMPANYADDRESS = 1;
        s.DISPLAYLABEL1TYPE = "Avery J8165 Laser/InkJet - 99.1 x 67.7mm";
    });
    w.customer("12", [](data::Customer& c) { c.SCompany = "Bare Depot"; });
    LabelRun bare(Address, {}, {}, launch(2));
    EXPECT_EQ(labelTexts(bare.pages(), 0), QStringList{"Bare Depot"});
    EXPECT_EQ(placed(bare.pages(), "J8165"), Trace{"Bare Depot p1 c0 r0"});
}

// What prints nothing: a stock name that is none of the report's (other case,
// a leading blank, a shipping stock for address labels) says which setting to
// mend and keeps the tags; a cancelled prompt and copies 0 remove them.
TEST(CustomerLabel, nothingPrinted)
{
    for (const char* stock : {"avery 8160 laser/inkjet - 2.625\"", " Avery 8160 Laser/InkJet - 2.625\"",
                              "Avery 8163 Laser/InkJet - 2 x 4\"", ""}) {
        SCOPED_TRACE(stock);
        LabelWorld w([&](data::SetRep& s) { s.DisplayLabelType = stock; });
        w.customer("1");
        LabelRun run(Address, {}, {}, launch(1));
        EXPECT_FALSE(run.asked);
        EXPECT_TRUE(w.delivered.empty());
        EXPECT_TRUE(w.person.saw(QStringLiteral("Select Address Label Size:")));
        EXPECT_EQ(w.tags(1), 1);
    }
    LabelWorld w;
    w.customer("1");
    LabelRun cancelled(Address, {}, {}, launch(1), true);
    EXPECT_TRUE(cancelled.asked);
    EXPECT_EQ(cancelled.run.response, 2);
    EXPECT_EQ(w.tags(1), 0);
    // Copies 0 still print the empty labels before the start position: a
    // sheet with nothing on it, as any run without a line gives its page.
    w.customer("2");
    LabelRun none(Address, "3", "0", launch(1));
    ASSERT_EQ(w.delivered.size(), 1u);
    ASSERT_EQ(none.pages().size(), 1);
    EXPECT_TRUE(none.pages()[0].items.empty());
    EXPECT_FALSE(w.person.saw(QStringLiteral("Nothing to Preview.")));
    EXPECT_EQ(w.tags(1), 0);

    // No customer tagged: the run's one blank page, not a note.
    LabelRun nobody(Address, {}, {}, launch(1));
    ASSERT_EQ(w.delivered.size(), 2u);
    EXPECT_EQ(nobody.pages().size(), 1);
    EXPECT_FALSE(w.person.saw(QStringLiteral("Nothing to Preview.")));
}

// The bar-code form: the postal code as bars above the address, no name
// line; a stored value that is neither 5 nor 9 digits with their right check
// digit prints no bars, its address still prints, and one message at the
// end names it.
TEST(CustomerLabelwithBarCode, postalBarsOrTheValueNamed)
{
    LabelWorld w;
    w.customer("1", [](data::Customer& c) {
        c.SUpscsValue = "62701";
        c.ATTN = "Ann Lee";
    });
    w.customer("2", [](data::Customer& c) { c.SUpscsValue = "123456"; });
    w.customer("3", [](data::Customer& c) { c.SUpscsValue = "1018"; });
    LabelRun run(QStringLiteral("Prn:CustomerLabelwithBarCode"), {}, {}, launch(1));
    ASSERT_EQ(run.pages().size(), 1);
    std::vector<size_t> bars;
    for (const reportkit::Item& i : run.pages()[0].items)
        if (i.kind == reportkit::Item::Kind::Bars)
            bars.push_back(i.bars.size());
    EXPECT_EQ(bars, std::vector<size_t>{32});
    testing_support::expectGolden(QStringLiteral("customerlabels_barcode"), run.pages());
    EXPECT_EQ(labelTexts(run.pages(), 0), (QStringList{"Company 1", "1 Main Street", "Springfield IL  62701"}));
    EXPECT_EQ(labelTexts(run.pages(), 1), (QStringList{"Company 2", "2 Main Street", "Springfield IL  62701"}));
    EXPECT_TRUE(w.person.saw(QStringLiteral("123456: ")));
    EXPECT_TRUE(w.person.saw(QStringLiteral("1018: ")));
}

// Printed to a PDF printer, every label of an 8160 sheet stands within 0.01
// inch of the stock's grid; the golden trace keeps the whole sheet.
TEST(CustomerLabel, pdfOnTheStocksGrid)
{
    LabelWorld w;
    const char* numbers[] = {"01", "02", "03", "04", "05", "06", "07"};
    for (const char* no : numbers)
        w.customer(no);
    LabelRun run(Address, "2", "1", launch(1), false, true);
    ASSERT_EQ(run.run.response, 1);
    testing_support::expectGolden(QStringLiteral("customerlabels_8160"), run.pages());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), w.printed(), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The company line "Company 0n": its number word, at the label's left edge plus the word before it.
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Company</word>"));
    std::vector<QPointF> found;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto match = m.next();
        found.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    ASSERT_EQ(found.size(), 7u);
    const double inch = 72;
    const QPointF first = found[0];
    for (size_t i = 0; i < found.size(); ++i) {
        const int position = int(i) + 1; // from start position 2
        const int col = position % 3, row = position / 3;
        EXPECT_NEAR(found[i].x(), (115 + 198 + col * 2750) / 1000.0 * inch, 0.01 * inch) << i;
        EXPECT_NEAR(found[i].y() - first.y(), (row * 1000 - 0) / 1000.0 * inch, 0.01 * inch) << i;
    }
    EXPECT_NEAR(first.y(), (490 + 52) / 1000.0 * inch, 0.05 * inch);
}
