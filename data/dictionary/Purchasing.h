/*
 * Defines the purchasing and inventory records as field-list macros, which give both the struct
 * members here and the descriptors in Purchasing.cpp. The rows hang together by value: a line's
 * PurOrderNo and a receipt's PORDERNO hold the POrderNo of an order, and stock numbers lead from
 * lines, receipts, components and serial numbers to the Stock item. The same number thus goes by
 * several spellings, and code must use the one its record has. The KeyRef constants give a key's
 * position in the list built by table(). Parties.h supplies the macros for a field whose member
 * has another name.
 */
#pragma once

// Purchasing and the inventory.

#include "data/dictionary/Parties.h"
#include "platform/files/Table.h"

// The order holds names and addresses in fields of its own, so a change to the customer or vendor
// record does not by itself alter an order. The spelling of a field, such as DateRecveived,
// belongs to the table as well; to respell one and keep its data, add an alternate name as
// Parties.cpp does for ShippingMethod.
#define PURORDER_FIELDS(X)                                                                                            \
    X(Int32, RECORDNO) X(Int32, POrderNo) X(Text<20>, JobOrderNo) X(Int32, InvoiceNo) X(Text<20>, AccountNo)          \
    X(Text<10>, CustomerNo) X(Text<40>, Customer) X(Text<25>, CustomerLName) X(Text<15>, CustomerFName)               \
    X(Text<35>, SName) X(Text<40>, SCompany) X(Text<40>, SADDRESS) X(Text<40>, SADDRESS2) X(Text<40>, SADDRESS3)      \
    X(Text<25>, SCity) X(Text<3>, SState) X(Text<20>, SCounty) X(Text<25>, SCountry) X(Text<10>, SZipCode)            \
    X(Text<10>, SUPSCSVALUE) X(Text<40>, SATTN) X(Text<30>, SPHONENO) X(Text<25>, LNAME) X(Text<15>, FNAME)           \
    X(Text<40>, VENDORPOC) X(Text<40>, Vendor) X(Text<10>, SalesmanNo) X(Text<40>, SALESMAN) X(Int32, MONTH)          \
    X(Date, Date) X(Real, VENDORDISCOUNT) X(UInt8, LINEITEMDISCOUNT) X(Real, DISCOUNTAMOUNT) X(Real, TOTALDISCOUNT)   \
    X(Real, AMOUNT) X(Real, TAX) X(Real, TAXRATE) X(Real, COUNTYTAX) X(Real, COUNTYTAXRATE) X(Real, CITYTAX)          \
    X(Real, CITYTAXRATE) X(Real, GST) X(Real, GSTTAXRATE) X(Real, COST) X(Real, AmountPaid) X(Real, TOTALDUE)         \
    X(Date, DATEPAID) X(Real, AmountOwed) X(UInt8, ADDSHIPPING) X(Real, SHIPPING) X(Text<40>, SHIPPINGMETHOD)         \
    X(Text<24>, SHIPPINGTRACKINGNO) X(Date, ShippingDate) X(Text<10>, SHIPPINGZONE) X(UInt8, TAXSHIPPING)             \
    X(Text<20>, PAYMENTTERMS) X(Text<1>, Printed) X(UInt8, CREDITCHECK) X(Text<40>, DISPLAYCURRENCYTYPE)              \
    X(Text<3>, CURRENCYSYMBOL) X(Real, CURRENCYRATE) X(UInt8, CURRENCYLOCATION) X(Date, DateRecveived)                \
    X(UInt8, REBILL) X(Int32, TOTALITEMS) X(UInt8, VoidPurchaseOrder) X(Date, VOIDDATE) X(Text<40>, VOIDSALESMAN)     \
    X(Text<1000>, Memos)

// The keys can use only what the line itself holds, which is why Vendor and Date matter here
// although the order has them too. If the order's Date changes, its lines still sort by their own
// Date until that is set as well.
#define PURDESCRIPTION_FIELDS(X)                                                                                      \
    X(Int32, RECORDNO) X(Int32, PurOrderNo) X(Text<20>, JOBORDERNO) X(Int32, ItemNo) X(Text<40>, Vendor)              \
    X(Text<20>, ACCOUNTNO) X(Text<10>, CUSTOMERNO) X(Text<10>, SALESNO) X(Text<20>, CATAGORY)                         \
    X(Text<20>, SUBCATAGORY) X(Text<500>, DESCRIPTION) X(Real, QUANTITY) X(Text<10>, PACKAGESIZE)                     \
    X(Text<10>, PACKAGESIZEORDER) X(Real, COST) X(Real, AMOUNTCOST) X(Real, AMOUNT) X(Real, AMOUNTWITHTAX)            \
    X(Real, LINEITEMDISCOUNT) X(Real, DISCOUNTAMOUNT) X(Real, TAX) X(Real, GST) X(Real, CITYTAX) X(Real, COUNTYTAX)   \
    X(Text<20>, StockNo) X(Text<20>, PARTNO) X(Date, Date) X(Int32, Month) X(UInt8, TAXABLE) X(UInt8, GSTTAXABLE)     \
    X(Real, WEIGHT) X(UInt8, NEWITEM)

