#include "tables/setup/SetupForm.h"

#include "data/Library.h"
#include "platform/picture/Picture.h"
#include "platform/window/FileDrop.h"
#include "shared/forms/ShippingMethodForm.h"
#include "shared/routine/Routine.h"
#include "tables/common/ListFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tables {

namespace {

// One setup form in the process.
struct OpenSetup {
    QPointer<QWidget> form;
};

const QString HelpPages[] = {
    QStringLiteral("idh_updsetupcompany.htm"),
    QStringLiteral("idh_updsetuptaxes.htm"),
    QStringLiteral("idh_updsetupinventory.htm"),
    QStringLiteral("idh_updsetupemail.htm"),
};

window::Form::Config config()
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:SetUp");
    c.caption = QStringLiteral("Setup Corvanta...");
    c.changeTitle = c.caption;
    c.helpPage = HelpPages[0];
    return c;
}

long colourNumber(const QColor& c)
{
    return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}

} // namespace

SetupForm* SetupForm::open(data::Context& ctx)
{
    errors::ErrorManager& em = *data::Library::get().errors();
    if (ctx.GlobalRequest == platform::DeleteRecord) {
        em.show(QStringLiteral("This form cannot be used to delete a record"), QStringLiteral("Invalid Request"));
        ctx.GlobalRequest = 0;
        ctx.GlobalResponse = platform::RequestCancelled;
        return nullptr;
    }
    auto& single = platform::World::current().part<OpenSetup>();
    if (QWidget* open = single.form) {
        tables::bringForward(open);
        ctx.GlobalRequest = 0;
        ctx.GlobalResponse = platform::RequestCancelled;
        return nullptr;
    }
    // Record 1, changed whatever the caller asked (a view stays a view).
    if (ctx.GlobalRequest != platform::ViewRecord)
        ctx.GlobalRequest = platform::ChangeRecord;
    auto* form = new SetupForm(ctx);
    if (!form->begin()) {
        delete form;
        return nullptr;
    }
    form->layOut();
    form->loadAll();
    window::setBackground(*form, ctx.SET.COLOR);
    single.form = form;
    return form;
}

SetupForm::SetupForm(data::Context& ctx)
    : window::Form(ctx, ctx.Access.SetUp, nullptr, *data::Library::get().errors(), config()), ctx_(ctx)
{
    setUpOpen_ = ctx_.Access.SetUp.open() == files::Level::Benign;
    shippingOpen_ = ctx_.Access.Shipping.open() == files::Level::Benign;
    data::SetUp::table().clear(ctx_.SET);
    ctx_.SET.RECORDNO = 1;
    if (!setUpOpen_ || ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) != files::Level::Benign)
        ctx_.SET._id = 0; // begin() reports the missing record
    build();
}

SetupForm::~SetupForm()
{
    // Entries losing the focus as they go must not lay out a form half taken down.
    syncing_ = true;
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    if (shippingOpen_)
        ctx_.Access.Shipping.close();
    if (setUpOpen_)
        ctx_.Access.SetUp.close();
    // However the form goes, the frame renews its tax captions.
    if (platform::World::currentOrNull()) {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.postToFrame(1044);
        rt.postToFrame(1045);
    }
}

// ---------------------------------------------------------------------------
// Building

QWidget* SetupForm::page(const QString& caption, const QString& tip)
{
    auto* p = new QWidget(tabs_);
    new QVBoxLayout(p);
    const int i = tabs_->addTab(p, caption);
    tabs_->setTabToolTip(i, tip);
    return p;
}

QFormLayout* SetupForm::group(QWidget* page, const QString& title, const char* name)
{
    auto* g = new QGroupBox(title, page);
    if (name)
        g->setObjectName(name);
    auto* f = new QFormLayout(g);
    static_cast<QVBoxLayout*>(page->layout())->addWidget(g);
    return f;
}

