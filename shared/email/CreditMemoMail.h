#pragma once

// The credit-memo message of the e-mail windows, made without widgets.

#include "shared/email/DocumentMail.h"

#include <QString>

#include <vector>

namespace data {
class Context;
}
namespace platform {
class World;
}

namespace email {

// "<working folder>/Pdf/CM00000057.pdf", as the credit-memo report writes it.
QString creditMemoPdfPath(const platform::World& world, int creditMemoNo);

// The message of credit memo `creditMemoNo`, from the SetUp and SetRep in
// the context's buffers. `toAddress` blank: the customer's own address. With
// a `pdfPath` the PDF goes under its own name and the text is the credit-memo
// message; without one the credit memo is written into the text. Nothing is
// written; a record or file that cannot be read is a failure.
DocumentMail creditMemoMail(data::Context& ctx, int creditMemoNo, const QString& toAddress, const QString& pdfPath,
                            CreditMemoVariant variant);

// CRE:Printed = "E"; false when it could not be written.
bool markCreditMemoEmailed(data::Context& ctx, int creditMemoNo);

} // namespace email
