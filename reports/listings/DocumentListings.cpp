/*
 * Defines the printed listings of invoices, quotes, voided documents, recurring invoices,
 * shipping, credit memos, purchase orders and customers' invoices. Each listing joins run
 * parameters, which choose the records and their order, with a function that builds its layout.
 * Some add a check that accepts or skips a record and a detail function that fills computed values
 * and decides whether the record counts in the totals. The families are built once, on first use,
 * and registerDocumentListings() hands them to the runtime. Names tie the parts together: a
 * computed value, a group or a band must be spelled alike wherever it appears.
 */
#include "reports/listings/DocumentListings.h"

#include "data/tagging/Tagging.h"
#include "platform/picture/Picture.h"
#include "reports/framework/ColumnListing.h"
#include "reports/framework/ListingColumns.h"
#include "data/rules/Recurring.h"
#include "data/rules/Settled.h"

namespace reports {

// The marks stand directly before the number, whose surrounding blanks are trimmed off. The
// picture has eight digit places, so a voided quote with its two marks needs at most ten
// characters, which is what the @s10 columns showing this text hold.
QString markedNumber(const QString& marks, std::int32_t number)
{
    return marks + picture::format(u"@p########p", double(number)).trimmed();
}

namespace {

using rules::TaxSystem;
using namespace columns;
// The sign is a superscript one, the first footnote mark of a listing, and does not always mean a
// quote. voidQuoteMarked() and orderMarked() put it on voids, where the legend explains it as
// Void.
const QString Quote = QStringLiteral("\u00b9");
// A superscript two, for the listing that marks quotes and voids side by side and needs two
// different signs.
const QString Void = QStringLiteral("\u00b2");

// The second tax column shows the county tax under a United States tax that
// is not graduated; the record itself is never changed.
TaxCaptionTable countyInSecond(const char* countyField)
{
    // The change is made to a copy, so the standard captions stay as they are for other listings.
    // Index 1 is the second tax column, the one the layouts declare with tax number 2 and the
    // caption GST.
    TaxCaptionTable t = standardTaxCaptions();
    for (TaxCaptionRow& row : t)
        if (row.system == TaxSystem::UnitedStates && row.graduated == 0)
            row.fields[1] = countyField;
    return t;
}

const TaxCaptionTable& invoiceTaxes()
{
    // Layouts keep the address of this table in taxCaptions, so it has to be static and outlive
    // every layout built from it.
    static const TaxCaptionTable t = countyInSecond("INV:COUNTYTAX");
    return t;
}

const TaxCaptionTable& creditTaxes()
{
    static const TaxCaptionTable t = countyInSecond("CRE:COUNTYTAX");
    return t;
}

// Orders name their taxes in their own words: a graduated United States
// tax is the state tax, the county tax stands where the GST does.
const TaxCaptionTable& purchaseOrderTaxes()
{
    // Built once by the lambda and then only read; like the other caption tables, it is handed to
    // layouts by address.
    static const TaxCaptionTable t = [] {
        TaxCaptionTable table = standardTaxCaptions();
        for (TaxCaptionRow& row : table)
            if (row.system == TaxSystem::UnitedStates)
            {
                using Words = std::array<QString, 3>;
                // The whole row is replaced, not just its captions. A graduated row keeps a single
                // caption, State Tax. Any other United States row becomes the ungraduated one,
                // with three captions and PUR:COUNTYTAX read into the second column.
                row = row.graduated == 1 ? TaxCaptionRow{TaxSystem::UnitedStates, 1, Words{"State Tax", "", ""}}
                                         : TaxCaptionRow{TaxSystem::UnitedStates, 0,
                                                         Words{"State Tax", "County Tax", "City Tax"},
                                                         Words{"", "PUR:COUNTYTAX", ""}};
            }
        return table;
    }();
    return t;
}

bool taxOnPurchaseOrders(const data::SetUp& set)
{
    // Purchase orders have a setting of their own for taxes; any value but 0 shows them.
    return set.TAXPURCHASEORDER != 0;
}

ListingParams invoiceParams(const char* procedure, const char* progress, const char* defaultFilter)
{
    // The common ground of the invoice listings: invoice number order, and a date range asked for
    // before the run. A caller that sorts by another key or needs no range changes the returned
    // copy. A filter that names Glo:StartDate and Glo:EndDate needs dateRange left on.
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"Invoice", "SetRep", "SetUp"},
            .primary = &data::Invoice::table(),
            .order = &data::Invoice::InvoiceNo_Key.get(),
            .primaryName = "Invoice",
            .defaultFilter = defaultFilter,
            .dateRange = true};
}

// A run with its own fixed filter, the range asked every time.
ListingParams fixedFilter(ListingParams p)
{
    // This is the only difference from the parameters passed in; date range, files and order stay
    // as they were.
    p.queryFilter = false;
    return p;
}

// The closing amount is missing on purpose: each listing adds the field of its own last column,
// INV:TotalDue or INV:AmountOwed.
const QStringList NumberSums = {"INV:COST", "INV:TOTALDISCOUNT", "INV:LABOR", "INV:SHIPPING", "INV:SHIPPINGTAX",
                                "INV:Tax", "INV:GST", "INV:CITYTAX"};

// The column row of the listings by document number: the number, customer,
// date and discount, the money and tax columns, and the last column.
std::vector<ListingColumn> numberRow(ListingColumn number, const QString& p, const char* discount, bool shippingTax,
                                     ListingColumn last)
{
    // Puts the table's prefix before a field name: with p as CRE, the name COST becomes CRE:COST.
    auto name = [&](const char* field) { return (p + QLatin1Char(':') + QLatin1String(field)).toStdString(); };
    // The names are kept in variables so that the c_str() pointers taken below stay valid while
    // the row is built. The first tax is spelled apart because the field is INV:Tax for invoices
    // but CRE:TAX for credit memos.
    const std::string cust = name("CustomerNo"), date = name("Date"), disc = name("CUSTOMERDISCOUNT"),
                      cost = name("COST"), price = name("TOTALDISCOUNT"), labor = name("LABOR"),
                      shipping = name("SHIPPING"), shippingTaxField = name("SHIPPINGTAX"),
                      stateTax = p == "INV" ? std::string("INV:Tax") : name("TAX"), gst = name("GST"),
                      city = name("CITYTAX");
    // Price shows the TOTALDISCOUNT field here. The invoice listings grouped by day differ: they
    // show INV:RETAIL as Price and give TOTALDISCOUNT a column of its own, Tot Disc.
    std::vector<ListingColumn> row = {number,
                                      plain("Cust #", cust.c_str(), "@s10", 700),
                                      plain("Date", date.c_str(), "@d2", 640),
                                      money("Disc", disc.c_str(), 460, RunPicture::None, discount),
                                      money("Cost", cost.c_str()),
                                      money("Price", price.c_str()),
                                      money("Labor", labor.c_str()),
                                      money("Shipping", shipping.c_str())};
    // The shipping tax comes before the other taxes on paper although its tax number is 4; the
    // numbers tell the tax columns apart and do not give their order.
    if (shippingTax)
        row.push_back(tax("Shipping Tax", shippingTaxField.c_str(), 4));
    for (const ListingColumn& c :
         {tax("State Tax", stateTax.c_str(), 1), tax("GST", gst.c_str(), 2), tax("City Tax", city.c_str(), 3), last})
        row.push_back(c);
    return placed(std::move(row));
}

// --- invoices ---------------------------------------------------------------

const char* const WithTax = "Inv:Tax>0 and Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate and ~Inv:VoidInvoice "
                            "and ~Inv:Quotes";

