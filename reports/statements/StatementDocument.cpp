/*
 * Prints customer finance statements and billing statements, for one customer or for all tagged
 * ones, on paper or as a PDF that can go out by e-mail. Each entry function in Prn calls
 * startStatement(), which turns parameters or globals into modes and begins a StatementRun.
 * ready() asks for the period if needed and starts the pass; readNext() loads a customer and its
 * ledger, and printRecord() prints them and may post a finance charge. The shared record w.CUS and
 * the members ledger_ and figures_ carry one customer's data between these steps, so each must be
 * filled before the next uses it. after() takes back charges that were only previewed, clears the
 * tags and starts the e-mail.
 */
#include "reports/statements/StatementDocuments.h"
#include "data/rules/NewRecords.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/documents/DocumentPreparation.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"
#include "shared/email/DocumentMail.h"
#include "shared/email/StatementMail.h"
#include "data/rules/TaxSystem.h"

#include <QPointer>

#include <algorithm>

namespace reports {

namespace {

using namespace reportkit;

// Left to right under their headings: x, width, and whether right-aligned.
struct Column {
    // The name of the heading's control; the words printed are in caption.
    const char* heading;
    const char* caption;
    const char* field;
    double x, width;
    bool right;
    const char* picture;
};
// layout() goes through this table twice, for the headings and for the detail line, so both always
// share the same place and alignment. Columns must not overlap: Paid starts at 4950 and is 950
// wide, ending at 5900, 50 before Due. The last one ends at 7900, the width of the bands.
const Column Columns[] = {
    {"DATESTRING", "Date", "FIN:Date", 0, 850, false, "@d2"},
    {"INVOICENOSTRING", "Invoice #", "FIN:InvoiceNo", 900, 850, false, "@n08b"},
    {"CREDITMEMONOSTRING", "Credit Memo #", "FIN:CreditMemoNo", 1800, 1000, false, "@n08b"},
    {"PAYMENTSTRING", "Payment", "FIN:DisplayPaymentTerms", 2850, 1100, false, "@s15"},
    {"INVOICETOTALSTRING", "Invoice Total", "FIN:InvoiceTotal", 3950, 950, true, "@n-14.2"},
    {"PAIDSTRING", "Paid", "FIN:AmountPaid", 4950, 950, true, "@n-14.2"},
    {"DUESTRING", "Due", "FIN:AmountDue", 5950, 950, true, "@n-14.2"},
    {"BALANCESTRING", "Balance", "BALANCE", 6950, 950, true, "@n-14.2"},
};

// Control names, which must match those used in layout(). prepareCustomer() gives these fields the
// amount picture of the customer's currency.
const char* const MoneyFields[] = {"FIN:InvoiceTotal", "FIN:AmountPaid", "FIN:AmountDue", "BALANCE",
                                   "FINANCECHARGE",    "CUS:CreditLimit", "CUS:CreditLeft"};
// Captions and fields together, so that hiding the credit figures leaves no caption behind.
const char* const CreditLines[] = {"CREDITLIMITSTRING", "CUS:CreditLimit", "CREDITLEFTSTRING", "CUS:CreditLeft"};

Control bold(Control c, double points = 9)
{
    return sized(std::move(c), font(QStringLiteral("Arial"), points, true));
}

// The customers tagged in TagFilePos_ table 1, in customer-number order;
// read once, so that tags set meanwhile wait for the next run.
std::vector<std::string> taggedCustomers(data::Context& w)
{
    // The order is that of text, ignoring case, not of numeric value: "10" comes before "9".
    const std::vector<std::string> tagged = data::tagPositions(w, data::CustomerTags);
    // Each number converted once, not at every comparison of the sort.
    std::vector<std::pair<QString, size_t>> order;
    order.reserve(tagged.size());
    for (size_t i = 0; i < tagged.size(); ++i)
        order.emplace_back(QString::fromStdString(tagged[i]), i);
    // Stable, so numbers that differ only in case keep the order in which the tags were read. The
    // index beside each key leads back to the original string.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    // Returns the strings as they were read and not the converted sort keys, since they are used
    // later to fetch the customer and to clear its tag.
    std::vector<std::string> out;
    out.reserve(order.size());
    for (const auto& [no, i] : order)
        out.push_back(tagged[i]);
    return out;
}

} // namespace

StatementFigures statementFigures(const rules::StatementLedger& ledger, double ratePercent)
{
    StatementFigures f;
    f.previousBalance = ledger.previousBalance;
    // A zero rate or a charge already in the period means that no charge is calculated, so a
    // second statement for the same period does not charge again.
    const bool charged = ratePercent != 0 && !ledger.chargeInPeriod;
    if (charged)
        f.financeCharge = picture::cents(rules::financeCharge(ledger.previousBalance, ratePercent));
    // Posting asks for more than the printed figure does: the previous balance must also be above
    // zero. printRecord() relies on this flag before it writes anything.
    f.chargeDue = charged && ledger.previousBalance > 0;
    // Rounded again after adding, as the ledger's total is a floating-point sum. A total of 120.00
    // with a charge of 1.80 ends at 121.80.
    f.endBalance = picture::cents(ledger.total() + f.financeCharge);
    return f;
}

StatementRun::StatementRun(data::Context& ctx, const QString& procedure, StatementModes modes)
    : ReportProcedure(ctx, procedure), modes_(std::move(modes))
{
    // Reads modes_ and not the parameter modes, which has just been moved from.
    if (modes_.pdf)
        setPdfPath(email::statementPdfPath(ctx.world(), modes_.customerNo));
}

QString StatementRun::progressTitle() const
{
    switch (modes_.kind) {
    case StatementKind::Billing:
    case StatementKind::BillingReverse:
        return QStringLiteral("Printing Customer Bills");
    case StatementKind::FinanceTagged:
        return QStringLiteral("Printing Customers Finance Statement");
    case StatementKind::Finance:
        break;
    }
    return QStringLiteral("Printing Customer Finance Statement");
}

QString StatementRun::primaryName() const
{
    // Must name a file that files() returns for the same mode: the tag file is in that list only
    // for a tagged run.
    return tagged() ? QStringLiteral("TagFilePos_") : QStringLiteral("Customer");
}

QStringList StatementRun::pageNumberControls() const
{
    // These names must match the controls that layout() puts into the page footer.
    return {QStringLiteral("PAGESTRING"), QStringLiteral("REPORTPAGENO"), QStringLiteral("OFSTRING"),
            QStringLiteral("PVPGOFPGSTR")};
}

QString StatementRun::pdfName()
{
    return modes_.pdf ? email::statementPdfPath(ctx().world(), modes_.customerNo) : ReportProcedure::pdfName();
}

void StatementRun::ready()
{
    // Returns after starting the question, because askDates() calls startPass() itself once the
    // answer is there. Going on here would start the pass before the period is known.
    if (modes_.askDates) {
        askDates();
        return;
    }
    startPass();
}

runtime::Task StatementRun::askDates()
{
    // The run can be destroyed while the window is open. The guarded pointer then becomes null,
    // and no member may be touched after the wait until it has been tested.
    QPointer<QObject> self(this);
    const int answer = co_await runtime::call(QStringLiteral("Win:AskforDay"), ctx());
    if (!self)
        co_return;
    // A cancelled period prints nothing, writes nothing and keeps the tags.
    if (answer == platform::RequestCancelled) {
        endAtOnce();
        co_return;
    }
    // The window leaves its answer in the globals. It must be copied before startPass(), since the
    // layout, the ledger and the posting of charges all read the period from modes_.
    modes_.startDate = data::GLO().StartDate;
    modes_.endDate = data::GLO().EndDate;
    startPass();
}

Layout StatementRun::layout()
{
    const bool bill = billing();
    const bool reversed = modes_.kind == StatementKind::BillingReverse;
    Layout l;
    l.title = bill ? QStringLiteral("BillingStatement")
                   : (tagged() ? QStringLiteral("FinanceStatementTagged") : QStringLiteral("FinanceStatement"));
    l.paper = paper::Letter;
    l.font = font(QStringLiteral("Arial"), 8);
    const double headerHeight = bill ? 2550 : 1750;
    // The detail area always ends at 10300, 150 above the page footer. A bill starts it at 2850
    // with a height of 7450, a finance statement at 2050 with 8250.
    l.detailArea = QRectF(300, 300 + headerHeight, 7900, 10300 - 300 - headerHeight);

    Band& h = l.addBand(BandKind::PageHeader, QStringLiteral("header"), {300, 300, 7900, headerHeight});
    // Both helpers capture the address of a member and read it when the field is printed, so the
    // same layout shows new values for each customer. The run must therefore outlive the layout.
    const auto date = [](std::int32_t* d) { return [d] { return QVariant(*d); }; };
    const auto money = [](double* v) { return [v] { return QVariant(*v); }; };
    double y = 0;
    if (bill) {
        h.add(bold(text(QStringLiteral("TITLE"), {5000, 0, 2900, 0}, QStringLiteral("Billing Statement")), 14));
        // The reversed bill swaps the two sides: the letterhead moves right to 3000 and the logo
        // and tax number move to the left edge. It also has no "FROM:" caption.
        const double x = reversed ? 3000 : 600;
        if (!reversed)
            h.add(bold(text(QStringLiteral("FROMSTRING"), {0, 140, 0, 0}, QStringLiteral("FROM:"))));
        addLetterheadFields(h, letterhead_, x, 180, 3400, QStringLiteral("@s50"));
        // Logo and tax number start hidden; prepareCustomer() shows them when the settings call
        // for them.
        h.add(hiddenControl(image(QStringLiteral("LOGO"), {reversed ? 0.0 : 5000.0, 300, 800, 800})));
        h.add(hiddenControl(text(QStringLiteral("TAXNOSTRING"), {reversed ? 0.0 : 5000.0, 1150, 0, 0},
                                 QStringLiteral("Tax #:"))));
        h.add(hiddenControl(field(QStringLiteral("TAXNO"), {reversed ? 500.0 : 5500.0, 1150, 1500, 0},
                                  QStringLiteral("@s20"), [this] { return QVariant(taxNo_); })));
        h.add(bold(text(QStringLiteral("TOSTRING"), {0, 1400, 0, 0}, QStringLiteral("TO:"))));
        y = 1400;
    } else {
        h.add(bold(text(QStringLiteral("TITLE"), {2900, 0, 2100, 0}, QStringLiteral("Finance Statement")), 14));
        Control company = field(QStringLiteral("COMPANYLINE"), {0, 300, 7900, 0}, QStringLiteral("@s120"),
                                [this] { return QVariant(companyLine_); });
        company.align = Qt::AlignHCenter;
        h.add(company);
        y = 600;
    }
    const QString blockNames[] = {"GLO:CustomerCompany",  "GLO:CustomerAddress",         "GLO:CustomerAddress2",
                                  "GLO:CustomerAddress3", "GLO:CustomerCityStateAndZip", "GLO:CustomerName"};
    // Points at the member, which prepareCustomer() overwrites in place for each customer, so the
    // six address fields follow without a new layout.
    const fillin::CustomerBlock* b = &block_;
    for (int i = 0; i < 6; ++i)
        h.add(field(blockNames[i], {600, y + 135 * i, 3500, 0}, QStringLiteral("@s40"), [b, i] {
            // The order must match blockNames, because both are read with the same index.
            const files::Text<40>* lines[] = {&b->company,  &b->address,         &b->address2,
                                              &b->address3, &b->cityStateAndZip, &b->name};
            return QVariant(files::clip(*lines[i]));
        }));

    // The right-hand column of the statement's figures.
    struct Row {
        // Here caption is the control's name and text the printed words, unlike in Column, where
        // caption holds the printed words.
        const char* caption;
        const char* text;
        const char* field;
        // Left empty for the CUS: fields, which belong to the customer record in w.CUS; the other
        // rows bring a function that reads a member of the run.
        ValueSource source;
        const char* picture;
    };
    std::vector<Row> rows;
    // A bill shows its period on one line and a finance statement on two, so the rows below start
    // one step higher on a bill. The cycle must stay the first row, since the dash and the end
    // date are added at the height of that row.
    if (bill)
        rows.push_back({"CYCLESTRING", "Billing Cycle:", "GLO:StartDate", date(&modes_.startDate), "@d2"});
    else {
        rows.push_back({"STARTDATESTRING", "Start Date:", "GLO:StartDate", date(&modes_.startDate), "@d2"});
        rows.push_back({"ENDDATESTRING", "End Date:", "GLO:EndDate", date(&modes_.endDate), "@d2"});
    }
    rows.push_back({"CUSTOMERNOSTRING", "Customer #:", "CUS:CustomerNo", {}, "@s15"});
    rows.push_back({"CREDITLIMITSTRING", "Credit Limit:", "CUS:CreditLimit", {}, "@n-14.2"});
    rows.push_back({"CREDITLEFTSTRING", "Credit Available:", "CUS:CreditLeft", {}, "@n-14.2"});
    rows.push_back({"PREVIOUSBALANCESTRING", "Previous Balance:", "OLDBALANCE",
                    [this] { return QVariant(figures_.previousBalance); }, "@n-14.2"});
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Rows are 135 apart, like the address lines on the left. Previous Balance is the fifth
        // row of a bill, at 1400 + 540 = 1940, and the sixth of a finance statement, at 600 + 675
        // = 1275.
        const double ry = y + 135 * double(i);
        h.add(text(QString::fromLatin1(row.caption), {4700, ry, 0, 0}, QString::fromLatin1(row.text)));
        Control c = field(QString::fromLatin1(row.field), {6000, ry, 1000, 0}, QString::fromLatin1(row.picture),
                          row.source);
        // The picture decides the alignment: numeric ones starting with @n go to the right, dates
        // and the customer number stay left.
        h.add(QLatin1String(row.picture).startsWith(QLatin1String("@n")) ? rightAligned(c) : c);
    }
    if (bill) {
        h.add(text(QStringLiteral("CYCLEDASH"), {6750, y, 0, 0}, QStringLiteral(" - ")));
        h.add(field(QStringLiteral("GLO:EndDate"), {6950, y, 950, 0}, QStringLiteral("@d2"), date(&modes_.endDate)));
    }
    // Measured from the bottom of the header, so the headings stay next to the detail lines for
    // both header heights: 2300 on a bill, 1500 on a finance statement.
    const double headings = headerHeight - 250;
    for (const Column& c : Columns) {
        Control t = bold(text(QString::fromLatin1(c.heading), {c.x, headings, c.width, 0}, QString::fromLatin1(c.caption)));
        h.add(c.right ? rightAligned(t) : t);
    }
    h.add(line(QStringLiteral("HEADERLINE"), {0, headerHeight - 60, 7900, 0}));

