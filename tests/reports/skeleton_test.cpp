#include "platform/picture/Picture.h"
#include "platform/report/Barcode.h"
#include "platform/report/Previewer.h"
#include "reports/framework/ListingRun.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>

using namespace report_tests;
using files::Level;

namespace {

// A small listing of its own over the shipping methods: two lines a page, and
// a gate that holds the reading after some rows until the test opens it.
class GatedListing : public reports::ListingProcedure {
public:
    GatedListing(data::Context& ctx, reports::ListingParams params) : ListingProcedure(ctx, std::move(params)) {}

    int holdAfter = -1;
    std::atomic<bool> open{false};
    std::atomic<int> rows{0};
    // As a document: the closing band only when nothing printed, its own copies.
    bool document = false;
    int copiesSetting = 1;
    int failAfter = -1; // the read after this many rows fails
    bool barcodes = false; // each line also shows its method's first four characters as a Code 39 bar code

protected:
    reportkit::Layout layout() override
    {
        reportkit::Layout l = reports::listingLayout(QStringLiteral("Methods"));
        l.detailArea = QRectF(500, 1300, 7500, 400);
        l.addBand(reportkit::BandKind::Detail, QStringLiteral("detail"), {0, 0, 7500, 200})
            .add(reportkit::field(QStringLiteral("SHI:SHIPPINGMETHOD"), {0, 0, 2400, 0}, QStringLiteral("@s20"),
                               [this] { return QVariant(work().SHI.SHIPPINGMETHOD.qstr()); }));
        if (barcodes)
            l.bands.back().add(reportkit::barcode(QStringLiteral("Bars"), {3000, 20, 2000, 160},
                                                  reportkit::Symbology::Code39, 10,
                                                  [this] { return QVariant(work().SHI.SHIPPINGMETHOD.qstr().left(4)); }));
        return l;
    }
    Read readNext(data::Context& w, QString* error) override
    {
        if (rows.load() == holdAfter)
            while (!open.load())
                QThread::msleep(2);
        if (rows.load() == failAfter) {
            *error = reports::statusText(files::Status::InvalidFile);
            return Read::Error;
        }
        const Read r = ListingProcedure::readNext(w, error);
        if (r == Read::Record)
            ++rows;
        return r;
    }
    void printRecord(data::Context&, reportkit::Report& r) override { r.print(u"detail"); }
    bool spacerAlways() const override { return !document; }
    int copies(const data::SetRep&) const override { return copiesSetting; }
};

reports::ListingParams methodParams()
{
    reports::ListingParams p;
    p.procedure = QStringLiteral("Prn:Methods");
    p.progressTitle = QStringLiteral("Printing Methods");
    p.files = {"Shipping", "SetRep", "SetUp"};
    p.primary = &data::Shipping::table();
    p.order = &data::Shipping::ShippingMethod_Key.get();
    p.primaryName = QStringLiteral("Shipping");
    return p;
}

void addMethods(Program& p, int n)
{
    data::Context ctx(p.tw.world());
    ASSERT_EQ(ctx.Access.Shipping.open(), Level::Benign);
    for (int i = 1; i <= n; ++i) {
        ctx.SHI.RECORDNO = 0;
        ctx.SHI.SHIPPINGMETHOD = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(ctx.Access.Shipping.insert(), Level::Benign);
    }
}

// One run of the small listing on a context of the test's.
struct Running {
    data::Context ctx;
    QPointer<GatedListing> proc;
    QPointer<QWidget> window;
    int response = -1;
    reportkit::PageList previewed;

    Running(Program& p, reports::ListingParams params = methodParams(), int holdAfter = -1, const QString& pdf = {},
            const std::function<void(GatedListing&)>& setUp = {})
        : ctx(p.tw.world())
    {
        auto* g = new GatedListing(ctx, std::move(params));
        g->holdAfter = holdAfter;
        if (setUp)
            setUp(*g);
        if (!pdf.isEmpty())
            g->setPdfPath(pdf);
        proc = g;
        QObject::connect(g, &reports::ReportProcedure::finished, [this](int r) { response = r; });
        window = g->begin();
        window->show();
    }
    ~Running() { delete window.data(); }

