#include "data/Library.h"
#include "data/seed/Seed.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/report/Previewer.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "shared/Procedures.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/customers/CustomerSelection.h"
#include "tables/customers/CustomerWindows.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace where QString lives; inside the unnamed namespace below, failure messages would not
// use it.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using testing_support::Operator;
using testing_support::settle;

constexpr const char* Selection = "Brw:GetCustomerPrintBillingLabelInventoryEnvelope";

struct Program : testing_support::TablesProgram {
    // The job goes into the global before the window opens, because the list takes its job from
    // there while opening. The value is narrowed to eight bits, so jobs must stay within 0 to 255.
    lists::ListFrame* open(int job, const char* name = Selection)
    {
        data::GLO().StartUp = files::UInt8(job);
        return TablesProgram::open(name);
    }

    // One row of test data. A date of 0 stands for a customer without a date.
    struct Fixture {
        const char *no, *last, *email;
        std::int32_t date;
        const char *county, *state, *country;
    };
    // The last name fills both LName and Customer_, so tabs ordered by either field show the rows
    // in the same order.
    void customers(std::initializer_list<Fixture> list)
    {
        for (const Fixture& f : list)
            customer([&f](data::Customer& c) {
                c.CustomerNo = f.no;
                c.LName = f.last;
                c.Customer_ = f.last;
                c.EmailAddress = f.email;
                c.Date = f.date;
                c.County = f.county;
                c.State = f.state;
                c.Country = f.country;
            });
    }
    // Three customers, each in every tab's order.
    void threeCustomers()
    {
        customers({{"A000000001", "Adams", "a@x.org", 80000, "Kent", "ON", "Canada"},
                   {"B000000002", "Baker", "b@x.org", 80001, "Kent", "ON", "Canada"},
                   {"C000000003", "Clark", "c@x.org", 80002, "Kent", "ON", "Canada"}});
    }

    // The customers tagged in table 1, in number order, as any window reads them.
    QStringList tagged()
    {
        // A context of its own makes this read the stored tags instead of any state held by the
        // list under test.
        data::Context ctx(tw.world());
        ctx.Relate.TagFilePos_.open();
        QStringList out;
        // The first call positions on table 1 and the later ones step on from there; an empty
        // string marks the end. Both must use the same context.
        for (std::string p = data::FSTTAGPOS_(ctx, 1); !p.empty(); p = data::NXTTAGPOS_(ctx, 1))
            out << QString::fromStdString(p);
        ctx.Relate.TagFilePos_.close();
        // Sorting frees the comparisons from the order in which the tags were set or stored.
        out.sort();
        return out;
    }
    void tag(std::initializer_list<const char*> numbers)
    {
        data::Context ctx(tw.world());
        // The customer number serves as both the tag's position and its second value, which is why
        // tagged() gives numbers back.
        for (const char* n : numbers)
            data::SETTAGPOS_(ctx, 1, n, n);
    }
};

// Gives the customer numbers in the order the current tab shows them. The cast is unchecked, so
// pass only lists whose rows hold data::Customer records.
QStringList numbers(lists::ListFrame* list)
{
    QStringList out;
    for (int r = 0; r < list->list()->model()->rowCount(); ++r)
        out << static_cast<const data::Customer*>(list->list()->model()->row(r)->record.get())->CustomerNo.qstr();
    return out;
}

QTabBar* tabs(lists::ListFrame* list)
{
    return list->findChild<QTabBar*>();
}

