/*
 * Turns text and named keys into single input events and plays them through SINK. PressEx splits a
 * string into plain text, which goes to VsPress, and delimited tokens, which are waits, mouse
 * commands or key names looked up in TRNQ. Characters and names both become one number, with the
 * key in the low byte and modifier flags above it, and VsPressKey plays that number as presses and
 * releases. Everything ends in play, which also keeps a record in EVENTS. Init must run before
 * names are translated, since it fills the table.
 */
#include "util/routines/PressKeyClass.h"

#include "platform/files/Types.h"
#include "util/routines/StringClass.h"
#include "util/routines/WindowsClass.h"

#include <QCursor>

#include <chrono>
#include <thread>

namespace util {

namespace {

// These flags share one number with the key, so they must stay clear of its low byte, which
// VsPressKey cuts out with 0xFF.
constexpr qint32 ShiftBit = PressKeyClass::KeyBits.shift, CtrlBit = PressKeyClass::KeyBits.ctrl,
                 AltBit = PressKeyClass::KeyBits.alt, WinBit = PressKeyClass::KeyBits.win;
constexpr int VkShift = 0x10, VkCtrl = 0x11, VkAlt = 0x12, VkLWin = 0x5B, VkCaps = 0x14, VkNum = 0x90;

// The number a text begins with (an optional sign, then digits); 0 for none.
int leadingNumber(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 n = 0;
    while (i < text.size() && text[i].isDigit() && n < 1000000000)
        n = n * 10 + text[i++].digitValue();
    return int(negative ? -n : n);
}

} // namespace

void InputSink::pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool PressKeyClass::play(const InputEvent& e)
{
    // Recorded before the sink is looked at, so EVENTS also lists what had no sink or was turned
    // down by it.
    EVENTS.push_back(e);
    if (!SINK)
        return false;
    switch (e.kind) {
    case InputEvent::KeyDown: return SINK->key(e.a, true);
    case InputEvent::KeyUp: return SINK->key(e.a, false);
    case InputEvent::ButtonDown: return SINK->button(e.a, true);
    case InputEvent::ButtonUp: return SINK->button(e.a, false);
    case InputEvent::MoveTo: return SINK->moveTo(e.a, e.b);
    case InputEvent::MoveBy: return SINK->moveBy(e.a, e.b);
    // The sink does the waiting, so without one a pause is recorded but takes no time.
    case InputEvent::Pause: SINK->pause(e.a); return true;
    }
    return false;
}

const std::vector<PressKeyClass::TrnEntry>& PressKeyClass::keyNames()
{
    // Lookups search from the end, so of two rows with the same name or code the later one wins:
    // "Print" gives 0x2A and not 0x2C, while 0x08 reads back as "Backspace" and 0x2C as
    // "PrintScreen". Keep this in mind when moving rows.
    static const std::vector<TrnEntry> rows{
        {0x41, "A"}, {0x6A, "Ast"}, {0x42, "B"}, {0x08, "Bs"}, {0x08, "Backspace"}, {0x14, "CapsLock"},
        {0x14, "Caps"}, {0x43, "C"}, {0x6E, "Decimal"}, {0x2E, "Del"}, {0x2E, "Delete"}, {0x44, "D"},
        {0x28, "Down"}, {0x45, "E"}, {0x23, "End"}, {0x0D, "Enter"}, {0x1B, "Esc"}, {0x79, "F10"}, {0x7A, "F11"},
        {0x7B, "F12"}, {0x70, "F1"}, {0x71, "F2"}, {0x72, "F3"}, {0x73, "F4"}, {0x74, "F5"}, {0x75, "F6"},
        {0x76, "F7"}, {0x77, "F8"}, {0x78, "F9"}, {0x46, "F"}, {0x47, "G"}, {0x48, "H"}, {0x24, "Home"},
        {0x49, "I"}, {0x2D, "Ins"}, {0x2D, "Insert"}, {0x4A, "J"}, {0x4B, "K"}, {0x25, "Left"}, {0x4C, "L"},
        {0x6D, "Minus"}, {0x4D, "M"}, {0x03, "MouseCenter"}, {0x07, "MouseCenter2"}, {0x01, "Mouse"},
        {0x01, "MouseLeft"}, {0x05, "MouseLeft2"}, {0x02, "MouseRight"}, {0x06, "MouseRight2"}, {0x4E, "N"},
        {0x4F, "O"}, {0x13, "Pause"}, {0x22, "PgDn"}, {0x21, "PgUp"}, {0x50, "P"}, {0x6B, "Plus"}, {0x2C, "Print"},
        {0x51, "Q"}, {0x27, "Right"}, {0x52, "R"}, {0x53, "S"}, {0x6F, "Slash"}, {0x20, "Space"}, {0x09, "Tab"},
        {0x54, "T"}, {0x55, "U"}, {0x26, "Up"}, {0x56, "V"}, {0x57, "W"}, {0x58, "X"}, {0x59, "Y"}, {0x5A, "Z"},
        {0x30, "0"}, {0x31, "1"}, {0x32, "2"}, {0x33, "3"}, {0x34, "4"}, {0x35, "5"}, {0x36, "6"}, {0x37, "7"},
        {0x38, "8"}, {0x39, "9"}, {0x60, "Pad0"}, {0x61, "Pad1"}, {0x62, "Pad2"}, {0x63, "Pad3"}, {0x64, "Pad4"},
        {0x65, "Pad5"}, {0x66, "Pad6"}, {0x67, "Pad7"}, {0x68, "Pad8"}, {0x69, "Pad9"}, {0x5B, "LWin"},
        {0x5C, "RWin"}, {0xA0, "LShift"}, {0xA1, "RShift"}, {0xA2, "LCtrl"}, {0xA3, "RCtrl"}, {0xA4, "LAlt"},
        {0xA5, "RAlt"}, {0x2C, "PrintScreen"}, {0x2A, "Print"}, {0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"},
        {0x90, "NumLock"}, {0x91, "Scroll"}};
    return rows;
}

// Blank delimiters mean a space on both sides, a single character serves as both, and beyond two
// characters the rest is ignored. Both queues start afresh, so rows added earlier with AddTrn are
// lost and must be added after Init.
void PressKeyClass::Init(const QString& delimiters)
{
    if (delimiters.trimmed().isEmpty()) {
        DELIMITERLEFT = DELIMITERRIGHT = u' ';
    } else if (delimiters.size() == 1) {
        DELIMITERLEFT = DELIMITERRIGHT = delimiters[0];
    } else {
        DELIMITERLEFT = delimiters[0];
        DELIMITERRIGHT = delimiters[1];
    }
    KEYQ.clear();
    TRNQ.clear();
    AddTrn(keyNames());
}

void PressKeyClass::Kill()
{
    KEYQ.clear();
    TRNQ.clear();
}

void PressKeyClass::AddTrn(const std::vector<TrnEntry>& block)
{
    // Appended at the end, where the search starts, so added rows take precedence over the
    // built-in ones.
    TRNQ.insert(TRNQ.end(), block.begin(), block.end());
}

qint32 PressKeyClass::TrnKeyName(const QString& name) const
{
    return translateName(name, TRNQ, KeyBits);
}

namespace {

// Peels one modifier off the front, as a sign or as a word, and calls itself on the rest until a
// plain key name is left for the table. "CTRL-ALT-DEL" loses CTRL, then the dash, then ALT and
// another dash, and DEL gives 0x2E, so the result is ctrl | alt | 0x2E. The text must already be
// in upper case. A table name that begins with SHI, CTR, ALT or WIN is not reached, because the
// modifier test comes first.
qint32 translateUpper(const QString& n, const std::vector<PressKeyClass::TrnEntry>& table,
                      const PressKeyClass::ModifierBits& bits)
{
    auto rest = [&](const QString& r) { return translateUpper(r, table, bits); };
    if (!n.isEmpty()) {
        switch (n[0].unicode()) {
        case u'+': return bits.shift | rest(n.mid(1));
        case u'^': return bits.ctrl | rest(n.mid(1));
        case u'%': return bits.alt | rest(n.mid(1));
        case u'*': return bits.win | rest(n.mid(1));
        case u'-': return rest(n.mid(1));
        default: break;
        }
    }
    const QString three = n.left(3);
    if (three == QLatin1String("SHI"))
        return bits.shift | rest(n.mid(5));
    if (three == QLatin1String("CTR"))
        return bits.ctrl | rest(n.mid(4));
    if (three == QLatin1String("ALT"))
        return bits.alt | rest(n.mid(3));
    if (three == QLatin1String("WIN"))
        return bits.win | rest(n.mid(3));
    QString name = n;
    // The word KEY is dropped from the name, so "F1KEY" finds F1.
    const qsizetype key = name.indexOf(QLatin1String("KEY"));
    if (key >= 0)
        name.remove(key, 3);
    name = files::clip(name);
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->KEY.toUpper() == name)
            return it->ID;
    return 0;
}

} // namespace

qint32 PressKeyClass::translateName(const QString& name, const std::vector<TrnEntry>& table, const ModifierBits& bits)
{
    return translateUpper(name.toUpper(), table, bits);
}

QString PressKeyClass::TrnVirtKey(quint32 code) const
{
    return files::clip(codeName(code, TRNQ, KeyBits).left(64));
}

// Each prefix is put in front of the last, so the flags are tested in the reverse of the order
// shown: shift | ctrl | 0x41 reads "Shift-Ctrl-A", which translateName can read back. A key that
// is not in the table leaves only the prefixes.
QString PressKeyClass::codeName(quint32 code, const std::vector<TrnEntry>& table, const ModifierBits& bits)
{
    QString name;
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->ID == (code & 0xFF)) {
            name = it->KEY;
            break;
        }
    if (code & quint32(bits.win))
        name.prepend(QLatin1String("Win-"));
    if (code & quint32(bits.ctrl))
        name.prepend(QLatin1String("Ctrl-"));
    if (code & quint32(bits.alt))
        name.prepend(QLatin1String("Alt-"));
    if (code & quint32(bits.shift))
        name.prepend(QLatin1String("Shift-"));
    return name;
}

