// What the invoice, credit-memo and purchase-order lists do the same way, as
// an operator uses them: Void with its question, the memo read only, Print
// by the letterhead setting or the receipt printer, E-mail, and the globals
// that name the highlighted document while the window it started runs, and
// Delete through the document's form with its stock question.

#include "data/Globals.h"
#include "data/rules/DocumentKind.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using files::Level;
using testing_support::click;
using testing_support::clickCell;
using testing_support::settle;

// What differs between the three lists, as data. The pointers to members pick the globals a kind
// uses, so one test body can read InvoiceNo or PurchaseOrderNo alike.
struct ListKind {
    const rules::DocumentKind* kind;
    // The field naming the party each row joins, and the party stored.
    const char* partyField;
    const char* party;
    // Null for purchase orders, where document() then stores only the party's key.
    const char* nameField; // the party's name on the document, or null
    // The address stored with the party, which must turn up in the e-mail global when a mail or
    // print window starts.
    const char* address;
    files::Int32 data::Globals::*number;
    files::Text<40> data::Globals::*email;
    files::Text<40> data::Globals::*name;
    QColor voidColour;
    // What Delete asks of a live document before its lines give stock back.
    const char* stockQuestion;
};

// Lets GoogleTest print the document's label for a parameter instead of its bytes.
std::ostream& operator<<(std::ostream& os, const ListKind& k)
{
    return os << k.kind->label;
}

const ListKind listKinds[] = {
    {&rules::invoiceKind(), "CustomerNo", "A1", "CUSTOMER", "ann@example.com", &data::Globals::InvoiceNo,
     &data::Globals::CustomerEmailAddress, &data::Globals::CustomerName, QColor(0, 0, 255),
     "Do you wish to return the Invoice Items back to Inventory?"},
    {&rules::creditMemoKind(), "CustomerNo", "A1", "CUSTOMER", "ann@example.com", &data::Globals::CreditMemoNo,
     &data::Globals::CustomerEmailAddress, &data::Globals::CustomerName, QColor(255, 0, 0),
     "Do you wish to remove the Credit Items From Inventory?"},
    {&rules::purchaseOrderKind(), "Vendor", "ACME", nullptr, "orders@acme.test", &data::Globals::PurchaseOrderNo,
     &data::Globals::VendorEmailAddress, &data::Globals::VendorName, QColor(0, 0, 255),
     "Do you wish to remove the Items from BackOrder portion of your Inventory?"},
};

struct Started {
    QString name;
    files::Int32 number;
    QString address;
    int sendEmail;
};

// One running program with its party records stored and its print and mail windows replaced by
// recorders. The tests click on the real list and then look at what was started, asked and stored.
struct Program : testing_support::TablesProgram, testing_support::DocumentFixture<Program> {
    const ListKind& k;
    const rules::DocumentKind& kind;
    std::vector<Started> started;

    explicit Program(const ListKind& listKind) : k(listKind), kind(*listKind.kind)
    {
        // Both a customer and a vendor are stored whatever the kind, so each document finds the
        // party it joins.
        customer([](data::Customer& c) {
            c.CustomerNo = "A1";
            c.Customer_ = "Ann Adams";
            c.LName = "Adams";
            c.EmailAddress = "ann@example.com";
        });
        addVendor("ACME", "A-7", "orders@acme.test");
        // A kind may lack one of these windows, such as the receipt, and its null name is skipped.
        // The lambda copies the name pointer but reaches started through this, so the Program has
        // to stay in place while windows can run.
        for (const char* name : {kind.print, kind.printReversed, kind.receipt, kind.email})
            if (name)
                standIn(QString::fromLatin1(name), [this, name](platform::ThreadContext&) {
                    const data::Globals& g = data::GLO();
                    started.push_back({QString::fromLatin1(name), g.*k.number, (g.*k.email).qstr(), g.SendEmail});
                });
    }
    ~Program() { closeWindows(); }

    // Finds the header file by its table's label, so the helpers below work for each kind without
    // knowing its type.
    files::FileManager& file(data::Context& c) { return *c.accessOf(kind.header().label()); }
    static void set(files::Record& r, const rules::DocumentKind& kind, const char* field, files::Value v)
    {
        rules::headerField(kind, field).set(r, v);
    }

