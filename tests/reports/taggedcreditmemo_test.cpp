/*
 * Runs the credit memo print jobs on records written for each test, then checks the pages, the
 * printed marks, the tags and the PDF files they leave. MemoBatch holds the program, writes memos
 * and sets tags; a test then sets the mode globals and starts a procedure by its name. Records,
 * tags and recorders have to be in place before that start, because the run works from what it
 * finds then. The helpers open contexts of their own, so a mark is read back from the stored
 * record and not from a buffer the test filled.
 */
#include "data/tagging/Tagging.h"
#include "reports/credits/CreditMemoDocuments.h"
#include "tests/reports/ReportTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace report_tests;
using files::Level;

namespace {

// Credit memos written as records for customer C1, and the tags of table 10
// as the print selection sets them.
struct MemoBatch : Program {
    // The caller's settings run last, so a test can blank or replace a caption of the standard
    // set.
    MemoBatch(const std::function<void(data::SetRep&)>& settings = {})
    {
        writeCompany([](data::SetUp& s) { s.CURRENCYSYMBOL = "$"; });
        setRep([&](data::SetRep& s) {
            invoiceCaptionSet(s);
            s.CREDITMEMOSTRING = "CREDIT MEMO";
            s.TOTALCREDITSTRING = "Total Credit:";
            s.STATETAXSTRING = "Tax";
            if (settings)
                settings(s);
        });
        data::Context ctx(tw.world());
        ctx.Access.Customer.open();
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = "C1";
        ctx.CUS.Company = "Acme Ltd";
        ctx.Access.Customer.insert();
    }

    // Writes a memo whose lines are worth 10 each, so 30 lines give a total of 300. An ASSERT that
    // fails in here leaves only this helper, and the calling test goes on.
    void memo(int number, int lines, const std::function<void(data::Credit&)>& change = {})
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Credit.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Crscription.open(), Level::Benign);
        data::Credit::table().clear(ctx.CRE);
        ctx.CRE.CreditMemoNo = number;
        ctx.CRE.CustomerNo = "C1";
        ctx.CRE.Date = 81000;
        ctx.CRE.CURRENCYRATE = 1;
        ctx.CRE.DISPLAYCURRENCYTYPE = "x,xxx.xx";
        ctx.CRE.CURRENCYSYMBOL = "$";
        ctx.CRE.RETAIL = 10.0 * lines;
        ctx.CRE.TotalDue = 10.0 * lines;
        ctx.CRE.Memos = QStringLiteral("Memo %1").arg(number).toStdString();
        // Runs after the defaults and before the insert, so whatever it changes is what gets
        // stored.
        if (change)
            change(ctx.CRE);
        ASSERT_EQ(ctx.Access.Credit.insert(), Level::Benign);
        for (int i = 1; i <= lines; ++i) {
            data::Crscription::table().clear(ctx.CRS);
            ctx.CRS.CreditMemoNo = number;
            ctx.CRS.ItemNo = i;
            ctx.CRS.STOCKNO = QStringLiteral("ST-%1").arg(i).toStdString();
            ctx.CRS.DESCRIPTION = QStringLiteral("Returned %1").arg(i).toStdString();
            ctx.CRS.QUANTITY = 1;
            ctx.CRS.PRICE = 10;
            ctx.CRS.AMOUNT = 10;
            ASSERT_EQ(ctx.Access.Crscription.insert(), Level::Benign);
        }
    }

    // The order of the numbers is no promise about printing: tags set as 8, 5, 11 still print 5
    // before 8.
    void tag(std::initializer_list<int> numbers)
    {
        for (int n : numbers)
            data::SETTAG_(station, 10, n);
    }
    bool tagged(int n) { return data::GETTAG_(station, 10, n) == 1; }
    // A memo that cannot be fetched gives "?", which keeps it apart from the empty string of a
    // memo that is there but unmarked.
    std::string mark(int n)
    {
        data::Context ctx(tw.world());
        ctx.Access.Credit.open();
        ctx.CRE.CreditMemoNo = n;
        if (ctx.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key) != Level::Benign)
            return "?";
        return ctx.CRE.Printed.qstr().trimmed().toStdString();
    }
    // Deletes the memo's record and makes no call on the tags. Called after tag(), it sets up a
    // tag whose memo has vanished.
    void remove(int n)
    {
        data::Context ctx(tw.world());
        ctx.Access.Credit.open();
        ctx.CRE.CreditMemoNo = n;
        ASSERT_EQ(ctx.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key), Level::Benign);
        ASSERT_EQ(ctx.Access.Credit.deleteRecord(), Level::Benign);
    }
    // The file names carry zero-padded numbers, so sorting by name is also sorting by memo number.
    QStringList pdfFiles() { return QDir(tw.workPath("Pdf")).entryList(QDir::Files, QDir::Name); }

    // Built from the base's world before the constructor body runs, and kept for the whole test,
    // so tags are set and read through one and the same context.
    data::Context station{tw.world()};
};

