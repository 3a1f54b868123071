#include "platform/window/Form.h"

#include "platform/files/Posting.h"

#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/shell/Shell.h"
#include "platform/window/PagedList.h"

#include "platform/window/FileDrop.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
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
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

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


bool operatorMove(Qt::FocusReason r)
{
    return r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
           r == Qt::ShortcutFocusReason;
}
} // namespace

QWidget* started(Form* form, const std::function<bool()>& open)
{
    files::RelationManager* relate = form->relation();
    if (relate)
        relate->open();
    const bool ok = open ? open() : form->begin();
    if (relate)
        relate->close();
    if (!ok) {
        delete form;
        return nullptr;
    }
    return form;
}

void offerNavigation(platform::ThreadContext& ctx, PagedList* list)
{
    ctx.local<NavigationSlot>(NavigationKey).list = list;
}

Form::Form(platform::ThreadContext& ctx, files::FileManager& file, files::RelationManager* relate,
           errors::ErrorManager& errors, Config config, QWidget* parent)
    : Window(errors, config.procedure, config.helpPage, parent), ctx_(ctx), file_(file), relate_(relate), errors_(errors), config_(std::move(config)),
      vcrBar_(new QWidget(this)), ok_(new QPushButton(tr("OK"), this)),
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
    // The form's own column scrolls like a page: rows the rules show make it
    // taller, never squeeze the others.
    columnScroll_ = scrolled(this);
    column_ = columnScroll_->widget();
    fields_ = static_cast<QFormLayout*>(column_->layout()->itemAt(0)->layout());
    columnScroll_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vcrBar_);
    layout->addWidget(columnScroll_, 1);
    layout->addLayout(buttons);
}

Form::~Form()
{
    // Controls losing the focus as they go must not run the rules of a form half taken down.
    done_ = true;
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // An entry's check reads its binding, which goes before the entries do: the window
    // closing as it is deleted would ask the entry that loses the focus.
    unbindChecks();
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
    // Taken whatever the request, so the next insert starts blank.
    const bool copy = ctx_.takeCopyRequest() && request_ == platform::InsertRecord;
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
        if (!prime(copy)) {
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
    closeForView();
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

bool Form::prime(bool copy)
{
    // A copy keeps the values the caller left in the buffer instead of the
    // form's first values; only its numbers and its stored row are new.
    if (copy) {
        if (file_.primeCopy() != files::Level::Benign)
            return false;
    } else {
        file_.table().clear(file_.buffer());
        priming();
        if (file_.primeAutoInc() != files::Level::Benign)
            return false;
    }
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


void Form::marked(int page)
{
    if (!pages_)
        return;
    // The tab in use is marked, and help follows it.
    QTabBar* bar = pages_->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabTextColor(i, i == page ? QColor(255, 0, 0) : QColor(0, 0, 0));
    if (page >= 0 && std::size_t(page) < pageList_.size() && !pageList_[std::size_t(page)].help.isEmpty()) {
        setHelpPage(pageList_[std::size_t(page)].help);
        help_->setVisible(true);
    }
}

QAbstractButton* Form::escapeButton() const
{
    return cancel_;
}

void Form::showEvent(QShowEvent* e)
{
    Window::showEvent(e);
    if (sized_)
        return;
    sized_ = true;
    // No larger than the frame's area: the pages scroll, the buttons stay in view.
    QWidget* window = this;
    QSize room;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        window = sub;
        if (QMdiArea* area = sub->mdiArea())
            room = area->viewport()->size();
    } else if (isWindow() && screen()) {
        room = screen()->availableGeometry().size();
    }
    if (!room.isValid())
        return;
    const QSize want = window->size();
    const QSize fit(std::min(want.width(), room.width()), std::min(want.height(), room.height()));
    if (fit != want) {
        window->resize(fit);
        if (window != this)
            window->move(0, 0);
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
        for (const auto& b : bindings_)
            if (b->desc == desc)
                prompt = b->c.prompt;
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
        errors_.show(c.text, c.caption, c.icon);
        focusControl(c.field);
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
                for (auto& b : bindings_)
                    if (b->desc && b->desc->index == k->components.front().field) {
                        reveal(b->widget);
                        b->widget->setFocus();
                        if (auto* e = qobject_cast<QLineEdit*>(b->widget))
                            e->selectAll();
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
            readyForNext();
            remember();
            for (auto& b : bindings_)
                if (b->lineEdit()) {
                    b->widget->setFocus();
                    break;
                }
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

void Form::showHistory(Binding& b)
{
    showEntry(b, b.desc->get(history()));
}

bool Form::eventFilter(QObject* o, QEvent* e)
{
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
        Binding* entered = nullptr;
        Binding* last = nullptr;
        for (auto& b : bindings_)
            if (b->lineEdit()) {
                last = b.get();
                if (b->widget == edit)
                    entered = b.get();
            }
        const bool recalls = entered && !(entered->c.flags & flag::NoHistory) && entered->desc && !viewOnly() &&
                             history()._rowver != 0;
        if (e->type() == QEvent::ContextMenu) {
            // The entries' own Copy/Cut/Paste menu.
            edit->setFocus();
            return shell::editPopupMenu(QString()) >= 0;
        }
        // An entry hidden or closed while it had the focus just lets it go.
        if (e->type() == QEvent::FocusOut && entered && !restoring_ && !done_ && edit->isVisible() &&
            edit->isEnabled()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            QWidget* landing = QApplication::focusWidget();
            if (operatorMove(reason) && landing && landing != edit && isAncestorOf(landing)) {
                // Cancel and Help take the focus whatever the entry holds.
                const bool away = landing == cancel_ || landing == help_;
                if (!away && !viewOnly() && !edit->isReadOnly() && !edit->hasAcceptableInput()) {
                    refuse(*entered);
                    return true;
                }
                leave(edit, e, landing, reason);
                return true;
            }
        }
        if (e->type() == QEvent::MouseButtonDblClick && config_.historyKey.isEmpty() && recalls) {
            showHistory(*entered);
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (!config_.historyKey.isEmpty() && !viewOnly() &&
                QKeySequence(k->keyCombination()) == config_.historyKey) {
                if (recalls)
                    showHistory(*entered);
                return true;
            }
            if (navigator_ && (k->modifiers() & Qt::ControlModifier))
                for (const Move& m : Moves)
                    if (k->key() == m.key) {
                        navigate(m.vcr);
                        return true;
                    }
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (enter && entered && !viewOnly() && !edit->isReadOnly() && !edit->hasAcceptableInput()) {
                refuse(*entered);
                return true;
            }
            if (enter && last && edit != last->widget) {
                // Enter moves through the entries; on the last one it is OK.
                focusNextChild();
                return true;
            }
            if (enter && last && ok_ && ok_->isVisibleTo(this) && ok_->isEnabled()) {
                ok_->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace window
