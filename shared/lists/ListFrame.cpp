/*
 * Runs a list window over one table from a ListConfig: tabs, columns, buttons, tagging, queries,
 * rights and the answer given to the caller. ListFrame::open looks for a copy already open and for
 * the right to enter, then the constructor takes the pending request from the context and builds
 * the widgets. Adding, changing and deleting go through update, a coroutine that waits for the
 * form or prompt and then brings the rows up to date. The tab's filter and the operator's query
 * are held apart and joined in applyFilter. closeEvent closes the files and settles
 * GlobalResponse.
 */
#include "shared/lists/ListFrame.h"

#include "data/Library.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/expr/Expression.h"
#include "platform/window/Form.h"
#include "shared/lists/SortHeader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace lists {

// A handle of 0 gives full rights just while the user count is 0 as well; once users exist,
// ds_Allowed decides for handle 0 too.
std::uint32_t rightsOn(data::Context& ctx, const QString& key)
{
    const std::int32_t handle = data::GLO().AppNumBuffer.APPNUM;
    // Without any operator the kit restricts nothing.
    if (handle == 0 && accesskit::ds_CountUsers(ctx.connection()) == 0)
        return accesskit::AllRights;
    return accesskit::ds_Allowed(ctx.connection(), handle, key);
}

// A list may sit inside another window, so the parent, when there is one, is what gets restored
// and raised. A minimized window must be restored first; raise alone leaves it minimized.
void bringForward(QWidget* open)
{
    QWidget* top = open->parentWidget() ? open->parentWidget() : open;
    if (top->isMinimized())
        top->showNormal();
    top->raise();
    top->activateWindow();
}

// Tips go to the tabs by position. With three tabs and two tips the third tab keeps what it had;
// tips beyond the last tab are dropped.
void tipTabs(std::vector<ListConfig::Tab>& tabs, std::initializer_list<const char*> tips)
{
    std::size_t i = 0;
    for (const char* tip : tips)
        if (i < tabs.size())
            tabs[i++].tip = QString::fromUtf8(tip);
}

// The header sort of a list: an order text replaces the tab's order, ties
// broken by the tab's key; a blank text gives the tab's order back.
class ListFrame::HeaderSort : public SortHeaderClass {
public:
    explicit HeaderSort(ListFrame& frame) : SortHeaderClass(&frame), frame_(frame) {}

    void ApplySort(const QString& order) override
    {
        const auto& tabs = frame_.config_.tabs;
        // lastSort_ is the tab whose order is showing, set near the end of setTab. A list without
        // tabs has no key to fall back on and passes null.
        const files::KeyDesc* tab = tabs.empty() ? nullptr : tabs[std::size_t(frame_.lastSort_)].key;
        const files::KeyDesc* key = order.trimmed().isEmpty() ? nullptr : orderKey(order, tab);
        // When orderKey yields no key, the tab's own key is used, as for a blank order.
        frame_.list_->setKey(key ? key : tab);
    }

private:
    ListFrame& frame_;
};

namespace {
// The open copy of each single-instance window.
struct OpenCopies {
    std::map<QString, QPointer<QWidget>> byName;
};
} // namespace

// Makes the window, or returns null with GlobalResponse set to cancelled when a copy is already
// open or the operator may not enter. The error manager gets the procedure's name before the
// rights check and loses it again when the check fails.
ListFrame* ListFrame::open(data::Context& ctx, ListConfig config)
{
    // A list opened to pick a record is exempt: its caller waits for an answer, which a copy
    // opened for browsing would not give.
    if (config.singleInstance && ctx.GlobalRequest != platform::SelectRecord) {
        auto& copies = platform::World::current().part<OpenCopies>().byName;
        // The map holds QPointers, which turn null when their window is deleted, so a closed list
        // needs no entry removed. Looking up a new name adds a null entry.
        if (QWidget* open = copies[config.procedure.toLower()]) {
            bringForward(open);
            ctx.GlobalResponse = platform::RequestCancelled;
            return nullptr;
        }
    }
    errors::ErrorManager& em = *data::Library::get().errors();
    em.setProcedureName(config.procedure);
    if (config.rightsKey.isEmpty())
        config.rightsKey = config.procedure;
    // The lowest bit is the right to open the list at all; the rights of the buttons are tested
    // later through allows.
    if (config.guarded && !(rightsOn(ctx, config.rightsKey) & 1u)) {
        const accesskit::KitMessage m = accesskit::ds_KitMessage("AccessRestricted");
        em.show(m.text, m.caption, errors::Icon::Hand);
        ctx.GlobalResponse = platform::RequestCancelled;
        em.setProcedureName(QString());
        return nullptr;
    }
    // Both values are worked out before the constructor runs, because it sets GlobalRequest to 0
    // and config has been moved from by then.
    const bool single = config.singleInstance && ctx.GlobalRequest != platform::SelectRecord;
    const QString name = config.procedure.toLower();
    auto* frame = new ListFrame(ctx, std::move(config));
    if (single)
        platform::World::current().part<OpenCopies>().byName[name] = frame;
    frame->announceOpened();
    return frame;
}

void ListFrame::announceOpened()
{
    if (config_.frameEvent)
        runtime::Runtime::get().postToFrame(config_.frameEvent, true);
    announced_ = true;
}

// Reached from closeEvent and again from the destructor; announced_ lets the first call report and
// turns the second into nothing. A list whose opening was not announced reports no closing either.
void ListFrame::announceClosed()
{
    // A list outliving its world (a test's) has no frame left to tell.
    if (!announced_ || !platform::World::currentOrNull())
        return;
    announced_ = false;
    runtime::Runtime& rt = runtime::Runtime::get();
    if (config_.frameEvent)
        rt.postToFrame(config_.frameEvent, false);
    if (config_.queryEvent)
        rt.postToFrame(config_.queryEvent);
}