    // To the end; a previewer that opens is closed, or answered with print.
    bool finish(bool printFromPreview = false)
    {
        if (proc)
            proc->open = true;
        return settleUntil([&] {
            if (proc && proc->previewer() && previewed.empty()) {
                previewed = proc->previewer()->pages();
                if (printFromPreview)
                    QTest::mouseClick(proc->previewer()->findChild<QPushButton*>("print"), Qt::LeftButton);
                else
                    proc->previewer()->close();
            }
            return response >= 0;
        });
    }
};

} // namespace

TEST(ReportSkeleton, percentLineAndSettingsFont)
{
    EXPECT_EQ(reports::percentText(7, "% Completed"), "  7% Completed");
    EXPECT_EQ(reports::percentText(100, "% Completed"), "100% Completed");

    struct Case {
        const char* face;
        int size, style, colour;
        reportkit::Font font;
    };
    const Case cases[] = {
        {"Courier New", 12, 700, 0x0000FF,
         [] {
             reportkit::Font f = reportkit::font("Courier New", 12, true);
             f.color = QColor(255, 0, 0);
             return f;
         }()},
        {"  ", 0, 0x1000 | 0x2000 | 400, -1,
         [] {
             reportkit::Font f;
             f.italic = f.underline = true;
             return f;
         }()},
        {"Arial", 9, 0x4000, 0xFF0000,
         [] {
             reportkit::Font f = reportkit::font("Arial", 9);
             f.strikeOut = true;
             f.color = QColor(0, 0, 255);
             return f;
         }()},
    };
    for (const Case& c : cases) {
        data::SetRep ser;
        ser.TYPEFACE = c.face;
        ser.FONTSIZE = c.size;
        ser.FONTSTYLE = c.style;
        ser.FONTCOLOR = c.colour;
        EXPECT_TRUE(reports::settingsFont(ser) == c.font) << c.face << " " << c.style;
    }
}

// The progress window: its captions from the report texts, the thermometer
// at 100 and the percentage line after the run; Esc asks as Cancel does.
TEST(ReportSkeleton, progressWindowShowsTheRun)
{
    for (int preview : {0, 1}) {
        Program p;
        p.setRep();
        addMethods(p, 4);
        data::GLO().PrintPreview = preview;
        Running run(p, methodParams(), 4);
        ASSERT_TRUE(run.window);
        EXPECT_EQ(run.window->windowTitle(), preview ? "Generating Report" : "Printing Report");
        auto* user = run.window->findChild<QLabel*>("Progress:UserString");
        auto* pct = run.window->findChild<QLabel*>("Progress:PctText");
        auto* bar = run.window->findChild<QProgressBar*>("Progress:Thermometer");
        ASSERT_TRUE(user && pct && bar && run.window->findChild<QPushButton*>("Progress:Cancel"));
        EXPECT_EQ(user->text(), "Printing Methods");
        ASSERT_TRUE(settleUntil([&] { return bar->value() == 100; }));
        EXPECT_EQ(pct->text(), "100% Completed");

        // Esc at the gate, answered No: the run goes on to its end.
        p.person.answers = {errors::No};
        QTest::keyClick(run.window, Qt::Key_Escape);
        ASSERT_EQ(p.person.shown.size(), 1u);
        EXPECT_EQ(p.person.shown[0].caption, "Question");
        EXPECT_EQ(p.person.shown[0].text, "Are you sure you want to CANCEL this Report?");
        EXPECT_EQ(p.person.shown[0].defaultButton, unsigned(errors::No));
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.response, preview ? 2 : 1);
        EXPECT_EQ(QFile::exists(p.printed()), !preview);
    }
}

