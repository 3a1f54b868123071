#include "tables/customers/CustomerSelection.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/runtime/Runtime.h"
#include "shared/lists/ListFrame.h"
#include "shared/rules/TaxSystem.h"
#include "tables/customers/CustomerLists.h"
#include "tables/customers/CustomerRules.h"

#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include <memory>

using lists::ListConfig;
using lists::ListFrame;

namespace tables::customers {

namespace {

constexpr int CustomerTags = 1;
constexpr int PrintBit = 1;
constexpr int EmailJob = 39;

// Column indices of the window's layout (after the tag column).
enum Column { CName, CCompany, CNo, CEmail, CDate, CCity, CState, CCountry, CCounty, CLast, CFirst };
// Tabs the job or the tax system changes.
enum TabIndex { EmailTab = 3, CountyTab = 5, StateTab = 6 };

struct Envelope {
    const char* size;
    const char* report;
    const char* reversed;
};
const Envelope envelopes[] = {
    {"09 - 3 7/8 x 8 7/8\"", "Prn:EnvelopeNo09", "Prn:EnvelopeReverseNo09"},
    {"10 - 4 1/8 x 9 1/2\"", "Prn:EnvelopeNo10", "Prn:EnvelopeReverseNo10"},
    {"11 - 4 1/2 x 10 3/8\"", "Prn:EnvelopeNo11", "Prn:EnvelopeReverseNo11"},
    {"14 - 5 x 11 1/2\"", "Prn:EnvelopeNo14", "Prn:EnvelopeReverseNo14"},
    {"C5 - 162 x 229mm", "Prn:EnvelopeNoC5", "Prn:EnvelopeReverseNoC5"},
    {"C6 - 114 x 162mm", "Prn:EnvelopeNoC6", "Prn:EnvelopeReverseNoC6"},
    {"DL - 110 x 220mm", "Prn:EnvelopeNoDL", "Prn:EnvelopeReverseNoDL"},
};

// What the list reads of the company's settings as it opens.
struct Settings {
    JobSettings job;
    QString taxSystem;
    bool redLine = false;
    QString datePicture;
};

std::optional<bool> readMakePdf(data::Context& ctx)
{
    if (!data::readSetUp(ctx))
        return std::nullopt;
    return ctx.SET.MakePDF != 0;
}

Settings readSettings(data::Context& ctx)
{
    Settings s;
    if (data::readSetRep(ctx)) {
        s.job.upsBarCode = ctx.SER.UPSCSValue != 0;
        s.job.reverseLogo = ctx.SER.ReverseLogo != 0;
        s.job.envelopeSize = ctx.SER.DisplayEnvelopeSize.qstr();
        s.job.envelopeReverse = ctx.SER.EnvelopeReverse != 0;
    }
    s.job.makePdf = readMakePdf(ctx);
    if (s.job.makePdf) {
        s.taxSystem = ctx.SET.DisplayTaxType.qstr().trimmed();
        s.redLine = ctx.SET.REDLINECUSTOMER == 1;
    }
    s.datePicture = datePicture(ctx.SET, data::GLO().DateName.qstr());
    return s;
}

// The job button of the list (the frame's Print): it closes the list and
// starts the job's procedure by name. Nothing to start is no reason to
// refuse: the button then only closes the list (and names an envelope size
// that has no report).
class SelectionJob : public QObject {
public:
    SelectionJob(ListFrame& frame, int job, JobSettings settings)
        : QObject(&frame), frame_(frame), job_(job), settings_(std::move(settings)),
          procedure_(jobProcedure(job, settings_))
    {
        frame.button(QStringLiteral("Print"))->setText(jobTexts(job).button);
        frame.button(QStringLiteral("Close"))->setToolTip(QStringLiteral("Close Customer List..."));
    }