// The base class reads config before it is moved into config_, and relate_ looks at config_.table,
// so config_ has to stay declared ahead of relate_. The order in the body matters too: the request
// is taken first, the setup is read before its settings are applied, and the first tab is set
// before the header sort exists.
ListFrame::ListFrame(data::Context& ctx, ListConfig config)
    : Window(*data::Library::get().errors(), config.procedure, config.helpPage), ctx_(ctx),
      config_(std::move(config)), relate_(ctx.relateOf(config_.table->label()))
{
    setWindowTitle(config_.caption);
    // printRow needs the frame, so it is wrapped as an ordinary printAction; a printAction that is
    // set wins.
    if (config_.printRow && !config_.printAction)
        config_.printAction = [this] { config_.printRow(*this); };
    // The request is taken over and cleared, so a procedure started from this list does not find
    // it still pending.
    request_ = ctx_.GlobalRequest;
    ctx_.GlobalRequest = 0;
    ctx_.GlobalResponse = 0;

    // A table with a relation shares that file's buffer with the rest of the context; one without
    // gets a record of its own. buffer() hides the difference.
    if (relate_)
        relate_->open();
    else
        ownBuffer_ = config_.table->create();
    ctx_.Access.SetUp.open();
    // The setup record is the one numbered 1. When it cannot be read, the colour, scroll bar and
    // grid settings further down are skipped.
    ctx_.SET.RECORDNO = 1;
    const bool haveSetup = ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == files::Level::Benign;

    auto* layout = new QVBoxLayout(this);
    if (config_.tabs.size() > 1) {
        tabs_ = new QTabBar(this);
        for (const auto& t : config_.tabs)
            tabs_->setTabToolTip(tabs_->addTab(t.title), t.tip);
        layout->addWidget(tabs_);
    }
    if (config_.tagging.table) {
        (config_.tagging.byPosition ? ctx_.Relate.TagFilePos_ : ctx_.Relate.TagFile_).open();
        tagField_ = config_.table->field(config_.tagging.field.toStdString());
        // The tag column comes first: "*" on a tagged row.
        window::ListColumn t(QStringLiteral("T"), QString(), QString(), 2, Qt::AlignCenter);
        t.text = [this](const files::Row& row) {
            return pageTags_.count(row.record->_id) ? QStringLiteral("*") : QString();
        };
        // The tags of a page are fetched together here, so drawing a cell is a look-up in
        // pageTags_ and not a read of the tag file.
        t.pageRead = [this](const std::vector<files::Row>& rows) { readPageTags(rows); };
        // From here on the list's columns stand one further right than the configuration counts
        // them; showColumns and activateCell allow for this with lead.
        config_.columns.insert(config_.columns.begin(), t);
    }
    list_ = new window::PagedList(ctx_.connection(), *config_.table, config_.columns, this);
    list_->setErrors(data::Library::get().errors());
    if (config_.rows)
        list_->setRowSource([this] { return config_.rows(ctx_); });
    for (const auto& j : config_.joins)
        list_->addJoin(j);
    // Mouse presses on a table view reach its viewport, not the view, so the filter for clicks in
    // the tag column is set there.
    list_->table()->viewport()->installEventFilter(this);
    if (config_.rowColours)
        list_->model()->setRowColours(config_.rowColours);
    if (!config_.heading.isEmpty()) {
        auto* heading = new QLabel(config_.heading, this);
        heading->setObjectName("Heading");
        layout->addWidget(heading);
    }
    if (config_.totalsLine) {
        totals_ = new QLabel(this);
        totals_->setObjectName("Totals");
        layout->addWidget(totals_);
    }
    layout->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    auto makeButton = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    select_ = makeButton("Select", config_.selectText.isEmpty() ? tr("&Select") : config_.selectText);
    insert_ = makeButton("Insert", config_.insertText.isEmpty() ? tr("&Add") : config_.insertText);
    change_ = makeButton("Change", tr("&Change"));
    delete_ = makeButton("Delete", tr("&Delete"));
    print_ = makeButton("Print", tr("&Print"));
    if (config_.tagging.table) {
        const std::tuple<QPushButton**, const char*, QString, QString> tagButtons[] = {
            {&tag_, "Tag", tr("&Tag"), tr("Tag this item")},
            {&untag_, "Untag", tr("&Untag"), tr("Untag this item")},
            {&tagAll_, "TagAll", tr("Tag &All"), tr("Tag all items")},
            {&untagAll_, "UntagAll", tr("Unta&g All"), tr("Untag all items")},
        };
        // The slot is the address of the member, so one loop both makes the button and stores it.
        for (const auto& [slot, name, text, tip] : tagButtons) {
            *slot = makeButton(name, text);
            (*slot)->setToolTip(tip);
            (*slot)->setStatusTip(tip);
        }
        connect(tag_, &QPushButton::clicked, this, [this] { tagCurrent(true); });
        connect(untag_, &QPushButton::clicked, this, [this] { tagCurrent(false); });
        connect(tagAll_, &QPushButton::clicked, this, &ListFrame::tagAll);
        connect(untagAll_, &QPushButton::clicked, this, &ListFrame::untagAll);
    }
    if (!config_.queryFields.empty()) {
        queryButton_ = makeButton("Query", tr("&Query"));
        connect(queryButton_, &QPushButton::clicked, this, [this] {
            // The form is made at its first use. It closes when applyQuery accepts the text; a
            // refused query leaves it open for correction.
            if (!queryForm_) {
                queryForm_ = new window::QueryForm(config_.queryFields, this);
                queryForm_->setWindowFlag(Qt::Window);
                queryForm_->setStore(data::Library::get().settings(),
                                     config_.queryName.isEmpty() ? config_.procedure : config_.queryName);
                connect(queryForm_, &window::QueryForm::applied, this, [this](const QString& t) {
                    if (applyQuery(t))
                        queryForm_->close();
                });
                connect(queryForm_, &window::QueryForm::cleared, this, [this] { applyQuery(QString()); });
            }
            queryForm_->show();
            queryForm_->raise();
        });
    }
    buttons->addStretch();
    help_ = makeHelpButton();
    close_ = new QPushButton(config_.closeText, this);
    close_->setObjectName("Close");
    std::vector<QPushButton*> order{help_, close_};
    // With an accept handler the list acts as a question: an Ok button joins Close and Help, and
    // Close stands for cancel. The order of the three also sets the Tab order, which leads from
    // the rows to them.
    if (const ListConfig::Confirm& c = config_.confirm; c.accept) {
        ok_ = new QPushButton(c.okText, this);
        ok_->setObjectName("Ok");
        ok_->setDefault(true);
        order = c.helpFirst ? std::vector<QPushButton*>{help_, ok_, close_}
                            : std::vector<QPushButton*>{ok_, close_, help_};
        const std::pair<QPushButton*, QString> tips[] = {{ok_, c.okTip}, {close_, c.cancelTip}, {help_, c.helpTip}};
        for (const auto& [b, tip] : tips)
            if (!tip.isEmpty()) {
                b->setToolTip(tip);
                b->setStatusTip(tip);
            }
        connect(ok_, &QPushButton::clicked, this, &ListFrame::confirmed);
        QWidget::setTabOrder(list_->table(), order[0]);
        QWidget::setTabOrder(order[0], order[1]);
        QWidget::setTabOrder(order[1], order[2]);
    }
    for (QPushButton* b : order)
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // A list that offers no selection drops the request to pick. NoSelection keeps Select hidden
    // and stops an activated row from opening Change instead.
    if (!config_.selects && request_ == platform::SelectRecord)
        request_ = NoSelection;
    select_->setVisible(request_ == platform::SelectRecord);
    // Hiding these buttons also switches off the Insert and Delete keys, since keyPressEvent asks
    // whether they are visible.
    const bool updates = request_ != platform::ViewRecord && (!config_.form.isEmpty() || config_.prompt);
    insert_->setVisible(updates);
    change_->setVisible(updates);
    delete_->setVisible(updates);
    print_->setVisible(!config_.report.isEmpty() || config_.printAction);

    connect(insert_, &QPushButton::clicked, this, [this] { insertRecord(); });
    connect(change_, &QPushButton::clicked, this, [this] { changeRecord(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteRecord(); });
    connect(select_, &QPushButton::clicked, this, &ListFrame::selectRecord);
    connect(print_, &QPushButton::clicked, this, &ListFrame::print);
    // The mark is set before close(), so closeEvent can tell this button from the window being
    // shut in another way, for which closedResponse counts.
    connect(close_, &QPushButton::clicked, this, [this] {
        if (config_.closeAction)
            config_.closeAction();
        ctx_.GlobalResponse = platform::RequestCancelled;
        closedByButton_ = true;
        close();
    });
    // The first role that fits takes the activation: a cell handler, then Ok, then Select, then
    // Change. With an Ok button an activation that names a column does nothing; one without a
    // column (below 0) presses Ok.
    connect(list_, &window::PagedList::activated, this, [this](int column) {
        if (config_.cellActivated && column >= 0) {
            activateCell(column);
            return;
        }
        if (ok_) {
            if (column < 0 && ok_->isEnabled())
                ok_->click();
            return;
        }
        if (request_ == platform::SelectRecord)
            selectRecord();
        else if (request_ != NoSelection && change_->isVisible() && change_->isEnabled())
            changeRecord();
    });
    connect(list_, &window::PagedList::followed, this, &ListFrame::showTotals);
    connect(list_, &window::PagedList::currentChanged, this, [this] {
        applyRights();
        // The open list's query goes to the reports its frame menu starts.
        if (!config_.queryFields.empty())
            data::GLO().QBEFilter = query_.toStdString();
        if (config_.queryEvent)
            runtime::Runtime::get().postToFrame(config_.queryEvent);
    });

    if (haveSetup) {
        if (!ctx_.SET.WALLPAPER.empty()) {
            bool ok = false;
            // The colour is stored as a number in text; an entry that is not a number leaves the
            // window's colour as it is.
            const long colour = ctx_.SET.WALLPAPER.qstr().trimmed().toLong(&ok);
            if (ok)
                setColour(colour);
        }
        list_->setScrollBarShown(ctx_.SET.SETSCROLLBAR != 0);
        list_->setGridLines(ctx_.SET.SPREADSHEETSTYLE != 0);
    }

    int tab = 0;
    // The tab is stored counted from 1, as closeEvent writes it: 3 means index 2. The clamp
    // catches entries that do not fit: with four tabs, 9 gives index 3 and 0 gives index 0.
    if (!config_.tabEntry.isEmpty() && config_.tabs.size() > 1)
        if (auto* s = data::Library::get().settings())
            tab = std::clamp(s->fetchInt("Corvanta", config_.tabEntry, 1) - 1, 0, int(config_.tabs.size()) - 1);
    // A valid startTab goes before the remembered tab.
    if (config_.startTab >= 0 && config_.startTab < int(config_.tabs.size()))
        tab = config_.startTab;
    if (tabs_) {
        // The index is set before the signal is connected, so setTab runs once, by the call below.
        tabs_->setCurrentIndex(tab);
        connect(tabs_, &QTabBar::currentChanged, this, &ListFrame::setTab);
    }
    setTab(tab);
    // setTab returns at once when there are no tabs, so the totals are shown from here.
    if (config_.tabs.empty())
        showTotals();
    // A list with its own row source gets no header sort, as that sort works by giving the list
    // another key.
    if (!config_.rows) {
        sort_ = new HeaderSort(*this);
        sort_->Init(*list_, *config_.table, false, nullptr, config_.table, false, QString(), QString());
        sort_->SetAlerts();
    }
    // The rights come before the row buttons, whose rules are applied as soon as they are added.
    readRights();
    applyRights();
    for (const ListConfig::RowButton& r : config_.rowButtons) {
        auto when = r.when;
        QPushButton* b = addRowButton(r.name, r.text, r.tip, r.bit,
                                      when ? std::function<bool()>([this, when] { return when(*this); })
                                           : std::function<bool()>());
        if (auto action = r.action)
            connect(b, &QPushButton::clicked, this, [this, b, action] {
                if (b->isEnabled())
                    action(*this);
            });
    }
    // The handler also runs once now, so what depends on the current row is right before the
    // operator moves.
    if (auto selected = config_.selected) {
        connect(list_, &window::PagedList::currentChanged, this, [this, selected] { selected(*this); });
        if (tabs_)
            connect(tabs_, &QTabBar::currentChanged, this, [this, selected] { selected(*this); });
        selected(*this);
    }
}

// Closed by deleting its holder, the list has had no close event.
ListFrame::~ListFrame()
{
    announceClosed();
}

// Where the current record goes before a prompt or a caller uses it: the shared file buffer, or
// ownBuffer_ when the table has no relation.
files::Record& ListFrame::buffer()
{
    return relate_ ? relate_->file().buffer() : *ownBuffer_;
}

// Direct children only, so a button inside a widget placed on the list is not found by its name.
QPushButton* ListFrame::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName, Qt::FindDirectChildrenOnly);
}

