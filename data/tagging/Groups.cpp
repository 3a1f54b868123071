/*
 * Counts, looks up, deletes and copies the tags that share one user and table number, for a tag
 * file whose first key starts with those two. The first three build SQL on that key through
 * groupCondition and bind user and table as parameters 1 and 2; copyGroup instead reads through a
 * view and inserts through the file manager. Failures come back as a status, and a caller that
 * needs several steps to hold together brings its own transaction.
 */
#include "data/tagging/Groups.h"

#include <limits>

namespace data::tagging {

using files::Int16;
using files::Int32;
using files::Status;

std::optional<Int16> tagTable(Int32 table)
{
    // The range is tested on the 32-bit value, before the cast: 40000 cut to 16 bits would become
    // -25536.
    if (table == 0 || table < std::numeric_limits<Int16>::min() || table > std::numeric_limits<Int16>::max())
        return std::nullopt;
    return Int16(table);
}

namespace {
// Compared the way the key does, so that its index serves the statement.
std::string groupCondition(const files::TableDesc& t)
{
    const files::KeyDesc& k = t.keys().front();
    // A key without a condition gets the always-true 1, so that the AND parts can follow in either
    // case.
    std::string w = k.condition.empty() ? "1" : k.condition;
    return w + " AND " + k.columnExpr[0] + " = ? AND " + k.columnExpr[1] + " = ?";
}
} // namespace

Status countGroup(files::Connection& conn, const files::TableDesc& t, Int32 usr, Int16 tbl, Int32& count)
{
    if (Status st = conn.ensureTable(t); st != Status::Ok)
        return st;
    // Drafts are left out of the count, while deleteGroup has no such test and removes them too.
    files::Statement s = conn.prepare(t.store(), "SELECT COUNT(*) FROM " + t.sqlName() + " WHERE \"_draft\" = 0 AND " +
                                                     groupCondition(t));
    if (!s.valid())
        return conn.lastStatus();
    s.bindInt(1, usr);
    s.bindInt(2, tbl);
    int rc = s.step();
    // COUNT(*) yields one row even for an empty group, so another result is an error, and count
    // then stays as it was.
    if (rc != SQLITE_ROW)
        return conn.fail(t.store(), rc);
    count = Int32(sqlite3_column_int64(s.get(), 0));
    return Status::Ok;
}

Status keysInGroup(files::Connection& conn, const files::TableDesc& t, Int32 usr, Int16 tbl,
                   const std::vector<files::Value>& keys, std::vector<files::Value>& found)
{
    found.clear();
    if (keys.empty())
        return Status::Ok;
    if (Status st = conn.ensureTable(t); st != Status::Ok)
        return st;
    const files::KeyDesc& k = t.keys().front();
    const files::FieldDesc& f = t.fieldAt(k.components[2].field);
    // One placeholder for each key: three keys give ?,?,? and are bound from parameter 3 on, after
    // user and table.
    std::string in = "?";
    for (std::size_t i = 1; i < keys.size(); ++i)
        in += ",?";
    files::Statement s = conn.prepare(t.store(), "SELECT " + files::quoteName(f.name) + " FROM " + t.sqlName() +
                                                     " WHERE \"_draft\" = 0 AND " + groupCondition(t) + " AND " +
                                                     k.columnExpr[2] + " IN (" + in + ")");
    if (!s.valid())
        return conn.lastStatus();
    s.bindInt(1, usr);
    s.bindInt(2, tbl);
    int b = 3;
    for (const files::Value& v : keys)
        s.bind(b++, v);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        if (f.isText()) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            found.emplace_back(std::string(text ? text : ""));
        } else {
            found.emplace_back(std::int64_t(sqlite3_column_int64(s.get(), 0)));
        }
    }
    return rc == SQLITE_DONE ? Status::Ok : conn.fail(t.store(), rc);
}

Status deleteGroup(files::Connection& conn, const files::TableDesc& t, Int32 usr, Int16 tbl, std::string& why)
{
    Status st = conn.ensureTable(t);
    files::Statement s;
    if (st == Status::Ok) {
        s = conn.prepare(t.store(), "DELETE FROM " + t.sqlName() + " WHERE " + groupCondition(t));
        st = s.valid() ? Status::Ok : conn.lastStatus();
    }
    if (st == Status::Ok) {
        s.bindInt(1, usr);
        s.bindInt(2, tbl);
        int rc = s.step();
        if (rc != SQLITE_DONE)
            st = conn.fail(t.store(), rc);
    }
    if (st != Status::Ok)
        why = conn.lastError().empty() ? files::errorTitle(st) : conn.lastError();
    return st;
}

Status copyGroup(files::FileManager& fm, Int32 fromUsr, Int16 fromTbl, Int32 toUsr, Int16 toTbl, Int32& copied)
{
    if (fromUsr == toUsr && fromTbl == toTbl)
        return Status::Ok;
    const files::TableDesc& t = fm.table();
    files::View v(fm.connection(), t, &t.keys().front());
    v.setRange({files::Value(std::int64_t(fromUsr)), files::Value(std::int64_t(fromTbl))});
    files::RecordPtr rec = t.create();
    const files::FieldDesc& usr = *t.field("Usr");
    const files::FieldDesc& tbl = *t.field("Tbl");
    Status st;
    while ((st = v.next(*rec)) == Status::Ok) {
        files::Record& b = fm.buffer();
        t.copy(b, *rec);
        // The id and row version just copied belong to the source row; the insert has to make a
        // new one.
        b._id = 0;
        b._rowver = 0;
        usr.set(b, files::Value(std::int64_t(toUsr)));
        tbl.set(b, files::Value(std::int64_t(toTbl)));
        if (fm.tryInsert() != files::Level::Benign)
            return fm.status();
        ++copied;
    }
    // Running out of records is the normal end of the walk. After a real failure, copied still
    // counts the tags added before it.
    return st == Status::RecordNotFound ? Status::Ok : st;
}

} // namespace data::tagging
