/*
 * Runs the purchase order window on top of DocumentForm, with the order, vendor, customer and
 * settings held in the context's buffers. A change in an entry goes through changedControl() to a
 * vendor or customer lookup, or straight to afterEvent(), which recalculates the totals and
 * refreshes the window. Saving runs validate(), which may draft an invoice, then write(), which
 * hands order and draft to PurchaseOrderSave, then afterSave(), which makes the stored order the
 * new starting point. edit_ says whether the order is new and what it held before, and
 * financeState_ tells the payment window and the closing documents how it stands.
 */
#include "tables/purchasing/PurchaseOrderForm.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/picture/Date.h"
#include "platform/window/DocumentLines.h"
#include "platform/window/Rows.h"
#include "data/tagging/Tagging.h"
#include "data/rules/BackOrders.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/InvoiceParty.h"
#include "tables/common/Pictures.h"
#include "tables/common/DocumentClose.h"
#include "tables/purchasing/PurchaseOrderFormRules.h"
#include "tables/purchasing/PurchaseOrderLines.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace tables::purchasing {

namespace {

const QString VendorLookup = QStringLiteral("Brw:GetVendor");
const QString PaymentWindow = QStringLiteral("Brw:PurchaseOrderFinanceHistory");
const QString AddressWindow = QStringLiteral("Win:ChangeShippingAddressPurchaseOrder");
const QString ShippingWindow = QStringLiteral("Win:ShippingMethodPurchaseOrder");
const QString Caller = QStringLiteral("PurchaseOrder");

window::Form::Config config(data::Context& ctx)
{
    return documentFormConfig(ctx, rules::purchaseOrderKind(), "Update the PurOrder File...", "Add a Purchase Order...",
                              "Change a Purchase Order...");
}

// keptDate comes as a function and not as a value, so the lines can ask for the date when they
// need it instead of keeping the one from building.
window::Layout controlTable(data::Context& ctx, const FormPictures& pictures, std::function<files::Date()> keptDate)
{
    using namespace window::rows;
    using Arrange = window::Group::Arrange;
    namespace flag = window::flag;
    window::Layout l;
    l.groups = {{"Header", {}, "HEADERGROUP", Arrange::Row},
                {"VendorBlock", {}, "VENDORGROUP", Arrange::Row},
                {"CustomerBlock", {}, "CUSTOMERGROUP", Arrange::Row},
                {"Lines", {}, "LINESGROUP"},
                {"Totals", {}, "TOTALSGROUP", Arrange::Grid, 6},
                {"Actions", {}, "ACTIONSGROUP", Arrange::Row}};
    const window::Control lines = linesControl(purchaseOrderLines(ctx, std::move(keptDate)));
    l.rows = {
        date("Date:", "Date", pictures.date),
        number("Purchase Order #:", "POrderNo", "@n08b", flag::ReadOnly),
        entry("Job Order #:", "JobOrderNo", "@s20"),
        entry("Sales Rep #:", "SalesmanNo", "@s10"),
        at({}, "Header", button("&Sales Rep", "SALESMANBUTTON", "Select Sales Representative from list...")),
        at({}, "VendorBlock", button("&Vendor", "VENDORBUTTON", "Select Vendor from Vendor List...")),
        entry("Acct #:", "AccountNo", "@s20"),
        entry("Vendor:", "Vendor", "@s40"),
        label("VENDORFULLNAME", {}),
        number("Discount:", "VENDORDISCOUNT", pictures.percent),
        number("Currency Rate:", "CURRENCYRATE", "@n12.6"),
        label("PURCHASEORDERMEMOSTRING", "MEMO"),
        at({}, "CustomerBlock", button("Cust&omer", "CUSTOMERBUTTON", "Select Customer from List...")),
        entry("Customer #:", "CustomerNo", "@s10", flag::ReadOnly),
        label("FULLNAME", {}),
        button("Shipping Add&ress", "ADDRESSBUTTON", "View/Change Customer Shipping Address..."),
        at({}, "Lines", lines),
        at({}, "Totals", display("Subtotal", "COST", pictures.money)),
        display("Discount", "DISCOUNTAMOUNT", pictures.money),
        display("Total", "TOTALDISCOUNT", pictures.money),
        display("Shipping", "SHIPPING", pictures.money),
        display("Total Due", "TOTALDUE", pictures.money),
        display("State Tax", "TAX", pictures.tax),
        display("GST", "GST", pictures.tax),
        display("City Tax", "CITYTAX", pictures.tax),
        display("County Tax", "COUNTYTAX", pictures.tax),
        display("Paid", "AmountPaid", pictures.money),
        display("Balance", "AmountOwed", pictures.money),
        at({}, "Actions", button("Shi&pping", "SHIPPINGBUTTON", "Apply Shipping to Purchase Order...")),
        button("Pa&yment", "PAYMENTBUTTON", "Apply Payment to Purchase Order..."),
        button("&Memo", "MEMOBUTTON", "Add Memo Information..."),
    };
    return l;
}

// Looks a vendor up by the key fields filled in by the caller. The result is left in the context's
// vendor buffer, where applyVendor() and the totals read it.
bool readVendor(data::Context& ctx, const data::Vendor& by, const files::KeyDesc& key)
{
    files::FileInUse use(ctx.Access.Vendor);
    // The whole search record replaces the buffer, so no field of the previous vendor survives
    // into the search.
    ctx.VEN = by;
    if (use.ok() && ctx.Access.Vendor.tryFetch(key) == files::Level::Benign)
        return true;
    // A failed search leaves an empty vendor, so the totals do not follow the rules of a vendor
    // that was not found.
    data::Vendor::table().clear(ctx.VEN);
    return false;
}

} // namespace

