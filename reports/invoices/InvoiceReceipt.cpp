/*
 * Starts the receipt of an invoice: it tells the shared receipt code which line fields, totals,
 * files and amounts an invoice has, and passes that on with the invoice source.
 */
#include "reports/documents/DocumentReceipt.h"
#include "reports/invoices/InvoiceDocuments.h"

namespace reports {

QWidget* startInvoiceReceipt(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    ReceiptKind k;
    k.stockField = QStringLiteral("DEC:StockNo");
    k.quantityField = QStringLiteral("DEC:QUANTITY");
    k.amountField = QStringLiteral("DEC:AMOUNT");
    k.fontFamily = QStringLiteral("Arial");
    // In the order of the values k.amounts returns below, five and five; the second one there adds
    // up four taxes, so 5, 2, 1 and 0 give 8.
    k.totals = {{"Total Due:", "TotalDue", "@n12.2"},   {"Tax:", "Tax", "@n12.2"},
                {"Discount:", "Discount", "@n-12.2"},   {"Amount Paid:", "AmountPaid", "@n12.2"},
                {"Amount Due:", "AmountDue", "@n-12.2"}};
    k.files = [](data::Context& w) -> std::vector<files::FileManager*> {
        return {&w.Access.Invoice, &w.Access.Description, &w.Access.SetRep, &w.Access.SetUp};
    };
    // The amount due to pay and every tax of the invoice.
    k.amounts = [](const data::Context& w) -> std::vector<double> {
        const data::Invoice& inv = w.INV;
        return {inv.TotalDue, inv.Tax + inv.GST + inv.COUNTYTAX + inv.CITYTAX, inv.TOTALDISCOUNT, inv.AmountPaid,
                inv.AmountOwed};
    };
    return startReceipt(ctx, invoiceSource(), p, std::move(k));
}

} // namespace reports
