#include "tables/invoices/InvoiceForm.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Session.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "shared/routine/Routine.h"
#include "shared/rules/InvoiceTotals.h"
#include "shared/rules/RunningTotals.h"
#include "tables/invoices/InvoiceClose.h"
#include "tables/invoices/InvoiceLines.h"
#include "tables/invoices/InvoiceRemovalWindow.h"
#include "tables/invoices/LineFormRules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace tables {

namespace {

const QStringList Cycles = {"Daily",     "1 Week", "2 Weeks",   "3 Weeks",     "Monthly",
                            "Quarterly", "Annual", "Bi-Annual", "Semi-Annual", "None"};

const QString CustomerLookup = QStringLiteral("Brw:GetCustomer");
const QString SalesLookup = QStringLiteral("Brw:GetSalesPerson");
const QString PaymentWindow = QStringLiteral("Brw:InvoiceFinanceHistory");
const QString MemoWindow = QStringLiteral("Win:InvoiceMemo");

using window::available;

window::Form::Config config(data::Context& ctx)
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:Invoice");
    c.caption = QStringLiteral("Update the Invoice File...");
    c.insertTitle = QStringLiteral("Add an Invoice...");
    c.changeTitle = QStringLiteral("Change the Invoice...");
    c.helpPage = QStringLiteral("idh_updinvoice.htm");
    c.setUp = &ctx.Access.SetUp;
    c.writeInTransaction = true;
    return c;
}

// The totals as the form shows them: field, prompt.
struct Total {
    const char* name;
    const char* prompt;
    bool tax;
};
constexpr Total Totals[] = {
    {"RETAIL", "SubTotal", false},
    {"DISCOUNTAMOUNT", "Discount", false},
    {"TOTALDISCOUNT", "Total", false},
    {"TAX", "State Tax", true},
    {"COUNTYTAX", "County Tax", true},
    {"CITYTAX", "City Tax", true},
    {"GST", "GST", true},
    {"LABOR", "Labor", false},
    {"SHIPPING", "Shipping", false},
    {"COD", "COD", false},
    {"TOTALDUE", "Inv Total", false},
    {"AMOUNTPAID", "Payment", false},
    {"THIRTYDAYS", "30 Days", false},
    {"SIXTYDAYS", "60 Days", false},
    {"NINETYDAYS", "90 Days", false},
    {"AMOUNTOWED", " Total Due", false},
    {"AMOUNTCUSTOMERCREDIT", "CREDIT", false},
};

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

} // namespace

InvoiceForm::InvoiceForm(data::Context& ctx, errors::ErrorManager& errors)
    : window::Form(ctx, ctx.Access.Invoice, nullptr, errors, config(ctx)), ctx_(ctx)
{
}

void InvoiceForm::readSetUp()
{
    data::readSetUp(ctx_);
    data::readSetRep(ctx_);
}

