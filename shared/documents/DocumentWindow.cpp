/*
 * Carries a document's window from its opening to the answer it leaves in GlobalResponse. The
 * constructor clears the answer; files, buttons and watched entries are added next; then Ok,
 * Cancel, Esc, Enter after the last entry or the frame ends the window. The first ending counts,
 * since done_ blocks later ones. Opened files stay open until the window is destroyed, not merely
 * closed. NumberEntry pairs an entry's text with the number behind it.
 */
#include "shared/documents/DocumentWindow.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/help/Help.h"
#include "platform/picture/Picture.h"
#include "platform/shell/Shell.h"
#include "platform/window/Form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace documents {

namespace {
errors::ErrorManager& errorManager()
{
    return *data::Library::get().errors();
}
} // namespace

DocumentWindow::DocumentWindow(data::Context& ctx, const QString& procedure, const QString& helpPage)
    : ctx_(ctx), help_(helpPage)
{
    setObjectName(procedure);
    errorManager().setProcedureName(procedure);
    ctx_.GlobalResponse = 0;
}

DocumentWindow::~DocumentWindow()
{
    for (files::FileManager* f : opened_)
        f->close();
}

void DocumentWindow::openFile(files::FileManager& file)
{
    // Only a file whose open succeeded is remembered, so the destructor closes no more than was
    // opened here.
    if (file.open() == files::Level::Benign)
        opened_.push_back(&file);
}

void DocumentWindow::readSetUp()
{
    openFile(ctx_.Access.SetUp);
    // The key field has to be set before the fetch that looks the record up by it. A colour of 0
    // leaves the palette alone.
    ctx_.SET.RECORDNO = 1;
    if (ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == files::Level::Benign && ctx_.SET.COLOR != 0) {
        QPalette p = palette();
        p.setColor(QPalette::Window, window::colourFromNumber(ctx_.SET.COLOR));
        setPalette(p);
        setAutoFillBackground(true);
    }
}

QHBoxLayout* DocumentWindow::buttonRow(const QString& okText, const QString& cancelText, bool withHelp)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok_ = new QPushButton(okText, this);
    row->addWidget(ok_);
    ok_->setObjectName("OK");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &DocumentWindow::accept);
    if (!cancelText.isEmpty()) {
        auto* cancel = new QPushButton(cancelText, this);
        cancel->setObjectName("Cancel");
        row->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, &DocumentWindow::reject);
    }
    if (withHelp) {
        auto* help = new QPushButton(QStringLiteral("&Help"), this);
        help->setObjectName("Help");
        row->addWidget(help);
        connect(help, &QPushButton::clicked, this, [this] { help::showTopic(help_); });
    }
    row->addStretch();
    return row;
}

void DocumentWindow::watchEntry(QLineEdit* e)
{
    e->installEventFilter(this);
    // The order of these calls is the order in which Enter walks the entries.
    entries_.push_back(e);
}

void DocumentWindow::accept()
{
    // Enter in the last entry comes here without a click, so a disabled Ok must be refused here
    // too.
    if (ok_ && !ok_->isEnabled())
        return;
    if (onOk && !onOk())
        return;
    finish(platform::RequestCompleted);
}

void DocumentWindow::reject()
{
    finish(platform::RequestCancelled);
}

void DocumentWindow::finish(int response)
{
    if (done_)
        return;
    // Set before close(), whose closeEvent would otherwise take this for a close by the frame and
    // overwrite the response with RequestCancelled.
    done_ = true;
    ctx_.GlobalResponse = response;
    errorManager().setProcedureName(QString());
    close();
}

bool DocumentWindow::eventFilter(QObject* o, QEvent* e)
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
                // With entries A, B, C and B disabled, Enter in A skips B and focuses C; in C
                // nothing follows, so accept() runs. The flag is updated after the test, or an
                // entry would find itself as its own successor. An entry already deleted is a null
                // QPointer and is passed over.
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

void DocumentWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QWidget::keyPressEvent(e);
}

void DocumentWindow::closeEvent(QCloseEvent* e)
{
    // Closed by its frame: as Cancel.
    if (!done_) {
        // onOk is not asked on this path, so nothing it would store is stored.
        done_ = true;
        ctx_.GlobalResponse = platform::RequestCancelled;
        errorManager().setProcedureName(QString());
    }
    QWidget::closeEvent(e);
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
    // Compared by text: 12.3456 shown as 12.35 gives back 12.3456, even when the operator typed
    // the same 12.35 again.
    if (text.trimmed() == shown_)
        return value_;
    if (picture_.trimmed().isEmpty())
        return picture::plainNumber(text);
    return picture::deformat(picture_, text);
}

} // namespace documents
