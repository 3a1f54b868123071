/*
 * Runs the stock tools: a window that changes prices and settings of many items at once, and
 * processes that work through tagged items, back orders, sales figures or customers. The processes
 * share ProcessRun, which splits the work into steps on the window's event loop, shows the
 * percentage and sets GlobalResponse at the end. What the steps need is captured by value or in
 * shared pointers, because the function that starts a run returns before the first step. Mail
 * merge ends by starting the document list, which saves the letter chosen and opens it in the word
 * processor.
 */
#include "tables/stocktools/StockToolWindows.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/Scratch.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"
#include "platform/shell/Shell.h"
#include "platform/window/Rows.h"
#include "platform/world/World.h"
#include "reports/framework/ReportProcedure.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/letters/MergeFile.h"
#include "data/rules/BackOrders.h"
#include "data/rules/BestSellers.h"
#include "data/rules/StockTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace {

const QString PctText = QStringLiteral("% Completed");
// The processes' timer, and how long one slice may work before the window is served again.
constexpr int TimerMs = 10;
constexpr int SliceMs = 50;

errors::ErrorManager& errs()
{
    return *data::Library::get().errors();
}

QStringList texts(const std::vector<std::string>& items)
{
    QStringList out;
    for (const std::string& s : items)
        out << QString::fromStdString(s);
    return out;
}

// --- Change Inventory Items ---------------------------------------------------

const std::array<const char*, 3> AmountNames{"AMOUNTONHAND", "MINONHAND", "MAXONHAND"};
// The order matters: index 0 is the cost and 1 to 6 are the price levels, in step with
// usedLevels() and with values in rules::StockChange, which are filled by this index. The names
// are also the base for the SIGN names of the marks.
const std::array<const char*, 7> ValueNames{"STOCKCOSTINCREASE",    "STOCKRETAILINCREASE",  "STOCKRETAIL2INCREASE",
                                            "STOCKRETAIL3INCREASE", "STOCKRETAIL4INCREASE", "STOCKRETAIL5INCREASE",
                                            "STOCKRETAIL6INCREASE"};

std::array<std::string, 6> priceLabels(const data::SetUp& set)
{
    // Label i belongs to value i + 1, because the cost has no label; users of this array look up
    // labels[i - 1].
    return {set.PRICE1.str(), set.PRICE2.str(), set.PRICE3.str(),
            set.PRICE4.str(), set.PRICE5.str(), set.PRICE6.str()};
}

// A price level whose label the setup leaves blank is not used; without the setup record every level is.
std::array<bool, 7> usedLevels(const data::SetUp& set, bool setUpRead)
{
    const std::array<std::string, 6> labels = priceLabels(set);
    std::array<bool, 7> used{};
    // With the setup read and PRICE3 blank, used[3] is false while used[0], the cost, stays true.
    // The test i == 0 comes first so that labels[i - 1] is never reached with i at 0.
    for (std::size_t i = 0; i < used.size(); ++i)
        used[i] = i == 0 || !setUpRead || !labels[i - 1].empty();
    return used;
}

