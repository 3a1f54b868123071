/*
 * Ties the tables of the data library together for one thread context. Constructing a Context
 * makes a file manager over each record buffer and a relation manager over each file manager,
 * hands the file managers the library's error handler and leaves a registration callback on each
 * relation manager. That callback later reads two static tables, one for children and one for
 * parents, and links managers of the same context, found by label. DATA_TABLES generates the
 * member lists, so a new table needs an entry there and, if it is related to others, rows in both
 * static tables.
 */
#include "data/Context.h"

#include "data/Library.h"
#include "data/tagging/Tagging.h"

#include <QString>

#include <algorithm>

namespace data {

namespace {
using files::Rule;
// In the rows below the first of the two letters is the rule on update and the second the rule on
// delete.
constexpr Rule C = Rule::Cascade;
constexpr Rule N = Rule::None;

} // namespace

const std::vector<RelationRow>& relations()
{
    // With C, N in the first row, a changed StockNo in Stock is carried into SerialNo's STOCKNO,
    // while deleting the Stock record does not cascade. Deletes cascade in four rows only: Stock
    // to Ststrend, PurOrder to VenFin, and TagSet_ to TagFile_ and to TagFilePos_.
    static const std::vector<RelationRow> rows = {
        {"Stock", "SerialNo", "SEN:StockNo_Key", {{"StockNo", "STOCKNO"}}, C, N},
        {"Stock", "PurDescription", "PUD:StockNo_Key", {{"StockNo", "StockNo"}}, C, N},
        {"Stock", "Ststrend", "STS:StockNo_Key", {{"StockNo", "STOCKNO"}}, C, C},
        {"Stock", "Special", "SPE:StockNo_Key", {{"StockNo", "StockNo"}}, C, N},
        {"Stock", "Description", "DEC:StockNo_Key", {{"StockNo", "StockNo"}}, C, N},
        {"Salesman", "Crscription", "CRS:SalesNo_Key", {{"SalesNo", "SALESNO"}}, N, N},
        {"Salesman", "Description", "DEC:SalesNo_Key", {{"SalesNo", "SalesNo"}}, N, N},
        {"Salesman", "Vendor", "VEN:SalesNo_Key", {{"SalesNo", "SalesNo"}}, C, N},
        {"Salesman", "Customer", "CUS:SalesNo_Key", {{"SalesNo", "SalesNo"}}, C, N},
        {"Salesman", "PurOrder", "PUR:SalesmanNo_Key", {{"SalesNo", "SalesmanNo"}}, C, N},
        {"Salesman", "Invoice", "INV:SalesmanNo_Key", {{"SalesNo", "SalesmanNo"}}, C, N},
        {"Salesman", "Credit", "CRE:SalesmanNo_Key", {{"SalesNo", "SalesmanNo"}}, C, N},
        {"PurOrder", "VenFin", "VEF:POrderNo_Key", {{"POrderNo", "POrderNo"}}, C, C},
        {"PurOrder", "PurDescription", "PUD:PurOrderItem_Key", {{"POrderNo", "PurOrderNo"}}, C, N},
        {"Vendor", "Ststrend", "STS:Vendor_Key", {{"Vendor", "Vendor"}}, C, N},
        {"Vendor", "TempFile", "TEM:Vendor_Key", {{"Vendor", "VENDOR"}}, N, N},
        {"Vendor", "PurDescription", "PUD:Vendor_Key", {{"Vendor", "Vendor"}}, C, N},
        {"Vendor", "Description", "DEC:VendorStockNo_Key", {{"Vendor", "VENDOR"}}, C, N},
        {"Vendor", "VenFin", "VEF:VendorDate_Key", {{"Vendor", "Vendor"}}, C, N},
        {"Vendor", "PurOrder", "PUR:Vendor_Key", {{"Vendor", "Vendor"}}, C, N},
        {"Vendor", "Stock", "STO:Vendor_Key", {{"Vendor", "Vendor"}}, C, N},
        {"Referer", "Invoice", "INV:RefererName_Key", {{"SHORTNAME", "SHORTNAME"}}, C, N},
        {"Customer", "Description", "DEC:CustomerNoStockNo_Key", {{"CustomerNo", "CustomerNo"}}, C, N},
        {"Customer", "Credit", "CRE:Customer_Key", {{"CustomerNo", "CustomerNo"}}, C, N},
        {"Customer", "Finance", "FIN:CustomerDate_Key", {{"CustomerNo", "CustomerNo"}}, C, N},
        {"Customer", "Invoice", "INV:Customer_Key", {{"CustomerNo", "CustomerNo"}}, C, N},
        {"TagFilePos_", "Salesman", "SAL:SalesmanNo_Key", {{"Pos", "SalesNo"}}, N, N},
        {"TagFilePos_", "Stock", "STO:StockNo_Key", {{"Pos", "StockNo"}}, N, N},
        {"TagFilePos_", "Vendor", "VEN:Vendor_Key", {{"Pos", "Vendor"}}, N, N},
        {"TagFilePos_", "Customer", "CUS:CustomerNo_Key", {{"Pos", "CustomerNo"}}, N, N},
        {"TagFile_", "ChckBook", "CHE:CheckNo_Key", {{"Ptr", "CheckNo"}}, N, N},
        {"TagFile_", "PurOrder", "PUR:POrderNo_Key", {{"Ptr", "POrderNo"}}, N, N},
        {"TagFile_", "Credit", "CRE:CreditMemoNo_Key", {{"Ptr", "CreditMemoNo"}}, N, N},
        {"TagFile_", "Invoice", "INV:InvoiceNo_Key", {{"Ptr", "InvoiceNo"}}, N, N},
        {"TagSet_", "TagFile_", "TF_:PtrKey", {{"Usr", "Usr"}, {"TBL", "Tbl"}}, C, C},
        {"TagSet_", "TagFilePos_", "TP_:ValKey", {{"Usr", "Usr"}, {"TBL", "Tbl"}}, C, C},
        {"Credit", "Crscription", "CRS:CreditMemoNo_Key", {{"CreditMemoNo", "CreditMemoNo"}}, C, N},
        {"Credit", "Finance", "FIN:CreditMemoNo_Key", {{"CreditMemoNo", "CreditMemoNo"}}, C, N},
        {"Category", "SCategory", "SCA:SubCategory_Key", {{"CATEGORYNAME", "CATEGORY"}}, C, N},
        {"Invoice", "Finance", "FIN:InvoiceNo_Key", {{"InvoiceNo", "InvoiceNo"}}, C, N},
        {"Invoice", "Description", "DEC:InvoiceNo_Key", {{"InvoiceNo", "InvoiceNo"}}, C, N},
    };
    return rows;
}

namespace {

// Each child's parents, in the child's own order.
const std::vector<std::pair<const char*, std::vector<const char*>>>& parentsByChild()
{
    // The same pairs as in relations(), seen from the child. Neither table is derived from the
    // other, so a relation added or removed in one has to be changed in the other too.
    static const std::vector<std::pair<const char*, std::vector<const char*>>> rows = {
        {"Stock", {"TagFilePos_", "Vendor"}},
        {"Salesman", {"TagFilePos_"}},
        {"PurOrder", {"Salesman", "TagFile_", "Vendor"}},
        {"Finance", {"Credit", "Invoice", "Customer"}},
        {"VenFin", {"PurOrder", "Vendor"}},
        {"PurDescription", {"Vendor", "Stock", "PurOrder"}},
        {"Vendor", {"Salesman", "TagFilePos_"}},
        {"Crscription", {"Salesman", "Credit"}},
        {"ChckBook", {"TagFile_"}},
        {"SCategory", {"Category"}},
        {"SerialNo", {"Stock"}},
        {"Customer", {"Salesman", "TagFilePos_"}},
        {"TagFilePos_", {"TagSet_"}},
        {"TagFile_", {"TagSet_"}},
        {"TempFile", {"Vendor"}},
        {"Credit", {"Salesman", "TagFile_", "Customer"}},
        {"Description", {"Salesman", "Vendor", "Customer", "Stock", "Invoice"}},
        {"Ststrend", {"Vendor", "Stock"}},
        {"Special", {"Stock"}},
        {"Invoice", {"Referer", "Salesman", "TagFile_", "Customer"}},
    };
    return rows;
}

bool sameLabel(std::string_view a, std::string_view b)
{
    // Labels are plain ASCII: compared in place, since a listing asks for its
    // buffers by label at every record it reads.
    const auto ascii = [](std::string_view s) {
        // char may be signed; without the cast a byte from 0x80 up would be negative and pass as
        // ASCII.
        return std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    };
    if (ascii(a) && ascii(b))
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
                   return lower(x) == lower(y);
               });
    // Reached when either label holds a byte outside ASCII: such letters need Unicode case rules,
    // at the cost of building two QStrings.
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}
} // namespace

