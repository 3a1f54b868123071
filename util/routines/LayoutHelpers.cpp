/*
 * Lets the operator move a bar between two controls, and colours the tabs of sheets along with the
 * controls on them. The split bar gets its mouse events through an event filter: a press starts
 * the drag, moves shift only the bar, and the release makes TakeDrag() work out the new sizes from
 * where the bar stands. The tab colouring lists tabs and child controls once in Init(), then
 * ColourTabs() repaints them from those lists at each change of tab. Caption weights live in a
 * property of the tab bar, which a proxy style reads while drawing.
 */
#include "util/routines/LayoutHelpers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

namespace util {

// ---- vsSplitFormClass

QEvent::Type vsSplitFormClass::placeAgainEvent()
{
    // Registered on the first call only; later calls return the same number, so sender and filter
    // agree on it.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void vsSplitFormClass::Init(const WindowControls& controls, const QString& left, const QString& right,
                            int minimumSize, bool vertical)
{
    controls_ = controls;
    LeftControl = left.trimmed().toInt();
    RightControl = right.trimmed().toInt();
    IsVerticalSplit = vertical;
    MinControlSize = minimumSize < 5 || minimumSize >= 100 ? 30 : minimumSize;
    Dragging = false;
    // The bar becomes a sibling of the left control, so their positions share one coordinate
    // system and can be compared without mapping. The parent widget owns the bar.
    QWidget* parent = c(LeftControl) ? c(LeftControl)->parentWidget() : controls.window();
    bar_ = new QWidget(parent);
    bar_->setObjectName(QStringLiteral("SPLITBAR"));
    bar_->setProperty("util_region", true);
    bar_->setAutoFillBackground(true);
    QPalette p = bar_->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Active, QPalette::Mid));
    bar_->setPalette(p);
    bar_->setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    // The bar's filter brings the mouse events, the window's filter the request to place the bar
    // again.
    bar_->installEventFilter(this);
    if (QWidget* w = controls.window())
        w->installEventFilter(this);
    SetPosition();
    bar_->show();
    bar_->raise();
}

void vsSplitFormClass::SetPosition()
{
    QWidget* l = c(LeftControl);
    QWidget* r = c(RightControl);
    if (!bar_ || !l || !r)
        return;
    // One pixel stays free on each side. With the left control at x 10, width 100, and the right
    // one at x 120, the bar starts at 111 and is 120 - 10 - 100 - 2 = 8 wide.
    if (IsVerticalSplit)
        bar_->setGeometry(l->x() + l->width() + 1, l->y(), r->x() - l->x() - l->width() - 2, l->height());
    else
        bar_->setGeometry(l->x(), l->y() + l->height() + 1, l->width(), r->y() - l->y() - l->height() - 2);
}

void vsSplitFormClass::AddLeftControl(int feq)
{
    LFeqQ.push_back(feq);
}

void vsSplitFormClass::AddRightControl(int feq)
{
    RFeqQ.push_back(feq);
}

void vsSplitFormClass::AddRelatedControls(int first, int last, int side)
{
    // A last of 0 means the single control first. Numbers without a control and menus are passed
    // over, and a side other than 0 or 1 adds nothing.
    if (last == 0)
        last = first;
    for (int feq = first; feq <= last; ++feq) {
        QWidget* w = c(feq);
        if (!w || kindOf(w) == ControlKind::Menu)
            continue;
        if (side == 0)
            AddLeftControl(feq);
        else if (side == 1)
            AddRightControl(feq);
    }
}

void vsSplitFormClass::TakeMouseMove(QPoint at)
{
    QWidget* l = c(LeftControl);
    QWidget* r = c(RightControl);
    if (!Dragging || !l || !r || !bar_)
        return;
    if (IsVerticalSplit) {
        // Outside the limits the bar stays at its last accepted place. With the left control at x
        // 10, the right one at x 120, width 200, and a minimum of 30, the pointer counts from 41
        // to 289. The controls themselves wait for TakeDrag().
        if (at.x() > l->x() + MinControlSize && at.x() < r->x() + r->width() - MinControlSize)
            bar_->move(at.x() - bar_->width() / 2, bar_->y());
    } else {
        if (at.y() > l->y() + MinControlSize && at.y() < r->y() + r->height() - MinControlSize)
            bar_->move(bar_->x(), at.y() - bar_->height() / 2);
    }
}

