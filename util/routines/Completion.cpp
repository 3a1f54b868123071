/*
 * Runs two keyboard helpers as event filters on a window's controls. The first notes each key
 * press in its filter, then answers the entry's edit signal by looking for a candidate in a model
 * or a view and showing it with the untyped tail selected; losing the focus starts the validation.
 * The second turns a plain Return into a focus move, a click, a list action or a new line,
 * according to the kind of control. Init has to come first in both, because it stores the controls
 * and installs the filters that drive the rest.
 */
#include "util/routines/Completion.h"

#include "util/routines/StringClass.h"

#include "platform/errors/ErrorManager.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTextBlock>
#include <QTimer>

namespace util {

namespace {

// Begins with the text (in any case), or matches it as a pattern of * and ?.
bool matches(const QString& candidate, const QString& text)
{
    // An empty text matches any candidate, because a prefix of length zero compares equal.
    const QString wanted = files::clip(text);
    if (candidate.left(wanted.size()).compare(wanted, Qt::CaseInsensitive) == 0)
        return true;
    if (!wanted.contains(QLatin1Char('*')) && !wanted.contains(QLatin1Char('?')))
        return false;
    // The pattern must cover the whole candidate: the match is held to offset 0 and its length is
    // then compared with the candidate's. With "ap?" the match in "Apple" is 3 characters of 5, so
    // it is refused, while "ap*" takes all 5.
    const QRegularExpression pattern(
        QRegularExpression::wildcardToRegularExpression(wanted, QRegularExpression::UnanchoredWildcardConversion),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(files::clip(candidate), 0, QRegularExpression::NormalMatch,
                                                    QRegularExpression::AnchorAtOffsetMatchOption);
    return m.hasMatch() && m.capturedLength() == files::clip(candidate).size();
}

} // namespace

// ---- EntryCompletionClass

EntryCompletionClass::EntryCompletionClass() : completer_(new QCompleter(this))
{
    // The completer is used here as a lookup engine and is not set on the line edit, so the text
    // and selection are changed by TakeNewSelection. The unsorted setting lets the candidates
    // stand in any order.
    completer_->setCompletionMode(QCompleter::InlineCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setModelSorting(QCompleter::UnsortedModel);
}

EntryCompletionClass::~EntryCompletionClass() = default;

// The entry must not be null. The filter sees a key press before the line edit does, so the last
// key is already stored when the edit signal arrives.
void EntryCompletionClass::bind(QLineEdit* entry)
{
    entry_ = entry;
    // Armed at once when the entry already has the focus as the helper starts.
    ECOn = entry->hasFocus();
    entry->installEventFilter(this);
    // textEdited is not emitted for setText, so the completion written by TakeNewSelection does
    // not call it again.
    connect(entry, &QLineEdit::textEdited, this, [this] { TakeNewSelection(); });
}

void EntryCompletionClass::Init(QLineEdit* entry, QAbstractItemModel* candidates, bool mustValidate)
{
    Mode = 0;
    MustValidate = mustValidate;
    completer_->setModel(candidates);
    bind(entry);
}

void EntryCompletionClass::Init(QLineEdit* entry, files::View& view, int fromField, bool mustValidate,
                                std::vector<files::Value> leading)
{
    Mode = 1;
    MustValidate = mustValidate;
    // Only the address of the view is kept, so the view must stay alive as long as lookups can
    // happen.
    view_ = &view;
    fromField_ = fromField;
    leading_ = std::move(leading);
    // This list starts empty and is refilled by each file mode lookup, so the completer can work
    // the same way in both modes.
    keyRange_ = new QStringListModel(this);
    completer_->setModel(keyRange_);
    bind(entry);
}

// Judges the key last stored by eventFilter, not the text of the entry. Keys without text, Ctrl
// and Alt combinations such as Ctrl+V, and the left and right arrows start no completion.
bool EntryCompletionClass::KeyValid() const
{
    if (lastText_.isEmpty() || (lastModifiers_ & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    return lastKey_ != Qt::Key_Left && lastKey_ != Qt::Key_Right;
}

int EntryCompletionClass::GetQueueMatch(const QString& text)
{
    found_.clear();
    const QString wanted = files::clip(text);
    if (Mode == 1) {
        // The records from the typed text on, a few, are the completer's candidates.
        std::vector<files::Value> at = leading_;
        at.emplace_back(wanted.toStdString());
        view_->setPosition(at, true);
        std::vector<files::Row> rows;
        QStringList range;
        view_->read(8, true, rows);
        for (const files::Row& r : rows)
            range << QString::fromStdString(files::toText(view_->table().fields()[size_t(fromField_)].get(*r.record)));
        keyRange_->setStringList(range);
    }
    QAbstractItemModel* model = completer_->model();
    if (!model)
        return 0;
    // A plain prefix goes through the completer, while a text with * or ? is tried row by row
    // further down.
    if (!wanted.contains(QLatin1Char('*')) && !wanted.contains(QLatin1Char('?'))) {
        completer_->setCompletionPrefix(wanted);
        auto proxy = qobject_cast<QAbstractProxyModel*>(completer_->completionModel());
        if (completer_->completionCount() == 0 || !proxy)
            return 0;
        const QModelIndex source = proxy->mapToSource(proxy->index(0, 0));
        // The completion row is mapped back to its row in the source model, so a first hit on row
        // 4 gives 5. In file mode only the first record read may match; a hit further down counts
        // as none.
        if (!source.isValid() || (Mode == 1 && source.row() != 0))
            return 0;
        found_ = source.data().toString();
        return Mode == 1 ? 1 : source.row() + 1;
    }
    // File mode again looks at the first record alone, and the minimum also covers an empty range.
    const int rows = Mode == 1 ? std::min(model->rowCount(), 1) : model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString s = model->index(row, 0).data().toString();
        if (matches(s, text)) {
            found_ = s;
            return Mode == 1 ? 1 : row + 1;
        }
    }
    return 0;
}

// Completes what stands before the cursor after an edit. Each path that gets past the first check
// also sets value_, so value() follows the entry even when nothing is completed.
void EntryCompletionClass::TakeNewSelection()
{
    if (!entry_ || !KeyValid())
        return;
    const QString prefix = entry_->text().left(entry_->cursorPosition());
    if (lastKey_ == Qt::Key_Backspace || lastKey_ == Qt::Key_Delete) {
        // What BackSpace took away is not put back by the next keystroke's completion.
        previous_ = prefix;
        value_ = entry_->text();
        return;
    }
    // After a failed lookup the next keystroke only arms the helper again; the one after that is
    // looked up.
    if (!ECOn) {
        ECOn = true;
        value_ = entry_->text();
        return;
    }
    if (prefix == previous_ || prefix.trimmed().isEmpty()) {
        previous_ = prefix;
        value_ = entry_->text();
        return;
    }
    previous_ = prefix;
    if (!GetQueueMatch(prefix)) {
        ECOn = false;
        value_ = entry_->text();
        return;
    }
    // The stored value takes the candidate in its own spelling, even when it is no longer than the
    // typed text and the entry is left alone.
    value_ = found_;
    const QString shown = files::clip(found_);
    // Typing "sm" with "Smith" as the candidate shows "Smith" and selects 3 characters from
    // position 2, so the next key replaces "ith".
    if (entry_->cursorPosition() < shown.size()) {
        entry_->setText(shown);
        const int start = int(prefix.size());
        entry_->setSelection(start, int(shown.size()) - start);
    }
}

// Checks the whole text when the entry is left. The beginning of a candidate is enough to pass,
// and value_ then holds the text as typed, not the candidate.
void EntryCompletionClass::TakeAccepted()
{
    if (!entry_ || !MustValidate)
        return;
    value_ = entry_->text();
    if (GetQueueMatch(value_))
        return;
    value_.clear();
    entry_->clear();
    QPointer<QLineEdit> e = entry_;
    // The focus is still moving while this runs, so it is taken back from the event loop
    // afterwards. With the entry as context, the call is dropped if the entry is destroyed first.
    QTimer::singleShot(0, e, [e] { e->setFocus(Qt::OtherFocusReason); });
}

bool EntryCompletionClass::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != entry_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto k = static_cast<QKeyEvent*>(event);
        lastKey_ = k->key();
        lastText_ = k->text();
        lastModifiers_ = k->modifiers();
        // Both keys get a text of their own so that KeyValid accepts them and TakeNewSelection can
        // record the shortened prefix.
        if (lastKey_ == Qt::Key_Backspace || lastKey_ == Qt::Key_Delete)
            lastText_ = QStringLiteral("\b");
        break;
    }
    case QEvent::FocusIn:
        ECOn = true;
        // Forgetting the old prefix allows the same text to be completed again on the next visit.
        previous_.clear();
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        ECOn = false;
        // Opening a popup or switching windows does not count as leaving the entry, so nothing is
        // validated or cleared; FocusIn arms the helper again.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            TakeAccepted();
        break;
    }
    default:
        break;
    }
    return false;
}

