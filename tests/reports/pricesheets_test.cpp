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

constexpr int StockTags = 5;
constexpr int CustomerTags = 1;

struct Item {
    const char* stockNo;
    const char* description;
    const char* manufacturer;
    const char* category;
    const char* subCategory;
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

struct Sheets : Program {
    Sheets()
    {
        setRep([](data::SetRep& s) {
            s.PrintPriceA = 1;
            s.PRINTPRICEB = 1;
            s.PRINTPRICEE = 1;
            s.PHONESTRING = "Phone:";
        });
        company("United States (TAX)");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        EXPECT_TRUE(picture.save(tw.workPath("chain.png")));
        data::Context ctx(tw.world());
        EXPECT_EQ(ctx.Access.Stock.open(), Level::Benign);
        for (const Item& i : Items) {
            data::Stock::table().clear(ctx.STO);
            ctx.STO.StockNo = i.stockNo;
            ctx.STO.Description = i.description;
            ctx.STO.Manufactur = i.manufacturer;
            ctx.STO.Catagory = i.category;
            ctx.STO.SubCatagory = i.subCategory;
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
        data::GLO().CurrencyName = "@n-15.2";
    }

    void company(const char* tax, double rate = 0, bool makePdf = false)
    {
        data::Context ctx(tw.world());
        ctx.Access.SetUp.open();
        ctx.SET.RECORDNO = 1;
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
            ctx.STO.StockNo = QStringLiteral("F-%1").arg(600 + n).toStdString();
            ctx.STO.Description = "Fender, inflatable";
            ctx.STO.Retail = 10 + n;
            ctx.STO.Retail2 = 9 + n;
            ctx.STO.Retail5 = 8 + n;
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
        data::SETTAGPOS_(ctx, StockTags, "GONE");
        data::SETTAGPOS_(ctx, CustomerTags, "C1");
    }
    int tags(int table)
    {
        data::Context ctx(tw.world());
        return data::CNTTAGPOS_(ctx, table);
    }
};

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
        const bool landscape = !QString::fromLatin1(c.procedure).endsWith("Portrait");
        EXPECT_EQ(pages[0].orientation == QPageLayout::Landscape, landscape);
        EXPECT_EQ(printedControl(pages[0], reports::captionControl("STO:ItemPicture")), landscape);
        EXPECT_EQ(lines(pages, "STO:ItemPicture").isEmpty(), true) << "a picture prints no text";
        int pictures = 0;
        for (const reportkit::Page& page : pages.pages)
            for (const reportkit::Item& i : page.items)
                pictures += i.kind == reportkit::Item::Kind::Image ? 1 : 0;
        EXPECT_EQ(pictures, landscape ? 2 : 0) << "the picture and the square of a missing one";
        EXPECT_EQ(textOf(pages[0], "COMPANYNAME"), "Dunmere Chandlery");
        EXPECT_EQ(textOf(pages[0], "ADDRESSLINE2"), "Gate B") << "line 3 moves up under a blank line 2";
        EXPECT_EQ(textOf(pages[0], "CITYSTATEANDZIP"), "Fax: 555-0101") << "a fax alone takes the phone line";
        EXPECT_EQ(s.tags(StockTags), 0);
        EXPECT_EQ(s.tags(CustomerTags), 1);
        EXPECT_TRUE(jobs.insert(run.proc ? run.proc->job().title : QString()).second) << "a job name of its own";
        testing_support::expectGolden(goldenName(c.procedure), pages);
    }
}

namespace {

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
    const Case cases[] = {
        {0, 1, 1, Outcome::Written},       {0, 1, 0, Outcome::Written},       {1, 0, 1, Outcome::FolderMissing},
        {1, 1, 0, Outcome::FolderMissing}, {0, 1, 1, Outcome::FolderBlocked}, {1, 0, 1, Outcome::Cancelled},
        {0, 1, 1, Outcome::Cancelled},     {0, 0, 1, Outcome::Written},       {0, 0, 0, Outcome::Written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.printOnlyPdf) + std::to_string(c.sendEmail) + std::to_string(c.makePdf) + " " +
                     std::to_string(int(c.outcome)));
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
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        s.tagAll();
        s.moreTagged(6);
        data::GLO().PrintPreview = 1;
        data::GLO().SendEmail = files::UInt8(c.sendEmail);
        const bool pdf = c.printOnlyPdf || c.sendEmail;
        if (c.outcome == Outcome::Cancelled)
            s.person.answers = {errors::Yes};
        StartedRun run(QStringLiteral("Prn:InventoryPriceSheetStockNo"));
        ASSERT_TRUE(run.proc);
        if (c.outcome == Outcome::Cancelled) {
            // The operator cancels as the first rows come in.
            QPointer<reports::ReportProcedure> proc = run.proc;
            QObject::connect(proc->run(), &reportkit::ReportRun::progress, proc, [proc] {
                if (proc && proc->window())
                    QTest::mouseClick(proc->window()->findChild<QPushButton*>("Progress:Cancel"), Qt::LeftButton);
            }, Qt::SingleShotConnection);
        }
        if (pdf) {
            ASSERT_TRUE(run.ended());
            EXPECT_FALSE(run.proc && run.proc->previewer()) << "never previews";
        } else {
            ASSERT_TRUE(run.previewed());
        }
        const bool written = pdf && (c.outcome == Outcome::Written || c.outcome == Outcome::FolderMissing);
        EXPECT_EQ(QFileInfo::exists(file), written);
        EXPECT_EQ(run.response, written ? 1 : 2) << "a closed preview prints nothing";
        EXPECT_EQ(mail.started.size(), written && c.makePdf ? 1u : 0u);
        EXPECT_EQ(s.person.saw("could not be made"), c.outcome == Outcome::FolderBlocked && pdf);
        EXPECT_EQ(data::GLO().PrintPreview, 1);
        EXPECT_EQ(data::GLO().SendEmail, 0);
        EXPECT_EQ(s.tags(StockTags), 0) << "cleared in every mode";
        EXPECT_EQ(s.tags(CustomerTags), 1) << "left for the e-mail";
        if (written) {
            EXPECT_TRUE(qpdfChecks(file));
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Catalog.pdf"})
                << "no temporary file left";
            const QStringList pages = pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
            ASSERT_GE(pages.size(), 3);
            for (int i = 0; i < pages.size(); ++i)
                EXPECT_TRUE(pages[i].simplified().contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())))
                    << pages[i].toStdString();
            EXPECT_TRUE(pages[0].contains("Dunmere Chandlery"));
        }
    }
}
