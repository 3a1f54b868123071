/*
 * Turns a layout's rows into Qt widgets and keeps each one tied to a field of the file's record
 * buffer. Building goes row by row: add() makes the widget and its Binding, place() puts it into
 * the current group, page or column, and load() shows the record's value. load() and store() are
 * the two directions of traffic between controls and buffer, and operatorChanged() joins them
 * round the form's own rule: store all, run changedControl(), load again. The flags loading_,
 * changing_ and done_ keep one pass from starting another. Numeric entries are judged as they are
 * typed, as they are left and as they are stored, through picture readings that the validator,
 * refuse() and store() share.
 */
#include "platform/window/Form.h"

// The building and binding of a form's controls: rows laid out, values
// shown through their pictures and read back, states applied.

#include "platform/files/Posting.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "platform/shell/Shell.h"
#include "platform/window/Captions.h"
#include "platform/window/ChildList.h"
#include "platform/window/DocumentLines.h"
#include "platform/window/FileDrop.h"
#include "platform/window/PagedList.h"
#include "platform/world/World.h"
#include <QApplication>
#include <QButtonGroup>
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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <stdexcept>

namespace window {

namespace {
// The width an entry takes for a text picture ("@s5": five characters).
int textWidth(const QString& pic)
{
    // Zero means no limit from the picture. "@s5b" gives 5, as the b is dropped before the digits
    // are read; a picture that does not begin with "@s", or has other text after it, gives 0.
    if (!pic.startsWith("@s", Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = pic.mid(2).remove(QChar('b'), Qt::CaseInsensitive).toInt(&ok);
    return ok ? n : 0;
}

// The characters an entry takes: no more than its picture shows or its field holds.
int entryLimit(const files::FieldDesc* desc, const QString& picture)
{
    // With a text field of width 20, "@s30" gives 20 and "@s5" gives 5. A ZText field keeps one
    // place back, so width 21 holds 20. Without a text field the picture alone decides, and 0
    // leaves the entry's length alone.
    const int shown = textWidth(picture);
    if (!desc || !desc->isText())
        return shown;
    const int held = desc->type == files::FieldType::ZText ? desc->width - 1 : desc->width;
    return shown > 0 ? std::min(shown, held) : held;
}

// The judge of an entry's typing, asked at each change.
class EntryValidator : public QValidator {
public:
    using Judge = std::function<State(const QString&)>;
    // The parent owns the validator, so what the judge captures must stay good as long as the
    // entry can still be typed in or set.
    EntryValidator(Judge judge, QObject* parent) : QValidator(parent), judge_(std::move(judge)) {}
    // The input is never altered and the cursor is ignored: the answer rests on the text alone.
    State validate(QString& input, int&) const override { return judge_(input); }

private:
    // Called on each validation, so it can read state that has changed since the validator was
    // made.
    Judge judge_;
};


// Whether anything chose where the focus goes while an entry's handlers ran:
// a window, a message or a form's own choice (hiding what has the focus moves
// it as Tab does).
class FocusWatch : public QObject {
public:
    // Set once and never cleared: a watch serves a single leaving.
    bool chosen = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) {
            // Tab and Backtab are the moves Qt makes by itself when the focused control is hidden
            // or disabled; another reason counts as a choice.
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            if (r != Qt::TabFocusReason && r != Qt::BacktabFocusReason)
                chosen = true;
        }
        // False lets the event go on to its receiver: the watch only looks.
        return false;
    }
};
} // namespace

// Takes off the validators whose judges point into this form and its bindings, so text that
// changes later no longer calls them. The cast leaves validators of other kinds in place.
void Form::unbindChecks()
{
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (dynamic_cast<const EntryValidator*>(e->validator()))
            e->setValidator(nullptr);
}

// Reads the view forward and pairs what the list shows with the value it stores. Nothing here sets
// where the view starts: it yields what next() gives, until the limit or the first status other
// than Ok. If either field is unknown the list is empty.
std::vector<DropItem> dropItemsFrom(files::View& view, const QString& shownField, const QString& valueField,
                                    std::size_t limit)
{
    std::vector<DropItem> out;
    const files::FieldDesc* shownDesc = view.table().field(shownField.toStdString());
    const files::FieldDesc* valueDesc = view.table().field(valueField.toStdString());
    if (!shownDesc || !valueDesc)
        return out;
    files::RecordPtr r = view.table().create();
    while (out.size() < limit && view.next(*r) == files::Status::Ok) {
        const files::Value shown = shownDesc->get(*r);
        // Text loses its padding and a number is shown plain, while the value itself is kept
        // exactly as the field gives it.
        out.push_back({shownDesc->isText() ? QString::fromStdString(files::toText(shown)).trimmed()
                                           : picture::plainText(files::toReal(shown)),
                       valueDesc->get(*r)});
    }
    return out;
}

// An explicit object name wins. Otherwise the caption's letters and digits are raised to capitals,
// so "&Bill To:" becomes "BILLTOGROUP"; a caption with neither falls back to the group's name,
// with no suffix.
QString groupName(const Group& g)
{
    if (!g.objectName.isEmpty())
        return g.objectName;
    QString name;
    for (const QChar ch : g.caption)
        if (ch.isLetterOrNumber())
            name += ch.toUpper();
    return name.isEmpty() ? g.name : name + QStringLiteral("GROUP");
}

// Drops everything up to the first colon: "CUS:Name" becomes "NAME". Without a colon indexOf()
// gives -1, so mid(0) keeps the whole field.
QString controlName(const QString& field)
{
    return field.mid(field.indexOf(QChar(':')) + 1).toUpper();
}

QString promptName(const QString& control)
{
    return control + QStringLiteral("PROMPT");
}

// Each text is both what is shown and what is stored, which suits a text field with a fixed list
// of words.
std::vector<DropItem> textItems(const QStringList& texts)
{
    std::vector<DropItem> out;
    for (const QString& t : texts)
        out.push_back({t, files::Value(t.toStdString())});
    return out;
}

namespace {
// A page's scroll area asks for the room its page needs; the form gives it
// less only when the frame has less.
class PageScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // QScrollArea's own hint is capped at a modest size, so a tall page would open already
    // scrolled. The width of a scroll bar is added so that a vertical bar, when it comes, does not
    // cover the page and call up a horizontal one.
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const QSize s = widget()->sizeHint();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return {s.width() + 2 * frameWidth() + bar, s.height() + 2 * frameWidth()};
    }
};

