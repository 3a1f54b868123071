/*
 * Shows the data files in a list and runs one maintenance action over the tagged rows, or over the
 * highlighted row when none is tagged. A button press builds a Run holding the rows, a progress
 * panel and a queue of small steps. A RecordProcess then calls step() repeatedly; a call either
 * runs one queued step or closes the row in hand and opens the next. run_ doubles as the running
 * flag: while it is set, the list is disabled and tags cannot be flipped. Actions that need the
 * folder exclusively share one hold per run, which endRun() gives back.
 */
#include "shared/maintenance/MaintenanceWindow.h"

#include "data/Context.h"
#include "data/Library.h"
#include "data/dictionary/Dictionary.h"
#include "platform/process/RecordProcess.h"
#include "platform/runtime/Runtime.h"
#include "shared/archive/FolderHold.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/maintenance/Maintenance.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace maintenance {

// Derives the states from four plain values, so the rules can be checked without a window. With 10
// rows, none tagged and one highlighted, the actions and TagAll are enabled and Untag is not; with
// all 10 tagged, TagAll goes off and Untag comes on.
window::ControlStates windowStates(int rows, int tagged, bool highlighted, bool running)
{
    const bool act = !running && (tagged > 0 || highlighted);
    window::ControlStates s = {
        {"List", !running},
        {"TagAll", !running && tagged < rows},
        {"Untag", !running && tagged > 0},
        {"Close", !running},
    };
    for (const char* b : {"Build", "Fix", "Freshen", "Create", "Info", "Pack", "Release"})
        s.push_back({b, act});
    return s;
}

namespace {

errors::ErrorManager& errs()
{
    return *data::Library::get().errors();
}

// The order must match the header labels set in the constructor, since these values are used
// directly as column numbers.
enum Column { Tag, File, Records, DiskPath };

// "Progress...": the file in hand, what is done to it, how far, how many are left.
class ProgressPanel : public QWidget {
public:
    ProgressPanel()
    {
        setObjectName("FileMaintenanceProgress");
        setWindowTitle(QStringLiteral("Progress..."));
        // The panel is owned by a unique_ptr in Run, so closing it must only hide it; if Qt
        // deleted it on close, it would be destroyed twice.
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* grid = new QGridLayout(this);
        auto row = [&](int r, const QString& caption, QWidget* w) {
            grid->addWidget(new QLabel(caption, this), r, 0);
            grid->addWidget(w, r, 1);
        };
        file = new QLabel(this);
        file->setObjectName("CurrentFile");
        action = new QLabel(this);
        action->setObjectName("Action");
        bar = new QProgressBar(this);
        bar->setObjectName("Progress");
        bar->setRange(0, 100);
        bar->setTextVisible(false);
        percent = new QLabel(this);
        percent->setObjectName("Percent");
        left = new QLabel(this);
        left->setObjectName("FilesLeft");
        row(0, QStringLiteral("Current File:"), file);
        row(1, QStringLiteral("Action:"), action);
        row(2, QStringLiteral("Progress:"), bar);
        grid->addWidget(percent, 2, 2);
        row(3, QStringLiteral("Files Left:"), left);
        cancel = new QPushButton(QStringLiteral("&Cancel"), this);
        cancel->setObjectName("Cancel");
        grid->addWidget(cancel, 4, 1, Qt::AlignCenter);
        setMinimumWidth(360);
    }
    // The bar's value is also what the RecordProcess reads as its share done, so progress has to
    // be set through here to keep bar, number and process in step.
    void showPercent(int p)
    {
        bar->setValue(p);
        percent->setText(QString::number(p));
    }

