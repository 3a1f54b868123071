/*
 * Runs the printed listings of invoices, credit memos and purchase orders against a small set of
 * books and checks which lines, captions and totals reach the page. A test builds a Books, writes
 * the company's tax settings, inserts its documents through the access layer and then runs a
 * listing by its procedure name. What comes back is a list of preview pages, read by control name;
 * one test prints to PDF instead and reads the text. The company row, the global query, the
 * preview switch and the customer tags are shared state which a run reads or changes, so tests set
 * them before the run they matter to.
 */
#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "reports/framework/ColumnListing.h"
#include "reports/listings/DocumentListings.h"
#include "shared/prompts/Prompts.h"
#include "data/rules/Recurring.h"
#include "tests/reports/ReportTestSupport.h"

#include <QApplication>

using namespace report_tests;
using files::Level;

namespace {

// Dates are plain day counts, so Today - 30 is thirty days back and 0 stands for no date. The
// value is fixed because it ends up printed on pages that are compared with stored traces.
constexpr std::int32_t Today = 81000;

// Invoices, credit memos and orders of every kind, dated today: plain, quote,
// void, void quote, paid, a draft that no listing may show.
struct Books : Program {
    // The preview switch is on from the start because most tests read preview pages; a test that
    // wants a direct print must turn it off after building its Books. The query is emptied so that
    // one left by an earlier test cannot narrow a listing.
    Books()
    {
        routines::registerPrompts(runtime::Runtime::get());
        setRep();
        data::GLO().PrintPreview = 1;
        data::GLO().QBEFilter = "";
    }