PurchaseOrderForm::PurchaseOrderForm(data::Context& ctx, errors::ErrorManager& errors)
    : DocumentForm(ctx, ctx.Access.PurOrder, errors, config(ctx), &data::Context::PUR, rules::purchaseOrderKind(),
                   Caller)
{
}

// Opens the document, fills or reads the order, builds the window, and then applies a preset
// customer and vendor. The presets come after build() because applying them loads entries and
// refreshes the lines. False means the document could not be opened.
bool PurchaseOrderForm::open()
{
    data::Globals& g = data::GLO();
    const std::string presetVendor = g.VendorAccountNo.str();
    if (!openDocument())
        return false;
    // Set before the rest, since priming, the vendor lookup, line copying and the presets all
    // depend on it.
    edit_.insert = request() == platform::InsertRecord;
    if (edit_.insert)
        prime();
    else
        edit_.atOpen = ctx_.PUR;
    // The vendor of a stored order: its shipping and long-distance rule apply to the totals.
    if (!edit_.insert) {
        data::Vendor by;
        by.Vendor_ = ctx_.PUR.Vendor.str();
        vendorFound_ = readVendor(ctx_, by, data::Vendor::Vendor_Key.get());
    }
    // A stored order with something paid starts at 1; a new or unpaid one starts at 0.
    financeState_ = !edit_.insert && ctx_.PUR.AmountPaid > 0 ? 1 : 0;
    // A copied order gets its lines before build() makes the control that shows them.
    if (edit_.insert && copying_)
        rules::PurchaseOrderSave(ctx_).copyLines(copyFrom_);

    build();
    // The same setting that makes validate() ask for a customer number decides on the customer
    // controls here.
    const bool dropShip = ctx_.SER.PRINTCUSTOMERSHIPPINGADDRESS != 0;
    for (const char* c : {"CUSTOMERBUTTON", "CUSTOMERNO", "FULLNAME", "ADDRESSBUTTON"})
        apply({{QString::fromLatin1(c), {}, dropShip}});
    setSaveMode(openingSaveMode(ctx_.SER));
    if (dropShip && edit_.insert && readPresetCustomer()) {
        if (customerFound_)
            applyCustomer();
    }
    // The caller has already named the vendor by account number, so the vendor controls are
    // switched off and the vendor is applied without a lookup window.
    if (edit_.insert && !presetVendor.empty()) {
        data::Vendor by;
        by.AccountNo = presetVendor;
        vendorFound_ = readVendor(ctx_, by, data::Vendor::VendorNo_Key.get());
        for (const char* c : {"VENDORBUTTON", "ACCOUNTNO", "VENDOR", "VENDORFULLNAME"})
            apply({{QString::fromLatin1(c), false}});
        if (vendorFound_)
            applyVendor();
    }
    if (ctx_.PUR.VoidPurchaseOrder)
        showVoid();
    // prime() has given a new order its own date; this fills in today where the shipping date is
    // still zero.
    if (ctx_.PUR.ShippingDate == 0)
        ctx_.PUR.ShippingDate = ctx_.world().today();
    showDocument(ctx_.PUR.VoidPurchaseOrder);
    return true;
}