// The assertion leaves only this helper, not the calling test. After the click the list may
// already be deleted, so a caller that goes on with it needs a QPointer or must know that the
// button keeps the list open.
void press(lists::ListFrame* list, const char* button)
{
    QPushButton* b = list->button(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    testing_support::click(b);
}

// A list deletes itself once closed, so it is watched through a guard, never read after the press.
bool closed(const QPointer<lists::ListFrame>& list)
{
    // Covers both stages of closing: the guard is null once the list is deleted, and before that
    // the window is merely hidden.
    return !list || !list->isVisible();
}

// What the job's procedure saw when it was started.
struct Started {
    QString name;
    int startUp = -1;
    QStringList tags;
};
std::vector<Started> started;

// Puts a recording procedure under each name. Registering a name again is expected: the table of
// jobs below names Prn:CustomerLabel twice.
void registerStandIns(std::initializer_list<const char*> names)
{
    for (const char* n : names)
        testing_support::TablesProgram::standIn(n, [](platform::ThreadContext& base) {
            // The tags are read through the started procedure's own context, at the moment it
            // runs, so they show what the list left for it and not what the test sees afterwards.
            data::Context& ctx = data::dataContext(base);
            ctx.Relate.TagFilePos_.open();
            QStringList tags;
            for (std::string p = data::FSTTAGPOS_(ctx, 1); !p.empty(); p = data::NXTTAGPOS_(ctx, 1))
                tags << QString::fromStdString(p);
            ctx.Relate.TagFilePos_.close();
            started.push_back({base.procedure, data::GLO().StartUp, tags});
        });
}

// The report procedures in the program, previewing; the pages of each run into printed.
void previewReports(std::vector<reportkit::PageList>& printed)
{
    runtime::Runtime& rt = runtime::Runtime::get();
    REPORTS::INIT(&rt.errors(), nullptr);
    reports::registerProcedures(rt);
    // The observer keeps a reference to the caller's vector, so a test must set the observer back
    // to nullptr before that vector goes out of scope.
    reports::setPagesObserver([&](const QString&, const reportkit::PageList& pages) { printed.push_back(pages); });
    data::GLO().PrintPreview = 1;
}

// Polls up to 400 times with a 10 ms wait, so it gives up after roughly four seconds or more. The
// condition is evaluated once more for the result, so it must bear being called again after it has
// come true.
bool until(const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && !done(); ++i) {
        settle();
        QTest::qWait(10);
    }
    return done();
}

} // namespace

// Follows one set of tags through the buttons, clicks in the tag column and both ways of closing.
// Each step starts from the tags the step before left.
TEST(CustomerSelection, tagGesturesAndCancel)
{
    Program p;
    p.threeCustomers();
    lists::ListFrame* list = p.open(4);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Select Customer(s) for Billing...");
    ASSERT_EQ(numbers(list), (QStringList{"A000000001", "B000000002", "C000000003"}));

    // Tag moves down, so repeated presses tag consecutive customers.
    list->list()->setCurrentRow(0);
    // From row 0 the first press tags A and moves to row 1, the second tags B and moves to row 2,
    // where the cursor is expected below.
    press(list, "Tag");
    press(list, "Tag");
    EXPECT_EQ(p.tagged(), (QStringList{"A000000001", "B000000002"}));
    EXPECT_EQ(list->list()->currentRow(), 2);
    EXPECT_EQ(list->list()->model()->cellText(0, 0), "*");
    EXPECT_EQ(list->list()->model()->cellText(2, 0), "");

    // A click in the tag column reverses that row's tag.
    QTableView* table = list->list()->table();
    // With A and B tagged, the click on row 2 adds C and the click on row 0 removes A, which
    // leaves B and C. One pass thus covers both directions of the reversal.
    for (int row : {2, 0}) {
        const QRect cell = table->visualRect(list->list()->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
    }
    EXPECT_EQ(p.tagged(), (QStringList{"B000000002", "C000000003"}));

    list->list()->setCurrentRow(1);
    press(list, "Untag");
    EXPECT_EQ(p.tagged(), QStringList{"C000000003"});
    press(list, "TagAll");
    EXPECT_EQ(p.tagged().size(), 3);
    press(list, "UntagAll");
    EXPECT_TRUE(p.tagged().isEmpty());

    // Closing with the close box leaves the tags; Cancel takes them all back,
    // those of other windows too.
    press(list, "TagAll");
    list->close();
    settle();
    EXPECT_EQ(p.tagged().size(), 3);
    // The earlier list deletes itself after closing, so the pointer has to be taken anew. The
    // three tags are still stored when this second list opens.
    list = p.open(4);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->button("Close")->text(), "Cancel");
    press(list, "Close"); // Cancel
    EXPECT_TRUE(p.tagged().isEmpty());
    EXPECT_TRUE(started.empty()) << "Cancel starts no job";
}