    // Inserts an open invoice of customer C1, neither quote nor void, after letting the caller
    // alter it. TotalDue and AmountOwed are set here and not worked out from the other amounts, so
    // a caller who changes one of them must set the other as well where its test depends on it.
    // The insert is asserted, which ends only this helper: the calling test goes on after a
    // failure.
    void invoice(int no, const std::function<void(data::Invoice&)>& change = {})
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        data::Invoice::table().clear(ctx.INV);
        data::Invoice& i = ctx.INV;
        i.InvoiceNo = no;
        i.CustomerNo = "C1";
        i.CUSTOMER = "Ann Smith";
        i.LName = "Smith";
        i.FName = "Ann";
        i.Date = Today;
        i.SalesmanNo = "S1";
        i.COST = 5;
        i.RETAIL = 12;
        i.TOTALDISCOUNT = 10;
        i.LABOR = 2;
        i.SHIPPING = 3;
        i.SHIPPINGTAX = 0.2;
        i.Tax = 1;
        i.GST = 0.5;
        i.COUNTYTAX = 0.25;
        i.CITYTAX = 0.1;
        i.TotalDue = 16.05;
        i.AmountOwed = 16.05;
        i.PAYMENTTERMS = "A";
        // The oldest shipping date the thirty-day listings still print, so a default invoice
        // appears in them and one day earlier drops it.
        i.ShippingDate = Today - 30;
        i.SHIPPINGTRACKINGNO = QStringLiteral("T%1").arg(no).toStdString();
        // Runs after all the defaults and before the insert, so the caller's values win and are
        // the ones stored.
        if (change)
            change(i);
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign) << no;
    }

    // The void flag and the void date are set together, so a memo is either voided today or has
    // neither. The county tax (0.3) and the GST (0.4) differ on purpose of telling them apart,
    // since both can print in the same column.
    void credit(int no, bool voided)
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Credit.open(), Level::Benign);
        data::Credit::table().clear(ctx.CRE);
        data::Credit& c = ctx.CRE;
        c.CreditMemoNo = no;
        c.CustomerNo = "C1";
        c.Date = Today;
        c.SalesmanNo = "S1";
        c.COST = 4;
        c.TOTALDISCOUNT = 8;
        c.TAX = 0.8;
        c.GST = 0.4;
        c.COUNTYTAX = 0.3;
        c.TotalDue = 9.2;
        c.VoidCreditMemo = voided;
        c.VOIDDATE = voided ? Today : 0;
        ASSERT_EQ(ctx.Access.Credit.insert(), Level::Benign) << no;
    }

    // Due and owed are separate arguments so that a paid order can be made: mixed() passes 5 due
    // and 0 owed for order 3, which keeps it out of the unpaid listing while its 5 still counts in
    // the order total.
    void order(int no, const char* job, double due, bool voided, double owed)
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.PurOrder.open(), Level::Benign);
        data::PurOrder::table().clear(ctx.PUR);
        data::PurOrder& o = ctx.PUR;
        o.POrderNo = no;
        o.JobOrderNo = job;
        o.Date = Today;
        o.Vendor = "Acme Supply";
        o.AccountNo = "AC-7";
        o.SalesmanNo = "S1";
        o.SHIPPING = 1;
        o.TAX = 0.6;
        o.GST = 0.3;
        o.COUNTYTAX = 0.2;
        o.TOTALDUE = due;
        o.AmountOwed = owed;
        o.VoidPurchaseOrder = voided;
        o.VOIDDATE = voided ? Today : 0;
        o.ShippingDate = Today - 10;
        o.SHIPPINGTRACKINGNO = QStringLiteral("P%1").arg(no).toStdString();
        ASSERT_EQ(ctx.Access.PurOrder.insert(), Level::Benign) << no;
    }

    // Stores the one salesman, S1, whom the invoices, credit memos and orders above all name.
    void salesman()
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Salesman.open(), Level::Benign);
        ctx.SAL.SalesNo = "S1";
        ctx.SAL.SALESMAN = "Pat Doe";
        ASSERT_EQ(ctx.Access.Salesman.insert(), Level::Benign);
    }

    // The amounts are chosen so that a wrongly included document shows in the total. Invoices
    // neither void nor draft give 16.05 + 20 + 7 = 43.05, the void ones 40 + 80 = 120, and the
    // open orders 10 + 5 = 15. The drafts carry 1000 and 2000, which would stand out anywhere.
    void mixed()
    {
        salesman();
        invoice(1, [](data::Invoice& i) {
            i.ReBill = 1;
            i.DISPLAYREBILLCYCLE = "Monthly";
        });
        // Invoice 2 differs from the others in several ways at once: its terms B put it in a
        // second payment group, its shipping date is one day too old for the shipping listings,
        // and its cycle None makes it a recurring invoice without a due date.
        invoice(2, [](data::Invoice& i) {
            i.Quotes = 1;
            i.TotalDue = i.AmountOwed = 20;
            i.PAYMENTTERMS = "B";
            i.ShippingDate = Today - 31;
            i.ReBill = 1;
            i.DISPLAYREBILLCYCLE = "None";
        });
        invoice(3, [](data::Invoice& i) {
            i.VoidInvoice = 1;
            i.VOIDDATE = Today;
            i.TotalDue = i.AmountOwed = 40;
        });
        invoice(4, [](data::Invoice& i) {
            i.Quotes = i.VoidInvoice = 1;
            i.VOIDDATE = Today;
            i.TotalDue = i.AmountOwed = 80;
        });
        // With these four taxes at zero the invoice belongs to the listing without tax. Its
        // shipping tax stays at the default 0.2 and does not move it to the listing with tax.
        invoice(5, [](data::Invoice& i) {
            i.TotalDue = 7;
            i.AmountOwed = 0;
            i.DatePaid = Today;
            i.Tax = i.GST = i.COUNTYTAX = i.CITYTAX = 0;
        });
        invoice(6, [](data::Invoice& i) { i.TotalDue = i.AmountOwed = 1000; });
        credit(1, false);
        credit(2, true);
        order(1, "J1", 10, false, 10);
        order(2, "J1", 30, true, 30);
        order(3, "J2", 5, false, 0);
        order(4, "J2", 2000, false, 2000);
        // Drafts are inserted as ordinary records first and marked afterwards with direct SQL.
        // They are given this connection's own station, so the listings have to leave out even the
        // drafts of the station that prints them.
        data::Context own(tw.world());
        const std::string station = std::to_string(own.connection().station());
        for (const std::string& draft : {"UPDATE \"Invoice\" SET \"_draft\" = 1, \"_station\" = " + station +
                                             " WHERE \"InvoiceNo\" = 6",
                                         "UPDATE \"PurOrder\" SET \"_draft\" = 1, \"_station\" = " + station +
                                             " WHERE \"POrderNo\" = 4"})
            ASSERT_EQ(own.connection().exec(files::Store::Data, draft), SQLITE_OK);
    }

    void company(const char* system, int graduated = 0, int taxShipping = 0, int taxOrders = 1)
    {
        writeCompany([&](data::SetUp& s) {
            s.DisplayTaxType = system;
            s.GraduatedTax = files::UInt8(graduated);
            s.TAXSHIPPING = files::UInt8(taxShipping);
            s.TAXPURCHASEORDER = files::UInt8(taxOrders);
        });
    }

    // Deletes the company row before writing the next one, so a test can go through several tax
    // systems over the same documents without building new books.
    void recompany(const char* system, int graduated, int taxShipping, int taxOrders = 1)
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.connection().exec(files::Store::Data, "DELETE FROM \"SetUp\""), SQLITE_OK);
        company(system, graduated, taxShipping, taxOrders);
    }
};

} // namespace

