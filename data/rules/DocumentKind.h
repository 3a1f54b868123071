#pragma once

// What sets one kind of document apart from the others: invoices, credit
// memos and purchase orders share their postings' shape, their runs and their
// windows, and each reads the differences from its row here. Fields are named
// as the dictionary names them, so shared code reads and writes them through
// the table's field descriptions instead of a member of its own per kind.

#include "data/tagging/TagTables.h"
#include "platform/files/Posting.h"
#include "platform/files/Table.h"

#include <string>
#include <vector>

namespace data {
class Context;
struct Globals;
}

namespace rules {

struct Unpost;

enum class DocumentKindId { Invoice, CreditMemo, PurchaseOrder };

struct DocumentKind {
    DocumentKindId id;
    // As messages name one ("Invoice", "Credit Memo", "Purchase Order").
    const char* label;

    // The header and line tables, and their keys by document number.
    const files::TableDesc& (*header)();
    const files::TableDesc& (*lines)();
    files::KeyRef numberKey;
    files::KeyRef linesKey;

    // Header fields, by their dictionary names.
    const char* numberField;
    const char* printedField; // "P" once printed, "E" once mailed
    const char* voidField;
    const char* voidDateField;
    const char* voidedByField;
    const char* memosField;
    // The line field holding the document's number.
    const char* lineNumberField;
    // What a copy of a document leaves blank in the new one.
    std::vector<std::string> clearedOnCopy;

    data::TagTable tags;

    // The procedures that work on one document of the kind, by name.
    const char* form;          // Upd:
    const char* list;          // Brw:
    const char* print;         // Prn:, the letterhead
    const char* printReversed; // Prn:, the mirrored letterhead
    const char* receipt;       // Prn: on the receipt printer, or nullptr
    const char* email;         // the e-mail window a written PDF goes to
    const char* tagged;        // Prn:, the tagged run
    const char* taggedReversed;
    const char* taggedPdf;     // Win:, the tagged written to PDF for e-mail, or nullptr
    const char* memoWindow;    // Win:, the memo read only

    // The help pages of its list and its form.
    const char* listHelp;
    const char* formHelp;

    // Postings
    // The header field naming the document's own sales id, in whose name it is voided.
    const char* salesIdField;
    // The inverse of the kind's posting (Unpost.h) for a record of its header table.
    files::PostResult (*unpost)(data::Context& ctx, const files::Record& doc, const Unpost& how);

    // Document forms: the header's fields for the sales person's name and
    // the month of its date.
    const char* salesNameField;
    const char* monthField;

    // Document forms, as they close: the global a saved document's number is
    // handed on in, and the flag its form was opened new by.
    files::Int32 data::Globals::*numberGlobal;
    files::UInt8 data::Globals::*newGlobal;
};

const DocumentKind& invoiceKind();
const DocumentKind& creditMemoKind();
const DocumentKind& purchaseOrderKind();

// The three rows, invoices first.
const std::vector<const DocumentKind*>& documentKinds();

// The field of the kind's header table with that name; throws when the
// dictionary has none, which is a fault of the row, not of the data.
const files::FieldDesc& headerField(const DocumentKind& kind, const char* name);

// The number of a record of the kind's header table.
files::Int32 documentNumber(const DocumentKind& kind, const files::Record& doc);

} // namespace rules
