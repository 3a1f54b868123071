#pragma once

// Payments to vendors (VenFin records) and what each posts, in one
// transaction with the record: the purchase order's amount paid and owed,
// the vendor's balance, the business expense (Account) record the payment
// books as paid and, through that expense, running total 17. Every figure
// moves relative to what is stored, by the difference a change makes: a
// vendor's rows sum to its balance (each row moves VEN:Balance by the change
// of its VEF:AmountDue), an order's payments to its amount paid. Running
// total 18 (the check book) is never touched.

#include "data/rules/RunningTotals.h"

#include <QString>

namespace rules {

inline constexpr const char* OrderZeroedCaption = "Whoops!...";
inline constexpr const char* OrderZeroedText = "You are trying to update an Purchase Order already Zeroed out!";

// The amount rule, after every event: with an order, due = total - paid;
// without one a positive amount is stored negated, as paid and as due (and
// stays so, since only a positive amount is turned).
void vendorPaymentAmounts(data::VenFin& vef);

// The amount of money a row pays out (positive, whichever sign it is stored with).
double vendorPaymentAmount(const data::VenFin& vef);

// The order owes nothing without this payment (`before`: as stored, none for a new one).
bool orderZeroed(const data::PurOrder& order, const data::VenFin* before);

// The expense record a payment books: "Payment to <vendor> Acct #: <account>",
// its date, month, year, category, kind, money-order and check numbers, the
// amount paid and due (paid in full on the payment's day).
void fillExpense(data::Account& acc, const data::VenFin& vef, bool isNew);

class VendorPayments {
public:
    explicit VendorPayments(data::Context& ctx);

    // The postings of a row from `before` (none: a new row) to the row in
    // ctx.VEF (written by the caller in the same transaction). Books or
    // changes its expense record (the record number goes into ctx.VEF, which
    // the caller writes after) unless "Do Not Add Payment to Business Expense"
    // is set for a new one; a set box never removes one booked before.
    files::PostResult post(const data::VenFin* before);
    // The postings of a deleted row taken back: its payment out of the order,
    // its due out of the vendor's balance, its expense record deleted and out of total 17.
    files::PostResult takeBack(const data::VenFin& row);

    // A whole save as one posting: the row written (insert or update of ctx.VEF)
    // with its postings; reported once on a failure, everything as before.
    files::PostResult save(const data::VenFin* before);
    // A list's delete: the stored row with this id deleted and taken back, as one posting.
    files::PostResult remove(std::int64_t id);

private:
    files::PostResult moveOrder(const data::VenFin* before, const data::VenFin* after);
    files::PostResult moveVendor(const data::VenFin* before, const data::VenFin* after);
    files::PostResult bookExpense(data::VenFin& after);
    files::PostResult dropExpense(const data::VenFin& row);

    data::Context& ctx_;
};

} // namespace rules
