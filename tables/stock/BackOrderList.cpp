/*
 * Lists the invoice lines still on back order, corrects one of them in a form, and turns the
 * list's Print into new invoices. The list opens the form by its procedure name; the form writes
 * the line and then moves the stock booking from the stored line to the changed one, both in one
 * transaction. Print starts a coroutine that waits for two runs in turn and then prints or mails
 * as the report setup says. The runs share a scratch table, which is held while they work and
 * emptied when the list closes.
 */
#include "tables/stock/BackOrderList.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/Scratch.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/errors/Message.h"
#include "platform/window/Form.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/Pictures.h"
#include "tables/stock/InventoryList.h"
#include "data/rules/BackOrders.h"
#include "data/rules/StockBooking.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {

// Each value serves twice, as an action in the list's access table and as the bit that guards a
// button, so a change here moves both together.
enum Right { PrintRight = 1, UpdateRight = 2 };

const QString InStockBox = QStringLiteral("INSTOCK");

errors::ErrorManager& errs()
{
    return *data::Library::get().errors();
}

// Which labels follow the printed invoices: 1 address, 2 shipping, 0 none.
int askLabels()
{
    // Three answers are needed, so the Retry button is borrowed for Shipping; the test of the
    // answer below must match the button texts. An answer other than Yes or Retry counts as no
    // labels.
    errors::Message m;
    m.caption = errors::caption::ExcuseMe;
    m.text = QStringLiteral("Do you wish to print the associated Labels?");
    m.icon = errors::Icon::Question;
    m.buttons = errors::Yes | errors::Retry | errors::No;
    m.defaultButton = errors::Yes;
    m.buttonTexts = {{errors::Yes, QStringLiteral("&Address")},
                     {errors::Retry, QStringLiteral("Shipping")},
                     {errors::No, QStringLiteral("&No")}};
    const unsigned answer = errs().show(m);
    return answer == errors::Yes ? 1 : answer == errors::Retry ? 2 : 0;
}

// Print: the two back-order runs on the list's thread, then the new invoices
// printed or mailed as the report setup says.
runtime::Task makeInvoices(QPointer<lists::ListFrame> frame, data::Context& ctx)
{
    // The customers the first run gathers stay in the scratch table until the second has read them.
    const data::ScratchHold hold;
    // The list can be closed while a run is awaited. The QPointer is then null, and the coroutine
    // ends before it starts the next run or touches the frame.
    co_await runtime::call(QStringLiteral("Win:ProcessCustomerBackOrder"), ctx);
    if (!frame)
        co_return;
    co_await runtime::call(QStringLiteral("Win:ProcessCustomerNewInvoice"), ctx);
    if (!frame)
        co_return;
    // Read after both waits, so the choices below rest on the settings as stored now and not on
    // those read when the list opened.
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    runtime::Runtime& rt = runtime::Runtime::get();
    // A procedure that is not registered is passed over without a message.
    auto start = [&rt](const QString& name) {
        if (rt.hasProcedure(name))
            rt.start(name);
    };
    // Printing comes before mailing: with both options on, only the print question is asked, and
    // answering no to it does not lead on to mailing. With neither on, the new invoices are made
    // and the list is just refreshed.
    if (ctx.SER.PRINTINVOICE) {
        if (errs().askYes(QStringLiteral("Do you wish to Print the Invoice(s)?"), errors::caption::ExcuseMe,
                          errors::Yes)) {
            // The answer 1 or 2 goes to the print procedure through the global StartUp; with 0,
            // StartUp keeps the value it had.
            if (const int labels = askLabels())
                data::GLO().StartUp = labels;
            else
                data::NEWTAGPOS_(ctx, data::CustomerTags);
            start(ctx.SER.ReverseLogo ? QStringLiteral("Prn:InvoiceTaggedReverse") : QStringLiteral("Prn:InvoiceTagged"));
        }
    } else if (ctx.SER.EMAILINVOICE) {
        if (errs().askYes(QStringLiteral("Do you wish to Email the Invoice(s)?"), errors::caption::ExcuseMe,
                          errors::Yes))
            start(ctx.SET.MakePDF ? QStringLiteral("Win:ProcessTaggedInvoice") : QStringLiteral("Win:EmailInvoiceTagged"));
    }
    // A line whose BackOrder flag the runs have cleared no longer meets the list's filter and
    // drops out here.
    frame->list()->refresh();
    frame->list()->table()->setFocus();
}

// The form for a single back-order line. It keeps stored_, the line as last read, beside the
// buffer being edited, because the stock booking is moved by comparing the two.
class BackOrderForm : public window::Form {
public:
    BackOrderForm(data::Context& ctx, const Config& c)
        : window::Form(ctx, ctx.Access.Description, &ctx.Relate.Description, *data::Library::get().errors(), c),
          ctx_(ctx)
    {
    }

