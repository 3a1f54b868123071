/*
 * Builds the list in which invoices are tagged for one run, with the launch mode deciding the
 * caption, the filter and the procedure that Print starts. The free functions make those choices
 * from plain values, and the window function reads the settings, fills a list configuration with
 * callbacks and hands it to the shared frame. Tagging a row reaches the customer's tag through the
 * joined customer record. Print leaves the invoice tags for the run it starts, while cancelling
 * clears both tag sets.
 */
#include "tables/invoices/InvoicePrintSelection.h"

#include "data/Globals.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/files/View.h"
#include "shared/lists/ListFrame.h"
#include "shared/lists/SelectionList.h"
#include "tables/common/Pictures.h"
#include "tables/invoices/InvoiceClose.h"
#include "tables/invoices/InvoiceList.h"

#include <QPushButton>

#include <algorithm>
#include <memory>

using lists::ListConfig;
using lists::ListFrame;

namespace tables {

QString printSelectionCaption(int mode)
{
    switch (mode) {
    case PrintInvoices:
        return QStringLiteral("Select Invoices for Printing...");
    case PrintPickLists:
        return QStringLiteral("Select Invoice PickLists for Printing...");
    case EmailInvoices:
        return QStringLiteral("Select Invoices to Email...");
    default:
        return QStringLiteral("Select Invoice(s)...");
    }
}

// The tab number is the position in the window's tab list, so moving a tab there means changing
// the numbers tested here. In e-mail mode the tab makes no difference.
QString printSelectionFilter(int tab, int mode)
{
    // A void invoice is never sent.
    if (mode == EmailInvoices)
        return QStringLiteral("Clip(Cus:EmailAddress) AND ~Inv:VoidInvoice");
    // Tab 4 runs on a key of quotes alone and would be empty under this condition. Tabs 1 and 2
    // get no filter and show quotes among the invoices.
    return tab == 0 || tab == 3 ? QStringLiteral("(~Inv:Quotes)") : QString();
}

// reverseLogo counts for the two printed modes only and makePdf for e-mail only: mode 30 with
// makePdf gives Win:ProcessTaggedInvoice whatever the logo setting.
QString printSelectionDocument(int mode, bool reverseLogo, bool makePdf)
{
    switch (mode) {
    case PrintInvoices:
        return reverseLogo ? QStringLiteral("Prn:InvoiceTaggedReverse") : QStringLiteral("Prn:InvoiceTagged");
    case PrintPickLists:
        return reverseLogo ? QStringLiteral("Prn:InvoicePickListTaggedReverse")
                           : QStringLiteral("Prn:InvoicePickListTagged");
    case EmailInvoices:
        return makePdf ? QStringLiteral("Win:ProcessTaggedInvoice") : QStringLiteral("Win:EmailInvoiceTagged");
    default:
        return {};
    }
}

// The limit of 0.01 keeps fractions of a cent from counting as unpaid: with redLine on, 0.01 owed
// gives red text and 0.004 falls through to the next rule.
std::pair<QColor, QColor> printSelectionColours(bool redLine, const data::Invoice& inv)
{
    // Unpaid first, void or not.
    if (redLine && inv.AmountOwed >= 0.01)
        return {QColor(255, 0, 0), QColor()};
    // The red-line rule is settled above, so it is switched off here and cannot colour the row a
    // second time.
    return invoices::invoiceRowColours(false, inv);
}

QString printSelectionCustomerName(const data::Customer* customer)
{
    // A row whose customer was not found shows a blank name.
    if (!customer)
        return {};
    QString name = customer->Customer_.qstr().trimmed();
    if (name.isEmpty())
        name = customer->Company.qstr().trimmed();
    // Cut to the 30 characters the column is wide.
    return name.left(30);
}

namespace {
lists::OwnedDocuments invoicesOfCustomers()
{
    // The link between the two tag sets: a customer's invoices are found through Customer_Key and
    // matched to their tags by InvoiceNo.
    return {&data::Invoice::table(), &data::Invoice::Customer_Key.get(), QStringLiteral("InvoiceNo"), data::InvoiceTags,
            data::CustomerTags};
}
} // namespace

void followCustomerTag(data::Context& ctx, const QString& customerNo, bool invoiceTagged)
{
    lists::followOwnerTag(ctx, invoicesOfCustomers(), customerNo, invoiceTagged);
}

void cancelPrintSelection(data::Context& ctx)
{
    // The launch mode is reset so that it does not outlive the list. Customers are cleared with a
    // different call from invoices because their tags sit in the position table.
    data::GLO().StartUp = 0;
    data::NEWTAG_(ctx, data::InvoiceTags);
    data::NEWTAGPOS_(ctx, data::CustomerTags);
}

} // namespace tables

