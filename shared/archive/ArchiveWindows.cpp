/*
 * Builds the backup and the restore window and registers both by name. Each window lays out the
 * same controls through one shared function, fills in a proposed archive name and hangs its work
 * on the window's onOk. The file picker only changes the text of the entry; the name is read from
 * there when the work starts. The backup or restore then runs in one synchronous call, its outcome
 * is shown to the operator, and after success the name is written to the setup record, where a
 * later restore window picks it up.
 */
#include "shared/archive/ArchiveWindows.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/runtime/Runtime.h"
#include "shared/archive/Archive.h"
#include "shared/archive/FolderHold.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/routine/Routine.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>


namespace archive {

namespace {

// The pointer is dereferenced unchecked, so the library must have its error manager before either
// window is built.
errors::ErrorManager& errs()
{
    return *data::Library::get().errors();
}

// The controls both windows share, in their order.
struct Parts {
    QPushButton* pick = nullptr;
    QLineEdit* name = nullptr;
    QProgressBar* overall = nullptr;
    QLabel* inHand = nullptr;
    QProgressBar* file = nullptr;

    // Both bars get the same value because one database file is the whole job. The callers pass
    // only 0 and 100, so the bars jump from empty to full with no steps between.
    void progress(int percent, const QString& text)
    {
        overall->setValue(percent);
        file->setValue(percent);
        inHand->setText(text);
    }
};

// Builds the controls as children of the window, which owns them; the returned Parts holds plain
// pointers that are good only while the window lives. The entry's object name differs between the
// two windows, the rest are the same. The button row has to be added before the tips are set,
// since the Cancel button is looked up by its object name among the window's children.
Parts layOut(dialogs::SmallWindow* w, const QString& entryName, const QString& pickTip, const QString& startTip,
             const QString& cancelTip)
{
    Parts p;
    auto* grid = new QGridLayout;
    p.pick = new QPushButton(QStringLiteral("&Data File"), w);
    p.pick->setObjectName("DataFile");
    p.pick->setToolTip(pickTip);
    p.name = new QLineEdit(w);
    p.name->setObjectName(entryName);
    p.name->setMaxLength(255);
    p.name->setMinimumWidth(360);
    w->watchEntry(p.name);
    grid->addWidget(p.pick, 0, 0);
    grid->addWidget(p.name, 0, 1);
    p.overall = new QProgressBar(w);
    p.overall->setObjectName("Progress");
    p.inHand = new QLabel(w);
    p.inHand->setObjectName("InHand");
    p.file = new QProgressBar(w);
    p.file->setObjectName("FileProgress");
    for (QProgressBar* b : {p.overall, p.file}) {
        b->setRange(0, 100);
        b->setValue(0);
    }
    auto* layout = new QVBoxLayout(w);
    layout->addLayout(grid);
    layout->addWidget(p.overall);
    layout->addWidget(p.inHand);
    layout->addWidget(p.file);
    layout->addLayout(w->buttonRow(QStringLiteral("&Start"), QStringLiteral("&Cancel"), true));
    w->okButton()->setObjectName("Start");
    w->okButton()->setToolTip(startTip);
    if (auto* cancel = w->findChild<QPushButton*>("Cancel"))
        cancel->setToolTip(cancelTip);
    return p;
}

// Stores the archive's name in SetUp record 1 as the one the next restore offers.
void rememberArchive(data::Context& ctx, const QString& name)
{
    ctx.SET.RECORDNO = 1;
    // Without a setup record the name is silently not kept; only a failed update is reported.
    // Either way the backup or restore that came before still counts as done.
    if (ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) != files::Level::Benign)
        return;
    ctx.SET.DRIVELETTER = name.trimmed();
    if (ctx.Access.SetUp.tryUpdate() != files::Level::Benign)
        errs().show(QStringLiteral("The name of the archive could not be kept: %1").arg(QString::fromStdString(ctx.Access.SetUp.errorDetail())),
                    errors::caption::Whoops);
}

// Runs the picker as a coroutine: the click handler returns at the first wait and the rest resumes
// when the dialog is answered. The window may be gone by then, so it is watched through a
// QPointer, and `entry`, its child, must not be touched until that pointer has been tested.
runtime::Task pick(dialogs::SmallWindow* w, QLineEdit* entry, bool save)
{
    QPointer<dialogs::SmallWindow> self(w);
    QString start = entry->text().trimmed();
    // An empty entry, or one still holding the year-end prompt, is no path, so the dialog opens in
    // the eoy folder under the working folder. Any other text is used as the starting path as it
    // stands.
    if (start.isEmpty() || start == QStringLiteral("Select Year to Restore..."))
        start = QDir(w->context().world().workingFolder()).filePath(QStringLiteral("eoy"));
    auto* d = new QFileDialog(nullptr, save ? QStringLiteral("Pick Archive File") : QStringLiteral("Select Data File to Restore..."),
                              start, save ? QStringLiteral("zip (*.zip)") : QStringLiteral("Zip Files (*.zip)"));
    d->setObjectName("ArchivePicker");
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const int r = co_await runtime::ask(d, w);
    const QString chosen = r == QDialog::Accepted && !d->selectedFiles().isEmpty() ? d->selectedFiles().front() : QString();
    // The dialog was made without a parent, so nothing else deletes it. This comes before the test
    // of the window so that it is freed on both paths.
    delete d;
    if (!self)
        co_return;
    // A cancelled pick differs by mode: for a backup the proposed name stays and the focus moves
    // to Cancel, while for a restore the entry is emptied, as `chosen` is then an empty string.
    if (save) {
        if (!chosen.isEmpty())
            entry->setText(chosen);
        else if (auto* cancel = self->findChild<QPushButton*>("Cancel"))
            cancel->setFocus();
    } else {
        entry->setText(chosen);
    }
}

} // namespace

