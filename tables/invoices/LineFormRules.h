#pragma once

// The rules of the invoice line form that need no window: the price levels a
// line offers, filling a line from a stock item, labor lines, the quantity
// checks, several serial numbers on one line, and what writing a line does to
// the inventory. The form shows and asks; these decide.

#include "data/Context.h"
#include "data/rules/StockBooking.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

inline constexpr std::string_view SeeDescription = "- See Description -";
// The refusal of a sale beyond the stock when such sales are prohibited.
inline constexpr std::string_view ProhibitedQuantityText =
    "You are trying to add a larger quantity then there is in stock!";

struct PriceLevel {
    double price = 0;
    std::string label;
};

// Level 1 always, then each of levels 2 to 6 that has a price, in level order.
std::vector<PriceLevel> priceLevels(const data::Description& dec);
// The price of the level labelled like the customer's default level (the last
// such level); none without a match or without a default level.
std::optional<double> defaultLevelPrice(const std::vector<PriceLevel>& levels, std::string_view defaultLabel);

// Fills the line from the stock item: its fields, the description when the
// line changes to another item, and the customer's default price level.
void fillLine(data::Description& dec, const data::Stock& sto, const data::SetUp& set, const data::Invoice& inv,
              std::string_view rememberedStockNo);

// A labor line takes the company's labor charge; leaving labor clears what it took.
void startLabor(data::Description& dec, const data::SetUp& set);
void endLabor(data::Description& dec);

// What a quantity typed on a line asks of the operator.
struct QuantityCheck {
    enum Verdict {
        Fine,
        // More than is on hand: ask before going on (No sets 0).
        AskOverStock,
        // Selling more than is in stock is prohibited: the quantity becomes 0.
        Prohibited,
        // An auction item can sell only what is on hand: the quantity becomes that.
        OnlyOnHand,
    };
    Verdict verdict = Fine;
    double onHand = 0;
};
// onHand: the item's stock as stored; for a changed auction line plus the
// quantity the line held, which it gives back first.
QuantityCheck checkQuantity(const data::Description& dec, const data::Stock& sto, const data::SetUp& set, double onHand,
                            bool changedLine);

std::string quantityQuestion(double quantity, double onHand);
std::string onlyOnHandMessage(double quantity, double onHand);

// Several serial numbers on one line: listed after " Serial #(s): " in the
// description, the quantity their count and the serial field
// "- See Description -". One number goes into the serial field, quantity 1.
void applySerials(data::Description& dec, const std::vector<std::string>& serials);

// The serial numbers tagged for this line (table 11), in tag order; tags of
// numbers no longer stored are left out.
std::vector<std::string> taggedSerials(data::Context& ctx);

// Undoes a new line a station left unsaved: its draft has posted nothing, so it only goes.
bool cancelLineDraft(files::Connection& conn, std::int64_t id);

// What writing a line does to the inventory, in the caller's transaction:
// the stored line's sale is undone, the line's booked, a missing item
// created first when asked for, and the line recomputed when back-ordered
// units are not charged.
struct LinePosting {
    // The line as stored before this change; none for a new line.
    const data::Description* stored = nullptr;
    // Add the line's item to stock: it is then sold from zero stock.
    bool createItem = false;
    // An auction item that sells out leaves the stock file.
    bool deleteSoldOutAuction = true;
};
rules::StockResult postLine(data::Context& ctx, data::Description& dec, const LinePosting& how);

} // namespace tables
