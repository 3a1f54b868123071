/*
 * Opens the customer list in which rows are tagged for one job, whose number is taken from the
 * global StartUp. The company settings are read once into a local struct, and a table built from
 * them gives a job its caption, button text, opening tab and the procedure to start. The window
 * function then describes tabs, columns and colours and hands them to the shared selection list
 * together with that table and a confirm callback. Once the frame exists, its County and State
 * tabs are adapted to the tax system, so that step has to follow the opening.
 */
#include "tables/customers/CustomerSelection.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/runtime/Runtime.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/TaxSystem.h"
#include "tables/common/Pictures.h"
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

constexpr int PrintBit = 1;
constexpr int EmailJob = 39;

// Column indices of the window's layout (after the tag column).
enum Column { CName, CCompany, CNo, CEmail, CDate, CCity, CState, CCountry, CCounty, CLast, CFirst };
// Tabs the job or the tax system changes.
enum TabIndex { EmailTab = 3, CountyTab = 5, StateTab = 6 };

// What the list reads of the company's settings as it opens.
struct Settings {
    JobSettings job;
    QString taxSystem;
    bool redLine = false;
    QString datePicture;
};

// Keeps three answers apart: no value when SetUp cannot be read, otherwise whether MakePDF is
// non-zero. A successful call also leaves the record in ctx.SET, which readSettings goes on to
// use.
std::optional<bool> readMakePdf(data::Context& ctx)
{
    if (!data::readSetUp(ctx))
        return std::nullopt;
    return ctx.SET.MakePDF != 0;
}

// A failed read of the report settings leaves the job's defaults: no bar code, no reversed logo or
// envelope, and an empty envelope size.
Settings readSettings(data::Context& ctx)
{
    Settings s;
    if (data::readSetRep(ctx)) {
        s.job.upsBarCode = ctx.SER.UPSCSValue != 0;
        s.job.reverseLogo = ctx.SER.ReverseLogo != 0;
        s.job.envelopeSize = ctx.SER.DisplayEnvelopeSize.qstr();
        s.job.envelopeReverse = ctx.SER.EnvelopeReverse != 0;
    }
    // Has to come before the uses of ctx.SET below, because this call is what reads SetUp.
    s.job.makePdf = readMakePdf(ctx);
    // Tests whether there is a value, not what it is: a MakePDF of 0 still enters here and the tax
    // type is taken.
    if (s.job.makePdf) {
        s.taxSystem = ctx.SET.DisplayTaxType.qstr().trimmed();
        s.redLine = ctx.SET.REDLINECUSTOMER == 1;
    }
    s.datePicture = datePicture(ctx.SET, data::GLO().DateName.qstr());
    return s;
}

} // namespace

// Takes the settings as an argument instead of reading them, so the confirm callback can build the
// table again from a changed copy. Several rows share a caption but differ in what they heed: jobs
// 1 and 2 both print labels, yet upsBarCode alters job 1 alone.
std::vector<lists::SelectionMode> selectionModes(const JobSettings& s)
{
    const QString print = QStringLiteral("&Print");
    const QString email = QStringLiteral("Email");
    QString catalogue;
    // Without a value the procedure stays empty; false gives the Win:EmailCustomerCatalogTagged
    // name and true the Brw: one. Job 31 below differs, as it treats a missing value like false
    // and so still has a procedure.
    if (s.makePdf)
        catalogue = *s.makePdf ? QStringLiteral("Brw:GetInventoryPrintLableAllOnHand")
                               : QStringLiteral("Win:EmailCustomerCatalogTagged");
    const QString labels = QStringLiteral("Select Customer(s) for Address/Shipping Labels...");
    const QString consolidation = QStringLiteral("Select Customer(s) for Inventory Consolidation...");
    // Jobs 26 and 31 name EmailTab and the others pass -1. Job 39 is among those, since its limit
    // to customers with an address comes from the filter on the tabs and not from the tab it opens
    // on.
    return {
        {1, labels, print, -1,
         s.upsBarCode ? QStringLiteral("Prn:CustomerLabelwithBarCode") : QStringLiteral("Prn:CustomerLabel")},
        {2, labels, print, -1, QStringLiteral("Prn:CustomerLabel")},
        {3, consolidation, print, -1, QStringLiteral("Prn:InventoryConsolidationCustomer")},
        {4, QStringLiteral("Select Customer(s) for Billing..."), print, -1,
         s.reverseLogo ? QStringLiteral("Prn:CustomerBillingReverse") : QStringLiteral("Prn:CustomerBilling")},
        {6, QStringLiteral("Select Customer(s) for Envelopes..."), print, -1,
         envelopeReport(s.envelopeSize, s.envelopeReverse)},
        {9, QStringLiteral("Select Customer(s) for Finance Statement(s)..."), print, -1,
         QStringLiteral("Prn:CustomerFinanceStatementTagged")},
        {26, QStringLiteral("Select Customer(s) to Email Catalog(s)..."), email, EmailTab, catalogue},
        {29, {}, print, -1, QStringLiteral("Prn:CustomerDateListing")},
        {31, QStringLiteral("Select Customer(s) to Email Finance Statement(s)..."), email, EmailTab,
         s.makePdf.value_or(false) ? QStringLiteral("Win:ProcessTaggedFinance")
                                   : QStringLiteral("Win:EmailFinanceStatementTagged")},
        {EmailJob, QStringLiteral("Select Customer(s) to Email..."), email, -1, QStringLiteral("Win:EmailCustomerBulk")},
        {41, QStringLiteral("Select Customer(s) for BackOrder Listing..."), print, -1,
         QStringLiteral("Prn:CustomerBackOrderListing")},
        {44, QStringLiteral("Select Customer(s) for MailMerge..."), QStringLiteral("&Merge"), -1,
         QStringLiteral("Win:MailMerge")},
        {47, {}, print, -1, QStringLiteral("Prn:CustomerInvoiceNoListing")},
        {49, consolidation, print, -1, QStringLiteral("Prn:InventoryConsolidationCustomerByDate")},
        {56, {}, print, -1, QStringLiteral("Prn:CustomerInvoiceNoPaidInFullListing")},
    };
}

} // namespace tables::customers

