/*
 * Checks the window in which a supervisor sets, per user or group, which actions of a program
 * window are allowed. Office builds an access kit with known users and signs the supervisor on.
 * Tests then open the editor, double-click cells to turn rights on or off, and leave by OK, Cancel
 * or a key. The outcome is judged by signing on as the user concerned and asking the kit for the
 * mask, so both the storing and the later permission check are covered.
 */
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/reference/ShippingReferer.h"
#include "tables/security/Rights.h"
#include "tables/security/RightsEditor.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using testing_support::settle;
using Person = testing_support::Operator;

using accesskit::Handle;

// Names are matched to rights by position: Access is bit 0, Add 0x2, Change 0x4. The blank fourth
// place keeps its bit, so Print stays at the fifth position although the editor draws no column
// for the gap.
const QString Actions = QStringLiteral("Access|Add|Change||Print|||||||||||||||||||||||||||");

// A kit with a supervisor, two operators, one operator without access and a
// group; the supervisor is signed on.
struct Office {
    testing_support::TestWorld tw;
    Person person;
    std::unique_ptr<files::Connection> conn;
    Handle boss = 0;
    std::map<QString, int> numbers;

    Office()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        // The presenter is set before anything that may report an error, so messages are recorded
        // in person and can be counted by the tests.
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        tables::registerProcedures(rt);
        tables::registerSecurityProcedures(rt);
        // The session is one shared instance, so sign-ons left by an earlier test are dropped
        // before new users are made.
        accesskit::Session::instance().reset();
        // Each test creates and signs on several users, and each of these steps works on a
        // password. The lowest hash cost and the empty wait function below keep that from slowing
        // the tests; the clock itself is the normal one.
        accesskit::Session::instance().setHashCost(accesskit::HashCost::Minimum);
        accesskit::Session::instance().setTiming(
            {[] { return accesskit::Session::Clock::now(); }, [](std::chrono::milliseconds) {}});
        conn = std::make_unique<files::Connection>(tw.world());
        // With no users stored yet, the blank sign-on gives the handle that can add the first
        // supervisor. The users after that are added with the supervisor's own handle, so boss has
        // to be created and signed on before them.
        const Handle first = accesskit::ds_LoginText(*conn, "", "");
        add(first, "boss", "Ann", "Boss", accesskit::Supervisor);
        boss = accesskit::ds_LoginText(*conn, "boss", "pw-boss");
        add(boss, "zed", "Zed", "Young", accesskit::Operator);
        // The small a is deliberate. In plain character order Z (90) comes before a (97), yet the
        // editor is expected to list amy before Zed, which shows that case is ignored.
        add(boss, "amy", "amy", "Early", accesskit::Operator);
        add(boss, "out", "Otto", "Out", accesskit::NoAccess);
        // The editor shows this entry as "}Clerks Group". The brace (125) sorts behind the letters
        // (z is 122), which puts groups after people.
        accesskit::NewUser g;
        g.group = accesskit::UserEntry::IsGroup;
        g.firstName = "Clerks";
        EXPECT_EQ(accesskit::ds_InsertUserEx(*conn, boss, g), accesskit::InsertResult::Done);
        // Rights are stored under an entry's number, so the tests need a way from name to number.
        // A group is filed here under its first name, the name it was given above.
        for (const auto& e : accesskit::ds_UsersEx(*conn, boss))
            numbers[e.isGroup() ? e.firstName : e.login] = e.number;
        // Windows started without a handle, such as the list in the Ctrl+F8 test, take the person
        // signed on from this global.
        data::GLO().AppNumBuffer.APPNUM = boss;
    }
    // The runtime outlives this object and would otherwise keep a pointer to the destroyed person
    // member.
    ~Office() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    void add(Handle h, const QString& login, const QString& first, const QString& last, int level)
    {
        accesskit::NewUser u;
        u.login = login;
        u.firstName = first;
        u.lastName = last;
        u.level = level;
        // The password follows from the login. The method allowed depends on this when it signs on
        // as "zed" with "pw-zed".
        u.password = "pw-" + login;
        ASSERT_EQ(accesskit::ds_InsertUserEx(*conn, h, u), accesskit::InsertResult::Done);
    }

    // Returns null when the editor refuses to open, since casting a null widget gives null. The
    // refusal test relies on that.
    lists::ListFrame* open(Handle h, const QString& key, const QString& actions = Actions)
    {
        QWidget* w =
            runtime::Runtime::get().start("Win:MySetAccess1", {{"handle", h}, {"key", key}, {"actions", actions}});
        return qobject_cast<lists::ListFrame*>(w);
    }
    // The editor on screen, as the operator works in it.
    lists::ListFrame* shown(const QString& key)
    {
        lists::ListFrame* ed = open(boss, key);
        if (ed)
            ed->show();
        return ed;
    }

    // Signs on as the user, reads the mask the kit grants for the key, and signs off again so that
    // the handle does not stay open. The answer is what the user would really be allowed, not what
    // the editor displays.
    std::uint32_t allowed(const QString& login, const QString& key)
    {
        const Handle h = accesskit::ds_LoginText(*conn, login, "pw-" + login);
        const std::uint32_t m = accesskit::ds_Allowed(*conn, h, key);
        accesskit::ds_Logout(h);
        return m;
    }
};

