#pragma once

#include "reports/framework/ColumnListing.h"

#include <array>

namespace runtime {
class Runtime;
}

// The price sheets: the stock items tagged in the stock selection list, with
// the chosen price levels, in one of four orders, each on a landscape page
// with the item's picture and on a portrait page without. Eight members of
// one table on the column listing; any of them can write the catalogue PDF
// and hand it to the catalogue e-mail.
namespace reports {

enum class PriceSheetOrder { StockNo, Description, Manufacturer, Category };

struct PriceSheetMember {
    const char* procedure;
    PriceSheetOrder order;
    bool landscape;
};
const std::array<PriceSheetMember, 8>& priceSheetMembers();

ListingLayout priceSheetLayout(const PriceSheetMember& member);
// The run's own part of a line: the category members' blank sub-category
// reads "NONE", the price slots are filled and shown, the tax note shown
// once a raised price prints.
Detail priceSheetLine(ListingRecord& r, bool category);

void registerPriceSheets(runtime::Runtime& rt);

} // namespace reports