// Every listing prints its own lines under a job name of its own: no draft
// anywhere, voids out of the totals but in the void listings', each total
// the sum of its printed lines.
TEST(DocumentListings, eachListingPrintsAndTotalsItsLines)
{
    struct Case {
        const char* procedure;
        const char* number;                 // the control of the number column
        QStringList printed;                // its lines
        const char* column;                 // a money column
        const char* total;                  // and its report total ("" none)
        const char* expected;               // the total's text
    };
    // What a mark means depends on the listing. In the invoice number listing a raised 1 is a
    // quote and a raised 2 a void, so invoice 4 carries both; the quote listings use the raised 1
    // for a void quote, the void listing uses it for a quote, and the order listings for a void
    // order.
    const Case cases[] = {
        {"Prn:InvoiceListingWithTax", "INV:InvoiceNo", {"00000001"}, "INV:TotalDue", "TOTALDUE2", "16.05"},
        {"Prn:InvoiceListingWithOutTax", "INV:InvoiceNo", {"00000005"}, "INV:TotalDue", "TOTALDUE2", "7.00"},
        {"Prn:InvoiceListingInvoiceNo", "INVOICESTRINGNO",
         {"00000001", "\u00b900000002", "\u00b200000003", "\u00b9\u00b200000004", "00000005"}, "INV:TotalDue",
         "TOTALDUE2", "43.05"},
        {"Prn:InvoiceListingUnPaidInvoiceNo", "INVOICESTRINGNO", {"00000001"}, "INV:AmountOwed", "AMOUNTOWED2",
         "16.05"},
        {"Prn:InvoiceListingPaidInvoiceNo", "INVOICESTRINGNO", {"00000005"}, "INV:TotalDue", "TOTALDUE2", "7.00"},
        {"Prn:InvoiceListingPaymentType", "INVOICESTRINGNO", {"00000001", "00000005", "\u00b900000002"},
         "INV:TotalDue", "TOTALDUE2", "43.05"},
        {"Prn:InvoiceQuoteListingInvoiceNo", "INVOICESTRINGNO", {"00000002", "\u00b900000004"}, "INV:TotalDue",
         "TOTALDUE2", "20.00"},
        {"Prn:InvoiceQuoteListingShortInvoiceNo", "INVOICESTRINGNO", {"00000002", "\u00b900000004"},
         "INV:TotalDue", "TOTALDUE2", "20.00"},
        {"Prn:InvoiceVoidListing", "INVOICESTRINGNO", {"00000003", "\u00b900000004"}, "INV:TotalDue", "TOTALDUE2",
         "120.00"},
        {"Prn:CreditMemoNoVoidListing", "CRE:CreditMemoNo", {"00000002"}, "CRE:TotalDue", "TOTALDUE2", "9.20"},
        {"Prn:PurOrderVoidListing", "PUR:POrderNo", {"00000002"}, "PUR:TOTALDUE", "TOTALDUE2", "30.00"},
        {"Prn:InvoiceRecurringStatus", "INV:InvoiceNo", {"00000001", "00000002"}, "INV:TotalDue", "", ""},
        {"Prn:InvoiceShippingCustomerNo", "INV:InvoiceNo", {"00000001", "00000003", "00000004", "00000005"},
         "INV:SHIPPING", "SHIPPINGTotal", "12.00"},
        {"Prn:InvoiceShippingTrackingNo", "INV:InvoiceNo", {"00000001", "00000003", "00000004", "00000005"},
         "INV:SHIPPING", "SHIPPINGTotal", "12.00"},
        {"Prn:InvoiceShippingDate", "INV:InvoiceNo", {}, "INV:SHIPPING", "", ""},
        {"Prn:PurOrderShippingTrackingNo", "PUR:POrderNo", {"00000001", "00000003"}, "PUR:SHIPPING", "", ""},
        {"Prn:PurOrderShippingVendorNo", "PUR:POrderNo", {"00000001", "00000003"}, "PUR:SHIPPING", "", ""},
        {"Prn:CreditMemoNoListing", "CRE:CreditMemoNo", {"00000001"}, "CRE:TotalDue", "TOTALDUE2", "9.20"},
        {"Prn:PurOrderListingPurOrderNo", "POSTRINGNO", {"00000001", "\u00b900000002", "00000003"}, "PUR:TOTALDUE",
         "TOTALDUETotal", "15.00"},
        {"Prn:PurOrderListingJobOrderNo", "POSTRINGNO", {"00000001", "\u00b900000002", "00000003"}, "PUR:TOTALDUE",
         "", ""},
        {"Prn:PurOrderListingUnPaidPurOrderNo", "PUR:POrderNo", {"00000001"}, "PUR:AmountOwed", "AMOUNTOWEDTotal",
         "10.00"},
    };
    Books b;
    b.company("United States (TAX)", 0, 1);
    b.mixed();
    // Collects the job names seen so far; insert() reports false for a name that is already there,
    // which is how two listings sharing one are caught.
    std::set<QString> jobs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // Emptied before each run because the check at the end of the loop does not stop the test:
        // a query left by one listing would otherwise change the lines of the next.
        data::GLO().QBEFilter = "";
        QString job;
        const reportkit::PageList pages = run(c.procedure, nullptr, &job);
        EXPECT_FALSE(job.isEmpty());
        EXPECT_TRUE(jobs.insert(job).second) << "a job name of its own: " << job.toStdString();
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(lines(pages, c.number), c.printed);
        if (*c.total) {
            // The report total is looked for on the last page, since it follows the last line
            // printed.
            EXPECT_EQ(textOf(pages[pages.size() - 1], c.total), c.expected);
            // Where no void prints, the total is the plain sum of the column.
            const QStringList values = lines(pages, c.column);
            // A number longer than its eight digits carries a mark, so such a listing may contain
            // voids and is not summed: the invoice number listing prints 163.05 worth of lines but
            // totals 43.05. The void listings are summed in spite of their marks because there
            // voids do count, 40 + 80 = 120.
            if (std::none_of(c.printed.begin(), c.printed.end(), [](const QString& n) { return n.size() > 8; }) ||
                QString::fromLatin1(c.procedure).contains("VoidListing")) {
                double sum = 0;
                for (const QString& v : values)
                    sum += number(v);
                EXPECT_NEAR(sum, number(c.expected), 0.001);
            }
        }
        // The trace is named after the procedure without its four-character prefix and in lower
        // case, so Prn:InvoiceVoidListing is compared with invoicevoidlisting.
        testing_support::expectGolden(QString::fromLatin1(c.procedure).mid(4).toLower(), pages);
        EXPECT_TRUE(b.person.shown.empty()) << b.person.captions().join(", ").toStdString();
        EXPECT_EQ(data::GLO().QBEFilter, "");
    }
}

