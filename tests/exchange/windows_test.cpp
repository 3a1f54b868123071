/*
 * Drives the export and import windows as an operator would, with real clicks and keys, and checks
 * what the lists show, which messages appear, and what lands in the file or the table. Each test
 * builds its own Program, which binds the data contexts to a test world, registers the windows and
 * answers the file chooser with a path the test sets. Windows are held in QPointer, because a
 * closed window deletes itself and the tests check that the pointer has turned null. Events are
 * settled after a window opens or closes, so that pending work is done before the next check.
 */
#include "exchange/Csv.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/WindowParts.h"

#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "tests/exchange/ExchangeWorld.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using testing_support::click;
using testing_support::settle;

namespace {

// The windows started by name as the frame starts them, without a frame.
struct Program : testing_support::ExchangeWorld {
    // Read at the moment a window asks for a file, not when the window opens, so a test may set it
    // any time before that question. Until then the chooser answers with an empty string.
    QString chosen;
    Program()
    {
        data::useDataContexts(tw.world());
        exchange::registerExchangeWindows(runtime::Runtime::get());
        exchange::setFileChooser([this](data::Context&, bool, const QString&) { return chosen; });
    }
    // The chooser holds this, so it is replaced before the member it reads goes away.
    ~Program() { exchange::setFileChooser({}); }

    QWidget* open(const char* name)
    {
        QWidget* w = runtime::Runtime::get().start(QString::fromLatin1(name));
        settle();
        return w;
    }
};

// Scrolls first because visualItemRect gives viewport coordinates: a row out of view would have
// its centre outside the viewport and the click would miss it. For the same reason the click goes
// to the viewport and not to the list.
void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers mods = {})
{
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
}

// Walks the rows from the top, so the result is ascending whatever order the rows were clicked in
// and can be compared directly with a plain list.
std::vector<int> highlighted(QListWidget* list)
{
    std::vector<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out.push_back(i);
    return out;
}

} // namespace

TEST(ExportWindow, highlightsByClickCtrlSpaceAndShiftFromTheAnchor)
{
    struct Case {
        const char* what;
        // The row beside S is for the reader: the key goes to the list and acts on the current
        // row, so a click on that row has to come before it.
        std::vector<std::pair<char, int>> steps; // c click, C ctrl-click, s shift-click, S space on the row
        std::vector<int> want;
    } cases[] = {
        {"a click highlights one", {{'c', 2}}, {2}},
        {"shift-click takes the range", {{'c', 2}, {'s', 6}}, {2, 3, 4, 5, 6}},
        {"ctrl-click clears one of it", {{'c', 2}, {'s', 6}, {'C', 4}}, {2, 3, 5, 6}},
        {"shift then runs from the new anchor", {{'c', 2}, {'s', 6}, {'C', 4}, {'s', 1}}, {1, 2, 3, 4}},
        {"space turns the current one over", {{'c', 1}, {'S', 1}}, {}},
        {"ctrl-click adds one more", {{'c', 0}, {'C', 3}}, {0, 3}},
    };
    // A fresh window for each case, so no highlight or anchor carries over. In the fourth case 2
    // then shift 6 gives 2 to 6, ctrl on 4 clears it and makes it the anchor, and shift on 1 then
    // takes 1 to 4 and drops 5 and 6.
    for (const Case& c : cases) {
        Program p;
        QPointer<QWidget> w = p.open("Win:ExportCustomer");
        ASSERT_TRUE(w) << c.what;
        auto* all = w->findChild<QListWidget*>(QStringLiteral("ALLFIELDSLIST"));
        ASSERT_TRUE(all);
        for (const auto& [kind, row] : c.steps) {
            if (kind == 'c')
                clickRow(all, row);
            else if (kind == 'C')
                clickRow(all, row, Qt::ControlModifier);
            else if (kind == 's')
                clickRow(all, row, Qt::ShiftModifier);
            else
                QTest::keyClick(all, Qt::Key_Space);
        }
        EXPECT_EQ(highlighted(all), c.want) << c.what;
        // Closed and settled while p still exists, since the chooser and the test world go with
        // it.
        w->close();
        settle();
    }
}

