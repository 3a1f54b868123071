#pragma once

#include "util/routines/WindowControls.h"

#include "platform/files/View.h"

#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QCompleter;
class QLineEdit;
class QStringListModel;

namespace errors {
class ErrorManager;
}

namespace util {

// Type-ahead in an entry: the candidates of a list's model, or the records of
// a view in key order from the typed text on, complete the typed prefix
// inline with the completed tail selected; with MustValidate a value that
// matches nothing is cleared when the entry is left.
class EntryCompletionClass : public QObject {
public:
    EntryCompletionClass();
    ~EntryCompletionClass() override;

    // Queue mode: the first column of `candidates`, in its order.
    void Init(QLineEdit* entry, QAbstractItemModel* candidates, bool mustValidate);
    // File mode: the field `fromField` of the view's records, the view being
    // in the order of a key whose next component after `leading` is that field.
    void Init(QLineEdit* entry, files::View& view, int fromField, bool mustValidate,
              std::vector<files::Value> leading = {});

    virtual void TakeAccepted();
    virtual void TakeNewSelection();
    virtual bool KeyValid() const;
    // The place (1-based) of the first candidate that the text begins (in any
    // case) or matches as a pattern with * and ?; 0 for none. File mode: 1 or 0.
    int GetQueueMatch(const QString& text);
    void Kill() {}

    // The value the entry stands for (the last candidate found, or what was typed).
    QString value() const { return value_; }
    QCompleter* completer() const { return completer_; }

    int Mode = 0;
    bool ECOn = false;
    bool MustValidate = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bind(QLineEdit* entry);
    QString found_;
    QString value_;
    QString previous_;  // this entry's own previous prefix
    QPointer<QLineEdit> entry_;
    QCompleter* completer_ = nullptr;
    QStringListModel* keyRange_ = nullptr;
    files::View* view_ = nullptr;
    int fromField_ = 0;
    std::vector<files::Value> leading_;
    int lastKey_ = 0;
    QString lastText_;
    Qt::KeyboardModifiers lastModifiers_;
};

// Enter moves to the next field rather than completing the form; Ctrl+Alt+Enter
// switches it when the window allows.
class EnterCompletesFieldClass : public QObject {
public:
    explicit EnterCompletesFieldClass(errors::ErrorManager& errors) : errors_(errors) {}

    enum ListHandling { Nothing = 0, DoubleClick = 1, DefaultButton = 2, ChosenKinds = 3, SelectViewChange = 4 };
    // `textLineHeight` 0: a line of the box's own font.
    void Init(const WindowControls& controls, bool active, int listHandling, bool switchable, int textLineHeight);
    void Init(const WindowControls& controls);
    void SetActive();
    void SetActiveOff() { Active = false; }
    void SetAlerts();
    bool TakeAlert(int key);
    bool TakeFieldAlert(int key);

    bool Active = false;
    bool Switchable = false;
    int HandleList = 0;
    int TextLineHeight = 0;
    int CurFeq = 0;
    bool CrLf = false;
    int Ptr = 0;

    static constexpr int CtrlAltEnter = int(Qt::ControlModifier | Qt::AltModifier) | Qt::Key_Return;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alert(QWidget* w);
    bool alerted(QWidget* w) const;
    errors::ErrorManager& errors_;
    WindowControls controls_;
    bool windowWide_ = false;
};

} // namespace util