window::Layout changeInventoryTable(const data::SetUp& set, bool setUpRead, const QString& amounts,
                                    const QString& money)
{
    using namespace window::rows;
    window::Layout l;
    l.groups = {{QStringLiteral("filter"), QStringLiteral("Select Filter for Change")},
                {QStringLiteral("amounts"), QStringLiteral("Enter Amounts on Hand of Items to Change")},
                {QStringLiteral("change"), QStringLiteral("Select Type of Change")},
                // Cost, Price, Price 2 and Price 3 on the left; the other three on the right.
                {QStringLiteral("values"), {}, QStringLiteral("VALUES"), window::Group::Arrange::Grid, 4}};
    l.rows = {
        at({}, QStringLiteral("filter"),
           named(QStringLiteral("DISPLAYMETHODOFINCREASE"),
                 choice(QStringLiteral("Select Filter:"), {}, texts(rules::stockSelectionTexts())))),
        named(QStringLiteral("MANUFACTUR"),
              entry(QStringLiteral("Enter Category, Manufacture or Vendors Name:"), {}, QStringLiteral("@s40"))),
        at({}, QStringLiteral("amounts"),
           named(QString::fromLatin1(AmountNames[0]), number(QStringLiteral("Amount On-Hand:"), {}, amounts))),
        named(QString::fromLatin1(AmountNames[1]), number(QStringLiteral("Minimum On-Hand:"), {}, amounts)),
        named(QString::fromLatin1(AmountNames[2]), number(QStringLiteral("Maximum On-Hand:"), {}, amounts)),
        named(QStringLiteral("MARKUP"), check(QStringLiteral(" Auto MarkUp Items"), {})),
        named(QStringLiteral("TAXABLE1"), check(QStringLiteral(" Auto Tax All Items"), {})),
        at({}, QStringLiteral("change"),
           named(QStringLiteral("DISPLAYTESTDATA"),
                 choice(QStringLiteral("Select Change:"), {}, texts(rules::priceChangeTexts())))),
    };
    const std::array<std::string, 6> labels = priceLabels(set);
    // A caption starts as Cost:, Price: or Price 2: to Price 6:, and a label from the setup
    // replaces it for the price levels. A PRICE2 of Dealer thus turns Price 2: into Dealer:. When
    // the setup was read, a level with a blank label keeps its plain caption but is hidden by
    // changeInventoryStates().
    for (std::size_t i = 0; i < ValueNames.size(); ++i) {
        QString caption = i == 0 ? QStringLiteral("Cost:")
                          : i == 1 ? QStringLiteral("Price:")
                                   : QStringLiteral("Price %1:").arg(i);
        if (i > 0 && setUpRead && !labels[i - 1].empty())
            caption = QString::fromStdString(labels[i - 1]) + QLatin1Char(':');
        window::Control c =
            named(QString::fromLatin1(ValueNames[i]), number(caption, {}, money, window::flag::Sign));
        if (i == 0)
            c.group = QStringLiteral("values");
        l.rows.push_back(c);
    }
    return l;
}

// What the window shows for the filter, the kind of change and the levels in use.
window::ControlStates changeInventoryStates(rules::StockSelection sel, rules::PriceChange kind,
                                            const std::array<bool, 7>& used)
{
    window::ControlStates out;
    const bool byName = sel != rules::StockSelection::All && sel != rules::StockSelection::QueryResults;
    out.push_back({QStringLiteral("MANUFACTUR"), byName});
    for (std::size_t i = 0; i < used.size(); ++i)
        if (!used[i])
            out.push_back({QString::fromLatin1(ValueNames[i]), {}, false});
    if (kind == rules::PriceChange::None) {
        // No kind chosen yet: no mark shows.
        for (const char* n : ValueNames)
            out.push_back({QString::fromLatin1(n) + QStringLiteral("SIGN"), {}, false});
        return out;
    }
    // When amounts are zeroed, the amount and value entries are both disabled. The percent mark
    // shows for the two percent kinds, and just for a level in use; otherwise it would stand
    // beside a hidden value.
    const bool zero = kind == rules::PriceChange::ZeroAmounts;
    const bool percent = kind == rules::PriceChange::IncreasePercent || kind == rules::PriceChange::DecreasePercent;
    for (const char* n : AmountNames)
        out.push_back({QString::fromLatin1(n), !zero});
    for (std::size_t i = 0; i < ValueNames.size(); ++i) {
        out.push_back({QString::fromLatin1(ValueNames[i]), !zero});
        if (!zero)
            out.push_back({QString::fromLatin1(ValueNames[i]) + QStringLiteral("SIGN"), {}, percent && used[i]});
    }
    return out;
}

// Keeps the controls, the rules::StockChange built from them and the OK button in step: a change
// of a control rebuilds the StockChange through change(), and OK reads it the same way before
// handing it to rules::changeStock().
class ChangeInventoryWindow : public dialogs::SmallWindow {
public:
    explicit ChangeInventoryWindow(data::Context& ctx)
        : dialogs::SmallWindow(ctx, QStringLiteral("Win:ChangeInventoryRecord"),
                               QStringLiteral("idh_changestockprices.htm"))
    {
        setWindowTitle(QStringLiteral("Change Inventory Items..."));
        openFile(ctx.Access.Stock);
        readSetUp();
        const data::Globals& g = data::GLO();
        money_ = g.CurrencyName.qstr();
        percent_ = g.CurrencyName6.qstr();
        // Record number 1 in SET is taken as the sign that the setup was read. Without it the
        // price labels cannot be relied on, so each level is shown with its plain caption.
        const bool setUpRead = ctx.SET.RECORDNO == 1;
        used_ = usedLevels(ctx.SET, setUpRead);
        QVBoxLayout* column = build(changeInventoryTable(ctx.SET, setUpRead, g.CurrencyName2.qstr(), money_));
        column->addLayout(buttonRow(QStringLiteral("Ok"), QStringLiteral("&Cancel"), true));
        // The pictures change before sync() reads the values, so the numbers are read under the
        // picture of the kind just chosen.
        onChange = [this](const QString& name) {
            if (name == QLatin1String("DISPLAYTESTDATA"))
                changeKind();
            sync();
        };
        onOk = [this] { return run(); };
        sync();
        control(QStringLiteral("DISPLAYMETHODOFINCREASE"))->setFocus();
    }

private:
    // A new kind of change shows its values in its own picture.
    void changeKind()
    {
        const rules::PriceChange kind = rules::priceChangeOf(text(QStringLiteral("DISPLAYTESTDATA")).toStdString());
        const bool percent =
            kind == rules::PriceChange::IncreasePercent || kind == rules::PriceChange::DecreasePercent;
        for (const char* n : ValueNames)
            setPicture(QString::fromLatin1(n), percent ? percent_ : money_);
    }

