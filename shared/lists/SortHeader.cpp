/*
 * Lets clicks on column headers sort a paged list, by several columns if wanted, and can keep the
 * sort between openings. Init puts a model with writable texts under the header and an event
 * filter on its viewport. A press shows the cell sunken; a release over it updates QUEUELISTSORT,
 * marks the titles and passes an order text to ApplySort, and orderKey can turn such a text into a
 * key. QUEUELISTHEADER holds the unmarked titles the marks are built on. Kill has to run while the
 * list still exists, since it saves the sort and gives the header its old model back.
 */
#include "shared/lists/SortHeader.h"

#include "data/Library.h"
#include "platform/files/Order.h"
#include "platform/window/PagedList.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>
#include <cstdlib>

namespace lists {

namespace {

// The list's rows give their headers from the column titles, which cannot be
// changed; the header reads them through this model, whose texts can.
class HeaderTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Sections without a text of their own fall through to the rows' titles, and roles other than
    // the display text always do.
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            if (auto it = texts_.find(section); it != texts_.end())
                return *it;
        return QIdentityProxyModel::headerData(section, o, role);
    }
    // Keeps only horizontal display texts of existing sections. The signal makes the header
    // repaint; the source model is not written.
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return false;
        texts_[section] = value.toString();
        emit headerDataChanged(o, section, section);
        return true;
    }

private:
    QMap<int, QString> texts_;
};

// Drawn over the pressed header cell while the button is held in it: the
// section sunken and its text a pixel to the right, as a pressed button looks.
class PressedCell : public QWidget {
public:
    // A child of the viewport, so the coordinates from cellRect fit directly. It ignores the
    // mouse, which leaves moves and the release to the viewport, where the event filter sits.
    explicit PressedCell(QHeaderView* header) : QWidget(header->viewport()), header_(header)
    {
        setObjectName("SortHeaderPressed");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    int section = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionHeader opt;
        opt.initFrom(header_);
        opt.rect = rect();
        opt.section = section;
        opt.orientation = Qt::Horizontal;
        opt.state |= QStyle::State_Sunken;
        opt.text = header_->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant align = header_->model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole);
        opt.textAlignment = align.isValid() ? Qt::Alignment(align.toInt()) : header_->defaultAlignment();
        QPainter p(this);
        p.setFont(header_->font());
        header_->style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, header_);
        opt.rect.translate(1, 0);
        header_->style()->drawControl(QStyle::CE_HeaderLabel, &opt, &p, header_);
    }

private:
    QHeaderView* header_;
};

// The sign of PREVLISTSORTCOLUMN carries the direction: {3, -3} is column 3 descending, {3, 3}
// ascending.
bool descending(const SortHeaderClass::SortEntry& e)
{
    return e.PREVLISTSORTCOLUMN < 0 && -e.PREVLISTSORTCOLUMN == e.LISTSORTCOLUMN;
}

// Prefix CUS and field Name give CUS:NAME. Upper case lets restoreSort compare a saved name with
// columnName by plain equality.
QString fieldLabel(const files::TableDesc& table, const files::FieldDesc& f)
{
    return QString::fromStdString(table.prefix() + ":" + f.name).toUpper();
}

// The registry roots, which a settings name may give as a number.
bool isRegistryRoot(const QString& name)
{
    bool ok = false;
    const qulonglong n = name.trimmed().toULongLong(&ok);
    return ok && n >= 2147483648ull && n <= 2147483654ull;
}

} // namespace

SortHeaderClass::SortHeaderClass(QObject* parent) : QObject(parent) {}

SortHeaderClass::~SortHeaderClass() = default;

QHeaderView* SortHeaderClass::header() const
{
    return list_ ? list_->table()->horizontalHeader() : nullptr;
}

int SortHeaderClass::columnCount() const
{
    return list_ ? int(list_->model()->columns().size()) : 0;
}

// Columns count from 1, so list columns and header sections are at column - 1. Field indexes start
// at 0, hence a negative result marks a column without a field to sort by: column 4, if computed,
// gives -4.
int SortHeaderClass::fieldNo(int column) const
{
    const window::ListColumn& c = list_->model()->columns()[std::size_t(column - 1)];
    const files::FieldDesc* f = c.field.isEmpty() || c.text ? nullptr : rows_->field(c.field.toStdString());
    // A computed column shows no field; its own number keeps it apart from the others.
    return f ? f->index : -column;
}

