#pragma once

// The tag-and-print lists: the operator tags records of one table and Print
// hands the tagged set to a report or process, started by name once the list
// has closed. What a list shows and starts depends on the launch mode the
// frame left in GLO:StartUp, copied when the list opens; each list gives its
// modes as a table.

#include "shared/lists/ListFrame.h"

#include <functional>
#include <optional>
#include <vector>

namespace lists {

struct SelectionMode {
    static constexpr int AnyLaunch = -1;
    int launch = AnyLaunch; // AnyLaunch: every launch mode without a row of its own
    QString caption;        // empty: the list's own
    QString button;         // Print's text; empty: "&Print"
    int tab = -1;           // the tab the mode opens on (the operator's is then neither read nor stored); -1: the stored one
    QString procedure;      // started after Print; empty: nothing (Print only closes the list)
    QString buttonTip = {}; // Print's tooltip; empty: the list's own
};

// The row a launch mode names, else the AnyLaunch row; null: the list does not act on it.
const SelectionMode* modeOf(const std::vector<SelectionMode>& modes, int launch);

// What a selection list adds to its list configuration.
struct Selection {
    std::vector<SelectionMode> modes;
    // The launch mode; AnyLaunch: the list reads none and hands none on.
    int launch = SelectionMode::AnyLaunch;
    QString printTip, cancelTip, helpTip;
    // Asked as Print is pressed with the procedure of the mode: the one to
    // start (empty: none), or nullopt to keep the list open as it is.
    std::function<std::optional<QString>(const QString& procedure)> confirm;
    // Cancel's clean-up besides the tags of the list's table (which it removes
    // for every window and station).
    std::function<void()> cancelled;
};

// Print, Cancel and the mode's texts wired to the list frame: Print closes the
// list, leaving the tags, and then starts the mode's procedure with the launch
// mode back in GLO:StartUp; Cancel removes the tags; the close box keeps them
// and starts nothing. Print stays disabled while the mode's procedure is not
// in the program. Null when the operator may not open the list.
ListFrame* openSelection(data::Context& ctx, ListConfig config, Selection selection);

// Documents whose owner (a customer) is tagged along with them, for the labels
// printed after the documents.
struct OwnedDocuments {
    const files::TableDesc* table = nullptr;
    const files::KeyDesc* ownerKey = nullptr; // its first field is the owner's number
    QString numberField;                      // the document's tag in `tagTable`
    int tagTable = 0;
    int ownerTagTable = 0; // the owners' tags, by position
};

// True while any document of the owner is tagged.
bool anyTagged(data::Context& ctx, const OwnedDocuments& docs, const QString& owner);

// The owner's tag follows its documents': set with one, cleared only when
// none of them stays tagged.
void followOwnerTag(data::Context& ctx, const OwnedDocuments& docs, const QString& owner, bool documentTagged);

} // namespace lists
