#include "reports/listings/PartyListings.h"

#include "platform/picture/Picture.h"
#include "platform/report/Report.h"
#include "reports/framework/ColumnListing.h"
#include "shared/routine/Routine.h"
#include "data/rules/PaymentKinds.h"

#include <array>

namespace reports {

namespace {

constexpr double Line = 180; // one line of a block
constexpr double Portrait = 7500, Landscape = 10000;
constexpr double CaptionRow = 450; // the column captions' line in the page header

ListingColumn column(const QString& caption, const QString& field, const QString& picture, double x, double width,
                     double y = 0)
{
    return {.caption = caption, .field = field, .picture = picture, .x = x, .width = width, .y = y};
}

// An amount, right-aligned in the company's money picture unless it keeps its own.
ListingColumn money(const QString& caption, const QString& field, double x, double y = 0,
                    RunPicture run = RunPicture::Currency, const QString& picture = QStringLiteral("@n-12.2"))
{
    return {.caption = caption,
            .field = field,
            .picture = picture,
            .x = x,
            .width = 1100,
            .align = Qt::AlignRight,
            .runPicture = run,
            .y = y};
}

// A comment list of up to 5,000 characters across the page: it wraps and
// its band grows to hold it.
ListingColumn comments(const QString& field, double y, double x, double width)
{
    return {.field = field, .x = x, .width = width, .y = y, .wrap = true};
}

ListingText label(const QString& band, const QString& name, const QString& text, double x, double y, double width = 0,
                  Qt::Alignment align = Qt::AlignLeft)
{
    return {band, name, text, x, y, width, align};
}

ListingText rule(const QString& band, const QString& name, double x, double y, double width)
{
    return {band, name, {}, x, y, width};
}

bool owes(double amount)
{
    return picture::round(amount, 2) > 0;
}

// The billing and ship-to blocks as the fill-in routine writes them: company,
// three address lines, the place, the name; read from the run's values.
const std::array<const char*, 6> BillingLines = {"CustomerCompany",  "CustomerAddress",         "CustomerAddress2",
                                                 "CustomerAddress3", "CustomerCityStateAndZip", "CustomerName"};
const std::array<const char*, 6> ShippingLines = {"ShippingCompany",  "ShippingAddress",         "ShippingAddress2",
                                                  "ShippingAddress3", "ShippingCityStateAndZip", "ShippingName"};

void addBlock(ListingLayout& l, const std::array<const char*, 6>& lines, const QString& caption, double x, double width,
              double y)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        l.columns.push_back(column(i == 0 ? caption : QString(), QLatin1String(lines[i]), QStringLiteral("@s40"), x,
                                   width, y + double(i) * Line));
        l.values << QLatin1String(lines[i]);
    }
}

void addBlocks(ListingLayout& l, double billingX, double shipX, double width, double y, bool captions = true)
{
    addBlock(l, BillingLines, captions ? QStringLiteral("Customer Address") : QString(), billingX, width, y);
    addBlock(l, ShippingLines, captions ? QStringLiteral("Shipping Address") : QString(), shipX, width, y);
}

// The ship-to block comes with the customer's own, whatever another window
// left in GLO:TestData.
Detail fillBlocks(ListingRecord& r)
{
    const fillin::CustomerBlock b = fillin::customerBlock(r.w.CUS, r.w.SER, r.w.SET, true);
    const std::array<std::string, 6> billing = {b.company.str(),  b.address.str(),         b.address2.str(),
                                                b.address3.str(), b.cityStateAndZip.str(), b.name.str()};
    const fillin::ShipToBlock& s = *b.shipTo;
    const std::array<std::string, 6> shipping = {s.company.str(),  s.address.str(),         s.address2.str(),
                                                 s.address3.str(), s.cityStateAndZip.str(), s.name.str()};
    for (std::size_t i = 0; i < billing.size(); ++i) {
        r.values[QLatin1String(BillingLines[i])] = QString::fromStdString(billing[i]);
        r.values[QLatin1String(ShippingLines[i])] = QString::fromStdString(shipping[i]);
    }
    return Detail::Counted;
}

