#pragma once

#include "platform/report/Page.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QString>

#include <deque>
#include <vector>

class QPainter;

namespace reportkit {

// Paints pages of the page list at the painter's device resolution, from the
// paper's edge (the device must have no margins). Keeps its fonts and images
// from page to page; one thread at a time.
class PagePainter {
public:
    void paint(QPainter& painter, const Page& page);

private:
    struct FontEntry {
        FontRef font;
        QFont qfont;
        QFontMetricsF metrics;
    };
    const FontEntry& fontFor(FontRef font, QPaintDevice* device);
    const QImage& imageFor(const QString& file);

    std::deque<FontEntry> fonts_;  // entries stay where they are as others join
    QPaintDevice* fontDevice_ = nullptr;
    int fontDpi_ = 0;
    QHash<QString, QImage> images_;
};

// The page's paper, orientation and no margins.
QPageLayout pageLayoutOf(const Page& page);

// Writes the pages as a PDF file: under a temporary name beside it, checked,
// then renamed into place; the folder is made when missing. Empty on success,
// else why it failed (the file is then left as it was).
QString writePdf(const PageList& pages, const QString& path, const QString& title = {});

} // namespace reportkit