// Made when the first extra button asks for it and put just above the bottom button row, which has
// to stay the last item of the layout. insertAboveButtons counts on the same rule.
QHBoxLayout* ListFrame::ownRow()
{
    if (!ownRow_) {
        ownRow_ = new QHBoxLayout;
        ownRow_->addStretch();
        auto* v = static_cast<QVBoxLayout*>(layout());
        v->insertLayout(v->count() - 1, ownRow_);
    }
    return ownRow_;
}

QPushButton* ListFrame::addOwnButton(const QString& objectName, const QString& text, const QString& tip)
{
    QHBoxLayout* row = ownRow();
    auto* b = new QPushButton(text, this);
    b->setObjectName(objectName);
    b->setToolTip(tip);
    // Before the row's stretch, after the buttons added so far.
    int at = 0;
    while (at < row->count() && row->itemAt(at)->widget())
        ++at;
    row->insertWidget(at, b);
    return b;
}

// Unlike addOwnButton, this ties the button to a right and a condition, which are tested again
// whenever applyRowButtons runs.
QPushButton* ListFrame::addRowButton(const QString& objectName, const QString& text, const QString& tip, int bit,
                                     std::function<bool()> when)
{
    QPushButton* b = addOwnButton(objectName, text, tip);
    rowRules_.push_back({b, bit, std::move(when), RowRule::Own});
    applyRowButtons();
    return b;
}