    Band& d = l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 7900, 167});
    for (const Column& c : Columns) {
        ValueSource source;
        // The running balance is not a field of the finance record. It is read from balance_,
        // which printRecord() sets before each line.
        if (QLatin1String(c.field) == QLatin1String("BALANCE"))
            source = money(&balance_);
        Control f = field(QString::fromLatin1(c.field), {c.x, 0, c.width, 0}, QString::fromLatin1(c.picture), source);
        d.add(c.right ? rightAligned(f) : f);
    }
    // An empty band as high as a detail line, printed once between the last entry and the footer.
    l.addBand(BandKind::Detail, QStringLiteral("spacer"), {0, 0, 7900, 167});

    // A bill needs the greater height for the line with the payee, which stands at 450.
    Band& f = l.addBand(BandKind::Detail, QStringLiteral("footer"), {0, 0, 7900, bill ? 700.0 : 450.0});
    f.add(line(QStringLiteral("FOOTERLINE"), {0, 20, 7900, 0}));
    f.add(bold(text(QStringLiteral("FINANCECHARGESTRING"), {4700, 100, 0, 0}, QStringLiteral("Finance Charge:"))));
    f.add(rightAligned(field(QStringLiteral("FINANCECHARGE"), {6600, 100, 1300, 0}, QStringLiteral("@n-14.2"),
                             [this] { return QVariant(figures_.financeCharge); })));
    f.add(bold(text(QStringLiteral("BALANCEDUESTRING"), {4700, 250, 0, 0}, QStringLiteral("Balance Due:"))));
    f.add(rightAligned(bold(field(QStringLiteral("ENDBALANCE"), {6600, 250, 1300, 0}, QStringLiteral("@n-14.2"),
                                  [this] { return QVariant(figures_.endBalance); }))));
    if (bill) {
        f.add(bold(text(QStringLiteral("PAYABLESTRING"), {0, 450, 0, 0}, QStringLiteral("Make Checks payable to:"))));
        f.add(field(QStringLiteral("PAYABLETO"), {1900, 450, 3500, 0}, QStringLiteral("@s50"),
                    [this] { return QVariant(letterhead_[0]); }));
    }

    Band& pf = l.addBand(BandKind::PageFooter, QStringLiteral("pageFooter"), {300, 10450, 7900, 200});
    pf.add(text(QStringLiteral("PAGESTRING"), {3400, 0, 0, 0}, QStringLiteral("Page")))
        .add(pageNumber(QStringLiteral("REPORTPAGENO"), {3800, 0, 0, 0}, QStringLiteral("@n3")))
        .add(text(QStringLiteral("OFSTRING"), {4100, 0, 0, 0}, QStringLiteral("of")))
        .add(text(QStringLiteral("PVPGOFPGSTR"), {4300, 0, 0, 0}, PageTotalMark));
    return l;
}

