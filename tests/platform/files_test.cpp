#include "platform/errors/ErrorManager.h"
#include "platform/files/Posting.h"
#include "platform/files/RelationManager.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

using namespace files;

namespace {

// Small tables that show the driver's rules; the application's own tables
// are declared the same way.
#define PERSON_FIELDS(X)                                                                                               \
    X(Int32, RecordNo)                                                                                                 \
    X(Text<10>, CustomerNo) X(Text<5>, LName) X(Date, Opened) X(Real, Balance) X(Text<12>, Tracking)                   \
        X(UInt8, DefaultFlag) X(Int16, Tbl) X(ZText<6>, Path)

struct Person : Record {
    PERSON_FIELDS(FILES_MEMBER)
};

const TableDesc& personTable()
{
    using Self = Person;
    static auto t = describe<Person>({"Person", "PER", "Person.rkd", 7, Store::Data}, {PERSON_FIELDS(FILES_FIELD)},
                                     {{"PER:RecordNo_Key", {"RecordNo"}, Primary, 1},
                                      {"PER:CustomerNo_Key", {"CustomerNo"}, Unique},
                                      {"PER:NameDateR_Key", {"LName", "-Opened"}, Dup},
                                      {"PER:NameDate_Key", {"LName", "Opened"}, Dup},
                                      {"PER:Tracking_Key", {"Tracking"}, Unique},
                                      {"PER:Default_Key", {"DefaultFlag"}, Unique},
                                      {"PER:TblCase_Key", {"Tbl", "CustomerNo"}, Dup | CaseSensitive | IncludeEmpty}});
    return *t;
}

#define LINE_FIELDS(X) X(Int32, RecordNo) X(Text<10>, CustomerNo) X(Int32, DocNo) X(Int32, ItemNo) X(Real, Amount)
struct Line : Record {
    LINE_FIELDS(FILES_MEMBER)
};
const TableDesc& lineTable()
{
    using Self = Line;
    static auto t = describe<Line>({"Line", "LIN", "Line.rkd", 3, Store::Data}, {LINE_FIELDS(FILES_FIELD)},
                                   {{"LIN:RecordNo_Key", {"RecordNo"}, Primary, 1},
                                    {"LIN:DocNo_Key", {"DocNo", "ItemNo"}, Unique, 2},
                                    {"LIN:Customer_Key", {"CustomerNo"}, Dup}});
    return *t;
}

#define NOTE_FIELDS(X) X(Int32, DocNo) X(Int32, ItemNo) X(Text<20>, Text)
struct Note : Record {
    NOTE_FIELDS(FILES_MEMBER)
};
const TableDesc& noteTable()
{
    using Self = Note;
    static auto t = describe<Note>({"Note", "NOT", "Note.rkd", 1, Store::Work}, {NOTE_FIELDS(FILES_FIELD)},
                                   {{"NOT:Line_Key", {"DocNo", "ItemNo"}, Dup}});
    return *t;
}

struct Recorder : ErrorHandler {
    std::vector<FileError> seen;
    Level fileError(const FileError& e) override
    {
        seen.push_back(e);
        return Level::Notify;
    }
};

// One station's context: its connection, buffers and managers.
struct Station {
    Connection conn;
    Person PER;
    Line LIN;
    Note NOT;
    FileManager person{conn, personTable(), PER};
    FileManager line{conn, lineTable(), LIN};
    FileManager note{conn, noteTable(), NOT};
    Recorder errors;

    explicit Station(const platform::World& w, std::int64_t id = 1) : conn(options(w, id))
    {
        for (FileManager* f : {&person, &line, &note}) {
            f->setErrors(&errors);
            EXPECT_EQ(f->open(), Level::Benign);
        }
    }
    static Connection::Options options(const platform::World& w, std::int64_t id)
    {
        auto o = Connection::defaults(w);
        o.station = id;
        return o;
    }
    Level addPerson(const std::string& no, const std::string& name = "", std::int32_t opened = 0,
                    const std::string& tracking = "")
    {
        personTable().clear(PER);
        PER.CustomerNo = no;
        PER.LName = name;
        PER.Opened = opened;
        PER.Tracking = tracking;
        return person.insert();
    }
};

std::vector<std::string> columnDecls(Connection& c, const std::string& table)
{
    std::vector<std::string> out;
    Statement s = c.prepare(Store::Data, "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)");
    s.bindText(1, table);
    while (s.step() == SQLITE_ROW) {
        std::string line;
        for (int i = 0; i < 4; ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i));
            line += std::string(i ? " " : "") + (t ? t : "NULL");
        }
        out.push_back(line);
    }
    return out;
}

} // namespace

TEST(FixedText, cutsTrimsAndPads)
{
    struct Case {
        std::string in, stored, padded;
    } cases[] = {
        {"abc", "abc", "abc  "},
        {"abcdefgh", "abcde", "abcde"},
        {"ab   ", "ab", "ab   "},
        {"  x", "  x", "  x  "},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9xyz", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9",
         "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9"},
        {"", "", "     "},
    };
    for (const Case& c : cases) {
        Text<5> t = c.in;
        EXPECT_EQ(t.str(), c.stored) << c.in;
        EXPECT_EQ(t.padded(), c.padded) << c.in;
        EXPECT_TRUE(t == c.stored + "   ") << "trailing blanks never matter";
    }
    ZText<6> z = "abcdefgh";
    EXPECT_EQ(z.str(), "abcde") << "zero-terminated text keeps room for its terminator";
}

// Only the trailing blanks go: a tab, a line end or a leading blank is part of the text.
TEST(FixedText, clipTakesOnlyTheTrailingBlanks)
{
    const std::pair<QString, QString> cases[] = {
        {"abc   ", "abc"}, {"  abc  ", "  abc"}, {"abc\t", "abc\t"}, {"abc\r\n ", "abc\r\n"}, {"   ", ""}, {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(clip(in), out) << in.toStdString();
    EXPECT_EQ(clip(Text<8>("  ab  ")), "  ab");
}

TEST(Schema, tableDescribesItselfAndKeysArePartialIndexes)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    auto cols = columnDecls(st.conn, "Person");
    std::vector<std::string> expected = {
        "_id INTEGER 0 NULL", "_rowver INTEGER 1 1",      "_draft INTEGER 1 0",    "_station INTEGER 1 0",
        "RecordNo INT32 1 0", "CustomerNo TEXT(10) 1 ''", "LName TEXT(5) 1 ''",    "Opened INT32 1 0",
        "Balance REAL 1 0",   "Tracking TEXT(12) 1 ''",   "DefaultFlag UINT8 1 0", "Tbl INT16 1 0",
        "Path ZTEXT(6) 1 ''",
    };
    EXPECT_EQ(cols, expected);
    EXPECT_EQ(st.conn.storedVersion(personTable()), 7);

    // Directions, collation and the partial condition of each key.
    Statement s = st.conn.prepare(Store::Data, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?");
    auto indexSql = [&](const char* name) {
        s.bindText(1, name);
        std::string out = s.step() == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)) : "";
        s.reset();
        s = st.conn.prepare(Store::Data, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?");
        return out;
    };
    EXPECT_EQ(indexSql("PER:NameDateR_Key"),
              "CREATE INDEX \"PER:NameDateR_Key\" ON \"Person\" (\"LName\", \"Opened\" DESC) WHERE NOT (\"LName\" = '' "
              "AND \"Opened\" = 0)");
    EXPECT_EQ(indexSql("PER:TblCase_Key"),
              "CREATE INDEX \"PER:TblCase_Key\" ON \"Person\" (\"Tbl\", \"CustomerNo\" COLLATE BINARY)");
    EXPECT_NE(indexSql("PER:CustomerNo_Key").find("CREATE UNIQUE INDEX"), std::string::npos);
}

namespace {
struct Tally : Record {
    Int32 No{};
};
} // namespace

// A table of our own that goes with a described table is made with it, and
// added to books made before it existed the first time the table is used.
TEST(Schema, aCompanionComesWithItsTableAndJoinsOlderBooks)
{
    using Self = Tally;
    static const auto tally = [] {
        auto d = describe<Tally>({"Tally", "TAL", "Tally.rkd", 1, Store::Data}, {field<&Self::No>("No")},
                                 {{"TAL:No_Key", {"No"}, Primary}});
        d->addCompanion("_tallied", "CREATE TABLE IF NOT EXISTS \"_tallied\" (\"No\" INTEGER NOT NULL)");
        return d;
    }();
    testing_support::TestWorld tw;
    auto exists = [](Connection& c, const char* name) {
        Statement s = c.prepare(Store::Data, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        s.bindText(1, name);
        return s.step() == SQLITE_ROW;
    };
    {
        Connection c(Connection::defaults(tw.world()));
        ASSERT_EQ(c.ensureTable(*tally), Status::Ok);
        EXPECT_TRUE(exists(c, "Tally"));
        EXPECT_TRUE(exists(c, "_tallied"));
        // As books from before the companion.
        ASSERT_EQ(c.exec(Store::Data, "DROP TABLE \"_tallied\""), SQLITE_OK);
    }
    Connection c(Connection::defaults(tw.world()));
    ASSERT_EQ(c.ensureTable(*tally), Status::Ok);
    EXPECT_TRUE(exists(c, "_tallied"));
}

TEST(Keys, uniqueKeysTakeAnyNumberOfEmptyValues)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    struct Step {
        std::string customer, tracking;
        std::uint8_t flag;
        Status expect;
        const char* key;
    } steps[] = {
        {"A1", "", 0, Status::Ok, ""},
        {"A2", "", 0, Status::Ok, ""},
        {"A3", "1Z999", 1, Status::Ok, ""},
        {"A4", "1z999", 0, Status::DupKey, "PER:Tracking_Key"}, // text keys ignore case
        {"A5", "1Z998", 1, Status::DupKey, "PER:Default_Key"},
        {"a1", "", 0, Status::DupKey, "PER:CustomerNo_Key"},
        {"", "", 0, Status::Ok, ""},
        {"", "", 0, Status::Ok, ""},
    };
    for (const Step& s : steps) {
        personTable().clear(st.PER);
        st.PER.CustomerNo = s.customer;
        st.PER.Tracking = s.tracking;
        st.PER.DefaultFlag = s.flag;
        st.person.tryInsert();
        EXPECT_EQ(st.person.status(), s.expect) << s.customer;
        if (s.expect == Status::DupKey) {
            EXPECT_EQ(st.person.errorKey(), s.key) << s.customer;
        }
    }
    EXPECT_EQ(st.person.records(), 5);

    // The plain form reports with the key's name.
    st.errors.seen.clear();
    EXPECT_EQ(st.addPerson("A2"), Level::Notify);
    ASSERT_EQ(st.errors.seen.size(), 1u);
    EXPECT_EQ(errorTitle(st.errors.seen[0].status), "Duplicate Key Error");
    EXPECT_NE(errorText(st.errors.seen[0]).find("PER:CustomerNo_Key"), std::string::npos);

    // An update onto a taken value is refused and changes nothing.
    st.PER.CustomerNo = "A1";
    ASSERT_EQ(st.person.tryFetch(*personTable().key("PER:CustomerNo_Key")), Level::Benign);
    st.PER.Tracking = "1z999";
    EXPECT_EQ(st.person.tryUpdate(), Level::Notify);
    EXPECT_EQ(st.person.errorKey(), "PER:Tracking_Key");
}

TEST(Keys, autoNumberingInTableAndWithinGroup)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    // Code 1: highest present plus one, an empty table starts at 1.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(st.addPerson("N" + std::to_string(i)), Level::Benign);
        EXPECT_EQ(st.PER.RecordNo, i);
    }
    personTable().clear(st.PER);
    st.PER.RecordNo = 10; // a given number is kept
    st.PER.CustomerNo = "N10";
    ASSERT_EQ(st.person.insert(), Level::Benign);
    ASSERT_EQ(st.addPerson("N11"), Level::Benign);
    EXPECT_EQ(st.PER.RecordNo, 11);

    // Code 2: the line number within its document; other documents do not count.
    auto addLine = [&](int doc) {
        lineTable().clear(st.LIN);
        st.LIN.DocNo = doc;
        EXPECT_EQ(st.line.insert(), Level::Benign);
        return std::pair<int, int>(st.LIN.RecordNo, st.LIN.ItemNo);
    };
    EXPECT_EQ(addLine(5), std::make_pair(1, 1));
    EXPECT_EQ(addLine(5), std::make_pair(2, 2));
    EXPECT_EQ(addLine(6), std::make_pair(3, 1));
    EXPECT_EQ(addLine(5), std::make_pair(4, 3));
}

