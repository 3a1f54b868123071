/*
 * Gives the program's windows their common behaviour: focus on the way in and out, keys that press
 * buttons, background colour, help page and control states. The constructor remembers the widget
 * that had the focus, the first show moves the focus to an entry, and both an accepted close and
 * the destructor hand it back through a queued call. The free functions close the frame's other
 * subwindows and turn a colour number into a palette.
 */
#include "platform/window/Window.h"
#include "platform/window/FocusBack.h"

#include "platform/files/FileManager.h"
#include "platform/help/Help.h"
#include "platform/runtime/Runtime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

namespace window {

bool closeOtherWindows(QWidget* self)
{
    // The kept widget may lie deep inside its subwindow, so the walk climbs the parents to the
    // nearest QMdiSubWindow. If none is found, the areas under every top-level widget are
    // searched.
    QMdiSubWindow* mine = nullptr;
    for (QWidget* p = self; p && !mine; p = p->parentWidget())
        mine = qobject_cast<QMdiSubWindow*>(p);
    QList<QMdiArea*> areas;
    if (mine && mine->mdiArea())
        areas << mine->mdiArea();
    else
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* a = qobject_cast<QMdiArea*>(top))
                areas << a;
            areas << top->findChildren<QMdiArea*>();
        }
    // One refusal does not end the loop: the windows after it are still asked to close.
    bool all = true;
    for (QMdiArea* area : areas)
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub != mine && !sub->isHidden() && !sub->close())
                all = false;
    return all;
}

QColor colourFromNumber(long n)
{
    // The lowest byte is red: 255 gives pure red, 16711680 (0xFF0000) pure blue. Bits above the
    // third byte are dropped.
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

void setBackground(QWidget& w, long colourNumber)
{
    if (colourNumber == 0)
        return;
    QPalette p = w.palette();
    p.setColor(QPalette::Window, colourFromNumber(colourNumber));
    w.setPalette(p);
    // A child widget does not paint its Window colour by itself; without this the parent's
    // background would show through.
    w.setAutoFillBackground(true);
}

bool available(const QString& procedure)
{
    return runtime::Runtime::get().hasProcedure(procedure);
}

namespace {
// A place to type or choose: not a button, a form's page tabs or its scrolling.
bool isEntry(const QWidget* w)
{
    return !qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QTabBar*>(w) &&
           !qobject_cast<const QScrollArea*>(w) && !qobject_cast<const QScrollBar*>(w);
}
} // namespace

void giveFocusBack(const QPointer<QWidget>& caller)
{
    if (!caller)
        return;
    // Queued, so that the closing finishes before the focus moves. The caller may be destroyed,
    // disabled or hidden by then, which is why it is tested again inside.
    QTimer::singleShot(0, caller.data(), [caller] {
        if (!caller || !caller->isEnabled() || !caller->isVisible())
            return;
        if (QWidget* top = caller->window(); !top->isActiveWindow())
            top->activateWindow();
        caller->setFocus(Qt::OtherFocusReason);
    });
}

Window::Window(errors::ErrorManager& errors, const QString& procedure, const QString& helpPage, QWidget* parent)
    : QWidget(parent), errors_(errors), procedure_(procedure), helpPage_(helpPage),
      caller_(QApplication::focusWidget())
{
    setObjectName(procedure);
    if (!helpPage_.isEmpty())
        help::setPage(this, helpPage_);
    enterProcedure();
}

Window::~Window()
{
    giveFocusBack(caller_);
}

void Window::enterProcedure()
{
    errors_.setProcedureName(procedure_);
}

void Window::leaveProcedure()
{
    errors_.setProcedureName(QString());
}

void Window::setHelpPage(const QString& page)
{
    helpPage_ = page;
    help::setPage(this, page);
}

void Window::showHelp() const
{
    help::showTopic(helpPage_);
}

QPushButton* Window::makeHelpButton(QWidget* parent)
{
    auto* b = new QPushButton(tr("&Help"), parent ? parent : this);
    b->setObjectName("Help");
    b->setVisible(!helpPage_.isEmpty());
    connect(b, &QPushButton::clicked, this, &Window::showHelp);
    return b;
}

bool Window::takeSetUpColour(files::FileManager& setUp)
{
    if (setUp.table().keys().empty())
        return false;
    const files::FieldDesc* colour = setUp.table().field("COLOR");
    const files::KeyDesc& key = setUp.table().keys().front();
    // open() is tested last, so no earlier refusal can leave the file open.
    if (!colour || key.components.empty() || setUp.open() != files::Level::Benign)
        return false;
    // The 1 goes into the key's first component in the record buffer, where tryFetch looks for the
    // value to seek.
    setUp.table().fieldAt(key.components.front().field).set(setUp.buffer(), files::Value(std::int64_t(1)));
    const bool read = setUp.tryFetch(key) == files::Level::Benign;
    if (read)
        setColour(long(files::toInt(colour->get(setUp.buffer()))));
    setUp.close();
    return read;
}

QWidget* Window::firstEntry() const
{
    // The first button is only a fallback: in the order OK, Name, the Name entry wins although OK
    // comes first.
    QWidget* button = nullptr;
    // The focus chain is a ring through the whole top-level window: the loop ends on coming back
    // to this window, and widgets outside it are skipped.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
            w->focusProxy())
            continue;
        if (isEntry(w))
            return w;
        if (!qobject_cast<QAbstractButton*>(w))
            continue;
        if (!button)
            button = w;
    }
    return button;
}

void Window::applyStates(const ControlStates& states)
{
    // An unset member leaves that property as it is, an unknown name is passed over, and a caption
    // reaches buttons only.
    for (const ControlState& s : states) {
        QWidget* w = findChild<QWidget*>(s.name);
        if (!w)
            continue;
        if (s.visible)
            w->setVisible(*s.visible);
        if (s.enabled)
            w->setEnabled(*s.enabled);
        if (s.caption)
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setText(*s.caption);
    }
}

void Window::focusFirstEntry()
{
    // Where the window put the focus itself, it stays; a button or page tab
    // may hold it only because the frame's window area gave it the first in
    // the tab order on the way in, before the window showed.
    QWidget* chosen = focusWidget();
    if (chosen && chosen != this && isAncestorOf(chosen) && chosen->isVisibleTo(this) && chosen->isEnabled() &&
        isEntry(chosen))
        return;
    if (QWidget* first = firstEntry())
        first->setFocus(Qt::OtherFocusReason);
}

void Window::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show chooses; a window hidden and shown again keeps the focus where the
    // operator left it.
    if (!opened_) {
        opened_ = true;
        focusFirstEntry();
    }
}

void Window::keyPressEvent(QKeyEvent* e)
{
    QAbstractButton* b = e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier ? escapeButton() : nullptr;
    // Enter on a button that has the focus presses it, as in any dialog; a
    // plain window's buttons would let it fall through unanswered.
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                       (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter)
        b = qobject_cast<QPushButton*>(focusWidget());
    // A hidden or disabled button is not pressed; the key then goes on to QWidget.
    if (b && b->isVisibleTo(this) && b->isEnabled()) {
        b->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool Window::event(QEvent* e)
{
    // The base class runs closeEvent, which decides whether the close is accepted, so it must come
    // first.
    const bool handled = QWidget::event(e);
    // A window closed without going (a test's, one kept for later) gives the focus back too.
    if (e->type() == QEvent::Close && e->isAccepted())
        giveFocusBack(caller_);
    return handled;
}

} // namespace window
