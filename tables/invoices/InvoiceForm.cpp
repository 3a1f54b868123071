/*
 * Runs the invoice form on top of the shared document form: it lays out the header, lines and
 * totals, primes new and copied invoices, and saves through the InvoiceSave rules. Edits reach the
 * record in ctx_.INV, after which afterEvent() recomputes the totals from the lines, shows them
 * and sets which controls are usable. edit_ carries the state a save starts from and posted_ the
 * outcome of the last save, which refused() and afterSave() read and then clear. open() has to
 * prime the record before it builds the window, and build it before touching any control.
 */
#include "tables/invoices/InvoiceForm.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Session.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/window/DocumentLines.h"
#include "platform/window/Rows.h"
#include "shared/routine/Routine.h"
#include "data/rules/BackOrders.h"
#include "data/rules/InvoiceTotals.h"
#include "data/rules/RunningTotals.h"
#include "tables/common/DocumentParty.h"
#include "tables/invoices/InvoiceClose.h"
#include "tables/invoices/InvoiceLines.h"
#include "tables/invoices/InvoiceRemovalWindow.h"
#include "tables/invoices/LineFormRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace tables {

namespace {

// The choices of the Recurring drop. open() also checks the stored cycle against this list, so
// removing an entry would make invoices that use it open as "None".
const QStringList Cycles = {"Daily",     "1 Week", "2 Weeks",   "3 Weeks",     "Monthly",
                            "Quarterly", "Annual", "Bi-Annual", "Semi-Annual", "None"};

const QString PaymentWindow = QStringLiteral("Brw:InvoiceFinanceHistory");

using window::available;

window::Form::Config config(data::Context& ctx)
{
    return documentFormConfig(ctx, rules::invoiceKind(), "Update the Invoice File...", "Add an Invoice...",
                              "Change the Invoice...");
}

// The header, the lines and the totals.
window::Layout controlTable(data::Context& ctx, const FormPictures& pictures)
{
    using namespace window::rows;
    using Arrange = window::Group::Arrange;
    namespace flag = window::flag;
    window::Layout l;
    // Only a group's first row is wrapped in at(); the rows after it stay in that group, so a
    // row's place in the table decides where it appears.
    l.groups = {{"Header", {}, "HEADERGROUP", Arrange::Row},
                {"Options", {}, "OPTIONSGROUP", Arrange::Row},
                {"Lines", {}, "LINESGROUP"},
                {"Totals", {}, "TOTALSGROUP", Arrange::Grid, 6},
                {"Actions", {}, "ACTIONSGROUP", Arrange::Row}};
    const window::Control lines = linesControl(invoiceLines(ctx));
    l.rows = {
        date("Date:", "Date", pictures.date),
        number("Invoice #:", "InvoiceNo", "@n08", flag::ReadOnly),
        entry("Order #:", "POnumber", "@s20"),
        entry("Sales Rep #:", "SalesmanNo", "@s10"),
        entry("Acct #:", "CustomerNo", "@s10"),
        entry("Name:", "CUSTOMER", "@s40"),
        entry("Company:", "Company", "@s40"),
        number("Currency Rate:", "CURRENCYRATE"),
        number("Invoice Discount:", "CUSTOMERDISCOUNT"),
        at({}, "Header", button("&Sales Rep", "SALESMANBUTTON", "Select Sales Representative from list...")),
        button("Cust&omer", "CUSTOMERBUTTON", "Select Customer from list..."),
        button("Shipping Add&ress", "ADDRESSBUTTON", "View/Change Customer Shipping Address..."),
        at({}, "Options", named("DISPLAYREBILLCYCLE", choice("Recurring:", "DISPLAYREBILLCYCLE", Cycles))),
        check(" Use PerCent for Discount.", "USEPERCENTDISCOUNT"),
        label("STRING1", "%"),
        check(" This is a Quote.", "Quotes"),
        label("INVOICEMEMOSTRING", "MEMO"),
        at({}, "Lines", lines),
        at({}, "Totals", display("SubTotal", "RETAIL", pictures.money)),
        named("DISCOUNTAMOUNT", display("Discount", {}, pictures.money)),
        display("Total", "TOTALDISCOUNT", pictures.money),
        display("State Tax", "Tax", pictures.tax),
        display("County Tax", "COUNTYTAX", pictures.tax),
        display("City Tax", "CITYTAX", pictures.tax),
        display("GST", "GST", pictures.tax),
        display("Labor", "LABOR", pictures.money),
        display("Shipping", "SHIPPING", pictures.money),
        display("COD", "COD", pictures.money),
        display("Inv Total", "TotalDue", pictures.money),
        display("Payment", "AmountPaid", pictures.money),
        display("30 Days", "THIRTYDAYS", pictures.money),
        display("60 Days", "SIXTYDAYS", pictures.money),
        display("90 Days", "NINETYDAYS", pictures.money),
        display(" Total Due", "AmountOwed", pictures.money),
        display("CREDIT", "AMOUNTCUSTOMERCREDIT", pictures.money),
        at({}, "Actions", button("Shi&pping", "SHIPPINGBUTTON", "Apply Shipping to Invoice...")),
        button("&Terms", "TERMSBUTTON", "Select Term Settings for Invoice..."),
        button("Pa&yment", "PAYMENTBUTTON", "Apply Payment Information to Invoice..."),
        button("&Memo", "MEMOBUTTON", "Add Memo to Invoice..."),
    };
    return l;
}

} // namespace

