#pragma once

#include "util/routines/WindowControls.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <vector>

class QAbstractItemView;

namespace reportkit {
class Report;
}

namespace util {

// Drives a list that shows rows: moving by line, page and thumb, and pressing
// the window's default button on a double click (or Enter when asked).
class QBoxClass : public QObject {
public:
    void Init(const WindowControls& controls, QAbstractItemView* list, bool enterPressesDefault = false);
    // The list's events reach it by itself once Init has run.
    void TakeAccepted(QEvent* event);
    // The row (1-based) that the list has selected; 0 for none.
    int Update() const;
    void UpdatePosition(int row);
    void ScrollUp();
    void ScrollDown();
    void PageUp();
    void PageDown();
    void Drag(int percent);

    // The last single left click: time in milliseconds and place.
    qint64 LastLeftClick = -1;
    int LastMouseX = 0;
    int LastMouseY = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pressDefault();
    int rows() const;
    int shownRows() const;
    WindowControls controls_;
    QPointer<QAbstractItemView> list_;
    bool enter_ = false;
};

// The mouse wheel scrolls the lists, combos and text boxes of a window: the
// focused one, else the one under the mouse, else the first shown. Only wheel
// events are redirected; every other event goes its way.
class vsMouseWheelClass : public QObject {
public:
    ~vsMouseWheelClass() override;
    void Init(const WindowControls& controls);
    void Kill();
    virtual void WheelUp();
    virtual void WheelDown();

    // The control the wheel acts on for the mouse at `inWindow`; 0 for none.
    int target(QPoint inWindow) const;
    bool hooked() const { return hooked_; }
    int Turns = 0;
    std::vector<int> TargetQ;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void turn(bool down);
    WindowControls controls_;
    bool hooked_ = false;
    int pending_ = 0;  // eighths of a degree not yet a whole notch
    int target_ = 0;
};

// Pairs of report controls on one line: before the line prints, the secondary
// control of a pair gives way to the text of the left one (72 units after it).
class RptFldOvrClass {
public:
    void Init(reportkit::Report& report);
    // The primary keeps its place: `second` when `primaryChoice` names it, else `first`.
    void AddPair(const QString& first, const QString& second, const QString& primaryChoice);
    void Resize(const QString& primary);
    void Resize();
    static void SetJustification(reportkit::Report& report, const QString& control, int code);
    static int SaveJustification(reportkit::Report& report, const QString& control);
    void Kill() { pairs_.clear(); }

    struct Side {
        QString Feq;
        double XPos = 0, YPos = 0, Height = 0, Width = 0;
        bool NoWidth = false;
        int Justification = 0;
    };
    struct Pair {
        QString PrimaryFeq;
        Side L, R;
    };
    const std::vector<Pair>& pairs() const { return pairs_; }

private:
    Side side(const QString& name) const;
    reportkit::Report* report_ = nullptr;
    std::vector<Pair> pairs_;
};

} // namespace util
