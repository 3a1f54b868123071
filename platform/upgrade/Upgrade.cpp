/*
 * Brings stored tables to their declared layout by copying their records into a fresh table that
 * then takes the old one's name. The ds_ calls fill a registry held by the current World, and
 * upgrades read former field names from it, so those have to be registered before the table is
 * first opened or upgraded. Opening one table and upgrading the registered ones both end in
 * upgradeTables(), which takes the databases in turn: snapshot, exclusive transaction, rebuild,
 * commit. A table's new version is written in the same transaction as its records, so the two
 * cannot disagree.
 */
#include "platform/upgrade/Upgrade.h"

#include "platform/files/FileManager.h"
#include "platform/world/World.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace upgrade {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// "CUS:ShippingMethod" and "ShippingMethod" name the same field.
std::string bare(const std::string& name)
{
    auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The names come from the database and not from the declaration, as the stored table still has its
// old layout. They are kept in lower case because SQLite matches column names without regard to
// case.
std::set<std::string> storedColumns(files::Connection& conn, const files::TableDesc& t)
{
    std::set<std::string> cols;
    files::Statement s = conn.prepare(t.store(), "SELECT name FROM pragma_table_info(?)");
    if (!s.valid())
        return cols;
    s.bindText(1, t.label());
    while (s.step() == SQLITE_ROW)
        cols.insert(lower(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0))));
    return cols;
}

// The value of one declared field, read from the stored row in the target's type.
std::string sourceFor(const files::FieldDesc& f, const std::set<std::string>& stored,
                      const std::vector<std::pair<std::string, std::string>>& alternates)
{
    std::string from;
    if (stored.count(lower(f.name)))
        from = f.name;
    // A field still stored under its own name does not take a former one. Otherwise the first pair
    // wins whose old column is really there: with the pair ("Cus:DisplayShipping",
    // "ShippingMethod") and a stored column displayshipping, the source is DisplayShipping.
    for (const auto& [oldName, field] : alternates)
        if (from.empty() && lower(bare(field)) == lower(f.name) && stored.count(lower(bare(oldName))))
            from = bare(oldName);
    if (from.empty())
        return f.isText() ? "''" : "0";
    const std::string col = files::quoteName(from);
    if (f.isText()) {
        // A ZText field holds one character less than its width: width 21 keeps 20, where another
        // text type keeps 21. The cut comes before rtrim, so spaces left at the new end go too,
        // and coalesce turns NULL into blank text.
        const int room = f.type == files::FieldType::ZText ? f.width - 1 : f.width;
        return "coalesce(rtrim(substr(CAST(" + col + " AS TEXT), 1, " + std::to_string(room) + ")), '')";
    }
    if (f.type == files::FieldType::Real)
        return "coalesce(CAST(" + col + " AS REAL), 0)";
    return "coalesce(CAST(" + col + " AS INTEGER), 0)";
}

files::Status run(files::Connection& conn, files::Store store, const std::string& sql, std::string& error)
{
    int rc = conn.exec(store, sql);
    if (rc != SQLITE_OK) {
        error = conn.lastError();
        return conn.lastStatus();
    }
    return files::Status::Ok;
}

// Only a recorded version below the declared one is due: 3 against 5 is, while 5 and 6 are not. A
// stored version of 0 is left alone too.
bool needsUpgrade(files::Connection& conn, const files::TableDesc& t)
{
    const int stored = conn.storedVersion(t);
    return stored != 0 && stored < t.version();
}

std::vector<std::pair<std::string, std::string>> alternatesOf(const files::TableDesc& t)
{
    auto alts = t.alternateNames();
    const std::string prefix = lower(t.prefix()) + ":";
    // The registry holds (field, former name) and sourceFor() wants (former name, field), so each
    // pair is turned round. The prefix test keeps a name registered for "CUS:" from reaching
    // another table with a field of the same name. The table's own pairs stand first and so win.
    for (const auto& [field, former] : registry().alternates) {
        const std::string f = lower(field.toStdString());
        if (f.rfind(prefix, 0) == 0)
            alts.emplace_back(former.toStdString(), bare(field.toStdString()));
    }
    return alts;
}

