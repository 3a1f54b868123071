/*
 * Builds two lists over the vendor table: the full vendor list and a smaller one for picking a
 * vendor. Each fills a ListConfig with tabs, columns, rights and texts, hands it to
 * ListFrame::open and returns null when that does. The full list then gets a VendorListExtras,
 * which adds buttons and figures and copies the highlighted vendor into the globals and, unless a
 * called window is open, into the VEN buffer. Its e-mail and web buttons read those globals, so
 * the copy must come first. Deleting a vendor there leads to an offer to blank its name on stock
 * items.
 */
#include "tables/vendors/VendorLists.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/errors/Message.h"
#include "platform/picture/Picture.h"
#include "platform/shell/Shell.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/Pictures.h"
#include "tables/customers/CustomerEmail.h"
#include "tables/customers/CustomerRules.h"
#include "tables/vendors/VendorRules.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using lists::ListConfig;
using lists::ListFrame;

namespace tables::vendors {
namespace {

using window::available;

// Rights bits of the vendor list's own actions and the lookup's Select.
enum Right { FinanceRight = 4, InventoryRight, EmailRight, QueryRight, WebSiteRight };
// The same number as FinanceRight, without a clash: the two lists declare their rights in separate
// action lists, each under its own procedure.
constexpr int SelectBit = 4;

// Each name serves both the test that enables a button and the call its click makes, so the two
// cannot drift apart.
const char* const FinanceHistory = "Brw:VendorFinanceHistory";
const char* const InventoryHistory = "Brw:VendorInventoryHistory";

// Positions in the list that columns() returns, in the same order. A column moved in one must be
// moved in the other, or the tabs show the wrong fields.
enum Column { CVendor, CAccount, CPoc, CPhone, CCity, CState, CEmail };

std::vector<window::ListColumn> columns(const QString& taxSystem)
{
    return {{"Vendor", "Vendor", "@s40", 24},
            {"Account #", "AccountNo", "@s20", 14},
            {"Vendor POC", "VendorPOC", "@s40", 22},
            {"Phone #", "PhoneNo", "@s30", 14},
            {"City", "City", "@s25", 16},
            {customers::listStateHeading(taxSystem), "State", "@s3", 5},
            {"Email Address", "EmailAddress", "@s35", 22}};
}

// Each tab pairs a key with its search prompt, an optional filter and the columns to show, the
// sorted field first. The order counts: Vendor() sets the tips by position and changes entry 4,
// the city tab, by its index.
std::vector<ListConfig::Tab> listTabs()
{
    using V = data::Vendor;
    // The city tab is the one with a filter, so vendors with a blank city do not appear on it, and
    // the one with no search prompt.
    return {
        {QStringLiteral("&Vendor"), &V::Vendor_Key.get(), QStringLiteral("Search by Vendor:"), {},
         {CVendor, CAccount, CCity, CState, CPhone}},
        {QStringLiteral("Acc&ount #"), &V::VendorNo_Key.get(), QStringLiteral("Search by Account #:"), {},
         {CAccount, CPoc, CPhone, CEmail}},
        {QStringLiteral("&POC"), &V::VendorName_Key.get(), QStringLiteral("Search by POC:"), {},
         {CPoc, CVendor, CCity, CState, CPhone}},
        {QStringLiteral("&Phone #"), &V::Phone_Key.get(), QStringLiteral("Search by Phone #:"), {},
         {CPhone, CVendor, CPoc, CAccount}},
        {QStringLiteral("&City and State"), &V::CityState_Key.get(), QString(), QStringLiteral("(Ven:City<>'')"),
         {CCity, CState, CVendor, CPoc, CPhone}},
        {QStringLiteral("E&mail"), &V::EmailAddress_Key.get(), QStringLiteral("Search by Email Address:"), {},
         {CEmail, CVendor, CPhone, CAccount}},
    };
}


// Each entry pairs the prompt a person sees with the expression the query tests. UPPER turns the
// field's side of the comparison to upper case, however the value was stored.
std::vector<window::QueryField> queryFields()
{
    static const std::pair<const char*, const char*> fields[] = {
        {"Vendor Account #", "UPPER(VEN:AccountNo)"}, {"Vendor Name", "UPPER(VEN:Vendor)"},
        {"POC Last Name", "UPPER(VEN:LName)"},        {"POC First Name", "UPPER(VEN:FName)"},
        {"City", "UPPER(VEN:City)"},                  {"State", "UPPER(VEN:State)"},
        {"County", "UPPER(VEN:County)"},              {"Country", "UPPER(VEN:Country)"},
        {"Postal Code", "UPPER(VEN:ZipCode)"},        {"Phone #", "UPPER(VEN:PhoneNo)"},
        {"Email Address", "UPPER(VEN:EmailAddress)"},
    };
    std::vector<window::QueryField> out;
    for (const auto& [prompt, expression] : fields)
        out.push_back({QString::fromLatin1(prompt), QString::fromLatin1(expression), QStringLiteral("@s20")});
    return out;
}

// The vendor list's own part: the buttons beyond the frame's, the
// highlighted vendor's figures and the globals other windows read.
class VendorListExtras : public QObject {
public:
    // Works on a frame that is already open: guarded buttons first, then the figures, then the
    // signals, and last one call of selected() for the row that is current by then.
    explicit VendorListExtras(ListFrame& frame) : QObject(&frame), frame_(frame)
    {
        // True for a highlighted vendor with a name. The guards below take a copy of it, because
        // they are still called when this constructor and its locals are gone.
        auto any = [this] { return current() != nullptr && !current()->Vendor_.empty(); };
        auto finance = frame.addRowButton("Finance", "&Finance", "Add/Change/Delete Payments to  Vendors Finance...",
                                          FinanceRight, [this, any] {
                                              // any() comes first in the guards, as it rules out a
                                              // null current row before a field is read. The
                                              // vendor must also be flagged as having payments,
                                              // and the history procedure must be available.
                                              return any() && current()->FinancePresent == 1 &&
                                                     available(QString::fromLatin1(FinanceHistory));
                                          });
        auto inventory = frame.addRowButton(
            "Inventory", "&Inventory", "Display Highlighted Vendor Inventory Purchase History...", InventoryRight,
            [this, any] {
                return any() && current()->InventoryPresent == 1 && available(QString::fromLatin1(InventoryHistory));
            });
        email_ = frame.addRowButton("Email", "E&Mail", "Send Email to Highlighted Vendor...", EmailRight,
                                    [this, any] { return any() && !current()->EmailAddress.empty(); });
        web_ = frame.addRowButton("Website", "&Website", "Go to Highlighted Vendors Web Site...", WebSiteRight,
                                  [this, any] { return any() && !current()->WebSiteAddress.empty(); });
        frame.guardButton("Query", QueryRight, any);

        auto* group = new QGroupBox(QStringLiteral("Miscellaneous Information"), &frame);
        auto* grid = new QGridLayout(group);
        // Puts a prompt in column 0 and an empty value label in column 1 of grid row r, and
        // returns the value label for selected() to fill. The group owns both labels.
        auto field = [&](int r, const char* prompt, const char* name) {
            grid->addWidget(new QLabel(QString::fromLatin1(prompt), group), r, 0);
            auto* l = new QLabel(group);
            l->setObjectName(QString::fromLatin1(name));
            grid->addWidget(l, r, 1);
            return l;
        };
        site_ = field(0, "Web Site:", "WEBSITEADDRESS");
        sales_ = field(1, "Sales ID #:", "SALESNO");
        balance_ = field(2, "Balance:", "BALANCE");
        frame.insertAboveButtons(group);
        money_ = tables::moneyPicture(frame.context().SET, data::GLO().CurrencyName.qstr(), 0);

        frame.button("Close")->setToolTip(QStringLiteral("Close Vendor Records..."));
        frame.button("Insert")->setToolTip(QStringLiteral("Add New Vendors..."));
        frame.button("Change")->setToolTip(QStringLiteral("Change Highlighted Vendor..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Vendor..."));
        frame.button("Help")->setToolTip(QStringLiteral("Display Help Window..."));
        if (QPushButton* q = frame.button("Query"))
            q->setToolTip(QStringLiteral("Search Vendor Records..."));

        connect(frame.list(), &window::PagedList::currentChanged, this, &VendorListExtras::selected);
        // The click tests the button again, so the history is not called for a row whose guard
        // switched the button off.
        connect(finance, &QPushButton::clicked, this, [this, finance] {
            if (finance->isEnabled())
                frame_.callForRow(QString::fromLatin1(FinanceHistory));
        });
        connect(inventory, &QPushButton::clicked, this, [this, inventory] {
            if (inventory->isEnabled())
                frame_.callForRow(QString::fromLatin1(InventoryHistory));
        });
        connect(email_, &QPushButton::clicked, this, [this] {
            if (email_->isEnabled())
                customers::writeDirectEmail(frame_.context(), data::GLO().VendorEmailAddress.qstr());
        });
        connect(web_, &QPushButton::clicked, this, [this] {
            if (web_->isEnabled())
                shell::openWebAddress(data::GLO().VendorWebSiteAddress.qstr());
        });
        frame.installEventFilter(this);
        // The frame opened before the signal was connected, so the row current now has announced
        // nothing here. Without this call the labels and globals would wait for the next move.
        selected();
    }

