/*
 * Tests the date prompt and the label position prompt. The rule functions are checked with tables
 * of entries and no window; then the windows are opened by name through the runtime, filled in and
 * closed with their buttons. Data passes through the globals behind data::GLO(): the caller sets a
 * role or kind there before the call and finds the dates, row and copies there afterwards, while
 * the awaited call itself returns only whether the prompt was completed or cancelled.
 */
#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "shared/prompts/PromptRules.h"
#include "shared/prompts/Prompts.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using prompts::DayRole;
using prompts::Focus;

using testing_support::Operator;
using testing_support::click;
using testing_support::settle;
using testing_support::type;

namespace {

const std::int32_t march1 = picture::date(2026, 3, 1);
const std::int32_t march31 = picture::date(2026, 3, 31);

// A program with the prompts registered, without a frame.
struct Program {
    testing_support::TestWorld tw;
    Operator person;
    data::Context caller{tw.world()};
    int answer = 0;
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        // Messages go to the scripted operator, which keeps them in its shown list where the tests
        // can read them.
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        routines::registerPrompts(rt);
        // The globals are not part of this object, so values left by an earlier test are cleared
        // here.
        data::GLO() = data::Globals{};
    }
    // The runtime outlives this object but the operator does not, so the presenter must be taken
    // back or the runtime would keep a dangling pointer.
    ~Program() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    // Calls the prompt as a report does and returns its window.
    QWidget* ask(const char* name)
    {
        // 0 means that the caller is still waiting; the coroutine overwrites it once the prompt
        // closes.
        answer = 0;
        // The task is not awaited. It runs until the prompt's window is open and then stays
        // suspended, so the test can work the window in the meantime.
        awaitPrompt(name, caller, answer);
        return qobject_cast<QWidget*>(caller.window.data());
    }

    // Holds references to the context and the result while suspended, so both must outlive the
    // prompt; ask passes members of Program for that reason.
    static runtime::Task awaitPrompt(const char* name, data::Context& ctx, int& out)
    {
        out = co_await runtime::call(name, ctx);
    }
};

} // namespace

TEST(DatePrompt, readsTheEntriesThroughThePictureAndRefusesWhatNoReportCanUse)
{
    const QString d2 = QStringLiteral("@d2");
    const QString d6 = QStringLiteral("@d6.");
    struct Case {
        DayRole role;
        QString picture, start, end;
        // Expected day numbers. 0 is an entry left empty, or an end date that the role does not
        // use; -1 stands for an entry that could not be read, which the answer gives as an empty
        // optional.
        std::int32_t wantStart, wantEnd;
        QString problem;
        Focus focus;
    } cases[] = {
        {DayRole::Range, d2, "3/1/2026", "3/31/2026", march1, march31, "", Focus::None},
        {DayRole::Range, d2, "3/31/2026", "3/31/2026", march31, march31, "", Focus::None}, // bounds are inclusive
        {DayRole::Range, d6, "01.03.2026", "31.03.2026", march1, march31, "", Focus::None},
        {DayRole::Range, d2, "", "3/31/2026", 0, march31, "", Focus::None}, // no start: from the first
        {DayRole::Range, d2, "3/31/2026", "3/1/2026", march31, march1, "You must enter a valid Ending Date.",
         Focus::End},
        {DayRole::Range, d2, "3/1/2026", "", march1, 0, "You must enter a valid Ending Date.", Focus::End},
        {DayRole::Range, d2, "13/45/2026", "3/31/2026", -1, march31, "The date 13/45/2026 is not a valid date.",
         Focus::Start},
        {DayRole::Range, d2, "3/1/2026", "soon", march1, -1, "The date soon is not a valid date.", Focus::End},
        {DayRole::SingleDate, d2, "3/1/2026", "3/31/2026", march1, 0, "", Focus::None}, // no end date
        {DayRole::SingleDate, d2, "", "", 0, 0, "You must enter a Date.", Focus::Start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.start + " " + c.end + " " + c.picture).toStdString());
        const prompts::DayAnswer a = prompts::readDays(c.role, c.picture, c.start, c.end);
        EXPECT_EQ(a.start.value_or(-1), c.wantStart);
        EXPECT_EQ(a.end.value_or(-1), c.wantEnd);
        EXPECT_EQ(a.problem, c.problem);
        EXPECT_EQ(a.focus, c.focus);
    }

    // The role comes from the name in SelectString: this one asks for a single date, while another
    // name or none asks for a range.
    EXPECT_EQ(prompts::dayRole(u"MonthandYear"), DayRole::SingleDate);
    EXPECT_EQ(prompts::dayRole(u"Invoices"), DayRole::Range);
    EXPECT_EQ(prompts::dayRole(u""), DayRole::Range);

    testing_support::TestWorld tw;
    // An empty setting and one that is not a date picture, such as the numeric "@n10.2", both fall
    // back to "@d2".
    for (const auto& [setting, used] : {std::pair{"", "@d2"}, {"@d6.", "@d6."}, {"@n10.2", "@d2"}}) {
        data::GLO().DateName = setting;
        EXPECT_EQ(prompts::datePicture(), used) << setting;
    }
    // Put back to empty so that later tests read their dates in the default picture.
    data::GLO().DateName = "";
}