bool InvoiceForm::open()
{
    data::Globals& g = data::GLO();
    // A new invoice from the frame is an insert whatever the request held.
    const bool fromFrame = g.NewInvoice == 1;
    if (fromFrame)
        ctx_.GlobalRequest = platform::InsertRecord;
    g.NewInvoice = 0;
    copying_ = !fromFrame && g.CopyFlag == 1 && ctx_.GlobalRequest == platform::InsertRecord;
    if (copying_) {
        g.CopyFlag = 0;
        copyFrom_ = g.InvoiceNo;
        copySource_ = ctx_.INV;
    }
    const std::string presetCustomer = g.CustomerNo.str();
    const bool defaultMemo = g.DefaultMemo != 0;
    testData_ = g.TestData;
    readSetUp();
    if (!begin())
        return false;
    insert_ = request() == platform::InsertRecord;
    if (insert_)
        prime();
    edit_.insert = insert_;
    edit_.atOpen = ctx_.INV;
    // Their stock is taken when the copy is saved; a failure is reported and the copy starts without them.
    if (insert_ && copying_)
        rules::InvoiceSave(ctx_).copyLines(copyFrom_);

    const auto own = fillin::moneyPictures(ctx_.SET);
    auto pictureOf = [&](const data::Text<15>& global, int i) {
        return !global.empty() ? global.qstr()
               : own           ? QString::fromStdString((*own)[std::size_t(i)])
                               : QStringLiteral("@n-12.2");
    };
    money_ = pictureOf(g.CurrencyName, 0);
    taxMoney_ = pictureOf(g.CurrencyName4, 4);
    percentPicture_ = pictureOf(g.CurrencyName6, 6);
    const auto date = fillin::datePicture(ctx_.SET);
    datePicture_ = !g.DateName.empty() ? g.DateName.qstr()
                   : date              ? QString::fromStdString(*date)
                                       : QStringLiteral("@d2");

    if (insert_ && defaultMemo) {
        rules::FileInUse memos(ctx_.Access.Memos);
        data::Memos::table().clear(ctx_.MEM);
        ctx_.MEM.DEFAULTMEMO = 1;
        if (memos.ok() && ctx_.Access.Memos.tryFetch(data::Memos::DefaultMemo_Key) == files::Level::Benign)
            ctx_.INV.Memos = ctx_.MEM.MEMOS.str();
    }
    if (request() == platform::ChangeRecord)
        ctx_.SAL.SalesNo = ctx_.INV.SalesmanNo.str();

    build();

    if (ctx_.INV.VoidInvoice) {
        errors_.show(voidMessage(ctx_.INV, datePicture_), errors::caption::ExcuseMe, errors::Icon::Exclamation);
    }
    // Chosen before a preset customer is filled in, so that its missing
    // e-mail address is asked about.
    setSaveMode(openingSaveMode(ctx_.SER));
    if (insert_ && !presetCustomer.empty()) {
        data::Customer by;
        by.CustomerNo = presetCustomer;
        customerFound_ = readCustomer(by, data::Customer::CustomerNo_Key.get());
        customerButton_->setEnabled(false);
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
    if (ctx_.INV.ReBill == 2 || ctx_.INV.VoidInvoice)
        lockAll();
    if (ctx_.INV.ShippingDate == 0)
        ctx_.INV.ShippingDate = ctx_.world().today();
    keepInvoiceAnInvoice();

    loadWindow();
    lines_->showDocument();
    return true;
}

void InvoiceForm::prime()
{
    data::Invoice& inv = ctx_.INV;
    const accesskit::Handle h = data::GLO().AppNumBuffer.APPNUM;
    if (const auto who = accesskit::Session::instance().find(h); who && !who->unrestricted && !who->login.isEmpty()) {
        inv.SalesmanNo = who->login.trimmed();
        rules::FileInUse sales(ctx_.Access.Salesman);
        data::Salesman::table().clear(ctx_.SAL);
        ctx_.SAL.SalesNo = inv.SalesmanNo.str();
        if (sales.ok() && ctx_.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) == files::Level::Benign)
            inv.Salesman = ctx_.SAL.SALESMAN.str();
    }
    const std::int32_t today = ctx_.world().today();
    inv.Date = today;
    inv.Month = picture::month(today);
    inv.CURRENCYRATE = 1.0;
    inv.USEPERCENTDISCOUNT = 1;
    inv.DISPLAYREBILLCYCLE = "None";
    inv.TERMNAME1 = "30 Days";
    inv.TERMNAME2 = "60 Days";
    inv.TERMNAME3 = "90 Days";
}

void InvoiceForm::priming()
{
    if (!copying_)
        return;
    data::Invoice& inv = ctx_.INV;
    inv = copySource_;
    inv._id = 0;
    inv._rowver = 0;
    inv._draft = 0;
    // Numbered afresh.
    inv.RECORDNO = 0;
    inv.InvoiceNo = 0;
    // Nothing of its payments, shipment, printing or void comes along; the
    // tracking number is unique to the shipment.
    inv.AmountPaid = 0;
    inv.DatePaid = 0;
    inv.AmountOwed = inv.TotalDue;
    inv.SHIPPINGTRACKINGNO.clear();
    inv.ShippingDate = 0;
    inv.Printed.clear();
    inv.VoidInvoice = 0;
    inv.VOIDDATE = 0;
    inv.VOIDSALESMAN.clear();
    inv.ReBill = 0;
    // The customer's credit is offered again; what the source used may be gone.
    inv.USECUSTOMERCREDIT = 0;
    inv.AMOUNTCUSTOMERCREDIT = 0;
}

bool InvoiceForm::deleteStored()
{
    return invoices::removeConfirmed(ctx_, errors_, ctx_.INV);
}

