/*
 * Turns invoices, credit memos, expenses and purchase orders into entries (the category records
 * they belong to plus amounts in cents) and posts the difference between two such entries into
 * TotalInv. The entry builders touch no file; add, takeOut, move, count and moveCount all work
 * through post, and differ in whether they hand it a before entry, an after entry, both or
 * neither. post fetches one category record at a time into ctx.TOT and passes its changes to
 * addToTotals, which adds them to the stored values and puts the sums back in cents. ctx.TOT is
 * shared working space: post and stored both overwrite it, so a caller cannot keep a record there
 * across these calls.
 */
#include "data/rules/RunningTotals.h"
#include "data/rules/TotalsInCents.h"

#include "platform/picture/Picture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

namespace rules {

namespace {

// Every amount field, with its TotalInv name.
constexpr std::pair<const char*, double TotalAmounts::*> amountFields[] = {
    {"COST", &TotalAmounts::COST},
    {"RETAIL", &TotalAmounts::RETAIL},
    {"DISCOUNT", &TotalAmounts::DISCOUNT},
    {"COD", &TotalAmounts::COD},
    {"SHIPPING", &TotalAmounts::SHIPPING},
    {"TAX", &TotalAmounts::TAX},
    {"COUNTYTAX", &TotalAmounts::COUNTYTAX},
    {"CITYTAX", &TotalAmounts::CITYTAX},
    {"LABOR", &TotalAmounts::LABOR},
    {"TOTALDUE", &TotalAmounts::TOTALDUE},
    {"GST", &TotalAmounts::GST},
    {"TOTALCOST", &TotalAmounts::TOTALCOST},
};

// Posted money is in cents, so what is added can be taken out exactly.
TotalAmounts inCents(TotalAmounts a)
{
    for (const auto& f : amountFields)
        a.*f.second = picture::cents(a.*f.second);
    return a;
}

// A null entry belongs nowhere, which lets post ask the same question of before and after when one
// of them is absent.
bool belongs(const TotalsEntry* e, int record)
{
    return e && std::find(e->records.begin(), e->records.end(), record) != e->records.end();
}

} // namespace

files::PostResult addToStored(files::FileManager& f, const std::vector<std::pair<std::string, double>>& amounts)
{
    return f.tryAddTo(amounts) == files::Level::Benign ? files::PostResult{} : files::failedOn(f);
}

// Adding two cent amounts as doubles can leave a tail: 0.1 + 0.2 gives 0.30000000000000004. After
// the relative add, each sum is therefore rounded and stored again, so that taking 0.2 out later
// leaves no residue to build up.
files::PostResult addToTotals(files::FileManager& tot, const std::vector<std::pair<std::string, double>>& amounts)
{
    if (files::PostResult r = addToStored(tot, amounts); !r)
        return r;
    // The sum read back in the same write transaction: no other station
    // wrote in between, so putting it in cents loses nothing of theirs.
    std::vector<std::pair<std::string, files::Value>> rounded;
    for (const auto& [name, amount] : amounts) {
        // Only Real fields are rounded; a name the table lacks or a field of another type is
        // passed over.
        const files::FieldDesc* f = tot.table().field(name);
        if (!f || f->type != files::FieldType::Real)
            continue;
        const files::Value v = f->get(tot.buffer());
        const double* sum = std::get_if<double>(&v);
        // Sums already exact in cents are left out, so the second write happens only when rounding
        // changes something.
        if (sum && picture::cents(*sum) != *sum)
            rounded.emplace_back(name, files::Value(picture::cents(*sum)));
    }
    if (rounded.empty())
        return {};
    return tot.trySetStored(rounded) == files::Level::Benign ? files::PostResult{} : files::failedOn(tot);
}

files::PostResult deleteRow(files::FileManager& file, std::int64_t id)
{
    // The delete acts on the record just read, so it is tried only once the read has succeeded.
    if (file.tryReget(id) != files::Level::Benign || file.tryDeleteRecord() != files::Level::Benign)
        return files::failedOn(file);
    return {};
}

TotalAmounts invoiceAmounts(const data::Invoice& inv, bool codAsCost)
{
    TotalAmounts a;
    a.RETAIL = inv.RETAIL;
    a.DISCOUNT = inv.TOTALDISCOUNT;
    // Either figure lands in the COD total, never both. An entry must be taken out with the same
    // codAsCost it was added with, or the two COD amounts do not cancel.
    a.COD = codAsCost ? inv.COD : inv.COST;
    a.SHIPPING = inv.SHIPPING;
    a.TAX = inv.Tax;
    a.GST = inv.GST;
    a.COUNTYTAX = inv.COUNTYTAX;
    a.CITYTAX = inv.CITYTAX;
    a.LABOR = inv.LABOR;
    a.TOTALDUE = inv.TotalDue;
    return inCents(a);
}

TotalAmounts creditAmounts(const data::Credit& cre)
{
    TotalAmounts a;
    a.COST = cre.COST;
    a.RETAIL = cre.RETAIL;
    a.DISCOUNT = cre.TOTALDISCOUNT;
    a.SHIPPING = cre.SHIPPING;
    a.TAX = cre.TAX;
    a.GST = cre.GST;
    a.COUNTYTAX = cre.COUNTYTAX;
    a.CITYTAX = cre.CITYTAX;
    a.LABOR = cre.LABOR;
    a.TOTALDUE = cre.TotalDue;
    return inCents(a);
}

TotalsEntry invoiceEntry(const data::Invoice& inv, bool codAsCost)
{
    TotalsEntry e{CountedFile::Invoice, {}, invoiceAmounts(inv, codAsCost)};
    // The amounts stay filled in but reach no record, because post asks for membership before it
    // uses them.
    if (inv.VoidInvoice)
        return e;
    // Tested before the optional records, so a quote with a customer number or the recurring flag
    // still reaches none of those.
    if (inv.Quotes) {
        e.records = {totals::Quotes};
        return e;
    }
    e.records.push_back(totals::Invoices);
    const std::pair<bool, int> optional[] = {
        {!inv.CustomerNo.str().empty(), totals::InvoiceCustomerNo},
        {!inv.POnumber.str().empty(), totals::InvoicePOnumber},
        {inv.ReBill != 0, totals::Recurring},
        {!inv.SalesmanNo.str().empty(), totals::InvoiceSalesmanNo},
        {!inv.Company.str().empty(), totals::InvoiceCompany},
        {!inv.LName.str().empty(), totals::InvoiceLName},
    };
    for (const auto& [filled, record] : optional)
        if (filled)
            e.records.push_back(record);
    return e;
}

TotalsEntry creditEntry(const data::Credit& cre)
{
    TotalsEntry e{CountedFile::Credit, {}, creditAmounts(cre)};
    if (cre.VoidCreditMemo)
        return e;
    e.records.push_back(totals::CreditMemos);
    const std::pair<bool, int> optional[] = {
        {!cre.CustomerNo.str().empty(), totals::CreditCustomerNo},
        {!cre.LName.str().empty(), totals::CreditLName},
        {!cre.Company.str().empty(), totals::CreditCompany},
        {!cre.SalesmanNo.str().empty(), totals::CreditSalesmanNo},
    };
    for (const auto& [filled, record] : optional)
        if (filled)
            e.records.push_back(record);
    return e;
}

TotalsEntry expenseEntry(const data::Account& acc)
{
    TotalsEntry e{CountedFile::Account, {totals::BusinessExpenses}, {}};
    e.amounts.TOTALCOST = acc.AmountPaid;
    // With 100 due and 30 paid, 70 goes into TOTALDUE and 30 into TOTALCOST; paying more than is
    // due makes the share of TOTALDUE negative.
    e.amounts.TOTALDUE = acc.AmountDue - acc.AmountPaid;
    e.amounts.RETAIL = acc.AmountWOTax;
    e.amounts.TAX = acc.AmountTax;
    e.amounts = inCents(e.amounts);
    return e;
}

TotalsEntry orderEntry(const data::PurOrder& order)
{
    TotalsEntry e{CountedFile::PurOrder, {}, {}};
    e.amounts.COST = order.COST;
    e.amounts.DISCOUNT = order.DISCOUNTAMOUNT;
    e.amounts.TAX = order.TAX;
    e.amounts.COUNTYTAX = order.COUNTYTAX;
    e.amounts.CITYTAX = order.CITYTAX;
    e.amounts.GST = order.GST;
    e.amounts.SHIPPING = order.SHIPPING;
    e.amounts.TOTALDUE = order.TOTALDUE;
    e.amounts = inCents(e.amounts);
    if (order.VoidPurchaseOrder)
        return e;
    e.records.push_back(totals::PurchaseOrders);
    if (!order.CustomerLName.empty())
        e.records.push_back(totals::OrderCustomerLName);
    if (!order.SalesmanNo.empty())
        e.records.push_back(totals::OrderSalesmanNo);
    if (order.InvoiceNo != 0)
        e.records.push_back(totals::OrdersWithInvoice);
    return e;
}

// The lists are built once and live until the program ends, so the returned reference stays valid.
// CheckBook is in none of them, so no count made here touches it.
const std::vector<int>& countedRecords(CountedFile f)
{
    static const std::vector<int> invoice{totals::Invoices,       totals::InvoiceCustomerNo, totals::InvoicePOnumber,
                                          totals::Quotes,         totals::Recurring,         totals::InvoiceSalesmanNo,
                                          totals::InvoiceCompany, totals::InvoiceLName};
    static const std::vector<int> credit{totals::CreditMemos, totals::CreditCustomerNo, totals::CreditLName,
                                         totals::CreditCompany, totals::CreditSalesmanNo};
    static const std::vector<int> account{totals::BusinessExpenses};
    static const std::vector<int> customer{totals::Customers};
    static const std::vector<int> vendor{totals::Vendors};
    static const std::vector<int> stock{totals::StockItems};
    static const std::vector<int> order{totals::PurchaseOrders, totals::OrderCustomerLName, totals::OrderSalesmanNo,
                                        totals::OrdersWithInvoice};
    switch (f) {
    case CountedFile::Invoice:
        return invoice;
    case CountedFile::Credit:
        return credit;
    case CountedFile::Account:
        return account;
    case CountedFile::Customer:
        return customer;
    case CountedFile::Vendor:
        return vendor;
    case CountedFile::PurOrder:
        return order;
    case CountedFile::Stock:
        break;
    }
    return stock;
}

RunningTotals::RunningTotals(data::Context& ctx) : ctx_(ctx) {}

files::PostResult RunningTotals::add(const TotalsEntry& doc)
{
    return post(nullptr, &doc, doc.file, false);
}

files::PostResult RunningTotals::takeOut(const TotalsEntry& doc)
{
    return post(&doc, nullptr, doc.file, false);
}

files::PostResult RunningTotals::move(const TotalsEntry& before, const TotalsEntry& after)
{
    // post takes a single file for its counts, so two entries of different files are turned down
    // before anything is written.
    if (before.file != after.file)
        return {&ctx_.Access.TotalInv, files::Status::FileSystem};
    return post(&before, &after, after.file, false);
}

files::PostResult RunningTotals::count(CountedFile f)
{
    return post(nullptr, nullptr, f, true);
}

std::optional<std::int32_t> RunningTotals::storedCount(int record)
{
    // An empty result means the record could not be read, which differs from a stored count of 0.
    const std::optional<data::TotalInv> t = stored(record);
    return t ? std::optional<std::int32_t>(std::int32_t(t->TotalItems)) : std::nullopt;
}

std::optional<data::TotalInv> RunningTotals::stored(int record)
{
    files::FileInUse totals(ctx_.Access.TotalInv);
    // The buffer is cleared before the key is set, so nothing of an earlier record remains in it
    // if the fetch fails.
    ctx_.Access.TotalInv.table().clear(ctx_.TOT);
    ctx_.TOT.RecordNo = record;
    if (!totals.ok() || ctx_.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key) != files::Level::Benign)
        return std::nullopt;
    return ctx_.TOT;
}