TEST(Keys, numbersWithinOneTransactionFollowEveryOtherWriteOfIt)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    Person other;
    FileManager second{st.conn, personTable(), other};
    second.setErrors(&st.errors);
    ASSERT_EQ(second.open(), Level::Benign);
    Transaction t(st.conn);
    ASSERT_TRUE(t.ok());
    ASSERT_EQ(st.addPerson("A"), Level::Benign);
    ASSERT_EQ(st.addPerson("B"), Level::Benign);
    EXPECT_EQ(st.PER.RecordNo, 2);
    // Another manager of the same table gives a number of its own.
    personTable().clear(other);
    other.RecordNo = 40;
    other.CustomerNo = "C";
    ASSERT_EQ(second.insert(), Level::Benign);
    ASSERT_EQ(st.addPerson("D"), Level::Benign);
    EXPECT_EQ(st.PER.RecordNo, 41);
    // A direct change of the highest number.
    ASSERT_EQ(st.conn.exec(Store::Data, "UPDATE " + personTable().sqlName() + " SET \"RecordNo\" = 70 WHERE \"RecordNo\" = 41"),
              SQLITE_OK);
    ASSERT_EQ(st.addPerson("E"), Level::Benign);
    EXPECT_EQ(st.PER.RecordNo, 71);
    // Numbers given in a part rolled back are free again.
    {
        Transaction part(st.conn);
        ASSERT_EQ(st.addPerson("F"), Level::Benign);
        EXPECT_EQ(st.PER.RecordNo, 72);
        part.rollback();
    }
    ASSERT_EQ(st.addPerson("G"), Level::Benign);
    EXPECT_EQ(st.PER.RecordNo, 72);
    ASSERT_EQ(t.commit(), Status::Ok);
    // A transaction later, after another station's numbers.
    Station next(tw.world(), 2);
    ASSERT_EQ(next.addPerson("H"), Level::Benign);
    EXPECT_EQ(next.PER.RecordNo, 73);
    Transaction again(st.conn);
    ASSERT_EQ(st.addPerson("I"), Level::Benign);
    EXPECT_EQ(st.PER.RecordNo, 74);
    ASSERT_EQ(again.commit(), Status::Ok);
    EXPECT_TRUE(st.errors.seen.empty());
}

TEST(Keys, reservedNumbersAreDraftsUntilSaved)
{
    testing_support::TestWorld tw;
    Station a(tw.world(), 1);
    Station b(tw.world(), 2);
    ASSERT_EQ(a.addPerson("X1"), Level::Benign);

    personTable().clear(a.PER);
    ASSERT_EQ(a.person.primeAutoInc(), Level::Benign);
    EXPECT_EQ(a.PER.RecordNo, 2);
    personTable().clear(b.PER);
    ASSERT_EQ(b.person.primeAutoInc(), Level::Benign);
    EXPECT_EQ(b.PER.RecordNo, 3) << "the other station cannot take a reserved number";

    // Drafts stay out of counts and views; the station that made one finds it.
    EXPECT_EQ(a.person.records(), 1);
    View v(a.conn, personTable(), personTable().key("PER:RecordNo_Key"));
    std::vector<Row> rows;
    v.read(10, true, rows);
    EXPECT_EQ(rows.size(), 1u);
    // Counted as read, the drafts each station may see with the others.
    const auto counted = [](View& view, Drafts d, std::optional<std::int64_t> low) {
        view.setDrafts(d);
        if (low)
            view.setRange({}, Value(*low), Value(std::int64_t(3)));
        else
            view.setRange({});
        std::int64_t n = -1;
        EXPECT_EQ(view.count(n), Status::Ok);
        std::vector<Row> read;
        std::size_t seen = 0;
        for (view.toStart(); view.read(10, true, read) == Status::Ok && !read.empty();)
            seen += read.size();
        EXPECT_EQ(n, std::int64_t(seen));
        return n;
    };
    View vb(b.conn, personTable(), personTable().key("PER:RecordNo_Key"));
    EXPECT_EQ(counted(v, Drafts::Hidden, {}), 1);
    EXPECT_EQ(counted(v, Drafts::OwnStation, {}), 2);
    EXPECT_EQ(counted(vb, Drafts::OwnStation, {}), 2);
    EXPECT_EQ(counted(v, Drafts::OwnStation, 2), 1) << "a's draft, within the range";
    EXPECT_EQ(counted(vb, Drafts::Hidden, 2), 0);
    // Books whose drafts have no index of their own are counted row by row.
    ASSERT_EQ(a.conn.exec(Store::Data, "DROP INDEX \"Person._draft\""), SQLITE_OK);
    EXPECT_EQ(counted(v, Drafts::OwnStation, {}), 2);
    v.setDrafts(Drafts::Hidden);
    Person probe;
    probe.RecordNo = 3;
    a.PER = probe;
    EXPECT_EQ(a.person.tryFetch(*personTable().key("PER:RecordNo_Key")), Level::Notify) << "b's draft";
    a.PER.RecordNo = 2;
    EXPECT_EQ(a.person.tryFetch(*personTable().key("PER:RecordNo_Key")), Level::Benign);

    // Saving turns the draft into a record; cancelling removes it.
    a.PER.CustomerNo = "X2";
    ASSERT_EQ(a.person.insert(), Level::Benign);
    EXPECT_EQ(a.PER.RecordNo, 2);
    ASSERT_EQ(b.person.cancelAutoInc(), Level::Benign);
    EXPECT_EQ(a.person.records(), 2);
    EXPECT_EQ(b.addPerson("X3"), Level::Benign);
    EXPECT_EQ(b.PER.RecordNo, 3);
}

// A copy keeps the values of the record it was made from but its numbers;
// the unique values it still shares refuse its save, never its reservation.
TEST(Keys, aCopyIsNumberedAnewAndSharesUniqueValuesOnlyInTheBuffer)
{
    testing_support::TestWorld tw;
    Station a(tw.world());
    ASSERT_EQ(a.addPerson("C1", "Ames", 80000, "T-1"), Level::Benign);
    const Person source = a.PER;
    ASSERT_EQ(a.person.primeCopy(), Level::Benign);
    EXPECT_NE(a.PER._id, source._id);
    EXPECT_EQ(a.PER._draft, 1);
    EXPECT_EQ(a.PER.RecordNo, 2);
    EXPECT_EQ(a.PER.CustomerNo.str(), "C1");
    EXPECT_EQ(a.PER.Tracking.str(), "T-1");
    EXPECT_EQ(a.PER.LName.str(), "Ames");
    EXPECT_EQ(a.PER.Opened, 80000);
    EXPECT_EQ(a.person.records(), 1) << "reserved, not a record yet";

    EXPECT_EQ(a.person.tryInsert(), Level::Notify) << "the customer number is the source's";
    EXPECT_EQ(a.person.status(), Status::DupKey);
    a.PER.CustomerNo = "C2";
    a.PER.Tracking = "T-2";
    ASSERT_EQ(a.person.insert(), Level::Benign);
    a.PER.RecordNo = 1;
    ASSERT_EQ(a.person.tryFetch(*personTable().key("PER:RecordNo_Key")), Level::Benign);
    EXPECT_EQ(a.PER.CustomerNo.str(), "C1") << "the source stays as it was";
    a.PER.RecordNo = 2;
    ASSERT_EQ(a.person.tryFetch(*personTable().key("PER:RecordNo_Key")), Level::Benign);
    EXPECT_EQ(a.PER.CustomerNo.str(), "C2");
    EXPECT_EQ(a.PER.LName.str(), "Ames");
    EXPECT_EQ(a.PER._draft, 0);

    // Numbered within its group: the copy of a line is the next line of the same document.
    for (int doc : {5, 5, 6}) {
        lineTable().clear(a.LIN);
        a.LIN.DocNo = doc;
        a.LIN.Amount = doc * 10;
        ASSERT_EQ(a.line.insert(), Level::Benign);
    }
    a.LIN.RecordNo = 1;
    ASSERT_EQ(a.line.tryFetch(*lineTable().key("LIN:RecordNo_Key")), Level::Benign);
    ASSERT_EQ(a.line.primeCopy(), Level::Benign);
    EXPECT_EQ(a.LIN.RecordNo, 4);
    EXPECT_EQ(a.LIN.DocNo, 5);
    EXPECT_EQ(a.LIN.ItemNo, 3);
    EXPECT_DOUBLE_EQ(a.LIN.Amount, 50);
    ASSERT_EQ(a.line.cancelAutoInc(), Level::Benign);
    EXPECT_EQ(a.line.records(), 3);
}

