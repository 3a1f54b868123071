/*
 * Lets the operator assign a file's columns to target fields, runs the import behind a progress
 * window and then shows what it did. importWindow() makes the window, whose open() has a file
 * picked and loaded before build() creates the controls. Clicks change model_ first, and the lists
 * and boxes are then redrawn from it. start() hands the assignments to an ImportRun, and finish()
 * closes this window and opens the summary. Several ways lead to closeDown(), so closed_ lets it
 * do its work once.
 */
#include "exchange/Csv.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/WindowParts.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/runtime/Runtime.h"
#include "shared/dialogs/SmallWindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QCloseEvent>
#include <QGridLayout>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace exchange {

// Works out which controls can be used from the options and from how far the file has been shown.
// Empty File and Update records shut each other out, and Auto is offered only while the first line
// is still shown, as its values are what gets compared with the target names.
window::ControlStates importStates(const ImportModel& m, bool atEnd, bool nextShown)
{
    const bool empty = m.emptyFile != 0, update = m.updateRecords != 0;
    // Empty File stays usable while it is on itself. Should both options be on, it can thus be
    // switched off, which frees Update records again.
    return {
        {QStringLiteral("UPDATERECORDS"), !empty},
        {QStringLiteral("EMPTYRECORDS"), empty || !update},
        {QStringLiteral("NEXTBUTTON"), !atEnd},
        {QStringLiteral("AUTOASSIGNBUTTON"), !nextShown},
    };
}

namespace {

const QString HelpPage = QStringLiteral("idh_importdatafiles.htm");

// What the run did, after it: the counts and every line not taken as it
// stood, which the operator may keep as a text file.
class SummaryWindow : public window::Window {
public:
    // Keeps its own copy of the summary, so it needs neither the run nor the import window to
    // still exist.
    SummaryWindow(ImportSummary summary, const QString& file)
        : Window(*data::Library::get().errors(), QStringLiteral("Win:ImportSummary"),
                 QStringLiteral("idh_importsummary.htm")),
          summary_(std::move(summary))
    {
        setObjectName(QStringLiteral("Win:ImportSummary"));
        // The window frees itself when closed; nobody has to keep a pointer to it.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Import Summary"));
        auto* col = new QVBoxLayout(this);
        auto* counts = new QLabel(QStringLiteral("File: %1\nLines read: %2\nRecords added: %3\nRecords updated: "
                                                 "%4\nRecords skipped: %5")
                                      .arg(QFileInfo(file).fileName())
                                      .arg(summary_.linesRead)
                                      .arg(summary_.added)
                                      .arg(summary_.updated)
                                      .arg(summary_.skipped),
                                  this);
        counts->setObjectName(QStringLiteral("COUNTS"));
        col->addWidget(counts);
        auto* problems = new QTreeWidget(this);
        problems->setObjectName(QStringLiteral("PROBLEMSLIST"));
        problems->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"), QStringLiteral("Problem"),
                                   QStringLiteral("Record")});
        problems->setRootIsDecorated(false);
        problems->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Each item is handed to the list as its parent, which owns and deletes it.
        for (const Problem& p : summary_.problems)
            new QTreeWidgetItem(problems, {QString::number(p.line), p.column, p.reason,
                                           p.written ? QStringLiteral("written") : QStringLiteral("skipped")});
        col->addWidget(problems);
        auto* row = new QHBoxLayout;
        auto* save = button(this, "SAVEBUTTON", QStringLiteral("&Save..."), QStringLiteral("Save the summary as a text file..."));
        auto* help = makeHelpButton(this);
        auto* close = button(this, "CLOSEBUTTON", QStringLiteral("&Close"), QStringLiteral("Close and Return..."));
        row->addWidget(save);
        row->addStretch();
        row->addWidget(help);
        row->addWidget(close);
        col->addLayout(row);
        close->setDefault(true);
        connect(save, &QPushButton::clicked, this, [this] { saveAs(); });
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        resize(720, 420);
    }

