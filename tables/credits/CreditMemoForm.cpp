/*
 * Runs the credit memo window from opening to closing. A changed control leads to the customer, to
 * taking over an invoice, or straight to afterEvent, which totals the lines and sets the controls
 * anew. state_ records what a customer or an invoice has locked, and takenOver_ the lines an
 * invoice brought in. On OK, validate checks the date, write stores the record and posts a new
 * memo, and afterSave switches the form to its saved state, after which a change rewrites the
 * record alone.
 */
#include "tables/credits/CreditMemoForm.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/files/Posting.h"
#include "platform/picture/Date.h"
#include "platform/window/DocumentLines.h"
#include "platform/window/Rows.h"
#include "data/rules/BackOrders.h"
#include "data/rules/CreditMemoPosting.h"
#include "data/rules/InvoiceParty.h"
#include "data/rules/InvoiceTotals.h"
#include "data/rules/RunningTotals.h"
#include "tables/common/DocumentClose.h"
#include "tables/common/DocumentParty.h"
#include "tables/common/Pictures.h"
#include "tables/credits/CreditMemoLines.h"
#include "tables/credits/CreditMemoList.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace tables::credits {

namespace {

const QString AddressWindow = QStringLiteral("Win:ChangeShippingAddressCreditMemo");

window::Form::Config config(data::Context& ctx)
{
    return documentFormConfig(ctx, rules::creditMemoKind(), "View Record", "Add a Credit Memo...",
                              "Change a Credit Memo...");
}

window::Layout controlTable(data::Context& ctx, const FormPictures& pictures, std::function<bool()> saved)
{
    using namespace window::rows;
    using Arrange = window::Group::Arrange;
    namespace flag = window::flag;
    const QString rate = tables::moneyPicture(ctx.SET, data::GLO().CurrencyName10.qstr(), 10);
    window::Layout l;
    l.groups = {{"Header", {}, "HEADERGROUP", Arrange::Row},
                {"Options", {}, "OPTIONSGROUP", Arrange::Row},
                {"Lines", {}, "LINESGROUP"},
                {"Totals", {}, "TOTALSGROUP", Arrange::Grid, 6}};
    const window::Control lines = linesControl(creditMemoLines(ctx, std::move(saved)));
    l.rows = {
        date("Date:", "Date", pictures.date),
        number("Credit Memo #:", "CreditMemoNo", "@n08", flag::ReadOnly),
        number("Invoice #:", "INVOICENO", "@n08"),
        entry("Order #:", "PONUMBER", "@s20"),
        entry("Sales Rep #:", "SalesmanNo", "@s10"),
        entry("Acct #:", "CustomerNo", "@s10"),
        entry("Name:", "CUSTOMER", "@s40"),
        entry("Company:", "Company", "@s40"),
        number("Currency Rate:", "CURRENCYRATE", rate),
        at({}, "Header", button("&Sales Rep", "SALESMANBUTTON", "Select Sales Representative from list...")),
        button("Cust&omer", "CUSTOMERBUTTON", "Select Customer from list..."),
        button("Shipping Add&ress", "ADDRESSBUTTON", "View/Change Customer Shipping Address..."),
        at({}, "Options", choice("Type of Credit:", "DISPLAYPAYMENTTERMS",
                                 {QString::fromLatin1(rules::CashCredit), QString::fromLatin1(rules::AccountCredit)})),
        button("&Memo", "MEMOBUTTON", "Add Memo to Credit Memo..."),
        label("CREDITMEMOSTRING", "MEMO"),
        at({}, "Lines", lines),
        at({}, "Totals", display("SubTotal", "RETAIL", pictures.money)),
        named("CUSTOMERDISCOUNT", display("Discount", {}, pictures.money)),
        display("Total", "TOTALDISCOUNT", pictures.money),
        display("State Tax", "TAX", pictures.tax),
        display("County Tax", "COUNTYTAX", pictures.tax),
        display("City Tax", "CITYTAX", pictures.tax),
        display("GST", "GST", pictures.tax),
        display("Restocking", "RESTOCKINGAMOUNT", pictures.money),
        number("Shipping", "SHIPPING", pictures.money),
        number("Labor", "LABOR", pictures.money),
        display("Total Credit", "TotalDue", pictures.money),
        named("AMOUNTDUE", display("Payment", {}, pictures.money)),
    };
    return l;
}

} // namespace

CreditMemoForm::CreditMemoForm(data::Context& ctx, errors::ErrorManager& errors)
    : DocumentForm(ctx, ctx.Access.Credit, errors, config(ctx), &data::Context::CRE, rules::creditMemoKind(),
                   QStringLiteral("CreditMemo"))
{
}

