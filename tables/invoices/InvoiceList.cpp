/*
 * Builds the invoice list window: nine tabs over one set of columns, row buttons that follow the
 * highlighted invoice, and a panel of totals and details below. Opening reads the settings first,
 * because tax layout, pictures, columns and tab filters derive from them. Button rules look at the
 * highlighted row, while the actions work on the context's invoice and customer buffers, which
 * have to be filled beforehand. The tab number ties filters, columns, totals and the name shown
 * together, so their tables must keep the same order. Some values pass to other windows through
 * the shared globals.
 */
#include "tables/invoices/InvoiceList.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "shared/routine/Tracking.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/TaxSystem.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/DocumentList.h"
#include "tables/common/DocumentRemoval.h"
#include "tables/common/Pictures.h"
#include "tables/invoices/InvoiceClose.h"
#include "tables/invoices/InvoiceRemovalWindow.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

using lists::ListConfig;
using lists::ListFrame;

namespace tables::invoices {

// The cycle is trimmed and must match a name exactly, including case. "2 Weeks" gives "2"; "None",
// a blank or an unknown cycle gives an empty cell.
QString recurringLetter(const QString& cycle)
{
    static const std::pair<const char*, const char*> letters[] = {
        {"Daily", "D"},     {"1 Week", "W"},      {"2 Weeks", "2"}, {"3 Weeks", "3"},   {"Monthly", "M"},
        {"Quarterly", "Q"}, {"Semi-Annual", "S"}, {"Annual", "A"},  {"Bi-Annual", "B"},
    };
    const QString c = cycle.trimmed();
    for (const auto& [name, letter] : letters)
        if (c == QLatin1String(name))
            return QString::fromLatin1(letter);
    return {};
}

// The first colour is the text, the second the background, which stays unset. With red lines on,
// 0.01 owed turns the row red and 0.00 does not; a void row is blue whatever it owes.
std::pair<QColor, QColor> owedRowColours(bool redLine, double amountOwed, bool isVoid)
{
    if (redLine && amountOwed >= 0.01 && !isVoid)
        return {QColor(255, 0, 0), QColor()};
    if (isVoid)
        return {QColor(0, 0, 255), QColor()};
    return {};
}

std::pair<QColor, QColor> invoiceRowColours(bool redLine, const data::Invoice& inv)
{
    return owedRowColours(redLine, inv.AmountOwed, inv.VoidInvoice == 1);
}

window::RowColours invoiceListColours(const std::pair<QColor, QColor>& rowColours)
{
    window::RowColours c{rowColours.first, rowColours.second, {}, {}};
    // A coloured row keeps its mark while highlighted: black on cyan.
    if (rowColours.first.isValid()) {
        c.selectedText = QColor(0, 0, 0);
        c.selectedBackground = QColor(0, 255, 255);
    }
    return c;
}

// Any amount above zero is red here, without the one-cent threshold and the red-line setting that
// the row colours use.
QColor balanceColour(double amountOwed)
{
    if (amountOwed > 0)
        return QColor(255, 0, 0);
    if (amountOwed < 0)
        return QColor(0, 0, 255);
    return QColor(0, 0, 0);
}

// A null row means nothing is highlighted, and the default states are returned before any field is
// read.
InvoiceButtons invoiceButtons(const data::Invoice* row, const QString& customerEmail)
{
    InvoiceButtons b;
    if (!row)
        return b;
    const bool voided = row->VoidInvoice != 0;
    // A number of 0 marks a record that has none yet, so there is nothing to copy, query or print.
    b.copy = b.query = b.print = row->InvoiceNo != 0;
    b.email = !voided && !customerEmail.trimmed().isEmpty();
    b.memo = !row->Memos.qstr().trimmed().isEmpty() && !voided;
    // Quotes, void invoices and those with a negative balance can be neither voided nor paid. A
    // fully paid invoice, owing 0, still passes, so its payments stay reachable.
    b.voiding = !voided && row->Quotes == 0 && row->AmountOwed >= 0;
    b.payment = b.voiding;
    // Only the first four characters count, so a method such as "USPS Priority" can be tracked
    // too; the comparison is case-sensitive.
    b.track = row->SHIPPINGMETHOD.qstr().left(4) == QLatin1String("USPS");
    return b;
}

// The numbers are positions in the table of listTabs. With paid invoices hidden, tab 2 gives
// "(~Inv:Quotes) and Inv:CustomerNo<>'' and Inv:AmountOwed>0"; the quotes and recurring tabs
// ignore that setting.
QString invoiceTabFilter(int tab, bool hidePaid)
{
    const QString paid = hidePaid ? QStringLiteral(" and Inv:AmountOwed>0") : QString();
    switch (tab) {
    case 2:
        return QStringLiteral("(~Inv:Quotes) and Inv:CustomerNo<>''") + paid;
    case 4:
        return QStringLiteral("(~Inv:Quotes) and Inv:Company<>''") + paid;
    case 6:
        return {}; // the quote key holds quotes only
    case 7:
        // This takes in the value 2 as well as 1. An invoice whose cycle became "None" has the
        // flag at 0 and drops out.
        return QStringLiteral("Inv:ReBill>=1");
    case 8:
        return QStringLiteral("Inv:SalesmanNo<>''") + paid;
    default:
        return QStringLiteral("(~Inv:Quotes)") + paid;
    }
}

// Returns the totals record for a tab; the number and date tabs share one, since they list the
// same invoices in a different order.
int invoiceTabTotals(int tab)
{
    using namespace rules::totals;
    static const int records[InvoiceTabCount] = {Invoices,     Invoices,       InvoiceCustomerNo,
                                                 InvoiceLName, InvoiceCompany, InvoicePOnumber,
                                                 Quotes,       Recurring,      InvoiceSalesmanNo};
    // Clamping keeps the index inside the array: -1 reads the first entry and 9 the last.
    return records[std::clamp(tab, 0, InvoiceTabCount - 1)];
}

// The label complements the list: the customer name tab already has the customer as a column, so
// the company is shown, and the company tab does the reverse. Other tabs prefer the customer and
// fall back to the company.
QString invoiceNameShown(int tab, const data::Invoice& inv)
{
    const QString customer = inv.CUSTOMER.qstr().trimmed();
    const QString company = inv.Company.qstr().trimmed();
    if (tab == 3)
        return company;
    if (tab == 4)
        return customer;
    return customer.isEmpty() ? company : customer;
}

// Derives prompts, headings and tax columns together, so that the list and the totals panel use
// the same words. Whatever a case does not set keeps the default of InvoiceTaxLayout.
InvoiceTaxLayout invoiceTaxLayout(const QString& displayTaxType, bool spreadsheetStyle)
{
    using rules::TaxSystem;
    InvoiceTaxLayout l;
    const rules::TaxWords& w = rules::taxWords(displayTaxType.toStdString());
    const std::pair<QString, QString> labor{QStringLiteral("Labor"), QStringLiteral("LABOR")};
    // This system returns early: its shipping and tax prompts stay at their defaults and Labor is
    // the one extra column.
    if (w.system == TaxSystem::Other) {
        l.taxColumns = {labor};
        return l;
    }
    l.shippingPrompt = l.shippingHeading = w.shipping;
    l.shippingDatePrompt = QStringLiteral("%1 Date").arg(w.shipping);
    switch (w.system) {
    case TaxSystem::CanadianGstPst:
        l.taxPrompt = w.tax;
        l.countyPrompt = w.second;
        l.county = true;
        // Makes showTotals put the GST total in the label that otherwise holds the county tax.
        l.countyIsGst = true;
        l.taxColumns = {{w.tax, QStringLiteral("Tax")}, {w.second, QStringLiteral("GST")}};
        // Both extra columns are taken by the two taxes, so labor is switched off and gets no
        // column.
        l.labor = false;
        break;
    case TaxSystem::UnitedStates:
        // The prompt stays the layout's; the column is named as the spreadsheet style names it.
        l.county = l.city = true;
        l.taxColumns = {{spreadsheetStyle ? w.tax : w.singleTax, QStringLiteral("Tax")}, labor};
        break;
    default:
        l.taxPrompt = w.tax;
        l.taxColumns = {{w.tax, QStringLiteral("Tax")}, labor};
        break;
    }
    return l;
}

namespace {

// The same name serves the availability check and the call, so the button cannot test one window
// and open another.
const QString PaymentWindow = QStringLiteral("Brw:InvoiceFinanceHistory");

// Rights bits of the actions beyond the frame's.
enum Right {
    CopyRight = 4,
    PaymentRight = 5,
    QueryRight = 6,
    PrintRight = 7,
    MemoRight = 8,
    TotalsRight = 9,
    VoidRight = 10,
    ShipRight = 11
};

using window::available;

// The columns of the list, by their place in `columns`.
enum Column {
    // A column added here must be added at the same place in listLayout, or the tabs would show
    // the wrong fields under their headings.
    CPrinted,
    CRecurring,
    CInvoiceNo,
    CQuoteNo,
    CCustomerNo,
    CDate,
    CCustomer,
    CCompany,
    COrderNo,
    CSalesId,
    CCost,
    CPrice,
    CSubTotal,
    CShipping,
    CTotal,
    // The tax columns come last because their number varies with the tax system. The fixed columns
    // fill 0 to 14, so the first tax column is 15.
    CTaxes
};

// One shared set of columns, and for each tab the indexes into it in display order.
struct ListLayout {
    std::vector<window::ListColumn> columns;
    std::vector<std::vector<int>> tabColumns;
};

// Creates the columns once and then describes each tab as a choice from them. The tax layout
// decides the shipping heading and how many tax columns follow the fixed ones.
ListLayout listLayout(const InvoiceTaxLayout& tax, const QString& money, const QString& money4, const QString& date)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    ListLayout l;
    window::ListColumn printed(QStringLiteral("N"), QStringLiteral("Printed"), QStringLiteral("@s1"), 2,
                               Qt::AlignCenter);
    window::ListColumn recurring(QStringLiteral("R"), QString(), QString(), 2, Qt::AlignCenter);
    // The letter is worked out from the row's own record, so the column needs no field name. The
    // cast holds because the list's rows are invoices.
    recurring.text = [](const files::Row& row) {
        return recurringLetter(static_cast<const data::Invoice&>(*row.record).DISPLAYREBILLCYCLE.qstr());
    };
    // The order must follow the Column enum. Invoice and quote numbers are one field under two
    // headings, since a quote is kept in the same table.
    l.columns = {printed,
                 recurring,
                 {"Inv #", "InvoiceNo", "@n08", 9},
                 {"Quote #", "InvoiceNo", "@n08", 9},
                 {"Cust #", "CustomerNo", "@s10", 10},
                 {"Date", "Date", date, 10},
                 {"Customer", "CUSTOMER", "@s40", 22},
                 {"Company", "Company", "@s40", 22},
                 {"Order #", "POnumber", "@s20b", 14},
                 {"Sales Id#", "SalesmanNo", "@s10", 10},
                 {"Cost", "COST", money, 11, right},
                 {"Price", "RETAIL", money, 11, right},
                 {"SubTotal", "TOTALDISCOUNT", money, 11, right},
                 {tax.shippingHeading, "SHIPPING", money, 10, right},
                 {"Total", "TotalDue", money, 11, right}};
    std::vector<int> taxes;
    for (const auto& [heading, field] : tax.taxColumns) {
        // The index is taken before the column is appended, when the size equals the place the new
        // column will get.
        taxes.push_back(int(l.columns.size()));
        // Labor is an amount of money and uses the ordinary picture; the tax columns use the
        // four-decimal one.
        l.columns.push_back({heading, field, field == QLatin1String("LABOR") ? money : money4, 10, right});
    }
    // Puts the printed and recurring marks first and the total after the taxes. With two tax
    // columns the first tab becomes 0, 1, 2, 4, 5, 10, 11, 12, 13, 15, 16, 14.
    auto tab = [&](std::vector<int> leading, std::vector<int> amounts) {
        std::vector<int> c{CPrinted, CRecurring};
        c.insert(c.end(), leading.begin(), leading.end());
        c.insert(c.end(), amounts.begin(), amounts.end());
        c.insert(c.end(), taxes.begin(), taxes.end());
        c.push_back(CTotal);
        return c;
    };
    const std::vector<int> all{CCost, CPrice, CSubTotal, CShipping};
    const std::vector<int> noCost{CPrice, CSubTotal, CShipping};
    // One entry per tab, in the order of the table in listTabs, which picks them by the same
    // index.
    l.tabColumns = {tab({CInvoiceNo, CCustomerNo, CDate}, all),
                    tab({CDate, CInvoiceNo, CCustomerNo}, all),
                    tab({CCustomerNo, CInvoiceNo, CDate}, all),
                    tab({CCustomer, CInvoiceNo, CDate}, noCost),
                    tab({CCompany, CInvoiceNo, CDate}, noCost),
                    tab({COrderNo, CCustomerNo, CDate}, all),
                    tab({CQuoteNo, CCustomerNo, CCustomer, CDate}, {CSubTotal, CShipping}),
                    tab({CInvoiceNo, CCustomerNo, CDate}, all),
                    tab({CSalesId, CCustomerNo, CDate}, all)};
    return l;
}

// Joins title, key, locator text, filter and columns by tab index. The hide-paid setting is built
// into the filters here, so a list already open keeps the filters it was given.
std::vector<ListConfig::Tab> listTabs(const ListLayout& layout, bool hidePaid)
{
    struct TabText {
        const char* title;
        const files::KeyRef* key;
        const char* locator;
    };
    // The filter, totals and name functions refer to these positions by number. Moving a tab means
    // changing them and the column sets as well.
    static const TabText tabs[InvoiceTabCount] = {
        {"&Invoice #", &data::Invoice::InvoiceNo_Key, "Search by Invoice #:"},
        {"Dat&e", &data::Invoice::Date_Key, "Search by Date:"},
        {"Cust&omer #", &data::Invoice::Customer_Key, "Search by Customer #:"},
        {"Customer &Name", &data::Invoice::CustomerName_Key, "Search by Last Name:"},
        {"Co&mpany", &data::Invoice::CompanyName_key, "Search by Company:"},
        {"&Order #", &data::Invoice::POnumber_Key, "Search by Order #:"},
        {"Q&uotes", &data::Invoice::Quotes_Key, ""},
        {"&Recurring", &data::Invoice::InvoiceRebill_Key, ""},
        {"&Sales ID #", &data::Invoice::SalesmanNo_Key, "Search by Sales Representive ID #:"},
    };
    std::vector<ListConfig::Tab> out;
    for (int i = 0; i < InvoiceTabCount; ++i)
        out.push_back({QString::fromLatin1(tabs[i].title), &tabs[i].key->get(), QString::fromLatin1(tabs[i].locator),
                       invoiceTabFilter(i, hidePaid), layout.tabColumns[std::size_t(i)]});
    return out;
}

// Pairs each prompt with the expression the query runs on. The picture is chosen by prompt text,
// so renaming "Date" or "Amount Paid" would give that field the plain "@s20" picture.
std::vector<window::QueryField> queryFields(const QString& date, const QString& money)
{
    const std::pair<const char*, const char*> fields[] = {
        {"Invoice #", "UPPER(INV:InvoiceNo)"},
        {"Purchase Order #", "UPPER(INV:POnumber)"},
        {"Customer #", "UPPER(INV:CustomerNo)"},
        {"Last Name", "UPPER(INV:LName)"},
        {"First Name", "UPPER(INV:FName)"},
        {"Company", "UPPER(INV:Company)"},
        {"Date", "UPPER(INV:Date)"},
        {"Sales ID", "UPPER(INV:SalesmanNo)"},
        {"Shipping Name", "UPPER(INV:SName)"},
        {"Shipping Company", "UPPER(INV:SCompany)"},
        {"Shipping City", "UPPER(INV:SCity)"},
        {"Shipping State", "UPPER(INV:SState)"},
        {"Shipping County", "UPPER(INV:SCounty)"},
        {"Shipping Country", "UPPER(INV:SCountry)"},
        {"Shipping Postal Code", "UPPER(INV:SZipCode)"},
        {"Memo", "UPPER(INV:Memos)"},
        {"Amount Paid", "INV:AmountPaid"},
    };
    std::vector<window::QueryField> out;
    for (const auto& [prompt, expression] : fields) {
        const QString p = QString::fromLatin1(prompt);
        out.push_back({p, QString::fromLatin1(expression),
                       p == QLatin1String("Date")          ? date
                       : p == QLatin1String("Amount Paid") ? money
                                                           : QStringLiteral("@s20")});
    }
    return out;
}

// What the list reads of the company's setup as it opens.
struct Settings {
    // Held by value, because the button handlers that copy these records run long after the
    // opening function has returned.
    data::SetUp set;
    data::SetRep ser;
};

// Null when no row is highlighted, which callers must test before reading a field.
const data::Invoice* current(const ListFrame& f)
{
    return f.currentRecord<data::Invoice>();
}
// Null when the row has no joined customer. The record carries just the joined fields, so code
// needing others must read the customer from its file.
const data::Customer* joinedCustomer(const ListFrame& f)
{
    return f.currentJoined<data::Customer>();
}

// Makes a button condition from one member of InvoiceButtons. The states are worked out again at
// each call, from the row and the email address then in the globals; a window name, when given,
// must also be available.
std::function<bool(ListFrame&)> rule(bool InvoiceButtons::*state, const QString& window = {})
{
    return [state, window](ListFrame& f) {
        return invoiceButtons(current(f), QString::fromStdString(data::GLO().CustomerEmailAddress.str())).*state &&
               (window.isEmpty() || available(window));
    };
}


// The invoice's own print steps: the cash drawer, the tags the labels read
// and the documents of the close plan.
void printInvoice(ListFrame& f, const Settings& settings)
{
    // Works from the invoice and customer buffers of the context, not from the highlighted row, so
    // both must already hold the invoice to print.
    data::Context& ctx = f.context();
    // Describes the print as a completed save in print mode, so the rules that plan the form's
    // close also choose the drawer, tags and documents here.
    CloseSituation s;
    s.completed = true;
    s.mode = SaveMode::Print;
    s.cashDrawer = settings.set.USECASHDRAWER != 0;
    s.receiptPrinter = !settings.ser.ReceiptPrinter.qstr().trimmed().isEmpty();
    s.reverseLogo = settings.ser.ReverseLogo != 0;
    const ClosePlan plan = closePlan(s);
    if (plan.openDrawer) {
        const QString port = settings.set.CASHPORT.qstr().trimmed();
        // A blank message means there is nothing to report. A drawer that fails to open shows its
        // message, and the printing goes on.
        const QString message = drawerMessage(writeToPort(ctx, drawerControl(settings.set), port), port);
        if (!message.isEmpty())
            data::Library::get().errors()->show(message, QString());
    }
    // The tags stay for the labels the invoice report starts afterwards.
    if (plan.tagCustomer)
        data::SETTAGPOS_(ctx, data::CustomerTags, ctx.CUS.CustomerNo.qstr().trimmed().toStdString());
    if (plan.tagInvoice)
        data::SETTAG_(ctx, data::InvoiceTags, ctx.INV.InvoiceNo);
    // Started after the tags are set, since a document that reads them would otherwise find none.
    for (const DocumentStart& d : plan.starts)
        startRegistered(d.procedure);
}

// Fills in the invoice's own steps for the document list shared with other kinds. The settings are
// taken by value and moved into the print step, so they live as long as the list's rules.
tables::DocumentList invoiceList(Settings settings)
{
    DocumentListRules r;
    r.copy = rule(&InvoiceButtons::copy);
    r.voiding = rule(&InvoiceButtons::voiding);
    r.memo = rule(&InvoiceButtons::memo);
    r.email = rule(&InvoiceButtons::email);
    r.partyName = [](ListFrame& f) {
        const data::Customer* cus = joinedCustomer(f);
        return cus ? cus->Customer_.qstr().trimmed() : QString();
    };
    // The rows carry only the customer fields the list reads: the whole
    // record is read for the one invoice acted on.
    r.broughtIn = [](ListFrame& f) {
        data::Context& ctx = f.context();
        // Cleared first, so an invoice without a customer does not keep the details of the one
        // acted on before.
        data::Customer::table().clear(ctx.CUS);
        if (joinedCustomer(f)) {
            files::FileInUse use(ctx.Access.Customer);
            ctx.CUS.CustomerNo = ctx.INV.CustomerNo;
            // A file that did not open is not read, and a failed read clears the buffer again.
            // Later steps then see a blank customer, not the number alone.
            if (!use.ok() || ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) != files::Level::Benign)
                data::Customer::table().clear(ctx.CUS);
        }
    };
    r.copying = [](ListFrame& f) {
        const data::Customer* cus = joinedCustomer(f);
        // The copy finds its customer through this global; it is blank for an invoice without one
        // and is emptied when the list closes.
        data::GLO().CustomerNo = cus ? cus->CustomerNo.qstr().trimmed().toStdString() : std::string();
    };
    r.print = [settings = std::move(settings)](ListFrame& f) { printInvoice(f, settings); };
    r.closing = [] { data::GLO().CustomerNo = ""; };
    return tables::DocumentList(invoiceListKind(), std::move(r));
}