TEST(DatePrompt, answersTheCallerAndLeavesTheDatesInTheGlobals)
{
    Program p;
    const QString today = picture::format(u"@d2", double(p.tw.world().today()));
    struct Case {
        const char* role;
        QString start, end;
        const char* button;
        int answer;
        std::int32_t wantStart, wantEnd;
    } cases[] = {
        {"", "3/1/2026", "3/31/2026", "OK", platform::RequestCompleted, march1, march31},
        {"", "3/1/2026", "3/31/2026", "Cancel", platform::RequestCancelled, march1, march31},
        {"MonthandYear", "3/1/2026", "", "OK", platform::RequestCompleted, march1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + c.button);
        data::GLO().SelectString = c.role;
        // Left-over dates that differ from the defaults, so a window that showed them instead of
        // today would be noticed.
        data::GLO().StartDate = 5;
        data::GLO().EndDate = 6;
        QWidget* w = p.ask("Win:AskforDay");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Select Dates...");
        const bool single = std::string(c.role) == "MonthandYear";
        auto* start = w->findChild<QLineEdit*>("StartDate");
        auto* end = w->findChild<QLineEdit*>("EndDate");
        EXPECT_EQ(start->text(), today) << "the defaults replace what the globals held";
        EXPECT_EQ(end->text(), single ? QString() : today);
        // isVisibleTo asks whether the field is hidden within its window, whatever the state of
        // the window itself.
        EXPECT_EQ(end->isVisibleTo(w), !single);
        // The caption is recognised by its buddy, the start field, because its text is the very
        // thing that changes with the role.
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (l->buddy() == start) {
                EXPECT_EQ(l->text(), single ? "Enter Date:" : " Starting Date:");
            }
        }
        type(w, "StartDate", c.start);
        if (!single)
            type(w, "EndDate", c.end);
        click(w, c.button);
        // Cancel differs from OK only in this result; the dates typed are in the globals either
        // way, so a caller must look at the answer before using them.
        EXPECT_EQ(p.answer, c.answer);
        EXPECT_EQ(std::int32_t(data::GLO().StartDate), c.wantStart);
        EXPECT_EQ(std::int32_t(data::GLO().EndDate), c.wantEnd);
    }
    EXPECT_TRUE(p.person.shown.empty());

    // A range that ends before it starts keeps the window open on the ending date.
    data::GLO().SelectString = "";
    QWidget* w = p.ask("Win:AskforDay");
    type(w, "StartDate", "3/31/2026");
    type(w, "EndDate", "3/1/2026");
    click(w, "OK");
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].text, "You must enter a valid Ending Date.");
    EXPECT_EQ(p.person.shown[0].caption, "Excuse me!...");
    ASSERT_EQ(p.caller.window.data(), w) << "still open";
    EXPECT_EQ(p.answer, 0) << "the caller still waits";
    EXPECT_EQ(w->focusWidget(), w->findChild<QLineEdit*>("EndDate"));
    // The same window takes the correction. April 1 is after the start of March 31, so this OK
    // closes it and the waiting caller goes on.
    type(w, "EndDate", "4/1/2026");
    click(w, "OK");
    EXPECT_EQ(p.answer, platform::RequestCompleted);
    EXPECT_EQ(std::int32_t(data::GLO().EndDate), picture::date(2026, 4, 1));
}

