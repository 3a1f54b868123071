// Every word a window, list, document or mail shows for a tax system, read
// through the windows' and documents' own rules, so a word spelt apart from
// the tax table shows here.
#include "reports/framework/ColumnListing.h"
#include "reports/framework/DocumentBlocks.h"
#include "shared/documents/ShipToRules.h"
#include "shared/documents/ShippingRules.h"
#include "shared/email/EmailText.h"
#include "shared/routine/Routine.h"
#include "tables/customers/CustomerRules.h"
#include "tables/invoices/InvoiceFormRules.h"
#include "tables/invoices/InvoiceList.h"
#include "tables/setup/SetupRules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The rows below fill these fields by position. All of them are plain strings, so two swapped
// entries still compile and show up just as wrong expectations; a new field needs its word at the
// same place in each row.
struct Words {
    const char* name;
    // The customer form and its lists.
    const char* rate;
    const char* number;
    // Empty for Canadian (GST/PST), where the form is expected to carry no such text.
    const char* noCharge;
    const char* customerState;
    const char* listState;
    // Held apart from listState because the two headings differ: a European list reads PROV while
    // its lookup reads ST.
    const char* lookupState;
    // The setup form.
    const char* globalRate;
    const char* companyNumber;
    // Filled for the two systems with a second number on the setup form, "PST #:" for Canadian
    // (GST/PST) and "ABN #:" for Australia, and empty in the other rows.
    const char* secondNumber;
    const char* setupState;
    const char* shippingGroup;
    // The invoice form and list, the listings' tax columns.
    const char* invoiceTax;
    const char* invoiceShipping;
    const char* listTax;
    const char* listShippingDate;
    // Three captions joined by bars, with an unused column left empty: "PST|GST|" is two columns
    // and "HST||" is one.
    const char* columns;
    // The ship-to window, the shipping window, the mail.
    const char* shipToState;
    const char* shipToTitle;
    const char* shippingTitle;
    const char* mailShipping;
    // The place line of one address: document ship-to, fill-in routine, mail.
    const char* documentPlace;
    // The three places need their own fields because the European order differs in each: "Leeds
    // West LS1 UK" on the document, "Leeds LS1 West UK" from the routine and "LS1 Leeds UK" in the
    // mail.
    const char* routinePlace;
    const char* mailPlace;
};

