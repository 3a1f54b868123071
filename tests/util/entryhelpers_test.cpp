/*
 * Drives the helpers that attach to a window's controls with real clicks and keys: lookup buttons
 * pressed from their entries, a clipboard menu, inline completion, and Enter as a key that moves
 * on. Each part has a window struct that adds its controls, shows itself where the helper needs it
 * and calls Init, and the tests then read texts, focus and signals. The helpers know controls by
 * number, which is the order of adding, so that order is part of the expected results. The
 * clipboard is shared by the whole program, so tests set its text before relying on it.
 */
#include "util/routines/Completion.h"
#include "util/routines/EntryHelpers.h"

#include "tests/support/Operator.h"
#include "tests/util/HelperWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>

using testing_support::click;
using testing_support::settle;
using testing_support::type;
using util_tests::HelperWindow;

namespace {

// Entries 3 and 7 with lookup buttons 4 and 9, a prompt 8 between entry 7 and its button.
struct LookupWindow : HelperWindow {
    QLineEdit *first, *second;
    QPushButton *firstLookup, *secondLookup, *ok;
    // Each add takes the next number, so adding or moving a control here changes the pairs the
    // test expects. FIRST is 3 and its button 4; SECOND is 7, its button 9, and OK is 10.
    LookupWindow()
    {
        add<QLabel>("P1", {10, 10, 80, 24}, nullptr, "One");
        add<QLabel>("P2", {10, 40, 80, 24}, nullptr, "Two");
        first = add<QLineEdit>("FIRST", {100, 10, 150, 24});
        firstLookup = add<QPushButton>("FIRSTLOOKUP", {260, 10, 30, 24}, nullptr, "...");
        add<QLabel>("P5", {10, 70, 80, 24}, nullptr, "Three");
        add<QLabel>("P6", {10, 100, 80, 24}, nullptr, "Four");
        second = add<QLineEdit>("SECOND", {100, 100, 150, 24});
        add<QLabel>("P8", {10, 130, 80, 24}, nullptr, "Five");
        // The blank after the dots is deliberate to the case: the button must still match the text
        // "..." given to Init.
        secondLookup = add<QPushButton>("SECONDLOOKUP", {260, 100, 30, 24}, nullptr, "... ");
        ok = add<QPushButton>("OKBUTTON", {10, 300, 80, 28}, nullptr, "OK");
    }
};

} // namespace

TEST(AutoLookup, PairsEntriesWithTheirButtonsAndPressesThem)
{
    LookupWindow w;
    w.show();
    util::AutoLookupClass lookup;
    lookup.Init(w.numbered(), Qt::Key_F2, true, "...");
    // The map goes from entry number to button number. Entry 7 pairs with 9 although prompt 8 lies
    // between them.
    EXPECT_EQ(lookup.Q(), (std::map<int, int>{{3, 4}, {7, 9}}));
    // A paired button takes focus by click only, so Tab goes from entry to entry without stopping
    // on it.
    EXPECT_EQ(w.secondLookup->focusPolicy(), Qt::ClickFocus);

    // Both buttons are watched, so that F2 is seen to press the button of the focused entry and no
    // other.
    QSignalSpy pressed(w.secondLookup, &QPushButton::clicked);
    QSignalSpy other(w.firstLookup, &QPushButton::clicked);
    click(w.window.get(), "SECOND");
    QTest::keyClick(w.second, Qt::Key_F2);
    settle();
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(other.count(), 0);
    // The key is used up by the helper and leaves no text in the entry.
    EXPECT_TRUE(w.second->text().isEmpty());

    // Without a button text every button pairs; OK finds entry 7 taken by its own button.
    util::AutoLookupClass all;
    all.Init(w.numbered(), Qt::Key_F3, false);
    EXPECT_EQ(all.Q(), (std::map<int, int>{{3, 4}, {7, 9}}));
    // OK has no entry left to pair with, so it keeps its place in the tab order.
    EXPECT_EQ(w.ok->focusPolicy(), Qt::StrongFocus);
}

