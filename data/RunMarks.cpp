/*
 * Keeps in the data store one row for each long run that has begun and one row for each item such
 * a run has noted. markRun creates the two tables and must come first: markStep, noteDone and
 * forgetNote prepare straight against them and return false when that fails. The reading functions
 * and clearRun look for the tables before anything else, so books that no run ever marked give an
 * empty answer, or success, and get no tables.
 */
#include "data/RunMarks.h"

#include <sqlite3.h>

namespace data {

namespace {

const char* const Tables =
    "CREATE TABLE IF NOT EXISTS \"_runs\" (\"run\" TEXT PRIMARY KEY, \"params\" TEXT NOT NULL DEFAULT '',"
    " \"step\" INTEGER NOT NULL DEFAULT 0, \"archive\" TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS \"_runs_done\" (\"run\" TEXT NOT NULL, \"item\" INTEGER NOT NULL,"
    " \"value\" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (\"run\", \"item\"))";

// Looks for _runs alone and lets it stand for both tables, since markRun creates them in one call.
// Without this check the readers would prepare against tables that need not exist.
bool marked(files::Connection& conn)
{
    files::Statement s = conn.prepare(files::Store::Data, "SELECT 1 FROM sqlite_master WHERE name = '_runs'");
    return s.valid() && s.step() == SQLITE_ROW;
}

QString text(sqlite3_stmt* s, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col)));
}

} // namespace

bool markRun(files::Connection& conn, const RunMark& mark, QString* error)
{
    auto fail = [&] {
        if (error)
            *error = QString::fromStdString(conn.lastError());
        return false;
    };
    std::optional<files::Transaction> own;
    // SQLite does not nest BEGIN, so a transaction is opened here only when the caller has none.
    // The tables and the row are then committed together.
    if (!conn.inTransaction()) {
        own.emplace(conn);
        if (!own->ok())
            return fail();
    }
    if (conn.exec(files::Store::Data, Tables) != SQLITE_OK)
        return fail();
    // The run is the primary key, so marking it again replaces the whole row, step included: a run
    // at step 3 marked anew with step 0 is back at 0.
    files::Statement s = conn.prepare(files::Store::Data, "INSERT OR REPLACE INTO \"_runs\" VALUES (?, ?, ?, ?)");
    if (!s.valid())
        return fail();
    s.bindText(1, mark.run.toStdString());
    s.bindText(2, mark.params.toStdString());
    s.bindInt(3, mark.step);
    s.bindText(4, mark.archive.toStdString());
    if (s.step() != SQLITE_DONE)
        return fail();
    s.reset();
    // Inside a caller's transaction own is empty, and the mark stands only once the caller
    // commits. fail() returns false itself, so it can end the chain and fill in the error as well.
    return !own || own->commit() == files::Status::Ok || fail();
}

bool markStep(files::Connection& conn, const QString& run, int step)
{
    // True says that the statement ran, not that a row matched: an UPDATE for a run with no mark
    // also ends in SQLITE_DONE.
    files::Statement s = conn.prepare(files::Store::Data, "UPDATE \"_runs\" SET \"step\" = ? WHERE \"run\" = ?");
    if (!s.valid())
        return false;
    s.bindInt(1, step);
    s.bindText(2, run.toStdString());
    return s.step() == SQLITE_DONE;
}

bool noteDone(files::Connection& conn, const QString& run, std::int64_t item, std::int64_t value)
{
    // Run and item form the key, so a second note replaces the first: item 7 noted with 1 and then
    // with 2 leaves one row holding 2.
    files::Statement s = conn.prepare(files::Store::Data, "INSERT OR REPLACE INTO \"_runs_done\" VALUES (?, ?, ?)");
    if (!s.valid())
        return false;
    s.bindText(1, run.toStdString());
    s.bindInt(2, item);
    s.bindInt(3, value);
    return s.step() == SQLITE_DONE;
}

bool forgetNote(files::Connection& conn, const QString& run, std::int64_t item)
{
    files::Statement s = conn.prepare(files::Store::Data, "DELETE FROM \"_runs_done\" WHERE \"run\" = ? AND \"item\" = ?");
    if (!s.valid())
        return false;
    s.bindText(1, run.toStdString());
    s.bindInt(2, item);
    return s.step() == SQLITE_DONE;
}

