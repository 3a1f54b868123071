/*
 * Shows the credit memos in a list frame with six tabs, each with its own key and set of columns.
 * Brw::CreditMemo reads the settings first, because the pictures and the shipping word come from
 * them, then fills a ListConfig, lets the document-list part install its share, opens the frame
 * and finishes the buttons that exist only once it is open. What a row allows is decided in
 * creditButtons, which both the part's buttons and the frame's own ask about the highlighted row.
 * Tab numbers tie the pieces together: creditTabTotals, creditNameShown and the tab table must
 * keep the same order.
 */
#include "tables/credits/CreditMemoList.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/CreditMemoPosting.h"
#include "data/rules/TaxSystem.h"
#include "tables/common/DocumentClose.h"
#include "tables/common/DocumentList.h"
#include "tables/common/DocumentRemoval.h"
#include "tables/common/Pictures.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tables::credits {

// The array is indexed by tab in the order of the tabs in Brw::CreditMemo. Tabs 0 and 1 (memo
// number and date) list the same memos and so share one record. A tab outside the range is
// clamped: 9 reads entry 5, the sales ID record, and -1 reads entry 0.
int creditTabTotals(int tab)
{
    using namespace rules::totals;
    static const int records[CreditTabCount] = {CreditMemos, CreditMemos, CreditCustomerNo,
                                                CreditLName, CreditCompany, CreditSalesmanNo};
    return records[std::clamp(tab, 0, CreditTabCount - 1)];
}

// Tab 4 is the company tab, whose rows already show the company. There a memo with a blank
// CUSTOMER gives an empty name even when Company is filled; on any other tab the same memo gives
// its company.
QString creditNameShown(int tab, const data::Credit& cre)
{
    const QString customer = cre.CUSTOMER.qstr().trimmed();
    if (tab == 4 || !customer.isEmpty())
        return customer;
    return cre.Company.qstr().trimmed();
}

// A memo that is not void gets the default RowColours, so it sets no colours of its own. The
// second colour of a void memo is an invalid QColor, which likewise names no colour.
window::RowColours creditRowColours(const data::Credit& cre)
{
    if (!cre.VoidCreditMemo)
        return {};
    return {QColor(255, 0, 0), QColor(), QColor(0, 0, 0), QColor(0, 255, 255)};
}

// Every flag starts false, so an empty list (null row) or a record without a number allows
// nothing. A void memo can still be queried, printed and emailed, but not copied or voided again.
// Memo needs text that is more than blanks: a void memo with text has it off, and so has a live
// memo holding only spaces.
CreditButtons creditButtons(const data::Credit* row)
{
    CreditButtons b;
    if (!row || row->CreditMemoNo == 0)
        return b;
    const bool voided = row->VoidCreditMemo != 0;
    b.query = b.print = b.email = true;
    b.copy = b.voiding = !voided;
    b.memo = !voided && !row->Memos.qstr().trimmed().isEmpty();
    return b;
}

