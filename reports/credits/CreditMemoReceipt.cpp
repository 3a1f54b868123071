/*
 * Describes a credit memo's receipt (line fields, font, totals rows, files and a function for the
 * totals' amounts) and hands it to the shared receipt run with the credit-memo source.
 */
#include "reports/credits/CreditMemoDocuments.h"
#include "reports/documents/DocumentReceipt.h"

namespace Prn {

QWidget* CreditMemoReceipt(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    reports::ReceiptKind k;
    k.stockField = QStringLiteral("CRS:STOCKNO");
    k.quantityField = QStringLiteral("CRS:QUANTITY");
    k.amountField = QStringLiteral("CRS:AMOUNT");
    k.fontFamily = QStringLiteral("Liberation Serif");
    k.totals = {{"Total Refund:", "InvoiceRetail", "@n12.2"},
                {"Tax:", "Tax", "@n12.2"},
                {"Discount:", "TotalDiscount", "@n-12.2"},
                {"Amount Refunded:", "AmountOwed", "@n-12.2"}};
    k.lastLineApart = true;
    k.files = [](data::Context& w) -> std::vector<files::FileManager*> {
        return {&w.Access.Credit, &w.Access.Crscription, &w.Access.SetRep, &w.Access.SetUp};
    };
    // Every tax of the memo, not the state tax alone.
    k.amounts = [](const data::Context& w) -> std::vector<double> {
        // One value for each row of k.totals, in the same order, so a row added there needs its
        // value here. State tax 5, GST 2 and county tax 1 print as 8 on the "Tax:" row.
        const data::Credit& cre = w.CRE;
        return {cre.RETAIL, cre.TAX + cre.GST + cre.COUNTYTAX + cre.CITYTAX, cre.TOTALDISCOUNT, cre.TotalDue};
    };
    return reports::startReceipt(ctx, reports::creditMemoSource(), p, std::move(k));
}

} // namespace Prn