    // A live document of the party, with this memo.
    void document(files::Int32 no, const char* memo)
    {
        // Each helper works on a context of its own, so its buffer is separate from the one the
        // list uses.
        data::Context c(tw.world());
        files::FileManager& f = file(c);
        ASSERT_EQ(f.open(), Level::Benign);
        // Fields not set below start out cleared, among them the void flag, which makes the
        // document a live one.
        kind.header().clear(f.buffer());
        set(f.buffer(), kind, kind.numberField, std::int64_t(no));
        set(f.buffer(), kind, k.partyField, std::string(k.party));
        if (k.nameField)
            set(f.buffer(), kind, k.nameField, std::string("Ann Adams"));
        set(f.buffer(), kind, kind.memosField, std::string(memo));
        set(f.buffer(), kind, "Date", std::int64_t(80990));
        ASSERT_EQ(f.insert(), Level::Benign);
    }
    // Looks the number up by key and reports only whether the fetch succeeded.
    bool has(files::Int32 no)
    {
        data::Context c(tw.world());
        files::FileManager& f = file(c);
        f.open();
        set(f.buffer(), kind, kind.numberField, std::int64_t(no));
        return f.tryFetch(kind.numberKey) == Level::Benign;
    }
    // Sets the flag straight in the file, without the list's Void button and its question. The
    // record is fetched first so that the update keeps its other fields.
    void markVoid(files::Int32 no)
    {
        data::Context c(tw.world());
        files::FileManager& f = file(c);
        ASSERT_EQ(f.open(), Level::Benign);
        set(f.buffer(), kind, kind.numberField, std::int64_t(no));
        ASSERT_EQ(f.tryFetch(kind.numberKey), Level::Benign);
        set(f.buffer(), kind, kind.voidField, std::int64_t(1));
        ASSERT_EQ(f.update(), Level::Benign);
    }
    // Reads the value from the file rather than from the list, so a change that only reached the
    // screen does not pass.
    std::int64_t stored(files::Int32 no, const char* field)
    {
        data::Context c(tw.world());
        files::FileManager& f = file(c);
        f.open();
        set(f.buffer(), kind, kind.numberField, std::int64_t(no));
        // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(f.tryFetch(kind.numberKey), Level::Benign) << no;
        return files::toInt(rules::headerField(kind, field).get(f.buffer()));
    }

    lists::ListFrame* openList() { return open(kind.list); }
    // Documents 1, 2… with these memos, and the list open on them.
    lists::ListFrame* listOf(std::initializer_list<const char*> memos)
    {
        // Numbers follow the order of the memos: {"Call first", ""} gives document 1 a memo and
        // document 2 none.
        files::Int32 no = 0;
        for (const char* memo : memos)
            document(++no, memo);
        return openList();
    }
};

// Takes the number from the row's record, not from the displayed text, so column order and
// formatting do not matter.
files::Int32 numberAt(const rules::DocumentKind& kind, lists::ListFrame* list, int row)
{
    const files::Record& r = *list->list()->model()->row(row)->record;
    return files::Int32(files::toInt(rules::headerField(kind, kind.numberField).get(r)));
}

// Searches by number, so the tests assume nothing about how the list is sorted; -1 means the
// document is not shown.
int rowOf(const rules::DocumentKind& kind, lists::ListFrame* list, files::Int32 no)
{
    for (int r = 0; r < list->list()->model()->rowCount(); ++r)
        if (numberAt(kind, list, r) == no)
            return r;
    return -1;
}

// The document's row highlighted as a click on it does.
void pick(const rules::DocumentKind& kind, lists::ListFrame* list, files::Int32 no)
{
    const int row = rowOf(kind, list, no);
    ASSERT_GE(row, 0) << no;
    clickCell(list->list()->table(), row, 1);
    // The buttons act on the highlighted row, so a click that did not land must stop here rather
    // than let a test act on another document.
    ASSERT_EQ(list->list()->currentRow(), row);
}

// Holds no Program of its own: each test creates one after its parameter is known, and the print
// test needs a fresh one for every case.
class DocumentLists : public ::testing::TestWithParam<ListKind> {};

