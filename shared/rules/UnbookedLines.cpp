/*
 * Keeps a note, in a table of the data store, of the invoice lines whose stock was not booked.
 * Lines are marked, read back and cleared by invoice number. The table is created by the first
 * marking that has lines, so reading and clearing treat its absence as an empty note, not as an
 * error.
 */
#include "shared/rules/UnbookedLines.h"

namespace rules {

namespace {

// The two numbers together form the key, so a line can be noted only once for an invoice.
const char* CreateSql = "CREATE TABLE IF NOT EXISTS \"_unbooked\" (\"InvoiceNo\" INTEGER NOT NULL,"
                        " \"RECORDNO\" INTEGER NOT NULL, PRIMARY KEY (\"InvoiceNo\", \"RECORDNO\")) WITHOUT ROWID";

bool tableExists(files::Connection& conn)
{
    files::Statement s = conn.prepare(files::Store::Data,
                                      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '_unbooked'");
    return s.valid() && s.step() == SQLITE_ROW;
}

} // namespace

files::Status markUnbooked(files::Connection& conn, files::Int32 invoiceNo, const std::vector<files::Int32>& lines)
{
    if (lines.empty())
        return files::Status::Ok;
    if (const int rc = conn.exec(files::Store::Data, CreateSql); rc != SQLITE_OK)
        return conn.fail(files::Store::Data, rc);
    // OR IGNORE makes marking the same line again harmless.
    files::Statement s = conn.prepare(files::Store::Data,
                                      "INSERT OR IGNORE INTO \"_unbooked\" (\"InvoiceNo\", \"RECORDNO\") VALUES (?, ?)");
    if (!s.valid())
        return conn.lastStatus();
    for (files::Int32 line : lines) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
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
    // Emptied first, so the caller's old entries never mix with the result, even when the read
    // fails.
    out.clear();
    if (!tableExists(conn))
        return files::Status::Ok;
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
    // Without this test, preparing the DELETE would fail on a store where no line was ever marked.
    if (!tableExists(conn))
        return files::Status::Ok;
    files::Statement s = conn.prepare(files::Store::Data, "DELETE FROM \"_unbooked\" WHERE \"InvoiceNo\" = ?");
    if (!s.valid())
        return conn.lastStatus();
    s.bindInt(1, invoiceNo);
    if (const int rc = s.step(); rc != SQLITE_DONE)
        return conn.fail(files::Store::Data, rc);
    return files::Status::Ok;
}

} // namespace rules
