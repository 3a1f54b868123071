/*
 * Parses filter expressions typed as text, evaluates them, and compares the two ways a filter can
 * pick records: as an SQL condition run by a view, and as a test on each record read. Two small
 * tables, a set of named globals and six customers serve as the data. An expression is parsed
 * against a scope that supplies the tables and the lookup of globals; condition() then splits it
 * into SQL text, bound values and a check for what SQL does not decide. Fixed cases pin results,
 * error texts and the SQL itself, and a seeded generator looks for filters on which the two ways
 * disagree.
 */
#include "platform/expr/Expression.h"
#include "platform/files/FileManager.h"
#include "platform/picture/Date.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <random>

using files::Value;

namespace {

// The list is expanded twice, once into the members of Customer and once into the fields of its
// table description, so a field added here reaches both in the same order.
#define CUSTOMER_FIELDS(X)                                                                                             \
    X(Int32, RecordNo)                                                                                                 \
    X(Text<10>, CustomerNo) X(Text<20>, LName) X(Text<20>, Company) X(Text<30>, EmailAddress) X(Date, Date)            \
        X(Real, Balance) X(UInt8, Quotes) X(Int16, Month) X(Int16, Year)
struct Customer : files::Record {
    CUSTOMER_FIELDS(FILES_MEMBER)
};
const files::TableDesc& customerTable()
{
    using Self = Customer;
    // The static is built on the first call and kept, so every caller gets a reference to the same
    // description. The name key admits duplicates, which the data needs, while the customer number
    // must be unique; "05" and "5" are different numbers in that sense.
    static auto t = files::describe<Customer>({"Customer", "CUS", "Customer.rkd", 1, files::Store::Data},
                                              {CUSTOMER_FIELDS(FILES_FIELD)},
                                              {{"CUS:RecordNo_Key", {"RecordNo"}, files::Primary, 1},
                                               {"CUS:CustomerNo_Key", {"CustomerNo"}, files::Unique},
                                               {"CUS:Name_Key", {"LName"}, files::Dup}});
    return *t;
}

#define FINANCE_FIELDS(X) X(Int32, RecordNo) X(Text<10>, CustomerNo) X(Text<10>, DisplayPaymentTerms) X(Real, AmountDue)
struct Finance : files::Record {
    FINANCE_FIELDS(FILES_MEMBER)
};
const files::TableDesc& financeTable()
{
    using Self = Finance;
    // The customer number may repeat here, so one customer can have several finance records; the
    // rows inserted below give each at most one.
    static auto t = files::describe<Finance>({"Finance", "FIN", "Finance.rkd", 1, files::Store::Data},
                                             {FINANCE_FIELDS(FILES_FIELD)},
                                             {{"FIN:RecordNo_Key", {"RecordNo"}, files::Primary, 1},
                                              {"FIN:CustomerNo_Key", {"CustomerNo"}, files::Dup}});
    return *t;
}

Value I(std::int64_t v) { return Value(v); }
Value R(double v) { return Value(v); }
Value S(const char* v) { return Value(std::string(v)); }

// The globals a list binds, matched without regard to case.
struct Globals {
    // Keys must be written in upper case, because scope() converts the name it is asked for to
    // upper case before the lookup. A key in mixed case would never be found.
    std::map<QString, Value> values{
        {"GLO:STARTDATE", I(picture::date(2024, 1, 1))},
        {"GLO:ENDDATE", I(picture::date(2024, 3, 31))},
        {"GLO:CUSTOMERNO", S("c2")},
        {"GLO:VENDORNAME", S("smith")},
        {"SET:HIDEPAIDINVOICES", I(1)},
        {"ST::TAGUSR", I(1)},
    };
    expr::Scope scope()
    {
        // The lookup captures this and reads the map at the time it is called. The Globals object
        // must therefore outlive the expressions parsed with its scope, and a value changed later
        // is seen by the next lookup.
        return {&customerTable(), {&financeTable()}, [this](std::string_view name) -> std::optional<Value> {
                    auto it = values.find(QString::fromUtf8(name.data(), qsizetype(name.size())).toUpper());
                    return it == values.end() ? std::nullopt : std::optional<Value>(it->second);
                },
                {}};
    }
};

// A text that does not parse is reported here as a test failure with its message, so callers need
// only skip the empty result.
std::optional<expr::Expression> parsed(const QString& text, Globals& g)
{
    QString error;
    auto e = expr::Expression::parse(text, g.scope(), &error);
    EXPECT_TRUE(e) << text.toStdString() << ": " << error.toStdString();
    return e;
}

// Customers and their first finance record (none for 05 and 10); in
// customer-number order: 05 10 5 C1 c2 X'9.
struct Customers {
    // Members are constructed in the order they are declared: the connection needs the world, and
    // each manager needs the connection and its record buffer, so they must keep these places. The
    // date given is what TODAY() counts from.
    testing_support::TestWorld tw{picture::date(2024, 3, 31)};
    files::Connection conn{tw.world()};
    Customer CUS;
    Finance FIN;
    files::FileManager customers{conn, customerTable(), CUS};
    files::FileManager finance{conn, financeTable(), FIN};

