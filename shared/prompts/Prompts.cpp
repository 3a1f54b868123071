/*
 * Builds the two windows that ask for a report's dates or label position, and writes the answers
 * to the process globals. Each builder sets defaults, creates the entries, attaches its handlers
 * and returns the window without waiting for an answer. The handlers run later: they read the
 * entries through the prompts functions, and OK stores only when no problem came back. Because
 * they outlive the builder's call, they capture by value and fetch the globals afresh.
 */
#include "shared/prompts/Prompts.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/help/Help.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/prompts/PromptRules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <functional>

namespace {

// A small prompt: a heading, its entries, then Ok, Cancel and Help.
class PromptWindow : public dialogs::SmallWindow {
public:
    PromptWindow(data::Context& ctx, const QString& procedure, const QString& help)
        : dialogs::SmallWindow(ctx, procedure, help), fields_(new QFormLayout)
    {
        heading_ = new QLabel(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(heading_);
        // fields_ was made without a parent; adding it here hands it to the window's layout. Rows
        // added later therefore appear under the heading and above the stretch and buttons.
        layout->addLayout(fields_);
        layout->addStretch();
        layout->addLayout(buttonRow(QStringLiteral("Ok"), QStringLiteral("&Cancel"), true));
        // Enter on the last entry is Ok; Ok is not a default button that Enter elsewhere would press.
        okButton()->setDefault(false);
    }

    void setHeading(const QString& text) { heading_->setText(text); }

    // Entries appear in the order of the calls. The window owns both widgets, so the returned
    // pointer and the optional label are good for as long as the window exists; pass label when
    // the caption must be hidden or disabled along with its entry.
    QLineEdit* addEntry(const QString& prompt, const QString& name, QLabel** label = nullptr)
    {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        auto* l = new QLabel(prompt, this);
        l->setBuddy(edit);
        fields_->addRow(l, edit);
        watchEntry(edit);
        if (label)
            *label = l;
        return edit;
    }

    void addRow(QWidget* w) { fields_->addRow(w); }

    // Static, so that the OK handlers can report a problem without capturing the window.
    static errors::ErrorManager& errors() { return *data::Library::get().errors(); }

private:
    QFormLayout* fields_;
    QLabel* heading_ = nullptr;
};

// Anything but End leads to the start entry. That is enough here, as readDays names Start or End
// with each problem it sets.
QLineEdit* focusOn(prompts::Focus f, QLineEdit* start, QLineEdit* end)
{
    return f == prompts::Focus::End ? end : start;
}

// Zero is shown as a blank entry, and readLabels reads a blank back as 0, so the value survives
// the round trip.
QString numberText(long n)
{
    return n == 0 ? QString() : QString::number(n);
}

} // namespace

namespace Win {

QWidget* AskforDay(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    data::Globals& g = data::GLO();
    auto* w = new PromptWindow(ctx, QStringLiteral("Win:AskforDay"), QStringLiteral("idh_winaskforday.htm"));
    w->setWindowTitle(QStringLiteral("Select Dates..."));
    w->setHeading(QStringLiteral("Enter Date(s) for Report:"));
    w->readSetUp();

    // Role and picture are taken once, when the window is built, and copied into the handlers. A
    // later change of GLO:SelectString or GLO:DateName does not alter how this window reads its
    // text.
    const prompts::DayRole role = prompts::dayRole(g.SelectString.qstr());
    const bool single = role == prompts::DayRole::SingleDate;
    const QString pic = prompts::datePicture();
    QLabel* endLabel = nullptr;
    QLineEdit* start = w->addEntry(single ? QStringLiteral("Enter Date:") : QStringLiteral(" Starting Date:"),
                                   QStringLiteral("StartDate"));
    QLineEdit* end = w->addEntry(QStringLiteral("Ending Date:"), QStringLiteral("EndDate"), &endLabel);
    // The end entry is created even for a single date and then hidden, so the handlers have a
    // valid pointer in both roles.
    if (single) {
        endLabel->hide();
        end->hide();
    }
    // The defaults replace what the globals held.
    const std::int32_t today = base.world().today();
    // Written while the window is being built, so the globals already hold today, or today and 0
    // for a single date, before anything is answered.
    g.StartDate = today;
    g.EndDate = single ? 0 : today;
    start->setText(picture::format(pic, double(g.StartDate)).trimmed());
    end->setText(picture::format(pic, double(g.EndDate)).trimmed());

    // Cancel keeps what could be read, so the globals hold the last dates entered.
    const auto store = [=](const prompts::DayAnswer& a) {
        data::Globals& glo = data::GLO();
        if (a.start)
            glo.StartDate = *a.start;
        if (a.end)
            glo.EndDate = *a.end;
    };
    // The copied pointers refer to entries the window owns, and the window holds this handler, so
    // they go together.
    w->onOk = [=] {
        const prompts::DayAnswer a = prompts::readDays(role, pic, start->text(), end->text());
        if (!a.problem.isEmpty()) {
            PromptWindow::errors().show(a.problem, errors::caption::ExcuseMeBang);
            QLineEdit* e = focusOn(a.focus, start, end);
            e->setFocus();
            // Selecting the refused text lets the next keystroke replace it.
            e->selectAll();
            return false;
        }
        // Both dates are present here, because readDays sets a problem for each one it could not
        // read.
        store(a);
        return true;
    };
    // The problem is ignored on this path. With "abc" as start and a readable end, GLO:StartDate
    // stays as it was while GLO:EndDate takes the typed date; a reversed range is stored as typed.
    w->onCancel = [=] { store(prompts::readDays(role, pic, start->text(), end->text())); };
    start->setFocus();
    start->selectAll();
    return w;
}

QWidget* AskforColumnRow(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    data::Globals& g = data::GLO();
    auto* w =
        new PromptWindow(ctx, QStringLiteral("Win:AskforColumnRow"), QStringLiteral("idh_winaskforcolumnrow.htm"));
    w->setHeading(QStringLiteral("Please enter the Start # for Labels"));
    w->readSetUp();

    // The SER buffer is used only if the read succeeded; otherwise labelKind gets null and does
    // not look at what the buffer holds. The kind carries plain values, so nothing refers to the
    // record afterwards.
    const bool haveSettings = data::readSetRep(ctx);
    const prompts::LabelKind kind = prompts::labelKind(g.TestData, haveSettings ? &ctx.SER : nullptr);

    w->setWindowTitle(kind.title);
    QLineEdit* row = w->addEntry(QStringLiteral("Enter Starting Label #:"), QStringLiteral("Row"));
    QLabel* copiesLabel = nullptr;
    QLineEdit* copies = w->addEntry(QStringLiteral("# of Copies per Label:"), QStringLiteral("NoCopies"), &copiesLabel);
    auto* onHand = new QCheckBox(QStringLiteral(" Use Amount on Hand for # of copies."), w);
    onHand->setObjectName("OnHand");
    w->addRow(onHand);
    // Digits only; the copies are not limited to a byte here, so that a larger
    // number is seen and refused rather than cut.
    row->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,2}"), row));
    // Three digits let 256 to 999 through to readLabels, which refuses them with a message. The
    // row takes at most two digits, so it runs from blank to 99.
    copies->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,3}"), copies));

