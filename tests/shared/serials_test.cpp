#include "data/rules/CreditMemoPosting.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/StockBooking.h"
#include "tests/shared/PostingWorld.h"

#include <gtest/gtest.h>

#include <string>

using files::Level;

namespace {

constexpr files::Int32 SoldOn = 80000;
constexpr files::Int32 Today = 80100;

// A serialised, tracked hub with three free numbers, a kit made of one hub,
// and a customer to sell to.
struct Shop : testing_support::PostingWorld {
    Shop()
    {
        for (files::FileManager* f :
             {&db.Access.Customer, &db.Access.Invoice, &db.Access.Finance, &db.Access.TotalInv, &db.Access.Stock,
              &db.Access.Description, &db.Access.Credit, &db.Access.Crscription, &db.Access.SerialNo,
              &db.Access.Special})
            EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = "A";
        EXPECT_EQ(db.Access.Customer.insert(), Level::Benign);
        item("HUB", 3, true);
        for (const char* no : {"SN-1001", "SN-1002", "SN-1003"}) {
            db.SEN = data::SerialNo{};
            db.SEN.STOCKNO = "HUB";
            db.SEN.SERIALNO = no;
            db.SEN.Counter = 1;
            EXPECT_EQ(db.Access.SerialNo.insert(), Level::Benign);
        }
        item("KIT", 0, false);
    }
    void item(const char* no, double onHand, bool serialised)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.AmountInStock = onHand;
        db.STO.SerialNoHistory = serialised;
        db.STO.SpecialItem = serialised ? "" : "S";
        EXPECT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    data::Stock stored(const char* no)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        EXPECT_EQ(db.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign) << no;
        return db.STO;
    }
    data::SerialNo serial(const char* no)
    {
        db.SEN = data::SerialNo{};
        db.SEN.STOCKNO = "HUB";
        db.SEN.SERIALNO = no;
        EXPECT_EQ(db.Access.SerialNo.tryFetch(data::SerialNo::StockNo_Key), Level::Benign) << no;
        return db.SEN;
    }
    std::int64_t freeSerials()
    {
        files::Statement s = db.connection().prepare(
            files::Store::Data, "SELECT COUNT(*) FROM \"SerialNo\" WHERE \"STOCKNO\" = 'HUB' AND \"Counter\" = 1");
        EXPECT_EQ(s.step(), SQLITE_ROW);
        return sqlite3_column_int64(s.get(), 0);
    }
    // The one invariant: every hub on hand is a free serial number, and no other.
    void holds(double onHand)
    {
        EXPECT_DOUBLE_EQ(stored("HUB").AmountInStock, onHand);
        EXPECT_EQ(freeSerials(), std::int64_t(onHand));
    }

    // Invoice 1 sells one hub, SN-1001, as its line form books it.
    data::Invoice sell()
    {
        data::Invoice inv;
        inv.InvoiceNo = 1;
        inv.CustomerNo = "A";
        inv.Date = SoldOn;
        db.INV = inv;
        EXPECT_EQ(db.Access.Invoice.insert(), Level::Benign);
        data::Description line;
        line.InvoiceNo = 1;
        line.ItemNo = 1;
        line.StockNo = "HUB";
        line.QUANTITY = 1;
        line.SERIALNO = "SN-1001";
        line.Date = SoldOn;
        EXPECT_TRUE(rules::StockBooking(ctx).bookSale(line, inv));
        db.DEC = line;
        EXPECT_EQ(db.Access.Description.insert(), Level::Benign);
        return db.INV;
    }
    // A cash memo on invoice 1 that returns SN-1001 to stock, saved.
    data::Crscription creditTheSale()
    {
        ctx.Access.Credit.open();
        ctx.Access.Credit.table().clear(ctx.CRE);
        EXPECT_EQ(ctx.Access.Credit.tryPrimeAutoInc(), Level::Benign);
        ctx.CRE.Date = Today;
        ctx.CRE.DISPLAYPAYMENTTERMS = rules::AccountCredit;
        ctx.CRE.CustomerNo = "A";
        ctx.CRE.INVOICENO = 1;
        data::Crscription crs;
        crs.CreditMemoNo = ctx.CRE.CreditMemoNo;
        crs.STOCKNO = "HUB";
        crs.SERIALNO = "SN-1001";
        crs.QUANTITY = 1;
        crs.DATE = Today;
        EXPECT_TRUE(rules::returnCreditLine(ctx, crs, 0));
        ctx.Access.Crscription.open();
        ctx.CRS = crs;
        EXPECT_EQ(ctx.Access.Crscription.tryInsert(), Level::Benign);
        crs = ctx.CRS;
        files::Posting p(ctx.connection());
        p.writes(ctx.Access.Credit);
        if (p.begin()) {
            if (ctx.Access.Credit.tryInsert() != Level::Benign)
                p.fail(ctx.Access.Credit);
            else
                p.check(rules::postCreditMemo(ctx, "Jo Smith"));
        }
        EXPECT_TRUE(p.end());
        return crs;
    }
    data::Credit storedMemo()
    {
        db.CRE = data::Credit{};
        db.CRE.CreditMemoNo = ctx.CRE.CreditMemoNo;
        EXPECT_EQ(db.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key), Level::Benign);
        return db.CRE;
    }
    // The kit's component row of one hub, as its form writes it.
    data::Special component(const char* serial)
    {
        data::Special row;
        row.StockNo = "KIT";
        row.STOCKNO1 = "HUB";
        row.AMOUNT = 1;
        row.SERIALNO = serial;
        db.SPE = row;
        EXPECT_EQ(db.Access.Special.insert(), Level::Benign);
        EXPECT_TRUE(rules::StockBooking(ctx).componentRowChanged("KIT", nullptr, &db.SPE));
        return db.SPE;
    }
    // The kit saved with `onHand`, as the stock item form saves it.
    void kits(double onHand)
    {
        data::Stock kit = stored("KIT");
        kit.AmountInStock = onHand;
        EXPECT_TRUE(rules::StockBooking(ctx).specialItemSaving(kit));
        db.STO = kit;
        EXPECT_EQ(db.Access.Stock.update(), Level::Benign);
    }
};