// The invoice's own buttons: its payments and its shipment.
std::vector<ListConfig::RowButton> ownButtons(const tables::DocumentList& part, const Settings& settings)
{
    // Stops unless the invoice could be brought into the buffers. The StartUp flag is raised for
    // the called window and lowered in the callback that runs when it returns.
    auto payment = [part](ListFrame& f) {
        if (!part.bringIn(f))
            return;
        data::GLO().StartUp = 1;
        platform::Parameters params;
        // From the list no invoice form has just written a charge.
        params.insert(QStringLiteral("financeState"), 0);
        // Kept before the call, because the payment window may leave another invoice in the
        // buffer; the list then returns to the right row.
        const files::Int32 no = f.context().INV.InvoiceNo;
        f.callForRow(PaymentWindow, params, [&f, part, no] {
            data::GLO().StartUp = 0;
            part.showAgain(f, no);
        });
    };
    // Takes a copy of the setup, while the tracking number comes from the invoice just brought in.
    auto track = [part, set = settings.set](ListFrame& f) {
        if (part.bringIn(f))
            fillin::trackShipment(*data::Library::get().errors(), set, f.context().INV.SHIPPINGTRACKINGNO.qstr());
    };
    // The opening function picks these by position, payment first and tracking second, so their
    // order matters.
    return {{"Payment", "Payme&nt", "Add/Change/Delete Payments of the Highlighted Invoice...", PaymentRight,
             rule(&InvoiceButtons::payment, PaymentWindow), payment},
            {"TrackUSPS", "Track &USPS", "Track the Highlighted Invoice's Shipment...", ShipRight,
             rule(&InvoiceButtons::track), track}};
}

