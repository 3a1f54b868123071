/*
 * Adds up one vendor's finance records through a range on the vendor key, reading them into a row
 * of its own rather than into the context's buffer.
 */
#include "data/rules/VendorBalance.h"

#include "platform/files/View.h"
#include "platform/picture/Picture.h"

namespace rules {

VendorLedger vendorLedger(data::Context& ctx, std::string_view vendor)
{
    VendorLedger out;
    const decltype(data::VenFin::Vendor) name(vendor);
    if (name.str().empty())
        return out;
    files::View ledger(ctx.connection(), data::VenFin::table(), &data::VenFin::Vendor_Key.get());
    ledger.setRange({files::Value(name.str())});
    data::VenFin row;
    files::Status st;
    while ((st = ledger.next(row)) == files::Status::Ok) {
        out.balance += picture::round(row.AmountDue, 2);
        const bool opening = row.DisplayPaymentTerms.qstr().compare(QStringLiteral("INIBAL"), Qt::CaseInsensitive) == 0;
        if (!opening || picture::round(row.AmountDue, 2) != 0 || picture::round(row.AmountPaid, 2) != 0)
            out.activity = true;
    }
    // RecordNotFound is the normal end of the range; any other status is a failed read and is
    // passed on.
    if (st != files::Status::RecordNotFound)
        out.status = st;
    // Binary sums leave traces (0.1 + 0.2 - 0.3 is not 0), which financePresent would take for a
    // balance.
    out.balance = picture::round(out.balance, 2);
    return out;
}

} // namespace rules
