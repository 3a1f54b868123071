/*
 * Drives the sign-on windows, the operator lists and forms and the rights editor by clicks and
 * typing, then checks both what the windows show and what the access kit and the Salesman table
 * hold afterwards. The tests build an Office, which signs a supervisor on, leaves that handle in a
 * global for windows that take none, and puts a scripted person in place of the message boxes. A
 * blocking window is answered by a step queued with onModal before the call. A window whose call
 * returns while it is open is picked up with awaited, and its answer arrives through awaitAnswer
 * once it closes.
 */
#include "data/Context.h"
#include "data/Library.h"
#include "frame/signon/OperatorWindows.h"
#include "frame/signon/Operators.h"
#include "frame/signon/SignOn.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/help/Help.h"
#include "platform/runtime/Runtime.h"
#include "shared/lists/ListFrame.h"
#include "tables/security/RightsEditor.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

using Person = testing_support::Operator;

using accesskit::Handle;

// Runs the step on the modal window of that name once it shows; a window that
// never shows fails the test instead of hanging it.
void onModal(const QString& name, std::function<void(QWidget*)> step, int triesLeft = 300)
{
    // The look is made from a timer because the caller is about to block in the modal window's own
    // event loop, where timers still fire. A new single shot is queued after a miss, so with the
    // default 300 there are 301 looks 10 ms apart, about three seconds. Name and step are captured
    // by value since this call has returned long before the timer fires.
    QTimer::singleShot(10, [name, step, triesLeft] {
        QWidget* w = QApplication::activeModalWidget();
        // Another modal window may be in front, so the name has to match before the step runs;
        // otherwise the step would look for entries in the wrong window.
        if (w && w->isVisible() && w->objectName() == name) {
            step(w);
            return;
        }
        if (triesLeft > 0) {
            onModal(name, step, triesLeft - 1);
            return;
        }
        ADD_FAILURE() << "no window " << name.toStdString();
        // Whatever dialog is in the way is dismissed so that the blocked call can return and the
        // test can end. With no modal window at all, the cast of null gives null and nothing is
        // rejected.
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
}

// The awaited window of that name, shown as a window of its own that leaves the
// rest of the program live; null when there is none.
QWidget* awaited(const QString& name)
{
    // Processing events may itself queue more work, such as showing or focusing the window, so a
    // few rounds are run before looking.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QWidget* found = nullptr;
    // Should two visible windows share the name, the later one in the list is returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            found = w;
    // A failed expectation does not leave the function, so null can still be returned; callers
    // have to test the pointer before they use it.
    EXPECT_TRUE(found) << "no window " << name.toStdString();
    EXPECT_FALSE(QApplication::activeModalWidget()) << name.toStdString();
    return found;
}

// Awaits the window as its caller does; the answer is there once it closed.
runtime::Task awaitAnswer(runtime::Question q, std::optional<bool>* answer)
{
    *answer = co_await q;
}

using testing_support::click;
using testing_support::settle;
using testing_support::type;

QStringList column(QWidget* w, int c)
{
    // Without a widget named List the result is empty, so the caller's comparison fails with a
    // readable difference instead of a crash.
    QStringList out;
    auto* list = w->findChild<QTableView*>("List");
    for (int r = 0; list && r < list->model()->rowCount(); ++r)
        out << list->model()->index(r, c).data().toString();
    return out;
}

// The operator's click on the row of that name.
void selectRow(QWidget* w, const QString& name)
{
    auto* list = w->findChild<QTableView*>("List");
    // The name is matched against column 0, which holds the full name and not the login. When no
    // row matches, nothing is clicked and the earlier selection stays, so a following Change or
    // Delete would act on that one.
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 0).data().toString() == name)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(r, 0)).center());
}

// The count under a list.
QString total(QWidget* w)
{
    return w->findChild<QLabel*>("Totals")->text();
}

// Members are destroyed in reverse order, so ctx goes before the world it was made from. Keep tw
// declared above ctx.
struct Office {
    testing_support::TestWorld tw;
    Person person;
    std::unique_ptr<data::Context> ctx;
    Handle boss = 0;