bool CreditMemoForm::open()
{
    if (!openDocument())
        return false;
    // Settled first, because priming, copying and the control states all depend on it.
    state_.insert = request() == platform::InsertRecord;
    if (state_.insert)
        prime();
    // Copies take no stock, so their marks are cleared; a failure is reported and the copy starts without them.
    if (state_.insert && copying_)
        rules::copyCreditLines(ctx_, copyFrom_);

    // Built after priming and copying, so the controls and the line list start from the finished
    // record.
    build();
    if (ctx_.CRE.VoidCreditMemo)
        showVoid();
    setSaveMode(openingSaveMode(ctx_.SER));
    if (state_.insert && readPresetCustomer()) {
        // Set before the fill, so that control states worked out during it already hold the
        // customer fixed.
        state_.customerLocked = true;
        // The date is passed over: the operator starts at the order number.
        entry("Date")->setFocusPolicy(Qt::NoFocus);
        fillIn();
    }
    showDocument(ctx_.CRE.VoidCreditMemo);
    return true;
}

void CreditMemoForm::prime()
{
    primeNew();
    // Set after primeNew, so the shared defaults cannot replace it. The operator can still choose
    // cash once there is a customer, unless an invoice taken over is still owing.
    ctx_.CRE.DISPLAYPAYMENTTERMS = rules::AccountCredit;
}

void CreditMemoForm::build()
{
    // The function reads state_ at each call and not once here, so the line list sees the memo as
    // saved as soon as afterSave clears insert.
    window::Form::build(controlTable(ctx_, pictures_, [this] { return !state_.insert; }));
    entry("CreditMemoNo")->setFocusPolicy(Qt::NoFocus);
    applyTaxCaptions(false);

    onClick("CUSTOMERBUTTON", [this] { customerButton(); });
    connectHeaderButtons(false, AddressWindow);
    watchOk();
}

void CreditMemoForm::changedControl(const QString& name)
{
    // The shared handlers come first, and a change they have dealt with goes no further here.
    if (customerEntryChanged(name) || headerEntryChanged(name))
        return;
    if (name == "INVOICENO") {
        invoiceAccepted();
        return;
    }
    afterEvent();
}

void CreditMemoForm::afterEvent()
{
    data::Credit& cre = ctx_.CRE;
    // Summed from the line list as it stands now. This comes first because the payment shown below
    // is the memo's total due.
    const double discount = rules::creditTotals(cre, lines()->sums<data::Crscription, rules::CreditSums>(), ctx_.SET);
    // These two controls are tied to no field of the record, so their values are set by hand.
    showValue(QStringLiteral("CUSTOMERDISCOUNT"), discount);
    showValue(QStringLiteral("AMOUNTDUE"), cre.TotalDue);
    loadFigures();
    // A void or view-only memo still gets its figures, but no control states, which could open
    // controls that must stay shut.
    if (cre.VoidCreditMemo || viewOnly())
        return;
    apply(creditStates(cre, ctx_.SET, state_));
    // Follows apply, whose states could otherwise open these buttons again.
    offUntilThere({{QStringLiteral("CUSTOMERBUTTON"), CustomerLookup}, {QStringLiteral("SALESMANBUTTON"), SalesLookup}});
}

// ---------------------------------------------------------------------------
// Customer

void CreditMemoForm::applyCustomer()
{
    const data::Customer& cus = ctx_.CUS;
    data::Globals& g = data::GLO();
    fillCreditFromCustomer(ctx_.CRE, cus, ctx_.SET, saveReached_, g.GSTNumber.str());
    g.CustomerNo = cus.CustomerNo.str();
    g.CustomerName = cus.FName.str() + " " + cus.LName.str();
    g.CustomerEmailAddress = cus.EmailAddress.str();
    if (asksToPrintInstead(mode_, cus))
        askPrintInstead(noEmailQuestion(CreditDocument));
    // The copied fields reach the entries first; then the totals are worked out with the new
    // customer's discount and tax rates.
    loadEntries();
    afterEvent();
}

// ---------------------------------------------------------------------------
// Taking over an invoice

