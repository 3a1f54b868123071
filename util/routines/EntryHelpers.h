#pragma once

#include "util/routines/WindowControls.h"

#include <QObject>
#include <QPointer>

#include <map>

class QLineEdit;
class QMenu;

namespace util {

// A key pressed in an entry presses the lookup button that belongs to it.
class AutoLookupClass : public QObject {
public:
    // Pairs every button (of that text, when one is given) with the nearest
    // entry or option group before it in control order.
    void Init(const WindowControls& controls, int alertKey, bool skipButtons, const QString& buttonText = {});
    void AddPair(int entry, int button, bool skipButton);
    // True when the key pressed a button (the keystroke is then consumed).
    virtual bool TakeAlertKey(int key);
    void Kill() {}

    const std::map<int, int>& Q() const { return pairs_; }  // entry -> button
    int AlertKey = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowControls controls_;
    std::map<int, int> pairs_;
};

// A right click on an entry offers Copy, Paste (with a sample of the
// clipboard), Cut and Undo on the entry's selection.
class vsClipboardClass : public QObject {
public:
    // `thread` is the caller's thread number; Undo acts only on its own.
    void Init(const WindowControls& controls, int thread);
    // A right click on an entry: the menu pops up (true), or none does.
    virtual bool TakeEvent(QLineEdit* entry, QPoint globalPos);
    virtual void SetPopupMenu(bool cutAllowed, bool copyAllowed, bool pasteAllowed);
    virtual void Ask();
    void Kill() {}

    // The menu on screen, null when none is.
    QMenu* menu() const { return menu_; }
    // The start of a clipboard text as the Paste item shows it.
    static QString sampleOf(const QString& clipboard);

    QString PopupMenu;
    int Selection = 0;
    int Thread = 0;
    int SelStart = 0;
    int SelEnd = 0;
    QString Sample;
    QString LastContents;
    QPointer<QLineEdit> LastField;
    int LastThread = 0;
    QString LastClipboard;
    QString CopyText = QStringLiteral("&Copy");
    QString CutText = QStringLiteral("Cu&t");
    QString PasteText = QStringLiteral("&Paste");
    QString UndoText = QStringLiteral("&Undo");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveUndo();
    QPointer<QLineEdit> entry_;
    QPointer<QMenu> menu_;
};

} // namespace util
