/*
 * Builds the two customer windows on the shared ListFrame: the full browse list and the lookup
 * that picks one customer. Each entry function reads the company's setup, fills a ListConfig from
 * a table of tabs, opens the frame and then attaches helper objects that the frame owns.
 * TabArranger serves both windows, while CustomerListExtras belongs to the browse list alone and
 * copies the highlighted row into the shared record and globals, where the called windows and the
 * web button find it. Tabs name their columns by position, so the tab tables, the column enums,
 * the configured columns and the tab numbers given to TabArranger must change together.
 */
#include "tables/customers/CustomerLists.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/expr/Expression.h"
#include "platform/picture/Picture.h"
#include "platform/shell/Shell.h"
#include "data/rules/RunningTotals.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/Pictures.h"
#include "tables/customers/CustomerRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

using lists::ListConfig;
using lists::ListFrame;

namespace tables::customers {
namespace {

using Key = files::KeyRef;

// One tab: its caption and tip, key, filter, locator and the columns it shows in order.
struct TabLayout {
    // The ampersand marks the shortcut letter, so "Cust&omer #" answers to Alt+O.
    const char* caption;
    const char* tip;
    // Points at the key reference rather than the key itself; frameTabs calls get() on it when a
    // window's configuration is built.
    const Key* key;
    // Null means the tab has no filter. The County, State and Country tabs use one to leave out
    // customers whose field is blank, who would otherwise sort together ahead of the useful rows.
    const char* filter;
    const char* locator;
    // Positions in the window's ListConfig columns, in display order. The first is the column the
    // tab sorts by.
    std::vector<int> columns;
};

// Column indices of the window's own layout.
const QString NoWordProcessor = QStringLiteral(
    "Mail Merge needs a word processor: name its program in the report settings (Setup Reports).");

// Rights bits of the customer list's own actions and the lookup's Select.
enum Right { FinanceRight = 4, WebSiteRight, MailMergeRight, QueryRight, InventoryRight, EmailRight };
// Has the same number as FinanceRight without a clash, because each window passes its own action
// list: 4 stands for Finance in the browse list and for Select in the lookup.
constexpr int SelectBit = 4;

// The order must match c.columns in Brw::Customer, since these values are used as indices into it.
// The County tab, for example, lists 8, 6, 0, 2, 3, 4 and so shows County, State, Cust #, Phone #,
// Company and Email. A column added in the middle of one list must go in the same place in the
// other.
enum ListColumnIndex { CNo, CName, CPhone, CCompany, CEmail, CCity, CState, CCountry, CCounty, CZip, CInventory };

// The order here fixes the tab numbers, counted from 0. State is the sixth entry, which is why
// Brw::Customer passes 5 to TabArranger; moving a tab ahead of it means changing that number too.
const std::vector<TabLayout>& listTabs()
{
    // Built on the first call and kept for the life of the program, so a TabArranger can hold a
    // reference to it for as long as its window is open.
    static const std::vector<TabLayout> tabs = {
        {"Cust&omer #",
         "Sort Customers by Customer #...",
         &data::Customer::CustomerNo_Key,
         nullptr,
         "Search by Customer #:",
         {CNo, CName, CPhone, CCompany, CEmail}},
        {"Customer &Names",
         "Sort Customers by Name...",
         &data::Customer::CustomerName_Key,
         nullptr,
         "Search by Last Name:",
         {CName, CNo, CPhone, CCompany, CEmail}},
        {"Co&mpany",
         "Sort Customers by Company...",
         &data::Customer::Company_Key,
         nullptr,
         "Search by Company:",
         {CCompany, CNo, CCity, CState, CPhone, CEmail}},
        {"&Phone #",
         "Sort Customers by Phone #...",
         &data::Customer::Phone_Key,
         nullptr,
         "Search by Phone #:",
         {CPhone, CNo, CName, CCompany, CEmail}},
        {"Count&y",
         "Sort Customers by County...",
         &data::Customer::CountyName_Key,
         "(CUS:County<>'')",
         "",
         {CCounty, CState, CNo, CPhone, CCompany, CEmail}},
        {"&State",
         "Sort Customers by State...",
         &data::Customer::State_Key,
         "(Cus:State<>'')",
         "Search by State:",
         {CState, CCity, CNo, CPhone, CCompany, CEmail}},
        {"Count&ry",
         "Sort Customers by Country...",
         &data::Customer::CountryName_Key,
         "(CUS:Country<>'')",
         "Search by Country:",
         {CCountry, CState, CNo, CPhone, CCompany, CEmail}},
        {"&Email",
         "Sort Customers by Email Address...",
         &data::Customer::EmailAddress_Key,
         nullptr,
         "Search by Email Address:",
         {CEmail, CNo, CName, CPhone, CCompany}},
        {"Pos&tal Code",
         "Sort Customers by Postal Code...",
         &data::Customer::ZipCode_Key,
         nullptr,
         "Search by Postal Code:",
         {CZip, CNo, CName, CPhone, CCompany}},
    };
    return tabs;
}

// Follows the column order of Brw::GetCustomer, which differs from the browse list's: the name is
// column 0 here and column 1 there. The two enums must not be mixed in one tab table.
enum LookupColumnIndex { LName, LCompany, LNo, LCity, LState, LCountry, LCounty, LZip };

// Two positions in this table are used by number in Brw::GetCustomer: 4 is State, whose caption
// follows the tax system, and 6 is Postal Code, whose search waits for the completed text.
const std::vector<TabLayout>& lookupTabs()
{
    static const std::vector<TabLayout> tabs = {
        {"Customer &Name",
         "Sort Customers by Customer Last Name...",
         &data::Customer::CustomerName_Key,
         nullptr,
         "Search by Last Name:",
         {LName, LCompany, LNo}},
        {"Co&mpany",
         "Sort Customers by Company...",
         &data::Customer::Company_Key,
         nullptr,
         "Search by Company:",
         {LCompany, LCity, LState, LNo}},
        {"Cust&omer #",
         "Sort Customers by Customer #...",
         &data::Customer::CustomerNo_Key,
         nullptr,
         "Search by Customer #:",
         {LNo, LName, LCompany}},
        {"Count&y",
         "Sort Customers by County...",
         &data::Customer::CountyName_Key,
         "(Cus:County<>'')",
         "Search by County:",
         {LCounty, LNo, LName}},
        {"&State",
         "Sort Customers by State...",
         &data::Customer::State_Key,
         "(Cus:State<>'')",
         "Search by State:",
         {LState, LCity, LNo, LName}},
        {"&Country",
         "Sort Customers by Country...",
         &data::Customer::CountryName_Key,
         "(Cus:Country<>'')",
         "Search by Country:",
         {LCountry, LNo, LName}},
        {"Pos&tal Code",
         "Sort Customers by Postal Code...",
         &data::Customer::ZipCode_Key,
         nullptr,
         "Search by Postal Code:",
         {LZip, LNo, LName}},
    };
    return tabs;
}

using window::available;

// What both customer lists add to the shared frame: the State tab's caption
// outside the US tax, tips, and the search that waits for its field.
class TabArranger : public QObject {
public:
    // completedTab: the tab whose search waits until its field is completed (-1: none).
    TabArranger(ListFrame& frame, const std::vector<TabLayout>& tabs, int stateTab, const QString& taxSystem,
                int completedTab = -1)
        : QObject(&frame), frame_(frame), tabs_(tabs), completedTab_(completedTab)
    {
        // Only a window with a waiting tab pays for the filters. Both the table and the locator
        // are watched, so the search text collects in the locator whichever of the two has the
        // focus. The editingFinished connection covers leaving the locator without pressing Enter
        // or Tab in it.
        if (completedTab_ >= 0) {
            frame.list()->table()->installEventFilter(this);
            frame.list()->locator()->installEventFilter(this);
            connect(frame.list()->locator(), &QLineEdit::editingFinished, this, &TabArranger::searchTyped);
        }
        // Found by type among the frame's children. Without a tab bar no caption is set, and
        // eventFilter lets every key through.
        bar_ = frame.findChild<QTabBar*>();
        if (!bar_)
            return;
        captionStateTab(*bar_, stateTab, taxSystem);
    }

