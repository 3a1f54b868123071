/*
 * Tests the kit that keeps operators, groups and their rights: password hashes, sign-on, masks per
 * window and the waits after refusals. SetUp signs on with a blank login while the store has no
 * operators, and the tests administer through that handle, which keeps its supervisor's rights
 * after operators exist. Because the first operator stored becomes a supervisor whatever its
 * level, most tests insert "boss" before anyone whose level matters. State lies in two places, the
 * store of the test's own world and the process-wide Session, so the Session is reset around each
 * test.
 */
#include "platform/access/Access.h"
#include "platform/access/Password.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace accesskit;
using std::chrono::milliseconds;

namespace {

class AccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Session& s = Session::instance();
        // The Session is one instance for the whole process, so whatever an earlier test left goes
        // first, before this test sets its own cost and clock.
        s.reset();
        // Argon2 is slow by design; the lowest cost keeps the many hashes and sign-ons here quick.
        s.setHashCost(HashCost::Minimum);
        // A clock that moves only when the kit waits, so refusals never sleep.
        s.setTiming({[this] { return now; },
                     [this](milliseconds d) {
                         waits.push_back(d);
                         now += d;
                     }});
        // The kit's tables must exist before the sign-on, which is let in only because they hold
        // no operator.
        ASSERT_EQ(ds_CreSec(conn), files::Status::Ok);
        // The kit knows no operator yet: whoever starts it may set it up.
        admin = ds_LoginText(conn, "", "");
        ASSERT_NE(admin, 0);
    }
    void TearDown() override { Session::instance().reset(); }

    // Inserts an operator through the set-up handle. A null password, the default, becomes "pw-"
    // plus the login, which signOn relies on; an empty one is not null and is passed on as it is,
    // so the refusal of blank passwords can be tested. Group 0 means none.
    InsertResult add(const QString& login, int level = Operator, int group = 0, const QString& password = {},
                     bool allAccess = true)
    {
        NewUser u;
        u.login = login;
        u.level = level;
        u.group = group;
        u.password = password.isNull() ? "pw-" + login : password;
        u.allAccess = allAccess;
        u.firstName = login;
        u.lastName = "Tester";
        return ds_InsertUserEx(conn, admin, u);
    }
    // A group is stored as an entry like an operator's, marked by IsGroup and named by its first
    // name. Unlike add, it gives no initial access by default. The insert is checked with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    int addGroup(const QString& name, int level = Operator, bool allAccess = false)
    {
        NewUser g;
        g.group = UserEntry::IsGroup;
        g.firstName = name;
        g.level = level;
        g.allAccess = allAccess;
        EXPECT_EQ(ds_InsertUserEx(conn, admin, g), InsertResult::Done) << name.toStdString();
        return number(name);
    }
    // An operator's number by login, or a group's by name.
    int number(const QString& loginOrGroup)
    {
        // Both comparisons are exact, unlike the kit's own, so callers must spell the name as it
        // was stored: after add("boss"), asking for "BOSS" gives 0, the answer for not found.
        for (const UserEntry& e : ds_UsersEx(conn, admin))
            if (e.isGroup() ? e.firstName == loginOrGroup : e.login == loginOrGroup)
                return e.number;
        return 0;
    }
    // Works only for operators added with the default password; others need ds_LoginText with
    // their own.
    Handle signOn(const QString& login) { return ds_LoginText(conn, login, "pw-" + login); }

    // Declared before conn, which is opened on it and so must be destroyed first.
    testing_support::TestWorld tw;
    files::Connection conn{tw.world()};
    Session::Clock::time_point now{};
    std::vector<milliseconds> waits;
    Handle admin = 0;
};

} // namespace

