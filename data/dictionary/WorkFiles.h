#pragma once

// The station's scratch table and the mail-merge file.

#include "platform/files/Table.h"

#define TEMPFILE_FIELDS(X)                                                                                            \
    X(Int32, RECORDNO) X(Real, Quantity) X(Text<20>, STOCKNO) X(Text<20>, PARTNO) X(Text<40>, VENDOR)                 \
    X(Text<20>, ACCOUNTNO) X(Text<200>, DESCRIPTION) X(Text<10>, CUSTOMERNO)

#define MERGE_FIELDS(X)                                                                                               \
    X(Text<10>, CUSTOMERNO) X(Text<40>, CUSTOMER) X(Text<40>, COMPANY) X(Text<40>, ADDRESS) X(Text<40>, ADDRESS2)     \
    X(Text<40>, ADDRESS3) X(Text<25>, CITY) X(Text<3>, STATE) X(Text<20>, COUNTY) X(Text<25>, COUNTRY)                \
    X(Text<10>, ZIPCODE) X(Text<30>, PHONENO) X(Text<30>, PHONENO2) X(Text<30>, FAXNO) X(Text<40>, ATTN)              \
    X(Real, BALANCE) X(Real, CREDITLIMIT)

namespace data {

// One counted row of a best-seller or back-order run. It lives in the station's
// own database, so every working folder has its own.
struct TempFile : files::Record {
    TEMPFILE_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&TempFile::table, 0};
    static constexpr files::KeyRef StockNo_Key{&TempFile::table, 1};
    static constexpr files::KeyRef CustomerNo_Key{&TempFile::table, 2};
    static constexpr files::KeyRef Quantity_Key{&TempFile::table, 3};
    static constexpr files::KeyRef Vendor_Key{&TempFile::table, 4};
};

// One row of the comma-separated mail-merge file, columns in this order.
struct Merge : files::Record {
    MERGE_FIELDS(FILES_MEMBER)
};

// The layout of a Merge row. Merge is a text file, not a table of the database:
// it has no keys and no structure version, and allTables() leaves it out.
const files::TableDesc& mergeLayout();

} // namespace data