std::vector<files::FileManager*> StatementRun::files(data::Context& w)
{
    // The tag file is added only for a tagged run, the one case in which tags are read and
    // cleared.
    std::vector<files::FileManager*> out = {&w.Access.Customer, &w.Access.Finance, &w.Access.SetRep,
                                            &w.Access.SetUp};
    if (tagged())
        out.push_back(&w.Access.TagFilePos_);
    return out;
}

// The run's start: the customers are taken once, here.
qint64 StatementRun::recordsTotal(data::Context& w)
{
    // A single statement becomes a list of one, so readNext() treats both cases alike. The total
    // is at least 1 even when no customer is tagged.
    customers_ = tagged() ? taggedCustomers(w) : std::vector<std::string>{modes_.customerNo.toStdString()};
    many_ = tagged();
    return std::max<qint64>(qint64(customers_.size()), 1);
}

// One row per customer: its record and its ledger of the period.
ReportProcedure::Read StatementRun::readNext(data::Context& w, QString* error)
{
    for (;;) {
        // any_ is still false here if the list was empty or every tagged customer was gone. That
        // ends the run with a message instead of an empty report.
        if (next_ >= customers_.size()) {
            // No tagged customer is there: the report never opens.
            if (!any_)
                nothingToPrint();
            return Read::End;
        }
        const std::string no = customers_[next_++];
        // Clears the record before setting the key, so that nothing of the previous customer
        // remains in it during the search.
        data::Customer::table().clear(w.CUS);
        w.CUS.CustomerNo = no;
        const bool found = w.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) == files::Level::Benign;
        // A tag whose customer is gone gives no statement; the single
        // statement of an unknown number prints its headings and zeros.
        if (!found) {
            // Clears the number as well. A single statement then prints blank, and the empty
            // number keeps printRecord() from posting a charge to an unknown customer.
            data::Customer::table().clear(w.CUS);
            if (tagged())
                continue;
        }
        // Must be emptied even when the customer is not found; otherwise the ledger would be built
        // from the previous customer's entries.
        entries_.clear();
        if (found) {
            if (rules::readLedgerEntries(w, w.CUS.CustomerNo.str(), entries_) != files::Status::Ok) {
                *error = QString::fromStdString(w.Access.Finance.errorDetail());
                return Read::Error;
            }
            // The running balance depends on the order of the lines. Sorting by date alone with a
            // stable sort keeps entries of the same day in the order in which they were read.
            std::stable_sort(entries_.begin(), entries_.end(), [](const data::Finance& a, const data::Finance& b) {
                return a.Date.value < b.Date.value;
            });
        }
        // The period limits are passed along with all the entries, so that what lies before the
        // start can form the previous balance. An unknown customer has no currency rate and takes
        // 1.0.
        ledger_ = rules::statementLedger(entries_, modes_.startDate, found ? rules::partyRate(w.CUS.CurrencyRate) : 1.0,
                                         modes_.endDate);
        any_ = true;
        return Read::Record;
    }
}

