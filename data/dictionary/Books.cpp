/*
 * Builds the descriptions of the expense and cheque-book tables, each on the first call of its
 * table() and kept until the program ends. The fields come from the macros of Books.h; the keys
 * are written here, and the KeyRef constants of that header find them by position. A key put in or
 * moved here therefore needs the same change there.
 */
#include "data/dictionary/Books.h"

namespace data {

const files::TableDesc& Account::table()
{
    using Self = Account;
    // A local static is filled once even when several threads arrive together; later calls return
    // the same object.
    static const auto t = files::describe<Account>(
        {"Account", "ACC", "Account.rkd", 25, files::Store::Data},
        {ACCOUNT_FIELDS(FILES_FIELD)},
        {
            {"ACC:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"ACC:DateDue_Key", {"DateDue"}, files::Dup},
            {"ACC:Date_Key", {"Date"}, files::Dup},
            {"ACC:Category_Key", {"Category", "Date"}, files::Dup},
            {"ACC:Description_Key", {"Description"}, files::Dup},
            {"ACC:DescriptionR_Key", {"-Description"}, files::Dup},
            {"ACC:Terms_Key", {"DisplayPaymentTerms", "Date"}, files::Dup},
            {"ACC:CheckNo_Key", {"CheckNo"}, files::Dup},
            {"ACC:YearMonth_Key", {"Year", "Month"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& ChckBook::table()
{
    using Self = ChckBook;
    // CheckNo is Unique but may be missing: two deposits without a number can stand side by side,
    // while cheque 1001 fits in only once.
    static const auto t = files::describe<ChckBook>(
        {"ChckBook", "CHE", "ChckBook.rkd", 20, files::Store::Data},
        {CHCKBOOK_FIELDS(FILES_FIELD)},
        {
            {"CHE:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"CHE:CheckNo_Key", {"CheckNo"}, files::Unique},
            {"CHE:DateCheck_Key", {"Date", "CheckNo"}, files::Dup},
            {"CHE:ReconciledCheck_Key", {"Reconciled", "CheckNo"}, files::Dup},
            {"CHE:Category_Key", {"Category", "SubCategory", "CheckNo"}, files::Dup},
        });
    return *t;
}

} // namespace data
