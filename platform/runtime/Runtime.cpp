#include "platform/runtime/Runtime.h"

#include "platform/help/Help.h"
#include "platform/world/World.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

namespace runtime {

// One started procedure's context and the windows open on it: the started
// window first, then each window called on top of the one below.
struct Runtime::Owner {
    std::unique_ptr<ThreadContext> ctx;
    std::vector<QPointer<QWidget>> containers;
    std::vector<QPointer<QWidget>> windows;
    bool tearingDown = false;

    // Closes every window above the given level, the top one first.
    void closeAbove(std::size_t level)
    {
        const bool was = tearingDown;
        tearingDown = true;
        while (containers.size() > level + 1) {
            QPointer<QWidget> top = containers.back();
            containers.pop_back();
            windows.pop_back();
            delete top.data();
        }
        tearingDown = was;
    }
};

namespace {
// A window shown inside a frame of its own (an MDI sub-window) leaves that
// frame behind when it goes; the frame goes too.
void dropContainer(const QPointer<QWidget>& c)
{
    if (c)
        c->deleteLater();
}
} // namespace

Runtime::Runtime()
{
    platform::World::current().onEnd([this] { closeAll(); });
}

Runtime::~Runtime()
{
    closeAll();
}

void Runtime::closeAll()
{
    // Windows still open go first, so no window outlives its context.
    std::vector<QPointer<QWidget>> roots;
    for (auto& o : owners_)
        if (!o->containers.empty())
            roots.push_back(o->containers.front());
    for (auto& r : roots)
        delete r.data();
    owners_.clear();
}

Runtime& Runtime::get()
{
    return platform::World::current().part<Runtime>();
}

void Runtime::registerProcedure(const QString& name, WindowFactory f)
{
    procedures_.insert(name.toLower(), std::move(f));
}

bool Runtime::hasProcedure(const QString& name) const
{
    return procedures_.contains(name.toLower());
}

const WindowFactory* Runtime::factory(const QString& name) const
{
    auto it = procedures_.constFind(name.toLower());
    return it == procedures_.constEnd() ? nullptr : &it.value();
}

QWidget* Runtime::present(QWidget* w)
{
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (host_)
        return host_->show(w);
    w->show();
    return w;
}

Runtime::Owner* Runtime::ownerOf(ThreadContext& ctx)
{
    for (auto& o : owners_)
        if (o->ctx.get() == &ctx)
            return o.get();
    return nullptr;
}

void Runtime::release(Owner* o)
{
    for (auto it = owners_.begin(); it != owners_.end(); ++it)
        if (it->get() == o) {
            owners_.erase(it);
            return;
        }
}

QWidget* Runtime::start(const QString& name, const Parameters& p)
{
    const WindowFactory* f = factory(name);
    if (!f) {
        errors_.show(QStringLiteral("%1 is not available in this program.").arg(name), errors::caption::Whoops);
        return nullptr;
    }
    auto owner = std::make_unique<Owner>();
    owner->ctx = ThreadContext::make(platform::World::current());
    owner->ctx->procedure = name;
    owner->ctx->parameters = p;
    QWidget* w = (*f)(*owner->ctx, p);
    if (!w)
        return nullptr;
    help::setProcedure(w, name);
    owner->ctx->window = w;
    Owner* raw = owner.get();
    owners_.push_back(std::move(owner));
    QObject::connect(w, &QObject::destroyed, [this, raw] {
        raw->closeAbove(0);
        dropContainer(raw->containers.front());
        release(raw);
    });
    QWidget* container = present(w);
    raw->containers.push_back(container);
    raw->windows.push_back(w);
    return w;
}

void Runtime::post(QObject* receiver, int code, const QVariant& payload)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new UserEvent(code, payload));
}

void Runtime::postToFrame(int code, const QVariant& payload)
{
    if (host_)
        post(host_->frame(), code, payload);
}

void Runtime::statusNote(const QString& text)
{
    if (auto* frame = qobject_cast<QMainWindow*>(host_ ? host_->frame() : nullptr))
        frame->statusBar()->showMessage(text, 10000);
}