// Adds a further condition to a button that exists already; a name that is not found is passed
// over in silence.
void ListFrame::guardButton(const QString& objectName, int bit, std::function<bool()> when)
{
    if (QPushButton* b = button(objectName)) {
        rowRules_.push_back({b, bit, std::move(when), RowRule::Guard});
        applyRowButtons();
    }
}

void ListFrame::showWithRight(QWidget* w, int bit)
{
    rowRules_.push_back({w, bit, {}, RowRule::Shown});
    applyRowButtons();
}

// Applies the rules in the order they were added. Shown shows or hides by right alone, Own turns
// its button on and off, and Guard can just turn off. A guarded standard button therefore comes
// back through applyRights, which sets those buttons afresh before it calls here, and not through
// this method alone.
void ListFrame::applyRowButtons()
{
    for (const RowRule& r : rowRules_) {
        if (!r.widget)
            continue;
        // A bit of 0 or less means that no right is needed.
        const bool right = r.bit <= 0 || allows(r.bit);
        if (r.kind == RowRule::Shown) {
            r.widget->setVisible(right);
            continue;
        }
        const bool on = right && (!r.when || r.when());
        if (r.kind == RowRule::Own)
            r.widget->setEnabled(on);
        else if (!on)
            r.widget->setEnabled(false);
    }
}

// Adds a new record from the current one. update does not fill the buffer for an insert, so the
// row is copied there first, and CopyFlag marks the request as a copy.
void ListFrame::copyRecord()
{
    const files::Record* r = list_->current();
    if (!r)
        return;
    if (!allows(config_.insertBit)) {
        data::GLO().CopyFlag = 0;
        return;
    }
    config_.table->copy(buffer(), *r);
    data::GLO().CopyFlag = 1;
    insertRecord();
    // The request is for the form this Add opened, which has taken it by
    // now; one the Add did not open leaves none for the next insert.
    data::GLO().CopyFlag = 0;
}

// Starts another procedure for the row and waits for it. The arguments are taken by value because
// the coroutine outlives the statement that called it. calling_ holds off a second call until the
// first is back. With an after handler, refreshing the rows is left to that handler.
runtime::Task ListFrame::callForRow(QString procedure, platform::Parameters params, std::function<void()> after)
{
    if (busy_ || calling_ || !runtime::Runtime::get().hasProcedure(procedure))
        co_return;
    // The list may be deleted during the wait, so no member is touched afterwards until this
    // pointer has been asked.
    QPointer<ListFrame> self(this);
    calling_ = true;
    co_await runtime::call(procedure, ctx_, params);
    if (!self)
        co_return;
    calling_ = false;
    if (after) {
        after();
    } else {
        list_->refresh();
        list_->table()->setFocus();
    }
    applyRowButtons();
}

// Places a widget above the extra button row when there is one, otherwise above the bottom row, so
// both rows stay together at the foot.
void ListFrame::insertAboveButtons(QWidget* w)
{
    auto* v = static_cast<QVBoxLayout*>(layout());
    v->insertWidget(ownRow_ ? v->indexOf(ownRow_) : v->count() - 1, w);
}

const files::Row* ListFrame::currentRow() const
{
    return list_->empty() ? nullptr : list_->model()->row(list_->currentRow());
}

int ListFrame::currentTab() const
{
    return tabs_ ? tabs_->currentIndex() : 0;
}

