#include "platform/files/Changes.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace files {

Changes& Changes::get()
{
    // Never destroyed: a connection may commit while the program ends.
    static Changes* const changes = [] {
        auto* c = new Changes;
        if (QCoreApplication* app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *changes;
}

void Changes::post(std::set<std::string> labels)
{
    // Without an event loop (a tool's run) nobody listens.
    if (labels.empty() || !QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, labels = std::move(labels)] {
            for (const std::string& l : labels)
                emit tableChanged(QString::fromStdString(l));
        },
        Qt::QueuedConnection);
}

} // namespace files
