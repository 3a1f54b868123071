#include "data/dictionary/Dictionary.h"
#include "platform/files/FileManager.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using files::Store;

// Copies the text into a std::string at once, because SQLite's pointer stays valid only until the
// statement is stepped, reset or finalized, or the column is converted to another type.
std::string columnText(sqlite3_stmt* s, int i)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    // SQLite returns a null pointer for an SQL NULL, and building a std::string from null is
    // undefined, so NULL is read as empty text.
    return t ? t : "";
}

// Width of a declared column type: UINT8 1, INT16 2, INT32 4, REAL 8, TEXT(n) and ZTEXT(n) n.
int declaredWidth(const std::string& type)
{
    // Types without a length in parentheses must be listed here; a new one that is missing makes
    // the size check report a failure.
    static const std::map<std::string, int> fixed{{"UINT8", 1}, {"INT16", 2}, {"INT32", 4}, {"REAL", 8}};
    if (auto it = fixed.find(type); it != fixed.end())
        return it->second;
    // For TEXT(250) the parenthesis is at index 4, the rest is "250)", and stoi stops at the
    // closing parenthesis and gives 250. The word before the parenthesis is not checked.
    auto open = type.find('(');
    if (open == std::string::npos) {
        // ADD_FAILURE marks the test as failed but does not leave the function, so a width must
        // still be returned; 0 lets the caller finish its sum and report the other columns too.
        ADD_FAILURE() << "unknown column type " << type;
        return 0;
    }
    return std::stoi(type.substr(open + 1));
}

