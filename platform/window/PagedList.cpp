/*
 * Shows a table's records a page at a time and reads more when the highlight passes the page's
 * edge. Keys, wheel, scroll bar and buttons lead to the same moves, which position reader_, read
 * forward or backward, give the model the new page and finish in setCurrentRow. After setRowSource
 * the rows come from held_ instead and reader_ is null, so the moves test source_ first. Order,
 * range, filter, drafts and joins are also kept outside the reader, because setKey builds a new
 * one from them.
 */
#include "platform/window/PagedList.h"

#include "platform/files/Changes.h"
#include "platform/picture/Picture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <tuple>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace window {

// --- PageModel -------------------------------------------------------------

PageModel::PageModel(const files::TableDesc& table, std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns))
{
    // fieldIndex_ runs parallel to columns_. A column without a field name, or with one the table
    // does not know, gets -1, and cellText then leaves it empty unless the column has its own text
    // function.
    for (const ListColumn& c : columns_) {
        const files::FieldDesc* f = c.field.isEmpty() ? nullptr : table_.field(c.field.toStdString());
        fieldIndex_.push_back(f ? f->index : -1);
    }
}

int PageModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int PageModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

// The pointer goes into rows_, so it holds only until the page is next replaced. An index off the
// page gives null, which current() passes on as "no record".
const files::Row* PageModel::row(int i) const
{
    return i >= 0 && i < int(rows_.size()) ? &rows_[std::size_t(i)] : nullptr;
}

QString PageModel::cellText(int r, int c) const
{
    const files::Row* row = this->row(r);
    if (!row || c < 0 || c >= int(columns_.size()))
        return {};
    const ListColumn& col = columns_[std::size_t(c)];
    // The column's own text function comes before its field and gets the whole row, so it can
    // combine several values.
    if (col.text)
        return col.text(*row);
    const int fi = fieldIndex_[std::size_t(c)];
    if (fi < 0)
        return {};
    const files::FieldDesc& f = table_.fieldAt(fi);
    const files::Value v = f.get(*row->record);
    // Text and numbers go to different overloads of picture::format. The result is trimmed, so
    // that blanks at either end do not shift the text within its alignment.
    if (f.isText())
        return col.picture.isEmpty()
                   ? QString::fromStdString(std::get<std::string>(v))
                   : picture::format(col.picture, QString::fromStdString(std::get<std::string>(v))).trimmed();
    const double x = files::toReal(v);
    return col.picture.isEmpty() ? picture::plainText(x) : picture::format(col.picture, x).trimmed();
}

QVariant PageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(columns_[std::size_t(index.column())].align);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case SelectedForegroundRole:
    case SelectedBackgroundRole:
        // The rule is run again for each of the four roles of a cell, so it has to be cheap. A
        // colour it leaves invalid falls through to an empty variant, and the view then keeps its
        // palette colour.
        if (colours_) {
            const RowColours rc = colours_(rows_[std::size_t(index.row())]);
            const QColor& c = role == Qt::ForegroundRole       ? rc.text
                              : role == Qt::BackgroundRole     ? rc.background
                              : role == SelectedForegroundRole ? rc.selectedText
                                                               : rc.selectedBackground;
            if (c.isValid())
                return c;
        }
        return {};
    default:
        return {};
    }
}

QVariant PageModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(columns_.size()))
        return columns_[std::size_t(section)].title;
    return {};
}

// Replaces the whole page. The reset makes the view forget its selection, so callers follow this
// with setCurrentRow.
void PageModel::setRows(std::vector<files::Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    // The columns see the new page in one call, after it is in place and before the reset ends, so
    // what they gather for it is ready when the view asks for its first cell.
    for (const ListColumn& c : columns_)
        if (c.pageRead)
            c.pageRead(rows_);
    endResetModel();
}

// --- PagedList -------------------------------------------------------------

namespace {

// A highlighted row in the colours its rule gives it (where it gives any).
class RowColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The foreground and background roles do not colour a selected row; the style paints it
        // from the palette's highlight pair, so that pair is what gets replaced here.
        if (!(option->state & QStyle::State_Selected))
            return;
        const QVariant fg = index.data(PageModel::SelectedForegroundRole);
        const QVariant bg = index.data(PageModel::SelectedBackgroundRole);
        if (fg.isValid())
            option->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
        if (bg.isValid())
            option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
    }
};

} // namespace

