/*
 * Builds, runs and saves the company settings form over SetUp record 1. SetupForm::open() first
 * passes settingsFormSlot(), which allows one open copy per procedure, then constructs the form,
 * which reads the record, builds the controls from controlTable() and lays them out. After that
 * each change settles the record's options and derives the control states and pictures again from
 * the record, so the record in the context is the state all methods share. Saving carries the tax
 * system over into the printed captions of SetRep, and the destructor closes what the constructor
 * opened.
 */
#include "tables/setup/SetupForm.h"

#include "data/Library.h"
#include "platform/mail/AccountWindow.h"
#include "platform/window/Rows.h"
#include "shared/routine/Routine.h"
#include "shared/lists/ListFrame.h"

#include <QColorDialog>
#include <QPushButton>

namespace tables {

namespace {

using window::Kind;
using namespace window::rows;
namespace flag = window::flag;

// The open copy of each settings form in the process.
struct OpenSettingsForms {
    // Keyed by procedure name. A QPointer turns null when its form is destroyed, so entries need
    // no removal, and a std::map keeps the address of an entry stable while others are added,
    // which the pointer returned by settingsFormSlot() relies on.
    std::map<QString, QPointer<QWidget>> byName;
};

window::Form::Config config()
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:SetUp");
    c.caption = QStringLiteral("Setup Corvanta...");
    c.changeTitle = c.caption;
    c.helpPage = QStringLiteral("idh_updsetupcompany.htm");
    return c;
}

// Packs red into the lowest byte, then green, then blue: red 255, green 128, blue 0 gives 255 +
// 128 * 256 = 33023. This is not the order of QColor::rgb(), so the two must not be mixed.
long colourNumber(const QColor& c)
{
    return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}

// These texts are both the tab titles and the keys by which the rows name their page, so both uses
// must share the constants. The & marks the shortcut letter.
const QString Company = QStringLiteral("Co&mpany"), Taxes = QStringLiteral("Ta&xes"),
              Inventory = QStringLiteral("&Inventory"), Email = QStringLiteral("&Email");

// Describes pages, groups and rows as data for build(). at() names the page and group of the row
// that begins one; the rows that follow name neither, so moving a row changes where it belongs.
// The context is needed only for the shipping method list, which reads from a file.
window::Layout controlTable(data::Context& ctx)
{
    window::Layout l;
    l.pages = {{Company, QStringLiteral("Enter Company Information..."), QStringLiteral("idh_updsetupcompany.htm")},
               {Taxes, QStringLiteral("Enter Tax/Misc Options..."), QStringLiteral("idh_updsetuptaxes.htm")},
               {Inventory, QStringLiteral("Enter Inventory Options..."), QStringLiteral("idh_updsetupinventory.htm")},
               {Email, QStringLiteral("Enter Email Information for Reports..."),
                QStringLiteral("idh_updsetupemail.htm")}};
    // Gives this group a control name, so that states() can enable or disable the whole of it as
    // TRACKINGGROUP.
    l.groups = {{QStringLiteral("USPS Information"), QStringLiteral("USPS Information"),
                 QStringLiteral("TRACKINGGROUP")}};
    // Spelled out by hand because it needs a source: the list comes from the Shipping file in
    // ShippingMethod order, which is why the constructor opens that file. Being editable, the
    // field also takes text typed by the user.
    window::Control method{{}, {}, Kind::Drop, QStringLiteral("ShippingMethod"), QStringLiteral("Select Shipping:")};
    method.flags = flag::Editable;
    method.source = {&ctx.Access.Shipping, &data::Shipping::ShippingMethod_Key.get(), QStringLiteral("SHIPPINGMETHOD"),
                     QStringLiteral("Upd:ShippingMethod")};
    // The field names are also the names by which states(), showPictures() and open() find the
    // controls, so a renamed row must be renamed there as well. The two rows with flag::Sign have
    // a companion control, the name plus SIGN, that states() shows only while the amount is a
    // percentage. A doubled && in a text shows as a single &.
    l.rows = {
        at(Company, QStringLiteral("Company"), entry(QStringLiteral("Last Name:"), "LASTNAME")),
        entry(QStringLiteral("First Name:"), "FIRSTNAME"),
        entry(QStringLiteral("Company:"), "COMPANYNAME"),
        entry(QStringLiteral("Address:"), "ADDRESS"),
        entry(QString(), "ADDRESS2"),
        entry(QString(), "ADDRESS3"),
        entry(QStringLiteral("City:"), "CITY"),
        entry(QStringLiteral("ST:"), "STATE"),
        entry(QStringLiteral("County:"), "COUNTY"),
        entry(QStringLiteral("Postal Code:"), "ZIPCODE"),
        entry(QStringLiteral("Country:"), "COUNTRY"),
        entry(QStringLiteral("Phone #:"), "PHONENO"),
        entry(QStringLiteral("Fax #:"), "FAXNO"),
        entry(QStringLiteral("Email:"), "EMAILADDRESS"),
        entry(QStringLiteral("Web Site:"), "WEBSITEADDRESS"),
        at(Company, QStringLiteral("Miscellaneous"),
           check(QStringLiteral("Red Line Open Customer Accounts."), "REDLINECUSTOMER")),
        check(QStringLiteral("Red Line Minimum Inventory."), "REDLINEINVENTORY"),
        check(QStringLiteral("Red Line Unpaid Invoices."), "REDLINEINVOICE"),
        check(QStringLiteral("Red Line Unpaid Purchase Orders."), "REDLINEPURCHASEORDER"),
        check(QStringLiteral("Red Line Due Business Expenses."), "REDLINEBUSINESSEXPENSES"),
        check(QStringLiteral("Display Tables as Spread Sheets."), "SPREADSHEETSTYLE"),
        check(QStringLiteral("Turn On ScrollBar for Tables."), "SETSCROLLBAR"),
        check(QStringLiteral("Turn On Tool Tips."), "TOOLTIPOFF"),
        check(QStringLiteral("Backup Data Files when exiting Program."), "TURNOFFBACKUP"),
        check(QStringLiteral("Access Invoices created by POs."), "ACCESSINVOICEPO"),
        check(QStringLiteral("Hide Paid In Full on Invoice Table."), "HidePaidInvoices"),
        check(QStringLiteral("Hide Paid in Full on Purchase Order Table."), "HidePaidPurchaseOrders"),
        check(QStringLiteral("Start New Invoice as a Quote."), "NEWINVOICEASQUOTE"),
        button(QStringLiteral("Select Background Color for Browse Tables..."), "LISTCOLOUR"),
        button(QStringLiteral("Select Background Color for Update Windows..."), "FORMCOLOUR"),

        at(Taxes, QStringLiteral("Taxes"), choice(QStringLiteral("Tax System:"), "DisplayTaxType", setup::taxSystemNames())),
        check(QStringLiteral("Graduated Tax."), "GraduatedTax"),
        number(QStringLiteral("Base Tax:"), "GRADUATEDTAXBASE"),
        number(QStringLiteral("Overage Tax:"), "GRADUATEDTAXAMOUNT"),
        number(QStringLiteral("Global State Tax:"), "CUSTOMERTAXRATE"),
        number(QStringLiteral("Global County Tax:"), "CUSTOMERCOUNTYTAXRATE"),
        number(QStringLiteral("Global GST Rate:"), "GST"),
        number(QStringLiteral("Global City Tax:"), "CUSTOMERCITYTAXRATE"),
        entry(QStringLiteral("Tax #:"), "GSTNUMBER"),
        entry(QStringLiteral("PST #:"), "ABNUMBER"),
        check(QStringLiteral("Figure Tax on Purchase Orders."), "TAXPURCHASEORDER"),
        check(QStringLiteral("Tax All Items in Inventory."), "AUTOTAXITEM"),
        check(QStringLiteral("Tax Shipping Charges."), "TAXSHIPPING"),
        check(QStringLiteral("Tax Labor Charges."), "TAXABLE"),
        at(Taxes, QStringLiteral("Currency and Dates"),
           choice(QStringLiteral("Currency Format:"), "DISPLAYCURRENCYTYPE", setup::currencyForms())),
        choice(QStringLiteral("Currency Symbol:"), "DISPLAYCURRENCYSYMBOLOTHER", setup::symbolChoices()),
        entry(QStringLiteral("Enter Currency Symbol:"), "CURRENCYSYMBOL"),
        check(QStringLiteral("Locate Symbol on End of Currency?"), "CURRENCYLOCATION"),
        choice(QStringLiteral("Date Format:"), "DISPLAYDATENAME", setup::dateFormats()),
        at(Taxes, QStringLiteral("Cash Drawer"), check(QStringLiteral("Use Cash Drawer for transactions."), "USECASHDRAWER")),
        entry(QStringLiteral("Escape Code 1:"), "ESCCASH1"),
        entry(QStringLiteral("Escape Code 2:"), "ESCCASH2"),
        entry(QStringLiteral("Escape Code 3:"), "ESCCASH3"),
        choice(QStringLiteral("Port:"), "CASHPORT", setup::cashPorts()),
        at(Taxes, QStringLiteral("Shipping"), method),
        check(QStringLiteral("Use PerCent for Shipping Charge."), "USESHIPPINGPERCENT"),
        check(QStringLiteral("Always Charge Shipping."), "ALWAYSSHIPPING"),
        number(QStringLiteral("Global Shipping Charge:"), "SHIPPINGAMOUNT", {}, flag::Sign),
        at(Taxes, QStringLiteral("USPS Information"), entry(QStringLiteral("Server Name:"), "UPSSERVERNAME")),
        entry(QStringLiteral("User ID:"), "UPSUSERID"),
        entry(QStringLiteral("Password:"), "UPSPASSWORD", {}, flag::Password),

        at(Inventory, QStringLiteral("Enter the Price Headings for Tables and Reports:"), entry(QString(), "PRICE1")),
        entry(QString(), "PRICE2"),
        entry(QString(), "PRICE3"),
        entry(QString(), "PRICE4"),
        entry(QString(), "PRICE5"),
        entry(QString(), "PRICE6"),
        at(Inventory, QStringLiteral("Inventory"),
           number(QStringLiteral("Set Global Inventory Mark Up Per Cent:"), "INVENTORYMARKUP")),
        number(QStringLiteral("Set Global Minimum Amount On Hand:"), "MINAMOUNT"),
        number(QStringLiteral("Set Minimum Quantities for adding Items to INVs, CMs and POs:"), "QUANTITY"),
        check(QStringLiteral("Do Not Track Inventory on Hand."), "DONOTTRACKSTOCK"),
        check(QStringLiteral("Add BackOrder Price to Total Price on Invoices."), "ADDBACKORDERPRICE"),
        check(QStringLiteral("Hide Cost values on Display Tables for Inventory Cost."), "HIDECOST"),
        check(QStringLiteral("Prohibit Selling of Items Less than Minimum On Hand."), "PROHIBITESELLING"),
        check(QStringLiteral("Use Short Description for Invoices && CMs."), "USESHORTDESCRIPTION"),
        check(QStringLiteral("Use Short Description on Purchase Orders."), "USESHORTDESCRIPTIONPO"),
        check(QStringLiteral("Add New Items in Invoice to Inventory."), "ADDNEWITEMSTOSTOCK"),
        check(QStringLiteral("Use Average Cost Method for Cost totals."), "USEAVERAGECOST"),
        at(Inventory, QStringLiteral("Restocking"), check(QStringLiteral("Always Charge Restocking Fee."), "ALWAYSRESTOCKFEE")),
        check(QStringLiteral("Use PerCent for Restocking."), "USERESTOCKINGPERCENT"),
        number(QStringLiteral("Global Restocking Charge:"), "RESTOCKINGFEE", {}, flag::Sign),
        at(Inventory, QStringLiteral("Miscellaneous Charges"), entry(QStringLiteral("Labor Header:"), "LABORCHARGESTRING")),
        number(QStringLiteral("Hourly Labor Rate:"), "LABORRATE"),
        number(QStringLiteral("Global Finance Charge:"), "FinanceCharge"),
        entry(QStringLiteral("Labor Text:"), "LABORGLOBALTEXT"),

        at(Email, QStringLiteral("Email"),
           check(QStringLiteral("Attach Invoices, Credit Memos, and POs to Email."), "MakePDF")),
        check(QStringLiteral("Add Invoice #, CM #, and PO # to Subject Line."), "EMAILREPORTNO"),
        check(QStringLiteral("Display Business Address in Email."), "EMAILDISPLAYBUSINESSADDRESS"),
        check(QStringLiteral("Display Email Message on Bottom of Email."), "EMAILMESSAGELOCATION"),
        check(QStringLiteral("PopUp Email Message Prior to Sending."), "EMAILPOPUPMESSAGE"),
        button(QStringLiteral("Mail &Server..."), "MAILSERVER"),
    };
    // The mail texts share one shape, so their rows are generated: the Invoice entry, for
    // instance, gives a group "Invoice" with EMAILINVOICESUBJECT above EMAILINVOICEMESSAGE.
    const struct {
        const char* caption;
        const char *subject, *message;
    } mails[] = {
        {"Catalog", "EMAILCATALOGESUBJECT", "EMAILCATALOGEMESSAGE"},
        {"Credit Memo", "EMAILCMSUBJECT", "EMAILCMMESSAGE"},
        {"Finance Statement", "EMAILFINANCESUBJECT", "EMAILFINANCEMESSAGE"},
        {"Invoice", "EMAILINVOICESUBJECT", "EMAILINVOICEMESSAGE"},
        {"Purchase Order", "EMAILPOSUBJECT", "EMAILPOMESSAGE"},
    };
    // The subject must be added first, since it is the row that opens the group in which the
    // message follows.
    for (const auto& m : mails) {
        l.rows.push_back(at(Email, QString::fromLatin1(m.caption), entry(QStringLiteral("Subject:"), m.subject)));
        l.rows.push_back({{}, {}, Kind::Memo, QString::fromLatin1(m.message), QStringLiteral("Message:")});
    }
    return l;
}

// The pictures of the form's own amounts, by the entries that show them.
void showPictures(window::Form& form, const data::SetUp& set)
{
    // When no pictures can be given for the record, the entries keep the ones they have.
    const auto p = setup::entryPictures(set);
    if (!p)
        return;
    // Tax rates, plain amounts and percentages each take their own picture, and the shipping
    // charge has one to itself. A new number entry has to be added to the list that fits it, or it
    // gets no picture from here.
    for (const char* f : {"GRADUATEDTAXBASE", "GRADUATEDTAXAMOUNT", "CUSTOMERTAXRATE", "CUSTOMERCOUNTYTAXRATE", "GST",
                          "CUSTOMERCITYTAXRATE"})
        form.setPicture(QString::fromLatin1(f), p->rate);
    for (const char* f : {"MINAMOUNT", "QUANTITY", "RESTOCKINGFEE", "LABORRATE"})
        form.setPicture(QString::fromLatin1(f), p->amount);
    for (const char* f : {"INVENTORYMARKUP", "FinanceCharge"})
        form.setPicture(QString::fromLatin1(f), p->percent);
    form.setPicture(QStringLiteral("SHIPPINGAMOUNT"), p->shipping);
}

// What the record's options make of the form's controls.
window::ControlStates states(const data::SetUp& set)
{
    const setup::TaxSystem system = rules::taxSystem(set.DisplayTaxType.str());
    const setup::TaxLayout t = setup::taxLayout(system);
    // Both the tax system and the record must say so. A GraduatedTax flag left over from another
    // system therefore does not hide the county and city rates.
    const bool graduated = t.graduated && set.GraduatedTax;
    const bool percent = set.USESHIPPINGPERCENT != 0;
    // The words depend on the tax system and on whether the charge is a percentage, so a change of
    // either option rewords the whole shipping group.
    const setup::ShippingWords w = setup::shippingWords(system, percent);
    const bool restockPercent = set.USERESTOCKINGPERCENT != 0;
    const bool drawer = set.USECASHDRAWER != 0;
    // An empty text means "leave the prompt alone", not "blank it".
    auto caption = [](const QString& c) { return c.isEmpty() ? std::optional<QString>() : std::optional<QString>(c); };
    // The values are name, enabled, shown, one left unset here, and caption; an empty one leaves
    // that property as it is. With graduated tax in force, the base and overage entries are shown
    // and the county and city rates hidden. CURRENCYSYMBOL is enabled only for the fourth symbol
    // choice, index 3; a stored text that is not in the list gives -1 and so disables it.
    window::ControlStates s = {
        {"CUSTOMERTAXRATE", {}, {}, {}, t.stateRate},
        {"GSTNUMBER", {}, {}, {}, t.number},
        {"ABNUMBER", {}, !t.secondNumber.isEmpty(), {}, caption(t.secondNumber)},
        {"GST", {}, !t.gstRate.isEmpty()},
        {"GRADUATEDTAX", {}, t.graduated},
        {"GRADUATEDTAXBASE", {}, graduated},
        {"GRADUATEDTAXAMOUNT", {}, graduated},
        {"CUSTOMERCOUNTYTAXRATE", {}, !t.countyRate.isEmpty() && !graduated, {}, caption(t.countyRate)},
        {"CUSTOMERCITYTAXRATE", {}, t.cityRate && !graduated},
        {"STATE", {}, {}, {}, t.statePrompt},
        {"COUNTY", {}, t.addressCounty},
        {"TAXSHIPPING", {}, t.taxShipping, {}, w.taxShipping},
        {"SHIPPINGGROUP", {}, {}, {}, w.group},
        {"SHIPPINGMETHOD", {}, {}, {}, w.select},
        {"ALWAYSSHIPPING", {}, {}, {}, w.always},
        {"USESHIPPINGPERCENT", {}, {}, {}, w.usePercent},
        {"SHIPPINGAMOUNT", {}, {}, {}, w.charge},
        {"SHIPPINGAMOUNTSIGN", {}, percent},
        {"RESTOCKINGFEE", {}, {}, {}, setup::restockingPrompt(restockPercent)},
        {"RESTOCKINGFEESIGN", {}, restockPercent},
        {"PROHIBITESELLING", !set.ADDNEWITEMSTOSTOCK},
        {"EMAILMESSAGELOCATION", !set.MakePDF},
        {"EMAILDISPLAYBUSINESSADDRESS", !set.MakePDF},
        {"CURRENCYSYMBOL", setup::symbolChoices().indexOf(set.DISPLAYCURRENCYSYMBOLOTHER.qstr().trimmed()) == 3},
        {"TRACKINGGROUP", setup::trackingService(set)},
    };
    // The escape codes and the port can be edited only while the cash drawer is in use; their
    // values are kept when it is switched off here.
    for (const char* f : {"ESCCASH1", "ESCCASH2", "ESCCASH3", "CASHPORT"})
        s.push_back({QString::fromLatin1(f), drawer});
    return s;
}

} // namespace

