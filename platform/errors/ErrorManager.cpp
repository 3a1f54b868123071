/*
 * Turns file errors and the program's own questions into messages for the presenter. Both
 * overloads of show() and the question helpers end in show(const Message&), which records the
 * message and takes the default button when silent or without a presenter. A file error inside a
 * transaction is queued instead, until showPending().
 */
#include "platform/errors/ErrorManager.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace errors {

QString Message::displayText() const
{
    QString t = text;
    // Message texts mark line breaks with "|", so "Record was not deleted|In use" shows as two
    // lines.
    t.replace('|', '\n');
    return t;
}

Message ErrorManager::messageFor(const files::FileError& e)
{
    Message m;
    m.caption = QString::fromStdString(files::errorTitle(e));
    m.text = QString::fromStdString(files::errorText(e));
    m.icon = e.status == files::Status::RecordNotFound ? Icon::Information : Icon::Exclamation;
    m.buttons = Ok;
    m.defaultButton = Ok;
    return m;
}

files::Level ErrorManager::fileError(const files::FileError& e)
{
    Message m = messageFor(e);
    // The leading "|" puts the procedure's name on a line of its own.
    if (e.status == files::Status::FileSystem && !procedure_.isEmpty())
        m.text += QStringLiteral("|(%1)").arg(procedure_);
    if (e.inTransaction) {
        // Never ask while a transaction holds the database.
        pending_.push_back(m);
        // lastMessage() reports a queued error at once; history() gets it only when it is shown.
        last_ = m;
        return files::Level::Notify;
    }
    show(m);
    return files::Level::Notify;
}

void ErrorManager::showPending()
{
    std::vector<Message> p;
    // Emptied before showing, so an error queued while a message is up joins a fresh list and
    // leaves this loop undisturbed.
    p.swap(pending_);
    for (const Message& m : p)
        show(m);
}

namespace {
// Shared by the managers of all threads, hence atomic.
std::atomic<bool> strictMode{false};
} // namespace

void ErrorManager::setStrict(bool on)
{
    strictMode = on;
}

bool ErrorManager::strict()
{
    return strictMode;
}

void ErrorManager::keepOutOfTransactions(const Message& m)
{
    if (strictMode && files::Transaction::openOnThisThread() > 0) {
        std::fprintf(stderr, "A message was asked for inside an open transaction: %s: %s\n",
                     m.caption.toLocal8Bit().constData(), m.text.toLocal8Bit().constData());
        std::abort();
    }
}

unsigned ErrorManager::show(const Message& m)
{
    // Checked before the silent test, so strict mode also catches messages that nobody would see.
    keepOutOfTransactions(m);
    last_ = m;
    history_.push_back(m);
    if (silent_ || !presenter_)
        return m.defaultButton;
    return presenter_->present(m);
}

unsigned ErrorManager::show(const QString& text, const QString& caption, Icon icon, unsigned buttons,
                            unsigned defaultButton)
{
    return show(Message{caption, text, icon, buttons, defaultButton});
}

bool ErrorManager::askYes(const QString& text, const QString& caption, unsigned defaultButton)
{
    // Unless the caller passes No, an unattended run answers Yes here.
    return show(text, caption, Icon::Question, Yes | No, defaultButton) == Yes;
}

bool ErrorManager::confirmDelete()
{
    // The default is No, so a silent run never confirms a deletion.
    return show(QStringLiteral("Are you sure you want to delete the highlighted record?"), caption::ConfirmDelete,
                Icon::Question, Yes | No, No) == Yes;
}

void ErrorManager::recordNotDeleted(const QString& why)
{
    show(why.isEmpty() ? QStringLiteral("Record was not deleted") : QStringLiteral("Record was not deleted|") + why,
         caption::Whoops, Icon::Exclamation);
}

void ErrorManager::clearHistory()
{
    history_.clear();
    last_.reset();
}

} // namespace errors
