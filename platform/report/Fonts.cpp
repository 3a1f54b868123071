/*
 * Builds the Qt fonts for report texts and measures text in layout units. Every measure goes
 * through entry(), which keeps a QFont and its metrics for each font already asked for, bound to a
 * tiny image that serves only as a device of fixed resolution. Results in device dots are
 * multiplied by toUnits_, and wrap() divides by it to bring a width the other way.
 */
#include "platform/report/Fonts.h"

#include <QRegularExpression>
#include <QTextLayout>

#include <mutex>

namespace reportkit {

namespace {
// The resolution text is measured at; the PDF writer's own.
constexpr double MeasureDpi = 1200;
} // namespace

void useFontSubstitutes()
{
    static std::once_flag once;
    // The Liberation families share the advance widths of the fonts they stand in for, so lines
    // break at the same places where the originals are not installed.
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    });
}

// A size of zero or less becomes 10 points, the same default barcodeInk() uses, and weights are
// held within 100 to 900. Without hinting, glyph advances are not fitted to a device's pixels, so
// widths measured here scale to other resolutions.
QFont qfont(const Font& font)
{
    useFontSubstitutes();
    QFont f(font.family);
    f.setPointSizeF(font.points > 0 ? font.points : 10);
    f.setWeight(QFont::Weight(std::clamp(font.weight, 100, 900)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMeasure::TextMeasure(Units units)
    : device_(8, 8, QImage::Format_ARGB32_Premultiplied)
    , toUnits_(unitsPerInch(units) / MeasureDpi)
{
    // The image takes its resolution as whole dots per metre: 1200 / 0.0254 is about 47244.09,
    // stored as 47244.
    const int dotsPerMeter = int(MeasureDpi / 0.0254 + 0.5);
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

TextMeasure::Entry& TextMeasure::entry(const Font& font)
{
    for (Entry& e : entries_)
        if (e.font == font)
            return e;
    QFont q = qfont(font);
    // The metrics must be made against device_; without it they would follow the screen's
    // resolution and toUnits_ would no longer fit.
    entries_.push_back(Entry{font, q, QFontMetricsF(q, &device_)});
    return entries_.back();
}

double TextMeasure::width(const Font& font, const QString& text)
{
    return entry(font).metrics.horizontalAdvance(text) * toUnits_;
}

double TextMeasure::height(const Font& font)
{
    return entry(font).metrics.height() * toUnits_;
}

double TextMeasure::lineSpacing(const Font& font)
{
    return entry(font).metrics.lineSpacing() * toUnits_;
}

QRectF TextMeasure::ink(const Font& font, const QString& text)
{
    const QFontMetricsF& m = entry(font).metrics;
    // Leading blanks (of a number's picture) move the glyphs without inking.
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    // The tight rectangle is relative to the baseline, with its top negative above it; adding the
    // ascent makes it count from the line's top, and the advance of the leading blanks moves it
    // right to where the glyphs stand.
    const QRectF r =
        m.tightBoundingRect(text.mid(lead)).translated(m.horizontalAdvance(text.left(lead)), m.ascent());
    return QRectF(r.left() * toUnits_, r.top() * toUnits_, r.width() * toUnits_, r.height() * toUnits_);
}

QStringList TextMeasure::wrap(const Font& font, const QString& text, double width)
{
    // The pair comes first in the pattern, so a CR LF counts as one break and not as two with an
    // empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    Entry& e = entry(font);
    // Converted to device dots, with a floor of one so that a zero or negative width still gives
    // the layout a positive line width.
    const double lineWidth = std::max(1.0, width / toUnits_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    const bool oneParagraph = !text.contains(u'\n') && !text.contains(u'\r');
    for (const QString& paragraph : oneParagraph ? QStringList{text} : text.split(breaks)) {
        // A paragraph of blanks alone becomes an empty line, which keeps its place between others
        // but is removed at the end of the text.
        if (paragraph.trimmed().isEmpty()) {
            lines << QString();
            continue;
        }
        // Most texts fit their line: measured whole, they need no layout, which
        // costs many times a measure. Tabs and special spaces lay out otherwise;
        // the margin keeps a text at the edge where the layout decides.
        if (!paragraph.contains(u'\t') && !paragraph.contains(QChar::LineSeparator) &&
            !paragraph.contains(QChar::SoftHyphen) && !paragraph.contains(QChar::ParagraphSeparator) && e.metrics.horizontalAdvance(paragraph) < lineWidth * 0.99) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, e.qfont, &device_);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            // Setting the width is what breaks the line, so start and length can only be read
            // after it.
            l.setLineWidth(lineWidth);
            lines << paragraph.mid(l.textStart(), l.textLength());
        }
        layout.endLayout();
    }
    // A text ending in a line break has no further line to show.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace reportkit
