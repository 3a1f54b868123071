/*
 * Defines the party records and their field lists. Each list is a macro that applies another
 * macro, X, to its fields, so one list yields both the struct's members here and the field
 * descriptors in Parties.cpp, and the two cannot drift apart. Lists with a second parameter, X_AS,
 * use it for a field whose table name differs from its member name. The KeyRef constants in a
 * struct pair its table() with a key's position in the list built there; those positions are kept
 * by hand, so both files change together.
 */
#pragma once

// The parties the firm deals with.

#include "platform/files/Table.h"

// For a field whose name cannot be its member's: a member may not carry the name
// of its own record type. The field keeps its name in the table.
#define DATA_MEMBER_AS(type, member, name) FILES_MEMBER(type, member)
// Self is the alias that each table() declares before it expands the list. The trailing comma
// separates the entries inside the braces, so the lists need no commas of their own. The
// customer's name, for example, becomes ::files::field<&Self::Customer_>("Customer"), in the
// descriptor, while DATA_MEMBER_AS drops the name and declares just the member.
#define DATA_FIELD_AS(type, member, name) ::files::field<&Self::member>(name),

// The field Salesman needs no X_AS, because the record type here is Customer. CustomerNo and
// SalesNo are Text<10>, as are the matching fields of the sales-person and purchasing records, so
// widen them together.
#define CUSTOMER_FIELDS(X, X_AS)                                                                                      \
    X(Int32, RECORDNO) X(Text<10>, CustomerNo) X(Date, Date) X(Text<25>, LName) X(Text<15>, FName)                    \
    X_AS(Text<40>, Customer_, "Customer") X(Text<40>, Company) X(Text<40>, Address) X(Text<40>, Address2)             \
    X(Text<40>, Address3) X(Text<25>, City) X(Text<3>, State) X(Text<20>, County) X(Text<25>, Country)                \
    X(Text<10>, ZipCode) X(Text<40>, ATTN) X(Text<35>, SName) X(Text<40>, SCompany) X(Text<40>, SAddress)             \
    X(Text<40>, SAddress2) X(Text<40>, SAddress3) X(Text<25>, SCity) X(Text<3>, SState) X(Text<20>, SCounty)          \
    X(Text<25>, SCountry) X(Text<10>, SZipCode) X(Text<30>, SPHONENO) X(Text<10>, SUpscsValue) X(Text<40>, SATTN)     \
    X(UInt8, SameAddress) X(Real, TaxAmount) X(Real, CountyTax) X(Real, CityTax) X(Text<20>, TaxNumber)               \
    X(UInt8, NoPSTTax) X(UInt8, NoGSTTax) X(Text<30>, PhoneNo) X(Text<30>, PhoneNo2) X(Text<30>, FaxNo)               \
    X(UInt8, LongDistance) X(Real, CustomerDiscount) X(Text<50>, Comments) X(Text<5000>, CommentList)                 \
    X(Text<40>, EmailAddress) X(Text<40>, WebSiteAddress) X(Text<40>, Bank) X(Text<40>, Bank1)                        \
    X(Text<20>, BankAccountNo) X(Text<20>, BankAccountNo1) X(Text<25>, CreditCardNo) X(Text<25>, CreditCardNo1)       \
    X(Text<5>, CreditCardDate) X(Text<5>, CreditCardDate1) X(Text<40>, DisplayPaymentTerms)                           \
    X(Text<40>, DisplayPaymentTerms1) X(Int32, VinNo) X(Int32, VinNo1) X(UInt8, PaymentPerCentTerms)                  \
    X(Real, Terms30Days) X(Real, Terms60Days) X(Real, Terms90Days) X(Real, Balance) X(UInt8, FinancePresent)          \
    X(UInt8, InventoryPresent) X(Real, CreditLimit) X(Real, CreditLeft) X(Text<10>, ShippingZone)                     \
    X(Text<40>, ShippingMethod) X(UInt8, UseShippingPerCent) X(Real, ShippingAmount) X(Text<3>, CurrencySymbol)       \
    X(Text<40>, DisplayCurrencySymbolOther) X(Text<40>, DisplayCurrencyType) X(Real, CurrencyRate)                    \
    X(UInt8, CurrencyLocation) X(Text<5>, ShortName) X(UInt8, UseAlternateLanguage) X(Text<10>, DefaultPriceLabel)    \
    X(Text<10>, SalesNo) X(Text<40>, Salesman)