void InvoiceForm::build()
{
    addEntry(QStringLiteral("Date:"), QStringLiteral("Date"), datePicture_);
    QLineEdit* number = addEntry(QStringLiteral("Invoice #:"), QStringLiteral("InvoiceNo"), QStringLiteral("@n08"));
    number->setReadOnly(true);
    number->setFocusPolicy(Qt::NoFocus);
    addEntry(QStringLiteral("Order #:"), QStringLiteral("POnumber"), QStringLiteral("@s20"));
    addEntry(QStringLiteral("Sales Rep #:"), QStringLiteral("SalesmanNo"), QStringLiteral("@s10"));
    addEntry(QStringLiteral("Acct #:"), QStringLiteral("CustomerNo"), QStringLiteral("@s10"));
    addEntry(QStringLiteral("Name:"), QStringLiteral("CUSTOMER"), QStringLiteral("@s40"));
    addEntry(QStringLiteral("Company:"), QStringLiteral("Company"), QStringLiteral("@s40"));
    addEntry(QStringLiteral("Currency Rate:"), QStringLiteral("CURRENCYRATE"), QString());
    addEntry(QStringLiteral("Invoice Discount:"), QStringLiteral("CUSTOMERDISCOUNT"), QString());

    auto* panel = new QWidget(this);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout;
    salesButton_ = makeButton(panel, "SALESMANBUTTON", QStringLiteral("&Sales Rep"),
                              QStringLiteral("Select Sales Representative from list..."));
    customerButton_ = makeButton(panel, "CUSTOMERBUTTON", QStringLiteral("Cust&omer"),
                                 QStringLiteral("Select Customer from list..."));
    addressButton_ = makeButton(panel, "ADDRESSBUTTON", QStringLiteral("Shipping Add&ress"),
                                QStringLiteral("View/Change Customer Shipping Address..."));
    header->addWidget(salesButton_);
    header->addWidget(customerButton_);
    header->addWidget(addressButton_);
    header->addStretch();
    v->addLayout(header);

    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Recurring:"), panel));
    cycle_ = new QComboBox(panel);
    cycle_->setObjectName("DISPLAYREBILLCYCLE");
    cycle_->addItems(Cycles);
    options->addWidget(cycle_);
    percent_ = new QCheckBox(QStringLiteral(" Use PerCent for Discount."), panel);
    percent_->setObjectName("USEPERCENTDISCOUNT");
    options->addWidget(percent_);
    percentSign_ = new QLabel(QStringLiteral("%"), panel);
    percentSign_->setObjectName("STRING1");
    options->addWidget(percentSign_);
    quotes_ = new QCheckBox(QStringLiteral(" This is a Quote."), panel);
    quotes_->setObjectName("QUOTES");
    options->addWidget(quotes_);
    auto* memoSign = new QLabel(QStringLiteral("MEMO"), panel);
    memoSign->setObjectName("INVOICEMEMOSTRING");
    options->addWidget(memoSign);
    options->addStretch();
    v->addLayout(options);

    lines_ = new window::DocumentLines(ctx_, errors_, invoiceLines(ctx_), panel);
    lines_->setViewOnly(viewOnly());
    lines_->beforeAction = [this] { storeWindow(); };
    v->addWidget(lines_);

    auto* totals = new QGridLayout;
    int i = 0;
    for (const Total& t : Totals) {
        auto* prompt = new QLabel(QString::fromLatin1(t.prompt), panel);
        prompt->setObjectName(QString::fromLatin1(t.name) + QStringLiteral("PROMPT"));
        auto* value = new QLabel(panel);
        value->setObjectName(QString::fromLatin1(t.name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(prompt, i % 6, (i / 6) * 2);
        totals->addWidget(value, i % 6, (i / 6) * 2 + 1);
        ++i;
    }
    v->addLayout(totals);
    taxPrompt_ = panel->findChild<QLabel*>("TAXPROMPT");
    gstPrompt_ = panel->findChild<QLabel*>("GSTPROMPT");
    countyPrompt_ = panel->findChild<QLabel*>("COUNTYTAXPROMPT");
    cityPrompt_ = panel->findChild<QLabel*>("CITYTAXPROMPT");
    shippingPrompt_ = panel->findChild<QLabel*>("SHIPPINGPROMPT");

    auto* actions = new QHBoxLayout;
    shippingButton_ = makeButton(panel, "SHIPPINGBUTTON", QStringLiteral("Shi&pping"),
                                 QStringLiteral("Apply Shipping to Invoice..."));
    termsButton_ = makeButton(panel, "TERMSBUTTON", QStringLiteral("&Terms"),
                              QStringLiteral("Select Term Settings for Invoice..."));
    paymentButton_ = makeButton(panel, "PAYMENTBUTTON", QStringLiteral("Pa&yment"),
                                QStringLiteral("Apply Payment Information to Invoice..."));
    memoButton_ = makeButton(panel, "MEMOBUTTON", QStringLiteral("&Memo"), QStringLiteral("Add Memo to Invoice..."));
    for (QPushButton* b : {shippingButton_, termsButton_, paymentButton_, memoButton_})
        actions->addWidget(b);
    actions->addStretch();
    v->addLayout(actions);
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->insertWidget(2, panel);

    // The tax system's captions; county, city and GST start hidden.
    const TaxCaptions captions = taxCaptions(ctx_.SET);
    taxPrompt_->setText(captions.taxPrompt);
    for (const char* n : {"GST", "COUNTYTAX", "CITYTAX"}) {
        const bool shown = std::string_view(n) == "GST" ? captions.gstShown : captions.countyCityShown;
        panel->findChild<QLabel*>(QString::fromLatin1(n))->setVisible(shown);
        panel->findChild<QLabel*>(QString::fromLatin1(n) + QStringLiteral("PROMPT"))->setVisible(shown);
    }
    if (!captions.shippingText.isEmpty()) {
        shippingPrompt_->setText(captions.shippingText);
        shippingButton_->setText(captions.shippingText);
    }
    if (!captions.addressText.isEmpty()) {
        addressButton_->setText(captions.addressText);
        addressButton_->setToolTip(captions.addressTip);
    }
    // The currency rate shows only for a customer of another currency.
    apply({{QStringLiteral("CURRENCYRATE"), {}, false}});

    // Events.
    connect(lines_, &window::DocumentLines::summed, this, [this] { afterEvent(); });
    connect(cycle_, &QComboBox::currentTextChanged, this, [this] {
        storeWindow();
        afterEvent();
    });
    connect(percent_, &QCheckBox::toggled, this, [this] {
        storeWindow();
        showDiscountPicture();
        afterEvent();
    });
    connect(quotes_, &QCheckBox::toggled, this, [this] {
        storeWindow();
        afterEvent();
    });
    connect(entry("CustomerNo"), &QLineEdit::editingFinished, this, [this] { customerAccepted(true); });
    connect(entry("CUSTOMER"), &QLineEdit::editingFinished, this, [this] { customerAccepted(false); });
    connect(entry("SalesmanNo"), &QLineEdit::editingFinished, this, [this] { salesAccepted(); });
    connect(entry("Date"), &QLineEdit::editingFinished, this, [this] {
        storeWindow();
        ctx_.INV.Month = picture::month(ctx_.INV.Date);
        ctx_.INV.Year = picture::year(ctx_.INV.Date);
        afterEvent();
    });
    for (const char* f : {"CUSTOMERDISCOUNT", "CURRENCYRATE", "POnumber"})
        connect(entry(QString::fromLatin1(f)), &QLineEdit::editingFinished, this, [this] {
            storeWindow();
            afterEvent();
        });
    connect(customerButton_, &QPushButton::clicked, this, [this] {
        storeWindow();
        customerFound_ = false;
        fillIn();
    });
    connect(salesButton_, &QPushButton::clicked, this, [this] {
        storeWindow();
        salesLookup();
    });
    connect(addressButton_, &QPushButton::clicked, this,
            [this] { callWindow(QStringLiteral("Win:ChangeShippingAddressInvoice")); });
    connect(shippingButton_, &QPushButton::clicked, this,
            [this] { callWindow(QStringLiteral("Win:ShippingMethodInvoice")); });
    connect(termsButton_, &QPushButton::clicked, this, [this] { callWindow(QStringLiteral("Win:InvoiceTerm")); });
    connect(paymentButton_, &QPushButton::clicked, this, [this] { payment(); });
    connect(memoButton_, &QPushButton::clicked, this, [this] {
        data::GLO().ThreadNo = 0;
        callWindow(MemoWindow);
    });
}

void InvoiceForm::showDiscountPicture()
{
    setPicture(QStringLiteral("CUSTOMERDISCOUNT"), ctx_.INV.USEPERCENTDISCOUNT ? percentPicture_ : money_);
}

void InvoiceForm::loadWindow()
{
    showDiscountPicture();
    loadEntries();
    const QSignalBlocker b1(cycle_), b2(percent_), b3(quotes_);
    const int at = Cycles.indexOf(ctx_.INV.DISPLAYREBILLCYCLE.qstr());
    cycle_->setCurrentIndex(at >= 0 ? at : Cycles.size() - 1);
    percent_->setChecked(ctx_.INV.USEPERCENTDISCOUNT != 0);
    quotes_->setChecked(ctx_.INV.Quotes != 0);
}

void InvoiceForm::storeWindow()
{
    storeEntries();
    ctx_.INV.DISPLAYREBILLCYCLE = cycle_->currentText();
    ctx_.INV.USEPERCENTDISCOUNT = percent_->isChecked();
    ctx_.INV.Quotes = quotes_->isChecked();
}

void InvoiceForm::refreshWindow()
{
    loadWindow();
    lines_->refresh();
}

void InvoiceForm::afterEvent()
{
    data::Invoice& inv = ctx_.INV;
    inv.ReBill = reBillFor(inv);
    rules::TotalsState state;
    state.insert = insert_;
    state.testData = testData_;
    state.currentLineIsLabor = ctx_.DEC.LABORBUTTON != 0;
    const double discount =
        rules::invoiceTotals(inv, lines_->sums<data::Description, rules::LineSums>(), ctx_.SET, state);
    showTotals(discount);
    percentSign_->setVisible(inv.USEPERCENTDISCOUNT != 0);
    applyStates();
}

void InvoiceForm::showTotals(double discountAmount)
{
    const data::Invoice& inv = ctx_.INV;
    const std::pair<const char*, double> values[] = {
        {"RETAIL", inv.RETAIL},
        {"DISCOUNTAMOUNT", discountAmount},
        {"TOTALDISCOUNT", inv.TOTALDISCOUNT},
        {"TAX", inv.Tax},
        {"COUNTYTAX", inv.COUNTYTAX},
        {"CITYTAX", inv.CITYTAX},
        {"GST", inv.GST},
        {"LABOR", inv.LABOR},
        {"SHIPPING", inv.SHIPPING},
        {"COD", inv.COD},
        {"TOTALDUE", inv.TotalDue},
        {"AMOUNTPAID", inv.AmountPaid},
        {"THIRTYDAYS", inv.THIRTYDAYS},
        {"SIXTYDAYS", inv.SIXTYDAYS},
        {"NINETYDAYS", inv.NINETYDAYS},
        {"AMOUNTOWED", inv.AmountOwed},
        {"AMOUNTCUSTOMERCREDIT", inv.AMOUNTCUSTOMERCREDIT},
    };
    for (const auto& [name, value] : values) {
        const bool tax =
            std::string_view(name).find("TAX") != std::string_view::npos || std::string_view(name) == "GST";
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            l->setText(picture::format(tax ? taxMoney_ : money_, value).trimmed());
    }
}

void InvoiceForm::lockAll()
{
    locked_ = true;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == cancelButton())
            continue;
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<window::PagedList*>(w))
            w->setEnabled(false);
    }
}