void StatementRun::prepareCustomer(data::Context& w, Report& r)
{
    // Runs again for every customer, on a report whose controls keep their settings from the last
    // one. Settings that can change from customer to customer must therefore be set in both
    // directions.
    const data::SetUp& set = w.SET;
    letterhead_ = letterhead(set, w.SER);
    companyLine_ = files::clip(set.COMPANYNAME) + QLatin1Char(' ') + files::clip(set.PHONENO) + QLatin1Char(' ') +
                   files::clip(set.EMAILADDRESS);
    block_ = fillin::customerBlock(w.CUS, w.SER, set, false);
    emailAddress_ = files::clip(block_.emailAddress);
    makePdf_ = set.MakePDF != 0;
    const TaxCaptions tax = taxCaptions(w.SER, set, w.CUS, QString());
    taxNo_ = tax.taxNo;
    if (billing()) {
        const bool show = w.SER.DISPLAYTAXNO != 0;
        r.setHidden(u"TAXNOSTRING", !show);
        r.setHidden(u"TAXNO", !show);
        const QString logo = files::clip(w.SER.NETWORKPATH);
        const int size = w.SER.LogoSize;
        const bool reversed = modes_.kind == StatementKind::BillingReverse;
        // Size 2, the tall logo, is shown only on the normal bill; any size other than 1, 2 or 3
        // shows none.
        const bool shown = !logo.isEmpty() && (size == 1 || size == 3 || (size == 2 && !reversed));
        r.setHidden(u"LOGO", !shown);
        if (shown) {
            r.setImage(u"LOGO", logo);
            Control& c = r.control(u"LOGO");
            // The layout reserves 800 by 800, which fits size 1 only. On the normal bill the wide
            // logo then moves to 7900 - 2883 = 5017, so that it ends at the right edge.
            c.rect.setSize(size == 2 ? QSizeF(800, 1183) : size == 3 ? QSizeF(2883, 800) : QSizeF(800, 800));
            if (!reversed && size == 3)
                c.rect.moveLeft(7900 - 2883);
        }
        if (rules::taxSystem(set.DisplayTaxType.str()) != rules::TaxSystem::UnitedStates)
            r.setText(u"PAYABLESTRING", QStringLiteral("Make Cheques Payable to:"));
    }

    // Amounts in the customer's money, dates in the company's format.
    const fillin::DocumentPictures pics =
        email::currencyPictures(set, w.CUS.DisplayCurrencyType.qstr(), w.CUS.CurrencySymbol.qstr());
    for (const char* n : MoneyFields)
        r.setPicture(QString::fromLatin1(n), pics.amount());
    // The old and the final balance take the picture for amounts due, not the one used for the
    // columns.
    r.setPicture(u"OLDBALANCE", pics.due());
    r.setPicture(u"ENDBALANCE", pics.due());
    // Without a date format from the settings, the fields keep the @d2 picture given in the
    // layout.
    if (!dateName().isEmpty())
        for (const char* n : {"FIN:Date", "GLO:StartDate", "GLO:EndDate"})
            r.setPicture(QString::fromLatin1(n), dateName());

    // A limit of zero means that no limit is set, so both credit lines disappear with their
    // captions. The flag is passed for every customer, which brings the lines back for the next
    // one that has a limit.
    const bool noLimit = w.CUS.CreditLimit == 0;
    for (const char* n : CreditLines)
        r.setHidden(QString::fromLatin1(n), noLimit);

    // Must come before anything is printed, because the header shows the previous balance and the
    // footer the charge and the end balance from figures_.
    figures_ = statementFigures(ledger_, set.FinanceCharge);
    // A negative end balance is money in the customer's favour, so the caption changes to
    // "Credit:".
    r.setText(u"BALANCEDUESTRING", figures_.endBalance < 0 ? QStringLiteral("Credit:") : QStringLiteral("Balance Due:"));
    r.setText(u"FINANCECHARGESTRING",
              set.FinanceCharge != 0
                  ? "Finance Charge " + picture::format(pics.percent(), set.FinanceCharge).trimmed() + "%:"
                  : QStringLiteral("Finance Charge:"));
}