// Phone and fax at the top of the right column; the customer number and the
// credit figures from `y` down.
void addPhoneAndCredit(ListingLayout& l, double x, double y, const QString& caption = QStringLiteral("Phone/Fax #"))
{
    l.columns.push_back(column(caption, QStringLiteral("CUS:PhoneNo"), QStringLiteral("@s30"), x, Landscape - x));
    l.columns.push_back(column({}, QStringLiteral("CUS:FaxNo"), QStringLiteral("@s30"), x, Landscape - x, Line));
    l.texts.push_back(
        label(QStringLiteral("detail"), QStringLiteral("CustomerNoCaption"), QStringLiteral("Customer #:"), x, y));
    l.columns.push_back(column({}, QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10"), x + 1000, 900, y));
    const double at = y + Line;
    l.texts.push_back(
        label(QStringLiteral("detail"), QStringLiteral("CreditLimitCaption"), QStringLiteral("Credit Limit:"), x, at));
    l.columns.push_back(
        money({}, QStringLiteral("CUS:CreditLimit"), x + 1500, at, RunPicture::Currency, QStringLiteral("@n12.2")));
    l.texts.push_back(label(QStringLiteral("detail"), QStringLiteral("AvailableCaption"), QStringLiteral("Available:"),
                            x, at + Line));
    l.columns.push_back(money({}, QStringLiteral("CUS:CreditLeft"), x + 1500, at + Line));
}

void addEmail(ListingLayout& l, double x, double y, const QString& picture)
{
    l.texts.push_back(label(QStringLiteral("detail"), QStringLiteral("EmailCaption"), QStringLiteral("EMAIL:"), x, y));
    l.columns.push_back(column({}, QStringLiteral("CUS:EmailAddress"), picture, x + 650, 2700, y));
}

ListingLayout nameLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer Listing - Last Name"),
                    .jobName = QStringLiteral("CustomerListingLastName")};
    addBlocks(l, 0, 2700, 2600, 0);
    l.texts.push_back(label(QStringLiteral("detail"), QStringLiteral("CustomerNoCaption"),
                            QStringLiteral("Customer #:"), 0, 6 * Line));
    l.columns.push_back(column({}, QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10"), 1000, 900, 6 * Line));
    l.texts.push_back(
        label(QStringLiteral("detail"), QStringLiteral("EmailCaption"), QStringLiteral("EMAIL:"), 2700, 6 * Line));
    l.columns.push_back(column({}, QStringLiteral("CUS:EmailAddress"), QStringLiteral("@s35"), 3350, 2200, 6 * Line));
    l.columns.push_back(
        column(QStringLiteral("Phone/Fax #"), QStringLiteral("CUS:PhoneNo"), QStringLiteral("@s25"), 5400, 2100));
    l.columns.push_back(column({}, QStringLiteral("CUS:FaxNo"), QStringLiteral("@s25"), 5400, 2100, Line));
    l.texts.push_back(label(QStringLiteral("detail"), QStringLiteral("CreditLimitCaption"),
                            QStringLiteral("Credit Limit:"), 5400, 4 * Line));
    l.columns.push_back(
        money({}, QStringLiteral("CUS:CreditLimit"), 6400, 4 * Line, RunPicture::Currency, QStringLiteral("@n12.2")));
    l.texts.push_back(label(QStringLiteral("detail"), QStringLiteral("AvailableCaption"), QStringLiteral("Available:"),
                            5400, 5 * Line));
    l.columns.push_back(money({}, QStringLiteral("CUS:CreditLeft"), 6400, 5 * Line));
    l.columns.push_back(comments(QStringLiteral("CUS:CommentList"), 7 * Line, 0, Portrait));
    return l;
}

ListingLayout numberLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer Listing - Customer #"),
                    .jobName = QStringLiteral("CustomerListingCustomerNo")};
    l.columns.push_back(
        column(QStringLiteral("Customer #"), QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10"), 0, 900));
    addBlocks(l, 1000, 3500, 2400, 0);
    l.texts.push_back(
        label(QStringLiteral("detail"), QStringLiteral("PhoneCaption"), QStringLiteral("Phone #:"), 1000, 6 * Line));
    l.columns.push_back(column({}, QStringLiteral("CUS:PhoneNo"), QStringLiteral("@s25"), 1700, 1700, 6 * Line));
    l.texts.push_back(
        label(QStringLiteral("detail"), QStringLiteral("FaxCaption"), QStringLiteral("Fax #:"), 3500, 6 * Line));
    l.columns.push_back(column({}, QStringLiteral("CUS:FaxNo"), QStringLiteral("@s25"), 4100, 1800, 6 * Line));
    l.texts.push_back(label(QStringLiteral("detail"), QStringLiteral("CreditLimitCaption"),
                            QStringLiteral("Credit Limit:"), 6000, 0));
    l.columns.push_back(
        money({}, QStringLiteral("CUS:CreditLimit"), 6400, Line, RunPicture::Currency, QStringLiteral("@n12.2")));
    l.texts.push_back(label(QStringLiteral("detail"), QStringLiteral("AvailableCaption"), QStringLiteral("Available:"),
                            6000, 2 * Line));
    l.columns.push_back(money({}, QStringLiteral("CUS:CreditLeft"), 6400, 3 * Line));
    l.columns.push_back(comments(QStringLiteral("CUS:CommentList"), 7 * Line, 0, Portrait));
    return l;
}

// The customer's name, or the company where the name is blank.
Detail customerOrCompany(ListingRecord& r)
{
    const QString customer = files::clip(r.w.CUS.Customer_);
    r.values[QStringLiteral("CUSTOMERNAME")] = customer.isEmpty() ? files::clip(r.w.CUS.Company) : customer;
    return Detail::Counted;
}

ListingLayout telephoneLayout()
{
    return {
        .title = QStringLiteral("Customer Listing - Telephone #"),
        .jobName = QStringLiteral("CustomerListingTelephoneNo"),
        .landscape = true,
        .columns =
            {column(QStringLiteral("Customer"), QStringLiteral("CUSTOMERNAME"), QStringLiteral("@s40"), 0, 2900),
             column(QStringLiteral("Cust #"), QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10"), 3000, 900),
             column(QStringLiteral("Phone #"), QStringLiteral("CUS:PhoneNo"), QStringLiteral("@s25"), 4000, 1900),
             column(QStringLiteral("Phone 2 #"), QStringLiteral("CUS:PhoneNo2"), QStringLiteral("@s25"), 6000, 1900),
             column(QStringLiteral("Fax #"), QStringLiteral("CUS:FaxNo"), QStringLiteral("@s25"), 8000, 1900),
             comments(QStringLiteral("CUS:CommentList"), Line, 0, Landscape)},
        .values = {QStringLiteral("CUSTOMERNAME")}};
}

ListingLayout zipCodeLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer Listing - Postal Code"),
                    .jobName = QStringLiteral("CustomerListingPostalCode"),
                    .landscape = true};
    l.columns.push_back(
        column(QStringLiteral("Postal Code"), QStringLiteral("CUS:ZipCode"), QStringLiteral("@s10"), 0, 1000));
    addBlocks(l, 1100, 4200, 3000, 0);
    addPhoneAndCredit(l, 7300, 3 * Line);
    addEmail(l, 0, 6 * Line, QStringLiteral("@s40"));
    l.columns.push_back(comments(QStringLiteral("CUS:CommentList"), 7 * Line, 0, Landscape));
    return l;
}

ListingLayout emailLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer Listing - Email Address"),
                    .jobName = QStringLiteral("CustomerListingEmailAddress")};
    l.columns = {
        column(QStringLiteral("EMAIL Address"), QStringLiteral("CUS:EmailAddress"), QStringLiteral("@s40"), 0, 2800),
        column({}, QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10"), 1000, 900, Line),
        column(QStringLiteral("Company/Name"), QStringLiteral("CUS:Company"), QStringLiteral("@s40"), 2900, 2800),
        column({}, QStringLiteral("CUS:Customer"), QStringLiteral("@s40"), 2900, 2800, Line),
        column(QStringLiteral("Phone/Fax #"), QStringLiteral("CUS:PhoneNo"), QStringLiteral("@s30"), 5800, 1700),
        column({}, QStringLiteral("CUS:FaxNo"), QStringLiteral("@s30"), 5800, 1700, Line)};
    l.texts = {
        label(QStringLiteral("detail"), QStringLiteral("CustomerNoCaption"), QStringLiteral("Customer #:"), 0, Line)};
    return l;
}