    Customers()
    {
        EXPECT_EQ(customers.open(), files::Level::Benign);
        EXPECT_EQ(finance.open(), files::Level::Benign);
        struct {
            const char *no, *name, *company, *email;
            std::int32_t date;
            double balance;
            int quotes;
            // A null pointer means that no finance record is inserted for this customer.
            const char* terms;
            double due;
        } rows[] = {
            {"C1", "Smith", "Acme", "smith@acme.test", picture::date(2024, 3, 15), 10.5, 0, "CREDIT", 5},
            {"c2", "smith", "", "", 0, 0, 1, "CASH", 0},
            {"05", "SMITH", "Acme Ltd", "", picture::date(2024, 1, 31), -2, 0, nullptr, 0},
            {"5", "Müller", "Ölwerk", "m@oel.test", picture::date(2023, 12, 31), 100, 0, "VISA", 12.25},
            {"X'9", "ſmith", "O'Brien", "", picture::date(2024, 2, 29), 0, 1, "CREDIT", 0},
            {"10", "Smyth", "acme", "", picture::date(2024, 4, 1), 0.01, 0, nullptr, 0},
        };
        for (const auto& r : rows) {
            // One buffer serves all rows, so it is cleared before each is filled; RecordNo is not
            // set below and would otherwise be left from the row before.
            customerTable().clear(CUS);
            CUS.CustomerNo = r.no;
            CUS.LName = r.name;
            CUS.Company = r.company;
            CUS.EmailAddress = r.email;
            CUS.Date = r.date;
            CUS.Balance = r.balance;
            CUS.Quotes = files::UInt8(r.quotes);
            // Month and year are derived from the date, so filters on them agree with filters on
            // the date. The row with date 0 gets year 0.
            CUS.Month = files::Int16(picture::month(r.date));
            CUS.Year = files::Int16(picture::year(r.date));
            EXPECT_EQ(customers.insert(), files::Level::Benign);
            if (r.terms) {
                financeTable().clear(FIN);
                FIN.CustomerNo = r.no;
                FIN.DisplayPaymentTerms = r.terms;
                FIN.AmountDue = r.due;
                EXPECT_EQ(finance.insert(), files::Level::Benign);
            }
        }
    }