QLineEdit* SetupForm::text(QFormLayout* f, const QString& prompt, const char* field)
{
    Binding b{field, Kind::Text};
    b.desc = data::SetUp::table().field(field);
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    if (b.desc && b.desc->isText())
        e->setMaxLength(b.desc->width);
    b.widget = e;
    b.prompt = new QLabel(prompt, this);
    b.prompt->setObjectName(QStringLiteral("PROMPT_") + field);
    f->addRow(b.prompt, e);
    connect(e, &QLineEdit::editingFinished, this, &SetupForm::sync);
    bindings_.push_back(b);
    return e;
}

QLineEdit* SetupForm::number(QFormLayout* f, const QString& prompt, const char* field, Role role, QLabel** sign)
{
    Binding b{field, Kind::Number};
    b.desc = data::SetUp::table().field(field);
    b.role = role;
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    b.widget = e;
    b.prompt = new QLabel(prompt, this);
    b.prompt->setObjectName(QStringLiteral("PROMPT_") + field);
    if (sign) {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e);
        *sign = new QLabel(QStringLiteral("%"), row);
        (*sign)->setObjectName(QStringLiteral("PERCENT_") + field);
        h->addWidget(*sign);
        f->addRow(b.prompt, row);
    } else {
        f->addRow(b.prompt, e);
    }
    connect(e, &QLineEdit::editingFinished, this, &SetupForm::sync);
    bindings_.push_back(b);
    return e;
}

QCheckBox* SetupForm::check(QFormLayout* f, const QString& text, const char* field)
{
    Binding b{field, Kind::Check};
    b.desc = data::SetUp::table().field(field);
    auto* c = new QCheckBox(text, this);
    c->setObjectName(field);
    b.widget = c;
    f->addRow(c);
    connect(c, &QCheckBox::toggled, this, &SetupForm::sync);
    bindings_.push_back(b);
    return c;
}

QComboBox* SetupForm::choice(QFormLayout* f, const QString& prompt, const char* field, const QStringList& items)
{
    Binding b{field, Kind::Choice};
    b.desc = data::SetUp::table().field(field);
    auto* c = new QComboBox(this);
    c->setObjectName(field);
    c->addItems(items);
    b.widget = c;
    b.prompt = new QLabel(prompt, this);
    b.prompt->setObjectName(QStringLiteral("PROMPT_") + field);
    f->addRow(b.prompt, c);
    connect(c, &QComboBox::currentIndexChanged, this, &SetupForm::sync);
    bindings_.push_back(b);
    return c;
}

void SetupForm::memo(QFormLayout* f, const QString& prompt, const char* field)
{
    Binding b{field, Kind::Memo};
    b.desc = data::SetUp::table().field(field);
    auto* e = new QPlainTextEdit(this);
    e->setObjectName(field);
    e->setTabChangesFocus(true);
    e->setMaximumHeight(60);
    b.widget = e;
    b.prompt = new QLabel(prompt, this);
    f->addRow(b.prompt, e);
    bindings_.push_back(b);
}

