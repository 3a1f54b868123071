/*
 * Defines the printed listings for vendor checks, the cheque book and business expenses. Each
 * definition pairs run parameters (table, order, date filter) with a function that builds the
 * layout. The cheque book's definitions add a function that signs the amount and marks voids on
 * each record before it is printed and summed. Layouts place their columns first, because the
 * totals and their captions take their positions from them. The group, the date or category column
 * and the run's order have to agree on the same field.
 */
#include "reports/sales/MoneyListings.h"

#include "reports/framework/ListingColumns.h"
#include "data/rules/CheckBookEntries.h"

#include <algorithm>

namespace reports {

namespace {

using namespace columns;

// One job name serves all the layouts here, the expense ones included.
const char* const Job = "CheckConsolidationReport";
// With its superscript the mark is seven characters long, exactly the width of the @s7 picture in
// entryColumns; the superscript leads the reader to VoidNote under the totals.
const QString VoidMark = QStringLiteral("\u00b9VOIDED");
const QString VoidNote = QStringLiteral("\u00b9Voids are not included in totals.");

// A line per date heads that date's records.
ListingColumn dateGroup(const char* caption, const char* field, const char* group, double width = 900)
{
    return plain(caption, field, "@d2", width, group);
}

// The totals band: a rule across the page, the caption right-aligned left of
// the first figure, the figures under their columns.
void totalsUnder(ListingLayout& l, const QStringList& amounts, const char* caption, double width)
{
    // The columns must already be placed, and amounts must hold at least one field, since its
    // front entry positions the caption.
    l.totals = sumsUnder(l.columns, amounts, "", false, 100);
    // The cheque book's net is its amount paid, as the vendors' is.
    for (ListingTotal& t : l.totals)
        if (t.sumOf == QLatin1String("CHE:Amount"))
            t.name = QStringLiteral("AMOUNTPAID");
    const double first = columnOf(l.columns, amounts.front()).x;
    // The caption starts 2000 left of the first figure, but not off the page, and ends 50 short of
    // it: a figure at 5000 gives x 3000 and width 1950, one at 1500 gives x 0 and width 1450.
    const double x = std::max(0.0, first - 2000);
    l.texts.push_back({.band = "totals", .name = "totalsRule", .y = 20, .width = width});
    l.texts.push_back({.band = "totals", .name = "totalsCaption", .text = caption, .x = x, .y = 100,
                       .width = first - 50 - x, .align = Right});
}

// The table and key are held by address, so both must outlive the returned parameters. A null
// order is allowed where the caller sets orderText instead, as byDateParams does.
ListingParams bookParams(const char* procedure, const char* progress, const char* file,
                         const files::TableDesc& primary, const files::KeyDesc* order, const char* filter)
{
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {file, "SetRep", "SetUp"},
            .primary = &primary,
            .order = order,
            .primaryName = file,
            .queryFilter = false,
            .defaultFilter = filter,
            .dateRange = true};
}

// --- cheques -------------------------------------------------------------------

ListingLayout vendorChecksLayout()
{
    ListingLayout l{.title = "Check Consolidation Report -Vendors", .jobName = Job};
    ListingColumn checkNo = plain("Check #", "VEF:CheckNo", "@n_10", 800);
    checkNo.align = Right;
    l.columns = placed({dateGroup("Date", "VEF:Date", "day", 850), checkNo,
                        money("Check Amount", "VEF:AmountPaid", 1000), plain("Category", "VEF:Category", "@s20", 1300),
                        plain("Terms", "VEF:DisplayPaymentTerms", "@s22", 1420), plain("PO #", "VEF:POrderNo", "@n06", 600),
                        plain("Vendor Account #", "VEF:AccountNo", "@s20", 1250)},
                       870);
    // The group's name must match the one given to dateGroup, which ties the date column to this
    // break.
    l.groups = {{"day", "VEF:Date"}};
    totalsUnder(l, {"VEF:AmountPaid"}, "Total Amount:", Portrait);
    l.rangeInHeader = true;
    return l;
}

// Entries of the cheque book: the void mark under the date, then the columns.
std::vector<ListingColumn> entryColumns(std::vector<ListingColumn> columns)
{
    columns.insert(columns.begin(), dateGroup("Date", "CHE:Date", "day"));
    // The 920 is the date column's width of 900 plus 20, as vendorChecksLayout has 870 for a date
    // of 850; change the two together.
    columns = placed(std::move(columns), 920);
    // Added after placing, so the mark takes no room in the row and stays at the left under the
    // date; placed with the others it would become one more column.
    columns.push_back(plain("", "VOIDCHECK", "@s7", 900));
    return columns;
}

// Long names wrap to further lines instead of being cut; the width is the caller's, as the
// landscape page leaves more room than the portrait one.
ListingColumn paidTo(double width)
{
    ListingColumn c = plain("Paid To", "CHE:PaidTo", "@s70", width);
    c.wrap = true;
    return c;
}

ListingLayout checkBookLayout()
{
    ListingLayout l{.title = "Check Consolidation Report - CheckBook", .jobName = Job, .landscape = true};
    l.columns = entryColumns({plain("Type", "CHE:DisplayItem", "@s15", 1100), plain("Item #", "CHE:CheckNo", "@n010", 850),
                              money("Amount", "CHE:Amount", 1000, RunPicture::Currency, Due),
                              plain("Category", "CHE:Category", "@s20", 1300),
                              plain("Sub Category", "CHE:SubCategory", "@s20", 1300), paidTo(3420)});
    // VOIDCHECK is no field of the table but a value that voidMarked fills in, so it has to be
    // declared here under the same name.
    l.values = {"VOIDCHECK"};
    l.groups = {{"day", "CHE:Date"}};
    totalsUnder(l, {"CHE:Amount"}, "Total Amount:", Landscape);
    legend(l.texts, "totals", VoidNote, 380);
    l.rangeInHeader = true;
    return l;
}

ListingLayout reconciliationLayout()
{
    ListingLayout l{.title = "Check Reconcilation Report", .jobName = Job};
    ListingColumn mark = plain("R", "CHE:Reconciled", "@s1", 250);
    mark.align = Qt::AlignHCenter;
    l.columns = entryColumns({mark, plain("Reconciled", "CHE:RecDate", "@d2", 900),
                              plain("Type", "CHE:DisplayItem", "@s15", 1100), plain("Item #", "CHE:CheckNo", "@n010", 850),
                              money("Amount", "CHE:Amount", 1000, RunPicture::Currency, Due), paidTo(2380)});
    l.values = {"VOIDCHECK"};
    l.groups = {{"day", "CHE:Date"}};
    // The sum is a balance here and not a total paid, because reconciled() gives each amount the
    // sign of its effect on the account.
    totalsUnder(l, {"CHE:Amount"}, "Balance:", Portrait);
    legend(l.texts, "totals", VoidNote, 380);
    l.texts.push_back({.band = "footer", .name = "ReconciledLegend", .text = "R - Reconciled"});
    l.rangeInHeader = true;
    return l;
}

// A void entry prints marked and stays out of the total.
Detail voidMarked(ListingRecord& r)
{
    // The value is set for unvoided entries too: otherwise the mark of an earlier void could
    // remain on the lines after it.
    const bool voided = r.w.CHE.VoidCheck != 0;
    r.values["VOIDCHECK"] = voided ? VoidMark : QString();
    return voided ? Detail::Uncounted : Detail::Counted;
}

// Money out counts up, money in (deposits and the opening balance) down; the
// buffer is never written.
Detail consolidated(ListingRecord& r)
{
    // The result replaces the amount it was worked out from, so this must run just once per record
    // read. A payment of 100 changes the balance by -100 and prints as 100; a deposit of 40 prints
    // as -40, and the two total 60.
    r.w.CHE.Amount = -rules::balanceChange(r.w.CHE);
    return voidMarked(r);
}

// Each line with the sign by which it changes the balance.
Detail reconciled(ListingRecord& r)
{
    // The same payment of 100 and deposit of 40 stay at -100 and 40 here, for a balance of -60.
    r.w.CHE.Amount = rules::balanceChange(r.w.CHE);
    return voidMarked(r);
}

// --- business expenses -----------------------------------------------------------

ListingColumn description(double width)
{
    ListingColumn c = plain("Description", "ACC:Description", "@s250", width);
    c.wrap = true;
    return c;
}

// The b closing the picture leaves a zero number blank, so an expense without a check shows
// nothing in this column.
ListingColumn checkNo()
{
    ListingColumn c = plain("Check #", "ACC:CheckNo", "@n010b", 820);
    c.align = Right;
    return c;
}

// The amount without tax must stay first, as it is the leftmost column and totalsUnder hangs the
// caption from the first entry. If ACC:AmountPaid led, the caption, reaching 2000 to the left,
// would run over the two 950-wide figures before it.
const QStringList ExpenseSums = {"ACC:AmountWOTax", "ACC:AmountTax", "ACC:AmountPaid"};

// The three amounts follow the company's money and tax pictures everywhere.
std::vector<ListingColumn> expenseAmounts()
{
    return {money("W/O Tax", "ACC:AmountWOTax", 950), money("Tax", "ACC:AmountTax", 950, RunPicture::Currency4, Tax5),
            money("Amount", "ACC:AmountPaid", 950)};
}

ListingLayout consolidationLayout()
{
    ListingLayout l{.title = "Business Expense Consolidation Report", .jobName = Job, .landscape = true};
    std::vector<ListingColumn> columns = {dateGroup("Date", "ACC:Date", "day"), description(1900),
                                          plain("Category", "ACC:Category", "@s20", 1150),
                                          plain("Payment Type", "ACC:DisplayPaymentTerms", "@s16", 1100), checkNo(),
                                          plain("Money Order #", "ACC:MoneyOrderNo", "@s20", 1100)};
    for (const ListingColumn& c : expenseAmounts())
        columns.push_back(c);
    l.columns = placed(std::move(columns), 920);
    l.groups = {{"day", "ACC:Date"}};
    totalsUnder(l, ExpenseSums, "Totals:", Landscape);
    l.rangeInHeader = true;
    // A query from the list can select the records in place of dates (see consolidationParams),
    // and the heading should not then show a range that played no part.
    l.rangeOnlyWhenAsked = true;
    return l;
}

ListingLayout byCategoryLayout()
{
    ListingLayout l{.title = "Business Expense Consolidation by Category Report", .jobName = Job, .landscape = true};
    std::vector<ListingColumn> columns = {plain("Category", "ACC:Category", "@s20", 1300, "category"), description(2300),
                                          plain("Payment Type", "ACC:DisplayPaymentTerms", "@s16", 1100), checkNo(),
                                          plain("Money Order #", "ACC:MoneyOrderNo", "@s20", 1150)};
    for (const ListingColumn& c : expenseAmounts())
        columns.push_back(c);
    l.columns = placed(std::move(columns), 1320);
    // The date of each line stands under its category.
    l.columns.push_back(plain("", "ACC:Date", "@d2", 850));
    // The "Category" prefix keeps these sums apart from the run's own, which totalsUnder makes
    // from the same fields with an empty prefix.
    std::vector<ListingTotal> category = sumsUnder(l.columns, ExpenseSums, "Category", false, 100);
    l.groups = {{"category", "ACC:Category", category}};
    totalLine(l.texts, "categoryFooter", "Category Totals:", Landscape);
    // back() is the caption totalLine has just appended, so nothing may be pushed in between; 100
    // sets it level with the sums above, which were given the same height.
    l.texts.back().y = 100;
    l.texts.push_back({.band = "categoryFooter", .name = "categoryFooterClose", .y = 360, .width = Landscape});
    totalsUnder(l, ExpenseSums, "Totals:", Landscape);
    l.rangeInHeader = true;
    l.rangeOnlyWhenAsked = true;
    return l;
}

// Due or paid: a line per date, the expense's lines under it.
ListingLayout byDateLayout(const char* title, const char* dateCaption, const char* dateField, const char* amountCaption,
                           const char* amount)
{
    ListingLayout l{.title = title, .jobName = Job};
    l.columns = placed({dateGroup(dateCaption, dateField, "day"), description(3900),
                        plain("Category", "ACC:Category", "@s20", 1350), money(amountCaption, amount, 1200)},
                       920);
    // dateField both heads the column and breaks the group, so it must also lead the order text
    // given to byDateParams, or one date's expenses would be scattered over several groups.
    l.groups = {{"day", dateField}};
    totalsUnder(l, {amount}, "Total:", Portrait);
    l.rangeInHeader = true;
    return l;
}

// The filter paired with this layout also requires an empty ACC:DatePaid, so an expense already
// paid is left out even when its due date lies in the range.
ListingLayout dueLayout()
{
    return byDateLayout("Business Expenses Due  Report", "Date Due", "ACC:DateDue", "Amount Due", "ACC:AmountDue");
}

ListingLayout paidLayout()
{
    return byDateLayout("Business Expenses Paid  Report", "Date Paid", "ACC:DatePaid", "Amount Paid", "ACC:AmountPaid");
}

ListingParams expenseParams(const char* procedure, const char* progress, const files::KeyDesc* order, const char* filter)
{
    return bookParams(procedure, progress, "Account", data::Account::table(), order, filter);
}

// The list's query in force, else the range asked; a query alone, and the
// run's own range never left in GLO:QBEFilter.
ListingParams consolidationParams(const char* procedure, const files::KeyDesc& order)
{
    ListingParams p = expenseParams(procedure, "Printing Business Expense Consolidation", &order,
                                    "ACC:Date>=Glo:StartDate and Acc:Date<=Glo:EndDate");
    // bookParams turns the query off, so it is switched on afterwards; the date filter stays as
    // the default.
    p.queryFilter = true;
    return p;
}

// One group per date, the dates in order, each date's expenses by their own date.
ListingParams byDateParams(const char* procedure, const char* progress, const char* filter, const char* order)
{
    // No key is passed because orderText does the sorting: of two expenses due on the same day,
    // the one with the earlier ACC:Date prints first.
    ListingParams p = expenseParams(procedure, progress, nullptr, filter);
    p.orderText = order;
    return p;
}

} // namespace

