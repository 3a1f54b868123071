/*
 * Sends invoices, credit memos and statements by e-mail, one at a time or as a batch of
 * handed-over or tagged documents, behind a small progress window. A Win entry point builds a run
 * and starts its coroutine run(), which waits once, checks the company setup, composes a message,
 * asks prepareSend for the options and mails it in the background. A document is marked e-mailed,
 * charged or untagged only after its message was accepted, so a batch can be repeated for the
 * rest. Invoices have two runs of their own, while credit memos and statements share
 * DocumentMailRun and supply its virtual steps. The runs take default numbers and addresses from
 * GLO and settle GLO:TestData when they end.
 */
#include "shared/email/EmailWindows.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/help/Help.h"
#include "platform/mail/AccountWindow.h"
#include "platform/runtime/Runtime.h"
#include "shared/email/CreditMemoMail.h"
#include "shared/email/DocumentMailWindows.h"
#include "shared/email/InvoiceMail.h"
#include "shared/email/OtherMailWindows.h"
#include "shared/email/SendRun.h"
#include "shared/email/StatementMail.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace email {

namespace {

const QString SingleProcedure = QStringLiteral("Win:EmailInvoice");
const QString TaggedProcedure = QStringLiteral("Win:EmailInvoiceTagged");
const QString InvoiceUserText = QStringLiteral("Processing Invoice Email");

// The name used in messages to the user, so invoice 42 reads "Invoice 00000042".
QString invoiceName(int invoiceNo)
{
    return QStringLiteral("Invoice %1").arg(eightDigits(invoiceNo));
}

// These runs leave GLO:TestData clear when they end.
class DocumentSendRun : public SendRun {
public:
    using SendRun::SendRun;

protected:
    // The clean-up comes before SendRun::finish, and TestData is 0 from here on whether or not the
    // run completed. DocumentMailRun::done relies on that order when it puts an earlier value
    // back.
    void finish(bool completed)
    {
        freeSendEmail();
        data::GLO().TestData = 0;
        SendRun::finish(completed);
    }
};

// Mails one invoice. Each way out of run() passes through finish, with true only when the mail
// layer took the message.
class SingleRun : public DocumentSendRun {
public:
    SingleRun(data::Context& ctx, const platform::Parameters& p)
        : DocumentSendRun(ctx, SingleProcedure, InvoiceUserText, false)
    {
        const data::Globals& g = data::GLO();
        // A parameter that is present wins over the global even when its value is empty. An
        // EmailAddress passed as "" therefore stays blank and does not fall back to
        // GLO:CustomerEmailAddress.
        invoiceNo_ =
            p.contains(QStringLiteral("InvoiceNo")) ? p.value(QStringLiteral("InvoiceNo")).toInt() : int(g.InvoiceNo);
        address_ = p.contains(QStringLiteral("EmailAddress")) ? p.value(QStringLiteral("EmailAddress")).toString()
                                                              : g.CustomerEmailAddress.qstr();
        file_ = p.value(QStringLiteral("File")).toString();
        // A file named by the caller is used as it is. The standard PDF path is worked out only
        // when none was named and the setup asks for PDFs; otherwise the path stays blank.
        if (file_.isEmpty() && ctx.SET.MakePDF)
            file_ = invoicePdfPath(ctx.world(), invoiceNo_);
    }

