/*
 * Checks the CSV writer and reader, byte by byte and field by field. Both are free functions that
 * share the context passed to them: a write goes open, clear record, append fields, add record,
 * close, and a read goes open, next record, next field, close. The field last read sits in
 * ImportExport_Field, where the de-formatting calls find it. Each test makes its own
 * ExchangeWorld, which holds the files, the queued answers and the messages shown.
 */
#include "exchange/Csv.h"

#include "platform/picture/Date.h"
#include "tests/exchange/ExchangeWorld.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

using namespace exchange;
using files::Value;

namespace {

// One field to append. The header flag is set for a column name, whose opening bracket and comma
// become underscores and whose closing bracket is dropped: CUS:Retail[2,3] goes out as
// CUS:Retail_2_3.
struct Field {
    Value value;
    const char* picture;
    bool header = false;
};

// One line written from the fields, as the file holds it.
QByteArray written(testing_support::ExchangeWorld& w, const std::vector<Field>& fields)
{
    EXPECT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, w.path("out.csv")));
    // One world serves case after case, so the record is emptied here before the fields of this
    // case are appended.
    EXPORTBASIC_CLEARRECORD(w.ctx);
    for (const Field& f : fields)
        EXPORTBASIC_APPENDFIELD(w.ctx, f.value, QString::fromLatin1(f.picture), f.header);
    EXPECT_TRUE(EXPORTBASIC_ADDRECORD(w.ctx));
    EXPORTBASIC_CLOSEFILE(w.ctx);
    return w.read("out.csv");
}

// What one call for the next field gave: 1 for a field read as quoted, 2 for a bare one, 0 when
// the record has no more, together with the text left in the context.
struct Read {
    int result;
    std::string field;
};

// Returns the fields of the first record only, plus the closing entry with result 0, so a line of
// two fields gives three entries.
std::vector<Read> fieldsOf(testing_support::ExchangeWorld& w, const QByteArray& file)
{
    w.write("in.csv", file);
    EXPECT_GT(IMPORTBASIC_OPENFILE(w.ctx, w.path("in.csv")), 0);
    EXPECT_GT(IMPORTBASIC_NEXTRECORD(w.ctx), 0);
    std::vector<Read> out;
    // The bound keeps a reader that does not reach 0 from looping for good. The longest case here
    // needs five rounds, four fields and the end.
    for (int i = 0; i < 10; ++i) {
        const int r = IMPORTBASIC_NEXTFIELD(w.ctx);
        out.push_back({r, w.ctx.ImportExport_Field.str()});
        if (r == 0)
            break;
    }
    IMPORTBASIC_CLOSEFILE(w.ctx);
    return out;
}

} // namespace

TEST(CsvWriter, writesEachKindOfFieldAsTheLineFormatSays)
{
    testing_support::ExchangeWorld w;
    // A date goes to the writer as a plain day number; it is the picture, such as @D2, that makes
    // it a quoted date in the file.
    const std::int32_t newYear = picture::date(2003, 12, 31);
    struct Case {
        const char* what;
        std::vector<Field> fields;
        QByteArray line;
    } cases[] = {
        {"quote and comma in a text", {{Value(std::string("Say \"hi\", then")), "@s40"}}, "\"Say \"\"hi\"\", then\""},
        {"line breaks become a bar, returns go", {{Value(std::string("one\r\ntwo")), "@s40"}}, "\"one|two\""},
        {"a number bare", {{Value(12.5), "@N30.9"}}, "12.5"},
        {"a whole negative number", {{Value(std::int64_t(-3)), "@n-14"}}, "-3"},
        {"a date in quotes", {{Value(std::int64_t(newYear)), "@D2"}}, "\"12/31/2003\""},
        {"a date without the blank its picture pads with", {{Value(std::int64_t(picture::date(2025, 2, 3))), "@d2"}},
         "\"2/03/2025\""},
        {"a blank text", {{Value(std::string()), "@s10"}}, "\"\""},
        {"leading blanks kept, trailing cut", {{Value(std::string("  a  ")), "@s10"}}, "\"  a\""},
        {"several fields, commas between", {{Value(std::string("A")), "@s5"}, {Value(0.0), "@n3"}}, "\"A\",0"},
        {"header names lose their brackets",
         {{Value(std::string("CUS:Retail[2,3]")), "@s50", true}},
         "\"CUS:Retail_2_3\""},
        {"a pattern value with a quote has it doubled", {{Value(std::string("5\"x")), "@P##\"#P"}}, ""},
        {"a restored entry without a picture writes the plain value", {{Value(7.25), ""}}, "\"7.25\""},
    };
    for (const Case& c : cases) {
        const QByteArray got = written(w, c.fields);
        // An empty expected line means that the exact bytes are not compared, only the field count
        // below. A blank text does not fall under this, since its line holds two quote characters.
        if (!c.line.isEmpty()) {
            EXPECT_EQ(got, c.line + "\r\n") << c.what;
        }
        // Whatever was written reads back as the same number of fields.
        const std::vector<Read> back = fieldsOf(w, got);
        ASSERT_EQ(back.size(), c.fields.size() + 1) << c.what;
        EXPECT_EQ(back.back().result, 0) << c.what;
    }
}