// ---- EnterCompletesFieldClass

void EnterCompletesFieldClass::Init(const WindowControls& controls, bool active, int listHandling, bool switchable,
                                    int textLineHeight)
{
    Active = active;
    HandleList = listHandling;
    Switchable = switchable;
    TextLineHeight = textLineHeight;
    Init(controls);
}

void EnterCompletesFieldClass::Init(const WindowControls& controls)
{
    controls_ = controls;
    // An inactive helper marks nothing here. If TakeAlert later switches it on, the filter still
    // lets Return through until SetAlerts, SetActive or another Init marks the fields.
    if (Active) {
        if (HandleList == ChosenKinds)
            SetAlerts();
        else
            windowWide_ = true;
    }
    // Control numbers start at 1, and numbers that yield no control are skipped.
    for (int feq = 1; feq <= controls.count(); ++feq)
        if (QWidget* c = controls.control(feq)) {
            c->removeEventFilter(this);
            c->installEventFilter(this);
        }
    CrLf = false;
    Ptr = 0;
    CurFeq = 0;
}

void EnterCompletesFieldClass::SetAlerts()
{
    for (int feq : controls_.ofKinds({ControlKind::TextBox, ControlKind::Entry, ControlKind::Combo,
                                      ControlKind::DropList}))
        alert(controls_.control(feq));
}