    runtime::Task run()
    {
        // The first wait hands control back to EMAILINVOICE, which can then return the window to
        // its caller before a message box or the mail account is touched.
        co_await runtime::after(TimerMs, this);
        if (!haveSetUp_) {
            errs().show(QStringLiteral("The company setup cannot be read; the invoice was not e-mailed."),
                        errors::caption::Whoops);
            finish(false);
            co_return;
        }
        // The message lives in the coroutine's frame, so it stays valid through both waits below
        // while the mail layer works on it.
        const InvoiceMail m = invoiceMail(ctx_, invoiceNo_, address_, file_, InvoiceVariant::Single);
        if (!m.ok()) {
            errs().show(m.error + QStringLiteral("|Nothing was sent."), errors::caption::Whoops);
            finish(false);
            co_return;
        }
        // No options means that the send was not prepared. The run then ends as not completed, and
        // the invoice is not marked.
        const std::optional<mail::SendOptions> options = co_await mail::prepareSend(this, m.message, account_, popUp_);
        if (!options) {
            finish(false);
            co_return;
        }
        // One message has no finer steps to measure, so the bar shows 50 while it is being sent
        // and 100 when the attempt is over, even a failed one.
        showPercent(50);
        const mail::Result r = co_await mail::sendInBackground(m.message, account_, *options, this);
        showPercent(100);
        if (r.ok)
            markInvoiceEmailed(ctx_, invoiceNo_);
        else
            report(QStringLiteral("%1 was not sent: %2").arg(invoiceName(invoiceNo_), whyNotSent(r)),
                        errors::caption::Whoops);
        finish(r.ok);
    }

private:
    int invoiceNo_ = 0;
    QString address_;
    QString file_;
};

// Mails a batch of invoices one after the other. One that cannot be composed or sent is noted and
// the batch goes on; Cancel or missing send options stop it. The results are told once, at the
// end.
class TaggedRun : public DocumentSendRun {
public:
    TaggedRun(data::Context& ctx, const platform::Parameters& p)
        : DocumentSendRun(ctx, TaggedProcedure, InvoiceUserText, true)
    {
        // Presence decides here, not content. An empty Invoices list still counts as handed over,
        // so the run reports that there are no records and does not turn to the tags.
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
            showNoRecords();
            finish(false);
            co_return;
        }

        int sent = 0;
        int orphans = 0;
        bool stopped = false;
        std::vector<DocumentNotSent> notSent;
        // The two lists run in parallel: files_ holds the PDF for the invoice at the same index. A
        // Files list that is too short yields a blank name, which the MakePDF path may then fill.
        for (std::size_t i = 0; i < invoices_.size(); ++i) {
            // Cancel is looked at only between invoices. A message already on its way is finished
            // and counted first.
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
            if (!handedOver_ && m.failure == DocumentMail::Failure::DocumentMissing) {
                ++orphans;
                continue;
            }
            if (!m.ok()) {
                notSent.push_back({invoiceName(n), m.error});
                continue;
            }
            const std::optional<mail::SendOptions> options = co_await mail::prepareSend(this, m.message, account_, popUp_);
            if (!options) {
                stopped = true;
                break;
            }
            const mail::Result r = co_await mail::sendInBackground(m.message, account_, *options, this);
            if (r.ok) {
                // The tag goes only after a successful send, so a later tagged run picks up just
                // the invoices that failed or were not reached. A handed-over invoice loses its
                // tag as well.
                ++sent;
                markInvoiceEmailed(ctx_, n);
                data::CLRTAG_(ctx_, data::InvoiceTags, n);
            } else {
                notSent.push_back({invoiceName(n), whyNotSent(r)});
            }
            // Integer division rounds down but still ends at 100: three invoices give 33, 66 and
            // 100. Invoices passed over by continue do not move the bar; the next one attempted
            // makes up for them because the index is counted, not the sends.
            showPercent(int((i + 1) * 100 / invoices_.size()));
        }
        // Orphans leave the total, while invoices not reached after a stop remain in it. With five
        // tags, one orphan, three sent and one failure, the summary reports three of four.
        const int total = int(invoices_.size()) - orphans;
        // This holds only when each tag was an orphan. A stopped run has at least one invoice that
        // is not an orphan, so its summary is still shown.
        if (total == 0) {
            showNoRecords();
            finish(false);
            co_return;
        }
        report(documentBatchSummary(QStringLiteral("invoice"), sent, total, notSent, stopped, {},
                                         QStringLiteral("The invoices not sent stay tagged.")),
                    QStringLiteral("Invoice Email"),
                    notSent.empty() && !stopped ? errors::Icon::Information : errors::Icon::Exclamation);
        // Completed means that the batch went through to its end, even if some messages failed;
        // the summary has already named those.
        finish(!stopped);
    }

private:
    // The tagged invoices in number order, read before anything is sent.
    std::vector<int> taggedInvoices()
    {
        std::vector<int> out;
        if (ctx_.Relate.TagFile_.open() != files::Level::Benign)
            return out;
        for (files::Int32 n = data::FSTTAG_(ctx_, data::InvoiceTags); n != 0;
             n = data::NXTTAG_(ctx_, data::InvoiceTags))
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

// Builds the fixed-size window. Label, bar and percentage text must exist before showPercent(0) is
// called, since it writes to the last two without a check. The Cancel button is always created and
// is merely hidden for runs that cannot be cancelled.
SendProgress::SendProgress(const QString& userText, bool cancellable, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Processing Records"));
    // Every e-mail run shows this window; one page tells them all.
    help::setPage(this, QStringLiteral("idh_winemail.htm"));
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
    // The click only sets a flag, which a batch reads before its next document. Disabling the
    // button shows that the request was taken while the current message is still being sent.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        cancel_->setEnabled(false);
    });
}

