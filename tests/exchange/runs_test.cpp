/*
 * Runs whole exports and imports against real tables and checks what is stored, written and
 * reported. A model (ExportModel or ImportModel) holds the choices of its window; a run (ExportRun
 * or ImportRun) carries them out. The CSV file has to be opened first, since an import model and
 * its run both take the size that the open returns. Expected and stored records are compared as
 * maps of text read straight from the tables. Further tests cover the saved settings, the list
 * marks and the import summary.
 */
#include "exchange/Csv.h"
#include "exchange/ExportModel.h"
#include "exchange/ImportModel.h"

#include "data/SettingsRecord.h"
#include "platform/files/Connection.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "tests/exchange/ExchangeWorld.h"
#include "tests/support/KilledChild.h"

#include <map>

using namespace exchange;

namespace {

using Fields = std::map<std::string, std::string>;

// Dereferences the lookup directly, so the window name has to be one that memberOfImport knows.
const Member& customers()
{
    return *memberOfImport(QStringLiteral("Win:ImportCustomer"));
}

const Member& finance()
{
    return *memberOfImport(QStringLiteral("Win:ImportCustomerFinance"));
}

// Every stored record of a table in key order, field by field (the record number aside).
std::vector<Fields> stored(data::Context& ctx, const Member& m)
{
    std::vector<Fields> out;
    // Reads through a view of its own on the connection, so it also works after the table's file
    // manager was closed, as most callers have done.
    files::View v(ctx.connection(), m.table(), &m.order());
    v.toStart();
    // One record is reused for each row; its values are turned into text and put in the map before
    // the next row overwrites them.
    files::RecordPtr r = m.table().create();
    while (v.next(*r) == files::Status::Ok) {
        Fields f;
        for (std::size_t i = 1; i < m.table().fields().size(); ++i) {
            const files::FieldDesc& d = m.table().fields()[i];
            f[d.name] = files::toText(d.get(*r));
        }
        out.push_back(f);
    }
    return out;
}

// The Customer table must be open and each name must be a field of it, because the result of the
// field lookup is used at once. Values are given as text, numbers too. A failed insert ends only
// this helper, not the test that called it.
void addCustomer(data::Context& ctx, const Fields& fields)
{
    // A fresh record, so that a field set for the customer before does not carry over into this
    // one.
    ctx.CUS = data::Customer{};
    for (const auto& [name, value] : fields)
        ctx.CUS.table().field(name)->set(ctx.CUS, files::Value(value));
    ASSERT_EQ(ctx.Access.Customer.tryInsert(), files::Level::Benign);
}

// Leaves the fields not named here at their first values. The Finance table must be open.
void addFinance(data::Context& ctx, const char* customer, double due, std::int32_t invoice)
{
    ctx.FIN = data::Finance{};
    ctx.FIN.CustomerNo = customer;
    ctx.FIN.AmountDue = due;
    ctx.FIN.InvoiceNo = invoice;
    ASSERT_EQ(ctx.Access.Finance.tryInsert(), files::Level::Benign);
}

// Reads a stored total by its record number. It opens and closes the totals table itself and
// overwrites the TOT record of the context it is given. The record has to exist already, even
// where nothing was imported.
std::int32_t count(data::Context& ctx, std::uint8_t record)
{
    EXPECT_EQ(ctx.Access.TotalInv.tryOpen(), files::Level::Benign);
    ctx.TOT.RecordNo = record;
    EXPECT_EQ(ctx.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key), files::Level::Benign);
    ctx.Access.TotalInv.close();
    return ctx.TOT.TotalItems;
}

// Exports every offered field of the member with its default picture.
void exportAll(testing_support::ExchangeWorld& w, const Member& m, const QString& file, bool header = true)
{
    ExportModel model(w.ctx, m);
    for (const Offered& o : offered(m))
        model.chosen.push_back({o.name, o.picture});
    model.includeHeader = header ? 1 : 0;
    ASSERT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, w.path(file)));
    // A run over an empty table gives false, so the member needs at least one stored record.
    // Callers read the file straight after this without closing it, so the run has to leave it
    // complete.
    EXPECT_TRUE(model.makeRun()->runToEnd());
}

// Opens the file and imports it as the window would after the given choices.
ImportRun* importFile(testing_support::ExchangeWorld& w, const Member& m, const QString& file,
                      const std::function<void(ImportModel&)>& choose, std::unique_ptr<ImportRun>& keep,
                      int batchLimit = 0)
{
    // The size has to be above 0; a missing or empty file gives 0 and would leave nothing to load.
    const std::int64_t size = IMPORTBASIC_OPENFILE(w.ctx, w.path(file));
    EXPECT_GT(size, 0);
    ImportModel model(w.ctx, m);
    EXPECT_TRUE(model.load(size));
    choose(model);
    // The options are taken after the choices were made, so what choose sets takes effect. The run
    // outlives the model, which ends with this function, while the run stays in keep.
    keep = std::make_unique<ImportRun>(w.ctx, m, model.columns, model.targets, model.options(), size);
    keep->setBatchLimit(batchLimit);
    // The result is dropped here on purpose of the callers' own checks: some of them expect a run
    // that failed and ask failed() for it.
    keep->runToEnd();
    // The pointer is only borrowed from keep. Calling again with the same keep destroys the
    // earlier run, and a pointer to it from before may not be used any more.
    return keep.get();
}

// Values that a trip through text can damage: quotes and commas, leading blanks, a line break,
// digits with leading zeros, small fractions and a letter outside ASCII.
const Fields Awkward1 = {
    {"CustomerNo", "A1"},
    {"Date", std::to_string(picture::date(2025, 2, 28))},
    {"LName", "O'Brien \"Bud\""},
    {"Company", "Smith, Jones & Co"},
    {"Comments", "  leading blanks"},
    {"CommentList", "first line\r\nsecond line"},
    {"CreditCardNo", "4111111111111111"},
    {"CreditCardDate", "12/29"},
    {"BankAccountNo", "000123456789"},
    {"VinNo", "123"},
    {"Balance", "1234.56"},
    {"TaxAmount", "0.07"},
    {"CurrencyRate", "1.234567"},
    {"SameAddress", "1"},
    {"City", "Caf\xC3\xA9ville"},
};
// Has a negative fraction, a text that ends in a comma, and 999 as a check code, a number that can
// be searched for in the exported file because no other value here contains it.
const Fields Awkward2 = {
    {"CustomerNo", "B2"},
    {"LName", "Plain"},
    {"Balance", "-0.5"},
    {"VinNo1", "999"},
    {"Comments", "comma, at the end,"},
};

} // namespace

