#include "shared/dialogs/SmallWindow.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/picture/Picture.h"
#include "platform/shell/Shell.h"
#include "platform/window/Form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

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
    ctx_.GlobalResponse = 0;
}

SmallWindow::~SmallWindow()
{
    for (files::FileManager* f : opened_)
        f->close();
}

void SmallWindow::openFile(files::FileManager& file)
{
    if (file.open() == files::Level::Benign)
        opened_.push_back(&file);
}

void SmallWindow::readSetUp()
{
    openFile(ctx_.Access.SetUp);
    ctx_.SET.RECORDNO = 1;
    if (ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == files::Level::Benign)
        setColour(ctx_.SET.COLOR);
}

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
    entries_.push_back(e);
}

void SmallWindow::accept()
{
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
        done_ = true;
        ctx_.GlobalResponse = platform::RequestCancelled;
        leaveProcedure();
    }
    QWidget::closeEvent(e);
}

NumberEntry::NumberEntry(QLineEdit* edit, QString picture) : edit_(edit), picture_(std::move(picture))
{
    edit_->setValidator(window::entryValidator(
        [this](const QString& text) {
            return text.trimmed() == shown_ ? QValidator::Acceptable : window::entryState(picture_, text);
        },
        edit_));
}

void NumberEntry::show(double v)
{
    value_ = v;
    shown_ = picture_.trimmed().isEmpty() ? picture::plainText(v) : picture::format(picture_, v).trimmed();
    edit_->setText(shown_);
}

std::optional<double> NumberEntry::value() const
{
    const QString text = edit_->text();
    if (text.trimmed() == shown_)
        return value_;
    const picture::EntryReading read = picture::readEntry(picture_, text);
    return read.fault == picture::EntryFault::None ? read.value : std::nullopt;
}

QString NumberEntry::fault() const
{
    return edit_->text().trimmed() == shown_ ? QString() : window::entryFault({}, picture_, edit_->text());
}

} // namespace dialogs
