/*
 * Opens a list of the stock items whose vendor is the one named in the globals at that moment, and
 * gives it two actions. The opening function copies the vendor's name and account once; the list's
 * filter, Add and Print then work from that copy. Add runs the item lookup, hands the chosen item
 * to attachToVendor and shows it in the list. Print puts the vendor back into the globals, runs
 * the report and refreshes the list. Both wait on another window, so they check afterwards that
 * the list is still there.
 */
#include "tables/vendors/VendorInventory.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "shared/lists/ListFrame.h"
#include "tables/stock/InventoryList.h"
#include "tables/stock/ItemLookup.h"
#include "tables/vendors/VendorRules.h"

#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace tables::vendors {
namespace {

using lists::ListConfig;
using lists::ListFrame;

// Used twice, as the Print right in the action list and as the frame's printBit; the two must
// agree.
constexpr int PrintRight = 4;
const char* const ItemLookup = "Brw:GetInventory";
const char* const StockReport = "Prn:VendorInventory";

// The vendor the list opened with: another window may write GLO:VendorName
// meanwhile, and this list stays with its own vendor all the same.
struct OwnVendor {
    QString name, account;
};

// Add, which attaches a stock item chosen from the item lookup to the
// vendor, and Print, which lists the vendor's stock.
class VendorStockActions : public QObject {
public:
    VendorStockActions(ListFrame& frame, OwnVendor vendor)
        : QObject(&frame), frame_(frame), vendor_(std::move(vendor))
    {
    }

    runtime::Task add()
    {
        data::Context& ctx = frame_.context();
        data::GLO().SelectString = "VendorInventory";
        ctx.GlobalRequest = platform::SelectRecord;
        // The wait may outlast the list, which owns this object. The guarded pointer turns null
        // then, so self must be tested before a member is touched.
        QPointer<VendorStockActions> self(this);
        const int response = co_await runtime::call(QString::fromLatin1(ItemLookup), ctx);
        if (!self || response != platform::RequestCompleted)
            co_return;
        // The question is put only when the item carries another vendor's name; an answer other
        // than Yes leaves the item as it was.
        const bool attached =
            attachToVendor(ctx, ctx.STO.StockNo.str(), vendor_.name, vendor_.account, [] {
                return data::Library::get().errors()->show(
                           QStringLiteral("This item has a different Vendor Name.  Do you wish to change it to "
                                          "this Vendor?"),
                           QStringLiteral("Excuse me..."), errors::Icon::Information, errors::Yes | errors::No,
                           errors::No) == errors::Yes;
            });
        // attachToVendor leaves the item it wrote in STO, which is the record shown here.
        if (attached)
            frame_.list()->showRecord(ctx.STO);
        frame_.list()->table()->setFocus();
    }

    runtime::Task print()
    {
        // The report takes its vendor from the global as it starts: this list's own.
        data::GLO().VendorName = vendor_.name.toStdString();
        data::GLO().VendorAccountNo = vendor_.account.toStdString();
        QPointer<VendorStockActions> self(this);
        co_await runtime::call(QString::fromLatin1(StockReport), frame_.context());
        if (self)
            frame_.list()->refresh();
    }

private:
    ListFrame& frame_;
    OwnVendor vendor_;
};

} // namespace
} // namespace tables::vendors

namespace Brw {

using namespace tables::vendors;

QWidget* VendorInventory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // Without a settings record the buffer is cleared, so REDLINEINVENTORY below does not come
    // from leftovers.
    if (!data::readSetUp(ctx))
        data::SetUp::table().clear(ctx.SET);
    const OwnVendor vendor{data::GLO().VendorName.qstr().trimmed(), data::GLO().VendorAccountNo.qstr().trimmed()};
    using S = data::Stock;
    // The text is the same for each vendor: Glo:VendorName in it is answered by ownVendorName, set
    // as c.globals below, and not by the global itself.
    const QString ofVendor = QStringLiteral("(Sto:Vendor=Clip(Glo:VendorName))");
    ListConfig c;
    c.procedure = QStringLiteral("Brw:VendorInventory");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {PrintRight, "Print"}});
    c.caption = QStringLiteral("Browse %1 Inventory Items...").arg(vendor.name);
    c.helpPage = QStringLiteral("idh_brwvendorsinventory.htm");
    c.tabEntry = QStringLiteral("VenInvTabChoice");
    c.table = &S::table();
    // The numbers are positions in c.columns: {1, 0, 2} puts Part # first, then Stock #, then
    // Description.
    c.tabs = {{QStringLiteral("&Stock #"), &S::StockNo_Key.get(), QStringLiteral("Search by Stock #:"), ofVendor,
               {0, 1, 2}},
              {QStringLiteral("&Part #"), &S::PartNo_Key.get(), QStringLiteral("Search by Part #:"), ofVendor,
               {1, 0, 2}}};
    lists::tipTabs(c.tabs, {"Sort Vendor Inventory by Stock #...", "Sort Vendor Inventory by Part #..."});
    c.columns = {{"Stock #", "StockNo", "@s20", 16}, {"Part #", "PartNo", "@s20", 16},
                 {"Description", "Description", "@s200", 40}};
    c.globals = ownVendorName(vendor.name);
    c.form = QStringLiteral("Upd:Inventory");
    c.report = QString::fromLatin1(StockReport);
    c.printBit = PrintRight;
    c.tabColours = true;
    // Copied here, so the row colours of an open list keep the setting it started with.
    const bool redLine = ctx.SET.REDLINEINVENTORY == 1;
    c.rowColours = [redLine](const files::Row& row) { return tables::stock::rowColours(redLine, row); };
    c.menuItems = {QStringLiteral("Print")};
    // The actions are made with the frame; until then Add and Print do nothing.
    auto actions = std::make_shared<QPointer<VendorStockActions>>();
    // The callbacks are needed before the frame exists, the actions only after it. Both lambdas
    // therefore share one pointer, empty at first and filled once the frame is open; it turns null
    // again when the actions go with the frame.
    c.insertAction = [actions] {
        if (*actions)
            (*actions)->add();
    };
    c.printAction = [actions] {
        if (*actions)
            (*actions)->print();
    };
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    *actions = new VendorStockActions(*frame, vendor);
    frame->button("Insert")->setToolTip(QStringLiteral("Add new item to Vendors Inventory..."));
    frame->button("Change")->setToolTip(QStringLiteral("Change Highlighted Record..."));
    frame->button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Record..."));
    frame->button("Print")->setToolTip(QStringLiteral("Print Vendors Inventory..."));
    frame->button("Close")->setToolTip(QStringLiteral("Cancel and return to previous screen..."));
    tables::stock::showItemFigures(*frame, ctx.SET);
    return frame;
}

} // namespace Brw