// Grouped by day, with the tax system's columns: each day's sums stand under
// every column that prints.
ListingLayout invoicesWithTaxLayout()
{
    ListingLayout l{.title = "Invoice Listing with Taxes", .jobName = "InvoiceListingwithTaxes", .landscape = true};
    // The date belongs to the group "day", so it heads a day's invoices instead of repeating on
    // each line. The captions of the tax columns are only defaults, as the caption table can
    // replace them for the tax system in use.
    l.columns = placed({plain("", "INV:Date", "@d2", 900, "day"), plain("Invoice #", "INV:InvoiceNo", "@n08", 640),
                        plain("Cust #", "INV:CustomerNo", "@s10", 650),
                        money("Disc", "INV:CUSTOMERDISCOUNT", 440, RunPicture::None, "@n8.2"),
                        money("Cost", "INV:COST", 760), money("Price", "INV:RETAIL", 760),
                        money("Tot Disc", "INV:TOTALDISCOUNT", 760), money("Labor", "INV:LABOR", 760),
                        // A word's room between "Shipping" and "Shipping Tax".
                        money("Shipping", "INV:SHIPPING", 760), tax("Shipping Tax", "INV:SHIPPINGTAX", 4, 900),
                        tax("State Tax", "INV:Tax", 1, 780), tax("GST", "INV:GST", 2, 780),
                        tax("City Tax", "INV:CITYTAX", 3, 780, RunPicture::Currency),
                        money("Total", "INV:TotalDue", 780, RunPicture::Currency, Due)});
    QStringList sums = {"INV:COST", "INV:RETAIL", "INV:TOTALDISCOUNT", "INV:LABOR", "INV:SHIPPING",
                        "INV:SHIPPINGTAX", "INV:Tax", "INV:GST", "INV:CITYTAX", "INV:TotalDue"};
    // The sums are placed under the columns as they now stand, so this has to follow placed(). A
    // column added or moved later would not carry its sum with it.
    std::vector<ListingTotal> daily = sumsUnder(l.columns, sums, "Day");
    // Only the City Tax sum changes its picture, and the report totals below get the same change
    // so that daily and final sums look alike.
    for (ListingTotal& t : daily)
        if (t.sumOf == "INV:CITYTAX")
            t.runPicture = RunPicture::Currency4;
    // The group's name links three things: the column marked "day", this break on INV:Date and the
    // band "dayFooter". The break needs records in date order, which the listing's parameters
    // provide.
    l.groups = {{"day", "INV:Date", daily}};
    l.totals = sumsUnder(l.columns, sums, "2");
    for (ListingTotal& t : l.totals)
        if (t.sumOf == "INV:CITYTAX")
            t.runPicture = RunPicture::Currency4;
    totalLine(l.texts, "dayFooter", "Daily Totals:", Landscape);
    totalLine(l.texts, "totals", "Report Totals:", Landscape);
    // The day heads its invoices in their column: "Date/" over "Invoice #".
    l.captionLines = 2;
    // The position is read from the Invoice # column, so the caption stays above it when widths
    // change. It can only be read once the columns are placed.
    l.texts.push_back({.band = "header", .name = "DateCaption", .text = "Date/",
                       .x = columnOf(l.columns, "INV:InvoiceNo").x, .y = CaptionTop});
    l.otherTaxCaption = "State Tax";
    l.shippingTaxAlways = true;
    l.taxCaptions = &invoiceTaxes();
    l.rangeInHeader = true;
    return l;
}

ListingLayout invoicesWithoutTaxLayout()
{
    ListingLayout l{.title = "Invoice Listing without Taxes", .jobName = "InvoiceListingwithoutTaxes",
                    .landscape = true};
    // There are no tax columns here, and so no caption table is set: the default filter takes only
    // invoices with Inv:Tax at 0.
    l.columns = placed({plain("Date", "INV:Date", "@d2", 900, "day"), plain("Invoice #", "INV:InvoiceNo", "@n08b", 700),
                        plain("Cust #", "INV:CustomerNo", "@s10", 760), plain("Order #", "INV:POnumber", "@s20", 1300),
                        money("Disc", "INV:CUSTOMERDISCOUNT", 500, RunPicture::None, "@n8.2"),
                        money("Cost", "INV:COST", 900), money("Price", "INV:RETAIL", 900),
                        money("Tot Disc", "INV:TOTALDISCOUNT", 900), money("Labor", "INV:LABOR", 900),
                        money("Shipping", "INV:SHIPPING", 900),
                        money("Total", "INV:TotalDue", 900, RunPicture::Currency, Due)},
                       1000);
    const QStringList sums = {"INV:COST", "INV:RETAIL", "INV:TOTALDISCOUNT", "INV:LABOR", "INV:SHIPPING",
                              "INV:TotalDue"};
    // As in the listing with taxes, the day's sums rely on the records arriving in date order.
    l.groups = {{"day", "INV:Date", sumsUnder(l.columns, sums, "Day")}};
    l.totals = sumsUnder(l.columns, sums, "2");
    totalLine(l.texts, "dayFooter", "Daily Totals:", Landscape);
    totalLine(l.texts, "totals", "Report Totals:", Landscape);
    l.rangeInHeader = true;
    return l;
}

// The column row the four listings by invoice number share.
ListingLayout byNumber(const char* title, bool unpaid = false)
{
    ListingLayout l{.title = title, .landscape = true};
    // The unpaid form ends in the amount still owed and the others in the invoice total. The
    // number column shows computed text instead of INV:InvoiceNo, because a mark may have to stand
    // before the number.
    l.columns = numberRow(plain("Invoice #", "INVOICESTRINGNO", "@s10", 800), "INV", unpaid ? "@n6.2" : "@n8.2", true,
                          unpaid ? money("Amount Due", "INV:AmountOwed")
                                 : money("Total", "INV:TotalDue", 800, RunPicture::Currency, Due));
    // Declares the computed value the first column shows. A detail function has to fill it for
    // each record, which is why even the listing without marks has one.
    l.values = {"INVOICESTRINGNO"};
    QStringList sums = NumberSums;
    // The last sum must follow the last column: summing INV:TotalDue in the unpaid form would name
    // a column that is not in its row.
    sums << (unpaid ? "INV:AmountOwed" : "INV:TotalDue");
    l.totals = sumsUnder(l.columns, sums, "2");
    totalLine(l.texts, "totals", "Report Totals:", Landscape);
    l.taxCaptions = &invoiceTaxes();
    l.rangeInHeader = true;
    return l;
}

ListingLayout invoicesByNumberLayout()
{
    ListingLayout l = byNumber("Invoice Listing");
    // The two signs are those quotesAndVoidsMarked() writes before the number; the legend and the
    // function have to change together.
    legend(l.texts, "totals", "\u00b9Quote  \u00b2Void - Voids are not included in totals.", 320);
    return l;
}

ListingLayout unpaidInvoicesLayout()
{
    ListingLayout l = byNumber("UnPaid Invoice Listing", true);
    // The default filter of this listing leaves quotes out, so the mark can appear only when the
    // run uses another filter.
    legend(l.texts, "totals", "\u00b9Quote", 320);
    return l;
}

ListingLayout paidInvoicesLayout()
{
    // No legend is added, since this listing's numbers go through unmarked() and carry no sign.
    return byNumber("Paid In Full Invoice Listing");
}

