/*
 * Runs the inventory price sheet reports against a small made-up stock and checks the pages, the
 * PDF files and the state they leave behind. A Sheets object fills the company record, the report
 * settings and the stock table; a test then tags stock numbers, sets the global print switches and
 * starts a report by its procedure name. The order matters: tags and switches must be in place
 * before StartedRun is built, because a run takes its work from them. A finished run uses up the
 * stock tags, so a test that runs again must tag again. Results are read from the previewed page
 * list, or from the text of the written PDF.
 */
#include "data/tagging/Tagging.h"
#include "reports/stock/PriceSheets.h"
#include "tests/reports/ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <set>

using namespace report_tests;
using files::Level;

namespace {

// Numbers of two separate tag sets. The reports read and clear set 5; set 1 is there to show that
// a run leaves other tags alone.
constexpr int StockTags = 5;
constexpr int CustomerTags = 1;

// One row of test stock, kept apart from reportkit::Item, which is a printed element on a page and
// is written with its namespace below.
struct Item {
    const char* stockNo;
    const char* description;
    const char* manufacturer;
    const char* category;
    const char* subCategory;
    // Price levels 1 to 6 in order, copied by position into Retail to Retail6. A level an item
    // does not have is 0.
    std::array<double, 6> prices;
    bool taxable;
    const char* picture; // a file of the work folder, or a missing one
};

// Five items in an order no key gives: a shared description, a blank
// sub-category and manufacturer, a picture, a missing picture, a text that wraps.
const Item Items[] = {
    {"C-300", "Cam cleat with a long description that runs over the width of its column and wraps onto the lines below it",
     "Harken", "Rigging", "Blocks", {31.5, 29, 0, 0, 27, 0}, true, "missing.png"},
    {"A-100", "Anchor chain, galvanised", "Marlow", "Deck", "Chain", {20, 18, 0, 0, 15, 0}, true, "chain.png"},
    {"B-200", "Brass cleat", "Marlow", "Deck", "", {12.5, 0, 0, 0, 10, 0}, false, ""},
    {"D-400", "Brass cleat", "", "Deck", "Chain", {14, 13, 0, 0, 0, 0}, false, ""},
    {"E-500", "Epoxy resin kit", "West", "", "", {45, 40, 0, 0, 38, 0}, true, ""},
};

// The shared starting point of the tests. The Program base is built first, so its world and work
// folder are ready when this constructor writes to them. Tags are left to the tests, as one of
// them needs a run with none.
struct Sheets : Program {
    Sheets()
    {
        // The letters A, B and E line up with the levels named Price1, Price2 and Price5 below,
        // which are also the ones the items carry amounts in.
        setRep([](data::SetRep& s) {
            s.PrintPriceA = 1;
            s.PRINTPRICEB = 1;
            s.PRINTPRICEE = 1;
            s.PHONESTRING = "Phone:";
        });
        // With this tax system prices print as stored. Tests that need a raised price call
        // company() again with another system and rate.
        company("United States (TAX)");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        // The picture must be on disk before a run, since the stock row holds only its path.
        // Constructors cannot use the ASSERT macros, which return a value, so failures here are
        // reported with EXPECT and the set-up goes on.
        EXPECT_TRUE(picture.save(tw.workPath("chain.png")));
        data::Context ctx(tw.world());
        EXPECT_EQ(ctx.Access.Stock.open(), Level::Benign);
        for (const Item& i : Items) {
            // The same record buffer serves every insert, and ItemPicture is set only for items
            // that have one. Without the clear, B-200 would keep the path of chain.png from A-100,
            // and the picture count would be wrong.
            data::Stock::table().clear(ctx.STO);
            ctx.STO.StockNo = i.stockNo;
            ctx.STO.Description = i.description;
            ctx.STO.Manufactur = i.manufacturer;
            ctx.STO.Catagory = i.category;
            ctx.STO.SubCatagory = i.subCategory;
            // The six levels are separate fields, so a table of their addresses lets the loop copy
            // by index. Its order must match Item::prices: for A-100 index 4 puts 15 into Retail5.
            double* prices[] = {&ctx.STO.Retail,  &ctx.STO.Retail2, &ctx.STO.Retail3,
                                &ctx.STO.Retail4, &ctx.STO.Retail5, &ctx.STO.Retail6};
            for (std::size_t k = 0; k < 6; ++k)
                *prices[k] = i.prices[k];
            ctx.STO.Price1 = "Retail";
            ctx.STO.Price2 = "Trade";
            ctx.STO.Price5 = "Bulk";
            ctx.STO.Taxable = i.taxable ? 1 : 0;
            if (*i.picture)
                ctx.STO.ItemPicture = tw.workPath(i.picture).toStdString();
            EXPECT_EQ(ctx.Access.Stock.insert(), Level::Benign) << i.stockNo;
        }
        // Prices are expected with two decimals, such as 22.00, so this picture must be set before
        // a run formats any.
        data::GLO().CurrencyName = "@n-15.2";
    }

