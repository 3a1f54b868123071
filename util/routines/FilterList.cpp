/*
 * Holds the rows of a query in FilterQ, lets the user edit them in a table view and keeps named
 * queries in the settings. An edit in place runs from the delegate to the model's setData, which
 * writes straight into FilterQ; a changed connector then adds or cuts rows, so that the
 * terminating one stays on the last row. Keys, double-clicks, drops and the caller's outside
 * controls come in through one event filter and end in the same rows. Init has to come before
 * RegisterEvents, which does nothing without a list, and InitIni before queries can be saved or
 * loaded.
 */
#include "util/routines/FilterList.h"

#include "platform/errors/ErrorManager.h"
#include "platform/picture/Picture.h"
#include "platform/settings/Settings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace util {

namespace {

// Key of the entry count in a section. The entries beside it are numbered from 1, so the third is
// "ENTRY_3".
const QString Entries = QStringLiteral("ENTRIES");
QString entry(int n) { return QStringLiteral("ENTRY_%1").arg(n); }

// A substring test that ignores case: "DONE" and "...) DONE" both end the query, "AND" and "OR
// (..." do not.
bool terminates(const QString& connection)
{
    return connection.toUpper().contains(QStringLiteral("DONE"));
}

// "DONE" goes on as "AND", "...) DONE" as "...) AND".
QString continued(const QString& connection)
{
    // The trimmed copy serves the comparisons alone. Other connectors, such as "OR (...", come
    // back exactly as passed in.
    const QString c = connection.trimmed();
    if (c == QStringLiteral("DONE"))
        return QStringLiteral("AND");
    if (c == QStringLiteral("...) DONE"))
        return QStringLiteral("...) AND");
    return connection;
}

// A row as the settings keep it: fields joined by commas, one holding a comma in [ ].
QString rowText(const FilterRow& r)
{
    // With the value "a,b" a row becomes Name,Equal,[a,b],DONE; the brackets keep the comma from
    // being read as a separator.
    QStringList fields;
    for (const QString& f : {r.Column, r.Operator, r.Value, r.Connection})
        fields << (f.contains(u',') ? u'[' + f + u']' : f);
    return fields.join(u',');
}

// Reads one character at a time, collecting a field until a comma outside brackets closes it.
// Name,Equal,[a,b],DONE gives the four fields Name, Equal, a,b and DONE.
FilterRow rowFrom(const QString& text)
{
    QStringList fields;
    QString field;
    bool bracket = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A bracket opens a quoted field just at the field's start; further in, "[" is ordinary
        // text.
        if (c == u'[' && field.isEmpty() && !bracket) {
            bracket = true;
        } else if (c == u']' && bracket && (i + 1 == text.size() || text[i + 1] == u',')) {
            // The closing bracket counts when a comma or the end of the text follows. In [x]y,z]
            // the first "]" is followed by y and stays in the value, which reads x]y,z.
            bracket = false;
        } else if (c == u',' && !bracket) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added after the loop. Empty text still yields one
    // empty field.
    fields << field;
    // Short entries are padded so that the four reads below stay in range: "A,B" gives A, B and
    // two empty strings. Fields past the fourth are dropped.
    while (fields.size() < 4)
        fields << QString();
    return {fields[0], fields[1], fields[2], fields[3]};
}

}  // namespace