// A stored value and a drop item's, as the field compares them.
bool sameValue(const files::FieldDesc& d, const files::Value& a, const files::Value& b)
{
    // Text is compared trimmed and without regard to case, so a stored "net  " still finds the
    // item "Net". Numbers must be exactly equal.
    if (d.isText())
        return QString::fromStdString(files::toText(a))
                   .trimmed()
                   .compare(QString::fromStdString(files::toText(b)).trimmed(), Qt::CaseInsensitive) == 0;
    return files::toReal(a) == files::toReal(b);
}

// Strips the prefix as controlName() does but keeps the case, as the result is looked up in the
// file's table.
QString bareField(const QString& field)
{
    return field.mid(field.indexOf(QChar(':')) + 1);
}
} // namespace

// Guards the casts of the widget to QLineEdit: these are the three kinds add() builds as one.
bool Form::Binding::lineEdit() const
{
    return c.kind == Kind::Text || c.kind == Kind::Number || c.kind == Kind::Date;
}

// Says whether the text must read as a number, date or time. The field's type decides where there
// is one, whatever the control's kind; an entry of no field goes by its picture, and with no
// picture it takes free text.
bool Form::Binding::numeric() const
{
    if (!lineEdit())
        return false;
    if (desc)
        return !desc->isText();
    // A value of the form's own, shown through a number, date or time picture.
    const std::optional<picture::Picture> p = picture::Picture::cached(c.picture);
    return p && p->kind() != picture::Picture::Kind::String;
}