namespace {

// Three entries that differ in what may be taken from or put into them, with the menu helper
// attached. The members items and choose both open the menu by a right click, as a person would.
struct ClipboardWindow : HelperWindow {
    QLineEdit *entry, *password, *readOnly;
    util::vsClipboardClass clipboard;
    ClipboardWindow()
    {
        entry = add<QLineEdit>("ENTRY", {10, 10, 200, 24});
        password = add<QLineEdit>("PASSWORD", {10, 40, 200, 24});
        password->setEchoMode(QLineEdit::Password);
        readOnly = add<QLineEdit>("READONLY", {10, 70, 200, 24});
        readOnly->setReadOnly(true);
        show();
        // Init is handed the controls numbered so far, so the entries must be added before it.
        clipboard.Init(numbered(), 1);
    }
    // Returns the menu's item texts in order, separators left out and a "~" put before each
    // disabled one. Without a menu the list is empty. Opening the menu has no effect on the
    // entry's text.
    QStringList items(QLineEdit* e)
    {
        QTest::mouseClick(e, Qt::RightButton, {}, e->rect().center());
        settle();
        QStringList out;
        if (QMenu* m = clipboard.menu())
            for (QAction* a : m->actions())
                if (!a->isSeparator())
                    out << (a->isEnabled() ? "" : "~") + a->text();
        // An open popup would catch the next click, so the menu is closed before another entry is
        // tried.
        if (clipboard.menu())
            clipboard.menu()->close();
        settle();
        return out;
    }
    // Picks an item by the start of its text, since Paste carries a changing sample of the
    // clipboard behind its name. A failed check leaves only this function, so the calling test
    // goes on and its later checks may fail too.
    void choose(QLineEdit* e, const QString& item)
    {
        QTest::mouseClick(e, Qt::RightButton, {}, e->rect().center());
        settle();
        QMenu* m = clipboard.menu();
        ASSERT_TRUE(m);
        for (QAction* a : m->actions())
            if (a->text().startsWith(item)) {
                // The item is clicked at its place in the menu, so a disabled item would do
                // nothing, as for a person.
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
                settle();
                return;
            }
        FAIL() << "no item " << item.toStdString();
    }
};

} // namespace

TEST(ClipboardMenu, OffersWhatTheEntryAllows)
{
    ClipboardWindow w;
    QClipboard* cb = QGuiApplication::clipboard();
    // The sample in the menu drops the leading blanks and the characters | { } ~, which leaves
    // abcde.
    cb->setText("  ab|c{d}~e");
    w.entry->setText("Hello");
    w.password->setText("secret");
    w.readOnly->setText("fixed");
    EXPECT_EQ(w.items(w.entry), (QStringList{"&Copy", "&Paste (abcde)", "Cu&t", "~&Undo"}));
    // A password can be pasted into but not copied or cut, and a read-only entry can only be
    // copied from.
    EXPECT_EQ(w.items(w.password), (QStringList{"~&Copy", "&Paste (abcde)", "~Cu&t", "~&Undo"}));
    EXPECT_EQ(w.items(w.readOnly), (QStringList{"&Copy", "~&Paste (abcde)", "~Cu&t", "~&Undo"}));
    cb->clear();
    EXPECT_EQ(w.items(w.entry), (QStringList{"&Copy", "~&Paste ()", "Cu&t", "~&Undo"}));
    // Of the 30 letters the first 22 are kept and three dots added, 25 characters in all.
    EXPECT_EQ(util::vsClipboardClass::sampleOf("abcdefghijklmnopqrstuvwxyzabcd"), "abcdefghijklmnopqrstuv...");
}

TEST(ClipboardMenu, WorksOnTheSelectionOrFromTheCaret)
{
    ClipboardWindow w;
    QClipboard* cb = QGuiApplication::clipboard();
    w.entry->setText("Hello world");

    // No selection: Copy takes from the caret to the end ...
    w.entry->setCursorPosition(6);
    // Position 6 is just behind the blank in "Hello world", so the copy is "world".
    w.choose(w.entry, "&Copy");
    EXPECT_EQ(cb->text(), "world");
    // ... and Paste goes in at the caret, the rest of the text kept.
    cb->setText("big ");
    w.entry->setCursorPosition(6);
    w.choose(w.entry, "&Paste");
    EXPECT_EQ(w.entry->text(), "Hello big world");
    // Undo puts back the entry and the clipboard as they were.
    w.choose(w.entry, "&Undo");
    EXPECT_EQ(w.entry->text(), "Hello world");
    EXPECT_EQ(cb->text(), "big ");

    // A selection is replaced by Paste and taken by Cut.
    w.entry->setSelection(0, 5);
    // Only "Hello" is replaced, so the blank at the end of "big " meets the one before "world".
    w.choose(w.entry, "&Paste");
    EXPECT_EQ(w.entry->text(), "big  world");
    w.entry->setSelection(0, 4);
    // Cut takes the four selected characters, blank included, and leaves the other blank at the
    // front.
    w.choose(w.entry, "Cu&t");
    EXPECT_EQ(w.entry->text(), " world");
    EXPECT_EQ(cb->text(), "big ");

    // Another window's helper never undoes this one's work.
    ClipboardWindow other;
    other.entry->setText("x");
    EXPECT_EQ(other.items(other.entry).back(), "~&Undo");
}