// Invoices by number, grouped while their payment terms follow each other.
ListingLayout paymentTypeLayout()
{
    ListingLayout l = byNumber("Invoice Listing");
    // Added after the row was placed, so it takes no width from the other columns. It belongs to
    // the group "terms" and prints in that group's header, which is why its position is set by
    // hand below, to the right of the caption.
    l.columns.push_back(plain("", "INV:PAYMENTTERMS", "@s8", 900, "terms"));
    l.texts.push_back({.band = "termsHeader", .name = "TermsCaption", .text = "Payment Terms:"});
    for (ListingColumn& c : l.columns)
        if (c.group == "terms")
            c.x = 1400;
    QStringList sums = NumberSums;
    sums.removeAll("INV:TOTALDISCOUNT");
    sums.insert(1, "INV:TOTALDISCOUNT");
    sums << "INV:TotalDue";
    // A group ends when INV:PAYMENTTERMS changes from one record to the next. If the records were
    // not sorted by terms first, the same terms would appear in several groups, each with a part
    // of the total.
    l.groups = {{"terms", "INV:PAYMENTTERMS", sumsUnder(l.columns, sums, "Terms", true)}};
    totalLine(l.texts, "termsFooter", "Payment Term Totals:", Landscape);
    legend(l.texts, "totals", "\u00b9Quote", 320);
    return l;
}

// The mark of a quote; the amounts as they stand.
Detail quoteMarked(ListingRecord& r)
{
    data::Invoice& inv = r.w.INV;
    // A quote is counted like any invoice here; the mark only tells the reader which lines are
    // quotes.
    r.values["INVOICESTRINGNO"] = markedNumber(inv.Quotes ? Quote : QString(), inv.InvoiceNo);
    return Detail::Counted;
}

// Quotes and voids marked; a void prints but counts in no total, a void
// invoice with zero amounts.
Detail quotesAndVoidsMarked(ListingRecord& r)
{
    data::Invoice& inv = r.w.INV;
    QString marks = inv.Quotes ? Quote : QString();
    // The marks add up: a voided quote carries both signs, the quote's first.
    if (inv.VoidInvoice)
        marks += Void;
    r.values["INVOICESTRINGNO"] = markedNumber(marks, inv.InvoiceNo);
    if (!inv.VoidInvoice)
        return Detail::Counted;
    // The list covers the money and tax columns of this layout. COUNTYTAX is among them, though it
    // has no column of its own, because invoiceTaxes() can show it in the second tax column. A
    // money column added to the layout needs its field here as well. A voided quote skips this
    // step and prints its amounts.
    if (!inv.Quotes)
        for (files::Real* amount : {&inv.COST, &inv.TOTALDISCOUNT, &inv.LABOR, &inv.SHIPPING, &inv.SHIPPINGTAX,
                                    &inv.Tax, &inv.GST, &inv.COUNTYTAX, &inv.CITYTAX, &inv.TotalDue})
            *amount = 0;
    // Zeroing alone would not do: a voided quote keeps its amounts, so it stays out of the totals
    // only through this result.
    return Detail::Uncounted;
}

Detail unmarked(ListingRecord& r)
{
    // The column reads the computed text and not the field, so it must be filled even when there
    // is no mark to show.
    r.values["INVOICESTRINGNO"] = markedNumber({}, r.w.INV.InvoiceNo);
    return Detail::Counted;
}

// Only what still owes is printed, and only what is printed is totalled.
RecordCheck owing(const ListingRecord& r)
{
    // The default filter only asks for an amount above 0. This check asks again at the decimals of
    // the invoice's own currency, so the currency decides what still counts as owed. A skipped
    // record reaches neither the lines nor the totals.
    return rules::owes(r.w.INV.AmountOwed, rules::currencyDecimals(r.w.INV.DISPLAYCURRENCYTYPE.str()))
               ? RecordCheck::Accept
               : RecordCheck::Skip;
}

// What the marks and the check above read.
const QStringList InvoiceMarks = {"INV:Quotes", "INV:VoidInvoice", "INV:InvoiceNo", "INV:AmountOwed",
                                  "INV:DISPLAYCURRENCYTYPE"};

const std::vector<ListingDefinition>& invoiceListings()
{
    // The lambda lets the parameters be adjusted step by step before the family becomes constant.
    // It runs once, at the first call; later calls return the same vector.
    static const std::vector<ListingDefinition> family = [] {
        ListingParams withTax = invoiceParams("Prn:InvoiceListingWithTax", "Printing Invoices List", WithTax);
        // The layout groups by day, so the date key replaces the invoice number order that
        // invoiceParams() sets.
        withTax.order = &data::Invoice::Date_Key.get();
        // The copy is taken after the order was changed, so both listings by day run in date
        // order. Only the name, the progress title and the filter differ.
        ListingParams withoutTax = withTax;
        withoutTax.procedure = "Prn:InvoiceListingWithOutTax";
        withoutTax.progressTitle = "Printing Invoice List Without Taxes";
        withoutTax.defaultFilter = "Inv:Tax=0 and Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate and "
                                   "~Inv:VoidInvoice and ~Inv:Quotes";
        // The asked range is compared with the day of payment here, not with the invoice's date as
        // in the other listings of this family.
        ListingParams paid = invoiceParams(
            "Prn:InvoiceListingPaidInvoiceNo", "Printing Invoices Paid by Invoice #",
            "(Inv:DatePaid>=Glo:StartDate and Inv:DatePaid<=Glo:EndDate) and INV:Quotes=0 and INV:AmountOwed<=0 and "
            "Inv:VoidInvoice=0");
        ListingParams terms = invoiceParams("Prn:InvoiceListingPaymentType", "Printing Invoice List by Payment Type",
                                            "(Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate) and Inv:VoidInvoice=0");
        // Terms first, then the number: one group and one total per terms.
        terms.order = nullptr;
        // The order is given as text because it mixes two fields, and the key set by
        // invoiceParams() is cleared first. Within the same terms the invoices then run by number.
        terms.orderText = "+INV:PAYMENTTERMS,+INV:InvoiceNo";
        // Each entry gives the parameters, the layout function, the record check and the detail
        // function, in that order, with the fields those functions read at the end. A null pointer
        // stands for a step the listing does not use; only the unpaid listing has a check.
        return std::vector<ListingDefinition>{
            {withTax, invoicesWithTaxLayout},
            {withoutTax, invoicesWithoutTaxLayout},
            {invoiceParams("Prn:InvoiceListingInvoiceNo", "Printing Invoice List by Invoice #",
                           "(Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate)"),
             invoicesByNumberLayout, nullptr, quotesAndVoidsMarked, nullptr, InvoiceMarks},
            {invoiceParams("Prn:InvoiceListingUnPaidInvoiceNo", "Printing UnPaid Invoices by Invoice #",
                           "Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate and Inv:AmountOwed>0 and ~Inv:Quotes "
                           "and ~Inv:VoidInvoice"),
             unpaidInvoicesLayout, owing, quoteMarked, nullptr, InvoiceMarks},
            {paid, paidInvoicesLayout, nullptr, unmarked, nullptr, InvoiceMarks},
            {terms, paymentTypeLayout, nullptr, quoteMarked, nullptr, InvoiceMarks},
        };
    }();
    return family;
}

// --- quotes -------------------------------------------------------------------

ListingLayout quotesLayout()
{
    ListingLayout l{.title = "Invoice Quote Listing", .landscape = true};
    // The same row as the invoice listings by number, shipping tax included, but headed Quote #
    // because the filter admits nothing else.
    l.columns = numberRow(plain("Quote #", "INVOICESTRINGNO", "@s10", 700), "INV", "@n8.2", true,
                          money("Total", "INV:TotalDue", 800, RunPicture::Currency, Due));
    l.values = {"INVOICESTRINGNO"};
    l.totals = sumsUnder(l.columns, NumberSums + QStringList{"INV:TotalDue"}, "2");
    totalLine(l.texts, "totals", "Report Totals:", Landscape);
    // The superscript one means Void in this listing, in line with voidQuoteMarked(). A quote
    // needs no mark where every line is one.
    legend(l.texts, "totals", "\u00b9Void - Voids are not included in totals.", 320);
    l.taxCaptions = &invoiceTaxes();
    l.rangeInHeader = true;
    return l;
}

