#include "platform/world/World.h"
#include "tests/reports/DocumentWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace report_tests;
using files::Level;

namespace {

// What the shared behaviours look for on one kind's pages.
struct Kind {
    const char* name;
    const DocumentFixture& (*fixture)();
    const char* titleControl; // the letterhead's
    const char* subtotal;     // the totals' first amount
    const char* title;        // the blank form's
    const char* email;        // the party's address
    const char* reversedTrace;
    // The document, SetRep and party's language the reversed trace was taken with.
    int reversedLines;
    std::function<void(data::SetRep&)> reversedCaptions;
    bool reversedAlternate;
};

const Kind kinds[] = {
    {"Invoice", &invoiceFixture, "INVOICESTRING", "SUBTOTAL", "INVOICE", "", "invoice_reversed", 2,
     [](data::SetRep& s) { s.LogoSize = 2; }, false},
    {"CreditMemo",
     &creditMemoFixture,
     "CREDITMEMOSTRING",
     "SUBTOTALAMOUNT",
     "CREDIT MEMO",
     "buyer@acme.test",
     "creditmemo_reversed",
     1,
     {},
     false},
    {"PurchaseOrder",
     &purchaseOrderFixture,
     "PURCHASEORDERSTRING",
     "SUBTOTALAMOUNT",
     "PURCHASE ORDER",
     "sales@parts.test",
     "purchaseorder_reversed",
     1,
     {},
     true},
};

void PrintTo(const Kind& k, std::ostream* os)
{
    *os << k.name;
}

class DocumentKinds : public testing::TestWithParam<Kind> {
protected:
    const DocumentFixture& fixture() const { return GetParam().fixture(); }
    const rules::DocumentKind& row() const { return *fixture().source->kind; }
    QString print() const { return QString::fromLatin1(row().print); }
    QString numberParameter() const { return QString::fromLatin1(fixture().source->numberParameter); }
};

} // namespace

// Printed, from the preview or directly, the document is marked "P"; a
// preview closed without printing leaves it as it was.
TEST_P(DocumentKinds, markedOnlyByACompletedPrint)
{
    {
        DocumentWorld w(fixture());
        w.company();
        w.captions();
        w.document(1);
        data::GLO().PrintPreview = 1;
        {
            StartedRun run(print());
            ASSERT_TRUE(run.previewed(false));
            EXPECT_EQ(run.response, 2);
        }
        EXPECT_EQ(w.mark(), "");
        // As the list hands it over again (an order's run takes its number away).
        fixture().handOver(fixture().number);
        {
            StartedRun run(print());
            ASSERT_TRUE(run.previewed(true));
            EXPECT_EQ(run.response, 1);
        }
        EXPECT_EQ(w.mark(), "P");
    }
    DocumentWorld direct(fixture());
    direct.company();
    direct.captions();
    direct.document(1);
    data::GLO().PrintPreview = 0;
    StartedRun run(print());
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 1);
    EXPECT_TRUE(QFileInfo::exists(direct.printed()));
    EXPECT_EQ(direct.mark(), "P");
}

// A blank form on plain paper: the standard memo in its box, no totals, no
// page numbers; its modes are consumed and the starter's print choice comes
// back.
TEST_P(DocumentKinds, blankFormGivesThePrintChoiceBack)
{
    DocumentWorld w(fixture());
    w.company();
    w.captions();
    data::Globals& g = data::GLO();
    g.PrintChoice = 0;
    g.ThreadNo = 1;
    g.StartUp = 5;
    g.Memos = "Quote our number";
    fixture().handOver(0);
    const reportkit::PageList pages = previewPages(row().print);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textOf(pages[0], "GLO:Memos"), "Quote our number");
    EXPECT_EQ(textOf(pages[0], GetParam().titleControl), GetParam().title);
    EXPECT_FALSE(printedControl(pages[0], GetParam().subtotal));
    EXPECT_FALSE(printedControl(pages[0], "REPORTPAGENO"));
    EXPECT_EQ(int(g.PrintChoice), 1);
    EXPECT_EQ(int(g.ThreadNo), 0);
    EXPECT_EQ(int(g.StartUp), 0);
    EXPECT_TRUE(g.Memos.qstr().trimmed().isEmpty());
}

