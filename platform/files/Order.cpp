/*
 * Puts together a KeyDesc for an order that is none of the table's keys. Components enter by
 * precedence: the tie-break's leading ranged ones, the requested fields, then the rest of the
 * tie-break. The finished list then yields the ORDER BY text for each reading direction and a
 * name.
 */
#include "platform/files/Order.h"

#include <algorithm>

namespace files {

KeyDesc orderKey(const TableDesc& table, const std::vector<std::pair<std::string, bool>>& fieldsDescending, bool noCase,
                 const KeyDesc* tieBreak, std::size_t ranged)
{
    KeyDesc k;
    k.noCase = noCase;
    k.excludeEmpty = false;
    k.index = -1; // none of the table's keys
    k.table = &table;

    auto add = [&k](int field, bool descending, std::string expr) {
        const bool known = std::any_of(k.components.begin(), k.components.end(),
                                       [field](const KeyComponent& c) { return c.field == field; });
        // A field already ordered on decides nothing further down.
        if (known)
            return;
        k.components.push_back({field, descending});
        k.columnExpr.push_back(std::move(expr));
    };
    // Components refer to fields by index within one table, so a tie-break of another table is
    // ignored.
    const bool ties = tieBreak && tieBreak->table == &table;
    for (std::size_t i = 0; ties && i < ranged && i < tieBreak->components.size(); ++i)
        add(tieBreak->components[i].field, tieBreak->components[i].descending, tieBreak->columnExpr[i]);
    for (const auto& [name, descending] : fieldsDescending) {
        const FieldDesc* f = table.field(name);
        if (!f)
            continue;
        std::string expr = quoteName(f->name);
        // With noCase no collation is named, and SQLite falls back on the one the column was
        // declared with.
        if (f->isText() && !noCase)
            expr += " COLLATE BINARY";
        add(f->index, descending, std::move(expr));
    }
    // Goes over all components again; add() drops those already placed.
    if (ties)
        for (std::size_t i = 0; i < tieBreak->components.size(); ++i)
            add(tieBreak->components[i].field, tieBreak->components[i].descending, tieBreak->columnExpr[i]);

    // Every term is reversed, the record id too, so one text is the exact reverse of the other.
    // Name descending (text, noCase false) with a tie-break on "No" gives "Name" COLLATE BINARY
    // DESC, "No", "_id" forward and "Name" COLLATE BINARY, "No" DESC, "_id" DESC backward.
    for (std::size_t i = 0; i < k.components.size(); ++i) {
        const char* sep = i ? ", " : "";
        const bool desc = k.components[i].descending;
        k.orderForward += sep + k.columnExpr[i] + (desc ? " DESC" : "");
        k.orderBackward += sep + k.columnExpr[i] + (desc ? "" : " DESC");
        k.name += std::string(i ? "," : "") + (desc ? "-" : "+") + table.prefix() + ":" +
                  table.fieldAt(k.components[i].field).name;
    }
    // Not unique: equal values are told apart by the record id.
    k.orderForward += std::string(k.components.empty() ? "" : ", ") + "\"_id\"";
    k.orderBackward += std::string(k.components.empty() ? "" : ", ") + "\"_id\" DESC";
    return k;
}

} // namespace files
