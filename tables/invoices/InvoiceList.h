#pragma once

// The invoice list: nine sorted tabs of invoices and quotes with their running
// totals, and the actions on the highlighted invoice. The rules that need no
// window are here, so tests reach them directly.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/RowColours.h"

#include <QColor>
#include <QString>

#include <utility>
#include <vector>

namespace tables {
struct DocumentListKind;
}

namespace tables::invoices {

inline constexpr int InvoiceTabCount = 9;

// The recurring cycle's letter ("1 Week" is "W"); blank for none or an unknown cycle.
QString recurringLetter(const QString& cycle);

// Text and background of a row: unpaid rows red with the red-line setting,
// void rows blue; invalid colours are the list's own.
std::pair<QColor, QColor> invoiceRowColours(bool redLine, const data::Invoice& inv);
// The same for any document that is owed and can be void (purchase orders too).
std::pair<QColor, QColor> owedRowColours(bool redLine, double amountOwed, bool isVoid);
// A row coloured by such a rule, and black on cyan while highlighted.
window::RowColours invoiceListColours(const std::pair<QColor, QColor>& rowColours);

// The colour of the highlighted invoice's balance: red owing, blue overpaid, black settled.
QColor balanceColour(double amountOwed);

// The actions the highlighted row allows, before the operator's rights.
struct InvoiceButtons {
    bool copy = false, query = false, print = false, email = false, memo = false, voiding = false, payment = false,
         track = false;
    bool operator==(const InvoiceButtons&) const = default;
};
// row: the highlighted invoice, or null for an empty list.
InvoiceButtons invoiceButtons(const data::Invoice* row, const QString& customerEmail);

// The condition of a tab (0-based), with the paid rule: while paid invoices
// are hidden, one owing nothing or less is left out.
QString invoiceTabFilter(int tab, bool hidePaid);
// The TotalInv record whose figures a tab shows.
int invoiceTabTotals(int tab);
// What the "Name" field shows for the highlighted invoice on a tab.
QString invoiceNameShown(int tab, const data::Invoice& inv);

// The captions and the tax columns of the company's tax system.
struct InvoiceTaxLayout {
    QString taxPrompt = QStringLiteral("State Tax");
    QString countyPrompt = QStringLiteral("County Tax");
    bool county = false, city = false;
    // County tax holds the GST total.
    bool countyIsGst = false;
    QString shippingPrompt = QStringLiteral("Shipping");
    QString shippingHeading; // blank outside the six systems
    QString shippingDatePrompt = QStringLiteral("Shipping Date");
    // The tax columns between shipping and Total: heading and field.
    std::vector<std::pair<QString, QString>> taxColumns;
    bool labor = true;
};
InvoiceTaxLayout invoiceTaxLayout(const QString& displayTaxType, bool spreadsheetStyle);

// The invoice's row of the document lists.
const DocumentListKind& invoiceListKind();

} // namespace tables::invoices

namespace Brw {
QWidget* Invoice(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