TEST(CustomerRoundTrip, exportWithHeaderEmptyAndImportWithAutoGivesTheSameCustomers)
{
    testing_support::ExchangeWorld w;
    ASSERT_EQ(w.ctx.Access.Customer.open(), files::Level::Benign);
    addCustomer(w.ctx, Awkward1);
    addCustomer(w.ctx, Awkward2);
    // Taken before the export and the emptying, since the import replaces these rows.
    std::vector<Fields> before = stored(w.ctx, customers());
    w.ctx.Access.Customer.close();

    exportAll(w, customers(), QStringLiteral("customers.csv"));
    const QByteArray text = w.read(QStringLiteral("customers.csv"));
    EXPECT_FALSE(text.contains("VinNo")) << "no check code offered or written";
    EXPECT_FALSE(text.contains("999"));
    EXPECT_TRUE(text.contains("4111111111111111")) << "the chosen card number in full";

    // Emptying asks first, so the answer must be queued before the import starts. Without a Yes
    // nothing would be imported.
    w.person.answers = {errors::Yes}; // empty the customers first
    std::unique_ptr<ImportRun> keep;
    ImportRun* run = importFile(w, customers(), QStringLiteral("customers.csv"),
                                [](ImportModel& m) {
                                    m.emptyFile = 1;
                                    // Auto matches the names in the file's header line to the
                                    // target fields, and since that line then holds names and no
                                    // customer, Strip header comes on with it.
                                    m.autoAssign();
                                    EXPECT_EQ(m.stripHeader, 1);
                                    EXPECT_TRUE(m.anyAssigned());
                                },
                                keep);
    EXPECT_FALSE(run->failed());
    EXPECT_EQ(run->added(), 2);
    EXPECT_TRUE(run->notWritten().empty());
    ASSERT_FALSE(w.person.shown.empty());
    EXPECT_TRUE(w.person.shown.front().text.contains(QStringLiteral("Customer.rkd")));
    EXPECT_TRUE(w.person.shown.front().text.contains(QStringLiteral("All 2 records")));

    std::vector<Fields> after = stored(w.ctx, customers());
    ASSERT_EQ(after.size(), before.size());
    for (Fields& f : before) {
        // The snapshot holds 123 and 999 here. Neither was in the file, so the imported customers
        // have 0, and the expectation is changed to match.
        f["VinNo"] = f["VinNo1"] = "0"; // check codes never leave
        // The writer turns a line feed into a bar and drops the return, so \"first line\", CR, LF,
        // \"second line\" comes back as \"first line|second line\". The snapshot gets the same
        // treatment here.
        for (char& c : f["CommentList"])
            if (c == '\n')
                c = '|';
        std::string& list = f["CommentList"];
        list.erase(std::remove(list.begin(), list.end(), '\r'), list.end());
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        for (const auto& [name, value] : before[i])
            EXPECT_EQ(after[i][name], value) << "customer " << i << " field " << name;
    // The total is 2, the customers now stored, and not 4 for the two removed and the two put in.
    EXPECT_EQ(count(w.ctx, 19), 2);
}

TEST(CustomerImport, emptyingThatFailsLeavesTheTableAsItWas)
{
    testing_support::ExchangeWorld w;
    ASSERT_EQ(w.ctx.Access.Customer.open(), files::Level::Benign);
    addCustomer(w.ctx, Awkward2);
    w.ctx.Access.Customer.close();
    // The first line would go in, and the second, with the last name Twice, is the one the trigger
    // refuses. By then the old customer has been removed inside the same transaction.
    w.write(QStringLiteral("in.csv"), "\"CUS:CustomerNo\",\"CUS:LName\"\r\n\"Z9\",\"New\"\r\n\"Z9\",\"Twice\"\r\n");
    // A refusal halfway through the single transaction.
    ASSERT_EQ(w.ctx.connection().exec(files::Store::Data,
                                      "CREATE TRIGGER refuse BEFORE INSERT ON \"Customer\" WHEN NEW.\"LName\" = "
                                      "'Twice' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              0);
    w.person.answers = {errors::Yes};
    std::unique_ptr<ImportRun> keep;
    ImportRun* run = importFile(w, customers(), QStringLiteral("in.csv"),
                                [](ImportModel& m) {
                                    m.emptyFile = 1;
                                    m.autoAssign();
                                },
                                keep);
    EXPECT_TRUE(run->failed());
    // B2 is back and Z9 is absent: the removal and the first insert were undone together.
    const std::vector<Fields> after = stored(w.ctx, customers());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].at("CustomerNo"), "B2");
    EXPECT_TRUE(w.person.saw(QStringLiteral("was left as it was")));

    // Declined: nothing happens at all.
    w.person.answers = {errors::No};
    // The trigger is still in place but is not reached, because No ends the run before anything is
    // removed. Reusing keep here destroys the failed run above.
    ImportRun* declined = importFile(w, customers(), QStringLiteral("in.csv"),
                                     [](ImportModel& m) {
                                         m.emptyFile = 1;
                                         m.autoAssign();
                                     },
                                     keep);
    EXPECT_EQ(declined->added(), 0);
    EXPECT_EQ(stored(w.ctx, customers()).size(), 1u);
}

TEST(CustomerImport, updateModeFindsTheStoredRecordFirstAndMakesUpNumbers)
{
    testing_support::ExchangeWorld w;
    ASSERT_EQ(w.ctx.Access.Customer.open(), files::Level::Benign);
    addCustomer(w.ctx, {{"CustomerNo", "C1"}, {"Company", "Old Co"}, {"City", "Oldtown"}, {"Balance", "50"}});
    addCustomer(w.ctx, {{"CustomerNo", "S0003"}, {"LName", "Taken"}});
    w.ctx.Access.Customer.close();
    // Columns: city, number, company. The city of C1 stands left of the number.
    w.write(QStringLiteral("in.csv"),
            "\"Newtown\",\"C1\",\"New Co\"\r\n"  // existing: every column applied
            "\"Far\",\"N7\",\"Added Co\"\r\n"    // new: added
            "\"Sville\",,\"\"\r\n");             // no number, no company: made up
    const std::int64_t size = IMPORTBASIC_OPENFILE(w.ctx, w.path(QStringLiteral("in.csv")));
    ImportModel model(w.ctx, customers());
    ASSERT_TRUE(model.load(size));
    // Finds a target by its field name. An unknown name marks the test as failed and gives 0,
    // which keeps the lambda's result a usable index.
    auto target = [&](const char* name) {
        for (std::size_t i = 0; i < model.targets.size(); ++i)
            if (model.targets[i].field == QLatin1String(name))
                return i;
        ADD_FAILURE() << name;
        return std::size_t(0);
    };
    model.assign(target("CUS:City"), 0);
    model.assign(target("CUS:CustomerNo"), 1);
    model.assign(target("CUS:Company"), 2);
    // Column 0 already feeds the city, and one column may feed two targets. This gives the third
    // line the last name Sville, from which its number is made up.
    model.assign(target("CUS:LName"), 0);
    model.updateRecords = 1;
    model.settle();
    // Settling works out the options that depend on others, so the manual change below has to come
    // after it. With Strip header left on, the first line would be skipped and C1 not updated.
    EXPECT_EQ(model.stripHeader, 1) << "update forces Strip header";
    model.stripHeader = 0; // this file has no header
    ImportRun run(w.ctx, customers(), model.columns, model.targets, model.options(), size);
    ASSERT_TRUE(run.runToEnd());
    // C1 is the one update; N7 and the line without a number are the two added.
    EXPECT_EQ(run.updated(), 1);
    EXPECT_EQ(run.added(), 2);

    std::map<std::string, Fields> byNo;
    for (const Fields& f : stored(w.ctx, customers()))
        byNo[f.at("CustomerNo")] = f;
    ASSERT_EQ(byNo.count("C1"), 1u);
    // The city is read before the number that identifies the customer. Fetching the stored record
    // must therefore not put Oldtown back over it.
    EXPECT_EQ(byNo["C1"]["City"], "Newtown");
    EXPECT_EQ(byNo["C1"]["Company"], "New Co");
    EXPECT_EQ(byNo["C1"]["Balance"], "50") << "an import changes no balance it does not assign";
    EXPECT_EQ(byNo.count("N7"), 1u);
    // The third line's last name "Sville": S and the row count, past S0003 which is taken.
    EXPECT_EQ(byNo.count("S0004"), 1u);
    // Two customers before and two added make 4; the update of C1 does not count.
    EXPECT_EQ(count(w.ctx, 19), 4);
}

TEST(CustomerImport, madeUpNumbersFollowTheRowCount)
{
    testing_support::ExchangeWorld w;
    // Neither line has a number. The last name smith gives one capital letter and three or four
    // digits fill it up to five characters: S0001. Without a last name the company acme gives two
    // letters, AC002.
    w.write(QStringLiteral("in.csv"), "\"smith\",\"\"\r\n\"\",\"acme\"\r\n");
    std::unique_ptr<ImportRun> keep;
    ImportRun* run = importFile(w, customers(), QStringLiteral("in.csv"),
                                [](ImportModel& m) {
                                    for (std::size_t i = 0; i < m.targets.size(); ++i) {
                                        if (m.targets[i].field == QLatin1String("CUS:LName"))
                                            m.assign(i, 0);
                                        if (m.targets[i].field == QLatin1String("CUS:Company"))
                                            m.assign(i, 1);
                                    }
                                    // The first line is a customer here, and stripping it would
                                    // lose smith.
                                    m.stripHeader = 0;
                                    m.updateRecords = 0;
                                },
                                keep);
    EXPECT_EQ(run->added(), 2);
    std::vector<std::string> numbers;
    for (const Fields& f : stored(w.ctx, customers()))
        numbers.push_back(f.at("CustomerNo"));
    // Key order, not file order: AC002 belongs to the second line but sorts first.
    EXPECT_EQ(numbers, (std::vector<std::string>{"AC002", "S0001"}));
}

namespace {

// How the run ends: Refused comes back to it as a database error that it can still react to, while
// Killed ends its process on the spot.
enum class End { Refused, Killed };

// An import of 700 customers in batches of 500 that ends in its second batch,
// refused or killed there, leaves the customers' count true for the batch it committed.
void importEndingInTheSecondBatch(End end)
{
    QByteArray csv = "\"CUS:CustomerNo\"\r\n";
    for (int i = 1; i <= 700; ++i)
        csv += "\"N" + QByteArray::number(i) + "\"\r\n";
    {
        testing_support::ExchangeWorld w;
        w.write(QStringLiteral("in.csv"), csv);
        // Taken beforehand so that the later check measures only what the import added, whatever
        // the total starts from.
        const std::int32_t before = count(w.ctx, customers().countRecord);
        if (end == End::Refused) {
            // With batches of 500, the second one starts at N501, so a refusal at N650 comes after
            // 149 customers of that batch. Those must disappear while N1 to N500 stay.
            ASSERT_EQ(w.ctx.connection().exec(files::Store::Data,
                                              "CREATE TRIGGER refuse BEFORE INSERT ON \"Customer\" WHEN "
                                              "NEW.\"CustomerNo\" = 'N650' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                      0);
            // The run belongs to this inner block and is destroyed at its end, before the table is
            // looked at again.
            std::unique_ptr<ImportRun> keep;
            ImportRun* run = importFile(
                w, customers(), QStringLiteral("in.csv"), [](ImportModel& m) { m.autoAssign(); }, keep, 500);
            EXPECT_TRUE(run->failed());
        } else {
            // Stops at record 650, the same place as in the refused case, so both endings leave
            // the same 500 customers to check.
            ASSERT_TRUE(testing_support::diedAt("import.record:650", [&] {
                std::unique_ptr<ImportRun> keep;
                importFile(w, customers(), QStringLiteral("in.csv"), [](ImportModel& m) { m.autoAssign(); }, keep,
                           500);
            })) << "the import died in its second batch";
        }
        // A second context on the same world reads what the tables hold, not what the importing
        // context may still have in memory.
        data::Context after(w.tw.world());
        EXPECT_EQ(stored(after, customers()).size(), 500u) << "the first batch of 500 was committed";
        // The total has to move together with each committed batch: 700 would count customers that
        // were rolled back, and an unchanged total would miss the first 500.
        EXPECT_EQ(count(after, customers().countRecord), before + 500);
        // The keys built at the end of a run into an empty file are there
        // after one that ended early too.
        files::Statement keys = after.connection().prepare(
            files::Store::Data, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Customer'");
        ASSERT_EQ(keys.step(), SQLITE_ROW);
        // Expects as many indexes in the database as the table's description has statements to
        // create them.
        EXPECT_EQ(sqlite3_column_int(keys.get(), 0), int(data::Customer::table().indexSql().size()));
    }
}

} // namespace

TEST(CustomerImport, aRefusedBatchLeavesTheCountTrueForTheBatchesBefore)
{
    importEndingInTheSecondBatch(End::Refused);
}

TEST(CustomerImport, aKilledImportLeavesTheCountTrueForTheBatchesBefore)
{
    // Nothing at the end of the run gets a chance to correct the total here, so it must already be
    // right when the first batch is committed.
    importEndingInTheSecondBatch(End::Killed);
}

TEST(CustomerImport, linesNotWrittenAreListedOnceByNumber)
{
    testing_support::ExchangeWorld w;
    w.write(QStringLiteral("in.csv"), "\"CUS:CustomerNo\"\r\n\"D1\"\r\n\"D1\"\r\n\"D2\"\r\n\"D2\"\r\n");
    std::unique_ptr<ImportRun> keep;
    ImportRun* run = importFile(w, customers(), QStringLiteral("in.csv"),
                                [](ImportModel& m) { m.autoAssign(); }, keep);
    EXPECT_EQ(run->added(), 2);
    EXPECT_EQ(run->notWritten(), (std::vector<std::int64_t>{3, 5}));
    EXPECT_TRUE(w.person.shown.empty()) << "the summary names them, no message";
    // Each refused line appears once among the problems and once in the skipped total.
    const ImportSummary s = run->summary();
    ASSERT_EQ(s.problems.size(), 2u);
    EXPECT_EQ(s.problems[0].line, 3);
    EXPECT_EQ(s.problems[1].line, 5);
    EXPECT_EQ(s.skipped, 2);
}

TEST(FinanceImport, reimportedExportWithRepeatedCustomersChangesNothing)
{
    testing_support::ExchangeWorld w;
    ASSERT_EQ(w.ctx.Access.Finance.open(), files::Level::Benign);
    // C1 owns two records, so the customer number alone does not tell which one a line belongs to.
    addFinance(w.ctx, "C1", 10, 101);
    addFinance(w.ctx, "C1", 20, 102);
    addFinance(w.ctx, "C2", 30, 103);
    w.ctx.Access.Finance.close();
    const std::vector<Fields> before = stored(w.ctx, finance());
    exportAll(w, finance(), QStringLiteral("fin.csv"));
    EXPECT_FALSE(w.read(QStringLiteral("fin.csv")).contains("CreditCardVinNo"));

    std::unique_ptr<ImportRun> keep;
    ImportRun* run = importFile(w, finance(), QStringLiteral("fin.csv"),
                                [](ImportModel& m) {
                                    m.autoAssign();
                                    // In update mode the first line of a customer goes to its
                                    // first stored record and the second line to the second. If
                                    // both C1 lines went to the first one, invoice 102 would keep
                                    // its old values and 101 would end up with the wrong ones.
                                    m.updateRecords = 1;
                                },
                                keep);
    EXPECT_EQ(run->updated(), 3);
    EXPECT_EQ(run->added(), 0);
    EXPECT_EQ(stored(w.ctx, finance()), before);

    // A file with one more line of C1 than stored: the third is added.
    w.write(QStringLiteral("more.csv"), "\"FIN:CustomerNo\",\"FIN:AmountDue\"\r\n\"C1\",11\r\n\"C1\",21\r\n\"C1\",31\r\n");
    // Takes the new pointer, because the run from the first import is destroyed when keep is
    // filled again.
    run = importFile(w, finance(), QStringLiteral("more.csv"),
                     [](ImportModel& m) {
                         m.autoAssign();
                         m.updateRecords = 1;
                     },
                     keep);
    EXPECT_EQ(run->updated(), 2);
    EXPECT_EQ(run->added(), 1);
    std::vector<std::string> dues;
    for (const Fields& f : stored(w.ctx, finance()))
        if (f.at("CustomerNo") == "C1")
            dues.push_back(f.at("AmountDue") + "/" + f.at("InvoiceNo"));
    // The file has no invoice column. The two updated records keep 101 and 102, and the added one
    // has 0: 11 went to the first, 21 to the second, and 31 found no record left.
    EXPECT_EQ(dues, (std::vector<std::string>{"11/101", "21/102", "31/0"}));
}

TEST(Export, writesInKeyOrderAndEndsOnNoRecordsOrAbort)
{
    testing_support::ExchangeWorld w;
    const Member& m = customers();
    ExportModel model(w.ctx, m);
    // The choices are set directly, without loading saved ones, so the column order is the order
    // given here.
    model.chosen = {{QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10")},
                    {QStringLiteral("CUS:Balance"), QStringLiteral("@n-12.2")}};
    model.includeHeader = 1;

    // No records: the notice, and the header alone.
    ASSERT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, w.path(QStringLiteral("none.csv"))));
    // False tells the caller that no records were exported, although the file is still made and
    // holds its header line.
    EXPECT_FALSE(model.makeRun()->runToEnd());
    ASSERT_FALSE(w.person.shown.empty());
    EXPECT_EQ(w.person.shown.back().caption, QStringLiteral("No Records"));
    EXPECT_EQ(w.read(QStringLiteral("none.csv")), "\"CUS:CustomerNo\",\"CUS:Balance\"\r\n");

    ASSERT_EQ(w.ctx.Access.Customer.open(), files::Level::Benign);
    // Stored out of order on purpose of the check below, where the file has them as A1, B2, C3.
    for (const char* no : {"C3", "A1", "B2"})
        addCustomer(w.ctx, {{"CustomerNo", no}, {"Balance", "2.5"}});
    w.ctx.Access.Customer.close();
    ASSERT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, w.path(QStringLiteral("out.csv"))));
    EXPECT_TRUE(model.makeRun()->runToEnd());
    // The balance goes out as 2.5 without quotes and without padding; the two decimals in its
    // picture do not turn it into 2.50.
    EXPECT_EQ(w.read(QStringLiteral("out.csv")),
              "\"CUS:CustomerNo\",\"CUS:Balance\"\r\n\"A1\",2.5\r\n\"B2\",2.5\r\n\"C3\",2.5\r\n");

    // A full disk: Abort at the writer's message ends the run.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, QStringLiteral("/dev/full")));
    w.person.shown.clear();
    // One answer is enough: the run must stop at the first write that fails and not ask again for
    // the records after it.
    w.person.answers = {errors::Abort};
    const std::unique_ptr<ExportRun> run = model.makeRun();
    EXPECT_FALSE(run->runToEnd());
    EXPECT_EQ(run->written(), 0);
    ASSERT_EQ(w.person.shown.size(), 1u);
    EXPECT_TRUE(w.person.shown[0].caption.startsWith(QStringLiteral("Cannot ADD to")));
}

TEST(ImportSettings, savedAssignmentsStayWhileOpenAndCloseReplacesThem)
{
    testing_support::ExchangeWorld w;
    w.write(QStringLiteral("in.csv"), "\"CUS:CustomerNo\",\"CUS:LName\"\r\n");
    // Lists the saved assignments in key order, one text per row. IMPEXP and FILENAME give the
    // leading IC, then come the target field and, after the equals sign, the source column with
    // its picture.
    auto rows = [&] {
        std::vector<std::string> out;
        files::View v(w.ctx.connection(), data::ImpExp::table(), &data::ImpExp::IEFieldName_Key.get());
        v.toStart();
        for (data::ImpExp r; v.next(r) == files::Status::Ok;)
            out.push_back(r.IMPEXP.str() + r.FILENAME.str() + ":" + r.FIELDNAME.str() + "=" + r.SOURCEFIELD.str());
        return out;
    };
    auto open = [&](int save) {
        auto m = std::make_unique<ImportModel>(w.ctx, customers());
        // The setting is written before the load, so the model finds it there when it opens.
        data::Library::get().settings()->update(QStringLiteral("Corvanta"), QStringLiteral("ImpCusSaveSettings"), save);
        EXPECT_TRUE(m->load(IMPORTBASIC_OPENFILE(w.ctx, w.path(QStringLiteral("in.csv")))));
        return m;
    };
    auto m = open(1);
    m->autoAssign();
    // Auto gave both columns the picture @S1000. Changing just the second one shows that the
    // picture is saved per column, as the expected rows have it.
    m->columns[1].picture = QStringLiteral("@s20");
    // Closing writes the rows from the assignments the model holds at that moment.
    m->close();
    IMPORTBASIC_CLOSEFILE(w.ctx);
    const std::vector<std::string> saved{"IC:CUS:CustomerNo=Field_1 @S1000", "IC:CUS:LName=Field_2 @s20"};
    EXPECT_EQ(rows(), saved);

    m = open(1);
    EXPECT_EQ(rows(), saved) << "kept while the window is open";
    EXPECT_EQ(m->targets[0].column, QStringLiteral("Field_1"));
    EXPECT_EQ(m->columns[1].picture, QStringLiteral("@s20")) << "the column's picture comes back with it";
    // Drops the customer number from the model. The close then replaces the saved rows as a whole,
    // so its old row goes and only the last name is left.
    m->unassign(0);
    m->close();
    EXPECT_EQ(rows(), std::vector<std::string>{"IC:CUS:LName=Field_2 @s20"});

    m = open(1);
    // With saving off, the close removes the rows and also sets the stored Strip header option
    // back to 0.
    m->saveSettings = 0;
    m->close();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(data::Library::get().settings()->fetchInt(QStringLiteral("Corvanta"),
                                                        QStringLiteral("ImpCusStripHeaderRecord")),
              0);
}

TEST(ExportSettings, saveSettingsZeroOneAndTwoAcrossOpenings)
{
    testing_support::ExchangeWorld w;
    const Member& m = customers();
    // The settings belong to the library and not to a model, so they carry over from one opening
    // to the next in this test.
    auto settings = data::Library::get().settings();
    auto open = [&] {
        auto model = std::make_unique<ExportModel>(w.ctx, m);
        model->load();
        return model;
    };
    auto names = [](const ExportModel& model) {
        QStringList out;
        for (const ExportField& f : model.chosen)
            out << f.name + (f.picture.isEmpty() ? QString() : QStringLiteral(" ") + f.picture);
        return out;
    };
    auto first = open();
    EXPECT_TRUE(first->chosen.empty());
    // The list of all fields starts with its first entry current, while nothing has been chosen
    // yet.
    EXPECT_EQ(first->allMarks.current, 0);
    first->saveSettings = 1;
    first->includeHeader = 1;
    // Chosen as company, then city, each with a picture. The next opening gives them back in key
    // order and without the pictures.
    first->chosen = {{QStringLiteral("CUS:Company"), QStringLiteral("@s40")},
                     {QStringLiteral("CUS:City"), QStringLiteral("@s25")}};
    first->close();

    auto second = open();
    EXPECT_EQ(names(*second), (QStringList{"CUS:City", "CUS:Company"})) << "key order, no pictures";
    EXPECT_EQ(second->chosenMarks.marked, (std::vector<bool>{true, true}));
    EXPECT_EQ(second->includeHeader, 1);
    // No value at all means that no entry is current, although both are marked. After the pick
    // there is a value, but it is empty because the loaded entry has no picture.
    EXPECT_FALSE(second->typeOfCurrent().has_value());
    second->chosenMarks.pick(0);
    EXPECT_EQ(second->typeOfCurrent(), QString());
    // Cancel turns the 1 into a 2, which the close then stores. The next load takes 2 as on and
    // brings the chosen fields back.
    second->cancel();
    second->close();
    EXPECT_EQ(settings->fetchInt(QStringLiteral("Corvanta"), QStringLiteral("ExpCusSaveSettings")), 2);

    auto third = open();
    EXPECT_EQ(third->chosen.size(), 2u) << "2 still counts as on";
    // Turning saving off clears what was kept: the header option goes to 0 and the fourth opening
    // finds no chosen fields.
    third->saveSettings = 0;
    third->close();
    EXPECT_EQ(settings->fetchInt(QStringLiteral("Corvanta"), QStringLiteral("ExpCusIncludeHeaderRecord")), 0);
    auto fourth = open();
    EXPECT_TRUE(fourth->chosen.empty());

    // The business-expense export keeps 1 on Cancel.
    ExportModel expenses(w.ctx, *memberOfExport(QStringLiteral("Win:ExportBusinessExpense")));
    expenses.saveSettings = 1;
    expenses.cancel();
    EXPECT_EQ(expenses.saveSettings, 1);
}

// Pick marks one entry and forgets the rest; toggle turns over one entry and leaves the others.
// Both move the anchor, but extend marks from the anchor to the entry and leaves the anchor where
// it is. So pick 2, extend 6, toggle 4 marks 2, 3, 5 and 6 with the anchor on 4.
TEST(ExportList, marksByClickCtrlSpaceAndShiftFromTheAnchor)
{
    struct Case {
        const char* what;
        std::vector<std::pair<char, int>> steps; // p pick, t toggle, e extend
        std::vector<bool> marked;
        int anchor;
    } cases[] = {
        {"a click marks one", {{'p', 2}}, {false, false, true, false, false, false, false, false}, 2},
        {"shift extends from the anchor", {{'p', 2}, {'e', 6}}, {false, false, true, true, true, true, true, false}, 2},
        {"upwards too", {{'p', 5}, {'e', 1}}, {false, true, true, true, true, true, false, false}, 5},
        {"ctrl turns one over and anchors",
         {{'p', 2}, {'e', 6}, {'t', 4}},
         {false, false, true, true, false, true, true, false},
         4},
        {"shift without an anchor is a click", {{'e', 3}}, {false, false, false, true, false, false, false, false}, 3},
        {"a new range forgets the old", {{'p', 0}, {'e', 2}, {'p', 6}, {'e', 7}},
         {false, false, false, false, false, false, true, true}, 6},
    };
    for (const Case& c : cases) {
        Marks m;
        // The eight entries start unmarked and without an anchor, which the case that begins with
        // an extend depends on.
        m.resize(8);
        for (const auto& [kind, entry] : c.steps) {
            if (kind == 'p')
                m.pick(entry);
            else if (kind == 't')
                m.toggle(entry);
            else
                m.extend(entry);
        }
        EXPECT_EQ(m.marked, c.marked) << c.what;
        EXPECT_EQ(m.anchor, c.anchor) << c.what;
    }
}

namespace {

// A problem the summary should list. The column is empty if the whole line is meant, the reason is
// only the start of the text, and written tells whether the record was stored in spite of it.
struct Want {
    std::int64_t line;
    const char* column;
    const char* reason;
    bool written;
};

} // namespace

// Files as spreadsheets and other programs write them, imported with Auto:
// per file the customers stored, field for field, and every problem reported.
TEST(SpreadsheetFiles, readAsTheirWritersMeantAndReportEveryLineNotTakenAsItStood)
{
    const std::int32_t lastDay = picture::date(2024, 12, 31);
    struct Case {
        const char* what;
        QByteArray file;
        std::vector<Fields> customers; // the fields named, in customer-number order
        std::vector<Want> problems;
        // Lines are counted as they stand in the file, the header and blank ones included. The
        // first case has a header and two customers of two lines each, which makes 5. A line
        // stored with a problem is not skipped: the short and long rows give two problems and 0
        // skipped.
        std::int64_t linesRead, skipped;
    } cases[] = {
        {"a quoted cell holding line breaks",
         "\"CUS:CustomerNo\",\"CUS:Comments\",\"CUS:City\"\r\n\"A1\",\"two\r\nlines\",\"Oslo\"\r\n"
         "\"A2\",\"a \"\"b\"\"\nc\",\"Bergen\"\r\n",
         {{{"CustomerNo", "A1"}, {"Comments", "two\nlines"}, {"City", "Oslo"}},
          {{"CustomerNo", "A2"}, {"Comments", "a \"b\"\nc"}, {"City", "Bergen"}}},
         {},
         5, 0},
        {"our own | stays as it is", "\"CUS:CustomerNo\",\"CUS:Comments\"\r\n\"A3\",\"one|two\"\r\n",
         {{{"CustomerNo", "A3"}, {"Comments", "one|two"}}}, {}, 2, 0},
        {"a byte-order mark and UTF-8, a name in another case",
         "\xEF\xBB\xBF" "CUS:CustomerNo,CUS:City,CUS:SPhoneNo\r\nB1,Caf\xC3\xA9,555-0101\r\n",
         {{{"CustomerNo", "B1"}, {"City", "Caf\xC3\xA9"}, {"SPHONENO", "555-0101"}}}, {}, 2, 0},
        {"Windows-1252 with bare line feeds", "cus:customerno,CUS:CITY\nB2,Caf\xE9\n",
         {{{"CustomerNo", "B2"}, {"City", "Caf\xC3\xA9"}}}, {}, 2, 0},
        {"blank lines", "CUS:CustomerNo,CUS:City\r\n\r\nC1,Oslo\r\n   \r\n",
         {{{"CustomerNo", "C1"}, {"City", "Oslo"}}},
         {{2, "", "blank line", false}, {4, "", "blank line", false}},
         4, 2},
        {"short and long rows",
         "CUS:CustomerNo,CUS:City,CUS:State\r\nD1,Oslo\r\nD2,Bergen,NO,extra\r\nD3,Kiel,SH,\r\n",
         {{{"CustomerNo", "D1"}, {"City", "Oslo"}, {"State", ""}},
          {{"CustomerNo", "D2"}, {"State", "NO"}},
          {{"CustomerNo", "D3"}, {"State", "SH"}}},
         {{2, "Field_3", "the line has 2 fields, 3 expected", true},
          {3, "Field_4", "the line has 4 fields, 3 expected", true}},
         4, 0},
        {"a date that is no date, a number that is no number",
         "CUS:CustomerNo,CUS:Date,CUS:Balance\r\nE1,02/31/2025,abc\r\nE2,12/31/2024,7.5\r\n",
         {{{"CustomerNo", "E1"}, {"Date", "0"}, {"Balance", "0"}},
          {{"CustomerNo", "E2"}, {"Date", std::to_string(lastDay)}, {"Balance", "7.5"}}},
         {{2, "Field_2", "\"02/31/2025\" is not a date", true}, {2, "Field_3", "\"abc\" is not a number", true}},
         3, 0},
        {"both decimal marks, several commas, a decimal comma",
         "CUS:CustomerNo,CUS:Balance\r\nF1,\"1,234.56\"\r\nF2,\"1.234,56\"\r\nF3,\"12,5\"\r\nF4,\"-1,234,5\"\r\n",
         {{{"CustomerNo", "F1"}, {"Balance", "1234.56"}},
          {{"CustomerNo", "F2"}, {"Balance", "1234.56"}},
          {{"CustomerNo", "F3"}, {"Balance", "12.5"}},
          {{"CustomerNo", "F4"}, {"Balance", "-1234.5"}}},
         {},
         5, 0},
        {"a key taken already and blank keys, one of a no-break space",
         "CUS:CustomerNo,CUS:City\r\nG1,Oslo\r\nG1,Bergen\r\n,Kiel\r\n\xC2\xA0,Bonn\r\n",
         {{{"CustomerNo", "G1"}, {"City", "Oslo"}}},
         {{3, "Field_1", "the key CUS:CustomerNo \"G1\" is already taken", false},
          {4, "Field_1", "the key CUS:CustomerNo is blank", false},
          {5, "Field_1", "the key CUS:CustomerNo is blank", false}},
         5, 3},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that the customers of one file do not take up the numbers
        // of the next.
        testing_support::ExchangeWorld w;
        w.write(QStringLiteral("in.csv"), c.file);
        std::unique_ptr<ImportRun> keep;
        ImportRun* run = importFile(w, customers(), QStringLiteral("in.csv"), [](ImportModel& m) { m.autoAssign(); },
                                    keep);
        ASSERT_FALSE(run->failed()) << c.what;
        const std::vector<Fields> got = stored(w.ctx, customers());
        // Only the fields a case names are compared below, but the number of customers must match
        // exactly, so an extra one is noticed.
        ASSERT_EQ(got.size(), c.customers.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            for (const auto& [name, value] : c.customers[i])
                EXPECT_EQ(got[i].at(name), value) << c.what << ": customer " << i << " " << name;
        const ImportSummary s = run->summary();
        EXPECT_EQ(s.linesRead, c.linesRead) << c.what;
        EXPECT_EQ(s.skipped, c.skipped) << c.what;
        // The table was empty and Auto does not update here, so each stored customer was added by
        // this run.
        EXPECT_EQ(s.added, std::int64_t(c.customers.size())) << c.what;
        ASSERT_EQ(s.problems.size(), c.problems.size()) << c.what << "\n" << s.text().toStdString();
        for (std::size_t i = 0; i < s.problems.size(); ++i) {
            const Problem& p = s.problems[i];
            EXPECT_EQ(p.line, c.problems[i].line) << c.what;
            EXPECT_EQ(p.column, QString::fromLatin1(c.problems[i].column)) << c.what;
            // Compares only the beginning, since a reason may go on to say what was done, such as
            // \": 0 stored\" after a text that is not a number.
            EXPECT_TRUE(p.reason.startsWith(QString::fromUtf8(c.problems[i].reason))) << c.what << ": " << p.reason.toStdString();
            EXPECT_EQ(p.written, c.problems[i].written) << c.what << ": " << p.reason.toStdString();
            EXPECT_TRUE(s.text().contains(QStringLiteral("Line %1").arg(p.line))) << c.what;
        }
    }
}

TEST(ImportSummary, savesItsTextAndSaysWhenItCannot)
{
    testing_support::ExchangeWorld w;
    // The four numbers are lines read, added, updated and skipped, in that order, as the text
    // below shows.
    ImportSummary s{3, 1, 0, 1, {{2, QStringLiteral("Field_2"), QStringLiteral("\"x\" is not a number: 0 stored"), true}}};
    ASSERT_TRUE(s.save(w.path(QStringLiteral("summary.txt"))));
    const QByteArray text = w.read(QStringLiteral("summary.txt"));
    EXPECT_TRUE(text.contains("Lines read: 3\nRecords added: 1\nRecords updated: 0\nRecords skipped: 1"));
    EXPECT_TRUE(text.contains("Line 2, Field_2: \"x\" is not a number: 0 stored"));
    // A regular file stands where the path needs a folder, so the summary cannot be created and
    // save has to give false.
    w.write(QStringLiteral("plain"), "x");
    EXPECT_FALSE(s.save(w.path(QStringLiteral("plain/summary.txt"))));
}

// A customer added by the import starts as the customer form starts one: in
// the company's currency at rate 1, with the form's other first values; in
// update mode the fields no column names keep what is stored.
TEST(CustomerImport, addedCustomersStartAsTheFormStartsThemAndUpdatesLeaveTheRestAlone)
{
    testing_support::ExchangeWorld w;
    w.write(QStringLiteral("in.csv"), "CUS:CustomerNo,CUS:Company,CUS:Balance\r\nH1,Hall Ltd,10\r\n");
    std::unique_ptr<ImportRun> keep;
    // The file names three columns; the values checked below come from the starting values of a
    // new customer and not from the file.
    importFile(w, customers(), QStringLiteral("in.csv"), [](ImportModel& m) { m.autoAssign(); }, keep);
    std::vector<Fields> got = stored(w.ctx, customers());
    ASSERT_EQ(got.size(), 1u);
    // Loads the company's set-up into SET, which the currency symbol and type are compared with.
    data::readSetUp(w.ctx);
    EXPECT_EQ(got[0]["CurrencyRate"], "1");
    EXPECT_EQ(got[0]["CurrencySymbol"], w.ctx.SET.CURRENCYSYMBOL.str());
    EXPECT_EQ(got[0]["DisplayCurrencyType"], w.ctx.SET.DISPLAYCURRENCYTYPE.str());
    EXPECT_EQ(got[0]["DisplayPaymentTerms"], "Cash");
    EXPECT_EQ(got[0]["DefaultPriceLabel"], "NONE");
    EXPECT_EQ(got[0]["Date"], std::to_string(w.tw.world().today()));

    // Another rate set by hand stays when an update names only the balance.
    ASSERT_EQ(w.ctx.Access.Customer.open(), files::Level::Benign);
    // The key goes into the record first and the fetch then fills in the rest. Without the fetch,
    // the update would not start from the stored customer.
    w.ctx.CUS.CustomerNo = "H1";
    ASSERT_EQ(w.ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), files::Level::Benign);
    w.ctx.CUS.CurrencyRate = 1.25;
    w.ctx.CUS.DisplayPaymentTerms = "Visa";
    ASSERT_EQ(w.ctx.Access.Customer.tryUpdate(), files::Level::Benign);
    w.ctx.Access.Customer.close();
    w.write(QStringLiteral("up.csv"), "CUS:CustomerNo,CUS:Balance\r\nH1,20\r\n");
    importFile(w, customers(), QStringLiteral("up.csv"),
               [](ImportModel& m) {
                   // The same record is now found by its number, so the starting values must not
                   // be applied again: they would set the rate of 1.25 back to 1 and the terms
                   // from Visa to Cash.
                   m.autoAssign();
                   m.updateRecords = 1;
               },
               keep);
    EXPECT_EQ(keep->updated(), 1);
    got = stored(w.ctx, customers());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["Balance"], "20");
    EXPECT_EQ(got[0]["CurrencyRate"], "1.25");
    EXPECT_EQ(got[0]["DisplayPaymentTerms"], "Visa");
    EXPECT_EQ(got[0]["Company"], "Hall Ltd");
}