// Table model without data of its own: it reads and writes the owner's FilterQ. The begin and end
// calls are made public because CFilterList changes the rows itself and must wrap each insertion,
// removal or reload in them, or the view would hold stale indexes.
class CFilterList::Model : public QAbstractTableModel {
public:
    explicit Model(CFilterList& owner) : QAbstractTableModel(nullptr), f_(owner) {}
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A table has no child rows, so a valid parent reports none.
        return parent.isValid() ? 0 : int(f_.FilterQ.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        // The row is not checked against the size; it holds as long as FilterQ changes size
        // between the matching begin and end calls.
        const FilterRow& r = f_.FilterQ[std::size_t(index.row())];
        switch (index.column()) {
        case 0: return r.Column;
        case 1: return r.Operator;
        case 2: return r.Value;
        default: return r.Connection;
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const char* const titles[] = {"Column", "Operator", "Value", "Connection"};
        // The bounds keep the section inside the four titles. Row headers and other roles go to
        // the base class.
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromLatin1(titles[section]);
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Without the editable flag the view would refuse to open an editor, even when edit() is
        // called from code.
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    // Takes both edits in place and the texts of the caller's controls, so length limits and
    // connector handling are the same for the two.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        FilterRow& r = f_.FilterQ[std::size_t(index.row())];
        QString& field = index.column() == 0 ? r.Column
                         : index.column() == 1 ? r.Operator
                         : index.column() == 2 ? r.Value
                                               : r.Connection;
        // Values are cut to 128 characters, as in the delegate's entry, and the other three fields
        // to 25.
        const QString v = value.toString().left(index.column() == 2 ? 128 : 25);
        // Unchanged text counts as success but leaves before Saved is cleared, so closing an
        // editor without a change neither marks the query as modified nor adds or removes rows.
        if (field == v)
            return true;
        field = v;
        f_.Saved = false;
        // Sent before the connector is handled, because afterConnectionEdit may grow or shrink
        // FilterQ and leave the references r and field dangling. Neither may be used past that
        // call.
        emit dataChanged(index, index);
        if (index.column() == 3)
            f_.afterConnectionEdit(index.row());
        return true;
    }

private:
    CFilterList& f_;
};

// Drop lists for column, operator and connector, an entry for the value.
class CFilterList::Delegate : public QStyledItemDelegate {
public:
    Delegate(CFilterList& owner, QObject* parent) : QStyledItemDelegate(parent), f_(owner) {}
    // The lists are read from the owner when an editor opens, so columns or operators added after
    // Init still appear in it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (index.column() == 2) {
            auto* e = new QLineEdit(parent);
            e->setObjectName(QStringLiteral("VALUE"));
            e->setMaxLength(128);
            return e;
        }
        auto* c = new QComboBox(parent);
        QStringList items;
        if (index.column() == 0) {
            items = f_.ColQ;
            c->setObjectName(QStringLiteral("COLUMN"));
        } else if (index.column() == 1) {
            // The user's wording of the operator is what the list shows and what the row stores.
            for (const ColOperator& o : f_.ColOpeQ)
                items << o.OperatorUser;
            c->setObjectName(QStringLiteral("OPERATOR"));
        } else {
            items = f_.ConnectOpeQ;
            c->setObjectName(QStringLiteral("CONNECTION"));
        }
        c->addItems(items);
        // Typed into as well as opened; only a text of the list is taken.
        c->setEditable(true);
        // Keeps Enter on a typed text from adding that text to the drop list.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // A text missing from the list, such as the blank column of a new row, leaves the box on
        // the item it started with.
        const QString v = index.data(Qt::EditRole).toString();
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(v);
        else if (auto* c = qobject_cast<QComboBox*>(editor); c && c->findText(v) >= 0)
            c->setCurrentIndex(c->findText(v));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            model->setData(index, e->text());
        else if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // The match ignores case and the list's own spelling is stored, so typing "done" gives
            // "DONE". A text with no match leaves the row as it was.
            if (const int i = c->findText(c->currentText().trimmed(), Qt::MatchFixedString); i >= 0)
                model->setData(index, c->itemText(i));
        }
    }

private:
    CFilterList& f_;
};

// The model is made while this object is still under construction; that works because its
// constructor just stores the reference.
CFilterList::CFilterList(errors::ErrorManager& errors, QObject* parent)
    : QObject(parent), errors_(errors), model_(new Model(*this))
{
    // Parenting hands the model to this object, which deletes it as a child.
    model_->setParent(this);
    // The inherited pointers are aimed at this object's own operator tables, so they stay valid
    // for as long as it lives.
    ColOpeQRef = &ColOpeQ;
    ColOpeExQRef = &ColOpeExQ;
    IsNew = true;
}