bool deleteCounted(data::Context& ctx, files::FileManager& file, CountedFile f, const std::function<bool()>& remove)
{
    files::Posting p(ctx.connection());
    p.writes(file);
    if (p.begin()) {
        // The delete comes first and the count moves only if it succeeded; a failure of either
        // fails the whole posting.
        if (!remove())
            p.fail(file);
        else
            p.check(RunningTotals(ctx).moveCount(f, -1));
    }
    return bool(p.end()) && p.ok();
}

files::PostResult RunningTotals::moveCount(CountedFile f, int by)
{
    // An entry without records or amounts: post looks only at whether it is given as before or
    // after, so the counts move and no money does. Only the sign of by matters, and 0 opens no
    // posting.
    TotalsEntry none{f, {}, {}};
    if (by > 0)
        return post(nullptr, &none, f, false);
    if (by < 0)
        return post(&none, nullptr, f, false);
    return {};
}

files::FileManager& RunningTotals::countedFile(CountedFile f)
{
    switch (f) {
    case CountedFile::Invoice:
        return ctx_.Access.Invoice;
    case CountedFile::Credit:
        return ctx_.Access.Credit;
    case CountedFile::Account:
        return ctx_.Access.Account;
    case CountedFile::Customer:
        return ctx_.Access.Customer;
    case CountedFile::Vendor:
        return ctx_.Access.Vendor;
    case CountedFile::PurOrder:
        return ctx_.Access.PurOrder;
    case CountedFile::Stock:
        break;
    }
    return ctx_.Access.Stock;
}