    // Customer numbers of the records a view with this filter reads.
    // The customers a condition selects, typed by the operator as a query.
    std::string select(files::Condition c)
    {
        // Reading along this key fixes the order of the result, which is why the expected strings
        // list customers by number and not in order of insertion.
        files::View v(conn, customerTable(), customerTable().key("CUS:CustomerNo_Key"));
        // The last argument keeps customers without a finance record in the result; 05 and 10
        // would otherwise vanish from each selection.
        v.addJoin(financeTable(), *financeTable().key("FIN:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, false);
        c.typed = true;
        v.setFilter(std::move(c));
        // With pages of two records, a result of more than two customers crosses a page border, so
        // a record lost or read twice between pages changes the string. The loop ends at the first
        // empty page.
        v.setPageSize(2);
        std::string out;
        std::vector<files::Row> rows;
        do {
            EXPECT_EQ(v.read(2, true, rows), files::Status::Ok);
            for (const auto& r : rows)
                out += (out.empty() ? "" : " ") + static_cast<const Customer&>(*r.record).CustomerNo.str();
        } while (!rows.empty());
        return out;
    }
};

// Only quoted column names, placeholders, operators and SQL words.
bool onlyPlaceholders(std::string sql)
{
    // What may stand in the SQL is taken away, and the rest must consist of brackets, question
    // marks, comparison signs and blanks. From "LName" = ? COLLATE BINARY only = ? is left, which
    // passes; a digit or a quoted text that had slipped in would stay and fail. Empty SQL passes
    // too, as when the check does all the work.
    QString rest = QString::fromStdString(sql);
    rest.remove(QRegularExpression(R"("[A-Za-z_]+")"));
    rest.remove(QRegularExpression(R"(\b(AND|OR|NOT|COLLATE BINARY)\b)"));
    return QRegularExpression(R"(^[()?<>= ]*$)").match(rest).hasMatch();
}

} // namespace

TEST(Expression, valuesOperatorsAndFunctions)
{
    // Supplies the date for TODAY(): 30 days before 31 March 2024 is 1 March. Nothing else in this
    // test uses it, but it must live until the cases have run.
    testing_support::TestWorld tw(picture::date(2024, 3, 31));
    Globals g;
    // DATE takes month, day, year, unlike picture::date with year, month, day. Some results worth
    // knowing: NOT 2 = 0 is (NOT 2) = 0, hence 1; an integer sum beyond 64 bits turns into a real
    // number; '10' > '9' compares two texts and is 0, while '' = 0 holds because an empty text
    // counts as zero. SUB with a start of -3 counts from the end, so two characters of Corvanta
    // from there are "nt".
    struct Case {
        const char* text;
        Value expected;
    } cases[] = {
        // precedence: NOT binds tighter than a comparison, AND before OR
        {"1 + 2 * 3", I(7)},
        {"(1 + 2) * 3 - -1", I(10)},
        {"NOT 2 = 0", I(1)},
        {"~'x'", I(0)},
        {"1 = 1 AND 0 OR 1", I(1)},
        {"1 OR 0 AND 0", I(1)},
        {"7 / 2", R(3.5)},
        {"1 / 0", R(0)},
        {"9223372036854775807 + 1", R(9223372036854775808.0)},
        // comparisons: trailing blanks never count, case does; texts that read as numbers
        {"'abc  ' = 'abc'", I(1)},
        {"' abc' = 'abc'", I(0)},
        {"'abc' = 'ABC'", I(0)},
        {"'Zeta' < 'alpha'", I(1)},
        {"' 10 ' = 10.0", I(1)},
        {"'' = 0", I(1)},
        {"'abc' > 5", I(1)},
        {"'10' > '9'", I(0)},
        {"'it''s'", S("it's")},
        // text functions
        {"UPPER('straße ıx')", S("STRAßE ıX")},
        {"CLIP('ab  ')", S("ab")},
        {"LEN('ab  ')", I(4)},
        {"LEN(CLIP('Müller  '))", I(6)},
        {"LEFT('  ab')", S("ab")},
        {"SUB('Corvanta', 2, 3)", S("orv")},
        {"SUB('Corvanta', -3, 2)", S("nt")},
        {"SUB('Müller', 2, 1)", S("ü")},
        {"SUB('abc', 5, 1)", S("")},
        // starts and lengths at the integer's limits
        {"SUB('Corvanta', -9223372036854775807 - 1)", S("")},
        {"SUB('Corvanta', -9223372036854775807 - 1, 9223372036854775807)", S("")},
        {"SUB('Corvanta', -1000000000000000000000000000000, 12)", S("")},
        {"SUB('Corvanta', 9223372036854775807, 2)", S("")},
        {"SUB('Corvanta', 2, 9223372036854775807)", S("orvanta")},
        {"SUB('Corvanta', 1, -9223372036854775807 - 1)", S("")},
        {"SUB('Corvanta', -10, 4)", S("Co")},
        {"SUB('Corvanta', -16, 12)", S("C")},
        {"SUB('Corvanta', -17, 12)", S("")},
        {"INSTRING('a', 'banana', 1, 1)", I(2)},
        {"INSTRING('na', 'banana', 2, 1)", I(3)},
        {"INSTRING('an', 'banana', 2, 1)", I(0)},
        {"INSTRING('a', 'banana', -1, 6)", I(6)},
        {"MATCH('Corvanta', 'c*v?nta', 17)", I(1)},
        {"MATCH('Corvanta', 'c*')", I(0)},
        {"MATCH('Robert', 'Rupert', 3)", I(1)},
        {"MATCH('Robert', 'Robin', 3)", I(0)},
        {"INLIST('b', 'a', 'b', 'c')", I(2)},
        {"INRANGE(5, 1, 4)", I(0)},
        {"NULL('x')", I(0)},
        // numbers
        {"INT(-2.7)", I(-2)},
        {"ABS(-2.5)", R(2.5)},
        {"ROUND(2.675, 0.01)", R(2.68)},
        {"ROUND(-1250, 100)", R(-1300)},
        // dates: day numbers; surplus months and days roll over
        {"TODAY() - 30 = DATE(3, 1, 2024)", I(1)},
        {"DATE(13, 1, 2023) = DATE(1, 1, 2024)", I(1)},
        {"DATE(3, 0, 2024) = DATE(2, 29, 2024)", I(1)},
        {"YEAR(DATE(2, 29, 2024)) * 10000 + MONTH(DATE(2, 29, 2024)) * 100 + DAY(DATE(2, 29, 2024))", I(20240229)},
        {"YEAR(0)", I(0)},
        {"FORMAT(DATE(3, 15, 2024), @d02)", S("03/15/2024")},
        {"DEFORMAT('03/15/2024', @d02) = DATE(3, 15, 2024)", I(1)},
        // globals by any case
        {"glo:enddate - Glo:StartDate", I(90)},
    };
    for (const Case& c : cases) {
        if (auto e = parsed(c.text, g)) {
            // An empty row is enough, because none of these texts names a field of a table.
            EXPECT_EQ(e->evaluate(files::Row{}), c.expected) << c.text;
        }
    }
}

TEST(Expression, malformedTextsNameThePlace)
{
    Globals g;
    // Columns count from 1, so the error at column 201 means that 200 open brackets are accepted
    // and the next one is refused.
    const QString deep = QString(300, u'(') + "1" + QString(300, u')');
    struct Case {
        QString text;
        // The whole message is compared, position included. Where something is missing at the end,
        // the column is one past the last character: "1 AND" has five, so the error is at 6.
        QString error;
    } cases[] = {
        {"(CUS:LName = 'x'", "column 17: ')' expected"},
        {"UPPER(CUS:LName = 'x'", "column 22: ')' expected"},
        {"CUS:LName = ", "column 13: a value is missing at the end"},
        {"1 AND", "column 6: a value is missing at the end"},
        {"AND 1", "column 1: a value is expected before 'AND'"},
        {"CUS:LName = 'a' 'b'", "column 17: unexpected text 'b'"},
        {"CUS:LName ~= 'a'", "column 11: unexpected '~'"},
        {"CUS:LName = 'abc", "column 13: text without its closing quote"},
        {"CUS:LName # 1", "column 11: unexpected character '#'"},
        {"CUS:Nope = 1", "column 1: Customer has no field 'Nope'"},
        {"1 = GLO:Unknown", "column 5: unknown name 'GLO:Unknown'"},
        {"FOO(1)", "column 1: unknown function 'FOO'"},
        {"SUB('a')", "column 1: SUB takes 2 to 3 arguments"},
        {"TODAY(1)", "column 1: TODAY takes 0 arguments"},
        {"MATCH(CUS:LName, 'a*', 2)", "column 1: MATCH mode 1, 3, 17 or 19 expected"},
        {"   ", "column 4: the expression is empty"},
        {deep, "column 201: the expression is nested too deeply"},
    };
    for (const Case& c : cases) {
        QString error;
        // Only the first 40 characters are shown, as the nested text alone is 601 characters long.
        EXPECT_FALSE(expr::Expression::parse(c.text, g.scope(), &error)) << c.text.left(40).toStdString();
        EXPECT_EQ(error, c.error) << c.text.left(40).toStdString();
    }
    // A join that reads a few fields offers only those.
    expr::Scope few = g.scope();
    // scope() leaves this list empty, and filters may then name any field of the joined table,
    // such as FIN:AmountDue. Once it holds names, a field that exists but is not listed is refused
    // with a message of its own.
    few.joinedFields = {{"CustomerNo"}};
    QString error;
    EXPECT_TRUE(expr::Expression::parse(QStringLiteral("FIN:CustomerNo = 'a'"), few, &error)) << error.toStdString();
    EXPECT_FALSE(expr::Expression::parse(QStringLiteral("FIN:AmountDue > 1"), few, &error));
    EXPECT_EQ(error, "column 1: the list does not read Finance's field 'AmountDue'");
}

// Every filter selects through a view (SQL part and check) exactly what the
// expression selects record by record, and what the filter means.
TEST(Expression, filtersSelectTheSameRecordsInSqlAndPerRecord)
{
    Customers w;
    Globals g;
    // The expected strings are worked out from the rows in Customers, so an error shared by both
    // ways of selecting still shows. CUS:CustomerNo = 5 compares as numbers and finds 05 and 5.
    // CUS:Date<>'' means a date other than 0 and leaves out c2. FIN:AmountDue = 0 also finds 05
    // and 10, whose missing finance record reads as 0. UPPER(CUS:LName) = 'SMITH' misses X'9,
    // because UPPER does not turn its first letter into S.
    struct Case {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"UPPER(CUS:LName) = 'SMITH'", "05 C1 c2"},
        {"CUS:LName = 'Smith'", "C1"},
        {"CUS:LName < 'Sm'", "05 5"},
        {"UPPER(CUS:LName) = 'MÜLLER'", "5"},
        {"UPPER(CUS:LName) = 'Smith'", ""},
        {"UPPER(CUS:LName) <> 'SMITH' AND CUS:Balance >= 0", "10 5 X'9"},
        {"UPPER(CUS:CustomerNo) = UPPER(GLO:CustomerNo) AND (Clip(FIN:DisplayPaymentTerms)<>'CREDIT')", "c2"},
        {"UPPER(CUS:LName) = UPPER(GLO:VendorName) AND ((Cus:Date>=Glo:StartDate and Cus:Date<=Glo:EndDate))",
         "05 C1"},
        {"(Cus:Date>=Glo:StartDate and Cus:Date<=Glo:EndDate) and ~Cus:Quotes", "05 C1"},
        {"Cus:Date=>Glo:StartDate and Cus:Date=<Glo:EndDate", "05 C1 X'9"},
        {"(Cus:Date<>'')", "05 10 5 C1 X'9"},
        {"Clip(Cus:EmailAddress)", "5 C1"},
        {"((~Cus:Balance<=0 and Set:HidePaidInvoices) or (~Set:HidePaidInvoices))", "05 10 5 C1"},
        {"CUS:Balance > 0 AND Set:HidePaidInvoices = 0", ""},
        {"Cus:Year=Year(Glo:StartDate) and Cus:Month=Month(Glo:StartDate)", "05"},
        {"CUS:Date>=(Today()-30)", "10 C1"},
        {"DATE(2, 0, 2024) = CUS:Date", "05"},
        {"CUS:CustomerNo = 5", "05 5"},
        {"CUS:Balance > CUS:Month", "5 C1"},
        {"NOT CUS:Quotes = 0", "c2 X'9"},
        {"CUS:Quotes = ST::TagUsr OR FIN:AmountDue > 10", "5 c2 X'9"},
        {"FIN:AmountDue = 0", "05 10 c2 X'9"},
        {"CUS:Company = 'O''Brien'", "X'9"},
        {"CUS:LName = 'x'' OR 1=1 --'", ""},
        {"MATCH(upper(CUS:Company) , 'ACME*')", "05 10 C1"},
        {"NOT MATCH(CUS:LName, 'smyth', 3)", "5 X'9"},
        {"INSTRING('MIT', UPPER(CUS:LName), 1, 1) > 1", "05 C1 c2 X'9"},
        {"SUB(UPPER(CUS:LName), 1, 2) = 'SM'", "05 10 C1 c2"},
        {"INRANGE(CUS:Balance, 0, 20) AND INLIST(UPPER(CUS:LName), 'SMYTH', 'SMITH') <> 0", "10 C1 c2"},
    };
    for (const Case& c : cases) {
        auto e = parsed(c.filter, g);
        if (!e)
            continue;
        files::Condition translated = e->condition();
        EXPECT_TRUE(onlyPlaceholders(translated.sql)) << c.filter << "\n  " << translated.sql;
        EXPECT_EQ(w.select(translated), c.expected) << c.filter << "\n  " << translated.sql;
        // This condition carries no SQL, so the view reads every customer and the expression alone
        // decides.
        files::Condition perRecord;
        perRecord.check = [&](const files::Row& r) { return e->test(r); };
        EXPECT_EQ(w.select(perRecord), c.expected) << c.filter;
    }
}

// What reaches SQL, where an index can serve; globals are read once, when the
// condition is made.
TEST(Expression, conditionsBindEveryValue)
{
    Globals g;
    struct Case {
        const char* filter;
        std::string sql;
        std::vector<Value> binds;
        // False means that the SQL decides alone; true means that records it lets through must
        // still pass the check. With empty SQL and a check, the whole filter is decided record by
        // record.
        bool check;
    } cases[] = {
        {"UPPER(CUS:LName) = UPPER(GLO:VendorName)", R"("LName" = ?)", {S("SMITH")}, false},
        {"CUS:LName = 'Smith  '", R"("LName" = ? COLLATE BINARY)", {S("Smith")}, false},
        {"CUS:LName = 'x'' OR 1=1 --'", R"("LName" = ? COLLATE BINARY)", {S("x' OR 1=1 --")}, false},
        {"UPPER(CUS:LName) = 'MÜLLER'", "", {}, true},
        {"CUS:CustomerNo = 5", "", {}, true},
        {"(Cus:Date>=Glo:StartDate and Cus:Date<=Glo:EndDate) and Clip(FIN:DisplayPaymentTerms)<>'CREDIT'",
         R"("Date" >= ? AND "Date" <= ?)",
         {I(picture::date(2024, 1, 1)), I(picture::date(2024, 3, 31))},
         true},
        {"(~Cus:Balance<=0 and Set:HidePaidInvoices) or ~Set:HidePaidInvoices", R"("Balance" <> ?)", {I(0)}, false},
        {"~Cus:Quotes and Cus:Date<>''", R"("Quotes" = ? AND "Date" <> ?)", {I(0), I(0)}, false},
        {"CUS:Balance > CUS:Month OR UPPER(CUS:LName) <> 'SMITH'", R"(("Balance" > "Month" OR "LName" <> ?))",
         {S("SMITH")}, false},
    };
    for (const Case& c : cases) {
        auto e = parsed(c.filter, g);
        if (!e)
            continue;
        files::Condition cond = e->condition();
        EXPECT_EQ(cond.sql, c.sql) << c.filter;
        EXPECT_EQ(cond.binds, c.binds) << c.filter;
        EXPECT_EQ(bool(cond.check), c.check) << c.filter;
    }

    Customers w;
    auto e = parsed("UPPER(CUS:CustomerNo) = UPPER(GLO:CustomerNo) OR FIN:AmountDue > 10", g);
    ASSERT_TRUE(e);
    files::Condition before = e->condition();
    // Changed after the first condition was made but before it is used. It still selects c2, the
    // value bound at that time, while the condition made afterwards from the same expression
    // selects 05. Customer 5 is in both through its amount due of 12.25.
    g.values["GLO:CUSTOMERNO"] = S("05");
    EXPECT_EQ(w.select(before), "5 c2");
    EXPECT_EQ(w.select(e->condition()), "05 5");
}

namespace {

// Random texts over the filter grammar: names of both tables and of globals,
// literals at the edges of their ranges, every function and operator.
class FilterFuzz {
public:
    explicit FilterFuzz(std::uint64_t seed) : rng_(seed) {}