// The invoice list's own figures: the totals of the tab's category and what
// the highlighted invoice shows under the list.
class InvoiceListExtras : public QObject {
public:
    // The frame becomes the parent and deletes this object with itself, which is also why a
    // reference to the frame is enough. The labels are built first, then the signals connected,
    // then the first figures shown.
    InvoiceListExtras(ListFrame& frame, InvoiceTaxLayout tax) : QObject(&frame), frame_(frame), tax_(std::move(tax))
    {
        data::Context& ctx = frame.context();
        const data::Globals& glo = data::GLO();
        // The setup must have been read into the context before this, as these pictures are built
        // from it.
        money_ = tables::moneyPicture(ctx.SET, glo.CurrencyName.qstr(), 0);
        money4_ = tables::moneyPicture(ctx.SET, glo.CurrencyName4.qstr(), 4);
        date_ = tables::datePicture(ctx.SET, glo.DateName.qstr());

        frame.guardButton("Query", QueryRight, [&frame] { return rule(&InvoiceButtons::query)(frame); });
        frame.guardButton("Print", 0, [&frame] { return rule(&InvoiceButtons::print)(frame); });
        totalsGroup_ = new QGroupBox(QStringLiteral("- Totals -"), &frame);
        totalsGroup_->setObjectName(QStringLiteral("TotalsGroup"));
        auto* totals = new QGridLayout(totalsGroup_);
        // Adds a prompt above its value in one grid column and returns both labels, because a tax
        // that does not apply has to hide the pair.
        auto total = [&](int column, const QString& prompt, const char* name, const char* promptName = nullptr) {
            auto* p = new QLabel(prompt, totalsGroup_);
            if (promptName)
                p->setObjectName(QString::fromLatin1(promptName));
            auto* v = new QLabel(totalsGroup_);
            v->setObjectName(QString::fromLatin1(name));
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            totals->addWidget(p, 0, column);
            totals->addWidget(v, 1, column);
            return std::make_pair(p, v);
        };
        cost_ = total(0, QStringLiteral("Cost"), "TOTCOD").second;
        price_ = total(1, QStringLiteral("Price"), "TOTRETAIL").second;
        subTotal_ = total(2, QStringLiteral("SubTotal"), "TOTDISCOUNT").second;
        shipping_ = total(3, tax_.shippingPrompt, "TOTSHIPPING", "ShippingPrompt").second;
        tax1_ = total(4, tax_.taxPrompt, "TOTTAX", "TaxPrompt").second;
        std::tie(countyPrompt_, county_) = total(5, tax_.countyPrompt, "TOTCOUNTYTAX", "CountyTaxPrompt");
        std::tie(cityPrompt_, city_) = total(6, QStringLiteral("City Tax"), "TOTCITYTAX", "CityTaxPrompt");
        labor_ = total(7, QStringLiteral("Labor"), "TOTLABOR").second;
        totalDue_ = total(8, QStringLiteral("Total"), "TOTTOTALDUE").second;
        // The labels exist even when hidden, so showTotals can fill them without asking which tax
        // system is in use.
        for (QLabel* l : {countyPrompt_, county_})
            l->setVisible(tax_.county);
        for (QLabel* l : {cityPrompt_, city_})
            l->setVisible(tax_.city);

        auto* misc = new QGroupBox(QStringLiteral("Miscellaneous Information"), &frame);
        auto* grid = new QGridLayout(misc);
        // Each field takes two grid columns, prompt and value: field column 1 uses grid columns 2
        // and 3.
        auto field = [&](int r, int c, const QString& prompt, const char* name, const char* promptName = nullptr) {
            auto* p = new QLabel(prompt, misc);
            if (promptName)
                p->setObjectName(QString::fromLatin1(promptName));
            grid->addWidget(p, r, c * 2);
            auto* l = new QLabel(misc);
            l->setObjectName(QString::fromLatin1(name));
            grid->addWidget(l, r, c * 2 + 1);
            return l;
        };
        name_ = field(0, 0, QStringLiteral("Name"), "NameShown");
        balance_ = field(1, 0, QStringLiteral("Invoice Balance"), "AmountOwed");
        count_ = field(2, 0, QStringLiteral("Total # Invoices"), "TotalItems");
        shippingDate_ = field(0, 1, tax_.shippingDatePrompt, "ShippingDate", "ShippingDatePrompt");
        salesId_ = field(1, 1, QStringLiteral("Sales ID #"), "SalesmanNo");
        // The totals group is tied to a right of its own, so it can be withheld while the rest of
        // the panel is shown.
        frame.showWithRight(totalsGroup_, TotalsRight);
        auto* legend = new QLabel(QStringLiteral("Notes: P-Printed  E-Emailed  R-Recurring  Q-Quote"), &frame);
        legend->setObjectName(QStringLiteral("Legend"));

        for (QWidget* w :
             {static_cast<QWidget*>(totalsGroup_), static_cast<QWidget*>(misc), static_cast<QWidget*>(legend)})
            frame.insertAboveButtons(w);

        frame.button("Close")->setToolTip(QStringLiteral("Close Invoices..."));
        frame.button("Insert")->setToolTip(QStringLiteral("Add a New Invoice..."));
        frame.button("Change")->setToolTip(QStringLiteral("Change the Highlighted Invoice..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete the Highlighted Invoice..."));
        frame.button("Print")->setToolTip(QStringLiteral("Print the Highlighted Invoice..."));
        frame.button("Help")->setToolTip(QStringLiteral("Display Help Window..."));

        frame.list()->table()->horizontalHeader()->setSectionResizeMode(CTotal, QHeaderView::Fixed);

        connect(frame.list(), &window::PagedList::currentChanged, this, &InvoiceListExtras::selected);
        // Needed besides the row signal: name and totals depend on the tab, even when the
        // highlighted invoice stays the same.
        if (auto* bar = frame.findChild<QTabBar*>())
            connect(bar, &QTabBar::currentChanged, this, &InvoiceListExtras::selected);
        // The button may be absent, and then no filter is installed.
        if (QPushButton* payment = frame.button("Payment")) {
            payment_ = payment;
            payment->installEventFilter(this);
        }
        // Fills the labels once at opening, without waiting for a first change of row or tab.
        selected();
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == payment_ && e->type() == QEvent::FocusIn)
            data::GLO().StartUp = 1; // the payment form reads it
        // The event is passed on, so the button still takes the focus as usual.
        return QObject::eventFilter(o, e);
    }

