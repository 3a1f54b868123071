/*
 * Defines the listings of card payments, payment histories and finance histories as data for the
 * listing framework. paymentListings() pairs each set of parameters (file, key, filter, lookups)
 * with a layout function and, where needed, a record check and a line function. The check decides
 * whether a record is printed. The line function then puts computed texts into the record's
 * values, under the names the layout declared, so the names on both sides must agree. The start
 * and end dates come from the global record through the filter texts, and so do the customer or
 * vendor of the two finance histories, through bound values.
 */
#include "reports/sales/MoneyListings.h"

#include "data/Globals.h"
#include "reports/framework/ListingColumns.h"
#include "data/rules/PaymentKinds.h"

namespace reports {

namespace {

using namespace columns;

// Both ends belong to the range: with the same day as start and end, the records of that one day
// pass.
const char* const FinanceInRange = "Fin:Date>=Glo:StartDate and Fin:Date<=Glo:EndDate";
const char* const VendorFinanceInRange = "Vef:Date>=Glo:StartDate and Vef:Date<=Glo:EndDate";
// The card number column: as wide as the stored number is long, and wider
// than the last four digits it shows.
constexpr int CardColumn = 19;

// Finds the customer by the number stored in the payment. The card listings take the cardholder
// name from it, the customer history its name, company and credit.
ListingLookup customerOfPayment()
{
    return {&data::Customer::table(), &data::Customer::CustomerNo_Key.get(), {{"CUS:CustomerNo", "FIN:CustomerNo"}}};
}

// --- card and bank payments --------------------------------------------------

ListingParams cardParams(const char* procedure, const char* progress, const files::KeyDesc& order)
{
    // The key is kept by address, so it must live as long as the listing does; passing a temporary
    // here would leave a dangling pointer. The filter knows only the dates, which is why the two
    // listings that use it unchanged need cardPayment as their record check.
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"Customer", "Finance", "SetRep", "SetUp"},
            .primary = &data::Finance::table(),
            .order = &order,
            .primaryName = "Finance",
            .queryFilter = false,
            .defaultFilter = FinanceInRange,
            .dateRange = true,
            .lookups = {customerOfPayment()}};
}

// The width is the caller's choice because the listing by order ID gives this column 1900 and the
// other two give it 1300.
ListingColumn cardKind(double width)
{
    return plain("CC Name", "FIN:DisplayPaymentTerms", "@s16", width);
}

ListingColumn bank()
{
    return plain("Bank Name", "FIN:Bank", "@s30", 1700);
}

// The card number exists in the pages only masked.
ListingColumn cardNumber()
{
    // CARDNO is a computed value and not a field of the file. A layout with this column must name
    // CARDNO in its values, and its line function must call maskCard. Pointing the column at
    // FIN:CreditCardNo would print the full number.
    return plain("CC #", "CARDNO", "@s19", 1150);
}

ListingColumn expires()
{
    return plain("Expires", "FIN:CreditCardDate", "@s5", 550);
}

// The authorisation as it was entered: leading zeros and letters are part of it.
ListingColumn authorisation()
{
    ListingColumn c = plain("CC Auth #", "FIN:CreditCardAuthorizeNo", "@s8", 700);
    c.align = Right;
    return c;
}

ListingColumn invoiceNo()
{
    // The picture pads with zeros to eight digits, so invoice 1234 prints as 00001234.
    return plain("Inv #", "FIN:InvoiceNo", "@n08", 700);
}

ListingColumn paymentDate()
{
    return plain("Date", "FIN:Date", "@d2", 800);
}