namespace Brw {

namespace {

const data::Customer* joinedCustomer(const files::Row& row)
{
    // The cast relies on the customer being the first join of the list; a join put before it would
    // be read as a customer.
    return row.joined.empty() ? nullptr : static_cast<const data::Customer*>(row.joined.front().get());
}

} // namespace

QWidget* GetInvoicePickListPrintMulitple(platform::ThreadContext& base, const platform::Parameters&)
{
    using namespace tables;
    data::Context& ctx = data::dataContext(base);
    // The mode is the one the frame launched with, whatever it says later.
    const int mode = data::GLO().StartUp;
    // Both settings records must be read before their flags are copied. The callbacks capture the
    // copies, so an open list keeps the values it started with.
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    const bool redLine = ctx.SET.REDLINEINVOICE == 1;
    const bool reverseLogo = ctx.SER.ReverseLogo != 0;
    const bool makePdf = ctx.SET.MakePDF != 0;
    const QString date = tables::datePicture(ctx.SET, data::GLO().DateName.qstr());

    ListConfig c;
    c.procedure = InvoicePrintSelectionName;
    c.printBit = 1;
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"}, {c.printBit, "Print"}});
    c.caption = printSelectionCaption(mode);
    c.helpPage = QStringLiteral("idh_brwinvpicklistmul.htm");
    c.tabEntry = QStringLiteral("GetInvoiceTabChoice");
    c.table = &data::Invoice::table();
    // The joined fields serve different users: the e-mail filter needs EmailAddress, the name
    // column Customer and Company, and the tag callback CustomerNo.
    c.joins = {{&data::Customer::table(),
                &data::Customer::CustomerNo_Key.get(),
                {{"CustomerNo", "CustomerNo"}},
                false,
                {"CustomerNo", "Customer", "Company", "EmailAddress"}}};
    window::ListColumn name(QStringLiteral("Customer Name"), QString(), QString(), 30);
    // The name is worked out from the joined record, so the column has neither a field nor a
    // picture.
    name.text = [](const files::Row& row) { return printSelectionCustomerName(joinedCustomer(row)); };
    // Tabs refer to these columns by position. InvoiceNo stands at 1 and again at 6, so that the
    // quotes tab can head it "Quote #".
    c.columns = {{QStringLiteral("N"), QStringLiteral("Printed"), QStringLiteral("@s3"), 3},
                 {QStringLiteral("Inv #"), QStringLiteral("InvoiceNo"), QStringLiteral("@n08"), 8},
                 {QStringLiteral("Cust #"), QStringLiteral("CustomerNo"), QStringLiteral("@s10"), 10},
                 {QStringLiteral("Date"), QStringLiteral("Date"), date, 10},
                 name,
                 {QStringLiteral("PO #"), QStringLiteral("POnumber"), QStringLiteral("@s10b"), 10},
                 {QStringLiteral("Quote #"), QStringLiteral("InvoiceNo"), QStringLiteral("@n08"), 8}};
    const struct {
        const char* title;
        const files::KeyRef& key;
        const char* locator;
        std::vector<int> columns;
    } tabs[] = {
        {"&Invoice #", data::Invoice::InvoiceNo_Key, "Seach by Invoice #:", {0, 1, 2, 3, 4}},
        {"Cust&omer #", data::Invoice::Customer_Key, "Search by Customer #:", {0, 2, 1, 3, 4}},
        {"Dat&e", data::Invoice::Date_Key, "Search by Date:", {0, 3, 2, 1, 4}},
        {"&Purchase Order  #", data::Invoice::POnumber_Key, "Search by PO #:", {0, 5, 2, 3, 4}},
        // The key holds quotes only.
        {"&Quotes", data::Invoice::Quotes_Key, "", {0, 6, 2, 3, 4}},
    };
    // The size before the push is the index of the tab being added, 0 for the first and 3 for
    // purchase orders, which is the number the filter expects.
    for (const auto& t : tabs)
        c.tabs.push_back({QString::fromLatin1(t.title), &t.key.get(), QString::fromLatin1(t.locator),
                          printSelectionFilter(int(c.tabs.size()), mode), t.columns});
    c.closeText = QStringLiteral("Cancel");
    c.tabColours = true;
    c.tagging = {data::InvoiceTags, false, QStringLiteral("InvoiceNo")};
    c.rowColours = [redLine](const files::Row& r) {
        return tables::invoices::invoiceListColours(
            printSelectionColours(redLine, static_cast<const data::Invoice&>(*r.record)));
    };
    // A row without a joined customer leaves the customer tags alone.
    c.tagChanged = [&ctx](const files::Row& row, bool tagged) {
        if (const data::Customer* customer = joinedCustomer(row))
            followCustomerTag(ctx, customer->CustomerNo.qstr(), tagged);
    };
    c.untaggedAll = [&ctx] { data::NEWTAGPOS_(ctx, data::CustomerTags); };
    c.closeAction = [&ctx] { cancelPrintSelection(ctx); };
    // Set once the frame exists; Print closes it.
    auto frame = std::make_shared<QPointer<ListFrame>>();
    // The action is made before the frame exists, so it shares a holder that is filled later. The
    // QPointer in it turns null once the frame is destroyed, and Print then does nothing.
    c.printAction = [&ctx, frame, mode, reverseLogo, makePdf] {
        if (!*frame)
            return;
        // The pick lists take no customer labels.
        if (mode == PrintPickLists)
            data::NEWTAGPOS_(ctx, data::CustomerTags);
        // The invoice tags stay: the run works on them.
        const QString document = printSelectionDocument(mode, reverseLogo, makePdf);
        // The response is set before the list closes, and the run starts only after the close.
        ctx.GlobalResponse = platform::RequestCompleted;
        (*frame)->close();
        if (!document.isEmpty())
            startRegistered(document);
    };
    ListFrame* list = ListFrame::open(ctx, std::move(c));
    if (!list)
        return nullptr;
    *frame = list;
    // The button exists only once the frame is open, and it is looked up by the caption it has
    // until now.
    if (mode == EmailInvoices)
        list->button(QStringLiteral("Print"))->setText(QStringLiteral("Email"));
    return list;
}

} // namespace Brw