ListingLayout stateLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer Listing (By State)"),
                    .jobName = QStringLiteral("CustomerListingByState"),
                    .landscape = true};
    l.columns.push_back(column(QStringLiteral("State"), QStringLiteral("CUS:State"), QStringLiteral("@s3"), 0, 700));
    l.columns.push_back(column(QStringLiteral("City"), QStringLiteral("CUS:City"), QStringLiteral("@s25"), 800, 1700));
    // The blocks start on the second line, their captions on the captions' own.
    addBlocks(l, 1100, 4200, 3000, Line, false);
    l.texts.push_back(label(QStringLiteral("header"), QStringLiteral("BillingCaption"),
                            QStringLiteral("Customer Address"), 1100, CaptionRow));
    l.texts.push_back(label(QStringLiteral("header"), QStringLiteral("ShippingCaption"),
                            QStringLiteral("Shipping Address"), 4200, CaptionRow));
    addPhoneAndCredit(l, 7300, 3 * Line);
    l.texts.push_back(
        label(QStringLiteral("detail"), QStringLiteral("MemoCaption"), QStringLiteral("Memo:"), 0, 7 * Line));
    l.columns.push_back(column({}, QStringLiteral("CUS:Comments"), QStringLiteral("@s60"), 600, 3500, 7 * Line));
    addEmail(l, 4200, 7 * Line, QStringLiteral("@s40"));
    l.columns.push_back(comments(QStringLiteral("CUS:CommentList"), 8 * Line, 0, Landscape));
    // Canadian provinces: the title and the state's caption say so.
    l.wordings = {
        {rules::TaxSystem::CanadianGstPst, QStringLiteral("Title"), QStringLiteral("Customer Listing (By Province)")},
        {rules::TaxSystem::CanadianGstPst, captionControl(QStringLiteral("CUS:State")), QStringLiteral("Province")}};
    return l;
}

// Company, then name and e-mail, then the numbers: two lines a customer.
ListingLayout companyColumns(ListingLayout l, const QString& emailPicture)
{
    l.columns = {
        column(QStringLiteral("Company Name"), QStringLiteral("CUS:Company"), QStringLiteral("@s40"), 0, 2800),
        column({}, QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10"), 1000, 900, Line),
        column(QStringLiteral("Name/Email Address"), QStringLiteral("CUS:Customer"), QStringLiteral("@s40"), 2900,
               2800),
        column({}, QStringLiteral("CUS:EmailAddress"), emailPicture, 2900, 2800, Line),
        column(QStringLiteral("Phone/Fax #"), QStringLiteral("CUS:PhoneNo"), QStringLiteral("@s30"), 5800, 1700),
        column({}, QStringLiteral("CUS:FaxNo"), QStringLiteral("@s30"), 5800, 1700, Line)};
    l.texts.push_back(
        label(QStringLiteral("detail"), QStringLiteral("CustomerNoCaption"), QStringLiteral("Customer #:"), 0, Line));
    return l;
}

ListingLayout companyLayout()
{
    ListingLayout l = companyColumns({.title = QStringLiteral("Customer Listing - Company Name"),
                                      .jobName = QStringLiteral("CustomerListingCompanyName")},
                                     QStringLiteral("@s35"));
    l.columns.push_back(comments(QStringLiteral("CUS:CommentList"), 2 * Line, 0, Portrait));
    return l;
}

ListingLayout dateLayout()
{
    ListingLayout l = companyColumns({.title = QStringLiteral("Customer Listing - Date Added"),
                                      .jobName = QStringLiteral("CustomerListingDateAdded"),
                                      .rangeInHeader = true},
                                     QStringLiteral("@s40"));
    l.columns.push_back({.field = QStringLiteral("CUS:Date"),
                         .picture = QStringLiteral("@d2"),
                         .x = 1300,
                         .width = 1200,
                         .group = QStringLiteral("date")});
    l.groups = {{QStringLiteral("date"), QStringLiteral("CUS:Date")}};
    l.texts.push_back(
        label(QStringLiteral("dateHeader"), QStringLiteral("DateCaption"), QStringLiteral("Customer Date:"), 0, 0));
    return l;
}

// Each country heads its customers with its own captions.
ListingLayout countryLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer Listing - Country"),
                    .jobName = QStringLiteral("CustomerListingCountry"),
                    .landscape = true};
    l.columns.push_back({.field = QStringLiteral("CUS:Country"),
                         .picture = QStringLiteral("@s25"),
                         .x = 800,
                         .width = 1800,
                         .group = QStringLiteral("country")});
    l.groups = {{QStringLiteral("country"), QStringLiteral("CUS:Country")}};
    const QString header = QStringLiteral("countryHeader");
    l.texts = {label(header, QStringLiteral("CountryCaption"), QStringLiteral("Country:"), 0, 0),
               label(header, QStringLiteral("BillingCaption"), QStringLiteral("Customer Address"), 0, Line + 20),
               label(header, QStringLiteral("ShippingCaption"), QStringLiteral("Shipping Address"), 3800, Line + 20),
               label(header, QStringLiteral("PhoneCaption"), QStringLiteral("Phone/Fax #"), 7300, Line + 20)};
    addBlocks(l, 0, 3800, 3300, 0, false);
    addPhoneAndCredit(l, 7300, 3 * Line, {}); // its caption stands in the group header
    addEmail(l, 0, 6 * Line, QStringLiteral("@s35"));
    l.columns.push_back(comments(QStringLiteral("CUS:CommentList"), 7 * Line, 0, Landscape));
    return l;
}