// Compares an ordinary job (4) with the email job (39) on the same data, tab by tab.
TEST(CustomerSelection, emailJobListsOnlyCustomersWithAnAddress)
{
    Program p;
    p.setUp([](data::SetUp& s) { s.DisplayTaxType = "United States (TAX)"; });
    // The four customers cover each pairing of address and date: A has both, B only a date, C only
    // an address, D neither. The place fields are filled just where the date is, so each filter
    // leaves a different set of rows.
    p.customers({{"A000000001", "Adams", "a@x.org", 80000, "Kent", "NY", "USA"},
                 {"B000000002", "Baker", "", 80001, "Kent", "NY", "USA"},
                 {"C000000003", "Clark", "c@x.org", 0, "", "", ""},
                 {"D000000004", "Dunn", "", 0, "", "", ""}});
    // The tab is the zero-based index in the tab bar, and rows are in display order. On tab 4, job
    // 39 shows C before A because C's date of 0 sorts ahead of 80000, while job 4 drops C for
    // having no date.
    struct Case {
        int job;
        int tab;
        QStringList rows;
    } cases[] = {
        {4, 0, {"A000000001", "B000000002", "C000000003", "D000000004"}},
        {4, 4, {"A000000001", "B000000002"}}, // Date: only customers with a date
        {4, 5, {"A000000001", "B000000002"}}, // County
        {39, 0, {"A000000001", "C000000003"}},
        {39, 2, {"A000000001", "C000000003"}},
        // The address filter takes the place of the tab's own: an empty date,
        // state or country shows; an empty county leaves the key itself.
        {39, 4, {"C000000003", "A000000001"}},
        {39, 5, {"A000000001"}},
        {39, 6, {"C000000003", "A000000001"}},
        {39, 7, {"C000000003", "A000000001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "job " << c.job << " tab " << c.tab);
        lists::ListFrame* list = p.open(c.job);
        ASSERT_TRUE(list);
        tabs(list)->setCurrentIndex(c.tab);
        settle();
        EXPECT_EQ(numbers(list), c.rows);
        // Tag All tags what the tab holds, nothing else.
        press(list, "TagAll");
        // tagged() returns sorted numbers while c.rows follows the tab's order, as in C, A, so a
        // sorted copy is compared.
        QStringList all = c.rows;
        all.sort();
        EXPECT_EQ(p.tagged(), all);
        // Cancel also clears the tags. Without it, those of this case would still be there when
        // the next one compares.
        press(list, "Close"); // Cancel
    }
    lists::ListFrame* list = p.open(39);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Select Customer(s) to Email...");
    EXPECT_EQ(list->button("Print")->text(), "Email");
    EXPECT_EQ(list->button("Close")->text(), "Cancel");
    list->close();
    settle();
}

// First checks how the tax system changes the tabs and one column heading, then which tab a list
// opens on and what is stored when it closes.
TEST(CustomerSelection, taxSystemAndMailingJobsArrangeTheTabs)
{
    Program p;
    p.threeCustomers();
    struct Case {
        const char* tax;
        bool countyShown;
        const char* stateTab;
        const char* stateHeading;
    } cases[] = {
        {"United States (TAX)", true, "St&ate", "ST"},
        {"Canadian (HST)", false, "&City and Prov", "ST"},
        {"Canadian (GST/PST)", false, "&City and Prov", "PROV"},
    };
    // The tax type is set before each opening, and the list is closed again after its checks, so
    // each case looks at a newly built window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tax);
        p.setUp([&](data::SetUp& s) { s.DisplayTaxType = c.tax; });
        lists::ListFrame* list = p.open(1);
        ASSERT_TRUE(list);
        // Tab 5 is County, tab 6 the state or province tab, and column 7 its heading. The two
        // Canadian systems share the tab text but differ in the heading: ST under HST, PROV under
        // GST/PST.
        EXPECT_EQ(tabs(list)->isTabVisible(5), c.countyShown);
        EXPECT_EQ(tabs(list)->tabText(6), c.stateTab);
        EXPECT_EQ(list->list()->model()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), c.stateHeading);
        list->close();
        settle();
    }

    // The operator's tab is stored; the mailing jobs open on E&mail and keep it.
    lists::ListFrame* list = p.open(9);
    ASSERT_TRUE(list);
    tabs(list)->setCurrentIndex(2);
    list->close();
    settle();
    // The stored choice counts from 1, so tab index 2 is kept as 3.
    EXPECT_EQ(p.store.fetchInt("Corvanta", "GetCusPrnTabChoice"), 3);
    list = p.open(31);
    ASSERT_TRUE(list);
    EXPECT_EQ(tabs(list)->currentIndex(), 3);
    EXPECT_EQ(tabs(list)->tabText(3), "E&mail");
    list->close();
    settle();
    // Job 31 was closed on index 3, which would have been stored as 4. The value staying at 3
    // shows that the mailing job left the operator's choice alone, and job 9 then opens on index 2
    // again.
    EXPECT_EQ(p.store.fetchInt("Corvanta", "GetCusPrnTabChoice"), 3);
    list = p.open(9);
    ASSERT_TRUE(list);
    EXPECT_EQ(tabs(list)->currentIndex(), 2);
    list->close();
    settle();
}

