#pragma once

// The rules of the customer windows that need no window: the number and
// display name a customer is given, its credit left, the payment details a
// payment kind keeps, the tax captions of the form and the row colours of
// the lists.

#include "data/Context.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tables::customers {

// A new customer's number: the last name's first letter and the record number
// in nine digits, else the company's first two letters and eight digits; blank
// with neither.
QString customerNumber(const QString& lastName, const QString& company, std::int32_t recordNo);
// "Last, First"; one of them alone; nullopt (leave as is) when both are blank.
std::optional<QString> displayName(const QString& lastName, const QString& firstName);
// The credit left under the limit the form shows: it follows the balance while
// a limit is set, whatever the limit was when the form opened.
double formCreditLeft(double limit, double balance);
// Kinds that keep no bank or card details.
bool kindKeepsNoDetails(const QString& kind);
// Card and account numbers outside the form that edits them: all but the last four masked.
QString masked(const QString& value);

// The form's tax controls by the company's tax system (nullopt: the layout's own).
struct TaxControls {
    QString ratePrompt;
    QString numberPrompt;
    bool countyCityRates = false;
    bool longDistance = false;
    QString noPstText; // empty: the layout's text
    bool noGst = false;
    QString statePrompt;
    bool countyFields = false;
};
std::optional<TaxControls> taxControls(const QString& taxSystem);

// "NONE" and the company's price-level names that are set.
QStringList priceLevels(const data::SetUp& set);

// The state column's heading: the list says "ST" only under the US tax, the
// lookup "PROV" only under the Canadian GST/PST.
QString listStateHeading(const QString& taxSystem);
QString lookupStateHeading(const QString& taxSystem);

// Row colours with red-lining on: a debt of a cent or more red, a credit blue,
// else the list's own (invalid colours).
struct RowColours {
    QColor text, background, selectedText, selectedBackground;
};
RowColours rowColours(bool redLine, double balance);
// The colour of the "Acct Balance" field after a new selection; nullopt keeps the one it had.
std::optional<QColor> balanceColour(double balance);

// A money picture: the global's when set, else the company's own form's (index
// as GLO:CurrencyName<i>), else a plain one.
QString moneyPicture(const data::SetUp& set, const QString& global, int index);
// The date picture likewise.
QString datePicture(const data::SetUp& set, const QString& global);

// The number of customers, kept in the running totals' record 19; false when
// that record is not there (nothing written).
bool countCustomers(data::Context& ctx);
// TOT:TotalItems of record 19, nullopt when missing.
std::optional<std::int32_t> customerCount(data::Context& ctx);

} // namespace tables::customers