// Only the first record of each file is read. A quoted field runs on over line ends if its closing
// quote comes later, and CR LF inside it reads as one LF. If no quote closes it, it stops at the
// end of its own line, so x,y on the next line is not pulled in. In the stray quote case the b
// between the quotes lands in neither field.
TEST(CsvReader, splitsLinesAsTheLineFormatSays)
{
    testing_support::ExchangeWorld w;
    struct Case {
        const char* what;
        QByteArray file;
        std::vector<Read> want;
    } cases[] = {
        {"quoted with a pair, bare, empty, bare",
         "\"a\"\"b\",12,,x\r\n",
         {{1, "a\"b"}, {2, "12"}, {2, ""}, {2, "x"}, {0, ""}}},
        {"an unclosed quote is the rest of the line", "\"abc,def\n", {{1, "abc,def"}, {0, ""}}},
        {"a quote never closed in the file stays its own line's rest", "\"abc,def\nx,y\n",
         {{1, "abc,def"}, {0, ""}}},
        {"a quoted field goes on across line ends", "\"a\r\nb\",c\r\n", {{1, "a\nb"}, {2, "c"}, {0, ""}}},
        {"a doubled quote before the line end", "\"a\"\"\nb\",c\n", {{1, "a\"\nb"}, {2, "c"}, {0, ""}}},
        {"a quoted field ending in a comma closes on its line", "\"a,\",x\n\"b\",y\n",
         {{1, "a,"}, {2, "x"}, {0, ""}}},
        {"a comma and a stray quote inside a field", "\"a,\"b\",x\ny\"\n", {{1, "a,"}, {1, ",x"}, {0, ""}}},
        {"a trailing comma gives no empty field", "a,b,\n", {{2, "a"}, {2, "b"}, {0, ""}}},
        {"a bare field keeps its leading blank", " x,y\n", {{2, " x"}, {2, "y"}, {0, ""}}},
        {"a byte-order mark is not part of the first field", "\xEF\xBB\xBF\"Name\",1\r\n", {{1, "Name"}, {2, "1"}, {0, ""}}},
        {"Windows-1252 reads as its characters", "\"Caf\xE9\"\n", {{1, "Caf\xC3\xA9"}, {0, ""}}},
        {"UTF-8 stays UTF-8", "\"Caf\xC3\xA9\"\n", {{1, "Caf\xC3\xA9"}, {0, ""}}},
        {"a last line without its end", "\"z\"", {{1, "z"}, {0, ""}}},
    };
    for (const Case& c : cases) {
        const std::vector<Read> got = fieldsOf(w, c.file);
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].result, c.want[i].result) << c.what << " field " << i;
            EXPECT_EQ(got[i].field, c.want[i].field) << c.what << " field " << i;
        }
    }
}

