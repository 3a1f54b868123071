#include "tables/customers/CustomerEmail.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/SettingsRecord.h"
#include "platform/mail/Account.h"
#include "platform/mail/AccountWindow.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace tables::customers {

mail::Message directMessage(const QString& from, const QString& to)
{
    mail::Message m;
    m.from = {from.trimmed()};
    if (!to.trimmed().isEmpty())
        m.to = {{to.trimmed()}};
    return m;
}

namespace {

// The client may keep its compose window open for as long as the operator
// writes, so the hand-over waits on a worker while every window stays live.
runtime::Task handOver(mail::Message m, mail::Account account, QWidget* caller)
{
    // Asked before the hand-over, while the caller waits.
    const std::optional<mail::SendOptions> options = co_await mail::prepareSend(caller, m, account, true);
    if (!options)
        co_return;
    QObject* owner = caller ? static_cast<QObject*>(caller) : QCoreApplication::instance();
    const QString to = m.to.isEmpty() ? QString() : m.to.front().address;
    const mail::Result r = co_await mail::sendInBackground(std::move(m), account, *options, owner);
    if (r.ok || r.cancelled)
        co_return;
    const QString why = r.reason.isEmpty() ? QStringLiteral("The mail client gave no reason.") : r.reason;
    runtime::Runtime::get().errors().show(
        to.isEmpty() ? why : QStringLiteral("The e-mail to %1 was not handed to the mail client: %2").arg(to, why),
        QString());
}

} // namespace

void writeDirectEmail(data::Context& ctx, const QString& address)
{
    const QString from = data::readSetUp(ctx) ? ctx.SET.EMAILADDRESS.qstr().trimmed() : QString();
    const QString to = address.trimmed();
    // The thread's message is this one alone: whatever another window
    // composed before (subject, text, a file) is gone.
    ctx.MM.FileName = "";
    ctx.MM.PathName = "";
    ctx.MM.MessageText = "";
    ctx.MM.Date = "";
    ctx.MM.Subject = "";
    ctx.MM.From = from.toStdString();
    ctx.MM.ToAddress = to.toStdString();
    mail::Message m = directMessage(from, to);

    // Always the compose window: the operator writes the message there.
    const mail::Account account = mail::loadAccount(settings::SettingsManager(ctx.world()));
    auto* caller = qobject_cast<QWidget*>(ctx.window.data());
    handOver(std::move(m), account, caller);
}

} // namespace tables::customers

namespace Win {

QWidget* CustomerDirectEmail(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    tables::customers::writeDirectEmail(ctx, data::GLO().CustomerEmailAddress.qstr());
    ctx.GlobalResponse = platform::RequestCompleted;
    return nullptr;
}

} // namespace Win
