/*
 * Decides what the vendor payment windows allow and show, and sums what is still due. The
 * functions keep no state between calls. vendorPaymentBalance reads the rows of the order or
 * vendor held in the thread's buffers, and its result is meant to be passed to
 * vendorPaymentActions, which reads nothing itself.
 */
#include "tables/purchasing/VendorPaymentRules.h"

#include "platform/files/View.h"
#include "platform/picture/Picture.h"
#include "data/rules/PaymentKinds.h"
#include "data/rules/TaxSystem.h"

namespace tables::purchasing {

VendorPaymentActions vendorPaymentActions(VendorPaymentOf of, const data::VenFin* row, double orderBalance,
                                          int state, const data::PurOrder* order)
{
    VendorPaymentActions a;
    // A row can be both at once: a charge with an amount paid on it counts as charge and as paid.
    const bool charge = row && row->CheckPurchaseOrder != 0;
    const bool paid = row && row->AmountPaid != 0;
    if (of == VendorPaymentOf::Vendor) {
        a.add = true;
        // An empty list, an unpaid charge or an unpaid row that names an order leaves only Add.
        if (!row || (charge && !paid) || (row->POrderNo != 0 && !paid))
            return a;
        a.change = true;
        // Without an order the row can be deleted unless it is a charge. With one it is never
        // deleted from here, and it is view only once the order owes nothing: an AmountOwed of
        // 0.004 rounds to 0 and counts as settled, while a missing order leaves the row
        // changeable.
        if (row->POrderNo == 0)
            a.remove = !charge;
        else
            a.view = order && picture::round(order->AmountOwed, 2) == 0;
        return a;
    }
    if (state == 1) {
        // The new order's charge becomes its first payment through Change.
        a.firstPayment = true;
        // The balance plays no part in this state; Change only needs a row to work on.
        a.change = row != nullptr;
        return a;
    }
    if (!row)
        return a;
    // On a settled order nothing can be added or deleted, and only a row with an amount paid
    // opens, for viewing.
    if (picture::round(orderBalance, 2) == 0) {
        a.view = a.change = paid;
        return a;
    }
    a.add = true;
    // A charge with nothing paid allows neither change nor deletion, a charge with 25.00 paid
    // allows change only, and a plain payment allows both.
    a.change = !charge || paid;
    a.remove = !charge;
    return a;
}

QStringList vendorPaymentKinds(VendorPaymentOf of)
{
    QStringList kinds = rules::paymentKinds();
    if (of == VendorPaymentOf::Order) // an order is paid, never put on account
        kinds.removeAll(QStringLiteral("On Account"));
    return kinds;
}

QString checkPrompt(const data::SetUp& set)
{
    return rules::taxSystem(set.DisplayTaxType.str()) == rules::TaxSystem::UnitedStates ? QStringLiteral("Check #:")
                                                                                         : QStringLiteral("Cheque#:");
}

window::ControlStates vendorKindStates(const QString& kind)
{
    const auto is = [&kind](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (rules::sameKind(kind, QString::fromLatin1(n)))
                return true;
        return false;
    };
    const auto shown = [](bool check, bool moneyOrder, bool card) {
        return window::ControlStates{{QStringLiteral("CHECKNO"), {}, check},
                                     {QStringLiteral("MONEYORDERNO"), {}, moneyOrder},
                                     {QStringLiteral("CREDITCARDNO"), {}, card}};
    };
    if (is({"Cash", "COD", "PayPal", "On Account"}))
        return shown(false, false, false);
    if (is({"Check", "Cheque"}))
        return shown(true, false, false);
    if (is({"American Express", "Diners", "Discover", "MasterCard", "Master Card", "Visa", "Credit Card"})) {
        window::ControlStates s = shown(false, false, true);
        // This second entry for the same control carries just the prompt, so the visibility set by
        // shown() stands.
        s.push_back({QStringLiteral("CREDITCARDNO"), {}, {}, {}, QStringLiteral("Credit Card #:")});
        return s;
    }
    if (is({"Debit", "Debit Card"})) {
        window::ControlStates s = shown(false, false, true);
        s.push_back({QStringLiteral("CREDITCARDNO"), {}, {}, {}, QStringLiteral("Debit Card #:")});
        return s;
    }
    if (is({"Money Order"}))
        return shown(false, true, false);
    if (is({"Wire Transfer"})) {
        // A wire transfer has no field of its own; it uses the money order field under another
        // prompt.
        window::ControlStates s = shown(false, true, false);
        s.push_back({QStringLiteral("MONEYORDERNO"), {}, {}, {}, QStringLiteral("Wire Transfer #:")});
        return s;
    }
    return {};
}

std::optional<double> vendorPaymentBalance(data::Context& ctx, VendorPaymentOf of)
{
    std::vector<data::VenFin> rows;
    const files::Status st =
        of == VendorPaymentOf::Order
            ? files::readRange<data::VenFin>(ctx.connection(), data::VenFin::POrderNo_Key.get(),
                                             {files::Value(std::int64_t(ctx.PUR.POrderNo))}, rows)
            : files::readRange<data::VenFin>(ctx.connection(), data::VenFin::Vendor_Key.get(),
                                             {files::Value(ctx.VEN.Vendor_.str())}, rows);
    if (st != files::Status::Ok)
        return std::nullopt;
    double sum = 0;
    for (const data::VenFin& r : rows)
        sum += r.AmountDue;
    // Rounded once after adding, which removes binary remainders: 0.1 + 0.2 gives 0.3, and dues
    // that cancel out compare equal to zero.
    return picture::round(sum, 2);
}

} // namespace tables::purchasing
