#pragma once

#include "platform/context/ThreadContext.h"

#include <QPointer>
#include <QSizeGrip>

class QWidget;

namespace documents {

// The ridged size grip in a window's lower right corner.
class GripControl : public QSizeGrip {
public:
    explicit GripControl(QWidget* parent);
    static constexpr int Size = 20;
    // Distances of its lines from the corner: three light ridges, each followed by two dark lines.
    static constexpr int Light[] = {13, 9, 5};
    static constexpr int Dark[] = {12, 11, 8, 7, 4, 3};

protected:
    void paintEvent(QPaintEvent*) override;
};

// Draws the grip into the corner of a window and keeps it there as the
// window is resized.
class GrabCornerClass {
public:
    QPointer<GripControl> FEQ; // the grip control
    QWidget* W = nullptr;      // the window it belongs to

    void Init(QWidget* window);
    void TakeResize();
    // The grip goes away with its window.
    void Kill() {}
};

} // namespace documents

namespace Win {
// The picture of the context's stock item (STO:ItemPicture) in a window of
// its own that can be enlarged, not made smaller than it opened.
QWidget* ViewLargerImage(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win
