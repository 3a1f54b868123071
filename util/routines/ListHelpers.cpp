/*
 * Steers lists by scroll bar, mouse and wheel, and keeps two report fields from overlapping.
 * QBoxClass turns scroll bar actions into moves of the current row, and double clicks or Enter
 * into a click on the default button. vsMouseWheelClass filters the whole application's events,
 * picks one target control in its window and steps it once per wheel notch; for a list marked by
 * QBoxClass it goes through the scroll bar, so both classes move the row the same way.
 * RptFldOvrClass records the places of field pairs in AddPair(), and Resize() starts from these
 * each time it shifts or narrows a field.
 */
#include "util/routines/ListHelpers.h"

#include "platform/report/Fonts.h"
#include "platform/report/Report.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace util {

namespace {

// Set on a list by QBoxClass and read by vsMouseWheelClass::turn() to choose the way through the
// scroll bar.
const char* ImmediateProperty = "util_immediate";
// Set on a window while one wheel object serves it, so that a second one does not step its
// controls twice.
const char* WheelProperty = "util_wheelHooked";

} // namespace

// ---- QBoxClass

void QBoxClass::Init(const WindowControls& controls, QAbstractItemView* list, bool enterPressesDefault)
{
    controls_ = controls;
    list_ = list;
    enter_ = enterPressesDefault;
    list->setProperty(ImmediateProperty, true);
    // Keys arrive at the list itself but mouse presses at its viewport, so both need the filter.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    // This signal comes with actions on the bar, not with plain changes of value, so the scrolling
    // done by UpdatePosition() does not call back in here.
    connect(list->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            ScrollUp();
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            ScrollDown();
            break;
        case QAbstractSlider::SliderPageStepSub:
            PageUp();
            break;
        case QAbstractSlider::SliderPageStepAdd:
            PageDown();
            break;
        case QAbstractSlider::SliderMove: {
            // The slider position is already the new one at this moment, while the bar's value
            // still is the old one. A range of 0 to 40 at position 10 gives 25 percent; a bar
            // without range gives 0.
            QScrollBar* bar = list_->verticalScrollBar();
            const int span = bar->maximum() - bar->minimum();
            Drag(span > 0 ? (bar->sliderPosition() - bar->minimum()) * 100 / span : 0);
            break;
        }
        default:
            break;
        }
    });
}

int QBoxClass::rows() const
{
    return list_ && list_->model() ? list_->model()->rowCount(list_->rootIndex()) : 0;
}

int QBoxClass::shownRows() const
{
    if (!list_ || rows() == 0)
        return 1;
    // The first row's height stands for them all. It is kept at 1 or more to avoid a division by
    // zero. A viewport 205 high with rows of 20 shows 10.
    const int rowHeight = std::max(1, list_->sizeHintForRow(0));
    return std::max(1, list_->viewport()->height() / rowHeight);
}

int QBoxClass::Update() const
{
    // Rows count from 1 here, while the model counts from 0; 0 means no current row.
    return list_ && list_->currentIndex().isValid() ? list_->currentIndex().row() + 1 : 0;
}

void QBoxClass::UpdatePosition(int row)
{
    if (!list_ || rows() == 0)
        return;
    // Callers may pass rows outside the list, since they end at the first or last one: a page up
    // from row 3 with 10 rows shown asks for -7 and lands on 1. The check for an empty list comes
    // first because the clamp needs at least one row.
    row = std::clamp(row, 1, rows());
    const QModelIndex i = list_->model()->index(row - 1, 0, list_->rootIndex());
    list_->setCurrentIndex(i);
    list_->scrollTo(i);
}

void QBoxClass::ScrollUp()
{
    UpdatePosition(Update() - 1);
}

void QBoxClass::ScrollDown()
{
    UpdatePosition(Update() + 1);
}

void QBoxClass::PageUp()
{
    UpdatePosition(Update() - shownRows());
}

void QBoxClass::PageDown()
{
    UpdatePosition(Update() + shownRows());
}

