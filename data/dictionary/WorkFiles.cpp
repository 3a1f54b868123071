/*
 * Describes the work-store scratch table and the text layout of the mail-merge file, each once on
 * first use.
 */
#include "data/dictionary/WorkFiles.h"

namespace data {

const files::TableDesc& TempFile::table()
{
    using Self = TempFile;
    // The unique STOCKNO key leaves blanks out, so the rows of a back-order run, which fill in
    // CUSTOMERNO but no STOCKNO, do not clash.
    static const auto t = files::describe<TempFile>(
        {"TempFile", "TEM", "TempFile.rkd", 12, files::Store::Work},
        {TEMPFILE_FIELDS(FILES_FIELD)},
        {
            {"TEM:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"TEM:StockNo_Key", {"STOCKNO"}, files::Unique},
            {"TEM:CustomerNo_Key", {"CUSTOMERNO"}, files::Unique},
            {"TEM:Quantity_Key", {"-Quantity"}, files::Dup},
            {"TEM:Vendor_Key", {"VENDOR", "-Quantity"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& mergeLayout()
{
    using Self = Merge;
    static const auto t = files::describe<Merge>({"Merge", "MER", "letters/Merge.Txt", 0, files::Store::Work},
                                                 {MERGE_FIELDS(FILES_FIELD)}, {});
    return *t;
}

} // namespace data
