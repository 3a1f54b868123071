/*
 * Checks what data::createAndSeed and the program that runs it put into a data folder, what a
 * later run leaves alone, and how failures are reported. The expected values stand as literals at
 * the top, so the seeding is compared with a separate copy and not with itself. The helpers move a
 * file manager to a record, which loads the buffer it shares with the Context's record members,
 * and then compare that buffer or the raw stored rows. The tests seed in process or through
 * QProcess and read the result back through a Context or Connection made afterwards. Changes a
 * test makes itself are confined to a block, so that their Context is gone before the seeding
 * runs.
 */
#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "tests/support/HeldWrite.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <numeric>
#include <set>
#include <utility>

using files::Level;
using files::Value;

namespace {

// One expected field. The name must be spelled exactly as the table description spells it, because
// expectRecord matches names letter for letter when it decides which fields have to be empty.
struct Default {
    std::string field;
    Value value;
};

// The parameter type turns a plain literal such as 1 into a 64-bit integer before Value sees it.
Value n(std::int64_t v) { return Value(v); }
// Goes through std::string so that the Value is made from text and not from a bare pointer.
Value s(const char* v) { return Value(std::string(v)); }

// Typed from the company-setup defaults.
const Default SetUpDefaults[] = {
    {"RECORDNO", n(1)},
    {"TOOLTIPOFF", n(1)},
    {"DISPLAYDATENAME", s("mm/dd/yyyy")},
    {"DISPLAYCURRENCYTYPE", s("x,xxx.xx")},
    {"DISPLAYCURRENCYSYMBOLOTHER", s("$ - Dollar")},
    {"PRICE1", s("Price 1")},
    {"PRICE2", s("Price 2")},
    {"PRICE3", s("Price 3")},
    {"PRICE4", s("Price 4")},
    {"PRICE5", s("Price 5")},
    {"PRICE6", s("Price 6")},
    {"SHIPPING", n(4)},
    {"ShippingMethod", s("UPS GRD")},
    {"AUTOTAXITEM", n(1)},
    {"TAXABLE", n(1)},
    {"DisplayTaxType", s("United States (TAX)")},
    {"LABORCHARGESTRING", s("LABOR")},
    {"LABORGLOBALTEXT", s("Time and Labor Charges; See End of Invoice.")},
    {"ADDBACKORDERPRICE", n(1)},
    {"REDLINEINVOICE", n(1)},
    {"REDLINECUSTOMER", n(1)},
    {"REDLINEINVENTORY", n(1)},
    {"REDLINEPURCHASEORDER", n(1)},
    {"TURNOFFBACKUP", n(1)},
    {"EMAILREPORTNO", n(1)},
    {"EMAILDISPLAYBUSINESSADDRESS", n(1)},
    {"EMAILINVOICESUBJECT", s("Invoice Receipt")},
    {"EMAILPOSUBJECT", s("Purchase Order Request")},
    {"EMAILCMSUBJECT", s("Credit Memo Receipt")},
    {"EMAILCATALOGESUBJECT", s(" Catalog")}, // the blank company name, then " Catalog"
    {"EMAILFINANCESUBJECT", s("Finance Statement")},
    {"EMAILINVOICEMESSAGE", s("Attached is your receipt.  If you have any questions please call us.")},
    {"EMAILPOMESSAGE", s("Attached is our Purchase Order.  If you have any questions please call us.")},
    {"EMAILCMMESSAGE", s("Attached is your Credit Memo.  If you have any questions please call us.")},
    {"EMAILCATALOGEMESSAGE", s("Attached is our new Catalog.  If you have any questions please call us.")},
    {"EMAILFINANCEMESSAGE", s("Attached is your Finance Statement.  If you have any questions please call us.")},
};

// Typed from the report-settings defaults.
const Default SetRepDefaults[] = {
    {"RECORDNO", n(1)},
    {"PrintPriceA", n(1)},
    {"PRINTPRICEB", n(1)},
    {"PRINTPRICEC", n(1)},
    {"PRINTPRICED", n(1)},
    {"PRINTPRICEE", n(1)},
    {"PRINTPRICEF", n(1)},
    {"DISPLAYTAXNO", n(1)},
    {"PRINTPREVIEW", n(1)},
    {"PRINTINVOICE", n(1)},
    {"REBILLEXACT", n(1)},
    {"PRINTSHIPPING", n(1)},
    {"REMOVERETURNADDRESS", n(1)},
    {"PageNoDisplay", n(1)},
    {"DISPLAYBACKORDER", n(1)},
    {"DISPLAYCUSTOMERDISCOUNT", n(1)},
    {"DISPLAYPAYMENT", n(1)},
    {"DisplayLabelType", s("Avery 8160 Laser/InkJet - 2.625\"")},
    {"DISPLAYLABEL1TYPE", s("Avery 8163 Laser/InkJet - 2 x 4\"")},
    {"DISPLAYPAPERSIZE", s("Letter - 8 1/2 x 11\"")},
    {"DisplayEnvelopeSize", s("10 - 4 1/8 x 9 1/2\"")},
    {"COPIESINVOICE", n(1)},
    {"COPIESCREDITMEMO", n(1)},
    {"COPIESPURCHASEORDER", n(1)},
    {"USERLABELCOPIES", n(30)},
    {"CUSTOMERLABELCOPIES", n(1)},
    {"INVENTORYLABELCOPIES", n(1)},
    {"VENDORLABELCOPIES", n(1)},
    {"LogoSize", n(1)},
    {"LABELLINE", s("PLEASE PAY FROM THIS INVOICE")},
    {"ABNSTRING1", s("ABN:")}, // the business-number caption: second set only
};

// Typed from the caption table: each value goes into the first set (the name)
// and the second set (the name ending in 1).
const std::pair<const char*, const char*> Captions[] = {
    {"DATESTRING", "Date:"},
    {"CUSTOMERNOSTRING", "Cust #:"},
    {"SALESIDSTRING", "Sales ID#:"},
    {"TAXNOSTRING", "Tax #:"},
    {"QUOTESTRING", "QUOTE"},
    {"PACKINGLISTSTRING", "PACKING LIST"},
    {"CREDITMEMONOSTRING", "Credit Memo #:"},
    {"SUBTOTALSTRING", "SubTotal:"},
    {"DISCSTRING", "Disc:"},
    {"DISCTOTALSTRING", "Disc Total:"},
    {"LABORSTRING", "Labor:"},
    {"SHIPPINGSTRING", "Shipping:"},
    {"STATETAXSTRING", "Tax:"},
    {"GSTSTRING", "County:"},
    {"CITYTAXSTRING", "City Tax:"},
    {"TOTALSTRING", "Total:"},
    {"PAIDSTRING", "Paid:"},
    {"TOTALCREDITSTRING", "Total Credit:"},
    {"TOTALDUESTRING", "Total Due:"},
    {"CREDITMEMOSTRING", "CREDIT MEMO"},
    {"ITNOSTRING", "IT#"},
    {"STOCKNOSTRING", "STOCK #"},
    {"QUANTITYSTRING", "QUANTITY"},
    {"UNITSTRING", "UNIT"},
    {"LOCATIONSTRING", "LOCATION"},
    {"DESCRIPTIONSTRING", "DESCRIPTION"},
    {"PRICESTRING", "PRICE"},
    {"AMOUNTSTRING", "AMOUNT"},
    {"CMGROUP1STRING", "CREDIT TO"},
    {"CMGROUP2STRING", "SHIP TO"},
    {"ORDERNOSTRING", "Order #:"},
    {"INVOICESTRING", "INVOICE"},
    {"INGROUP1STRING", "SOLD TO"},
    {"INGROUP2STRING", "SHIP TO"},
    {"ACCOUNTNOSTRING", "Account #:"},
    {"PARTNOSTRING", "PART #"},
    {"POGROUP1STRING", "VENDOR"},
    {"POGROUP2STRING", "CUSTOMER"},
    {"PURCHASEORDERSTRING", "PURCHASE ORDER"},
    {"PHONESTRING", "Phone:"},
    {"ATTNSTRING", "ATTN:"},
};

// The order counts: a method's position gives its record number, from Airmail as 1 to USPS as 10.
const char* const ShippingMethods[] = {"Airmail",          "Customer", "Datapost", "Fedx", "Insured", "Royal Mail",
                                       "Special Delivery", "UPS Air",  "UPS Grd",  "USPS"};

// Record number n of a seeded table (its first key is the number) into the buffer.
bool fetchNo(files::FileManager& fm, std::int64_t no)
{
    // A manager that is already open is used as it is, so tests can call this repeatedly. A failed
    // open returns false, just as a missing record does.
    if (!fm.isOpen() && fm.open() != Level::Benign)
        return false;
    // Taking the field from the first key lets one helper serve tables that spell it differently,
    // such as RECORDNO in SetUp and RecordNo in TotalInv.
    const files::KeyDesc& key = fm.table().keys()[0];
    // The buffer may still hold the record of an earlier call. Clearing must come before the
    // number is set, or it would wipe the search value.
    fm.table().clear(fm.buffer());
    fm.table().fieldAt(key.components[0].field).set(fm.buffer(), Value(no));
    // On success the whole record is in the buffer, which is why callers can go on to read or
    // change ctx.SET, ctx.SER or ctx.TOT and then update or delete it.
    return fm.tryFetch(key) == Level::Benign;
}

Value get(files::FileManager& fm, const std::string& field)
{
    // An unknown name is reported as a test failure, and an empty Value is returned so that the
    // run goes on without dereferencing null.
    const files::FieldDesc* f = fm.table().field(field);
    EXPECT_NE(f, nullptr) << field;
    return f ? f->get(fm.buffer()) : Value();
}

// The buffer holds exactly these values, every other field zero or blank.
void expectRecord(files::FileManager& fm, const std::vector<Default>& expected)
{
    // Names already compared by value; the second loop leaves these out.
    std::set<std::string> named;
    for (const Default& d : expected) {
        EXPECT_EQ(get(fm, d.field), d.value) << fm.table().label() << " " << d.field;
        named.insert(d.field);
    }
    // Walks the table's own field list, not the expected one, so a field nobody listed is checked
    // too. With only RecordNo expected, a total that came with a COST of 5 would fail here.
    for (const files::FieldDesc& f : fm.table().fields()) {
        if (!named.count(f.name)) {
            EXPECT_TRUE(f.isEmpty(fm.buffer())) << fm.table().label() << " " << f.name << " should be empty";
        }
    }
}

// Every record of a table in key order, by its number and one field.
std::vector<std::pair<std::int64_t, Value>> numbered(files::FileManager& fm, const std::string& field)
{
    std::vector<std::pair<std::int64_t, Value>> out;
    // An open that fails gives an empty list, which the caller's comparison then shows as a
    // difference.
    if (!fm.isOpen() && fm.open() != Level::Benign)
        return out;
    const files::KeyDesc& key = fm.table().keys()[0];
    // Puts the position before the first record, so the first tryNext loads record one. The loop
    // stops at the first result that is not Benign, be it the end of the table or a failed read.
    fm.setAtStart(key);
    while (fm.tryNext() == Level::Benign)
        out.emplace_back(files::toInt(fm.table().fieldAt(key.components[0].field).get(fm.buffer())), get(fm, field));
    return out;
}

// The stored rows of a table, every column as text, for before/after comparisons.
std::vector<std::string> rows(files::Connection& c, const std::string& table)
{
    std::vector<std::string> out;
    // The fixed order by _id makes two readings of the same table comparable position by position.
    files::Statement st = c.prepare(files::Store::Data, "SELECT * FROM " + files::quoteName(table) + " ORDER BY \"_id\"");
    EXPECT_TRUE(st.valid()) << table;
    while (st.valid() && st.step() == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(st.get()); ++i) {
            // SQLite gives a null pointer for a NULL column. Writing it as <null> keeps it apart
            // from empty text: the columns 1, NULL and '' become "1|<null>||". The text is copied
            // at once because SQLite's pointer does not outlive the next step.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i));
            row += (t ? t : "<null>") + std::string("|");
        }
        out.push_back(row);
    }
    return out;
}