// The page's layout has a fixed shape that others rely on: build() takes the form layout at item
// 0, and startGroup() inserts its boxes just before the closing stretch.
QScrollArea* Form::scrolled(QWidget* parent)
{
    auto* scroll = new PageScroll(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* v = new QVBoxLayout(page);
    v->addLayout(new QFormLayout);
    v->addStretch();
    scroll->setWidget(page);
    return scroll;
}

// Makes the rows in order, opening a tab or a group when a row names a new one. Only the last name
// is compared, so the rows of a page or group must stand together: going back to an earlier name
// opens another tab or box. A row that names none stays where the row before it went.
void Form::build(const Layout& layout)
{
    // add() reads this to decide whether a control's changes run operatorChanged().
    building_ = true;
    pageList_ = layout.pages;
    // built_ gathers the rows, pages and groups of each call, while pageList_ holds those of the
    // latest.
    built_.pages.insert(built_.pages.end(), layout.pages.begin(), layout.pages.end());
    built_.groups.insert(built_.groups.end(), layout.groups.begin(), layout.groups.end());
    built_.rows.insert(built_.rows.end(), layout.rows.begin(), layout.rows.end());
    for (const Control& row : layout.rows) {
        if (!row.field.isEmpty() && !file_.table().field(bareField(row.field).toStdString()))
            // A row left unbound would show nothing and save nothing, with no word of it.
            throw std::invalid_argument("The form " + config_.procedure.toStdString() + " names a field its file " +
                                        file_.table().label() + " does not have: " + row.field.toStdString());
        if (!row.page.isEmpty() && row.page != pageName_) {
            // The tabs come with the first row that names a page; a null pages_ is how reveal()
            // knows there are none.
            if (!pages_) {
                pages_ = new QTabWidget(this);
                pages_->setObjectName("CurrentTab");
                // The cast needs the form's own layout to be a QVBoxLayout, and the index counts
                // on what already stands in it.
                static_cast<QVBoxLayout*>(this->layout())->insertWidget(2, pages_, 1);
                connect(pages_, &QTabWidget::currentChanged, this, &Form::marked);
            }
            QScrollArea* scroll = scrolled(pages_);
            pageAt_ = scroll->widget();
            QString tip;
            for (const Page& p : layout.pages)
                if (p.caption == row.page)
                    tip = p.tip;
            const int i = pages_->addTab(scroll, row.page);
            pages_->setTabToolTip(i, tip);
            pageName_ = row.page;
            // A new page starts outside any group, so its rows go to its own form layout until one
            // names a group. Clearing the name also lets a group called the same as the last
            // page's open afresh here.
            groupName_.clear();
            groupAt_ = static_cast<QFormLayout*>(pageAt_->layout()->itemAt(0)->layout());
            groupBox_ = nullptr;
            rowAt_ = nullptr;
            gridAt_ = nullptr;
        }
        if (!row.group.isEmpty() && row.group != groupName_)
            startGroup(layout, row.group);
        add(row);
    }
    building_ = false;
    marked(0);
    loadEntries();
}

// Opens a box for the rows that follow and leaves exactly one of groupAt_, rowAt_ and gridAt_ set,
// which is how place() knows the arrangement.
void Form::startGroup(const Layout& layout, const QString& group)
{
    // Used as it stands when the layout declares no such group. If it is declared twice, the last
    // declaration wins.
    Group g{group, group};
    for (const Group& declared : layout.groups)
        if (declared.name == group)
            g = declared;
    const QString name = groupName(g);
    QWidget* parent = pageAt_ ? pageAt_ : column_;
    QWidget* box = g.caption.isEmpty() ? new QWidget(parent) : new QGroupBox(g.caption, parent);
    box->setObjectName(name);
    groupAt_ = nullptr;
    rowAt_ = nullptr;
    gridAt_ = nullptr;
    gridCount_ = 0;
    // place() divides by this, so it must be at least 1.
    gridPerColumn_ = std::max(1, g.perColumn);
    switch (g.arrange) {
    case Group::Arrange::Column:
        groupAt_ = new QFormLayout(box);
        break;
    case Group::Arrange::Row:
        rowAt_ = new QHBoxLayout(box);
        // The stretch keeps the controls to the left; place() inserts before it.
        rowAt_->addStretch();
        break;
    case Group::Arrange::Grid:
        gridAt_ = new QGridLayout(box);
        break;
    }
    // A box without a caption only arranges, so it adds no margin and its rows stay in line with
    // those around it.
    if (g.caption.isEmpty())
        box->layout()->setContentsMargins(0, 0, 0, 0);
    auto* v = static_cast<QVBoxLayout*>(parent->layout());
    // Before the parent's last item, so groups follow one another from the top and the closing
    // stretch stays last.
    v->insertWidget(v->count() - 1, box);
    groupBox_ = box;
    groupName_ = group;
}

// Makes the widget for one control, ties it to its field and shows the stored value. The order
// matters: signals are connected, the object is named, the binding joins the list, place() sets
// the widget in its layout, and only then is it loaded and closed if the form is only viewed. The
// widget returned is the control itself, not its surrounding box, so callers can cast it by kind.
QWidget* Form::add(const Control& c)
{
    // Held on the heap so that pointers to it, such as those the validator and refuse() keep, stay
    // good while bindings_ grows.
    auto b = std::make_unique<Binding>();
    b->c = c;
    b->name = c.name.isEmpty() ? controlName(c.field) : c.name;
    if (!c.field.isEmpty())
        b->desc = file_.table().field(bareField(c.field).toStdString());
    QWidget* parent = groupBox_ ? groupBox_ : pageAt_ ? pageAt_ : column_;
    // Captured by value: the lambdas outlive this call.
    const QString name = b->name;
    // Only the rows of a control table run the form's rules on each change;
    // a form adding its own entries handles their signals itself.
    const bool tabled = building_;
    auto changed = [this, name, tabled] {
        if (tabled)
            operatorChanged(name);
    };
    switch (c.kind) {
    case Kind::Text:
    case Kind::Number:
    case Kind::Date: {
        auto* e = new QLineEdit(parent);
        if (const int n = entryLimit(b->desc, c.picture); n > 0)
            e->setMaxLength(n);
        if (c.flags & flag::Password)
            e->setEchoMode(QLineEdit::Password);
        Binding* bound = b.get();
        // The picture is read from the binding at each change, so setPicture() takes effect
        // without a new validator. Text equal to what load() showed is accepted unread, so a
        // stored value its picture could not read back does not lock the entry.
        e->setValidator(entryValidator(
            [this, bound](const QString& text) {
                if (!bound->numeric() || text == bound->shown)
                    return QValidator::Acceptable;
                const QValidator::State s = entryState(bound->c.picture, text);
                if (s == QValidator::Invalid)
                    keyRefused(*bound, text);
                return s;
            },
            e));
        e->installEventFilter(this);
        // Qt sends this only when the validator finds the text acceptable, so a half-typed number
        // does not run the rules from here.
        connect(e, &QLineEdit::editingFinished, this, changed);
        b->widget = e;
        break;
    }
    case Kind::Check: {
        auto* box = new QCheckBox(c.prompt, parent);
        connect(box, &QCheckBox::toggled, this, changed);
        b->widget = box;
        break;
    }
    case Kind::Choice: {
        auto* drop = new QComboBox(parent);
        // Filled before the signal is connected, since the first item added becomes the current
        // one and would count as a change.
        for (const DropItem& i : c.items)
            drop->addItem(i.text);
        connect(drop, &QComboBox::currentIndexChanged, this, changed);
        if (c.flags & flag::Editable) {
            drop->setEditable(true);
            // Typed text is never added as an item, so the list's indexes keep matching c.items.
            drop->setInsertPolicy(QComboBox::NoInsert);
            connect(drop->lineEdit(), &QLineEdit::editingFinished, this, changed);
        }
        b->widget = drop;
        break;
    }
    case Kind::Radio: {
        auto* row = new QWidget(parent);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        b->radios = new QButtonGroup(row);
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            auto* r = new QRadioButton(c.items[i].text, row);
            r->setObjectName(name + QString::number(i + 1));
            // The id is the item's index, which load() compares and store() uses to find the
            // value.
            b->radios->addButton(r, int(i));
            h->addWidget(r);
        }
        h->addStretch();
        // Moving the choice toggles two buttons, one off and one on; only the second counts, so
        // the rules run once.
        connect(b->radios, &QButtonGroup::idToggled, this, [changed](int, bool on) {
            if (on)
                changed();
        });
        b->widget = row;
        break;
    }
    case Kind::Drop: {
        // The source's file and key are dereferenced here and must be set.
        const DropSource& s = c.source;
        auto* drop = new FileDrop(s.file->connection(), s.file->table(), *s.key, s.field,
                                  (c.flags & flag::Editable) != 0, parent, s.beside);
        if (drop->lineEdit() && b->desc && b->desc->isText())
            drop->lineEdit()->setMaxLength(b->desc->width);
        if (!s.within.empty())
            drop->setRange(s.within);
        if (!s.form.isEmpty()) {
            // Only the first value of the range is handed on, under the name the source gives;
            // without a name or a range the form gets nothing.
            platform::Parameters handed;
            if (!s.handedAs.isEmpty() && !s.within.empty())
                handed.insert(s.handedAs, QString::fromStdString(files::toText(s.within.front())));
            drop->offerThrough(ctx_, *s.file, s.form, handed);
        }
        // Sent for the operator's choice only, not when setValue() or another call moves the
        // index.
        connect(drop, &QComboBox::activated, this, changed);
        if (drop->lineEdit())
            connect(drop->lineEdit(), &QLineEdit::editingFinished, this, [drop, changed] {
                // While the drop is offering, losing the focus is not yet a change.
                if (!drop->offering())
                    changed();
            });
        connect(drop, &FileDrop::settled, this, changed);
        b->widget = drop;
        break;
    }
    case Kind::Memo: {
        auto* e = new QPlainTextEdit(parent);
        // Tab moves on to the next control instead of going into the text.
        e->setTabChangesFocus(true);
        // A growing memo starts at twelve lines and may take more; the others stay within 60
        // pixels.
        if (c.flags & flag::Grow)
            e->setMinimumHeight(e->fontMetrics().lineSpacing() * 12);
        else
            e->setMaximumHeight(60);
        b->widget = e;
        break;
    }
    case Kind::Display:
        b->widget = new QLabel((c.flags & flag::Caption) ? c.prompt : QString(), parent);
        break;
    case Kind::Button:
        b->widget = new QPushButton(c.prompt, parent);
        // In a dialog, Enter presses an auto-default button; without this, Enter in an entry could
        // press this one.
        static_cast<QPushButton*>(b->widget)->setAutoDefault(false);
        break;
    case Kind::Lines: {
        auto* lines = new DocumentLines(ctx_, errors_, *c.lines, parent);
        // A line's form works on the record as the entries leave it.
        lines->beforeAction = [this] { storeEntries(); };
        // Runs the form's rule without storing the entries first, then reloads only the figures,
        // so text being typed elsewhere is left alone.
        connect(lines, &DocumentLines::summed, this, [this, name] {
            if (done_)
                return;
            changedControl(name);
            loadFigures();
        });
        b->widget = lines;
        break;
    }
    case Kind::Children: {
        auto* children = new ChildList(ctx_, *c.children, parent);
        // A child's form works on the record as the entries leave it.
        children->beforeAction = [this] { return storeEntries(); };
        b->widget = children;
        break;
    }
    }
    b->widget->setObjectName(name);
    // The control's name goes to the list inside, so a search by name finds the list, and the box
    // around it gets the suffix.
    if (c.kind == Kind::Children) {
        b->widget->setObjectName(name + QStringLiteral("BOX"));
        static_cast<ChildList*>(b->widget)->list()->setObjectName(name);
    }
    if (!c.tip.isEmpty())
        b->widget->setToolTip(c.tip);
    bindings_.push_back(std::move(b));
    Binding& bound = *bindings_.back();
    QWidget* w = place(bound);
    // A control with no field is required under its own name.
    if (c.flags & flag::Required)
        require(c.field.isEmpty() ? name : c.field);
    load(bound);
    // Goes over all the bindings each time, so an entry added to a form already in view mode is
    // closed as well. It also sets their read-only and enabled states anew, so states given by
    // apply() must come after the last add().
    closeForView();
    return w;
}

