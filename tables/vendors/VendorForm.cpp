/*
 * Edits one vendor in the thread's record buffer, ctx.VEN, and keeps the number of vendors in step
 * with additions and deletions. The window is described as data by config() and controlTable(),
 * and open() turns that into controls once the settings and the record are ready. After that,
 * edits go through changedControl() to follow(), which updates the derived values and the states
 * of the controls. Saving passes through validate() and write(), deleting through deleteStored().
 * Values move between screen and record by storeEntries() and loadEntries(), so code that changes
 * the record must reload the screen afterwards.
 */
#include "tables/vendors/VendorForm.h"

#include "data/rules/NewRecords.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/files/Posting.h"
#include "platform/window/Rows.h"
#include "shared/routine/PostalCode.h"
#include "data/rules/RunningTotals.h"
#include "tables/common/DocumentParty.h"
#include "tables/common/Pictures.h"
#include "tables/setup/SetupRules.h"

#include <QPushButton>

namespace tables {

namespace {

using window::available;
using window::Kind;
using namespace window::rows;
namespace flag = window::flag;

const QString VendorInventory = QStringLiteral("Brw:VendorInventory");
// These captions also serve as keys: the page list and the at() calls below use the same constants
// to put rows on a page, so a caption must be changed here and not in one of those places.
const QString Information = QStringLiteral("Vendor &Information"),
              Billing = QStringLiteral("Vendor &Billing/Shipping"), Comments = QStringLiteral("Vendor C&omments");

window::Form::Config config(data::Context& ctx)
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:Vendor");
    c.caption = QStringLiteral("Update Vendor Records...");
    c.insertTitle = QStringLiteral("Add New Vendor...");
    c.changeTitle = QStringLiteral("Change Vendor Information...");
    c.helpPage = QStringLiteral("idh_updvendorinformation.htm");
    c.cancelText = QStringLiteral("&Close");
    c.cancelTip = QStringLiteral("Cancel and Return...");
    c.setUp = &ctx.Access.SetUp;
    // A new vendor and the count that includes it are one transaction.
    c.writeInTransaction = true;
    return c;
}

// The pictures are made from ctx.SET, so the settings have to be read, or cleared, before this
// runs; open() does that first.
window::Layout controlTable(data::Context& ctx)
{
    const data::Globals& g = data::GLO();
    const QString percent = tables::moneyPicture(ctx.SET, g.CurrencyName6.qstr(), 6);
    const QString exchange = tables::moneyPicture(ctx.SET, g.CurrencyName10.qstr(), 10);

    window::Layout l;
    l.pages = {{Information, {}, QStringLiteral("idh_updvendorinformation.htm")},
               {Billing, {}, QStringLiteral("idh_updvendorbilling.htm")},
               {Comments, {}, QStringLiteral("idh_updvendorinformation.htm")}};
    // The drop list takes its choices from the Shipping file, in the order of ShippingMethod_Key,
    // and names the procedure that maintains them. Being editable, it also accepts text typed by
    // hand.
    window::Control method{{}, {}, Kind::Drop, QStringLiteral("ShippingMethod"), QStringLiteral("Select Shipping:")};
    method.name = QStringLiteral("ShippingMethod");
    method.flags = flag::Editable;
    method.source = {&ctx.Access.Shipping, &data::Shipping::ShippingMethod_Key.get(), QStringLiteral("SHIPPINGMETHOD"),
                     QStringLiteral("Upd:ShippingMethod")};

    // Order matters here. Only the rows wrapped in at() name a page and group; those after them
    // name none, so moving a row can change where it belongs. That is why the phone row names the
    // Information page again after the POC names.
    l.rows = {
        at(Information, {}, entry("Vendor:", "Vendor", "@s40")),
        entry("Acct #:", "AccountNo", "@s20"),
        at(Information, QStringLiteral("POC"), entry("Last Name:", "LName", "@s25")),
        entry("First Name:", "FName", "@s15"),
        at(Information, {}, entry("Phone #:", "PhoneNo", "@s30")),
        entry("Fax #:", "PhoneNo2", "@s30"),
        entry("Address:", "Address", "@s40"),
        entry("Address 2:", "Address2", "@s40"),
        entry("Address 3:", "Address3", "@s40"),
        entry("City:", "City", "@s25"),
        entry("ST:", "State", "@s3"),
        entry("Postal Code:", "ZipCode", "@s10"),
        entry("County:", "County", "@s20"),
        entry("Country:", "Country", "@s25"),
        entry("ATTN:", "ATTN", "@s40"),
        entry("Email:", "EmailAddress", "@s35"),
        entry("Web Site:", "WebSiteAddress", "@s35"),
        button("&Sales Rep", "SALESBUTTON", "Select a Sales Representative..."),
        entry("Sales ID #:", "SalesNo", "@s10"),

        at(Billing, QStringLiteral("Currency/Rate"),
           choice("Select Currency Format:", "DisplayCurrencyType", setup::currencyForms())),
        choice("Select Currency Symbol:", "DisplayCurrencySymbolOther", setup::symbolChoices()),
        entry("Enter Currency Symbol:", "CurrencySymbol", "@s3"),
        check(" Locate Symbol on Right Side of Currency?", "CurrencyLocation"),
        number("Vendors Exchange Rate:", "CurrencyRate", exchange),
        check(" Use Alternate Language for Reports Headers.", "UseAlternateLanguageVendor"),
        at(Billing, QStringLiteral("Tax Rate"), number("State Tax Rate:", "TaxAmount", "@n6.5")),
        number("County Tax Rate:", "CountyTax", "@n6.5"),
        number("City Tax Rate:", "CityTax", "@n6.5"),
        number("Discount:", "VendorDiscount", percent),
        check(" Figure PST on GST.", "LongDistance"),
        check(" Do not charge PST.", "NoPSTTax"),
        check(" Do not charge GST.", "NoGSTTax"),
        at(Billing, QStringLiteral("Inventory"), button("Display &Vendor Inventory", "INVENTORYBUTTON")),
        at(Billing, QStringLiteral("Shipping"), method),
        check(" Use PerCent for Shipping Charge.", "UseShippingPerCent"),
        number("Vendor Shipping Charge:", "ShippingAmount", "@n12.2", flag::Sign),

        at(Comments, {}, entry("Comments:", "CommentList", "@s5000")),
    };
    // The drop lists and boxes keep the record's own field names as their object names.
    for (window::Control& r : l.rows)
        if (r.name.isEmpty() && (r.kind == Kind::Check || r.kind == Kind::Choice))
            r.name = r.field;
    return l;
}

// The count of vendors moves by one in the save's transaction; books
// without that record keep no count.
files::PostResult countFollows(data::Context& ctx, int by)
{
    // The result goes back to the caller, because a count that fails to move must also stop the
    // save.
    return rules::RunningTotals(ctx).moveCount(rules::CountedFile::Vendor, by);
}

} // namespace

