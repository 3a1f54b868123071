/*
 * Supplies a list window with its shared row actions, as callbacks that hold one constant State
 * made of the kind's description and the list's own rules. Selecting a row publishes its number,
 * e-mail address and party name as globals. An action copies the highlighted row into the file's
 * buffer, lets the list's rules step in and then starts its work. Void and the memo end by running
 * the selection step again, so the globals follow the list, and closing blanks them.
 */
#include "tables/common/DocumentList.h"

#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/window/Window.h"
#include "tables/common/DocumentClose.h"
#include "tables/common/DocumentRemoval.h"

#include <QTableView>

namespace tables {

// The kind is held by reference and must outlive every callback sharing this State; the rules are
// owned.
struct DocumentList::State {
    const DocumentListKind& row;
    DocumentListRules rules;

    const rules::DocumentKind& kind() const { return *row.kind; }
    files::FileManager& file(data::Context& ctx) const { return *ctx.accessOf(kind().header().label()); }
    files::Int32 number(const files::Record& r) const
    {
        return files::Int32(files::toInt(rules::headerField(kind(), kind().numberField).get(r)));
    }
    // Null when no row is highlighted. The record belongs to the row, so the pointer is good only
    // while the row keeps it.
    const files::Record* current(const lists::ListFrame& f) const
    {
        const files::Row* r = f.currentRow();
        return r ? r->record.get() : nullptr;
    }
    QString partyEmail(const lists::ListFrame& f) const
    {
        const files::Record* party = f.currentJoined<files::Record>();
        // Without a joined party the address is empty, which also blanks the one published for the
        // row before.
        if (!party)
            return {};
        // std::get throws on another type, so EmailAddress must exist as a text field in the
        // kind's party table.
        const files::Value v = row.party().field("EmailAddress")->get(*party);
        return QString::fromStdString(std::get<std::string>(v)).trimmed();
    }
    // The letterhead by the logo setting, or the receipt printer when the
    // kind has one and the company prints receipts.
    QString printed(const data::Context& ctx, bool receiptAllowed) const
    {
        // All three conditions must hold for the receipt. print() allows it and email() does not,
        // so a mail goes out on a letterhead even where receipts are printed.
        if (receiptAllowed && kind().receipt && !ctx.SER.ReceiptPrinter.qstr().trimmed().isEmpty())
            return QString::fromLatin1(kind().receipt);
        return QString::fromLatin1(ctx.SER.ReverseLogo != 0 ? kind().printReversed : kind().print);
    }

    const files::Record* bringIn(lists::ListFrame& f) const
    {
        const files::Record* r = current(f);
        if (!r)
            return nullptr;
        // Copies the row as the list holds it, with no new read from the file, so the buffer can
        // be older than what is stored.
        kind().header().copy(file(f.context()).buffer(), *r);
        if (rules.broughtIn)
            rules.broughtIn(f);
        return r;
    }
    // Stores the number again just before a mail or print starts, so that the global names the row
    // acted on even if it changed since the selection.
    void name(const files::Record& r) const { data::GLO().*kind().numberGlobal = number(r); }

    void selected(lists::ListFrame& f) const
    {
        data::Globals& glo = data::GLO();
        const files::Record* r = current(f);
        // With no row the number becomes 0 and the name empty, and the partyName rule is not
        // called, so it can count on a row.
        glo.*kind().numberGlobal = r ? number(*r) : 0;
        glo.*row.emailGlobal = partyEmail(f).toStdString();
        glo.*row.nameGlobal = r && rules.partyName ? rules.partyName(f).toStdString() : std::string();
        // The cut is made in characters before the conversion to UTF-8, where accented text can
        // take more than 1024 bytes.
        glo.QBEFilter = f.queryText().left(1024).toStdString();
        if (rules.selected)
            rules.selected(f);
        // The rules read the globals just set; the frame decided before them.
        f.applyRowButtons();
    }

    void closing() const
    {
        data::Globals& glo = data::GLO();
        glo.QBEFilter = "";
        glo.*kind().numberGlobal = 0;
        glo.*row.emailGlobal = "";
        glo.*row.nameGlobal = "";
        if (row.clearsNewFlag)
            glo.*kind().newGlobal = 0;
        // Runs last, so the list's own step finds these globals already blank.
        if (rules.closing)
            rules.closing();
    }

    void showAgain(lists::ListFrame& f, files::Int32 no) const
    {
        data::Context& ctx = f.context();
        files::FileManager& file = this->file(ctx);
        files::FileInUse use(file);
        // Cleared first so that nothing of the former record stays in the buffer; the number is
        // then the one field set for the fetch.
        kind().header().clear(file.buffer());
        rules::headerField(kind(), kind().numberField).set(file.buffer(), files::Value(std::int64_t(no)));
        window::PagedList* list = f.list();
        // When use.ok() is false the fetch is skipped and the list is refreshed, just as for a
        // number no longer stored.
        if (use.ok() && file.tryFetch(kind().numberKey) == files::Level::Benign)
            list->showRecord(file.buffer());
        else
            list->refresh();
        list->table()->setFocus();
        // Called directly, without waiting for the highlight to move, so the globals are set again
        // even if the same row stays highlighted.
        selected(f);
    }

