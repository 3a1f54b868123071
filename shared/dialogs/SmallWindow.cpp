/*
 * Gives small windows their entries, their buttons and their ways of closing. build turns a layout
 * into Row records, and the getters and apply find a control by its row name; control and apply
 * fall back to child widgets placed by hand. Ok, Enter after the last watched entry, Cancel and
 * Escape go through accept or reject into finish, while a close by the frame ends in closeEvent.
 * Both ends set the response and leave the procedure, and done_ keeps that to one time.
 * NumberEntry ties a line edit to a number and to the text it was shown as.
 */
#include "shared/dialogs/SmallWindow.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/picture/Picture.h"
#include "platform/shell/Shell.h"
#include "platform/window/Captions.h"
#include "platform/window/Form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace dialogs {

namespace {
errors::ErrorManager& errorManager()
{
    return *data::Library::get().errors();
}
} // namespace

SmallWindow::SmallWindow(data::Context& ctx, const QString& procedure, const QString& helpPage)
    : Window(errorManager(), procedure, helpPage), ctx_(ctx)
{
    // Stays 0 until finish or closeEvent writes the outcome.
    ctx_.GlobalResponse = 0;
}

SmallWindow::~SmallWindow()
{
    for (files::FileManager* f : opened_)
        f->close();
}

void SmallWindow::openFile(files::FileManager& file)
{
    // Only a successful open goes on the list, so the destructor closes just what this window
    // opened.
    if (file.open() == files::Level::Benign)
        opened_.push_back(&file);
}

void SmallWindow::readSetUp()
{
    openFile(ctx_.Access.SetUp);
    // The key value has to be in the record before tryFetch looks it up. If the fetch fails, the
    // colour is left as it was.
    ctx_.SET.RECORDNO = 1;
    if (ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == files::Level::Benign)
        setColour(ctx_.SET.COLOR);
}

// The row comes back without a parent layout, so the caller must add it to one. An empty
// cancelText leaves the Cancel button out.
QHBoxLayout* SmallWindow::buttonRow(const QString& okText, const QString& cancelText, bool withHelp)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok_ = new QPushButton(okText, this);
    row->addWidget(ok_);
    ok_->setObjectName("OK");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &SmallWindow::accept);
    if (!cancelText.isEmpty()) {
        auto* cancel = new QPushButton(cancelText, this);
        cancel->setObjectName("Cancel");
        row->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, &SmallWindow::reject);
    }
    if (withHelp) {
        auto* help = new QPushButton(QStringLiteral("&Help"), this);
        help->setObjectName("Help");
        row->addWidget(help);
        connect(help, &QPushButton::clicked, this, [this] {
            // Looked at when the button is clicked, so onHelp may be set after the row is built;
            // it runs before the help is shown.
            if (onHelp)
                onHelp();
            showHelp();
        });
    }
    row->addStretch();
    return row;
}

void SmallWindow::watchEntry(QLineEdit* e)
{
    e->installEventFilter(this);
    // The order of the calls is the order Enter follows in eventFilter.
    entries_.push_back(e);
}

struct SmallWindow::Row {
    window::Control c;
    QString name;
    QWidget* widget = nullptr;
    // Null for a check box, which carries its own text, and for a control with the Caption flag.
    QLabel* prompt = nullptr;
    QLabel* sign = nullptr;
    // Set for Kind::Number alone; number and setPicture do nothing useful for a row without it.
    std::unique_ptr<NumberEntry> number;
};