    rules::StockChange change() const
    {
        // The filter and the kind are turned from their displayed text back to enum values, so the
        // choices must offer the very texts that rules::stockSelectionTexts() and
        // rules::priceChangeTexts() give.
        rules::StockChange c;
        c.selection = rules::stockSelectionOf(text(QStringLiteral("DISPLAYMETHODOFINCREASE")).toStdString());
        c.name = text(QStringLiteral("MANUFACTUR")).toStdString();
        c.change = rules::priceChangeOf(text(QStringLiteral("DISPLAYTESTDATA")).toStdString());
        for (std::size_t i = 0; i < ValueNames.size(); ++i)
            c.values[i] = number(QString::fromLatin1(ValueNames[i]));
        c.amountInStock = number(QString::fromLatin1(AmountNames[0]));
        c.minAmount = number(QString::fromLatin1(AmountNames[1]));
        c.maxAmount = number(QString::fromLatin1(AmountNames[2]));
        c.markUp = checked(QStringLiteral("MARKUP"));
        c.taxable = checked(QStringLiteral("TAXABLE1"));
        return c;
    }

    void sync()
    {
        const rules::StockChange c = change();
        const bool byName =
            c.selection != rules::StockSelection::All && c.selection != rules::StockSelection::QueryResults;
        if (!byName)
            static_cast<QLineEdit*>(control(QStringLiteral("MANUFACTUR")))->clear();
        apply(changeInventoryStates(c.selection, c.change, used_));
        okButton()->setEnabled(c.asksForChange());
    }

    bool run()
    {
        const rules::StockChange c = change();
        // The filter the last list left, as it stands now.
        const rules::StockChangeResult r = rules::changeStock(context(), c, data::GLO().QBEFilter.str());
        // A failure was reported and nothing changed: the window stays for another try.
        return bool(r);
    }

    QString money_;
    QString percent_;
    std::array<bool, 7> used_{};
};

// --- The processes --------------------------------------------------------------

// A process window: "Processing Records", its text, the percentage and
// Cancel; run() works in slices so that every window stays live.
class ProcessRun : public reports::ProgressWindow {
public:
    ProcessRun(data::Context& ctx, const QString& procedure, const QString& text) : ctx_(ctx)
    {
        setObjectName(procedure);
        setWindowTitle(QStringLiteral("Processing Records"));
        userString()->setText(text);
        pctText()->setText(QStringLiteral("0") + PctText);
        // Cancel just raises a flag. The loop in run() tests it between steps, so a step in
        // progress is finished first.
        connect(this, &reports::ProgressWindow::cancelRequested, this, [this] { cancelled_ = true; });
        ctx_.GlobalRequest = 0;
        ctx_.GlobalResponse = 0;
    }

    // Works through n steps; a step answers false to stop the run.
    runtime::Task run(std::size_t n, std::function<bool(std::size_t)> step, std::function<void(bool)> done)
    {
        // The first wait gives control back to the function that made the run, which can then
        // return the window before any step works.
        co_await runtime::after(TimerMs, this);
        QElapsedTimer slice;
        slice.start();
        bool stopped = false;
        // With n at 0 the loop is skipped, so the division below never sees a zero, and the run
        // counts as completed unless it was cancelled.
        for (std::size_t i = 0; i < n && !cancelled_ && !stopped; ++i) {
            stopped = !step(i);
            // The percentage is of steps done, cut to a whole number: for n = 3 it goes 33, 66,
            // 100. A step that answered false is counted in it too.
            showPercent(int((i + 1) * 100 / n), PctText);
            // The clock is looked at between steps, so short steps are bundled into slices of
            // about 50 ms with a 10 ms pause after each. A step longer than that holds the event
            // loop until it ends, as the single step of the back-order and best-seller runs may.
            if (slice.elapsed() >= SliceMs) {
                co_await runtime::after(TimerMs, this);
                slice.restart();
            }
        }
        const bool completed = !cancelled_ && !stopped;
        // The response is set before done() runs, as done() may start another procedure. The call
        // to deleteLater() comes last, leaving the window alive for done() and for the rest of
        // this coroutine.
        ctx_.GlobalResponse = completed ? platform::RequestCompleted : platform::RequestCancelled;
        if (done)
            done(completed);
        deleteLater();
    }

