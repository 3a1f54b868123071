#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zipfile {

// One file of an archive: its name inside the archive (relative, with
// forward slashes) and the disk file it is read from or written to.
struct Entry {
    QString name;
    QString file;
};

// What names a scratch file as this running program's: its process and
// machine, as "<pid>@<host>" with the host's dots and dashes made "_".
QString ownerTag();
// A machine's name as ownerTag() spells it.
QString hostTag(const QString& host);

// Writes the files into a new archive at the given compression level (0-9).
// The archive is written under a temporary name beside it, read back (see
// readBack) and renamed into place only once complete and sound, so a failed
// write leaves no half archive and nothing of an earlier one is lost (the
// temporary name carries ownerTag(), so that one left by a killed program can
// be told from one being written).
// The archive is readable by its owner only: it holds the books whole. False with `error` set on failure.
// `beforeNaming`, when given, has the last word before the rename: false
// (with `error` set) and the archive is not written.
bool write(const QString& archive, const std::vector<Entry>& entries, int level, QString* error,
           const std::function<bool(QString*)>& beforeNaming = {});

// Reads every entry of the archive whole, each through the checksum it was
// packed with: false with `error` naming the first that does not unpack to
// the bytes it was made of (the archive is damaged).
bool readBack(const QString& archive, QString* error);

// The names of the archive's entries, and in `links` those that are symbolic
// links (stored with a Unix link mode); false with `error` when it cannot be read.
bool list(const QString& archive, QStringList* names, QString* error, QStringList* links = nullptr);

// A name that stays inside the folder it is extracted into: relative, no
// "..", no drive or backslash tricks.
bool safeName(const QString& name);

// An entry that unpacks to more than this many times its packed size is no
// file of ours (a database compresses far less) but an archive built to fill the disk.
inline constexpr double MostPackedRatio = 200.0;
// Below this size any ratio is taken (a nearly empty file packs to almost nothing).
inline constexpr qint64 SmallestSuspect = 8 * 1024 * 1024;

// Extracts one entry into a disk file (written under a temporary name, then
// renamed, readable by its owner only), checking its checksum on the way.
// Before anything is written, the size the archive declares must fit the
// free space of the file's folder, at a ratio to its packed size no file of
// ours comes near; the extraction stops as soon as it passes the declared
// size. `error` names the cause.
bool extract(const QString& archive, const QString& name, const QString& file, QString* error);

} // namespace zipfile