InvoiceForm::InvoiceForm(data::Context& ctx, errors::ErrorManager& errors)
    : DocumentForm(ctx, ctx.Access.Invoice, errors, config(ctx), &data::Context::INV, rules::invoiceKind(),
                   QStringLiteral("Invoice"))
{
}

bool InvoiceForm::open()
{
    data::Globals& g = data::GLO();
    // This flag and TestData are taken from the globals before openDocument() runs, so nothing it
    // does to them can alter what the form was opened with.
    const bool defaultMemo = g.DefaultMemo != 0;
    testData_ = g.TestData;
    if (!openDocument())
        return false;
    insert_ = request() == platform::InsertRecord;
    if (insert_)
        prime();
    edit_.insert = insert_;
    // Taken straight after priming and before the memo, customer and shipping defaults below, so
    // those count as part of the edit and not of the starting state.
    edit_.atOpen = ctx_.INV;
    // Their stock is taken when the copy is saved; a failure is reported and the copy starts without them.
    if (insert_ && copying_)
        rules::InvoiceSave(ctx_).copyLines(copyFrom_);


    if (insert_ && defaultMemo) {
        // Keeps the memo file in use for this block only. The buffer is cleared and DEFAULTMEMO
        // set to 1 to look the record up by key; if the file or the record is not there, the
        // invoice keeps its memo as it was.
        files::FileInUse memos(ctx_.Access.Memos);
        data::Memos::table().clear(ctx_.MEM);
        ctx_.MEM.DEFAULTMEMO = 1;
        if (memos.ok() && ctx_.Access.Memos.tryFetch(data::Memos::DefaultMemo_Key) == files::Level::Benign)
            ctx_.INV.Memos = ctx_.MEM.MEMOS.str();
    }
    // Lines the sales-person buffer up with the stored invoice; for a new invoice it is cleared
    // further down instead.
    if (request() == platform::ChangeRecord)
        ctx_.SAL.SalesNo = ctx_.INV.SalesmanNo.str();

    // The steps below switch controls by name, so the window has to exist from here on.
    build();

    if (ctx_.INV.VoidInvoice)
        showVoid();
    // Chosen before a preset customer is filled in, so that its missing
    // e-mail address is asked about.
    setSaveMode(openingSaveMode(ctx_.SER));
    if (insert_ && readPresetCustomer()) {
        // A preset customer is fixed: the button and the three entries that could choose another
        // are closed before the customer is filled in.
        apply({{QStringLiteral("CUSTOMERBUTTON"), false}});
        for (const char* f : {"CustomerNo", "CUSTOMER", "Company"})
            entry(QString::fromLatin1(f))->setEnabled(false);
        fillIn();
    }
    if (insert_) {
        ctx_.INV.ADDSHIPPING = ctx_.SET.ALWAYSSHIPPING;
        ctx_.INV.TAXSHIPPING = ctx_.SET.TAXSHIPPING;
        ctx_.SAL.SalesNo.clear();
        if (ctx_.SET.NEWINVOICEASQUOTE)
            ctx_.INV.Quotes = 1;
    }
    // A void invoice, or one whose ReBill is 2, opens with everything but Cancel closed.
    if (ctx_.INV.ReBill == 2 || ctx_.INV.VoidInvoice)
        lockAll();
    // Covers copies as well, since copied() sets the shipping date to zero: a copy made today
    // ships today unless changed.
    if (ctx_.INV.ShippingDate == 0)
        ctx_.INV.ShippingDate = ctx_.world().today();
    keepInvoiceAnInvoice();
    // A cycle the list lacks (an older invoice's blank) shows as none.
    if (!Cycles.contains(ctx_.INV.DISPLAYREBILLCYCLE.qstr()))
        ctx_.INV.DISPLAYREBILLCYCLE = "None";

    // Comes after the defaults above, so the window shows the values they set.
    loadWindow();
    lines()->showDocument();
    return true;
}

