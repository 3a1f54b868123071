/*
 * Turns a report settings record and the company's tax system into a consistent record and a
 * matching list of control states. reportStates() settles the record option by option and reads
 * the enabled flags from the result, then captionStates() and wordingStates() append prompts and
 * visible rows to the same list. Nothing here touches a window or a file, so the caller applies
 * the list and saves the record. The list functions build their texts on first use and hand out
 * the same object afterwards.
 */
#include "tables/setup/ReportSetupRules.h"

#include "tables/setup/SetupRules.h"

#include "reports/labels/LabelStocks.h"

namespace tables::setup {

namespace {

using window::ControlState;
using window::ControlStates;

// Null becomes "no caption", which leaves the prompt as laid out; an empty string would instead
// count as a caption of its own.
std::optional<QString> text(const char* t)
{
    return t ? std::optional<QString>(QString::fromLatin1(t)) : std::nullopt;
}

// The headers tabs under a tax system: the prompts that change (null: as
// laid out) and the rows shown.
struct CaptionLayout {
    // The key of the row; captionStates() looks it up by this value, not by position.
    rules::TaxSystem system;
    const char* stateTax;
    // Whether the GSTSTRING and CITYTAXSTRING rows are shown.
    bool gst, city;
    const char* gstPrompt;
    const char* taxNo;
    // Whether the ABNSTRING row is shown; its prompt matters only then.
    bool abn;
    const char* abnPrompt;
};

// The initialisers are positional, so a new field must be added to every row. Under CanadianHst,
// for example, the state tax prompt reads "HST:", the number prompt "HST #:", and the GST, city
// and ABN rows are hidden.
const CaptionLayout captionLayouts[] = {
    {rules::TaxSystem::CanadianGstPst, "PST:", true, false, nullptr, "GST #:", true, "PST #:"},
    {rules::TaxSystem::CanadianHst, "HST:", false, false, nullptr, "HST #:", false, nullptr},
    {rules::TaxSystem::UnitedStates, nullptr, true, true, "County Tax:", nullptr, false, nullptr},
    {rules::TaxSystem::European, "VAT:", false, false, nullptr, "VAT #:", false, nullptr},
    {rules::TaxSystem::International, "GST:", false, false, nullptr, nullptr, false, nullptr},
    {rules::TaxSystem::Australia, "GST:", false, false, nullptr, "ACN #:", true, "ABN #:"},
};

void captionStates(ControlStates& s, data::SetRep& ser, rules::TaxSystem system)
{
    const CaptionLayout* l = nullptr;
    for (const CaptionLayout& c : captionLayouts)
        if (c.system == system)
            l = &c;
    if (!l)
        return; // any other system leaves both tabs as they are
    // Runs after the lookup, so a system without a row leaves the record alone too. Its result is
    // not needed here, as the record is not written at this point.
    adjustTaxCaptions(ser, system);
    // One pass per headers tab: the field STATETAXSTRING belongs to the main set, STATETAXSTRING1
    // to the alternate.
    for (const QString& suffix : {QString(), QStringLiteral("1")}) {
        const bool alternate = !suffix.isEmpty();
        auto name = [&suffix](const char* field) { return QString::fromLatin1(field) + suffix; };
        s.push_back({name("STATETAXSTRING"), {}, {}, {}, text(l->stateTax)});
        s.push_back({name("GSTSTRING"), {}, l->gst, {}, text(l->gstPrompt)});
        s.push_back({name("CITYTAXSTRING"), {}, l->city});
        const char* taxNo = l->taxNo;
        const char* abnPrompt = l->abnPrompt;
        // The table has no number prompt for International, so the main tab keeps its laid-out one
        // while the alternate tab reads "GST #:".
        if (alternate && system == rules::TaxSystem::International)
            taxNo = "GST #:";
        // The tabs differ here as well: the main one prompts "PST #:", the alternate "PST:".
        if (alternate && system == rules::TaxSystem::CanadianGstPst)
            abnPrompt = "PST:";
        s.push_back({name("TAXNOSTRING"), {}, {}, {}, text(taxNo)});
        s.push_back({name("ABNSTRING"), {}, l->abn, {}, text(abnPrompt)});
    }
    // The alternate set keeps these whatever was typed.
    if (system == rules::TaxSystem::CanadianGstPst)
        ser.ABNSTRING1 = "PST:";
    // Set after adjustTaxCaptions(), so this value stands over whatever that call left in the
    // field.
    if (system == rules::TaxSystem::Australia)
        ser.ABNSTRING1 = "ABN:";
}

void wordingStates(ControlStates& s, data::SetRep& ser, rules::TaxSystem system)
{
    // Only the European system says "Delivery"; all others, including those without a row in
    // captionLayouts, say "Shipping".
    const bool delivery = system == rules::TaxSystem::European;
    const QString word = delivery ? QStringLiteral("Delivery") : QStringLiteral("Shipping");
    const std::pair<const char*, QString> texts[] = {
        {"PRINTSHIPPING", QStringLiteral(" Print %1 Adddress on Invoices/CMs.").arg(word)},
        {"PRINTCUSTOMERSHIPPINGADDRESS", QStringLiteral(" Print Customer %1 on Purchase Orders.").arg(word)},
        {"PRINTCUSTOMERSHIPPINGLABEL", QStringLiteral(" Print %1 Labels for Invoices.").arg(word)},
        {"DISPLAYLABEL1TYPE", QStringLiteral("Select %1 Label Size:").arg(word)},
        {"NOCOMPANYADDRESS", QStringLiteral(" Do Not Print Return Address on %1 Labels.").arg(word)},
        {"LABELSGROUP", QStringLiteral(" Customer Address/%1 Labels:").arg(word)},
        {"SHIPPINGSTRING", delivery ? QStringLiteral("Deliver:") : QStringLiteral("Ship:")},
        {"SHIPPINGSTRING1", delivery ? QStringLiteral("Deliver:") : QStringLiteral("Ship:")},
        // The second address group of invoices and credit memos, in both sets.
        {"INGROUP2STRING", delivery ? QStringLiteral("Deliver To:") : QStringLiteral("Ship To:")},
        {"INGROUP2STRING1", delivery ? QStringLiteral("Deliver To:") : QStringLiteral("Ship To:")},
        {"CMGROUP2STRING", delivery ? QStringLiteral("Deliver To:") : QStringLiteral("Ship To:")},
        {"CMGROUP2STRING1", delivery ? QStringLiteral("Deliver To:") : QStringLiteral("Ship To:")},
    };
    for (const auto& [name, caption] : texts)
        s.push_back({QString::fromLatin1(name), {}, {}, {}, caption});
    // The default word of the opposite wording. Under European a stored "Shipping:" becomes
    // "Delivery:", and under the others it goes the other way; a caption the user has worded
    // differently, such as "Freight:", matches neither and stays.
    const QString from = delivery ? QStringLiteral("Shipping:") : QStringLiteral("Delivery:");
    if (ser.SHIPPINGSTRING.qstr().trimmed() == from)
        ser.SHIPPINGSTRING = (word + QLatin1Char(':')).toStdString();
}

} // namespace

ControlStates reportStates(data::SetRep& ser, rules::TaxSystem system)
{
    ControlStates s;
    // Sets the enabled flag alone, leaving visibility and caption of the control unspecified.
    auto on = [&s](const char* name, bool enabled) { s.push_back({QString::fromLatin1(name), enabled}); };

    // PDF only excludes pre-printed forms, the preview and the bare header.
    if (ser.PrintOnlyPDF)
        ser.PRINTCHOICE = ser.PRINTPREVIEW = ser.PRINTNOHEADER = 0;
    // PDF wins when both sides are set: with PrintOnlyPDF and PRINTPREVIEW both 1, the lines above
    // have already cleared the preview, so this test fails and PrintOnlyPDF stays. Swapping the
    // two tests would reverse that.
    if (ser.PRINTCHOICE || ser.PRINTPREVIEW || ser.PRINTNOHEADER)
        ser.PrintOnlyPDF = 0;
    on("PRINTONLYPDF", !(ser.PRINTCHOICE || ser.PRINTPREVIEW || ser.PRINTNOHEADER));
    for (const char* n : {"PRINTCHOICE", "PRINTPREVIEW", "PRINTNOHEADER"})
        on(n, !ser.PrintOnlyPDF);

    // These two disable each other without clearing anything in the record, unlike the PDF options
    // above.
    on("EMAILINVOICE", !ser.PRINTINVOICE);
    on("PRINTINVOICE", !ser.EMAILINVOICE);

    // Switching the option off forgets the printer's name, so switching it on again starts without
    // one.
    if (!ser.USERECEIPTPRINTER)
        ser.ReceiptPrinter = "";
    on("RECEIPTPRINTER", ser.USERECEIPTPRINTER != 0);

    if (!ser.PrintDotMatrix)
        ser.HIDEGRAPHICLINES = 0;
    on("HIDEGRAPHICLINES", ser.PrintDotMatrix != 0);
    // Dot matrix printing and own fonts exclude each other; the other half is the PRINTDOTMATRIX
    // state set after the font block.
    on("SETFONTS", !ser.PrintDotMatrix);

    on("PRINTCUSTOMERSHIPPINGLABEL", !ser.PrintCustomerAddressLabel);
    on("PRINTCUSTOMERADDRESSLABEL", !ser.PrintCustomerShippingLabel);

    // Logo sizes count from 1, so 2 is entry B (51 x 75 pixels) of logoSizes().
    on("REVERSELOGO", ser.LogoSize != 2);

    // Without own fonts the record goes back to these fixed values on each change, so a font
    // chosen earlier is lost once the option is off.
    if (!ser.SetFonts) {
        ser.TYPEFACE = "Arial";
        ser.FONTSTYLE = 700;
        ser.FONTSIZE = 0;
        ser.FONTCOLOR = 0;
    }
    for (const char* n : {"TYPEFACE", "FONTSIZE", "FONTCOLOR", "FONTSTYLE", "FONTS"})
        on(n, ser.SetFonts != 0);
    on("PRINTDOTMATRIX", !ser.SetFonts);

    captionStates(s, ser, system);
    wordingStates(s, ser, system);
    return s;
}

const QStringList& envelopeSizes()
{
    static const QStringList n = reports::labels::envelopeSizeNames();
    return n;
}

const QStringList& paperSizes()
{
    static const QStringList n{"Letter - 8 1/2 x 11\"", "Letter - 8 1/2 x 14\"", "A4 - 210 x 297mm",
                               "A4Small - 210 x 297mm", "A5 - 148 x 210mm",      "B4 - 250 x 354mm",
                               "US Stand Fanfold - 14 7/8 x 11\""};
    return n;
}

const QStringList& addressLabelSizes()
{
    static const QStringList n = reports::labels::stockNames(reports::labels::StockSetting::Address);
    return n;
}

const QStringList& shippingLabelSizes()
{
    static const QStringList n = reports::labels::stockNames(reports::labels::StockSetting::Shipping);
    return n;
}

const QStringList& logoSizes()
{
    static const QStringList n{"A (51 x 51 pixels)", "B (51 x 75 pixels)", "C (183 x 51 pixels)"};
    return n;
}

// captionGroupStartingAt() depends on these positions: inserting a field before ACCOUNTNOSTRING,
// index 14, shifts the group starts and its cases must move too.
const QStringList& reportCaptionFields()
{
    static const QStringList n{
        "INVOICESTRING",      "QUOTESTRING",      "PACKINGLISTSTRING", "INGROUP1STRING",    "INGROUP2STRING",
        "LOCATIONSTRING",     "CREDITMEMOSTRING", "CMGROUP1STRING",    "CMGROUP2STRING",    "CREDITMEMONOSTRING",
        "TOTALCREDITSTRING",  "PURCHASEORDERSTRING", "POGROUP1STRING", "POGROUP2STRING",    "ACCOUNTNOSTRING",
        "PARTNOSTRING",       "ORDERNOSTRING",    "DATESTRING",        "CUSTOMERNOSTRING",  "SALESIDSTRING",
        "TAXNOSTRING",        "ABNSTRING",        "ITNOSTRING",        "QUANTITYSTRING",    "UNITSTRING",
        "STOCKNOSTRING",      "DESCRIPTIONSTRING", "AMOUNTSTRING",     "PRICESTRING",       "SUBTOTALSTRING",
        "DISCSTRING",         "DISCTOTALSTRING",  "STATETAXSTRING",    "GSTSTRING",         "CITYTAXSTRING",
        "LABORSTRING",        "SHIPPINGSTRING",   "TOTALSTRING",       "PAIDSTRING",        "TOTALDUESTRING",
        "PHONESTRING",        "ATTNSTRING"};
    return n;
}

// Index 6 is CREDITMEMOSTRING and opens "Credit Memo Unique"; 7 to 10 give an empty string because
// they continue that group. Indexes outside the list also give an empty string.
QString captionGroupStartingAt(int index)
{
    // Each document's own captions first, then those all documents share.
    switch (index) {
    case 0:
        return QStringLiteral("Invoice Unique");
    case 6:
        return QStringLiteral("Credit Memo Unique");
    case 11:
        return QStringLiteral("Purchase Order Unique");
    case 14:
        return QStringLiteral("Captions");
    default:
        return {};
    }
}

} // namespace tables::setup
