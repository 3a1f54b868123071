/*
 * Turns the stored display name of a tax type into one fixed row of wording, and sets out an
 * address's place line in the order that row gives. A name passes through taxSystem to an enum
 * value and through taxWords to its row, whose place member has the form that placeLine and
 * splitPlaceLines take. The table is built once, on first use, and is constant afterwards, so
 * references into it stay valid until the program ends.
 */
#include "data/rules/TaxSystem.h"

#include "platform/files/Types.h"

#include <algorithm>

namespace rules {

namespace {

using L = QLatin1String;
using P = PlacePart;

constexpr PlaceOrder canadian{{P::City, P::State, P::Zip, P::Country}, 4, true};
constexpr PlaceOrder cityStateZip{{P::City, P::State3, P::Zip, P::Country}, 4, false};

} // namespace

const std::vector<TaxWords>& taxTable()
{
    // The words are views of string literals and own nothing. The Other row must stay last, since
    // taxWords falls back to the table's last row.
    static const std::vector<TaxWords> table{
        {TaxSystem::Australia, L("Australia (GST)"), L("GST"), L("GST"), L(""), L(""), L("GST:"), L("GST Taxable"),
         L("GST Tax Rate:"), L("GST #:"), L("Do Not Charge GST"), L("Global GST Rate:"), L("ACN #:"), L("ABN #:"),
         L("ST:"), L("Shipping"), cityStateZip},
        {TaxSystem::CanadianGstPst, L("Canadian (GST/PST)"), L("PST"), L("PST"), L("GST"), L(""), L("PST:"),
         L("PST Taxable"), L("PST Tax Rate:"), L("PST #:"), L(""), L("Global PST Rate:"), L("GST #:"), L("PST #:"),
         L("PROV:"), L("Shipping"), canadian},
        {TaxSystem::CanadianHst, L("Canadian (HST)"), L("HST"), L("HST"), L(""), L(""), L("HST:"), L("HST Taxable"),
         L("HST Tax Rate:"), L("HST #:"), L("Do Not Charge HST"), L("Global HST Rate:"), L("HST #:"), L(""),
         L("PROV:"), L("Shipping"), canadian},
        {TaxSystem::European, L("European (VAT)"), L("VAT"), L("VAT"), L(""), L(""), L("VAT:"), L("VAT Taxable"),
         L("VAT Tax Rate:"), L("VAT #:"), L("Do Not Charge VAT"), L("Global VAT Rate:"), L("VAT #:"), L(""),
         L("PROV:"), L("Delivery"), {{P::City, P::County, P::Zip, P::Country}, 4, false}},
        {TaxSystem::International, L("International (GST)"), L("GST"), L("GST"), L(""), L(""), L("GST:"),
         L("GST Taxable"), L("GST Tax Rate:"), L("GST #:"), L("Do Not Charge GST"), L("Global GST Rate:"),
         L("GST #:"), L(""), L("ST:"), L("Shipping"), {{P::Zip, P::City, P::Country}, 3, false}},
        {TaxSystem::UnitedStates, L("United States (TAX)"), L("State Tax"), L("Tax"), L("County"), L("City Tax"),
         L("Tax:"), L("Taxable"), L("State Tax Rate:"), L("Tax #:"), L("Do Not Charge Tax"), L("Global State Tax:"),
         L("Tax #:"), L(""), L("ST:"), L("Shipping"), cityStateZip},
        // A name none of the six: the words the windows were laid out with, no place line.
        {TaxSystem::Other, L(""), L(""), L(""), L(""), L(""), L("Tax:"), L("Taxable"), L(""), L(""), L(""), L(""),
         L(""), L(""), L("ST:"), L("Shipping"), {}},
    };
    return table;
}

const TaxWords& taxWords(TaxSystem system)
{
    for (const TaxWords& w : taxTable())
        if (w.system == system)
            return w;
    return taxTable().back();
}

TaxSystem taxSystem(std::string_view displayTaxType)
{
    // Trailing blanks do not count; letter case does.
    displayTaxType = files::rtrim(displayTaxType);
    if (displayTaxType.empty())
        return TaxSystem::Other;
    // Names are compared whole: "Canadian (HST)  " finds its row once trimmed, while "canadian
    // (hst)" ends as Other.
    for (const TaxWords& w : taxTable())
        if (displayTaxType == std::string_view(w.name.data(), std::size_t(w.name.size())))
            return w.system;
    return TaxSystem::Other;
}

std::string placeLine(const PlaceOrder& order, const PlaceParts& parts, std::size_t from, std::size_t to)
{
    std::string line;
    // Unused places in parts hold City, the enum's zero value. The International order has three
    // pieces, so the default end of 4 is cut to 3; without that the city would appear a second
    // time.
    to = std::min(to, order.count);
    for (std::size_t i = from; i < to; ++i) {
        // Counted from the first piece asked for, so a line that starts at piece 2 has no leading
        // blank.
        if (i > from)
            line += ' ';
        switch (order.parts[i]) {
        case PlacePart::City: line += parts.city; break;
        case PlacePart::State: line += parts.state; break;
        case PlacePart::State3: line += parts.state3; break;
        case PlacePart::Zip: line += parts.zip; break;
        case PlacePart::County: line += parts.county; break;
        case PlacePart::Country: line += parts.country; break;
        }
    }
    return line;
}

std::array<std::string, 3> splitPlaceLines(std::string_view line2, std::string_view line3, const PlaceOrder& order,
                                           const PlaceParts& parts)
{
    const std::string first = placeLine(order, parts, 0, 2), second = placeLine(order, parts, 2);
    // A line of empty pieces still has its separating blanks, so it is tested for a character
    // other than a blank.
    auto blank = [](std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; };
    std::array<std::string, 3> out;
    // With "Unit 4" and "Rear door" typed and a Canadian place, the last line becomes "Toronto ON
    // M5V Canada".
    if (!blank(line2) && !blank(line3)) {
        out = {std::string(line2), std::string(line3), first};
        if (!blank(second))
            out[2] = blank(first) ? second : first + ' ' + second;
        return out;
    }
    // At most one typed line is set here, so with the two place lines no more than three are
    // written and the index stays inside the array.
    std::size_t at = 0;
    for (std::string_view l : {line2, line3, std::string_view(first), std::string_view(second)})
        if (!blank(l))
            out[at++] = std::string(l);
    return out;
}

} // namespace rules
