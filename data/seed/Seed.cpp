/*
 * Prepares a data folder for use: opens the tables, puts in the starting settings, shipping
 * methods and running totals, and fills the gaps in settings records that come from converted
 * files. A record is written by setting its key in the Context's shared buffer, looking it up
 * through the table's file manager, and then adding or updating from that same buffer, inside one
 * transaction per table. Failures gather in an Outcome passed down through the helpers, and the
 * public functions that take a Context or create the folder return its first status and its joined
 * texts. Seeding depends on the tables having been opened first.
 */
#include "data/seed/Seed.h"

#include "data/Context.h"
#include "platform/world/World.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace data {

namespace {

// Opened through their relation managers, which bring every related table along.
const char* const RelatedOpens[] = {"Account", "Category", "ChckBook", "Credit",   "ImpExp",
                                    "Memos",   "SetRep",   "SetUp",    "Shipping", "TotalInv"};
// Opened by themselves.
const char* const PlainOpens[] = {"Crscription",    "Customer", "Description", "Finance",   "Invoice",
                                  "PurDescription", "PurOrder", "Salesman",    "SCategory", "SerialNo",
                                  "Special",        "Stock",    "Ststrend",    "Vendor",    "VenFin"};

// In the order they are numbered.
const char* const ShippingMethods[] = {"Airmail",    "Customer",         "Datapost", "Fedx",    "Insured",
                                       "Royal Mail", "Special Delivery", "UPS Air",  "UPS Grd", "USPS"};

// One record per running-total category.
constexpr int RunningTotals = 22;

// The run's failures; the first one's status is the run's result.
struct Outcome {
    // Stays at the first failure's status while errors goes on collecting, so the returned code
    // and the first line of the text describe the same failure.
    files::Status status = files::Status::Ok;
    QStringList errors;

