#pragma once

#include "data/Context.h"
#include "data/dictionary/Settings.h"
#include "platform/context/ThreadContext.h"
#include "data/rules/DocumentKind.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace platform {
class World;
}

namespace runtime {
class Runtime;
}

// What a document run reads of one kind beyond its row in the rules: the
// launch parameter and global naming the document, the key its lines print
// in, the party it names, where its PDF goes and the tagged PDF process's
// texts. Buffers and files are found by the tables' labels, fields by their
// dictionary names, so one run serves every kind.
namespace reports {

struct DocumentSource {
    const rules::DocumentKind* kind = nullptr;
    // The launch parameter naming the document ("InvoiceNo"); without it the
    // run reads the kind's number global.
    const char* numberParameter = nullptr;
    // The key the lines print in (by document, then item).
    files::KeyRef lineOrder;
    // The party the document names (its customer or vendor): that table's
    // key by the header field partyField.
    files::KeyRef partyKey;
    const char* partyField = nullptr;
    // The global the e-mail window reads the document's address from.
    void (*keepEmailAddress)(const QString&) = nullptr;
    QString (*pdfPath)(const platform::World&, int number) = nullptr;
    // The copies SetRep asks for of one document.
    int (*copies)(const data::SetRep&) = nullptr;
    // The tagged PDF process: its text, the tagged e-mail window with the
    // parameter listing the numbers written, and the note when none was.
    const char* taggedUserText = nullptr;
    const char* taggedEmail = nullptr;
    const char* taggedListParameter = nullptr;
    const char* nothingWritten = nullptr;
    // What a run of one document reads.
    std::vector<files::FileManager*> (*files)(data::Context& w) = nullptr;
};

const DocumentSource& invoiceSource();
const DocumentSource& creditMemoSource();
const DocumentSource& purchaseOrderSource();

// The worker's file of the kind's header (its buffer the header) and the
// buffer of its lines and of its party.
files::FileManager& headerFile(const DocumentSource& source, data::Context& w);
files::Record& lineBuffer(const DocumentSource& source, data::Context& w);
files::Record& partyBuffer(const DocumentSource& source, data::Context& w);

// The number of the document in the header buffer.
std::int32_t documentNumber(const DocumentSource& source, data::Context& w);
// The document the kind's number global names, for a run started without its parameter.
std::int32_t globalNumber(const DocumentSource& source);
// Worker: the saved document into the header buffer; false when there is no
// such document (a number reserved by a form that has not saved it is none).
bool fetchHeader(const DocumentSource& source, data::Context& w, std::int32_t number);
// Worker, the header fetched: its party into the party's buffer, blank when
// the party is gone.
void fetchParty(const DocumentSource& source, data::Context& w);
// Marks the document "P"; false when it is gone or the update failed (the
// file manager says why).
bool markPrinted(const DocumentSource& source, data::Context& c, std::int32_t number);

// How a kind starts its runs, each by its row's name.
struct DocumentStarts {
    QWidget* (*document)(platform::ThreadContext&, const platform::Parameters&, bool reversed) = nullptr;
    QWidget* (*tagged)(platform::ThreadContext&, bool reversed) = nullptr;
    QWidget* (*receipt)(platform::ThreadContext&, const platform::Parameters&) = nullptr;
};
// The kind's print, reversed print, tagged runs, tagged PDF process and
// receipt under the row's names.
void registerDocumentKind(runtime::Runtime& rt, const DocumentSource& source, const DocumentStarts& starts);

} // namespace reports
