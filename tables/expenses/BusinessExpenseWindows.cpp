/*
 * Builds the business-expense list and its edit form and registers both as named procedures. The
 * list is a configured ListFrame with an ExpenseListExtras attached, which adds buttons and
 * figures and refreshes them as the highlight moves. The form edits the account in the shared data
 * context and leaves storing and deleting to the BusinessExpenses rule, giving it the earlier
 * state of a changed expense. The two windows meet through that account buffer and the globals,
 * where the copy flag tells the form that the buffer holds an expense to copy. Settings must be
 * read before the pictures are made, since these depend on them.
 */
#include "tables/expenses/BusinessExpenseWindows.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/Stations.h"
#include "platform/access/Access.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/window/Form.h"
#include "platform/window/Rows.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/BusinessExpenses.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/TaxSystem.h"
#include "tables/common/Pictures.h"
#include "tables/expenses/ExpenseRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace tables::expenses {
namespace {

using lists::ListConfig;
using lists::ListFrame;

const QString ListName = QStringLiteral("Brw:BusinessExpense");
const QString FormName = QStringLiteral("Upd:BusinessExpense");
const QString CheckBookList = QStringLiteral("Brw:GetCheckBook");
// Serves twice: as the fixed value that narrows the form's category lookup, and as the global
// Category while the form exists.
const char* const ExpenseKind = "BUSINESS EXPENSE";

enum Right { CheckBookRight = 4, QueryRight, CopyRight, TotalsRight };
// Positions in the list's column table, which the tabs use to arrange their columns. The order
// here must stay that of c.columns: CPayment is 3 because Payment is the fourth column there.
enum Column { CDate, CCategory, CDescription, CPayment, CDue, CPaid };

// Decides between "Check" and "Cheque" in the captions; each tax system other than the United
// States gets "Cheque".
bool unitedStates(const data::SetUp& set)
{
    return rules::taxSystem(set.DisplayTaxType.str()) == rules::TaxSystem::UnitedStates;
}

// ---- The form ----------------------------------------------------------

class ExpenseForm : public window::Form {
public:
    ExpenseForm(data::Context& ctx, errors::ErrorManager& errors)
        : window::Form(ctx, ctx.Access.Account, nullptr, errors, config(ctx)), ctx_(ctx)
    {
    }
    // The global set by open() is blanked with the form, so a window opened later does not find
    // the expense kind in it.
    ~ExpenseForm() override { data::GLO().Category = ""; }

    // Sets the copy aside, reads the settings, begins the record and only then builds the controls
    // from it. When begin() fails, no control has been built and the caller gets false.
    bool open()
    {
        data::Globals& g = data::GLO();
        // The list's Copy leaves the expense to copy in the buffer and the flag set.
        if (g.CopyFlag != 0 && ctx_.GlobalRequest == platform::InsertRecord)
            copyOf_ = ctx_.ACC;
        // Cleared whether or not a copy was taken, so a flag left standing cannot turn a later
        // plain insert into a copy.
        g.CopyFlag = 0;
        // Has to precede the pictures and the control table, which take their formats and the
        // check caption from ctx_.SET.
        data::readSetUp(ctx_);
        if (!begin())
            return false;
        // Taken after begin(), when the buffer holds the record being edited; write() later passes
        // it on as the state a change starts from.
        atOpen_ = ctx_.ACC;
        g.Category = ExpenseKind;
        const QString date = tables::datePicture(ctx_.SET, g.DateName.qstr());
        const QString money = tables::moneyPicture(ctx_.SET, g.CurrencyName.qstr(), 0);
        // Used for the tax amount alone; the other amounts take the plain money picture.
        const QString money4 = tables::moneyPicture(ctx_.SET, g.CurrencyName4.qstr(), 4);
        build(controlTable(date, money, money4));
        okButton()->setToolTip(QStringLiteral("Save Business Expense and Return..."));
        // Shows the number entry that fits the record's payment method at once; otherwise it would
        // appear only after the first change to a control.
        apply(expenseMethodStates(ctx_.ACC.DisplayPaymentTerms.qstr()));
        focusControl(QStringLiteral("Date"));
        return true;
    }

protected:
    // Fills a new record, from the copy if there is one. The pointer refers into copyOf_ itself,
    // so the reset has to come after the call.
    void priming() override
    {
        primeExpense(ctx_.ACC, ctx_.world().today(), copyOf_ ? &*copyOf_ : nullptr);
        // A batch's next expense starts afresh.
        copyOf_.reset();
    }