// Expects 0 to 100, the range of the bar. The number is padded to three places, so 7 is written
// with two leading blanks and the text keeps its length in characters.
void SendProgress::showPercent(int percent)
{
    thermometer_->setValue(percent);
    pctText_->setText(QStringLiteral("%1% Completed").arg(percent, 3));
}

} // namespace email

namespace Win {

// The window comes back as soon as run() reaches its first wait; the sending continues from the
// event loop. The result of the run is therefore not known to this function.
QWidget* EMAILINVOICE(platform::ThreadContext& base, const platform::Parameters& p)
{
    auto* w = new email::SingleRun(data::dataContext(base), p);
    w->run();
    return w;
}

} // namespace Win

namespace Win {

QWidget* EmailInvoiceTagged(platform::ThreadContext& base, const platform::Parameters& p)
{
    auto* w = new email::TaggedRun(data::dataContext(base), p);
    w->run();
    return w;
}

} // namespace Win

namespace routines {

// Ties each procedure name to its function. Callers reach the windows through these strings, so a
// changed spelling here must be changed wherever the name is used, including the names the runs
// pass to their base class.
void registerEmailWindows(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Win:EmailInvoice"), Win::EMAILINVOICE);
    rt.registerProcedure(QStringLiteral("Win:EmailInvoiceTagged"), Win::EmailInvoiceTagged);
    rt.registerProcedure(QStringLiteral("WIN:EMAILCREDITMEMO"), Win::EMAILCREDITMEMO);
    rt.registerProcedure(QStringLiteral("Win:EmailCreditMemoTagged"), Win::EmailCreditMemoTagged);
    rt.registerProcedure(QStringLiteral("WIN:EMAILFINANCESTATEMENT"), Win::EMAILFINANCESTATEMENT);
    rt.registerProcedure(QStringLiteral("Win:EmailFinanceStatementTagged"), Win::EmailFinanceStatementTagged);
    rt.registerProcedure(QStringLiteral("WIN:EMAILPURCHASEORDER"), Win::EMAILPURCHASEORDER);
    rt.registerProcedure(QStringLiteral("Win:EmailCustomerBulk"), Win::EmailCustomerBulk);
    rt.registerProcedure(QStringLiteral("Win:EmailCustomerCatalogTagged"), Win::EmailCustomerCatalogTagged);
}

} // namespace routines

// ---------------------------------------------------------------------------
// Credit memos and statements.