    // With a supervisor "boss" and an operator "zed" unless empty; the
    // supervisor (or, in an empty kit, whoever starts) is signed on.
    explicit Office(bool empty = false)
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        // Messages from here on go to person, which records them in shown and replies from
        // answers. Tests compare those lists instead of facing a real message box.
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        signon::registerOperatorLists(rt);
        // The session is one object for the whole process, so sign-ons left by an earlier test are
        // dropped before this office starts.
        accesskit::Session::instance().reset();
        accesskit::Session::instance().setHashCost(accesskit::HashCost::Minimum);
        // The clock is the real one, but the wait does nothing, so a delay the session asks for
        // through it costs the tests no time.
        accesskit::Session::instance().setTiming(
            {[] { return accesskit::Session::Clock::now(); }, [](std::chrono::milliseconds) {}});
        ctx = std::make_unique<data::Context>(tw.world());
        // In the still empty kit a blank login and password yield the handle under which the first
        // entry can be added. The connection comes from ctx, so this has to follow its creation.
        boss = accesskit::ds_LoginText(conn(), "", "");
        if (!empty) {
            add("boss", "Ann", "Boss", accesskit::Supervisor);
            // The starting handle is given up once the supervisor exists, and boss signs on with a
            // password of its own. Zed is then added under that real supervisor handle.
            accesskit::ds_Logout(boss);
            boss = accesskit::ds_LoginText(conn(), "boss", "pw-boss");
            add("zed", "Zed", "Young", accesskit::Operator);
        }
        // The operator windows take no handle as an argument and read it here. A test that wants
        // somebody else at the keyboard overwrites this value after building the office.
        data::GLO().AppNumBuffer.APPNUM = boss;
    }
    // The runtime outlives the office and holds a plain pointer to person, so the pointer has to
    // be cleared before the member goes.
    ~Office() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    files::Connection& conn() { return ctx->connection(); }

    void add(const QString& login, const QString& first, const QString& last, int level)
    {
        accesskit::NewUser u;
        u.login = login;
        u.firstName = first;
        u.lastName = last;
        u.level = level;
        // The password follows from the login, so zed signs on with "pw-zed"; tests spell these
        // passwords out.
        u.password = "pw-" + login;
        // In a helper the assertion leaves just this function. The test is marked as failed but
        // goes on running.
        ASSERT_EQ(accesskit::ds_InsertUserEx(conn(), boss, u), accesskit::InsertResult::Done);
    }

    std::optional<accesskit::UserEntry> entry(const QString& login)
    {
        // The comparison is exact in case and the search covers groups as well as people, so a
        // group's login can be looked up the same way.
        for (const auto& e : accesskit::ds_UsersEx(conn(), boss))
            if (e.login == login)
                return e;
        return std::nullopt;
    }

    int level(const QString& login)
    {
        auto e = entry(login);
        // A login that is not there gives -1, which keeps it apart from an operator who exists but
        // has no access.
        return e ? int(accesskit::ds_GetAccessEx(conn(), boss, accesskit::LevelKey, e->number)) : -1;
    }

    // The sales person of that sales number, and how many there are.
    std::optional<data::Salesman> salesman(const QString& salesNo)
    {
        // A context of its own gives the lookup its own record buffer, so the fetch does not
        // overwrite the SAL record of the context the tested code works with.
        data::Context c(tw.world());
        c.Access.Salesman.open();
        c.SAL.SalesNo = salesNo;
        // Anything but Benign counts as not found, so an absent number and a failed read look
        // alike to the caller.
        if (c.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) != files::Level::Benign)
            return std::nullopt;
        return c.SAL;
    }
    std::int64_t salesmen()
    {
        data::Context c(tw.world());
        c.Access.Salesman.open();
        return c.Access.Salesman.records();
    }
};

} // namespace

// --- The sign-on windows ----------------------------------------------------