// Gives one "memo:page/count" entry per page, such as "5:1/2". toInt drops the leading zeros of
// the printed number, and turns a missing or unreadable one into 0.
std::vector<std::string> pageNumbers(const reportkit::PageList& pages)
{
    std::vector<std::string> out;
    for (int i = 0; i < pages.size(); ++i)
        out.push_back(QStringLiteral("%1:%2/%3")
                          .arg(textOf(pages[i], "CRE:CreditMemoNo").toInt())
                          .arg(textOf(pages[i], "REPORTPAGENO"), textOf(pages[i], "PVPGOFPGSTR"))
                          .toStdString());
    return out;
}

// The QPointer becomes null when the process window is destroyed, and that is taken as the end of
// the run. False means it did not close while settleUntil was waiting.
bool processTagged()
{
    QPointer<QWidget> w = runtime::Runtime::get().start(QStringLiteral("Win:ProcessTaggedCreditMemo"));
    return settleUntil([&] { return w.isNull(); });
}

} // namespace

// Memos of two pages and of one: 1/2, 2/2, 1/1, each footer with its own memo
// and subtotal; printed, both are marked and the run's tags go, while a tag
// set during the run and a vanished memo's page stay out of it.
TEST(TaggedCreditMemos, eachMemoOnPagesOfItsOwn)
{
    MemoBatch w;
    // Thirty lines are enough to need a second page, which the count 1/2 and 2/2 depends on.
    w.memo(5, 30);
    w.memo(8, 1, [](data::Credit& c) { c.CURRENCYRATE = 2; });
    w.memo(9, 1);
    w.memo(11, 1);
    w.tag({8, 5, 11});
    // Deleted after tagging, so the run meets tag 11 without a memo: it prints no page, yet the
    // tag is cleared at the end.
    w.remove(11);
    data::GLO().PrintPreview = 1;
    StartedRun run(QStringLiteral("Prn:CreditMemoTagged"));
    // Memo 9 exists but is tagged only while the run is under way, so it must be neither printed,
    // marked nor untagged.
    ASSERT_TRUE(run.previewed(true, [&] { w.tag({9}); }));
    EXPECT_EQ(run.response, 1);
    EXPECT_EQ(pageNumbers(run.pages), (std::vector<std::string>{"5:1/2", "5:2/2", "8:1/1"}));
    ASSERT_EQ(run.pages.size(), 3);
    EXPECT_EQ(textOf(run.pages[1], "CRE:Memos"), "Memo 5");
    EXPECT_EQ(textOf(run.pages[1], "SUBTOTALAMOUNT"), "300.00");
    EXPECT_EQ(textOf(run.pages[2], "CRE:Memos"), "Memo 8");
    // One line of 10 at the memo's currency rate of 2 gives 20.00.
    EXPECT_EQ(textOf(run.pages[2], "SUBTOTALAMOUNT"), "20.00");
    // The subtotal closes a memo, so the first of its two pages has none.
    EXPECT_FALSE(printedControl(run.pages[0], "SUBTOTALAMOUNT"));
    EXPECT_EQ(w.mark(5), "P");
    EXPECT_EQ(w.mark(8), "P");
    EXPECT_EQ(w.mark(9), "");
    // The tags may go a little after the response is in, hence the wait; once 5 is cleared the
    // others are checked directly.
    ASSERT_TRUE(settleUntil([&] { return !w.tagged(5); }));
    EXPECT_FALSE(w.tagged(8));
    EXPECT_FALSE(w.tagged(11));
    EXPECT_TRUE(w.tagged(9));
    testing_support::expectGolden(QStringLiteral("creditmemo_tagged"), run.pages);
}