// Adds the surrounding box, the sign and the prompt where the control calls for them, then puts
// them into whichever layout is current: row, grid, or the form layout of the group, page or
// column.
QWidget* Form::place(Binding& b)
{
    // A check box and a button carry their text themselves, and a caption label is its own text,
    // so a second label would repeat it.
    const bool prompted = b.c.kind != Kind::Check && b.c.kind != Kind::Button && b.c.kind != Kind::Lines &&
                          b.c.kind != Kind::Children && !(b.c.flags & flag::Caption);
    QWidget* field = b.widget;
    // A row that keeps its place holds its control in a box that stays: the
    // form layout closes up the rows of hidden controls whatever their policy.
    if (b.c.flags & (flag::Sign | flag::KeepPlace)) {
        b.row = new QWidget(b.widget->parentWidget());
        auto* h = new QHBoxLayout(b.row);
        h->setContentsMargins(0, 0, 0, 0);
        // The widget moves into the box, and from here on the box is what the layouts receive.
        b.widget->setParent(b.row);
        h->addWidget(b.widget);
        if (b.c.flags & flag::Sign) {
            b.sign = new QLabel(QStringLiteral("%"), b.row);
            b.sign->setObjectName(b.name + QStringLiteral("SIGN"));
            h->addWidget(b.sign);
        }
        field = b.row;
    }
    if (prompted) {
        b.prompt = new QLabel(b.c.prompt, field->parentWidget());
        b.prompt->setObjectName(promptName(b.name));
        // A mnemonic in the prompt, such as "&Rate", then moves the focus to the control.
        b.prompt->setBuddy(b.widget);
    }
    if (rowAt_) {
        const int at = rowAt_->count() - 1; // before the closing stretch
        if (b.prompt)
            rowAt_->insertWidget(at, b.prompt);
        rowAt_->insertWidget(b.prompt ? at + 1 : at, field);
    } else if (gridAt_) {
        // The grid fills downwards, each column being a pair of prompt and field. With three to a
        // column, the fifth control (gridCount_ 4) gets row 1 and column 2, so its prompt is in
        // column 2 and its field in column 3.
        const int row = gridCount_ % gridPerColumn_, column = (gridCount_ / gridPerColumn_) * 2;
        ++gridCount_;
        if (b.prompt)
            gridAt_->addWidget(b.prompt, row, column);
        // Figures in a grid line up on the right.
        if (auto* l = qobject_cast<QLabel*>(b.widget))
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridAt_->addWidget(field, row, column + 1);
    } else {
        QFormLayout* f = groupAt_ ? groupAt_ : fields_;
        if (f == fields_)
            columnScroll_->show();
        if (b.prompt)
            f->addRow(b.prompt, field);
        else
            f->addRow(field);
    }
    // The box stays visible when apply() hides the control, but its layout would still give up the
    // space; retaining the size keeps the gap open.
    if (b.c.flags & flag::KeepPlace) {
        QSizePolicy p = b.widget->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        b.widget->setSizePolicy(p);
    }
    return b.widget;
}

// Called outside build(), the entry does not run operatorChanged(). Kind Text does not stop a
// number: the field's type still makes numeric() true.
QLineEdit* Form::addEntry(const QString& prompt, const QString& field, const QString& picture)
{
    return static_cast<QLineEdit*>(add({{}, {}, Kind::Text, field, prompt, picture}));
}

QLineEdit* Form::entry(const QString& field) const
{
    const Binding* b = binding(field);
    return b && b->lineEdit() ? static_cast<QLineEdit*>(b->widget) : nullptr;
}

// Goes by kinds of control and leaves plain containers alone, as disabling a parent of Cancel
// would disable Cancel with it.
void Form::closeAllButCancel()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == cancel_)
            continue;
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<PagedList*>(w))
            w->setEnabled(false);
    }
}