    // The control's name is ignored: the states follow from the payment method in the record, so
    // applying them again after an unrelated change gives the same result.
    void changedControl(const QString&) override
    {
        apply(expenseMethodStates(ctx_.ACC.DisplayPaymentTerms.qstr()));
    }

    // Refuses nothing. It derives Year and Month from the date just before the save, so they
    // cannot lag behind an edited date: 15 March 2024 is stored with year 2024 and month 3.
    bool validate() override
    {
        data::Account& a = ctx_.ACC;
        a.Year = picture::year(a.Date);
        a.Month = picture::month(a.Date);
        return true;
    }

    // Saves through the rule instead of writing the account directly, because the totals record
    // has to move with the expense. A failed result is handed to the posting, and false tells the
    // base form that nothing was saved.
    bool write() override
    {
        posting()->writes(ctx_.Access.TotalInv);
        // A new expense has no earlier figures, hence the null; a change passes atOpen_ so the
        // rule knows which figures it starts from.
        const files::PostResult r =
            rules::BusinessExpenses(ctx_).save(request() == platform::InsertRecord ? nullptr : &atOpen_);
        if (!r) {
            posting()->fail(r);
            return false;
        }
        return true;
    }

    void saved() override
    {
        // The next change moves record 17 from what is stored now.
        atOpen_ = ctx_.ACC;
    }

    // A different row version means the buffer now holds a newer stored record, which becomes the
    // new starting point. With an equal version the buffer may still hold the user's edits; taking
    // those would make the next save compare the record with itself and miss the change.
    void refused() override
    {
        if (request() == platform::ChangeRecord && ctx_.ACC._rowver != atOpen_._rowver)
            atOpen_ = ctx_.ACC;
    }

    // Goes through the same rule as saving, by record id, and reduces its result to success or
    // failure.
    bool deleteStored() override { return bool(rules::BusinessExpenses(ctx_).remove(ctx_.ACC._id)); }

private:
    // Static because it runs as an argument to the base constructor, before this class's own
    // members exist.
    static Config config(data::Context& ctx)
    {
        Config c;
        c.procedure = FormName;
        c.insertTitle = QStringLiteral("Add Business Expense...");
        c.changeTitle = QStringLiteral("Change Business Expense...");
        // One form can add several expenses in a row, which is why priming() drops the copy after
        // its first use.
        c.batchInsert = true;
        c.cancelText = QStringLiteral("Close");
        c.helpPage = QStringLiteral("idh_updbusinessexpense.htm");
        c.setUp = &ctx.Access.SetUp;
        // write() touches both the expense and the totals record; one transaction keeps them from
        // being stored apart.
        c.writeInTransaction = true;
        return c;
    }

    window::Layout controlTable(const QString& date, const QString& money, const QString& money4)
    {
        using namespace window::rows;
        window::Control category{{}, {}, window::Kind::Drop, QStringLiteral("Category"), QStringLiteral("Category:")};
        category.flags = window::flag::Editable;
        // The key is read with ExpenseKind as its fixed leading value, so the drop offers
        // business-expense categories instead of the whole category table. The control is
        // editable, so other text can still be typed.
        category.source = {&ctx_.Access.Category, &data::Category::PreCategoryFull_Key.get(),
                           QStringLiteral("CATEGORYNAME"), QStringLiteral("Upd:SmlCategory"), {},
                           {files::Value(std::string(ExpenseKind))}, QStringLiteral("kind")};
        window::Layout l;
        l.rows = {
            window::rows::date("Date Entered:", "Date", date),
            window::rows::date("Date Due:", "DateDue", date),
            window::rows::date("Date Paid:", "DatePaid", date),
            category,
            number("Amount Due:", "AmountDue", money),
            number("Amount Paid:", "AmountPaid", money),
            number("Amount With Out Tax:", "AmountWOTax", money),
            number("Tax:", "AmountTax", money4),
            window::rows::entry("Description:", "Description", "@s250"),
            choice("Payment Method:", "DisplayPaymentTerms", expenseMethods()),
            window::rows::entry("Credit Card #:", "CreditCardNo", "@s25", window::flag::NoHistory),
            number(unitedStates(ctx_.SET) ? QStringLiteral("Check #:") : QStringLiteral("Cheque #:"), "CheckNo",
                   "@n10b"),
            window::rows::entry("Money Order #:", "MoneyOrderNo", "@s20"),
        };
        return l;
    }

