#pragma once

// A form as data: the rows of its control table, its pages and groups, and
// the states its rules give the controls by object name.

#include "platform/files/FileManager.h"
#include "platform/files/View.h"

#include <QStringList>
#include <QValidator>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace window {

struct LinesConfig;    // DocumentLines.h
struct ChildrenConfig; // ChildList.h

// One choice of a drop list: what it shows and what it stores in the field.
struct DropItem {
    QString text;
    files::Value value;
};

// A drop list's choices from a file: the view's records in its order (up to
// `limit`), each shown by one field and storing another.
std::vector<DropItem> dropItemsFrom(files::View& view, const QString& shownField, const QString& valueField,
                                    std::size_t limit = 1000);
// Choices whose text is the value they store.
std::vector<DropItem> textItems(const QStringList& texts);

// The kinds of control a form is made of. Text, Number and Date are entries
// shown through their picture; Choice is a drop list of fixed items, Radio the
// same items as buttons; Drop is a drop list read from a file (FileDrop);
// Lines is a document's lines (DocumentLines) from the row's `lines`;
// Children the records of another file that belong to this one (ChildList)
// from the row's `children`: the list is named by the row, its box <NAME>BOX.
enum class Kind { Text, Number, Date, Check, Choice, Radio, Drop, Memo, Display, Button, Lines, Children };

namespace flag {
enum : unsigned {
    ReadOnly = 1,  // shown, never typed into (a figure the form derives)
    Required = 2,  // must not be left blank (a number not 0)
    Password = 4,  // typed text is not shown
    NoHistory = 8, // the history key puts nothing back here (card data)
    Sign = 16,     // a percent sign after the entry, named <NAME>SIGN
    Editable = 32, // a Drop that takes a value the file lacks and offers its form; a Choice that takes other text
    KeepPlace = 64, // hidden by the rules, it keeps its place: what is below stays where it was
    Caption = 128,  // a Display that shows its prompt as its own text, with no prompt beside it
    Grow = 256,     // a Memo that is the window's main matter: a dozen lines high, not three
    CrLf = 512,     // a Memo whose field keeps its line ends as CR LF (as older files hold them)
};
}

// Where a Drop's choices come from: the file's records in the key's order,
// each shown and stored as `field`; a typed value the file lacks opens `form`
// (an update form of that file) to add it. `beside` is a second field shown
// after the first in each choice.
struct DropSource {
    files::FileManager* file = nullptr;
    const files::KeyDesc* key = nullptr;
    QString field;
    QString form;
    QString beside{};
    // Only the records whose leading key fields hold these values (a family of categories); none: all.
    std::vector<files::Value> within{};
    // The parameter the offered form is handed the first of `within` under
    // ("kind"), so that what it adds belongs to the list; empty: none.
    QString handedAs{};
};

// One row of a form's control table. Rows are laid out top to bottom; an
// empty page or group is the one of the row above (a new page starts without
// a group). The control is named by `name`, else by its field's name upper
// cased without prefix ("CUS:Company" is COMPANY); its prompt is <NAME>PROMPT.
struct Control {
    QString page{};
    QString group{};
    Kind kind = Kind::Text;
    QString field{};
    QString prompt{}; // a check box's or button's text
    QString picture{};
    QString name{};
    unsigned flags = 0;
    std::vector<DropItem> items{}; // Choice, Radio
    DropSource source{};         // Drop
    QString tip{};
    std::shared_ptr<const LinesConfig> lines{}; // Lines
    std::shared_ptr<const ChildrenConfig> children{}; // Children
};

// A tab of a form: its caption, tool tip and help page (shown while it is current).
struct Page {
    QString caption{};
    QString tip{};
    QString help{};
};

// A box of rows: rows name it by `name`; the box is named `objectName`, else
// <CAPTION>GROUP, else `name`. Without a caption it has no frame. Its rows
// stand one under the other beside their prompts, or side by side on one
// line (Row), or in a grid of prompt and value pairs, `perColumn` rows to a
// column (Grid: a document's totals).
struct Group {
    enum class Arrange { Column, Row, Grid };
    QString name{};
    QString caption{};
    QString objectName{};
    Arrange arrange = Arrange::Column;
    int perColumn = 6;
};

// The object name of a group's box: its objectName, else <CAPTION>GROUP
// (letters and digits upper cased), else its name.
QString groupName(const Group& g);

struct Layout {
    std::vector<Page> pages{};
    std::vector<Group> groups{};
    std::vector<Control> rows{};
};

// The state a form's rules give a control, by object name; what is not set stays.
struct ControlState {
    QString name;
    std::optional<bool> enabled{};
    std::optional<bool> visible{};
    std::optional<bool> readOnly{};
    std::optional<QString> caption{};
};
using ControlStates = std::vector<ControlState>;

// An entry that holds a number (a date, a time) through its picture, as it is
// typed: a character the picture can never read is not taken; a text it
// cannot read or show may be typed on (Intermediate), but the entry neither
// finishes nor is left with it. A text picture or none reads a plain number.
QValidator::State entryState(const QString& picture, const QString& text);
// Why such an entry cannot take the text, named by its prompt ("This entry"
// without one); blank when it can.
QString entryFault(const QString& prompt, const QString& picture, const QString& text);
// The validator of such an entry; `judge` says what it makes of a text
// (entryState(), or Acceptable for the text the entry showed itself).
QValidator* entryValidator(std::function<QValidator::State(const QString&)> judge, QObject* parent);

// The object name of a field's control: the field's name without prefix, upper cased.
QString controlName(const QString& field);
// The object name of a control's prompt.
QString promptName(const QString& control);

} // namespace window
