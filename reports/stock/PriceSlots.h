#pragma once

#include "data/dictionary/Purchasing.h"
#include "data/dictionary/Settings.h"

#include <QString>

#include <array>

// The price columns of a price sheet: which of an item's six price levels
// print, in which of the six slots, under which labels and pictures. Plain
// functions over the Stock buffer and the report settings' level flags.
namespace reports {

// SER:PrintPriceA to SER:PrintPriceF: any value but zero chooses its level.
using PriceLevels = std::array<bool, 6>;
PriceLevels chosenPriceLevels(const data::SetRep& ser);

// The pictures of the six amounts from the money picture (GLO:CurrencyName):
// the first as it stands, the others with "b", so that a zero prints blank.
// A blank money picture keeps the layout's.
std::array<QString, 6> SetPriceSlotPictures(const QString& currencyName, const QString& layoutPicture);

struct PriceSlots {
    std::array<double, 6> price = {};
    std::array<QString, 6> label = {}; // at most 10 characters
    // A slot shows the price placed in it when that price is not zero.
    std::array<bool, 6> shown = {};
    // A shown price includes the local tax.
    bool raised = false;
};

// For one item: under "Australia (GST)" each price of a taxable item
// (STO:Taxable) is raised by SET:CUSTOMERTAXRATE in the buffer (unrounded,
// never written back); then the chosen levels fill the slots from the first,
// each with its price and its label followed by ":" (cut to 10 characters).
// Slots after the last chosen level stay 0, blank and hidden.
PriceSlots FillPriceSlots(data::Stock& sto, const data::SetUp& set, const PriceLevels& levels);

} // namespace reports