// figuresDue goes out even without a totals line, so others that show figures can follow the list.
void ListFrame::showTotals()
{
    if (totals_)
        totals_->setText(config_.totalsLine(ctx_, tabs_ ? tabs_->currentIndex() : 0));
    emit figuresDue();
}

// Switches prompt, filter, columns and order to those of a tab. The sequence matters: the old
// tab's condition goes first, then the new key is set, then the new condition is applied. A filter
// text that does not parse is logged, and the tab reads without a condition of its own.
void ListFrame::setTab(int index)
{
    if (index < 0 || index >= int(config_.tabs.size()))
        return;
    if (tabs_ && config_.tabColours)
        for (int i = 0; i < tabs_->count(); ++i)
            tabs_->setTabTextColor(i, i == index ? QColor(255, 0, 0) : QColor(0, 0, 0));
    const auto& t = config_.tabs[std::size_t(index)];
    list_->setLocatorPrompt(t.locator);
    list_->setStepLocator(t.stepLocator);
    const bool hadFilter = !tabFilter_.empty();
    const files::Condition left = std::exchange(tabFilter_, {});
    if (!t.filter.isEmpty()) {
        QString error;
        if (auto e = expr::Expression::parse(t.filter, scope(), &error))
            tabFilter_ = e->condition();
        else
            qWarning("%s: tab filter: %s", qPrintable(config_.procedure), qPrintable(error));
    }
    showColumns(index);
    // The tab left takes its condition along before the new order reads: it
    // may fix the new key's first field (not quotes, on the quotes' key),
    // which only a range may do.
    if (hadFilter && (left.sql != tabFilter_.sql || left.binds != tabFilter_.binds))
        list_->setFilter(queryFilter_);
    // The highlight stays where the order allows; a new condition starts at the top.
    list_->setKey(t.key);
    if (hadFilter || !tabFilter_.empty())
        applyFilter();
    if (sort_ && index != lastSort_)
        sort_->ClearSort();
    lastSort_ = index;
    showTotals();
}

// An unguarded list gets full rights, so the bit tests further on need no special case.
void ListFrame::readRights()
{
    setRights(config_.guarded ? rightsOn(ctx_, config_.rightsKey) : accesskit::AllRights);
}

// Works out which buttons are on, in layers: first the right, a running update and the presence of
// a row, then what rowActions allows for this row, then whether the report exists, and last the
// rules of applyRowButtons. After the first layer a standard button can be turned off but not on,
// so a later step cannot bring back what an earlier one refused.
void ListFrame::applyRights()
{
    // The focus is noted first, because Qt moves it on as soon as the button that has it is
    // disabled.
    const QPointer<QWidget> had = QApplication::focusWidget();
    auto allow = [this](QPushButton* b, int bit, bool needsRow) {
        const bool right = bit <= 0 || allows(bit);
        const bool on = right && !busy_ && (!needsRow || !list_->empty());
        if (b->isEnabled() != on)
            b->setEnabled(on);
    };
    allow(insert_, config_.insertBit, false);
    allow(change_, config_.changeBit, true);
    allow(delete_, config_.deleteBit, true);
    if (config_.rowActions) {
        const ListConfig::RowActions row = config_.rowActions(list_->current());
        const std::pair<QPushButton*, bool> buttons[] = {
            {insert_, row.insert}, {change_, row.change}, {delete_, row.remove}};
        for (const auto& [b, on] : buttons)
            if (!on && b->isEnabled())
                b->setEnabled(false);
    }
    allow(select_, config_.selectBit, true);
    if (ok_)
        allow(ok_, 0, true);
    for (QPushButton* b : {tag_, untag_, tagAll_, untagAll_})
        if (b)
            allow(b, 0, true);
    // A report that is not there yet keeps its button disabled.
    const bool report =
        config_.report.isEmpty() ? bool(config_.printAction) : runtime::Runtime::get().hasProcedure(config_.report);
    allow(print_, config_.printBit, false);
    if (!report)
        print_->setEnabled(false);
    if (queryButton_)
        allow(queryButton_, 0, false);
    applyRowButtons();
    // A button that had the keys and is now off (Delete on the last row) gives
    // them to the rows, or to Add when there are none, not to whichever
    // button happens to come next.
    if (had && !had->isEnabled() && qobject_cast<QPushButton*>(had) && isAncestorOf(had)) {
        QWidget* next = list_->table();
        if (list_->empty() && insert_->isVisible() && insert_->isEnabled())
            next = insert_;
        next->setFocus(Qt::OtherFocusReason);
    }
}

runtime::Task ListFrame::insertRecord()
{
    return update(platform::InsertRecord);
}
runtime::Task ListFrame::changeRecord()
{
    return update(platform::ChangeRecord);
}
runtime::Task ListFrame::deleteRecord()
{
    return update(platform::DeleteRecord);
}