TEST(SignOnWindows, loginPromptFillsTheGlobalsOnOkOnly)
{
    // The second case types no login: the entry opens with "boss" from the global and hands it
    // back unchanged, together with the new password. The third types both values but cancels, so
    // the globals keep the blanks they were given before the window opened.
    struct Case {
        QString before; // GLO:Login as the frame left it
        QString login, password;
        const char* button;
        bool ok;
        QString afterLogin, afterPassword;
    } cases[] = {
        {"", "boss", "pw-boss", "Ok", true, "boss", "pw-boss"},
        {"boss", "", "again", "Ok", true, "boss", "again"}, // after a refusal the login stays
        {"", "boss", "pw-boss", "Cancel", false, "", ""},
    };
    Office o;
    for (const Case& c : cases) {
        // Both globals are set afresh for the case, otherwise the values accepted in the previous
        // one would hide a window that failed to fill them.
        data::GLO().Login = c.before;
        data::GLO().Password = "";
        // This has to be queued before the call below, which does not return until the window has
        // closed.
        onModal("Win:MySplashLogin", [&c](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Log In...");
            auto* login = w->findChild<QLineEdit*>("Login");
            auto* password = w->findChild<QLineEdit*>("Password");
            EXPECT_EQ(login->text(), c.before);
            EXPECT_EQ(login->maxLength(), 12);
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            if (!c.login.isEmpty())
                type(w, "Login", c.login);
            type(w, "Password", c.password);
            click(w, c.button);
        });
        EXPECT_EQ(Win::MySplashLogin(*o.ctx, nullptr), c.ok) << c.button;
        EXPECT_EQ(data::GLO().Login.qstr(), c.afterLogin);
        EXPECT_EQ(data::GLO().Password.qstr(), c.afterPassword);
    }
}

TEST(SignOnWindows, passwordChangeStaysOpenUntilTheKitAcceptsIt)
{
    Office o;
    // Zed's handle goes into the global so that the window changes zed's password and not the
    // supervisor's.
    const Handle zed = accesskit::ds_LoginText(o.conn(), "zed", "pw-zed");
    data::GLO().AppNumBuffer.APPNUM = zed;
    struct Attempt {
        QString oldPw, newPw, verify;
        QString message; // blank: accepted, the window closes
    };
    // The refusals come first and the accepted attempt last, because acceptance closes the window
    // and ends the loop. The second attempt has the right old password, so what refuses it is the
    // verify entry that differs from the new one.
    const std::vector<Attempt> attempts = {
        {"wrong", "fresh-1", "fresh-1", accesskit::ds_KitMessage("PasswordWrong").text},
        {"pw-zed", "fresh-1", "fresh-2", accesskit::ds_KitMessage("PasswordMismatch").text},
        {"pw-zed", "fresh-1", "fresh-1", ""},
    };
    std::optional<bool> answer;
    // The call comes back while the window is still open, with answer empty. The task writes
    // through the pointer later, so answer has to live until the window has closed.
    awaitAnswer(Win::MyChangePassword(*o.ctx, nullptr), &answer);
    QWidget* w = awaited("Win:MyChangePassword");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Change Password...");
    EXPECT_EQ(w->focusWidget(), w->findChild<QLineEdit*>("OldPassword")) << "opens in its first entry";
    EXPECT_TRUE(w->findChild<QPushButton*>("Help"));
    EXPECT_TRUE(help::pageExists(help::pageFor(w))) << help::pageFor(w).toStdString();
    QStringList left; // what the password entries held as the window went
    // The entries are read at the moment the dialog finishes, since the window may be deleted by
    // the time the test could look at them.
    QObject::connect(qobject_cast<QDialog*>(w), &QDialog::finished, [w, &left] {
        for (const char* n : {"OldPassword", "NewPassword", "VerifyPassword"})
            left << w->findChild<QLineEdit*>(n)->text();
    });
    // The guard turns null if the window is deleted, so the checks below hold for a window that
    // was merely hidden and for one that is gone.
    QPointer<QWidget> guard(w);
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const Attempt& a = attempts[i];
        // Cleared for the attempt, so the comparison below proves that exactly one message came
        // and that it belongs to this attempt.
        o.person.shown.clear();
        type(w, "OldPassword", a.oldPw);
        type(w, "NewPassword", a.newPw);
        type(w, "VerifyPassword", a.verify);
        click(w, "Ok");
        settle();
        if (a.message.isEmpty()) {
            EXPECT_FALSE(guard && guard->isVisible()) << "the accepted change left the window open";
            break;
        }
        EXPECT_EQ(o.person.texts(), QStringList{a.message}) << i;
        ASSERT_TRUE(guard && guard->isVisible()) << i;
        EXPECT_FALSE(answer.has_value()) << "answered while still open";
    }
    EXPECT_EQ(answer, std::optional<bool>(true));
    // Three blanks show two things: the handler ran, and the passwords had been wiped from the
    // entries before the window went.
    EXPECT_EQ(left, (QStringList{"", "", ""}));
    // A refused sign-on gives handle 0. The old password has to fail and the new one has to work,
    // which shows the change reached the kit.
    EXPECT_EQ(accesskit::ds_LoginText(o.conn(), "zed", "pw-zed"), 0);
    EXPECT_NE(accesskit::ds_LoginText(o.conn(), "zed", "fresh-1"), 0);
}

