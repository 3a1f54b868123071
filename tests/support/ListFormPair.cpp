/*
 * Runs a list and its update form through an operator's work on an empty world: adding, changing,
 * deleting, duplicate keys, a clash with another station, access rights and the path of the focus.
 * A ListFormPair supplies the names, records and masks, and the tests are the same for each pair.
 * Most steps go through the screen with addThrough and click, while stored() reads the file
 * through a separate context, so the two are checked against each other. The runtime and the
 * access session are shared by the whole process, so EmptyProgram sets them up anew and a test
 * closes its windows before it ends.
 */
#include "tests/support/ListFormPair.h"

#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "shared/Procedures.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tests/support/Operator.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QPointer>
#include <QTest>

#include <algorithm>

namespace testing_support {

std::string pairName(const testing::TestParamInfo<ListFormPair>& info)
{
    return info.param.name;
}

void PrintTo(const ListFormPair& pair, std::ostream* os)
{
    *os << pair.name;
}

// The runtime outlives this object, so what an earlier test left there is replaced: messages go to
// this program's person, the data contexts to this world, and the procedures are registered before
// a list can be started by name.
EmptyProgram::EmptyProgram()
{
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.errors().setPresenter(&person);
    ROUTINES::INIT(&rt.errors(), nullptr);
    data::useDataContexts(tw.world());
    routines::registerProcedures(rt);
    tables::registerProcedures(rt);
    // Drops the logins of an earlier test. The minimum hash cost keeps the logins of the rights
    // test quick.
    accesskit::Session::instance().reset();
    accesskit::Session::instance().setHashCost(accesskit::HashCost::Minimum);
}

EmptyProgram::~EmptyProgram()
{
    // The presenter points at a member of this object, and the runtime would keep that pointer
    // after the member is gone.
    runtime::Runtime::get().errors().setPresenter(nullptr);
}

lists::ListFrame* EmptyProgram::open(const char* list)
{
    // Null when the procedure opened no window, as when access is refused, and also when the
    // window is no ListFrame.
    return qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start(list));
}

namespace {

struct PairProgram : EmptyProgram {
    // A reference, not a copy: the pair must outlive the program, as a test's parameter does.
    const ListFormPair& pair;

    explicit PairProgram(const ListFormPair& p) : pair(p) {}

    lists::ListFrame* open() { return EmptyProgram::open(pair.list); }

