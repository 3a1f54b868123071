/*
 * Helps windows build buttons and lists, ask for a picture or a file, and run a record process
 * behind a progress window. The dialog prompts are coroutines: they suspend while the dialog is
 * open, then call back only if the calling window still exists. The summary chooser is a single
 * value shared by the whole program.
 */
#include "exchange/WindowParts.h"

#include "exchange/Csv.h"
#include "exchange/PictureWindow.h"
#include "platform/process/RecordProcess.h"
#include "platform/window/ProgressWindow.h"

#include "data/Context.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

namespace exchange {

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    return b;
}

void followListSettings(QAbstractItemView* list, const data::SetUp& set)
{
    const bool grid = set.SPREADSHEETSTYLE != 0;
    list->setProperty("gridLines", grid);
    // The selector uses the list's own class name, so a QListWidget gets "QListWidget::item".
    // Without the grid, an empty sheet clears the earlier one.
    list->setStyleSheet(grid ? QStringLiteral("%1::item { border-right: 1px solid palette(mid); border-bottom: 1px solid "
                                              "palette(mid); }")
                                   .arg(QString::fromLatin1(list->metaObject()->className()))
                             : QString());
    list->setVerticalScrollBarPolicy(set.SETSCROLLBAR != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

runtime::Task askPicture(QWidget* caller, QString current, std::function<void(const QString&)> take,
                         std::function<void()> after)
{
    // The window may be destroyed while the dialog is awaited; this pointer then turns null and
    // neither callback runs.
    QPointer<QWidget> self(caller);
    auto* d = new IMPORTEXPORT_ASKPICTURE(current);
    co_await runtime::ask(d, caller);
    const QString answer = d->picture();
    delete d;
    if (!self)
        co_return;
    if (!answer.isEmpty())
        take(answer);
    after();
}

runtime::Task pickFile(QWidget* caller, data::Context& ctx, bool save, std::function<void(const QString&)> then)
{
    QPointer<QWidget> self(caller);
    if (hasFileChooser()) {
        const QString name = chooseFile(ctx, save);
        then(save ? exportFileName(name) : name);
        co_return;
    }
    QFileDialog* d = fileDialog(ctx, save);
    const int r = co_await runtime::ask(d, caller);
    QString name = r == QDialog::Accepted && !d->selectedFiles().isEmpty() ? d->selectedFiles().front() : QString();
    delete d;
    // When saving, the empty name of a cancelled dialog goes through exportFileName too.
    if (save)
        name = exportFileName(name);
    if (self)
        then(name);
}

SummaryChooser& summaryChooser()
{
    static SummaryChooser c;
    return c;
}

void setSummaryChooser(SummaryChooser chooser)
{
    summaryChooser() = std::move(chooser);
}

bool hasSummaryChooser()
{
    // An empty function counts as none; calling one would throw std::bad_function_call.
    return bool(summaryChooser());
}

// The connection is made before start() so that the end cannot be missed. With the window as its
// context, `ended` is not called once the window is gone, and the progress window goes with it as
// its child.
void runBehindProgress(QWidget* window, process::RecordProcess* p, std::function<void(bool)> ended)
{
    auto* progress = new window::ProgressWindow(window);
    progress->setWindowFlag(Qt::Dialog);
    progress->follow(p);
    // Queued: the window and its process go only once the process has returned.
    QObject::connect(
        p, &process::RecordProcess::finished, window,
        [progress, ended = std::move(ended)](bool completed) {
            progress->deleteLater();
            ended(completed);
        },
        Qt::QueuedConnection);
    // The progress window is still a direct child despite its dialog flag, so it has to be left
    // out. Nothing here enables the controls again; `ended` must do so if the window stays open.
    for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != progress)
            w->setEnabled(false);
    progress->show();
    p->start();
}

} // namespace exchange