VendorForm::VendorForm(data::Context& ctx, errors::ErrorManager& errors)
    : window::Form(ctx, ctx.Access.Vendor, &ctx.Relate.Vendor, errors, config(ctx)), ctx_(ctx)
{
}

bool VendorForm::open()
{
    // When the settings cannot be read, the record is blanked so that the pictures and vendor
    // rules below work from empty values and not from whatever the buffer held before.
    if (!data::readSetUp(ctx_))
        data::SetUp::table().clear(ctx_.SET);
    if (!begin())
        return false;
    // Remembered for later: write() counts the vendor only when this is set, and the sales person
    // lookup is told of it too.
    insert_ = request() == platform::InsertRecord;
    if (insert_)
        prime();
    // Taken after prime(), so it holds the symbol choice a new record starts with, and before the
    // first follow(), which passes state_ to the vendor rules.
    state_.symbolChoice = ctx_.VEN.DisplayCurrencySymbolOther.qstr().trimmed();
    {
        // The block keeps the Shipping file in use just while build() sets up the controls, one of
        // which draws on that file.
        files::FileInUse methods(ctx_.Access.Shipping);
        build(controlTable(ctx_));
    }
    // The cast holds because this form is constructed on the Vendor file, so the record handed to
    // the check is a Vendor.
    addCheck({QStringLiteral("AccountNo"),
              [](const files::Record& r) { return !static_cast<const data::Vendor&>(r).AccountNo.empty(); },
              QStringLiteral("Please enter an Account # for the Vendor."), QStringLiteral("Whoops...")});
    // A request that is neither an insert nor a change leaves the button with the text given in
    // controlTable().
    auto* inventory = control<QPushButton>("INVENTORYBUTTON");
    if (request() == platform::InsertRecord) {
        inventory->setText(QStringLiteral("Add Inventory"));
        inventory->setToolTip(QStringLiteral("Add Inventory for Vendor..."));
    } else if (request() == platform::ChangeRecord) {
        inventory->setText(QStringLiteral("Browse Inventory"));
        inventory->setToolTip(QStringLiteral("Browse thru Vendors Inventory..."));
    }
    connect(inventory, &QPushButton::clicked, this, &VendorForm::showInventory);
    connect(control<QPushButton>("SALESBUTTON"), &QPushButton::clicked, this, [this] {
        // What has been typed goes into the record first; the lookup's callback reloads the screen
        // from the record and would otherwise overwrite unsaved entries.
        storeEntries();
        salesPerson(false);
    });
    // The sales-person lookup and the vendor's stock stay off until they are there.
    apply({{QStringLiteral("SALESBUTTON"), available(SalesLookup)},
           {QStringLiteral("INVENTORYBUTTON"), available(VendorInventory)}});
    // Comes after build(), since it sets states on existing controls, and before loadEntries(), so
    // that values derived here already show when the form appears.
    follow();
    loadEntries();
    return true;
}