PagedList::PagedList(files::Connection& conn, const files::TableDesc& table, std::vector<ListColumn> columns,
                     QWidget* parent)
    : QWidget(parent), conn_(conn), table_(table), model_(new PageModel(table, std::move(columns), this)),
      view_(new QTableView(this)), bar_(new QScrollBar(Qt::Vertical, this)), buttons_(new QWidget(this)),
      prompt_(new QLabel(this)), locator_(new QLineEdit(this))
{
    view_->setObjectName("List");
    view_->setModel(model_);
    view_->setItemDelegate(new RowColourDelegate(view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line per row: a text wider than its column ends in "…", never a cut second line.
    view_->setWordWrap(false);
    // The table's own bar would cover just the rows of the page. bar_ stands for the whole file
    // instead.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    // Keys arrive at the table and wheel turns at its viewport, so eventFilter has to watch both.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    // Numbers and dates are as wide as their digits, which are wider than the average character.
    const QFontMetrics fm = view_->fontMetrics();
    // The wider of the two measures is used below. With 8 pixels a character, a column of 10
    // characters gets 10 * 8 + 12 = 92 pixels, unless its heading needs more.
    const int ch = std::max(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
    // Never narrower than its heading: a centred heading cut shows neither end.
    for (int i = 0; i < int(model_->columns().size()); ++i)
        view_->setColumnWidth(i, std::max(std::max(2, model_->columns()[std::size_t(i)].widthChars) * ch + 12,
                                          view_->horizontalHeader()->sectionSizeHint(i)));

    // The bar counts in thousandths of the way through the file, not in records, so it needs no
    // record count. estimatedPosition and jumpTo use the same scale.
    bar_->setRange(0, 1000);
    bar_->setPageStep(100);
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            down();
            break;
        case QAbstractSlider::SliderSingleStepSub:
            up();
            break;
        case QAbstractSlider::SliderPageStepAdd:
            pageDown();
            break;
        case QAbstractSlider::SliderPageStepSub:
            pageUp();
            break;
        case QAbstractSlider::SliderToMinimum:
            home();
            break;
        case QAbstractSlider::SliderToMaximum:
            end();
            break;
        default:
            break;
        }
        placeScrollBar();
    });
    connect(bar_, &QScrollBar::sliderReleased, this, [this] { jumpTo(bar_->value()); });

    // The record-navigation buttons that stand in for the scroll bar.
    auto* nav = new QHBoxLayout(buttons_);
    nav->setContentsMargins(0, 0, 0, 0);
    // Each button calls the same method as the matching key, so both behave alike at the ends of
    // the file.
    const std::tuple<const char*, const char*, void (PagedList::*)()> moves[] = {
        {"NavTop", "|<", &PagedList::home},      {"NavPageUp", "<<", &PagedList::pageUp},
        {"NavUp", "<", &PagedList::up},          {"NavDown", ">", &PagedList::down},
        {"NavPageDown", ">>", &PagedList::pageDown}, {"NavBottom", ">|", &PagedList::end},
    };
    for (const auto& [name, label, move] : moves) {
        auto* b = new QToolButton(buttons_);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(label);
        // A click must not take the keyboard focus from the list.
        b->setFocusPolicy(Qt::NoFocus);
        // The init-capture copies the pointer, as a structured binding cannot be captured by name
        // before C++20.
        connect(b, &QToolButton::clicked, this, [this, m = move] { (this->*m)(); });
        nav->addWidget(b);
    }
    nav->addStretch();
    buttons_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(prompt_);
    top->addWidget(locator_, 1);
    prompt_->hide();
    locator_->hide();
    locator_->setObjectName("Locator");
    connect(locator_, &QLineEdit::textEdited, this, &PagedList::locateText);

    auto* grid = new QHBoxLayout;
    grid->setSpacing(0);
    grid->addWidget(view_, 1);
    grid->addWidget(bar_);
    // Why the list shows no records when its file cannot be read.
    unreadable_ = new QLabel(this);
    unreadable_->setObjectName("Unreadable");
    unreadable_->setWordWrap(true);
    unreadable_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(unreadable_);
    layout->addLayout(grid, 1);
    layout->addWidget(buttons_);

    // The table has selected the clicked row by itself, but current_ and the listeners learn of it
    // only through setCurrentRow.
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) { setCurrentRow(i.row()); });
    // The row is made current first, so that a handler of activated finds the right record in
    // current(). Enter sends -1 in place of a column.
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        setCurrentRow(i.row());
        emit activated(i.column());
    });

    // What another window committed shows at once; the commits of one event
    // cost one read.
    connect(&files::Changes::get(), &files::Changes::tableChanged, this, [this](const QString& label) {
        if (shows(label.toStdString()))
            followSoon();
    });
}

// Puts the refresh off until control is back in the event loop. The flag folds further calls into
// the one already waiting.
void PagedList::followSoon()
{
    if (followPending_)
        return;
    followPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so that a change arriving during it schedules another one.
        followPending_ = false;
        if (!reader_ && !source_)
            return;
        // A window waiting for one it called shows what was saved at once
        // (a form that stays open for the next entry), but tells of its
        // highlight and figures only once it is back: the callee works on
        // the buffers and globals their followers would fill.
        if (!isEnabled()) {
            const QSignalBlocker quiet(this);
            refresh();
            // changeEvent sees this flag when the list is enabled again and goes through
            // followSoon once more, which sends the signals held back here.
            followWhenEnabled_ = true;
            return;
        }
        refresh();
        emit followed();
    });
}

void PagedList::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The event comes for disabling as well as enabling, so the new state is checked too.
    if (e->type() == QEvent::EnabledChange && isEnabled() && followWhenEnabled_) {
        followWhenEnabled_ = false;
        followSoon();
    }
}