// Marks in characters: a void quote is ten characters, its digits eight.
TEST(DocumentListings, numbersCarryTheirMarks)
{
    EXPECT_EQ(reports::markedNumber({}, 42), "00000042");
    EXPECT_EQ(reports::markedNumber("\u00b9\u00b2", 123), "\u00b9\u00b200000123");
    // Each raised digit takes two bytes in UTF-8, so a length counted in bytes would be 12 here
    // instead of 10.
    EXPECT_EQ(reports::markedNumber("\u00b9\u00b2", 123).size(), 10);
    EXPECT_EQ(reports::markedNumber("*", 1234), "*00001234");
}

// Each family's tax columns under each tax system: captions, which field
// the second column shows, and the sums that go with them.
TEST(DocumentListings, taxColumnsOfEachFamily)
{
    // One tax setup of the company and, for each family of listings, the captions expected from
    // left to right. An empty list means that the family prints no tax column at all.
    struct System {
        const char* name;
        int graduated, taxShipping, taxOrders;
        QStringList invoices, withTax, credits, orders, customers;
    };
    // The shipping tax switch matters only to the plain invoice listings; the listing with tax and
    // the customer listing show that column either way. Graduated tax folds the United States
    // columns into one. An unknown system still gives some families a State Tax column, and the
    // last row repeats the first with order tax off, which empties the orders' list alone.
    const System systems[] = {
        {"Canadian (GST/PST)", 0, 0, 1, {"PST", "GST"}, {"Shipping Tax", "PST", "GST"}, {"PST", "GST"},
         {"PST", "GST"}, {"Shipping Tax", "PST", "GST"}},
        {"Canadian (HST)", 0, 1, 1, {"Shipping Tax", "HST"}, {"Shipping Tax", "HST"}, {"HST"}, {"HST"},
         {"Shipping Tax", "HST"}},
        {"European (VAT)", 0, 0, 1, {"VAT"}, {"Shipping Tax", "VAT"}, {"VAT"}, {"VAT"}, {"Shipping Tax", "VAT"}},
        {"International (GST)", 0, 0, 1, {"GST"}, {"Shipping Tax", "GST"}, {"GST"}, {"GST"}, {"Shipping Tax", "GST"}},
        {"Australia (GST)", 0, 0, 1, {"GST"}, {"Shipping Tax", "GST"}, {"GST"}, {"GST"}, {"Shipping Tax", "GST"}},
        {"United States (TAX)", 1, 0, 1, {"Tax"}, {"Shipping Tax", "Tax"}, {"Tax"}, {"State Tax"},
         {"Shipping Tax", "Tax"}},
        {"United States (TAX)", 0, 1, 1, {"Shipping Tax", "State Tax", "County", "City Tax"},
         {"Shipping Tax", "State Tax", "County", "City Tax"}, {"State Tax", "County", "City Tax"},
         {"State Tax", "County Tax", "City Tax"}, {"Shipping Tax", "State Tax", "County", "City Tax"}},
        {"Martian (MTX)", 0, 0, 1, {}, {"Shipping Tax", "State Tax"}, {}, {"State Tax"}, {"Shipping Tax", "State Tax"}},
        {"Canadian (GST/PST)", 0, 0, 0, {"PST", "GST"}, {"Shipping Tax", "PST", "GST"}, {"PST", "GST"}, {},
         {"Shipping Tax", "PST", "GST"}},
    };
    struct Family {
        const char* procedure;
        const char* prefix;
        // A pointer to member picks the list of System that belongs to this family, so the loop
        // below can compare any family with any system through s.*f.captions.
        QStringList System::*captions;
        const char* secondTotal; // the second tax column's report total
    };
    const Family families[] = {
        {"Prn:InvoiceListingInvoiceNo", "INV", &System::invoices, "GST2"},
        {"Prn:InvoiceListingWithTax", "INV", &System::withTax, "GST2"},
        {"Prn:CreditMemoNoListing", "CRE", &System::credits, "GST2"},
        {"Prn:PurOrderListingPurOrderNo", "PUR", &System::orders, "GSTTotal"},
        {"Prn:CustomerInvoiceNoListing", "INV", &System::customers, "GST2"},
    };
    Books b;
    b.company("Canadian (GST/PST)");
    b.invoice(1);
    b.credit(1, false);
    b.order(1, "J1", 10, false, 10);
    for (const System& s : systems) {
        b.recompany(s.name, s.graduated, s.taxShipping, s.taxOrders);
        for (const Family& f : families) {
            SCOPED_TRACE(std::string(s.name) + " graduated " + std::to_string(s.graduated) + " orders " +
                         std::to_string(s.taxOrders) + ": " + f.procedure);
            {
                // The customer listing clears the tags when it has run, so C1 is tagged again
                // before every run; otherwise the next tax system would find no customer to print.
                data::Context ctx(b.tw.world());
                data::SETTAGPOS_(ctx, 1, "C1");
            }
            const reportkit::PageList pages = run(f.procedure);
            ASSERT_EQ(pages.size(), 1);
            const QString p = QString::fromLatin1(f.prefix);
            QStringList shown;
            // The fields are asked for in the order of the expected lists, and a column that is
            // not printed adds nothing, so a missing or additional column shows up as a difference
            // in the lists.
            for (const QString& field : {p + ":SHIPPINGTAX", p + ":Tax", p + ":GST", p + ":CITYTAX"})
                if (printedControl(pages[0], reports::captionControl(field)))
                    shown << textOf(pages[0], reports::captionControl(field));
            EXPECT_EQ(shown, s.*f.captions);
            // There is a second tax column when a county caption shows, or PST and GST together. A
            // lone GST is the only tax column of its system and must not bring the second total
            // with it.
            const bool second = shown.contains("County") || shown.contains("County Tax") ||
                                (shown.contains("PST") && shown.contains("GST"));
            EXPECT_EQ(printedControl(pages[0], f.secondTotal), second);
            if (second) {
                // The county tax under a United States tax, else the GST; never written back.
                const bool county = std::string(s.name) == "United States (TAX)";
                const QString value = textOf(pages[0], p + ":GST");
                // Each family has exactly one document here, so the line and the report total must
                // show the same amount. For the invoice that is 0.25 of county tax under the
                // United States system and 0.5 of GST under the Canadian one.
                const double expected = p == "CRE" ? (county ? 0.3 : 0.4) : p == "PUR" ? (county ? 0.2 : 0.3)
                                                                                      : (county ? 0.25 : 0.5);
                EXPECT_NEAR(number(value), expected, 1e-9) << value.toStdString();
                EXPECT_NEAR(number(textOf(pages[0], f.secondTotal)), expected, 1e-9);
            }
            if (std::string(f.procedure) == "Prn:InvoiceListingWithTax") {
                // A day's total must print exactly when the report total of the same column does;
                // replacing Day with 2 turns GSTDay into GST2.
                for (const char* day : {"TAXDay", "GSTDay", "CITYTAXDay", "SHIPPINGTAXDay"}) {
                    const QString total = QString::fromLatin1(day).replace("Day", "2");
                    EXPECT_EQ(printedControl(pages[0], day), printedControl(pages[0], total)) << day;
                }
            }
            if (std::string(f.procedure) == "Prn:CustomerInvoiceNoListing") {
                // The customer's own total of the second column is expected only for GST with PST.
                // Under the United States county tax the report total GST2 prints, but this one
                // does not.
                EXPECT_EQ(printedControl(pages[0], "GSTCustomer"), std::string(s.name) == "Canadian (GST/PST)");
            }
        }
    }
    // Reads the invoice back after all the runs. Its GST (0.5) and county tax (0.25) differ, so a
    // listing that had stored the printed county amount in the GST field would be noticed.
    data::Context ctx(b.tw.world());
    ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
    ctx.INV.InvoiceNo = 1;
    ASSERT_EQ(ctx.Access.Invoice.fetch(data::Invoice::InvoiceNo_Key), Level::Benign);
    EXPECT_DOUBLE_EQ(ctx.INV.GST, 0.5) << "the county tax only printed";
}