void InvoiceForm::prime()
{
    primeNew();
    data::Invoice& inv = ctx_.INV;
    inv.USEPERCENTDISCOUNT = 1;
    inv.DISPLAYREBILLCYCLE = "None";
    inv.TERMNAME1 = "30 Days";
    inv.TERMNAME2 = "60 Days";
    inv.TERMNAME3 = "90 Days";
}

// Turns the copied record into an unpaid, unshipped invoice. If the source had a total of 200 with
// 150 paid, the copy starts with 0 paid and 200 owed.
void InvoiceForm::copied()
{
    data::Invoice& inv = ctx_.INV;
    // Nothing of its payments or shipment comes along; the tracking number
    // is unique to the shipment.
    inv.AmountPaid = 0;
    inv.DatePaid = 0;
    inv.AmountOwed = inv.TotalDue;
    inv.SHIPPINGTRACKINGNO.clear();
    inv.ShippingDate = 0;
    inv.ReBill = 0;
    // The customer's credit is offered again; what the source used may be gone.
    inv.USECUSTOMERCREDIT = 0;
    inv.AMOUNTCUSTOMERCREDIT = 0;
}

QString InvoiceForm::returnStockQuestion() const
{
    // A quote moved no stock.
    return ctx_.INV.Quotes ? QString() : QString::fromLatin1(invoices::ReturnStockQuestion);
}

void InvoiceForm::build()
{
    window::Form::build(controlTable(ctx_, pictures_));
    // Keeps the read-only number out of the tab order and from taking the keyboard on a click.
    entry("InvoiceNo")->setFocusPolicy(Qt::NoFocus);

    // The tax system's captions; county, city and GST start hidden.
    applyTaxCaptions(true);
    // The currency rate shows only for a customer of another currency.
    apply({{"CURRENCYRATE", {}, false}});

    onClick("CUSTOMERBUTTON", [this] { customerButton(); });
    connectHeaderButtons(true, QStringLiteral("Win:ChangeShippingAddressInvoice"));
    onClick("SHIPPINGBUTTON", [this] { callWindow(QStringLiteral("Win:ShippingMethodInvoice")); });
    onClick("TERMSBUTTON", [this] { callWindow(QStringLiteral("Win:InvoiceTerm")); });
    onClick("PAYMENTBUTTON", [this] { payment(); });
}

// Customer and header entries are offered to their own handlers first, and one that takes the
// change ends the matter here. Any other change ends in afterEvent(), after Year has followed a
// new date or the discount has changed its picture.
void InvoiceForm::changedControl(const QString& name)
{
    if (customerEntryChanged(name) || headerEntryChanged(name))
        return;
    if (name == "DATE")
        ctx_.INV.Year = picture::year(ctx_.INV.Date);
    else if (name == "USEPERCENTDISCOUNT") {
        showDiscountPicture();
    }
    afterEvent();
}

