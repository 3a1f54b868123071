#pragma once

// The frame's menus, toolbar and hot keys as data: one row per item, so that
// what an item starts, which right governs it and when it is enabled is one
// piece of logic, testable without widgets.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace frame {

enum class Action {
    Submenu,
    Start,            // the procedure on a context of its own
    Run,              // the procedure on the frame's context; the frame waits for it
    BlankDocument,    // code 12, 13 or 14 in launch.startUp; the memo question first
    SingleDocPrint,   // the document the open list chose
    SingleDocEmail,   // the same, by e-mail
    RemoveOldRecords, // warning, date prompt, then the procedures one after the other
    RemoveInventory,  // warning, then the stock list
    Convert,          // the conversion program, after a warning
    Calculator,
    PrinterSetup,
    BrowseOperators,
    ChangePassword,
    ChangeLogin,
    Exit,
    HelpContents,
    HelpSearch,
    HelpIndex,
    Website,
    SupportMail,
    About, // the splash, its start-up checks made on the setup as it stands
};

// The lists that keep the single-document items of their kind enabled while they are open.
enum class Doc { None, CreditMemo, PurchaseOrder, Customer, Invoice };
inline constexpr int DocKinds = 5;

// The groups of the Query menu, one per list that stores a query.
enum class QueryGroup { None, BusinessExpenses, CreditMemos, Customers, Inventory, Invoices, PurchaseOrders, Vendors };

// Items whose caption or visibility follows the tax system.
enum class TaxRole { None, ByState, ByCounty };

enum class NewFlag { None, CreditMemo, Invoice, PurchaseOrder };

// The hand-over globals an item stores just before it starts its target; -1 leaves one alone.
struct Launch {
    int startUp = -1;
    int sendEmail = -1;
    int testData = -1;
    NewFlag newFlag = NewFlag::None;
    // The mode the target is started in, as its "Mode" parameter; null: none.
    const char* mode = nullptr;
};

constexpr std::uint32_t bit(int n)
{
    return 1u << n;
}

// Bits of the frame's rights on "Amain", named by the action list.
namespace right {
inline constexpr int Access = 0;
inline constexpr int File = 3;
inline constexpr int Bus = 5;
inline constexpr int CreditMemo = 6;
inline constexpr int Invoice = 7;
inline constexpr int PurchaseOrder = 8;
inline constexpr int Customer = 9;
inline constexpr int Vendor = 10;
inline constexpr int Inventory = 11;
inline constexpr int Check = 14;
inline constexpr int Sales = 15;
} // namespace right

// The names the rights editor shows for the frame's 32 bits.
inline const QString FrameActionList =
    QStringLiteral("Access|||File||Bus|C/M|Invo|P/O|Cus|Ven|Inven|||Check|Sales||||||||||||||||");

struct MenuItem {
    const char* parent;  // the submenu's id; "" for the menu bar
    const char* caption; // with "&" before the mnemonic
    Action action = Action::Start;
    // The target; several, separated by "|", when the item needs them all.
    const char* procedure = nullptr;
    std::uint32_t rights = 0; // bits the operator must hold on "Amain"
    Launch launch = {};
    const char* key = nullptr; // hot key as a QKeySequence text
    Doc doc = Doc::None;
    QueryGroup group = QueryGroup::None;
    TaxRole tax = TaxRole::None;
    const char* id = nullptr; // given for submenus; otherwise made from parent and caption
};

struct ToolButton {
    const char* id;
    const char* caption;
    const char* tip; // nullptr: none
    const char* procedure;
    NewFlag newFlag;
    std::uint32_t rights;
    int group; // the buttons stand in groups with a panel between them
};

std::span<const MenuItem> menuItems();
std::span<const ToolButton> toolButtons();

// The item's objectName: its own id, or "<parent>_<caption letters and digits>".
QString itemId(const MenuItem& item);
// The caption without its "&" marks.
QString plainCaption(const char* caption);
// The procedures an item needs before it can work.
QStringList itemProcedures(const MenuItem& item);
// The item the id names; null for none.
const MenuItem* findItem(const QString& id);

// The notification events of the open lists.
Doc docOfEvent(int code);
QueryGroup groupOfEvent(int code);

// What decides an item's enabled state besides its place in the menu.
struct ItemState {
    std::uint32_t rights = 0;
    std::function<bool(const QString&)> registered;
    std::array<int, DocKinds> openLists{};
    bool convertAvailable = false;
};

bool itemEnabled(const MenuItem& item, const ItemState& s);
bool buttonEnabled(const ToolButton& b, const ItemState& s);

// The caption a tax-dependent item shows, and whether it is shown, under a tax system.
QString taxCaption(const MenuItem& item, bool unitedStates);
bool taxVisible(const MenuItem& item, bool unitedStates);

} // namespace frame
