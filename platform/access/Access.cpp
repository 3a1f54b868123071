/*
 * Keeps operators, groups and their window rights in two tables, and decides who is signed on and
 * what they may do. ds_LoginText gives out a handle, which later calls pass back; the Session
 * singleton turns it into a sign-on, and the operator's record is then read again from the table,
 * so changes there count at the next call. Functions that work on records build their own Tables
 * with private buffers. Those that change records run inside a Change, and the ones that manage
 * other entries first require a supervisor.
 */
#include "platform/access/Access.h"

#include "platform/access/Password.h"
#include "platform/access/SecurityTables.h"
#include "platform/files/FileManager.h"
#include "platform/files/Posting.h"

#include <QStringList>

#include <optional>

namespace accesskit {

namespace {

// Operators and groups share the User table and its numbers. A fetch can return either, so code
// that needs one sort tests Kind afterwards.
constexpr int OperatorKind = 0;
constexpr int GroupKind = -1;

using files::Level::Benign;

// Used both when a login is stored and when it is looked up, and the two must agree: " Anna " and
// "ANNA" both become "anna".
QString foldLogin(const QString& login)
{
    return login.trimmed().toCaseFolded();
}

// Tested before a level is narrowed to the stored 8 bits, so a larger number cannot wrap round
// into a valid level.
bool validLevel(int level)
{
    return level == NoAccess || level == Operator || level == Supervisor;
}

// Under this one key, ds_GetAccessEx and ds_SetAccessEx treat the value as the entry's level and
// not as a mask of window rights.
bool isLevelKey(const QString& key)
{
    return key.trimmed().compare(QLatin1String(LevelKey), Qt::CaseInsensitive) == 0;
}

// The trim also removes the joining blank when one of the names is empty.
QString fullName(const User& u)
{
    return (u.FirstName.qstr() + u' ' + u.LastName.qstr()).trimmed();
}

// One call's record buffers and file managers on the kit's tables.
class Tables {
    files::Connection& conn_;

public:
    explicit Tables(files::Connection& conn) : conn_(conn) {}

    // Has to succeed before any of the fetches below. The rights table is not tried when the users
    // table fails.
    bool open() { return users.tryOpen() == Benign && rights.tryOpen() == Benign; }

    // Leaves the entry in USR, and overwrites USR even when nothing is found. Numbers of 0 or less
    // never match, which suits GroupNo, where 0 means no group.
    bool byNumber(int number)
    {
        User::table().clear(USR);
        USR.Number = number;
        return number > 0 && users.tryFetch(User::Number_Key) == Benign;
    }

    // Searches by the folded login and refuses a blank one without a fetch. Groups have logins too
    // and can be found here.
    bool byLogin(const QString& login)
    {
        const QString fold = foldLogin(login);
        User::table().clear(USR);
        USR.LoginFold = fold;
        return !fold.isEmpty() && users.tryFetch(User::Login_Key) == Benign;
    }

    // Window and number are set before the fetch, so after a miss ds_SetAccessEx can insert a new
    // right from the same buffer.
    bool rightOf(const QString& window, int number)
    {
        Right::table().clear(RGT);
        RGT.Window = window.trimmed();
        RGT.Number = number;
        return rights.tryFetch(Right::Entry_Key) == Benign;
    }

    // The mask an entry holds itself: the stored one, else its initial access.
    std::uint32_t ownMask(const User& entry, const QString& window)
    {
        // A stored mask of 0 still counts as stored: it denies the window even to an entry with
        // AllAccess.
        if (rightOf(window, entry.Number))
            return static_cast<std::uint32_t>(RGT.Mask);
        return entry.AllAccess ? AllRights : 0;
    }

