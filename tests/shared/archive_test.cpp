/*
 * Exercises backup and restore of the data folder as a zip archive, checking what each outcome
 * leaves in the live database and in the folders around it. A seeded folder supplies the books,
 * and a text dump of the data tables, taken before and after a step, shows whether anything
 * changed. Failures are provoked with hand-built or altered archives, overwritten database pages,
 * a process killed at a named step, and a disk that refuses writes. The last part runs the same
 * operations through their windows, with a scripted operator answering the messages.
 */
#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/picture/Date.h"
#include "platform/runtime/Runtime.h"
#include "platform/zip/Zip.h"
#include "shared/archive/Archive.h"
#include "shared/archive/ArchiveWindows.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/KilledChild.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <QSysInfo>

#include <sqlite3.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

using files::Level;
using testing_support::Operator;
using testing_support::click;
using testing_support::settle;
using testing_support::type;

namespace {

// Clears the whole record before filling it, so nothing of the customer stored before is carried
// into the new row. It opens the file on each call, so it counts on tryOpen giving Benign for a
// file that is already open. A failed ASSERT leaves this helper only; the calling test goes on.
void addCustomer(data::Context& ctx, const char* no, const char* name)
{
    ASSERT_EQ(ctx.Access.Customer.tryOpen(), Level::Benign);
    data::Customer::table().clear(ctx.CUS);
    ctx.CUS.CustomerNo = QString::fromLatin1(no);
    ctx.CUS.Company = QString::fromLatin1(name);
    ASSERT_EQ(ctx.Access.Customer.tryInsert(), Level::Benign) << ctx.Access.Customer.errorDetail();
}

// Writes with plain SQL, past the record buffers of the file layer, so a record already held in a
// context does not follow the change. As in addCustomer, a failed ASSERT ends the helper but not
// the test.
void exec(files::Connection& conn, const std::string& sql)
{
    ASSERT_EQ(conn.exec(files::Store::Data, sql), SQLITE_OK) << conn.lastError();
}

// Every row of every data table (the stations' own tables left out), as text.
std::string dump(sqlite3* db)
{
    std::string out;
    std::vector<std::string> tables;
    sqlite3_stmt* s = nullptr;
    // Sorting by name makes the text independent of the order in which tables were created. The
    // two station tables are left out because a restore keeps their live rows, which would make a
    // restored database differ from the dump taken at its backup.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                           "AND name NOT IN ('_stations', '_exclusive') ORDER BY name", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const std::string& t : tables) {
        out += "[" + t + "]\n";
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t + "\" ORDER BY rowid").c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // SQLite returns a null pointer for a NULL value, which must not be appended as a
                // string. A row holding 1, NULL and x becomes "1|NULL|x|".
                const unsigned char* v = sqlite3_column_text(s, c);
                out += (v ? reinterpret_cast<const char*>(v) : "NULL");
                out += '|';
            }
            out += '\n';
        }
        sqlite3_finalize(s);
    }
    return out;
}

// Gives -1 when the statement cannot be prepared or yields no row, which keeps a failed query
// apart from an empty table's 0. The table name goes into the SQL unchanged, so the caller passes
// it in the form SQL needs, as sqlName() gives it.
int rows(files::Connection& conn, const std::string& table)
{
    files::Statement s = conn.prepare(files::Store::Data, "SELECT COUNT(*) FROM " + table);
    if (!s.valid() || s.step() != SQLITE_ROW)
        return -1;
    const int n = sqlite3_column_int(s.get(), 0);
    s.reset();
    return n;
}