// Builds the layout shared by the listings by card and by bank, which differ only in their titles
// and in the order of the leading columns. The common columns are appended to those before
// anything is positioned.
ListingLayout cardListing(const char* title, const char* job, std::vector<ListingColumn> leading)
{
    ListingLayout l{.title = title, .jobName = job, .landscape = true};
    for (const ListingColumn& c : {cardNumber(), expires(), plain("CardHolder Name", "CUSTOMERNAME", "@s30", 2150),
                                   invoiceNo(), money("Payment", "FIN:AmountPaid", 900), paymentDate(),
                                   authorisation()})
        leading.push_back(c);
    // Placing has to wait until the list is complete, and the total below has to wait for the
    // placing, since it takes its position from the amount's column.
    l.columns = placed(std::move(leading));
    l.values = {"CARDNO", "CUSTOMERNAME"};
    l.totals = sumsUnder(l.columns, {"FIN:AmountPaid"}, "");
    // front() is valid because exactly one amount was asked for above; an empty list of amounts
    // would leave nothing to refer to. The caption starts 500 units left of the sum, so a sum at
    // 8000 has its caption at 7500.
    ListingTotal& total = l.totals.front();
    total.name = "TOTALCREDITCARD";
    total.caption = "Total:";
    total.captionX = total.x - 500;
    l.rangeInHeader = true;
    l.startCaption = "Start Date:";
    l.endCaption = "End Date:";
    return l;
}

ListingLayout byCardLayout()
{
    return cardListing("Credit Card Payment Listing - By Credit Card", "CreditCardPaymentListingByCreditCard",
                       {cardKind(1300), bank()});
}

ListingLayout byBankLayout()
{
    return cardListing("Credit Card Payment Listing - By Bank", "CreditCardPaymentListingByBank",
                       {bank(), cardKind(1300)});
}

// Has neither a cardholder column nor a total, so its line function fills in CARDNO alone and its
// parameters need no customer lookup.
ListingLayout byOrderIdLayout()
{
    ListingLayout l{.title = "Credit Card Payment Listing - By Order ID",
                    .jobName = "CreditCardPaymentListingByOrderID",
                    .landscape = true};
    l.columns = placed({plain("Order ID", "FIN:CreditCardOrderID", "@s20", 1450), cardKind(1900), bank(),
                        cardNumber(), expires(), authorisation(), paymentDate(), invoiceNo()});
    l.values = {"CARDNO"};
    l.rangeInHeader = true;
    l.startCaption = "Start Date:";
    l.endCaption = "End Date:";
    return l;
}

// The date filter lets payments of other kinds through, so the kind is tested here against the
// card brands. A skipped record gets no line and does not enter the total.
RecordCheck cardPayment(const ListingRecord& r)
{
    return rules::isCardBrand(r.w.FIN.DisplayPaymentTerms.qstr()) ? RecordCheck::Accept : RecordCheck::Skip;
}

// Reads the stored number and puts only the masked text into the values; the record itself keeps
// the number as it was. CardColumn has to agree with the @s19 picture of the column.
void maskCard(ListingRecord& r)
{
    r.values["CARDNO"] = rules::masked(r.w.FIN.CreditCardNo.qstr(), CardColumn);
}

Detail cardLine(ListingRecord& r)
{
    maskCard(r);
    const data::Customer& cus = r.w.CUS;
    // Both names are trimmed first, so stored padding does not end up before the comma: "Smith   "
    // and "Ann  " give "Smith, Ann". The two-argument arg() replaces both places in one pass, so a
    // percent sign followed by a digit in a last name is not taken for a placeholder. The result
    // is cut to 35 characters.
    r.values["CUSTOMERNAME"] =
        QStringLiteral("%1, %2").arg(cus.LName.qstr().trimmed(), cus.FName.qstr().trimmed()).left(35);
    return Detail::Counted;
}

// Leaves the customer record alone, because this listing runs without the lookup that would fill
// it.
Detail orderIdLine(ListingRecord& r)
{
    maskCard(r);
    return Detail::Counted;
}

// --- payment histories of invoices and purchase orders ----------------------

