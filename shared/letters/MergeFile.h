#pragma once

// The mail-merge file of the word-processor letters: letters/Merge.Txt in the
// working folder, UTF-8 comma-separated text with every field quoted, a
// header row of column names and one row per customer. One run writes it at
// a time: a lock file beside it stands for its exclusive open.

#include "data/dictionary/Parties.h"
#include "data/dictionary/WorkFiles.h"

#include <QFile>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace letters {

// "<working folder>/letters".
QString lettersFolder(const QString& workingFolder);
QString mergeFilePath(const QString& workingFolder);

// The header row's record and a customer's row.
data::Merge mergeHeader();
data::Merge mergeRow(const data::Customer& cus);

// One row as the file holds it, with its line end.
QByteArray csvLine(const data::Merge& m);

class MergeFile {
public:
    MergeFile() = default;
    ~MergeFile();
    MergeFile(const MergeFile&) = delete;
    MergeFile& operator=(const MergeFile&) = delete;

    // Takes the file for this run and empties it, then writes the header row.
    // False with the reason in *error when another run has it or it cannot be
    // written; nothing is written then.
    bool open(const QString& workingFolder, QString* error);
    bool append(const data::Customer& cus);
    // Writes out what was appended and lets the file go.
    bool close();
    const QString& path() const { return path_; }

private:
    bool write(const data::Merge& m);

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    QFile file_;
};

// The letters the operator can open, in their order.
const QStringList& letterNames();

// The program and arguments that open a letter in the word processor: the
// absolute path of letters/<name>.doc as one argument, blanks and all.
struct LetterCommand {
    QString program;
    QStringList arguments;
};
LetterCommand letterCommand(const QString& programPath, const QString& workingFolder, const QString& letter);

} // namespace letters