void PurchaseOrderForm::prime()
{
    primeNew();
    // Must follow primeNew(), because the order date it copies is set up there.
    ctx_.PUR.ShippingDate = ctx_.PUR.Date;
}

void PurchaseOrderForm::copied()
{
    data::PurOrder& pur = ctx_.PUR;
    // Nothing of its payments, receipt or invoice comes along.
    pur.AmountPaid = 0;
    pur.DATEPAID = 0;
    // Follows from the payment being zeroed: an order of 500 with 200 paid owed 300, and its copy
    // owes the full 500.
    pur.AmountOwed = pur.TOTALDUE;
    pur.InvoiceNo = 0;
    pur.DateRecveived = 0;
    pur.SHIPPINGTRACKINGNO.clear();
}

void PurchaseOrderForm::build()
{
    // StartDate is read at each call of the function, so the lines see its current value.
    window::Form::build(controlTable(ctx_, pictures_, [] { return files::Date(data::GLO().StartDate); }));
    entry("POrderNo")->setFocusPolicy(Qt::NoFocus);
    // The company's tax system names and shows the tax figures, as on the invoice.
    applyTaxCaptions(true);
    onClick("VENDORBUTTON", [this] {
        storeEntries();
        // The button asks for another vendor. With the flag still true, vendorChoice() would apply
        // the present one again and not open the list.
        vendorFound_ = false;
        vendorChoice();
    });
    onClick("CUSTOMERBUTTON", [this] {
        storeEntries();
        customerFound_ = false;
        customerChoice();
    });
    connectHeaderButtons(false, AddressWindow);
    onClick("SHIPPINGBUTTON", [this] { callWindow(ShippingWindow); });
    onClick("PAYMENTBUTTON", [this] { payment(); });
    watchOk();
}

// The vendor's two boxes start a lookup of their own, entries handled by headerEntryChanged() end
// there, and the rest just recalculate.
void PurchaseOrderForm::changedControl(const QString& name)
{
    if (name == "ACCOUNTNO" || name == "VENDOR") {
        vendorAccepted(name == "ACCOUNTNO");
        return;
    }
    if (headerEntryChanged(name))
        return;
    afterEvent();
}

// The common last step after a change. The totals come from the sums of the lines, the vendor
// buffer and the settings, so the vendor buffer must hold this order's vendor; open() reads it for
// stored orders for that reason.
void PurchaseOrderForm::afterEvent()
{
    data::PurOrder& pur = ctx_.PUR;
    rules::orderTotals(pur, lines()->sums<data::PurDescription, rules::OrderLineSums>(), ctx_.VEN, ctx_.SET);
    // The outer trim drops the joining space when one name is blank: an empty first name and Lee
    // give Lee, with no space in front.
    if (auto* l = control<QLabel>(QStringLiteral("VENDORFULLNAME")))
        l->setText((pur.FNAME.qstr().trimmed() + " " + pur.LNAME.qstr().trimmed()).trimmed());
    if (auto* l = control<QLabel>(QStringLiteral("FULLNAME")))
        l->setText((pur.CustomerFName.qstr().trimmed() + " " + pur.CustomerLName.qstr().trimmed()).trimmed());
    loadFigures();
    // A void or view-only order has its figures refreshed but its controls left alone, so the
    // states below cannot open them again.
    if (pur.VoidPurchaseOrder || viewOnly())
        return;
    apply(orderStates(pur, ctx_.SER, edit_.insert));
    offUntilThere({{QStringLiteral("VENDORBUTTON"), VendorLookup},
                   {QStringLiteral("CUSTOMERBUTTON"), CustomerLookup},
                   {QStringLiteral("SALESMANBUTTON"), SalesLookup},
                   {QStringLiteral("PAYMENTBUTTON"), PaymentWindow},
                   {QStringLiteral("MEMOBUTTON"), memoWindow()}});
}

