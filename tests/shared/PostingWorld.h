#pragma once

// What the posting tests share: a seeded data folder with an operator
// answering messages, the context that posts and a second one that sets up
// and reads what is stored, and a text dump of every table to compare.

#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

using Dump = std::map<std::string, std::vector<std::string>>;

// Every stored table, every row as text; without rowVersions the row
// versions, which count writes, are left out.
inline Dump dump(files::Connection& c, bool rowVersions = true)
{
    Dump out;
    std::vector<std::string> names;
    files::Statement list =
        c.prepare(files::Store::Data, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name NOT LIKE 'sqlite%' AND name NOT LIKE '\\_%' ESCAPE '\\'");
    while (list.valid() && list.step() == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    for (const std::string& n : names) {
        files::Statement st = c.prepare(files::Store::Data, "SELECT * FROM " + files::quoteName(n) + " ORDER BY 1");
        std::vector<std::string>& rows = out[n];
        while (st.valid() && st.step() == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st.get()); ++i) {
                if (!rowVersions && std::string(sqlite3_column_name(st.get(), i)) == "_rowver")
                    continue;
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i));
                row += (t ? t : "<null>") + std::string("|");
            }
            rows.push_back(row);
        }
    }
    return out;
}

// The tables whose rows differ; a table made meanwhile differs once it holds a row.
inline std::set<std::string> changed(const Dump& before, const Dump& after)
{
    std::set<std::string> out;
    for (const auto& [name, rows] : after) {
        const auto at = before.find(name);
        if (at == before.end() ? !rows.empty() : at->second != rows)
            out.insert(name);
    }
    return out;
}

struct PostingWorld {
    TestWorld tw;
    Operator person;
    bool started = start();
    bool seeded = seed();
    data::Context ctx{tw.world()};
    data::Context db{tw.world()};

    PostingWorld() = default;
    ~PostingWorld() { runtime::Runtime::get().errors().setPresenter(nullptr); }
    PostingWorld(const PostingWorld&) = delete;
    PostingWorld& operator=(const PostingWorld&) = delete;

    bool start()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        // What earlier worlds left waiting is not this one's.
        rt.errors().showPending();
        person.shown.clear();
        return true;
    }
    // The messages shown once the window, after the rollback, shows what waited.
    std::size_t reported()
    {
        runtime::Runtime::get().errors().showPending();
        return person.shown.size();
    }
    bool seed()
    {
        QString error;
        const bool ok = data::createAndSeed(tw.world(), &error) == files::Status::Ok;
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    // The database refuses every update of the table.
    void refuse(const char* table)
    {
        files::Statement s =
            db.connection().prepare(files::Store::Data, std::string("CREATE TRIGGER refuse BEFORE UPDATE ON \"") +
                                                            table + "\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
        ASSERT_EQ(s.step(), SQLITE_DONE);
    }
    data::Customer storedCustomer(const char* no)
    {
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = no;
        EXPECT_EQ(db.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), files::Level::Benign) << no;
        return db.CUS;
    }
    data::Stock storedItem(const char* no)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        EXPECT_EQ(db.Access.Stock.tryFetch(data::Stock::StockNo_Key), files::Level::Benign) << no;
        return db.STO;
    }
    // A running-total record.
    data::TotalInv total(int record)
    {
        db.TOT = data::TotalInv{};
        db.TOT.RecordNo = files::UInt8(record);
        EXPECT_EQ(db.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key), files::Level::Benign) << record;
        return db.TOT;
    }
    void setTotalDue(int record, double value)
    {
        db.TOT = total(record);
        db.TOT.TOTALDUE = value;
        ASSERT_EQ(db.Access.TotalInv.tryUpdate(), files::Level::Benign);
    }
    data::Invoice stored(files::Int32 no)
    {
        db.INV = data::Invoice{};
        db.INV.InvoiceNo = no;
        EXPECT_EQ(db.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key), files::Level::Benign) << no;
        return db.INV;
    }
    Dump snapshot() { return dump(db.connection()); }
};

} // namespace testing_support
