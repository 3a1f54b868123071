#include "tests/support/Operator.h"

#include "platform/window/Form.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <optional>
#include <utility>
#include <vector>

namespace testing_support {

namespace {

// Counts what reaches the application's objects, so settle() knows when a
// pass delivered nothing.
struct EventCounter : QObject {
    int seen = 0;
    bool eventFilter(QObject*, QEvent*) override
    {
        ++seen;
        return false;
    }
};

// By object name; on a form of the kit also by the field it is bound to.
QWidget* control(QWidget* window, const char* name)
{
    if (!window)
        return nullptr;
    if (auto* form = qobject_cast<window::Form*>(window))
        return form->control(QString::fromLatin1(name));
    return window->findChild<QWidget*>(QString::fromLatin1(name));
}

QString nameOf(const QWidget* w)
{
    return w ? w->objectName() : QStringLiteral("<none>");
}

// The operator works in the window in front; an offscreen window becomes
// active only when asked.
void bringForward(QWidget* w)
{
    QWidget* top = w->window();
    // Not isActiveWindow(): a closed drop list of the window may still hold the focus window.
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        if (!QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 2000))
            ADD_FAILURE() << "the window of " << nameOf(w).toStdString() << " does not come forward";
    }
}

// The operator reaches a control on another page by clicking that page's tab
// first, the outermost first.
void turnTo(QWidget* w)
{
    std::vector<std::pair<QTabWidget*, int>> tabs;
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        QWidget* stack = p->parentWidget();
        if (auto* t = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr))
            if (const int i = t->indexOf(p); i >= 0)
                tabs.emplace_back(t, i);
    }
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
        auto [t, i] = *it;
        if (t->currentIndex() != i && t->isVisible() && t->isTabEnabled(i)) {
            QTabBar* bar = t->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            settle();
        }
    }
}

// Key clicks of the text: a line feed is the Return key, and a character
// beyond ASCII (the euro sign) comes as its text, as a keyboard layout gives it.
void keys(QWidget* into, const QString& text)
{
    for (const QChar c : text) {
        if (c == QChar('\n'))
            QTest::keyClick(into, Qt::Key_Return);
        else if (c.unicode() < 0x80)
            QTest::keyClick(into, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, into, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

bool reachable(QWidget* w, const char* what)
{
    if (!w) {
        ADD_FAILURE() << "no control " << what;
        return false;
    }
    turnTo(w);
    if (!shown(w)) {
        ADD_FAILURE() << nameOf(w).toStdString() << " is not on screen";
        return false;
    }
    return true;
}

} // namespace

void settle()
{
    EventCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    // A bound, for windows that keep a zero timer running.
    for (int pass = 0; pass < 200; ++pass) {
        counter.seen = 0;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (counter.seen == 0 && pass > 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

void type(QWidget* window, const char* name, const QString& text)
{
    QWidget* w = control(window, name);
    if (!reachable(w, name))
        return;
    type(w, text);
}

void type(QWidget* w, const QString& text)
{
    if (!reachable(w, "to type into"))
        return;
    if (!w->isEnabled()) {
        ADD_FAILURE() << nameOf(w).toStdString() << " is disabled";
        return;
    }
    bringForward(w);
    w->setFocus(Qt::MouseFocusReason);
    QWidget* into = QApplication::focusWidget();
    if (!into || (into != w && !w->isAncestorOf(into))) {
        ADD_FAILURE() << nameOf(w).toStdString() << " takes no focus";
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(w);
    const bool plainDrop = combo && !combo->isEditable();
    if (auto* e = combo && combo->isEditable() ? combo->lineEdit() : qobject_cast<QLineEdit*>(into))
        e->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(into))
        s->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(into))
        p->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(into))
        t->selectAll();
    if (plainDrop) {
        if (!text.isEmpty()) {
            // Opened, the list searches as it is typed into, blanks included
            // (the operator pauses between fields, so the search starts
            // afresh); Enter chooses.
            QAbstractItemView* items = combo->view();
            items->keyboardSearch(QString());
            QTest::keyClick(into, Qt::Key_Down, Qt::AltModifier);
            if (!items->isVisible()) {
                ADD_FAILURE() << nameOf(w).toStdString() << " does not open its list";
                return;
            }
            keys(items, text);
            QTest::keyClick(items, Qt::Key_Return);
            settle();
            if (items->isVisible()) {
                combo->hidePopup();
                ADD_FAILURE() << nameOf(w).toStdString() << " holds nothing that starts with " << text.toStdString();
            }
            bringForward(w);
        }
    }
    else if (text.isEmpty())
        QTest::keyClick(into, Qt::Key_Delete);
    else
        keys(into, text);
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at ? at : into, Qt::Key_Tab);
    settle();
}

void click(QWidget* window, const char* name)
{
    QWidget* w = control(window, name);
    if (!reachable(w, name))
        return;
    click(w);
}

void click(QWidget* w)
{
    if (!reachable(w, "to click"))
        return;
    bringForward(w);
    QPoint at = w->rect().center();
    const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
    if (check || qobject_cast<QRadioButton*>(w)) {
        // A wide box is hit on its indicator and caption only, never in the space after them.
        QStyleOptionButton o;
        o.initFrom(w);
        at = w->style()
                 ->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &o, w)
                 .center();
    }
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    settle();
}

QWidget* windowNamed(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

namespace {

// The middle of the cell, brought into view; empty when there is none to click.
std::optional<QPoint> cellToClick(QAbstractItemView* view, int row, int column, const char* why)
{
    if (!reachable(view, why))
        return std::nullopt;
    bringForward(view);
    const QModelIndex at = view->model()->index(row, column);
    view->scrollTo(at);
    const QRect cell = view->visualRect(at);
    if (!cell.isValid()) {
        ADD_FAILURE() << "no cell " << row << "," << column << " in " << nameOf(view).toStdString();
        return std::nullopt;
    }
    return cell.center();
}

} // namespace

void doubleClick(QAbstractItemView* view, int row, int column)
{
    const std::optional<QPoint> at = cellToClick(view, row, column, "to double-click");
    if (!at)
        return;
    // A double click is the second press of a pair: the view checks it hit the first one's cell.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, *at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, *at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, *at);
    settle();
}

void clickCell(QAbstractItemView* view, int row, int column)
{
    const std::optional<QPoint> at = cellToClick(view, row, column, "to click");
    if (!at)
        return;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *at);
    settle();
}

bool shown(QWidget* window, const char* name)
{
    return shown(control(window, name));
}

bool shown(const QWidget* w)
{
    return w && w->isVisible();
}

} // namespace testing_support