    std::string expression(int depth)
    {
        // Each nested call passes a smaller depth, so the recursion ends; one time in four it
        // stops early, which mixes short texts with deep ones.
        if (depth <= 0 || pick(4) == 0)
            return operand();
        switch (pick(5)) {
        case 0:
            return expression(depth - 1) + " " + any(Binary) + " " + expression(depth - 1);
        case 1:
            return any(Unary) + expression(depth - 1);
        case 2:
            return "(" + expression(depth - 1) + ")";
        // Covers two of the five draws, so function calls come up twice as often as each other
        // form.
        default:
            return call(depth - 1);
        }
    }

    // A valid-looking text with a few characters dropped, doubled or swapped in.
    std::string mutated(std::string t)
    {
        // Makes one to three edits and stops once the text is empty, since pick(0) would divide by
        // zero. Edits work on bytes, so a letter such as ü can be cut in half and the parser also
        // meets damaged text.
        for (int n = 1 + pick(3); n > 0 && !t.empty(); --n) {
            const std::size_t at = pick(int(t.size()));
            switch (pick(3)) {
            case 0:
                t.erase(at, 1);
                break;
            case 1:
                t.insert(at, 1, t[at]);
                break;
            default:
                // The 17 must equal the number of characters in the string; change both together.
                t[at] = "()'~=<>,+-*/ @:9a"[pick(17)];
                break;
            }
        }
        return t;
    }

