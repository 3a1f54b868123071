#pragma once

// The operator's identity windows of the program, on the frame's thread.

#include "platform/runtime/Runtime.h"

#include <QString>

#include <functional>

#include <cstdint>

class QWidget;

namespace data {
class Context;
}

namespace Win {

// The login prompt: shows and leaves the typed values in GLO:Login and GLO:Password.
// False when the operator chose Cancel (the program ends).
bool MySplashLogin(data::Context& ctx, QWidget* parent);

// The windows below are awaited, shown over the parent (the frame) and gone
// with it; the rest of the program stays live while they are open.

// Signs another operator on under the handle in AppNumBuffer.APPNUM. True when Ok was chosen.
runtime::Question MyChangeLogin(data::Context& ctx, QWidget* parent);

// Changes the signed-on operator's password; stays open until the change is
// made or given up. True when it was made.
runtime::Question MyChangePassword(data::Context& ctx, QWidget* parent);

// The operator list with its forms and the user groups, awaited: the frame
// and its windows stay live while it is open; `closed` runs once it has gone.
runtime::Task MyBrowseOperator(data::Context& ctx, QWidget* parent, std::function<void()> closed = {});

// The rights editor for the frame's own rights key. True when the rights
// were stored; false at once for an operator who is no supervisor.
runtime::Question MySetAccess(data::Context& ctx, QWidget* parent, std::int32_t handle, const QString& key,
                              const QString& actions);

} // namespace Win
