#pragma once

#include <QPointer>
#include <QWidget>

namespace window {

// Gives the focus back to `caller` once it can take it again (a call keeps its
// caller disabled until the callee is gone); what every window does as it closes.
void giveFocusBack(const QPointer<QWidget>& caller);

} // namespace window
