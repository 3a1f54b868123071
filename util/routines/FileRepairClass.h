#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace files {
class FileManager;
}

namespace util {

// Packs, rebuilds the keys of, repairs or releases what dead stations held in
// registered data files, while a small window shows what is being done. The
// work needs the data folder to itself: the program's other windows are
// closed first, each through its own close, and while one stays open (its
// operator kept unsaved changes) no operation runs.
class FileRepairClass {
public:
    struct Entry {
        files::FileManager* F = nullptr;
        QString FD; // the name the file is registered under
    };

    // Closes the program's other windows; `caller` (kept open) is the window
    // that works with this object, if any.
    void Init(QWidget* caller = nullptr);
    // Registers the file under the name (kept in name order).
    void AddFile(files::FileManager& file, const QString& name);
    // 0 done; -1 the name is not registered, the file or the folder could not
    // be had, or the work failed. Repair: the salvage's outcome (0 done).
    long Pack(const QString& name);
    long Build(const QString& name);
    long Repair(const QString& name);
    long Release(const QString& name);
    void Kill() { Q.clear(); }

    std::vector<Entry> Q;
    long ProgressFeq = 0, ProgressHigh = 0, ProgressNow = 0;

private:
    long operation(const QString& word, const QString& name);
    QPointer<QWidget> caller_;
};

} // namespace util