// A joined table counts as well, because its values may stand in the columns.
bool PagedList::shows(const std::string& label) const
{
    if (label == table_.label())
        return true;
    return std::any_of(joins_.begin(), joins_.end(), [&](const Join& j) { return j.table->label() == label; });
}

PagedList::~PagedList() = default;

void PagedList::locateText(const QString& t)
{
    // The search goes to the key field after those the range holds (a vendor's rows by date).
    const std::size_t at = rangeEqual_.size();
    if (!key_ || key_->components.size() <= at)
        return;
    const files::FieldDesc& f = table_.fieldAt(key_->components[at].field);
    // The search starts from the range's fixed values, so that the typed value lands in its own
    // place in the key.
    std::vector<files::Value> prefix = rangeEqual_;
    if (t.isEmpty()) {
        home();
        return;
    }
    if (f.isText()) {
        prefix.emplace_back(t.toStdString());
    } else {
        // Read as its column shows it (a date through its picture).
        std::optional<double> n;
        for (const ListColumn& c : model_->columns())
            if (!c.picture.isEmpty() && c.field.compare(QString::fromStdString(f.name), Qt::CaseInsensitive) == 0)
                n = picture::deformat(c.picture, t);
        prefix.emplace_back(n.value_or(picture::plainNumber(t)));
    }
    locate(prefix);
}

// An empty prompt hides the entry too, and eventFilter then stops sending typed characters to it.
void PagedList::setLocatorPrompt(const QString& prompt)
{
    prompt_->setText(prompt);
    prompt_->setVisible(!prompt.isEmpty());
    locator_->setVisible(!prompt.isEmpty());
}

void PagedList::setScrollBarShown(bool on)
{
    bar_->setVisible(on);
    buttons_->setVisible(!on);
}

void PagedList::setGridLines(bool on)
{
    view_->setShowGrid(on);
}

// Counts by reading, through a View of its own, so that the position of reader_ is not disturbed.
// Returns nothing if a read fails, rather than a partial count.
std::optional<std::int64_t> PagedList::countAll()
{
    files::View counting(conn_, table_, key_);
    counting.setDrafts(drafts_);
    counting.setRange(rangeEqual_, rangeLow_, rangeHigh_);
    counting.setFilter(filter_);
    for (const Join& j : joins_)
        counting.addJoin(*j.table, *j.key, j.links, j.inner, j.fields);
    constexpr int page = 500;
    counting.setPageSize(page);
    counting.toStart();
    std::int64_t n = 0;
    std::vector<files::Row> rows;
    for (;;) {
        const files::Status st = counting.read(page, true, rows);
        if (st != files::Status::Ok) {
            reportRead(st);
            return std::nullopt;
        }
        n += std::int64_t(rows.size());
        // A short page marks the end: 1200 records come as 500, 500 and 200. Exactly 1000 take a
        // third, empty read.
        if (int(rows.size()) < page)
            return n;
    }
}

void PagedList::setKey(const files::KeyDesc* key)
{
    // A row source keeps its own order.
    if (source_)
        return;
    // The highlighted record's values for the new key are taken now, while its page is still
    // there. They let the list reopen at the same record in the new order.
    std::vector<files::Value> values;
    std::int64_t id = 0;
    if (const files::Record* r = current(); r && key) {
        for (const files::KeyComponent& c : key->components)
            values.push_back(table_.fieldAt(c.field).get(*r));
        id = r->_id;
    }
    key_ = key;
    bounds_.reset();
    // A new reader knows nothing of the old one's settings. Whatever is set on a reader elsewhere
    // has to be repeated here, or it is lost when the order changes.
    reader_ = std::make_unique<files::View>(conn_, table_, key_);
    reader_->setDrafts(drafts_);
    reader_->setRange(rangeEqual_, rangeLow_, rangeHigh_);
    reader_->setFilter(filter_);
    for (const Join& j : joins_)
        reader_->addJoin(*j.table, *j.key, j.links, j.inner, j.fields);
    // There are no values if nothing was highlighted or the new key is null, and the list then
    // starts at the top.
    if (values.empty())
        home();
    else
        fillFrom(values, id, true);
}

void PagedList::setRange(std::vector<files::Value> equal, std::optional<files::Value> low,
                         std::optional<files::Value> high)
{
    rangeEqual_ = std::move(equal);
    rangeLow_ = std::move(low);
    rangeHigh_ = std::move(high);
    bounds_.reset();
    // Before setKey has made a reader, the range is only remembered; setKey hands it over.
    if (reader_) {
        reader_->setRange(rangeEqual_, rangeLow_, rangeHigh_);
        home();
    }
}

void PagedList::setDrafts(files::Drafts d)
{
    drafts_ = d;
    bounds_.reset();
    if (reader_) {
        reader_->setDrafts(drafts_);
        home();
    }
}