bool CallAwaiter::await_suspend(std::coroutine_handle<> h)
{
    Runtime& rt = Runtime::get();
    const WindowFactory* f = rt.factory(name_);
    ctx_.GlobalResponse = platform::RequestCancelled;
    if (!f) {
        rt.errors().show(QStringLiteral("%1 is not available in this program.").arg(name_), errors::caption::Whoops);
        return false;
    }
    QPointer<QWidget> caller = qobject_cast<QWidget*>(ctx_.window.data());
    QWidget* callee = (*f)(ctx_, params_);
    if (!callee) {
        result_ = ctx_.GlobalResponse;
        return false;
    }
    help::setProcedure(callee, name_);
    Runtime::Owner* owner = rt.ownerOf(ctx_);
    const std::size_t level = owner ? owner->containers.size() : 0;
    if (caller)
        caller->setEnabled(false);
    ctx_.window = callee;
    ThreadContext* ctx = &ctx_;
    int* result = &result_;
    QObject::connect(callee, &QObject::destroyed, [h, owner, level, caller, ctx, result] {
        if (owner) {
            owner->closeAbove(level);
            if (owner->containers.size() > level) {
                dropContainer(owner->containers[level]);
                owner->containers.resize(level);
                owner->windows.resize(level);
            }
        }
        if ((owner && owner->tearingDown) || (owner && caller.isNull())) {
            // The caller is gone or going: its code must not run on a deleted window.
            h.destroy();
            return;
        }
        if (caller) {
            caller->setEnabled(true);
            ctx->window = caller;
        }
        *result = ctx->GlobalResponse;
        h.resume();
    });
    QWidget* container = rt.present(callee);
    if (owner) {
        owner->containers.push_back(container);
        owner->windows.push_back(callee);
    }
    return true;
}

namespace {
// Resumes a suspended coroutine once, or drops it when its owner goes first.
class Resumer : public QObject {
public:
    Resumer(std::coroutine_handle<> h, QObject* parent) : QObject(parent), h_(h) {}
    ~Resumer() override
    {
        if (h_)
            h_.destroy();
    }
    bool answered = false; // the awaited thing is done; the resumption is on its way
    void fire()
    {
        auto h = h_;
        h_ = {};
        deleteLater();
        h.resume();
    }

private:
    std::coroutine_handle<> h_;
};
} // namespace

void AfterAwaiter::await_suspend(std::coroutine_handle<> h)
{
    auto* r = new Resumer(h, owner_.data());
    QTimer::singleShot(ms_, r, [r] { r->fire(); });
}

bool ProcessAwaiter::await_ready() const noexcept
{
    return !process_ || process_->state() == QProcess::NotRunning;
}

void ProcessAwaiter::await_suspend(std::coroutine_handle<> h)
{
    QProcess* p = process_.data();
    auto* r = new Resumer(h, p);
    auto done = [r] {
        if (r->answered)
            return;
        r->answered = true;
        // Resumed from the event loop, not from inside the process's signal.
        QTimer::singleShot(0, r, [r] { r->fire(); });
    };
    QObject::connect(p, &QProcess::finished, r, done);
    QObject::connect(p, &QProcess::errorOccurred, r, [p, done](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart || p->state() == QProcess::NotRunning)
            done();
    });
}

DialogAwaiter::DialogAwaiter(QDialog* dialog, QWidget* caller) : dialog_(dialog), caller_(caller) {}

void DialogAwaiter::await_suspend(std::coroutine_handle<> h)
{
    QDialog* d = dialog_.data();
    QWidget* caller = caller_.data();
    // Owned by the caller, the wait is dropped with it; else by the dialog.
    auto* r = new Resumer(h, caller ? static_cast<QObject*>(caller) : d);
    if (caller) {
        // A window of its own, kept on top of the caller's window (or of what
        // holds a caller that is a window itself), and not disabled with the caller.
        QWidget* top = caller->window();
        if (top == caller)
            top = caller->parentWidget() ? caller->parentWidget()->window() : nullptr;
        d->setParent(top, d->windowFlags() | Qt::Dialog);
        QObject::connect(caller, &QObject::destroyed, d, &QObject::deleteLater);
        caller->setEnabled(false);
    }
    d->setWindowModality(Qt::NonModal);
    int* result = &result_;
    QPointer<QWidget> guard = caller;
    QPointer<QDialog> dialog = d;
    auto done = [r, result, guard, dialog](int answer) {
        if (r->answered)
            return;
        r->answered = true;
        if (guard)
            guard->setEnabled(true);
        // The operator is back where he asked from, unless he went elsewhere meanwhile.
        QWidget* back = guard ? guard->window() : dialog && dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        QWidget* active = QApplication::activeWindow();
        if (back && back->isVisible() && (!active || active == dialog))
            back->activateWindow();
        *result = answer;
        // Resumed after the dialog's own handling of the button, which may still touch it.
        QTimer::singleShot(0, r, [r] { r->fire(); });
    };
    QObject::connect(d, &QDialog::finished, r, done);
    // Deleted without an answer: taken as a refusal.
    QObject::connect(d, &QObject::destroyed, r, [done] { done(QDialog::Rejected); });
    d->show();
    d->raise();
    d->activateWindow();
}

Question::Question(Question&& o) noexcept
    : window_(o.window_), ask_(o.ask_), answer_(o.answer_), asked_(o.asked_)
{
    o.window_.clear();
}

Question::~Question()
{
    if (window_)
        window_->deleteLater();
}

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace runtime