// A data folder with two customers and a tag.
struct Folder {
    // Declared before ctx because members are built in this order and ctx is made from tw.world();
    // on destruction the context goes first, while its world still exists.
    testing_support::TestWorld tw;
    data::Context ctx{tw.world()};
    // The tag table's name as SQL knows it, kept so that the tests can count, add and delete tags
    // with exec and rows.
    std::string tags;
    Folder()
    {
        // Books have their setup record: a restore takes nothing else for them.
        EXPECT_EQ(ctx.Access.SetUp.tryOpen(), Level::Benign);
        data::SetUp::table().clear(ctx.SET);
        ctx.SET.RECORDNO = 1;
        EXPECT_EQ(ctx.Access.SetUp.tryInsert(), Level::Benign);
        addCustomer(ctx, "C1", "Able");
        addCustomer(ctx, "C2", "Baker");
        // The tag file is opened before the plain INSERT because the constructor creates no table
        // itself and the statement needs one to be there.
        files::FileManager* tag = ctx.accessOf("TagFile_");
        EXPECT_EQ(tag->tryOpen(), Level::Benign);
        tags = tag->table().sqlName();
        exec(ctx.connection(), "INSERT INTO " + tags + " (\"Usr\", \"Tbl\", \"Ptr\", \"VAL\") VALUES (1, 1, 7, 'x')");
    }
    // The handle of the context's own connection, so a dump through it sees what this context has
    // written. The connection keeps ownership; callers must not close it.
    sqlite3* db() { return ctx.connection().handle(files::Store::Data); }
    QString archive(const char* name) { return tw.workPath(QStringLiteral("eoy/") + name); }
};

// An archive written by hand, with the given entries and contents.
QString handMade(const QString& folder, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    // The name stored in the archive is separate from the name on disk, which is how an entry such
    // as "../x" can be made at all: for {"data/Corvanta.rkd", "../x"} the contents lie in part0
    // and part1 and only the archive carries the odd names. Each file is closed before packing so
    // its bytes are written out. The file names are fixed, so each call needs a folder of its own.
    std::vector<zipfile::Entry> files;
    int i = 0;
    for (const auto& [name, bytes] : entries) {
        const QString file = folder + QStringLiteral("/part%1").arg(i++);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        files.push_back({name, file});
    }
    const QString archive = folder + QStringLiteral("/hand.zip");
    QString why;
    EXPECT_TRUE(zipfile::write(archive, files, 5, &why)) << why.toStdString();
    return archive;
}

// A file that cannot be opened gives an empty array and no failure, so a test that depends on the
// contents has to check for that itself.
QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A sound SQLite database of some other program.
QByteArray foreignDatabase(const QString& folder)
{
    // The file is a valid SQLite database, so a restore has to refuse it for the tables it holds
    // and not for damage. It is closed before being read so that the bytes returned are complete.
    const QString file = folder + QStringLiteral("/other.db");
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE people (name TEXT); CREATE TABLE pets (name TEXT, owner TEXT);"
                     "INSERT INTO people VALUES ('Ann');", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return fileBytes(file);
}

// The scratch copies and half archives in a folder.
QStringList leftovers(const QString& folder)
{
    QStringList out;
    for (const QString& n : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (n.startsWith('.') || n.contains(QStringLiteral(".part")))
            out << n;
    return out;
}

} // namespace

// Backup, change, restore: the data as backed up, seen alike by the restoring
// connection and by one that stayed open throughout; the live tags stay at the
// backup and the stations' registrations stay at the restore.
TEST(Archive, aRestoreBringsBackWhatTheBackupTook)
{
    Folder f;
    files::Connection throughout(f.tw.world());
    ASSERT_NE(throughout.handle(files::Store::Data), nullptr);
    exec(f.ctx.connection(), "CREATE TABLE IF NOT EXISTS \"_stations\" (\"id\" INTEGER PRIMARY KEY, \"name\" TEXT)");
    // The row is in the archive as 'at backup' and is changed to 'live now' before the restore, so
    // the name read at the end tells which of the two the restore kept.
    exec(f.ctx.connection(), "INSERT INTO \"_stations\" VALUES (1, 'at backup')");

    QString why;
    const QString zip = f.archive("041214.zip");
    ASSERT_TRUE(archive::backup(f.ctx.connection(), zip, &why)) << why.toStdString();
    EXPECT_EQ(rows(f.ctx.connection(), f.tags), 1) << "the backup leaves the live tags alone";
    QStringList names;
    ASSERT_TRUE(zipfile::list(zip, &names, &why));
    EXPECT_EQ(names, QStringList{"data/Corvanta.rkd"});
    EXPECT_TRUE(QDir(f.tw.workPath("eoy")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
                QStringList{"041214.zip"})
        << "nothing of the work is left beside the archive";

    // The archive carries no tags, so the live tag is deleted before the reference dump is taken.
    // Without this the restored books could not equal it.
    exec(f.ctx.connection(), "DELETE FROM " + f.tags);
    const std::string backedUp = dump(f.db());
    exec(f.ctx.connection(), "INSERT INTO " + f.tags + " (\"Usr\", \"Tbl\", \"Ptr\", \"VAL\") VALUES (1, 1, 8, 'y')");
    addCustomer(f.ctx, "C3", "Charlie");
    exec(f.ctx.connection(), "UPDATE " + f.ctx.Access.Customer.table().sqlName() + " SET \"Company\" = 'Changed'");
    exec(f.ctx.connection(), "UPDATE \"_stations\" SET \"name\" = 'live now'");
    // Proves that dump notices the changes just made; otherwise the comparisons after the restore
    // could pass without anything having been restored.
    ASSERT_NE(dump(f.db()), backedUp);

    // The true asks for the live database to be replaced. With false, a folder that has its own
    // database is left as it is and the result is Kept.
    ASSERT_EQ(archive::restore(f.ctx.connection(), zip, true, &why), archive::Restored::Done) << why.toStdString();
    EXPECT_EQ(dump(f.db()), backedUp);
    EXPECT_EQ(dump(throughout.handle(files::Store::Data)), backedUp);
    files::Statement s = f.ctx.connection().prepare(files::Store::Data, "SELECT \"name\" FROM \"_stations\"");
    ASSERT_TRUE(s.valid() && s.step() == SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)), "live now");
    // Reset only after the comparison, because the text pointer SQLite hands out is valid no
    // longer than the current row.
    s.reset();
    // The records read through the file layer are the restored ones.
    f.ctx.CUS.CustomerNo = QStringLiteral("C1");
    ASSERT_EQ(f.ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
    EXPECT_EQ(f.ctx.CUS.Company.qstr(), QStringLiteral("Able"));
}

