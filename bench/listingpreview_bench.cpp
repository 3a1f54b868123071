// Three listings to the preview (invoices by number, stock on hand by stock
// number, the monthly sales consolidation) among 10,000 and then 100,000
// invoices (as many stock items and finance records), beside a baseline that
// reads the same rows with one plain query and draws the same texts straight
// onto QPdfWriter. Each size has books of its own, and the sizes take turns
// over three rounds; within a size the two sides follow each other (five
// times a round for the consolidation, which takes a fraction of a second;
// the listings' previews three times after each baseline).
// The fastest run of each counts. Goals: among 100,000 each listing within 1.3 times its
// baseline; each listing's whole run at most 11 times its run among 10,000.
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "data/Context.h"
#include "data/Globals.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/report/Fonts.h"
#include "platform/report/Previewer.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"

#include <benchmark/benchmark.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Small = 10000, Large = 100000;
// The fastest of several rounds counts: a busy spell of a shared machine spoils one, seldom all.
constexpr int Rounds = 3;
constexpr double AgainstBaseline = 1.3, AgainstSmall = 11.0;
constexpr int Year = 2022, Month = 3;

// The books of one size, kept in their folder for the whole run; a world and
// a context stand on them while that size runs (one world at a time).
struct Books {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("listingpreview-bench"))};
    bool filled = false;
};

struct Fixture {
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    bench::Quiet quiet;
    int rows = 0;
};

std::map<int, Books>& books()
{
    static std::map<int, Books> m;
    return m;
}

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

void endFixture()
{
    if (!fixtureSlot())
        return;
    bench::endReports();
    fixtureSlot().reset();
}

// Books of `upTo` of each: invoice i with its finance record, all in the
// month asked, and stock item i with three in stock.
void fill(Fixture& f, int upTo)
{
    files::Connection& c = f.ctx->connection();
    c.exec(files::Store::Data, "BEGIN");
    {
        files::Statement inv = c.prepare(
            files::Store::Data,
            "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\",\"Year\",\"Month\","
            "\"CUSTOMERDISCOUNT\",\"COST\",\"RETAIL\",\"TOTALDISCOUNT\",\"LABOR\",\"SHIPPING\",\"Tax\",\"TotalDue\","
            "\"AmountOwed\") VALUES (?,?,'C1',?,?,?,2.5,?,?,?,1.5,3,?,?,0)");
        files::Statement fin = c.prepare(
            files::Store::Data,
            "INSERT INTO \"Finance\" (\"RECORDNO\",\"CustomerNo\",\"Year\",\"Month\",\"InvoiceNo\",\"Date\","
            "\"DisplayPaymentTerms\",\"InvoiceTotal\",\"AmountDue\",\"AmountPaid\",\"CheckInvoice\")"
            " VALUES (?,'C1',?,?,?,?,?,?,?,?,1)");
        files::Statement sto = c.prepare(
            files::Store::Data, "INSERT INTO \"Stock\" (\"RECORDNO\",\"StockNo\",\"Description\",\"AmountInStock\","
                                "\"Cost\",\"Retail\") VALUES (?,?,?,3,?,?)");
        const char* const terms[] = {"Cash", "Check", "Visa", "On Account"};
        for (int i = 1; i <= upTo; ++i) {
            const int day = picture::date(Year, Month, 1 + i % 31);
            const double cost = 10 + i % 90, retail = cost * 1.6, tax = retail * 0.07, due = retail + 4.5 + tax;
            inv.bindInt(1, i);
            inv.bindInt(2, i);
            inv.bindInt(3, day);
            inv.bindInt(4, Year);
            inv.bindInt(5, Month);
            inv.bindReal(6, cost);
            inv.bindReal(7, retail);
            inv.bindReal(8, retail);
            inv.bindReal(9, tax);
            inv.bindReal(10, due);
            inv.step();
            sqlite3_reset(inv.get());
            fin.bindInt(1, i);
            fin.bindInt(2, Year);
            fin.bindInt(3, Month);
            fin.bindInt(4, i);
            fin.bindInt(5, day);
            fin.bindText(6, terms[i % 4]);
            fin.bindReal(7, due);
            fin.bindReal(8, due);
            fin.bindReal(9, i % 4 == 3 ? 0 : due);
            fin.step();
            sqlite3_reset(fin.get());
            const std::string no = "ST" + std::to_string(1000000 + i);
            sto.bindInt(1, i);
            sto.bindText(2, no);
            sto.bindText(3, "Item " + no + " of the shelves");
            sto.bindReal(4, cost);
            sto.bindReal(5, retail);
            sto.step();
            sqlite3_reset(sto.get());
        }
    }
    c.exec(files::Store::Data, "COMMIT");
    c.exec(files::Store::Data, "PRAGMA analysis_limit = 400; PRAGMA optimize");
}

