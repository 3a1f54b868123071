/*
 * Edits one payment or opening balance and carries its effect to the invoice and the customer.
 * Opening first checks whether the row may be changed or just viewed, then asks for a card, builds
 * the controls and proposes an amount. From then on the same rules run after each changed control
 * and once more on OK, moving the amount from its entry into the record. Saving writes the record
 * and then its postings, which compare it with the copy taken at opening, so that copy must stay
 * what is stored. Deleting needs no window and runs through a separate function.
 */
#include "tables/customers/PaymentForm.h"

#include "data/rules/NewRecords.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/window/Rows.h"
#include "data/rules/RunningTotals.h"
#include "tables/common/Pictures.h"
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
const QString ZeroedText = QStringLiteral("You are trying to update an Invoice already Zeroed out!");
const QString NoCustomerText = QStringLiteral("The customer %1 of this payment is not on file: the payment is not saved.");
const QString WhoopsCaption = QStringLiteral("Whoops!...");
const QString FinanceStateParameter = QStringLiteral("financeState");
using window::Kind;
using namespace window::rows;
namespace flag = window::flag;

// Takes the kind of payment as an argument because it runs while the base class is being built,
// before the form's own members are set.
window::Form::Config config(data::Context& ctx, PaymentOf of)
{
    window::Form::Config c;
    const bool invoice = of == PaymentOf::Invoice;
    c.procedure = invoice ? QStringLiteral("Upd:InvoiceFinanceHistory") : QStringLiteral("Upd:CustomerFinanceHistory");
    c.caption = QStringLiteral("Update Records...");
    c.insertTitle = QStringLiteral("Add Finance Information...");
    c.changeTitle = QStringLiteral("Change Finance Information...");
    c.helpPage = invoice ? QStringLiteral("idh_updinvoicefinancehistory.htm")
                         : QStringLiteral("idh_updcustomerfinancehistory.htm");
    c.setUp = &ctx.Access.SetUp;
    // write() depends on this: the record and its postings have to share one transaction.
    c.writeInTransaction = true;
    return c;
}

// Leaves ctx.SET either as settings record 1 or blank. The second clear removes the key value set
// for a lookup that failed, so the pictures are built from blank settings and not from a
// half-filled record.
void readSetUp(data::Context& ctx)
{
    files::FileInUse set(ctx.Access.SetUp);
    data::SetUp::table().clear(ctx.SET);
    ctx.SET.RECORDNO = 1;
    if (!set.ok() || ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) != files::Level::Benign)
        data::SetUp::table().clear(ctx.SET);
}

// The invoice a row names, read into ctx.INV; false when it names none or it is gone.
bool readInvoice(data::Context& ctx, std::int32_t no)
{
    // Number 0 returns before the buffer is touched, so ctx.INV keeps its earlier invoice.
    if (no == 0)
        return false;
    files::FileInUse use(ctx.Access.Invoice);
    // From here on the earlier invoice in ctx.INV is gone, even when the lookup fails; callers may
    // use the buffer after a true result and not otherwise.
    data::Invoice::table().clear(ctx.INV);
    ctx.INV.InvoiceNo = no;
    return use.ok() && ctx.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) == files::Level::Benign;
}

