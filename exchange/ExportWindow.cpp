/*
 * Shows the window in which the user picks and orders the fields to export, then runs the export
 * behind a progress display. ExportWindow draws what its ExportModel holds: the buttons that
 * change the choice alter the model first and then call showChosen(), which repaints the chosen
 * list, the type label and the button states. A MarkedList sits between each list widget and its
 * Marks, turning mouse and key events into marks and painting them back. OK leads through start(),
 * the file choice, run() and end(), and closeDown() has the model store its settings once. The
 * import and export procedures of the members are registered at the end.
 */
#include "exchange/Csv.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/WindowParts.h"

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "shared/dialogs/SmallWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace exchange {

// Removing and shifting need at least one chosen field, so the three buttons share one condition.
// It is worked out from the model alone, without the window's widgets.
window::ControlStates exportStates(const ExportModel& m)
{
    const bool entries = !m.chosen.empty();
    return {
        {QStringLiteral("REMOVEBUTTON"), entries},
        {QStringLiteral("SHIFTUPBUTTON"), entries},
        {QStringLiteral("SHIFTDOWNBUTTON"), entries},
    };
}

namespace {

const QString HelpPage = QStringLiteral("idh_exportdatafiles.htm");

// A list whose highlighting follows its Marks: a click picks, Ctrl and Space
// turn one over, Shift marks from the anchor. The list's own cursor is the
// current entry.
class MarkedList : public QObject {
public:
    // The marks are held by reference and must outlive this object. The callback may be null, as
    // it is for the list of offered fields.
    MarkedList(QListWidget* list, Marks& marks, std::function<void()> changed)
        : list_(list), marks_(marks), changed_(std::move(changed))
    {
        // MultiSelection lets paint() select several rows at once. The filter goes on both objects
        // because key presses reach the list itself, while mouse presses reach its viewport.
        list_->setSelectionMode(QAbstractItemView::MultiSelection);
        list_->installEventFilter(this);
        list_->viewport()->installEventFilter(this);
    }

    void show(const QStringList& names)
    {
        // Clearing and refilling moves the widget's own cursor and selection; with the signals
        // blocked, nobody hears of these passing states before paint() has set the rows from the
        // marks.
        const QSignalBlocker quiet(list_);
        list_->clear();
        list_->addItems(names);
        paint();
    }

