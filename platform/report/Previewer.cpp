/*
 * Shows one page of a list at a time as a picture in a scroll area, with a bar for paging, zoom,
 * copies, print and close. Buttons, keys and setters change the current page, the zoom, the pages
 * or the making state and then end in refresh(), which redraws the page through render() and sets
 * the label and buttons to match. Print, Close and Esc go through answer(), the window's own close
 * button through closeEvent(); both look at answered_, so done() is emitted once.
 */
#include "platform/report/Previewer.h"

#include "platform/help/Help.h"
#include "platform/window/FocusBack.h"

#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace reportkit {

namespace {
const int Zooms[] = {25, 50, 75, 100, 125, 150, 200, 300};
}

// The focus widget is noted here, before showEvent() takes the focus for the preview; by the time
// of closing it could no longer be asked for.
Previewer::Previewer(PageList pages, QWidget* parent)
    : QWidget(parent)
    , pages_(std::move(pages))
    , caller_(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("Previewer"));
    setWindowTitle(tr("Print Preview"));
    // One page for every report's preview, whichever report it shows.
    help::setPage(this, QStringLiteral("idh_preview.htm"));

    previous_ = new QToolButton(this);
    previous_->setObjectName(QStringLiteral("previous"));
    previous_->setArrowType(Qt::LeftArrow);
    previous_->setToolTip(tr("Previous page"));
    next_ = new QToolButton(this);
    next_->setObjectName(QStringLiteral("next"));
    next_->setArrowType(Qt::RightArrow);
    next_->setToolTip(tr("Next page"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));

    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoom"));
    for (int z : Zooms)
        zoomBox_->addItem(QStringLiteral("%1%").arg(z), z);
    zoomBox_->setCurrentIndex(zoomBox_->findData(zoom_));

    auto* copiesLabel = new QLabel(tr("Copies:"), this);
    copies_ = new QSpinBox(this);
    copies_->setObjectName(QStringLiteral("copies"));
    copies_->setRange(1, 999);
    copiesLabel->setBuddy(copies_);

    auto* printButton = print_ = new QPushButton(tr("&Print"), this);
    printButton->setObjectName(QStringLiteral("print"));
    auto* closeButton = new QPushButton(tr("&Close"), this);
    closeButton->setObjectName(QStringLiteral("close"));

    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    view_ = new QLabel;
    view_->setObjectName(QStringLiteral("page"));
    view_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    // The label fills the view when the page is smaller, so the page is centred in it; a larger
    // page scrolls.
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* bar = new QHBoxLayout;
    bar->addWidget(previous_);
    bar->addWidget(pageLabel_);
    bar->addWidget(next_);
    bar->addSpacing(12);
    bar->addWidget(zoomBox_);
    bar->addStretch();
    bar->addWidget(copiesLabel);
    bar->addWidget(copies_);
    bar->addWidget(printButton);
    bar->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(previous_, &QToolButton::clicked, this, [this] { showPage(current_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { showPage(current_ + 1); });
    // activated comes only from the user's choice, so setZoom() can move the box itself without
    // being called again.
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) { setZoom(zoomBox_->itemData(i).toInt()); });
    connect(printButton, &QPushButton::clicked, this, [this] {
        if (!printCheck_ || printCheck_())
            answer(1);
    });
    connect(closeButton, &QPushButton::clicked, this, [this] { answer(2); });

    // Wide enough for the whole width of the first page (a landscape one too);
    // the frame's area keeps it inside itself.
    int width = 900;
    if (!pages_.empty()) {
        const Page& first = pages_[0];
        // A page 11 inches wide at 96 dpi and 100 percent asks for 1056 dots plus the scroll bar
        // and 40, more than the 900 to start from.
        width = std::max(width, qRound(first.size.width() / unitsPerInch(first.units) * logicalDpiX() * zoom_ / 100.0) +
                                    scroll_->verticalScrollBar()->sizeHint().width() + 40);
    }
    resize(width, 1000);
    // The preview itself takes the keys: in the scrolling the page keys would scroll.
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

void Previewer::setMaking(bool making)
{
    making_ = making;
    refresh();
}

void Previewer::setPages(PageList pages)
{
    pages_ = std::move(pages);
    // The reader stays on the same page when the list grows; a shorter list moves to its last
    // page, an empty one to 0.
    current_ = std::clamp(current_, 0, std::max(0, pages_.size() - 1));
    refresh();
}

int Previewer::copies() const
{
    return copies_->value();
}

void Previewer::setCopies(int copies)
{
    copies_->setValue(copies);
}

void Previewer::setZoom(int percent)
{
    zoom_ = std::clamp(percent, 10, 400);
    const int i = zoomBox_->findData(zoom_);
    if (i >= 0)
        zoomBox_->setCurrentIndex(i);
    refresh();
}

void Previewer::showPage(int index)
{
    // The keys come here too, so disabling the buttons would not be enough to stop paging while
    // pages are made.
    if (pages_.empty() || making_)
        return;
    current_ = std::clamp(index, 0, pages_.size() - 1);
    refresh();
}

QImage Previewer::render(int index, int zoomPercent)
{
    if (index < 0 || index >= pages_.size())
        return {};
    const Page& page = pages_[index];
    // The zoom becomes a resolution: 50 percent on a 96 dpi screen is 48 dpi, so a page of 8.5 by
    // 11 inches gives 408 by 528 dots.
    const double dpi = logicalDpiX() * zoomPercent / 100.0;
    const double inches = 1.0 / unitsPerInch(page.units);
    QImage image(std::max(1, qRound(page.size.width() * inches * dpi)),
                 std::max(1, qRound(page.size.height() * inches * dpi)), QImage::Format_RGB32);
    // PagePainter scales by the resolution the image reports. Without these two settings the page
    // would be painted at one size whatever the zoom.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter p(&image);
    painter_.paint(p, page);
    return image;
}

void Previewer::refresh()
{
    const int n = pages_.size();
    pageLabel_->setText(making_ ? tr("Page %1 of ...").arg(current_ + 1)
                                : tr("Page %1 of %2").arg(n ? current_ + 1 : 0).arg(n));
    previous_->setEnabled(!making_ && current_ > 0);
    next_->setEnabled(!making_ && current_ + 1 < n);
    print_->setEnabled(!making_);
    view_->setPixmap(n ? QPixmap::fromImage(render(current_, zoom_)) : QPixmap());
}

void Previewer::answer(int response)
{
    // Marked before the signal goes out, so a handler that closes the window cannot cause a second
    // answer; close() then leads to closeEvent(), which finds it given.
    if (!answered_) {
        answered_ = true;
        emit done(response);
    }
    close();
}

void Previewer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: answer(2); return;
    case Qt::Key_PageDown: showPage(current_ + 1); return;
    case Qt::Key_PageUp: showPage(current_ - 1); return;
    case Qt::Key_Home: showPage(0); return;
    case Qt::Key_End: showPage(pages_.size() - 1); return;
    default: QWidget::keyPressEvent(event);
    }
}

void Previewer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The keys of the preview (Esc, the page keys) work as soon as it shows,
    // whichever window had the focus while the report ran.
    if (!event->spontaneous()) {
        // A spontaneous show, such as a minimised window coming back, does not get here and leaves
        // the focus alone.
        activateWindow();
        setFocus();
    }
}

void Previewer::closeEvent(QCloseEvent* event)
{
    window::giveFocusBack(caller_);
    if (!answered_) {
        answered_ = true;
        emit done(2);
    }
    QWidget::closeEvent(event);
}

} // namespace reportkit