    void runJob()
    {
        data::Context& ctx = frame_.context();
        QString name = procedure_;
        if (job_ == 26) {
            // The catalogue's way is read again when it starts.
            settings_.makePdf = readMakePdf(ctx);
            name = jobProcedure(job_, settings_);
        }
        if (job_ == 6 && name.isEmpty())
            data::Library::get().errors()->show(
                QStringLiteral("The envelope size \"%1\" of the report settings matches none of the envelope "
                               "reports.|Choose one of the listed sizes there; nothing was printed.")
                    .arg(settings_.envelopeSize.trimmed()),
                errors::caption::Whoops);
        const int job = job_;
        ctx.GlobalResponse = platform::RequestCompleted;
        QPointer<ListFrame> frame(&frame_);
        frame_.close();
        if (name.isEmpty() || (frame && frame->isVisible()))
            return;
        // The job the list was opened for, whatever another window set meanwhile.
        data::GLO().StartUp = files::UInt8(job);
        runtime::Runtime::get().start(name);
    }

private:
    ListFrame& frame_;
    int job_;
    JobSettings settings_;
    QString procedure_;
};

} // namespace

JobTexts jobTexts(int job)
{
    const QString select = QStringLiteral("Select Customer(s)...");
    const QString print = QStringLiteral("&Print");
    const QString email = QStringLiteral("Email");
    switch (job) {
    case 1:
    case 2:
        return {QStringLiteral("Select Customer(s) for Address/Shipping Labels..."), print};
    case 3:
    case 49:
        return {QStringLiteral("Select Customer(s) for Inventory Consolidation..."), print};
    case 4:
        return {QStringLiteral("Select Customer(s) for Billing..."), print};
    case 6:
        return {QStringLiteral("Select Customer(s) for Envelopes..."), print};
    case 9:
        return {QStringLiteral("Select Customer(s) for Finance Statement(s)..."), print};
    case 26:
        return {QStringLiteral("Select Customer(s) to Email Catalog(s)..."), email};
    case 31:
        return {QStringLiteral("Select Customer(s) to Email Finance Statement(s)..."), email};
    case EmailJob:
        return {QStringLiteral("Select Customer(s) to Email..."), email};
    case 41:
        return {QStringLiteral("Select Customer(s) for BackOrder Listing..."), print};
    case 44:
        return {QStringLiteral("Select Customer(s) for MailMerge..."), QStringLiteral("&Merge")};
    default:
        return {select, print};
    }
}

QString envelopeReport(const QString& size, bool reverse)
{
    const QString wanted = size.trimmed();
    for (const Envelope& e : envelopes)
        if (wanted == QString::fromLatin1(e.size))
            return QString::fromLatin1(reverse ? e.reversed : e.report);
    return {};
}

QString jobProcedure(int job, const JobSettings& s)
{
    switch (job) {
    case 1:
        return s.upsBarCode ? QStringLiteral("Prn:CustomerLabelwithBarCode") : QStringLiteral("Prn:CustomerLabel");
    case 2:
        return QStringLiteral("Prn:CustomerLabel");
    case 3:
        return QStringLiteral("Prn:InventoryConsolidationCustomer");
    case 4:
        return s.reverseLogo ? QStringLiteral("Prn:CustomerBillingReverse") : QStringLiteral("Prn:CustomerBilling");
    case 6:
        return envelopeReport(s.envelopeSize, s.envelopeReverse);
    case 9:
        return QStringLiteral("Prn:CustomerFinanceStatementTagged");
    case 26:
        if (!s.makePdf)
            return {};
        return *s.makePdf ? QStringLiteral("Brw:GetInventoryPrintLableAllOnHand")
                          : QStringLiteral("Win:EmailCustomerCatalogTagged");
    case 29:
        return QStringLiteral("Prn:CustomerDateListing");
    case 31:
        return s.makePdf.value_or(false) ? QStringLiteral("Win:ProcessTaggedFinance")
                                         : QStringLiteral("Win:EmailFinanceStatementTagged");
    case EmailJob:
        return QStringLiteral("Win:EmailCustomerBulk");
    case 41:
        return QStringLiteral("Prn:CustomerBackOrderListing");
    case 44:
        return QStringLiteral("Win:MailMerge");
    case 47:
        return QStringLiteral("Prn:CustomerInvoiceNoListing");
    case 49:
        return QStringLiteral("Prn:InventoryConsolidationCustomerByDate");
    case 56:
        return QStringLiteral("Prn:CustomerInvoiceNoPaidInFullListing");
    default:
        return {};
    }
}

} // namespace tables::customers