// An archive that is not sound, or points outside the data folder, is refused
// before anything of the live data changes.
TEST(Archive, aRestoreRefusesArchivesItCannotTrust)
{
    Folder f;
    QString why;
    const QString good = f.archive("good.zip");
    ASSERT_TRUE(archive::backup(f.ctx.connection(), good, &why)) << why.toStdString();
    // Takes the real database out of a good archive, so the altered archives below can carry
    // genuine contents. The temporary folder goes when the lambda returns; the bytes have been
    // read by then.
    const QByteArray database = [&] {
        QTemporaryDir d;
        zipfile::extract(good, "data/Corvanta.rkd", d.filePath("db"), &why);
        return fileBytes(d.filePath("db"));
    }();
    ASSERT_FALSE(database.isEmpty());
    QByteArray damagedDb = database;
    // Overwrites up to 4096 bytes from the middle on and leaves the file's header alone, so it
    // still looks like a database and has to be caught by its check. For a file of 40960 bytes
    // these are bytes 20480 to 24575.
    for (qsizetype i = damagedDb.size() / 2; i < damagedDb.size() / 2 + 4096 && i < damagedDb.size(); ++i)
        damagedDb[i] = char(0x5A);

    QTemporaryDir scratch;
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QByteArray>> entries;
        // A part of the reason the restore must give. It is looked for with contains, so the rest
        // of the wording is free to change.
        const char* says;
    };
    // The two cases with a stray path also hold the sound database, so the stray entry alone can
    // be the cause of the refusal.
    const std::vector<Case> cases = {
        {"an entry above the folder", {{"data/Corvanta.rkd", database}, {"../x", "boo"}}, "../x"},
        {"an absolute entry", {{"data/Corvanta.rkd", database}, {"/tmp/x", "boo"}}, "/tmp/x"},
        {"no database", {{"data/Other.rkd", database}}, "holds no data/Corvanta.rkd"},
        {"a database that fails its check", {{"data/Corvanta.rkd", damagedDb}}, "check"},
        {"not a database at all", {{"data/Corvanta.rkd", "just some text"}}, ""},
        {"another program's database",
         {{"data/Corvanta.rkd", foreignDatabase(scratch.path())}},
         "not a database of these books (no record of layout versions): it holds the tables people, pets"},
        // 20 MB of zeros pack to some 20 kB: no data file of ours comes near.
        {"a zip bomb", {{"data/Corvanta.rkd", QByteArray(20 * 1024 * 1024, '\0')}}, "built to fill the disk"},
    };
    const std::string before = dump(f.db());
    for (const Case& c : cases) {
        // A new folder for each case, because handMade always uses the same file names.
        QTemporaryDir d(scratch.path() + "/XXXXXX");
        const QString zip = handMade(d.path(), c.entries);
        // Emptied so that a reason left by the case before cannot satisfy the check on this one.
        why.clear();
        EXPECT_EQ(archive::restore(f.ctx.connection(), zip, true, &why), archive::Restored::Failed) << c.what;
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.says))) << c.what << ": " << why.toStdString();
        EXPECT_EQ(dump(f.db()), before) << c.what;
    }

    // A damaged archive: bytes of its compressed database overwritten.
    QByteArray zipBytes = fileBytes(good);
    // Inverting a byte is certain to change it, which writing a fixed value is not. In an archive
    // of 30000 bytes this alters bytes 10000 to 10063.
    for (qsizetype i = zipBytes.size() / 3; i < zipBytes.size() / 3 + 64; ++i)
        zipBytes[i] = char(~zipBytes[i]);
    const QString damaged = scratch.filePath("damaged.zip");
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(zipBytes);
    out.close();
    EXPECT_EQ(archive::restore(f.ctx.connection(), damaged, true, &why), archive::Restored::Failed);
    EXPECT_EQ(dump(f.db()), before);
    EXPECT_EQ(archive::restore(f.ctx.connection(), scratch.filePath("missing.zip"), true, &why), archive::Restored::Failed);
    EXPECT_EQ(dump(f.db()), before);

    // A truncated archive: its second half lost.
    const QString truncated = scratch.filePath("truncated.zip");
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // A zip file keeps its central directory at the end, so the first half alone has lost its list
    // of entries. That is why the expected reason is that it could not be read.
    cut.write(fileBytes(good).left(fileBytes(good).size() / 2));
    cut.close();
    why.clear();
    EXPECT_EQ(archive::restore(f.ctx.connection(), truncated, true, &why), archive::Restored::Failed);
    EXPECT_TRUE(why.contains(QStringLiteral("could not be read"))) << why.toStdString();
    EXPECT_EQ(dump(f.db()), before);

    // An entry that unpacks to more than it declares: the extraction stops at the declared size.
    {
        QTemporaryDir d(scratch.path() + "/XXXXXX");
        QByteArray bytes = fileBytes(handMade(d.path(), {{"data/Corvanta.rkd", database}}));
        const quint32 declared = 4096;
        // Finds the two headers that describe the single entry: the local one before its data and
        // the central directory's one after it. Both state the unpacked size and both are changed,
        // so they agree with each other and only the data contradicts them.
        const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
        const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
        ASSERT_TRUE(local >= 0 && central > local);
        for (int i = 0; i < 4; ++i) {
            // The unpacked size lies 22 bytes into the local header and 24 into the central one,
            // lowest byte first. 4096 is 0x1000, so the four bytes written are 00 10 00 00.
            bytes[local + 22 + i] = char((declared >> (8 * i)) & 0xFF);
            bytes[central + 24 + i] = char((declared >> (8 * i)) & 0xFF);
        }
        const QString lying = d.filePath("lying.zip");
        QFile out(lying);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        why.clear();
        EXPECT_EQ(archive::restore(f.ctx.connection(), lying, true, &why), archive::Restored::Failed);
        EXPECT_TRUE(why.contains(QStringLiteral("damaged"))) << why.toStdString();
        EXPECT_EQ(dump(f.db()), before);
    }

    // A symbolic link among the entries, as zip stores one.
    {
        QTemporaryDir d(scratch.path() + "/XXXXXX");
        QDir(d.path()).mkpath("data");
        QFile db(d.filePath("data/Corvanta.rkd"));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.write(database);
        db.close();
        // The link has the name of an ordinary data file inside the data folder, so its path gives
        // no cause for refusal; its kind must.
        ASSERT_TRUE(QFile::link("/etc/passwd", d.filePath("data/Passwords.rkd")));
        QProcess zip;
        zip.setWorkingDirectory(d.path());
        // The option -y stores the link itself; without it zip would follow the link and pack the
        // target's contents as a plain file. The names are relative to the working directory set
        // above, which gives the entries their data/ prefix.
        zip.start("zip", {"-q", "-y", "linked.zip", "data/Corvanta.rkd", "data/Passwords.rkd"});
        ASSERT_TRUE(zip.waitForFinished() && zip.exitCode() == 0) << zip.readAllStandardError().toStdString();
        why.clear();
        EXPECT_EQ(archive::restore(f.ctx.connection(), d.filePath("linked.zip"), true, &why), archive::Restored::Failed);
        EXPECT_TRUE(why.contains(QStringLiteral("symbolic link data/Passwords.rkd"))) << why.toStdString();
        EXPECT_EQ(dump(f.db()), before);
    }
    EXPECT_EQ(leftovers(QFileInfo(f.ctx.connection().path(files::Store::Data)).absolutePath()), QStringList{})
        << "no refused restore leaves a copy behind";

    // No at "Restore all": a folder with its own database keeps it.
    addCustomer(f.ctx, "C9", "Kept");
    // C9 was added after the archive was made, so the dump would lose that row if the restore went
    // ahead in spite of the false.
    const std::string own = dump(f.db());
    EXPECT_EQ(archive::restore(f.ctx.connection(), good, false, &why), archive::Restored::Kept);
    EXPECT_EQ(dump(f.db()), own);
}

