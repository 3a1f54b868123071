/*
 * Declares the records of invoices, credit memos, their lines and the customer's account, each
 * from a list of X(type, name). The struct expands its list into members and table() expands the
 * same list into described fields, so both keep the same names, types and order. Lines join their
 * document by number: Description through InvoiceNo, Crscription through CreditMemoNo. Finance
 * entries carry both numbers beside the customer's. The KeyRef constants hold positions in the key
 * lists of Documents.cpp and must follow every change of order there.
 */
#pragma once

// Sales documents and the customer's account.

#include "platform/files/Table.h"

// Name, company and address are stored in the invoice itself, so the name keys sort by what the
// invoice holds and not by the customer's record. The tax, county, city and GST amounts each have
// their rate beside them, which the lines do not have. LINEITEMDISCOUNT is a UInt8 here, but a
// Real of the same name in the lines, so copying one to the other compiles and means something
// else. VoidInvoice, ReBill, DISPLAYREBILLCYCLE and Date also feed the RebillDue column, so
// renaming one means changing the text in table() too.
#define INVOICE_FIELDS(X)                                                                                             \
    X(Int32, RECORDNO) X(Int32, InvoiceNo) X(Text<10>, CustomerNo) X(Text<25>, LName) X(Text<15>, FName)              \
    X(Text<40>, CUSTOMER) X(Text<40>, Company) X(Text<35>, SName) X(Text<40>, SCompany) X(Text<40>, SADDRESS)         \
    X(Text<40>, SADDRESS2) X(Text<40>, SADDRESS3) X(Text<25>, SCity) X(Text<20>, SCounty) X(Text<3>, SState)          \
    X(Text<25>, SCountry) X(Text<10>, SZipCode) X(Text<30>, SPHONENO) X(Text<10>, SUPSCSVALUE) X(Text<40>, SATTN)     \
    X(Text<5>, SHORTNAME) X(Text<20>, POnumber) X(Text<10>, SalesmanNo) X(Int32, Year) X(Int32, Month)                \
    X(Date, Date) X(Real, CUSTOMERDISCOUNT) X(UInt8, USEPERCENTDISCOUNT) X(Real, AMOUNT) X(Real, Tax)                 \
    X(Real, TAXRATE) X(Real, COUNTYTAX) X(Real, COUNTYTAXRATE) X(Real, CITYTAX) X(Real, CITYTAXRATE) X(Real, GST)     \
    X(Real, GSTTAXRATE) X(Real, LABOR) X(Real, LABORRATE) X(Real, COST) X(Real, RETAIL) X(Real, TOTALDISCOUNT)        \
    X(UInt8, LINEITEMDISCOUNT) X(Real, AmountPaid) X(Real, TotalDue) X(Date, DatePaid) X(Real, AmountOwed)            \
    X(Real, AMOUNTCUSTOMERCREDIT) X(UInt8, USECUSTOMERCREDIT) X(Text<10>, TERMNAME1) X(Text<10>, TERMNAME2)           \
    X(Text<10>, TERMNAME3) X(Real, TERMS30DAYS) X(Real, TERMS60DAYS) X(Real, TERMS90DAYS) X(Real, THIRTYDAYS)         \
    X(Real, SIXTYDAYS) X(Real, NINETYDAYS) X(UInt8, ADDSHIPPING) X(Real, SHIPPING) X(Text<40>, SHIPPINGMETHOD)        \
    X(Text<24>, SHIPPINGTRACKINGNO) X(Date, ShippingDate) X(Text<10>, SHIPPINGZONE) X(UInt8, TAXSHIPPING)             \
    X(Real, SHIPPINGTAX) X(Real, COD) X(Text<20>, PAYMENTTERMS) X(Text<1>, Printed) X(Text<40>, Salesman)             \
    X(Real, WEIGHT) X(UInt8, Quotes) X(UInt8, ReBill) X(Text<15>, DISPLAYREBILLCYCLE) X(Text<1000>, Memos)            \
    X(UInt8, CURRENCYLOCATION) X(Text<40>, DISPLAYCURRENCYTYPE) X(Text<3>, CURRENCYSYMBOL) X(Real, CURRENCYRATE)      \
    X(Text<10>, DEFAULTPRICELABEL) X(UInt8, POORGINAL) X(UInt8, BACKORDERINVOICE) X(UInt8, VoidInvoice)               \
    X(Date, VOIDDATE) X(Text<40>, VOIDSALESMAN) X(Int32, TOTALITEMS)