// ---------------------------------------------------------------------------
// Vendor and customer

void PurchaseOrderForm::vendorAccepted(bool byNumber)
{
    // Storing entries, showing a message or moving the focus can report another change while this
    // one is being handled; that second call is ignored. The guard resets the flag on each way
    // out.
    if (accepting_)
        return;
    QScopedValueRollback<bool> guard(accepting_, true);
    storeEntries();
    const data::PurOrder& pur = ctx_.PUR;
    data::Vendor by;
    const files::KeyDesc* key = nullptr;
    QString typed;
    // A search is made when the box just left is filled and the other is empty. An account number
    // typed while a vendor name is already there only recalculates.
    if (byNumber && !pur.AccountNo.empty() && pur.Vendor.empty()) {
        by.AccountNo = pur.AccountNo.str();
        key = &data::Vendor::VendorNo_Key.get();
        typed = pur.AccountNo.qstr();
    } else if (!byNumber && !pur.Vendor.empty() && pur.AccountNo.empty()) {
        by.Vendor_ = pur.Vendor.str();
        key = &data::Vendor::Vendor_Key.get();
        typed = pur.Vendor.qstr();
    }
    if (!key) {
        afterEvent();
        return;
    }
    vendorFound_ = readVendor(ctx_, by, *key);
    // Not found and no list to choose from: the message is all that can be offered. If the list
    // can be opened, vendorChoice() does so instead.
    if (!vendorFound_ && !window::available(VendorLookup)) {
        errors_.show(noVendorText(typed), errors::caption::Whoops);
        focusControl(byNumber ? QStringLiteral("AccountNo") : QStringLiteral("Vendor"));
        afterEvent();
        return;
    }
    vendorChoice();
}

// Applies a vendor already found, or else lets the user pick one. The list's answer comes later in
// the callback, so code after a call here cannot count on a chosen vendor.
void PurchaseOrderForm::vendorChoice()
{
    if (vendorFound_) {
        applyVendor();
        return;
    }
    if (!window::available(VendorLookup))
        return;
    callFromForm(this, ctx_, VendorLookup, Caller, [this](int response) {
        if (response == platform::RequestCompleted) {
            applyVendor();
            return;
        }
        // Giving up the choice on a new order drops the account number and the vendor buffer, and
        // loadEntries() shows that in the boxes. A stored order keeps what it had.
        if (edit_.insert) {
            data::Vendor::table().clear(ctx_.VEN);
            ctx_.PUR.AccountNo.clear();
            loadEntries();
        }
        focusControl(QStringLiteral("AccountNo"));
        afterEvent();
    });
}

// Copies the vendor into the order first, then shows the entries and lines, and recalculates last
// so the totals follow the new vendor.
void PurchaseOrderForm::applyVendor()
{
    const data::Vendor& ven = ctx_.VEN;
    rules::fillOrderFromVendor(ctx_.PUR, ven, ctx_.SET, saveReached_);
    data::Globals& g = data::GLO();
    g.VendorName = ven.Vendor_.str();
    // closingSituation() reads this global to tell whether the order can be sent by email.
    g.VendorEmailAddress = ven.EmailAddress.str();
    if (mode_ == SaveMode::Email && ven.EmailAddress.empty())
        askPrintInstead(noEmailQuestion(OrderDocument));
    loadEntries();
    lines()->refresh();
    afterEvent();
}

// Works like vendorChoice(), except that giving up on a new order clears the customer buffer and
// leaves the order's own fields as they are.
void PurchaseOrderForm::customerChoice()
{
    if (customerFound_) {
        applyCustomer();
        return;
    }
    if (!window::available(CustomerLookup))
        return;
    callFromForm(this, ctx_, CustomerLookup, Caller, [this](int response) {
        if (response == platform::RequestCompleted) {
            applyCustomer();
            return;
        }
        if (edit_.insert)
            data::Customer::table().clear(ctx_.CUS);
        focusControl(QStringLiteral("CustomerNo"));
        afterEvent();
    });
}