// The books of `rows` of each, made when first asked for, opened again as a
// program that starts opens them.
Fixture& fixture(int rows)
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f && f->rows == rows)
        return *f;
    endFixture();
    Books& b = books()[rows];
    f = std::make_unique<Fixture>();
    f->rows = rows;
    f->world = bench::benchWorld(b.dir.path(), picture::date(Year, Month + 1, 2));
    bench::startReports(*f->world, f->quiet);
    // The month, as the operator enters it.
    runtime::Runtime::get().registerProcedure(
        "Win:AskforDay", [](platform::ThreadContext& ctx, const platform::Parameters&) {
            data::GLO().StartDate = picture::date(Year, Month, 1);
            data::GLO().EndDate = picture::date(Year, Month, 31);
            ctx.GlobalResponse = platform::RequestCompleted;
            return static_cast<QWidget*>(nullptr);
        });
    f->ctx = std::make_unique<data::Context>(*f->world);
    if (!b.filled)
        bench::writeInvoiceCompany(*f->ctx);
    for (files::FileManager* m : {&f->ctx->Access.Finance, &f->ctx->Access.Stock, &f->ctx->Access.SerialNo,
                                  &f->ctx->Access.Account})
        m->open();
    if (!b.filled) {
        fill(*f, rows);
        b.filled = true;
    }
    return *f;
}

// The books the sides run on now.
Fixture& fixture()
{
    return *fixtureSlot();
}

// --- the engine's side -----------------------------------------------------------

struct Times {
    double firstPage = 0, whole = 0; // seconds
};

// From the start to the preview's first page, and to the preview of every
// page; the preview is then closed. Negative times when the run did not preview.
Times previewRun(const QString& name)
{
    data::GLO().PrintPreview = 1;
    data::GLO().QBEFilter = "";
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    QWidget* w = runtime::Runtime::get().start(name);
    QPointer<reports::ReportProcedure> proc = w ? w->findChild<reports::ReportProcedure*>() : nullptr;
    Times t{-1, -1};
    // The main thread waits for the run's events as the program's own loop
    // does: a loop that polled would take a processor from the run it times.
    // The timer only bounds a wait that no event would end.
    QTimer wake;
    wake.start(20);
    const auto serve = [] { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); };
    while (proc && !proc->ended()) {
        if (t.firstPage < 0 && (proc->firstPagePreview() || proc->previewer()))
            t.firstPage = since();
        if (QPointer<reportkit::Previewer> view = proc->previewer()) {
            t.whole = since();
            view->close();
            break;
        }
        serve();
    }
    while (proc && !proc->ended())
        serve();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return t;
}

// --- the baseline's side ---------------------------------------------------------

struct Column {
    const char* picture;
    double x;
    bool right; // right-aligned in 800
};

struct PlainListing {
    const char* title;
    std::string sql;
    std::vector<Column> columns; // the query's columns in order
};

const reportkit::Font Body = reportkit::font("Arial", 8);
const reportkit::Font Title = reportkit::font("Arial", 12, true);

QString shown(sqlite3_stmt* s, int col, const char* picture)
{
    if (sqlite3_column_type(s, col) == SQLITE_TEXT)
        return picture::format(QString::fromLatin1(picture),
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col))));
    return picture::format(QString::fromLatin1(picture), sqlite3_column_double(s, col));
}

struct Writer {
    QPdfWriter writer;
    QPainter p;
    QFont body = reportkit::qfont(Body), title = reportkit::qfont(Title);
    QFontMetricsF bodyMetrics{body, &writer};
    static constexpr double k = 1.2; // thousandths of an inch to 1200 dpi
    int pages = 0;

    explicit Writer(const QString& file) : writer(file)
    {
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF()));
        p.begin(&writer);
    }
    void page(const char* heading)
    {
        if (pages++ > 0)
            writer.newPage();
        p.setFont(title);
        p.drawText(QPointF(500 * k, 700 * k), QString::fromLatin1(heading));
        p.drawText(QPointF(8000 * k, 700 * k), QStringLiteral("Run Date:"));
        p.setFont(body);
        p.drawText(QPointF(5000 * k, 8200 * k), QStringLiteral("Page %1 of ?").arg(pages));
    }
    void text(double x, double y, const QString& s, bool right)
    {
        if (right)
            x += 800 - bodyMetrics.horizontalAdvance(s) / k;
        p.drawText(QPointF(x * k, y * k + bodyMetrics.ascent()), s);
    }
};