// A line holds tax amounts but no rates; those stand in the invoice. It carries its own CustomerNo
// and Date, and the customer, stock and date keys are built from these, so a new customer or date
// on the invoice has to be written to its lines as well. Spelling counts: the category fields are
// CATAGORY and SUBCATAGORY, and the member is PONUMBER here but POnumber in Invoice.
#define DESCRIPTION_FIELDS(X)                                                                                         \
    X(Int32, RECORDNO) X(Int32, InvoiceNo) X(Text<20>, PONUMBER) X(Int32, ItemNo) X(Text<10>, CustomerNo)             \
    X(Text<10>, SalesNo) X(Text<20>, VENDORNO) X(Text<40>, VENDOR) X(UInt8, LABORBUTTON) X(Text<20>, CATAGORY)        \
    X(Text<20>, SUBCATAGORY) X(Text<500>, DESCRIPTION) X(Text<30>, SERIALNO) X(Real, QUANTITY)                        \
    X(Text<10>, PACKAGESIZE) X(Real, COST) X(Real, AMOUNTCOST) X(Text<10>, PRICELABEL1) X(Text<10>, PRICELABEL2)      \
    X(Text<10>, PRICELABEL3) X(Text<10>, PRICELABEL4) X(Text<10>, PRICELABEL5) X(Text<10>, PRICELABEL6)               \
    X(Real, PRICE) X(Real, PRICE1) X(Real, PRICE2) X(Real, PRICE3) X(Real, PRICE4) X(Real, PRICE5) X(Real, PRICE6)    \
    X(Real, AMOUNT) X(Real, AMOUNTWITHTAX) X(Real, LINEITEMDISCOUNT) X(Real, DISCOUNTAMOUNT) X(Real, TAX)             \
    X(Real, CITYTAX) X(Real, COUNTYTAX) X(Real, GST) X(Real, LABOR) X(Text<20>, StockNo) X(Date, Date)                \
    X(Int32, MONTH) X(Int32, YEAR) X(UInt8, TAXABLE) X(UInt8, GSTTAXABLE) X(Real, WEIGHT) X(Text<10>, LOCATION)       \
    X(UInt8, BackOrder) X(Date, DELIVERYDATE) X(Real, AMOUNTBACKORDERED) X(Text<1>, SPECIALITEM)                      \
    X(UInt8, LISTSPECIALITEM) X(UInt8, AUCTIONITEM) X(Text<250>, COMMENTS)