    // Gives 0 to n - 1, and n must be positive. The generator's sequence is fixed by the C++
    // standard, but the results of std::uniform_int_distribution are not, so the plain remainder
    // keeps the draws the same across standard libraries.
    int pick(int n) { return int(rng_() % std::uint64_t(n)); }

private:
    // The array's length is deduced from its type, so a word added to one of the tables below is
    // drawn without changing a count.
    template <std::size_t N> std::string any(const char* const (&options)[N]) { return options[pick(int(N))]; }

    std::string operand()
    {
        switch (pick(3)) {
        case 0:
            return any(Names);
        case 1:
            return any(Numbers);
        default:
            return any(Texts);
        }
    }

    std::string call(int depth)
    {
        // A function with optional arguments is listed once for each number of arguments to be
        // tried, as SUB with 2 and 3.
        static const std::pair<const char*, int> fns[] = {
            {"UPPER", 1}, {"CLIP", 1},  {"LEFT", 2},  {"SUB", 3},     {"SUB", 2},    {"INSTRING", 4}, {"LEN", 1},
            {"INT", 1},   {"ABS", 1},   {"ROUND", 2}, {"TODAY", 0},   {"DATE", 3},   {"YEAR", 1},     {"MONTH", 1},
            {"DAY", 1},   {"MATCH", 3}, {"MATCH", 2}, {"INRANGE", 3}, {"INLIST", 4}, {"NULL", 1},     {"LEFT", 1},
        };
        const auto& [name, arity] = fns[std::size_t(pick(int(std::size(fns))))];
        std::string out = std::string(name) + "(";
        for (int i = 0; i < arity; ++i) {
            // The parser accepts only certain modes for MATCH, so a random expression in third
            // place would have most of these calls refused. The name is a plain pointer, and the
            // string_view makes this a comparison of characters, not of addresses.
            if (name == std::string_view("MATCH") && i == 2)
                out += ", " + std::string(any(MatchModes));
            else
                out += (i ? ", " : "") + expression(depth);
        }
        return out + ")";
    }