std::vector<std::pair<std::int64_t, std::int64_t>> notes(files::Connection& conn, const QString& run)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    if (!marked(conn))
        return out;
    // Equal values fall back on the item, which makes the order fixed: (5,2), (3,2) and (9,1) come
    // out as (9,1), (3,2), (5,2).
    files::Statement s = conn.prepare(
        files::Store::Data, "SELECT \"item\", \"value\" FROM \"_runs_done\" WHERE \"run\" = ? ORDER BY \"value\", \"item\"");
    if (!s.valid())
        return out;
    s.bindText(1, run.toStdString());
    while (s.step() == SQLITE_ROW)
        out.emplace_back(sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1));
    return out;
}

bool wasDone(files::Connection& conn, const QString& run, std::int64_t item)
{
    if (!marked(conn))
        return false;
    files::Statement s =
        conn.prepare(files::Store::Data, "SELECT 1 FROM \"_runs_done\" WHERE \"run\" = ? AND \"item\" = ?");
    if (!s.valid())
        return false;
    s.bindText(1, run.toStdString());
    s.bindInt(2, item);
    const bool found = s.step() == SQLITE_ROW;
    s.reset();
    return found;
}

bool clearRun(files::Connection& conn, const QString& run, QString* error)
{
    if (!marked(conn))
        return true;
    std::optional<files::Transaction> own;
    if (!conn.inTransaction())
        own.emplace(conn);
    bool ok = !own || own->ok();
    for (const char* sql : {"DELETE FROM \"_runs_done\" WHERE \"run\" = ?", "DELETE FROM \"_runs\" WHERE \"run\" = ?"}) {
        files::Statement s = conn.prepare(files::Store::Data, sql);
        // Once ok is false no further delete is stepped and no commit is asked for, because the
        // notes and the mark have to go together.
        ok = ok && s.valid();
        if (ok) {
            s.bindText(1, run.toStdString());
            ok = s.step() == SQLITE_DONE;
        }
    }
    ok = ok && (!own || own->commit() == files::Status::Ok);
    if (!ok && error)
        *error = QString::fromStdString(conn.lastError());
    return ok;
}

std::vector<RunMark> unfinishedRuns(files::Connection& conn)
{
    std::vector<RunMark> out;
    if (!marked(conn))
        return out;
    files::Statement s = conn.prepare(files::Store::Data,
                                      "SELECT \"run\", \"params\", \"step\", \"archive\" FROM \"_runs\" ORDER BY \"run\"");
    while (s.valid() && s.step() == SQLITE_ROW)
        out.push_back({text(s.get(), 0), text(s.get(), 1), sqlite3_column_int(s.get(), 2), text(s.get(), 3)});
    return out;
}

std::optional<RunMark> unfinishedRun(files::Connection& conn, const QString& run)
{
    for (RunMark& m : unfinishedRuns(conn))
        if (m.run == run)
            return m;
    return std::nullopt;
}

QString unfinishedText(const RunMark& mark)
{
    if (mark.run == QLatin1String(runs::Conversion))
        return QStringLiteral("The conversion of the data files did not finish: the running totals may be "
                              "half rebuilt.|Run it again to finish it; nothing else can be done with these books "
                              "until then.");
    if (mark.run == QLatin1String(runs::CloseOut))
        return QStringLiteral("The End of Year Cutoff did not finish: part of the year is closed out and part "
                              "is not.|Finish it, or restore the archive it wrote first (%1); nothing else can be "
                              "done with these books until then.")
            .arg(mark.archive);
    if (mark.run == QLatin1String(runs::Renumbering))
        return QStringLiteral("The new invoice numbers were not all given: some invoices have their new number "
                              "and some their old.|Finish it; nothing else can be done with these books until then.");
    // A run name other than the three above still gets a text, with the name in it.
    return QStringLiteral("A long run (%1) on these books did not finish.").arg(mark.run);
}

} // namespace data