// The common path of Add, Change and Delete. The tests behind the buttons are made again here, so
// a call that did not come from a button obeys them too. After them the row is put in the buffer,
// the form or prompt is awaited, and a completed answer brings the rows up to date.
runtime::Task ListFrame::update(int request)
{
    const int bit = request == platform::InsertRecord   ? config_.insertBit
                    : request == platform::ChangeRecord ? config_.changeBit
                                                        : config_.deleteBit;
    // The guards: a missing right or view mode calls no form and says nothing.
    if (busy_ || request_ == platform::ViewRecord || (config_.form.isEmpty() && !config_.prompt) ||
        (bit > 0 && !allows(bit)))
        co_return;
    if (config_.rowActions) {
        // The current record may be null, on an empty list, and is passed on as it is, so a
        // rowActions handler must accept null.
        const ListConfig::RowActions row = config_.rowActions(list_->current());
        if (!(request == platform::InsertRecord ? row.insert : request == platform::ChangeRecord ? row.change : row.remove))
            co_return;
    }
    // insertAction replaces the form altogether: neither busy_ nor GlobalRequest is set, and the
    // rows are not refreshed from here.
    if (request == platform::InsertRecord && config_.insertAction) {
        config_.insertAction();
        co_return;
    }
    if (request != platform::InsertRecord) {
        const files::Record* r = list_->current();
        if (!r)
            co_return;
        // What the prompt gets, and what showRecord is given afterwards, is the buffer and not the
        // list's row, so the row goes there first.
        config_.table->copy(buffer(), *r);
    }
    // Holds back a second update and any callForRow until the answer is in.
    busy_ = true;
    ctx_.GlobalRequest = request;
    // The form may move through this list's records, in its current order.
    if (request != platform::DeleteRecord)
        window::offerNavigation(ctx_, list_);
    QPointer<ListFrame> self(this);
    int response = 0;
    if (config_.prompt) {
        runtime::Question prompt = config_.prompt(this, request, buffer());
        const bool done = co_await prompt;
        response = done ? platform::RequestCompleted : platform::RequestCancelled;
    } else {
        response = co_await runtime::call(config_.form, ctx_, config_.formParameters);
    }
    if (!self)
        co_return;
    // The list withdraws its offer, or the next form to open could still move through these
    // records.
    window::offerNavigation(ctx_, nullptr);
    busy_ = false;
    if (response == platform::RequestCompleted) {
        if (config_.updated)
            config_.updated(request);
        // A delete leaves no record to show, so the rows are read anew; otherwise the buffer names
        // the record to show.
        if (request == platform::DeleteRecord)
            list_->refresh();
        else
            list_->showRecord(buffer());
        showTotals();
    }
    // Cleared because closeEvent keeps a RequestCompleted it finds: a form's answer left here
    // would make closing the list look like a selection.
    ctx_.GlobalResponse = 0;
    applyRights();
}

// Passes the activated cell on in the configuration's own column count: with a tag column in
// front, column 3 becomes 2, and column 0, the tag itself, becomes -1 and is ignored. The rows are
// read again because the handler may have changed them.
void ListFrame::activateCell(int column)
{
    // The tag column is the frame's, not the list's.
    const int lead = config_.tagging.table ? 1 : 0;
    const int at = column - lead;
    const files::Row* row = currentRow();
    if (busy_ || !row || at < 0 || at >= int(config_.columns.size()) - lead)
        return;
    config_.cellActivated(*row, at);
    list_->refresh();
}

// accept has the last word: when it returns false the window stays open and nothing is answered.
void ListFrame::confirmed()
{
    if (!ok_->isEnabled() || !config_.confirm.accept())
        return;
    ctx_.GlobalResponse = platform::RequestCompleted;
    close();
}

// Hands the current row to the caller through the buffer. selecting may refuse the row, which
// keeps the list open. The completed response is set before close(), as closeEvent would otherwise
// write another one.
void ListFrame::selectRecord()
{
    const files::Record* r = list_->current();
    if (!r || !select_->isEnabled() || (config_.selecting && !config_.selecting(*r)))
        return;
    config_.table->copy(buffer(), *r);
    ctx_.GlobalResponse = platform::RequestCompleted;
    close();
}

void ListFrame::print()
{
    if (!print_->isEnabled())
        return;
    // An action goes before a configured report, which is started and not awaited.
    if (config_.printAction) {
        config_.printAction();
        return;
    }
    runtime::Runtime::get().start(config_.report);
}

// Sets the operator's query on top of the tab's filter and tells whether it was taken. A blank
// text removes the query. A text that does not parse shows its error and changes nothing. query_
// and QBEFilter take a new text after the list has accepted it, so they name the query in force.
bool ListFrame::applyQuery(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        queryFilter_ = {};
        applyFilter();
        query_.clear();
        data::GLO().QBEFilter = "";
        showTotals();
        return true;
    }
    QString error;
    auto e = expr::Expression::parse(text, scope(), &error);
    if (!e) {
        data::Library::get().errors()->show(error, errors::caption::Whoops);
        return false;
    }
    files::Condition typed = e->condition();
    typed.typed = true;
    // applyFilter reads queryFilter_, so the new condition has to be in place before the attempt;
    // the old one is kept for the way back.
    files::Condition before = std::exchange(queryFilter_, std::move(typed));
    if (!applyFilter()) {
        // Refused by the database (the list said why): the list stays as it was.
        queryFilter_ = std::move(before);
        return false;
    }
    query_ = text;
    data::GLO().QBEFilter = text.toStdString();
    showTotals();
    return true;
}

// The names an expression may use: the list's own fields, the configured globals and the joined
// tables, whose tables and field lists stand at matching positions.
expr::Scope ListFrame::scope() const
{
    expr::Scope sc{config_.table, {}, config_.globals, {}};
    for (const auto& j : config_.joins) {
        sc.joined.push_back(j.table);
        sc.joinedFields.push_back(j.fields);
    }
    return sc;
}

// Joining the two conditions here lets a tab change keep the query and a new query keep the tab's
// filter.
bool ListFrame::applyFilter()
{
    return list_->setFilter(files::Condition::both(tabFilter_, queryFilter_));
}

// Shows a tab's columns in the order it lists them. The numbers count without the tag column: with
// tagging on, {2, 0} hides the rest, then moves section 3 to place 1 and section 1 to place 2. An
// empty list leaves the columns as they stood.
void ListFrame::showColumns(int index)
{
    const std::vector<int>& shown = config_.tabs[std::size_t(index)].columns;
    if (shown.empty())
        return;
    // The tag column stands first whatever the tab shows.
    const int lead = config_.tagging.table ? 1 : 0;
    QHeaderView* h = list_->table()->horizontalHeader();
    const int n = list_->model()->columnCount();
    for (int c = lead; c < n; ++c)
        h->setSectionHidden(c, std::find(shown.begin(), shown.end(), c - lead) == shown.end());
    // moveSection works on visual places, which shift with the moves, so the place is looked up
    // anew in each pass.
    for (int pos = 0; pos < int(shown.size()); ++pos)
        h->moveSection(h->visualIndex(shown[std::size_t(pos)] + lead), pos + lead);
}