    // Returning true keeps the key from the table or locator; anything else goes on to its usual
    // handling. On the waiting tab, typing 9, 0, 2 builds "902" in the locator with pending_ set,
    // and Enter then sends one search for "902" instead of three searches for "9", "90" and "902".
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Keys on the other tabs pass untouched, so those tabs keep the frame's own search as you
        // type.
        if (e->type() != QEvent::KeyPress || !bar_ || bar_->currentIndex() != completedTab_)
            return QObject::eventFilter(o, e);
        // Typing collects the search text; the list moves once it is completed.
        auto* k = static_cast<QKeyEvent*>(e);
        QLineEdit* locator = frame_.list()->locator();
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            // With nothing waiting, the key keeps its normal meaning, such as Tab moving the
            // focus. With text waiting, it is used up by the search, so a second press is needed
            // for the normal meaning.
            if (!pending_)
                break;
            searchTyped();
            return true;
        // Set as text, which moves no list (an edit would).
        case Qt::Key_Backspace:
            // Chops nothing when the locator is already empty. Emptying the text still counts as a
            // change, so the next Enter searches for the shorter or empty text.
            locator->setText(locator->text().chopped(locator->text().isEmpty() ? 0 : 1));
            pending_ = true;
            return true;
        default:
            // Takes printable characters only, and leaves Ctrl and Alt combinations alone so that
            // shortcuts still work. Arrow and page keys carry no printable text and therefore
            // still move through the table.
            if (!k->text().isEmpty() && k->text()[0].isPrint() &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The character goes on the end of the text, wherever the cursor stands in the
                // locator.
                locator->setText(locator->text() + k->text());
                pending_ = true;
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    void searchTyped()
    {
        if (!pending_)
            return;
        // Cleared before the signal goes out, so that an editingFinished raised while the list is
        // moving finds nothing pending and does not search a second time.
        pending_ = false;
        QLineEdit* locator = frame_.list()->locator();
        // setText does not emit textEdited, so it is emitted here by hand to stand for the
        // operator's edit, once, with the whole text.
        emit locator->textEdited(locator->text());
    }

    ListFrame& frame_;
    const std::vector<TabLayout>& tabs_;
    int completedTab_;
    // True from the first key that changes the locator on the waiting tab until the search is
    // sent.
    bool pending_ = false;
    QTabBar* bar_ = nullptr;
};

// Turns a tab table into the frame's own tab records. A null filter becomes a null QString, since
// the table holds plain C strings and fromLatin1 is kept for the filters that exist.
std::vector<ListConfig::Tab> frameTabs(const std::vector<TabLayout>& tabs)
{
    std::vector<ListConfig::Tab> out;
    for (const TabLayout& t : tabs)
        out.push_back({QString::fromLatin1(t.caption), &t.key->get(), QString::fromLatin1(t.locator),
                       t.filter ? QString::fromLatin1(t.filter) : QString(), t.columns, false,
                       QString::fromLatin1(t.tip)});
    return out;
}

std::function<window::RowColours(const files::Row&)> colourRule(bool redLine)
{
    // redLine is captured by value because the rule lives on in the frame after the setup values
    // are gone. The cast is unchecked, so the rule may only be given to a list whose rows are
    // Customer records.
    return [redLine](const files::Row& row) {
        return rowColours(redLine, static_cast<const data::Customer&>(*row.record).Balance);
    };
}

std::vector<window::QueryField> queryFields()
{
    const std::pair<const char*, const char*> fields[] = {
        {"Customer #", "UPPER(CUS:CustomerNo)"},
        {"Last Name", "UPPER(CUS:LName)"},
        {"First Name", "UPPER(CUS:FName)"},
        {"Company", "UPPER(CUS:Company)"},
        {"City", "UPPER(CUS:City)"},
        {"State", "UPPER(CUS:State)"},
        {"County", "UPPER(CUS:County)"},
        {"Country", "UPPER(CUS:Country)"},
        {"Postal Code", "UPPER(CUS:ZipCode)"},
        {"Phone #", "UPPER(CUS:PhoneNo)"},
        {"Email Address", "UPPER(CUS:EmailAddress)"},
        {"Shipping Name", "CUS:SName"},
        {"Shipping Company", "UPPER(CUS:SCompany)"},
        {"Shipping City", "UPPER(CUS:SCity)"},
        {"Shipping State", "UPPER(CUS:SState)"},
        {"Shipping County", "UPPER(CUS:SCounty)"},
        {"Shipping Country", "UPPER(CUS:SCountry)"},
        {"Shipping Postal Code", "UPPER(CUS:SZipCode)"},
    };
    // Each field is offered with the same 20-character picture, whatever the length of the field
    // behind it.
    std::vector<window::QueryField> out;
    for (const auto& [prompt, expression] : fields)
        out.push_back({QString::fromLatin1(prompt), QString::fromLatin1(expression), QStringLiteral("@s20")});
    return out;
}

// The company's setup, read once as the list opens.
struct SetUpValues {
    QString taxSystem;
    bool redLine = false;
    QString mailMergeProgram;
};
// Reads two single-record files, each by setting record number 1 in its buffer and fetching on the
// key. A file that cannot be used or a record that is not found is no error here: the defaults
// stay, giving an empty tax system, no red-lining and no mail merge program. The caller gets
// copies and does not depend on the buffers afterwards.
SetUpValues readSetUp(data::Context& ctx)
{
    SetUpValues v;
    {
        // The inner block ends this file's use before the report settings are taken up.
        files::FileInUse set(ctx.Access.SetUp);
        ctx.SET.RECORDNO = 1;
        if (set.ok() && ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == files::Level::Benign) {
            v.taxSystem = ctx.SET.DisplayTaxType.qstr();
            // Only the value 1 turns red-lining on; any other number leaves it off.
            v.redLine = ctx.SET.REDLINECUSTOMER == 1;
        }
    }
    files::FileInUse rep(ctx.Access.SetRep);
    ctx.SER.RECORDNO = 1;
    // Trimmed so that a path of nothing but blanks counts as no program, which is what the mail
    // merge button tests.
    if (rep.ok() && ctx.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key) == files::Level::Benign)
        v.mailMergeProgram = QString::fromStdString(ctx.SER.MAILMERGEPROGRAMPATH.str()).trimmed();
    return v;
}

// The customer list's own part: the buttons beyond the frame's, the
// highlighted customer's figures and the globals the frame's menus read.
class CustomerListExtras : public QObject {
public:
    // Order matters in here. The buttons and labels must exist before selected() fills them, and
    // the signal is connected before that first call so that no later change of row is missed.
    CustomerListExtras(ListFrame& frame, SetUpValues setUp) : QObject(&frame), frame_(frame), setUp_(std::move(setUp))
    {
        data::Context& ctx = frame.context();
        // A row with a customer number, and what the button needs of it.
        auto rule = [this](std::function<bool(const data::Customer&)> needs) {
            // The highlighted row is looked up afresh at each call, so the answer follows the
            // highlight. No row, or a row without a customer number, gives false before the
            // button's own need is asked; a customer whose InventoryPresent is 0, for instance,
            // passes the first tests and still fails the Inventory button's.
            return [this, needs] {
                const data::Customer* c = current();
                return c && !c->CustomerNo.empty() && needs(*c);
            };
        };
        auto opens = [](const char* window) {
            // Availability is asked when the rule runs, not when the button is made, so the answer
            // can change while the list is open.
            return [window](const data::Customer&) { return available(window); };
        };
        finance_ = frame.addRowButton("Finance", "&Finance", "Add/Change/Delete Payments to  Highlighted Customers Finance...",
                                      FinanceRight, rule(opens(FinanceHistory)));
        email_ = frame.addRowButton("Email", "E&Mail", "Send Email to Highlighted Customer...", EmailRight,
                                    rule([](const data::Customer& c) {
                                        return !c.EmailAddress.empty() && available(DirectEmail);
                                    }));
        web_ = frame.addRowButton("Website", "&WebSite", "Go to Highlighted Customers Website...", WebSiteRight,
                                  rule([](const data::Customer& c) { return !c.WebSiteAddress.empty(); }));
        merge_ = frame.addRowButton("MailMerge", "Mail Mer&ge", "Starts the Mail Merge Process for Customers...",
                                    MailMergeRight, rule([this](const data::Customer&) {
                                        return !setUp_.mailMergeProgram.isEmpty() && available(SelectionList);
                                    }));
        // Greyed for want of a word processor, it says so where the operator points.
        if (setUp_.mailMergeProgram.isEmpty()) {
            // Can be set once and left, because the program name is read only when the list opens;
            // naming one in the settings takes effect the next time it is opened.
            merge_->setToolTip(NoWordProcessor);
            merge_->setStatusTip(NoWordProcessor);
        }
        inventory_ = frame.addRowButton("Inventory", "&Inventory", "Display Highlighted Customers Inventory History...",
                                        InventoryRight, rule([](const data::Customer& c) {
                                            return c.InventoryPresent != 0 && available(InventoryHistory);
                                        }));
        // The frame supplies this button itself. The rule adds no need beyond a highlighted row
        // that has a customer number.
        frame.guardButton("Query", QueryRight, rule([](const data::Customer&) { return true; }));

        auto* group = new QGroupBox(QStringLiteral("Miscellaneous Information"), &frame);
        auto* grid = new QGridLayout(group);
        // Each logical column takes two grid columns, prompt then value. The Sales ID field at row
        // 1, column 1 puts its prompt in grid column 2 and its value in grid column 3.
        auto field = [&](int r, int c, const char* prompt, const char* name) {
            grid->addWidget(new QLabel(QString::fromLatin1(prompt), group), r, c * 2);
            auto* l = new QLabel(group);
            l->setObjectName(QString::fromLatin1(name));
            grid->addWidget(l, r, c * 2 + 1);
            return l;
        };
        limit_ = field(0, 0, "Credit Limit:", "CREDITLIMIT");
        left_ = field(1, 0, "Available Credit:", "CREDITLEFT");
        balance_ = field(2, 0, "Acct Balance:", "BALANCE");
        site_ = field(0, 1, "Web Site:", "WEBSITEADDRESS");
        sales_ = field(1, 1, "Sales ID #:", "SALESNO");
        frame.insertAboveButtons(group);
        // One picture serves all three amounts. It is made once, so a change of currency settings
        // does not reach a list that is already open.
        money_ = moneyPicture(ctx.SET, data::GLO().CurrencyName.qstr(), 0);

        frame.button("Close")->setToolTip(QStringLiteral("Close Customer Records..."));
        frame.button("Insert")->setToolTip(QStringLiteral("Add New Customers..."));
        frame.button("Change")->setToolTip(QStringLiteral("Change Highlighted Customer..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Customer..."));
        frame.button("Help")->setToolTip(QStringLiteral("Display Help Window..."));
        if (QPushButton* q = frame.button("Query"))
            q->setToolTip(QStringLiteral("Search Customer Records..."));

        connect(frame.list(), &window::PagedList::currentChanged, this, &CustomerListExtras::selected);
        const std::pair<QPushButton*, const char*> calls[] = {
            {finance_, FinanceHistory}, {inventory_, InventoryHistory}, {email_, DirectEmail}};
        // Button and window name are captured by value, since the calls array ends with the
        // constructor while the connections last as long as the list.
        for (const auto& call : calls)
            connect(call.first, &QPushButton::clicked, this, [this, button = call.first, window = call.second] {
                if (button->isEnabled())
                    frame_.callForRow(QString::fromLatin1(window));
            });
        connect(web_, &QPushButton::clicked, this, &CustomerListExtras::openWebSite);
        connect(merge_, &QPushButton::clicked, this, &CustomerListExtras::mailMerge);
        frame.installEventFilter(this);
        // Fills the labels and globals for the row already highlighted, for which no
        // currentChanged will come.
        selected();
    }