private:
    // Runs as a coroutine that waits for the file dialog without blocking, so the window may be
    // gone by the time a name is chosen.
    runtime::Task saveAs()
    {
        // Becomes null when the window is deleted during the wait; it is tested before summary_ or
        // errors() is touched.
        QPointer<SummaryWindow> self(this);
        QString name;
        // A chooser that has been set supplies the name in place of the dialog.
        if (hasSummaryChooser()) {
            name = summaryChooser()();
        } else {
            auto* d = new QFileDialog(nullptr, QStringLiteral("Save Summary"), QString(),
                                      QStringLiteral("Text Files (*.txt);;All Files (*)"));
            d->setAcceptMode(QFileDialog::AcceptSave);
            d->setDefaultSuffix(QStringLiteral("txt"));
            const int r = co_await runtime::ask(d, this);
            if (r == QDialog::Accepted && !d->selectedFiles().isEmpty())
                name = d->selectedFiles().front();
            // The dialog has no parent to delete it, and is let go only after the chosen name has
            // been copied out.
            delete d;
        }
        // An empty name means the operator cancelled, which is no error.
        if (!self || name.isEmpty())
            co_return;
        if (!summary_.save(name))
            errors().show(QStringLiteral("The summary could not be written to %1.").arg(name),
                          QStringLiteral("Cannot Save Summary"), errors::Icon::Hand);
    }

    ImportSummary summary_;
};

