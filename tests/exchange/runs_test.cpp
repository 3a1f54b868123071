#include "exchange/Csv.h"
#include "exchange/ExportModel.h"
#include "exchange/ImportModel.h"

#include "platform/files/Connection.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "tests/exchange/ExchangeWorld.h"
#include "tests/support/KilledChild.h"

#include <map>

using namespace exchange;

namespace {

using Fields = std::map<std::string, std::string>;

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
    files::View v(ctx.connection(), m.table(), &m.order());
    v.toStart();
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

void addCustomer(data::Context& ctx, const Fields& fields)
{
    ctx.CUS = data::Customer{};
    for (const auto& [name, value] : fields)
        ctx.CUS.table().field(name)->set(ctx.CUS, files::Value(value));
    ASSERT_EQ(ctx.Access.Customer.tryInsert(), files::Level::Benign);
}

void addFinance(data::Context& ctx, const char* customer, double due, std::int32_t invoice)
{
    ctx.FIN = data::Finance{};
    ctx.FIN.CustomerNo = customer;
    ctx.FIN.AmountDue = due;
    ctx.FIN.InvoiceNo = invoice;
    ASSERT_EQ(ctx.Access.Finance.tryInsert(), files::Level::Benign);
}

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
    EXPECT_TRUE(model.makeRun()->runToEnd());
}

// Opens the file and imports it as the window would after the given choices.
ImportRun* importFile(testing_support::ExchangeWorld& w, const Member& m, const QString& file,
                      const std::function<void(ImportModel&)>& choose, std::unique_ptr<ImportRun>& keep)
{
    const std::int64_t size = IMPORTBASIC_OPENFILE(w.ctx, w.path(file));
    EXPECT_GT(size, 0);
    ImportModel model(w.ctx, m);
    EXPECT_TRUE(model.load(size));
    choose(model);
    keep = std::make_unique<ImportRun>(w.ctx, m, model.columns, model.targets, model.options(), size);
    keep->runToEnd();
    return keep.get();
}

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
    std::vector<Fields> before = stored(w.ctx, customers());
    w.ctx.Access.Customer.close();

    exportAll(w, customers(), QStringLiteral("customers.csv"));
    const QByteArray text = w.read(QStringLiteral("customers.csv"));
    EXPECT_FALSE(text.contains("VinNo")) << "no check code offered or written";
    EXPECT_FALSE(text.contains("999"));
    EXPECT_TRUE(text.contains("4111111111111111")) << "the chosen card number in full";

    w.person.answers = {errors::Yes}; // empty the customers first
    std::unique_ptr<ImportRun> keep;
    ImportRun* run = importFile(w, customers(), QStringLiteral("customers.csv"),
                                [](ImportModel& m) {
                                    m.emptyFile = 1;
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
        f["VinNo"] = f["VinNo1"] = "0"; // check codes never leave
        for (char& c : f["CommentList"])
            if (c == '\n')
                c = '|';
        std::string& list = f["CommentList"];
        list.erase(std::remove(list.begin(), list.end(), '\r'), list.end());
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        for (const auto& [name, value] : before[i])
            EXPECT_EQ(after[i][name], value) << "customer " << i << " field " << name;
    EXPECT_EQ(count(w.ctx, 19), 2);
}

TEST(CustomerImport, emptyingThatFailsLeavesTheTableAsItWas)
{
    testing_support::ExchangeWorld w;
    ASSERT_EQ(w.ctx.Access.Customer.open(), files::Level::Benign);
    addCustomer(w.ctx, Awkward2);
    w.ctx.Access.Customer.close();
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
    const std::vector<Fields> after = stored(w.ctx, customers());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].at("CustomerNo"), "B2");
    EXPECT_TRUE(w.person.saw(QStringLiteral("was left as it was")));

    // Declined: nothing happens at all.
    w.person.answers = {errors::No};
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
    model.assign(target("CUS:LName"), 0);
    model.updateRecords = 1;
    model.settle();
    EXPECT_EQ(model.stripHeader, 1) << "update forces Strip header";
    model.stripHeader = 0; // this file has no header
    ImportRun run(w.ctx, customers(), model.columns, model.targets, model.options(), size);
    ASSERT_TRUE(run.runToEnd());
    EXPECT_EQ(run.updated(), 1);
    EXPECT_EQ(run.added(), 2);

    std::map<std::string, Fields> byNo;
    for (const Fields& f : stored(w.ctx, customers()))
        byNo[f.at("CustomerNo")] = f;
    ASSERT_EQ(byNo.count("C1"), 1u);
    EXPECT_EQ(byNo["C1"]["City"], "Newtown");
    EXPECT_EQ(byNo["C1"]["Company"], "New Co");
    EXPECT_EQ(byNo["C1"]["Balance"], "50") << "an import changes no balance it does not assign";
    EXPECT_EQ(byNo.count("N7"), 1u);
    // The third line's last name "Sville": S and the row count, past S0003 which is taken.
    EXPECT_EQ(byNo.count("S0004"), 1u);
    EXPECT_EQ(count(w.ctx, 19), 4);
}