TEST(ExportWindow, okWithNothingChosenStaysAndSavedSettingsComeBack)
{
    Program p;
    QPointer<QWidget> w = p.open("Win:ExportCustomer");
    ASSERT_TRUE(w);
    click(w, "OKBUTTON");
    ASSERT_FALSE(p.person.shown.empty());
    EXPECT_EQ(p.person.shown.back().caption, QStringLiteral("No Fields Selected for Export!"));
    EXPECT_TRUE(w->isVisible());

    // Company and City chosen, both options ticked, closed with Cancel: kept as 2.
    auto* all = w->findChild<QListWidget*>(QStringLiteral("ALLFIELDSLIST"));
    // Both rows are looked up before the first add, so the second click relies on City keeping its
    // row when Company is added.
    const int company = all->row(all->findItems(QStringLiteral("CUS:Company"), Qt::MatchExactly).front());
    const int city = all->row(all->findItems(QStringLiteral("CUS:City"), Qt::MatchExactly).front());
    clickRow(all, company);
    click(w, "ADDBUTTON");
    clickRow(all, city);
    click(w, "ADDBUTTON");
    click(w, "INCLUDEHEADERRECORD");
    click(w, "SAVESETTINGS");
    auto* chosen = w->findChild<QListWidget*>(QStringLiteral("EXPORTFIELDSLIST"));
    ASSERT_EQ(chosen->count(), 2);
    EXPECT_EQ(chosen->item(0)->text(), QStringLiteral("CUS:Company"));
    clickRow(chosen, 0);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("EXPORTPICTURE"))->text(), QStringLiteral("Alpha-numeric"));
    click(w, "CANCELBUTTON");
    settle();
    EXPECT_FALSE(w);

    w = p.open("Win:ExportCustomer");
    ASSERT_TRUE(w);
    chosen = w->findChild<QListWidget*>(QStringLiteral("EXPORTFIELDSLIST"));
    ASSERT_EQ(chosen->count(), 2);
    // Company was added first, yet City comes back first. The header line checked further down
    // follows this restored order.
    EXPECT_EQ(chosen->item(0)->text(), QStringLiteral("CUS:City"));
    EXPECT_EQ(highlighted(chosen), (std::vector<int>{0, 1}));
    EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("SAVESETTINGS"))->isChecked()) << "2 shows unticked";
    EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("INCLUDEHEADERRECORD"))->isChecked());

    // OK: the file, the header and no customers ("No Records"), then the window closes.
    p.chosen = p.path(QStringLiteral("out.csv"));
    click(w, "OKBUTTON");
    settle();
    EXPECT_EQ(p.person.shown.back().caption, QStringLiteral("No Records"));
    // The header is written even though there is nothing to export: each name quoted, commas
    // between, and CR LF at the end.
    EXPECT_EQ(p.read(QStringLiteral("out.csv")), "\"CUS:City\",\"CUS:Company\"\r\n");
    EXPECT_FALSE(w);
}

// The summary an import shows as it ends, once it is up (null: none within two seconds).
QPointer<QWidget> importSummary()
{
    // 100 rounds of 20 ms make the two seconds. qWait keeps the event loop running, so the import
    // can go on meanwhile. The search covers top-level widgets because the import window may
    // already be gone.
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(20);
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("Win:ImportSummary") && top->isVisible())
                return top;
    }
    return nullptr;
}

