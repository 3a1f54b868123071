/*
 * Builds the windows for one stock item's serial numbers: a list to maintain them, an entry form,
 * and a chooser in which free ones are tagged. The item comes from STO in the thread's context,
 * though the chooser prefers a number handed to it. SerialTotals sits in the maintenance list,
 * recounts when the list signals followed, and keeps the last good counts, which the closing
 * callback stores back on the item. The chooser hands back no value: its outcome is the SerialTags
 * set plus GLO().TestData, which its Close sets to 1.
 */
#include "tables/stock/SerialNumbers.h"

#include "data/DraftCancellers.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/tagging/TagTables.h"
#include "platform/access/Access.h"
#include "platform/errors/Message.h"
#include "platform/picture/Picture.h"
#include "platform/window/Form.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/SerialNumbers.h"
#include "tables/common/Pictures.h"
#include "tables/stock/InventoryList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

// The values run on from 2, so Add is 2, Change 3 and Delete 4. The same numbers go into the
// action list and into the list's insertBit, changeBit and deleteBit; a right has to keep one
// number in both places.
enum Right { AddRight = 2, ChangeRight, DeleteRight };

// The two totals above the buttons, read again with the list.
class SerialTotals : public QWidget {
public:
    explicit SerialTotals(lists::ListFrame& frame) : QWidget(&frame), frame_(frame)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto label = [row](const char* prompt, const char* name) {
            return tables::stock::figureOnRow(*row, prompt, name);
        };
        available_ = label("Total Available:", "TOTALAVAILABLE");
        onHand_ = label("Total On Hand:", "TOTALONHAND");
        row->addStretch();
        // The list's own signal drives the recount, with this widget as context, so the connection
        // ends when the widget does. The direct call below fills the labels for the first time.
        connect(frame.list(), &window::PagedList::followed, this, [this] { read(); });
        read();
    }

    const rules::SerialCounts& counts() const { return counts_; }

    void read()
    {
        data::Context& ctx = frame_.context();
        // Counts for the item in STO at the moment of reading, not for the range the list was
        // given; STO has to stay on the same item while the list is open.
        const rules::SerialCounts c = rules::countSerials(ctx, ctx.STO.StockNo.str());
        // A failed read keeps the totals as they were.
        if (c.status != files::Status::Ok)
            return;
        // The counts are kept as numbers beside the label text, because closing stores them
        // through counts().
        counts_ = c;
        const QString pic = QStringLiteral("@n-14");
        available_->setText(picture::format(pic, double(c.available)).trimmed());
        onHand_->setText(picture::format(pic, double(c.total)).trimmed());
    }

private:
    lists::ListFrame& frame_;
    QLabel *available_, *onHand_;
    rules::SerialCounts counts_;
};

class SerialForm : public window::Form {
public:
    SerialForm(data::Context& ctx, const Config& c)
        : window::Form(ctx, ctx.Access.SerialNo, &ctx.Relate.SerialNo, *data::Library::get().errors(), c), ctx_(ctx)
    {
    }

protected:
    // A new row starts with Counter 1, the value the chooser's filter (Sen:Counter=1) asks for,
    // and so can be offered for tagging there. The stock number must be set here, since the form
    // shows it without letting it be edited.
    void priming() override
    {
        ctx_.SEN.Counter = 1;
        ctx_.SEN.STOCKNO = ctx_.STO.StockNo;
    }

private:
    data::Context& ctx_;
};

} // namespace