// An empty name marks a column as unsortable, because ColumnInView turns it down. It comes back
// for a number out of range, a column without a field and one not recorded in QUEUELISTHEADER.
QString SortHeaderClass::columnName(int column) const
{
    if (column < 1 || column > columnCount())
        return {};
    const int no = fieldNo(column);
    const bool known = std::any_of(QUEUELISTHEADER.begin(), QUEUELISTHEADER.end(),
                                   [no](const HeaderEntry& h) { return h.FIELDNO == no; });
    if (!known || no < 0)
        return {};
    return fieldLabel(*rows_, rows_->fieldAt(no));
}

// SortFieldText would take an empty picture for text; @n keeps a numeric field from being wrapped
// in UPPER.
QString SortHeaderClass::columnPicture(int column) const
{
    const QString picture = list_->model()->columns()[std::size_t(column - 1)].picture;
    // A number shown without a picture is still a number.
    const int no = fieldNo(column);
    if (picture.isEmpty() && no >= 0 && !rows_->fieldAt(no).isText())
        return QStringLiteral("@n");
    return picture;
}

QString SortHeaderClass::headerText(int column) const
{
    return header()->model()->headerData(column - 1, Qt::Horizontal, Qt::DisplayRole).toString();
}

void SortHeaderClass::setHeaderText(int column, const QString& text)
{
    header()->model()->setHeaderData(column - 1, Qt::Horizontal, text, Qt::DisplayRole);
}

QRect SortHeaderClass::cellRect(int column) const
{
    QHeaderView* h = header();
    return QRect(h->sectionViewportPosition(column - 1), 0, h->sectionSize(column - 1), h->viewport()->height());
}

// Where the header starts resizing a column rather than taking a click.
bool SortHeaderClass::onResizeBorder(int x) const
{
    // Close to its left edge a section shares the border of the visible section before it; close
    // to its right edge the border is its own. With left 100, width 80 and grip 4, x from 100 to
    // 103 means the previous section and 177 to 179 this one. The first visible section has no
    // border on its left, and one that is not Interactive cannot be resized, so a press there
    // counts as a click.
    QHeaderView* h = header();
    const int visual = h->visualIndexAt(x);
    if (visual < 0)
        return false;
    const int logical = h->logicalIndex(visual);
    const int left = h->sectionViewportPosition(logical);
    const int grip = h->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, h);
    int border = -1;
    if (x < left + grip) {
        for (int v = visual - 1; v >= 0 && border < 0; --v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                border = h->logicalIndex(v);
    } else if (x > left + h->sectionSize(logical) - grip) {
        border = logical;
    }
    return border >= 0 && h->sectionResizeMode(border) == QHeaderView::Interactive;
}

void SortHeaderClass::Init(window::PagedList& list, const files::TableDesc& rows, bool noRestore,
                           const files::KeyDesc* key, const files::TableDesc* view, bool noRestore2,
                           const QString& procedureName, const QString& iniFileName)
{
    // A second Init is ignored until Kill clears REGIONCONTROL.
    if (REGIONCONTROL)
        return;
    list_ = &list;
    rows_ = &rows;
    QHeaderView* h = header();
    if (!dynamic_cast<HeaderTexts*>(h->model())) {
        auto* texts = new HeaderTexts(h);
        texts->setSourceModel(list.model());
        // The header gets a selection model of its own with the new model, so the table's
        // selection has to be mirrored into it. The connection has texts as its context and ends
        // when that model is deleted.
        h->setModel(texts);
        headerTexts_ = texts;
        // The header draws the columns of the highlighted row as it did on the list's own model.
        QItemSelectionModel* highlight = list.table()->selectionModel();
        auto mirror = [h, highlight, texts] {
            h->selectionModel()->select(texts->mapSelectionFromSource(highlight->selection()),
                                        QItemSelectionModel::ClearAndSelect);
        };
        connect(highlight, &QItemSelectionModel::selectionChanged, texts, mirror);
        mirror();
    }
    REGIONCONTROL = new PressedCell(h);
    QUEUELISTHEADER.clear();
    QUEUELISTSORT.clear();
    FORCECHANGESIGNORDER = false;
    LASTKEYCODE = LeftClick;
    NOCASE = true;
    DISABLENONVIEWCOLUMNS = true;
    VIEW = view;
    PK = key;
    PREVSORTORDER = 0;
    SORTORDER = 0;
    // Recorded before any mark is added, and before restoreSort, which needs these entries through
    // columnName and for the unmarked titles.
    for (int c = 1; c <= columnCount(); ++c)
        QUEUELISTHEADER.push_back({headerText(c), fieldNo(c)});
    h->viewport()->installEventFilter(this);
    MOUSEREGIONSTATUS = 0;
    // The names are stored only when a sort is to be restored; saveSort does nothing while either
    // is blank.
    if (!noRestore && !noRestore2 && !procedureName.trimmed().isEmpty() && !iniFileName.trimmed().isEmpty()) {
        PROCEDURENAME = procedureName;
        INIFILENAME = iniFileName;
        restoreSort();
    }
}