void QBoxClass::Drag(int percent)
{
    // Whole-number division: 25 percent of 80 rows is row 20, and 0 percent becomes row 1 through
    // the clamp.
    UpdatePosition(percent * rows() / 100);
}

void QBoxClass::pressDefault()
{
    // The controls are searched in number order and only the first default button is clicked.
    for (int feq = 1; feq <= controls_.count(); ++feq) {
        auto b = qobject_cast<QPushButton*>(controls_.control(feq));
        if (b && b->isDefault()) {
            postClick(b);
            return;
        }
    }
}

void QBoxClass::TakeAccepted(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton)
            return;
        const QPoint at = m->position().toPoint();
        const qint64 t = qint64(m->timestamp());
        // Qt reports a quick second press as a double click, handled below; this catches slower
        // pairs. The presses must be less than 1000 ms and at most 10 pixels apart each way:
        // (100,40) at 5000 and (110,45) at 5900 count as a pair, while x 111 would not. A negative
        // LastLeftClick means there is no earlier press.
        if (LastLeftClick >= 0 && t - LastLeftClick < 1000 && std::abs(at.x() - LastMouseX) < 11 &&
            std::abs(at.y() - LastMouseY) < 11) {
            pressDefault();
            return;
        }
        LastLeftClick = t;
        LastMouseX = at.x();
        LastMouseY = at.y();
        return;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pressDefault();
        return;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (enter_ && (key == Qt::Key_Return || key == Qt::Key_Enter))
            pressDefault();
        return;
    }
    default:
        return;
    }
}

bool QBoxClass::eventFilter(QObject* watched, QEvent* event)
{
    if (!list_ || (watched != list_ && watched != list_->viewport()))
        return false;
    const QEvent::Type t = event->type();
    // Mouse events are only watched and still reach the list, which selects the row as usual.
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) && watched == list_->viewport())
        TakeAccepted(event);
    if (t == QEvent::KeyPress && watched == list_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (enter_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            TakeAccepted(event);
            // Enter is swallowed once it has been used, so the list does not act on it as well.
            return true;
        }
    }
    return false;
}

// ---- vsMouseWheelClass

vsMouseWheelClass::~vsMouseWheelClass()
{
    Kill();
}

void vsMouseWheelClass::Init(const WindowControls& controls)
{
    QWidget* window = controls.window();
    if (!window || window->property(WheelProperty).toBool())
        return;
    controls_ = controls;
    TargetQ = controls.ofKinds({ControlKind::TextBox, ControlKind::List, ControlKind::Combo, ControlKind::DropList});
    if (TargetQ.empty())
        return;
    window->setProperty(WheelProperty, true);
    // The filter sits on the application because wheel events go to whichever widget is under the
    // pointer; eventFilter() sorts out those of this window.
    qApp->installEventFilter(this);
    hooked_ = true;
}

void vsMouseWheelClass::Kill()
{
    // An object whose Init() returned early never marked the window, and must not clear the mark
    // that another one set.
    if (!hooked_)
        return;
    qApp->removeEventFilter(this);
    if (QWidget* w = controls_.window())
        w->setProperty(WheelProperty, QVariant());
    hooked_ = false;
    TargetQ.clear();
}

int vsMouseWheelClass::target(QPoint at) const
{
    // The focused control wins even when the pointer is over another one, then comes the one under
    // the pointer, then the first visible one. The result is 0 when none fits.
    const int focused = controls_.focused();
    if (std::find(TargetQ.begin(), TargetQ.end(), focused) != TargetQ.end())
        return focused;
    for (int feq : TargetQ) {
        QWidget* c = controls_.control(feq);
        // Edges included: x to x + width.
        if (c && c->isVisible() && controls_.rectOf(feq).adjusted(0, 0, 1, 1).contains(at))
            return feq;
    }
    for (int feq : TargetQ)
        if (QWidget* c = controls_.control(feq); c && c->isVisible())
            return feq;
    return 0;
}

