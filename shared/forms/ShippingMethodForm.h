#pragma once

#include "platform/context/ThreadContext.h"

#include <functional>

class QString;
class QWidget;

namespace data {
class Context;
}
namespace window {
class FileDrop;
}

namespace Upd {
// The form of one shipping method name; null when its request needs no window.
QWidget* ShippingMethod(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

namespace routines {
// A method that a drop list of the Shipping file lacks, offered in the
// shipping-method form with the typed name filled in. The list is read again
// and shows the saved name, or the typed one when the form was cancelled; then
// `done` runs, unless the window has gone meanwhile.
void offerShippingMethod(QWidget* window, data::Context& ctx, window::FileDrop* list, const QString& typed,
                         std::function<void()> done);
} // namespace routines
