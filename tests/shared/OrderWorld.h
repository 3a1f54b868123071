#pragma once

// A posting world for purchase orders: the files they reach open in both
// contexts, the vendor ACME (account A-7), and a new order with its lines
// made as the forms make them.

#include "data/rules/PurchaseOrders.h"
#include "tests/shared/PostingWorld.h"

#include <functional>
#include <string>

namespace testing_support {

struct OrderWorld : PostingWorld {
    OrderWorld()
    {
        for (data::Context* c : {&ctx, &db})
            for (files::FileManager* f :
                 {&c->Access.Vendor, &c->Access.PurOrder, &c->Access.PurDescription, &c->Access.VenFin,
                  &c->Access.Account, &c->Access.TotalInv, &c->Access.Stock, &c->Access.Ststrend,
                  &c->Access.Description, &c->Access.Customer, &c->Access.Invoice, &c->Access.Finance})
                EXPECT_EQ(f->open(), files::Level::Benign) << f->table().label();
        db.VEN = data::Vendor{};
        db.VEN.Vendor_ = "ACME";
        db.VEN.AccountNo = "A-7";
        EXPECT_EQ(db.Access.Vendor.insert(), files::Level::Benign);
    }
    // A new order reserved in ctx.PUR, as the form primes it.
    void newOrder()
    {
        data::PurOrder::table().clear(ctx.PUR);
        ASSERT_EQ(ctx.Access.PurOrder.primeAutoInc(), files::Level::Benign);
        ctx.PUR.Vendor = "ACME";
        ctx.PUR.AccountNo = "A-7";
        ctx.PUR.Date = 81000;
    }
    // A line as the line form saves it, its item put on order.
    void line(files::Int32 itemNo, const char* stockNo, double quantity,
              const std::function<void(data::PurDescription&)>& more = {})
    {
        data::PurDescription::table().clear(ctx.PUD);
        ctx.PUD.PurOrderNo = ctx.PUR.POrderNo;
        ctx.PUD.ItemNo = itemNo;
        ctx.PUD.StockNo = stockNo;
        ctx.PUD.PARTNO = std::string("P-") + stockNo;
        ctx.PUD.QUANTITY = quantity;
        ctx.PUD.Date = ctx.PUR.Date;
        if (more)
            more(ctx.PUD);
        ASSERT_TRUE(rules::placeOnOrder(ctx, ctx.PUD));
        ASSERT_EQ(ctx.Access.PurDescription.insert(), files::Level::Benign);
    }
};

} // namespace testing_support