namespace {

// A value for every field of a record that the export and import must carry
// whole: text with a comma and a quote, numbers with fractions and signs,
// dates; distinct per record so that unique keys hold.
void fillEvery(const files::TableDesc& t, files::Record& r, int n)
{
    // Clears the record first, because the fields passed over below keep whatever they hold.
    t.clear(r);
    for (std::size_t i = 1; i < t.fields().size(); ++i) {
        const files::FieldDesc& f = t.fields()[i];
        // Fields whose name starts with an underscore are left cleared.
        if (!f.name.empty() && f.name.front() == '_')
            continue;
        // Differs by 37 between two records for the same field: field 3 gets 40 in record 1 and 77
        // in record 2.
        const int k = int(i) + 37 * n;
        switch (f.type) {
        case files::FieldType::Text:
        case files::FieldType::ZText: {
            // The record's number comes first, so that two records still differ after the text is
            // cut to a width of one character.
            std::string v = (std::to_string(n) + " \"" + f.name + "\", " + std::to_string(k)).substr(0, f.width);
            while (!v.empty() && v.back() == ' ')
                v.pop_back(); // the writer keeps no trailing blank
            f.set(r, files::Value(v));
            break;
        }
        case files::FieldType::UInt8:
            f.set(r, files::Value(std::int64_t(1)));
            break;
        case files::FieldType::Date:
            // Days stop at 28, so the date exists in whatever month comes out. For 40 this is 13
            // May 2025: 40 % 12 is 4 and 40 % 28 is 12, each plus 1.
            f.set(r, files::Value(std::int64_t(picture::date(2025, 1 + k % 12, 1 + k % 28))));
            break;
        case files::FieldType::Real:
            // Odd values turn negative: 40 gives 40.25 and 77 gives -77.25. A quarter is exact in
            // binary, so no rounding blurs the comparison.
            f.set(r, files::Value((k % 2 ? -1.0 : 1.0) * (k + 0.25)));
            break;
        default:
            f.set(r, files::Value(std::int64_t(k)));
            break;
        }
    }
}

} // namespace