void SetupForm::build()
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("Tabs");
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, tabs_, 1);

    // Company
    QWidget* company = page(QStringLiteral("Co&mpany"), QStringLiteral("Enter Company Information..."));
    QFormLayout* f = group(company, QStringLiteral("Company"));
    text(f, QStringLiteral("Last Name:"), "LASTNAME");
    text(f, QStringLiteral("First Name:"), "FIRSTNAME");
    text(f, QStringLiteral("Company:"), "COMPANYNAME");
    text(f, QStringLiteral("Address:"), "ADDRESS");
    text(f, QString(), "ADDRESS2");
    text(f, QString(), "ADDRESS3");
    text(f, QStringLiteral("City:"), "CITY");
    text(f, QStringLiteral("ST:"), "STATE");
    text(f, QStringLiteral("County:"), "COUNTY");
    text(f, QStringLiteral("Postal Code:"), "ZIPCODE");
    text(f, QStringLiteral("Country:"), "COUNTRY");
    text(f, QStringLiteral("Phone #:"), "PHONENO");
    text(f, QStringLiteral("Fax #:"), "FAXNO");
    text(f, QStringLiteral("Email:"), "EMAILADDRESS");
    text(f, QStringLiteral("Web Site:"), "WEBSITEADDRESS");
    f = group(company, QStringLiteral("Miscellaneous"));
    check(f, QStringLiteral("Red Line Open Customer Accounts."), "REDLINECUSTOMER");
    check(f, QStringLiteral("Red Line Minimum Inventory."), "REDLINEINVENTORY");
    check(f, QStringLiteral("Red Line Unpaid Invoices."), "REDLINEINVOICE");
    check(f, QStringLiteral("Red Line Unpaid Purchase Orders."), "REDLINEPURCHASEORDER");
    check(f, QStringLiteral("Red Line Due Business Expenses."), "REDLINEBUSINESSEXPENSES");
    check(f, QStringLiteral("Display Tables as Spread Sheets."), "SPREADSHEETSTYLE");
    check(f, QStringLiteral("Turn On ScrollBar for Tables."), "SETSCROLLBAR");
    check(f, QStringLiteral("Turn On Tool Tips."), "TOOLTIPOFF");
    check(f, QStringLiteral("Backup Data Files when exiting Program."), "TURNOFFBACKUP");
    check(f, QStringLiteral("Access Invoices created by POs."), "ACCESSINVOICEPO");
    check(f, QStringLiteral("Hide Paid In Full on Invoice Table."), "HidePaidInvoices");
    check(f, QStringLiteral("Hide Paid in Full on Purchase Order Table."), "HidePaidPurchaseOrders");
    check(f, QStringLiteral("Start New Invoice as a Quote."), "NEWINVOICEASQUOTE");
    auto* lists = new QPushButton(QStringLiteral("Select Background Color for Browse Tables..."), company);
    lists->setObjectName("LISTCOLOUR");
    auto* forms = new QPushButton(QStringLiteral("Select Background Color for Update Windows..."), company);
    forms->setObjectName("FORMCOLOUR");
    f->addRow(lists);
    f->addRow(forms);
    connect(lists, &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(forms, &QPushButton::clicked, this, [this] { chooseColour(false); });

    // Taxes
    QWidget* taxes = page(QStringLiteral("Ta&xes"), QStringLiteral("Enter Tax/Misc Options..."));
    f = group(taxes, QStringLiteral("Taxes"));
    choice(f, QStringLiteral("Tax System:"), "DisplayTaxType", setup::taxSystemNames());
    check(f, QStringLiteral("Graduated Tax."), "GraduatedTax");
    number(f, QStringLiteral("Base Tax:"), "GRADUATEDTAXBASE", Role::Rate);
    number(f, QStringLiteral("Overage Tax:"), "GRADUATEDTAXAMOUNT", Role::Rate);
    number(f, QStringLiteral("Global State Tax:"), "CUSTOMERTAXRATE", Role::Rate);
    number(f, QStringLiteral("Global County Tax:"), "CUSTOMERCOUNTYTAXRATE", Role::Rate);
    number(f, QStringLiteral("Global GST Rate:"), "GST", Role::Rate);
    number(f, QStringLiteral("Global City Tax:"), "CUSTOMERCITYTAXRATE", Role::Rate);
    text(f, QStringLiteral("Tax #:"), "GSTNUMBER");
    text(f, QStringLiteral("PST #:"), "ABNUMBER");
    check(f, QStringLiteral("Figure Tax on Purchase Orders."), "TAXPURCHASEORDER");
    check(f, QStringLiteral("Tax All Items in Inventory."), "AUTOTAXITEM");
    check(f, QStringLiteral("Tax Shipping Charges."), "TAXSHIPPING");
    check(f, QStringLiteral("Tax Labor Charges."), "TAXABLE");
    f = group(taxes, QStringLiteral("Currency and Dates"));
    choice(f, QStringLiteral("Currency Format:"), "DISPLAYCURRENCYTYPE", setup::currencyForms());
    choice(f, QStringLiteral("Currency Symbol:"), "DISPLAYCURRENCYSYMBOLOTHER", setup::symbolChoices());
    text(f, QStringLiteral("Enter Currency Symbol:"), "CURRENCYSYMBOL");
    check(f, QStringLiteral("Locate Symbol on End of Currency?"), "CURRENCYLOCATION");
    choice(f, QStringLiteral("Date Format:"), "DISPLAYDATENAME", setup::dateFormats());
    f = group(taxes, QStringLiteral("Cash Drawer"));
    check(f, QStringLiteral("Use Cash Drawer for transactions."), "USECASHDRAWER");
    text(f, QStringLiteral("Escape Code 1:"), "ESCCASH1");
    text(f, QStringLiteral("Escape Code 2:"), "ESCCASH2");
    text(f, QStringLiteral("Escape Code 3:"), "ESCCASH3");
    choice(f, QStringLiteral("Port:"), "CASHPORT", setup::cashPorts());
    f = group(taxes, QStringLiteral("Shipping"), "SHIPPINGGROUP");
    shippingGroup_ = static_cast<QGroupBox*>(f->parentWidget());
    {
        Binding b{QStringLiteral("ShippingMethod"), Kind::Drop};
        b.desc = data::SetUp::table().field("ShippingMethod");
        method_ = new window::FileDrop(ctx_.connection(), data::Shipping::table(), data::Shipping::ShippingMethod_Key,
                                       QStringLiteral("SHIPPINGMETHOD"), true, this);
        method_->setObjectName("ShippingMethod");
        method_->lineEdit()->setMaxLength(40);
        b.widget = method_;
        b.prompt = new QLabel(QStringLiteral("Select Shipping:"), this);
        b.prompt->setObjectName("PROMPT_ShippingMethod");
        f->addRow(b.prompt, method_);
        bindings_.push_back(b);
        connect(method_, &QComboBox::activated, this, &SetupForm::sync);
        connect(method_->lineEdit(), &QLineEdit::editingFinished, this, &SetupForm::sync);
        connect(method_, &window::FileDrop::unknownValue, this, [this](const QString& t) {
            if (offering_ || syncing_)
                return;
            if (QWidget* w = QApplication::focusWidget(); w && w->objectName() == QLatin1String("Cancel"))
                return;
            offering_ = true;
            routines::offerShippingMethod(this, ctx_, method_, t, [this] {
                offering_ = false;
                sync();
            });
        });
    }
    check(f, QStringLiteral("Use PerCent for Shipping Charge."), "USESHIPPINGPERCENT");
    check(f, QStringLiteral("Always Charge Shipping."), "ALWAYSSHIPPING");
    number(f, QStringLiteral("Global Shipping Charge:"), "SHIPPINGAMOUNT", Role::Shipping, &shippingSign_);
    f = group(taxes, QStringLiteral("USPS Information"), "TRACKINGGROUP");
    tracking_ = static_cast<QGroupBox*>(f->parentWidget());
    text(f, QStringLiteral("Server Name:"), "UPSSERVERNAME");
    text(f, QStringLiteral("User ID:"), "UPSUSERID");
    text(f, QStringLiteral("Password:"), "UPSPASSWORD")->setEchoMode(QLineEdit::Password);

    // Inventory
    QWidget* inventory = page(QStringLiteral("&Inventory"), QStringLiteral("Enter Inventory Options..."));
    f = group(inventory, QStringLiteral("Enter the Price Headings for Tables and Reports:"));
    for (const char* p : {"PRICE1", "PRICE2", "PRICE3", "PRICE4", "PRICE5", "PRICE6"})
        text(f, QString(), p);
    f = group(inventory, QStringLiteral("Inventory"));
    number(f, QStringLiteral("Set Global Inventory Mark Up Per Cent:"), "INVENTORYMARKUP", Role::Percent);
    number(f, QStringLiteral("Set Global Minimum Amount On Hand:"), "MINAMOUNT", Role::Amount);
    number(f, QStringLiteral("Set Minimum Quantities for adding Items to INVs, CMs and POs:"), "QUANTITY",
           Role::Amount);
    check(f, QStringLiteral("Do Not Track Inventory on Hand."), "DONOTTRACKSTOCK");
    check(f, QStringLiteral("Add BackOrder Price to Total Price on Invoices."), "ADDBACKORDERPRICE");
    check(f, QStringLiteral("Hide Cost values on Display Tables for Inventory Cost."), "HIDECOST");
    check(f, QStringLiteral("Prohibit Selling of Items Less than Minimum On Hand."), "PROHIBITESELLING");
    check(f, QStringLiteral("Use Short Description for Invoices && CMs."), "USESHORTDESCRIPTION");
    check(f, QStringLiteral("Use Short Description on Purchase Orders."), "USESHORTDESCRIPTIONPO");
    check(f, QStringLiteral("Add New Items in Invoice to Inventory."), "ADDNEWITEMSTOSTOCK");
    check(f, QStringLiteral("Use Average Cost Method for Cost totals."), "USEAVERAGECOST");
    f = group(inventory, QStringLiteral("Restocking"));
    check(f, QStringLiteral("Always Charge Restocking Fee."), "ALWAYSRESTOCKFEE");
    check(f, QStringLiteral("Use PerCent for Restocking."), "USERESTOCKINGPERCENT");
    number(f, QStringLiteral("Global Restocking Charge:"), "RESTOCKINGFEE", Role::Amount, &restockingSign_);
    f = group(inventory, QStringLiteral("Miscellaneous Charges"));
    text(f, QStringLiteral("Labor Header:"), "LABORCHARGESTRING");
    number(f, QStringLiteral("Hourly Labor Rate:"), "LABORRATE", Role::Amount);
    number(f, QStringLiteral("Global Finance Charge:"), "FinanceCharge", Role::Percent);
    text(f, QStringLiteral("Labor Text:"), "LABORGLOBALTEXT");

    // E-mail
    QWidget* email = page(QStringLiteral("&Email"), QStringLiteral("Enter Email Information for Reports..."));
    f = group(email, QStringLiteral("Email"));
    check(f, QStringLiteral("Attach Invoices, Credit Memos, and POs to Email."), "MakePDF");
    check(f, QStringLiteral("Add Invoice #, CM #, and PO # to Subject Line."), "EMAILREPORTNO");
    check(f, QStringLiteral("Display Business Address in Email."), "EMAILDISPLAYBUSINESSADDRESS");
    check(f, QStringLiteral("Display Email Message on Bottom of Email."), "EMAILMESSAGELOCATION");
    check(f, QStringLiteral("PopUp Email Message Prior to Sending."), "EMAILPOPUPMESSAGE");
    const std::pair<const char*, const char*> mails[] = {
        {"EMAILCATALOGESUBJECT", "EMAILCATALOGEMESSAGE"},
        {"EMAILCMSUBJECT", "EMAILCMMESSAGE"},
        {"EMAILFINANCESUBJECT", "EMAILFINANCEMESSAGE"},
        {"EMAILINVOICESUBJECT", "EMAILINVOICEMESSAGE"},
        {"EMAILPOSUBJECT", "EMAILPOMESSAGE"},
    };
    const QString kinds[] = {QStringLiteral("Catalog"), QStringLiteral("Credit Memo"),
                             QStringLiteral("Finance Statement"), QStringLiteral("Invoice"),
                             QStringLiteral("Purchase Order")};
    for (std::size_t i = 0; i < std::size(mails); ++i) {
        f = group(email, kinds[i]);
        text(f, QStringLiteral("Subject:"), mails[i].first);
        memo(f, QStringLiteral("Message:"), mails[i].second);
    }

    connect(tabs_, &QTabWidget::currentChanged, this, &SetupForm::tabChanged);
    tabChanged(0);
}

