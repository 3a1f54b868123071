#include "platform/runtime/MdiHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace runtime {

namespace {

// Grows the frame of a child to what the child needs: the minimum of its
// layout and the size it asked for, as far as the frame's area holds it.
// Never shrinks it: the operator's own size stays.
void fit(QMdiArea* area, QMdiSubWindow* sub, QWidget* window, QSize asked, QSize frame)
{
    QSize need = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (asked.isValid())
        need = need.expandedTo(asked);
    if (!need.isValid())
        return;
    const QSize room = area->viewport()->size();
    const QSize want = (need + frame).expandedTo(sub->size()).boundedTo(room);
    if (want == sub->size())
        return;
    sub->resize(want);
    const QPoint at(std::min(sub->x(), room.width() - sub->width()), std::min(sub->y(), room.height() - sub->height()));
    sub->move(std::max(0, at.x()), std::max(0, at.y()));
}

// A window that lays itself out after it was shown (one that first asked
// for a file) gets its frame grown when its layout arrives or changes, or
// when it sets its own size then.
class ChildFitter : public QObject {
public:
    ChildFitter(QMdiArea* area, QMdiSubWindow* sub, QWidget* window, QSize frame)
        : QObject(sub), area_(area), sub_(sub), window_(window), frame_(frame)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == window_ && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize) && area_ && sub_ &&
            !sub_->isMaximized() && !sub_->isMinimized())
            fit(area_, sub_, window_, window_->size(), frame_);
        return false;
    }

private:
    QPointer<QMdiArea> area_;
    QPointer<QMdiSubWindow> sub_;
    QPointer<QWidget> window_;
    // What the frame adds to its window: a window that resizes itself is
    // larger than its frame until the frame follows, so it is not measured then.
    QSize frame_;
};

// As a window goes, the window in front is the topmost one left that the
// operator can work in (the caller it gives its answer to, or the one it
// covered): the area's own choice goes by the order the windows were made
// and may bring any other window up over the one in use.
void frontAfter(QMdiArea* area, QMdiSubWindow* gone)
{
    if (!area || area->activeSubWindow() != gone)
        return;
    const QList<QMdiSubWindow*> pile = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = pile.rbegin(); it != pile.rend(); ++it) {
        QMdiSubWindow* sub = *it;
        if (sub != gone && sub->isVisible() && !sub->isMinimized() && sub->widget() && sub->widget()->isEnabled()) {
            area->setActiveSubWindow(sub);
            return;
        }
    }
}

// Keeps where and how large the operator last had a window of this name, in
// its normal state: a maximised or minimised frame says nothing of that.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QMdiSubWindow* sub, QString name, std::shared_ptr<QHash<QString, QRect>> places)
        : QObject(sub), sub_(sub), name_(std::move(name)), places_(std::move(places))
    {
        sub->installEventFilter(this);
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == sub_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize) && sub_->isVisible() &&
            !sub_->isMaximized() && !sub_->isMinimized())
            places_->insert(name_, sub_->geometry());
        return false;
    }

private:
    QMdiSubWindow* sub_;
    QString name_;
    std::shared_ptr<QHash<QString, QRect>> places_;
};

} // namespace

MdiHost::MdiHost(QMdiArea* area, QObject* frame) : area_(area), frame_(frame)
{
    // Each window keeps its own size: one maximised does not maximise the
    // next one shown or brought to the front.
    if (area)
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
}

