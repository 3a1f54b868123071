#include "reports/sales/MoneyListings.h"

#include "data/dictionary/Books.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/report/Report.h"
#include "reports/framework/ListingColumns.h"
#include "data/rules/SalesConsolidation.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace reports {

namespace {

using namespace columns;
using rules::Receipt;
using rules::TaxSystem;

// --- the block of figures --------------------------------------------------------

// Five columns of a caption and its amount.
struct BlockColumn {
    double captionX, captionWidth, amountX;
};
constexpr BlockColumn BlockColumns[] = {
    {0, 1250, 1300}, {2250, 800, 3100}, {4050, 900, 5000}, {5950, 900, 6900}, {7850, 1000, 8900}};
constexpr double AmountWidth = 850;
constexpr double Row = 170;

// One figure of the block: the run value it sums, its column and row, its
// captions in a day or month block and in the totals band.
struct Figure {
    const char* value;
    int column;
    int row;
    const char* caption;
    const char* totalsCaption = nullptr; // null: the block's
    int tax = 0;
};

// The state tax, the second tax and the city tax are captioned by the tax tables below.
const Figure Figures[] = {
    {"COST", 0, 0, "Cost:"},
    {"PRICE", 0, 1, "Price:"},
    {"DISCOUNTSUBTOTAL", 0, 2, "\u00b9SubTotal:"},
    {"TOTAL", 0, 3, "Total Invoices:"},
    {"PROFIT", 0, 5, "Profit:"},
    {"BUSINESSEXPENSE", 0, 6, "Business Expenses:"},
    {"TOTALRECEIPTS", 0, 7, "Total Receipts:"},
    {"STATETAX", 1, 0, "State Tax:", nullptr, 1},
    {"GSTTAX", 1, 1, "GST:", nullptr, 2},
    {"CITYTAX", 1, 2, "City Tax:", nullptr, 3},
    {"LABOR", 2, 0, "Labor:"},
    {"SHIPPING", 2, 1, "Shipping:"},
    {"COD", 2, 2, "COD:"},
    {"CREDITMEMOBALANCE", 2, 3, "Credit Memos:"},
    {"CATIBALANCE", 2, 4, "CREDIT:"},
    {"AMEXBALANCE", 3, 0, "AMEX:"},
    {"CASHBALANCE", 3, 1, "Cash:"},
    {"CHECKBALANCE", 3, 2, "Checks:"},
    {"CCBALANCE", 3, 3, "Credit Cards:"},
    {"DEBITBALANCE", 3, 4, "Debit Card:"},
    {"DINERSBALANCE", 3, 5, "Diners", "Diners:"},
    {"DISCOVERBALANCE", 3, 6, "Discover:"},
    {"MASTERCARDBALANCE", 3, 7, "MasterCard:"},
    {"MONEYORDERBALANCE", 3, 8, "Money Orders:", "Money Orders"},
    {"ONACCOUNTBALANCE", 4, 0, "OnAccount:"},
    {"PAYPALBALANCE", 4, 1, "PayPal:"},
    {"VISABALANCE", 4, 2, "Visa:"},
    {"WTBALANCE", 4, 3, "Wire Transfers:"},
};

// The run value each receipt bucket feeds.
const char* bucketValue(Receipt r)
{
    switch (r) {
    case Receipt::Check: return "CHECKBALANCE";
    case Receipt::OnAccount: return "ONACCOUNTBALANCE";
    case Receipt::Amex: return "AMEXBALANCE";
    case Receipt::Debit: return "DEBITBALANCE";
    case Receipt::Diners: return "DINERSBALANCE";
    case Receipt::Discover: return "DISCOVERBALANCE";
    case Receipt::MasterCard: return "MASTERCARDBALANCE";
    case Receipt::Visa: return "VISABALANCE";
    case Receipt::MoneyOrder: return "MONEYORDERBALANCE";
    case Receipt::Cash: return "CASHBALANCE";
    case Receipt::PayPal: return "PAYPALBALANCE";
    case Receipt::CreditCard: return "CCBALANCE";
    case Receipt::WireTransfer: return "WTBALANCE";
    case Receipt::CustomerCredit: return "CATIBALANCE";
    case Receipt::CreditMemo: return "CREDITMEMOBALANCE";
    case Receipt::None: break;
    }
    return nullptr;
}

// The tax rows of the block and of the totals band by tax system; a row
// without a caption does not print.
TaxCaptionTable blockTaxes(const char* graduatedUs)
{
    return {
        {TaxSystem::Other, -1, {"State Tax:", "", ""}},
        {TaxSystem::CanadianGstPst, -1, {"PST:", "GST:", ""}},
        {TaxSystem::European, -1, {"VAT:", "", ""}},
        {TaxSystem::UnitedStates, 1, {graduatedUs, "", ""}},
        {TaxSystem::UnitedStates, 0, {"State Tax:", "County Tax:", "City Tax:"}},
        {TaxSystem::International, -1, {"GST:", "", ""}},
        {TaxSystem::Australia, -1, {"GST:", "", ""}},
        {TaxSystem::CanadianHst, -1, {"HST:", "", ""}},
    };
}

const TaxCaptionTable& dailyBlockTaxes()
{
    static const TaxCaptionTable t = blockTaxes("TAX:");
    return t;
}

const TaxCaptionTable& monthlyBlockTaxes()
{
    static const TaxCaptionTable t = blockTaxes("Tax:");
    return t;
}

// The totals band's renamed state tax carries no colon; a graduated tax keeps its caption there.
const TaxCaptionTable& totalsTaxes()
{
    static const TaxCaptionTable t = {
        {TaxSystem::Other, -1, {"State Tax:", "", ""}},
        {TaxSystem::CanadianGstPst, -1, {"PST", "GST:", ""}},
        {TaxSystem::European, -1, {"VAT", "", ""}},
        {TaxSystem::UnitedStates, 1, {"State Tax:", "", ""}},
        {TaxSystem::UnitedStates, 0, {"State Tax:", "County Tax:", "City Tax:"}},
        {TaxSystem::International, -1, {"GST", "", ""}},
        {TaxSystem::Australia, -1, {"GST", "", ""}},
        {TaxSystem::CanadianHst, -1, {"HST", "", ""}},
    };
    return t;
}

enum class Kind { Daily, Monthly, Annual };

// The block's figures in a band, from y: named `prefix` + value (the totals:
// value + "2"), summing the run value over the band's group or the run.
std::vector<ListingTotal> blockFigures(const QString& prefix, const QString& suffix, double y, bool totals,
                                       Kind kind)
{
    std::vector<ListingTotal> out;
    for (const Figure& f : Figures) {
        const BlockColumn& c = BlockColumns[f.column];
        QString caption = QString::fromUtf8(totals && f.totalsCaption ? f.totalsCaption : f.caption);
        if (kind == Kind::Monthly && QLatin1String(f.value) == QLatin1String("TOTAL"))
            caption = QStringLiteral("Total:");
        ListingTotal t{.name = prefix + QLatin1String(f.value) + suffix,
                       .caption = caption,
                       .captionX = c.captionX,
                       .captionWidth = c.captionWidth,
                       .sumOf = QLatin1String(f.value),
                       .picture = Money,
                       .x = c.amountX,
                       .width = AmountWidth,
                       .align = Right,
                       .tax = f.tax,
                       .runPicture = RunPicture::Currency,
                       .y = y + f.row * Row};
        if (f.tax != 0)
            t.taxCaptions = totals ? &totalsTaxes() : kind == Kind::Monthly ? &monthlyBlockTaxes() : &dailyBlockTaxes();
        out.push_back(t);
    }
    return out;
}

// The note beside the profit, in the second and third columns.
void profitNote(std::vector<ListingText>& texts, const QString& band, const QString& name, double y)
{
    texts.push_back({.band = band,
                     .name = name,
                     .text = "- (Difference between Subtotal and Cost)",
                     .x = BlockColumns[1].captionX,
                     .y = y + 5 * Row});
}

// The headings over the block's columns, between two rules.
void headings(std::vector<ListingText>& texts, const QString& band, double y, bool monthAndYear)
{
    texts.push_back({.band = band, .name = band + "Rule", .y = 20, .width = Landscape});
    if (monthAndYear)
        texts.push_back({.band = band, .name = band + "MonthAndYear", .text = "Month and Year", .y = y});
    struct Heading {
        const char* text;
        int first, last;
    };
    const Heading hs[] = {{"Totals", 0, 0}, {"Taxes", 1, 1}, {"Misc/Credits", 2, 2}, {"Receipts", 3, 4}};
    for (const Heading& h : hs) {
        const double x = BlockColumns[h.first].captionX;
        // "Month and Year" stands left of the first column's heading.
        const double from = monthAndYear && h.first == 0 ? 1300 : x;
        texts.push_back({.band = band,
                         .name = band + QLatin1String(h.text),
                         .text = h.text,
                         .x = from,
                         .y = y,
                         .width = BlockColumns[h.last].amountX + AmountWidth - from,
                         .align = Qt::AlignHCenter});
    }
    texts.push_back({.band = band, .name = band + "Rule2", .y = y + 200, .width = Landscape});
}

// Every run value the detail carries, silently: the lines are the block's.
std::vector<ListingColumn> figureColumns()
{
    std::vector<ListingColumn> out;
    for (const Figure& f : Figures)
        out.push_back(money("", f.value));
    return out;
}

QStringList runValues()
{
    QStringList out{"MONTHANDYEAR"};
    for (const Figure& f : Figures)
        out << QLatin1String(f.value);
    return out;
}

// Checks become cheques outside the United States; under VAT the day's
// shipping is its deliveries.
std::vector<TaxWording> wordings(const QString& block, bool totals)
{
    std::vector<TaxWording> out;
    for (TaxSystem s : {TaxSystem::CanadianGstPst, TaxSystem::European, TaxSystem::International, TaxSystem::Australia,
                        TaxSystem::CanadianHst}) {
        out.push_back({s, block + "CHECKBALANCECaption", "Cheques:"});
        if (totals)
            out.push_back({s, "CHECKBALANCE2Caption", "Cheques:"});
    }
    out.push_back({TaxSystem::European, block + "SHIPPINGCaption", "Deliveries:"});
    return out;
}

void totalsBand(ListingLayout& l, const char* caption)
{
    l.texts.push_back({.band = "totals", .name = "TotalsRule", .y = 20, .width = Landscape});
    l.texts.push_back({.band = "totals",
                       .name = "TotalsCaption",
                       .text = caption,
                       .y = 60,
                       .width = Landscape,
                       .align = Qt::AlignHCenter});
    l.texts.push_back({.band = "totals", .name = "TotalsRule2", .y = 260, .width = Landscape});
    l.totals = blockFigures({}, QStringLiteral("2"), 320, true, Kind::Daily);
    profitNote(l.texts, "totals", "TotalsProfitNote", 320);
}

ListingLayout consolidation(const char* title, const char* job, Kind kind)
{
    ListingLayout l{.title = title, .jobName = job, .landscape = true, .lineHeight = Row};
    l.columns = figureColumns();
    l.values = runValues();
    l.otherTaxCaption = "State Tax:";
    l.texts.push_back({.band = "footer", .name = "SubTotalNote", .text = "\u00b9 Amount due after discount applied (if any)."});
    l.rangeInHeader = kind != Kind::Monthly;
    return l;
}

ListingLayout dailyLayout()
{
    ListingLayout l = consolidation("Daily Sales Consolidation Report", "DailySalesConsolidationReport", Kind::Daily);
    l.columns.push_back({.field = "FIN:Date", .picture = "@d2", .x = 550, .width = 1100, .group = "day", .y = 60});
    l.texts.push_back({.band = "dayHeader", .name = "DayDateCaption", .text = "Date:", .y = 60});
    headings(l.texts, "dayHeader", 250, false);
    l.groups = {{"day", "FIN:Date", blockFigures("Day", {}, 40, false, Kind::Daily)}};
    profitNote(l.texts, "dayFooter", "DayProfitNote", 40);
    totalsBand(l, "- Totals");
    l.wordings = wordings("Day", true);
    return l;
}

ListingLayout annualLayout()
{
    ListingLayout l = consolidation("Annual Sales Consolidation Report", "AnnualSalesConsolidationReport", Kind::Annual);
    l.titleRange = TitleRange::Years;
    headings(l.texts, "yearHeader", 60, true);
    l.columns.push_back({.field = "MONTHANDYEAR", .picture = "@s15", .width = 1600, .y = 40, .band = "monthFooter"});
    l.groups = {{"year", "FIN:Year"}, {"month", "FIN:Month", blockFigures("Month", {}, 240, false, Kind::Annual)}};
    profitNote(l.texts, "monthFooter", "MonthProfitNote", 240);
    totalsBand(l, "- Yearly Totals ");
    l.wordings = wordings("Month", true);
    return l;
}

ListingLayout monthlyLayout()
{
    ListingLayout l = consolidation(" Sales Consolidation Report -", "SalesConsolidationReport", Kind::Monthly);
    headings(l.texts, "monthHeader", 60, false);
    l.groups = {{"month", "FIN:Month", blockFigures("Month", {}, 40, false, Kind::Monthly)}};
    profitNote(l.texts, "monthFooter", "MonthProfitNote", 40);
    l.wordings = wordings("Month", false);
    return l;
}

// --- a record's share ----------------------------------------------------------

// Numbers seen, in blocks of bits: the numbers of a run's invoices are given
// out in sequence and fill few blocks, which stay in the cache where a hash
// of every number would not.
class NumbersSeen {
public:
    // Whether it was not seen before.
    bool insert(qint32 n)
    {
        Block& b = blocks_[n >> 9];
        const unsigned bit = unsigned(n) & 511;
        const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
        std::uint64_t& word = b[bit >> 6];
        if (word & mask)
            return false;
        word |= mask;
        return true;
    }

private:
    using Block = std::array<std::uint64_t, 8>;
    std::unordered_map<qint32, Block> blocks_;
};

// What a run keeps from record to record, edited where it lies: a copy
// taken out and stored back would copy the whole set at every invoice.
struct Consolidating {
    NumbersSeen counted; // an invoice counts once however many of its records are flagged
    std::optional<qint64> month; // the month whose expenses are in
    rules::ReceiptKinds kinds;
    // The company's tax system, worked out again only when its setting changes.
    std::string taxType;
    std::optional<TaxSystem> tax;
};

// The run values a record sets, in this order.
enum Share { Cost, Price, Subtotal, Total, Profit, StateTax, SecondTax, CityTax, Labor, Shipping, Cod, Expenses,
             Receipts, Shares };
constexpr std::array<const char*, Shares> ShareNames = {
    "COST", "PRICE", "DISCOUNTSUBTOTAL", "TOTAL", "PROFIT", "STATETAX", "GSTTAX", "CITYTAX",
    "LABOR", "SHIPPING", "COD", "BUSINESSEXPENSE", "TOTALRECEIPTS"};
constexpr int Buckets = int(Receipt::CreditMemo) - int(Receipt::Check) + 1;
constexpr std::array<const char*, 2> KeptNames = {"_CONSOLIDATING", "MONTHANDYEAR"};

const std::array<const char*, Buckets>& bucketNames()
{
    static const std::array<const char*, Buckets> names = [] {
        std::array<const char*, Buckets> out{};
        for (int b = 0; b < Buckets; ++b)
            out[size_t(b)] = bucketValue(Receipt(int(Receipt::Check) + b));
        return out;
    }();
    return names;
}

Detail consolidated(ListingRecord& r)
{
    data::Finance& fin = r.w.FIN;
    ListingValues& v = r.values;
    QVariant* const* share = v.entries(ShareNames);
    QVariant* const* bucket = v.entries(bucketNames());
    QVariant* const* kept = v.entries(KeptNames);
    if (!kept[0]->isValid())
        *kept[0] = QVariant::fromValue(Consolidating());
    Consolidating& run = *static_cast<Consolidating*>(kept[0]->data());
    if (const std::string& taxType = r.w.SET.DisplayTaxType.str(); !run.tax || run.taxType != taxType) {
        run.taxType = taxType;
        run.tax = rules::taxSystem(taxType);
    }
    const bool us = *run.tax == TaxSystem::UnitedStates;

    rules::InvoiceShare inv;
    if (fin.CheckInvoice != 0 && fin.InvoiceNo != 0 && r.w.INV.InvoiceNo == fin.InvoiceNo) {
        if (run.counted.insert(fin.InvoiceNo))
            inv = rules::invoiceShare(r.w.INV, us);
    }
    // Set in place: from the first line on, each figure holds a number.
    share[Cost]->setValue(inv.cost);
    share[Price]->setValue(inv.price);
    share[Subtotal]->setValue(inv.subtotal);
    share[Total]->setValue(inv.total);
    share[Profit]->setValue(inv.profit);
    share[StateTax]->setValue(inv.stateTax);
    share[SecondTax]->setValue(inv.secondTax);
    share[CityTax]->setValue(inv.cityTax);
    share[Labor]->setValue(inv.labor);
    share[Shipping]->setValue(inv.shipping);
    share[Cod]->setValue(inv.cod);

    // A month's expenses come with its first record, the year taken with the
    // month; so does its label (a month number out of range keeps the last one's).
    const qint64 month = qint64(fin.Year) * 12 + fin.Month;
    double expenses = 0;
    if (run.month != month) {
        run.month = month;
        if (const files::Status st = rules::monthExpenses(r.w.connection(), fin.Year, fin.Month, expenses);
            st != files::Status::Ok)
            r.failure = statusText(st);
        if (const QString name = picture::monthName(fin.Month); !name.isEmpty())
            *kept[1] = name + QLatin1Char(' ') + QString::number(fin.Year);
    }
    share[Expenses]->setValue(expenses);

    const rules::ReceiptShare receipt =
        run.kinds.share(fin.DisplayPaymentTerms.str(), fin.CreditMemoNo, fin.AmountPaid, fin.AmountDue);
    for (int b = 0; b < Buckets; ++b)
        bucket[b]->setValue(Receipt(int(Receipt::Check) + b) == receipt.bucket ? receipt.value : 0.0);
    share[Receipts]->setValue(receipt.receipts);
    return Detail::Silent;
}

QString dateOf(const ListingRecord& r, std::int32_t day)
{
    return picture::format(r.dateName.isEmpty() ? QStringLiteral("@d2") : r.dateName, double(day)).trimmed();
}

void openDaily(const ListingRecord& r, reportkit::Report& report)
{
    report.setText(u"TotalsCaption",
                   dateOf(r, r.startDate) + " Thru " + dateOf(r, r.endDate) + QStringLiteral(" - Daily Totals"));
}

void openAnnual(const ListingRecord& r, reportkit::Report& report)
{
    const int first = picture::year(r.startDate), last = picture::year(r.endDate);
    const QString years =
        first < last ? QStringLiteral("%1 thru %2").arg(first).arg(last) : QString::number(first);
    report.setText(u"TotalsCaption", years + QStringLiteral(" - Totals"));
}

// The month of the first record, the year of the date asked; an empty run
// names none.
void openMonthly(const ListingRecord& r, reportkit::Report& report)
{
    if (!r.withRecord)
        return;
    report.setText(u"Title", QStringLiteral(" Sales Consolidation Report - %1 %2")
                                 .arg(picture::monthName(r.w.FIN.Month))
                                 .arg(picture::year(r.startDate), 4, 10, QLatin1Char('0')));
}

ListingParams consolidationParams(const char* procedure, const char* progress, const files::KeyDesc& order,
                                  const char* filter)
{
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"Account", "Finance", "Invoice", "SetRep", "SetUp"},
            .primary = &data::Finance::table(),
            .order = &order,
            .primaryName = "Finance",
            .queryFilter = false,
            .defaultFilter = filter,
            .dateRange = true,
            .lookups = {{&data::Invoice::table(),
                         &data::Invoice::InvoiceNo_Key.get(),
                         {{"INV:InvoiceNo", "FIN:InvoiceNo"}}}}};
}

