/*
 * Holds one fixed table of the record kinds that can be imported or exported, and answers lookups
 * on it. A caller finds its row by procedure name, then reaches through that row to the table,
 * keys and file access behind the label, or to the fields on offer with a default picture for
 * each. Rows and field lists are built on first use and do not change afterwards, so pointers into
 * them stay valid while the program runs.
 */
#include "exchange/Members.h"

#include "data/Context.h"
#include "data/dictionary/Dictionary.h"
#include "platform/files/Table.h"


namespace exchange {

namespace {

using P = std::vector<std::pair<const char*, const char*>>;

// Names in these lists carry no table prefix and are compared without regard to case; the first
// match wins. A field left out gets its picture from its type in defaultPicture.
const P StockPictures = {
    {"Description", "@s250"},   {"DateAdded", "@d1"},     {"AmountInStock", "@n-12.2"}, {"MinAmount", "@n-12.2"},
    {"MaxAmount", "@n12.2"},    {"Cost", "@n13.3"},       {"Retail", "@n13.3"},         {"Retail2", "@n13.3"},
    {"Retail3", "@n13.3"},      {"Retail4", "@n13.3"},    {"Retail5", "@n13.3"},        {"Retail6", "@n13.3"},
    {"LabelPrice", "@n13.3"},   {"Weight", "@n12.2"},     {"BackOrderDate", "@d1"},     {"AmountBackOrdered", "@n12.2"},
    {"BackOrderAmount", "@n12.2"}, {"POrderNo", "@n08"},  {"Comments", "@s255"},
};
const P AccountPictures = {
    {"Date", "@d1"},         {"DateDue", "@d1"},       {"DatePaid", "@d1"},       {"AmountPaid", "@n12.2"},
    {"AmountDue", "@n12.2"}, {"AmountWOTax", "@n12.2"}, {"AmountTax", "@n13.5"},  {"Year", "@n04"},
    {"Month", "@n02"},       {"CheckNo", "@n010"},
};
const P CheckBookPictures = {
    {"CheckNo", "@n010"}, {"Amount", "@n-12.2"}, {"RecDate", "@d1"}, {"Date", "@d1"}, {"VoidCheckDate", "@d1"},
};
// An unlisted date field would get "@d1"; the Date entry is what gives customers "@d2".
const P CustomerPictures = {
    {"Date", "@d2"},          {"TaxAmount", "@n6.5"},   {"CountyTax", "@n6.5"},       {"CityTax", "@n6.5"},
    {"CustomerDiscount", "@n6.2"}, {"CommentList", "@s255"}, {"Terms30Days", "@n6.2"}, {"Terms60Days", "@n6.2"},
    {"Terms90Days", "@n6.2"}, {"Balance", "@n-12.2"},   {"CreditLimit", "@n12.2"},    {"CreditLeft", "@n-12.2"},
    {"ShippingAmount", "@n12.2"}, {"CurrencyRate", "@n12.6"},
};
const P FinancePictures = {
    {"Year", "@n04"},          {"Month", "@n02"},        {"InvoiceNo", "@n08"},     {"CreditMemoNo", "@n08"},
    {"Date", "@d1"},           {"CheckNo", "@n010"},     {"Tax", "@n13.5"},         {"GST", "@n13.5"},
    {"CountyTax", "@n13.5"},   {"CityTax", "@n13.5"},    {"InvoiceTotal", "@n-12.2"}, {"AmountDue", "@n-12.2"},
    {"AmountPaid", "@n-12.2"}, {"ThirtyDays", "@n12.2"}, {"SixtyDays", "@n12.2"},   {"NinetyDays", "@n12.2"},
};
const P VendorPictures = {
    {"TaxAmount", "@n6.5"}, {"CountyTax", "@n6.5"},     {"CityTax", "@n6.5"},        {"VendorDiscount", "@n6.2"},
    {"Balance", "@n12.2"},  {"CurrencyRate", "@n12.6"}, {"ShippingAmount", "@n12.2"}, {"CommentList", "@s255"},
};
const P VenFinPictures = {
    {"AccRecordNo", "@n-14"}, {"POrderNo", "@n08"}, {"Date", "@d1"},          {"Month", "@n02"},
    {"Year", "@n04"},         {"CheckNo", "@n010"}, {"AmountTotal", "@n-12.2"}, {"AmountDue", "@n-12.2"},
    {"AmountPaid", "@n-12.2"},
};

// The member's own list is tried before the type, so an entry overrides the default. A text field
// of width 30 gets "@s30", but if the list names it with "@s255", the width plays no part.
QString defaultPicture(const Member& m, const files::FieldDesc& f)
{
    for (const auto& [name, pic] : m.pictures)
        if (QString::fromLatin1(name).compare(QString::fromStdString(f.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(pic);
    switch (f.type) {
    case files::FieldType::Text:
    case files::FieldType::ZText:
        return QStringLiteral("@s%1").arg(f.width);
    case files::FieldType::UInt8:
        return QStringLiteral("@n1");
    case files::FieldType::Date:
        return QStringLiteral("@d1");
    case files::FieldType::Real:
        return QStringLiteral("@n-12.2");
    default:
        return QStringLiteral("@n-14");
    }
}

} // namespace

const std::vector<Member>& members()
{
    // The first call copies the picture lists above into the rows, so it must not come from
    // another file's static initialiser, which may run before they are constructed. Values go by
    // their position in Member, and neighbouring strings can be swapped without a compile error.
    // ChckBook is the one row whose keys differ: matched by CHE:CheckNo_Key, exported in
    // CHE:RecordNo_Key order.
    static const std::vector<Member> rows = {
        {"Win:ImportInventory", "Win:ExportInventory", "Stock", "S", "Inv", "STO:StockNo_Key", "STO:StockNo_Key",
         "Importing Inventory Records", "Exporting Inventory Records", true, 21, StockPictures},
        {"Win:ImportCustomer", "Win:ExportCustomer", "Customer", "C", "Cus", "CUS:CustomerNo_Key",
         "CUS:CustomerNo_Key", "Importing Customer Records", "Exporting Customer Records", true, 19, CustomerPictures},
        {"Win:ImportVendor", "Win:ExportVendor", "Vendor", "V", "Ven", "VEN:Vendor_Key", "VEN:Vendor_Key",
         "Importing Vendor Records", "Exporting Vendor Records", true, 20, VendorPictures},
        {"Win:ImportBusinessExpense", "Win:ExportBusinessExpense", "Account", "A", "Bus", "ACC:Date_Key",
         "ACC:Date_Key", "Importing Business Expense Records", "Exporting Business Expense Records", false, 0,
         AccountPictures},
        {"Win:ImportCheckBook", "Win:ExportCheckBook", "ChckBook", "K", "Chk", "CHE:CheckNo_Key", "CHE:RecordNo_Key",
         "Importing Check Book Records", "Exporting Check Book Records", false, 0, CheckBookPictures},
        {"Win:ImportCustomerFinance", "Win:ExportCustomerFinance", "Finance", "F", "CusFin", "FIN:CustomerNo_Key",
         "FIN:CustomerNo_Key", "Importing Customer Finance Records", "Exporting Customer Finance Records", true, 0,
         FinancePictures},
        {"Win:ImportVendorFinance", "Win:ExportVendorFinance", "VenFin", "E", "VenFin", "VEF:Vendor_Key",
         "VEF:Vendor_Key", "Importing Vendor Finance Records", "Exporting Vendor Finance Records", true, 0,
         VenFinPictures},
    };
    return rows;
}

const files::TableDesc& Member::table() const
{
    // The label must name a known table, as the result is dereferenced at once; the same holds for
    // the key names in match() and order().
    return *data::tableByLabel(label);
}

const files::KeyDesc& Member::match() const
{
    return *table().key(matchKey);
}

const files::KeyDesc& Member::order() const
{
    return *table().key(exportKey);
}

const files::FieldDesc& Member::matchField() const
{
    // Only the first component counts, even in a key of several, and the key must have at least
    // one.
    return table().fieldAt(match().components.front().field);
}

files::FileManager& Member::access(data::Context& ctx) const
{
    return *ctx.accessOf(label);
}

const Member* memberOfImport(const QString& procedure)
{
    // Case is ignored, so "win:importcustomer" finds the customer row too. The result points into
    // the static table and is not the caller's to delete.
    for (const Member& m : members())
        if (m.importProcedure.compare(procedure, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

const Member* memberOfExport(const QString& procedure)
{
    for (const Member& m : members())
        if (m.exportProcedure.compare(procedure, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

bool isCheckCode(const files::TableDesc& table, const files::FieldDesc& field)
{
    // The prefix is part of the comparison, so a VinNo field in a table with the prefix STO does
    // not match. A further field of this sort has to be added to the list below, or offered() will
    // include it.
    const QString name = QString::fromStdString(table.prefix() + ":" + field.name);
    for (const char* code : {"CUS:VinNo", "CUS:VinNo1", "FIN:CreditCardVinNo"})
        if (name.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const std::vector<Offered>& offered(const Member& m)
{
    // Made once for all members, so that any thread may ask.
    static const std::vector<std::vector<Offered>> lists = [] {
        std::vector<std::vector<Offered>> out;
        for (const Member& member : members()) {
            const files::TableDesc& t = member.table();
            std::vector<Offered> list;
            for (std::size_t i = 1; i < t.fields().size(); ++i) {
                const files::FieldDesc& f = t.fields()[i];
                // The empty test has to come first, since front() on an empty name is undefined.
                if (f.name.empty() || f.name.front() == '_' || isCheckCode(t, f))
                    continue;
                list.push_back({QString::fromStdString(t.prefix() + ":" + f.name), defaultPicture(member, f), &f});
            }
            out.push_back(std::move(list));
        }
        return out;
    }();
    // The index is the row's distance from the start of members(), so the third row gives 2. This
    // works only for a reference to a row of that table; a copied Member would give a meaningless
    // index.
    return lists[std::size_t(&m - members().data())];
}

const Offered* offeredField(const Member& m, const QString& name)
{
    // Blanks are dropped at the ends only. " CUS:Company " finds CUS:Company while "cus:company"
    // does not, unlike the procedure lookups, which ignore case.
    const QString n = name.trimmed();
    for (const Offered& o : offered(m))
        if (o.name == n)
            return &o;
    return nullptr;
}

} // namespace exchange
