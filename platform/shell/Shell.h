#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <coroutine>
#include <memory>

class QWidget;
class QObject;

namespace shell {

// How the program reaches the desktop; tests put a recorder in its place.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program with an argument vector (never through a shell).
    virtual bool startDetached(const QString& program, const QStringList& args) = 0;
};

Desktop& desktop();
// Replaces the desktop (null puts the default one back).
void setDesktop(Desktop* d);
// The desktop in place when none is set: the real one unless given (a test run
// gives a quiet one, so no test reaches the operator's browser or mail program).
void setDefaultDesktop(Desktop* d);

// What a target text is opened as, or why it is not.
struct Target {
    enum Kind { None, Web, Mail, Document } kind = None;
    QUrl url;
};

// Classifies a target as the shell-open routine sees it: only http, https and
// mailto addresses (a bare host gets https://), or an existing document under
// the working folder or by its full path; anything else opens nothing.
Target classify(const QString& target, const QString& workingFolder);

// Opens a web address a record holds, and nothing else: never a program or a
// document named in the data. False when it is no web address.
bool openWebAddress(const QString& address);

// Hands a document, web or mail address to the desktop's default program.
// Failures are not reported, as nothing can be done about them here.
bool shellOpen(const QString& target);

// Text placed into a URL, percent-encoded.
QString percentEncode(const QString& value);

// Starts a program and goes on without waiting.
bool start(const QString& program, const QStringList& args);

// co_await runAndWait(program, args, owner): the exit code once the program
// ended (-1 when it could not start); every window stays live meanwhile.
class RunAwaiter {
public:
    RunAwaiter(QString program, QStringList args, QObject* owner)
        : program_(std::move(program)), args_(std::move(args)), owner_(owner)
    {
    }
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h);
    int await_resume() const noexcept { return code_; }

private:
    QString program_;
    QStringList args_;
    QPointer<QObject> owner_;
    int code_ = -1;
};

inline RunAwaiter runAndWait(const QString& program, const QStringList& args, QObject* owner)
{
    return RunAwaiter(program, args, owner);
}

// The right-click menu of entry fields: Copy, Cut and Paste, then any extra
// items ("|"-separated). Results: -1 nothing offered or chosen, 0 not an entry
// field or a clipboard action done, n > 0 the n-th extra item.
struct EditMenu {
    QStringList items; // "~" in front marks a disabled item, "-" a separator
};
// The menu for a control, or no items when none is offered; *entry tells
// whether the control is an entry, combo or spin box at all.
EditMenu editMenuFor(QWidget* control, const QString& extraItems, bool* entry);
// Carries out Copy (1), Cut (2) or Paste (3) on the control.
void applyEditChoice(QWidget* control, int choice);
// Shows the menu at the mouse, when the mouse is inside the focused control.
int editPopupMenu(const QString& extraItems);

// A property that marks an entry field whose text is kept in upper case.
inline constexpr const char* UpperCaseProperty = "upperCase";

} // namespace shell