// Cancel at the gate, with two pages made: only a partial preview the
// operator asks for shows anything; a cancelled run prints nothing.
TEST(ReportSkeleton, cancelPrintsNothingUnlessAPartialPreviewIsAsked)
{
    struct Case {
        const char* what;
        int preview;
        std::vector<unsigned> answers;
        int questions;
        int response;
        int previewedLines; // -1: no previewer
        bool printed;
    };
    const Case cases[] = {
        {"No goes on", 1, {errors::No}, 1, 2, 6, false},
        {"Yes while printing", 0, {errors::Yes}, 1, 2, -1, false},
        {"Yes, then preview what was made", 1, {errors::Yes, errors::Yes}, 2, 2, 4, false},
        {"Yes, then No", 1, {errors::Yes, errors::No}, 2, 2, -1, false},
        {"Yes, then Ignore goes on", 1, {errors::Yes, errors::Ignore}, 2, 2, 6, false},
    };
    for (const Case& c : cases) {
        Program p;
        p.setRep();
        addMethods(p, 6);
        data::GLO().PrintPreview = c.preview;
        Running run(p, methodParams(), 4);
        ASSERT_TRUE(settleUntil([&] { return run.proc->run()->pagesSoFar() >= 2 && run.proc->rows == 4; })) << c.what;
        p.person.answers = c.answers;
        QTest::mouseClick(run.window->findChild<QPushButton*>("Progress:Cancel"), Qt::LeftButton);
        ASSERT_TRUE(run.finish()) << c.what;
        EXPECT_EQ(int(p.person.shown.size()), c.questions) << c.what;
        if (c.questions == 2) {
            EXPECT_EQ(p.person.shown[1].text, "Report Cancellation Requested!||Preview Report generated so far?");
        }
        EXPECT_EQ(run.response, c.response) << c.what;
        int lines = -1;
        if (!run.previewed.empty()) {
            lines = 0;
            for (const std::string& s : trace(run.previewed, {"header", "footer"}))
                lines += s.rfind("detail", 0) == 0;
        }
        EXPECT_EQ(lines, c.previewedLines) << c.what;
        EXPECT_EQ(QFile::exists(p.printed()), c.printed) << c.what;
    }
}

// The report opening: SetRep's dot-matrix and font switches reach every
// control, GLO:PaperSize the page, the date picture the run date; printing
// from the preview sends the copies the operator chose.
TEST(ReportSkeleton, reportOpeningTakesTheSettings)
{
    Program p;
    p.setRep([](data::SetRep& ser) {
        ser.PrintDotMatrix = 1;
        ser.SetFonts = 1;
        ser.TYPEFACE = "Courier New";
        ser.FONTSIZE = 11;
        ser.FONTSTYLE = 700;
        ser.PageNoDisplay = 0;
    });
    addMethods(p, 1);
    data::GLO().PrintPreview = 1;
    data::GLO().PaperSize = reportkit::paper::A4;
    data::GLO().DateName = "@d1 ";
    Running run(p);
    ASSERT_TRUE(run.finish(true));
    EXPECT_EQ(run.response, 1) << "printed from the preview";
    ASSERT_EQ(run.previewed.size(), 1);
    const reportkit::Page& page = run.previewed[0];
    EXPECT_EQ(page.pageSize.id(), QPageSize::A4);
    for (const reportkit::Item& item : page.items)
        if (item.kind == reportkit::Item::Kind::Text) {
            EXPECT_EQ(item.font->family, "Courier New") << item.control.toStdString();
            EXPECT_EQ(item.font->points, 11);
            EXPECT_TRUE(item.font->bold()) << "the settings' style comes after the dot-matrix switch";
        }
    EXPECT_EQ(trace(run.previewed, {"header"}).back(), "footer") << "no page numbers";
    EXPECT_NE(trace(run.previewed)[0].find(picture::format(u"@d1", 81000).trimmed().toStdString()), std::string::npos)
        << trace(run.previewed)[0];
    EXPECT_TRUE(pdfText(p.printed()).contains("M01"));
}