// An e-mail run writes the pages under the document's own name and hands
// them to the kind's e-mail window with its number and the party's address;
// the document stays unmarked until the mail layer takes it, the preview
// switch is untouched. A document that is not there writes nothing and
// starts no e-mail, nor does SER:PrintOnlyPDF make it.
TEST_P(DocumentKinds, pdfIsWrittenAndHandedToEmail)
{
    DocumentWorld w(fixture());
    w.company([](data::SetUp& s) { s.MakePDF = 1; });
    w.captions();
    w.document(2);
    const reports::DocumentSource& s = *fixture().source;
    Recorder mail;
    mail.add(QString::fromLatin1(row().email));
    data::GLO().SendEmail = 1;
    data::GLO().PrintPreview = 1;
    const QString file = s.pdfPath(w.tw.world(), fixture().number);
    {
        StartedRun run(print());
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 1);
    }
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("%1").arg(fixture().number, 8, 10, QLatin1Char('0'))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(fixture().lineText) + "2"));
    ASSERT_EQ(mail.started.size(), 1u);
    EXPECT_EQ(mail.params[0].value("File").toString(), file);
    EXPECT_EQ(mail.params[0].value(numberParameter()).toInt(), fixture().number);
    EXPECT_EQ(mail.params[0].value("EmailAddress").toString().toStdString(), GetParam().email);
    EXPECT_EQ(fixture().emailGlobal(), GetParam().email);
    EXPECT_EQ(reports::globalNumber(*fixture().source), fixture().number) << "kept for the e-mail window";
    EXPECT_EQ(w.mark(), "");
    EXPECT_EQ(int(data::GLO().SendEmail), 0);
    EXPECT_EQ(int(data::GLO().PrintPreview), 1);

    QFile::remove(file);
    {
        data::Context ctx(w.tw.world());
        ctx.Access.SetRep.open();
        ctx.SER.RECORDNO = 1;
        ASSERT_EQ(ctx.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
        ctx.SER.PrintOnlyPDF = 1;
        ASSERT_EQ(ctx.Access.SetRep.update(), Level::Benign);
    }
    {
        StartedRun run(print(), {{numberParameter(), 99}});
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 2);
    }
    EXPECT_FALSE(QFileInfo::exists(s.pdfPath(w.tw.world(), 99)));
    EXPECT_EQ(mail.started.size(), 1u);
}

// The mirrored letterhead: the company at the right, the title at the left.
TEST_P(DocumentKinds, reversedLetterheadMirrorsTheCompanyAndTitle)
{
    DocumentWorld w(fixture());
    w.alternate = GetParam().reversedAlternate;
    w.company();
    w.captions(GetParam().reversedCaptions);
    w.document(GetParam().reversedLines);
    const reportkit::PageList pages = previewPages(row().printReversed);
    ASSERT_EQ(pages.size(), 1);
    double company = -1, title = -1;
    for (const reportkit::Item& i : pages[0].items) {
        if (i.control == u"COMPANYNAME")
            company = i.rect.left();
        if (i.control == QLatin1String(GetParam().titleControl))
            title = i.rect.left();
    }
    EXPECT_GT(company, title);
    EXPECT_GE(title, 0);
    testing_support::expectGolden(QString::fromLatin1(GetParam().reversedTrace), pages);
}

// A number this station's form reserved and has not saved is no document:
// neither its letterhead nor its receipt prints it.
TEST_P(DocumentKinds, aDraftPrintsNowhere)
{
    std::vector<const char*> procedures = {row().print};
    if (row().receipt)
        procedures.push_back(row().receipt);
    for (const char* name : procedures) {
        SCOPED_TRACE(name);
        DocumentWorld w(fixture());
        w.company();
        w.captions([](data::SetRep& s) { s.ReceiptPrinter = "Office"; });
        w.document(2);
        data::Context own(w.tw.world());
        ASSERT_EQ(own.connection().exec(files::Store::Data, "UPDATE " + row().header().sqlName() +
                                                                " SET \"_draft\" = 1, \"_station\" = " +
                                                                std::to_string(own.connection().station())),
                  SQLITE_OK);
        data::GLO().PrintPreview = 0;
        StartedRun run(QString::fromLatin1(name));
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 2);
        EXPECT_FALSE(QFileInfo::exists(w.printed()));
        EXPECT_TRUE(w.delivered.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentKinds, testing::ValuesIn(kinds),
                         [](const testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });
