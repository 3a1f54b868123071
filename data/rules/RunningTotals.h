#pragma once

// The running totals of TotalInv: which category records a document belongs
// to, the amounts it adds into each, and the postings that add a document,
// take it out again or move it from the figures it had when it was opened to
// the ones it is saved with. Amounts change relative to the stored values, so
// a posting of another station in between is kept, and each record's count of
// documents moves by one. A posting runs in the caller's transaction (a
// savepoint of it, so each call is all or nothing) and reports nothing: on a
// failure the caller's posting rolls back, then reports the file error.

#include "data/Context.h"
#include "platform/files/Posting.h"

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace rules {

// Adds amounts to the stored fields (x = x + ?) without reporting a refusal,
// which the posting reports once its transaction is rolled back.
files::PostResult addToStored(files::FileManager& f, const std::vector<std::pair<std::string, double>>& amounts);

// Deletes the stored record of that id, read into the file's own buffer.
files::PostResult deleteRow(files::FileManager& file, std::int64_t id);

// The records of R whose key's first field holds `no` (a document's lines or
// finance records), in key order. A read that fails is the posting's failure
// on `file`: a posting never goes on with a short list.
template <class R>
files::PostResult rowsOf(files::FileManager& file, const files::KeyRef& key, files::Int32 no, std::vector<R>& out)
{
    const files::Status st = files::readRange<R>(file.connection(), key.get(), {files::Value(std::int64_t(no))}, out);
    if (st == files::Status::Ok)
        return {};
    file.note(st);
    return files::failedOn(file);
}

// Category record numbers of TotalInv.
namespace totals {
inline constexpr int Invoices = 1;
inline constexpr int PurchaseOrders = 2;
inline constexpr int CreditMemos = 3;
inline constexpr int InvoiceCustomerNo = 4;
inline constexpr int InvoicePOnumber = 5;
inline constexpr int Quotes = 6;
inline constexpr int Recurring = 7;
inline constexpr int InvoiceSalesmanNo = 8;
inline constexpr int InvoiceCompany = 9;
inline constexpr int InvoiceLName = 10;
inline constexpr int CreditCustomerNo = 11;
inline constexpr int CreditLName = 12;
inline constexpr int CreditCompany = 13;
inline constexpr int CreditSalesmanNo = 14;
inline constexpr int OrderCustomerLName = 15;
inline constexpr int OrderSalesmanNo = 16;
inline constexpr int BusinessExpenses = 17;
inline constexpr int CheckBook = 18;
inline constexpr int Customers = 19;
inline constexpr int Vendors = 20;
inline constexpr int StockItems = 21;
inline constexpr int OrdersWithInvoice = 22;
} // namespace totals

// The amounts of one document as TotalInv holds them, by its field names.
struct TotalAmounts {
    double COST = 0;
    double RETAIL = 0;
    double DISCOUNT = 0;
    double COD = 0;
    double SHIPPING = 0;
    double TAX = 0;
    double COUNTYTAX = 0;
    double CITYTAX = 0;
    double LABOR = 0;
    double TOTALDUE = 0;
    double GST = 0;
    double TOTALCOST = 0;

    bool operator==(const TotalAmounts&) const = default;
};

// The file whose records a category counts.
enum class CountedFile { Invoice, Credit, Account, Customer, Vendor, Stock, PurOrder };

// A document as the running totals see it: the records it belongs to and
// what it adds into each of them.
struct TotalsEntry {
    CountedFile file = CountedFile::Invoice;
    std::vector<int> records;
    TotalAmounts amounts;
};

// The ten amounts of an invoice; its cost goes into TOT:COD. The recurring
// run and invoices made from purchase orders total INV:COD there instead.
TotalAmounts invoiceAmounts(const data::Invoice& inv, bool codAsCost = false);
// The ten amounts of a credit memo; its cost goes into TOT:COST.
TotalAmounts creditAmounts(const data::Credit& cre);

// A quote belongs to record 6 alone; an invoice to record 1 and to 4, 5, 7,
// 8, 9 and 10 while its customer number, purchase-order number, recurring
// flag, sales id, company and last name are filled; a void invoice to none,
// so voiding is a move from the invoice as it stood to the void one, and
// deleting a void invoice only refreshes the counts.
TotalsEntry invoiceEntry(const data::Invoice& inv, bool codAsCost = false);
// Record 3, and 11 to 14 while its customer number, last name, company and
// sales id are filled; a void credit memo to none.
TotalsEntry creditEntry(const data::Credit& cre);
// Record 2, and 15, 16 and 22 while its customer's last name, sales id and
// invoice are filled; a void order to none. Its cost goes into TOT:COST.
TotalsEntry orderEntry(const data::PurOrder& order);
// A business expense's share of record 17: paid into TOT:TOTALCOST, what is
// left due into TOT:TOTALDUE, the amount without tax into TOT:RETAIL, its tax
// into TOT:TAX; each expense counts one.
TotalsEntry expenseEntry(const data::Account& acc);

// The records whose count is the number of records of a file.
const std::vector<int>& countedRecords(CountedFile f);

// A record of a counted file deleted through `remove` (false when refused)
// and the file's count moved down by one, as one posting that reports its
// failure; true when both were done.
bool deleteCounted(data::Context& ctx, files::FileManager& file, CountedFile f, const std::function<bool()>& remove);

class RunningTotals {
public:
    explicit RunningTotals(data::Context& ctx);

    // Call these once the document itself is written or deleted in the same
    // transaction. The counts move by one: a document added adds one, one
    // taken out takes one off, a move leaves them; a posting never counts the
    // file. A category record that does not exist is passed over.
    files::PostResult add(const TotalsEntry& doc);
    files::PostResult takeOut(const TotalsEntry& doc);
    // From the document as it was opened to the document as it is saved: each
    // record loses the old amounts where the document belonged to it and gains
    // the new ones where it belongs now (a quote that became an invoice leaves
    // record 6 and reaches record 1).
    files::PostResult move(const TotalsEntry& before, const TotalsEntry& after);
    // Counts the file again into its records: for rebuilds, never a posting.
    files::PostResult count(CountedFile f);
    // One record of a file added (by 1) or removed (by -1), for the files
    // whose count stands alone (customers, vendors, stock items).
    files::PostResult moveCount(CountedFile f, int by);

    // The count a totals record holds (Customers, StockItems); none when the record is not stored.
    std::optional<std::int32_t> storedCount(int record);
    // The record as stored, read into ctx.TOT; nullopt when it cannot be read.
    std::optional<data::TotalInv> stored(int record);

private:
    files::FileManager& countedFile(CountedFile f);
    files::PostResult post(const TotalsEntry* before, const TotalsEntry* after, CountedFile f, bool recount);

    data::Context& ctx_;
};

} // namespace rules