ListingLayout shortQuotesLayout()
{
    ListingLayout l{.title = "Invoice Quote Short Listing", .landscape = true};
    // The short form leaves out the discount, cost and shipping columns and uses the room for the
    // customer's name, which is computed and not read from a single field.
    l.columns = placed({plain("Quote #", "INVOICESTRINGNO", "@s10", 700), plain("Cust #", "INV:CustomerNo", "@s10", 700),
                        plain("Customer", "CUSTOMERNAME", "@s40", 2600), plain("Date", "INV:Date", "@d2", 640),
                        money("Price", "INV:TOTALDISCOUNT"), money("Labor", "INV:LABOR"),
                        tax("State Tax", "INV:Tax", 1), tax("GST", "INV:GST", 2), tax("City Tax", "INV:CITYTAX", 3),
                        money("Total", "INV:TotalDue", 800, RunPicture::Currency, Due)});
    // Both names are filled by voidQuoteMarked(), which serves the two quote layouts.
    l.values = {"INVOICESTRINGNO", "CUSTOMERNAME"};
    l.totals = sumsUnder(l.columns, {"INV:TOTALDISCOUNT", "INV:LABOR", "INV:Tax", "INV:GST", "INV:CITYTAX", "INV:TotalDue"},
                         "2");
    totalLine(l.texts, "totals", "Report Totals:", Landscape);
    legend(l.texts, "totals", "\u00b9Void - Voids are not included in totals.", 320);
    l.taxCaptions = &invoiceTaxes();
    l.rangeInHeader = true;
    return l;
}

QString trimmed(const std::string& s)
{
    return QString::fromStdString(s).trimmed();
}

// The name written on the invoice: its customer, else its company.
QString nameOnInvoice(const data::Invoice& inv)
{
    const QString customer = trimmed(inv.CUSTOMER.str());
    // A name made of blanks counts as empty, so the company steps in for it. If both are blank the
    // result is an empty text.
    return customer.isEmpty() ? trimmed(inv.Company.str()) : customer;
}

// A void quote is marked and stays out of the totals.
Detail voidQuoteMarked(ListingRecord& r)
{
    const data::Invoice& inv = r.w.INV;
    // The sign is the superscript one even though it marks a void, because the legend of these
    // listings gives it that meaning. The amounts are left as they are, so a voided quote prints
    // its figures and only the result below keeps them out of the totals.
    r.values["INVOICESTRINGNO"] = markedNumber(inv.VoidInvoice ? Quote : QString(), inv.InvoiceNo);
    // Filled for both layouts, though only the short listing has a column for it.
    r.values["CUSTOMERNAME"] = nameOnInvoice(inv);
    return inv.VoidInvoice ? Detail::Uncounted : Detail::Counted;
}

const std::vector<ListingDefinition>& quoteListings()
{
    // Voids are not excluded here: they are meant to be printed and marked.
    static const char* const quotes = "(Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate) and Inv:Quotes=1";
    static const std::vector<ListingDefinition> family = {
        {fixedFilter(invoiceParams("Prn:InvoiceQuoteListingInvoiceNo", "Printing Invoice Quotes by Invoice #", quotes)),
         quotesLayout, nullptr, voidQuoteMarked},
        {fixedFilter(
             invoiceParams("Prn:InvoiceQuoteListingShortInvoiceNo", "Printing Invoice Quotes by Invoice #", quotes)),
         shortQuotesLayout, nullptr, voidQuoteMarked},
    };
    return family;
}

// --- void documents ---------------------------------------------------------------

ListingLayout voidLayout(const char* title, bool landscape, std::vector<ListingColumn> columns,
                         const char* total)
{
    ListingLayout l{.title = title, .landscape = landscape};
    l.columns = placed(std::move(columns));
    // One amount is summed, and it has to be the field of a column in the row passed in.
    l.totals = sumsUnder(l.columns, {total}, "2");
    // The reference stays valid because only texts are added from here on; adding a column could
    // move the columns in memory. The last column's left edge plus its width is the right edge of
    // the row, so the rule above the total spans exactly the columns.
    const ListingColumn& last = l.columns.back();
    l.texts.push_back({.band = "totals", .name = "totalsRule", .x = 0, .y = 20, .width = last.x + last.width});
    l.texts.push_back({.band = "totals", .name = "totalsCaption", .text = "Report Totals:", .y = 80});
    l.rangeInHeader = true;
    return l;
}

ListingColumn salesPerson()
{
    // The name comes from the Salesman table, so a listing with this column needs the lookup that
    // voidParams() sets up.
    return plain("Sales Representive", "SAL:SALESMAN", "@s40", 2600);
}

ListingLayout voidInvoicesLayout()
{
    ListingLayout l = voidLayout("Voided Invoices Listing", false,
                                 {plain("Invoice #", "INVOICESTRINGNO", "@s10", 760),
                                  plain("Cust #", "INV:CustomerNo", "@s10", 760), plain("Date", "INV:Date", "@d2", 700),
                                  plain("Date Voided", "INV:VOIDDATE", "@d2", 900), salesPerson(),
                                  money("Total", "INV:TotalDue", 900, RunPicture::Currency, Due)},
                                 "INV:TotalDue");
    // Only invoices need computed text for their number, since among these documents only they can
    // also be quotes.
    l.values = {"INVOICESTRINGNO"};
    l.texts.push_back({.band = "footer", .name = "QuoteLegend", .text = "\u00b9Quote"});
    return l;
}

ListingLayout voidCreditMemosLayout()
{
    // The number is shown straight from its field, so this listing needs no detail function. It is
    // wider than the invoice form's page allows for, and so prints landscape.
    return voidLayout("Voided Credit Memos Listing", true,
                      {plain("CM #", "CRE:CreditMemoNo", "@n08", 760), plain("Cust #", "CRE:CustomerNo", "@s10", 760),
                       plain("Date", "CRE:Date", "@d2", 700), plain("Void Date", "CRE:VOIDDATE", "@d2", 900),
                       salesPerson(), money("Total", "CRE:TotalDue", 900, RunPicture::Currency, Due)},
                      "CRE:TotalDue");
}

ListingLayout voidPurchaseOrdersLayout()
{
    return voidLayout("Purchase Orders Voided Listing", true,
                      {plain("PO #", "PUR:POrderNo", "@n08", 760), plain("Date", "PUR:Date", "@d2", 820),
                       plain("Vendor", "PUR:Vendor", "@s40", 2600), plain("Void Date", "PUR:VOIDDATE", "@d2", 900),
                       salesPerson(), money("Total", "PUR:TOTALDUE", 900, RunPicture::Currency, Due)},
                      "PUR:TOTALDUE");
}

Detail voidQuoteOnly(ListingRecord& r)
{
    // The filter admits voids only, so marking them would tell the reader nothing and just the
    // quotes are marked. For the same reason each record counts: the total of this listing is the
    // sum of the voided amounts.
    r.values["INVOICESTRINGNO"] = markedNumber(r.w.INV.Quotes ? Quote : QString(), r.w.INV.InvoiceNo);
    return Detail::Counted;
}