// Card data is never put back from the last payment saved.
window::Layout controlTable(const QString& date, const QString& money, PaymentOf of)
{
    window::Control amount = entry("Amount Paid:", "", money, 0, Kind::Number);
    amount.name = AmountField; // a value of the form, not a field: OK copies it into the record
    window::Control initial{{}, {}, Kind::Check, QStringLiteral("InitialBalance"),
                            QStringLiteral(" Check here if this is an Initial Customer Balance.")};
    // It goes once an invoice is typed; the entries below stay under the pointer.
    initial.flags = window::flag::KeepPlace;
    window::Control kind{{}, {}, Kind::Choice, QStringLiteral("DisplayPaymentTerms"),
                         QStringLiteral("Select Customer Payment Method:")};
    kind.items = window::textItems(paymentKinds());
    window::Layout l;
    l.rows = {
        entry("Customer #:", "CustomerNo", "@s10"),
        entry("Invoice #:", "InvoiceNo", "@n08b", 0, Kind::Number),
        entry("Date:", "Date", date, 0, Kind::Date),
        initial,
        kind,
        entry("Bank Name:", "Bank", "@s40"),
        entry("CC #:", "CreditCardNo", "@s25", flag::NoHistory),
        entry("Vin #:", "CreditCardVinNo", "@n3b", flag::NoHistory, Kind::Number),
        entry("Date Expires:", "CreditCardDate", "@s5", flag::NoHistory),
        entry("Authorization #:", "CreditCardAuthorizeNo", "@s8"),
        entry("Order ID:", "CreditCardOrderID", "@s20"),
        entry("Money Order #:", "MoneyOrderNo", "@s20"),
        entry("Check #:", "CheckNo", "@n9b", 0, Kind::Number),
        amount,
    };
    // Index 3 is the opening balance check, after customer, invoice and date. A row put in above
    // it would make this line erase the wrong one.
    if (of == PaymentOf::Invoice) // an invoice's payment is never an opening balance
        l.rows.erase(l.rows.begin() + 3);
    return l;
}

} // namespace

PaymentForm::PaymentForm(data::Context& ctx, errors::ErrorManager& errors, PaymentOf of, int financeState)
    : window::Form(ctx, ctx.Access.Finance, nullptr, errors, config(ctx, of)), ctx_(ctx), of_(of),
      financeState_(financeState)
{
}

bool PaymentForm::findInvoice(std::int32_t no)
{
    return readInvoice(ctx_, no);
}

// The numbers are set after primeNew so that its starting values cannot replace them. For an
// invoice's payment the customer comes from the invoice, since the Customer buffer may hold
// somebody else.
void PaymentForm::priming()
{
    data::Finance& f = ctx_.FIN;
    rules::primeNew(ctx_, f);
    f.CustomerNo = ctx_.CUS.CustomerNo.str();
    if (of_ == PaymentOf::Invoice) {
        f.InvoiceNo = ctx_.INV.InvoiceNo;
        f.CustomerNo = ctx_.INV.CustomerNo.str();
    }
}