void InvoiceForm::applyStates()
{
    const InvoiceControls c = invoiceControls(ctx_.INV, ctx_.CUS, ctx_.SET, ctx_.SER, insert_);
    if (c.lockAll && !locked_)
        lockAll();
    const bool open = !locked_ && !c.keepLocked && !viewOnly();
    apply(invoiceStates(c, open));
    if (!open)
        return;
    // Windows of later parts of the program stay off until they are there.
    const std::pair<const char*, const QString*> later[] = {{"CUSTOMERBUTTON", &CustomerLookup},
                                                            {"SALESMANBUTTON", &SalesLookup},
                                                            {"PAYMENTBUTTON", &PaymentWindow},
                                                            {"MEMOBUTTON", &MemoWindow}};
    for (const auto& [name, procedure] : later)
        if (!available(*procedure))
            apply({{QString::fromLatin1(name), false}});
}

void InvoiceForm::setSaveMode(SaveMode m)
{
    mode_ = m;
    const SaveButton b = saveButton(m);
    okButton()->setText(b.text);
    okButton()->setToolTip(b.tip);
}

// ---------------------------------------------------------------------------
// Customer and sales person

bool InvoiceForm::readCustomer(const data::Customer& by, const files::KeyDesc& key)
{
    rules::FileInUse use(ctx_.Access.Customer);
    ctx_.CUS = by;
    if (use.ok() && ctx_.Access.Customer.tryFetch(key) == files::Level::Benign)
        return true;
    data::Customer::table().clear(ctx_.CUS);
    return false;
}