void vsSplitFormClass::TakeDrag()
{
    QWidget* l = c(LeftControl);
    QWidget* r = c(RightControl);
    if (!l || !r || !bar_)
        return;
    if (IsVerticalSplit) {
        // How far the right control's left edge will travel, taken before anything is resized.
        // Continuing the example, a bar of width 8 dropped at x 151 gives 151 + 8 - 120 = 39.
        const int d = bar_->x() + bar_->width() - r->x();
        l->resize(bar_->x() - l->x(), l->height());
        // Followers on the left grow by d; those on the right start d further on and lose d in
        // width, so their right edges stay put. A negative d does the reverse.
        for (int feq : LFeqQ)
            if (QWidget* w = c(feq))
                w->resize(w->width() + d, w->height());
        for (int feq : RFeqQ)
            if (QWidget* w = c(feq))
                w->setGeometry(w->x() + d, w->y(), w->width() - d, w->height());
        // Read before the right control moves, because its outer edge must hold. In the example it
        // is 320: the left control becomes 141 wide, the right one starts at 159 and keeps 161.
        const int rightEdge = r->x() + r->width();
        const int x = l->x() + l->width() + bar_->width();
        r->setGeometry(x, r->y(), rightEdge - x, r->height());
        // After a drop the bar fills the whole gap, without the free pixels that SetPosition()
        // leaves.
        bar_->setGeometry(l->x() + l->width(), l->y(), r->x() - l->x() - l->width(), l->height());
    } else {
        // The same steps downwards, with y and height in place of x and width.
        const int d = bar_->y() + bar_->height() - r->y();
        l->resize(l->width(), bar_->y() - l->y());
        for (int feq : LFeqQ)
            if (QWidget* w = c(feq))
                w->resize(w->width(), w->height() + d);
        for (int feq : RFeqQ)
            if (QWidget* w = c(feq))
                w->setGeometry(w->x(), w->y() + d, w->width(), w->height() - d);
        const int bottom = r->y() + r->height();
        const int y = l->y() + l->height() + bar_->height();
        r->setGeometry(r->x(), y, r->width(), bottom - y);
        bar_->setGeometry(l->x(), l->y() + l->height(), l->width(), r->y() - l->y() - l->height());
    }
}

