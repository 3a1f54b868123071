#include "platform/report/Barcode.h"
#include "platform/report/Fonts.h"
#include "platform/report/Layout.h"
#include "platform/report/Page.h"
#include "platform/report/Painter.h"
#include "platform/report/Previewer.h"
#include "platform/report/Printing.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

using namespace reportkit;

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Trace = std::vector<std::string>;

struct Row {
    QString kind, category, name;
    double amount = 0;
};

// A listing as the report procedures build them: a title in the page header,
// "Page n of m" in the footer, a category group inside a kind group, a detail
// line, and report totals.
struct ListingOptions {
    bool groups = true;
    double detailHeight = 200;
};

struct Listing {

    Row row;
    Layout layout;

    explicit Listing(ListingOptions o = {})
    {
        auto value = [this](QString Row::*member) { return [this, member] { return QVariant(row.*member); }; };
        auto amount = [this] { return QVariant(row.amount); };
        layout.title = QStringLiteral("Stock listing");
        layout.detailArea = QRectF(500, 1000, 7500, 9000);
        layout.addBand(BandKind::PageHeader, "header", {500, 500, 7500, 400})
            .add(text("Title", {0, 0, 3000, 0}, "Stock Listing"));
        layout.addBand(BandKind::PageFooter, "footer", {500, 10240, 7500, 250})
            .add(text("String1", {3000, 0, 0, 0}, "Page"))
            .add(pageNumber("PageNo", {3400, 0, 0, 0}, "@n3"))
            .add(text("PageOf", {3800, 0, 0, 0}, "of ?PP?"));
        if (o.groups) {
            layout.addBand(BandKind::GroupHeader, "kindHead", {0, 0, 7500, 200})
                .add(field("Kind", {0, 0, 0, 0}, "@s20", value(&Row::kind)));
            layout.addBand(BandKind::GroupHeader, "catHead", {0, 0, 7500, 200})
                .add(field("Category", {200, 0, 0, 0}, "@s20", value(&Row::category)));
        }
        layout.addBand(BandKind::Detail, "detail", {0, 0, 7500, o.detailHeight})
            .add(text("Caption", {0, 0, 0, 0}, "Item:"))
            .add(field("Name", {400, 0, 0, 0}, "@s30", value(&Row::name)))
            .add(field("Amount", {5000, 0, 1200, 0}, "@n10.2", amount));
        if (o.groups) {
            layout.addBand(BandKind::GroupFooter, "catFoot", {0, 0, 7500, 200})
                .add(text("LastCaption", {0, 0, 0, 0}, "last"))
                .add(field("LastName", {400, 0, 0, 0}, "@s30", value(&Row::name)))
                .add(sum("CatSum", {5000, 0, 1200, 0}, "@n10.2", "Amount", Reset::Group, "category"))
                .add(count("CatCount", {6500, 0, 0, 0}, "@n3", {}, Reset::Group, "category"));
            layout.addBand(BandKind::GroupFooter, "kindFoot", {0, 0, 7500, 200})
                .add(field("Kind", {0, 0, 0, 0}, "@s20", value(&Row::kind)))
                .add(sum("KindSum", {5000, 0, 1200, 0}, "@n10.2", "Amount", Reset::Group, "kind"))
                .add(count("KindCount", {6500, 0, 0, 0}, "@n3", {}, Reset::Group, "kind"));
            layout.addGroup("kind", value(&Row::kind), "kindHead", "kindFoot");
            layout.addGroup("category", value(&Row::category), "catHead", "catFoot");
        }
        layout.addBand(BandKind::Totals, "totals", {0, 0, 7500, 200})
            .add(sum("TotalSum", {5000, 0, 1200, 0}, "@n10.2", "Amount"))
            .add(count("TotalCount", {6500, 0, 0, 0}, "@n3"));
    }

    void print(Report& r, const std::vector<Row>& rows)
    {
        for (const Row& x : rows) {
            row = x;
            r.print(u"detail");
        }
    }

    PageList run(const std::vector<Row>& rows)
    {
        Report r(layout);
        print(r, rows);
        r.finish();
        return r.takePages();
    }
};

std::vector<Row> named(int n, double height = 0)
{
    std::vector<Row> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back(Row{"K", "C", QStringLiteral("r%1").arg(i), height});
    return rows;
}

QString texts(const Page& page, const Placement& p)
{
    QStringList out;
    for (int i = p.firstItem; i < p.firstItem + p.itemCount; ++i)
        if (page.items[size_t(i)].kind == Item::Kind::Text)
            out << page.items[size_t(i)].text.trimmed();
    return out.join(QStringLiteral(" | "));
}

// "band: text | text" for every band placed; "--" between pages. Optionally
// with the band's top, and leaving out the bands named in skip.
Trace trace(const PageList& pages, const std::set<QString>& skip = {}, bool tops = false)
{
    Trace out;
    for (int n = 0; n < pages.size(); ++n) {
        if (n > 0)
            out.push_back("--");
        for (const Placement& p : pages[n].bands) {
            if (skip.count(p.band))
                continue;
            QString line = p.band;
            if (tops)
                line += QStringLiteral("@%1").arg(p.rect.top());
            const QString t = texts(pages[n], p);
            out.push_back((t.isEmpty() ? line : line + ": " + t).toStdString());
        }
    }
    return out;
}

const std::set<QString> PageBands = {"header", "footer"};

QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    // The PDF keeps Qt's ligature glyphs; the words are what count.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi"));
}

// The title a viewer or a mail program shows for the file.
QString pdfTitle(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000))
        return {};
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Title:")))
            return line.mid(6).trimmed();
    return {};
}

} // namespace

// Breaks on nested groups: footers show the group's last printed line and its
// totals (each line rounded to its picture before it adds up); an outer break
// closes the inner groups first.
TEST(ReportGroups, BreaksFootersAndTotals)
{
    struct Case {
        const char* what;
        std::vector<Row> rows;
        Trace expected;
    };
    const Case cases[] = {
        {"one kind, two categories",
         {{"K1", "A", "x", 1.004}, {"K1", "A", "y", 1.004}, {"K1", "A", "z", 1.004}, {"K1", "B", "w", 2.5}},
         {"kindHead: K1", "catHead: A", "detail: Item: | x | 1.00", "detail: Item: | y | 1.00",
          "detail: Item: | z | 1.00", "catFoot: last | z | 3.00 | 3", "catHead: B", "detail: Item: | w | 2.50",
          "catFoot: last | w | 2.50 | 1", "kindFoot: K1 | 5.50 | 4", "totals: 5.50 | 4"}},
        {"the outer value changes under an equal inner one",
         {{"K1", "A", "x", 1}, {"K2", "A", "y", 2.675}},
         {"kindHead: K1", "catHead: A", "detail: Item: | x | 1.00", "catFoot: last | x | 1.00 | 1",
          "kindFoot: K1 | 1.00 | 1", "kindHead: K2", "catHead: A", "detail: Item: | y | 2.68",
          "catFoot: last | y | 2.68 | 1", "kindFoot: K2 | 2.68 | 1", "totals: 3.68 | 2"}},
        {"no records", {}, {}},
    };
    for (const Case& c : cases) {
        Listing listing;
        EXPECT_EQ(trace(listing.run(c.rows), PageBands), c.expected) << c.what;
    }
}

