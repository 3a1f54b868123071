#pragma once

#include "platform/report/Layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

#include <vector>

namespace reportkit {

// The layouts name the fonts of the system they were drawn for; the Liberation
// fonts are their metric twins. Safe to call often; acts once.
void useFontSubstitutes();

// The Qt font of a layout font, unhinted so that measures scale with the device.
QFont qfont(const Font& font);

// Measures text at a fixed resolution, so that a run lays out the same pages
// whatever screen or printer shows them. One per run; not shared by threads.
class TextMeasure {
public:
    explicit TextMeasure(Units units);

    double width(const Font& font, const QString& text);
    double height(const Font& font);       // one line: ascent and descent
    double lineSpacing(const Font& font);  // from one wrapped line to the next
    // The glyphs' own extent, from the line's top left corner.
    QRectF ink(const Font& font, const QString& text);
    // The lines of text wrapped at word boundaries (anywhere, for a word too
    // long) within width; line breaks in the text are kept.
    QStringList wrap(const Font& font, const QString& text, double width);

private:
    struct Entry {
        Font font;
        QFont qfont;
        QFontMetricsF metrics;
    };
    Entry& entry(const Font& font);

    QImage device_;
    double toUnits_;  // device pixels to layout units
    std::vector<Entry> entries_;
};

} // namespace reportkit