// Vendor_ is Text<40>, and so is the Vendor field of VenFin, PurOrder, PurDescription, Ststrend
// and Stock. If one of those were narrower, a long name could no longer match.
#define VENDOR_FIELDS(X, X_AS)                                                                                        \
    X(Int32, RECORDNO) X_AS(Text<40>, Vendor_, "Vendor") X(Text<20>, AccountNo) X(Text<25>, LName)                    \
    X(Text<15>, FName) X(Text<40>, VendorPOC) X(Text<40>, Address) X(Text<40>, Address2) X(Text<40>, Address3)        \
    X(Text<25>, City) X(Text<3>, State) X(Text<20>, County) X(Text<25>, Country) X(Text<10>, ZipCode)                 \
    X(Text<10>, VUpscsValue) X(Text<40>, ATTN) X(Text<30>, PhoneNo) X(Text<30>, PhoneNo2) X(Text<30>, FaxNo)          \
    X(UInt8, LongDistance) X(Real, TaxAmount) X(Real, CountyTax) X(Real, CityTax) X(UInt8, NoPSTTax)                  \
    X(UInt8, NoGSTTax) X(Real, VendorDiscount) X(Real, Balance) X(Text<50>, Comments) X(Text<40>, EmailAddress)       \
    X(Text<40>, WebSiteAddress) X(UInt8, FinancePresent) X(UInt8, InventoryPresent) X(Text<3>, CurrencySymbol)        \
    X(Text<40>, DisplayCurrencySymbolOther) X(Text<40>, DisplayCurrencyType) X(Real, CurrencyRate)                    \
    X(UInt8, CurrencyLocation) X(Text<10>, ShippingZone) X(Text<40>, ShippingMethod) X(UInt8, UseShippingPerCent)     \
    X(Real, ShippingAmount) X(Text<5000>, CommentList) X(Text<10>, SalesNo) X(Text<40>, Salesman)                     \
    X(UInt8, UseAlternateLanguageVendor)

// Inside the struct the field Vendor hides the type of that name, so code there must write
// data::Vendor to mean the record. Year is stored beside Date, and YearVendor_Key uses the stored
// Year, so changing Date alone leaves an entry where it was in that key.
#define VENFIN_FIELDS(X)                                                                                              \
    X(Int32, RECORDNO) X(Text<40>, Vendor) X(Text<20>, AccountNo) X(Int32, AccRecordNo) X(Int32, POrderNo)            \
    X(Text<15>, Salesman) X(Date, Date) X(Int32, Month) X(Int32, Year) X(Text<20>, Category)                          \
    X(Text<40>, DisplayPaymentTerms) X(Int32, CheckNo) X(Text<20>, MoneyOrderNo) X(Text<25>, CreditCardNo)            \
    X(Real, AmountTotal) X(Real, AmountDue) X(Real, AmountPaid) X(UInt8, CheckPurchaseOrder)                          \
    X(UInt8, DoNotPostBusinessExpense)

// SALESMAN differs from the type name Salesman by its capitals, so it needs no DATA_MEMBER_AS. C++
// code must keep each list's own spelling: COMMENTS here, but Comments in the customer record.
#define SALESMAN_FIELDS(X)                                                                                            \
    X(Int32, RECORDNO) X(Text<10>, SalesNo) X(Text<25>, LName) X(Text<15>, FName) X(Text<40>, SALESMAN)               \
    X(Text<40>, ADDRESS) X(Text<40>, ADDRESS2) X(Text<40>, ADDRESS3) X(Text<25>, City) X(Text<3>, State)              \
    X(Text<20>, COUNTY) X(Text<25>, COUNTRY) X(Text<10>, ZipCode) X(Text<25>, PHONENO) X(Text<15>, SSAN)              \
    X(Text<40>, DISPLAYGROSSPROFITCOMMISSION) X(UInt8, ALLOWCOMMISSION) X(Real, COMMISSIONRATE)                       \
    X(Text<500>, COMMENTS)