void PurchaseOrderForm::applyCustomer()
{
    rules::fillOrderFromCustomer(ctx_.PUR, ctx_.CUS);
    data::Globals& g = data::GLO();
    // Taken from the order and not from the customer record, so it must come after the order is
    // filled. The email address below is what closed() checks before sending the invoice.
    g.CustomerName = ctx_.PUR.Customer.str();
    g.CustomerEmailAddress = ctx_.CUS.EmailAddress.str();
    loadEntries();
    afterEvent();
}

// Brings the order up to date, makes sure its charge is stored, and opens the payment window with
// 0 for viewing, 1 for a new order or 2 for a stored one.
void PurchaseOrderForm::payment()
{
    if (!window::available(PaymentWindow))
        return;
    storeEntries();
    afterEvent();
    // The payment list works against the order's charge, which must be there first.
    if (viewOnly()) {
        financeState_ = 0;
    } else if (edit_.insert) {
        if (!rules::PurchaseOrderSave(ctx_).paymentStep(ctx_.PUR))
            return;
        financeState_ = 1;
    } else {
        // The charge is stored again only when the balance has moved: opened at 300 and now 350
        // takes the step, still 300 skips it. A failed step keeps the payment window shut.
        if (ctx_.PUR.AmountOwed != edit_.atOpen.AmountOwed && !rules::PurchaseOrderSave(ctx_).paymentStep(ctx_.PUR))
            return;
        financeState_ = 2;
    }
    // The window takes no argument in this call, so the state is put in the global beforehand.
    data::GLO().TestData = files::UInt8(financeState_);
    callWindow(PaymentWindow);
}

// ---------------------------------------------------------------------------
// Saving, cancelling, deleting

bool PurchaseOrderForm::validate()
{
    // Stays set even when a check below fails, and from then on is passed to
    // fillOrderFromVendor().
    saveReached_ = true;
    storeEntries();
    afterEvent();
    if (ctx_.PUR.Date == 0) {
        errors_.show(QString::fromLatin1(rules::NoOrderDateText), errors::caption::Whoops);
        focusControl(QStringLiteral("Date"));
        return false;
    }
    if (ctx_.SER.PRINTCUSTOMERSHIPPINGADDRESS && ctx_.PUR.CustomerNo.empty()) {
        errors_.show(QString::fromLatin1(rules::NoOrderCustomerText), QStringLiteral("Whoops!..."));
        focusControl(QStringLiteral("CustomerNo"));
        return false;
    }
    // Both questions come before anything is written.
    invoice_.reset();
    // The invoice is offered for a new order with the customer setting on, so saving a stored
    // order again does not ask for another.
    if (edit_.insert && ctx_.SER.PRINTCUSTOMERSHIPPINGADDRESS &&
        errors_.askYes(QString::fromLatin1(rules::OrderInvoiceQuestion), QString::fromLatin1(rules::OrderInvoiceCaption))) {
        rules::OrderInvoice draft;
        if (rules::draftOrderInvoice(ctx_, ctx_.PUR, draft) != files::Status::Ok)
            return false;
        // Yes to the credit limit question drops the draft, and the order is still saved, without
        // an invoice. A draft within the limit is kept without asking.
        if (!draft.overLimit || !errors_.askYes(QString::fromLatin1(rules::CreditLimitCancelText),
                                                QString::fromLatin1(rules::CreditLimitCaption)))
            invoice_ = std::move(draft);
    }
    return true;
}

bool PurchaseOrderForm::write()
{
    // The form's own write is handed over as a function, so PurchaseOrderSave decides when it runs
    // among its other steps. The draft is passed as a null pointer when there is none.
    const files::PostResult r = rules::PurchaseOrderSave(ctx_).save(
        edit_, [this] { return Form::write(); }, invoice_ ? &*invoice_ : nullptr);
    if (!r)
        posting()->fail(r);
    return bool(r);
}

