#pragma once

// The purchase-order message: the order written into the text (without taxes,
// as the order's own layout has none) or its PDF attached, and the "E" mark
// once the mail layer has taken the message.

#include "platform/mail/Mail.h"
#include "shared/email/EmailText.h"

#include <QString>

#include <optional>
#include <vector>

namespace data {
class Context;
}
namespace platform {
class World;
}

namespace email {

struct PurchaseOrderTextInput {
    const data::SetUp& set; // the company's
    const data::SetRep& ser;
    const data::PurOrder& pur;
    const std::vector<data::PurDescription>& lines;
    const std::optional<fillin::VendorBlock>& vendor; // none: the vendor could not be read
    const std::optional<fillin::ShipToBlock>& shipTo; // none: not asked for, or no customer
    const DocumentPictures& pictures;
};
// The whole message text of a purchase order in the text form.
QString purchaseOrderText(const PurchaseOrderTextInput& in);

// "<working folder>/Pdf/PO00000012.pdf", as the purchase-order report writes it.
QString purchaseOrderPdfPath(const platform::World& world, int orderNo);

struct PurchaseOrderMail {
    enum class Failure { None, OrderMissing, FileMissing, Unreadable };
    Failure failure = Failure::None;
    QString error; // for the operator: which record or file, and why
    mail::Message message;
    bool ok() const { return failure == Failure::None; }
};

// The message of purchase order `orderNo` to `toAddress`, from the SetUp and
// SetRep in the context's buffers. With a `pdfPath` the PDF goes under its own
// file name and the text is the order message; without one the order is
// written into the text. Nothing is written.
PurchaseOrderMail purchaseOrderMail(data::Context& ctx, int orderNo, const QString& toAddress, const QString& pdfPath);

// PUR:Printed = "E"; false when it could not be written (the file manager
// has told the operator why).
bool markPurchaseOrderEmailed(data::Context& ctx, int orderNo);

} // namespace email
