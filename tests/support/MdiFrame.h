#pragma once

#include "platform/runtime/MdiHost.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QSize>
#include <QTest>

namespace testing_support {

// The program's frame as its windows see it: a main window whose MDI area
// shows what is handed to its host.
struct MdiFrame {
    QMainWindow frame;
    QMdiArea* area = new QMdiArea(&frame);
    runtime::MdiHost host{area, &frame};

    explicit MdiFrame(QSize size = {1280, 800})
    {
        frame.setCentralWidget(area);
        frame.resize(size);
    }
    // Shown and active, as the operator has it; false when it does not come up.
    [[nodiscard]] bool shown()
    {
        frame.show();
        return QTest::qWaitForWindowActive(&frame);
    }
};

} // namespace testing_support