QWidget* backupWindow(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* w = new dialogs::SmallWindow(ctx, QStringLiteral("Win:ArchiveBackupDataFile"),
                                       QStringLiteral("idh_winarchivedatafiles.htm"));
    w->setWindowTitle(QStringLiteral("Backup Data Files..."));
    w->readSetUp();
    Parts p = layOut(w, QStringLiteral("TARGETARCHIVE"), QStringLiteral("Select Archive File to add Data Files too..."),
                     QStringLiteral("Start Backup of Data Files..."), QStringLiteral("Cancel Backup..."));
    p.name->setText(proposedBackupName(ctx.world(), ctx.world().today()));
    QObject::connect(p.pick, &QPushButton::clicked, w, [w, e = p.name] { pick(w, e, true); });
    // Parts is copied into the handler because the local one ends with this function. The lambda
    // is mutable since progress() is not const and could not be called on a const copy.
    w->onOk = [w, &ctx, p]() mutable {
        const QString name = p.name->text().trimmed();
        p.progress(0, QString::fromLatin1(DatabaseEntry));
        QString why;
        bool ok;
        {
            // The inner block ends the wait cursor before any message is shown.
            runtime::WaitCursor busy;
            ok = backup(ctx.connection(), name, &why);
        }
        if (!ok) {
            p.progress(0, QString());
            errs().show(QStringLiteral("Error: %1").arg(why), QString(), errors::Icon::Exclamation);
            return false;
        }
        p.progress(100, QString::fromLatin1(DatabaseEntry));
        // Written only after the copy is made, so the database inside the archive still carries
        // the earlier name.
        rememberArchive(ctx, name);
        errs().show(QStringLiteral("Your Data Files are Backed Up!"), errors::caption::ExcuseMe, errors::Icon::Information);
        (void)w;
        return true;
    };
    return w;
}

QWidget* restoreWindow(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* w = new dialogs::SmallWindow(ctx, QStringLiteral("Win:ArchiveRestoreDataFile"),
                                       QStringLiteral("idh_winarchivedatafiles.htm"));
    // StartUp 1 selects the year-end form: the entry then starts with the prompt text instead of a
    // path, and the closing message names the archive. With any other value the entry offers the
    // name kept in the setup record, which is why readSetUp() runs before DRIVELETTER is read.
    const bool yearEnd = data::GLO().StartUp == 1;
    const QString yearText = QStringLiteral("Select Year to Restore...");
    w->setWindowTitle(yearEnd ? yearText : QStringLiteral("Restore Data Files..."));
    w->readSetUp();
    Parts p = layOut(w, QStringLiteral("ZIPARCHIVENAME"), QStringLiteral("Select Data File to Restore data from..."),
                     QStringLiteral("Start Restore of Data Files..."), QStringLiteral("Cancel Restore..."));
    p.name->setText(yearEnd ? yearText : ctx.SET.DRIVELETTER.qstr().trimmed());
    errs().show(QStringLiteral("WARNING - Please make sure all tables and network connections are closed."),
                errors::caption::ExcuseMe, errors::Icon::Information);
    QObject::connect(p.pick, &QPushButton::clicked, w, [w, e = p.name] { pick(w, e, false); });
    w->onOk = [w, &ctx, p, yearEnd]() mutable {
        const QString name = p.name->text().trimmed();
        // Answering No does not stop the restore. It goes on with `replace` false, which fills a
        // folder that has no database and otherwise ends in Restored::Kept.
        const bool replace = errs().show(QStringLiteral("Do you wish to Restore all Data Files?"), errors::caption::ExcuseMe,
                                         errors::Icon::Exclamation, errors::Yes | errors::No, errors::Yes) == errors::Yes;
        // This program's other windows close before the data files are replaced, and no other station is in.
        files::Connection& conn = ctx.connection();
        // Claimed only after the question is answered, so the folder is not held while the
        // operator decides. A refusal has already been shown by takeOrShow(), so the handler just
        // returns.
        FolderHold hold(conn, w, QStringLiteral("the restore"));
        if (!hold.takeOrShow())
            return false;
        Restored done;
        QString why;
        {
            runtime::WaitCursor busy;
            p.progress(0, QString::fromLatin1(DatabaseEntry));
            done = restore(conn, name, replace, &why);
            // Released whatever the result, and before the messages below, so that other stations
            // are not kept out until the operator has dismissed them.
            hold.release();
        }
        if (done == Restored::Failed) {
            p.progress(0, QString());
            errs().show(QStringLiteral("Error: %1").arg(why), QString(), errors::Icon::Exclamation);
            return false;
        }
        p.progress(100, QString::fromLatin1(DatabaseEntry));
        if (done == Restored::Kept) {
            errs().show(QStringLiteral("The data folder has data files of its own; they were kept."),
                        errors::caption::ExcuseMe, errors::Icon::Information);
            return true;
        }
        // This has to follow the restore: the setup record is part of the database, so a name
        // stored earlier would be replaced by the one in the archive.
        rememberArchive(ctx, name);
        // The restored settings take effect as after the setup form: pictures, then the frame.
        Win::settingsChanged(ctx);
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.postToFrame(1044);
        rt.postToFrame(1045);
        errs().show(yearEnd ? name + QStringLiteral(" Data Files are Restored!") : QStringLiteral("Your Data Files are Restored!"),
                    errors::caption::ExcuseMe, errors::Icon::Information);
        return true;
    };
    return w;
}

void registerArchiveWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Win:ArchiveBackupDataFile", backupWindow);
    rt.registerProcedure("Win:ArchiveRestoreDataFile", restoreWindow);
}

} // namespace archive