TEST(Concurrency, changedByAnotherStationIsRefused)
{
    testing_support::TestWorld tw;
    Station a(tw.world(), 1);
    Station b(tw.world(), 2);
    ASSERT_EQ(a.addPerson("C1", "Smith"), Level::Benign);
    const KeyDesc& byNo = *personTable().key("PER:CustomerNo_Key");
    b.PER.CustomerNo = "C1";
    ASSERT_EQ(b.person.fetch(byNo), Level::Benign);

    a.PER.LName = "Jones";
    ASSERT_EQ(a.person.update(), Level::Benign);
    b.PER.LName = "Brown";
    EXPECT_EQ(b.person.update(), Level::Notify);
    ASSERT_EQ(b.errors.seen.size(), 1u);
    EXPECT_EQ(errorTitle(b.errors.seen[0].status), "Record Was Not Updated");
    EXPECT_EQ(errorText(b.errors.seen[0]), "This record was changed by another station.");

    // A relative posting is a change too: a form holding the old figure cannot write it back.
    ASSERT_EQ(b.person.fetch(byNo), Level::Benign);
    ASSERT_EQ(a.person.addTo({{"Balance", 25.5}}), Level::Benign);
    ASSERT_EQ(a.person.addTo({{"Balance", -5.25}}), Level::Benign);
    EXPECT_DOUBLE_EQ(a.PER.Balance, 20.25);
    EXPECT_EQ(b.person.tryUpdate(), Level::Notify);
    EXPECT_EQ(b.person.status(), Status::RecordChanged);
    ASSERT_EQ(b.person.fetch(byNo), Level::Benign);
    EXPECT_DOUBLE_EQ(b.PER.Balance, 20.25);
    EXPECT_EQ(b.PER.LName, "Jones");
    EXPECT_EQ(b.person.update(), Level::Benign);

    // A record deleted meanwhile cannot be updated either.
    ASSERT_EQ(a.person.fetch(byNo), Level::Benign);
    ASSERT_EQ(b.person.deleteRecord(), Level::Benign);
    EXPECT_EQ(a.person.tryUpdate(), Level::Notify);
    EXPECT_EQ(a.person.status(), Status::RecordChanged);
}

// An update writes what differs from the stored record, by value: a change of
// case alone is a change, although the key compares without case; a save
// that changes nothing still moves the row version.
TEST(Concurrency, anUpdateWritesEveryChangedValue)
{
    testing_support::TestWorld tw;
    Station a(tw.world(), 1);
    Station b(tw.world(), 2);
    ASSERT_EQ(a.addPerson("C1", "smith"), Level::Benign);
    const KeyDesc& byNo = *personTable().key("PER:CustomerNo_Key");
    a.PER.LName = "Smith";
    a.PER.Balance = 2.5;
    ASSERT_EQ(a.person.update(), Level::Benign);
    b.PER.CustomerNo = "C1";
    ASSERT_EQ(b.person.fetch(byNo), Level::Benign);
    EXPECT_EQ(b.PER.LName, "Smith");
    EXPECT_DOUBLE_EQ(b.PER.Balance, 2.5);
    const std::int64_t version = b.PER._rowver;
    ASSERT_EQ(b.person.update(), Level::Benign);
    EXPECT_EQ(b.PER._rowver, version + 1);
    EXPECT_EQ(a.person.tryUpdate(), Level::Notify) << "the unchanged save was a change all the same";
}

namespace {
// Reference order of a name-and-date key: name ascending without case, the
// date descending or ascending, ties on id.
std::vector<std::int64_t> referenceOrder(Station& st, bool dateDescending)
{
    struct R {
        std::string name;
        std::int32_t opened;
        std::int64_t id;
    };
    std::vector<R> all;
    st.person.setAtStart(*personTable().key("PER:RecordNo_Key"));
    while (st.person.tryNext() == Level::Benign)
        if (!(st.PER.LName.empty() && st.PER.Opened == 0))
            all.push_back(
                {QString::fromStdString(st.PER.LName.str()).toUpper().toStdString(), st.PER.Opened, st.PER._id});
    std::sort(all.begin(), all.end(), [dateDescending](const R& a, const R& b) {
        if (a.name != b.name)
            return a.name < b.name;
        if (a.opened != b.opened)
            return dateDescending ? a.opened > b.opened : a.opened < b.opened;
        return a.id < b.id;
    });
    std::vector<std::int64_t> ids;
    for (const R& r : all)
        ids.push_back(r.id);
    return ids;
}

void fillPeople(Station& st, int n)
{
    const char* names[] = {"adams", "Baker", "baker", "Cole", "", "Dunn"};
    Transaction t(st.conn);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(st.addPerson("P" + std::to_string(i), names[i % 6], (i * 7) % 5 * 100), Level::Benign);
    ASSERT_EQ(t.commit(), Status::Ok);
}

// n lines in one transaction, line i as `set` makes it.
void fillLines(Station& st, int n, const std::function<void(Line&, int)>& set)
{
    Transaction t(st.conn);
    for (int i = 0; i < n; ++i) {
        lineTable().clear(st.LIN);
        set(st.LIN, i);
        ASSERT_EQ(st.line.insert(), Level::Benign);
    }
    ASSERT_EQ(t.commit(), Status::Ok);
}
} // namespace

TEST(Views, pagesInBothDirectionsMatchTheKeyOrder)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    fillPeople(st, 240);
    for (bool descending : {true, false}) {
        const std::vector<std::int64_t> expected = referenceOrder(st, descending);
        ASSERT_GT(expected.size(), 150u) << "empty keys are left out, the rest stay";
        const KeyDesc* key = personTable().key(descending ? "PER:NameDateR_Key" : "PER:NameDate_Key");
        for (int pageSize : {1, 7, 50, 500}) {
            View v(st.conn, personTable(), key);
            std::vector<std::int64_t> forward, backward;
            std::vector<Row> rows;
            do {
                ASSERT_EQ(v.read(pageSize, true, rows), Status::Ok);
                for (auto& r : rows)
                    forward.push_back(r.record->_id);
            } while (!rows.empty());
            EXPECT_EQ(forward, expected) << pageSize;
            do {
                ASSERT_EQ(v.read(pageSize, false, rows), Status::Ok);
                for (auto& r : rows)
                    backward.push_back(r.record->_id);
            } while (!rows.empty());
            std::reverse(backward.begin(), backward.end());
            EXPECT_EQ(backward, expected) << pageSize;
        }

        // Record by record, turning round midway.
        View v(st.conn, personTable(), key);
        v.setPageSize(4);
        Person p;
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(v.next(p), Status::Ok);
        EXPECT_EQ(p._id, expected[9]);
        ASSERT_EQ(v.previous(p), Status::Ok);
        EXPECT_EQ(p._id, expected[8]);
        ASSERT_EQ(v.next(p), Status::Ok);
        EXPECT_EQ(p._id, expected[9]);
        v.toEnd();
        ASSERT_EQ(v.previous(p), Status::Ok);
        EXPECT_EQ(p._id, expected.back());
        EXPECT_EQ(v.next(p), Status::RecordNotFound);
    }

    // A position at key values alone.
    View v(st.conn, personTable(), personTable().key("PER:NameDateR_Key"));
    Person p;
    v.setPosition({Value(std::string("BAKER")), Value(std::int64_t(200))}, true);
    ASSERT_EQ(v.next(p), Status::Ok);
    EXPECT_EQ(p.LName, "Baker");
    EXPECT_LE(p.Opened, 200);
    ASSERT_EQ(v.previous(p), Status::Ok);
    ASSERT_EQ(v.previous(p), Status::Ok);
    EXPECT_TRUE(p.LName == "Baker" || p.LName == "baker" ? p.Opened > 200 : p.LName == "adams");

    // A prefix of the key: before or after every record that shares it, in either key.
    for (const char* name : {"PER:NameDateR_Key", "PER:NameDate_Key"}) {
        View w(st.conn, personTable(), personTable().key(name));
        w.setPosition({Value(std::string("baker"))}, true);
        ASSERT_EQ(w.next(p), Status::Ok);
        EXPECT_TRUE(p.LName == "Baker" || p.LName == "baker") << name;
        w.setPosition({Value(std::string("baker"))}, false);
        ASSERT_EQ(w.next(p), Status::Ok);
        EXPECT_EQ(p.LName, "Cole") << name;
        ASSERT_EQ(w.previous(p), Status::Ok);
        EXPECT_TRUE(p.LName == "Baker" || p.LName == "baker") << name;
    }
}