// What consolidated() and the titles read; the invoice's figures as invoiceShare takes them.
const QStringList ConsolidationReads = {
    "FIN:CheckInvoice", "FIN:InvoiceNo",     "FIN:Year",          "FIN:Month",     "FIN:DisplayPaymentTerms",
    "FIN:CreditMemoNo", "FIN:AmountPaid",    "FIN:AmountDue",     "INV:InvoiceNo", "INV:VoidInvoice",
    "INV:COST",         "INV:RETAIL",        "INV:TOTALDISCOUNT", "INV:TotalDue",  "INV:Tax",
    "INV:COUNTYTAX",    "INV:GST",           "INV:CITYTAX",       "INV:LABOR",     "INV:SHIPPING",
    "INV:COD"};

} // namespace

const std::vector<ListingDefinition>& consolidations()
{
    static const std::vector<ListingDefinition> family = [] {
        ListingParams annual = consolidationParams("Prn:ConsolidationAnnualSale", "Printing Annual Sales Consolidation",
                                                   data::Finance::YearMonth_Key.get(),
                                                   "Fin:Date>=Glo:StartDate and Fin:Date<=Glo:EndDate");
        annual.promptRole = "Annual";
        // The month's records through the year-and-month key, which seeks the
        // month asked instead of walking every date of the books; the records
        // print nothing of their own, so their order within it shows nowhere.
        ListingParams monthly = consolidationParams(
            "Prn:ConsolidationMonthlySale", "Printing Monthly Sales Consolidation", data::Finance::YearMonth_Key.get(),
            "Fin:Year=Year(Glo:StartDate) and Fin:Month=Month(Glo:StartDate)");
        monthly.promptRole = "MonthandYear";
        monthly.range = {"YEAR(GLO:StartDate)", "MONTH(GLO:StartDate)"};
        return std::vector<ListingDefinition>{
            {consolidationParams("Prn:ConsolidationDailySale", "Printing Daily Sales Consolidation",
                                 data::Finance::Date_Key.get(), "FIN:Date >= GLO:StartDate AND FIN:Date <= GLO:EndDate"),
             dailyLayout, nullptr, consolidated, openDaily, ConsolidationReads},
            {annual, annualLayout, nullptr, consolidated, openAnnual, ConsolidationReads},
            {monthly, monthlyLayout, nullptr, consolidated, openMonthly, ConsolidationReads},
        };
    }();
    return family;
}

} // namespace reports