// The due date of each cycle, from the recurring run's own rule.
TEST(DocumentListings, dueDatesOfTheNineCycles)
{
    using picture::date;
    struct Case {
        const char* cycle;
        std::int32_t from, due;
    };
    // Week cycles add multiples of seven days, the longer ones whole calendar months. A day the
    // target month lacks becomes its last day: January 31 gives February 28, and February 29, 2024
    // gives February 28, 2025. A due date of 0 means none, and the names are matched by exact
    // case, so "monthly" gets none.
    const Case cases[] = {
        {"Daily", date(2026, 3, 10), date(2026, 3, 11)},
        {"1 Week", date(2026, 3, 10), date(2026, 3, 17)},
        {"2 Weeks", date(2026, 3, 10), date(2026, 3, 24)},
        {"3 Weeks", date(2026, 3, 10), date(2026, 3, 31)},
        {"Monthly", date(2026, 3, 10), date(2026, 4, 10)},
        {"Quarterly", date(2026, 3, 10), date(2026, 6, 10)},
        {"Semi-Annual", date(2026, 3, 10), date(2026, 9, 10)},
        {"Annual", date(2026, 3, 10), date(2027, 3, 10)},
        {"Bi-Annual", date(2026, 3, 10), date(2028, 3, 10)},
        {"Monthly", date(2026, 12, 20), date(2027, 1, 20)},
        {"Semi-Annual", date(2026, 8, 1), date(2027, 2, 1)},
        {"Quarterly", date(2026, 9, 30), date(2026, 12, 30)},
        {"Monthly", date(2026, 1, 31), date(2026, 2, 28)},
        {"Annual", date(2024, 2, 29), date(2025, 2, 28)},
        {"None", date(2026, 3, 10), 0},
        {"", date(2026, 3, 10), 0},
        {"monthly", date(2026, 3, 10), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::rebillDueDate(c.cycle, c.from), c.due) << c.cycle << " from " << c.from;

    // A cycle outside the nine prints no due date, whatever the line before had.
    Books b;
    b.company("United States (TAX)");
    b.mixed();
    // Only invoices 1 (Monthly) and 2 (None) recur, in that order, so the line without a due date
    // comes directly after one that has it, where a leftover value would print.
    const reportkit::PageList pages = run("Prn:InvoiceRecurringStatus");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textOf(pages[0], "DUEDATE"), picture::format(u"@d2", picture::addMonths(Today, 1)).trimmed());
    EXPECT_EQ(lines(pages, "FULLNAME"), (QStringList{"Smith, Ann", "Smith, Ann"}));
}