bool vsSplitFormClass::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == controls_.window() && event->type() == placeAgainEvent()) {
        SetPosition();
        return true;
    }
    if (watched != bar_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Dragging = true;
            return true;
        }
        return false;
    case QEvent::MouseMove: {
        auto m = static_cast<QMouseEvent*>(event);
        // The event's position is relative to the bar, which itself moves during the drag; mapping
        // it to the parent gives the coordinates of the two controls.
        TakeMouseMove(bar_->mapToParent(m->position().toPoint()));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (Dragging && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // TakeDrag() does not look at Dragging, so the flag can be cleared first and later
            // moves are ignored.
            Dragging = false;
            TakeDrag();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ---- ColourTabClass

namespace {

// Property of the tab bar holding a list of font weights, one for each tab by index.
const char* WeightProperty = "util_tabWeights";

// Draws each tab caption in the weight kept for it (a tab bar has one font).
class TabWeightStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_TabBarTabLabel)
            if (auto bar = qobject_cast<const QTabBar*>(widget)) {
                // The tab being drawn is recognised by the centre of its rectangle. A tab without
                // a kept weight falls through to the normal drawing.
                const int index = bar->tabAt(option->rect.center());
                const QVariantList weights = bar->property(WeightProperty).toList();
                if (index >= 0 && index < weights.size()) {
                    painter->save();
                    QFont f = painter->font();
                    f.setWeight(QFont::Weight(weights[index].toInt()));
                    painter->setFont(f);
                    QProxyStyle::drawControl(element, option, painter, widget);
                    painter->restore();
                    return;
                }
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

void setCaptionWeight(QTabWidget* sheet, int index, int weight)
{
    QTabBar* bar = sheet->tabBar();
    QVariantList weights = bar->property(WeightProperty).toList();
    // The list is filled up with normal weight so that it covers the sheet's tabs; index must be
    // one of them.
    while (weights.size() < sheet->count())
        weights << int(QFont::Normal);
    weights[index] = weight;
    bar->setProperty(WeightProperty, weights);
    // Installed once per tab bar. Creating it by style name gives it a base style of its own
    // instead of taking over the application's, and the bar is made its parent because setStyle()
    // takes no ownership.
    if (!dynamic_cast<TabWeightStyle*>(bar->style())) {
        auto style = new TabWeightStyle(QApplication::style()->name());
        style->setParent(bar);
        bar->setStyle(style);
    }
    bar->update();
}

} // namespace

int ColourTabClass::captionWeight(QTabWidget* sheet, int index)
{
    const QVariantList weights = sheet->tabBar()->property(WeightProperty).toList();
    return index >= 0 && index < weights.size() ? weights[index].toInt() : int(QFont::Normal);
}

void ColourTabClass::Init(const WindowControls& controls, QColor selectedTab, QColor selectedText,
                          bool boldSelected, QColor otherTab, QColor otherText, bool noWizard, bool includeChildren)
{
    // Both lists are rebuilt, so Init() can be called again; the unique connection keeps a sheet
    // from being connected twice.
    TabQ.clear();
    ChildQ.clear();
    SelTabCol = selectedTab;
    SelTextCol = selectedText;
    BoldSelected = boldSelected;
    UnselTabCol = otherTab;
    UnselTextCol = otherText;
    NoWizard = noWizard;
    InclChild = includeChildren;
    for (int feq = 1; feq <= controls.count(); ++feq) {
        QWidget* w = controls.control(feq);
        if (QTabWidget* sheet = sheetOfTab(w)) {
            // A row holds the control, its parent and its grandparent: here the tab, its sheet and
            // the sheet's parent, but in ChildQ a control, its tab and the sheet.
            TabQ.push_back({w, sheet, sheet->parentWidget()});
            // A change of tab recolours at once; nothing else of the sheet's is touched.
            connect(sheet, &QTabWidget::currentChanged, this, &ColourTabClass::ColourTabs, Qt::UniqueConnection);
            continue;
        }
        if (!InclChild || !w)
            continue;
        // The walk upwards stops at the nearest tab, so with nested sheets a control follows the
        // inner one.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (QTabWidget* sheet = sheetOfTab(p)) {
                ChildQ.push_back({w, p, sheet});
                break;
            }
    }
}

void ColourTabClass::colour(QWidget* w, bool selected)
{
    QPalette p = w->palette();
    const QColor back = selected ? SelTabCol : UnselTabCol;
    const QColor text = selected ? SelTextCol : UnselTextCol;
    // Widgets differ in the palette role they paint with, so the colour goes to the three
    // background roles and, below, to the three text roles.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, back);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void ColourTabClass::ColourTabs()
{
    if (TabQ.empty())
        return;
    for (const TabRow& row : TabQ) {
        // The rows hold guarded pointers, which turn null when a widget is destroyed; such rows
        // are skipped.
        auto sheet = qobject_cast<QTabWidget*>(row.ParentFeq.data());
        if (!row.Feq || !sheet || (NoWizard && inWizardMode(sheet)))
            continue;
        const int index = sheet->indexOf(row.Feq);
        const bool selected = sheet->currentIndex() == index;
        colour(row.Feq, selected);
        sheet->tabBar()->setTabTextColor(index, selected ? SelTextCol : UnselTextCol);
        if (BoldSelected)
            setCaptionWeight(sheet, index, selected ? QFont::Bold : QFont::Normal);
        row.Feq->update();
    }
    if (InclChild)
        for (const TabRow& row : ChildQ) {
            auto sheet = qobject_cast<QTabWidget*>(row.GrandParentFeq.data());
            if (!row.Feq || !sheet || (NoWizard && inWizardMode(sheet)))
                continue;
            colour(row.Feq, sheet->currentWidget() == row.ParentFeq);
        }
    if (QWidget* w = TabQ.front().GrandParentFeq)
        w->update();
}

void ColourTabClass::Kill()
{
    // Colours already given stay. The sheets remain connected, but ColourTabs() returns at once
    // while TabQ is empty.
    TabQ.clear();
    ChildQ.clear();
}

} // namespace util
