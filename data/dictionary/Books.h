/*
 * Declares the two records as lists of X(type, name) that are expanded twice: with FILES_MEMBER
 * for the data members here, and with FILES_FIELD for the description that table() returns. One
 * edit of a list reaches both, so members and described fields cannot drift apart. Each KeyRef
 * pairs the address of table() with a position in the key list given there.
 */
#pragma once

// Business expenses and the cheque book.

#include "platform/files/Table.h"

// In X(Date, Date) the first word is the type and the second the field. A // comment inside the
// list would swallow all that follows it, as the backslashes join the lines before comments are
// removed.
#define ACCOUNT_FIELDS(X)                                                                                             \
    X(Int32, RECORDNO) X(Date, Date) X(Date, DateDue) X(Date, DatePaid) X(Text<250>, Description)                     \
    X(Text<40>, DisplayPaymentTerms) X(Real, AmountPaid) X(Real, AmountDue) X(Real, AmountWOTax) X(Real, AmountTax)   \
    X(Int32, Year) X(Int32, Month) X(Text<20>, Category) X(Text<20>, MoneyOrderNo) X(Int32, CheckNo)                  \
    X(Text<25>, CreditCardNo)

#define CHCKBOOK_FIELDS(X)                                                                                            \
    X(Int32, RECORDNO) X(UInt8, InitialBalance) X(Text<15>, DisplayItem) X(Int32, CheckNo) X(Real, Amount)            \
    X(Text<1>, Reconciled) X(Date, RecDate) X(Date, Date) X(Text<20>, Category) X(Text<20>, SubCategory)              \
    X(Text<70>, PaidTo) X(Text<100>, Description) X(UInt8, Deposit) X(Text<1>, Printed) X(UInt8, AddToPO)             \
    X(UInt8, VoidCheck) X(Date, VoidCheckDate)

namespace data {

// One business expense.
struct Account : files::Record {
    // Inside this struct, Description and Category mean these fields and hide the record types of
    // the same names; write data::Description to reach the type.
    ACCOUNT_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    // The numbers count from 0 in the order of the key list: 3 is its fourth entry,
    // ACC:Category_Key. The compiler cannot notice a wrong number, which would pick another key.
    static constexpr files::KeyRef RecordNo_Key{&Account::table, 0};
    static constexpr files::KeyRef DateDue_Key{&Account::table, 1};
    static constexpr files::KeyRef Date_Key{&Account::table, 2};
    static constexpr files::KeyRef Category_Key{&Account::table, 3};
    static constexpr files::KeyRef Description_Key{&Account::table, 4};
    static constexpr files::KeyRef DescriptionR_Key{&Account::table, 5};
    static constexpr files::KeyRef Terms_Key{&Account::table, 6};
    static constexpr files::KeyRef CheckNo_Key{&Account::table, 7};
    static constexpr files::KeyRef YearMonth_Key{&Account::table, 8};
};

// One cheque-book entry, a cheque or a deposit; entries without a cheque number
// stay out of the unique CheckNo_Key.
struct ChckBook : files::Record {
    CHCKBOOK_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table();

    static constexpr files::KeyRef RecordNo_Key{&ChckBook::table, 0};
    static constexpr files::KeyRef CheckNo_Key{&ChckBook::table, 1};
    static constexpr files::KeyRef DateCheck_Key{&ChckBook::table, 2};
    static constexpr files::KeyRef ReconciledCheck_Key{&ChckBook::table, 3};
    static constexpr files::KeyRef Category_Key{&ChckBook::table, 4};
};

} // namespace data
