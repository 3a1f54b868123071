#include "tables/stocktools/StockToolWindows.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/Scratch.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"
#include "platform/shell/Shell.h"
#include "platform/world/World.h"
#include "reports/framework/ReportProcedure.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/letters/MergeFile.h"
#include "shared/rules/BackOrders.h"
#include "shared/rules/BestSellers.h"
#include "shared/rules/StockTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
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

class ChangeInventoryWindow : public dialogs::SmallWindow {
public:
    explicit ChangeInventoryWindow(data::Context& ctx)
        : dialogs::SmallWindow(ctx, QStringLiteral("Win:ChangeInventoryRecord"),
                               QStringLiteral("idh_changestockprices.htm"))
    {
        setWindowTitle(QStringLiteral("Change Inventory Items..."));
        openFile(ctx.Access.Stock);
        readSetUp();
        const data::SetUp& set = ctx.SET;
        const data::Globals& g = data::GLO();
        money_ = g.CurrencyName.qstr();
        percent_ = g.CurrencyName6.qstr();

        auto* filterBox = new QGroupBox(QStringLiteral("Select Filter for Change"), this);
        auto* filterGrid = new QGridLayout(filterBox);
        filter_ = combo("DISPLAYMETHODOFINCREASE", texts(rules::stockSelectionTexts()));
        filterGrid->addWidget(new QLabel(QStringLiteral("Select Filter:"), filterBox), 0, 0);
        filterGrid->addWidget(filter_, 0, 1);
        namePrompt_ = new QLabel(QStringLiteral("Enter Category, Manufacture or Vendors Name:"), filterBox);
        namePrompt_->setObjectName("MANUFACTURPROMPT");
        name_ = new QLineEdit(filterBox);
        name_->setObjectName("MANUFACTUR");
        name_->setMaxLength(40);
        watchEntry(name_);
        filterGrid->addWidget(namePrompt_, 1, 0);
        filterGrid->addWidget(name_, 1, 1);

        auto* amountBox = new QGroupBox(QStringLiteral("Enter Amounts on Hand of Items to Change"), this);
        auto* amountGrid = new QGridLayout(amountBox);
        const QString amounts = g.CurrencyName2.qstr();
        const std::array<std::pair<const char*, const char*>, 3> amountRows{
            {{"AMOUNTONHAND", "Amount On-Hand:"}, {"MINONHAND", "Minimum On-Hand:"}, {"MAXONHAND", "Maximum On-Hand:"}}};
        for (std::size_t i = 0; i < amountRows.size(); ++i) {
            QLabel* prompt = nullptr;
            QLineEdit* e = entry(amountRows[i].first, QString::fromLatin1(amountRows[i].second), &prompt);
            amountPrompts_[i] = prompt;
            amounts_[i].emplace(e, amounts);
            amounts_[i]->show(0);
            amountGrid->addWidget(prompt, int(i), 0);
            amountGrid->addWidget(e, int(i), 1);
        }
        markUp_ = new QCheckBox(QStringLiteral(" Auto MarkUp Items"), amountBox);
        markUp_->setObjectName("MARKUP");
        taxable_ = new QCheckBox(QStringLiteral(" Auto Tax All Items"), amountBox);
        taxable_->setObjectName("TAXABLE1");
        amountGrid->addWidget(markUp_, 0, 2);
        amountGrid->addWidget(taxable_, 1, 2);

        auto* changeBox = new QGroupBox(QStringLiteral("Select Type of Change"), this);
        auto* changeGrid = new QGridLayout(changeBox);
        change_ = combo("DISPLAYTESTDATA", texts(rules::priceChangeTexts()));
        changeGrid->addWidget(new QLabel(QStringLiteral("Select Change:"), changeBox), 0, 0);
        changeGrid->addWidget(change_, 0, 1, 1, 3);
        const std::array<std::string, 6> labels{set.PRICE1.str(), set.PRICE2.str(), set.PRICE3.str(),
                                                set.PRICE4.str(), set.PRICE5.str(), set.PRICE6.str()};
        const bool setUpRead = ctx.SET.RECORDNO == 1;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            QString caption = i == 0 ? QStringLiteral("Cost:")
                              : i == 1 ? QStringLiteral("Price:")
                                       : QStringLiteral("Price %1:").arg(i);
            const char* name = i == 0 ? "STOCKCOSTINCREASE" : i == 1 ? "STOCKRETAILINCREASE" : nullptr;
            const QByteArray other = QByteArrayLiteral("STOCKRETAIL") + QByteArray::number(int(i)) + "INCREASE";
            used_[i] = i == 0 || !setUpRead || !labels[i - 1].empty();
            if (i > 0 && setUpRead && used_[i])
                caption = QString::fromStdString(labels[i - 1]) + QLatin1Char(':');
            QLabel* prompt = nullptr;
            QLineEdit* e = entry(name ? name : other.constData(), caption, &prompt);
            valuePrompts_[i] = prompt;
            marks_[i] = new QLabel(QStringLiteral("%"), changeBox);
            marks_[i]->setObjectName(QStringLiteral("PERCENT%1").arg(i));
            values_[i].emplace(e, money_);
            values_[i]->show(0);
            // Cost, Price, Price 2 and Price 3 on the left; the other three on the right.
            const int row = 1 + int(i < 4 ? i : i - 4);
            const int col = i < 4 ? 0 : 3;
            changeGrid->addWidget(prompt, row, col);
            changeGrid->addWidget(e, row, col + 1);
            changeGrid->addWidget(marks_[i], row, col + 2);
            if (!used_[i]) {
                prompt->hide();
                e->hide();
                marks_[i]->hide();
            }
            marks_[i]->hide();
        }

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(filterBox);
        layout->addWidget(amountBox);
        layout->addWidget(changeBox);
        layout->addLayout(buttonRow(QStringLiteral("Ok"), QStringLiteral("&Cancel"), true));