    // The records as stored, in key order, each as its entries' values joined by "|".
    QStringList stored()
    {
        // Opened afresh on each call, so the answer is what the file holds and not what a window
        // has in its buffer.
        data::Context ctx(tw.world());
        files::FileManager& f = ctx.Access.*pair.file;
        EXPECT_EQ(f.open(), files::Level::Benign);
        f.setAtStart(pair.key());
        QStringList out;
        while (f.tryNext() == files::Level::Benign)
            out << values(f.table(), f.buffer());
        return out;
    }
    QString values(const files::TableDesc& table, const files::Record& r) const
    {
        QStringList v;
        // The order of the entries decides the order of the values, the same order a record in the
        // pair is written in, so both sides can be compared as strings.
        for (const char* e : pair.entries)
            v << QString::fromStdString(files::toText(table.field(e)->get(r))).trimmed();
        return v.join('|');
    }
    // The records typed, as stored() gives them.
    QStringList typed() const
    {
        QStringList out;
        for (const QStringList& r : pair.records)
            out << r.join('|');
        std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return out;
    }
};

// The update form on screen once posted work has run.
window::Form* shownForm()
{
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<window::Form*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

QString highlighted(lists::ListFrame* list)
{
    // Column 0 is taken as the key, so the list must show the first entry there.
    return list->list()->model()->cellText(list->list()->currentRow(), 0);
}

QStringList keys(lists::ListFrame* list)
{
    QStringList out;
    for (int r = 0; r < list->list()->model()->rowCount(); ++r)
        out << list->list()->model()->cellText(r, 0);
    return out;
}

QString keyOf(const QString& values)
{
    // The part before the first "|": "Ab|12" gives "Ab".
    return values.section('|', 0, 0);
}

// Opens the form with the list's button, types the values and presses OK.
void addThrough(lists::ListFrame* list, const ListFormPair& pair, const QStringList& values)
{
    click(list->button("Insert"));
    window::Form* form = shownForm();
    ASSERT_TRUE(form);
    // A record shorter than the entries leaves the rest blank, since value() gives an empty string
    // past the end. A failed assertion above ends only this helper, not the test that called it.
    for (std::size_t i = 0; i < pair.entries.size(); ++i)
        type(form, pair.entries[i], values.value(int(i)));
    click(form->okButton());
}

} // namespace

TEST_P(ListFormPairTest, opensEmptyAndAddsInKeyOrderWithTheFocusComingBack)
{
    PairProgram p(GetParam());
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), p.pair.listTitle);
    EXPECT_FALSE(list->button("Change")->isEnabled()) << "nothing to change in an empty list";
    EXPECT_FALSE(list->button("Delete")->isEnabled());
    // Qt reports a focus widget only for the active window, so the check has to wait until the
    // list is active.
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    EXPECT_EQ(QApplication::focusWidget(), list->list()->table()) << "the focus opens in the records";

    for (const QStringList& r : p.pair.records) {
        addThrough(list, p.pair, r);
        // A form still open here means the record was refused. The check also lets posted work
        // run, so the list has taken up the new record before its highlight is read.
        EXPECT_FALSE(shownForm()) << r.join('|').toStdString();
        EXPECT_EQ(highlighted(list), r.front()) << "the record just added is highlighted";
        EXPECT_EQ(QApplication::focusWidget(), list->button("Insert")) << "the focus comes back to the list";
    }
    EXPECT_EQ(p.stored(), p.typed());
    QStringList order;
    // The keys are compared apart from the stored records: the file can be right while the list
    // shows an old order.
    for (const QString& r : p.typed())
        order << keyOf(r);
    EXPECT_EQ(keys(list), order);

    // Cancel adds nothing and leaves no reserved record.
    click(list->button("Insert"));
    window::Form* form = shownForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), p.pair.insertTitle);
    type(form, p.pair.entries.front(), "Zz");
    click(form->cancelButton());
    EXPECT_FALSE(shownForm());
    EXPECT_EQ(p.stored(), p.typed());

    // The locator moves the highlight by the key's first letters, in any case.
    const QString second = keyOf(p.typed()[1]);
    // Needs at least two records, and the second key must differ from the first within its first
    // two letters. They are typed in lower case to show that case does not matter.
    list->list()->table()->setFocus();
    QTest::keyClicks(list->list()->table(), second.left(2).toLower());
    EXPECT_EQ(highlighted(list), second);
    // Esc is the list's Close.
    QPointer<lists::ListFrame> open(list);
    QTest::keyClick(list->list()->table(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(!open || !open->isVisible());
    // A context left over would mean that the closed list or one of its forms never gave its own
    // back.
    EXPECT_EQ(runtime::Runtime::get().openContexts(), 0);
}

TEST_P(ListFormPairTest, aKeyThatExistsIsRefusedAndTheFormStaysOnIt)
{
    PairProgram p(GetParam());
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    addThrough(list, p.pair, p.pair.records.front());
    p.person.shown.clear();
    // The second record with the first one's key in lower case, so "Ab" meets "ab": the refusal
    // must ignore case, and the other values differ so that only the key can be the cause.
    QStringList again = p.pair.records[1];
    again.front() = p.pair.records.front().front().toLower();
    addThrough(list, p.pair, again);
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].caption, "Duplicate Key Error");
    window::Form* form = shownForm();
    ASSERT_TRUE(form) << "the form stays open";
    EXPECT_EQ(form->focusWidget(), form->control(p.pair.entries.front())) << "on the entry at fault";
    click(form->cancelButton());
    EXPECT_EQ(p.stored(), QStringList{p.pair.records.front().join('|')}) << "and no reserved record stays";
    list->close();
    settle();
}