void StatementRun::printRecord(data::Context& w, Report& r)
{
    prepareCustomer(w, r);
    // Kept because posting a charge works on the shared record. The copy is put back at the end,
    // so that the next steps find the customer as it was printed.
    const data::Customer cus = w.CUS;
    for (const rules::StatementLine& line : ledger_.lines) {
        // The detail fields read the shared finance record, so each ledger line is copied there
        // before its line is printed.
        w.FIN = line.fin;
        // The ledger counts its lines from the start of the period. With a previous balance of
        // 100.00 and a period balance of 40.00, the line shows 140.00.
        balance_ = picture::cents(ledger_.previousBalance + line.periodBalance);
        r.print(u"detail");
    }
    r.print(u"spacer");
    r.print(u"footer");
    // Posting follows the printing, so the footer shows the charge that was calculated. A PDF run
    // writes no charge, and neither does a statement without a customer number.
    if (figures_.chargeDue && !modes_.pdf && !cus.CustomerNo.str().empty()) {
        const rules::FinanceChargeResult c =
            rules::postFinanceCharge(w, cus.CustomerNo.str(), modes_.startDate, w.SET.FinanceCharge, runDate());
        // The record numbers are kept so that after() can remove exactly the charges this run has
        // added. A failed posting is reported, but the run goes on to the next customer.
        if (c.posted)
            posted_.push_back(c.recordNo);
        else if (!c && c.file)
            c.file->report(c.status);
    }
    w.CUS = cus;
    if (many_)
        r.endPageGroup(true);
}