        connect(filter_, &QComboBox::currentIndexChanged, this, [this] { sync(); });
        connect(change_, &QComboBox::currentIndexChanged, this, [this] { changeKind(); });
        connect(markUp_, &QCheckBox::toggled, this, [this] { sync(); });
        connect(taxable_, &QCheckBox::toggled, this, [this] { sync(); });
        onOk = [this] { return run(); };
        sync();
        filter_->setFocus();
    }

private:
    QComboBox* combo(const char* name, const QStringList& items)
    {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        c->setCurrentIndex(-1);
        return c;
    }

    QLineEdit* entry(const char* name, const QString& caption, QLabel** prompt)
    {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        *prompt = new QLabel(caption, this);
        (*prompt)->setObjectName(QString::fromLatin1(name) + QStringLiteral("PROMPT"));
        watchEntry(e);
        connect(e, &QLineEdit::textEdited, this, [this] { sync(); });
        return e;
    }

    std::string text(QComboBox* c) const { return c->currentText().toStdString(); }

    // A new kind of change shows its values in its own picture.
    void changeKind()
    {
        const rules::PriceChange kind = rules::priceChangeOf(text(change_));
        const bool percent =
            kind == rules::PriceChange::IncreasePercent || kind == rules::PriceChange::DecreasePercent;
        const QString& picture = percent ? percent_ : money_;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const double v = values_[i]->value().value_or(0);
            QLineEdit* e = values_[i]->edit();
            values_[i].reset();
            values_[i].emplace(e, picture);
            values_[i]->show(v);
        }
        sync();
    }

    rules::StockChange change() const
    {
        rules::StockChange c;
        c.selection = rules::stockSelectionOf(text(filter_));
        c.name = name_->text().toStdString();
        c.change = rules::priceChangeOf(text(change_));
        for (std::size_t i = 0; i < values_.size(); ++i)
            c.values[i] = values_[i]->value().value_or(0);
        c.amountInStock = amounts_[0]->value().value_or(0);
        c.minAmount = amounts_[1]->value().value_or(0);
        c.maxAmount = amounts_[2]->value().value_or(0);
        c.markUp = markUp_->isChecked();
        c.taxable = taxable_->isChecked();
        return c;
    }

    void sync()
    {
        const rules::StockSelection sel = rules::stockSelectionOf(text(filter_));
        const bool byName = sel != rules::StockSelection::All && sel != rules::StockSelection::QueryResults;
        if (!byName)
            name_->clear();
        name_->setEnabled(byName);
        namePrompt_->setEnabled(byName);

        const rules::PriceChange kind = rules::priceChangeOf(text(change_));
        if (kind != rules::PriceChange::None) {
            const bool zero = kind == rules::PriceChange::ZeroAmounts;
            const bool percent =
                kind == rules::PriceChange::IncreasePercent || kind == rules::PriceChange::DecreasePercent;
            for (std::size_t i = 0; i < amounts_.size(); ++i) {
                amounts_[i]->edit()->setEnabled(!zero);
                amountPrompts_[i]->setEnabled(!zero);
            }
            for (std::size_t i = 0; i < values_.size(); ++i) {
                values_[i]->edit()->setEnabled(!zero);
                valuePrompts_[i]->setEnabled(!zero);
                marks_[i]->setEnabled(!zero);
                if (!zero)
                    marks_[i]->setVisible(percent && used_[i]);
            }
        }
        okButton()->setEnabled(change().asksForChange());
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
    QComboBox* filter_ = nullptr;
    QLabel* namePrompt_ = nullptr;
    QLineEdit* name_ = nullptr;
    std::array<QLabel*, 3> amountPrompts_{};
    std::array<std::optional<dialogs::NumberEntry>, 3> amounts_;
    QCheckBox* markUp_ = nullptr;
    QCheckBox* taxable_ = nullptr;
    QComboBox* change_ = nullptr;
    std::array<QLabel*, 7> valuePrompts_{};
    std::array<QLabel*, 7> marks_{};
    std::array<bool, 7> used_{};
    std::array<std::optional<dialogs::NumberEntry>, 7> values_;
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
        connect(this, &reports::ProgressWindow::cancelRequested, this, [this] { cancelled_ = true; });
        ctx_.GlobalRequest = 0;
        ctx_.GlobalResponse = 0;
    }

    // Works through n steps; a step answers false to stop the run.
    runtime::Task run(std::size_t n, std::function<bool(std::size_t)> step, std::function<void(bool)> done)
    {
        co_await runtime::after(TimerMs, this);
        QElapsedTimer slice;
        slice.start();
        bool stopped = false;
        for (std::size_t i = 0; i < n && !cancelled_ && !stopped; ++i) {
            stopped = !step(i);
            showPercent(int((i + 1) * 100 / n), PctText);
            if (slice.elapsed() >= SliceMs) {
                co_await runtime::after(TimerMs, this);
                slice.restart();
            }
        }
        const bool completed = !cancelled_ && !stopped;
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
    auto removed = std::make_shared<std::size_t>(0);
    auto failed = std::make_shared<bool>(false);
    w->run(
        tagged.size(),
        [&ctx, tagged, removed, failed](std::size_t i) {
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
    data::NEWTAG_(ctx, 3);
    data::NEWTAGPOS_(ctx, rules::CustomerTagTable);
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    files::Status st = files::Status::Ok;
    const std::vector<std::string> customers = rules::backOrderCustomers(ctx, &st);
    if (st != files::Status::Ok)
        ctx.Access.TempFile.report(st);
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
                data::NEWTAG_(ctx, 3);
                data::NEWTAGPOS_(ctx, rules::CustomerTagTable);
            }
        });
    return w;
}

