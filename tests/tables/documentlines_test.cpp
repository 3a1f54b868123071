/*
 * Runs one set of checks over invoice, credit memo and purchase order lines: inserting, moving and
 * deleting a line, cancelling a document, and a disk that refuses writes. Each kind is a row of
 * data with its line configuration and the stock figures expected after a removal, so the
 * parameterized tests need no branches by kind. The fixture seeds one stock item, opens the files,
 * and reads lines back through the LineFile under test. Labels such as L2 keep a line's first
 * position, so "3L2" shows its present number and which line it was. A last test drives the credit
 * memo window by clicks and scripted answers.
 */
#include "platform/window/DocumentLines.h"
#include "tables/credits/CreditMemoLines.h"
#include "tables/invoices/InvoiceLines.h"
#include "tables/purchasing/PurchaseOrderLines.h"

#include "tests/shared/PostingWorld.h"
#include "tests/support/FailingDisk.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace {

using files::Level;

using Order = std::vector<std::string>;

constexpr files::Int32 Doc = 7;
// Handed to the purchase order configuration as its date, and expected back in BackOrderDate once
// the document is cancelled.
constexpr files::Date KeptDate = 80000;

// The stock item the second line of every document is for; the stock file
// stays open on `c`, which reads the item back.
void seedItem(data::Context& c)
{
    ASSERT_EQ(c.Access.Stock.open(), Level::Benign);
    data::Stock::table().clear(c.STO);
    c.STO.StockNo = "S2";
    c.STO.PartNo = "P2";
    // The amounts differ, so a change to the wrong field shows: removing a purchase order line of
    // 2 must turn AmountBackOrdered from 3 into 5 and BackOrderAmount from 5 into 3, with the 10
    // untouched.
    c.STO.AmountInStock = 10;
    c.STO.BackOrdered = 1;
    c.STO.BackOrderAmount = 5;
    c.STO.AmountBackOrdered = 3;
    ASSERT_EQ(c.Access.Stock.insert(), Level::Benign);
}

// Writes a field by name, because the kinds have different record types and spellings (StockNo,
// STOCKNO). An unknown name fails the test and returns before the null pointer is used, but ASSERT
// leaves only this function, so the caller carries on.
void set(const files::TableDesc& t, files::Record& r, const char* field, files::Value v)
{
    const files::FieldDesc* f = t.field(field);
    ASSERT_TRUE(f) << t.label() << " " << field;
    f->set(r, v);
}

// One kind of document lines: its configuration on a context, and what the
// stock item holds after its second line (2 units) went, deleted on its own
// or with a cancelled document.
struct Kind {
    const char* name;
    // A factory rather than a ready configuration, since the result is bound to the context of the
    // test that runs.
    std::function<window::LinesConfig(data::Context&)> config;
    // Marks a line as one whose goods the item holds (the stock field names differ).
    std::function<void(const files::TableDesc&, files::Record&)> forItem;
    // Stock field names with the figures expected; a field that is not listed is not checked.
    std::vector<std::pair<const char*, double>> afterDelete;
    std::vector<std::pair<const char*, double>> afterCancel;
};

// GoogleTest finds this by argument lookup and shows the kind's name in failures instead of raw
// bytes.
void PrintTo(const Kind& k, std::ostream* os)
{
    *os << k.name;
}

