/*
 * Builds the sales-person list, the lookup that picks one, and the two-page edit form. Both lists
 * get their table, tabs and form name from sortTabs and differ in columns, rights and captions;
 * the full list also gets a panel that follows the highlighted row. The form works on the SAL
 * buffer of the context and, after a control changes, runs the rules over it before setting its
 * controls. The settings record in SET must be read before the full list or the form opens,
 * because its tax type decides the state or province wording.
 */
#include "tables/salespeople/SalesPersonWindows.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/Stations.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "platform/window/Form.h"
#include "platform/window/Rows.h"
#include "shared/lists/ListFrame.h"
#include "tables/customers/CustomerRules.h"
#include "tables/salespeople/SalesPersonRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace tables::salespeople {
namespace {

using lists::ListConfig;
using lists::ListFrame;
using window::Kind;
using namespace window::rows;

// Both are bit 4, which does not clash: the full list names it Query, the lookup names it Select,
// and neither list uses both.
constexpr int QueryRight = 4, SelectBit = 4;

// Each text is a page's caption and also the key by which at() places rows on it, so both uses
// have to take it from here.
const QString Information = QStringLiteral("&Sales Information"),
              Commission = QStringLiteral("&Commission/Memo &Information");

// The rows of the form, outside it: its own entry() would hide the row builders.
window::Layout controlTable()
{
    window::Layout l;
    l.pages = {{Information, QStringLiteral("Enter SalesPerson Personal Information..."),
                QStringLiteral("idh_updsalesmaninfo.htm")},
               {Commission, QStringLiteral("Enter SalesPerson Commission Information..."),
                QStringLiteral("idh_updsalesmanmemo.htm")}};
    // A page named with at() holds for the rows after it until the next at(): City falls on the
    // sales page, the rate on the commission page. formStates addresses controls by these names,
    // so renaming PERCENTSIGN or COMMISSIONRATE means changing it there too.
    l.rows = {
        at(Information, {}, entry("Last Name:", "LName", "@s25")),
        entry("First Name:", "FName", "@s15"),
        entry("Personal ID #:", "SSAN", "@s15"),
        entry("Sales ID:", "SalesNo", "@s10"),
        entry("Address:", "ADDRESS", "@s40"),
        entry("Address 2:", "ADDRESS2", "@s40"),
        entry("Address 3:", "ADDRESS3", "@s40"),
        entry("City:", "City", "@s25"),
        entry("ST:", "State", "@s3"),
        entry("County:", "COUNTY", "@s20"),
        entry("Postal Code:", "ZipCode", "@s10"),
        entry("Country:", "COUNTRY", "@s25"),
        entry("Phone #:", "PHONENO", "@s25"),
        at(Commission, {}, check(" Figure commission for SalesPerson?", "ALLOWCOMMISSION")),
        number("Commission Rate:", "COMMISSIONRATE", "@n6.2"),
        label("PERCENTSIGN", "%"),
        choice("Commission Rate Based On:", "DISPLAYGROSSPROFITCOMMISSION", commissionBases()),
        {{}, {}, Kind::Memo, QStringLiteral("COMMENTS"), QStringLiteral("Comments:")},
    };
    return l;
}

// The edit form of one sales person. It adds to the base form only the rules run over the SAL
// buffer: once on opening, after a changed control, and once more before saving.
class SalesPersonForm : public window::Form {
public:
    SalesPersonForm(data::Context& ctx, const window::Form::Config& c)
        : window::Form(ctx, ctx.Access.Salesman, &ctx.Relate.Salesman, *data::Library::get().errors(), c), ctx_(ctx)
    {
    }