// Makes a flat list with one selectable row. The row number matters: the rows are filled in the
// order of the model's vectors, so it serves as an index into them.
QTreeWidget* list(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setHeaderLabels(headers);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

// The object name is the one importStates() uses to switch the box on or off.
QCheckBox* check(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// "Assign fields for Import...": the columns of the file beside the target
// fields, the assignments, the options, and the run behind its progress window.
class ImportWindow : public dialogs::SmallWindow {
public:
    // Makes no controls yet; they need the columns of a file, which ask() has still to get.
    ImportWindow(data::Context& ctx, const Member& m) : SmallWindow(ctx, m.importProcedure, HelpPage), model_(ctx, m)
    {
        setObjectName(m.importProcedure);
        setWindowTitle(QStringLiteral("Assign fields for Import..."));
    }

    ~ImportWindow() override
    {
        // The closing, in every case: assignments and options kept, the file closed.
        if (!closed_)
            closeDown();
    }

    // Opens the member's file and then asks for the import file. False means the choice was
    // refused before ask() returned, and the window is of no use.
    bool open()
    {
        openFile(model_.member().access(context()));
        if (&model_.member().table() != &data::Finance::table())
            readSetUp();
        ask();
        return !refused_;
    }

    // The file first; an empty one is refused and asked for again.
    void ask()
    {
        pickFile(this, context(), false, [this](const QString& name) {
            // Only an existing file of size 0 is asked for again. A name that is no file goes on
            // to the opening below.
            if (!name.isEmpty() && QFileInfo(name).isFile() && QFileInfo(name).size() == 0) {
                errors().show(QStringLiteral("That file is empty!  Please pick another file."),
                              QStringLiteral("Attention!"), errors::Icon::Information);
                ask();
                return;
            }
            // Cancelling the choice gives a size of 0, and so takes the same way out as a file
            // that cannot be opened.
            const std::int64_t size = name.isEmpty() ? 0 : IMPORTBASIC_OPENFILE(context(), name);
            // Also refuses a file whose first line gives no column, since there would be nothing
            // to assign.
            if (size <= 0 || !model_.load(size)) {
                closeDown();
                refused_ = true;
                reject();
                return;
            }
            // Built only after a successful load, because the lists are filled straight from the
            // model.
            build();
        });
    }

private:
    // Lays out the controls, connects them and fills them from the loaded model. The connections
    // come before the filling, so that the first selection already links the two lists.
    void build()
    {
        auto* col = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        columns_ = list(this, "IMPORTFIELDSLIST", {QStringLiteral("Import Field"), QStringLiteral("Picture"),
                                                    QStringLiteral("Value")});
        targets_ = list(this, "TARGETFIELDSLIST",
                        {QStringLiteral("Target Field"), QStringLiteral("="), QStringLiteral("Import Field")});
        auto* buttons = new QVBoxLayout;
        next_ = button(this, "NEXTBUTTON", QStringLiteral("Ne&xt"), QStringLiteral("Select the next record in the file..."));
        auto* picture = button(this, "PICTUREBUTTON", QStringLiteral("&Picture"),
                               QStringLiteral("Format Input picture for field..."));
        auto* assign = button(this, "ASSIGNBUTTON", QStringLiteral("&Assign"),
                              QStringLiteral("Assigns the Highlighted field on the left to the Target Field..."));
        auto* autoAssign = button(this, "AUTOASSIGNBUTTON", QStringLiteral("A&uto"),
                                  QStringLiteral("Auto Assign Record to target..."));
        auto* unassign = button(this, "UNASSIGNBUTTON", QStringLiteral("&Unassign"), QStringLiteral("UnAssign Record..."));
        for (QPushButton* b : {next_, picture, assign, autoAssign, unassign})
            buttons->addWidget(b);
        buttons->addStretch();
        grid->addWidget(columns_, 0, 0);
        grid->addLayout(buttons, 0, 1);
        grid->addWidget(targets_, 0, 2);
        col->addLayout(grid);
        strip_ = check(this, "STRIPHEADERRECORD", QStringLiteral(" Strip &header record (field names)."));
        empty_ = check(this, "EMPTYRECORDS", QStringLiteral(" Empty File before importing records."));
        update_ = check(this, "UPDATERECORDS", QStringLiteral(" Update existing records."));
        save_ = check(this, "SAVESETTINGS", QStringLiteral(" Save Import Settings."));
        for (QCheckBox* c : {strip_, empty_, update_, save_})
            col->addWidget(c);
        auto* row = new QHBoxLayout;
        auto* ok = button(this, "OKBUTTON", QStringLiteral("&OK"), QStringLiteral("Start the Import Process..."));
        auto* help = makeHelpButton(this);
        help->setObjectName(QStringLiteral("HELPBUTTON"));
        help->setText(QStringLiteral("Help"));
        help->setToolTip(QStringLiteral("Calls the Help window..."));
        auto* cancel = button(this, "CANCELBUTTON", QStringLiteral("&Cancel"),
                              QStringLiteral("Cancel Import and return to Main Window..."));
        row->addStretch();
        row->addWidget(ok);
        row->addWidget(help);
        row->addWidget(cancel);
        col->addLayout(row);
        ok->setDefault(true);

        connect(next_, &QPushButton::clicked, this, [this] { nextLine(); });
        connect(picture, &QPushButton::clicked, this, [this] { askPicture(); });
        connect(assign, &QPushButton::clicked, this, [this] {
            // Row numbers are passed as indices of the model's targets and columns, which holds as
            // long as both lists are filled in vector order.
            model_.assign(std::size_t(targets_->indexOfTopLevelItem(targets_->currentItem())),
                          std::size_t(columns_->indexOfTopLevelItem(columns_->currentItem())));
            showTargets();
            targets_->setFocus();
        });
        connect(autoAssign, &QPushButton::clicked, this, [this] {
            // Can change pictures and the Strip header option as well as assignments, hence all
            // three redraws.
            model_.autoAssign();
            showColumns();
            showTargets();
            showOptions();
        });
        connect(unassign, &QPushButton::clicked, this, [this] {
            model_.unassign(std::size_t(targets_->indexOfTopLevelItem(targets_->currentItem())));
            showTargets();
            targets_->setFocus();
        });
        connect(ok, &QPushButton::clicked, this, [this] { start(); });
        // Esc is Cancel too.
        onCancel = [this] {
            // With 2 the settings still count as on, since only 0 is off, but showOptions() ticks
            // the box for 1 alone.
            if (model_.saveSettings != 0)
                model_.saveSettings = 2;
        };
        connect(cancel, &QPushButton::clicked, this, &SmallWindow::reject);
        // Bound to clicked, which setChecked() does not emit, so showOptions() can redraw the
        // boxes without coming back here.
        for (QCheckBox* c : {strip_, empty_, update_, save_})
            connect(c, &QCheckBox::clicked, this, [this, c](bool on) {
                // A reference to the model's own option, so that one handler serves all four
                // boxes.
                int& v = c == strip_ ? model_.stripHeader
                         : c == empty_ ? model_.emptyFile
                         : c == update_ ? model_.updateRecords
                                        : model_.saveSettings;
                v = on ? 1 : 0;
                // May turn Strip header on because of Update records, so it has to run before the
                // boxes are redrawn.
                model_.settle();
                showOptions();
            });
        connect(targets_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            // An assigned target shows its column.
            const int t = targets_->indexOfTopLevelItem(item);
            if (t < 0)
                return;
            const QString column = model_.targets[std::size_t(t)].column;
            for (std::size_t c = 0; c < model_.columns.size(); ++c)
                if (model_.columns[c].name == column)
                    columns_->setCurrentItem(columns_->topLevelItem(int(c)));
        });
        connect(columns_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            const int c = columns_->indexOfTopLevelItem(item);
            // showColumns() clears the list without blocking its signals, so this handler can be
            // called with no current item.
            if (c < 0)
                return;
            for (std::size_t t = 0; t < model_.targets.size(); ++t)
                if (model_.targets[t].column == model_.columns[std::size_t(c)].name) {
                    // Without the blocker the target list's own handler would run in turn and set
                    // the column list again from inside this one.
                    const QSignalBlocker quiet(targets_);
                    targets_->setCurrentItem(targets_->topLevelItem(int(t)));
                    break;
                }
        });
        for (QTreeWidget* l : {columns_, targets_}) {
            // The Finance table goes without the stored list settings, just as open() reads no
            // set-up for it.
            if (&model_.member().table() != &data::Finance::table())
                followListSettings(l, context().SET);
            // The names read whole, without widening a column by hand.
            l->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
            l->header()->setStretchLastSection(true);
        }
        showColumns();
        showTargets();
        showOptions();
        // Selecting the first column runs the handler above, which may already select the target
        // assigned to it. The first target is therefore chosen only if none is current.
        if (columns_->topLevelItemCount())
            columns_->setCurrentItem(columns_->topLevelItem(0));
        if (targets_->topLevelItemCount() && !targets_->currentItem())
            targets_->setCurrentItem(targets_->topLevelItem(0));
        resize(760, 460);
        ok->setFocus();
    }

    void showColumns()
    {
        // Kept as a row number, because clear() deletes the items and a pointer to one would
        // dangle.
        const int current = columns_->indexOfTopLevelItem(columns_->currentItem());
        columns_->clear();
        for (std::size_t c = 0; c < model_.columns.size(); ++c)
            new QTreeWidgetItem(columns_, {model_.columns[c].name, typeShown(model_.columns[c].picture, QStringLiteral("Alpha-num")),
                                           model_.values[c]});
        if (current >= 0 && current < columns_->topLevelItemCount())
            columns_->setCurrentItem(columns_->topLevelItem(current));
    }

    // Rebuilds the target list from the model and puts the selection back on the same row.
    void showTargets()
    {
        const int current = targets_->indexOfTopLevelItem(targets_->currentItem());
        // Restoring the row would otherwise count as a new selection and move the column list to
        // the column assigned there.
        const QSignalBlocker quiet(targets_);
        targets_->clear();
        for (const Target& t : model_.targets)
            new QTreeWidgetItem(targets_, {t.field, t.column.isEmpty() ? QString() : QStringLiteral("="), t.column});
        if (current >= 0 && current < targets_->topLevelItemCount())
            targets_->setCurrentItem(targets_->topLevelItem(current));
    }

    void showOptions()
    {
        // Strip header is ticked for any value but 0, the other three only for 1, so a stored 2 is
        // in force without a tick.
        strip_->setChecked(model_.stripHeader != 0);
        empty_->setChecked(model_.emptyFile == 1);
        update_->setChecked(model_.updateRecords == 1);
        save_->setChecked(model_.saveSettings == 1);
        // Follows the options, since switching one can lock or free another.
        applyStates(importStates(model_, atEnd_, nextShown_));
    }

    void nextLine()
    {
        if (!model_.next()) {
            // The last line stays on show, and Next is switched off by showOptions() below.
            atEnd_ = true;
        } else {
            // Stays set from the first further line on, which switches Auto off.
            nextShown_ = true;
            showColumns();
            columns_->setFocus();
        }
        showOptions();
    }

    // Asks for the picture of the selected column and redraws the list once it is set. With no
    // column selected nothing happens.
    void askPicture()
    {
        const int c = columns_->indexOfTopLevelItem(columns_->currentItem());
        if (c < 0)
            return;
        // The callbacks hold the row number, not the item, since showColumns() replaces the items.
        exchange::askPicture(
            this, model_.columns[std::size_t(c)].picture,
            [this, c](const QString& p) { model_.columns[std::size_t(c)].picture = p; },
            [this] {
                showColumns();
                columns_->setFocus();
            });
    }

    void start()
    {
        // Without an assignment nothing from the file would reach a record, so no run is started.
        if (!model_.anyAssigned()) {
            errors().show(QStringLiteral("You must select one or more fields to import."),
                          QStringLiteral("No Fields Selected for Import!"), errors::Icon::Information);
            columns_->setFocus();
            return;
        }
        // The run takes the columns and targets by value and works on its own copies of them.
        run_ = std::make_unique<ImportRun>(context(), model_.member(), model_.columns, model_.targets,
                                           model_.options(), model_.size);
        if (!run_->prepare()) {
            // Nothing is to be imported, but the run still has to report a failure and close the
            // reader before this window goes.
            run_->finish(false);
            finish();
            return;
        }
        process_ = run_->makeProcess();
        runBehindProgress(this, process_.get(), [this](bool completed) {
            // Must come before finish(), which reads the summary: the last commit or a rollback
            // can still change the counts.
            run_->finish(completed);
            finish();
        });
    }

    // Ends the window after a run, whether it completed, was cancelled or never got going, and
    // opens the summary if there is something to tell.
    void finish()
    {
        const bool ran = run_ && run_->summary().linesRead > 0;
        // Copied before closeDown() and accept(), so that the summary window depends on neither
        // this window nor its run.
        const ImportSummary summary = run_ ? run_->summary() : ImportSummary{};
        const QString file = context().ImportExport_Filename.qstr();
        closeDown();
        accept();
        // No line was read, as when the operator declined the emptying, so there is nothing to sum
        // up.
        if (!ran)
            return;
        auto* w = new SummaryWindow(summary, file);
        // Shown through the host where there is one, otherwise as a window of its own.
        if (runtime::Host* host = runtime::Runtime::get().host())
            host->show(w);
        else
            w->show();
    }

    void closeEvent(QCloseEvent* e) override
    {
        closeDown();
        SmallWindow::closeEvent(e);
    }

    // Reached from closing, from finish(), from a refused file and from the destructor; whichever
    // comes first does the work. The model stores its assignments and options before the reader is
    // closed.
    void closeDown()
    {
        if (closed_)
            return;
        // Set before the work, so that a call made meanwhile returns at once.
        closed_ = true;
        model_.close();
        IMPORTBASIC_CLOSEFILE(context());
    }

    ImportModel model_;
    QTreeWidget* columns_ = nullptr;
    QTreeWidget* targets_ = nullptr;
    QPushButton* next_ = nullptr;
    QCheckBox *strip_ = nullptr, *empty_ = nullptr, *update_ = nullptr, *save_ = nullptr;
    bool atEnd_ = false;
    bool nextShown_ = false;
    bool closed_ = false;
    bool refused_ = false;
    std::unique_ptr<ImportRun> run_;
    // Declared after run_ and so destroyed before it, which matters because the process's steps
    // point into the run.
    std::unique_ptr<process::RecordProcess> process_;
};

} // namespace

// Returns nullptr when no file was accepted. The window is then deleted here, and its destructor
// finds closed_ already set by ask().
QWidget* importWindow(platform::ThreadContext& base, const Member& m)
{
    data::Context& ctx = data::dataContext(base);
    auto* w = new ImportWindow(ctx, m);
    if (!w->open()) {
        delete w;
        return nullptr;
    }
    return w;
}

} // namespace exchange