TEST_F(AccessTest, passwordsAreKeptOnlyAsHashesAndWrongOnesAreRefused)
{
    for (const QString& pw :
         {QString("secret"), QString("p\u00e4ssw\u00f6rd \u00df"), QString("abc123"), QString("Tw3lve chars")}) {
        const std::string hash = hashPassword(pw, HashCost::Minimum);
        EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
        EXPECT_EQ(hash.find(pw.toStdString()), std::string::npos);
        EXPECT_NE(hash, hashPassword(pw, HashCost::Minimum)) << "every hash has its own salt";
        EXPECT_TRUE(verifyPassword(hash, pw));
        EXPECT_TRUE(verifyPassword(hash, pw + "   ")) << "trailing blanks never count";
        EXPECT_FALSE(verifyPassword(hash, pw + "!"));
        // Each sample contains a lower-case letter, so its upper-case form really is a different
        // password.
        EXPECT_FALSE(verifyPassword(hash, pw.toUpper()));
        EXPECT_FALSE(verifyPassword(hash, ""));
    }
    EXPECT_FALSE(verifyPassword("", "")) << "no stored hash matches nothing, not even a blank";

    const QString pw = "Tr0ub4dor&3";
    ASSERT_EQ(add("carol", Operator, 0, pw), InsertResult::Done);
    // Read straight from the table and not through the kit, so that every column is searched,
    // whatever the kit itself would show.
    files::Statement rows = conn.prepare(files::Store::Data, "SELECT * FROM \"_sec_User\"");
    ASSERT_TRUE(rows.valid());
    while (rows.step() == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(rows.get()); ++c) {
            // A NULL column gives a null pointer, from which a std::string must not be built.
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), c));
            EXPECT_EQ(std::string(v ? v : "").find(pw.toStdString()), std::string::npos)
                << "column " << sqlite3_column_name(rows.get(), c);
        }
    rows.reset();

    EXPECT_EQ(ds_LoginText(conn, "carol", "tr0ub4dor&3"), 0);
    EXPECT_EQ(ds_LoginText(conn, "nobody", pw), 0);
    // The leading blanks are ignored along with the case, and the kit then reports the login as it
    // was stored, not as it was typed.
    const Handle h = ds_LoginText(conn, "  CaRoL", pw);
    ASSERT_NE(h, 0) << "logins compare without regard to case";
    EXPECT_EQ(ds_CurrentLogin(conn, h), "carol");
    EXPECT_EQ(ds_CurrentName(conn, h), "carol Tester");
    EXPECT_EQ(ds_CurrentOperatorNumber(h), number("carol"));
}

TEST_F(AccessTest, aKitWithoutOperatorsLetsAnyoneSetItUpButNoOneAfter)
{
    EXPECT_EQ(ds_CountUsers(conn), 0);
    EXPECT_EQ(ds_CurrentLevel(conn, admin), Supervisor);
    EXPECT_EQ(ds_CurrentOperatorNumber(admin), 0) << "no operator is signed on";
    EXPECT_EQ(ds_Allowed(conn, admin, "Amain"), AllRights);

    ASSERT_EQ(add("first", Operator), InsertResult::Done);
    // Under LevelKey the access functions give an entry's level instead of a window's mask.
    EXPECT_EQ(ds_GetAccessEx(conn, admin, LevelKey, number("first")), unsigned(Supervisor))
        << "the first operator is a supervisor whatever its level";
    addGroup("Clerks");
    EXPECT_EQ(ds_CountUsers(conn), 1) << "groups are not operators";
    // This is the very call that SetUp made with success; only the stored operator makes the
    // difference.
    EXPECT_EQ(ds_LoginText(conn, "", ""), 0) << "once an operator exists, a blank sign-on is refused";
    EXPECT_EQ(ds_LoginText(conn, "#" + QString::number(number("Clerks")), ""), 0) << "a group cannot sign on";

    // The set-up handle has outlived the first operator with its rights intact; signing it off
    // ends them, and the same number is then worth nothing.
    ds_Logout(admin);
    EXPECT_EQ(ds_Allowed(conn, admin, "Amain"), 0u);
    EXPECT_EQ(ds_CurrentLevel(conn, admin), NoAccess);
}