TEST(Views, rangesFiltersAndJoins)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    fillPeople(st, 120);
    for (int doc = 1; doc <= 3; ++doc)
        for (int i = 0; i < doc * 2; ++i) {
            lineTable().clear(st.LIN);
            st.LIN.DocNo = doc;
            st.LIN.CustomerNo = "P" + std::to_string(doc);
            st.LIN.Amount = i;
            ASSERT_EQ(st.line.insert(), Level::Benign);
        }

    auto ids = [&](View& v) {
        std::vector<std::string> out;
        std::vector<Row> rows;
        do {
            v.read(3, true, rows);
            for (auto& r : rows)
                out.push_back(static_cast<Person&>(*r.record).CustomerNo.str());
        } while (!rows.empty());
        return out;
    };
    View byName(st.conn, personTable(), personTable().key("PER:NameDateR_Key"));
    byName.setRange({Value(std::string("cole"))}, Value(std::int64_t(100)), Value(std::int64_t(300)));
    auto cole = ids(byName);
    EXPECT_FALSE(cole.empty());
    // Counted as read: by the database for a range, by reading where code decides.
    std::int64_t counted = -1;
    ASSERT_EQ(byName.count(counted), Status::Ok);
    EXPECT_EQ(counted, std::int64_t(cole.size()));
    for (const auto& no : cole) {
        Person& p = st.PER;
        p.CustomerNo = no;
        ASSERT_EQ(st.person.fetch(*personTable().key("PER:CustomerNo_Key")), Level::Benign);
        EXPECT_EQ(p.LName, "Cole");
        EXPECT_TRUE(p.Opened >= 100 && p.Opened <= 300);
    }

    // SQL part and per-record check together.
    View lines(st.conn, lineTable(), lineTable().key("LIN:DocNo_Key"));
    Condition c;
    c.sql = "\"Amount\" >= ?";
    c.binds = {Value(1.0)};
    c.check = [](const Row& r) { return static_cast<const Line&>(*r.record).ItemNo % 2 == 0; };
    lines.setFilter(c);
    std::vector<std::pair<int, int>> got;
    std::vector<Row> rows;
    do {
        lines.read(2, true, rows);
        for (auto& r : rows) {
            auto& l = static_cast<Line&>(*r.record);
            got.emplace_back(l.DocNo, l.ItemNo);
        }
    } while (!rows.empty());
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {2, 4}, {3, 2}, {3, 4}, {3, 6}}));
    ASSERT_EQ(lines.count(counted), Status::Ok);
    EXPECT_EQ(counted, 6);

    // Inner join keeps lines whose person exists; outer join gives null where none.
    personTable().clear(st.PER);
    st.PER.CustomerNo = "P2";
    ASSERT_EQ(st.person.fetch(*personTable().key("PER:CustomerNo_Key")), Level::Benign);
    ASSERT_EQ(st.person.deleteRecord(), Level::Benign);
    for (bool inner : {true, false}) {
        View j(st.conn, lineTable(), lineTable().key("LIN:DocNo_Key"));
        j.addJoin(personTable(), *personTable().key("PER:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, inner);
        std::vector<std::string> found;
        do {
            j.read(4, true, rows);
            for (auto& r : rows)
                found.push_back(r.joined[0] ? static_cast<Person&>(*r.joined[0]).CustomerNo.str() : "-");
        } while (!rows.empty());
        ASSERT_EQ(j.count(counted), Status::Ok);
        EXPECT_EQ(counted, std::int64_t(found.size()));
        if (inner) {
            EXPECT_EQ(found, (std::vector<std::string>{"P1", "P1", "P3", "P3", "P3", "P3", "P3", "P3"}));
        } else {
            EXPECT_EQ(found.size(), 12u);
        }
    }
}

// An order no key gives, by a joined field and one of the table's own, ties
// on the record id: read in pages of two either way, every row once; text
// compares as the keys compare (without regard to case); a row deleted after
// the sort is passed over; an inner join leaves out rows without their record.
TEST(Views, anOrderNoKeyGivesIsSortedOnceAndReadInPages)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    ASSERT_EQ(st.addPerson("P1", "Zed"), Level::Benign);
    ASSERT_EQ(st.addPerson("P2", "abe"), Level::Benign);
    std::vector<std::int64_t> id;
    for (const auto& [customer, amount] : std::vector<std::pair<const char*, double>>{
             {"P1", 5}, {"P2", 7}, {"P3", 1}, {"P2", 7}, {"P1", 2}, {"P2", 3}, {"P3", 1}}) {
        lineTable().clear(st.LIN);
        st.LIN.CustomerNo = customer;
        st.LIN.Amount = amount;
        ASSERT_EQ(st.line.insert(), Level::Benign);
        id.push_back(st.LIN._id);
    }
    const int name = personTable().field("LName")->index, amount = lineTable().field("Amount")->index;
    auto view = [&](bool inner, bool descending) {
        auto v = std::make_unique<View>(st.conn, lineTable(), nullptr);
        v->addJoin(personTable(), *personTable().key("PER:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, inner);
        v->setOrder({{0, name, descending}, {-1, amount, false}});
        return v;
    };
    auto pages = [&](View& v, bool forward, const std::function<void()>& afterFirst = {}) {
        std::vector<std::int64_t> out;
        std::vector<Row> rows;
        for (bool first = true;; first = false) {
            EXPECT_EQ(v.read(2, forward, rows), Status::Ok);
            for (const Row& r : rows)
                out.push_back(r.record->_id);
            if (rows.empty())
                return out;
            if (first && afterFirst)
                afterFirst();
        }
    };
    auto ids = [&](std::initializer_list<int> numbers) {
        std::vector<std::int64_t> out;
        for (int n : numbers)
            out.push_back(id[std::size_t(n - 1)]);
        return out;
    };
    // No person (blank) first, then "abe" before "Zed", amounts up, ties by id.
    EXPECT_EQ(pages(*view(false, false), true), ids({3, 7, 6, 2, 4, 5, 1}));
    EXPECT_EQ(pages(*view(false, true), true), ids({5, 1, 6, 2, 4, 3, 7}));
    EXPECT_EQ(pages(*view(true, false), true), ids({6, 2, 4, 5, 1}));
    auto backward = view(false, false);
    backward->toEnd();
    EXPECT_EQ(pages(*backward, false), ids({1, 5, 4, 2, 6, 7, 3}));

    auto gone = view(false, false);
    const auto afterSort = pages(*gone, true, [&] {
        ASSERT_EQ(st.conn.exec(Store::Data, "DELETE FROM \"Line\" WHERE \"_id\" = " + std::to_string(id[5])),
                  SQLITE_OK);
    });
    EXPECT_EQ(afterSort, ids({3, 7, 2, 4, 5, 1}));

    // Record by record from a position in the middle, and back.
    auto v = view(false, false);
    Line line;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(v->next(line), Status::Ok);
    EXPECT_EQ(line._id, id[1]);
    ASSERT_EQ(v->previous(line), Status::Ok);
    EXPECT_EQ(line._id, id[6]);
}

// A page's joined records are read together, one statement for up to sixteen
// distinct values however often the page repeats them; each row still gets
// its own value's record, compared as the key compares (without regard to
// case), and none where nobody has the value.
TEST(Views, aPagesJoinsAreReadTogether)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    fillPeople(st, 30);
    auto valueOf = [](int i) {
        const int n = i % 20;
        return n == 19 ? std::string("X1") : n == 7 ? std::string("p7") : "P" + std::to_string(n);
    };
    fillLines(st, 40, [&](Line& l, int i) {
        l.DocNo = 1;
        l.CustomerNo = valueOf(i);
    });
    View v(st.conn, lineTable(), lineTable().key("LIN:DocNo_Key"));
    v.addJoin(personTable(), *personTable().key("PER:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, false);
    std::vector<std::string> sqls;
    // Reads n rows through a view, noting every statement on the way.
    auto readNoting = [&](View& view, int n, std::vector<Row>& out) {
        sqlite3_trace_v2(
            st.conn.handle(Store::Data), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* p, void*) {
                static_cast<std::vector<std::string>*>(ctx)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
                return 0;
            },
            &sqls);
        const Status status = view.read(n, true, out);
        sqlite3_trace_v2(st.conn.handle(Store::Data), 0, nullptr, nullptr);
        return status;
    };
    std::vector<Row> rows;
    ASSERT_EQ(readNoting(v, 40, rows), Status::Ok);
    ASSERT_EQ(rows.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        const Row& r = rows[std::size_t(i)];
        ASSERT_EQ(r.joined.size(), 1u);
        const std::string want = i % 20 == 19 ? "-" : "P" + std::to_string(i % 20);
        EXPECT_EQ(r.joined[0] ? static_cast<const Person&>(*r.joined[0]).CustomerNo.str() : "-", want) << i;
    }
    // Twenty distinct values: one look-up statement for the page, not forty.
    const auto lookupsOf = [&sqls] {
        return std::count_if(sqls.begin(), sqls.end(),
                             [](const std::string& q) { return q.find("JOIN \"Person\"") != std::string::npos; });
    };
    EXPECT_EQ(lookupsOf(), 1);
    // More values than one statement takes: a full one and one of the rest, each record its own row's.
    for (int i = 30; i < 100; ++i)
        ASSERT_EQ(st.addPerson("P" + std::to_string(i), "Dunn", 100), Level::Benign);
    View people(st.conn, personTable(), personTable().key("PER:CustomerNo_Key"));
    people.addJoin(personTable(), *personTable().key("PER:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, false);
    sqls.clear();
    ASSERT_EQ(readNoting(people, 90, rows), Status::Ok);
    ASSERT_EQ(rows.size(), 90u);
    EXPECT_EQ(lookupsOf(), 2);
    for (const Row& r : rows) {
        ASSERT_TRUE(r.joined[0]);
        EXPECT_EQ(static_cast<const Person&>(*r.joined[0]).CustomerNo.str(),
                  static_cast<const Person&>(*r.record).CustomerNo.str());
    }
    // Each value is a seek on the key, never a read of the whole table: on a
    // unique key given whole, and on a key that allows duplicates (the first).
    View firstLine(st.conn, personTable(), personTable().key("PER:CustomerNo_Key"));
    firstLine.addJoin(lineTable(), *lineTable().key("LIN:Customer_Key"), {{"CustomerNo", "CustomerNo"}}, false);
    ASSERT_EQ(readNoting(firstLine, 10, rows), Status::Ok);
    ASSERT_EQ(rows.size(), 10u);
    ASSERT_TRUE(rows[1].joined[0]);
    EXPECT_EQ(static_cast<const Line&>(*rows[1].joined[0]).ItemNo, 2) << "P1's first line";
    for (const char* table : {"Person", "Line"}) {
        const std::string join = std::string("JOIN \"") + table + "\"";
        auto q = std::find_if(sqls.begin(), sqls.end(), [&](const std::string& s) { return s.find(join) != s.npos; });
        ASSERT_NE(q, sqls.end()) << table;
        Statement plan = st.conn.prepare(Store::Data, "EXPLAIN QUERY PLAN " + *q);
        ASSERT_TRUE(plan.valid()) << *q;
        std::string lines;
        while (plan.step() == SQLITE_ROW)
            lines += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3))) + "\n";
        EXPECT_EQ(lines.find(std::string("SCAN ") + table), std::string::npos) << lines;
        EXPECT_NE(lines.find(std::string("SEARCH ") + table + " USING"), std::string::npos) << lines;
    }
}

// A join that names its fields reads those (and the record's id), the others
// blank; rows that share a value each get the record.
TEST(Views, aJoinNamingItsFieldsReadsOnlyThose)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    fillPeople(st, 6);
    fillLines(st, 3, [](Line& l, int i) {
        l.DocNo = 1;
        l.CustomerNo = i == 1 ? "P3" : "P1";
    });
    const struct {
        std::vector<std::string> fields;
        std::vector<std::string> names; // LName of each row's person
    } cases[] = {{{}, {"Baker", "Cole", "Baker"}}, {{"CustomerNo"}, {"", "", ""}}};
    for (const auto& c : cases) {
        View v(st.conn, lineTable(), lineTable().key("LIN:DocNo_Key"));
        v.addJoin(personTable(), *personTable().key("PER:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, false,
                  c.fields);
        std::vector<Row> rows;
        ASSERT_EQ(v.read(10, true, rows), Status::Ok);
        ASSERT_EQ(rows.size(), 3u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_TRUE(rows[i].joined[0]) << i;
            const auto& p = static_cast<const Person&>(*rows[i].joined[0]);
            EXPECT_EQ(p.CustomerNo.str(), static_cast<const Line&>(*rows[i].record).CustomerNo.str()) << i;
            EXPECT_EQ(p.LName.str(), c.names[i]) << i;
            EXPECT_NE(p._id, 0) << i;
        }
    }
}

// A view that names its fields reads those and what its own reading needs
// (the key it pages by, the fields its joins link on, its order's); the
// others stay blank. Pages of two show the key still carries the position.
TEST(Views, aViewNamingItsFieldsReadsThoseAndWhatItsReadingNeeds)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    fillPeople(st, 6);
    fillLines(st, 5, [](Line& l, int i) {
        l.RecordNo = 100 + i;
        l.DocNo = 1 + i / 2;
        l.ItemNo = 5 - i;
        l.CustomerNo = "P" + std::to_string(i % 3);
        l.Amount = 1.5 * i;
    });
    const struct {
        std::vector<std::string> fields;
        bool sorted;
        bool amounts, recordNos;
    } cases[] = {
        {{}, false, true, true},
        {{"Amount"}, false, true, false},
        {{"NoSuchField"}, false, false, false},
        {{"RecordNo"}, true, false, true},
    };
    const int amount = lineTable().field("Amount")->index;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fields.size() << " fields named, sorted " << c.sorted);
        View v(st.conn, lineTable(), lineTable().key("LIN:DocNo_Key"));
        v.setFields(c.fields);
        v.addJoin(personTable(), *personTable().key("PER:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, true);
        if (c.sorted)
            v.setOrder({{-1, amount, true}});
        v.setPageSize(2);
        std::vector<std::pair<int, int>> keys;
        Line row;
        while (v.next(row) == Status::Ok) {
            keys.emplace_back(row.DocNo, row.ItemNo);
            ASSERT_EQ(v.joined().size(), 1u);
            ASSERT_TRUE(v.joined()[0]) << "the join's link was read";
            EXPECT_EQ(static_cast<const Person&>(*v.joined()[0]).CustomerNo.str(), row.CustomerNo.str());
            const int i = 5 - row.ItemNo;
            EXPECT_EQ(row.Amount, c.amounts || c.sorted ? 1.5 * i : 0.0);
            EXPECT_EQ(row.RecordNo, c.recordNos ? 100 + i : 0);
        }
        const std::vector<std::pair<int, int>> byKey = {{1, 4}, {1, 5}, {2, 2}, {2, 3}, {3, 1}};
        const std::vector<std::pair<int, int>> byAmount = {{3, 1}, {2, 2}, {2, 3}, {1, 4}, {1, 5}};
        EXPECT_EQ(keys, c.sorted ? byAmount : byKey);
    }
    // Records are read into again page after page: once the view names fewer
    // fields, those it no longer reads are blank, not what the last read left.
    View v(st.conn, lineTable(), lineTable().key("LIN:DocNo_Key"));
    v.addJoin(personTable(), *personTable().key("PER:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, true);
    v.setPageSize(2);
    for (const bool all : {true, false, true}) {
        SCOPED_TRACE(all ? "every field" : "the amount alone");
        v.setFields(all ? std::vector<std::string>{} : std::vector<std::string>{"Amount"});
        v.toStart();
        Line row;
        int rows = 0;
        while (v.next(row) == Status::Ok) {
            const int i = 5 - row.ItemNo;
            EXPECT_EQ(row.Amount, 1.5 * i);
            EXPECT_EQ(row.RecordNo, all ? 100 + i : 0);
            ASSERT_TRUE(v.joined()[0]);
            EXPECT_FALSE(static_cast<const Person&>(*v.joined()[0]).LName.str().empty());
            ++rows;
        }
        EXPECT_EQ(rows, 5);
    }
}

namespace {

// A walk of the lines in the documents' order with the customer's name joined,
// in pages of 20 (a view reads ahead only with pages of 16 or more).
View joinedWalk(Station& st, bool readAhead)
{
    View v(st.conn, lineTable(), lineTable().key("LIN:DocNo_Key"));
    v.addJoin(personTable(), *personTable().key("PER:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, false,
              {"LName"});
    v.setWalk(true);
    v.setReadAhead(readAhead);
    v.setPageSize(20);
    return v;
}

} // namespace

// A walk that reads its next batches ahead, on threads of their own, gives
// what the same walk read here gives, whatever comes between its records:
// its own connection writes rows still ahead of it (or wrote them in a
// transaction still open), the view is told to read other fields, the
// reader turns round.
TEST(Views, aWalkReadAheadGivesWhatItsOwnReadsWould)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    fillPeople(st, 40);
    fillLines(st, 300, [](Line& l, int i) {
        l.RecordNo = 1000 + i;
        l.DocNo = 1 + i / 10;
        l.ItemNo = 1 + i % 10;
        l.CustomerNo = "P" + std::to_string(i % 40);
        l.Amount = i;
    });
    // Line 70 (document 8, item 1) is P30's ("adams") until a case gives it to P3 ("Cole").
    const auto setLine70 = [&](double amount, const char* customer) {
        st.LIN.DocNo = 8;
        st.LIN.ItemNo = 1;
        ASSERT_EQ(st.line.fetch(*lineTable().key("LIN:DocNo_Key")), Level::Benign);
        st.LIN.Amount = amount;
        st.LIN.CustomerNo = customer;
        ASSERT_EQ(st.line.update(), Level::Benign);
    };
    const auto turnRound = [](View& v) {
        Line back;
        for (int k = 0; k < 30; ++k)
            ASSERT_EQ(v.previous(back), Status::Ok);
        for (int k = 0; k < 29; ++k)
            ASSERT_EQ(v.next(back), Status::Ok);
    };
    struct Case {
        const char* what;
        bool writtenInTransaction; // line 70 written in a transaction open through the walk
        std::function<void(View&)> after45; // after the 45th record
        bool line70Written;
    };
    const Case cases[] = {
        {"nothing between", false, {}, false},
        {"a row ahead written", false, [&](View&) { setLine70(-1, "P3"); }, true},
        {"a row written in the open transaction", true, {}, true},
        {"other fields read", false, [](View& v) { v.setFields({"Amount"}); }, false},
        {"turned round", false, turnRound, false},
    };
    using Seen = std::tuple<int, int, double, int, std::string>; // document, item, amount, record number, person
    const auto walk = [&](const Case& c, bool ahead) {
        View v = joinedWalk(st, ahead);
        std::vector<Seen> seen;
        Line row;
        while (v.next(row) == Status::Ok) {
            const auto* p = static_cast<const Person*>(v.joined()[0].get());
            seen.emplace_back(row.DocNo, row.ItemNo, row.Amount, row.RecordNo, p ? p->LName.str() : "-");
            if (seen.size() == 45 && c.after45)
                c.after45(v);
        }
        return seen;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Seen> here, ahead;
        for (const bool readAhead : {false, true}) {
            setLine70(70, "P30");
            std::optional<Transaction> t;
            if (c.writtenInTransaction) {
                t.emplace(st.conn);
                setLine70(-1, "P3");
            }
            (readAhead ? ahead : here) = walk(c, readAhead);
        }
        EXPECT_EQ(ahead, here);
        ASSERT_GE(here.size(), 300u);
        const auto line70 = std::find_if(here.begin(), here.end(), [](const Seen& s) {
            return std::get<0>(s) == 8 && std::get<1>(s) == 1;
        });
        ASSERT_NE(line70, here.end());
        EXPECT_EQ(std::get<2>(*line70), c.line70Written ? -1.0 : 70.0);
        EXPECT_EQ(std::get<4>(*line70), c.line70Written ? "Cole" : "adams");
    }
    // Left with batches on their way: the view goes without waiting for more.
    View v(st.conn, lineTable(), lineTable().key("LIN:DocNo_Key"));
    v.setReadAhead(true);
    v.setPageSize(20);
    Line row;
    for (int k = 0; k < 45; ++k)
        ASSERT_EQ(v.next(row), Status::Ok);
}

namespace {

// The process's own processor time, in milliseconds.
double processorMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Lines ten to a document, each with one of 40 customers, and their joined walk read ahead.
View readAheadWalk(Station& st, int lines)
{
    fillPeople(st, 40);
    fillLines(st, lines, [](Line& l, int i) {
        l.DocNo = 1 + i / 10;
        l.ItemNo = 1 + i % 10;
        l.CustomerNo = "P" + std::to_string(i % 40);
    });
    return joinedWalk(st, true);
}

// The calling thread's own processor time, in milliseconds.
double threadProcessorMs()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

} // namespace

// The readers of a walk stay awake only for work under way: while its owner
// takes no page for a long time (a question to the operator, say), or takes
// them more slowly than they are read, they sleep, and wake as it takes them.
TEST(Views, aWalkLeftWaitingLeavesItsReadersAsleep)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    View v = readAheadWalk(st, 300);
    Line row;
    int rows = 0;
    for (; rows < 25; ++rows)
        ASSERT_EQ(v.next(row), Status::Ok);
    const double before = processorMs();
    usleep(400 * 1000);
    // Then a page every 5 ms or so, slower than the readers read them.
    while (v.next(row) == Status::Ok) {
        ++rows;
        usleep(1000);
    }
    EXPECT_EQ(rows, 300);
    // Two readers awake through it would take about twice its 0.7 s.
    EXPECT_LT(processorMs() - before, 100.0);
}

// The owner of a walk whose readers are held up (by another station's
// writes, say) sleeps until its next page comes: awake, it would take a
// processor from the readers it waits for on a machine short of them.
TEST(Views, aWalkWaitingForItsReadersLeavesItsOwnerAsleep)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    View v = readAheadWalk(st, 1000);
    Station other(tw.world(), 2);
    Line row;
    int rows = 0;
    for (; rows < 25; ++rows)
        ASSERT_EQ(v.next(row), Status::Ok);
    // The other station's writes take 8 ms each, a millisecond apart: the
    // readers read in between and the owner waits through each.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            if (other.conn.exec(Store::Data, "BEGIN EXCLUSIVE") == SQLITE_OK) {
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
                other.conn.exec(Store::Data, "COMMIT");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const double before = threadProcessorMs();
    while (v.next(row) == Status::Ok)
        ++rows;
    const double used = threadProcessorMs() - before;
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    done = true;
    writer.join();
    EXPECT_EQ(rows, 1000);
    // Awake through each write it would use more than half of the walk's time.
    EXPECT_LT(used, took / 4) << "the owner used " << used << " ms of a walk of " << took << " ms";
}

