/*
 * Maintains the component rows of a special item, and keeps stock and the special item's cost in
 * step with them. The list hands its special item's number to ComponentForm, which picks an item
 * through the stock lookup and, for serialised items, the serial chooser. Saving or deleting a row
 * books the stock change in the same transaction as the row, a save being measured against
 * before_, the row as last stored. ComponentFigures sums the rows under the list, and when an
 * editable list closes, that sum becomes the special item's cost.
 */
#include "tables/stock/SpecialItems.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/Stations.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/errors/Message.h"
#include "platform/files/Posting.h"
#include "platform/files/View.h"
#include "platform/picture/Picture.h"
#include "platform/window/Form.h"
#include "platform/window/Rows.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/SerialNumbers.h"
#include "data/rules/StockBooking.h"
#include "data/rules/StockItem.h"
#include "tables/common/Pictures.h"
#include "tables/invoices/LineFormRules.h"
#include "tables/stock/InventoryList.h"
#include "tables/stock/ItemHistory.h"
#include "tables/stock/SerialNumbers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

using tables::moneyPicture;

const QString ItemLookup = QStringLiteral("Brw:GetInventory"),
              SerialChooser = QStringLiteral("Brw:GetInventorySerialNo");

// Under the list: the highlighted component's serial number, and the cost and retail of all of them.
class ComponentFigures : public QWidget {
public:
    ComponentFigures(lists::ListFrame& frame, std::string specialNo, QString money)
        : QWidget(&frame), frame_(frame), specialNo_(std::move(specialNo)), money_(std::move(money))
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto label = [row](const char* prompt, const char* name) {
            return tables::stock::figureOnRow(*row, prompt, name);
        };
        serial_ = label("Serial #:", "SERIALNO");
        row->addStretch();
        cost_ = label("Total Cost:", "TOTALCOST");
        retail_ = label("Suggested Retail:", "SUGGESTEDRETAIL");
        connect(&frame, &lists::ListFrame::figuresDue, this, [this] { read(); });
        connect(frame.list(), &window::PagedList::currentChanged, this, [this] { selected(); });
        read();
        selected();
    }

    double totalCost() const { return totalCost_; }

private:
    void read()
    {
        double cost = 0, retail = 0;
        const files::Status st = files::readRange(frame_.context().connection(), data::Special::StockNo_Key.get(),
                                                  {files::Value(specialNo_)}, [&](const files::Record& r) {
                                                      const auto& spe = static_cast<const data::Special&>(r);
                                                      // A draft row is not yet a saved component and has
                                                      // moved no stock, so it counts in neither total.
                                                      if (spe._draft)
                                                          return;
                                                      cost += spe.COST;
                                                      retail += spe.RETAIL;
                                                  });
        // A failed read keeps the totals as they were.
        if (st != files::Status::Ok)
            return;
        totalCost_ = cost;
        cost_->setText(picture::format(money_, cost).trimmed());
        retail_->setText(picture::format(QStringLiteral("@n13.3"), retail).trimmed());
    }

    void selected()
    {
        const data::Special* s = frame_.currentRecord<data::Special>();
        serial_->setText(s ? s->SERIALNO.qstr().trimmed() : QString());
    }

    lists::ListFrame& frame_;
    std::string specialNo_;
    QString money_;
    QLabel *serial_, *cost_, *retail_;
    double totalCost_ = 0;
};

class ComponentForm : public window::Form {
public:
    ComponentForm(data::Context& ctx, const Config& c, std::string specialNo)
        : window::Form(ctx, ctx.Access.Special, &ctx.Relate.Special, *data::Library::get().errors(), c), dctx_(ctx),
          specialNo_(std::move(specialNo))
    {
    }

