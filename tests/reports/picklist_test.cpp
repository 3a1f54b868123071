/*
 * Renders the pick-list reports in a throwaway program and checks the controls, captions, page
 * numbers and follow-up labels that come out. A test builds a PickWorld, writes the captions, then
 * the invoices, then tags if it needs them, and runs a report by its registered name. The
 * one-invoice reports find their invoice through the shared record data::GLO(), where writing an
 * invoice leaves its number; the tagged reports go by the tags of table 3 instead. Settings in
 * data::GLO(), such as the print choice and the preview switch, must be set before the run starts.
 * Label reports are replaced by a Recorder that notes what was started, and larger layouts are
 * compared with golden pages.
 */
#include "reports/invoices/PickList.h"
#include "tests/reports/ReportTestSupport.h"

#include "data/tagging/Tagging.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using namespace report_tests;
using files::Level;
using files::UInt8;

namespace {

// A program with the company, SetRep's two caption sets and invoices written
// directly as records.
struct PickWorld : Program {
    // The reports are registered before a test asks for one by name. Only address and city are set
    // here, so the company name some tests look for has to come from the support code.
    PickWorld()
    {
        reports::registerPickLists(runtime::Runtime::get());
        writeCompany([](data::SetUp& s) {
            s.ADDRESS = "1 Quay Street";
            s.CITY = "Harbourton";
        });
    }

    // Writes one set of defaults, shipping on and both caption sets filled, and lets the caller
    // adjust it. The change runs last, so it can override a default: the "no shipping" case turns
    // PRINTSHIPPING from 1 back to 0 this way.
    void captions(const std::function<void(data::SetRep&)>& change = {})
    {
        setRep([&](data::SetRep& s) {
            s.PRINTSHIPPING = 1;
            s.PACKINGLISTSTRING = "PACKING LIST";
            s.PACKINGLISTSTRING1 = "PACKLISTE";
            // The assignments that follow win over whatever this call puts into the same fields,
            // so keep it ahead of them.
            lineCaptions(s);
            s.QUANTITYSTRING1 = "Menge";
            s.LOCATIONSTRING = "Location";
            s.LOCATIONSTRING1 = "Lager";
            s.INGROUP1STRING = "SOLD TO";
            s.INGROUP1STRING1 = "KUNDE";
            // Calling an empty std::function throws, so the default argument has to be tested for
            // first.
            if (change)
                change(s);
        });
    }

    // Invoice `no` of customer C<no> with `lines` lines "Widget n".
    void invoice(int no, int lines = 2, const std::function<void(data::Invoice&)>& change = {},
                 const std::function<void(data::Description&, int)>& line = {}, bool alternate = false)
    {
        // The ASSERT macros return from this helper, not from the test that called it. After a
        // failure here the test goes on with incomplete data, so the first failure reported is the
        // one to look at.
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        // The customer is stored first and its key is built from the invoice number, so invoice 7
        // belongs to customer C7, "Customer 7". The language flag sits on the customer, which is
        // why it is passed to this method rather than set through the invoice callback.
        ctx.CUS.CustomerNo = QStringLiteral("C%1").arg(no).toStdString();
        ctx.CUS.Company = QStringLiteral("Customer %1").arg(no).toStdString();
        ctx.CUS.UseAlternateLanguage = alternate ? 1 : 0;
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
        ctx.INV.InvoiceNo = no;
        ctx.INV.CustomerNo = ctx.CUS.CustomerNo;
        ctx.INV.Date = 81000;
        // The printed count is expected to match this field: invoice(7, 3) leads to "Total Items:
        // 3".
        ctx.INV.TOTALITEMS = lines;
        ctx.INV.SADDRESS = "4 Dock Road";
        ctx.INV.SCompany = "Depot";
        // Runs after the defaults and before the insert, so a test can replace a value set above
        // and have it stored.
        if (change)
            change(ctx.INV);
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
        // Makes the invoice written last the one that a one-invoice pick list prints. A test that
        // wants another number must set it after this call.
        data::GLO().InvoiceNo = no;
        // The customer and the invoice are already inserted at this point; the transaction is
        // opened for the lines.
        files::Transaction t(ctx.connection());
        // A fatal failure inside writeLines returns from writeLines alone. The wrapper turns it
        // into a return from here too, so half-written lines are not committed.
        ASSERT_NO_FATAL_FAILURE(writeLines(ctx, no, lines, [&](data::Description& dec, int i) {
            dec.PACKAGESIZE = "EA";
            dec.LOCATION = "A-1";
            // Comes after the package size and location defaults, so a test can change those for a
            // single line as well as add serial numbers or back orders.
            if (line)
                line(dec, i);
        }));
        ASSERT_EQ(t.commit(), files::Status::Ok);
    }