    void fail(files::Status st, const QString& text)
    {
        // A failure may arrive with status Ok, when the source reported trouble but set no code.
        // It is stored as FileSystem, since otherwise failed() would stay false and the run would
        // count as a success. With DupKey first and NoFile second, status remains DupKey.
        if (status == files::Status::Ok)
            status = st == files::Status::Ok ? files::Status::FileSystem : st;
        errors << text;
    }
    bool failed() const { return status != files::Status::Ok; }
};

// Prepares a detail text for a message that adds its own full stop. Trimming comes first so that a
// trailing blank cannot hide the stop: "Disk full.. " becomes "Disk full".
QString withoutFullStop(QString s)
{
    s = s.trimmed();
    while (s.endsWith('.'))
        s.chop(1);
    return s;
}

void openFailed(Outcome& out, files::FileManager& fm, const QString& database)
{
    // The specific detail is preferred; the general title for the status stands in when the
    // manager has none, so the message does not end in an empty reason.
    const QString detail =
        QString::fromStdString(fm.errorDetail().empty() ? files::errorTitle(fm.status()) : fm.errorDetail());
    out.fail(fm.status(), QStringLiteral("File %1 could not be opened.  Error: %2. (%3)")
                              .arg(QString::fromStdString(fm.table().diskName()), withoutFullStop(detail), database));
}

// Failed is kept apart from No because callers add a record on No. A record that merely could not
// be read must not be taken for a missing one.
enum class Found { Yes, No, Failed };

// Looks the buffer's key up; a missing record is no failure.
Found lookup(Outcome& out, files::FileManager& fm, const files::KeyDesc& key, const QString& what)
{
    // The caller must have set the key fields in the manager's buffer beforehand. On Yes the
    // buffer holds the stored record, so it has to be reset before it is used for another one.
    if (fm.tryFetch(key) == files::Level::Benign)
        return Found::Yes;
    if (fm.status() == files::Status::RecordNotFound)
        return Found::No;
    // The failure is recorded here, so callers seeing Failed only have to stop or move on, without
    // reporting it again.
    out.fail(fm.status(),
             QStringLiteral("%1 of %2 could not be read: %3")
                 .arg(what, QString::fromStdString(fm.table().diskName()), QString::fromStdString(fm.errorDetail())));
    return Found::Failed;
}

// Adds the buffer as a new record. A duplicate means the value is there
// already (under another number, or added meanwhile): it is left as it is.
void add(Outcome& out, files::FileManager& fm, const QString& what)
{
    if (fm.tryInsert() == files::Level::Benign || fm.status() == files::Status::DupKey)
        return;
    files::FileError e{fm.status(), fm.table().label(), fm.errorKey(), fm.errorDetail(), false};
    out.fail(fm.status(), QStringLiteral("%1 of %2 could not be added: %3")
                              .arg(what, QString::fromStdString(fm.table().diskName()),
                                   QString::fromStdString(files::errorText(e))));
}

// One table's seeding is one transaction, so that a second station running
// the first run at the same time finds either none of it or all of it.
template <class Body>
void inTransaction(Outcome& out, files::Connection& conn, const files::TableDesc& table, Body body)
{
    // If the transaction cannot start, the body is not run at all and nothing is written outside a
    // transaction.
    files::Transaction t(conn);
    if (!t.ok()) {
        out.fail(t.status(),
                 QStringLiteral("%1 could not be written: %2")
                     .arg(QString::fromStdString(table.diskName()), QString::fromStdString(conn.lastError())));
        return;
    }
    // The body reports through out and returns nothing. A return inside it leaves only the body,
    // so the commit below still runs, also after a failed record.
    body();
    // What was added stays even when another record of the table failed.
    if (files::Status st = t.commit(); st != files::Status::Ok)
        out.fail(st, QStringLiteral("%1 could not be written: %2")
                         .arg(QString::fromStdString(table.diskName()), QString::fromStdString(conn.lastError())));
}

// Sets only the fields named here; the others keep what the record already holds, so callers pass
// a fresh one. COMPANYNAME is read as well as kept, and has to be in place before the call.
void fillSetUp(SetUp& s)
{
    s.RECORDNO = 1;
    s.TOOLTIPOFF = 1;
    s.DISPLAYDATENAME = "mm/dd/yyyy";
    s.DISPLAYCURRENCYTYPE = "x,xxx.xx";
    s.DISPLAYCURRENCYSYMBOLOTHER = "$ - Dollar";
    s.PRICE1 = "Price 1";
    s.PRICE2 = "Price 2";
    s.PRICE3 = "Price 3";
    s.PRICE4 = "Price 4";
    s.PRICE5 = "Price 5";
    s.PRICE6 = "Price 6";
    s.SHIPPING = 4;
    s.ShippingMethod = "UPS GRD";
    s.AUTOTAXITEM = 1;
    s.TAXABLE = 1;
    s.DisplayTaxType = "United States (TAX)";
    s.LABORCHARGESTRING = "LABOR";
    s.LABORGLOBALTEXT = "Time and Labor Charges; See End of Invoice.";
    s.ADDBACKORDERPRICE = 1;
    s.REDLINEINVOICE = 1;
    s.REDLINECUSTOMER = 1;
    s.REDLINEINVENTORY = 1;
    s.REDLINEPURCHASEORDER = 1;
    s.TURNOFFBACKUP = 1;
    s.EMAILREPORTNO = 1;
    s.EMAILDISPLAYBUSINESSADDRESS = 1;
    s.EMAILINVOICESUBJECT = "Invoice Receipt";
    s.EMAILPOSUBJECT = "Purchase Order Request";
    s.EMAILCMSUBJECT = "Credit Memo Receipt";
    // Built from the record's own company name: "North" gives "North Catalog".
    s.EMAILCATALOGESUBJECT = s.COMPANYNAME.str() + " Catalog";
    s.EMAILFINANCESUBJECT = "Finance Statement";
    s.EMAILINVOICEMESSAGE = "Attached is your receipt.  If you have any questions please call us.";
    s.EMAILPOMESSAGE = "Attached is our Purchase Order.  If you have any questions please call us.";
    s.EMAILCMMESSAGE = "Attached is your Credit Memo.  If you have any questions please call us.";
    s.EMAILCATALOGEMESSAGE = "Attached is our new Catalog.  If you have any questions please call us.";
    s.EMAILFINANCEMESSAGE = "Attached is your Finance Statement.  If you have any questions please call us.";
}

// Ties one starting text to its field in each of the two caption sets through member pointers.
// Both pointers require a Text<20> field of SetRep, so a field of another length will not compile
// in the table.
struct Caption {
    files::Text<20> SetRep::*first;
    files::Text<20> SetRep::*second;
    const char* text;
};

// Both caption sets start the same.
const Caption Captions[] = {
    {&SetRep::DATESTRING, &SetRep::DATESTRING1, "Date:"},
    {&SetRep::CUSTOMERNOSTRING, &SetRep::CUSTOMERNOSTRING1, "Cust #:"},
    {&SetRep::SALESIDSTRING, &SetRep::SALESIDSTRING1, "Sales ID#:"},
    {&SetRep::TAXNOSTRING, &SetRep::TAXNOSTRING1, "Tax #:"},
    {&SetRep::QUOTESTRING, &SetRep::QUOTESTRING1, "QUOTE"},
    {&SetRep::PACKINGLISTSTRING, &SetRep::PACKINGLISTSTRING1, "PACKING LIST"},
    {&SetRep::CREDITMEMONOSTRING, &SetRep::CREDITMEMONOSTRING1, "Credit Memo #:"},
    {&SetRep::SUBTOTALSTRING, &SetRep::SUBTOTALSTRING1, "SubTotal:"},
    {&SetRep::DISCSTRING, &SetRep::DISCSTRING1, "Disc:"},
    {&SetRep::DISCTOTALSTRING, &SetRep::DISCTOTALSTRING1, "Disc Total:"},
    {&SetRep::LABORSTRING, &SetRep::LABORSTRING1, "Labor:"},
    {&SetRep::SHIPPINGSTRING, &SetRep::SHIPPINGSTRING1, "Shipping:"},
    {&SetRep::STATETAXSTRING, &SetRep::STATETAXSTRING1, "Tax:"},
    {&SetRep::GSTSTRING, &SetRep::GSTSTRING1, "County:"},
    {&SetRep::CITYTAXSTRING, &SetRep::CITYTAXSTRING1, "City Tax:"},
    {&SetRep::TOTALSTRING, &SetRep::TOTALSTRING1, "Total:"},
    {&SetRep::PAIDSTRING, &SetRep::PAIDSTRING1, "Paid:"},
    {&SetRep::TOTALCREDITSTRING, &SetRep::TOTALCREDITSTRING1, "Total Credit:"},
    {&SetRep::TOTALDUESTRING, &SetRep::TOTALDUESTRING1, "Total Due:"},
    {&SetRep::CREDITMEMOSTRING, &SetRep::CREDITMEMOSTRING1, "CREDIT MEMO"},
    {&SetRep::ITNOSTRING, &SetRep::ITNOSTRING1, "IT#"},
    {&SetRep::STOCKNOSTRING, &SetRep::STOCKNOSTRING1, "STOCK #"},
    {&SetRep::QUANTITYSTRING, &SetRep::QUANTITYSTRING1, "QUANTITY"},
    {&SetRep::UNITSTRING, &SetRep::UNITSTRING1, "UNIT"},
    {&SetRep::LOCATIONSTRING, &SetRep::LOCATIONSTRING1, "LOCATION"},
    {&SetRep::DESCRIPTIONSTRING, &SetRep::DESCRIPTIONSTRING1, "DESCRIPTION"},
    {&SetRep::PRICESTRING, &SetRep::PRICESTRING1, "PRICE"},
    {&SetRep::AMOUNTSTRING, &SetRep::AMOUNTSTRING1, "AMOUNT"},
    {&SetRep::CMGROUP1STRING, &SetRep::CMGROUP1STRING1, "CREDIT TO"},
    {&SetRep::CMGROUP2STRING, &SetRep::CMGROUP2STRING1, "SHIP TO"},
    {&SetRep::ORDERNOSTRING, &SetRep::ORDERNOSTRING1, "Order #:"},
    {&SetRep::INVOICESTRING, &SetRep::INVOICESTRING1, "INVOICE"},
    {&SetRep::INGROUP1STRING, &SetRep::INGROUP1STRING1, "SOLD TO"},
    {&SetRep::INGROUP2STRING, &SetRep::INGROUP2STRING1, "SHIP TO"},
    {&SetRep::ACCOUNTNOSTRING, &SetRep::ACCOUNTNOSTRING1, "Account #:"},
    {&SetRep::PARTNOSTRING, &SetRep::PARTNOSTRING1, "PART #"},
    {&SetRep::POGROUP1STRING, &SetRep::POGROUP1STRING1, "VENDOR"},
    {&SetRep::POGROUP2STRING, &SetRep::POGROUP2STRING1, "CUSTOMER"},
    {&SetRep::PURCHASEORDERSTRING, &SetRep::PURCHASEORDERSTRING1, "PURCHASE ORDER"},
    {&SetRep::PHONESTRING, &SetRep::PHONESTRING1, "Phone:"},
    {&SetRep::ATTNSTRING, &SetRep::ATTNSTRING1, "ATTN:"},
};

// Sets the starting print options, label and paper choices, copy counts and captions.
// convertSetRep uses the same function as its source of defaults, so a changed label, paper, copy
// or logo value here also changes what conversion fills in.
void fillSetRep(SetRep& s)
{
    s.RECORDNO = 1;
    s.PrintPriceA = 1;
    s.PRINTPRICEB = 1;
    s.PRINTPRICEC = 1;
    s.PRINTPRICED = 1;
    s.PRINTPRICEE = 1;
    s.PRINTPRICEF = 1;
    s.DISPLAYTAXNO = 1;
    s.PRINTPREVIEW = 1;
    s.PRINTINVOICE = 1;
    s.REBILLEXACT = 1;
    s.PRINTSHIPPING = 1;
    s.REMOVERETURNADDRESS = 1;
    s.PageNoDisplay = 1;
    s.DISPLAYBACKORDER = 1;
    s.DISPLAYCUSTOMERDISCOUNT = 1;
    s.DISPLAYPAYMENT = 1;
    // The inch sign ends each value; the envelope one is exactly the form's #10 choice.
    s.DisplayLabelType = "Avery 8160 Laser/InkJet - 2.625\"";
    s.DISPLAYLABEL1TYPE = "Avery 8163 Laser/InkJet - 2 x 4\"";
    s.DISPLAYPAPERSIZE = "Letter - 8 1/2 x 11\"";
    s.DisplayEnvelopeSize = "10 - 4 1/8 x 9 1/2\"";
    s.COPIESINVOICE = 1;
    s.COPIESCREDITMEMO = 1;
    s.COPIESPURCHASEORDER = 1;
    s.USERLABELCOPIES = 30;
    s.CUSTOMERLABELCOPIES = 1;
    s.INVENTORYLABELCOPIES = 1;
    s.VENDORLABELCOPIES = 1;
    s.LogoSize = 1;
    s.LABELLINE = "PLEASE PAY FROM THIS INVOICE";
    // Each entry writes its text twice, so the first one puts "Date:" into both DATESTRING and
    // DATESTRING1. A new caption needs only a new table entry, here and in convertSetRep.
    for (const Caption& c : Captions) {
        s.*c.first = c.text;
        s.*c.second = c.text;
    }
    // The business-number caption belongs to the second set only.
    s.ABNSTRING1 = "ABN:";
}

// The single settings records: record 1, written with its defaults only when
// missing; for converted files added blank when missing, then filled and
// written back.
enum class RecordOne { AddWhenMissing, FillStored };
// Rec must be the buffer that fm works on, since the key is set in buffer and then looked up
// through fm. With AddWhenMissing, fill runs on a blank record just before it is added, and a
// stored record is left untouched. With FillStored, fill runs on the stored values and the result
// is written back, so fill itself must decide what to keep.
template <class Rec, class Fill>
void recordOne(Outcome& out, Context& ctx, files::FileManager& fm, Rec& buffer, const files::KeyDesc& key, Fill fill,
               RecordOne how = RecordOne::AddWhenMissing)
{
    inTransaction(out, ctx.connection(), fm.table(), [&] {
        const QString what = QStringLiteral("Record 1");
        // Clears whatever an earlier operation left in the shared buffer, which would otherwise
        // end up in a newly added record.
        buffer = Rec{};
        buffer.RECORDNO = 1;
        const Found found = lookup(out, fm, key, what);
        if (how == RecordOne::AddWhenMissing) {
            if (found == Found::No) {
                fill(buffer);
                add(out, fm, what);
            }
            // Ends this mode in all three cases: found, just added, or unreadable. The last has
            // already been recorded by lookup.
            return;
        }
        // Without this, an unreadable record would go on to be filled from a buffer holding only
        // the key, and the update would write that over the stored settings.
        if (found == Found::Failed)
            return;
        if (found == Found::No) {
            add(out, fm, what);
            // add accepts a duplicate as success, so the stored record may be one another station
            // wrote. Reading it again lets fill work on what is really stored, and stops here if
            // the add did not succeed.
            if (lookup(out, fm, key, what) != Found::Yes)
                return;
        }
        fill(buffer);
        if (fm.tryUpdate() != files::Level::Benign) {
            files::FileError e{fm.status(), fm.table().label(), fm.errorKey(), fm.errorDetail(), false};
            out.fail(fm.status(), QStringLiteral("%1 of %2 could not be written: %3")
                                      .arg(what, QString::fromStdString(fm.table().diskName()),
                                           QString::fromStdString(files::errorText(e))));
        }
    });
}

void seedSetUp(Outcome& out, Context& ctx)
{
    recordOne(out, ctx, ctx.Access.SetUp, ctx.SET, SetUp::RecordNo_Key, fillSetUp);
}

void seedSetRep(Outcome& out, Context& ctx)
{
    recordOne(out, ctx, ctx.Access.SetRep, ctx.SER, SetRep::RecordNo_Key, fillSetRep);
}

// Only a file without method 1 gets the methods, so methods the firm removed
// stay removed; a number already in use keeps its own method.
void seedShipping(Outcome& out, Context& ctx)
{
    files::FileManager& fm = ctx.Access.Shipping;
    inTransaction(out, ctx.connection(), fm.table(), [&] {
        ctx.SHI = Shipping{};
        ctx.SHI.RECORDNO = 1;
        // Both Yes and Failed end the seeding: a found method 1 means the file has its methods,
        // and a failed read has already been recorded.
        if (lookup(out, fm, Shipping::RecordNo_Key, QStringLiteral("Record 1")) != Found::No)
            return;
        int number = 0;
        for (const char* method : ShippingMethods) {
            // The number goes up for every method, including those skipped below, so each method
            // keeps its place in the list: Airmail is 1 and USPS is 10 even if 5 is already taken.
            // Reordering the list would change the numbers given to new files.
            const QString what = QStringLiteral("Record %1").arg(++number);
            // Reset on each pass, because a successful lookup leaves the stored record's fields in
            // the buffer.
            ctx.SHI = Shipping{};
            ctx.SHI.RECORDNO = number;
            // A number in use and a number that could not be read are both passed over; the
            // remaining methods still get their turn.
            if (lookup(out, fm, Shipping::RecordNo_Key, what) != Found::No)
                continue;
            ctx.SHI.SHIPPINGMETHOD = method;
            add(out, fm, what);
        }
    });
}

// Every category must have its record, so each missing one is added, whatever
// the others hold; the ones present keep their figures.
void seedTotals(Outcome& out, Context& ctx)
{
    files::FileManager& fm = ctx.Access.TotalInv;
    inTransaction(out, ctx.connection(), fm.table(), [&] {
        for (int number = 1; number <= RunningTotals; ++number) {
            const QString what = QStringLiteral("Record %1").arg(number);
            ctx.TOT = TotalInv{};
            // The key field is one byte wide, so the cast is exact for 1 to 22, but RunningTotals
            // could not grow beyond 255.
            ctx.TOT.RecordNo = files::UInt8(number);
            // The new record carries only its number, with the other fields as TotalInv
            // initializes them. After a failed read nothing is added, and the loop goes on with
            // the next category.
            if (lookup(out, fm, TotalInv::RecordNo_Key, what) == Found::No)
                add(out, fm, what);
        }
    });
}

// Opens the related groups, then the single tables, then checks the shared ones. It stops at the
// first failure, which leaves out.failed() set; createAndSeed relies on that to decide whether
// seeding may start.
void createTables(Outcome& out, Context& ctx)
{
    const QString database = ctx.connection().path(files::Store::Data);
    for (const char* label : RelatedOpens) {
        // The pointer is used directly, so a label put in RelatedOpens must be one the context has
        // a relation manager for. The same holds for PlainOpens and accessOf below.
        files::RelationManager* rm = ctx.relateOf(label);
        if (rm->open() != files::Level::Benign)
            return openFailed(out, rm->file(), database);
    }
    for (const char* label : PlainOpens) {
        files::FileManager* fm = ctx.accessOf(label);
        if (fm->open() != files::Level::Benign)
            return openFailed(out, *fm, database);
    }
    // A relation does not say when a related table failed to open: check that
    // every shared table is there. The scratch table is the station's own.
    for (const files::TableDesc* t : allTables()) {
        if (t->store() != files::Store::Data)
            continue;
        files::FileManager* fm = ctx.accessOf(t->label());
        if (fm->useFile() != files::Level::Benign)
            return openFailed(out, *fm, database);
    }
}

// Turns the yes-or-no result into an Outcome entry. The status is AccessDenied whatever the cause;
// the text carries the actual reason.
void removeScratch(Outcome& out, const platform::World& world)
{
    if (QString why; !removeScratchDatabase(world, &why))
        out.fail(files::Status::AccessDenied, why);
}

// Keeps a value the firm has entered and fills only an empty one: PRICE1 holding "Retail" stays,
// an empty PRICE1 becomes "Price 1".
template <class T> void ifBlank(T& field, const T& value)
{
    if (field.str().empty())
        field = value;
}

// Zero is taken as not set. A stored copy count of 3 stays 3, while 0 becomes the default, so this
// suits only fields where zero is not a choice worth keeping.
template <class T> void ifZero(T& field, T value)
{
    if (field == 0)
        field = value;
}

// The caller may pass no error string. When one is given it is overwritten in any case, and is
// empty after a run without failures; several failures come one to a line.
files::Status outcomeOf(const Outcome& out, QString* error)
{
    if (error)
        *error = out.errors.join('\n');
    return out.status;
}

} // namespace

