#pragma once

// The list of every stock item, with the highlighted item's value at cost
// and at each price level, and the windows of its components, serial
// numbers and histories.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/RowColours.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
namespace lists {
class ListFrame;
}

namespace Brw {
QWidget* Inventory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

class QHBoxLayout;

namespace tables {
namespace stock {
// The stock lists' colours: with the company's red line, an item short of stock in red.
window::RowColours rowColours(bool redLine, const files::Row& row);
// The prompt of price level n (0-5) for the item (null: none highlighted):
// its own caption, else the company's; empty when the company names no such level.
QString priceCaption(const data::SetUp& set, const data::Stock* sto, int n);
// A captioned box under a stock list: `first`, the cost and the six price
// levels, prompts above values (named ONHAND, COST, RETAIL… with the first
// letter of `name` after them).
QGroupBox* figureGroup(lists::ListFrame& frame, const char* caption, const char* name, const char* first,
                       std::array<QLabel*, 8>& values, const char* cost = "Cost");
// A prompt and its figure on a row under a stock list; the figure, by its name.
QLabel* figureOnRow(QHBoxLayout& row, const char* prompt, const char* name);
// The tip of one of a stock list's buttons.
void buttonTip(lists::ListFrame& frame, const char* button, const char* text);
} // namespace stock
void registerStockWindows(runtime::Runtime& rt);
} // namespace tables
