#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace runtime {
class Runtime;
}

// The listings of the reference tables: categories with their sub-categories,
// shipping methods and referers; each prints the whole table.
namespace Prn {
QWidget* CategoryListing(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* ShippingMethodListing(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* RefererListing(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Prn

namespace reports {
void registerReferenceListings(runtime::Runtime& rt);
} // namespace reports