// The gate a settings form passes before it is created. Null means the request has ended and the
// context already says so; otherwise the caller gets an empty slot and must store its form there,
// or a second copy could open. With keepView a view request survives, without it the form always
// opens for change.
QPointer<QWidget>* settingsFormSlot(data::Context& ctx, const QString& procedure, bool keepView)
{
    errors::ErrorManager& em = *data::Library::get().errors();
    // Clears the request and reports it as cancelled, so a caller that checks the response does
    // not take the refusal for a saved change.
    auto end = [&ctx] {
        ctx.GlobalRequest = 0;
        ctx.GlobalResponse = platform::RequestCancelled;
        return nullptr;
    };
    if (ctx.GlobalRequest == platform::DeleteRecord) {
        em.show(QStringLiteral("This form cannot be used to delete a record"), QStringLiteral("Invalid Request"));
        return end();
    }
    // The first request for a procedure creates its entry here, holding null.
    QPointer<QWidget>& slot = platform::World::current().part<OpenSettingsForms>().byName[procedure];
    // Null also when an earlier copy has been closed, so only a living form is brought forward.
    // The new request counts as cancelled even though a form is showing.
    if (QWidget* open = slot) {
        lists::bringForward(open);
        return end();
    }
    // Record 1, changed whatever the caller asked.
    if (!keepView || ctx.GlobalRequest != platform::ViewRecord)
        ctx.GlobalRequest = platform::ChangeRecord;
    // Still empty at this point: if the form then fails to start, the slot stays free for the next
    // attempt.
    return &slot;
}