// ---------------------------------------------------------------------------
// Record and controls

SetupForm::Binding* SetupForm::binding(const QString& field)
{
    for (Binding& b : bindings_)
        if (b.field == field)
            return &b;
    return nullptr;
}

void SetupForm::show(const char* field, bool on)
{
    if (Binding* b = binding(QString::fromLatin1(field))) {
        // A number with its percent sign sits in a row of its own.
        QWidget* parent = b->widget->parentWidget();
        QWidget* w = qobject_cast<QGroupBox*>(parent) ? b->widget : parent;
        w->setVisible(on);
        b->widget->setVisible(on);
        if (b->prompt)
            b->prompt->setVisible(on);
    }
}

void SetupForm::enable(const char* field, bool on)
{
    if (Binding* b = binding(QString::fromLatin1(field))) {
        b->widget->setEnabled(on);
        if (b->prompt)
            b->prompt->setEnabled(on);
    }
}

void SetupForm::prompt(const char* field, const QString& text)
{
    if (Binding* b = binding(QString::fromLatin1(field))) {
        if (b->prompt)
            b->prompt->setText(text);
        else if (auto* c = qobject_cast<QCheckBox*>(b->widget))
            c->setText(text);
    }
}

void SetupForm::load(Binding& b)
{
    if (!b.desc)
        return;
    const files::Value v = b.desc->get(ctx_.SET);
    switch (b.kind) {
    case Kind::Text:
        static_cast<QLineEdit*>(b.widget)->setText(QString::fromStdString(files::toText(v)));
        break;
    case Kind::Memo:
        static_cast<QPlainTextEdit*>(b.widget)->setPlainText(QString::fromStdString(files::toText(v)));
        break;
    case Kind::Number:
        b.value = files::toReal(v);
        b.shown = b.picture.isEmpty() ? picture::plainText(b.value) : picture::format(b.picture, b.value).trimmed();
        static_cast<QLineEdit*>(b.widget)->setText(b.shown);
        break;
    case Kind::Check:
        static_cast<QCheckBox*>(b.widget)->setChecked(files::toInt(v) != 0);
        break;
    case Kind::Choice: {
        auto* c = static_cast<QComboBox*>(b.widget);
        c->setCurrentIndex(c->findText(QString::fromStdString(files::toText(v)).trimmed(), Qt::MatchFixedString));
        break;
    }
    case Kind::Drop:
        static_cast<window::FileDrop*>(b.widget)->setValue(QString::fromStdString(files::toText(v)));
        break;
    }
}

