/*
 * Writes, checks, lists and unpacks zip archives through libzip, with a text in error when one of
 * these fails. New archives and unpacked files are built under a temporary name beside their
 * target and renamed at the end, so a failure on the way leaves an earlier file as it was. Writing
 * reads the finished archive back before naming it; unpacking first weighs the declared size
 * against the packed size and the free room. Both pass entries through one reader that holds them
 * to their checksum and declared size.
 */
#include "platform/zip/Zip.h"

#include "platform/world/KillPoint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>

#include <zip.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace zipfile {

namespace {

QString archiveError(zip_t* z)
{
    return QString::fromUtf8(zip_strerror(z));
}

QString openError(int code)
{
    // A failed zip_open leaves no handle to ask, only a code, so an error object is built from it.
    // The text is copied out before zip_error_fini frees it.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

struct Closer {
    void operator()(zip_t* z) const
    {
        // Discarding closes without writing anything, which suits the archives held this way: they
        // are opened read-only.
        if (z)
            zip_discard(z);
    }
};
using Archive = std::unique_ptr<zip_t, Closer>;

Archive openForReading(const QString& archive, QString* error)
{
    int code = 0;
    // ZIP_CHECKCONS has libzip run stricter consistency checks on the archive and refuse it at
    // opening if they fail.
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        *error = QStringLiteral("The archive %1 could not be read: %2").arg(archive, openError(code));
    return Archive(z);
}

// Reads the entry whole through `sink` (null: only read), checking its
// checksum at the end and that it unpacks to the `declared` bytes. A sink
// that refuses stops the reading: false, `error` left to the sink's caller.
bool readEntry(zip_t* z, const QString& archive, const QString& name, qint64 declared,
               const std::function<bool(const char*, qint64)>& sink, QString* error)
{
    zip_file_t* in = zip_fopen(z, name.toUtf8().constData(), 0);
    if (!in) {
        *error = QStringLiteral("The archive %1 holds no %2.").arg(archive, name);
        return false;
    }
    std::vector<char> buffer(256 * 1024);
    qint64 read = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
        if (got < 0) {
            *error = QStringLiteral("The archive %1 is damaged: %2").arg(archive, QString::fromUtf8(zip_file_strerror(in)));
            zip_fclose(in);
            return false;
        }
        if (got == 0)
            break;
        read += got;
        // Tested before the sink gets the bytes: with 100 declared, a chunk that brings the total
        // to 101 is refused and none of it is written.
        if (read > declared) {
            *error = QStringLiteral("The archive %1 is damaged: %2 unpacks to more than the %3 bytes it declares.")
                         .arg(archive, name)
                         .arg(declared);
            zip_fclose(in);
            return false;
        }
        if (sink && !sink(buffer.data(), got)) {
            zip_fclose(in);
            return false;
        }
    }
    // The checksum is compared when the entry is closed after reading it all.
    if (const int rc = zip_fclose(in); rc != 0) {
        *error = QStringLiteral("The archive %1 is damaged: %2").arg(archive, openError(rc));
        return false;
    }
    // Only too few bytes can show up here; too many were refused in the loop.
    if (read != declared) {
        *error = QStringLiteral("The archive %1 is damaged: %2 unpacks to %3 of the %4 bytes it declares.")
                     .arg(archive, name)
                     .arg(read)
                     .arg(declared);
        return false;
    }
    return true;
}

// The file is the one opened, while messages about its entries name the archive, so the operator
// reads the final name and not the temporary one.
bool readBackAs(const QString& file, const QString& archive, QString* error)
{
    Archive z = openForReading(file, error);
    if (!z)
        return false;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry without a stated size or name cannot be checked, so it counts as a failure.
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            !(st.valid & ZIP_STAT_NAME)) {
            *error = QStringLiteral("The archive %1 could not be read back: %2").arg(archive, archiveError(z.get()));
            return false;
        }
        if (!readEntry(z.get(), archive, QString::fromUtf8(st.name), qint64(st.size), nullptr, error))
            return false;
    }
    return true;
}

} // namespace

