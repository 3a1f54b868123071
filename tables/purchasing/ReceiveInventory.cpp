/*
 * Lists the receipt rows of one purchase order, lets the operator tag those that have arrived and
 * posts the tagged ones to stock, with a form to edit a single row. The order number comes from
 * the globals, so it must be set before the list opens. ReceivingExtras hangs on the list frame
 * and adds the posting: it gathers the tagged record numbers, hands them to rules::postReceipts
 * and refreshes the list. The tags are a shared set, emptied when the list opens and again after
 * each posting.
 */
#include "tables/purchasing/ReceiveInventory.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/window/Form.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/PurchaseReceipts.h"
#include "tables/common/Pictures.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace tables::purchasing {

bool receiptOpen(const data::Ststrend* row)
{
    // A row closes only when both hold: it is marked UPDATED and its AMOUNTDUE is 0. One posted
    // with 6 still due stays open for the rest, and so does one with nothing due that has not been
    // posted.
    return row && !(!row->UPDATED.empty() && row->AMOUNTDUE == 0);
}

namespace {

using lists::ListFrame;

// Adds the Update button and its posting to a plain list frame. As a QObject child of the frame it
// is deleted with it, so the frame reference stays valid for its whole life.
class ReceivingExtras : public QObject {
public:
    ReceivingExtras(ListFrame& frame, files::Int32 orderNo) : QObject(&frame), frame_(frame), orderNo_(orderNo)
    {
        // Reads the highlighted row at each call instead of keeping one, so the same test serves
        // whichever row is current.
        auto open = [this] { return receiptOpen(frame_.currentRecord<data::Ststrend>()); };
        update_ = frame.addRowButton("Update", "U&pdate", "Post the Tagged Items to Your Inventory...",
                                     ReceiveUpdateRight, open);
        for (const char* b : {"Tag", "Untag", "TagAll", "UntagAll"})
            frame.guardButton(b, 0, open);
        // A button the frame does not have is skipped, hence the null test.
        for (const char* b : {"Insert", "Delete", "Print"})
            if (QPushButton* button = frame.button(b))
                button->hide();
        frame.button("Close")->setToolTip(QStringLiteral("Cancels and returns to Main Window..."));
        auto* legend = new QLabel(QStringLiteral("U - Updated"), &frame);
        legend->setObjectName(QStringLiteral("Legend"));
        frame.insertAboveButtons(legend);
        connect(update_, &QPushButton::clicked, this, &ReceivingExtras::post);
        // Runs once the new button and the guards are in place, so that they take effect for the
        // row already highlighted.
        frame.applyRowButtons();
    }

private:
    void post()
    {
        // With Update disabled, neither the tags nor the stock are touched.
        if (!update_->isEnabled())
            return;
        data::Context& ctx = frame_.context();
        std::vector<files::Int32> tagged;
        // The numbers are copied out first so that the tag file is closed again before posting
        // starts. 0 ends the walk and so can never be a tagged number. If the file does not open,
        // the list stays empty and the posting runs with nothing tagged.
        if (ctx.Relate.TagFile_.open() == files::Level::Benign) {
            for (files::Int32 n = data::FSTTAG_(ctx, data::ReceiptTags); n != 0;
                 n = data::NXTTAG_(ctx, data::ReceiptTags))
                tagged.push_back(n);
            ctx.Relate.TagFile_.close();
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        rules::ReceiptPosting posted;
        {
            // Both files are held in use just for the posting; the inner block lets go of them
            // before the tags are emptied.
            files::FileInUse stock(ctx.Access.Stock), orders(ctx.Access.PurOrder);
            posted = rules::postReceipts(ctx, orderNo_, tagged);
        }
        // All tags go, including those of items reported as missing below, so such a row must be
        // tagged again before another try.
        data::NEWTAG_(ctx, data::ReceiptTags);
        QApplication::restoreOverrideCursor();
        // Items that could not be found come back by name and are shown in one message, joined as
        // in "A1, B2".
        if (!posted.missing.empty()) {
            QStringList names;
            for (const std::string& n : posted.missing)
                names << QString::fromStdString(n);
            data::Library::get().errors()->show(QString::fromLatin1(MissingItemsText).arg(names.join(", ")),
                                                errors::caption::ExcuseMe);
        }
        // Once a posting has run there is nothing left to cancel, so the button that opened as
        // "Cancel" changes its text.
        frame_.button("Close")->setText(QStringLiteral("Close"));
        frame_.list()->refresh();
        frame_.list()->table()->setFocus();
        // Comes after the refresh, because the posting may have closed the highlighted row and its
        // buttons must follow the new values.
        frame_.applyRowButtons();
    }

    ListFrame& frame_;
    // Fixed when the list opens, so a later change of the global order number does not redirect a
    // posting.
    files::Int32 orderNo_;
    QPushButton* update_;
};

} // namespace

} // namespace tables::purchasing

