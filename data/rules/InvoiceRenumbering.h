#pragma once

// Giving the invoices that remain after a year-end close new numbers, counted
// up from a starting number. The invoices are collected first (ordinary ones
// and quotes, not the recurring ones), in the rebill key's order, each given
// its new number by its place; then each is moved with everything that
// carries its number (lines, finance records, credit memos, purchase orders,
// serial numbers, tags) in one posting. The moves are made in an order in
// which no invoice needs a number another of the pass still holds; invoices
// that hold each other's numbers in a ring move together, through a free
// temporary number. An invoice whose new number is held outside the pass
// keeps its own.

#include "data/Context.h"
#include "platform/files/Posting.h"

#include <cstdint>
#include <vector>

namespace rules {

// One invoice of the pass: its number, and the one it is to get.
struct NewInvoiceNo {
    files::Int32 from = 0;
    std::int64_t to = 0;
    std::int64_t id = 0; // the invoice's stored row
};

class InvoiceRenumbering {
public:
    InvoiceRenumbering(data::Context& ctx, files::Int32 start);

    // Reads the invoices of the pass and plans the moves; a read that fails
    // is noted on the file that failed (result() names it). The plan is kept
    // in the books with the run's mark before the first move; each move takes
    // its invoices off it in its own posting, and the last clears the mark.
    // A pass that finds a mark left by one killed part way takes up its plan
    // instead (whatever the starting number), so the books end as the whole
    // pass would have left them.
    bool collect();
    const files::PostResult& result() const { return result_; }

    // Invoices in the pass, and how many are through (moved or kept).
    std::size_t count() const { return invoices_.size(); }
    std::size_t taken() const { return taken_; }
    bool atEnd() const { return next_ >= units_.size(); }

    // Moves the next invoice (or ring) in one posting. A failed posting is
    // returned, nothing of it stored and not yet reported; an invoice whose
    // new number is held keeps its own and joins kept().
    files::PostResult step();

    // The invoices that kept their numbers, in the order of the pass.
    std::vector<NewInvoiceNo> kept() const;
    // The highest new number given (0 when none was).
    std::int64_t lastGiven() const { return lastGiven_; }

    // The plan as the moves go: each unit is one invoice, or a ring.
    const std::vector<NewInvoiceNo>& invoices() const { return invoices_; }
    const std::vector<std::vector<std::size_t>>& units() const { return units_; }

private:
    enum class Moved { Done, Held, Failed };
    void plan();
    files::PostResult moveRing(const std::vector<std::size_t>& ring);
    files::PostResult moveOne(std::size_t i);
    Moved move(files::Int32 from, files::Int32 to, files::PostResult& failure);
    bool carried(files::Int32 no, files::PostResult& failure);
    files::Int32 freeNumber(files::PostResult& failure);
    bool resume();
    bool keepPlan();
    // Inside the unit's posting: its invoices are off the plan.
    files::PostResult unplanned(const std::vector<std::size_t>& unit);
    void endOfPass();

    data::Context& ctx_;
    files::Int32 start_;
    std::vector<NewInvoiceNo> invoices_;
    std::vector<std::vector<std::size_t>> units_;
    std::vector<bool> kept_;
    std::size_t next_ = 0;
    std::size_t taken_ = 0;
    std::int64_t lastGiven_ = 0;
    files::PostResult result_;
};

} // namespace rules
