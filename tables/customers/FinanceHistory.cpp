/*
 * Shows the finance records of one customer in a shared list frame, with tabs by date, invoice and
 * credit memo, a balance line and buttons for the documents behind a row. The window function
 * copies the customer out of the thread's buffer, describes the list, opens the frame and attaches
 * a helper object to it. The helper limits the list to that customer, redirects the search, and
 * sets the buttons again when the row, the tab or the enabled state changes. The customer buffer
 * is shared with the windows called from here, so it is read again after them, before the balance
 * is shown.
 */
#include "tables/customers/FinanceHistory.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "platform/world/World.h"
#include "data/rules/RunningTotals.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/Pictures.h"
#include "tables/customers/CustomerRules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

using lists::ListConfig;
using lists::ListFrame;

namespace tables::customers {
namespace {

// Rights bits of the history's actions.
enum Right { AddRight = 1, ChangeRight, DeleteRight, InvoiceRight, CreditRight, PrintRight };

// Indices into c.columns of CustomerFinanceHistory; both have to keep the same order, as the tabs
// pick their columns by these numbers.
enum Column { CDate, CInv, CCredit, CTerms, CTotal, CPaid, CDue };

// Describes one tab. The key is held as a reference object and resolved with get() when the list
// is described.
struct HistoryTab {
    const char* caption;
    const files::KeyRef* key;
    const char* locator;
    std::vector<int> columns; // the model columns in the order shown
    bool creditMemosOnly;
};

// Built once, on the first call. CustomerFinanceHistory creates the tabs from this vector and
// arrange indexes it by tab position, so one order serves both.
const std::vector<HistoryTab>& historyTabs()
{
    static const std::vector<HistoryTab> tabs = {
        {"Dat&e",
         &data::Finance::CustomerDate_Key,
         "Search by Date:",
         {CDate, CInv, CCredit, CTerms, CTotal, CPaid, CDue},
         false},
        {"&Invoice #",
         &data::Finance::CustomerInvoice_Key,
         "Search by Invoice #:",
         {CInv, CDate, CCredit, CTerms, CTotal, CPaid, CDue},
         false},
        {"Credit &Memo",
         &data::Finance::CustomerCreditMemo_Key,
         "Search by Credit Memo #:",
         {CCredit, CInv, CDate, CTerms, CTotal, CPaid, CDue},
         true},
    };
    return tabs;
}

// The one finance history open in the process, whichever customer it shows.
struct OpenHistory {
    // Turns null by itself when the window is destroyed, so a closed history does not block the
    // next one.
    QPointer<QWidget> window;
};

// A first name Ann with last name Smith gives "Browse Finance History of Ann Smith". With a blank
// last name the company is used and the first name is left out.
QString caption(const data::Customer& c)
{
    const QString last = c.LName.qstr().trimmed();
    return QStringLiteral("Browse Finance History of ") +
           (last.isEmpty() ? c.Company.qstr().trimmed() : c.FName.qstr().trimmed() + QStringLiteral(" ") + last);
}

// What the history adds to the shared list: one customer's rows in the tab's
// columns, the balance line, the row's buttons and its documents' forms.
class HistoryExtras : public QObject {
public:
    // The frame is the QObject parent and deletes this object, so frame_ stays valid for its
    // lifetime. The customer number is copied and trimmed, because the buffer it came from can
    // later hold another customer.
    HistoryExtras(ListFrame& frame, const data::Customer& customer, QString datePicture, QString moneyPicture)
        : QObject(&frame), frame_(frame), customerNo_(customer.CustomerNo.qstr().trimmed()),
          datePicture_(std::move(datePicture)), money_(std::move(moneyPicture))
    {
        invoice_ = frame.addOwnButton("Invoice", "I&nvoice", "Change the Invoice of the Highlighted Record...");
        credit_ = frame.addOwnButton("Credit", "C&redit", "Change the Credit Memo of the Highlighted Record...");
        QHBoxLayout* row = frame.ownRow();
        row->addWidget(new QLabel(QStringLiteral("Balance:"), &frame));
        balance_ = new QLabel(&frame);
        balance_->setObjectName("BALANCE");
        row->addWidget(balance_);

        frame.button("Insert")->setToolTip(QStringLiteral("Add a Payment..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Record..."));
        frame.button("Close")->setToolTip(QStringLiteral("Close and Return..."));

        window::PagedList* list = frame.list();
        // The search goes to the field after the customer number of the tab's key.
        QObject::disconnect(list->locator(), &QLineEdit::textEdited, list, nullptr);
        // The list's own handler had to be disconnected first, or typed text would be processed by
        // both.
        connect(list->locator(), &QLineEdit::textEdited, this, &HistoryExtras::locate);
        connect(list, &window::PagedList::currentChanged, this, &HistoryExtras::decide);
        connect(invoice_, &QPushButton::clicked, this, [this] { openDocument(InvoiceFormName); });
        connect(credit_, &QPushButton::clicked, this, [this] { openDocument(CreditMemoFormName); });
        // The report selects by GLO:CustomerNo: set just before it starts.
        connect(frame.button("Print"), &QPushButton::pressed, this,
                [this] { data::GLO().CustomerNo = customerNo_.toStdString(); });
        // A button emits pressed before clicked, so the global customer number is already set when
        // the click handlers run.
        connect(frame.button("Print"), &QPushButton::clicked, this, [this] { frame_.list()->refresh(); });
        // The signal reports later changes only, so the tab already current is arranged by hand.
        // Without a tab bar the first tab's rules apply.
        if ((bar_ = frame.findChild<QTabBar*>())) {
            connect(bar_, &QTabBar::currentChanged, this, &HistoryExtras::arrange);
            arrange(bar_->currentIndex());
        } else {
            arrange(0);
        }
        // The filter watches the frame for activation and enabling, and the Change and Delete
        // buttons for being enabled by someone other than decide.
        frame.installEventFilter(this);
        for (const char* name : {"Change", "Delete"})
            frame.button(QString::fromLatin1(name))->installEventFilter(this);
        // arrange returns early on an index outside the tabs, such as -1; this call sets the
        // buttons and the balance even then.
        decide();
    }

