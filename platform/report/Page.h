#pragma once

#include "platform/report/Layout.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <type_traits>
#include <vector>

// The pages of a run as plain data: what to draw where, in the layout's units
// from the paper's edge. Built and painted on any one thread at a time.
namespace reportkit {

// The placeholder that becomes the number of pages of its page group.
inline const QString PageTotalMark = QStringLiteral("?PP?");

struct Item {
    enum class Kind { Text, Line, Box, Image, Bars };
    Kind kind = Kind::Text;
    // Text: the line's box (its top is the top of the text; no width when
    // the text runs from the left edge of its own length); Line: from the
    // top left to the bottom right; Box, Image, Bars: the frame.
    QRectF rect;
    QString text;  // Text: one line, trailing blanks removed; Image: the file
    Font font;     // Text
    Qt::Alignment align = Qt::AlignLeft;  // Text, within rect's width
    QColor background;                    // Text: painted behind, none when invalid (box captions)
    double pen = 0;                       // Line, Box
    QColor fill;                          // Box
    std::vector<QRectF> bars;             // Bars: the filled rectangles
    QString control;                      // the control that made it
};

// Where a band went: the trace of a run, for tests and for the previewer.
struct Placement {
    QString band;  // empty for a spacer
    QRectF rect;
    int firstItem = 0;  // the band's items in the page's list
    int itemCount = 0;
};

struct Page {
    Page() = default;
    // QPageSize has no move constructor, so without these the page list
    // would deep-copy every page each time its vector grows.
    Page(const Page&) = default;
    Page(Page&&) noexcept = default;
    Page& operator=(const Page&) = default;
    Page& operator=(Page&&) noexcept = default;

    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    Units units = Units::Thousandths;
    QSizeF size;     // in units, as oriented
    int number = 0;  // within its page group, from 1
    int group = 0;   // page groups (documents with their own page count), from 0
    std::vector<Item> items;  // in painting order: the form first
    std::vector<Placement> bands;

    // The texts of the page, in painting order (for tests and searches).
    QStringList texts() const;
};
static_assert(std::is_nothrow_move_constructible_v<Page>);

struct PageList {
    std::vector<Page> pages;

    bool empty() const { return pages.empty(); }
    int size() const { return int(pages.size()); }
    const Page& operator[](int i) const { return pages[size_t(i)]; }

    // Writes the number of pages of [first, last] into their page-total marks.
    void fillPageTotals(int first, int last);
};

// The pages to send for copies of a run: 1 2 3 1 2 3 collated, 1 1 2 2 3 3 not.
std::vector<int> printOrder(int pageCount, int copies, bool collate);

} // namespace reportkit