namespace email {

namespace {

// One document of a run and what composing it gave.
struct DocumentItem {
    QString key;     // credit-memo number or customer number
    QString address; // blank: the customer's own
    QString file;    // the PDF; blank: the text form
};
// What compose() hands to run(): the message or its failure, and two facts that the batch and
// accepted() need later. An orphan is tested before the failure, so it never reaches the list of
// documents not sent.
struct Composed {
    DocumentMail mail;
    bool chargeDue = false;
    bool orphan = false; // a tag whose record is gone: passed over
};

// The run of the credit-memo and statement windows: one message, or a batch
// that sends one per document and clears the tag of each message taken.
class DocumentMailRun : public DocumentSendRun {
public:
    // TestData is remembered here, at construction, because finish() sets it to 0. With
    // clearsTestData false the remembered value returns at the end.
    DocumentMailRun(data::Context& ctx, const QString& procedure, const QString& userText, bool batch,
                    bool clearsTestData)
        : DocumentSendRun(ctx, procedure, userText, batch), clearsTestData_(clearsTestData),
          testData_(data::GLO().TestData)
    {
    }

    // Drives both kinds of document through the virtual steps: items, compose, accepted and, in a
    // batch, untag. Each exit goes through done() or noRecords(), never straight to finish(), or
    // TestData would not be restored.
    runtime::Task run()
    {
        co_await runtime::after(TimerMs, this);
        if (!haveSetUp_) {
            errs().show(QStringLiteral("The company setup cannot be read; no %1 was e-mailed.").arg(kind()),
                        errors::caption::Whoops);
            done(false);
            co_return;
        }
        if (wantsDates()) {
            // The dates must be known before anything is composed. They are taken from the globals
            // right after the dialog completes; any other response ends the run with nothing sent.
            const int response = co_await runtime::call(QStringLiteral("Win:AskforDay"), ctx_);
            if (response != platform::RequestCompleted) {
                done(false);
                co_return;
            }
            startDate_ = data::GLO().StartDate;
            endDate_ = data::GLO().EndDate;
        }
        std::vector<DocumentItem> docs = items();
        if (!batch_) {
            // A single run needs items() to return at least one document, as front() on an empty
            // vector is undefined. Both derived constructors ensure this by adding exactly one.
            const DocumentItem& d = docs.front();
            const Composed c = compose(d);
            if (!c.mail.ok()) {
                errs().show(c.mail.error + QStringLiteral("|Nothing was sent."), errors::caption::Whoops);
                done(false);
                co_return;
            }
            const std::optional<mail::SendOptions> options = co_await mail::prepareSend(this, c.mail.message, account_, popUp_);
            if (!options) {
                done(false);
                co_return;
            }
            showPercent(50);
            const mail::Result r = co_await mail::sendInBackground(c.mail.message, account_, *options, this);
            showPercent(100);
            if (r.ok)
                accepted(d, c);
            else
                report(QStringLiteral("%1 was not sent: %2").arg(itemName(d), whyNotSent(r)),
                            errors::caption::Whoops);
            done(r.ok);
            co_return;
        }
        if (docs.empty()) {
            noRecords();
            co_return;
        }

        int sent = 0;
        int orphans = 0;
        bool stopped = false;
        std::vector<DocumentNotSent> notSent;
        for (std::size_t i = 0; i < docs.size(); ++i) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            // The reference stays good across the waits because docs belongs to this coroutine and
            // is not changed while the loop runs.
            const DocumentItem& d = docs[i];
            const Composed c = compose(d);
            if (c.orphan) {
                ++orphans;
                continue;
            }
            if (!c.mail.ok()) {
                notSent.push_back({itemName(d), c.mail.error});
                continue;
            }
            const std::optional<mail::SendOptions> options = co_await mail::prepareSend(this, c.mail.message, account_, popUp_);
            if (!options) {
                stopped = true;
                break;
            }
            const mail::Result r = co_await mail::sendInBackground(c.mail.message, account_, *options, this);
            if (r.ok) {
                ++sent;
                // accepted() comes before untag(), so the record is marked or the charge posted
                // while the tag is still set. Neither step returns a result, so the document
                // counts as sent whatever they meet.
                accepted(d, c);
                untag(d);
            } else {
                notSent.push_back({itemName(d), whyNotSent(r)});
            }
            showPercent(int((i + 1) * 100 / docs.size()));
        }
        const int total = int(docs.size()) - orphans;
        if (total == 0) {
            noRecords();
            co_return;
        }
        report(documentBatchSummary(kind(), sent, total, notSent, stopped), caption(),
                    notSent.empty() && !stopped ? errors::Icon::Information : errors::Icon::Exclamation);
        done(!stopped);
    }

protected:
    // Read when the run starts, after SetUp.
    virtual std::vector<DocumentItem> items() = 0;
    // Must report trouble through the returned mail, since run() looks only at the orphan flag and
    // mail.ok(). It is called once per document, just before that document is sent.
    virtual Composed compose(const DocumentItem& d) = 0;
    // After the mail layer took the message.
    virtual void accepted(const DocumentItem& d, const Composed& c) = 0;
    virtual void untag(const DocumentItem&) {}
    virtual bool wantsDates() const { return false; }
    virtual QString itemName(const DocumentItem& d) const = 0;
    virtual QString kind() const = 0;
    virtual QString caption() const = 0;