    // Does no work itself but queues it with a zero timer, so it runs after the current event has
    // been handled, and is dropped if this object dies first. Events are passed on, not swallowed.
    // The deciding_ test breaks a loop: decide enables and disables the two watched buttons, which
    // raises the very event seen here.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // After the frame has given its buttons back by the rights alone.
        if (o == &frame_ && e->type() == QEvent::EnabledChange && frame_.isEnabled()) {
            // Back from a called window, which may have read another customer into the buffer.
            QTimer::singleShot(0, this, [this] {
                // Must precede decide, which shows the balance out of the buffer filled here.
                readCustomer();
                decide();
            });
        } else if ((o == &frame_ && e->type() == QEvent::WindowActivate) ||
                   (o != &frame_ && e->type() == QEvent::EnabledChange && !deciding_))
            QTimer::singleShot(0, this, &HistoryExtras::decide);
        return QObject::eventFilter(o, e);
    }

private:
    data::Context& ctx() const { return frame_.context(); }

    const files::Row* currentRow() const { return frame_.list()->model()->row(frame_.list()->currentRow()); }
    // Entry 0 is the invoice because the Invoice table comes first in c.joins. The result is null
    // without a current row or without a matching invoice; the pointer belongs to the row and
    // should not be kept.
    const data::Invoice* joinedInvoice() const
    {
        const files::Row* r = currentRow();
        return r && !r->joined.empty() && r->joined[0] ? static_cast<const data::Invoice*>(r->joined[0].get())
                                                       : nullptr;
    }
    // The credit memo is entry 1, the second join, hence the test for more than one entry.
    // Reordering c.joins would make both casts wrong.
    const data::Credit* joinedCredit() const
    {
        const files::Row* r = currentRow();
        return r && r->joined.size() > 1 && r->joined[1] ? static_cast<const data::Credit*>(r->joined[1].get())
                                                         : nullptr;
    }