    bool cancelled() const { return cancelled_; }

protected:
    data::Context& ctx_;
    bool cancelled_ = false;
};

QWidget* RemoveInventoryRecord(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    const std::vector<std::string> tagged = rules::taggedStockNumbers(ctx);
    if (tagged.empty()) {
        errs().show(QStringLiteral("No tags found!  Aborting..."), QString(), errors::Icon::Information);
        ctx.GlobalResponse = platform::RequestCancelled;
        return nullptr;
    }
    auto* w = new ProcessRun(ctx, QStringLiteral("Win:RemoveInventoryRecord"),
                             QStringLiteral("Removing Inventory Records"));
    // The counters are shared by the step and the closing function, and both outlive this call, so
    // they cannot be plain locals.
    auto removed = std::make_shared<std::size_t>(0);
    auto failed = std::make_shared<bool>(false);
    w->run(
        tagged.size(),
        [&ctx, tagged, removed, failed](std::size_t i) {
            // One item per step, with its own result: a failure undoes that item and stops the
            // run, while the earlier removals stand. With five tags, the third missing and the
            // fifth failing, the message says 3 were removed.
            const rules::StockRemovalResult r = rules::removeStockItem(ctx, tagged[i]);
            if (!r) {
                if (r.file)
                    r.file->report(r.status); // rolled back by now
                *failed = true;
                return false;
            }
            if (!r.missing)
                ++*removed;
            return true;
        },
        [removed, failed](bool) {
            if (*failed)
                errs().show(QStringLiteral("The removal stopped at a failure: %1 inventory item(s) were removed.")
                                .arg(*removed),
                            errors::caption::ExcuseMe);
        });
    return w;
}

// The run holds the scratch table as long as its window is open.
std::shared_ptr<data::ScratchHold> holdScratch(QObject* run)
{
    // The empty slot does nothing but own a copy of hold; Qt drops the connection when run is
    // destroyed, and the copy with it. The hold then ends once no other copy is left, which is why
    // a caller may ignore the returned pointer.
    auto hold = std::make_shared<data::ScratchHold>();
    QObject::connect(run, &QObject::destroyed, run, [hold] {});
    return hold;
}

QWidget* ProcessCustomerBackOrder(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* w = new ProcessRun(ctx, QStringLiteral("Win:ProcessCustomerBackOrder"),
                             QStringLiteral("Process Customer BackOrders"));
    holdScratch(w);
    auto ok = std::make_shared<bool>(true);
    w->run(
        1, [&ctx, ok](std::size_t) { return *ok = bool(rules::collectBackOrders(ctx)); }, {});
    return w;
}

QWidget* ProcessCustomerNewInvoice(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // Both tag sets are reset before the run begins, and again if it is cancelled; a completed run
    // leaves them as the steps made them.
    data::NEWTAG_(ctx, data::InvoiceTags);
    data::NEWTAGPOS_(ctx, data::CustomerTags);
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    files::Status st = files::Status::Ok;
    const std::vector<std::string> customers = rules::backOrderCustomers(ctx, &st);
    if (st != files::Status::Ok)
        ctx.Access.TempFile.report(st);
    // The salesperson and the date are taken once, so the customers of one run are handled with
    // the same ones even when it passes midnight.
    const rules::SalesPerson sales = rules::signedOnSalesPerson(ctx);
    const std::int32_t today = ctx.world().today();
    auto* w = new ProcessRun(ctx, QStringLiteral("Win:ProcessCustomerNewInvoice"),
                             QStringLiteral("Create Customer Invoices"));
    holdScratch(w);
    w->run(
        customers.size(),
        [&ctx, customers, sales, today](std::size_t i) {
            // A customer whose invoice failed was told and is left as it was; the others go on.
            rules::invoiceBackOrders(ctx, customers[i], sales, today);
            return true;
        },
        [&ctx](bool completed) {
            if (!completed) {
                data::NEWTAG_(ctx, data::InvoiceTags);
                data::NEWTAGPOS_(ctx, data::CustomerTags);
            }
        });
    return w;
}