// Payment terms A, B, A in number order make two groups, one total each.
TEST(DocumentListings, paymentTermsGroupOncePerTerms)
{
    Books b;
    b.company("United States (TAX)");
    b.invoice(1, [](data::Invoice& i) { i.PAYMENTTERMS = "Net 30 days"; });
    b.invoice(2, [](data::Invoice& i) {
        i.PAYMENTTERMS = "COD";
        i.TotalDue = 4;
    });
    b.invoice(3, [](data::Invoice& i) { i.PAYMENTTERMS = "Net 30 days"; });
    const reportkit::PageList pages = run("Prn:InvoiceListingPaymentType");
    ASSERT_EQ(pages.size(), 1);
    // The groups come in order of their terms, not in the order the invoices were numbered, and
    // the column shows only the first eight characters of the terms.
    EXPECT_EQ(lines(pages, "INV:PAYMENTTERMS"), (QStringList{"COD", "Net 30 d"}));
    // COD has the single invoice of 4.00, and the other terms have invoices 1 and 3 at 16.05 each,
    // hence 32.10. Without sorting first there would be three groups.
    EXPECT_EQ(lines(pages, "TOTALDUETerms"), (QStringList{"4.00", "32.10"}));
    EXPECT_EQ(lines(pages, "termsFooterCaption"), (QStringList{"Payment Term Totals:", "Payment Term Totals:"}));
}