bool readBack(const QString& archive, QString* error)
{
    return readBackAs(archive, archive, error);
}

QString hostTag(const QString& host)
{
    // Other characters than ASCII letters and digits become underscores, so that the tag fits in a
    // file name: pc-1.home gives pc_1_home.
    return QString(host).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
}

QString ownerTag()
{
    // Process number and host together, as in 4711@pc_1, keep apart the temporary files of several
    // programs working in one shared folder.
    return QStringLiteral("%1@%2").arg(QCoreApplication::applicationPid()).arg(hostTag(QSysInfo::machineHostName()));
}

bool write(const QString& archive, const std::vector<Entry>& entries, int level, QString* error,
           const std::function<bool(QString*)>& beforeNaming)
{
    const QString temporary = archive + QStringLiteral(".part-") + ownerTag();
    // A process that died may have left a file under the same number and host.
    QFile::remove(temporary);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        *error = QStringLiteral("The archive %1 could not be written: %2").arg(archive, openError(code));
        return false;
    }
    // For use only while the archive is still open: it discards the handle, which a successful
    // zip_close has already freed.
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("The archive %1 could not be written: %2").arg(archive, why);
        zip_discard(z);
        QFile::remove(temporary);
        return false;
    };
    // The packing takes place inside zip_close, so this callback runs there, as the progress
    // advances by about a quarter.
    zip_register_progress_callback_with_state(
        z, 0.25, [](zip_t*, double, void*) { platform::killPoint("zip.writing"); }, nullptr, nullptr);
    for (const Entry& e : entries) {
        // The file's contents are not read until zip_close, so each source file must stay in place
        // until then.
        zip_source_t* src = zip_source_file(z, QFile::encodeName(e.file).constData(), 0, -1);
        if (!src)
            return fail(archiveError(z));
        // With ZIP_FL_OVERWRITE a name given twice does not fail: the later file takes the earlier
        // one's place.
        const zip_int64_t at = zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (at < 0) {
            // The archive owns the source only once the adding succeeds; after a failure it must
            // be freed here.
            zip_source_free(src);
            return fail(archiveError(z));
        }
        if (zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0)
            return fail(archiveError(z));
    }
    // The archive holds the books whole, card numbers included: the zip
    // writer's own scratch file, and so the archive, is its owner's alone.
    const mode_t mask = ::umask(077);
    const int closed = zip_close(z);
    ::umask(mask);
    // A failed zip_close leaves the handle open, so fail() may still discard it.
    if (closed != 0)
        return fail(archiveError(z));
    platform::killPoint("zip.written");
    // What the disk holds is what was packed: a write that went wrong is
    // found now, not on the day the archive is restored.
    if (QString e; !readBackAs(temporary, archive, &e)) {
        QFile::remove(temporary);
        *error = QStringLiteral("The archive %1 could not be written: %2").arg(archive, e);
        return false;
    }
    // Called once the new archive has passed its check but before the old one is replaced: a
    // refusal keeps the old one, and the callback fills in error itself.
    if (beforeNaming && !beforeNaming(error)) {
        QFile::remove(temporary);
        return false;
    }
    // rename() replaces an existing archive in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(archive).constData()) != 0) {
        QFile::remove(temporary);
        *error = QStringLiteral("The archive %1 could not be written: %2").arg(archive, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

bool list(const QString& archive, QStringList* names, QString* error, QStringList* links)
{
    Archive z = openForReading(archive, error);
    if (!z)
        return false;
    // Emptied only after the archive has opened; a failure further on leaves the names read so
    // far.
    names->clear();
    if (links)
        links->clear();
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (!name || (links && zip_file_get_external_attributes(z.get(), zip_uint64_t(i), 0, &system, &attributes) != 0)) {
            *error = QStringLiteral("The archive %1 could not be read: %2").arg(archive, archiveError(z.get()));
            return false;
        }
        names->append(QString::fromUtf8(name));
        // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 shifted by 16 is
        // 0120777, a symbolic link. For other systems those bits mean something else.
        if (links && system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16))
            links->append(names->back());
    }
    return true;
}

