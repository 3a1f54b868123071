#pragma once

// The e-mail windows of credit memos and statements. Each shows what it
// sends while it sends, shows a failure with its reason, and marks or posts
// only what the mail layer took.

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Win {
// E-mails one credit memo: "CreditMemoNo", "EmailAddress" and the PDF in
// "File" as handed over (else GLO:CreditMemoNo, GLO:CustomerEmailAddress
// and, with SET:MakePDF clear, the credit memo written into the text).
// Marks it "E" once the mail layer has taken the message.
QWidget* EMAILCREDITMEMO(platform::ThreadContext& ctx, const platform::Parameters& p);
// E-mails one customer's statement: "CustomerNo", "EmailAddress", "File"
// as handed over (else the globals). The text form asks the period (or
// takes "StartDate" and "EndDate") and posts the finance charge once the
// message was taken.
QWidget* EMAILFINANCESTATEMENT(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace Win {
// One message per credit memo: those in "CreditMemos" (with their PDFs in
// "Files") when a PDF run hands them over, else those tagged in table 10.
// Only the tags of messages taken are cleared; a summary closes the run.
QWidget* EmailCreditMemoTagged(platform::ThreadContext& ctx, const platform::Parameters& p);
// One statement per customer: those in "Customers" (with "Files") when
// handed over, else the customers tagged in table 1, in number order.
QWidget* EmailFinanceStatementTagged(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win
