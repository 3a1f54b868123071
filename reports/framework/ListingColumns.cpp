/*
 * Builds the columns, headings, rules and totals of a listing as plain descriptions. Columns come
 * from plain(), money() or tax() and get their positions in placed(); sumsUnder() and headingsIn()
 * copy those positions, so they need columns that are already placed.
 */
#include "reports/framework/ListingColumns.h"

#include <stdexcept>

namespace reports::columns {

namespace {
constexpr double Gap = 20;
constexpr double FigureInset = 30;
}

ListingColumn plain(const char* caption, const char* field, const char* picture, double width, const char* group)
{
    return {.caption = caption, .field = field, .picture = picture, .width = width, .group = group};
}

ListingColumn money(const char* caption, const char* field, double width, RunPicture run, const QString& picture)
{
    return {.caption = caption, .field = field, .picture = picture, .width = width, .align = Right,
            .runPicture = run};
}

ListingColumn tax(const char* caption, const char* field, int column, double width, RunPicture run)
{
    ListingColumn c = money(caption, field, width, run, Tax5);
    c.tax = column;
    return c;
}

std::vector<ListingColumn> placed(std::vector<ListingColumn> columns, double x)
{
    for (ListingColumn& c : columns) {
        // A grouped column keeps the x it came with and takes no room in the row.
        if (!c.group.isEmpty())
            continue;
        c.x = x;
        // Advances by the full width, before figures are narrowed. A right-aligned column 800 wide
        // at 0 puts the next at 820 and is cut to 770, which leaves 50 free.
        x += c.width + Gap;
        // Figures ending at their column's edge would run into the next
        // column's text: together with the gap they keep a word space free.
        if (c.align & Qt::AlignRight)
            c.width -= FigureInset;
    }
    return columns;
}

ListingColumn columnOf(const std::vector<ListingColumn>& columns, const QString& field)
{
    // The first match wins when two columns show the same field; an unknown field throws.
    for (const ListingColumn& c : columns)
        if (c.field == field)
            return c;
    throw std::invalid_argument("No column shows " + field.toStdString());
}

std::vector<ListingTotal> sumsUnder(const std::vector<ListingColumn>& columns, const QStringList& fields,
                                    const QString& suffix, bool keep, double y)
{
    std::vector<ListingTotal> out;
    for (const QString& f : fields) {
        const ListingColumn& c = columnOf(columns, f);
        // The name is the part after the last colon in capitals, with the suffix as given:
        // "INV:Total" and "Sum" make "TOTALSum". With keep the total gets no run picture,
        // otherwise its column's.
        out.push_back({.name = f.section(QLatin1Char(':'), -1).toUpper() + suffix,
                       .sumOf = f,
                       .picture = c.picture,
                       .x = c.x,
                       .width = c.width,
                       .align = Right,
                       .runPicture = keep ? RunPicture::None : c.runPicture,
                       .y = y});
    }
    return out;
}

void totalLine(std::vector<ListingText>& texts, const QString& band, const char* caption, double width, double ruleX)
{
    // The rule ends at width wherever it starts: a width of 7400 and a ruleX of 5000 make it 2400
    // long.
    texts.push_back({.band = band, .name = band + QStringLiteral("Rule"), .x = ruleX, .y = 20, .width = width - ruleX});
    texts.push_back({.band = band, .name = band + QStringLiteral("Caption"), .text = caption, .y = 80});
}

void legend(std::vector<ListingText>& texts, const QString& band, const QString& text, double y)
{
    texts.push_back({.band = band, .name = band + QStringLiteral("Legend"), .text = text, .y = y});
}

std::vector<ListingColumn> headingsIn(std::vector<ListingText>& texts, const QString& band,
                                      std::vector<ListingColumn> columns, double y, double width)
{
    for (ListingColumn& c : columns) {
        if (c.caption.isEmpty() || !c.group.isEmpty())
            continue;
        texts.push_back({.band = band, .name = captionControl(c.field), .text = c.caption, .x = c.x, .y = y,
                         .width = c.width, .align = Qt::AlignHCenter});
        // The caption now stands in texts, so callers must go on with the returned columns or they
        // would still carry it.
        c.caption.clear();
    }
    texts.push_back({.band = band, .name = band + QStringLiteral("HeadingRule"), .y = y + 220, .width = width});
    return columns;
}

} // namespace reports::columns
