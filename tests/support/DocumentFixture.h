#pragma once

// What the document form tests share (invoices, credit memos, purchase
// orders): stock items stored and read back, running totals, every table as
// text, the OK an operator presses, and document procedures stood in for by
// name. `P` is the test's program, which holds the world as `tw`.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/Operator.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

template <class P> struct DocumentFixture {
    platform::World& world() { return static_cast<P*>(this)->tw.world(); }

    // A stored stock item with this much on hand.
    void addItem(const char* no, double inStock, const std::function<void(data::Stock&)>& more = {})
    {
        data::Context c(world());
        ASSERT_EQ(c.Access.Stock.open(), files::Level::Benign);
        data::Stock::table().clear(c.STO);
        c.STO.StockNo = no;
        c.STO.AmountInStock = inStock;
        if (more)
            more(c.STO);
        ASSERT_EQ(c.Access.Stock.insert(), files::Level::Benign);
        c.Access.Stock.close();
    }
    // A stored vendor.
    void addVendor(const char* name, const char* accountNo = "", const char* email = "")
    {
        data::Context c(world());
        ASSERT_EQ(c.Access.Vendor.open(), files::Level::Benign);
        data::Vendor::table().clear(c.VEN);
        c.VEN.Vendor_ = name;
        c.VEN.AccountNo = accountNo;
        c.VEN.EmailAddress = email;
        ASSERT_EQ(c.Access.Vendor.insert(), files::Level::Benign);
    }
    data::Stock stock(const char* no)
    {
        data::Context c(world());
        c.Access.Stock.open();
        c.STO.StockNo = no;
        EXPECT_EQ(c.Access.Stock.tryFetch(data::Stock::StockNo_Key), files::Level::Benign) << no;
        return c.STO;
    }
    double inStock(const char* no) { return stock(no).AmountInStock; }
    data::TotalInv totals(int record)
    {
        data::Context c(world());
        c.Access.TotalInv.open();
        c.TOT.RecordNo = files::UInt8(record);
        EXPECT_EQ(c.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key), files::Level::Benign);
        return c.TOT;
    }
    // The first column of the first row a query gives.
    std::int64_t count(const char* sql)
    {
        data::Context c(world());
        files::Statement s = c.connection().prepare(files::Store::Data, sql);
        EXPECT_EQ(s.step(), SQLITE_ROW) << sql;
        return sqlite3_column_int64(s.get(), 0);
    }
    // Every table without row versions.
    Dump tables()
    {
        data::Context c(world());
        return dump(c.connection(), false);
    }
    // OK pressed, and what it started run.
    static void save(window::Form* form)
    {
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
    }

    // The document procedures a form starts when it closes, in the order started.
    static std::vector<std::string>& started()
    {
        static std::vector<std::string> names;
        return names;
    }
    // Each of these names stands in for its procedure: a start is noted, nothing opens.
    static void standInDocuments(const std::vector<const char*>& names)
    {
        for (const char* document : names)
            runtime::Runtime::get().registerProcedure(
                document, [document](platform::ThreadContext&, const platform::Parameters&) -> QWidget* {
                    started().push_back(document);
                    return nullptr;
                });
        started().clear();
    }
};

} // namespace testing_support