namespace {


// One static description, built on the first call and returned by reference afterwards. The
// globals are given as pointers to members, so no value is read here. CreditRight has no bit for
// emailing, which is why that entry carries 0.
const DocumentListKind& creditListKind()
{
    static const DocumentListKind kind{
        &rules::creditMemoKind(),
        &data::Customer::table,
        &data::Globals::CustomerEmailAddress,
        &data::Globals::CustomerName,
        true,
        {"Co&py", "Copy the Highlighted Credit Memo...", CopyRight},
        {"&Void", "Void the Highlighted Credit Memo...", VoidRight},
        {"&Memo", "View the Highlighted Credit Memo's Memo...", MemoRight},
        {"E&mail", "Email the Highlighted Credit Memo...", 0},
        VoidCreditQuestion,
        NoCreditEmailText,
    };
    return kind;
}

// May be null when no row is highlighted; creditButtons accepts that.
const data::Credit* current(const lists::ListFrame& f)
{
    return f.currentRecord<data::Credit>();
}

DocumentList creditList()
{
    // Takes a pointer to one of the CreditButtons flags and makes a rule that works the flags out
    // afresh at each call, so the button follows the row highlighted at that moment.
    auto rule = [](bool CreditButtons::*state) {
        return [state](lists::ListFrame& f) { return creditButtons(current(f)).*state; };
    };
    DocumentListRules r;
    r.copy = rule(&CreditButtons::copy);
    r.voiding = rule(&CreditButtons::voiding);
    r.memo = rule(&CreditButtons::memo);
    r.email = rule(&CreditButtons::email);
    r.partyName = [](lists::ListFrame& f) { return creditNameShown(f.currentTab(), *current(f)); };
    return DocumentList(creditListKind(), std::move(r));
}

// What the list shows beyond the part's buttons.
void finishList(lists::ListFrame& frame)
{
    // Same idea as in creditList, but guardButton's rule takes no argument, so it has to hold a
    // reference to the frame it belongs to.
    auto rule = [&frame](bool CreditButtons::*state) {
        return [&frame, state] { return creditButtons(current(frame)).*state; };
    };
    frame.guardButton("Query", QueryRight, rule(&CreditButtons::query));
    frame.guardButton("Print", 0, rule(&CreditButtons::print));
    // The Totals widget is looked up by object name and may be absent, in which case there is
    // nothing to guard.
    if (QWidget* totals = frame.findChild<QWidget*>(QStringLiteral("Totals")))
        frame.showWithRight(totals, TotalsRight);
    auto* legend = new QLabel(QStringLiteral("Notes: P-Printed  E-Emailed"), &frame);
    legend->setObjectName(QStringLiteral("Legend"));
    frame.insertAboveButtons(legend);
    frame.button("Close")->setToolTip(QStringLiteral("Close Credit Memos..."));
    frame.button("Insert")->setToolTip(QStringLiteral("Add a New Credit Memo..."));
    frame.button("Change")->setToolTip(QStringLiteral("Change the Highlighted Credit Memo..."));
    frame.button("Delete")->setToolTip(QStringLiteral("Delete the Highlighted Credit Memo..."));
    frame.button("Print")->setToolTip(QStringLiteral("Print the Highlighted Credit Memo..."));
}

std::vector<window::QueryField> queryFields(const QString& date, const QString& money)
{
    const std::pair<const char*, const char*> fields[] = {
        {"Credit Memo #", "UPPER(CRE:CreditMemoNo)"},
        {"Customer #", "UPPER(CRE:CustomerNo)"},
        {"Date", "UPPER(CRE:Date)"},
        {"Last Name", "UPPER(CRE:LName)"},
        {"First Name", "UPPER(CRE:FName)"},
        {"Company", "UPPER(CRE:Company)"},
        {"Sales ID", "UPPER(CRE:Salesman)"},
        {"Shipping Name", "UPPER(CRE:SName)"},
        {"Shipping Company", "UPPER(CRE:SCompany)"},
        {"Shipping City", "UPPER(CRE:SCity)"},
        {"Shipping State", "UPPER(CRE:SState)"},
        {"Shipping County", "UPPER(CRE:SCounty)"},
        {"Shipping Country", "UPPER(CRE:SCountry)"},
        {"Postal Code", "UPPER(CRE:SZipCode)"},
        {"Memo", "UPPER(CRE:Memos)"},
        {"Amount Paid", "CRE:TotalDue"},
        {"Amount Due", "UPPER(CRE:TotalDue)"},
    };
    std::vector<window::QueryField> out;
    // The picture is chosen by comparing the prompt text, so rewording "Date" or "Amount Due" in
    // the table above would silently drop that field to the plain @s20 picture.
    for (const auto& [prompt, expression] : fields) {
        const QString p = QString::fromLatin1(prompt);
        out.push_back({p, QString::fromLatin1(expression),
                       p == QLatin1String("Date")         ? date
                       : p == QLatin1String("Amount Due") ? money
                                                          : QStringLiteral("@s20")});
    }
    return out;
}

} // namespace

} // namespace tables::credits