// _ItemNo (ours) is the order line (PUD:ItemNo) a receipt row was made for; 0 in rows made before it.
#define STSTREND_FIELDS(X, X_AS)                                                                                      \
    X(Int32, RECORDNO) X(Int32, PORDERNO) X(Date, PODATE) X(Text<20>, VENDORINVOICENO) X(Text<20>, STOCKNO)           \
    X(Text<20>, PARTNO) X(Text<250>, DESCRIPTION) X(Text<40>, Vendor) X(Text<20>, ACCOUNTNO) X(Date, DateReceived)    \
    X(Int32, MONTH) X(Real, AMOUNTRECEIVED) X(Real, AMOUNTDUE) X(Real, COST) X(Text<1>, UPDATED)    \
    X_AS(Int32, ItemNo_, "_ItemNo")

// StockNo is Text<20>, as are the stock numbers in the other records here. Description is
// Text<500>, as in order lines and components, but a receipt has only Text<250>, so a longer one
// does not fit there whole.
#define STOCK_FIELDS(X)                                                                                               \
    X(Int32, RECORDNO) X(Text<20>, StockNo) X(Text<1>, DiscontinueItem) X(Text<20>, PartNo) X(Text<20>, Manufactur)   \
    X(Text<40>, Vendor) X(Text<20>, AccountNo) X(Text<500>, Description) X(Text<50>, ShortDescription)                \
    X(Text<20>, Catagory) X(Text<20>, SubCatagory) X(Date, DateAdded) X(Text<10>, PackageSize)                        \
    X(Text<10>, PackageSizeOrder) X(Real, AmountInStock) X(Real, MinAmount) X(Real, MaxAmount)                        \
    X(Text<10>, Location) X(UInt8, InventoryMarkUp) X(Real, Cost) X(Real, Retail) X(Real, Retail2) X(Real, Retail3)   \
    X(Real, Retail4) X(Real, Retail5) X(Real, Retail6) X(Text<10>, Price1) X(Text<10>, Price2) X(Text<10>, Price3)    \
    X(Text<10>, Price4) X(Text<10>, Price5) X(Text<10>, Price6) X(Real, LabelPrice) X(UInt8, Taxable) X(UInt8, GST)   \
    X(Real, Weight) X(Date, BackOrderDate) X(UInt8, BackOrdered) X(Real, AmountBackOrdered)                           \
    X(Real, BackOrderAmount) X(Int32, POrderNo) X(Text<1>, SpecialItem) X(UInt8, IsCustomer) X(UInt8, IsVendor)       \
    X(Text<255>, ItemPicture) X(Text<1>, Picture) X(UInt8, SoldCustomerHistory) X(UInt8, SoldVendorHistory)           \
    X(UInt8, SerialNoHistory) X(UInt8, DoNotTrackStock) X(UInt8, AuctionItem) X(Text<5000>, Comments)

#define SPECIAL_FIELDS(X)                                                                                             \
    X(Int32, RECORDNO) X(Text<20>, StockNo) X(Text<20>, STOCKNO1) X(Text<500>, DESCRIPTION) X(Text<30>, SERIALNO)     \
    X(Real, AMOUNT) X(Real, COST) X(Real, SINGLECOST) X(Real, RETAIL) X(Real, SINGLERETAIL)

// INVOICENO and DATESOLD are in no key, so listing the serial numbers sold on one invoice means
// reading through the table.
#define SERIALNO_FIELDS(X)                                                                                            \
    X(Int32, RECORDNO) X(UInt8, Counter) X(Text<20>, STOCKNO) X(Text<30>, SERIALNO) X(Date, DATESOLD)                 \
    X(Int32, INVOICENO) X(Text<40>, COMENTS)

