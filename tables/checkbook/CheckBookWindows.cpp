/*
 * Builds the cheque-book windows: the entry form, a full and a compact list that share one
 * builder, and a tagging list that either reconciles cheques or picks them for printing. The lists
 * fill a ListConfig, open a ListFrame from it and then add their own buttons and totals, so
 * callbacks placed in the configuration reach the later objects through shared slots. The form
 * keeps the entry as last stored beside the one being edited, because posting needs both. Settings
 * are read before any date or money picture is made from them. The registration at the end ties
 * the window names used throughout to their functions.
 */
#include "tables/checkbook/CheckBookWindows.h"

#include "data/rules/NewRecords.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/Stations.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/errors/Message.h"
#include "platform/picture/Picture.h"
#include "platform/window/Form.h"
#include "platform/window/Rows.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/CheckBookEntries.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/TaxSystem.h"
#include "tables/checkbook/CheckBookRules.h"
#include "tables/common/Pictures.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace tables::checkbook {
namespace {

using lists::ListConfig;
using lists::ListFrame;

// These names must match the strings given to registerProcedure() at the end, since the windows
// start one another by name.
const QString FormName = QStringLiteral("Upd:CheckBook");
const QString ReconcileName = QStringLiteral("Brw:ReconcileCheck");
constexpr char ReconciliationReport[] = "Prn:CheckReconcilation";
const QString ChequeReport = QStringLiteral("Prn:CompanyCheck");
const QString TaggedCheques = QStringLiteral("Prn:CompanyCheckTagged");
// Used twice: as the global category while the form lives, and as the value that picks the cheque
// book's own categories in the drop list.
const char* const CheckBookKind = "CHECKBOOK";

// Decides the full list's spelling: "Check" under the United States tax system, "Cheque" under the
// others.
bool unitedStates(const data::SetUp& set)
{
    return rules::taxSystem(set.DisplayTaxType.str()) == rules::TaxSystem::UnitedStates;
}

// ---- The entry form ----------------------------------------------------

class EntryForm : public window::Form {
public:
    EntryForm(data::Context& ctx, errors::ErrorManager& errors)
        : window::Form(ctx, ctx.Access.ChckBook, nullptr, errors, config(ctx)), ctx_(ctx)
    {
    }
    // Takes back the category that open() set, so it does not outlast the form.
    ~EntryForm() override { data::GLO().Category = ""; }

    // Returns false when the base form cannot begin; nothing has been built by then. Otherwise the
    // entry comes up in one of three ways: voided, locked for viewing, or open for typing.
    bool open()
    {
        data::Globals& g = data::GLO();
        data::readSetUp(ctx_);
        if (!begin())
            return false;
        // Copied before follow() runs, because that writes flags and texts into CHE and the copy
        // must show the entry as it was stored.
        atOpen_ = ctx_.CHE;
        g.Category = CheckBookKind;
        const QString date = tables::datePicture(ctx_.SET, g.DateName.qstr());
        const QString money = tables::moneyPicture(ctx_.SET, g.CurrencyName.qstr(), 0);
        build(controlTable(date, money));
        okButton()->setToolTip(QStringLiteral("Save..."));
        const data::ChckBook& e = ctx_.CHE;
        // Tested before the lock, so a voided entry gives its message and date even if it was
        // printed too. Setting closed_ keeps later control changes from enabling anything again.
        if (e.VoidCheck != 0) {
            closed_ = true;
            errors_.show(QStringLiteral("This Check was Voided on ") + picture::format(date, double(e.VoidCheckDate)).trimmed(),
                         errors::caption::ExcuseMe, errors::Icon::Exclamation);
            // Only a change request is locked here; a new entry always goes on to follow().
            okButton()->setEnabled(false);
        } else if (request() == platform::ChangeRecord && viewOnlyEntry(e)) {
            closed_ = true;
            closeAllButCancel();
        } else {
            follow();
            loadEntries();
        }
        focusControl(QStringLiteral("Date"));
        return true;
    }

protected:
    void priming() override { rules::primeNew(ctx_, ctx_.CHE); }
    // No kind chosen yet: the last entry's prompts and closed entries go.
    void readyForNext() override { follow(); }

    // Runs the kind's rules after a change in any control, not just the type, so flags, prompts
    // and texts keep up with the record. Ticking Reconciled moves on to its date.
    void changedControl(const QString& name) override
    {
        if (closed_)
            return;
        follow();
        if (name == QLatin1String("RECONCILED") && !ctx_.CHE.Reconciled.empty())
            focusControl(QStringLiteral("RecDate"));
    }

