#include "tables/customers/CustomerForm.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "shared/routine/PostalCode.h"
#include "shared/rules/RunningTotals.h"
#include "tables/customers/CustomerRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <map>

namespace tables {

using namespace customers;

namespace {

const QString SalesLookup = QStringLiteral("Brw:GetSalesPerson");
const QString ShippingForm = QStringLiteral("Upd:ShippingMethod");
const QStringList Kinds = {
    "American Express", "Cash",       "Check",       "Cheque",     "Credit Card", "COD",  "Debit",        "Diners",
    "Discover",         "MasterCard", "Money Order", "On Account", "PayPal",      "Visa", "Wire Transfer"};
const QStringList Symbols = {QStringLiteral("$ - Dollar"), QStringLiteral("€ - Euro"), QStringLiteral("£ - Pound"),
                             QStringLiteral("O - Other")};
const QStringList HelpTopics = {"idh_updcustomerinfo.htm", "idh_updcustomerbilling.htm", "idh_updcustomercomments.htm"};

// The card and bank entries of the two payment groups.
const char* const CardFields[2][4] = {{"Bank", "BankAccountNo", "CreditCardNo", "CreditCardDate"},
                                      {"Bank1", "BankAccountNo1", "CreditCardNo1", "CreditCardDate1"}};

using window::available;

window::Form::Config config(data::Context& ctx)
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:Customer");
    c.caption = QStringLiteral("Update the Customer File");
    c.insertTitle = QStringLiteral("Add a New Customer...");
    c.changeTitle = QStringLiteral("Change Customers Information...");
    c.helpPage = HelpTopics.front();
    c.cancelText = QStringLiteral("Close");
    c.cancelTip = QStringLiteral("Close and Return...");
    c.setUp = &ctx.Access.SetUp;
    return c;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

void choose(QComboBox* c, const QString& text)
{
    const QSignalBlocker b(c);
    const int at = c->findText(text.trimmed());
    if (at >= 0)
        c->setCurrentIndex(at);
    else if (c->isEditable())
        c->setEditText(text.trimmed());
    else
        c->setCurrentIndex(-1);
}

} // namespace

CustomerForm::CustomerForm(data::Context& ctx, errors::ErrorManager& errors)
    : window::Form(ctx, ctx.Access.Customer, &ctx.Relate.Customer, errors, config(ctx)), ctx_(ctx)
{
}

bool CustomerForm::open()
{
    {
        rules::FileInUse set(ctx_.Access.SetUp);
        data::SetUp::table().clear(ctx_.SET);
        ctx_.SET.RECORDNO = 1;
        if (!set.ok() || ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) != files::Level::Benign)
            data::SetUp::table().clear(ctx_.SET);
    }
    const bool deleting = ctx_.GlobalRequest == platform::DeleteRecord;
    if (!begin()) {
        // Invoices and payments of a deleted customer stay; the count follows.
        if (deleting && ctx_.GlobalResponse == platform::RequestCompleted)
            moveCustomerCount(ctx_, -1);
        return false;
    }
    insert_ = request() == platform::InsertRecord;
    if (insert_)
        prime();
    openingLimit_ = ctx_.CUS.CreditLimit;
    symbolChoice_ = ctx_.CUS.DisplayCurrencySymbolOther.qstr().trimmed();
    build();
    afterEvent();
    loadWindow();
    if (viewOnly())
        maskCardData();
    return true;
}

void CustomerForm::prime()
{
    data::Customer& c = ctx_.CUS;
    const data::SetUp& set = ctx_.SET;
    c.CurrencySymbol = set.CURRENCYSYMBOL.qstr().trimmed();
    c.DisplayCurrencySymbolOther = set.DISPLAYCURRENCYSYMBOLOTHER.qstr().trimmed();
    c.DisplayCurrencyType = set.DISPLAYCURRENCYTYPE.qstr().trimmed();
    const accesskit::Handle h = data::GLO().AppNumBuffer.APPNUM;
    if (accesskit::ds_CurrentOperatorNumber(h) != 0) {
        c.SalesNo = accesskit::ds_CurrentLogin(ctx_.connection(), h).trimmed();
        rules::FileInUse sales(ctx_.Access.Salesman);
        data::Salesman::table().clear(ctx_.SAL);
        ctx_.SAL.SalesNo = c.SalesNo.str();
        if (sales.ok() && ctx_.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) == files::Level::Benign)
            c.Salesman = ctx_.SAL.SALESMAN.str();
    }
    c.CurrencyRate = 1.0;
    c.Date = ctx_.world().today();
    c.DisplayPaymentTerms = "Cash";
    c.DisplayPaymentTerms1 = "Cash";
    c.DefaultPriceLabel = "NONE";
}

