/*
 * Works out what the credit memo form fills in and which controls it opens. fillCreditFromCustomer
 * copies a customer into the memo and finishes with the tax rates and the tax number text.
 * creditStates turns the memo, the set-up and the form's own state into a list of control states,
 * which the form applies itself after its events.
 */
#include "tables/credits/CreditFormRules.h"

#include "data/rules/TaxSystem.h"
#include "data/rules/InvoiceParty.h"
#include "tables/common/DocumentFormRules.h"

namespace tables::credits {

using rules::TaxSystem;

QString creditedAlreadyText(files::Int32 invoiceNo, files::Int32 memoNo)
{
    return QStringLiteral("Invoice # %1 is already credited by Credit Memo # %2.  Only the Invoice's header is "
                          "taken over; its items stay with that Credit Memo.")
        .arg(invoiceNo)
        .arg(memoNo);
}

void creditTaxInfo(data::Credit& cre, const data::Customer& cus, const data::SetUp& set, const std::string& gstNumber)
{
    // A text already on the memo stays, even when another customer is applied later.
    if (!cre.TAXINFO.empty())
        return;
    const QString customer = cus.TaxNumber.qstr().trimmed();
    const QString company = QString::fromStdString(gstNumber).trimmed();
    QString info;
    switch (rules::taxSystem(set.DisplayTaxType)) {
    case TaxSystem::CanadianGstPst:
        // The customer's number goes under PST and the company's under GST. With both, the text
        // reads like "PST#: 12  GST#: 34"; with one it holds that part alone, and with none it
        // stays empty.
        if (!customer.isEmpty() && !company.isEmpty())
            info = QStringLiteral("PST#: ") + customer + QStringLiteral("  GST#: ") + company;
        else if (!company.isEmpty())
            info = QStringLiteral("GST#: ") + company;
        else if (!customer.isEmpty())
            info = QStringLiteral("PST#: ") + customer;
        break;
    case TaxSystem::European:
        if (!customer.isEmpty())
            info = QStringLiteral("VAT#: ") + customer;
        break;
    case TaxSystem::UnitedStates:
        if (!customer.isEmpty())
            info = QStringLiteral("Tax#: ") + customer;
        break;
    case TaxSystem::International:
    case TaxSystem::Australia:
        if (!customer.isEmpty())
            info = QStringLiteral("GST#: ") + customer;
        break;
    case TaxSystem::CanadianHst:
        // Only the company's number counts here; the customer's is not looked at.
        if (!company.isEmpty())
            info = QStringLiteral("HST#: ") + company;
        break;
    default:
        break;
    }
    cre.TAXINFO = info;
}

void fillCreditFromCustomer(data::Credit& cre, const data::Customer& cus, const data::SetUp& set, bool saveReached,
                            const std::string& gstNumber)
{
    rules::customerIntoDocument(cre, cus);
    cre.SHIPPINGZONE = cus.ShippingZone.str();
    cre.CURRENCYLOCATION = cus.CurrencyLocation;
    rules::shipToFromCustomer(cre, cus, true);
    // A discount already on the memo wins. Once Save was reached, a zero is left alone too.
    if (cre.CUSTOMERDISCOUNT == 0 && !saveReached)
        cre.CUSTOMERDISCOUNT = cus.CustomerDiscount;
    // Number and name move together, so a memo that has a sales person's number also keeps the
    // name it holds.
    if (cre.SalesmanNo.empty()) {
        cre.SalesmanNo = cus.SalesNo.str();
        cre.Salesman = cus.Salesman.str();
    }
    documentTaxRates(cre, cus, set);
    creditTaxInfo(cre, cus, set, gstNumber);
}

window::ControlStates creditStates(const data::Credit& cre, const data::SetUp& set, const CreditFormState& s)
{
    const bool memoSign = !cre.Memos.empty();
    window::ControlStates out = {{QStringLiteral("CREDITMEMOSTRING"), memoSign}};
    const bool discounted = cre.CUSTOMERDISCOUNT != 0;
    out.push_back({QStringLiteral("CUSTOMERDISCOUNT"), {}, discounted});
    // A blank currency on the memo does not count as another currency; it must be filled and
    // differ from the company's.
    const bool otherCurrency =
        !cre.DISPLAYCURRENCYTYPE.empty() && !(cre.DISPLAYCURRENCYTYPE == set.DISPLAYCURRENCYTYPE.str());
    if (!s.insert) {
        // A saved memo keeps its customer, its lines and what it posted: its
        // shipping, labor and invoice went into the postings as they stood.
        for (const char* name : {"INSERT", "CHANGE", "DELETE", "CUSTOMERBUTTON", "ADDRESSBUTTON", "CUSTOMERNO",
                                 "CUSTOMER", "COMPANY", "CURRENCYRATE", "DISPLAYPAYMENTTERMS"})
            out.push_back({QString::fromLatin1(name), false});
        for (const char* name : {"SHIPPING", "LABOR", "INVOICENO"})
            out.push_back({QString::fromLatin1(name), {}, {}, true});
        return out;
    }
    // Without a customer number the memo can take no lines and cannot be saved.
    const bool customer = !cre.CustomerNo.empty();
    for (const char* name : {"MEMOBUTTON", "INSERT", "OK", "ADDRESSBUTTON"})
        out.push_back({QString::fromLatin1(name), customer});
    // Both need a customer as well. An invoice still owing closes the choice of credit type, and a
    // take-over that fixed the currency closes the rate.
    out.push_back({QStringLiteral("DISPLAYPAYMENTTERMS"), customer && !s.owing});
    out.push_back({QStringLiteral("CURRENCYRATE"), customer && otherCurrency && !s.currencyLocked});
    // Listed only when locked; otherwise the result says nothing about these four controls.
    if (s.customerLocked)
        for (const char* name : {"CUSTOMERBUTTON", "CUSTOMERNO", "CUSTOMER", "COMPANY"})
            out.push_back({QString::fromLatin1(name), false});
    return out;
}

} // namespace tables::credits