TEST(ImportWindow, autoAssignsFromTheHeaderAndImports)
{
    Program p;
    p.write(QStringLiteral("in.csv"), "\"CUS:CustomerNo\",\"CUS:Company\",\"CUS:Balance\"\r\n\"Q1\",\"Quay Ltd\",7.5\r\n");
    // Set before the window opens, because the import window takes its file on opening: the
    // columns are listed below without a click.
    p.chosen = p.path(QStringLiteral("in.csv"));
    QPointer<QWidget> w = p.open("Win:ImportCustomer");
    ASSERT_TRUE(w);
    auto* columns = w->findChild<QTreeWidget*>(QStringLiteral("IMPORTFIELDSLIST"));
    ASSERT_EQ(columns->topLevelItemCount(), 3);
    // Items count from zero, so item 2 is the CUS:Balance column holding 7.5 and item 0 the one
    // holding Q1.
    EXPECT_EQ(columns->topLevelItem(2)->text(1), QStringLiteral("Numeric"));
    EXPECT_EQ(columns->topLevelItem(0)->text(1), QStringLiteral("Alpha-num"));

    click(w, "OKBUTTON");
    EXPECT_EQ(p.person.shown.back().caption, QStringLiteral("No Fields Selected for Import!"));
    click(w, "AUTOASSIGNBUTTON");
    // The first line supplied the field names, so it must be stripped, or it would be imported as
    // a customer.
    EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("STRIPHEADERRECORD"))->isChecked());
    auto* targets = w->findChild<QTreeWidget*>(QStringLiteral("TARGETFIELDSLIST"));
    // File columns are numbered from 1: the first target, item 0, is fed by Field_1.
    EXPECT_EQ(targets->topLevelItem(0)->text(2), QStringLiteral("Field_1"));
    // Update records and Empty file exclude each other.
    click(w, "UPDATERECORDS");
    EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("EMPTYRECORDS"))->isEnabled());
    // The second click unticks the option again, so the run below adds records instead of updating
    // them.
    click(w, "UPDATERECORDS");
    // The file has two lines. Past the first one there are no names to assign from, and after the
    // second click there is nothing further to step to.
    click(w, "NEXTBUTTON");
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("AUTOASSIGNBUTTON"))->isEnabled());
    click(w, "NEXTBUTTON");
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("NEXTBUTTON"))->isEnabled());

    click(w, "OKBUTTON");
    // The summary follows the window; closed here, so that no later test finds it.
    QPointer<QWidget> summary = importSummary();
    EXPECT_FALSE(w);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->findChild<QLabel*>(QStringLiteral("COUNTS"))->text().contains(QStringLiteral("Records added: 1")));
    click(summary, "CLOSEBUTTON");
    settle();
    EXPECT_FALSE(summary);
    // Reads the table through a view of its own, in CustomerNo order, so the check does not depend
    // on what the window or its summary reports.
    files::View v(p.ctx.connection(), data::Customer::table(), &data::Customer::CustomerNo_Key.get());
    v.toStart();
    data::Customer c;
    ASSERT_EQ(v.next(c), files::Status::Ok);
    EXPECT_EQ(c.CustomerNo, "Q1");
    EXPECT_EQ(c.Company, "Quay Ltd");
    EXPECT_EQ(c.Balance, 7.5);
}