// Returns true when no removal failed, which includes the case where none of the files existed.
// The error string is optional and is cleared on success.
bool removeScratchDatabase(const platform::World& world, QString* error)
{
    // Its journal goes with it, or SQLite would replay it.
    const QString base = world.workPath(QStringLiteral("TempFile.rkd"));
    QStringList failed;
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // Tries each of the four names even after one has failed, so the caller learns of every
        // file that is stuck. A file that does not exist is no failure.
        QFile f(base + suffix);
        if (f.exists() && !f.remove())
            failed << QStringLiteral("The scratch file %1 could not be removed: %2").arg(f.fileName(), f.errorString());
    }
    if (error)
        *error = failed.join('\n');
    return failed.isEmpty();
}

// Changes the record in memory only; recordOne does the reading and writing. Apart from the record
// number, numeric fields are left alone, because a switch such as TAXABLE at 0 may be the firm's
// own choice and cannot be told from one never set.
void convertSetUp(SetUp& s, bool upgraded)
{
    SetUp d;
    // Copied before fillSetUp so that the default catalog subject carries this firm's name.
    d.COMPANYNAME = s.COMPANYNAME;
    fillSetUp(d);
    d.EMAILCATALOGEMESSAGE = "Attached is our new Catelog.  If you have any questions please call us.";
    s.RECORDNO = 1;
    ifBlank(s.DISPLAYDATENAME, d.DISPLAYDATENAME);
    ifBlank(s.DISPLAYCURRENCYTYPE, d.DISPLAYCURRENCYTYPE);
    ifBlank(s.DISPLAYCURRENCYSYMBOLOTHER, d.DISPLAYCURRENCYSYMBOLOTHER);
    ifBlank(s.PRICE1, d.PRICE1);
    ifBlank(s.PRICE2, d.PRICE2);
    ifBlank(s.PRICE3, d.PRICE3);
    ifBlank(s.PRICE4, d.PRICE4);
    ifBlank(s.PRICE5, d.PRICE5);
    ifBlank(s.PRICE6, d.PRICE6);
    ifBlank(s.DisplayTaxType, d.DisplayTaxType);
    ifBlank(s.EMAILINVOICESUBJECT, d.EMAILINVOICESUBJECT);
    ifBlank(s.EMAILPOSUBJECT, d.EMAILPOSUBJECT);
    ifBlank(s.EMAILCMSUBJECT, d.EMAILCMSUBJECT);
    ifBlank(s.EMAILCATALOGESUBJECT, d.EMAILCATALOGESUBJECT);
    ifBlank(s.EMAILFINANCESUBJECT, d.EMAILFINANCESUBJECT);
    ifBlank(s.EMAILINVOICEMESSAGE, d.EMAILINVOICEMESSAGE);
    ifBlank(s.EMAILPOMESSAGE, d.EMAILPOMESSAGE);
    ifBlank(s.EMAILCMMESSAGE, d.EMAILCMMESSAGE);
    ifBlank(s.EMAILCATALOGEMESSAGE, d.EMAILCATALOGEMESSAGE);
    ifBlank(s.EMAILFINANCEMESSAGE, d.EMAILFINANCEMESSAGE);
    // The firm's own labor texts and wallpaper survive a conversion run again on converted files.
    if (upgraded) {
        // Assigned outright and not through ifBlank: on a first upgrade whatever these fields hold
        // is replaced.
        s.LABORCHARGESTRING = d.LABORCHARGESTRING;
        s.LABORGLOBALTEXT = d.LABORGLOBALTEXT;
        s.WALLPAPER = "";
    }
}