namespace data {

// One purchase order. At most one order links to any one invoice (InvoiceNo_Key).
struct PurOrder : files::Record {
    PURORDER_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    // The numbers count from 0 in the key list of PurOrder::table(). When that list changes, check
    // each pair: 9, for example, has to be PUR:InvoiceNo_Key, the tenth entry.
    static constexpr files::KeyRef RecordNo_Key{&PurOrder::table, 0};
    // The link in PurDescription names this key, so it is the way from a line to its order.
    static constexpr files::KeyRef POrderNo_Key{&PurOrder::table, 1};
    static constexpr files::KeyRef JobOrderNo_Key{&PurOrder::table, 2};
    static constexpr files::KeyRef VendorNo_Key{&PurOrder::table, 3};
    // Puts one vendor's orders together, by order number. VendorNo_Key has AccountNo in front, so
    // there the orders of one vendor part if their account numbers differ.
    static constexpr files::KeyRef Vendor_Key{&PurOrder::table, 4};
    static constexpr files::KeyRef CustomerName_Key{&PurOrder::table, 5};
    static constexpr files::KeyRef Date_Key{&PurOrder::table, 6};
    static constexpr files::KeyRef SalesmanNo_Key{&PurOrder::table, 7};
    static constexpr files::KeyRef ShippingTrackingNo_Key{&PurOrder::table, 8};
    static constexpr files::KeyRef InvoiceNo_Key{&PurOrder::table, 9};
};

// One line of a purchase order, numbered within the order by ItemNo.
struct PurDescription : files::Record {
    PURDESCRIPTION_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&PurDescription::table, 0};
    // ItemNo follows PurOrderNo, so an order's lines come in line order: (17, 1), (17, 2), then
    // (18, 1). PurOrderNo_Key finds the same lines but sets no order by ItemNo.
    static constexpr files::KeyRef PurOrderItem_Key{&PurDescription::table, 1};
    static constexpr files::KeyRef PurOrderNo_Key{&PurDescription::table, 2};
    static constexpr files::KeyRef Vendor_Key{&PurDescription::table, 3};
    static constexpr files::KeyRef StockNo_Key{&PurDescription::table, 4};
    static constexpr files::KeyRef Date_Key{&PurDescription::table, 5};
    // Same three fields as StockNoDate_Key. This one groups an item's lines by vendor and then by
    // date; the other goes by date first, across vendors.
    static constexpr files::KeyRef StockNoVendor_Key{&PurDescription::table, 6};
    static constexpr files::KeyRef StockNoDate_Key{&PurDescription::table, 7};
    static constexpr files::KeyRef SalesNo_Key{&PurDescription::table, 8};
};

// One receipt of stock against a purchase-order line.
struct Ststrend : files::Record {
    // The order-line field needs DATA_MEMBER_AS because C++ reserves names that begin with an
    // underscore and a capital. The member is therefore ItemNo_, while the table says _ItemNo.
    STSTREND_FIELDS(FILES_MEMBER, DATA_MEMBER_AS)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Ststrend::table, 0};
    static constexpr files::KeyRef Date_Key{&Ststrend::table, 1};
    static constexpr files::KeyRef PurOrderNo_Key{&Ststrend::table, 2};
    static constexpr files::KeyRef StockNo_Key{&Ststrend::table, 3};
    static constexpr files::KeyRef StockDate_Key{&Ststrend::table, 4};
    static constexpr files::KeyRef Vendor_Key{&Ststrend::table, 5};
};

// One inventory item, found by StockNo.
struct Stock : files::Record {
    STOCK_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Stock::table, 0};
    static constexpr files::KeyRef StockNo_Key{&Stock::table, 1};
    static constexpr files::KeyRef PartNo_Key{&Stock::table, 2};
    static constexpr files::KeyRef Vendor_Key{&Stock::table, 3};
    static constexpr files::KeyRef Manufactur_Key{&Stock::table, 4};
    // Keeps equal SubCatagory values apart when their Catagory differs. SubCatagory_Key leaves
    // Catagory out, so there they run together.
    static constexpr files::KeyRef Catagory_Key{&Stock::table, 5};
    static constexpr files::KeyRef SubCatagory_Key{&Stock::table, 6};
    static constexpr files::KeyRef Description_Key{&Stock::table, 7};
    static constexpr files::KeyRef SpecialItem_Key{&Stock::table, 8};
    static constexpr files::KeyRef DateAdded_Key{&Stock::table, 9};
};

// One component (STOCKNO1) of an assembled item (StockNo).
struct Special : files::Record {
    SPECIAL_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Special::table, 0};
    // Finds the components of one assembled item. The key does not stop the same STOCKNO1 from
    // standing twice under it.
    static constexpr files::KeyRef StockNo_Key{&Special::table, 1};
};

// One serial number of an item; unique per item.
struct SerialNo : files::Record {
    SERIALNO_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&SerialNo::table, 0};
    // STOCKNO comes first, so the serial numbers of one item lie together; a search by serial
    // number needs the item as well to use this key.
    static constexpr files::KeyRef StockNo_Key{&SerialNo::table, 1};
};

} // namespace data