TEST_P(DocumentLists, voidAsksFirstNoLeavesTheBooksAndYesVoidsAndColoursTheRow)
{
    Program p(GetParam());
    lists::ListFrame* list = p.listOf({"Call first", ""});
    ASSERT_TRUE(list);
    pick(p.kind, list, 1);

    // Taken after the list is open and the row picked, so a difference later can only come from
    // the Void click and its answer.
    const testing_support::Dump before = p.tables();
    p.person.answers = {errors::No};
    click(list, "Void");
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].text, QStringLiteral("Do you wish to Void this %1?").arg(p.kind.label));
    EXPECT_EQ(p.person.shown[0].caption, "Excuse me...");
    // With No as the default button, confirming without looking does not void the document.
    EXPECT_EQ(p.person.shown[0].defaultButton, unsigned(errors::No));
    EXPECT_EQ(p.tables(), before) << "No voids nothing";

    p.person.answers = {errors::Yes};
    click(list, "Void");
    EXPECT_EQ(p.stored(1, p.kind.voidField), 1);
    EXPECT_EQ(p.stored(1, p.kind.voidDateField), p.tw.world().today());
    EXPECT_EQ(p.stored(2, p.kind.voidField), 0) << "only the highlighted one";
    // The row is looked up again, because its position may have changed when the document was
    // voided.
    const int row = rowOf(p.kind, list, 1);
    ASSERT_EQ(list->list()->currentRow(), row) << "the voided row stays highlighted";
    const auto* model = list->list()->model();
    EXPECT_EQ(model->data(model->index(row, 1), Qt::ForegroundRole).value<QColor>(), GetParam().voidColour);
    EXPECT_FALSE(list->button("Void")->isEnabled());
    // Document 1 was stored with a memo, so only the voiding can have disabled this button.
    EXPECT_FALSE(list->button("Memo")->isEnabled()) << "a void document's memo is not offered";
}

TEST_P(DocumentLists, theMemoOpensReadOnlyWithTheDocumentNamedAndNothingElseHandedOver)
{
    Program p(GetParam());
    lists::ListFrame* list = p.listOf({"", "Call first"});
    ASSERT_TRUE(list);
    // Both states of the Memo button are tried in one list: document 1 has an empty memo, document
    // 2 has text to show.
    pick(p.kind, list, 1);
    EXPECT_FALSE(list->button("Memo")->isEnabled()) << "no memo to show";
    pick(p.kind, list, 2);
    click(list, "Memo");
    QWidget* memo = testing_support::windowNamed(QString::fromLatin1(p.kind.memoWindow));
    ASSERT_TRUE(memo);
    auto* text = memo->findChild<QPlainTextEdit*>("MEMOS");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), "Call first");
    EXPECT_TRUE(text->isReadOnly());
    // The global must name the highlighted document while the memo window is open.
    EXPECT_EQ(data::GLO().*GetParam().number, 2);
    // A batch flag left behind would turn the next print into a batch run.
    EXPECT_EQ(data::GLO().ThreadNo, 0);
    memo->close();
    settle();
    EXPECT_FALSE(list->calling()) << "the list is back from the memo";
}

TEST_P(DocumentLists, printTakesTheLetterheadBySettingOrTheReceiptPrinterAndNamesTheDocument)
{
    const rules::DocumentKind& kind = *GetParam().kind;
    // Where the kind has a receipt window, a receipt printer wins over the letterhead setting.
    // Where it has none, the setting still decides: {true, "Star"} then starts printReversed.
    struct Case {
        bool reverse;
        const char* receiptPrinter;
        const char* expected;
    } cases[] = {
        {false, "", kind.print},
        {true, "", kind.printReversed},
        {false, "Star", kind.receipt ? kind.receipt : kind.print},
        {true, "Star", kind.receipt ? kind.receipt : kind.printReversed},
    };
    for (const Case& c : cases) {
        Program p(GetParam());
        p.setRep([&](data::SetRep& r) {
            r.ReverseLogo = c.reverse;
            r.ReceiptPrinter = c.receiptPrinter;
        });
        lists::ListFrame* list = p.listOf({"", ""});
        ASSERT_TRUE(list);
        // The second of two documents is picked, so handing over a fixed first number would fail.
        pick(kind, list, 2);
        click(list, "Print");
        ASSERT_EQ(p.started.size(), 1u) << c.reverse << c.receiptPrinter;
        EXPECT_EQ(p.started[0].name, c.expected);
        EXPECT_EQ(p.started[0].number, 2);
    }
}

