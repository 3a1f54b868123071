/*
 * Opens addresses and documents, runs programs and serves the edit menu of entry controls. Text to
 * be opened is first sorted into a kind of target with a URL, and only a recognised kind reaches
 * the current desktop object, which can be replaced. A program is either started detached through
 * that desktop, or awaited by a coroutine that goes on with its exit code. The edit menu is built
 * from the state of the focused control and the clipboard, and its choice is then applied to the
 * control's line.
 */
#include "platform/shell/Shell.h"

#include "platform/files/Types.h"
#include "platform/world/World.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>

namespace shell {

namespace {
class RealDesktop : public Desktop {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    bool startDetached(const QString& program, const QStringList& args) override
    {
        // An object rather than the static call, because only an object can carry the environment;
        // the started program outlives it.
        QProcess p;
        p.setProgram(program);
        p.setArguments(args);
        if (const platform::World* w = platform::World::currentOrNull())
            p.setProcessEnvironment(w->programEnvironment());
        return p.startDetached();
    }
};

// Both are borrowed and never deleted here. This one wins over g_default, and null in both leaves
// the real desktop.
Desktop* g_desktop = nullptr;
Desktop* g_default = nullptr;

// Finds the line that holds the text, or null. A combo box that is not editable has none, and a
// spin box keeps its line editor protected, so it is looked up as a child.
QLineEdit* lineEditOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e;
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->isEditable() ? c->lineEdit() : nullptr;
    if (qobject_cast<QAbstractSpinBox*>(w))
        return w->findChild<QLineEdit*>();
    return nullptr;
}

bool isEntryKind(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

// The mark may sit on the control or on its inner line; either is enough.
bool upperCase(QWidget* control, QLineEdit* e)
{
    return control->property(UpperCaseProperty).toBool() || e->property(UpperCaseProperty).toBool();
}
} // namespace

Desktop& desktop()
{
    static RealDesktop real;
    return g_desktop ? *g_desktop : g_default ? *g_default : real;
}

void setDefaultDesktop(Desktop* d)
{
    g_default = d;
}

void setDesktop(Desktop* d)
{
    g_desktop = d;
}

// The order of the tests decides: a scheme first, then an existing file, then a bare host. Text
// that fits none gives back the target as constructed.
Target classify(const QString& target, const QString& workingFolder)
{
    Target t;
    const QString text = files::clip(target).trimmed().left(256);
    if (text.isEmpty())
        return t;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto m = scheme.match(text);
    // A single letter before the colon is a drive, not a scheme: "C:\a.txt" captures "C", of size
    // 1, and goes on to the file test.
    if (m.hasMatch() && m.captured(1).size() > 1) {
        const QString s = m.captured(1).toLower();
        QUrl url(text, QUrl::TolerantMode);
        if (!url.isValid())
            return t;
        if (s == "http" || s == "https") {
            t.kind = Target::Web;
            t.url = url;
        } else if (s == "mailto") {
            t.kind = Target::Mail;
            t.url = url;
        }
        return t; // any other scheme opens nothing
    }
    // A document: by its full path or under the working folder.
    QString path = text;
    path.replace('\\', '/');
    // With the working folder "/work", "docs\a.txt" is looked for as "/work/docs/a.txt". An
    // existing file wins over the host test below, which a name with a dot would also pass.
    QFileInfo fi(QDir::isAbsolutePath(path) ? path : workingFolder + '/' + path);
    if (fi.exists() && fi.isFile()) {
        t.kind = Target::Document;
        t.url = QUrl::fromLocalFile(fi.absoluteFilePath());
        return t;
    }
    // A bare host such as "www.example.com/page".
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+(:[0-9]+)?(/\\S*)?$"));
    if (host.match(text).hasMatch()) {
        QUrl url(QStringLiteral("https://") + text, QUrl::TolerantMode);
        if (url.isValid()) {
            t.kind = Target::Web;
            t.url = url;
        }
    }
    return t;
}

bool openWebAddress(const QString& address)
{
    const Target t = classify(address, QString());
    // A document or mail target gives false here without reaching the desktop.
    return t.kind == Target::Web && desktop().openUrl(t.url);
}

bool shellOpen(const QString& target)
{
    platform::World* w = platform::World::currentOrNull();
    // Without a world, relative names are taken from the process's current folder.
    Target t = classify(target, w ? w->workingFolder() : QDir::currentPath());
    if (t.kind == Target::None)
        return false;
    return desktop().openUrl(t.url);
}

QString percentEncode(const QString& value)
{
    // The encoded form is pure ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool start(const QString& program, const QStringList& args)
{
    return desktop().startDetached(program, args);
}

bool RunAwaiter::await_suspend(std::coroutine_handle<> h)
{
    auto* p = new QProcess(owner_.data());
    p->setProgram(program_);
    p->setArguments(args_);
    if (const platform::World* w = platform::World::currentOrNull())
        p->setProcessEnvironment(w->programEnvironment());
    // The process object lives with its owner: when the owner goes first the
    // waiting code goes with it and is never resumed.
    struct Guard : QObject {
        std::coroutine_handle<> h;
        ~Guard() override
        {
            if (h)
                h.destroy();
        }
    };
    auto* g = new Guard;
    // Makes a chain of ownership: deleting the owner deletes the process, which deletes the guard,
    // which destroys the coroutine still waiting.
    g->setParent(p);
    g->h = h;
    // Points into the awaiter, which lives in the suspended coroutine's frame and so stays valid
    // until the resumption.
    int* code = &code_;
    auto finish = [p, g, code](int result) {
        auto handle = g->h;
        // Emptied before resuming, since the coroutine may run to its end and free its frame; the
        // guard would otherwise destroy it a second time.
        g->h = {};
        *code = result;
        // Deferred because this runs inside one of the process's own signals.
        p->deleteLater();
        handle.resume();
    };
    QObject::connect(p, &QProcess::finished, g, [finish](int exitCode, QProcess::ExitStatus st) {
        // A crash has no meaningful exit code and is reported as -1.
        finish(st == QProcess::NormalExit ? exitCode : -1);
    });
    QObject::connect(p, &QProcess::errorOccurred, g, [finish, p](QProcess::ProcessError e) {
        // Other errors can come while the program still runs, such as a failed write; they do not
        // end the wait.
        if (e == QProcess::FailedToStart || p->state() == QProcess::NotRunning)
            finish(-1);
    });
    // Comes after the connections because a failure to start can be signalled from within this
    // call. The coroutine may then already have gone on, so no member may be used afterwards.
    p->start();
    return true;
}

// Has three outcomes: entry false when the control has no editable line, entry true with no items
// when there is nothing to offer, or the full list. A leading "~" marks an item as disabled, and
// "-" is a separator.
EditMenu editMenuFor(QWidget* control, const QString& extraItems, bool* entry)
{
    EditMenu menu;
    *entry = control && isEntryKind(control);
    QLineEdit* e = *entry ? lineEditOf(control) : nullptr;
    if (!e) {
        *entry = false;
        return menu;
    }
    const bool selection = e->hasSelectedText();
    const bool clipboard = !files::clip(QApplication::clipboard()->text()).isEmpty();
    const QString extra = extraItems.trimmed();
    if (!selection && !clipboard && extra.isEmpty())
        return menu;
    menu.items << (selection ? "&Copy" : "~&Copy") << (selection ? "Cu&t" : "~Cu&t")
               << (clipboard ? "&Paste" : "~&Paste");
    if (!extra.isEmpty())
        menu.items << "-" << extra.split('|');
    return menu;
}

void applyEditChoice(QWidget* control, int choice)
{
    QLineEdit* e = lineEditOf(control);
    if (!e)
        return;
    QClipboard* cb = QApplication::clipboard();
    const QString text = e->text();
    // Without a selection the range is empty at the cursor, so a paste inserts instead of
    // replacing.
    const int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int len = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
    switch (choice) {
    case 1:
        cb->setText(files::clip(text.mid(s, len)));
        break;
    case 2:
        cb->setText(text.mid(s, len));
        e->setText(files::clip(text.left(s) + text.mid(s + len)));
        // Clipping may have shortened the text, so the cursor is held to its end.
        e->setCursorPosition(std::min(s, int(e->text().size())));
        break;
    case 3: {
        QString paste = files::clip(cb->text());
        if (upperCase(control, e))
            paste = paste.toUpper();
        // With "bc" selected in "abcdef", s is 1 and len is 2; pasting "XY" gives "aXYdef" with
        // the cursor at 3.
        e->setText(files::clip(text.left(s) + paste + text.mid(s + len)));
        e->setCursorPosition(std::min(s + int(paste.size()), int(e->text().size())));
        break;
    }
    default:
        break;
    }
}

// Gives -1 when no menu is shown or nothing is chosen, 0 when the focus is not on an editable line
// or an edit choice was carried out here, and otherwise the number of the extra item, from 1.
int editPopupMenu(const QString& extraItems)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return -1;
    // The focused line of a combo or spin box stands for its control.
    QWidget* control = focus;
    if (auto* p = focus->parentWidget(); p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)))
        control = p;
    bool entry = false;
    EditMenu m = editMenuFor(control, extraItems, &entry);
    if (!entry)
        return 0;
    // The menu opens at the mouse, so the mouse has to be over the focused control.
    if (!control->rect().contains(control->mapFromGlobal(QCursor::pos())))
        return -1;
    if (m.items.isEmpty())
        return -1;
    QMenu menu(control);
    std::vector<QAction*> actions;
    for (const QString& item : m.items) {
        if (item == "-") {
            menu.addSeparator();
            continue;
        }
        const bool disabled = item.startsWith('~');
        QAction* a = menu.addAction(disabled ? item.mid(1) : item);
        a->setEnabled(!disabled);
        // Separators are left out, so positions count only real items.
        actions.push_back(a);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return -1;
    // Copy, Cut and Paste are 1 to 3. With "Find|Replace" added, choosing Replace gives 5 and
    // returns 2.
    const int index = int(std::find(actions.begin(), actions.end(), chosen) - actions.begin()) + 1;
    if (index <= 3) {
        applyEditChoice(control, index);
        return 0;
    }
    return index - 3;
}

} // namespace shell
