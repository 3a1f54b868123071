#include "tables/customers/PaymentForm.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "shared/rules/RunningTotals.h"
#include "tables/customers/CustomerRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace tables {

using namespace customers;

namespace {

const QString AmountField = QStringLiteral("FINANCEAMOUNTPAID");
const QString OnAccountText = QStringLiteral("Sorry, you cannot use On Account as a payment against an Invoice!");
// The entries that hold card data: never put back from another payment, masked when only viewed.
const char* const CardFields[] = {"CreditCardNo", "CreditCardDate", "CreditCardVinNo"};
// Every detail entry, hidden unless the kind shows it.
const char* const DetailFields[] = {
    "Bank",         "CreditCardNo", "CreditCardVinNo", "CreditCardDate", "CreditCardAuthorizeNo", "CreditCardOrderID",
    "MoneyOrderNo", "CheckNo"};

window::Form::Config config(data::Context& ctx)
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:CustomerFinanceHistory");
    c.caption = QStringLiteral("Update Records...");
    c.insertTitle = QStringLiteral("Add Finance Information...");
    c.changeTitle = QStringLiteral("Change Finance Information...");
    c.helpPage = QStringLiteral("idh_updcustomerfinancehistory.htm");
    c.setUp = &ctx.Access.SetUp;
    c.writeInTransaction = true;
    return c;
}

void readSetUp(data::Context& ctx)
{
    rules::FileInUse set(ctx.Access.SetUp);
    data::SetUp::table().clear(ctx.SET);
    ctx.SET.RECORDNO = 1;
    if (!set.ok() || ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) != files::Level::Benign)
        data::SetUp::table().clear(ctx.SET);
}

// The invoice a row names, read into ctx.INV; false when it names none or it is gone.
bool readInvoice(data::Context& ctx, std::int32_t no)
{
    if (no == 0)
        return false;
    rules::FileInUse use(ctx.Access.Invoice);
    data::Invoice::table().clear(ctx.INV);
    ctx.INV.InvoiceNo = no;
    return use.ok() && ctx.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) == files::Level::Benign;
}

} // namespace

PaymentForm::PaymentForm(data::Context& ctx, errors::ErrorManager& errors)
    : window::Form(ctx, ctx.Access.Finance, nullptr, errors, config(ctx)), ctx_(ctx)
{
}

bool PaymentForm::findInvoice(std::int32_t no)
{
    return readInvoice(ctx_, no);
}

void PaymentForm::priming()
{
    data::Finance& f = ctx_.FIN;
    f.Date = ctx_.world().today();
    f.CustomerNo = ctx_.CUS.CustomerNo.str();
    const accesskit::Handle h = data::GLO().AppNumBuffer.APPNUM;
    if (accesskit::ds_CurrentOperatorNumber(h) == 0)
        return;
    const QString login = accesskit::ds_CurrentLogin(ctx_.connection(), h).trimmed();
    rules::FileInUse sales(ctx_.Access.Salesman);
    data::Salesman::table().clear(ctx_.SAL);
    ctx_.SAL.SalesNo = login;
    if (sales.ok() && ctx_.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) == files::Level::Benign)
        f.Salesman = ctx_.SAL.SALESMAN.qstr().left(15);
}