QWidget* MdiHost::show(QWidget* window)
{
    if (!area_) {
        window->show();
        return window;
    }
    // A window that asked for a size (a preview's page) gets it, as far as the frame's area holds it.
    const QSize asked = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    QMdiSubWindow* sub = area_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    const QSize frame = sub->size() - window->size();
    const QSize room = area_->viewport()->size();
    // A window taller or wider than the frame's area is fitted into it, so its buttons stay in view.
    if (room.isValid() && (sub->width() > room.width() || sub->height() > room.height())) {
        sub->resize(sub->size().boundedTo(room).expandedTo(sub->minimumSizeHint().boundedTo(room)));
        sub->move(std::max(0, std::min(sub->x(), room.width() - sub->width())),
                  std::max(0, std::min(sub->y(), room.height() - sub->height())));
    }
    fit(area_, sub, window, asked, frame);
    // Opened again, a window comes back where the operator had it, at that
    // size, whatever else is open: not where the area finds room this time.
    const QString name = window->objectName();
    if (const auto kept = places_->constFind(name); !name.isEmpty() && kept != places_->constEnd() &&
                                                    !sub->isMaximized() && room.isValid()) {
        const QSize size = kept->size().expandedTo(sub->minimumSizeHint()).boundedTo(room);
        sub->setGeometry(QRect(QPoint(std::clamp(kept->x(), 0, std::max(0, room.width() - size.width())),
                                      std::clamp(kept->y(), 0, std::max(0, room.height() - size.height()))),
                               size));
    }
    if (!name.isEmpty())
        new PlaceKeeper(sub, name, places_);
    new ChildFitter(area_, sub, window, frame);
    // After the runtime's own handling of the window's end, which gives its caller back its work.
    // A window that closed itself (a summary's Close) takes its frame along:
    // the frame would stay behind, empty.
    QObject::connect(window, &QObject::destroyed, sub, [area = area_, sub] {
        frontAfter(area, sub);
        QMetaObject::invokeMethod(sub, &QWidget::close, Qt::QueuedConnection);
    });
    return sub;
}

namespace {

// The control that has the keys; with no window active (a dialog just closed
// and no window manager passed the activation on) the one that had them last
// in a main window.
QWidget* askingControl()
{
    if (QWidget* w = QApplication::focusWidget())
        return w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !qobject_cast<QDialog*>(top) && top->focusWidget())
            return top->focusWidget();
    return nullptr;
}

} // namespace

unsigned MessageBoxPresenter::present(const errors::Message& m)
{
    const QPointer<QWidget> asking = askingControl();
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(m.caption);
    box.setText(m.displayText());
    switch (m.icon) {
    case errors::Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case errors::Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case errors::Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case errors::Icon::Hand:
        box.setIcon(QMessageBox::Critical);
        break;
    case errors::Icon::None:
        break;
    }
    const std::pair<errors::Button, QMessageBox::StandardButton> map[] = {
        {errors::Ok, QMessageBox::Ok},         {errors::Yes, QMessageBox::Yes},     {errors::No, QMessageBox::No},
        {errors::Cancel, QMessageBox::Cancel}, {errors::Abort, QMessageBox::Abort}, {errors::Retry, QMessageBox::Retry},
        {errors::Ignore, QMessageBox::Ignore},
    };
    QMessageBox::StandardButtons buttons;
    for (const auto& [ours, qt] : map)
        if (m.buttons & ours)
            buttons |= qt;
    box.setStandardButtons(buttons);
    for (const auto& [ours, text] : m.buttonTexts)
        for (const auto& [bit, qt] : map)
            if (bit == ours)
                if (QAbstractButton* b = box.button(qt))
                    b->setText(text);
    for (const auto& [ours, qt] : map)
        if (m.defaultButton == ours)
            box.setDefaultButton(qt);
    const int chosen = box.exec();
    // The keys go back to the control that asked, whether or not a window
    // manager hands the activation back (the window's shortcuts need it).
    if (asking && asking->isVisible()) {
        asking->window()->activateWindow();
        asking->setFocus(Qt::OtherFocusReason);
    }
    for (const auto& [ours, qt] : map)
        if (chosen == qt)
            return ours;
    // Closed without a button: the safe answer.
    return (m.buttons & errors::No) ? errors::No : (m.buttons & errors::Cancel) ? errors::Cancel : m.defaultButton;
}

} // namespace runtime
