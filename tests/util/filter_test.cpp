/*
 * Checks that rows of column, operator, value and connector turn into a filter that picks the
 * right records, mostly by running the text and not just comparing it. The native form is parsed
 * and tested record by record in passing; the SQL form runs with bound values on an in-memory
 * table in selected. Both helpers use the same records and return their indexes, so one expected
 * list can serve both forms. A test fills FilterQ, calls GenerateFilter, and then reads
 * SqlFilterStr, or SqlParamStr together with SqlParams.
 */
#include "util/routines/FilterBase.h"

#include "platform/expr/Expression.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <sqlite3.h>

#include <map>

using util::CFilterBase;
using util::ColFilter;
using util::FilterRow;

namespace {

// The example's columns: a name folded to capitals and a balance, plus a date.
CFilterBase filter(bool sql)
{
    CFilterBase f;
    f.UseSql = sql;
    // Both operator tables follow the same flag as UseSql, so that the text is worded for the
    // evaluator that will read it.
    f.ColOpeQRef = &CFilterBase::builtInOperators(sql);
    f.ColOpeExQRef = &CFilterBase::builtInOperatorsEx(sql);
    // The last flag keeps the case: Name, with false, is compared through upper() with capitalised
    // values, while Code, with true, is compared as typed. Balance has type 0 and takes numbers,
    // so a value such as x yields no expression for it.
    f.ColFilterQ = {{"Name", "Name", util::FilterString, "@s20", false},
                    {"Balance", "Balance", 0, "@n10.2", false},
                    {"Date", "Date", util::FilterDate, "@d6", false},
                    {"Code", "Code", util::FilterString, "@s10", true}};
    return f;
}

struct Record {
    QString name;
    double balance;
    // Day number as picture::date gives it; 18/12/2026 is 82535.
    std::int32_t date;
    QString code;
};

// The expected lists name records by position, so inserting one in the middle shifts them all.
// Abbot and abacus share their first letters but not their balance, x and X differ only in case,
// and the last record really holds the injection text, so that text can match it as plain data.
const std::vector<Record> records = {
    {"Abbot", 15, picture::date(2026, 12, 18), "x"},
    {"abacus", 25, picture::date(2026, 12, 17), "X"},
    {"Baker", 12, picture::date(2026, 12, 18), "it's"},
    {"x' OR 1=1 OR 'y", 12, picture::date(2026, 1, 1), "'x' OR 1=1 OR 'y'"},
};

// The records the native filter lets through, by index; parse errors fail the test.
std::vector<int> passing(const QString& text)
{
    // Captured by reference: the expression is parsed once, and the loop below moves this pointer
    // so that each test reads another record. It is null during parsing, when the columns answer
    // with an empty text or zero.
    const Record* current = nullptr;
    expr::Scope scope;
    scope.global = [&](std::string_view name) -> std::optional<files::Value> {
        const QString n = QString::fromUtf8(name.data(), qsizetype(name.size())).toUpper();
        if (n == "NAME")
            return files::Value(current ? current->name.toStdString() : std::string());
        if (n == "BALANCE")
            return files::Value(current ? current->balance : 0.0);
        if (n == "DATE")
            return files::Value(std::int64_t(current ? current->date : 0));
        if (n == "CODE")
            return files::Value(current ? current->code.toStdString() : std::string());
        return std::nullopt;
    };
    QString error;
    const auto e = expr::Expression::parse(text, scope, &error);
    EXPECT_TRUE(e) << text.toStdString() << ": " << error.toStdString();
    std::vector<int> out;
    if (!e)
        return out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        current = &records[i];
        // The row passed is empty because the column values come through scope.global.
        if (e->test(files::Row{}))
            out.push_back(int(i));
    }
    return out;
}