    // Runs after construction because it can fail, which a constructor could not report by a
    // return value. False means begin() refused and no controls were built.
    bool open()
    {
        // When the settings can't be read, the buffer is blanked, so the form doesn't take its
        // wording from whatever SET held before.
        if (!data::readSetUp(ctx_))
            data::SetUp::table().clear(ctx_.SET);
        if (!begin())
            return false;
        build(controlTable());
        okButton()->setToolTip(QStringLiteral("Save Salesman and Return..."));
        // Has to come after build(), as it sets controls that must exist, and before
        // loadEntries(), so the entries show the derived values.
        follow();
        loadEntries();
        return true;
    }

protected:
    void changedControl(const QString&) override { follow(); }

    bool validate() override
    {
        // The last event may have been the name itself: the number is never left blank behind it.
        follow();
        return true;
    }

private:
    // Fields first, control states second: the states are worked out from the record as the rules
    // leave it.
    void follow()
    {
        // The generator is passed as a function, so the database is searched only when a number is
        // really missing.
        followChanges(ctx_.SAL, [this](const data::Salesman& s) { return generatedSalesNo(ctx_, s); });
        apply(formStates(ctx_.SAL, ctx_.SET));
    }

    data::Context& ctx_;
};

// The settings shared by adding and changing; the form picks between the two titles.
window::Form::Config formConfig(data::Context& ctx)
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:Salesman");
    c.insertTitle = QStringLiteral("Add New Sales Representive...");
    c.changeTitle = QStringLiteral("Change Sales Representive...");
    c.helpPage = QStringLiteral("idh_updsalesmaninfo.htm");
    c.cancelText = QStringLiteral("&Close");
    c.cancelTip = QStringLiteral("Cancel and Return...");
    c.setUp = &ctx.Access.SetUp;
    return c;
}

// Both lists: the two tabs, their tips and red labels.
void sortTabs(ListConfig& c, std::vector<int> byNumber, std::vector<int> byName)
{
    using S = data::Salesman;
    // The index lists give the column order for each tab. In the lookup, {0, 1} shows the ID first
    // on the ID tab and {1, 0} the name first on the Name tab. Each list must name the columns its
    // own window defines, so adding a column means extending both.
    c.tabs = {{QStringLiteral("&ID #"), &S::SalesmanNo_Key.get(), QStringLiteral("Search by Sales Rep ID #:"), {},
               std::move(byNumber)},
              {QStringLiteral("&Name"), &S::SalesmanName_Key.get(), QStringLiteral("Search by Last Name:"), {},
               std::move(byName)}};
    // Tips are matched to tabs by position, so this needs the tabs filled in already and in the
    // same order.
    lists::tipTabs(c.tabs, {"Sort Salesperson by Sales Id #...", "Sort Salesperson by Last Name..."});
    c.table = &S::table();
    c.form = QStringLiteral("Upd:Salesman");
    c.tabColours = true;
}

// The fields offered for a query. Each is an UPPER() expression, so a stored "Smith" is compared
// as "SMITH".
std::vector<window::QueryField> queryFields()
{
    static const std::pair<const char*, const char*> fields[] = {
        {"Sales #", "UPPER(SAL:SalesNo)"}, {"Last Name", "UPPER(SAL:LName)"}, {"First Name", "UPPER(SAL:FName)"},
        {"City", "UPPER(SAL:City)"},       {"State", "UPPER(SAL:State)"},     {"Postal Code", "UPPER(SAL:ZipCode)"},
    };
    std::vector<window::QueryField> out;
    for (const auto& [prompt, expression] : fields)
        out.push_back({QString::fromLatin1(prompt), QString::fromLatin1(expression), QStringLiteral("@s20")});
    return out;
}