// A group per document: the number and its owner in the header, the sums of
// the three amounts in the footer, the report's totals at the end.
void documentGroups(ListingLayout& l, const char* group, const char* number, const QStringList& amounts,
                    const char* footerCaption)
{
    // The columns must be in the layout and placed before this call, as the sums, rules and
    // captions take their positions from them. The amounts must not be empty and must be given
    // from left to right, since the first and the last one mark the edges of the rule.
    l.groups = {{group, number, sumsUnder(l.columns, amounts, group)}};
    l.totals = sumsUnder(l.columns, amounts, "");
    const ListingColumn& first = columnOf(l.columns, amounts.front());
    const ListingColumn& last = columnOf(l.columns, amounts.back());
    const QString footer = QString::fromLatin1(group) + QStringLiteral("Footer");
    // The short rule spans the amounts from the left edge of the first to the right edge of the
    // last. With the first at 4000 and the last at 6400 and 1150 wide, it is 6400 + 1150 - 4000 =
    // 3550 long.
    l.texts.push_back({.band = footer, .name = footer + "ShortRule", .x = first.x, .y = 20,
                       .width = last.x + last.width - first.x});
    // The caption starts at 1000 and is right-aligned to end 100 units before the first amount.
    // For a first amount at 4000 the width is 2900, so it ends at 3900.
    l.texts.push_back({.band = footer, .name = footer + "Caption", .text = footerCaption, .x = 1000, .y = 80,
                       .width = first.x - 1100, .align = Right});
    l.texts.push_back({.band = footer, .name = footer + "Rule", .y = 320, .width = Portrait});
    l.texts.push_back({.band = "totals", .name = "totalsCaption", .text = "Reports Total:", .x = 1000, .y = 80,
                       .width = first.x - 1100, .align = Right});
    l.rangeInHeader = true;
}

ListingLayout invoiceHistoryLayout()
{
    ListingLayout l{.title = "Invoice Payment History", .jobName = "InvoicePaymentHistory"};
    // The columns marked with the group are printed in its header, at the positions given here.
    // The trailing b in the number's picture leaves a zero blank, so payments without an invoice
    // number do not show a row of zeros.
    std::vector<ListingColumn> columns = {
        {.caption = "Invoice #", .field = "FIN:InvoiceNo", .picture = "@n08b", .x = 0, .width = 1000,
         .group = "invoice"},
        {.caption = "Customer #", .field = "FIN:CustomerNo", .picture = "@s10", .x = 1100, .width = 1100,
         .group = "invoice"},
        plain("", "CATIPAYMENT", "@s40", 2350), paymentDate(), money("Invoice Total", "FIN:InvoiceTotal", 1150),
        money("Amount Paid", "FIN:AmountPaid", 1150), money("Amount Due", "FIN:AmountDue", 1150, RunPicture::Currency, Due)};
    l.columns = placed(std::move(columns));
    l.values = {"CATIPAYMENT"};
    documentGroups(l, "invoice", "FIN:InvoiceNo", {"FIN:InvoiceTotal", "FIN:AmountPaid", "FIN:AmountDue"},
                   "Invoice Total:");
    return l;
}

// Each column reads a field of the file directly, so the definition of this listing needs no line
// function.
ListingLayout orderHistoryLayout()
{
    ListingLayout l{.title = "Purchase Order Payment History", .jobName = "PurchaseOrderPaymentHistory"};
    std::vector<ListingColumn> columns = {
        {.caption = "PO #", .field = "VEF:POrderNo", .picture = "@n08", .x = 0, .width = 1000, .group = "order"},
        {.caption = "Vendor", .field = "VEF:Vendor", .picture = "@s40", .x = 1100, .width = 3000, .group = "order"},
        plain("Date", "VEF:Date", "@d2", 800), money("PO Total", "VEF:AmountTotal", 1150),
        money("Amount Paid", "VEF:AmountPaid", 1150), money("Amount Due", "VEF:AmountDue", 1150, RunPicture::Currency, Due)};
    l.columns = placed(std::move(columns), 2370);
    documentGroups(l, "order", "VEF:POrderNo", {"VEF:AmountTotal", "VEF:AmountPaid", "VEF:AmountDue"},
                   "Purchase Order Totals:");
    return l;
}