void CustomerForm::build()
{
    data::Globals& g = data::GLO();
    const QString date = datePicture(ctx_.SET, g.DateName.qstr());
    const QString money = moneyPicture(ctx_.SET, g.CurrencyName.qstr(), 0);
    const QString percent = moneyPicture(ctx_.SET, g.CurrencyName6.qstr(), 6);
    const QString rate = moneyPicture(ctx_.SET, g.CurrencyName7.qstr(), 7);
    const QString exchange = moneyPicture(ctx_.SET, g.CurrencyName10.qstr(), 10);

    struct EntryDef {
        int tab;
        const char* prompt;
        const char* field;
        QString picture;
    };
    const EntryDef defs[] = {
        {0, "Date:", "Date", date},
        {0, "Sales ID #:", "SalesNo", "@s10"},
        {0, "Last Name:", "LName", "@s25"},
        {0, "First Name:", "FName", "@s15"},
        {0, "Customer #:", "CustomerNo", "@s10"},
        {0, "Company:", "Company", "@s40"},
        {0, "ATTN:", "ATTN", "@s40"},
        {0, "Phone #:", "PhoneNo", "@s30"},
        {0, "Fax #:", "FaxNo", "@s30"},
        {0, "Email:", "EmailAddress", "@s40"},
        {0, "Web Site:", "WebSiteAddress", "@s40"},
        {0, "Address:", "Address", "@s40"},
        {0, "Address 2:", "Address2", "@s40"},
        {0, "Address 3:", "Address3", "@s40"},
        {0, "City:", "City", "@s25"},
        {0, "State:", "State", "@s3"},
        {0, "Postal Code:", "ZipCode", "@s10"},
        {0, "County:", "County", "@s20"},
        {0, "Country:", "Country", "@s25"},
        {0, "Comments:", "CommentList", "@s5000"},
        {1, "Currency Symbol:", "CurrencySymbol", "@s3"},
        {1, "Customers Exchange Rate:", "CurrencyRate", exchange},
        {1, "Tax #:", "TaxNumber", "@s20"},
        {1, "Discount:", "CustomerDiscount", percent},
        {1, "Tax Rate:", "TaxAmount", rate},
        {1, "County Tax Rate:", "CountyTax", rate},
        {1, "City Tax Rate:", "CityTax", rate},
        {1, "Credit Limit:", "CreditLimit", money},
        {1, "Available Credit:", "CreditLeft", money},
        {1, "30 Days:", "Terms30Days", "@n-7.2"},
        {1, "60 Days:", "Terms60Days", "@n-7.2"},
        {1, "90 Days:", "Terms90Days", "@n-7.2"},
        {1, "Bank:", "Bank", "@s40"},
        {1, "Account #:", "BankAccountNo", "@s20"},
        {1, "CC #:", "CreditCardNo", "@s25"},
        {1, "Vin #:", "VinNo", "@n3"},
        {1, "Date Expires:", "CreditCardDate", "@s5"},
        {1, "Bank:", "Bank1", "@s40"},
        {1, "Account #:", "BankAccountNo1", "@s20"},
        {1, "CC #:", "CreditCardNo1", "@s25"},
        {1, "Vin #:", "VinNo1", "@n3"},
        {1, "Date Expires:", "CreditCardDate1", "@s5"},
        {2, "Customer Shipping Charge:", "ShippingAmount", money},
        {2, "Shipping Zone:", "ShippingZone", "@s10"},
        {2, "Name:", "SName", "@s35"},
        {2, "Company:", "SCompany", "@s40"},
        {2, "Address:", "SAddress", "@s40"},
        {2, "Address 2:", "SAddress2", "@s40"},
        {2, "Address 3:", "SAddress3", "@s40"},
        {2, "City:", "SCity", "@s25"},
        {2, "State:", "SState", "@s3"},
        {2, "Postal Code:", "SZipCode", "@s10"},
        {2, "County:", "SCounty", "@s20"},
        {2, "Country:", "SCountry", "@s25"},
        {2, "Phone #:", "SPHONENO", "@s30"},
    };

    sheet_ = new QTabWidget(this);
    sheet_->setObjectName("CurrentTab");
    QFormLayout* pages[3];
    const char* titles[] = {"Customer &Information", "Customer &Billing", "Cust&omer Shipping"};
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget(sheet_);
        pages[i] = new QFormLayout(page);
        sheet_->addTab(page, QString::fromLatin1(titles[i]));
    }
    auto* fields = findChild<QFormLayout*>();
    for (const EntryDef& d : defs) {
        QLineEdit* e = addEntry(QString::fromLatin1(d.prompt), QString::fromLatin1(d.field), d.picture);
        const QFormLayout::TakeRowResult r = fields->takeRow(e);
        QWidget* label = r.labelItem ? r.labelItem->widget() : nullptr;
        delete r.labelItem;
        delete r.fieldItem;
        if (label)
            label->setObjectName(QString::fromLatin1(d.field).toUpper() + QStringLiteral("PROMPT"));
        pages[d.tab]->addRow(label, e);
    }
    auto before = [this, &pages](int page, const char* field, const QString& label, QWidget* w) {
        int row = -1;
        QFormLayout::ItemRole role;
        pages[page]->getWidgetPosition(entry(QString::fromLatin1(field)), &row, &role);
        pages[page]->insertRow(row < 0 ? pages[page]->rowCount() : row, label, w);
    };
    QWidget* info = sheet_->widget(0);
    QWidget* billing = sheet_->widget(1);
    QWidget* ship = sheet_->widget(2);

    // Customer information.
    referer_ = combo(info, "ShortName", {});
    referer_->addItem(QString(), QString());
    {
        rules::FileInUse refs(ctx_.Access.Referer);
        if (refs.ok()) {
            files::View v(ctx_.connection(), data::Referer::table(), &data::Referer::ShortNamer_Key.get());
            std::vector<files::Row> rows;
            v.toStart();
            do {
                v.read(200, true, rows);
                for (const files::Row& row : rows) {
                    const auto& r = static_cast<const data::Referer&>(*row.record);
                    referer_->addItem(r.SHORTNAME.qstr() + QStringLiteral("  ") + r.FULLNAME.qstr(),
                                      r.SHORTNAME.qstr());
                }
            } while (!rows.empty());
        }
    }
    salesButton_ = new QPushButton(QStringLiteral("&Sales Rep"), info);
    salesButton_->setObjectName("SALESBUTTON");
    salesButton_->setToolTip(QStringLiteral("Select a Sales Representative..."));

    before(0, "SalesNo", QStringLiteral("Referred By:"), referer_);
    before(0, "SalesNo", QString(), salesButton_);

    // Billing.
    currencyType_ = combo(billing, "DisplayCurrencyType", {"x,xxx.xx", "x.xxx,xx", "xxx.xxx", "xxxxxx"});
    symbolOther_ = combo(billing, "DisplayCurrencySymbolOther", Symbols);
    location_ = check(billing, "CurrencyLocation", QStringLiteral(" Locate Symbol on Right Side of Currency?"));
    priceLevel_ = combo(billing, "DefaultPriceLabel", priceLevels(ctx_.SET));
    language_ = check(billing, "UseAlternateLanguage", QStringLiteral(" Use Alternate Language for Report Headers."));
    longDistance_ = check(billing, "LongDistance", QStringLiteral(" Figure PST on GST."));
    noPst_ = check(billing, "NoPSTTax", QStringLiteral(" Do not charge PST."));
    noGst_ = check(billing, "NoGSTTax", QStringLiteral(" Do not Charge GST."));
    kind_ = combo(billing, "DisplayPaymentTerms", Kinds);
    kind1_ = combo(billing, "DisplayPaymentTerms1", Kinds);
    before(1, "CurrencySymbol", QStringLiteral("Currency Format:"), currencyType_);
    before(1, "CurrencySymbol", QStringLiteral("Currency Symbol:"), symbolOther_);
    before(1, "CurrencyRate", QString(), location_);
    before(1, "TaxNumber", QStringLiteral("Price Level:"), priceLevel_);
    before(1, "TaxNumber", QString(), language_);
    for (QCheckBox* b : {longDistance_, noPst_, noGst_})
        before(1, "CreditLimit", QString(), b);
    before(1, "Bank", QStringLiteral("Payment Type:"), kind_);
    before(1, "Bank1", QStringLiteral("Payment Type:"), kind1_);

    // Shipping.
    shipping_ = combo(ship, "ShippingMethod", {}, true);
    {
        rules::FileInUse methods(ctx_.Access.Shipping);
        if (methods.ok()) {
            files::View v(ctx_.connection(), data::Shipping::table(), &data::Shipping::ShippingMethod_Key.get());
            std::vector<files::Row> rows;
            v.toStart();
            do {
                v.read(200, true, rows);
                for (const files::Row& row : rows)
                    shipping_->addItem(static_cast<const data::Shipping&>(*row.record).SHIPPINGMETHOD.qstr());
            } while (!rows.empty());
        }
    }
    percent_ = check(ship, "UseShippingPerCent", QStringLiteral(" Use PerCent for Shipping Charge."));
    percentSign_ = new QLabel(QStringLiteral("%"), ship);
    percentSign_->setObjectName("PERCENTSIGN");
    before(2, "ShippingAmount", QStringLiteral("Shipping Method:"), shipping_);
    before(2, "ShippingAmount", QString(), percent_);
    before(2, "ShippingZone", QString(), percentSign_);
    copyButton_ = new QPushButton(ship);
    copyButton_->setObjectName("COPYADDRESSBUTTON");
    pages[2]->addRow(QString(), copyButton_);
    showCopyButton(!ctx_.CUS.SName.empty() || !ctx_.CUS.SAddress.empty());

    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->insertWidget(2, sheet_);
    applyTaxControls();

    // The tab in use is marked, and help follows it.
    auto markTab = [this](int index) {
        for (int i = 0; i < sheet_->count(); ++i)
            sheet_->tabBar()->setTabTextColor(i, i == index ? QColor(255, 0, 0) : QColor(0, 0, 0));
        setHelpPage(HelpTopics.value(index));
    };
    connect(sheet_, &QTabWidget::currentChanged, this, markTab);
    markTab(0);

    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (e == entry("SalesNo"))
            connect(e, &QLineEdit::editingFinished, this, [this] { salesAccepted(); });
        else if (!e->parent() || !qobject_cast<QComboBox*>(e->parent()))
            connect(e, &QLineEdit::editingFinished, this, &CustomerForm::changed);
    }
    for (QComboBox* c : {referer_, currencyType_, symbolOther_, priceLevel_, kind_, kind1_})
        connect(c, &QComboBox::currentIndexChanged, this, &CustomerForm::changed);
    for (QCheckBox* c : {location_, language_, longDistance_, noPst_, noGst_, percent_})
        connect(c, &QCheckBox::toggled, this, &CustomerForm::changed);
    connect(shipping_->lineEdit(), &QLineEdit::editingFinished, this, [this] { shippingAccepted(); });
    connect(shipping_, &QComboBox::activated, this, &CustomerForm::changed);
    connect(copyButton_, &QPushButton::clicked, this, &CustomerForm::copyOrClearShipping);
    connect(salesButton_, &QPushButton::clicked, this, [this] {
        storeWindow();
        salesLookup(false);
    });
    // The sales-person lookup stays off until it is there.
    salesButton_->setEnabled(!viewOnly() && available(SalesLookup));
    // Checks before anything is saved, in the order the form makes them.
    addCheck({QStringLiteral("CustomerNo"),
              [](const files::Record& r) { return !static_cast<const data::Customer&>(r).CustomerNo.empty(); },
              QStringLiteral("Please enter a Customer before trying to save!"), QStringLiteral("Pardon me...")});
    entry("CreditLeft")->setReadOnly(true);
    for (const char* f : {"VinNo", "VinNo1"})
        entry(QString::fromLatin1(f))->setValidator(new QIntValidator(0, 999, this));
    // The last saved customer's card data is never put back into another's.
    for (const auto& group : CardFields)
        for (const char* f : group)
            entry(QString::fromLatin1(f))->setProperty("cardData", true);
    for (const char* f : {"VinNo", "VinNo1"})
        entry(QString::fromLatin1(f))->setProperty("cardData", true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{referer_, currencyType_, symbolOther_, priceLevel_, kind_, kind1_, shipping_,
                                         location_, language_, longDistance_, noPst_, noGst_, percent_, copyButton_})
        w->setEnabled(!viewOnly());
}

