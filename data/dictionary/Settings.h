/*
 * Declares the records for company setup, report settings and running totals, along with the field
 * lists they are made from. Each list macro takes another macro X and applies it to a type and a
 * name per field: the structs here pass FILES_MEMBER to declare members, and Settings.cpp passes
 * FILES_FIELD to describe the same fields to the file layer. A field added, removed or retyped in
 * a list therefore changes both together. The KeyRef constants tie a record type to a key by its
 * position in the description from table().
 */
#pragma once

// Company setup, report settings and running totals.

#include "platform/files/Table.h"

// The list is one logical line, so each row but the last needs its closing backslash, and a //
// comment inside would swallow the rows after it. The tax rates act as defaults in
// backOrderTaxRates(): for a taxed customer, CUSTOMERTAXRATE 6 with a TaxAmount of 0 gives an
// invoice rate of 6, while a TaxAmount of 5 wins over it. DisplayTaxType selects which rates
// apply. A nonzero ADDBACKORDERPRICE makes invoiceBackOrders() write its lines without amounts. A
// renamed field needs an alternate name in Settings.cpp, as ShippingMethod has, for old data to be
// carried over.
#define SETUP_FIELDS(X)                                                                                               \
    X(UInt8, RECORDNO) X(UInt8, TOOLTIPOFF) X(Text<50>, COMPANYNAME) X(Text<40>, ADDRESS) X(Text<40>, ADDRESS2)       \
    X(Text<40>, ADDRESS3) X(Text<25>, CITY) X(Text<3>, STATE) X(Text<20>, COUNTY) X(Text<25>, COUNTRY)                \
    X(Text<10>, ZIPCODE) X(Text<30>, PHONENO) X(Text<30>, FAXNO) X(Real, LABORRATE) X(Real, QUANTITY)                 \
    X(UInt8, GraduatedTax) X(Real, GRADUATEDTAXBASE) X(Real, GRADUATEDTAXAMOUNT) X(Text<40>, DisplayTaxType)          \
    X(UInt8, TAXPURCHASEORDER) X(Real, GST) X(Text<20>, GSTNUMBER) X(Text<20>, ABNUMBER) X(Text<15>, LASTNAME)        \
    X(Text<10>, FIRSTNAME) X(Text<255>, DRIVELETTER) X(Text<40>, DISPLAYDATENAME) X(Text<3>, CURRENCYSYMBOL)          \
    X(Text<40>, DISPLAYCURRENCYSYMBOLOTHER) X(Text<40>, DISPLAYCURRENCYTYPE) X(UInt8, CURRENCYLOCATION)               \
    X(Real, MINAMOUNT) X(Text<40>, EMAILADDRESS) X(UInt8, EMAILMESSAGELOCATION)                                       \
    X(UInt8, EMAILDISPLAYBUSINESSADDRESS) X(UInt8, EMAILPOPUPMESSAGE) X(Text<50>, WEBSITEADDRESS)                     \
    X(Real, INVENTORYMARKUP) X(UInt8, AUTOTAXITEM) X(Real, CUSTOMERTAXRATE) X(Real, CUSTOMERCOUNTYTAXRATE)            \
    X(Real, CUSTOMERCITYTAXRATE) X(UInt8, TAXABLE) X(UInt8, TAXSHIPPING) X(UInt8, SHIPPING)                           \
    X(Text<40>, ShippingMethod) X(UInt8, USESHIPPINGPERCENT) X(Real, SHIPPINGAMOUNT) X(UInt8, ALWAYSSHIPPING)         \
    X(Text<40>, UPSSERVERNAME) X(Text<20>, UPSUSERID) X(Text<20>, UPSPASSWORD) X(UInt8, PROHIBITESELLING)             \
    X(Text<10>, PRICE1) X(Text<10>, PRICE2) X(Text<10>, PRICE3) X(Text<10>, PRICE4) X(Text<10>, PRICE5)               \
    X(Text<10>, PRICE6) X(UInt8, REDLINEINVOICE) X(UInt8, REDLINECUSTOMER) X(UInt8, REDLINEINVENTORY)                 \
    X(UInt8, REDLINEPURCHASEORDER) X(UInt8, REDLINEBUSINESSEXPENSES) X(UInt8, NEWINVOICEASQUOTE) X(UInt8, HIDECOST)   \
    X(UInt8, HidePaidInvoices) X(UInt8, HidePaidPurchaseOrders) X(Real, FinanceCharge) X(UInt8, ALWAYSRESTOCKFEE)     \
    X(UInt8, USERESTOCKINGPERCENT) X(Real, RESTOCKINGFEE) X(UInt8, SPREADSHEETSTYLE) X(UInt8, DONOTTRACKSTOCK)        \
    X(UInt8, ADDNEWITEMSTOSTOCK) X(UInt8, ACCESSINVOICEPO) X(Text<20>, LABORCHARGESTRING)                             \
    X(Text<100>, LABORGLOBALTEXT) X(UInt8, ADDBACKORDERPRICE) X(UInt8, SETSCROLLBAR) X(UInt8, MakePDF)                \
    X(Real, VERSIONNO) X(Text<20>, BUSINESSNO) X(UInt8, TURNOFFBACKUP) X(UInt8, USESHORTDESCRIPTION)                  \
    X(UInt8, USESHORTDESCRIPTIONPO) X(UInt8, USEAVERAGECOST) X(Text<255>, WALLPAPER) X(Int32, COLOR)                  \
    X(UInt8, USECASHDRAWER) X(Text<3>, ESCCASH1) X(Text<3>, ESCCASH2) X(Text<3>, ESCCASH3) X(Text<4>, CASHPORT)       \
    X(Text<254>, EMAILINVOICESUBJECT) X(UInt8, EMAILREPORTNO) X(Text<254>, EMAILPOSUBJECT)                            \
    X(Text<254>, EMAILCMSUBJECT) X(Text<254>, EMAILCATALOGESUBJECT) X(Text<254>, EMAILFINANCESUBJECT)                 \
    X(Text<1000>, EMAILINVOICEMESSAGE) X(Text<1000>, EMAILPOMESSAGE) X(Text<1000>, EMAILCMMESSAGE)                    \
    X(Text<1000>, EMAILCATALOGEMESSAGE) X(Text<1000>, EMAILFINANCEMESSAGE)