    // As the form opens: the line as stored, and today as the delivery date
    // when the line has none (a date already promised stays).
    void opened()
    {
        // Copied before the default date goes in; taken afterwards, the booking would be told that
        // the stored line already had today's date.
        stored_ = ctx_.DEC;
        if (request() == platform::ChangeRecord && ctx_.DEC.DELIVERYDATE == 0) {
            ctx_.DEC.DELIVERYDATE = ctx_.world().today();
            loadEntries();
        }
    }

protected:
    bool write() override
    {
        // The box ends the back order; it takes nothing out of stock.
        const QCheckBox* box = control<QCheckBox>(InStockBox);
        // Ticked gives 0 and ends the back order, unticked gives 1; a missing box counts as
        // unticked, so the line stays on order.
        ctx_.DEC.BackOrder = box && box->isChecked() ? 0 : 1;
        // What the operator entered is copied before the base class writes, so the booking
        // compares with exactly that, whatever the write leaves in the buffer.
        const data::Description after = ctx_.DEC;
        if (!Form::write())
            return false;
        // Holds the stock file for the rest of the method, since the booking below works on it; if
        // it cannot be had, the save fails as a whole.
        files::FileInUse stock(ctx_.Access.Stock);
        if (!stock.ok()) {
            posting()->fail(ctx_.Access.Stock);
            return false;
        }
        // The booking works through the same context, so the line is kept aside and put back. This
        // happens before the result is tested, so the buffer is right after a failure too.
        const data::Description line = ctx_.DEC;
        const rules::StockResult r = rules::StockBooking(ctx_).moveBackOrder(stored_, after);
        ctx_.DEC = line;
        if (!r) {
            posting()->fail(r);
            return false;
        }
        return true;
    }
    std::function<void()> keptState() override
    {
        // The value is captured now and put back when the returned function runs; that function
        // holds this form's pointer, so it must not outlive the form.
        return [this, kept = stored_] { stored_ = kept; };
    }
    // From here on the booking is measured from the line just read again, not from the one the
    // form opened with.
    void reread() override { stored_ = ctx_.DEC; }

private:
    data::Context& ctx_;
    data::Description stored_;
};

} // namespace

namespace Brw {

QWidget* CustomerItemOnBackOrder(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    // Taken once as the list opens; a later change of this option takes effect when the list is
    // opened again.
    const bool mayPrint = ctx.SER.PRINTCUSTOMERBACKORDERINVOICES != 0;
    const QString date = tables::datePicture(ctx.SET, data::GLO().DateName.qstr());
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:CustomerItemOnBackOrder");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"}, {PrintRight, "Print"}, {UpdateRight, "Update"}});
    c.caption = QStringLiteral("Customer Items on Back Order...");
    c.helpPage = QStringLiteral("idh_brwbackorders.htm");
    c.tabEntry = QStringLiteral("CusIteTabChoice");
    c.table = &data::Description::table();
    const QString open = QStringLiteral("(Dec:BackOrder=1)");
    c.columns = {{QStringLiteral("Stock #"), QStringLiteral("StockNo"), QStringLiteral("@s20"), 20},
                 {QStringLiteral("Customer #"), QStringLiteral("CustomerNo"), QStringLiteral("@s10"), 10},
                 {QStringLiteral("Amount B/O"), QStringLiteral("AMOUNTBACKORDERED"), QStringLiteral("@s12"), 12,
                  Qt::AlignRight | Qt::AlignVCenter},
                 {QStringLiteral("Date"), QStringLiteral("Date"), date, 10, Qt::AlignRight | Qt::AlignVCenter},
                 {QStringLiteral("Invoice #"), QStringLiteral("InvoiceNo"), QStringLiteral("@n08"), 9}};
    // The numbers in braces are positions in the columns above, in the order the tab shows them:
    // {4, 3, 0, 1, 2} puts Invoice # first, then Date, then Stock #. Columns added or moved above
    // shift these.
    c.tabs = {{QStringLiteral("&Stock #"), &data::Description::StockNoDate_Key.get(), QStringLiteral("Search by Stock #:"),
               open, {0, 1, 2, 3, 4}},
              {QStringLiteral("Cust&omer #"), &data::Description::CustomerNoStockNo_Key.get(),
               QStringLiteral("Search by Customer #:"), open, {1, 0, 2, 3, 4}},
              {QStringLiteral("&Invoice #"), &data::Description::Invoice_Key.get(), QStringLiteral("Search by Invoice #:"),
               open, {4, 3, 0, 1, 2}}};
    lists::tipTabs(c.tabs, {"Sort BackOrders by Stock #...", "Sort BackOrders by Customer #...",
                            "Sort BackOrders by Invoice #..."});
    c.tabColours = true;
    c.singleInstance = true;
    // Back orders come from invoice lines: they are corrected here, never added or removed.
    c.insertBit = 0;
    c.deleteBit = 0;
    c.changeBit = UpdateRight;
    c.rowActions = [](const files::Record*) { return lists::ListConfig::RowActions{false, true, false}; };
    c.form = QStringLiteral("Upd:BackOrder");
    c.printBit = PrintRight;
    c.updatesInMenu = false;
    c.menuItems = {QStringLiteral("Print")};
    // The print action has to be set before the frame it needs exists. Both share this holder,
    // which is filled once the list is open and turns null when the list goes away.
    auto frame = std::make_shared<QPointer<lists::ListFrame>>();
    c.printAction = [&ctx, frame] {
        if (*frame)
            makeInvoices(*frame, ctx);
    };
    // What the back-order runs gathered goes with the list, unless another user holds the table.
    c.closing = [&ctx] { data::emptyScratch(ctx); };
    // The configuration is moved away here and must not be used afterwards.
    lists::ListFrame* f = lists::ListFrame::open(ctx, std::move(c));
    if (!f)
        return nullptr;
    *frame = f;
    for (const char* name : {"Insert", "Delete"})
        if (QPushButton* b = f->button(QString::fromLatin1(name)))
            b->hide();
    if (QPushButton* b = f->button(QStringLiteral("Change")))
        b->setText(QStringLiteral("&Update"));
    tables::stock::buttonTip(*f, "Change", "Update Single BackOrder...");
    tables::stock::buttonTip(*f, "Print", "Create New Invoices for BackOrdered Items...");
    tables::stock::buttonTip(*f, "Close", "Close Back Order Items...");
    // Print needs three things at once: the user's right, the option in the report setup, and at
    // least one line in the list.
    f->guardButton(QStringLiteral("Print"), PrintRight, [f, mayPrint] { return mayPrint && !f->list()->empty(); });
    return f;
}

} // namespace Brw