// The records the SQL condition selects, its values bound; prepare errors fail the test.
std::vector<int> selected(const QString& condition, const QVariantList& params)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The column types matter: SQLite converts a text value to a number when it is compared with a
    // REAL or INTEGER column, so binding everything as text still works for a plain balance.
    sqlite3_exec(db, "CREATE TABLE t (i INTEGER, Name TEXT, Balance REAL, Date INTEGER, Code TEXT)", nullptr, nullptr,
                 nullptr);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        // Each arg call fills the lowest marker left, so sample texts must not contain one such as
        // %3. Quotes are doubled, which makes it's arrive as 'it''s'.
        const QString insert = QStringLiteral("INSERT INTO t VALUES (%1, '%2', %3, %4, '%5')")
                                   .arg(i)
                                   .arg(QString(r.name).replace("'", "''"))
                                   .arg(r.balance)
                                   .arg(r.date)
                                   .arg(QString(r.code).replace("'", "''"));
        sqlite3_exec(db, insert.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = ("SELECT i FROM t WHERE " + condition + " ORDER BY i").toUtf8();
    std::vector<int> out;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK)
        << sql.constData() << ": " << sqlite3_errmsg(db);
    if (st) {
        for (int k = 0; k < params.size(); ++k) {
            const QByteArray v = params[k].toString().toUtf8();
            // SQLite numbers parameters from 1, hence k + 1. SQLITE_TRANSIENT makes it copy the
            // bytes, as v is gone after each pass.
            sqlite3_bind_text(st, k + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back(sqlite3_column_int(st, 0));
        // Finalized before the close, because sqlite3_close refuses while a statement is still
        // open.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

TEST(Filter, TheExampleGeneratedThenEvaluated)
{
    testing_support::TestWorld world;
    CFilterBase f = filter(false);
    f.FilterQ = {{"Name", "Begins With", "ab", "AND"}, {"Balance", "Between", "10,20", "DONE"}};
    ASSERT_TRUE(f.GenerateFilter());
    EXPECT_EQ(f.SqlFilterStr, "( MATCH(upper(Name) , 'AB*') AND INRANGE(Balance, 10, 20))");
    // Abbot and abacus both match AB*, but of their balances 15 and 25 only 15 lies within 10 to
    // 20.
    EXPECT_EQ(passing(f.SqlFilterStr), std::vector<int>{0});

    // The word "and" parts the two bounds just as the comma does above.
    f.FilterQ = {{"Balance", "Between", "1 and 5", "DONE"}};
    f.CopyToCb = true;
    ASSERT_TRUE(f.GenerateFilter());
    EXPECT_EQ(f.SqlFilterStr, "( INRANGE(Balance, 1, 5))");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.SqlFilterStr);
}

TEST(Filter, TerminationConnectorsAndGroups)
{
    testing_support::TestWorld world;
    CFilterBase f = filter(false);
    // A query without rows, and below it one whose last row lacks a DONE, both give false and
    // leave no text.
    EXPECT_FALSE(f.GenerateFilter());
    EXPECT_TRUE(f.SqlFilterStr.isEmpty());
    f.FilterQ = {{"Balance", "Equal", "12", "AND"}};
    EXPECT_FALSE(f.GenerateFilter());
    EXPECT_TRUE(f.SqlFilterStr.isEmpty());

    struct Case { std::vector<FilterRow> rows; const char* text; std::vector<int> pass; };
    // A connector acts after its own row: "OR (..." opens a group before the next row and "...)
    // DONE" closes it. In the first case Baker and the last record pass by their balance of 12,
    // and Abbot by BB together with 15 < 20. A "...) AND" with no group open adds no parenthesis.
    const Case cases[] = {
        {{{"Balance", "Equal", "12", "OR (..."}, {"Name", "Contains", "bb", "AND"}, {"Balance", "Less Than", "20", "...) DONE"}},
         "( Balance = 12 OR ( MATCH(upper(Name) , '*BB*') AND Balance < 20 ))", {0, 2, 3}},
        // A row without an expression leaves no connector behind.
        {{{"Balance", "Equal", "12", "AND"}, {"Nobody", "Equal", "1", "DONE"}}, "( Balance = 12)", {2, 3}},
        {{{"Balance", "Equal", "x", "OR"}, {"Balance", "Equal", "15", "DONE"}}, "( Balance = 15)", {0}},
        {{{"Balance", "Not Less Than", "15", "...) AND"}, {"Name", "Is Null", "ignored", "DONE"}},
         "( Balance >= 15 AND NULL(upper(Name) ) = 1)", {}},
        {{{"Code", "Equal", "x", "DONE"}}, "( Code = 'x')", {0}},
        {{{"Name", "IN", "(abbot, baker,'c')", "DONE"}}, "( INLIST(upper(Name) , 'ABBOT','BAKER','C') <> 0)", {0, 2}},
        {{{"Date", "Equal", "18/12/2026", "DONE"}}, "( Date = deformat('18/12/2026', @d6))", {0, 2}},
        // A saved query's connection is edited in a file: only AND and OR get through.
        {{{"Balance", "Equal", "12", "OR 1=1 OR"}, {"Balance", "Less Than", "20", "DONE"}},
         "( Balance = 12 AND Balance < 20)", {2, 3}},
    };
    for (const Case& c : cases) {
        // One filter object serves all cases, so anything left over from the previous text would
        // show in the next.
        f.FilterQ = c.rows;
        ASSERT_TRUE(f.GenerateFilter()) << c.text;
        EXPECT_EQ(f.SqlFilterStr, c.text);
        EXPECT_EQ(passing(f.SqlFilterStr), c.pass) << c.text;
    }
    // Nothing contributed: no filter.
    f.FilterQ = {{"Nobody", "Equal", "1", "DONE"}};
    EXPECT_FALSE(f.GenerateFilter());
}

// Whatever is typed, a value is one literal: it never becomes part of the expression.
TEST(Filter, InjectionTable)
{
    testing_support::TestWorld world;
    struct Case { const char* column; const char* op; const char* value; std::vector<int> pass; };
    // In the Between case the bounds become A' OR 1=1 OR 'A and B. ABBOT and ABACUS lie between
    // them, since a quote sorts before the letter B, while BAKER sorts after the single B.
    const Case cases[] = {
        {"Name", "Equal", "x' OR 1=1 OR 'y", {3}},
        {"Name", "Equal", "'x' OR 1=1 OR 'y'", {}},  // not one literal: quoted whole, stays a string
        {"Code", "Equal", "'x' OR 1=1 OR 'y'", {3}},
        {"Code", "Equal", "'it''s'", {2}},            // exactly one literal: its content
        {"Code", "Equal", "it's", {2}},
        {"Name", "Begins With", "x' OR 1=1 OR '", {3}},
        {"Name", "Contains", "') OR (1=1", {}},
        {"Name", "Between", "a' OR 1=1 OR 'a, b", {0, 1}},
        {"Balance", "Equal", "1 OR 1=1", {}},
        {"Balance", "Between", "1 OR 1=1, 30", {}},
        {"Name", "IN", "x' OR 1=1 OR 'y", {}},
    };
    for (bool sql : {false, true}) {
        for (const Case& c : cases) {
            CFilterBase f = filter(sql);
            f.FilterQ = {{c.column, c.op, c.value, "DONE"}};
            // A value that is no number may produce no filter at all; got then stays empty, which
            // counts the same here as a filter that matches nothing.
            const bool built = f.GenerateFilter();
            std::vector<int> got;
            if (built)
                got = sql ? selected(f.SqlParamStr, f.SqlParams) : passing(f.SqlFilterStr);
            EXPECT_EQ(got, c.pass) << (sql ? "sql " : "native ") << c.op << " " << c.value << " -> "
                                   << f.SqlFilterStr.toStdString();
            if (sql && built) {
                // The form for the database carries no typed text at all.
                EXPECT_FALSE(f.SqlParamStr.contains("1=1")) << f.SqlParamStr.toStdString();
                // This holds only while the table has no date column, whose SQL carries a quoted
                // strftime format.
                EXPECT_FALSE(f.SqlParamStr.contains("'")) << f.SqlParamStr.toStdString();
            }
        }
    }
}

TEST(Filter, SqlDatesAndSets)
{
    testing_support::TestWorld world;
    CFilterBase f = filter(true);
    f.FilterQ = {{"Date", "Equal", "18/12/2026", "DONE"}};
    ASSERT_TRUE(f.GenerateFilter());
    // Adding 2378857.5 turns the stored day number into the Julian day that strftime takes: 82535
    // becomes 2461392.5, midnight of 18/12/2026. Year-first text sorts in date order, which
    // Between depends on.
    EXPECT_EQ(f.SqlFilterStr, "( strftime('%Y/%m/%d', Date + 2378857.5) = '2026/12/18')");
    EXPECT_EQ(f.SqlParamStr, "( strftime('%Y/%m/%d', Date + 2378857.5) = ?)");
    EXPECT_EQ(f.SqlParams, QVariantList{"2026/12/18"});
    EXPECT_EQ(selected(f.SqlParamStr, f.SqlParams), (std::vector<int>{0, 2}));

    f.FilterQ = {{"Date", "Between", "17/12/2026, 18/12/2026", "AND"}, {"Name", "Not Begins With", "a", "DONE"}};
    ASSERT_TRUE(f.GenerateFilter());
    // The dates admit records 0, 1 and 2, and the second row then drops the two names beginning
    // with A.
    EXPECT_EQ(selected(f.SqlParamStr, f.SqlParams), (std::vector<int>{2}));

    f.FilterQ = {{"Date", "IN", "(17/12/2026,01/01/2026)", "DONE"}};
    ASSERT_TRUE(f.GenerateFilter());
    EXPECT_EQ(f.SqlFilterStr, "( strftime('%Y/%m/%d', Date + 2378857.5) IN ('2026/12/17','2026/01/01'))");
    EXPECT_EQ(selected(f.SqlParamStr, f.SqlParams), (std::vector<int>{1, 3}));

    // SQLite compares case-sensitively: a folded column is folded in SQL too.
    f.FilterQ = {{"Name", "Equal", "baker", "DONE"}};
    ASSERT_TRUE(f.GenerateFilter());
    EXPECT_EQ(f.SqlFilterStr, "( upper(Name)  = 'BAKER')");
    EXPECT_EQ(selected(f.SqlParamStr, f.SqlParams), std::vector<int>{2});
    f.FilterQ = {{"Code", "Equal", "x", "DONE"}};
    ASSERT_TRUE(f.GenerateFilter());
    // Code is not folded, so x finds record 0 and leaves out record 1, which holds X.
    EXPECT_EQ(selected(f.SqlParamStr, f.SqlParams), std::vector<int>{0});
    // Blanks part the items as commas do, and an item already in quotes is not quoted twice. In
    // the numeric set below, x is dropped as no number.
    EXPECT_EQ(f.GenerateSet("a, b 'c'", util::FilterString), "'a','b','c'");
    EXPECT_EQ(f.GenerateSet("1, x, 2.5", 0), "1,2.5");
}
