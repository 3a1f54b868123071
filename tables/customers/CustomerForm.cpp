/*
 * Edits one customer on three pages: information, billing and shipping. open() loads the company
 * settings, starts the record, primes a new one, builds the controls from controlTable and then
 * shows the record. While the form is open, values move between entries and record in a fixed
 * round: storeEntries takes what was typed, the code changes the record, follow() brings dependent
 * fields and control states into line, and loadEntries shows the result. Saving or deleting a
 * customer also moves the running count of customers, within the same transaction.
 */
#include "tables/customers/CustomerForm.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/files/Posting.h"
#include "platform/window/Rows.h"
#include "shared/routine/PostalCode.h"
#include "data/rules/NewRecords.h"
#include "data/rules/RunningTotals.h"
#include "tables/common/DocumentParty.h"
#include "tables/common/Pictures.h"
#include "tables/setup/SetupRules.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tables {

using namespace customers;

namespace {

using window::available;
using window::Kind;
using namespace window::rows;
namespace flag = window::flag;

// These texts are also the keys that tie rows to pages: a row's at() must name a page with exactly
// the text used in the layout's page list, so both go through these constants.
const QString Information = QStringLiteral("Customer &Information"), Billing = QStringLiteral("Customer &Billing"),
              Shipping = QStringLiteral("Cust&omer Shipping");

window::Form::Config config(data::Context& ctx)
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:Customer");
    c.caption = QStringLiteral("Update the Customer File");
    c.insertTitle = QStringLiteral("Add a New Customer...");
    c.changeTitle = QStringLiteral("Change Customers Information...");
    c.helpPage = QStringLiteral("idh_updcustomerinfo.htm");
    c.cancelText = QStringLiteral("Close");
    c.cancelTip = QStringLiteral("Close and Return...");
    c.setUp = &ctx.Access.SetUp;
    // A new customer and the count that includes it are one transaction.
    c.writeInTransaction = true;
    return c;
}

// The payment kind and details of the primary ("") or secondary ("1") group;
// card data is never put back from the last customer saved.
void paymentGroup(std::vector<window::Control>& rows, const QString& group, const char* suffix)
{
    // Joins a field name and the group's suffix: "Bank" stays Bank for the primary group and
    // becomes Bank1 for the secondary one. The record must therefore have each of these fields in
    // both spellings.
    auto f = [suffix](const char* field) { return QByteArray(field) + suffix; };
    rows.push_back(at(Billing, group, choice("Payment Type:", f("DisplayPaymentTerms").constData(), paymentKinds())));
    rows.push_back(entry("Bank:", f("Bank").constData(), "@s40", flag::NoHistory));
    rows.push_back(entry("Account #:", f("BankAccountNo").constData(), "@s20", flag::NoHistory));
    rows.push_back(entry("CC #:", f("CreditCardNo").constData(), "@s25", flag::NoHistory));
    rows.push_back(number("Vin #:", f("VinNo").constData(), "@n3", flag::NoHistory));
    rows.push_back(entry("Date Expires:", f("CreditCardDate").constData(), "@s5", flag::NoHistory));
}