// A customer's invoices that still owe, under the customer's name and
// numbers, the total owed after them.
ListingLayout outstandingInvoiceLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer OutStanding Invoice Listing"),
                    .jobName = QStringLiteral("CustomerOutstandingInvoiceListing")};
    const QString customer = QStringLiteral("customer");
    l.columns = {{.caption = QStringLiteral("Customer #"),
                  .field = QStringLiteral("INV:CustomerNo"),
                  .picture = QStringLiteral("@s10"),
                  .x = 0,
                  .width = 800,
                  .group = customer},
                 {.caption = QStringLiteral("Customer"),
                  .field = QStringLiteral("INV:CUSTOMER"),
                  .picture = QStringLiteral("@s40"),
                  .x = 900,
                  .width = 2200,
                  .group = customer},
                 {.caption = QStringLiteral("Company"),
                  .field = QStringLiteral("INV:Company"),
                  .picture = QStringLiteral("@s40"),
                  .x = 3200,
                  .width = 2200,
                  .group = customer},
                 {.caption = QStringLiteral("Phone #"),
                  .field = QStringLiteral("CUS:PhoneNo"),
                  .picture = QStringLiteral("@s15"),
                  .x = 5500,
                  .width = 1000,
                  .group = customer},
                 {.caption = QStringLiteral("Fax #"),
                  .field = QStringLiteral("CUS:FaxNo"),
                  .picture = QStringLiteral("@s15"),
                  .x = 6550,
                  .width = 950,
                  .group = customer},
                 column({}, QStringLiteral("INV:InvoiceNo"), QStringLiteral("@n08"), 0, 900),
                 {.field = QStringLiteral("INV:Date"), .picture = QStringLiteral("@d2"), .x = 1000, .width = 1100},
                 money({}, QStringLiteral("INV:TotalDue"), 2300),
                 money({}, QStringLiteral("INV:AmountPaid"), 3800),
                 money({}, QStringLiteral("INV:AmountOwed"), 5300)};
    const QString header = QStringLiteral("customerHeader");
    const double captions = Line + 40;
    l.texts = {rule(header, QStringLiteral("CustomerRule"), 0, Line + 10, Portrait),
               label(header, QStringLiteral("InvoiceNoCaption"), QStringLiteral("Invoice #"), 0, captions),
               label(header, QStringLiteral("DateCaption"), QStringLiteral("Date"), 1000, captions),
               label(header, QStringLiteral("TotalDueCaption"), QStringLiteral("Invoice Total"), 2300, captions, 1100,
                     Qt::AlignRight),
               label(header, QStringLiteral("AmountPaidCaption"), QStringLiteral("Amount Paid"), 3800, captions, 1100,
                     Qt::AlignRight),
               label(header, QStringLiteral("AmountOwedCaption"), QStringLiteral("Amount Due"), 5300, captions, 1100,
                     Qt::AlignRight),
               rule(header, QStringLiteral("InvoiceRule"), 0, captions + Line + 10, Portrait),
               rule(QStringLiteral("customerFooter"), QStringLiteral("ShortRule"), 5300, 0, 1100),
               rule(QStringLiteral("customerFooter"), QStringLiteral("FooterRule"), 0, Line + 40, Portrait)};
    l.groups = {{customer,
                 QStringLiteral("INV:CustomerNo"),
                 {{.name = QStringLiteral("CustomerTotal"),
                   .caption = QStringLiteral("Total Due:"),
                   .captionX = 4300,
                   .sumOf = QStringLiteral("INV:AmountOwed"),
                   .picture = QStringLiteral("@n-12.2"),
                   .x = 5300,
                   .width = 1100,
                   .align = Qt::AlignRight,
                   .runPicture = RunPicture::Currency,
                   .y = 20}}}};
    auto total = [](const char* name, const char* of, double x) {
        return ListingTotal{.name = QLatin1String(name),
                            .sumOf = QLatin1String(of),
                            .picture = QStringLiteral("@n-12.2"),
                            .x = x,
                            .width = 1100,
                            .align = Qt::AlignRight,
                            .runPicture = RunPicture::Currency};
    };
    l.totals = {total("TOTALDUE", "INV:TotalDue", 2300), total("AMOUNTPAID", "INV:AmountPaid", 3800),
                total("AMOUNTOWED", "INV:AmountOwed", 5300)};
    l.totals.front().caption = QStringLiteral("Report Totals:");
    return l;
}

// Settled, overpaid and credited amounts print nothing: what owes less than
// a cent is settled.
RecordCheck invoiceOwes(const ListingRecord& r)
{
    return owes(r.w.INV.AmountOwed) ? RecordCheck::Accept : RecordCheck::Skip;
}

ListingLayout outstandingBalanceLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer OutStanding Balance Listing"),
                    .jobName = QStringLiteral("CustomerOutstandingBalanceListing")};
    l.columns = {column(QStringLiteral("Customer #"), QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10"), 0, 800),
                 column(QStringLiteral("Customer"), QStringLiteral("CUS:Customer"), QStringLiteral("@s40"), 900, 2200),
                 column(QStringLiteral("Company"), QStringLiteral("CUS:Company"), QStringLiteral("@s40"), 3200, 2200),
                 column(QStringLiteral("Phone #"), QStringLiteral("CUS:PhoneNo"), QStringLiteral("@s30"), 5500, 1000),
                 money(QStringLiteral("Balance Due"), QStringLiteral("CUS:Balance"), 6400)};
    l.texts = {rule(QStringLiteral("totals"), QStringLiteral("TotalsRule"), 0, 0, Portrait)};
    l.totals = {{.name = QStringLiteral("AMOUNTDUE"),
                 .caption = QStringLiteral("Report Totals:"),
                 .captionX = 3200,
                 .sumOf = QStringLiteral("CUS:Balance"),
                 .picture = QStringLiteral("@n-12.2"),
                 .x = 6400,
                 .width = 1100,
                 .align = Qt::AlignRight,
                 .runPicture = RunPicture::Currency,
                 .y = 40}};
    return l;
}

RecordCheck customerOwes(const ListingRecord& r)
{
    return owes(r.w.CUS.Balance) ? RecordCheck::Accept : RecordCheck::Skip;
}

// The four age brackets, from the invoice date to the day of the run.
const std::array<const char*, 4> Brackets = {"TWENTYNINEDAYS", "THIRTYDAYS", "SIXTYDAYS", "NINETYDAYS"};
const std::array<const char*, 4> BracketCaptions = {"1-29 Days", "30-59 Days", "60-89 Days", "90 Days>"};
constexpr double BracketX = 6350, BracketWidth = 900;

ListingLayout agingLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer Invoice Aging Listing"),
                    .jobName = QStringLiteral("CustomerInvoiceAgingListing"),
                    .landscape = true};
    const QString customer = QStringLiteral("customer");
    l.columns = {
        {.caption = QStringLiteral("Customer/ID #"),
         .field = QStringLiteral("INV:CustomerNo"),
         .picture = QStringLiteral("@s10"),
         .x = 0,
         .width = 1500,
         .group = customer},
        {.field = QStringLiteral("CUSTOMERNAME"),
         .picture = QStringLiteral("@s40"),
         .x = 0,
         .width = 3000,
         .group = customer,
         .y = Line},
        {.caption = QStringLiteral("Date"),
         .field = QStringLiteral("INV:Date"),
         .picture = QStringLiteral("@d2"),
         .x = 1600,
         .width = 1000},
        column(QStringLiteral("Invoice #"), QStringLiteral("INV:InvoiceNo"), QStringLiteral("@n08b"), 2700, 900),
        column(QStringLiteral("Purchase Order #"), QStringLiteral("INV:POnumber"), QStringLiteral("@s20"), 3700, 1500),
        money(QStringLiteral("Invoice Total"), QStringLiteral("INV:TotalDue"), 5250)};
    l.values = {QStringLiteral("CUSTOMERNAME")};
    ListingGroup group{customer, QStringLiteral("INV:CustomerNo")};
    for (std::size_t i = 0; i < Brackets.size(); ++i) {
        const double x = BracketX + double(i) * BracketWidth;
        ListingColumn c = money(QLatin1String(BracketCaptions[i]), QLatin1String(Brackets[i]), x);
        c.width = BracketWidth - 50;
        l.columns.push_back(c);
        l.values << QLatin1String(Brackets[i]);
        ListingTotal t{.name = QLatin1String(Brackets[i]) + QStringLiteral("Customer"),
                       .sumOf = c.field,
                       .picture = c.picture,
                       .x = x,
                       .width = c.width,
                       .align = Qt::AlignRight,
                       .runPicture = RunPicture::Currency};
        if (i == 0) {
            t.caption = QStringLiteral("Customer Totals:");
            t.captionX = 4600;
        }
        group.footer.push_back(t);
        t.name = QLatin1String(Brackets[i]) + QStringLiteral("2");
        t.caption = i == 0 ? QStringLiteral("Report Totals:") : QString();
        l.totals.push_back(t);
    }
    l.groups = {group};
    l.texts = {rule(QStringLiteral("customerFooter"), QStringLiteral("FooterRule"), 0, Line + 30, Landscape)};
    return l;
}

