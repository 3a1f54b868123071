/*
 * Exercises the helpers that reports are built on: amounts spelled for cheques, texts read from
 * ini files, temporary page files, numbered messages, counted file opens, and library start and
 * end. Tests that touch files or tables first make a TestWorld and write under its folders. An
 * Operator set as presenter on a local ErrorManager gives scripted answers and records the
 * messages in shown, so a test can check both the return value and what the person saw. The
 * strings table, the managers and the data library are shared objects, so the order of loads, INIT
 * and KILL decides what those tests see.
 */
#include "data/Context.h"
#include "data/Library.h"
#include "platform/errors/ErrorManager.h"
#include "reports/framework/AmountInWords.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportStrings.h"
#include "reports/framework/ReportsLibrary.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

using files::Level;

using testing_support::Operator;

namespace {

// ASSERT_TRUE leaves only this helper when the open fails; the calling test goes on and fails
// later on its own checks. The unnamed QTextStream is destroyed at the end of its statement, which
// flushes the text before f closes.
void writeIni(const QString& path, const QString& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream(&f) << body;
}

} // namespace

TEST(AmountInWords, spellsTheWordsLineOfACheque)
{
    struct Case {
        const char* amount;
        bool withDollars;
        const char* words;
    };
    // The last two rows sit on either side of the limit: 21 whole digits, seven groups of three,
    // are still spelled, while 22 return the message in place of the words. Below one dollar
    // nothing stands before the cents, and cents of zero read NO.
    const Case cases[] = {
        {"1234.56", false, "ONE THOUSAND TWO HUNDRED THIRTY FOUR and 56/100"},
        {"1234.56", true, "ONE THOUSAND TWO HUNDRED THIRTY FOUR and 56/100 DOLLARS"},
        {"100.00", false, "ONE HUNDRED and NO/100"},
        {"0.45", false, "45/100"},
        {"0.00", false, "NO/100"},
        {"15.05", false, "FIFTEEN and 05/100"},
        {"1000000.00", false, "ONE MILLION and NO/100"},
        {"2000019.10", false, "TWO MILLION NINETEEN and 10/100"},
        {"70011.90", false, "SEVENTY THOUSAND ELEVEN and 90/100"},
        {"999999999999999999999.99", false,
         "NINE HUNDRED NINETY NINE QUINTILLION NINE HUNDRED NINETY NINE QUADRILLION NINE HUNDRED NINETY NINE "
         "TRILLION NINE HUNDRED NINETY NINE BILLION NINE HUNDRED NINETY NINE MILLION NINE HUNDRED NINETY NINE "
         "THOUSAND NINE HUNDRED NINETY NINE and 99/100"},
        {"1000000000000000000000.00", false, "Too Many Digits (22) The limit is Decimal(23,2)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::spellAmountInWords(QString::fromLatin1(c.amount), c.withDollars), QString(c.words))
            << c.amount;

    // Money as the cheques hold it: rounded the house way before the cents are taken.
    EXPECT_EQ(reports::spellAmountInWords(2.675), "TWO and 68/100");
    // One decimal place still has to give two digits of cents, 10 and not 1.
    EXPECT_EQ(reports::spellAmountInWords(40.1), "FORTY and 10/100");
}

TEST(AmountInWords, groupsAndDigitsSpellOnTheirOwn)
{
    // The words carry their own spacing: a digit starts with a blank and a group of three ends
    // with one. A value outside 1 to 9 gives an empty string, so a zero inside a number adds
    // nothing.
    EXPECT_EQ(reports::spellDigit(7), " SEVEN");
    EXPECT_EQ(reports::spellDigit(0), "");
    EXPECT_EQ(reports::spellDigit(10), "");
    EXPECT_EQ(reports::spellThreeDigits(2, "000"), "") << "a group of zeros has no scale word either";
    // Groups are counted from the right, so group 1 holds the units and has no scale word, and
    // group 7 is the quintillions.
    EXPECT_EQ(reports::spellThreeDigits(1, "305"), "THREE HUNDRED FIVE ");
    EXPECT_EQ(reports::spellThreeDigits(9, "012"), "TWELVE QUINTILLION ") << "scales above 7 stay QUINTILLION";
}

TEST(ReportStrings, builtInTextsUnlessTheIniFileSaysOtherwise)
{
    testing_support::TestWorld tw;
    // The test has written no ini file at this point, so these are the built-in texts.
    reports::ReportStrings s = reports::LoadReportStrings();
    EXPECT_EQ(s.ProgWinTitlePrvw, "Generating Report");
    EXPECT_EQ(s.ProgWinTitlePrnt, "Printing Report");
    EXPECT_EQ(s.ProgWinPctText, "% Completed");
    EXPECT_EQ(s.ProgWinUsrText, "");
    EXPECT_EQ(s.CancelAreYouSureTitle, "Question");
    EXPECT_EQ(s.CancelAreYouSureText, "Are you sure you want to CANCEL this Report?");
    EXPECT_EQ(s.CancelPrvwPartialTitle, "Question");
    EXPECT_EQ(s.CancelPrvwPartialText, "Report Cancellation Requested!||Preview Report generated so far?");
    EXPECT_EQ(s.NothingToPrvwTitle, "NOTE...");
    EXPECT_EQ(s.NothingToPrvwText, "Nothing to Preview.");
    EXPECT_EQ(s.NothingToPrntTitle, "NOTE...");
    EXPECT_EQ(s.NothingToPrntText, "Nothing to Print.");
    EXPECT_EQ(s.ButtonYesNo, "&Yes|&No");
    EXPECT_EQ(s.ButtonYesNoIgnore, "&Yes|&No|&Ignore");
    EXPECT_EQ(s.ButtonOk, "&Ok");
    // The caller's text fills ProgWinUsrText when no file entry does.
    EXPECT_EQ(reports::LoadReportStrings("Working...").ProgWinUsrText, "Working...");

    // Both are longer than their fields take: 70 against 63 and 140 against 127. The checks below
    // expect the front part to be kept.
    const QString long70(70, 'x'), long140(140, 'y');
    // The entry under [Windows] must be passed over although its key matches. The section and key
    // here are in lower case and the section of the second file is in capitals, so the lookup has
    // to ignore case. The quoted value checks that the quotes are taken off.
    writeIni(tw.workPath("WIN.INI"), "[Windows]\nProgWinTitlePrnt=elsewhere\n"
                                     "[display strings 2.0]\n"
                                     "progwintitleprnt=Sending to printer\n"
                                     "ProgWinUsrText=From the file\n"
                                     "CancelAreYouSureText=\"Stop now, really?\"\n"
                                     "ButtonOk=\n"
                                     "NothingToPrntText=" +
                                         long70 + "\nCancelPrvwPartialText=" + long140 + "\n");
    // Written before the next load on purpose: ProgWinTitlePrvw must still come out as the
    // built-in text there, because that load does not name this file.
    writeIni(tw.workPath("PVRPTS.INI"), "[DISPLAY STRINGS 2.0]\nProgWinTitlePrvw=Receipt\n");

    // A file name of blanks counts as none given, so WIN.INI is read.
    s = reports::LoadReportStrings("Working...", "   ");
    EXPECT_EQ(s.ProgWinTitlePrnt, "Sending to printer");
    EXPECT_EQ(s.ProgWinUsrText, "From the file") << "a present entry wins over the caller's default";
    EXPECT_EQ(s.ProgWinTitlePrvw, "Generating Report");
    EXPECT_EQ(s.CancelAreYouSureText, "Stop now, really?");
    EXPECT_EQ(s.ButtonOk, "") << "an entry present but empty still replaces the built-in text";
    EXPECT_EQ(s.NothingToPrntText, QString(63, 'x'));
    EXPECT_EQ(s.CancelPrvwPartialText, QString(127, 'y'));
    EXPECT_EQ(reports::reportStrings().ProgWinTitlePrnt, "Sending to printer") << "the library-wide table";

    // Each load starts again from the built-in texts and does not build on the table of the load
    // before. That is why ProgWinTitlePrnt goes back to "Printing Report" here, in the returned
    // copy and in the shared table.
    s = reports::LoadReportStrings({}, "PVRPTS.INI");
    EXPECT_EQ(s.ProgWinTitlePrvw, "Receipt");
    EXPECT_EQ(s.ProgWinTitlePrnt, "Printing Report") << "the receipts' file leaves the others' entries out";
    EXPECT_EQ(reports::reportStrings().ProgWinTitlePrnt, "Printing Report") << "the last report to load wins";
}

TEST(ReportStrings, tempFileNamesTakeTimeAndPageAndExistAtOnce)
{
    testing_support::TestWorld tw;
    const QString folder = tw.workPath("tmp");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The first four digits fit a count of hundredths of a second that is 1 at midnight:
    // 13:45:06.78 is 4950679, which ends in 0679. The last four are the page number, 7.
    const QString expected = folder + "/06790007.wmf";
    writeIni(expected, "an older page");

    // The blanks after the folder must be dropped, or the name would not match expected.
    const QString name = reports::MakeTempFileName(7, folder + "  ", QTime(13, 45, 6, 780));
    EXPECT_EQ(name, expected);
    EXPECT_EQ(reports::lastTempFileName(), expected);
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_EQ(QFileInfo(name).size(), 0) << "an old file of that name is emptied";

    // Midnight gives 0001, and a page number of more than four digits keeps its last four, so
    // 12345 becomes 2345.
    EXPECT_EQ(reports::MakeTempFileName(12345, folder, QTime(0, 0)), folder + "/00012345.wmf");
    const QString nowhere = tw.workPath("missing/dir");
    EXPECT_EQ(reports::MakeTempFileName(1, nowhere, QTime(0, 0)), nowhere + "/00010001.wmf")
        << "a file that cannot be made still gives its name";
}

TEST(ReportMessages, numberedTextsCaptionsAndStops)
{
    // An empty stop means that the message alone sets no stop text. Number 2 is such a case
    // because it asks a question, and its text for the answer No is held in stopOnNo.
    struct Case {
        int number;
        const char* text;
        const char* caption;
        const char* stop;
    };
    const Case cases[] = {
        {1, "Error: (Invalid Data File (36)) accessing /d/Stock.rkd.  Press OK to end this report.", "Invalid File",
         "Invalid File!"},
        {2, "/d/Stock.rkd key file is invalid.  Do you want to rebuild the key?", "Invalid Key", ""},
        {3, "Error: (Invalid Data File (36)) repairing key for /d/Stock.rkd.  Press OK to end this report.",
         "Key Rebuild Error", "Error Rebuilding Key!"},
        {4, "Error: (Invalid Data File (36)) creating /d/Stock.rkd.  Press OK to end this report.",
         "File Creation Error", "File Creation Error!"},
        {5, "Error: (Invalid Data File (36)) opening created file:/d/Stock.rkd.  Press OK to end this report.",
         "File Creation Error", "File Creation Error!"},
        {30, "File (/d/Stock.rkd) could not be opened.  Error: Invalid Data File (36).", "File Access Error",
         "Disk Error"},
        {35,
         "Error: (Invalid Data File (36)) attempting to access a record from the /d/Stock.rkd file.  Returning to "
         "previous window.",
         "Record Retrieval Error", ""},
        {36, "Error: (Invalid Data File (36)) in the report's filter. The filter was refused and nothing was printed.",
         "View Open Error", ""},
    };
    for (const Case& c : cases) {
        // Both inserted texts are passed with trailing blanks, which must be clipped before they
        // go into the sentence.
        const reports::NumberedMessage m =
            reports::standardMessageFor(c.number, "/d/Stock.rkd  ", "Invalid Data File (36)  ");
        EXPECT_EQ(m.message.text, QString(c.text)) << c.number;
        EXPECT_EQ(m.message.caption, QString(c.caption)) << c.number;
        EXPECT_EQ(m.stopText, QString(c.stop)) << c.number;
        EXPECT_EQ(m.message.icon, c.number == 2 ? errors::Icon::Question : errors::Icon::Exclamation) << c.number;
    }
    const reports::NumberedMessage key = reports::standardMessageFor(2, "x", {});
    EXPECT_EQ(key.message.buttons, unsigned(errors::Yes | errors::No));
    EXPECT_EQ(key.message.defaultButton, unsigned(errors::Yes));
    EXPECT_EQ(key.stopOnNo, "Invalid Key!");

    testing_support::TestWorld tw;
    Operator person;
    errors::ErrorManager em;
    em.setPresenter(&person);
    // The answers are used in order: Yes makes message 2 return 2 and No makes it return 1.
    // Message 35 asks nothing and returns 1 as well.
    person.answers = {errors::Yes, errors::No};
    EXPECT_EQ(reports::StandardMessage(2, "x", {}, &em), 2);
    EXPECT_EQ(reports::StandardMessage(2, "x", {}, &em), 1);
    EXPECT_EQ(reports::StandardMessage(35, "Stock", "Record Not Found (35)", &em), 1);
    // An ASSERT, since the next line reads the third element and must not run on a shorter list.
    ASSERT_EQ(person.shown.size(), 3u);
    EXPECT_EQ(person.shown[2].caption, "Record Retrieval Error");
}

TEST(ReportFiles, countedOpensLeaveEarlierOpensAsTheyWere)
{
    testing_support::TestWorld tw;
    data::Context ctx(tw.world());
    Operator person;
    errors::ErrorManager em;
    em.setPresenter(&person);

    // Opened ahead of the ReportFiles object, so that object must leave it open when it goes.
    ASSERT_EQ(ctx.Access.Shipping.open(), Level::Benign);
    // With creation switched off a plain open of the missing table fails, as the probe shows. The
    // table that appears later is therefore made by OpenFileChecked.
    ctx.Access.Referer.setCreate(false);
    {
        // The probe uses a context of its own, so its failed open leaves no status behind on ctx.
        data::Context probe(tw.world());
        probe.Access.Referer.setCreate(false);
        ASSERT_NE(probe.Access.Referer.tryOpen(), Level::Benign);
        ASSERT_EQ(probe.Access.Referer.status(), files::Status::NoFile) << "not there yet: the report makes it";
    }
    {
        // The inner scope matters: the destructor of files gives the opens back, and the checks
        // after the brace look at the result.
        reports::ReportFiles files(&em);
        EXPECT_TRUE(files.OpenFileChecked(ctx.Access.Shipping));
        EXPECT_TRUE(files.OpenFileChecked(ctx.Access.Referer));
        // The second open of the same table is meant to be repeated. It must not lead to a second
        // close.
        EXPECT_TRUE(files.OpenFileChecked(ctx.Access.Referer));
        EXPECT_TRUE(ctx.Access.Referer.isOpen());
        EXPECT_EQ(ctx.Access.Referer.records(), 0) << "a missing table is made empty";
    }
    EXPECT_TRUE(ctx.Access.Shipping.isOpen()) << "open before the report, open after it";
    EXPECT_FALSE(ctx.Access.Referer.isOpen()) << "the report's own open is undone once";
    EXPECT_TRUE(person.shown.empty());

    // Held exclusively by another context: the report names the file and ends itself.
    data::Context other(tw.world());
    // The mode has to be set before the open that is to use it.
    other.Access.Stock.setOpenMode(files::OpenMode::Exclusive);
    ASSERT_EQ(other.Access.Stock.open(), Level::Benign);
    reports::ReportFiles files(&em);
    EXPECT_FALSE(files.OpenFileChecked(ctx.Access.Stock));
    EXPECT_FALSE(ctx.Access.Stock.isOpen());
    // This is the stop text of numbered message 30, whose caption and wording are checked below.
    EXPECT_EQ(files.stopText(), "Disk Error");
    ASSERT_EQ(person.shown.size(), 1u);
    EXPECT_EQ(person.shown[0].caption, "File Access Error");
    EXPECT_EQ(person.shown[0].text,
              "File (" + tw.dataPath("Stock.rkd") + ") could not be opened.  Error: Access Denied (5).");
}

TEST(ReportsLibrary, startsAndEndsOnceAndHandsItsManagersOn)
{
    testing_support::TestWorld tw;
    // A reference to the shared object, so the checks after INIT and KILL see their changes
    // through it.
    reports::Managers& m = reports::managers();
    EXPECT_EQ(m.errors, &m.own);
    errors::ErrorManager first, second;
    settings::SettingsManager firstSettings(tw.world());

    REPORTS::INIT(&first, nullptr);
    EXPECT_EQ(m.errors, &first);
    EXPECT_EQ(m.settings, m.ownSettings.get()) << "a null manager keeps the library's own";
    EXPECT_EQ(data::Library::get().errors(), &first) << "passed on to the data library";
    EXPECT_TRUE(data::Library::get().initDone);

    REPORTS::INIT(&second, &firstSettings);
    EXPECT_EQ(m.errors, &first) << "the first call wins";
    EXPECT_EQ(m.settings, m.ownSettings.get());

    REPORTS::KILL();
    EXPECT_TRUE(m.killDone);
    EXPECT_TRUE(data::Library::get().killDone);
    // Lowered by hand: a second KILL that still reached the data library would raise the flag
    // again, so finding it false shows the early return.
    data::Library::get().killDone = false;
    REPORTS::KILL();
    EXPECT_FALSE(data::Library::get().killDone) << "the second kill returns at once";
}
