/*
 * Describes each document kind as one row of data and supplies the functions that work from such a
 * row, so runs and receipts need no code per kind. A row ties the kind's rules to its party key,
 * line order, address global, PDF path and files. Reading goes in order: fetchHeader puts the
 * document into its buffer, then fetchParty follows the party named there. markPrinted reads the
 * header again before it writes, and registerDocumentKind publishes the kind's procedures under
 * the names in its rules.
 */
#include "reports/documents/DocumentSource.h"

#include "data/Globals.h"
#include "data/dictionary/Parties.h"
#include "platform/runtime/Runtime.h"
#include "reports/documents/TaggedDocuments.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"
#include "shared/email/CreditMemoMail.h"
#include "shared/email/InvoiceMail.h"
#include "shared/email/PurchaseOrderMail.h"

namespace reports {

namespace {

// Row entries over one member, so that a row names the member once.
template <auto Address> void keepAddress(const QString& address)
{
    // Converts the address to UTF-8 and stores it in the process-wide globals, where it replaces
    // the address kept before.
    data::GLO().*Address = address.toStdString();
}

// The setting is a template argument, so a row stores just the address of the finished function
// and nothing has to be captured.
template <auto Copies> int copiesOf(const data::SetRep& ser)
{
    return int(ser.*Copies);
}

void setNumber(const DocumentSource& source, files::Record& header, std::int32_t number)
{
    // Fills in only the number, as the search value for a fetch by numberKey. The other fields
    // keep what the buffer held until the fetch succeeds.
    rules::headerField(*source.kind, source.kind->numberField).set(header, files::Value(std::int64_t(number)));
}

} // namespace

// The row is built on the first call and lives until the program ends, so callers may keep
// references and pointers to it, as the runs and the registered procedures do.
const DocumentSource& invoiceSource()
{
    static const DocumentSource s{
        .kind = &rules::invoiceKind(),
        .numberParameter = "InvoiceNo",
        .lineOrder = data::Description::InvoiceNo_Key,
        .partyKey = data::Customer::CustomerNo_Key,
        .partyField = "CustomerNo",
        .keepEmailAddress = &keepAddress<&data::Globals::CustomerEmailAddress>,
        .pdfPath = &email::invoicePdfPath,
        .copies = &copiesOf<&data::SetRep::COPIESINVOICE>,
        .taggedUserText = "Processing Invoice Records",
        .taggedEmail = "Win:EmailInvoiceTagged",
        .taggedListParameter = "Invoices",
        .nothingWritten = "No invoice PDF was written; nothing to e-mail.",
        .files = [](data::Context& w) -> std::vector<files::FileManager*> {
            // DocumentRun::files passes this list on as the files of the run, so a table that a
            // document's printing newly needs has to be added here.
            return {&w.Access.Invoice, &w.Access.Description, &w.Access.Customer, &w.Access.Special,
                    &w.Access.Finance, &w.Access.SetRep,      &w.Access.SetUp};
        },
    };
    return s;
}

// Shares the customer key and the customer address global with invoices, so an address kept for
// one kind overwrites that of the other.
const DocumentSource& creditMemoSource()
{
    static const DocumentSource s{
        .kind = &rules::creditMemoKind(),
        .numberParameter = "CreditMemoNo",
        .lineOrder = data::Crscription::CreditMemoNo_Key,
        .partyKey = data::Customer::CustomerNo_Key,
        .partyField = "CustomerNo",
        .keepEmailAddress = &keepAddress<&data::Globals::CustomerEmailAddress>,
        .pdfPath = &email::creditMemoPdfPath,
        .copies = &copiesOf<&data::SetRep::COPIESCREDITMEMO>,
        .taggedUserText = "Processing Credit Memo Records",
        .taggedEmail = "Win:EmailCreditMemoTagged",
        .taggedListParameter = "CreditMemos",
        .nothingWritten = "No credit memo PDF was written; nothing to e-mail.",
        .files = [](data::Context& w) -> std::vector<files::FileManager*> {
            return {&w.Access.Credit,   &w.Access.Crscription, &w.Access.Customer,
                    &w.Access.Salesman, &w.Access.SetRep,      &w.Access.SetUp};
        },
    };
    return s;
}

// The party here is the vendor, with an address global of its own, so keeping a vendor's address
// leaves the customer's untouched.
const DocumentSource& purchaseOrderSource()
{
    // No tagged PDF process: the row names none.
    static const DocumentSource s{
        .kind = &rules::purchaseOrderKind(),
        .numberParameter = "PurchaseOrderNo",
        .lineOrder = data::PurDescription::PurOrderItem_Key,
        .partyKey = data::Vendor::Vendor_Key,
        .partyField = "Vendor",
        .keepEmailAddress = &keepAddress<&data::Globals::VendorEmailAddress>,
        .pdfPath = &email::purchaseOrderPdfPath,
        .copies = &copiesOf<&data::SetRep::COPIESPURCHASEORDER>,
        .files = [](data::Context& w) -> std::vector<files::FileManager*> {
            return {&w.Access.Customer, &w.Access.PurDescription, &w.Access.PurOrder,
                    &w.Access.SetRep,   &w.Access.SetUp,          &w.Access.Vendor};
        },
    };
    return s;
}

files::FileManager& headerFile(const DocumentSource& source, data::Context& w)
{
    // Finds the file by the table's label and dereferences the result unchecked, so the context
    // must know each table a row names.
    return *w.accessOf(source.kind->header().label());
}

files::Record& lineBuffer(const DocumentSource& source, data::Context& w)
{
    return w.accessOf(source.kind->lines().label())->buffer();
}

files::Record& partyBuffer(const DocumentSource& source, data::Context& w)
{
    return w.accessOf(source.partyKey.table().label())->buffer();
}

std::int32_t globalNumber(const DocumentSource& source)
{
    // The kind holds a pointer to a member, not a value, so each call reads the global as it
    // stands at that moment.
    return data::GLO().*source.kind->numberGlobal;
}

std::int32_t documentNumber(const DocumentSource& source, data::Context& w)
{
    const files::FieldDesc& f = rules::headerField(*source.kind, source.kind->numberField);
    // Reads the number back from the header buffer, so it is right only while a fetched document
    // is still there.
    return std::int32_t(files::toInt(f.get(headerFile(source, w).buffer())));
}

bool fetchHeader(const DocumentSource& source, data::Context& w, std::int32_t number)
{
    files::FileManager& file = headerFile(source, w);
    setNumber(source, file.buffer(), number);
    // The tests run from left to right: number 0 is refused without touching the file, a failed
    // fetch ends it next, and a record still flagged as a draft counts as not found. The buffer
    // has been changed in all three cases, so its contents are of use only after true.
    return number != 0 && file.tryFetch(source.kind->numberKey) == files::Level::Benign && !file.buffer()._draft;
}

void fetchParty(const DocumentSource& source, data::Context& w)
{
    const files::KeyDesc& key = source.partyKey.get();
    files::FileManager& party = *w.accessOf(key.table->label());
    const files::FieldDesc& named = rules::headerField(*source.kind, source.partyField);
    // Copies the party value from the header into the first field of the party key: a header with
    // CustomerNo 42 makes the fetch look for customer 42. The header must already be in its
    // buffer.
    key.table->fieldAt(key.components.front().field).set(party.buffer(), named.get(headerFile(source, w).buffer()));
    // Without the clearing, the party of an earlier document could remain in the buffer and be
    // printed on this one.
    if (party.tryFetch(key) != files::Level::Benign)
        key.table->clear(party.buffer());
}

bool markPrinted(const DocumentSource& source, data::Context& c, std::int32_t number)
{
    files::FileManager& file = headerFile(source, c);
    // Opens the header file for this context itself, because marking happens after the pass and
    // does not count on the worker's files.
    ReportFiles files(managers().errors);
    if (!files.OpenFileChecked(file))
        return false;
    setNumber(source, file.buffer(), number);
    // The whole record is read again before the change, since update() writes the buffer back and
    // would otherwise store whatever else was left in it.
    if (file.tryFetch(source.kind->numberKey) != files::Level::Benign)
        return false;
    rules::headerField(*source.kind, source.kind->printedField).set(file.buffer(), files::Value(std::string("P")));
    // True only when the record was really written; a file that will not open, a missing document
    // or a failed update all give false.
    return file.update() == files::Level::Benign;
}

void registerDocumentKind(runtime::Runtime& rt, const DocumentSource& source, const DocumentStarts& starts)
{
    const rules::DocumentKind& k = *source.kind;
    // The PDF procedure below keeps this pointer for as long as it stays registered, so the source
    // must live that long, as the static rows do.
    const DocumentSource* s = &source;
    // Makes one procedure for each direction from the same start function. The function is copied
    // into the closure, so starts need not outlive this call.
    auto document = [f = starts.document](bool reversed) {
        return
            [f, reversed](platform::ThreadContext& ctx, const platform::Parameters& p) { return f(ctx, p, reversed); };
    };
    // The tagged starts receive no launch parameters, only the context and the direction.
    auto tagged = [f = starts.tagged](bool reversed) {
        return [f, reversed](platform::ThreadContext& ctx, const platform::Parameters&) { return f(ctx, reversed); };
    };
    rt.registerProcedure(QString::fromLatin1(k.print), document(false));
    rt.registerProcedure(QString::fromLatin1(k.printReversed), document(true));
    rt.registerProcedure(QString::fromLatin1(k.tagged), tagged(false));
    rt.registerProcedure(QString::fromLatin1(k.taggedReversed), tagged(true));
    // A kind whose rules give no name here gets no such procedure, so launching it by name is not
    // offered.
    if (k.taggedPdf)
        rt.registerProcedure(
            QString::fromLatin1(k.taggedPdf),
            [s](platform::ThreadContext& ctx, const platform::Parameters&) { return startTaggedPdfProcess(ctx, *s); });
    // Needs both the name in the rules and a start function from the caller. It is registered as
    // it is, since a receipt has no mirrored form.
    if (k.receipt && starts.receipt)
        rt.registerProcedure(QString::fromLatin1(k.receipt), starts.receipt);
}

} // namespace reports