// Fills empty texts and zero counts from fillSetRep's defaults. The print and display switches are
// not touched, so one stored as 0 stays off.
void convertSetRep(SetRep& s)
{
    SetRep d;
    fillSetRep(d);
    s.RECORDNO = 1;
    ifBlank(s.DisplayLabelType, d.DisplayLabelType);
    ifBlank(s.DISPLAYLABEL1TYPE, d.DISPLAYLABEL1TYPE);
    ifBlank(s.DISPLAYPAPERSIZE, d.DISPLAYPAPERSIZE);
    ifBlank(s.DisplayEnvelopeSize, d.DisplayEnvelopeSize);
    ifZero(s.COPIESINVOICE, d.COPIESINVOICE);
    ifZero(s.COPIESCREDITMEMO, d.COPIESCREDITMEMO);
    ifZero(s.COPIESPURCHASEORDER, d.COPIESPURCHASEORDER);
    ifZero(s.USERLABELCOPIES, d.USERLABELCOPIES);
    ifZero(s.CUSTOMERLABELCOPIES, d.CUSTOMERLABELCOPIES);
    ifZero(s.INVENTORYLABELCOPIES, d.INVENTORYLABELCOPIES);
    ifZero(s.VENDORLABELCOPIES, d.VENDORLABELCOPIES);
    ifZero(s.LogoSize, d.LogoSize);
    // A caption set is filled whole, or left whole, by its date caption; the business number stays as it is.
    const bool first = s.DATESTRING.str().empty();
    // Both tests are made before the loop because the date caption is the first entry in Captions.
    // Tested inside the loop, it would no longer be blank after the first pass and the rest of the
    // set would stay unfilled. With DATESTRING empty and DATESTRING1 set, the first set is
    // replaced whole, including captions it already had, and the second is kept.
    const bool second = s.DATESTRING1.str().empty();
    for (const Caption& c : Captions) {
        if (first)
            s.*c.first = c.text;
        if (second)
            s.*c.second = c.text;
    }
}