TEST(SignOnWindows, changeLoginPutsAnotherOperatorUnderTheHandle)
{
    // The answer tells which button closed the window and not whether the sign-on worked: a wrong
    // password with Ok still answers true, and the refusal arrives as one message. The cases share
    // one office, so the successful change to zed has to be last; before it the handle must still
    // belong to boss.
    struct Case {
        QString login, password;
        const char* button;
        bool ok;
        QString signedOn;
        bool refused;
    } cases[] = {
        {"zed", "wrong", "Ok", true, "boss", true},
        {"zed", "pw-zed", "Cancel", false, "boss", false},
        {"zed", "pw-zed", "Ok", true, "zed", false},
    };
    Office o;
    for (const Case& c : cases) {
        o.person.shown.clear();
        std::optional<bool> answer;
        awaitAnswer(Win::MyChangeLogin(*o.ctx, nullptr), &answer);
        QWidget* w = awaited("Win:MyChangeLogin");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Change User Login...");
        EXPECT_TRUE(help::pageExists(help::pageFor(w))) << help::pageFor(w).toStdString();
        auto* login = w->findChild<QLineEdit*>("Login");
        EXPECT_TRUE(login->text().isEmpty());
        EXPECT_EQ(w->focusWidget(), login) << "opens in its first entry";
        auto* password = w->findChild<QLineEdit*>("Password");
        // The starting text differs from a blank, so a handler that did not run cannot pass for a
        // cleared password.
        QString left = "unread";
        QObject::connect(qobject_cast<QDialog*>(w), &QDialog::finished, [password, &left] { left = password->text(); });
        type(w, "Login", c.login);
        type(w, "Password", c.password);
        click(w, c.button);
        settle();
        EXPECT_EQ(answer, std::optional<bool>(c.ok)) << c.button;
        EXPECT_EQ(left, "") << "the password stayed in its entry";
        // The handle keeps its number and the operator behind it changes, so code that stored the
        // handle earlier goes on under the new name.
        EXPECT_EQ(accesskit::ds_CurrentLogin(o.conn(), o.boss), c.signedOn);
        EXPECT_EQ(o.person.shown.size(), c.refused ? 1u : 0u);
    }
}

// --- Operators ----------------------------------------------------------------

TEST(Operators, firstOperatorBecomesSupervisorWithItsSalesPerson)
{
    Office o(true);
    data::GLO().TestData = 7; // no window relies on this global
    Win::MyBrowseOperator(*o.ctx, nullptr);
    QWidget* list = awaited("Win:MyBrowseOperator");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Users...");
    // With no entries there is no row to act on, so these two buttons start disabled.
    EXPECT_FALSE(list->findChild<QPushButton*>("Change")->isEnabled());
    EXPECT_FALSE(list->findChild<QPushButton*>("Delete")->isEnabled());
    click(list, "Insert");
    QWidget* form = awaited("Win:MyOperatorForm");
    ASSERT_TRUE(form);
    EXPECT_FALSE(list->isEnabled()) << "the list waits for its form";
    EXPECT_EQ(form->windowTitle(), "Update User...");
    // The form offers Supervisor in an empty kit, so that the first entry is able to add others.
    EXPECT_TRUE(form->findChild<QRadioButton*>("Supervisor")->isChecked());
    auto* password = form->findChild<QLineEdit*>("Password");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->maxLength(), 12);
    type(form, "LastName", "Boss");
    type(form, "FirstName", "Ann");
    type(form, "Login", "annboss12345"); // 12 characters
    // Without a password the form says so and stays open, in the password entry.
    QPointer<QWidget> guard(form);
    click(form, "Ok");
    settle();
    ASSERT_TRUE(guard && form->isVisible()) << "refused without a password";
    EXPECT_EQ(o.person.texts(), QStringList{accesskit::ds_KitMessage("PasswordNeeded").text});
    EXPECT_EQ(form->focusWidget(), password);
    // The refusal is dropped from the record here, so the check at the end of the test covers what
    // follows.
    o.person.shown.clear();
    QTest::keyClicks(password, "first-pw");
    click(form, "Ok");
    settle();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(column(list, 0), QStringList{"Ann Boss"});
    EXPECT_EQ(column(list, 2), QStringList{"Supervisor"});
    EXPECT_EQ(total(list), "Total Users: 1");
    // The next one is an operator unless chosen otherwise.
    click(list, "Insert");
    form = awaited("Win:MyOperatorForm");
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->findChild<QRadioButton*>("Operator")->isChecked());
    type(form, "LastName", "Young");
    type(form, "FirstName", "Zed");
    type(form, "Login", "zed");
    type(form, "Password", "zed-pw");
    click(form, "Ok");
    settle();
    EXPECT_EQ(column(list, 2), (QStringList{"Supervisor", "Operator"}));
    click(list, "Close");
    settle();
    EXPECT_EQ(o.level("annboss12345"), accesskit::Supervisor);
    EXPECT_EQ(o.level("zed"), accesskit::Operator);
    // The typed password signs on; the login is no password.
    EXPECT_NE(accesskit::ds_LoginText(o.conn(), "zed", "zed-pw"), 0);
    EXPECT_EQ(accesskit::ds_LoginText(o.conn(), "zed", "zed"), 0);
    // The sales number is the login cut to ten characters: "annboss12345" has twelve, which leaves
    // "annboss123".
    const auto sal = o.salesman("annboss123");
    ASSERT_TRUE(sal.has_value());
    EXPECT_EQ(sal->SALESMAN.qstr(), "Boss, Ann");
    // One sales person came with the supervisor and one with zed.
    EXPECT_EQ(o.salesmen(), 2);
    EXPECT_EQ(data::GLO().TestData, 7);
    EXPECT_TRUE(o.person.shown.empty());
}

