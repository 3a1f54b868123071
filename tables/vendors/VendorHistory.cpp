/*
 * Opens a list of the purchase lines belonging to one vendor, with a button that prints them. The
 * caller has to leave the vendor in ctx.VEN beforehand; the name is copied once and then serves
 * the caption, the filter and the report, so they agree even if the buffer moves on.
 */
#include "tables/vendors/VendorHistory.h"

#include "data/Globals.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/Pictures.h"
#include "tables/vendors/VendorRules.h"

#include <QPushButton>

namespace Brw {

QWidget* VendorInventoryHistory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    if (!data::readSetUp(ctx))
        data::SetUp::table().clear(ctx.SET);
    // The vendor the caller left in the thread's buffer, kept for the list's life.
    const QString vendor = ctx.VEN.Vendor_.qstr().trimmed();
    const data::Globals& g = data::GLO();
    const QString date = tables::datePicture(ctx.SET, g.DateName.qstr());
    const QString money = tables::moneyPicture(ctx.SET, g.CurrencyName5.qstr(), 5);
    // The same bit appears in the action list, in printBit and in the button's guard; all three
    // must match for the right to govern printing.
    constexpr int PrintRight = 1;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:VendorInventoryHistory");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"}, {PrintRight, "Print"}});
    c.caption = QStringLiteral("Browse Vendors Inventory History of %1").arg(vendor);
    c.helpPage = QStringLiteral("idh_brwvendorsinventoryhistory.htm");
    c.table = &data::PurDescription::table();
    // The list runs on the vendor key because the range set below supplies a vendor name as its
    // single value.
    c.tabs = {{QString(), &data::PurDescription::Vendor_Key.get(), QString()}};
    c.columns = {{"Part #", "PARTNO", "@s20", 16, right},
                 {"Stock #", "StockNo", "@s20", 16, right},
                 {"PO#", "PurOrderNo", "@n08", 8},
                 {"Date", "Date", date, 10, right},
                 {"Quantity", "QUANTITY", money, 10, right},
                 {"Cost", "COST", money + QLatin1Char('b'), 10, right}};
    c.report = QStringLiteral("Prn:VendorInventoryHistory");
    c.printBit = PrintRight;
    // The report takes its vendor from the global as it starts: this list's own.
    c.printAction = [vendor, report = c.report] {
        data::GLO().VendorName = vendor.toStdString();
        runtime::Runtime::get().start(report);
    };
    // The configuration is moved away here, so c must not be read afterwards. A null frame means
    // no list was opened, and there is nothing to set up.
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    frame->list()->setRange({files::Value(vendor.toStdString())});
    // Print needs the right and at least one row; an empty history gives nothing to print.
    frame->guardButton("Print", PrintRight, [frame] { return !frame->list()->empty(); });
    frame->button("Print")->setToolTip(QStringLiteral("Print Vendors Inventory History..."));
    frame->button("Close")->setToolTip(QStringLiteral("Close and return..."));
    return frame;
}

} // namespace Brw
