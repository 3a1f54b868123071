#pragma once

// A window that keeps the user events posted to it, in order, and can refuse
// to close, as a window with unsaved work does.

#include "platform/runtime/Runtime.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include <vector>

namespace util_tests {

class EventWindow : public QWidget {
public:
    std::vector<int> events;
    bool refuseClose = false;
    int closeAsked = 0;

    // The events posted so far, delivered.
    std::vector<int> delivered()
    {
        QCoreApplication::sendPostedEvents(this);
        return events;
    }

protected:
    bool event(QEvent* e) override
    {
        if (auto* u = dynamic_cast<runtime::UserEvent*>(e)) {
            events.push_back(u->code());
            return true;
        }
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        ++closeAsked;
        if (refuseClose)
            e->ignore();
        else
            e->accept();
    }
};

} // namespace util_tests
