/*
 * Joins two item views by a drag identifier, and builds on that a many-to-many relation edited by
 * dragging rows between two lists. An event filter on both viewports starts the drag, checks the
 * identifier on a drop, then runs Drag followed by Drop. In M2MClass the forward drag runs
 * PreJoin, which saves the candidate's pair values, and then Join, which inserts the link record;
 * the backward drag runs Separate, which deletes one. AddEntity for both sides must come before
 * AddPair and InitDD, since those two look at what it stored.
 */
#include "util/routines/DragLinks.h"

#include "platform/errors/ErrorManager.h"
#include "platform/expr/Expression.h"
#include "platform/window/PagedList.h"
#include "shared/lists/ListFrame.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTableView>

#include <functional>

namespace util {

const QString DragAndDropClass::MimeType = QStringLiteral("application/x-corvanta-drag-id");

namespace {

// Adds the identifier to the first free of a control's 16 slots of that kind.
bool takeSlot(QWidget* w, const char* idKind, const QString& id)
{
    // The list lives in a dynamic property of the control, so every drag object on that control
    // shares the count. Drag and drop identifiers use separate properties and so have 16 slots
    // each.
    QStringList taken = w->property(idKind).toStringList();
    if (taken.size() >= 16)
        return false;
    taken << id;
    w->setProperty(idKind, taken);
    return true;
}

void freeSlot(QWidget* w, const char* idKind, const QString& id)
{
    if (!w)
        return;
    QStringList taken = w->property(idKind).toStringList();
    // Takes out one entry only: an equal identifier entered by another object keeps its slot.
    taken.removeOne(id);
    w->setProperty(idKind, taken);
}

// The drag object InitDD makes: its Drag and Drop run the relation's steps.
class LinkDrag : public DragAndDropClass {
public:
    // An empty function makes its step do nothing; the drag back of a two-way relation sets onDrag
    // alone.
    std::function<void()> onDrag, onDrop;
    void Drag() override
    {
        if (onDrag)
            onDrag();
    }
    void Drop() override
    {
        if (onDrop)
            onDrop();
    }
};

} // namespace

DragAndDropClass::~DragAndDropClass()
{
    Kill();
}

// Both views must exist. Call Kill before a second Init, because the pointers are overwritten here
// and the earlier controls would keep their filters and slots.
void DragAndDropClass::Init(QAbstractItemView* source, QAbstractItemView* target, const QString& id,
                            errors::ErrorManager* errors)
{
    DragControl = source;
    DropControl = target;
    ID = id.trimmed().isEmpty() ? QStringLiteral(" ") : id.trimmed();
    auto refuse = [&](const char* text) {
        if (errors)
            errors->show(QString::fromLatin1(text), QStringLiteral("Programmer Error!"), errors::Icon::Information,
                         errors::Ok, errors::Ok);
    };
    if (!takeSlot(source, "util_dragIds", ID))
        refuse("Too many DragIDs!");
    if (!takeSlot(target, "util_dropIds", ID))
        refuse("Too many DropIDs!");
    // An item view receives its mouse and drop events on the viewport, so the filter has to sit
    // there.
    source->viewport()->installEventFilter(this);
    target->viewport()->installEventFilter(this);
    target->setAcceptDrops(true);
    target->viewport()->setAcceptDrops(true);
}

// The pointers turn null by themselves when a control is destroyed first, hence the tests.
// Clearing them at the end makes a repeated call, such as the destructor's, do nothing.
void DragAndDropClass::Kill()
{
    if (DragControl) {
        DragControl->viewport()->removeEventFilter(this);
        freeSlot(DragControl, "util_dragIds", ID);
    }
    if (DropControl) {
        DropControl->viewport()->removeEventFilter(this);
        freeSlot(DropControl, "util_dropIds", ID);
    }
    DragControl = nullptr;
    DropControl = nullptr;
}

// Off paints the selected row in the plain background and text colours, so the selection is still
// there but cannot be seen.
void DragAndDropClass::ShowBars(bool on)
{
    for (QAbstractItemView* v : {DragControl.data(), DropControl.data()})
        if (v) {
            QPalette p = v->palette();
            const QPalette standard = QApplication::palette(v);
            p.setColor(QPalette::Highlight, on ? standard.color(QPalette::Highlight) : standard.color(QPalette::Base));
            p.setColor(QPalette::HighlightedText,
                       on ? standard.color(QPalette::HighlightedText) : standard.color(QPalette::Text));
            v->setPalette(p);
        }
}

QMimeData* DragAndDropClass::mimeData() const
{
    auto data = new QMimeData;
    data->setData(MimeType, ID.toUtf8());
    return data;
}

bool DragAndDropClass::carriesOurs(const QMimeData* data) const
{
    return data && data->hasFormat(MimeType) && QString::fromUtf8(data->data(MimeType)) == ID;
}

bool DragAndDropClass::eventFilter(QObject* watched, QEvent* event)
{
    if (DragControl && watched == DragControl->viewport()) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The press still goes on to the view. With a start distance of 10, a move of 6 across
            // and 4 down from this point begins the drag.
            pressed_ = true;
            pressedAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressed_ = false;
        } else if (event->type() == QEvent::MouseMove && pressed_ &&
                   (static_cast<QMouseEvent*>(event)->position().toPoint() - pressedAt_).manhattanLength() >=
                       QApplication::startDragDistance()) {
            // Cleared before exec, which returns only once the drag is over, so that later moves
            // do not start a second one.
            pressed_ = false;
            auto drag = new QDrag(DragControl);
            drag->setMimeData(mimeData());
            drag->exec(Qt::CopyAction);
            return true;
        }
    }
    if (!DropControl || watched != DropControl->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto e = static_cast<QDropEvent*>(event);
        // False hands the event on, so another link's filter on the same viewport can still claim
        // it.
        if (!carriesOurs(e->mimeData()))
            return false;
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto e = static_cast<QDropEvent*>(event);
        if (!carriesOurs(e->mimeData()))
            return false;
        e->acceptProposedAction();
        // Drag runs before the target's current row is moved, and Drop after it, so Drop sees the
        // row under the mouse when SetSelected is on.
        Drag();
        if (SetSelected) {
            const QModelIndex at = DropControl->indexAt(e->position().toPoint());
            if (at.isValid())
                DropControl->setCurrentIndex(at);
        }
        Drop();
        return true;
    }
    default:
        return false;
    }
}

