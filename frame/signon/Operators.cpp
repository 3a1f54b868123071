/*
 * Turns the access kit's entries into list rows and form fields, and carries out what the forms
 * ask for. Operators and groups live in one set of kit entries, told apart by isGroup(), and a
 * group keeps its name in firstName. Reads go through ds_UsersEx, with level and work group
 * fetched per entry by number; changes and deletes find their entry by login. Kit results become
 * an Outcome, where an empty message means success, so each failure needs a text. Only
 * insertOperator writes outside the kit, and it joins both writes in a transaction.
 */
#include "frame/signon/Operators.h"

#include <algorithm>

namespace signon {

namespace {

using accesskit::ChangeResult;
using accesskit::DeleteResult;
using accesskit::InsertResult;

// The level is kept as an access value under LevelKey, so it takes a call of its own for each
// entry.
int levelOf(files::Connection& conn, accesskit::Handle h, int number)
{
    return int(accesskit::ds_GetAccessEx(conn, h, QLatin1String(accesskit::LevelKey), number));
}

QString kitText(const char* id)
{
    return accesskit::ds_KitMessage(QString::fromLatin1(id)).text;
}

QString writeError(const QString& why)
{
    return QStringLiteral("Error Writing Record: ") + why;
}

// Gives each result of the kit its text; the group flag changes only the wording for a duplicate.
// insertOperator commits on an empty message, so a failure must never map to one.
Outcome insertMessage(InsertResult r, bool group)
{
    switch (r) {
    case InsertResult::Done:
        return {};
    case InsertResult::InvalidParameters:
        return {QStringLiteral("Invalid Parameters calling ds_InsertUserEx")};
    case InsertResult::WriteError:
        return {writeError(kitText("WriteError"))};
    case InsertResult::Duplicate:
        return {group ? QStringLiteral("A user group of this name already exists")
                      : QStringLiteral("This login code is already in use")};
    case InsertResult::NotAllowed:
        return {kitText("AccessRestrictedLevel")};
    case InsertResult::NoPassword:
        return {kitText("PasswordNeeded")};
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new result is left out of the switch.
    return {writeError(kitText("WriteError"))};
}

Outcome changeMessage(ChangeResult r)
{
    switch (r) {
    case ChangeResult::Done:
        return {};
    case ChangeResult::NotFound:
        return {QStringLiteral("Operator Not Found")};
    case ChangeResult::WriteError:
        return {writeError(kitText("WriteError"))};
    case ChangeResult::LastSupervisor:
        return {QStringLiteral("Can't change the level of the last supervisor")};
    case ChangeResult::InvalidParameters:
        return {QStringLiteral("Invalid Parameters calling ds_ChangeUser")};
    case ChangeResult::NotAllowed:
        return {kitText("AccessRestrictedLevel")};
    }
    return {writeError(kitText("WriteError"))};
}

} // namespace

QString levelText(int level)
{
    switch (level) {
    case accesskit::Supervisor:
        return QStringLiteral("Supervisor");
    case accesskit::Operator:
        return QStringLiteral("Operator");
    // Any number other than the two above reads as "No Access", not just the kit's own value for
    // it.
    default:
        return QStringLiteral("No Access");
    }
}

// Splits the kit's entries into the two lists after a single sort. Sorting by first name orders
// groups as well, since their name is held there; entries whose names differ only in case keep the
// kit's order.
Listing listEntries(files::Connection& conn, accesskit::Handle h)
{
    Listing out;
    std::vector<accesskit::UserEntry> entries = accesskit::ds_UsersEx(conn, h);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.firstName.compare(b.firstName, Qt::CaseInsensitive) < 0;
    });
    out.total = int(entries.size());
    // A group number that names no group stays as it is.
    auto groupName = [&entries](int number) {
        for (const auto& e : entries)
            if (e.isGroup() && e.number == number)
                return files::clip(e.firstName);
        // An operator in group 7 shows "7" when no group has that number.
        return QString::number(number);
    };
    for (const auto& e : entries) {
        const QString level = levelText(levelOf(conn, h, e.number));
        if (e.isGroup()) {
            // The values follow GroupRow's member order, with level before login. Both are
            // strings, so swapping them would still compile. A name of 20 characters plus " Group"
            // makes 26 and fits the 30.
            out.groups.push_back(
                {(files::clip(e.firstName) + QStringLiteral(" Group")).left(30), level, e.login, e.number});
            continue;
        }
        OperatorRow r;
        r.name = (files::clip(e.firstName) + u' ' + e.lastName).left(30);
        r.login = e.login;
        r.level = level;
        // Only a number above 0 is a membership; 0 or less shows as blank.
        r.userGroup = e.group > 0 ? groupName(e.group) : QString();
        r.workGroup = accesskit::ds_GetWorkGroup(conn, h, e.number);
        r.number = e.number;
        out.operators.push_back(std::move(r));
    }
    return out;
}

