#pragma once

// What the invoice form does as it closes after a save: the invoice number
// handed on, the cash drawer opened, the receipt, printed or e-mailed invoice
// started by name, the customer and the invoice tagged for the batch lists,
// and the globals it used reset. The decision is a plain function of the
// settings; the runner carries it out through the procedure registry.

#include "data/Context.h"
#include "data/Globals.h"
#include "platform/errors/ErrorManager.h"
#include "tables/invoices/InvoiceFormRules.h"

#include <QString>

#include <vector>

namespace tables {

inline const QString ReceiptDocument = QStringLiteral("Prn:InvoiceReceipt");
inline const QString InvoiceDocument = QStringLiteral("Prn:Invoice");
inline const QString ReversedInvoiceDocument = QStringLiteral("Prn:InvoiceReverse");
inline const QString EmailInvoiceWindow = QStringLiteral("WIN:EMAILINVOICE");
inline const QString WriteToPortRoutine = QStringLiteral("WriteToPort");

inline const QString NoEmailAddressText = QStringLiteral(
    "This Invoice cannot be emailed without a Customer Email Address.  Please add one to the Customers Record.");

// What a document form starts as it closes, by name, and whether the saved
// document is tagged for the batch lists.
struct CloseDocuments {
    QString receipt = ReceiptDocument;
    QString printed = InvoiceDocument;
    QString reversed = ReversedInvoiceDocument;
    QString email = EmailInvoiceWindow;
    bool tags = true;
};

// What the form knows when it closes.
struct CloseSituation {
    // An insert or change was saved (not a view, a delete or a cancel).
    bool completed = false;
    SaveMode mode = SaveMode::Save;
    bool receiptPrinter = false; // SER:ReceiptPrinter named
    bool cashDrawer = false;     // SET:USECASHDRAWER
    bool makePdf = false;        // SET:MakePDF
    bool emailAddress = false;   // GLO:CustomerEmailAddress not blank
    bool reverseLogo = false;    // SER:ReverseLogo
    CloseDocuments documents{};
};

CloseSituation closeSituation(bool completed, SaveMode mode, const data::SetUp& set, const data::SetRep& ser,
                              const data::Globals& glo);

struct DocumentStart {
    QString procedure;
    // GLO:SendEmail := 1 first: the printed invoice makes its PDF and goes on to the e-mail.
    bool sendEmail = false;

    bool operator==(const DocumentStart&) const = default;
};

struct ClosePlan {
    // The invoice number is handed on (GLO:InvoiceNo).
    bool completed = false;
    bool openDrawer = false;
    std::vector<DocumentStart> starts;
    bool tagCustomer = false;
    bool tagInvoice = false;
    // E-mail asked for, but the customer has no address: the message, nothing started.
    bool noEmailAddress = false;

    bool operator==(const ClosePlan&) const = default;
};

ClosePlan closePlan(const CloseSituation& s);

// The drawer's control string, "<27,112,48>" from the three codes.
QString drawerControl(const data::SetUp& set);
// The message for a result of WriteToPort; empty for 0 (written).
QString drawerMessage(int result, const QString& port);
// Calls the registered WriteToPort on the context with "control" and "port";
// it leaves its result in GlobalResponse. Until it is there, 1: the port did not open.
int writeToPort(platform::ThreadContext& ctx, const QString& control, const QString& port);

// Starts a procedure by its registered name on a new context; one not
// registered is passed over with a note on the frame's status bar.
bool startRegistered(const QString& procedure, const platform::Parameters& p = {});
// E-mails a document from a list: as the PDF of `document` (GLO:SendEmail set
// once it is registered) when the company makes PDFs, else through `mailWindow`.
void startDocumentMail(bool makePdf, const QString& document, const QString& mailWindow);
// The plan's message for a missing e-mail address (`noEmailText`), then its documents.
void startDocuments(const ClosePlan& plan, errors::ErrorManager& errors, const QString& noEmailText);

// Carries the plan out for the invoice in ctx.INV and resets the form's
// globals. A cancelled new invoice is cleaned up by the form before this.
void closeInvoiceForm(data::Context& ctx, errors::ErrorManager& errors, const ClosePlan& plan);

} // namespace tables