    // Passed to window::started by the function that makes the form. The setup is read before the
    // rows are built because their pictures come from SET; the final follow() works out cost and
    // retail and sets the amount's state for the record just begun.
    bool open()
    {
        data::readSetUp(dctx_);
        if (!begin())
            return false;
        // On an insert before_ stays empty, and write() then passes a null old row; otherwise the
        // record as it came in is the starting point for the stock move.
        if (request() != platform::InsertRecord)
            before_ = dctx_.SPE;
        using namespace window::rows;
        const data::Globals& g = data::GLO();
        build({{},
               {},
               {button("Item", "ITEMBUTTON", "Select Item from Inventory for Special Item List..."),
                display("Stock #:", "SPE:STOCKNO1", "@s20"),
                window::rows::entry("Description:", "SPE:DESCRIPTION", "@s50"),
                display("Serial #:", "SPE:SERIALNO", "@s30"),
                number("Quantity Used:", "SPE:AMOUNT", moneyPicture(dctx_.SET, g.CurrencyName2.qstr(), 2)),
                display("Cost:", "SPE:COST", moneyPicture(dctx_.SET, g.CurrencyName5.qstr(), 5)),
                display("Retail:", "SPE:RETAIL", "@n13.3")}});
        okButton()->setToolTip(QStringLiteral("Save Special Item Information and Return..."));
        // STOCKNO1 is filled by chooseItem(), not typed, so the check points at the item button. A
        // row whose serial choice failed is also caught, because clearComponent() empties the
        // field.
        addCheck({QStringLiteral("ITEMBUTTON"),
                  [](const files::Record& r) { return !static_cast<const data::Special&>(r).STOCKNO1.empty(); },
                  QStringLiteral("You must select an Item from Inventory for the Special Item!"),
                  errors::caption::ExcuseMe, errors::Icon::Information});
        // Typed entries go to the record first: chooseItem() goes on to follow(), which loads the
        // controls from the record, and a typed amount would otherwise be lost.
        connect(control<QPushButton>("ITEMBUTTON"), &QPushButton::clicked, this, [this] {
            storeEntries();
            chooseItem();
        });
        follow();
        return true;
    }

protected:
    void priming() override { dctx_.SPE.StockNo = specialNo_; }

    void changedControl(const QString&) override { follow(); }

    // Saves the row, then books the stock difference between before_ and the new row. The form's
    // config asks for one transaction around both, so a failed booking is passed to the posting
    // and false returned, and the row does not stay saved without its stock move.
    bool write() override
    {
        if (!window::Form::write())
            return false;
        const data::Special after = dctx_.SPE;
        const rules::StockResult r =
            rules::StockBooking(dctx_).componentRowChanged(after.StockNo.str(), before_ ? &*before_ : nullptr, &after);
        if (!r) {
            posting()->fail(r);
            return false;
        }
        return true;
    }

    bool afterSave() override
    {
        // The saved row becomes the new starting point. With 2 stored and 5 saved, the booking
        // gets 2 and 5; a further save of 6 must compare with 5, or the first three pieces would
        // be booked twice.
        before_ = dctx_.SPE;
        return true;
    }

    void reread() override { before_ = dctx_.SPE; }

    bool deleteStored() override
    {
        // The row and what its special items held of the component go back together.
        const data::Special row = dctx_.SPE;
        files::Posting p(dctx_.connection());
        p.writes(dctx_.Access.Special);
        // Deleting uses a posting of its own, with the stock booked first: old row given, new row
        // null. The && chain stops at the first failure, so the row is deleted only after the
        // booking succeeded.
        if (p.begin() && p.check(rules::StockBooking(dctx_).componentRowChanged(row.StockNo.str(), &row, nullptr)) &&
            dctx_.Access.Special.tryDeleteRecord() != files::Level::Benign)
            p.fail(dctx_.Access.Special);
        const files::PostResult r = p.end();
        return p.ok() && bool(r);
    }

private:
    // Cost and retail follow the quantity; a serialised component is one piece.
    void follow()
    {
        data::Special& s = dctx_.SPE;
        // Both totals derive from the per-piece values: SINGLECOST 12.50 and AMOUNT 3 give COST
        // 37.50. After a change to the quantity or a per-piece value this method has to run again.
        s.COST = s.SINGLECOST * s.AMOUNT;
        s.RETAIL = s.SINGLERETAIL * s.AMOUNT;
        apply({{QStringLiteral("AMOUNT"), {}, {}, !s.SERIALNO.empty()}});
        loadEntries();
    }

    void clearComponent()
    {
        // StockNo is left alone, as the row still belongs to the same special item. With the
        // per-piece values at 0, the next follow() also gives 0 for cost and retail.
        data::Special& s = dctx_.SPE;
        s.STOCKNO1 = "";
        s.DESCRIPTION = "";
        s.SERIALNO = "";
        s.AMOUNT = s.COST = s.SINGLECOST = s.RETAIL = s.SINGLERETAIL = 0;
    }

    void focusLater(const char* name)
    {
        // The focus moves once control is back in the event loop. Having this as context drops the
        // call if the form goes first. The lambda keeps the bare pointer, so name must outlive it,
        // as the string literals passed here do.
        QTimer::singleShot(0, this, [this, name] { focusControl(QString::fromLatin1(name)); });
    }