Detail age(ListingRecord& r)
{
    const QString name = files::clip(r.w.INV.CUSTOMER);
    r.values[QStringLiteral("CUSTOMERNAME")] = name.isEmpty() ? files::clip(r.w.INV.Company) : name;
    const std::int32_t days = r.runDate - r.w.INV.Date;
    // Dated after the day of the run: in no bracket.
    const int bracket = days < 0 ? -1 : days < 30 ? 0 : days < 60 ? 1 : days < 90 ? 2 : 3;
    for (int i = 0; i < int(Brackets.size()); ++i)
        r.values[QLatin1String(Brackets[std::size_t(i)])] = i == bracket ? double(r.w.INV.AmountOwed) : 0.0;
    return Detail::Counted;
}

ListingLayout initialBalanceLayout()
{
    return {.title = QStringLiteral("Customer Listing - Initial Balance"),
            .jobName = QStringLiteral("CustomerListingInitialBalance"),
            .columns = {column(QStringLiteral("Customer #"), QStringLiteral("FIN:CustomerNo"), QStringLiteral("@s10"),
                               0, 900),
                        column(QStringLiteral("Customer Name"), QStringLiteral("CUSTOMERNAME"), QStringLiteral("@s35"),
                               1000, 2800),
                        {.caption = QStringLiteral("Date Added"),
                         .field = QStringLiteral("FIN:Date"),
                         .picture = QStringLiteral("@d2"),
                         .x = 4000,
                         .width = 1100},
                        money(QStringLiteral("Initial Balance"), QStringLiteral("FIN:AmountDue"), 5400, 0,
                              RunPicture::None)},
            .values = {QStringLiteral("CUSTOMERNAME")}};
}

ListingLayout backOrderLayout()
{
    ListingLayout l{.title = QStringLiteral("Customer BackOrder Listing"),
                    .jobName = QStringLiteral("CustomerBackOrderListing"),
                    .landscape = true,
                    .rangeInHeader = true};
    const QString customer = QStringLiteral("customer"), header = QStringLiteral("customerHeader");
    l.columns = {
        {.field = QStringLiteral("DEC:CustomerNo"),
         .picture = QStringLiteral("@s10"),
         .x = 650,
         .width = 900,
         .group = customer},
        {.field = QStringLiteral("CUSTOMERNAME"),
         .picture = QStringLiteral("@s30"),
         .x = 2750,
         .width = 2300,
         .group = customer},
        {.field = QStringLiteral("CUS:Company"),
         .picture = QStringLiteral("@s40"),
         .x = 5850,
         .width = 2800,
         .group = customer},
        column({}, QStringLiteral("DEC:StockNo"), QStringLiteral("@s20"), 0, 1400),
        column({}, QStringLiteral("DEC:DESCRIPTION"), QStringLiteral("@s500"), 1500, 2400),
        {.field = QStringLiteral("DEC:Date"), .picture = QStringLiteral("@d2"), .x = 4000, .width = 900},
        column({}, QStringLiteral("DEC:InvoiceNo"), QStringLiteral("@n08"), 5000, 800),
        column({}, QStringLiteral("DEC:PONUMBER"), QStringLiteral("@s20"), 5900, 1300),
        {.field = QStringLiteral("DEC:DELIVERYDATE"), .picture = QStringLiteral("@d2"), .x = 7300, .width = 850},
        money({}, QStringLiteral("DEC:AMOUNTBACKORDERED"), 8200, 0),
        column({}, QStringLiteral("DEC:PACKAGESIZE"), QStringLiteral("@s10"), 9350, 650)};
    l.columns[9].width = 1000;
    l.values = {QStringLiteral("CUSTOMERNAME")};
    l.groups = {{customer, QStringLiteral("DEC:CustomerNo")}};
    const double captions = Line + 20;
    l.texts = {label(header, QStringLiteral("CustomerNoCaption"), QStringLiteral("Cust #:"), 0, 0),
               label(header, QStringLiteral("NameCaption"), QStringLiteral("Customer Name:"), 1650, 0),
               label(header, QStringLiteral("CompanyCaption"), QStringLiteral("Company:"), 5150, 0),
               label(header, QStringLiteral("StockNoCaption"), QStringLiteral("Stock #"), 0, captions),
               label(header, QStringLiteral("DescriptionCaption"), QStringLiteral("Description"), 1500, captions),
               label(header, QStringLiteral("DateCaption"), QStringLiteral("Invoice Date"), 4000, captions),
               label(header, QStringLiteral("InvoiceNoCaption"), QStringLiteral("Invoice #"), 5000, captions),
               label(header, QStringLiteral("PONumberCaption"), QStringLiteral("Purchase Order #"), 5900, captions),
               label(header, QStringLiteral("DeliveryCaption"), QStringLiteral("Est Delivery"), 7300, captions),
               label(header, QStringLiteral("AmountCaption"), QStringLiteral("Amount B/O"), 8200, captions, 1000,
                     Qt::AlignRight),
               label(header, QStringLiteral("PackageCaption"), QStringLiteral("Package"), 9350, captions),
               rule(QStringLiteral("customerFooter"), QStringLiteral("FooterRule"), 0, 40, Landscape)};
    return l;
}

Detail lastAndFirstName(ListingRecord& r)
{
    r.values[QStringLiteral("CUSTOMERNAME")] =
        (files::clip(r.w.CUS.LName) + QLatin1Char(' ') + files::clip(r.w.CUS.FName)).left(30);
    return Detail::Counted;
}

// The vendor block as the fill-in routine writes it, with the contact line.
const std::array<const char*, 7> VendorLines = {"VendorName",        "VendorAddress",         "VendorAddress2",
                                                "VendorAddress3",    "VendorCityStateAndZip", "VendorPOCName",
                                                "VendorEmailAddress"};