// Does the work of every posting. With recount the counts are set to the file's number of records;
// otherwise they move by the difference between having an after and having a before.
files::PostResult RunningTotals::post(const TotalsEntry* before, const TotalsEntry* after, CountedFile f, bool recount)
{
    files::FileManager& tot = ctx_.Access.TotalInv;
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    files::FileManager& counted = countedFile(f);
    p.writes(tot).writes(counted);
    if (!p.begin())
        return p.end();
    // Read after begin, so the number belongs to the same transaction as the counts written from
    // it.
    const auto items = recount ? files::Int32(counted.records()) : 0;
    // A relative count: one more for a document added, one less for one taken out.
    const int countChange = (after && !before) - (before && !after);

    const std::vector<int>& countsFile = countedRecords(f);
    const auto isCounted = [&](int record) {
        return std::find(countsFile.begin(), countsFile.end(), record) != countsFile.end();
    };
    // Starts from every record that counts the file, then joins those of both entries. Adding a
    // quote thus raises TotalItems in all eight invoice records, while its amounts go into record
    // 6 alone.
    std::vector<int> records = countsFile;
    for (const TotalsEntry* e : {before, after})
        if (e)
            records.insert(records.end(), e->records.begin(), e->records.end());
    // An invoice's own records are already in the counted list, so without removing duplicates,
    // which needs the sort, its amounts would be posted twice.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());

    for (int record : records) {
        ctx_.TOT = data::TotalInv{};
        ctx_.TOT.RecordNo = files::UInt8(record);
        if (tot.tryFetch(data::TotalInv::RecordNo_Key) != files::Level::Benign) {
            // Only a missing record is skipped; any other read failure ends the posting and undoes
            // the records already changed.
            if (tot.status() == files::Status::RecordNotFound)
                continue;
            return p.fail(tot);
        }
        std::vector<std::pair<std::string, double>> change;
        if (!recount && countChange != 0 && isCounted(record))
            change.emplace_back("TotalItems", countChange);
        for (const auto& [name, member] : amountFields) {
            // A quote of 50 saved as an invoice of 50 gives -50 in record 6 and +50 in record 1.
            // An invoice going from 100 to 120 gives +20 in each record it stays in.
            double d = (belongs(after, record) ? after->amounts.*member : 0) -
                       (belongs(before, record) ? before->amounts.*member : 0);
            // Subtracting doubles can miss the cent, as 0.3 - 0.1 gives 0.19999999999999998, so
            // the difference is rounded before it is tested and posted. Fields that did not change
            // are left out.
            if (picture::cents(d) != 0)
                change.emplace_back(name, picture::cents(d));
        }
        if (!change.empty()) {
            if (!p.check(addToTotals(tot, change)))
                return p.end();
        }
        // A recount has no entries, so change is empty and TOT still holds the record as fetched.
        // The count is written as an absolute value, and only when it differs.
        if (recount && ctx_.TOT.TotalItems != items) {
            ctx_.TOT.TotalItems = items;
            if (tot.tryUpdate() != files::Level::Benign)
                return p.fail(tot);
        }
    }
    return p.end();
}

} // namespace rules
