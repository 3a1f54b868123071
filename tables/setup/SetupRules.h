#pragma once

// The company setup form's rules, without its window: which prompts and
// controls each tax system shows, the values the form clears as options
// change, the pictures of its entries, and the printed tax captions a new tax
// system brings.

#include "data/dictionary/Settings.h"
#include "data/rules/TaxSystem.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tables::setup {

using rules::TaxSystem;

// What the tax tab and the address show under a tax system; an empty prompt
// hides its control.
struct TaxLayout {
    QString stateRate;    // "Global State Tax:"
    QString number;       // the first tax number (SET:GSTNUMBER)
    QString secondNumber; // SET:ABNUMBER
    QString countyRate;   // SET:CUSTOMERCOUNTYTAXRATE
    QString gstRate;      // SET:GST, where the county rate would stand
    bool cityRate = false;
    bool graduated = false; // the "Graduated Tax." box
    QString statePrompt;    // "ST:" or "PROV:"
    bool addressCounty = false;
    bool taxShipping = true; // "Tax Shipping Charges." (or its delivery wording)
};
TaxLayout taxLayout(TaxSystem system);

// The shipping group's wording: delivery under VAT.
struct ShippingWords {
    QString taxShipping;
    QString group;
    QString select;
    QString always;
    QString usePercent;
    QString charge; // the amount's prompt, by the percent option
};
ShippingWords shippingWords(TaxSystem system, bool percent);
QString restockingPrompt(bool percent);

// The form's own memory between events.
struct FormState {
    // Set as the form opens: "O - Other" then keeps the stored symbol.
    bool otherSymbol = true;
};

// The values the form sets as the operator changes its options: the cash
// drawer's codes go with the drawer, graduated tax clears the rates it
// replaces, and so on. Run on the record after every event.
void followOptions(data::SetUp& set, FormState& state);

// Whether the tracking-service group can be used.
bool trackingService(const data::SetUp& set);
// The cash drawer is on without its first code or its port.
bool drawerIncomplete(const data::SetUp& set);

// The pictures of the form's number entries, from the record as it stands in
// the form (not from the process's pictures, which change only on save).
struct EntryPictures {
    QString rate;     // state, county, city and GST rates, base and overage
    QString amount;   // minimum quantity, restocking fee, labor rate, minimum amount
    QString percent;  // markup and finance charge
    QString shipping; // the shipping amount
};
// nullopt for a currency form outside the four (the entries keep what they had).
std::optional<EntryPictures> entryPictures(const data::SetUp& set);

// The default tax captions the form may replace.
const QStringList& defaultTaxCaptions();
// Rewrites the printed tax captions for the tax system, while the state-tax
// caption still holds another system's default wording. True when changed.
bool adjustTaxCaptions(data::SetRep& ser, TaxSystem system);

// The fixed choices of the form's drop lists.
const QStringList& taxSystemNames();
const QStringList& currencyForms();
const QStringList& symbolChoices();
const QStringList& dateFormats();
const QStringList& cashPorts();

// The colours stored when the colour dialogs are cancelled.
constexpr long DefaultListColour = 15388578; // red 162, green 207, blue 234
constexpr long DefaultFormColour = 15912885; // red 181, green 207, blue 242

} // namespace tables::setup