    // Runs as a coroutine over up to two windows. The form may be gone after either wait, so self
    // is tested before members are touched again. Fields of SPE are filled from the lookup first,
    // and taken back by clearComponent() if the item needs a serial number and not exactly one was
    // chosen.
    runtime::Task chooseItem()
    {
        if (!window::available(ItemLookup) || viewOnly())
            co_return;
        // The lookup leaves its choice in STO, which the item form calling the list may hold unsaved.
        const data::Stock kept = dctx_.STO;
        data::GLO().SelectString = "";
        dctx_.GlobalRequest = platform::SelectRecord;
        QPointer<ComponentForm> self(this);
        const int response = co_await runtime::call(ItemLookup, dctx_);
        if (!self)
            co_return;
        // The choice is copied out before the caller's STO is put back, whatever the response was,
        // so an unsaved item in the calling form survives a cancelled lookup too.
        const data::Stock chosen = dctx_.STO;
        dctx_.STO = kept;
        if (response != platform::RequestCompleted)
            co_return;
        if (chosen.SpecialItem.str() == "S") {
            errors_.show(QStringLiteral("You cannot use another Special Item to create a Special Item!"),
                         QStringLiteral("Hmmm..."), errors::Icon::Information);
            focusLater("ITEMBUTTON");
            co_return;
        }
        if (chosen.StockNo.empty())
            co_return;
        data::Special& s = dctx_.SPE;
        s.STOCKNO1 = chosen.StockNo.str();
        s.DESCRIPTION = chosen.Description.str();
        s.SINGLECOST = chosen.Cost;
        s.SINGLERETAIL = chosen.Retail;
        s.SERIALNO = "";
        // Items without serial history are counted by quantity: AMOUNT keeps its value and gets
        // the focus. The same path is taken when the chooser is not available.
        if (chosen.SerialNoHistory == 0 || !window::available(SerialChooser)) {
            follow();
            focusLater("AMOUNT");
            co_return;
        }
        data::Globals& g = data::GLO();
        dctx_.Access.SerialNo.table().clear(dctx_.SEN);
        dctx_.SEN.STOCKNO = chosen.StockNo.str();
        // TestData is the chooser's confirming signal. A 1 left from earlier use would read as a
        // confirmed choice, so it is zeroed before the call and again once read.
        g.TestData = 0;
        platform::Parameters handed;
        handed.insert(tables::stock::ChooserStockNo, chosen.StockNo.qstr().trimmed());
        co_await runtime::call(SerialChooser, dctx_, handed);
        if (!self)
            co_return;
        // The chooser answers cancelled either way; only its Close confirms the tags.
        const bool chosenOne = g.TestData == 1;
        g.TestData = 0;
        const std::vector<std::string> serials = chosenOne ? tables::taggedSerials(dctx_) : std::vector<std::string>{};
        if (chosenOne)
            data::NEWTAG_(dctx_, data::SerialTags);
        // One tag exactly passes. Confirming with 0 tags, or cancelling, asks for a serial number;
        // confirming with 2 says a single one may be chosen.
        if (!chosenOne || serials.size() != 1) {
            errors_.show(chosenOne && serials.size() > 1
                             ? QStringLiteral("You can only select a single serial #!")
                             : QStringLiteral("You must select a Serial # for this Inventory Item!"),
                         errors::caption::ExcuseMe, errors::Icon::Information);
            // An item that needs a serial number may not stay in the row without one, so the whole
            // choice is taken back, and the form's check then stops a save until another item is
            // picked.
            clearComponent();
            follow();
            focusLater("ITEMBUTTON");
            co_return;
        }
        s.SERIALNO = serials.front();
        s.AMOUNT = 1;
        follow();
        QTimer::singleShot(0, this, [this] { okButton()->setFocus(); });
    }

    data::Context& dctx_;
    std::string specialNo_;
    // The row as stored, which a save moves the stock from.
    std::optional<data::Special> before_;
};

} // namespace