void CustomerForm::applyTaxControls()
{
    const auto c = taxControls(ctx_.SET.DisplayTaxType.qstr());
    auto prompt = [this](const char* field) {
        return findChild<QLabel*>(QString::fromLatin1(field).toUpper() + QStringLiteral("PROMPT"));
    };
    auto show = [&](const char* field, bool on) {
        entry(QString::fromLatin1(field))->setVisible(on);
        if (QLabel* l = prompt(field))
            l->setVisible(on);
    };
    const bool county = c && c->countyFields;
    const bool rates = c && c->countyCityRates;
    show("County", county);
    show("SCounty", county);
    show("CountyTax", rates);
    show("CityTax", rates);
    if (!c)
        return;
    prompt("TaxAmount")->setText(c->ratePrompt);
    prompt("TaxNumber")->setText(c->numberPrompt);
    if (rates) {
        prompt("CountyTax")->setText(QStringLiteral("County Tax Rate:"));
        prompt("CityTax")->setText(QStringLiteral("City Tax Rate:"));
    }
    longDistance_->setVisible(c->longDistance);
    noGst_->setVisible(c->noGst);
    if (!c->noPstText.isEmpty())
        noPst_->setText(c->noPstText);
    prompt("State")->setText(c->statePrompt);
    prompt("SState")->setText(c->statePrompt);
}