// The item starts at 10 and its line has quantity 2. Removing an invoice line brings the goods
// back (12), removing a credit memo line takes them out (8), and removing a purchase order line
// leaves the 10 alone. The credit memo's callback says whether the memo is saved; false keeps its
// lines changeable.
const Kind Kinds[] = {
    {"Invoice",
     [](data::Context& c) { return tables::invoiceLines(c); },
     [](const files::TableDesc& t, files::Record& r) { set(t, r, "StockNo", std::string("S2")); },
     {{"AmountInStock", 12}, {"BackOrderAmount", 5}},
     {{"AmountInStock", 12}, {"BackOrderAmount", 5}}},
    {"CreditMemo",
     [](data::Context& c) { return tables::creditMemoLines(c, [] { return false; }); },
     [](const files::TableDesc& t, files::Record& r) {
         set(t, r, "STOCKNO", std::string("S2"));
         set(t, r, "ADDITEMTOSTOCK", std::int64_t(1));
     },
     {{"AmountInStock", 8}, {"BackOrderAmount", 5}},
     {{"AmountInStock", 8}, {"BackOrderAmount", 5}}},
    {"PurchaseOrder",
     [](data::Context& c) { return tables::purchaseOrderLines(c, [] { return KeptDate; }); },
     [](const files::TableDesc& t, files::Record& r) {
         set(t, r, "StockNo", std::string("S2"));
         set(t, r, "PARTNO", std::string("P2"));
     },
     // Taken off order by the one rule of every removal: customers get back what the line took of their wait.
     {{"AmountInStock", 10}, {"AmountBackOrdered", 5}, {"BackOrderAmount", 3}, {"BackOrdered", 1}},
     {{"AmountInStock", 10}, {"AmountBackOrdered", 5}, {"BackOrderAmount", 3}, {"BackOrderDate", KeptDate}}},
};

class DocumentLines : public ::testing::TestWithParam<Kind> {
protected:
    testing_support::FailingDisk disk; // before the books, so their connections go through it
    testing_support::PostingWorld w;
    // Built from w.ctx, so it has to stay declared after w.
    window::LineFile file{GetParam().config(w.ctx)};

    const files::TableDesc& table() const { return file.table(); }

    void SetUp() override
    {
        // The item is seeded on w.db, while the files below are opened on w.ctx, the context the
        // line configuration was built with.
        seedItem(w.db);
        ASSERT_EQ(file.config().file->open(), Level::Benign);
        ASSERT_EQ(w.ctx.Access.Stock.open(), Level::Benign);
        ASSERT_EQ(w.ctx.Access.SerialNo.open(), Level::Benign);
    }
    void TearDown() override
    {
        w.ctx.Access.SerialNo.close();
        w.ctx.Access.Stock.close();
        file.config().file->close();
    }
    // Lines 1 to n of the document, "L1" … with i units each; line 2 is for the item.
    void addLines(int n)
    {
        files::FileManager& f = *file.config().file;
        for (int i = 1; i <= n; ++i) {
            table().clear(f.buffer());
            set(table(), f.buffer(), "DESCRIPTION", "L" + std::to_string(i));
            set(table(), f.buffer(), "ItemNo", std::int64_t(i));
            set(table(), f.buffer(), "QUANTITY", double(i));
            // The document number's field is taken from the key's first component, so no kind has
            // to name it.
            table().fieldAt(file.config().key->components[0].field).set(f.buffer(), files::Value(std::int64_t(Doc)));
            if (i == 2)
                GetParam().forItem(table(), f.buffer());
            ASSERT_EQ(f.insert(), Level::Benign);
        }
    }
    std::string text(const files::Record& r, const char* field) const
    {
        return files::toText(table().field(field)->get(r));
    }
    // Joins each line's number and description in the order the file returns them, so both a wrong
    // sequence and a wrong number fail the comparison.
    Order order()
    {
        Order out;
        for (const files::RecordPtr& r : file.lines(Doc))
            out.push_back(text(*r, "ItemNo") + text(*r, "DESCRIPTION"));
        return out;
    }
    std::int64_t idOf(int itemNo)
    {
        for (const files::RecordPtr& r : file.lines(Doc))
            if (text(*r, "ItemNo") == std::to_string(itemNo))
                return r->_id;
        // No line has that number; callers pass the result on unchecked.
        return 0;
    }
    void expectItem(const std::vector<std::pair<const char*, double>>& figures)
    {
        const data::Stock sto = w.storedItem("S2");
        for (const auto& [field, value] : figures)
            EXPECT_DOUBLE_EQ(files::toReal(data::Stock::table().field(field)->get(sto)), value) << field;
    }
};