bool kitHasNoOperator(files::Connection& conn)
{
    return accesskit::ds_CountUsers(conn) == 0;
}

// "None" is always first, whatever the kit returns, because the form falls back to index 0. The
// groups follow in the kit's order, not sorted.
std::vector<std::pair<QString, int>> groupChoices(files::Connection& conn, accesskit::Handle h)
{
    std::vector<std::pair<QString, int>> out{{QStringLiteral("None"), 0}};
    for (const auto& e : accesskit::ds_UsersEx(conn, h))
        if (e.isGroup())
            out.emplace_back(files::clip(e.firstName), e.number);
    return out;
}

// Finds the operator without regard to case or to blanks around the given login, and skips groups.
// The password is not read and stays empty.
std::optional<OperatorFields> readOperator(files::Connection& conn, accesskit::Handle h, const QString& login)
{
    for (const auto& e : accesskit::ds_UsersEx(conn, h))
        if (!e.isGroup() && e.login.compare(login.trimmed(), Qt::CaseInsensitive) == 0) {
            OperatorFields f;
            f.lastName = e.lastName;
            f.firstName = e.firstName;
            f.login = e.login;
            f.workGroup = accesskit::ds_GetWorkGroup(conn, h, e.number);
            // A negative group becomes 0, the number that "None" has in groupChoices.
            f.group = std::max(e.group, 0);
            f.level = levelOf(conn, h, e.number);
            return f;
        }
    return std::nullopt;
}

// Matches as readOperator does, but among groups only, so the same login on an operator is passed
// over.
std::optional<GroupFields> readGroup(files::Connection& conn, accesskit::Handle h, const QString& login)
{
    for (const auto& e : accesskit::ds_UsersEx(conn, h))
        if (e.isGroup() && e.login.compare(login.trimmed(), Qt::CaseInsensitive) == 0) {
            GroupFields f;
            f.name = e.firstName;
            f.level = levelOf(conn, h, e.number);
            return f;
        }
    return std::nullopt;
}