namespace Brw {

QWidget* InventorySpecialItem(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    data::readSetUp(ctx);
    // The special item this list is of, whatever the global holds later; an item history names
    // its own and opens the list to view only.
    const QString named = p.value(QString::fromLatin1(tables::stock::StockNoParameter)).toString();
    const std::string specialNo = (named.isEmpty() ? data::GLO().StockNo.qstr() : named).trimmed().toStdString();
    // A handed request replaces the one in the context before the frame opens. The viewing flag is
    // fixed here, since GlobalRequest is shared and chooseItem(), for one, sets it while the list
    // is open.
    const QVariant request = p.value(QString::fromLatin1(tables::stock::RequestParameter));
    if (request.isValid())
        ctx.GlobalRequest = request.toInt();
    const bool viewing = ctx.GlobalRequest == platform::ViewRecord;
    const QString money = moneyPicture(ctx.SET, data::GLO().CurrencyName5.qstr(), 5);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:InventorySpecialItem");
    c.actions = accesskit::actionList(
        {{accesskit::AccessBit, "Access"}, {c.insertBit, "Add"}, {c.changeBit, "Change"}, {c.deleteBit, "Delete"}});
    c.caption = QStringLiteral("Browsing Special Items List of Stock #: ") + QString::fromStdString(specialNo);
    c.helpPage = QStringLiteral("idh_brwinventoryspecialitems.htm");
    c.table = &data::Special::table();
    c.tabs = {{QString(), &data::Special::StockNo_Key.get(), QString()}};
    c.columns = {{QStringLiteral("Stock #"), QStringLiteral("STOCKNO1"), QStringLiteral("@s20"), 16},
                 {QStringLiteral("Description"), QStringLiteral("DESCRIPTION"), QStringLiteral("@s50"), 30},
                 {QStringLiteral("Amount"), QStringLiteral("AMOUNT"),
                  moneyPicture(ctx.SET, data::GLO().CurrencyName2.qstr(), 2), 10, Qt::AlignRight | Qt::AlignVCenter},
                 {QStringLiteral("Cost"), QStringLiteral("COST"), tables::blankWhenZero(money), 10,
                  Qt::AlignRight | Qt::AlignVCenter}};
    c.form = QStringLiteral("Upd:InventorySpecialItem");
    c.formParameters = {{tables::stock::SpecialStockNo, QString::fromStdString(specialNo)}};
    c.selects = false;
    auto figures = std::make_shared<ComponentFigures*>(nullptr);
    // However the list closes, the special item costs what its components do.
    c.closing = [&ctx, figures, specialNo, viewing] {
        if (!*figures || viewing)
            return;
        const double total = (*figures)->totalCost();
        // The write is skipped when STO holds this very item and its cost already equals the sum.
        // If STO holds another item, its cost says nothing about this one, and the total is
        // written in any case.
        if (ctx.STO.StockNo.str() == specialNo && ctx.STO.Cost == total)
            return;
        if (const files::PostResult r = rules::setItemFields(ctx, specialNo, {{"Cost", files::Value(total)}});
            !r && r.file)
            r.file->report(r.status);
    };
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    frame->list()->setRange({files::Value(specialNo)});
    *figures = new ComponentFigures(*frame, specialNo, money);
    frame->insertAboveButtons(*figures);
    tables::stock::buttonTip(*frame, "Insert", "Add New Inventory to the Special Item...");
    tables::stock::buttonTip(*frame, "Change", "Change Highlighted Record...");
    tables::stock::buttonTip(*frame, "Delete", "Delete Highlighted Record...");
    tables::stock::buttonTip(*frame, "Close", "Close Special Item List...");
    return frame;
}

} // namespace Brw

namespace Upd {

QWidget* InventorySpecialItem(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:InventorySpecialItem");
    c.caption = QStringLiteral("Update Special Item List...");
    c.insertTitle = QStringLiteral("Add an Inventory Item...");
    c.changeTitle = QStringLiteral("Change an Inventory Item...");
    c.helpPage = QStringLiteral("idh_updinventoryspecialitems.htm");
    c.cancelText = QStringLiteral("&Close");
    c.setUp = &ctx.Access.SetUp;
    // The row and the stock it moves are one transaction.
    c.writeInTransaction = true;
    const QString handed = p.value(tables::stock::SpecialStockNo).toString();
    auto* form =
        new ComponentForm(ctx, c, (handed.isEmpty() ? data::GLO().StockNo.qstr() : handed).trimmed().toStdString());
    return window::started(form, [form] { return form->open(); });
}

} // namespace Upd

namespace tables {

void registerSpecialItemWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:InventorySpecialItem", Brw::InventorySpecialItem);
    rt.registerProcedure("Upd:InventorySpecialItem", Upd::InventorySpecialItem);
    // A row moves stock only when its form saves it: a new one left unsaved only goes.
    data::registerDraftCanceller(QStringLiteral("Special"), [](data::Context& ctx, std::int64_t id) {
        return data::dropDraft<data::Special>(ctx.connection(), id);
    });
}

} // namespace tables