    bool validate() override
    {
        // Called for its effect on the record; the control states are dropped. It brings the flags
        // and filled texts in line with the kind before the amount is checked.
        kindSettings(ctx_.CHE);
        const QString missing = rules::missingAmount(ctx_.CHE);
        if (missing.isEmpty())
            return true;
        errors_.show(missing, errors::caption::ExcuseMe, errors::Icon::Exclamation);
        focusControl(QStringLiteral("Amount"));
        return false;
    }

    // Announces the totals and account files to the posting, then lets the entry rules do the
    // work, with the base form's own write as the step that stores the record. A failed result is
    // passed to the posting, so the entry and its totals fail together.
    bool write() override
    {
        posting()->writes(ctx_.Access.TotalInv).writes(ctx_.Access.Account);
        // A new entry has no earlier state, hence the null. For a change from 100 to 130, atOpen_
        // still holds 100 while CHE holds 130, and the rules need both.
        const files::PostResult r = rules::CheckBookEntries(ctx_).post(
            request() == platform::InsertRecord ? nullptr : &atOpen_, [this] { return Form::write(); });
        if (!r) {
            posting()->fail(r);
            return false;
        }
        return true;
    }

    // The returned function puts back the copy as it was at the time of this call. It is captured
    // by value, so a later saved() cannot alter it.
    std::function<void()> keptState() override
    {
        return [this, kept = atOpen_] { atOpen_ = kept; };
    }

    // The next save moves the totals from what is stored now.
    void saved() override { atOpen_ = ctx_.CHE; }
    // A record read again may differ from the one opened; without a new copy the next save would
    // start from outdated figures.
    void reread() override { atOpen_ = ctx_.CHE; }

    // Goes through the entry rules instead of deleting the record directly, so what the entry
    // posted is taken back as well.
    bool deleteStored() override
    {
        return bool(rules::CheckBookEntries(ctx_).unpost(ctx_.CHE._id, rules::CheckBookEntries::Removal::Delete));
    }

private:
    // Applies the kind's settings to record and controls in one step. The caller must have ruled
    // out a closed entry first, since the kind's settings know nothing of voiding or printing.
    void follow()
    {
        // The states for Reconciled and its date are added here because kindSettings() does not
        // mention them; it only knows the entry, not whether it is being added or changed.
        window::ControlStates s = kindSettings(ctx_.CHE);
        // An entry is reconciled when it is added or from the reconciliation list.
        if (request() != platform::InsertRecord)
            for (const char* n : {"RECONCILED", "RECDATE"})
                s.push_back({QString::fromLatin1(n), false});
        apply(s);
    }

    // Static because the constructor calls it to make the base class's argument, before ctx_ or
    // any other member exists.
    static Config config(data::Context& ctx)
    {
        Config c;
        c.procedure = FormName;
        c.insertTitle = QStringLiteral("Add Check...");
        c.changeTitle = QStringLiteral("Change Check...");
        // Several entries can be added in a row, which is why readyForNext() has to reset the
        // controls and saved() the kept copy.
        c.batchInsert = true;
        c.cancelText = QStringLiteral("Close");
        c.cancelTip = QStringLiteral("Cancel and Return...");
        c.helpPage = QStringLiteral("idh_updcheckbook.htm");
        c.setUp = &ctx.Access.SetUp;
        // write() depends on this: it adds its files to posting() and reports failures there.
        c.writeInTransaction = true;
        return c;
    }