// Books damaged on disk are never archived as sound: a lost page of a table
// or of one of its keys, and the backup refuses, leaving no archive and no
// copy behind.
TEST(Archive, aBackupRefusesDamagedBooks)
{
    // Gives the first index of the table by name, or an empty string when it has none, which the
    // caller checks. SQLITE_STATIC tells SQLite not to copy the bound text, so it has to outlive
    // the statement, as it does here.
    const auto firstKeyOf = [](sqlite3* db, const char* table) {
        sqlite3_stmt* s = nullptr;
        std::string name;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY name", -1, &s,
                           nullptr);
        sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW)
            name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return name;
    };
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "a key's page" : "a table's page");
        // Built anew in each round, because the damage done to the file stays there.
        Folder f;
        {
            // The rows have to spread over several pages of the table and of its key, so that
            // there are middle pages to hit. They are committed before the damage, which is done
            // to the file itself.
            files::Transaction t(f.ctx.connection());
            for (int i = 0; i < 400; ++i)
                addCustomer(f.ctx, ("K" + std::to_string(i)).c_str(), "A firm with a name of some length to fill its pages");
            ASSERT_EQ(t.commit(), files::Status::Ok);
        }
        const std::string btree = key ? firstKeyOf(f.db(), "Customer") : std::string("Customer");
        ASSERT_FALSE(btree.empty());
        // Insists that at least one page was overwritten; otherwise the round would say nothing
        // about damaged books.
        ASSERT_GT(testing_support::damagePages(f.ctx.connection().path(files::Store::Data), btree,
                                               testing_support::Pages::Middle, char(0xff)),
                  0);
        // A connection of its own: none of the damaged pages is in its memory.
        files::Connection fresh(f.tw.world());
        QString why;
        const QString zip = f.archive("damaged.zip");
        EXPECT_FALSE(archive::backup(fresh, zip, &why));
        EXPECT_TRUE(why.startsWith("The data files could not be backed up")) << why.toStdString();
        EXPECT_FALSE(QFileInfo::exists(zip));
        EXPECT_EQ(leftovers(f.tw.workPath("eoy")), QStringList{});
    }
}