    void copy(lists::ListFrame& f) const
    {
        if (!bringIn(f))
            return;
        if (rules.copying)
            rules.copying(f);
        f.copyRecord();
    }

    void voidDocument(lists::ListFrame& f) const
    {
        const files::Record* r = bringIn(f);
        if (!r || (rules.mayVoid && !rules.mayVoid(f)))
            return;
        // The number is copied out before the void, since r points into a row that showAgain may
        // replace.
        const files::Int32 no = number(*r);
        // After Yes, whatever came of it, the list shows the document as it now is.
        if (confirmAndVoid(f.context(), row, no))
            showAgain(f, no);
    }

    void memo(lists::ListFrame& f) const
    {
        if (!bringIn(f))
            return;
        platform::Parameters params;
        params.insert(QStringLiteral("ReadOnly"), true); // the list only shows the memo
        // The callback uses this State and the frame after the memo returns, so both must still
        // exist then; the button's closure holds a share of the State.
        f.callForRow(QString::fromLatin1(kind().memoWindow), params, [this, &f] {
            f.list()->table()->setFocus();
            selected(f);
        });
    }

    void email(lists::ListFrame& f) const
    {
        const files::Record* r = bringIn(f);
        if (!r)
            return;
        data::Globals& glo = data::GLO();
        // The address as the last selection left it: another window may have blanked it.
        if ((glo.*row.emailGlobal).qstr().trimmed().isEmpty()) {
            data::Library::get().errors()->show(row.noEmailText, errors::caption::ExcuseMe);
            return;
        }
        name(*r);
        data::Context& ctx = f.context();
        startDocumentMail(ctx.SET.MakePDF != 0, printed(ctx, false), QString::fromLatin1(kind().email));
    }

    void print(lists::ListFrame& f) const
    {
        const files::Record* r = bringIn(f);
        if (!r)
            return;
        name(*r);
        if (rules.print)
            rules.print(f);
        else
            startRegistered(printed(f.context(), true));
    }
};

// The State is shared and constant, so the buttons and callbacks handed out keep working after the
// DocumentList itself is gone.
DocumentList::DocumentList(const DocumentListKind& kind, DocumentListRules rules)
    : s_(std::make_shared<const State>(State{kind, std::move(rules)}))
{
}

lists::ListConfig::RowButton DocumentList::button(Action a) const
{
    using F = lists::ListFrame;
    const DocumentListKind& k = s_->row;
    auto s = s_;
    struct Shape {
        const DocumentButton& looks;
        const char* name;
        std::function<bool(F&)> when;
        void (State::*action)(F&) const;
    };
    // The action is used as the index, so these rows must keep the order of the Action enum: Memo
    // is 2 and picks the third row.
    const Shape shapes[] = {
        {k.copy, "Copy", s->rules.copy, &State::copy},
        {k.voiding, "Void", s->rules.voiding, &State::voidDocument},
        {k.memo, "Memo", s->rules.memo, &State::memo},
        {k.email, "Email", s->rules.email, &State::email},
    };
    const Shape& shape = shapes[a];
    std::function<bool(F&)> when = shape.when;
    // The memo also needs its window. That is asked each time the condition runs, not once here,
    // and an empty rule counts as allowed.
    if (a == Memo) {
        const QString window = QString::fromLatin1(k.kind->memoWindow);
        when = [rule = shape.when, window](F& f) { return (!rule || rule(f)) && window::available(window); };
    }
    return {QString::fromLatin1(shape.name), QString::fromLatin1(shape.looks.text),
            QString::fromLatin1(shape.looks.tip),   shape.looks.bit, std::move(when),
            [s, action = shape.action](F& f) { ((*s).*action)(f); }};
}

// Assigns these fields outright, so a list adds its own selection and closing steps through the
// rules; setting c.selected afterwards would drop the publishing of the globals. The row buttons
// are not added here.
void DocumentList::install(lists::ListConfig& c) const
{
    auto s = s_;
    c.procedure = QString::fromLatin1(s->kind().list);
    c.table = &s->kind().header();
    c.form = QString::fromLatin1(s->kind().form);
    c.helpPage = QString::fromLatin1(s->kind().listHelp);
    c.printRow = [s](lists::ListFrame& f) { s->print(f); };
    c.selected = [s](lists::ListFrame& f) { s->selected(f); };
    c.closing = [s] { s->closing(); };
}

QString DocumentList::actions(std::initializer_list<accesskit::Action> own)
{
    // A name's position is its bit, so bit 2 is the third piece. The split must already reach
    // every shared bit, because the loop below replaces entries and does not add them.
    QStringList names = accesskit::actionList(own).split(u'|');
    const std::pair<int, const char*> shared[] = {
        {accesskit::AccessBit, "Access"}, {1, "Add"}, {2, "Change"}, {3, "Delete"}, {4, "Copy"}};
    // Written after the list's own names, so a shared name wins where both use the same bit.
    for (const auto& [bit, name] : shared)
        names[bit] = QString::fromLatin1(name);
    return names.join(u'|');
}

const files::Record* DocumentList::bringIn(lists::ListFrame& f) const
{
    return s_->bringIn(f);
}

void DocumentList::showAgain(lists::ListFrame& f, files::Int32 number) const
{
    s_->showAgain(f, number);
}

files::Int32 DocumentList::number(const files::Record& r) const
{
    return s_->number(r);
}

} // namespace tables
