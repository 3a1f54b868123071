#pragma once

// The kit's own tables in the shared database: one row per operator or user
// group (both numbered in one series, since rights name either by number), and
// one row per window name and entry whose rights were set.

#include "platform/files/Table.h"

#define ACCESS_USER_FIELDS(X)                                                                                          \
    X(Int32, Number)                                                                                                   \
    X(Int32, Kind) X(Text<128>, Login) X(Text<128>, LoginFold) X(Text<40>, FirstName) X(Text<40>, LastName)            \
        X(UInt8, Level) X(UInt8, AllAccess) X(Int32, GroupNo) X(Int32, WorkGroup) X(ZText<128>, PassHash)

#define ACCESS_RIGHT_FIELDS(X) X(Text<64>, Window) X(Int32, Number) X(Int32, Mask)

namespace accesskit {

// An operator (Kind 0) or a user group (Kind -1). LoginFold is the login
// case-folded, so that logins are unique whatever their case; GroupNo is the
// operator's group (0 none); AllAccess is the initial access to every window
// whose rights were never set; PassHash is the Argon2id string, blank for a group.
struct User : files::Record {
    ACCESS_USER_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef Number_Key{&User::table, 0};
    static constexpr files::KeyRef Login_Key{&User::table, 1};
};

// The rights mask (all 32 bits, stored as a signed 32-bit value) of one entry
// for one window name; window names compare without regard to case.
struct Right : files::Record {
    ACCESS_RIGHT_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef Entry_Key{&Right::table, 0};
};

} // namespace accesskit
