// The catalogue's messages in the text form for 200 tagged customers in two
// currencies over 10,000 stock items, against one customer, measured in the
// same process. The stock is read once and each currency's list written
// once, so 200 customers may cost at most three times one.
#include "bench/BenchRun.h"
#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/seed/Seed.h"
#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "shared/email/BulkMail.h"
#include "shared/email/CatalogueMail.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Times the writing of the catalogue messages for one tagged customer and for many. One fixture,
// built on first use and kept in a static slot, holds a temporary world filled with stock and
// customers. A benchmark run tags the first n customers there, prepares their messages several
// times over and files the mean time under n. After the runs, main takes the fixture down in a set
// order, prints the low figure of both sizes and returns the verdict on the allowed ratio.
constexpr int Items = 10000;
constexpr int Customers = 200;
constexpr double Allowed = 3.0;

// Answers a message with its default button, so no dialog waits for a user in the middle of a run.
struct Quiet : errors::Presenter {
    unsigned present(const errors::Message& m) override { return m.defaultButton; }
};

// Members are destroyed in reverse order: the context goes before the world it was built on, and
// the temporary folder is removed last.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    Quiet quiet;
};

void fill(data::Context& ctx)
{
    for (files::FileManager* m : {&ctx.Access.SetRep, &ctx.Access.SetUp, &ctx.Access.Customer, &ctx.Access.Stock})
        m->open();
    // The key field is set before the fetch that looks the record up by it; fields not assigned
    // below go into the update as the fetch left them.
    ctx.SER.RECORDNO = 1;
    ctx.Access.SetRep.fetch(data::SetRep::RecordNo_Key);
    ctx.SER.ITNOSTRING = "IT#";
    ctx.SER.STOCKNOSTRING = "Stock #";
    ctx.SER.PRICESTRING = "Price";
    ctx.SER.DESCRIPTIONSTRING = "Description";
    ctx.Access.SetRep.update();
    ctx.SET.RECORDNO = 1;
    ctx.Access.SetUp.fetch(data::SetUp::RecordNo_Key);
    ctx.SET.DisplayTaxType = "Australia (GST)";
    ctx.SET.CUSTOMERTAXRATE = 0.1;
    ctx.SET.DISPLAYCURRENCYTYPE = "x,xxx.xx";
    ctx.SET.CURRENCYSYMBOL = "$";
    ctx.SET.EMAILADDRESS = "office@dunmere.example";
    ctx.SET.EMAILCATALOGESUBJECT = "Our Catalogue";
    ctx.SET.EMAILCATALOGEMESSAGE = "This season's prices.";
    ctx.Access.SetUp.update();

    files::Connection& c = ctx.connection();
    // One transaction around both loops spares a commit for each of the 10,200 rows.
    c.exec(files::Store::Data, "BEGIN");
    files::Statement sto =
        c.prepare(files::Store::Data, "INSERT INTO \"Stock\" (\"StockNo\",\"Description\",\"Retail\",\"AmountInStock\")"
                                      " VALUES (?,?,?,5)");
    // Numbers run from ITEM000001 to ITEM010000 and prices cycle from 1 to 500: item 499 costs
    // 500, item 500 costs 1.
    for (int i = 1; i <= Items; ++i) {
        sto.bindText(1, QString("ITEM%1").arg(i, 6, 10, QChar('0')).toStdString());
        sto.bindText(2, "Stock item of the catalogue with a description of ordinary length");
        sto.bindReal(3, 1 + i % 500);
        sto.step();
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(sto.get());
    }
    files::Statement cus = c.prepare(
        files::Store::Data, "INSERT INTO \"Customer\" (\"CustomerNo\",\"EmailAddress\",\"DisplayCurrencyType\","
                            "\"CurrencySymbol\",\"CurrencyRate\") VALUES (?,?,?,?,?)");
    for (int i = 1; i <= Customers; ++i) {
        // Odd customers share the company's own format and symbol at rate 1, even ones take the
        // euro at 0.6. A run for C0001 alone therefore meets one currency, a run for all 200 meets
        // both, 100 customers in each.
        const bool abroad = i % 2 == 0;
        cus.bindText(1, QString("C%1").arg(i, 4, 10, QChar('0')).toStdString());
        cus.bindText(2, QString("c%1@customer.example").arg(i).toStdString());
        cus.bindText(3, abroad ? "x.xxx,xx" : "x,xxx.xx");
        cus.bindText(4, abroad ? "€" : "$");
        cus.bindReal(5, abroad ? 0.6 : 1);
        cus.step();
        sqlite3_reset(cus.get());
    }
    c.exec(files::Store::Data, "COMMIT");
}

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.errors().setPresenter(&f->quiet);
    ROUTINES::INIT(&rt.errors(), nullptr);
    data::useDataContexts(*f->world);
    data::createAndSeed(*f->world);
    f->ctx = std::make_unique<data::Context>(*f->world);
    fill(*f->ctx);
    return *f;
}