// The same number is a rate or an amount depending on USEPERCENTDISCOUNT, so its entry switches
// between the percent and the money picture.
void InvoiceForm::showDiscountPicture()
{
    setPicture(QStringLiteral("CUSTOMERDISCOUNT"), ctx_.INV.USEPERCENTDISCOUNT ? pictures_.percent : pictures_.money);
}

// The picture is set before the entries are loaded, so the discount appears in the right format
// straight away.
void InvoiceForm::loadWindow()
{
    showDiscountPicture();
    loadEntries();
}

void InvoiceForm::refreshWindow()
{
    loadWindow();
    lines()->refresh();
}

// The one place where totals and control states are brought up to date. It reads the record, not
// the entries, so typed values must have been stored first; validate() and payment() call
// storeEntries() for that reason.
void InvoiceForm::afterEvent()
{
    data::Invoice& inv = ctx_.INV;
    inv.ReBill = reBillFor(inv);
    rules::TotalsState state;
    state.insert = insert_;
    state.testData = testData_;
    state.currentLineIsLabor = ctx_.DEC.LABORBUTTON != 0;
    // Works from the sums of the lines and hands back the discount as an amount, which
    // showTotals() needs separately.
    const double discount =
        rules::invoiceTotals(inv, lines()->sums<data::Description, rules::LineSums>(), ctx_.SET, state);
    showTotals(discount);
    apply({{QStringLiteral("STRING1"), {}, inv.USEPERCENTDISCOUNT != 0}});
    applyStates();
}

void InvoiceForm::showTotals(double discountAmount)
{
    // The discount amount has no record field behind its display, so it is set by hand;
    // loadFigures() handles the others.
    showValue(QStringLiteral("DISCOUNTAMOUNT"), discountAmount);
    loadFigures();
}

// Sets a flag that nothing in this class's code here takes back, so later state updates cannot
// reopen the form.
void InvoiceForm::lockAll()
{
    locked_ = true;
    closeAllButCancel();
}

void InvoiceForm::applyStates()
{
    const InvoiceControls c = invoiceControls(ctx_.INV, ctx_.CUS, ctx_.SET, ctx_.SER, insert_);
    if (c.lockAll && !locked_)
        lockAll();
    // Worked out after the possible lockAll() above, so a lock found in this very pass already
    // counts.
    const bool open = !locked_ && !c.keepLocked && !viewOnly();
    apply(invoiceStates(c, open));
    if (!open)
        return;
    // Comes after the states are applied, so a button whose window is not available ends up off
    // even if the states allowed it.
    offUntilThere({{QStringLiteral("CUSTOMERBUTTON"), CustomerLookup},
                   {QStringLiteral("SALESMANBUTTON"), SalesLookup},
                   {QStringLiteral("PAYMENTBUTTON"), PaymentWindow},
                   {QStringLiteral("MEMOBUTTON"), memoWindow()}});
}

// ---------------------------------------------------------------------------
// Customer and sales person

void InvoiceForm::applyCustomer()
{
    data::Invoice& inv = ctx_.INV;
    const data::Customer& cus = ctx_.CUS;
    // discountKept_ is passed on so that a customer filled in after a first save attempt can be
    // told to leave the discount alone; validate() sets it.
    fillFromCustomer(inv, cus, ctx_.SET, discountKept_);
    data::Globals& g = data::GLO();
    g.CustomerName = cus.FName.str() + " " + cus.LName.str();
    g.CustomerEmailAddress = cus.EmailAddress.str();
    if (asksToPrintInstead(mode_, cus))
        askPrintInstead(NoEmailQuestion);
    if (offersCredit(insert_, creditOffered_, cus.Balance)) {
        // Set before the question is put, so the credit is offered once per form: answering No
        // does not bring it back with the next customer.
        creditOffered_ = true;
        if (errors_.show(CreditQuestion, CreditCaption, errors::Icon::Question, errors::Yes | errors::No,
                         errors::Yes) == errors::Yes)
            useCredit(inv, cus);
    }
    // Shows what was just filled into the record, then recomputes, because the customer's terms
    // and any credit used can change the totals.
    loadWindow();
    afterEvent();
    if (QLineEdit* d = entry("CUSTOMERDISCOUNT"))
        d->setFocus();
}

// ---------------------------------------------------------------------------
// Saving and cancelling