bool hasTable(files::Connection& c, const std::string& label)
{
    // Asks SQLite's own catalogue. The comparison is case-sensitive, so the table has to be stored
    // under exactly the label's spelling. A query that cannot be prepared counts as no table.
    files::Statement st = c.prepare(files::Store::Data, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!st.valid())
        return false;
    st.bindText(1, label);
    return st.step() == SQLITE_ROW;
}

// Joins the plain defaults with both caption sets. The pair DATESTRING and "Date:" yields
// DATESTRING and DATESTRING1 with the same text; ABNSTRING1 is listed by hand because it has no
// partner in the first set.
std::vector<Default> setRepExpected()
{
    std::vector<Default> all(std::begin(SetRepDefaults), std::end(SetRepDefaults));
    for (const auto& [field, value] : Captions) {
        all.push_back({field, s(value)});
        all.push_back({std::string(field) + "1", s(value)});
    }
    return all;
}

} // namespace

TEST(Seed, FreshFolderGetsEveryTableAndEveryDefault)
{
    testing_support::TestWorld tw;
    // No data folder yet, and a stale scratch database with its journal.
    ASSERT_TRUE(QDir(tw.world().dataFolder()).removeRecursively());
    // Leftovers of an earlier run, filled with bytes that are no database. Seeding has to succeed
    // in spite of them and leave neither behind.
    for (const char* name : {"TempFile.rkd", "TempFile.rkd-journal"}) {
        QFile f(tw.workPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }

    QString error;
    ASSERT_EQ(data::createAndSeed(tw.world(), &error), files::Status::Ok) << error.toStdString();
    // Success must not leave a message in the error text, so callers can show it whenever it is
    // filled.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("TempFile.rkd")));
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("TempFile.rkd-journal")));

    data::Context ctx(tw.world());
    for (const files::TableDesc* t : data::allTables()) {
        // hasTable looks only into the data database, so tables that belong to another store are
        // passed over.
        if (t->store() == files::Store::Data) {
            EXPECT_TRUE(hasTable(ctx.connection(), t->label())) << t->label();
        }
    }

    ASSERT_TRUE(fetchNo(ctx.Access.SetUp, 1));
    expectRecord(ctx.Access.SetUp, {std::begin(SetUpDefaults), std::end(SetUpDefaults)});
    // Fetching by number would not notice a second record; the count does.
    EXPECT_EQ(ctx.Access.SetUp.records(), 1);

    ASSERT_TRUE(fetchNo(ctx.Access.SetRep, 1));
    expectRecord(ctx.Access.SetRep, setRepExpected());
    EXPECT_EQ(ctx.Access.SetRep.records(), 1);

    // The number is worked out before the element is added: Airmail gets 0 + 1 = 1, USPS 9 + 1 =
    // 10. Comparing the full lists also catches an extra, missing or misplaced method.
    std::vector<std::pair<std::int64_t, Value>> methods;
    for (const char* m : ShippingMethods)
        methods.emplace_back(std::int64_t(methods.size() + 1), s(m));
    EXPECT_EQ(numbered(ctx.Access.Shipping, "SHIPPINGMETHOD"), methods);

    // Records 1 to 22, nothing but the number set.
    std::vector<std::int64_t> totals;
    files::FileManager& tot = ctx.Access.TotalInv;
    ASSERT_EQ(tot.open(), Level::Benign);
    tot.setAtStart(data::TotalInv::RecordNo_Key);
    while (tot.tryNext() == Level::Benign) {
        totals.push_back(ctx.TOT.RecordNo);
        // The record's own number is the expected value, so this checks only that nothing else is
        // set. Whether the numbers are the right ones is settled by the comparison with 1 to 22
        // below.
        expectRecord(tot, {{"RecordNo", n(ctx.TOT.RecordNo)}});
    }
    std::vector<std::int64_t> oneTo22(22);
    std::iota(oneTo22.begin(), oneTo22.end(), 1);
    EXPECT_EQ(totals, oneTo22);
}

