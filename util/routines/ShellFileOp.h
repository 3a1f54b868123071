#pragma once

#include <QByteArray>
#include <QString>

namespace util {

// Copies, moves, renames, deletes and recycles lists of files with
// wildcards, and lets the user pick a folder. Names are separated by a zero
// byte in the lists; relative names are in the working folder.
class SysShFileOpClass {
public:
    enum Func : quint32 { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };
    enum Flag : qint32 {
        FOF_RENAMEONCOLLISION = 0x08,
        FOF_NOCONFIRMATION = 0x10,
        FOF_ALLOWUNDO = 0x40,
        FOF_FILESONLY = 0x80,
        FOF_NOCONFIRMMKDIR = 0x200,
        FOF_NOERRORUI = 0x400,
    };

    struct FileOpBlock {
        quintptr Hwnd = 0; // the active window's id
        quint32 wFunc = 0;
        qint32 fFlags = 0;
        qint32 fAnyOperationsAborted = 0;
    };

    bool Initialized = false;
    QByteArray Source;
    QByteArray Target;
    QByteArray ProgressTitle;
    FileOpBlock FileOp;

    void Init(bool renameOnCollision);
    void Kill() {}
    void Assign(const QString& source, const QString& target);
    static void ConvertMulti(QString& list);

    // 0 on success, else the errno of the first failure.
    qint32 Copy(const QString& source, const QString& target);
    qint32 Move(const QString& source, const QString& target);
    qint32 Rename(const QString& source, const QString& target);
    // To the trash when toRecycleBin, for good otherwise; the choice stays
    // for the object's later operations.
    qint32 Delete(const QString& files, bool toRecycleBin);
    qint32 Recycle(const QString& files) { return Delete(files, true); }
    void EmptyRecycleBin() {}

    QString GetFolder(const QString& title, const QString& startFolder, qint32 browseFlags);
    QString GetFolder(const QString& title);
    void FolderDialog(const QString& title, QString& folder, qint32 browseFlags);

private:
    qint32 run(quint32 func);
};

} // namespace util