    // The handed-over documents, with their PDFs; false when none were.
    bool handedOver(const platform::Parameters& p, const QString& name, std::vector<DocumentItem>& out) const
    {
        if (!p.contains(name))
            return false;
        const QStringList files = p.value(QStringLiteral("Files")).toStringList();
        const QVariantList keys = p.value(name).toList();
        for (qsizetype i = 0; i < keys.size(); ++i)
            out.push_back({keys[i].toString(), {}, files.value(i)});
        return true;
    }

    std::int32_t startDate_ = 0;
    std::int32_t endDate_ = 0;

private:
    void noRecords()
    {
        showNoRecords();
        done(false);
    }

    // The order counts: finish() clears TestData and only then is the saved value put back. A
    // statement run built while TestData was 1 leaves it at 1, while a tagged credit-memo run
    // leaves 0. The members are read after finish(), so this object must still exist then.
    void done(bool completed)
    {
        finish(completed);
        if (!clearsTestData_)
            data::GLO().TestData = testData_;
    }

    bool clearsTestData_;
    files::UInt8 testData_;
};

} // namespace

} // namespace email

namespace email {

namespace {

// Falls back only when the key is absent; a key present with an empty value gives an empty string.
QString param(const platform::Parameters& p, const char* name, const QString& otherwise)
{
    const QString key = QString::fromLatin1(name);
    return p.contains(key) ? p.value(key).toString() : otherwise;
}

// Supplies the credit-memo steps. Keys are numbers kept as text, turned back with toInt() wherever
// a record, path or tag is needed.
class CreditMemoRun : public DocumentMailRun {
public:
    CreditMemoRun(data::Context& ctx, const platform::Parameters& p, bool batch)
        : DocumentMailRun(ctx,
                          batch ? QStringLiteral("Win:EmailCreditMemoTagged") : QStringLiteral("WIN:EMAILCREDITMEMO"),
                          QStringLiteral("Processing Credit Memo Email"), batch, batch)
    {
        // The last argument passes batch a second time as clearsTestData, so the tagged run ends
        // with TestData at 0 and the single one restores it.
        const data::Globals& g = data::GLO();
        if (batch)
            handedOver_ = handedOver(p, QStringLiteral("CreditMemos"), docs_);
        else
            docs_.push_back({param(p, "CreditMemoNo", QString::number(g.CreditMemoNo)),
                             param(p, "EmailAddress", g.CustomerEmailAddress.qstr()), param(p, "File", {})});
    }

protected:
    std::vector<DocumentItem> items() override
    {
        if (batch_ && !handedOver_)
            docs_ = tagged();
        // Fills in the PDF paths before run() gets its copy of the list. A file still blank
        // afterwards means the text form.
        for (DocumentItem& d : docs_)
            if (d.file.isEmpty() && ctx_.SET.MakePDF)
                d.file = creditMemoPdfPath(ctx_.world(), d.key.toInt());
        return docs_;
    }
    Composed compose(const DocumentItem& d) override
    {
        Composed c;
        c.mail = creditMemoMail(ctx_, d.key.toInt(), d.address, d.file,
                                batch_ ? CreditMemoVariant::Tagged : CreditMemoVariant::Single);
        // A missing credit memo is passed over only if its number came from a tag; one the caller
        // asked for is reported as a failure.
        c.orphan = batch_ && !handedOver_ && c.mail.failure == DocumentMail::Failure::DocumentMissing;
        return c;
    }
    void accepted(const DocumentItem& d, const Composed&) override { markCreditMemoEmailed(ctx_, d.key.toInt()); }
    void untag(const DocumentItem& d) override { data::CLRTAG_(ctx_, data::CreditMemoTags, d.key.toInt()); }
    QString itemName(const DocumentItem& d) const override
    {
        return QStringLiteral("Credit memo %1").arg(eightDigits(d.key.toInt()));
    }
    QString kind() const override { return QStringLiteral("credit memo"); }
    QString caption() const override { return QStringLiteral("Credit Memo Email"); }

private:
    // In credit-memo number order, read before anything is sent.
    std::vector<DocumentItem> tagged()
    {
        std::vector<int> numbers;
        if (ctx_.Relate.TagFile_.open() == files::Level::Benign) {
            for (files::Int32 n = data::FSTTAG_(ctx_, data::CreditMemoTags); n != 0;
                 n = data::NXTTAG_(ctx_, data::CreditMemoTags))
                numbers.push_back(n);
            ctx_.Relate.TagFile_.close();
        }
        std::sort(numbers.begin(), numbers.end());
        std::vector<DocumentItem> out;
        for (int n : numbers)
            out.push_back({QString::number(n), {}, {}});
        return out;
    }