    // Lays out the form's controls; the pictures come from open(), which has read the settings by
    // then.
    window::Layout controlTable(const QString& date, const QString& money)
    {
        using namespace window::rows;
        window::Control category{{}, {}, window::Kind::Drop, QStringLiteral("Category"), QStringLiteral("Category:")};
        category.flags = window::flag::Editable;
        // The list is read in the PreCategoryFull_Key order with the kind CHECKBOOK. Categories
        // missing from it can be added through the small category form named here.
        category.source = {&ctx_.Access.Category, &data::Category::PreCategoryFull_Key.get(),
                           QStringLiteral("CATEGORYNAME"), QStringLiteral("Upd:SmlCategory"), {},
                           {files::Value(std::string(CheckBookKind))}, QStringLiteral("kind")};
        window::Control sub{{}, {}, window::Kind::Drop, QStringLiteral("SubCategory"), QStringLiteral("Sub Category:")};
        sub.flags = window::flag::Editable;
        // The sub category list takes its value from the entry's category as it stands when the
        // table is built.
        sub.source = {&ctx_.Access.SCategory, &data::SCategory::SubCategory_Key.get(), QStringLiteral("SUBCATEGORY"),
                      QStringLiteral("Upd:SubCategory"), {}, {files::Value(ctx_.CHE.Category.str())}};
        window::Layout l;
        // The field names matter beyond this table: kindSettings(), follow() and changedControl()
        // address the same controls by these names in capitals. The reconcile mark stores "R", the
        // letter that viewOnlyEntry() and the list filters test for.
        l.rows = {
            window::rows::date("Date:", "Date", date),
            choice("Select Type of Entry:", "DisplayItem", rules::checkBookKinds()),
            number("Check #:", "CheckNo", "@n010b"),
            number("Amount:", "Amount", money),
            category,
            sub,
            window::rows::entry("Paid To:", "PaidTo", "@s50"),
            window::rows::entry("Comments:", "Description", "@s100"),
            check(" Add Item to Business Expense.", "AddToPO"),
            checkMark(" Reconcile Check?", "Reconciled", "R"),
            window::rows::date("Reconciled Date:", "RecDate", date),
        };
        return l;
    }

