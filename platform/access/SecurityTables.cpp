/*
 * Describes the kit's two tables to the files layer: their fields, expanded from the header's
 * field lists, and their keys. Each description is built on the first call of table() and reused
 * afterwards.
 */
#include "platform/access/SecurityTables.h"

namespace accesskit {

const files::TableDesc& User::table()
{
    using Self = User;
    // The order of the keys matters: Number_Key and Login_Key refer to them by position, 0 and 1.
    static const auto t = files::describe<User>(
        {"_sec_User", "USR", "_sec_User", 1, files::Store::Data}, {ACCESS_USER_FIELDS(FILES_FIELD)},
        {
            {"_sec_User:Number_Key", {"Number"}, files::Primary, 1},
            // Folded already: compared exactly.
            {"_sec_User:Login_Key", {"LoginFold"}, files::Unique | files::CaseSensitive},
        });
    return *t;
}

const files::TableDesc& Right::table()
{
    using Self = Right;
    // Unique over both fields together, so an entry has at most one mask per window.
    static const auto t = files::describe<Right>({"_sec_Right", "RGT", "_sec_Right", 1, files::Store::Data},
                                                 {ACCESS_RIGHT_FIELDS(FILES_FIELD)},
                                                 {
                                                     {"_sec_Right:Entry_Key", {"Window", "Number"}, files::Unique},
                                                 });
    return *t;
}

} // namespace accesskit