    QLabel* file;
    QLabel* action;
    QProgressBar* bar;
    QLabel* percent;
    QLabel* left;
    QPushButton* cancel;
};

class MaintenanceWindow : public dialogs::SmallWindow {
public:
    explicit MaintenanceWindow(data::Context& ctx)
        : SmallWindow(ctx, QStringLiteral("Win:FileMaintenance"), QStringLiteral("idh_filemaintenance.htm"))
    {
        setWindowTitle(QStringLiteral("Repair Data Files..."));
        readSetUp();
        list_ = new QTableWidget(int(fileNames().size()), 4, this);
        list_->setObjectName("List");
        list_->setHorizontalHeaderLabels({QStringLiteral("T"), QStringLiteral("File"), QStringLiteral("Records"),
                                          QStringLiteral("Disk Path")});
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->verticalHeader()->hide();
        list_->horizontalHeader()->setStretchLastSection(true);
        list_->setShowGrid(ctx.SET.SPREADSHEETSTYLE != 0);
        list_->setColumnWidth(Tag, 24);
        list_->setColumnWidth(File, 140);
        list_->setColumnWidth(Records, 80);
        // Tall enough for a dozen files and small enough that both rows of buttons fit the frame's first size.
        list_->setMinimumSize(620, 160);
        // Every cell gets an item now because tagged(), setTagged(), show() and endRow() use
        // item() without testing for null.
        for (int r = 0; r < list_->rowCount(); ++r) {
            list_->setItem(r, Tag, new QTableWidgetItem);
            list_->setItem(r, File, new QTableWidgetItem(fileNames()[r]));
            list_->setItem(r, Records, new QTableWidgetItem(QStringLiteral("?")));
            list_->setItem(r, DiskPath, new QTableWidgetItem);
        }
        list_->installEventFilter(this);
        connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { flip(r); });
        // The highlighted row stands in for missing tags, so moving it can change which actions
        // are allowed.
        connect(list_, &QTableWidget::currentCellChanged, this, [this] { refresh(); });

        auto* buttons = new QGridLayout;
        auto button = [&](const char* name, const QString& text, const QString& tip, int r, int c) {
            auto* b = new QPushButton(text, this);
            b->setObjectName(name);
            b->setToolTip(tip);
            buttons->addWidget(b, r, c);
            return b;
        };
        connect(button("TagAll", "&Tag All", "Tag all the files", 0, 0), &QPushButton::clicked, this,
                [this] { tagAll(true); });
        connect(button("Untag", "&Untag", "Untag all of the files", 1, 0), &QPushButton::clicked, this,
                [this] { tagAll(false); });
        // Each name serves as the button's object name, as the key windowStates() uses for its
        // state and as the action text beginRow() compares. Renaming one means changing all three
        // places.
        const struct {
            const char* name;
            const char* text;
            const char* tip;
            int r, c;
        } actions[] = {
            {"Build", "&Build", "Build the key files for the tagged data files", 0, 1},
            {"Fix", "&Fix", "Rebuild the data files from the records that can still be read (the salvage copy)", 1, 1},
            {"Freshen", "Fre&shen", "Copy the records into a new file", 0, 2},
            {"Create", "&Create", "Create any non-existent files", 1, 2},
            {"Info", "&Info", "Get information about each file", 0, 3},
        };
        // The name is captured by value because the loop variable is gone by the time a button is
        // clicked.
        for (const auto& a : actions)
            connect(button(a.name, QString::fromLatin1(a.text), QString::fromLatin1(a.tip), a.r, a.c),
                    &QPushButton::clicked, this, [this, n = QString::fromLatin1(a.name)] { start(n); });
        connect(button("Close", "&Close", "Close this window", 0, 5), &QPushButton::clicked, this,
                [this] { reject(); });
        QPushButton* help = makeHelpButton(this);
        help->setToolTip(QStringLiteral("Displays the Help Window..."));
        buttons->addWidget(help, 1, 5);
        // Pack and Release are created after Close and Help, which also puts them later in Qt's
        // default tab order, although the grid shows them to the left.
        connect(button("Pack", "&Pack", "Pack the tagged data files", 0, 4), &QPushButton::clicked, this,
                [this] { start(QStringLiteral("Pack")); });
        connect(button("Release", "&Release", "Release any held records in the tagged files", 1, 4),
                &QPushButton::clicked, this, [this] { start(QStringLiteral("Release")); });

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(list_);
        layout->addLayout(buttons);
        // Highlighting the first row at once lets the action buttons work before anything is
        // tagged.
        list_->setCurrentCell(0, File);
        refresh();
    }