// A count tallies the bands it names, or every detail band of the layout; it
// restarts per group, per page, or never.
TEST(ReportGroups, CountsWithTallyAndReset)
{
    Listing listing({.groups = false, .detailHeight = 3000});
    listing.layout.addBand(BandKind::Detail, "note", {0, 0, 7500, 100});
    Band& footer = listing.layout.bands[1];
    footer.add(count("PageLines", {0, 0, 0, 0}, "@n3", {}, Reset::Page));
    footer.add(count("Notes", {1000, 0, 0, 0}, "@n3", {"note"}));
    footer.add(count("Lines", {2000, 0, 0, 0}, "@n3", {"detail", "note"}));
    Report r(listing.layout);
    listing.print(r, named(4));  // three a page
    r.print(u"note");
    r.finish();
    const PageList pages = r.takePages();
    ASSERT_EQ(pages.size(), 2);
    auto footerOf = [](const Page& p) {
        const Placement& f = p.bands.back();
        EXPECT_EQ(f.band, "footer");
        return texts(p, f);
    };
    // The page's lines start again on page 2, where the note is a detail band too.
    EXPECT_EQ(footerOf(pages[0]), "Page | 1 | of 2 | 3 | 0 | 3");
    EXPECT_EQ(footerOf(pages[1]), "Page | 2 | of 2 | 2 | 1 | 5");
}

// Overflow moves the band to a new page under a repeated header; footers close
// every page; "?PP?" becomes the page count of each page group.
TEST(ReportPages, OverflowAndPageOfPages)
{
    struct Case {
        const char* what;
        int rows;
        int endGroupAfter;  // rows printed before a page group ends; -1: none
        Trace expected;
    };
    const Case cases[] = {
        {"exactly one page", 2, -1,
         {"header@500: Stock Listing", "detail@1000: Item: | r1 | 0.00", "detail@4000: Item: | r2 | 0.00", "totals@7000: 0.00 | 2",
          "footer@10240: Page | 1 | of 1"}},
        {"the fourth line starts page 2", 4, -1,
         {"header@500: Stock Listing", "detail@1000: Item: | r1 | 0.00", "detail@4000: Item: | r2 | 0.00",
          "detail@7000: Item: | r3 | 0.00", "footer@10240: Page | 1 | of 2", "--", "header@500: Stock Listing",
          "detail@1000: Item: | r4 | 0.00", "totals@4000: 0.00 | 4", "footer@10240: Page | 2 | of 2"}},
        {"two documents with their own page counts", 4, 3,
         {"header@500: Stock Listing", "detail@1000: Item: | r1 | 0.00", "detail@4000: Item: | r2 | 0.00",
          "detail@7000: Item: | r3 | 0.00", "footer@10240: Page | 1 | of 1", "--", "header@500: Stock Listing",
          "detail@1000: Item: | r4 | 0.00", "totals@4000: 0.00 | 4", "footer@10240: Page | 1 | of 1"}},
    };
    // Kept to the end, or handed over as soon as each page group is complete.
    for (const Case& c : cases)
        for (const bool handOver : {false, true}) {
            Listing listing({.groups = false, .detailHeight = 3000});
            Report r(listing.layout);
            PageList handed;
            if (handOver)
                r.sendPages([&handed](Page&& page) { handed.pages.push_back(std::move(page)); });
            std::vector<Row> rows = named(c.rows);
            for (int i = 0; i < c.rows; ++i) {
                if (i == c.endGroupAfter) {
                    r.endPageGroup();
                    EXPECT_EQ(handed.size(), handOver ? 1 : 0) << c.what << " at the group's end";
                }
                listing.row = rows[size_t(i)];
                r.print(u"detail");
            }
            r.finish();
            const PageList kept = r.takePages();
            EXPECT_EQ(trace(handOver ? handed : kept, {}, true), c.expected) << c.what << handOver;
            EXPECT_EQ(kept.size() + handed.size(), r.pageCount()) << c.what << handOver;
            if (handOver) {
                EXPECT_TRUE(kept.empty()) << c.what;
            }
        }
}

// Page 2 of 3 on the middle page of three, and page numbers through their picture.
TEST(ReportPages, PageNumbersOfThree)
{
    Listing listing({.groups = false, .detailHeight = 3000});
    const PageList pages = listing.run(named(7));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(texts(pages[1], pages[1].bands.back()), "Page | 2 | of 3");
    EXPECT_EQ(pages[1].number, 2);
}

// A fixed-position band stays at its place, on a new page when the flow is past it.
TEST(ReportPages, FixedPositionBand)
{
    struct Case {
        int rows;
        Trace expected;
    };
    const Case cases[] = {
        {1, {"detail@1000: Item: | r1 | 0.00", "totals@9500: 0.00 | 1"}},
        {3, {"detail@1000: Item: | r1 | 0.00", "detail@4000: Item: | r2 | 0.00", "detail@7000: Item: | r3 | 0.00", "--",
             "totals@9500: 0.00 | 3"}},
    };
    for (const Case& c : cases) {
        Listing listing({.groups = false, .detailHeight = 3000});
        listing.layout.bands.back().fixedAt = QPointF(500, 9500);
        EXPECT_EQ(trace(listing.run(named(c.rows)), PageBands, true), c.expected) << c.rows;
    }
}

// Nothing printed gives no page; the closing spacer gives one page with header
// and footer and no totals.
TEST(ReportPages, EmptyRunAndSpacer)
{
    Listing listing;
    Report none(listing.layout);
    none.finish();
    EXPECT_TRUE(none.pages().empty());

    Report spaced(listing.layout);
    spaced.printSpacer(10);
    spaced.finish();
    EXPECT_EQ(trace(spaced.takePages()), (Trace{"header: Stock Listing", "", "footer: Page | 1 | of 1"}));
}

// Wrapped text: lines within the width, each a line spacing below the last;
// a growing control pushes what stands below it and the next band down, a
// fixed one keeps the lines that fit.
TEST(ReportText, WrapAndGrow)
{
    const QString longText = QStringLiteral(
        "Stainless steel fittings for office furniture, sold in boxes of twelve with screws and a drilling template.");
    TextMeasure measure(Units::Thousandths);
    const Font f = font("Arial", 10);
    const double spacing = measure.lineSpacing(f);
    for (bool grow : {true, false}) {
        Layout layout;
        layout.detailArea = QRectF(500, 500, 7500, 10000);
        Control c = field("Description", {0, 0, 1500, 2 * spacing}, "", [&] { return QVariant(longText); });
        c.multiline = true;
        c.grow = grow;
        layout.addBand(BandKind::Detail, "line", {0, 0, 7500, 2 * spacing + 50})
            .add(c)
            .add(text("Below", {0, 2 * spacing + 10, 0, 0}, "below"));
        Report r(layout);
        r.print(u"line");
        r.print(u"line");
        r.finish();
        const Page& page = r.pages()[0];
        std::vector<const Item*> lines;
        const Item* below = nullptr;
        const Placement& first = page.bands[0];
        for (int i = first.firstItem; i < first.firstItem + first.itemCount; ++i) {
            const Item& item = page.items[size_t(i)];
            if (item.control == "Description")
                lines.push_back(&item);
            if (item.control == "Below")
                below = &item;
        }
        ASSERT_GE(lines.size(), 2u);
        QString joined;
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_LE(measure.width(f, lines[k]->text), 1500 + 1) << lines[k]->text.toStdString();
            EXPECT_NEAR(lines[k]->rect.top(), 500 + double(k) * spacing, 1e-6);
            joined += (k ? " " : "") + lines[k]->text;
        }
        const double growth = grow ? double(lines.size()) * spacing - 2 * spacing : 0;
        if (grow) {
            EXPECT_GT(lines.size(), 2u);
            EXPECT_EQ(joined, longText);
        } else {
            EXPECT_EQ(lines.size(), 2u);
        }
        ASSERT_NE(below, nullptr);
        EXPECT_NEAR(below->rect.top(), 500 + 2 * spacing + 10 + growth, 1e-6) << grow;
        EXPECT_NEAR(page.bands[1].rect.top(), 500 + 2 * spacing + 50 + growth, 1e-6) << grow;
    }
}