// Walks the table of jobs and checks the button's text, the procedure started, the job it sees and
// the tags it finds.
TEST(CustomerSelection, eachJobStartsItsProcedureByName)
{
    Program p;
    p.threeCustomers();
    // The three flags are settings that can redirect a job. Job 1 with ups goes to the bar code
    // label, while job 2 with the same flag keeps the plain one; reverseLogo is tried with job 4
    // and makePdf with jobs 26 and 31.
    struct Case {
        int job;
        bool ups, reverseLogo, makePdf;
        const char* procedure;
        const char* button;
    } cases[] = {
        {1, false, false, false, "Prn:CustomerLabel", "&Print"},
        {1, true, false, false, "Prn:CustomerLabelwithBarCode", "&Print"},
        {2, true, false, false, "Prn:CustomerLabel", "&Print"},
        {3, false, false, false, "Prn:InventoryConsolidationCustomer", "&Print"},
        {4, false, false, false, "Prn:CustomerBilling", "&Print"},
        {4, false, true, false, "Prn:CustomerBillingReverse", "&Print"},
        {9, false, false, false, "Prn:CustomerFinanceStatementTagged", "&Print"},
        {26, false, false, false, "Win:EmailCustomerCatalogTagged", "Email"},
        {26, false, false, true, "Brw:GetInventoryPrintLableAllOnHand", "Email"},
        {29, false, false, false, "Prn:CustomerDateListing", "&Print"},
        {31, false, false, false, "Win:EmailFinanceStatementTagged", "Email"},
        {31, false, false, true, "Win:ProcessTaggedFinance", "Email"},
        {39, false, false, false, "Win:EmailCustomerBulk", "Email"},
        {41, false, false, false, "Prn:CustomerBackOrderListing", "&Print"},
        {44, false, false, false, "Win:MailMerge", "&Merge"},
        {47, false, false, false, "Prn:CustomerInvoiceNoListing", "&Print"},
        {49, false, false, false, "Prn:InventoryConsolidationCustomerByDate", "&Print"},
        {56, false, false, false, "Prn:CustomerInvoiceNoPaidInFullListing", "&Print"},
    };
    // Until its procedure is in the program, a job's button stays disabled.
    lists::ListFrame* list = p.open(9);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->button("Print")->isEnabled());
    list->close();
    settle();
    for (const Case& c : cases)
        registerStandIns({c.procedure});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // Both settings records are written in full for each case, false values included, so that
        // no flag carries over from the case before.
        p.setRep([&](data::SetRep& r) {
            r.UPSCSValue = c.ups;
            r.ReverseLogo = c.reverseLogo;
        });
        p.setUp([&](data::SetUp& s) { s.MakePDF = c.makePdf; });
        started.clear();
        // The tag from the round before is still stored, as the list does not clear it. Tagging
        // the same customer again must still give one entry, as the comparisons below require.
        p.tag({"B000000002"});
        list = p.open(c.job);
        ASSERT_TRUE(list);
        // Another window changing the job meanwhile does not change this list's.
        data::GLO().StartUp = 0;
        EXPECT_EQ(list->button("Print")->text(), c.button);
        ASSERT_TRUE(list->button("Print")->isEnabled());
        // The guard has to be taken before the press, since the list may be gone when press()
        // returns.
        const QPointer<lists::ListFrame> watched = list;
        press(list, "Print");
        EXPECT_TRUE(closed(watched)) << "the list closes";
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].name, c.procedure);
        // The global was set to 0 just before the press, so finding the job number here shows that
        // it came from the list itself.
        EXPECT_EQ(started[0].startUp, c.job);
        // The list leaves the tags to the procedure (29 and 41 keep them).
        EXPECT_EQ(started[0].tags, QStringList{"B000000002"});
        EXPECT_EQ(p.tagged(), QStringList{"B000000002"});
    }

    // A job outside the table closes the list and starts nothing.
    started.clear();
    // Job 77 also gets the general title, with no purpose named in it. Its Print button can be
    // pressed although there is no procedure behind it.
    list = p.open(77);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Select Customer(s)...");
    const QPointer<lists::ListFrame> watched = list;
    press(list, "Print");
    EXPECT_TRUE(closed(watched));
    EXPECT_TRUE(started.empty());
}

