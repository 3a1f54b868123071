/*
 * Turns the invoice, customer and settings records into the decisions the form applies.
 * invoiceControls picks the control states and invoiceStates turns them into entries by object
 * name; a state left unset yields no entry. fillFromCustomer writes into the invoice buffer and
 * finishes with the tax rates, which can also be refreshed alone. useCredit feeds back into the
 * control rules, because the credit it books as paid moves the invoice to a later case.
 */
#include "tables/invoices/InvoiceFormRules.h"

#include "data/rules/InvoiceParty.h"

namespace tables {

InvoiceControls invoiceControls(const data::Invoice& inv, const data::Customer& cus, const data::SetUp& set,
                                const data::SetRep& ser, bool insert)
{
    InvoiceControls c;
    c.memoSign = !inv.Memos.empty() && !inv.VoidInvoice;
    c.creditShown = inv.AMOUNTCUSTOMERCREDIT != 0;
    if (inv.VoidInvoice) {
        c.lockAll = true;
        return c;
    }
    if (inv.ReBill == 2) {
        c.keepLocked = true;
        return c;
    }
    if (inv.POORGINAL && !set.ACCESSINVOICEPO) {
        // Made from a purchase order: its customer and lines stay as they came.
        c.customerButton = c.customerEntries = c.discountEntry = c.shipping = c.recurring = false;
        c.insertLine = c.changeLine = c.deleteLine = false;
        c.discountGroup = c.currencyRate = false;
        return c;
    }
    // The customer controls are left unset here, so a customer can still be picked while OK and
    // Insert stay disabled.
    if (inv.AmountPaid == 0 && inv.CustomerNo.empty()) {
        c.shippingAddress = c.memo = c.shipping = c.terms = c.payment = c.recurring = false;
        c.insertLine = c.discountGroup = c.currencyRate = c.ok = false;
        return c;
    }
    if (inv.AmountPaid == 0) {
        c.shippingAddress = ser.PRINTSHIPPING != 0 && !cus.CustomerNo.empty();
        c.memo = c.shipping = c.recurring = c.insertLine = c.ok = true;
        // A quote takes no payment and has no terms.
        c.terms = c.payment = !inv.Quotes;
        c.discountGroup = insert && inv.LINEITEMDISCOUNT == 0;
        c.currencyRateShown =
            !inv.DISPLAYCURRENCYTYPE.empty() && !(inv.DISPLAYCURRENCYTYPE == set.DISPLAYCURRENCYTYPE.str());
        return c;
    }
    // Reached only with a nonzero AmountPaid. A part payment keeps the line buttons: with 60.00
    // still owed they are enabled, with 0 owed they are disabled.
    if (!inv.USECUSTOMERCREDIT) {
        c.customerButton = c.customerEntries = c.discountEntry = false;
        c.shipping = true;
        const bool owed = inv.AmountOwed != 0;
        c.insertLine = c.changeLine = c.deleteLine = owed;
        c.discountGroup = c.currencyRate = false;
        return c;
    }
    // useCredit makes AmountPaid nonzero on a new invoice, so this case enables again what the
    // payment case above would disable.
    if (insert) {
        c.customerButton = c.shippingAddress = c.customerEntries = c.shipping = true;
        c.insertLine = c.changeLine = c.deleteLine = true;
        if (inv.TotalDue > 0)
            c.memo = c.terms = c.payment = c.ok = true;
        c.discountGroup = c.currencyRate = false;
    }
    return c;
}

window::ControlStates invoiceStates(const InvoiceControls& c, bool open)
{
    window::ControlStates s = {
        {QStringLiteral("INVOICEMEMOSTRING"), c.memoSign, c.memoSign},
        {QStringLiteral("AMOUNTCUSTOMERCREDITPROMPT"), {}, c.creditShown},
        {QStringLiteral("AMOUNTCUSTOMERCREDIT"), {}, c.creditShown},
    };
    if (!open)
        return s;
    // CUSTOMERDISCOUNT is listed twice because two states drive it. Where invoiceControls sets
    // both, both are false, so the entries never contradict each other.
    const std::pair<const char*, const std::optional<bool>*> enabled[] = {
        {"CUSTOMERBUTTON", &c.customerButton},
        {"CUSTOMERNO", &c.customerEntries},
        {"CUSTOMER", &c.customerEntries},
        {"COMPANY", &c.customerEntries},
        {"CUSTOMERDISCOUNT", &c.discountEntry},
        {"USEPERCENTDISCOUNT", &c.discountGroup},
        {"CUSTOMERDISCOUNT", &c.discountGroup},
        {"STRING1", &c.discountGroup}, // the discount's "%" sign
        {"CURRENCYRATE", &c.currencyRate},
        {"ADDRESSBUTTON", &c.shippingAddress},
        {"MEMOBUTTON", &c.memo},
        {"SHIPPINGBUTTON", &c.shipping},
        {"TERMSBUTTON", &c.terms},
        {"PAYMENTBUTTON", &c.payment},
        {"DISPLAYREBILLCYCLE", &c.recurring},
        {"INSERT", &c.insertLine},
        {"CHANGE", &c.changeLine},
        {"DELETE", &c.deleteLine},
        {"OK", &c.ok},
    };
    // The test asks whether the optional holds a value, not whether that value is true: a stored
    // false must still be pushed, or the control would never be disabled.
    for (const auto& [name, on] : enabled)
        if (*on)
            s.push_back({QString::fromLatin1(name), *on});
    if (c.currencyRateShown)
        s.push_back({QStringLiteral("CURRENCYRATE"), {}, *c.currencyRateShown});
    return s;
}


void customerTaxRates(data::Invoice& inv, const data::Customer& cus, const data::SetUp& set)
{
    inv.LABORRATE = set.LABORRATE;
    documentTaxRates(inv, cus, set);
}


void fillFromCustomer(data::Invoice& inv, const data::Customer& cus, const data::SetUp& set, bool discountKept)
{
    rules::copyCustomerToInvoice(inv, cus);
    inv.SHORTNAME = cus.ShortName.str();
    // Amount and method fall back separately: customer first, then company, else the invoice keeps
    // its own. A customer amount of 0 with a company amount of 8.50 gives 8.50.
    if (set.ALWAYSSHIPPING) {
        if (cus.ShippingAmount != 0)
            inv.SHIPPING = cus.ShippingAmount;
        else if (set.SHIPPINGAMOUNT != 0)
            inv.SHIPPING = set.SHIPPINGAMOUNT;
        if (!cus.ShippingMethod.empty())
            inv.SHIPPINGMETHOD = cus.ShippingMethod.str();
        else if (!set.ShippingMethod.empty())
            inv.SHIPPINGMETHOD = set.ShippingMethod.str();
    }
    inv.SHIPPINGZONE = cus.ShippingZone.str();
    inv.CURRENCYLOCATION = cus.CurrencyLocation;
    inv.DEFAULTPRICELABEL = cus.DefaultPriceLabel.str();
    // The customer's sales person replaces the operator's, also when blank.
    inv.SalesmanNo = cus.SalesNo.str();
    inv.Salesman = cus.Salesman.str();

    // A discount of 0 counts as not set, so a nonzero one already on the invoice survives a change
    // of customer.
    if (inv.CUSTOMERDISCOUNT == 0 && !discountKept)
        inv.CUSTOMERDISCOUNT = cus.CustomerDiscount;
    customerTaxRates(inv, cus, set);
}

// The 1e-9 absorbs binary rounding: a balance of -0.01 qualifies, -0.005 does not.
bool offersCredit(bool insert, bool alreadyOffered, double balance)
{
    // Compared as stored: half a cent is no credit.
    return insert && !alreadyOffered && balance <= -0.01 + 1e-9;
}

// A credit is a negative balance, so the sign is turned: -25.00 gives 25.00 in both amounts.
// AmountPaid is replaced, not added to.
void useCredit(data::Invoice& inv, const data::Customer& cus)
{
    inv.AMOUNTCUSTOMERCREDIT = -cus.Balance;
    inv.USECUSTOMERCREDIT = 1;
    inv.AmountPaid = -cus.Balance;
}

files::UInt8 reBillFor(const data::Invoice& inv)
{
    if (inv.ReBill == 2)
        return inv.ReBill;
    const std::string& cycle = inv.DISPLAYREBILLCYCLE.str();
    if (cycle == "None")
        return 0;
    // A blank cycle falls through and leaves the flag unchanged.
    if (!cycle.empty())
        return 1;
    return inv.ReBill;
}

} // namespace tables
