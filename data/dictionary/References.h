#pragma once

// Reference tables and saved import and export assignments.

#include "platform/files/Table.h"

#define CATEGORY_FIELDS(X)                                                                                            \
    X(Int32, RECORDNO) X(Text<20>, PreCategoryFull) X(Text<20>, CATEGORYNAME)

#define SCATEGORY_FIELDS(X)                                                                                           \
    X(Text<20>, CATEGORY) X(Text<20>, SUBCATEGORY)

#define MEMOS_FIELDS(X)                                                                                               \
    X(Int32, RECORDNO) X(UInt8, DEFAULTMEMO) X(Text<50>, TITLE) X(Text<1000>, MEMOS)

#define SHIPPING_FIELDS(X)                                                                                            \
    X(Int32, RECORDNO) X(Text<20>, SHIPPINGMETHOD)

#define REFERER_FIELDS(X)                                                                                             \
    X(Int32, RECORDNO) X(Text<5>, SHORTNAME) X(Text<30>, FULLNAME)

#define IMPEXP_FIELDS(X)                                                                                              \
    X(Int32, RECORDNO) X(Text<1>, IMPEXP) X(Text<1>, FILENAME) X(Text<100>, FIELDNAME) X(Text<100>, SOURCEFIELD)

namespace data {

// One category of a family (stock, vendors, business expenses, cheques).
struct Category : files::Record {
    CATEGORY_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Category::table, 0};
    static constexpr files::KeyRef Category_Key{&Category::table, 1};
    static constexpr files::KeyRef PreCategoryFull_Key{&Category::table, 2};
};

// One sub-category of a category; no record number and no primary key.
struct SCategory : files::Record {
    SCATEGORY_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef SubCategory_Key{&SCategory::table, 0};
};

// One standard memo. Only the memos flagged DEFAULTMEMO = 1 are in the unique
// DefaultMemo_Key, so at most one memo is the default.
struct Memos : files::Record {
    MEMOS_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Memos::table, 0};
    static constexpr files::KeyRef DefaultMemo_Key{&Memos::table, 1};
    static constexpr files::KeyRef Title_Key{&Memos::table, 2};
};

// One shipping method name.
struct Shipping : files::Record {
    SHIPPING_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Shipping::table, 0};
    static constexpr files::KeyRef ShippingMethod_Key{&Shipping::table, 1};
};

// One referer: a short name with a full name.
struct Referer : files::Record {
    REFERER_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Referer::table, 0};
    static constexpr files::KeyRef ShortNamer_Key{&Referer::table, 1};
    static constexpr files::KeyRef LongName_Key{&Referer::table, 2};
};

// One saved field assignment of an import or export.
struct ImpExp : files::Record {
    IMPEXP_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&ImpExp::table, 0};
    static constexpr files::KeyRef IEFieldName_Key{&ImpExp::table, 1};
};

} // namespace data