// A customer-credit record says so on its line and owes nothing there; the
// file keeps what it holds.
Detail creditNoted(ListingRecord& r)
{
    data::Finance& f = r.w.FIN;
    // Trimmed because the stored text may be padded; the comparison is otherwise exact, including
    // upper and lower case.
    const bool credit = f.DisplayPaymentTerms.qstr().trimmed() == QLatin1String(rules::CustomerCreditKind);
    r.values["CATIPAYMENT"] = credit ? QStringLiteral("Credit Applied to Invoice (CREDIT)") : QString();
    // The zero has to be in the record, not just in a printed text, because both the Amount Due
    // column and the sums under it name FIN:AmountDue. Only the record in memory is changed here.
    if (credit)
        f.AmountDue = 0;
    return Detail::Counted;
}

// --- finance histories of one customer or one vendor --------------------------

// The owner's group header: its captions and values on one line, the column
// headings under them.
void ownerHeader(ListingLayout& l, const QString& group, const std::vector<std::pair<const char*, double>>& captions)
{
    const QString band = group + QStringLiteral("Header");
    int n = 0;
    // The texts are numbered from 1 within the band, so the customer's three captions are named
    // customerHeader1 to customerHeader3.
    for (const auto& [caption, x] : captions)
        l.texts.push_back({.band = band, .name = band + QString::number(++n), .text = caption, .x = x});
    // Replaces the whole column list, so references into l.columns taken before this call must not
    // be used after it.
    l.columns = headingsIn(l.texts, band, l.columns, 260, Portrait);
}

ListingLayout customerHistoryLayout()
{
    ListingLayout l{.title = "Customer Finance History", .jobName = "FinanceStatement"};
    l.columns = placed({plain("Date", "FIN:Date", "@d2", 800), plain("Invoice #", "FIN:InvoiceNo", "@n08b", 800),
                        plain("Credit Memo #", "FIN:CreditMemoNo", "@n08b", 1000),
                        plain("Payment", "FIN:DisplayPaymentTerms", "@s30", 2000),
                        money("Invoice Total", "FIN:InvoiceTotal", 900), money("Paid", "FIN:AmountPaid", 900),
                        money("Due", "FIN:AmountDue", 900, RunPicture::Currency, Due)});
    for (const ListingColumn& c :
         {ListingColumn{.field = "FIN:CustomerNo", .picture = "@s10", .x = 900, .width = 800, .group = "customer"},
          ListingColumn{.field = "CUS:Customer", .picture = "@s28", .x = 2250, .width = 2100, .group = "customer"},
          ListingColumn{.field = "CUS:Company", .picture = "@s30", .x = 5150, .width = 2350, .group = "customer"}})
        l.columns.push_back(c);
    ownerHeader(l, "customer", {{"Customer #:", 0}, {"Name:", 1800}, {"Company:", 4450}});
    // Looked up only now because ownerHeader has just replaced the columns and nothing below adds
    // to them, which keeps the reference valid.
    const ListingColumn& due = columnOf(l.columns, "FIN:AmountDue");
    std::vector<ListingTotal> total = sumsUnder(l.columns, {"FIN:AmountDue"}, "Customer", false, 100);
    total.front().caption = "Total:";
    total.front().captionX = due.x - 500;
    // Every line is the one customer's, whatever the case of its number.
    l.groups = {{"customer", "CUS:CustomerNo", total}};
    l.texts.push_back({.band = "customerFooter", .name = "customerFooterRule", .y = 20, .width = Portrait});
    l.texts.push_back({.band = "header", .name = "CreditLimitCaption", .text = "Credit Limit:", .y = 450});
    l.texts.push_back({.band = "header", .name = "CreditLeftCaption", .text = "Credit Available:", .x = 2500, .y = 450});
    // These two amounts stand in the report's header beside their captions and are filled by
    // customerCredit. Their positions are set by hand, on the same height of 450 as the captions.
    l.header = {money("", "CREDITLIMIT", 1000), money("", "CREDITLEFT", 1000)};
    l.header[0].x = 1100;
    l.header[1].x = 3650;
    for (ListingColumn& c : l.header)
        c.y = 450;
    l.values = {"CREDITLIMIT", "CREDITLEFT"};
    l.rangeInHeader = true;
    l.startCaption = "Start Date:";
    l.endCaption = "End Date:";
    return l;
}