// The list's own part: the highlighted sales person's address and the
// number of sales people the list holds.
class SalesListExtras : public QObject {
public:
    // Made after the list is open and owned by the frame as its QObject parent, so the panel's
    // logic lives exactly as long as the window and the reference to the frame stays valid.
    SalesListExtras(ListFrame& frame, const QString& taxSystem) : QObject(&frame), frame_(frame)
    {
        // Query needs its right and also a highlighted sales person with a number; on an empty
        // list it stays off.
        frame.guardButton("Query", QueryRight,
                          [this] { return current() != nullptr && !current()->SalesNo.empty(); });
        auto* group = new QGroupBox(QStringLiteral("Miscellaneous Information"), &frame);
        auto* grid = new QGridLayout(group);
        // Adds one prompt and value row to the grid and returns the value label, to be filled
        // later.
        auto field = [&](int r, const QString& prompt, const char* name) {
            grid->addWidget(new QLabel(prompt, group), r, 0);
            auto* l = new QLabel(group);
            l->setObjectName(QString::fromLatin1(name));
            grid->addWidget(l, r, 1);
            return l;
        };
        const bool us = customers::listStateHeading(taxSystem) == QLatin1String("ST");
        address_ = field(0, QStringLiteral("Address"), "ADDRESS");
        city_ = field(1, QStringLiteral("City"), "CITY");
        state_ = field(2, us ? QStringLiteral("State") : QStringLiteral("PROV"), "STATE");
        total_ = field(3, QStringLiteral("Total Representatives"), "TOTALREPS");
        frame.insertAboveButtons(group);

        frame.button("Close")->setToolTip(QStringLiteral("Close Sales Representives..."));
        frame.button("Insert")->setToolTip(QStringLiteral("Add New Salesman..."));
        frame.button("Change")->setToolTip(QStringLiteral("Change Highlighted Record..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Record..."));
        frame.button("Help")->setToolTip(QStringLiteral("Display Help Window..."));
        // Query is the one button that may be absent; the others are used without a test, so the
        // list must have them.
        if (QPushButton* q = frame.button("Query"))
            q->setToolTip(QStringLiteral("Search Sales Representive Records..."));
        connect(frame.list(), &window::PagedList::currentChanged, this, &SalesListExtras::selected);
        connect(&frame, &ListFrame::figuresDue, this, &SalesListExtras::count);
        // The frame opened before the connections above were made, so its first signals were
        // missed and the panel is filled by hand.
        selected();
        count();
    }

private:
    const data::Salesman* current() const { return frame_.currentRecord<data::Salesman>(); }

    // Fills the panel from the highlighted row, or blanks it when there is none, so an emptied
    // list doesn't keep the last address.
    void selected()
    {
        const data::Salesman* s = current();
        address_->setText(s ? s->ADDRESS.qstr() : QString());
        city_->setText(s ? s->City.qstr() : QString());
        state_->setText(s ? s->State.qstr() : QString());
        // This is a global, refreshed as the highlight moves and cut to its first 1024 characters;
        // with two sales lists open it holds the text of the one that moved last.
        data::GLO().QBEFilter = frame_.queryText().left(1024).toStdString();
    }

    // A failed read leaves the total as it was.
    void count()
    {
        // The picture pads short numbers on the left; trimming makes a count of 12 show as plain
        // 12.
        if (const auto n = frame_.list()->countAll())
            total_->setText(picture::format(u"@n5", double(*n)).trimmed());
    }

    ListFrame& frame_;
    QLabel *address_, *city_, *state_, *total_;
};

// The caption for the caller's role: "CreditMemo" gives "Select a Sales Representive for the
// Credit Memo...". The match is exact, including case, and an unknown or blank role gets the
// general caption.
QString lookupCaption(const QString& role)
{
    static const std::pair<const char*, const char*> roles[] = {
        {"Customer", "Customer"}, {"CreditMemo", "Credit Memo"}, {"Invoice", "Invoice"},
        {"PurchaseOrder", "Purchase Order"}, {"Vendor", "Vendor"}};
    for (const auto& [name, caption] : roles)
        if (role == QLatin1String(name))
            return QStringLiteral("Select a Sales Representive for the %1...").arg(QLatin1String(caption));
    return QStringLiteral("Select Sales Representive(s)...");
}

} // namespace
} // namespace tables::salespeople