void InvoiceForm::customerAccepted(bool byNumber)
{
    // A message takes the focus, which accepts the entry once more.
    if (accepting_)
        return;
    QScopedValueRollback<bool> guard(accepting_, true);
    storeWindow();
    data::Invoice& inv = ctx_.INV;
    data::Customer by;
    QString typed;
    if (byNumber && !inv.CustomerNo.empty() && inv.CUSTOMER.empty()) {
        by.CustomerNo = inv.CustomerNo.str();
        typed = inv.CustomerNo.qstr();
        customerFound_ = readCustomer(by, data::Customer::CustomerNo_Key.get());
    } else if (!byNumber && !inv.CUSTOMER.empty() && inv.CustomerNo.empty()) {
        by.Customer_ = inv.CUSTOMER.str();
        typed = inv.CUSTOMER.qstr();
        customerFound_ = readCustomer(by, data::Customer::Customer_Key.get());
    } else {
        afterEvent();
        return;
    }
    if (!customerFound_ && !available(CustomerLookup)) {
        // Until the customer lookup is there, a customer is found by what is typed.
        errors_.show(QStringLiteral("No Customer was found for \"%1\".").arg(typed), errors::caption::Whoops);
        if (QLineEdit* e = entry(byNumber ? QStringLiteral("CustomerNo") : QStringLiteral("CUSTOMER"))) {
            e->setFocus();
            e->selectAll();
        }
        afterEvent();
        return;
    }
    fillIn();
}