// Each vendor is a group of its own, so the rule after it follows its
// comment list however long that grows.
ListingLayout vendorNameLayout()
{
    ListingLayout l{
        .title = QStringLiteral("Vendor Listing"), .jobName = QStringLiteral("VendorListing"), .landscape = true};
    for (std::size_t i = 0; i < 5; ++i)
        l.columns.push_back(column(i == 0 ? QStringLiteral("Vendor") : QString(), QLatin1String(VendorLines[i]),
                                   QStringLiteral("@s40"), 0, 2900, double(i) * Line));
    for (const char* v : VendorLines)
        l.values << QLatin1String(v);
    const QString detail = QStringLiteral("detail");
    l.columns.push_back(
        column(QStringLiteral("POC"), QStringLiteral("VendorPOCName"), QStringLiteral("@s40"), 3000, 2900));
    l.columns.push_back(
        column(QStringLiteral("Account #"), QStringLiteral("VEN:AccountNo"), QStringLiteral("@s20"), 6000, 1400));
    l.columns.push_back(
        column(QStringLiteral("Phone/Fax"), QStringLiteral("VEN:PhoneNo"), QStringLiteral("@s30"), 7500, 2500));
    l.columns.push_back(column({}, QStringLiteral("VEN:FaxNo"), QStringLiteral("@s30"), 7500, 2500, Line));
    l.texts.push_back(label(detail, QStringLiteral("EmailCaption"), QStringLiteral("EMAIL:"), 6000, 4 * Line));
    l.columns.push_back(column({}, QStringLiteral("VendorEmailAddress"), QStringLiteral("@s40"), 6700, 3300, 4 * Line));
    l.texts.push_back(label(detail, QStringLiteral("MemoCaption"), QStringLiteral("Memo:"), 0, 5 * Line));
    l.columns.push_back(column({}, QStringLiteral("VEN:Comments"), QStringLiteral("@s50"), 700, 3500, 5 * Line));
    l.texts.push_back(label(detail, QStringLiteral("WebCaption"), QStringLiteral("Web Site:"), 6000, 5 * Line));
    l.columns.push_back(column({}, QStringLiteral("VEN:WebSiteAddress"), QStringLiteral("@s40"), 6700, 3300, 5 * Line));
    l.texts.push_back(label(detail, QStringLiteral("CommentsCaption"), QStringLiteral("Comments:"), 0, 6 * Line));
    l.columns.push_back(comments(QStringLiteral("VEN:CommentList"), 6 * Line, 900, Landscape - 900));
    l.groups = {{QStringLiteral("vendor"), QStringLiteral("VEN:Vendor")}};
    l.texts.push_back(rule(QStringLiteral("vendorFooter"), QStringLiteral("VendorRule"), 0, 40, Landscape));
    return l;
}

Detail fillVendorBlock(ListingRecord& r)
{
    const fillin::VendorBlock b = fillin::vendorBlock(r.w.VEN, r.w.SER, r.w.SET);
    const std::array<std::string, 7> lines = {b.name.str(),        b.address.str(),         b.address2.str(),
                                              b.address3.str(),    b.cityStateAndZip.str(), b.pocName.str(),
                                              b.emailAddress.str()};
    for (std::size_t i = 0; i < lines.size(); ++i)
        r.values[QLatin1String(VendorLines[i])] = QString::fromStdString(lines[i]);
    return Detail::Counted;
}

ListingLayout vendorEmailLayout()
{
    return {.title = QStringLiteral("Vendor Listing - Email Address"),
            .jobName = QStringLiteral("VendorListingEmailAddress"),
            .landscape = true,
            .columns = {column(QStringLiteral("EMAIL Address"), QStringLiteral("VEN:EmailAddress"),
                               QStringLiteral("@s40"), 0, 2900),
                        column(QStringLiteral("Vendor/POC"), QStringLiteral("VEN:Vendor"), QStringLiteral("@s40"), 3000,
                               2900),
                        column({}, QStringLiteral("VEN:VendorPOC"), QStringLiteral("@s40"), 3000, 2900, Line),
                        column(QStringLiteral("Vendor #"), QStringLiteral("VEN:AccountNo"), QStringLiteral("@s20"),
                               6000, 1400),
                        column(QStringLiteral("Phone #"), QStringLiteral("VEN:PhoneNo"), QStringLiteral("@s30"), 7500,
                               2500)},
            .texts = {rule(QStringLiteral("detail"), QStringLiteral("VendorRule"), 0, 2 * Line + 20, Landscape)}};
}

// A personal ID number shows only its last four characters.
Detail maskPersonalId(ListingRecord& r)
{
    r.values[QStringLiteral("SSAN")] = rules::masked(files::clip(r.w.SAL.SSAN));
    return Detail::Counted;
}

ListingColumn commissionRate(double x, const QString& caption = {}, const QString& group = {}, double y = 0)
{
    ListingColumn c =
        money(caption, QStringLiteral("SAL:COMMISSIONRATE"), x, y, RunPicture::Currency6, QStringLiteral("@n6.2"));
    c.group = group;
    return c;
}

ListingLayout salesPersonLayout()
{
    const QString detail = QStringLiteral("detail");
    ListingLayout l{.title = QStringLiteral("Sales Person Listing"), .jobName = QStringLiteral("SalesPersonListing")};
    l.columns = {
        column(QStringLiteral("Name/Address"), QStringLiteral("SAL:SALESMAN"), QStringLiteral("@s40"), 0, 2800),
        column({}, QStringLiteral("SAL:ADDRESS"), QStringLiteral("@s40"), 0, 2800, Line),
        column({}, QStringLiteral("SAL:ADDRESS2"), QStringLiteral("@s40"), 0, 2800, 2 * Line),
        column({}, QStringLiteral("SAL:ADDRESS3"), QStringLiteral("@s40"), 0, 2800, 3 * Line),
        column(QStringLiteral("ID #"), QStringLiteral("SAL:SalesNo"), QStringLiteral("@s10"), 2900, 900),
        column(QStringLiteral("Personal ID #"), QStringLiteral("SSAN"), QStringLiteral("@s15"), 3900, 1200),
        column(QStringLiteral("Phone"), QStringLiteral("SAL:PHONENO"), QStringLiteral("@s25"), 5200, 2300),
        column({}, QStringLiteral("SAL:DISPLAYGROSSPROFITCOMMISSION"), QStringLiteral("@s15"), 4200, 1300, 3 * Line),
        commissionRate(4200, {}, {}, 4 * Line)};
    l.values = {QStringLiteral("SSAN")};
    l.texts = {
        label(detail, QStringLiteral("CommissionTypeCaption"), QStringLiteral("Commission Type:"), 2900, 3 * Line),
        label(detail, QStringLiteral("CommissionRateCaption"), QStringLiteral("Commission Rate:"), 2900, 4 * Line)};
    return l;
}