// Writes the sales person first, then the kit's entry, and commits only when both are done. Each
// failure skips the steps after it, and its message is what the form shows.
Outcome insertOperator(data::Context& ctx, accesskit::Handle h, const OperatorFields& f)
{
    files::FileManager& sales = ctx.Access.Salesman;
    if (sales.tryOpen() != files::Level::Benign)
        return {writeError(QString::fromStdString(files::errorTitle(sales.status())))};
    Outcome result;
    {
        // The operator and its sales person are written together or not at all.
        files::Transaction tx(ctx.connection());
        data::Salesman& SAL = ctx.SAL;
        auto salesWrite = [&]() -> Outcome {
            if (!tx.ok())
                return {writeError(kitText("WriteError"))};
            SAL.LName = f.lastName;
            SAL.FName = f.firstName;
            // The two names set above are the key. Any result but Benign is taken as "no such
            // person" and leads to an insert.
            if (sales.tryFetch(data::Salesman::SalesmanName_Key) != files::Level::Benign) {
                data::Salesman::table().clear(SAL);
                // Clearing the record also wiped the names set for the fetch, so they are set
                // again.
                SAL.LName = f.lastName;
                SAL.FName = f.firstName;
                SAL.SALESMAN = files::clip(SAL.LName.qstr()) + QStringLiteral(", ") + files::clip(SAL.FName.qstr());
                // The kit keeps a 12-character login such as "northdesk-01" in full, while the
                // sales number holds "northdesk-".
                SAL.SalesNo = f.login.trimmed(); // cut to the sales number's 10 characters
                if (sales.tryInsert() != files::Level::Benign)
                    return {writeError(QString::fromStdString(files::errorTitle(sales.status())))};
            } else {
                // The fetch filled the record, so only the sales number changes and the person's
                // other fields are written back as they were.
                SAL.SalesNo = f.login.trimmed();
                if (sales.tryUpdate() != files::Level::Benign)
                    return {writeError(QString::fromStdString(files::errorTitle(sales.status())))};
            }
            return {};
        };
        result = salesWrite();
        if (result.done()) {
            accesskit::NewUser u;
            u.allAccess = f.allAccess;
            u.workGroup = f.workGroup;
            u.level = f.level;
            u.group = f.group;
            u.login = f.login.trimmed();
            u.password = f.password;
            u.lastName = f.lastName;
            u.firstName = f.firstName;
            result = insertMessage(accesskit::ds_InsertUserEx(ctx.connection(), h, u), false);
        }
        // A failed commit turns success into a failure, since nothing has been kept by then.
        if (result.done() && tx.commit() != files::Status::Ok)
            result = {writeError(kitText("WriteError"))};
    }
    // Pairs with the tryOpen above and is reached on success and failure alike.
    sales.close();
    return result;
}

// The login only finds the entry. The password and initial access in the fields are not passed on.
Outcome changeOperator(data::Context& ctx, accesskit::Handle h, const QString& login, const OperatorFields& f)
{
    accesskit::UserChange c;
    c.login = login.trimmed();
    c.workGroup = f.workGroup;
    c.level = f.level;
    c.group = f.group;
    c.lastName = f.lastName;
    c.firstName = f.firstName;
    return changeMessage(accesskit::ds_ChangeUser(ctx.connection(), h, c));
}

Outcome insertGroup(data::Context& ctx, accesskit::Handle h, const GroupFields& f)
{
    accesskit::NewUser u;
    u.allAccess = f.allAccess;
    u.workGroup = 0;
    u.level = f.level;
    // This mark in the group field is what makes the entry a group. Login and password are left
    // unset.
    u.group = accesskit::UserEntry::IsGroup;
    u.firstName = f.name;
    return insertMessage(accesskit::ds_InsertUserEx(ctx.connection(), h, u), true);
}

Outcome changeGroup(data::Context& ctx, accesskit::Handle h, const QString& login, const GroupFields& f)
{
    accesskit::UserChange c;
    c.login = login.trimmed();
    c.workGroup = 0;
    c.level = f.level;
    c.group = 0;
    c.firstName = f.name;
    return changeMessage(accesskit::ds_ChangeUser(ctx.connection(), h, c));
}

// Operators and groups are deleted by the same call, so the texts speak of an operator in both
// cases.
Outcome deleteEntry(data::Context& ctx, accesskit::Handle h, const QString& login)
{
    switch (accesskit::ds_DeleteUser(ctx.connection(), h, login.trimmed())) {
    case DeleteResult::Done:
        return {};
    case DeleteResult::NotFound:
        return {QStringLiteral("Operator Not Found")};
    case DeleteResult::LastSupervisor:
        return {QStringLiteral("Can't delete last supervisor")};
    case DeleteResult::InUse:
        return {QStringLiteral("Operator used by another program")};
    case DeleteResult::Failed:
        return {QStringLiteral("Unable to delete operator: ") + kitText("WriteError")};
    case DeleteResult::NotAllowed:
        return {kitText("AccessRestrictedLevel")};
    }
    return {QStringLiteral("Unable to delete operator: ") + kitText("WriteError")};
}

} // namespace signon