    // Applies a tab's rules: the customer's range, the credit memo condition, then the buttons. An
    // index outside the tabs changes nothing.
    void arrange(int index)
    {
        const auto& tabs = historyTabs();
        if (index < 0 || index >= int(tabs.size()))
            return;
        const HistoryTab& t = tabs[std::size_t(index)];
        // This customer's rows by the key's range, whatever the order (a
        // header sort keeps it); set after the frame has changed the tab.
        window::PagedList* list = frame_.list();
        // Sets the range only when the list has none, so one that is already in place is kept.
        if (list->rangeFields() == 0)
            list->setRange({files::Value(customerNo_.toStdString())});
        files::Condition memos;
        // The Credit Memo tab leaves out rows whose memo number is 0. On the other tabs the empty
        // condition is still set, which removes the one left by that tab.
        if (t.creditMemosOnly)
            memos.sql = files::quoteName("CreditMemoNo") + " <> 0";
        list->setFilter(std::move(memos));
        decide();
    }

    // Builds a key prefix from the customer number and the typed value, then moves the list to it.
    // On the Invoice tab, customer 1007 and the text 25 give the prefix 1007, 25. A list without a
    // key is left where it is.
    void locate(const QString& typed)
    {
        window::PagedList* list = frame_.list();
        const files::KeyDesc* key = list->key();
        if (!key || key->components.empty())
            return;
        // Clearing the search box returns to the start of the list instead of searching for an
        // empty value.
        if (typed.isEmpty()) {
            list->home();
            return;
        }
        const files::TableDesc& t = data::Finance::table();
        std::vector<files::Value> prefix;
        for (const files::KeyComponent& c : key->components) {
            const files::FieldDesc& f = t.fieldAt(c.field);
            // The customer number is taken from this object only in the leading place; the next
            // component receives the typed text.
            if (f.name == "CustomerNo" && prefix.empty()) {
                prefix.emplace_back(customerNo_.toStdString());
                continue;
            }
            // The value has to suit the field's type: text as typed, a date through the same
            // picture the column shows, anything else as a number. Text that cannot be read as a
            // date counts as 0.
            if (f.isText())
                prefix.emplace_back(typed.toStdString());
            else if (f.name == "Date")
                prefix.emplace_back(picture::deformat(datePicture_, typed).value_or(0));
            else
                prefix.emplace_back(picture::plainNumber(typed));
            // One typed field is enough; later components stay out of the prefix, so it does not
            // narrow by them.
            break;
        }
        list->locate(prefix);
    }

    // Sets the row's buttons from three things together: what the record permits, the user's
    // rights and, for Invoice, Credit and Print, whether the target procedure is registered. It
    // can be repeated at will, as it works everything out afresh.
    void decide()
    {
        // Stays set until the end because setEnabled sends its change event at once, while this
        // method is still running.
        deciding_ = true;
        // Null when no row is current; Print then goes off through its own test of row.
        const auto* row = static_cast<const data::Finance*>(frame_.list()->current());
        const HistoryRowActions a = historyRowActions(row, joinedInvoice());
        const std::uint32_t rights = frame_.rights();
        // Tests one bit of the rights mask. A mask of 6 has bits 1 and 2 set, so Add and Change
        // are allowed while Delete, bit 3, is not.
        auto allowed = [rights](int bit) { return ((rights >> bit) & 1u) != 0; };
        QPushButton* change = frame_.button("Change");
        QPushButton* remove = frame_.button("Delete");
        // A row that may only be viewed uses the same button under another text, so viewing also
        // needs the Change right.
        change->setText(a.view ? QStringLiteral("View") : QStringLiteral("&Change"));
        change->setToolTip(a.view ? QStringLiteral("View Payment Method")
                                  : QStringLiteral("Change Highlighted Record"));
        change->setEnabled(a.change && allowed(ChangeRight));
        remove->setEnabled(a.remove && allowed(DeleteRight));
        runtime::Runtime& rt = runtime::Runtime::get();
        // The joined record is required as well as the right, since openDocument fills the form's
        // buffer from it.
        invoice_->setEnabled(a.invoice && joinedInvoice() && allowed(InvoiceRight) && rt.hasProcedure(InvoiceFormName));
        credit_->setEnabled(a.credit && joinedCredit() && allowed(CreditRight) && rt.hasProcedure(CreditMemoFormName));
        QPushButton* print = frame_.button("Print");
        print->setEnabled(row && allowed(PrintRight) && rt.hasProcedure(FinanceHistoryReport));
        showBalance();
        deciding_ = false;
    }