namespace Brw {

QWidget* InventorySerialNo(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:InventorySerialNo");
    c.actions = accesskit::actionList(
        {{accesskit::AccessBit, "Access"}, {AddRight, "Add"}, {ChangeRight, "Change"}, {DeleteRight, "Delete"}});
    c.caption = QStringLiteral("Browse Stock #: ") + ctx.STO.StockNo.qstr().trimmed() + QStringLiteral(" Serial #s...");
    c.helpPage = QStringLiteral("idh_brwinventoryserialno.htm");
    c.table = &data::SerialNo::table();
    c.tabs = {{QString(), &data::SerialNo::StockNo_Key.get(), QString(), {}, {}, true}};
    const QString date = tables::blankWhenZero(
        tables::datePicture(ctx.SET, data::GLO().DateName.qstr()));
    c.columns = {{QStringLiteral("Serial #"), QStringLiteral("SERIALNO"), QStringLiteral("@s30"), 30},
                 {QStringLiteral("Invoice #"), QStringLiteral("INVOICENO"), QStringLiteral("@n08b"), 9},
                 {QStringLiteral("Date"), QStringLiteral("DATESOLD"), date, 10, Qt::AlignRight | Qt::AlignVCenter},
                 {QStringLiteral("Comments"), QStringLiteral("COMENTS"), QStringLiteral("@s40"), 40}};
    c.insertBit = AddRight;
    c.changeBit = ChangeRight;
    c.deleteBit = DeleteRight;
    c.form = QStringLiteral("Upd:InventorySerialNo");
    c.selects = false;
    // The closing callback is moved into the frame before the totals widget can exist, as the
    // widget needs the frame as its parent. Both sides share this pointer holder: it is null until
    // the frame is open, then filled in.
    auto totals = std::make_shared<SerialTotals*>(nullptr);
    // However the list closes, the item follows its serial numbers.
    c.closing = [&ctx, totals] {
        if (!*totals)
            return;
        // The last good counts are stored, with no recount here. A failure is reported on the file
        // it concerns, if the result names one.
        if (const files::PostResult r = rules::storeSerialCounts(ctx, (*totals)->counts()); !r && r.file)
            r.file->report(r.status);
    };
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // The key range keeps the list to this item's rows; it is set after opening because the paged
    // list is reached through the frame.
    frame->list()->setRange({files::Value(ctx.STO.StockNo.str())});
    *totals = new SerialTotals(*frame);
    frame->insertAboveButtons(*totals);
    tables::stock::buttonTip(*frame, "Insert", "Add New Serial #...");
    tables::stock::buttonTip(*frame, "Change", "Change Highlighted Serial #...");
    tables::stock::buttonTip(*frame, "Delete", "Delete Highlighted Serial #...");
    tables::stock::buttonTip(*frame, "Close", "Close and Return...");
    return frame;
}

QWidget* GetInventorySerialNo(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    const QString handed = p.value(tables::stock::ChooserStockNo).toString();
    const std::string stockNo = handed.isEmpty() ? ctx.STO.StockNo.str() : handed.toStdString();
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:GetInventorySerialNo");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"}});
    c.caption = QStringLiteral("Select Serial #'(s)...");
    c.helpPage = QStringLiteral("idh_brwgetserialno.htm");
    c.table = &data::SerialNo::table();
    // The range set below picks the item, and this filter leaves in just the rows whose Counter is
    // 1.
    c.tabs = {{QString(), &data::SerialNo::StockNo_Key.get(), QString(), QStringLiteral("(Sen:Counter=1)"), {}, true}};
    c.columns = {{QStringLiteral("Serial #"), QStringLiteral("SERIALNO"), QStringLiteral("@s30"), 30},
                 {QStringLiteral("Comments"), QStringLiteral("COMENTS"), QStringLiteral("@s40"), 40}};
    c.tagging = {data::SerialTags, false, QStringLiteral("RECORDNO")};
    // The tags are shared by every station: Untag All takes this item's only.
    c.tagging.untagAllShown = true;
    c.selects = false;
    c.menuItems = QStringList();
    // Close confirms the tags; the caller sets the flag back once it has read it.
    c.closeAction = [] { data::GLO().TestData = 1; };
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    frame->list()->setRange({files::Value(stockNo)});
    tables::stock::buttonTip(*frame, "Close", "Close and Return...");
    QPushButton* cancel = frame->addOwnButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"), QString());
    // Cancel closes the frame without touching TestData, so a caller that set it to 0 beforehand
    // still finds 0 and can tell this from Close.
    QObject::connect(cancel, &QPushButton::clicked, frame, [frame] { frame->close(); });
    return frame;
}

} // namespace Brw

namespace Upd {

QWidget* InventorySerialNo(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:InventorySerialNo");
    c.insertTitle = QStringLiteral("Add New Serial Number...");
    c.changeTitle = QStringLiteral("Change Serial Number Information...");
    c.helpPage = QStringLiteral("idh_updinventoryserialno.htm");
    c.cancelText = QStringLiteral("Close");
    c.cancelTip = QStringLiteral("Cancel and Return...");
    c.setUp = &ctx.Access.SetUp;
    auto* form = new SerialForm(ctx, c);
    // The serial number belongs to the item the list is of: its stock number is shown, not edited.
    form->build({{},
                 {},
                 {{{}, {}, window::Kind::Display, "SEN:STOCKNO", "Stock #:", "@s20"},
                  {{}, {}, window::Kind::Text, "SEN:SERIALNO", "Serial #:", "@s30"},
                  {{}, {}, window::Kind::Text, "SEN:COMENTS", "Comments:", "@s40"}}});
    form->addCheck({QStringLiteral("SERIALNO"),
                    [](const files::Record& r) { return !static_cast<const data::SerialNo&>(r).SERIALNO.empty(); },
                    QStringLiteral("You must enter a Serial # for the Stock Item."), errors::caption::Whoops,
                    errors::Icon::Information});
    return window::started(form);
}

} // namespace Upd

namespace tables {

void registerSerialNumberWindows(runtime::Runtime& rt)
{
    // The list names its form by string, as c.form does with Upd:InventorySerialNo, so these names
    // must match the ones used there and in runtime calls.
    rt.registerProcedure("Brw:InventorySerialNo", Brw::InventorySerialNo);
    rt.registerProcedure("Upd:InventorySerialNo", Upd::InventorySerialNo);
    data::registerDroppedDrafts<data::SerialNo>();
    rt.registerProcedure("Brw:GetInventorySerialNo", Brw::GetInventorySerialNo);
}

} // namespace tables