// Describes the controls in the order they appear; a row without at() continues the page and group
// of the row before it. The pictures come from the settings and globals, so the settings must be
// loaded before this is called.
window::Layout controlTable(data::Context& ctx)
{
    data::Globals& g = data::GLO();
    const QString date = datePicture(ctx.SET, g.DateName.qstr());
    const QString money = moneyPicture(ctx.SET, g.CurrencyName.qstr(), 0);
    // Discount, tax rates and exchange rate each get a picture of their own, apart from the one
    // for money amounts.
    const QString percent = moneyPicture(ctx.SET, g.CurrencyName6.qstr(), 6);
    const QString rate = moneyPicture(ctx.SET, g.CurrencyName7.qstr(), 7);
    const QString exchange = moneyPicture(ctx.SET, g.CurrencyName10.qstr(), 10);

    window::Layout l;
    l.pages = {{Information, {}, QStringLiteral("idh_updcustomerinfo.htm")},
               {Billing, {}, QStringLiteral("idh_updcustomerbilling.htm")},
               {Shipping, {}, QStringLiteral("idh_updcustomercomments.htm")}};
    window::Control referer{{}, {}, Kind::Drop, QStringLiteral("ShortName"), QStringLiteral("Referred By:")};
    referer.name = QStringLiteral("ShortName");
    referer.source = {&ctx.Access.Referer, &data::Referer::ShortNamer_Key.get(), QStringLiteral("SHORTNAME"), {},
                      QStringLiteral("FULLNAME")};
    window::Control method{{}, {}, Kind::Drop, QStringLiteral("ShippingMethod"), QStringLiteral("Shipping Method:")};
    method.name = QStringLiteral("ShippingMethod");
    // Unlike the referer list, this one also accepts a method typed by hand.
    method.flags = flag::Editable;
    method.source = {&ctx.Access.Shipping, &data::Shipping::ShippingMethod_Key.get(), QStringLiteral("SHIPPINGMETHOD"),
                     QStringLiteral("Upd:ShippingMethod")};
    window::Control sales = button("&Sales Rep", "SALESBUTTON");

    l.rows = {
        at(Information, {}, entry("Date:", "Date", date, 0, Kind::Date)),
        referer,
        sales,
        entry("Sales ID #:", "SalesNo", "@s10"),
        entry("Last Name:", "LName", "@s25"),
        entry("First Name:", "FName", "@s15"),
        entry("Customer #:", "CustomerNo", "@s10"),
        entry("Company:", "Company", "@s40"),
        entry("ATTN:", "ATTN", "@s40"),
        entry("Phone #:", "PhoneNo", "@s30"),
        entry("Fax #:", "FaxNo", "@s30"),
        entry("Email:", "EmailAddress", "@s40"),
        entry("Web Site:", "WebSiteAddress", "@s40"),
        entry("Address:", "Address", "@s40"),
        entry("Address 2:", "Address2", "@s40"),
        entry("Address 3:", "Address3", "@s40"),
        entry("City:", "City", "@s25"),
        entry("State:", "State", "@s3"),
        entry("Postal Code:", "ZipCode", "@s10"),
        entry("County:", "County", "@s20"),
        entry("Country:", "Country", "@s25"),
        entry("Comments:", "CommentList", "@s5000"),

        at(Billing, QStringLiteral("Currency"),
           choice("Currency Format:", "DisplayCurrencyType", setup::currencyForms())),
        choice("Currency Symbol:", "DisplayCurrencySymbolOther", setup::symbolChoices()),
        entry("Currency Symbol:", "CurrencySymbol", "@s3"),
        check(" Locate Symbol on Right Side of Currency?", "CurrencyLocation"),
        number("Customers Exchange Rate:", "CurrencyRate", exchange),
        choice("Price Level:", "DefaultPriceLabel", priceLevels(ctx.SET)),
        check(" Use Alternate Language for Report Headers.", "UseAlternateLanguage"),
        at(Billing, QStringLiteral("Taxes and Terms"), entry("Tax #:", "TaxNumber", "@s20")),
        number("Discount:", "CustomerDiscount", percent),
        number("Tax Rate:", "TaxAmount", rate),
        number("County Tax Rate:", "CountyTax", rate),
        number("City Tax Rate:", "CityTax", rate),
        check(" Figure PST on GST.", "LongDistance"),
        check(" Do not charge PST.", "NoPSTTax"),
        check(" Do not Charge GST.", "NoGSTTax"),
        number("Credit Limit:", "CreditLimit", money),
        number("Available Credit:", "CreditLeft", money, flag::ReadOnly),
        number("30 Days:", "Terms30Days", "@n-7.2"),
        number("60 Days:", "Terms60Days", "@n-7.2"),
        number("90 Days:", "Terms90Days", "@n-7.2"),
    };
    paymentGroup(l.rows, QStringLiteral("Primary Payment"), "");
    paymentGroup(l.rows, QStringLiteral("Secondary Payment"), "1");
    const window::Control shipping[] = {
        at(Shipping, {}, method),
        check(" Use PerCent for Shipping Charge.", "UseShippingPerCent"),
        number("Customer Shipping Charge:", "ShippingAmount", money, flag::Sign),
        entry("Shipping Zone:", "ShippingZone", "@s10"),
        entry("Name:", "SName", "@s35"),
        entry("Company:", "SCompany", "@s40"),
        entry("Address:", "SAddress", "@s40"),
        entry("Address 2:", "SAddress2", "@s40"),
        entry("Address 3:", "SAddress3", "@s40"),
        entry("City:", "SCity", "@s25"),
        entry("State:", "SState", "@s3"),
        entry("Postal Code:", "SZipCode", "@s10"),
        entry("County:", "SCounty", "@s20"),
        entry("Country:", "SCountry", "@s25"),
        entry("Phone #:", "SPHONENO", "@s30"),
        button("", "COPYADDRESSBUTTON"),
    };
    // Appended after the payment groups, so that the billing rows stay together and at() starts
    // the shipping page here.
    l.rows.insert(l.rows.end(), std::begin(shipping), std::end(shipping));
    // The drop lists and boxes keep the record's own field names as their object names.
    for (window::Control& r : l.rows)
        if (r.name.isEmpty() && (r.kind == Kind::Check || r.kind == Kind::Choice))
            r.name = r.field;
    return l;
}

} // namespace