// Every member's records exported with every field and their header, then
// imported with Auto into fresh books: the same records, field for field.
TEST(RoundTrip, everyKindOfRecordComesBackFieldForField)
{
    for (const Member& m : members()) {
        std::vector<Fields> before;
        QByteArray exported;
        {
            // The exporting world ends with this block. Only the snapshot and the bytes of the
            // file pass on to the importing one.
            testing_support::ExchangeWorld from;
            files::FileManager& file = m.access(from.ctx);
            ASSERT_EQ(file.open(), files::Level::Benign) << m.label;
            for (int n = 1; n <= 2; ++n) {
                fillEvery(m.table(), file.buffer(), n);
                ASSERT_EQ(file.tryInsert(), files::Level::Benign) << m.label << ": " << from.ctx.connection().lastError();
            }
            file.close();
            before = stored(from.ctx, m);
            exportAll(from, m, QStringLiteral("out.csv"));
            exported = from.read(QStringLiteral("out.csv"));
        }
        // The new world holds no records of this member, so both lines must be added, and nothing
        // left over from the export can make the comparison succeed.
        testing_support::ExchangeWorld to;
        to.write(QStringLiteral("in.csv"), exported);
        std::unique_ptr<ImportRun> keep;
        ImportRun* run = importFile(to, m, QStringLiteral("in.csv"), [](ImportModel& model) { model.autoAssign(); }, keep);
        EXPECT_EQ(run->added(), 2) << m.label;
        EXPECT_TRUE(run->summary().problems.empty()) << m.label << "\n" << run->summary().text().toStdString();
        const std::vector<Fields> after = stored(to.ctx, m);
        ASSERT_EQ(after.size(), before.size()) << m.label;
        // Compares only the fields offered for export. The others were filled in too, but they are
        // not in the file and cannot come back.
        for (std::size_t i = 0; i < before.size(); ++i)
            for (const Offered& o : offered(m))
                EXPECT_EQ(after[i].at(o.field->name), before[i].at(o.field->name))
                    << m.label << " record " << i << " " << o.name.toStdString();
    }
}