namespace Upd {

QWidget* BackOrder(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // A change or a view goes on. For another request the request is cleared and the response set
    // to cancelled, so the caller sees that nothing was saved.
    if (ctx.GlobalRequest != platform::ChangeRecord && ctx.GlobalRequest != platform::ViewRecord) {
        errs().show(QStringLiteral("Back orders come from invoice lines: they cannot be added or deleted here."),
                    errors::caption::ExcuseMe);
        ctx.GlobalRequest = 0;
        ctx.GlobalResponse = platform::RequestCancelled;
        return nullptr;
    }
    data::readSetUp(ctx);
    const data::Globals& g = data::GLO();
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:BackOrder");
    c.caption = QStringLiteral("Update the Back Order File...");
    c.changeTitle = QStringLiteral("Change Back Order Information...");
    c.helpPage = QStringLiteral("idh_updinventorybackorder.htm");
    c.cancelTip = QStringLiteral("Cancel and Return...");
    c.setUp = &ctx.Access.SetUp;
    // write() changes the line and then the stock booking; in one transaction, a failed booking
    // also takes back the line.
    c.writeInTransaction = true;
    auto* form = new BackOrderForm(ctx, c);
    // The line's invoice, customer and item are shown, not edited: the line
    // stays where its invoice and its stock booking put it.
    using window::Kind;
    // The check box has no field behind it, only the name INSTOCK, by which write() finds it and
    // turns it into the BackOrder flag.
    form->build({{},
                 {},
                 {{{}, {}, Kind::Display, "DEC:InvoiceNo", "Invoice #:", "@n08b"},
                  {{}, {}, Kind::Display, "DEC:CustomerNo", "Customer #:", "@s10"},
                  {{}, {}, Kind::Display, "DEC:StockNo", "Stock #:", "@s20"},
                  {{}, {}, Kind::Text, "DEC:AMOUNTBACKORDERED", "Amount Back Ordered:",
                   tables::moneyPicture(ctx.SET, g.CurrencyName2.qstr(), 2)},
                  {{}, {}, Kind::Date, "DEC:DELIVERYDATE", "New Delivery Date:",
                   tables::datePicture(ctx.SET, g.DateName.qstr())},
                  {{}, {}, Kind::Check, {}, " Check if Item is in stock.", {}, InStockBox}}});
    if (QPushButton* ok = form->okButton())
        ok->setToolTip(QStringLiteral("Save BackOrder Info and Return..."));
    // begin() must come first, because opened() looks at the request and at the line that begin()
    // has made ready; when it fails, opened() is not run.
    return window::started(form, [form] {
        if (!form->begin())
            return false;
        form->opened();
        return true;
    });
}

} // namespace Upd

namespace tables {

void registerBackOrderWindows(runtime::Runtime& rt)
{
    // The list opens its form by this second name, so it must match the one set as the form in its
    // configuration.
    rt.registerProcedure("Brw:CustomerItemOnBackOrder", Brw::CustomerItemOnBackOrder);
    rt.registerProcedure("Upd:BackOrder", Upd::BackOrder);
}

} // namespace tables