    // Writes company record 1, inserting it or changing it as needed, so a test may call this
    // again after the constructor did. ADDRESS2 and a phone number are not set here; the heading
    // checks rely on both being blank.
    void company(const char* tax, double rate = 0, bool makePdf = false)
    {
        data::Context ctx(tw.world());
        ctx.Access.SetUp.open();
        ctx.SET.RECORDNO = 1;
        // The fetch comes before the assignments, as a successful one loads the stored row into
        // the buffer and would overwrite them. Its result also picks update() or insert() at the
        // end.
        const bool known = ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == Level::Benign;
        ctx.SET.COMPANYNAME = "Dunmere Chandlery";
        ctx.SET.ADDRESS = "1 Quay Street";
        ctx.SET.ADDRESS3 = "Gate B";
        ctx.SET.CITY = "Harbour";
        ctx.SET.STATE = "ME";
        ctx.SET.ZIPCODE = "04101";
        ctx.SET.COUNTRY = "USA";
        ctx.SET.FAXNO = "555-0101";
        ctx.SET.EMAILADDRESS = "shop@dunmere.test";
        ctx.SET.DisplayTaxType = tax;
        ctx.SET.CUSTOMERTAXRATE = rate;
        ctx.SET.MakePDF = makePdf ? 1 : 0;
        ASSERT_EQ(known ? ctx.Access.SetUp.update() : ctx.Access.SetUp.insert(), Level::Benign);
    }