// Sale, return, void of the return and delete of the sale: the serial number
// goes where the hub goes, and a void gives it back to the invoice that still sells it.
TEST(SerialInvariant, InvoiceCreditMemoVoidAndDelete)
{
    Shop s;
    s.holds(3);
    const data::Invoice inv = s.sell();
    s.holds(2);
    EXPECT_EQ(s.serial("SN-1001").INVOICENO, 1);

    s.creditTheSale();
    s.holds(3);
    EXPECT_EQ(s.serial("SN-1001").Counter, 1);

    rules::Unpost voiding;
    voiding.kind = rules::Unpost::Kind::Void;
    voiding.today = Today + 1;
    ASSERT_TRUE(rules::unpostCreditMemo(s.ctx, s.storedMemo(), voiding));
    s.holds(2);
    const data::SerialNo back = s.serial("SN-1001");
    EXPECT_EQ(back.Counter, 0);
    EXPECT_EQ(back.INVOICENO, 1) << "sold to the invoice again";
    EXPECT_EQ(back.DATESOLD, SoldOn);

    ASSERT_TRUE(rules::unpostInvoice(s.ctx, inv, rules::Unpost{}));
    s.holds(3);
}

// A returned line taken off a live memo takes its serial number back out with its hub.
TEST(SerialInvariant, AReturnedLineDeleted)
{
    Shop s;
    s.sell();
    const data::Crscription line = s.creditTheSale();
    s.holds(3);
    ASSERT_TRUE(rules::removeCreditLine(s.ctx, line));
    s.holds(2);
    EXPECT_EQ(s.serial("SN-1001").INVOICENO, 1);
}

// Kits take their hubs' serial numbers with the hubs (the row's own first)
// and give them back with them (the row's own last), also when the row or the kit goes.
TEST(SerialInvariant, SpecialItems)
{
    Shop s;
    data::Special row = s.component("SN-1002");
    s.holds(3);
    s.kits(2);
    s.holds(1);
    EXPECT_EQ(s.serial("SN-1002").Counter, 0) << "the row's own number is among those used";
    s.kits(1);
    s.holds(2);
    EXPECT_EQ(s.serial("SN-1002").Counter, 0) << "the row's own number stays used while a kit holds it";

    // A sale meanwhile keeps its number: what kits give back is only theirs.
    s.sell();
    s.holds(1);
    s.kits(0);
    s.holds(2);
    EXPECT_EQ(s.serial("SN-1001").INVOICENO, 1);

    s.kits(2);
    s.holds(0);
    ASSERT_TRUE(rules::StockBooking(s.ctx).componentRowChanged("KIT", &row, nullptr));
    s.holds(2);
    s.db.SPE = row;
    ASSERT_EQ(s.db.Access.Special.tryDeleteRecord(), Level::Benign);

    row = s.component("SN-1003");
    s.holds(0);
    ASSERT_TRUE(rules::StockBooking(s.ctx).returnComponents("KIT", 2));
    s.holds(2);
}

} // namespace
