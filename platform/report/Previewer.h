#pragma once

#include "platform/report/Page.h"
#include "platform/report/Painter.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace reportkit {

// Shows a run's pages: zoom, page n of m, next and previous, copies, print.
// It answers once through done(): 1 when the operator chose to print (with
// copies()), 2 when the pages were closed or Esc discarded them. Printing is
// the caller's step, so the previewer can be awaited like any window.
class Previewer : public QWidget {
    Q_OBJECT
public:
    explicit Previewer(PageList pages, QWidget* parent = nullptr);

    const PageList& pages() const { return pages_; }
    int currentPage() const { return current_; }  // from 0
    int zoom() const { return zoom_; }             // percent
    int copies() const;
    void setCopies(int copies);
    void setZoom(int percent);
    void showPage(int index);
    // While the run still makes the pages after the first: no paging and no
    // printing until setPages() brings all of them.
    void setMaking(bool making);
    bool making() const { return making_; }
    void setPages(PageList pages);
    // Where the focus goes back when the preview closes (default: what had it as the preview was made).
    void setCaller(QWidget* w) { caller_ = w; }

    // The page as shown at a zoom (100 is the screen's actual size).
    QImage render(int index, int zoomPercent);

    // Asked when Print is chosen: false keeps the pages shown, unanswered
    // (the run offers a PDF file where there is no printer).
    void setPrintCheck(std::function<bool()> check) { printCheck_ = std::move(check); }

signals:
    void done(int response);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void answer(int response);
    void refresh();

    PageList pages_;
    PagePainter painter_;
    std::function<bool()> printCheck_;
    int current_ = 0;
    int zoom_ = 100;
    bool answered_ = false;
    bool making_ = false;
    QPushButton* print_ = nullptr;
    QPointer<QWidget> caller_; // had the focus as the preview was made
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QSpinBox* copies_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* view_ = nullptr;
};

} // namespace reportkit