// PDF: written from the page list into its place and read back; a PDF that
// cannot be written says why and the run is not completed.
TEST(ReportSkeleton, pdfOutput)
{
    struct Case {
        const char* path;
        int response;
        size_t messages;
    };
    for (const Case& c : {Case{"Pdf/methods.pdf", 1, 0}, Case{"blocker/methods.pdf", 2, 1}}) {
        Program p;
        p.setRep();
        addMethods(p, 3);
        QFile blocker(p.tw.workPath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        data::GLO().PrintPreview = 1; // a PDF run never previews
        const QString path = p.tw.workPath(c.path);
        Running run(p, methodParams(), -1, path);
        ASSERT_TRUE(run.finish()) << c.path;
        EXPECT_EQ(run.response, c.response) << c.path;
        EXPECT_TRUE(run.previewed.empty());
        EXPECT_EQ(p.person.shown.size(), c.messages) << c.path;
        EXPECT_FALSE(QFile::exists(p.printed()));
        if (c.response == 1) {
            const QString text = pdfText(path).simplified();
            EXPECT_TRUE(text.contains("Methods")) << text.toStdString();
            EXPECT_TRUE(text.contains("M01")) << text.toStdString();
            EXPECT_TRUE(text.contains("M03")) << text.toStdString();
        }
    }
}

// What a listing takes over and hands back. The query is taken as the run
// starts and joined to the listing's own condition as a whole; another list's
// query runs the listing as from the menu and stays; a filter the view refuses
// prints nothing; GLO:QBEFilter is cleared only when the run took it and
// nobody replaced it meanwhile; drafts never print.
TEST(ReportSkeleton, handOverRulesOfTheListingRun)
{
    const std::string longQuery = [] {
        std::string q = "SHI:SHIPPINGMETHOD = 'M03'";
        while (q.size() < 1000)
            q += " and SHI:SHIPPINGMETHOD <> 'XX'";
        return q;
    }();
    struct Case {
        std::string query;
        const char* defaultFilter;
        const char* condition;
        const char* meanwhile; // another window's query while the run reads
        Trace printed;         // empty: no page at all
        const char* message;
        std::string after;
    };
    const Case cases[] = {
        {"", "SHI:SHIPPINGMETHOD <> 'M02'", "", "", {"detail: M01", "detail: M03", "--", ""}, "", ""},
        {"SHI:SHIPPINGMETHOD = 'M03'", "SHI:SHIPPINGMETHOD <> 'M02'", "", "", {"detail: M03", ""}, "", ""},
        // The customer list's query: the default filter, and the query stays for its own listings.
        {"CUS:LName = 'Hale'", "SHI:SHIPPINGMETHOD <> 'M02'", "", "", {"detail: M01", "detail: M03", "--", ""}, "",
         "CUS:LName = 'Hale'"},
        {"SHI:SHIPPINGMETHOD = 'M01' or SHI:SHIPPINGMETHOD = 'M02'", "", "SHI:SHIPPINGMETHOD <> 'M01'", "",
         {"detail: M02", ""}, "", ""},
        {longQuery, "", "SHI:SHIPPINGMETHOD <> 'M01'", "", {"detail: M03", ""}, "", ""},
        {"Glo:QBEFilter <> '' and SHI:SHIPPINGMETHOD >= 'M02'", "", "", "", {"detail: M02", "detail: M03", "--", ""},
         "", ""},
        {"SHI:SHIPPINGMETHOD = (", "", "", "", {},
         "Error: (column 23: a value is missing at the end) in the report's filter. The filter was refused and nothing "
         "was printed.",
         ""},
        {"SHI:SHIPPINGMETHOD = 'M02'", "", "", "SHI:SHIPPINGMETHOD = 'M01'", {"detail: M02", ""}, "",
         "SHI:SHIPPINGMETHOD = 'M01'"},
    };
    for (const Case& c : cases) {
        Program p;
        p.setRep();
        addMethods(p, 4);
        // M04 is a number another form reserved and has not saved.
        data::Context own(p.tw.world());
        ASSERT_EQ(own.connection().exec(files::Store::Data,
                                        "UPDATE \"Shipping\" SET \"_draft\" = 1 WHERE \"SHIPPINGMETHOD\" = 'M04'"),
                  SQLITE_OK);
        data::GLO().PrintPreview = 1;
        data::GLO().QBEFilter = c.query;
        reports::ListingParams params = methodParams();
        params.defaultFilter = c.defaultFilter;
        params.condition = c.condition;
        Running run(p, params, 0);
        ASSERT_TRUE(settleUntil([&] { return (run.proc && run.proc->run() && run.proc->run()->isRunning()) ||
                                             run.response >= 0; }));
        if (*c.meanwhile)
            data::GLO().QBEFilter = c.meanwhile;
        ASSERT_TRUE(run.finish()) << c.query;
        EXPECT_EQ(trace(run.previewed, {"header", "footer"}), c.printed) << c.query;
        QStringList texts;
        for (const errors::Message& m : p.person.shown)
            texts << m.text;
        EXPECT_EQ(texts.join(","), QString(c.message)) << c.query;
        if (*c.message) {
            EXPECT_EQ(p.person.captions(), QStringList{"View Open Error"});
            EXPECT_EQ(run.response, 2);
        }
        EXPECT_EQ(data::GLO().QBEFilter.str(), c.after) << c.query;
    }
}

// A table that cannot be opened: its numbered message, then the report ends
// itself with nothing printed and no further note.
TEST(ReportSkeleton, tableThatWillNotOpenEndsTheReport)
{
    Program p;
    p.setRep();
    addMethods(p, 2);
    data::Context holder(p.tw.world());
    holder.Access.Shipping.setOpenMode(files::OpenMode::Exclusive);
    ASSERT_EQ(holder.Access.Shipping.open(), Level::Benign);
    data::GLO().PrintPreview = 0;
    Running run(p);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.response, 2);
    EXPECT_EQ(p.person.captions(), QStringList{"File Access Error"});
    EXPECT_FALSE(QFile::exists(p.printed()));
    EXPECT_EQ(run.ctx.GlobalResponse, 2);
}

