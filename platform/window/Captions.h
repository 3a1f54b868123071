#pragma once

// A caption a window's rules give one of its controls: the prompt's text when
// it has one, else the control's own (a button, a box, a fixed caption).

class QLabel;
class QString;
class QWidget;

namespace window {

void setCaption(QWidget* control, QLabel* prompt, const QString& caption);

} // namespace window