    // Table 3 holds the invoice tags and the record is the invoice number. The tag is set through
    // a context of its own that closes on return, before the report under test starts.
    void tag(int table, int record)
    {
        data::Context ctx(tw.world());
        data::SETTAG_(ctx, table, record);
    }
    bool tagged(int table, int record)
    {
        // Reads through a new context, so the answer comes from the stored tags and not from a
        // record buffer a test still holds.
        data::Context ctx(tw.world());
        return data::GETTAG_(ctx, table, record) == 1;
    }
};

reportkit::PageList preview(const char* name = "PRN:INVOICEPICKLIST", const platform::Parameters& p = {})
{
    return previewPages(name, p);
}

// Goes to trace() for the missing invoice, where the expected result is one page with an empty
// entry.
const std::set<QString> Frame = {"header", "pageFooter", "form", "memo"};

} // namespace

// The line: quantity, unit, location and description, the serial number on
// its own line, and "Ordered: " only with SER:DISPLAYBACKORDER on a
// back-ordered line.
TEST(PickList, linesWithSerialNumbersAndBackOrders)
{
    for (int display : {1, 0}) {
        // The assertions in the loop share their line numbers between rounds, so the trace is what
        // tells which setting failed.
        SCOPED_TRACE(display);
        PickWorld w;
        w.captions([&](data::SetRep& s) { s.DISPLAYBACKORDER = UInt8(display); });
        w.invoice(7, 3, {}, [](data::Description& dec, int i) {
            // The three lines cover three cases: one with both a serial number and two pieces on
            // back order, one whose serial field holds a pointer to the description, and one with
            // neither.
            if (i == 1) {
                dec.SERIALNO = "A1";
                dec.AMOUNTBACKORDERED = 2;
            }
            if (i == 2)
                dec.SERIALNO = "- See Description -";
        });
        const reportkit::PageList pages = preview();
        ASSERT_EQ(pages.size(), 1);
        // Where the serial numbers stand and whether "Ordered: " appears is checked by these
        // golden pages alone. The expectations below look at prices, number and address, so they
        // would not notice a change there.
        testing_support::expectGolden(QStringLiteral("picklist_lines_backorders_%1").arg(display ? "shown" : "hidden"),
                                      pages);
        // No prices, no amounts.
        EXPECT_FALSE(pages[0].texts().join(' ').contains("10.00"));
        // The number is printed padded to eight digits, so 7 becomes 00000007.
        EXPECT_EQ(textOf(pages[0], "INV:InvoiceNo"), "00000007");
        EXPECT_EQ(textOf(pages[0], "GLO:ShippingAddress"), "4 Dock Road");
    }
}