    // Empties these four globals as the frame gets its close event. The event is only watched: the
    // base filter returns false, so the close goes on.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == &frame_ && e->type() == QEvent::Close) {
            data::Globals& g = data::GLO();
            g.QBEFilter = "";
            g.VendorAccountNo = "";
            g.VendorWebSiteAddress = "";
            g.VendorName = "";
        }
        return QObject::eventFilter(o, e);
    }

private:
    const data::Vendor* current() const { return frame_.currentRecord<data::Vendor>(); }

    // Runs once at construction and again on each change of row. With a vendor it refreshes
    // globals and labels together, so what the buttons use is what the figures show.
    void selected()
    {
        data::Globals& g = data::GLO();
        if (const data::Vendor* v = current()) {
            // Called windows work on the highlighted vendor; one that is open keeps its own.
            if (!frame_.calling())
                data::Vendor::table().copy(frame_.context().VEN, *v);
            if (const auto colour = customers::balanceColour(v->Balance))
                balance_->setStyleSheet(QStringLiteral("color: %1").arg(colour->name()));
            g.VendorAccountNo = v->AccountNo.qstr().trimmed().toStdString();
            g.VendorName = files::clip(v->Vendor_).toStdString();
            // Blank without an address, so no later e-mail goes to the vendor before.
            g.VendorEmailAddress = files::clip(v->EmailAddress).toStdString();
            g.VendorWebSiteAddress = files::clip(v->WebSiteAddress).toStdString();
            site_->setText(v->WebSiteAddress.qstr());
            sales_->setText(v->SalesNo.qstr());
            balance_->setText(picture::format(money_, v->Balance).trimmed());
        } else {
            for (QLabel* l : {site_, sales_, balance_})
                l->clear();
        }
        // Done with or without a row. At most 1024 characters are kept: of a query text of 1500,
        // the last 476 are dropped.
        g.QBEFilter = frame_.queryText().left(1024).toStdString();
    }