QWidget* Form::control(const QString& fieldOrName) const
{
    // Bindings come first, so a field name works as well as an object name; what has no binding,
    // such as a group box, is found by its object name. A null name would match just any child,
    // hence the test for an empty one.
    if (const Binding* b = binding(fieldOrName))
        return b->widget;
    return fieldOrName.isEmpty() ? nullptr : findChild<QWidget*>(fieldOrName);
}

// Changes how an entry is shown without losing what was typed. An untouched entry is loaded afresh
// from the record; typed text that reads under the old picture and fits the new one is put in the
// new form; other text stays.
void Form::setPicture(const QString& field, const QString& picture)
{
    Binding* b = binding(field);
    if (!b || !b->lineEdit())
        return;
    if (picture == b->c.picture)
        return;
    auto* e = static_cast<QLineEdit*>(b->widget);
    // What was typed under the old picture is read with it first; what it
    // cannot take stays as typed, to be refused as the entry is left.
    std::optional<double> typed;
    if (b->desc && !b->desc->isText()) {
        const picture::EntryReading read = picture::readEntry(b->c.picture, e->text());
        const std::optional<picture::Picture> next = picture::Picture::cached(picture);
        if (read.fault == picture::EntryFault::None && (!next || next->shows(*read.value)))
            typed = read.value;
    }
    // Taken before the picture changes, against the text load() last showed.
    const bool untouched = e->text() == b->shown;
    b->c.picture = picture;
    if (const int n = entryLimit(b->desc, picture); n > 0)
        e->setMaxLength(n);
    // Loading from the record brings back digits the old picture hid: 12.345 shown as 12.35
    // becomes 12.345 under a picture with three decimals, where rereading the text would give
    // 12.350.
    if (untouched && b->desc)
        load(*b);
    else if (typed)
        e->setText(picture.isEmpty() ? picture::plainText(*typed) : picture::format(picture, *typed).trimmed());
}

QLabel* Form::prompt(const QString& field) const
{
    const Binding* b = binding(field);
    return b ? b->prompt : nullptr;
}

void Form::setPromptVisible(const QString& field, bool on)
{
    if (QLabel* l = prompt(field))
        l->setVisible(on);
}

// A field matches without its prefix and in any case, a control's own name only exactly as
// written; the first match wins. The result is null when nothing matches, and callers test for it.
Form::Binding* Form::binding(const QString& fieldOrName)
{
    const QString bare = bareField(fieldOrName);
    for (auto& b : bindings_) {
        const QString f = bareField(b->c.field);
        // Controls of no field are passed over here, or each would match an empty name.
        if ((!f.isEmpty() && f.compare(bare, Qt::CaseInsensitive) == 0) || b->name == fieldOrName)
            return b.get();
    }
    return nullptr;
}

const Form::Binding* Form::binding(const QString& fieldOrName) const
{
    // The other overload changes nothing itself; only its return type is not const.
    return const_cast<Form*>(this)->binding(fieldOrName);
}

QCheckBox* Form::addCheckBox(const QString& text, const QString& field)
{
    return static_cast<QCheckBox*>(add({{}, {}, Kind::Check, field, text}));
}

QComboBox* Form::addDropList(const QString& promptText, const QString& field, std::vector<DropItem> items)
{
    Control c{{}, {}, Kind::Choice, field, promptText};
    c.items = std::move(items);
    return static_cast<QComboBox*>(add(c));
}

// Replaces the fixed items of a Choice and selects again the one the record holds. Other kinds are
// left untouched.
void Form::setDropItems(const QString& field, std::vector<DropItem> items)
{
    Binding* b = binding(field);
    if (!b || b->c.kind != Kind::Choice)
        return;
    auto* drop = static_cast<QComboBox*>(b->widget);
    {
        // Clearing and refilling moves the current index, which would otherwise run the rules with
        // a value nobody chose.
        const QSignalBlocker quiet(drop);
        drop->clear();
        for (const DropItem& i : items)
            drop->addItem(i.text);
    }
    // The widget's list and c.items must change together, as an index in one is used in the other.
    b->c.items = std::move(items);
    load(*b);
}

QCheckBox* Form::checkBox(const QString& field) const
{
    const Binding* b = binding(field);
    return b && b->c.kind == Kind::Check ? static_cast<QCheckBox*>(b->widget) : nullptr;
}

QComboBox* Form::dropList(const QString& field) const
{
    const Binding* b = binding(field);
    // FileDrop is handed out as the QComboBox it derives from.
    return b && (b->c.kind == Kind::Choice || b->c.kind == Kind::Drop) ? static_cast<QComboBox*>(b->widget) : nullptr;
}

DocumentLines* Form::lines() const
{
    for (const auto& b : bindings_)
        if (b->c.kind == Kind::Lines)
            return static_cast<DocumentLines*>(b->widget);
    return nullptr;
}

// Writes to the label only, not to the record. A display tied to a field is overwritten at the
// next load; one of no field keeps the value, as load() passes it by.
void Form::showValue(const QString& name, double value)
{
    Binding* b = binding(name);
    if (!b || b->c.kind != Kind::Display)
        return;
    static_cast<QLabel*>(b->widget)->setText(b->c.picture.isEmpty() ? picture::plainText(value)
                                                                     : picture::format(b->c.picture, value).trimmed());
}

void Form::loadFigures()
{
    for (auto& b : bindings_)
        if (b->c.kind == Kind::Display)
            load(*b);
}

// Needs a bound field: b.desc is used without a test, and load() makes that test before calling.
void Form::showEntry(Binding& b, const files::Value& v)
{
    auto* e = static_cast<QLineEdit*>(b.widget);
    if (b.desc->isText())
        e->setText(QString::fromStdString(files::toText(v)));
    else
        e->setText(b.c.picture.isEmpty() ? picture::plainText(files::toReal(v))
                                         : picture::format(b.c.picture, files::toReal(v)).trimmed());
    // A text longer than the entry shows from its start, not its end.
    if (!e->hasFocus())
        e->setCursorPosition(0);
}

