/*
 * Draws a page's items through a QPainter, scaling page units to the device's dots. paint() walks
 * the items in list order, so a later item covers an earlier one, and asks fontFor() and
 * imageFor() for what an item needs. Both keep what they find from page to page, the fonts for one
 * device and resolution at a time, the images by file name. pageLayoutOf() gives the layout
 * without margins that paint()'s coordinates assume, with the origin at the corner of the paper.
 */
#include "platform/report/Painter.h"

#include "platform/report/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <filesystem>
#include <optional>

namespace reportkit {

// The reference stays good until a call with another device or resolution empties the cache.
// paint() compares entries by address, so equal fonts must lead to one entry.
const PagePainter::FontEntry& PagePainter::fontFor(FontRef font, QPaintDevice* device)
{
    // Metrics belong to a resolution: a new device starts the cache again.
    const int dpi = device->logicalDpiY();
    // The address alone would not do: a new image may lie where an earlier one did, with another
    // resolution.
    if (device != fontDevice_ || dpi != fontDpi_) {
        fonts_.clear();
        fontDevice_ = device;
        fontDpi_ = dpi;
    }
    for (const FontEntry& e : fonts_)
        if (e.font.same(font))
            return e;
    QFont q = qfont(*font);
    fonts_.push_back(FontEntry{font, q, QFontMetricsF(q, device)});
    return fonts_.back();
}

const QImage& PagePainter::imageFor(const QString& file)
{
    // A file that cannot be read is kept as a null image too, so it is tried once and not on every
    // page.
    auto it = images_.find(file);
    if (it == images_.end())
        it = images_.insert(file, QImage(file));  // a missing file paints nothing
    return *it;
}

void PagePainter::paint(QPainter& painter, const Page& page)
{
    QPaintDevice* device = painter.device();
    // With units of 1000 an inch on a 1200 dpi device the factor is 1.2, so 500 units become 600
    // dots.
    const double per = unitsPerInch(page.units);
    const double kx = device->logicalDpiX() / per;
    const double ky = device->logicalDpiY() / per;
    auto toDevice = [&](const QRectF& r) { return QRectF(r.x() * kx, r.y() * ky, r.width() * kx, r.height() * ky); };
    // Lines without a width of their own: half a point.
    const double hairline = std::max(1.0, device->logicalDpiX() * 0.5 / 72.0);
    auto penOf = [&](double pen) { return pen > 0 ? std::max(1.0, pen * kx) : hairline; };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Setting the painter's font or pen costs as much as drawing a short
    // text on a PDF writer: both change only when the items do.
    const FontEntry* fontSet = nullptr;
    std::optional<QColor> textPen;
    for (const Item& item : page.items) {
        switch (item.kind) {
        case Item::Kind::Text: {
            const FontEntry& f = fontFor(item.font, device);
            const QRectF r = toDevice(item.rect);
            if (item.fill.isValid())
                painter.fillRect(r, item.fill);
            if (&f != fontSet) {
                painter.setFont(f.qfont);
                fontSet = &f;
            }
            if (textPen != item.font->color) {
                painter.setPen(item.font->color);
                textPen = item.font->color;
            }
            double x = r.left();
            if (item.align & (Qt::AlignRight | Qt::AlignHCenter)) {
                const double w = f.metrics.horizontalAdvance(item.text);
                x = item.align & Qt::AlignRight ? r.right() - w : r.left() + (r.width() - w) / 2;
            }
            // drawText() at a point takes the baseline, so the font's ascent is added to the
            // item's top.
            painter.drawText(QPointF(x, r.top() + f.metrics.ascent()), item.text);
            break;
        }
        case Item::Kind::Line: {
            // The line's pen replaces the text pen, so the next text has to set its colour again.
            textPen.reset();
            painter.setPen(QPen(Qt::black, penOf(item.pen), Qt::SolidLine, Qt::FlatCap));
            const QRectF r = toDevice(item.rect);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case Item::Kind::Box:
            textPen.reset();
            painter.setPen(QPen(Qt::black, penOf(item.pen)));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(toDevice(item.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case Item::Kind::Image: {
            const QImage& image = imageFor(item.text);
            if (image.isNull())
                break;
            // Fitted into its frame without distortion, centred.
            const QRectF frame = toDevice(item.rect);
            // An image of 200 by 100 in a frame of 300 by 300 becomes 300 by 150 and starts 75
            // below the frame's top.
            QSizeF size = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
            const QRectF target(frame.left() + (frame.width() - size.width()) / 2,
                                frame.top() + (frame.height() - size.height()) / 2, size.width(), size.height());
            painter.drawImage(target, image);
            break;
        }
        case Item::Kind::Bars:
            for (const QRectF& bar : item.bars)
                painter.fillRect(toDevice(bar), Qt::black);
            break;
        }
    }
    painter.restore();
}

QPageLayout pageLayoutOf(const Page& page)
{
    // Full-page mode, so a printer's own minimum margins cannot move the origin.
    QPageLayout layout(page.pageSize, page.orientation, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace reportkit
