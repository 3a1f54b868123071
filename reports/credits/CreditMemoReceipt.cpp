#include "data/Globals.h"
#include "reports/credits/CreditMemoDocuments.h"
#include "reports/invoices/DocumentReceipt.h"

namespace Prn {

QWidget* CreditMemoReceipt(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    using reports::LineSource;
    const int memoNo = p.contains(QStringLiteral("CreditMemoNo")) ? p.value(QStringLiteral("CreditMemoNo")).toInt()
                                                                  : int(data::GLO().CreditMemoNo);
    reports::ReceiptKind k;
    k.procedure = QStringLiteral("Prn:CreditMemoReceipt");
    k.primary = QStringLiteral("Credit");
    k.headerPrefix = QStringLiteral("CRE");
    k.numberField = QStringLiteral("CreditMemoNo");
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
    k.lines = [](data::Context& w) {
        return LineSource{&data::Crscription::table(), &data::Crscription::CreditMemoNo_Key.get(), &w.CRS};
    };
    k.fetch = [](data::Context& w, std::int32_t n) {
        w.CRE.CreditMemoNo = n;
        return w.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key) == files::Level::Benign;
    };
    // Every tax of the memo, not the state tax alone.
    k.amounts = [](const data::Context& w) -> std::vector<double> {
        const data::Credit& cre = w.CRE;
        return {cre.RETAIL, cre.TAX + cre.GST + cre.COUNTYTAX + cre.CITYTAX, cre.TOTALDISCOUNT, cre.TotalDue};
    };
    return reports::startReceipt(ctx, std::move(k), memoNo);
}

} // namespace Prn