TEST_F(AccessTest, insertAndChangeRefuseWhatWouldBreakTheStore)
{
    // Takes the promotion of the first operator, so that alice stays a plain one and can be
    // refused below.
    ASSERT_EQ(add("boss", Supervisor), InsertResult::Done);
    ASSERT_EQ(add("alice"), InsertResult::Done);
    const int clerks = addGroup("Clerks");

    struct Case {
        const char* what;
        QString login;
        int level;
        int group;
        InsertResult expected;
        QString password = {}; // null: one of its own
    } cases[] = {
        {"blank login", "   ", Operator, 0, InsertResult::InvalidParameters},
        {"no password", "bob", Operator, 0, InsertResult::NoPassword, ""},
        {"a blank password", "bob", Operator, 0, InsertResult::NoPassword, "   "},
        {"same login in other case", "ALICE", Operator, 0, InsertResult::Duplicate},
        {"same login with blanks", " alice ", Operator, 0, InsertResult::Duplicate},
        {"a group's kind of login", "#7", Operator, 0, InsertResult::InvalidParameters},
        {"no such level", "bob", 1, 0, InsertResult::InvalidParameters},
        {"no such group", "bob", Operator, clerks + 100, InsertResult::InvalidParameters},
        {"an operator is no group", "bob", Operator, number("alice"), InsertResult::InvalidParameters},
        {"in a group", "bob", Operator, clerks, InsertResult::Done},
    };
    // The cases share one store and run in order. Several refuse "bob" before the last inserts
    // him, so its Done also shows that no refused attempt left an entry behind; the changes
    // further down need him stored.
    for (const Case& c : cases)
        EXPECT_EQ(add(c.login, c.level, c.group, c.password), c.expected) << c.what;

    NewUser sameGroup;
    sameGroup.group = UserEntry::IsGroup;
    sameGroup.firstName = "clerks";
    EXPECT_EQ(ds_InsertUserEx(conn, admin, sameGroup), InsertResult::Duplicate);

    const Handle alice = signOn("alice");
    ASSERT_NE(alice, 0);
    NewUser eve;
    eve.login = "eve";
    EXPECT_EQ(ds_InsertUserEx(conn, alice, eve), InsertResult::NotAllowed) << "only a supervisor keeps operators";
    EXPECT_EQ(ds_SetAccessEx(conn, alice, "Amain", number("alice"), AllRights), ChangeResult::NotAllowed);
    EXPECT_EQ(ds_DeleteUser(conn, alice, "bob"), DeleteResult::NotAllowed);
    // Here alice tries to raise her own level, which is refused like any other change by someone
    // who is no supervisor.
    EXPECT_EQ(ds_ChangeUser(conn, alice, {"alice", 0, Supervisor, 0, "", ""}), ChangeResult::NotAllowed);

    // The values are login, work group, level, group and the two names. The 9 comes back as the
    // work group and NoAccess as the level, and group 0 takes bob out of Clerks.
    EXPECT_EQ(ds_ChangeUser(conn, admin, {"BOB", 9, NoAccess, 0, "Builder", "Bob"}), ChangeResult::Done);
    EXPECT_EQ(ds_GetWorkGroup(conn, admin, number("bob")), 9);
    EXPECT_EQ(ds_GetAccessEx(conn, admin, LevelKey, number("bob")), unsigned(NoAccess));
    EXPECT_EQ(ds_ChangeUser(conn, admin, {"nobody", 0, Operator, 0, "", ""}), ChangeResult::NotFound);
    EXPECT_EQ(ds_ChangeUser(conn, admin, {"bob", 0, Operator, number("alice"), "", ""}),
              ChangeResult::InvalidParameters);
}