// Makes the kinds of change a user could make, namely a filled field, an emptied one, a zeroed one
// and a deleted record, and then compares the stored rows before and after another seeding.
TEST(Seed, SecondRunKeepsEveryRecordAsTheFirmLeftIt)
{
    testing_support::TestWorld tw;
    ASSERT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
    {
        data::Context ctx(tw.world());
        ASSERT_TRUE(fetchNo(ctx.Access.SetUp, 1));
        ctx.SET.COMPANYNAME = "Harbour Tools";
        // PRICE1 and TOOLTIPOFF are seeded as "Price 1" and 1. Emptied, they show that a second
        // run does not take a blank or zero field for one still to be filled.
        ctx.SET.PRICE1.clear();
        ctx.SET.TOOLTIPOFF = 0;
        ASSERT_EQ(ctx.Access.SetUp.tryUpdate(), Level::Benign);
        ASSERT_TRUE(fetchNo(ctx.Access.SetRep, 1));
        ctx.SER.DATESTRING.clear();
        ctx.SER.USERLABELCOPIES = 0;
        ASSERT_EQ(ctx.Access.SetRep.tryUpdate(), Level::Benign);
        // Number 4 is Fedx. Method 1 stays in the table, and with it present a deleted method must
        // not come back.
        ASSERT_TRUE(fetchNo(ctx.Access.Shipping, 4));
        ASSERT_EQ(ctx.Access.Shipping.tryDeleteRecord(), Level::Benign);
        ASSERT_TRUE(fetchNo(ctx.Access.TotalInv, 5));
        // Missing totals are filled in by number, so number 5, which exists, has to keep this
        // figure.
        ctx.TOT.COST = 12.5;
        ASSERT_EQ(ctx.Access.TotalInv.tryUpdate(), Level::Benign);
    }
    const char* seeded[] = {"SetUp", "SetRep", "Shipping", "TotalInv"};
    // Read as raw rows after the editing Context is gone, so the comparison covers what is stored,
    // _id included. A record deleted and inserted afresh with the same contents but another _id
    // would show up as well.
    std::vector<std::vector<std::string>> before;
    {
        files::Connection c(tw.world());
        for (const char* t : seeded)
            before.push_back(rows(c, t));
    }

    QString error;
    ASSERT_EQ(data::createAndSeed(tw.world(), &error), files::Status::Ok) << error.toStdString();

    files::Connection c(tw.world());
    for (std::size_t i = 0; i < std::size(seeded); ++i)
        EXPECT_EQ(rows(c, seeded[i]), before[i]) << seeded[i];
}