// Spelling follows no single case, and C++ names are case-sensitive: PrintPriceA stands beside
// PRINTPRICEB, and DISPLAYLABEL1TYPE and DisplayLabelType are two separate fields. The paired
// captions begin at DATESTRING, each a Text<20>, and the second-set field is the first-set name
// with a 1 added: CMGROUP1STRING pairs with CMGROUP1STRING1, where the inner 1 belongs to the
// caption's name. A new caption needs both fields to keep that pairing. PRINTINVOICE and
// EMAILINVOICE are also read by invoiceBackOrders(), which tags the new invoice and its customer
// when either is nonzero.
#define SETREP_FIELDS(X)                                                                                              \
    X(UInt8, RECORDNO) X(UInt8, PrintDotMatrix) X(UInt8, HIDEGRAPHICLINES) X(UInt8, SetFonts) X(Text<20>, TYPEFACE)   \
    X(Int32, FONTSIZE) X(Int32, FONTCOLOR) X(Int32, FONTSTYLE) X(Text<64>, PaperPrinter) X(Text<64>, LabelPrinter)    \
    X(Text<64>, ReceiptPrinter) X(UInt8, USERECEIPTPRINTER) X(Text<255>, NETWORKPATH) X(UInt8, LogoSize)              \
    X(UInt8, ReverseLogo) X(Text<80>, LABELLINE) X(Text<80>, SHIPPINGLINE) X(ZText<30>, MAILMERGEDOCUMENT)            \
    X(ZText<255>, MAILMERGEPROGRAMPATH) X(UInt8, ADDPRICETOINVENTORYLABELS) X(UInt8, PrintPriceA)                     \
    X(UInt8, PRINTPRICEB) X(UInt8, PRINTPRICEC) X(UInt8, PRINTPRICED) X(UInt8, PRINTPRICEE) X(UInt8, PRINTPRICEF)     \
    X(UInt8, DONOTPRINTPHOTO) X(UInt8, HIDECOSTREPORTS) X(UInt8, HIDEDISCOUNTSUBTOTALREPORTS)                         \
    X(UInt8, PageNoDisplay) X(Int32, VENDORLABELCOPIES) X(Int32, INVENTORYLABELCOPIES)                                \
    X(Int32, CUSTOMERLABELCOPIES) X(Int32, USERLABELCOPIES) X(UInt8, DISPLAYCUSTOMERDISCOUNT)                         \
    X(UInt8, DISPLAYBACKORDER) X(UInt8, DISPLAYTAXNO) X(UInt8, REMOVERETURNADDRESS) X(UInt8, FREE3OF9VALUE)           \
    X(UInt8, UPSCSValue) X(UInt8, EnvelopeReverse) X(Text<40>, DisplayEnvelopeSize) X(Text<40>, DISPLAYPAPERSIZE)     \
    X(Text<40>, DISPLAYLABEL1TYPE) X(Text<40>, DisplayLabelType) X(UInt8, PickList)                                   \
    X(UInt8, PRINTCUSTOMERSHIPPINGADDRESS) X(UInt8, PRINTSHIPPING) X(UInt8, PRINTCHOICE) X(UInt8, EMAILINVOICE)       \
    X(UInt8, PRINTINVOICE) X(UInt8, PRINTPREVIEW) X(UInt8, PRINTNOHEADER) X(UInt8, NOCOMPANYADDRESS)                  \
    X(UInt8, NOCOMPANYPHONENO) X(UInt8, NOCUSTOMERPHONENO) X(UInt8, DISPLAYPAYMENT)                                   \
    X(UInt8, HIDEINVOICECOSTEXTENSIONS) X(UInt8, PRINTITEMSABOVEMIN) X(UInt8, PRINTCUSTOMERBACKORDERINVOICES)         \
    X(UInt8, REBILLEXACT) X(UInt8, ADDMEMOPICKLIST) X(UInt8, PrintInvoiceLabels)                                      \
    X(UInt8, PrintCustomerAddressLabel) X(UInt8, PrintCustomerShippingLabel) X(UInt8, PrintTotalItems)                \
    X(UInt8, ADDSHORTDESCRIPTIONTOSTOCKNO) X(UInt8, ADDBLANKITEMLINE) X(UInt8, PrintOnlyPDF)                          \
    X(Int32, COPIESINVOICE) X(Int32, COPIESCREDITMEMO) X(Int32, COPIESPURCHASEORDER) X(Text<20>, DATESTRING)          \
    X(Text<20>, DATESTRING1) X(Text<20>, CUSTOMERNOSTRING) X(Text<20>, CUSTOMERNOSTRING1)                             \
    X(Text<20>, SALESIDSTRING) X(Text<20>, SALESIDSTRING1) X(Text<20>, TAXNOSTRING) X(Text<20>, TAXNOSTRING1)         \
    X(Text<20>, ABNSTRING) X(Text<20>, ABNSTRING1) X(Text<20>, CREDITMEMONOSTRING) X(Text<20>, CREDITMEMONOSTRING1)   \
    X(Text<20>, SUBTOTALSTRING) X(Text<20>, SUBTOTALSTRING1) X(Text<20>, DISCSTRING) X(Text<20>, DISCSTRING1)         \
    X(Text<20>, DISCTOTALSTRING) X(Text<20>, DISCTOTALSTRING1) X(Text<20>, LABORSTRING) X(Text<20>, LABORSTRING1)     \
    X(Text<20>, SHIPPINGSTRING) X(Text<20>, SHIPPINGSTRING1) X(Text<20>, STATETAXSTRING)                              \
    X(Text<20>, STATETAXSTRING1) X(Text<20>, GSTSTRING) X(Text<20>, GSTSTRING1) X(Text<20>, CITYTAXSTRING)            \
    X(Text<20>, CITYTAXSTRING1) X(Text<20>, TOTALSTRING) X(Text<20>, TOTALSTRING1) X(Text<20>, PAIDSTRING)            \
    X(Text<20>, PAIDSTRING1) X(Text<20>, TOTALCREDITSTRING) X(Text<20>, TOTALCREDITSTRING1)                           \
    X(Text<20>, TOTALDUESTRING) X(Text<20>, TOTALDUESTRING1) X(Text<20>, CREDITMEMOSTRING)                            \
    X(Text<20>, CREDITMEMOSTRING1) X(Text<20>, ITNOSTRING) X(Text<20>, ITNOSTRING1) X(Text<20>, STOCKNOSTRING)        \
    X(Text<20>, STOCKNOSTRING1) X(Text<20>, QUANTITYSTRING) X(Text<20>, QUANTITYSTRING1) X(Text<20>, UNITSTRING)      \
    X(Text<20>, UNITSTRING1) X(Text<20>, LOCATIONSTRING) X(Text<20>, LOCATIONSTRING1)                                 \
    X(Text<20>, DESCRIPTIONSTRING) X(Text<20>, DESCRIPTIONSTRING1) X(Text<20>, PRICESTRING)                           \
    X(Text<20>, PRICESTRING1) X(Text<20>, AMOUNTSTRING) X(Text<20>, AMOUNTSTRING1) X(Text<20>, CMGROUP1STRING)        \
    X(Text<20>, CMGROUP1STRING1) X(Text<20>, CMGROUP2STRING) X(Text<20>, CMGROUP2STRING1) X(Text<20>, QUOTESTRING)    \
    X(Text<20>, QUOTESTRING1) X(Text<20>, PACKINGLISTSTRING) X(Text<20>, PACKINGLISTSTRING1)                          \
    X(Text<20>, ORDERNOSTRING) X(Text<20>, ORDERNOSTRING1) X(Text<20>, INVOICESTRING) X(Text<20>, INVOICESTRING1)     \
    X(Text<20>, INGROUP1STRING) X(Text<20>, INGROUP1STRING1) X(Text<20>, INGROUP2STRING)                              \
    X(Text<20>, INGROUP2STRING1) X(Text<20>, ACCOUNTNOSTRING) X(Text<20>, ACCOUNTNOSTRING1)                           \
    X(Text<20>, PARTNOSTRING) X(Text<20>, PARTNOSTRING1) X(Text<20>, POGROUP1STRING) X(Text<20>, POGROUP1STRING1)     \
    X(Text<20>, POGROUP2STRING) X(Text<20>, POGROUP2STRING1) X(Text<20>, PURCHASEORDERSTRING)                         \
    X(Text<20>, PURCHASEORDERSTRING1) X(Text<20>, PHONESTRING) X(Text<20>, PHONESTRING1) X(Text<20>, ATTNSTRING)      \
    X(Text<20>, ATTNSTRING1)