// Shows the record's value in one control. Anything tied to no field is left as it is, except a
// list of children, which has no value here and follows the record by itself.
void Form::load(Binding& b)
{
    if (b.c.kind == Kind::Children) {
        static_cast<ChildList*>(b.widget)->follow();
        return;
    }
    if (!b.desc)
        return;
    const files::Value v = b.desc->get(file_.buffer());
    // Loading is not a change the form's own handlers should see.
    const bool was = loading_;
    loading_ = true;
    const QSignalBlocker quiet(b.widget);
    switch (b.c.kind) {
    case Kind::Text:
    case Kind::Number:
    case Kind::Date:
        showEntry(b, v);
        // Read back from the widget, not taken from the formatted text, as the entry's length
        // limit may have cut it. store() compares against this to tell whether the entry was
        // touched.
        b.shown = static_cast<QLineEdit*>(b.widget)->text();
        break;
    case Kind::Check:
        // A box over a text field holds its mark (items[0]) when checked, blank when not.
        static_cast<QCheckBox*>(b.widget)->setChecked(b.c.items.empty() ? files::toReal(v) != 0
                                                                         : sameValue(*b.desc, v, b.c.items[0].value));
        break;
    case Kind::Choice:
    case Kind::Radio: {
        // The first item that matches is chosen; -1 means the stored value is not in the list.
        int at = -1;
        for (std::size_t i = 0; i < b.c.items.size() && at < 0; ++i)
            if (sameValue(*b.desc, v, b.c.items[i].value))
                at = int(i);
        if (b.radios) {
            const QSignalBlocker q(b.radios);
            // An exclusive group refuses to uncheck its last button, so a value outside the list
            // could not be shown as no choice.
            b.radios->setExclusive(false);
            for (QAbstractButton* r : b.radios->buttons())
                r->setChecked(b.radios->id(r) == at);
            b.radios->setExclusive(true);
        } else {
            auto* drop = static_cast<QComboBox*>(b.widget);
            drop->setCurrentIndex(at);
            // An editable box can still show a value that is not one of its items.
            if (at < 0 && drop->isEditable())
                drop->setEditText(QString::fromStdString(files::toText(v)).trimmed());
        }
        break;
    }
    case Kind::Drop:
        static_cast<FileDrop*>(b.widget)->setValue(QString::fromStdString(files::toText(v)));
        break;
    case Kind::Memo: {
        QString text = QString::fromStdString(files::toText(v));
        if (b.c.flags & flag::CrLf)
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        static_cast<QPlainTextEdit*>(b.widget)->setPlainText(text);
        break;
    }
    case Kind::Display:
        if (b.desc->isText())
            static_cast<QLabel*>(b.widget)->setText(QString::fromStdString(files::toText(v)));
        else
            static_cast<QLabel*>(b.widget)->setText(b.c.picture.isEmpty()
                                                        ? picture::plainText(files::toReal(v))
                                                        : picture::format(b.c.picture, files::toReal(v)).trimmed());
        break;
    case Kind::Button:
    case Kind::Lines:
    case Kind::Children:
        break;
    }
    loading_ = was;
}

// Moves one control's value into the record buffer. It returns false only for a numeric entry
// whose text does not read, and then the buffer keeps its old value for that field.
bool Form::store(Binding& b, bool report)
{
    // Reached from the line-edit branches only, which is what makes the cast hold. Without report,
    // the false result is all the caller gets.
    auto refused = [&](const QString& fault) {
        // An entry refused as it was left says so once, in its own message.
        if (report && &b != refusing_) {
            errors_.show(fault, errors::caption::Whoops);
            auto* e = static_cast<QLineEdit*>(b.widget);
            reveal(e);
            e->setFocus();
            e->selectAll();
        }
        return false;
    };
    if (!b.desc) {
        // An entry of no field is checked like the others but written nowhere; the form reads it
        // itself.
        if (b.numeric()) {
            if (const QString fault = entryFault(b, static_cast<QLineEdit*>(b.widget)->text()); !fault.isEmpty())
                return refused(fault);
        }
        return true;
    }
    files::Record& r = file_.buffer();
    switch (b.c.kind) {
    case Kind::Text:
    case Kind::Number:
    case Kind::Date: {
        auto* e = static_cast<QLineEdit*>(b.widget);
        const QString text = e->text();
        if (b.desc->isText()) {
            b.desc->set(r, files::Value(text.toStdString()));
            break;
        }
        // Untouched, a number keeps its value: opening and saving rounds nothing.
        if (text == b.shown)
            break;
        if (const QString fault = entryFault(b, text); !fault.isEmpty())
            return refused(fault);
        // A reading with neither fault nor value stores 0.
        b.desc->set(r, files::Value(picture::readEntry(b.c.picture, text).value.value_or(0)));
        break;
    }
    case Kind::Check:
        if (!b.c.items.empty())
            b.desc->set(r, static_cast<QCheckBox*>(b.widget)->isChecked() ? b.c.items[0].value
                                                                           : files::Value(std::string()));
        else
            b.desc->set(r, files::Value(std::int64_t(static_cast<QCheckBox*>(b.widget)->isChecked() ? 1 : 0)));
        break;
    case Kind::Choice:
    case Kind::Radio: {
        // Nothing chosen: a stored value outside the list stays as it is.
        const int at = b.radios ? b.radios->checkedId() : static_cast<QComboBox*>(b.widget)->currentIndex();
        // The text is written whether it was picked or typed, so for an editable box the index
        // plays no part.
        if (auto* drop = b.radios ? nullptr : static_cast<QComboBox*>(b.widget); drop && drop->isEditable()) {
            // What the combination box shows: a choice, or the text typed over it.
            b.desc->set(r, files::Value(drop->currentText().trimmed().toStdString()));
        } else if (at >= 0 && std::size_t(at) < b.c.items.size())
            b.desc->set(r, b.c.items[std::size_t(at)].value);
        break;
    }
    case Kind::Drop: {
        // As a drop list of fixed items: nothing chosen keeps a stored value the file no longer holds.
        auto* drop = static_cast<FileDrop*>(b.widget);
        if (drop->isEditable() || drop->currentIndex() >= 0)
            b.desc->set(r, files::Value(drop->value().toStdString()));
        break;
    }
    case Kind::Memo: {
        QString text = static_cast<QPlainTextEdit*>(b.widget)->toPlainText();
        // Bare line ends are made first, so a pair already there is not doubled: "a\r\nb" comes
        // out the same, not as "a\r\r\nb".
        if (b.c.flags & flag::CrLf)
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\n'), QStringLiteral("\r\n"));
        b.desc->set(r, files::Value(text.toStdString()));
        break;
    }
    case Kind::Display:
    case Kind::Button:
    case Kind::Lines:
    case Kind::Children:
        break;
    }
    return true;
}

