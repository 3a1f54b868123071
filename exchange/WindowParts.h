#pragma once

#include "platform/runtime/Runtime.h"

#include <QString>

#include <functional>

class QAbstractItemView;
class QPushButton;
class QWidget;

namespace data {
class Context;
struct SetUp;
}

namespace process {
class RecordProcess;
}

namespace exchange {

// What the import and export windows share: their buttons with tips, the
// picture prompt, and the run behind its progress window.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip);

// A list drawn as the setup says the system's lists are: grid lines with the
// spreadsheet look, no vertical scroll bar when the scroll bars are off.
void followListSettings(QAbstractItemView* list, const data::SetUp& set);

// Asks for a picture over the window; `take` gets a non-blank answer while
// the window still stands (a cancel keeps the old picture), `after` runs in either case.
runtime::Task askPicture(QWidget* caller, QString current, std::function<void(const QString&)> take,
                         std::function<void()> after);

// Shows the process in a progress window over the window, whose own
// controls wait meanwhile, starts it, and calls `ended` once the process
// has returned (the window may close then).
// Asks for the file over the window (the chooser tests set, else an awaited
// dialog) and gives `then` the path, empty when cancelled, while the window stands.
runtime::Task pickFile(QWidget* caller, data::Context& ctx, bool save, std::function<void(const QString&)> then);

// Where the import summary is saved; tests put in their own (empty: not saved).
using SummaryChooser = std::function<QString()>;
void setSummaryChooser(SummaryChooser chooser);
bool hasSummaryChooser();
SummaryChooser& summaryChooser();

void runBehindProgress(QWidget* window, process::RecordProcess* p, std::function<void(bool)> ended);

} // namespace exchange
