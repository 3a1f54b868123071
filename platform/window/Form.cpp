#include "platform/window/Form.h"

#include "platform/picture/Picture.h"
#include "platform/shell/Shell.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace window {

QColor colourFromNumber(long n)
{
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

namespace {
struct HistoryHolder {
    files::RecordPtr record;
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

Form::Form(platform::ThreadContext& ctx, files::FileManager& file, files::RelationManager* relate,
           errors::ErrorManager& errors, Config config, QWidget* parent)
    : QWidget(parent), ctx_(ctx), file_(file), relate_(relate), errors_(errors), config_(std::move(config)),
      fields_(new QFormLayout), ok_(new QPushButton(tr("OK"), this)), cancel_(new QPushButton(tr("Cancel"), this))
{
    setObjectName(config_.procedure);
    setWindowTitle(config_.caption);
    ok_->setObjectName("OK");
    ok_->setToolTip(tr("Save..."));
    ok_->setDefault(true);
    cancel_->setObjectName("Cancel");
    cancel_->setToolTip(tr("Cancel and Return..."));
    connect(ok_, &QPushButton::clicked, this, &Form::accept);
    connect(cancel_, &QPushButton::clicked, this, &Form::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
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
    errors_.setProcedureName(config_.procedure);
    if (file_.open() != files::Level::Benign) {
        ctx_.GlobalResponse = platform::RequestCancelled;
        return false;
    }
    opened_ = true;
    switch (request_) {
    case platform::InsertRecord:
        file_.table().clear(file_.buffer());
        if (file_.primeAutoInc() != files::Level::Benign) {
            ctx_.GlobalResponse = platform::RequestCancelled;
            return false;
        }
        primed_ = true;
        setWindowTitle(config_.insertTitle.isEmpty() ? config_.caption : config_.insertTitle);
        break;
    case platform::ChangeRecord:
    case platform::ViewRecord:
        // Read again: the list's copy may be older than what is stored.
        if (file_.tryReget(file_.buffer()._id) != files::Level::Benign) {
            file_.report(files::Status::RecordNotFound);
            ctx_.GlobalResponse = platform::RequestCancelled;
            return false;
        }
        setWindowTitle(request_ == platform::ViewRecord ? tr("View Record")
                       : config_.changeTitle.isEmpty()  ? config_.caption
                                                        : config_.changeTitle);
        break;
    case platform::DeleteRecord: {
        // No window: the question, then the delete through the relations.
        bool deleted = false;
        if (errors_.confirmDelete()) {
            const files::Level l = relate_ ? relate_->deleteRecord() : file_.deleteRecord();
            deleted = l == files::Level::Benign;
        }
        ctx_.GlobalResponse = deleted ? platform::RequestCompleted : platform::RequestCancelled;
        return false;
    }
    default:
        ctx_.GlobalResponse = platform::RequestCancelled;
        return false;
    }
    ok_->setVisible(!viewOnly());
    for (FieldEntry& e : entries_)
        e.edit->setReadOnly(viewOnly());
    loadEntries();
    return true;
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
    fields_->addRow(prompt, e.edit);
    entries_.push_back(e);
    loadEntries();
    return entries_.back().edit;
}

void Form::loadEntries()
{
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
    return true;
}

void Form::accept()
{
    if (viewOnly()) {
        finish(platform::RequestCompleted);
        return;
    }
    if (!storeEntries() || !validate())
        return;
    files::Level l;
    if (request_ == platform::InsertRecord)
        l = file_.insert();
    else
        l = relate_ ? relate_->update() : file_.update();
    if (!config_.cancelText.isEmpty()) {
        cancel_->setText(config_.cancelText);
        if (!config_.cancelTip.isEmpty())
            cancel_->setToolTip(config_.cancelTip);
    }
    if (l != files::Level::Benign) {
        // The manager's message was shown; the form stays open with what was typed.
        if (request_ == platform::ChangeRecord && file_.status() == files::Status::RecordChanged) {
            file_.tryReget(file_.buffer()._id);
            loadEntries();
        }
        return;
    }
    file_.table().copy(history(), file_.buffer());
    primed_ = false;
    saved();
    ctx_.GlobalResponse = platform::RequestCompleted;
    if (config_.batchInsert && request_ == platform::InsertRecord) {
        // Ready for the next one.
        file_.table().clear(file_.buffer());
        if (file_.primeAutoInc() == files::Level::Benign) {
            primed_ = true;
            loadEntries();
            if (!entries_.empty())
                entries_.front().edit->setFocus();
            return;
        }
    }
    finish(platform::RequestCompleted);
}

void Form::reject()
{
    finish(ctx_.GlobalResponse == platform::RequestCompleted ? platform::RequestCompleted : platform::RequestCancelled);
}

void Form::finish(int response)
{
    if (done_)
        return;
    done_ = true;
    if (primed_) {
        file_.cancelAutoInc();
        primed_ = false;
    }
    ctx_.GlobalResponse = response;
    errors_.setProcedureName(QString());
    close();
}

void Form::closeEvent(QCloseEvent* e)
{
    // Closing the window discards what was not saved.
    if (!done_) {
        done_ = true;
        if (primed_)
            file_.cancelAutoInc();
        primed_ = false;
        if (ctx_.GlobalResponse != platform::RequestCompleted)
            ctx_.GlobalResponse = platform::RequestCancelled;
        errors_.setProcedureName(QString());
    }
    QWidget::closeEvent(e);
}

bool Form::eventFilter(QObject* o, QEvent* e)
{
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
        if (e->type() == QEvent::ContextMenu) {
            // The entries' own Copy/Cut/Paste menu.
            edit->setFocus();
            return shell::editPopupMenu(QString()) >= 0;
        }
        if (e->type() == QEvent::MouseButtonDblClick && !viewOnly()) {
            for (FieldEntry& f : entries_)
                if (f.edit == edit && f.history && f.desc && history()._rowver != 0) {
                    const files::Value v = f.desc->get(history());
                    edit->setText(f.desc->isText() ? QString::fromStdString(std::get<std::string>(v))
                                                   : picture::format(f.picture, files::toReal(v)).trimmed());
                    return true;
                }
        }
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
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
