#pragma once

#include "platform/files/Types.h"
#include "platform/world/World.h"

#include <cstdint>
#include <deque>

namespace data {

using files::Date;
using files::Int32;
using files::Text;
using files::UInt8;
using files::ZText;

// The process-wide hand-over values: a sender writes them just before it
// starts or calls the receiver, and the receiver copies what it needs as it
// opens. One copy per process, kept in the world; all blank and zero at start.
struct Globals {
    Text<20> Category;
    Text<12> Login;
    Text<12> Password;
    Text<1024> QBEFilter;
    Text<20> VendorAccountNo;
    Text<20> StockNo;
    Text<10> SUpsCsValue;
    Text<10> VUpsCsValue;
    Text<15> CurrencyName;
    Text<15> CurrencyName1;
    Text<15> CurrencyName2;
    Text<15> CurrencyName3;
    Text<15> CurrencyName4;
    Text<15> CurrencyName5;
    Text<15> CurrencyName6;
    Text<15> CurrencyName7;
    Text<15> CurrencyName8;
    Text<15> CurrencyName9;
    Text<15> CurrencyName10;
    Text<10> DateName;
    Text<20> GSTNumber;
    Text<10> CustomerNo;
    Text<40> CustomerName;
    Text<20> CustomerTaxNo;
    Text<40> CustomerCompany;
    Text<40> CustomerAddress;
    Text<40> CustomerAddress2;
    Text<40> CustomerAddress3;
    Text<40> CustomerCityStateAndZip;
    Text<40> CustomerPhoneNo;
    Text<40> CustomerEmailAddress;
    Text<40> CustomerWebSiteAddress;
    Text<40> ShippingName;
    Text<40> ShippingCompany;
    Text<40> ShippingAddress;
    Text<40> ShippingAddress2;
    Text<40> ShippingAddress3;
    Text<40> ShippingCityStateAndZip;
    Text<40> ShippingPhoneNo;
    Text<40> VendorName;
    Text<40> VendorAddress;
    Text<40> VendorAddress2;
    Text<40> VendorAddress3;
    Text<40> VendorCityStateAndZip;
    Text<40> VendorPhoneNo;
    Text<40> VendorPOCName;
    Text<40> VendorEmailAddress;
    Text<40> VendorWebSiteAddress;
    Text<1000> Memos;
    Text<30> SelectString;
    UInt8 CopyFlag = 0;
    Int32 PaperSize = 0;
    UInt8 SendEmail = 0;
    UInt8 ThreadNo1 = 0;
    UInt8 ThreadNo = 0;
    UInt8 PrintChoice = 0;
    UInt8 PrintPreview = 0;
    UInt8 NewPurchaseOrder = 0;
    UInt8 NewInvoice = 0;
    UInt8 NewCreditMemo = 0;
    UInt8 WinRoutine = 0;
    Int32 CheckNo = 0;
    Int32 PurchaseOrderNo = 0;
    Int32 InvoiceNo = 0;
    Int32 CreditMemoNo = 0;
    UInt8 NoCopies = 0;
    Int32 Row = 0;
    UInt8 DefaultMemo = 0;
    UInt8 TestData = 0;
    Date EndDate;
    Date StartDate;
    UInt8 StartUp = 0;

    // The access-control kit's handle of the signed-on operator (0: nobody).
    struct AppNumEntry {
        Int32 APPNUM = 0;
    };
    std::deque<AppNumEntry> AppNumQueue;
    AppNumEntry AppNumBuffer;
    Text<20> AppNameDesc;
    ZText<256> POSTBOXNAME;
    ZText<256> POSTBOXPASSWORD;
    UInt8 MAPI_AVAILABLE = 0;
    Int32 STAG_nReference = 0; // scratch counter of the tagging routines
};

// The process's globals.
inline Globals& GLO()
{
    return platform::World::current().part<Globals>();
}

// The e-mail message a context is sending.
struct MailMessage {
    ZText<50> FileName;
    ZText<80> PathName;
    ZText<256000> MessageText;
    ZText<17> Date;
    ZText<254> Subject;
    ZText<254> ToAddress;
    ZText<254> From;
};

} // namespace data