// A listing with a date range asks it first, only when no query was handed
// over; a cancelled prompt ends the listing before anything opens.
TEST(ReportSkeleton, dateRangeAskedFirst)
{
    Program p;
    routines::registerPrompts(runtime::Runtime::get());
    p.setRep();
    addMethods(p, 2);
    data::GLO().PrintPreview = 1;
    reports::ListingParams params = methodParams();
    params.dateRange = true;

    data::GLO().QBEFilter = "";
    Running asked(p, params);
    QWidget* prompt = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Win:AskforDay" && w->isVisible())
                prompt = w;
        return prompt != nullptr;
    }));
    QTest::mouseClick(prompt->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(asked.finish());
    EXPECT_EQ(asked.response, 2);
    EXPECT_TRUE(asked.previewed.empty());

    data::GLO().QBEFilter = "SHI:SHIPPINGMETHOD = 'M02'";
    Running handed(p, params);
    ASSERT_TRUE(handed.finish());
    EXPECT_EQ(trace(handed.previewed, {"header", "footer"}), (Trace{"detail: M02", ""}));
    EXPECT_EQ(data::GLO().QBEFilter, "");
}

// As the documents run it: the closing band only for a run that printed no
// row (so a document whose record is missing still gives its page), and the
// document's copies on the printer.
TEST(ReportSkeleton, documentClosingBandAndCopies)
{
    struct Case {
        int rows;
        Trace trace;
    };
    const Case cases[] = {
        {2, {"detail: M01", "detail: M02"}},
        {0, {""}},
    };
    for (const Case& c : cases) {
        Program p;
        p.setRep();
        addMethods(p, c.rows);
        data::GLO().PrintPreview = 1;
        Running run(p, methodParams(), -1, {}, [](GatedListing& g) {
            g.document = true;
            g.copiesSetting = 2;
        });
        ASSERT_TRUE(run.finish(true)) << c.rows;
        EXPECT_EQ(run.response, 1) << c.rows;
        EXPECT_EQ(trace(run.previewed, {"header", "footer"}), c.trace) << c.rows;
        const QStringList printed = pdfText(p.printed()).split(QChar(u'\f'), Qt::SkipEmptyParts);
        EXPECT_EQ(printed.size(), 2) << "two copies of the one page";
        for (const QString& page : printed)
            EXPECT_TRUE(page.contains("Methods")) << page.toStdString();
    }
}