namespace Brw {

using namespace tables::customers;

// Returns null when the shared list gives no frame; otherwise the frame, after its tabs have been
// adapted.
QWidget* GetCustomerPrintBillingLabelInventoryEnvelope(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // Copied once, so the filters and the confirm callback keep to this window's job even if the
    // global changes while the list is open.
    const int job = data::GLO().StartUp;
    const Settings s = readSettings(ctx);
    const bool usTax = rules::taxSystem(s.taxSystem.toStdString()) == rules::TaxSystem::UnitedStates;
    // Jobs that mail list only customers with an address, on every tab.
    const auto filter = [job](const char* own) {
        // For job 39 the address test replaces the tab's own condition and is not added to it. On
        // the Date tab that job therefore also lists customers without a date, as long as they
        // have an address.
        return job == EmailJob ? QStringLiteral("Clip(Cus:EmailAddress)") : QString::fromLatin1(own);
    };

    lists::ListConfig c;
    c.procedure = QString::fromLatin1(SelectionList);
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"}, {PrintBit, "Print"}});
    c.caption = QStringLiteral("Select Customer(s)...");
    c.helpPage = QStringLiteral("idh_brwcustomersinvenv.htm");
    c.tabEntry = QStringLiteral("GetCusPrnTabChoice");
    c.table = &data::Customer::table();
    // The positions have to agree with TabIndex, counted from 0: E-mail is 3, County 5 and State
    // 6. A tab inserted before them shifts the opening tab of the mailing jobs and the tabs
    // changed after opening.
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
    // Has to stay in the order of the Column enum, because the tabs above refer to these entries
    // by index. Last and first name are described here although no tab lists them.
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
    c.printBit = PrintBit;
    c.tagging = {data::CustomerTags, true, QStringLiteral("CustomerNo")};
    c.tabColours = true;
    // The red line setting is captured by value because the callback is used after this function's
    // locals are gone. The cast relies on c.table being the Customer table.
    c.rowColours = [redLine = s.redLine](const files::Row& row) {
        return rowColours(redLine, static_cast<const data::Customer&>(*row.record).Balance);
    };
    lists::Selection selection;
    selection.modes = selectionModes(s.job);
    selection.launch = job;
    selection.cancelTip = QStringLiteral("Close Customer List...");
    // Decides which procedure starts. The settings are copied in, while ctx is held by reference
    // and must outlive the list. No path returns nullopt: an envelope job without a report shows
    // its message and still hands back the empty name.
    selection.confirm = [&ctx, job, settings = s.job](const QString& procedure) -> std::optional<QString> {
        if (job == 26) {
            // The catalogue's way is read again when it starts.
            JobSettings now = settings;
            now.makePdf = readMakePdf(ctx);
            // The dereference depends on selectionModes keeping a row for job 26.
            return lists::modeOf(selectionModes(now), job)->procedure;
        }
        // Nothing to start is no reason to keep the list open; the operator hears why.
        if (job == 6 && procedure.isEmpty())
            data::Library::get().errors()->show(
                QStringLiteral("The envelope size \"%1\" of the report settings matches none of the envelope "
                               "reports.|Choose one of the listed sizes there; nothing was printed.")
                    .arg(settings.envelopeSize.trimmed()),
                errors::caption::Whoops);
        return procedure;
    };
    // c and selection are moved from here and must not be read afterwards; s stays usable for the
    // tab changes below.
    lists::ListFrame* frame = lists::openSelection(ctx, std::move(c), std::move(selection));
    if (!frame)
        return nullptr;
    // Outside the United States the County tab is hidden and the State tab gets a caption that
    // suits the tax system.
    if (!usTax)
        if (QTabBar* bar = frame->findChild<QTabBar*>()) {
            bar->setTabVisible(CountyTab, false);
            captionStateTab(*bar, StateTab, s.taxSystem);
            // The frame may have opened on the tab that has just been hidden, so the list falls
            // back to the first one.
            if (bar->currentIndex() == CountyTab)
                bar->setCurrentIndex(0);
        }
    return frame;
}

} // namespace Brw
