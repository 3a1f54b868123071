/*
 * Runs a year-end close-out over the books, from a window or without one. Both ways begin with
 * beginCloseOut, which writes and checks an archive and then sets a run mark, and both move that
 * mark forward before each step. The window calls the steps by procedure name as StepRun windows,
 * while finishCloseOut puts the same StepDef records through runStep. StepDef holds what differs
 * between steps, stepGroups says which file decides whether they run, and Steps gives each its
 * number in the mark, so the three must agree. Invoice renumbering, when asked, comes last.
 */
#include "shared/archive/YearEndWindows.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/RunMarks.h"
#include "platform/files/View.h"
#include "platform/help/Help.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/process/RecordProcess.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/ProgressWindow.h"
#include "platform/world/KillPoint.h"
#include "shared/archive/Archive.h"
#include "shared/archive/FolderHold.h"
#include "shared/archive/YearEndRules.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/prompts/PromptRules.h"
#include "data/rules/InvoiceRenumbering.h"
#include "data/rules/YearEnd.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <memory>

namespace archive {

namespace {

using rules::yearend::Range;
using Step = process::RecordProcess::Step;

const QString PctText = QStringLiteral("% Completed");
const QString StepsHelp = QStringLiteral("idh_eofysteps.htm");
const QString RenumberProcedure = QStringLiteral("Win:EofYInvoiceNewNo");
constexpr int TimerMs = 10;
constexpr int SliceMs = 50;

errors::ErrorManager& errs()
{
    return *data::Library::get().errors();
}

// One close-out step: what it reads, in which order, and what it does with each record.
template <class R> struct StepDef {
    // The name the step is registered and called under. The same string stands in stepGroups, and
    // indexOf looks for it in Steps.
    const char* procedure;
    const char* text;
    // Sets the reading order. For a dated step it must be the key over the value that date
    // returns, since setRange bounds the view by it and the progress counts on dates that rise.
    const files::KeyRef& key;
    // The date a record of the range is filed under; null: every record, progress by count.
    std::int32_t (*date)(const R&);
    // A result that tests true goes on to the next record, false ends the step.
    files::PostResult (*take)(data::Context& ctx, const R& r, const Range& range);
};

// A step as a record process behind its progress window, over its file's
// records in the range in key order; a record that fails ends the step (its
// posting has reported it and left it whole).
template <class R> class StepRun : public window::ProgressWindow {
public:
    // Keeps def by reference, so it must outlive the window; the StepDef constants below last as
    // long as the program. The range is copied.
    StepRun(data::Context& ctx, const StepDef<R>& def, Range range)
        : ctx_(ctx), def_(def), range_(range), view_(ctx.connection(), R::table(), &def.key.get()),
          process_(process::Texts{QStringLiteral("Processing Records"), QString::fromLatin1(def.text), PctText}, this)
    {
        setObjectName(QString::fromLatin1(def.procedure));
        help::setPage(this, StepsHelp);
        // Customers and vendors have no date function, so their view stays unbounded and the range
        // reaches them only through take.
        if (def_.date)
            view_.setRange({}, files::Value(std::int64_t(range_.start)), files::Value(std::int64_t(range_.end)));
        follow(&process_);
        process_.setSlice(SliceMs, TimerMs);
        // take works on the record in row_. The callbacks hold this and the members, and process_
        // is declared after view_ and row_, so it is destroyed before the two it reads from.
        process_.item = process::overView(view_, row_, [this] { return take(); });
        process_.share = [this] { return share(); };
        connect(&process_, &process::RecordProcess::finished, this, [this](bool completed) { finish(completed); });
    }

    void run()
    {
        // Deferred so that startStep can hand the window back before the first record is taken.
        // With this as the timer's context, a window destroyed in the meantime does not start its
        // process.
        QTimer::singleShot(TimerMs, this, [this] {
            if (!def_.date) {
                files::FileManager& file = *ctx_.accessOf(R::table().label());
                files::FileInUse use(file);
                // The count only feeds the progress. It is at least 1, even for an empty file or
                // one that cannot be used, because share divides by it.
                total_ = std::max<std::int64_t>(1, use.ok() ? file.records() : 1);
            }
            process_.start();
        });
    }

private:
    Step take()
    {
        platform::killPoint("closeout.record");
        // Counted before the posting, so share includes the record being worked on even when its
        // posting fails.
        ++done_;
        if (def_.date)
            reached_ = def_.date(row_);
        return def_.take(ctx_, row_, range_) ? Step::More : Step::Stop;
    }

    int share() const
    {
        // By count: record 50 of 200 gives 25, and the cap holds the share at 100 if more records
        // come than were counted.
        if (!def_.date)
            return int(std::min<std::int64_t>(100, done_ * 100 / total_));
        // By date: how far into the range the current record lies. With start 0, end 80000 and a
        // record of 79000, 7900000 / 80001 gives 98. Doubles keep the product clear of 32-bit
        // overflow, and the + 1 gives a one-day range a span of 1 rather than 0.
        const double span = double(range_.end) - double(range_.start) + 1;
        return span <= 0 ? 100 : int(std::clamp((double(reached_) - range_.start) * 100 / span, 0.0, 100.0));
    }

    void finish(bool completed)
    {
        ctx_.GlobalResponse = completed ? platform::RequestCompleted : platform::RequestCancelled;
        // Not a plain delete: the call comes from a signal of process_, a member of this window
        // that is still emitting.
        deleteLater();
    }

    data::Context& ctx_;
    const StepDef<R>& def_;
    const Range range_;
    files::View view_;
    R row_;
    process::RecordProcess process_;
    std::int64_t total_ = 1;
    std::int64_t done_ = 0;
    // Date of the record last taken. It stays 0 in a step without dates, where share goes by done_
    // and total_.
    std::int32_t reached_ = 0;
};

// The range a step is called with: "start" and "end" (the cut-off date). A
// step never reads the dates of an earlier prompt from the globals.
std::optional<Range> rangeOf(const platform::Parameters& p)
{
    const std::int32_t end = p.value(QStringLiteral("end")).toInt();
    // Checked here as well as in the window, since a step is a registered procedure that can be
    // called by itself. The start may be 0, which is what closeOut passes.
    if (end <= 0) {
        errs().show(QStringLiteral("Please enter the Ending Date of the Cut Off Year."), errors::caption::ExcuseMe);
        return std::nullopt;
    }
    return Range{p.value(QStringLiteral("start")).toInt(), end};
}

// Makes the step's window and schedules its run; the window deletes itself when its process
// finishes. A refused range gives null, and no window is made.
template <class R> QWidget* startStep(platform::ThreadContext& base, const platform::Parameters& p, const StepDef<R>& def)
{
    data::Context& ctx = data::dataContext(base);
    const std::optional<Range> range = rangeOf(p);
    if (!range)
        return nullptr;
    auto* w = new StepRun<R>(ctx, def, *range);
    w->run();
    return w;
}

// The rule gets the _id, not the row. Line records have a step of their own, which picks them by
// the line's own date and not through the invoice.
const StepDef<data::Invoice> InvoiceStep{
    "Win:EofYInvoice", "Closing Out Invoice Records", data::Invoice::Date_Key,
    [](const data::Invoice& r) { return std::int32_t(r.Date); },
    [](data::Context& c, const data::Invoice& r, const Range&) { return rules::yearend::closeInvoice(c, r._id); }};
const StepDef<data::Description> InvoiceLineStep{
    "Win:EofYInvoiceDescription", "Closing Out Description Records", data::Description::Date_Key,
    [](const data::Description& r) { return std::int32_t(r.Date); },
    [](data::Context& c, const data::Description& r, const Range&) { return rules::yearend::dropInvoiceLine(c, r._id); }};
const StepDef<data::Credit> CreditStep{
    "Win:EofYCreditMemo", "Closing Out Credit Records", data::Credit::Date_Key,
    [](const data::Credit& r) { return std::int32_t(r.Date); },
    [](data::Context& c, const data::Credit& r, const Range&) { return rules::yearend::closeCreditMemo(c, r._id); }};
const StepDef<data::Crscription> CreditLineStep{
    "Win:EofYCreditMemoDescription", "Closing Out Crscription Records", data::Crscription::Date_Key,
    [](const data::Crscription& r) { return std::int32_t(r.DATE); },
    [](data::Context& c, const data::Crscription& r, const Range&) { return rules::yearend::dropCreditMemoLine(c, r._id); }};
const StepDef<data::PurOrder> OrderStep{
    "Win:EofYPurchaseOrder", "Closing Out Purchase Order Records", data::PurOrder::Date_Key,
    [](const data::PurOrder& r) { return std::int32_t(r.Date); },
    [](data::Context& c, const data::PurOrder& r, const Range&) { return rules::yearend::closePurchaseOrder(c, r._id); }};
const StepDef<data::PurDescription> OrderLineStep{
    "Win:EofYPurchaseOrderDescription", "Closing Out Purscription Records", data::PurDescription::Date_Key,
    [](const data::PurDescription& r) { return std::int32_t(r.Date); },
    [](data::Context& c, const data::PurDescription& r, const Range&) {
        return rules::yearend::dropPurchaseOrderLine(c, r._id);
    }};
// Picked by PODATE, where the orders and their lines go by Date.
const StepDef<data::Ststrend> ReceiptStep{
    "Win:EofYPurchaseOrderStstrend", "Closing Out Purscription Records", data::Ststrend::Date_Key,
    [](const data::Ststrend& r) { return std::int32_t(r.PODATE); },
    [](data::Context& c, const data::Ststrend& r, const Range&) { return rules::yearend::dropStockReceipt(c, r._id); }};
const StepDef<data::Account> ExpenseStep{
    "Win:EofYBusinessExpense", "Closing Out Business Expense Records", data::Account::Date_Key,
    [](const data::Account& r) { return std::int32_t(r.Date); },
    [](data::Context& c, const data::Account& r, const Range&) { return rules::yearend::closeBusinessExpense(c, r._id); }};
// Without a date function every customer is visited, whatever the range. The cut-off reaches the
// rule as range.end, and the start is not used.
const StepDef<data::Customer> CustomerStep{
    "Win:EofYFinance", "Closing Out Customer Finance Records", data::Customer::CustomerNo_Key, nullptr,
    [](data::Context& c, const data::Customer& r, const Range& range) {
        return rules::yearend::foldCustomer(c, r.CustomerNo.str(), range.end);
    }};
// As with customers: the whole file in key order, with only the cut-off passed on.
const StepDef<data::Vendor> VendorStep{
    "Win:EofYVenFinance", "Closing Out Vendor Finance Records", data::Vendor::VendorNo_Key, nullptr,
    [](data::Context& c, const data::Vendor& r, const Range& range) {
        return rules::yearend::foldVendor(c, r.Vendor_.str(), range.end);
    }};

// A step run to its end without a window: its records in the range in key
// order, each taken in its own posting; a record that fails ends the step.
template <class R> void runStep(data::Context& ctx, const StepDef<R>& def, const Range& range)
{
    files::View view(ctx.connection(), R::table(), &def.key.get());
    if (def.date)
        view.setRange({}, files::Value(std::int64_t(range.start)), files::Value(std::int64_t(range.end)));
    R row;
    while (view.next(row) == files::Status::Ok) {
        platform::killPoint("closeout.record");
        // The caller is not told whether the records ran out or one failed; the next step runs in
        // both cases, as it does in closeOut.
        if (!def.take(ctx, row, range))
            return;
    }
}

// The steps in the order the close-out runs them, by their place in it; the
// four groups begin at 0, 1, 3 and 6.
struct IndexedStep {
    const char* procedure;
    void (*run)(data::Context& ctx, const Range& range);
};
// The positions are what a run mark stores, so moving a row changes what a mark already set means.
// The order must be that of stepGroups laid end to end: expenses 0, credits 1 and 2, invoices and
// customers 3 to 5, orders, receipts and vendors 6 to 9. The table stands after the StepDefs
// because it reads their names while it is initialised.
const IndexedStep Steps[] = {
    {ExpenseStep.procedure, [](data::Context& c, const Range& r) { runStep(c, ExpenseStep, r); }},
    {CreditStep.procedure, [](data::Context& c, const Range& r) { runStep(c, CreditStep, r); }},
    {CreditLineStep.procedure, [](data::Context& c, const Range& r) { runStep(c, CreditLineStep, r); }},
    {InvoiceStep.procedure, [](data::Context& c, const Range& r) { runStep(c, InvoiceStep, r); }},
    {InvoiceLineStep.procedure, [](data::Context& c, const Range& r) { runStep(c, InvoiceLineStep, r); }},
    {CustomerStep.procedure, [](data::Context& c, const Range& r) { runStep(c, CustomerStep, r); }},
    {OrderStep.procedure, [](data::Context& c, const Range& r) { runStep(c, OrderStep, r); }},
    {OrderLineStep.procedure, [](data::Context& c, const Range& r) { runStep(c, OrderLineStep, r); }},
    {ReceiptStep.procedure, [](data::Context& c, const Range& r) { runStep(c, ReceiptStep, r); }},
    {VendorStep.procedure, [](data::Context& c, const Range& r) { runStep(c, VendorStep, r); }},
};
// One past the last step, here 10. A mark with this number has only the renumbering left.
constexpr int RenumberingStep = int(std::size(Steps));

int indexOf(const QString& procedure)
{
    for (int i = 0; i < RenumberingStep; ++i)
        if (procedure == QLatin1String(Steps[i].procedure))
            return i;
    // A name missing from Steps gets the renumbering's number, and a run resumed from that mark
    // would pass over the steps. Each name in stepGroups therefore has to stand in the table.
    return RenumberingStep;
}

// What the close-out's mark keeps of its run.
struct CloseOutParams {
    std::int32_t cutoff = 0;
    bool newNumbers = false;
    std::int32_t start = 0;
};
// For example cutoff=80000;numbers=1;start=500. paramsOf looks for these same three keys, so a key
// renamed here must be renamed there.
QString paramsText(const CloseOutParams& p)
{
    return QStringLiteral("cutoff=%1;numbers=%2;start=%3").arg(p.cutoff).arg(p.newNumbers ? 1 : 0).arg(p.start);
}
CloseOutParams paramsOf(const QString& text)
{
    // Starts from the defaults: a missing key, or a number that does not parse, leaves 0 or false.
    // Unknown keys are passed over, and the order of the parts does not matter.
    CloseOutParams p;
    for (const QString& part : text.split(';')) {
        const QString key = part.section('=', 0, 0), value = part.section('=', 1);
        if (key == QLatin1String("cutoff"))
            p.cutoff = value.toInt();
        else if (key == QLatin1String("numbers"))
            p.newNumbers = value == QLatin1String("1");
        else if (key == QLatin1String("start"))
            p.start = value.toInt();
    }
    return p;
}

// The year's archive written and read back, the tags emptied, and the books
// marked: the run may begin. Nothing when it may not (`error` says why).
std::optional<data::RunMark> beginCloseOut(data::Context& ctx, std::int32_t cutoff, bool newNumbers, std::int32_t start,
                                           QString* error)
{
    // Step 0, so a run killed before its first markStep is resumed from the beginning.
    data::RunMark mark{QString::fromLatin1(data::runs::CloseOut), paramsText({cutoff, newNumbers, start}), 0,
                       yearArchiveName(ctx.world(), picture::year(cutoff))};
    // The mark goes in after the archive that can undo the run, before its first removal.
    if (backup(ctx.connection(), mark.archive, error) && verify(mark.archive, error) &&
        emptyTags(ctx.connection(), error) && data::markRun(ctx.connection(), mark, error))
        return mark;
    return std::nullopt;
}

// The close-out's globals go back to 0 whatever ended the window.
void clearGlobals()
{
    // Called after a finished run, on Cancel and when the window is destroyed; a repeat only
    // writes the zeros again.
    data::Globals& g = data::GLO();
    g.EndDate = 0;
    g.TestData = 0;
    g.InvoiceNo = 0;
}

// The steps of each document file, in their order; a group runs only while its file holds records.
struct Group {
    // Points into ctx.Access, so a group is good only as long as its context.
    files::FileManager* file;
    QStringList steps;
};

std::vector<Group> stepGroups(data::Context& ctx)
{
    // Customers stand in the invoice group and vendors in the purchase order group, so without
    // invoices the customer step does not run either.
    return {
        {&ctx.Access.Account, {QStringLiteral("Win:EofYBusinessExpense")}},
        {&ctx.Access.Credit, {QStringLiteral("Win:EofYCreditMemo"), QStringLiteral("Win:EofYCreditMemoDescription")}},
        {&ctx.Access.Invoice,
         {QStringLiteral("Win:EofYInvoice"), QStringLiteral("Win:EofYInvoiceDescription"), QStringLiteral("Win:EofYFinance")}},
        {&ctx.Access.PurOrder,
         {QStringLiteral("Win:EofYPurchaseOrder"), QStringLiteral("Win:EofYPurchaseOrderDescription"),
          QStringLiteral("Win:EofYPurchaseOrderStstrend"), QStringLiteral("Win:EofYVenFinance")}},
    };
}

// Shared by the Ok handler and the coroutine, so it lasts until the later of them is done.
struct YearEndParts {
    QLineEdit* date = nullptr;
    QCheckBox* recurring = nullptr;
    QCheckBox* newNumbers = nullptr;
    std::shared_ptr<dialogs::NumberEntry> start;
    QString picture;
    // Set once the close-out has finished; the accept that follows then passes onOk instead of
    // starting a second run.
    bool ran = false;
};

// The steps of each file that holds records, in their order, then the new
// numbers when asked; the archive is written and read back before anything
// is removed.
runtime::Task closeOut(dialogs::SmallWindow* window, std::shared_ptr<YearEndParts> parts, std::int32_t cutoff,
                       bool newNumbers, std::int32_t start)
{
    // The window can be destroyed during a co_await below, so w is tested after each one, and the
    // raw pointer is used only before the first.
    QPointer<dialogs::SmallWindow> w(window);
    data::Context& ctx = window->context();
    auto hold = std::make_unique<FolderHold>(ctx.connection(), window, QStringLiteral("the year-end close-out"));
    if (!hold->takeOrShow())
        co_return;
    QString archiveName;
    {
        runtime::WaitCursor busy;
        QString why;
        const std::optional<data::RunMark> mark = beginCloseOut(ctx, cutoff, newNumbers, start, &why);
        if (mark)
            archiveName = mark->archive;
        if (!mark) {
            // No step has run yet, so the folder is given back and the entries stay usable for
            // another try.
            hold->release();
            errs().show(QStringLiteral("Error: %1|Nothing was closed out.").arg(why), QString(), errors::Icon::Exclamation);
            co_return;
        }
    }
    hold->keepBeating();
    // accept does nothing while Ok is disabled, so neither a click nor Enter can start a second
    // run while this one waits for its steps.
    for (QWidget* c : window->findChildren<QWidget*>())
        if (qobject_cast<QPushButton*>(c) || qobject_cast<QLineEdit*>(c) || qobject_cast<QCheckBox*>(c))
            c->setEnabled(false);

    platform::Parameters range;
    // From 0, so that all dates up to the cut-off are in the range and not one year alone.
    range.insert(QStringLiteral("start"), 0);
    range.insert(QStringLiteral("end"), cutoff);
    const std::vector<Group> groups = stepGroups(ctx);
    auto recordsOf = [](files::FileManager& f) -> std::int64_t {
        files::FileInUse use(f);
        // A file that cannot be used counts as empty.
        return use.ok() ? f.records() : 0;
    };
    // Counted before the first step runs: these numbers decide which groups run and are the base
    // for the summary at the end.
    std::vector<std::int64_t> before;
    for (const Group& g : groups)
        before.push_back(recordsOf(*g.file));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        if (before[i] <= 0)
            continue;
        for (const QString& step : g.steps) {
            // Marked before the step runs, so a run killed inside it is resumed by doing that step
            // again, not by passing it over.
            data::markStep(ctx.connection(), QString::fromLatin1(data::runs::CloseOut), indexOf(step));
            const int done = co_await runtime::call(step, ctx, range);
            (void)done; // a step cancelled or stopped by a failure does not stop the ones after it
            // With the window gone the coroutine leaves before clearRun, and the mark stays at the
            // step just called.
            if (!w)
                co_return;
        }
    }
    if (newNumbers) {
        runtime::Runtime& rt = runtime::Runtime::get();
        // A run resumed from this mark does only the renumbering, since each step's index is below
        // it.
        data::markStep(ctx.connection(), QString::fromLatin1(data::runs::CloseOut), RenumberingStep);
        // The renumbering is not among the procedures registered below, so its name is looked up
        // first. Without it a message is shown and the run still ends.
        if (rt.hasProcedure(RenumberProcedure)) {
            platform::Parameters from;
            from.insert(QStringLiteral("start"), start);
            const int done = co_await runtime::call(RenumberProcedure, ctx, from);
            (void)done;
            if (!w)
                co_return;
        } else {
            errs().show(QStringLiteral("The invoices could not be given new numbers: renumbering is not available."),
                        errors::caption::ExcuseMe);
        }
    }
    // The mark goes while the folder is still held, so whoever takes the folder next does not find
    // a finished run marked as open.
    data::clearRun(ctx.connection(), QString::fromLatin1(data::runs::CloseOut), nullptr);
    hold->release();
    parts->ran = true;
    clearGlobals();
    // What was done: where the books as they were are kept, and what went from each file.
    QStringList removed;
    // One entry for each group file that shrank: 1200 before and 300 now gives 900. Line and
    // receipt files are not counted, as no group is headed by them.
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (const std::int64_t gone = before[i] - recordsOf(*groups[i].file); gone > 0)
            removed << QStringLiteral("%1 from %2").arg(gone).arg(QString::fromStdString(groups[i].file->table().label()));
    // The three texts go in with a single arg call, so a % and a digit inside the archive name is
    // not taken for a placeholder.
    errs().show(QStringLiteral("The year up to %1 is closed out.|The data files as they were are kept in %2.|%3")
                    .arg(picture::format(parts->picture, double(cutoff)).trimmed(), archiveName,
                         removed.isEmpty() ? QStringLiteral("No documents were removed.")
                                           : QStringLiteral("Documents removed: %1.").arg(removed.join(QStringLiteral(", ")))),
                errors::caption::ExcuseMe, errors::Icon::Information);
    // accept returns early while Ok is disabled. Once enabled, it calls onOk, which sees ran and
    // lets the window finish.
    w->okButton()->setEnabled(true);
    w->accept();
}

} // namespace