// Unlike the customer's history, this one has no sums. The records are chosen by vendor name but
// grouped by account number, so a change of account number among them begins a new group.
ListingLayout vendorHistoryLayout()
{
    ListingLayout l{.title = "Vendors Finance History", .jobName = "FinanceStatement"};
    l.columns = placed({plain("Date", "VEF:Date", "@d2", 800), plain("Purchase Order #", "VEF:POrderNo", "@n08", 1150),
                        plain("Payment", "VEF:DisplayPaymentTerms", "@s22", 1460),
                        plain("Category", "VEF:Category", "@s20", 1300), money("Total", "VEF:AmountTotal", 850),
                        money("Paid", "VEF:AmountPaid", 850),
                        money("Due", "VEF:AmountDue", 850, RunPicture::Currency, Due)});
    for (const ListingColumn& c :
         {ListingColumn{.field = "VEF:AccountNo", .picture = "@s20", .x = 900, .width = 1500, .group = "account"},
          ListingColumn{.field = "VEN:Vendor", .picture = "@s40", .x = 3100, .width = 3000, .group = "account"}})
        l.columns.push_back(c);
    ownerHeader(l, "account", {{"Account #:", 0}, {"Vendor:", 2500}});
    l.groups = {{"account", "VEF:AccountNo"}};
    l.rangeInHeader = true;
    l.startCaption = "Start Date:";
    l.endCaption = "End Date:";
    return l;
}

// The customer's credit as its record holds it; none where no record matches.
Detail customerCredit(ListingRecord& r)
{
    const data::Customer& cus = r.w.CUS;
    // The test relies on the customer number being blank when the lookup finds nothing. An empty
    // QVariant then keeps a missing customer apart from one whose credit really is 0.
    const bool found = !cus.CustomerNo.qstr().trimmed().isEmpty();
    r.values["CREDITLIMIT"] = found ? QVariant(double(cus.CreditLimit)) : QVariant();
    r.values["CREDITLEFT"] = found ? QVariant(double(cus.CreditLeft)) : QVariant();
    return Detail::Counted;
}

// The owner is passed as the name of a bound value and not as the value itself. Each caller must
// therefore add an entry of the same name to bound, or the range has nothing to stand on.
ListingParams ownerParams(const char* procedure, const char* progress, std::vector<std::string> files,
                          const files::TableDesc& primary, const files::KeyDesc& order, const char* primaryName,
                          const char* filter, const char* owner)
{
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = std::move(files),
            .primary = &primary,
            .order = &order,
            .primaryName = primaryName,
            .queryFilter = false,
            .defaultFilter = filter,
            .dateRange = true,
            .range = {owner}};
}

} // namespace

