/*
 * Writes a finance statement PDF for the tagged customers that still exist, one at a time over a
 * single period, then passes the written ones to the e-mail procedure. run() is a coroutine: it
 * waits for the timer, asks for the period, takes the customer list once and awaits one statement
 * procedure per customer. The period comes back through the global StartDate and EndDate. The
 * window may be destroyed during a wait, so each wait is followed by a check before members are
 * used again.
 */
#include "data/Context.h"
#include "data/Globals.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/documents/DocumentPreparation.h"
#include "reports/framework/PdfProcess.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"
#include "reports/statements/StatementDocuments.h"
#include "shared/email/StatementMail.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace reports {

namespace {

const QString Procedure = QStringLiteral("Win:ProcessTaggedFinance");

class StatementPdfProcess : public PdfProcess {
public:
    explicit StatementPdfProcess(data::Context& ctx)
        : PdfProcess(ctx, Procedure, QStringLiteral("Processing Customer Finance Records"))
    {
    }

    runtime::Task run()
    {
        // Turns null when the widget is destroyed, which lets the resumed coroutine leave without
        // touching freed members.
        QPointer<QWidget> self(this);
        co_await runtime::after(TimerMs, this);
        if (!self)
            co_return;
        const int answer = co_await runtime::call(QStringLiteral("Win:AskforDay"), ctx_);
        if (!self)
            co_return;
        // A cancelled period writes nothing and starts no e-mail.
        if (answer == platform::RequestCancelled) {
            finish(false);
            co_return;
        }
        // Copied once, so a change to the globals while a statement is awaited cannot split the
        // run over two periods.
        const std::int32_t start = data::GLO().StartDate, end = data::GLO().EndDate;
        errors::ErrorManager& em = runtime::Runtime::get().errors();
        em.setProcedureName(Procedure);
        // An empty list does not end the run here: after the message the loop is skipped, the
        // status note appears and finish() is still reached.
        const std::vector<std::string> customers = existingCustomers();
        if (customers.empty())
            em.show(QStringLiteral("There are no records available to process."), QStringLiteral("No Records"),
                    errors::Icon::Information);
        QStringList written, files;
        // A cancel is seen between customers; the PDFs written up to then still go to the e-mail
        // below.
        for (size_t i = 0; i < customers.size() && !cancelled_; ++i) {
            const QString no = QString::fromStdString(customers[i]);
            // The modes go as parameters: a statement started elsewhere meanwhile prints as it should.
            platform::Parameters p;
            p.insert(QStringLiteral("CustomerNo"), no);
            p.insert(QStringLiteral("SendEmail"), 1);
            p.insert(QStringLiteral("ThreadNo"), 1);
            p.insert(QStringLiteral("StartDate"), start);
            p.insert(QStringLiteral("EndDate"), end);
            const QString file = email::statementPdfPath(ctx_.world(), no);
            const int result = co_await runtime::call(QStringLiteral("Prn:CustomerFinanceStatement"), ctx_, p);
            if (!self)
                co_return;
            // Completed means this run wrote the file: an older one is never handed on.
            if (result == platform::RequestCompleted && QFileInfo::exists(file)) {
                // Both lists grow together, so the same index means the same customer in each.
                written << no;
                files << file;
            }
            // Counts customers tried, not files written: with one failure among three the progress
            // still reaches 3 of 3.
            co_await documentDone(i + 1, customers.size());
            if (!self)
                co_return;
        }
        // Only the statements written go to the e-mail; the other tags stay.
        platform::Parameters p;
        p.insert(QStringLiteral("Customers"), written);
        p.insert(QStringLiteral("Files"), files);
        p.insert(QStringLiteral("StartDate"), start);
        p.insert(QStringLiteral("EndDate"), end);
        if (written.isEmpty())
            runtime::Runtime::get().statusNote(QStringLiteral("No statement PDF was written; nothing to e-mail."));
        else
            startDocumentEmail(QStringLiteral("Win:EmailFinanceStatementTagged"), p,
                               files.size() == 1 ? files.front()
                                                 : QStringLiteral("%1 statement PDFs in %2")
                                                       .arg(files.size())
                                                       .arg(QFileInfo(files.front()).absolutePath()));
        finish(!cancelled_);
    }

private:
    // The tagged customers that are there, in customer-number order.
    std::vector<std::string> existingCustomers()
    {
        std::vector<std::string> out;
        // If either file cannot be opened the list stays empty, which run() treats like having no
        // tagged customers.
        ReportFiles opened(managers().errors);
        if (!opened.OpenFileChecked(ctx_.Access.Customer) || !opened.OpenFileChecked(ctx_.Access.TagFilePos_))
            return out;
        for (const std::string& no : data::tagPositions(ctx_, data::CustomerTags)) {
            data::Customer::table().clear(ctx_.CUS);
            ctx_.CUS.CustomerNo = no;
            if (ctx_.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) == files::Level::Benign)
                out.push_back(ctx_.CUS.CustomerNo.str());
        }
        // Compares as text without regard to case, so "10" comes before "9" and "a2" before "B1".
        std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
            return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
        });
        return out;
    }
};

} // namespace

} // namespace reports

namespace Win {

// Takes no parameters into account: the customers come from the tags, the period from the question
// in run().
QWidget* ProcessTaggedFinance(platform::ThreadContext& base, const platform::Parameters&)
{
    return reports::startPdfProcess<reports::StatementPdfProcess>(base);
}

} // namespace Win