// The memo shows only with SER:ADDMEMOPICKLIST; the item count follows the
// memo without a break.
TEST(PickList, memoWithTotalItems)
{
    struct Case {
        int addMemo, totalItems;
        const char* memo; // nullptr: not printed
    };
    // The count is part of the memo control, so switching the memo off also removes the count, as
    // the third case shows. The 3 comes from the number of lines the invoice is written with.
    const Case cases[] = {
        {1, 1, "Handle with careTotal Items: 3"},
        {1, 0, "Handle with care"},
        {0, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Gives the rounds the readable marks 11, 10 and 1: tens for the memo, units for the
        // count.
        SCOPED_TRACE(c.addMemo * 10 + c.totalItems);
        PickWorld w;
        w.captions([&](data::SetRep& s) {
            s.ADDMEMOPICKLIST = UInt8(c.addMemo);
            s.PrintTotalItems = UInt8(c.totalItems);
        });
        // The two trailing spaces are deliberate input. The expected texts have none, so the memo
        // must be trimmed before the count is joined to it.
        w.invoice(7, 3, [](data::Invoice& inv) { inv.Memos = "Handle with care  "; });
        const reportkit::PageList pages = preview();
        ASSERT_EQ(pages.size(), 1);
        if (c.memo)
            EXPECT_EQ(textOf(pages[0], "INV:Memos"), c.memo);
        else
            EXPECT_FALSE(printedControl(pages[0], "INV:Memos"));
    }
}

// A customer in the alternate language gets the headings and titles of the
// second set; the number caption and the bottom title keep the first.
TEST(PickList, alternateCaptionSetKeepsTheNumberCaption)
{
    PickWorld w;
    w.captions();
    // The two empty callbacks are only there to reach the last argument, which puts customer C7 in
    // the alternate language.
    w.invoice(7, 1, {}, {}, true);
    const reportkit::PageList pages = preview();
    ASSERT_EQ(pages.size(), 1);
    const reportkit::Page& pg = pages[0];
    EXPECT_EQ(textOf(pg, "PACKINGLISTSTRING"), "PACKLISTE");
    EXPECT_EQ(textOf(pg, "DESCRIPTIONSTRING"), "Artikel");
    EXPECT_EQ(textOf(pg, "LOCATIONSTRING"), "Lager");
    EXPECT_EQ(textOf(pg, "QUANTITYSTRING"), "Menge");
    EXPECT_EQ(textOf(pg, "GROUP1"), "KUNDE");
    // Built from the first set's title, "PACKING LIST", with " #:" added, although the heading on
    // the same page reads "PACKLISTE".
    EXPECT_EQ(textOf(pg, "INVOICENOSTRING"), "PACKING LIST #:");
    EXPECT_EQ(textOf(pg, "PACKINGLISTBOTTOMSTRING"), "PACKING LIST");
}

// Every page of a three-page pick list says "Page n of 3", both twins.
TEST(PickList, threePagesCountThree)
{
    for (const char* name : {"PRN:INVOICEPICKLIST", "Prn:InvoicePickListReverse"}) {
        SCOPED_TRACE(name);
        PickWorld w;
        w.captions();
        // Seventy-five lines fill three pages in both layouts. A change in line height or page
        // margins may move that number, and the golden pages with it.
        w.invoice(7, 75);
        const reportkit::PageList pages = preview(name);
        ASSERT_EQ(pages.size(), 3);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(textOf(pages[n], "PAGESTRING"), "Page");
            // Compared as a number, so padding around the printed digits does not matter.
            EXPECT_EQ(textOf(pages[n], "REPORTPAGENO").toInt(), n + 1);
            EXPECT_EQ(textOf(pages[n], "OFSTRING"), "of");
            EXPECT_EQ(textOf(pages[n], "PVPGOFPGSTR"), "3");
        }
        // Dropping the four characters of the prefix and lowering the rest gives each twin its own
        // golden name, such as picklist_three_pages_invoicepicklistreverse.
        testing_support::expectGolden(QStringLiteral("picklist_three_pages_") + QString::fromLatin1(name).mid(4).toLower(),
                                      pages);
    }
}