bool SetupForm::store(Binding& b, bool report)
{
    if (!b.desc)
        return true;
    switch (b.kind) {
    case Kind::Text:
        b.desc->set(ctx_.SET, files::Value(static_cast<QLineEdit*>(b.widget)->text().toStdString()));
        break;
    case Kind::Memo:
        b.desc->set(ctx_.SET, files::Value(static_cast<QPlainTextEdit*>(b.widget)->toPlainText().toStdString()));
        break;
    case Kind::Number: {
        auto* e = static_cast<QLineEdit*>(b.widget);
        // Untouched text keeps the value, so opening and saving rounds nothing.
        if (e->text().trimmed() == b.shown)
            break;
        const std::optional<double> v = b.picture.isEmpty() ? std::optional<double>(picture::plainNumber(e->text()))
                                                            : picture::deformat(b.picture, e->text());
        if (!v) {
            if (report) {
                errors_.show(QStringLiteral("This entry is not valid: %1").arg(e->text()), errors::caption::Whoops);
                for (int i = 0; i < tabs_->count(); ++i)
                    if (tabs_->widget(i)->isAncestorOf(e))
                        tabs_->setCurrentIndex(i);
                e->setFocus();
            }
            return false;
        }
        b.desc->set(ctx_.SET, files::Value(*v));
        b.value = *v;
        break;
    }
    case Kind::Check:
        b.desc->set(ctx_.SET, files::Value(std::int64_t(static_cast<QCheckBox*>(b.widget)->isChecked() ? 1 : 0)));
        break;
    case Kind::Choice: {
        auto* c = static_cast<QComboBox*>(b.widget);
        // A stored value outside the list stays as it is.
        if (c->currentIndex() >= 0)
            b.desc->set(ctx_.SET, files::Value(c->currentText().toStdString()));
        else if (b.field == QLatin1String("CASHPORT"))
            b.desc->set(ctx_.SET, files::Value(std::string()));
        break;
    }
    case Kind::Drop:
        b.desc->set(ctx_.SET, files::Value(static_cast<window::FileDrop*>(b.widget)->value().toStdString()));
        break;
    }
    return true;
}