const std::vector<ListingDefinition>& bookListings()
{
    // Built on the first call and shared by later ones, so references to it stay valid while the
    // program runs. Just the two cheque book listings name a record function; the vendor and
    // expense amounts need no change of sign.
    static const std::vector<ListingDefinition> family = {
        {bookParams("Prn:CheckConsolidationVendor", "Printing Vendor Consolidation", "VenFin", data::VenFin::table(),
                    &data::VenFin::DateCheckNo_Key.get(), "VEF:Date >= GLO:StartDate AND VEF:Date <= GLO:EndDate"),
         vendorChecksLayout},
        {bookParams("Prn:CheckConsolidationCheckBook", "Printing Check Book Consolidation", "ChckBook",
                    data::ChckBook::table(), &data::ChckBook::DateCheck_Key.get(),
                    "CHE:Date >= GLO:StartDate AND CHE:Date <= GLO:EndDate"),
         checkBookLayout, nullptr, consolidated},
        {bookParams("Prn:CheckReconcilation", "Printing Check Book Reconcilation", "ChckBook", data::ChckBook::table(),
                    &data::ChckBook::DateCheck_Key.get(), "CHE:Date >= GLO:StartDate AND CHE:Date <= GLO:EndDate"),
         reconciliationLayout, nullptr, reconciled},
        {consolidationParams("Prn:BusinessExpenseConsolidation", data::Account::Date_Key.get()), consolidationLayout},
        {consolidationParams("Prn:BusinessExpenseConsolidationbyCategory", data::Account::Category_Key.get()),
         byCategoryLayout},
        {byDateParams("Prn:BusinessExpenseDue", "Printing Business Expenses Due",
                      "(ACC:DateDue>=Glo:StartDate and Acc:DateDue<=Glo:EndDate) and ~Acc:DatePaid",
                      "+ACC:DateDue,+ACC:Date"),
         dueLayout},
        {byDateParams("Prn:BusinessExpensePaid", "Printing Business Expenses Paid",
                      "ACC:DatePaid>=Glo:StartDate and Acc:DatePaid<=Glo:EndDate", "+ACC:DatePaid,+ACC:Date"),
         paidLayout},
    };
    return family;
}

} // namespace reports
