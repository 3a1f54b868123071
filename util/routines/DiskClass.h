#pragma once


#include <QByteArray>
#include <QString>

#include <optional>

namespace util {

// Paths taken apart and files tested, copied, moved and removed. Paths use
// "/" and have no drive part; a relative path is taken from the object's own
// current folder (the working folder at first), never the process's.
class vsDiskClass {
public:
    vsDiskClass();
    virtual ~vsDiskClass() = default;

    // The work for one file of MultiFileOp; non-zero stops the walk.
    virtual qint32 SingleFileOp(const QString& fileName, quint8 flag);
    qint32 MultiFileOp(const QString& mask, bool withFolders, quint8 flag);

    // part: 1 drive, 2 folder, 3 name, 4 extension, 5 name.extension, 6 drive and folder.
    static QString GetFileSplit(const QString& path, int part);
    static QString GetFileDriveOnly(const QString& path);
    static QString GetFilePathOnly(const QString& path);
    static QString GetFileNameOnly(const QString& path);
    static QString GetFileExtOnly(const QString& path);

    qint32 FileExists(const QString& name) const;
    qint32 GetFileSize(const QString& name) const;
    qint32 GetFileDate(const QString& name) const;
    qint32 GetFileTime(const QString& name) const;
    // Read-only 0x01, hidden 0x02 (a name starting with "."), folder 0x10;
    // system and archive have no meaning here and read 0. -1: no such file.
    qint32 GetAttributes(const QString& name) const;
    // Only the read-only bit has an effect.
    bool SetAttributes(const QString& name, qint32 attributes) const;
    qint32 RenameFile(const QString& from, const QString& to) const;
    bool CopyFile(const QString& source, const QString& target = {}, bool overwrite = false) const;
    bool MoveFile(const QString& source, const QString& target, bool overwrite) const;
    qint32 RemoveFile(const QString& name) const;
    bool CreateFolder(const QString& path) const;
    qint32 RemoveFolder(const QString& path) const;
    // The kind of file system mounted at the folder: "Removable", "Fixed",
    // "Network", "CD-ROM", "RAM", or "1" when there is none.
    static QString GetDriveType(const QString& mountPoint);
    // No drive letters here.
    static QString GetDriveList() { return {}; }

    void SavePath();
    void RestorePath();

    // The object's own current folder.
    const QString& currentFolder() const { return folder_; }
    void setCurrentFolder(const QString& folder);

    const QString& SavedPath() const { return SavedPath_; }

private:
    QString absolute(const QString& name) const;

    QString folder_;
    QString SavedPath_;
};

// The contents of files; every call opens a file of its own.
class vsDiskFileIOClass {
public:
    bool IsTextInFile(const QString& fileName, const QString& text, bool nocase) const;
    // Does nothing.
    bool ReplaceTextInFile(const QString&, const QString&, const QString&, bool) const { return false; }
    quint32 GetDosFileCRC(const QString& fileName) const;
    // The file's bytes; nullopt when it cannot be read or is empty.
    std::optional<QByteArray> FileToBuffer(const QString& fileName) const;
    // Every byte of data; the number written, 0 on failure.
    qint32 BufferToFile(const QByteArray& data, const QString& fileName) const;
    qint32 FileToBlob(const QString& fileName, QByteArray& blob) const;
    bool BlobToFile(const QByteArray& blob, const QString& fileName) const;
};

}  // namespace util
