#pragma once

#include "exchange/Csv.h"
#include "exchange/Members.h"
#include "platform/files/Table.h"
#include "platform/process/RecordProcess.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace data {
class Context;
}

namespace files {
class Transaction;
}

namespace exchange {

// A column of the import file: "Field_3" and the picture its text is read by.
struct Column {
    QString name;
    QString picture = QStringLiteral("@S1000");
};

// A target field and the column assigned to it (blank: none).
struct Target {
    QString field;  // "CUS:Company"
    QString column; // "Field_3"
};

// A line of the file that was not taken as it stood: where, why, and
// whether its record was written all the same (with the value the reason names).
struct Problem {
    std::int64_t line = 0;
    QString column; // "Field_3"; blank for the whole line
    QString reason;
    bool written = false;
};

// What a run did, for the operator: its counts and problems, as a text too.
struct ImportSummary {
    std::int64_t linesRead = 0;
    std::int64_t added = 0;
    std::int64_t updated = 0;
    std::int64_t skipped = 0;
    std::vector<Problem> problems;

    QString text() const;
    // Writes text() into the file; false when it could not be written.
    bool save(const QString& path) const;
};

struct ImportOptions {
    bool stripHeader = false;
    bool emptyFile = false;
    bool updateRecords = false;
};

// The import of an opened file into a member's file, line by line: each line
// fills one record by the assignments; update mode finds the stored record
// first (the n-th line of a key value the n-th stored record of it, in key
// order), then applies every assigned column. Written in transactions of a
// batch each; with Empty file the emptying and the whole import are one.
class ImportRun {
public:
    ImportRun(data::Context& ctx, const Member& member, std::vector<Column> columns, std::vector<Target> targets,
              ImportOptions options, std::int64_t fileSize);
    ~ImportRun();

    // Asks before emptying (naming the file and its count) and reads up to
    // the first line to import. False: nothing to do (declined, nothing left).
    bool prepare();
    // The steps of the record process.
    process::RecordProcess::Step item();
    bool beginBatch();
    bool endBatch();
    int share() const;
    // After the process: commits what is left (a cancelled run keeps what it
    // wrote, a failed one in a single transaction leaves the file as it was),
    // sets the count record, closes the file and lists the lines not written.
    void finish(bool completed);

    // Runs the whole import without a window, as the process would.
    bool runToEnd();
    // At most this many lines in one batch (0: as many as its slice of time allows).
    void setBatchLimit(int lines) { batchLimit_ = lines; }

    std::int64_t added() const { return added_; }
    std::int64_t updated() const { return updated_; }
    const std::vector<std::int64_t>& notWritten() const { return notWritten_; }
    // Every line read, added, updated and skipped, and the problems in line order.
    ImportSummary summary() const;
    bool failed() const { return failed_; }

    // The record process, its texts and steps bound to this run.
    std::unique_ptr<process::RecordProcess> makeProcess(QObject* parent = nullptr);

private:
    bool readLine();
    bool findStored();
    void assign();
    void problem(const QString& column, const QString& reason, bool written);
    // Sets the fields assigned to the column from its text; a text that its
    // picture or a number field cannot read is reported once a line.
    void readColumn(std::size_t column, QStringView field, files::Record& buf);
    bool blankKey();
    void makeCustomerNo();
    bool write();
    bool commit();
    void stop(const QString& why);

    data::Context& ctx_;
    const Member& m_;
    // The member's table, key and file, found by name once, not at every line.
    const files::TableDesc& table_;
    const files::KeyDesc& match_;
    const files::FieldDesc& matchField_;
    files::FileManager& file_;
    std::vector<Column> columns_;
    std::vector<Target> targets_;
    // Per column, the target fields assigned to it, in the target list's order.
    std::vector<std::vector<const files::FieldDesc*>> assigned_;
    int matchColumn_ = -1;
    ImportOptions options_;
    std::int64_t size_ = 0;
    std::int64_t bytes_ = 0;
    bool haveLine_ = false;
    std::int64_t lineNo_ = 0;
    bool found_ = false;
    std::map<std::string, int> seen_;
    std::int64_t rowCount_ = 0;
    std::unique_ptr<files::Transaction> tx_;
    // The record each added line starts from: the file's new-record values.
    files::RecordPtr fresh_;
    std::vector<Problem> problems_;
    std::vector<ColumnPicture> pictures_; // per column
    RecordFields split_;
    QString cut_; // a field cut to the reader's width
    std::int64_t skipped_ = 0;
    std::int64_t linesRead_ = 0;
    std::int64_t added_ = 0, updated_ = 0;
    std::vector<std::int64_t> notWritten_;
    std::vector<std::int64_t> batchLines_;
    std::int64_t batchAdded_ = 0; // records the batch in hand added
    int batchLimit_ = 0;
    bool buildKeysAtEnd_ = false;
    bool failed_ = false;
    bool finished_ = false;
    QString failure_;
};

} // namespace exchange
