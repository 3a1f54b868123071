/*
 * Holds vendor rules as plain functions that create no window. Two serve the vendor form: one
 * brings the record and the globals up to date after an event, the other derives what the controls
 * show. Three more tie vendors to stock: ownVendorName answers a list's filter, attachToVendor
 * writes a vendor into one item, and clearFromStock blanks it on the matching items within a
 * single posting. Both writers work through the context's STO buffer and leave it changed.
 */
#include "tables/vendors/VendorRules.h"

#include "data/Globals.h"
#include "platform/files/Posting.h"
#include "platform/files/View.h"
#include "data/rules/RunningTotals.h"
#include "tables/common/DocumentParty.h"
#include "tables/customers/CustomerRules.h"

namespace tables::vendors {

void followChanges(data::Vendor& v, const data::SetUp& set, FormState& state)
{
    customers::followCurrency(v, set, state.symbolChoice);
    if (const auto poc = customers::displayName(v.LName.qstr(), v.FName.qstr()))
        v.VendorPOC = *poc;
    data::Globals& g = data::GLO();
    g.VendorName = v.Vendor_.qstr().trimmed().toStdString();
    g.VendorAccountNo = v.AccountNo.qstr().trimmed().toStdString();
}

window::ControlStates formStates(const data::Vendor& v, const data::SetUp& set)
{
    window::ControlStates s = customers::currencyStates(v.DisplayCurrencySymbolOther.qstr(), v.CurrencySymbol.qstr(), set);
    // One shipping field serves for a rate and for an amount; the flag picks its label and the
    // state of the sign beside it.
    const bool perCent = v.UseShippingPerCent != 0;
    s.push_back({QStringLiteral("SHIPPINGAMOUNT"), {}, {}, {},
                 perCent ? QStringLiteral("Vendor Per Cent Rate:") : QStringLiteral("Vendor Shipping Charge:")});
    s.push_back({QStringLiteral("SHIPPINGAMOUNTSIGN"), {}, perCent});
    const window::ControlStates tax = customers::taxStates(set);
    s.insert(s.end(), tax.begin(), tax.end());
    // A vendor's county is asked under every tax system.
    s.push_back({QStringLiteral("COUNTY"), {}, true});
    return s;
}

std::optional<std::int32_t> vendorCount(data::Context& ctx)
{
    return rules::RunningTotals(ctx).storedCount(rules::totals::Vendors);
}

bool clearFromStock(data::Context& ctx, const QString& vendor)
{
    const QString name = vendor.trimmed();
    // A blank name stands for no vendor, so there is nothing to blank and that counts as success.
    if (name.isEmpty())
        return true;
    files::Posting p(ctx.connection());
    p.writes(ctx.Access.Stock);
    if (p.begin()) {
        std::vector<data::Stock> items;
        const files::Status st = files::readRange<data::Stock>(
            ctx.connection(), data::Stock::Vendor_Key.get(), {files::Value(name.toStdString())}, items);
        if (st != files::Status::Ok) {
            ctx.Access.Stock.note(st);
            p.fail(ctx.Access.Stock);
        }
        for (const data::Stock& item : items) {
            // The match is exact, case included: for "Acme" an item holding "ACME" is passed over.
            // Once a write has failed, the remaining items are skipped.
            if (!p.ok() || item.Vendor.qstr().trimmed() != name)
                continue;
            data::Stock::table().copy(ctx.STO, item);
            ctx.STO.Vendor = "";
            if (ctx.Access.Stock.tryUpdate() != files::Level::Benign)
                p.fail(ctx.Access.Stock);
        }
    }
    // end() is called even when begin() failed, and the result is true only if both it and the
    // posting's own state are good.
    return bool(p.end()) && p.ok();
}

std::function<std::optional<files::Value>(std::string_view name)> ownVendorName(const QString& vendor)
{
    // The trimmed name is copied into the function, so the result can outlive the caller's string.
    // Glo:VendorName is matched in upper or lower case; other names give nullopt.
    return [name = vendor.trimmed().toStdString()](std::string_view n) -> std::optional<files::Value> {
        if (QString::fromUtf8(n.data(), qsizetype(n.size())).compare(QLatin1String("Glo:VendorName"),
                                                                     Qt::CaseInsensitive) == 0)
            return files::Value(name);
        return std::nullopt;
    };
}

bool attachToVendor(data::Context& ctx, const std::string& stockNo, const QString& vendor, const QString& account,
                    const std::function<bool()>& confirm)
{
    if (!readStockItem(ctx, stockNo))
        return false;
    const QString had = ctx.STO.Vendor.qstr().trimmed();
    // Compared without regard to case: an item under "acme" taken over by "Acme" raises no
    // question, nor does an item with no vendor.
    if (!had.isEmpty() && had.compare(vendor.trimmed(), Qt::CaseInsensitive) != 0 && !confirm())
        return false;
    ctx.STO.Vendor = vendor.trimmed();
    ctx.STO.AccountNo = account.trimmed();
    files::FileInUse use(ctx.Access.Stock);
    return use.ok() && ctx.Access.Stock.update() == files::Level::Benign;
}

QString salesRepName(const data::Salesman& sal)
{
    // With an empty first name the result still ends in the comma and space.
    return sal.LName.qstr().trimmed() + QStringLiteral(", ") + sal.FName.qstr().left(1);
}

} // namespace tables::vendors