// The table's own columns as "Name TYPE", in order; ours (starting with _) left out.
std::vector<std::string> columns(files::Connection& c, Store store, const std::string& table)
{
    // The order matters to the caller, which looks up field number n at index n - 1. Leaving out
    // the names that start with an underscore keeps them from being counted as declared fields.
    std::vector<std::string> out;
    files::Statement s = c.prepare(store, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
    s.bindText(1, table);
    while (s.step() == SQLITE_ROW)
        if (std::string name = columnText(s.get(), 0); name[0] != '_')
            out.push_back(name + " " + columnText(s.get(), 1));
    return out;
}

// The table's key indexes as names, with "*" behind a unique one; our own indexes (drafts, kept columns) left out.
std::set<std::string> keyIndexes(files::Connection& c, Store store, const std::string& table)
{
    // A set is used because SQLite's listing order is not the declared key order; the comparison
    // is about which keys exist and whether they are unique.
    std::set<std::string> out;
    // The column name unique is an SQL keyword and has to be quoted. Indexes whose name begins
    // with the table name followed by "._" are skipped: for Customer that is the prefix
    // "Customer._", while CUS:Phone_Key is kept.
    files::Statement s = c.prepare(store, "SELECT name, \"unique\" FROM pragma_index_list(?)");
    s.bindText(1, table);
    while (s.step() == SQLITE_ROW)
        if (std::string name = columnText(s.get(), 0); name.rfind(table + "._", 0) != 0)
            out.insert(name + (sqlite3_column_int(s.get(), 1) ? "*" : ""));
    return out;
}

// One expected table. The counts cover the whole table while the samples pick out single fields,
// so a dropped or widened field shows up in the count or the size even when it is not sampled.
struct TableCase {
    const char* label;
    const char* disk;
    Store store;
    // recordSize is the sum of the declared column widths, not the space SQLite uses: SCategory
    // has two TEXT(20) columns and so 40. version is compared with the version the connection has
    // stored for the table.
    int recordSize, fields, keys, version;
    // Field numbers start at 1. Names and types are compared as exact text, so the mixed upper and
    // lower case of the names is part of the expectation.
    std::vector<std::pair<int, std::string>> samples;  // field number, "Name TYPE"
    std::set<std::string> keyNames;                    // "*" marks a unique key
    // Null means that no key of the table is marked primary, as for SCategory, Special and VenFin.
    const char* primary;
};

// The 30 native tables in the dictionary's order.
const std::vector<TableCase>& nativeTables()
{
    // Entries are matched to data::allTables() by position, so a new table has to be inserted here
    // at the same place as in the dictionary. Changing a field means updating the record size, and
    // possibly the field count, the version and the numbers of later samples in the same entry.
    static const std::vector<TableCase> cases{
        {"Account", "Account.rkd", Store::Data, 415, 16, 9, 25,
         {{1, "RECORDNO INT32"}, {5, "Description TEXT(250)"}, {16, "CreditCardNo TEXT(25)"}},
         {"ACC:RecordNo_Key*", "ACC:DateDue_Key", "ACC:Date_Key", "ACC:Category_Key", "ACC:Description_Key",
          "ACC:DescriptionR_Key", "ACC:Terms_Key", "ACC:CheckNo_Key", "ACC:YearMonth_Key"},
         "ACC:RecordNo_Key"},
        {"Category", "Category.rkd", Store::Data, 44, 3, 3, 7,
         {{2, "PreCategoryFull TEXT(20)"}, {3, "CATEGORYNAME TEXT(20)"}},
         {"CAT:RecordNo_Key*", "CAT:Category_Key", "CAT:PreCategoryFull_Key"},
         "CAT:RecordNo_Key"},
        {"ChckBook", "ChckBook.rkd", Store::Data, 259, 17, 5, 20,
         {{7, "RecDate INT32"}, {11, "PaidTo TEXT(70)"}, {17, "VoidCheckDate INT32"}},
         {"CHE:RecordNo_Key*", "CHE:CheckNo_Key*", "CHE:DateCheck_Key", "CHE:ReconciledCheck_Key",
          "CHE:Category_Key"},
         "CHE:RecordNo_Key"},
        {"Credit", "Credit.rkd", Store::Data, 1948, 58, 8, 83,
         {{3, "INVOICENO INT32"}, {44, "SHIPPINGZONE TEXT(40)"}, {58, "Memos TEXT(1000)"}},
         {"CRE:RecordNo_Key", "CRE:CreditMemoNo_Key*", "CRE:Customer_Key*", "CRE:CustomerName_Key",
          "CRE:CompanyName_key", "CRE:SalesmanNo_Key", "CRE:Date_Key", "CRE:Invoice_Key"},
         "CRE:CreditMemoNo_Key"},
        {"Crscription", "Crscript.rkd", Store::Data, 1033, 36, 4, 60,
         {{3, "ItemNo INT32"}, {17, "PRICEOPTION UINT8"}, {36, "COMMENTS TEXT(250)"}},
         {"CRS:RecordNo_Key*", "CRS:CreditMemoNo_Key", "CRS:Date_Key", "CRS:SalesNo_Key"},
         "CRS:RecordNo_Key"},
        {"Customer", "Customer.rkd", Store::Data, 6551, 80, 16, 124,
         {{6, "Customer TEXT(40)"}, {43, "CommentList TEXT(5000)"}, {68, "ShippingMethod TEXT(40)"},
          {80, "Salesman TEXT(40)"}},
         {"CUS:RecordNo_Key", "CUS:Customer_Key", "CUS:Date_Key", "CUS:CustomerNo_Key*", "CUS:CustomerName_Key",
          "CUS:Phone_Key", "CUS:ZipCode_Key", "CUS:Company_Key", "CUS:EmailAddress_Key", "CUS:County_Key",
          "CUS:CountyName_Key", "CUS:State_Key", "CUS:StateR_Key", "CUS:Country_Key", "CUS:SalesNo_Key",
          "CUS:CountryName_Key"},
         "CUS:CustomerNo_Key"},
        {"Description", "Descript.rkd", Store::Data, 1223, 54, 15, 103,
         {{4, "ItemNo INT32"}, {10, "CATAGORY TEXT(20)"}, {12, "DESCRIPTION TEXT(500)"}, {54, "COMMENTS TEXT(250)"}},
         {"DEC:RecordNo_Key*", "DEC:InvoiceNo_Key", "DEC:CustomerNo_Key", "DEC:StockNoDate_Key", "DEC:Invoice_Key",
          "DEC:CustomerNoStockNo_Key", "DEC:CustomerNoStockNoR_Key", "DEC:VendorStockNo_Key", "DEC:StockNo_Key",
          "DEC:Date_Key", "DEC:StockNoCustomerNo_Key", "DEC:CustomerNoBackOrder_Key", "DEC:SalesNo_Key",
          "DEC:Category_Key", "DEC:SubCategory"},
         "DEC:RecordNo_Key"},
        {"Finance", "Finance.rkd", Store::Data, 297, 29, 12, 72,
         {{3, "Year INT32"}, {14, "CreditCardAuthorizeNo TEXT(8)"}, {29, "NinetyDays REAL"}},
         {"FIN:RecordNo_Key*", "FIN:YearCustomerNo_Key", "FIN:InvoiceNo_Key", "FIN:CreditMemoNo_Key", "FIN:Date_Key",
          "FIN:CustomerNo_Key", "FIN:CustomerDate_Key", "FIN:CustomerInvoice_Key", "FIN:CustomerCreditMemo_Key",
          "FIN:CreditCardTerms_Key", "FIN:BankTerms_Key", "FIN:YearMonth_Key"},
         "FIN:RecordNo_Key"},
        {"ImpExp", "ImpExp.rkd", Store::Data, 206, 5, 2, 6,
         {{2, "IMPEXP TEXT(1)"}, {5, "SOURCEFIELD TEXT(100)"}},
         {"IMP:RecordNo_Key*", "IMP:IEFieldName_Key"},
         "IMP:RecordNo_Key"},
        {"Invoice", "Invoice.rkd", Store::Data, 2083, 86, 13, 153,
         {{62, "SHIPPINGTRACKINGNO TEXT(24)"}, {75, "Memos TEXT(1000)"}, {81, "POORGINAL UINT8"},
          {86, "TOTALITEMS INT32"}},
         {"INV:RecordNo_Key", "INV:InvoiceNo_Key*", "INV:Customer_Key*", "INV:CustomerName_Key", "INV:CompanyName_key",
          "INV:Date_Key", "INV:POnumber_Key", "INV:SalesmanNo_Key", "INV:Quotes_Key", "INV:InvoiceRebill_Key",
          "INV:ShippingTrackingNo_Key*", "INV:ShippingDate_Key", "INV:RefererName_Key"},
         "INV:InvoiceNo_Key"},
        {"Memos", "Memos.rkd", Store::Data, 1055, 4, 3, 12,
         {{2, "DEFAULTMEMO UINT8"}, {4, "MEMOS TEXT(1000)"}},
         {"MEM:RecordNo_Key*", "MEM:DefaultMemo_Key*", "MEM:Title_Key*"},
         "MEM:RecordNo_Key"},
        {"PurDescription", "Purdescr.rkd", Store::Data, 819, 32, 9, 40,
         {{2, "PurOrderNo INT32"}, {14, "PACKAGESIZEORDER TEXT(10)"}, {32, "NEWITEM UINT8"}},
         {"PUD:RecordNo_Key*", "PUD:PurOrderItem_Key", "PUD:PurOrderNo_Key", "PUD:Vendor_Key", "PUD:StockNo_Key",
          "PUD:Date_Key", "PUD:StockNoVendor_Key", "PUD:StockNoDate_Key", "PUD:SalesNo_Key"},
         "PUD:RecordNo_Key"},
        {"PurOrder", "Purorder.rkd", Store::Data, 2027, 69, 10, 76,
         {{4, "InvoiceNo INT32"}, {52, "SHIPPINGTRACKINGNO TEXT(24)"}, {63, "DateRecveived INT32"},
          {69, "Memos TEXT(1000)"}},
         {"PUR:RecordNo_Key", "PUR:POrderNo_Key*", "PUR:JobOrderNo_Key", "PUR:VendorNo_Key", "PUR:Vendor_Key*",
          "PUR:CustomerName_Key", "PUR:Date_Key", "PUR:SalesmanNo_Key", "PUR:ShippingTrackingNo_Key*",
          "PUR:InvoiceNo_Key*"},
         "PUR:POrderNo_Key"},
        {"Referer", "Referer.rkd", Store::Data, 39, 3, 3, 2,
         {{2, "SHORTNAME TEXT(5)"}, {3, "FULLNAME TEXT(30)"}},
         {"REF:RecordNo_Key*", "REF:ShortNamer_Key*", "REF:LongName_Key"},
         "REF:RecordNo_Key"},
        {"Salesman", "Salesman.rkd", Store::Data, 886, 19, 3, 22,
         {{5, "SALESMAN TEXT(40)"}, {15, "SSAN TEXT(15)"}, {19, "COMMENTS TEXT(500)"}},
         {"SAL:RecordNo_Key*", "SAL:SalesmanNo_Key*", "SAL:SalesmanName_Key"},
         "SAL:SalesmanNo_Key"},
        {"SCategory", "SCategor.rkd", Store::Data, 40, 2, 1, 4,
         {{1, "CATEGORY TEXT(20)"}, {2, "SUBCATEGORY TEXT(20)"}},
         {"SCA:SubCategory_Key*"},
         nullptr},
        {"SerialNo", "SerialNo.rkd", Store::Data, 103, 7, 2, 9,
         {{2, "Counter UINT8"}, {5, "DATESOLD INT32"}, {7, "COMENTS TEXT(40)"}},
         {"SEN:RecordNo_Key*", "SEN:StockNo_Key*"},
         "SEN:RecordNo_Key"},
        {"SetRep", "SetRep.rkd", Store::Data, 2841, 156, 1, 63,
         {{1, "RECORDNO UINT8"}, {18, "MAILMERGEDOCUMENT ZTEXT(30)"}, {19, "MAILMERGEPROGRAMPATH ZTEXT(255)"},
          {156, "ATTNSTRING1 TEXT(20)"}},
         {"SER:RecordNo_Key*"},
         "SER:RecordNo_Key"},
        {"SetUp", "SetUp.rkd", Store::Data, 7899, 105, 1, 208,
         {{1, "RECORDNO UINT8"}, {46, "ShippingMethod TEXT(40)"}, {89, "COLOR INT32"},
          {105, "EMAILFINANCEMESSAGE TEXT(1000)"}},
         {"SET:RecordNo_Key*"},
         "SET:RecordNo_Key"},
        {"Shipping", "Shipping.rkd", Store::Data, 24, 2, 2, 2,
         {{1, "RECORDNO INT32"}, {2, "SHIPPINGMETHOD TEXT(20)"}},
         {"SHI:RecordNo_Key*", "SHI:ShippingMethod_Key*"},
         "SHI:RecordNo_Key"},
        {"Special", "Special.rkd", Store::Data, 614, 10, 2, 19,
         {{3, "STOCKNO1 TEXT(20)"}, {10, "SINGLERETAIL REAL"}},
         {"SPE:RecordNo_Key", "SPE:StockNo_Key"},
         nullptr},
        {"Stock", "Stock.rkd", Store::Data, 6197, 52, 10, 98,
         {{5, "Manufactur TEXT(20)"}, {10, "Catagory TEXT(20)"}, {45, "ItemPicture TEXT(255)"},
          {52, "Comments TEXT(5000)"}},
         {"STO:RecordNo_Key*", "STO:StockNo_Key*", "STO:PartNo_Key", "STO:Vendor_Key", "STO:Manufactur_Key",
          "STO:Catagory_Key", "STO:SubCatagory_Key", "STO:Description_Key", "STO:SpecialItem_Key",
          "STO:DateAdded_Key"},
         "STO:StockNo_Key"},
        {"Ststrend", "Ststrend.rkd", Store::Data, 415, 15, 6, 25,
         {{3, "PODATE INT32"}, {10, "DateReceived INT32"}, {15, "UPDATED TEXT(1)"}},
         {"STS:RecordNo_Key*", "STS:Date_Key", "STS:PurOrderNo_Key", "STS:StockNo_Key", "STS:StockDate_Key",
          "STS:Vendor_Key"},
         "STS:RecordNo_Key"},
        {"TagFile_", "Tagfile_.rkd", Store::Data, 20, 4, 2, 3,
         {{2, "Tbl INT16"}, {4, "VAL TEXT(10)"}},
         {"TF_:PtrKey*", "TF_:ValKey"},
         "TF_:PtrKey"},
        {"TagFilePos_", "Tagpos_.rkd", Store::Data, 272, 4, 2, 3,
         {{2, "Tbl INT16"}, {3, "Pos TEXT(256)"}},
         {"TP_:PosKey*", "TP_:ValKey"},
         "TP_:PosKey"},
        {"TagSet_", "Tagset_.rkd", Store::Data, 314, 6, 3, 3,
         {{1, "TBL INT16"}, {4, "Date INT32"}, {6, "Description TEXT(250)"}},
         {"TS_:TblKey*", "TS_:UsrTblKey", "TS_:UsrSourceDateKey"},
         "TS_:TblKey"},
        {"TempFile", "TempFile.rkd", Store::Work, 322, 8, 5, 12,
         {{2, "Quantity REAL"}, {7, "DESCRIPTION TEXT(200)"}},
         {"TEM:RecordNo_Key*", "TEM:StockNo_Key*", "TEM:CustomerNo_Key*", "TEM:Quantity_Key", "TEM:Vendor_Key"},
         "TEM:RecordNo_Key"},
        {"TotalInv", "Totalinv.rkd", Store::Data, 101, 14, 1, 16,
         {{1, "RecordNo UINT8"}, {14, "TotalItems INT32"}},
         {"TOT:RecordNo_Key*"},
         "TOT:RecordNo_Key"},
        {"Vendor", "Vendor.rkd", Store::Data, 5864, 45, 9, 58,
         {{2, "Vendor TEXT(40)"}, {39, "ShippingMethod TEXT(40)"}, {45, "UseAlternateLanguageVendor UINT8"}},
         {"VEN:RecordNo_Key", "VEN:VendorNo_Key", "VEN:Vendor_Key*", "VEN:VendorName_Key", "VEN:Phone_Key",
          "VEN:PhoneR_key", "VEN:CityState_Key", "VEN:EmailAddress_Key", "VEN:SalesNo_Key"},
         "VEN:Vendor_Key"},
        {"VenFin", "Venfin.rkd", Store::Data, 234, 19, 7, 43,
         {{4, "AccRecordNo INT32"}, {19, "DoNotPostBusinessExpense UINT8"}},
         {"VEF:RecordNo_Key*", "VEF:POrderNo_Key", "VEF:Vendor_Key", "VEF:VendorDate_Key", "VEF:DateCheckNo_Key",
          "VEF:YearVendor_Key", "VEF:VendorPurchaseOrderNo_Key"},
         nullptr},
    };
    return cases;
}

} // namespace