// An archive reads back whole only as it was packed: changed bytes or a lost
// end are found by the entries' own checksums.
TEST(Archive, anArchiveReadsBackOnlyAsItWasWritten)
{
    Folder f;
    QString why;
    const QString good = f.archive("good.zip");
    ASSERT_TRUE(archive::backup(f.ctx.connection(), good, &why)) << why.toStdString();
    // The untouched archive has to pass first, so that the failures below can be put down to the
    // changes made to it.
    EXPECT_TRUE(zipfile::readBack(good, &why)) << why.toStdString();

    const QByteArray bytes = fileBytes(good);
    QByteArray changed = bytes;
    for (qsizetype i = changed.size() / 3; i < changed.size() / 3 + 16; ++i)
        changed[i] = char(~changed[i]);
    QTemporaryDir scratch;
    // The first element spells out its type because a braced list in a range-for needs one to be
    // deduced from; the second is converted to it.
    for (const auto& [what, content] : {std::pair<const char*, QByteArray>{"bytes changed", changed},
                                        {"its end lost", bytes.left(bytes.size() / 2)}}) {
        const QString damaged = scratch.filePath(QString::fromLatin1(what) + ".zip");
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        why.clear();
        EXPECT_FALSE(zipfile::readBack(damaged, &why)) << what;
        EXPECT_TRUE(why.contains(damaged)) << what << ": " << why.toStdString();
    }
}