// Inserts a few records by hand before any seeding, to show that each table has its own rule for
// what counts as missing.
TEST(Seed, PartlyFilledTablesGetOnlyWhatIsMissing)
{
    testing_support::TestWorld tw;
    {
        data::Context ctx(tw.world());
        // An ASSERT inside the lambda leaves only the lambda, not the test. A failed insert is
        // recorded, and the following lines still run.
        auto add = [](files::FileManager& fm, const std::function<void()>& fill) {
            ASSERT_EQ(fm.open(), Level::Benign);
            // Both Shipping records and both totals pass through the same buffer. Without the
            // clear, the COST of total 2 would be carried into total 21.
            fm.table().clear(fm.buffer());
            fill();
            ASSERT_EQ(fm.tryInsert(), Level::Benign) << fm.errorDetail();
        };
        add(ctx.Access.SetUp, [&] { ctx.SET.RECORDNO = 1; ctx.SET.COMPANYNAME = "Harbour Tools"; });
        add(ctx.Access.Shipping, [&] { ctx.SHI.RECORDNO = 3; ctx.SHI.SHIPPINGMETHOD = "Courier"; });
        // USPS would be number 10 in the seeded list. As the name is already here under 12, no
        // record 10 is expected. Datapost would be number 3, which Courier holds, so it is
        // expected nowhere.
        add(ctx.Access.Shipping, [&] { ctx.SHI.RECORDNO = 12; ctx.SHI.SHIPPINGMETHOD = "USPS"; });
        add(ctx.Access.TotalInv, [&] { ctx.TOT.RecordNo = 2; ctx.TOT.COST = 5; });
        add(ctx.Access.TotalInv, [&] { ctx.TOT.RecordNo = 21; ctx.TOT.TotalItems = 7; });
    }

    QString error;
    ASSERT_EQ(data::createAndSeed(tw.world(), &error), files::Status::Ok) << error.toStdString();

    data::Context ctx(tw.world());
    // A setup record 1 is left as it is, defaults and all.
    ASSERT_TRUE(fetchNo(ctx.Access.SetUp, 1));
    // The setup record gets no defaults at all once it exists: TOOLTIPOFF, for instance, must
    // still be zero and PRICE1 blank.
    expectRecord(ctx.Access.SetUp, {{"RECORDNO", n(1)}, {"COMPANYNAME", s("Harbour Tools")}});
    // Without method 1 the methods come in; number 3 keeps its own, and USPS is there already.
    EXPECT_EQ(numbered(ctx.Access.Shipping, "SHIPPINGMETHOD"),
              (std::vector<std::pair<std::int64_t, Value>>{{1, s("Airmail")},
                                                           {2, s("Customer")},
                                                           {3, s("Courier")},
                                                           {4, s("Fedx")},
                                                           {5, s("Insured")},
                                                           {6, s("Royal Mail")},
                                                           {7, s("Special Delivery")},
                                                           {8, s("UPS Air")},
                                                           {9, s("UPS Grd")},
                                                           {12, s("USPS")}}));
    // Every running total is there; the two that were keep their figures.
    struct Total {
        std::int64_t no;
        double cost;
        std::int64_t items;
    };
    // Samples both ends and the two records made by hand. Total 1 and total 22 are new and carry
    // zeros, while 2 and 21 keep the cost of 5 and the 7 items.
    for (const Total& t : {Total{1, 0, 0}, Total{2, 5, 0}, Total{21, 0, 7}, Total{22, 0, 0}}) {
        ASSERT_TRUE(fetchNo(ctx.Access.TotalInv, t.no)) << t.no;
        EXPECT_EQ(ctx.TOT.COST, t.cost) << t.no;
        EXPECT_EQ(ctx.TOT.TotalItems, t.items) << t.no;
    }
    // Two records were there, so 20 were added: 1, 3 to 20, and 22. A duplicate or an extra number
    // would change the count.
    EXPECT_EQ(ctx.Access.TotalInv.records(), 22);
}

