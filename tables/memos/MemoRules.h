#pragma once

// The rules of the memo windows, without their windows.

#include "data/Context.h"

#include <QString>

namespace tables::memos {

// A memo's text as stored: at most this many characters.
constexpr int MemoLength = 1000;

// The invoice memo with a standard memo appended on a line of its own (just
// the standard memo when the invoice had none); a blank standard memo changes
// nothing. The result is cut to the memo's length.
QString appendMemo(const QString& invoiceMemo, const QString& standardMemo);

// A stored memo's text as a text box shows it, and the box's text as stored
// (lines end with carriage return and line feed), cut to the memo's length.
QString shownMemo(const QString& stored);
QString storedMemo(const QString& shown);

// The record number of the stored default memo; 0 when there is none. Read on
// its own buffer, so the caller's Memos buffer stays as it is.
files::Int32 defaultMemoNo(data::Context& ctx);
// The default box of a memo can be used unless another memo is the default.
bool defaultBoxOpen(data::Context& ctx, files::Int32 memoNo);
// GLO:DefaultMemo as the stored memos say.
void refreshDefaultMemo(data::Context& ctx);

// The blank document the standard-memo list prints after it closes, by
// GLO:StartUp (12 credit memo, 13 invoice, 14 purchase order); empty for
// any other value.
QString blankDocument(int startUp, bool reverseLogo);

// The list's title by the caller's role; empty keeps the window's own.
QString listTitle(const QString& role);

} // namespace tables::memos
