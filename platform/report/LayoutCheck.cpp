#include "platform/report/LayoutCheck.h"

#include <algorithm>
#include <cmath>

namespace reportkit {

namespace {


QString describe(const Item& item);

struct Ink {
    QRectF rect;
    const Item* item;
    double lastLine; // where its last line's top stands
    double em;       // its type size
    double space;    // a word space in its font
};

QString describe(const Item& item, const QRectF& at)
{
    return describe(item) + QStringLiteral(" at %1,%2").arg(std::round(at.left())).arg(std::round(at.top()));
}

QString describe(const Item& item)
{
    const QString what = item.kind == Item::Kind::Text ? QLatin1Char('"') + item.text + QLatin1Char('"')
                         : item.kind == Item::Kind::Line ? QStringLiteral("rule")
                         : item.kind == Item::Kind::Box  ? QStringLiteral("box")
                         : item.kind == Item::Kind::Bars ? QStringLiteral("bars")
                                                         : QStringLiteral("picture");
    return item.control.isEmpty() ? what : what + QStringLiteral(" (") + item.control + QLatin1Char(')');
}

bool overlaps(double a0, double a1, double b0, double b1, double slack)
{
    return std::min(a1, b1) - std::max(a0, b0) > slack;
}

// Whether [a0, a1] and [b0, b1] meet, touching ends included.
bool meets(double a0, double a1, double b0, double b1)
{
    return std::min(a1, b1) - std::max(a0, b0) >= 0;
}

// A rule from (x0, y0) to (x1, y1), straight across or down, drawn with a
// stroke `pen` wide, cuts the ink or comes closer to it than `clear`.
bool cuts(const QRectF& ink, QPointF from, QPointF to, double pen, double clear)
{
    const double half = pen / 2 + clear;
    if (std::abs(from.x() - to.x()) <= 0.5) {
        const double x = from.x();
        return meets(ink.left(), ink.right(), x - half, x + half) &&
               meets(ink.top(), ink.bottom(), std::min(from.y(), to.y()), std::max(from.y(), to.y()));
    }
    if (std::abs(from.y() - to.y()) <= 0.5) {
        const double y = from.y();
        return meets(ink.top(), ink.bottom(), y - half, y + half) &&
               meets(ink.left(), ink.right(), std::min(from.x(), to.x()), std::max(from.x(), to.x()));
    }
    return false;  // a slanted stroke is a drawing, not a rule
}

// What bars or a picture cover: the bars themselves, or the picture's frame.
QRectF drawnInk(const Item& item)
{
    if (item.kind != Item::Kind::Bars)
        return item.rect.normalized();
    QRectF all;
    for (const QRectF& bar : item.bars)
        all = all.isNull() ? bar : all.united(bar);
    return all;
}

} // namespace

QRectF inkOf(const Item& item, TextMeasure& measure)
{
    const double width = measure.width(item.font, item.text);
    double x = item.rect.left();
    if (item.align & Qt::AlignRight)
        x = item.rect.right() - width;
    else if (item.align & Qt::AlignHCenter)
        x = item.rect.left() + (item.rect.width() - width) / 2;
    return measure.ink(item.font, item.text).translated(x, item.rect.top());
}

QStringList layoutFaults(const Page& page, int pageNumber, TextMeasure& measure)
{
    QStringList faults;
    const QString on = QStringLiteral("page %1: ").arg(pageNumber);
    // Half a point: glyph side bearings and rounding.
    const double Slack = unitsPerInch(page.units) * 0.5 / 72.0;
    // A rule closer to a text than a point reads as touching it.
    const double RuleClear = 2 * Slack;
    std::vector<Ink> texts;
    for (const Item& item : page.items)
        if (item.kind == Item::Kind::Text && !item.text.trimmed().isEmpty()) {
            const QRectF ink = inkOf(item, measure);
            const double top = item.rect.top();
            const double lines = std::max(measure.height(item.font), ink.bottom() - top);
            texts.push_back({ink, &item, top + lines - measure.height(item.font),
                             item.font->points / 72.0 * unitsPerInch(page.units),
                             measure.width(item.font, QStringLiteral(" "))});
        }

    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t k = i + 1; k < texts.size(); ++k) {
            const Ink& x = texts[i];
            const Ink& y = texts[k];
            const QRectF& a = x.rect;
            const QRectF& b = y.rect;
            const bool sameColumn = overlaps(a.left(), a.right(), b.left(), b.right(), Slack);
            if (sameColumn && overlaps(a.top(), a.bottom(), b.top(), b.bottom(), Slack)) {
                faults << on + describe(*x.item, a) + QStringLiteral(" overprints ") + describe(*y.item, b);
                continue;
            }
            // A box's caption stands on its edge: a line set closer to it than
            // the upper one's type size reads as touching the box.
            const bool caption = x.item->fill.isValid() || y.item->fill.isValid();
            if (sameColumn && caption) {
                const Ink& upper = x.lastLine <= y.lastLine ? x : y;
                const Ink& lower = &upper == &x ? y : x;
                if (lower.item->rect.top() - upper.lastLine < upper.em - Slack) {
                    faults << on + describe(*upper.item, upper.rect) + QStringLiteral(" crowds ") +
                                  describe(*lower.item, lower.rect);
                    continue;
                }
            }
            // On one line two texts need a word space between them, or they read as one.
            if (overlaps(a.top(), a.bottom(), b.top(), b.bottom(), Slack)) {
                const Ink& left = a.left() <= b.left() ? x : y;
                const Ink& right = &left == &x ? y : x;
                const double gap = right.rect.left() - left.rect.right();
                if (gap < std::min(left.space, right.space) - Slack)
                    faults << on + describe(*left.item, left.rect) + QStringLiteral(" runs into ") +
                                  describe(*right.item, right.rect);
            }
        }