    g.Row = 1;
    row->setText(numberText(g.Row));
    // A preset wins even when it is 0, which shows as a blank entry; GLO:NoCopies is the fallback
    // only when there is no preset.
    copies->setText(numberText(kind.preset ? *kind.preset : g.NoCopies));
    onHand->setEnabled(kind.onHandOffered);
    // The hidden widgets still exist because read captures them; with asked false, readLabels
    // returns before it uses their content.
    if (!kind.copiesAsked) {
        copiesLabel->hide();
        copies->hide();
        onHand->hide();
    }
    // The text stays in the disabled entry, so clearing the box brings the earlier number back.
    // Naming copies as the context ends the connection when that entry is destroyed.
    QObject::connect(onHand, &QCheckBox::toggled, copies, [copies, copiesLabel](bool on) {
        copies->setEnabled(!on);
        copiesLabel->setEnabled(!on);
    });

    const bool asked = kind.copiesAsked;
    // Captures the widgets, not their text, so each call sees what is in the entries at that
    // moment.
    const auto read = [=] { return prompts::readLabels(row->text(), copies->text(), asked, onHand->isChecked()); };
    // What can be stored is stored; copies that do not fit leave GLO:NoCopies as it was.
    const auto store = [](const prompts::LabelAnswer& a) {
        data::Globals& glo = data::GLO();
        // The row is stored whether or not the copies were usable.
        glo.Row = a.row;
        if (a.copies)
            glo.NoCopies = *a.copies;
    };
    w->onOk = [=] {
        const prompts::LabelAnswer a = read();
        // Only the copies can be refused by readLabels, so the focus goes there without consulting
        // a.focus.
        if (!a.problem.isEmpty()) {
            PromptWindow::errors().show(a.problem, errors::caption::ExcuseMeBang);
            copies->setFocus();
            copies->selectAll();
            return false;
        }
        store(a);
        return true;
    };
    // Cancel and Help keep what was entered; only OK hands the copies to the amount on hand.
    const auto keep = [=] {
        prompts::LabelAnswer a = read();
        // With the box ticked, read gives 0 copies. Dropping that value leaves GLO:NoCopies alone,
        // where OK would store the 0.
        if (onHand->isChecked())
            a.copies.reset();
        store(a);
    };
    w->onCancel = keep;
    w->onHelp = keep;
    row->setFocus();
    row->selectAll();
    return w;
}

} // namespace Win

namespace routines {

void registerPrompts(runtime::Runtime& rt)
{
    // These names match the procedure names the two windows pass to PromptWindow, so change them
    // together.
    rt.registerProcedure("Win:AskforDay", Win::AskforDay);
    rt.registerProcedure("Win:AskforColumnRow", Win::AskforColumnRow);
}

} // namespace routines
