// A 1,000-page listing (45 lines a page, five columns) through the report
// engine: into the page list, and on to a PDF file; beside a baseline that
// draws the same texts at the same places straight onto QPdfWriter. The
// engine's PDF run and the baseline run in turn, and the engine's time is
// reported as a ratio to the baseline's; the goal is at most 1.1.
#include "bench/BenchWorld.h"
#include "platform/picture/Picture.h"
#include "platform/report/Fonts.h"
#include "platform/report/Painter.h"
#include "platform/report/Report.h"

#include <benchmark/benchmark.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace reportkit;

namespace {

constexpr int Pages = 1000;
constexpr int LinesPerPage = 45;
constexpr double Allowed = 1.1;

struct Row {
    QString customerNo, name, city;
    double balance = 0;
    int date = 0;
};

const std::vector<Row>& rows()
{
    static const std::vector<Row> all = [] {
        std::vector<Row> out;
        out.reserve(size_t(Pages) * LinesPerPage);
        for (int i = 0; i < Pages * LinesPerPage; ++i)
            out.push_back(Row{QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')),
                              QStringLiteral("Customer number %1 of the listing").arg(i),
                              QStringLiteral("City %1").arg(i % 101), (i % 100000) / 100.0 - 250, 80000 + i % 3000});
        return out;
    }();
    return all;
}

struct Column {
    const char* name;
    double x, width;
    const char* picture;
};
const Column Columns[] = {
    {"CUS:CustomerNo", 0, 0, "@s10"},      {"CUS:Name", 900, 0, "@s30"},    {"CUS:City", 3500, 0, "@s20"},
    {"CUS:Balance", 5000, 1200, "@n-12.2"}, {"CUS:DateOpened", 6500, 0, "@d2"},
};
const QRectF Area(500, 1000, 7500, 9000);
const Font BodyFont = font("Arial", 9);
const Font TitleFont = font("Arial", 12, true);

QVariant valueOf(const Row& r, int column)
{
    switch (column) {
    case 0: return r.customerNo;
    case 1: return r.name;
    case 2: return r.city;
    case 3: return r.balance;
    default: return r.date;
    }
}

Layout listingLayout()
{
    Layout layout;
    layout.font = BodyFont;
    layout.detailArea = Area;
    Band& header = layout.addBand(BandKind::PageHeader, "header", {500, 500, 7500, 400});
    Control title = text("Title", {0, 0, 0, 0}, "Customer Listing");
    title.font = TitleFont;
    header.add(title);
    layout.addBand(BandKind::PageFooter, "footer", {500, 10240, 7500, 250})
        .add(text("PageCaption", {3000, 0, 0, 0}, "Page"))
        .add(pageNumber("PageNo", {3400, 0, 0, 0}, "@n3"))
        .add(text("PageOf", {3800, 0, 0, 0}, "of ?PP?"));
    Band& detail = layout.addBand(BandKind::Detail, "detail", {0, 0, 7500, Area.height() / LinesPerPage});
    for (int c = 0; c < 5; ++c) {
        Control f = field(Columns[c].name, {Columns[c].x, 0, Columns[c].width, 0}, Columns[c].picture);
        if (Columns[c].width > 0)
            f.align = Qt::AlignRight;
        detail.add(f);
    }
    return layout;
}

// Fields bound by their names once, as the report runs bind them to the
// record buffers; the rows then read no name.
FieldBinder rowBinder(const Row*& current)
{
    return [&current](const QString& name) -> ValueSource {
        for (int c = 0; c < 5; ++c)
            if (name == QLatin1String(Columns[c].name))
                return [&current, c] { return valueOf(*current, c); };
        return {};
    };
}

PageList buildPages()
{
    const Row* current = nullptr;
    Report r(listingLayout());
    r.bindFields(rowBinder(current));
    for (const Row& row : rows()) {
        current = &row;
        r.print(u"detail");
    }
    r.finish();
    return r.takePages();
}

// What a hand-written report would do: the same texts, formatted by the same
// pictures, at the same places, drawn straight onto the PDF writer. Seconds.
double baselinePdf(const QString& file)
{
    const QFont body = qfont(BodyFont), title = qfont(TitleFont);
    const auto start = std::chrono::steady_clock::now();
    {
        QPdfWriter writer(file);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&writer);
        const double k = 1.2;  // thousandths of an inch to 1200 dpi
        const QFontMetricsF bodyMetrics(body, &writer), titleMetrics(title, &writer);
        const double lineHeight = Area.height() / LinesPerPage;
        size_t i = 0;
        for (int page = 1; page <= Pages; ++page) {
            if (page > 1)
                writer.newPage();
            p.setFont(title);
            p.drawText(QPointF(500 * k, 500 * k + titleMetrics.ascent()), QStringLiteral("Customer Listing"));
            p.setFont(body);
            for (int line = 0; line < LinesPerPage; ++line, ++i) {
                const Row& r = rows()[i];
                const double y = (Area.top() + line * lineHeight) * k + bodyMetrics.ascent();
                for (int c = 0; c < 5; ++c) {
                    const QVariant v = valueOf(r, c);
                    const QString pic = QString::fromLatin1(Columns[c].picture);
                    const QString s = v.typeId() == QMetaType::QString ? picture::format(pic, v.toString())
                                                                       : picture::format(pic, v.toDouble());
                    double x = (Area.left() + Columns[c].x) * k;
                    if (Columns[c].width > 0)
                        x += Columns[c].width * k - bodyMetrics.horizontalAdvance(s);
                    p.drawText(QPointF(x, y), s);
                }
            }
            const double fy = 10240 * k + bodyMetrics.ascent();
            p.drawText(QPointF(3500 * k, fy), QStringLiteral("Page"));
            p.drawText(QPointF(3900 * k, fy), picture::format(u"@n3", page));
            p.drawText(QPointF(4300 * k, fy), QStringLiteral("of %1").arg(Pages));
        }
        p.end();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void enginePageList(benchmark::State& state)
{
    for (auto _ : state) {
        PageList pages = buildPages();
        benchmark::DoNotOptimize(pages.pages.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * Pages);
}

// Whether the run missed its goal: the program's answer.
bool& missed()
{
    static bool m = false;
    return m;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The engine's PDF and the baseline in turn, so that a busy spell of the
// machine falls on both; the ratio compares the faster run of each. The
// processor time of each side is printed beside, which the machine's other
// work hardly moves.
void enginePdf(benchmark::State& state)
{
    QTemporaryDir dir;
    std::vector<double> engine, baseline, engineCpu, baselineCpu;
    for (auto _ : state) {
        double cpu = threadSeconds();
        baseline.push_back(baselinePdf(dir.filePath(QStringLiteral("baseline.pdf"))));
        baselineCpu.push_back(threadSeconds() - cpu);
        cpu = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        const QString error = writePdf(buildPages(), dir.filePath(QStringLiteral("listing.pdf")));
        engine.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        engineCpu.push_back(threadSeconds() - cpu);
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
    }
    if (engine.empty())
        return;
    const double e = *std::min_element(engine.begin(), engine.end());
    const double b = *std::min_element(baseline.begin(), baseline.end());
    const double ec = *std::min_element(engineCpu.begin(), engineCpu.end());
    const double bc = *std::min_element(baselineCpu.begin(), baselineCpu.end());
    std::printf("processor time: %.0f ms through the engine, %.0f ms straight onto the writer, ratio %.2f\n",
                ec * 1000, bc * 1000, bc > 0 ? ec / bc : 0);
    state.counters["engine_ms"] = e * 1000;
    state.counters["baseline_ms"] = b * 1000;
    const double ratio = b > 0 ? e / b : 0;
    state.counters["ratio"] = ratio;
    std::printf("1,000-page listing to PDF: %.0f ms through the engine, %.0f ms straight onto the writer\n", e * 1000,
                b * 1000);
    if (!bench::goal("1,000-page listing to PDF beside QPdfWriter", ratio, Allowed)) {
        state.SkipWithError("the engine costs more than its margin over the writer");
        missed() = true;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * Pages);
}

} // namespace

BENCHMARK(enginePageList)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(enginePdf)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return missed() ? 1 : 0;
}