void StatementRun::clearTags()
{
    // Clears the tags of the customers taken at the start and no others, so tags set while the
    // report ran stay for the next run.
    data::Context& c = ctx();
    if (customers_.empty())
        return;
    data::STREAMTAGPOS_(c);
    for (const std::string& no : customers_)
        data::CLRTAGPOS_(c, data::CustomerTags, no);
    data::FLUSHTAGPOS_(c);
}

void StatementRun::after(int response)
{
    data::Context& c = ctx();
    // Shown and closed without printing: this run's charges come out again,
    // each with its balance change; a printed or cancelled run keeps them.
    if (response != 1 && previewer()) {
        // A failed removal is reported and the loop goes on with the remaining charges. Emptying
        // the list afterwards prevents a second removal.
        for (std::int32_t n : posted_)
            if (const files::PostResult e = rules::removeFinanceCharge(c, n); !e && e.file)
                e.file->report(e.status);
        posted_.clear();
    }
    // Does not depend on the response: a tagged run that was only previewed clears its tags as
    // well.
    if (tagged())
        clearTags();
    // An e-mail follows only a single PDF run that was accepted and written without error, with
    // PDF making switched on in the settings. Batch runs are left out.
    if (modes_.pdf && !modes_.batch && response == 1 && outputError().isEmpty() && makePdf_) {
        platform::Parameters p;
        p.insert(QStringLiteral("CustomerNo"), modes_.customerNo);
        p.insert(QStringLiteral("File"), pdfName());
        p.insert(QStringLiteral("EmailAddress"), emailAddress_);
        p.insert(QStringLiteral("StartDate"), modes_.startDate);
        p.insert(QStringLiteral("EndDate"), modes_.endDate);
        // The address is handed over twice, in the parameters and in the global.
        data::GLO().CustomerEmailAddress = emailAddress_.toStdString();
        startDocumentEmail(*this, QStringLiteral("WIN:EMAILFINANCESTATEMENT"), p, pdfName());
    }
}

