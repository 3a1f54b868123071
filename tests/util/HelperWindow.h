#pragma once

// A window of plainly placed controls for the window helpers' tests: each
// control is numbered by the order it is added, as the helpers count them.

#include "util/routines/WindowControls.h"

#include "platform/errors/ErrorManager.h"
#include "tests/support/Scripted.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace util_tests {

struct HelperWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QList<QWidget*> controls;
    errors::ErrorManager errors;
    testing_support::Operator person;

    HelperWindow()
    {
        window->resize(600, 400);
        errors.setPresenter(&person);
    }

    // Adds a control at (x, y, w, h), inside `parent` (the window when null), named `name`.
    template <class W, class... Args>
    W* add(const char* name, QRect at, QWidget* parent = nullptr, Args&&... args)
    {
        auto* w = new W(std::forward<Args>(args)..., parent ? parent : window.get());
        w->setObjectName(QString::fromUtf8(name));
        w->setGeometry(at);
        controls << w;
        return w;
    }
    // A widget made elsewhere (a tab page) takes the next number.
    void number(QWidget* w) { controls << w; }

    util::WindowControls numbered() const { return util::WindowControls(window.get(), controls); }

    void show()
    {
        window->show();
        window->activateWindow();
        (void)QTest::qWaitFor([this] { return QApplication::activeWindow() == window.get(); }, 2000);
    }
};

} // namespace util_tests