// One line per row, 36 to a page.
void plainListing(const PlainListing& l, const QString& file)
{
    Fixture& f = fixture();
    files::Statement s = f.ctx->connection().prepare(files::Store::Data, l.sql);
    Writer out(file);
    int line = 36;
    while (s.step() == SQLITE_ROW) {
        if (line == 36) {
            out.page(l.title);
            line = 0;
        }
        const double y = 1200 + 180 * line++;
        for (size_t c = 0; c < l.columns.size(); ++c)
            out.text(500 + l.columns[c].x, y, shown(s.get(), int(c), l.columns[c].picture), l.columns[c].right);
    }
    out.p.end();
}

// The month's rows read and summed, its block of figures drawn.
void plainConsolidation(const QString& file)
{
    Fixture& f = fixture();
    files::Statement s = f.ctx->connection().prepare(
        files::Store::Data,
        "SELECT i.\"COST\",i.\"RETAIL\",i.\"TOTALDISCOUNT\",i.\"TotalDue\",i.\"Tax\",i.\"COUNTYTAX\","
        "i.\"CITYTAX\",i.\"LABOR\",i.\"SHIPPING\",i.\"COD\",f.\"AmountPaid\",f.\"DisplayPaymentTerms\""
        " FROM \"Finance\" f LEFT JOIN \"Invoice\" i ON i.\"InvoiceNo\"=f.\"InvoiceNo\" AND NOT (i.\"InvoiceNo\"=0)"
        " WHERE f.\"Year\"=" + std::to_string(Year) + " AND f.\"Month\"=" + std::to_string(Month) +
            " AND NOT (f.\"Date\"=0) ORDER BY f.\"Date\"");
    std::array<double, 10> sums{};
    std::map<std::string, double> receipts;
    while (s.step() == SQLITE_ROW) {
        for (int c = 0; c < 10; ++c)
            sums[size_t(c)] += sqlite3_column_double(s.get(), c);
        receipts[reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 11))] += sqlite3_column_double(s.get(), 10);
    }
    Writer out(file);
    out.page("Sales Consolidation Report - March 2022");
    const char* const captions[] = {"Cost:", "Price:", "SubTotal:", "Total:", "State Tax:",
                                    "County Tax:", "City Tax:", "Labor:", "Shipping:", "COD:"};
    for (int c = 0; c < 10; ++c) {
        out.text(500 + (c / 5) * 2000, 1500 + (c % 5) * 170, QString::fromLatin1(captions[c]), false);
        out.text(1800 + (c / 5) * 2000, 1500 + (c % 5) * 170, picture::format(u"@n12.2", sums[size_t(c)]), true);
    }
    int row = 0;
    for (const auto& [terms, amount] : receipts) {
        out.text(5500, 1500 + row * 170, QString::fromStdString(terms), false);
        out.text(6800, 1500 + row++ * 170, picture::format(u"@n12.2", amount), true);
    }
    out.p.end();
}

struct Listing {
    const char* what;
    const char* procedure;
    std::function<void(const QString&)> baseline;
    // Pairs of the sides a round: a run of a fraction of a second is over
    // within one busy spell of the machine, which three rounds may all meet.
    int pairs = 1;
    // Previews after each baseline: a preview takes a tenth of its baseline's
    // time, and its time among 10,000 moves by half with the memory the
    // allocator holds from the runs before, so each size's preview gets more
    // samples than three rounds give without the baseline's long runs.
    int previews = 1;
};