// Logs a clerk in under three access masks and checks what each allows: 0x0 keeps the list from
// opening, 0x1 opens it with Print disabled, and 0x3 opens it with Print enabled.
TEST(CustomerSelection, rightsGuardTheListAndItsJob)
{
    Program p;
    p.threeCustomers();
    registerStandIns({"Prn:CustomerBilling"});
    files::Connection conn(p.tw.world());
    const accesskit::Handle boss = accesskit::ds_LoginText(conn, "", "");
    int clerk = 0;
    // The helper fills in clerk. Fatal assertions inside it would leave only the helper, so this
    // wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(p.bossAndClerk(conn, boss, clerk));
    struct Case {
        std::uint32_t mask;
        bool opens, print;
    } cases[] = {{0x0, false, false}, {0x1, true, false}, {0x3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The mask is set before the clerk logs in, so each case runs in a new session that starts
        // with the rights being tested.
        ASSERT_EQ(accesskit::ds_SetAccessEx(conn, boss, Selection, clerk, c.mask), accesskit::ChangeResult::Done);
        const accesskit::Handle h = accesskit::ds_LoginText(conn, "clerk", "secret-clerk");
        ASSERT_NE(h, 0);
        // The session handle in this global is what the list is opened under, so it must be set
        // before open().
        data::GLO().AppNumBuffer.APPNUM = h;
        p.person.shown.clear();
        started.clear();
        lists::ListFrame* list = p.open(4);
        EXPECT_EQ(list != nullptr, c.opens);
        if (!list) {
            EXPECT_EQ(p.person.shown.size(), 1u) << "the kit's refusal";
        } else {
            EXPECT_EQ(list->button("Print")->isEnabled(), c.print);
            // Taken before the press because the outcome differs: with Print enabled the list is
            // deleted, otherwise the disabled button does nothing and the list has to be closed
            // here.
            QPointer<lists::ListFrame> open(list);
            press(list, "Print");
            EXPECT_EQ(started.size(), c.print ? 1u : 0u);
            EXPECT_EQ(open.isNull(), c.print) << "only the job closes the list";
            if (open)
                open->close();
            settle();
        }
        // Logs out only after the list has been closed and events have settled, so the window does
        // not outlive its session.
        accesskit::ds_Logout(h);
    }
    // Globals outlive the test; without this the tests that follow would run under a handle
    // already logged out.
    data::GLO().AppNumBuffer.APPNUM = 0;
}

// Checks that the envelope size and the reverse setting together choose one of fourteen reports,
// and that an unknown size chooses none.
TEST(CustomerSelection, envelopeSizeChoosesTheReport)
{
    Program p;
    p.threeCustomers();
    const char* sizes[] = {"09 - 3 7/8 x 8 7/8\"", "10 - 4 1/8 x 9 1/2\"", "11 - 4 1/2 x 10 3/8\"", "14 - 5 x 11 1/2\"",
                           "C5 - 162 x 229mm",     "C6 - 114 x 162mm",     "DL - 110 x 220mm"};
    // Runs parallel to sizes: entry i is the code that size i begins with, and it ends the
    // report's name. Keep both arrays in the same order.
    const char* codes[] = {"09", "10", "11", "14", "C5", "C6", "DL"};
    std::vector<std::string> names;
    for (const char* code : codes)
        for (const char* form : {"Prn:EnvelopeNo", "Prn:EnvelopeReverseNo"})
            names.push_back(std::string(form) + code);
    for (const std::string& n : names)
        registerStandIns({n.c_str()});

    for (int i = 0; i < 7; ++i)
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(testing::Message() << sizes[i] << " reversed " << reverse);
            // Size 3 is given two leading blanks and must still lead to a name ending in 14.
            p.setRep([&](data::SetRep& r) {
                // Blanks around the size do not count.
                r.DisplayEnvelopeSize = i == 3 ? (QStringLiteral("  ") + sizes[i]).toStdString() : sizes[i];
                r.EnvelopeReverse = reverse;
            });
            started.clear();
            lists::ListFrame* list = p.open(6);
            ASSERT_TRUE(list);
            EXPECT_EQ(list->windowTitle(), "Select Customer(s) for Envelopes...");
            press(list, "Print");
            ASSERT_EQ(started.size(), 1u);
            EXPECT_EQ(started[0].name.toStdString(),
                      std::string(reverse ? "Prn:EnvelopeReverseNo" : "Prn:EnvelopeNo") + codes[i]);
        }

    // A size of other wording prints nothing, says why, and leaves the tags.
    p.tag({"A000000001"});
    // The first wording begins with the known code 10 and still fails, so it is the whole text
    // that has to match and not just the code.
    for (const char* size : {"10 - 4 1/8 x 9.5\"", ""}) {
        SCOPED_TRACE(size);
        p.setRep([&](data::SetRep& r) { r.DisplayEnvelopeSize = size; });
        started.clear();
        p.person.shown.clear();
        lists::ListFrame* list = p.open(6);
        ASSERT_TRUE(list);
        // The button is enabled even so, as the size is judged only when Print is pressed. The
        // press then shows the message and closes the list.
        EXPECT_TRUE(list->button("Print")->isEnabled());
        const QPointer<lists::ListFrame> watched = list;
        press(list, "Print");
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(p.person.captions(), QStringList{"Whoops..."});
        EXPECT_TRUE(closed(watched));
        EXPECT_EQ(p.tagged(), QStringList{"A000000001"});
    }
    // Called directly, the function shows its rules without a window: blanks at both ends are
    // dropped, letter case counts, and an unknown size gives an empty name.
    EXPECT_EQ(tables::customers::envelopeReport(" DL - 110 x 220mm ", true), "Prn:EnvelopeReverseNoDL");
    EXPECT_EQ(tables::customers::envelopeReport("dl - 110 x 220mm", false), "");
}