void tagFirst(Fixture& f, int n)
{
    // The sizes alternate between 1 and 200, so a run for one customer follows a run for 200; the
    // count is right only if the earlier tags are dropped here. The numbers set below must be
    // formatted as in fill, C0001 onwards, to match its customers.
    data::NEWTAGPOS_(*f.ctx, data::CustomerTags);
    data::STREAMTAGPOS_(*f.ctx);
    for (int i = 1; i <= n; ++i)
        data::SETTAGPOS_(*f.ctx, data::CustomerTags, QString("C%1").arg(i, 4, 10, QChar('0')).toStdString());
    data::FLUSHTAGPOS_(*f.ctx);
}

// Every message of the run made, as the window makes them before each send;
// the characters are counted so that nothing is optimised away.
qsizetype prepareAll(Fixture& f, int& lists)
{
    email::CatalogueMessages messages;
    QString error;
    data::readSetUp(*f.ctx);
    data::readSetRep(*f.ctx);
    // A failed preparation gives -1 and leaves lists untouched; callers take any count not above
    // zero as failure.
    if (!messages.prepare(*f.ctx, {}, &error))
        return -1;
    qsizetype chars = 0;
    for (std::size_t i = 0; i < messages.customers().size(); ++i)
        chars += messages.message(i).text.size();
    lists = messages.listsWritten();
    return chars;
}

// Seconds of each run by the customers tagged.
bench::Sides runs;

void BM_CatalogueTexts(benchmark::State& state)
{
    Fixture& f = fixture();
    const int n = int(state.range(0));
    int lists = 0;
    // Being static, the warm-up runs once per process, before the first timing, and its result
    // holds for the later sizes too. It tags one customer, so the tagging for n has to come after
    // it.
    static const bool warm = [&f, &lists] {
        tagFirst(f, 1);
        return prepareAll(f, lists) > 0;
    }();
    if (!warm) {
        state.SkipWithError("the warm-up run did not complete");
        return;
    }
    tagFirst(f, n);
    double seconds = 0;
    qsizetype chars = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        chars = prepareAll(f, lists);
        seconds += t.nsecsElapsed() / 1e9;
        if (chars <= 0) {
            state.SkipWithError("the run did not complete");
            return;
        }
    }
    // The entry is the mean over the iterations. A failed run has returned before this, so it adds
    // no time.
    runs.add(n, seconds / double(state.iterations()));
    state.counters["customers"] = n;
    state.counters["lists_written"] = lists;
    state.counters["chars_per_message"] = double(chars) / n;
}
// In turns, so that a busy spell of the machine does not fall on one size alone.
BENCHMARK(BM_CatalogueTexts)->Arg(1)->Arg(Customers)->Arg(1)->Arg(Customers)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The platform is read when QApplication is constructed, so it has to be set before; a value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::runRegistered(argc, argv);
    // The slot is empty when a filter kept the benchmark from running. Otherwise the context goes
    // first, and the presenter is unset before the fixture that owns it is destroyed.
    if (fixtureSlot()) {
        fixtureSlot()->ctx.reset();
        runtime::Runtime::get().errors().setPresenter(nullptr);
        ROUTINES::KILL();
        fixtureSlot().reset();
    }
    if (runs.has(1) && runs.has(Customers))
        std::printf("catalogue texts: %.3f s for one customer, %.3f s for %d\n", runs.low(1), runs.low(Customers),
                    Customers);
    runs.goal("the catalogue's texts for 200 customers beside one", Customers, 1, Allowed);
    return bench::verdict();
}
