#pragma once

#include "platform/context/ThreadContext.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ReportProcedure.h"
#include "shared/documents/DocumentPictures.h"
#include "data/rules/Statement.h"

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace runtime {
class Runtime;
}

// Customers' statements of account: the billing statement of the tagged
// customers (on the normal or mirrored letterhead) and the finance statement
// of one customer or of the tagged ones. Each customer's statement is built
// from its ledger; a printed statement posts its finance charge as it is
// made, and a preview closed without printing takes out exactly the charges
// that run posted.
namespace reports {

void registerStatementDocuments(runtime::Runtime& rt);

enum class StatementKind { Billing, BillingReverse, Finance, FinanceTagged };

struct StatementModes {
    StatementKind kind = StatementKind::Finance;
    QString customerNo; // the one customer, as the caller wrote it
    bool pdf = false;   // written as the customer's PDF, no charge posted
    bool batch = false; // one of a process's statements: no e-mail window of its own
    bool askDates = true;
    std::int32_t startDate = 0, endDate = 0;
};

// What one customer's statement shows, from its ledger of the period.
struct StatementFigures {
    double previousBalance = 0;
    double financeCharge = 0; // the charge this statement shows and adds, in its currency
    double endBalance = 0;
    bool chargeDue = false; // a charge is to be posted for it
};
// The rate in percent. A period that holds no charge yet shows the rate's
// share of the previous balance, negative on a credit, in its end balance;
// only a positive previous balance has its charge posted.
StatementFigures statementFigures(const rules::StatementLedger& ledger, double ratePercent);

class StatementRun : public ReportProcedure {
public:
    StatementRun(data::Context& ctx, const QString& procedure, StatementModes modes);

    // FIN:RECORDNO of the charges this run posted, for its close.
    const std::vector<std::int32_t>& postedCharges() const { return posted_; }

protected:
    QString progressTitle() const override;
    QString primaryName() const override;
    bool spacerAlways() const override { return false; }
    QStringList pageNumberControls() const override;
    void ready() override;

    reportkit::Layout layout() override;
    std::vector<files::FileManager*> files(data::Context& w) override;
    qint64 recordsTotal(data::Context& w) override;
    bool openView(data::Context&, QString*) override { return true; }
    Read readNext(data::Context& w, QString* error) override;
    void printRecord(data::Context& w, reportkit::Report& r) override;
    void after(int response) override;
    QString pdfName() override;

private:
    bool billing() const { return modes_.kind == StatementKind::Billing || modes_.kind == StatementKind::BillingReverse; }
    bool tagged() const { return modes_.kind != StatementKind::Finance; }
    runtime::Task askDates();
    void prepareCustomer(data::Context& w, reportkit::Report& r);
    void clearTags();

    StatementModes modes_;
    std::vector<std::string> customers_; // the run's snapshot, in customer-number order
    size_t next_ = 0;
    std::vector<data::Finance> entries_;
    rules::StatementLedger ledger_;
    StatementFigures figures_;
    bool many_ = false;
    bool any_ = false;
    bool makePdf_ = false;

    Letterhead letterhead_;
    fillin::CustomerBlock block_;
    QString companyLine_, taxNo_, emailAddress_;
    double balance_ = 0;
    std::vector<std::int32_t> posted_;
};

} // namespace reports

namespace Prn {

// The tagged customers' billing statements.
QWidget* CustomerBilling(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* CustomerBillingReverse(platform::ThreadContext& ctx, const platform::Parameters& p);
// The statement of GLO:CustomerNo (or the parameter "CustomerNo"); with
// "SendEmail" 1 its PDF over the starter's period ("StartDate", "EndDate").
QWidget* CustomerFinanceStatement(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* CustomerFinanceStatementTagged(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn

namespace Win {

// "Processing Records": the statement PDF of every tagged customer over one
// period, then Win:EmailFinanceStatementTagged with the customers whose PDF
// was written. The tags stay for the e-mail.
QWidget* ProcessTaggedFinance(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Win