void SetupForm::loadAll()
{
    const bool was = syncing_;
    syncing_ = true;
    for (Binding& b : bindings_)
        load(b);
    syncing_ = was;
}

bool SetupForm::storeAll(bool report)
{
    bool ok = true;
    for (Binding& b : bindings_)
        if (!store(b, report)) {
            ok = false;
            if (report)
                return false;
        }
    return ok;
}

void SetupForm::sync()
{
    if (syncing_)
        return;
    syncing_ = true;
    storeAll(false);
    setup::followOptions(ctx_.SET, state_);
    syncing_ = false;
    layOut();
    loadAll();
}

void SetupForm::layOut()
{
    data::SetUp& set = ctx_.SET;
    const setup::TaxSystem system = rules::taxSystem(set.DisplayTaxType.str());
    const setup::TaxLayout t = setup::taxLayout(system);

    prompt("CUSTOMERTAXRATE", t.stateRate);
    prompt("GSTNUMBER", t.number);
    show("ABNUMBER", !t.secondNumber.isEmpty());
    if (!t.secondNumber.isEmpty())
        prompt("ABNUMBER", t.secondNumber);
    show("GST", !t.gstRate.isEmpty());
    show("GraduatedTax", t.graduated);
    const bool graduated = t.graduated && set.GraduatedTax;
    show("GRADUATEDTAXBASE", graduated);
    show("GRADUATEDTAXAMOUNT", graduated);
    show("CUSTOMERCOUNTYTAXRATE", !t.countyRate.isEmpty() && !graduated);
    if (!t.countyRate.isEmpty())
        prompt("CUSTOMERCOUNTYTAXRATE", t.countyRate);
    show("CUSTOMERCITYTAXRATE", t.cityRate && !graduated);
    prompt("STATE", t.statePrompt);
    show("COUNTY", t.addressCounty);

    const bool percent = set.USESHIPPINGPERCENT != 0;
    const setup::ShippingWords w = setup::shippingWords(system, percent);
    show("TAXSHIPPING", t.taxShipping);
    prompt("TAXSHIPPING", w.taxShipping);
    shippingGroup_->setTitle(w.group);
    prompt("ShippingMethod", w.select);
    prompt("ALWAYSSHIPPING", w.always);
    prompt("USESHIPPINGPERCENT", w.usePercent);
    prompt("SHIPPINGAMOUNT", w.charge);
    shippingSign_->setVisible(percent);
    const bool restockPercent = set.USERESTOCKINGPERCENT != 0;
    prompt("RESTOCKINGFEE", setup::restockingPrompt(restockPercent));
    restockingSign_->setVisible(restockPercent);

    const bool drawer = set.USECASHDRAWER != 0;
    for (const char* f : {"ESCCASH1", "ESCCASH2", "ESCCASH3", "CASHPORT"})
        enable(f, drawer);
    enable("PROHIBITESELLING", !set.ADDNEWITEMSTOSTOCK);
    enable("EMAILMESSAGELOCATION", !set.MakePDF);
    enable("EMAILDISPLAYBUSINESSADDRESS", !set.MakePDF);
    enable("CURRENCYSYMBOL", setup::symbolChoices().indexOf(set.DISPLAYCURRENCYSYMBOLOTHER.qstr().trimmed()) == 3);
    tracking_->setEnabled(setup::trackingService(set));

    // The form's own pictures, as this record's currency would show them.
    if (const auto p = setup::entryPictures(set))
        for (Binding& b : bindings_) {
            switch (b.role) {
            case Role::Rate:
                b.picture = p->rate;
                break;
            case Role::Amount:
                b.picture = p->amount;
                break;
            case Role::Percent:
                b.picture = p->percent;
                break;
            case Role::Shipping:
                b.picture = p->shipping;
                break;
            case Role::None:
                break;
            }
        }
    if (viewOnly())
        for (Binding& b : bindings_)
            b.widget->setEnabled(false);
}

