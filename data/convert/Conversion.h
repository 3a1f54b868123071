#pragma once

#include "data/Context.h"
#include "data/Exclusive.h"
#include "platform/process/RecordProcess.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class World;
}

namespace data {

// Brings a data folder of the previous release up to date in one run: the
// folder taken for itself, tags and the scratch database dropped, every file
// brought to its layout, the running totals made anew, the settings records
// filled, the shipping methods seeded where their file was missing, and then
// one fix process per file that adds its documents into the totals,
// recomputes balances and fills new fields. Each step's outcome is kept, so
// the final message says exactly what was not done.
class Conversion {
public:
    // `clock` and `wait` watch the other stations (by default the steady clock and a sleep).
    explicit Conversion(platform::World& world, ExclusiveWork::Wait wait = {}, Stations::Clock clock = {});
    ~Conversion();
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    Context& context() { return *ctx_; }

    // Everything before the fix processes; false when the run cannot go on
    // (the folder is not free, or the files cannot be brought up to date).
    bool prepare();

    // One fix process over one file: its record process, run by the caller's
    // event loop (a window may follow it), and what it left undone.
    class Fix;
    // The processes in their order, those whose file holds records.
    std::vector<std::unique_ptr<Fix>> fixes();

    // After the processes: every counted category holds its file's count,
    // and the folder is given back.
    void finish();

    bool completed() const { return failures_.isEmpty(); }
    // The final message: the converted note, or what was cancelled or failed.
    QString message() const;
    int exitCode() const { return completed() ? 0 : 1; }
    const QStringList& failures() const { return failures_; }

    // Moves the folder mark's beat; the processes call it per batch.
    void beat();
    void failed(const QString& text) { failures_ << text; }

private:
    platform::World& world_;
    std::unique_ptr<files::Connection> own_;
    std::unique_ptr<Stations> stations_;
    std::unique_ptr<ExclusiveWork> exclusive_;
    std::unique_ptr<Context> ctx_;
    QStringList failures_;
    bool refused_ = false;
    bool prepared_ = false;
};

class Conversion::Fix {
public:
    enum class Kind { BusinessExpenses, CheckBook, Customer, Credit, Description, Inventory, Invoice, Vendor, PurchaseOrder };
    Fix(Conversion& run, Kind kind);
    ~Fix();

    Kind kind() const { return kind_; }
    // "FixInvoice" and the like.
    QString name() const;
    process::RecordProcess& process() { return *process_; }
    // Notes in the run what was left undone; call once the process has finished.
    void settle();
    std::int64_t records() const { return total_; }
    std::int64_t written() const { return committed_; }

private:
    files::TableDesc const& table() const;
    files::Record& buffer();
    files::FileManager& file();
    const files::KeyDesc* order() const;
    // One record's work; false when it failed (why_ says how).
    bool take();
    bool takeInvoice();
    bool takeCustomer();
    bool takeVendor();
    bool writeBack(bool changed);

    Conversion& run_;
    Kind kind_;
    std::unique_ptr<files::View> view_;
    std::unique_ptr<process::RecordProcess> process_;
    std::optional<files::Transaction> batch_;
    std::int64_t total_ = 0;
    std::int64_t taken_ = 0;
    std::int64_t inBatch_ = 0;
    std::int64_t committed_ = 0;
    bool readFailed_ = false;
    QString why_;
    data::SetUp setup_;
};

} // namespace data