bool PaymentForm::open()
{
    readSetUp(ctx_);
    money_ = moneyPicture(ctx_.SET, data::GLO().CurrencyName.qstr(), 0);
    if (ctx_.GlobalRequest == platform::ChangeRecord) {
        // What the list offers holds here too: a charge is the invoice's own, and
        // a payment of a settled invoice or of a credit memo is only shown.
        const bool invoice = ctx_.FIN.CreditMemoNo == 0 && findInvoice(ctx_.FIN.InvoiceNo);
        const HistoryRowActions a = historyRowActions(&ctx_.FIN, invoice ? &ctx_.INV : nullptr);
        if (!a.change) {
            ctx_.GlobalRequest = 0;
            ctx_.GlobalResponse = platform::RequestCancelled;
            return false;
        }
        if (a.view)
            ctx_.GlobalRequest = platform::ViewRecord;
    }
    if (!begin())
        return false;
    atOpen_ = ctx_.FIN;
    build();
    const data::Finance& f = ctx_.FIN;
    amount_ = f.InitialBalance ? f.AmountDue : f.AmountPaid;
    if (request() == platform::InsertRecord) {
        amount_ = 0;
        propose();
    } else if (request() == platform::ChangeRecord && !f.InitialBalance) {
        // The invoice a payment was made against stays the one it was made against.
        QLineEdit* invoice = entry("InvoiceNo");
        if (f.InvoiceNo != 0) {
            invoice->setReadOnly(true);
            kind_->setFocus();
        } else {
            invoice->setEnabled(false);
        }
        initial_->setEnabled(false);
    }
    if (viewOnly()) {
        for (QLineEdit* e : findChildren<QLineEdit*>())
            e->setEnabled(false);
        showDetails();
        loadEntries();
        showAmount();
        maskCardData();
        return true;
    }
    showAmount();
    applyRules();
    loadEntries();
    showAmount();
    return true;
}

void PaymentForm::build()
{
    data::Globals& g = data::GLO();
    const QString date = datePicture(ctx_.SET, g.DateName.qstr());
    addEntry(QStringLiteral("Customer #:"), QStringLiteral("CustomerNo"), QStringLiteral("@s10"));
    addEntry(QStringLiteral("Invoice #:"), QStringLiteral("InvoiceNo"), QStringLiteral("@n08b"));
    addEntry(QStringLiteral("Date:"), QStringLiteral("Date"), date);
    initial_ = addCheckBox(QStringLiteral(" Check here if this is an Initial Customer Balance."),
                           QStringLiteral("InitialBalance"));
    std::vector<window::DropItem> kinds;
    for (const QString& k : paymentKinds())
        kinds.push_back({k, files::Value(k.toStdString())});
    kind_ = addDropList(QStringLiteral("Select Customer Payment Method:"), QStringLiteral("DisplayPaymentTerms"),
                        std::move(kinds));
    addEntry(QStringLiteral("Bank Name:"), QStringLiteral("Bank"), QStringLiteral("@s40"));
    addEntry(QStringLiteral("CC #:"), QStringLiteral("CreditCardNo"), QStringLiteral("@s25"));
    addEntry(QStringLiteral("Vin #:"), QStringLiteral("CreditCardVinNo"), QStringLiteral("@n3b"));
    addEntry(QStringLiteral("Date Expires:"), QStringLiteral("CreditCardDate"), QStringLiteral("@s5"));
    addEntry(QStringLiteral("Authorization #:"), QStringLiteral("CreditCardAuthorizeNo"), QStringLiteral("@s8"));
    addEntry(QStringLiteral("Order ID:"), QStringLiteral("CreditCardOrderID"), QStringLiteral("@s20"));
    addEntry(QStringLiteral("Money Order #:"), QStringLiteral("MoneyOrderNo"), QStringLiteral("@s20"));
    addEntry(QStringLiteral("Check #:"), QStringLiteral("CheckNo"), QStringLiteral("@n9b"));
    // A value of the form, not a field: OK copies it into the record.
    amountEntry_ = addEntry(QStringLiteral("Amount Paid:"), AmountField, money_);

    okButton()->setText(QStringLiteral("Ok"));
    okButton()->setToolTip(QStringLiteral("Save Customer Finance Information and Return..."));
    entry("CreditCardVinNo")->setValidator(new QIntValidator(0, 999, this));
    for (const char* f : CardFields)
        entry(QString::fromLatin1(f))->setProperty("cardData", true);

    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parent()))
            connect(e, &QLineEdit::editingFinished, this, &PaymentForm::accepted);
    connect(kind_, &QComboBox::currentIndexChanged, this, &PaymentForm::accepted);
    connect(initial_, &QCheckBox::toggled, this, [this](bool on) {
        // A payment again: the opening balance's mark is no kind of payment.
        if (!on && sameKind(ctx_.FIN.DisplayPaymentTerms.qstr(), QStringLiteral("INIBAL")))
            ctx_.FIN.DisplayPaymentTerms = "";
        accepted();
    });
}