void CustomerForm::loadWindow()
{
    loadEntries();
    const data::Customer& c = ctx_.CUS;
    const QSignalBlocker b1(referer_), b2(location_), b3(language_), b4(longDistance_), b5(noPst_), b6(noGst_),
        b7(percent_);
    const int ref = referer_->findData(c.ShortName.qstr().trimmed());
    referer_->setCurrentIndex(ref >= 0 ? ref : 0);
    choose(currencyType_, c.DisplayCurrencyType.qstr());
    choose(symbolOther_, c.DisplayCurrencySymbolOther.qstr());
    choose(priceLevel_, c.DefaultPriceLabel.qstr());
    choose(kind_, c.DisplayPaymentTerms.qstr());
    choose(kind1_, c.DisplayPaymentTerms1.qstr());
    choose(shipping_, c.ShippingMethod.qstr());
    location_->setChecked(c.CurrencyLocation != 0);
    language_->setChecked(c.UseAlternateLanguage != 0);
    longDistance_->setChecked(c.LongDistance != 0);
    noPst_->setChecked(c.NoPSTTax != 0);
    noGst_->setChecked(c.NoGSTTax != 0);
    percent_->setChecked(c.UseShippingPerCent != 0);
}

void CustomerForm::storeWindow()
{
    storeEntries();
    data::Customer& c = ctx_.CUS;
    c.ShortName = referer_->currentData().toString();
    c.DisplayCurrencyType = currencyType_->currentText();
    c.DisplayCurrencySymbolOther = symbolOther_->currentText();
    c.DefaultPriceLabel = priceLevel_->currentText();
    c.DisplayPaymentTerms = kind_->currentText();
    c.DisplayPaymentTerms1 = kind1_->currentText();
    c.ShippingMethod = shipping_->currentText();
    c.CurrencyLocation = location_->isChecked();
    c.UseAlternateLanguage = language_->isChecked();
    c.LongDistance = longDistance_->isChecked();
    c.NoPSTTax = noPst_->isChecked();
    c.NoGSTTax = noGst_->isChecked();
    c.UseShippingPerCent = percent_->isChecked();
}