// An empty string means no fault. Text that is not numeric, or still as load() showed it, has
// none.
QString Form::entryFault(const Binding& b, const QString& text) const
{
    if (!b.numeric() || text == b.shown)
        return {};
    // The label's present text is used where there is one, since apply() may have changed the
    // caption. The qualifier is needed because this member hides the free function of the same
    // name.
    return window::entryFault(b.prompt ? b.prompt->text() : b.c.prompt, b.c.picture, text);
}

// Invalid makes the entry reject the keystroke; Intermediate lets typing go on although the text
// does not read yet; Acceptable means it reads as it stands.
QValidator::State entryState(const QString& picture, const QString& text)
{
    if (!picture::mayType(picture, text))
        return QValidator::Invalid;
    return picture::readEntry(picture, text).fault == picture::EntryFault::None ? QValidator::Acceptable
                                                                                 : QValidator::Intermediate;
}

QValidator* entryValidator(std::function<QValidator::State(const QString&)> judge, QObject* parent)
{
    return new EntryValidator(std::move(judge), parent);
}

// Puts the fault of a reading into words, with an example in the entry's own picture where it can;
// an empty result means the text reads.
QString entryFault(const QString& prompt, const QString& picture, const QString& text)
{
    const picture::EntryReading read = picture::readEntry(picture, text);
    if (read.fault == picture::EntryFault::None)
        return {};
    // The prompt becomes a name for the message: "&Rate : " turns into "Rate". The second trim
    // takes the space that stood before the colon.
    QString what = prompt;
    what.remove(QChar('&'));
    what = what.trimmed();
    while (what.endsWith(QChar(':')))
        what.chop(1);
    what = what.trimmed();
    if (what.isEmpty())
        what = Form::tr("This entry");
    const QString typed = text.trimmed();
    const std::optional<picture::Picture> pic = picture::Picture::cached(picture);
    // No picture, or one that does not parse, ends in the plain message about numbers.
    const picture::Picture::Kind kind = pic ? pic->kind() : picture::Picture::Kind::String;
    switch (read.fault) {
    // With 7.5 typed and three decimals in the picture, 7.5 / 100 gives 0.075, so the message says
    // to enter 0.075 for 7.5%.
    case picture::EntryFault::Fraction:
        return Form::tr("%1 is a fraction: for %2% enter %3.")
            .arg(what, picture::plainText(*read.value),
                 picture::plainText(picture::round(*read.value / 100, pic->decimals())));
    case picture::EntryFault::TooWide:
        return Form::tr("%1 cannot hold %2: it is too large for this entry.").arg(what, typed);
    default:
        break;
    }
    // The other faults are worded by what the picture expects. Each arg() call fills its places in
    // one pass, so a "%1" in the typed text is not taken for a place.
    switch (kind) {
    case picture::Picture::Kind::Date:
        return Form::tr("\"%1\" is not a date. %2 takes a date such as %3.")
            .arg(typed, what, pic->format(picture::fromQDate(QDate::currentDate())).trimmed());
    case picture::Picture::Kind::Time:
        return Form::tr("\"%1\" is not a time. %2 takes a time such as %3.")
            .arg(typed, what, pic->format(picture::time(9, 30)).trimmed());
    case picture::Picture::Kind::Pattern:
        return Form::tr("%1 takes the digits of %2; \"%3\" does not fit.").arg(what, pic->format(0.0), typed);
    default:
        return Form::tr("%1 takes a number; \"%2\" is not one.").arg(what, typed);
    }
}

// Explains why a keystroke was turned down, without taking the focus.
void Form::keyRefused(Binding& b, const QString& text)
{
    auto* e = static_cast<QLineEdit*>(b.widget);
    // The validator also runs when the program sets the text; only an entry being typed in gets a
    // note.
    if (!e->hasFocus() || e->isReadOnly())
        return;
    QString why = entryFault(b, text);
    // A text can be barred from typing although readEntry() finds no fault in it; it still gets a
    // reason.
    if (why.isEmpty())
        why = tr("%1 cannot take \"%2\".").arg(b.c.prompt.isEmpty() ? tr("This entry") : b.c.prompt, text);
    // A word where the key went, and in the status bar: no box for a key.
    QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())), why, e);
    // The status bar is reached through the runtime, which is asked only while there is a current
    // World.
    if (platform::World::currentOrNull())
        runtime::Runtime::get().statusNote(why);
    emit entryNote(why);
}

// Brings the focus back to an entry that does not read and puts off the message to the next turn
// of the event loop. Until then refusing_ names the entry, and store() rejects it without a
// message of its own.
void Form::refuse(Binding& b)
{
    auto* e = static_cast<QLineEdit*>(b.widget);
    reveal(e);
    {
        // Where the focus was going it only passed: nothing was edited there.
        const QSignalBlocker quiet(QApplication::focusWidget());
        e->setFocus(Qt::OtherFocusReason);
    }
    // A second refusal before the timer fires takes the focus back again but starts no second
    // message.
    if (refusing_ == &b)
        return;
    refusing_ = &b;
    // Said once the focus has settled, so a click that went on (to OK, say) adds no second message.
    QPointer<QLineEdit> guard(e);
    // With the form as its context, the timer's call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this, guard, bound = &b] {
        if (refusing_ == bound)
            refusing_ = nullptr;
        if (!guard || done_)
            return;
        // Judged again, as the text may have been changed or loaded anew in the meantime.
        const QString fault = entryFault(*bound, guard->text());
        if (fault.isEmpty())
            return;
        errors_.show(fault, errors::caption::Whoops);
        reveal(guard);
        guard->setFocus(Qt::OtherFocusReason);
        guard->selectAll();
    });
}

