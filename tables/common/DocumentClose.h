#pragma once

// What a document form does as it closes after a save: the cash drawer
// opened, the receipt, printed or e-mailed document started by name, and the
// customer and the document tagged for the batch lists. The decision is a
// plain function of the settings; the runner carries it out through the
// procedure registry.

#include "data/Context.h"
#include "data/Globals.h"
#include "platform/errors/ErrorManager.h"
#include "data/rules/DocumentKind.h"
#include "tables/common/DocumentFormRules.h"

#include <QString>

#include <vector>

namespace tables {

inline const QString WriteToPortRoutine = QStringLiteral("WriteToPort");

// The invoice's, also when an order made one.
inline const QString NoEmailAddressText = QStringLiteral(
    "This Invoice cannot be emailed without a Customer Email Address.  Please add one to the Customers Record.");

// What a document form starts as it closes, by name, and whether the saved
// document is tagged for the batch lists.
struct CloseDocuments {
    QString receipt;
    QString printed;
    QString reversed;
    QString email;
    bool tags = false;
};
// The kind's procedures; a kind without a receipt starts none.
CloseDocuments closeDocuments(const rules::DocumentKind& kind, bool tags);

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
    // An invoice's unless the form says otherwise.
    CloseDocuments documents = closeDocuments(rules::invoiceKind(), true);
};

CloseSituation closeSituation(bool completed, SaveMode mode, const data::SetUp& set, const data::SetRep& ser,
                              const data::Globals& glo);

struct DocumentStart {
    QString procedure;
    // GLO:SendEmail := 1 first: the printed document makes its PDF and goes on to the e-mail.
    bool sendEmail = false;

    bool operator==(const DocumentStart&) const = default;
};

struct ClosePlan {
    // The document number is handed on.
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

// Carries the plan out for the document `number` of `kind` as its form
// closes: the number handed on, the drawer opened, the customer (in CUS) and
// the document tagged, its documents started; the flag its form was opened
// new by is cleared.
void closeDocumentForm(data::Context& ctx, errors::ErrorManager& errors, const rules::DocumentKind& kind,
                       files::Int32 number, const ClosePlan& plan, const QString& noEmailText);

} // namespace tables