// Until this is called, Shift and Ctrl clicks are left to the header and only the plain click
// sorts.
void SortHeaderClass::SetAlerts()
{
    alerts_ = true;
}

// A true result keeps the event from the header, whose own mouse handling would otherwise run as
// well.
bool SortHeaderClass::eventFilter(QObject* watched, QEvent* e)
{
    return TakeEvents(watched, e) != 0 || QObject::eventFilter(watched, e);
}

// MOUSEREGIONSTATUS is 0 when idle, 1 while the button is held over the pressed cell and 2 while
// it is held outside it. Only a release in state 1 can sort, so dragging away and letting go
// cancels the click.
int SortHeaderClass::TakeEvents(QObject* watched, QEvent* e)
{
    if (!REGIONCONTROL || !list_ || watched != header()->viewport())
        return 0;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A quick second click arrives as a double click; it is a click all the same.
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton)
            return 0;
        const Qt::KeyboardModifiers mods =
            m->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        int code = 0;
        if (mods == Qt::NoModifier)
            code = LeftClick;
        else if (alerts_ && mods == Qt::ShiftModifier)
            code = ShiftLeftClick;
        else if (alerts_ && mods == Qt::ControlModifier)
            code = CtrlLeftClick;
        const int x = m->position().toPoint().x();
        // Beyond the last section logicalIndexAt gives -1, so column becomes 0 and the press is
        // left to the header.
        const int column = header()->logicalIndexAt(x) + 1;
        if (code == 0 || column < 1 || onResizeBorder(x))
            return 0;
        press(column);
        MOUSEREGIONSTATUS = 1;
        LASTKEYCODE = code;
        return 1;
    }
    case QEvent::MouseMove: {
        if (MOUSEREGIONSTATUS == 0)
            return 0;
        // A press on an unsortable column was taken too; its moves are swallowed without showing
        // the cell.
        if (!taken_)
            return 1;
        const bool inside = cellRect(pressed_).contains(static_cast<QMouseEvent*>(e)->position().toPoint());
        if (MOUSEREGIONSTATUS == 1 && !inside) {
            pressedLook(false);
            MOUSEREGIONSTATUS = 2;
        } else if (MOUSEREGIONSTATUS == 2 && inside) {
            pressedLook(true);
            MOUSEREGIONSTATUS = 1;
        }
        return 1;
    }
    case QEvent::MouseButtonRelease: {
        if (MOUSEREGIONSTATUS == 0 || static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
            return 0;
        if (MOUSEREGIONSTATUS == 1)
            sortAfterRelease(pressed_);
        else
            REGIONCONTROL->hide();
        MOUSEREGIONSTATUS = 0;
        list_->table()->setFocus();
        return 1;
    }
    default:
        return 0;
    }
}

void SortHeaderClass::press(int column)
{
    pressed_ = column;
    // A column that cannot be sorted shows no pressed look either.
    taken_ = ColumnInView(columnName(column));
    if (!taken_)
        return;
    SORTORDER = column;
    auto* cell = static_cast<PressedCell*>(REGIONCONTROL.data());
    cell->section = column - 1;
    cell->setGeometry(cellRect(column));
    pressedLook(true);
}