TEST(Views, everyQueryIsServedByTheKeyIndexWithoutSorting)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    fillPeople(st, 60);
    std::set<std::string> sqls;
    sqlite3_trace_v2(
        st.conn.handle(Store::Data), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* p, void*) {
            static_cast<std::set<std::string>*>(ctx)->insert(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
            return 0;
        },
        &sqls);
    for (const char* key :
         {"PER:NameDateR_Key", "PER:NameDate_Key", "PER:CustomerNo_Key", "PER:RecordNo_Key", "PER:TblCase_Key"}) {
        View v(st.conn, personTable(), personTable().key(key));
        v.setPageSize(5);
        Person p;
        for (int i = 0; i < 12; ++i)
            v.next(p);
        for (int i = 0; i < 8; ++i)
            v.previous(p);
        v.setRange({Value(std::string("Baker"))});
        v.next(p);
    }
    sqlite3_trace_v2(st.conn.handle(Store::Data), 0, nullptr, nullptr);
    int checked = 0;
    for (const std::string& sql : sqls) {
        if (sql.rfind("SELECT \"_id\"", 0) != 0)
            continue;
        ++checked;
        Statement plan = st.conn.prepare(Store::Data, "EXPLAIN QUERY PLAN " + sql);
        ASSERT_TRUE(plan.valid()) << sql;
        std::string detail;
        while (plan.step() == SQLITE_ROW)
            detail += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3))) + "; ";
        EXPECT_NE(detail.find("USING INDEX PER:"), std::string::npos) << sql << "\n" << detail;
        EXPECT_EQ(detail.find("TEMP B-TREE"), std::string::npos) << sql << "\n" << detail;
    }
    EXPECT_GT(checked, 5);
}