TEST_P(ListFormPairTest, aChangeIsSavedUnlessAnotherStationChangedTheRecordFirst)
{
    PairProgram p(GetParam());
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    for (const QStringList& r : p.pair.records)
        addThrough(list, p.pair, r);
    const QStringList before = p.typed();

    // The first record in key order, changed in every entry.
    list->list()->home();
    click(list->button("Change"));
    window::Form* form = shownForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), p.pair.changeTitle);
    const QStringList was = before.front().split('|');
    QStringList now;
    for (std::size_t i = 0; i < p.pair.entries.size(); ++i) {
        auto* e = qobject_cast<QLineEdit*>(form->control(p.pair.entries[i]));
        ASSERT_TRUE(e) << p.pair.entries[i];
        EXPECT_EQ(e->text(), was[int(i)]) << "the form shows the record";
        // Makes the text differ yet still fit: with a maxLength of 10, "Adams" becomes "AdamsY",
        // and the ten letters "ABCDEFGHIJ" become "ABCDEFGHIY".
        now << was[int(i)].left(e->maxLength() - 1) + "Y";
        type(e, now.last());
    }
    click(form->okButton());
    EXPECT_FALSE(shownForm());
    QStringList after = before;
    after.front() = now.join('|');
    // The changed key may belong at another place, so the expected records are put in order again.
    std::sort(after.begin(), after.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(p.stored(), after);
    EXPECT_EQ(highlighted(list), now.front()) << "the highlight follows the changed record";

    // Meanwhile another station writes the record the form shows: the save is
    // refused and the form shows what is stored now.
    click(list->button("Change"));
    form = shownForm();
    ASSERT_TRUE(form);
    {
        // This context plays the other station. Its block ends before the form saves, so its write
        // is complete by then.
        data::Context other(p.tw.world());
        files::FileManager& f = other.Access.*p.pair.file;
        ASSERT_EQ(f.open(), files::Level::Benign);
        const files::TableDesc& t = f.table();
        // The key goes into the buffer first because fetch looks the record up by it. The fetch
        // then fills in the stored values, and the last entry is set after that or it would be
        // overwritten.
        t.field(p.pair.entries.front())->set(f.buffer(), files::Value(now.front().toStdString()));
        ASSERT_EQ(f.fetch(p.pair.key()), files::Level::Benign);
        t.field(p.pair.entries.back())->set(f.buffer(), files::Value(p.pair.elsewhere.toStdString()));
        ASSERT_EQ(f.update(), files::Level::Benign);
    }
    QStringList elsewhere = now;
    elsewhere.last() = p.pair.elsewhere;
    p.person.shown.clear();
    // Typing makes the form itself have something to save, so that OK meets the other station's
    // write.
    type(form, p.pair.entries.back(), "Typed here");
    click(form->okButton());
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].text, "This record was changed by another station.");
    ASSERT_EQ(shownForm(), form) << "the form stays open";
    EXPECT_EQ(qobject_cast<QLineEdit*>(form->control(p.pair.entries.back()))->text(), p.pair.elsewhere);
    click(form->cancelButton());
    EXPECT_TRUE(p.stored().contains(elsewhere.join('|'))) << "what the other station wrote stays";
    list->close();
    settle();
}

TEST_P(ListFormPairTest, deleteAsksFirst)
{
    PairProgram p(GetParam());
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    for (const QStringList& r : p.pair.records)
        addThrough(list, p.pair, r);
    const QStringList all = p.typed();
    list->list()->home();
    p.person.answers = {errors::No};
    click(list->button("Delete"));
    EXPECT_EQ(p.person.shown.back().text, "Are you sure you want to delete the highlighted record?");
    EXPECT_EQ(p.stored(), all) << "No keeps it";
    p.person.answers = {errors::Yes};
    click(list->button("Delete"));
    // The list stood on its first record, so exactly that one is gone and the rest keep their
    // order.
    EXPECT_EQ(p.stored(), all.mid(1));
    EXPECT_EQ(keys(list).size(), all.size() - 1);
    // The last one gone, the keys are on Add, where the operator goes next.
    for (qsizetype left = all.size() - 1; left > 0; --left) {
        p.person.answers = {errors::Yes};
        click(list->button("Delete"));
    }
    EXPECT_TRUE(p.stored().isEmpty());
    // Change and Delete are disabled in an empty list, so the focus can't stay on the button just
    // pressed.
    EXPECT_EQ(QApplication::focusWidget(), list->button("Insert"));
    list->close();
    settle();
}