bool PagedList::setFilter(files::Condition c)
{
    if (source_) {
        // Held rows are checked one by one; a condition that needs the database cannot hold for them.
        if (!c.sql.empty())
            return false;
        filter_ = std::move(c);
        readSource();
        showHeld(0, 0);
        return true;
    }
    // The new condition is tried by reading a page with it. The old one is kept until that has
    // worked.
    files::Condition before = std::move(filter_);
    filter_ = std::move(c);
    bounds_.reset();
    if (!reader_)
        return true;
    reader_->setFilter(filter_);
    // read() only ever sets this flag, so it must be cleared before the attempt.
    refused_ = false;
    home();
    if (!refused_)
        return true;
    // The failed home() returned before replacing the page, so the rows on show still belong to
    // the old filter; only the reader has to be put back.
    filter_ = std::move(before);
    reader_->setFilter(filter_);
    return false;
}

void PagedList::addJoin(Join j)
{
    // The reader takes the join first, because j is moved from in the next step.
    if (reader_)
        reader_->addJoin(*j.table, *j.key, j.links, j.inner, j.fields);
    joins_.push_back(std::move(j));
    bounds_.reset();
    if (reader_)
        refresh();
}

// asked_ is the wish that sizeHint turns into a height, while rows_ is the page size in use.
// fitPage later sets rows_ to what the view really has room for.
void PagedList::setRowsShown(int n)
{
    asked_ = std::max(1, n);
    updateGeometry();
    pageOf(asked_);
}

void PagedList::pageOf(int n)
{
    n = std::max(1, n);
    // fitPage calls this at each resize, and without this check each of them would read the page
    // again.
    if (n == rows_)
        return;
    rows_ = n;
    if (reader_ || source_)
        refresh();
}

// The record belongs to the model's page. Copy what you need from it before a move or refresh, as
// these replace the page.
const files::Record* PagedList::current() const
{
    const files::Row* r = model_->row(current_);
    return r ? r->record.get() : nullptr;
}

// The common last step of the moves. The row is clamped to the page, so row 9 of a page of 5
// becomes row 4, and an empty page gives -1. The signal goes out even if the number is unchanged,
// because another record may now stand in that row.
void PagedList::setCurrentRow(int row)
{
    const int n = model_->rowCount();
    current_ = n == 0 ? -1 : std::clamp(row, 0, n - 1);
    if (current_ >= 0)
        view_->selectRow(current_);
    else
        view_->clearSelection();
    placeScrollBar();
    emit currentChanged();
}

// The moves read through here. On failure the error is reported, out is emptied and the caller
// returns, leaving the old page on show.
bool PagedList::read(int n, bool forward, std::vector<files::Row>& out)
{
    const files::Status st = reader_->read(n, forward, out);
    if (st == files::Status::Ok) {
        unreadable_->hide();
        return true;
    }
    out.clear();
    refused_ = true;
    reportRead(st);
    return false;
}

void PagedList::reportRead(files::Status st)
{
    const files::FileError e{st,
                             table_.label(),
                             {},
                             conn_.lastError(),
                             conn_.inTransaction(),
                             files::Operation::Other,
                             conn_.lastCode()};
    const QString text = QString::fromStdString(files::errorText(e));
    // The list stays, saying why; every later read (a page moved, the window
    // activated again) would fail the same way, and is not told again.
    unreadable_->setText(QStringLiteral("The records cannot be read: %1").arg(text));
    // The label appears only if the list is empty. Rows from an earlier read stay visible without
    // it.
    unreadable_->setVisible(model_->rowCount() == 0);
    if (reported_.contains(text))
        return;
    reported_ << text;
    if (errors_)
        errors_->fileError(e);
}

// Fills a page beginning at the given place and highlights the record found there. If fewer rows
// follow than fit, the page is completed with rows from before it.
void PagedList::fillFrom(const std::vector<files::Value>& values, std::int64_t id, bool before)
{
    if (!reader_)
        return;
    reader_->setPosition(values, before, id);
    std::vector<files::Row> page;
    if (!read(rows_, true, page))
        return;
    if (int(page.size()) < rows_) {
        // Near the end: fill the page from before its first row.
        std::vector<files::Row> more;
        // Nothing lies after the wanted place, so the last page of the file is shown.
        if (page.empty())
            reader_->toEnd();
        else
            reader_->setPosition(*page.front().record, true);
        // With 10 rows to a page and 3 found, 7 more are read backward. The found record then
        // stands at row 7, which is the value of shift.
        if (!read(rows_ - int(page.size()), false, more))
            return;
        const int shift = int(more.size());
        std::vector<files::Row> all;
        // A backward read delivers the nearest row first, so its rows go in reversed.
        for (auto it = more.rbegin(); it != more.rend(); ++it)
            all.push_back(std::move(*it));
        for (auto& r : page)
            all.push_back(std::move(r));
        // False if the forward read found nothing. All rows then come from before the wanted
        // place, and the last one is highlighted as the closest.
        const bool hadPage = !all.empty() && shift < int(all.size());
        model_->setRows(std::move(all));
        setCurrentRow(hadPage ? shift : model_->rowCount() - 1);
        return;
    }
    model_->setRows(std::move(page));
    setCurrentRow(0);
}

