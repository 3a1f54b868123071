#pragma once

// The rules of the rights editor, apart from its window: which operators and
// groups it offers, the action names of its columns, and the masks it stores.

#include "platform/access/Access.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tables::security {

// Bits 0 to 30 are edited; bit 31 is always stored as 0.
inline constexpr int RightBits = 31;

struct RightsRow {
    QString name; // "First Last", or "}Name Group" so groups sort after operators
    int number = 0;
    bool group = false;
    std::uint32_t mask = 0;

    bool right(int bit) const { return bit >= 0 && bit < RightBits && ((mask >> bit) & 1u); }
    void toggle(int bit);
    // "Yes" or "No " as the list shows a right.
    QString text(int bit) const;
};

// The action list split on "|": always RightBits names, each cut to 9
// characters, blank where the list names none.
QStringList actionNames(const QString& actions);

// The operators and groups of Operator level with their masks on the key,
// operators first, then groups, each by name.
std::vector<RightsRow> readRights(files::Connection& conn, accesskit::Handle h, const QString& key);

// Stores every row's mask in one transaction; false (and nothing stored)
// when the kit refused any of them. Rows of entries removed meanwhile are passed over.
bool storeRights(files::Connection& conn, accesskit::Handle h, const QString& key, const std::vector<RightsRow>& rows);

} // namespace tables::security