namespace {

QWidget* startStatement(platform::ThreadContext& base, const platform::Parameters& p, StatementKind kind,
                        const QString& procedure)
{
    data::Context& ctx = data::dataContext(base);
    data::Globals& g = data::GLO();
    StatementModes m;
    m.kind = kind;
    // Parameters are read for the single finance statement alone; the other kinds keep the default
    // modes. A parameter that is present wins over the global of the same name.
    if (kind == StatementKind::Finance) {
        m.customerNo =
            files::clip(p.contains(QStringLiteral("CustomerNo")) ? p.value(QStringLiteral("CustomerNo")).toString()
                                                                 : g.CustomerNo.qstr());
        const QString send = QStringLiteral("SendEmail");
        // The prompt follows the request: an e-mail start brings its
        // period, a print that SetRep forces into a PDF still asks.
        const bool emailRequest = (p.contains(send) ? p.value(send).toInt() : int(g.SendEmail)) == 1;
        m.pdf = pdfModeAtStart(ctx, p);
        m.batch = (p.contains(QStringLiteral("ThreadNo")) ? p.value(QStringLiteral("ThreadNo")).toInt()
                                                          : int(g.ThreadNo)) == 1;
        m.askDates = !emailRequest;
        // For a run that asks for its dates, these are only starting values; askDates() replaces
        // them.
        m.startDate = p.contains(QStringLiteral("StartDate")) ? p.value(QStringLiteral("StartDate")).toInt()
                                                              : g.StartDate.value;
        m.endDate =
            p.contains(QStringLiteral("EndDate")) ? p.value(QStringLiteral("EndDate")).toInt() : g.EndDate.value;
    }
    // The run is created here but not deleted here; from begin() on, its lifetime is a matter for
    // the report procedure itself.
    return (new StatementRun(ctx, procedure, std::move(m)))->begin();
}

} // namespace