// A growing line taller than a whole page goes on over the next pages, cut
// between its lines: none is lost, none runs past the detail area, and the
// page it starts on counts its figures in that page's footer.
TEST(ReportText, ALineTallerThanAPageGoesOn)
{
    QString comment;
    for (int i = 0; comment.size() < 6000; ++i)
        comment += QStringLiteral("word%1 ").arg(i);
    Layout layout;
    layout.detailArea = QRectF(500, 500, 3000, 4000);
    Control c = field("Comment", {0, 200, 3000, 200}, "", [&] { return QVariant(comment); });
    c.multiline = c.grow = true;
    layout.addBand(BandKind::Detail, "line", {0, 0, 3000, 400})
        .add(field("Amount", {0, 0, 1000, 0}, "@n6.2", [] { return QVariant(5.0); }))
        .add(c);
    layout.addBand(BandKind::PageFooter, "footer", {500, 4600, 3000, 200})
        .add(sum("SoFar", {0, 0, 1000, 0}, "@n6.2", "Amount"));
    Report r(layout);
    r.print(u"line");
    r.finish();
    const std::vector<Page>& pages = r.pages().pages;
    ASSERT_GE(pages.size(), 3u);
    QStringList words;
    for (const Page& page : pages)
        for (const Item& item : page.items)
            if (item.control == "Comment") {
                EXPECT_GE(item.rect.top(), 500 - 1e-6);
                EXPECT_LE(item.rect.bottom(), 4500 + 1e-6) << item.text.toStdString();
                words << item.text;
            }
    EXPECT_EQ(words.join(' '), comment.trimmed());
    for (const Page& page : pages)
        for (const Item& item : page.items)
            if (item.control == "SoFar") {
                EXPECT_EQ(item.text.trimmed(), "5.00");
            }
}

// Labels flow across, then down, from the start position, each record as many
// times as its copies; positions from the pitch; the closing spacer takes no
// label's place and starts no page, even after a full sheet.
TEST(ReportLabels, FlowFromStartPositionWithCopies)
{
    struct Case {
        const char* what;
        QSizeF pitch;
        int start, copies;
        QStringList records;
        Trace expected;  // "name p<page> c<column> r<row>"
        int pages;
    };
    const QSizeF l8160(2750, 1000), quarter(4125, 5000), l8163(4115, 2000);
    const Case cases[] = {
        {"from the first label", l8160, 1, 1, {"A", "B", "C", "D"},
         {"A p1 c0 r0", "B p1 c1 r0", "C p1 c2 r0", "D p1 c0 r1"}, 1},
        {"start position 5", l8160, 5, 1, {"A"}, {"A p1 c1 r1"}, 1},
        {"start position 31: the first page stays empty", l8160, 31, 1, {"A"}, {"A p2 c0 r0"}, 2},
        {"two copies in a row", l8160, 1, 2, {"A", "B"}, {"A p1 c0 r0", "A p1 c1 r0", "B p1 c2 r0", "B p1 c0 r1"}, 1},
        {"no copies", l8160, 3, 0, {"A"}, {}, 1},
        {"a full sheet keeps the spacer off a page", quarter, 1, 1, {"A", "B", "C", "D"},
         {"A p1 c0 r0", "B p1 c1 r0", "C p1 c0 r1", "D p1 c1 r1"}, 1},
        {"8163: five rows of two, the eleventh on page two", l8163, 1, 1,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         {"1 p1 c0 r0", "2 p1 c1 r0", "3 p1 c0 r1", "4 p1 c1 r1", "5 p1 c0 r2", "6 p1 c1 r2", "7 p1 c0 r3",
          "8 p1 c1 r3", "9 p1 c0 r4", "10 p1 c1 r4", "11 p2 c0 r0"},
         2},
    };
    for (const Case& c : cases) {
        QString current;
        Layout layout;
        layout.labels = true;
        layout.detailArea = QRectF(115, 490, 8250, 10000);
        layout.addBand(BandKind::Detail, "label", QRectF(QPointF(0, 0), c.pitch))
            .add(field("Name", {198, 52, 2365, 177}, "@s40", [&] { return QVariant(current); }));
        Report r(layout);
        r.skipLabels(u"label", c.start - 1);
        for (const QString& name : c.records) {
            current = name;
            r.print(u"label", c.copies);
        }
        r.printSpacer(10);
        r.finish();
        const PageList pages = r.takePages();
        Trace got;
        for (int p = 0; p < pages.size(); ++p)
            for (const Item& item : pages[p].items) {
                const double col = (item.rect.left() - 115 - 198) / c.pitch.width();
                const double row = (item.rect.top() - 490 - 52) / c.pitch.height();
                EXPECT_DOUBLE_EQ(col, std::round(col));
                EXPECT_DOUBLE_EQ(row, std::round(row));
                got.push_back(QStringLiteral("%1 p%2 c%3 r%4").arg(item.text).arg(p + 1).arg(col).arg(row).toStdString());
            }
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(pages.size(), c.pages) << c.what;
    }
}

// Controls found by name with or without "?" and in any case; changes act on
// the bands printed after them.
TEST(ReportControls, RunTimeChanges)
{
    struct Case {
        const char* what;
        std::function<void(Report&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"as laid out", [](Report&) {}, "detail: Item: | x | 1.00"},
        {"hidden by its name", [](Report& r) { r.setHidden(u"?CAPTION", true); }, "detail: x | 1.00"},
        {"hidden field", [](Report& r) { r.control(u"amount").hidden = true; }, "detail: Item: | x"},
        {"new text", [](Report& r) { r.setText(u"?Caption", "Stock:"); }, "detail: Stock: | x | 1.00"},
        {"new picture", [](Report& r) { r.setPicture(u"Amount", "@n10.3"); }, "detail: Item: | x | 1.004"},
        {"fixed value", [](Report& r) { r.setValue(u"Name", QStringLiteral("fixed")); },
         "detail: Item: | fixed | 1.00"},
        {"rebound", [](Report& r) { r.bind(u"Amount", [] { return QVariant(-2.5); }); }, "detail: Item: | x | -2.50"},
    };
    for (const Case& c : cases) {
        Listing listing({.groups = false});
        listing.row = Row{"K", "C", "x", 1.004};
        Report r(listing.layout);
        c.change(r);
        r.print(u"detail");
        r.finish();
        EXPECT_EQ(trace(r.pages(), {"header", "footer", "totals"}), Trace{c.expected}) << c.what;
    }

    Listing listing({.groups = false});
    Report r(listing.layout);
    r.moveTo(u"?Caption", {100, 40});
    r.print(u"detail");
    EXPECT_EQ(r.pages()[0].items[1].rect.topLeft(), QPointF(600, 1040));
    EXPECT_THROW(r.control(u"?NoSuchControl"), std::out_of_range);
    EXPECT_THROW(r.print(u"noSuchBand"), std::out_of_range);
}