    data::Context& ctx_;
    data::ChckBook atOpen_;
    bool closed_ = false; // voided, printed or reconciled: nothing follows the kind
};

// ---- The two check-book lists ------------------------------------------

enum Right { AddRight = 1, ChangeRight, DeleteRight, PrintRight, ReconcileRight, VoidRight, QueryRight,
             // These four, 8 to 11, govern figures in the totals group instead of buttons. The
             // numbers are paired with their names in checkBookList(), so a right inserted in the
             // middle would shift those after it.
             ChecksRight, DepositsRight, ChargesRight, BalanceRight };
// Positions in the column table of checkBookList(), from CPrinted at 0 to CAmount at 7. The tabs
// choose and order columns by them, so both must keep the same sequence.
enum Column { CPrinted, CReconciled, CEntry, CDate, CCheckNo, CCategory, CPaidTo, CAmount };

// What both lists add to the frame: the totals of record 18, the Change
// button's View for an entry only shown, GLO:CheckNo, Print and (in the full
// list) Void and Reconcile.
class CheckBookExtras : public QObject {
public:
    // Made after the frame is open and owned by it as a child object, so it lives exactly as long
    // as the frame it refers to.
    CheckBookExtras(ListFrame& frame, bool compact, QString money, QString money2)
        : QObject(&frame), frame_(frame), compact_(compact), money_(std::move(money)), money2_(std::move(money2))
    {
        // The compact list uses the "Check" spelling whatever the tax system.
        const bool us = compact || unitedStates(frame.context().SET);
        auto* totals = new QGroupBox(compact ? QString() : QStringLiteral("- Totals -"), &frame);
        totals->setObjectName(QStringLiteral("TotalsGroup"));
        auto* grid = new QGridLayout(totals);
        int column = 0;
        // Makes one prompt with its value beneath it and returns the value label. The column moves
        // on only after both are placed. A bit of 0 means the figure shows without a right of its
        // own.
        auto figure = [&](const QString& prompt, const char* name, int bit) {
            auto* p = new QLabel(prompt, totals);
            p->setObjectName(QString::fromLatin1(name) + QStringLiteral("PROMPT"));
            auto* v = new QLabel(totals);
            v->setObjectName(QString::fromLatin1(name));
            grid->addWidget(p, 0, column);
            grid->addWidget(v, 1, column++);
            if (bit) {
                frame.showWithRight(p, bit);
                frame.showWithRight(v, bit);
            }
            return v;
        };
        // The compact list makes two figures only; the other label pointers stay null, and the
        // code that fills them allows for that.
        if (compact) {
            count_ = figure(QStringLiteral("Checks Written:"), "GST", 0);
            balance_ = figure(QStringLiteral("Balance:"), "TOTALCOST", 0);
        } else {
            cheques_ = figure(us ? QStringLiteral("Checks") : QStringLiteral("Cheques"), "TOTALDUE", ChecksRight);
            deposits_ = figure(QStringLiteral("Deposits"), "LABOR", DepositsRight);
            charges_ = figure(QStringLiteral("Charges"), "RETAIL", ChargesRight);
            balance_ = figure(QStringLiteral("Balance"), "TOTALCOST", BalanceRight);
            count_ = figure(us ? QStringLiteral("Total # Checks") : QStringLiteral("# of Cheques"), "GST", 0);
            auto* legend = new QLabel(QStringLiteral("P-Printed  R-Reconcilled  T-Type"), &frame);
            legend->setObjectName(QStringLiteral("Legend"));
            auto* misc = new QGroupBox(QStringLiteral("Miscellaneous Information"), &frame);
            auto* m = new QGridLayout(misc);
            m->addWidget(new QLabel(QStringLiteral("Comments"), misc), 0, 0);
            comments_ = new QLabel(misc);
            comments_->setObjectName(QStringLiteral("DESCRIPTION"));
            m->addWidget(comments_, 0, 1);
            frame.insertAboveButtons(legend);
            frame.insertAboveButtons(misc);
        }
        frame.insertAboveButtons(totals);

        frame.button("Insert")->setToolTip(QStringLiteral("Add a new Check..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Check..."));
        frame.button("Close")->setToolTip(QStringLiteral("Close CheckBook..."));
        frame.button("Print")->setToolTip(QStringLiteral("Print Highlighted Check..."));
        // Enabled only for a cheque that may still be printed, and only if the report itself is
        // available.
        frame.guardButton("Print", PrintRight, [this] {
            const data::ChckBook* e = current();
            return e && printableCheque(*e) && window::available(ChequeReport);
        });
        if (!compact) {
            auto* reconcile = frame.addRowButton("RECONCILEBUTTON", QStringLiteral("&Reconcile"),
                                                 QStringLiteral("Reconcile CheckBook..."), ReconcileRight, [this] {
                                                     // The current entry is not what gets reconciled,
                                                     // that is chosen by tags in the other window; a row
                                                     // is merely required to be there.
                                                     return current() && window::available(ReconcileName);
                                                 });
            auto* voiding = frame.addRowButton("VOIDBUTTON", QStringLiteral("&Void"),
                                               QStringLiteral("Void Highlighted Check..."), VoidRight, [this] {
                                                   const data::ChckBook* e = current();
                                                   // A voided, printed or reconciled entry cannot be
                                                   // voided from here.
                                                   return e && e->VoidCheck == 0 && !viewOnlyEntry(*e);
                                               });
            frame.guardButton("Query", QueryRight, [this] { return current() != nullptr; });
            connect(reconcile, &QPushButton::clicked, this, [this, reconcile] {
                if (!reconcile->isEnabled())
                    return;
                // The mode tells the shared tagging list to reconcile instead of print. Entries
                // may have changed when it comes back, so the rows are read again, and the totals
                // with them.
                frame_.callForRow(ReconcileName, {{QStringLiteral("Mode"), QStringLiteral("Reconcile")}}, [this] {
                    frame_.list()->refresh();
                    frame_.list()->table()->setFocus();
                    showTotals();
                });
            });
            connect(voiding, &QPushButton::clicked, this, [this, voiding] {
                if (voiding->isEnabled())
                    voidCurrent();
            });
        }
        connect(frame.list(), &window::PagedList::currentChanged, this, &CheckBookExtras::selected);
        connect(frame.list(), &window::PagedList::followed, this, &CheckBookExtras::showTotals);
        // Sets buttons, comments and totals for the row already current, since the signal was
        // connected after the list opened.
        selected();
    }

    // Called through the configuration's print action, and so tests the row again instead of
    // relying on the button's state.
    void print()
    {
        const data::ChckBook* e = current();
        // Only a numbered cheque prints, never number 0.
        if (!e || !printableCheque(*e))
            return;
        runtime::Runtime::get().start(ChequeReport, {{QStringLiteral("CheckNo"), int(e->CheckNo)}});
    }

private:
    // Null when no row is current; each caller tests for that before using it.
    const data::ChckBook* current() const { return frame_.currentRecord<data::ChckBook>(); }