    // Ends a run still going when the window is destroyed, so that the hold is released. The child
    // widgets still exist at this point, which the refresh() inside endRun() relies on.
    ~MaintenanceWindow() override { endRun(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == list_ && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Enter on the list flips the tag of the current row. Returning true stops the key
            // here, so it does not go on to the table's own handling.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                flip(list_->currentRow());
                return true;
            }
        }
        return SmallWindow::eventFilter(o, e);
    }

    QAbstractButton* escapeButton() const override { return findChild<QPushButton*>("Close"); }

private:
    // The state of one button press, made by start() and dropped by endRun(). next is the index in
    // rows of the row to begin after this one; current is the list row in hand, or -1 when there
    // is none.
    struct Run {
        QString action;
        std::vector<int> rows;
        std::size_t next = 0;
        int current = -1;
        const files::TableDesc* table = nullptr;
        std::deque<std::function<void()>> steps;
        bool opened = false; // the action opened the file: its count goes into the row
        bool skipRow = false;
        // Pack, Release and Fix work on the whole database, so these flags make each happen once
        // per run however many files are tagged.
        bool packed = false, released = false, fixed = false;
        // Unset means the folder has not been asked for yet; false means it was refused, and that
        // answer stands for the rest of the run.
        std::optional<bool> holding;
        std::unique_ptr<archive::FolderHold> hold;
        std::unique_ptr<ProgressPanel> panel;
        process::RecordProcess* process = nullptr;
    };

    // The tag itself lives in the cell's UserRole data; the icon set by setTagged() only displays
    // it. A cell never tagged holds no data, which reads as false.
    bool tagged(int r) const { return list_->item(r, Tag)->data(Qt::UserRole).toBool(); }
    void setTagged(int r, bool on)
    {
        QTableWidgetItem* i = list_->item(r, Tag);
        i->setData(Qt::UserRole, on);
        i->setIcon(on ? style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
    }
    int taggedCount() const
    {
        int n = 0;
        for (int r = 0; r < list_->rowCount(); ++r)
            n += tagged(r);
        return n;
    }
    void flip(int r)
    {
        // The row is -1 when the table has no current row. Tags stay fixed during a run, even
        // though the run works from its own copy of the rows.
        if (r < 0 || run_)
            return;
        setTagged(r, !tagged(r));
        refresh();
    }
    void tagAll(bool on)
    {
        for (int r = 0; r < list_->rowCount(); ++r)
            setTagged(r, on);
        refresh();
    }
    void refresh() { applyStates(windowStates(list_->rowCount(), taggedCount(), list_->currentRow() >= 0, bool(run_))); }

    files::Connection& conn() { return context().connection(); }

    // The folder to ourselves, asked once a run; a refusal is told for each file that needs it.
    bool held(const QString& file)
    {
        if (!run_->holding) {
            if (!run_->hold)
                run_->hold = std::make_unique<archive::FolderHold>(conn(), this, QStringLiteral("the file maintenance"));
            runtime::WaitCursor busy;
            run_->holding = run_->hold->take();
        }
        if (!*run_->holding)
            errs().show(exclusiveAccessText(run_->hold->refusal()) + QStringLiteral(" (%1)").arg(file),
                        QStringLiteral("File Access Error"),
                        errors::Icon::Exclamation, errors::Ok);
        return *run_->holding;
    }

    void failed(const QString& why)
    {
        errs().show(QStringLiteral("Error: %1").arg(why), QStringLiteral("Error"), errors::Icon::Exclamation, errors::Ok);
    }

    void setAction(const QString& text, int percent)
    {
        run_->panel->action->setText(text);
        run_->panel->showPercent(percent);
    }

    void show(int r, const Examined& e)
    {
        list_->item(r, Records)->setText(e.records);
        list_->item(r, DiskPath)->setText(e.diskPath);
    }

    // Collects the rows first, so the run does not depend on later changes to the list. With rows
    // 2 and 5 tagged, it works on those two and ignores the highlight; with none tagged, it takes
    // the highlighted row alone.
    void start(const QString& action)
    {
        if (run_)
            return;
        run_ = std::make_unique<Run>();
        run_->action = action;
        for (int r = 0; r < list_->rowCount(); ++r)
            if (tagged(r))
                run_->rows.push_back(r);
        if (run_->rows.empty() && list_->currentRow() >= 0)
            run_->rows.push_back(list_->currentRow());
        run_->panel = std::make_unique<ProgressPanel>();
        run_->panel->left->setText(QString::number(run_->rows.size()));
        // Cancel only sets a flag, which step() reads before its next piece of work. The step
        // already running finishes, the rest of that file's steps are dropped, and the run goes on
        // with the next file.
        connect(run_->panel->cancel, &QPushButton::clicked, this, [this] {
            if (run_)
                run_->skipRow = true;
        });
        run_->panel->show();
        // run_ is set by now, so this disables the buttons for the length of the run.
        refresh();
        run_->process = new process::RecordProcess(process::Texts{QStringLiteral("Progress..."), action}, this);
        run_->process->setBatchLimit(1);
        run_->process->item = [this] { return step(); };
        run_->process->share = [this] { return run_->panel->bar->value(); };
        connect(run_->process, &process::RecordProcess::finished, this, [this] { endRun(); });
        run_->process->start();
    }

    // Does one piece of work per call. For Info on two files, the first call opens row one, the
    // second runs its step, the third closes it and opens row two, the fourth runs that step, and
    // the fifth closes the row and returns Done.
    process::RecordProcess::Step step()
    {
        Run& run = *run_;
        if (run.current >= 0 && run.skipRow) {
            run.steps.clear();
            run.skipRow = false;
        }
        if (!run.steps.empty()) {
            // The step is moved out and removed before it runs, because it may change the queue
            // itself: Build appends a step for each key and clears the queue when a key fails.
            // Left in the deque, the function could be destroyed while executing.
            auto next = std::move(run.steps.front());
            run.steps.pop_front();
            next();
            if (run.hold)
                run.hold->beat();
            return process::RecordProcess::Step::More;
        }
        endRow();
        if (run.next >= run.rows.size())
            return process::RecordProcess::Step::Done;
        beginRow(run.rows[run.next++]);
        return process::RecordProcess::Step::More;
    }

    // Reads the record count again only when the action passed the exclusive check, as Build, Pack
    // and Release do. Freshen, Info and Create write their own row within their step.
    void endRow()
    {
        Run& run = *run_;
        if (run.current < 0)
            return;
        if (run.opened && run.table)
            list_->item(run.current, Records)->setText(examine(conn(), *run.table, false).records);
        // next already points past the row being closed: with three files, it is 1 after the
        // first, so the panel shows 2 left.
        run.panel->left->setText(QString::number(run.rows.size() - run.next));
        run.current = -1;
    }

    // Only queues the row's steps; the work starts with the next call of step(). A name without a
    // table description queues nothing, so that next call simply closes the row.
    void beginRow(int r)
    {
        Run& run = *run_;
        run.current = r;
        run.opened = false;
        run.skipRow = false;
        const QString name = list_->item(r, File)->text();
        run.panel->file->setText(name);
        setAction(QString(), 0);
        run.table = data::tableByLabel(name.toUpper().toStdString());
        if (!run.table)
            return;
        const files::TableDesc& t = *run.table;
        const QString& a = run.action;
        // The table is tested before the folder is asked for, so a missing file neither takes the
        // hold nor raises a refusal message. Values are captured by copy because the steps run
        // after beginRow() has returned.
        auto exclusive = [this, table = run.table, name]() {
            // A missing file is passed over silently.
            if (!conn().hasTable(*table) || !held(name))
                return false;
            run_->opened = true;
            return true;
        };
        if (a == "Build") {
            run.steps.push_back([this, &t, exclusive, name] {
                if (!exclusive())
                    return;
                setAction(QStringLiteral("Building File"), 0);
                // Keys are built from the records: a damaged file has to be rebuilt from what can be read.
                QString damage;
                if (!sound(conn(), t, &damage)) {
                    errs().show(QStringLiteral("%1: %2|Its keys cannot be rebuilt while the file is damaged: use Fix, "
                                               "which rebuilds the data files from the records that can still be read.")
                                    .arg(name, damage),
                                QStringLiteral("Error"), errors::Icon::Exclamation, errors::Ok);
                    return;
                }
                const std::vector<Index> keys = indexesOf(conn(), t);
                // One step per key lets the panel move and Cancel take effect between keys. With 3
                // keys, the bar goes from 0 to 33, then 66, then 100; without keys, the loop adds
                // no step and n is never divided by.
                for (std::size_t i = 0; i < keys.size(); ++i)
                    run_->steps.push_back([this, key = keys[i], i, n = keys.size(), name] {
                        setAction(QStringLiteral("Key :") + key.key, int(i * 100 / n));
                        QString why;
                        if (!rebuildIndex(conn(), key, &why)) {
                            // Once for the file: its other keys would fail the same way.
                            failed(name + QStringLiteral(": ") + why);
                            run_->steps.clear();
                        }
                        run_->panel->showPercent(int((i + 1) * 100 / n));
                    });
            });
        } else if (a == "Pack") {
            run.steps.push_back([this, exclusive] {
                if (!exclusive())
                    return;
                setAction(QStringLiteral("Packing File"), 0);
                if (!run_->packed) {
                    // Set before the attempt, so a failure is told once and not tried again for
                    // the other tagged files.
                    run_->packed = true;
                    QString why;
                    if (!pack(conn(), &why))
                        failed(why);
                }
                run_->panel->showPercent(100);
            });
        } else if (a == "Release") {
            run.steps.push_back([this, exclusive] {
                if (!exclusive())
                    return;
                if (!run_->released) {
                    run_->released = true;
                    QString why;
                    // run_->hold can be used without a test because exclusive() returns true only
                    // after held() has created it and taken the folder.
                    if (!release(conn(), run_->hold->stations(), context().world(), &why))
                        failed(why);
                }
                run_->panel->showPercent(100);
            });
        } else if (a == "Fix") {
            // Calls held() directly and not exclusive(): the salvage covers the whole database, so
            // it must not depend on this one table being present. Once fixed is set, the remaining
            // rows pass through without doing anything.
            run.steps.push_back([this, name] {
                if (run_->fixed || !held(name))
                    return;
                run_->fixed = true;
                Repair done;
                {
                    runtime::WaitCursor busy;
                    done = repair(conn());
                }
                run_->panel->showPercent(100);
                tellRepair(done);
            });
        } else if (a == "Freshen") {
            run.steps.push_back([this, &t, r] {
                QString why;
                if (!freshen(conn(), t, &why))
                    failed(why);
                // The row is examined again whether or not the copy succeeded, so it shows the
                // table as it now stands.
                show(r, examine(conn(), t, false));
            });
        } else if (a == "Info" || a == "Create") {
            // Info and Create differ only in the flag given to examine(), which decides whether a
            // missing table is made.
            run.steps.push_back([this, &t, r, create = a == "Create"] {
                show(r, examine(conn(), t, create));
                run_->panel->showPercent(100);
            });
        }
    }

    void tellRepair(const Repair& done)
    {
        const RepairReport told = report(done);
        errs().show(told.text, told.caption, done.outcome == Repair::Outcome::Done ? errors::Icon::Information
                                                                                   : errors::Icon::Exclamation,
                    errors::Ok);
    }

    // Reached from the process's finished signal and from the destructor; a second call finds run_
    // empty and returns.
    void endRun()
    {
        if (!run_)
            return;
        // run_ is emptied first so that refresh() below sees no run and enables the buttons again.
        // The local pointer keeps the panel and the hold alive until the end of this method.
        std::unique_ptr<Run> run = std::move(run_);
        if (run->process) {
            run->process->disconnect(this);
            // This may be running inside the process's own finished signal, so the object is
            // deleted later, from the event loop, and not here.
            run->process->deleteLater();
        }
        if (run->hold)
            run->hold->release();
        if (run->panel)
            run->panel->close();
        refresh();
    }

    QTableWidget* list_ = nullptr;
    std::unique_ptr<Run> run_;
};

QWidget* maintenanceWindow(platform::ThreadContext& base, const platform::Parameters&)
{
    return new MaintenanceWindow(data::dataContext(base));
}

} // namespace

// The procedure name is the same one the constructor passes to SmallWindow.
void registerMaintenanceWindow(runtime::Runtime& rt)
{
    rt.registerProcedure("Win:FileMaintenance", maintenanceWindow);
}

} // namespace maintenance