void registerStatementDocuments(runtime::Runtime& rt)
{
    // The names must stay the same as those the entry functions pass on to startStatement(), so
    // that a run carries the name it was started under.
    rt.registerProcedure(QStringLiteral("Prn:CustomerBilling"), Prn::CustomerBilling);
    rt.registerProcedure(QStringLiteral("Prn:CustomerBillingReverse"), Prn::CustomerBillingReverse);
    rt.registerProcedure(QStringLiteral("Prn:CustomerFinanceStatement"), Prn::CustomerFinanceStatement);
    rt.registerProcedure(QStringLiteral("Prn:CustomerFinanceStatementTagged"), Prn::CustomerFinanceStatementTagged);
    rt.registerProcedure(QStringLiteral("Win:ProcessTaggedFinance"), Win::ProcessTaggedFinance);
}

} // namespace reports

namespace Prn {

// The parameters are passed on, but startStatement() reads them only for the single finance
// statement, so they have no effect on a bill.
QWidget* CustomerBilling(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startStatement(ctx, p, reports::StatementKind::Billing, QStringLiteral("Prn:CustomerBilling"));
}

QWidget* CustomerBillingReverse(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startStatement(ctx, p, reports::StatementKind::BillingReverse,
                                   QStringLiteral("Prn:CustomerBillingReverse"));
}

// The one entry whose parameters count: customer number, period, e-mail request and thread number
// are taken from them, or from the globals where they are missing.
QWidget* CustomerFinanceStatement(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startStatement(ctx, p, reports::StatementKind::Finance,
                                   QStringLiteral("Prn:CustomerFinanceStatement"));
}

// Takes its customers from the tags and not from the parameters.
QWidget* CustomerFinanceStatementTagged(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startStatement(ctx, p, reports::StatementKind::FinanceTagged,
                                   QStringLiteral("Prn:CustomerFinanceStatementTagged"));
}

} // namespace Prn
