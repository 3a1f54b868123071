#pragma once

// File-maintenance tools for stock items: the bulk change of costs, prices,
// amounts and flags, and the removal of items with what belongs to them.
// Each is a posting through the shared helper: a bulk change is one posting
// for the whole run, a removal one posting per item.

#include "data/Context.h"
#include "data/rules/RunningTotals.h"

#include <array>
#include <string>
#include <vector>

namespace rules {

// --- The bulk change ---------------------------------------------------------

// Which items a bulk change takes: every item, those that satisfy the last
// list query, or those of one category, maker or vendor.
enum class StockSelection { None, All, Category, Manufacturer, Vendor, QueryResults };

enum class PriceChange { None, IncreasePercent, IncreaseAmount, DecreasePercent, DecreaseAmount, SetTo, ZeroAmounts };

// The choices of the drop lists, in their order; the index is the enum's value less one.
const std::vector<std::string>& stockSelectionTexts();
const std::vector<std::string>& priceChangeTexts();
StockSelection stockSelectionOf(const std::string& text);
PriceChange priceChangeOf(const std::string& text);

struct StockChange {
    StockSelection selection = StockSelection::None;
    // The category, maker or vendor name; letter case counts.
    std::string name;
    PriceChange change = PriceChange::None;
    // Cost, then the six price levels.
    std::array<double, 7> values{};
    double amountInStock = 0;
    double minAmount = 0;
    double maxAmount = 0;
    bool markUp = false;
    bool taxable = false;

    // Whether Ok has anything to do.
    bool asksForChange() const;
};

// One item changed as the change says: percentages and amounts per value, a
// set puts every value (a blank level's included), amounts replace where
// entered, flags are only ever set. No rounding and no lower bound.
void applyStockChange(data::Stock& sto, const StockChange& c);

struct StockChangeResult : files::PostResult {
    std::size_t changed = 0;
};

// Changes every selected item in one posting: a failure leaves every item as
// it was and is reported once. Only the query selection reads the filter,
// the text of the last list query; a filter that does not read, or names
// another file, selects nothing.
StockChangeResult changeStock(data::Context& ctx, const StockChange& c, const std::string& queryFilter);

// --- Removal ----------------------------------------------------------------

// The stock numbers tagged in the stock tag table, in tag order.
std::vector<std::string> taggedStockNumbers(data::Context& ctx);

struct StockRemovalResult : files::PostResult {
    // No such item: nothing was removed.
    bool missing = false;
};

// Removes one item in one posting: its components when it is assembled, its
// serial numbers, the item (its stock receipts follow by the relations) and
// one off the count of stock items; once committed its tag goes. Reports nothing:
// the caller reports the file of a failure. The number is taken by value: the
// removal reads into STO, where a caller's number often lives.
StockRemovalResult removeStockItem(data::Context& ctx, std::string stockNo);

// A new item's reserved record takes the stock number typed into STO, so what is booked under
// that number before the save can be found again if the form never comes back; STO keeps its
// edits and gets the new row version. Reports a failure (a number another item has) itself.
bool stampStockDraft(data::Context& ctx);
// Undoes a new item that was never saved, in one posting: the reserved record and what was booked
// under its number (receipts, serial numbers, components). A saved item is left alone. The form's
// cancel and a dead station's clean-up both use it.
bool cancelStockDraft(data::Context& ctx, std::int64_t id);

} // namespace rules