private:
    int tab() const { return frame_.currentTab(); }

    // Shows the details of the highlighted row, or clears them when there is none. The totals
    // belong to the tab, so they are refreshed in both cases.
    void selected()
    {
        if (const data::Invoice* inv = current(frame_)) {
            // A void invoice shows a blank balance, whatever amount its record still holds.
            if (inv->VoidInvoice != 0) {
                balance_->setText(QString());
            } else {
                balance_->setText(picture::format(money_, inv->AmountOwed).trimmed());
                balance_->setStyleSheet(QStringLiteral("color: %1").arg(balanceColour(inv->AmountOwed).name()));
            }
            name_->setText(invoiceNameShown(tab(), *inv));
            // A date of 0 means not shipped and is shown blank, not formatted as a day.
            shippingDate_->setText(inv->ShippingDate != 0 ? picture::format(date_, double(inv->ShippingDate)).trimmed()
                                                          : QString());
            salesId_->setText(inv->SalesmanNo.qstr());
        } else {
            for (QLabel* l : {name_, balance_, shippingDate_, salesId_})
                l->clear();
        }
        showTotals();
    }

    // Reads totals that are kept in a record per category instead of adding up the rows, so the
    // figures cover the whole category and not the current filter.
    void showTotals()
    {
        const std::optional<data::TotalInv> stored = rules::RunningTotals(frame_.context()).stored(invoiceTabTotals(tab()));
        // A missing record leaves the figures that were shown.
        if (!stored)
            return;
        const data::TotalInv& t = *stored;
        const std::pair<QLabel*, double> money[] = {{cost_, t.COD},          {price_, t.RETAIL},
                                                    {subTotal_, t.DISCOUNT}, {shipping_, t.SHIPPING},
                                                    {labor_, t.LABOR},       {totalDue_, t.TOTALDUE}};
        for (const auto& [label, value] : money)
            label->setText(picture::format(money_, value).trimmed());
        // Taxes use the four-decimal picture, like their columns in the list; the amounts above
        // use the ordinary one.
        tax1_->setText(picture::format(money4_, t.TAX).trimmed());
        county_->setText(picture::format(money4_, tax_.countyIsGst ? t.GST : t.COUNTYTAX).trimmed());
        city_->setText(picture::format(money4_, t.CITYTAX).trimmed());
        count_->setText(QString::number(t.TotalItems));
    }

    ListFrame& frame_;
    InvoiceTaxLayout tax_;
    QString money_, money4_, date_;
    QObject* payment_ = nullptr;
    QGroupBox* totalsGroup_;
    QLabel *cost_, *price_, *subTotal_, *shipping_, *tax1_, *county_, *countyPrompt_, *city_, *cityPrompt_, *labor_,
        *totalDue_;
    QLabel *name_, *balance_, *count_, *shippingDate_, *salesId_;
};

} // namespace