void PaymentForm::propose()
{
    const data::Customer& cus = ctx_.CUS;
    int chosen = -1;
    const QStringList choices = cardChoices(cus);
    if (!choices.isEmpty()) {
        QMessageBox box(QMessageBox::Question, errors::caption::ExcuseMe,
                        QStringLiteral("Please select a Credit Card to use."), QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.setObjectName("CardChoice");
        QPushButton* first = box.addButton(choices[0], QMessageBox::AcceptRole);
        QPushButton* second = box.addButton(choices[1], QMessageBox::AcceptRole);
        QPushButton* none = box.addButton(QStringLiteral("&None"), QMessageBox::RejectRole);
        box.setDefaultButton(first);
        box.setEscapeButton(none);
        box.exec();
        chosen = box.clickedButton() == first ? 0 : box.clickedButton() == second ? 1 : -1;
    }
    proposePayment(ctx_.FIN, cus, chosen);
}

void PaymentForm::accepted()
{
    if (busy_ || viewOnly())
        return;
    busy_ = true;
    if (storeEntries()) {
        applyRules();
        loadEntries();
        showAmount();
    }
    busy_ = false;
}

bool PaymentForm::applyRules()
{
    data::Finance& f = ctx_.FIN;
    if (amountEntry_)
        amount_ = picture::deformat(money_, amountEntry_->text()).value_or(amount_);
    // Naming an invoice proposes what it still owes.
    if (amount_ == 0 && f.InvoiceNo != 0 && findInvoice(f.InvoiceNo))
        amount_ = ctx_.INV.AmountOwed;
    amount_ = picture::round(amount_, 2);
    if (!f.InitialBalance) {
        // Figured from the entry at every event, so naming an invoice after
        // typing the amount still makes it a payment against that invoice.
        f.AmountPaid = amount_;
        f.AmountDue = f.InvoiceNo == 0 ? amount_ : picture::round(f.InvoiceTotal - amount_, 2);
    } else {
        f.AmountDue = amount_;
        f.DisplayPaymentTerms = "INIBAL";
    }
    initial_->setVisible(f.InvoiceNo == 0);
    bool refused = false;
    if (f.InvoiceNo != 0 && sameKind(f.DisplayPaymentTerms.qstr(), QStringLiteral("On Account"))) {
        refused = true;
        f.DisplayPaymentTerms = "";
        loadEntries();
        errors_.show(OnAccountText, errors::caption::ExcuseMe);
        kind_->setFocus();
    }
    showDetails();
    return !refused;
}

void PaymentForm::showDetails()
{
    data::Finance& f = ctx_.FIN;
    auto show = [this](const char* field, bool on) {
        const QString name = QString::fromLatin1(field);
        if (QLineEdit* e = entry(name))
            e->setVisible(on);
        setPromptVisible(name, on);
    };
    for (const char* d : DetailFields)
        show(d, false);
    const bool opening = f.InitialBalance != 0;
    show("InvoiceNo", !opening);
    kind_->setVisible(!opening);
    setPromptVisible(QStringLiteral("DisplayPaymentTerms"), !opening);
    if (QLabel* l = prompt(AmountField))
        l->setText(opening ? QStringLiteral("New Balance:") : QStringLiteral("Amount Paid:"));
    if (opening)
        return;
    const KindDetails d = kindDetails(f.DisplayPaymentTerms.qstr());
    show("Bank", d.bank);
    show("CreditCardNo", d.card);
    show("CreditCardVinNo", d.vin);
    show("CreditCardDate", d.expiry);
    show("CreditCardAuthorizeNo", d.authorization);
    show("CreditCardOrderID", d.orderId);
    show("MoneyOrderNo", d.moneyOrder);
    show("CheckNo", d.check);
    if (QLabel* l = prompt(QStringLiteral("CheckNo")); l && d.check)
        l->setText(d.checkPrompt);
    if (QLabel* l = prompt(QStringLiteral("CreditCardNo")))
        l->setText(d.cardPrompt);
    if (QLabel* l = prompt(QStringLiteral("CreditCardDate")))
        l->setText(d.expiryPrompt);
    if (!d.keepsCard && !viewOnly()) {
        // A kind without a card keeps none of its data, the check code included.
        f.CreditCardNo = "";
        f.CreditCardDate = "";
        f.CreditCardVinNo = 0;
    }
}

void PaymentForm::showAmount()
{
    if (amountEntry_)
        amountEntry_->setText(picture::format(money_, amount_).trimmed());
}

void PaymentForm::maskCardData()
{
    for (const char* f : {"CreditCardNo", "CreditCardDate"})
        if (QLineEdit* e = entry(QString::fromLatin1(f)))
            e->setText(masked(e->text()));
    if (QLineEdit* e = entry(QStringLiteral("CreditCardVinNo")))
        e->setText(maskedCheckCode(e->text()));
}

bool PaymentForm::validate()
{
    if (!applyRules()) {
        loadEntries();
        showAmount();
        return false;
    }
    data::Finance& f = ctx_.FIN;
    f.Month = picture::month(f.Date);
    f.Year = picture::year(f.Date);
    loadEntries();
    showAmount();
    return true;
}

bool PaymentForm::write()
{
    customerBefore_ = ctx_.CUS;
    invoiceBefore_ = ctx_.INV;
    posted_ = {};
    if (!Form::write())
        return false;
    posted_ = postPayment(ctx_, request() == platform::InsertRecord ? nullptr : &atOpen_, ctx_.FIN);
    return bool(posted_);
}

void PaymentForm::refused()
{
    // Rolled back: the buffers hold what is stored again.
    ctx_.CUS = customerBefore_;
    ctx_.INV = invoiceBefore_;
    // Read again after another station changed it: the next OK moves from what is stored now.
    if (request() == platform::ChangeRecord && ctx_.FIN._rowver != atOpen_._rowver)
        atOpen_ = ctx_.FIN;
    if (posted_.file && posted_.status != files::Status::Ok)
        posted_.file->report(posted_.status);
    posted_ = {};
}

bool PaymentForm::eventFilter(QObject* o, QEvent* e)
{
    // Another payment's card data is never put back into this one.
    if (e->type() == QEvent::MouseButtonDblClick && o->property("cardData").toBool())
        return true;
    return window::Form::eventFilter(o, e);
}

} // namespace tables

