// A page of 50 records read through View, beside the same page read straight
// from SQLite, on 10,000 and on 1,000,000 records, the two sides in turn; and
// a walk through a range of about 1,000 and one of about 10,000 records among
// 1,000,000, which must cost no more than linear: ten times the range within
// twelve times the time.
#include "bench/BenchRun.h"
#include "platform/files/View.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include <memory>

namespace {

// The INSERT in fixture(), the SELECT in DirectPage and its Out struct repeat these columns by
// hand, so a new or moved field has to be carried through all of them.
struct Person : files::Record {
    files::Int32 RecordNo{};
    files::Text<10> CustomerNo;
    files::Text<20> LName;
    files::Text<20> FName;
    files::Text<40> Company;
    files::Text<20> City;
    files::Real Balance{};
    files::Date DateOpened;
};

const files::TableDesc& personTable()
{
    using Self = Person;
    // Name_Key allows duplicates and has no unique tail, so a position on it needs _id as well.
    // Company_Key and City_Key end in RecordNo, which puts the records of one company or city in a
    // definite order.
    static auto t = files::describe<Person>(
        {"Person", "PER", "Person.rkd", 1, files::Store::Data},
        {files::field<&Self::RecordNo>("RecordNo"), files::field<&Self::CustomerNo>("CustomerNo"),
         files::field<&Self::LName>("LName"), files::field<&Self::FName>("FName"),
         files::field<&Self::Company>("Company"), files::field<&Self::City>("City"),
         files::field<&Self::Balance>("Balance"), files::field<&Self::DateOpened>("DateOpened")},
        {{"PER:RecordNo_Key", {"RecordNo"}, files::Primary, 1},
         {"PER:CustomerNo_Key", {"CustomerNo"}, files::Unique},
         {"PER:Name_Key", {"LName", "FName"}, files::Dup},
         {"PER:Company_Key", {"Company", "RecordNo"}, files::Dup},
         {"PER:City_Key", {"City", "RecordNo"}, files::Dup}});
    return *t;
}

// One database per size, filled once per process.
struct Fixture {
    // Declared before the connection, so the folder is removed only after the connection has gone.
    QTemporaryDir dir;
    std::unique_ptr<files::Connection> conn;
    std::vector<std::tuple<std::string, std::string, std::int64_t>> starts;  // LName, FName, _id
};

// records must be at least 100: the step between start positions is records / 100, and viewPage
// needs at least one start to cycle through.
Fixture& fixture(int records)
{
    static std::map<int, std::unique_ptr<Fixture>> all;
    auto& f = all[records];
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->conn = bench::connectionIn(f->dir.path());
    const auto& t = personTable();
    f->conn->ensureTable(t);
    f->conn->exec(files::Store::Data, "BEGIN");
    {
        files::Statement s = f->conn->prepare(
            files::Store::Data,
            "INSERT INTO \"Person\" (\"RecordNo\",\"CustomerNo\",\"LName\",\"FName\",\"Company\",\"City\",\"Balance\","
            "\"DateOpened\") VALUES (?,?,?,?,?,?,?,?)");
        // A fixed, nonzero seed for the xorshift steps below gives the same names in each process;
        // zero would stay zero for ever.
        std::uint64_t x = 88172645463325252ull;
        for (int i = 1; i <= records; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            s.bindInt(1, i);
            s.bindText(2, "C" + std::to_string(i));
            // Names come from x and not from i, so their key order has nothing to do with the
            // insertion order. 5,000 last and 300 first names make 1,500,000 pairs, so a million
            // records hold many repeated ones.
            s.bindText(3, "Name" + std::to_string(x % 5000));
            s.bindText(4, "First" + std::to_string((x >> 20) % 300));
            // At a million records, i % 977 == 5 holds for 1,024 of them and i % 101 == 5 for
            // 9,901: the two ranges that rangeWalk compares.
            s.bindText(5, "Company " + std::to_string(i % 977));
            s.bindText(6, "City" + std::to_string(i % 101));
            s.bindReal(7, double(i % 10000) / 100.0);
            s.bindInt(8, 80000 + i % 3000);
            s.step();
            sqlite3_reset(s.get());
        }
    }
    f->conn->exec(files::Store::Data, "COMMIT");
    // Start positions spread over the whole key order.
    files::Statement q = f->conn->prepare(
        files::Store::Data, "SELECT \"LName\",\"FName\",\"_id\" FROM \"Person\" WHERE \"_id\" % ? = 0");
    // The step is 100 for 10,000 records and 10,000 for 1,000,000, so both sizes get about a
    // hundred starts.
    q.bindInt(1, records / 100);
    while (q.step() == SQLITE_ROW)
        f->starts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)),
                               reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1)),
                               sqlite3_column_int64(q.get(), 2));
    return *f;
}