// The base class is constructed before ctx_, so config() is given the parameter and not the
// member, which is not yet set at that point.
CustomerForm::CustomerForm(data::Context& ctx, errors::ErrorManager& errors)
    : window::Form(ctx, ctx.Access.Customer, &ctx.Relate.Customer, errors, config(ctx)), ctx_(ctx)
{
}

// The order matters: settings before the layout, whose pictures use them; priming before the state
// is noted; controls before they are connected, filled or masked.
bool CustomerForm::open()
{
    {
        files::FileInUse set(ctx_.Access.SetUp);
        data::SetUp::table().clear(ctx_.SET);
        ctx_.SET.RECORDNO = 1;
        // When the settings file cannot be used or has no record 1, the settings are cleared
        // again, so the form runs on blank ones and the key value 1 set for the lookup does not
        // stay behind.
        if (!set.ok() || ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) != files::Level::Benign)
            data::SetUp::table().clear(ctx_.SET);
    }
    // Nothing has been built yet when the form ends here.
    if (!begin())
        return false;
    state_.insert = request() == platform::InsertRecord;
    if (state_.insert)
        prime();
    // Noted after prime(), so a new customer starts from its primed values, and before the first
    // follow(), which hands this state to followChanges.
    state_.symbolChoice = ctx_.CUS.DisplayCurrencySymbolOther.qstr().trimmed();
    state_.openingLimit = ctx_.CUS.CreditLimit;
    {
        // The drop lists read the referers and shipping methods as they are laid out.
        files::FileInUse refs(ctx_.Access.Referer), methods(ctx_.Access.Shipping);
        build(controlTable(ctx_));
    }
    // Limits typing to the range 0 to 999, the three digits of the @n3 picture.
    for (const char* f : {"VinNo", "VinNo1"})
        entry(QString::fromLatin1(f))->setValidator(new QIntValidator(0, 999, this));
    // A customer without a number fails this check, and the operator gets the message given here.
    addCheck({QStringLiteral("CustomerNo"),
              [](const files::Record& r) { return !static_cast<const data::Customer&>(r).CustomerNo.empty(); },
              QStringLiteral("Please enter a Customer before trying to save!"), QStringLiteral("Pardon me...")});
    auto* sales = control<QPushButton>("SALESBUTTON");
    sales->setToolTip(QStringLiteral("Select a Sales Representative..."));
    connect(sales, &QPushButton::clicked, this, [this] {
        // Takes over what is typed so far; the lookup ends by reloading the entries from the
        // record, which would otherwise wipe unsaved typing.
        storeEntries();
        salesPerson(false);
    });
    // The sales-person lookup stays off until it is there.
    apply({{QStringLiteral("SALESBUTTON"), available(SalesLookup)}});
    connect(control<QPushButton>("COPYADDRESSBUTTON"), &QPushButton::clicked, this,
            &CustomerForm::copyOrClearShipping);
    showCopyButton(!ctx_.CUS.SName.empty() || !ctx_.CUS.SAddress.empty());
    // follow() may change the record, so it runs before the entries are loaded from it.
    follow();
    loadEntries();
    // Has to come after loadEntries, which would put the full numbers back into the entries.
    if (viewOnly())
        maskCardData();
    return true;
}

