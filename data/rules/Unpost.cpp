/*
 * Sends each request to end a document to the inverse that its DocumentKind row points at. unpost
 * passes the caller's record on, unpostStored reads it by number inside a posting, and cancelDraft
 * runs the inverse for an abandoned draft and then gives up its number. The header buffer is
 * shared with the inverse, so a record read into it is copied before the inverse runs.
 */
#include "data/rules/Unpost.h"

#include "data/DraftCancellers.h"
#include "data/rules/DocumentKind.h"

#include <stdexcept>

namespace rules {

namespace {

files::FileManager& headerFile(data::Context& ctx, const DocumentKind& kind)
{
    if (files::FileManager* f = ctx.accessOf(kind.header().label()))
        return *f;
    // A program error rather than a failed posting: it throws, and no PostResult reports it.
    throw std::logic_error(std::string(kind.label) + " has no file in the context");
}

files::RecordPtr copyOf(const files::TableDesc& table, const files::Record& r)
{
    files::RecordPtr out = table.create();
    table.copy(*out, r);
    return out;
}

} // namespace

files::PostResult unpost(data::Context& ctx, const DocumentKind& kind, const files::Record& doc, const Unpost& how)
{
    return kind.unpost(ctx, doc, how);
}

files::PostResult unpostStored(data::Context& ctx, const DocumentKind& kind, files::Int32 number, const Unpost& how)
{
    files::FileManager& f = headerFile(ctx, kind);
    files::Posting p(ctx.connection());
    p.walks(f);
    if (!p.begin())
        return p.end();
    // Cleared first, so that only the number is set when the key is fetched.
    kind.header().clear(f.buffer());
    headerField(kind, kind.numberField).set(f.buffer(), files::Value(std::int64_t(number)));
    if (f.tryFetch(kind.numberKey) != files::Level::Benign) {
        p.fail(f);
        return p.end();
    }
    const files::RecordPtr stored = copyOf(kind.header(), f.buffer());
    p.check(kind.unpost(ctx, *stored, how));
    return p.end();
}

void markVoided(const DocumentKind& kind, files::Record& doc, files::Date today)
{
    // Only the record in memory changes here; writing it is left to the caller.
    headerField(kind, kind.voidField).set(doc, files::Value(std::int64_t(1)));
    headerField(kind, kind.voidDateField).set(doc, files::Value(std::int64_t(today)));
    headerField(kind, kind.voidedByField).set(doc, headerField(kind, kind.salesIdField).get(doc));
}

bool cancelDraft(data::Context& ctx, const DocumentKind& kind, std::int64_t id)
{
    files::FileManager& f = headerFile(ctx, kind);
    return data::cancelDraftRecord(ctx, f, id, [&] {
        Unpost how;
        how.kind = Unpost::Kind::Cancel;
        // The draft is expected in the file's buffer when this callback runs.
        const files::RecordPtr draft = copyOf(kind.header(), f.buffer());
        if (const files::PostResult r = kind.unpost(ctx, *draft, how); !r)
            return r;
        // Read again before the number goes: the inverse may have written the record (its payments).
        if (f.tryReget(id) != files::Level::Benign || f.cancelAutoInc() != files::Level::Benign)
            return files::failedOn(f);
        return files::PostResult{};
    });
}

void registerDocumentDraftCancellers()
{
    // The registered function keeps the pointer, so the kinds must live as long as the
    // registration.
    for (const DocumentKind* kind : documentKinds())
        data::registerDraftCanceller(
            QString::fromStdString(kind->header().label()),
            [kind](data::Context& ctx, std::int64_t id) { return cancelDraft(ctx, *kind, id); });
}

} // namespace rules
