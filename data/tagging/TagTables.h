#pragma once

// The numbered tables the tags are kept under. The numbers are stored with
// every tag, so they never change. TagFile_ holds the ones tagged by record
// number, TagFilePos_ the ones tagged by a text key.

#include "platform/files/Types.h"

namespace data {

enum TagTable : files::Int32 {
    CustomerTags = 1,      // TagFilePos_, by customer number
    ReceiptTags = 2,       // TagFile_, stock receipts by STS:RECORDNO
    InvoiceTags = 3,       // TagFile_, by invoice number
    PurchaseOrderTags = 4, // TagFile_, by order number
    StockTags = 5,         // TagFilePos_, by stock number
    VendorTags = 6,        // TagFilePos_, by vendor name
    SalesTags = 7,         // TagFilePos_, sales people
    ChequeTags = 8,        // TagFile_, check-book entries by CHE:RECORDNO
    CreditMemoTags = 10,   // TagFile_, by memo number
    SerialTags = 11,       // TagFile_, serial numbers by SEN:RECORDNO
};

} // namespace data
