/*
 * Runs writes to several files as one transaction and restores the caller's memory when it fails.
 * Naming a file saves its buffer and error handler and silences it; begin() opens the files and
 * starts the transaction; end() commits or rolls back, restores, and reports last. The first
 * failure is kept in result_, and failed_ alone decides whether to commit.
 */
#include "platform/files/Posting.h"

namespace files {

PostResult failedOn(FileManager& f)
{
    // A failure must not carry the status Ok, which PostResult reads as success.
    return {&f, f.status() == Status::Ok ? Status::FileSystem : f.status()};
}

Posting::Posting(Connection& conn, Reports reports) : conn_(conn), reports_(reports) {}

Posting::~Posting()
{
    // Left without end(), for instance by an early return, the posting is rolled back, never
    // committed.
    if (!ended_) {
        failed_ = true;
        end();
    }
}

Posting::Used* Posting::find(FileManager& f)
{
    for (Used& u : used_)
        if (u.file == &f)
            return &u;
    return nullptr;
}

Posting& Posting::add(FileManager& f, bool always)
{
    // The copy from the first naming stays. Naming a file again can only turn "put back on
    // failure" into "put back in any case", not the reverse.
    if (Used* u = find(f)) {
        u->always = u->always || always;
        return *this;
    }
    Used u{&f, always, f.table().create(), f.errors(), nullptr};
    f.table().copy(*u.kept, f.buffer());
    // Inside the transaction the file layer would report at once.
    f.setErrors(nullptr);
    used_.push_back(std::move(u));
    // A file named after begin() is opened here, since begin() has already gone through the list.
    if (began_) {
        Used& last = used_.back();
        last.use = std::make_unique<FileInUse>(f);
        if (!last.use->ok())
            fail(f);
    }
    return *this;
}

Posting& Posting::writes(FileManager& f)
{
    return add(f, false);
}

Posting& Posting::walks(FileManager& f)
{
    return add(f, true);
}

Posting& Posting::keepState(std::function<void()> putBack)
{
    states_.push_back(std::move(putBack));
    return *this;
}

bool Posting::begin()
{
    began_ = true;
    // Asked before tx_ exists, or this posting's own transaction would count as an outer one.
    nested_ = conn_.inTransaction();
    for (Used& u : used_) {
        u.use = std::make_unique<FileInUse>(*u.file);
        if (!u.use->ok() && ok())
            fail(*u.file);
    }
    if (!ok())
        return false;
    tx_.emplace(conn_);
    if (!tx_->ok()) {
        fail({used_.empty() ? nullptr : used_.front().file, tx_->status()});
        return false;
    }
    return true;
}

PostResult Posting::fail(const PostResult& r)
{
    // After refuse() too, a later failure is not recorded: result_ keeps the status Ok.
    if (!failed_) {
        failed_ = true;
        result_ = r;
        if (result_.status == Status::Ok && result_.file)
            result_.status = Status::FileSystem;
    }
    return r;
}

bool Posting::check(const PostResult& r)
{
    if (!r)
        fail(r);
    return ok();
}

PostResult Posting::end()
{
    if (ended_)
        return result_;
    ended_ = true;
    if (tx_) {
        if (!failed_ && tx_->ok()) {
            if (const Status st = tx_->commit(); st != Status::Ok)
                fail({used_.empty() ? nullptr : used_.front().file, st});
        }
        tx_.reset(); // rolls back what did not commit
    } else if (!began_) {
        // Ended without begin(): nothing was written under a transaction, so this counts as failed
        // and the buffers are put back.
        failed_ = true;
    }
    // Latest first, so that a file named twice ends as it was at the start.
    for (auto u = used_.rbegin(); u != used_.rend(); ++u) {
        if (u->always || failed_)
            u->file->table().copy(u->file->buffer(), *u->kept);
        u->file->setErrors(u->errors);
        u->use.reset();
    }
    if (failed_)
        for (auto s = states_.rbegin(); s != states_.rend(); ++s)
            (*s)();
    // Comes after the handlers are restored, as report() would otherwise meet the silenced file.
    if (failed_ && !nested_ && reports_ == Reports::Once && result_.file && result_.status != Status::Ok)
        result_.file->report(result_.status);
    return result_;
}

} // namespace files
