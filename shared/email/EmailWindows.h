#pragma once

#include "platform/context/ThreadContext.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace runtime {
class Runtime;
}

namespace email {

// "Processing Records": what a sending window shows while its messages go
// out, with Cancel (the message on its way is finished first).
class SendProgress : public QWidget {
    Q_OBJECT
public:
    SendProgress(const QString& userText, bool cancellable, QWidget* parent = nullptr);
    void showPercent(int percent);
    bool cancelled() const { return cancelled_; }

private:
    QProgressBar* thermometer_;
    QLabel* userString_;
    QLabel* pctText_;
    QPushButton* cancel_;
    bool cancelled_ = false;
};

} // namespace email

namespace Win {
// E-mails one invoice: "InvoiceNo", "EmailAddress" and the PDF in "File" as
// handed over (else GLO:InvoiceNo, GLO:CustomerEmailAddress and, with
// SET:MakePDF clear, the invoice written into the text). Marks it "E" once
// the mail layer has taken the message; a failure is shown with its reason.
QWidget* EMAILINVOICE(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace Win {
// One message per invoice: those in "Invoices" (with their PDFs in "Files")
// when a PDF run hands them over, else the invoices tagged in table 3. Only
// the tags of messages taken are cleared; a summary closes the run.
QWidget* EmailInvoiceTagged(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace routines {
void registerEmailWindows(runtime::Runtime& rt);
} // namespace routines