void SortHeaderClass::pressedLook(bool on)
{
    REGIONCONTROL->setVisible(on);
    if (on)
        REGIONCONTROL->raise();
}

void SortHeaderClass::sortAfterRelease(int column)
{
    SORTORDER = column;
    if (!ColumnInView(columnName(column)))
        return;
    FORCECHANGESIGNORDER = true;
    updateSortQueue();
    // The list keeps its highlighted record through the new order itself.
    applyHeaderSort();
    // A Ctrl click leaves PREVSORTORDER on the earlier column. Moving it here makes a following
    // plain click on this column count as a repeat: from 2, a Ctrl click on column 3 makes it 3,
    // and a plain click on 3 then makes it -3, descending.
    if (std::abs(PREVSORTORDER) != SORTORDER)
        PREVSORTORDER = SORTORDER;
    pressedLook(false);
}

void SortHeaderClass::updateSortQueue()
{
    switch (LASTKEYCODE) {
    case LeftClick:
        // A plain click replaces the whole queue. Column 3 queues {3, 3}, a second click on it
        // turns PREVSORTORDER to -3 and queues {3, -3}, and a click on column 5 starts over with
        // {5, 5}.
        if (std::abs(PREVSORTORDER) == SORTORDER && FORCECHANGESIGNORDER)
            PREVSORTORDER = -PREVSORTORDER;
        else
            PREVSORTORDER = std::abs(SORTORDER);
        QUEUELISTSORT.clear();
        QUEUELISTSORT.push_back({SORTORDER, PREVSORTORDER});
        break;
    case CtrlLeftClick: {
        // Adds the column behind those already queued, or reverses it in place, so the others keep
        // their rank.
        auto it = std::find_if(QUEUELISTSORT.begin(), QUEUELISTSORT.end(),
                               [this](const SortEntry& s) { return s.LISTSORTCOLUMN == SORTORDER; });
        if (it == QUEUELISTSORT.end())
            QUEUELISTSORT.push_back({SORTORDER, SORTORDER});
        else if (FORCECHANGESIGNORDER)
            it->PREVLISTSORTCOLUMN = -it->PREVLISTSORTCOLUMN;
        break;
    }
    case ShiftLeftClick:
        ClearSort();
        ApplySort(QString());
        break;
    default:
        break;
    }
}

QString SortHeaderClass::orderText() const
{
    QStringList entries;
    for (const SortEntry& e : QUEUELISTSORT)
        entries << SortFieldText(columnPicture(e.LISTSORTCOLUMN), columnName(e.LISTSORTCOLUMN),
                                 descending(e) ? QStringLiteral("-") : QStringLiteral("+"));
    // Without a header sort there are no ties to break: the list's own order comes back.
    QStringList ties;
    if (PK && PK->table && !entries.isEmpty())
        for (const files::KeyComponent& c : PK->components) {
            const QString label = fieldLabel(*PK->table, PK->table->fieldAt(c.field));
            // An entry -CUS:NO suppresses the tie on CUS:NO. An entry +UPPER(CUS:NAME) does not
            // equal the bare label, so a key holding that field still adds it as a tie.
            const bool ordered = std::any_of(entries.begin(), entries.end(), [&label](const QString& t) {
                const QString upper = t.toUpper();
                return upper == "+" + label || upper == "-" + label;
            });
            if (!ordered)
                ties << QString(c.descending ? '-' : '+') + label;
        }
    return (entries + ties).join(',');
}

void SortHeaderClass::applyHeaderSort()
{
    // Zero means no column is chosen, as after a restore whose saved names match none; the list
    // then keeps its order.
    if (SORTORDER == 0)
        return;
    QHeaderView* h = header();
    if (SORTORDER > columnCount() || h->isSectionHidden(SORTORDER - 1) || h->sectionSize(SORTORDER - 1) == 0) {
        SORTORDER = std::abs(PREVSORTORDER);
        return;
    }
    // Takes the marks off columns that have left the queue. New marks are built on the recorded
    // titles, so they do not pile up: a single sort column shows [-], two show for example [+1]
    // and [-2].
    restoreHeaders();
    const bool several = QUEUELISTSORT.size() > 1;
    for (std::size_t n = 0; n < QUEUELISTSORT.size(); ++n) {
        const SortEntry& e = QUEUELISTSORT[n];
        const QString mark = QString(descending(e) ? '-' : '+') + (several ? QString::number(n + 1) : QString());
        const QString text = QUEUELISTHEADER[std::size_t(e.LISTSORTCOLUMN - 1)].LISTHEADERTEXT;
        setHeaderText(e.LISTSORTCOLUMN, files::clip(text) + "[" + mark + "]");
    }
    ApplySort(orderText());
    FORCECHANGESIGNORDER = false;
}

