#pragma once

// The operator's identity windows of the program, on the frame's thread.

#include "platform/runtime/Runtime.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace data {
class Context;
}

namespace Win {

// The login prompt: shows and leaves the typed values in GLO:Login and GLO:Password.
// False when the operator chose Cancel (the program ends).
bool MySplashLogin(data::Context& ctx, QWidget* parent);

// Signs another operator on under the handle in AppNumBuffer.APPNUM. True when Ok was chosen.
bool MyChangeLogin(data::Context& ctx, QWidget* parent);

// Changes the signed-on operator's password.
void MyChangePassword(data::Context& ctx, QWidget* parent);

// The operator list with its forms and the user groups, awaited: the frame
// and its windows stay live while it is open.
runtime::Task MyBrowseOperator(data::Context& ctx, QWidget* parent);

// The rights editor for the frame's own rights key.
void MySetAccess(data::Context& ctx, QWidget* parent, std::int32_t handle, const QString& key,
                 const QString& actions);

} // namespace Win