// The two records are converted in separate transactions. A failure on SetUp does not keep SetRep
// from being converted, and both failures end up in the same error text.
files::Status convertSettings(Context& ctx, bool setUpUpgraded, QString* error)
{
    Outcome out;
    // recordOne calls fill with the record alone, so the lambda carries the upgrade flag along.
    recordOne(
        out, ctx, ctx.Access.SetUp, ctx.SET, SetUp::RecordNo_Key,
        [setUpUpgraded](SetUp& s) { convertSetUp(s, setUpUpgraded); }, RecordOne::FillStored);
    recordOne(out, ctx, ctx.Access.SetRep, ctx.SER, SetRep::RecordNo_Key, convertSetRep, RecordOne::FillStored);
    return outcomeOf(out, error);
}

// Offers the shipping step by itself, under the same rule as in a first run: a file that has
// method 1 is left as it is.
files::Status seedShippingMethods(Context& ctx, QString* error)
{
    Outcome out;
    seedShipping(out, ctx);
    return outcomeOf(out, error);
}

// Unlike seedTotals, this discards the present figures and starts each category anew. Emptying and
// refilling share one transaction, so another station does not see the table between the two
// steps.
files::Status freshTotals(Context& ctx, QString* error)
{
    Outcome out;
    files::FileManager& fm = ctx.Access.TotalInv;
    inTransaction(out, ctx.connection(), fm.table(), [&] {
        if (fm.tryEmpty() != files::Level::Benign) {
            out.fail(fm.status(), QStringLiteral("%1 could not be emptied: %2")
                                      .arg(QString::fromStdString(fm.table().diskName()),
                                           QString::fromStdString(fm.errorDetail())));
            // Adding to a table that still holds its old records would only meet duplicates, which
            // add passes over silently.
            return;
        }
        for (int number = 1; number <= RunningTotals; ++number) {
            ctx.TOT = TotalInv{};
            ctx.TOT.RecordNo = files::UInt8(number);
            // No lookup is needed first, as the table has just been emptied.
            add(out, fm, QStringLiteral("Record %1").arg(number));
        }
    });
    return outcomeOf(out, error);
}