    // Changes the one settings row through a callback, which sees the stored values and need set
    // only what differs. The row must exist already. A failed ASSERT leaves only this helper, and
    // the calling test carries on.
    void settings(const std::function<void(data::SetRep&)>& change)
    {
        data::Context ctx(tw.world());
        ctx.Access.SetRep.open();
        ctx.SER.RECORDNO = 1;
        ASSERT_EQ(ctx.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
        change(ctx.SER);
        ASSERT_EQ(ctx.Access.SetRep.update(), Level::Benign);
    }

    // Further tagged items, enough for pages more.
    void moreTagged(int count)
    {
        data::Context ctx(tw.world());
        EXPECT_EQ(ctx.Access.Stock.open(), Level::Benign);
        for (int n = 1; n <= count; ++n) {
            data::Stock::table().clear(ctx.STO);
            // The numbers start at F-601, so they sort after the five fixed items and cannot clash
            // with them. A second call in the same test would repeat them and fail on insert.
            ctx.STO.StockNo = QStringLiteral("F-%1").arg(600 + n).toStdString();
            ctx.STO.Description = "Fender, inflatable";
            // Prices rise with n, so a printed amount tells which row it came from: F-605 has a
            // Retail of 15 and F-606 one of 16.
            ctx.STO.Retail = 10 + n;
            ctx.STO.Retail2 = 9 + n;
            ctx.STO.Retail5 = 8 + n;
            // A picture in each row makes the landscape rows tall, which is what gives the page
            // counts the tests expect.
            ctx.STO.ItemPicture = tw.workPath("chain.png").toStdString();
            EXPECT_EQ(ctx.Access.Stock.insert(), Level::Benign);
            data::SETTAGPOS_(ctx, StockTags, ctx.STO.StockNo.str());
        }
    }

    // The five items, a tag whose item has gone, and a customer's tag.
    void tagAll()
    {
        data::Context ctx(tw.world());
        for (const Item& i : Items)
            data::SETTAGPOS_(ctx, StockTags, i.stockNo);
        // No stock row has this number. The expected lists leave it out, yet the tag must still be
        // cleared with the rest.
        data::SETTAGPOS_(ctx, StockTags, "GONE");
        // Tests that call this repeatedly still expect a count of 1, so setting the same tag again
        // must not add a second one.
        data::SETTAGPOS_(ctx, CustomerTags, "C1");
    }
    int tags(int table)
    {
        data::Context ctx(tw.world());
        return data::CNTTAGPOS_(ctx, table);
    }
};

// Drops the 23 characters of "Prn:InventoryPriceSheet" and lowers the rest, so
// "Prn:InventoryPriceSheetStockNoPortrait" gives "pricesheet_stocknoportrait". A procedure with
// another prefix would be cut in the wrong place.
QString goldenName(const char* procedure)
{
    return QStringLiteral("pricesheet_") + QString::fromLatin1(procedure).mid(23).toLower();
}

} // namespace

// Every member over the same tags: its order and groups, its page, the
// company heading, the chosen levels in their slots, the picture column in
// landscape only; a tag whose item has gone prints nothing; the stock tags
// go after the run and the customer's stay.
TEST(PriceSheets, eachMemberPrintsTheTaggedItemsInItsOrder)
{
    Sheets s;
    struct Case {
        const char* procedure;
        QStringList stockNos;
        QStringList groups; // the group headings, in order
    };
    // The data makes the orders differ. B-200 and D-400 share a description, so the stock number
    // decides between them. By category, E-500 comes first with a blank one, then Deck with its
    // blank sub-category before Chain, then Rigging. By manufacturer, D-400 leads with a blank
    // name, which adds no entry to the expected groups.
    const Case cases[] = {
        {"Prn:InventoryPriceSheetCategory", {"E-500", "B-200", "A-100", "D-400", "C-300"}, {}},
        {"Prn:InventoryPriceSheetCategoryPortrait", {"E-500", "B-200", "A-100", "D-400", "C-300"}, {}},
        {"Prn:InventoryPriceSheetStockNo", {"A-100", "B-200", "C-300", "D-400", "E-500"}, {}},
        {"Prn:InventoryPriceSheetStockNoPortrait", {"A-100", "B-200", "C-300", "D-400", "E-500"}, {}},
        {"Prn:InventoryPriceSheetDescription", {"A-100", "B-200", "D-400", "C-300", "E-500"}, {}},
        {"Prn:InventoryPriceSheetDescriptionPortrait", {"A-100", "B-200", "D-400", "C-300", "E-500"}, {}},
        {"Prn:InventoryPriceSheetManufacturer", {"D-400", "C-300", "A-100", "B-200", "E-500"},
         {"Harken", "Marlow", "West"}},
        {"Prn:InventoryPriceSheetManufacturerPortrait", {"D-400", "C-300", "A-100", "B-200", "E-500"},
         {"Harken", "Marlow", "West"}},
    };
    std::set<QString> jobs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // Needed in every round, because the run before cleared the stock tags.
        s.tagAll();
        data::GLO().PrintPreview = 1;
        StartedRun run(QString::fromLatin1(c.procedure));
        ASSERT_TRUE(run.previewed());
        const reportkit::PageList& pages = run.pages;
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(lines(pages, "STO:StockNo"), c.stockNos);
        if (!c.groups.isEmpty()) {
            EXPECT_EQ(lines(pages, "STO:Manufactur"), c.groups);
        }
        // The suffix of the procedure name decides the layout, and the picture column and picture
        // count below follow from it.
        const bool landscape = !QString::fromLatin1(c.procedure).endsWith("Portrait");
        EXPECT_EQ(pages[0].orientation == QPageLayout::Landscape, landscape);
        EXPECT_EQ(printedControl(pages[0], reports::captionControl("STO:ItemPicture")), landscape);
        EXPECT_EQ(lines(pages, "STO:ItemPicture").isEmpty(), true) << "a picture prints no text";
        int pictures = 0;
        for (const reportkit::Page& page : pages.pages)
            for (const reportkit::Item& i : page.items)
                pictures += i.kind == reportkit::Item::Kind::Image ? 1 : 0;
        // In landscape, A-100 gives its picture and C-300 the square for missing.png. The other
        // three items have no path and draw nothing.
        EXPECT_EQ(pictures, landscape ? 2 : 0) << "the picture and the square of a missing one";
        EXPECT_EQ(textOf(pages[0], "COMPANYNAME"), "Dunmere Chandlery");
        EXPECT_EQ(textOf(pages[0], "ADDRESSLINE2"), "Gate B") << "line 3 moves up under a blank line 2";
        EXPECT_EQ(textOf(pages[0], "CITYSTATEANDZIP"), "Fax: 555-0101") << "a fax alone takes the phone line";
        if (QString::fromLatin1(c.procedure).contains("Category")) {
            // NONE appears twice in a row because the category changes between them: first for
            // E-500 under the blank category, then for B-200 under Deck.
            EXPECT_EQ(lines(pages, "STO:SubCatagory"), (QStringList{"NONE", "NONE", "Chain", "Blocks"}))
                << "a blank sub-category is headed NONE; a blank category stays blank";
        }
        EXPECT_EQ(s.tags(StockTags), 0);
        EXPECT_EQ(s.tags(CustomerTags), 1);
        // insert() reports false for a title already in the set, so two members sharing a job name
        // fail here.
        EXPECT_TRUE(jobs.insert(run.proc ? run.proc->job().title : QString()).second) << "a job name of its own";
        testing_support::expectGolden(goldenName(c.procedure), pages);
    }
}