    void paint()
    {
        const QSignalBlocker quiet(list_);
        // Rows past the end of marked count as not highlighted, so a vector shorter than the list
        // is not read out of range.
        for (int i = 0; i < list_->count(); ++i)
            list_->item(i)->setSelected(i < int(marks_.marked.size()) && marks_.marked[std::size_t(i)]);
        // NoUpdate moves the cursor without disturbing the selection just painted. A current of -1
        // leaves the cursor where the widget has it.
        if (marks_.current >= 0 && marks_.current < list_->count())
            list_->setCurrentRow(marks_.current, QItemSelectionModel::NoUpdate);
    }

protected:
    // Events handled here return true and never reach the widget, whose own selection code would
    // otherwise change the rows without the Marks knowing. Everything else is passed on.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Qt sends the second press of a double click as MouseButtonDblClick, so both types are
        // taken; otherwise two quick Ctrl clicks would turn an entry over only once.
        if (o == list_->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton)
                return true;
            // Below the last entry indexAt() gives an invalid index with row -1; such a click is
            // consumed and changes no mark.
            const int row = list_->indexAt(m->position().toPoint()).row();
            if (row < 0)
                return true;
            if (m->modifiers() & Qt::ShiftModifier)
                marks_.extend(row);
            else if (m->modifiers() & Qt::ControlModifier)
                marks_.toggle(row);
            else
                marks_.pick(row);
            done();
            return true;
        }
        if (o == list_ && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const int row = list_->currentRow();
            switch (k->key()) {
            case Qt::Key_Space:
            // Pressing Ctrl by itself already turns the current row's mark over; no second key is
            // needed.
            case Qt::Key_Control:
                marks_.toggle(row);
                done();
                return true;
            // Shift also acts on its own press, marking from the anchor to the current row.
            case Qt::Key_Shift:
                marks_.extend(row);
                done();
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End: {
                int to = row;
                const int last = list_->count() - 1;
                // A page is the number of whole rows that fit into the viewport: 200 pixels at 18
                // a row give 11. The inner max guards the division, since sizeHintForRow(0) is -1
                // for an empty list; the outer one keeps a very low list moving by one row.
                const int page = std::max(1, list_->viewport()->height() / std::max(1, list_->sizeHintForRow(0)));
                switch (k->key()) {
                case Qt::Key_Up: to = std::max(0, row - 1); break;
                case Qt::Key_Down: to = std::min(last, row + 1); break;
                case Qt::Key_PageUp: to = std::max(0, row - page); break;
                case Qt::Key_PageDown: to = std::min(last, row + page); break;
                case Qt::Key_Home: to = 0; break;
                // Stands for Key_End, the one key of the outer cases not named here.
                default: to = last; break;
                }
                // In an empty list last is -1 and the target is no valid row, so the key is
                // consumed before the marks are touched.
                if (last < 0)
                    return true;
                // Without Shift only the current entry moves, while highlighting and anchor stay;
                // Space can then mark entries that are not next to each other. With Shift the
                // range is drawn again from the anchor to the new row.
                marks_.current = to;
                if (k->modifiers() & Qt::ShiftModifier)
                    marks_.extend(to);
                done();
                return true;
            }
            default:
                break;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    // Ends each handled change of the marks. The callback comes last, when the list already shows
    // the marks it may read.
    void done()
    {
        paint();
        list_->setFocus();
        if (changed_)
            changed_();
    }

    QListWidget* list_;
    Marks& marks_;
    std::function<void()> changed_;
};

// "Choose Fields for Export...": the fields offered, the fields chosen in
// their order with their pictures, the two options, and the run.
class ExportWindow : public dialogs::SmallWindow {
public:
    ExportWindow(data::Context& ctx, const Member& m) : SmallWindow(ctx, m.exportProcedure, HelpPage), model_(ctx, m)
    {
        setObjectName(m.exportProcedure);
        setWindowTitle(QStringLiteral("Choose Fields for Export..."));
        ctx.GlobalRequest = 0;
        openFile(m.access(ctx));
        readSetUp();
        // Has to come before build(), which fills the chosen list and sets both check boxes from
        // the loaded model.
        model_.load();
        build();
    }

    ~ExportWindow() override
    {
        // Catches a window destroyed without having gone through end() or closeEvent(), so its
        // settings are still stored.
        if (!closed_)
            closeDown();
    }

private:
    void build()
    {
        auto* grid = new QGridLayout(this);
        auto* all = new QListWidget(this);
        all->setObjectName(QStringLiteral("ALLFIELDSLIST"));
        chosen_ = new QListWidget(this);
        chosen_->setObjectName(QStringLiteral("EXPORTFIELDSLIST"));
        followListSettings(all, context().SET);
        followListSettings(chosen_, context().SET);
        // Only the chosen list gets a callback: the type label follows its current entry, while
        // moving among the offered fields affects nothing else in the window.
        allList_ = std::make_unique<MarkedList>(all, model_.allMarks, nullptr);
        chosenList_ = std::make_unique<MarkedList>(chosen_, model_.chosenMarks, [this] { showType(); });
        QStringList names;
        for (const Offered& o : model_.all())
            names << o.name;
        allList_->show(names);

        auto* middle = new QVBoxLayout;
        auto* add = button(this, "ADDBUTTON", QStringLiteral("Add"), QStringLiteral("Add Highlighted Field to Export..."));
        auto* remove = button(this, "REMOVEBUTTON", QStringLiteral("Remove"),
                              QStringLiteral("Remove Highlighted Field from Export..."));
        auto* up = button(this, "SHIFTUPBUTTON", QStringLiteral("Shift Up"), QStringLiteral("Shift Up one field..."));
        auto* down = button(this, "SHIFTDOWNBUTTON", QStringLiteral("Shift Down"), QStringLiteral("Shift Down one field..."));
        auto* picture = button(this, "PICTUREBUTTON", QStringLiteral("&Picture"),
                               QStringLiteral("Define Picture for Export Field..."));
        middle->addWidget(add);
        middle->addWidget(remove);
        middle->addSpacing(12);
        middle->addWidget(up);
        middle->addWidget(down);
        middle->addSpacing(12);
        middle->addWidget(picture);
        middle->addStretch();

        auto* right = new QVBoxLayout;
        right->addWidget(chosen_);
        auto* group = new QGroupBox(QStringLiteral("Picture"), this);
        group->setObjectName(QStringLiteral("PICTUREGROUP"));
        auto* inGroup = new QHBoxLayout(group);
        type_ = new QLabel(group);
        type_->setObjectName(QStringLiteral("EXPORTPICTURE"));
        inGroup->addWidget(type_);
        right->addWidget(group);
        header_ = new QCheckBox(QStringLiteral(" Include &header record with field names."), this);
        header_->setObjectName(QStringLiteral("INCLUDEHEADERRECORD"));
        save_ = new QCheckBox(QStringLiteral(" Save Export Settings."), this);
        save_->setObjectName(QStringLiteral("SAVESETTINGS"));
        right->addWidget(header_);
        right->addWidget(save_);

        auto* row = new QHBoxLayout;
        auto* ok = button(this, "OKBUTTON", QStringLiteral("OK"), QStringLiteral("Start Exporting Records..."));
        auto* cancel = button(this, "CANCELBUTTON", QStringLiteral("Cancel"), QStringLiteral("Cancel and Return..."));
        auto* help = makeHelpButton(this);
        help->setObjectName(QStringLiteral("HELPBUTTON"));
        help->setToolTip(QStringLiteral("Displays Help Window..."));
        row->addWidget(ok);
        row->addWidget(cancel);
        row->addWidget(help);
        row->addStretch();

        grid->addWidget(all, 0, 0, 2, 1);
        grid->addLayout(middle, 0, 1);
        grid->addLayout(right, 0, 2);
        grid->addLayout(row, 1, 1, 1, 2);

        // The focus follows the work: to the chosen list when it has entries, otherwise back to
        // the offered fields, where the next pick must be made.
        connect(add, &QPushButton::clicked, this, [this, all] {
            model_.add();
            showChosen();
            (model_.chosen.empty() ? static_cast<QWidget*>(all) : chosen_)->setFocus();
        });
        connect(remove, &QPushButton::clicked, this, [this, all] {
            model_.remove();
            showChosen();
            (model_.chosen.empty() ? static_cast<QWidget*>(all) : chosen_)->setFocus();
        });
        connect(up, &QPushButton::clicked, this, [this] {
            model_.shiftUp();
            showChosen();
            chosen_->setFocus();
        });
        connect(down, &QPushButton::clicked, this, [this] {
            model_.shiftDown();
            showChosen();
            chosen_->setFocus();
        });
        connect(picture, &QPushButton::clicked, this, [this, all] { askPicture(all); });
        // clicked is sent for the user's action and not for setChecked(), so setting the boxes
        // below does not write back into the model.
        connect(header_, &QCheckBox::clicked, this, [this](bool on) { model_.includeHeader = on ? 1 : 0; });
        connect(save_, &QCheckBox::clicked, this, [this](bool on) { model_.saveSettings = on ? 1 : 0; });
        connect(ok, &QPushButton::clicked, this, [this, all] { start(all); });
        // Esc and closing the window are Cancel too.
        onCancel = [this] { model_.cancel(); };
        connect(cancel, &QPushButton::clicked, this, &SmallWindow::reject);
        header_->setChecked(model_.includeHeader != 0);
        // saveSettings can also be 2, the value a cancel may leave. The box then shows unchecked,
        // and the 2 is not turned into 0 just by showing it; a click on the box replaces it with
        // 1.
        save_->setChecked(model_.saveSettings == 1);
        showChosen();
        resize(720, 420);
        (model_.chosen.empty() ? static_cast<QWidget*>(all) : ok)->setFocus();
    }

    // The list is refilled as a whole, since order, count and marks may all have changed. Call it
    // after each change to the chosen fields, or the button states fall behind as well.
    void showChosen()
    {
        QStringList names;
        for (const ExportField& f : model_.chosen)
            names << f.name;
        chosenList_->show(names);
        showType();
        applyStates(exportStates(model_));
    }

    void showType()
    {
        if (const auto t = model_.typeOfCurrent())
            type_->setText(*t);
    }

    // Asks only for a current entry. Without one, an empty choice sends the focus to the offered
    // fields; otherwise the first entry becomes current, and a second press of the button asks for
    // its picture.
    void askPicture(QWidget* all)
    {
        const int c = model_.chosenMarks.current;
        if (c < 0 || c >= int(model_.chosen.size())) {
            if (model_.chosen.empty()) {
                all->setFocus();
            } else {
                model_.chosenMarks.current = 0;
                showChosen();
                chosen_->setFocus();
            }
            return;
        }
        // The qualified name is needed, as the plain one would find this method. The index is
        // captured instead of a pointer to the entry, because elements of a vector can move; entry
        // c must still be there when the answer comes.
        exchange::askPicture(
            this, model_.chosen[std::size_t(c)].picture,
            [this, c](const QString& p) { model_.chosen[std::size_t(c)].picture = p; },
            [this] {
                showChosen();
                chosen_->setFocus();
            });
    }

    // The export starts only when a field is chosen, a file name has come back and the writer
    // could open it. An empty name counts as no choice, and the window then stays as it was.
    void start(QWidget* all)
    {
        if (model_.chosen.empty()) {
            errors().show(QStringLiteral("You must select one or more fields to export."),
                          QStringLiteral("No Fields Selected for Export!"), errors::Icon::Information);
            all->setFocus();
            return;
        }
        pickFile(this, context(), true, [this](const QString& name) {
            if (!name.isEmpty() && EXPORTBASIC_OPENFILE(context(), name))
                run();
        });
    }

    // The run takes the chosen fields as they stand now. prepare() must succeed before a process
    // is made, because item() reads through the view it opens. In both outcomes finish() closes
    // the output before end() closes the window.
    void run()
    {
        run_ = model_.makeRun();
        if (!run_->prepare()) {
            run_->finish();
            end(false);
            return;
        }
        // Run and process are members, so they are still alive for callbacks that come after this
        // method has returned.
        process_ = run_->makeProcess();
        runBehindProgress(this, process_.get(), [this](bool completed) {
            run_->finish();
            end(completed);
        });
    }

    void end(bool completed)
    {
        closeDown();
        if (completed)
            accept();
        else
            reject();
    }

    // Reached from end(), closeEvent() and the destructor; only the first call stores. The flag is
    // set before model_.close(), so a call coming in during it returns at once.
    void closeDown()
    {
        if (closed_)
            return;
        closed_ = true;
        model_.close();
    }

    void closeEvent(QCloseEvent* e) override
    {
        closeDown();
        SmallWindow::closeEvent(e);
    }

    // Members are destroyed in reverse order, and the order here counts: process_ goes before the
    // run_ its callbacks point to, and both MarkedLists go before the model_ whose Marks they
    // refer to.
    ExportModel model_;
    QListWidget* chosen_ = nullptr;
    QLabel* type_ = nullptr;
    QCheckBox* header_ = nullptr;
    QCheckBox* save_ = nullptr;
    std::unique_ptr<MarkedList> allList_;
    std::unique_ptr<MarkedList> chosenList_;
    std::unique_ptr<ExportRun> run_;
    std::unique_ptr<process::RecordProcess> process_;
    bool closed_ = false;
};

} // namespace

QWidget* exportWindow(platform::ThreadContext& base, const Member& m)
{
    return new ExportWindow(data::dataContext(base), m);
}

QWidget* importWindow(platform::ThreadContext& base, const Member& m);

void registerExchangeWindows(runtime::Runtime& rt)
{
    // The lambdas run long after this loop, so they capture a pointer to the element and not the
    // loop's reference. The elements of members() must therefore stay in place while the
    // procedures are registered.
    for (const Member& m : members()) {
        const Member* member = &m;
        rt.registerProcedure(m.importProcedure,
                             [member](platform::ThreadContext& ctx, const platform::Parameters&) {
                                 return importWindow(ctx, *member);
                             });
        rt.registerProcedure(m.exportProcedure,
                             [member](platform::ThreadContext& ctx, const platform::Parameters&) {
                                 return exportWindow(ctx, *member);
                             });
    }
}

} // namespace exchange
