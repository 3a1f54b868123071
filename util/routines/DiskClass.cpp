/*
 * Handles files and folders through Qt and reads or writes whole files as byte blocks. vsDiskClass
 * resolves relative names against a current folder of its own, which can be changed, saved and
 * restored without touching the process; vsDiskFileIOClass uses the working folder of the current
 * world on each call. Paths are taken apart by one splitter, on which wildcard walks and copy
 * targets both rely. Failures come back as return values whose sense differs between methods, so
 * check each one before relying on it.
 */
#include "util/routines/DiskClass.h"

#include "platform/files/Types.h"
#include "platform/picture/Date.h"
#include "platform/world/World.h"
#include "util/routines/Crc32.h"
#include "util/routines/StringClass.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <limits>

namespace util {

namespace {

using S = vsStringClass;

// Files are searched and summed in pieces of this size, so a large file is not held in memory at
// once.
constexpr qint64 RecordSize = 65535;

QString inWorkingFolder(const QString& name)
{
    const QString n = files::clip(name);
    if (n.isEmpty() || QDir::isAbsolutePath(n))
        return n;
    return QDir(platform::World::current().workingFolder()).absoluteFilePath(n);
}

struct PathParts {
    QString folder, name, extension;
};

// The folder keeps its closing slash, and only the last dot separates the extension:
// "/srv/a.tar.gz" gives "/srv/", "a.tar" and "gz". A dot in first place does not count, so
// ".profile" is all name.
PathParts split(const QString& path)
{
    PathParts p;
    const qsizetype slash = path.lastIndexOf(u'/');
    p.folder = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot > 0) {
        p.name = file.left(dot);
        p.extension = file.mid(dot + 1);
    } else {
        p.name = file;
    }
    return p;
}

}  // namespace

vsDiskClass::vsDiskClass() : folder_(platform::World::current().workingFolder()) {}

qint32 vsDiskClass::SingleFileOp(const QString&, quint8)
{
    return 0;
}

// Calls SingleFileOp for each match in name order and stops at the first result other than 0,
// which it returns. An empty or missing folder gives 0.
qint32 vsDiskClass::MultiFileOp(const QString& mask, bool withFolders, quint8 flag)
{
    const QString m = files::clip(mask);
    QString folderText = GetFilePathOnly(m);
    if (folderText.isEmpty())
        folderText = folder_;
    folderText = S::TrailingSlash(folderText);
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    if (withFolders)
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    // The names are collected before the first operation, so an operation that removes or renames
    // files does not disturb the walk.
    const QStringList names = QDir(absolute(folderText)).entryList({GetFileSplit(m, 5)}, filters, QDir::Name);
    for (const QString& name : names) {
        if (const qint32 r = SingleFileOp(folderText + name, flag))
            return r;
    }
    return 0;
}

QString vsDiskClass::GetFileSplit(const QString& path, int part)
{
    const QString p = files::clip(path);
    if (p.isEmpty())
        return {};
    const PathParts parts = split(p);
    switch (part) {
    case 1: return {};
    case 2: return parts.folder;
    case 3: return parts.name;
    case 4: return parts.extension;
    case 5: return parts.extension.isEmpty() ? parts.name : parts.name + u'.' + parts.extension;
    // Without a drive there is no ":" before the folder either.
    case 6: return parts.folder;
    default: return {};
    }
}

namespace {
// The single-part operations take a path that may stand in double quotes.
QString unquotedPart(const QString& path, int part)
{
    // Works on a copy, because StripQuotes changes its argument.
    QString p = path;
    S::StripQuotes(p);
    return vsDiskClass::GetFileSplit(p, part);
}
}  // namespace

QString vsDiskClass::GetFileDriveOnly(const QString& path) { return unquotedPart(path, 1); }

QString vsDiskClass::GetFilePathOnly(const QString& path) { return unquotedPart(path, 6); }

QString vsDiskClass::GetFileNameOnly(const QString& path) { return unquotedPart(path, 3); }

QString vsDiskClass::GetFileExtOnly(const QString& path) { return unquotedPart(path, 4); }

// An empty name stays empty instead of turning into the current folder, which lets FileExists
// answer 0 for it.
QString vsDiskClass::absolute(const QString& name) const
{
    const QString n = files::clip(name);
    if (n.isEmpty() || QDir::isAbsolutePath(n))
        return n;
    return QDir(folder_).absoluteFilePath(n);
}

void vsDiskClass::setCurrentFolder(const QString& folder)
{
    // A relative folder is resolved against the present one: "sub" in "/srv/in" gives
    // "/srv/in/sub". Whether it exists is not checked.
    folder_ = absolute(folder);
}