TEST_P(DocumentLists, emailHandsTheDocumentOnAndTheListClearsWhatItNamedAsItCloses)
{
    Program p(GetParam());
    const rules::DocumentKind& kind = p.kind;
    p.document(1, "");
    p.setRep([](data::SetRep& r) { r.ReverseLogo = 1; });
    // The same Program serves both rounds, so the recorded starts and the SendEmail flag are reset
    // first; a 1 seen in the second round was therefore set by that round's click.
    for (const bool pdf : {false, true}) {
        p.started.clear();
        data::GLO().SendEmail = 0;
        p.setUp([&](data::SetUp& s) { s.MakePDF = pdf; });
        lists::ListFrame* list = p.openList();
        ASSERT_TRUE(list);
        pick(kind, list, 1);
        // Highlighting the row is enough to set the name, before any button is clicked. For a
        // purchase order it is the vendor's key, "ACME".
        EXPECT_EQ((data::GLO().*GetParam().name).qstr(), kind.id == rules::DocumentKindId::PurchaseOrder ? "ACME" : "Ann Adams")
            << "the party's name is handed on";
        click(list, "Email");
        ASSERT_EQ(p.started.size(), 1u) << pdf;
        // Written to PDF, the mirrored letterhead by the setting goes to the mail window.
        EXPECT_EQ(p.started[0].name, pdf ? kind.printReversed : kind.email);
        // The flag tells the print window that its output is meant for mail; the mail window is
        // started without it.
        EXPECT_EQ(p.started[0].sendEmail, pdf ? 1 : 0);
        EXPECT_EQ(p.started[0].number, 1);
        EXPECT_EQ(p.started[0].address, GetParam().address);

        list->close();
        settle();
        const data::Globals& g = data::GLO();
        // Closing the list must leave nothing behind that would name this document or party to the
        // next window.
        EXPECT_EQ(g.*GetParam().number, 0);
        EXPECT_TRUE((g.*GetParam().email).empty());
        EXPECT_TRUE((g.*GetParam().name).empty());
        EXPECT_TRUE(g.QBEFilter.empty());
    }
}

// Indexed by the kind's id, so the names must stay in the order of the ids' values, and a new kind
// needs its entry here or the read runs past the array.
std::string kindName(const ::testing::TestParamInfo<ListKind>& i)
{
    static const char* const names[] = {"Invoice", "CreditMemo", "PurchaseOrder"};
    return names[int(i.param.kind->id)];
}

TEST_P(DocumentLists, deleteAsksOnlyALiveDocumentWhetherItsStockGoesBackAndRemovesIt)
{
    Program p(GetParam());
    lists::ListFrame* list = p.listOf({"", ""});
    ASSERT_TRUE(list);
    // Document 2 becomes void while the list is already open; document 1 stays live.
    p.markVoid(2);
    // The number of answers is also the number of questions expected: two for the live document,
    // one for the void one.
    struct Case {
        files::Int32 no;
        std::vector<unsigned> answers; // the delete confirmation, then the stock question
    } cases[] = {{1, {errors::Yes, errors::No}}, {2, {errors::Yes}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no);
        p.person.shown.clear();
        p.person.answers = c.answers;
        pick(p.kind, list, c.no);
        click(list, "Delete");
        settle();
        ASSERT_EQ(p.person.shown.size(), c.answers.size()) << "a void document gave its stock back when voided";
        // Only the live document reaches the stock question. It is answered No, and the document
        // must be gone all the same.
        if (c.answers.size() == 2) {
            EXPECT_EQ(p.person.shown[1].text, GetParam().stockQuestion);
            EXPECT_EQ(p.person.shown[1].caption, "Excuse me...");
            EXPECT_EQ(p.person.shown[1].defaultButton, unsigned(errors::No));
        }
        EXPECT_FALSE(p.has(c.no));
    }
    EXPECT_EQ(list->list()->model()->rowCount(), 0);
}

// The empty prefix leaves the suite name bare, so a test is told apart only by the ending kindName
// gives it.
INSTANTIATE_TEST_SUITE_P(, DocumentLists, ::testing::ValuesIn(listKinds), kindName);

} // namespace
