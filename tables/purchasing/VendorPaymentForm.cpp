/*
 * Adds, changes, shows and deletes payments to a vendor, for either an order's or a vendor's
 * payment list; VendorPaymentOf tells the two apart. Both entry points meet in paymentForm, which
 * deletes without a window or opens the form. The work is done on the thread's shared record
 * buffers, so the caller must have the right order and vendor in them. Opening settles whether the
 * request is allowed, changed controls go through applyRules, and saving validates, posts and then
 * stores the row. The copy in atOpen_ gives the posting the values it moves from.
 */
#include "tables/purchasing/VendorPaymentForm.h"

#include "data/rules/NewRecords.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/window/Rows.h"
#include "data/rules/VendorPayments.h"
#include "tables/common/Pictures.h"
#include "tables/customers/CustomerRules.h"

#include <QLineEdit>
#include <QPushButton>

namespace tables {

using namespace purchasing;

namespace {

const QString FinanceStateParameter = QStringLiteral("financeState");
using window::Kind;
using namespace window::rows;

window::Form::Config config(data::Context& ctx, VendorPaymentOf of)
{
    window::Form::Config c;
    const bool order = of == VendorPaymentOf::Order;
    c.procedure = order ? QStringLiteral("Upd:PurchaseOrderFinanceHistory") : QStringLiteral("Upd:VendorFinanceHistory");
    c.caption = QStringLiteral("Update Records...");
    c.insertTitle = QStringLiteral("Add Finance Information...");
    c.changeTitle = QStringLiteral("Change Finance Information...");
    c.helpPage = order ? QStringLiteral("idh_updpurchaseorderfinance.htm")
                       : QStringLiteral("idh_updvendorfinancehistory.htm");
    c.setUp = &ctx.Access.SetUp;
    // write() depends on this: its postings and the payment row must be kept or undone together.
    c.writeInTransaction = true;
    return c;
}

// The vendor's form has the money order before the category; card data is never put back from the last payment.
window::Layout controlTable(data::Context& ctx, VendorPaymentOf of, const QString& datePic, const QString& money)
{
    const bool order = of == VendorPaymentOf::Order;
    window::Control kind = choice(order ? "Select Purchase Order Payment Method:" : "Select Vendor Payment Method:",
                                  "DisplayPaymentTerms", vendorPaymentKinds(of), window::flag::Editable);
    window::Control category{{}, {}, Kind::Drop, QStringLiteral("Category"), QStringLiteral("Category:")};
    category.flags = window::flag::Editable;
    // Offers only categories of the BUSINESS EXPENSE family. open() puts the same text into the
    // globals for categories added from the box, so the two must stay alike.
    category.source = {&ctx.Access.Category, &data::Category::PreCategoryFull_Key.get(), QStringLiteral("CATEGORYNAME"),
                       QStringLiteral("Upd:SmlCategory"), {}, {files::Value(std::string("BUSINESS EXPENSE"))},
                       QStringLiteral("kind")};
    const window::Control moneyOrder = entry("Money Order #:", "MoneyOrderNo", "@s20");
    window::Layout l;
    l.rows = {
        entry("Vendor #:", "AccountNo", "@s10", window::flag::ReadOnly),
        number("Purchase Order #:", "POrderNo", "@n08b", order ? unsigned(window::flag::ReadOnly) : 0u),
        date("Date:", "Date", datePic),
        check(order ? " Do Not Add Payment to Business Expense." : " Do Not Add Payment To Business Expense.",
              "DoNotPostBusinessExpense"),
        kind,
        entry("Credit Card #:", "CreditCardNo", "@s25", window::flag::NoHistory),
        order ? category : moneyOrder,
        order ? moneyOrder : category,
        number(checkPrompt(ctx.SET), "CheckNo", "@n10b"),
        number("Amount Paid:", "AmountPaid", money),
    };
    return l;
}

} // namespace

VendorPaymentForm::VendorPaymentForm(data::Context& ctx, errors::ErrorManager& errors, VendorPaymentOf of,
                                     int financeState)
    : window::Form(ctx, ctx.Access.VenFin, nullptr, errors, config(ctx, of)), ctx_(ctx), of_(of),
      financeState_(financeState)
{
}

VendorPaymentForm::~VendorPaymentForm()
{
    // The family a category added from the box goes into, while the form is open.
    data::GLO().Category = "";
}

void VendorPaymentForm::priming()
{
    data::VenFin& f = ctx_.VEF;
    // Comes first, so that the values set below are not overwritten by the general defaults.
    rules::primeNew(ctx_, f);
    f.POrderNo = ctx_.PUR.POrderNo;
    f.AccountNo = ctx_.VEN.AccountNo.str();
    f.Vendor = ctx_.VEN.Vendor_.str();
    if (of_ == VendorPaymentOf::Order) {
        f.Category = "Vendor";
        // Starts as payment in full: an order owing 250 opens with 250, which the operator may
        // lower.
        f.AmountPaid = ctx_.PUR.AmountOwed;
    }
}

// Finds the order by its number, where 0 means that the payment names none. The stored row is
// preferred to the thread's buffer, which may be older.
std::optional<data::PurOrder> VendorPaymentForm::namedOrder() const
{
    const std::int32_t no = ctx_.VEF.POrderNo;
    if (no == 0)
        return std::nullopt;
    std::vector<data::PurOrder> found;
    files::readRange<data::PurOrder>(ctx_.connection(), data::PurOrder::POrderNo_Key.get(),
                                     {files::Value(std::int64_t(no))}, found);
    if (!found.empty())
        return found.front();
    // Only the order's list may fall back on the buffer, and only for the same number; in the
    // vendor's list an unknown number gives no order.
    if (of_ == VendorPaymentOf::Order && ctx_.PUR.POrderNo == no)
        return ctx_.PUR;
    return std::nullopt;
}

bool VendorPaymentForm::open()
{
    data::readSetUp(ctx_);
    if (ctx_.GlobalRequest == platform::ChangeRecord) {
        // What the list offers holds here too: a charge with nothing paid is
        // the order's own, and a payment of a settled order is only shown.
        const std::optional<double> balance = vendorPaymentBalance(ctx_, of_);
        const std::optional<data::PurOrder> order = namedOrder();
        // A missing balance goes in as 0 to make the call possible; the next test then refuses it
        // for the order's list, while the vendor's list goes by the change flag alone.
        const VendorPaymentActions a =
            vendorPaymentActions(of_, &ctx_.VEF, balance.value_or(0), financeState_, order ? &*order : nullptr);
        if (!a.change || (of_ == VendorPaymentOf::Order && !balance)) {
            ctx_.GlobalRequest = 0;
            ctx_.GlobalResponse = platform::RequestCancelled;
            return false;
        }
        // Set before begin(), so that the form starts as a view from the outset.
        if (a.view)
            ctx_.GlobalRequest = platform::ViewRecord;
    }
    if (!begin())
        return false;
    // Must sit between begin() and the defaults below: it keeps the payment as it was read, before
    // today's date or a new amount goes into the buffer.
    atOpen_ = ctx_.VEF;
    data::GLO().Category = "BUSINESS EXPENSE";
    build(controlTable(ctx_, of_, tables::datePicture(ctx_.SET, data::GLO().DateName.qstr()),
                       tables::moneyPicture(ctx_.SET, data::GLO().CurrencyName.qstr(), 0)));
    okButton()->setText(QStringLiteral("Ok"));
    okButton()->setToolTip(QStringLiteral("Save Vendor Information and Return..."));
    if (!viewOnly()) {
        // A payment against an order is made today.
        if (ctx_.VEF.POrderNo != 0)
            ctx_.VEF.Date = ctx_.world().today();
        // An existing charge handed over by the order form becomes a payment of all that is owed:
        // a row with 0 paid on an order owing 250 opens with 250.
        if (of_ == VendorPaymentOf::Order && request() == platform::ChangeRecord && financeState_ != 0)
            ctx_.VEF.AmountPaid = ctx_.PUR.AmountOwed;
        applyRules();
    } else {
        // A viewed payment only gets its controls set for its kind; the amount rule is left out so
        // that the figures show as stored.
        apply(vendorKindStates(ctx_.VEF.DisplayPaymentTerms.qstr()));
    }
    loadEntries();
    // Masks the text on screen only, not the buffer. It has to follow loadEntries(), which would
    // put the full number back.
    if (viewOnly())
        if (QLineEdit* card = entry(QStringLiteral("CreditCardNo")))
            card->setText(customers::masked(card->text()));
    focusControl(QStringLiteral("DisplayPaymentTerms"));
    return true;
}

void VendorPaymentForm::applyRules()
{
    rules::vendorPaymentAmounts(ctx_.VEF);
    apply(vendorKindStates(ctx_.VEF.DisplayPaymentTerms.qstr()));
}

void VendorPaymentForm::changedControl(const QString&)
{
    // The entries are refilled only if the rule altered an amount; otherwise what the operator
    // typed is left alone.
    const double paid = ctx_.VEF.AmountPaid, due = ctx_.VEF.AmountDue;
    applyRules();
    if (paid != ctx_.VEF.AmountPaid || due != ctx_.VEF.AmountDue)
        loadEntries();
}

bool VendorPaymentForm::validate()
{
    // Applied once more, so that saving does not rely on a change event having come after the last
    // entry.
    applyRules();
    data::VenFin& f = ctx_.VEF;
    // Month and year are derived from the date at each save, so a payment moved from March to
    // April goes from month 3 to 4.
    f.Month = picture::month(f.Date);
    f.Year = picture::year(f.Date);
    // Null stands for a new payment; otherwise the check also gets the payment as it was at
    // opening. A payment whose order is not found skips the check.
    const data::VenFin* before = request() == platform::InsertRecord ? nullptr : &atOpen_;
    if (const std::optional<data::PurOrder> order = namedOrder(); order && rules::orderZeroed(*order, before)) {
        errors_.show(QString::fromLatin1(rules::OrderZeroedText), QString::fromLatin1(rules::OrderZeroedCaption));
        return false;
    }
    loadEntries();
    return true;
}

// Posts first and stores the row last. For a change the posting has both sides: with 100 raised to
// 150, atOpen_ holds 100 and the buffer 150.
bool VendorPaymentForm::write()
{
    // The order, the balance, the expense and the totals go with the payment, and come back with it.
    posting()->writes(ctx_.Access.PurOrder).writes(ctx_.Access.Vendor).writes(ctx_.Access.Account).writes(
        ctx_.Access.TotalInv);
    // The expense's number goes into the row, so the postings come first.
    const files::PostResult r =
        rules::VendorPayments(ctx_).post(request() == platform::InsertRecord ? nullptr : &atOpen_);
    // A failed posting passes its result to the transaction, and the payment row is not written.
    if (!r) {
        posting()->fail(r);
        return false;
    }
    return Form::write();
}

// A differing _rowver shows that the buffer holds a newer stored row. If it is unchanged, atOpen_
// is kept and the next try starts from the same values.
void VendorPaymentForm::refused()
{
    // Read again after another station changed it: the next OK moves from what is stored now.
    if (request() == platform::ChangeRecord && ctx_.VEF._rowver != atOpen_._rowver)
        atOpen_ = ctx_.VEF;
}

} // namespace tables