    // Reads the balance from the thread's customer buffer and not from a copy, which is why
    // readCustomer has to run after another window has used that buffer.
    void showBalance()
    {
        const double balance = ctx().CUS.Balance;
        balance_->setText(picture::format(money_, balance).trimmed());
        const QColor c = historyBalanceColour(balance);
        // An invalid colour clears the style sheet, so the colour of an earlier balance does not
        // linger.
        balance_->setStyleSheet(c.isValid() ? QStringLiteral("color: %1").arg(c.name()) : QString());
    }

    // The thread's Customer buffer holds this history's customer again, as stored now.
    void readCustomer()
    {
        // The buffer is cleared and given this customer's number before the fetch. If the file
        // cannot be opened, it holds that number and cleared fields, not the values of another
        // customer.
        data::Context& c = ctx();
        files::FileInUse use(c.Access.Customer);
        data::Customer::table().clear(c.CUS);
        c.CUS.CustomerNo = customerNo_;
        if (use.ok())
            c.Access.Customer.tryFetch(data::Customer::CustomerNo_Key);
    }

    // Copies the row's document into the thread's buffer, asks for a change and waits for the
    // form. Afterwards the customer, the list and the buttons are brought up to date in that
    // order.
    runtime::Task openDocument(const char* form)
    {
        // Compares the text, as two pointers to equal names need not be the same.
        const bool invoice = std::string_view(form) == InvoiceFormName;
        const files::Record* doc = invoice ? static_cast<const files::Record*>(joinedInvoice()) : joinedCredit();
        // Checked again here, so a click without a joined document or a registered form ends
        // quietly.
        if (!doc || !runtime::Runtime::get().hasProcedure(form))
            co_return;
        data::Context& c = ctx();
        // The copy is made before waiting because doc points into a row of the list, and the list
        // may be reloaded meanwhile.
        if (invoice)
            data::Invoice::table().copy(c.INV, *doc);
        else
            data::Credit::table().copy(c.CRE, *doc);
        c.GlobalRequest = platform::ChangeRecord;
        // The history can be closed while the form is open. Both pointers are tested after the
        // wait, before any member is touched.
        QPointer<ListFrame> frame(&frame_);
        QPointer<HistoryExtras> self(this);
        co_await runtime::call(QString::fromLatin1(form), c);
        if (!frame || !self)
            co_return;
        readCustomer();
        frame->list()->refresh();
        decide();
    }

    ListFrame& frame_;
    QString customerNo_;
    QString datePicture_;
    QString money_;
    QTabBar* bar_ = nullptr;
    QPushButton *invoice_ = nullptr, *credit_ = nullptr;
    QLabel* balance_ = nullptr;
    // True while decide runs; eventFilter reads it to ignore the button changes made there.
    bool deciding_ = false;
};

} // namespace
} // namespace tables::customers

