#pragma once

#include "platform/files/Connection.h"
#include "platform/files/FileManager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

namespace platform {

class World;

// Request codes between a caller and the form or list it calls.
enum Request { InsertRecord = 1, ChangeRecord = 2, DeleteRecord = 3, SelectRecord = 4, ViewRecord = 6 };
enum Response { RequestCompleted = 1, RequestCancelled = 2 };

// The hand-over values of one start or call besides the process-wide globals:
// modes such as PDF or batch, keyed by name.
using Parameters = QVariantMap;

// What one running procedure chain owns: its own connection to the data, its
// request codes, its last file error and its window. A procedure started anew
// gets a context of its own; one called on the same context shares it, and so
// shares its record buffers.
class ThreadContext {
public:
    explicit ThreadContext(World& world);
    virtual ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    World& world() const { return world_; }
    files::Connection& connection() { return *connection_; }

    int GlobalRequest = 0;
    int GlobalResponse = 0;
    int VCRRequest = 0;

    // The last file error a manager of this context reported.
    files::FileError errorStatus;

    // The window the context's procedure shows (none for a headless run).
    QPointer<QObject> window;
    // The named procedure that started this context ("Brw:Invoice").
    QString procedure;
    Parameters parameters;

    // Whether the caller asked the insert form it calls to start from the
    // record in the buffer (a list's Copy). Asking takes the request, so it
    // serves one form. The data library's contexts keep it with the other
    // hand-over values; a bare context is never asked for a copy.
    virtual bool takeCopyRequest() { return false; }

    // State a procedure keeps for as long as the context lives (a form's
    // history record, for instance), made on first use.
    template <class T> T& local(const QString& key)
    {
        auto& slot = locals_[key];
        if (!slot)
            slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

    // Contexts are made through the factory the data library registers, so
    // every context has the record buffers and managers of the tables.
    using Factory = std::function<std::unique_ptr<ThreadContext>(World&)>;
    static void setFactory(World& world, Factory f);
    static std::unique_ptr<ThreadContext> make(World& world);

private:
    World& world_;
    std::unique_ptr<files::Connection> connection_;
    std::map<QString, std::shared_ptr<void>> locals_;
};

} // namespace platform