QVBoxLayout* SmallWindow::build(const window::Layout& layout)
{
    using window::Kind;
    // Becomes the window's own layout, so build is for a window that has none yet, and for one
    // call.
    auto* column = new QVBoxLayout(this);
    // Each group's box and how its rows stand, made as its first row comes.
    struct Place {
        QFormLayout* form = nullptr;
        QGridLayout* grid = nullptr;
        int perColumn = 1;
        int count = 0;
    };
    std::map<QString, Place> places;
    auto* plain = new QFormLayout;
    column->addLayout(plain);
    QString group;
    for (const window::Control& c : layout.rows) {
        // A row without a group name stays in the group named last; rows before the first name go
        // into the plain form.
        if (!c.group.isEmpty())
            group = c.group;
        auto r = std::make_unique<Row>();
        r->c = c;
        r->name = c.name.isEmpty() ? window::controlName(c.field) : c.name;
        const QString name = r->name;
        switch (c.kind) {
        case Kind::Check: {
            auto* box = new QCheckBox(c.prompt, this);
            // onChange is looked at when the signal comes, so it can be set after build. toggled
            // also fires when code changes the box.
            connect(box, &QCheckBox::toggled, this, [this, name] {
                if (onChange)
                    onChange(name);
            });
            r->widget = box;
            break;
        }
        case Kind::Choice: {
            auto* drop = new QComboBox(this);
            for (const window::DropItem& item : c.items)
                drop->addItem(item.text);
            // A combo box selects its first item by itself when filled; -1 leaves it without a
            // choice. It comes before the connect, so onChange is not called for it.
            drop->setCurrentIndex(-1);
            connect(drop, &QComboBox::currentIndexChanged, this, [this, name] {
                if (onChange)
                    onChange(name);
            });
            r->widget = drop;
            break;
        }
        case Kind::Display:
            r->widget = new QLabel((c.flags & window::flag::Caption) ? c.prompt : QString(), this);
            break;
        default: {
            auto* e = new QLineEdit(this);
            if (c.kind == Kind::Number) {
                r->number = std::make_unique<NumberEntry>(e, c.picture);
                r->number->show(0);
            } else if (const std::optional<picture::Picture> pic = picture::Picture::cached(c.picture);
                       pic && pic->width() > 0) {
                e->setMaxLength(pic->width());
            }
            watchEntry(e);
            // textEdited fires for the user's edits only, so text set by NumberEntry::show does
            // not call onChange.
            connect(e, &QLineEdit::textEdited, this, [this, name] {
                if (onChange)
                    onChange(name);
            });
            r->widget = e;
            break;
        }
        }
        r->widget->setObjectName(name);
        if (!c.tip.isEmpty())
            r->widget->setToolTip(c.tip);
        const bool prompted = c.kind != Kind::Check && !(c.flags & window::flag::Caption);
        if (prompted) {
            r->prompt = new QLabel(c.prompt, this);
            r->prompt->setObjectName(window::promptName(name));
            r->prompt->setBuddy(r->widget);
        }
        QWidget* field = r->widget;
        if (c.flags & window::flag::Sign) {
            // Entry and sign share a small widget that takes the entry's place in the layout;
            // r->widget remains the entry itself.
            field = new QWidget(this);
            auto* h = new QHBoxLayout(field);
            h->setContentsMargins(0, 0, 0, 0);
            r->widget->setParent(field);
            h->addWidget(r->widget);
            r->sign = new QLabel(QStringLiteral("%"), field);
            r->sign->setObjectName(name + QStringLiteral("SIGN"));
            h->addWidget(r->sign);
        }
        Place* at = nullptr;
        if (!group.isEmpty()) {
            auto found = places.find(group);
            if (found == places.end()) {
                // A group the layout does not list still gets its place: a plain widget with a
                // form, named after the group.
                const auto g = std::find_if(layout.groups.begin(), layout.groups.end(),
                                            [&](const window::Group& x) { return x.name == group; });
                Place p;
                QWidget* box = nullptr;
                if (g != layout.groups.end() && !g->caption.isEmpty())
                    box = new QGroupBox(g->caption, this);
                else
                    box = new QWidget(this);
                box->setObjectName(g == layout.groups.end() ? group : window::groupName(*g));
                if (g != layout.groups.end() && g->arrange == window::Group::Arrange::Grid) {
                    p.grid = new QGridLayout(box);
                    // At least 1, because a row's place is found by dividing by it.
                    p.perColumn = std::max(1, g->perColumn);
                } else {
                    p.form = new QFormLayout(box);
                }
                column->addWidget(box);
                found = places.emplace(group, p).first;
            }
            at = &found->second;
        }
        if (at && at->grid) {
            const int line = at->count % at->perColumn, col = (at->count / at->perColumn) * 2;
            ++at->count;
            if (r->prompt)
                at->grid->addWidget(r->prompt, line, col);
            at->grid->addWidget(field, line, col + 1);
        } else {
            QFormLayout* f = at ? at->form : plain;
            if (r->prompt)
                f->addRow(r->prompt, field);
            else
                f->addRow(field);
        }
        rows_.push_back(std::move(r));
    }
    return column;
}

SmallWindow::Row* SmallWindow::row(const QString& name) const
{
    // The first row of that name wins. Widgets added outside build have no row and give null.
    for (const auto& r : rows_)
        if (r->name == name)
            return r.get();
    return nullptr;
}

QWidget* SmallWindow::control(const QString& name) const
{
    const Row* r = row(name);
    return r ? r->widget : findChild<QWidget*>(name);
}

QString SmallWindow::text(const QString& name) const
{
    const Row* r = row(name);
    if (!r)
        return {};
    if (auto* drop = qobject_cast<QComboBox*>(r->widget))
        return drop->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(r->widget))
        return e->text();
    return {};
}

double SmallWindow::number(const QString& name) const
{
    const Row* r = row(name);
    // An unknown name, a control that is not a number and text that cannot be read all give 0, so
    // a 0 does not prove that one was entered.
    return r && r->number ? r->number->value().value_or(0) : 0;
}

bool SmallWindow::checked(const QString& name) const
{
    const Row* r = row(name);
    auto* box = r ? qobject_cast<QCheckBox*>(r->widget) : nullptr;
    return box && box->isChecked();
}

void SmallWindow::choose(const QString& name, const QString& item)
{
    const Row* r = row(name);
    if (auto* drop = r ? qobject_cast<QComboBox*>(r->widget) : nullptr) {
        // Blocked so that a choice made by code does not call onChange. findText gives -1 for an
        // unknown item, which clears the choice.
        const QSignalBlocker quiet(drop);
        drop->setCurrentIndex(drop->findText(item));
    }
}