// A preview closed without printing marks nothing; the run's tags go.
TEST(TaggedCreditMemos, unprintedPreviewMarksNothing)
{
    MemoBatch w;
    w.memo(5, 1);
    w.tag({5});
    data::GLO().PrintPreview = 1;
    StartedRun run(QStringLiteral("Prn:CreditMemoTaggedReverse"));
    ASSERT_TRUE(run.previewed(false));
    // A preview closed unprinted answers 2, where a printed one answers 1.
    EXPECT_EQ(run.response, 2);
    EXPECT_EQ(w.mark(5), "");
    EXPECT_FALSE(w.tagged(5));
    EXPECT_EQ(int(data::GLO().PrintPreview), 1);
}

// One PDF per tagged memo that is there, in number order, then one hand-off
// naming exactly those; the tags stay for the e-mail window, nothing is
// marked, and the mode globals are as they were.
TEST(TaggedCreditMemoPdf, writesOnePdfEachAndHandsThemOver)
{
    MemoBatch w;
    w.memo(1, 2);
    w.memo(2, 1);
    w.memo(3, 1);
    w.tag({3, 1, 2});
    // Table 3 holds the invoice tags; number 4 must not turn up among the credit memos handed
    // over.
    data::SETTAG_(w.station, 3, 4); // an invoice's tag
    w.remove(2);
    Recorder mail;
    // Registered before the process starts, so that the hand-off reaches the recorder.
    mail.add(QStringLiteral("Win:EmailCreditMemoTagged"));
    ASSERT_TRUE(processTagged());
    EXPECT_EQ(w.pdfFiles(), QStringList({"CM00000001.pdf", "CM00000003.pdf"}));
    EXPECT_TRUE(pdfText(w.tw.workPath("Pdf/CM00000003.pdf")).contains(QStringLiteral("00000003")));
    ASSERT_EQ(mail.params.size(), 1u);
    EXPECT_EQ(mail.params[0].value("CreditMemos").toList(), QVariantList({1, 3}));
    EXPECT_EQ(mail.params[0].value("Files").toStringList(),
              QStringList({w.tw.workPath("Pdf/CM00000001.pdf"), w.tw.workPath("Pdf/CM00000003.pdf")}));
    EXPECT_TRUE(w.tagged(1) && w.tagged(3));
    EXPECT_EQ(w.mark(1), "");
    EXPECT_EQ(int(data::GLO().SendEmail), 0);
    EXPECT_EQ(int(data::GLO().ThreadNo), 0);
}

// Cancelled while the first memo is made: only that one is mailed.
TEST(TaggedCreditMemoPdf, cancelHandsOverWhatWasWritten)
{
    MemoBatch w;
    w.memo(1, 1);
    w.memo(2, 1);
    w.tag({1, 2});
    Recorder mail;
    mail.add(QStringLiteral("Win:EmailCreditMemoTagged"));
    int calls = 0;
    ASSERT_TRUE(runtime::Runtime::get().factory(QStringLiteral("Prn:CreditMemo")));
    // Copied before the name is registered anew, so the wrapper below calls the real print
    // procedure and not itself.
    const runtime::WindowFactory print = *runtime::Runtime::get().factory(QStringLiteral("Prn:CreditMemo"));
    runtime::Runtime::get().registerProcedure(
        QStringLiteral("Prn:CreditMemo"), [&](platform::ThreadContext& ctx, const platform::Parameters& p) {
            // The cancel is sent on the first call, before the memo is made, and the print still
            // goes ahead. Memo 1 is therefore finished and mailed, while memo 2 is never started
            // and calls stays at 1.
            if (++calls == 1)
                if (auto* process = qobject_cast<reports::ProgressWindow*>(ctx.window.data()))
                    emit process->cancelRequested();
            return print(ctx, p);
        });
    ASSERT_TRUE(processTagged());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.pdfFiles(), QStringList({"CM00000001.pdf"}));
    ASSERT_EQ(mail.params.size(), 1u);
    EXPECT_EQ(mail.params[0].value("CreditMemos").toList(), QVariantList({1}));
}