// The order matters: the constructor reads the record, started() decides whether there is a form
// at all, build() creates the controls, and only then can they be connected and laid out. The slot
// is filled last, after each early return has been passed.
SetupForm* SetupForm::open(data::Context& ctx)
{
    // A view stays a view.
    QPointer<QWidget>* single = settingsFormSlot(ctx, QStringLiteral("Upd:SetUp"), true);
    if (!single)
        return nullptr;
    auto* form = new SetupForm(ctx);
    if (!window::started(form))
        return nullptr;
    form->build(controlTable(ctx));
    // Both colour buttons share chooseColour(); lists is captured by value, as the loop variable
    // is gone by the time of a click. Passing the form as context ends the connections with it.
    for (const bool lists : {true, false})
        connect(form->control<QPushButton>(lists ? "LISTCOLOUR" : "FORMCOLOUR"), &QPushButton::clicked, form,
                [form, lists] { form->chooseColour(lists); });
    // The server is this station's, in its settings file, not the firm's record.
    connect(form->control<QPushButton>("MAILSERVER"), &QPushButton::clicked, form,
            [form] { mail::openAccountWindow(form->ctx_.world(), form); });
    // The first layout has to be made here, since changedControl() runs only once something
    // changes.
    form->layOut();
    window::setBackground(*form, ctx.SET.COLOR);
    *single = form;
    return form;
}

