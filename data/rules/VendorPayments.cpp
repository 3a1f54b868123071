/*
 * Posts a vendor payment to the order it names, the vendor's balance and the business expense, as
 * the difference between the row as it was and as it is now. save and remove are whole postings
 * that also write or delete the VenFin row; post and takeBack do only the side effects and run
 * silently inside them. A null before stands for a new row and a null after for a deleted one, so
 * the same code adds, changes and takes back. Records travel through the context's shared buffers,
 * so copies are taken where a buffer is used again.
 */
#include "data/rules/VendorPayments.h"

#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"

#include <string>
#include <vector>

namespace rules {
namespace {

// A row's payment against its order: what it adds to PUR:AmountPaid.
double orderPaid(const data::VenFin* row, files::Int32 orderNo)
{
    return row && row->POrderNo == orderNo ? double(row->AmountPaid) : 0.0;
}

} // namespace

// With an order, a total of 500 and 200 paid give a due of 300. Without one, 200 paid becomes -200
// in both fields, and a second call finds -200 and leaves at once.
void vendorPaymentAmounts(data::VenFin& vef)
{
    if (vef.AmountPaid <= 0)
        return;
    if (vef.POrderNo != 0) {
        vef.AmountDue = picture::cents(vef.AmountTotal - vef.AmountPaid);
    } else {
        vef.AmountPaid = picture::cents(-vef.AmountPaid);
        vef.AmountDue = vef.AmountPaid;
    }
}

double vendorPaymentAmount(const data::VenFin& vef)
{
    // Undoes the sign that a row without an order is stored with: -200 gives 200.
    return picture::cents(vef.POrderNo != 0 ? double(vef.AmountPaid) : -double(vef.AmountPaid));
}

bool orderZeroed(const data::PurOrder& order, const data::VenFin* before)
{
    // The row's own stored payment is added back first: an order that owes 0 because this row paid
    // 200 counts as owing 200, so it is not taken for zeroed.
    return picture::cents(order.AmountOwed + orderPaid(before, order.POrderNo)) <= 0;
}

void fillExpense(data::Account& acc, const data::VenFin& vef, bool isNew)
{
    // Set only for a new record, so a later change of the payment keeps the description that is
    // stored.
    if (isNew)
        acc.Description = QStringLiteral("Payment to %1 Acct #: %2")
                              .arg(vef.Vendor.qstr().trimmed(), vef.AccountNo.qstr().trimmed());
    const double amount = vendorPaymentAmount(vef);
    acc.Date = vef.Date;
    acc.DatePaid = vef.Date;
    acc.Year = picture::year(vef.Date);
    acc.Month = picture::month(vef.Date);
    acc.Category = vef.Category.str();
    acc.AmountPaid = amount;
    acc.AmountDue = amount;
    acc.DisplayPaymentTerms = vef.DisplayPaymentTerms.str();
    acc.MoneyOrderNo = vef.MoneyOrderNo.str();
    acc.CheckNo = vef.CheckNo;
}

VendorPayments::VendorPayments(data::Context& ctx) : ctx_(ctx) {}

files::PostResult VendorPayments::moveOrder(const data::VenFin* before, const data::VenFin* after)
{
    // Each order the row named, or names now, by its own part of the change.
    files::FileManager& orders = ctx_.Access.PurOrder;
    std::vector<files::Int32> named;
    // Two rows name at most two orders, so comparing with the first is enough. Moving a payment of
    // 100 from order 12 to order 15 gives 12 a change of -100 and 15 one of +100.
    for (const data::VenFin* row : {before, after})
        if (row && row->POrderNo != 0 && (named.empty() || named.front() != row->POrderNo))
            named.push_back(row->POrderNo);
    // The caller's order (the order form's, a new order not saved yet) takes
    // what the payment moved, so its save keeps it; other buffers stay as they were.
    data::PurOrder caller = ctx_.PUR;
    for (const files::Int32 no : named) {
        const double paid = picture::cents(orderPaid(after, no) - orderPaid(before, no));
        const bool redate = after && after->POrderNo == no;
        data::PurOrder::table().clear(ctx_.PUR);
        ctx_.PUR.POrderNo = no;
        if (orders.tryFetch(data::PurOrder::POrderNo_Key) != files::Level::Benign) {
            if (orders.status() == files::Status::RecordNotFound)
                continue; // an order that is gone is passed over
            ctx_.PUR = caller;
            return files::failedOn(orders);
        }
        std::vector<std::pair<std::string, double>> change;
        if (paid != 0)
            change = {{"AmountPaid", paid}, {"AmountOwed", -paid}};
        // The changes are amounts to add, so the date goes in as a number of days: a stored 80000
        // and a new 80010 add 10.
        if (redate && paid != 0 && after->Date != ctx_.PUR.DATEPAID)
            change.emplace_back("DATEPAID", double(after->Date) - double(ctx_.PUR.DATEPAID));
        if (!change.empty())
            if (files::PostResult r = addToStored(orders, change); !r) {
                ctx_.PUR = caller;
                return r;
            }
        // The caller holds this same order. What is owed is moved by the payment rather than
        // copied, so a figure the caller has changed and not saved is kept; the row version goes
        // along with the record just read.
        if (caller._id != 0 && caller._id == ctx_.PUR._id) {
            caller.AmountPaid = ctx_.PUR.AmountPaid;
            caller.AmountOwed = picture::cents(caller.AmountOwed - paid);
            caller.DATEPAID = ctx_.PUR.DATEPAID;
            caller._rowver = ctx_.PUR._rowver;
        }
    }
    ctx_.PUR = caller;
    return {};
}

files::PostResult VendorPayments::moveVendor(const data::VenFin* before, const data::VenFin* after)
{
    files::FileManager& vendors = ctx_.Access.Vendor;
    const auto dueOf = [](const data::VenFin* row, const std::string& name) {
        return row && row->Vendor.str() == name ? double(row->AmountDue) : 0.0;
    };
    std::vector<std::string> named;
    for (const data::VenFin* row : {before, after})
        if (row && !row->Vendor.empty() && (named.empty() || named.front() != row->Vendor.str()))
            named.push_back(row->Vendor.str());
    for (const std::string& name : named) {
        // A row that moves to another vendor takes its due out of the old balance and adds it to
        // the new one. An unchanged due under the same vendor gives 0, and the vendor is not even
        // read.
        const double due = picture::cents(dueOf(after, name) - dueOf(before, name));
        if (due == 0)
            continue;
        data::Vendor::table().clear(ctx_.VEN);
        ctx_.VEN.Vendor_ = name;
        if (vendors.tryFetch(data::Vendor::Vendor_Key) != files::Level::Benign) {
            if (vendors.status() == files::Status::RecordNotFound)
                continue;
            return files::failedOn(vendors);
        }
        if (files::PostResult r = addToStored(vendors, {{"Balance", due}}); !r)
            return r;
    }
    return {};
}

files::PostResult VendorPayments::bookExpense(data::VenFin& after)
{
    files::FileManager& accounts = ctx_.Access.Account;
    RunningTotals totals(ctx_);
    if (after.AccRecordNo != 0) {
        data::Account::table().clear(ctx_.ACC);
        ctx_.ACC.RECORDNO = after.AccRecordNo;
        if (accounts.tryFetch(data::Account::RecordNo_Key) == files::Level::Benign) {
            // Kept before fillExpense overwrites the buffer: the totals move from the old figures
            // to the new.
            const data::Account was = ctx_.ACC;
            fillExpense(ctx_.ACC, after, false);
            if (accounts.tryUpdate() != files::Level::Benign)
                return files::failedOn(accounts);
            return totals.move(expenseEntry(was), expenseEntry(ctx_.ACC));
        }
        if (accounts.status() != files::Status::RecordNotFound)
            return files::failedOn(accounts);
        after.AccRecordNo = 0; // deleted since: booked anew below
    }
    // Reached only when no stored expense record is left, so the box and the zero test decide on
    // new bookings alone; an existing record is updated above, even to an amount of 0.
    if (after.DoNotPostBusinessExpense || vendorPaymentAmount(after) == 0)
        return {};
    data::Account::table().clear(ctx_.ACC);
    fillExpense(ctx_.ACC, after, true);
    if (accounts.tryInsert() != files::Level::Benign)
        return files::failedOn(accounts);
    after.AccRecordNo = ctx_.ACC.RECORDNO;
    return totals.add(expenseEntry(ctx_.ACC));
}

files::PostResult VendorPayments::dropExpense(const data::VenFin& row)
{
    if (row.AccRecordNo == 0)
        return {};
    files::FileManager& accounts = ctx_.Access.Account;
    data::Account::table().clear(ctx_.ACC);
    ctx_.ACC.RECORDNO = row.AccRecordNo;
    if (accounts.tryFetch(data::Account::RecordNo_Key) != files::Level::Benign)
        return accounts.status() == files::Status::RecordNotFound ? files::PostResult{} : files::failedOn(accounts);
    // The totals need the record's figures after it is deleted, so they are kept here.
    const data::Account gone = ctx_.ACC;
    if (accounts.tryDeleteRecord() != files::Level::Benign)
        return files::failedOn(accounts);
    return RunningTotals(ctx_).takeOut(expenseEntry(gone));
}

files::PostResult VendorPayments::post(const data::VenFin* before)
{
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(ctx_.Access.PurOrder).writes(ctx_.Access.Vendor).writes(ctx_.Access.Account).writes(ctx_.Access.TotalInv);
    if (!p.begin())
        return p.end();
    // bookExpense gets the live buffer and not this copy, because the record number it sets there
    // has to be in the row that save writes afterwards.
    const data::VenFin after = ctx_.VEF;
    if (p.check(moveOrder(before, &after)) && p.check(moveVendor(before, &after)))
        p.check(bookExpense(ctx_.VEF));
    return p.end();
}

files::PostResult VendorPayments::takeBack(const data::VenFin& row)
{
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(ctx_.Access.PurOrder).writes(ctx_.Access.Vendor).writes(ctx_.Access.Account).writes(ctx_.Access.TotalInv);
    if (p.begin() && p.check(moveOrder(&row, nullptr)) && p.check(moveVendor(&row, nullptr)))
        p.check(dropExpense(row));
    return p.end();
}

files::PostResult VendorPayments::save(const data::VenFin* before)
{
    files::FileManager& file = ctx_.Access.VenFin;
    files::Posting p(ctx_.connection());
    p.writes(file);
    if (!p.begin())
        return p.end();
    // The expense's number goes into the row, so the postings come first and the row is written last.
    if (p.check(post(before)) && (before ? file.tryUpdate() : file.tryInsert()) != files::Level::Benign)
        p.fail(file);
    return p.end();
}

files::PostResult VendorPayments::remove(std::int64_t id)
{
    files::FileManager& file = ctx_.Access.VenFin;
    files::Posting p(ctx_.connection());
    p.writes(file);
    if (!p.begin())
        return p.end();
    // Read again by id, so the stored figures are the ones taken back; after the delete takeBack
    // still finds them in the buffer.
    if (file.tryReget(id) != files::Level::Benign || file.tryDeleteRecord() != files::Level::Benign)
        p.fail(file);
    else
        p.check(takeBack(ctx_.VEF));
    return p.end();
}

} // namespace rules
