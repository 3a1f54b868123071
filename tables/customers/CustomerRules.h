#pragma once

// The rules of the customer windows that need no window: the number and
// display name a customer is given, its credit left, the payment details a
// payment kind keeps, the tax captions of the form and the row colours of
// the lists.

#include "data/Context.h"
#include "platform/window/Controls.h"
#include "platform/window/RowColours.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/PaymentKinds.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QTabBar;

namespace tables::customers {

// A new customer's number: the last name's first letter and the record number
// in nine digits, else the company's first two letters and eight digits; blank
// with neither.
QString customerNumber(const QString& lastName, const QString& company, std::int32_t recordNo);
// "Last, First"; one of them alone; nullopt (leave as is) when both are blank.
std::optional<QString> displayName(const QString& lastName, const QString& firstName);
// The credit left the form shows: the limit less the balance when the record
// was opened with a limit, else the whole limit (a customer given a first
// limit starts with all of it).
double formCreditLeft(double openingLimit, double limit, double balance);
// Kinds that keep no bank or card details.
bool kindKeepsNoDetails(const QString& kind);
using rules::masked;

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

// The currency symbol the choice now made gives (a named choice its sign;
// Other after a named choice blank, for typing), nullopt to keep the one
// there; lastChoice follows the choice.
std::optional<QString> chosenSymbol(const QString& choice, QString& lastChoice);
// Then rate 1 for the company's own currency; the customer and vendor forms alike.
template <class R> void followCurrency(R& r, const data::SetUp& set, QString& lastChoice)
{
    if (const auto symbol = chosenSymbol(r.DisplayCurrencySymbolOther.qstr().trimmed(), lastChoice))
        r.CurrencySymbol = *symbol;
    if (r.CurrencySymbol.qstr().trimmed() == set.CURRENCYSYMBOL.qstr().trimmed())
        r.CurrencyRate = 1.0;
}
// The symbol entry open only for Other, the rate shown only for another currency than the company's.
window::ControlStates currencyStates(const QString& choice, const QString& symbol, const data::SetUp& set);
// The tax rates, prompts and boxes of a party's form by the company's tax system.
window::ControlStates taxStates(const data::SetUp& set);

// What the customer form remembers from one event to the next.
struct FormState {
    bool insert = false;
    QString symbolChoice; // the currency symbol choice of the last event
    double openingLimit = 0; // the credit limit the record had when the form opened
    bool taxTicked = false;
};
// The fields the customer form derives after every event, in this order: the
// currency symbol of a named choice (an Other after one of them blanks it for
// typing), rate 1 for the company's own currency, the number while it is
// blank, the display name, no bank or card details for a kind that keeps
// none, the credit left, and a new customer's first tax number ticking the
// exemption once.
void followChanges(data::Customer& c, const data::SetUp& set, FormState& state);
// What the record and the company's tax system make of the form's controls.
window::ControlStates formStates(const data::Customer& c, const data::SetUp& set);

// "NONE" and the company's price-level names that are set.
QStringList priceLevels(const data::SetUp& set);

// The state column's heading: the list says "ST" only under the US tax, the
// lookup "PROV" only under the Canadian GST/PST.
QString listStateHeading(const QString& taxSystem);
QString lookupStateHeading(const QString& taxSystem);
// Outside the US tax a list's State tab sorts by city and province, and says so.
void captionStateTab(QTabBar& bar, int tab, const QString& taxSystem);

// Row colours with red-lining on: a debt of a cent or more red, a credit blue,
// else the list's own (invalid colours).
using RowColours = window::RowColours;
RowColours rowColours(bool redLine, double balance);
// The colour of the "Acct Balance" field after a new selection; nullopt keeps the one it had.
std::optional<QColor> balanceColour(double balance);

// The number of customers, kept in the running totals' record 19 (moved by
// rules::RunningTotals::moveCount): TOT:TotalItems, nullopt when missing.
std::optional<std::int32_t> customerCount(data::Context& ctx);

// --- Payments and the finance history ---------------------------------------

using rules::paymentKinds;
using rules::sameKind;

// The payment details a kind shows, and whether it keeps a card number and expiry.
struct KindDetails {
    bool bank = false, card = false, vin = false, expiry = false, authorization = false, orderId = false,
         moneyOrder = false, check = false;
    bool keepsCard = true;
    QString checkPrompt; // "Check #:", "Cheque #:"
    QString cardPrompt = QStringLiteral("CC #:");
    QString expiryPrompt = QStringLiteral("Date Expires:");
};
KindDetails kindDetails(const QString& kind);

// What a payment's kind and an opening balance make of the payment form's
// controls: the details the kind shows, with their prompts.
window::ControlStates paymentStates(const data::Finance& fin);

// A card's verification number outside the form that changes it: nothing of it shows.
QString maskedCheckCode(const QString& value);

// The payment details a new payment is proposed from: the customer's stored
// primary (0) or secondary (1) set.
void copyStoredDetails(data::Finance& fin, const data::Customer& cus, int which);
// With both card numbers stored the operator picks one: the two buttons' texts
// (the kinds; each with "-" and its card's last four when the kinds are the
// same). Empty when there is nothing to ask.
QStringList cardChoices(const data::Customer& cus);
// The question that offers them. An invoice's payment asks its own words when
// the two kinds differ, and there "&None" is the default answer.
struct CardQuestion {
    QString text;
    bool noneByDefault = false;
};
CardQuestion cardQuestion(const data::Customer& cus, bool invoicePayment);
// A new payment's kind and details from the customer's stored ones; `chosen`
// is the answer to cardChoices (0, 1, or anything else for none).
void proposePayment(data::Finance& fin, const data::Customer& cus, int chosen);

// What a payment or opening balance posts once its finance record is written,
// in the caller's transaction: the invoice it names (paid, owed, and the date
// paid when the payment is new or its date was changed) and the balance of its
// customer by the ledger rule, moved from what the record counted when the
// change began (`before`, none for a new record). ctx.INV and ctx.CUS are left
// holding the records written. Reports nothing.
rules::BalanceResult postPayment(data::Context& ctx, const data::Finance* before, const data::Finance& after);
// What a payment of an invoice's payment list posts once its finance record
// is written: the difference it makes to the amount paid goes onto the
// invoice in ctx.INV (only its paid, owed and date paid fields, relative to
// what is stored, a quote becoming an invoice; the rest of the buffer may be
// an edit not saved yet and stays as it is) and off the customer's balance
// (the credit left following). A customer that is gone fails the posting on
// Customer. Reports nothing.
rules::BalanceResult postInvoicePayment(data::Context& ctx, const data::Finance* before, const data::Finance& after);
// The invoice owes nothing without this payment (`before`: the payment as
// stored, none for a new one): no payment is taken on it.
bool invoiceZeroed(const data::Invoice& inv, const data::Finance* before);

// The figures a deleted payment is taken back by: the customer ledger's (the
// finance history), or an invoice payment list's (its amount paid, out of the
// invoice and back onto the balance; the invoice's charge is never deleted there).
enum class PaymentBook { Ledger, Invoice };
// Deletes the finance record with this id and takes back what it posted (its
// payment out of the invoice, its own share out of the balance), as one
// posting. On a failure nothing changed, the buffers are as they were, and the
// failure was reported once.
rules::BalanceResult deleteHistoryRow(data::Context& ctx, std::int64_t id, PaymentBook book = PaymentBook::Ledger);

// An invoice payment list's buttons for a row (null: the list is empty) by
// the invoice's ending balance and the finance state its caller opened it
// with (1: the invoice form's new charge, which becomes the first payment).
struct InvoicePaymentActions {
    bool add = false;
    bool change = false;
    bool remove = false;
    bool view = false;         // Change reads "View" and opens the payment read-only
    bool firstPayment = false; // Add and Delete hidden, Change reads "Add"
};
InvoicePaymentActions invoicePaymentActions(const data::Finance* row, double endingBalance, int state);
// The invoice's ending balance: the amounts due of all its finance records; nullopt when they cannot be read.
std::optional<double> invoiceEndingBalance(data::Context& ctx, std::int32_t invoiceNo);

// The finance history's buttons for a row (null: the list is empty) and the
// invoice it names (null when it names none or that invoice is gone).
struct HistoryRowActions {
    bool change = false;
    bool remove = false;
    bool view = false; // Change reads "View" and opens the payment read-only
    bool invoice = false;
    bool credit = false;
};
HistoryRowActions historyRowActions(const data::Finance* row, const data::Invoice* invoice);
// A payment of a settled invoice, or one carrying a credit memo, is only viewed.
bool paymentViewOnly(const data::Finance& row, const data::Invoice* invoice);

// The finance history's "Balance:" colour: red above a cent, blue below minus
// a cent, else the default (invalid).
QColor historyBalanceColour(double balance);

} // namespace tables::customers
