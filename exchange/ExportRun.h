#pragma once

#include "exchange/Members.h"
#include "platform/process/RecordProcess.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace data {
class Context;
}

namespace files {
class View;
}

namespace exchange {

// A field chosen for the export, with the picture it is written by.
struct ExportField {
    QString name;
    QString picture;
};

// The export of a member's file, in its key's order, into the file the
// writer has open: the header line first when asked, then one line per record.
class ExportRun {
public:
    ExportRun(data::Context& ctx, const Member& member, std::vector<ExportField> fields, bool includeHeader);
    ~ExportRun();

    // Writes the header and opens the view. False: the run ends at once
    // (cancelled: the header could not be written, or no records, noticed).
    bool prepare();
    process::RecordProcess::Step item();
    int share() const;
    // Closes the output file; the lines written stay.
    void finish();

    bool runToEnd();
    std::int64_t written() const { return written_; }

    std::unique_ptr<process::RecordProcess> makeProcess(QObject* parent = nullptr);

private:
    data::Context& ctx_;
    const Member& m_;
    std::vector<ExportField> fields_;
    std::vector<const files::FieldDesc*> table_; // per entry, the field it names (null: none)
    bool header_;
    std::unique_ptr<files::View> view_;
    std::int64_t total_ = 0;
    std::int64_t written_ = 0;
    bool open_ = false;
};

} // namespace exchange