namespace Brw {

using namespace tables::customers;

QWidget* GetCustomerPrintBillingLabelInventoryEnvelope(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    const int job = data::GLO().StartUp;
    const Settings s = readSettings(ctx);
    const bool usTax = rules::taxSystem(s.taxSystem.toStdString()) == rules::TaxSystem::UnitedStates;
    // Jobs that mail list only customers with an address, on every tab.
    const auto filter = [job](const char* own) {
        return job == EmailJob ? QStringLiteral("Clip(Cus:EmailAddress)") : QString::fromLatin1(own);
    };

    lists::ListConfig c;
    c.procedure = QString::fromLatin1(SelectionList);
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"}, {PrintBit, "Print"}});
    c.caption = jobTexts(job).caption;
    c.helpPage = QStringLiteral("idh_brwcustomersinvenv.htm");
    // The mailing jobs open on the e-mail tab and leave the operator's tab alone.
    if (job != 26 && job != 31)
        c.tabEntry = QStringLiteral("GetCusPrnTabChoice");
    c.table = &data::Customer::table();
    c.tabs = {
        {"Customer &Name",
         &data::Customer::CustomerName_Key.get(),
         "Search by Last Name:",
         filter(""),
         {CName, CNo, CCompany}},
        {"Co&mpany",
         &data::Customer::Company_Key.get(),
         "Search by Company:",
         filter(""),
         {CCompany, CCity, CState, CNo}},
        {"Cust&omer #",
         &data::Customer::CustomerNo_Key.get(),
         "Search by Customer #:",
         filter(""),
         {CNo, CName, CCompany}},
        {"E&mail", &data::Customer::EmailAddress_Key.get(), "Search by Email Address:", filter(""), {CEmail, CName}},
        {"Dat&e",
         &data::Customer::Date_Key.get(),
         "Search by Date:",
         filter("(Cus:Date<>'')"),
         {CDate, CName, CCompany}},
        {"Count&y",
         &data::Customer::County_Key.get(),
         "Search by County:",
         filter("(Cus:County<>'')"),
         {CCounty, CNo, CName}},
        {"St&ate",
         &data::Customer::State_Key.get(),
         "Search by State:",
         filter("(Cus:State<>'')"),
         {CState, CCity, CNo, CName}},
        {"&Country",
         &data::Customer::CountryName_Key.get(),
         "Search by Country:",
         filter("(Cus:Country<>'')"),
         {CCountry, CNo, CName}},
    };
    c.columns = {{"Customer", "Customer", "@s40", 22},
                 {"Company", "Company", "@s40", 26},
                 {"Cust #", "CustomerNo", "@s10", 10},
                 {"Email Address", "EmailAddress", "@s40", 24},
                 {"Date", "Date", s.datePicture, 10},
                 {"City", "City", "@s25", 14},
                 {lookupStateHeading(s.taxSystem), "State", "@s3", 5},
                 {"Country", "Country", "@s25", 14},
                 {"County", "County", "@s20", 14},
                 {"Last Name", "LName", "@s25", 14},
                 {"First Name", "FName", "@s15", 12}};
    c.report = jobProcedure(job, s.job);
    c.printBit = PrintBit;
    c.closeText = QStringLiteral("Cancel");
    // The job comes after the frame; Print finds it through this holder.
    auto selection = std::make_shared<SelectionJob*>(nullptr);
    c.printAction = [selection] {
        if (*selection)
            (*selection)->runJob();
    };
    // Cancel takes every tag back.
    c.closeAction = [&ctx] { data::NEWTAGPOS_(ctx, CustomerTags); };
    c.tagging = {CustomerTags, true, QStringLiteral("CustomerNo")};
    c.tabColours = true;
    c.rowColours = [redLine = s.redLine](const files::Row& row) {
        return rowColours(redLine, static_cast<const data::Customer&>(*row.record).Balance);
    };
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    if (QTabBar* bar = frame->findChild<QTabBar*>()) {
        if (!usTax) {
            bar->setTabVisible(CountyTab, false);
            captionStateTab(*bar, StateTab, s.taxSystem);
            if (bar->currentIndex() == CountyTab)
                bar->setCurrentIndex(0);
        }
        if (job == 26 || job == 31)
            bar->setCurrentIndex(EmailTab);
    }
    *selection = new SelectionJob(*frame, job, s.job);
    return frame;
}

} // namespace Brw