// Folders count as well as files; CopyFile needs this for its target folder.
qint32 vsDiskClass::FileExists(const QString& name) const
{
    const QString n = absolute(name);
    return !n.isEmpty() && QFileInfo::exists(n) ? 1 : 0;
}

qint32 vsDiskClass::GetFileSize(const QString& name) const
{
    const QFileInfo f(absolute(name));
    // Sizes beyond 2147483647 are reported as that number. A missing file gives 0, just like an
    // empty one.
    return f.exists() ? qint32(std::min<qint64>(f.size(), std::numeric_limits<qint32>::max())) : 0;
}

qint32 vsDiskClass::GetFileDate(const QString& name) const
{
    const QFileInfo f(absolute(name));
    return f.exists() ? picture::fromQDate(f.lastModified().date()) : 0;
}

qint32 vsDiskClass::GetFileTime(const QString& name) const
{
    const QFileInfo f(absolute(name));
    return f.exists() ? picture::fromQTime(f.lastModified().time()) : 0;
}

// Builds the value from bits: 0x01 not writable, 0x02 name starting with a dot, 0x10 folder. A
// read-only folder named ".x" gives 0x13, and -1 means that nothing is there.
qint32 vsDiskClass::GetAttributes(const QString& name) const
{
    const QFileInfo f(absolute(name));
    if (!f.exists())
        return -1;
    qint32 a = 0;
    if (!f.isWritable())
        a |= 0x01;
    if (f.fileName().startsWith(u'.'))
        a |= 0x02;
    if (f.isDir())
        a |= 0x10;
    return a;
}

bool vsDiskClass::SetAttributes(const QString& name, qint32 attributes) const
{
    const QString n = absolute(name);
    QFile f(n);
    if (!f.exists())
        return false;
    QFileDevice::Permissions p = f.permissions();
    constexpr QFileDevice::Permissions write = QFileDevice::WriteOwner | QFileDevice::WriteUser;
    // Only bit 0x01 is looked at. Setting it takes write permission from everyone, while clearing
    // it gives the permission back to the owner and user alone.
    p = (attributes & 0x01) ? (p & ~(write | QFileDevice::WriteGroup | QFileDevice::WriteOther)) : (p | write);
    return f.setPermissions(p);
}

qint32 vsDiskClass::RenameFile(const QString& from, const QString& to) const
{
    // 0 means success here, unlike in RemoveFile. An existing target is not overwritten, since
    // QFile::rename refuses it.
    return QFile::rename(absolute(from), absolute(to)) ? 0 : 1;
}

bool vsDiskClass::CopyFile(const QString& source, const QString& target, bool overwrite) const
{
    const QString src = files::clip(source);
    if (src.isEmpty())
        return false;
    // An empty target means the current folder, and a target ending in a slash takes the source's
    // file name: "/in/a.txt" to "/out/" becomes "/out/a.txt". Without the slash, "out" is read as
    // the file name.
    QString to = files::clip(target).isEmpty() ? S::TrailingSlash(folder_) : files::clip(target);
    if (GetFileNameOnly(to).isEmpty())
        to = S::TrailingSlash(to) + GetFileSplit(src, 5);
    const QString folder = GetFilePathOnly(to);
    // A folder that was missing cannot hold an old target, so the overwrite question arises only
    // in the other branch.
    if (!folder.isEmpty() && !FileExists(folder)) {
        if (!CreateFolder(folder))
            return false;
    } else if (FileExists(to)) {
        // QFile::copy does not replace an existing file, so the old one has to go first.
        if (!overwrite || RemoveFile(to) == 0)
            return false;
    }
    return QFile::copy(absolute(src), absolute(to));
}

bool vsDiskClass::MoveFile(const QString& source, const QString& target, bool overwrite) const
{
    // False can also mean that the copy was made but the source could not be removed.
    return CopyFile(source, target, overwrite) && RemoveFile(source) == 1;
}

qint32 vsDiskClass::RemoveFile(const QString& name) const
{
    const QString n = absolute(name);
    QFile::remove(n);
    // Success is judged by the file being gone, so removing one that never existed also gives 1.
    return QFileInfo::exists(n) ? 0 : 1;
}

bool vsDiskClass::CreateFolder(const QString& path) const
{
    const QString p = S::NoTrailingSlash(path.trimmed());
    if (p.isEmpty())
        return false;
    const QString a = absolute(p);
    QDir().mkpath(a);
    // mkpath also creates missing parents, and testing the result makes an existing folder count
    // as success.
    return QFileInfo(a).isDir();
}