void vsMouseWheelClass::turn(bool down)
{
    QWidget* c = controls_.control(target_);
    if (!c)
        return;
    for (int i = 0; i < Turns; ++i) {
        if (kindOf(c) == ControlKind::TextBox) {
            // A text box is stepped by arrow keys, so it is given the focus first.
            c->setFocus(Qt::MouseFocusReason);
            pressKey(c, down ? Qt::Key_Down : Qt::Key_Up);
        } else if (c->property(ImmediateProperty).toBool()) {
            // Triggering the bar's action runs QBoxClass's handler, which moves the current row
            // rather than just the view.
            if (auto view = qobject_cast<QAbstractItemView*>(c))
                view->verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd
                                                              : QAbstractSlider::SliderSingleStepSub);
        } else if (auto combo = qobject_cast<QComboBox*>(c)) {
            combo->setCurrentIndex(std::clamp(combo->currentIndex() + (down ? 1 : -1), 0, combo->count() - 1));
        } else if (auto view = qobject_cast<QAbstractItemView*>(c)) {
            const int rows = view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
            if (rows == 0)
                continue;
            // Without a current row, row() is -1, so a turn either way selects the first row.
            const int row = std::clamp(view->currentIndex().row() + (down ? 1 : -1), 0, rows - 1);
            view->setCurrentIndex(view->model()->index(row, 0, view->rootIndex()));
        }
    }
}

void vsMouseWheelClass::WheelUp()
{
    turn(false);
}

void vsMouseWheelClass::WheelDown()
{
    turn(true);
}

bool vsMouseWheelClass::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto w = qobject_cast<QWidget*>(watched);
    QWidget* window = controls_.window();
    if (!w || !window || (w != window && !window->isAncestorOf(w)))
        return false;
    auto wheel = static_cast<QWheelEvent*>(event);
    // Mapped to the window's coordinates, which target() compares with the control rectangles.
    const QPoint at = window->mapFromGlobal(wheel->globalPosition().toPoint());
    target_ = target(at);
    if (!target_)
        return false;
    // A fine wheel sends parts of a notch: they add up to whole notches.
    pending_ += wheel->angleDelta().y();
    // A notch is 120 and the rest is kept with its sign. Three steps of 50 add up to 150, which
    // makes one turn and leaves 30; -150 makes one turn down and leaves -30.
    const int notches = pending_ / 120;
    pending_ -= notches * 120;
    Turns = std::abs(notches);
    if (notches < 0)
        WheelDown();
    else if (notches > 0)
        WheelUp();
    // Taken even when no whole notch has gathered yet, so the widget does not scroll by itself in
    // between.
    return true;
}

// ---- RptFldOvrClass

void RptFldOvrClass::Init(reportkit::Report& report)
{
    // Only the address is kept, so the report must outlive its use here. Pairs from an earlier
    // report are dropped.
    report_ = &report;
    pairs_.clear();
}

int RptFldOvrClass::SaveJustification(reportkit::Report& report, const QString& control)
{
    // The codes match those SetJustification() takes. Anything neither right nor left, such as
    // centred, gives 0; a control set with code 1 reads back as 2.
    const Qt::Alignment a = report.control(control).align & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return 2;
    if (a & Qt::AlignLeft)
        return 4;
    return 0;
}

void RptFldOvrClass::SetJustification(reportkit::Report& report, const QString& control, int code)
{
    // The vertical part is read from one control and given to all controls of that name; only the
    // horizontal part follows the code. An unknown code changes nothing.
    const Qt::Alignment vertical = report.control(control).align & Qt::AlignVertical_Mask;
    Qt::Alignment horizontal;
    switch (code) {
    case 0:
        horizontal = Qt::AlignHCenter;
        break;
    case 1:  // the engine aligns numbers on the right
    case 2:
        horizontal = Qt::AlignRight;
        break;
    case 4:
        horizontal = Qt::AlignLeft;
        break;
    default:
        return;
    }
    for (reportkit::Control* c : report.controls(control))
        c->align = vertical | horizontal;
}