    bool handedOver_ = false;
    std::vector<DocumentItem> docs_;
};

// Supplies the statement steps. Customers are keyed by text, and an accepted statement may lead to
// a finance charge being posted, which is why compose() passes chargeDue on to accepted().
class StatementRun : public DocumentMailRun {
public:
    StatementRun(data::Context& ctx, const platform::Parameters& p, bool batch)
        : DocumentMailRun(ctx,
                          batch ? QStringLiteral("Win:EmailFinanceStatementTagged")
                                : QStringLiteral("WIN:EMAILFINANCESTATEMENT"),
                          QStringLiteral("Processing Finance Statements Email"), batch, false)
    {
        const data::Globals& g = data::GLO();
        if (batch)
            handedOver_ = handedOver(p, QStringLiteral("Customers"), docs_);
        else
            docs_.push_back({param(p, "CustomerNo", g.CustomerNo.qstr()),
                             param(p, "EmailAddress", g.CustomerEmailAddress.qstr()), param(p, "File", {})});
        // One choice for the whole run: text only when the setup makes no PDFs and the caller
        // passed neither File nor Files. Passing either one selects PDFs, even with an empty
        // value.
        textForm_ = !ctx.SET.MakePDF && !p.contains(QStringLiteral("File")) && !p.contains(QStringLiteral("Files"));
        datesGiven_ = p.contains(QStringLiteral("StartDate"));
        // Absent dates become 0. In the text form without a StartDate, run() replaces both with
        // the answers from the date dialog.
        startDate_ = p.value(QStringLiteral("StartDate")).toInt();
        endDate_ = p.value(QStringLiteral("EndDate")).toInt();
    }

protected:
    bool wantsDates() const override { return textForm_ && !datesGiven_; }
    std::vector<DocumentItem> items() override
    {
        if (batch_ && !handedOver_)
            docs_ = tagged();
        return docs_;
    }
    Composed compose(const DocumentItem& d) override
    {
        Composed c;
        QString file = d.file;
        // A blank file would be taken as a request for the text form, so in a PDF run the path is
        // worked out here. If the customer number gives no path, the statement fails with a
        // message instead of going out as text.
        if (!textForm_ && file.isEmpty()) {
            file = statementPdfPath(ctx_.world(), d.key);
            if (file.isEmpty()) {
                c.mail = documentFailure(DocumentMail::Failure::FileMissing,
                                         QStringLiteral("The customer number %1 cannot name a PDF file.").arg(d.key));
                return c;
            }
        }
        const StatementMail m = statementMail(ctx_, d.key, d.address, file, startDate_, endDate_,
                                              batch_ ? StatementVariant::Tagged : StatementVariant::Single);
        // The assignment keeps only the part common to all document mails, so chargeDue has to be
        // copied separately.
        c.mail = m;
        c.chargeDue = m.chargeDue;
        c.orphan = batch_ && !handedOver_ && m.failure == DocumentMail::Failure::CustomerMissing;
        return c;
    }
    // Posts the charge only once the statement has been taken, so a failed send leaves the account
    // as it was. An error in posting is reported if the result names a file; the statement still
    // counts as sent.
    void accepted(const DocumentItem& d, const Composed& c) override
    {
        if (!c.chargeDue)
            return;
        const rules::FinanceChargeResult r = postStatementCharge(ctx_, d.key, startDate_);
        if (!r && r.file)
            r.file->report(r.status);
    }
    void untag(const DocumentItem& d) override { data::CLRTAGPOS_(ctx_, data::CustomerTags, d.key.toStdString()); }
    QString itemName(const DocumentItem& d) const override
    {
        return QStringLiteral("The statement of customer %1").arg(files::clip(d.key));
    }
    QString kind() const override { return QStringLiteral("statement"); }
    QString caption() const override { return QStringLiteral("Finance Statement Email"); }

private:
    // In customer-number order, read before anything is sent.
    std::vector<DocumentItem> tagged()
    {
        QStringList numbers;
        if (ctx_.Relate.TagFilePos_.open() == files::Level::Benign) {
            for (std::string n = data::FSTTAGPOS_(ctx_, data::CustomerTags); !n.empty();
                 n = data::NXTTAGPOS_(ctx_, data::CustomerTags))
                numbers << QString::fromStdString(n);
            ctx_.Relate.TagFilePos_.close();
        }
        std::sort(numbers.begin(), numbers.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        std::vector<DocumentItem> out;
        for (const QString& n : numbers)
            out.push_back({n, {}, {}});
        return out;
    }

    bool handedOver_ = false;
    bool textForm_ = true;
    bool datesGiven_ = false;
    std::vector<DocumentItem> docs_;
};

// Shared start for the four credit-memo and statement windows. The batch flag is the only
// difference between a single and a tagged window: it selects the procedure name, the layout
// variant and the source of the documents.
template <class Run> QWidget* startRun(platform::ThreadContext& base, const platform::Parameters& p, bool batch)
{
    auto* w = new Run(data::dataContext(base), p, batch);
    w->run();
    return w;
}

} // namespace

} // namespace email

namespace Win {

QWidget* EMAILCREDITMEMO(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return email::startRun<email::CreditMemoRun>(ctx, p, false);
}

QWidget* EMAILFINANCESTATEMENT(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return email::startRun<email::StatementRun>(ctx, p, false);
}

} // namespace Win

namespace Win {

QWidget* EmailCreditMemoTagged(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return email::startRun<email::CreditMemoRun>(ctx, p, true);
}

QWidget* EmailFinanceStatementTagged(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return email::startRun<email::StatementRun>(ctx, p, true);
}

} // namespace Win
