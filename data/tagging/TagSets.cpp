/*
 * Stores described sets of tags and copies them to and from the live tags of a table. A set is a
 * TagSet_ record plus tags filed in both tag files under the set's own number in place of a
 * table's, so saving and loading are the same group copy in opposite directions. The routines that
 * work on one set share ctx.TS_ as the current record: fetchTagSet fills it, and the others
 * change, copy or delete by what it holds.
 */
#include "data/tagging/TagSets.h"

#include "data/Context.h"
#include "data/tagging/Groups.h"
#include "data/tagging/Module.h"
#include "data/tagging/Tagging.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace data {

namespace {

using files::Int16;
using files::Int32;
using files::Level;
using files::Status;
using tagging::Opened;

// The number below the lowest in use; 0 when none is left.
Int16 nextNumber(Context& ctx)
{
    files::View v(ctx.connection(), TagSet_::table(), &TagSet_::TblKey.get());
    TagSet_ lowest;
    if (v.next(lowest) != Status::Ok || lowest.TBL > 0)
        return -1;
    // With -3 as the lowest, the next is -4; at -32768 one less would not fit in 16 bits, hence 0.
    return lowest.TBL > std::numeric_limits<Int16>::min() ? Int16(lowest.TBL - 1) : 0;
}

// Replaces the tags of one group with a copy of another's, in both files.
Status replaceGroup(Context& ctx, Int32 fromUsr, Int16 fromTbl, Int32 toUsr, Int16 toTbl, Int32& copied,
                    files::FileManager*& failedOn)
{
    for (files::FileManager* fm : {&ctx.Access.TagFile_, &ctx.Access.TagFilePos_}) {
        failedOn = fm;
        std::string why;
        // The target is emptied first, so that tags it had and the source lacks do not remain.
        if (Status st = tagging::deleteGroup(ctx.connection(), fm->table(), toUsr, toTbl, why); st != Status::Ok)
            return st;
        // The counter runs on through both files: 3 tags in the first and 2 in the second give 5.
        if (Status st = tagging::copyGroup(*fm, fromUsr, fromTbl, toUsr, toTbl, copied); st != Status::Ok)
            return st;
        fm->table().clear(fm->buffer());
    }
    failedOn = nullptr;
    return Status::Ok;
}

// Copies between a set and a live table, and for saving keeps the count.
bool copySet(Context& ctx, Int16 number, Int32 table, bool save)
{
    const auto tbl = tagging::tagTable(table);
    // New sets get negative numbers, so a negative table is refused as a live one.
    if (!tbl || *tbl < 0)
        return false;
    Opened sets(ctx.Access.TagSet_), tags(ctx.Access.TagFile_), positions(ctx.Access.TagFilePos_);
    if (!sets.ok() || !tags.ok() || !positions.ok() || !fetchTagSet(ctx, number))
        return false;
    const Int32 usr = ST::GETTAGUSR();
    Int32 copied = 0;
    files::FileManager* failedOn = &ctx.Access.TagSet_;
    Status st;
    {
        files::Transaction t(ctx.connection());
        st = t.status();
        // The set's tags lie under the user named in its record, the live tags under the current
        // tag user; the two need not be the same.
        if (st == Status::Ok)
            st = save ? replaceGroup(ctx, usr, *tbl, ctx.TS_.Usr, number, copied, failedOn)
                      : replaceGroup(ctx, ctx.TS_.Usr, number, usr, *tbl, copied, failedOn);
        if (st == Status::Ok && save) {
            failedOn = &ctx.Access.TagSet_;
            ctx.TS_.COUNT = copied;
            if (ctx.Access.TagSet_.tryUpdate() != Level::Benign)
                st = ctx.Access.TagSet_.status();
        }
        if (st == Status::Ok)
            st = t.commit();
    }
    // The counts this context kept may no longer hold either way.
    tagging::ThreadState& s = tagging::threadState(ctx);
    s.ptrCount = {};
    s.posCount = {};
    if (st != Status::Ok) {
        // Reported once the transaction is over.
        (failedOn ? failedOn : &ctx.Access.TagSet_)->report(st);
        // A failed save may already have changed COUNT in ctx.TS_, so the record is read again to
        // match the file.
        fetchTagSet(ctx, number);
        return false;
    }
    return true;
}

} // namespace