namespace Brw {

using namespace tables::credits;

QWidget* CreditMemo(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    const data::Globals& glo = data::GLO();
    const QString money = tables::moneyPicture(ctx.SET, glo.CurrencyName.qstr(), 0);
    const QString date = tables::datePicture(ctx.SET, glo.DateName.qstr());
    const QString shipping = rules::taxWords(ctx.SET.DisplayTaxType.str()).shipping;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Positions in c.columns below, used by the tabs to pick and order their columns. A column
    // added or moved there must be added or moved here too. CMemo and CMemo6 show the same field
    // with eight and six digits; the sales ID tab uses the narrower one.
    enum { CN, CMemo, CMemo6, CCust, CDate, CCustomer, CCompany, CSales, CCost, CRetail, CDiscount, CShip, CLabor, CTotal };

    lists::ListConfig c;
    c.queryName = QStringLiteral("Brw:CreditMemos");
    c.actions = tables::DocumentList::actions({{QueryRight, "Query"},
                                                 {PrintRight, "Print"},
                                                 {MemoRight, "Memo"},
                                                 {TotalsRight, "Totals"},
                                                 {VoidRight, "Void"}});
    c.caption = QStringLiteral("Credit Memos...");
    c.tabEntry = QStringLiteral("CreTabChoice");
    c.columns = {{"N", "Printed", "@s1", 2},
                 {"Memo #", "CreditMemoNo", "@n08", 9, right},
                 {"Memo #", "CreditMemoNo", "@n06", 7, right},
                 {"Cust #", "CustomerNo", "@s10", 10},
                 {"Date", "Date", date, 10},
                 {"Customer", "CUSTOMER", "@s40", 22},
                 {"Company", "Company", "@s40", 22},
                 {"Sales ID #", "SalesmanNo", "@s10", 10},
                 {"Cost", "COST", money, 11, right},
                 {"Retail", "RETAIL", money, 11, right},
                 {"Discount", "TOTALDISCOUNT", money, 11, right},
                 {shipping, "SHIPPING", money, 11, right},
                 {"Labor", "LABOR", money, 11, right},
                 {"Total", "TotalDue", money, 11, right}};
    // The order fixes the tab numbers used by creditTabTotals and creditNameShown, and the count
    // must stay CreditTabCount. The name, company and sales ID tabs carry a filter that leaves out
    // memos whose field is blank, so these tabs can list fewer memos than the first three.
    c.tabs = {{"Cr&edit Memo #", &data::Credit::CreditMemoNo_Key.get(), "Seach by Credit Memo #:", {},
               {CN, CMemo, CCust, CDate, CCost, CRetail, CDiscount, CShip, CLabor, CTotal}},
              {"Dat&e", &data::Credit::Date_Key.get(), "Search by Date:", {},
               {CN, CDate, CMemo, CCust, CCost, CRetail, CDiscount, CShip, CLabor, CTotal}},
              {"Cust&omer #", &data::Credit::Customer_Key.get(), "Search by Customer #:", {},
               {CN, CCust, CMemo, CDate, CCost, CRetail, CDiscount, CShip, CLabor, CTotal}},
              {"Customer &Name", &data::Credit::CustomerName_Key.get(), "Search by Last Name:",
               QStringLiteral("(Cre:LName<>'')"), {CN, CCustomer, CMemo, CDate, CCost, CRetail, CDiscount, CShip, CTotal}},
              {"Co&mpany", &data::Credit::CompanyName_key.get(), "Search by Company:",
               QStringLiteral("(Cre:Company<>'')"), {CN, CCompany, CMemo, CDate, CCost, CRetail, CDiscount, CShip, CTotal}},
              {"&Sales ID #", &data::Credit::SalesmanNo_Key.get(), "Search by Sales Representive ID #:",
               QStringLiteral("(Cre:SalesmanNo<>'')"),
               {CN, CSales, CMemo6, CCust, CDate, CCost, CRetail, CDiscount, CShip, CTotal}}};
    // Looks up each memo's customer by number, to have the email address and balance at hand with
    // the row.
    c.joins = {{&data::Customer::table(),
                &data::Customer::CustomerNo_Key.get(),
                {{"CustomerNo", "CustomerNo"}},
                false,
                {"CustomerNo", "EmailAddress", "Balance"}}};
    c.printBit = PrintRight;
    c.queryFields = queryFields(date, money);
    c.tabColours = true;
    c.rowColours = [](const files::Row& row) {
        return creditRowColours(static_cast<const data::Credit&>(*row.record));
    };
    // Shows the totals kept in the tab's stored record instead of adding up the rows, and an empty
    // line when there is no such record. The shipping word is captured by value because the
    // closure is called after this function has returned. All seven texts go into one arg call, so
    // a percent sign inside one of them is not taken for a place marker.
    c.totalsLine = [money, shipping](data::Context& ctx, int tab) {
        const std::optional<data::TotalInv> stored = rules::RunningTotals(ctx).stored(creditTabTotals(tab));
        if (!stored)
            return QString();
        const data::TotalInv& t = *stored;
        auto f = [&](double v) { return picture::format(money, v).trimmed(); };
        return QStringLiteral("Cost: %1   Retail: %2   Discount: %3   %4: %5   Labor: %6   Total: %7")
            .arg(f(t.COST), f(t.RETAIL), f(t.DISCOUNT), shipping, f(t.SHIPPING), f(t.LABOR), f(t.TOTALDUE));
    };
    c.updatesInMenu = true;
    c.menuItems = {QStringLiteral("Copy"), QStringLiteral("Void"), QStringLiteral("Memo"), QStringLiteral("Print"),
                   QStringLiteral("Email")};
    c.frameEvent = 1025;
    c.queryEvent = 1043;
    const tables::DocumentList part = creditList();
    c.rowButtons = {part.button(tables::DocumentList::Copy), part.button(tables::DocumentList::Void),
                    part.button(tables::DocumentList::Memo), part.button(tables::DocumentList::Email)};
    // Must come before the config is moved into open(), after which c no longer holds the
    // settings.
    part.install(c);
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // The buttons are fetched from the frame by name, so this can run only after a successful
    // open().
    finishList(*frame);
    return frame;
}

} // namespace Brw