// The same page as one hand-written keyset query on the same index.
class DirectPage {
public:
    explicit DirectPage(Fixture& f)
    {
        // Comparing whole rows continues behind a position even among equal names: after (Name7,
        // First3, 42) a record of the same name with _id 43 qualifies and 42 itself does not. The
        // limit is the page size viewPage asks of View.
        const std::string sql =
            "SELECT \"_id\",\"_rowver\",\"_draft\",\"RecordNo\",\"CustomerNo\",\"LName\",\"FName\",\"Company\","
            "\"City\",\"Balance\",\"DateOpened\" FROM \"Person\" WHERE \"_draft\" = 0 AND NOT (\"LName\" = '' AND "
            "\"FName\" = '') AND (\"LName\",\"FName\",\"_id\") > (?,?,?) ORDER BY \"LName\",\"FName\",\"_id\" LIMIT 50";
        // Prepared once per object, before the timed loop, so the timings of read() leave out the
        // parsing of the SQL.
        sqlite3_prepare_v2(f.conn->handle(files::Store::Data), sql.c_str(), -1, &s_, nullptr);
    }
    ~DirectPage() { sqlite3_finalize(s_); }
    DirectPage(const DirectPage&) = delete;
    DirectPage& operator=(const DirectPage&) = delete;

    void read(const std::string& l, const std::string& fn, std::int64_t id)
    {
        rows_.clear();
        // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so l and fn must stay
        // unchanged until the stepping is over, as the strings in starts do.
        sqlite3_bind_text(s_, 1, l.c_str(), int(l.size()), SQLITE_STATIC);
        sqlite3_bind_text(s_, 2, fn.c_str(), int(fn.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s_, 3, id);
        while (sqlite3_step(s_) == SQLITE_ROW) {
            Out o;
            o.id = sqlite3_column_int64(s_, 0);
            o.rowver = sqlite3_column_int64(s_, 1);
            o.draft = sqlite3_column_int(s_, 2);
            o.recordNo = sqlite3_column_int(s_, 3);
            // The text pointer is valid only until the next step, hence the copy into a string.
            o.customerNo = reinterpret_cast<const char*>(sqlite3_column_text(s_, 4));
            o.lname = reinterpret_cast<const char*>(sqlite3_column_text(s_, 5));
            o.fname = reinterpret_cast<const char*>(sqlite3_column_text(s_, 6));
            o.company = reinterpret_cast<const char*>(sqlite3_column_text(s_, 7));
            o.city = reinterpret_cast<const char*>(sqlite3_column_text(s_, 8));
            o.balance = sqlite3_column_double(s_, 9);
            o.date = sqlite3_column_int(s_, 10);
            rows_.push_back(std::move(o));
        }
        // Without the reset the next call could not bind its values.
        sqlite3_reset(s_);
        benchmark::DoNotOptimize(rows_.data());
    }

private:
    struct Out {
        std::int64_t id, rowver;
        int draft, recordNo, date;
        std::string customerNo, lname, fname, company, city;
        double balance;
    };
    sqlite3_stmt* s_ = nullptr;
    std::vector<Out> rows_;
};

// A page of 50 through View and the same page hand-written, in turn from the
// same start, so that a busy spell of the machine falls on both.
void viewPage(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    const auto& t = personTable();
    files::View view(*f.conn, t, t.key("PER:Name_Key"));
    DirectPage direct(f);
    std::vector<files::Row> rows;
    std::vector<double> viewed, straight;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [l, fn, id] = f.starts[i++ % f.starts.size()];
        auto start = std::chrono::steady_clock::now();
        // Positioning is timed together with the reading, as direct.read() also binds its start
        // and steps in one call.
        view.setPosition({files::Value(l), files::Value(fn)}, false, id);
        view.read(50, true, rows);
        benchmark::DoNotOptimize(rows.data());
        viewed.push_back(bench::msSince(start) * 1000);
        start = std::chrono::steady_clock::now();
        direct.read(l, fn, id);
        straight.push_back(bench::msSince(start) * 1000);
    }
    state.counters["view_us"] = bench::lowTenth(viewed);
    state.counters["direct_us"] = bench::lowTenth(straight);
    // 120 us through View beside 80 us straight gives 1.5; a zero divisor gives 0 instead.
    state.counters["ratio"] = bench::lowTenth(straight) > 0 ? bench::lowTenth(viewed) / bench::lowTenth(straight) : 0;
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 50);
}