std::vector<files::Row> tagSetRecords(Context& ctx, std::string_view source)
{
    std::vector<files::Row> rows;
    Opened open(ctx.Access.TagSet_);
    if (!open.ok())
        return rows;
    files::View v(ctx.connection(), TagSet_::table(), &TagSet_::UsrSourceDateKey.get());
    v.setRange({files::Value(std::int64_t(ST::GETTAGUSR())), files::Value(files::Text<50>(source).str())});
    TagSet_ r;
    while (v.next(r) == Status::Ok) {
        files::Row row;
        // Each row gets a record of its own, since the next read overwrites r.
        row.record = TagSet_::table().create();
        TagSet_::table().copy(*row.record, r);
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const files::Row& x, const files::Row& y) {
        const auto& a = static_cast<const TagSet_&>(*x.record);
        const auto& b = static_cast<const TagSet_&>(*y.record);
        // Newest date first, then description without regard to case; the stable sort leaves full
        // ties in the order the view gave them.
        if (a.Date != b.Date)
            return a.Date > b.Date;
        return QString::fromStdString(a.Description.str())
                   .compare(QString::fromStdString(b.Description.str()), Qt::CaseInsensitive) < 0;
    });
    return rows;
}

std::vector<TagSetRow> tagSets(Context& ctx, std::string_view source)
{
    std::vector<TagSetRow> rows;
    for (const files::Row& row : tagSetRecords(ctx, source)) {
        const auto& r = static_cast<const TagSet_&>(*row.record);
        rows.push_back({r.TBL, r.Date, r.COUNT, r.Description.str()});
    }
    return rows;
}

bool fetchTagSet(Context& ctx, Int16 number)
{
    Opened open(ctx.Access.TagSet_);
    if (!open.ok())
        return false;
    ctx.TS_.TBL = number;
    if (ctx.Access.TagSet_.tryFetch(TagSet_::TblKey) == Level::Benign)
        return true;
    // Without this the number just asked for would stay in ctx.TS_ as if that set had been found.
    TagSet_::table().clear(ctx.TS_);
    return false;
}

Int16 insertTagSet(Context& ctx, std::string_view source, std::string_view description)
{
    files::FileManager& fm = ctx.Access.TagSet_;
    Opened open(fm);
    if (!open.ok())
        return 0;
    // Another station may take the same number first: take the next one then.
    // With every number taken, the set would only duplicate one.
    Status st = Status::DupKey;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const Int16 number = nextNumber(ctx);
        // st is DupKey here, from its start value or from the last attempt, so running out of
        // numbers is reported as a duplicate.
        if (number == 0)
            break;
        // Cleared on every attempt, so nothing of a set fetched earlier, such as its COUNT, gets
        // into the new one.
        TagSet_::table().clear(ctx.TS_);
        ctx.TS_.TBL = number;
        ctx.TS_.Usr = ST::GETTAGUSR();
        ctx.TS_.Source = source;
        ctx.TS_.Date = ctx.world().today();
        ctx.TS_.Description = description;
        if (fm.tryInsert() == Level::Benign)
            return number;
        st = fm.status();
        if (st != Status::DupKey)
            break;
    }
    fm.report(st);
    return 0;
}

bool changeTagSet(Context& ctx, Int16 number, std::string_view description)
{
    Opened open(ctx.Access.TagSet_);
    if (!open.ok() || !fetchTagSet(ctx, number))
        return false;
    ctx.TS_.Description = description;
    return ctx.Access.TagSet_.update() == Level::Benign;
}

bool deleteTagSet(Context& ctx, Int16 number)
{
    files::RelationManager& rm = ctx.Relate.TagSet_;
    if (rm.open() != Level::Benign)
        return false;
    // The delete runs only after a successful fetch, and both outcomes reach the close below,
    // which balances the open above.
    const bool done = fetchTagSet(ctx, number) && rm.deleteRecord() == Level::Benign;
    rm.close();
    return done;
}

bool saveTagSet(Context& ctx, Int16 number, Int32 table)
{
    return copySet(ctx, number, table, true);
}
bool loadTagSet(Context& ctx, Int16 number, Int32 table)
{
    // Replaces the table's live tags rather than adding to them; the set and its COUNT stay as
    // they are.
    return copySet(ctx, number, table, false);
}

} // namespace data