namespace {

struct CompletionWindow : HelperWindow {
    QLineEdit *entry, *next;
    // The list is not sorted, and the first match in its order wins: "a" completes to Alpha, not
    // Alphabet.
    QStringListModel candidates{QStringList{"Alpha", "Beta", "Alphabet"}};
    util::EntryCompletionClass completion;
    CompletionWindow(bool mustValidate = false)
    {
        entry = add<QLineEdit>("ENTRY", {10, 10, 200, 24});
        next = add<QLineEdit>("NEXT", {10, 40, 200, 24});
        show();
        // The helper is attached before the click, so it is already in place when the entry gains
        // the focus.
        completion.Init(entry, &candidates, mustValidate);
        click(window.get(), "ENTRY");
    }
};

} // namespace

TEST(EntryCompletion, CompletesTheTypedPrefixInline)
{
    CompletionWindow w;
    QTest::keyClick(w.entry, 'a');
    // The candidate's own spelling replaces the typed letter. The added part stays selected, so
    // the next key types over it: "l" turns "A" plus "lpha" into "Al", which is completed again.
    EXPECT_EQ(w.entry->text(), "Alpha");
    EXPECT_EQ(w.entry->selectedText(), "lpha");
    QTest::keyClick(w.entry, 'l');
    EXPECT_EQ(w.entry->text(), "Alpha");
    EXPECT_EQ(w.entry->selectedText(), "pha");
    EXPECT_EQ(w.completion.value(), "Alpha");
    // Arrows and keys with Ctrl complete nothing.
    QTest::keyClick(w.entry, Qt::Key_End);
    QTest::keyClick(w.entry, Qt::Key_Left);
    EXPECT_EQ(w.entry->text(), "Alpha");
    w.entry->clear();
    // "be" would complete to Beta if typed, so the unchanged text shows that pasting by key is
    // left alone.
    QGuiApplication::clipboard()->setText("be");
    QTest::keyClick(w.entry, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.entry->text(), "be");
    EXPECT_TRUE(w.entry->selectedText().isEmpty());
}

TEST(EntryCompletion, AfterAMissTheNextKeystrokeIsLeftAlone)
{
    CompletionWindow w;
    QTest::keyClick(w.entry, 'b');
    EXPECT_EQ(w.entry->text(), "Beta");
    QTest::keyClick(w.entry, 'x');
    // The "x" replaces the selected "eta". Nothing begins with "Bx", so the text stays as typed.
    EXPECT_EQ(w.entry->text(), "Bx");
    // BackSpace does not bring back what it took away.
    QTest::keyClick(w.entry, Qt::Key_Backspace);
    EXPECT_EQ(w.entry->text(), "B");
    // "Be" fits Beta but is left as typed, the first letter after the miss; completion resumes
    // with the "t".
    QTest::keyClick(w.entry, 'e');
    EXPECT_EQ(w.entry->text(), "Be");
    QTest::keyClick(w.entry, 't');
    EXPECT_EQ(w.entry->text(), "Beta");
    EXPECT_EQ(w.entry->selectedText(), "a");

    // Each object keeps its own previous prefix: another entry typing the
    // same prefix is completed all the same.
    CompletionWindow other;
    QTest::keyClick(other.entry, 'b');
    EXPECT_EQ(other.entry->text(), "Beta");
    // The pattern is matched without regard to case and the answer is a position counted from 1:
    // Alphabet, the third, is the one that has a "t" after "al".
    EXPECT_EQ(w.completion.GetQueueMatch("al*t"), 3);
}

