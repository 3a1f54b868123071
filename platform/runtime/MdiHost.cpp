#include "platform/runtime/MdiHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>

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

} // namespace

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
    new ChildFitter(area_, sub, window, frame);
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