RptFldOvrClass::Side RptFldOvrClass::side(const QString& name) const
{
    const reportkit::Control& c = report_->control(name);
    Side s;
    s.Feq = name;
    s.XPos = c.rect.x();
    s.YPos = c.rect.y();
    s.Height = c.rect.height();
    s.Width = c.rect.width();
    s.NoWidth = c.rect.width() == 0;
    s.Justification = SaveJustification(*report_, name);
    return s;
}

void RptFldOvrClass::AddPair(const QString& first, const QString& second, const QString& primaryChoice)
{
    if (!report_)
        return;
    // The second field is primary only when the choice names it; any other choice makes it the
    // first.
    const QString primary = reportkit::normalName(primaryChoice).compare(reportkit::normalName(second),
                                                                         Qt::CaseInsensitive) == 0
                                ? second
                                : first;
    Side a = side(first);
    Side b = side(second);
    // L must be the field further left, whichever was named first. Only whole units count, so
    // 100.2 and 100.9 are not swapped.
    if (std::floor(b.XPos) < std::floor(a.XPos))
        std::swap(a, b);
    Pair p{primary, a, b};
    // There is one pair per primary field: adding it again replaces the old pair in its place.
    for (Pair& existing : pairs_)
        if (existing.PrimaryFeq.compare(primary, Qt::CaseInsensitive) == 0) {
            existing = p;
            return;
        }
    pairs_.push_back(p);
}

void RptFldOvrClass::Resize(const QString& primary)
{
    if (!report_)
        return;
    const Pair* pair = nullptr;
    for (const Pair& p : pairs_)
        if (p.PrimaryFeq.compare(primary, Qt::CaseInsensitive) == 0)
            pair = &p;
    if (!pair)
        return;
    reportkit::Layout& layout = report_->layout();
    // Each band is laid out from the places the pair was set up with.
    for (const Side* s : {&pair->L, &pair->R})
        for (reportkit::Control* c : report_->controls(s->Feq)) {
            c->rect.moveLeft(s->XPos);
            c->rect.setWidth(s->NoWidth ? 0 : s->Width);
        }
    reportkit::Control& left = report_->control(pair->L.Feq);
    // The nearest font wins: the control's own, then that of the band holding it, then the
    // layout's. The band is found by the control's address.
    reportkit::Font font = layout.font;
    for (const reportkit::Band& band : layout.bands)
        for (const reportkit::Control& c : band.controls)
            if (&c == &left && band.font)
                font = *band.font;
    if (left.font)
        font = *left.font;
    QString text = left.text;
    // A field is measured by the text it will show, formatted with its picture, and a source
    // function goes before the stored value.
    if (left.kind == reportkit::ControlKind::Field)
        text = reportkit::shownValue(left.picture, left.source ? left.source() : left.value);
    reportkit::TextMeasure measure(layout.units);
    // Where the left text ends, plus 72. With a text 900 wide starting at 500 this is 1472; a
    // right field starting at 1400 is then overlapped by 72, while one at 1472 or beyond needs no
    // change.
    const double e = measure.width(font, text) + pair->L.XPos + 72;
    const double f = pair->R.XPos;
    if (f >= e)
        return;
    // The primary field keeps its place and the other one gives way. If the right one gives, it
    // starts at e and loses the overlap: 600 wide at 1400 becomes 528 at 1472, so its right edge
    // stays at 2000. If the left one gives, it is only narrowed.
    const bool rightGives = pair->PrimaryFeq.compare(pair->L.Feq, Qt::CaseInsensitive) == 0;
    const Side& secondary = rightGives ? pair->R : pair->L;
    for (reportkit::Control* c : report_->controls(secondary.Feq)) {
        // A control set up without a width stays without one; the others never go below zero.
        if (!secondary.NoWidth)
            c->rect.setWidth(std::max(0.0, secondary.Width - (e - f)));
        if (rightGives)
            c->rect.moveLeft(e);
    }
}

void RptFldOvrClass::Resize()
{
    for (const Pair& p : std::vector<Pair>(pairs_))
        Resize(p.PrimaryFeq);
}

} // namespace util