// A sales person, then the customers or vendors that carry the number.
ListingLayout salesPersonGroup(const QString& title, std::vector<ListingColumn> rows,
                               const std::array<const char*, 4>& captions, const std::array<double, 4>& at)
{
    const QString group = QStringLiteral("salesman"), header = QStringLiteral("salesmanHeader");
    ListingLayout l{.title = title, .jobName = QStringLiteral("SalesPersonListing")};
    l.columns = {{.caption = QStringLiteral("Name"),
                  .field = QStringLiteral("SAL:SALESMAN"),
                  .picture = QStringLiteral("@s40"),
                  .x = 0,
                  .width = 2400,
                  .group = group},
                 {.caption = QStringLiteral("ID #"),
                  .field = QStringLiteral("SAL:SalesNo"),
                  .picture = QStringLiteral("@s10"),
                  .x = 2500,
                  .width = 800,
                  .group = group},
                 {.caption = QStringLiteral("Personal ID #"),
                  .field = QStringLiteral("SSAN"),
                  .picture = QStringLiteral("@s15"),
                  .x = 3400,
                  .width = 1100,
                  .group = group},
                 {.caption = QStringLiteral("Commission Type"),
                  .field = QStringLiteral("SAL:DISPLAYGROSSPROFITCOMMISSION"),
                  .picture = QStringLiteral("@s15"),
                  .x = 4600,
                  .width = 1300,
                  .group = group},
                 commissionRate(6000, QStringLiteral("Commission Rate"), group)};
    l.columns.back().width = 1500;
    for (ListingColumn& c : rows)
        l.columns.push_back(std::move(c));
    l.values = {QStringLiteral("SSAN")};
    l.groups = {{group, QStringLiteral("SAL:SalesNo")}};
    for (std::size_t i = 0; i < captions.size(); ++i)
        l.texts.push_back(label(header, QStringLiteral("RowCaption%1").arg(i), QLatin1String(captions[i]), at[i],
                                Line + 20, i == 3 ? 1500 : 0, i == 3 ? Qt::AlignRight : Qt::AlignLeft));
    return l;
}