runtime::Task InvoiceForm::fillIn()
{
    if (!customerFound_) {
        if (!available(CustomerLookup))
            co_return;
        data::Customer::table().clear(ctx_.CUS);
        data::GLO().SelectString = "Invoice";
        ctx_.GlobalRequest = platform::SelectRecord;
        QPointer<InvoiceForm> self(this);
        const int response = co_await runtime::call(CustomerLookup, ctx_);
        if (!self)
            co_return;
        if (response != platform::RequestCompleted) {
            if (insert_) {
                data::Customer::table().clear(ctx_.CUS);
                ctx_.INV.CUSTOMER.clear();
                loadEntries();
            }
            entry("CUSTOMER")->setFocus();
            afterEvent();
            co_return;
        }
    }
    applyCustomer();
}

void InvoiceForm::applyCustomer()
{
    data::Invoice& inv = ctx_.INV;
    const data::Customer& cus = ctx_.CUS;
    fillFromCustomer(inv, cus, ctx_.SET, discountKept_);
    data::Globals& g = data::GLO();
    g.CustomerName = cus.FName.str() + " " + cus.LName.str();
    g.CustomerEmailAddress = cus.EmailAddress.str();
    if (asksToPrintInstead(mode_, cus)) {
        const bool print = errors_.show(NoEmailQuestion, NoEmailCaption, errors::Icon::Question,
                                        errors::Yes | errors::No, errors::Yes) == errors::Yes;
        setSaveMode(print ? SaveMode::Print : SaveMode::Save);
    }
    if (offersCredit(insert_, creditOffered_, cus.Balance)) {
        creditOffered_ = true;
        if (errors_.show(CreditQuestion, CreditCaption, errors::Icon::Question, errors::Yes | errors::No,
                         errors::Yes) == errors::Yes)
            useCredit(inv, cus);
    }
    loadWindow();
    afterEvent();
    if (QLineEdit* d = entry("CUSTOMERDISCOUNT"))
        d->setFocus();
}

runtime::Task InvoiceForm::salesAccepted()
{
    if (accepting_)
        co_return;
    storeWindow();
    data::Invoice& inv = ctx_.INV;
    if (inv.SalesmanNo.empty()) {
        afterEvent();
        co_return;
    }
    bool found = false;
    {
        rules::FileInUse use(ctx_.Access.Salesman);
        data::Salesman::table().clear(ctx_.SAL);
        ctx_.SAL.SalesNo = inv.SalesmanNo.str();
        found = use.ok() && ctx_.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) == files::Level::Benign;
    }
    if (found) {
        inv.SalesmanNo = ctx_.SAL.SalesNo.str();
        inv.Salesman = ctx_.SAL.SALESMAN.str();
        loadEntries();
        afterEvent();
        co_return;
    }
    if (!available(SalesLookup)) {
        QScopedValueRollback<bool> guard(accepting_, true);
        errors_.show(QStringLiteral("No Sales Representative was found for \"%1\".").arg(inv.SalesmanNo.qstr()),
                     errors::caption::Whoops);
        entry("SalesmanNo")->setFocus();
        afterEvent();
        co_return;
    }
    salesLookup();
}

