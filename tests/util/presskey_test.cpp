/*
 * Tests how PressKeyClass turns key names and key strings into input events. Most tests run
 * without a sink and compare the EVENTS list, written as compact text by trace(), with the
 * expected sequence. The tables fix the parsing rules: delimited commands, repeat counts, waits,
 * mouse commands, and text that is typed literally when a command is not understood. The last test
 * connects LockKeyboard as SINK, which acts on the keys, to show that Caps Lock and Num Lock do
 * not spoil the text and are restored afterwards.
 */
#include "util/routines/PressKeyClass.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>

using util::InputEvent;
using util::PressKeyClass;

namespace {

// "+09" key 09h down, "-09" up, "B1+"/"B1-" a button, "@x,y" a move to, "~x,y" a move by, "P100" a pause.
QString trace(const std::vector<InputEvent>& events)
{
    QStringList out;
    for (const InputEvent& e : events) {
        // Key codes get at least two upper-case digits, so 9 reads "09"; buttons, moves and pauses
        // below use plain decimal.
        const QString hex = QStringLiteral("%1").arg(e.a, 2, 16, QLatin1Char('0')).toUpper();
        switch (e.kind) {
        case InputEvent::KeyDown: out << u'+' + hex; break;
        case InputEvent::KeyUp: out << u'-' + hex; break;
        case InputEvent::ButtonDown: out << QStringLiteral("B%1+").arg(e.a); break;
        case InputEvent::ButtonUp: out << QStringLiteral("B%1-").arg(e.a); break;
        case InputEvent::MoveTo: out << QStringLiteral("@%1,%2").arg(e.a).arg(e.b); break;
        case InputEvent::MoveBy: out << QStringLiteral("~%1,%2").arg(e.a).arg(e.b); break;
        case InputEvent::Pause: out << QStringLiteral("P%1").arg(e.a); break;
        }
    }
    return out.join(u' ');
}

QString press(const QString& keys, bool mouse = true, int delay = 0)
{
    // No SINK is set, so the result is read from EVENTS alone.
    PressKeyClass k;
    k.Init(QStringLiteral("[]"));
    // The trace shows ten times this value: a delay of 2 gives P20.
    k.SetDelay(delay);
    k.PressEx(keys, mouse);
    return trace(k.EVENTS);
}

} // namespace

TEST(PressKey, KeyNames)
{
    PressKeyClass k;
    k.Init(QStringLiteral("[]"));
    struct Case { const char* name; qint32 code; };
    // The modifiers sit above the key byte: Shift 0x100, Ctrl 0x200, Alt 0x400, Win 0x800. A "+"
    // means Shift even between names, so "Ctrl+F1" is 0x300 + 0x70 = 0x370. A space does not join
    // names: "Shift Tab" keeps the Shift and finds no key.
    for (const Case& c : {Case{"Ctrl-Alt-Del", 0x62E}, Case{"^%Del", 0x62E}, Case{"CTRLALTDEL", 0x62E},
                          Case{"Ctrl+F1", 0x370}, Case{"print", 0x2A}, Case{"F10", 0x79}, Case{"tabkey", 0x09},
                          Case{"KeyEnter  ", 0x0D}, Case{"-Esc", 0x1B}, Case{"*R", 0x852}, Case{"+Nothing", 0x100},
                          Case{"Nothing", 0}, Case{"Shift Tab", 0x100}, Case{"", 0}})
        EXPECT_EQ(k.TrnKeyName(c.name), c.code) << c.name;

    struct Back { quint32 code; const char* name; };
    // The way back uses a fixed order, Shift-Alt-Ctrl-Win, whatever order the name was written in.
    // A code without a name gives only its modifiers: 0x4FF is "Alt-".
    for (const Back& b : {Back{0x370, "Shift-Ctrl-F1"}, Back{0xF2E, "Shift-Alt-Ctrl-Win-Delete"},
                          Back{0x08, "Backspace"}, Back{0x2C, "PrintScreen"}, Back{0x01, "MouseLeft"},
                          Back{0x14, "Caps"}, Back{0xFF, ""}, Back{0x4FF, "Alt-"}})
        EXPECT_EQ(k.TrnVirtKey(b.code), b.name) << b.code;
}

TEST(PressKey, KeyStrings)
{
    struct Case { const char* keys; bool mouse; const char* events; };
    // A wait lasts (digit + 1) times 100, so WAIT0 equals WAIT and wait9 gives 1000. Unknown,
    // empty or unclosed commands are typed character by character, and so is a MOUSE command when
    // mouse is false. A known modifier with an unknown key still presses, with key 00. Blanks
    // between two commands are dropped.
    for (const Case& c : {
             Case{"ab", true, "+41 -41 +42 -42"},
             Case{"A", true, "+10 +41 -41 -10"},
             Case{"a[Tab]b", true, "+41 -41 +09 -09 +42 -42"},
             Case{"[Tab 3]", true, "+09 -09 +09 -09 +09 -09"},
             Case{"[Shift Tab]", true, "+10 +00 -00 -10"},
             Case{"[Ctrl+F1]", true, "+10 +11 +70 -70 -10 -11"},
             Case{"[WAIT]", true, "P100"}, Case{"[WAIT0]", true, "P100"}, Case{"[wait9]", true, "P1000"},
             Case{"[[x", true, "+DB -DB +58 -58"},
             Case{"[Tab", true, "+DB -DB +10 +54 -54 -10 +41 -41 +42 -42"},
             Case{"[]x", true, "+DB -DB +DD -DD +58 -58"},
             Case{"[Nope]", true, "+DB -DB +10 +4E -4E -10 +4F -4F +50 -50 +45 -45 +DD -DD"},
             Case{"[Tab]   [Tab]", true, "+09 -09 +09 -09"},
             Case{"[MOUSE X=10 Y=20]", true, "@10,20"},
             Case{"[mouse y+=-5]", true, "~0,-5"},
             Case{"[MOUSE Some window]", true, ""},
             Case{"[MOUSE X=1]", false,
                  "+DB -DB +10 +4D -4D -10 +10 +4F -4F -10 +10 +55 -55 -10 +10 +53 -53 -10 +10 +45 -45 -10 +20 -20 "
                  "+10 +58 -58 -10 +BB -BB +31 -31 +DD -DD"},
             Case{"[MouseRight2]", true, "B2+ B2- B2+ B2-"},
         })
        EXPECT_EQ(press(c.keys, c.mouse).toStdString(), c.events) << c.keys;

    // A hundred at the most: three digits of the count are read.
    EXPECT_EQ(press(QStringLiteral("[Tab 1000]")).count(QStringLiteral("+09")), 100);
    // The pause follows each character and each key, not a wait.
    EXPECT_EQ(press(QStringLiteral("ab[Tab][WAIT1]c"), true, 2).toStdString(), "+41 -41 P20 +42 -42 P20 P20 +09 -09 P20 P200 +43 -43 P20");
}