// A picture changed between lines rounds the lines after it, in the totals as
// on the page.
TEST(ReportControls, APictureChangedBetweenLinesRoundsWhatFollows)
{
    Listing listing({.groups = false});
    listing.row = Row{"K", "C", "x", 0.6};
    Report r(listing.layout);
    r.print(u"detail");
    r.setPicture(u"Amount", "@n10.0");
    r.print(u"detail");
    r.finish();
    EXPECT_EQ(trace(r.pages(), {"header", "footer"}),
              (Trace{"detail: Item: | x | 0.60", "detail: Item: | x | 1", "totals: 1.60 | 2"}));
}

// A footer shows its fields as the last line left them, also when the run
// changed their source between lines; a band is named in any letter case.
TEST(ReportControls, ChangesBetweenLinesReachTheFooters)
{
    struct Case {
        const char* what;
        std::function<void(Report&)> change;
        const char* footer;
    };
    const Case cases[] = {
        {"unchanged", [](Report&) {}, "catFoot: last | y | 3.00 | 2"},
        {"a fixed value", [](Report& r) { r.setValue(u"LastName", QStringLiteral("fixed")); },
         "catFoot: last | fixed | 3.00 | 2"},
        {"rebound", [](Report& r) { r.bind(u"LastName", [] { return QVariant(QStringLiteral("bound")); }); },
         "catFoot: last | bound | 3.00 | 2"},
        {"its source taken away",
         [](Report& r) {
             Control& c = r.control(u"LastName");
             c.source = {};
             c.value = QStringLiteral("plain");
         },
         "catFoot: last | plain | 3.00 | 2"},
    };
    for (const Case& c : cases) {
        Listing listing;
        Report r(listing.layout);
        listing.row = Row{"K", "A", "x", 1};
        r.print(u"detail");
        c.change(r);
        listing.row = Row{"K", "A", "y", 2};
        r.print(u"DETAIL");
        r.finish();
        const Trace t = trace(r.pages(), PageBands);
        const auto footer = std::find_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("catFoot", 0) == 0; });
        ASSERT_NE(footer, t.end()) << c.what;
        EXPECT_EQ(*footer, c.footer) << c.what;
        EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("detail", 0) == 0; }), 2)
            << c.what;
    }
}

// The report-wide font switches reach every text, and leave bar codes alone.
TEST(ReportControls, FontSwitches)
{
    const Font courier = font("Courier New", 12);
    struct Case {
        const char* what;
        std::function<void(Report&)> change;
        std::function<bool(const Font&)> holds;
    };
    const Case cases[] = {
        {"all regular", [](Report& r) { r.setAllRegular(); },
         [](const Font& f) { return f.weight == 400 && !f.italic && f.family == "Arial"; }},
        {"one font", [&](Report& r) { r.setOneFont(courier); }, [&](const Font& f) { return f == courier; }},
    };
    for (const Case& c : cases) {
        Layout layout;
        layout.font = font("Arial", 9, true);
        Band& b = layout.addBand(BandKind::Detail, "label", {0, 0, 4000, 1000});
        b.font = font("Arial", 11, true, true);
        Control own = text("Own", {0, 0, 0, 0}, "own font");
        own.font = font("Arial", 14, true, true);
        b.add(own).add(text("BandFont", {0, 300, 0, 0}, "band font"));
        b.add(barcode("Code", {0, 600, 2000, 300}, Symbology::Code39, 16, [] { return QVariant("*A1*"); }));
        layout.addBand(BandKind::Detail, "plain", {0, 0, 4000, 300}).add(text("Plain", {0, 0, 0, 0}, "layout font"));

        auto barsOf = [](const Page& page) {
            for (const Item& item : page.items)
                if (item.kind == Item::Kind::Bars)
                    return item.bars;
            return std::vector<QRectF>();
        };
        Report before(layout);
        before.print(u"label");
        Report r(layout);
        c.change(r);
        r.print(u"label");
        r.print(u"plain");
        int textsSeen = 0;
        for (const Item& item : r.pages()[0].items)
            if (item.kind == Item::Kind::Text) {
                ++textsSeen;
                EXPECT_TRUE(c.holds(item.font)) << c.what << " " << item.text.toStdString();
            }
        EXPECT_EQ(textsSeen, 3) << c.what;
        EXPECT_EQ(barsOf(r.pages()[0]), barsOf(before.pages()[0])) << c.what;
    }
}

// A font changed between lines, by its name, on the control handed out or on
// its band, prints the lines after it in that font and leaves those before.
TEST(ReportControls, AFontChangedBetweenLinesReachesTheLinesAfter)
{
    const Font courier = font("Courier New", 12, true);
    struct Case {
        const char* what;
        std::function<void(Report&)> change;
    };
    const Case cases[] = {
        {"by its name", [&](Report& r) { r.setFont(u"Name", courier); }},
        {"on the control", [&](Report& r) { r.control(u"Name").font = courier; }},
        {"on its band",
         [&](Report& r) {
             for (Band& b : r.layout().bands)
                 if (b.name == u"detail")
                     b.font = courier;
         }},
    };
    for (const Case& c : cases) {
        Listing listing({.groups = false});
        listing.row = Row{"K", "C", "x", 1};
        Report r(listing.layout);
        r.print(u"detail");
        c.change(r);
        r.print(u"detail");
        r.finish();
        std::vector<Font> names;
        for (const Item& item : r.pages()[0].items)
            if (item.control == u"Name")
                names.push_back(item.font);
        ASSERT_EQ(names.size(), 2u) << c.what;
        EXPECT_EQ(names[0], listing.layout.font) << c.what;
        EXPECT_EQ(names[1], courier) << c.what;
    }
}

