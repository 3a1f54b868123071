/*
 * Brings old books to the present layout and fills in what their records lack. prepare() claims
 * the books, marks them, upgrades and opens the files and makes the totals anew; fixes() then
 * gives a process for each listed file that has records. A process walks its view, hands each
 * record to take() and commits in batches. finish() writes the counts, clears the mark and
 * releases the claim. The order matters, because the fixes add their records to the totals
 * prepare() made. Problems gather in failures_, and a single entry there keeps the mark for
 * another run.
 */
#include "data/convert/Conversion.h"

#include "data/Library.h"
#include "data/RunMarks.h"
#include "data/seed/Seed.h"
#include "platform/files/View.h"
#include "platform/upgrade/Upgrade.h"
#include "platform/world/KillPoint.h"
#include "platform/world/World.h"
#include "data/rules/CheckBookEntries.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/VendorBalance.h"

#include <QSysInfo>

#include <algorithm>
#include <array>

namespace data {

namespace {

// Opened, and so brought to their layout, in this order; Referer, the tags,
// Merge and the scratch table are not.
const char* const Opened[] = {"SetUp",    "SetRep",      "Account",  "Category", "ChckBook",       "Credit",
                              "Crscription", "Customer", "Description", "Finance", "ImpExp",      "Invoice",
                              "Memos",    "PurDescription", "PurOrder", "Salesman", "SCategory",    "SerialNo",
                              "Special",  "Stock",       "Ststrend", "VenFin",   "Vendor",         "Shipping",
                              "TotalInv"};
const char* const Tags[] = {"TagFilePos_", "TagFile_", "TagSet_"};

using Kind = Conversion::Fix::Kind;
// fixes() builds its processes in this order.
const Kind Order[] = {Kind::BusinessExpenses, Kind::CheckBook, Kind::Customer,      Kind::Credit,
                      Kind::Description,      Kind::Inventory, Kind::Invoice,       Kind::Vendor,
                      Kind::PurchaseOrder};

struct FixText {
    const char* name;
    const char* userText;
};
// The last kind leaves the switch and is answered by the return below it, so every path gives a
// value; table(), buffer() and order() are built the same way.
FixText fixText(Kind k)
{
    switch (k) {
    case Kind::BusinessExpenses:
        return {"FixBusinessExpenses", "Converting BusinessExpenses Records"};
    case Kind::CheckBook:
        return {"FixCheckBook", "Converting CheckBook Records"};
    case Kind::Customer:
        return {"FixCustomer", "Converting Customer Records"};
    case Kind::Credit:
        return {"FixCredit", "Converting Credit Records"};
    case Kind::Description:
        return {"FixDescription", "Converting Description Records"};
    case Kind::Inventory:
        return {"FixInventory", "Converting Inventory Records"};
    case Kind::Invoice:
        return {"FixInvoice", "Converting Invoice Records"};
    case Kind::Vendor:
        return {"FixVendor", "Converting Vendor Records"};
    case Kind::PurchaseOrder:
        break;
    }
    return {"FixPurchaseOrder", "Converting Purchase Order Records"};
}

// Reads the error the manager holds at the moment, so it has to be called before the next
// operation on that file.
QString fileError(files::FileManager& fm)
{
    files::FileError e{fm.status(), fm.table().label(), fm.errorKey(), fm.errorDetail(), false};
    return QString::fromStdString(files::errorText(e));
}

// Tells whether it changed the field, so that a record already right is not written again.
template <class T> bool setIfDifferent(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The value is turned into the field's own type before comparing. Both sides are then in stored
// form, and a text which that type alters does not count as a change on each run.
template <class T> bool setText(T& field, const std::string& value)
{
    if (field.str() == T(value).str())
        return false;
    field = value;
    return true;
}

// The company's six price labels into a record's.
void companyLabels(const SetUp& set, const std::array<files::Text<10>*, 6>& to)
{
    // Copies empty labels as well, so callers look at the first label afterwards to learn whether
    // the company had any to give.
    const files::Text<10>* from[] = {&set.PRICE1, &set.PRICE2, &set.PRICE3, &set.PRICE4, &set.PRICE5, &set.PRICE6};
    for (std::size_t i = 0; i < to.size(); ++i)
        *to[i] = *from[i];
}

} // namespace

// The stations and the exclusive claim work on own_, a connection apart from the context's.
// Members are initialised in the order the class declares them, so own_ has to come before
// stations_, and stations_ before exclusive_, which is given both; the clock too is copied for
// stations_ before it is moved from.
Conversion::Conversion(platform::World& world, ExclusiveWork::Wait wait, Stations::Clock clock)
    : world_(world), own_(std::make_unique<files::Connection>(world)), stations_(std::make_unique<Stations>(*own_, clock)),
      exclusive_(std::make_unique<ExclusiveWork>(
          *own_, *stations_, QStringLiteral("the conversion program on %1").arg(QSysInfo::machineHostName()),
          std::move(clock), std::move(wait))),
      ctx_(std::make_unique<Context>(world))
{
    // What fails is collected and told once, in the final message.
    ctx_->setErrors(nullptr);
}

Conversion::~Conversion()
{
    // The context goes while the exclusive claim still stands. The claim goes next, because it was
    // given the connection and the stations that are destroyed after it.
    ctx_.reset();
    exclusive_.reset();
}

void Conversion::beat()
{
    exclusive_->beat();
}

bool Conversion::prepare()
{
    // False means the run cannot go on. Once the files are open and the second mark is written, a
    // problem with totals, settings or shipping methods is only collected: the fixes may still
    // run, but finish() will not clear the mark.
    files::Connection& conn = ctx_->connection();
    if (!conn.handle(files::Store::Data)) {
        failures_ << QStringLiteral("The data files (%1) could not be opened: %2")
                         .arg(conn.path(files::Store::Data), QString::fromStdString(conn.lastError()));
        return false;
    }
    switch (exclusive_->claim()) {
    case ExclusiveWork::Outcome::Taken:
        break;
    case ExclusiveWork::Outcome::Refused:
        // A refusal differs from a failure only in this flag, which makes message() give the
        // reason without saying that the conversion is incomplete. The text itself is added below
        // for both.
        refused_ = true;
        [[fallthrough]];
    case ExclusiveWork::Outcome::Failed:
        failures_ << exclusive_->refusal();
        return false;
    }
    // From here the books are half converted until finish(): a run killed
    // meanwhile is found by the next start. The run is safe to make again
    // from the start: the totals are made anew and every fix sets, never adds
    // to, what it fills; what the first run found of the old files (no
    // shipping methods, an old setup layout) its mark keeps for the next.
    const QString run = QString::fromLatin1(runs::Conversion);
    const std::optional<RunMark> earlier = unfinishedRun(conn, run);
    // The mark's params are words joined by semicolons: with "shipping;setup" both questions are
    // answered yes, and with no earlier mark both are answered no.
    auto found = [&](const char* what) { return earlier && earlier->params.split(';').contains(QLatin1String(what)); };
    // Has to be asked before the upgrade and the opening below. Shipping is among the files opened
    // there, so afterwards its stored version would no longer tell that it had been missing.
    const bool shippingMissing = conn.storedVersion(Shipping::table()) == 0 || found("shipping");
    // Writes the whole mark anew each time it is called. Missing shipping methods and an old setup
    // give "shipping;setup"; neither gives an empty text.
    auto mark = [&](bool setUpOld) {
        QStringList params;
        if (shippingMissing)
            params << QStringLiteral("shipping");
        if (setUpOld)
            params << QStringLiteral("setup");
        QString why;
        if (markRun(conn, RunMark{run, params.join(';'), 0, {}}, &why))
            return true;
        failures_ << QStringLiteral("The data files could not be marked for the conversion: %1").arg(why);
        return false;
    };
    // Whether this run finds an old setup is known only after the upgrade, so the first mark can
    // carry no more than what an earlier run found.
    if (!mark(found("setup")))
        return false;

    // Tags and saved tag sets belong to the old files' records: dropped.
    for (const char* label : Tags) {
        files::FileManager* fm = ctx_->accessOf(label);
        if (conn.storedVersion(fm->table()) != 0 && conn.exec(files::Store::Data, "DELETE FROM " + fm->table().sqlName()) != SQLITE_OK)
            failures_ << QStringLiteral("The tags in %1 could not be removed: %2")
                             .arg(QString::fromStdString(fm->table().diskName()), QString::fromStdString(conn.lastError()));
    }
    if (QString why; !removeScratchDatabase(world_, &why))
        failures_ << why;

    registerWithUpgradeKit(world_, {"Referer", "TempFile"});
    const upgrade::Result up = upgrade::ds_UpGradeFileEx(conn);
    if (up.status != files::Status::Ok) {
        failures_ << QStringLiteral("The data files could not be brought up to date: %1|Nothing was changed; a copy "
                                    "was kept in %2")
                         .arg(QString::fromStdString(up.error), up.snapshot);
        // Nothing was changed by this run: books no run began are not marked as half converted.
        if (!earlier)
            clearRun(conn, run, nullptr);
        return false;
    }
    beat();
    for (const char* label : Opened) {
        files::FileManager* fm = ctx_->accessOf(label);
        if (upgrade::ds_FileOpen(*fm) != files::Level::Benign) {
            failures_ << QStringLiteral("File %1 could not be opened.  Error: %2.")
                             .arg(QString::fromStdString(fm->table().diskName()), fileError(*fm));
            return false;
        }
    }
    // On a second run the setup file may already be upgraded and so be absent from the list; the
    // earlier mark is then the only sign that its settings still need converting.
    const bool setUpUpgraded =
        std::find(up.upgraded.begin(), up.upgraded.end(), SetUp::table().label()) != up.upgraded.end() || found("setup");
    // Written before the settings are touched, so a run killed from here on leaves the next one
    // the knowledge that the setup was old.
    if (!mark(setUpUpgraded))
        return false;
    QString why;
    if (freshTotals(*ctx_, &why) != files::Status::Ok)
        failures_ << why;
    if (convertSettings(*ctx_, setUpUpgraded, &why) != files::Status::Ok)
        failures_ << why;
    // Methods are seeded only where the file was missing, which leaves the ones a company already
    // keeps alone.
    if (shippingMissing && seedShippingMethods(*ctx_, &why) != files::Status::Ok)
        failures_ << why;
    // From now on finish() writes the counts and may clear the mark; before this it only releases
    // the claim.
    prepared_ = true;
    return true;
}

std::vector<std::unique_ptr<Conversion::Fix>> Conversion::fixes()
{
    std::vector<std::unique_ptr<Fix>> out;
    for (Kind k : Order) {
        // The fix is built first because its constructor counts the file's records; one with
        // nothing to do is dropped again.
        auto f = std::make_unique<Fix>(*this, k);
        if (f->records() > 0)
            out.push_back(std::move(f));
    }
    return out;
}

void Conversion::finish()
{
    if (!prepared_) {
        exclusive_->release();
        return;
    }
    // Each counted category holds its file's count, whatever the processes did.
    using rules::CountedFile;
    // The counts are written in one transaction. After the first failure ok skips the remaining
    // files and the commit.
    files::Transaction t(ctx_->connection());
    bool ok = t.ok();
    for (CountedFile f : {CountedFile::Invoice, CountedFile::Credit, CountedFile::Account, CountedFile::Customer,
                          CountedFile::Vendor, CountedFile::Stock, CountedFile::PurOrder})
        ok = ok && bool(rules::RunningTotals(*ctx_).count(f));
    if (!ok || t.commit() != files::Status::Ok)
        failures_ << QStringLiteral("The record counts of the running totals could not be written: %1")
                         .arg(QString::fromStdString(ctx_->connection().lastError()));
    // Only a whole run clears its mark: a cancelled or failed one is to be made again.
    QString why;
    // Whatever has been collected since prepare() keeps the mark, and a mark that cannot be
    // cleared becomes a failure of its own.
    if (failures_.isEmpty() && !clearRun(ctx_->connection(), QString::fromLatin1(runs::Conversion), &why))
        failures_ << QStringLiteral("The conversion's mark could not be cleared: %1").arg(why);
    // The claim is given up last, after the mark has been dealt with, so that other stations are
    // kept out until then.
    exclusive_->release();
}

QString Conversion::message() const
{
    if (completed())
        return QStringLiteral("Your Data Files have been Converted.");
    // The claim is the first step that can refuse, before the books are marked or changed, so the
    // reason alone is enough.
    if (refused_)
        return failures_.join('\n');
    return QStringLiteral("The data files were not completely converted.|") + failures_.join('\n');
}

// --- the fix processes -------------------------------------------------------

Conversion::Fix::Fix(Conversion& run, Kind kind) : run_(run), kind_(kind)
{
    Context& ctx = run_.context();
    // Counted once at the start; both the progress and the number of records left over are
    // measured against it.
    total_ = file().records();
    view_ = std::make_unique<files::View>(ctx.connection(), table(), order());
    process::Texts texts;
    texts.title = QStringLiteral("Processing Records");
    texts.userText = QString::fromLatin1(fixText(kind).userText);
    process_ = std::make_unique<process::RecordProcess>(texts);
    process_->setSlice(200, 10);
    // taken_ rises before take() runs, so the first record sees 1, which take() uses to load the
    // setup. inBatch_ rises only after success: if the fifth record of a batch fails, taken_ has
    // counted it and inBatch_ stays at 4.
    process_->item = process::overView(*view_, buffer(), [this] {
        ++taken_;
        if (!take())
            return process::RecordProcess::Step::Stop;
        ++inBatch_;
        return process::RecordProcess::Step::More;
    });
    // 50 records taken of 200 give 25. The cap holds the share at 100 should the view bring more
    // records than were counted, and an empty file gives 100 instead of a division by zero.
    process_->share = [this] { return total_ > 0 ? int(std::min<std::int64_t>(100, taken_ * 100 / total_)) : 100; };
    // Each batch is one transaction. The beat is sent here so that a long fix goes on showing the
    // other stations that this one is alive.
    process_->beginBatch = [this] {
        run_.beat();
        inBatch_ = 0;
        batch_.emplace(run_.context().connection());
        if (!batch_->ok()) {
            why_ = QString::fromStdString(run_.context().connection().lastError());
            batch_.reset();
            return false;
        }
        return true;
    };
    // Records count as converted only once their batch is committed. With 200 committed and a
    // batch of 30 that fails to commit, committed_ stays at 200.
    process_->endBatch = [this] {
        const files::Status st = batch_ ? batch_->commit() : files::Status::Ok;
        batch_.reset();
        if (st != files::Status::Ok) {
            why_ = QStringLiteral("An error (%1) was experienced when making changes to the %2 file.")
                       .arg(QString::fromStdString(run_.context().connection().lastError()),
                            QString::fromStdString(table().diskName()));
            return false;
        }
        committed_ += inBatch_;
        inBatch_ = 0;
        return true;
    };
}

Conversion::Fix::~Fix() = default;

QString Conversion::Fix::name() const
{
    return QString::fromLatin1(fixText(kind_).name);
}

void Conversion::Fix::settle()
{
    // A fix that ran to its end without an error adds nothing to the run's failures.
    if (process_->completed() && why_.isEmpty())
        return;
    // Taken from the committed records, not the ones read: 400 committed of 500 gives "100 of 500
    // records were not converted."
    const QString left = QStringLiteral("%1 of %2 records were not converted.").arg(total_ - committed_).arg(total_);
    // With neither an error text nor a failed read, the only thing left that can have ended the
    // process early is a cancel.
    if (why_.isEmpty() && !readFailed_)
        run_.failed(QStringLiteral("%1 was cancelled: %2").arg(name(), left));
    else
        run_.failed(QStringLiteral("%1 failed: %2 %3").arg(name(), why_, left));
}

const files::TableDesc& Conversion::Fix::table() const
{
    switch (kind_) {
    case Kind::BusinessExpenses:
        return Account::table();
    case Kind::CheckBook:
        return ChckBook::table();
    case Kind::Customer:
        return Customer::table();
    case Kind::Credit:
        return Credit::table();
    case Kind::Description:
        return Description::table();
    case Kind::Inventory:
        return Stock::table();
    case Kind::Invoice:
        return Invoice::table();
    case Kind::Vendor:
        return Vendor::table();
    case Kind::PurchaseOrder:
        break;
    }
    return PurOrder::table();
}

files::FileManager& Conversion::Fix::file()
{
    // Table, manager and buffer() must belong to the same kind, because the view fills the buffer
    // and writeBack() stores it through this manager.
    return *run_.context().accessOf(table().label());
}

files::Record& Conversion::Fix::buffer()
{
    Context& c = run_.context();
    // These are the context's shared buffers, so the rules called from take() work on the same
    // record the view has just read.
    switch (kind_) {
    case Kind::BusinessExpenses:
        return c.ACC;
    case Kind::CheckBook:
        return c.CHE;
    case Kind::Customer:
        return c.CUS;
    case Kind::Credit:
        return c.CRE;
    case Kind::Description:
        return c.DEC;
    case Kind::Inventory:
        return c.STO;
    case Kind::Invoice:
        return c.INV;
    case Kind::Vendor:
        return c.VEN;
    case Kind::PurchaseOrder:
        break;
    }
    return c.PUR;
}

// The order each file is read in; the item lines and the stock in the file's own.
const files::KeyDesc* Conversion::Fix::order() const
{
    switch (kind_) {
    case Kind::BusinessExpenses:
        return &Account::RecordNo_Key.get();
    case Kind::CheckBook:
        return &ChckBook::RecordNo_Key.get();
    case Kind::Customer:
        return &Customer::CustomerNo_Key.get();
    case Kind::Credit:
        return &Credit::Customer_Key.get();
    case Kind::Description:
    case Kind::Inventory:
        return nullptr;
    case Kind::Invoice:
        return &Invoice::InvoiceNo_Key.get();
    case Kind::Vendor:
        return &Vendor::Vendor_Key.get();
    case Kind::PurchaseOrder:
        break;
    }
    return &PurOrder::POrderNo_Key.get();
}

bool Conversion::Fix::writeBack(bool changed)
{
    // An unchanged record counts as success without a write. A failed update puts its reason in
    // why_, and the false stops the process.
    if (!changed || file().tryUpdate() == files::Level::Benign)
        return true;
    why_ = QStringLiteral("An error (%1) was experienced when making changes to the %2 file.")
               .arg(fileError(file()), QString::fromStdString(table().diskName()));
    return false;
}

bool Conversion::Fix::take()
{
    platform::killPoint("convert.record");
    Context& c = run_.context();
    // Only these three kinds copy from the setup. If it cannot be read setup_ is left as it was,
    // and the run goes on.
    if (taken_ == 1 && (kind_ == Kind::Customer || kind_ == Kind::Description || kind_ == Kind::Inventory)) {
        // The company's setup once, before the first record; the buffer of the record in hand stays.
        c.SET = SetUp{};
        c.SET.RECORDNO = 1;
        if (c.Access.SetUp.tryFetch(SetUp::RecordNo_Key) == files::Level::Benign)
            setup_ = c.SET;
    }
    // Turns a posting's result into take()'s answer. The error comes from the file the result
    // names, or from the connection when it names none.
    auto added = [this](const files::PostResult& r) {
        if (r)
            return true;
        why_ = QStringLiteral("The running totals could not be written: %1")
                   .arg(r.file ? fileError(*r.file) : QString::fromStdString(run_.context().connection().lastError()));
        return false;
    };
    rules::RunningTotals totals(c);
    switch (kind_) {
    case Kind::Invoice:
        return takeInvoice();
    case Kind::Customer:
        return takeCustomer();
    case Kind::Vendor:
        return takeVendor();
    // Credits, orders, expenses and check book entries are only added to the totals; their own
    // records are not written. Adding is right even when the run is repeated, because prepare()
    // makes the totals anew before any fix starts.
    case Kind::Credit:
        return added(totals.add(rules::creditEntry(c.CRE)));
    case Kind::PurchaseOrder:
        return added(totals.add(rules::orderEntry(c.PUR)));
    case Kind::BusinessExpenses:
        return added(totals.add(rules::expenseEntry(c.ACC)));
    case Kind::CheckBook: {
        // There is no earlier entry to take out, hence the null, and the copy keeps the entry
        // steady should the context's buffer be used during the call.
        const ChckBook entry = c.CHE;
        return added(rules::CheckBookEntries(c).moveTotals(nullptr, &entry));
    }
    case Kind::Description: {
        Description& d = c.DEC;
        // A first label that is filled counts for all six, so labels set before, by hand or by an
        // earlier run, are kept.
        if (!d.PRICELABEL1.str().empty())
            return true;
        companyLabels(setup_, {&d.PRICELABEL1, &d.PRICELABEL2, &d.PRICELABEL3, &d.PRICELABEL4, &d.PRICELABEL5,
                               &d.PRICELABEL6});
        // When the company has no first label either, the record would gain nothing and is not
        // written.
        return writeBack(!d.PRICELABEL1.str().empty());
    }
    case Kind::Inventory: {
        Stock& s = c.STO;
        bool changed = false;
        if (s.Price1.str().empty()) {
            companyLabels(setup_, {&s.Price1, &s.Price2, &s.Price3, &s.Price4, &s.Price5, &s.Price6});
            changed = !s.Price1.str().empty();
        }
        // A stock record with LabelPrice 0 and Retail 12.50 gets 12.50. With both at 0 there is
        // nothing to copy, and a LabelPrice already set is kept.
        if (s.LabelPrice == 0 && s.Retail != 0) {
            s.LabelPrice = s.Retail;
            changed = true;
        }
        return writeBack(changed);
    }
    }
    return true;
}

bool Conversion::Fix::takeInvoice()
{
    Context& c = run_.context();
    Invoice& inv = c.INV;
    bool changed = false;
    // The first name decides for all three, so an invoice with any first term name keeps its
    // second and third as they are, even when empty.
    if (inv.TERMNAME1.str().empty()) {
        inv.TERMNAME1 = "30 Days";
        inv.TERMNAME2 = "60 Days";
        inv.TERMNAME3 = "90 Days";
        changed = true;
    }
    // With no discount of either sort, the percent form is chosen and the total becomes the retail
    // sum: RETAIL 100 and TOTALDISCOUNT 0 give 100. The flag set here keeps a repeated run from
    // entering again.
    if (inv.USEPERCENTDISCOUNT == 0 && inv.CUSTOMERDISCOUNT == 0) {
        inv.USEPERCENTDISCOUNT = 1;
        if (inv.TOTALDISCOUNT == 0)
            inv.TOTALDISCOUNT = inv.RETAIL;
        changed = true;
    }
    // The customer's currency; an invoice whose customer is gone keeps its own.
    if (!inv.CustomerNo.str().empty()) {
        // The customer buffer is free to use, because this fix's view reads into the invoice
        // buffer. It is emptied first so that only the number is set for the fetch.
        c.CUS = Customer{};
        c.CUS.CustomerNo = inv.CustomerNo;
        if (c.Access.Customer.tryFetch(Customer::CustomerNo_Key) == files::Level::Benign) {
            // The setter stands before a single |, so it runs even when changed is already true;
            // with changed || in front, the later fields would be skipped after the first change.
            changed = setText(inv.DISPLAYCURRENCYTYPE, c.CUS.DisplayCurrencyType.str()) | changed;
            changed = setText(inv.CURRENCYSYMBOL, c.CUS.CurrencySymbol.str()) | changed;
            changed = setIfDifferent(inv.CURRENCYLOCATION, c.CUS.CurrencyLocation) | changed;
        } else if (c.Access.Customer.status() != files::Status::RecordNotFound) {
            // A missing customer is accepted, but any other read error stops the fix: the
            // invoice's currency would be left unsettled without anyone being told.
            why_ = QStringLiteral("The customer of invoice %1 could not be read: %2")
                       .arg(std::int64_t(inv.InvoiceNo))
                       .arg(fileError(c.Access.Customer));
            return false;
        }
    }
    if (!writeBack(changed))
        return false;
    // The totals take the invoice as it is stored now, so taking it out later takes out what went in.
    if (const files::PostResult r = rules::RunningTotals(c).add(rules::invoiceEntry(inv)); !r) {
        why_ = QStringLiteral("The running totals could not be written: %1")
                   .arg(r.file ? fileError(*r.file) : QString::fromStdString(c.connection().lastError()));
        return false;
    }
    return true;
}

bool Conversion::Fix::takeCustomer()
{
    Context& c = run_.context();
    // The number is copied out first, because recompute() is given the same context the customer
    // buffer lives in.
    const std::string no = c.CUS.CustomerNo.str();
    const rules::BalanceResult r =
        rules::CustomerBalance(c).recompute(no, rules::CustomerBalance::FinanceMark::Activity);
    if (!r) {
        why_ = QStringLiteral("The balance of customer %1 could not be written: %2")
                   .arg(QString::fromStdString(no), r.file ? fileError(*r.file) : QString());
        return false;
    }
    Customer& cus = c.CUS;
    bool changed = false;
    // An empty currency type marks a customer with no currency of its own. All five fields are set
    // together, so that symbol, type and location agree, and a rate of 1.0 leaves amounts as they
    // are.
    if (cus.DisplayCurrencyType.str().empty()) {
        cus.CurrencySymbol = setup_.CURRENCYSYMBOL;
        cus.DisplayCurrencySymbolOther = setup_.DISPLAYCURRENCYSYMBOLOTHER;
        cus.DisplayCurrencyType = setup_.DISPLAYCURRENCYTYPE;
        cus.CurrencyRate = 1.0;
        cus.CurrencyLocation = setup_.CURRENCYLOCATION;
        changed = true;
    }
    if (cus.DefaultPriceLabel.str().empty()) {
        cus.DefaultPriceLabel = "NONE";
        changed = true;
    }
    const std::string last = cus.LName.str();
    const std::string first = cus.FName.str();
    // LName "A" and FName "B" give "A, B", and one name alone stands without a comma. With both
    // empty, Customer_ keeps what it holds.
    if (!last.empty() || !first.empty())
        changed = setText(cus.Customer_, last.empty() ? first : first.empty() ? last : last + ", " + first) | changed;
    return writeBack(changed);
}

bool Conversion::Fix::takeVendor()
{
    Context& c = run_.context();
    Vendor& ven = c.VEN;
    // The ledger is checked before the record is touched, so a failed read cannot put a wrong
    // balance on the vendor.
    const rules::VendorLedger l = rules::vendorLedger(c, ven.Vendor_.str());
    if (l.status != files::Status::Ok) {
        why_ = QStringLiteral("The finance records of vendor %1 could not be read: %2")
                   .arg(ven.Vendor_.qstr(), QString::fromStdString(files::errorTitle(l.status)));
        return false;
    }
    // The sum is cast to the field's own type before comparing, so both sides have the same
    // precision. It replaces the old balance and is not added to it, which lets the fix run twice
    // with the same result.
    bool changed = setIfDifferent(ven.Balance, decltype(ven.Balance)(l.balance));
    changed = setIfDifferent(ven.FinancePresent, files::UInt8(l.financePresent() ? 1 : 0)) | changed;
    return writeBack(changed);
}

} // namespace data