    // Keeps everything that depends on the current row in step: the global cheque number, the
    // Change button, the comments and the totals. Without a row the number becomes 0 and the
    // comments are blank.
    void selected()
    {
        const data::ChckBook* e = current();
        data::GLO().CheckNo = e ? e->CheckNo : 0;
        QPushButton* change = frame_.button("Change");
        // The same test the form applies when opened for a change, so the button says View exactly
        // when printing or reconciling has locked the entry.
        const bool view = e && viewOnlyEntry(*e);
        change->setText(view ? QStringLiteral("View") : QStringLiteral("&Change"));
        change->setToolTip(view ? QStringLiteral("View Highlighted Check...") : QStringLiteral("Change Highlighted Check..."));
        if (comments_)
            comments_->setText(e ? e->Description.qstr().trimmed() : QString());
        showTotals();
    }

    // Record 18 as stored; a missing one leaves the figures that were shown.
    void showTotals()
    {
        const std::optional<data::TotalInv> stored =
            rules::RunningTotals(frame_.context()).stored(rules::totals::CheckBook);
        if (!stored)
            return;
        const data::TotalInv& t = *stored;
        // Skips figures this list does not have, so one sequence of calls serves both lists.
        auto put = [](QLabel* l, const QString& picture, double v) {
            if (l)
                l->setText(picture::format(picture, v).trimmed());
        };
        // The record's field names do not describe the cheque book: TOTALDUE holds the cheques,
        // LABOR the deposits, RETAIL the charges, TOTALCOST the balance and GST the number of
        // cheques.
        put(cheques_, money_, t.TOTALDUE);
        put(deposits_, money_, t.LABOR);
        put(charges_, QStringLiteral("@n12.2"), t.RETAIL);
        put(balance_, money_, t.TOTALCOST);
        put(count_, money2_, t.GST);
        // Both lists have a balance, so no null test is needed. A balance of -25 shows red; the
        // empty style takes the colour away once it is 0 or more.
        balance_->setStyleSheet(t.TOTALCOST < 0 ? QStringLiteral("color: rgb(255, 0, 0)") : QString());
    }

    // Asks first, with No as the default answer, then voids through the entry rules under today's
    // date so that the posted amounts follow.
    void voidCurrent()
    {
        const data::ChckBook* e = current();
        if (!e)
            return;
        errors::ErrorManager& em = *data::Library::get().errors();
        if (em.show(QStringLiteral("Do you wish to Void this Check?"), errors::caption::ExcuseMe,
                    errors::Icon::Question, errors::Yes | errors::No, errors::No) != errors::Yes)
            return;
        data::Context& ctx = frame_.context();
        // On success the list is moved to the entry in CHE; otherwise it is read again to show
        // what is really stored.
        if (rules::CheckBookEntries(ctx).unpost(e->_id, rules::CheckBookEntries::Removal::Void, ctx.world().today()))
            frame_.list()->showRecord(ctx.CHE);
        else
            frame_.list()->refresh();
        frame_.list()->table()->setFocus();
        // The row may be the same one as before, so buttons and captions are refreshed here
        // instead of waiting for a change of row.
        frame_.applyRowButtons();
        selected();
    }