    // What an operator holds on a window, its group's rights included.
    std::uint32_t effectiveMask(const User& op, const QString& window)
    {
        // Supervisors hold everything, whatever masks are stored for them. Levels other than
        // Operator hold nothing, not even through a group.
        if (op.Level == Supervisor)
            return AllRights;
        if (op.Level != Operator)
            return 0;
        // A group can only add rights: an own mask of 0011 and a group mask of 0100 give 0111. The
        // group lookup overwrites USR, so op must be a copy and not USR itself.
        std::uint32_t mask = ownMask(op, window);
        if (op.GroupNo > 0 && byNumber(op.GroupNo) && USR.Kind == GroupKind) {
            const User group = USR;
            // This widens window rights only. ds_CurrentLevel looks at the operator's own level,
            // so members of a supervisor group do not become supervisors.
            if (group.Level == Supervisor)
                mask = AllRights;
            else if (group.Level == Operator)
                mask |= ownMask(group, window);
        }
        return mask;
    }

    // Operators, or supervisors among them; -1 when the table cannot be read.
    int countOperators(bool supervisorsOnly)
    {
        // Rows with _draft set are left out of the count.
        std::string sql = "SELECT COUNT(*) FROM " + User::table().sqlName() + " WHERE \"Kind\" = ? AND \"_draft\" = 0";
        if (supervisorsOnly)
            sql += " AND \"Level\" = ?";
        files::Statement s = conn_.prepare(files::Store::Data, sql);
        if (!s.valid())
            return -1;
        s.bindInt(1, OperatorKind);
        if (supervisorsOnly)
            s.bindInt(2, Supervisor);
        // COUNT yields a row even for an empty table, so any other step result is a failure and
        // must not be read as zero.
        return s.step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
    }