// The mark is a dynamic property on the widget itself, which alerted reads back.
void EnterCompletesFieldClass::alert(QWidget* w)
{
    if (w)
        w->setProperty("util_enterAlert", true);
}

bool EnterCompletesFieldClass::alerted(QWidget* w) const
{
    return windowWide_ || (w && w->property("util_enterAlert").toBool());
}

void EnterCompletesFieldClass::SetActive()
{
    Active = true;
    windowWide_ = true;
}

bool EnterCompletesFieldClass::TakeAlert(int key)
{
    if (Switchable && key == CtrlAltEnter) {
        Active = !Active;
        errors_.show(Active ? QStringLiteral("Enter moves to next field.  Changes will take effect the next time "
                                             "this window is opened.")
                            : QStringLiteral("Enter completes form.  Changes will take effect the next time this "
                                             "window is opened."),
                     QStringLiteral("Preference State"), errors::Icon::None, errors::Ok, errors::Ok);
        return true;
    }
    // Return is declined here for the chosen kinds, yet marked fields still react, because the
    // filter calls TakeFieldAlert directly.
    if (HandleList == ChosenKinds)
        return false;
    return TakeFieldAlert(key);
}

namespace {

// Sends the four mouse events of a real double click to the viewport, at the centre of the current
// row. Without a current row nothing is sent.
void doubleClickList(QAbstractItemView* list)
{
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return;
    const QPoint at = list->visualRect(current).center();
    QWidget* port = list->viewport();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        const bool down = t != QEvent::MouseButtonRelease;
        QMouseEvent e(t, at, port->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    }
}

// The caption must equal one of the words after "&" is removed and the rest is cut to 10
// characters and trimmed: "&Select" passes, "Select All" does not.
bool isButtonNamed(QWidget* w)
{
    QString text = shownText(w).toUpper();
    text.remove(QLatin1Char('&'));
    text = text.left(10).trimmed();
    return text == QLatin1String("SELECT") || text == QLatin1String("VIEW") || text == QLatin1String("CHANGE");
}

bool isDefault(QWidget* w)
{
    auto b = qobject_cast<QPushButton*>(w);
    return b && b->isDefault();
}

} // namespace