TEST(EntryCompletion, MustValidateClearsAnUnknownValue)
{
    CompletionWindow w(true);
    // No candidate begins with "zz", so leaving by Tab must empty the entry and bring the focus
    // back.
    QTest::keyClicks(w.entry, "zz");
    QTest::keyClick(w.entry, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(w.entry->text().isEmpty());
    EXPECT_TRUE(w.entry->hasFocus());
    // A value completed to a known candidate passes the same check, and the focus moves on to
    // NEXT.
    type(w.window.get(), "ENTRY", "be");
    EXPECT_EQ(w.entry->text(), "Beta");
    EXPECT_TRUE(w.next->hasFocus());
}

namespace {

// One control of each kind that Enter treats differently, laid out in tab order. The constructor's
// arguments set which button Enter presses from the list and whether Ctrl+Alt+Enter may switch the
// helper off.
struct EnterWindow : HelperWindow {
    QLineEdit* entry;
    QCheckBox* check;
    QPlainTextEdit* notes;
    QLineEdit* after;
    QListWidget* list;
    QPushButton *insert, *change, *save;
    // The base struct is built first, so errors exists when the helper takes it; messages then
    // reach person, where a test can read them.
    util::EnterCompletesFieldClass enter{errors};
    EnterWindow(int listHandling, bool switchable)
    {
        entry = add<QLineEdit>("ENTRY", {10, 10, 200, 24});
        check = add<QCheckBox>("CHECK", {10, 40, 200, 24}, nullptr, "Check");
        notes = add<QPlainTextEdit>("NOTES", {10, 70, 200, 44});
        after = add<QLineEdit>("AFTER", {10, 120, 200, 24});
        list = add<QListWidget>("LIST", {10, 150, 200, 80});
        list->addItems({"one", "two"});
        list->setCurrentRow(0);
        // Insert stands before Change on purpose of the order check: Enter must skip it until it
        // is made the default.
        insert = add<QPushButton>("INSERT", {220, 150, 80, 28}, nullptr, "&Insert");
        change = add<QPushButton>("CHANGE", {220, 180, 80, 28}, nullptr, "&Change");
        save = add<QPushButton>("SAVE", {220, 300, 80, 28}, nullptr, "Save");
        show();
        enter.Init(numbered(), true, listHandling, switchable, 0);
    }
};

} // namespace

TEST(EnterKey, MovesOnOrPressesByKindOfControl)
{
    EnterWindow w(util::EnterCompletesFieldClass::SelectViewChange, false);
    QSignalSpy saved(w.save, &QPushButton::clicked);
    QSignalSpy changed(w.change, &QPushButton::clicked);

    click(w.window.get(), "CHECK");
    // Enter does not stay on the check box but moves to the next control, the notes.
    QTest::keyClick(w.check, Qt::Key_Return);
    EXPECT_TRUE(w.notes->hasFocus());

    // A box with room takes a line break; a full one moves to its next line, then on.
    QTest::keyClicks(w.notes, "one");
    QTest::keyClick(w.notes, Qt::Key_Return);
    EXPECT_EQ(w.notes->toPlainText(), "one\n");
    QTest::keyClicks(w.notes, "two");
    QTest::keyClick(w.notes, Qt::Key_Return);
    QTest::keyClicks(w.notes, "three");
    EXPECT_EQ(w.notes->toPlainText().count('\n'), 2);
    QTextCursor start = w.notes->textCursor();
    start.setPosition(0);
    w.notes->setTextCursor(start);
    // At 100 a single line is taller than the 44 of the box, so no further line fits, whatever the
    // font.
    w.enter.TextLineHeight = 100;  // the box is full
    QTest::keyClick(w.notes, Qt::Key_Return);
    // Position 4 is the start of "two", right after "one" and its line break; no new break is
    // added.
    EXPECT_EQ(w.notes->textCursor().position(), 4);
    EXPECT_TRUE(w.enter.CrLf);
    QTextCursor end = w.notes->textCursor();
    // On the last line of a full box there is no next line, so Enter leaves for the following
    // control.
    end.movePosition(QTextCursor::End);
    w.notes->setTextCursor(end);
    QTest::keyClick(w.notes, Qt::Key_Return);
    EXPECT_TRUE(w.after->hasFocus());

    // In the list, the first shown Select, View or Change button after it.
    w.list->setFocus();
    QTest::keyClick(w.list, Qt::Key_Return);
    settle();
    EXPECT_EQ(changed.count(), 1);
    // A default button that comes first wins.
    w.insert->setDefault(true);
    QSignalSpy inserted(w.insert, &QPushButton::clicked);
    QTest::keyClick(w.list, Qt::Key_Return);
    settle();
    EXPECT_EQ(inserted.count(), 1);

    // On a button, Enter presses it.
    w.save->setFocus();
    QTest::keyClick(w.save, Qt::Key_Return);
    settle();
    EXPECT_EQ(saved.count(), 1);
}

TEST(EnterKey, CtrlAltEnterSwitchesOnlyWhereAllowed)
{
    // Without leave to switch, the key shows no message and the helper stays active.
    EnterWindow fixed(util::EnterCompletesFieldClass::Nothing, false);
    click(fixed.window.get(), "ENTRY");
    QTest::keyClick(fixed.entry, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(fixed.person.shown.empty());
    EXPECT_TRUE(fixed.enter.Active);

    EnterWindow w(util::EnterCompletesFieldClass::Nothing, true);
    click(w.window.get(), "ENTRY");
    QTest::keyClick(w.entry, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    // This stops the test when no message came, since the next lines read the first one.
    ASSERT_EQ(w.person.shown.size(), 1u);
    EXPECT_EQ(w.person.shown[0].caption, "Preference State");
    EXPECT_EQ(w.person.shown[0].text,
              "Enter completes form.  Changes will take effect the next time this window is opened.");
    EXPECT_FALSE(w.enter.Active);
    // Switched off, Enter is the window's again.
    QTest::keyClick(w.entry, Qt::Key_Return);
    EXPECT_TRUE(w.entry->hasFocus());
}