// Gives the key for a character on a US keyboard layout, with 0x100 added when Shift is needed:
// 'a' is 0x41, 'A' is 0x141 and '!' is 0x131. KeyBits.shift has to be that same 0x100 for
// VsPressKey to hold Shift. Other characters give -1, which callers must test for, since as a code
// it would have every flag set.
qint32 PressKeyClass::CharScan(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return 0x41 + (u - u'a');
    if (u >= u'A' && u <= u'Z')
        return 0x100 | (0x41 + (u - u'A'));
    if (u >= u'0' && u <= u'9')
        return 0x30 + (u - u'0');
    // The position in the string is the digit, so '%' at 5 is Shift with 0x35.
    static const char16_t shiftedDigits[] = u")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        if (u == shiftedDigits[i])
            return 0x100 | (0x30 + i);
    struct Punct { char16_t plain, shifted; int vk; };
    static const Punct punct[] = {{u';', u':', 0xBA}, {u'=', u'+', 0xBB}, {u',', u'<', 0xBC}, {u'-', u'_', 0xBD},
                                  {u'.', u'>', 0xBE}, {u'/', u'?', 0xBF}, {u'`', u'~', 0xC0}, {u'[', u'{', 0xDB},
                                  {u'\\', u'|', 0xDC}, {u']', u'}', 0xDD}, {u'\'', u'"', 0xDE}};
    for (const Punct& p : punct) {
        if (u == p.plain)
            return p.vk;
        if (u == p.shifted)
            return 0x100 | p.vk;
    }
    switch (u) {
    case u' ': return 0x20;
    case u'\t': return 0x09;
    case u'\r':
    case u'\n': return 0x0D;
    case u'\b': return 0x08;
    case 0x1B: return 0x1B;
    default: return -1;
    }
}