// Rebuilds one table inside the caller's exclusive transaction.
files::Status rebuild(files::Connection& conn, const files::TableDesc& t, std::string& error)
{
    const std::set<std::string> stored = storedColumns(conn, t);
    const auto alternates = alternatesOf(t);
    const std::string fresh = files::quoteName("_upgrade_" + t.label());
    std::string create = t.createSql();
    create.replace(create.find(t.sqlName()), t.sqlName().size(), fresh);

    // Ids are carried over unchanged, so whatever refers to a record by _id still finds it.
    // Bookkeeping columns the old table lacks get row version 1, no draft and station 0. Names and
    // values are matched by position, so both strings must grow together.
    std::string cols = "\"_id\",\"_rowver\",\"_draft\",\"_station\"";
    std::string vals = "\"_id\",";
    vals += stored.count("_rowver") ? "\"_rowver\"," : "1,";
    vals += stored.count("_draft") ? "\"_draft\"," : "0,";
    vals += stored.count("_station") ? "\"_station\"" : "0";
    for (const files::FieldDesc& f : t.fields()) {
        cols += "," + files::quoteName(f.name);
        vals += "," + sourceFor(f, stored, alternates);
    }
    // The first step clears a leftover of the temporary name. The old table goes only after the
    // copy succeeded, and its indexes go with it, so the new ones can be made under their usual
    // names below.
    const std::vector<std::string> steps = {
        "DROP TABLE IF EXISTS " + fresh,
        create,
        "INSERT INTO " + fresh + " (" + cols + ") SELECT " + vals + " FROM " + t.sqlName(),
        "DROP TABLE " + t.sqlName(),
        "ALTER TABLE " + fresh + " RENAME TO " + t.sqlName(),
    };
    for (const std::string& sql : steps)
        if (files::Status st = run(conn, t.store(), sql, error); st != files::Status::Ok)
            return st;
    // The kept columns from the records as they now read, before their index.
    if (files::Status st = conn.keepColumns(t); st != files::Status::Ok) {
        error = conn.lastError();
        return st;
    }
    for (const std::string& sql : t.indexSql())
        if (files::Status st = run(conn, t.store(), sql, error); st != files::Status::Ok)
            return st;
    files::Statement v = conn.prepare(t.store(), "UPDATE \"_versions\" SET \"version\" = ? WHERE \"label\" = ?");
    v.bindInt(1, t.version());
    v.bindText(2, t.label());
    if (v.step() != SQLITE_DONE) {
        error = conn.lastError();
        return conn.lastStatus();
    }
    return files::Status::Ok;
}

QString snapshotName(const QString& database)
{
    return database + "." + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".before-upgrade";
}

} // namespace

// VACUUM INTO cannot run inside a transaction and refuses a target that already has content, so
// this must be called before BEGIN and with a new file name.
files::Status snapshotInto(files::Connection& conn, files::Store store, const QString& file, std::string& error)
{
    files::Statement s = conn.prepare(store, "VACUUM INTO ?");
    if (!s.valid()) {
        error = conn.lastError();
        return conn.lastStatus();
    }
    s.bindText(1, file.toStdString());
    int rc = s.step();
    if (rc != SQLITE_DONE) {
        files::Status st = conn.fail(store, rc);
        error = conn.lastError();
        return st;
    }
    return files::Status::Ok;
}

Registry& registry()
{
    return platform::World::current().part<Registry>();
}

