#pragma once

#include "util/routines/WindowControls.h"

#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <vector>

class QTabWidget;

namespace util {

// A bar between two controls (side by side, or one above the other) that the
// operator drags; when it is dropped the two controls and the groups that
// follow them take the new room.
class vsSplitFormClass : public QObject {
public:
    // Posted to the window to have the bar placed again after a layout change.
    static QEvent::Type placeAgainEvent();

    // `left` and `right` are control numbers given as text; a minimum below 5
    // or from 100 up is 30.
    void Init(const WindowControls& controls, const QString& left, const QString& right, int minimumSize,
              bool vertical);
    void AddLeftControl(int feq);
    void AddRightControl(int feq);
    void AddRelatedControls(int first, int last, int side);
    void SetPosition();
    void TakeMouseMove(QPoint inWindow);
    void TakeDrag();

    QWidget* Region() const { return bar_; }
    bool IsVerticalSplit = false;
    int LeftControl = 0;
    int RightControl = 0;
    std::vector<int> LFeqQ, RFeqQ;
    bool Dragging = false;
    int MinControlSize = 30;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* c(int feq) const { return controls_.control(feq); }
    WindowControls controls_;
    QPointer<QWidget> bar_;
};

// Colours the tabs of a window's sheets: the selected tab and the others
// their own background and text colour, the selected one bold if asked, and
// optionally the controls on the tabs like their tab.
class ColourTabClass : public QObject {
public:
    void Init(const WindowControls& controls, QColor selectedTab, QColor selectedText, bool boldSelected,
              QColor otherTab, QColor otherText, bool noWizard, bool includeChildren);
    void ColourTabs();
    void Kill();

    struct TabRow {
        QPointer<QWidget> Feq;
        QPointer<QWidget> ParentFeq;
        QPointer<QWidget> GrandParentFeq;
    };
    std::vector<TabRow> TabQ, ChildQ;
    QColor SelTabCol, SelTextCol, UnselTabCol, UnselTextCol;
    bool BoldSelected = false;
    bool NoWizard = false;
    bool InclChild = false;

    // The weight a tab's caption is drawn with (QFont::Weight).
    static int captionWeight(QTabWidget* sheet, int index);

private:
    void colour(QWidget* w, bool selected);
};

} // namespace util
