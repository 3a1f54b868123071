/*
 * Carries out copy, move, rename and delete on lists of files and shows the folder picker. An
 * operation runs Init if that has not been done, turns its arguments into zero-separated byte
 * lists through Assign, and hands over to run, which resolves the names and does the file work.
 * Source, Target and FileOp belong to the object, so flags set for one call still hold for the
 * next. Work stops at the first failure, and files already handled stay as they are then.
 */
#include "util/routines/ShellFileOp.h"

#include "platform/files/Types.h"
#include "platform/world/World.h"
#include "util/routines/StringClass.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include <cerrno>

namespace util {

namespace {

QDir currentFolder()
{
    const platform::World* w = platform::World::currentOrNull();
    return QDir(w ? w->workingFolder() : QDir::currentPath());
}

QByteArray asList(const QString& text)
{
    // The cut leaves room for the two closing zeros, so a list takes 4096 bytes at most.
    QByteArray bytes = files::clip(text).toUtf8().left(4094);
    bytes.append('\0').append('\0');
    return bytes;
}

QStringList names(const QByteArray& list)
{
    // Dropping empty parts removes the closing zeros and doubled separators: "a\0\0b\0\0" gives a
    // and b.
    QStringList out;
    for (const QByteArray& part : list.split('\0'))
        if (!part.isEmpty())
            out << QString::fromUtf8(part);
    return out;
}

// The files a name stands for: a wildcard matches files only, a plain name
// what is there (a folder included).
QStringList expand(const QString& name)
{
    const QString path = currentFolder().absoluteFilePath(name);
    const QFileInfo info(path);
    // The link test keeps a link whose target is gone, which exists() alone would report as
    // missing. A plain name with nothing there gives an empty list, not an error.
    if (!info.fileName().contains(u'*') && !info.fileName().contains(u'?'))
        return info.exists() || info.isSymLink() ? QStringList{info.absoluteFilePath()} : QStringList{};
    QStringList out;
    const QDir dir = info.dir();
    for (const QString& n : dir.entryList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        out << dir.absoluteFilePath(n);
    return out;
}

// "name (2).ext", the first free one.
QString freeName(const QString& path)
{
    // Only the last suffix counts as the extension: "a.tar.gz" is tried as "a.tar (2).gz", then
    // "a.tar (3).gz".
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int i = 2;; ++i) {
        const QString candidate = info.dir().absoluteFilePath(QStringLiteral("%1 (%2)%3").arg(base).arg(i).arg(ext));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Copies a file, or creates the folder and calls itself for what is in it, hidden entries
// included. A failure ends the walk and leaves the part copied so far.
bool copyTree(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir())
        return QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    const QDir dir(from);
    for (const QString& n : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!copyTree(dir.absoluteFilePath(n), QDir(to).absoluteFilePath(n)))
            return false;
    return true;
}

// A link to a folder is removed as a link; following it would empty the folder it points to.
bool removeForGood(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
}

} // namespace

// Goes back to the defaults, a copy with undo allowed, so a choice made by an earlier Delete is
// forgotten.
void SysShFileOpClass::Init(bool renameOnCollision)
{
    Initialized = true;
    FileOp = {};
    Source = QByteArray("*.*\0\0", 5);
    Target = Source;
    ProgressTitle.clear();
    if (QWidget* active = QApplication::activeWindow())
        FileOp.Hwnd = quintptr(active->winId());
    FileOp.wFunc = FO_COPY;
    FileOp.fFlags = FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_FILESONLY | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
    if (renameOnCollision)
        FileOp.fFlags |= FOF_RENAMEONCOLLISION;
    FileOp.fAnyOperationsAborted = 0;
}

void SysShFileOpClass::ConvertMulti(QString& list)
{
    if (list.contains(u';') || list.contains(u'|') || list.contains(QChar(0))) {
        // The separators with a blank go first; otherwise "a; b" would leave a name that begins
        // with a blank.
        for (const char* separator : {"| ", "; ", "|", ";"})
            list.replace(QLatin1String(separator), QString(QChar(0)));
        return;
    }
    const QString name = files::clip(list);
    if (name.isEmpty() || name.contains(u'*') || name.contains(u'?') || name.contains(u'/'))
        return;
    // A bare name that names a file here becomes its full path.
    const QString full = currentFolder().absoluteFilePath(name);
    if (QFileInfo::exists(full))
        list = full;
}

void SysShFileOpClass::Assign(const QString& source, const QString& target)
{
    QString s = source, t = target;
    ConvertMulti(s);
    ConvertMulti(t);
    Source = asList(s);
    Target = asList(t);
}

qint32 SysShFileOpClass::Copy(const QString& source, const QString& target)
{
    if (!Initialized)
        Init(false);
    Assign(source, target);
    return run(FO_COPY);
}

qint32 SysShFileOpClass::Move(const QString& source, const QString& target)
{
    if (!Initialized)
        Init(false);
    Assign(source, target);
    return run(FO_MOVE);
}

qint32 SysShFileOpClass::Rename(const QString& source, const QString& target)
{
    if (!Initialized)
        Init(false);
    Assign(source, target);
    return run(FO_RENAME);
}

qint32 SysShFileOpClass::Delete(const QString& files, bool toRecycleBin)
{
    if (!Initialized)
        Init(false);
    if (toRecycleBin)
        FileOp.fFlags |= FOF_ALLOWUNDO;
    else
        FileOp.fFlags &= ~qint32(FOF_ALLOWUNDO);
    Assign(files, files);
    return run(FO_DELETE);
}

qint32 SysShFileOpClass::run(quint32 func)
{
    FileOp.wFunc = func;
    // All patterns are resolved before the first file is touched, so files made by the operation
    // itself are not picked up. A name that matches nothing is skipped as long as another one
    // matches.
    QStringList sources;
    for (const QString& n : names(Source))
        sources << expand(n);
    if (sources.isEmpty())
        return ENOENT;

    if (func == FO_DELETE) {
        for (const QString& s : sources) {
            const bool done = (FileOp.fFlags & FOF_ALLOWUNDO) ? QFile::moveToTrash(s) : removeForGood(s);
            if (!done)
                return EACCES;
        }
        return 0;
    }

    const QStringList targets = names(Target);
    if (targets.size() != 1)
        return EINVAL;
    if (func == FO_RENAME) {
        if (sources.size() != 1)
            return EINVAL;
        // A bare new name stays in the file's folder.
        const QString to = QFileInfo(sources[0]).dir().absoluteFilePath(targets[0]);
        // An existing target is refused here whatever the collision flag says, unlike copy and
        // move, which replace it or find a free name.
        if (QFileInfo::exists(to))
            return EEXIST;
        return QFile::rename(sources[0], to) ? 0 : EACCES;
    }

    const QString to = currentFolder().absoluteFilePath(targets[0]);
    // Several files, or a folder that is there, receive the files into it.
    const bool intoFolder = sources.size() > 1 || QFileInfo(to).isDir();
    if (intoFolder && !QDir().mkpath(to))
        return EACCES;
    for (const QString& s : sources) {
        // Copying "a.txt" into its own folder gives a dest equal to the source. That case must
        // take the free name "a (2).txt", because the last branch would remove the source before
        // it is copied. Other existing targets are removed first, since QFile::copy and
        // QFile::rename do not overwrite.
        QString dest = intoFolder ? QDir(to).absoluteFilePath(QFileInfo(s).fileName()) : to;
        if (QFileInfo(dest).absoluteFilePath() == QFileInfo(s).absoluteFilePath() ||
            (QFileInfo::exists(dest) && (FileOp.fFlags & FOF_RENAMEONCOLLISION)))
            dest = freeName(dest);
        else if (QFileInfo::exists(dest) && !removeForGood(dest))
            return EACCES;
        if (func == FO_COPY) {
            if (!copyTree(s, dest))
                return EACCES;
        } else if (!QFile::rename(s, dest)) {
            return EACCES;
        }
    }
    return 0;
}

QString SysShFileOpClass::GetFolder(const QString& title, const QString& startFolder, qint32 browseFlags)
{
    Q_UNUSED(browseFlags); // the folder picker shows folders only, as flag 1 asks
    QWidget* owner = QApplication::activeWindow();
    return QFileDialog::getExistingDirectory(owner, files::clip(title).left(259), startFolder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

QString SysShFileOpClass::GetFolder(const QString& title)
{
    return GetFolder(title, currentFolder().absolutePath(), 1);
}

void SysShFileOpClass::FolderDialog(const QString& title, QString& folder, qint32 browseFlags)
{
    // A cancelled picker returns an empty string, and folder then keeps its value.
    const QString chosen = GetFolder(title, folder, browseFlags);
    if (!chosen.isEmpty())
        folder = chosen;
}

} // namespace util