// Defined here because the header only declares SettingsManager, and the unique_ptr needs the
// complete type to destroy it.
CFilterList::~CFilterList() = default;

QAbstractItemModel* CFilterList::model() const
{
    return model_;
}

QString CFilterList::GetFilter()
{
    // When GenerateFilter fails the caller gets an empty string, whatever SqlFilterStr holds at
    // that point.
    return GenerateFilter() ? SqlFilterStr : QString();
}

void CFilterList::AddCol(const QString& name, const QString& expression, qint32 dataType, const QString& picture,
                         bool caseSensitive)
{
    // The name goes into two lists that must stay in step: ColFilterQ, which OnDrop searches, and
    // ColQ, which fills the column drop list.
    ColFilterQ.push_back({name, expression, dataType, picture, caseSensitive});
    ColQ << name;
}

void CFilterList::Reset()
{
    // The base class reset runs inside a model reset, so the view drops its indexes and reads the
    // rows afresh. With the query name cleared as well, the next Save asks for one.
    model_->beginResetModel();
    CFilterBase::Reset();
    model_->endResetModel();
    CurrentQuery.clear();
}

bool CFilterList::InitIni(const QString& fileName)
{
    // The manager made here is owned by this object; IniMgr is a plain pointer to it.
    ownSettings_ = std::make_unique<settings::SettingsManager>(fileName);
    IniMgr = ownSettings_.get();
    return true;
}

void CFilterList::InitIni(settings::SettingsManager& s)
{
    // Lets go of a manager made by the other overload and borrows the caller's, which must then
    // outlive its use here.
    ownSettings_.reset();
    IniMgr = &s;
}

void CFilterList::FillConnectOpe()
{
    // Assigned as a whole, so a repeated call adds no duplicates. The last two entries are those
    // that terminates() recognises.
    ConnectOpeQ = {"AND", "AND (...", "...) AND", "OR", "OR (...", "...) OR", "DONE", "...) DONE"};
}

// Merges a table into ColOpeQ in the order of the user's wording. The binary search relies on the
// list being sorted already, and equal texts go after those present. Calls add to the list, they
// do not replace it.
void CFilterList::FillColOpe(const std::vector<ColOperator>& table)
{
    for (const ColOperator& o : table) {
        const auto at = std::upper_bound(ColOpeQ.begin(), ColOpeQ.end(), o, [](const ColOperator& a, const ColOperator& b) {
            return a.OperatorUser < b.OperatorUser;
        });
        ColOpeQ.insert(at, o);
        // The plain equality operator becomes the one given to dropped rows; if several entries
        // have this form, the last one wins.
        if (o.Operator == QStringLiteral("[COL] = [VAL]"))
            DefaultOpeOnDrop = o.OperatorUser;
    }
}

void CFilterList::FillColOpeEx(const std::vector<ColOperatorEx>& table)
{
    ColOpeExQ.insert(ColOpeExQ.end(), table.begin(), table.end());
}

// UseSql has to be set beforehand, as it picks the built-in operator tables. Since those are added
// to what is there, a second call would list them twice.
void CFilterList::Init(QTableView* list, QWidget* window)
{
    list_ = list;
    window_ = window;
    FillConnectOpe();
    FillColOpe(builtInOperators(UseSql));
    FillColOpeEx(builtInOperatorsEx(UseSql));
    list->setModel(model_);
    // A view does not own its delegate, so the list is made its parent to have it deleted along
    // with the list.
    list->setItemDelegate(new Delegate(*this, list));
    // Editing starts from the list's own keys and double-clicks, seen below.
    list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAcceptDrops(true);
    // Mouse and drop events reach the viewport rather than the view, so it has to accept drops as
    // well.
    list->viewport()->setAcceptDrops(true);
    // The RevertModelCache hint is what tells a cancelled edit from an accepted one; editorClosed
    // needs this to take back a row that was just inserted.
    connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (list_)
                    editorClosed(list_->currentIndex().row(), hint == QAbstractItemDelegate::RevertModelCache);
            });
}