// From the keyboard alone: Tab onto a button and Enter presses it, as the mouse does.
TEST(DatePrompt, enterOnTheFocusedButtonPressesIt)
{
    Program p;
    const struct {
        int tabs; // from the ending date: 1 reaches OK, 2 Cancel
        int answer;
    } cases[] = {{1, platform::RequestCompleted}, {2, platform::RequestCancelled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tabs);
        data::GLO().SelectString = "";
        QWidget* w = p.ask("Win:AskforDay");
        ASSERT_TRUE(w);
        // Key presses go to the widget that has the focus, and the application has none until a
        // window is active.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        type(w, "StartDate", "3/1/2026");
        type(w, "EndDate", "3/31/2026"); // leaves with Tab: OK has the focus
        // Starts at 1 because the Tab that left the ending date already reached OK: one tab sends
        // nothing more here, two send a single Tab to Cancel.
        for (int i = 1; i < c.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_TRUE(button) << "the focus is on a button";
        QTest::keyClick(button, Qt::Key_Return);
        settle();
        EXPECT_EQ(p.answer, c.answer);
    }
    EXPECT_EQ(std::int32_t(data::GLO().StartDate), march1);
}

// The kind of label decides which copies setting is the preset. Cheques, kind 8, ask for no
// copies, and only inventory labels, kind 2, offer the on-hand choice.
TEST(LabelPrompt, theKindSetsTitleCopiesAndTheOnHandChoice)
{
    data::SetRep ser;
    ser.CUSTOMERLABELCOPIES = 2;
    ser.INVENTORYLABELCOPIES = 300;
    ser.USERLABELCOPIES = 3;
    ser.VENDORLABELCOPIES = 4;
    struct Case {
        int testData;
        const char* title;
        bool asked, onHand;
        // Empty when the kind has no setting of its own, which is not the same as a preset of 0.
        std::optional<std::int32_t> preset;
    } cases[] = {
        {1, "Starting Cutomer Address Label Position...", true, false, 2},
        {2, "Starting Inventory Label Position...", true, true, 300}, // the whole setting, not its low byte
        {3, "Starting Company Address Label Position...", true, false, 3},
        {4, "Starting Vendor Address Label Position...", true, false, 4},
        {8, "Starting Check Position...", false, false, std::nullopt},
        {0, "Starting Label Position...", true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const prompts::LabelKind k = prompts::labelKind(c.testData, &ser);
        EXPECT_EQ(k.title, c.title);
        EXPECT_EQ(k.copiesAsked, c.asked) << c.testData;
        EXPECT_EQ(k.onHandOffered, c.onHand) << c.testData;
        EXPECT_EQ(k.preset, c.preset) << c.testData;
    }
    // Inventory labels do have a setting, so without the record the preset is 0 and not empty.
    EXPECT_EQ(prompts::labelKind(2, nullptr).preset, 0) << "no settings record: no copies preset";
}

TEST(LabelPrompt, copiesAboveOneByteAreRefusedNotCut)
{
    const QString refused = "The # of Copies per Label must be a number from 0 to 255.";
    struct Case {
        QString row, copies;
        bool asked, onHand;
        std::int32_t wantRow;
        // Empty both for a refused entry and when copies are not asked; the problem text tells the
        // two apart. 255 is the highest accepted, an empty entry counts as 0, and with on hand
        // chosen the result is 0 whatever was typed.
        std::optional<std::uint8_t> wantCopies;
        QString problem;
    } cases[] = {
        {"5", "255", true, false, 5, 255, ""},
        {"", "", true, false, 0, 0, ""},
        {"1", "300", true, false, 1, std::nullopt, refused},
        {"1", "256", true, false, 1, std::nullopt, refused},
        {"1", "300", true, true, 1, 0, ""},                // on hand: the entry does not count
        {"12", "300", false, false, 12, std::nullopt, ""}, // cheques: copies are not asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.row + " " + c.copies).toStdString());
        const prompts::LabelAnswer a = prompts::readLabels(c.row, c.copies, c.asked, c.onHand);
        EXPECT_EQ(a.row, c.wantRow);
        EXPECT_EQ(a.copies, c.wantCopies);
        EXPECT_EQ(a.problem, c.problem);
        EXPECT_EQ(a.focus, c.problem.isEmpty() ? Focus::None : Focus::Copies);
    }
}

TEST(LabelPrompt, answersTheCallerWithPositionAndCopies)
{
    Program p;
    {
        // The settings record has to be stored before the prompt opens, since the preset of 300
        // comes from it. The block closes this context first.
        data::Context ctx(p.tw.world());
        ctx.Access.SetRep.open();
        ctx.SER.RECORDNO = 1;
        ctx.SER.INVENTORYLABELCOPIES = 300;
        ctx.SER.CUSTOMERLABELCOPIES = 2;
        ASSERT_EQ(ctx.Access.SetRep.insert(), files::Level::Benign);
        ctx.Access.SetRep.close();
    }

    // Inventory labels: 300 shows whole and is refused; on hand then gives 0 copies.
    data::GLO().TestData = 2;
    // A value that neither the setting nor the entry would give, so the check after the refused OK
    // shows that the global was left alone.
    data::GLO().NoCopies = 9;
    QWidget* w = p.ask("Win:AskforColumnRow");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Starting Inventory Label Position...");
    auto* copies = w->findChild<QLineEdit*>("NoCopies");
    auto* onHand = w->findChild<QCheckBox*>("OnHand");
    EXPECT_EQ(w->findChild<QLineEdit*>("Row")->text(), "1");
    EXPECT_EQ(copies->text(), "300");
    EXPECT_TRUE(onHand->isEnabled());
    click(w, "OK");
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].caption, "Excuse me!...");
    EXPECT_EQ(p.caller.window.data(), w) << "still open";
    EXPECT_EQ(w->focusWidget(), copies);
    EXPECT_EQ(data::GLO().NoCopies, 9) << "nothing cut to a byte";
    // Choosing on hand disables the copies field, so the 300 still standing in it no longer blocks
    // OK.
    click(onHand);
    EXPECT_FALSE(copies->isEnabled());
    click(w, "OK");
    EXPECT_EQ(p.answer, platform::RequestCompleted);
    EXPECT_EQ(data::GLO().NoCopies, 0);

    struct Case {
        int testData;
        const char* row;
        const char* copies; // null: not shown
        const char* button;
        int answer;
        std::int32_t wantRow;
        int wantCopies;
    } cases[] = {
        {1, "3", "7", "OK", platform::RequestCompleted, 3, 7},
        {1, "3", "7", "Cancel", platform::RequestCancelled, 3, 7},
        {2, "4", "250", "OK", platform::RequestCompleted, 4, 250},
        {8, "6", nullptr, "OK", platform::RequestCompleted, 6, 9}, // cheques keep the copies
        {0, "2", "12", "OK", platform::RequestCompleted, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.testData) + c.button);
        data::GLO().TestData = std::uint8_t(c.testData);
        data::GLO().NoCopies = 9;
        // Differs from each row typed below, so a prompt that did not write its row back would
        // fail.
        data::GLO().Row = 40;
        w = p.ask("Win:AskforColumnRow");
        ASSERT_TRUE(w);
        // Looked up again for each case because every call opens a window of its own.
        copies = w->findChild<QLineEdit*>("NoCopies");
        EXPECT_EQ(copies->isVisibleTo(w), c.copies != nullptr);
        EXPECT_EQ(w->findChild<QCheckBox*>("OnHand")->isEnabled(), c.testData == 2);
        if (c.testData == 0) {
            EXPECT_EQ(copies->text(), "9") << "copies preset from the globals";
        }
        type(w, "Row", c.row);
        if (c.copies)
            type(w, "NoCopies", c.copies);
        click(w, c.button);
        EXPECT_EQ(p.answer, c.answer);
        EXPECT_EQ(data::GLO().Row, c.wantRow);
        EXPECT_EQ(data::GLO().NoCopies, c.wantCopies);
    }
    // Still the one message from the refused 300; none of the cases in the table may add another.
    EXPECT_EQ(p.person.shown.size(), 1u);
}