TEST_F(AccessTest, rightsRoundTripPerWindowForAnOperatorAndThroughItsGroup)
{
    ASSERT_EQ(add("boss", Supervisor), InsertResult::Done);
    // Without initial access, so that what olga may do comes from the stored masks alone.
    ASSERT_EQ(add("olga", Operator, 0, {}, false), InsertResult::Done);
    const int olga = number("olga");
    const int clerks = addGroup("Clerks");
    ASSERT_EQ(ds_ChangeUser(conn, admin, {"olga", 0, Operator, clerks, "", "olga"}), ChangeResult::Done);
    const Handle h = signOn("olga");
    ASSERT_NE(h, 0);

    // An operator's rights are its own mask joined with its group's: for Brw:Invoice 0x0F and 0x30
    // give 0x3F. The other rows leave one side empty or use the top bit, where 0x80000001 and 0x2
    // must give 0x80000003.
    struct Case {
        QString window;
        std::uint32_t own, group;
    } cases[] = {
        {"Brw:Invoice", 0x0000000F, 0x00000030},
        {"Amain", 0x00000001, 0},
        {"Brw:Customer", 0, 0x7FFFFFFF},
        {"Brw:CheckBook", 0x80000001u, 0x00000002},
    };
    // All stored first, so that a window reading another's mask shows.
    for (const Case& c : cases) {
        ASSERT_EQ(ds_SetAccessEx(conn, admin, c.window, olga, c.own), ChangeResult::Done);
        ASSERT_EQ(ds_SetAccessEx(conn, admin, c.window, clerks, c.group), ChangeResult::Done);
    }
    for (const Case& c : cases) {
        const std::string w = c.window.toStdString();
        EXPECT_EQ(ds_GetAccessEx(conn, admin, c.window, olga), c.own) << w;
        EXPECT_EQ(ds_GetAccessEx(conn, admin, c.window.toUpper(), clerks), c.group) << w << ": names ignore case";
        EXPECT_EQ(ds_Allowed(conn, h, c.window), c.own | c.group) << w;
    }
    // The old mask was 0x0F; were the new one joined to it, 0x0F would still be read back.
    EXPECT_EQ(ds_SetAccessEx(conn, admin, "Brw:Invoice", olga, 0x1), ChangeResult::Done);
    EXPECT_EQ(ds_GetAccessEx(conn, admin, "Brw:Invoice", olga), 0x1u) << "a stored mask is replaced";
    EXPECT_EQ(ds_Allowed(conn, h, "Brw:Vendor"), 0u) << "never set: neither has initial access";
    EXPECT_EQ(ds_SetAccessEx(conn, admin, "Amain", 999, 1), ChangeResult::NotFound);

    // A removed group takes its rights along; a new entry given its number starts clean.
    ASSERT_EQ(ds_DeleteUser(conn, admin, "#" + QString::number(clerks)), DeleteResult::Done);
    // Her own mask for this window is 0, so all she was allowed here came from the group.
    EXPECT_EQ(ds_Allowed(conn, h, "Brw:Customer"), 0u);
    const int again = addGroup("Buyers");
    // The next check means something only if the number is the same, since it looks for rights
    // left behind by the removed group.
    ASSERT_EQ(again, clerks) << "the highest number is given again";
    EXPECT_EQ(ds_GetAccessEx(conn, admin, "Brw:Customer", again), 0u);
    for (const UserEntry& e : ds_UsersEx(conn, admin))
        if (e.number == olga) {
            EXPECT_EQ(e.group, 0) << "olga is left without a group";
        }
}

TEST_F(AccessTest, allowedFollowsLevelsInitialAccessAndGroups)
{
    // Takes the first operator's promotion, so that each operator below keeps the level its case
    // gives.
    ASSERT_EQ(add("boss", Supervisor), InsertResult::Done);
    constexpr int NoGroup = -1;
    struct Case {
        const char* what;
        int level;
        bool allAccess;
        int groupLevel;
        std::uint32_t groupMask, expected;
    } cases[] = {
        {"supervisor", Supervisor, false, NoGroup, 0, AllRights},
        {"no access", NoAccess, true, NoGroup, 0, 0},
        {"initial all access", Operator, true, NoGroup, 0, AllRights},
        {"initial no access", Operator, false, NoGroup, 0, 0},
        {"group's mask", Operator, false, Operator, 0b1010, 0b1010},
        {"group without access", Operator, false, NoAccess, 0xFF, 0},
        {"supervisor group", Operator, false, Supervisor, 0, AllRights},
    };
    int i = 0;
    // Each case has a login and, where it needs one, a group of its own, so no mask carries over.
    // The level decides before the mask: a group without access gives nothing in spite of 0xFF,
    // and a supervisor group gives everything with a mask of 0.
    for (const Case& c : cases) {
        const QString login = "op" + QString::number(i);
        int group = 0;
        if (c.groupLevel != NoGroup) {
            group = addGroup("group" + QString::number(i), c.groupLevel);
            ASSERT_EQ(ds_SetAccessEx(conn, admin, "Brw:Stock", group, c.groupMask), ChangeResult::Done);
        }
        ++i;
        ASSERT_EQ(add(login, c.level, group, {}, c.allAccess), InsertResult::Done) << c.what;
        const Handle h = signOn(login);
        ASSERT_NE(h, 0) << c.what;
        EXPECT_EQ(ds_Allowed(conn, h, "Brw:Stock"), c.expected) << c.what;
        // For the mask 0b1010 bits 1 and 3 are allowed, 0 and 31 are not.
        for (int bit : {0, 1, 3, 31})
            EXPECT_EQ(ds_Allowed(conn, h, "Brw:Stock", bit), ((c.expected >> bit) & 1) != 0)
                << c.what << " bit " << bit;
        // The mask has bits 0 to 31; a number outside them is refused even to those with all
        // rights.
        EXPECT_FALSE(ds_Allowed(conn, h, "Brw:Stock", 32));
        EXPECT_FALSE(ds_Allowed(conn, h, "Brw:Stock", -1));
    }
    EXPECT_EQ(ds_Allowed(conn, 0, "Brw:Stock"), 0u) << "nobody signed on";
}