void SetupForm::tabChanged(int index)
{
    QTabBar* bar = tabs_->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabTextColor(i, i == index ? QColor(255, 0, 0) : QColor(0, 0, 0));
    if (index >= 0 && index < int(std::size(HelpPages)))
        setHelpPage(HelpPages[index]);
}

void SetupForm::chooseColour(bool lists)
{
    data::SetUp& set = ctx_.SET;
    QColorDialog d(this);
    d.setObjectName("ColourDialog");
    d.setWindowTitle(lists ? QStringLiteral("Choose BackGround Color for Tables")
                           : QStringLiteral("Choose BackGround Color for Update Windows"));
    bool known = false;
    const long now = lists ? set.WALLPAPER.qstr().trimmed().toLong(&known) : long(set.COLOR);
    if (lists ? known : now != 0)
        d.setCurrentColor(window::colourFromNumber(now));
    const bool chosen = d.exec() == QDialog::Accepted;
    if (lists) {
        set.WALLPAPER = QString::number(chosen ? colourNumber(d.selectedColor()) : setup::DefaultListColour);
    } else {
        set.COLOR = files::Int32(chosen ? colourNumber(d.selectedColor()) : setup::DefaultFormColour);
        window::setBackground(*this, set.COLOR);
    }
}

// ---------------------------------------------------------------------------
// Saving