ListingParams voidParams(const char* procedure, const char* progress, const char* table,
                         const files::TableDesc& primary, const files::KeyDesc& order, const char* salesNo,
                         const char* filter)
{
    // The addresses of the table and the key are stored, so callers must pass objects that outlive
    // the definitions, never temporaries. The lookup finds the salesman whose SAL:SalesNo equals
    // the document's own salesNo field, which is how salesPerson() gets a name to show.
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {table, "Salesman", "SetRep", "SetUp"},
            .primary = &primary,
            .order = &order,
            .primaryName = table,
            .queryFilter = false,
            .defaultFilter = filter,
            .dateRange = true,
            .lookups = {{&data::Salesman::table(), &data::Salesman::SalesmanNo_Key.get(), {{"SAL:SalesNo", salesNo}}}}};
}

const std::vector<ListingDefinition>& voidListings()
{
    // All three filters compare the asked range with the document's date, not with the date it was
    // voided. A document from before the range that was voided within it is not listed.
    static const std::vector<ListingDefinition> family = {
        {voidParams("Prn:InvoiceVoidListing", "Printing List of Voided Invoices", "Invoice", data::Invoice::table(),
                    data::Invoice::InvoiceNo_Key.get(), "INV:SalesmanNo",
                    "(Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate) and Inv:VoidInvoice=1"),
         voidInvoicesLayout, nullptr, voidQuoteOnly},
        {voidParams("Prn:CreditMemoNoVoidListing", "Printing Credit Memo Void List", "Credit", data::Credit::table(),
                    data::Credit::CreditMemoNo_Key.get(), "CRE:SalesmanNo",
                    "Cre:Date>=Glo:StartDate and Cre:Date<=Glo:EndDate and CRE:VoidCreditMemo=1"),
         voidCreditMemosLayout},
        {voidParams("Prn:PurOrderVoidListing", "Printing List of Voided Purchase Orders", "PurOrder",
                    data::PurOrder::table(), data::PurOrder::POrderNo_Key.get(), "PUR:SalesmanNo",
                    "(Pur:Date>=Glo:StartDate and Pur:Date<=Glo:EndDate) and Pur:VoidPurchaseOrder=1"),
         voidPurchaseOrdersLayout},
    };
    return family;
}

// --- recurring invoices ---------------------------------------------------------

ListingLayout recurringLayout()
{
    ListingLayout l{.title = "Invoice Recurring Status", .landscape = true};
    // Name and Due Date are computed by recurringLine(); the others are read from the invoice. The
    // listing has no totals.
    l.columns = placed({plain("Invoice #", "INV:InvoiceNo", "@n08", 760), plain("Date", "INV:Date", "@d2", 760),
                        plain("Cust #", "INV:CustomerNo", "@s10", 760), plain("Name", "FULLNAME", "@s40", 2500),
                        plain("Company", "INV:Company", "@s40", 2500),
                        plain("Type Recurring", "INV:DISPLAYREBILLCYCLE", "@s15", 1100),
                        plain("Due Date", "DUEDATE", "@d2", 760),
                        money("Amount", "INV:TotalDue", 800, RunPicture::Currency, Due)});
    l.values = {"FULLNAME", "DUEDATE"};
    l.rangeInHeader = true;
    return l;
}

// A cycle outside the nine has no due date: its line shows none.
Detail recurringLine(ListingRecord& r)
{
    const data::Invoice& inv = r.w.INV;
    // Both names are put in by one arg() call, so a percent sign inside the first cannot be taken
    // for the second's place. The text is cut to the 40 characters of the column's picture. The
    // comma stays even when a name is blank.
    r.values["FULLNAME"] =
        QStringLiteral("%1, %2").arg(trimmed(inv.LName.str()), trimmed(inv.FName.str())).left(40);
    // The cycle is a display text and is trimmed before the lookup, so padding from the field
    // cannot keep it from matching.
    const std::int32_t due = rules::rebillDueDate(trimmed(inv.DISPLAYREBILLCYCLE.str()).toStdString(), inv.Date);
    // A result of 0 or less is replaced by an empty text, so that no number reaches the date
    // picture.
    r.values["DUEDATE"] = due > 0 ? QVariant(due) : QVariant(QString());
    return Detail::Counted;
}

const std::vector<ListingDefinition>& recurringListings()
{
    static const std::vector<ListingDefinition> family = [] {
        ListingParams p = invoiceParams("Prn:InvoiceRecurringStatus", "Printing Recurring Invoice Status",
                                        "Inv:ReBill=1 and (Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate)");
        // Runs by invoice date, the same field the asked range is compared with, and not by the
        // computed due date.
        p.order = &data::Invoice::Date_Key.get();
        return std::vector<ListingDefinition>{{p, recurringLayout, nullptr, recurringLine}};
    }();
    return family;
}

// --- shipping -------------------------------------------------------------------

const char* const Shipped30 = "INV:ShippingDate>=(Today()-30)";
// The window moves with the day of printing and includes its first day: if Today() is 1000, orders
// shipped on day 970 or later are taken. There is no upper limit, so a shipping date still to come
// is taken too. Voided orders are dropped here, while the invoice condition says nothing about
// voids.
const char* const OrdersShipped30 = "Pur:ShippingDate>=(Today()-30) and ~PUR:VoidPurchaseOrder";

ListingColumn invoiceShippingColumn(const QString& field)
{
    // One list of columns for the three invoice shipping listings, so a caption, picture or width
    // changes for all of them at once. The position does not matter here, as it is set once a
    // listing has chosen its order. The field asked for must be one of these eight.
    static const std::vector<ListingColumn> all = {
        plain("Shipping Date", "INV:ShippingDate", "@d2", 1050), plain("Tracking #", "INV:SHIPPINGTRACKINGNO", "@s20", 1500),
        plain("Customer #", "INV:CustomerNo", "@s10", 900), plain("Zone", "INV:SHIPPINGZONE", "@s10", 800),
        plain("Method", "INV:SHIPPINGMETHOD", "@s10", 800), money("Amount", "INV:SHIPPING", 800),
        plain("Invoice #", "INV:InvoiceNo", "@n08", 760), plain("Date", "INV:Date", "@d2", 700)};
    return columnOf(all, field);
}

ListingLayout invoiceShipping(const char* title, const char* job, const QStringList& order, const char* euTitle,
                              bool range)
{
    ListingLayout l{.title = title, .jobName = job};
    std::vector<ListingColumn> columns;
    // The order of the field names is the order of the columns on paper.
    for (const QString& f : order)
        columns.push_back(invoiceShippingColumn(f));
    l.columns = placed(columns);
    l.totals = sumsUnder(l.columns, {"INV:SHIPPING"}, "Total");
    // front() needs at least one total, so the order passed in must contain INV:SHIPPING. The two
    // listings without an asked range drop the run's picture for the sum and keep the column's
    // own.
    if (!range)
        l.totals.front().runPicture = RunPicture::None;
    totalLine(l.texts, "totals", range ? "Report Total:" : "Report Totals:", Portrait);
    l.rangeInHeader = range;
    // Under the European tax system two texts change: the title and the caption over the shipping
    // date. The second is addressed through captionControl() by its field, so it finds the caption
    // wherever the column stands in the order.
    l.wordings = {{TaxSystem::European, "Title", euTitle},
                  {TaxSystem::European, captionControl("INV:ShippingDate"), "Delivery Date"}};
    return l;
}

// Starts with the shipping date, the key that the listing using this order is sorted by.
const QStringList InvoiceShippingOrder = {"INV:ShippingDate", "INV:SHIPPINGTRACKINGNO", "INV:CustomerNo",
                                          "INV:SHIPPINGZONE", "INV:SHIPPINGMETHOD", "INV:SHIPPING",
                                          "INV:InvoiceNo", "INV:Date"};