    ListFrame& frame_;
    bool compact_;
    QString money_, money2_;
    // Only the balance and the count exist in both lists; the other three stay null in the compact
    // one.
    QLabel *cheques_ = nullptr, *deposits_ = nullptr, *charges_ = nullptr, *balance_ = nullptr, *count_ = nullptr;
    // Null in the compact list, which has no comments panel.
    QLabel* comments_ = nullptr;
};

// Builds both lists from one configuration; compact drops the category tab, the query and the Void
// and Reconcile actions. Returns null when the frame does not open.
QWidget* checkBookList(platform::ThreadContext& base, bool compact)
{
    data::Context& ctx = data::dataContext(base);
    // Must come first: the pictures and the spelling below are worked out from ctx.SET.
    data::readSetUp(ctx);
    const data::Globals& glo = data::GLO();
    const QString money = tables::moneyPicture(ctx.SET, glo.CurrencyName.qstr(), 0);
    const QString money2 = tables::moneyPicture(ctx.SET, glo.CurrencyName2.qstr(), 2);
    const QString date = tables::datePicture(ctx.SET, glo.DateName.qstr());
    const bool us = compact || unitedStates(ctx.SET);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    ListConfig c;
    c.procedure = compact ? QStringLiteral("Brw:GetCheckBook") : QStringLiteral("Brw:CheckBook");
    // Both lists share one set of rights under this key, although their procedure names differ.
    c.rightsKey = QStringLiteral("CheckBook");
    if (compact)
        c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                           {AddRight, "Add"},
                                           {ChangeRight, "Change"},
                                           {DeleteRight, "Delete"},
                                           {PrintRight, "Print"}});
    else
        c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                           {AddRight, "Add"},
                                           {ChangeRight, "Change"},
                                           {DeleteRight, "Delete"},
                                           {PrintRight, "Print"},
                                           {ReconcileRight, "Reconcile"},
                                           {VoidRight, "Void"},
                                           {QueryRight, "Query"},
                                           {ChecksRight, "Checks"},
                                           {DepositsRight, "Deposits"},
                                           {ChargesRight, "Charges"},
                                           {BalanceRight, "Balance"}});
    c.caption = compact ? QStringLiteral("CheckBook...") : QStringLiteral("Check Book...");
    c.helpPage = QStringLiteral("idh_brwcheckbook.htm");
    // Both lists restore the tab either stored last.
    c.tabEntry = QStringLiteral("ChkTabChoice");
    c.table = &data::ChckBook::table();
    // Keep this order equal to the Column enumeration, as the tabs refer to columns by position.
    c.columns = {{"P", "Printed", "@s1", 2, Qt::AlignCenter},
                 {"R", "Reconciled", "@s1", 2, Qt::AlignCenter},
                 {"Entry", "DisplayItem", "@s15", 14},
                 {"Date", "Date", date, 10, right},
                 {us ? "Check #" : "Cheque #", "CheckNo", "@n010b", 11, right},
                 {"Category #", "Category", "@s20", 18},
                 {"Paid To", "PaidTo", "@s100", compact ? 40 : 36},
                 {"Amount", "Amount", money, 12, right}};
    using E = data::ChckBook;
    // The reconciled tab needs the filter besides its key, so that only entries marked "R" appear.
    const QString reconciled = QStringLiteral("(CHE:Reconciled='R')");
    // Each tab pairs a key with its own column order, bringing the searched field forward: the
    // number stands before the date on the Check # tab and after it on the Date tab.
    if (compact) {
        c.tabs = {{"Dat&e", &E::DateCheck_Key.get(), "Search for Date:", {}, {CPrinted, CDate, CCheckNo, CPaidTo, CAmount}},
                  {"Chec&k #", &E::CheckNo_Key.get(), "Search for Check #:", {},
                   {CPrinted, CCheckNo, CDate, CPaidTo, CAmount}},
                  {"Rec&onciled", &E::ReconciledCheck_Key.get(), "Search by Check #:", reconciled,
                   {CReconciled, CCheckNo, CDate, CPaidTo, CAmount}}};
        lists::tipTabs(c.tabs,
                       {"Sort checks by Date written...", "Sort Checks by Check #...", "Sort Reconciled Checks..."});
    } else {
        c.tabs = {{"Dat&e", &E::DateCheck_Key.get(), "Search for Date:", {},
                   {CPrinted, CReconciled, CEntry, CDate, CCheckNo, CCategory, CPaidTo, CAmount}},
                  {us ? "Chec&k #" : "&Cheque #", &E::CheckNo_Key.get(),
                   us ? "Search for Check #:" : "Search by Cheque #:", {},
                   {CPrinted, CReconciled, CEntry, CCheckNo, CDate, CCategory, CPaidTo, CAmount}},
                  {"Ca&tegory", &E::Category_Key.get(), "Search by Category:", {},
                   {CPrinted, CReconciled, CEntry, CCategory, CCheckNo, CDate, CPaidTo, CAmount}},
                  {"Rec&onciled", &E::ReconciledCheck_Key.get(), "Search by Check #:", reconciled,
                   {CPrinted, CReconciled, CEntry, CCheckNo, CDate, CCategory, CPaidTo, CAmount}}};
        lists::tipTabs(c.tabs, {"Sort checks by Date written...",
                                us ? "Sort Checks by Check #..." : "Sort Cheques by Cheque #...",
                                "Sort Checks by Category...", "Sort Reconciled Checks..."});
        // The two text fields are put in capitals by the expression, so stored upper and lower
        // case compare alike.
        c.queryFields = {{QStringLiteral("Check #"), QStringLiteral("CHE:CheckNo"), QStringLiteral("@s20")},
                         {QStringLiteral("Amount"), QStringLiteral("CHE:Amount"), QStringLiteral("@s20")},
                         {QStringLiteral("Date"), QStringLiteral("CHE:Date"), date},
                         {QStringLiteral("Paid To"), QStringLiteral("UPPER(CHE:PaidTo)"), QStringLiteral("@s20")},
                         {QStringLiteral("Description"), QStringLiteral("UPPER(CHE:Description)"),
                          QStringLiteral("@s20")}};
        // The first two are the names CheckBookExtras gives its buttons; they must stay the same
        // in both places.
        c.menuItems = {QStringLiteral("RECONCILEBUTTON"), QStringLiteral("VOIDBUTTON"), QStringLiteral("Print")};
    }
    c.form = FormName;
    c.printBit = PrintRight;
    c.tabColours = true;
    // Marks voided entries with blue text. The cast relies on c.table above, which makes every
    // row's record a ChckBook.
    c.rowColours = [compact](const files::Row& row) {
        window::RowColours colours;
        if (static_cast<const data::ChckBook&>(*row.record).VoidCheck != 0) {
            colours.text = QColor(0, 0, 255);
            colours.selectedText = QColor(0, 0, 0);
            if (!compact)
                colours.selectedBackground = QColor(0, 255, 255);
        }
        return colours;
    };
    // The print action has to be in the configuration before the frame opens, but the extras need
    // the open frame. This shared slot starts null and is filled afterwards; until then printing
    // does nothing.
    auto extras = std::make_shared<CheckBookExtras*>(nullptr);
    c.printAction = [extras] {
        if (*extras)
            (*extras)->print();
    };
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    *extras = new CheckBookExtras(*frame, compact, money, money2);
    return frame;
}

