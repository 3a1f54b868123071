/*
 * Reads, edits and stores the right masks of operators and groups for one key. readRights loads a
 * row for each entry that can be edited, toggle flips bits in memory, and storeRights writes the
 * rows back together, so nothing reaches the database before that last call.
 */
#include "tables/security/Rights.h"

#include <algorithm>

namespace tables::security {

namespace {
// Bits 0 to 30 set, 0x7FFFFFFF; masks are cut to this both when read and when stored.
constexpr std::uint32_t EditedBits = (1u << RightBits) - 1u;
constexpr int ActionNameWidth = 9;

} // namespace

void RightsRow::toggle(int bit)
{
    // The range test also keeps the shift within the mask's 32 bits.
    if (bit >= 0 && bit < RightBits)
        mask ^= 1u << bit;
}

QString RightsRow::text(int bit) const
{
    return right(bit) ? QStringLiteral("Yes") : QStringLiteral("No ");
}

QStringList actionNames(const QString& actions)
{
    QStringList names;
    // The added bar closes the last name like the others: "Access|Add" becomes "Access|Add|".
    const QString list = actions + u'|';
    qsizetype start = 0;
    while (names.size() < RightBits) {
        const qsizetype bar = list.indexOf(u'|', start);
        if (bar < 0)
            break;
        names << files::clip(list.mid(start, bar - start).left(ActionNameWidth));
        start = bar + 1;
    }
    // Callers index the names by bit, so a short list is filled up with blanks.
    while (names.size() < RightBits)
        names << QString();
    return names;
}

std::vector<RightsRow> readRights(files::Connection& conn, accesskit::Handle h, const QString& key)
{
    std::vector<RightsRow> rows;
    for (const accesskit::UserEntry& e : accesskit::ds_UsersEx(conn, h)) {
        // Supervisors hold every right and operators without access none: nothing to edit.
        if (int(accesskit::ds_GetAccessEx(conn, h, QLatin1String(accesskit::LevelKey), e.number)) !=
            accesskit::Operator)
            continue;
        RightsRow r;
        r.group = e.isGroup();
        r.name = r.group ? u'}' + files::clip(e.firstName) + QStringLiteral(" Group")
                         : files::clip(e.firstName) + u' ' + files::clip(e.lastName);
        r.number = e.number;
        r.mask = accesskit::ds_GetAccessEx(conn, h, key, e.number) & EditedBits;
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const RightsRow& a, const RightsRow& b) {
        if (a.group != b.group)
            return !a.group;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

bool storeRights(files::Connection& conn, accesskit::Handle h, const QString& key, const std::vector<RightsRow>& rows)
{
    // Leaving early on a refusal skips the commit, so rows already written don't stand.
    files::Transaction tx(conn);
    if (!tx.ok())
        return false;
    for (const RightsRow& r : rows) {
        const accesskit::ChangeResult done = accesskit::ds_SetAccessEx(conn, h, key, r.number, r.mask & EditedBits);
        // An entry removed meanwhile (by another station) has no rights left to store.
        if (done != accesskit::ChangeResult::Done && done != accesskit::ChangeResult::NotFound)
            return false;
    }
    return tx.commit() == files::Status::Ok;
}

} // namespace tables::security