namespace {

// Needs the qpdf program on the search path; if it cannot start, or takes over 30 seconds, the
// answer is false. Only exit code 0 passes, so a file qpdf merely warns about fails too.
bool qpdfChecks(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// PDF mode is taken from SER:PrintOnlyPDF or GLO:SendEmail as the run
// starts: the catalogue is written from the pages, its folder made when
// missing, under a temporary name that is gone after; the e-mail starts only
// with a catalogue written and SET:MakePDF set. A failed write says why, a
// cancelled run writes nothing; the preview switch stays, GLO:SendEmail is spent.
TEST(PriceSheets, theCatalogueIsWrittenAndHandedToTheEmail)
{
    enum class Outcome { Written, FolderMissing, FolderBlocked, Cancelled };
    struct Case {
        int printOnlyPdf, sendEmail, makePdf;
        Outcome outcome;
    };
    // The last two cases ask for no PDF, so for them Written only means that the folder exists
    // beforehand; they must preview and write no file. PrintOnlyPDF alone also leads to the e-mail
    // when MakePDF is set, as the first FolderMissing case shows.
    const Case cases[] = {
        {0, 1, 1, Outcome::Written},       {0, 1, 0, Outcome::Written},       {1, 0, 1, Outcome::FolderMissing},
        {1, 1, 0, Outcome::FolderMissing}, {0, 1, 1, Outcome::FolderBlocked}, {1, 0, 1, Outcome::Cancelled},
        {0, 1, 1, Outcome::Cancelled},     {0, 0, 1, Outcome::Written},       {0, 0, 0, Outcome::Written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.printOnlyPdf) + std::to_string(c.sendEmail) + std::to_string(c.makePdf) + " " +
                     std::to_string(int(c.outcome)));
        // A new Sheets for each case matters: the FolderMissing cases follow ones that created the
        // Pdf folder, and must not find it there.
        Sheets s;
        s.settings([&](data::SetRep& r) { r.PrintOnlyPDF = files::UInt8(c.printOnlyPdf); });
        s.company("United States (TAX)", 0, c.makePdf != 0);
        Recorder mail;
        mail.add(QStringLiteral("Win:EmailCustomerCatalogTagged"));
        const QString folder = s.tw.workPath("Pdf"), file = s.tw.workPath("Pdf/Catalog.pdf");
        if (c.outcome == Outcome::Written || c.outcome == Outcome::Cancelled) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        if (c.outcome == Outcome::FolderBlocked) {
            // A plain file takes the name of the folder, so the folder cannot be created. The file
            // stays on disk after the QFile closes at the end of this block.
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        s.tagAll();
        // Eleven items with pictures spread the catalogue over at least three pages, so the page
        // numbering is tested across page breaks.
        s.moreTagged(6);
        data::GLO().PrintPreview = 1;
        data::GLO().SendEmail = files::UInt8(c.sendEmail);
        const bool pdf = c.printOnlyPdf || c.sendEmail;
        if (c.outcome == Outcome::Cancelled)
            s.person.answers = {errors::Yes};
        StartedRun run(QStringLiteral("Prn:InventoryPriceSheetStockNo"));
        ASSERT_TRUE(run.proc);
        // The answer to the cancel question is queued before the run starts, and the click is
        // hooked up before the test waits for the end. Connected later, it could miss the first
        // progress signal.
        if (c.outcome == Outcome::Cancelled) {
            // The operator cancels as the first rows come in.
            QPointer<reports::ReportProcedure> proc = run.proc;
            // The connection fires once, as only one answer is queued and a click on each progress
            // signal would ask for more. The guarded pointer covers a procedure that is deleted in
            // the meantime.
            QObject::connect(proc->run(), &reportkit::ReportRun::progress, proc, [proc] {
                if (proc && proc->window())
                    QTest::mouseClick(proc->window()->findChild<QPushButton*>("Progress:Cancel"), Qt::LeftButton);
            }, Qt::SingleShotConnection);
        }
        if (pdf) {
            ASSERT_TRUE(run.ended());
            // The procedure may already be gone once the run has ended, hence the test of run.proc
            // before it is used.
            EXPECT_FALSE(run.proc && run.proc->previewer()) << "never previews";
        } else {
            ASSERT_TRUE(run.previewed());
        }
        // The value the checks below hang on. For the case 1, 1, 0 with a missing folder it is
        // true: the file exists and the response is 1, but no mail starts because MakePDF is 0.
        // For a blocked or cancelled run it is false and the response is 2.
        const bool written = pdf && (c.outcome == Outcome::Written || c.outcome == Outcome::FolderMissing);
        EXPECT_EQ(QFileInfo::exists(file), written);
        EXPECT_EQ(run.response, written ? 1 : 2) << "a closed preview prints nothing";
        ASSERT_TRUE(run.gone());
        EXPECT_EQ(mail.started.size(), written && c.makePdf ? 1u : 0u);
        EXPECT_EQ(s.person.saw("could not be made"), c.outcome == Outcome::FolderBlocked && pdf);
        EXPECT_EQ(data::GLO().PrintPreview, 1);
        EXPECT_EQ(data::GLO().SendEmail, 0);
        EXPECT_EQ(s.tags(StockTags), 0) << "cleared in every mode";
        EXPECT_EQ(s.tags(CustomerTags), 1) << "left for the e-mail";
        if (written) {
            EXPECT_TRUE(qpdfChecks(file));
            // Hidden files are listed as well, so a leftover temporary file with a leading dot
            // would also show.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Catalog.pdf"})
                << "no temporary file left";
            // Form feeds separate the pages in the extracted text, and the empty piece after a
            // last one is skipped. The number of pieces then serves as the total in "Page 1 of 3".
            const QStringList pages = pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
            ASSERT_GE(pages.size(), 3);
            for (int i = 0; i < pages.size(); ++i)
                EXPECT_TRUE(pages[i].simplified().contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())))
                    << pages[i].toStdString();
            EXPECT_TRUE(pages[0].contains("Dunmere Chandlery"));
        }
    }
}