Result upgradeTables(files::Connection& conn, const std::vector<const files::TableDesc*>& tables)
{
    Result r;
    std::vector<const files::TableDesc*> due;
    for (const files::TableDesc* t : tables)
        if (conn.handle(t->store()) && needsUpgrade(conn, *t))
            due.push_back(t);
    if (due.empty())
        return r;
    // One snapshot per database that changes, then one transaction each.
    for (files::Store store : {files::Store::Data, files::Store::Work}) {
        std::vector<const files::TableDesc*> mine;
        for (auto* t : due)
            if (t->store() == store)
                mine.push_back(t);
        if (mine.empty())
            continue;
        QString snap = snapshotName(conn.path(store));
        if ((r.status = snapshotInto(conn, store, snap, r.error)) != files::Status::Ok)
            return r;
        if (r.snapshot.isEmpty())
            r.snapshot = snap;
        if ((r.status = run(conn, store, "BEGIN EXCLUSIVE", r.error)) != files::Status::Ok)
            return r;
        for (auto* t : mine) {
            // Another station may have done it while we waited for the lock.
            if (!needsUpgrade(conn, *t))
                continue;
            if ((r.status = rebuild(conn, *t, r.error)) != files::Status::Ok) {
                // This undoes all the tables of this database, not just the one that failed; a
                // database committed earlier in the loop stays upgraded.
                conn.exec(store, "ROLLBACK");
                return r;
            }
            r.upgraded.push_back(t->label());
        }
        if ((r.status = run(conn, store, "COMMIT", r.error)) != files::Status::Ok) {
            // A COMMIT that fails, for instance as busy, can leave the transaction open, so it is
            // ended here.
            conn.exec(store, "ROLLBACK");
            r.upgraded.clear();
            return r;
        }
        // Bulk work: the planner's statistics of what was rebuilt, where it helps.
        if (!r.upgraded.empty())
            conn.exec(store, "PRAGMA analysis_limit = 400; PRAGMA optimize");
    }
    return r;
}

Result freshenTable(files::Connection& conn, const files::TableDesc& table)
{
    Result r;
    if ((r.status = run(conn, table.store(), "BEGIN EXCLUSIVE", r.error)) != files::Status::Ok)
        return r;
    // The COMMIT runs only when the rebuild succeeded, and either failure ends in the one
    // ROLLBACK.
    if ((r.status = rebuild(conn, table, r.error)) != files::Status::Ok ||
        (r.status = run(conn, table.store(), "COMMIT", r.error)) != files::Status::Ok) {
        conn.exec(table.store(), "ROLLBACK");
        return r;
    }
    r.upgraded.push_back(table.label());
    return r;
}

Result upgradeTable(files::Connection& conn, const files::TableDesc& table, const QString&)
{
    return upgradeTables(conn, {&table});
}

void ds_SetUPGPath(const QString& folder, int)
{
    registry().folder = folder;
}

void ds_SetOption(const QString& option, int value)
{
    registry().options[option] = value;
}

void ds_AddDriver(const QString& driver, int flags)
{
    registry().options["driver:" + driver] = flags;
}

void ds_IgnoreDriver(const QString& what, int value)
{
    registry().options["ignore:" + what] = value;
}

void ds_UsingFile(const QString&, const files::TableDesc& table, int version)
{
    // The address is kept, so the table description must live as long as the registry.
    registry().tables.emplace_back(&table, version);
}

void ds_AlternateFieldName(const QString& field, const QString& formerName)
{
    registry().alternates.emplace_back(field, formerName);
}

files::Level ds_FileOpen(files::FileManager& file)
{
    Registry& reg = registry();
    const files::TableDesc* t = &file.table();
    // A table is tested once and then remembered by address. It is remembered only on success, so
    // after a failure the next opening tries again.
    if (std::find(reg.checked.begin(), reg.checked.end(), t) == reg.checked.end()) {
        Result r = upgradeTable(file.connection(), *t);
        if (r.status != files::Status::Ok)
            return file.report(r.status);
        reg.checked.push_back(t);
    }
    return file.open();
}

Result ds_UpGradeFileEx(files::Connection& conn)
{
    std::vector<const files::TableDesc*> all;
    for (const auto& [t, version] : registry().tables)
        all.push_back(t);
    Result r = upgradeTables(conn, all);
    if (r.status == files::Status::Ok)
        registry().checked = all;
    return r;
}

} // namespace upgrade