// The order of the steps matters: settings before pictures, the row's permission before the
// question, the question before begin(), and the copy of the record before anything is proposed.
bool PaymentForm::open()
{
    readSetUp(ctx_);
    // Kept in the form because the amount is both shown and read back with this picture.
    money_ = moneyPicture(ctx_.SET, data::GLO().CurrencyName.qstr(), 0);
    if (ctx_.GlobalRequest == platform::ChangeRecord) {
        // What the list offers holds here too: a charge is the invoice's own, and
        // a payment of a settled invoice or of a credit memo is only shown.
        HistoryRowActions a;
        if (of_ == PaymentOf::Invoice) {
            // When the ending balance cannot be read the 0 is just a filler: change is then
            // refused, whatever the rule says for a balance of 0.
            const std::optional<double> ending = invoiceEndingBalance(ctx_, ctx_.INV.InvoiceNo);
            const InvoicePaymentActions i = invoicePaymentActions(&ctx_.FIN, ending.value_or(0), financeState_);
            a.change = ending && i.change;
            a.view = i.view;
        } else {
            // A credit memo's row is judged without an invoice, and so is a row whose invoice
            // number is 0 or no longer on file.
            const bool invoice = ctx_.FIN.CreditMemoNo == 0 && findInvoice(ctx_.FIN.InvoiceNo);
            a = historyRowActions(&ctx_.FIN, invoice ? &ctx_.INV : nullptr);
        }
        // The request is cleared and the response set to cancelled, so the caller sees that
        // nothing was saved.
        if (!a.change) {
            ctx_.GlobalRequest = 0;
            ctx_.GlobalResponse = platform::RequestCancelled;
            return false;
        }
        // Viewing is a narrower form of changing: a row marked for view but not for change has
        // already ended the form above.
        if (a.view)
            ctx_.GlobalRequest = platform::ViewRecord;
    }
    // Asked before anything is read for the save, so no transaction can be open.
    const bool firstPayment = of_ == PaymentOf::Invoice && financeState_ == 1;
    // True for a new payment and for the charge of a new invoice that becomes its first payment. A
    // row switched to viewing just above no longer counts as a change, so it gets neither the card
    // question nor a proposal.
    const bool proposed =
        ctx_.GlobalRequest == platform::InsertRecord || (firstPayment && ctx_.GlobalRequest == platform::ChangeRecord);
    const int card = proposed ? askCard() : -1;
    if (!begin())
        return false;
    // The copy is the "before" of the postings. Taken after the proposals it would hide them, and
    // the difference posted would be wrong.
    atOpen_ = ctx_.FIN;
    build(controlTable(datePicture(ctx_.SET, data::GLO().DateName.qstr()), money_, of_));
    // Null until the controls are built; applyRules() and showAmount() test for that.
    amountEntry_ = entry(AmountField);
    okButton()->setText(QStringLiteral("Ok"));
    okButton()->setToolTip(QStringLiteral("Save Customer Finance Information and Return..."));
    entry("CreditCardVinNo")->setValidator(new QIntValidator(0, 999, this));
    const data::Finance& f = ctx_.FIN;
    // An opening balance keeps its amount in AmountDue and a payment in AmountPaid; applyRules()
    // writes them back the same way.
    amount_ = f.InitialBalance ? f.AmountDue : f.AmountPaid;
    if (of_ == PaymentOf::Invoice) {
        // The card pick fills the payment's details first, then the amount is proposed from the
        // invoice.
        if (proposed) {
            proposePayment(ctx_.FIN, ctx_.CUS, card);
            amount_ = invoiceProposal();
        }
        if (request() == platform::ChangeRecord)
            ctx_.FIN.Date = ctx_.world().today(); // a changed payment is made today
        // The payment goes on this list's invoice and no other.
        apply({{QStringLiteral("INVOICENO"), {}, {}, true}});
        control("DisplayPaymentTerms")->setFocus();
    } else if (request() == platform::InsertRecord) {
        // Starting from 0 lets applyRules() propose what is owed as soon as an invoice is named.
        amount_ = 0;
        proposePayment(ctx_.FIN, ctx_.CUS, card);
    } else if (request() == platform::ChangeRecord && !f.InitialBalance) {
        // The invoice a payment was made against stays the one it was made against.
        if (f.InvoiceNo != 0) {
            apply({{QStringLiteral("INVOICENO"), {}, {}, true}});
            control("DisplayPaymentTerms")->setFocus();
        } else {
            apply({{QStringLiteral("INVOICENO"), false}});
        }
        apply({{QStringLiteral("INITIALBALANCE"), false}});
    }
    // Viewing leaves before applyRules(), so the stored row is shown without being recalculated.
    // Masking comes last because loadEntries() would put the full card data back into the entries.
    if (viewOnly()) {
        for (QLineEdit* e : findChildren<QLineEdit*>())
            e->setEnabled(false);
        apply(paymentStates(ctx_.FIN));
        loadEntries();
        showAmount();
        maskCardData();
        return true;
    }
    // applyRules() takes the amount from the entry's text, so the amount has to be in the entry
    // before the rules run. The second showAmount() then shows what they rounded or proposed.
    showAmount();
    applyRules();
    loadEntries();
    showAmount();
    return true;
}