// Titles are matched by field number, not by position. A computed column finds its own again
// through its negative number.
void SortHeaderClass::restoreHeaders()
{
    for (int c = 1; c <= columnCount(); ++c) {
        const int no = fieldNo(c);
        auto it = std::find_if(QUEUELISTHEADER.begin(), QUEUELISTHEADER.end(),
                               [no](const HeaderEntry& h) { return h.FIELDNO == no; });
        if (it != QUEUELISTHEADER.end())
            setHeaderText(c, it->LISTHEADERTEXT);
    }
}

// Resets only the titles and the sort state; the rows change when the caller applies an order, as
// the Shift click does with an empty text.
void SortHeaderClass::ClearSort()
{
    restoreHeaders();
    PREVSORTORDER = 0;
    QUEUELISTSORT.clear();
}

void SortHeaderClass::Kill()
{
    if (!REGIONCONTROL)
        return;
    // Saving comes first: it reads the queue that ClearSort empties and, through columnName, the
    // entries cleared below.
    saveSort();
    ClearSort();
    restoreHeaders();
    QUEUELISTHEADER.clear();
    QUEUELISTSORT.clear();
    delete REGIONCONTROL.data();
    REGIONCONTROL = nullptr;
    if (QHeaderView* h = header()) {
        h->viewport()->removeEventFilter(this);
        // The header reads the rows' own titles again.
        if (headerTexts_ && h->model() == headerTexts_) {
            // The table's model goes in before its selection model, because Qt accepts only a
            // selection model that works on the view's current model. Both precede the deletion of
            // headerTexts_, so the header is not left on a deleted model.
            h->setModel(list_->table()->model());
            h->setSelectionModel(list_->table()->selectionModel());
        }
    }
    delete headerTexts_.data();
    headerTexts_ = nullptr;
}

QString SortHeaderClass::SortFieldText(const QString& picture, const QString& name, const QString& sign) const
{
    // The letter after @ decides: N, T, D and E are ordered as they stand, others through UPPER
    // while NOCASE is set. With @s30 the result is like +UPPER(CUS:NAME), with @n like +CUS:NO; a
    // picture without @ counts as text.
    const qsizetype at = picture.indexOf('@');
    const QChar type = at >= 0 && at + 1 < picture.size() ? picture[at + 1].toUpper() : QChar('S');
    if (!QStringLiteral("NTDE").contains(type) && NOCASE)
        return sign + "UPPER(" + name + ")";
    return sign + name;
}

void SortHeaderClass::ApplySort(const QString&) {}