// The report each launch mode of the best-seller run starts; none for any other mode.
QString bestSellerReport(int mode)
{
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
    co_await runtime::after(0, w);
    if (!w)
        co_return;
    const int response = co_await runtime::call(QStringLiteral("Win:AskforDay"), ctx);
    if (!w)
        co_return;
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
    std::vector<std::string> tagged = data::tagPositions(ctx, rules::CustomerTagTable);
    for (std::string& no : tagged)
        no = no.substr(0, 10);
    // In the text order of the customer numbers: C10 before C2.
    std::sort(tagged.begin(), tagged.end());
    auto* w = new ProcessRun(ctx, QStringLiteral("Win:MailMerge"), QStringLiteral("Processing Mail Merge"));
    w->run(
        tagged.size(),
        [&ctx, tagged, file](std::size_t i) {
            files::FileManager& customers = ctx.Access.Customer;
            rules::FileInUse use(customers);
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
            if (!file->close())
                errs().show(QStringLiteral("The mail merge file %1 could not be written.").arg(file->path()),
                            errors::caption::ExcuseMe);
            data::NEWTAGPOS_(ctx, rules::CustomerTagTable);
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
    auto* list = new QComboBox(w);
    list->setObjectName("MAILMERGEDOCUMENT");
    list->addItems(letters::letterNames());
    list->setCurrentIndex(std::max(0, int(letters::letterNames().indexOf(ctx.SER.MAILMERGEDOCUMENT.qstr().trimmed()))));
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(new QLabel(QStringLiteral("Select Document to Merge:"), w));
    layout->addWidget(list);
    layout->addLayout(w->buttonRow(QStringLiteral("OK"), QStringLiteral("Cancel"), false));
    w->onOk = [&ctx, list] {
        data::readSetRep(ctx);
        ctx.SER.MAILMERGEDOCUMENT = list->currentText().toStdString();
        if (ctx.Access.SetRep.tryUpdate() != files::Level::Benign) {
            ctx.Access.SetRep.report(ctx.Access.SetRep.status());
            return false;
        }
        openLetter(letters::letterCommand(ctx.SER.MAILMERGEPROGRAMPATH.qstr(), ctx.world().workingFolder(),
                                          list->currentText()));
        return true;
    };
    list->setFocus();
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
    rt.registerProcedure("Win:ChangeInventoryRecord", ChangeInventoryRecord);
    rt.registerProcedure("Win:RemoveInventoryRecord", RemoveInventoryRecord);
    rt.registerProcedure("Win:ProcessCustomerBackOrder", ProcessCustomerBackOrder);
    rt.registerProcedure("Win:ProcessCustomerNewInvoice", ProcessCustomerNewInvoice);
    rt.registerProcedure("Win:MailMerge", MailMerge);
    rt.registerProcedure("Win:BestSeller", BestSeller);
    rt.registerProcedure("Win:SelectDocument", SelectDocument);
}

} // namespace tables