qint32 PressKeyClass::KeyDown(qint32 virtualKey, qint32 scanCode)
{
    Q_UNUSED(scanCode); // the sink finds the key's code itself
    play({InputEvent::KeyDown, virtualKey});
    return 0;
}

qint32 PressKeyClass::KeyUp(qint32 virtualKey, qint32 scanCode)
{
    Q_UNUSED(scanCode);
    play({InputEvent::KeyUp, virtualKey});
    return 0;
}

// Phase 0 presses the modifiers found in the code and phase 2 releases them; another phase does
// nothing. Each call with 0 needs its partner with 2, or the keys stay down.
void PressKeyClass::TakeExtKeys(qint32 code, int phase)
{
    const std::pair<qint32, int> modifiers[] = {{ShiftBit, VkShift}, {CtrlBit, VkCtrl}, {AltBit, VkAlt},
                                                {WinBit, VkLWin}};
    for (const auto& [bit, vk] : modifiers) {
        if (!(code & bit))
            continue;
        if (phase == 0)
            KeyDown(vk, 0);
        else if (phase == 2)
            KeyUp(vk, 0);
    }
}

// Codes 1, 2 and 3 are single clicks of the left, right and middle button. Adding 4 makes a double
// click, so 5 is a double left click. Other codes are ignored.
void PressKeyClass::MouseClick(qint32 mouseCode)
{
    int button = 0, times = 1;
    switch (mouseCode) {
    case 1: button = 1; break;
    case 2: button = 2; break;
    case 3: button = 3; break;
    case 5: button = 1, times = 2; break;
    case 6: button = 2, times = 2; break;
    case 7: button = 3, times = 2; break;
    default: return;
    }
    for (int i = 0; i < times; ++i) {
        play({InputEvent::ButtonDown, button});
        play({InputEvent::ButtonUp, button});
    }
}