namespace Upd {

namespace {

using tables::purchasing::VendorPaymentOf;

// A list's delete: the stored row checked against what the list offers, the
// question, then the row and its postings taken back in one transaction.
void deletePayment(data::Context& ctx, errors::ErrorManager& errors, VendorPaymentOf of, int financeState)
{
    using namespace tables::purchasing;
    // Set to cancelled up front, so that each early return reports it; only a completed removal
    // changes the response.
    ctx.GlobalRequest = 0;
    ctx.GlobalResponse = platform::RequestCancelled;
    const data::VenFin row = ctx.VEF;
    std::vector<data::VenFin> stored;
    // A failed read and an empty result are treated alike: both are reported as a record not
    // found.
    if (files::readRange<data::VenFin>(ctx.connection(), data::VenFin::RecordNo_Key.get(),
                                       {files::Value(std::int64_t(row.RECORDNO))}, stored) != files::Status::Ok ||
        stored.empty()) {
        ctx.Access.VenFin.report(files::Status::RecordNotFound);
        return;
    }
    std::vector<data::PurOrder> order;
    if (stored.front().POrderNo != 0)
        files::readRange<data::PurOrder>(ctx.connection(), data::PurOrder::POrderNo_Key.get(),
                                         {files::Value(std::int64_t(stored.front().POrderNo))}, order);
    const std::optional<double> balance = vendorPaymentBalance(ctx, of);
    // Stricter than open(): without a balance nothing is deleted from either list. A payment that
    // names no order, or one not found, is judged with a null order.
    if (!balance || !vendorPaymentActions(of, &stored.front(), *balance, financeState,
                                          order.empty() ? nullptr : &order.front())
                         .remove)
        return;
    // The name is set for the question and the removal, and cleared afterwards so that later
    // messages do not carry it.
    errors.setProcedureName(of == VendorPaymentOf::Order ? QStringLiteral("Upd:PurchaseOrderFinanceHistory")
                                                         : QStringLiteral("Upd:VendorFinanceHistory"));
    // The removal runs only after a yes, and on the stored row's _id instead of the buffer's.
    if (errors.confirmDelete() && rules::VendorPayments(ctx).remove(stored.front()._id))
        ctx.GlobalResponse = platform::RequestCompleted;
    errors.setProcedureName(QString());
}

// A delete returns no window even when it succeeds, so the caller must read the outcome from
// GlobalResponse.
QWidget* paymentForm(platform::ThreadContext& base, const platform::Parameters& p, VendorPaymentOf of)
{
    data::Context& ctx = data::dataContext(base);
    errors::ErrorManager& errors = *data::Library::get().errors();
    const int state = p.value(tables::FinanceStateParameter).toInt();
    if (ctx.GlobalRequest == platform::DeleteRecord) {
        deletePayment(ctx, errors, of, state);
        return nullptr;
    }
    auto* form = new tables::VendorPaymentForm(ctx, errors, of, state);
    return window::started(form, [form] { return form->open(); });
}

} // namespace

QWidget* PurchaseOrderFinanceHistory(platform::ThreadContext& base, const platform::Parameters& p)
{
    return paymentForm(base, p, VendorPaymentOf::Order);
}

QWidget* VendorFinanceHistory(platform::ThreadContext& base, const platform::Parameters& p)
{
    return paymentForm(base, p, VendorPaymentOf::Vendor);
}

} // namespace Upd
