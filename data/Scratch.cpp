/*
 * Counts the holders of the scratch table in one atomic for the whole process and empties the
 * table with that count in mind. emptyScratch stops at another's hold; clearScratchFor goes ahead
 * but then spares the rows that name a customer.
 */
#include "data/Scratch.h"

#include <QFileInfo>

#include <atomic>

namespace data {

namespace {

std::atomic<int> holders{0};

files::Status clear(Context& ctx, bool keepCustomers)
{
    files::Connection& conn = ctx.connection();
    files::FileManager& temp = ctx.Access.TempFile;
    if (const files::Status st = conn.ensureTable(temp.table()); st != files::Status::Ok)
        return st;
    const char* sql = keepCustomers ? "DELETE FROM \"TempFile\" WHERE \"CUSTOMERNO\" = ''" : "DELETE FROM \"TempFile\"";
    if (const int rc = conn.exec(files::Store::Work, sql); rc != SQLITE_OK)
        return conn.fail(files::Store::Work, rc);
    return files::Status::Ok;
}

} // namespace

ScratchHold::ScratchHold() { ++holders; }

ScratchHold::~ScratchHold() { --holders; }

int ScratchHold::held() { return holders.load(); }

ScratchEmptied emptyScratch(Context& ctx, const ScratchHold* own)
{
    // The caller's own hold is in the count too: with own given, one hold passes and two stop;
    // without it, one already stops.
    if (ScratchHold::held() > (own ? 1 : 0))
        return ScratchEmptied::Held;
    if (!QFileInfo::exists(ctx.connection().path(files::Store::Work)))
        return ScratchEmptied::Emptied;
    if (const files::Status st = clear(ctx, false); st != files::Status::Ok) {
        ctx.Access.TempFile.note(st);
        return ScratchEmptied::Failed;
    }
    return ScratchEmptied::Emptied;
}

files::Status clearScratchFor(Context& ctx, const ScratchHold&)
{
    return clear(ctx, ScratchHold::held() > 1);
}

} // namespace data