void PagedList::home()
{
    if (source_) {
        showHeld(0, 0);
        return;
    }
    if (!reader_)
        return;
    reader_->toStart();
    std::vector<files::Row> page;
    if (!read(rows_, true, page))
        return;
    model_->setRows(std::move(page));
    setCurrentRow(0);
}

void PagedList::end()
{
    if (source_) {
        // With no held rows this passes -1, which placeHeld clamps.
        placeHeld(int(held_.size()) - 1);
        return;
    }
    if (!reader_)
        return;
    reader_->toEnd();
    std::vector<files::Row> back;
    if (!read(rows_, false, back))
        return;
    // The rows were read from the end of the file backward and are turned round into key order.
    std::reverse(back.begin(), back.end());
    model_->setRows(std::move(back));
    setCurrentRow(model_->rowCount() - 1);
}

void PagedList::down()
{
    if (source_) {
        placeHeld(heldIndex() + 1);
        return;
    }
    auto& rows = model_->rows();
    // An empty page also stands for a list that has no reader yet, so this check must come before
    // reader_ is used.
    if (rows.empty())
        return;
    if (current_ < int(rows.size()) - 1) {
        setCurrentRow(current_ + 1);
        return;
    }
    // The reader is positioned anew from the row at the edge, since other calls may have moved it
    // since the last read.
    reader_->setPosition(*rows.back().record, false);
    std::vector<files::Row> next;
    if (!read(1, true, next))
        return;
    if (next.empty())
        return;
    std::vector<files::Row> page;
    // A full page gives up its first row to make room for the new one; a page with space left just
    // grows. The rows are moved out of the model only after the read has succeeded, so a failure
    // leaves them whole.
    for (std::size_t i = rows.size() >= std::size_t(rows_) ? 1 : 0; i < rows.size(); ++i)
        page.push_back(std::move(rows[i]));
    page.push_back(std::move(next.front()));
    model_->setRows(std::move(page));
    setCurrentRow(model_->rowCount() - 1);
}

void PagedList::up()
{
    if (source_) {
        placeHeld(std::max(0, heldIndex() - 1));
        return;
    }
    auto& rows = model_->rows();
    if (rows.empty())
        return;
    if (current_ > 0) {
        setCurrentRow(current_ - 1);
        return;
    }
    reader_->setPosition(*rows.front().record, true);
    std::vector<files::Row> prev;
    if (!read(1, false, prev))
        return;
    if (prev.empty())
        return;
    std::vector<files::Row> page;
    page.push_back(std::move(prev.front()));
    // The new row takes one place, so with 10 rows to a page at most 9 old ones stay and the last
    // drops off.
    const std::size_t keep = std::min(rows.size(), std::size_t(rows_ - 1));
    for (std::size_t i = 0; i < keep; ++i)
        page.push_back(std::move(rows[i]));
    model_->setRows(std::move(page));
    setCurrentRow(0);
}

void PagedList::pageDown()
{
    if (source_) {
        const int n = int(held_.size());
        // The last page stays full: with 25 rows and 10 to a page, first goes 0, 10, 15. When it
        // can go no further, rows_ is passed as the row, which setCurrentRow clamps to the last
        // one.
        const int first = std::min(heldFirst_ + rows_, std::max(0, n - rows_));
        showHeld(first, first == heldFirst_ ? rows_ : current_);
        return;
    }
    auto& rows = model_->rows();
    if (rows.empty())
        return;
    reader_->setPosition(*rows.back().record, false);
    std::vector<files::Row> next;
    if (!read(rows_, true, next))
        return;
    // The page already ends with the file, so only the highlight moves, to the last row.
    if (next.empty()) {
        setCurrentRow(int(rows.size()) - 1);
        return;
    }
    const int at = current_;
    std::vector<files::Row> all;
    for (auto& r : rows)
        all.push_back(std::move(r));
    for (auto& r : next)
        all.push_back(std::move(r));
    // The page is made of the last rows_ of old and new rows together. If 4 new ones come for a
    // page of 10, the last 6 old ones stay above them.
    std::vector<files::Row> page(std::make_move_iterator(all.end() - std::min<std::ptrdiff_t>(rows_, all.size())),
                                 std::make_move_iterator(all.end()));
    // After a full page the highlight keeps its place on the screen; a short one means the end was
    // reached, and the last row is highlighted.
    const bool full = int(next.size()) == rows_;
    model_->setRows(std::move(page));
    setCurrentRow(full ? at : model_->rowCount() - 1);
}

