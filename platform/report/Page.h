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

// A font as the pages hold it: one shared copy of each font the process has
// drawn with, so that each of a long listing's million items holds a pointer
// and not a font. The copies stay for the process's life (a program draws
// with a handful), so pages may outlive the report that made them; they never
// change, so any thread may read them.
class FontRef {
public:
    FontRef();  // the default font
    FontRef(const Font& font);  // NOLINT: a font stands wherever a page's font does

    operator const Font&() const { return *font_; }  // NOLINT: as above
    const Font& operator*() const { return *font_; }
    const Font* operator->() const { return font_; }
    // Equal fonts share their copy.
    bool same(FontRef other) const { return font_ == other.font_; }

private:
    const Font* font_;
};

// Kept small: a listing's preview holds every item of every page.
struct Item {
    enum class Kind { Text, Line, Box, Image, Bars };
    Kind kind = Kind::Text;
    Qt::Alignment align = Qt::AlignLeft;  // Text, within rect's width
    // Text: the line's box (its top is the top of the text; no width when
    // the text runs from the left edge of its own length); Line: from the
    // top left to the bottom right; Box, Image, Bars: the frame.
    QRectF rect;
    QString text;  // Text: one line, trailing blanks removed; Image: the file
    FontRef font;  // Text
    // Box: its inside; Text: painted behind it (box captions). None when invalid.
    QColor fill;
    double pen = 0;            // Line, Box
    std::vector<QRectF> bars;  // Bars: the filled rectangles
    QString control;           // the control that made it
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