namespace data {

// One customer, found by CustomerNo.
struct Customer : files::Record {
    CUSTOMER_FIELDS(FILES_MEMBER, DATA_MEMBER_AS)

    static const files::TableDesc& table();

    // A KeyRef holds only the address of table() and a number, so defining it builds no
    // descriptor. The number counts from 0 in the key list of Customer::table(). Were a new key
    // put in front of CUS:CustomerName_Key, that key would move from 4 to 5, yet CustomerName_Key
    // would still say 4 and so mean the new one. A key added at the end, here as 16, leaves the
    // others as they are.
    static constexpr files::KeyRef RecordNo_Key{&Customer::table, 0};
    static constexpr files::KeyRef Customer_Key{&Customer::table, 1};
    static constexpr files::KeyRef Date_Key{&Customer::table, 2};
    // The one key of this table that does not admit duplicates, so the one to use when a single
    // customer is meant.
    static constexpr files::KeyRef CustomerNo_Key{&Customer::table, 3};
    static constexpr files::KeyRef CustomerName_Key{&Customer::table, 4};
    static constexpr files::KeyRef Phone_Key{&Customer::table, 5};
    static constexpr files::KeyRef ZipCode_Key{&Customer::table, 6};
    static constexpr files::KeyRef Company_Key{&Customer::table, 7};
    static constexpr files::KeyRef EmailAddress_Key{&Customer::table, 8};
    static constexpr files::KeyRef County_Key{&Customer::table, 9};
    static constexpr files::KeyRef CountyName_Key{&Customer::table, 10};
    static constexpr files::KeyRef State_Key{&Customer::table, 11};
    static constexpr files::KeyRef StateR_Key{&Customer::table, 12};
    static constexpr files::KeyRef Country_Key{&Customer::table, 13};
    static constexpr files::KeyRef SalesNo_Key{&Customer::table, 14};
    static constexpr files::KeyRef CountryName_Key{&Customer::table, 15};
};

// One vendor, found by its name; the vendor's tables link to it by that name.
struct Vendor : files::Record {
    VENDOR_FIELDS(FILES_MEMBER, DATA_MEMBER_AS)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Vendor::table, 0};
    static constexpr files::KeyRef VendorNo_Key{&Vendor::table, 1};
    // Goes by the name held in Vendor_, so a renamed vendor loses touch with its rows in the other
    // tables unless their Vendor fields change too.
    static constexpr files::KeyRef Vendor_Key{&Vendor::table, 2};
    static constexpr files::KeyRef VendorName_Key{&Vendor::table, 3};
    static constexpr files::KeyRef Phone_Key{&Vendor::table, 4};
    // Same field as Phone_Key, but with the minus in its key part. The small k matches the key's
    // name in the table.
    static constexpr files::KeyRef PhoneR_key{&Vendor::table, 5};
    static constexpr files::KeyRef CityState_Key{&Vendor::table, 6};
    static constexpr files::KeyRef EmailAddress_Key{&Vendor::table, 7};
    static constexpr files::KeyRef SalesNo_Key{&Vendor::table, 8};
};

// One entry of a vendor's account: a purchase-order charge or a payment.
struct VenFin : files::Record {
    VENFIN_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&VenFin::table, 0};
    static constexpr files::KeyRef POrderNo_Key{&VenFin::table, 1};
    static constexpr files::KeyRef Vendor_Key{&VenFin::table, 2};
    static constexpr files::KeyRef VendorDate_Key{&VenFin::table, 3};
    static constexpr files::KeyRef DateCheckNo_Key{&VenFin::table, 4};
    // The one key of this table with IncludeEmpty, so a walk along it can meet entries whose Year
    // and Vendor are both unset.
    static constexpr files::KeyRef YearVendor_Key{&VenFin::table, 5};
    static constexpr files::KeyRef VendorPurchaseOrderNo_Key{&VenFin::table, 6};
};

// One sales person; the sales number is the operator's login.
struct Salesman : files::Record {
    SALESMAN_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&Salesman::table, 0};
    // SalesNo is the Primary key, so a login leads to at most one sales person.
    static constexpr files::KeyRef SalesmanNo_Key{&Salesman::table, 1};
    static constexpr files::KeyRef SalesmanName_Key{&Salesman::table, 2};
};

} // namespace data
