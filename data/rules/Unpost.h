#pragma once

// The inverse of a document's posting, the same for every kind of document:
// told what to undo, it is one posting (a savepoint inside the caller's) and
// reports a failure once, itself, after the rollback when it is the
// outermost. Cancel, void, delete and the clean-up of a dead station's drafts
// all end a document through it. Each kind's own inverse (unpostInvoice,
// unpostCreditMemo, unpostOrder) keeps this convention; the row of the kind
// points at it, so code that works on any kind goes through unpost() here.

#include "data/Context.h"
#include "platform/files/Posting.h"

#include <cstdint>

namespace rules {

struct DocumentKind;

struct Unpost {
    enum class Kind {
        // The document and its lines go; a live one takes back all it posted,
        // a void one only its lines and its count.
        Delete,
        // The document stays, marked void, with its lines; payments stay.
        Void,
        // A new document never saved (a draft): only what its lines and
        // payments posted while it was open is given back; its record goes
        // with its number afterwards.
        Cancel,
    };
    Kind kind = Kind::Delete;
    // Void: the day it is voided.
    files::Date today = 0;
    // Delete: the lines take back what they moved in stock (an invoice's
    // goods and serial numbers back in, a memo's returned goods out again,
    // an order's open quantity off order). The operator answers whether.
    bool returnStock = true;
    // Credit memo: false when the caller settles the invoice and the
    // customer itself (the invoice goes, and the balance follows the ledger).
    bool creditBack = true;
    // Purchase order, Cancel: the back-order date the line form noted last.
    files::Date keptDate = 0;
};

// The kind's inverse for a record of its header table.
files::PostResult unpost(data::Context& ctx, const DocumentKind& kind, const files::Record& doc, const Unpost& how);

// The same for the document stored under that number, read inside the
// posting so that what is taken back is what is stored; one that is no
// longer there fails the posting. The header's buffer is put back after.
files::PostResult unpostStored(data::Context& ctx, const DocumentKind& kind, files::Int32 number, const Unpost& how);

// Marks the document void on the day, in the name of its own sales id.
void markVoided(const DocumentKind& kind, files::Record& doc, files::Date today);

// A dead station's new document (record `id` of the kind's header table):
// what its form's cancel gives back, and its number, in one transaction.
// False when it must wait for another round; reports nothing, since nobody
// is there to be told.
bool cancelDraft(data::Context& ctx, const DocumentKind& kind, std::int64_t id);

// Registers cancelDraft for the header table of every kind of document.
void registerDocumentDraftCancellers();

} // namespace rules
