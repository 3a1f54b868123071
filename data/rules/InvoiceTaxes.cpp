/*
 * Splits one invoice's sales into taxable and non-taxable and nets its taxes, in two reads by
 * invoice number. The taxes start as the invoice's own figures; the lines only decide on which
 * side their amounts count, and the credit memos then come off the taxes.
 */
#include "data/rules/InvoiceTaxes.h"

#include "platform/files/View.h"

namespace rules {

InvoiceTaxes AddInvoiceTaxes(files::Connection& conn, const data::Invoice& inv, ChargeRouting routing)
{
    InvoiceTaxes out;
    out.tax = inv.Tax;
    out.countyTax = inv.COUNTYTAX;
    out.cityTax = inv.CITYTAX;
    out.gst = inv.GST;
    const files::Value invoiceNo(std::int64_t(inv.InvoiceNo));
    out.status = files::readRange(conn, data::Description::Invoice_Key, {invoiceNo}, [&](const files::Record& r) {
        const auto& line = static_cast<const data::Description&>(r);
        // The invoice's own base: what the line charges after its discount.
        const double amount = line.AMOUNT - line.DISCOUNTAMOUNT;
        // One tax above zero puts the whole amount on the taxable side: 100 less a discount of 10,
        // with only GST charged, adds 90 there.
        const bool taxed = line.TAX > 0 || line.COUNTYTAX > 0 || line.CITYTAX > 0 || line.GST > 0;
        (taxed ? out.taxableSales : out.nonTaxableSales) += amount;
    });
    (routing.shippingTaxable ? out.taxableSales : out.nonTaxableSales) += inv.SHIPPING;
    (routing.laborTaxable ? out.taxableSales : out.nonTaxableSales) += inv.LABOR;
    // Without this return the memo read would overwrite the failed status.
    if (out.status != files::Status::Ok)
        return out;
    out.status = files::readRange(conn, data::Credit::Invoice_Key, {invoiceNo}, [&](const files::Record& r) {
        const auto& memo = static_cast<const data::Credit&>(r);
        // A void memo gave nothing back.
        if (memo.VoidCreditMemo != 0)
            return;
        out.tax -= memo.TAX;
        out.countyTax -= memo.COUNTYTAX;
        out.cityTax -= memo.CITYTAX;
        out.gst -= memo.GST;
    });
    return out;
}

} // namespace rules