// ---- M2MClass

void M2MClass::Init(const QString& filterExpr, files::View* filterView)
{
    FilterExpr = filterExpr.trimmed();
    // A null FilterView also stands for "no filter" in Join, Separate and IsUsed, so a blank
    // expression must clear it.
    FilterView = FilterExpr.isEmpty() ? nullptr : filterView;
}

void M2MClass::AddEntity(const QString& side, files::RelationManager* rm, files::FileManager& fm,
                         const files::KeyDesc& key, lists::ListFrame& browse)
{
    Side* s = side == QLatin1String("F") ? &F : side == QLatin1String("T") ? &T : nullptr;
    if (!s)
        return;
    *s = Side{rm, &fm, &key, &browse};
}

// A pair is dropped without notice when either side has no file manager yet or a field name is
// unknown.
void M2MClass::AddPair(const QString& left, const QString& right)
{
    const files::FieldDesc* l = F.FM ? F.FM->table().field(left.toStdString()) : nullptr;
    const files::FieldDesc* r = T.FM ? T.FM->table().field(right.toStdString()) : nullptr;
    if (l && r)
        pairs_.push_back({l, r, {}});
}

void M2MClass::InitDD(bool twoWay, errors::ErrorManager* errors)
{
    if (!F.B || !T.B)
        return;
    // The suffix keeps the directions apart: a row carrying SDD123456F is not accepted by the drop
    // target that waits for SDD123456B.
    const QString id = QStringLiteral("SDD") + QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
    auto fwd = std::make_unique<LinkDrag>();
    fwd->onDrag = [this] { PreJoin(); };
    fwd->onDrop = [this] { Join(); };
    fwd->Init(F.B->list()->table(), T.B->list()->table(), id + QLatin1Char('F'), errors);
    fwd_ = std::move(fwd);
    if (twoWay) {
        auto bwd = std::make_unique<LinkDrag>();
        bwd->onDrag = [this] { Separate(); };
        bwd->Init(T.B->list()->table(), F.B->list()->table(), id + QLatin1Char('B'), errors);
        bwd_ = std::move(bwd);
    }
}