    // Compares without regard to case. The except number lets a group be saved under the name it
    // already has; a new group passes 0.
    bool groupNamed(const QString& name, int except)
    {
        files::View v(conn_, User::table(), &User::Number_Key.get());
        User u;
        while (v.next(u) == files::Status::Ok)
            if (u.Kind == GroupKind && u.Number != except &&
                u.FirstName.qstr().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Leaves the looked-up entry in USR, so a caller in the middle of a change must put its own
    // record back.
    bool isGroup(int number) { return number > 0 && byNumber(number) && USR.Kind == GroupKind; }

    // Removes what refers to an entry: its rights and, for a group, its memberships.
    bool removeReferences(int number)
    {
        // Runs inside the caller's posting. A statement that matches no row also ends in
        // SQLITE_DONE, so an entry without rights or members is no failure.
        files::Statement r =
            conn_.prepare(files::Store::Data, "DELETE FROM " + Right::table().sqlName() + " WHERE \"Number\" = ?");
        if (!r.valid())
            return false;
        r.bindInt(1, number);
        if (r.step() != SQLITE_DONE)
            return false;
        // This statement goes past the file manager, so it raises the row version itself.
        files::Statement m = conn_.prepare(files::Store::Data, "UPDATE " + User::table().sqlName() +
                                                                   " SET \"GroupNo\" = 0, \"_rowver\" = \"_rowver\" + 1"
                                                                   " WHERE \"GroupNo\" = ?");
        if (!m.valid())
            return false;
        m.bindInt(1, number);
        return m.step() == SQLITE_DONE;
    }

    // The operator a password belongs to, checked with the same work whether
    // or not the login exists.
    std::optional<Session::SignOn> check(const QString& login, const QString& password)
    {
        if (byLogin(login) && USR.Kind == OperatorKind) {
            // The sign-on carries both the number and the folded login; operatorOf later needs
            // both to match.
            if (verifyPassword(USR.PassHash.str(), password))
                return Session::SignOn{USR.Number, USR.LoginFold.qstr(), false};
            return std::nullopt;
        }
        verifyPassword(Session::instance().decoyHash(), password);
        return std::nullopt;
    }

    // The file managers below work on these two buffers, so each fetch replaces what was there;
    // copy a record that must survive another lookup. They are declared first because members are
    // built in this order and the managers are given references to them.
    User USR;
    Right RGT;
    files::FileManager users{conn_, User::table(), USR};
    files::FileManager rights{conn_, Right::table(), RGT};
};

// The signed-on operator of a handle, read afresh.
std::optional<User> operatorOf(Tables& t, const Session::SignOn& who)
{
    // The number alone is not enough: an entry that is gone, is a group or has another login by
    // now counts as nobody. An unrestricted sign-on has no record, so callers that allow it test
    // for it first.
    if (who.unrestricted || !t.byNumber(who.number) || t.USR.Kind != OperatorKind ||
        t.USR.LoginFold.qstr() != who.login)
        return std::nullopt;
    return t.USR;
}

bool isSupervisor(files::Connection& conn, Handle h)
{
    // Reads the level from the table at each call, so a demoted supervisor is refused the next
    // time.
    return ds_CurrentLevel(conn, h) == Supervisor;
}

bool signedOn(Handle h)
{
    return Session::instance().find(h).has_value();
}

// The level guard shared by ds_ChangeUser and ds_SetAccessEx: run inside their transaction.
bool demotesLastSupervisor(Tables& t, const User& entry, int newLevel)
{
    // With two supervisors one may go; with one the change is refused. A failed count gives -1,
    // which is also at most 1, so an unreadable table refuses the change as well. The count comes
    // last and runs only when a supervisor would lose the level.
    return entry.Kind == OperatorKind && entry.Level == Supervisor && newLevel != Supervisor &&
           t.countOperators(true) <= 1;
}

// A change of the security tables as one posting; the kit's callers say what went wrong.
struct Change {
    files::Posting p;
    explicit Change(files::Connection& conn, Tables& t) : p(conn, files::Posting::Reports::Silent)
    {
        // Both tables have to be named before begin, whichever of them the change then writes.
        p.writes(t.users).writes(t.rights);
    }
    bool begin() { return p.begin(); }
    // Commits; false when it was rolled back.
    bool commit()
    {
        const files::PostResult r = p.end();
        return r && p.ok();
    }
    // Rolls back: the step failed.
    bool fail()
    {
        // Refusing only marks the posting; the end inside commit then undoes it, and the result is
        // false.
        p.refuse();
        return commit();
    }
};

ChangeResult commitChange(Change& c, bool written)
{
    // Ends the posting on either path, so callers return this result directly and must not commit
    // again.
    return (written ? c.commit() : c.fail()) ? ChangeResult::Done : ChangeResult::WriteError;
}

} // namespace

// --- Start-up ------------------------------------------------------------

void ds_SetPath(const QString& dataFolder)
{
    // A blank folder keeps the one already set.
    if (!dataFolder.isEmpty())
        Session::instance().setFolder(dataFolder);
}

files::Status ds_CreSec(files::Connection& conn)
{
    // The rights table is tried only once the users table is there, so the first failure is the
    // one returned.
    files::Status st = conn.ensureTable(User::table());
    return st == files::Status::Ok ? conn.ensureTable(Right::table()) : st;
}

void ds_SetDefaultFont(const KitFont& font)
{
    Session::instance().setFont(font);
}

void ds_SetLogo(const QString& picture)
{
    Session::instance().setLogo(picture);
}

// --- Sign-on -------------------------------------------------------------

int ds_CountUsers(files::Connection& conn)
{
    Tables t(conn);
    const int n = t.open() ? t.countOperators(false) : -1;
    // A failed read counts as 1 and not 0, so that an unreadable table is not taken for one
    // without operators.
    return n < 0 ? 1 : n;
}

// Returns 0 when nobody was signed on, whether the login was refused or the tables could not be
// read.
Handle ds_LoginText(files::Connection& conn, const QString& login, const QString& password)
{
    Session& session = Session::instance();
    Tables t(conn);
    if (!t.open())
        return 0;
    const int operators = t.countOperators(false);
    if (operators < 0)
        return 0;
    // Without operators there is nobody to check against. The sign-on is unrestricted, with number
    // 0 and no login, and ranks as Supervisor, which allows the first operator to be entered.
    if (operators == 0)
        return session.open({0, {}, true});
    if (std::optional<Session::SignOn> who = t.check(login, password)) {
        session.accepted();
        return session.open(*who);
    }
    session.refused();
    return 0;
}

// The new operator takes over the existing handle, so code that holds it needs no new one. A
// refused login leaves the handle with the operator it had.
bool ds_ChangeLoginEx(files::Connection& conn, Handle h, const QString& login, const QString& password)
{
    Session& session = Session::instance();
    Tables t(conn);
    if (!signedOn(h) || !t.open())
        return false;
    if (std::optional<Session::SignOn> who = t.check(login, password)) {
        session.accepted();
        return session.rebind(h, *who);
    }
    session.refused();
    return false;
}

PasswordResult ds_ChangePasswordEx(files::Connection& conn, Handle h, const QString& oldPassword,
                                   const QString& newPassword, const QString& verifyPassword)
{
    Session& session = Session::instance();
    std::optional<Session::SignOn> who = session.find(h);
    Tables t(conn);
    if (!who || !t.open())
        return PasswordResult::NotSignedOn;
    std::optional<User> op = operatorOf(t, *who);
    if (!op)
        return PasswordResult::NotSignedOn;
    // The namespace is needed here: the parameter verifyPassword hides the function of that name.
    if (!accesskit::verifyPassword(op->PassHash.str(), oldPassword)) {
        session.refused();
        return PasswordResult::WrongPassword;
    }
    session.accepted();
    // Two blank entries are equal, so they pass this test and are caught by the next one as Blank.
    if (files::clip(newPassword) != files::clip(verifyPassword))
        return PasswordResult::Mismatch;
    if (newPassword.trimmed().isEmpty())
        return PasswordResult::Blank;
    // Hashed before the transaction, which then stays short.
    const std::string hash = hashPassword(newPassword, session.hashCost());
    if (hash.empty())
        return PasswordResult::WriteError;
    Change change(conn, t);
    // The record is fetched again inside the transaction, so the new hash goes into the row as it
    // is now and not into the copy read before hashing.
    if (!change.begin() || !t.byNumber(op->Number))
        return PasswordResult::WriteError;
    t.USR.PassHash = hash;
    if (t.users.tryUpdate() != Benign ? change.fail() : !change.commit())
        return PasswordResult::WriteError;
    return PasswordResult::Done;
}

void ds_Logout(Handle h)
{
    Session::instance().close(h);
}

// --- The signed-on operator ----------------------------------------------

QString ds_CurrentName(files::Connection& conn, Handle h)
{
    std::optional<Session::SignOn> who = Session::instance().find(h);
    Tables t(conn);
    if (!who || !t.open())
        return {};
    std::optional<User> op = operatorOf(t, *who);
    return op ? fullName(*op) : QString();
}

// Anything that prevents an answer, such as an unknown handle, an unreadable table or a deleted
// operator, comes out as NoAccess.
int ds_CurrentLevel(files::Connection& conn, Handle h)
{
    std::optional<Session::SignOn> who = Session::instance().find(h);
    if (!who)
        return NoAccess;
    if (who->unrestricted)
        return Supervisor;
    Tables t(conn);
    if (!t.open())
        return NoAccess;
    std::optional<User> op = operatorOf(t, *who);
    return op ? int(op->Level) : NoAccess;
}

QString ds_CurrentLogin(files::Connection& conn, Handle h)
{
    std::optional<Session::SignOn> who = Session::instance().find(h);
    Tables t(conn);
    if (!who || !t.open())
        return {};
    std::optional<User> op = operatorOf(t, *who);
    // The login as it was entered, not the folded form kept in the sign-on.
    return op ? op->Login.qstr() : QString();
}

// Reads no table. An unrestricted sign-on gives 0, the same as an unknown handle.
int ds_CurrentOperatorNumber(Handle h)
{
    std::optional<Session::SignOn> who = Session::instance().find(h);
    return who ? who->number : 0;
}

// --- Rights --------------------------------------------------------------

std::uint32_t ds_Allowed(files::Connection& conn, Handle h, const QString& window)
{
    std::optional<Session::SignOn> who = Session::instance().find(h);
    // A blank window name is refused before the unrestricted case, so it yields no rights for any
    // sign-on.
    if (!who || window.trimmed().isEmpty())
        return 0;
    if (who->unrestricted)
        return AllRights;
    Tables t(conn);
    if (!t.open())
        return 0;
    std::optional<User> op = operatorOf(t, *who);
    return op ? t.effectiveMask(*op, window) : 0;
}

bool ds_Allowed(files::Connection& conn, Handle h, const QString& window, int bit)
{
    // With a mask of 0110, bit 2 gives 1 and bit 3 gives 0. The range is tested first, because
    // shifting a 32-bit value by a negative count or by 32 and more is undefined.
    return bit >= 0 && bit < 32 && ((ds_Allowed(conn, h, window) >> bit) & 1u) != 0;
}

KitMessage ds_KitMessage(const QString& id)
{
    // Texts are converted with fromLatin1, so they have to stay within Latin-1. An id that is not
    // listed yields an empty message.
    static const struct {
        const char* id;
        const char* caption;
        const char* text;
    } messages[] = {
        {"AccessRestricted", "Access Restricted",
         "You do not have access to this part of the program. Please ask your supervisor."},
        {"AccessRestrictedLevel", "Access Restricted", "Only a supervisor may do this."},
        {"LoginRefused", "Log In", "The login or the password is not correct."},
        {"PasswordWrong", "Change Password", "The old password is not correct."},
        {"PasswordMismatch", "Change Password", "The new password and its verification are not the same."},
        {"PasswordBlank", "Change Password", "The new password cannot be blank."},
        {"PasswordNeeded", "Update User...", "A new user needs a password to sign on with."},
        {"NotSignedOn", "Access Restricted", "Nobody is signed on."},
        {"WriteError", "Access Control", "The change could not be saved. Please try again."},
    };
    for (const auto& m : messages)
        if (id.trimmed().compare(QLatin1String(m.id), Qt::CaseInsensitive) == 0)
            return {QString::fromLatin1(m.caption), QString::fromLatin1(m.text)};
    return {};
}

QString messageId(PasswordResult r)
{
    // The ids must match the table in ds_KitMessage. There is no default label, so a compiler with
    // that warning on points out a result added without its case.
    switch (r) {
    case PasswordResult::Done:
        return {};
    case PasswordResult::WrongPassword:
        return QStringLiteral("PasswordWrong");
    case PasswordResult::Mismatch:
        return QStringLiteral("PasswordMismatch");
    case PasswordResult::Blank:
        return QStringLiteral("PasswordBlank");
    case PasswordResult::NotSignedOn:
        return QStringLiteral("NotSignedOn");
    case PasswordResult::WriteError:
        return QStringLiteral("WriteError");
    }
    return {};
}

// --- Operators, groups and rights ------------------------------------------

std::vector<UserEntry> ds_UsersEx(files::Connection& conn, Handle h)
{
    std::vector<UserEntry> out;
    Tables t(conn);
    if (!signedOn(h) || !t.open())
        return out;
    files::View v(conn, User::table(), &User::Number_Key.get());
    User u;
    // Groups carry IsGroup where operators carry the number of their group, so one list can show
    // both.
    while (v.next(u) == files::Status::Ok)
        out.push_back({u.FirstName.qstr(), u.LastName.qstr(), u.Login.qstr(),
                       u.Kind == GroupKind ? UserEntry::IsGroup : int(u.GroupNo), int(u.Number)});
    return out;
}

std::uint32_t ds_GetAccessEx(files::Connection& conn, Handle h, const QString& key, int number)
{
    Tables t(conn);
    if (!signedOn(h) || !t.open() || !t.byNumber(number))
        return 0;
    const User entry = t.USR;
    if (isLevelKey(key))
        return entry.Level;
    // Only what the entry holds itself, without its group's rights and without the full rights of
    // a supervisor. ds_Allowed gives the effective mask.
    return key.trimmed().isEmpty() ? 0 : t.ownMask(entry, key);
}

ChangeResult ds_SetAccessEx(files::Connection& conn, Handle h, const QString& key, int number, std::uint32_t mask)
{
    if (!isSupervisor(conn, h))
        return ChangeResult::NotAllowed;
    const bool level = isLevelKey(key);
    // For the level key the mask argument carries the level, so it has to be one of the valid
    // ones.
    if (key.trimmed().isEmpty() || (level && !validLevel(int(mask))))
        return ChangeResult::InvalidParameters;
    Tables t(conn);
    if (!t.open())
        return ChangeResult::WriteError;
    Change change(conn, t);
    if (!change.begin())
        return ChangeResult::WriteError;
    if (!t.byNumber(number))
        return ChangeResult::NotFound;
    if (level) {
        // Checked inside the posting, so the count and the update belong to one transaction.
        if (demotesLastSupervisor(t, t.USR, int(mask)))
            return ChangeResult::LastSupervisor;
        t.USR.Level = files::UInt8(mask);
        return commitChange(change, t.users.tryUpdate() == Benign);
    }
    // Decides between update and insert, which keeps one right for each window and number. The
    // mask is stored signed with the same bits: all 32 set are stored as -1, and ownMask casts
    // them back.
    const bool stored = t.rightOf(key, number);
    t.RGT.Mask = static_cast<std::int32_t>(mask);
    return commitChange(change, (stored ? t.rights.tryUpdate() : t.rights.tryInsert()) == Benign);
}

int ds_GetWorkGroup(files::Connection& conn, Handle h, int number)
{
    Tables t(conn);
    if (!signedOn(h) || !t.open() || !t.byNumber(number))
        return 0;
    return t.USR.WorkGroup;
}

InsertResult ds_InsertUserEx(files::Connection& conn, Handle h, const NewUser& user)
{
    if (!isSupervisor(conn, h))
        return InsertResult::NotAllowed;
    // The group field has two uses: IsGroup asks for a new group, while a positive number puts a
    // new operator into that group.
    const bool group = user.group == UserEntry::IsGroup;
    const QString login = user.login.trimmed();
    // A group is known by its first name and so needs one. An operator's login may not begin with
    // the group mark, because it could then equal a login made for a group.
    if (!validLevel(user.level) || (group && user.firstName.trimmed().isEmpty()) ||
        (!group && (login.isEmpty() || login.startsWith(GroupLoginMark))))
        return InsertResult::InvalidParameters;
    // Hashed before the transaction, which then stays short.
    std::string hash;
    if (!group) {
        // No password the program knows of beforehand: the login would be one anybody can guess.
        if (user.password.trimmed().isEmpty())
            return InsertResult::NoPassword;
        hash = hashPassword(user.password, Session::instance().hashCost());
        if (hash.empty())
            return InsertResult::WriteError;
    }
    Tables t(conn);
    if (!t.open())
        return InsertResult::WriteError;
    Change change(conn, t);
    if (!change.begin())
        return InsertResult::WriteError;
    // Other values, negative ones included, mean no group.
    const int member = !group && user.group > 0 ? user.group : 0;
    if (member && !t.isGroup(member))
        return InsertResult::InvalidParameters;
    // Groups clash by name and operators by folded login.
    if (group ? t.groupNamed(user.firstName, 0) : t.byLogin(login))
        return InsertResult::Duplicate;
    // The count decides the level below: the first operator becomes Supervisor even when a lower
    // level was asked for. Groups skip the count, and their 0 has no effect there.
    const int operators = group ? 0 : t.countOperators(false);
    if (operators < 0)
        return InsertResult::WriteError;

    // The lookups above used the same buffer, so it is cleared to keep fields of another entry out
    // of the new one.
    User::table().clear(t.USR);
    t.USR.Kind = group ? GroupKind : OperatorKind;
    t.USR.Login = login;
    t.USR.LoginFold = foldLogin(login);
    t.USR.FirstName = user.firstName.trimmed();
    t.USR.LastName = user.lastName.trimmed();
    // While operators exist one of them is a supervisor, or nobody could keep them.
    t.USR.Level = files::UInt8(!group && operators == 0 ? int(Supervisor) : user.level);
    t.USR.AllAccess = user.allAccess ? 1 : 0;
    t.USR.GroupNo = member;
    t.USR.WorkGroup = group ? 0 : user.workGroup;
    t.USR.PassHash = hash;
    // The status separates a key already in the table, reported as Duplicate, from other write
    // failures.
    if (t.users.tryInsert() != Benign)
        return t.users.status() == files::Status::DupKey ? InsertResult::Duplicate : InsertResult::WriteError;
    if (group) {
        // A group's login comes from its number, which the insert has just given.
        t.USR.Login = QString(GroupLoginMark) + QString::number(t.USR.Number);
        // Number 7 gives the mark followed by 7. Folding it as well lets byLogin find the group,
        // which ds_ChangeUser and ds_DeleteUser depend on.
        t.USR.LoginFold = foldLogin(t.USR.Login.qstr());
        if (t.users.tryUpdate() != Benign)
            return InsertResult::WriteError;
    }
    return change.commit() ? InsertResult::Done : InsertResult::WriteError;
}

// The login only selects the entry. It stays as it is, and so do the password and the AllAccess
// flag.
ChangeResult ds_ChangeUser(files::Connection& conn, Handle h, const UserChange& change)
{
    if (!isSupervisor(conn, h))
        return ChangeResult::NotAllowed;
    if (!validLevel(change.level))
        return ChangeResult::InvalidParameters;
    Tables t(conn);
    if (!t.open())
        return ChangeResult::WriteError;
    Change posting(conn, t);
    if (!posting.begin())
        return ChangeResult::WriteError;
    if (!t.byLogin(change.login))
        return ChangeResult::NotFound;
    const User entry = t.USR;
    const bool group = entry.Kind == GroupKind;
    const int member = !group && change.group > 0 ? change.group : 0;
    // Passing the group's own number keeps it from clashing with itself when its name is
    // unchanged.
    if (group && (change.firstName.trimmed().isEmpty() || t.groupNamed(change.firstName, entry.Number)))
        return ChangeResult::InvalidParameters;
    if (member && !t.isGroup(member))
        return ChangeResult::InvalidParameters;
    if (demotesLastSupervisor(t, entry, change.level))
        return ChangeResult::LastSupervisor;

    // isGroup may have loaded the group's record into USR; without this the update would write the
    // operator's values over the group.
    t.USR = entry;
    t.USR.FirstName = change.firstName.trimmed();
    t.USR.LastName = change.lastName.trimmed();
    t.USR.Level = files::UInt8(change.level);
    t.USR.GroupNo = member;
    t.USR.WorkGroup = group ? 0 : change.workGroup;
    return commitChange(posting, t.users.tryUpdate() == Benign);
}

DeleteResult ds_DeleteUser(files::Connection& conn, Handle h, const QString& login)
{
    if (!isSupervisor(conn, h))
        return DeleteResult::NotAllowed;
    Tables t(conn);
    if (!t.open())
        return DeleteResult::Failed;
    Change change(conn, t);
    if (!change.begin())
        return DeleteResult::Failed;
    if (!t.byLogin(login))
        return DeleteResult::NotFound;
    const User entry = t.USR;
    // A deletion counts as a drop to NoAccess, so the last supervisor cannot be deleted either.
    if (demotesLastSupervisor(t, entry, NoAccess))
        return DeleteResult::LastSupervisor;
    // Sign-ons are held by the session and not in the tables, so this is asked separately. Groups
    // cannot sign on.
    if (entry.Kind == OperatorKind && Session::instance().isSignedOn(entry.Number))
        return DeleteResult::InUse;
    t.USR = entry;
    // Rights and memberships go before the entry itself, and the commit below makes all of it
    // permanent together. No right is then left behind for a number that no longer exists.
    if (!t.removeReferences(entry.Number) || t.users.tryDeleteRecord() != Benign)
        return DeleteResult::Failed;
    return change.commit() ? DeleteResult::Done : DeleteResult::Failed;
}

QString actionList(std::initializer_list<Action> actions)
{
    // The position in the list is the bit, so unused bits keep an empty place. View at bit 0 and
    // Edit at bit 2 give "View||Edit" and 29 more bars. Bits outside 0 to 31 are skipped, and a
    // repeated bit keeps its last name.
    QStringList names(32);
    for (const Action& a : actions)
        if (a.bit >= 0 && a.bit < 32)
            names[a.bit] = QString::fromUtf8(a.name);
    return names.join(u'|');
}

} // namespace accesskit
