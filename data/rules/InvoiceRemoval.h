#pragma once

// Ending an invoice or quote: deleting, voiding or cancelling it. Each is one
// transaction with the invoice record and everything it takes back: the
// lines' stock and serial numbers, the credit memos recorded against the
// invoice (with the stock their returns put back), the finance records, the
// customer's balance by the ledger rule and the running totals. A refused
// write rolls all of it back and is reported once, after the rollback. Reads
// go by the invoice's own key ranges, so the time does not grow with the size
// of the files. The company's settings are those in ctx.SET; the caller's
// record buffers are as it left them afterwards.
//
// Delete: the invoice and its lines go. An invoice that is neither a quote
// nor void also loses its credit memos, its finance records (payments
// included: the operator confirmed the delete), its share of the customer's
// balance and of the running totals, and gives its stock and serial numbers
// back when returnStock; a quote leaves record 6; a void invoice, whose
// postings its void took back, goes with its lines alone.
// Void: the invoice is marked void, gives its stock and serial numbers back
// (the lines stay), loses its credit memos, its charge and "CREDIT" records,
// and leaves the balance and the totals. Payments stay, so the customer keeps
// the money as credit. A quote or an invoice already void is refused as
// changed by another station.
// Cancel: a draft's lines give back their stock, its payments go back onto
// the balance of the customer each was paid for, its finance records go.
// Lines it copied from another invoice took no stock yet: they are known
// from what the copy noted, so any station's clean-up leaves their stock.

#include "data/rules/RunningTotals.h"
#include "data/rules/Unpost.h"

namespace rules {

// The inverse of an invoice's posting, for the invoice as stored (a draft as
// its form holds it), by the convention of Unpost.h.
files::PostResult unpostInvoice(data::Context& ctx, const data::Invoice& inv, const Unpost& how);

} // namespace rules
