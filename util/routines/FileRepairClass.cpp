/*
 * Runs one maintenance operation at a time on a data file registered by name, with a small
 * progress window up for as long as the operation lasts. Init empties the register and closes the
 * other windows, AddFile fills the register, and the four public operations all pass their own
 * word to operation, which does the work. There the order is fixed: find the file, take the hold
 * on the folder, check that the table exists, open it exclusively, then branch on the word. A
 * refusal in the steps from the hold to the open is shown to the user and returned as -1.
 */
#include "util/routines/FileRepairClass.h"

#include "data/Library.h"
#include "platform/files/Connection.h"
#include "platform/files/FileManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Window.h"
#include "platform/world/World.h"
#include "shared/archive/FolderHold.h"
#include "shared/maintenance/Maintenance.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace util {

namespace {

// "File Repair": what is being done, to which file, how far.
struct RepairWindow : QWidget {
    // Both are children of the window, so Qt deletes them with it and the pointers must not
    // outlive it.
    QLabel* file;
    QProgressBar* bar;
    explicit RepairWindow(const QString& title)
    {
        setObjectName("FileRepair");
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        auto* working = new QLabel(QStringLiteral("Working"), this);
        working->setObjectName("Working");
        file = new QLabel(this);
        file->setObjectName("FileName");
        bar = new QProgressBar(this);
        bar->setObjectName("Progress");
        bar->setRange(0, 100);
        layout->addWidget(working);
        layout->addWidget(file);
        layout->addWidget(bar);
        setMinimumWidth(320);
        show();
    }
};

errors::ErrorManager& errs()
{
    return *data::Library::get().errors();
}

} // namespace

void FileRepairClass::Init(QWidget* caller)
{
    caller_ = caller;
    Q.clear();
    window::closeOtherWindows(caller);
}

void FileRepairClass::AddFile(files::FileManager& file, const QString& name)
{
    Entry e{&file, name};
    // upper_bound puts a name equal to one already there behind it. The lookup in operation takes
    // the first match, so of two files registered under the same name, the earlier one is used.
    Q.insert(std::upper_bound(Q.begin(), Q.end(), e,
                              [](const Entry& a, const Entry& b) { return a.FD.compare(b.FD, Qt::CaseInsensitive) < 0; }),
             e);
}

long FileRepairClass::Pack(const QString& name)
{
    return operation(QStringLiteral("Pack"), name);
}

long FileRepairClass::Build(const QString& name)
{
    return operation(QStringLiteral("Build"), name);
}

long FileRepairClass::Repair(const QString& name)
{
    return operation(QStringLiteral("Repair"), name);
}

long FileRepairClass::Release(const QString& name)
{
    return operation(QStringLiteral("Release"), name);
}

long FileRepairClass::operation(const QString& word, const QString& name)
{
    // Lives on the stack, so every return below also takes the window off the screen.
    RepairWindow shown(word + ' ' + name);
    auto found = std::find_if(Q.begin(), Q.end(), [&](const Entry& e) { return e.FD.compare(name, Qt::CaseInsensitive) == 0; });
    if (found == Q.end() || !found->F)
        return -1;
    files::FileManager& f = *found->F;
    files::Connection& conn = f.connection();
    shown.file->setText(maintenance::diskPath(conn, f.table()));
    // Shows the reason and yields -1, so that a failing step can report and leave in one
    // statement.
    auto cannotOpen = [&](const QString& why) {
        errs().show(QStringLiteral("Cannot open %1 for %2 operation.  Error: %3.").arg(found->FD, word, why),
                    QStringLiteral("Error"), errors::Icon::Information, errors::Ok);
        return -1L;
    };
    archive::FolderHold hold(conn, caller_, QStringLiteral("the file repair"));
    {
        runtime::WaitCursor busy;
        if (!hold.take())
            return cannotOpen(hold.refusal());
    }
    if (!conn.hasTable(f.table()))
        return cannotOpen(QString::fromStdString(files::errorTitle(files::Status::NoFile)));
    // The mode is exclusive for this one open and goes back to shared before the result is looked
    // at, so a failed open leaves the file manager in shared mode too.
    f.setOpenMode(files::OpenMode::Exclusive);
    const bool opened = f.tryOpen() == files::Level::Benign;
    f.setOpenMode(files::OpenMode::Shared);
    if (!opened)
        return cannotOpen(QString::fromStdString(f.errorDetail().empty() ? files::errorTitle(f.status()) : f.errorDetail()));

    QString why;
    long result = 0;
    if (word == QStringLiteral("Pack")) {
        // The file is packed with the database it lives in.
        f.close();
        result = maintenance::pack(conn, &why) ? 0 : -1;
    } else if (word == QStringLiteral("Build")) {
        const std::vector<maintenance::Index> keys = maintenance::indexesOf(conn, f.table());
        // Stops at the first index that cannot be rebuilt. The bar shows the share already
        // finished: with three keys it reads 0, 33 and 66, and the 100 comes after the branches. A
        // table without indexes counts as done.
        for (std::size_t i = 0; i < keys.size() && result == 0; ++i) {
            shown.file->setText(keys[i].key);
            shown.bar->setValue(int(i * 100 / keys.size()));
            hold.beat();
            result = maintenance::rebuildIndex(conn, keys[i], &why) ? 0 : -1;
        }
        f.close();
    } else if (word == QStringLiteral("Release")) {
        f.close();
        if (!maintenance::release(conn, hold.stations(), platform::World::current(), &why)) {
            errs().show(QStringLiteral("Cannot retrieve record in %1 for %2 operation.  Error: %3.").arg(found->FD, word, why),
                        QStringLiteral("Error"), errors::Icon::Exclamation, errors::Ok);
            result = -1;
        }
    } else {
        // Any word but the three above means Repair. The file is closed first because the salvage
        // works on the whole connection, and its outcome is passed on as the result.
        f.close();
        const maintenance::Repair r = maintenance::repair(conn);
        result = long(r.outcome);
    }
    shown.bar->setValue(100);
    hold.release();
    return result;
}

} // namespace util