ListingLayout salesPersonCustomerLayout()
{
    ListingColumn balance = money({}, QStringLiteral("CUS:Balance"), 6000, 0, RunPicture::None);
    balance.width = 1500;
    return salesPersonGroup(QStringLiteral("Sales Representive with Customer Listing"),
                            {column({}, QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10"), 0, 900),
                             column({}, QStringLiteral("CUS:Customer"), QStringLiteral("@s40"), 1000, 2800),
                             column({}, QStringLiteral("CUS:Company"), QStringLiteral("@s40"), 1000, 2800, Line),
                             column({}, QStringLiteral("CUS:PhoneNo"), QStringLiteral("@s30"), 3900, 2000), balance},
                            {"Customer #", "Name/Company", "Phone #", "Balance"}, {0, 1000, 3900, 6000});
}

ListingLayout salesPersonVendorLayout()
{
    ListingColumn balance = money({}, QStringLiteral("VEN:Balance"), 6000, 0, RunPicture::None);
    balance.width = 1500;
    return salesPersonGroup(QStringLiteral("Sales Representive with Vendor Listing"),
                            {column({}, QStringLiteral("VEN:AccountNo"), QStringLiteral("@s20"), 0, 1400),
                             column({}, QStringLiteral("VEN:Vendor"), QStringLiteral("@s40"), 1500, 2800),
                             column({}, QStringLiteral("VEN:PhoneNo"), QStringLiteral("@s30"), 4400, 1500), balance},
                            {"Account #", "Vendor", "Phone #", "Balance"}, {0, 1500, 4400, 6000});
}

// A directory of the customers in one key's order.
ListingDefinition directory(const char* procedure, const char* progress, const files::KeyDesc& order,
                            const char* defaultFilter, ListingLayout (*layout)(), Detail (*prepare)(ListingRecord&),
                            bool testData)
{
    return {{.procedure = QLatin1String(procedure),
             .progressTitle = QLatin1String(progress),
             .files = {"Customer", "SetRep", "SetUp"},
             .primary = &data::Customer::table(),
             .order = &order,
             .primaryName = QStringLiteral("Customer"),
             .defaultFilter = QLatin1String(defaultFilter),
             .testData = testData},
            layout,
            nullptr,
            prepare};
}

// The invoice's or line's customer, blank where none matches.
ListingLookup customerOf(const char* field)
{
    return {&data::Customer::table(),
            &data::Customer::CustomerNo_Key.get(),
            {{QStringLiteral("CUS:CustomerNo"), QLatin1String(field)}}};
}

const std::vector<ListingDefinition>& partyListings()
{
    using data::Customer;
    static const std::vector<ListingDefinition> family = [] {
        std::vector<ListingDefinition> f = {
            directory("Prn:CustomerNameListing", "Printing Customers by Name", Customer::CustomerName_Key.get(),
                      "Clip(Cus:LName)<>''", nameLayout, fillBlocks, true),
            directory("Prn:CustomerNoListing", "Printing Customers by Customer #", Customer::CustomerNo_Key.get(),
                      "Clip(CUS:CustomerNo)<>''", numberLayout, fillBlocks, true),
            directory("Prn:CustomerTelephoneListing", "Printing Customers by Telephone #", Customer::Phone_Key.get(),
                      "", telephoneLayout, customerOrCompany, false),
            directory("Prn:CustomerZipCodeListing", "Printing Customers by Zip Code", Customer::ZipCode_Key.get(),
                      "Clip(CUS:ZipCode)<>''", zipCodeLayout, fillBlocks, true),
            directory("Prn:CustomerEmailListing", "Printing Customers by Email Address",
                      Customer::EmailAddress_Key.get(), "Clip(CUS:EmailAddress)<>''", emailLayout, nullptr, false),
            directory("Prn:CustomerStateListing", "Printing Customers by State", Customer::State_Key.get(),
                      "Clip(Cus:State)<>''", stateLayout, fillBlocks, true),
            directory("Prn:CustomerCompanyListing", "Printing Customers by Company", Customer::Company_Key.get(),
                      "Clip(Cus:Company)<>''", companyLayout, nullptr, false),
            directory("Prn:CustomerCountryListing", "Printing Customers by Country", Customer::CountryName_Key.get(),
                      "Clip(Cus:Country)<>''", countryLayout, fillBlocks, true),
            directory("Prn:CustomerDateListing", "Printing Customers by Date", Customer::Date_Key.get(),
                      "Cus:Date>=Glo:StartDate and Cus:Date<=Glo:EndDate", dateLayout, nullptr, false),
        };
        f[8].params.dateRange = true;

        f.push_back({{.procedure = QStringLiteral("Prn:CustomerOutStandingInvoice"),
                      .progressTitle = QStringLiteral("Printing Customers Outstanding Invoices"),
                      .files = {"Customer", "Invoice", "SetRep", "SetUp"},
                      .primary = &data::Invoice::table(),
                      .order = &data::Invoice::Customer_Key.get(),
                      .primaryName = QStringLiteral("Invoice"),
                      // Quotes owe nothing, whichever way the listing starts.
                      .defaultFilter = QStringLiteral("~INV:VoidInvoice and INV:Quotes=0"),
                      .condition = QStringLiteral("INV:Quotes=0"),
                      .lookups = {customerOf("INV:CustomerNo")}},
                     outstandingInvoiceLayout,
                     invoiceOwes});
        f.push_back({{.procedure = QStringLiteral("Prn:CustomerOutStandingBalance"),
                      .progressTitle = QStringLiteral("Printing Customers Outstanding Balance"),
                      .files = {"Customer", "SetRep", "SetUp"},
                      .primary = &Customer::table(),
                      .order = &Customer::CustomerNo_Key.get(),
                      .primaryName = QStringLiteral("Customer")},
                     outstandingBalanceLayout,
                     customerOwes});
        // By the names stored on the invoices, each customer's invoices
        // together; the customer joined, so the customer list's query applies.
        f.push_back({{.procedure = QStringLiteral("Prn:CustomerInvoiceAging"),
                      .progressTitle = QStringLiteral("Printing Customers Invoice Aging"),
                      .files = {"Invoice", "Customer", "SetRep", "SetUp"},
                      .primary = &data::Invoice::table(),
                      .primaryName = QStringLiteral("Invoice"),
                      .condition = QStringLiteral("Inv:Quotes=0 and ~Inv:VoidInvoice"),
                      .lookups = {customerOf("INV:CustomerNo")},
                      .orderText = QStringLiteral("INV:LName,INV:FName,INV:CustomerNo,INV:InvoiceNo")},
                     agingLayout,
                     invoiceOwes,
                     age});
        f.push_back({{.procedure = QStringLiteral("Prn:CustomerInitialBalanceListing"),
                      .progressTitle = QStringLiteral("Printing Customers Initial Balance"),
                      .files = {"Customer", "Finance", "SetRep", "SetUp"},
                      .primary = &data::Finance::table(),
                      .order = &data::Finance::CustomerNo_Key.get(),
                      .primaryName = QStringLiteral("Finance"),
                      .condition = QStringLiteral("(Fin:Date>=Glo:StartDate and Fin:Date<=Glo:EndDate) and "
                                                  "Fin:DisplayPaymentTerms='INIBAL'"),
                      .dateRange = true,
                      .datesAlways = true,
                      .lookups = {customerOf("FIN:CustomerNo")}},
                     initialBalanceLayout,
                     nullptr,
                     customerOrCompany});
        // Every customer's back orders, whichever customers the selection list tagged.
        f.push_back({{.procedure = QStringLiteral("Prn:CustomerBackOrderListing"),
                      .progressTitle = QStringLiteral("Printing Customer BackOrder List"),
                      .files = {"Customer", "Description", "SetRep", "SetUp"},
                      .primary = &data::Description::table(),
                      .order = &data::Description::CustomerNoStockNo_Key.get(),
                      .primaryName = QStringLiteral("Description"),
                      .queryFilter = false,
                      .condition = QStringLiteral("(Dec:Date>=Glo:StartDate and Dec:Date<=Glo:EndDate) and "
                                                  "Dec:BackOrder=1"),
                      .dateRange = true,
                      .datesAlways = true,
                      .lookups = {customerOf("DEC:CustomerNo")}},
                     backOrderLayout,
                     nullptr,
                     lastAndFirstName});

        f.push_back({{.procedure = QStringLiteral("Prn:VendorNameListing"),
                      .progressTitle = QStringLiteral("Printing Vendor List by Name"),
                      .files = {"SetRep", "SetUp", "Vendor"},
                      .primary = &data::Vendor::table(),
                      .order = &data::Vendor::Vendor_Key.get(),
                      .primaryName = QStringLiteral("Vendor")},
                     vendorNameLayout,
                     nullptr,
                     fillVendorBlock});
        f.push_back({{.procedure = QStringLiteral("Prn:VendorEmailListing"),
                      .progressTitle = QStringLiteral("Printing Vendor Email List"),
                      .files = {"SetRep", "SetUp", "Vendor"},
                      .primary = &data::Vendor::table(),
                      .order = &data::Vendor::EmailAddress_Key.get(),
                      .primaryName = QStringLiteral("Vendor")},
                     vendorEmailLayout});

        // Every sales person, whatever query a list left behind.
        auto salesPeople = [](const char* procedure, const char* progress, std::vector<std::string> files,
                              std::optional<ListingJoin> join, ListingLayout (*layout)()) {
            return ListingDefinition{{.procedure = QLatin1String(procedure),
                                      .progressTitle = QLatin1String(progress),
                                      .files = std::move(files),
                                      .primary = &data::Salesman::table(),
                                      .order = &data::Salesman::SalesmanName_Key.get(),
                                      .primaryName = QStringLiteral("Salesman"),
                                      .queryFilter = false,
                                      .join = std::move(join)},
                                     layout,
                                     nullptr,
                                     maskPersonalId};
        };
        f.push_back(salesPeople("Prn:SalesPersonName", "Printing Sales Rep list by Name",
                                {"Salesman", "SetRep", "SetUp"}, std::nullopt, salesPersonLayout));
        f.push_back(
            salesPeople("Prn:SalesPersonCustomerName", "Printing Sales Rep list of Customers",
                        {"Customer", "Salesman", "SetRep", "SetUp"},
                        ListingJoin{&Customer::table(), &Customer::SalesNo_Key.get(), QStringLiteral("SAL:SalesNo")},
                        salesPersonCustomerLayout));
        f.push_back(salesPeople(
            "Prn:SalesPersonVendorName", "Printing Sales Rep Vendor List", {"Salesman", "SetRep", "SetUp", "Vendor"},
            ListingJoin{&data::Vendor::table(), &data::Vendor::SalesNo_Key.get(), QStringLiteral("SAL:SalesNo")},
            salesPersonVendorLayout));
        return f;
    }();
    return family;
}

} // namespace

void registerPartyListings(runtime::Runtime& rt)
{
    registerListings(rt, partyListings());
}

} // namespace reports