TEST(Seed, ProgramSaysWhetherItMadeTheFiles)
{
    // Where the data library looks for it: CORVANTA_OPEN, else beside this program.
    const QString program = data::Library::openProgram();
    // Stops here when the program is absent, since every case below would otherwise fail for a
    // reason of its own.
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    // One start of the program: the folder it is given and how it has to end. The text is looked
    // for only when the exit code is not 0.
    struct Case {
        const char* name;
        // Prepares the data folder to give the program and returns it.
        std::function<QString(testing_support::TestWorld&)> folder;
        int exitCode;
        const char* says; // part of stderr
    };
    const Case cases[] = {
        {"new data folder", [](testing_support::TestWorld& tw) { return tw.world().dataFolder(); }, 0, ""},
        {"data folder below a regular file",
         [](testing_support::TestWorld& tw) {
             // A regular file stands where a parent directory would be needed, so the folder below
             // it cannot be created. The file is closed when the lambda returns, before the
             // program starts.
             QFile f(tw.workPath("blocker"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return tw.workPath("blocker/data");
         },
         1, "could not be created"},
        {"database that is not one",
         [](testing_support::TestWorld& tw) {
             QFile f(tw.dataPath("Corvanta.rkd"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             // These bytes lack the header SQLite expects, so it refuses the file as no database.
             // The destructor of f writes them out before the program runs.
             f.write(QByteArray(4096, 'x'));
             return tw.world().dataFolder();
         },
         1, "could not be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that the blocking file or the spoilt database of one does
        // not affect the next.
        auto tw = std::make_unique<testing_support::TestWorld>();
        const QString folder = c.folder(*tw);

        QProcess p;
        // Starts from the current environment, so the program keeps the settings it needs to load,
        // and replaces only what the test controls.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CORVANTA_HOME", tw->world().workingFolder());
        // Given apart from the working folder, so a case can point the data at an unusable place
        // while the working folder stays good.
        env.insert("CORVANTA_DATA", folder);
        // Lets a Qt program start on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(tw->world().workingFolder());
        p.start(program, {});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // A crash also ends the process, and its exit code means nothing then, so the way it ended
        // is checked separately.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode) << err.toStdString();
        if (c.exitCode != 0) {
            // The message has to name the folder that was passed in, so a user can tell which data
            // is meant.
            EXPECT_TRUE(err.contains(folder)) << err.toStdString();
            EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
            continue;
        }
        // What the data library checks before it starts the program.
        files::Connection conn(tw->world());
        files::Statement s = conn.prepare(files::Store::Data, "SELECT 1 FROM \"SetUp\" WHERE \"RECORDNO\" = 1");
        ASSERT_TRUE(s.valid()) << conn.lastError();
        EXPECT_EQ(s.step(), SQLITE_ROW);
    }
}

// Deletes total 22, which a seeding would put back, and runs the program while another connection
// holds the write lock. The gap shows afterwards whether anything was written.
TEST(Seed, ProgramStopsAtBooksItCannotReadAndWritesNothing)
{
    testing_support::TestWorld tw;
    ASSERT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
    {
        // A record the program would add again, could it read the books.
        data::Context ctx(tw.world());
        ASSERT_TRUE(fetchNo(ctx.Access.TotalInv, 22));
        ASSERT_EQ(ctx.Access.TotalInv.tryDeleteRecord(), Level::Benign);
    }
    QString err;
    {
        // The lock lasts to the end of this block. The error text is declared outside because it
        // is examined after the lock is released, when the tables can be read again.
        testing_support::HeldWrite other(tw.dataPath("Corvanta.rkd"));
        // Without the lock the program would simply succeed and add record 22, so the test would
        // prove nothing.
        ASSERT_TRUE(other.held());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CORVANTA_HOME", tw.world().workingFolder());
        env.insert("CORVANTA_DATA", tw.world().dataFolder());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(data::Library::openProgram(), {});
        ASSERT_TRUE(p.waitForFinished(120000));
        err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    }
    EXPECT_TRUE(err.contains(tw.world().dataFolder())) << err.toStdString();
    EXPECT_TRUE(err.contains("another station holds the data")) << err.toStdString();
    data::Context ctx(tw.world());
    // fetchNo also returns false when the table cannot be opened. The count below rules that out:
    // 22 seeded less 1 deleted leaves 21.
    EXPECT_FALSE(fetchNo(ctx.Access.TotalInv, 22)) << "nothing was added to books it could not read";
    EXPECT_EQ(ctx.Access.TotalInv.records(), 21);
}