// The family is built once, on the first call, and the same list is returned from then on. Nothing
// that differs from run to run may be stored in it as a value.
const std::vector<ListingDefinition>& paymentListings()
{
    static const std::vector<ListingDefinition> family = [] {
        ListingParams orderId = cardParams("Prn:CreditCardPaymentListingOrderID",
                                           "Printing Credit Card Payments by Order ID",
                                           data::Finance::CreditCardTerms_Key.get());
        // The bare order ID at the end is a condition of its own: payments without one are left
        // out. It takes the place of the card brand check, so this listing has none.
        orderId.defaultFilter = "(Fin:Date>=Glo:StartDate and Fin:Date<=Glo:EndDate) and Fin:CreditCardOrderID";
        orderId.lookups.clear();

        // Records without a document number belong in the history too, first:
        // the number keys leave them out, so the order is the database's.
        ListingParams invoices{.procedure = "Prn:InvoicePaymentHistory",
                               .progressTitle = "Printing Invoice Payment History",
                               .files = {"Finance", "SetRep", "SetUp"},
                               .primary = &data::Finance::table(),
                               .primaryName = "Finance",
                               .queryFilter = false,
                               .defaultFilter = FinanceInRange,
                               .dateRange = true,
                               .orderText = "+FIN:InvoiceNo"};
        // Starts as a copy of the invoice parameters and keeps their date range and query
        // settings. Whatever names the file, its fields or the procedure must be replaced below,
        // or the report would read Finance.
        ListingParams orders = invoices;
        orders.procedure = "Prn:PurchaseOrderPaymentHistory";
        orders.progressTitle = "Printing Purchase Order Payment History";
        orders.files = {"SetRep", "SetUp", "VenFin"};
        orders.primary = &data::VenFin::table();
        orders.primaryName = "VenFin";
        orders.defaultFilter = VendorFinanceInRange;
        orders.orderText = "+VEF:POrderNo";

        // One owner read through its key, in date order.
        ListingParams customer = ownerParams(
            "Prn:CustomerFinanceHistory", "Printing Customer Finance History", {"Customer", "Finance", "SetRep", "SetUp"},
            data::Finance::table(), data::Finance::CustomerDate_Key.get(), "Finance", FinanceInRange, "GLO:CustomerNo");
        // A function and not a value, because the family is built only once: a number read here
        // directly would keep the customer of the first run for every later one.
        customer.bound = {{"GLO:CustomerNo", [] { return files::Value(data::GLO().CustomerNo.str()); }}};
        customer.lookups = {customerOfPayment()};
        ListingParams vendor = ownerParams(
            "Prn:VendorFinanceHistory", "Printing Vendors Finance History", {"SetRep", "SetUp", "VenFin", "Vendor"},
            data::VenFin::table(), data::VenFin::VendorDate_Key.get(), "VenFin", VendorFinanceInRange, "GLO:VendorName");
        vendor.bound = {{"GLO:VendorName", [] { return files::Value(data::GLO().VendorName.str()); }}};
        // The purchase records carry the vendor's name, so the vendor is found by name and not by
        // account number.
        vendor.lookups = {{&data::Vendor::table(), &data::Vendor::Vendor_Key.get(), {{"VEN:Vendor", "VEF:Vendor"}}}};

        // Each entry holds the parameters, the layout function, the record check and the line
        // function. A null check accepts what the filter and range let through; it is written out
        // where a line function has to follow it.
        return std::vector<ListingDefinition>{
            {cardParams("Prn:CreditCardPaymentListingCreditCard", "Printing Credit Card Payments List",
                        data::Finance::CreditCardTerms_Key.get()),
             byCardLayout, cardPayment, cardLine},
            {cardParams("Prn:CreditCardPaymentListingBank", "Credit Card Payments by Bank",
                        data::Finance::BankTerms_Key.get()),
             byBankLayout, cardPayment, cardLine},
            {orderId, byOrderIdLayout, nullptr, orderIdLine},
            {invoices, invoiceHistoryLayout, nullptr, creditNoted},
            {orders, orderHistoryLayout},
            {customer, customerHistoryLayout, nullptr, customerCredit},
            {vendor, vendorHistoryLayout},
        };
    }();
    return family;
}

// The payment and referer lists are function-local statics, so the references passed on here stay
// valid until the program ends.
void registerMoneyListings(runtime::Runtime& rt)
{
    registerListings(rt, paymentListings());
    registerListings(rt, bookListings());
    registerListings(rt, consolidations());
    registerListings(rt, salesPersonTotals());
    registerListings(rt, refererTotals());
}

} // namespace reports
