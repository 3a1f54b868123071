// Ending a document of any kind through the one inverse of its row: what its
// lines and its save posted is taken back whole, a void keeps the document
// in its own sales id, a dead station's draft goes with its number, and a
// refused write changes nothing and is told exactly once.

#include "data/DraftCancellers.h"
#include "shared/Procedures.h"
#include "data/rules/CreditMemoPosting.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/InvoiceSave.h"
#include "data/rules/PurchaseOrders.h"
#include "data/rules/StockBooking.h"
#include "data/rules/Unpost.h"
#include "tests/shared/OrderWorld.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/QueryPlans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

using files::Level;
using rules::Unpost;

namespace {

using testing_support::changed;
using testing_support::Dump;

constexpr files::Date Today = 80100;

// The rows of the tables that differ, for a failure's message.
std::string differences(const Dump& before, const Dump& after)
{
    std::string out;
    for (const std::string& t : changed(before, after)) {
        const auto was = before.find(t);
        out += "\n" + t + " was:";
        if (was != before.end())
            for (const std::string& row : was->second)
                out += "\n  " + row;
        out += "\n" + t + " is:";
        for (const std::string& row : after.at(t))
            out += "\n  " + row;
    }
    return out;
}

// Customer A owing 100, invoice 7 of A still owing 30 (a credit memo's
// target), item S1 with its free serial number X1, and the vendor ACME.
struct Books : testing_support::OrderWorld {
    Books()
    {
        for (data::Context* c : {&ctx, &db})
            for (files::FileManager* f :
                 {&c->Access.SerialNo, &c->Access.Credit, &c->Access.Crscription, &c->Access.Salesman})
                EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
        ctx.SET = data::SetUp{};
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = "A";
        db.CUS.Balance = 100;
        db.CUS.CreditLimit = 500;
        db.CUS.CreditLeft = 400;
        EXPECT_EQ(db.Access.Customer.insert(), Level::Benign);
        db.STO = data::Stock{};
        db.STO.StockNo = "S1";
        db.STO.AmountInStock = 10;
        db.STO.SerialNoHistory = 1;
        EXPECT_EQ(db.Access.Stock.insert(), Level::Benign);
        db.SEN = data::SerialNo{};
        db.SEN.STOCKNO = "S1";
        db.SEN.SERIALNO = "X1";
        db.SEN.Counter = 1;
        EXPECT_EQ(db.Access.SerialNo.insert(), Level::Benign);
        db.INV = data::Invoice{};
        db.INV.InvoiceNo = 7;
        db.INV.CustomerNo = "A";
        db.INV.TotalDue = 230;
        db.INV.AmountPaid = 200;
        db.INV.AmountOwed = 30;
        EXPECT_EQ(db.Access.Invoice.insert(), Level::Benign);
    }
    files::FileManager& header(const rules::DocumentKind& kind) { return *ctx.accessOf(kind.header().label()); }
    // The marks put back as seeded (blank), so that what else is stored can be compared whole.
    void forget(const std::vector<std::pair<const char*, const char*>>& marks)
    {
        for (const auto& [table, field] : marks) {
            const std::string column = files::quoteName(field);
            ASSERT_EQ(db.connection().exec(files::Store::Data, "UPDATE " + files::quoteName(table) + " SET " + column +
                                                                   " = CASE typeof(" + column +
                                                                   ") WHEN 'text' THEN '' ELSE 0 END"),
                      SQLITE_OK)
                << table << " " << field;
        }
    }
    Dump tables() { return testing_support::dump(db.connection(), false); }
};

// Invoice of A selling two S1, X1 among them, booked as its line form books it.
void reserveInvoice(Books& b)
{
    data::Invoice::table().clear(b.ctx.INV);
    ASSERT_EQ(b.ctx.Access.Invoice.tryPrimeAutoInc(), Level::Benign);
    data::Invoice& inv = b.ctx.INV;
    inv.CustomerNo = "A";
    inv.LName = "Hale";
    inv.SalesmanNo = "JS";
    inv.Date = Today;
    inv.RETAIL = inv.TotalDue = inv.AmountOwed = 40;
    data::Description line;
    line.InvoiceNo = inv.InvoiceNo;
    line.ItemNo = 1;
    line.StockNo = "S1";
    line.QUANTITY = 2;
    line.SERIALNO = "X1";
    line.PRICE = 20;
    line.AMOUNT = 40;
    line.Date = Today;
    ASSERT_TRUE(rules::StockBooking(b.ctx).bookSale(line, inv));
    b.ctx.DEC = line;
    ASSERT_EQ(b.ctx.Access.Description.tryInsert(), Level::Benign);
}

files::PostResult saveInvoice(Books& b)
{
    rules::InvoiceEdit edit;
    edit.insert = true;
    return rules::InvoiceSave(b.ctx).save(edit);
}

// A credit to A's account of 10 against invoice 7, one S1 back in stock.
void reserveMemo(Books& b)
{
    data::Credit::table().clear(b.ctx.CRE);
    ASSERT_EQ(b.ctx.Access.Credit.tryPrimeAutoInc(), Level::Benign);
    data::Credit& cre = b.ctx.CRE;
    cre.Date = Today;
    cre.DISPLAYPAYMENTTERMS = rules::AccountCredit;
    cre.CustomerNo = "A";
    cre.LName = "Hale";
    cre.SalesmanNo = "JS";
    cre.INVOICENO = 7;
    cre.RETAIL = cre.TotalDue = 10;
    data::Crscription line;
    line.CreditMemoNo = cre.CreditMemoNo;
    line.ItemNo = 1;
    line.STOCKNO = "S1";
    line.QUANTITY = 1;
    line.PRICE = line.AMOUNT = 10;
    ASSERT_TRUE(rules::returnCreditLine(b.ctx, line, 0));
    b.ctx.CRS = line;
    ASSERT_EQ(b.ctx.Access.Crscription.tryInsert(), Level::Benign);
}

files::PostResult saveMemo(Books& b)
{
    files::Posting p(b.ctx.connection());
    p.writes(b.ctx.Access.Credit);
    if (p.begin()) {
        if (b.ctx.Access.Credit.tryInsert() != Level::Benign)
            p.fail(b.ctx.Access.Credit);
        else
            p.check(rules::postCreditMemo(b.ctx, "Jo Smith"));
    }
    return p.end();
}

// An order of three S1 from ACME, on order from its line.
void reserveOrder(Books& b)
{
    b.newOrder();
    b.ctx.PUR.SalesmanNo = "JS";
    b.line(1, "S1", 3);
}

files::PostResult saveOrder(Books& b)
{
    b.ctx.PUR.TOTALDUE = b.ctx.PUR.COST = b.ctx.PUR.AmountOwed = 60;
    rules::OrderEdit edit;
    edit.insert = true;
    return rules::PurchaseOrderSave(b.ctx).save(edit);
}

struct KindCase {
    const rules::DocumentKind* kind;
    // A new document reserved in ctx as its form reserves it, its lines
    // written as its line form writes them.
    void (*reserve)(Books&);
    // The save of the reserved document: its record and its postings.
    files::PostResult (*save)(Books&);
    // What stays of a document once it is gone, as history: the marks that
    // an item was sold to a customer or asked of a vendor (with the part
    // number the order's line gave it), and that a customer or vendor has
    // finance and stock records.
    std::vector<std::pair<const char*, const char*>> marks;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.kind->label;
}

class DocumentPostings : public ::testing::TestWithParam<KindCase> {
protected:
    const rules::DocumentKind& kind() const { return *GetParam().kind; }
    // The document saved; its number.
    files::Int32 saved(Books& b)
    {
        GetParam().reserve(b);
        EXPECT_TRUE(GetParam().save(b));
        return files::Int32(
            files::toInt(rules::headerField(kind(), kind().numberField).get(b.header(kind()).buffer())));
    }
    // The document as stored, by its number.
    files::RecordPtr stored(Books& b, files::Int32 no)
    {
        files::FileManager& f = *b.db.accessOf(kind().header().label());
        kind().header().clear(f.buffer());
        rules::headerField(kind(), kind().numberField).set(f.buffer(), files::Value(std::int64_t(no)));
        EXPECT_EQ(f.tryFetch(kind().numberKey), Level::Benign) << no;
        files::RecordPtr out = kind().header().create();
        kind().header().copy(*out, f.buffer());
        return out;
    }
    files::Value field(const files::Record& r, const char* name) const
    {
        return rules::headerField(kind(), name).get(r);
    }
    std::int64_t lines(Books& b, files::Int32 no)
    {
        const files::FieldDesc& f = *kind().lines().field(kind().lineNumberField);
        files::Statement s = b.db.connection().prepare(
            files::Store::Data, "SELECT COUNT(*) FROM " + files::quoteName(kind().lines().label()) + " WHERE " +
                                    files::quoteName(f.name) + " = " + std::to_string(no));
        EXPECT_EQ(s.step(), SQLITE_ROW);
        return sqlite3_column_int64(s.get(), 0);
    }
};

TEST_P(DocumentPostings, ADeletedDocumentLeavesEveryTableAsBeforeItsLines)
{
    Books b;
    const Dump before = b.tables();
    const files::Int32 no = saved(b);
    ASSERT_NE(no, 0);
    ASSERT_TRUE(rules::unpostStored(b.ctx, kind(), no, Unpost{}));
    b.forget(GetParam().marks);
    EXPECT_EQ(changed(before, b.tables()), std::set<std::string>{}) << differences(before, b.tables());
    EXPECT_TRUE(b.person.shown.empty());
}

TEST_P(DocumentPostings, AVoidKeepsTheDocumentInItsOwnSalesIdOnceAndItsDeleteThenLeavesEveryTableAsBefore)
{
    Books b;
    const Dump before = b.tables();
    const files::Int32 no = saved(b);
    const Dump savedTables = b.tables();
    ASSERT_TRUE(rules::unpostStored(b.ctx, kind(), no, Unpost{.kind = Unpost::Kind::Void, .today = Today + 1}));
    const files::RecordPtr doc = stored(b, no);
    EXPECT_EQ(files::toInt(field(*doc, kind().voidField)), 1);
    EXPECT_EQ(files::toInt(field(*doc, kind().voidDateField)), Today + 1);
    EXPECT_EQ(files::toText(field(*doc, kind().voidedByField)), "JS") << "the document's own sales id";
    EXPECT_EQ(lines(b, no), 1) << "the lines stay";
    EXPECT_NE(b.tables().at(kind().header().label()), savedTables.at(kind().header().label()));

    // A second void, from a list that had not seen the first, changes nothing and says so once.
    const Dump voided = b.tables();
    EXPECT_FALSE(rules::unpostStored(b.ctx, kind(), no, Unpost{.kind = Unpost::Kind::Void, .today = Today + 2}));
    EXPECT_EQ(changed(voided, b.tables()), std::set<std::string>{});
    EXPECT_EQ(b.reported(), 1u);
    b.person.shown.clear();

    // The void took the postings back: the delete takes only the document, its lines and its count.
    ASSERT_TRUE(rules::unpostStored(b.ctx, kind(), no, Unpost{}));
    b.forget(GetParam().marks);
    EXPECT_EQ(changed(before, b.tables()), std::set<std::string>{}) << differences(before, b.tables());
    EXPECT_EQ(b.reported(), 0u);
}

TEST_P(DocumentPostings, ADeadStationsDraftGoesWithItsNumberAndWhatItsLinesPosted)
{
    Books b;
    const Dump before = b.tables();
    GetParam().reserve(b);
    const std::int64_t id = b.header(kind()).buffer()._id;
    ASSERT_NE(id, 0);
    EXPECT_TRUE(b.header(kind()).buffer()._draft);
    // As the program registers its routines.
    routines::registerProcedures(runtime::Runtime::get());
    ASSERT_TRUE(data::hasDraftCanceller(QString::fromStdString(kind().header().label())));
    data::Context next(b.tw.world());
    EXPECT_TRUE(rules::cancelDraft(next, kind(), id));
    b.forget(GetParam().marks);
    EXPECT_EQ(changed(before, b.tables()), std::set<std::string>{}) << differences(before, b.tables());
    EXPECT_TRUE(rules::cancelDraft(next, kind(), id)) << "gone already: nothing left to wait for";
}

TEST_P(DocumentPostings, ARefusedWriteChangesNothingAndIsToldExactlyOnce)
{
    struct Case {
        const char* name;
        Unpost how;
        bool nested;         // inside a posting of the caller's, as a document read by its number
        const char* refused; // the table whose updates the database refuses; none: the disk fails
    };
    const Case cases[] = {
        {"void, the header refused", Unpost{.kind = Unpost::Kind::Void, .today = Today}, false, "header"},
        {"void by number, the header refused", Unpost{.kind = Unpost::Kind::Void, .today = Today}, true, "header"},
        {"delete, the totals refused", Unpost{}, false, "TotalInv"},
        {"delete by number, the totals refused", Unpost{}, true, "TotalInv"},
        {"delete, the disk full at the commit", Unpost{}, false, nullptr},
        {"void by number, the disk full at the commit", Unpost{.kind = Unpost::Kind::Void, .today = Today}, true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::FailingDisk disk; // before the books, so their connections go through it
        Books b;
        const files::Int32 no = saved(b);
        const files::RecordPtr doc = stored(b, no);
        if (c.refused)
            b.refuse(std::string(c.refused) == "header" ? kind().header().label().c_str() : c.refused);
        const Dump before = b.tables();
        b.person.shown.clear();
        if (!c.refused)
            disk.failWrites(SQLITE_FULL);
        const files::PostResult r =
            c.nested ? rules::unpostStored(b.ctx, kind(), no, c.how) : rules::unpost(b.ctx, kind(), *doc, c.how);
        disk.heal();
        EXPECT_FALSE(r);
        EXPECT_FALSE(b.ctx.connection().inTransaction());
        EXPECT_EQ(changed(before, b.tables()), std::set<std::string>{});
        EXPECT_EQ(b.reported(), 1u) << b.person.texts().join(" / ").toStdString();
    }
}

// The inverse reads the document's own rows by their keys: no statement of
// a void, a delete or a draft's clean-up reads or sorts a whole table.
TEST_P(DocumentPostings, EveryStatementOfTheInverseFindsItsRowsThroughAKey)
{
    Books b;
    const files::Int32 no = saved(b);
    GetParam().reserve(b);
    const std::int64_t draft = b.header(kind()).buffer()._id;
    files::Connection& conn = b.ctx.connection();
    std::vector<std::string> statements;
    {
        testing_support::StatementWatch watch(conn);
        ASSERT_TRUE(rules::unpostStored(b.ctx, kind(), no, Unpost{.kind = Unpost::Kind::Void, .today = Today}));
        ASSERT_TRUE(rules::unpostStored(b.ctx, kind(), no, Unpost{}));
        ASSERT_TRUE(rules::cancelDraft(b.ctx, kind(), draft));
        statements = watch.statements();
    }
    EXPECT_FALSE(statements.empty());
    for (const std::string& sql : std::set<std::string>(statements.begin(), statements.end())) {
        EXPECT_EQ(testing_support::scannedTables(conn, sql), std::set<std::string>{}) << sql;
        EXPECT_FALSE(testing_support::sortsInTempTree(conn, sql)) << sql;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentPostings,
                         ::testing::Values(KindCase{&rules::invoiceKind(),
                                                    reserveInvoice,
                                                    saveInvoice,
                                                    {{"Stock", "SoldCustomerHistory"},
                                                     {"Customer", "FinancePresent"},
                                                     {"Customer", "InventoryPresent"}}},
                                           KindCase{&rules::creditMemoKind(), reserveMemo, saveMemo, {}},
                                           KindCase{&rules::purchaseOrderKind(),
                                                    reserveOrder,
                                                    saveOrder,
                                                    {{"Stock", "SoldVendorHistory"},
                                                     {"Stock", "PartNo"},
                                                     {"Vendor", "FinancePresent"},
                                                     {"Vendor", "InventoryPresent"}}}),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             std::string name = info.param.kind->label;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

} // namespace