TEST(Operators, insertReusesASalesPersonOfTheSameNames)
{
    Office o;
    {
        data::Context c(o.tw.world());
        c.Access.Salesman.open();
        c.SAL.LName = "Taylor";
        c.SAL.FName = "Sam";
        c.SAL.SALESMAN = "Taylor, Sam";
        c.SAL.SalesNo = "OLD";
        ASSERT_EQ(c.Access.Salesman.insert(), files::Level::Benign);
    }
    // Counted after the sales person was planted, so an unchanged count below means that record
    // was taken over and no second one added.
    const std::int64_t before = o.salesmen();
    signon::OperatorFields f;
    f.lastName = "Taylor";
    f.firstName = "Sam";
    f.login = "sam";
    f.password = "pw-sam";
    EXPECT_TRUE(signon::insertOperator(*o.ctx, o.boss, f).done());
    EXPECT_EQ(o.salesmen(), before);
    // The record found by its names has its sales number changed from "OLD" to the login "sam", so
    // the old number no longer finds anything.
    EXPECT_FALSE(o.salesman("OLD").has_value());
    ASSERT_TRUE(o.salesman("sam").has_value());
    EXPECT_EQ(o.salesman("sam")->SALESMAN.qstr(), "Taylor, Sam");
}

TEST(Operators, aRefusedInsertLeavesNoSalesPerson)
{
    // The three refusals are a login that matches zed in another case, a blank login, and a
    // password of two spaces, which counts as none. Cases that give no password get a usable one,
    // so that it cannot be the cause of their refusal.
    struct Case {
        QString login;
        QString message;
        QString password = QStringLiteral("pw-other");
    } cases[] = {
        {"ZED", "This login code is already in use"}, // logins are unique without regard to case
        {"", "Invalid Parameters calling ds_InsertUserEx"},
        {"other", accesskit::ds_KitMessage("PasswordNeeded").text, "  "},
    };
    Office o;
    for (const Case& c : cases) {
        const std::int64_t before = o.salesmen();
        signon::OperatorFields f;
        f.lastName = "Other";
        f.firstName = "Person";
        f.login = c.login;
        f.password = c.password;
        EXPECT_EQ(signon::insertOperator(*o.ctx, o.boss, f).message, c.message);
        // Adding an operator also adds a sales person, so a refusal must not leave that record
        // behind without its operator.
        EXPECT_EQ(o.salesmen(), before) << c.login.toStdString();
    }
    // Only a supervisor adds operators.
    const Handle zed = accesskit::ds_LoginText(o.conn(), "zed", "pw-zed");
    // These fields would be accepted from boss; the handle is what makes the insert fail.
    signon::OperatorFields f;
    f.lastName = "New";
    f.login = "new";
    f.password = "pw-new";
    EXPECT_FALSE(signon::insertOperator(*o.ctx, zed, f).done());
    EXPECT_FALSE(o.entry("new").has_value());
    EXPECT_FALSE(o.salesman("new").has_value());
}