// Six rows carry the stored names. The last has the United States name in small letters, which
// must not count as that system in the customer form or the listings, though setup still lays it
// out with the State Tax words.
const Words systems[] = {
    {"Canadian (GST/PST)", "PST Tax Rate:", "PST #:", "", "PROV:", "PROV", "PROV", "Global PST Rate:", "GST #:",
     "PST #:", "PROV:", "Shipping", "PST", "Shipping", "PST", "Shipping Date", "PST|GST|", "PROV:",
     "View/Change Customer Shipping Address...", "Invoice Shipping Information", "Shipping: ", "Leeds YK|LS1 UK",
     "Leeds YK|LS1 UK", "Leeds YK  LS1 UK"},
    {"Canadian (HST)", "HST Tax Rate:", "HST #:", "Do Not Charge HST", "PROV:", "PROV", "ST", "Global HST Rate:",
     "HST #:", "", "PROV:", "Shipping", "HST", "Shipping", "HST", "Shipping Date", "HST||", "PROV:",
     "View/Change Customer Shipping Address...", "Invoice Shipping Information", "Shipping: ", "Leeds YK|LS1 UK",
     "Leeds YK|LS1 UK", "Leeds YK  LS1 UK"},
    {"United States (TAX)", "State Tax Rate:", "Tax #:", "Do Not Charge Tax", "ST:", "ST", "ST",
     "Global State Tax:", "Tax #:", "", "ST:", "Shipping", "State Tax", "Shipping", "State Tax", "Shipping Date",
     "State Tax|County|City Tax", "ST:", "View/Change Customer Shipping Address...", "Invoice Shipping Information",
     "Shipping: ", "Leeds YK  LS1 UK|", "Leeds YK  LS1 UK|", "Leeds YK  LS1 UK"},
    {"European (VAT)", "VAT Tax Rate:", "VAT #:", "Do Not Charge VAT", "PROV:", "PROV", "ST", "Global VAT Rate:",
     "VAT #:", "", "PROV:", "Delivery", "VAT", "Delivery", "VAT", "Delivery Date", "VAT||", "PROV:",
     "View/Change Customer Delivery Address...", "Invoice Delivery Information", "Delivery: ",
     "Leeds West LS1 UK|", "Leeds LS1 West UK|", "LS1 Leeds UK"},
    {"International (GST)", "GST Tax Rate:", "GST #:", "Do Not Charge GST", "PROV:", "PROV", "ST",
     "Global GST Rate:", "GST #:", "", "ST:", "Shipping", "GST", "Shi&pping", "GST", "Shipping Date", "GST||", "ST:",
     "View/Change Customer Shipping Address...", "Invoice Shipping Information", "Shipping: ", "LS1 Leeds UK|",
     "LS1 Leeds UK|", "LS1 Leeds UK"},
    {"Australia (GST)", "GST Tax Rate:", "GST #:", "Do Not Charge GST", "PROV:", "PROV", "ST", "Global GST Rate:",
     "ACN #:", "ABN #:", "ST:", "Shipping", "GST", "Shi&pping", "GST", "Shipping Date", "GST||", "ST:",
     "View/Change Customer Shipping Address...", "Invoice Shipping Information", "Shipping: ", "Leeds YK  LS1 UK|",
     "Leeds YK  LS1 UK|", "Leeds YK  LS1 UK"},
    // Spelt otherwise: the layouts' own words, laid out in setup as the seeded system.
    {"united states (tax)", "", "", "", "", "PROV", "ST", "Global State Tax:", "Tax #:", "", "ST:", "Shipping",
     "State Tax", "Shi&pping", "State Tax", "Shipping Date", "Other||", "ST:",
     "View/Change Customer Shipping Address...", "Invoice Shipping Information", "Shipping: ", "|", "|", ""},
};

// Keeps empty captions between the bars, so a caption in the wrong column is told apart from one
// that is missing.
QString joined(const std::array<QString, 3>& a)
{
    return a[0] + "|" + a[1] + "|" + a[2];
}

} // namespace