namespace Brw {

using namespace tables::purchasing;

QWidget* ReceiveVendorInventory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // The settings must be read before the pictures and widths below, which are worked out from
    // ctx.SET.
    data::readSetUp(ctx);
    const data::Globals& glo = data::GLO();
    const files::Int32 orderNo = glo.PurchaseOrderNo;
    const QString money = tables::moneyPicture(ctx.SET, glo.CurrencyName.qstr(), 0);
    // A date picture shows no date as blank already; another "b" after one that has it would not read.
    const QString date = tables::datePicture(ctx.SET, glo.DateName.qstr());
    const int amountWidth = ctx.SET.SPREADSHEETSTYLE ? 12 : 10;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:ReceiveVendorInventory");
    c.actions = accesskit::actionList(
        {{accesskit::AccessBit, "Access"}, {ReceiveChangeRight, "Change"}, {ReceiveUpdateRight, "Update"}});
    c.caption = QStringLiteral("Select Purchase Order Stock Items Received for PO #: ") +
                picture::format(QStringLiteral("@n06"), orderNo).trimmed();
    c.helpPage = QStringLiteral("idh_brwreceivedvendorinventory.htm");
    c.table = &data::Ststrend::table();
    c.tabs = {{QString(), &data::Ststrend::PurOrderNo_Key.get(), QStringLiteral("Search by Part #:"), QString()}};
    c.columns = {{"U", "UPDATED", "@s1", 2},
                 {"Part #", "PARTNO", "@s20", 16},
                 {"Stock #", "STOCKNO", "@s20", 16},
                 {"Date", "DateReceived", date, 10},
                 {"Amt Rcvd", "AMOUNTRECEIVED", money, amountWidth, right},
                 {"Amt Due", "AMOUNTDUE", money, amountWidth, right}};
    c.changeBit = ReceiveChangeRight;
    c.insertBit = 0;
    c.deleteBit = 0;
    // The answer is the same for every row, posted or not: receiptOpen limits tagging and Update,
    // not the row's form.
    c.rowActions = [](const files::Record*) { return lists::ListConfig::RowActions{false, true, false}; };
    c.form = QStringLiteral("Upd:ReceiveVendorInventory");
    c.closeText = QStringLiteral("Cancel");
    // Tags hold RECORDNO values, and those are the numbers post() collects and passes on.
    c.tagging = {data::ReceiptTags, false, QStringLiteral("RECORDNO")};
    c.menuItems = {QStringLiteral("Update")};
    c.updatesInMenu = false;
    // Tags of this table are everyone's: a new receiving starts from none.
    data::NEWTAG_(ctx, data::ReceiptTags);
    // The configuration is moved into the frame and must not be used after this call.
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // The order's receipts by the key's range.
    frame->list()->setRange({files::Value(std::int64_t(orderNo))});
    // No pointer is kept because the frame owns the object.
    new ReceivingExtras(*frame, orderNo);
    return frame;
}

} // namespace Brw

namespace Upd {

QWidget* ReceiveVendorInventory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    data::readSetUp(ctx);
    const data::Globals& glo = data::GLO();
    const QString money = tables::moneyPicture(ctx.SET, glo.CurrencyName.qstr(), 0);
    const QString date = tables::datePicture(ctx.SET, glo.DateName.qstr());
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:ReceiveVendorInventory");
    c.caption = QStringLiteral("Update Receive Amounts...");
    c.insertTitle = QStringLiteral("Add Inventory Item...");
    c.changeTitle = QStringLiteral("Change Inventory Item...");
    c.helpPage = QStringLiteral("idh_updreceivevendorinventory.htm");
    c.setUp = &ctx.Access.SetUp;
    auto* form = new window::Form(ctx, ctx.Access.Ststrend, nullptr, *data::Library::get().errors(), c);
    form->build({{},
                 {},
                 {{{}, {}, window::Kind::Date, "STS:DateReceived", "Date Received:", date},
                  {{}, {}, window::Kind::Number, "STS:AMOUNTRECEIVED", "Amount Received:", money},
                  {{}, {}, window::Kind::Text, "STS:VENDORINVOICENO", "Vendor Invoice #:", "@s20"},
                  {{}, {}, window::Kind::Number, "STS:COST", "New Cost:", money}}});
    // More than is due may be received (the item's count on order goes below 0), but never unasked:
    // the operator who does not confirm it corrects the amount.
    form->addCheck({QStringLiteral("AMOUNTRECEIVED"),
                    [](const files::Record& r) {
                        // With 10 due, 10 or less passes at once, while 12 passes only if the
                        // question is answered yes. The comparison must stay first, or the
                        // question would come up for ordinary amounts too.
                        const auto& sts = static_cast<const data::Ststrend&>(r);
                        return sts.AMOUNTRECEIVED <= sts.AMOUNTDUE ||
                               data::Library::get().errors()->askYes(
                                   QStringLiteral("The amount received is more than is due on this order. "
                                                  "Receive it anyway?"),
                                   errors::caption::ExcuseMe, errors::No);
                    },
                    QStringLiteral("Enter the amount received: at most what is due, unless you confirm more."),
                    errors::caption::ExcuseMe, errors::Icon::Information});
    // Runs the opening steps in order: begin, then the defaults, then the entries. A failed begin
    // stops before the record buffer is touched here.
    return window::started(form, [form, &ctx] {
        files::FileInUse use(ctx.Access.Ststrend);
        if (!form->begin())
            return false;
        // A row not received yet is dated today unless the operator says otherwise.
        if (ctx.STS.DateReceived == 0)
            ctx.STS.DateReceived = ctx.world().today();
        // Follows the default date, so a row dated just now gets today's month and not one worked
        // out from 0.
        ctx.STS.MONTH = picture::month(ctx.STS.DateReceived);
        // Last, so that the entries show the date filled in above.
        form->loadEntries();
        return true;
    });
}

} // namespace Upd