using testing_support::columnTexts;

// A double click on a cell of the editor's grid, as the operator makes it.
void doubleClick(lists::ListFrame* ed, int row, int column)
{
    testing_support::doubleClick(ed->list()->table(), row, column);
}

QString cell(lists::ListFrame* ed, int row, int column)
{
    return ed->list()->model()->cellText(row, column);
}

// Gives -1 for a name that is not listed, so check the result before using it as a row.
int rowOf(lists::ListFrame* ed, const QString& name)
{
    return int(columnTexts(ed, 0).indexOf(name));
}

QStringList headers(lists::ListFrame* ed)
{
    QStringList out;
    const QAbstractItemModel* m = ed->list()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// The buttons the operator sees, left to right.
QStringList shownButtons(lists::ListFrame* ed)
{
    QList<QPushButton*> shown;
    // Only direct children that are visible count, so the window must be shown first. The
    // scrolling buttons are QToolButtons and are not found by this search.
    for (QPushButton* b : ed->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (b->isVisible())
            shown << b;
    // findChildren does not promise an order by screen position, so the buttons are sorted by
    // their x coordinate.
    std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList names;
    for (QPushButton* b : shown)
        names << b->objectName();
    return names;
}

} // namespace

// The result must have a fixed length whatever the list holds, because a name's index is also its
// bit number. Missing names are filled with blanks and surplus ones dropped, and an empty list
// still gives the full number of blank names.
TEST(RightsRules, actionListGivesOneNamePerColumn)
{
    struct Case {
        QString list;
        QStringList first; // the leading names; the rest are blank
    } cases[] = {
        {"Access|Add|Change||Print", {"Access", "Add", "Change", "", "Print"}},
        {"Access|Reconcile Statements", {"Access", "Reconcile"}},
        {"", {""}},
        {"Access|", {"Access", ""}},
    };
    for (const Case& c : cases) {
        const QStringList names = tables::security::actionNames(c.list);
        ASSERT_EQ(names.size(), tables::security::RightBits) << c.list.toStdString();
        EXPECT_EQ(names.mid(0, c.first.size()), c.first) << c.list.toStdString();
        for (qsizetype i = c.first.size(); i < names.size(); ++i)
            EXPECT_TRUE(names[i].isEmpty()) << c.list.toStdString() << " " << i;
    }
    // More than 31 names: the rest are dropped.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QString::number(i);
    // Forty names go in, 0 to 39. Thirty-one are kept, so the last one is "30".
    EXPECT_EQ(tables::security::actionNames(many.join('|')).last(), "30");
}

TEST(RightsEditor, offersOperatorLevelEntriesGroupsLast)
{
    Office o;
    lists::ListFrame* ed = o.open(o.boss, "Brw:ShippingMethod");
    ASSERT_NE(ed, nullptr);
    ed->show();
    settle();
    EXPECT_EQ(ed->windowTitle(), "Set Access Rights...");
    ASSERT_NE(ed->findChild<QLabel*>("Heading"), nullptr);
    EXPECT_EQ(ed->findChild<QLabel*>("Heading")->text(), "Double-click to change Access.");
    // Supervisors and operators without access have nothing to edit.
    EXPECT_EQ(columnTexts(ed, 0), (QStringList{"amy Early", "Zed Young", "}Clerks Group"}));
    // Twelve right columns at most, and only the named ones: the blank fourth
    // name and those past the twelfth show no column.
    EXPECT_EQ(headers(ed), (QStringList{"Name", "Access", "Add", "Change", "Print"}));
    // Never set: the initial access gives every right.
    EXPECT_EQ(cell(ed, 0, 1), "Yes");
    EXPECT_EQ(shownButtons(ed), (QStringList{"Help", "Ok", "Close"}));
    EXPECT_EQ(ed->button("Ok")->text(), "&OK");
    EXPECT_EQ(ed->button("Close")->text(), "&Cancel");
    EXPECT_EQ(ed->button("Ok")->toolTip(), "Save and Return...");
    EXPECT_EQ(ed->button("Close")->toolTip(), "Cancel and Return...");
    EXPECT_EQ(ed->button("Help")->toolTip(), "Help...");
    ed->close();
    settle();
}

// Traces two masks through the editor. zed starts with 0x100003; Add off removes 0x2 and Change on
// adds 0x4, which gives 0x100005, with bit 20 untouched because no column stands for it. amy
// starts with 0x1 and ends with 0.
TEST(RightsEditor, okStoresTheMasksTheKitThenAllows)
{
    Office o;
    const QString key = "Brw:ShippingMethod";
    // A bit outside the window's columns keeps its value.
    ASSERT_EQ(accesskit::ds_SetAccessEx(*o.conn, o.boss, key, o.numbers["zed"], 0x1u | 0x2u | (1u << 20)),
              accesskit::ChangeResult::Done);
    ASSERT_EQ(accesskit::ds_SetAccessEx(*o.conn, o.boss, key, o.numbers["amy"], 0x1u), accesskit::ChangeResult::Done);
    lists::ListFrame* ed = o.shown(key);
    ASSERT_NE(ed, nullptr);
    const int zed = rowOf(ed, "Zed Young");
    const int amy = rowOf(ed, "amy Early");
    ASSERT_GE(zed, 0);
    ASSERT_GE(amy, 0);
    doubleClick(ed, zed, 0); // the name column changes nothing
    EXPECT_EQ(columnTexts(ed, 0)[zed], "Zed Young");
    doubleClick(ed, zed, 2); // Add off
    doubleClick(ed, zed, 3); // Change on
    doubleClick(ed, amy, 1); // Access off: amy loses the window
    EXPECT_EQ(cell(ed, zed, 1), "Yes");
    // The text for a refused right is "No" followed by a blank; the blank is part of the cell text
    // and must be in the comparison.
    EXPECT_EQ(cell(ed, zed, 2), "No ");
    EXPECT_EQ(cell(ed, zed, 3), "Yes");
    EXPECT_EQ(cell(ed, amy, 1), "No ");
    // Nothing is stored before OK.
    EXPECT_EQ(o.allowed("zed", key), 0x1u | 0x2u | (1u << 20));
    // OK destroys the window, so the plain pointer must not be used after the click. QPointer
    // turns null by itself and shows that the window has gone.
    QPointer<lists::ListFrame> guard(ed);
    QTest::mouseClick(ed->button("Ok"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(o.allowed("zed", key), 0x1u | 0x4u | (1u << 20));
    EXPECT_EQ(o.allowed("amy", key), 0u);
    // Here the kit is asked about right 0 alone, the right to open the window, instead of the
    // whole mask.
    EXPECT_FALSE(accesskit::ds_Allowed(*o.conn, accesskit::ds_LoginText(*o.conn, "amy", "pw-amy"), key, 0));
    // The group's mask was written back too: bit 31 never, all others as read.
    EXPECT_EQ(accesskit::ds_GetAccessEx(*o.conn, o.boss, key, o.numbers["Clerks"]), 0x7FFFFFFFu);
}

// Cancel and Esc store nothing; Enter stores as OK does.
TEST(RightsEditor, cancelStoresNothing)
{
    enum How { CancelButton, EscapeKey, EnterKey };
    for (How how : {CancelButton, EscapeKey, EnterKey}) {
        // A new Office for each way of leaving, so that the rights stored by Enter cannot reach
        // another turn.
        Office o;
        const QString key = "Brw:Referer";
        lists::ListFrame* ed = o.shown(key);
        ASSERT_NE(ed, nullptr);
        doubleClick(ed, rowOf(ed, "Zed Young"), 1);
        EXPECT_EQ(cell(ed, rowOf(ed, "Zed Young"), 1), "No ");
        QPointer<lists::ListFrame> guard(ed);
        if (how == CancelButton)
            QTest::mouseClick(ed->button("Close"), Qt::LeftButton);
        else
            QTest::keyClick(ed->list()->table(), how == EscapeKey ? Qt::Key_Escape : Qt::Key_Return);
        settle();
        EXPECT_TRUE(guard.isNull()) << how;
        // Rights never set read as AllRights. After Enter, bit 0 is off because Access was
        // double-clicked, and bit 31 is never stored: 0x7FFFFFFF less 0x1 is 0x7FFFFFFE.
        EXPECT_EQ(o.allowed("zed", key), how == EnterKey ? 0x7FFFFFFEu : accesskit::AllRights) << how;
    }
}

TEST(RightsEditor, refusesAnyoneButASupervisor)
{
    Office o;
    const Handle zed = accesskit::ds_LoginText(*o.conn, "zed", "pw-zed");
    ASSERT_NE(zed, 0);
    // Messages recorded so far are dropped, so the count of one below belongs to the refused
    // opening.
    o.person.shown.clear();
    EXPECT_EQ(o.open(zed, "Brw:Referer"), nullptr);
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_EQ(o.person.shown[0].caption, "Access Restricted");
    // A refused start must also leave no context open behind it.
    EXPECT_EQ(runtime::Runtime::get().openContexts(), 0);
    // Nor can it store rights by itself.
    std::vector<tables::security::RightsRow> rows{{"Zed Young", o.numbers["zed"], false, 0u}};
    // The storing function checks the handle itself, so the rule holds without the window. The row
    // offered would take all rights away; zed still having AllRights shows that nothing was
    // written.
    EXPECT_FALSE(tables::security::storeRights(*o.conn, zed, "Brw:Referer", rows));
    EXPECT_EQ(o.allowed("zed", "Brw:Referer"), accesskit::AllRights);
}

TEST(RightsEditor, emptyListDisablesOk)
{
    Office o;
    for (const char* login : {"zed", "amy"})
        ASSERT_EQ(accesskit::ds_DeleteUser(*o.conn, o.boss, login), accesskit::DeleteResult::Done);
    // Deleting the two operators leaves the group. Setting its level entry to 0 takes it out of
    // the list too, so no row is left and OK has nothing to store.
    ASSERT_EQ(accesskit::ds_SetAccessEx(*o.conn, o.boss, accesskit::LevelKey, o.numbers["Clerks"], 0),
              accesskit::ChangeResult::Done);
    lists::ListFrame* ed = o.open(o.boss, "Brw:Referer");
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->list()->model()->rowCount(), 0);
    EXPECT_FALSE(ed->button("Ok")->isEnabled());
    EXPECT_TRUE(ed->button("Close")->isEnabled());
    ed->close();
    settle();
}

TEST(RightsEditor, listsOpenItOnCtrlF8WithTheirOwnKey)
{
    Office o;
    // Started by name and without a handle or action list, so the editor that Ctrl+F8 opens must
    // get its key and its columns from this list.
    auto* list = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start("Brw:ShippingMethod"));
    ASSERT_NE(list, nullptr);
    list->show();
    QTest::keyClick(list, Qt::Key_F8, Qt::ControlModifier);
    settle();
    lists::ListFrame* ed = nullptr;
    // The key press returns no pointer to the new window, so it is searched for by object name
    // among all widgets.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* e = qobject_cast<lists::ListFrame*>(w); e && e->objectName() == "Win:MySetAccess1")
            ed = e;
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(headers(ed).value(4), "Print");
    doubleClick(ed, rowOf(ed, "Zed Young"), 2);
    QTest::mouseClick(ed->button("Ok"), Qt::LeftButton);
    settle();
    // Column 0 is the name, so column 2 is Add, bit 0x2. Turning it off in a mask never set before
    // stores 0x7FFFFFFD.
    EXPECT_EQ(o.allowed("zed", "Brw:ShippingMethod"), 0x7FFFFFFFu & ~0x2u);
    list->close();
    settle();
}

TEST(RightsEditor, followsTheSetupColourAndScrolling)
{
    Office o;
    {
        data::Context c(o.tw.world());
        c.Access.SetUp.open();
        c.SET.RECORDNO = 1;
        // The setup row may or may not exist yet, and the result of the fetch decides between
        // update and insert. The number is set again afterwards, as the buffer need not hold it
        // after a failed fetch.
        const bool stored = c.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == files::Level::Benign;
        c.SET.RECORDNO = 1;
        c.SET.COLOR = 0x00FF00; // blue, green, red bytes
        c.SET.SETSCROLLBAR = 0;
        ASSERT_EQ(stored ? c.Access.SetUp.update() : c.Access.SetUp.insert(), files::Level::Benign);
    }
    lists::ListFrame* ed = o.open(o.boss, "Brw:Referer");
    ASSERT_NE(ed, nullptr);
    ed->show();
    settle();
    EXPECT_EQ(ed->palette().color(QPalette::Window), window::colourFromNumber(0x00FF00));
    // With the scroll bar setting at 0 the list's own bar is hidden, and the buttons tested below
    // take over the movement.
    EXPECT_FALSE(ed->list()->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)->isVisible());
    auto* down = ed->findChild<QToolButton*>("NavDown");
    auto* bottom = ed->findChild<QToolButton*>("NavBottom");
    ASSERT_NE(down, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_TRUE(down->isVisible());
    EXPECT_EQ(ed->list()->currentRow(), 0);
    // Down moves the highlight by one row. Bottom goes to the last of the three entries, index 2.
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(ed->list()->currentRow(), 1);
    QTest::mouseClick(bottom, Qt::LeftButton);
    EXPECT_EQ(ed->list()->currentRow(), ed->list()->model()->rowCount() - 1);
    ed->close();
    settle();
}

// The editor still holds a row for zed when that user is deleted. OK must pass over that row
// without a message, still store amy's change and close.
TEST(RightsEditor, okPassesOverAnEntryRemovedMeanwhile)
{
    Office o;
    const QString key = "Brw:Referer";
    lists::ListFrame* ed = o.shown(key);
    ASSERT_NE(ed, nullptr);
    doubleClick(ed, rowOf(ed, "amy Early"), 2);
    ASSERT_EQ(accesskit::ds_DeleteUser(*o.conn, o.boss, "zed"), accesskit::DeleteResult::Done);
    QPointer<lists::ListFrame> guard(ed);
    QTest::mouseClick(ed->button("Ok"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(o.allowed("amy", key), 0x7FFFFFFFu & ~0x2u);
    EXPECT_TRUE(o.person.shown.empty());
}