// Takes copies of the edit state and finance state now and returns a function that puts them back.
// It holds a pointer to the form and must not be called after the form is gone.
std::function<void()> PurchaseOrderForm::keptState()
{
    return [this, kept = edit_, state = financeState_] {
        edit_ = kept;
        financeState_ = state;
    };
}

void PurchaseOrderForm::reread()
{
    // What another station stored is what the next save moves from.
    edit_.atOpen = ctx_.PUR;
    refreshWindow();
}

bool PurchaseOrderForm::afterSave()
{
    if (invoice_) {
        // The invoice number is read from the order, where it stands after the save. The missing
        // lines are copied before the draft that holds them is released.
        invoiceMade_ = ctx_.PUR.InvoiceNo;
        invoiceMissing_ = invoice_->missing;
        invoice_.reset();
    }
    if (invoiceMade_ && !invoiceMissing_.empty()) {
        QStringList lines;
        for (const std::string& l : invoiceMissing_)
            lines << QString::fromStdString(l);
        errors_.show(QStringLiteral("These lines have no item in stock and are not on the Invoice:\n%1")
                         .arg(lines.join(QStringLiteral("\n"))),
                     errors::caption::ExcuseMe);
        // Emptied once shown, so a second save in the same window does not repeat the message.
        invoiceMissing_.clear();
    }
    saved_ = true;
    // From here the order counts as stored: the next save is a change measured against atOpen, and
    // payment() no longer takes the path of a new order.
    edit_.insert = false;
    edit_.atOpen = ctx_.PUR;
    afterEvent();
    return true;
}

void PurchaseOrderForm::cancelOptions(rules::Unpost& how)
{
    how.keptDate = data::GLO().StartDate;
}

bool PurchaseOrderForm::mayDelete()
{
    // Compares with exactly zero, so a negative paid amount also blocks the delete.
    if (ctx_.PUR.AmountPaid == 0)
        return true;
    errors_.show(QStringLiteral("This Purchase Order has payments; it cannot be deleted."), errors::caption::ExcuseMe);
    return false;
}

QString PurchaseOrderForm::returnStockQuestion() const
{
    // A received order has nothing left on order.
    if (ctx_.PUR.DateRecveived)
        return {};
    return QStringLiteral("Do you wish to remove the Items from BackOrder portion of your Inventory?");
}

void PurchaseOrderForm::closingSituation(CloseSituation& s)
{
    s.receiptPrinter = false;
    s.cashDrawer = false;
    s.emailAddress = !data::GLO().VendorEmailAddress.empty();
}

// Passes the results on through the globals, lets closeDocument() do the closing work, and clears
// the globals last because the steps before still read them.
void PurchaseOrderForm::closed(const ClosePlan& plan)
{
    data::Globals& g = data::GLO();
    // An invoice made with this order overrides the earlier finance state, so this must come
    // before TestData is set below.
    if (plan.completed && invoiceMade_) {
        // The order's document prints the invoice made from it too.
        financeState_ = 3;
        g.InvoiceNo = invoiceMade_;
        data::SETTAGPOS_(ctx_, data::CustomerTags, ctx_.PUR.CustomerNo.str());
    }
    if (plan.completed)
        g.TestData = files::UInt8(financeState_);
    closeDocument(plan, NoVendorEmailText);
    // The order goes to the vendor and the invoice to the customer, so the invoice is a second
    // email with its own address check.
    if (plan.completed && invoiceMade_ && mode_ == SaveMode::Email) {
        if (g.CustomerEmailAddress.empty())
            errors_.show(NoEmailAddressText, errors::caption::ExcuseMe);
        else
            startRegistered(QString::fromLatin1(rules::invoiceKind().email));
    }
    // open() takes a filled VendorAccountNo as a preset vendor, so a value left here would fix the
    // vendor of the next new order. StartDate is cleared as well, since the lines and
    // cancelOptions() use it as the kept date.
    g.VendorAccountNo.clear();
    g.VendorName.clear();
    g.CustomerNo.clear();
    g.CustomerName.clear();
    g.StartDate = 0;
}

} // namespace tables::purchasing

namespace Upd {

QWidget* PurchaseOrder(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::startDocumentForm<tables::purchasing::PurchaseOrderForm>(base);
}

} // namespace Upd
