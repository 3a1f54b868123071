#pragma once

#include "platform/files/FileManager.h"

#include <QObject>
#include <QPointer>

#include <QPushButton>

namespace lists {
class ListFrame;
}

namespace util {

// A file manager that can swap the last key component of a record with that
// of its neighbour in key order, inside one transaction.
class vsTdFileManager : public files::FileManager {
public:
    using files::FileManager::FileManager;

    // Direction 1 swaps with the record before the buffer's, any other with
    // the one after. 0 swapped; 1 the neighbour belongs to another group (a
    // leading component differs); otherwise the failing step's error number
    // (no neighbour, the lock, a write), and nothing is changed.
    int Sequence(int direction, const files::KeyDesc& key);
};

// A list with a Copy button and a double click or Enter that presses the
// window's default button among Select, View and Change.
class vsBrowseClass : public QObject {
public:
    // Adds the Copy button beside the list's own buttons.
    void Init(lists::ListFrame& frame);
    // Rows the list holds now.
    int HasRecords() const;
    // The Copy button's work: a new record with the highlighted one's values.
    void AskCopy();
    // A double click or Enter on the list; true when it pressed a button.
    bool TakeKey();

    QPushButton* CopyControl() const { return copy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<lists::ListFrame> frame_;
    QPointer<QPushButton> copy_;
    // Compared with, never followed: their events also come while the frame
    // is being destroyed, when it must not be touched.
    const QObject* table_ = nullptr;
    const QObject* viewport_ = nullptr;
};

// Writes into an INI file whether files are open, for diagnosis: entry
// "<file> - <section label>" of the procedure's section, "Open" or "Closed".
class DebugFilesClass {
public:
    // A relative INI name lies in the working folder.
    void Init(const QString& iniFileName, const QString& procedure);
    void SetSection(const QString& label) { Sect = label; }
    // An open file's key order starts again from its start.
    void CheckFileState(files::FileManager& file);
    void Kill() {}

    QString IniFileName, Proc, Sect;
};

} // namespace util