// Builds the window and wires it up; the close-out itself starts in onOk. The object names given
// here must match those in yearend::windowStates and yearend::check, which refer to the entries by
// name.
QWidget* EofY(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    data::Globals& g = data::GLO();
    auto* w = new dialogs::SmallWindow(ctx, QStringLiteral("Win:EofY"), QStringLiteral("idh_eofy.htm"));
    w->setWindowTitle(QStringLiteral("End of Year File Closeout..."));
    w->readSetUp();
    auto parts = std::make_shared<YearEndParts>();
    parts->picture = prompts::datePicture();

    auto* grid = new QGridLayout;
    auto* dateLabel = new QLabel(QStringLiteral("Enter Ending Date of Cut Off Year:"), w);
    parts->date = new QLineEdit(w);
    parts->date->setObjectName("EndDate");
    dateLabel->setBuddy(parts->date);
    auto* format = new QLabel(QStringLiteral("(%1)").arg(ctx.SET.DISPLAYDATENAME.qstr().trimmed()), w);
    format->setObjectName("DateFormat");
    grid->addWidget(dateLabel, 0, 0);
    grid->addWidget(parts->date, 0, 1);
    grid->addWidget(format, 0, 2);
    parts->recurring = new QCheckBox(QStringLiteral(" Save Recurring Invoice Information?"), w);
    parts->recurring->setObjectName("SAVEREINVOICING");
    parts->newNumbers = new QCheckBox(QStringLiteral(" Start New Invoice Number?"), w);
    parts->newNumbers->setObjectName("STARTNEWINVOICENUMBERS");
    grid->addWidget(parts->recurring, 1, 0, 1, 3);
    grid->addWidget(parts->newNumbers, 2, 0, 1, 3);
    auto* startLabel = new QLabel(QStringLiteral("New Starting Invoice #:"), w);
    startLabel->setObjectName("InvoiceNoPrompt");
    auto* startEdit = new QLineEdit(w);
    startEdit->setObjectName("InvoiceNo");
    startLabel->setBuddy(startEdit);
    grid->addWidget(startLabel, 3, 0);
    grid->addWidget(startEdit, 3, 1);
    parts->start = std::make_shared<dialogs::NumberEntry>(startEdit, QStringLiteral("@n08"));
    auto* layout = new QVBoxLayout(w);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(w->buttonRow(QStringLiteral("Ok"), QStringLiteral("&Cancel"), true));
    w->okButton()->setDefault(false);
    // The order of these two calls is the order Enter follows. While the start entry is disabled,
    // Enter in the date goes straight to accept.
    w->watchEntry(parts->date);
    w->watchEntry(startEdit);

    // A date held in the globals is offered again; 0 stands for none and leaves the entry empty.
    if (g.EndDate != 0)
        parts->date->setText(picture::format(parts->picture, double(g.EndDate)).trimmed());
    parts->start->show(double(g.InvoiceNo));
    // Matches the check box, which starts unticked without toggled having fired.
    w->applyStates(yearend::windowStates(false));
    QObject::connect(parts->newNumbers, &QCheckBox::toggled, w, [w, startEdit](bool on) {
        // The states come first, because a disabled entry cannot take the focus.
        w->applyStates(yearend::windowStates(on));
        if (on)
            startEdit->setFocus();
    });
    // Covers a window closed by its frame, where closeEvent does not call onCancel. The lambda
    // captures nothing, since the window's own parts are gone when destroyed is emitted.
    QObject::connect(w, &QObject::destroyed, [] { clearGlobals(); });
    w->onCancel = [] { clearGlobals(); };

    // Returns true only after a finished run. An accepted entry starts closeOut and still returns
    // false, so the window stays up until the coroutine itself calls accept.
    w->onOk = [w, parts] {
        if (parts->ran)
            return true;
        const std::optional<double> date = picture::deformat(parts->picture, parts->date->text());
        // Text that gives no date becomes an empty cut-off, which check refuses.
        const std::optional<std::int32_t> cutoff = date ? std::optional<std::int32_t>(std::int32_t(*date)) : std::nullopt;
        const bool newNumbers = parts->newNumbers->isChecked();
        const std::optional<double> start = parts->start->value();
        if (const auto refusal = yearend::check(cutoff, newNumbers, start)) {
            errs().show(refusal->text, errors::caption::ExcuseMe);
            if (auto* e = w->findChild<QLineEdit*>(refusal->focus)) {
                e->setFocus();
                e->selectAll();
            }
            return false;
        }
        data::Globals& glo = data::GLO();
        // Written only once check has passed, so a refused Ok leaves the globals as they were.
        // InvoiceNo becomes 0 when no new numbers are asked, whatever the entry holds.
        glo.EndDate = *cutoff;
        glo.TestData = yearend::runCode(parts->recurring->isChecked(), newNumbers);
        glo.InvoiceNo = newNumbers ? std::int32_t(*start) : 0;
        closeOut(w, parts, *cutoff, newNumbers, newNumbers ? std::int32_t(*start) : 0);
        return false;
    };
    errs().show(QStringLiteral("WARNING - Please make sure all tables and network connections are closed."),
                errors::caption::ExcuseMe, errors::Icon::Information);
    parts->date->setFocus();
    return w;
}