void PagedList::pageUp()
{
    if (source_) {
        const int first = std::max(0, heldFirst_ - rows_);
        showHeld(first, first == heldFirst_ ? 0 : current_);
        return;
    }
    auto& rows = model_->rows();
    if (rows.empty())
        return;
    reader_->setPosition(*rows.front().record, true);
    std::vector<files::Row> prev;
    if (!read(rows_, false, prev))
        return;
    if (prev.empty()) {
        setCurrentRow(0);
        return;
    }
    const int at = current_;
    std::vector<files::Row> all;
    for (auto it = prev.rbegin(); it != prev.rend(); ++it)
        all.push_back(std::move(*it));
    for (auto& r : rows)
        all.push_back(std::move(r));
    // The rows read are in front, so cutting the tail keeps them and drops the old rows that no
    // longer fit.
    all.resize(std::min<std::size_t>(all.size(), std::size_t(rows_)));
    const bool full = int(prev.size()) == rows_;
    model_->setRows(std::move(all));
    setCurrentRow(full ? at : 0);
}

// Returns whether the highlight ended on another record. It is false at either end of the file,
// for an unknown code and for an empty list.
bool PagedList::navigate(int vcr)
{
    const files::Record* was = current();
    // The id is copied, because the move may replace the page that was points into.
    const std::int64_t id = was ? was->_id : 0;
    switch (vcr) {
    case VCRForward:
        down();
        break;
    case VCRBackward:
        up();
        break;
    case VCRPageForward:
        pageDown();
        break;
    case VCRPageBackward:
        pageUp();
        break;
    case VCRFirst:
        home();
        break;
    case VCRLast:
        end();
        break;
    default:
        return false;
    }
    const files::Record* now = current();
    return now && now->_id != id;
}

void PagedList::locate(const std::vector<files::Value>& prefix)
{
    // Held rows are in no key's order, so no key value finds a place among them.
    if (source_)
        return;
    // The prefix may hold fewer values than the key has components. If nothing follows its place,
    // fillFrom shows the end of the file.
    fillFrom(prefix, 0, true);
}

void PagedList::showRecord(const files::Record& r)
{
    if (source_) {
        // The old place and the id are taken before readSource replaces the rows. If the record is
        // gone, the highlight stays at the same place in the list.
        const int at = heldIndex();
        const std::int64_t id = r._id;
        readSource();
        const auto it =
            std::find_if(held_.begin(), held_.end(), [id](const files::Row& row) { return row.record->_id == id; });
        placeHeld(it != held_.end() ? int(it - held_.begin()) : std::max(0, at));
        return;
    }
    // Without a key, the id alone gives the place.
    if (!key_) {
        fillFrom({}, r._id, true);
        return;
    }
    std::vector<files::Value> values;
    for (const files::KeyComponent& c : key_->components)
        values.push_back(table_.fieldAt(c.field).get(r));
    fillFrom(values, r._id, true);
}

void PagedList::refresh()
{
    if (source_) {
        // The highlighted row where it stood on the page, when it is still there.
        const int shownAt = current_;
        const files::Record* r = current();
        const std::int64_t id = r ? r->_id : 0;
        const int at = std::max(0, heldIndex());
        readSource();
        const auto it =
            std::find_if(held_.begin(), held_.end(), [id](const files::Row& row) { return row.record->_id == id; });
        const int index = it != held_.end() ? int(it - held_.begin()) : at;
        heldFirst_ = index - std::max(0, shownAt);
        placeHeld(index);
        return;
    }
    bounds_.reset();
    if (const files::Record* r = current()) {
        // A copy is used, because the reads that follow replace the page r points into.
        files::RecordPtr keep = table_.create();
        table_.copy(*keep, *r);
        const int at = current_;
        showRecord(*keep);
        // Keep the highlighted row where it stood when the page allows it.
        if (at > 0 && current_ == 0 && model_->rowCount() > 0) {
            reader_->setPosition(*model_->rows().front().record, true);
            std::vector<files::Row> before;
            if (!read(at, false, before))
                return;
            if (!before.empty()) {
                std::vector<files::Row> all;
                for (auto it = before.rbegin(); it != before.rend(); ++it)
                    all.push_back(std::move(*it));
                for (auto& row : model_->rows())
                    all.push_back(std::move(row));
                all.resize(std::min<std::size_t>(all.size(), std::size_t(rows_)));
                model_->setRows(std::move(all));
                setCurrentRow(int(before.size()));
            }
        }
        return;
    }
    home();
}

// The first and last key values, read once per order, range, filter or
// refresh rather than at every move of the highlight.
const PagedList::Bounds& PagedList::bounds() const
{
    // The setters that change which records are listed reset bounds_, and the next call here reads
    // both ends again.
    if (!bounds_)
        bounds_ = Bounds{boundsKey(false), boundsKey(true)};
    return *bounds_;
}

// Reads one record from the chosen end through a separate View, so that reader_ keeps its
// position. An empty result tells the callers there is nothing to measure against.
std::vector<files::Value> PagedList::boundsKey(bool last) const
{
    std::vector<files::Value> v;
    if (!key_ || !reader_)
        return v;
    files::View probe(conn_, table_, key_);
    probe.setRange(rangeEqual_, rangeLow_, rangeHigh_);
    if (last)
        probe.toEnd();
    std::vector<files::Row> one;
    probe.read(1, !last, one);
    if (!one.empty())
        v = probe.keyValues(*one.front().record);
    return v;
}