// Close to the invoice's list, but not the same, so members cannot be copied across by name alone.
// The invoice number is INVOICENO, the percent switch is USEDISCOUNTPERCENT where Invoice has
// USEPERCENTDISCOUNT, and SHIPPINGZONE is Text<40> against Text<10> there. There is a MONTH but no
// year field; the year has to be taken from Date.
#define CREDIT_FIELDS(X)                                                                                              \
    X(Int32, RECORDNO) X(Int32, CreditMemoNo) X(Int32, INVOICENO) X(Text<10>, CustomerNo) X(Text<25>, LName)          \
    X(Text<15>, FName) X(Text<40>, CUSTOMER) X(Text<40>, Company) X(Text<35>, SName) X(Text<40>, SCompany)            \
    X(Text<40>, SADDRESS) X(Text<40>, SADDRESS2) X(Text<40>, SADDRESS3) X(Text<25>, SCity) X(Text<3>, SState)         \
    X(Text<20>, SCounty) X(Text<25>, SCountry) X(Text<10>, SZipCode) X(Text<10>, SUPSCSVALUE) X(Text<30>, SPHONENO)   \
    X(Text<40>, SATTN) X(Text<20>, PONUMBER) X(Text<10>, SalesmanNo) X(Int32, MONTH) X(Date, Date)                    \
    X(Real, CUSTOMERDISCOUNT) X(UInt8, USEDISCOUNTPERCENT) X(Real, TAX) X(Real, TAXRATE) X(Real, GST)                 \
    X(Real, GSTTAXRATE) X(Real, COUNTYTAX) X(Real, COUNTYTAXRATE) X(Real, CITYTAX) X(Real, CITYTAXRATE)               \
    X(Real, LABOR) X(Real, LABORRATE) X(Real, COST) X(Real, RETAIL) X(Real, TOTALDISCOUNT)                            \
    X(UInt8, LINEITEMDISCOUNT) X(Real, TotalDue) X(Real, SHIPPING) X(Text<40>, SHIPPINGZONE) X(Text<1>, Printed)      \
    X(Text<40>, DISPLAYCURRENCYTYPE) X(Text<3>, CURRENCYSYMBOL) X(Real, CURRENCYRATE) X(UInt8, CURRENCYLOCATION)      \
    X(Real, RESTOCKINGAMOUNT) X(Text<40>, DISPLAYPAYMENTTERMS) X(Text<40>, Salesman) X(Text<50>, TAXINFO)             \
    X(Int32, TOTALITEMS) X(UInt8, VoidCreditMemo) X(Date, VOIDDATE) X(Text<40>, VOIDSALESMAN) X(Text<1000>, Memos)

// Much of what Description spells in mixed case is in capitals here: CUSTOMERNO, SALESNO, STOCKNO
// and DATE. The key lists in table() use the same spelling. Like an invoice line it holds tax
// amounts without rates, and it has a single PRICE where Description also keeps PRICE1 to PRICE6.
#define CRSCRIPTION_FIELDS(X)                                                                                         \
    X(Int32, RECORDNO) X(Int32, CreditMemoNo) X(Int32, ItemNo) X(Text<20>, PONUMBER) X(Text<10>, CUSTOMERNO)          \
    X(Text<10>, SALESNO) X(UInt8, LABORBUTTON) X(Text<20>, CATAGORY) X(Text<20>, SUBCATAGORY)                         \
    X(Text<500>, DESCRIPTION) X(Text<30>, SERIALNO) X(Real, QUANTITY) X(Text<10>, PACKAGESIZE) X(Real, COST)          \
    X(Real, AMOUNTCOST) X(Real, PRICE) X(UInt8, PRICEOPTION) X(Real, AMOUNT) X(Real, AMOUNTWITHTAX)                   \
    X(Real, LINEITEMDISCOUNT) X(Real, DISCOUNTAMOUNT) X(Real, TAX) X(Real, COUNTYTAX) X(Real, CITYTAX) X(Real, GST)   \
    X(UInt8, TAXABLE) X(UInt8, GSTTAXABLE) X(Real, LABOR) X(Text<20>, STOCKNO) X(Date, DATE) X(Real, RESTOCKINGFEE)   \
    X(Real, RESTOCKINGAMOUNT) X(UInt8, RESTOCKINGCHECK) X(UInt8, AUCTIONITEM) X(UInt8, ADDITEMTOSTOCK)                \
    X(Text<250>, COMMENTS)