// Loads record 1 into the shared SET buffer. Whether each file opened is remembered, because the
// destructor must close just those. A failed open does not stop the constructor, since an object
// is needed for started() to judge.
SetupForm::SetupForm(data::Context& ctx)
    : window::Form(ctx, ctx.Access.SetUp, nullptr, *data::Library::get().errors(), config()), ctx_(ctx)
{
    setUpOpen_ = ctx_.Access.SetUp.open() == files::Level::Benign;
    shippingOpen_ = ctx_.Access.Shipping.open() == files::Level::Benign;
    // Cleared before the key is set; the other way round the clearing would wipe the record number
    // that tryFetch() looks up.
    data::SetUp::table().clear(ctx_.SET);
    ctx_.SET.RECORDNO = 1;
    if (!setUpOpen_ || ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) != files::Level::Benign)
        ctx_.SET._id = 0; // begin() reports the missing record
}

SetupForm::~SetupForm()
{
    // Closes only what this form opened, in reverse order; a close without its open would upset
    // the pairing.
    if (shippingOpen_)
        ctx_.Access.Shipping.close();
    if (setUpOpen_)
        ctx_.Access.SetUp.close();
    // However the form goes, the frame renews its tax captions.
    if (platform::World::currentOrNull()) {
        // Reached only while a World is current, so a form destroyed after its World has ended
        // posts nothing.
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.postToFrame(1044);
        rt.postToFrame(1045);
    }
}

