/*
 * Adds two keyboard and mouse aids to entry fields, both working as event filters on the controls.
 * AutoLookupClass pairs entries with buttons in Init and, when the alert key is pressed, posts a
 * click to the button of the focused entry. In vsClipboardClass a right click leads to TakeEvent,
 * which records the selection and opens a menu; the number of the chosen item then goes to Ask,
 * which does the work. Since that choice comes later, the entry and selection are kept in members
 * between the two.
 */
#include "util/routines/EntryHelpers.h"

#include "platform/files/Types.h"
#include "util/routines/StringClass.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace util {

namespace {

int keyOf(const QKeyEvent* e)
{
    // Key and modifiers form one number, so Ctrl+F2 does not match an alert key of plain F2.
    return e->keyCombination().toCombined();
}

} // namespace

// ---- AutoLookupClass

void AutoLookupClass::Init(const WindowControls& controls, int alertKey, bool skipButtons, const QString& buttonText)
{
    controls_ = controls;
    AlertKey = alertKey;
    // A blank text accepts every button; otherwise the comparison ignores case.
    const QString wanted = files::clip(buttonText).toUpper();
    for (int button = 1; button <= controls.count(); ++button) {
        if (controls.kind(button) != ControlKind::Button)
            continue;
        if (!wanted.isEmpty() && files::clip(shownText(controls.control(button))).toUpper() != wanted)
            continue;
        // The nearest entry or option group among the 100 numbers below wins; failing that, the
        // control just before the button is used, whatever its kind. With entry 5 and buttons 6
        // and 7, both find 5, and 6 keeps it.
        int entry = button - 1;
        for (int below = button - 1; below >= 1 && below >= button - 100; --below) {
            const ControlKind k = controls.kind(below);
            if (k == ControlKind::Entry || k == ControlKind::OptionGroup) {
                entry = below;
                break;
            }
        }
        AddPair(entry, button, skipButtons);
    }
}

void AutoLookupClass::AddPair(int entry, int button, bool skipButton)
{
    pairs_.emplace(entry, button);  // the first button found for an entry stays its own
    // Both controls are watched so that the key also works while the button itself has the focus.
    for (int feq : {entry, button})
        if (QWidget* c = controls_.control(feq)) {
            c->removeEventFilter(this);
            c->installEventFilter(this);
        }
    if (skipButton)
        if (QWidget* b = controls_.control(button))
            b->setFocusPolicy(Qt::ClickFocus);
}

bool AutoLookupClass::TakeAlertKey(int key)
{
    if (key != AlertKey)
        return false;
    const int focused = controls_.focused();
    auto row = pairs_.find(focused);
    // Covers focus on a button right after its entry: with 5 paired to 6 and the focus on 6, the
    // search for 5 finds the pair.
    if (row == pairs_.end())
        row = pairs_.find(focused - 1);
    // A pair for entry 0 exists when control 1 is a button, so a focused number of 0 has to be
    // refused separately.
    if (row == pairs_.end() || focused == 0)
        return false;
    postClick(controls_.control(row->second));
    return true;
}

bool AutoLookupClass::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto k = static_cast<QKeyEvent*>(event);
        if (keyOf(k) != AlertKey)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Ours before any shortcut of the window.
            event->accept();
            return false;
        }
        // The key is swallowed only if a click was posted; otherwise the control still gets it.
        return TakeAlertKey(keyOf(k));
    }
    return false;
}

// ---- vsClipboardClass

void vsClipboardClass::Init(const WindowControls& controls, int thread)
{
    Thread = thread;
    // These texts are set on each call, so other wording has to be assigned after Init.
    CopyText = QStringLiteral("&Copy");
    CutText = QStringLiteral("Cu&t");
    PasteText = QStringLiteral("&Paste");
    UndoText = QStringLiteral("&Undo");
    for (int feq : controls.ofKinds({ControlKind::Entry})) {
        QWidget* e = controls.control(feq);
        e->removeEventFilter(this);
        e->installEventFilter(this);
    }
}

QString vsClipboardClass::sampleOf(const QString& clipboard)
{
    QString s = clipboard;
    while (!s.isEmpty() && s.front() == QLatin1Char(' '))
        s.remove(0, 1);
    s = s.left(32);
    // Drops control characters and the four from "{" to "~", because "|" and "~" have a meaning in
    // the menu string. Going backwards keeps the remaining positions valid after a removal.
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (s[i] < QLatin1Char(' ') || (s[i] > QLatin1Char('z') && s[i] < QChar(0x7f)))
            s.remove(i, 1);
    if (s.size() > 22)
        s = s.left(22) + QStringLiteral("...");
    return s;
}

