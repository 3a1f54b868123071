#pragma once

// Tags on records, by record number or by text key, and named tag sets.

#include "platform/files/Table.h"

#define TAGFILE_FIELDS(X)                                                                                             \
    X(Int32, Usr) X(Int16, Tbl) X(Int32, Ptr) X(Text<10>, VAL)

#define TAGFILEPOS_FIELDS(X)                                                                                          \
    X(Int32, Usr) X(Int16, Tbl) X(Text<256>, Pos) X(Text<10>, VAL)

#define TAGSET_FIELDS(X)                                                                                              \
    X(Int16, TBL) X(Int32, Usr) X(Text<50>, Source) X(Date, Date) X(Int32, COUNT) X(Text<250>, Description)

namespace data {

// A tag on the record of table Tbl whose number is Ptr, for tag user Usr.
struct TagFile_ : files::Record {
    TAGFILE_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef PtrKey{&TagFile_::table, 0};
    static constexpr files::KeyRef ValKey{&TagFile_::table, 1};
};

// A tag on the record of table Tbl whose text key is Pos, for tag user Usr.
struct TagFilePos_ : files::Record {
    TAGFILEPOS_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef PosKey{&TagFilePos_::table, 0};
    static constexpr files::KeyRef ValKey{&TagFilePos_::table, 1};
};

// A named set of tags of one table; set numbers are negative.
struct TagSet_ : files::Record {
    TAGSET_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef TblKey{&TagSet_::table, 0};
    static constexpr files::KeyRef UsrTblKey{&TagSet_::table, 1};
    static constexpr files::KeyRef UsrSourceDateKey{&TagSet_::table, 2};
};

} // namespace data