    data::Context& ctx_;
    // The account as last known to be stored. It is set in open(), after each save, and after a
    // refusal that brought in a newer version; it must never take on unsaved edits.
    data::Account atOpen_;
    // Holds a value only between open() with the copy flag set and the first priming().
    std::optional<data::Account> copyOf_;
};

// ---- The list ----------------------------------------------------------

// The list's own part: Check Book and Copy, the totals of record 17 and the
// highlighted expense's numbers and dates.
class ExpenseListExtras : public QObject {
public:
    // The frame becomes the Qt parent, so it deletes this object and frame_ stays valid as long as
    // the extras live. The frame must already be open, because its buttons and list are used here.
    ExpenseListExtras(ListFrame& frame, QString money, QString money4, QString date)
        : QObject(&frame), frame_(frame), money_(std::move(money)), money4_(std::move(money4)),
          date_(std::move(date))
    {
        const bool us = unitedStates(frame.context().SET);
        // Guard for Copy and Query: it fails when no row is highlighted or the row's date is zero.
        // It looks at the highlighted row each time it is asked, not at the one present now.
        auto dated = [this] {
            const data::Account* a = current();
            return a && a->Date != 0;
        };
        // Guarded by whether the check book procedure is available, not by the highlighted row.
        checkBook_ = frame.addRowButton("CheckBook", us ? "Check &Book" : "Che&que Book",
                                        us ? "Start CheckBook..." : "Start Cheque Book...", CheckBookRight,
                                        [] { return window::available(CheckBookList); });
        copy_ = frame.addRowButton("Copy", "Co&py", "Copy Highlighted Business Expense...", CopyRight, dated);
        frame.guardButton("Query", QueryRight, dated);
        frame.button("Close")->setToolTip(QStringLiteral("Close Business Expenses..."));
        frame.button("Insert")->setToolTip(QStringLiteral("Add a New Business Expense..."));
        frame.button("Change")->setToolTip(QStringLiteral("Change the Highlighted Business Expense..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete the Highlighted Business Expense..."));

        auto* totals = new QGroupBox(QStringLiteral("- Totals -"), &frame);
        totals->setObjectName(QStringLiteral("TotalsGroup"));
        auto* misc = new QGroupBox(QStringLiteral("Miscellaneous Information"), &frame);
        // Puts a caption above its value in one column of the box. The first call for a box
        // creates the grid and later calls find it again; the cast holds because no other layout
        // is given to these boxes. The name "TAX" yields a value label TAX and a caption
        // TAXPROMPT.
        auto figure = [](QGroupBox* box, int column, const QString& prompt, const char* name) {
            auto* grid = box->layout() ? static_cast<QGridLayout*>(box->layout()) : new QGridLayout(box);
            auto* p = new QLabel(prompt, box);
            p->setObjectName(QString::fromLatin1(name) + QStringLiteral("PROMPT"));
            auto* v = new QLabel(box);
            v->setObjectName(QString::fromLatin1(name));
            grid->addWidget(p, 0, column);
            grid->addWidget(v, 1, column);
            return v;
        };
        paid_ = figure(totals, 0, QStringLiteral("Total Paid"), "TOTALCOST");
        withoutTax_ = figure(totals, 1, QStringLiteral("W/O Tax"), "RETAIL");
        tax_ = figure(totals, 2, QStringLiteral("Tax"), "TAX");
        due_ = figure(totals, 3, QStringLiteral("Total Due"), "TOTALDUE");
        checkNo_ = figure(misc, 0, us ? QStringLiteral("Check #") : QStringLiteral("Cheque #"), "CHECKNO");
        moneyOrder_ = figure(misc, 1, QStringLiteral("Money Order #"), "MONEYORDERNO");
        dateDue_ = figure(misc, 2, QStringLiteral("Date Due"), "DATEDUE");
        datePaid_ = figure(misc, 3, QStringLiteral("Date Paid"), "DATEPAID");
        items_ = figure(misc, 4, QStringLiteral("Total # Items"), "TOTALITEMS");
        frame.insertAboveButtons(totals);
        frame.insertAboveButtons(misc);
        // Ties the totals box to TotalsRight; the miscellaneous box has no such condition.
        frame.showWithRight(totals, TotalsRight);

        // A new highlight refreshes the row's figures as well as the totals, while the list's
        // followed signal refreshes the totals alone.
        connect(frame.list(), &window::PagedList::currentChanged, this, &ExpenseListExtras::selected);
        connect(frame.list(), &window::PagedList::followed, this, &ExpenseListExtras::showTotals);
        connect(copy_, &QPushButton::clicked, this, [this] {
            // Tested here too, so a clicked signal raised while the guard has the button off
            // copies nothing.
            if (copy_->isEnabled())
                frame_.copyRecord();
        });
        connect(checkBook_, &QPushButton::clicked, this, [this] {
            if (!checkBook_->isEnabled())
                return;
            // The callback brings both the rows and the totals up to date, as either may have
            // changed while the check book was open, and gives the keyboard back to the table.
            frame_.callForRow(CheckBookList, {}, [this] {
                frame_.list()->refresh();
                frame_.list()->table()->setFocus();
                showTotals();
            });
        });
        // The list was opened before the signals were connected, so its first highlight may have
        // gone unnoticed; this call fills the labels for it.
        selected();
    }

private:
    // Null when no row is highlighted, so each caller tests it first.
    const data::Account* current() const { return frame_.currentRecord<data::Account>(); }

