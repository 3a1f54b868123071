#pragma once

// The selection list in which the operator tags invoices and then prints
// them, prints their pick lists or e-mails them in one run. Invoices are
// tagged in tag table 3; their customers in position table 1, for the labels
// chained to the run. What to list, show and start is decided by the plain
// functions below; the window only wires them to the shared list frame.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"

#include <QColor>
#include <QString>

#include <utility>

namespace tables {

inline const QString InvoicePrintSelectionName = QStringLiteral("Brw:GetInvoicePickListPrintMulitple");

// The launch modes the frame leaves in GLO:StartUp.
enum PrintSelectionMode { PrintInvoices = 7, PrintPickLists = 8, EmailInvoices = 30 };

QString printSelectionCaption(int mode);

// The filter of a tab (0 to 4) in a mode: quotes kept off the Invoice # and
// PO # tabs; in e-mail mode only what the customer has an address for, never
// a void invoice.
QString printSelectionFilter(int tab, int mode);

// What Print starts once the list has closed; empty: nothing.
QString printSelectionDocument(int mode, bool reverseLogo, bool makePdf);

// Text and background of a row: red-lined unpaid invoices first, then void
// ones in the invoice list's colours.
std::pair<QColor, QColor> printSelectionColours(bool redLine, const data::Invoice& inv);

// "Customer Name": the customer's name, or its company when the name is blank.
QString printSelectionCustomerName(const data::Customer* customer);


// The customer's tag follows its invoices': set with one, cleared only when
// none of them stays tagged, so the chained labels miss no customer.
void followCustomerTag(data::Context& ctx, const QString& customerNo, bool invoiceTagged);

// Cancel: no run, and neither invoices nor customers stay tagged.
void cancelPrintSelection(data::Context& ctx);

} // namespace tables

namespace Brw {
// Null when the operator may not open it.
QWidget* GetInvoicePickListPrintMulitple(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