namespace {

// xdg-email on PATH that keeps each argument vector; the exit code from MAIL_STUB_EXIT.
struct DesktopStandIn {
    QTemporaryDir dir;
    // Read while the members are initialised, before the constructor body changes PATH, so the
    // destructor can put the old value back.
    QByteArray oldPath = qgetenv("PATH");
    DesktopStandIn()
    {
        QFile f(dir.filePath("xdg-email"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Each run counts the call files already there and uses that as its own number, so the
        // first run writes call0 and the second call1. The file is created before the arguments
        // are added, so a run without arguments counts too. A NUL after each argument keeps blanks
        // and line breaks inside it intact.
        f.write("#!/bin/sh\n"
                "d=$(dirname \"$0\")\n"
                "n=$(ls \"$d\" | grep -c '^call')\n"
                ": > \"$d/call$n\"\n"
                "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$d/call$n\"; done\n"
                "exit ${MAIL_STUB_EXIT:-0}\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The directory goes in front so that this script is found before an installed one. The
        // old path stays behind it because the script itself needs dirname, ls and grep.
        qputenv("PATH", QFile::encodeName(dir.path()) + ":" + oldPath);
    }
    // The environment belongs to the whole process, so both variables are put back for later
    // tests. The directory is removed afterwards, when the members are destroyed.
    ~DesktopStandIn()
    {
        qputenv("PATH", oldPath);
        qunsetenv("MAIL_STUB_EXIT");
    }
    int calls() const { return int(QDir(dir.path()).entryList({"call*"}, QDir::Files).size()); }
    QStringList call(int n) const
    {
        QFile f(dir.filePath(QString("call%1").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Each argument ends in NUL, so the split leaves one empty piece at the end: two arguments
        // give three pieces. Only that last piece is dropped, so an argument that is itself empty
        // is kept. A missing file gives an empty list.
        QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
        if (!args.isEmpty() && args.back().isEmpty())
            args.pop_back();
        return args;
    }
};

} // namespace

TEST(CustomerDirectEmail, sendsOnlySenderAndRecipientAndReportsFailures)
{
    Program p;
    DesktopStandIn client;
    QTemporaryDir files;
    // The file really exists, so if the attachment is missing from the call, that is because the
    // button dropped it and not because the file could not be found.
    const QString pdf = files.filePath("IN00000007.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    // The trailing blank is deliberate: the From field is expected without it further down.
    p.setUp([](data::SetUp& s) { s.EMAILADDRESS = "office@dunmere.example "; });
    p.customers({{"A000000001", "Adams", "ann@customer.example", 0, "", "", ""},
                 {"B000000002", "Baker", "-x@customer.example", 0, "", "", ""}});
    lists::ListFrame* list = p.open(0, "Brw:Customer");
    ASSERT_TRUE(list);
    list->list()->setCurrentRow(0);
    settle();

    // Another window left a whole message on this thread.
    data::Context& ctx = list->context();
    ctx.MM.Subject = "Invoice 7";
    ctx.MM.MessageText = "Please find the invoice attached.";
    ctx.MM.PathName = pdf.toStdString();
    ctx.MM.FileName = "IN00000007.pdf";

    ASSERT_TRUE(list->button("Email")->isEnabled());
    press(list, "Email");
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.calls() == 1; }, 10000));
    settle();
    // The exact argument list shows that neither the subject, the text nor the file left in the
    // message record reached the client.
    EXPECT_EQ(client.call(0), (QStringList{"--utf8", "ann@customer.example"}));
    EXPECT_TRUE(p.person.shown.empty()) << p.person.texts().join("; ").toStdString();
    EXPECT_EQ(ctx.MM.Subject.qstr(), "");
    EXPECT_EQ(ctx.MM.PathName.qstr(), "");
    EXPECT_EQ(ctx.MM.From.qstr(), "office@dunmere.example");
    EXPECT_EQ(ctx.MM.ToAddress.qstr(), "ann@customer.example");

    // Failures are told in the mail layer's words.
    struct Case {
        int row;
        const char* exitCode;
        int calls;
        const char* reason;
    } cases[] = {
        {0, "3", 2, "No desktop mail client was found."},
        {1, "0", 2, "is not valid"}, // an address that reads as an option never reaches the client
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Set before the press because the client's process inherits the environment as it is when
        // started.
        qputenv("MAIL_STUB_EXIT", c.exitCode);
        p.person.shown.clear();
        list->list()->setCurrentRow(c.row);
        settle();
        press(list, "Email");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !p.person.shown.empty(); }, 10000));
        EXPECT_EQ(client.calls(), c.calls);
        EXPECT_TRUE(p.person.saw(c.reason)) << p.person.texts().join("; ").toStdString();
    }
    list->close();
    settle();
}