TEST(Operators, deleteAsksFirstAndKeepsTheLastSupervisor)
{
    Office o;
    Win::MyBrowseOperator(*o.ctx, nullptr);
    if (QWidget* list = awaited("Win:MyBrowseOperator")) {
        selectRow(list, "Zed Young");
        // The reply is queued before the click, because the question is asked and answered while
        // the click is being handled.
        o.person.answers = {errors::No};
        click(list, "Delete");
        EXPECT_EQ(column(list, 1), (QStringList{"boss", "zed"}));
        ASSERT_EQ(o.person.shown.size(), 1u);
        EXPECT_EQ(o.person.shown[0].caption, "Confirm Delete");
        // No is the default button, so a hasty Enter does not delete anything.
        EXPECT_EQ(o.person.shown[0].defaultButton, errors::No);

        selectRow(list, "Zed Young");
        o.person.answers = {errors::Yes};
        click(list, "Delete");
        EXPECT_EQ(column(list, 1), QStringList{"boss"});

        o.person.shown.clear();
        o.person.answers = {errors::Yes};
        // No row is clicked this time: with zed gone, the highlight has moved to boss, the one row
        // left.
        click(list, "Delete");
        EXPECT_EQ(column(list, 1), QStringList{"boss"});
        // The question is asked first, and the rule about the last supervisor is applied after the
        // Yes. That gives two messages in this order, and the row stays.
        EXPECT_EQ(o.person.texts(), (QStringList{"Are you sure you want to delete the highlighted record?",
                                                 "Can't delete last supervisor"}));
        click(list, "Close");
        settle();
    }
    EXPECT_FALSE(o.entry("zed").has_value());
    EXPECT_TRUE(o.entry("boss").has_value());
}

TEST(Operators, changeKeepsTheLoginAndTheSalesPerson)
{
    Office o;
    signon::OperatorFields f;
    f.lastName = "Taylor";
    f.firstName = "Sam";
    f.login = "sam";
    f.password = "pw-sam";
    ASSERT_TRUE(signon::insertOperator(*o.ctx, o.boss, f).done());
    Win::MyBrowseOperator(*o.ctx, nullptr);
    QWidget* list = awaited("Win:MyBrowseOperator");
    ASSERT_TRUE(list);
    selectRow(list, "Sam Taylor");
    click(list, "Change");
    QWidget* form = awaited("Win:MyOperatorForm");
    ASSERT_TRUE(form);
    // The login ties the operator to the sales person's number, so it is shown but cannot be
    // edited in a change.
    EXPECT_FALSE(form->findChild<QLineEdit*>("Login")->isEnabled());
    EXPECT_EQ(form->findChild<QLineEdit*>("Login")->text(), "sam");
    EXPECT_FALSE(form->findChild<QGroupBox*>("InitialAccess")->isVisible());
    EXPECT_FALSE(form->findChild<QLineEdit*>("Password")->isVisible()) << "set by Change Password";
    EXPECT_EQ(form->findChild<QLineEdit*>("LastName")->text(), "Taylor");
    type(form, "LastName", "Tailor");
    click(form, "NoAccess");
    click(form, "Ok");
    settle();
    EXPECT_EQ(column(list, 0), (QStringList{"Ann Boss", "Sam Tailor", "Zed Young"}));
    EXPECT_EQ(column(list, 2), (QStringList{"Supervisor", "No Access", "Operator"}));
    click(list, "Close");
    settle();
    ASSERT_TRUE(o.salesman("sam").has_value());
    // The operator is now Tailor while the sales person is still Taylor: a change of name is not
    // carried over to the Salesman table.
    EXPECT_EQ(o.salesman("sam")->LName.qstr(), "Taylor");
    EXPECT_EQ(o.level("sam"), accesskit::NoAccess);
}