// Bar codes as bars inside their frame: Code 39 without the stored asterisks
// (the encoder adds start and stop), the postal code with its check digit
// added by the encoder (a right stored one is dropped), empty values none.
// A value the encoder cannot take draws nothing, and the report names it,
// once however often it printed.
TEST(ReportBarcode, YieldsBars)
{
    if (!barcodesAvailable())
        GTEST_SKIP() << "libzint is not linked into the platform library";
    struct Case {
        Symbology symbology;
        const char* value;
        size_t bars;
        int heights;  // distinct bar heights
    };
    const Case cases[] = {
        {Symbology::Code39, "*ABC*", 25, 1},       // five characters of five bars
        {Symbology::Code39, "abc", 25, 1},
        {Symbology::Postnet, "12345", 32, 2},      // six digits of five bars and two frame bars
        {Symbology::Postnet, "123455", 32, 2},     // the stored check digit goes
        {Symbology::Postnet, "12345-6789", 52, 2},
        {Symbology::Code39, "", 0, 0},
        {Symbology::Postnet, "123456", 0, 0},      // a wrong check digit
        {Symbology::Postnet, "1018", 0, 0},
        {Symbology::Postnet, "12345678901", 0, 0}, // neither 5 nor 9 digits
        {Symbology::Code39, "AB_1", 0, 0},         // no such character
    };
    const QRectF frame(100, 50, 2500, 250);
    for (const Case& c : cases) {
        Layout layout;
        layout.addBand(BandKind::Detail, "label", {0, 0, 4000, 1000})
            .add(barcode("Code", frame, c.symbology, 16, [&] { return QVariant(QString::fromLatin1(c.value)); }));
        Report r(layout);
        r.print(u"label");
        r.print(u"label");
        EXPECT_EQ(r.refusedBarcodes().size(), c.bars == 0 && *c.value ? 1u : 0u) << c.value;
        for (const QString& refused : r.refusedBarcodes())
            EXPECT_TRUE(refused.startsWith(QString::fromLatin1(c.value) + ": ")) << refused.toStdString();
        const Page& page = r.pages()[0];
        std::vector<QRectF> bars;
        for (const Item& item : page.items)
            if (item.kind == Item::Kind::Bars && bars.empty())
                bars = item.bars;
        EXPECT_EQ(bars.size(), c.bars) << c.value;
        std::set<long> heights;
        for (const QRectF& bar : bars) {
            EXPECT_TRUE(frame.adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(bar)) << c.value;
            heights.insert(std::lround(bar.height()));
        }
        EXPECT_EQ(int(heights.size()), c.heights) << c.value;
    }
    EXPECT_EQ(barcodeBars(Symbology::Postnet, "123455", frame), barcodeBars(Symbology::Postnet, "12345", frame));
}

// Paper codes to page sizes in the layout's units, turned for landscape; an
// envelope band as tall as its page prints one envelope a page.
TEST(ReportPaper, SizesAndOrientation)
{
    struct Case {
        int paper;
        bool landscape;
        Units units;
        QSizeF size;
    };
    const Case cases[] = {
        {paper::Letter, false, Units::Thousandths, {8500, 11000}},
        {paper::Letter, true, Units::Thousandths, {11000, 8500}},
        {paper::Legal, false, Units::Thousandths, {8500, 14000}},
        {paper::A4Small, false, Units::Millimetres, {210, 297}},
        {paper::A5, false, Units::Millimetres, {148, 210}},
        {paper::B4, false, Units::Millimetres, {250, 354}},
        {paper::FanfoldUS, false, Units::Thousandths, {14875, 11000}},
        {paper::Envelope9, false, Units::Thousandths, {3875, 8875}},
        {paper::Envelope10, true, Units::Thousandths, {9500, 4125}},
        {paper::Envelope11, false, Units::Thousandths, {4500, 10375}},
        {paper::Envelope14, false, Units::Thousandths, {5000, 11500}},
        {paper::EnvelopeDL, true, Units::Millimetres, {220, 110}},
        {paper::EnvelopeC5, true, Units::Millimetres, {229, 162}},
        {paper::EnvelopeC6, false, Units::Millimetres, {114, 162}},
        {77, false, Units::Thousandths, {8500, 11000}},  // unknown: Letter
    };
    for (const Case& c : cases) {
        Layout layout;
        layout.paper = c.paper;
        layout.landscape = c.landscape;
        layout.units = c.units;
        layout.addBand(BandKind::Detail, "envelope", {0, 0, 100, 159});
        Report r(layout);
        r.print(u"envelope", 2);
        r.finish();
        ASSERT_FALSE(r.pages().empty());
        const QSizeF got = r.pages()[0].size;
        EXPECT_NEAR(got.width(), c.size.width(), 0.5) << c.paper;
        EXPECT_NEAR(got.height(), c.size.height(), 0.5) << c.paper;
        if (c.paper == paper::EnvelopeC5) {
            EXPECT_EQ(r.pages().size(), 2);
        }
    }
}

// Painting maps the layout's units onto the device from the paper's edge:
// boxes with their fill, lines, images from their file, bars.
TEST(ReportPaint, ItemsAtTheirPlaces)
{
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    QImage green(40, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(logo));
    for (Units units : {Units::Thousandths, Units::Millimetres}) {
        const double per = unitsPerInch(units);
        auto in = [per](double x, double y, double w, double h) { return QRectF(x * per, y * per, w * per, h * per); };
        Page page;
        page.pageSize = pageSize(paper::Letter);
        page.units = units;
        page.size = paperSize(page.pageSize, units);
        Item box;
        box.kind = Item::Kind::Box;
        box.rect = in(1, 1, 1, 1);
        box.fill = Qt::red;
        Item rule;
        rule.kind = Item::Kind::Line;
        rule.rect = in(3, 1, 0, 2);
        rule.pen = 0.05 * per;
        Item picture;
        picture.kind = Item::Kind::Image;
        picture.rect = in(5, 1, 1, 1);
        picture.text = logo;
        Item bars;
        bars.kind = Item::Kind::Bars;
        bars.bars = {in(7, 1, 0.2, 1)};
        page.items = {box, rule, picture, bars};

        QImage image(850, 1100, QImage::Format_RGB32);  // 100 dpi
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter().paint(painter, page);
        painter.end();
        EXPECT_EQ(image.pixel(150, 150), qRgb(255, 0, 0)) << int(units);
        EXPECT_EQ(image.pixel(300, 200), qRgb(0, 0, 0)) << int(units);
        EXPECT_EQ(image.pixel(550, 150), qRgb(0, 255, 0)) << int(units);
        EXPECT_EQ(image.pixel(710, 150), qRgb(0, 0, 0)) << int(units);
        EXPECT_EQ(image.pixel(400, 400), qRgb(255, 255, 255)) << int(units);
    }
}

