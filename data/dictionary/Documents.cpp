/*
 * Describes the tables behind invoices, credit memos and customer accounts: file, fields, keys
 * and, for three of them, storage beyond the record's own fields. Each table() builds its
 * description on the first call and hands out the same one from then on. The two line tables name
 * their document by the parent's table function, a key and the joining field; that function is
 * passed as an address and not called here. Keys name their fields as text, which the compiler
 * does not compare with the lists in Documents.h.
 */
#include "data/dictionary/Documents.h"

#include "data/rules/Recurring.h"

namespace data {

const files::TableDesc& Invoice::table()
{
    using Self = Invoice;
    // A lambda does the building because the kept column is added after describe() returns, while
    // t itself is const.
    static const auto t = [] {
        // InvoiceNo is the primary key here and RECORDNO only a Dup key. Customer_Key can be
        // Unique without refusing anything more, since InvoiceNo alone already tells two invoices
        // apart. ShippingTrackingNo_Key does add a rule: two invoices cannot carry the same
        // tracking number. Invoices without one do not clash, because a key without IncludeEmpty
        // leaves empty values out.
        auto d = files::describe<Invoice>(
            {"Invoice", "INV", "Invoice.rkd", 153, files::Store::Data},
            {INVOICE_FIELDS(FILES_FIELD)},
            {
                {"INV:RecordNo_Key", {"RECORDNO"}, files::Dup, 1},
                {"INV:InvoiceNo_Key", {"InvoiceNo"}, files::Primary, 1},
                {"INV:Customer_Key", {"CustomerNo", "InvoiceNo"}, files::Unique},
                {"INV:CustomerName_Key", {"LName", "FName", "InvoiceNo"}, files::Dup},
                {"INV:CompanyName_key", {"Company", "InvoiceNo"}, files::Dup},
                {"INV:Date_Key", {"Date", "InvoiceNo"}, files::Dup},
                {"INV:POnumber_Key", {"POnumber"}, files::Dup},
                {"INV:SalesmanNo_Key", {"SalesmanNo", "InvoiceNo"}, files::Dup},
                {"INV:Quotes_Key", {"Quotes"}, files::Dup},
                {"INV:InvoiceRebill_Key", {"ReBill", "DISPLAYREBILLCYCLE", "InvoiceNo"}, files::Dup},
                {"INV:ShippingTrackingNo_Key", {"SHIPPINGTRACKINGNO"}, files::Unique},
                {"INV:ShippingDate_Key", {"ShippingDate"}, files::Dup},
                {"INV:RefererName_Key", {"SHORTNAME", "InvoiceNo"}, files::Dup},
            });
        // The start-up check seeks the first due rebill on it.
        d->addKeptColumn(RebillDue, {"ReBill", "VoidInvoice", "DISPLAYREBILLCYCLE", "Date"},
                         [](const files::Record& r) -> std::int64_t {
                             // The cast is unchecked. It holds because the column belongs to the
                             // Invoice table, so the record handed in is an Invoice; the same
                             // function on another table's records would be undefined behaviour.
                             return rules::rebillDueOf(static_cast<const Invoice&>(r));
                         });
        return d;
    }();
    return *t;
}

const files::TableDesc& Description::table()
{
    using Self = Description;
    static const auto t = [] {
        // InvoiceNo_Key and Invoice_Key both gather the lines of one invoice, but only the first
        // also sorts them by ItemNo. As it is Dup, it accepts two lines with the same ItemNo;
        // distinct numbers are up to the code that writes the lines. StockNoDate_Key and
        // StockNoCustomerNo_Key hold the same three fields in a different order: the first suits
        // one stock item over a span of dates, the second one item for one customer.
        auto d = files::describe<Description>(
            {"Description", "DEC", "Descript.rkd", 103, files::Store::Data, {&Invoice::table, "INV:InvoiceNo_Key", {"InvoiceNo"}}},
            {DESCRIPTION_FIELDS(FILES_FIELD)},
            {
                {"DEC:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
                {"DEC:InvoiceNo_Key", {"InvoiceNo", "ItemNo"}, files::Dup, 2},
                {"DEC:CustomerNo_Key", {"CustomerNo"}, files::Dup},
                {"DEC:StockNoDate_Key", {"StockNo", "Date", "CustomerNo"}, files::Dup},
                {"DEC:Invoice_Key", {"InvoiceNo"}, files::Dup},
                {"DEC:CustomerNoStockNo_Key", {"CustomerNo", "StockNo"}, files::Dup},
                {"DEC:CustomerNoStockNoR_Key", {"-CustomerNo", "StockNo"}, files::Dup},
                {"DEC:VendorStockNo_Key", {"VENDOR", "StockNo"}, files::Dup},
                {"DEC:StockNo_Key", {"StockNo"}, files::Dup},
                {"DEC:Date_Key", {"Date"}, files::Dup},
                {"DEC:StockNoCustomerNo_Key", {"StockNo", "CustomerNo", "Date"}, files::Dup},
                {"DEC:CustomerNoBackOrder_Key", {"CustomerNo", "BackOrder"}, files::Dup},
                {"DEC:SalesNo_Key", {"SalesNo", "StockNo"}, files::Dup},
                {"DEC:Category_Key", {"CATAGORY", "SUBCATAGORY", "StockNo"}, files::Dup},
                {"DEC:SubCategory", {"SUBCATAGORY", "CATAGORY", "StockNo"}, files::Dup},
            });
        // The lines a copied invoice holds that took no stock yet, by invoice.
        d->addCompanion("_unbooked", "CREATE TABLE IF NOT EXISTS \"_unbooked\" (\"InvoiceNo\" INTEGER NOT NULL,"
                                     " \"RECORDNO\" INTEGER NOT NULL, PRIMARY KEY (\"InvoiceNo\", \"RECORDNO\"))"
                                     " WITHOUT ROWID");
        // The two-column primary key of _unbooked allows one row per line, say invoice 120 with
        // record 7, and keeps the rows of an invoice together. WITHOUT ROWID makes SQLite store
        // the rows in that key itself, so no second index is needed. The table declares no foreign
        // key, so SQLite itself does not tie a row to an existing line.
        return d;
    }();
    return *t;
}

const files::TableDesc& Credit::table()
{
    using Self = Credit;
    static const auto t = [] {
        // As with invoices, the document number is the primary key and RECORDNO a Dup key.
        // Invoice_Key is Dup as well, so several memos may refer to one invoice.
        auto d = files::describe<Credit>(
            {"Credit", "CRE", "Credit.rkd", 83, files::Store::Data},
            {CREDIT_FIELDS(FILES_FIELD)},
            {
                {"CRE:RecordNo_Key", {"RECORDNO"}, files::Dup, 1},
                {"CRE:CreditMemoNo_Key", {"CreditMemoNo"}, files::Primary, 1},
                {"CRE:Customer_Key", {"CustomerNo", "CreditMemoNo"}, files::Unique},
                {"CRE:CustomerName_Key", {"LName", "FName", "CreditMemoNo"}, files::Dup},
                {"CRE:CompanyName_key", {"Company", "CreditMemoNo"}, files::Dup},
                {"CRE:SalesmanNo_Key", {"SalesmanNo", "CreditMemoNo"}, files::Dup},
                {"CRE:Date_Key", {"Date", "CreditMemoNo"}, files::Dup},
                {"CRE:Invoice_Key", {"INVOICENO"}, files::Dup},
            });
        // What each saved memo's credit put onto its invoice, by memo number.
        d->addCompanion("_creditApplied", "CREATE TABLE IF NOT EXISTS \"_creditApplied\" (\"CreditMemoNo\" INTEGER"
                                       " PRIMARY KEY, \"Applied\" REAL NOT NULL)");
        // The memo number as primary key leaves room for one amount per memo: a second plain
        // insert for memo 15 would fail, so a changed amount has to replace the old row. Applied
        // may be 0 but not null.
        return d;
    }();
    return *t;
}

const files::TableDesc& Crscription::table()
{
    using Self = Crscription;
    // Nothing is added after describe(), so no lambda is needed. CreditMemoNo_Key sorts the lines
    // within their memo but, being Dup, does not keep ItemNo distinct.
    static const auto t = files::describe<Crscription>(
        {"Crscription", "CRS", "Crscript.rkd", 60, files::Store::Data,
         {&Credit::table, "CRE:CreditMemoNo_Key", {"CreditMemoNo"}}},
        {CRSCRIPTION_FIELDS(FILES_FIELD)},
        {
            {"CRS:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"CRS:CreditMemoNo_Key", {"CreditMemoNo", "ItemNo"}, files::Dup, 2},
            {"CRS:Date_Key", {"DATE"}, files::Dup},
            {"CRS:SalesNo_Key", {"SALESNO", "STOCKNO"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& Finance::table()
{
    using Self = Finance;
    // RECORDNO has to be the primary key, because one invoice may own several entries, such as a
    // charge and two payments. BankTerms_Key repeats CreditCardTerms_Key with Bank in front: a
    // sorted key narrows a search from its first field on, so the shorter one is of no help when
    // looking for a bank.
    static const auto t = files::describe<Finance>(
        {"Finance", "FIN", "Finance.rkd", 72, files::Store::Data},
        {FINANCE_FIELDS(FILES_FIELD)},
        {
            {"FIN:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            // Empty keys stay in; case-sensitive names would order and match unlike every other key.
            {"FIN:YearCustomerNo_Key", {"Year", "CustomerNo"}, files::Dup | files::IncludeEmpty},
            {"FIN:InvoiceNo_Key", {"InvoiceNo"}, files::Dup},
            {"FIN:CreditMemoNo_Key", {"CreditMemoNo"}, files::Dup},
            {"FIN:Date_Key", {"Date"}, files::Dup},
            {"FIN:CustomerNo_Key", {"CustomerNo"}, files::Dup},
            {"FIN:CustomerDate_Key", {"CustomerNo", "Date"}, files::Dup},
            {"FIN:CustomerInvoice_Key", {"CustomerNo", "InvoiceNo"}, files::Dup},
            {"FIN:CustomerCreditMemo_Key", {"CustomerNo", "CreditMemoNo"}, files::Dup},
            {"FIN:CreditCardTerms_Key", {"DisplayPaymentTerms", "CreditCardNo", "CreditCardAuthorizeNo"}, files::Dup},
            {"FIN:BankTerms_Key", {"Bank", "DisplayPaymentTerms", "CreditCardNo", "CreditCardAuthorizeNo"}, files::Dup},
            {"FIN:YearMonth_Key", {"Year", "Month"}, files::Dup},
        });
    return *t;
}

} // namespace data
