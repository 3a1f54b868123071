#pragma once

#include "exchange/ImportRun.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace data {
class Context;
}

namespace exchange {

// What the field-assignment window shows and keeps, without the window: the
// columns of the file's first line, the target fields, the options, the
// saved assignments and settings entries.
class ImportModel {
public:
    ImportModel(data::Context& ctx, const Member& member);

    const Member& member() const { return m_; }

    // Options as stored: any value but 0 is on; Save settings 2 is on but shown off.
    int stripHeader = 0;
    int emptyFile = 0;
    int updateRecords = 0;
    int saveSettings = 0;

    std::vector<Column> columns;
    std::vector<QString> values;   // per column, the text in the line last shown
    std::vector<Target> targets;   // every offered field, its column or blank
    std::int64_t size = 0;

    // Reads the options and, the file being open, builds both lists from its
    // first lines; with Save settings on, marks the saved assignments. False:
    // the first line gives no column.
    bool load(std::int64_t fileSize);
    // Shows the next line; false at the end of the file (nothing changes).
    bool next();
    // Assigns the first column whose value is the target's name to each target
    // without one, and sets Strip header. A column still read as it was found takes
    // the target's own picture when the export writes it formatted (a date).
    void autoAssign();
    void assign(std::size_t target, std::size_t column);
    void unassign(std::size_t target);
    bool anyAssigned() const;
    // Update records forces Strip header, as the window does on every event.
    void settle();

    // The closing: the saved assignments replaced (removed with Save settings
    // off) in one transaction, and the options stored.
    void close();

    ImportOptions options() const;
    std::unique_ptr<ImportRun> makeRun() const;

private:
    QString entry(const char* option) const;

    data::Context& ctx_;
    const Member& m_;
};

} // namespace exchange