bool SortHeaderClass::ColumnInView(const QString& name) const
{
    if (name.trimmed().isEmpty())
        return false;
    if (!VIEW || !DISABLENONVIEWCOLUMNS)
        return true;
    return std::any_of(VIEW->fields().begin(), VIEW->fields().end(), [&](const files::FieldDesc& f) {
        return fieldLabel(*VIEW, f).compare(name.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

// Turns a text such as +UPPER(CUS:NAME),-CUS:NO into a key of two fields, the second descending.
// Names the rows do not have are skipped; if none is left, the result is null and the current
// order_ stays. The key remains owned by this object.
const files::KeyDesc* SortHeaderClass::orderKey(const QString& text, const files::KeyDesc* tieBreak)
{
    if (!rows_)
        return nullptr;
    std::vector<std::pair<std::string, bool>> fields;
    bool noCase = true;
    for (QString entry : text.split(',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed();
        bool desc = false;
        if (entry.startsWith('+') || entry.startsWith('-')) {
            desc = entry.startsWith('-');
            entry = entry.mid(1).trimmed();
        }
        bool upper = false;
        if (entry.startsWith(QStringLiteral("UPPER("), Qt::CaseInsensitive) && entry.endsWith(')')) {
            upper = true;
            // Drops the 6 characters of UPPER( and the closing bracket: of the 15 in
            // UPPER(CUS:NAME), mid(6, 8) leaves CUS:NAME.
            entry = entry.mid(6, entry.size() - 7).trimmed();
        }
        const files::FieldDesc* f = rows_->field(entry.toStdString());
        if (!f)
            continue;
        // A text compared as written makes the whole order case-sensitive.
        if (f->isText() && !upper)
            noCase = false;
        fields.emplace_back(f->name, desc);
    }
    if (fields.empty())
        return nullptr;
    // Keeps the key handed out before alive for one more call, so a list can still use it while
    // changing over. A pointer held longer than that dangles.
    previousOrder_ = std::move(order_);
    // A list of one parent's rows keeps its range on the new order.
    order_ = std::make_unique<files::KeyDesc>(
        files::orderKey(*rows_, fields, noCase, tieBreak, list_ ? list_->rangeFields() : 0));
    // Another order of the same rows: the records the tab's key leaves out stay out.
    if (tieBreak && tieBreak->table == rows_) {
        order_->excludeEmpty = tieBreak->excludeEmpty;
        order_->condition = tieBreak->condition;
    }
    return order_.get();
}

// --- A header sort kept between openings -------------------------------------

QString SortHeaderClass::settingsEntry() const
{
    return "SortHeader_" + list_->table()->objectName();
}

void SortHeaderClass::saveSort()
{
    if (INIFILENAME.trimmed().isEmpty() || PROCEDURENAME.trimmed().isEmpty())
        return;
    // Names are stored instead of column numbers, so the sort still fits when columns have changed
    // places: {3, 3} and {5, -5} may become CUS:NAME,-CUS:CITY. An empty queue writes an empty
    // text, replacing a sort saved earlier.
    QStringList saved;
    for (const SortEntry& e : QUEUELISTSORT)
        saved << (e.PREVLISTSORTCOLUMN <= 0 ? "-" : "") + columnName(e.LISTSORTCOLUMN);
    if (isRegistryRoot(INIFILENAME)) {
        if (settings::SettingsManager* s = data::Library::get().settings())
            s->update(PROCEDURENAME.trimmed(), settingsEntry(), saved.join(','));
        return;
    }
    // This manager lives only for this call, so its change is flushed here.
    settings::SettingsManager file(INIFILENAME.trimmed());
    file.update(PROCEDURENAME.trimmed(), settingsEntry(), saved.join(','));
    file.flush();
}

void SortHeaderClass::restoreSort()
{
    QString text;
    if (isRegistryRoot(INIFILENAME)) {
        if (settings::SettingsManager* s = data::Library::get().settings())
            text = s->fetch(PROCEDURENAME.trimmed(), settingsEntry());
    } else {
        text = settings::SettingsManager(INIFILENAME.trimmed()).fetch(PROCEDURENAME.trimmed(), settingsEntry());
    }
    if (text.trimmed().isEmpty()) {
        restoreHeaders();
        return;
    }
    SORTORDER = 0;
    PREVSORTORDER = 0;
    QUEUELISTSORT.clear();
    for (QString item : text.split(',')) {
        item = item.trimmed();
        int sign = 1;
        if (item.startsWith('+') || item.startsWith('-')) {
            sign = item.startsWith('-') ? -1 : 1;
            item = item.mid(1);
        }
        item = item.trimmed().toUpper();
        // Saved names that no column shows, or whose column has no width, are passed over. With
        // -CUS:CITY found in column 5 the entry is {5, -5}. SORTORDER and PREVSORTORDER end on the
        // last match, so a plain click on that column reverses it.
        for (int c = 1; c <= columnCount(); ++c) {
            if (header()->sectionSize(c - 1) == 0 || columnName(c) != item)
                continue;
            QUEUELISTSORT.push_back({c, sign * c});
            SORTORDER = c;
            PREVSORTORDER = sign * c;
            break;
        }
    }
    applyHeaderSort();
}

} // namespace lists
