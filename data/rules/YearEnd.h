#pragma once

// Closing out a business year, one document or one customer or vendor at a
// time. Each call is one posting: the document leaves the running totals and
// goes with its lines (and an order with its stock receipts), or a party's
// finance records up to the cut-off date fold into one opening balance and
// its balance is set from what is left. A failure rolls the whole posting
// back, so the document stays whole and the totals with it, and is reported
// once.

#include "data/Context.h"
#include "platform/files/Posting.h"

#include <cstdint>
#include <string>

namespace rules::yearend {

// The dates a close-out takes, both ends included.
struct Range {
    std::int32_t start = 0;
    std::int32_t end = 0;
    bool holds(std::int32_t date) const { return date >= start && date <= end; }
};

// A recurring invoice (INV:ReBill 1) is kept and marked 2, and stays in the
// totals as long as it stays in the file; every other invoice, quote or one
// kept by an earlier close-out leaves the totals and goes with its lines.
files::PostResult closeInvoice(data::Context& ctx, std::int64_t id);
// A credit memo leaves the totals and goes with its lines.
files::PostResult closeCreditMemo(data::Context& ctx, std::int64_t id);
// A purchase order leaves the totals and goes with its lines and stock receipts.
files::PostResult closePurchaseOrder(data::Context& ctx, std::int64_t id);
// A business expense leaves the totals and goes.
files::PostResult closeBusinessExpense(data::Context& ctx, std::int64_t id);

// A line or stock receipt left behind by a document that is gone is deleted;
// one whose document is still there stays (false in `gone`).
files::PostResult dropInvoiceLine(data::Context& ctx, std::int64_t id, bool* gone = nullptr);
files::PostResult dropCreditMemoLine(data::Context& ctx, std::int64_t id, bool* gone = nullptr);
files::PostResult dropPurchaseOrderLine(data::Context& ctx, std::int64_t id, bool* gone = nullptr);
files::PostResult dropStockReceipt(data::Context& ctx, std::int64_t id, bool* gone = nullptr);

// The terms of an opening-balance record.
inline constexpr const char* OpeningTerms = "INIBAL";

// The customer's finance records dated up to the cut-off date, and its uses of
// customer credit whatever their date, are deleted; what they carried comes
// back as one opening-balance record dated the day after, and the customer's
// balance is set from the records that remain.
files::PostResult foldCustomer(data::Context& ctx, const std::string& customerNo, std::int32_t cutoff);
// The same for a vendor's records; its opening record names the vendor.
files::PostResult foldVendor(data::Context& ctx, const std::string& vendor, std::int32_t cutoff);

} // namespace rules::yearend