TEST(Dictionary, everyTableIsCreatedWithItsDeclaredLayout)
{
    testing_support::TestWorld tw;
    files::Connection conn(tw.world());
    const auto& cases = nativeTables();
    // The loop indexes both lists with the same i, so a difference in length must end the test
    // before an element past the end is read.
    ASSERT_EQ(data::allTables().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TableCase& c = cases[i];
        // Adds the table's label to each failure message in this pass, since the checks below are
        // the same lines for all tables.
        SCOPED_TRACE(c.label);
        const files::TableDesc* t = data::allTables()[i];
        // A fatal check, because once the order differs each later comparison would set one table
        // against the expectations of another.
        ASSERT_EQ(t->label(), c.label) << "order of the tables";
        EXPECT_EQ(data::tableByLabel(c.label), t);
        EXPECT_EQ(t->diskName(), c.disk);
        EXPECT_EQ(t->store(), c.store);
        ASSERT_EQ(conn.ensureTable(*t), files::Status::Ok) << conn.lastError();
        EXPECT_EQ(conn.storedVersion(*t), c.version);

        auto cols = columns(conn, c.store, c.label);
        // Fatal because the samples below index cols directly; with fewer columns than expected,
        // cols[no - 1] could read past the end.
        ASSERT_EQ(int(cols.size()), c.fields);
        int size = 0;
        // The text after the first space is the type, so "RecDate INT32" adds 4 to the size.
        for (const std::string& col : cols)
            size += declaredWidth(col.substr(col.find(' ') + 1));
        EXPECT_EQ(size, c.recordSize);
        for (const auto& [no, decl] : c.samples)
            EXPECT_EQ(cols[std::size_t(no - 1)], decl) << "field " << no;

        // The number of indexes and their names are checked separately, so an entry whose own
        // count and name list disagree fails as well.
        auto keys = keyIndexes(conn, c.store, c.label);
        EXPECT_EQ(int(keys.size()), c.keys);
        EXPECT_EQ(keys, c.keyNames);
        // Joins the names of all keys marked primary instead of stopping at the first. Two primary
        // keys give "A B" and fail the comparison, and none gives an empty string, which matches a
        // null expectation.
        std::string primary;
        for (const files::KeyDesc& k : t->keys())
            if (k.primary)
                primary += (primary.empty() ? "" : " ") + k.name;
        EXPECT_EQ(primary, c.primary ? c.primary : "");
    }
    // The label is given in lower case on purpose: the lookup must ignore case and still return
    // the one descriptor object, which is why addresses are compared.
    EXPECT_EQ(data::tableByLabel("tagfilepos_"), &data::TagFilePos_::table());
    EXPECT_EQ(data::tableByLabel("Merge"), nullptr) << "Merge is a text file, not a table";
}