void CustomerForm::changed()
{
    if (busy_ || viewOnly())
        return;
    busy_ = true;
    storeWindow();
    afterEvent();
    loadWindow();
    busy_ = false;
}

void CustomerForm::afterEvent()
{
    data::Customer& c = ctx_.CUS;
    // Currency symbol: the three named ones fill it in; Other after one of them empties it for typing.
    const QString choice = c.DisplayCurrencySymbolOther.qstr().trimmed();
    QLineEdit* symbol = entry("CurrencySymbol");
    const int named = Symbols.indexOf(choice);
    if (named >= 0 && named < 3) {
        c.CurrencySymbol = QString(QStringLiteral("$€£").at(named));
        symbol->setEnabled(false);
    } else if (choice == QLatin1String("O - Other")) {
        const int before = Symbols.indexOf(symbolChoice_);
        if (before >= 0 && before < 3)
            c.CurrencySymbol = "";
        symbol->setEnabled(!viewOnly());
    }
    symbolChoice_ = choice;
    if (QLabel* l = findChild<QLabel*>("CURRENCYSYMBOLPROMPT"))
        l->setEnabled(symbol->isEnabled());

    const bool perCent = c.UseShippingPerCent != 0;
    if (QLabel* l = findChild<QLabel*>("SHIPPINGAMOUNTPROMPT"))
        l->setText(perCent ? QStringLiteral("Customer Per Cent Rate:") : QStringLiteral("Customer Shipping Charge:"));
    percentSign_->setVisible(perCent);

    const bool ownCurrency = c.CurrencySymbol.qstr().trimmed() == ctx_.SET.CURRENCYSYMBOL.qstr().trimmed();
    if (ownCurrency)
        c.CurrencyRate = 1.0;
    entry("CurrencyRate")->setVisible(!ownCurrency);
    if (QLabel* l = findChild<QLabel*>("CURRENCYRATEPROMPT"))
        l->setVisible(!ownCurrency);

    if (c.CustomerNo.empty())
        c.CustomerNo = customerNumber(c.LName.qstr(), c.Company.qstr(), c.RECORDNO);
    if (const auto name = displayName(c.LName.qstr(), c.FName.qstr()))
        c.Customer_ = *name;

    for (int g = 0; g < 2; ++g) {
        const QString kind = (g == 0 ? c.DisplayPaymentTerms : c.DisplayPaymentTerms1).qstr();
        const bool none = kindKeepsNoDetails(kind);
        if (none) {
            (g == 0 ? c.Bank : c.Bank1) = "";
            (g == 0 ? c.BankAccountNo : c.BankAccountNo1) = "";
            (g == 0 ? c.CreditCardNo : c.CreditCardNo1) = "";
            (g == 0 ? c.CreditCardDate : c.CreditCardDate1) = "";
            (g == 0 ? c.VinNo : c.VinNo1) = 0;
        }
        QStringList names;
        for (const char* f : CardFields[g])
            names << QString::fromLatin1(f);
        names << QString::fromLatin1(g == 0 ? "VinNo" : "VinNo1");
        for (const QString& f : names) {
            entry(f)->setVisible(!none);
            if (QLabel* l = findChild<QLabel*>(f.toUpper() + QStringLiteral("PROMPT")))
                l->setVisible(!none);
        }
        const bool dc = kind.trimmed() == QLatin1String("DC");
        findChild<QLabel*>(names[2].toUpper() + QStringLiteral("PROMPT"))
            ->setText(dc ? QStringLiteral("DC #:") : QStringLiteral("CC #:"));
        findChild<QLabel*>(names[3].toUpper() + QStringLiteral("PROMPT"))
            ->setText(dc ? QStringLiteral("Valid From:") : QStringLiteral("Date Expires:"));
    }

    c.CreditLeft = formCreditLeft(c.CreditLimit, c.Balance);

    if (insert_ && !taxTicked_ && !c.TaxNumber.empty()) {
        taxTicked_ = true;
        c.NoPSTTax = 1;
    }
}