ListingLayout shippingByCustomerLayout()
{
    return invoiceShipping("Invoice Shipping Information - Customer #", "InvoiceShippingInformationCustomerNo",
                           {"INV:CustomerNo", "INV:SHIPPINGTRACKINGNO", "INV:ShippingDate", "INV:SHIPPINGZONE",
                            "INV:SHIPPINGMETHOD", "INV:SHIPPING", "INV:InvoiceNo", "INV:Date"},
                           "Invoice Delivery Information - Customer #", false);
}

ListingLayout shippingByTrackingLayout()
{
    return invoiceShipping("Invoice Shipping Information - Tracking #", "InvoiceShippingInformationTrackingNo",
                           {"INV:SHIPPINGTRACKINGNO", "INV:CustomerNo", "INV:ShippingDate", "INV:SHIPPINGZONE",
                            "INV:SHIPPINGMETHOD", "INV:SHIPPING", "INV:InvoiceNo", "INV:Date"},
                           "Invoice Delivery Information - Tracking #", false);
}

ListingLayout shippingByDateLayout()
{
    return invoiceShipping("Invoice Shipping Information - Shipping Date", "",
                           InvoiceShippingOrder, "Invoice Delivery Information - Delivery Date", true);
}

ListingLayout orderShipping(const char* title, const char* job, bool byVendor, const char* euTitle)
{
    ListingLayout l{.title = title, .jobName = job};
    ListingColumn tracking = plain("Tracking #", "PUR:SHIPPINGTRACKINGNO", "@s20", 1500);
    ListingColumn account = plain("Account #", "PUR:AccountNo", "@s20", 1500);
    // The column the listing is sorted by comes first: the account for the vendor listing, the
    // tracking number for the other.
    std::vector<ListingColumn> columns = {byVendor ? account : tracking, byVendor ? tracking : account};
    // The sign before Date points to the legend in the footer and sets this column apart from the
    // order's own Date at the end of the row. The two forms use different signs, so caption and
    // legend must be chosen by the same flag.
    for (const ListingColumn& c : {plain(byVendor ? "*Date" : "\u00b9Date", "PUR:ShippingDate", "@d2", 760),
                                   plain("Zone", "PUR:SHIPPINGZONE", "@s10", 800),
                                   plain("Method", "PUR:SHIPPINGMETHOD", "@s10", 800), money("Cost", "PUR:SHIPPING", 800),
                                   plain("PO #", "PUR:POrderNo", "@n08", 760), plain("Date", "PUR:Date", "@d2", 820)})
        columns.push_back(c);
    l.columns = placed(columns);
    l.texts.push_back({.band = "footer", .name = "ShippingLegend", .text = byVendor ? "* Shipping Date" : "\u00b9Shipping Date"});
    // Only the title is reworded under the European tax system; the footer legend stays the same.
    l.wordings = {{TaxSystem::European, "Title", euTitle}};
    return l;
}

ListingLayout ordersByTrackingLayout()
{
    return orderShipping("Purchase Order Shipping Information - Tracking #", "PurchaseOrderShippingInformationTrackingNo",
                         false, "Purchase Order Delivery Information - Tracking #");
}

ListingLayout ordersByVendorLayout()
{
    return orderShipping("Purchase Order Shipping Information - Vendor #", "PurchaseOrderShippingInformationVendorNo",
                         true, "Purchase Order Delivery Information - Vendor #");
}

ListingParams shippingParams(const char* procedure, const char* progress, const files::KeyDesc& order,
                             const char* filter)
{
    // Starts from the common invoice parameters and changes what a rolling window of days needs.
    ListingParams p = invoiceParams(procedure, progress, filter);
    p.order = &order;
    // The filter counts back from today and does not use the global start and end dates, so there
    // is no range to ask for.
    p.dateRange = false;
    // A handed-over query keeps the thirty days.
    p.condition = filter;
    return p;
}

ListingParams orderShippingParams(const char* procedure, const char* progress, const files::KeyDesc& order)
{
    // The filter is given twice so that the thirty days and the exclusion of voids also hold when
    // a query replaces the default filter, as in shippingParams().
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"PurOrder", "SetRep", "SetUp"},
            .primary = &data::PurOrder::table(),
            .order = &order,
            .primaryName = "PurOrder",
            .defaultFilter = OrdersShipped30,
            .condition = OrdersShipped30};
}

const std::vector<ListingDefinition>& shippingListings()
{
    static const std::vector<ListingDefinition> family = [] {
        // The one listing of this family with an asked range. It takes invoiceParams() directly
        // and so keeps dateRange on, and its layout prints the range in the header.
        ListingParams byDate = invoiceParams("Prn:InvoiceShippingDate", "Printing Invoice Shipping by Date",
                                             "INV:ShippingDate>=Glo:StartDate and INV:ShippingDate<=Glo:EndDate");
        // Sorted by the date the filter compares, the shipping date, instead of the invoice
        // number.
        byDate.order = &data::Invoice::ShippingDate_Key.get();
        return std::vector<ListingDefinition>{
            {shippingParams("Prn:InvoiceShippingCustomerNo", "Printing Invoice Shipping by Customer #",
                            data::Invoice::Customer_Key.get(), Shipped30),
             shippingByCustomerLayout},
            {shippingParams("Prn:InvoiceShippingTrackingNo", "Printing Invoice Shipping by Tracking #",
                            data::Invoice::ShippingTrackingNo_Key.get(), Shipped30),
             shippingByTrackingLayout},
            {byDate, shippingByDateLayout},
            {orderShippingParams("Prn:PurOrderShippingTrackingNo", "Printing Purchase Order Shipping",
                                 data::PurOrder::ShippingTrackingNo_Key.get()),
             ordersByTrackingLayout},
            {orderShippingParams("Prn:PurOrderShippingVendorNo", "Printing Purchase Order Shipping by Vendor",
                                 data::PurOrder::Vendor_Key.get()),
             ordersByVendorLayout},
        };
    }();
    return family;
}

// --- credit memos -----------------------------------------------------------------

ListingLayout creditMemosLayout()
{
    ListingLayout l{.title = "Credit Memo Listing", .landscape = true};
    // The row shared with the invoices, built with the prefix CRE. The flag leaves out the
    // shipping tax column, and the sums below leave that field out too.
    l.columns = numberRow(plain("CM #", "CRE:CreditMemoNo", "@n08", 700), "CRE", "@n8.2", false,
                          money("Total", "CRE:TotalDue"));
    l.totals = sumsUnder(l.columns,
                         {"CRE:COST", "CRE:TOTALDISCOUNT", "CRE:LABOR", "CRE:SHIPPING", "CRE:TAX", "CRE:GST",
                          "CRE:CITYTAX", "CRE:TotalDue"},
                         "2");
    totalLine(l.texts, "totals", "Report Totals:", Landscape);
    // The county tax has to come from the credit memo here, so this table names CRE:COUNTYTAX
    // where the invoices' table names theirs.
    l.taxCaptions = &creditTaxes();
    l.rangeInHeader = true;
    return l;
}

const std::vector<ListingDefinition>& creditMemoListings()
{
    // Voids are left out by the filter, so the family needs neither marks nor a detail function.
    static const std::vector<ListingDefinition> family = {
        {{.procedure = "Prn:CreditMemoNoListing",
          .progressTitle = "Printing Credit Memo List",
          .files = {"Credit", "SetRep", "SetUp"},
          .primary = &data::Credit::table(),
          .order = &data::Credit::CreditMemoNo_Key.get(),
          .primaryName = "Credit",
          .defaultFilter = "Cre:Date>=Glo:StartDate and Cre:Date<=Glo:EndDate and ~CRE:VoidCreditMemo",
          .dateRange = true},
         creditMemosLayout},
    };
    return family;
}

// --- purchase orders -----------------------------------------------------------