bool vsClipboardClass::TakeEvent(QLineEdit* entry, QPoint globalPos)
{
    if (!entry)
        return false;
    entry_ = entry;
    const QString contents = entry->text();
    if (entry->hasSelectedText()) {
        // Positions count from 1 and the end is inclusive: "ell" selected in "Hello" gives 2 and
        // 4. SelEnd 0 means no selection, with SelStart at the caret.
        SelStart = entry->selectionStart() + 1;
        SelEnd = SelStart + int(entry->selectedText().size()) - 1;
    } else {
        SelStart = entry->cursorPosition() + 1;
        SelEnd = 0;
    }
    const QString clipboard = QGuiApplication::clipboard()->text();
    // Must be set before SetPopupMenu, which puts it into the Paste item.
    Sample = sampleOf(clipboard);
    // Text under a password echo mode can be neither copied nor cut.
    const bool copy = entry->echoMode() == QLineEdit::Normal && !contents.trimmed().isEmpty();
    const bool cut = copy && !entry->isReadOnly();
    const bool paste = !clipboard.isEmpty() && !entry->isReadOnly();
    SetPopupMenu(cut, copy, paste);
    if (PopupMenu.trimmed().isEmpty())
        return false;

    delete menu_;
    menu_ = new QMenu(entry);
    menu_->setObjectName(QStringLiteral("CLIPBOARDMENU"));
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    // Disabled items are counted and separators are not, so Copy, Paste, Cut and Undo are 1 to 4
    // in whatever state. Ask relies on these numbers.
    int number = 0;
    for (const QString& item : PopupMenu.split(QLatin1Char('|'))) {
        if (item == QLatin1String("-")) {
            menu_->addSeparator();
            continue;
        }
        const bool disabled = item.startsWith(QLatin1Char('~'));
        QAction* a = menu_->addAction(disabled ? item.mid(1) : item);
        a->setEnabled(!disabled);
        a->setData(++number);
    }
    connect(menu_, &QMenu::triggered, this, [this](QAction* a) {
        Selection = a->data().toInt();
        if (Selection)
            Ask();
    });
    Selection = 0;
    menu_->popup(globalPos);
    return true;
}

void vsClipboardClass::SetPopupMenu(bool cutAllowed, bool copyAllowed, bool pasteAllowed)
{
    auto off = [](bool allowed) { return allowed ? QString() : QStringLiteral("~"); };
    // A leading "~" disables an item. With a sample of abc and no undo this gives "&Copy|&Paste
    // (abc)|Cu&t|-|~&Undo".
    PopupMenu = off(copyAllowed) + CopyText + QLatin1Char('|') + off(pasteAllowed) + PasteText + QStringLiteral(" (") +
                files::clip(Sample) + QStringLiteral(")|") + off(cutAllowed) + CutText + QStringLiteral("|-|") +
                off(Thread == LastThread && LastField) + UndoText;
}

// Holds one step only, and must run before the entry or the clipboard is changed.
void vsClipboardClass::saveUndo()
{
    LastField = entry_;
    LastContents = entry_->text();
    LastClipboard = QGuiApplication::clipboard()->text();
    LastThread = Thread;
}

void vsClipboardClass::Ask()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (Selection == 4) {
        // Restores the field that was changed last, which need not be the one the menu was opened
        // on.
        if (Thread == LastThread && LastField) {
            LastField->setText(LastContents);
            clipboard->setText(LastClipboard);
        }
        return;
    }
    if (!entry_ || Selection < 1 || Selection > 3)
        return;
    saveUndo();
    const QString contents = entry_->text();
    const QString text = files::clip(contents);
    // Copy and Cut without a selection take from the caret to the end; Paste
    // without one goes in at the caret.
    const int end = SelEnd ? SelEnd : int(text.size());
    const QString before = contents.left(SelStart - 1);
    if (Selection == 2) {
        // Without a selection nothing is replaced: a caret after "He" in "Hello" has SelStart 3,
        // so the end is 2 and "llo" follows the pasted text.
        const int pasteEnd = SelEnd ? SelEnd : SelStart - 1;
        entry_->setText(before + clipboard->text() + text.mid(pasteEnd));
        entry_->setCursorPosition(int(before.size() + clipboard->text().size()));
        return;
    }
    // Shared by Copy and Cut. For 2 to 4 in "Hello" it takes three characters from index 1, "ell";
    // Cut then leaves "Ho" with the caret after the "H".
    clipboard->setText(contents.mid(SelStart - 1, end - SelStart + 1));
    if (Selection == 3) {
        entry_->setText(before + contents.mid(end));
        entry_->setCursorPosition(int(before.size()));
    }
}

bool vsClipboardClass::eventFilter(QObject* watched, QEvent* event)
{
    auto entry = qobject_cast<QLineEdit*>(watched);
    if (!entry)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::RightButton)
            return false;
        // The right press is swallowed whether or not a menu was opened.
        TakeEvent(entry, m->globalPosition().toPoint());
        return true;
    }
    // The entry's own menu gives way to ours.
    return event->type() == QEvent::ContextMenu;
}

} // namespace util