// Expands to Customer(c.connection(), ::data::Customer::table(), c.CUS), and so on. Each entry
// ends in a comma, which is why end_(0) has to follow and close the list.
#define DATA_ACCESS_INIT(label, prefix) label(c.connection(), ::data::label::table(), c.prefix),
AccessSet::AccessSet(Context& c) : DATA_TABLES(DATA_ACCESS_INIT) end_(0)
{
    // The scratch table is touched only by its first read or write.
    TempFile.setLazyOpen(true);
}
#undef DATA_ACCESS_INIT

// Each relation manager is made from the file manager of the same label, so the AccessSet has to
// be complete before this runs.
#define DATA_RELATE_INIT(label, prefix) label(a.label),
RelateSet::RelateSet(AccessSet& a) : DATA_TABLES(DATA_RELATE_INIT) end_(0) {}
#undef DATA_RELATE_INIT

// Members are built in the order the class declares them: buffers, then Access, then Relate.
// AccessSet can take *this here because the base class and the buffers it uses already exist;
// declaring Access above the buffers would break that.
Context::Context(platform::World& world) : ThreadContext(world), Access(*this), Relate(Access)
{
    setErrors(Library::get().errors());
    // Relations are registered when a relation manager first needs them.
#define DATA_REGISTER(label, prefix)                                                                                   \
    Relate.label.setRegistration([this](files::RelationManager& m) { registerRelations(m, #label); });
    DATA_TABLES(DATA_REGISTER)
#undef DATA_REGISTER
}

// The body runs before the members are destroyed, so tagThreadEnded still gets a context with its
// managers and buffers intact.
Context::~Context()
{
    // The tagging keeps per-context counts and runs; they go with the context.
    tagThreadEnded(*this);
}

bool Context::takeCopyRequest()
{
    Globals& g = GLO();
    const bool asked = g.CopyFlag != 0;
    g.CopyFlag = 0;
    return asked;
}

void Context::registerRelations(files::RelationManager& m, const char* label)
{
    for (const RelationRow& r : relations()) {
        if (!sameLabel(r.parent, label))
            continue;
        // A label without a manager, or a key name the child's table does not have, makes the row
        // drop out without a message, so the spelling in relations() matters.
        files::RelationManager* child = relateOf(r.child);
        const files::KeyDesc* key = child ? child->file().table().key(r.childKey) : nullptr;
        if (child && key)
            m.addChild(*child, r.onUpdate, r.onDelete, *key, r.links);
    }
    for (const auto& [child, parents] : parentsByChild()) {
        if (!sameLabel(child, label))
            continue;
        for (const char* p : parents)
            if (files::RelationManager* parent = relateOf(p))
                m.addParent(*parent);
    }
}

// Tests the labels one after another in the order of DATA_TABLES: "customer" matches at the first
// test, "tagfilepos_" at the last.
files::FileManager* Context::accessOf(std::string_view label)
{
#define DATA_FIND_ACCESS(l, prefix)                                                                                    \
    if (sameLabel(label, #l))                                                                                          \
        return &Access.l;
    DATA_TABLES(DATA_FIND_ACCESS)
#undef DATA_FIND_ACCESS
    return nullptr;
}

files::RelationManager* Context::relateOf(std::string_view label)
{
#define DATA_FIND_RELATE(l, prefix)                                                                                    \
    if (sameLabel(label, #l))                                                                                          \
        return &Relate.l;
    DATA_TABLES(DATA_FIND_RELATE)
#undef DATA_FIND_RELATE
    return nullptr;
}

// The constructor calls this once its managers exist; a later call replaces the library's handler
// on the file managers.
void Context::setErrors(files::ErrorHandler* e)
{
#define DATA_SET_ERRORS(label, prefix) Access.label.setErrors(e);
    DATA_TABLES(DATA_SET_ERRORS)
#undef DATA_SET_ERRORS
}

// dataContext() casts without a check, so this has to run before the world makes contexts for data
// procedures; a context made earlier keeps the type it has.
void useDataContexts(platform::World& world)
{
    platform::ThreadContext::setFactory(world, [](platform::World& w) { return std::make_unique<Context>(w); });
}

} // namespace data