// The invoice-number job of the list prints the tagged customers' invoices in
// number order, one group each, nothing for a tagged customer without any;
// the tags are gone once it ran.
TEST(CustomerSelection, invoiceListingOfTheTaggedCustomers)
{
    Program p;
    std::vector<reportkit::PageList> printed;
    previewReports(printed);
    p.customers({{"A000000001", "Adams", "", 80000, "", "", ""}, {"B000000002", "Baker", "", 80000, "", "", ""}});
    {
        data::Context ctx(p.tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), files::Level::Benign);
        // Number 12 is inserted before 10, so the ascending order expected on the page has to come
        // from the report and not from the order of insertion.
        for (int no : {12, 10}) {
            // Clears the record buffer first, so that the second invoice takes over no field from
            // the first.
            data::Invoice::table().clear(ctx.INV);
            ctx.INV.InvoiceNo = no;
            ctx.INV.CustomerNo = "A000000001";
            ctx.INV.CUSTOMER = "Ann Adams";
            ctx.INV.Date = 81000;
            ctx.INV.TotalDue = no;
            ASSERT_EQ(ctx.Access.Invoice.insert(), files::Level::Benign);
        }
    }
    lists::ListFrame* list = p.open(47);
    ASSERT_TRUE(list);
    list->list()->setCurrentRow(0);
    press(list, "Tag");
    press(list, "Tag");
    ASSERT_EQ(p.tagged(), (QStringList{"A000000001", "B000000002"}));
    press(list, "Print");
    QWidget* prompt = nullptr;
    // The report asks for its settings in a window of its own, which appears some time after the
    // press, so the top-level widgets are searched until it is visible.
    ASSERT_TRUE(until([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Win:AskforDay" && w->isVisible())
                prompt = w;
        return prompt != nullptr;
    }));
    testing_support::click(prompt->findChild<QPushButton*>("OK"));
    ASSERT_TRUE(until([&] { return !printed.empty(); }));
    // Detaches the observer from the local vector as soon as the pages are there; later output
    // would otherwise still be added to it.
    reports::setPagesObserver(nullptr);
    const reportkit::PageList& pages = printed.front();
    ASSERT_EQ(pages.size(), 1);
    // The customer number is printed once for the group, so one entry beside two invoice numbers
    // shows that both invoices share a group and that B, who has none, got no heading.
    QStringList numbers, customers;
    for (const reportkit::Item& i : pages[0].items) {
        if (i.control == "INVOICESTRINGNO")
            numbers << i.text.trimmed();
        if (i.control == "INV:CustomerNo")
            customers << i.text.trimmed();
    }
    EXPECT_EQ(numbers, (QStringList{"00000010", "00000012"}));
    EXPECT_EQ(customers, QStringList{"A000000001"});
    // The preview windows are closed and events settled before the tags are checked, so that the
    // run has come to its end.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* previewer = qobject_cast<reportkit::Previewer*>(w))
            previewer->close();
    settle();
    EXPECT_TRUE(p.tagged().isEmpty());
}