bool SetupForm::validate()
{
    if (!storeAll(true))
        return false;
    setup::followOptions(ctx_.SET, state_);
    if (setup::drawerIncomplete(ctx_.SET)) {
        errors_.show(QStringLiteral("You need to enter the Escape Codes or Printer Port for the Cash Drawer."),
                     errors::caption::ExcuseMe);
        if (Binding* b = binding(QStringLiteral("ESCCASH1"))) {
            tabs_->setCurrentIndex(1);
            b->widget->setFocus();
            static_cast<QLineEdit*>(b->widget)->selectAll();
        }
        return false;
    }
    return true;
}

void SetupForm::saved()
{
    // The printed captions follow the tax system that was saved.
    files::FileManager& rep = ctx_.Access.SetRep;
    if (rep.open() == files::Level::Benign) {
        data::SetRep::table().clear(ctx_.SER);
        ctx_.SER.RECORDNO = 1;
        if (rep.tryFetch(data::SetRep::RecordNo_Key) == files::Level::Benign &&
            setup::adjustTaxCaptions(ctx_.SER, rules::taxSystem(ctx_.SET.DisplayTaxType.str())))
            rep.update();
        rep.close();
    }
    // Only now do the other windows' pictures change.
    data::Globals& g = data::GLO();
    g.WinRoutine = 1;
    WIN::ROUTINE(ctx_);
    g.WinRoutine = 4;
    WIN::ROUTINE(ctx_);
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.postToFrame(1028);
    rt.postToFrame(1030);
    rt.postToFrame(1029);
}

} // namespace tables

namespace Upd {

QWidget* SetUp(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::SetupForm::open(data::dataContext(base));
}

} // namespace Upd
