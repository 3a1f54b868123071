#pragma once

#include "data/Context.h"
#include "platform/context/ThreadContext.h"
#include "platform/mail/Mail.h"

class QWidget;

namespace tables::customers {

// The message the direct e-mail hands to the mail client: the company's
// address as sender and the customer's as recipient, nothing else, so no
// subject, text or file another window left behind goes out with it.
mail::Message directMessage(const QString& from, const QString& to);

// Writes to this address from the company's (SET:EMAILADDRESS) through the
// desktop mail client's compose window; a failure is shown in the mail
// layer's words. Every party's list writes its e-mail through this.
void writeDirectEmail(data::Context& ctx, const QString& address);

} // namespace tables::customers

namespace Win {
// Writes to the customer in GLO:CustomerEmailAddress from the company's
// address (SET:EMAILADDRESS) through the desktop mail client's compose
// window; a failure is shown in the mail layer's words. Opens no window.
QWidget* CustomerDirectEmail(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win