void CustomerForm::prime()
{
    rules::primeNew(ctx_, ctx_.CUS);
}

// First adjusts the record's dependent fields, then works out the control states from the adjusted
// record. In the opposite order the controls would reflect the values from before the change.
void CustomerForm::follow()
{
    followChanges(ctx_.CUS, ctx_.SET, state_);
    apply(formStates(ctx_.CUS, ctx_.SET));
}

void CustomerForm::changedControl(const QString& name)
{
    // A typed sales ID goes to the sales-person lookup, whose callback runs follow() itself; every
    // other control needs only follow().
    if (name == QLatin1String("SALESNO"))
        salesPerson(true);
    else
        follow();
}

// Changes only the text in the entries; the record keeps the real values.
void CustomerForm::maskCardData()
{
    // Shown in full only while the form changes them.
    for (const char* f : {"BankAccountNo", "CreditCardNo", "CreditCardDate", "BankAccountNo1", "CreditCardNo1",
                          "CreditCardDate1"})
        if (QLineEdit* e = entry(QString::fromLatin1(f)))
            e->setText(masked(e->text()));
    // An empty or zero number is left as it is, showing that none is stored. Any other value
    // becomes three stars whatever its length, so 7 and 123 look alike. The stars get past the
    // number validator because setText is not checked by it.
    for (const char* f : {"VinNo", "VinNo1"})
        if (QLineEdit* e = entry(QString::fromLatin1(f)))
            e->setText(e->text().isEmpty() || e->text() == QLatin1String("0") ? e->text() : QStringLiteral("***"));
}

// Sets text and tip for what the next click will do: clear the shipping address, or copy the
// billing address into it. The wording "Clear &Shipping Address" is also compared in saved(), so
// it must be changed in both places together.
void CustomerForm::showCopyButton(bool clears, bool afterSave)
{
    auto* copyButton = control<QPushButton>("COPYADDRESSBUTTON");
    if (clears) {
        copyButton->setText(afterSave ? QStringLiteral("Clear &Shipping Address") : QStringLiteral("Clear &Shipping"));
        copyButton->setToolTip(QStringLiteral("Clear Shipping Address Fields..."));
    } else {
        copyButton->setText(QStringLiteral("Copy B&illing Address"));
        copyButton->setToolTip(QStringLiteral("Copies Billing Address to Shipping Address..."));
    }
}