TEST(TaxWords, everyWindowListDocumentAndMailReadsTheTable)
{
    for (const Words& w : systems) {
        // Adds the system's name to each failure in this pass; without it a wrong word would not
        // say which row it belongs to.
        SCOPED_TRACE(w.name);
        data::SetUp set;
        set.DisplayTaxType = w.name;
        // The rules take the system in different forms (the whole SetUp record, the TaxSystem
        // value, or the name as text), so all three are made from the same w.name.
        const rules::TaxSystem system = rules::taxSystem(set.DisplayTaxType.str());
        const QString name = QString::fromLatin1(w.name);

        const auto controls = tables::customers::taxControls(name);
        // A name without tax controls is compared as empty text, which is why the last row starts
        // with four empty words.
        EXPECT_EQ(controls ? controls->ratePrompt : QString(), w.rate);
        EXPECT_EQ(controls ? controls->numberPrompt : QString(), w.number);
        EXPECT_EQ(controls ? controls->noPstText : QString(), w.noCharge);
        EXPECT_EQ(controls ? controls->statePrompt : QString(), w.customerState);
        EXPECT_EQ(tables::customers::listStateHeading(name), w.listState);
        EXPECT_EQ(tables::customers::lookupStateHeading(name), w.lookupState);

        const tables::setup::TaxLayout setupTax = tables::setup::taxLayout(system);
        EXPECT_EQ(setupTax.stateRate, w.globalRate);
        EXPECT_EQ(setupTax.number, w.companyNumber);
        EXPECT_EQ(setupTax.secondNumber, w.secondNumber);
        EXPECT_EQ(setupTax.statePrompt, w.setupState);
        EXPECT_EQ(tables::setup::shippingWords(system, false).group, w.shippingGroup);

        const tables::TaxCaptions form = tables::taxCaptions(set);
        EXPECT_EQ(form.taxPrompt, w.invoiceTax);
        // Empty text means that the layout's own caption stays, so it is read as "Shi&pping". The
        // International, Australian and last rows expect that spelling.
        EXPECT_EQ(form.shippingText.isEmpty() ? QStringLiteral("Shi&pping") : form.shippingText, w.invoiceShipping);
        const tables::invoices::InvoiceTaxLayout list = tables::invoices::invoiceTaxLayout(name, true);
        EXPECT_EQ(list.taxPrompt, w.listTax);
        EXPECT_EQ(list.shippingDatePrompt, w.listShippingDate);
        // "Other" is a caption handed in by the caller. It comes back in the last row, "Other||",
        // where the name matches no system.
        EXPECT_EQ(joined(reports::taxColumns(set, QStringLiteral("Other")).captions), w.columns);

        EXPECT_EQ(documents::statePrompt(set.DisplayTaxType.str()), w.shipToState);
        EXPECT_EQ(documents::shipToTitle(set.DisplayTaxType.str()), w.shipToTitle);
        EXPECT_EQ(documents::shippingCaptions(documents::ShippingDocument::Invoice, set.DisplayTaxType.str()).title,
                  w.shippingTitle);
        EXPECT_EQ(email::shippingCaption(system), w.mailShipping);

        // State and county hold different words so the result shows which one a system prints:
        // European documents take West, United States ones take YK, and International ones take
        // neither.
        data::Invoice inv;
        inv.SADDRESS = "1 Dock Road";
        inv.SCity = "Leeds";
        inv.SState = "YK";
        inv.SZipCode = "LS1";
        inv.SCounty = "West";
        inv.SCountry = "UK";
        data::SetRep ser;
        ser.PRINTSHIPPING = 1;
        const reports::ShipTo shipTo = reports::invoiceShipTo(inv, ser, set);
        // The bar marks the break between the two lines. "Leeds YK|LS1 UK" fills both, while
        // "Leeds YK  LS1 UK|" leaves the second empty.
        EXPECT_EQ(shipTo.address2 + "|" + shipTo.address3, w.documentPlace);
        // The customer gets the same address as the invoice, so a difference between the two
        // results comes from the rules and not from the data.
        data::Customer cus;
        cus.SAddress = "1 Dock Road";
        cus.SCity = "Leeds";
        cus.SState = "YK";
        cus.SZipCode = "LS1";
        cus.SCounty = "West";
        cus.SCountry = "UK";
        const fillin::ShipToBlock block = fillin::shipToBlock(cus, ser, set);
        EXPECT_EQ(block.address2.qstr() + "|" + block.address3.qstr(), w.routinePlace);
        // The mail puts the whole place on one line, so there is no second part to join.
        EXPECT_EQ(email::shipToLines(inv, system).address2, w.mailPlace);
    }
}

// The setup form offers the six names in its drop list's order, each read back as its own system.
TEST(TaxWords, theSetupFormOffersEverySystemByItsStoredName)
{
    // The comparison is by position as well as by content, so a reordered drop list fails too.
    const QStringList names = tables::setup::taxSystemNames();
    EXPECT_EQ(names, (QStringList{"Australia (GST)", "Canadian (GST/PST)", "Canadian (HST)", "European (VAT)",
                                  "International (GST)", "United States (TAX)"}));
    std::set<rules::TaxSystem> seen;
    // Three blanks are added to each name because a name with trailing blanks must still be read
    // as its system.
    for (const QString& n : names)
        seen.insert(rules::taxSystem((n + "   ").toStdString()));
    // A set drops duplicates, so six members mean that no two names were read as the same system.
    EXPECT_EQ(seen.size(), 6u);
    // Without this check, one unrecognised name could pass as the sixth distinct value.
    EXPECT_FALSE(seen.count(rules::TaxSystem::Other));
}