// Address labels from the list as the operator prints them: two customers
// tagged, Print, the start position and copies typed into the prompt; the
// labels come out from that position, each twice, and the tags are gone.
TEST(CustomerSelection, addressLabelsFromTheList)
{
    Program p;
    std::vector<reportkit::PageList> printed;
    previewReports(printed);
    p.setRep([](data::SetRep& r) {
        r.DisplayLabelType = "Avery 8160 Laser/InkJet - 2.625\"";
        // The stored number of copies is 1 while the prompt is given 2; the four labels expected
        // below show that the prompt decides.
        r.CUSTOMERLABELCOPIES = 1;
    });
    for (const char* no : {"A000000001", "B000000002"})
        p.customer([no](data::Customer& c) {
            c.CustomerNo = no;
            c.Company = no[0] == 'A' ? "Adams" : "Baker";
            c.Customer_ = c.Company.str();
            c.LName = c.Company.str();
        });
    lists::ListFrame* list = p.open(1);
    ASSERT_TRUE(list);
    list->list()->setCurrentRow(0);
    press(list, "Tag");
    press(list, "Tag");
    press(list, "Print");
    QWidget* prompt = nullptr;
    ASSERT_TRUE(until([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Win:AskforColumnRow" && w->isVisible())
                prompt = w;
        return prompt != nullptr;
    }));
    // Despite its name, the field takes the label's position counted along the rows, as the
    // coordinates below show.
    testing_support::type(prompt, "Row", "3");
    testing_support::type(prompt, "NoCopies", "2");
    testing_support::click(prompt->findChild<QPushButton*>("OK"));
    ASSERT_TRUE(until([&] { return !printed.empty(); }));
    reports::setPagesObserver(nullptr);
    const reportkit::PageList& pages = printed.front();
    ASSERT_EQ(pages.size(), 1);
    // Collects the left and top edge of each label. Columns are 2750 apart from 115 and rows 1000
    // apart from 490, three labels to a row. Position 3 is therefore column index 2 of the first
    // row: 115 + 2 * 2750 = 5615 at 490. Position 4 starts the second row at 115 and 1490.
    QStringList at;
    for (const reportkit::Placement& b : pages[0].bands)
        at << QStringLiteral("%1,%2").arg(b.rect.left()).arg(b.rect.top());
    // Positions 3 to 6 of the sheet: the last of the first row, then the second row.
    EXPECT_EQ(at, (QStringList{"5615,490", "115,1490", "2865,1490", "5615,1490"}));
    // The copies of one customer follow each other directly: both Adams labels come before the
    // first Baker.
    QStringList names;
    for (const reportkit::Item& i : pages[0].items)
        if (i.control == "GLO:CustomerCompany")
            names << i.text.trimmed();
    EXPECT_EQ(names, (QStringList{"Adams", "Adams", "Baker", "Baker"}));
    for (QWidget* w : QApplication::allWidgets())
        if (auto* previewer = qobject_cast<reportkit::Previewer*>(w))
            previewer->close();
    settle();
    EXPECT_TRUE(p.tagged().isEmpty());
}