TEST(Cursor, fetchSetNextPrevious)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    for (const char* no : {"B", "D", "A", "C"})
        ASSERT_EQ(st.addPerson(no), Level::Benign);
    const KeyDesc& byNo = *personTable().key("PER:CustomerNo_Key");

    std::string order;
    st.person.setAtStart(byNo);
    while (st.person.next() == Level::Benign)
        order += st.PER.CustomerNo.str();
    EXPECT_EQ(order, "ABCD");
    order.clear();
    st.person.setAtStart(byNo);
    while (st.person.previous() == Level::Benign)
        order += st.PER.CustomerNo.str();
    EXPECT_EQ(order, "DCBA");

    st.PER.CustomerNo = "bb";
    st.person.set(byNo);
    ASSERT_EQ(st.person.next(), Level::Benign);
    EXPECT_EQ(st.PER.CustomerNo, "C");
    EXPECT_EQ(st.person.status(), Status::Ok);

    st.PER.CustomerNo = "c";
    EXPECT_EQ(st.person.fetch(byNo), Level::Benign) << "keys compare without case";
    EXPECT_EQ(st.PER.CustomerNo, "C");
    st.PER.CustomerNo = "Z";
    EXPECT_EQ(st.person.tryFetch(byNo), Level::Notify);
    EXPECT_EQ(st.person.status(), Status::RecordNotFound);
    EXPECT_TRUE(st.errors.seen.empty());
}

TEST(Relations, cascadesRunThroughEachChildAndAreOneTransaction)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    RelationManager person(st.person), line(st.line), note(st.note);
    person.setRegistration([&](RelationManager& m) {
        m.addChild(line, Rule::Cascade, Rule::Cascade, *lineTable().key("LIN:Customer_Key"),
                   {{"CustomerNo", "CustomerNo"}});
    });
    line.setRegistration([&](RelationManager& m) {
        m.addParent(person);
        m.addChild(note, Rule::Cascade, Rule::None, *noteTable().key("NOT:Line_Key"),
                   {{"DocNo", "DocNo"}, {"ItemNo", "ItemNo"}});
    });
    ASSERT_EQ(person.open(), Level::Benign);

    auto count = [&](const char* sql) {
        Statement s = st.conn.prepare(Store::Data, sql);
        return s.step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
    };
    auto notes = [&](int doc) {
        Statement s = st.conn.prepare(Store::Work, "SELECT COUNT(*) FROM \"Note\" WHERE \"DocNo\" = ?");
        s.bindInt(1, doc);
        return s.step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
    };
    ASSERT_EQ(st.addPerson("K1"), Level::Benign);
    ASSERT_EQ(st.addPerson("K2"), Level::Benign);
    for (const char* c : {"K1", "K1", "K2"}) {
        lineTable().clear(st.LIN);
        st.LIN.CustomerNo = c;
        st.LIN.DocNo = c[1] - '0';
        ASSERT_EQ(st.line.insert(), Level::Benign);
        noteTable().clear(st.NOT);
        st.NOT.DocNo = st.LIN.DocNo;
        st.NOT.ItemNo = st.LIN.ItemNo;
        ASSERT_EQ(st.note.insert(), Level::Benign);
    }

    // Renaming the parent renames its children; the line's own rule does not fire.
    st.PER.CustomerNo = "K1";
    ASSERT_EQ(st.person.fetch(*personTable().key("PER:CustomerNo_Key")), Level::Benign);
    st.LIN.CustomerNo = "held"; // the child's buffer is put back afterwards
    st.PER.CustomerNo = "K9";
    ASSERT_EQ(person.update(), Level::Benign);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Line\" WHERE \"CustomerNo\" = 'K9'"), 2);
    EXPECT_EQ(st.LIN.CustomerNo, "held");

    // A failure anywhere in the cascade leaves everything as it was.
    lineTable().clear(st.LIN);
    st.LIN.CustomerNo = "K2";
    st.LIN.DocNo = 2;
    st.LIN.ItemNo = 1;
    ASSERT_EQ(st.line.fetch(*lineTable().key("LIN:DocNo_Key")), Level::Benign);
    st.LIN.DocNo = 1; // item 1 of document 1 exists: the update is a duplicate
    EXPECT_EQ(line.tryUpdate(), Level::Notify);
    EXPECT_EQ(notes(2), 1) << "the note cascade of a refused update is undone";

    // Deleting cascades where the rule says so, through the child's own rules.
    st.PER.CustomerNo = "K9";
    ASSERT_EQ(st.person.fetch(*personTable().key("PER:CustomerNo_Key")), Level::Benign);
    ASSERT_EQ(person.deleteRecord(), Level::Benign);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Line\""), 1);
    EXPECT_EQ(notes(1), 2) << "the line's delete rule is none: its notes stay";
    person.close();
}

TEST(Database, journalModeBelongsToTheDataFolder)
{
    testing_support::TestWorld tw;
    auto mode = [](Connection& c) {
        Statement s = c.prepare(Store::Data, "PRAGMA journal_mode");
        s.step();
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    };
    {
        auto o = Connection::defaults(tw.world());
        o.newJournal = JournalMode::Wal;
        Connection first(o);
        EXPECT_EQ(first.journalMode(), JournalMode::Wal);
        EXPECT_EQ(mode(first), "wal");
    }
    Connection second(Connection::defaults(tw.world())); // asks for rollback, keeps what the folder chose
    EXPECT_EQ(second.journalMode(), JournalMode::Wal);

    QDir().mkpath(tw.workPath("other"));
    auto elsewhere = Connection::defaults(tw.world());
    elsewhere.dataDatabase = tw.workPath("other/Corvanta.rkd");
    Connection plain(elsewhere);
    EXPECT_EQ(plain.journalMode(), JournalMode::Rollback);
    EXPECT_EQ(mode(plain), "delete");
}

// Replaced and deleted values are wiped from the file, not merely unlinked,
// whatever the library's own default; in both journal modes.
TEST(Database, replacedAndDeletedValuesLeaveNoTraceInTheFile)
{
    testing_support::TestWorld tw;
    for (JournalMode journal : {JournalMode::Rollback, JournalMode::Wal}) {
        const QString folder = tw.workPath(journal == JournalMode::Wal ? "wal" : "rollback");
        ASSERT_TRUE(QDir().mkpath(folder));
        auto o = Connection::defaults(tw.world());
        o.dataDatabase = folder + "/Corvanta.rkd";
        o.workDatabase = folder + "/TempFile.rkd";
        o.newJournal = journal;
        {
            Connection conn(o);
            for (Store store : {Store::Data, Store::Work}) {
                Statement s = conn.prepare(store, "PRAGMA secure_delete");
                ASSERT_EQ(s.step(), SQLITE_ROW);
                EXPECT_EQ(sqlite3_column_int(s.get(), 0), 1) << "set on every connection, both stores";
            }
            Person PER;
            FileManager person(conn, personTable(), PER);
            ASSERT_EQ(person.open(), Level::Benign);
            for (const char* card : {"411111110001", "422222220002"}) {
                personTable().clear(PER);
                PER.CustomerNo = card + 8;
                PER.Tracking = card;
                ASSERT_EQ(person.insert(), Level::Benign);
            }
            PER.Tracking = "433333330003"; // the second one replaced
            ASSERT_EQ(person.update(), Level::Benign);
            PER.CustomerNo = "0001";
            ASSERT_EQ(person.fetch(*personTable().key("PER:CustomerNo_Key")), Level::Benign);
            ASSERT_EQ(person.deleteRecord(), Level::Benign);
        }
        QByteArray bytes;
        for (const QString& f : QDir(folder).entryList({"Corvanta.rkd*"}, QDir::Files)) {
            QFile file(folder + "/" + f);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            bytes += file.readAll();
        }
        EXPECT_TRUE(bytes.contains("433333330003")) << "the file is read as written";
        EXPECT_FALSE(bytes.contains("411111110001")) << "deleted";
        EXPECT_FALSE(bytes.contains("422222220002")) << "replaced";
    }
}

TEST(Database, missingFolderAndExclusiveOpen)
{
    testing_support::TestWorld tw;
    // An unreachable data folder is an error, never a new empty database.
    auto o = Connection::defaults(tw.world());
    o.dataDatabase = tw.workPath("absent/Corvanta.rkd");
    Connection lost(o);
    Person p;
    FileManager f(lost, personTable(), p);
    EXPECT_EQ(f.tryOpen(), Level::Notify);
    EXPECT_EQ(f.status(), Status::NoFile);
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("absent")));

    Station a(tw.world(), 1);
    Connection c2(Connection::defaults(tw.world()));
    Person p2;
    FileManager excl(c2, personTable(), p2);
    excl.setOpenMode(OpenMode::Exclusive);
    EXPECT_EQ(excl.tryOpen(), Level::Notify);
    EXPECT_EQ(excl.status(), Status::AccessDenied);
    a.person.close();
    EXPECT_EQ(excl.tryOpen(), Level::Benign);
    Person p3;
    FileManager shared(c2, personTable(), p3);
    EXPECT_EQ(shared.tryOpen(), Level::Notify);

    // The scratch table lives in the working folder and is made at first use.
    EXPECT_TRUE(QFileInfo::exists(tw.workPath("TempFile.rkd")));
    EXPECT_TRUE(QFileInfo::exists(tw.dataPath("Corvanta.rkd")));
}

TEST(Database, failedSaveChangesNothing)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    ASSERT_EQ(st.addPerson("T1"), Level::Benign);
    {
        Transaction t(st.conn);
        ASSERT_TRUE(t.ok());
        ASSERT_EQ(st.person.addTo({{"Balance", 100}}), Level::Benign);
        ASSERT_EQ(st.addPerson("T2"), Level::Benign);
        EXPECT_EQ(st.addPerson("T1"), Level::Notify);
        // not committed: rolled back as it goes
    }
    EXPECT_EQ(st.person.records(), 1);
    st.PER.CustomerNo = "T1";
    ASSERT_EQ(st.person.fetch(*personTable().key("PER:CustomerNo_Key")), Level::Benign);
    EXPECT_DOUBLE_EQ(st.PER.Balance, 0);
    ASSERT_EQ(st.errors.seen.size(), 1u);
    EXPECT_TRUE(st.errors.seen[0].inTransaction) << "the presenter knows not to ask inside a transaction";
}