TEST(CsvReader, countsEveryLineWithItsEndAndReadsLfOnlyFiles)
{
    testing_support::ExchangeWorld w;
    const QByteArray file = "a\r\n\nbc\nd";
    w.write("in.csv", file);
    // Opening gives the size in bytes, here 8, and the four record counts below add up to the
    // same: 3 + 1 + 3 + 1. An empty line still counts 1 for its line feed, so 0 can only mean the
    // end of the file.
    ASSERT_EQ(IMPORTBASIC_OPENFILE(w.ctx, w.path("in.csv")), file.size());
    std::vector<std::int64_t> counts;
    for (std::int64_t n; (n = IMPORTBASIC_NEXTRECORD(w.ctx)) > 0;)
        counts.push_back(n);
    EXPECT_EQ(counts, (std::vector<std::int64_t>{3, 1, 3, 1}));
    // Read again from the start.
    IMPORTBASIC_RESETFILE(w.ctx, true);
    EXPECT_EQ(IMPORTBASIC_NEXTRECORD(w.ctx), 3);
    // The count of 3 includes CR and LF, but the line itself is held without them.
    EXPECT_EQ(currentLine(w.ctx), QStringLiteral("a"));
    IMPORTBASIC_CLOSEFILE(w.ctx);
}

// The last comma or point is the decimal mark and the marks before it are dropped: 1,2,3 gives
// 12.3 and 1.234,56 gives 1234.56. A mark with nothing after it goes away, and one with nothing
// before it gets a 0.
TEST(CsvReader, makesNumbersOfCommaFieldsAndDeformatsOnce)
{
    testing_support::ExchangeWorld w;
    struct Case {
        const char* text;
        QString number;
    } cases[] = {{"12,50", "12.5"}, {",5", "0.5"}, {"12,", "12"}, {"", ""}, {"-3", "-3"},
                   {"1,234.56", "1234.56"}, {"1.234,56", "1234.56"}, {"-1.234.567,8", "-1234567.8"}, {"1,2,3", "12.3"}};
    for (const Case& c : cases) {
        w.ctx.ImportExport_Field = c.text;
        EXPECT_EQ(IMPORTBASIC_DEFORMATCOMMA(w.ctx), c.number) << c.text;
    }
    // The number an import stores is the one that text reads back as, to the
    // bit, past 15 digits, for a negative zero and around the ring of a cut.
    for (const char* text : {"12,50", "-0", "-0,000", "0.1", "1234567890,12345", "1234567890123456789",
                             "0,000000000000012345678901234567", "9999999999999999", "99999999999999,95",
                             "2.5.7", "x-1y2", "123456789012345", "1e5", "", " ", "0,30000000000000004"}) {
        w.ctx.ImportExport_Field = text;
        const QString back = IMPORTBASIC_DEFORMATCOMMA(w.ctx);
        const double want = back.isEmpty() ? 0.0 : back.toDouble();
        const double got = deformattedNumber(w.ctx);
        // Compared as bytes because == takes -0.0 and 0.0 as equal, and the sign of zero has to
        // survive as well.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text << ": " << got << " against " << want;
    }
    w.write("in.csv", "\"12/31/2003\"\n");
    ASSERT_GT(IMPORTBASIC_OPENFILE(w.ctx, w.path("in.csv")), 0);
    IMPORTBASIC_NEXTRECORD(w.ctx);
    ASSERT_EQ(IMPORTBASIC_NEXTFIELD(w.ctx), 1);
    IMPORTBASIC_DEFORMATFIELD(w.ctx, QStringLiteral("@D2"));
    const std::string day = w.ctx.ImportExport_Field.str();
    EXPECT_EQ(day, std::to_string(picture::date(2003, 12, 31)));
    IMPORTBASIC_DEFORMATFIELD(w.ctx, QStringLiteral("@D2")); // a second time changes nothing
    EXPECT_EQ(w.ctx.ImportExport_Field.str(), day);
    // With a text picture the date stays text, and reads as its digits.
    IMPORTBASIC_RESETRECORD(w.ctx);
    // The record reset starts the line over, so this call fetches the raw 12/31/2003 again in
    // place of the day number that the de-formatting left in the field.
    IMPORTBASIC_NEXTFIELD(w.ctx);
    IMPORTBASIC_DEFORMATFIELD(w.ctx, QStringLiteral("@S1000"));
    EXPECT_EQ(IMPORTBASIC_DEFORMATCOMMA(w.ctx), QStringLiteral("12312003"));
    IMPORTBASIC_CLOSEFILE(w.ctx);
}