// Thirty days back is the last day that prints; a handed-over query "A or B"
// is narrowed by the thirty days as a whole.
TEST(DocumentListings, shippingWithinThirtyDays)
{
    Books b;
    b.company("United States (TAX)");
    b.invoice(1, [](data::Invoice& i) { i.ShippingDate = Today - 30; });
    b.invoice(2, [](data::Invoice& i) { i.ShippingDate = Today - 31; });
    b.invoice(3, [](data::Invoice& i) { i.ShippingDate = 0; });
    // The order of the two numbers matters. If the date condition were merely appended, "and"
    // would bind to the second half only, and invoice 2 would print although it shipped 31 days
    // back.
    for (const char* query : {"", "INV:InvoiceNo = 2 or INV:InvoiceNo = 1"}) {
        SCOPED_TRACE(query);
        data::GLO().QBEFilter = query;
        // Starts as true so that the check below passes only if the run itself reported that no
        // date range was asked for.
        bool asked = true;
        const reportkit::PageList pages = run("Prn:InvoiceShippingCustomerNo", &asked);
        EXPECT_FALSE(asked);
        EXPECT_EQ(lines(pages, "INV:InvoiceNo"), QStringList{"00000001"});
        EXPECT_EQ(data::GLO().QBEFilter, "");
    }
    // Under the European tax the shipping is a delivery.
    b.recompany("European (VAT)", 0, 0);
    const reportkit::PageList pages = run("Prn:InvoiceShippingDate");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textOf(pages[0], "Title"), "Invoice Delivery Information - Delivery Date");
    EXPECT_EQ(textOf(pages[0], reports::captionControl("INV:ShippingDate")), "Delivery Date");
}

