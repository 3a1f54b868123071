#include "shared/email/EmailWindows.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/mail/Account.h"
#include "platform/mail/AccountWindow.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "shared/email/InvoiceMail.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace email {

namespace {

const QString SingleProcedure = QStringLiteral("Win:EmailInvoice");
const QString TaggedProcedure = QStringLiteral("Win:EmailInvoiceTagged");
constexpr int TimerMs = 10;
constexpr files::Int32 InvoiceTags = 3;

errors::ErrorManager& errs()
{
    return runtime::Runtime::get().errors();
}

mail::Account account(data::Context& ctx)
{
    return mail::loadAccount(settings::SettingsManager(ctx.world()));
}

QString notSentReason(const mail::Result& r)
{
    if (r.cancelled)
        return QStringLiteral("the password was not given.");
    return r.reason.isEmpty() ? QStringLiteral("the mail layer gave no reason.") : r.reason;
}

// What a sending window copies when it starts and leaves when it ends.
class SendRun : public SendProgress {
public:
    // A single message cannot be called back once it is on its way; a batch
    // stops before its next one.
    SendRun(data::Context& ctx, const QString& procedure, bool batch)
        : SendProgress(QStringLiteral("Processing Invoice Email"), batch), ctx_(ctx), batch_(batch),
          threadNo_(data::GLO().ThreadNo)
    {
        setObjectName(procedure);
        errs().setProcedureName(procedure);
        haveSetUp_ = data::readSetUp(ctx_);
        data::readSetRep(ctx_);
        popUp_ = ctx_.SET.EMAILPOPUPMESSAGE == 1;
        account_ = account(ctx_);
    }

protected:
    void finish(bool completed)
    {
        data::Globals& g = data::GLO();
        if (!batch_ && threadNo_ == 0)
            g.SendEmail = 0;
        g.TestData = 0;
        errs().setProcedureName(QString());
        ctx_.GlobalResponse = completed ? platform::RequestCompleted : platform::RequestCancelled;
        deleteLater();
    }

    data::Context& ctx_;
    bool batch_;
    files::UInt8 threadNo_;
    bool haveSetUp_ = false;
    bool popUp_ = false;
    mail::Account account_;
};

class SingleRun : public SendRun {
public:
    SingleRun(data::Context& ctx, const platform::Parameters& p) : SendRun(ctx, SingleProcedure, false)
    {
        const data::Globals& g = data::GLO();
        invoiceNo_ =
            p.contains(QStringLiteral("InvoiceNo")) ? p.value(QStringLiteral("InvoiceNo")).toInt() : int(g.InvoiceNo);
        address_ = p.contains(QStringLiteral("EmailAddress")) ? p.value(QStringLiteral("EmailAddress")).toString()
                                                              : g.CustomerEmailAddress.qstr();
        file_ = p.value(QStringLiteral("File")).toString();
        if (file_.isEmpty() && ctx.SET.MakePDF)
            file_ = invoicePdfPath(ctx.world(), invoiceNo_);
    }

    runtime::Task run()
    {
        co_await runtime::after(TimerMs, this);
        if (!haveSetUp_) {
            errs().show(QStringLiteral("The company setup cannot be read; the invoice was not e-mailed."),
                        errors::caption::Whoops);
            finish(false);
            co_return;
        }
        const InvoiceMail m = invoiceMail(ctx_, invoiceNo_, address_, file_, InvoiceVariant::Single);
        if (!m.ok()) {
            errs().show(m.error + QStringLiteral("|Nothing was sent."), errors::caption::Whoops);
            finish(false);
            co_return;
        }
        const std::optional<mail::SendOptions> options = mail::prepareSend(this, m.message, account_, popUp_);
        if (!options) {
            finish(false);
            co_return;
        }
        showPercent(50);
        const mail::Result r = co_await mail::sendInBackground(m.message, account_, *options, this);
        showPercent(100);
        if (r.ok)
            markInvoiceEmailed(ctx_, invoiceNo_);
        else
            errs().show(QStringLiteral("Invoice %1 was not sent: %2").arg(eightDigits(invoiceNo_), notSentReason(r)),
                        errors::caption::Whoops);
        finish(r.ok);
    }

private:
    int invoiceNo_ = 0;
    QString address_;
    QString file_;
};

class TaggedRun : public SendRun {
public:
    TaggedRun(data::Context& ctx, const platform::Parameters& p) : SendRun(ctx, TaggedProcedure, true)
    {
        handedOver_ = p.contains(QStringLiteral("Invoices"));
        for (const QVariant& v : p.value(QStringLiteral("Invoices")).toList())
            invoices_.push_back(v.toInt());
        files_ = p.value(QStringLiteral("Files")).toStringList();
    }