    // As the list closes, the query text and customer number are taken out of the globals so that
    // they do not linger for whatever runs next. The event is not consumed, so the frame still
    // closes in its own way.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == &frame_) {
            if (e->type() == QEvent::Close) {
                data::GLO().QBEFilter = "";
                data::GLO().CustomerNo = "";
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    // Null when no row is highlighted, so callers test it. The cast relies on the frame's table
    // being Customer, as Brw::Customer sets it.
    const data::Customer* current() const { return static_cast<const data::Customer*>(frame_.list()->current()); }

    // Runs once at opening and again at each change of row. It is the one place that publishes the
    // highlighted customer, so the record, the globals and the labels agree with each other.
    void selected()
    {
        data::Context& ctx = frame_.context();
        data::Globals& glo = data::GLO();
        if (const data::Customer* c = current()) {
            // Called windows work on the highlighted customer; one that is open keeps its own.
            if (!frame_.calling())
                data::Customer::table().copy(ctx.CUS, *c);
            if (const auto colour = balanceColour(c->Balance))
                balance_->setStyleSheet(QStringLiteral("color: %1").arg(colour->name()));
            // Clipped before storing, so that padding at the end of the record's fields does not
            // travel with the values.
            glo.CustomerNo = files::clip(c->CustomerNo.qstr()).toStdString();
            glo.CustomerEmailAddress = files::clip(c->EmailAddress.qstr()).toStdString();
            glo.CustomerWebSiteAddress = files::clip(c->WebSiteAddress.qstr()).toStdString();
            limit_->setText(picture::format(money_, c->CreditLimit).trimmed());
            left_->setText(picture::format(money_, c->CreditLeft).trimmed());
            balance_->setText(picture::format(money_, c->Balance).trimmed());
            site_->setText(c->WebSiteAddress.qstr());
            sales_->setText(c->SalesNo.qstr());
        } else {
            // With an empty list the figures are blanked, so that they do not show a customer who
            // is no longer highlighted.
            for (QLabel* l : {limit_, left_, balance_, site_, sales_})
                l->clear();
        }
        // Set whether or not a row is highlighted, because a query may match nobody. Only the
        // first 1024 characters are kept; a query of 1500 loses its last 476.
        glo.QBEFilter = frame_.queryText().left(1024).toStdString();
    }

    void openWebSite()
    {
        if (!web_->isEnabled())
            return;
        // Takes the address that selected() stored for the highlighted row, not the record itself,
        // so it depends on selected() having run for that row.
        shell::openWebAddress(QString::fromStdString(data::GLO().CustomerWebSiteAddress.str()));
    }

    void mailMerge()
    {
        if (!merge_->isEnabled())
            return;
        // Set before the window starts, so the value is already in place when that window's code
        // first runs.
        data::GLO().StartUp = 44;
        runtime::Runtime::get().start(QString::fromLatin1(SelectionList));
        // Starting the window can change what is available, so the row buttons are put through
        // their rules again.
        frame_.applyRowButtons();
    }

    ListFrame& frame_;
    // A copy of its own, because the mail merge rule reads the program name long after
    // Brw::Customer has returned.
    SetUpValues setUp_;
    QString money_;
    QPushButton *finance_, *email_, *web_, *merge_, *inventory_;
    QLabel *limit_, *left_, *balance_, *site_, *sales_;
};

} // namespace
} // namespace tables::customers

namespace Brw {

using namespace tables::customers;

QWidget* Customer(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // Read before the configuration is filled, since the State heading and the row colours both
    // depend on it.
    const SetUpValues setUp = readSetUp(ctx);
    const QString state = listStateHeading(setUp.taxSystem);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:Customer");
    c.queryName = QStringLiteral("Brw:Customers");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {FinanceRight, "Finance"},
                                       {WebSiteRight, "WebSite"},
                                       {MailMergeRight, "MailMerge"},
                                       {QueryRight, "Query"},
                                       {InventoryRight, "Inventory"},
                                       {EmailRight, "Email"}});
    c.caption = QStringLiteral("Customers...");
    c.helpPage = QStringLiteral("idh_brwcustomers.htm");
    c.tabEntry = QStringLiteral("CusTabChoice");
    c.table = &data::Customer::table();
    c.tabs = frameTabs(listTabs());
    // No card or account number is ever a column: rows show only these.
    c.columns = {{"Cust #", "CustomerNo", "@s10", 10},
                 {"Customer", "Customer", "@s40", 22},
                 {"Phone #", "PhoneNo", "@s30", 14},
                 {"Company", "Company", "@s35", 26},
                 {"Email", "EmailAddress", "@s40", 24},
                 {"City", "City", "@s25", 16},
                 {state, "State", "@s3", 5},
                 {"Country", "Country", "@s25", 16},
                 {"County", "County", "@s25", 16},
                 {"Postal Code", "ZipCode", "@s20", 12},
                 {"Inventory Present", "InventoryPresent", "@n1", 4}};
    c.form = QStringLiteral("Upd:Customer");
    c.queryFields = queryFields();
    c.tabColours = true;
    c.rowColours = colourRule(setUp.redLine);
    // These are the names given to addRowButton in CustomerListExtras and must stay the same as
    // those. The buttons themselves are added only after the frame has opened.
    c.menuItems = {QStringLiteral("Finance"), QStringLiteral("Inventory"), QStringLiteral("Email"),
                   QStringLiteral("Website"), QStringLiteral("MailMerge")};
    c.frameEvent = 1027;
    c.queryEvent = 1032;
    // The count may be absent, in which case the caption stands with nothing after it instead of
    // showing a misleading zero. The second argument is ignored, so the line does not vary with
    // it.
    c.totalsLine = [](data::Context& ctx, int) {
        const auto n = customerCount(ctx);
        return QStringLiteral("Total # Customers: %1")
            .arg(n ? picture::format(u"@n12", double(*n)).trimmed() : QString());
    };
    // The configuration is moved into the frame and must not be used after this. A null result
    // means no window was opened, and it is passed on before any helper is attached.
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // Neither helper is stored here: each makes the frame its QObject parent and is deleted with
    // it.
    new TabArranger(*frame, listTabs(), 5, setUp.taxSystem);
    new CustomerListExtras(*frame, setUp);
    return frame;
}