bool closeOutBooks(data::Context& ctx, std::int32_t cutoff, bool newNumbers, std::int32_t start, QString* error)
{
    const std::optional<data::RunMark> mark = beginCloseOut(ctx, cutoff, newNumbers, start, error);
    // A fresh mark stands at step 0, so finishing it is the whole run. No folder hold is taken on
    // this way.
    return mark && finishCloseOut(ctx, *mark, error);
}

bool finishCloseOut(data::Context& ctx, const data::RunMark& mark, QString* error)
{
    // The settings come from the mark's text alone, so a resumed run needs neither the window nor
    // the globals. error must not be null, as a failed renumbering writes through it.
    const CloseOutParams p = paramsOf(mark.params);
    const Range range{0, p.cutoff};
    const std::vector<Group> groups = stepGroups(ctx);
    int index = 0;
    for (const Group& g : groups) {
        // first and index bound the group's places in Steps. With the mark at 4, the groups ending
        // at 1 and 3 are passed over, the invoice group goes on with 4 and 5, and the order group
        // runs 6 to 9 if its file holds records. With the mark at 10 all groups are passed over.
        const int first = index;
        index += int(g.steps.size());
        if (index <= mark.step)
            continue;
        // A group the run had begun goes on, though its file may be empty by now.
        if (first >= mark.step) {
            files::FileInUse use(*g.file);
            if (!use.ok() || g.file->records() <= 0)
                continue;
        }
        for (int i = std::max(first, mark.step); i < index; ++i) {
            // Moved on before each step, as in closeOut, so a run killed again resumes from here.
            data::markStep(ctx.connection(), mark.run, i);
            Steps[i].run(ctx, range);
        }
    }
    if (p.newNumbers) {
        data::markStep(ctx.connection(), mark.run, RenumberingStep);
        // Collects first, then works through the pass one step at a time. On either failure the
        // mark stays at the renumbering, so the next try does not repeat the steps before it.
        rules::InvoiceRenumbering pass(ctx, p.start);
        if (!pass.collect()) {
            *error = QStringLiteral("The invoices could not be given their new numbers.");
            return false;
        }
        while (!pass.atEnd())
            if (!pass.step()) {
                *error = QStringLiteral("The invoices could not all be given their new numbers.");
                return false;
            }
    }
    // Last of all: a mark that cannot be cleared makes the whole call fail.
    return data::clearRun(ctx.connection(), mark.run, error);
}

void registerYearEndWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Win:EofY", EofY);
    // The registered callback keeps a reference to def, which works because the StepDefs live at
    // namespace scope; a temporary would dangle.
    const auto step = [&rt](const auto& def) {
        rt.registerProcedure(QString::fromLatin1(def.procedure),
                             [&def](platform::ThreadContext& base, const platform::Parameters& p) {
                                 return startStep(base, p, def);
                             });
    };
    // The order here is free: the run order comes from stepGroups, and each procedure is called by
    // its name.
    step(InvoiceStep);
    step(InvoiceLineStep);
    step(CreditStep);
    step(CreditLineStep);
    step(OrderStep);
    step(OrderLineStep);
    step(ReceiptStep);
    step(ExpenseStep);
    step(CustomerStep);
    step(VendorStep);
}

} // namespace archive