bool safeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(':'))
        return false;
    const QStringList parts = name.split('/');
    // Only a whole part counts: a/../b is refused, a..b passes.
    for (const QString& p : parts)
        if (p == QStringLiteral(".."))
            return false;
    return true;
}

bool extract(const QString& archive, const QString& name, const QString& file, QString* error)
{
    Archive z = openForReading(archive, error);
    if (!z)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z.get(), name.toUtf8().constData(), 0, &st) != 0) {
        *error = QStringLiteral("The archive %1 holds no %2.").arg(archive, name);
        return false;
    }
    // Here -1 stands for a size the archive does not state. Both sizes are needed for the ratio
    // test below.
    const qint64 declared = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
    const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : -1;
    if (declared < 0 || packed < 0) {
        *error = QStringLiteral("The archive %1 does not say how large %2 is.").arg(archive, name);
        return false;
    }
    // Smaller entries skip the ratio test. A packed size of 0 counts as 1, which makes the limit
    // MostPackedRatio bytes, and the product is taken in double so that it cannot overflow.
    if (declared >= SmallestSuspect && double(declared) > MostPackedRatio * double(std::max<qint64>(packed, 1))) {
        *error = QStringLiteral("The archive %1 is refused: %2 would unpack from %3 to %4 bytes, "
                                "more than any data file of ours (an archive built to fill the disk).")
                     .arg(archive, name)
                     .arg(packed)
                     .arg(declared);
        return false;
    }
    // The folder is asked, since the file itself may not exist yet.
    QStorageInfo room(QFileInfo(file).absolutePath());
    room.refresh();
    // Where the free space is not known, this test is passed over and a full disk shows up in the
    // writing.
    if (room.isValid() && room.bytesAvailable() >= 0 && declared > room.bytesAvailable()) {
        *error = QStringLiteral("There is no room to restore %1: it needs %2 bytes and %3 has %4 bytes free.")
                     .arg(name)
                     .arg(declared)
                     .arg(QFileInfo(file).absolutePath())
                     .arg(room.bytesAvailable());
        return false;
    }
    // A scratch copy: written under a temporary name, then renamed, but not
    // synced, since whatever takes it from there makes it last.
    const QString temporary = file + QStringLiteral(".part-") + ownerTag();
    QFile out(temporary);
    // The mask takes away the rights of group and others: a mode of 0666 becomes 0600. It holds
    // for the whole process, so it is put back right after the opening.
    const mode_t mask = ::umask(077);
    bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ::umask(mask);
    auto failWriting = [&] {
        // Taken before close(), which clears the error text.
        const QString why = out.error() == QFileDevice::ResourceError ? QStringLiteral("the disk is full")
                                                                      : out.errorString();
        *error = QStringLiteral("%1 could not be written: %2").arg(file, why);
        out.close();
        QFile::remove(temporary);
        return false;
    };
    if (!written)
        return failWriting();
    // The flag tells the two failures apart: false means the disk refused the bytes, still true
    // means the archive was at fault and readEntry has already filled in error.
    if (!readEntry(z.get(), archive, name, declared,
                   [&](const char* bytes, qint64 n) { return written = out.write(bytes, n) == n; }, error)) {
        if (!written)
            return failWriting();
        out.close();
        QFile::remove(temporary);
        return false;
    }
    // QFile buffers what it writes, so a full disk may show only here; close() returns nothing to
    // test.
    if (!out.flush())
        return failWriting();
    out.close();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()) != 0) {
        *error = QStringLiteral("%1 could not be written: %2").arg(file, QString::fromLocal8Bit(strerror(errno)));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace zipfile