// ---- Reconciliation and cheque selection -------------------------------

QWidget* reconcileList(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    // Set by whoever starts it, copied now: the frame's print item or the book's Reconcile.
    const bool printing = p.value(QStringLiteral("Mode")).toString() == QLatin1String("Print");
    data::readSetUp(ctx);
    ctx.Relate.TagFile_.open();
    // Always from nothing tagged, here and on every station.
    data::NEWTAG_(ctx, data::ChequeTags);

    ListConfig c;
    c.procedure = ReconcileName;
    // The single right covers the row button in both modes, whether it reads Print or Reconcile.
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"}, {1, "Reconcile"}});
    c.caption = printing ? QStringLiteral("Select Checks to Print...") : QStringLiteral("Select Checks to Reconcile...");
    c.helpPage = QStringLiteral("idh_brwreconcilechecks.htm");
    c.table = &data::ChckBook::table();
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    c.columns = {{"Check #", "CheckNo", printing ? "@n010" : "@n010b", 11, right},
                 {"Date", "Date", "@d2", 10, right},
                 {"Amount", "Amount", "@n12.2", 12, right},
                 {"Description", "Description", "@s50", 40}};
    using E = data::ChckBook;
    // Entries without a number (deposits, charges) are reconciled too, so that
    // mode reads them in date order: the number's order leaves them out.
    if (printing)
        c.tabs = {{"Check #", &E::CheckNo_Key.get(), "Search for Check #:", printableFilter()}};
    else
        c.tabs = {{"Date", &E::DateCheck_Key.get(), "Search for Date:", QStringLiteral("(CHE:Reconciled<>'R')")}};
    // The tags hold each entry's RECORDNO, the number reconcileTagged() later uses to fetch it by
    // RecordNo_Key.
    c.tagging = {data::ChequeTags, false, QStringLiteral("RECORDNO")};
    c.insertBit = c.changeBit = c.deleteBit = 0;
    // Reconcile mode prints the reconciliation of the dates it marked, from
    // the first entry's to the last's: the report's range, asked no more.
    auto marked = std::make_shared<DateSpan>();
    if (!printing) {
        c.report = QString::fromLatin1(ReconciliationReport);
        c.printAction = [marked] {
            // A last date of 0 means nothing has been marked in this window yet, so there is no
            // range to report.
            if (marked->last == 0)
                return;
            runtime::Runtime::get().start(QString::fromLatin1(ReconciliationReport),
                                          {{QStringLiteral("StartDate"), marked->first},
                                           {QStringLiteral("EndDate"), marked->last}});
        };
    }
    c.menuItems = {QStringLiteral("RECONCILEBUTTON")};
    // Shared by the button, which sets it, and the closing action, which reads it; closing the
    // window any other way prints nothing.
    auto printed = std::make_shared<bool>(false);
    // The Reconcile/Print button follows the count of tags after each one.
    auto self = std::make_shared<QPointer<ListFrame>>();
    // Queued so that the buttons are worked out after the frame has finished with the tag. The
    // frame may be gone by the time the call runs, so the pointer is tested a second time.
    c.tagChanged = [self](const files::Row&, bool) {
        if (*self)
            QMetaObject::invokeMethod(self->data(), [self] {
                if (*self)
                    (*self)->applyRowButtons();
            }, Qt::QueuedConnection);
    };
    c.untaggedAll = [self] {
        if (*self)
            (*self)->applyRowButtons();
    };
    // Printing starts from here and not from the click, so the report is started as the list
    // closes.
    c.closing = [printed] {
        if (*printed)
            runtime::Runtime::get().start(TaggedCheques);
    };
    // The callbacks above find an empty pointer while the frame is opening; it is set only once
    // opening has succeeded.
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    *self = frame;
    frame->button("Close")->setToolTip(QStringLiteral("Close and Return..."));
    for (const auto& [name, tip] : {std::pair{"Tag", "Tag this item..."}, std::pair{"Untag", "Untag this item..."},
                                    std::pair{"TagAll", "Tag all items..."}, std::pair{"UntagAll", "Untag all items..."}})
        frame->button(QString::fromLatin1(name))->setToolTip(QString::fromLatin1(tip));
    QPointer<ListFrame> held(frame);
    auto* button = frame->addRowButton(
        "RECONCILEBUTTON", printing ? QStringLiteral("Print") : QStringLiteral("&Reconcile"),
        printing ? QStringLiteral("Print Tagged Checks...") : QStringLiteral("Reconciles Tagged Checks..."), 1,
        [held, printing] {
            // Needs at least one tag, and in print mode the report for tagged cheques as well. It
            // is asked again each time applyRowButtons() runs.
            return held && data::CNTTAG_(held->context(), data::ChequeTags) > 0 &&
                   (!printing || window::available(TaggedCheques));
        });
    // In print mode this only notes the wish and closes the window. In reconcile mode it marks the
    // tagged entries and stays.
    QObject::connect(button, &QPushButton::clicked, frame, [held, button, printing, printed, marked] {
        if (!held || !button->isEnabled())
            return;
        data::Context& c = held->context();
        if (printing) {
            *printed = true;
            c.GlobalResponse = platform::RequestCompleted;
            held->close();
            return;
        }
        {
            // The inner block ends the wait cursor before the list is read again.
            runtime::WaitCursor busy;
            // The span grows over repeated clicks: a batch dated 80490 to 80500 followed by one
            // dated 80510 leaves 80490 to 80510 for the report. A failed posting adds nothing and
            // keeps the tags.
            reconcileTagged(c, c.world().today(), marked.get());
        }
        // Entries now marked "R" no longer pass this list's filter and drop out.
        held->list()->refresh();
        held->applyRowButtons();
    });
    // The reconciliation report becomes available only after a batch has been marked.
    if (!printing)
        frame->guardButton(QStringLiteral("Print"), 0, [marked] { return marked->last != 0; });
    QObject::connect(frame->list(), &window::PagedList::followed, frame, [held] {
        if (held)
            held->applyRowButtons();
    });
    return frame;
}

} // namespace
} // namespace tables::checkbook