// The PDF holds every page's text; it is written beside its place and renamed
// into it, replacing an older file, under the title it was given; a failed write says why and leaves nothing.
TEST(ReportPdf, WritesReadableFile)
{
    QTemporaryDir dir;
    Listing listing({.groups = false, .detailHeight = 3000});
    std::vector<Row> rows = named(4, 12.5);
    rows[0].name = QStringLiteral("Office fittings");
    const QString path = dir.filePath(QStringLiteral("Pdf/listing.pdf"));

    EXPECT_EQ(writePdf(listing.run(named(1)), path, "first"), QString());
    EXPECT_EQ(writePdf(listing.run(rows), path, "Stock listing"), QString());
    const QStringList pages = pdfText(path).split(u'\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].simplified().contains("Stock Listing")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].simplified().contains("Item: Office fittings")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].simplified().contains("Page 1 of 2")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].simplified().contains("50.00")) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].simplified().contains("Page 2 of 2")) << pages[1].toStdString();
    EXPECT_EQ(QDir(dir.filePath("Pdf")).entryList(QDir::Files | QDir::Hidden), QStringList{"listing.pdf"});
    EXPECT_EQ(pdfTitle(path), "Stock listing");

    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString bad = dir.filePath(QStringLiteral("plain-file/listing.pdf"));
    EXPECT_FALSE(writePdf(listing.run(rows), bad).isEmpty());
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_FALSE(writePdf(PageList(), dir.filePath("empty.pdf")).isEmpty());
}

namespace {

// A printer that prints into a PDF file.
class FilePrinters : public Printers {
public:
    explicit FilePrinters(QString file) : file_(std::move(file)) {}
    QStringList names() const override { return {QStringLiteral("Office")}; }
    QString defaultName() const override { return QStringLiteral("Office"); }
    std::unique_ptr<QPrinter> open(const QString& name) const override
    {
        if (name != "Office")
            return nullptr;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(file_);
        return p;
    }

private:
    QString file_;
};

} // namespace

// Copies are made by the engine, collated or not; a printer that is not there
// is an error text.
TEST(ReportPrint, CopiesCollatedOrNot)
{
    struct Case {
        bool collate;
        QStringList footers;
    };
    const Case cases[] = {
        {true, {"1 of 2", "2 of 2", "1 of 2", "2 of 2"}},
        {false, {"1 of 2", "1 of 2", "2 of 2", "2 of 2"}},
    };
    QTemporaryDir dir;
    Listing listing({.groups = false, .detailHeight = 3000});
    const PageList pages = listing.run(named(4));
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("print-%1.pdf").arg(c.collate));
        EXPECT_EQ(print(pages, {"Office", 2, c.collate, "Stock listing"}, FilePrinters(file)), QString());
        QStringList footers;
        for (const QString& page : pdfText(file).split(u'\f')) {
            const QString s = page.simplified();
            const qsizetype at = s.indexOf("Page ");
            if (at >= 0)
                footers << s.mid(at + 5, 6);
        }
        EXPECT_EQ(footers, c.footers) << c.collate;
    }
    EXPECT_TRUE(print(pages, {"Warehouse", 1, true, {}}, FilePrinters(dir.filePath("x.pdf"))).contains("Warehouse"));
}

// Pages painted one by one on a worker, ended there (its fonts are its own),
// put in place from this thread; a discarded output leaves the file that
// was there and no part of its own, for a PDF and for a printer into a file.
TEST(ReportPrint, AWriterPutsItsFileInPlaceOnlyWhenFinished)
{
    QTemporaryDir dir;
    Listing listing({.groups = false, .detailHeight = 3000});
    std::vector<Row> rows = named(4);
    rows[0].name = QStringLiteral("Written aside");
    const PageList pages = listing.run(rows);
    for (const bool toPrinter : {false, true})
        for (const bool finished : {false, true}) {
            const QString what = QStringLiteral("%1 %2").arg(toPrinter ? "printer" : "pdf", finished ? "finished" : "discarded");
            const QString file = dir.filePath(QStringLiteral("out-%1-%2.pdf").arg(toPrinter).arg(finished));
            ASSERT_EQ(writePdf(listing.run(named(1)), file), QString());
            const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
            QString error;
            std::unique_ptr<PageWriter> out = toPrinter ? PageWriter::printer({"Office", 1, true, "t"}, FilePrinters(file), &error)
                                                        : PageWriter::pdf(file, "t");
            ASSERT_TRUE(out) << error.toStdString();
            EXPECT_TRUE(out->withdrawable());
            QThread* worker = QThread::create([&] {
                for (const Page& page : pages.pages)
                    out->add(page);
                out->end();
            });
            worker->start();
            ASSERT_TRUE(worker->wait(60000));
            delete worker;
            EXPECT_EQ(out->pageCount(), 2) << qPrintable(what);
            if (finished) {
                EXPECT_EQ(out->finish(), QString()) << qPrintable(what);
            } else {
                out->discard();
            }
            out.reset();
            EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList()) << qPrintable(what);
            const QString text = pdfText(file).simplified();
            EXPECT_EQ(text.contains("Written aside"), finished) << qPrintable(what);
            if (!finished) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), before) << qPrintable(what);
            }
        }
}

// A long run to PDF on a worker, as a report writes: once the first pages
// are written, a page takes no memory from the system afresh (the PDF
// engine's buffers for each page stay with the allocator, not a page fault
// for each of their pages at every page).
TEST(ReportPrint, PagesAfterTheFirstTakeNoMemoryFromTheSystem)
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "this allocator keeps its memory its own way";
#endif
    QTemporaryDir dir;
    Listing listing({.groups = false, .detailHeight = 3000});
    const PageList pages = listing.run(named(4));
    ASSERT_FALSE(pages.empty());
    std::unique_ptr<PageWriter> out = PageWriter::pdf(dir.filePath(QStringLiteral("long.pdf")), "long");
    ASSERT_TRUE(out);
    constexpr int First = 50, Measured = 200;
    long faults = -1;
    QThread* worker = QThread::create([&] {
        const auto taken = [] {
            rusage u{};
            getrusage(RUSAGE_THREAD, &u);
            return u.ru_minflt;
        };
        long before = 0;
        for (int k = 0; k < First + Measured; ++k) {
            if (k == First)
                before = taken();
            out->add(pages[k % pages.size()]);
        }
        faults = taken() - before;
        out->end();
    });
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    EXPECT_EQ(out->finish(), QString());
    ASSERT_GE(faults, 0);
    // Given back and taken again, the buffers cost some thirty faults a page.
    EXPECT_LT(double(faults) / Measured, 3.0) << faults << " page faults over " << Measured << " pages";
}