// Derives everything from the record, never from the controls, so it can be run at any time and as
// often as needed. Both open() and changedControl() rely on that.
void SetupForm::layOut()
{
    apply(states(ctx_.SET));
    // The form's own pictures, as this record's currency would show them.
    showPictures(*this, ctx_.SET);
}

// The name of the changed control is ignored: options depend on one another, so the whole form is
// worked out again.
void SetupForm::changedControl(const QString&)
{
    // The record must be settled before the layout reads it; otherwise the controls would show the
    // options as they were before the interlocks.
    setup::followOptions(ctx_.SET, state_);
    layOut();
}

// Sets one of two colours, stored differently: the tables' as text in WALLPAPER, the update
// windows' as a number in COLOR. Leaving the dialog without accepting does not keep the old colour
// but sets the default one. Only the record in memory changes here.
runtime::Task SetupForm::chooseColour(bool lists)
{
    // A guarded pointer, since the dialog may be destroyed while the coroutine is suspended; it is
    // tested again after the wait.
    QPointer<QColorDialog> d = new QColorDialog;
    d->setObjectName("ColourDialog");
    d->setWindowTitle(lists ? QStringLiteral("Choose BackGround Color for Tables")
                            : QStringLiteral("Choose BackGround Color for Update Windows"));
    // Stays false when WALLPAPER is empty or not a number, and the dialog then starts on its own
    // colour. For COLOR, 0 plays that part, so black is not preselected there.
    bool known = false;
    const long now = lists ? ctx_.SET.WALLPAPER.qstr().trimmed().toLong(&known) : long(ctx_.SET.COLOR);
    if (lists ? known : now != 0)
        d->setCurrentColor(window::colourFromNumber(now));
    // Resumed only while the form is open: it goes with the form.
    const int answer = co_await runtime::ask(d, this);
    // The colour can be read only if the dialog still exists, hence the second test.
    const bool chosen = answer == QDialog::Accepted && d;
    const QColor colour = chosen ? d->selectedColor() : QColor();
    if (d)
        d->deleteLater();
    data::SetUp& set = ctx_.SET;
    if (lists) {
        set.WALLPAPER = QString::number(chosen ? colourNumber(colour) : setup::DefaultListColour);
    } else {
        set.COLOR = files::Int32(chosen ? colourNumber(colour) : setup::DefaultFormColour);
        // The form shows its new colour at once. The tables' colour has no such step, as it does
        // not affect this window.
        window::setBackground(*this, set.COLOR);
    }
}

