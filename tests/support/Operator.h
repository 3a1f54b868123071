#pragma once

// The hands of a person at the keyboard, for widget tests: what he types and
// clicks reaches the windows through the same events, focus changes included,
// so every check a window runs when an entry is left runs as it does for him.

#include <QString>

class QAbstractItemView;
class QWidget;

namespace testing_support {

// Runs what the windows posted until nothing more comes: zero timers,
// deferred deletes, and the callers of awaited windows that closed.
void settle();

// Puts the cursor in the control `name` of `window` as a click does (on a
// form of the kit a field name serves too), selects what it holds, types
// `text` (an empty text deletes it) and leaves with Tab.
// Entries, editable and plain drop lists (a plain one is opened, searched by
// the text and chosen with Enter), memos and spin boxes. A control on another page of tabs is reached by clicking
// the page's tab. Fails the test when the control is not there, not shown or
// disabled.
void type(QWidget* window, const char* name, const QString& text);
// The same for a control already in hand.
void type(QWidget* control, const QString& text);

// A left click with the mouse in the middle of the control `name` (on a
// check box or radio button, on its indicator), its tab page turned to first.
void click(QWidget* window, const char* name);
void click(QWidget* control);

// The window of its own (not in the frame's area) of that name on screen; null for none.
QWidget* windowNamed(const QString& name);

// A double click with the mouse on the cell of a table or list.
void doubleClick(QAbstractItemView* view, int row, int column);
// A single click on it, which highlights its row.
void clickCell(QAbstractItemView* view, int row, int column);

// The control `name` is on screen for the operator: its window is shown and
// neither it nor anything it sits in is hidden (a page of another tab is).
bool shown(QWidget* window, const char* name);
bool shown(const QWidget* control);

} // namespace testing_support