    ListFrame& frame_;
    QString money_;
    QPushButton *email_, *web_;
    QLabel *site_, *sales_, *balance_;
};

// After a delete from the list, the deleted vendor's name may go from its stock items.
void offerStockClearing(data::Context& ctx, int request)
{
    if (request != platform::DeleteRecord)
        return;
    // Relies on VEN still holding the vendor just deleted. The name is copied before the question
    // is put, so a later change of the buffer cannot alter whose items are blanked.
    const QString name = ctx.VEN.Vendor_.qstr().trimmed();
    const int answer = data::Library::get().errors()->show(
        QStringLiteral("Do you wish to Remove the Vendors Name from the Stock Items Associated with the Vendor?"),
        QStringLiteral("Pardon me..."), errors::Icon::Information, errors::Yes | errors::No, errors::No);
    if (answer == errors::Yes)
        clearFromStock(ctx, name);
}

// The comparison is exact, case included: "Inventory" gets the inventory caption, while
// "inventory", an empty role or another word gets the general one.
QString vendorCaption(const QString& role)
{
    if (role == QLatin1String("Inventory"))
        return QStringLiteral("Select a Vendor for the Inventory...");
    if (role == QLatin1String("PurchaseOrder"))
        return QStringLiteral("Select a Vendor for the Purchase Order...");
    return QStringLiteral("Select Vendor(s)...");
}

} // namespace
} // namespace tables::vendors