TEST(Operators, levelOptionGovernsInitialAccess)
{
    Office o;
    // The form is made directly, without the list, so its fields can be read back while it is
    // open.
    signon::OperatorForm form(*o.ctx, o.boss, platform::InsertRecord, QString(), nullptr);
    form.show();
    auto* access = form.findChild<QGroupBox*>("InitialAccess");
    auto* none = form.findChild<QRadioButton*>("InitialNoAccess");
    EXPECT_TRUE(access->isEnabled());
    // No access is chosen first, so that a return to all access is visible when the level changes.
    click(none);
    struct Step {
        const char* level;
        // Supervisor and NoAccess disable the choice and set it back to all access. Going to
        // Operator enables it again but does not bring back the earlier no access, so the middle
        // step still reads true.
        bool enabled, allAccess;
    } steps[] = {{"Supervisor", false, true}, {"Operator", true, true}, {"NoAccess", false, true}};
    for (const Step& s : steps) {
        click(&form, s.level);
        EXPECT_EQ(access->isEnabled(), s.enabled) << s.level;
        EXPECT_EQ(form.fields().allAccess, s.allAccess) << s.level;
    }
    click(&form, "Operator");
    // The choice counts once more when it is made after the level, while the group is enabled.
    click(none);
    EXPECT_FALSE(form.fields().allAccess);
}

TEST(Operators, listsShowGroupsByNameAndCountEveryEntry)
{
    Office o;
    accesskit::NewUser g;
    g.group = accesskit::UserEntry::IsGroup;
    g.firstName = "Clerks";
    g.level = accesskit::NoAccess;
    ASSERT_EQ(accesskit::ds_InsertUserEx(o.conn(), o.boss, g), accesskit::InsertResult::Done);
    // The group just inserted is taken to be the last entry listed, and its number is then what
    // links zed to it.
    const int clerks = o.entry(accesskit::ds_UsersEx(o.conn(), o.boss).back().login)->number;
    accesskit::UserChange c;
    c.login = "zed";
    c.firstName = "Zed";
    c.lastName = "Young";
    c.group = clerks;
    c.workGroup = 4;
    ASSERT_EQ(accesskit::ds_ChangeUser(o.conn(), o.boss, c), accesskit::ChangeResult::Done);

    const signon::Listing l = signon::listEntries(o.conn(), o.boss);
    // Boss, zed and the group make three: the total counts entries of both kinds, while the two
    // lists below it keep them apart.
    EXPECT_EQ(l.total, 3);
    ASSERT_EQ(l.operators.size(), 2u);
    EXPECT_EQ(l.operators[1].userGroup, "Clerks");
    EXPECT_EQ(l.operators[1].workGroup, 4);
    ASSERT_EQ(l.groups.size(), 1u);
    // The group was stored as "Clerks"; the word Group is added for the list.
    EXPECT_EQ(l.groups[0].name, "Clerks Group");
    EXPECT_EQ(l.groups[0].level, "No Access");

    Win::MyBrowseOperator(*o.ctx, nullptr);
    QWidget* list = awaited("Win:MyBrowseOperator");
    ASSERT_TRUE(list);
    EXPECT_EQ(total(list), "Total Users: 3");
    click(list, "Groups");
    QWidget* groups = awaited("Win:MyBrowseUserGroup");
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->windowTitle(), "User Groups...");
    EXPECT_EQ(column(groups, 0), QStringList{"Clerks Group"});
    click(groups, "Insert");
    QWidget* form = awaited("Win:MyUserGroupForm");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Update User Group...");
    type(form, "GroupName", "Stock");
    click(form, "Ok");
    settle();
    EXPECT_EQ(column(groups, 0), (QStringList{"Clerks Group", "Stock Group"}));
    // The caption says groups, but the figure covers boss, zed, Clerks and Stock, the same count
    // of entries the users list shows.
    EXPECT_EQ(total(groups), "Total Groups: 4");
    click(groups, "Close");
    settle();
    EXPECT_TRUE(list->isEnabled());
    click(list, "Close");
    settle();
    // The address is just compared with those of the living windows and not followed, so the check
    // works after the list has been deleted.
    EXPECT_FALSE(QApplication::topLevelWidgets().contains(list)) << "gone with its close";
}

TEST(Operators, onlyASupervisorGetsTheList)
{
    Office o;
    // Replaces the supervisor's handle the office left in the global, so the window sees an
    // ordinary operator asking.
    data::GLO().AppNumBuffer.APPNUM = accesskit::ds_LoginText(o.conn(), "zed", "pw-zed");
    Win::MyBrowseOperator(*o.ctx, nullptr); // returns at once: no window to answer
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_EQ(o.person.shown[0].caption, "Access Restricted");
}