// The report each launch mode of the best-seller run starts; none for any other mode.
QString bestSellerReport(int mode)
{
    // The mode is the number found in GLO().StartUp when the run opens. An unlisted mode gives an
    // empty name, and the best-seller run then does its count without starting a report.
    switch (mode) {
    case 54:
        return QStringLiteral("Prn:InventoryBestSeller");
    case 53:
        return QStringLiteral("Prn:InventoryBestSellerStockNo");
    case 45:
        return QStringLiteral("Prn:InventoryBestSellerVendor");
    default:
        return {};
    }
}

// The date range first, on the run's own thread; nothing is read when it is cancelled.
runtime::Task bestSellerRun(QPointer<ProcessRun> w, data::Context& ctx, QString report,
                            std::shared_ptr<data::ScratchHold> hold)
{
    // A wait of 0 is enough to let BestSeller() return the window before the date question opens.
    // The pointer w is tested after each wait, because the window may have been closed meanwhile.
    co_await runtime::after(0, w);
    if (!w)
        co_return;
    const int response = co_await runtime::call(QStringLiteral("Win:AskforDay"), ctx);
    if (!w)
        co_return;
    // ProcessRun::run() is not started in this case, so the response and the window's removal,
    // which it would look after, are done here.
    if (response != platform::RequestCompleted) {
        ctx.GlobalResponse = platform::RequestCancelled;
        w->deleteLater();
        co_return;
    }
    const std::int32_t start = data::GLO().StartDate, end = data::GLO().EndDate;
    w->run(
        1,
        [&ctx, start, end, hold](std::size_t) {
            const rules::BestSellerResult r = rules::countBestSellers(ctx, start, end, hold.get());
            if (!r && r.file)
                r.file->report(r.status); // rolled back by now
            return bool(r);
        },
        [report](bool completed) {
            if (completed && !report.isEmpty() && runtime::Runtime::get().hasProcedure(report))
                runtime::Runtime::get().start(report);
        });
}

QWidget* BestSeller(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // The mode is the starter's, taken as the run opens.
    const QString report = bestSellerReport(data::GLO().StartUp);
    auto* w = new ProcessRun(ctx, QStringLiteral("Win:BestSeller"), QStringLiteral("Processing Best Seller List"));
    bestSellerRun(QPointer<ProcessRun>(w), ctx, report, holdScratch(w));
    return w;
}

QWidget* MailMerge(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto file = std::make_shared<letters::MergeFile>();
    QString error;
    if (!file->open(ctx.world().workingFolder(), &error)) {
        // The run that holds the file goes on; this one writes nothing and keeps the tags.
        errs().show(error, errors::caption::ExcuseMe);
        ctx.GlobalResponse = platform::RequestCancelled;
        return nullptr;
    }
    std::vector<std::string> tagged = data::tagPositions(ctx, data::CustomerTags);
    // A tag's first ten characters are used as the customer number; whatever follows is dropped. A
    // shorter string passes unchanged, since substr takes what there is.
    for (std::string& no : tagged)
        no = no.substr(0, 10);
    // In the text order of the customer numbers: C10 before C2.
    std::sort(tagged.begin(), tagged.end());
    auto* w = new ProcessRun(ctx, QStringLiteral("Win:MailMerge"), QStringLiteral("Processing Mail Merge"));
    w->run(
        tagged.size(),
        [&ctx, tagged, file](std::size_t i) {
            files::FileManager& customers = ctx.Access.Customer;
            files::FileInUse use(customers);
            // The record is cleared before the key field is set, so that no field of the previous
            // customer is carried into the search for this one.
            customers.table().clear(ctx.CUS);
            ctx.CUS.CustomerNo = tagged[i];
            // A customer that is gone is passed over.
            if (use.ok() && customers.tryFetch(data::Customer::CustomerNo_Key) == files::Level::Benign &&
                !file->append(ctx.CUS)) {
                errs().show(QStringLiteral("The mail merge file %1 could not be written.").arg(file->path()),
                            errors::caption::ExcuseMe);
                return false;
            }
            return true;
        },
        [&ctx, file](bool) {
            // The end is the same however the run stopped: the file is closed first, then the tags
            // are reset and the document list started, so the word processor is not opened while
            // the file is still being written.
            if (!file->close())
                errs().show(QStringLiteral("The mail merge file %1 could not be written.").arg(file->path()),
                            errors::caption::ExcuseMe);
            data::NEWTAGPOS_(ctx, data::CustomerTags);
            runtime::Runtime::get().start(QStringLiteral("Win:SelectDocument"));
        });
    return w;
}

