#pragma once

// What the invoice, credit-memo and purchase-order lists do the same way:
// Copy, Void with its question, the memo read only, E-mail, Print by the
// letterhead (plain or mirrored by the setting) or the receipt printer, and
// the globals naming the highlighted document to what the list starts. Each
// list gives the rules of its rows and keeps its columns, tabs, totals and
// its own buttons.

#include "data/Globals.h"
#include "platform/access/Access.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/DocumentKind.h"

#include <functional>
#include <memory>

namespace tables {

// A button of the part as the kind's list shows it.
struct DocumentButton {
    const char* text;
    const char* tip;
    int bit; // 0: not guarded
};

// The list side of one kind of document.
struct DocumentListKind {
    const rules::DocumentKind* kind;
    // The record joined first to each row, whose address a mail goes to.
    const files::TableDesc& (*party)();
    // The globals naming the address and name of the highlighted document's
    // party (its number is in the kind's row), and whether the list leaves
    // the kind's new-document flag clear as it closes.
    files::Text<40> data::Globals::*emailGlobal;
    files::Text<40> data::Globals::*nameGlobal;
    bool clearsNewFlag;
    DocumentButton copy, voiding, memo, email;
    QString voidQuestion;
    QString noEmailText;
};

// What a list adds of its own to the part; each may be left empty.
struct DocumentListRules {
    // Whether the highlighted row allows the action, before the rights.
    std::function<bool(lists::ListFrame&)> copy, voiding, memo, email;
    // The name handed on for the highlighted row.
    std::function<QString(lists::ListFrame&)> partyName;
    // After the highlighted document is in the buffer.
    std::function<void(lists::ListFrame&)> broughtIn;
    // Before Copy presses Add.
    std::function<void(lists::ListFrame&)> copying;
    // Before the void question: false refuses the void (it has said why).
    std::function<bool(lists::ListFrame&)> mayVoid;
    // Print's own steps, the document brought in and named, in place of the part's.
    std::function<void(lists::ListFrame&)> print;
    // The list's own steps after the part's, on each selection and as it closes.
    std::function<void(lists::ListFrame&)> selected;
    std::function<void()> closing;
};

class DocumentList {
public:
    enum Action { Copy, Void, Memo, Email };

    DocumentList(const DocumentListKind& kind, DocumentListRules rules);

    // The part's button for the list's own row, in the place the list gives it.
    lists::ListConfig::RowButton button(Action a) const;
    // The list's procedure, table, form and help page, Print's action and
    // the selection and closing steps.
    void install(lists::ListConfig& c) const;
    // The rights the kind's list names: Access, Add, Change, Delete and Copy
    // as every document list has them, then its own.
    static QString actions(std::initializer_list<accesskit::Action> own);

    // The highlighted document into the context's buffer; null for none.
    const files::Record* bringIn(lists::ListFrame& f) const;
    // The document of that number highlighted again after an action (the
    // list read again when it is gone), the list focused, the selection's
    // step run.
    void showAgain(lists::ListFrame& f, files::Int32 number) const;
    // The number of the document in a record of the kind's header.
    files::Int32 number(const files::Record& r) const;

private:
    struct State;
    std::shared_ptr<const State> s_;
};

} // namespace tables