TEST_P(DocumentLines, InsertAtAPositionMovesTheLaterLinesDown)
{
    addLines(3);
    files::FileManager& f = *file.config().file;
    // Each insert works on the result of the one before. Position 0 appends, and a position past
    // the end does too: 9 on five lines is placed at 6.
    const struct {
        files::Int32 at;
        const char* text;
        files::Int32 placed;
        Order after;
    } inserts[] = {
        {2, "N", 2, {"1L1", "2N", "3L2", "4L3"}},
        {0, "Last", 5, {"1L1", "2N", "3L2", "4L3", "5Last"}},
        {9, "Past", 6, {"1L1", "2N", "3L2", "4L3", "5Last", "6Past"}},
        {1, "First", 1, {"1First", "2L1", "3N", "4L2", "5L3", "6Last", "7Past"}},
    };
    for (const auto& in : inserts) {
        table().clear(f.buffer());
        set(table(), f.buffer(), "DESCRIPTION", std::string(in.text));
        const window::LineChange c = file.insert(Doc, in.at);
        EXPECT_TRUE(c.done) << in.text << ": " << c.error.toStdString();
        EXPECT_EQ(c.itemNo, in.placed) << in.text;
        EXPECT_EQ(text(f.buffer(), "ItemNo"), std::to_string(in.placed)) << "the buffer holds the new line";
        EXPECT_EQ(order(), in.after) << in.text;
    }
    // Three lines plus four inserts make seven, so the next free number is 8.
    EXPECT_EQ(file.nextItemNo(Doc), 8);
}

TEST_P(DocumentLines, MovesAtBothEndsAndAcrossTheDocument)
{
    addLines(4);
    const struct {
        int from;
        window::LineMove how;
        bool moves;
        Order after;
    } moves[] = {
        {1, window::LineMove::Up, false, {"1L1", "2L2", "3L3", "4L4"}},
        {1, window::LineMove::Top, false, {"1L1", "2L2", "3L3", "4L4"}},
        {4, window::LineMove::Down, false, {"1L1", "2L2", "3L3", "4L4"}},
        {4, window::LineMove::Bottom, false, {"1L1", "2L2", "3L3", "4L4"}},
        {4, window::LineMove::Top, true, {"1L4", "2L1", "3L2", "4L3"}},
        {1, window::LineMove::Bottom, true, {"1L1", "2L2", "3L3", "4L4"}},
        {3, window::LineMove::Up, true, {"1L1", "2L3", "3L2", "4L4"}},
    };
    for (const auto& m : moves) {
        // The id is looked up afresh for each move, because the numbers have shifted since the
        // last one.
        const window::LineChange c = file.move(Doc, idOf(m.from), m.how);
        EXPECT_EQ(c.done, m.moves) << m.from;
        // A move that has nowhere to go is simply not done; it must not report an error.
        EXPECT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(order(), m.after) << "moving line " << m.from;
    }
}

TEST_P(DocumentLines, DeleteInTheMiddleGivesBackAndRenumbers)
{
    addLines(4);
    const window::LineChange c = file.deleteLine(Doc, idOf(2));
    ASSERT_TRUE(c.done) << c.error.toStdString();
    EXPECT_EQ(c.itemNo, 1) << "the line before the deleted one is highlighted";
    EXPECT_EQ(order(), (Order{"1L1", "2L3", "3L4"}));
    expectItem(GetParam().afterDelete);
}

TEST_P(DocumentLines, DeleteAllOfACancelledDocumentGivesEveryLineBack)
{
    addLines(3);
    ASSERT_TRUE(file.deleteAll(Doc));
    EXPECT_TRUE(order().empty());
    expectItem(GetParam().afterCancel);
    EXPECT_EQ(file.nextItemNo(Doc), 1);
}