TEST(Dictionary, mergeIsALayoutWithoutKeys)
{
    const files::TableDesc& m = data::mergeLayout();
    // Fatal because the positions 15 and 16 are read below. fieldAt counts from 0, so 16 is the
    // last of the 17 fields.
    ASSERT_EQ(m.fields().size(), 17u);
    // Here the widths come from the field descriptors and not from SQLite, as no table is created
    // for this layout.
    int size = 0;
    for (const files::FieldDesc& f : m.fields())
        size += f.width;
    EXPECT_EQ(size, 439);
    EXPECT_TRUE(m.keys().empty());
    EXPECT_EQ(m.fieldAt(0).name, "CUSTOMERNO");
    EXPECT_EQ(m.fieldAt(15).name, "BALANCE");
    EXPECT_EQ(m.fieldAt(16).name, "CREDITLIMIT");
}

// Directions, collation and the leaving-out of empty keys, as the database indexes hold them.
TEST(Dictionary, irregularKeysAreIndexedAsDeclared)
{
    testing_support::TestWorld tw;
    files::Connection conn(tw.world());
    // Creates the tables of both stores first, so that the indexes examined below exist whichever
    // table a case names.
    for (const files::TableDesc* t : data::allTables())
        ASSERT_EQ(conn.ensureTable(*t), files::Status::Ok);

    struct Case {
        const char* table;
        const char* key;
        // True when the index has a WHERE clause, which in SQLite makes it partial: rows that do
        // not meet the clause are not in the index, and a unique index does not compare them.
        bool partial;
        // Order counts, since an index sorts by its first component and uses the next ones to
        // break ties. Attributes are appended as DESC and then NOCASE, the same order in which the
        // loop below builds its text.
        const char* components;  // name, DESC when descending, NOCASE when text ignores case
    } cases[] = {
        {"Customer", "CUS:StateR_Key", true, "State DESC NOCASE, City DESC NOCASE, LName NOCASE, FName NOCASE"},
        {"Vendor", "VEN:PhoneR_key", true, "PhoneNo DESC NOCASE"},
        {"Account", "ACC:DescriptionR_Key", true, "Description DESC NOCASE"},
        {"Description", "DEC:CustomerNoStockNoR_Key", true, "CustomerNo DESC NOCASE, StockNo NOCASE"},
        {"Description", "DEC:SubCategory", true, "SUBCATAGORY NOCASE, CATAGORY NOCASE, StockNo NOCASE"},
        {"Referer", "REF:ShortNamer_Key", true, "SHORTNAME NOCASE"},
        {"TempFile", "TEM:Quantity_Key", true, "Quantity DESC"},
        {"TempFile", "TEM:Vendor_Key", true, "VENDOR NOCASE, Quantity DESC"},
        {"Memos", "MEM:DefaultMemo_Key", true, "DEFAULTMEMO"},
        {"Invoice", "INV:ShippingTrackingNo_Key", true, "SHIPPINGTRACKINGNO NOCASE"},
        {"PurOrder", "PUR:ShippingTrackingNo_Key", true, "SHIPPINGTRACKINGNO NOCASE"},
        {"PurOrder", "PUR:InvoiceNo_Key", true, "InvoiceNo"},
        {"ChckBook", "CHE:CheckNo_Key", true, "CheckNo"},
        {"TagFile_", "TF_:PtrKey", true, "Usr, Tbl, Ptr"},
        // The three keys that carry only one of the two attributes.
        {"TagSet_", "TS_:TblKey", false, "TBL"},
        {"Finance", "FIN:YearCustomerNo_Key", false, "Year, CustomerNo NOCASE"},
        {"VenFin", "VEF:YearVendor_Key", false, "Year, Vendor NOCASE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Store store = data::tableByLabel(c.table)->store();
        files::Statement list = conn.prepare(store, "SELECT partial FROM pragma_index_list(?) WHERE name = ?");
        list.bindText(1, c.table);
        list.bindText(2, c.key);
        // A missing index yields no row, and the test stops here instead of reading a column that
        // is not there.
        ASSERT_EQ(list.step(), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(list.get(), 0) != 0, c.partial);

        // index_xinfo reports direction and collation, which index_info does not. It also lists
        // the rowid or primary key columns that SQLite appends to each index entry; "WHERE key"
        // leaves those out.
        files::Statement info =
            conn.prepare(store, "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key ORDER BY seqno");
        // The index carries the full key name with its prefix, so the key name alone finds it
        // within the store.
        info.bindText(1, c.key);
        std::string comps;
        // For TEM:Vendor_Key the two rows build "VENDOR NOCASE" and then ", Quantity DESC". A
        // column with the default BINARY collation gets no suffix, so numeric fields appear by
        // name and direction alone.
        while (info.step() == SQLITE_ROW) {
            comps += (comps.empty() ? "" : ", ") + columnText(info.get(), 0);
            comps += sqlite3_column_int(info.get(), 1) ? " DESC" : "";
            comps += columnText(info.get(), 2) == "NOCASE" ? " NOCASE" : "";
        }
        EXPECT_EQ(comps, c.components);
    }
}

TEST(Dictionary, autoNumberCodesFollowTheRule)
{
    // Code 1: every RecordNo_Key but those of the fixed-number tables, and the three document numbers;
    // code 2: the line numbers within their document.
    const std::set<std::string> fixed{"SetUp", "SetRep", "TotalInv"};
    // Starts with the document numbers, and the loop adds the RecordNo_Key names it finds in the
    // dictionary. The expected set is thus partly derived from the data under test.
    std::set<std::string> code1{"INV:InvoiceNo_Key", "CRE:CreditMemoNo_Key", "PUR:POrderNo_Key"};
    const std::set<std::string> code2{"DEC:InvoiceNo_Key", "CRS:CreditMemoNo_Key", "PUD:PurOrderItem_Key"};
    std::set<std::string> seen1, seen2;
    for (const files::TableDesc* t : data::allTables())
        for (const files::KeyDesc& k : t->keys()) {
            // The comparison is exact, including case. Tables without a key of this name, such as
            // SCategory and TagSet_, add nothing.
            if (k.name == t->prefix() + ":RecordNo_Key" && !fixed.count(t->label()))
                code1.insert(k.name);
            if (k.autoNumber == 1)
                seen1.insert(k.name);
            if (k.autoNumber == 2)
                seen2.insert(k.name);
        }
    // Guards the derived set: 30 tables less the 4 without a RecordNo_Key and the 3 with fixed
    // numbers leave 23, and the 3 document numbers make 26. Without this check, a renamed
    // RecordNo_Key that also lost its code would go unnoticed here.
    EXPECT_EQ(code1.size(), 26u);
    // Comparing whole sets catches a key that lacks its code as well as one that has it by
    // mistake.
    EXPECT_EQ(seen1, code1);
    EXPECT_EQ(seen2, code2);
}

TEST(Dictionary, keyConstantsNameTheirKeys)
{
    // Pairs each constant with the key it must resolve to. The samples include irregular
    // spellings, such as the lower-case "_key" and ShortNamer_Key, which have to stay the same in
    // the constant and in the key name.
    const std::pair<files::KeyRef, const char*> cases[] = {
        {data::Customer::StateR_Key, "CUS:StateR_Key"},
        {data::Credit::CompanyName_key, "CRE:CompanyName_key"},
        {data::Description::SubCategory, "DEC:SubCategory"},
        {data::Vendor::PhoneR_key, "VEN:PhoneR_key"},
        {data::VenFin::VendorPurchaseOrderNo_Key, "VEF:VendorPurchaseOrderNo_Key"},
        {data::Referer::ShortNamer_Key, "REF:ShortNamer_Key"},
        {data::TagFile_::PtrKey, "TF_:PtrKey"},
        {data::TempFile::Vendor_Key, "TEM:Vendor_Key"},
    };
    for (const auto& [key, name] : cases)
        EXPECT_EQ(key.name(), name);
}

TEST(Dictionary, renamedFieldsKeepTheirNames)
{
    // Former names that upgrades carry over.
    for (const char* label : {"Customer", "SetUp", "Vendor"}) {
        // Each pair holds the former name first and the current one second. The size is a fatal
        // check because alt[0] is read right after it.
        const auto& alt = data::tableByLabel(label)->alternateNames();
        ASSERT_EQ(alt.size(), 1u) << label;
        EXPECT_EQ(alt[0].first, "DisplayShipping");
        EXPECT_EQ(alt[0].second, "ShippingMethod");
    }

    // A member that cannot carry its field's name still reads and writes that field.
    data::Customer cus;
    // Written through the member and read through the field descriptor; the Vendor lines below go
    // the other way. Together they show that Customer_ and Vendor_ are bound to the fields
    // CUS:Customer and VEN:Vendor.
    cus.Customer_ = "Ada Byron";
    EXPECT_EQ(files::toText(data::Customer::table().field("CUS:Customer")->get(cus)), "Ada Byron");
    data::Vendor ven;
    data::Vendor::table().field("VEN:Vendor")->set(ven, files::Value(std::string("Acme Tools")));
    EXPECT_EQ(ven.Vendor_, "Acme Tools");
}

// Unique keys hold any number of records whose key is empty, while filled values stay unique.
TEST(Dictionary, uniqueKeysLeaveEmptyValuesOut)
{
    testing_support::TestWorld tw;
    files::Connection conn(tw.world());
    // Steps for the same table build on each other, so their order matters: two empty values, a
    // filled one, then the same filled one again, which must be refused. key is the name that
    // errorKey() has to return, and is empty when the insert succeeds.
    struct Step {
        const char* table;
        const char* field;
        files::Value value;
        files::Status expect;
        const char* key;
    } steps[] = {
        {"Memos", "DEFAULTMEMO", std::int64_t(0), files::Status::Ok, ""},
        {"Memos", "DEFAULTMEMO", std::int64_t(0), files::Status::Ok, ""},
        {"Memos", "DEFAULTMEMO", std::int64_t(1), files::Status::Ok, ""},
        {"Memos", "DEFAULTMEMO", std::int64_t(1), files::Status::DupKey, "MEM:DefaultMemo_Key"},
        {"Invoice", "SHIPPINGTRACKINGNO", std::string(""), files::Status::Ok, ""},
        {"Invoice", "SHIPPINGTRACKINGNO", std::string(""), files::Status::Ok, ""},
        {"Invoice", "SHIPPINGTRACKINGNO", std::string("1Z999AA1"), files::Status::Ok, ""},
        {"Invoice", "SHIPPINGTRACKINGNO", std::string("1Z999AA1"), files::Status::DupKey,
         "INV:ShippingTrackingNo_Key"},
        {"PurOrder", "InvoiceNo", std::int64_t(0), files::Status::Ok, ""},
        {"PurOrder", "InvoiceNo", std::int64_t(0), files::Status::Ok, ""},
        {"PurOrder", "InvoiceNo", std::int64_t(17), files::Status::Ok, ""},
        {"PurOrder", "InvoiceNo", std::int64_t(17), files::Status::DupKey, "PUR:InvoiceNo_Key"},
        {"ChckBook", "CheckNo", std::int64_t(0), files::Status::Ok, ""},
        {"ChckBook", "CheckNo", std::int64_t(0), files::Status::Ok, ""},
        {"ChckBook", "CheckNo", std::int64_t(1001), files::Status::Ok, ""},
        {"ChckBook", "CheckNo", std::int64_t(1001), files::Status::DupKey, "CHE:CheckNo_Key"},
    };
    // Keeps a table's buffer and file manager alive over its steps. Members are destroyed in
    // reverse order, so the manager goes before the buffer it was built on; buffer must stay
    // declared first.
    struct Open {
        files::RecordPtr buffer;
        std::unique_ptr<files::FileManager> file;
        std::int64_t stored = 0;
    };
    // Declared after conn, so the file managers are destroyed while the connection still exists.
    std::map<std::string, Open> open;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.table) + " " + files::toText(s.value));
        // Creates an empty entry the first time a table is named and finds the same one
        // afterwards. References to map elements stay valid when others are added.
        Open& o = open[s.table];
        const files::TableDesc& t = *data::tableByLabel(s.table);
        if (!o.file) {
            o.buffer = t.create();
            o.file = std::make_unique<files::FileManager>(conn, t, *o.buffer);
            ASSERT_EQ(o.file->open(), files::Level::Benign);
        }
        // Resets the whole record before each step, so that values left by the previous one,
        // whether stored or refused, cannot take part in the next insert.
        t.clear(*o.buffer);
        t.field(s.field)->set(*o.buffer, s.value);
        // The returned level is not used; the outcome is read from status() and errorKey(), since
        // a refused duplicate is an expected result here.
        o.file->tryInsert();
        EXPECT_EQ(o.file->status(), s.expect);
        EXPECT_EQ(o.file->errorKey(), s.key);
        // Adds 1 for a step expected to succeed and 0 otherwise. Each table has three such steps
        // out of four, so records() must end at 3, which shows that the refused record was not
        // stored.
        o.stored += s.expect == files::Status::Ok;
    }
    for (auto& [table, o] : open)
        EXPECT_EQ(o.file->records(), o.stored) << table;
}

