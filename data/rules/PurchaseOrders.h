#pragma once

// What a purchase order decides and posts without its window: a line's
// amounts and taxes, the order's totals, what a vendor or customer fills in;
// the stock counters its lines move (place on order, change, take off), and
// the save with its one inverse. The save writes the order's charge row in
// VenFin (the vendor rule of VendorPayments moves the balance by the change
// of its due), the running totals 2, 15, 16 and 22, and the vendor's flags;
// the inverse serves Cancel, delete, void and a dead station's draft.

#include "data/rules/LineReturns.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/Unpost.h"

#include <functional>
#include <string>
#include <vector>

namespace rules {

struct OrderInvoice;

inline constexpr const char* NoOrderDateText = "You must enter a date for the Purchase Order!";
inline constexpr const char* NoOrderCustomerText = "You must enter a Customer for the Purchase Order!";

// The sums the order takes of its lines each time they are read.
struct OrderLineSums {
    double cost = 0; // PUD:AMOUNTCOST
    double discount = 0;
    double tax = 0;
    double gst = 0;
    double countyTax = 0;
    double cityTax = 0;
    files::Int32 count = 0;

    void add(const data::PurDescription& line);
};

// A line's amount, discount and taxes from its quantity and cost, under the
// order's rates and the company's tax system. Returns the amount after the
// discount (0 when no discount applies), which the line form shows.
double orderLineAmounts(data::PurDescription& line, const data::PurOrder& order, const data::Vendor& vendor,
                        const data::SetUp& set);

// The order's totals from its lines: shipping from the vendor (a percentage
// of the total after discount as it stood before), taxes, the total due (to
// 0.01) and what is owed after payments.
void orderTotals(data::PurOrder& order, const OrderLineSums& sums, const data::Vendor& vendor, const data::SetUp& set);

// The vendor's names, shipping, currency and tax rates into the order; the
// sales person when the order has none, the discount while it has none and
// OK was never pressed.
void fillOrderFromVendor(data::PurOrder& order, const data::Vendor& vendor, const data::SetUp& set, bool okPressed);
// The customer of a drop shipment with its ship-to address.
void fillOrderFromCustomer(data::PurOrder& order, const data::Customer& cus);

// The charge row of an order (VenFin): its vendor, date with month and year,
// total, due and paid, and the order's payment terms.
void fillOrderCharge(data::VenFin& vef, const data::PurOrder& order);

// The open edit of one order, as the form keeps it.
struct OrderEdit {
    bool insert = false;
    // The order as it was stored when the form opened a change.
    data::PurOrder atOpen;
};

// The inverse of an order's posting, for the order as given, by the
// convention of Unpost.h. Cancel: its lines give their counters back and go,
// its payments are reversed each on its own vendor, its charge goes. Delete:
// the order and its lines go, with its charge and totals (the form refuses
// it while the order has payments). Void: the order stays, marked void, its
// payment rows and its posted receipts kept.
files::PostResult unpostOrder(data::Context& ctx, const data::PurOrder& order, const Unpost& how);

class PurchaseOrderSave {
public:
    explicit PurchaseOrderSave(data::Context& ctx);

    // The postings of the order in ctx.PUR once its record is written, in a
    // savepoint of the caller's transaction: the charge row written or
    // brought up to date, the running totals moved from the order at open,
    // the vendor marked.
    files::PostResult post(const OrderEdit& edit);
    // The whole save as one transaction: the record's write (the caller's,
    // or an insert or update of ctx.PUR), then the postings.
    // A new drop-shipment order given its drafted invoice saves that invoice
    // first and is written linked to it (running-total category 22 with it).
    using WriteRecord = std::function<bool()>;
    files::PostResult save(const OrderEdit& edit, const WriteRecord& write = {}, const OrderInvoice* invoice = nullptr);
    // The Payment button's step: the charge row written or brought up to
    // date before the payment list opens; one posting, reported on a failure.
    files::PostResult paymentStep(const data::PurOrder& order);
    // Copies the lines of order `from` under the new order in ctx.PUR (dated
    // with it, record numbers from the numbering, NEWITEM cleared), each
    // tracked item going on order. Reports a failure.
    files::PostResult copyLines(files::Int32 from);

private:
    files::PostResult writeCharge(const data::PurOrder& order, bool insertMissing);

    data::Context& ctx_;
};

} // namespace rules