const tables::DocumentListKind& invoiceListKind()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // values are given by position and must follow the order of the members of DocumentListKind.
    static const tables::DocumentListKind kind{
        &rules::invoiceKind(),
        &data::Customer::table,
        &data::Globals::CustomerEmailAddress,
        &data::Globals::CustomerName,
        true,
        {"Cop&y", "Copy the Highlighted Invoice to a New Invoice...", CopyRight},
        {"&Void", "Void the Highlighted Invoice...", VoidRight},
        {"&Memo", "Display the Highlighted Invoice's Memo...", MemoRight},
        {"E&mail", "Email the Highlighted Invoice...", 0},
        VoidQuestion,
        NoEmailAddressText,
    };
    return kind;
}

} // namespace tables::invoices

namespace Brw {

using namespace tables::invoices;

// Opens the list in a fixed order: settings, tax layout and pictures, columns and tabs, buttons,
// and last the frame with its panel. Returns null when the frame does not open.
QWidget* Invoice(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    Settings settings;
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    // Copied after both reads, so the handlers keep these values even if the context's records are
    // read again later.
    settings.set = ctx.SET;
    settings.ser = ctx.SER;
    const InvoiceTaxLayout tax =
        invoiceTaxLayout(settings.set.DisplayTaxType.qstr(), settings.set.SPREADSHEETSTYLE != 0);
    const data::Globals& glo = data::GLO();
    const QString money = tables::moneyPicture(settings.set, glo.CurrencyName.qstr(), 0);
    const QString money4 = tables::moneyPicture(settings.set, glo.CurrencyName4.qstr(), 4);
    const QString date = tables::datePicture(settings.set, glo.DateName.qstr());
    const ListLayout layout = listLayout(tax, money, money4, date);

    lists::ListConfig c;
    c.queryName = QStringLiteral("Brw:Invoices");
    c.actions = tables::DocumentList::actions({{PaymentRight, "Payment"},
                                                 {QueryRight, "Query"},
                                                 {PrintRight, "Print"},
                                                 {MemoRight, "Memo"},
                                                 {TotalsRight, "Totals"},
                                                 {VoidRight, "Void"},
                                                 {ShipRight, "Ship"}});
    c.caption = QStringLiteral("Invoices...");
    c.tabEntry = QStringLiteral("InvoiceTabChoice");
    c.columns = layout.columns;
    c.tabs = listTabs(layout, settings.set.HidePaidInvoices != 0);
    // The join brings in three customer fields, enough for the button rules and the name. Actions
    // needing more read the full record when the invoice is brought in.
    c.joins = {{&data::Customer::table(),
                &data::Customer::CustomerNo_Key.get(),
                {{"CustomerNo", "CustomerNo"}},
                false,
                {"CustomerNo", "Customer", "EmailAddress"}}};
    c.printBit = PrintRight;
    c.queryFields = queryFields(date, money);
    c.tabColours = true;
    // Taken out as a plain flag, so the colour callback holds no reference to the local settings.
    const bool redLine = settings.set.REDLINEINVOICE == 1;
    c.rowColours = [redLine](const files::Row& row) {
        return invoiceListColours(invoiceRowColours(redLine, static_cast<const data::Invoice&>(*row.record)));
    };
    c.updatesInMenu = false;
    c.menuItems = {QStringLiteral("Copy"),      QStringLiteral("Void"), QStringLiteral("Payment"),
                   QStringLiteral("TrackUSPS"), QStringLiteral("Memo"), QStringLiteral("Email"),
                   QStringLiteral("Print")};
    c.frameEvent = 4095;
    c.queryEvent = 1040;
    // The payment and tracking handlers keep copies of this object, so it may go out of scope when
    // the function returns.
    const tables::DocumentList part = invoiceList(settings);
    const std::vector<ListConfig::RowButton> own = ownButtons(part, settings);
    using tables::DocumentList;
    c.rowButtons = {part.button(DocumentList::Copy), part.button(DocumentList::Void), own[0], own[1],
                    part.button(DocumentList::Memo), part.button(DocumentList::Email)};
    // Has to come before the frame is opened, because the configuration is moved into it and must
    // not be used afterwards.
    part.install(c);
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // No pointer is kept: the object belongs to the frame, which deletes it.
    new InvoiceListExtras(*frame, tax);
    return frame;
}

} // namespace Brw
