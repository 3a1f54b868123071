/*
 * Builds the table descriptors for the customer, vendor, vendor-account and sales-person records.
 * Each table() makes its descriptor on the first call from the table's own particulars, the field
 * list macro in the header and a list of keys, and later calls hand back the same object by
 * reference. The keys must stay in the order listed, since the KeyRef constants in Parties.h point
 * at them by position. A key names its fields as the table does, which is not always the C++
 * member name.
 */
#include "data/dictionary/Parties.h"

namespace data {

const files::TableDesc& Customer::table()
{
    using Self = Customer;
    // The lambda runs once, even if several threads call together, and t is set only when it
    // returns. So no caller can get the descriptor before the alternate name is in it.
    static const auto t = [] {
        // CustomerNo is the Primary key, while RECORDNO is Dup, so a record number need not lead
        // to a single customer. StateR_Key has the parts of State_Key and differs only by the
        // minus on State and City.
        auto d = files::describe<Customer>(
            {"Customer", "CUS", "Customer.rkd", 124, files::Store::Data},
            {CUSTOMER_FIELDS(FILES_FIELD, DATA_FIELD_AS)},
            {
                {"CUS:RecordNo_Key", {"RECORDNO"}, files::Dup, 1},
                {"CUS:Customer_Key", {"Customer"}, files::Dup},
                {"CUS:Date_Key", {"Date", "CustomerNo"}, files::Dup},
                {"CUS:CustomerNo_Key", {"CustomerNo"}, files::Primary},
                {"CUS:CustomerName_Key", {"LName", "FName", "CustomerNo"}, files::Dup},
                {"CUS:Phone_Key", {"PhoneNo"}, files::Dup},
                {"CUS:ZipCode_Key", {"ZipCode", "LName", "FName"}, files::Dup},
                {"CUS:Company_Key", {"Company"}, files::Dup},
                {"CUS:EmailAddress_Key", {"EmailAddress"}, files::Dup},
                {"CUS:County_Key", {"County"}, files::Dup},
                {"CUS:CountyName_Key", {"County", "LName", "FName"}, files::Dup},
                {"CUS:State_Key", {"State", "City", "LName", "FName"}, files::Dup},
                {"CUS:StateR_Key", {"-State", "-City", "LName", "FName"}, files::Dup},
                {"CUS:Country_Key", {"Country"}, files::Dup},
                {"CUS:SalesNo_Key", {"SalesNo", "CustomerNo"}, files::Dup},
                {"CUS:CountryName_Key", {"Country", "LName", "FName"}, files::Dup},
            });
        // The field was called DisplayShipping before; upgrades carry its data over.
        d->addAlternateName("DisplayShipping", "ShippingMethod");
        return d;
    }();
    return *t;
}

const files::TableDesc& Vendor::table()
{
    using Self = Vendor;
    static const auto t = [] {
        // The name, not AccountNo, is the Primary key: two vendors may share an account number but
        // not a name.
        auto d = files::describe<Vendor>(
            {"Vendor", "VEN", "Vendor.rkd", 58, files::Store::Data},
            {VENDOR_FIELDS(FILES_FIELD, DATA_FIELD_AS)},
            {
                {"VEN:RecordNo_Key", {"RECORDNO"}, files::Dup, 1},
                {"VEN:VendorNo_Key", {"AccountNo"}, files::Dup},
                {"VEN:Vendor_Key", {"Vendor"}, files::Primary},
                {"VEN:VendorName_Key", {"LName", "FName", "AccountNo"}, files::Dup},
                {"VEN:Phone_Key", {"PhoneNo"}, files::Dup},
                {"VEN:PhoneR_key", {"-PhoneNo"}, files::Dup},
                {"VEN:CityState_Key", {"City", "State"}, files::Dup},
                {"VEN:EmailAddress_Key", {"EmailAddress"}, files::Dup},
                {"VEN:SalesNo_Key", {"SalesNo", "Vendor"}, files::Dup},
            });
        // The field was called DisplayShipping before; upgrades carry its data over.
        d->addAlternateName("DisplayShipping", "ShippingMethod");
        return d;
    }();
    return *t;
}

const files::TableDesc& VenFin::table()
{
    using Self = VenFin;
    // No key is Primary and RECORDNO alone is Unique, so a vendor can have many entries, even
    // several for one purchase order.
    static const auto t = files::describe<VenFin>(
        {"VenFin", "VEF", "Venfin.rkd", 43, files::Store::Data},
        {VENFIN_FIELDS(FILES_FIELD)},
        {
            {"VEF:RecordNo_Key", {"RECORDNO"}, files::Unique, 1},
            {"VEF:POrderNo_Key", {"POrderNo"}, files::Dup},
            {"VEF:Vendor_Key", {"Vendor"}, files::Dup},
            {"VEF:VendorDate_Key", {"Vendor", "Date"}, files::Dup},
            {"VEF:DateCheckNo_Key", {"Date", "CheckNo"}, files::Dup},
            // Empty keys stay in; case-sensitive names would order and match unlike every other key.
            {"VEF:YearVendor_Key", {"Year", "Vendor"}, files::Dup | files::IncludeEmpty},
            {"VEF:VendorPurchaseOrderNo_Key", {"Vendor", "POrderNo"}, files::Dup},
        });
    return *t;
}

const files::TableDesc& Salesman::table()
{
    using Self = Salesman;
    // Two sales people may share a name, but their SalesNo has to differ.
    static const auto t = files::describe<Salesman>(
        {"Salesman", "SAL", "Salesman.rkd", 22, files::Store::Data},
        {SALESMAN_FIELDS(FILES_FIELD)},
        {
            {"SAL:RecordNo_Key", {"RECORDNO"}, files::Unique, 1},
            {"SAL:SalesmanNo_Key", {"SalesNo"}, files::Primary},
            {"SAL:SalesmanName_Key", {"LName", "FName"}, files::Dup},
        });
    return *t;
}

} // namespace data