TEST(PressKey, DelimitersAndQueue)
{
    PressKeyClass k;
    // A single character serves as both the left and the right delimiter.
    k.Init(QStringLiteral("{"));
    EXPECT_EQ(k.DELIMITERLEFT, u'{');
    EXPECT_EQ(k.DELIMITERRIGHT, u'{');
    k.Init(QStringLiteral("<>"));
    // With "<>" set, the square brackets are ordinary characters and [Tab] is typed out.
    k.PressEx(QStringLiteral("[Tab]<Tab>"), true);
    EXPECT_EQ(trace(k.EVENTS).toStdString(), "+DB -DB +10 +54 -54 -10 +41 -41 +42 -42 +DD -DD +09 -09");

    // EVENTS grows from one call to the next, so it is emptied before the queue is tried.
    k.EVENTS.clear();
    k.StringToQ(QStringLiteral("Hi"));
    k.KeyToQ(QStringLiteral("Enter"));
    // Two characters and one named key make three entries; nothing is pressed until PressQ.
    ASSERT_EQ(k.KEYQ.size(), 3u);
    k.PressQ();
    EXPECT_EQ(trace(k.EVENTS).toStdString(), "+10 +48 -48 -10 +49 -49 +0D -0D");
    k.StringToQ(QStringLiteral("x"));
    // The three entries already pressed are gone, so they are not sent twice.
    EXPECT_EQ(k.KEYQ.size(), 1u);
}

namespace {

// A keyboard whose lock keys toggle, and the text it makes of letter keys.
class LockKeyboard : public util::InputSink {
public:
    // Both locks start on, the state in which typed text would come out wrong.
    bool caps = true, num = true, shift = false;
    QString text;
    // Locks toggle on the press only; the release changes nothing. A letter is upper case when
    // exactly one of Shift and Caps Lock is on, so with caps left on "Dear" would arrive as
    // "dEAR".
    bool key(int vk, bool down) override
    {
        if (vk == 0x14 && down)
            caps = !caps;
        else if (vk == 0x90 && down)
            num = !num;
        else if (vk == 0x10)
            shift = down;
        else if (down && vk >= 0x41 && vk <= 0x5A)
            text += QChar(shift != caps ? vk : vk + 0x20);
        return true;
    }
    bool button(int, bool) override { return true; }
    bool moveTo(int, int) override { return true; }
    bool moveBy(int, int) override { return true; }
    // Keys other than the two locks are reported as off.
    bool lockOn(int vk) override { return vk == 0x14 ? caps : vk == 0x90 && num; }
    bool pointer(int& x, int& y) override { x = 7, y = 8; return true; }
    // An offset no real mapping is needed for: 0x41 becomes 0x49, which shows below that KeyScan
    // asked the sink.
    int keyCode(int vk) override { return vk + 8; }
};

} // namespace

TEST(PressKey, LockKeysAreOffWhileTypingAndOnAgainAfter)
{
    LockKeyboard keyboard;
    PressKeyClass k;
    k.Init(QStringLiteral("[]"));
    k.SINK = &keyboard;
    k.PressEx(QStringLiteral("Dear"), false);
    EXPECT_EQ(keyboard.text, "Dear");
    EXPECT_TRUE(keyboard.caps);
    EXPECT_TRUE(keyboard.num);
    const QString events = trace(k.EVENTS);
    // Num Lock goes off first, then Caps Lock, before the first letter; the end of the list
    // restores them in reverse order.
    EXPECT_TRUE(events.startsWith(QStringLiteral("+90 -90 +14 -14 +10 +44"))) << events.toStdString();
    EXPECT_TRUE(events.endsWith(QStringLiteral("+52 -52 +14 -14 +90 -90"))) << events.toStdString();

    keyboard.text.clear();
    k.StringToQ(QStringLiteral("Sir"));
    // The queue has to handle the locks in the same way as PressEx.
    k.PressQ();
    EXPECT_EQ(keyboard.text, "Sir");
    EXPECT_TRUE(keyboard.caps);

    // The sink answers for the pointer, the key's code and the move.
    qint32 x = 0, y = 0;
    k.GetMousePos(x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(7, 8));
    EXPECT_EQ(k.KeyScan(0x41), 0x49);
    EXPECT_EQ(k.SetMousePos(1, 2), 1);
    // Without a sink a move cannot be carried out and answers 0 instead of 1.
    k.SINK = nullptr;
    EXPECT_EQ(k.SetMousePos(1, 2), 0);
}
