#include "platform/window/Form.h"

#include "platform/files/Posting.h"

#include "platform/picture/Picture.h"
#include "platform/shell/Shell.h"
#include "platform/window/PagedList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace window {

namespace {
struct HistoryHolder {
    files::RecordPtr record;
};

struct NavigationSlot {
    QPointer<PagedList> list;
};

const QString NavigationKey = QStringLiteral("window:navigation");

// The moves, in the order the bar shows them.
struct Move {
    int vcr;
    const char* name;
    const char* text;
    const char* tip;
    Qt::Key key; // with Ctrl, from any entry
};
constexpr Move Moves[] = {
    {VCRFirst, "VCRFirst", "|<", "First record", Qt::Key_Home},
    {VCRPageBackward, "VCRPageBackward", "<<", "Page back", Qt::Key_PageUp},
    {VCRBackward, "VCRBackward", "<", "Previous record", Qt::Key_Up},
    {VCRForward, "VCRForward", ">", "Next record", Qt::Key_Down},
    {VCRPageForward, "VCRPageForward", ">>", "Page forward", Qt::Key_PageDown},
    {VCRLast, "VCRLast", ">|", "Last record", Qt::Key_End},
};

// The width an entry takes for a text picture ("@s5": five characters).
int textWidth(const QString& pic)
{
    if (!pic.startsWith("@s", Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = pic.mid(2).remove(QChar('b'), Qt::CaseInsensitive).toInt(&ok);
    return ok ? n : 0;
}
} // namespace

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
        out.push_back({shownDesc->isText() ? QString::fromStdString(files::toText(shown)).trimmed()
                                           : picture::plainText(files::toReal(shown)),
                       valueDesc->get(*r)});
    }
    return out;
}

void offerNavigation(platform::ThreadContext& ctx, PagedList* list)
{
    ctx.local<NavigationSlot>(NavigationKey).list = list;
}

Form::Form(platform::ThreadContext& ctx, files::FileManager& file, files::RelationManager* relate,
           errors::ErrorManager& errors, Config config, QWidget* parent)
    : Window(errors, config.procedure, config.helpPage, parent), ctx_(ctx), file_(file), relate_(relate), errors_(errors), config_(std::move(config)),
      vcrBar_(new QWidget(this)), fields_(new QFormLayout), ok_(new QPushButton(tr("OK"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)), help_(makeHelpButton())
{
    setWindowTitle(config_.caption);
    ok_->setObjectName("OK");
    ok_->setToolTip(tr("Save..."));
    ok_->setDefault(true);
    cancel_->setObjectName("Cancel");
    cancel_->setToolTip(tr("Cancel and Return..."));
    connect(ok_, &QPushButton::clicked, this, &Form::accept);
    connect(cancel_, &QPushButton::clicked, this, &Form::reject);

    auto* moves = new QHBoxLayout(vcrBar_);
    moves->setContentsMargins(0, 0, 0, 0);
    for (const Move& m : Moves) {
        auto* b = new QPushButton(QString::fromLatin1(m.text), vcrBar_);
        b->setObjectName(m.name);
        b->setToolTip(tr(m.tip));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        const int vcr = m.vcr;
        connect(b, &QPushButton::clicked, this, [this, vcr] { navigate(vcr); });
        moves->addWidget(b);
    }
    moves->addStretch();
    vcrBar_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vcrBar_);
    layout->addLayout(fields_);
    layout->addStretch();
    layout->addLayout(buttons);
}

Form::~Form()
{
    // Each open is matched, so a file this form opened does not stay open.
    if (opened_)
        file_.close();
}

files::Record& Form::history()
{
    auto& h = ctx_.local<HistoryHolder>(QStringLiteral("history:") + config_.procedure);
    if (!h.record)
        h.record = file_.table().create();
    return *h.record;
}