// Asks the tag file itself and not pageTags_, so the answer is what was really stored.
bool ListFrame::tagged(const files::Record& r) const
{
    if (!tagField_)
        return false;
    const files::Value v = tagField_->get(r);
    return config_.tagging.byPosition ? data::GETTAGPOS_(ctx_, config_.tagging.table, files::toText(v)) != 0
                                      : data::GETTAG_(ctx_, config_.tagging.table, files::Int32(files::toInt(v))) != 0;
}

// Fetches the tags of one page in a single request. The answers stand in the order of the rows, so
// tagged[i] belongs to rows[i]. pageTags_ keeps record ids and covers just this page, as it is
// cleared first.
void ListFrame::readPageTags(const std::vector<files::Row>& rows)
{
    pageTags_.clear();
    if (!tagField_ || rows.empty())
        return;
    std::vector<bool> tagged;
    if (config_.tagging.byPosition) {
        std::vector<std::string> positions;
        for (const files::Row& row : rows)
            positions.push_back(files::toText(tagField_->get(*row.record)));
        tagged = data::taggedAmongPos(ctx_, config_.tagging.table, positions);
    } else {
        std::vector<files::Int32> numbers;
        for (const files::Row& row : rows)
            numbers.push_back(files::Int32(files::toInt(tagField_->get(*row.record))));
        tagged = data::taggedAmong(ctx_, config_.tagging.table, numbers);
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (tagged[i])
            pageTags_.insert(rows[i].record->_id);
}

// Tags or untags the current row, by position text or by number as the configuration says.
// tagChanged runs after the write and is given the state asked for, not the one read back.
void ListFrame::tagCurrent(bool on, bool moveDown)
{
    const files::Record* r = list_->current();
    if (!r || !tagField_)
        return;
    const files::Value v = tagField_->get(*r);
    const int table = config_.tagging.table;
    if (config_.tagging.byPosition)
        on ? void(data::SETTAGPOS_(ctx_, table, files::toText(v))) : data::CLRTAGPOS_(ctx_, table, files::toText(v));
    else
        on ? void(data::SETTAG_(ctx_, table, files::Int32(files::toInt(v))))
           : data::CLRTAG_(ctx_, table, files::Int32(files::toInt(v)));
    // As stored: a tag that could not be written does not show.
    if (tagged(*r))
        pageTags_.insert(r->_id);
    else
        pageTags_.erase(r->_id);
    if (config_.tagChanged)
        if (const files::Row* row = list_->model()->row(list_->currentRow()))
            config_.tagChanged(*row, on);
    // A repaint is enough, as the mark is drawn from pageTags_, already brought up to date above.
    list_->table()->viewport()->update();
    if (moveDown)
        list_->down();
}

// Goes by the stored tag, so one set elsewhere since the page was read is reversed and not set
// again.
void ListFrame::reverseCurrent()
{
    if (const files::Record* r = list_->current())
        tagCurrent(!tagged(*r));
}

void ListFrame::tagAll()
{
    tagShown(true);
}

// Tags or untags what the list holds in three steps: read the tag values, write them in one run,
// read the rows again.
void ListFrame::tagShown(bool on)
{
    if (!tagField_)
        return;
    runtime::WaitCursor wait;
    // Every record the list holds: the keys are read first, then written in
    // one short run, so the write lock is not held while the list is read.
    files::View& v = list_->view();
    v.toStart();
    std::vector<files::Value> values;
    std::vector<files::Row> told; // for the list's own follow-up of each tag
    std::vector<files::Row> rows;
    const QString failed = on ? tr("The records could not be tagged.") : tr("The records could not be untagged.");
    do {
        // Rows come 200 at a time until an empty batch ends the loop. A failed read leaves here
        // before any tag is written.
        if (v.read(200, true, rows) != files::Status::Ok) {
            data::Library::get().errors()->show(failed, errors::caption::Whoops);
            list_->refresh();
            return;
        }
        for (files::Row& row : rows) {
            // The value is taken first, because the row may be moved away into told on the next
            // step.
            values.push_back(tagField_->get(*row.record));
            if (config_.tagChanged && config_.tagging.tellTagAll)
                told.push_back(std::move(row));
        }
    } while (!rows.empty());
    // One run of the file the list tags, so a failed write undoes them all.
    const bool byPosition = config_.tagging.byPosition;
    // Opens the run that the matching FLUSH call closes below. Both ends must name the same tag
    // file, hence the one variable for the choice.
    byPosition ? data::STREAMTAGPOS_(ctx_) : data::STREAMTAG_(ctx_);
    const int table = config_.tagging.table;
    for (const files::Value& value : values) {
        if (config_.tagging.byPosition)
            on ? void(data::SETTAGPOS_(ctx_, table, files::toText(value)))
               : data::CLRTAGPOS_(ctx_, table, files::toText(value));
        else
            on ? void(data::SETTAG_(ctx_, table, files::Int32(files::toInt(value))))
               : data::CLRTAG_(ctx_, table, files::Int32(files::toInt(value)));
    }
    for (const files::Row& row : told)
        config_.tagChanged(row, on);
    // The results of the single writes are dropped in the loop, so a failure is reported here,
    // once for the whole run.
    if (!(byPosition ? data::FLUSHTAGPOS_(ctx_) : data::FLUSHTAG_(ctx_)))
        data::Library::get().errors()->show(failed, errors::caption::Whoops);
    list_->refresh();
}

// Works in two ways: with untagAllShown just the records the list holds lose their tags; otherwise
// the call names the table alone, without regard to the filter.
void ListFrame::untagAll()
{
    if (config_.tagging.untagAllShown) {
        tagShown(false);
    } else {
        if (config_.tagging.byPosition)
            data::NEWTAGPOS_(ctx_, config_.tagging.table);
        else
            data::NEWTAG_(ctx_, config_.tagging.table);
        list_->refresh();
    }
    if (config_.untaggedAll)
        config_.untaggedAll();
}

bool ListFrame::eventFilter(QObject* o, QEvent* e)
{
    // A click in the tag column of a row reverses that row's tag.
    if (tagField_ && o == list_->table()->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        // indexAt gives the logical column, where the tag column is 0 whatever the visual order.
        const QModelIndex at = list_->table()->indexAt(m->position().toPoint());
        if (m->button() == Qt::LeftButton && at.isValid() && at.column() == 0 && list_->isEnabled()) {
            // Returning true below keeps the press from the table, so the row has to be made
            // current here before its tag is reversed.
            list_->setCurrentRow(at.row());
            reverseCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Builds the menu from the buttons, so an item is missing where its button is hidden and disabled
// where its button is off.
void ListFrame::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    // Each item acts as its button and shows that button's text.
    auto asButton = [&menu](QPushButton* b) {
        if (b && b->isVisible())
            menu.addAction(b->text(), b, &QPushButton::click)->setEnabled(b->isEnabled());
    };
    asButton(select_);
    if (config_.updatesInMenu)
        for (QPushButton* b : {insert_, change_, delete_})
            asButton(b);
    // A tagging list without configured items still offers Print. Names that match no button are
    // skipped by asButton.
    QStringList items = config_.menuItems;
    if (items.isEmpty() && tagField_)
        items << QStringLiteral("Print");
    if (!items.isEmpty() && !menu.isEmpty())
        menu.addSeparator();
    for (const QString& name : items)
        asButton(button(name));
    if (tagField_) {
        menu.addSeparator();
        // From the menu the highlight stays where it is.
        menu.addAction(tag_->text(), this, [this] { tagCurrent(true, false); })->setEnabled(tag_->isEnabled());
        menu.addAction(untag_->text(), this, [this] { tagCurrent(false, false); })->setEnabled(untag_->isEnabled());
        menu.addSeparator();
        menu.addAction(tagAll_->text(), this, &ListFrame::tagAll)->setEnabled(tagAll_->isEnabled());
        menu.addAction(untagAll_->text(), this, &ListFrame::untagAll)->setEnabled(untagAll_->isEnabled());
    }
    if (menu.isEmpty()) {
        QWidget::contextMenuEvent(e);
        return;
    }
    // The menu lives on the stack and exec waits for it, so lastMenu_ is valid during that call
    // and is cleared right after.
    lastMenu_ = &menu;
    menu.exec(e->globalPos());
    lastMenu_ = nullptr;
}

bool ListFrame::event(QEvent* e)
{
    // While an update runs the refresh is left out, so the rows do not move under the open form;
    // the rights are read either way.
    if (e->type() == QEvent::WindowActivate) {
        // What other windows and stations changed meanwhile shows when the
        // list is used again, and so do rights changed in the editor.
        if (!busy_)
            list_->refresh();
        readRights();
        applyRights();
    }
    return Window::event(e);
}

// Ctrl+F8 opens the rights editor for this list and is used up even when nothing opens. Insert and
// Delete act as their buttons and need them visible and on, so view mode cannot be passed by with
// a key. Other keys go to the base class.
void ListFrame::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F8 && (e->modifiers() & Qt::ControlModifier)) {
        // An unguarded list has no rights to edit.
        if (config_.guarded && runtime::Runtime::get().hasProcedure("Win:MySetAccess1")) {
            platform::Parameters p;
            p["handle"] = data::GLO().AppNumBuffer.APPNUM;
            p["key"] = config_.rightsKey;
            p["actions"] = config_.actions;
            // The lambda captures nothing and takes the frame and the parameters as arguments:
            // those are copied into the coroutine, while captures would go with the lambda object
            // at the end of this statement.
            [](ListFrame* self, platform::Parameters params) -> runtime::Task {
                QPointer<ListFrame> guard(self);
                co_await runtime::call("Win:MySetAccess1", self->ctx_, params);
                if (guard) {
                    guard->readRights();
                    guard->applyRights();
                }
            }(this, p);
        }
        return;
    }
    if (e->key() == Qt::Key_Insert && insert_->isVisible() && insert_->isEnabled()) {
        insertRecord();
        return;
    }
    if (e->key() == Qt::Key_Delete && delete_->isVisible() && delete_->isEnabled()) {
        deleteRecord();
        return;
    }
    Window::keyPressEvent(e);
}

QAbstractButton* ListFrame::escapeButton() const
{
    return close_;
}

// Undoes what the constructor set up. The closing hook runs first, while the files are still open,
// and the answer goes out after they are closed. The relation, tag file and SetUp are closed under
// the same conditions as they were opened, so a change on one side needs the same change on the
// other.
void ListFrame::closeEvent(QCloseEvent* e)
{
    if (config_.closing)
        config_.closing();
    if (!config_.tabEntry.isEmpty() && tabs_)
        if (auto* s = data::Library::get().settings())
            s->update("Corvanta", config_.tabEntry, tabs_->currentIndex() + 1);
    if (relate_)
        relate_->close();
    if (config_.tagging.table)
        (config_.tagging.byPosition ? ctx_.Relate.TagFilePos_ : ctx_.Relate.TagFile_).close();
    ctx_.Access.SetUp.close();
    if (sort_)
        sort_->Kill();
    leaveProcedure();
    // A selection or a confirmed list has already set RequestCompleted, which is kept. Otherwise
    // the Close button answers cancelled, and other ways of shutting the window answer
    // closedResponse.
    if (ctx_.GlobalResponse != platform::RequestCompleted)
        ctx_.GlobalResponse = closedByButton_ ? platform::RequestCancelled : config_.closedResponse;
    announceClosed();
    emit answered(ctx_.GlobalResponse);
    QWidget::closeEvent(e);
}

QWidget* ListFrame::firstEntry() const
{
    // A short list of its own with nothing in it: what can be done first,
    // Add when it may, else Close.
    if (config_.rows && list_->empty())
        return insert_->isVisible() && insert_->isEnabled() ? static_cast<QWidget*>(insert_) : close_;
    return list_->table();
}

} // namespace lists