bool InvoiceForm::validate()
{
    // Typed values must reach the record before the totals are computed from it. The two flags
    // then stop a later customer fill from offering the credit again or treating the discount as
    // untouched. The check itself refuses nothing.
    storeEntries();
    discountKept_ = true;
    creditOffered_ = true;
    afterEvent();
    return true;
}

void InvoiceForm::payment()
{
    if (!available(PaymentWindow))
        return;
    // Stores the entries and recomputes, so the charge record is made from the current figures and
    // not from those last saved.
    storeEntries();
    afterEvent();
    // The payment list works on the invoice's charge record, which must be there first.
    int testData = testData_;
    // Works on a local copy of the test flag; the member and the global take the new value only if
    // the step succeeds, and the global is set before the payment window opens.
    if (!rules::InvoiceSave(ctx_).paymentStep(edit_, testData))
        return;
    testData_ = testData;
    data::GLO().TestData = testData;
    callWindow(PaymentWindow);
}

bool InvoiceForm::write()
{
    // The record's own write is the form's; the rest is the save the rules make of it.
    posted_ = rules::InvoiceSave(ctx_).save(edit_, [this] { return Form::write(); });
    // Two ways to fail: a file status other than Ok is reported as an error, while an Ok status
    // with a false result is a refusal by the rules.
    if (posted_.status != files::Status::Ok)
        posting()->fail(posted_);
    else if (!posted_)
        posting()->refuse();
    return bool(posted_);
}

std::function<void()> InvoiceForm::keptState()
{
    // Copies edit_ now and returns a function that puts that copy back, which undoes whatever a
    // save attempt did to it in between.
    return [this, kept = edit_] { edit_ = kept; };
}

void InvoiceForm::keepInvoiceAnInvoice()
{
    // New invoices and stored quotes keep the box open. An invoice with ReBill 2 is passed over
    // because open() locks it entirely.
    if (request() == platform::ChangeRecord && !ctx_.INV.Quotes && ctx_.INV.ReBill != 2)
        apply({{QStringLiteral("QUOTES"), false}}); // an invoice never turns back into a quote
}

void InvoiceForm::reread()
{
    // What another station stored is what the next save moves from.
    edit_.atOpen = ctx_.INV;
    refreshWindow();
    applyStates();
    // Repeated after applyStates(), which may have switched the quote box on again.
    keepInvoiceAnInvoice();
}

void InvoiceForm::refused()
{
    // Other refusals leave this number empty and show no message here.
    if (!posted_.refusedStockNo.empty())
        // The line form's refusal of the same sale.
        errors_.show(
            QString::fromUtf8(tables::ProhibitedQuantityText.data(), qsizetype(tables::ProhibitedQuantityText.size())),
            errors::caption::ExcuseMe);
    // Emptied so that a later refusal cannot show this one's message again.
    posted_ = {};
}

bool InvoiceForm::afterSave()
{
    // Read before posted_ is cleared on the next line. The credit limit only brings a warning at
    // this point, since the invoice is already stored.
    const bool overLimit = posted_.overLimit;
    posted_ = {};
    saved_ = true;
    // From here on the form holds a change of what was stored.
    insert_ = false;
    edit_ = {};
    // The saved record becomes the starting state, so saving again from the same form posts only
    // what changed since.
    edit_.atOpen = ctx_.INV;
    if (overLimit)
        errors_.show(QString::fromLatin1(rules::CreditLimitSaveText), QString::fromLatin1(rules::CreditLimitCaption),
                     errors::Icon::Exclamation);
    return true;
}

void InvoiceForm::closingSituation(CloseSituation& s)
{
    // The saved invoice and its customer are tagged for the batch lists.
    s.documents.tags = true;
}

void InvoiceForm::closed(const ClosePlan& plan)
{
    // A cancelled form gets an empty plan: only the globals it used are reset.
    closeInvoiceForm(ctx_, errors_, plan);
}

} // namespace tables

namespace Upd {

// The shared starter creates the form, with this class as its type argument.
QWidget* Invoice(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::startDocumentForm<tables::InvoiceForm>(base);
}

} // namespace Upd