QWidget* GetCustomer(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // The role only names the window; it is gone once read, whatever it held.
    const QString role = QString::fromStdString(data::GLO().SelectString.str()).trimmed();
    // Cleared straight after reading, so a later lookup opened without a role gets the general
    // caption and not the one of the previous caller.
    data::GLO().SelectString = "";
    const SetUpValues setUp = readSetUp(ctx);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:GetCustomer");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {SelectBit, "Select"}});
    // The match is exact and case-sensitive, after the blanks around the role were trimmed. An
    // unknown or empty role falls through to the last caption, so a caller with a new role still
    // gets a usable window.
    c.caption = role == QLatin1String("CreditMemo")      ? QStringLiteral("Select a Customer for the Credit Memo...")
                : role == QLatin1String("Invoice")       ? QStringLiteral("Select a Customer for the Invoice...")
                : role == QLatin1String("PurchaseOrder") ? QStringLiteral("Select a Customer for the Purchase Order...")
                                                         : QStringLiteral("Select Customer for Invoice...");
    c.helpPage = QStringLiteral("idh_brwgetcustomer.htm");
    c.tabEntry = QStringLiteral("GetCusTabChoice");
    c.table = &data::Customer::table();
    c.tabs = frameTabs(lookupTabs());
    c.columns = {{"Customer", "Customer", "@s40", 22},
                 {"Company", "Company", "@s40", 26},
                 {"Cust #", "CustomerNo", "@s10", 10},
                 {"City", "City", "@s15", 14},
                 {lookupStateHeading(setUp.taxSystem), "State", "@s3", 5},
                 {"Country", "Country", "@s15", 14},
                 {"County", "County", "@s15", 14},
                 {"Zip Code", "ZipCode", "@s10", 10}};
    c.form = QStringLiteral("Upd:Customer");
    c.closeText = QStringLiteral("Cancel");
    c.tabColours = true;
    c.rowColours = colourRule(setUp.redLine);
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // Unlike the browse list, this one names a waiting tab, so postal codes are searched as a
    // whole. No CustomerListExtras is made: the lookup has no finance, mail or web buttons and no
    // panel of figures.
    new TabArranger(*frame, lookupTabs(), 4, setUp.taxSystem, 6);
    frame->button("Insert")->setToolTip(QStringLiteral("Add a New Customer..."));
    frame->button("Change")->setToolTip(QStringLiteral("Change Highlighted Record..."));
    frame->button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Record..."));
    frame->button("Select")->setToolTip(QStringLiteral("Select Highlighted Record..."));
    frame->button("Close")->setToolTip(QStringLiteral("Cancel and Return..."));
    // Ties the button to the Select right declared in the action list above; both must use the
    // same bit. No rule of its own is passed, unlike the Query button of the browse list.
    frame->guardButton(QStringLiteral("Select"), SelectBit);
    return frame;
}

} // namespace Brw