// Returns true when the key is used up, and false to let it go on to the control.
bool EnterCompletesFieldClass::TakeFieldAlert(int key)
{
    if (key != Qt::Key_Return || !Active)
        return false;
    CurFeq = controls_.focused();
    QWidget* c = controls_.control(CurFeq);
    if (!c)
        return false;
    QWidget* window = controls_.window();
    switch (kindOf(c)) {
    case ControlKind::Combo:
    case ControlKind::DropList:
        focusNext(window);
        return true;
    case ControlKind::List: {
        auto list = qobject_cast<QAbstractItemView*>(c);
        switch (HandleList) {
        case Nothing:
            return true;
        case DoubleClick:
            doubleClickList(list);
            return true;
        case DefaultButton:
            // The visible default button is searched from control 1 on; if there is none, the row
            // is double-clicked instead.
            for (int feq = 1; feq <= controls_.count(); ++feq) {
                QWidget* b = controls_.control(feq);
                if (kindOf(b) == ControlKind::Button && isDefault(b) && b->isVisible()) {
                    postClick(b);
                    return true;
                }
            }
            doubleClickList(list);
            return true;
        case SelectViewChange:
            // The search starts at the list's own number, so only buttons numbered after it
            // qualify. If none does, Return goes on to the list.
            for (int feq = CurFeq; feq <= controls_.count(); ++feq) {
                QWidget* b = controls_.control(feq);
                if (kindOf(b) == ControlKind::Button && b->isVisible() && (isDefault(b) || isButtonNamed(b))) {
                    CurFeq = feq;
                    postClick(b);
                    return true;
                }
            }
            return false;
        default:
            return false;
        }
    }
    case ControlKind::Button:
        postClick(c);
        return true;
    case ControlKind::TextBox: {
        auto box = qobject_cast<QPlainTextEdit*>(c);
        if (!box) {
            focusNext(window);
            return true;
        }
        const int lineHeight = TextLineHeight > 0 ? TextLineHeight : box->fontMetrics().lineSpacing();
        // While there is room for more lines, Return adds one. With 16-pixel lines in a 100-pixel
        // box, 5 lines (80 < 96) still grow, but 6 lines (96) do not.
        if (box->document()->lineCount() * lineHeight < box->height() - 4) {
            box->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        CrLf = false;
        QTextCursor cursor = box->textCursor();
        Ptr = cursor.position();
        const QString text = files::clip(box->toPlainText());
        // In a full box the cursor goes to the start of the next paragraph if a line break follows
        // it; on the last paragraph the focus moves on.
        if (text.indexOf(QLatin1Char('\n'), Ptr) >= 0) {
            CrLf = true;
            cursor.movePosition(QTextCursor::NextBlock);
            cursor.movePosition(QTextCursor::StartOfBlock);
            box->setTextCursor(cursor);
        } else {
            focusNext(window);
        }
        return true;
    }
    default:
        focusNext(window);
        return true;
    }
}

bool EnterCompletesFieldClass::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto k = static_cast<QKeyEvent*>(event);
    int key = k->key() == Qt::Key_Enter ? int(Qt::Key_Return) : k->key();
    // The keypad modifier is masked out, so Enter on the keypad counts as a plain Return.
    const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (key != Qt::Key_Return)
        return false;
    // Needs exactly Ctrl and Alt; with Shift added the key passes through.
    if (mods == (Qt::ControlModifier | Qt::AltModifier))
        return Switchable && TakeAlert(CtrlAltEnter);
    if (mods != Qt::NoModifier || !Active || !alerted(qobject_cast<QWidget*>(watched)))
        return false;
    return TakeFieldAlert(key);
}

} // namespace util
