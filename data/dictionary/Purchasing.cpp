/*
 * Builds the descriptors for purchase orders, their lines, stock receipts, stock items, the
 * components of assembled items and serial numbers. Each is made once, on the first call to its
 * table(), and its key order must match the numbers in the KeyRef constants of Purchasing.h. Only
 * the order lines declare a link to another table, the purchase orders; the rest share order and
 * stock numbers with no link declared.
 */
#include "data/dictionary/Purchasing.h"

namespace data {

const files::TableDesc& PurOrder::table()
{
    using Self = PurOrder;
    // POrderNo is Primary, so the Unique pair of Vendor and POrderNo holds by itself: if order 17
    // exists once, so does its pair with a vendor. The tracking number and invoice number are
    // Unique without IncludeEmpty; adding that flag would bring orders that have neither under the
    // rule.
    static const auto t = files::describe<PurOrder>(
        {"PurOrder", "PUR", "Purorder.rkd", 76, files::Store::Data},
        {PURORDER_FIELDS(FILES_FIELD)},
        {
            {"PUR:RecordNo_Key", {"RECORDNO"}, files::Dup, 1},
            {"PUR:POrderNo_Key", {"POrderNo"}, files::Primary, 1},
            {"PUR:JobOrderNo_Key", {"JobOrderNo", "POrderNo"}, files::Dup},
            {"PUR:VendorNo_Key", {"AccountNo", "Vendor", "POrderNo"}, files::Dup},
            {"PUR:Vendor_Key", {"Vendor", "POrderNo"}, files::Unique},
            {"PUR:CustomerName_Key", {"Customer", "POrderNo"}, files::Dup},
            {"PUR:Date_Key", {"Date", "POrderNo"}, files::Dup},
            {"PUR:SalesmanNo_Key", {"SalesmanNo", "POrderNo"}, files::Dup},
            {"PUR:ShippingTrackingNo_Key", {"SHIPPINGTRACKINGNO"}, files::Unique},
            {"PUR:InvoiceNo_Key", {"InvoiceNo"}, files::Unique},
        });
    return *t;
}

const files::TableDesc& PurDescription::table()
{
    using Self = PurDescription;
    // The link ties a line's PurOrderNo to the order's POrderNo through a key given by name, so
    // renaming PUR:POrderNo_Key means a change here too. It passes the address of PurOrder::table
    // without calling it, so the order's descriptor need not exist yet. PurOrderItem_Key is Dup,
    // so the key itself does not keep ItemNo unique within an order.
    static const auto t = files::describe<PurDescription>(
        {"PurDescription", "PUD", "Purdescr.rkd", 40, files::Store::Data,
         {&PurOrder::table, "PUR:POrderNo_Key", {"PurOrderNo"}}},
        {PURDESCRIPTION_FIELDS(FILES_FIELD)},
        {
            {"PUD:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"PUD:PurOrderItem_Key", {"PurOrderNo", "ItemNo"}, files::Dup, 2},
            {"PUD:PurOrderNo_Key", {"PurOrderNo"}, files::Dup},
            {"PUD:Vendor_Key", {"Vendor", "StockNo"}, files::Dup},
            {"PUD:StockNo_Key", {"StockNo"}, files::Dup},
            {"PUD:Date_Key", {"Date", "StockNo"}, files::Dup},
            {"PUD:StockNoVendor_Key", {"StockNo", "Vendor", "Date"}, files::Dup},
            {"PUD:StockNoDate_Key", {"StockNo", "Date", "Vendor"}, files::Dup},
            {"PUD:SalesNo_Key", {"SALESNO", "PARTNO"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& Ststrend::table()
{
    using Self = Ststrend;
    // Date_Key goes by the date of the order, StockDate_Key by the date of receipt within one
    // item. No key holds _ItemNo, so it cannot be searched for directly.
    static const auto t = files::describe<Ststrend>(
        {"Ststrend", "STS", "Ststrend.rkd", 25, files::Store::Data},
        {STSTREND_FIELDS(FILES_FIELD, DATA_FIELD_AS)},
        {
            {"STS:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"STS:Date_Key", {"PODATE", "PORDERNO"}, files::Dup},
            {"STS:PurOrderNo_Key", {"PORDERNO"}, files::Dup},
            {"STS:StockNo_Key", {"STOCKNO"}, files::Dup},
            {"STS:StockDate_Key", {"STOCKNO", "DateReceived"}, files::Dup},
            {"STS:Vendor_Key", {"Vendor", "STOCKNO"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& Stock::table()
{
    using Self = Stock;
    // StockNo picks out one item, while PartNo is Dup, so several items may share a part number.
    static const auto t = files::describe<Stock>(
        {"Stock", "STO", "Stock.rkd", 98, files::Store::Data},
        {STOCK_FIELDS(FILES_FIELD)},
        {
            {"STO:RecordNo_Key", {"RECORDNO"}, files::Unique, 1},
            {"STO:StockNo_Key", {"StockNo"}, files::Primary},
            {"STO:PartNo_Key", {"PartNo"}, files::Dup},
            {"STO:Vendor_Key", {"Vendor"}, files::Dup},
            {"STO:Manufactur_Key", {"Manufactur", "PartNo"}, files::Dup},
            {"STO:Catagory_Key", {"Catagory", "SubCatagory", "StockNo"}, files::Dup},
            {"STO:SubCatagory_Key", {"SubCatagory", "StockNo"}, files::Dup},
            {"STO:Description_Key", {"Description"}, files::Dup},
            {"STO:SpecialItem_Key", {"SpecialItem", "StockNo"}, files::Dup},
            {"STO:DateAdded_Key", {"DateAdded", "StockNo"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& Special::table()
{
    using Self = Special;
    // StockNo is Dup because an assembled item has a row for each component. STOCKNO1 is in no
    // key, so finding the assemblies that use a component means reading through the table.
    static const auto t = files::describe<Special>(
        {"Special", "SPE", "Special.rkd", 19, files::Store::Data},
        {SPECIAL_FIELDS(FILES_FIELD)},
        {
            {"SPE:RecordNo_Key", {"RECORDNO"}, files::Dup, 1},
            {"SPE:StockNo_Key", {"StockNo"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& SerialNo::table()
{
    using Self = SerialNo;
    // Unique covers the pair: serial number 100 may exist under items A1 and B2, but a second 100
    // under A1 breaks the key.
    static const auto t = files::describe<SerialNo>(
        {"SerialNo", "SEN", "SerialNo.rkd", 9, files::Store::Data},
        {SERIALNO_FIELDS(FILES_FIELD)},
        {
            {"SEN:RecordNo_Key", {"RECORDNO"}, files::Primary, 1},
            {"SEN:StockNo_Key", {"STOCKNO", "SERIALNO"}, files::Unique},
        });
    return *t;
}

} // namespace data