    runtime::Task run()
    {
        co_await runtime::after(TimerMs, this);
        if (!haveSetUp_) {
            errs().show(QStringLiteral("The company setup cannot be read; no invoice was e-mailed."),
                        errors::caption::Whoops);
            finish(false);
            co_return;
        }
        if (!handedOver_)
            invoices_ = taggedInvoices();
        if (invoices_.empty()) {
            errs().show(QStringLiteral("There are no records available to process."), QStringLiteral("No Records"),
                        errors::Icon::Information);
            finish(false);
            co_return;
        }

        int sent = 0;
        int orphans = 0;
        bool stopped = false;
        std::vector<NotSent> notSent;
        for (std::size_t i = 0; i < invoices_.size(); ++i) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            const int n = invoices_[i];
            QString file = files_.value(qsizetype(i));
            if (file.isEmpty() && ctx_.SET.MakePDF)
                file = invoicePdfPath(ctx_.world(), n);
            const InvoiceMail m = invoiceMail(ctx_, n, {}, file, InvoiceVariant::Tagged);
            // A tag left behind by a deleted invoice is passed over.
            if (!handedOver_ && m.failure == InvoiceMail::Failure::InvoiceMissing) {
                ++orphans;
                continue;
            }
            if (!m.ok()) {
                notSent.push_back({n, m.error});
                continue;
            }
            const std::optional<mail::SendOptions> options = mail::prepareSend(this, m.message, account_, popUp_);
            if (!options) {
                stopped = true;
                break;
            }
            const mail::Result r = co_await mail::sendInBackground(m.message, account_, *options, this);
            if (r.ok) {
                ++sent;
                markInvoiceEmailed(ctx_, n);
                data::CLRTAG_(ctx_, InvoiceTags, n);
            } else {
                notSent.push_back({n, notSentReason(r)});
            }
            showPercent(int((i + 1) * 100 / invoices_.size()));
        }
        const int total = int(invoices_.size()) - orphans;
        if (total == 0) {
            errs().show(QStringLiteral("There are no records available to process."), QStringLiteral("No Records"),
                        errors::Icon::Information);
            finish(false);
            co_return;
        }
        errs().show(batchSummary(sent, total, notSent, stopped), QStringLiteral("Invoice Email"),
                    notSent.empty() && !stopped ? errors::Icon::Information : errors::Icon::Exclamation);
        finish(!stopped);
    }

private:
    // The tagged invoices in number order, read before anything is sent.
    std::vector<int> taggedInvoices()
    {
        std::vector<int> out;
        if (ctx_.Relate.TagFile_.open() != files::Level::Benign)
            return out;
        for (files::Int32 n = data::FSTTAG_(ctx_, InvoiceTags); n != 0; n = data::NXTTAG_(ctx_, InvoiceTags))
            out.push_back(n);
        ctx_.Relate.TagFile_.close();
        // The walk follows the tags' values; the run goes by invoice number.
        std::sort(out.begin(), out.end());
        return out;
    }

    bool handedOver_ = false;
    std::vector<int> invoices_;
    QStringList files_;
};

} // namespace

SendProgress::SendProgress(const QString& userText, bool cancellable, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Processing Records"));
    setFixedSize(284, 118);
    userString_ = new QLabel(userText, this);
    userString_->setObjectName(QStringLiteral("UserString"));
    userString_->setGeometry(0, 6, 282, 20);
    userString_->setAlignment(Qt::AlignCenter);
    thermometer_ = new QProgressBar(this);
    thermometer_->setObjectName(QStringLiteral("Thermometer"));
    thermometer_->setGeometry(12, 34, 262, 16);
    thermometer_->setRange(0, 100);
    thermometer_->setTextVisible(false);
    pctText_ = new QLabel(this);
    pctText_->setObjectName(QStringLiteral("PctText"));
    pctText_->setGeometry(0, 60, 282, 20);
    pctText_->setAlignment(Qt::AlignCenter);
    showPercent(0);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    cancel_->setGeometry(92, 80, 98, 32);
    cancel_->setVisible(cancellable);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        cancel_->setEnabled(false);
    });
}

void SendProgress::showPercent(int percent)
{
    thermometer_->setValue(percent);
    pctText_->setText(QStringLiteral("%1% Completed").arg(percent, 3));
}

} // namespace email

namespace WIN {

QWidget* EMAILINVOICE(platform::ThreadContext& base, const platform::Parameters& p)
{
    auto* w = new email::SingleRun(data::dataContext(base), p);
    w->run();
    return w;
}

} // namespace WIN

namespace Win {

QWidget* EmailInvoiceTagged(platform::ThreadContext& base, const platform::Parameters& p)
{
    auto* w = new email::TaggedRun(data::dataContext(base), p);
    w->run();
    return w;
}

} // namespace Win

namespace routines {

void registerEmailWindows(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Win:EmailInvoice"), WIN::EMAILINVOICE);
    rt.registerProcedure(QStringLiteral("Win:EmailInvoiceTagged"), Win::EmailInvoiceTagged);
}

} // namespace routines
