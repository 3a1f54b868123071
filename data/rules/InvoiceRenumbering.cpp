/*
 * Gives a set of invoices consecutive new numbers and carries each change through to the records
 * that refer to the invoice by number. collect() builds the list, plan() turns it into units
 * ordered so that a number is vacated before it is wanted, and keepPlan() stores the list before
 * anything moves. step() then takes one unit at a time through moveOne() or moveRing(), which both
 * leave the rewriting to move(). A moved unit leaves the stored plan in the posting of its move,
 * so an interrupted pass resumes with the rest. A PostResult reads as true when nothing failed;
 * the tests on failure depend on that.
 */
#include "data/rules/InvoiceRenumbering.h"

#include "data/RunMarks.h"
#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/world/KillPoint.h"
#include "data/rules/Recurring.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/StockBooking.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>

namespace rules {

namespace {

// The mark and the notes of the plan are stored under this name, so a plan left by a killed pass
// is found again only while the name stays the same.
const QString RunName = QString::fromLatin1(data::runs::Renumbering);
// Planned numbers are 64-bit so that counting up cannot wrap. One above this limit does not fit
// the number field, and its invoice keeps the number it has.
constexpr std::int64_t HighestNo = std::numeric_limits<files::Int32>::max();

// Stores the file's current buffer. After false the caller must stop and fail its posting with
// what is in failure.
bool written(files::FileManager& f, files::PostResult& failure)
{
    if (f.tryUpdate() == files::Level::Benign)
        return true;
    failure = files::failedOn(f);
    return false;
}

// Sets the number field of each record that carries the old number.
template <class R, class Field>
bool renumbered(files::FileManager& f, R& buffer, const std::vector<R>& rows, Field field, files::Int32 to,
                files::PostResult& failure)
{
    // Assigning the whole row brings its row identity into the file's buffer, so the update lands
    // on that row and only the number differs.
    for (const R& row : rows) {
        buffer = row;
        buffer.*field = to;
        if (!written(f, failure))
            return false;
    }
    return true;
}

} // namespace

InvoiceRenumbering::InvoiceRenumbering(data::Context& ctx, files::Int32 start) : ctx_(ctx), start_(start) {}

bool InvoiceRenumbering::collect()
{
    invoices_.clear();
    // An unfinished pass comes first: some of its invoices may have moved already, and counting
    // afresh from start_ need not end where that pass was heading.
    if (data::unfinishedRun(ctx_.connection(), RunName))
        return resume();
    files::View v(ctx_.connection(), data::Invoice::table(), &data::Invoice::InvoiceRebill_Key.get());
    v.setRange({files::Value(std::int64_t(0))});
    data::Invoice inv;
    files::Status st;
    // The place in the list decides the number: with start 1000 the third invoice read gets 1000 +
    // 2 = 1002. The row id is kept because it stays the same when the number changes.
    while ((st = v.next(inv)) == files::Status::Ok)
        invoices_.push_back({inv.InvoiceNo, std::int64_t(start_) + std::int64_t(invoices_.size()), inv._id});
    // RecordNotFound is the ordinary end of the range. After any other status the list may be
    // incomplete, so it is dropped rather than numbered in part.
    if (st != files::Status::RecordNotFound) {
        invoices_.clear();
        ctx_.Access.Invoice.note(st);
        result_ = files::failedOn(ctx_.Access.Invoice);
        return false;
    }
    plan();
    return keepPlan();
}

// Writes the mark and one note per invoice in one transaction, so a plan is found whole or not at
// all. An empty pass leaves no mark, since no last step would come to clear it.
bool InvoiceRenumbering::keepPlan()
{
    if (invoices_.empty())
        return true;
    files::Connection& conn = ctx_.connection();
    files::Transaction t(conn);
    bool ok = t.ok() && data::markRun(conn, {RunName, QStringLiteral("start=%1").arg(start_), 0, {}}, nullptr);
    for (const NewInvoiceNo& x : invoices_)
        ok = ok && data::noteDone(conn, RunName, x.id, x.to);
    // Without a stored plan no move may start: with both lists empty atEnd() is true at once, even
    // if the caller goes on to step().
    if (!ok || t.commit() != files::Status::Ok) {
        invoices_.clear();
        units_.clear();
        ctx_.Access.Invoice.note(files::Status::FileSystem);
        result_ = files::failedOn(ctx_.Access.Invoice);
        return false;
    }
    platform::killPoint("renumbering.planned");
    return true;
}

// The plan a killed pass left: each invoice still on it, under the number it has now.
bool InvoiceRenumbering::resume()
{
    files::FileManager& invoices = ctx_.Access.Invoice;
    files::FileInUse use(invoices);
    if (!use.ok()) {
        result_ = files::failedOn(invoices);
        return false;
    }
    // Notes go by row id, so an invoice is found whatever its number is now. Planning again from
    // the current numbers gives a valid order for those that are left.
    for (const auto& [id, to] : data::notes(ctx_.connection(), RunName)) {
        if (invoices.tryReget(id) != files::Level::Benign) {
            // An invoice deleted since the plan was made is passed over. The others keep the
            // numbers planned for them, so its number stays unused.
            if (invoices.status() == files::Status::RecordNotFound)
                continue;
            invoices_.clear();
            result_ = files::failedOn(invoices);
            return false;
        }
        invoices_.push_back({ctx_.INV.InvoiceNo, to, id});
    }
    plan();
    // Either the earlier pass stopped between its last move and clearing the mark, or all that was
    // left has been deleted. No step() will follow to clear the mark, so it is done here.
    if (invoices_.empty())
        endOfPass();
    return true;
}

// Sharing the posting with the move means a note disappears exactly when the move is stored. A
// single invoice that is held loses its note too, so a resumed pass does not try it again.
files::PostResult InvoiceRenumbering::unplanned(const std::vector<std::size_t>& unit)
{
    for (std::size_t i : unit)
        if (!data::forgetNote(ctx_.connection(), RunName, invoices_[i].id)) {
            ctx_.Access.Invoice.note(files::Status::FileSystem);
            return files::failedOn(ctx_.Access.Invoice);
        }
    return {};
}

void InvoiceRenumbering::endOfPass()
{
    data::clearRun(ctx_.connection(), RunName, nullptr);
}

// Each invoice needs at most the one invoice of the pass that holds its new
// number to move first, and is needed by at most one: the moves form chains,
// made from their far end, and rings.
void InvoiceRenumbering::plan()
{
    const std::size_t n = invoices_.size();
    std::unordered_map<files::Int32, std::size_t> holder;
    for (std::size_t i = 0; i < n; ++i)
        holder.emplace(invoices_[i].from, i);
    // The invoice that must move before i: the one holding i's new number. There is none when i
    // stays as it is, when its number is too high for the cast below, or when nobody in the pass
    // has that number. A holder outside the pass is found only by move().
    auto first = [&](std::size_t i) -> std::optional<std::size_t> {
        const NewInvoiceNo& x = invoices_[i];
        if (x.to == x.from || x.to > HighestNo)
            return std::nullopt;
        const auto at = holder.find(files::Int32(x.to));
        return at == holder.end() ? std::nullopt : std::optional<std::size_t>(at->second);
    };
    units_.clear();
    kept_.assign(n, false);
    std::vector<bool> planned(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (planned[i])
            continue;
        std::vector<std::size_t> chain{i};
        bool ring = false;
        // No two invoices want the same number, so the walk can only end, return to i or meet an
        // invoice already planned. In the last case that invoice's unit stands earlier in units_,
        // and the chain need go no further.
        for (std::optional<std::size_t> d = first(i); d && !planned[*d]; d = first(*d)) {
            if (*d == i) {
                ring = true;
                break;
            }
            chain.push_back(*d);
        }
        for (std::size_t c : chain)
            planned[c] = true;
        // A ring stays one unit in walking order, as moveRing() expects; a chain is split into
        // single units from its far end. With start 100 and invoices 105, 100, the units are 100
        // to 101, then 105 to 100. With 102, 101, 100 the first and last want each other's numbers
        // and form a ring.
        if (ring)
            units_.push_back(chain);
        else
            for (auto c = chain.rbegin(); c != chain.rend(); ++c)
                units_.push_back({*c});
    }
    next_ = 0;
    taken_ = 0;
    lastGiven_ = 0;
}

std::vector<NewInvoiceNo> InvoiceRenumbering::kept() const
{
    std::vector<NewInvoiceNo> out;
    for (std::size_t i = 0; i < invoices_.size(); ++i)
        if (kept_[i])
            out.push_back(invoices_[i]);
    return out;
}

namespace {
// Names each file whose buffer move() goes through; a file added there belongs here too.
files::Posting& renumberingFiles(files::Posting& p, data::Context& ctx)
{
    for (files::FileManager* f : {&ctx.Access.Invoice, &ctx.Access.Description, &ctx.Access.Finance,
                                  &ctx.Access.Credit, &ctx.Access.PurOrder, &ctx.Access.SerialNo,
                                  &ctx.Access.TagFile_})
        p.walks(*f);
    return p;
}
} // namespace

files::PostResult InvoiceRenumbering::step()
{
    if (atEnd())
        return {};
    const std::vector<std::size_t>& unit = units_[next_];
    // A failed unit leaves next_ where it is, so the next call tries the same unit again.
    files::PostResult r = unit.size() > 1 ? moveRing(unit) : moveOne(unit.front());
    if (!r)
        return r;
    ++next_;
    taken_ += unit.size();
    platform::killPoint("renumbering.moved");
    if (atEnd())
        endOfPass();
    return {};
}

files::PostResult InvoiceRenumbering::moveOne(std::size_t i)
{
    const NewInvoiceNo& x = invoices_[i];
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    renumberingFiles(p, ctx_);
    if (!p.begin())
        return p.end();
    Moved m = Moved::Done;
    files::PostResult failure;
    // With start 2147483646 the third invoice would get 2147483648, one past the limit, and is
    // held without a look at the files. An invoice already on its right number needs no writes but
    // still counts for lastGiven_.
    if (x.to > HighestNo)
        m = Moved::Held;
    else if (x.to != x.from)
        m = move(x.from, files::Int32(x.to), failure);
    // move() returns Held only before its first successful write, so this posting can still be
    // kept to take the invoice off the plan.
    if (m == Moved::Failed)
        p.fail(failure);
    else
        p.check(unplanned({i}));
    const files::PostResult r = p.end();
    if (!r)
        return r;
    if (m == Moved::Held)
        kept_[i] = true;
    else
        lastGiven_ = std::max(lastGiven_, x.to);
    return {};
}

// The first of the ring goes aside to a free number, the others each take
// the number the one after them left, and the first then takes its own.
files::PostResult InvoiceRenumbering::moveRing(const std::vector<std::size_t>& ring)
{
    files::PostResult failure;
    const files::Int32 aside = freeNumber(failure);
    if (!failure)
        return failure;
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    renumberingFiles(p, ctx_);
    if (!p.begin())
        return p.end();
    const NewInvoiceNo& head = invoices_[ring.front()];
    // Without a free number the ring cannot be opened, and its invoices keep their numbers.
    Moved m = aside ? move(head.from, aside, failure) : Moved::Held;
    // Each invoice in the ring wants the number of the one after it, and the last wants the
    // head's, so going backwards each target has just been left. For 102 to 100 and 100 to 102,
    // with 103 free, the moves are 102 to 103, 100 to 102, 103 to 100.
    for (std::size_t k = ring.size() - 1; k > 0 && m == Moved::Done; --k)
        m = move(invoices_[ring[k]].from, files::Int32(invoices_[ring[k]].to), failure);
    if (m == Moved::Done)
        m = move(aside, files::Int32(head.to), failure);
    // Unlike in moveOne(), Held may come after part of the ring has moved, so the posting is
    // refused to undo those moves. The ring keeps its numbers as a whole or changes them as a
    // whole.
    if (m == Moved::Failed)
        p.fail(failure);
    else if (m == Moved::Held)
        p.refuse();
    else
        p.check(unplanned(ring));
    const files::PostResult r = p.end();
    if (!r)
        return r;
    for (std::size_t i : ring) {
        if (m == Moved::Held)
            kept_[i] = true;
        else
            lastGiven_ = std::max(lastGiven_, invoices_[i].to);
    }
    return {};
}

// One above every invoice number in use, by the invoices or their records,
// and above the numbers of the pass; 0 when there is none.
files::Int32 InvoiceRenumbering::freeNumber(files::PostResult& failure)
{
    std::int64_t high = std::int64_t(start_) + std::int64_t(invoices_.size()) - 1;
    auto highest = [&](files::FileManager& f, const files::KeyRef& key, const auto& field, auto record) {
        files::View v(ctx_.connection(), f.table(), &key.get());
        v.setDrafts(files::Drafts::OwnStation);
        // The last entry of the key carries the file's highest number; an empty file leaves high
        // as it is.
        v.toEnd();
        const files::Status st = v.previous(record);
        if (st == files::Status::Ok)
            high = std::max<std::int64_t>(high, record.*field);
        else if (st != files::Status::RecordNotFound) {
            f.note(st);
            failure = files::failedOn(f);
        }
    };
    highest(ctx_.Access.Invoice, data::Invoice::InvoiceNo_Key, &data::Invoice::InvoiceNo, data::Invoice{});
    highest(ctx_.Access.Description, data::Description::Invoice_Key, &data::Description::InvoiceNo,
            data::Description{});
    highest(ctx_.Access.Finance, data::Finance::InvoiceNo_Key, &data::Finance::InvoiceNo, data::Finance{});
    highest(ctx_.Access.Credit, data::Credit::Invoice_Key, &data::Credit::INVOICENO, data::Credit{});
    highest(ctx_.Access.PurOrder, data::PurOrder::InvoiceNo_Key, &data::PurOrder::InvoiceNo, data::PurOrder{});
    // A highest number of 500 gives 501. At the upper limit nothing is left above, and 0 tells
    // moveRing() so.
    return high < HighestNo ? files::Int32(high + 1) : 0;
}

// Records of a removed invoice that still carry the number: an invoice given
// it would take them over.
bool InvoiceRenumbering::carried(files::Int32 no, files::PostResult& failure)
{
    // The search stops at the first file that has such a record or fails. A failed read also ends
    // in false, so the caller must look at failure before taking false as an answer.
    bool any = false;
    auto look = [&](files::FileManager& f, const files::KeyRef& key, auto rows) {
        if (any || !failure)
            return;
        failure = rowsOf(f, key, no, rows);
        any = failure && !rows.empty();
    };
    look(ctx_.Access.Description, data::Description::Invoice_Key, std::vector<data::Description>{});
    look(ctx_.Access.Finance, data::Finance::InvoiceNo_Key, std::vector<data::Finance>{});
    look(ctx_.Access.Credit, data::Credit::Invoice_Key, std::vector<data::Credit>{});
    look(ctx_.Access.PurOrder, data::PurOrder::InvoiceNo_Key, std::vector<data::PurOrder>{});
    return any;
}

// Works inside the caller's posting and through the shared buffers: the target is shown to be
// free, the dependent rows are read, the invoice itself is updated, then the rest follows. After
// Failed some writes may already stand, so the caller has to fail the posting.
InvoiceRenumbering::Moved InvoiceRenumbering::move(files::Int32 from, files::Int32 to, files::PostResult& failure)
{
    files::FileManager& invoices = ctx_.Access.Invoice;
    data::Invoice& inv = ctx_.INV;
    invoices.table().clear(inv);
    inv.InvoiceNo = to;
    if (invoices.tryFetch(data::Invoice::InvoiceNo_Key) == files::Level::Benign)
        return Moved::Held;
    if (invoices.status() != files::Status::RecordNotFound) {
        failure = files::failedOn(invoices);
        return Moved::Failed;
    }
    if (carried(to, failure))
        return Moved::Held;
    if (!failure)
        return Moved::Failed;

    // Read in full before the first write, because an update moves a row to another place in the
    // very key it is found by.
    std::vector<data::Description> lines;
    std::vector<data::Finance> finance;
    std::vector<data::Credit> memos;
    std::vector<data::PurOrder> orders;
    if (!(failure = rowsOf(ctx_.Access.Description, data::Description::Invoice_Key, from, lines)) ||
        !(failure = rowsOf(ctx_.Access.Finance, data::Finance::InvoiceNo_Key, from, finance)) ||
        !(failure = rowsOf(ctx_.Access.Credit, data::Credit::Invoice_Key, from, memos)) ||
        !(failure = rowsOf(ctx_.Access.PurOrder, data::PurOrder::InvoiceNo_Key, from, orders)))
        return Moved::Failed;

    // The lookup of the new number cleared this buffer, so the invoice is fetched under its old
    // number; the update needs the whole record.
    invoices.table().clear(inv);
    inv.InvoiceNo = from;
    if (invoices.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign) {
        failure = files::failedOn(invoices);
        return Moved::Failed;
    }
    inv.InvoiceNo = to;
    if (invoices.tryUpdate() != files::Level::Benign) {
        // Another station's draft holds it: the key says so only now.
        if (invoices.status() == files::Status::DupKey)
            return Moved::Held;
        failure = files::failedOn(invoices);
        return Moved::Failed;
    }
    if (!renumbered(ctx_.Access.Description, ctx_.DEC, lines, &data::Description::InvoiceNo, to, failure) ||
        !renumbered(ctx_.Access.Finance, ctx_.FIN, finance, &data::Finance::InvoiceNo, to, failure) ||
        !renumbered(ctx_.Access.Credit, ctx_.CRE, memos, &data::Credit::INVOICENO, to, failure) ||
        !renumbered(ctx_.Access.PurOrder, ctx_.PUR, orders, &data::PurOrder::InvoiceNo, to, failure))
        return Moved::Failed;

    // The serial numbers sold on the lines name the invoice too.
    files::FileManager& serials = ctx_.Access.SerialNo;
    data::SerialNo& sen = ctx_.SEN;
    for (const data::Description& line : lines) {
        if (line.StockNo.empty())
            continue;
        for (const std::string& number : lineSerialNumbers(line)) {
            serials.table().clear(sen);
            sen.STOCKNO = line.StockNo;
            sen.SERIALNO = number;
            if (serials.tryFetch(data::SerialNo::StockNo_Key) != files::Level::Benign) {
                if (serials.status() == files::Status::RecordNotFound)
                    continue;
                failure = files::failedOn(serials);
                return Moved::Failed;
            }
            // A serial number that names another invoice by now, or none, is not this invoice's to
            // change.
            if (sen.INVOICENO != from)
                continue;
            sen.INVOICENO = to;
            if (!written(serials, failure))
                return Moved::Failed;
        }
    }

    // Its tag: one left on the new number by a removed invoice goes first.
    files::FileManager& tags = ctx_.Access.TagFile_;
    data::TagFile_& tag = ctx_.TF_;
    // True leaves the tag in the buffer, ready to delete or update. False stands for no tag and
    // for a failed read alike, so failure has to be checked afterwards.
    auto tagOf = [&](files::Int32 no) {
        tags.table().clear(tag);
        tag.Usr = ST::GETTAGUSR();
        tag.Tbl = files::Int16(data::InvoiceTags);
        tag.Ptr = no;
        if (tags.tryFetch(data::TagFile_::PtrKey) == files::Level::Benign)
            return true;
        if (tags.status() != files::Status::RecordNotFound)
            failure = files::failedOn(tags);
        return false;
    };
    if (tagOf(to) && tags.tryDeleteRecord() != files::Level::Benign) {
        failure = files::failedOn(tags);
        return Moved::Failed;
    }
    if (!failure)
        return Moved::Failed;
    if (tagOf(from)) {
        tag.Ptr = to;
        if (!written(tags, failure))
            return Moved::Failed;
    }
    // A failed read in tagOf(from) would otherwise pass for an invoice without a tag.
    return failure ? Moved::Done : Moved::Failed;
}

} // namespace rules