bool CustomerForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && o->property("cardData").toBool())
        return true;
    return window::Form::eventFilter(o, e);
}

void CustomerForm::maskCardData()
{
    // Shown in full only while the form changes them.
    for (const auto& group : CardFields)
        for (int i = 1; i < 4; ++i)
            if (QLineEdit* e = entry(QString::fromLatin1(group[i])))
                e->setText(masked(e->text()));
    for (const char* f : {"VinNo", "VinNo1"})
        if (QLineEdit* e = entry(QString::fromLatin1(f)))
            e->setText(e->text().isEmpty() || e->text() == QLatin1String("0") ? e->text() : QStringLiteral("***"));
}

void CustomerForm::showCopyButton(bool clears, bool afterSave)
{
    if (clears) {
        copyButton_->setText(afterSave ? QStringLiteral("Clear &Shipping Address") : QStringLiteral("Clear &Shipping"));
        copyButton_->setToolTip(QStringLiteral("Clear Shipping Address Fields..."));
    } else {
        copyButton_->setText(QStringLiteral("Copy B&illing Address"));
        copyButton_->setToolTip(QStringLiteral("Copies Billing Address to Shipping Address..."));
    }
}

void CustomerForm::copyOrClearShipping()
{
    storeWindow();
    data::Customer& c = ctx_.CUS;
    if (!c.SName.empty()) {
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
        copyButton_->setText(QStringLiteral("Clear &Shipping Address"));
        copyButton_->setToolTip(QStringLiteral("Clear Shipping Address Fields..."));
    }
    afterEvent();
    loadWindow();
}