// A backup or restore killed at each of its steps leaves the books as they
// were and its scratch copies (owner-only) behind; the next run removes
// those, and run again it does what a whole run does.
TEST(Archive, aKilledBackupOrRestoreLeavesTheBooksWholeAndItsCopiesGoNextTime)
{
    Folder f;
    // Books of some size: the copy into the live ones takes several pieces.
    {
        files::Transaction t(f.ctx.connection());
        for (int i = 0; i < 1500; ++i)
            addCustomer(f.ctx, ("K" + std::to_string(i)).c_str(), "A firm with a name of some length to fill its pages");
        ASSERT_EQ(t.commit(), files::Status::Ok);
    }
    QString why;
    const QString first = f.archive("first.zip");
    ASSERT_TRUE(archive::backup(f.ctx.connection(), first, &why)) << why.toStdString();
    exec(f.ctx.connection(), "DELETE FROM " + f.tags);
    // What first.zip will bring back: the books at the backup, without tags, as the archive holds
    // none. C3 is added afterwards so that the live books differ from the archive.
    const std::string backedUp = dump(f.db());
    addCustomer(f.ctx, "C3", "Charlie");
    // What the books must hold after the next kill. It starts as the live state with C3 and
    // becomes backedUp once a restore has run to its end.
    std::string whole = dump(f.db());
    const QString dataFolder = QFileInfo(f.ctx.connection().path(files::Store::Data)).absolutePath();
    const QString eoy = f.tw.workPath("eoy");
    const QString second = f.archive("second.zip");

    struct Kill {
        // The name of the step at which the process is to die; the flag beside it chooses which
        // operation it runs.
        const char* at;
        bool restore;
    };
    for (const Kill& k : {Kill{"backup.copied", false}, Kill{"zip.writing", false}, Kill{"zip.written", false},
                          Kill{"restore.extracted", true}, Kill{"restore.copying", true}}) {
        SCOPED_TRACE(k.at);
        // The work opens a context of its own instead of using f.ctx, since a SQLite connection
        // must not be carried over into a forked process.
        ASSERT_TRUE(testing_support::diedAt(k.at, [&] {
            data::Context c(f.tw.world());
            QString e;
            if (k.restore)
                archive::restore(c.connection(), first, true, &e);
            else
                archive::backup(c.connection(), second, &e);
        })) << "killed at its step";

        files::Connection next(f.tw.world());
        EXPECT_EQ(dump(next.handle(files::Store::Data)), whole) << "the books as they were";
        EXPECT_FALSE(QFileInfo::exists(second)) << "no half archive under the archive's name";
        // A restore makes its copies in the data folder, a backup beside the archive, so the place
        // to look depends on the operation.
        const QString left = k.restore ? dataFolder : eoy;
        const QStringList copies = leftovers(left);
        // Without a copy left behind, the loop below would check nothing and the final look for
        // leftovers would prove nothing.
        ASSERT_FALSE(copies.isEmpty());
        for (const QString& c : copies)
            EXPECT_EQ(QFileInfo(left + '/' + c).permissions() &
                          (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                      QFileDevice::Permissions{})
                << c.toStdString() << " is readable by its owner only";

        if (k.restore) {
            ASSERT_EQ(archive::restore(f.ctx.connection(), first, true, &why), archive::Restored::Done) << why.toStdString();
            whole = backedUp;
        } else {
            ASSERT_TRUE(archive::backup(f.ctx.connection(), second, &why)) << why.toStdString();
            EXPECT_TRUE(archive::verify(second, &why)) << why.toStdString();
            EXPECT_EQ(QFileInfo(second).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                      QFileDevice::Permissions{});
            // Removed so that the next round can again expect no archive of this name after its
            // kill.
            ASSERT_TRUE(QFile::remove(second));
        }
        EXPECT_EQ(dump(f.db()), whole);
        EXPECT_EQ(leftovers(left), QStringList{}) << "the next run removed what the killed one left";
    }
}

// Scratch copies are removed only when their program is gone.
TEST(Archive, leftoversOfALiveProgramStay)
{
    Folder f;
    const QString eoy = f.tw.workPath("eoy");
    QDir().mkpath(eoy);
    // Obtains the number of a process that has surely ended. The child leaves with _exit, so it
    // runs none of the parent's exit handlers, and waitpid collects it; until then its number
    // would still count as existing.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const QString host = zipfile::hostTag(QSysInfo::machineHostName());
    // The name carries the owner's process number and machine. With process 4242 on a machine
    // tagged box it reads ".backup-4242@box-AbC123"; the unfinished archive below carries the same
    // pair after ".part-".
    const QString dead = QStringLiteral(".backup-%1@%2-AbC123").arg(gone).arg(host);
    const QString deadPart = QStringLiteral("x.zip.part-%1@%2.Zz9Zz9").arg(gone).arg(host);
    const QString mine = QStringLiteral(".verify-%1-AbC123").arg(zipfile::ownerTag());
    // Process number 1 says nothing here, because it belongs to another machine and cannot be
    // looked up on this one.
    const QString otherMachine = QStringLiteral(".restore-1@some_other_box-AbC123");
    const QString unrelated = QStringLiteral(".hidden-notes");
    // Scratch copies are made as folders here and the unfinished archive as a file, so the
    // clean-up has to manage both. Of the five entries, dead and deadPart must go.
    for (const QString& d : {dead, mine, otherMachine})
        ASSERT_TRUE(QDir(eoy).mkdir(d));
    for (const QString& n : {deadPart, unrelated}) {
        QFile file(eoy + '/' + n);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    archive::removeLeftovers(eoy);
    QStringList left = QDir(eoy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected{mine, otherMachine, unrelated};
    expected.sort();
    EXPECT_EQ(left, expected) << "another machine's copies wait until this program knows the stations";
}

// A backup that cannot write leaves neither an archive nor pieces of one, and
// an earlier archive of the same name stays whole.
TEST(Archive, aBackupThatCannotWriteLeavesNothingBehind)
{
    Folder f;
    QString why;
    // A folder that runs through a regular file.
    QFile blocker(f.tw.workPath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No folder can be made beneath a regular file, whatever rights the user running the test has.
    EXPECT_FALSE(archive::backup(f.ctx.connection(), f.tw.workPath("blocker/eoy/a.zip"), &why));
    EXPECT_TRUE(why.startsWith("The data files could not be backed up")) << why.toStdString();

    const QString zip = f.archive("a.zip");
    ASSERT_TRUE(archive::backup(f.ctx.connection(), zip, &why)) << why.toStdString();
    const QByteArray earlier = fileBytes(zip);
    // With another customer a new backup would have other contents, so equal bytes afterwards show
    // that the earlier archive was not replaced.
    addCustomer(f.ctx, "C3", "Charlie");
    {
        testing_support::FailingDisk disk;
        disk.failWrites(SQLITE_FULL);
        EXPECT_FALSE(archive::backup(f.ctx.connection(), zip, &why));
        disk.heal();
    }
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(fileBytes(zip), earlier);
    EXPECT_EQ(QDir(f.tw.workPath("eoy")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"a.zip"});
}

namespace {

// The windows on a context of their own, with a person answering.
struct Windows {
    // The date is fixed because the backup window builds its offered name from it: 14 December
    // 2004 gives 041214.zip.
    testing_support::TestWorld tw{picture::date(2004, 12, 14)};
    Operator person;
    data::Context ctx{tw.world()};
    Windows()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        archive::registerArchiveWindows(rt);
        // The globals outlive a single test; resetting them keeps a StartUp set by one from
        // changing how the restore window opens in another.
        data::GLO() = data::Globals{};
        EXPECT_EQ(ctx.Access.SetUp.tryOpen(), Level::Benign);
        data::SetUp::table().clear(ctx.SET);
        ctx.SET.RECORDNO = 1;
        EXPECT_EQ(ctx.Access.SetUp.tryInsert(), Level::Benign);
        addCustomer(ctx, "C1", "Able");
    }
    // The runtime is shared by the whole process while person is a member here. The pointer is
    // taken back in the destructor's body, before the members are destroyed.
    ~Windows() { runtime::Runtime::get().errors().setPresenter(nullptr); }
    // Forgets earlier messages before starting the window, so those a test finds afterwards, its
    // opening warning included, come from this window. The result may be null, which the callers
    // check.
    QWidget* open(const char* name)
    {
        person.shown.clear();
        QWidget* w = runtime::Runtime::get().start(QString::fromLatin1(name));
        settle();
        return w;
    }
    // Reads the setup record through a new context, so it reports what is stored and not what ctx
    // still holds in memory. The field contains the full path of the archive last backed up to.
    QString driveLetter()
    {
        data::Context other(tw.world());
        other.SET.RECORDNO = 1;
        EXPECT_EQ(other.Access.SetUp.tryOpen(), Level::Benign);
        EXPECT_EQ(other.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), Level::Benign);
        return other.SET.DRIVELETTER.qstr();
    }
};

} // namespace

// The operator backs up under a name of his own, then restores from the name
// offered; the year-end menu's restore asks for the year and names it after.
TEST(ArchiveWindows, backupThenRestoreAsTheOperatorDoes)
{
    Windows p;
    QWidget* backup = p.open("Win:ArchiveBackupDataFile");
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->windowTitle(), QStringLiteral("Backup Data Files..."));
    auto* entry = backup->findChild<QLineEdit*>("TARGETARCHIVE");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->text().endsWith("/eoy/041214.zip")) << entry->text().toStdString();

    // A name that cannot be written: the error, the window stays, nothing kept.
    QFile blocker(p.tw.workPath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    entry->clear();
    type(backup, "TARGETARCHIVE", p.tw.workPath("blocker/b.zip"));
    click(backup, "Start");
    settle();
    ASSERT_FALSE(p.person.shown.empty());
    EXPECT_TRUE(p.person.shown.back().text.startsWith("Error: ")) << p.person.shown.back().text.toStdString();
    EXPECT_TRUE(backup->isVisible());
    // A failed backup must not store its name, since the restore window would then offer an
    // archive that was never written.
    EXPECT_EQ(p.driveLetter(), QString());

    const QString mine = p.tw.workPath("mine.zip");
    entry->clear();
    type(backup, "TARGETARCHIVE", mine);
    click(backup, "Start");
    settle();
    EXPECT_TRUE(p.person.saw("Your Data Files are Backed Up!"));
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_EQ(p.driveLetter(), mine);

    exec(p.ctx.connection(), "UPDATE " + p.ctx.Access.Customer.table().sqlName() + " SET \"Company\" = 'Changed'");
    QWidget* restore = p.open("Win:ArchiveRestoreDataFile");
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(p.person.saw("WARNING - Please make sure all tables and network connections are closed."));
    EXPECT_EQ(restore->windowTitle(), QStringLiteral("Restore Data Files..."));
    EXPECT_EQ(restore->findChild<QLineEdit*>("ZIPARCHIVENAME")->text(), mine);
    // Set before the click, because the question whether to restore is asked while Start is being
    // handled.
    p.person.answers = {errors::Yes};
    click(restore, "Start");
    settle();
    EXPECT_TRUE(p.person.saw("Do you wish to Restore all Data Files?"));
    EXPECT_TRUE(p.person.saw("Your Data Files are Restored!"));
    p.ctx.CUS.CustomerNo = QStringLiteral("C1");
    ASSERT_EQ(p.ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
    EXPECT_EQ(p.ctx.CUS.Company.qstr(), QStringLiteral("Able"));

    // With StartUp at 1 the same window name opens as the year-end restore, with another title and
    // a prompt in place of the stored archive name.
    data::GLO().StartUp = 1;
    QWidget* year = p.open("Win:ArchiveRestoreDataFile");
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->windowTitle(), QStringLiteral("Select Year to Restore..."));
    auto* yearEntry = year->findChild<QLineEdit*>("ZIPARCHIVENAME");
    EXPECT_EQ(yearEntry->text(), QStringLiteral("Select Year to Restore..."));
    p.person.answers = {errors::Yes};
    // The prompt is still in the field and is taken as the archive's name, so this first try fails
    // although the operator answers Yes.
    click(year, "Start");
    settle();
    EXPECT_TRUE(year->isVisible()) << "no archive of that name: the window stays for another try";
    yearEntry->clear();
    type(year, "ZIPARCHIVENAME", mine);
    // Start asks again at each try, so the second one needs an answer of its own. The closing
    // message then begins with the name entered, where the ordinary restore says "Your".
    p.person.answers = {errors::Yes};
    click(year, "Start");
    settle();
    EXPECT_TRUE(p.person.saw(mine + " Data Files are Restored!"));
}
