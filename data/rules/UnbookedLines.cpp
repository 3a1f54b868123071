/*
 * Keeps, in the _unbooked table of the data store, the pairs of invoice number and line record
 * whose stock has not been taken yet. Lines are noted by markUnbooked, read back by unbookedLines
 * and removed together by clearUnbooked, and each makes sure the table is there before touching
 * it. No transaction is opened here, so a failure part way is undone only by a posting of the
 * caller's.
 */
#include "data/rules/UnbookedLines.h"

#include "data/dictionary/Documents.h"

namespace rules {

namespace {

// The notes are made with the lines' table, in new books and old alike.
files::Status notesReady(files::Connection& conn)
{
    return conn.ensureTable(data::Description::table());
}

} // namespace

files::Status markUnbooked(files::Connection& conn, files::Int32 invoiceNo, const std::vector<files::Int32>& lines)
{
    if (lines.empty())
        return files::Status::Ok;
    if (const files::Status st = notesReady(conn); st != files::Status::Ok)
        return st;
    files::Statement s = conn.prepare(files::Store::Data,
                                      "INSERT OR IGNORE INTO \"_unbooked\" (\"InvoiceNo\", \"RECORDNO\") VALUES (?, ?)");
    if (!s.valid())
        return conn.lastStatus();
    for (files::Int32 line : lines) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset; on
        // the first pass the reset does nothing.
        sqlite3_reset(s.get());
        s.bindInt(1, invoiceNo);
        s.bindInt(2, line);
        if (const int rc = s.step(); rc != SQLITE_DONE)
            return conn.fail(files::Store::Data, rc);
    }
    return files::Status::Ok;
}

files::Status unbookedLines(files::Connection& conn, files::Int32 invoiceNo, std::vector<files::Int32>& out)
{
    // Emptied before anything can fail, so no numbers of an earlier call remain. After a failed
    // read it may hold part of the list, and only the status tells.
    out.clear();
    if (const files::Status st = notesReady(conn); st != files::Status::Ok)
        return st;
    files::Statement s =
        conn.prepare(files::Store::Data, "SELECT \"RECORDNO\" FROM \"_unbooked\" WHERE \"InvoiceNo\" = ?");
    if (!s.valid())
        return conn.lastStatus();
    s.bindInt(1, invoiceNo);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        out.push_back(files::Int32(sqlite3_column_int64(s.get(), 0)));
    // A note that cannot be read would book or give back the wrong stock.
    return rc == SQLITE_DONE ? files::Status::Ok : conn.fail(files::Store::Data, rc);
}

files::Status clearUnbooked(files::Connection& conn, files::Int32 invoiceNo)
{
    if (const files::Status st = notesReady(conn); st != files::Status::Ok)
        return st;
    files::Statement s = conn.prepare(files::Store::Data, "DELETE FROM \"_unbooked\" WHERE \"InvoiceNo\" = ?");
    if (!s.valid())
        return conn.lastStatus();
    s.bindInt(1, invoiceNo);
    // Deleting no rows also ends in SQLITE_DONE, so an invoice without notes gives Ok.
    if (const int rc = s.step(); rc != SQLITE_DONE)
        return conn.fail(files::Store::Data, rc);
    return files::Status::Ok;
}

} // namespace rules