namespace {
// A number that orders texts by their first characters, for estimates only.
double textScale(const std::string& s)
{
    const QString up = QString::fromStdString(s).toUpper();
    double x = 0, w = 1;
    for (int i = 0; i < 4; ++i) {
        w /= 65536.0;
        x += (i < up.size() ? up[i].unicode() : 0) * w;
    }
    return x;
}

// The way back from textScale: each step shifts one character in front of the point and takes it
// off. Halfway between "A" (65) and "C" (67) lies 66, which gives "B".
std::string fromScale(double x)
{
    QString s;
    for (int i = 0; i < 4; ++i) {
        x *= 65536.0;
        const int c = int(std::floor(x));
        x -= c;
        // textScale fills with zeros after the last character, so a zero ends the text.
        if (c <= 0)
            break;
        s += QChar(char16_t(c));
    }
    return s.toStdString();
}

double scale(const files::Value& v)
{
    if (auto s = std::get_if<std::string>(&v))
        return textScale(*s);
    return files::toReal(v);
}
} // namespace

int PagedList::estimatedPosition() const
{
    // Held rows can be counted, so this place is exact: index 2 of 5 rows gives 2 * 1000 / 4 =
    // 500. Fewer than two rows would make the divisor zero or wrap it round.
    if (source_)
        return held_.size() < 2 ? 0 : int(std::lround(std::max(0, heldIndex()) * 1000.0 / double(held_.size() - 1)));
    const files::Record* r = current();
    if (!r || !key_ || key_->components.empty())
        return 0;
    const auto& [lo, hi] = bounds();
    if (lo.empty() || hi.empty())
        return 0;
    // Only the key's first component is measured, assuming values spread evenly between the ends.
    // In an ascending key from 100 to 300, the value 150 gives 250.
    const double a = scale(lo[0]), b = scale(hi[0]);
    const double x = scale(table_.fieldAt(key_->components[0].field).get(*r));
    // Both ends are equal if the first component is the same throughout, as when the range fixes
    // it. There is then no span to divide by.
    if (b == a)
        return 0;
    double f = (x - a) / (b - a);
    if (key_->components[0].descending)
        f = 1 - f;
    // The clamp keeps the result between 0 and 1000 even if the record lies outside the cached
    // ends.
    return int(std::lround(std::clamp(f, 0.0, 1.0) * 1000));
}

void PagedList::placeScrollBar()
{
    // A hidden bar is left alone, which also saves the reads that bounds() may need at each move.
    if (placing_ || !bar_->isVisible())
        return;
    placing_ = true;
    const QSignalBlocker block(bar_);
    bar_->setValue(estimatedPosition());
    placing_ = false;
}

void PagedList::jumpTo(int permille)
{
    if (source_) {
        // 500 among 11 rows gives index 5. The size is raised to at least 1 before subtracting,
        // since an empty list would otherwise wrap the unsigned value round.
        placeHeld(int(std::lround(std::clamp(permille, 0, 1000) / 1000.0 * double(std::max<std::size_t>(held_.size(), 1) - 1))));
        return;
    }
    // The two ends go to the real first and last record instead of an estimate. Without a key
    // there is no value to estimate from, so the list starts at the top.
    if (permille <= 0 || !key_ || key_->components.empty()) {
        home();
        return;
    }
    if (permille >= 1000) {
        end();
        return;
    }
    const auto& [lo, hi] = bounds();
    if (lo.empty() || hi.empty())
        return;
    double f = permille / 1000.0;
    if (key_->components[0].descending)
        f = 1 - f;
    const double a = scale(lo[0]), b = scale(hi[0]);
    const double x = a + (b - a) * f;
    // The value searched for must have the type of the key's component, so a text key gets its
    // number turned back into characters.
    if (std::holds_alternative<std::string>(lo[0]))
        locate({files::Value(fromScale(x))});
    else
        locate({files::Value(x)});
}

// Switches the list over to rows supplied by the caller. The source is run at once, so it must be
// callable by now, and setKey has no effect from here on.
void PagedList::setRowSource(RowSource source)
{
    source_ = std::move(source);
    reader_.reset();
    key_ = nullptr;
    readSource();
    showHeld(0, 0);
}

// Replaces held_ but leaves the page on show untouched, so each caller follows it with showHeld or
// placeHeld.
void PagedList::readSource()
{
    held_ = source_();
    if (filter_.check)
        held_.erase(std::remove_if(held_.begin(), held_.end(), [this](const files::Row& r) { return !filter_.check(r); }),
                    held_.end());
}

// The page from `first` (kept inside the rows), `current` highlighted on it.
void PagedList::showHeld(int first, int current)
{
    const int n = int(held_.size());
    // With 25 rows and 10 to a page, a first of 20 becomes 15, so the page stays full. If there
    // are fewer rows than fit, it is 0.
    heldFirst_ = std::clamp(first, 0, std::max(0, n - rows_));
    std::vector<files::Row> page;
    for (int i = heldFirst_; i < std::min(n, heldFirst_ + rows_); ++i) {
        // The page gets copies, so that held_ keeps its own records when the page is replaced.
        files::Row row;
        row.record = table_.create();
        table_.copy(*row.record, *held_[std::size_t(i)].record);
        page.push_back(std::move(row));
    }
    model_->setRows(std::move(page));
    setCurrentRow(current);
}