// The refund receipt: three lines, the totals once with every tax of the
// memo, on the receipt printer; the memo's mark stays as it was.
TEST(CreditMemoReceipt, printsThreeLinesAndItsTotals)
{
    MemoBatch w([](data::SetRep& s) { s.ReceiptPrinter = "Office"; });
    // The four taxes, 1 + 0.5 + 0.25 + 0.25, print as the single figure 2.00. With three lines of
    // 10 they make the 32 that is refunded, stored as a negative total.
    w.memo(6, 3, [](data::Credit& c) {
        c.TAX = 1;
        c.GST = 0.5;
        c.COUNTYTAX = 0.25;
        c.CITYTAX = 0.25;
        c.TotalDue = -32;
        c.SalesmanNo = "S1";
    });
    // The e-mail mode is switched on, and the receipt is still expected among the printed
    // deliveries.
    data::GLO().SendEmail = 1;
    data::GLO().CreditMemoNo = 6;
    StartedRun run(QStringLiteral("Prn:CreditMemoReceipt"));
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 1);
    ASSERT_EQ(w.delivered.size(), 1u);
    ASSERT_EQ(w.delivered[0].size(), 1);
    const reportkit::Page& pg = w.delivered[0][0];
    EXPECT_EQ(textOf(pg, "CRS:STOCKNO"), "ST-1\nST-2\nST-3");
    EXPECT_EQ(textOf(pg, "Tax"), "2.00");
    EXPECT_EQ(textOf(pg, "AmountOwed"), "-32.00");
    EXPECT_EQ(textOf(pg, "Caption4"), "Amount Refunded:");
    const QString text = pdfText(w.printed());
    EXPECT_TRUE(text.contains(QStringLiteral("00000006"))) << text.toStdString();
    EXPECT_EQ(w.mark(6), "");
    testing_support::expectGolden(QStringLiteral("creditmemo_receipt"), w.delivered[0]);
}

// Each memo of a batch drops the columns of its own caption set only: a
// customer whose language has no quantity caption leaves the next memo's
// quantity column in place.
TEST(TaggedCreditMemos, eachMemoDropsOnlyItsOwnColumns)
{
    // Empties the quantity caption of the alternate language only; customer C2 below reads that
    // set, C1 does not.
    MemoBatch w([](data::SetRep& s) { s.QUANTITYSTRING1 = ""; });
    {
        data::Context ctx(w.tw.world());
        ctx.Access.Customer.open();
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = "C2";
        ctx.CUS.UseAlternateLanguage = 1;
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
    }
    // The memo without the column has the lower number and so prints first; a column dropped for
    // the whole batch would then be absent from memo 4 too.
    w.memo(3, 1, [](data::Credit& c) { c.CustomerNo = "C2"; });
    w.memo(4, 1);
    w.tag({3, 4});
    data::GLO().PrintPreview = 1;
    StartedRun run(QStringLiteral("Prn:CreditMemoTagged"));
    ASSERT_TRUE(run.previewed(false));
    ASSERT_EQ(run.pages.size(), 2);
    EXPECT_FALSE(printedControl(run.pages[0], "CRS:QUANTITY"));
    EXPECT_TRUE(printedControl(run.pages[1], "CRS:QUANTITY"));
    EXPECT_TRUE(printedControl(run.pages[1], "QUANTITYSTRING"));
}
