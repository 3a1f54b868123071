#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>

namespace zipfile {

namespace {

QString archiveError(zip_t* z)
{
    return QString::fromUtf8(zip_strerror(z));
}

QString openError(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

struct Closer {
    void operator()(zip_t* z) const
    {
        if (z)
            zip_discard(z);
    }
};
using Archive = std::unique_ptr<zip_t, Closer>;

Archive openForReading(const QString& archive, QString* error)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        *error = QStringLiteral("The archive %1 could not be read: %2").arg(archive, openError(code));
    return Archive(z);
}

} // namespace

bool write(const QString& archive, const std::vector<Entry>& entries, int level, QString* error)
{
    const QString temporary = archive + QStringLiteral(".part");
    QFile::remove(temporary);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        *error = QStringLiteral("The archive %1 could not be written: %2").arg(archive, openError(code));
        return false;
    }
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("The archive %1 could not be written: %2").arg(archive, why);
        zip_discard(z);
        QFile::remove(temporary);
        return false;
    };
    for (const Entry& e : entries) {
        zip_source_t* src = zip_source_file(z, QFile::encodeName(e.file).constData(), 0, -1);
        if (!src)
            return fail(archiveError(z));
        const zip_int64_t at = zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (at < 0) {
            zip_source_free(src);
            return fail(archiveError(z));
        }
        if (zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0)
            return fail(archiveError(z));
    }
    if (zip_close(z) != 0)
        return fail(archiveError(z));
    // rename() replaces an existing archive in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(archive).constData()) != 0) {
        QFile::remove(temporary);
        *error = QStringLiteral("The archive %1 could not be written: %2").arg(archive, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

bool list(const QString& archive, QStringList* names, QString* error)
{
    Archive z = openForReading(archive, error);
    if (!z)
        return false;
    names->clear();
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name) {
            *error = QStringLiteral("The archive %1 could not be read: %2").arg(archive, archiveError(z.get()));
            return false;
        }
        names->append(QString::fromUtf8(name));
    }
    return true;
}

bool safeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(':'))
        return false;
    const QStringList parts = name.split('/');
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
    zip_file_t* in = zip_fopen(z.get(), name.toUtf8().constData(), 0);
    if (!in) {
        *error = QStringLiteral("The archive %1 holds no %2.").arg(archive, name);
        return false;
    }
    QSaveFile out(file);
    bool ok = out.open(QIODevice::WriteOnly);
    char buffer[64 * 1024];
    while (ok) {
        const zip_int64_t got = zip_fread(in, buffer, sizeof buffer);
        if (got < 0) {
            *error = QStringLiteral("The archive %1 is damaged: %2").arg(archive, QString::fromUtf8(zip_file_strerror(in)));
            zip_fclose(in);
            return false;
        }
        if (got == 0)
            break;
        ok = out.write(buffer, got) == got;
    }
    // The checksum is compared when the entry is closed after reading it all.
    if (const int rc = zip_fclose(in); rc != 0) {
        *error = QStringLiteral("The archive %1 is damaged: %2").arg(archive, openError(rc));
        return false;
    }
    if (!ok || !out.commit()) {
        *error = QStringLiteral("%1 could not be written: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

} // namespace zipfile