namespace Brw {

using namespace tables::vendors;

QWidget* Vendor(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // A missing settings record leaves a cleared buffer, so the tax system below is not read from
    // whatever SET held before.
    if (!data::readSetUp(ctx))
        data::SetUp::table().clear(ctx.SET);
    const QString taxSystem = ctx.SET.DisplayTaxType.qstr().trimmed();
    ListConfig c;
    c.procedure = QStringLiteral("Brw:Vendor");
    c.queryName = QStringLiteral("Brw:Vendors");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {FinanceRight, "Finance"},
                                       {InventoryRight, "Inventory"},
                                       {EmailRight, "Email"},
                                       {QueryRight, "Query"},
                                       {WebSiteRight, "WebSite"}});
    c.caption = QStringLiteral("Vendors...");
    c.helpPage = QStringLiteral("idh_brwvendors.htm");
    c.tabEntry = QStringLiteral("VenTabChoice");
    c.table = &data::Vendor::table();
    c.tabs = listTabs();
    lists::tipTabs(c.tabs, {"Sort Vendors by Vendor Name...", "Sort Vendors by Vendor Account #...",
                            "Sort Vendors by Point of Contact...", "Sort Vendors by Phone #...",
                            "Sort Vendors by City and State...", "Sort Vendors by Email Address..."});
    const bool cityAndProvince = tables::customers::listStateHeading(taxSystem) != QLatin1String("ST");
    // Must run after tipTabs, which would otherwise overwrite this tip. Entry 4, counted from 0,
    // is the City and State tab; it is reworded when the State heading is anything but ST.
    if (cityAndProvince) {
        c.tabs[4].title = QStringLiteral("&City and Prov");
        c.tabs[4].tip = QStringLiteral("Sort Vendors by City and Province...");
    }
    c.columns = columns(taxSystem);
    c.form = QStringLiteral("Upd:Vendor");
    c.queryFields = queryFields();
    c.tabColours = true;
    c.menuItems = {QStringLiteral("Finance"), QStringLiteral("Inventory"), QStringLiteral("Email"),
                   QStringLiteral("Website")};
    c.queryEvent = 1042;
    // Holds ctx by reference, so the context must outlive the list.
    c.updated = [&ctx](int request) { offerStockClearing(ctx, request); };
    // Shows the stored count instead of counting rows. A missing count leaves the text after the
    // colon blank, while a count of 0 is formatted like another number, as the test is on the
    // optional and not on its value.
    c.totalsLine = [](data::Context& ctx, int) {
        const auto n = vendorCount(ctx);
        return QStringLiteral("Total # Vendors: %1")
            .arg(n ? picture::format(u"@n12", double(*n)).trimmed() : QString());
    };
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // No pointer is kept: the frame, as its parent, deletes it.
    new VendorListExtras(*frame);
    return frame;
}

// Opens the list for picking a vendor. It takes the caller's role from a global, offers Select in
// place of the history and e-mail buttons, and reads no settings, as nothing in it depends on the
// tax system.
QWidget* GetVendor(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // The role only names the window; it is gone once read, whatever it held.
    const QString role = data::GLO().SelectString.qstr().trimmed();
    data::GLO().SelectString = "";
    using V = data::Vendor;
    ListConfig c;
    c.procedure = QStringLiteral("Brw:GetVendor");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {SelectBit, "Select"}});
    c.caption = vendorCaption(role);
    c.helpPage = QStringLiteral("idh_brwgetvendor.htm");
    c.tabEntry = QStringLiteral("GetVenTabChoice");
    c.table = &V::table();
    // The numbers are positions in c.columns below: {2, 0, 1} shows Account #, Vendor, Vendor POC.
    c.tabs = {{QStringLiteral("&Vendor"), &V::Vendor_Key.get(), QStringLiteral("Search by Vendor:"), {}, {0, 1, 2}},
              {QStringLiteral("&POC"), &V::VendorName_Key.get(), QStringLiteral("Search by POC:"), {}, {1, 0, 2}},
              {QStringLiteral("Acc&ount #"), &V::VendorNo_Key.get(), QStringLiteral("Search by Account #:"), {},
               {2, 0, 1}}};
    lists::tipTabs(c.tabs, {"Sort Vendors by Vendor...", "Sort Vendors by Point of Contact...",
                            "Sort Vendors by Account #..."});
    c.columns = {{"Vendor", "Vendor", "@s20", 20},
                 {"Vendor POC", "VendorPOC", "@s40", 24},
                 {"Account #", "AccountNo", "@s20", 14}};
    c.form = QStringLiteral("Upd:Vendor");
    c.selectBit = SelectBit;
    c.closeText = QStringLiteral("Cancel");
    c.tabColours = true;
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    frame->button("Insert")->setToolTip(QStringLiteral("Add New Vendor..."));
    frame->button("Change")->setToolTip(QStringLiteral("Change Highlighted Record..."));
    frame->button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Record..."));
    frame->button("Select")->setToolTip(QStringLiteral("Select Highlighted Record..."));
    frame->button("Close")->setToolTip(QStringLiteral("Cancel and Return..."));
    return frame;
}

} // namespace Brw