// Returns 0 or 1 for the card picked and -1 for none. A customer without card choices is not asked
// at all, and when there are choices the code needs two of them.
int PaymentForm::askCard() const
{
    const QStringList choices = cardChoices(ctx_.CUS);
    if (choices.isEmpty())
        return -1;
    const CardQuestion asked = cardQuestion(ctx_.CUS, of_ == PaymentOf::Invoice);
    const errors::Message question{errors::caption::ExcuseMe, asked.text, errors::Icon::Question};
    // Modal as every message is, so never while a transaction is open.
    errors::ErrorManager::keepOutOfTransactions(question);
    QMessageBox box(QMessageBox::Question, question.caption, question.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName("CardChoice");
    QPushButton* first = box.addButton(choices[0], QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(choices[1], QMessageBox::AcceptRole);
    QPushButton* none = box.addButton(QStringLiteral("&None"), QMessageBox::RejectRole);
    box.setDefaultButton(asked.noneByDefault ? none : first);
    // Escape and closing the box count as the None button, so both end as -1.
    box.setEscapeButton(none);
    box.exec();
    return box.clickedButton() == first ? 0 : box.clickedButton() == second ? 1 : -1;
}

// The mark is cleared before the rules run, so they decide on the blank kind. The amount is
// written back afterwards because the rules may have changed it.
void PaymentForm::changedControl(const QString& name)
{
    // A payment again: the opening balance's mark is no kind of payment.
    if (name == QLatin1String("INITIALBALANCE") && !ctx_.FIN.InitialBalance &&
        sameKind(ctx_.FIN.DisplayPaymentTerms.qstr(), QStringLiteral("INIBAL")))
        ctx_.FIN.DisplayPaymentTerms = "";
    applyRules();
    showAmount();
}

// Has to bear being run again and again, since opening, each changed control and OK all call it.
// False means the kind was refused and blanked, and validate() then stops the save.
bool PaymentForm::applyRules()
{
    data::Finance& f = ctx_.FIN;
    // Text that cannot be read as a number leaves the last good amount standing.
    if (amountEntry_)
        amount_ = picture::deformat(money_, amountEntry_->text()).value_or(amount_);
    // Naming an invoice proposes what it still owes.
    if (of_ == PaymentOf::Customer && amount_ == 0 && f.InvoiceNo != 0 && findInvoice(f.InvoiceNo))
        amount_ = ctx_.INV.AmountOwed;
    // Rounded to cents before it is copied, so the record and the differences figured from it hold
    // no stray fractions.
    amount_ = picture::round(amount_, 2);
    if (!f.InitialBalance) {
        // Figured from the entry at every event, so naming an invoice after
        // typing the amount still makes it a payment against that invoice.
        f.AmountPaid = amount_;
        // Without an invoice the payment itself is the amount due. With one it is what remains: a
        // total of 100.00 and a payment of 40.00 give 60.00.
        f.AmountDue = f.InvoiceNo == 0 ? amount_ : picture::round(f.InvoiceTotal - amount_, 2);
    } else {
        f.AmountDue = amount_;
        // This mark is what changedControl() looks for when the check is taken off again.
        f.DisplayPaymentTerms = "INIBAL";
    }
    // The kind is blanked and the entries reloaded before the message, so the form already shows
    // the refusal behind it, and the next run of the rules finds nothing to refuse.
    bool refused = false;
    if (f.InvoiceNo != 0 && sameKind(f.DisplayPaymentTerms.qstr(), QStringLiteral("On Account"))) {
        refused = true;
        f.DisplayPaymentTerms = "";
        loadEntries();
        errors_.show(OnAccountText, errors::caption::ExcuseMe);
        control("DisplayPaymentTerms")->setFocus();
    }
    // Comes after the refusal, so the controls' states follow the kind that was kept.
    apply(paymentStates(f));
    if (!f.InitialBalance && !kindDetails(f.DisplayPaymentTerms.qstr()).keepsCard) {
        // A kind without a card keeps none of its data, the check code included.
        f.CreditCardNo = "";
        f.CreditCardDate = "";
        f.CreditCardVinNo = 0;
    }
    return !refused;
}

void PaymentForm::showAmount()
{
    if (amountEntry_)
        amountEntry_->setText(picture::format(money_, amount_).trimmed());
}

// Changes the text shown and leaves the record alone. A later loadEntries() would undo it.
void PaymentForm::maskCardData()
{
    for (const char* f : {"CreditCardNo", "CreditCardDate"})
        if (QLineEdit* e = entry(QString::fromLatin1(f)))
            e->setText(masked(e->text()));
    if (QLineEdit* e = entry(QStringLiteral("CreditCardVinNo")))
        e->setText(maskedCheckCode(e->text()));
}

// Runs the rules once more so that what stands in the amount entry reaches the record before it is
// saved.
bool PaymentForm::validate()
{
    if (!applyRules()) {
        loadEntries();
        showAmount();
        return false;
    }
    data::Finance& f = ctx_.FIN;
    // Taken from the date at each OK, so month and year cannot drift from it.
    f.Month = picture::month(f.Date);
    f.Year = picture::year(f.Date);
    // Placed before the entries are reloaded, because this check can also change the record's
    // total and amount due.
    if (of_ == PaymentOf::Invoice && invoiceRefuses())
        return false;
    loadEntries();
    showAmount();
    return true;
}

// For an invoice with a total of 100.00 and 80.00 owed, an added payment starts at 80.00. A first
// payment starts at 80.00 when the customer's credit is used and at 100.00 when it is not.
double PaymentForm::invoiceProposal() const
{
    const data::Invoice& inv = ctx_.INV;
    if (request() == platform::InsertRecord)
        return inv.AmountOwed;
    // The first payment of a new invoice: all of it, less the credit the customer's own money covers.
    return inv.USECUSTOMERCREDIT ? double(inv.AmountOwed) : double(inv.TotalDue);
}

// True means the operator has been told why and the save must stop. An added payment has no
// earlier state, so the invoice is then judged without one.
bool PaymentForm::invoiceRefuses()
{
    data::Finance& f = ctx_.FIN;
    const data::Invoice& inv = ctx_.INV;
    const data::Finance* before = request() == platform::InsertRecord ? nullptr : &atOpen_;
    if (invoiceZeroed(inv, before)) {
        errors_.show(ZeroedText, WhoopsCaption);
        return true;
    }
    // Read into a list of its own, which leaves the Customer buffer as it was. A blank customer
    // number is refused even if a row answers to it.
    std::vector<data::Customer> found;
    const files::Status st = files::readRange<data::Customer>(ctx_.connection(), data::Customer::CustomerNo_Key.get(),
                                                              {files::Value(f.CustomerNo.str())}, found);
    if (st != files::Status::Ok || found.empty() || f.CustomerNo.empty()) {
        errors_.show(NoCustomerText.arg(f.CustomerNo.qstr().trimmed()), WhoopsCaption);
        return true;
    }
    // applyRules() figured the amount due from the old total, so it is figured again here: a total
    // of 250.00 with 100.00 paid leaves 150.00.
    if (inv.Quotes) {
        // Paid, the quote is an invoice: the payment carries its total.
        f.InvoiceTotal = inv.TotalDue;
        f.AmountDue = picture::round(f.InvoiceTotal - f.AmountPaid, 2);
    }
    return false;
}

bool PaymentForm::write()
{
    // The invoice and the balance go with the payment, and come back with it when it does not commit.
    posting()->writes(ctx_.Access.Invoice).writes(ctx_.Access.Customer);
    // Reset first, so an earlier attempt's result cannot be taken for this one's.
    posted_ = {};
    // The record goes first; without it there is nothing to post.
    if (!Form::write())
        return false;
    const data::Finance* before = request() == platform::InsertRecord ? nullptr : &atOpen_;
    posted_ = of_ == PaymentOf::Invoice ? postInvoicePayment(ctx_, before, ctx_.FIN) : postPayment(ctx_, before, ctx_.FIN);
    // The reason is handed over and false returned, so a payment is not kept without its postings.
    if (!posted_)
        posting()->fail(posted_);
    return bool(posted_);
}

// The row version tells whether the record was read again. If 40.00 was paid at opening and
// another station stored 50.00, the next save passes 50.00 as the earlier amount. An added payment
// has no earlier amount to renew.
void PaymentForm::refused()
{
    // Read again after another station changed it: the next OK moves from what is stored now.
    if (request() == platform::ChangeRecord && ctx_.FIN._rowver != atOpen_._rowver)
        atOpen_ = ctx_.FIN;
    posted_ = {};
}

} // namespace tables

namespace Upd {

namespace {

// A list's delete: the stored row checked against what the list offers, the
// question, then the row and its postings in one transaction.
void deletePayment(data::Context& ctx, errors::ErrorManager& errors, tables::customers::PaymentBook book,
                   int financeState)
{
    using namespace tables::customers;
    // Set before the checks, so each early return already reads as cancelled.
    ctx.GlobalRequest = 0;
    ctx.GlobalResponse = platform::RequestCancelled;
    data::Finance row = ctx.FIN;
    {
        files::FileInUse fin(ctx.Access.Finance);
        if (!fin.ok() || ctx.Access.Finance.tryReget(row._id) != files::Level::Benign) {
            ctx.Access.Finance.report(files::Status::RecordNotFound);
            return;
        }
        // The checks below go by the stored row, since the list may show values that have changed
        // in the meantime.
        row = ctx.FIN;
    }
    if (book == PaymentBook::Invoice) {
        // An ending balance that cannot be read forbids the delete, just as it forbids a change in
        // open().
        const std::optional<double> ending = invoiceEndingBalance(ctx, row.InvoiceNo);
        if (!ending || !invoicePaymentActions(&row, *ending, financeState).remove)
            return;
    } else {
        const bool invoice = row.CreditMemoNo == 0 && tables::readInvoice(ctx, row.InvoiceNo);
        if (!historyRowActions(&row, invoice ? &ctx.INV : nullptr).remove)
            return;
    }
    errors.setProcedureName(book == PaymentBook::Invoice ? QStringLiteral("Upd:InvoiceFinanceHistory")
                                                         : QStringLiteral("Upd:CustomerFinanceHistory"));
    // The question is answered before deleteHistoryRow() starts, so no transaction waits on the
    // operator. Completed is reported when both the answer and the delete succeed.
    if (errors.confirmDelete() && deleteHistoryRow(ctx, row._id, book))
        ctx.GlobalResponse = platform::RequestCompleted;
    errors.setProcedureName(QString());
}

} // namespace

QWidget* CustomerFinanceHistory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    errors::ErrorManager& errors = *data::Library::get().errors();
    if (ctx.GlobalRequest == platform::DeleteRecord) {
        deletePayment(ctx, errors, tables::customers::PaymentBook::Ledger, 0);
        return nullptr;
    }
    auto* form = new tables::PaymentForm(ctx, errors);
    return window::started(form, [form] { return form->open(); });
}

QWidget* InvoiceFinanceHistory(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    errors::ErrorManager& errors = *data::Library::get().errors();
    // The list has already settled the state and passes it on, so GLO:TestData is not consulted
    // here.
    const int state = p.value(tables::FinanceStateParameter).toInt();
    if (ctx.GlobalRequest == platform::DeleteRecord) {
        deletePayment(ctx, errors, tables::customers::PaymentBook::Invoice, state);
        return nullptr;
    }
    auto* form = new tables::PaymentForm(ctx, errors, tables::PaymentOf::Invoice, state);
    return window::started(form, [form] { return form->open(); });
}

} // namespace Upd