TEST(CustomerImport, madeUpNumbersFollowTheRowCount)
{
    testing_support::ExchangeWorld w;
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
                                    m.stripHeader = 0;
                                    m.updateRecords = 0;
                                },
                                keep);
    EXPECT_EQ(run->added(), 2);
    std::vector<std::string> numbers;
    for (const Fields& f : stored(w.ctx, customers()))
        numbers.push_back(f.at("CustomerNo"));
    EXPECT_EQ(numbers, (std::vector<std::string>{"AC002", "S0001"}));
}

namespace {

enum class End { Refused, Killed };

// An import of 700 customers that ends in its second batch, refused or killed
// there, leaves the customers' count true for the batch it committed.
void importEndingInTheSecondBatch(End end)
{
    QByteArray csv = "\"CUS:CustomerNo\"\r\n";
    for (int i = 1; i <= 700; ++i)
        csv += "\"N" + QByteArray::number(i) + "\"\r\n";
    {
        testing_support::ExchangeWorld w;
        w.write(QStringLiteral("in.csv"), csv);
        const std::int32_t before = count(w.ctx, customers().countRecord);
        if (end == End::Refused) {
            ASSERT_EQ(w.ctx.connection().exec(files::Store::Data,
                                              "CREATE TRIGGER refuse BEFORE INSERT ON \"Customer\" WHEN "
                                              "NEW.\"CustomerNo\" = 'N650' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                      0);
            std::unique_ptr<ImportRun> keep;
            ImportRun* run = importFile(w, customers(), QStringLiteral("in.csv"), [](ImportModel& m) { m.autoAssign(); }, keep);
            EXPECT_TRUE(run->failed());
        } else {
            ASSERT_TRUE(testing_support::diedAt("import.record:650", [&] {
                std::unique_ptr<ImportRun> keep;
                importFile(w, customers(), QStringLiteral("in.csv"), [](ImportModel& m) { m.autoAssign(); }, keep);
            })) << "the import died in its second batch";
        }
        data::Context after(w.tw.world());
        EXPECT_EQ(stored(after, customers()).size(), 500u) << "the first batch of 500 was committed";
        EXPECT_EQ(count(after, customers().countRecord), before + 500);
    }
}

} // namespace

TEST(CustomerImport, aRefusedBatchLeavesTheCountTrueForTheBatchesBefore)
{
    importEndingInTheSecondBatch(End::Refused);
}

TEST(CustomerImport, aKilledImportLeavesTheCountTrueForTheBatchesBefore)
{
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
    ASSERT_EQ(w.person.shown.size(), 1u);
    EXPECT_TRUE(w.person.shown[0].text.contains(QStringLiteral("line 3, 5")));
}

TEST(FinanceImport, reimportedExportWithRepeatedCustomersChangesNothing)
{
    testing_support::ExchangeWorld w;
    ASSERT_EQ(w.ctx.Access.Finance.open(), files::Level::Benign);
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
                                    m.updateRecords = 1;
                                },
                                keep);
    EXPECT_EQ(run->updated(), 3);
    EXPECT_EQ(run->added(), 0);
    EXPECT_EQ(stored(w.ctx, finance()), before);