// Walks every record of one company (about 1,000 among 1,000,000) or of one
// city (about 10,000), a page of 50 at a time, the two in turn.
std::map<std::string, std::vector<double>>& walks()
{
    static std::map<std::string, std::vector<double>> m;
    return m;
}

// Returns the number of records read, or 0 when a read fails. A page short of 50 ends the loop:
// 1,024 records take twenty full pages and one of 24.
std::size_t walk(Fixture& f, const char* key, const std::string& value)
{
    const auto& t = personTable();
    files::View view(*f.conn, t, t.key(key));
    // Only the first field of the key is given, so RecordNo stays open and the range takes in the
    // whole company or city.
    view.setRange({files::Value(value)});
    std::vector<files::Row> rows;
    std::size_t n = 0;
    do {
        if (view.read(50, true, rows) != files::Status::Ok)
            return 0;
        n += rows.size();
    } while (rows.size() == 50);
    return n;
}

std::map<std::string, std::size_t>& walked()
{
    static std::map<std::string, std::size_t> m;
    return m;
}

void rangeWalk(benchmark::State& state)
{
    Fixture& f = fixture(1000000);
    for (auto _ : state) {
        for (const auto& [name, key, value] : {std::tuple{"company", "PER:Company_Key", std::string("Company 5")},
                                               std::tuple{"city", "PER:City_Key", std::string("City5")}}) {
            const auto start = std::chrono::steady_clock::now();
            // The count is overwritten while the times are collected: after ten passes each name
            // has one count and ten times.
            walked()[name] = walk(f, key, value);
            walks()[name].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["company"] = double(walked()["company"]);
    state.counters["city"] = double(walked()["city"]);
}

} // namespace

BENCHMARK(viewPage)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(rangeWalk)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    bench::runRegistered(argc, argv);
    auto& w = walks();
    // A count of zero also stands for a failed walk, and the range below divides by that count.
    if (w["company"].empty() || w["city"].empty() || walked()["company"] == 0)
        return bench::verdict(); // a filtered run has nothing to compare
    const double small = bench::lowTenth(w["company"]), large = bench::lowTenth(w["city"]);
    // With the full data this is 9,901 / 1,024 = 9.67. Walks of 2 ms and 21 ms would then give a
    // ratio of 10.5 / 9.67 = 1.09, which meets the goal of 1.2.
    const double range = double(walked()["city"]) / double(walked()["company"]);
    // Linear: the time grows no more than 1.2 times as fast as the range.
    const double ratio = (large / small) / range;
    std::printf("range walk: %zu records in %.3f ms, %zu records in %.3f ms: %.1f times the range in %.1f times the "
                "time\n",
                walked()["company"], small, walked()["city"], large, range, large / small);
    // Ten times the range within twelve times the time.
    bench::goal("range walk's time against its range's, to linear", ratio, 1.2);
    return bench::verdict();
}