ListingLayout ordersByNumber(const char* title, bool unpaid)
{
    ListingLayout l{.title = title, .landscape = true};
    // The general listing can contain voids and needs computed text for the number, with room for
    // the mark. The unpaid listing filters voids out and has no detail function, so its number is
    // read straight from the field.
    l.columns = placed({unpaid ? plain("PO #", "PUR:POrderNo", "@n08", 760) : plain("PO #", "POSTRINGNO", "@s10", 760),
                        plain("Date", "PUR:Date", "@d2", 820), plain("Vendor", "PUR:Vendor", "@s40", 2700),
                        money("Shipping", "PUR:SHIPPING", 900), tax("State Tax", "PUR:TAX", 1, 900),
                        tax("GST", "PUR:GST", 2, 900), tax("City Tax", "PUR:CITYTAX", 3, 900),
                        unpaid ? money("Amount Owed", "PUR:AmountOwed", 900)
                               : money("Total", "PUR:TOTALDUE", 900, RunPicture::Currency, Due)});
    l.values = {"POSTRINGNO"};
    // The last sum is the field of the last column, which is the amount owed for unpaid orders and
    // the order total otherwise.
    const QString last = unpaid ? "PUR:AmountOwed" : "PUR:TOTALDUE";
    l.totals = sumsUnder(l.columns, {"PUR:SHIPPING", "PUR:TAX", "PUR:GST", "PUR:CITYTAX", last}, "Total");
    // The line starts at the Shipping column, the first one with a sum, and its position is read
    // after the columns are placed.
    totalLine(l.texts, "totals", "Report Totals:", Landscape, columnOf(l.columns, "PUR:SHIPPING").x);
    // The legend appears only where orderMarked() can write the sign.
    if (!unpaid)
        l.texts.push_back(
            {.band = "footer", .name = "VoidLegend", .text = "\u00b9Void - Voids are not included in totals."});
    l.otherTaxCaption = "State Tax";
    l.taxCaptions = &purchaseOrderTaxes();
    // The function itself is stored, not its result: these layouts are built without access to the
    // settings, and the answer depends on the SetUp record passed in later.
    l.taxesShown = taxOnPurchaseOrders;
    l.rangeInHeader = true;
    return l;
}

ListingLayout ordersByNumberLayout()
{
    return ordersByNumber("Purchase Order Listing - Purchase Order #", false);
}

ListingLayout unpaidOrdersLayout()
{
    return ordersByNumber("UnPaid Purchase Order Listing", true);
}

ListingLayout ordersByJobLayout()
{
    ListingLayout l{.title = "Purchase Order Listing - Job Order #"};
    // The job number belongs to the group "job" and is not repeated for each order. There are no
    // tax columns in this layout, so it sets no captions for them.
    l.columns = placed({plain("Job Order #", "PUR:JobOrderNo", "@s20", 1500, "job"), plain("PO #", "POSTRINGNO", "@s10", 760),
                        plain("Date", "PUR:Date", "@d2", 820), plain("Vendor", "PUR:Vendor", "@s40", 3000),
                        money("Total", "PUR:TOTALDUE", 900)},
                       1520);
    l.values = {"POSTRINGNO"};
    // The reference stays valid below because no column is added after it is taken.
    const ListingColumn& total = columnOf(l.columns, "PUR:TOTALDUE");
    std::vector<ListingTotal> sums = sumsUnder(l.columns, {"PUR:TOTALDUE"}, "Job", false, 80);
    // Each job gets a sum, but no report total is set, so the listing ends with the last job's
    // footer.
    l.groups = {{"job", "PUR:JobOrderNo", sums}};
    // From the top of the job footer down: a short rule just over the amount at 20, the caption
    // and the sum at 80, and a rule across the page at 300. The caption's height must equal the 80
    // given to sumsUnder() above to stay on one line with the sum.
    l.texts.push_back({.band = "jobFooter", .name = "jobShortRule", .x = total.x, .y = 20, .width = total.width});
    l.texts.push_back({.band = "jobFooter", .name = "jobCaption", .text = "Job Order # Totals:", .x = 3500, .y = 80});
    l.texts.push_back({.band = "jobFooter", .name = "jobRule", .y = 300, .width = Portrait});
    l.texts.push_back(
        {.band = "footer", .name = "VoidLegend", .text = "\u00b9Void - Voids are not included in totals."});
    l.rangeInHeader = true;
    return l;
}

// A void order is marked and stays out of the totals.
Detail orderMarked(ListingRecord& r)
{
    const data::PurOrder& po = r.w.PUR;
    // The sign used for quotes elsewhere means Void in the purchase order listings, as their
    // legends say. The amounts are not changed, so the voided order still prints its total.
    r.values["POSTRINGNO"] = markedNumber(po.VoidPurchaseOrder ? Quote : QString(), po.POrderNo);
    return po.VoidPurchaseOrder ? Detail::Uncounted : Detail::Counted;
}

ListingParams orderParams(const char* procedure, const char* progress, const files::KeyDesc& order,
                          const char* filter)
{
    // The key is stored by address and must outlive the definitions. Voids pass unless the filter
    // names them, which the two listings that mark them rely on.
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"PurOrder", "SetRep", "SetUp"},
            .primary = &data::PurOrder::table(),
            .order = &order,
            .primaryName = "PurOrder",
            .defaultFilter = filter,
            .dateRange = true};
}

const std::vector<ListingDefinition>& purchaseOrderListings()
{
    // The job listing runs by the job number key so that the orders of a job follow each other;
    // its group total would otherwise break into pieces. The unpaid listing has no detail function
    // because its filter already leaves voids out.
    static const std::vector<ListingDefinition> family = {
        {orderParams("Prn:PurOrderListingPurOrderNo", "Printing Purchase Order List", data::PurOrder::POrderNo_Key.get(),
                     "Pur:Date>=Glo:StartDate and Pur:Date<=Glo:EndDate"),
         ordersByNumberLayout, nullptr, orderMarked},
        {orderParams("Prn:PurOrderListingJobOrderNo", "Printing Purchase Order Job # List",
                     data::PurOrder::JobOrderNo_Key.get(), "(Pur:Date>=glo:StartDate and Pur:Date<=glo:EndDate)"),
         ordersByJobLayout, nullptr, orderMarked},
        {orderParams("Prn:PurOrderListingUnPaidPurOrderNo", "Printing UnPaid Purchase Orders List",
                     data::PurOrder::POrderNo_Key.get(),
                     "Pur:Date>=Glo:StartDate and Pur:Date<=Glo:EndDate and PUR:AmountOwed>0 and ~PUR:VoidPurchaseOrder"),
         unpaidOrdersLayout},
    };
    return family;
}

// --- customer invoice lists --------------------------------------------------