// A relative posting gives the buffer the stored figure and row version
// whether or not a transaction holds it, and finds no record that is gone.
TEST(Database, aRelativePostingReadsBackWhatItStored)
{
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "on its own");
        testing_support::TestWorld tw;
        Station a(tw.world(), 1);
        Station b(tw.world(), 2);
        ASSERT_EQ(a.addPerson("R1"), Level::Benign);
        b.PER.CustomerNo = "R1";
        ASSERT_EQ(b.person.fetch(*personTable().key("PER:CustomerNo_Key")), Level::Benign);
        ASSERT_EQ(b.person.addTo({{"Balance", 7.5}}), Level::Benign);
        std::optional<Transaction> t;
        if (inTransaction)
            t.emplace(a.conn);
        ASSERT_EQ(a.person.tryAddTo({{"Balance", 2.25}, {"Opened", 3}}), Level::Benign);
        EXPECT_DOUBLE_EQ(a.PER.Balance, 9.75) << "the other station's posting counts";
        EXPECT_EQ(a.PER.Opened, 3);
        EXPECT_EQ(a.PER._rowver, 3);
        a.PER.LName = "Moss";
        EXPECT_EQ(a.person.tryUpdate(), Level::Benign) << "the buffer holds the stored row version";
        if (t) {
            ASSERT_EQ(t->commit(), Status::Ok);
        }

        ASSERT_EQ(b.person.fetch(*personTable().key("PER:CustomerNo_Key")), Level::Benign);
        ASSERT_EQ(b.person.deleteRecord(), Level::Benign);
        if (inTransaction)
            t.emplace(a.conn);
        EXPECT_EQ(a.person.tryAddTo({{"Balance", 1}}), Level::Notify);
        EXPECT_EQ(a.person.status(), Status::RecordNotFound);
    }
}

// Savepoints one after the other at the same depth: what one rolls back is
// its own, what the other released stays.
TEST(Database, savepointsAtOneDepthKeepToTheirOwnWork)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    {
        Transaction outer(st.conn);
        ASSERT_TRUE(outer.ok());
        {
            Transaction kept(st.conn);
            ASSERT_EQ(st.addPerson("S1"), Level::Benign);
            ASSERT_EQ(kept.commit(), Status::Ok);
        }
        {
            Transaction dropped(st.conn);
            ASSERT_EQ(st.addPerson("S2"), Level::Benign);
            {
                Transaction deeper(st.conn);
                ASSERT_EQ(st.addPerson("S3"), Level::Benign);
                ASSERT_EQ(deeper.commit(), Status::Ok);
            }
        }
        {
            Transaction again(st.conn);
            ASSERT_EQ(st.addPerson("S4"), Level::Benign);
            ASSERT_EQ(again.commit(), Status::Ok);
        }
        ASSERT_EQ(outer.commit(), Status::Ok);
    }
    EXPECT_FALSE(st.conn.inTransaction());
    std::vector<std::string> stored;
    View v(st.conn, personTable(), personTable().key("PER:CustomerNo_Key"));
    Person p;
    while (v.next(p) == Status::Ok)
        stored.push_back(p.CustomerNo.str());
    EXPECT_EQ(stored, (std::vector<std::string>{"S1", "S4"}));
}

TEST(Messages, eachOperationSaysWhatFailed)
{
    struct Case {
        Operation op;
        Status status;
        const char* title;
        const char* text;
    } cases[] = {
        {Operation::Open, Status::Locked, "File Access Error", "File Person could not be opened.  Error: busy."},
        {Operation::Update, Status::FileSystem, "Record was not updated",
         "An error (busy) was experienced when making changes to the Person file."},
        {Operation::Update, Status::RecordChanged, "Record Was Not Updated",
         "This record was changed by another station."},
        {Operation::Delete, Status::FileSystem, "Record was not deleted",
         "An error (busy) was experienced when deleting a record from the Person file."},
        {Operation::Insert, Status::DupKey, "Duplicate Key Error",
         "Adding this record creates a duplicate entry for the key: PER:CustomerNo_Key"},
    };
    for (const Case& c : cases) {
        FileError e{c.status, "Person", "PER:CustomerNo_Key", "busy", false, c.op};
        EXPECT_EQ(errorTitle(e), c.title);
        EXPECT_EQ(errorText(e), c.text);
    }

    // A fetch that finds nothing is an answer: a blank record and no message.
    testing_support::TestWorld tw;
    Station st(tw.world());
    ASSERT_EQ(st.addPerson("M1", "Moore"), Level::Benign);
    st.PER.CustomerNo = "M2";
    EXPECT_EQ(st.person.fetch(*personTable().key("PER:CustomerNo_Key")), Level::Notify);
    EXPECT_TRUE(st.PER.CustomerNo.empty() && st.PER.LName.empty());
    EXPECT_TRUE(st.errors.seen.empty());
    // Using a file nobody opened opens it.
    Person other;
    FileManager unopened(st.conn, personTable(), other);
    EXPECT_EQ(unopened.useFile(), Level::Benign);
    EXPECT_EQ(unopened.records(), 1);
}

TEST(Posting, notCommittedPutsBackBuffersAndStateThenReportsOnce)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    ASSERT_EQ(st.addPerson("K1", "Ann"), Level::Benign);
    lineTable().clear(st.LIN);
    st.LIN.DocNo = 1;
    st.LIN.ItemNo = 1;
    ASSERT_EQ(st.line.insert(), Level::Benign);
    const Person person = st.PER;
    const Line line = st.LIN;
    auto lines = [&] {
        Statement s = st.conn.prepare(Store::Data, "SELECT COUNT(*) FROM \"Line\"");
        return s.step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
    };

    // The state a form read, changed by the posting as it goes.
    int formState = 1;
    st.errors.seen.clear();
    {
        Posting p(st.conn);
        p.writes(st.person).walks(st.line).keepState([&] { formState = 1; });
        ASSERT_TRUE(p.begin());
        formState = 2;
        st.PER.LName = "Bob";
        ASSERT_EQ(st.person.tryUpdate(), Level::Benign);
        lineTable().clear(st.LIN);
        st.LIN.DocNo = 2;
        ASSERT_EQ(st.line.tryInsert(), Level::Benign);
        st.LIN.DocNo = 1;
        st.LIN.ItemNo = 1;
        st.LIN._id = 0;
        // The plain form would report at once, inside the transaction: held back.
        EXPECT_EQ(st.line.insert(), Level::Notify);
        EXPECT_TRUE(st.errors.seen.empty());
        p.fail(st.line);
        const PostResult r = p.end();
        EXPECT_EQ(r.file, &st.line);
        EXPECT_EQ(r.status, Status::DupKey);
    }
    ASSERT_EQ(st.errors.seen.size(), 1u) << "one report";
    EXPECT_EQ(st.errors.seen[0].status, Status::DupKey);
    EXPECT_FALSE(st.errors.seen[0].inTransaction) << "after the rollback";
    EXPECT_EQ(formState, 1);
    EXPECT_EQ(st.PER._rowver, person._rowver);
    EXPECT_EQ(st.PER.LName, "Ann");
    EXPECT_EQ(st.LIN._id, line._id);
    EXPECT_EQ(lines(), 1);
    // The buffer is the stored record again: the next save is not taken for another station's.
    st.PER.LName = "Cy";
    EXPECT_EQ(st.person.update(), Level::Benign);

    // Committed: what it wrote stays in its buffers, walked ones are put back.
    {
        Posting p(st.conn);
        p.writes(st.person).walks(st.line).keepState([&] { formState = 1; });
        ASSERT_TRUE(p.begin());
        formState = 3;
        st.PER.LName = "Dee";
        ASSERT_EQ(st.person.tryUpdate(), Level::Benign);
        ASSERT_EQ(st.line.tryReget(line._id), Level::Benign);
        st.LIN.Amount = 5;
        ASSERT_EQ(st.line.tryUpdate(), Level::Benign);
        EXPECT_TRUE(p.end());
    }
    EXPECT_EQ(formState, 3);
    EXPECT_EQ(st.PER.LName, "Dee");
    EXPECT_EQ(st.PER._rowver, person._rowver + 2);
    EXPECT_EQ(st.LIN._id, line._id);
    EXPECT_EQ(double(st.LIN.Amount), 0) << "the walked buffer is as before";
    EXPECT_EQ(st.person.update(), Level::Benign);
}

TEST(Posting, aNestedPostingLeavesTheReportToTheOutermost)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    ASSERT_EQ(st.addPerson("K1"), Level::Benign);
    ASSERT_EQ(st.addPerson("K2"), Level::Benign);
    st.errors.seen.clear();
    {
        Posting outer(st.conn);
        outer.writes(st.person);
        ASSERT_TRUE(outer.begin());
        {
            Posting inner(st.conn);
            inner.writes(st.person);
            ASSERT_TRUE(inner.begin());
            EXPECT_TRUE(inner.nested());
            st.PER.CustomerNo = "K1"; // K2 renamed to a number taken
            EXPECT_EQ(st.person.tryUpdate(), Level::Notify);
            outer.fail(inner.fail(st.person));
        }
        EXPECT_TRUE(st.errors.seen.empty()) << "nothing while the outer transaction is open";
        EXPECT_EQ(st.PER.CustomerNo, "K2") << "the inner posting put its buffer back";
    }
    ASSERT_EQ(st.errors.seen.size(), 1u);
    EXPECT_EQ(st.errors.seen[0].status, Status::DupKey);
    EXPECT_FALSE(st.errors.seen[0].inTransaction);
    EXPECT_FALSE(st.conn.inTransaction());
}