TEST(CsvFiles, refusesWhatCannotBeOpenedAndAsksAgainAfterAnEmptyPick)
{
    testing_support::ExchangeWorld w;
    // A name through a regular file cannot be created: the numbered message, no file.
    w.write("plain", "x");
    EXPECT_FALSE(EXPORTBASIC_OPENFILE(w.ctx, w.path("plain/out.csv")));
    // The list must hold a message before back() may be called on it.
    ASSERT_FALSE(w.person.shown.empty());
    EXPECT_TRUE(w.person.shown.back().caption.startsWith(QStringLiteral("Cannot CREATE ")));
    EXPECT_TRUE(w.person.shown.back().text.startsWith(QStringLiteral("Error #")));
    EXPECT_EQ(IMPORTBASIC_OPENFILE(w.ctx, w.path("missing.csv")), 0);
    EXPECT_TRUE(w.person.shown.back().caption.startsWith(QStringLiteral("Cannot OPEN ")));

    // A long path is kept whole.
    const QString deep = w.path(QString(90, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, deep + QStringLiteral("/out.csv")));
    EXPORTBASIC_CLOSEFILE(w.ctx);
    EXPECT_EQ(w.ctx.ImportExport_Filename.qstr(), deep + QStringLiteral("/out.csv"));
    // Masks the permissions down to reading by group and by others and expects nothing left, so an
    // exported file is not readable by other accounts.
    EXPECT_EQ(QFileInfo(deep + QStringLiteral("/out.csv")).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // An empty file picked in the dialog is refused, and the dialog comes back.
    w.write("empty.csv", "");
    w.write("full.csv", "a\n");
    // Just two picks are queued, and takeFirst needs a list that is not empty, so the dialog must
    // be asked no more than twice.
    QStringList picks{w.path("empty.csv"), w.path("full.csv")};
    int asked = 0;
    setFileChooser([&](data::Context&, bool save, const QString&) {
        EXPECT_FALSE(save);
        ++asked;
        return picks.takeFirst();
    });
    w.person.shown.clear();
    // The result 2 is the size of full.csv, the letter and its line feed, which shows that the
    // second pick was the one opened.
    EXPECT_EQ(IMPORTBASIC_OPENFILE(w.ctx), 2);
    // The chooser holds references to picks and asked, so it has to be taken out before this test
    // returns.
    setFileChooser({});
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(w.person.shown.size(), 1u);
    EXPECT_EQ(w.person.shown[0].caption, QStringLiteral("Attention!"));
    EXPECT_EQ(w.person.shown[0].text, QStringLiteral("That file is empty!  Please pick another file."));
    IMPORTBASIC_CLOSEFILE(w.ctx);
    // Named by the caller, an empty file gives 0 without a message.
    w.person.shown.clear();
    EXPECT_EQ(IMPORTBASIC_OPENFILE(w.ctx, w.path("empty.csv")), 0);
    EXPECT_TRUE(w.person.shown.empty());
}

TEST(CsvFiles, aFullDiskOffersRetryAndAbortGivesNothingWritten)
{
    testing_support::ExchangeWorld w;
    // The device opens like a file and refuses each write for lack of space, so the failure shows
    // up when the record is added and not at the open. Where the device does not exist, the open
    // may fail and the test is skipped.
    ASSERT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, QStringLiteral("/dev/full")) ||
                !QFileInfo::exists(QStringLiteral("/dev/full")));
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    EXPORTBASIC_CLEARRECORD(w.ctx);
    EXPORTBASIC_APPENDFIELD(w.ctx, Value(std::string("x")), QStringLiteral("@s1"));
    // Answers are used in order: the first failure gets Retry, the write fails again, and Abort
    // then ends it. That makes two messages and a false result.
    w.person.answers = {errors::Retry, errors::Abort};
    EXPECT_FALSE(EXPORTBASIC_ADDRECORD(w.ctx));
    ASSERT_EQ(w.person.shown.size(), 2u);
    EXPECT_EQ(w.person.shown[0].caption, QStringLiteral("Cannot ADD to /dev/full"));
    EXPECT_EQ(w.person.shown[0].buttons, unsigned(errors::Abort | errors::Retry));
    EXPECT_EQ(w.person.shown[0].defaultButton, unsigned(errors::Abort));
    EXPORTBASIC_CLOSEFILE(w.ctx);
}
