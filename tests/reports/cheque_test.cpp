/*
 * Tests cheque printing at two depths: the face worked out from a bare record, and whole print
 * runs over stored records. The run tests build a ChequeBook, insert cheques through it, set the
 * globals the report is started with, and then drive prompt and preview through StartedRun.
 * Results are read back from the pages, from each record's Printed mark and from the tag count.
 * Records, tags and globals carry over from one run to the next within a test, so the order of the
 * runs matters.
 */
#include "data/tagging/Tagging.h"
#include "reports/cheques/CompanyCheques.h"
#include "reports/framework/AmountInWords.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"

#include <QLineEdit>

using namespace report_tests;
using files::Level;

namespace {

// Each helper opens its own data::Context on the same world, so what mark and tags return comes
// from the stored data and not from a buffer left over by an earlier call.
struct ChequeBook : Program {
    ChequeBook()
    {
        routines::registerPrompts(runtime::Runtime::get());
        // The "$" set here is the one expected in front of the figures, as in "$1,234.56".
        writeCompany([](data::SetUp& s) { s.CURRENCYSYMBOL = "$"; });
        setRep();
    }

    // A cheque; its record number.
    std::int32_t cheque(std::int32_t no, double amount, const char* paidTo,
                        const std::function<void(data::ChckBook&)>& change = {})
    {
        data::Context ctx(tw.world());
        ctx.Access.ChckBook.open();
        data::ChckBook::table().clear(ctx.CHE);
        ctx.CHE.CheckNo = no;
        ctx.CHE.Amount = amount;
        ctx.CHE.PaidTo = paidTo;
        // Day number 81000 is the date the trace further down expects as 10/05/2022.
        ctx.CHE.Date = 81000;
        ctx.CHE.Description = "Rent";
        ctx.CHE.Category = "Premises";
        // Runs after the defaults and before the insert, so a test can override any field and have
        // it stored.
        if (change)
            change(ctx.CHE);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_EQ(ctx.Access.ChckBook.insert(), Level::Benign);
        return ctx.CHE.RECORDNO;
    }
    // Gives "?" when the record cannot be fetched, which keeps a missing record apart from an
    // unprinted one, whose mark is "".
    std::string mark(std::int32_t recordNo)
    {
        data::Context ctx(tw.world());
        ctx.Access.ChckBook.open();
        ctx.CHE.RECORDNO = recordNo;
        if (ctx.Access.ChckBook.tryFetch(data::ChckBook::RecordNo_Key) != Level::Benign)
            return "?";
        return ctx.CHE.Printed.str();
    }
    void tag(std::int32_t recordNo)
    {
        data::Context ctx(tw.world());
        data::SETTAG_(ctx, 8, recordNo);
    }
    int tags()
    {
        data::Context ctx(tw.world());
        return data::CNTTAG_(ctx, 8);
    }
};

QWidget* positionPrompt()
{
    return waitForWindow("Win:AskforColumnRow");
}

} // namespace

// The words and figures of a cheque, rounded half-up to cents first, and the
// cheques that must not print.
TEST(ChequeFace, wordsFiguresAndRefusals)
{
    struct Case {
        double amount;
        const char* words; // empty: refused
        double printed;
    };
    // Half-up rounding shows in two rows: 1234.5599 is 123455.99 cents and becomes 123456, and
    // 0.005 is half a cent and becomes 01/100.
    const Case cases[] = {
        {1234.56, "ONE THOUSAND TWO HUNDRED THIRTY FOUR and 56/100", 1234.56},
        {100.00, "ONE HUNDRED and NO/100", 100},
        {0.45, "45/100", 0.45},
        {2000.05, "TWO THOUSAND and 05/100", 2000.05},
        {1000000.00, "ONE MILLION and NO/100", 1000000},
        {1234.5599, "ONE THOUSAND TWO HUNDRED THIRTY FOUR and 56/100", 1234.56},
        {0.005, "01/100", 0.01},
        // Long words of a six-digit amount fit the line; a million more is past it.
        {777777.77, "SEVEN HUNDRED SEVENTY SEVEN THOUSAND SEVEN HUNDRED SEVENTY SEVEN and 77/100", 777777.77},
        {1777777.77,
         "ONE MILLION SEVEN HUNDRED SEVENTY SEVEN THOUSAND SEVEN HUNDRED SEVENTY SEVEN and 77/100", 0},
        {0, "", 0},
        {-5, "", -5},
        {1e14, "", 1e14},
    };
    for (const Case& c : cases) {
        data::ChckBook che;
        che.CheckNo = 7;
        che.Amount = c.amount;
        const reports::ChequeFace f = reports::chequeFace(che);
        const QString words = QString::fromLatin1(c.words);
        // A row is expected to be refused if its words are empty or longer than the line. The
        // over-long row therefore spells its words out only to be measured, and the printed value
        // of a refused row is never compared.
        if (words.size() > reports::ChequeWordsWidth || words.isEmpty()) {
            EXPECT_FALSE(f.refusal.isEmpty()) << c.amount;
            EXPECT_TRUE(f.words.isEmpty()) << c.amount;
            continue;
        }
        EXPECT_EQ(f.refusal.toStdString(), "") << c.amount;
        EXPECT_EQ(f.words.toStdString(), c.words) << c.amount;
        EXPECT_DOUBLE_EQ(f.amount, c.printed) << c.amount;
    }
    const std::pair<const char*, std::function<void(data::ChckBook&)>> refused[] = {
        {"no number", [](data::ChckBook& c) { c.CheckNo = 0; }},
        {"voided", [](data::ChckBook& c) { c.VoidCheck = 1; }},
    };
    for (const auto& [what, change] : refused) {
        data::ChckBook c;
        // Number 7 and a positive amount make an acceptable cheque, so the refusal can only come
        // from the one field that change sets.
        c.CheckNo = 7;
        c.Amount = 10;
        change(c);
        EXPECT_FALSE(reports::chequeFace(c).refusal.isEmpty()) << what;
    }
}