void PressKeyClass::VsPressKey(quint32 code)
{
    TakeExtKeys(qint32(code), 0);
    const int key = int(code & 0xFF);
    // These low codes are mouse clicks and not keys. The modifiers are held around them too, so a
    // click with Ctrl works like a key with Ctrl.
    switch (key) {
    case 1: case 2: case 3: case 5: case 6: case 7: MouseClick(key); break;
    default:
        KeyDown(key, 0);
        KeyUp(key, 0);
    }
    TakeExtKeys(qint32(code), 2);
}

// DELAY counts in steps of 10 ms, so 5 waits 50 ms; 0 adds no event.
void PressKeyClass::pause()
{
    if (DELAY)
        wait(DELAY * 10);
}

void PressKeyClass::wait(int milliseconds)
{
    play({InputEvent::Pause, milliseconds});
}

// Num Lock and Caps Lock are turned off around the text, so that letters come
// out in the case written and digits are not taken as keypad moves; without
// a sink they read as off and nothing is pressed around the text.
void PressKeyClass::VsPress(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // Both states are read before anything is pressed. The same two values decide what is pressed
    // again after the text, which puts the locks back as they were.
    const bool num = lockOn(VkNum), caps = lockOn(VkCaps);
    if (num)
        VsPressKey(VkNum);
    if (caps)
        VsPressKey(VkCaps);
    for (QChar c : text) {
        const qint32 scan = CharScan(c);
        if (scan != -1)
            VsPressKey(quint32(scan));
        // A character without a key is skipped but still takes its pause.
        pause();
    }
    if (caps)
        VsPressKey(VkCaps);
    if (num)
        VsPressKey(VkNum);
}

qint32 PressKeyClass::SetMousePos(qint32 x, qint32 y)
{
    return play({InputEvent::MoveTo, x, y}) ? 1 : 0;
}

void PressKeyClass::GetMousePos(qint32& x, qint32& y) const
{
    // The sink's own position comes first; when it cannot tell, as with the portal, Qt's cursor
    // position is used.
    if (SINK && SINK->pointer(x, y))
        return;
    const QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
}

void PressKeyClass::mouseCommand(const QString& command)
{
    // Reads at most six characters after the marker, so a sign leaves room for five digits.
    // Markers are matched in upper case, which PressEx provides.
    const auto after = [&](const QString& marker, int* value) {
        const qsizetype at = command.indexOf(marker);
        if (at < 0)
            return false;
        *value = leadingNumber(command.mid(at + marker.size(), 6));
        return true;
    };
    int x = 0, y = 0;
    const bool hasX = after(QStringLiteral("X="), &x);
    const bool hasY = after(QStringLiteral("Y="), &y);
    if (hasX || hasY) {
        // An axis that is not named counts as 0, so "X=100" goes to (100, 0).
        SetMousePos(x, y);
        return;
    }
    const bool byX = after(QStringLiteral("X+="), &x);
    const bool byY = after(QStringLiteral("Y+="), &y);
    if (byX || byY) {
        // Here a missing axis stays where it is, and a sign gives the direction: "X+=-5" moves
        // five to the left.
        play({InputEvent::MoveBy, x, y});
        return;
    }
    // A window's caption: to its top-left corner; done also when none is found.
    vsWindowsClass windows;
    if (const quint64 w = windows.GetWindow(command, true); w > 32) {
        qint32 left = 0, top = 0, width = 0, height = 0;
        windows.GetWindowPos(w, left, top, width, height);
        SetMousePos(left, top);
    }
}