namespace Upd {

QWidget* CustomerFinanceHistory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    errors::ErrorManager& errors = *data::Library::get().errors();
    if (ctx.GlobalRequest == platform::DeleteRecord) {
        ctx.GlobalRequest = 0;
        ctx.GlobalResponse = platform::RequestCancelled;
        // What the list offers is checked again on the stored record.
        data::Finance row = ctx.FIN;
        {
            rules::FileInUse fin(ctx.Access.Finance);
            if (!fin.ok() || ctx.Access.Finance.tryReget(row._id) != files::Level::Benign) {
                ctx.Access.Finance.report(files::Status::RecordNotFound);
                return nullptr;
            }
            row = ctx.FIN;
        }
        const bool invoice = row.CreditMemoNo == 0 && tables::readInvoice(ctx, row.InvoiceNo);
        if (!tables::customers::historyRowActions(&row, invoice ? &ctx.INV : nullptr).remove)
            return nullptr;
        errors.setProcedureName(QStringLiteral("Upd:CustomerFinanceHistory"));
        if (errors.confirmDelete()) {
            const rules::BalanceResult r = tables::customers::deleteHistoryRow(ctx, row._id);
            if (r)
                ctx.GlobalResponse = platform::RequestCompleted;
            else if (r.file)
                r.file->report(r.status);
        }
        errors.setProcedureName(QString());
        return nullptr;
    }
    auto* form = new tables::PaymentForm(ctx, errors);
    if (!form->open()) {
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace Upd