namespace Brw {

using namespace tables::salespeople;

QWidget* SalesPerson(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    if (!data::readSetUp(ctx))
        data::SetUp::table().clear(ctx.SET);
    ListConfig c;
    c.procedure = QStringLiteral("Brw:SalesPerson");
    // The bits for adding, changing and deleting are the config's own defaults, read from c so
    // that names and checks can't drift apart.
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {QueryRight, "Query"}});
    c.caption = QStringLiteral("Sales Representives...");
    c.helpPage = QStringLiteral("idh_brwsalesman.htm");
    c.tabEntry = QStringLiteral("SalTabChoice");
    window::ListColumn commission{"Commission", {}, "@s3", 7, Qt::AlignCenter};
    // This column has no field of its own; its text comes from the whole record. The cast holds
    // because sortTabs makes Salesman the list's table.
    commission.text = [](const files::Row& r) { return commissionText(static_cast<const data::Salesman&>(*r.record)); };
    c.columns = {{"Sales ID #", "SalesNo", "@s10", 8},
                 {"SalesRep", "SALESMAN", "@s40", 28},
                 {"Phone #", "PHONENO", "@s25", 16},
                 commission,
                 {"Rate", "COMMISSIONRATE", "@n6.2", 6, Qt::AlignRight | Qt::AlignVCenter},
                 {"Type", "DISPLAYGROSSPROFITCOMMISSION", "@s6", 6}};
    sortTabs(c, {0, 1, 2, 3, 4, 5}, {1, 0, 2, 3, 4, 5});
    c.queryFields = queryFields();
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // Not leaked: the frame owns it as a child. It must wait for the null test, since its
    // constructor uses the frame at once.
    new SalesListExtras(*frame, ctx.SET.DisplayTaxType.qstr().trimmed());
    return frame;
}

QWidget* GetSalesPerson(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // The role only names the window; it is gone once read, whatever it held.
    const QString role = data::GLO().SelectString.qstr().trimmed();
    // Without this, a later lookup that sets no role would show the last caller's caption.
    data::GLO().SelectString = "";
    ListConfig c;
    c.procedure = QStringLiteral("Brw:GetSalesPerson");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {SelectBit, "Select"}});
    c.caption = lookupCaption(role);
    c.helpPage = QStringLiteral("idh_brwgetsalesman.htm");
    c.tabEntry = QStringLiteral("GetSalTabChoice");
    c.columns = {{"Sales ID #", "SalesNo", "@s10", 8}, {"Name", "SALESMAN", "@s40", 28}};
    sortTabs(c, {0, 1}, {1, 0});
    // Gives the lookup its Select button, which is fetched below; the full list leaves this unset.
    c.selectBit = SelectBit;
    c.closeText = QStringLiteral("Cancel");
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    frame->button("Insert")->setToolTip(QStringLiteral("Add New Salesman..."));
    frame->button("Change")->setToolTip(QStringLiteral("Change Highlighted Record..."));
    frame->button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Record..."));
    frame->button("Select")->setToolTip(QStringLiteral("Select Highlighted Record..."));
    frame->button("Close")->setToolTip(QStringLiteral("Cancel and Return..."));
    return frame;
}

} // namespace Brw

namespace Upd {

QWidget* Salesman(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* form = new tables::salespeople::SalesPersonForm(ctx, tables::salespeople::formConfig(ctx));
    // The form's own opening step is handed over here, so its result decides whether the window
    // starts.
    return window::started(form, [form] { return form->open(); });
}

} // namespace Upd

namespace tables {

void registerSalesPersonWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:SalesPerson", Brw::SalesPerson);
    rt.registerProcedure("Brw:GetSalesPerson", Brw::GetSalesPerson);
    // This name is the one sortTabs gives both lists as their form.
    rt.registerProcedure("Upd:Salesman", Upd::Salesman);
    // Nothing counts sales people: the reserved record is all there is to undo.
    data::registerDraftCanceller(QStringLiteral("Salesman"), [](data::Context& ctx, std::int64_t id) {
        return data::dropDraft<data::Salesman>(ctx.connection(), id);
    });
}

} // namespace tables