TEST_F(AccessTest, theLastSupervisorCannotBeRemovedOrDemoted)
{
    ASSERT_EQ(add("boss", Supervisor), InsertResult::Done);
    const int boss = number("boss");
    // The set-up handle acts as a supervisor but is no stored operator, so it does not count and
    // boss is the last one.
    EXPECT_EQ(ds_DeleteUser(conn, admin, "boss"), DeleteResult::LastSupervisor);
    EXPECT_EQ(ds_ChangeUser(conn, admin, {"boss", 0, Operator, 0, "", ""}), ChangeResult::LastSupervisor);
    // A level can also be changed through LevelKey, so the rule has to hold on this way too.
    EXPECT_EQ(ds_SetAccessEx(conn, admin, LevelKey, boss, NoAccess), ChangeResult::LastSupervisor);
    EXPECT_EQ(ds_GetAccessEx(conn, admin, LevelKey, boss), unsigned(Supervisor));

    ASSERT_EQ(add("ann", Supervisor), InsertResult::Done);
    EXPECT_EQ(ds_ChangeUser(conn, admin, {"boss", 0, Operator, 0, "", ""}), ChangeResult::Done)
        << "with a second supervisor one may step down";
    // With boss stepped down, ann has become the last supervisor and is protected in turn.
    EXPECT_EQ(ds_DeleteUser(conn, admin, "ANN"), DeleteResult::LastSupervisor);

    // As a plain operator boss is no longer held by the rule on supervisors, so the refusal below
    // comes from the sign-on alone.
    const Handle boss2 = signOn("boss");
    ASSERT_NE(boss2, 0);
    EXPECT_EQ(ds_DeleteUser(conn, admin, "boss"), DeleteResult::InUse) << "boss is signed on";
    ds_Logout(boss2);
    EXPECT_EQ(ds_DeleteUser(conn, admin, "boss"), DeleteResult::Done);
    EXPECT_EQ(ds_DeleteUser(conn, admin, "boss"), DeleteResult::NotFound);
}

TEST_F(AccessTest, changingLoginAndPassword)
{
    ASSERT_EQ(add("boss", Supervisor), InsertResult::Done);
    ASSERT_EQ(add("dave", Operator, 0, "dave"), InsertResult::Done);
    const Handle h = signOn("boss");
    ASSERT_NE(h, 0);

    EXPECT_FALSE(ds_ChangeLoginEx(conn, h, "dave", "wrong"));
    EXPECT_EQ(ds_CurrentLogin(conn, h), "boss") << "a refused change keeps who was signed on";
    // The handle stays the same and only its operator changes, so the password changes below are
    // dave's and no longer those of boss.
    EXPECT_TRUE(ds_ChangeLoginEx(conn, h, "Dave", "dave")) << "the login is found in any case";
    EXPECT_EQ(ds_CurrentLogin(conn, h), "dave");
    EXPECT_EQ(ds_CurrentLevel(conn, h), Operator);
    EXPECT_FALSE(ds_ChangeLoginEx(conn, 0, "boss", "pw-boss")) << "only a signed-on handle changes hands";

    struct Case {
        const char* what;
        QString oldPw, newPw, verify;
        PasswordResult expected;
    } cases[] = {
        {"wrong old password", "Dave", "n3w-pass", "n3w-pass", PasswordResult::WrongPassword},
        {"verification differs", "dave", "n3w-pass", "n3w-pas", PasswordResult::Mismatch},
        {"blank new password", "dave", "  ", "  ", PasswordResult::Blank},
        {"accepted", "dave", "n3w-pass", "n3w-pass ", PasswordResult::Done},
        {"the old one is gone", "dave", "other", "other", PasswordResult::WrongPassword},
    };
    // The order matters: three refusals must leave the old password valid for the fourth case,
    // which replaces it, and the fifth then finds it gone. The fourth also shows that a trailing
    // blank in the verification does not count.
    for (const Case& c : cases) {
        const PasswordResult r = ds_ChangePasswordEx(conn, h, c.oldPw, c.newPw, c.verify);
        EXPECT_EQ(r, c.expected) << c.what;
        if (r != PasswordResult::Done) {
            EXPECT_FALSE(ds_KitMessage(messageId(r)).text.isEmpty()) << c.what;
        }
    }
    EXPECT_EQ(ds_LoginText(conn, "dave", "dave"), 0);
    EXPECT_NE(ds_LoginText(conn, "dave", "n3w-pass"), 0);
    EXPECT_EQ(ds_ChangePasswordEx(conn, admin, "", "x", "x"), PasswordResult::NotSignedOn)
        << "the set-up sign-on has no password to change";
}