// --- The program's rights editor --------------------------------------------

TEST(ProgramRights, editsTheFramesKeyWithSixteenColumns)
{
    Office o;
    const int zed = o.entry("zed")->number;
    // Zed starts with the lowest right set, so the final check can also show that saving keeps a
    // right nobody touched.
    ASSERT_EQ(accesskit::ds_SetAccessEx(o.conn(), o.boss, "Amain", zed, 0x1u), accesskit::ChangeResult::Done);
    // Twenty names, A0 to A19, are more than the editor has columns for, which tests where it
    // stops.
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("A%1").arg(i);
    std::optional<bool> answer;
    awaitAnswer(Win::MySetAccess(*o.ctx, nullptr, o.boss, "Amain", names.join('|')), &answer);
    QWidget* dlg = awaited("Win:MySetAccess");
    ASSERT_TRUE(dlg);
    auto* ed = dlg->findChild<lists::ListFrame*>();
    ASSERT_NE(ed, nullptr);
    const window::PageModel* list = ed->list()->model();
    // The name and sixteen right columns: all twenty are named.
    ASSERT_EQ(list->columnCount(), 17);
    // Column 0 holds the name, so right number i stands in column i + 1 and the last column, 16,
    // shows A15.
    EXPECT_EQ(list->headerData(16, Qt::Horizontal, Qt::DisplayRole).toString(), "A15");
    EXPECT_EQ(ed->button("Ok")->text(), "&Ok");
    EXPECT_EQ(ed->button("Close")->text(), "Cancel");
    EXPECT_TRUE(ed->button("Ok")->toolTip().isEmpty());
    EXPECT_LT(ed->button("Ok")->x(), ed->button("Close")->x());
    EXPECT_LT(ed->button("Close")->x(), ed->button("Help")->x());
    // The office has two people but the editor lists one row, which is zed's; the supervisor does
    // not appear.
    ASSERT_EQ(list->rowCount(), 1);
    // A double click switches a right. Column 2 is A1, bit 1, and column 16 is A15, bit 15.
    testing_support::doubleClick(ed->list()->table(), 0, 2);
    testing_support::doubleClick(ed->list()->table(), 0, 16);
    EXPECT_EQ(list->cellText(0, 2), "Yes");
    EXPECT_EQ(list->cellText(0, 16), "Yes");
    click(ed, "Ok");
    settle();
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_FALSE(testing_support::windowNamed("Win:MySetAccess")) << "gone with its Ok";
    const Handle h = accesskit::ds_LoginText(o.conn(), "zed", "pw-zed");
    // Bit 0 from the start plus bits 1 and 15 from the two double clicks give 0x8003. It is read
    // through a new sign-on by zed, so it shows what was stored and not what the editor displayed.
    EXPECT_EQ(accesskit::ds_Allowed(o.conn(), h, "Amain"), 0x1u | 0x2u | (1u << 15));
}

TEST(Operators, deleteOutcomesGiveTheirMessages)
{
    Office o;
    accesskit::NewUser g;
    g.group = accesskit::UserEntry::IsGroup;
    g.firstName = "Clerks";
    ASSERT_EQ(accesskit::ds_InsertUserEx(o.conn(), o.boss, g), accesskit::InsertResult::Done);
    const QString groupLogin = accesskit::ds_UsersEx(o.conn(), o.boss).back().login;
    o.add("kim", "Kim", "Busy", accesskit::Operator);
    // The handle is left signed on through the loop below, and that is what makes kim's deletion
    // fail.
    const Handle kim = accesskit::ds_LoginText(o.conn(), "kim", "pw-kim"); // signed on in this program
    ASSERT_NE(kim, 0);
    // A blank message means the entry was deleted. Zed is an operator like kim but is not signed
    // on in this test, so zed goes and kim stays.
    struct Case {
        QString login;
        QString message;
    } cases[] = {
        {"nobody", "Operator Not Found"},
        {"boss", "Can't delete last supervisor"},
        {"kim", "Operator used by another program"},
        {groupLogin, ""},
        {"zed", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(signon::deleteEntry(*o.ctx, o.boss, c.login).message, c.message) << c.login.toStdString();
    EXPECT_FALSE(o.entry("zed").has_value());
    EXPECT_FALSE(o.entry(groupLogin).has_value());
    EXPECT_TRUE(o.entry("kim").has_value());
}
