/*
 * Counts the serial numbers of a stock item and carries the result into the item held in ctx.STO.
 * The count travels in a SerialCounts together with its read status, and the available number
 * becomes the stock amount, in the buffer or in the file. STO must already hold the item that was
 * counted.
 */
#include "shared/rules/SerialNumbers.h"

#include "platform/files/View.h"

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

PostResult storeSerialCounts(data::Context& ctx, const SerialCounts& counts)
{
    // An incomplete count must not become the stock amount.
    if (counts.status != files::Status::Ok)
        return {};
    data::Stock& sto = ctx.STO;
    std::vector<std::pair<std::string, files::Value>> fields;
    if (counts.total > 0) {
        fields = {{"AmountInStock", files::Value(double(counts.available))},
                  {"SerialNoHistory", files::Value(std::int64_t(1))}};
    } else {
        // Without serial numbers the amount keeps its value; only the history mark is cleared.
        fields = {{"SerialNoHistory", files::Value(std::int64_t(0))}};
    }
    // A record without an id, or marked as a draft, takes the values in its buffer only.
    if (sto._id == 0 || sto._draft != 0) {
        for (const auto& [name, value] : fields)
            data::Stock::table().field(name)->set(sto, value);
        return {};
    }
    Posting p(ctx.connection(), Posting::Reports::Silent);
    p.writes(ctx.Access.Stock);
    if (p.begin() && ctx.Access.Stock.trySetStored(fields) != files::Level::Benign)
        p.fail(ctx.Access.Stock);
    return p.end();
}

} // namespace rules