// Logo by SER:LogoSize, else the title; the mirrored letterhead has no tall
// logo, so size 2 leaves its corner empty.
TEST(PickList, logoOrTitleByLetterhead)
{
    struct Case {
        const char* name;
        int size;
        const char* path;
        const char* logo; // the frame shown, "" for none
        bool title;
    };
    // The first and fourth cases differ in the path alone. With a logo path, size 2 on the
    // mirrored letterhead prints neither logo nor title; with an empty path the title takes the
    // place.
    const Case cases[] = {
        {"Prn:InvoicePickListReverse", 2, "logo.png", "", false},
        {"Prn:InvoicePickListReverse", 1, "logo.png", "IMAGE1", false},
        {"Prn:InvoicePickListReverse", 3, "logo.png", "IMAGE3", false},
        {"Prn:InvoicePickListReverse", 2, "", "", true},
        {"PRN:INVOICEPICKLIST", 2, "logo.png", "IMAGE2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size) + " " + c.path);
        PickWorld w;
        w.captions([&](data::SetRep& s) {
            s.LogoSize = UInt8(c.size);
            s.NETWORKPATH = c.path;
        });
        w.invoice(7, 1);
        const reportkit::PageList pages = preview(c.name);
        ASSERT_EQ(pages.size(), 1);
        // All three frames are checked in each round, so a second logo printed beside the right
        // one fails too. An empty expected name matches none of them.
        for (const char* frame : {"IMAGE1", "IMAGE2", "IMAGE3"})
            EXPECT_EQ(printedControl(pages[0], frame), QLatin1String(frame) == QLatin1String(c.logo)) << frame;
        EXPECT_EQ(printedControl(pages[0], "PACKINGLISTSTRING"), c.title);
        EXPECT_EQ(textOf(pages[0], "INVOICENOSTRING"), "PACKING LIST #:");
        // The company block stands opposite the logo.
        const bool reversed = QLatin1String(c.name) == QLatin1String("Prn:InvoicePickListReverse");
        for (const reportkit::Item& i : pages[0].items)
            if (i.control == u"COMPANYNAME") {
                // In page units the block's left edge is 3521 on the mirrored letterhead (3042 +
                // 479) and 531 on the normal one (52 + 479).
                EXPECT_DOUBLE_EQ(i.rect.left() - 479, reversed ? 3042 : 52);
            }
    }
}

// Pre-printed forms get data only; hidden graphic lines keep the header
// captions; the tagged runs keep the quantity's heading; without shipping no
// ship-to box or lines.
TEST(PickList, preprintedFormsHiddenGraphicsAndShipping)
{
    // choice goes into the shared PrintChoice, while hideLines and shipping go into the stored
    // settings. The two lists name controls that must and must not be printed; a control in
    // neither list is not checked.
    struct Case {
        const char* what;
        const char* name;
        int choice, hideLines, shipping;
        std::vector<const char*> shown, gone;
    };
    const Case cases[] = {
        {"pre-printed",
         "PRN:INVOICEPICKLIST",
         1,
         0,
         1,
         {"LINE9", "PACKINGLISTBOTTOMSTRING", "GLO:ShippingAddress"},
         {"BOX4", "LINE6", "GROUP1", "GROUP2", "ITNOSTRING", "QUANTITYSTRING", "DATESTRING", "PAGESTRING", "OFSTRING",
          "COMPANYNAME"}},
        {"hidden lines",
         "PRN:INVOICEPICKLIST",
         0,
         1,
         1,
         {"DATESTRING", "INVOICENOSTRING", "PAGESTRING", "COMPANYNAME", "LINE9"},
         {"BOX4", "BOX5", "LINE7", "GROUP1", "ITNOSTRING", "QUANTITYSTRING", "OFSTRING"}},
        {"hidden lines, tagged",
         "PRN:INVOICEPICKLISTTAGGED",
         0,
         1,
         1,
         {"QUANTITYSTRING", "DATESTRING"},
         {"ITNOSTRING", "DESCRIPTIONSTRING", "BOX4"}},
        {"no shipping",
         "Prn:InvoicePickListReverse",
         0,
         0,
         0,
         {"GROUP1", "BOX4", "ITNOSTRING"},
         {"GROUP2", "GLO:ShippingAddress", "GLO:ShippingCompany"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickWorld w;
        w.captions([&](data::SetRep& s) {
            s.HIDEGRAPHICLINES = UInt8(c.hideLines);
            s.PRINTSHIPPING = UInt8(c.shipping);
        });
        w.invoice(7, 1);
        // Needed by the tagged case. The one-invoice reports in the other cases find invoice 7
        // through data::GLO().
        w.tag(3, 7);
        // Set in each round, zero included, so that the pre-printed choice of the first case
        // cannot carry over into the next.
        data::GLO().PrintChoice = UInt8(c.choice);
        const reportkit::PageList pages = preview(c.name);
        ASSERT_EQ(pages.size(), 1);
        for (const char* n : c.shown)
            EXPECT_TRUE(printedControl(pages[0], n)) << n;
        for (const char* n : c.gone)
            EXPECT_FALSE(printedControl(pages[0], n)) << n;
    }
}

// The pick list of a missing invoice is one page with the letterhead and an
// empty header.
TEST(PickList, missingInvoicePrintsAnEmptyPage)
{
    PickWorld w;
    w.captions();
    w.invoice(7, 1);
    // Replaces the 7 that invoice() left behind. Invoice 7 still exists, so the test also shows
    // that the report does not fall back to another invoice.
    data::GLO().InvoiceNo = 99;
    const reportkit::PageList pages = preview();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textOf(pages[0], "COMPANYNAME"), "Dunmere Trading");
    EXPECT_EQ(textOf(pages[0], "INV:InvoiceNo"), "");
    EXPECT_EQ(trace(pages, Frame), Trace({""}));
}

// Through the registry: the one-invoice document starts the pick list and
// then asks for the labels once; the pick list started alone asks for them.
TEST(PickList, startedByAnInvoiceAsksForNoLabelsAgain)
{
    PickWorld w;
    w.captions([](data::SetRep& s) {
        s.PickList = 1;
        s.PrintInvoiceLabels = 1;
        s.PrintCustomerAddressLabel = 1;
    });
    w.invoice(7, 1, [](data::Invoice& inv) {
        inv.CURRENCYRATE = 1;
        inv.DISPLAYCURRENCYTYPE = "x,xxx.xx";
    });
    // Stands in for the two label reports and notes each start as name and start-up number, for
    // example "Prn:CustomerLabel:1".
    Recorder labels;
    labels.add(QStringLiteral("Prn:CustomerLabel"));
    labels.add(QStringLiteral("Prn:InvoiceLabel"));
    data::GLO().PrintPreview = 0;
    StartedRun invoice(QStringLiteral("PRN:INVOICE"));
    ASSERT_TRUE(invoice.ended());
    ASSERT_TRUE(settleUntil([&] { return labels.started.size() >= 2; }));
    // Waiting for two labels would not reveal a third. Letting every open context finish first
    // gives the pick list time to ask for labels again, which the exact comparison below would
    // then catch.
    settleUntil([] { return runtime::Runtime::get().openContexts() == 0; });
    // The order tells who asked: the invoice starts the invoice labels first, the pick list
    // started alone starts the customer labels first.
    EXPECT_EQ(labels.started, (std::vector<std::string>{"Prn:InvoiceLabel:0", "Prn:CustomerLabel:1"}));
    // The pick list printed meanwhile, behind the invoice.
    EXPECT_TRUE(pdfText(w.printed()).contains("PACKING LIST"));

    // Without this the two earlier entries would satisfy the next wait at once.
    labels.started.clear();
    StartedRun alone(QStringLiteral("PRN:INVOICEPICKLIST"));
    ASSERT_TRUE(alone.ended());
    ASSERT_TRUE(settleUntil([&] { return labels.started.size() >= 2; }));
    EXPECT_EQ(labels.started, (std::vector<std::string>{"Prn:CustomerLabel:1", "Prn:InvoiceLabel:0"}));
}

// The labels after a pick list, in the twins' orders.
TEST(PickListLabels, orderOfBothTwins)
{
    struct Case {
        const char* name;
        reports::PickListKind kind;
        int address, shipping, invoice, barcode;
        std::vector<std::string> expected;
    };
    // In the kind, the first flag means tagged and the second reversed. Start-up 1 is the address
    // label and 2 the shipping label; when both are set, as in the first case, the address label
    // wins. The bar-code setting changes the address label's procedure but not the shipping
    // label's. The tagged reversed list offers the invoice labels only when no address label is
    // due.
    const Case cases[] = {
        {"single", {false, false}, 1, 1, 1, 0, {"Prn:CustomerLabel:1", "Prn:InvoiceLabel:0"}},
        {"single reversed", {false, true}, 1, 0, 1, 0, {"Prn:CustomerLabel:1", "Prn:InvoiceLabel:0"}},
        // Shipping labels have no bar-code form.
        {"tagged", {true, false}, 0, 1, 1, 1, {"Prn:CustomerLabel:2", "Prn:InvoiceLabel:0"}},
        {"tagged, address labels with bar codes", {true, false}, 1, 0, 0, 1, {"Prn:CustomerLabelwithBarCode:1"}},
        {"tagged reversed", {true, true}, 1, 0, 1, 0, {"Prn:CustomerLabel:1"}},
        {"tagged reversed, invoice labels alone", {true, true}, 0, 0, 1, 0, {"Prn:InvoiceLabel:0"}},
        {"none", {true, false}, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The choice of labels depends on the settings record and the kind alone, so no program,
        // database or run is needed.
        data::SetRep ser;
        ser.PickList = 1;
        ser.PrintCustomerAddressLabel = UInt8(c.address);
        ser.PrintCustomerShippingLabel = UInt8(c.shipping);
        ser.PrintInvoiceLabels = UInt8(c.invoice);
        ser.UPSCSValue = UInt8(c.barcode);
        std::vector<std::string> got;
        for (const reports::FollowUp& f : reports::pickListLabels(ser, c.kind)) {
            got.push_back(QStringLiteral("%1:%2").arg(f.procedure).arg(f.startUp).toStdString());
            EXPECT_FALSE(f.prompt.isEmpty());
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Tags 9, 2 and 5 print 2, 5 and 9, each from a new page with its own page
// numbers, count and memo; other tables' tags are not printed; the tags stay.
TEST(PickListTagged, inInvoiceOrderEachWithItsOwnPages)
{
    struct Case {
        const char* name;
        int pagesOf2; // the normal layout spaces its lines
    };
    // Invoice 2 has 40 lines, which take three pages in the normal layout and two in the mirrored
    // one.
    for (const Case& c : {Case{"PRN:INVOICEPICKLISTTAGGED", 3}, Case{"Prn:InvoicePickListTaggedReverse", 2}}) {
        SCOPED_TRACE(c.name);
        PickWorld w;
        w.captions([](data::SetRep& s) {
            s.ADDMEMOPICKLIST = 1;
            s.PrintTotalItems = 1;
        });
        w.invoice(2, 40);
        w.invoice(5, 1);
        w.invoice(9, 2, {}, {}, true);
        // Written last and never tagged, so data::GLO() names invoice 7 during the run. A tagged
        // list that went by that number would print it and fail the page count.
        w.invoice(7, 1);
        for (int n : {9, 2, 5})
            w.tag(3, n);
        // Uses record number 7 on purpose: it matches an existing invoice, so a report that
        // ignored the table would print one invoice too many.
        w.tag(4, 7); // a purchase order's tag
        const reportkit::PageList pages = preview(c.name);
        // Invoices 5 and 9 take one page each, which gives 3 + 2 = 5 pages for the normal layout
        // and 2 + 2 = 4 for the mirrored one.
        ASSERT_EQ(pages.size(), c.pagesOf2 + 2);
        std::vector<std::string> numbers, pageOf, memos;
        for (int n = 0; n < pages.size(); ++n) {
            numbers.push_back(textOf(pages[n], "INV:InvoiceNo").toStdString());
            pageOf.push_back((textOf(pages[n], "REPORTPAGENO") + "/" + textOf(pages[n], "PVPGOFPGSTR")).toStdString());
            memos.push_back(textOf(pages[n], "INV:Memos").toStdString());
        }
        // For the normal layout this builds five entries per list: numbers 2, 2, 2, 5, 9; pages
        // 1/3, 2/3, 3/3, 1/1, 1/1; and memos that stay empty until the last page of invoice 2.
        std::vector<std::string> wantNumbers(size_t(c.pagesOf2), "00000002"), wantPages, wantMemos;
        for (int n = 1; n <= c.pagesOf2; ++n)
            wantPages.push_back(std::to_string(n) + "/" + std::to_string(c.pagesOf2));
        wantMemos.assign(size_t(c.pagesOf2 - 1), "");
        wantMemos.push_back("Total Items: 40");
        wantNumbers.insert(wantNumbers.end(), {"00000005", "00000009"});
        wantPages.insert(wantPages.end(), {"1/1", "1/1"});
        wantMemos.insert(wantMemos.end(), {"Total Items: 1", "Total Items: 2"});
        EXPECT_EQ(numbers, wantNumbers);
        EXPECT_EQ(pageOf, wantPages);
        EXPECT_EQ(memos, wantMemos);
        // Each invoice in its own customer's language.
        EXPECT_EQ(textOf(pages[c.pagesOf2], "DESCRIPTIONSTRING"), "Description");
        // The pages of invoice 2 fill the indexes below pagesOf2, so that index is invoice 5 and
        // the next one invoice 9, whose customer uses the second caption set.
        EXPECT_EQ(textOf(pages[c.pagesOf2 + 1], "DESCRIPTIONSTRING"), "Artikel");
        EXPECT_EQ(textOf(pages[c.pagesOf2 + 1], "GLO:CustomerCompany"), "Customer 9");
        for (int n : {2, 5, 9})
            EXPECT_TRUE(w.tagged(3, n)) << n;
    }
}

// Each invoice's header shows its own sales ID, order and tax captions, and
// none that the invoice before had.
TEST(PickListTagged, headerCaptionsOfEachInvoiceAlone)
{
    PickWorld w;
    w.captions([](data::SetRep& s) {
        s.DISPLAYTAXNO = 1;
        s.TAXNOSTRING = "Tax #:";
        s.SALESIDSTRING = "Sales ID#:";
        s.ORDERNOSTRING = "Order #:";
    });
    // Invoice 2 prints first and carries every optional caption; invoice 5 has none of its own, so
    // anything left over from the first header would show on the second page.
    w.invoice(2, 1, [](data::Invoice& inv) {
        inv.SalesmanNo = "S1";
        inv.POnumber = "PO-9";
    });
    w.invoice(5, 1);
    {
        data::Context ctx(w.tw.world());
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        // The key has to be in the record before the fetch, and the tax number is set after it,
        // because the fetch fills the record from the stored row. The update then keeps the
        // company name and language written by invoice().
        ctx.CUS.CustomerNo = "C2";
        ASSERT_EQ(ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
        ctx.CUS.TaxNumber = "T-77";
        ASSERT_EQ(ctx.Access.Customer.update(), Level::Benign);
    }
    w.tag(3, 2);
    w.tag(3, 5);
    const reportkit::PageList pages = preview("PRN:INVOICEPICKLISTTAGGED");
    ASSERT_EQ(pages.size(), 2);
    const reportkit::Page &first = pages[0], &second = pages[1];
    EXPECT_EQ(textOf(first, "SALESIDSTRING"), "Sales ID#:");
    EXPECT_EQ(textOf(first, "INV:SalesmanNo"), "S1");
    EXPECT_EQ(textOf(first, "ORDERNOSTRING"), "Order #:");
    EXPECT_EQ(textOf(first, "INV:POnumber"), "PO-9");
    EXPECT_EQ(textOf(first, "TAXNOSTRING"), "Tax #:");
    EXPECT_EQ(textOf(first, "CUSTOMERTAXNO"), "Tax #: T-77");
    EXPECT_FALSE(printedControl(first, "ABNSTRING"));
    EXPECT_EQ(textOf(second, "SALESIDSTRING"), "");
    EXPECT_EQ(textOf(second, "ORDERNOSTRING"), "");
    EXPECT_EQ(textOf(second, "INV:POnumber"), "");
    // The tax caption comes from the settings and so prints for both invoices; the customer's own
    // number is what must be absent on the second page.
    EXPECT_EQ(textOf(second, "TAXNOSTRING"), "Tax #:");
    EXPECT_FALSE(printedControl(second, "CUSTOMERTAXNO"));
    EXPECT_EQ(textOf(second, "GLO:ShippingCompany"), "Depot");
    EXPECT_EQ(textOf(second, "GLO:ShippingAddress"), "4 Dock Road");
}

// A tag whose invoice is gone prints nothing and goes; with nothing left to
// print the run says so and still offers the labels.
TEST(PickListTagged, goneInvoicesAndNothingTagged)
{
    PickWorld w;
    w.captions([](data::SetRep& s) { s.PrintCustomerAddressLabel = 1; });
    w.invoice(2, 1);
    w.tag(3, 2);
    // No invoice 3 was written, so this tag points at nothing.
    w.tag(3, 3);
    Recorder labels;
    labels.add(QStringLiteral("Prn:CustomerLabel"));
    const reportkit::PageList pages = preview("PRN:INVOICEPICKLISTTAGGED");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textOf(pages[0], "INV:InvoiceNo"), "00000002");
    EXPECT_TRUE(w.tagged(3, 2));
    EXPECT_FALSE(w.tagged(3, 3));
    EXPECT_EQ(labels.started.size(), 1u);

    {
        data::Context ctx(w.tw.world());
        // Clears the tags of table 3, invoice 2's included, so that the tag set next is the only
        // one and leads nowhere.
        data::NEWTAG_(ctx, 3);
    }
    w.tag(3, 3);
    data::GLO().PrintPreview = 1;
    StartedRun run(QStringLiteral("Prn:InvoicePickListTaggedReverse"));
    ASSERT_TRUE(run.ended());
    // The same response as for a cancelled run.
    EXPECT_EQ(run.response, 2);
    EXPECT_TRUE(w.person.saw(QStringLiteral("Nothing to Preview.")));
    EXPECT_FALSE(w.tagged(3, 3));
    // The labels are started after the run's window has gone, so counting them earlier could miss
    // the second one.
    ASSERT_TRUE(run.gone());
    // The recorder was not cleared, so this is one start from the preview above and one from this
    // run.
    EXPECT_EQ(labels.started.size(), 2u);
}

// The pick lists leave the invoice tags; the invoice-label report they start
// is what removes them.
TEST(PickListTagged, tagsStayUnlessInvoiceLabelsPrint)
{
    for (int invoiceLabels : {0, 1}) {
        SCOPED_TRACE(invoiceLabels);
        PickWorld w;
        w.captions([&](data::SetRep& s) { s.PrintInvoiceLabels = UInt8(invoiceLabels); });
        w.invoice(2, 1);
        w.tag(3, 2);
        Recorder labels;
        // Does what matters here about the label report, clearing the invoice tags when it is
        // started. The tag's fate then shows whether the pick list started it.
        labels.add(QStringLiteral("Prn:InvoiceLabel"),
                   [](platform::ThreadContext& ctx) { data::NEWTAG_(data::dataContext(ctx), 3); });
        // The pages are not looked at; the run matters for the labels it starts and the tags it
        // leaves.
        preview("PRN:INVOICEPICKLISTTAGGED");
        EXPECT_EQ(labels.started.size(), size_t(invoiceLabels));
        EXPECT_EQ(w.tagged(3, 2), invoiceLabels == 0);
    }
}

// A cancelled pick list prints nothing, and still offers the labels: also
// when the cancel comes before the run has read a single row (here the run
// waits for another station's write until the operator has answered).
TEST(PickList, cancelledPrintsNothingAndStillOffersTheLabels)
{
    PickWorld w;
    w.captions([](data::SetRep& s) { s.PrintCustomerAddressLabel = 1; });
    w.invoice(7, 2);
    Recorder labels;
    labels.add(QStringLiteral("Prn:CustomerLabel"));
    data::GLO().PrintPreview = 0;
    StartedRun run(QStringLiteral("PRN:INVOICEPICKLIST"));
    ASSERT_TRUE(run.proc);
    // A plain second connection plays the other station. Its exclusive transaction holds the run
    // up before its first row, so the click below arrives at a known moment.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(w.tw.dataPath(QStringLiteral("Corvanta.rkd")).toUtf8().constData(), &other), SQLITE_OK);
    // If the program is using the file at that instant, the BEGIN retries for up to five seconds
    // instead of failing at once.
    sqlite3_busy_timeout(other, 5000);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The result is kept and asserted further down. An ASSERT here would return with the lock
    // still held and the connection open. The wait also ends if the run disappears.
    const bool running =
        settleUntil([&] { return !run.proc || run.proc->run()->outcome() != reportkit::ReportRun::Outcome::NotStarted; });
    if (running && run.proc) {
        // The answer has to be ready before the click, since the confirmation question may come up
        // while the click is being handled.
        w.person.answers = {errors::Yes};
        QTest::mouseClick(run.proc->window()->cancelButton(), Qt::LeftButton);
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(running);
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 2);
    // With the preview off the report would have been written to this file, so its absence shows
    // that nothing was printed.
    EXPECT_FALSE(QFileInfo::exists(w.printed()));
    // The labels follow once the run's window has gone.
    settleUntil([&] { return !labels.started.empty(); });
    EXPECT_EQ(labels.started, std::vector<std::string>{"Prn:CustomerLabel:1"});
}

// After one document the customer labels name it, so its ship-to prints;
// the invoice labels need no name.
TEST(PickListLabels, customerLabelsNameTheDocument)
{
    data::SetRep ser;
    ser.PrintCustomerShippingLabel = 1;
    ser.PrintInvoiceLabels = 1;
    ser.UPSCSValue = 1;
    std::vector<std::string> got;
    // The number is added to the customer labels only. For the invoice labels the lookup finds no
    // parameter, and an absent value converts to 0, hence the trailing ":0" in the expected text.
    for (const reports::FollowUp& f : reports::namingDocument(reports::invoiceFollowUps(ser, {}), "InvoiceNo", 44))
        got.push_back(QStringLiteral("%1:%2:%3")
                          .arg(f.procedure)
                          .arg(f.startUp)
                          .arg(f.parameters.value(QStringLiteral("InvoiceNo")).toInt())
                          .toStdString());
    EXPECT_EQ(got, (std::vector<std::string>{"Prn:InvoiceLabel:0:0", "Prn:CustomerLabel:2:44"}));
    // Zero counts as no document: the customer label, second in the list, then gets no parameter
    // at all.
    EXPECT_TRUE(reports::namingDocument(reports::invoiceFollowUps(ser, {}), "InvoiceNo", 0)[1].parameters.isEmpty());
}