TEST(Dictionary, invoiceLinesAreNumberedWithinTheirInvoice)
{
    testing_support::TestWorld tw;
    files::Connection conn(tw.world());
    // The file manager works on this buffer, so DEC is declared first and outlives it.
    data::Description DEC;
    files::FileManager lines(conn, data::Description::table(), DEC);
    ASSERT_EQ(lines.open(), files::Level::Benign);
    struct Line {
        // given is the ItemNo set before the insert, with 0 asking for an automatic number; expect
        // is the ItemNo found in the buffer afterwards.
        std::int32_t invoice, given, expect;
    } cases[] = {
        {7, 0, 1}, {7, 0, 2}, {8, 0, 1}, {7, 9, 9}, {7, 0, 10}, {8, 0, 2}, {9, 0, 1},
    };
    // Counts over all invoices: RECORDNO runs from 1 to 7 here while ItemNo starts again at 1 for
    // each new invoice.
    std::int32_t record = 0;
    // Invoice 7 gets 1 and 2, then keeps the given 9, and its next line gets 10. The next number
    // is therefore the highest in the invoice plus one, not the number of lines plus one, which
    // would be 4. Invoice 8 goes on from 1 to 2 although lines of invoice 7 were added in between.
    for (const Line& l : cases) {
        // Clears the numbers that the previous insert left in the buffer; a RECORDNO carried over
        // would no longer be empty when the next line is inserted.
        data::Description::table().clear(DEC);
        DEC.InvoiceNo = l.invoice;
        DEC.ItemNo = l.given;
        ASSERT_EQ(lines.tryInsert(), files::Level::Benign) << lines.errorDetail();
        EXPECT_EQ(DEC.ItemNo, l.expect) << "invoice " << l.invoice;
        EXPECT_EQ(DEC.RECORDNO, ++record);
    }
}