namespace Brw {

using namespace tables::customers;

// Returns null when an open history was brought forward instead, or when the frame could not be
// opened.
QWidget* CustomerFinanceHistory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // A full copy, taken before anything else can change the buffer; the caption and the helper
    // object use it.
    const data::Customer customer = ctx.CUS;
    QPointer<QWidget>& open = platform::World::current().part<OpenHistory>().window;
    // A request to select a record always gets a window of its own: it neither reuses the open
    // history nor is remembered as one.
    const bool selecting = ctx.GlobalRequest == platform::SelectRecord;
    if (!selecting)
        if (QWidget* w = open) {
            lists::bringForward(w);
            // No new window opens on this path, so the caller is told that nothing was chosen.
            ctx.GlobalResponse = platform::RequestCancelled;
            return nullptr;
        }
    {
        // Reads the SetUp record with RECORDNO 1 for the pictures below. If opening or fetching
        // fails, the buffer is cleared again, so the pictures are not based on a partly filled
        // record.
        files::FileInUse set(ctx.Access.SetUp);
        data::SetUp::table().clear(ctx.SET);
        ctx.SET.RECORDNO = 1;
        if (!set.ok() || ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) != files::Level::Benign)
            data::SetUp::table().clear(ctx.SET);
    }
    const QString date = tables::datePicture(ctx.SET, data::GLO().DateName.qstr());
    const QString money = tables::moneyPicture(ctx.SET, data::GLO().CurrencyName.qstr(), 0);

    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:CustomerFinanceHistory");
    c.insertBit = AddRight;
    c.changeBit = ChangeRight;
    c.deleteBit = DeleteRight;
    c.printBit = PrintRight;
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {AddRight, "Add"},
                                       {ChangeRight, "Change"},
                                       {DeleteRight, "Delete"},
                                       {InvoiceRight, "Invoice"},
                                       {CreditRight, "Credit"},
                                       {PrintRight, "Print"}});
    c.caption = caption(customer);
    c.helpPage = QStringLiteral("idh_brwcustomersfin.htm");
    c.tabEntry = QStringLiteral("CusFinTabChoice");
    c.table = &data::Finance::table();
    // Added in the order of historyTabs, on which arrange depends to find a tab's rules by its
    // position.
    for (const HistoryTab& t : historyTabs())
        c.tabs.push_back(
            {QString::fromLatin1(t.caption), &t.key->get(), QString::fromLatin1(t.locator), {}, t.columns});
    // The kind of payment shows; card and account numbers never do.
    c.columns = {{"Date", "Date", date, 10},
                 {"Inv #", "InvoiceNo", "@n08b", 8},
                 {"Credit #", "CreditMemoNo", "@n08b", 8},
                 {"Terms", "DisplayPaymentTerms", "@s20", 16},
                 {"Inv Total", "InvoiceTotal", tables::blankWhenZero(money), 12, Qt::AlignRight | Qt::AlignVCenter},
                 {"Paid", "AmountPaid", tables::blankWhenZero(money), 12, Qt::AlignRight | Qt::AlignVCenter},
                 {"Due", "AmountDue", money, 12, Qt::AlignRight | Qt::AlignVCenter}};
    c.form = QString::fromLatin1(PaymentFormName);
    c.report = QString::fromLatin1(FinanceHistoryReport);
    c.tabColours = true;
    c.menuItems = {QStringLiteral("Invoice"), QStringLiteral("Credit"), QStringLiteral("Print")};
    // The invoice and credit memo of each row, for its buttons and their forms.
    c.joins = {
        {&data::Invoice::table(), &data::Invoice::InvoiceNo_Key.get(), {{"InvoiceNo", "InvoiceNo"}}, false},
        {&data::Credit::table(), &data::Credit::CreditMemoNo_Key.get(), {{"CreditMemoNo", "CreditMemoNo"}}, false}};
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // Not a leak: the object makes the frame its parent and is deleted with it.
    new HistoryExtras(*frame, customer, date, money);
    // Remembered only after a successful opening, so a failed one leaves the way free for the next
    // call.
    if (!selecting)
        open = frame;
    return frame;
}

} // namespace Brw