namespace {

// The previewed pages of one member over the tags given.
reportkit::PageList sheet(Sheets& s, const char* procedure, std::initializer_list<const char*> stockNos)
{
    {
        // The context is closed by the inner block before the report starts. Returning run.pages
        // copies the list, so the pages outlive the run.
        data::Context ctx(s.tw.world());
        for (const char* no : stockNos)
            data::SETTAGPOS_(ctx, StockTags, no);
    }
    data::GLO().PrintPreview = 1;
    StartedRun run(QString::fromLatin1(procedure));
    EXPECT_TRUE(run.previewed()) << procedure;
    return run.pages;
}

// Counts pages, not occurrences: a control printed on five rows of one page counts once.
int pagesWith(const reportkit::PageList& pages, const QString& control)
{
    int n = 0;
    for (const reportkit::Page& p : pages.pages)
        n += printedControl(p, control) ? 1 : 0;
    return n;
}

// Gives the first match, or null if there is none. The pointer leads into the page, so the page
// list must outlive it.
const reportkit::Item* itemOf(const reportkit::Page& page, const QString& control)
{
    for (const reportkit::Item& i : page.items)
        if (i.control == control)
            return &i;
    return nullptr;
}

} // namespace

// Under "Australia (GST)" only a taxable item's prices include the tax, and
// the footer's note says so from the page where such a price prints; an
// untaxed item, a zero rate or another system leave prices and note alone.
TEST(PriceSheets, theLocalTaxNoteFollowsARaisedPrice)
{
    struct Case {
        const char* tax;
        double rate;
        // The strings' array lives as long as the cases only because Case is a plain aggregate
        // filled in place. A copy of a Case kept beyond them would point to a dead array.
        std::initializer_list<const char*> tagged;
        QStringList retail;
        bool note;
    };
    // A-100 is taxable and B-200 is not. At a rate of 0.1 the first goes from 20 to 22.00 while
    // the second stays at 12.50. B-200 alone therefore gives no note, even with the tax system and
    // rate set.
    const Case cases[] = {
        {"Australia (GST)", 0.1, {"A-100", "B-200"}, {"22.00", "12.50"}, true},
        {"Australia (GST)", 0.1, {"B-200"}, {"12.50"}, false},
        {"Australia (GST)", 0, {"A-100", "B-200"}, {"20.00", "12.50"}, false},
        {"United States (TAX)", 0.1, {"A-100", "B-200"}, {"20.00", "12.50"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tax) + " " + std::to_string(c.rate));
        Sheets s;
        s.company(c.tax, c.rate);
        const reportkit::PageList pages = sheet(s, "Prn:InventoryPriceSheetStockNoPortrait", c.tagged);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(lines(pages, "RETAIL"), c.retail);
        EXPECT_EQ(textOf(pages[0], "NOTESTRING"), c.note ? "Prices Include Local Tax." : "");
        data::Context ctx(s.tw.world());
        ctx.Access.Stock.open();
        ctx.STO.StockNo = "A-100";
        // The row is there even in the case that tags only B-200, since Sheets stores all five
        // items. Reading it back shows that the raised price was worked out for printing only.
        ASSERT_EQ(ctx.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign);
        EXPECT_EQ(ctx.STO.Retail, 20) << "the stored price stays";
    }

    // Over several pages the note starts on the page of the first raised price.
    Sheets s;
    s.company("Australia (GST)", 0.1);
    // tagAll() is not called here, so just these six items print, on two pages.
    s.moreTagged(6); // three a page, untaxed but the last
    {
        data::Context ctx(s.tw.world());
        ctx.Access.Stock.open();
        ctx.STO.StockNo = "F-606";
        ASSERT_EQ(ctx.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign);
        ctx.STO.Taxable = 1;
        ASSERT_EQ(ctx.Access.Stock.update(), Level::Benign);
    }
    data::GLO().PrintPreview = 1;
    StartedRun run(QStringLiteral("Prn:InventoryPriceSheetStockNo"));
    ASSERT_TRUE(run.previewed());
    ASSERT_EQ(run.pages.size(), 2);
    // Skipping four prices leaves the last two: F-605, untaxed at 15.00, and F-606, where 16 plus
    // a tenth gives 17.60. Both are on page two, so the note must be missing from page one.
    EXPECT_EQ(lines(run.pages, "RETAIL").mid(4), (QStringList{"15.00", "17.60"}));
    EXPECT_FALSE(printedControl(run.pages[0], "NOTESTRING"));
    EXPECT_TRUE(printedControl(run.pages[1], "NOTESTRING"));
}