// The data pass on a worker thread: progress only when the percentage changes
// and never past 100; a cancel leaves nothing to print but the part made, on
// request; a fault ends the run with its reason.
TEST(ReportRunTest, WorkerProgress)
{
    Listing listing({.groups = false});
    ReportRun run(listing.layout);
    run.setRecordsTotal(50);
    QSignalSpy progress(&run, &ReportRun::progress);
    QSignalSpy finished(&run, &ReportRun::finished);
    std::atomic<bool> offThread{false};
    run.start([&](RunControl& rc) {
        offThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        for (int i = 0; i < 200 && rc.proceed(); ++i) {
            rc.recordRead();
            listing.row = Row{"K", "C", QStringLiteral("r%1").arg(i), 1};
            rc.report().print(u"detail");
        }
    });
    ASSERT_TRUE(run.wait(60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(offThread);
    EXPECT_EQ(run.outcome(), ReportRun::Outcome::Completed);
    ASSERT_EQ(finished.size(), 1);
    ASSERT_EQ(progress.size(), 50);
    EXPECT_EQ(progress.last().at(0).toLongLong(), 50);
    EXPECT_EQ(progress.last().at(1).toInt(), 100);
    EXPECT_EQ(run.recordsRead(), 200);
    const PageList pages = run.takePages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(trace(pages, {"header", "detail", "footer"}).back(), "totals: 200.00 | 200");
}

TEST(ReportRunTest, CancelKeepsOnlyPartialPages)
{
    Listing listing({.groups = false});
    ReportRun run(listing.layout);
    run.pause();
    run.start([&](RunControl& rc) {
        listing.print(rc.report(), named(3, 1));
        while (rc.proceed())
            rc.report().print(u"detail");
    });
    for (int i = 0; i < 6000 && run.pagesSoFar() < 1; ++i)
        QThread::msleep(10);
    ASSERT_EQ(run.pagesSoFar(), 1);
    run.cancel();
    ASSERT_TRUE(run.wait(60000));
    EXPECT_EQ(run.outcome(), ReportRun::Outcome::Cancelled);
    EXPECT_TRUE(run.takePages().empty());
    EXPECT_EQ(trace(run.takePartialPages()),
              (Trace{"header: Stock Listing", "detail: Item: | r1 | 1.00", "detail: Item: | r2 | 1.00",
                     "detail: Item: | r3 | 1.00", "footer: Page | 1 | of 1"}));
}

// A pass about to wait on a pause lets go first, once per wait; a pass
// that runs on never does.
TEST(ReportRunTest, PassLetsGoBeforeWaitingOnAPause)
{
    Listing listing({.groups = false});
    ReportRun run(listing.layout);
    run.pause();
    std::atomic<int> letGo{0}, rows{0};
    run.start([&](RunControl& rc) {
        while (rows < 3 && rc.proceed([&] { ++letGo; }))
            ++rows;
    });
    for (int i = 0; i < 6000 && letGo == 0; ++i)
        QThread::msleep(10);
    EXPECT_EQ(letGo, 1);
    EXPECT_EQ(rows, 0);
    run.resume();
    ASSERT_TRUE(run.wait(60000));
    EXPECT_EQ(letGo, 1);
    EXPECT_EQ(rows, 3);
}

// The first page is seen once, as it ends and before its page total is
// known; what the run makes is the same with or without the watch.
TEST(ReportTest, FirstPageSeenAsItEnds)
{
    // Three lines a page.
    Listing watched({.groups = false, .detailHeight = 3000}), plain({.groups = false, .detailHeight = 3000});
    Report r(watched.layout);
    std::vector<Page> seen;
    int pagesThen = 0;
    r.watchFirstPage([&](const Page& page) {
        seen.push_back(page);
        pagesThen = r.pageCount();
    });
    watched.print(r, named(7));
    r.finish();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(pagesThen, 1);
    EXPECT_TRUE(seen[0].texts().join(u'|').contains(PageTotalMark));
    const PageList pages = r.takePages();
    ASSERT_GT(pages.size(), 1);
    EXPECT_EQ(trace(pages), trace(plain.run(named(7))));
    EXPECT_EQ(trace(PageList{{seen[0]}}).front(), trace(pages).front());

    // A first page that ends with the run comes with the rest, not ahead of
    // them: a run of one page, and one whose totals start a second page.
    for (const int rows : {2, 3}) {
        Report ending(watched.layout);
        seen.clear();
        ending.watchFirstPage([&](const Page& page) { seen.push_back(page); });
        watched.print(ending, named(rows));
        ending.finish();
        EXPECT_TRUE(seen.empty()) << rows;
        EXPECT_EQ(ending.takePages().size(), rows == 2 ? 1 : 2) << rows;
    }
}

TEST(ReportRunTest, Outcomes)
{
    struct Case {
        const char* what;
        ReportRun::Pass pass;
        ReportRun::Outcome outcome;
        bool nothing;
        const char* error;
    };
    const Case cases[] = {
        {"no records", [](RunControl&) {}, ReportRun::Outcome::Completed, true, ""},
        {"the closing spacer", [](RunControl& rc) { rc.report().printSpacer(10); }, ReportRun::Outcome::Completed,
         false, ""},
        {"a band the layout lacks", [](RunControl& rc) { rc.report().print(u"summary"); },
         ReportRun::Outcome::Failed, false, "summary"},
        {"a failing read", [](RunControl&) { throw std::runtime_error("disk gone"); }, ReportRun::Outcome::Failed,
         false, "disk gone"},
    };
    for (const Case& c : cases) {
        Listing listing;
        ReportRun run(listing.layout);
        run.run(c.pass);
        EXPECT_EQ(run.outcome(), c.outcome) << c.what;
        EXPECT_EQ(run.nothingToPrint(), c.nothing) << c.what;
        EXPECT_TRUE(run.error().contains(QString::fromLatin1(c.error))) << c.what;
    }
}

// The previewer pages through the run, zooms, and answers print with the
// copies or a discard on Esc.
TEST(ReportPreview, PagesZoomAndAnswers)
{
    Listing listing({.groups = false, .detailHeight = 3000});
    const PageList pages = listing.run(named(7));

    Previewer view(pages);
    view.show();
    auto* label = view.findChild<QLabel*>("pageLabel");
    auto* next = view.findChild<QToolButton*>("next");
    ASSERT_TRUE(label && next);
    EXPECT_EQ(label->text(), "Page 1 of 3");
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(label->text(), "Page 3 of 3");
    EXPECT_FALSE(next->isEnabled());
    const QImage small = view.render(0, 50), large = view.render(0, 200);
    EXPECT_NEAR(double(large.width()) / small.width(), 4.0, 0.01);
    bool drawn = false;
    for (int y = 0; y < small.height() && !drawn; ++y)
        for (int x = 0; x < small.width() && !drawn; ++x)
            drawn = small.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);

    QSignalSpy discarded(&view, &Previewer::done);
    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_EQ(discarded.size(), 1);
    EXPECT_EQ(discarded.first().at(0).toInt(), 2);

    Previewer printing(pages);
    printing.show();
    QSignalSpy printed(&printing, &Previewer::done);
    printing.findChild<QSpinBox*>("copies")->setValue(3);
    QTest::mouseClick(printing.findChild<QPushButton*>("print"), Qt::LeftButton);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first().at(0).toInt(), 1);
    EXPECT_EQ(printing.copies(), 3);
}

// As it shows, the preview has the keys (whatever window the run started
// from), and as it closes the focus goes back where it was.
TEST(ReportPreview, TakesTheKeysAndGivesTheFocusBack)
{
    Listing listing({.groups = false, .detailHeight = 3000});
    const PageList pages = listing.run(named(7));

    QWidget caller;
    auto* print = new QPushButton("Print", &caller);
    caller.show();
    caller.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caller));
    print->setFocus();

    auto* view = new Previewer(pages);
    view->setAttribute(Qt::WA_DeleteOnClose);
    QSignalSpy done(view, &Previewer::done);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && focus->window() == view);
    QTest::keyClick(focus, Qt::Key_PageDown);
    EXPECT_EQ(view->findChild<QLabel*>("pageLabel")->text(), "Page 2 of 3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().at(0).toInt(), 2);
    QTRY_COMPARE(QApplication::focusWidget(), print);
}

// Group headings that would stand alone at a page's foot go over with their
// first line; the footers of the group before stay on its page.
TEST(ReportPages, GroupHeadingsKeepWithTheirFirstLine)
{
    Listing listing;
    // Both headings and 40 lines fill 8400 of the 9000; the footers take 400
    // more, leaving room for one heading only.
    std::vector<Row> rows(40, Row{"K1", "A", "x", 1});
    rows.push_back(Row{"K2", "A", "y", 2});
    const Trace t = trace(listing.run(rows), PageBands);
    const auto page = std::find(t.begin(), t.end(), "--");
    ASSERT_NE(page, t.end());
    EXPECT_EQ(*(page - 1), "kindFoot: K1 | 40.00 | 40");
    EXPECT_EQ(*(page + 1), "kindHead: K2");
    EXPECT_EQ(*(page + 2), "catHead: A");

    // Headings that fit with their line stay where they are.
    rows.erase(rows.begin(), rows.begin() + 3);
    const Trace fits = trace(listing.run(rows), PageBands);
    const auto footer = std::find(fits.begin(), fits.end(), "kindFoot: K1 | 37.00 | 37");
    ASSERT_NE(footer, fits.end());
    EXPECT_EQ(*(footer + 1), "kindHead: K2");
    EXPECT_EQ(*(footer + 3), "detail: Item: | y | 2.00");
}