// Highlights the row at `index`, moving the page only as far as it must.
void PagedList::placeHeld(int index)
{
    const int n = int(held_.size());
    index = std::clamp(index, 0, std::max(0, n - 1));
    // With the page starting at 5 and holding 10 rows, index 15 moves the start to 6 and is
    // highlighted on the last line. An index already on the page leaves the start as it is.
    int first = heldFirst_;
    if (index < first)
        first = index;
    else if (index >= first + rows_)
        first = index - rows_ + 1;
    first = std::clamp(first, 0, std::max(0, n - rows_));
    showHeld(first, index - first);
}

bool PagedList::eventFilter(QObject* o, QEvent* e)
{
    // The rows' own area is sized after the list is (its heading, its
    // scroll bar and its locator take their room later, some without an
    // event of their own): the page follows it, not the list.
    if ((o == view_->viewport() || o == view_) && e->type() == QEvent::Resize)
        fitPage();
    if (o == view_->viewport() && e->type() == QEvent::Wheel) {
        // A wheel notch is 120 units and moves the highlight three rows. The event is kept from
        // the table, which would scroll just within its page.
        const int steps = static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
        for (int i = 0; i < std::abs(steps) * 3; ++i)
            steps < 0 ? down() : up();
        return true;
    }
    if (o == view_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The movement keys are taken before the table sees them, as its own handling ends at the
        // edge of the page.
        switch (k->key()) {
        case Qt::Key_Down:
            down();
            return true;
        case Qt::Key_Up:
            up();
            return true;
        case Qt::Key_PageDown:
            pageDown();
            return true;
        case Qt::Key_PageUp:
            pageUp();
            return true;
        case Qt::Key_Home:
            home();
            return true;
        case Qt::Key_End:
            end();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // -1 says that no particular column was chosen.
            emit activated(-1);
            return true;
        case Qt::Key_Backspace:
            // The focus stays on the table, so editing the locator has to be passed on from here.
            // Its textEdited signal starts the search in locateText.
            if (locator_->isVisible() && !locator_->text().isEmpty()) {
                locator_->backspace();
                emit locator_->textEdited(locator_->text());
                return true;
            }
            break;
        // Combinations with Control or Alt are let through, so that shortcuts are not mistaken for
        // typed text.
        default:
            // Typing into the list goes to its locator.
            if (locator_->isVisible() && !k->text().isEmpty() && k->text()[0].isPrint() &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                locator_->insert(k->text());
                emit locator_->textEdited(locator_->text());
                return true;
            }
            // A step locator has no entry: each character typed moves on its own.
            if (stepLocator_ && !locator_->isVisible() && !k->text().isEmpty() && k->text()[0].isPrint() &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // Only the new character is passed, so typing "s" and then "m" searches for "m",
                // not for "sm".
                locateText(k->text());
                return true;
            }
            break;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Takes the layout's hint and swaps the table's share of it for the room its columns and rows
// need.
QSize PagedList::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    int columns = 2 * view_->frameWidth();
    for (int i = 0; i < model_->columnCount(); ++i)
        if (!view_->isColumnHidden(i))
            columns += view_->columnWidth(i);
    // The width only grows: with 400 pixels of columns and a table hint of 256, 144 are added. The
    // height is set to the asked number of rows, whether that is more or less than the hint.
    const int extra = columns - view_->sizeHint().width();
    if (extra > 0)
        hint.setWidth(hint.width() + extra);
    // Tall enough for the page asked for.
    const int rows = view_->horizontalHeader()->sizeHint().height() + 2 * view_->frameWidth() +
                     asked_ * std::max(1, view_->verticalHeader()->defaultSectionSize());
    hint.setHeight(hint.height() + rows - view_->sizeHint().height());
    return hint;
}

// A row that is only partly visible is not counted: a height of 310 with rows of 30 gives 10. The
// lower limit of 1 keeps the division valid.
int PagedList::rowsFitting() const
{
    return view_->viewport()->height() / std::max(1, view_->verticalHeader()->defaultSectionSize());
}

void PagedList::fitPage()
{
    auto fit = [this] {
        // Before the layout has run the view may have no height. The page size is then left as it
        // is, instead of shrinking to one row and reading again.
        if (const int n = rowsFitting(); n > 0)
            pageOf(n);
    };
    fit();
    if (fitPending_)
        return;
    // A second fit runs once the pending layout work is done, and one is enough however many
    // resizes come before it. If the room has not changed, pageOf returns without reading.
    fitPending_ = true;
    QTimer::singleShot(0, this, [this, fit] {
        fitPending_ = false;
        fit();
    });
}

void PagedList::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    fitPage();
}

} // namespace window