void CFilterList::RegisterEvents()
{
    if (!list_)
        return;
    // Two filters are needed: key presses arrive at the list, mouse and drag events at its
    // viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    for (QWidget* w : {ColumnOpe.data(), ConnectOpe.data(), ValueEntry.data()}) {
        if (w)
            w->installEventFilter(this);
    }
}

void CFilterList::OnAccepted(QWidget* control)
{
    if (!list_ || !list_->currentIndex().isValid())
        return;
    // ColumnOpe stands for the operator in column 1 and ConnectOpe for the connector in column 3;
    // what remains is the value in column 2.
    const int column = control == ColumnOpe ? 1 : control == ConnectOpe ? 3 : 2;
    QString text;
    if (auto* c = qobject_cast<QComboBox*>(control))
        text = c->currentText();
    else if (auto* e = qobject_cast<QLineEdit*>(control))
        text = e->text();
    // Any edit in place closes with the list taking the focus back.
    list_->setFocus();
    // The current row is read again here, since an edit closed by the focus change may have added
    // or removed rows.
    model_->setData(model_->index(list_->currentIndex().row(), column), text, Qt::EditRole);
}

// Returning true swallows the event, false lets the watched widget handle it as usual.
bool CFilterList::eventFilter(QObject* watched, QEvent* event)
{
    if (!list_)
        return false;
    // The caller's controls are accepted when left or with Enter.
    if ((watched == ColumnOpe || watched == ConnectOpe || watched == ValueEntry) && watched) {
        // Return and the keypad's Enter are separate keys in Qt, so both are tested.
        const bool enter = event->type() == QEvent::KeyPress &&
                           (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        // Opening a drop list's popup is not leaving it.
        const bool left = event->type() == QEvent::FocusOut && !QApplication::activePopupWidget() &&
                          static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                          static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason;
        if (enter || left)
            OnAccepted(static_cast<QWidget*>(watched));
        // The control still gets its key press or focus change; the filter has just taken its text
        // along the way.
        return false;
    }
    // Keys only while the list itself has the focus, not one of its editors.
    if (watched == list_ && event->type() == QEvent::KeyPress && list_->hasFocus()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert) {
            AddRows();
            return true;
        }
        // Without a current row the Delete key passes on to the list.
        if (key->key() == Qt::Key_Delete && list_->currentIndex().isValid()) {
            DeleteRow(list_->currentIndex().row());
            return true;
        }
    }
    if (watched == list_->viewport()) {
        switch (event->type()) {
        // Swallowed in every case, so the view does not start an edit of its own. A double-click
        // in an empty list makes the first row; one beside the rows does nothing.
        case QEvent::MouseButtonDblClick: {
            const QModelIndex at = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (FilterQ.empty())
                AddRows();
            else if (at.isValid())
                EditRow(at.row(), at.column());
            return true;
        }
        // Both events derive from QDropEvent and must be accepted, or Qt would not deliver the
        // drop.
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasText()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData()->hasText()) {
                OnDrop(drop->mimeData()->text());
                drop->acceptProposedAction();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

// Writes past setData on purpose: going through it would run afterConnectionEdit, and changing the
// last connector from "DONE" to "AND" would add yet another row. The row must exist.
void CFilterList::setConnection(int row, const QString& connection)
{
    FilterQ[std::size_t(row)].Connection = connection;
    const QModelIndex i = model_->index(row, 3);
    emit model_->dataChanged(i, i);
}

// Appends a row that ends the query and turns the former terminator into a connector: AND, DONE
// becomes AND, AND, DONE. When afterConnectionEdit calls it, the last connector is already
// something like "OR" and stays so.
void CFilterList::AddRows()
{
    if (!FilterQ.empty())
        setConnection(int(FilterQ.size()) - 1, continued(FilterQ.back().Connection));
    const int row = int(FilterQ.size());
    model_->beginInsertRows({}, row, row);
    FilterQ.push_back({{}, {}, {}, QStringLiteral("DONE")});
    model_->endInsertRows();
    // Remembered so that a cancelled editor can withdraw this row again.
    insertedRow_ = row;
    if (list_) {
        list_->setCurrentIndex(model_->index(row, 0));
        list_->edit(model_->index(row, 0));
    }
}

void CFilterList::EditRow(int row, int column)
{
    if (row < 0 || row >= int(FilterQ.size()) || !list_)
        return;
    // An existing row must survive a cancelled edit, so the mark of a fresh insert is taken away
    // first.
    insertedRow_ = -1;
    Saved = false;
    list_->setCurrentIndex(model_->index(row, column));
    list_->edit(model_->index(row, column));
}

void CFilterList::editorClosed(int row, bool cancelled)
{
    // An insert given up before anything was chosen takes its row back, and
    // the row before ends the query again.
    if (!cancelled || row != insertedRow_ || row >= int(FilterQ.size()) || !FilterQ[std::size_t(row)].Column.isEmpty())
        return;
    // Forgotten before the row goes, as the number would then name another row or none.
    insertedRow_ = -1;
    model_->beginRemoveRows({}, row, row);
    FilterQ.erase(FilterQ.begin() + row);
    model_->endRemoveRows();
    // The row that is now last must end the query: "AND" turns into "DONE", while "...) AND" keeps
    // its closing bracket and turns into "...) DONE".
    if (!FilterQ.empty() && !terminates(FilterQ.back().Connection))
        setConnection(int(FilterQ.size()) - 1, FilterQ.back().Connection.contains(u')') ? QStringLiteral("...) DONE")
                                                                                         : QStringLiteral("DONE"));
}

// Keeps the terminator on the last row and nowhere before it. With four rows, changing the last
// "DONE" to "OR" adds a fifth, and setting row 1 to "DONE" removes rows 2 and 3, counted from 0.
// Other changes leave the rows alone.
void CFilterList::afterConnectionEdit(int row)
{
    const int last = int(FilterQ.size()) - 1;
    const bool done = terminates(FilterQ[std::size_t(row)].Connection);
    if (row == last && !done) {
        AddRows();
    } else if (row < last && done) {
        model_->beginRemoveRows({}, row + 1, last);
        FilterQ.erase(FilterQ.begin() + row + 1, FilterQ.end());
        model_->endRemoveRows();
    }
}

void CFilterList::DeleteRow(int row)
{
    if (row < 0 || row >= int(FilterQ.size()))
        return;
    // Copied before the erase, which destroys the row holding it.
    const QString connection = FilterQ[std::size_t(row)].Connection;
    model_->beginRemoveRows({}, row, row);
    FilterQ.erase(FilterQ.begin() + row);
    model_->endRemoveRows();
    // If the deleted row ended the query, its terminator passes to the row now last, replacing
    // that row's "AND" or "OR".
    if (terminates(connection) && !FilterQ.empty())
        setConnection(int(FilterQ.size()) - 1, connection);
    Saved = false;
}

// Expects "column;value", such as "Name;Smith". Text without a semicolon or with an unknown column
// adds no row.
void CFilterList::OnDrop(const QString& dropped)
{
    const QString text = dropped.left(128);
    if (text.trimmed().isEmpty())
        return;
    const qsizetype semicolon = text.indexOf(u';');
    const ColFilter* column = nullptr;
    if (semicolon >= 0) {
        // Names are compared trimmed but with case, and the loop runs to the end, so the last of
        // several equal names is used.
        for (const ColFilter& c : ColFilterQ) {
            if (c.ColName.trimmed() == text.left(semicolon).trimmed())
                column = &c;
        }
    }
    if (column) {
        if (!FilterQ.empty())
            setConnection(int(FilterQ.size()) - 1, continued(FilterQ.back().Connection));
        // Everything after the first semicolon is the value: "Name;a;b" gives "a;b".
        QString value = text.mid(semicolon + 1);
        // Dates and times are first turned into a number, through a fixed picture with UseSql and
        // as a plain number otherwise, then shown in the column's own picture. Text that yields no
        // number leaves the value empty.
        if (column->ColDataType == FilterDate || column->ColDataType == FilterTime) {
            const std::optional<double> v =
                UseSql ? picture::deformat(column->ColDataType == FilterDate ? u"@d17" : u"@t4", value.trimmed())
                       : std::optional<double>(picture::plainNumber(value));
            value = v ? picture::format(column->ColPicture, *v) : QString();
        }
        const int row = int(FilterQ.size());
        model_->beginInsertRows({}, row, row);
        FilterQ.push_back({column->ColName,
                           DefaultOpeOnDrop.trimmed().isEmpty() ? QStringLiteral("Equal") : DefaultOpeOnDrop, value,
                           QStringLiteral("DONE")});
        model_->endInsertRows();
    }
    Saved = false;
}

// With AppName "Shop" and ProcName "Orders" this gives "Shop_Orders_QUERIES", and the rows of a
// query "Open" are kept in "Shop_Orders_Open".
QString CFilterList::listSection() const
{
    return AppName.trimmed() + u'_' + ProcName.trimmed() + QStringLiteral("_QUERIES");
}

QString CFilterList::querySection(const QString& name) const
{
    return AppName.trimmed() + u'_' + ProcName.trimmed() + u'_' + name.trimmed();
}

QStringList CFilterList::savedNames() const
{
    QStringList names;
    if (!IniMgr)
        return names;
    const int count = IniMgr->fetchInt(listSection(), Entries);
    // Blank names are kept so that position n - 1 in the list still stands for entry n, which Load
    // and deleteQuery depend on.
    for (int n = 1; n <= count; ++n)
        names << IniMgr->fetch(listSection(), entry(n)).section(u',', 0, 0).trimmed();
    return names;
}

// Writes the rows under CurrentQuery and asks for a name when there is none. An empty filter
// writes nothing and forgets the name; an unterminated one is refused with a message.
void CFilterList::Save()
{
    if (FilterQ.empty()) {
        CurrentQuery.clear();
        return;
    }
    if (!terminates(FilterQ.back().Connection)) {
        errors_.show(QStringLiteral("Query is not terminated by 'DONE' or '...) DONE'"), QStringLiteral("Error!"));
        return;
    }
    if (CurrentQuery.trimmed().isEmpty())
        AskQueryName();
    // Tested again because the name window may have been cancelled.
    if (CurrentQuery.trimmed().isEmpty() || !IniMgr)
        return;
    const QString section = querySection(CurrentQuery);
    // An existing query is blanked before it is rewritten. If it had five rows and now has three,
    // entries 4 and 5 would otherwise keep old rows.
    if (const int old = IniMgr->fetchInt(section, Entries); old > 0) {
        for (int n = 1; n <= old; ++n)
            IniMgr->update(section, entry(n), QString());
        IniMgr->update(section, Entries, 0);
    } else {
        // A new name goes after the last entry, so with a count of 2 it becomes "ENTRY_3"; blank
        // entries left by deletions are not filled.
        const int count = IniMgr->fetchInt(listSection(), Entries) + 1;
        IniMgr->update(listSection(), Entries, count);
        IniMgr->update(listSection(), entry(count), CurrentQuery.trimmed());
    }
    IniMgr->update(section, Entries, int(FilterQ.size()));
    for (std::size_t i = 0; i < FilterQ.size(); ++i)
        IniMgr->update(section, entry(int(i) + 1), rowText(FilterQ[i]));
    IniMgr->flush();
}

void CFilterList::SaveAs()
{
    if (FilterQ.empty())
        return;
    // AskQueryName clears the name when cancelled, so the old one is put back then. Otherwise Save
    // finds a name and does not ask twice.
    const QString before = CurrentQuery;
    AskQueryName();
    if (CurrentQuery.trimmed().isEmpty())
        CurrentQuery = before;
    else
        Save();
}

void CFilterList::AskQueryName()
{
    const QStringList names = savedNames();
    QDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("QueryName"));
    dialog.setWindowTitle(QStringLiteral("Query Name"));
    auto* prompt = new QLabel(QStringLiteral("&Query Name:"), &dialog);
    auto* name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("QUERYNAME"));
    name->setMaxLength(50);
    prompt->setBuddy(name);
    auto* ok = new QPushButton(QStringLiteral("Ok"), &dialog);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(prompt);
    row->addWidget(name);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Captures locals by reference, which holds because exec() returns before they go out of
    // scope. A name already taken keeps the window open, so a saved query is not overwritten from
    // here.
    connect(ok, &QPushButton::clicked, &dialog, [&] {
        const QString chosen = name->text().trimmed();
        if (names.contains(chosen)) {
            errors_.show(QStringLiteral("This Query name already exists!"), QStringLiteral("Error!"));
            name->setFocus();
            return;
        }
        CurrentQuery = chosen;
        dialog.accept();
    });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        CurrentQuery.clear();
}

void CFilterList::loadQuery(const QString& name)
{
    if (!IniMgr)
        return;
    // The rows are replaced inside a model reset; a query without entries leaves the table empty.
    model_->beginResetModel();
    FilterQ.clear();
    const QString section = querySection(name);
    const int count = IniMgr->fetchInt(section, Entries);
    for (int n = 1; n <= count; ++n)
        FilterQ.push_back(rowFrom(IniMgr->fetch(section, entry(n))));
    model_->endResetModel();
    // Makes the loaded query the current one, so that Save writes back to it without asking.
    CurrentQuery = name.trimmed();
}

void CFilterList::deleteQuery(int n)
{
    if (!IniMgr)
        return;
    const QString name = IniMgr->fetch(listSection(), entry(n)).section(u',', 0, 0).trimmed();
    // The entry is blanked, not removed, so the numbers of the queries after it do not shift.
    IniMgr->update(listSection(), entry(n), QString());
    if (!name.isEmpty()) {
        const QString section = querySection(name);
        const int count = IniMgr->fetchInt(section, Entries);
        for (int k = 1; k <= count; ++k)
            IniMgr->update(section, entry(k), QString());
        IniMgr->update(section, Entries, QString());
    }
    IniMgr->flush();
}

void CFilterList::Load()
{
    const QStringList names = savedNames();
    // True for an empty list too, so no window opens when there is nothing to choose.
    if (std::all_of(names.begin(), names.end(), [](const QString& n) { return n.isEmpty(); }))
        return;
    QDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("QueryList"));
    dialog.setWindowTitle(QStringLiteral("Query List"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("QUERYNAMES"));
    for (int n = 0; n < names.size(); ++n) {
        if (names[n].isEmpty())
            continue;
        auto* item = new QListWidgetItem(names[n], list);
        // Skipped blanks make list rows and entry numbers differ: from A, blank, B the item B is
        // in row 1 but is entry 3. deleteQuery needs the latter.
        item->setData(Qt::UserRole, n + 1);
    }
    list->setCurrentRow(0);
    auto* select = new QPushButton(QStringLiteral("Select"), &dialog);
    select->setObjectName(QStringLiteral("SelectButton"));
    select->setDefault(true);
    auto* remove = new QPushButton(QStringLiteral("Delete"), &dialog);
    remove->setObjectName(QStringLiteral("DeleteButton"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Query Name"), &dialog));
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(select);
    buttons->addWidget(remove);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Shared by the Select button and a double-click; without a current item the window stays
    // open.
    auto choose = [&] {
        if (QListWidgetItem* item = list->currentItem()) {
            loadQuery(item->text());
            dialog.accept();
        }
    };
    connect(select, &QPushButton::clicked, &dialog, choose);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, choose);
    connect(remove, &QPushButton::clicked, &dialog, [&] {
        QListWidgetItem* item = list->currentItem();
        if (!item || !errors_.askYes(QStringLiteral("Ok to delete this query?"), QStringLiteral("Please confirm!")))
            return;
        deleteQuery(item->data(Qt::UserRole).toInt());
        // Deleting a QListWidgetItem also takes it out of its list, so the count below is already
        // the new one.
        delete item;
        remove->setEnabled(list->count() > 0);
    });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.exec();
}

}  // namespace util
