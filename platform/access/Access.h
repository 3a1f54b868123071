#pragma once

// The access-control kit: operators with a login, a password and a level, user
// groups, sign-on under a handle, and 32-bit rights masks per window name and
// operator or group (bit 0: the window may open; the other bits: the window's
// actions in the order of its action list).
//
// Every call that reads or writes the kit's tables works on the caller's
// connection, inside the caller's transaction when one is open, so that an
// operator and the caller's own records are written together. The kit shows
// nothing itself: its messages come back as texts (ds_KitMessage).

#include "platform/access/Session.h"
#include "platform/files/Connection.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace accesskit {

enum Level : int { NoAccess = 0, Operator = 2, Supervisor = 3 };

inline constexpr std::uint32_t AllRights = 0xFFFFFFFFu;
// Bit 0 of every window's mask: the window may open.
inline constexpr int AccessBit = 0;

// One action of a window's rights mask, as the rights editor titles its column.
struct Action {
    int bit;
    const char* name;
};
// The action list a window hands the rights editor: the names of all 32 bits
// in bit order, "|" between them, a bit no action names left blank.
QString actionList(std::initializer_list<Action> actions);
// The key under which ds_GetAccessEx and ds_SetAccessEx read and write an entry's level.
inline constexpr const char* LevelKey = "Level";
// User groups get logins of their own, which start with this; an operator's may not.
inline constexpr QChar GroupLoginMark = u'#';

// One entry of ds_UsersEx: an operator or a user group.
struct UserEntry {
    static constexpr int IsGroup = -1;

    QString firstName; // a group's name
    QString lastName;
    QString login;
    int group = 0;  // the operator's group, 0 for none; IsGroup for a group itself
    int number = 0; // what rights and group memberships refer to

    bool isGroup() const { return group == IsGroup; }
};

// What ds_InsertUserEx adds. A group: group = UserEntry::IsGroup, its name in firstName.
struct NewUser {
    bool allAccess = true; // the rights on windows whose rights were never set
    int workGroup = 0;
    int level = Operator;
    int group = 0;
    QString login; // an operator's; a group's is given by the kit
    QString lastName;
    QString firstName;
    // An operator's first password, kept as its hash; an operator without
    // one is refused (NoPassword). A group has none.
    QString password;
};

// What ds_ChangeUser sets on the entry found by its login. A group keeps
// work group 0 and no group; its name is firstName.
struct UserChange {
    QString login;
    int workGroup = 0;
    int level = Operator;
    int group = 0;
    QString lastName;
    QString firstName;
};

enum class InsertResult {
    Done = 0,
    InvalidParameters = 1,
    WriteError = 2,
    Duplicate = 3,
    NotAllowed = 4,
    NoPassword = 5,
};
enum class ChangeResult {
    Done = 0,
    NotFound = 1,
    WriteError = 2,
    LastSupervisor = 3,
    InvalidParameters = 4,
    NotAllowed = 5,
};
enum class DeleteResult { Done = 0, NotFound = 1, LastSupervisor = 2, InUse = 3, Failed = 4, NotAllowed = 5 };
enum class PasswordResult { Done = 0, WrongPassword, Mismatch, Blank, NotSignedOn, WriteError };

struct KitMessage {
    QString caption;
    QString text;
};

// --- Start-up ------------------------------------------------------------

// Remembers the data folder a library announces (blank leaves it); the tables
// themselves are always in the caller's database.
void ds_SetPath(const QString& dataFolder = {});
// Creates the kit's tables when they are missing.
files::Status ds_CreSec(files::Connection& conn);
void ds_SetDefaultFont(const KitFont& font);
// The picture the kit's windows show; blank for none.
void ds_SetLogo(const QString& picture);

// --- Sign-on -------------------------------------------------------------

// The number of operators (groups not counted). A kit that cannot be read
// counts as having one, so that the sign-on prompt shows and nobody gets in unchecked.
int ds_CountUsers(files::Connection& conn);
// Signs an operator on and returns the new handle, 0 when refused. While the
// kit knows no operator, anyone is signed on with every right. A refusal
// answers only after a wait that grows with the refusals in a row. The caller
// blanks its copy of the password as soon as this returns.
Handle ds_LoginText(files::Connection& conn, const QString& login, const QString& password);
// Puts another operator under the same handle; when refused, whoever was
// signed on stays (and the refusal waits as above).
bool ds_ChangeLoginEx(files::Connection& conn, Handle h, const QString& login, const QString& password);
// Changes the signed-on operator's password; every result but Done has a
// message (messageId). A wrong old password waits as a refused sign-on does.
PasswordResult ds_ChangePasswordEx(files::Connection& conn, Handle h, const QString& oldPassword,
                                   const QString& newPassword, const QString& verifyPassword);
void ds_Logout(Handle h);

// --- The signed-on operator ----------------------------------------------

// First and last name; blank when nobody in particular is signed on.
QString ds_CurrentName(files::Connection& conn, Handle h);
// NoAccess for a handle that is not signed on or whose operator was removed.
int ds_CurrentLevel(files::Connection& conn, Handle h);
QString ds_CurrentLogin(files::Connection& conn, Handle h);
// 0 when no operator is signed on under the handle.
int ds_CurrentOperatorNumber(Handle h);

// --- Rights --------------------------------------------------------------

// The rights mask of the handle's operator on a window. A supervisor has every
// right and an operator of level NoAccess none; an operator holds a bit when
// its own mask or its group's has it (a group of level NoAccess gives none, of
// level Supervisor every one). A mask never set is the entry's initial access.
std::uint32_t ds_Allowed(files::Connection& conn, Handle h, const QString& window);
// One bit of that mask (0: the window may open).
bool ds_Allowed(files::Connection& conn, Handle h, const QString& window, int bit);

// The caption and text of one of the kit's messages ("AccessRestricted",
// "AccessRestrictedLevel", "LoginRefused", ...); blank for an unknown id.
KitMessage ds_KitMessage(const QString& id);
// The message that explains a refused password change.
QString messageId(PasswordResult r);

// --- Operators, groups and rights ------------------------------------------
// Reads need a signed-on handle; writes a supervisor's (else NotAllowed).

// Every operator and group, in the order they were added.
std::vector<UserEntry> ds_UsersEx(files::Connection& conn, Handle h);
// The mask an entry itself holds on a window (not its group's), or with
// LevelKey its level; 0 for an unknown entry.
std::uint32_t ds_GetAccessEx(files::Connection& conn, Handle h, const QString& key, int number);
// Stores an entry's mask on a window; with LevelKey its level, under the
// same guard as ds_ChangeUser.
ChangeResult ds_SetAccessEx(files::Connection& conn, Handle h, const QString& key, int number, std::uint32_t mask);
int ds_GetWorkGroup(files::Connection& conn, Handle h, int number);
// Adds an operator or a group. Logins are unique without regard to case, and
// group names likewise; the first operator is made a supervisor whatever its level.
InsertResult ds_InsertUserEx(files::Connection& conn, Handle h, const NewUser& user);
// The last supervisor cannot be demoted.
ChangeResult ds_ChangeUser(files::Connection& conn, Handle h, const UserChange& change);
// Removes an entry and its rights; a removed group's operators are left
// without a group. The last supervisor cannot be removed, nor an operator
// signed on in this program.
DeleteResult ds_DeleteUser(files::Connection& conn, Handle h, const QString& login);

} // namespace accesskit