// The lists take the setup's look; after the run a summary names each line
// not taken as it stood and saves itself as a text file.
TEST(ImportWindow, listsFollowTheSetupAndTheSummaryListsAndSavesTheProblems)
{
    Program p;
    ASSERT_EQ(p.ctx.Access.SetUp.open(), files::Level::Benign);
    // The key field has to be filled before the fetch, which looks the record up by it. The update
    // must be done before the window opens and reads the setup.
    p.ctx.SET.RECORDNO = 1;
    ASSERT_EQ(p.ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), files::Level::Benign);
    p.ctx.SET.SPREADSHEETSTYLE = 1;
    p.ctx.SET.SETSCROLLBAR = 0;
    ASSERT_EQ(p.ctx.Access.SetUp.tryUpdate(), files::Level::Benign);
    p.ctx.Access.SetUp.close();
    p.write(QStringLiteral("in.csv"), "CUS:CustomerNo,CUS:Balance\r\nS1,abc\r\n\r\nS1,2\r\n");
    p.chosen = p.path(QStringLiteral("in.csv"));
    QPointer<QWidget> w = p.open("Win:ImportCustomer");
    ASSERT_TRUE(w);
    for (const char* name : {"IMPORTFIELDSLIST", "TARGETFIELDSLIST"}) {
        auto* list = w->findChild<QTreeWidget*>(QString::fromLatin1(name));
        EXPECT_TRUE(list->property("gridLines").toBool()) << name;
        EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << name;
    }
    click(w, "AUTOASSIGNBUTTON");
    click(w, "OKBUTTON");
    QPointer<QWidget> summary = importSummary();
    ASSERT_TRUE(summary);
    EXPECT_FALSE(w);
    const QString counts = summary->findChild<QLabel*>(QStringLiteral("COUNTS"))->text();
    EXPECT_TRUE(counts.contains(QStringLiteral("Lines read: 4"))) << counts.toStdString();
    EXPECT_TRUE(counts.contains(QStringLiteral("Records added: 1")));
    EXPECT_TRUE(counts.contains(QStringLiteral("Records skipped: 2")));
    auto* problems = summary->findChild<QTreeWidget*>(QStringLiteral("PROBLEMSLIST"));
    ASSERT_EQ(problems->topLevelItemCount(), 3);
    EXPECT_EQ(problems->topLevelItem(0)->text(0), QStringLiteral("2"));
    EXPECT_EQ(problems->topLevelItem(0)->text(1), QStringLiteral("Field_2"));
    EXPECT_EQ(problems->topLevelItem(0)->text(3), QStringLiteral("written"));
    EXPECT_EQ(problems->topLevelItem(1)->text(2), QStringLiteral("blank line"));
    EXPECT_EQ(problems->topLevelItem(2)->text(3), QStringLiteral("skipped"));

    const QString saved = p.path(QStringLiteral("problems.txt"));
    // The lambda refers to the local saved, so the chooser is emptied again right after the click
    // that needs it.
    exchange::setSummaryChooser([&] { return saved; });
    click(summary, "SAVEBUTTON");
    exchange::setSummaryChooser({});
    const QByteArray text = p.read(QStringLiteral("problems.txt"));
    // Line numbers count from 1 and include the header and the blank line, so they match the file
    // as a text editor shows it.
    EXPECT_TRUE(text.contains("Line 3: blank line")) << text.toStdString();
    EXPECT_TRUE(text.contains("Line 4, Field_1: the key CUS:CustomerNo \"S1\" is already taken"));
    click(summary, "CLOSEBUTTON");
    settle();
    EXPECT_FALSE(summary);
}

TEST(ExportWindow, aNameTypedWithoutExtensionGetsCsvAndDatesHaveNoLeadingBlanks)
{
    Program p;
    ASSERT_EQ(p.ctx.Access.Customer.open(), files::Level::Benign);
    p.ctx.CUS.CustomerNo = "X1";
    p.ctx.CUS.Date = picture::date(2025, 2, 3);
    ASSERT_EQ(p.ctx.Access.Customer.tryInsert(), files::Level::Benign);
    p.ctx.Access.Customer.close();
    QPointer<QWidget> w = p.open("Win:ExportCustomer");
    ASSERT_TRUE(w);
    auto* all = w->findChild<QListWidget*>(QStringLiteral("ALLFIELDSLIST"));
    clickRow(all, all->row(all->findItems(QStringLiteral("CUS:Date"), Qt::MatchExactly).front()));
    click(w, "ADDBUTTON");
    p.chosen = p.path(QStringLiteral("dates"));
    click(w, "OKBUTTON");
    // Waits at most 50 times 20 ms, one second, and stops as soon as the window has closed itself
    // at the end of the export.
    for (int i = 0; i < 50 && w; ++i) {
        QTest::qWait(20);
        settle();
    }
    EXPECT_FALSE(QFile::exists(p.path(QStringLiteral("dates"))));
    // The month stands without padding and the day with two digits, so 3 February gives 2/03/2025.
    // No header line comes first, as that option was left unticked.
    EXPECT_EQ(p.read(QStringLiteral("dates.csv")), "\"2/03/2025\"\r\n");
}