// Lets an entry finish its leaving and run the form's handlers, then sends the focus on to where
// it was going unless something chose another place.
void Form::leave(QLineEdit* edit, QEvent* e, QWidget* landing, Qt::FocusReason reason)
{
    // The handlers may close the form or delete the target; these pointers turn null when that
    // happens.
    QPointer<QWidget> target(landing);
    QPointer<Form> self(this);
    FocusWatch watch;
    qApp->installEventFilter(&watch);
    // The entry's own leaving: its editing finished, the form's handlers run.
    static_cast<QObject*>(edit)->event(e);
    qApp->removeEventFilter(&watch);
    // self comes first: done_ is a member and cannot be read once the form is gone.
    if (!self || done_ || watch.chosen || !target)
        return;
    QWidget* now = QApplication::focusWidget();
    if (now == target || !isAncestorOf(target) || !target->isVisible() || !target->isEnabled() ||
        target->focusPolicy() == Qt::NoFocus)
        return;
    // The focus only passed through where it stands now: nothing was edited there.
    restoring_ = true;
    {
        // Moving the focus makes the control that has it lose it at once, which would send its
        // editingFinished.
        const QSignalBlocker quiet(now);
        target->setFocus(reason);
    }
    restoring_ = false;
}

// Text controls become read-only, not disabled, so their contents can still be selected and
// copied. The ReadOnly flag counts only for these; the other kinds go by viewOnly() alone.
void Form::closeForView()
{
    for (auto& b : bindings_) {
        const bool fixed = viewOnly() || (b->c.flags & flag::ReadOnly);
        if (b->lineEdit())
            static_cast<QLineEdit*>(b->widget)->setReadOnly(fixed);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(b->widget))
            m->setReadOnly(fixed);
        else if (b->c.kind == Kind::Lines)
            // Viewed, the lines still scroll: only their form is never called.
            static_cast<DocumentLines*>(b->widget)->setViewOnly(viewOnly());
        else if (b->c.kind == Kind::Children)
            static_cast<ChildList*>(b->widget)->setViewOnly(viewOnly());
        else if (b->c.kind != Kind::Display)
            b->widget->setEnabled(!viewOnly());
    }
}

// Each part of a state is optional, and one left unset changes nothing. Names that match no
// control or child widget are passed over.
void Form::apply(const ControlStates& states)
{
    for (const ControlState& s : states) {
        Binding* b = binding(s.name);
        QWidget* w = b ? b->widget : findChild<QWidget*>(s.name);
        if (!w)
            continue;
        if (s.visible) {
            // Hides the box with its sign. A box that keeps its place stays, and only the control
            // inside it disappears.
            if (b && b->row && !(b->c.flags & flag::KeepPlace))
                b->row->setVisible(*s.visible);
            w->setVisible(*s.visible);
            if (b && b->prompt)
                b->prompt->setVisible(*s.visible);
        }
        if (s.enabled) {
            // A view opens nothing but its entries, which stay read-only, and
            // its lists of children, which scroll with their buttons off.
            const bool typed = b && (b->lineEdit() || b->c.kind == Kind::Memo || b->c.kind == Kind::Children);
            w->setEnabled(*s.enabled && (typed || !viewOnly()));
            if (b && b->prompt)
                b->prompt->setEnabled(*s.enabled);
            if (b && b->sign)
                b->sign->setEnabled(*s.enabled);
        }
        // Comes after the enabled part, so for controls other than text it has the last word:
        // enabled and read-only together leave a check box disabled.
        if (s.readOnly) {
            const bool fixed = *s.readOnly || viewOnly();
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setReadOnly(fixed);
            else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
                m->setReadOnly(fixed);
            else
                w->setEnabled(!fixed);
        }
        if (s.caption)
            setCaption(w, b ? b->prompt : nullptr, *s.caption);
    }
}

// A control with a prompt is captioned there, and its own contents stay. QAbstractButton covers
// push buttons, check boxes and radio buttons alike; other widgets without a prompt are left as
// they are.
void setCaption(QWidget* w, QLabel* prompt, const QString& caption)
{
    if (prompt)
        prompt->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(caption);
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(caption);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(caption);
}

// Brings up the tab that holds the widget, since one on a hidden page cannot show the focus. A
// widget outside the tabs changes nothing.
void Form::reveal(QWidget* w)
{
    if (!pages_)
        return;
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i)->isAncestorOf(w))
            pages_->setCurrentIndex(i);
}

// Runs the form's rule after a change by the operator. changing_ stops the rule's own changes to
// controls from starting another round.
void Form::operatorChanged(const QString& name)
{
    if (loading_ || done_ || changing_ || viewOnly())
        return;
    // The record takes what the controls hold (an entry that does not read
    // keeps its stored value until OK names it), the rules follow, and the
    // controls show what the rules left.
    changing_ = true;
    // These keep the text as typed: loading them would replace it with the stored value before the
    // operator could correct it.
    std::vector<Binding*> unread;
    for (auto& b : bindings_)
        if (!store(*b, false))
            unread.push_back(b.get());
    changedControl(name);
    // The rule may have finished the form, and then there is nothing left to show.
    if (!done_) {
        loading_ = true;
        for (auto& b : bindings_)
            if (std::find(unread.begin(), unread.end(), b.get()) == unread.end())
                load(*b);
        // Cleared outright, since this method does not begin while a load is under way.
        loading_ = false;
    }
    changing_ = false;
}

// The page comes up first, as a control on a hidden tab cannot take the focus yet.
void Form::focusControl(const QString& fieldOrName)
{
    QWidget* w = control(fieldOrName);
    if (!w)
        return;
    reveal(w);
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
}

void Form::loadEntries()
{
    const bool was = loading_;
    loading_ = true;
    for (auto& b : bindings_)
        load(*b);
    loading_ = was;
}

// Stops at the first entry that does not read, which store() reports. The controls before it are
// already in the buffer by then and those after it are not, so a false result must not be taken
// for an unchanged record.
bool Form::storeEntries()
{
    for (auto& b : bindings_)
        if (!store(*b, true))
            return false;
    return true;
}

} // namespace window