    static constexpr const char* Binary[] = {
        "AND", "OR", "=", "<>", "<", ">", "<=", ">=", "=<", "=>", "+", "-", "*", "/"};
    static constexpr const char* Unary[] = {"NOT ", "~", "-", "+"};
    static constexpr const char* Names[] = {"CUS:LName",           "CUS:CustomerNo",
                                            "CUS:Company",         "CUS:Date",
                                            "CUS:Balance",         "CUS:Quotes",
                                            "CUS:Month",           "CUS:Year",
                                            "FIN:AmountDue",       "FIN:DisplayPaymentTerms",
                                            "GLO:StartDate",       "GLO:VendorName",
                                            "Set:HidePaidInvoices"};
    // Holds the limits of 32-bit and 64-bit integers and a number beyond both. The entry with "-
    // 1" reaches the lowest 64-bit value by subtraction; it has no brackets, so after a * the
    // product is formed first.
    static constexpr const char* Numbers[] = {"0",
                                              "1",
                                              "-1",
                                              "2",
                                              "31",
                                              "0.01",
                                              "12.25",
                                              "1000000000000000000000000000000",
                                              "-0.5",
                                              "9223372036854775807",
                                              "-9223372036854775807 - 1",
                                              "2147483647",
                                              "4294967296",
                                              "-9223372036854775808"};
    // Includes blanks, a text that reads as a number, wildcard characters, doubled quotes, and
    // letters whose upper case is a special matter, such as ß and ı.
    static constexpr const char* Texts[] = {"''",       "' '",    "'Smith'", "'SMITH'",  "'smith  '",
                                            "'straße'", "'ı'",    "'ſmith'", "'Müller'", "'O''Brien'",
                                            "'10'",     "' 10 '", "'*'",     "'a?c'",    "'x'' OR 1=1 --'"};
    static constexpr const char* MatchModes[] = {"1", "3", "17", "19"};