void SmallWindow::setPicture(const QString& name, const QString& picture)
{
    Row* r = row(name);
    if (!r || !r->number)
        return;
    // Read under the old picture, before its entry goes; unreadable text turns into 0.
    const double v = r->number->value().value_or(0);
    auto* e = r->number->edit();
    r->number.reset();
    // The line edit's old validator still refers to the entry just freed, so the new entry, which
    // installs its own, has to come before the text changes.
    r->number = std::make_unique<NumberEntry>(e, picture);
    r->number->show(v);
}

void SmallWindow::apply(const window::ControlStates& states)
{
    for (const window::ControlState& s : states) {
        Row* r = row(s.name);
        QWidget* w = r ? r->widget : findChild<QWidget*>(s.name);
        if (!w)
            continue;
        // A row's prompt and sign follow it.
        auto each = [&](const auto& set) {
            set(w);
            if (r && r->prompt)
                set(r->prompt);
            if (r && r->sign)
                set(r->sign);
        };
        if (s.visible)
            each([&](QWidget* x) { x->setVisible(*s.visible); });
        if (s.enabled)
            each([&](QWidget* x) { x->setEnabled(*s.enabled); });
        // A control other than a line edit is disabled instead. Coming after enabled, this wins
        // for such a control when a state sets both.
        if (s.readOnly) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setReadOnly(*s.readOnly);
            else
                w->setEnabled(!*s.readOnly);
        }
        if (s.caption)
            window::setCaption(w, r ? r->prompt : nullptr, *s.caption);
    }
}

void SmallWindow::accept()
{
    // Enter gets here without the button, so a disabled Ok has to be checked here too.
    if (ok_ && !ok_->isEnabled())
        return;
    if (onOk && !onOk())
        return;
    finish(platform::RequestCompleted);
}

void SmallWindow::reject()
{
    if (onCancel)
        onCancel();
    finish(platform::RequestCancelled);
}

void SmallWindow::finish(int response)
{
    if (done_)
        return;
    // Set before close, so that closeEvent does not turn the response into a cancel.
    done_ = true;
    ctx_.GlobalResponse = response;
    leaveProcedure();
    close();
}

bool SmallWindow::eventFilter(QObject* o, QEvent* e)
{
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
        if (e->type() == QEvent::ContextMenu) {
            edit->setFocus();
            return shell::editPopupMenu(QString()) >= 0;
        }
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves through the entries that can be used; after the last it is Ok.
                bool after = false;
                for (const QPointer<QLineEdit>& next : entries_) {
                    // after turns true only past the edit that got the key, so that edit does not
                    // choose itself. With entries A, B and C and B disabled, Enter in A goes to C,
                    // and Enter in C falls through to accept.
                    if (after && next && next->isVisibleTo(this) && next->isEnabled()) {
                        next->setFocus();
                        return true;
                    }
                    after = after || next == edit;
                }
                accept();
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void SmallWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    Window::keyPressEvent(e);
}

void SmallWindow::closeEvent(QCloseEvent* e)
{
    // Closed by its frame: as Cancel.
    if (!done_) {
        // The same end as finish, but onCancel is not called; an owner that must tidy up here as
        // well needs the destroyed signal.
        done_ = true;
        ctx_.GlobalResponse = platform::RequestCancelled;
        leaveProcedure();
    }
    QWidget::closeEvent(e);
}

NumberEntry::NumberEntry(QLineEdit* edit, QString picture) : edit_(edit), picture_(std::move(picture))
{
    // The validator keeps this, so the entry must stay in place while the line edit is in use. The
    // text last shown is accepted as it stands, without asking the picture.
    edit_->setValidator(window::entryValidator(
        [this](const QString& text) {
            return text.trimmed() == shown_ ? QValidator::Acceptable : window::entryState(picture_, text);
        },
        edit_));
}

void NumberEntry::show(double v)
{
    value_ = v;
    // Kept before the text is set, so the validator already knows the new text.
    shown_ = picture_.trimmed().isEmpty() ? picture::plainText(v) : picture::format(picture_, v).trimmed();
    edit_->setText(shown_);
}

std::optional<double> NumberEntry::value() const
{
    const QString text = edit_->text();
    // Untouched text gives back the number itself, not a reading of it: if 12.345 is shown as
    // 12.35, the result is still 12.345. Changed text is read by the picture, and a fault gives
    // nothing.
    if (text.trimmed() == shown_)
        return value_;
    const picture::EntryReading read = picture::readEntry(picture_, text);
    return read.fault == picture::EntryFault::None ? read.value : std::nullopt;
}

QString NumberEntry::fault() const
{
    // Untouched text has no fault, in step with value.
    return edit_->text().trimmed() == shown_ ? QString() : window::entryFault({}, picture_, edit_->text());
}

} // namespace dialogs
