#pragma once

#include "platform/context/ThreadContext.h"
#include "platform/errors/ErrorManager.h"

#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace runtime {

using platform::Parameters;
using platform::ThreadContext;

// A procedure's code that awaits other windows: started by calling it, it runs
// until its first co_await and goes on when that completes. Nobody waits for it.
struct Task {
    struct promise_type {
        Task get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

// Where windows appear: the frame's MDI area, or on their own when there is no frame.
class Host {
public:
    virtual ~Host() = default;
    // Shows the procedure's window; returns the widget that holds it (its
    // MDI sub-window, or the window itself), which is deleted to close it.
    virtual QWidget* show(QWidget* window) = 0;
    // The object that receives the frame's notification events.
    virtual QObject* frame() = 0;
};

// A notification posted between windows: the system's user events 1025 to 4095.
class UserEvent : public QEvent {
public:
    UserEvent(int code, QVariant payload = {}) : QEvent(QEvent::Type(code)), payload_(std::move(payload)) {}
    int code() const { return int(type()); }
    const QVariant& payload() const { return payload_; }

private:
    QVariant payload_;
};

// Makes a procedure's window on a context; null when it has nothing to show
// (it ended at once, for instance refused by its access rights).
using WindowFactory = std::function<QWidget*(ThreadContext& ctx, const Parameters& p)>;

// The registry of procedures by name and the life of their windows. One per
// process, kept in the world.
class Runtime {
public:
    Runtime();
    ~Runtime();
    static Runtime& get();

    void setHost(Host* h) { host_ = h; }
    Host* host() const { return host_; }
    errors::ErrorManager& errors() { return errors_; }

    // Names compare without regard to case ("PRN:INVOICE" is "Prn:Invoice").
    void registerProcedure(const QString& name, WindowFactory f);
    bool hasProcedure(const QString& name) const;
    const WindowFactory* factory(const QString& name) const;
    // Every registered name, in lower case.
    QStringList procedureNames() const { return procedures_.keys(); }

    // Starts a procedure on a new context; returns its window, or null.
    QWidget* start(const QString& name, const Parameters& p = {});

    // Posts a notification event.
    static void post(QObject* receiver, int code, const QVariant& payload = {});
    void postToFrame(int code, const QVariant& payload = {});
    // A passing note in the frame's status bar (a window that is not in the
    // program yet, a file written); without a frame there is nowhere to show it.
    void statusNote(const QString& text);

    // Closes every window still open, the called ones first.
    void closeAll();

    // Contexts whose windows are open (started and not yet closed).
    int openContexts() const { return int(owners_.size()); }

    // The context chain's bookkeeping; used by the awaiters.
    struct Owner;
    Owner* ownerOf(ThreadContext& ctx);

private:
    friend class CallAwaiter;
    QWidget* present(QWidget* w);
    void release(Owner* o);

    Host* host_ = nullptr;
    errors::ErrorManager errors_;
    QHash<QString, WindowFactory> procedures_;
    std::vector<std::unique_ptr<Owner>> owners_;
};

// co_await call("Upd:Invoice", ctx, params): shows the callee on the caller's
// context, disables the caller's window, and goes on with the callee's
// GlobalResponse when the callee closes. If the caller's window closes first,
// the waiting code is dropped, never resumed on a deleted window.
class CallAwaiter {
public:
    CallAwaiter(QString name, ThreadContext& ctx, Parameters p)
        : name_(std::move(name)), ctx_(ctx), params_(std::move(p))
    {
    }
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h);
    int await_resume() const noexcept { return result_; }

private:
    QString name_;
    ThreadContext& ctx_;
    Parameters params_;
    int result_ = platform::RequestCancelled;
};

inline CallAwaiter call(const QString& name, ThreadContext& ctx, Parameters p = {})
{
    return CallAwaiter(name, ctx, std::move(p));
}

// co_await after(ms, window): goes on after the time, unless the window closed
// meanwhile. The slices of a long process wait this way between runs.
class AfterAwaiter {
public:
    AfterAwaiter(int ms, QObject* owner) : ms_(ms), owner_(owner) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

private:
    int ms_;
    QPointer<QObject> owner_;
};

inline AfterAwaiter after(int ms, QObject* owner)
{
    return AfterAwaiter(ms, owner);
}

// co_await ended(process): goes on once a started program has ended (or could
// not start); the process stays the caller's, for its exit code and output.
// When the process is deleted first, the waiting code is dropped.
class ProcessAwaiter {
public:
    explicit ProcessAwaiter(QProcess* p) : process_(p) {}
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

private:
    QPointer<QProcess> process_;
};

inline ProcessAwaiter ended(QProcess* p)
{
    return ProcessAwaiter(p);
}

// co_await ask(dialog, caller): shows a dialog (a chooser, a prompt) as a
// window of its own and goes on with its result (QDialog::Accepted or
// Rejected) when it finishes; the dialog still exists then, for its values,
// and the awaiting code deletes it. The caller's window is disabled meanwhile
// and every other window stays live; when the caller closes first, the dialog
// goes with it and the waiting code is dropped. Without a caller (the frame's
// own dialogs) nothing is disabled and the wait lasts as long as the dialog.
class DialogAwaiter {
public:
    DialogAwaiter(QDialog* dialog, QWidget* caller);
    bool await_ready() const noexcept { return !dialog_; }
    void await_suspend(std::coroutine_handle<> h);
    int await_resume() const noexcept { return result_; }

private:
    QPointer<QDialog> dialog_;
    QPointer<QWidget> caller_;
    int result_ = 0; // rejected
};

inline DialogAwaiter ask(QDialog* dialog, QWidget* caller)
{
    return DialogAwaiter(dialog, caller);
}

// A window made for one question, awaited as ask() awaits it: co_await gives
// true when the window was accepted. The question owns its window, which goes
// with it, asked or not. Made without a window, it answers at once.
class Question {
public:
    Question(QDialog* window, QWidget* caller) : window_(window), ask_(window, caller) {}
    explicit Question(bool answer) : ask_(nullptr, nullptr), answer_(answer) {}
    Question(Question&& o) noexcept;
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;
    Question& operator=(Question&&) = delete;
    ~Question();

    // The window while it is open; null once it went (or when there was none).
    QDialog* window() const { return window_.data(); }

    bool await_ready() const noexcept { return !window_; }
    void await_suspend(std::coroutine_handle<> h)
    {
        asked_ = true;
        ask_.await_suspend(h);
    }
    bool await_resume() const noexcept { return asked_ ? ask_.await_resume() == QDialog::Accepted : answer_; }

private:
    QPointer<QDialog> window_;
    DialogAwaiter ask_;
    bool answer_ = false;
    bool asked_ = false;
};

// The wait cursor for as long as the object lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace runtime