TEST_P(ListFormPairTest, rightsGovernTheButtonsAndTheOpen)
{
    PairProgram p(GetParam());
    const ListFormPair& pair = p.pair;
    files::Connection conn(p.tw.world());
    const accesskit::Handle boss = accesskit::ds_LoginText(conn, "", ""); // no operators yet: everything allowed
    int clerk = 0;
    for (const char* login : {"boss", "clerk"}) {
        accesskit::NewUser u;
        u.login = login;
        u.password = QStringLiteral("secret-") + login;
        ASSERT_EQ(accesskit::ds_InsertUserEx(conn, boss, u), accesskit::InsertResult::Done);
    }
    // The insert reports only its result, so the clerk's number, needed to set rights, is looked
    // up by login.
    for (const auto& u : accesskit::ds_UsersEx(conn, boss))
        if (u.login == "clerk")
            clerk = u.number;
    {
        // A record is stored directly, without the form. In an empty list Change and Delete would
        // be off whatever the rights, and the checks below would prove nothing about the masks.
        data::Context ctx(p.tw.world());
        files::FileManager& f = ctx.Access.*pair.file;
        ASSERT_EQ(f.open(), files::Level::Benign);
        for (std::size_t i = 0; i < pair.entries.size(); ++i)
            f.table().field(pair.entries[i])->set(f.buffer(),
                                                  files::Value(pair.records.front().value(int(i)).toStdString()));
        ASSERT_EQ(f.insert(), files::Level::Benign);
    }

    // The first mask opens the list without Insert, the second with Insert alone, and the third
    // grants the three buttons but not the list itself.
    const std::uint32_t masks[] = {0x1 | pair.changeMask | pair.deleteMask, 0x1 | pair.insertMask,
                                   pair.insertMask | pair.changeMask | pair.deleteMask};
    for (const std::uint32_t mask : masks) {
        SCOPED_TRACE(mask);
        ASSERT_EQ(accesskit::ds_SetAccessEx(conn, boss, pair.list, clerk, mask), accesskit::ChangeResult::Done);
        // The clerk logs in again after each change of rights, and the list is then opened under
        // the new handle.
        const accesskit::Handle h = accesskit::ds_LoginText(conn, "clerk", "secret-clerk");
        ASSERT_NE(h, 0);
        data::GLO().AppNumBuffer.APPNUM = h;
        p.person.shown.clear();
        lists::ListFrame* list = p.open();
        EXPECT_EQ(list != nullptr, (mask & 0x1) != 0) << "bit 0 opens the list";
        if (!list) {
            ASSERT_EQ(p.person.shown.size(), 1u);
            EXPECT_EQ(p.person.shown[0].caption, "Access Restricted");
        } else {
            EXPECT_EQ(list->button("Insert")->isEnabled(), (mask & pair.insertMask) != 0);
            EXPECT_EQ(list->button("Change")->isEnabled(), (mask & pair.changeMask) != 0);
            EXPECT_EQ(list->button("Delete")->isEnabled(), (mask & pair.deleteMask) != 0);
            list->close();
            settle();
        }
        accesskit::ds_Logout(h);
    }

    // A refused open answers cancelled to the window that called it.
    data::GLO().AppNumBuffer.APPNUM = accesskit::ds_LoginText(conn, "clerk", "secret-clerk");
    data::Context caller(p.tw.world());
    int answer = 0;
    // The coroutine takes its references as parameters and captures nothing: captures live in the
    // lambda object, which is gone at the end of this statement, while the parameters are kept in
    // the coroutine's frame.
    [](data::Context& ctx, const char* name, int& out) -> runtime::Task {
        out = co_await runtime::call(name, ctx);
    }(caller, pair.list, answer);
    // Read without running posted work first, so the refusal must answer before the call above
    // returns.
    EXPECT_EQ(answer, platform::RequestCancelled);
}

TEST_P(ListFormPairTest, theFocusOpensInTheFirstEntryAndTabFollowsTheForm)
{
    PairProgram p(GetParam());
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    click(list->button("Insert"));
    window::Form* form = shownForm();
    ASSERT_TRUE(form);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // One Tab per entry: the focus is checked, then moved on, so the entries must be listed in the
    // form's tab order and the focus after the loop is the first stop behind them.
    for (const char* e : p.pair.entries) {
        EXPECT_EQ(QApplication::focusWidget(), form->control(e)) << e;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    if (p.pair.afterEntries)
        EXPECT_EQ(QApplication::focusWidget(), form->control(p.pair.afterEntries)) << "after the entries";
    else
        EXPECT_EQ(QApplication::focusWidget(), form->okButton()) << "after the entries, OK";
    click(form->cancelButton());
    list->close();
    settle();
}

} // namespace testing_support
