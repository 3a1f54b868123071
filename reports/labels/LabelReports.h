#pragma once

#include "platform/context/ThreadContext.h"

#include <QString>

class QWidget;

namespace runtime {
class Runtime;
}

// The label reports (customers, invoice lines, the company, vendors, stock
// items) and the envelopes, registered by their names.
namespace reports {

void registerLabelReports(runtime::Runtime& rt);
void registerEnvelopes(runtime::Runtime& rt);

namespace labels {
// The labels of a stock item when its copies are its amount on hand: the
// whole units, none for less than one.
long labelsOnHand(double amountInStock);
} // namespace labels

} // namespace reports

namespace Prn {

// The customers tagged in table 1: address labels (launch code 1) or shipping
// labels (2) from the parameter "StartUp", else GLO:StartUp as the run starts.
// After a document (parameter "InvoiceNo" or "CreditMemoNo") the shipping
// label of its customer carries the document's ship-to.
QWidget* CustomerLabel(platform::ThreadContext& ctx, const platform::Parameters& p);
// Address labels with the postal bar code above the address.
QWidget* CustomerLabelwithBarCode(platform::ThreadContext& ctx, const platform::Parameters& p);
// A label for every line of the invoices tagged in TagFile_ table 3.
QWidget* InvoiceLabel(platform::ThreadContext& ctx, const platform::Parameters& p);
// The company's own name and address.
QWidget* UserLabel(platform::ThreadContext& ctx, const platform::Parameters& p);
// The vendors tagged in table 6, with or without their postal bar code.
QWidget* VendorLabel(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* VendorLabelwithBarCode(platform::ThreadContext& ctx, const platform::Parameters& p);
// The stock items tagged in table 5; copies 0 prints each item's amount on hand.
QWidget* InventoryLabel(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* InventoryLabelBarCode(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn
