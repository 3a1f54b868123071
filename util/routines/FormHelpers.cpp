/*
 * Steers a tab sheet as a wizard and checks that required fields are filled in. The wizard keeps
 * its own tab number, counted from 1 while Qt counts from 0; Back and Next move that number within
 * the first and last usable tab, and a separate step then brings buttons and sheet in line with
 * it. The field checker collects required controls by number, watches them for loss of focus and
 * can also go through them on request, reporting the first blank one. Both classes need their Init
 * before use.
 */
#include "util/routines/FormHelpers.h"

#include "util/routines/StringClass.h"

#include "platform/errors/ErrorManager.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace util {

// ---- FormWizardClass

int FormWizardClass::tabs() const
{
    // Without a sheet there are no tabs, so the loops over them do not run.
    return SheetFeq ? SheetFeq->count() : 0;
}

bool FormWizardClass::hiddenTab(int number) const
{
    return SheetFeq && !SheetFeq->isTabVisible(number - 1);
}

// The sheet and the buttons Back, Next and OK must not be null, as they are used without a check.
void FormWizardClass::Init(QTabWidget* sheet, QPushButton* back, QPushButton* next, QPushButton* ok,
                           QPushButton* cancel, bool skipHidden, bool coexistOKNext, bool validateOnNext,
                           int wizardMode)
{
    SheetFeq = sheet;
    BackFeq = back;
    NextFeq = next;
    OKFeq = ok;
    CancelFeq = cancel;
    SkipHidden = skipHidden;
    CoexistOKNext = coexistOKNext;
    ValidateOnNext = validateOnNext;
    CurTabFeq = sheet->widget(0);
    // The range has to be known first, since the wizard starts on its lowest tab.
    ResetRange();
    CurTabNum = MinTab;
    // Only mode 1 turns the wizard on; in other modes OK is shown, Back and Next are hidden and
    // the tabs work as usual.
    WizardActive = wizardMode == 1;
    if (WizardActive) {
        setWizardMode(sheet, true);
        if (CoexistOKNext) {
            // OK takes the horizontal place of Next, so that the two appear to swap on the last
            // tab.
            ok->move(next->x(), ok->y());
            ok->hide();
            next->show();
        }
    } else {
        ok->show();
        back->hide();
        next->hide();
    }
    connect(back, &QPushButton::clicked, this, [this] { TakeAccepted(BackFeq); });
    connect(next, &QPushButton::clicked, this, [this] { TakeAccepted(NextFeq); });
    // TakeNewSelection changes the tab itself, which fires this signal again; selecting_ keeps
    // that from calling back into it.
    connect(sheet, &QTabWidget::currentChanged, this, [this] {
        if (!selecting_)
            TakeAccepted(SheetFeq);
    });
    TakeNewSelection();
}

void FormWizardClass::FindMinTab()
{
    // The fallback when hidden tabs are not skipped or no tab is visible. With tab 1 hidden and
    // skipping on, the result is 2.
    MinTab = 1;
    if (SkipHidden)
        for (int n = 1; n <= tabs(); ++n)
            if (!hiddenTab(n)) {
                MinTab = n;
                break;
            }
}

void FormWizardClass::FindMaxTab()
{
    MaxTab = tabs();
    if (SkipHidden)
        for (int n = tabs(); n >= 1; --n)
            if (!hiddenTab(n)) {
                MaxTab = n;
                break;
            }
}

void FormWizardClass::ResetRange()
{
    // Worked out anew on each move, because tabs may have been hidden or shown since the last one.
    FindMinTab();
    FindMaxTab();
}

void FormWizardClass::ApplyRange()
{
    if (CurTabNum < MinTab)
        CurTabNum = MinTab;
    if (CurTabNum > MaxTab)
        CurTabNum = MaxTab;
}

// A non-zero result of Validate keeps the current tab number.
void FormWizardClass::TakeNext()
{
    if (ValidateOnNext && Validate() != 0)
        return;
    ResetRange();
    if (SkipHidden) {
        // With tab 3 of 4 hidden, going on from 2 passes 3 and stops at 4. The test against MaxTab
        // ends the loop, and ApplyRange catches a step beyond the last tab.
        do
            ++CurTabNum;
        while (CurTabNum < MaxTab && hiddenTab(CurTabNum));
    } else {
        ++CurTabNum;
    }
    ApplyRange();
}

// The mirror of TakeNext, but without validation, so the user can go back from an incomplete tab.
void FormWizardClass::TakeBack()
{
    ResetRange();
    if (SkipHidden) {
        do
            --CurTabNum;
        while (CurTabNum > MinTab && hiddenTab(CurTabNum));
    } else {
        --CurTabNum;
    }
    ApplyRange();
}

// Brings buttons and sheet in line with CurTabNum. It first sets the state of a middle tab, then
// corrects it for the first and last, so nothing is left over from the tab before.
void FormWizardClass::TakeNewSelection()
{
    if (!WizardActive || !SheetFeq)
        return;
    OKFeq->setDefault(false);
    NextFeq->setDefault(true);
    if (CoexistOKNext) {
        OKFeq->hide();
        NextFeq->show();
    }
    BackFeq->setEnabled(true);
    NextFeq->setEnabled(true);
    if (CurTabNum == 0)
        CurTabNum = SheetFeq->currentIndex() + 1;
    if (CurTabNum == MinTab)
        BackFeq->setEnabled(false);
    if (CurTabNum == MaxTab) {
        if (CoexistOKNext) {
            OKFeq->show();
            NextFeq->hide();
        }
        NextFeq->setDefault(false);
        OKFeq->setDefault(true);
        NextFeq->setEnabled(false);
    }
    // The sheet is set from CurTabNum, not the other way round, so in wizard mode a tab picked by
    // other means is switched back.
    selecting_ = true;
    SheetFeq->setCurrentIndex(CurTabNum - 1);
    selecting_ = false;
    CurTabFeq = SheetFeq->currentWidget();
}

void FormWizardClass::TakeAccepted(QObject* control)
{
    // A null control would otherwise equal a button pointer that is unset.
    if (!control)
        return;
    if (control == BackFeq) {
        TakeBack();
        TakeBackEmbed();
        TakeNewSelection();
    } else if (control == NextFeq) {
        TakeNext();
        // Runs after the number has moved but before the tab is shown.
        TakeNextEmbed();
        TakeNewSelection();
        // Validates again after the move; a non-zero result disables the button that leads on,
        // which is OK on the last tab and Next before it.
        if (ValidateOnNext && Validate() != 0)
            NextControl()->setEnabled(false);
    } else if (control == SheetFeq || (SheetFeq && SheetFeq->indexOf(qobject_cast<QWidget*>(control)) >= 0)) {
        TakeNewSelection();
    }
}

QPushButton* FormWizardClass::NextControl() const
{
    return WizardActive && CurTabNum != MaxTab ? NextFeq.data() : OKFeq.data();
}

namespace {

// The controls beside the sheet that move with its size: the window's own,
// not those on its tabs (they go with the sheet).
QList<QWidget*> besideSheet(QTabWidget* sheet, const QWidget* except1 = nullptr, const QWidget* except2 = nullptr)
{
    QList<QWidget*> out;
    QWidget* window = sheet->parentWidget();
    if (!window)
        return out;
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Other sheets, menus and child windows such as dialogs keep their place.
        const ControlKind k = kindOf(w);
        if (w == sheet || w == except1 || w == except2 || k == ControlKind::Sheet || k == ControlKind::Menu ||
            w->isWindow())
            continue;
        out << w;
    }
    return out;
}

} // namespace

void FormWizardClass::ShrinkSheet(int amount)
{
    if (!WizardActive || !SheetFeq)
        return;
    // With an amount of 40 a sheet 300 high becomes 260, the controls around it move up by 40 and
    // the window loses the same height. A negative amount enlarges it.
    SheetFeq->resize(SheetFeq->width(), SheetFeq->height() - amount);
    for (QWidget* w : besideSheet(SheetFeq))
        w->move(w->x(), w->y() - amount);
    if (QWidget* window = SheetFeq->parentWidget())
        window->resize(window->width(), window->height() - amount);
}

void FormWizardClass::InitMultiUseForm(QWidget* image, QWidget* textBox)
{
    if (!WizardActive || !SheetFeq)
        return;
    ImageFeq = image;
    TextBoxFeq = textBox;
    if (image) {
        image->show();
        // Image width plus a gap of 8: an image 120 wide widens window and sheet by 128 and moves
        // the other controls right by as much.
        const int by = image->width() + 8;
        if (QWidget* window = SheetFeq->parentWidget())
            window->resize(window->width() + by, window->height());
        SheetFeq->resize(SheetFeq->width() + by, SheetFeq->height());
        for (QWidget* w : besideSheet(SheetFeq, image, textBox))
            w->move(w->x() + by, w->y());
    }
    if (textBox)
        textBox->show();
}

// ---- ReqFldClass

namespace {

// Turns a label such as "&Name:" into "Name" for use in messages.
QString withoutMarks(QString s)
{
    s.remove(QLatin1Char('&'));
    s.remove(QLatin1Char(':'));
    return s;
}

// Spaces and line ends count as blank, a tab does not. An empty text is blank.
bool onlyBlankLines(const QString& s)
{
    for (QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

void clearText(QWidget* w)
{
    if (auto t = qobject_cast<QPlainTextEdit*>(w))
        t->clear();
    else if (auto t = qobject_cast<QTextEdit*>(w))
        t->clear();
}

bool acceptedKind(ControlKind k)
{
    switch (k) {
    case ControlKind::Entry:
    case ControlKind::Combo:
    case ControlKind::Spin:
    case ControlKind::OptionGroup:
    case ControlKind::TextBox:
        return true;
    default:
        return false;
    }
}

} // namespace

// Goes through the text once from left to right, so a placeholder inside an inserted value is not
// replaced again. Case is ignored, and the first matching name in the list wins. Names must not be
// empty, as an empty one would match without moving on.
QString fillPlaceholders(const QString& text, const QList<std::pair<QString, QString>>& values)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [name, value] : values) {
            if (QStringView(text).mid(i).startsWith(name, Qt::CaseInsensitive)) {
                out += value;
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

bool ReqFldClass::initialised() const
{
    if (init_)
        return true;
    errors_.show(QStringLiteral("ReqFldClass not initialized."), QStringLiteral("Error"), errors::Icon::Exclamation,
                 errors::Ok, errors::Ok);
    return false;
}

void ReqFldClass::Init(const WindowControls& controls, const QString& text, const QString& title,
                       bool validateOnFieldAccept)
{
    controls_ = controls;
    Text = text;
    Title = title;
    ValidateOnFieldAccept = validateOnFieldAccept;
    rows_.clear();
    texts_.clear();
    init_ = true;
    QString prompt;
    for (int feq = 1; feq <= controls.count(); ++feq) {
        QWidget* c = controls.control(feq);
        const ControlKind k = kindOf(c);
        if (k == ControlKind::Prompt) {
            // The last prompt seen is kept for the fields after it, so two required fields behind
            // one prompt share its text.
            prompt = withoutMarks(shownText(c)).left(40);
        } else if (acceptedKind(k) && isRequired(c)) {
            rows_[feq] = Row{prompt, c->statusTip().left(80), c->toolTip().left(80), shownText(c).left(40)};
            watch(feq);
        }
    }
}

void ReqFldClass::watch(int feq)
{
    // A number without a control is passed over here; its row stays recorded.
    if (QWidget* c = controls_.control(feq)) {
        c->removeEventFilter(this);
        c->installEventFilter(this);
    }
}

void ReqFldClass::AddField(int feq, const QString& text, const QString& title)
{
    if (!initialised())
        return;
    rows_[feq] = Row{};
    // A text given here is shown as it stands, without placeholders, and takes precedence over the
    // general one.
    texts_[feq] = FieldText{title.left(255), text.left(1024)};
    watch(feq);
}

void ReqFldClass::AddField(int feq, const QString& prompt, const QString& message, const QString& tip,
                           const QString& fieldName, bool addIfMissing)
{
    if (!initialised())
        return;
    // Unless addIfMissing is set, this only changes fields already listed.
    if (!rows_.count(feq) && !addIfMissing)
        return;
    rows_[feq] = Row{withoutMarks(prompt).left(80), message.left(80), tip.left(80), fieldName.left(40)};
    watch(feq);
}

void ReqFldClass::RemoveField(int feq)
{
    if (!initialised())
        return;
    // The event filter stays on the control, but TakeAccepted ignores fields without a row.
    rows_.erase(feq);
}

void ReqFldClass::Kill()
{
    // The filters come off while rows_ still tells which controls have one.
    for (const auto& [feq, row] : rows_)
        if (QWidget* c = controls_.control(feq))
            c->removeEventFilter(this);
    rows_.clear();
    texts_.clear();
    init_ = false;
}

QString ReqFldClass::reportText(int feq) const
{
    if (auto t = texts_.find(feq); t != texts_.end())
        return t->second.Text;
    const auto r = rows_.find(feq);
    // An unlisted field gets an empty row, so its placeholders are filled with empty texts.
    const Row row = r != rows_.end() ? r->second : Row{};
    auto quoted = [](const QString& s) { return QLatin1Char('"') + files::clip(s) + QLatin1Char('"'); };
    return fillPlaceholders(Text, {{QStringLiteral("@PROMPT"), quoted(row.Prompt)},
                                   {QStringLiteral("@MSG"), files::clip(row.Msg)},
                                   {QStringLiteral("@TIP"), files::clip(row.Tip)},
                                   {QStringLiteral("@FIELD"), quoted(row.FldName)}})
        .left(1024);
}

void ReqFldClass::report(int feq)
{
    const auto t = texts_.find(feq);
    errors::Message m;
    m.caption = t != texts_.end() ? t->second.Title : Title;
    m.text = reportText(feq);
    m.icon = errors::Icon::Exclamation;
    m.buttons = errors::Ok;
    m.defaultButton = errors::Ok;
    m.buttonTexts = {{errors::Ok, QStringLiteral("&OK")}};
    errors_.show(m);
}

bool ReqFldClass::filled(int feq) const
{
    QWidget* c = controls_.control(feq);
    if (kindOf(c) == ControlKind::TextBox)
        return !onlyBlankLines(shownText(c));
    const QString shown = shownText(c);
    // The picture's kind letter follows its "@" marker; a numeric or date
    // field holding 0 is as good as blank.
    QString picture = pictureOf(c).trimmed().toUpper();
    if (picture.startsWith(QLatin1Char('@')))
        picture.remove(0, 1);
    // For these pictures one digit other than 0 is needed: "0.00" counts as blank, "0.50" as
    // filled.
    if (picture.startsWith(QLatin1Char('N')) || picture.startsWith(QLatin1Char('D'))) {
        for (QChar ch : shown)
            if (ch.isDigit() && ch != QLatin1Char('0'))
                return true;
        return false;
    }
    return !shown.trimmed().isEmpty();
}

void ReqFldClass::TakeAccepted(int feq)
{
    if (!rows_.count(feq))
        return;
    QWidget* c = controls_.control(feq);
    // While focus is on its way back to one field, leaving another is not reported, which would
    // make the two fight over the focus.
    if (!c || reselecting_ || filled(feq))
        return;
    clearText(c);
    reselecting_ = c;
    // Focus is returned from the event loop, since this runs in the middle of the focus change
    // that would otherwise override it.
    QTimer::singleShot(0, this, [this] {
        if (reselecting_)
            reselecting_->setFocus(Qt::OtherFocusReason);
        reselecting_ = nullptr;
    });
    report(feq);
}

// Returns the number of the first blank field, after giving it the focus and reporting it, or 0
// when none is blank; control numbers start at 1.
int ReqFldClass::Incomplete(bool visibleOnly)
{
    for (const auto& [feq, row] : rows_) {
        QWidget* c = controls_.control(feq);
        // isHidden() is true for a control hidden itself, isVisible() is false also on a tab not
        // shown. Fields on other tabs are therefore checked unless visibleOnly is set.
        if (!c || !c->isEnabled() || c->isHidden() || (visibleOnly && !c->isVisible()))
            continue;
        const bool textBox = kindOf(c) == ControlKind::TextBox;
        // Text boxes in the list are checked even when not marked as required.
        if (!isRequired(c) && !textBox)
            continue;
        if (filled(feq))
            continue;
        clearText(c);
        // A control on a tab not shown is brought into view first.
        for (QWidget* p = c->parentWidget(); p; p = p->parentWidget())
            if (QTabWidget* s = sheetOfTab(p))
                s->setCurrentWidget(p);
        c->setFocus(Qt::OtherFocusReason);
        report(feq);
        return feq;
    }
    return 0;
}

bool ReqFldClass::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening a popup or switching to another window is not leaving the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            const int feq = controls_.number(watched);
            if (feq)
                TakeAccepted(feq);
        }
    }
    // The control still receives the event; the filter just looks on.
    return false;
}

} // namespace util