runtime::Task CustomerForm::salesAccepted()
{
    if (busy_ || viewOnly())
        co_return;
    storeWindow();
    data::Customer& c = ctx_.CUS;
    if (c.SalesNo.empty()) {
        changed();
        co_return;
    }
    bool found = false;
    {
        rules::FileInUse sales(ctx_.Access.Salesman);
        data::Salesman::table().clear(ctx_.SAL);
        ctx_.SAL.SalesNo = c.SalesNo.str();
        found = sales.ok() && ctx_.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) == files::Level::Benign;
    }
    if (found) {
        c.SalesNo = ctx_.SAL.SalesNo.str();
        c.Salesman = ctx_.SAL.SALESMAN.str();
        changed();
        co_return;
    }
    salesLookup(true);
}

runtime::Task CustomerForm::salesLookup(bool typed)
{
    int response = platform::RequestCancelled;
    if (available(SalesLookup)) {
        data::GLO().SelectString = "Customer";
        ctx_.GlobalRequest = platform::SelectRecord;
        QPointer<CustomerForm> self(this);
        response = co_await runtime::call(SalesLookup, ctx_);
        if (!self)
            co_return;
    }
    data::Customer& c = ctx_.CUS;
    if (response == platform::RequestCompleted && !ctx_.SAL.SalesNo.empty()) {
        c.SalesNo = ctx_.SAL.SalesNo.str();
        c.Salesman = ctx_.SAL.SALESMAN.str();
    } else if (typed) {
        // A number nobody has: a new customer's is taken back, and the cursor returns to it.
        if (insert_)
            c.SalesNo = "";
        entry("SalesNo")->setFocus();
    }
    afterEvent();
    loadWindow();
}

runtime::Task CustomerForm::shippingAccepted()
{
    if (busy_ || viewOnly())
        co_return;
    const QString typed = shipping_->currentText().trimmed();
    if (!typed.isEmpty() && shipping_->findText(typed, Qt::MatchFixedString) < 0 && available(ShippingForm)) {
        // A method the file does not hold is added through its own form.
        ctx_.GlobalRequest = platform::InsertRecord;
        QPointer<CustomerForm> self(this);
        const int response = co_await runtime::call(ShippingForm, ctx_);
        if (!self)
            co_return;
        if (response == platform::RequestCompleted) {
            const QString added = ctx_.SHI.SHIPPINGMETHOD.qstr().trimmed();
            const QSignalBlocker b(shipping_);
            shipping_->addItem(added);
            shipping_->setCurrentText(added);
        }
    }
    changed();
}

bool CustomerForm::validate()
{
    // The bar code goes on the labels sent to the ship-to address, so it is made from that postal code.
    ctx_.CUS.SUpscsValue = routine::postalBarCodeValue(ctx_.CUS.SZipCode.str());
    return true;
}

void CustomerForm::saved()
{
    if (insert_)
        moveCustomerCount(ctx_, 1);
    if (copyButton_->text() == QLatin1String("Clear &Shipping Address"))
        showCopyButton(false);
}

} // namespace tables

namespace Upd {

QWidget* Customer(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* form = new tables::CustomerForm(ctx, *data::Library::get().errors());
    ctx.Relate.Customer.open();
    const bool ok = form->open();
    ctx.Relate.Customer.close();
    if (!ok) {
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace Upd
