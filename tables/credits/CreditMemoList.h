#pragma once

// The list of all credit memos, and the rules of its rows and buttons.

#include "data/Context.h"
#include "platform/window/RowColours.h"

#include <QString>

class QWidget;

namespace tables::credits {

// Rights bits of the list's own actions.
enum CreditRight { CopyRight = 4, QueryRight = 5, PrintRight = 6, MemoRight = 7, TotalsRight = 8, VoidRight = 9 };

inline constexpr const char* VoidCreditQuestion = "Do you wish to Void this Credit Memo?";
inline constexpr const char* NoCreditEmailText =
    "This Credit Memo cannot be emailed without a Customer Email Address.  Please add one to the Customers Record.";
inline constexpr int CreditTabCount = 6;

// The TotalInv record a tab shows: all memos, or the memos of its category.
int creditTabTotals(int tab);
// The "Name" under the list: the customer, else the company; the company tab
// always shows the customer.
QString creditNameShown(int tab, const data::Credit& cre);
// A void memo in red, black on cyan while highlighted.
window::RowColours creditRowColours(const data::Credit& cre);

struct CreditButtons {
    bool copy = false, query = false, print = false, email = false, memo = false, voiding = false;
};
// The buttons a row allows, before the rights.
CreditButtons creditButtons(const data::Credit* row);

} // namespace tables::credits

namespace Brw {
QWidget* CreditMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