    // A file with one more line of C1 than stored: the third is added.
    w.write(QStringLiteral("more.csv"), "\"FIN:CustomerNo\",\"FIN:AmountDue\"\r\n\"C1\",11\r\n\"C1\",21\r\n\"C1\",31\r\n");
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
    EXPECT_EQ(dues, (std::vector<std::string>{"11/101", "21/102", "31/0"}));
}

TEST(Export, writesInKeyOrderAndEndsOnNoRecordsOrAbort)
{
    testing_support::ExchangeWorld w;
    const Member& m = customers();
    ExportModel model(w.ctx, m);
    model.chosen = {{QStringLiteral("CUS:CustomerNo"), QStringLiteral("@s10")},
                    {QStringLiteral("CUS:Balance"), QStringLiteral("@n-12.2")}};
    model.includeHeader = 1;

    // No records: the notice, and the header alone.
    ASSERT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, w.path(QStringLiteral("none.csv"))));
    EXPECT_FALSE(model.makeRun()->runToEnd());
    ASSERT_FALSE(w.person.shown.empty());
    EXPECT_EQ(w.person.shown.back().caption, QStringLiteral("No Records"));
    EXPECT_EQ(w.read(QStringLiteral("none.csv")), "\"CUS:CustomerNo\",\"CUS:Balance\"\r\n");

    ASSERT_EQ(w.ctx.Access.Customer.open(), files::Level::Benign);
    for (const char* no : {"C3", "A1", "B2"})
        addCustomer(w.ctx, {{"CustomerNo", no}, {"Balance", "2.5"}});
    w.ctx.Access.Customer.close();
    ASSERT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, w.path(QStringLiteral("out.csv"))));
    EXPECT_TRUE(model.makeRun()->runToEnd());
    EXPECT_EQ(w.read(QStringLiteral("out.csv")),
              "\"CUS:CustomerNo\",\"CUS:Balance\"\r\n\"A1\",2.5\r\n\"B2\",2.5\r\n\"C3\",2.5\r\n");

    // A full disk: Abort at the writer's message ends the run.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(EXPORTBASIC_OPENFILE(w.ctx, QStringLiteral("/dev/full")));
    w.person.shown.clear();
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
        data::Library::get().settings()->update(QStringLiteral("Corvanta"), QStringLiteral("ImpCusSaveSettings"), save);
        EXPECT_TRUE(m->load(IMPORTBASIC_OPENFILE(w.ctx, w.path(QStringLiteral("in.csv")))));
        return m;
    };
    auto m = open(1);
    m->autoAssign();
    m->close();
    IMPORTBASIC_CLOSEFILE(w.ctx);
    const std::vector<std::string> saved{"IC:CUS:CustomerNo=Field_1", "IC:CUS:LName=Field_2"};
    EXPECT_EQ(rows(), saved);

    m = open(1);
    EXPECT_EQ(rows(), saved) << "kept while the window is open";
    EXPECT_EQ(m->targets[0].column, QStringLiteral("Field_1"));
    m->unassign(0);
    m->close();
    EXPECT_EQ(rows(), std::vector<std::string>{"IC:CUS:LName=Field_2"});

    m = open(1);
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
    EXPECT_EQ(first->allMarks.current, 0);
    first->saveSettings = 1;
    first->includeHeader = 1;
    first->chosen = {{QStringLiteral("CUS:Company"), QStringLiteral("@s40")},
                     {QStringLiteral("CUS:City"), QStringLiteral("@s25")}};
    first->close();

    auto second = open();
    EXPECT_EQ(names(*second), (QStringList{"CUS:City", "CUS:Company"})) << "key order, no pictures";
    EXPECT_EQ(second->chosenMarks.marked, (std::vector<bool>{true, true}));
    EXPECT_EQ(second->includeHeader, 1);
    EXPECT_FALSE(second->typeOfCurrent().has_value());
    second->chosenMarks.pick(0);
    EXPECT_EQ(second->typeOfCurrent(), QString());
    second->cancel();
    second->close();
    EXPECT_EQ(settings->fetchInt(QStringLiteral("Corvanta"), QStringLiteral("ExpCusSaveSettings")), 2);

    auto third = open();
    EXPECT_EQ(third->chosen.size(), 2u) << "2 still counts as on";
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
