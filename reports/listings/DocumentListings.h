#pragma once

#include <QString>

#include <cstdint>

namespace runtime {
class Runtime;
}

namespace reports {

// The listings of invoices, quotes, credit memos and purchase orders: by
// number, with their taxes, void, recurring, shipped, and per tagged customer.
void registerDocumentListings(runtime::Runtime& rt);

// A document number as the listings print it: its marks ("¹", "²", "*"), then
// eight digits with leading zeros.
QString markedNumber(const QString& marks, std::int32_t number);

} // namespace reports
