#pragma once

// One posting: the writes of a save, a cancel or a removal to several files,
// all or nothing. The helper opens the files the posting names, begins the
// transaction (a savepoint inside another), holds the files' messages back,
// and when the posting does not commit it rolls back, puts back every buffer
// it touched and the caller's own state of what it read, and only then
// reports the failure, once. A nested posting leaves the report to the
// outermost one, which rolls back last.

#include "platform/files/FileManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace files {

// The outcome of a posting: the file whose write failed, and why.
struct PostResult {
    FileManager* file = nullptr;
    Status status = Status::Ok;

    explicit operator bool() const { return status == Status::Ok; }
};

// A failed operation of a file, as a posting returns it.
PostResult failedOn(FileManager& f);

// Keeps a file open for the length of one use.
class FileInUse {
public:
    explicit FileInUse(FileManager& f) : f_(f), ok_(f.tryOpen() == Level::Benign) {}
    ~FileInUse()
    {
        if (ok_)
            f_.close();
    }
    FileInUse(const FileInUse&) = delete;
    FileInUse& operator=(const FileInUse&) = delete;
    bool ok() const { return ok_; }

private:
    FileManager& f_;
    bool ok_;
};

class Posting {
public:
    // Silent leaves even the outermost report to the caller (the Try forms).
    enum class Reports { Once, Silent };
    explicit Posting(Connection& conn, Reports reports = Reports::Once);
    ~Posting();
    Posting(const Posting&) = delete;
    Posting& operator=(const Posting&) = delete;

    // A file the posting writes through the caller's buffer: the buffer keeps
    // what the posting left in it when it commits and is put back otherwise.
    // The first file named is the one a failed commit is reported on.
    Posting& writes(FileManager& f);
    // A file whose buffer the posting walks through: put back in any case.
    Posting& walks(FileManager& f);
    // The caller's own state of what it read, put back by this function when
    // the posting does not commit.
    Posting& keepState(std::function<void()> putBack);

    // Opens the files and begins the transaction; false when either fails
    // (result() says which).
    bool begin();

    bool ok() const { return !failed_; }
    // Marks the posting failed (the first failure is the one reported) and returns the failure.
    PostResult fail(const PostResult& r);
    PostResult fail(FileManager& f) { return fail(failedOn(f)); }
    // Not to be committed, with no file to blame: the caller says why.
    void refuse() { failed_ = true; }
    // Fails the posting with r unless r is a success; true while it goes on.
    bool check(const PostResult& r);

    // Commits when nothing failed, otherwise rolls back; then puts back and
    // reports. Returns the outcome (a refusal is a success of status Ok with
    // ok() false).
    PostResult end();
    const PostResult& result() const { return result_; }
    // Began inside another transaction: the outer posting reports.
    bool nested() const { return nested_; }

private:
    struct Used {
        FileManager* file;
        bool always;
        RecordPtr kept;
        ErrorHandler* errors = nullptr;
        std::unique_ptr<FileInUse> use;
    };
    Used* find(FileManager& f);
    Posting& add(FileManager& f, bool always);

    Connection& conn_;
    Reports reports_;
    std::vector<Used> used_;
    std::vector<std::function<void()>> states_;
    std::optional<Transaction> tx_;
    PostResult result_;
    bool failed_ = false;
    bool began_ = false;
    bool ended_ = false;
    bool nested_ = false;
};

} // namespace files