// InvoiceNo and CreditMemoNo stand side by side, so an entry can be found from either kind of
// document. Salesman is Text<15> here but Text<40> in Invoice and Credit, so a long name does not
// fit whole.
#define FINANCE_FIELDS(X)                                                                                             \
    X(Int32, RECORDNO) X(Text<10>, CustomerNo) X(Int32, Year) X(Int32, Month) X(Int32, InvoiceNo)                     \
    X(Int32, CreditMemoNo) X(Date, Date) X(Text<40>, DisplayPaymentTerms) X(Text<20>, MoneyOrderNo)                   \
    X(Int32, CheckNo) X(Text<40>, Bank) X(Text<25>, CreditCardNo) X(Text<5>, CreditCardDate)                          \
    X(Text<8>, CreditCardAuthorizeNo) X(Text<20>, CreditCardOrderID) X(Int32, CreditCardVinNo) X(Real, Tax)           \
    X(Real, GST) X(Real, CountyTax) X(Real, CityTax) X(Text<15>, Salesman) X(Real, InvoiceTotal) X(Real, AmountDue)   \
    X(Real, AmountPaid) X(UInt8, InitialBalance) X(UInt8, CheckInvoice) X(Real, ThirtyDays) X(Real, SixtyDays)        \
    X(Real, NinetyDays)

namespace data {

// One invoice or, with Quotes = 1, one quote. InvoiceNo is the document number.
struct Invoice : files::Record {
    // Inside this struct, Salesman and Memos are these text fields and hide the record types of
    // the same names.
    INVOICE_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    // Positions in the key list, counted from 0. This one is not the primary key: to fetch one
    // invoice use InvoiceNo_Key.
    static constexpr files::KeyRef RecordNo_Key{&Invoice::table, 0};
    static constexpr files::KeyRef InvoiceNo_Key{&Invoice::table, 1};
    // Sorted by customer and then by number, so the invoices of one customer lie together in
    // number order.
    static constexpr files::KeyRef Customer_Key{&Invoice::table, 2};
    static constexpr files::KeyRef CustomerName_Key{&Invoice::table, 3};
    static constexpr files::KeyRef CompanyName_key{&Invoice::table, 4};
    static constexpr files::KeyRef Date_Key{&Invoice::table, 5};
    static constexpr files::KeyRef POnumber_Key{&Invoice::table, 6};
    static constexpr files::KeyRef SalesmanNo_Key{&Invoice::table, 7};
    static constexpr files::KeyRef Quotes_Key{&Invoice::table, 8};
    // Groups by the ReBill flag and the cycle's text, not by date; the next due day is found
    // through RebillDue.
    static constexpr files::KeyRef InvoiceRebill_Key{&Invoice::table, 9};
    static constexpr files::KeyRef ShippingTrackingNo_Key{&Invoice::table, 10};
    static constexpr files::KeyRef ShippingDate_Key{&Invoice::table, 11};
    static constexpr files::KeyRef RefererName_Key{&Invoice::table, 12};

    // Kept by the driver on every write: the day it next falls due for a
    // rebill (rules::rebillDueOf), 0 when it does not recur.
    static constexpr const char* RebillDue = "_rebillDue";
};

// One line of an invoice or quote; ItemNo numbers the lines within the invoice.
struct Description : files::Record {
    // The text field is DESCRIPTION in capitals, apart from the struct's own name; a member called
    // Description would clash with it, as a data member may not bear the name of its class when
    // that class has a constructor.
    DESCRIPTION_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Description::table, 0};
    // Use this one to read an invoice's lines in ItemNo order; Invoice_Key finds the same lines
    // without promising that order.
    static constexpr files::KeyRef InvoiceNo_Key{&Description::table, 1};
    static constexpr files::KeyRef CustomerNo_Key{&Description::table, 2};
    static constexpr files::KeyRef StockNoDate_Key{&Description::table, 3};
    static constexpr files::KeyRef Invoice_Key{&Description::table, 4};
    // This key and the next cover the same two fields; the other has a minus before CustomerNo in
    // its field list, so they are separate keys and not interchangeable.
    static constexpr files::KeyRef CustomerNoStockNo_Key{&Description::table, 5};
    static constexpr files::KeyRef CustomerNoStockNoR_Key{&Description::table, 6};
    static constexpr files::KeyRef VendorStockNo_Key{&Description::table, 7};
    static constexpr files::KeyRef StockNo_Key{&Description::table, 8};
    static constexpr files::KeyRef Date_Key{&Description::table, 9};
    static constexpr files::KeyRef StockNoCustomerNo_Key{&Description::table, 10};
    static constexpr files::KeyRef CustomerNoBackOrder_Key{&Description::table, 11};
    static constexpr files::KeyRef SalesNo_Key{&Description::table, 12};
    static constexpr files::KeyRef Category_Key{&Description::table, 13};
    // The key has no _Key ending, so Description::SubCategory is a key, while the field is
    // SUBCATAGORY. It differs from Category_Key in putting the subcategory first.
    static constexpr files::KeyRef SubCategory{&Description::table, 14};
};