// One button does both jobs, and a filled shipping name decides: filled means clear, empty means
// copy. Typed entries are stored first, so the decision and the copy use what is on the screen and
// not what was last saved.
void CustomerForm::copyOrClearShipping()
{
    storeEntries();
    data::Customer& c = ctx_.CUS;
    if (!c.SName.empty()) {
        // The braced list needs pointers of one single type, so only fields of the same type can
        // share this loop; the rest are cleared one by one.
        for (auto* f : {&c.SCompany, &c.SAddress, &c.SAddress2, &c.SAddress3})
            *f = "";
        c.SName = "";
        c.SCity = "";
        c.SState = "";
        c.SCounty = "";
        c.SCountry = "";
        c.SZipCode = "";
        c.SPHONENO = "";
        c.SATTN = "";
        showCopyButton(false);
    } else {
        // The customer has separate first and last names but the shipping address has one, so the
        // two are trimmed and joined with a space.
        c.SName = c.FName.qstr().trimmed() + QStringLiteral(" ") + c.LName.qstr().trimmed();
        c.SCompany = c.Company.qstr().trimmed();
        c.SAddress = c.Address.qstr().trimmed();
        c.SAddress2 = c.Address2.qstr().trimmed();
        c.SAddress3 = c.Address3.qstr().trimmed();
        c.SCity = c.City.qstr().trimmed();
        c.SState = c.State.qstr().trimmed();
        c.SCounty = c.County.qstr().trimmed();
        c.SCountry = c.Country.qstr().trimmed();
        c.SZipCode = c.ZipCode.qstr().trimmed();
        c.SPHONENO = c.PhoneNo.qstr().trimmed();
        c.SATTN = c.ATTN.qstr().trimmed();
        control<QPushButton>("COPYADDRESSBUTTON")->setText(QStringLiteral("Clear &Shipping Address"));
        control<QPushButton>("COPYADDRESSBUTTON")->setToolTip(QStringLiteral("Clear Shipping Address Fields..."));
    }
    // The record was changed behind the controls, so dependent states are renewed and the entries
    // reloaded to show it.
    follow();
    loadEntries();
}

// Called with typed true when the sales ID entry changed, and false from the button. The callback
// brings the form into line with the record after the shared routine has changed it.
void CustomerForm::salesPerson(bool typed)
{
    partySalesPerson(this, ctx_, ctx_.CUS, QStringLiteral("Customer"), typed, state_.insert, refusedSalesNo_, [this] {
        follow();
        loadEntries();
    });
}

// Refuses nothing itself and only derives the bar code value; the missing customer number is
// caught by the check added in open().
bool CustomerForm::validate()
{
    // The bar code goes on the labels sent to the ship-to address, so it is made from that postal code.
    ctx_.CUS.SUpscsValue = fillin::postalBarCodeValue(ctx_.CUS.SZipCode.str());
    return true;
}

namespace {
// The count of customers moves by one in the save's transaction; books
// without that record keep no count.
files::PostResult countFollows(data::Context& ctx, int by)
{
    return rules::RunningTotals(ctx).moveCount(rules::CountedFile::Customer, by);
}
} // namespace

bool CustomerForm::write()
{
    if (!window::Form::write())
        return false;
    // Only a new customer moves the count; saving a change to an existing one leaves it alone.
    if (state_.insert) {
        if (const files::PostResult r = countFollows(ctx_, 1); !r) {
            // The failure is recorded on the posting before returning false, so the reason for the
            // refused save is not lost.
            posting()->fail(r);
            return false;
        }
    }
    return true;
}

// The base delete is passed in as a callback, and its name is qualified because a plain
// deleteStored() would call this override again without end.
bool CustomerForm::deleteStored()
{
    // Invoices and payments of a deleted customer stay; the count follows, in
    // the delete's own transaction.
    return rules::deleteCounted(ctx_, ctx_.Access.Customer, rules::CountedFile::Customer,
                                [this] { return window::Form::deleteStored(); });
}

// Recognises a button left on "Clear &Shipping Address" by its text and sets it back to offering
// the copy. The shorter "Clear &Shipping", shown when a form opens on a filled shipping address,
// does not match and stays.
void CustomerForm::saved()
{
    if (control<QPushButton>("COPYADDRESSBUTTON")->text() == QLatin1String("Clear &Shipping Address"))
        showCopyButton(false);
}

} // namespace tables

namespace Upd {

QWidget* Customer(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* form = new tables::CustomerForm(ctx, *data::Library::get().errors());
    // open() is passed along instead of being called in the constructor, so window::started gets
    // its answer and can act when it is false.
    return window::started(form, [form] { return form->open(); });
}

} // namespace Upd
