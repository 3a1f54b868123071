#include "shared/archive/ArchiveWindows.h"

#include "data/Context.h"
#include "data/Exclusive.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/runtime/Runtime.h"
#include "shared/archive/Archive.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/routine/Routine.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <optional>

namespace archive {

namespace {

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

    void progress(int percent, const QString& text)
    {
        overall->setValue(percent);
        file->setValue(percent);
        inHand->setText(text);
    }
};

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
    if (ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) != files::Level::Benign)
        return;
    ctx.SET.DRIVELETTER = name.trimmed();
    if (ctx.Access.SetUp.tryUpdate() != files::Level::Benign)
        errs().show(QStringLiteral("The name of the archive could not be kept: %1").arg(QString::fromStdString(ctx.Access.SetUp.errorDetail())),
                    errors::caption::Whoops);
}

runtime::Task pick(dialogs::SmallWindow* w, QLineEdit* entry, bool save)
{
    QPointer<dialogs::SmallWindow> self(w);
    QString start = entry->text().trimmed();
    if (start.isEmpty() || start == QStringLiteral("Select Year to Restore..."))
        start = QDir(w->context().world().workingFolder()).filePath(QStringLiteral("eoy"));
    auto* d = new QFileDialog(nullptr, save ? QStringLiteral("Pick Archive File") : QStringLiteral("Select Data File to Restore..."),
                              start, save ? QStringLiteral("zip (*.zip)") : QStringLiteral("Zip Files (*.zip)"));
    d->setObjectName("ArchivePicker");
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const int r = co_await runtime::ask(d, w);
    const QString chosen = r == QDialog::Accepted && !d->selectedFiles().isEmpty() ? d->selectedFiles().front() : QString();
    delete d;
    if (!self)
        co_return;
    if (save) {
        if (!chosen.isEmpty())
            entry->setText(chosen);
        else if (auto* cancel = self->findChild<QPushButton*>("Cancel"))
            cancel->setFocus();
    } else {
        entry->setText(chosen);
    }
}

// How the other stations are watched; empty: the clock and a sleep.
data::ExclusiveWork::Wait& watchWait()
{
    static data::ExclusiveWork::Wait w;
    return w;
}

data::Stations::Clock& watchClock()
{
    static data::Stations::Clock c;
    return c;
}

} // namespace

bool closeOtherWindows(QWidget* self)
{
    QMdiSubWindow* mine = nullptr;
    for (QWidget* p = self; p && !mine; p = p->parentWidget())
        mine = qobject_cast<QMdiSubWindow*>(p);
    if (!mine || !mine->mdiArea())
        return true;
    bool all = true;
    for (QMdiSubWindow* sub : mine->mdiArea()->subWindowList())
        if (sub != mine && !sub->isHidden() && !sub->close())
            all = false;
    return all;
}

FolderHold::FolderHold(data::Context& ctx, const QString& holder)
{
    files::Connection& conn = ctx.connection();
    data::Library& lib = data::Library::get();
    if (!lib.stations())
        own_ = std::make_unique<data::Stations>(conn, watchClock());
    work_ = std::make_unique<data::ExclusiveWork>(conn, lib.stations() ? *lib.stations() : *own_, holder, watchClock(),
                                                  watchWait());
    beat_.setInterval(std::chrono::seconds(2));
    QObject::connect(&beat_, &QTimer::timeout, &beat_, [this] { work_->beat(); });
}

FolderHold::~FolderHold()
{
    release();
}

bool FolderHold::take()
{
    if (work_->claim() == data::ExclusiveWork::Outcome::Taken)
        return true;
    errs().show(work_->refusal(), errors::caption::ExcuseMe);
    return false;
}

void FolderHold::keepBeating()
{
    beat_.start();
}

void FolderHold::release()
{
    beat_.stop();
    work_->release();
}

void FolderHold::setWatch(data::ExclusiveWork::Wait wait, data::Stations::Clock clock)
{
    watchWait() = std::move(wait);
    watchClock() = std::move(clock);
}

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
    w->onOk = [w, &ctx, p]() mutable {
        const QString name = p.name->text().trimmed();
        p.progress(0, QString::fromLatin1(DatabaseEntry));
        QString why;
        bool ok;
        {
            runtime::WaitCursor busy;
            ok = backup(ctx.connection(), name, &why);
        }
        if (!ok) {
            p.progress(0, QString());
            errs().show(QStringLiteral("Error: %1").arg(why), QString(), errors::Icon::Exclamation);
            return false;
        }
        p.progress(100, QString::fromLatin1(DatabaseEntry));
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
        const bool replace = errs().show(QStringLiteral("Do you wish to Restore all Data Files?"), errors::caption::ExcuseMe,
                                         errors::Icon::Exclamation, errors::Yes | errors::No, errors::Yes) == errors::Yes;
        if (!closeOtherWindows(w)) {
            errs().show(QStringLiteral("The other windows could not all be closed; nothing was restored."),
                        errors::caption::ExcuseMe);
            return false;
        }
        files::Connection& conn = ctx.connection();
        FolderHold hold(ctx, QStringLiteral("the restore on %1").arg(QSysInfo::machineHostName()));
        Restored done;
        QString why;
        {
            runtime::WaitCursor busy;
            if (!hold.take())
                return false;
            p.progress(0, QString::fromLatin1(DatabaseEntry));
            done = restore(conn, name, replace, &why);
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