void M2MClass::refresh(Side& s)
{
    if (s.B)
        s.B->list()->refresh();
}

void M2MClass::PreJoin()
{
    const files::Record* dragged = F.B ? F.B->list()->current() : nullptr;
    if (!dragged)
        return;
    // The dragged row goes through the file's own buffer because the fields are read from there;
    // the values are then kept in the pairs until Join.
    F.FM->table().copy(F.FM->buffer(), *dragged);
    for (Pair& p : pairs_)
        p.saved = p.left->get(F.FM->buffer());
}

void M2MClass::Join()
{
    files::FileManager& fm = *T.FM;
    const files::TableDesc& t = fm.table();
    // Starts from a fresh record so that nothing of the last link record is carried over. The pair
    // values have to be set after this.
    t.copy(fm.buffer(), *t.create());
    bool primed = false;
    for (const files::KeyDesc& k : t.keys())
        if (k.autoNumber) {
            if (fm.tryPrimeAutoInc() != files::Level::Benign)
                return;
            primed = true;
            break;
        }
    for (const Pair& p : pairs_)
        p.right->set(fm.buffer(), p.saved);
    // A true result vetoes the join. From here each way out without an insert must cancel a primed
    // number.
    if (BeforeJoining()) {
        if (primed)
            fm.cancelAutoInc();
        return;
    }
    if (fm.tryInsert() != files::Level::Benign) {
        if (primed)
            fm.cancelAutoInc();
        return;
    }
    refresh(T);
    // Without a filter the candidate list does not depend on the links, so only the link list
    // needs a refresh.
    if (FilterView)
        refresh(F);
}

void M2MClass::Separate()
{
    const files::Record* dragged = T.B ? T.B->list()->current() : nullptr;
    if (!dragged)
        return;
    T.FM->table().copy(T.FM->buffer(), *dragged);
    // The link's values are saved before the delete, as they are needed afterwards to find its
    // candidate again.
    if (FilterView)
        for (Pair& p : pairs_)
            p.saved = p.right->get(T.FM->buffer());
    if (BeforeSeparating())
        return;
    const files::Level deleted = T.RM ? T.RM->tryDeleteRecord() : T.FM->tryDeleteRecord();
    if (deleted != files::Level::Benign)
        return;
    // Looks up the freed candidate by the F side's key and refreshes its list only if the record
    // is found; the link list is refreshed either way.
    if (FilterView) {
        for (const Pair& p : pairs_)
            p.left->set(F.FM->buffer(), p.saved);
        if (F.FM->tryFetch(*F.K) == files::Level::Benign)
            refresh(F);
    }
    refresh(T);
}

// True when at least one row of the view meets the filter expression, so reading a single row is
// enough. An expression that does not parse counts as unused. The view is left with this filter
// and a changed position.
bool M2MClass::IsUsed()
{
    if (!FilterView)
        return false;
    expr::Scope scope;
    scope.primary = &FilterView->table();
    QString error;
    const auto e = expr::Expression::parse(FilterExpr, scope, &error);
    if (!e)
        return false;
    FilterView->setFilter(e->condition());
    FilterView->toStart();
    std::vector<files::Row> rows;
    FilterView->read(1, true, rows);
    return !rows.empty();
}

// Destroying the drag objects frees their slots and filters. The sides and the pairs stay as they
// were.
void M2MClass::Kill()
{
    fwd_.reset();
    bwd_.reset();
    FilterExpr.clear();
    FilterView = nullptr;
}

} // namespace util