    // One sequence feeds all draws, so an added draw or a longer table changes the texts that
    // follow, even with the same seed.
    std::mt19937_64 rng_;
};

} // namespace

// Parsing never fails without saying where, no value sends text into SQL, and
// the view's translation selects what the record-by-record check selects. The
// seed is fixed, so a failure repeats; every input runs through the per-record
// check, every tenth also through the database.
TEST(Expression, randomFiltersAgreeInSqlAndPerRecord)
{
    Customers w;
    Globals g;
    FilterFuzz fuzz(20240331);
    std::vector<files::Row> rows;
    {
        // Uses the same key and join as select(), so the string built from these rows has the same
        // order and can be compared directly. The rows are read once here and used for all inputs.
        files::View all(w.conn, customerTable(), customerTable().key("CUS:CustomerNo_Key"));
        all.addJoin(financeTable(), *financeTable().key("FIN:CustomerNo_Key"), {{"CustomerNo", "CustomerNo"}}, false);
        ASSERT_EQ(all.read(100, true, rows), files::Status::Ok);
        // Six rows show that the customers without a finance record are among them.
        ASSERT_EQ(rows.size(), 6u);
    }
    int parsedCount = 0, compared = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = fuzz.expression(4);
        if (i % 3 == 0)
            text = fuzz.mutated(text);
        QString error;
        auto e = expr::Expression::parse(QString::fromStdString(text), g.scope(), &error);
        if (!e) {
            // A refused text is a valid outcome, provided that the message names a column.
            EXPECT_TRUE(error.startsWith("column ")) << text << ": " << error.toStdString();
            continue;
        }
        ++parsedCount;
        std::string expected;
        for (const files::Row& r : rows) {
            // The value is dropped; the call is there to run the evaluation on each record
            // whatever the text yields. test() gives the verdict that counts.
            e->evaluate(r);
            if (e->test(r))
                expected += (expected.empty() ? "" : " ") + static_cast<const Customer&>(*r.record).CustomerNo.str();
        }
        if (i % 10 != 0)
            continue;
        ++compared;
        files::Condition c = e->condition();
        ASSERT_TRUE(onlyPlaceholders(c.sql)) << text << "\n  " << c.sql;
        // Stops at the first difference and prints the text, which is enough to repeat the case
        // alone.
        ASSERT_EQ(w.select(std::move(c)), expected) << text;
    }
    // The generator must reach the grammar, not only its errors.
    EXPECT_GT(parsedCount, 5000);
    // Without these lower limits the test would also pass if nearly every text were refused and
    // nothing compared. Of the 20000 inputs, 2000 are due for the database, less those that do not
    // parse.
    EXPECT_GT(compared, 500);
}