runtime::Task InvoiceForm::salesLookup()
{
    if (!available(SalesLookup))
        co_return;
    data::GLO().SelectString = "Invoice";
    ctx_.GlobalRequest = platform::SelectRecord;
    QPointer<InvoiceForm> self(this);
    const int response = co_await runtime::call(SalesLookup, ctx_);
    if (!self)
        co_return;
    if (response == platform::RequestCompleted && !ctx_.SAL.SalesNo.empty()) {
        ctx_.INV.SalesmanNo = ctx_.SAL.SalesNo.str();
        ctx_.INV.Salesman = ctx_.SAL.SALESMAN.str();
    } else if (insert_) {
        data::Salesman::table().clear(ctx_.SAL);
        ctx_.INV.SalesmanNo.clear();
        entry("SalesmanNo")->setFocus();
    }
    loadEntries();
    afterEvent();
}

runtime::Task InvoiceForm::callWindow(QString name)
{
    storeWindow();
    QPointer<InvoiceForm> self(this);
    co_await runtime::call(name, ctx_);
    if (!self)
        co_return;
    ctx_.GlobalResponse = 0;
    refreshWindow();
}

// ---------------------------------------------------------------------------
// Saving and cancelling

bool InvoiceForm::validate()
{
    storeWindow();
    discountKept_ = true;
    creditOffered_ = true;
    afterEvent();
    return true;
}

void InvoiceForm::payment()
{
    if (!available(PaymentWindow))
        return;
    storeWindow();
    afterEvent();
    // The payment list works on the invoice's charge record, which must be there first.
    int testData = testData_;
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
    if (posted_.status != files::Status::Ok)
        posting()->fail(posted_);
    else if (!posted_)
        posting()->refuse();
    return bool(posted_);
}

std::function<void()> InvoiceForm::keptState()
{
    return [this, kept = edit_] { edit_ = kept; };
}

void InvoiceForm::keepInvoiceAnInvoice()
{
    if (request() == platform::ChangeRecord && !ctx_.INV.Quotes && ctx_.INV.ReBill != 2)
        quotes_->setEnabled(false); // an invoice never turns back into a quote
}

void InvoiceForm::reread()
{
    // What another station stored is what the next save moves from.
    edit_.atOpen = ctx_.INV;
    refreshWindow();
    applyStates();
    keepInvoiceAnInvoice();
}

void InvoiceForm::refused()
{
    if (!posted_.refusedStockNo.empty())
        // The line form's refusal of the same sale.
        errors_.show(
            QString::fromUtf8(tables::ProhibitedQuantityText.data(), qsizetype(tables::ProhibitedQuantityText.size())),
            errors::caption::ExcuseMe);
    posted_ = {};
}

bool InvoiceForm::afterSave()
{
    const bool overLimit = posted_.overLimit;
    posted_ = {};
    saved_ = true;
    // From here on the form holds a change of what was stored.
    insert_ = false;
    edit_ = {};
    edit_.atOpen = ctx_.INV;
    if (overLimit)
        errors_.show(QString::fromLatin1(rules::CreditLimitSaveText), QString::fromLatin1(rules::CreditLimitCaption),
                     errors::Icon::Exclamation);
    return true;
}

void InvoiceForm::releasing()
{
    // The number goes back to the numbering: nothing may stay under it.
    if (lines_)
        lines_->setViewOnly(true);
    rules::InvoiceSave(ctx_).cancel(edit_);
}

void InvoiceForm::closeEvent(QCloseEvent* e)
{
    Form::closeEvent(e);
    if (closed_)
        return;
    closed_ = true;
    // A cancelled form gets an empty plan: only the globals it used are reset.
    closeInvoiceForm(ctx_, errors_, closePlan(closeSituation(saved_, mode_, ctx_.SET, ctx_.SER, data::GLO())));
}

} // namespace tables

namespace Upd {

QWidget* Invoice(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* form = new tables::InvoiceForm(ctx, *data::Library::get().errors());
    if (!form->open()) {
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace Upd