// Tagged cheques from position 3: two blank bands, then the cheques in
// cheque-number order; refused ones named and left out; "P" only after
// printing; the tags go after a preview closed unprinted, but stay after a
// cancelled position prompt.
TEST(CompanyCheckTagged, fromAPositionInChequeOrder)
{
    ChequeBook b;
    // The higher number is inserted and tagged first, so printing in insertion or tagging order
    // would fail the trace below.
    const std::int32_t late = b.cheque(1052, 75.5, "Harbour Electric");
    const std::int32_t early = b.cheque(1049, 1234.56, "Quay Properties");
    const std::int32_t voided = b.cheque(1050, 20, "Void Co", [](data::ChckBook& c) { c.VoidCheck = 1; });
    for (std::int32_t n : {late, early, voided})
        b.tag(n);
    data::GLO().PrintPreview = 1;

    {
        StartedRun run(QStringLiteral("Prn:CompanyCheckTagged"));
        QWidget* prompt = positionPrompt();
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->windowTitle(), "Starting Check Position...");
        QTest::mouseClick(prompt->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 2);
    }
    EXPECT_EQ(b.tags(), 3);

    // Starts the run at position 3 and hands back its pages. A missing prompt returns an empty
    // list before anything dereferences it.
    const auto start = [&](bool print) {
        StartedRun run(QStringLiteral("Prn:CompanyCheckTagged"));
        QWidget* prompt = positionPrompt();
        EXPECT_TRUE(prompt);
        if (!prompt)
            return reportkit::PageList{};
        testing_support::type(prompt, "Row", "3");
        QTest::mouseClick(prompt->findChild<QPushButton*>("OK"), Qt::LeftButton);
        EXPECT_TRUE(run.previewed(print));
        return run.pages;
    };
    reportkit::PageList pages = start(false);
    EXPECT_TRUE(b.person.saw(QStringLiteral("Cheque 1050: it is voided.")));
    EXPECT_EQ(b.mark(early), "");
    EXPECT_EQ(b.tags(), 0);
    EXPECT_EQ(int(data::GLO().TestData), 0);

    // The unprinted preview removed the tags, so the second run needs them set again.
    for (std::int32_t n : {late, early, voided})
        b.tag(n);
    pages = start(true);
    ASSERT_EQ(pages.size(), 2);
    // Positions on a page are 3500 apart, so position 3 is at 250 + 2 * 3500 = 7250. That fills
    // the page, and the next cheque starts at 250 after the "--" page break.
    EXPECT_EQ(trace(pages, {}, true), (Trace{"blank@250", "blank@3750", "cheque@7250: Quay Properties | 10/05/2022 | "
                                             "$1,234.56 | ONE THOUSAND TWO HUNDRED THIRTY FOUR and 56/100 | Rent | "
                                             "Premises",
                                             "--",
                                             "cheque@250: Harbour Electric | 10/05/2022 | $75.50 | SEVENTY FIVE and "
                                             "50/100 | Rent | Premises"}));
    EXPECT_EQ(b.mark(early), "P");
    EXPECT_EQ(b.mark(late), "P");
    EXPECT_EQ(b.mark(voided), "");
    testing_support::expectGolden(QStringLiteral("cheques_tagged"), pages);
}

// A cheque marked "P" prints again only when the operator says so.
TEST(CompanyCheck, printedBeforeAsksFirst)
{
    ChequeBook b;
    b.cheque(2001, 10, "Dock Supplies", [](data::ChckBook& c) { c.Printed = "P"; });
    data::GLO().PrintPreview = 1;
    data::GLO().CheckNo = 2001;
    // The scripted answer must be in place before the run starts, since the question comes up
    // during it. No ends the run with response 2 and delivers nothing.
    b.person.answers = {errors::No};
    {
        StartedRun run(QStringLiteral("Prn:CompanyCheck"));
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 2);
    }
    EXPECT_TRUE(b.delivered.empty());
    b.person.answers = {errors::Yes};
    StartedRun run(QStringLiteral("Prn:CompanyCheck"));
    ASSERT_TRUE(run.previewed(true));
    EXPECT_EQ(lines(run.pages, "CHE:PaidTo"), QStringList{"Dock Supplies"});
}