const std::vector<Listing>& listings()
{
    static const std::vector<Listing> all = [] {
        const PlainListing invoices{
            "Invoice Listing",
            "SELECT printf('%08d',\"InvoiceNo\"),\"CustomerNo\",\"Date\",\"CUSTOMERDISCOUNT\",\"COST\","
            "\"TOTALDISCOUNT\",\"LABOR\",\"SHIPPING\",\"Tax\",\"GST\",\"CITYTAX\",\"TotalDue\" FROM \"Invoice\""
            " WHERE NOT (\"InvoiceNo\"=0) AND \"Date\" BETWEEN " + std::to_string(picture::date(Year, Month, 1)) + " AND " +
                std::to_string(picture::date(Year, Month, 31)) + " ORDER BY \"InvoiceNo\"",
            {{"@s10", 0, false},
             {"@s10", 700, false},
             {"@d2", 1400, false},
             {"@n8.2", 2040, true},
             {"@n12.2", 2900, true},
             {"@n12.2", 3700, true},
             {"@n12.2", 4500, true},
             {"@n12.2", 5300, true},
             {"@n12.2", 6100, true},
             {"@n12.2", 6900, true},
             {"@n12.2", 7700, true},
             {"@n-12.2", 8500, true}}};
        const PlainListing stock{
            "Inventory On Hand by Stock #",
            "SELECT s.\"StockNo\",s.\"Description\",s.\"AmountInStock\",s.\"Cost\",s.\"Cost\"*s.\"AmountInStock\","
            "s.\"Retail\",s.\"Retail\"*s.\"AmountInStock\",n.\"SERIALNO\" FROM \"Stock\" s LEFT JOIN \"SerialNo\" n"
            " ON n.\"STOCKNO\"=s.\"StockNo\" AND NOT (n.\"STOCKNO\"='') AND n.\"Counter\"=1"
            " WHERE s.\"AmountInStock\">0 AND NOT (s.\"StockNo\"='') ORDER BY s.\"StockNo\"",
            {{"@s20", 0, false},
             {"@s40", 1600, false},
             {"@n-10.2", 4800, true},
             {"@n12.2", 5600, true},
             {"@n12.2", 6400, true},
             {"@n12.2", 7200, true},
             {"@n12.2", 8000, true},
             {"@s20", 8900, false}}};
        return std::vector<Listing>{
            {"invoice listing", "Prn:InvoiceListingInvoiceNo", [invoices](const QString& f) { plainListing(invoices, f); }, 1, 3},
            {"stock on hand", "Prn:InventoryOnHandStockNo", [stock](const QString& f) { plainListing(stock, f); }, 1, 3},
            {"monthly consolidation", "Prn:ConsolidationMonthlySale", plainConsolidation, 5, 1},
        };
    }();
    return all;
}

// The fastest round of each side, per listing and size.
struct Figures {
    double baseline = 0, firstPage = 0, whole = 0;
};
std::map<std::pair<int, int>, Figures>& figures()
{
    static std::map<std::pair<int, int>, Figures> m;
    return m;
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each size first every other round; within a size, each listing's two sides
// one after the other (its pairs of them), after a first run that warms fonts and caches for both.
void BM_Listings(benchmark::State& state)
{
    std::map<std::pair<int, int>, std::array<std::vector<double>, 3>> runs; // baseline, first page, whole
    for (auto _ : state)
        for (int round = 0; round < Rounds; ++round)
            for (const int rows : round % 2 ? std::array<int, 2>{Large, Small} : std::array<int, 2>{Small, Large}) {
                fixture(rows);
                const QString pdf = books()[rows].dir.filePath(QStringLiteral("baseline.pdf"));
                for (size_t l = 0; l < listings().size(); ++l) {
                    const Listing& listing = listings()[l];
                    previewRun(QString::fromLatin1(listing.procedure));
                    for (int pair = 0; pair < listing.pairs; ++pair) {
                        std::array<std::vector<double>, 3>& r = runs[{int(l), rows}];
                        r[0].push_back(secondsOf([&] { listing.baseline(pdf); }));
                        for (int preview = 0; preview < listing.previews; ++preview) {
                            const Times t = previewRun(QString::fromLatin1(listing.procedure));
                            if (t.whole < 0) {
                                state.SkipWithError("a listing did not reach its preview");
                                return;
                            }
                            r[1].push_back(t.firstPage);
                            r[2].push_back(t.whole);
                        }
                    }
                }
            }
    const auto low = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    for (const int rows : {Small, Large})
        for (size_t l = 0; l < listings().size(); ++l) {
            const std::array<std::vector<double>, 3>& r = runs[{int(l), rows}];
            Figures& fig = figures()[{int(l), rows}];
            fig.baseline = low(r[0]);
            fig.firstPage = low(r[1]);
            fig.whole = low(r[2]);
            std::printf("%s among %d: baseline %.0f ms, preview's first page %.0f ms, whole run %.0f ms\n",
                        listings()[l].what, rows, fig.baseline * 1000, fig.firstPage * 1000, fig.whole * 1000);
        }
}
BENCHMARK(BM_Listings)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

bool report()
{
    bool met = true;
    for (size_t l = 0; l < listings().size(); ++l) {
        const auto small = figures().find({int(l), Small}), large = figures().find({int(l), Large});
        if (small == figures().end() || large == figures().end())
            return false;
        const std::string what = listings()[l].what;
        met &= bench::goal((what + " to the preview among 100,000 beside a plain query and QPdfWriter").c_str(),
                           large->second.whole / large->second.baseline, AgainstBaseline);
        met &= bench::goal((what + " preview's whole run among 100,000 against 10,000").c_str(),
                           large->second.whole / small->second.whole, AgainstSmall);
        std::printf("%s preview's first page among 100,000 against 10,000: ratio %.2f\n", what.c_str(),
                    large->second.firstPage / small->second.firstPage);
    }
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return bench::runBenchmarks(argc, argv, [] {
        const bool met = report();
        endFixture();
        books().clear();
        return met ? 0 : 1;
    });
}
