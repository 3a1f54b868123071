/*
 * Counts an item's serial numbers in one pass over the StockNo key and writes the result to the
 * item in STO. The counts carry the status of their read, and storeSerialCounts writes nothing
 * from a failed one, so half a count never becomes the amount in stock.
 */
#include "data/rules/SerialNumbers.h"

#include "platform/files/View.h"
#include "data/rules/StockItem.h"

namespace rules {

SerialCounts countSerials(data::Context& ctx, const std::string& stockNo)
{
    SerialCounts c;
    c.status = files::readRange(ctx.connection(), data::SerialNo::StockNo_Key.get(), {files::Value(stockNo)},
                                [&](const files::Record& r) {
                                    ++c.total;
                                    if (static_cast<const data::SerialNo&>(r).Counter != 0)
                                        ++c.available;
                                });
    return c;
}

files::PostResult storeSerialCounts(data::Context& ctx, const SerialCounts& counts)
{
    if (counts.status != files::Status::Ok)
        return {};
    std::vector<std::pair<std::string, files::Value>> fields;
    if (counts.total > 0) {
        fields = {{"AmountInStock", files::Value(double(counts.available))},
                  {"SerialNoHistory", files::Value(std::int64_t(1))}};
    } else {
        // AmountInStock is left out here, so an item without serial numbers keeps the amount it
        // has.
        fields = {{"SerialNoHistory", files::Value(std::int64_t(0))}};
    }
    return setItemFields(ctx, ctx.STO.StockNo.str(), fields);
}

} // namespace rules