ListingLayout customerInvoices(const char* title, bool paidInFull)
{
    ListingLayout l{.title = title, .landscape = true};
    // The paid listing shows the plain number and the other the computed one, which can carry the
    // sign for a quote.
    l.columns = placed({paidInFull ? plain("Invoice #", "INV:InvoiceNo", "@n08", 760)
                                   : plain("Invoice #", "INVOICESTRINGNO", "@s10", 760),
                        plain("Date", "INV:Date", "@d2", 700),
                        money("Disc", "INV:CUSTOMERDISCOUNT", 460, RunPicture::None, "@n6.2"), money("Cost", "INV:COST", 780),
                        money("Price", "INV:RETAIL", 780), money("Labor", "INV:LABOR", 780),
                        money("Shipping", "INV:SHIPPING", 780), tax("Shipping Tax", "INV:SHIPPINGTAX", 4, 820),
                        tax("State Tax", "INV:Tax", 1, 780), tax("GST", "INV:GST", 2, 780, RunPicture::Currency),
                        tax("City Tax", "INV:CITYTAX", 3, 780, RunPicture::Currency),
                        money("Total", "INV:TotalDue", 800, RunPicture::Currency, Due)});
    // These two are added after the row is placed, so they take no room in it. They print in the
    // customer's header, beside the captions Cust # and Name, at positions set by hand.
    l.columns.push_back({.field = "INV:CustomerNo", .picture = "@s10", .x = 700, .width = 900, .group = "customer"});
    l.columns.push_back({.field = "CUSTOMERNAME", .picture = "@s40", .x = 2500, .width = 3000, .group = "customer"});
    l.texts.push_back({.band = "customerHeader", .name = "CustomerNoCaption", .text = "Cust #:"});
    l.texts.push_back({.band = "customerHeader", .name = "CustomerNameCaption", .text = "Name:", .x = 1800});
    l.values = {"INVOICESTRINGNO", "CUSTOMERNAME"};

    // City Tax has no subtotal per customer, although it is summed in the report totals below.
    std::vector<ListingTotal> subtotals = sumsUnder(
        l.columns, {"INV:COST", "INV:RETAIL", "INV:LABOR", "INV:SHIPPING", "INV:SHIPPINGTAX", "INV:Tax", "INV:GST",
                    "INV:TotalDue"},
        "Customer", true);
    for (ListingTotal& t : subtotals) {
        // The state tax and GST subtotals show four decimals, the other amounts two. INV:TotalDue
        // is left out of both branches and keeps the picture it got from its column.
        if (t.sumOf == "INV:Tax" || t.sumOf == "INV:GST")
            t.picture = "@n12.4";
        else if (t.sumOf != "INV:TotalDue")
            t.picture = "@n12.2";
        // The GST subtotal belongs to the Canadian GST and PST alone.
        if (t.sumOf == "INV:GST") {
            // The tax number ties the subtotal to the second tax column, which can hold the county
            // tax under another tax system.
            t.tax = 2;
            t.onlyUnder = {TaxSystem::CanadianGstPst};
        }
    }
    // A group ends when the customer number changes; the tags are read by customer number, so a
    // customer's invoices stay together.
    l.groups = {{"customer", "INV:CustomerNo", subtotals}};
    l.totals = sumsUnder(l.columns,
                         {"INV:COST", "INV:RETAIL", "INV:LABOR", "INV:SHIPPING", "INV:SHIPPINGTAX", "INV:Tax", "INV:GST",
                          "INV:CITYTAX", "INV:TotalDue"},
                         "2");
    // A column with tax number 0 is not a tax column and keeps its picture. The change therefore
    // reaches shipping tax, state tax, GST and city tax, and a tax column added to the sums would
    // be included without further work.
    for (ListingTotal& t : l.totals)
        if (columnOf(l.columns, t.sumOf).tax != 0)
            t.runPicture = paidInFull ? RunPicture::Currency4 : RunPicture::Currency3;
    totalLine(l.texts, "customerFooter", "Customer Totals:", Landscape);
    totalLine(l.texts, "totals", "Report Totals:", Landscape);
    // The star is the sign customerLine() writes. The paid listing does not show the computed
    // number, so it needs no legend.
    if (!paidInFull)
        l.texts.push_back({.band = "footer", .name = "QuoteLegend", .text = "*Quote"});
    l.otherTaxCaption = "State Tax";
    l.shippingTaxAlways = true;
    l.taxCaptions = &invoiceTaxes();
    l.rangeInHeader = true;
    return l;
}

ListingLayout customerInvoicesLayout()
{
    return customerInvoices("Customer Invoice Listing", false);
}

ListingLayout customerPaidInvoicesLayout()
{
    return customerInvoices("Customer Paid In Full Invoice Listing", true);
}

// The tag's invoices in the range that are not void; a tag without invoice
// reads as a blank one.
bool inRange(const ListingRecord& r)
{
    const data::Invoice& inv = r.w.INV;
    // A tag without invoices still produces one record, with the invoice number at 0, and the
    // first test drops it. Both ends of the range are included: an invoice dated on the start or
    // the end date is taken.
    return inv.InvoiceNo > 0 && !inv.VoidInvoice && inv.Date >= r.startDate && inv.Date <= r.endDate;
}

RecordCheck customerInvoice(const ListingRecord& r)
{
    return inRange(r) ? RecordCheck::Accept : RecordCheck::Skip;
}

// Paid in full at the invoice's currency's decimals.
RecordCheck customerPaidInvoice(const ListingRecord& r)
{
    const data::Invoice& inv = r.w.INV;
    // Being settled is added to the range test and judged at the decimals of the invoice's
    // currency, so a remainder is measured by what that currency can express.
    return inRange(r) && rules::settled(inv.AmountOwed, rules::currencyDecimals(inv.DISPLAYCURRENCYTYPE.str()))
               ? RecordCheck::Accept
               : RecordCheck::Skip;
}

Detail customerLine(ListingRecord& r)
{
    const data::Invoice& inv = r.w.INV;
    // The name is taken from the invoice and not from the customer's record, so a customer's
    // header shows what was written on the invoice.
    r.values["CUSTOMERNAME"] = nameOnInvoice(inv);
    r.values["INVOICESTRINGNO"] = markedNumber(inv.Quotes ? QStringLiteral("*") : QString(), inv.InvoiceNo);
    return Detail::Counted;
}

ListingParams customerParams(const char* procedure, const char* progress)
{
    // The run goes through the tags and joins each tag's invoices to it, so the filtering is left
    // to the record checks: no default filter is set, and without a check every joined invoice
    // would print. The bound values are functions, so the tag user is asked for when the value is
    // needed and not when this definition is built.
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"Customer", "Invoice", "SetRep", "SetUp", "TagFilePos_"},
            .primary = &data::TagFilePos_::table(),
            .order = &data::TagFilePos_::PosKey.get(),
            .primaryName = "TagFilePos_",
            .queryFilter = false,
            .dateRange = true,
            // Each tag's invoices in number order; the tags go by customer number.
            .join = ListingJoin{&data::Invoice::table(), &data::Invoice::Customer_Key.get(), "TP_:Pos"},
            .bound = {{"ST::TagUsr", [] { return files::Value(std::int64_t(ST::GETTAGUSR())); }},
                      {"TagTable", [] { return files::Value(std::int64_t(data::CustomerTags)); }}},
            .range = {"ST::TagUsr", "TagTable"},
            .tags = ListingTags{.table = data::CustomerTags, .byPosition = true}};
}

const std::vector<ListingDefinition>& customerInvoiceLists()
{
    // Both listings share the parameters and the detail function. The checks make the difference:
    // the second one also requires that nothing is owed.
    static const std::vector<ListingDefinition> family = {
        {customerParams("Prn:CustomerInvoiceNoListing", "Printing Customers Invoice List"), customerInvoicesLayout,
         customerInvoice, customerLine},
        {customerParams("Prn:CustomerInvoiceNoPaidInFullListing", "Printing Customers Paid In Full Invoice List"),
         customerPaidInvoicesLayout, customerPaidInvoice, customerLine},
    };
    return family;
}

} // namespace

void registerDocumentListings(runtime::Runtime& rt)
{
    // The first call builds each family, and the pointers stay valid because the vectors are
    // static. A new family has to be added to this list, or its listings are never registered.
    for (const auto* family : {&invoiceListings(), &quoteListings(), &voidListings(), &recurringListings(),
                               &shippingListings(), &creditMemoListings(), &purchaseOrderListings(),
                               &customerInvoiceLists()})
        registerListings(rt, *family);
}

} // namespace reports
