#pragma once

// The statement message of the e-mail windows, made without widgets, and the
// finance charge that follows a statement once the mail layer took it.

#include "shared/email/DocumentMail.h"
#include "data/rules/Statement.h"

#include <cstdint>

namespace email {

// "<working folder>/Pdf/FS<customer number>.pdf", as the statement report
// writes it: letters, digits and "-" as they stand, any other character as
// "_" and its code in hex ("A/1" gives "FSA_2F1.pdf"); empty for a blank number.
QString statementPdfPath(const platform::World& world, const QString& customerNo);

struct StatementMail : DocumentMail {
    // A finance-charge rate is set: post the charge once the message was taken.
    bool chargeDue = false;
};

// The statement of customer `customerNo` over the period, from the SetUp
// and SetRep in the context's buffers. `toAddress` blank: the customer's own
// address. With a `pdfPath` the PDF goes under its own name; without one the
// ledger is written into the text. Nothing is written.
StatementMail statementMail(data::Context& ctx, const QString& customerNo, const QString& toAddress,
                            const QString& pdfPath, std::int32_t startDate, std::int32_t endDate,
                            StatementVariant variant);

// The finance charge of a statement that was taken (rules::postFinanceCharge
// at the company's rate, dated today).
rules::FinanceChargeResult postStatementCharge(data::Context& ctx, const QString& customerNo, std::int32_t startDate);

} // namespace email
