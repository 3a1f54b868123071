#pragma once

// The figures of one stock item as its form keeps them: the marked-up first
// price, the average cost of stock on hand and new items, and the price the
// labels print.

#include "data/Context.h"
#include "data/rules/RunningTotals.h"

#include <array>
#include <string>
#include <vector>

namespace rules {

// The cost plus the company markup in percent, the markup rounded to cents.
double markedUpRetail(double cost, double markupPercent);

struct AveragedStock {
    double cost = 0;
    double onHand = 0;
};

// On hand at the old cost and the items added at the new one, averaged. When
// the two together come to nothing or less, the new cost stands: there is no
// stock left whose cost could be averaged in.
AveragedStock averageCost(double onHand, double oldCost, double added, double newCost);

// The label price after a price field's value `remembered` was edited: a label
// price still at that value follows, in level order, to the first price that
// differs from it (a label price of 0 so takes the first price set).
double followLabelPrice(double label, double remembered, const std::array<double, 6>& prices);

// The six prices of an item in level order.
std::array<double, 6> pricesOf(const data::Stock& sto);

// An item at or below its minimum, while stock is tracked for it: the lists
// show it in red when the company asks for it.
bool shortOfStock(const data::Stock& sto);

// The item lookup's refusal: for an invoice, while selling beyond stock is
// prohibited, a tracked item with nothing on hand or less than its minimum.
bool refusedForSale(const std::string& role, const data::Stock& sto, const data::SetUp& set);

// One receipt row of items added by hand, written on its own (the form keeps
// its record number to take it back on Cancel). False with the file reported
// when the write is refused.
bool addReceiptRow(data::Context& ctx, const data::Stock& sto, double amount, std::int32_t& recordNo);
// Takes back the receipt rows a cancelled form wrote, in one posting.
bool removeReceiptRows(data::Context& ctx, const std::vector<std::int32_t>& recordNos);

// Sets these fields of the item numbered stockNo alone, for a window that shares a form's STO. When
// STO holds that item: stored for a saved item (STO gets them with the new row version, its unsaved
// edits stay unsaved), in STO alone for a new one not saved yet. Otherwise the stored item, and STO
// stays as it was. A missing item is no failure. Reports nothing.
files::PostResult setItemFields(data::Context& ctx, const std::string& stockNo,
                                const std::vector<std::pair<std::string, files::Value>>& fields);

} // namespace rules