qint32 vsDiskClass::RemoveFolder(const QString& path) const
{
    const QString p = S::NoTrailingSlash(path.trimmed());
    if (p.isEmpty())
        return 0;
    const QString a = absolute(p);
    // rmdir removes empty folders only. A folder with contents, or a plain file of that name,
    // stays and gives 0; a path that does not exist gives 1.
    if (QFileInfo(a).isDir())
        QDir().rmdir(a);
    return QFileInfo::exists(a) ? 0 : 1;
}

// A path that is missing or has no valid storage gives "1". Otherwise the file system type decides
// first, then the device and mount point, and whatever is left is "Fixed".
QString vsDiskClass::GetDriveType(const QString& mountPoint)
{
    const QString p = files::clip(mountPoint);
    if (p.isEmpty() || !QFileInfo::exists(p))
        return QStringLiteral("1");
    const QStorageInfo storage(p);
    if (!storage.isValid())
        return QStringLiteral("1");
    const QByteArray type = storage.fileSystemType().toLower();
    static const QByteArray network[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs"};
    if (std::find(std::begin(network), std::end(network), type) != std::end(network))
        return QStringLiteral("Network");
    if (type == "iso9660" || type == "udf")
        return QStringLiteral("CD-ROM");
    if (type == "tmpfs" || type == "ramfs")
        return QStringLiteral("RAM");
    if (storage.device().startsWith("/dev/sd") && storage.rootPath().startsWith(QStringLiteral("/media/")))
        return QStringLiteral("Removable");
    return QStringLiteral("Fixed");
}

void vsDiskClass::SavePath()
{
    // There is one saved place, so a second save replaces the first.
    SavedPath_ = folder_;
}

void vsDiskClass::RestorePath()
{
    if (SavedPath_.isEmpty())
        return;
    folder_ = SavedPath_;
    // Clearing it makes a second restore without a new save do nothing.
    SavedPath_.clear();
}

bool vsDiskFileIOClass::IsTextInFile(const QString& fileName, const QString& text, bool nocase) const
{
    QFile f(inWorkingFolder(fileName));
    QByteArray needle = text.toUtf8();
    if (needle.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    if (nocase)
        needle = needle.toUpper();
    // Each record is searched together with the end of the one before, so a
    // text that straddles two records is found.
    QByteArray window;
    while (!f.atEnd()) {
        QByteArray record = f.read(RecordSize);
        if (record.isEmpty())
            return false;
        window += nocase ? record.toUpper() : record;
        if (window.contains(needle))
            return true;
        // One byte less than the text is the most that an unfinished match can have at the end of
        // a record: for 5 bytes, 4 are kept. A one-byte text keeps nothing.
        window = window.right(needle.size() - 1);
    }
    return false;
}

quint32 vsDiskFileIOClass::GetDosFileCRC(const QString& fileName) const
{
    QFile f(inWorkingFolder(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    quint32 crc = 0;
    while (!f.atEnd()) {
        const QByteArray record = f.read(RecordSize);
        if (record.isEmpty())
            break;
        // Each result is passed into the next call, so the sum does not depend on the record size.
        crc = crc32(record.constData(), record.size(), crc);
    }
    return crc;
}

std::optional<QByteArray> vsDiskFileIOClass::FileToBuffer(const QString& fileName) const
{
    QFile f(inWorkingFolder(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = f.size();
    QByteArray block = f.readAll();
    // An empty file counts as a failure here, unlike in FileToBlob; comparing sizes catches a
    // short read.
    if (block.isEmpty() || block.size() != size)
        return std::nullopt;
    return block;
}

qint32 vsDiskFileIOClass::BufferToFile(const QByteArray& data, const QString& fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the old contents in place.
    QSaveFile f(inWorkingFolder(fileName));
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    if (f.write(data) != data.size() || !f.commit())
        return 0;
    return qint32(data.size());
}

qint32 vsDiskFileIOClass::FileToBlob(const QString& fileName, QByteArray& blob) const
{
    // Cleared before anything can fail, so the caller never keeps old bytes after a result of 0.
    blob.clear();
    QFile f(inWorkingFolder(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = f.size();
    QByteArray bytes = f.readAll();
    if (bytes.size() != size)
        return 0;
    blob = std::move(bytes);
    return qint32(size);
}

bool vsDiskFileIOClass::BlobToFile(const QByteArray& blob, const QString& fileName) const
{
    QSaveFile f(inWorkingFolder(fileName));
    // The steps run in this order and stop at the first failure, so commit is reached only after a
    // full write. An empty blob can still succeed.
    return f.open(QIODevice::WriteOnly) && f.write(blob) == blob.size() && f.commit();
}

}  // namespace util