TEST_P(DocumentLines, AFailedWriteOnDiskLeavesEveryTableAsItWas)
{
    addLines(4);
    files::FileManager& f = *file.config().file;
    const struct {
        const char* name;
        std::function<bool()> run;
    } steps[] = {
        {"insert",
         [&] {
             table().clear(f.buffer());
             set(table(), f.buffer(), "DESCRIPTION", std::string("N"));
             return file.insert(Doc, 2).done;
         }},
        {"move", [&] { return file.move(Doc, idOf(4), window::LineMove::Top).done; }},
        {"delete", [&] { return file.deleteLine(Doc, idOf(2)).done; }},
        {"delete all", [&] { return bool(file.deleteAll(Doc)); }},
    };
    // One snapshot serves all the steps, since each of them must leave the tables exactly like
    // this.
    const testing_support::Dump before = w.snapshot();
    for (const auto& s : steps) {
        disk.failWrites(SQLITE_FULL);
        const bool done = s.run();
        // Writes work again before anything is checked, so a leftover failure cannot disturb the
        // next step.
        disk.heal();
        EXPECT_FALSE(done) << s.name;
        // The failed step must have ended its transaction, or the next one would begin inside it.
        EXPECT_FALSE(w.ctx.connection().inTransaction()) << s.name;
        EXPECT_EQ(testing_support::changed(before, w.snapshot()), std::set<std::string>{}) << s.name;
    }
    EXPECT_EQ(order(), (Order{"1L1", "2L2", "3L3", "4L4"}));
}

// The kind names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, DocumentLines, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });

// A credit memo's returned line asks whether its goods leave stock again;
// a saved memo's lines do not change at all.
TEST(CreditMemoLineList, DeleteAsksAboutTheStockAndASavedMemoRefuses)
{
    testing_support::PostingWorld w;
    seedItem(w.db);
    ASSERT_EQ(w.db.Access.Crscription.open(), Level::Benign);
    // Every line is for S2 with a quantity equal to its number, so the change in stock tells which
    // line was deleted.
    for (int i = 1; i <= 3; ++i) {
        data::Crscription::table().clear(w.db.CRS);
        w.db.CRS.CreditMemoNo = Doc;
        w.db.CRS.ItemNo = i;
        w.db.CRS.STOCKNO = "S2";
        w.db.CRS.QUANTITY = i;
        w.db.CRS.ADDITEMTOSTOCK = 1;
        ASSERT_EQ(w.db.Access.Crscription.insert(), Level::Benign);
    }
    w.db.Access.Crscription.close();
    w.ctx.CRE.CreditMemoNo = Doc;
    bool saved = false;
    // The callback holds a reference to saved, so setting the flag later changes the answer for
    // the window already open.
    window::DocumentLines lines(w.ctx, runtime::Runtime::get().errors(),
                                tables::creditMemoLines(w.ctx, [&saved] { return saved; }));
    lines.showDocument();
    lines.show();

    const struct {
        std::vector<unsigned> answers;
        double inStock;
        int rows;
    } deletes[] = {
        {{errors::No, errors::Yes}, 10, 2}, // the line goes, its goods stay
        {{errors::Yes, errors::Yes}, 8, 1}, // the next (2 units) takes them out
        {{errors::Yes, errors::No}, 8, 1},  // the delete itself not confirmed
    };
    for (const auto& d : deletes) {
        w.person.shown.clear();
        w.person.answers = d.answers;
        QTest::mouseClick(lines.button("DELETE"), Qt::LeftButton);
        ASSERT_FALSE(w.person.shown.empty());
        EXPECT_EQ(w.person.shown[0].text, "Do you wish to remove Item from Inventory?");
        EXPECT_DOUBLE_EQ(w.storedItem("S2").AmountInStock, d.inStock);
        EXPECT_EQ(lines.list()->model()->rowCount(), d.rows);
    }

    saved = true;
    w.person.shown.clear();
    QTest::mouseClick(lines.button("DELETE"), Qt::LeftButton);
    // The refusal is the only message: neither the stock question nor the confirmation may come
    // up.
    ASSERT_EQ(w.person.shown.size(), 1u);
    EXPECT_EQ(w.person.shown[0].text, "You cannot Add, Change, or Delete an item once a Credit Memo has been saved.");
    EXPECT_EQ(w.person.shown[0].caption, "Whoops...");
    EXPECT_EQ(lines.list()->model()->rowCount(), 1);
}

} // namespace