bool Form::begin()
{
    request_ = ctx_.GlobalRequest;
    ctx_.GlobalRequest = 0;
    ctx_.GlobalResponse = 0;
    ctx_.VCRRequest = 0;
    // Taken by this form only: a form it calls in turn moves through no list.
    // A list of other records is not this form's (a window called from it
    // may not be a form of this kind and call one in turn).
    auto& offered = ctx_.local<NavigationSlot>(NavigationKey).list;
    QPointer<PagedList> list = offered;
    if (list && &list->records() == &file_.table())
        offered = nullptr;
    else
        list = nullptr;
    enterProcedure();
    if (file_.open() != files::Level::Benign) {
        ctx_.GlobalResponse = platform::RequestCancelled;
        return false;
    }
    opened_ = true;
    switch (request_) {
    case platform::InsertRecord:
        if (!prime()) {
            ctx_.GlobalResponse = platform::RequestCancelled;
            return false;
        }
        break;
    case platform::ChangeRecord:
    case platform::ViewRecord:
        // Read again: the list's copy may be older than what is stored.
        if (file_.tryReget(file_.buffer()._id) != files::Level::Benign) {
            file_.report(files::Status::RecordNotFound);
            ctx_.GlobalResponse = platform::RequestCancelled;
            return false;
        }
        break;
    case platform::DeleteRecord: {
        // No window: the question, then the delete.
        const bool deleted = errors_.confirmDelete() && deleteStored();
        ctx_.GlobalResponse = deleted ? platform::RequestCompleted : platform::RequestCancelled;
        return false;
    }
    default:
        ctx_.GlobalResponse = platform::RequestCancelled;
        return false;
    }
    showTitle();
    navigator_ = list;
    vcrBar_->setVisible(navigator_ != nullptr);
    ok_->setVisible(!viewOnly());
    for (FieldEntry& e : entries_)
        e.edit->setReadOnly(viewOnly());
    for (Binding& b : bindings_) {
        if (b.box)
            b.box->setEnabled(!viewOnly());
        if (b.drop)
            b.drop->setEnabled(!viewOnly());
    }
    loadEntries();
    remember();
    applySetUpColour();
    return true;
}

bool Form::deleteStored()
{
    const files::Level l = relate_ ? relate_->deleteRecord() : file_.deleteRecord();
    return l == files::Level::Benign;
}

bool Form::prime()
{
    file_.table().clear(file_.buffer());
    priming();
    if (file_.primeAutoInc() != files::Level::Benign)
        return false;
    primed_ = true;
    return true;
}

void Form::release()
{
    if (!primed_)
        return;
    releasing();
    file_.cancelAutoInc();
    primed_ = false;
}

void Form::showTitle()
{
    QString title;
    switch (request_) {
    case platform::ViewRecord:
        title = tr("View Record");
        break;
    case platform::InsertRecord:
        title = config_.insertTitle.isEmpty() ? config_.caption : config_.insertTitle;
        break;
    case platform::ChangeRecord:
        title = config_.changeTitle.isEmpty() ? config_.caption : config_.changeTitle;
        break;
    default:
        break;
    }
    // A title holds 39 characters.
    setWindowTitle(title.left(39));
}

void Form::applySetUpColour()
{
    if (config_.setUp)
        takeSetUpColour(*config_.setUp);
}

QLineEdit* Form::addEntry(const QString& prompt, const QString& field, const QString& picture)
{
    FieldEntry e;
    e.field = field;
    e.picture = picture;
    e.desc = file_.table().field(field.toStdString());
    e.edit = new QLineEdit(this);
    e.edit->setObjectName(field.toUpper());
    if (const int w = textWidth(picture); w > 0)
        e.edit->setMaxLength(w);
    else if (e.desc && e.desc->isText())
        e.edit->setMaxLength(e.desc->type == files::FieldType::ZText ? e.desc->width - 1 : e.desc->width);
    e.edit->setReadOnly(viewOnly());
    e.edit->installEventFilter(this);
    e.prompt = prompt;
    fields_->addRow(prompt, e.edit);
    entries_.push_back(e);
    loadEntries();
    return entries_.back().edit;
}

QLineEdit* Form::entry(const QString& field) const
{
    for (const FieldEntry& e : entries_)
        if (e.field.compare(field, Qt::CaseInsensitive) == 0)
            return e.edit;
    return nullptr;
}

void Form::setPicture(const QString& field, const QString& picture)
{
    for (FieldEntry& e : entries_) {
        if (e.field.compare(field, Qt::CaseInsensitive) != 0 || !e.edit)
            continue;
        // What was typed under the old picture is read with it first.
        std::optional<double> typed;
        if (e.desc && !e.desc->isText())
            typed = e.picture.isEmpty() ? std::optional<double>(picture::plainNumber(e.edit->text()))
                                        : picture::deformat(e.picture, e.edit->text());
        e.picture = picture;
        if (const int w = textWidth(picture); w > 0)
            e.edit->setMaxLength(w);
        if (typed)
            e.edit->setText(picture.isEmpty() ? picture::plainText(*typed)
                                              : picture::format(picture, *typed).trimmed());
    }
}

QLabel* Form::prompt(const QString& field) const
{
    QWidget* control = entry(field);
    if (!control)
        if (const Binding* b = binding(field))
            control = b->drop ? static_cast<QWidget*>(b->drop) : static_cast<QWidget*>(b->box);
    return control ? qobject_cast<QLabel*>(fields_->labelForField(control)) : nullptr;
}