TEST(Relations, aCascadeRefusedByAChildLeavesTheParentReadyToSaveAgain)
{
    testing_support::TestWorld tw;
    Station st(tw.world());
    RelationManager person(st.person), line(st.line);
    person.setRegistration([&](RelationManager& m) {
        m.addChild(line, Rule::Cascade, Rule::Cascade, *lineTable().key("LIN:Customer_Key"),
                   {{"CustomerNo", "CustomerNo"}});
    });
    line.setRegistration([&](RelationManager& m) { m.addParent(person); });
    ASSERT_EQ(person.open(), Level::Benign);
    lineTable().clear(st.LIN);
    st.LIN.CustomerNo = "K1";
    ASSERT_EQ(st.line.insert(), Level::Benign);
    ASSERT_EQ(st.addPerson("K1"), Level::Benign);
    const auto rowver = st.PER._rowver;
    ASSERT_EQ(st.conn.exec(Store::Data, "CREATE TRIGGER refuse BEFORE UPDATE ON \"Line\" BEGIN "
                                        "SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    st.errors.seen.clear();
    st.PER.CustomerNo = "K7";
    EXPECT_EQ(person.update(), Level::Notify);
    ASSERT_EQ(st.errors.seen.size(), 1u);
    EXPECT_FALSE(st.errors.seen[0].inTransaction);
    EXPECT_EQ(st.PER._rowver, rowver) << "the refused write's version is not the buffer's";
    EXPECT_EQ(st.PER.CustomerNo, "K7") << "what was typed stays";

    ASSERT_EQ(st.conn.exec(Store::Data, "DROP TRIGGER refuse"), SQLITE_OK);
    EXPECT_EQ(person.update(), Level::Benign) << "the corrected save is not taken for another station's";
    Statement s = st.conn.prepare(Store::Data, "SELECT COUNT(*) FROM \"Line\" WHERE \"CustomerNo\" = 'K7'");
    ASSERT_EQ(s.step(), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s.get(), 0), 1);
    person.close();
}

TEST(ErrorManagerDeathTest, aMessageInsideATransactionStopsATestRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(errors::ErrorManager::strict());
    testing_support::TestWorld tw;
    Connection conn(Connection::defaults(tw.world()));
    errors::ErrorManager errors;
    errors.show(QStringLiteral("after"), QStringLiteral("Fine"));
    EXPECT_DEATH(
        {
            Transaction t(conn);
            errors.show(QStringLiteral("Held"), QStringLiteral("Whoops..."));
        },
        "inside an open transaction: Whoops...: Held");
}

// A filter that fixes the next field of the view's key by equality is a range
// read the slow way: a test run stops there. Past the range's fields, or with
// the field among other terms of an OR, or on a later field, it reads. The
// operator's own query reads whatever it fixes, also beside the code's terms.
TEST(ViewsDeathTest, aFilterOnTheNextFieldOfTheKeyStopsATestRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    View::setStrict(true);
    testing_support::TestWorld tw;
    Station st(tw.world());
    const KeyDesc& key = *lineTable().key("LIN:DocNo_Key");
    auto read = [&](std::vector<Value> range, Condition c) {
        View v(st.conn, lineTable(), &key);
        v.setRange(std::move(range));
        v.setFilter(std::move(c));
        std::vector<Row> rows;
        return v.read(5, true, rows);
    };
    auto code = [](std::string sql) { return Condition{std::move(sql), {Value(std::int64_t(2))}, {}}; };
    auto typed = [&](std::string sql) {
        Condition c = code(std::move(sql));
        c.typed = true;
        return c;
    };
    auto readWith = [&](std::vector<Value> range, std::string sql) { return read(std::move(range), code(sql)); };
    EXPECT_EQ(read({}, typed("\"DocNo\" = ?")), Status::Ok);
    EXPECT_EQ(read({}, Condition::both(typed("\"DocNo\" = ?"), code("\"Amount\" > ?"))), Status::Ok);
    EXPECT_DEATH(read({}, Condition::both(typed("\"Amount\" > ?"), code("\"DocNo\" = ?"))),
                 "fixes LIN:DocNo, the next field of LIN:DocNo_Key");
    EXPECT_EQ(readWith({Value(std::int64_t(1))}, "\"ItemNo\" <> ?"), Status::Ok);
    EXPECT_EQ(readWith({}, "\"DocNo\" = ? OR \"ItemNo\" = 1"), Status::Ok);
    EXPECT_EQ(readWith({}, "\"ItemNo\" = ?"), Status::Ok);
    EXPECT_DEATH(readWith({}, "\"DocNo\" = ?"), "fixes LIN:DocNo, the next field of LIN:DocNo_Key");
    EXPECT_DEATH(readWith({Value(std::int64_t(1))}, "(\"Amount\" > 0) AND (\"ItemNo\" = ?)"),
                 "fixes LIN:ItemNo, the next field of LIN:DocNo_Key");
}

// A save that the disk or another station refuses at its commit tells the
// operator why, through the error manager, and leaves the books as they were.
TEST(Messages, aFailedCommitNamesItsCause)
{
    testing_support::TestWorld tw;
    testing_support::FailingDisk disk;
    enum class Fault { DiskFull, SyncError, Reader, Writer };
    struct Case {
        JournalMode journal;
        Fault fault;
        const char* text;
    } cases[] = {
        {JournalMode::Rollback, Fault::DiskFull, "Person: the disk is full"},
        {JournalMode::Wal, Fault::DiskFull, "Person: the disk is full"},
        {JournalMode::Rollback, Fault::SyncError, "Person: the data folder cannot be written"},
        {JournalMode::Wal, Fault::SyncError, "Person: the data folder cannot be written"},
        // a reader keeps the commit from writing; a writer keeps the save from starting
        {JournalMode::Rollback, Fault::Reader, "Person: another station holds the data; please try again"},
        {JournalMode::Wal, Fault::Writer, "Person: another station holds the data; please try again"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString folder = tw.workPath(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        auto o = Connection::defaults(tw.world());
        o.dataDatabase = folder + "/Corvanta.rkd";
        o.newJournal = c.journal;
        o.busyTimeoutMs = 50;
        Connection conn(o), other(o);
        errors::ErrorManager em;
        Person PER;
        FileManager person(conn, personTable(), PER);
        person.setErrors(&em);
        ASSERT_EQ(person.open(), Level::Benign);
        personTable().clear(PER);
        PER.CustomerNo = "P1";
        ASSERT_EQ(person.insert(), Level::Benign);

        if (c.fault == Fault::Reader) {
            ASSERT_EQ(other.exec(Store::Data, "BEGIN; SELECT COUNT(*) FROM \"Person\""), SQLITE_OK);
        }
        if (c.fault == Fault::Writer) {
            ASSERT_EQ(other.exec(Store::Data, "BEGIN IMMEDIATE"), SQLITE_OK);
        }
        Status st;
        {
            Transaction t(conn);
            if (t.ok()) {
                personTable().clear(PER);
                PER.CustomerNo = "P2";
                ASSERT_EQ(person.tryInsert(), Level::Benign);
                if (c.fault == Fault::DiskFull)
                    disk.failWrites(SQLITE_FULL);
                if (c.fault == Fault::SyncError)
                    disk.failSyncs(SQLITE_IOERR_FSYNC);
                st = t.commit();
                disk.heal();
            } else {
                st = t.status();
            }
        }
        ASSERT_NE(st, Status::Ok);
        person.report(st);
        ASSERT_TRUE(em.lastMessage());
        EXPECT_EQ(em.lastMessage()->text, c.text);
        other.exec(Store::Data, "COMMIT");
        EXPECT_EQ(person.records(), 1) << "nothing of the failed save is kept";
    }
}

// A data folder this station may not write: the child runs the write as an
// unprivileged user (root writes anywhere) and prints what the operator reads.
TEST(Messages, aReadOnlyDataFolderIsNamed)
{
    if (const QByteArray db = qgetenv("CORVANTA_TEST_READONLY_DB"); !db.isEmpty()) {
        QTemporaryDir work;
        Connection::Options o;
        o.dataDatabase = QString::fromLocal8Bit(db);
        o.workDatabase = work.filePath("TempFile.rkd");
        Connection conn(o);
        Recorder errors;
        Person PER;
        FileManager person(conn, personTable(), PER);
        person.setErrors(&errors);
        ASSERT_EQ(person.open(), Level::Benign);
        personTable().clear(PER);
        PER.CustomerNo = "P2";
        EXPECT_NE(person.insert(), Level::Benign);
        ASSERT_EQ(errors.seen.size(), 1u);
        std::printf("message: %s\n", errorText(errors.seen[0]).c_str());
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath("data"), db = data + "/Corvanta.rkd";
    ASSERT_TRUE(QDir().mkpath(data));
    {
        Connection::Options o;
        o.dataDatabase = db;
        o.workDatabase = dir.filePath("TempFile.rkd");
        Connection conn(o);
        Person PER;
        FileManager person(conn, personTable(), PER);
        ASSERT_EQ(person.open(), Level::Benign);
        PER.CustomerNo = "P1";
        ASSERT_EQ(person.insert(), Level::Benign);
    }
    // The file itself may be written; the folder, where the journal goes, may not.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                  QFileDevice::WriteOther);
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVANTA_TEST_READONLY_DB", db);
    child.setProcessEnvironment(env);
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList args{"--gtest_filter=Messages.aReadOnlyDataFolderIsNamed"};
    if (geteuid() == 0)
        child.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", self} + args);
    else
        child.start(self, args);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("message: Person: the data folder cannot be written\n")) << out.toStdString();
}

// A table whose shape changed under the reader is a failed read, never an empty one.
TEST(Views, aTableChangedUnderTheReaderIsAReportedFailure)
{
    struct Case {
        const char* name;
        const char* change; // run on the table after it was read once; "" for none
        const char* cause;  // what the message names; "" for a good read
    } cases[] = {
        {"a good read", "", ""},
        {"a renamed column", "ALTER TABLE \"Person\" RENAME COLUMN \"LName\" TO \"Surname\"", "LName"},
        {"a dropped table", "DROP TABLE \"Person\"", "Person"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        Station st(tw.world());
        ASSERT_EQ(st.addPerson("M1", "Moore"), Level::Benign);
        ASSERT_EQ(st.addPerson("M2", "Mills"), Level::Benign);
        const bool good = *c.cause == 0;
        for (const char* key : {"PER:NameDate_Key", "PER:RecordNo_Key"}) {
            SCOPED_TRACE(key);
            // Read once first, so that the statements are prepared and cached before the change.
            View v(st.conn, personTable(), personTable().key(key));
            std::vector<Row> rows;
            ASSERT_EQ(v.read(10, true, rows), Status::Ok);
            ASSERT_EQ(rows.size(), 2u);
        }
        if (!good) {
            ASSERT_EQ(st.conn.exec(Store::Data, c.change), SQLITE_OK);
        }
        for (const char* key : {"PER:NameDate_Key", "PER:RecordNo_Key"}) {
            SCOPED_TRACE(key);
            View v(st.conn, personTable(), personTable().key(key));
            std::vector<Row> rows;
            const Status read = v.read(10, true, rows);
            if (good) {
                EXPECT_EQ(read, Status::Ok);
                EXPECT_EQ(rows.size(), 2u);
            } else {
                EXPECT_NE(read, Status::Ok);
                EXPECT_TRUE(rows.empty());
            }
        }
        // Through the file manager: reported once, with the cause, and not as the end of the file.
        st.errors.seen.clear();
        st.person.setAtStart(*personTable().key("PER:NameDate_Key"));
        const Level l = st.person.next();
        if (good) {
            EXPECT_EQ(l, Level::Benign);
            EXPECT_EQ(st.PER.LName, "Mills");
            EXPECT_TRUE(st.errors.seen.empty());
        } else {
            EXPECT_NE(l, Level::Benign);
            EXPECT_NE(st.person.status(), Status::RecordNotFound);
            ASSERT_EQ(st.errors.seen.size(), 1u);
            const std::string text = errorText(st.errors.seen[0]);
            EXPECT_NE(text.find(c.cause), std::string::npos) << text;
            EXPECT_EQ(text.rfind("Person", 0), 0u) << text;
        }
    }
}