// A read that fails after a row: message 35 names the table, and what was
// printed so far comes out as a completed run.
TEST(ReportSkeleton, readErrorEndsTheRowsAndKeepsThePages)
{
    Program p;
    p.setRep();
    addMethods(p, 4);
    data::GLO().PrintPreview = 1;
    Running run(p, methodParams(), -1, {}, [](GatedListing& g) { g.failAfter = 1; });
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(trace(run.previewed, {"header", "footer"}), (Trace{"detail: M01", ""}));
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].caption, "Record Retrieval Error");
    EXPECT_EQ(p.person.shown[0].text, "Error: (" + reports::statusText(files::Status::InvalidFile) +
                                          ") attempting to access a record from the Shipping file.  Returning to "
                                          "previous window.");
}

namespace {
runtime::Task callListing(data::Context& caller, int* result)
{
    const int answer = co_await runtime::call(QStringLiteral("Prn:ShippingMethodListing"), caller);
    *result = answer;
}
} // namespace

// Called on a caller's context (a process printing one document after the
// other), the caller goes on with the run's response once it has ended.
TEST(ReportSkeleton, calledOnTheCallersContext)
{
    Program p;
    p.setRep();
    addMethods(p, 2);
    data::GLO().PrintPreview = 0;
    data::Context caller(p.tw.world());
    int result = -1;
    callListing(caller, &result);
    ASSERT_TRUE(settleUntil([&] { return result >= 0; }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(caller.GlobalResponse, 1);
    EXPECT_TRUE(pdfText(p.printed()).contains("M02"));
}

// Bar-code values the encoder refuses print no bars; one message at the
// run's end names each, once.
TEST(ReportSkeleton, refusedBarCodesNamedOnceAtTheEnd)
{
    if (!reportkit::barcodesAvailable())
        GTEST_SKIP() << "libzint is not linked into the platform library";
    Program p;
    p.setRep();
    {
        data::Context ctx(p.tw.world());
        ASSERT_EQ(ctx.Access.Shipping.open(), Level::Benign);
        for (const char* method : {"AB_1 north", "UPS", "AB_1 south", "C#D"}) {
            ctx.SHI.RECORDNO = 0;
            ctx.SHI.SHIPPINGMETHOD = method;
            ASSERT_EQ(ctx.Access.Shipping.insert(), Level::Benign);
        }
    }
    data::GLO().PrintPreview = 1;
    Running run(p, methodParams(), -1, {}, [](GatedListing& g) { g.barcodes = true; });
    ASSERT_TRUE(run.finish());
    ASSERT_EQ(p.person.captions(), QStringList{"Bar Codes"});
    const QString text = p.person.shown.front().text;
    EXPECT_EQ(text.count("AB_1"), 1) << text.toStdString();
    EXPECT_EQ(text.count("C#D"), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("UPS")) << text.toStdString();
}