namespace Brw {

QWidget* CheckBook(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::checkbook::checkBookList(base, false);
}

QWidget* GetCheckBook(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::checkbook::checkBookList(base, true);
}

QWidget* ReconcileCheck(platform::ThreadContext& base, const platform::Parameters& p)
{
    return tables::checkbook::reconcileList(base, p);
}

} // namespace Brw

namespace Upd {

// Makes the form first and leaves open() to the starter, since open() can refuse.
QWidget* CheckBook(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* form = new tables::checkbook::EntryForm(ctx, *data::Library::get().errors());
    return window::started(form, [form] { return form->open(); });
}

} // namespace Upd

namespace tables {

// The names must equal the constants at the top and those used by the lists, or the windows cannot
// find one another.
void registerCheckBookWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:CheckBook", Brw::CheckBook);
    rt.registerProcedure("Brw:GetCheckBook", Brw::GetCheckBook);
    rt.registerProcedure("Brw:ReconcileCheck", Brw::ReconcileCheck);
    rt.registerProcedure("Upd:CheckBook", Upd::CheckBook);
    // Ties the cancelling of unfinished ChckBook entries to the rule that knows how to undo one.
    data::registerDraftCanceller(QStringLiteral("ChckBook"), rules::cancelCheckBookDraft);
}

} // namespace tables