    void selected()
    {
        const data::Account* a = current();
        // A date of zero means none and shows as blank instead of being formatted.
        auto day = [this](std::int32_t d) { return d ? picture::format(date_, double(d)).trimmed() : QString(); };
        // A check number of 0 shows as blank, not as "0".
        checkNo_->setText(a && a->CheckNo ? QString::number(a->CheckNo) : QString());
        moneyOrder_->setText(a ? a->MoneyOrderNo.qstr().trimmed() : QString());
        dateDue_->setText(a ? day(a->DateDue) : QString());
        datePaid_->setText(a ? day(a->DatePaid) : QString());
        // Publishes the list's query text in the globals each time the highlight changes. The cut
        // to 1024 counts QString characters before the conversion to UTF-8, so the stored string
        // can be longer than 1024 bytes when the text is not plain ASCII.
        data::GLO().QBEFilter = frame_.queryText().left(1024).toStdString();
        showTotals();
    }

    // Record 17 as stored; a missing one leaves the figures that were shown.
    void showTotals()
    {
        // Reads the running totals kept in the file, so the cost does not grow with the number of
        // expenses in the list.
        const std::optional<data::TotalInv> stored =
            rules::RunningTotals(frame_.context()).stored(rules::totals::BusinessExpenses);
        if (!stored)
            return;
        const data::TotalInv& t = *stored;
        paid_->setText(picture::format(money_, t.TOTALCOST).trimmed());
        withoutTax_->setText(picture::format(money_, t.RETAIL).trimmed());
        tax_->setText(picture::format(money4_, t.TAX).trimmed());
        due_->setText(picture::format(money_, t.TOTALDUE).trimmed());
        items_->setText(QString::number(t.TotalItems));
    }

    ListFrame& frame_;
    QString money_, money4_, date_;
    QPushButton *checkBook_, *copy_;
    // The labels belong to their group boxes through Qt's parent links, so nothing here deletes
    // them.
    QLabel *paid_, *withoutTax_, *tax_, *due_, *checkNo_, *moneyOrder_, *dateDue_, *datePaid_, *items_;
};

// Lists the fields the query offers. Date comes first and stands apart because it needs the date
// picture; the rest share "@s20", the check number included, and so are entered as text.
std::vector<window::QueryField> queryFields(const QString& date)
{
    const std::pair<const char*, const char*> fields[] = {
        {"Category", "UPPER(ACC:Category)"},          {"Description", "UPPER(ACC:Description)"},
        {"Payment", "UPPER(ACC:DisplayPaymentTerms)"}, {"Check #", "UPPER(ACC:CheckNo)"},
        {"Money Order #", "UPPER(ACC:MoneyOrderNo)"},
    };
    std::vector<window::QueryField> out{{QStringLiteral("Date"), QStringLiteral("UPPER(ACC:Date)"), date}};
    for (const auto& [prompt, expression] : fields)
        out.push_back({QString::fromLatin1(prompt), QString::fromLatin1(expression), QStringLiteral("@s20")});
    return out;
}

} // namespace

} // namespace tables::expenses