// The report settings as every report takes them: page numbers hidden, one
// font for all, the dot-matrix style; a run without tags still gives its
// page of headings.
TEST(PriceSheets, reportSettingsAndARunWithoutTags)
{
    struct Case {
        int pageNumbers, setFonts, dotMatrix;
        double companyPoints;
        bool companyBold, companyItalic;
    };
    // With neither font setting the heading keeps its own 12 points, bold and italic. SetFonts
    // replaces all of that with the chosen font. The dot-matrix style alone keeps the size but
    // drops bold and italic; with SetFonts on as well, the chosen italic stays.
    const Case cases[] = {
        {1, 0, 0, 12, true, true},
        {0, 0, 0, 12, true, true},
        {1, 1, 0, 8, false, true},
        {1, 1, 1, 8, false, true},
        {1, 0, 1, 12, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageNumbers) + std::to_string(c.setFonts) + std::to_string(c.dotMatrix));
        Sheets s;
        s.company("Australia (GST)", 0.1);
        s.settings([&](data::SetRep& r) {
            r.PageNoDisplay = files::UInt8(c.pageNumbers);
            r.SetFonts = files::UInt8(c.setFonts);
            r.PrintDotMatrix = files::UInt8(c.dotMatrix);
            // The font is stored in every case, so those with SetFonts at 0 also show that it is
            // then ignored.
            r.TYPEFACE = "Liberation Serif";
            r.FONTSIZE = 8;
            r.FONTSTYLE = 400 | 0x1000; // regular weight, italic
        });
        const reportkit::PageList pages = sheet(s, "Prn:InventoryPriceSheetDescription", {"A-100"});
        // The checks below compare a page count with the 0 or 1 of PageNoDisplay, which works only
        // while the sheet has exactly one page.
        ASSERT_EQ(pages.size(), 1);
        for (const char* control : {"PageCaption", "PageNo", "OfCaption", "PVPGOFPGSTR"})
            EXPECT_EQ(pagesWith(pages, control), c.pageNumbers) << control;
        EXPECT_EQ(pagesWith(pages, "NOTESTRING"), 1) << "the note does not go with the page numbers";
        const reportkit::Item* company = itemOf(pages[0], "COMPANYNAME");
        ASSERT_TRUE(company);
        EXPECT_EQ(company->font->points, c.companyPoints);
        EXPECT_EQ(company->font->bold(), c.companyBold);
        EXPECT_EQ(company->font->italic, c.companyItalic);
        if (c.setFonts) {
            EXPECT_EQ(company->font->family, "Liberation Serif");
        }
    }

    // No tag: one page of headings and footer, no note, no lines.
    Sheets s;
    // Tax system and rate are set as for a raised price, so the missing note below comes from
    // having no item and not from the settings.
    s.company("Australia (GST)", 0.1);
    const reportkit::PageList pages = sheet(s, "Prn:InventoryPriceSheetCategory", {});
    ASSERT_EQ(pages.size(), 1);
    for (const char* control : {"COMPANYNAME", "Title", "RunDateCaption", "ReportRunDate",
                                "Caption:STO:Description", "Caption:RETAIL", "Caption:STO:ItemPicture", "PageNo"})
        EXPECT_TRUE(printedControl(pages[0], control)) << control;
    EXPECT_FALSE(printedControl(pages[0], "NOTESTRING"));
    EXPECT_FALSE(printedControl(pages[0], "STO:StockNo"));
}

// Without preview the sheet goes to the settings' printer, here a PDF file.
TEST(PriceSheets, printsOnThePrinter)
{
    Sheets s;
    s.tagAll();
    // Set outright, because other tests in this program leave the global switch at 1.
    data::GLO().PrintPreview = 0;
    StartedRun run(QStringLiteral("Prn:InventoryPriceSheetManufacturer"));
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 1);
    EXPECT_TRUE(qpdfChecks(s.printed()));
    // Runs of white space are folded to single blanks, so a phrase is found even if the PDF text
    // breaks it over lines or pads it.
    const QString text = pdfText(s.printed()).simplified();
    for (const char* expected : {"Price Listing - Manufacturer", "Harken", "Anchor chain, galvanised", "Page 1 of 2"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << " in " << text.toStdString();
    EXPECT_EQ(s.tags(StockTags), 0);
}