// Works through the string from the front, removing what it has played. With the delimiters { and
// }, "ab{Enter 2}c" types "ab", presses Enter twice, then leaves the loop because no delimiter is
// left and types "c" at the end. Each pass must shorten work, or the loop would not end.
void PressKeyClass::PressEx(const QString& keys, bool allowMouse)
{
    const QChar L = DELIMITERLEFT, R = DELIMITERRIGHT;
    // Only the first 2048 characters are played.
    QString work = keys.left(2048);
    if (!work.contains(L)) {
        VsPress(files::clip(work));
        return;
    }
    while (!work.trimmed().isEmpty()) {
        const qsizetype p = work.indexOf(L);
        if (p < 0)
            break;
        // Text before the delimiter is typed first, so the rest of the loop can rely on the
        // delimiter being at position 0.
        if (p > 0) {
            VsPress(work.left(p));
            work.remove(0, p);
            pause();
            continue;
        }
        // A doubled left delimiter stands for the character itself, typed once.
        if (work.size() > 1 && work[1] == L) {
            VsPress(QString(L));
            work.remove(0, 2);
            continue;
        }
        const qsizetype r = work.indexOf(R, 1);
        QString token = r < 0 ? QString() : work.mid(1, r - 1);
        // An unclosed or blank token is no command: the delimiter is typed as it is and what
        // follows is read as ordinary text.
        if (r < 0 || token.trimmed().isEmpty()) {
            VsPress(QString(L));
            work.remove(0, 1);
            pause();
            continue;
        }
        const QString upper = token.toUpper();
        if (upper.left(4) == QLatin1String("WAIT")) {
            // The number counts tenths of a second on top of a first one: "Wait9" gives (9 + 1) *
            // 100 = 1000 ms, and "Wait" alone gives 100 ms.
            wait((leadingNumber(token.mid(4)) + 1) * 100);
            work.remove(0, r + 1);
            continue;
        }
        // The blank after the word matters: "Mouse" alone is a key name from the table and clicks
        // the left button.
        if (allowMouse && upper.left(6) == QLatin1String("MOUSE ")) {
            mouseCommand(upper.mid(6));
            work.remove(0, r + 1);
            pause();
            continue;
        }
        int count = 1;
        const QString clipped = files::clip(token);
        const qsizetype blank = clipped.indexOf(u' ');
        if (blank >= 0 && blank < clipped.size() - 1) {
            // Up to three characters after the blank are read as a repeat count. Without a number
            // above 0 the token stays whole and is looked up as one name.
            if (const int n = leadingNumber(clipped.mid(blank + 1, 3)); n > 0) {
                count = n;
                token.truncate(blank);
            }
        }
        // An unknown name gives 0. Then only the delimiter is typed and removed, so with { and }
        // the text {foo} comes out as written.
        if (const qint32 code = TrnKeyName(token)) {
            for (int i = 0; i < count; ++i)
                VsPressKey(quint32(code));
            work.remove(0, r + 1);
        } else {
            VsPress(QString(L));
            work.remove(0, 1);
        }
        pause();
    }
    if (!work.trimmed().isEmpty())
        VsPress(files::clip(work));
}

void PressKeyClass::KeyToQ(const QString& name)
{
    KEYQ.push_back({TrnKeyName(name), name.left(32)});
}

// Replaces the queue, while KeyToQ adds to it. Characters without a key are kept with the ID -1,
// which PressQ passes over.
void PressKeyClass::StringToQ(const QString& text)
{
    KEYQ.clear();
    for (QChar c : text)
        KEYQ.push_back({CharScan(c), QString(c)});
}

// Plays the queue with the locks off, as VsPress does, but with no pause between the keys. The
// queue is left as it is and can be played again.
void PressKeyClass::PressQ()
{
    const bool num = lockOn(VkNum), caps = lockOn(VkCaps);
    if (num)
        VsPressKey(VkNum);
    if (caps)
        VsPressKey(VkCaps);
    for (const KeyEntry& e : KEYQ)
        if (e.ID != -1)
            VsPressKey(quint32(e.ID));
    if (caps)
        VsPressKey(VkCaps);
    if (num)
        VsPressKey(VkNum);
}

} // namespace util
