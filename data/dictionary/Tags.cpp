/*
 * Describes the tables that hold record tags and tag sets, each built once on the first table()
 * call. Both tag tables put user and table number first in their keys, so the tags of one user on
 * one table lie together in key order.
 */
#include "data/dictionary/Tags.h"

namespace data {

const files::TableDesc& TagFile_::table()
{
    using Self = TagFile_;
    // A user can tag a record once, while another user may tag the same one.
    static const auto t = files::describe<TagFile_>(
        {"TagFile_", "TF_", "Tagfile_.rkd", 3, files::Store::Data},
        {TAGFILE_FIELDS(FILES_FIELD)},
        {
            {"TF_:PtrKey", {"Usr", "Tbl", "Ptr"}, files::Primary},
            {"TF_:ValKey", {"Usr", "Tbl", "VAL"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& TagFilePos_::table()
{
    using Self = TagFilePos_;
    static const auto t = files::describe<TagFilePos_>(
        {"TagFilePos_", "TP_", "Tagpos_.rkd", 3, files::Store::Data},
        {TAGFILEPOS_FIELDS(FILES_FIELD)},
        {
            {"TP_:PosKey", {"Usr", "Tbl", "Pos"}, files::Primary},
            {"TP_:ValKey", {"Usr", "Tbl", "VAL"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& TagSet_::table()
{
    using Self = TagSet_;
    // TBL alone is the primary key, so a set number is unique across users, not per user.
    static const auto t = files::describe<TagSet_>(
        {"TagSet_", "TS_", "Tagset_.rkd", 3, files::Store::Data},
        {TAGSET_FIELDS(FILES_FIELD)},
        {
            // Empty numbers stay in the key; ignoring case would mean nothing on a number.
            {"TS_:TblKey", {"TBL"}, files::Primary | files::IncludeEmpty},
            {"TS_:UsrTblKey", {"Usr", "TBL"}, files::Dup},
            {"TS_:UsrSourceDateKey", {"Usr", "Source", "Date"}, files::Dup},
        });
    return *t;
}

} // namespace data