void CreditMemoForm::invoiceAccepted()
{
    if (accepting_)
        return;
    // Questions and focus changes below can raise the same event again, and a nested call returns
    // at once. The guard resets the flag on every way out.
    QScopedValueRollback<bool> guard(accepting_, true);
    // The invoice number is read from the record below, so what was typed must be stored there
    // first.
    storeEntries();
    data::Credit& cre = ctx_.CRE;
    // Only a new memo that has not reached Save takes over an invoice. Otherwise the number is a
    // plain entry and just the figures are refreshed.
    if (!state_.insert || cre.INVOICENO == 0 || saveReached_) {
        afterEvent();
        return;
    }
    bool found = false;
    {
        files::FileInUse use(ctx_.Access.Invoice);
        data::Invoice::table().clear(ctx_.INV);
        ctx_.INV.InvoiceNo = cre.INVOICENO;
        // The file is held only within this block, and one that cannot be opened counts as an
        // invoice not found.
        found = use.ok() && ctx_.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) == files::Level::Benign;
    }
    // An invoice number that finds nothing stays as typed.
    if (!found) {
        afterEvent();
        return;
    }
    // A memo without a customer is not asked. On No the number is cleared and the operator returns
    // to it, before anything of the invoice has been taken over.
    if (!cre.CustomerNo.empty() && !(cre.CustomerNo == ctx_.INV.CustomerNo.str()) &&
        !errors_.askYes(CustomerMismatchQuestion, errors::caption::Whoops, errors::Yes)) {
        cre.INVOICENO = 0;
        loadEntries();
        focusControl(QStringLiteral("INVOICENO"));
        afterEvent();
        return;
    }
    rules::TakeOver how;
    how.whole = errors_.askYes(WholeInvoiceQuestion, errors::caption::PardonMe, errors::Yes);
    // Lines from an earlier take-over are handed along, so the rule can tell them from lines the
    // operator entered.
    how.previous = takenOver_;
    rules::TakeOverResult r = rules::takeOverInvoice(ctx_, how);
    if (r.creditedBy != 0) {
        // The goods of that invoice came back once already.
        errors_.show(creditedAlreadyText(cre.INVOICENO, r.creditedBy), errors::caption::Whoops);
        how.whole = false;
        // The second call takes the header alone, so the rest of the method goes on as if the
        // operator had said No to the whole invoice.
        r = rules::takeOverInvoice(ctx_, how);
    }
    // When the take-over fails, state_ and takenOver_ keep their values; only the list and the
    // figures are refreshed.
    if (!r) {
        lines()->refresh();
        afterEvent();
        return;
    }
    takenOver_ = r.lines;
    state_.owing = r.owing;
    state_.customerLocked = true;
    // Once fixed, the currency stays fixed: a later take-over of just a header does not release
    // it.
    state_.currencyLocked = state_.currencyLocked || how.whole;
    // The invoice's customer is the memo's: the line form and the e-mail read it.
    data::Customer by;
    by.CustomerNo = cre.CustomerNo.str();
    // If the customer cannot be read, the globals and the ship-to block stay as they are.
    if (readCustomer(ctx_, by, data::Customer::CustomerNo_Key.get())) {
        data::Globals& g = data::GLO();
        g.CustomerNo = cre.CustomerNo.str();
        g.CustomerName = ctx_.CUS.FName.str() + " " + ctx_.CUS.LName.str();
        g.CustomerEmailAddress = ctx_.CUS.EmailAddress.str();
        if (ctx_.SER.PRINTSHIPPING)
            rules::shipToFromCustomer(cre, ctx_.CUS, false);
    }
    loadEntries();
    // The list must be refreshed before afterEvent, which sums the lines it holds.
    lines()->refresh();
    afterEvent();
    focusControl(QStringLiteral("SHIPPING"));
}

// ---------------------------------------------------------------------------
// Saving, cancelling, deleting

bool CreditMemoForm::validate()
{
    // From here on a customer no longer fills in a discount and an invoice number no longer starts
    // a take-over, even if the missing date stops this save.
    saveReached_ = true;
    storeEntries();
    afterEvent();
    if (ctx_.CRE.Date == 0) {
        errors_.show(NoDateText, errors::caption::Whoops);
        focusControl(QStringLiteral("Date"));
        return false;
    }
    return true;
}

bool CreditMemoForm::write()
{
    // The record goes first; if it cannot be written, nothing is posted.
    if (!Form::write())
        return false;
    // A change rewrites the record alone: what the memo posted stays as it was.
    if (!state_.insert)
        return true;
    // Cleared before each attempt, so a number left by an earlier refusal is not taken for this
    // one's.
    goneInvoice_ = 0;
    const files::PostResult r = rules::postCreditMemo(ctx_, rules::signedOnSalesPerson(ctx_).name, &goneInvoice_);
    // A gone invoice is a refusal, which refused explains by its number. Any other bad result is
    // handed on as a failure with its details.
    if (goneInvoice_)
        posting()->refuse();
    else if (!r)
        posting()->fail(r);
    return bool(r);
}

void CreditMemoForm::refused()
{
    if (goneInvoice_)
        errors_.show(rules::goneInvoiceText(goneInvoice_), errors::caption::ExcuseMe, errors::Icon::Hand);
    // Used up by the message, so a later refusal for another reason does not name this invoice
    // again.
    goneInvoice_ = 0;
}

std::function<void()> CreditMemoForm::keptState()
{
    // Both values are copied now, and calling the function puts them back, undoing what changed
    // since. It refers to the form and must not outlive it.
    return [this, kept = state_, lines = takenOver_] {
        state_ = kept;
        takenOver_ = lines;
    };
}

bool CreditMemoForm::afterSave()
{
    saved_ = true;
    // This moves creditStates to its branch for saved memos, so afterEvent has to follow for the
    // controls to change.
    state_.insert = false;
    // The lines now belong to a saved memo and are no longer a take-over that could be replaced.
    takenOver_.clear();
    afterEvent();
    return true;
}

void CreditMemoForm::closingSituation(CloseSituation& s)
{
    // A credit memo opens no cash drawer.
    s.cashDrawer = false;
}

void CreditMemoForm::closed(const ClosePlan& plan)
{
    closeDocument(plan, QString::fromLatin1(NoCreditEmailText));
    // The customer number put in the globals for this memo is dropped when the form closes.
    data::GLO().CustomerNo.clear();
}

} // namespace tables::credits

namespace Upd {

QWidget* CreditMemo(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::startDocumentForm<tables::credits::CreditMemoForm>(base);
}

} // namespace Upd