// Runs in a fixed order: data folder, tables, seeding, scratch files. The result is the first
// failure's status, and error, when given, receives all the collected texts.
files::Status createAndSeed(platform::World& world, QString* error)
{
    Outcome out;
    // Kept apart from out.failed(), which a failed seed record also sets. Such a failure still
    // lets the scratch files be removed; only a missing folder or table prevents it.
    bool tablesReady = false;
    // This program alone may make the data folder: everything else treats a
    // missing one as an unmounted share.
    if (!QDir().mkpath(world.dataFolder())) {
        out.fail(files::Status::NoFile,
                 QStringLiteral("The data folder %1 could not be created.").arg(world.dataFolder()));
    } else {
        // Lives only in this block, so the context is destroyed before removeScratch deletes the
        // scratch database's files.
        Context ctx(world);
        // Failures are collected here and reported once, not as message boxes.
        ctx.setErrors(nullptr);
        createTables(out, ctx);
        // Read at this point, before seeding can add failures of its own.
        tablesReady = !out.failed();
        if (tablesReady) {
            // A record that cannot be added does not keep the others out.
            seedSetUp(out, ctx);
            // Each step runs whatever became of the one before, since each has its own transaction
            // and reports into the same out.
            seedSetRep(out, ctx);
            seedShipping(out, ctx);
            seedTotals(out, ctx);
        }
    }
    // A run that could not make the tables stops there and leaves the station alone.
    if (tablesReady)
        removeScratch(out, world);
    if (error)
        *error = out.errors.join('\n');
    return out.status;
}

} // namespace data