void Form::setPromptVisible(const QString& field, bool on)
{
    if (QLabel* l = prompt(field))
        l->setVisible(on);
}

Form::Binding* Form::binding(const QString& field)
{
    for (Binding& b : bindings_)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Form::Binding* Form::binding(const QString& field) const
{
    return const_cast<Form*>(this)->binding(field);
}

QCheckBox* Form::addCheckBox(const QString& text, const QString& field)
{
    Binding b;
    b.field = field;
    b.desc = file_.table().field(field.toStdString());
    b.box = new QCheckBox(text, this);
    b.box->setObjectName(field.toUpper());
    b.box->setEnabled(!viewOnly());
    fields_->addRow(b.box);
    bindings_.push_back(b);
    loadBindings();
    return bindings_.back().box;
}

QComboBox* Form::addDropList(const QString& promptText, const QString& field, std::vector<DropItem> items)
{
    Binding b;
    b.field = field;
    b.desc = file_.table().field(field.toStdString());
    b.drop = new QComboBox(this);
    b.drop->setObjectName(field.toUpper());
    b.drop->setEnabled(!viewOnly());
    fields_->addRow(promptText, b.drop);
    bindings_.push_back(b);
    setDropItems(field, std::move(items));
    return bindings_.back().drop;
}

void Form::setDropItems(const QString& field, std::vector<DropItem> items)
{
    Binding* b = binding(field);
    if (!b || !b->drop)
        return;
    {
        const QSignalBlocker quiet(b->drop);
        b->drop->clear();
        for (const DropItem& i : items)
            b->drop->addItem(i.text);
    }
    b->items = std::move(items);
    loadBindings();
}

QCheckBox* Form::checkBox(const QString& field) const
{
    const Binding* b = binding(field);
    return b ? b->box.data() : nullptr;
}

QComboBox* Form::dropList(const QString& field) const
{
    const Binding* b = binding(field);
    return b ? b->drop.data() : nullptr;
}

namespace {
// A stored value and a drop item's, as the field compares them.
bool sameValue(const files::FieldDesc& d, const files::Value& a, const files::Value& b)
{
    if (d.isText())
        return QString::fromStdString(files::toText(a))
                   .trimmed()
                   .compare(QString::fromStdString(files::toText(b)).trimmed(), Qt::CaseInsensitive) == 0;
    return files::toReal(a) == files::toReal(b);
}
} // namespace

void Form::loadBindings()
{
    for (Binding& b : bindings_) {
        if (!b.desc)
            continue;
        const files::Value v = b.desc->get(file_.buffer());
        // Loading is not a change the form's own handlers should see.
        if (b.box) {
            const QSignalBlocker quiet(b.box);
            b.box->setChecked(files::toReal(v) != 0);
        }
        if (b.drop) {
            const QSignalBlocker quiet(b.drop);
            int at = -1;
            for (std::size_t i = 0; i < b.items.size() && at < 0; ++i)
                if (sameValue(*b.desc, v, b.items[i].value))
                    at = int(i);
            b.drop->setCurrentIndex(at);
        }
    }
}

void Form::storeBindings()
{
    for (Binding& b : bindings_) {
        if (!b.desc)
            continue;
        if (b.box)
            b.desc->set(file_.buffer(), files::Value(std::int64_t(b.box->isChecked() ? 1 : 0)));
        if (b.drop) {
            const int at = b.drop->currentIndex();
            if (at >= 0 && std::size_t(at) < b.items.size())
                b.desc->set(file_.buffer(), b.items[std::size_t(at)].value);
        }
    }
}

void Form::addCheck(EntryCheck check)
{
    if (check.caption.isEmpty())
        check.caption = errors::caption::Whoops;
    checks_.push_back(std::move(check));
}

void Form::require(const QString& field, const QString& text)
{
    const files::FieldDesc* desc = file_.table().field(field.toStdString());
    if (!desc)
        return;
    QString message = text;
    if (message.isEmpty()) {
        QString prompt;
        for (const FieldEntry& e : entries_)
            if (e.desc == desc)
                prompt = e.prompt;
        prompt.remove(QChar('&'));
        while (prompt.endsWith(':'))
            prompt.chop(1);
        message = tr("Please enter the %1.").arg(prompt.trimmed().isEmpty() ? field : prompt.trimmed());
    }
    addCheck({field,
              [desc](const files::Record& r) {
                  if (desc->isText())
                      return !QString::fromStdString(files::toText(desc->get(r))).trimmed().isEmpty();
                  return files::toReal(desc->get(r)) != 0;
              },
              message, errors::caption::Whoops});
}

bool Form::checksPass()
{
    for (const EntryCheck& c : checks_) {
        if (!c.passes || c.passes(file_.buffer()))
            continue;
        errors_.show(c.text, c.caption, errors::Icon::Exclamation);
        if (QLineEdit* e = entry(c.field)) {
            e->setFocus();
            e->selectAll();
        }
        return false;
    }
    return true;
}

void Form::remember()
{
    if (!loaded_)
        loaded_ = file_.table().create();
    file_.table().copy(*loaded_, file_.buffer());
}

bool Form::changed() const
{
    if (!loaded_)
        return true;
    for (const files::FieldDesc& f : file_.table().fields())
        if (!(f.get(file_.buffer()) == f.get(*loaded_)))
            return true;
    return false;
}

void Form::loadEntries()
{
    loadBindings();
    for (FieldEntry& e : entries_) {
        if (!e.desc || !e.edit)
            continue;
        const files::Value v = e.desc->get(file_.buffer());
        if (e.desc->isText())
            e.edit->setText(QString::fromStdString(std::get<std::string>(v)));
        else
            e.edit->setText(e.picture.isEmpty() ? picture::plainText(files::toReal(v))
                                                : picture::format(e.picture, files::toReal(v)).trimmed());
    }
}

bool Form::storeEntries()
{
    for (FieldEntry& e : entries_) {
        if (!e.desc || !e.edit)
            continue;
        const QString text = e.edit->text();
        if (e.desc->isText()) {
            e.desc->set(file_.buffer(), files::Value(text.toStdString()));
            continue;
        }
        std::optional<double> v = e.picture.isEmpty() ? std::optional<double>(picture::plainNumber(text))
                                                      : picture::deformat(e.picture, text);
        if (!v) {
            errors_.show(tr("This entry is not valid: %1").arg(text), errors::caption::Whoops);
            e.edit->setFocus();
            return false;
        }
        e.desc->set(file_.buffer(), files::Value(*v));
    }
    storeBindings();
    return true;
}

bool Form::write()
{
    files::Level l;
    if (request_ == platform::InsertRecord)
        l = file_.insert();
    else
        l = relate_ ? relate_->update() : file_.update();
    return l == files::Level::Benign;
}

bool Form::save()
{
    if (!storeEntries() || !checksPass() || !validate())
        return false;
    if (config_.writeInTransaction) {
        files::Posting p(file_.connection());
        p.writes(file_);
        if (std::function<void()> putBack = keptState())
            p.keepState(std::move(putBack));
        if (p.begin()) {
            posting_ = &p;
            const bool written = write();
            posting_ = nullptr;
            // The record's own write failed, or the form's: it says why in refused().
            if (!written && p.ok()) {
                if (file_.status() != files::Status::Ok)
                    p.fail(file_);
                else
                    p.refuse();
            }
        }
        p.end();
        if (!p.ok()) {
            // Rolled back and reported: the other messages of the files may follow.
            errors_.showPending();
            writeFailed();
            refused();
            return false;
        }
    } else if (!write()) {
        writeFailed();
        return false;
    }
    file_.table().copy(history(), file_.buffer());
    primed_ = false;
    remember();
    saved();
    if (!afterSave())
        return false;
    ctx_.GlobalResponse = platform::RequestCompleted;
    return true;
}

void Form::writeFailed()
{
    {
        // The manager's message was shown; the form stays open with what was typed.
        if (request_ == platform::ChangeRecord && file_.status() == files::Status::RecordChanged) {
            file_.tryReget(file_.buffer()._id);
            loadEntries();
            remember();
            reread();
        } else if (file_.status() == files::Status::DupKey) {
            // To the entry that holds the value already taken.
            if (const files::KeyDesc* k = file_.table().key(file_.errorKey()); k && !k->components.empty())
                for (FieldEntry& e : entries_)
                    if (e.desc && e.desc->index == k->components.front().field) {
                        e.edit->setFocus();
                        e.edit->selectAll();
                    }
        }
    }
}

void Form::accept()
{
    if (viewOnly()) {
        finish(platform::RequestCompleted);
        return;
    }
    const bool ok = save();
    if (!config_.cancelText.isEmpty()) {
        cancel_->setText(config_.cancelText);
        if (!config_.cancelTip.isEmpty())
            cancel_->setToolTip(config_.cancelTip);
    }
    if (!ok)
        return;
    if (config_.batchInsert && request_ == platform::InsertRecord) {
        // Ready for the next one.
        if (prime()) {
            loadEntries();
            remember();
            if (!entries_.empty())
                entries_.front().edit->setFocus();
            return;
        }
    }
    finish(platform::RequestCompleted);
}

QPushButton* Form::navigationButton(int vcr) const
{
    for (const Move& m : Moves)
        if (m.vcr == vcr)
            return vcrBar_->findChild<QPushButton*>(m.name);
    return nullptr;
}

bool Form::navigate(int vcr)
{
    if (!navigator_ || done_ || vcr == VCRNone)
        return false;
    ctx_.VCRRequest = vcr;
    const bool moved = moveTo(vcr);
    ctx_.VCRRequest = VCRNone;
    return moved;
}

bool Form::moveTo(int vcr)
{
    const files::TableDesc& t = file_.table();
    if (!viewOnly()) {
        if (!storeEntries())
            return false;
        if (changed()) {
            if (!save())
                return false;
            // Saved: the form goes on as a change of that record, and the
            // list shows it where it stands now.
            request_ = platform::ChangeRecord;
            showTitle();
            navigator_->showRecord(file_.buffer());
        }
    }
    files::RecordPtr was = t.create();
    t.copy(*was, file_.buffer());
    if (!navigator_->navigate(vcr) || !navigator_->current())
        return false;
    if (primed_) {
        // Nothing was typed: the reserved number goes back.
        release();
        was->_id = 0;
        request_ = platform::ChangeRecord;
        showTitle();
    }
    const std::int64_t id = navigator_->current()->_id;
    t.copy(file_.buffer(), *navigator_->current());
    if (file_.tryReget(id) != files::Level::Benign) {
        // Removed by another station since the list read it.
        file_.report(files::Status::RecordNotFound);
        navigator_->refresh();
        if (was->_id == 0 || file_.tryReget(was->_id) != files::Level::Benign) {
            finish(ctx_.GlobalResponse == platform::RequestCompleted ? platform::RequestCompleted
                                                                     : platform::RequestCancelled);
            return false;
        }
        navigator_->showRecord(file_.buffer());
        loadEntries();
        remember();
        return false;
    }
    loadEntries();
    remember();
    return true;
}

void Form::reject()
{
    if (done_)
        return;
    cancelling();
    finish(ctx_.GlobalResponse == platform::RequestCompleted ? platform::RequestCompleted : platform::RequestCancelled);
}

void Form::finish(int response)
{
    if (done_)
        return;
    done_ = true;
    // What was typed and not saved leaves the buffer: the caller sees the record as stored.
    if (loaded_)
        file_.table().copy(file_.buffer(), *loaded_);
    release();
    ctx_.GlobalResponse = response;
    leaveProcedure();
    close();
}

void Form::closeEvent(QCloseEvent* e)
{
    // Closing the window discards what was not saved.
    if (!done_) {
        done_ = true;
        if (loaded_)
            file_.table().copy(file_.buffer(), *loaded_);
        release();
        if (ctx_.GlobalResponse != platform::RequestCompleted)
            ctx_.GlobalResponse = platform::RequestCancelled;
        leaveProcedure();
    }
    QWidget::closeEvent(e);
}

void Form::showHistory(FieldEntry& f)
{
    const files::Value v = f.desc->get(history());
    f.edit->setText(f.desc->isText()      ? QString::fromStdString(std::get<std::string>(v))
                    : f.picture.isEmpty() ? picture::plainText(files::toReal(v))
                                          : picture::format(f.picture, files::toReal(v)).trimmed());
}

bool Form::eventFilter(QObject* o, QEvent* e)
{
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
        if (e->type() == QEvent::ContextMenu) {
            // The entries' own Copy/Cut/Paste menu.
            edit->setFocus();
            return shell::editPopupMenu(QString()) >= 0;
        }
        if (e->type() == QEvent::MouseButtonDblClick && !viewOnly() && config_.historyKey.isEmpty()) {
            for (FieldEntry& f : entries_)
                if (f.edit == edit && f.history && f.desc && history()._rowver != 0) {
                    showHistory(f);
                    return true;
                }
        }
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (!config_.historyKey.isEmpty() && !viewOnly() &&
                QKeySequence(k->keyCombination()) == config_.historyKey) {
                for (FieldEntry& f : entries_)
                    if (f.edit == edit && f.history && f.desc && history()._rowver != 0)
                        showHistory(f);
                return true;
            }
            if (navigator_ && (k->modifiers() & Qt::ControlModifier))
                for (const Move& m : Moves)
                    if (k->key() == m.key) {
                        navigate(m.vcr);
                        return true;
                    }
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && edit != entries_.back().edit) {
                // Enter moves through the entries; on the last one it is OK.
                focusNextChild();
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace window