// --- The letters -------------------------------------------------------------------

// Opens the letter in the word processor and waits for it to end; a program
// that does not start is told.
runtime::Task openLetter(letters::LetterCommand cmd)
{
    if (cmd.program.isEmpty()) {
        errs().show(QStringLiteral("No word processor is set for the mail merge. Enter its program in the report "
                                   "settings."),
                    errors::caption::ExcuseMe);
        co_return;
    }
    // The wait is tied to the application, not to the document window, which closes while the word
    // processor is still running. A result of -1 is told as a failed start; other exit codes are
    // passed over.
    const int code = co_await shell::runAndWait(cmd.program, cmd.arguments, QCoreApplication::instance());
    if (code == -1)
        errs().show(QStringLiteral("The word processor %1 could not be started.").arg(cmd.program),
                    errors::caption::ExcuseMe);
}

QWidget* SelectDocument(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* w = new dialogs::SmallWindow(ctx, QStringLiteral("Win:SelectDocument"),
                                       QStringLiteral("idh_winselectdocument.htm"));
    w->setWindowTitle(QStringLiteral("Document List..."));
    // Wide enough for its whole title beside the title bar's buttons.
    w->setMinimumWidth(w->fontMetrics().horizontalAdvance(w->windowTitle()) + 160);
    w->openFile(ctx.Access.SetRep);
    w->readSetUp();
    data::readSetRep(ctx);
    const QString Document = QStringLiteral("MAILMERGEDOCUMENT");
    using namespace window::rows;
    QVBoxLayout* column =
        w->build({{}, {}, {named(Document, choice(QStringLiteral("Select Document to Merge:"), {}, letters::letterNames()))}});
    const QString kept = ctx.SER.MAILMERGEDOCUMENT.qstr().trimmed();
    // The letter used last is offered if it is still in the list, otherwise the first one; with no
    // letters at all value(0) gives an empty text.
    w->choose(Document, letters::letterNames().contains(kept) ? kept : letters::letterNames().value(0));
    column->addLayout(w->buttonRow(QStringLiteral("OK"), QStringLiteral("Cancel"), false));
    w->onOk = [&ctx, w, Document] {
        const QString letter = w->text(Document);
        // The settings record is read again just before the update, so a change saved elsewhere
        // while the window was open is not overwritten with old values.
        data::readSetRep(ctx);
        ctx.SER.MAILMERGEDOCUMENT = letter.toStdString();
        // When the choice cannot be saved, false keeps the window open and no letter is started.
        if (ctx.Access.SetRep.tryUpdate() != files::Level::Benign) {
            ctx.Access.SetRep.report(ctx.Access.SetRep.status());
            return false;
        }
        // The task is not awaited: true is returned at once and the window closes, with
        // openLetter() going on by itself and telling its own errors.
        openLetter(letters::letterCommand(ctx.SER.MAILMERGEPROGRAMPATH.qstr(), ctx.world().workingFolder(),
                                          letter));
        return true;
    };
    w->control(Document)->setFocus();
    return w;
}

QWidget* ChangeInventoryRecord(platform::ThreadContext& base, const platform::Parameters&)
{
    return new ChangeInventoryWindow(data::dataContext(base));
}

} // namespace

namespace tables {

void registerStockToolWindows(runtime::Runtime& rt)
{
    // Procedures are started by these names, as MailMerge does with Win:SelectDocument, so a name
    // changed here must be changed at its callers as well.
    rt.registerProcedure("Win:ChangeInventoryRecord", ChangeInventoryRecord);
    rt.registerProcedure("Win:RemoveInventoryRecord", RemoveInventoryRecord);
    rt.registerProcedure("Win:ProcessCustomerBackOrder", ProcessCustomerBackOrder);
    rt.registerProcedure("Win:ProcessCustomerNewInvoice", ProcessCustomerNewInvoice);
    rt.registerProcedure("Win:MailMerge", MailMerge);
    rt.registerProcedure("Win:BestSeller", BestSeller);
    rt.registerProcedure("Win:SelectDocument", SelectDocument);
}

} // namespace tables
