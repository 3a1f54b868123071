#pragma once

#include <QString>

#include <vector>

namespace util {

// One step of simulated input. Keys are virtual-key codes; buttons 1 left,
// 2 right, 3 middle; pauses in milliseconds.
struct InputEvent {
    enum Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, MoveTo, MoveBy, Pause };
    Kind kind;
    int a = 0; // key, button, x or milliseconds
    int b = 0; // y
    bool operator==(const InputEvent&) const = default;
};

// Where simulated input goes, one event at a time (util::x11::XTestInput on
// an X11 desktop). Each call answers whether the event was injected.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual bool key(int virtualKey, bool down) = 0;
    virtual bool button(int button, bool down) = 0; // 1 left, 2 right, 3 middle
    virtual bool moveTo(int x, int y) = 0;
    virtual bool moveBy(int dx, int dy) = 0;
    // Caps Lock (14h) or Num Lock (90h) on.
    virtual bool lockOn(int virtualKey) = 0;
    virtual bool pointer(int& x, int& y) = 0;
    // The key's code on the keyboard; 0 when it has none.
    virtual int keyCode(int virtualKey) = 0;
    // Between events; a sleep unless a sink has a reason to cut it short.
    virtual void pause(int milliseconds);
};

// Turns key strings ("Dear[Tab]Sir[Enter 2][WAIT5]") into the input events a
// user would make. Codes: the key in the low byte, 100h Shift, 200h Ctrl,
// 400h Alt, 800h the Windows key. The events are collected in EVENTS and, when
// SINK is set, injected as they come; without a sink nothing reaches other
// programs and the calls that report an injection's result report failure.
class PressKeyClass {
public:
    struct KeyEntry {
        qint32 ID = 0;
        QString KEY;
    };
    struct TrnEntry {
        quint8 ID = 0;
        QString KEY;
    };
    // The bits a code family gives the modifiers: the grammar of key names is
    // shared with the hot keys, whose codes put them elsewhere.
    struct ModifierBits {
        qint32 shift, ctrl, alt, win;
    };
    static constexpr ModifierBits KeyBits{0x100, 0x200, 0x400, 0x800};

    std::vector<KeyEntry> KEYQ;
    std::vector<TrnEntry> TRNQ;
    QChar DELIMITERLEFT = u' ';
    QChar DELIMITERRIGHT = u' ';
    qint32 DELAY = 0; // hundredths of a second after each character or key
    std::vector<InputEvent> EVENTS;
    InputSink* SINK = nullptr; // not owned

    // The key-name table, in its order (a later row wins).
    static const std::vector<TrnEntry>& keyNames();
    // A key name to its code by the grammar ("^%F1", "CtrlAltDel"), the table
    // searched from its last row; 0 when the name is not in it.
    static qint32 translateName(const QString& name, const std::vector<TrnEntry>& table, const ModifierBits& bits);
    // A code to its name, the modifiers before it ("Shift-Alt-Ctrl-Win-F1").
    static QString codeName(quint32 code, const std::vector<TrnEntry>& table, const ModifierBits& bits);

    void Init(const QString& delimiters);
    void Kill();
    void AddTrn(const std::vector<TrnEntry>& block);

    void PressEx(const QString& keys, bool allowMouse);
    void VsPress(const QString& text);
    void VsPressKey(quint32 code);
    void VsPressKeyStr(const QString& name) { VsPressKey(quint32(TrnKeyName(name))); }
    qint32 TrnKeyName(const QString& name) const;
    QString TrnVirtKey(quint32 code) const;
    // A US keyboard: the key in the low byte, 1 Shift in the next; -1 for a
    // character with no key.
    static qint32 CharScan(QChar c);
    // The key's code on the keyboard of the sink; 0 without one.
    qint32 KeyScan(qint32 virtualKey) const { return SINK ? SINK->keyCode(virtualKey) : 0; }
    qint32 KeyDown(qint32 virtualKey, qint32 scanCode);
    qint32 KeyUp(qint32 virtualKey, qint32 scanCode);
    void TakeExtKeys(qint32 code, int phase);
    void MouseClick(qint32 mouseCode);
    void GetMousePos(qint32& x, qint32& y) const;
    // 1 when the cursor was put there; 0 without a sink (the move is in EVENTS).
    qint32 SetMousePos(qint32 x, qint32 y);
    void SetDelay(qint32 hundredths) { DELAY = hundredths; }
    void KeyToQ(const QString& name);
    void StringToQ(const QString& text);
    void PressQ();

private:
    void pause();
    void wait(int milliseconds);
    bool play(const InputEvent& e);
    bool lockOn(int virtualKey) const { return SINK && SINK->lockOn(virtualKey); }
    void mouseCommand(const QString& command);
};

} // namespace util
