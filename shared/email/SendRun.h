#pragma once

// What every sending window of the e-mail procedures shares: the progress
// window it is, what it reads when it starts (the company's SetUp and SetRep,
// the mail account) and what it leaves when it ends.

#include "data/Context.h"
#include "data/Globals.h"
#include "data/SettingsRecord.h"
#include "platform/mail/Account.h"
#include "platform/mail/AccountWindow.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "shared/email/EmailWindows.h"

namespace email {

// The wait before a window starts its run, so that it shows first.
inline constexpr int TimerMs = 10;

inline errors::ErrorManager& errs()
{
    return runtime::Runtime::get().errors();
}

inline QString notSentReason(const mail::Result& r)
{
    if (r.cancelled)
        return QStringLiteral("the password was not given.");
    return r.reason.isEmpty() ? QStringLiteral("the mail layer gave no reason.") : r.reason;
}

inline void showNoRecords()
{
    errs().show(QStringLiteral("There are no records available to process."), QStringLiteral("No Records"),
                errors::Icon::Information);
}

class SendRun : public SendProgress {
public:
    // A single message cannot be called back once it is on its way; a batch
    // stops before its next one.
    SendRun(data::Context& ctx, const QString& procedure, const QString& userText, bool batch)
        : SendProgress(userText, batch), ctx_(ctx), batch_(batch), threadNo_(data::GLO().ThreadNo)
    {
        setObjectName(procedure);
        errs().setProcedureName(procedure);
        haveSetUp_ = data::readSetUp(ctx_);
        data::readSetRep(ctx_);
        popUp_ = ctx_.SET.EMAILPOPUPMESSAGE == 1;
        account_ = mail::loadAccount(settings::SettingsManager(ctx_.world()));
    }

protected:
    // Why a message was not sent; a desktop without a mail client is kept in
    // mind for the run's last message.
    QString whyNotSent(const mail::Result& r)
    {
        noClient_ = noClient_ || r.noClient;
        return notSentReason(r);
    }
    // The run's last message. When the desktop had no mail client to take a
    // message, it asks whether to set the mail server, and Yes opens the
    // account window.
    void report(const QString& text, const QString& caption, errors::Icon icon = errors::Icon::Exclamation)
    {
        if (!noClient_) {
            errs().show(text, caption, icon);
            return;
        }
        const QString offer = QStringLiteral("|Set the mail server now, so that e-mail goes out through it?");
        if (errs().askYes(text + offer, caption))
            mail::openAccountWindow(ctx_.world());
    }

    // The procedure's response, and the window goes.
    void finish(bool completed)
    {
        errs().setProcedureName(QString());
        ctx_.GlobalResponse = completed ? platform::RequestCompleted : platform::RequestCancelled;
        deleteLater();
    }
    // A single message of the main thread lets the next one be asked for.
    void freeSendEmail()
    {
        if (!batch_ && threadNo_ == 0)
            data::GLO().SendEmail = 0;
    }

    data::Context& ctx_;
    bool batch_;
    files::UInt8 threadNo_;
    bool haveSetUp_ = false;
    bool popUp_ = false;
    mail::Account account_;

private:
    bool noClient_ = false;
};

} // namespace email
