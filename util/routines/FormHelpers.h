#pragma once

#include "util/routines/WindowControls.h"

#include <QObject>
#include <QPointer>

#include <map>

class QPushButton;
class QTabWidget;

namespace errors {
class ErrorManager;
}

namespace util {

// Runs a sheet as a wizard: one tab a step, Back and Next, OK on the last
// step; hidden tabs may be skipped and a check may guard each step forward.
// With wizard mode 0 the same form shows its tabs and OK only.
class FormWizardClass : public QObject {
public:
    FormWizardClass() = default;
    ~FormWizardClass() override = default;

    void Init(QTabWidget* sheet, QPushButton* back, QPushButton* next, QPushButton* ok, QPushButton* cancel,
              bool skipHidden, bool coexistOKNext, bool validateOnNext, int wizardMode);
    // What a press of Back or Next, or a change of tab, does; the buttons'
    // presses reach it by themselves once Init has run.
    virtual void TakeAccepted(QObject* control);
    virtual void TakeNewSelection();
    virtual void TakeBackEmbed() {}
    virtual void TakeNextEmbed() {}
    // 0 when the current step is complete.
    virtual int Validate() { return 0; }

    void TakeNext();
    void TakeBack();
    void FindMinTab();
    void FindMaxTab();
    void ResetRange();
    void ApplyRange();
    QPushButton* NextControl() const;
    // Reclaims the room of the hidden tab headers: the sheet, the controls
    // outside it and the window lose `amount` of height.
    void ShrinkSheet(int amount);
    // A picture beside the steps (the window grows by its width + 8) and a text box.
    void InitMultiUseForm(QWidget* image, QWidget* textBox);
    void Kill() {}

    QPointer<QPushButton> BackFeq, NextFeq, OKFeq, CancelFeq;
    QPointer<QTabWidget> SheetFeq;
    QPointer<QWidget> CurTabFeq, ImageFeq, TextBoxFeq;
    int MaxTab = 0;
    int MinTab = 0;
    int CurTabNum = 0;
    bool SkipHidden = false;
    bool CoexistOKNext = false;
    bool ValidateOnNext = false;
    bool WizardActive = false;
    bool EnableOKOnTab = false;

private:
    bool hiddenTab(int number) const;
    int tabs() const;
    bool selecting_ = false;
};

// Required fields of a window: each is checked when it is left and all of
// them before a save, and a blank one is reported from a message template
// ("@PROMPT", "@MSG", "@TIP", "@FIELD").
class ReqFldClass : public QObject {
public:
    explicit ReqFldClass(errors::ErrorManager& errors) : errors_(errors) {}

    struct Row {
        QString Prompt, Msg, Tip, FldName;
    };
    struct FieldText {
        QString Title, Text;
    };

    // Collects the controls marked required (setRequired) with the prompt
    // before each.
    void Init(const WindowControls& controls, const QString& text, const QString& title,
              bool validateOnFieldAccept = false);
    void AddField(int feq, const QString& text, const QString& title);
    void AddField(int feq, const QString& prompt, const QString& message, const QString& tip,
                  const QString& fieldName, bool addIfMissing);
    void RemoveField(int feq);
    void RegisterWizard(int sheet) { WizardSheet = sheet; }
    // Before a save: the first required control not filled in, reported and
    // selected; 0 when all are filled. `visibleOnly` skips those not shown.
    int Incomplete(bool visibleOnly);
    // A required control left blank is reported and gets the focus back;
    // leaving a control reaches it by itself once Init has run.
    void TakeAccepted(int feq);
    void TakeSelected(int feq) { (void)feq; }
    void Kill();

    // The message for a blank control, as shown.
    QString reportText(int feq) const;

    const std::map<int, Row>& ReqFldQ() const { return rows_; }
    QString Title;
    QString Text;
    bool ValidateOnFieldAccept = false;
    int WizardSheet = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool initialised() const;
    void report(int feq);
    bool filled(int feq) const;
    void watch(int feq);

    errors::ErrorManager& errors_;
    WindowControls controls_;
    bool init_ = false;
    std::map<int, Row> rows_;
    std::map<int, FieldText> texts_;
    // The control being given its focus back: the control it takes the focus
    // from is not checked for that.
    QPointer<QWidget> reselecting_;
};

// Fills a report template: each placeholder, found in any case, replaced
// everywhere, the text put in not searched again.
QString fillPlaceholders(const QString& text, const QList<std::pair<QString, QString>>& values);

} // namespace util