// ---------------------------------------------------------------------------
// Saving

bool SetupForm::validate()
{
    // The options are settled once more, so that the check below judges the record as it would be
    // saved.
    setup::followOptions(ctx_.SET, state_);
    if (setup::drawerIncomplete(ctx_.SET)) {
        errors_.show(QStringLiteral("You need to enter the Escape Codes or Printer Port for the Cash Drawer."),
                     errors::caption::ExcuseMe);
        // The focus goes to the first escape code even when it is the port that is missing.
        focusControl(QStringLiteral("ESCCASH1"));
        return false;
    }
    return true;
}

// Brings the captions in report settings record 1 into line with the saved tax system. SetRep is
// opened just for this; if it cannot be opened or has no such record, the captions are left alone
// and the other windows are still told of the change.
void SetupForm::saved()
{
    // The printed captions follow the tax system that was saved.
    files::FileManager& rep = ctx_.Access.SetRep;
    if (rep.open() == files::Level::Benign) {
        data::SetRep::table().clear(ctx_.SER);
        ctx_.SER.RECORDNO = 1;
        // The order of the conditions counts: the captions are adjusted only in a record that was
        // read, and the record is written only when adjustTaxCaptions() returns true.
        if (rep.tryFetch(data::SetRep::RecordNo_Key) == files::Level::Benign &&
            setup::adjustTaxCaptions(ctx_.SER, rules::taxSystem(ctx_.SET.DisplayTaxType.str())))
            rep.update();
        // Closed on each path that opened it, whether or not the record was found or written.
        rep.close();
    }
    // Only now do the other windows' pictures change.
    Win::settingsChanged(ctx_);
}

} // namespace tables

namespace Upd {

// The entry point by procedure name; the parameters are not used. The result is null when open()
// ends at once, for example because a copy is already open, so callers must allow for that.
QWidget* SetUp(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::SetupForm::open(data::dataContext(base));
}

} // namespace Upd