namespace Brw {

using namespace tables::expenses;

// Opens the list: settings first, then the pictures made from them, then the configuration, and
// last the extras on the opened frame. Returns null if the frame does not open.
QWidget* BusinessExpense(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    data::readSetUp(ctx);
    const data::Globals& glo = data::GLO();
    const QString money = tables::moneyPicture(ctx.SET, glo.CurrencyName.qstr(), 0);
    const QString money4 = tables::moneyPicture(ctx.SET, glo.CurrencyName4.qstr(), 4);
    const QString date = tables::datePicture(ctx.SET, glo.DateName.qstr());
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    ListConfig c;
    c.procedure = ListName;
    c.rightsKey = QStringLiteral("BusinessExpenses");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {CheckBookRight, "CheckBook"},
                                       {QueryRight, "Query"},
                                       {CopyRight, "Copy"},
                                       {TotalsRight, "Totals"}});
    c.caption = QStringLiteral("Business Expenses...");
    c.helpPage = QStringLiteral("idh_brwbusexpenses.htm");
    c.tabEntry = QStringLiteral("BusTabChoice");
    c.table = &data::Account::table();
    // Must keep the order of the Column enum, since the tabs name these entries by position.
    c.columns = {{"Date", "Date", date, 10, right},
                 {"Category", "Category", "@s20", 16},
                 {"Description", "Description", "@s250", 40},
                 {"Payment", "DisplayPaymentTerms", "@s15", 14},
                 {"Amount Due", "AmountDue", money, 12, right},
                 {"Amount Paid", "AmountPaid", money, 12, right}};
    using A = data::Account;
    // Each tab pairs a sort key with a column order that puts the sorted column first and leaves
    // the others in their usual sequence. The Description tab, for example, shows 2, 0, 1, 3, 4,
    // 5.
    c.tabs = {{"Dat&e", &A::Date_Key.get(), "Search by Date:", {},
               {CDate, CCategory, CDescription, CPayment, CDue, CPaid}},
              {"Ca&tegory", &A::Category_Key.get(), "Search by Category:", {},
               {CCategory, CDate, CDescription, CPayment, CDue, CPaid}},
              {"De&scription", &A::Description_Key.get(), "Search by Description:", {},
               {CDescription, CDate, CCategory, CPayment, CDue, CPaid}},
              {"Pa&yment Type", &A::Terms_Key.get(), "Search by Payment Type:", {},
               {CPayment, CDate, CCategory, CDescription, CDue, CPaid}}};
    c.form = FormName;
    c.queryFields = queryFields(date);
    c.tabColours = true;
    // The option and today's date are read once and captured by value, so the colouring keeps them
    // for as long as this list is open.
    const bool redLine = ctx.SET.REDLINEBUSINESSEXPENSES == 1;
    const std::int32_t today = ctx.world().today();
    // The cast relies on c.table being the Account table. Overdue rows get red text, and black on
    // cyan while highlighted; other rows return default colours.
    c.rowColours = [redLine, today](const files::Row& row) {
        window::RowColours colours;
        if (expenseOverdue(redLine, static_cast<const data::Account&>(*row.record), today)) {
            colours.text = QColor(255, 0, 0);
            colours.selectedText = QColor(0, 0, 0);
            colours.selectedBackground = QColor(0, 255, 255);
        }
        return colours;
    };
    // These repeat the names ExpenseListExtras gives its two added buttons; rename them together.
    c.menuItems = {QStringLiteral("Copy"), QStringLiteral("CheckBook")};
    c.queryEvent = 1031;
    // The configuration is moved away here, so nothing after this may read c; the extras get the
    // pictures from the local strings.
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // No pointer is kept because the frame owns the object.
    new ExpenseListExtras(*frame, money, money4, date);
    return frame;
}

} // namespace Brw

namespace Upd {

QWidget* BusinessExpense(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* form = new tables::expenses::ExpenseForm(ctx, *data::Library::get().errors());
    // open() is passed in to be run by started(), since it is a virtual-calling step that cannot
    // belong to the constructor.
    return window::started(form, [form] { return form->open(); });
}

} // namespace Upd

namespace tables {

// The names must match ListName and FormName above: the list asks for its form by that text. The
// draft canceller is registered under the table's name, Account.
void registerExpenseWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:BusinessExpense", Brw::BusinessExpense);
    rt.registerProcedure("Upd:BusinessExpense", Upd::BusinessExpense);
    data::registerDraftCanceller(QStringLiteral("Account"), expenses::cancelExpenseDraft);
}

} // namespace tables
