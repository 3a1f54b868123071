#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zipfile {

// One file of an archive: its name inside the archive (relative, with
// forward slashes) and the disk file it is read from or written to.
struct Entry {
    QString name;
    QString file;
};

// Writes the files into a new archive at the given compression level (0-9).
// The archive is written under a temporary name beside it and renamed into
// place only once complete, so a failed write leaves no half archive and
// nothing of an earlier one is lost. False with `error` set on failure.
bool write(const QString& archive, const std::vector<Entry>& entries, int level, QString* error);

// The names of the archive's entries; false with `error` when it cannot be read.
bool list(const QString& archive, QStringList* names, QString* error);

// A name that stays inside the folder it is extracted into: relative, no
// "..", no drive or backslash tricks.
bool safeName(const QString& name);

// Extracts one entry into a disk file (written under a temporary name, then
// renamed), checking its checksum on the way.
bool extract(const QString& archive, const QString& name, const QString& file, QString* error);

} // namespace zipfile