// A group whose lines print silently shows its figures in its footer: its
// headings go over with that footer, whatever room a line would have taken;
// a heading at a page's top stays there.
TEST(ReportPages, GroupHeadingsKeepWithTheFooterOfSilentLines)
{
    Listing listing;
    for (Band& b : listing.layout.bands)
        if (b.name == "catFoot")
            b.rect.setHeight(600);
    // 36 lines of K1 and its footers come to 8400 of the 9000: K2's headings
    // fit, and a line after them would, but its 600-high footer does not.
    auto run = [&](int k1Lines) {
        Report r(listing.layout);
        for (int i = 0; i < k1Lines; ++i) {
            listing.row = Row{"K1", "A", "x", 1};
            r.print(u"detail");
        }
        for (const char* name : {"y", "z"}) {
            listing.row = Row{"K2", "A", name, 2};
            r.print(u"detail", Report::Detail::Silent);
        }
        r.finish();
        return trace(r.takePages(), PageBands, true);
    };
    const Trace t = run(36);
    const auto page = std::find(t.begin(), t.end(), "--");
    ASSERT_NE(page, t.end());
    EXPECT_EQ(*(page - 1), "kindFoot@9200: K1 | 36.00 | 36");
    EXPECT_EQ(std::vector<std::string>(page + 1, t.end()),
              (Trace{"kindHead@1000: K2", "catHead@1200: A", "catFoot@1400: last | z | 4.00 | 2",
                     "kindFoot@2000: K2 | 4.00 | 2", "totals@2200: 40.00 | 38"}));

    // Only K2 on the page: its headings head the page already and stay.
    const Trace alone = run(0);
    EXPECT_EQ(alone, (Trace{"kindHead@1000: K2", "catHead@1200: A", "catFoot@1400: last | z | 4.00 | 2",
                            "kindFoot@2000: K2 | 4.00 | 2", "totals@2200: 4.00 | 2"}));
}

// A line that is only summed reads a run's variable where it lies, as a
// printed line reads it: the sums take each line's value as it then stands,
// rounded to the field's picture, and a hidden field adds nothing.
TEST(ReportSums, ASilentLineSumsTheValuesWhereTheyLie)
{
    QVariant kept, other;
    double computed = 0;
    Layout l;
    l.detailArea = QRectF(500, 500, 7500, 10000);
    l.addBand(BandKind::Detail, "detail", {0, 0, 7500, 200})
        .add(field("Kept", {0, 0, 1200, 0}, "@n10.2", ValueAt{&kept}))
        .add(field("Other", {1500, 0, 1200, 0}, "@n10.2", ValueAt{&other}))
        .add(field("Computed", {3000, 0, 1200, 0}, "@n10.2", [&] { return QVariant(computed); }));
    l.addBand(BandKind::Totals, "totals", {0, 0, 7500, 200})
        .add(sum("KeptSum", {0, 0, 1200, 0}, "@n10.2", "Kept"))
        .add(sum("OtherSum", {1500, 0, 1200, 0}, "@n10.2", "Other"))
        .add(sum("ComputedSum", {3000, 0, 1200, 0}, "@n10.2", "Computed"));
    Report r(l);
    struct Line {
        QVariant kept;
        double computed;
        Report::Detail how;
    };
    const Line lines[] = {{1.004, 10, Report::Detail::Silent},
                          {QVariant(), 20, Report::Detail::Silent}, // nothing there yet
                          {QStringLiteral("2.50"), 30, Report::Detail::Counted},
                          {4.006, 40, Report::Detail::Silent}};
    other = 100.0;
    for (const Line& line : lines) {
        kept = line.kept;
        computed = line.computed;
        r.print(u"detail", line.how);
    }
    r.setHidden(u"Other", true);
    other = 1000.0;
    r.print(u"detail", Report::Detail::Silent);
    r.finish();
    // 1.00 + 0 + 2.50 + 4.01 + 4.01 (the last line's still there); Other: four lines of 100, the hidden one none.
    EXPECT_EQ(trace(r.takePages()).back(), "totals: 11.52 | 400.00 | 140.00");
}

// A band that fits what it prints ends below its lowest printed item: hidden
// controls, blank texts and a picture without a file take no room; its own
// height is the least it takes.
TEST(ReportText, ABandFitsWhatItPrints)
{
    QString second = "shown", file;
    Layout l;
    l.detailArea = QRectF(500, 500, 7500, 10000);
    Band& d = l.addBand(BandKind::Detail, "detail", {0, 0, 7500, 200});
    d.fitShown = true;
    d.add(text("First", {0, 0, 1000, 200}, "first"))
        .add(field("Second", {0, 600, 1000, 200}, "@s10", [&] { return QVariant(second); }))
        .add(image("Picture", {2000, 0, 1000, 1000}));
    d.controls.back().source = [&] { return QVariant(file); };
    struct Case {
        const char* second;
        bool hidden;
        const char* file;
        double height;
    };
    const Case cases[] = {
        {"shown", false, "", 800}, {"", false, "", 200}, {"shown", true, "", 200}, {"", false, "x.png", 1000},
    };
    for (const Case& c : cases) {
        Report r(l);
        second = c.second;
        file = c.file;
        r.setHidden(u"Second", c.hidden);
        r.print(u"detail");
        r.finish();
        const PageList pages = r.takePages();
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0].bands.front().rect.height(), c.height) << c.second << c.hidden << c.file;
    }
}

// A page that a group's footer begins is headed by that group's lines, not
// by the line of the next group that closed it; a page a line begins is
// headed by that line.
TEST(ReportPages, APageBegunByAFooterIsHeadedByItsGroup)
{
    Listing listing;
    Band& header = listing.layout.bands.front();
    header.add(field("PageKind", {4000, 0, 0, 0}, "@s20", [&listing] { return QVariant(listing.row.kind); }));
    // Both headings and 43 lines fill the first page; K2's first line closes
    // K1 on the next.
    std::vector<Row> rows(43, Row{"K1", "A", "x", 1});
    rows.push_back(Row{"K2", "A", "y", 2});
    // 45 more lines of K2 begin page 3 with a line of K2.
    rows.insert(rows.end(), 45, Row{"K2", "A", "z", 1});
    const Trace t = trace(listing.run(rows), {"footer"});
    std::vector<std::pair<std::string, std::string>> pages; // each page's header, and its first band
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].rfind("header:", 0) == 0)
            pages.emplace_back(t[i], i + 1 < t.size() ? t[i + 1] : "");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], std::make_pair(std::string("header: Stock Listing | K1"), std::string("kindHead: K1")));
    EXPECT_EQ(pages[1], std::make_pair(std::string("header: Stock Listing | K1"), std::string("catFoot: last | x | 43.00 | 43")));
    EXPECT_EQ(pages[2].first, "header: Stock Listing | K2");
    EXPECT_EQ(pages[2].second, "detail: Item: | z | 1.00");
}
