#pragma once

#include <QLatin1String>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

// The six tax systems the setup form stores; Other for anything else.
enum class TaxSystem { Other, CanadianGstPst, CanadianHst, UnitedStates, European, International, Australia };
// From the stored display name of the tax type (SET:DisplayTaxType): the only
// place that reads that name.
TaxSystem taxSystem(std::string_view displayTaxType);

// The pieces of an address's place line.
enum class PlacePart : unsigned char { City, State, State3, Zip, County, Country };

// The order of a place line's pieces. A split line writes its first two
// pieces as address line 2 and the others as line 3, and no place line.
struct PlaceOrder {
    std::array<PlacePart, 4> parts = {};
    std::size_t count = 0;
    bool split = false;
};

// The pieces of one address, clipped; state3 is the state at its full three characters.
struct PlaceParts {
    std::string_view city, state, state3, zip, county, country;
};

// The pieces in their order, each followed by one blank but the last, a
// blank piece included, so every piece keeps its place on the line.
std::string placeLine(const PlaceOrder& order, const PlaceParts& parts, std::size_t from = 0,
                      std::size_t to = 4);

// An address's lines 2 and 3 as typed, then a split place's two lines, in
// three lines: blanks close up, and with both typed lines set the place
// takes the last line on its own.
std::array<std::string, 3> splitPlaceLines(std::string_view line2, std::string_view line3, const PlaceOrder& order,
                                           const PlaceParts& parts);

// Every word a window, list, document or mail shows for a tax system. A
// window whose wording differs keeps its own rule beside it.
struct TaxWords {
    TaxSystem system;
    QLatin1String name;       // as SET:DisplayTaxType stores it; empty for Other
    QLatin1String tax;        // the first tax's prompt and column: "PST", "State Tax"
    QLatin1String singleTax;  // the first tax where it stands alone (a graduated US tax): "Tax"
    QLatin1String second;     // the second tax column: the GST beside the PST, the US county tax
    QLatin1String third;      // the third: the US city tax
    QLatin1String caption;    // the first tax's caption on a line or document: "PST:"
    QLatin1String taxable;    // a line's taxable box: "PST Taxable"
    QLatin1String ratePrompt;   // a customer's rate: "PST Tax Rate:"
    QLatin1String numberPrompt; // a customer's tax number: "PST #:"
    QLatin1String doNotCharge;  // empty: the box keeps its own text
    QLatin1String globalRate;   // the company's rate: "Global PST Rate:"
    QLatin1String companyNumber; // the company's tax number: "GST #:"
    QLatin1String secondNumber;  // the company's second number, empty when it has none
    QLatin1String statePrompt;   // an address's state: "PROV:" or "ST:"
    QLatin1String shipping;      // "Shipping" or "Delivery"
    PlaceOrder place;            // an address's place line on documents
};

// One row per system, in the order the setup form offers them, Other last.
const std::vector<TaxWords>& taxTable();
const TaxWords& taxWords(TaxSystem system);
inline const TaxWords& taxWords(std::string_view displayTaxType) { return taxWords(taxSystem(displayTaxType)); }

} // namespace rules
