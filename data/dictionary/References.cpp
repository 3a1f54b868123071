/*
 * Describes the reference tables to the file layer: each table() returns one description of a
 * record type's fields and keys, built on the first call and shared from then on. The field lists
 * come from the header's macros, which also declare the record members, so the two agree. Key
 * order matters, because the header's KeyRef constants find a key by its position in these lists.
 */
#include "data/dictionary/References.h"

namespace data {

const files::TableDesc& Category::table()
{
    using Self = Category;
    static const auto t = files::describe<Category>(
        {"Category", "CAT", "Category.rkd", 7, files::Store::Data},
        {CATEGORY_FIELDS(FILES_FIELD)},
        {
            {"CAT:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"CAT:Category_Key", {"CATEGORYNAME"}, files::Dup},
            {"CAT:PreCategoryFull_Key", {"PreCategoryFull", "CATEGORYNAME"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& SCategory::table()
{
    using Self = SCategory;
    // Uniqueness holds for the pair, so one SUBCATEGORY name can stand under two categories but
    // not twice under one.
    static const auto t = files::describe<SCategory>(
        {"SCategory", "SCA", "SCategor.rkd", 4, files::Store::Data},
        {SCATEGORY_FIELDS(FILES_FIELD)},
        {
            {"SCA:SubCategory_Key", {"CATEGORY", "SUBCATEGORY"}, files::Unique},
        });
    return *t;
}

const files::TableDesc& Memos::table()
{
    using Self = Memos;
    // DefaultMemo_Key lacks files::IncludeEmpty, so memos with DEFAULTMEMO 0 stay out of it; with
    // that flag a second ordinary memo would clash with the first.
    static const auto t = files::describe<Memos>(
        {"Memos", "MEM", "Memos.rkd", 12, files::Store::Data},
        {MEMOS_FIELDS(FILES_FIELD)},
        {
            {"MEM:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"MEM:DefaultMemo_Key", {"DEFAULTMEMO"}, files::Unique},
            {"MEM:Title_Key", {"TITLE"}, files::Unique},
        });
    return *t;
}

const files::TableDesc& Shipping::table()
{
    using Self = Shipping;
    static const auto t = files::describe<Shipping>(
        {"Shipping", "SHI", "Shipping.rkd", 2, files::Store::Data},
        {SHIPPING_FIELDS(FILES_FIELD)},
        {
            {"SHI:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"SHI:ShippingMethod_Key", {"SHIPPINGMETHOD"}, files::Unique},
        });
    return *t;
}

const files::TableDesc& Referer::table()
{
    using Self = Referer;
    // Two referers may share a FULLNAME, but a SHORTNAME may occur just once.
    static const auto t = files::describe<Referer>(
        {"Referer", "REF", "Referer.rkd", 2, files::Store::Data},
        {REFERER_FIELDS(FILES_FIELD)},
        {
            {"REF:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"REF:ShortNamer_Key", {"SHORTNAME"}, files::Unique},
            {"REF:LongName_Key", {"FULLNAME"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& ImpExp::table()
{
    using Self = ImpExp;
    // IEFieldName_Key allows duplicates, so it can lead to several assignments for one field.
    static const auto t = files::describe<ImpExp>(
        {"ImpExp", "IMP", "ImpExp.rkd", 6, files::Store::Data},
        {IMPEXP_FIELDS(FILES_FIELD)},
        {
            {"IMP:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"IMP:IEFieldName_Key", {"IMPEXP", "FILENAME", "FIELDNAME"}, files::Dup},
        });
    return *t;
}

} // namespace data