// The tagged customers' invoices of the range, by customer then number; a
// tagged customer without invoices makes no group; paid in full is owing
// nothing at the currency's decimals. The tags go after any run past the
// prompt and stay when the prompt is cancelled.
TEST(DocumentListings, customerInvoiceListsOverTheTags)
{
    Books b;
    b.company("Canadian (GST/PST)");
    // Owing 0.004 rounds to 0.00 at two decimals, so invoice 12 counts as paid in full, while the
    // 0.01 of invoice 10 does not. Invoice 12 is also stored before 10, so the expected order
    // cannot come from the order of insertion.
    b.invoice(12, [](data::Invoice& i) { i.AmountOwed = 0.004; });
    b.invoice(10, [](data::Invoice& i) {
        i.AmountOwed = 0.01;
        i.Quotes = 1;
    });
    b.invoice(11, [](data::Invoice& i) { i.VoidInvoice = 1; });
    // Invoices 13 and 20 must stay out: the first is dated a day before the range, the second
    // belongs to C3, who is not tagged.
    b.invoice(13, [](data::Invoice& i) { i.Date = Today - 1; });
    b.invoice(20, [](data::Invoice& i) { i.CustomerNo = "C3"; });
    // Tags C1, who has invoices, and C2, who has none, so the single group expected below also
    // shows that C2 prints nothing. Called before each run because the run clears the tags.
    auto tag = [&] {
        data::Context ctx(b.tw.world());
        for (const char* c : {"C1", "C2"})
            data::SETTAGPOS_(ctx, 1, c);
    };
    auto tags = [&] {
        data::Context ctx(b.tw.world());
        return data::CNTTAGPOS_(ctx, 1);
    };
    struct Case {
        const char* procedure;
        QStringList numbers;
        const char* total;
    };
    // The first listing takes invoices 10 and 12, 16.05 + 16.05 = 32.10, with the star marking the
    // quote. The second keeps only invoice 12.
    const Case cases[] = {
        {"Prn:CustomerInvoiceNoListing", {"*00000010", "00000012"}, "32.10"},
        {"Prn:CustomerInvoiceNoPaidInFullListing", {"00000012"}, "16.05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        tag();
        bool asked = false;
        // A query that would select only invoice 20. These listings go by the tags and the range
        // and neither use nor empty it, unlike the shipping listings, which consume theirs.
        data::GLO().QBEFilter = "INV:InvoiceNo = 20";
        const reportkit::PageList pages = run(c.procedure, &asked);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(asked) << "the range is asked whatever query stands";
        EXPECT_EQ(lines(pages, c.procedure == std::string("Prn:CustomerInvoiceNoListing") ? "INVOICESTRINGNO"
                                                                                          : "INV:InvoiceNo"),
                  c.numbers);
        EXPECT_EQ(lines(pages, "INV:CustomerNo"), QStringList{"C1"}) << "one group";
        EXPECT_EQ(lines(pages, "CUSTOMERNAME"), QStringList{"Ann Smith"});
        EXPECT_EQ(lines(pages, "customerFooterCaption"), QStringList{"Customer Totals:"});
        EXPECT_EQ(textOf(pages[0], "TOTALDUECustomer"), c.total);
        EXPECT_EQ(textOf(pages[0], "TOTALDUE2"), c.total);
        EXPECT_EQ(tags(), 0) << "cleared after the run";
        EXPECT_EQ(data::GLO().QBEFilter, "INV:InvoiceNo = 20") << "left as it was";
        testing_support::expectGolden(QString::fromLatin1(c.procedure).mid(4).toLower(), pages);
    }

    // A cancelled prompt keeps the tags.
    tag();
    // Started directly instead of through run(), so that the test can press Cancel itself. The
    // wait is needed because datePrompt() gives null until the prompt is up.
    StartedRun cancelled(QStringLiteral("Prn:CustomerInvoiceNoListing"));
    ASSERT_TRUE(settleUntil([] { return datePrompt() != nullptr; }));
    QTest::mouseClick(datePrompt()->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(cancelled.ended());
    EXPECT_EQ(tags(), 2);
}

// Printed straight to the settings' printer, a listing's PDF reads back with
// its marks, its range and its totals.
TEST(DocumentListings, printsToPdf)
{
    Books b;
    b.company("United States (TAX)", 0, 1);
    b.mixed();
    // Set after the Books are built, since their constructor turns the preview on; with it on, the
    // run would wait in the preview instead of writing the PDF.
    data::GLO().PrintPreview = 0;
    StartedRun r(QStringLiteral("Prn:InvoiceListingInvoiceNo"));
    ASSERT_TRUE(settleUntil([] { return datePrompt() != nullptr; }));
    QTest::mouseClick(datePrompt()->findChild<QPushButton*>("OK"), Qt::LeftButton);
    ASSERT_TRUE(r.ended());
    EXPECT_EQ(r.response, 1);
    // Runs of white space and line breaks in the extracted text become single spaces, so phrases
    // such as "Voids are not included in totals." can be found however the PDF splits them.
    const QString text = pdfText(b.printed()).simplified();
    for (const char* expected : {"Invoice Listing", "Starting Date:", "\u00b9\u00b200000004", "Report Totals:",
                                 "43.05", "Voids are not included in totals."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
}