TEST_F(AccessTest, refusedSignOnsWaitLongerAndLonger)
{
    ASSERT_EQ(add("boss", Supervisor), InsertResult::Done);
    // Gives the waits of n refused sign-ons in a row. They are those the fixture's clock was asked
    // for, and clearing first keeps earlier ones out.
    auto failTimes = [&](int n) {
        waits.clear();
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(ds_LoginText(conn, "boss", "guess"), 0);
        return waits;
    };

    const std::vector<milliseconds> first = failTimes(8);
    ASSERT_EQ(first.size(), 8u) << "every refusal waits";
    EXPECT_GE(first.front(), milliseconds(100));
    for (std::size_t i = 1; i < first.size(); ++i)
        EXPECT_GE(first[i], first[i - 1]);
    EXPECT_GT(first[3], first[0]) << "the wait grows";
    EXPECT_EQ(first[7], first[6]) << "up to a limit";
    EXPECT_LE(first.back(), milliseconds(10000));

    ASSERT_NE(signOn("boss"), 0);
    EXPECT_EQ(failTimes(1).front(), first.front()) << "a good sign-on starts the count again";
    // Four refusals raise the wait above its first length, so that falling back to it can be seen.
    failTimes(4);
    // Moves only the fixture's clock, just past the period after which refusals are forgotten.
    now += Session::quietPeriod + std::chrono::seconds(1);
    EXPECT_EQ(failTimes(1).front(), first.front()) << "so does a quiet while";
    failTimes(4);
    // The sign-on in the argument succeeds before the password is tried and so starts the count
    // again; the wrong old password is then the first refusal and waits as long as one.
    EXPECT_EQ(ds_ChangePasswordEx(conn, signOn("boss"), "guess", "a", "a"), PasswordResult::WrongPassword);
    EXPECT_EQ(waits.back(), first.front()) << "a wrong old password waits as well";
}

TEST_F(AccessTest, theKitWritesInsideTheCallersTransaction)
{
    {
        // The kit has to join a transaction already open on the connection. If it committed by
        // itself, the rollback would come too late and "temp" would stay.
        files::Transaction tx(conn);
        ASSERT_TRUE(tx.ok());
        ASSERT_EQ(add("temp"), InsertResult::Done);
        EXPECT_NE(number("temp"), 0);
        tx.rollback();
    }
    EXPECT_EQ(number("temp"), 0) << "the caller's rollback undid the kit's insert";
    EXPECT_EQ(ds_CountUsers(conn), 0);
}

TEST(ActionList, namesEachBitWhereItsActionSaysAndLeavesTheRestBlank)
{
    // The bits are given in no need of completeness: 32 fields come out, split keeps the blank
    // ones, and a name's place is its bit. Bit 32 lies beyond the mask and is dropped, or there
    // would be a field more.
    const QStringList names =
        actionList({{AccessBit, "Access"}, {4, "Print"}, {31, "Last"}, {32, "Beyond"}}).split(u'|');
    ASSERT_EQ(names.size(), 32);
    EXPECT_EQ(names[0], "Access");
    EXPECT_EQ(names[4], "Print");
    EXPECT_EQ(names[31], "Last");
    EXPECT_TRUE(names[1].isEmpty() && names[3].isEmpty() && names[30].isEmpty());
}