void VendorForm::prime()
{
    rules::primeNew(ctx_, ctx_.VEN);
}

// The record is brought up to date first, and the control states are then worked out from the
// result. Swapping the two would set the controls from the values before the change. state_ lives
// on between calls.
void VendorForm::follow()
{
    vendors::followChanges(ctx_.VEN, ctx_.SET, state_);
    apply(vendors::formStates(ctx_.VEN, ctx_.SET));
}

void VendorForm::changedControl(const QString& name)
{
    // The sales number does not go straight to follow(), because the callback given by
    // salesPerson() runs it once the lookup has changed the record.
    if (name == QLatin1String("SALESNO"))
        salesPerson(true);
    else
        follow();
}

// Both ways in share one lookup: typed is true from a changed sales number and false from the
// button. refusedSalesNo_ is a member so that the last refused number is still known at the next
// call.
void VendorForm::salesPerson(bool typed)
{
    partySalesPerson(
        this, ctx_, ctx_.VEN, QStringLiteral("Vendor"), typed, insert_, refusedSalesNo_,
        [this] {
            follow();
            loadEntries();
        },
        &vendors::salesRepName);
}

void VendorForm::showInventory()
{
    // The stock list filters by GLO:VendorName, which follows the name on the screen.
    storeEntries();
    // Runs after storeEntries() so the vendor rules see the name just typed, and before the list
    // starts and reads the global.
    follow();
    if (available(VendorInventory))
        runtime::Runtime::get().start(VendorInventory);
    loadEntries();
}

bool VendorForm::validate()
{
    // The bar-code value is derived from the postal code at this point, so the stored pair agrees.
    // The method itself refuses nothing; the account number is covered by the check added in
    // open().
    ctx_.VEN.VUpscsValue = fillin::postalBarCodeValue(ctx_.VEN.ZipCode.str());
    return true;
}

// The vendor is stored first and counted second, and only for an insert: with 41 vendors, adding
// one moves the count to 42, while saving a change leaves it at 41.
bool VendorForm::write()
{
    if (!window::Form::write())
        return false;
    if (insert_) {
        if (const files::PostResult r = countFollows(ctx_, 1); !r) {
            // The failure is reported to the posting as well as returned, since the vendor and its
            // count share one transaction.
            posting()->fail(r);
            return false;
        }
    }
    return true;
}

// The base class's delete is handed over as a function, so deleteCounted() can run it together
// with the count. Calling it directly would remove the vendor and leave the count as it was.
bool VendorForm::deleteStored()
{
    // Orders and payments of a deleted vendor stay; the count follows, in
    // the delete's own transaction, whichever list started it.
    return rules::deleteCounted(ctx_, ctx_.Access.Vendor, rules::CountedFile::Vendor,
                                [this] { return window::Form::deleteStored(); });
}

} // namespace tables

namespace Upd {

// The form is created unopened and passed on with its opening step, because open() can return
// false and end it at once. The parameters are not used; the vendor comes from the thread's
// context.
QWidget* Vendor(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* form = new tables::VendorForm(ctx, *data::Library::get().errors());
    return window::started(form, [form] { return form->open(); });
}

} // namespace Upd