    for (const Item& rule : page.items) {
        if (rule.kind != Item::Kind::Line && rule.kind != Item::Kind::Box)
            continue;
        const QRectF& r = rule.rect;
        for (const Ink& t : texts) {
            const double pen = rule.pen;
            auto cutBy = [&](QPointF from, QPointF to) { return cuts(t.rect, from, to, pen, RuleClear); };
            bool cut = false;
            if (rule.kind == Item::Kind::Line) {
                cut = cutBy(r.topLeft(), r.bottomRight());
            } else {
                // A group box's caption breaks its own top edge on purpose.
                const bool ownCaption = t.item->fill.isValid() && t.item->control == rule.control;
                cut = (!ownCaption && cutBy(r.topLeft(), r.topRight())) || cutBy(r.bottomLeft(), r.bottomRight()) ||
                      cutBy(r.topLeft(), r.bottomLeft()) || cutBy(r.topRight(), r.bottomRight());
            }
            if (cut)
                faults << on + describe(*t.item, t.rect) + QStringLiteral(" is cut or touched by ") + describe(rule, r);
        }
    }

    // Bars and pictures are ink of their own: a text keeps the slack clear of them too.
    for (const Item& drawn : page.items) {
        if (drawn.kind != Item::Kind::Bars && drawn.kind != Item::Kind::Image)
            continue;
        const QRectF ink = drawnInk(drawn);
        if (ink.isEmpty())
            continue;
        for (const Ink& t : texts)
            if (meets(t.rect.left(), t.rect.right(), ink.left() - Slack, ink.right() + Slack) &&
                meets(t.rect.top(), t.rect.bottom(), ink.top() - Slack, ink.bottom() + Slack))
                faults << on + describe(*t.item, t.rect) + QStringLiteral(" is touched by ") + describe(drawn, ink);
    }

    const QRectF paper(QPointF(0, 0), page.size);
    auto outside = [&](const QRectF& r) {
        return r.left() < paper.left() - Slack || r.top() < paper.top() - Slack || r.right() > paper.right() + Slack ||
               r.bottom() > paper.bottom() + Slack;
    };
    for (const Ink& t : texts)
        if (outside(t.rect))
            faults << on + describe(*t.item, t.rect) + QStringLiteral(" runs off the paper");
    for (const Item& item : page.items)
        if (item.kind != Item::Kind::Text && outside(item.rect.normalized()))
            faults << on + describe(item) + QStringLiteral(" runs off the paper");
    return faults;
}

QStringList layoutFaults(const PageList& pages)
{
    QStringList faults;
    if (pages.empty())
        return faults;
    TextMeasure thousandths(Units::Thousandths), millimetres(Units::Millimetres);
    for (int i = 0; i < pages.size(); ++i)
        faults << layoutFaults(pages[i], i + 1,
                               pages[i].units == Units::Millimetres ? millimetres : thousandths);
    return faults;
}

} // namespace reportkit