// One credit memo; INVOICENO names the invoice it refers to.
struct Credit : files::Record {
    CREDIT_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Credit::table, 0};
    // The primary key, and the one through which a memo's lines are joined to it.
    static constexpr files::KeyRef CreditMemoNo_Key{&Credit::table, 1};
    static constexpr files::KeyRef Customer_Key{&Credit::table, 2};
    static constexpr files::KeyRef CustomerName_Key{&Credit::table, 3};
    static constexpr files::KeyRef CompanyName_key{&Credit::table, 4};
    static constexpr files::KeyRef SalesmanNo_Key{&Credit::table, 5};
    static constexpr files::KeyRef Date_Key{&Credit::table, 6};
    // Reads the memos of one invoice through INVOICENO; there may be none or several, so a search
    // has to go on past the first match.
    static constexpr files::KeyRef Invoice_Key{&Credit::table, 7};
};

// One line of a credit memo, numbered within its memo by ItemNo.
struct Crscription : files::Record {
    CRSCRIPTION_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    // There is no key on CUSTOMERNO: the lines of one customer are reached through
    // Credit::Customer_Key and then CreditMemoNo_Key for each memo.
    static constexpr files::KeyRef RecordNo_Key{&Crscription::table, 0};
    static constexpr files::KeyRef CreditMemoNo_Key{&Crscription::table, 1};
    static constexpr files::KeyRef Date_Key{&Crscription::table, 2};
    static constexpr files::KeyRef SalesNo_Key{&Crscription::table, 3};
};

// One entry of a customer's account: a charge, a payment, a credit, a finance charge
// or an opening balance. The customer's balance is the sum of AmountDue.
struct Finance : files::Record {
    // The balance is not stored here. Entries with AmountDue 100.00 and -40.00 give 60.00, so a
    // balance kept elsewhere has to be recomputed when an entry is added, changed or deleted.
    FINANCE_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Finance::table, 0};
    static constexpr files::KeyRef YearCustomerNo_Key{&Finance::table, 1};
    static constexpr files::KeyRef InvoiceNo_Key{&Finance::table, 2};
    static constexpr files::KeyRef CreditMemoNo_Key{&Finance::table, 3};
    static constexpr files::KeyRef Date_Key{&Finance::table, 4};
    // This and the three keys after it all begin with CustomerNo. For a plain sum the order within
    // the customer does not matter; CustomerDate_Key gives the entries by date, the other two by
    // document.
    static constexpr files::KeyRef CustomerNo_Key{&Finance::table, 5};
    static constexpr files::KeyRef CustomerDate_Key{&Finance::table, 6};
    static constexpr files::KeyRef CustomerInvoice_Key{&Finance::table, 7};
    static constexpr files::KeyRef CustomerCreditMemo_Key{&Finance::table, 8};
    static constexpr files::KeyRef CreditCardTerms_Key{&Finance::table, 9};
    static constexpr files::KeyRef BankTerms_Key{&Finance::table, 10};
    // Covers the stored Year and Month, not Date, so an entry appears in the month these two
    // fields say.
    static constexpr files::KeyRef YearMonth_Key{&Finance::table, 11};
};

} // namespace data
