#pragma once

// What a connection asks the database, and how it finds its rows: the
// statements run while watched, and the tables a statement reads end to end.

#include "platform/files/Connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// The statements run on one connection while it is watched, in order; or, for
// the watch without a connection, on every connection opened while it lives
// (a report's worker opens its own), from any thread.
class StatementWatch {
public:
    explicit StatementWatch(files::Connection& c) : db_(c.handle(files::Store::Data))
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementWatch::seen, this);
    }
    StatementWatch()
    {
        std::lock_guard<std::mutex> lock(every().mutex);
        every().current = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementWatch::opened));
    }
    ~StatementWatch()
    {
        if (db_) {
            sqlite3_trace_v2(db_, 0, nullptr, nullptr);
            return;
        }
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementWatch::opened));
        std::lock_guard<std::mutex> lock(every().mutex);
        every().current = nullptr;
    }
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    std::vector<std::string> statements() const
    {
        std::lock_guard<std::mutex> lock(every().mutex);
        return statements_;
    }

private:
    // Connections outlive a watch: they report to this, which knows whether one is on.
    struct Every {
        std::mutex mutex;
        StatementWatch* current = nullptr;
    };
    static Every& every()
    {
        static Every* e = new Every; // never destroyed: a connection may report late
        return *e;
    }
    static int opened(sqlite3* db, const char**, const void*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementWatch::seen, nullptr);
        return SQLITE_OK;
    }
    static int seen(unsigned, void* self, void* stmt, void* text)
    {
        const std::string sql = static_cast<const char*>(text);
        // Trigger programs report themselves as comments.
        if (sql.rfind("--", 0) == 0)
            return 0;
        std::lock_guard<std::mutex> lock(every().mutex);
        auto* w = self ? static_cast<StatementWatch*>(self) : every().current;
        if (w)
            w->statements_.push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }

    sqlite3* db_ = nullptr;
    std::vector<std::string> statements_;
};

// The plan lines of a statement, as EXPLAIN QUERY PLAN gives them.
inline std::vector<std::string> queryPlan(files::Connection& c, const std::string& sql)
{
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(c.handle(files::Store::Data), explain.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot explain: " << sql;
        return out;
    }
    while (sqlite3_step(s) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    sqlite3_finalize(s);
    return out;
}

// The tables a statement reads from end to end.
inline std::set<std::string> scannedTables(files::Connection& c, const std::string& sql)
{
    std::set<std::string> out;
    const std::vector<std::string> plan = queryPlan(c, sql);
    // The schema (a table's columns too) and a subquery's rows (a page's list
    // of values to look up) are no table of the books.
    std::set<std::string> subqueries = {"sqlite_master", "sqlite_schema", "pragma_table_info"};
    for (const std::string& line : plan)
        for (const char* made : {"MATERIALIZE ", "CO-ROUTINE "})
            if (line.rfind(made, 0) == 0)
                subqueries.insert(line.substr(std::string(made).size()));
    for (const std::string& line : plan) {
        if (line.rfind("SCAN ", 0) != 0)
            continue;
        const std::string table = line.substr(5, line.find(' ', 5) - 5);
        if (subqueries.count(table))
            continue;
        // An index read in its order that stops after a few rows (the highest
        // number) is a seek to one end, not a read of the table.
        const bool toOneEnd = line.find(" INDEX ") != std::string::npos && sql.find(" LIMIT ") != std::string::npos;
        // A list of values given with the statement ("SCAN 16 CONSTANT ROWS").
        const bool given = table == "CONSTANT" || line.find(" CONSTANT ROW") != std::string::npos;
        if (!given && !toOneEnd)
            out.insert(table);
    }
    return out;
}

// Whether a statement sorts its rows in a temporary tree rather than reading
// them in an index's order.
inline bool sortsInTempTree(files::Connection& c, const std::string& sql)
{
    for (const std::string& line : queryPlan(c, sql))
        if (line.rfind("USE TEMP B-TREE", 0) == 0)
            return true;
    return false;
}

} // namespace testing_support