// Here the key field is spelled RecordNo, not RECORDNO as in the two lists above, and the key in
// Settings.cpp names it the same way. UInt8 holds 0 to 255, enough for the fixed numbers 1 to 22.
// TAX, COUNTYTAX, CITYTAX and GST are kept as separate sums, and TotalItems is a whole number
// where the other figures are Real.
#define TOTALINV_FIELDS(X)                                                                                            \
    X(UInt8, RecordNo) X(Real, COST) X(Real, RETAIL) X(Real, DISCOUNT) X(Real, COD) X(Real, SHIPPING) X(Real, TAX)    \
    X(Real, COUNTYTAX) X(Real, CITYTAX) X(Real, LABOR) X(Real, TOTALDUE) X(Real, GST) X(Real, TOTALCOST)              \
    X(Int32, TotalItems)

namespace data {

// The single company-setup record, number 1 (not auto-numbered).
struct SetUp : files::Record {
    // Expands to the data members, so that a setting is read as ctx.SET.ADDBACKORDERPRICE. As
    // RECORDNO is not auto-numbered, it has to be set to 1 before the record is inserted.
    SETUP_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    // The constant stores the address of table() and a position, not the key itself, so it can be
    // constexpr although the description is built at run time. Position 0 is SET:RecordNo_Key; a
    // key inserted before it in Settings.cpp would make this constant refer to the new one.
    static constexpr files::KeyRef RecordNo_Key{&SetUp::table, 0};
};

// The single report-settings record, number 1. The caption fields come in pairs:
// ...STRING belongs to the first caption set, ...STRING1 to the second.
struct SetRep : files::Record {
    // The report settings are read through ctx.SER, where switches such as PRINTINVOICE are tested
    // as zero or nonzero.
    SETREP_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    // The key has one field, RECORDNO, so the settings record is fetched by putting 1 there first.
    static constexpr files::KeyRef RecordNo_Key{&SetRep::table, 0};
};

// One running total per category, at the fixed RecordNo 1 to 22.
struct TotalInv : files::Record {
    // No category name is stored in the row: RecordNo alone says which category the figures belong
    // to, so renumbering would move totals to another category.
    TOTALINV_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    // As the primary key it allows one row per RecordNo, which keeps a category from having two
    // totals.
    static constexpr files::KeyRef RecordNo_Key{&TotalInv::table, 0};
};

} // namespace data
