/*
 * Holds the constant rows that tell shared document code how invoices, credit memos and purchase
 * orders differ, with lookups that read a header field through a row. Each row is a local static
 * built on its first call, so references to it stay valid while the program runs. Shared code
 * takes a row, reaches header fields by name through headerField, and undoes a posting through the
 * row's unpost pointer. The record passed along with a row must come from that row's own header
 * table.
 */
#include "data/rules/DocumentKind.h"

#include "data/Globals.h"
#include "data/dictionary/Documents.h"
#include "data/dictionary/Purchasing.h"
#include "data/rules/CreditMemoPosting.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/PurchaseOrders.h"
#include "data/rules/Unpost.h"

#include <stdexcept>

namespace rules {

const DocumentKind& invoiceKind()
{
    // Values go to the members of DocumentKind by position alone. Most are plain strings, so two
    // swapped neighbours still compile; a member added to the struct needs its value at the same
    // place in all three rows.
    static const DocumentKind kind{
        DocumentKindId::Invoice,
        "Invoice",
        &data::Invoice::table,
        &data::Description::table,
        data::Invoice::InvoiceNo_Key,
        data::Description::InvoiceNo_Key,
        "InvoiceNo",
        "Printed",
        "VoidInvoice",
        "VOIDDATE",
        "VOIDSALESMAN",
        "Memos",
        "InvoiceNo",
        {"Printed", "VoidInvoice", "VOIDDATE", "VOIDSALESMAN"},
        data::InvoiceTags,
        "Upd:Invoice",
        "Brw:Invoice",
        "Prn:Invoice",
        "Prn:InvoiceReverse",
        "Prn:InvoiceReceipt",
        "WIN:EMAILINVOICE",
        "Prn:InvoiceTagged",
        "Prn:InvoiceTaggedReverse",
        "Win:ProcessTaggedInvoice",
        "Win:InvoiceMemo",
        "idh_brwinvoices.htm",
        "idh_updinvoice.htm",
        "SalesmanNo",
        [](data::Context& ctx, const files::Record& doc, const Unpost& how) {
            // The cast is unchecked, so doc must really be a data::Invoice. The lambda captures
            // nothing, which is what lets it convert to the plain function pointer in the row.
            return unpostInvoice(ctx, static_cast<const data::Invoice&>(doc), how);
        },
        "Salesman",
        "Month",
        &data::Globals::InvoiceNo,
        &data::Globals::NewInvoice,
    };
    return kind;
}

const DocumentKind& creditMemoKind()
{
    static const DocumentKind kind{
        DocumentKindId::CreditMemo,
        "Credit Memo",
        &data::Credit::table,
        &data::Crscription::table,
        data::Credit::CreditMemoNo_Key,
        data::Crscription::CreditMemoNo_Key,
        "CreditMemoNo",
        "Printed",
        "VoidCreditMemo",
        "VOIDDATE",
        "VOIDSALESMAN",
        "Memos",
        "CreditMemoNo",
        {"Printed", "VoidCreditMemo", "VOIDDATE", "VOIDSALESMAN"},
        data::CreditMemoTags,
        "Upd:CreditMemo",
        "Brw:CreditMemo",
        "Prn:CreditMemo",
        "Prn:CreditMemoReverse",
        "Prn:CreditMemoReceipt",
        "WIN:EMAILCREDITMEMO",
        "Prn:CreditMemoTagged",
        "Prn:CreditMemoTaggedReverse",
        "Win:ProcessTaggedCreditMemo",
        "Win:CreditMemo",
        "idh_brwcreditmemos.htm",
        "idh_updcreditmemo.htm",
        "SalesmanNo",
        [](data::Context& ctx, const files::Record& doc, const Unpost& how) {
            return unpostCreditMemo(ctx, static_cast<const data::Credit&>(doc), how);
        },
        "Salesman",
        "MONTH",
        &data::Globals::CreditMemoNo,
        &data::Globals::NewCreditMemo,
    };
    return kind;
}

const DocumentKind& purchaseOrderKind()
{
    // Here the number field differs between the tables: POrderNo in the header, PurOrderNo in the
    // lines. The two nullptr entries, receipt and taggedPdf, must be tested before use.
    static const DocumentKind kind{
        DocumentKindId::PurchaseOrder,
        "Purchase Order",
        &data::PurOrder::table,
        &data::PurDescription::table,
        data::PurOrder::POrderNo_Key,
        data::PurDescription::PurOrderNo_Key,
        "POrderNo",
        "Printed",
        "VoidPurchaseOrder",
        "VOIDDATE",
        "VOIDSALESMAN",
        "Memos",
        "PurOrderNo",
        {"Printed", "VoidPurchaseOrder", "VOIDDATE", "VOIDSALESMAN"},
        data::PurchaseOrderTags,
        "Upd:PurchaseOrder",
        "Brw:PurchaseOrder",
        "Prn:PurchaseOrder",
        "Prn:PurchaseOrderReverse",
        nullptr,
        "WIN:EMAILPURCHASEORDER",
        "Prn:PurchaseOrderTagged",
        "Prn:PurchaseOrderTaggedReverse",
        nullptr,
        "Win:PurchaseOrderMemo",
        "idh_brwpurchaseorders.htm",
        "idh_updpurchaseorder.htm",
        "SalesmanNo",
        [](data::Context& ctx, const files::Record& doc, const Unpost& how) {
            return unpostOrder(ctx, static_cast<const data::PurOrder&>(doc), how);
        },
        "SALESMAN",
        "MONTH",
        &data::Globals::PurchaseOrderNo,
        &data::Globals::NewPurchaseOrder,
    };
    return kind;
}

const std::vector<const DocumentKind*>& documentKinds()
{
    // Calling the row functions here builds the rows first, so the stored pointers never depend on
    // initialization order between source files.
    static const std::vector<const DocumentKind*> kinds{&invoiceKind(), &creditMemoKind(), &purchaseOrderKind()};
    return kinds;
}

const files::FieldDesc& headerField(const DocumentKind& kind, const char* name)
{
    if (const files::FieldDesc* f = kind.header().field(name))
        return *f;
    // Wrapping the label in std::string makes the + signs join text instead of adding pointers; a
    // wrong name "X" gives "Credit Memo has no field X".
    throw std::logic_error(std::string(kind.label) + " has no field " + name);
}

files::Int32 documentNumber(const DocumentKind& kind, const files::Record& doc)
{
    // Read through the field description because the number's member has a different name in each
    // header table.
    return files::Int32(files::toInt(headerField(kind, kind.numberField).get(doc)));
}

} // namespace rules
