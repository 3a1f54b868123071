/*
 * Works out what the customer and payment windows show and what a payment does to the stored
 * records. The first half turns a customer record, the company setup and a little remembered form
 * state into derived fields, control states, headings and colours. The second half proposes
 * payment details, decides which buttons a finance row offers, and moves amounts between an
 * invoice and its customer's balance. Posting runs invoice first and balance second, and stops at
 * the first failure, which comes back as a file and a status. Those functions also work through
 * the record buffers in the context, so what INV and FIN hold before a call matters.
 */
#include "tables/customers/CustomerRules.h"

#include "data/Globals.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "shared/routine/Routine.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/NewRecords.h"
#include "data/rules/RunningTotals.h"
#include "tables/setup/SetupRules.h"

#include <QTabBar>

namespace tables::customers {

namespace {
constexpr std::uint8_t CustomerTotals = rules::totals::Customers;

// Trims before cutting, so leading blanks don't use up the letters wanted. A text shorter than n
// gives what it has.
QString upperLeft(const QString& s, int n)
{
    return s.trimmed().left(n).toUpper();
}
} // namespace

// Record 42 gives "S000000042" for the last name "smith" and "AC00000042" for the company "acme"
// without a last name. Both forms come to ten characters, but the width only pads: a longer record
// number is not cut, and a one-letter company gives one character less.
QString customerNumber(const QString& lastName, const QString& company, std::int32_t recordNo)
{
    if (!lastName.trimmed().isEmpty())
        return upperLeft(lastName, 1) + QStringLiteral("%1").arg(recordNo, 9, 10, QChar('0'));
    if (!company.trimmed().isEmpty())
        return upperLeft(company, 2) + QStringLiteral("%1").arg(recordNo, 8, 10, QChar('0'));
    return {};
}

// The nullopt is kept apart from an empty text so that followChanges can leave a name already in
// the record alone.
std::optional<QString> displayName(const QString& lastName, const QString& firstName)
{
    const QString l = lastName.trimmed(), f = firstName.trimmed();
    if (!l.isEmpty() && !f.isEmpty())
        return l + QStringLiteral(", ") + f;
    if (!l.isEmpty())
        return l;
    if (!f.isEmpty())
        return f;
    return std::nullopt;
}

// The test looks at the limit from when the form opened, not the one being typed, so the rule
// can't switch halfway through an edit. Opened with no limit and a balance of 200, a new limit of
// 500 shows 500 left.
double formCreditLeft(double openingLimit, double limit, double balance)
{
    return openingLimit != 0 ? rules::creditLeft(limit, balance) : limit;
}

// The match is exact apart from outer blanks, so letter case counts. A blank or unlisted kind
// keeps its details.
bool kindKeepsNoDetails(const QString& kind)
{
    const QString k = kind.trimmed();
    return k == QLatin1String("Cash") || k == QLatin1String("COD") || k == QLatin1String("Money Order");
}

namespace {

rules::TaxSystem systemOf(const QString& taxSystem)
{
    return rules::taxSystem(taxSystem.toStdString());
}

// The customer's own windows call the state a province everywhere outside the
// United States, not only where the tax table does.
QString customerState(rules::TaxSystem system)
{
    return system == rules::TaxSystem::UnitedStates ? QStringLiteral("ST") : QStringLiteral("PROV");
}

} // namespace

// The letter-size choices differ per system: the county fields go with every known system but the
// GST/PST one, while the county and city rates go with the United States alone.
std::optional<TaxControls> taxControls(const QString& taxSystem)
{
    using rules::TaxSystem;
    const rules::TaxWords& w = rules::taxWords(systemOf(taxSystem));
    if (w.system == TaxSystem::Other)
        return std::nullopt;
    const bool gstPst = w.system == TaxSystem::CanadianGstPst;
    TaxControls c;
    c.ratePrompt = w.ratePrompt;
    c.numberPrompt = w.numberPrompt;
    c.noPstText = w.doNotCharge;
    c.statePrompt = customerState(w.system) + QLatin1Char(':');
    c.longDistance = c.noGst = gstPst;
    c.countyFields = !gstPst;
    c.countyCityRates = w.system == TaxSystem::UnitedStates;
    return c;
}

namespace {
using setup::symbolChoices; // the same choices as the company's own
// The place of Other in symbolChoices. The choices before it are matched by position with the
// signs in chosenSymbol, so the list, this index and those signs have to change together.
constexpr int OtherSymbol = 3;
} // namespace

// lastChoice is updated before any return, which is what makes the blanking for Other happen once.
// Going from a named choice to Other gives a blank; at the next event the last choice is Other
// too, so the result is nullopt and the symbol typed meanwhile survives.
std::optional<QString> chosenSymbol(const QString& choice, QString& lastChoice)
{
    const QString was = lastChoice;
    lastChoice = choice;
    const int named = symbolChoices().indexOf(choice);
    if (named >= 0 && named < OtherSymbol)
        return QString(QStringLiteral("$€£").at(named));
    // A symbol typed after Other stays; one a named choice filled in goes.
    const int before = symbolChoices().indexOf(was);
    if (named == OtherSymbol && before >= 0 && before < OtherSymbol)
        return QString();
    return std::nullopt;
}

// In these entries the name is followed by whether the control is open, whether it is shown and,
// last, its text; a slot left as {} carries no value. A choice that isn't on the list adds no
// entry for the symbol. The rate compares the symbols themselves, so a symbol typed under Other
// that equals the company's hides it as well.
window::ControlStates currencyStates(const QString& choice, const QString& symbol, const data::SetUp& set)
{
    window::ControlStates s;
    const int named = symbolChoices().indexOf(choice.trimmed());
    if (named >= 0)
        s.push_back({QStringLiteral("CURRENCYSYMBOL"), named == OtherSymbol});
    s.push_back({QStringLiteral("CURRENCYRATE"), {}, symbol.trimmed() != set.CURRENCYSYMBOL.qstr().trimmed()});
    return s;
}

window::ControlStates taxStates(const data::SetUp& set)
{
    window::ControlStates s;
    const auto tax = taxControls(set.DisplayTaxType.qstr());
    const bool county = tax && tax->countyFields;
    const bool rates = tax && tax->countyCityRates;
    for (const char* f : {"COUNTY", "SCOUNTY"})
        s.push_back({QString::fromLatin1(f), {}, county});
    for (const char* f : {"COUNTYTAX", "CITYTAX"})
        s.push_back({QString::fromLatin1(f), {}, rates});
    // Without known tax controls the county fields and rates above are still hidden; the captions
    // and boxes below get no entry.
    if (!tax)
        return s;
    s.push_back({QStringLiteral("TAXAMOUNT"), {}, {}, {}, tax->ratePrompt});
    s.push_back({QStringLiteral("TAXNUMBER"), {}, {}, {}, tax->numberPrompt});
    s.push_back({QStringLiteral("LongDistance"), {}, tax->longDistance});
    s.push_back({QStringLiteral("NoGSTTax"), {}, tax->noGst});
    // An entry with an empty text would wipe the caption, so none is made.
    if (!tax->noPstText.isEmpty())
        s.push_back({QStringLiteral("NoPSTTax"), {}, {}, {}, tax->noPstText});
    for (const char* f : {"STATE", "SSTATE"})
        s.push_back({QString::fromLatin1(f), {}, {}, {}, tax->statePrompt});
    return s;
}

// Runs after every event on the same record, so each step has to give the same result when
// repeated, or guard itself against a second run. The symbol is settled before the rate inside
// followCurrency, since the rate depends on it.
void followChanges(data::Customer& c, const data::SetUp& set, FormState& state)
{
    followCurrency(c, set, state.symbolChoice);
    // A number once given stays. If the company is entered first, the number is built from it, and
    // a last name added later doesn't change it.
    if (c.CustomerNo.empty())
        c.CustomerNo = customerNumber(c.LName.qstr(), c.Company.qstr(), c.RECORDNO);
    if (const auto name = displayName(c.LName.qstr(), c.FName.qstr()))
        c.Customer_ = *name;
    // This clears the record's fields, not just the display: choosing Cash and then going back to
    // a card kind leaves the details empty. The second set, with the suffix 1, is judged by its
    // own kind below.
    if (kindKeepsNoDetails(c.DisplayPaymentTerms.qstr())) {
        c.Bank = "";
        c.BankAccountNo = "";
        c.CreditCardNo = "";
        c.CreditCardDate = "";
        c.VinNo = 0;
    }
    if (kindKeepsNoDetails(c.DisplayPaymentTerms1.qstr())) {
        c.Bank1 = "";
        c.BankAccountNo1 = "";
        c.CreditCardNo1 = "";
        c.CreditCardDate1 = "";
        c.VinNo1 = 0;
    }
    c.CreditLeft = formCreditLeft(state.openingLimit, c.CreditLimit, c.Balance);
    // taxTicked limits this to one time per form. Without it, an operator who unticks the box
    // would see it ticked again at the next event. Existing records are left as stored, because
    // insert is false for them.
    if (state.insert && !state.taxTicked && !c.TaxNumber.empty()) {
        state.taxTicked = true;
        c.NoPSTTax = 1;
    }
}

window::ControlStates formStates(const data::Customer& c, const data::SetUp& set)
{
    window::ControlStates s = currencyStates(c.DisplayCurrencySymbolOther.qstr(), c.CurrencySymbol.qstr(), set);
    const bool perCent = c.UseShippingPerCent != 0;
    s.push_back({QStringLiteral("SHIPPINGAMOUNT"), {}, {}, {},
                 perCent ? QStringLiteral("Customer Per Cent Rate:") : QStringLiteral("Customer Shipping Charge:")});
    s.push_back({QStringLiteral("SHIPPINGAMOUNTSIGN"), {}, perCent});
    // The two stored payment sets have the same control names, the second with "1" appended, so
    // one pass with a suffix serves both: BANK and BANK1, VINNO and VINNO1.
    for (const QString& group : {QString(), QStringLiteral("1")}) {
        const QString kind = (group.isEmpty() ? c.DisplayPaymentTerms : c.DisplayPaymentTerms1).qstr();
        // The same test as in followChanges, so the fields hidden here are the ones emptied there.
        const bool details = !kindKeepsNoDetails(kind);
        for (const char* f : {"BANK", "BANKACCOUNTNO", "CREDITCARDNO", "CREDITCARDDATE", "VINNO"})
            s.push_back({QString::fromLatin1(f) + group, {}, details});
        const bool dc = kind.trimmed() == QLatin1String("DC");
        s.push_back({QStringLiteral("CREDITCARDNO") + group, {}, {}, {},
                     dc ? QStringLiteral("DC #:") : QStringLiteral("CC #:")});
        s.push_back({QStringLiteral("CREDITCARDDATE") + group, {}, {}, {},
                     dc ? QStringLiteral("Valid From:") : QStringLiteral("Date Expires:")});
    }
    const window::ControlStates tax = taxStates(set);
    s.insert(s.end(), tax.begin(), tax.end());
    return s;
}

// Blank levels are skipped, so a place in this list is not a level's number: with just PRICE2 and
// PRICE5 set, PRICE5 is the third entry. Go by the name.
QStringList priceLevels(const data::SetUp& set)
{
    QStringList out{QStringLiteral("NONE")};
    for (const auto* p : {&set.PRICE1, &set.PRICE2, &set.PRICE3, &set.PRICE4, &set.PRICE5, &set.PRICE6})
        if (!p->empty())
            out << p->qstr().trimmed();
    return out;
}

QString listStateHeading(const QString& taxSystem)
{
    return customerState(systemOf(taxSystem));
}

QString lookupStateHeading(const QString& taxSystem)
{
    // The lookup calls it a province only under the GST/PST.
    return systemOf(taxSystem) == rules::TaxSystem::CanadianGstPst ? QStringLiteral("PROV") : QStringLiteral("ST");
}

// Under the United States system the tab keeps the text it came with, so the bar needs its usual
// captions before this call.
void captionStateTab(QTabBar& bar, int tab, const QString& taxSystem)
{
    if (systemOf(taxSystem) == rules::TaxSystem::UnitedStates)
        return;
    bar.setTabText(tab, QStringLiteral("&City and Prov"));
    bar.setTabToolTip(tab, QStringLiteral("Sort Customers by City and Province..."));
}

RowColours rowColours(bool redLine, double balance)
{
    RowColours c;
    if (!redLine)
        return c;
    // A full cent counts here, while balanceColour needs more than a cent: a balance of exactly
    // 0.01 colours the row red but gives no new field colour.
    if (balance >= 0.01)
        c.text = QColor(255, 0, 0);
    else if (balance <= -0.01)
        c.text = QColor(0, 0, 255);
    else
        return c;
    // The selection colours are set only together with a text colour. Rows within a cent of zero
    // have returned already and keep the list's own.
    c.selectedText = QColor(0, 0, 0);
    c.selectedBackground = QColor(0, 255, 255);
    return c;
}

// Exactly zero is black. Amounts up to a cent either side of it, such as 0.005, give nullopt, so
// the field stays as the previous selection left it.
std::optional<QColor> balanceColour(double balance)
{
    if (balance > 0.01)
        return QColor(255, 0, 0);
    if (balance < -0.01)
        return QColor(0, 0, 255);
    if (balance == 0)
        return QColor(0, 0, 0);
    return std::nullopt;
}

std::optional<std::int32_t> customerCount(data::Context& ctx)
{
    return rules::RunningTotals(ctx).storedCount(CustomerTotals);
}

// The groups are tried in order and the first match decides. A kind in none of them shows no
// details and keeps the default prompts.
KindDetails kindDetails(const QString& kind)
{
    KindDetails d;
    auto is = [&kind](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (sameKind(kind, QString::fromLatin1(n)))
                return true;
        return false;
    };
    if (is({"Cash", "On Account", "Paypal"})) {
        d.keepsCard = false;
    } else if (is({"Check", "Cheque"})) {
        d.keepsCard = false;
        d.bank = d.check = true;
        // The prompt follows the spelling of the kind, so "Cheque" gives "Cheque #:".
        d.checkPrompt = (is({"Check"}) ? QStringLiteral("Check") : QStringLiteral("Cheque")) + QStringLiteral(" #:");
    } else if (is({"Wire Transfer"})) {
        d.keepsCard = false;
        d.bank = d.authorization = d.orderId = true;
    } else if (is({"Money Order"})) {
        d.moneyOrder = true;
    } else if (is({"Visa", "MasterCard", "Discover", "American Express", "Diners", "Credit Card", "Debit"})) {
        d.bank = d.card = d.vin = d.expiry = d.authorization = d.orderId = true;
        // Debit shows the same fields as the other cards; just the two prompts differ.
        if (is({"Debit"})) {
            d.cardPrompt = QStringLiteral("Debit Card #:");
            d.expiryPrompt = QStringLiteral("Valid From:");
        }
    }
    return d;
}

// An opening balance and an invoice number exclude each other: a payment naming an invoice hides
// the opening balance box, and an opening balance hides the invoice number, the kind and all the
// details.
window::ControlStates paymentStates(const data::Finance& fin)
{
    const bool opening = fin.InitialBalance != 0;
    const KindDetails d = kindDetails(fin.DisplayPaymentTerms.qstr());
    const std::pair<const char*, bool> details[] = {
        {"BANK", d.bank},          {"CREDITCARDNO", d.card},     {"CREDITCARDVINNO", d.vin},
        {"CREDITCARDDATE", d.expiry}, {"CREDITCARDAUTHORIZENO", d.authorization}, {"CREDITCARDORDERID", d.orderId},
        {"MONEYORDERNO", d.moneyOrder}, {"CHECKNO", d.check}};
    window::ControlStates s = {
        {QStringLiteral("INITIALBALANCE"), {}, fin.InvoiceNo == 0},
        {QStringLiteral("INVOICENO"), {}, !opening},
        {QStringLiteral("DISPLAYPAYMENTTERMS"), {}, !opening},
        {QStringLiteral("FINANCEAMOUNTPAID"), {}, {}, {},
         opening ? QStringLiteral("New Balance:") : QStringLiteral("Amount Paid:")},
    };
    for (const auto& [name, shown] : details)
        s.push_back({QString::fromLatin1(name), {}, !opening && shown});
    if (opening)
        return s;
    // checkPrompt is filled for check kinds alone; for others this entry would carry an empty
    // text.
    if (d.check)
        s.push_back({QStringLiteral("CHECKNO"), {}, {}, {}, d.checkPrompt});
    s.push_back({QStringLiteral("CREDITCARDNO"), {}, {}, {}, d.cardPrompt});
    s.push_back({QStringLiteral("CREDITCARDDATE"), {}, {}, {}, d.expiryPrompt});
    return s;
}

// A blank or "0" comes back as it is, so a code that was not entered can be told from a hidden
// one. The mask has a fixed length and doesn't give away the number of digits.
QString maskedCheckCode(const QString& value)
{
    const QString v = value.trimmed();
    return v.isEmpty() || v == QLatin1String("0") ? v : QStringLiteral("***");
}

// Any value of `which` other than 1 takes the primary set. The fields are overwritten even when
// the stored ones are blank, so no detail of an earlier choice is mixed in.
void copyStoredDetails(data::Finance& fin, const data::Customer& cus, int which)
{
    const bool second = which == 1;
    fin.DisplayPaymentTerms = (second ? cus.DisplayPaymentTerms1 : cus.DisplayPaymentTerms).qstr().trimmed();
    fin.Bank = (second ? cus.Bank1 : cus.Bank).qstr();
    fin.CreditCardNo = (second ? cus.CreditCardNo1 : cus.CreditCardNo).qstr();
    fin.CreditCardDate = (second ? cus.CreditCardDate1 : cus.CreditCardDate).qstr();
    fin.CreditCardVinNo = std::int32_t(second ? cus.VinNo1 : cus.VinNo);
}

// The order matters: the text's place in the list is the answer that proposePayment takes as
// `chosen`. Two Visa cards ending in 1111 and 4444 are offered as "Visa-1111" and "Visa-4444".
QStringList cardChoices(const data::Customer& cus)
{
    if (cus.CreditCardNo.empty() || cus.CreditCardNo1.empty())
        return {};
    QString first = cus.DisplayPaymentTerms.qstr().trimmed();
    QString second = cus.DisplayPaymentTerms1.qstr().trimmed();
    if (sameKind(first, second)) {
        // Told apart by the last four digits only.
        first += QStringLiteral("-") + cus.CreditCardNo.qstr().trimmed().right(4);
        second += QStringLiteral("-") + cus.CreditCardNo1.qstr().trimmed().right(4);
    }
    return {first, second};
}

// The differing kinds affect the wording only. noneByDefault follows invoicePayment in both cases.
CardQuestion cardQuestion(const data::Customer& cus, bool invoicePayment)
{
    const bool differ = !sameKind(cus.DisplayPaymentTerms.qstr().trimmed(), cus.DisplayPaymentTerms1.qstr().trimmed());
    if (invoicePayment && differ)
        return {QStringLiteral("Please select Credit Card for use."), true};
    return {QStringLiteral("Please select a Credit Card to use."), invoicePayment};
}

void proposePayment(data::Finance& fin, const data::Customer& cus, int chosen)
{
    if (!cus.CreditCardNo.empty() && !cus.CreditCardNo1.empty()) {
        // Any other answer means no card was picked: the kind becomes Cash and the other payment
        // fields of the record are not touched.
        if (chosen == 0 || chosen == 1)
            copyStoredDetails(fin, cus, chosen);
        else
            fin.DisplayPaymentTerms = "Cash";
    } else if (!cus.CreditCardNo.empty()) {
        // With just the primary card stored there was nothing to ask, so `chosen` is ignored.
        copyStoredDetails(fin, cus, 0);
    } else {
        const QString kind = cus.DisplayPaymentTerms.qstr().trimmed();
        fin.DisplayPaymentTerms = kind.isEmpty() ? QStringLiteral("Cash") : kind;
    }
}

namespace {

void failed(rules::BalanceResult& r, const files::PostResult& p)
{
    r.file = p.file;
    r.status = p.status;
}

// Moves an invoice's amount paid by `paid`, owed the other way, relative to
// what is stored; `date` becomes its date paid and `endQuote` makes a quote
// an invoice. Only those fields are written: the invoice in the caller's
// buffer may hold an edit not saved yet, which stays as it is. Passed over
// when the invoice is gone.
files::PostResult payInvoice(data::Context& ctx, std::int32_t invoiceNo, double paid, std::optional<std::int32_t> date,
                             bool endQuote = false)
{
    files::FileManager& inv = ctx.Access.Invoice;
    files::FileInUse use(inv);
    if (!use.ok())
        return files::failedOn(inv);
    // When the buffer already holds this invoice it is used without a fetch, because fetching
    // would overwrite edits the caller has not saved. Otherwise the buffer is cleared and filled
    // by the invoice number, and its former content is lost.
    if (ctx.INV._id == 0 || ctx.INV.InvoiceNo != invoiceNo) {
        data::Invoice::table().clear(ctx.INV);
        ctx.INV.InvoiceNo = invoiceNo;
        if (inv.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
            return inv.status() == files::Status::RecordNotFound ? files::PostResult{} : files::failedOn(inv);
    }
    // Rounded before the test below, so a leftover fraction of a cent doesn't cause a write.
    paid = picture::cents(paid);
    if (paid == 0 && !date && !endQuote)
        return {};
    // Adding nothing reads the stored marks back into the buffer.
    if (inv.tryAddTo({{"AmountPaid", paid}, {"AmountOwed", -paid}, {"DatePaid", 0.0}, {"Quotes", 0.0}}) !=
        files::Level::Benign)
        return files::failedOn(inv);
    // These fields are changed by adding as well, so a new value is written as its distance from
    // the stored one, which the call above has just read back. If the stored date is 80000 and the
    // new one 80010, 10 is added.
    std::vector<std::pair<std::string, double>> marks;
    if (date && *date != ctx.INV.DatePaid)
        marks.emplace_back("DatePaid", double(*date) - double(ctx.INV.DatePaid));
    // Taking the mark's own value off it leaves zero.
    if (endQuote && ctx.INV.Quotes)
        marks.emplace_back("Quotes", -double(ctx.INV.Quotes));
    if (!marks.empty() && inv.tryAddTo(marks) != files::Level::Benign)
        return files::failedOn(inv);
    return {};
}

// True for a payment that names an invoice and is neither an opening balance nor the invoice's own
// charge. Posting and deleting share this test, so a row that never moved an invoice doesn't move
// one when it is deleted.
bool paysInvoice(const data::Finance& fin)
{
    return fin.InvoiceNo != 0 && !fin.InitialBalance && !fin.CheckInvoice;
}

} // namespace

rules::BalanceResult postPayment(data::Context& ctx, const data::Finance* before, const data::Finance& after)
{
    rules::BalanceResult r;
    if (paysInvoice(after)) {
        const bool same = before && paysInvoice(*before) && before->InvoiceNo == after.InvoiceNo;
        // A payment on the same invoice counts by its difference: 50 raised to 80 adds 30 to the
        // amount paid. A new payment counts in full.
        const double paid = after.AmountPaid - (same ? double(before->AmountPaid) : 0.0);
        // A changed payment keeps the invoice's date paid unless its own date was changed.
        const bool redate = !same || before->Date != after.Date;
        // On a failure this returns before the balance is touched. Undoing what was already
        // written is left to the caller's transaction.
        if (files::PostResult p =
                payInvoice(ctx, after.InvoiceNo, paid, redate ? std::optional<std::int32_t>(after.Date) : std::nullopt);
            !p) {
            failed(r, p);
            return r;
        }
    }
    rules::CustomerBalance balance(ctx);
    // Both customers are passed because the change may have moved the payment from one to another;
    // the old amount belongs to the old customer and the new amount to the new one.
    if (before)
        return balance.move(before->CustomerNo.str(), rules::ledgerAmount(*before), after.CustomerNo.str(),
                            rules::ledgerAmount(after));
    return balance.change(after.CustomerNo.str(), rules::ledgerAmount(after));
}

// A payment raised from 40 to 100 gives 60: the invoice's paid amount goes up by 60, its owed
// amount down by 60 and the customer's balance down by 60. Unlike postPayment, it passes the
// payment's date every time and ends a quote.
rules::BalanceResult postInvoicePayment(data::Context& ctx, const data::Finance* before, const data::Finance& after)
{
    rules::BalanceResult r;
    // A change moves everything by the difference it makes.
    const double paid = picture::cents(after.AmountPaid - (before ? double(before->AmountPaid) : 0.0));
    if (files::PostResult p = payInvoice(ctx, after.InvoiceNo, paid, std::int32_t(after.Date), true); !p) {
        failed(r, p);
        return r;
    }
    r = rules::CustomerBalance(ctx).change(after.CustomerNo.str(), -paid);
    // The balance change can succeed without having found a customer. Here that is turned into a
    // failure, since the invoice has already been moved.
    if (r && !r.found)
        failed(r, files::PostResult{&ctx.Access.Customer, files::Status::RecordNotFound});
    return r;
}

// The stored amount owed already has this payment taken off, so it is added back first. An invoice
// owing 0 with a payment of 25 would owe 25 without it, and the payment can still be changed; a
// new payment on the same invoice is refused.
bool invoiceZeroed(const data::Invoice& inv, const data::Finance* before)
{
    return picture::cents(inv.AmountOwed + (before ? double(before->AmountPaid) : 0.0)) <= 0;
}

rules::BalanceResult deleteHistoryRow(data::Context& ctx, std::int64_t id, PaymentBook book)
{
    rules::BalanceResult r;
    files::FileManager& fin = ctx.Access.Finance;
    files::Posting p(ctx.connection());
    // All three files are named before the posting begins, as the deletion can write to each of
    // them.
    p.writes(fin).writes(ctx.Access.Invoice).writes(ctx.Access.Customer);
    if (p.begin()) {
        // The record is read again by its id, so the amounts taken back are those stored now and
        // not those the list last showed. The branches below use a copy of the row, made once the
        // delete has succeeded.
        if (fin.tryReget(id) != files::Level::Benign) {
            p.fail(fin);
        } else if (book == PaymentBook::Invoice && ctx.FIN.CheckInvoice) {
            // The invoice's charge goes with the invoice only.
            p.fail(files::PostResult{&fin, files::Status::RecordChanged});
        } else if (fin.tryDeleteRecord() != files::Level::Benign) {
            p.fail(fin);
        } else if (const data::Finance row = ctx.FIN; book == PaymentBook::Invoice) {
            // The signs mirror postInvoicePayment: deleting a payment of 60 takes 60 off the
            // invoice's paid amount, adds 60 to what it owes and puts 60 back on the balance.
            if (p.check(payInvoice(ctx, row.InvoiceNo, -row.AmountPaid, std::nullopt))) {
                r = rules::CustomerBalance(ctx).change(row.CustomerNo.str(), picture::cents(row.AmountPaid));
                p.check(r);
            }
        } else if (!paysInvoice(row) || p.check(payInvoice(ctx, row.InvoiceNo, -row.AmountPaid, std::nullopt))) {
            // The ledger book takes back the row's ledger amount instead. A row that pays no
            // invoice comes straight here.
            r = rules::CustomerBalance(ctx).change(row.CustomerNo.str(), -rules::ledgerAmount(row));
            p.check(r);
        }
    }
    // The posting has to be ended before its outcome is read. If it failed without naming a file,
    // Finance with a file system status is reported, so the caller still gets a failure it can
    // show.
    const files::PostResult end = p.end();
    if (!p.ok())
        failed(r, end.file ? end : files::PostResult{&fin, files::Status::FileSystem});
    return r;
}

// A failed read gives nullopt and not 0, because invoicePaymentActions takes 0 as settled. The sum
// is rounded once at the end, so small binary fractions from adding don't hide a true zero.
std::optional<double> invoiceEndingBalance(data::Context& ctx, std::int32_t invoiceNo)
{
    std::vector<data::Finance> rows;
    if (files::readRange<data::Finance>(ctx.connection(), data::Finance::InvoiceNo_Key.get(),
                                        {files::Value(std::int64_t(invoiceNo))}, rows) != files::Status::Ok)
        return std::nullopt;
    double sum = 0;
    for (const data::Finance& f : rows)
        sum += f.AmountDue;
    return picture::cents(sum);
}

InvoicePaymentActions invoicePaymentActions(const data::Finance* row, double endingBalance, int state)
{
    InvoicePaymentActions a;
    if (state == 1) {
        // The invoice form's new charge becomes the first payment through Change.
        a.firstPayment = true;
        a.change = row != nullptr;
        return a;
    }
    if (!row)
        return a;
    // Rounding lets the comparison with zero below be exact.
    const double balance = picture::cents(endingBalance);
    const bool charge = row->CheckInvoice != 0;
    if (balance == 0) {
        // On a settled invoice a row with a payment can be opened for viewing; both flags are set
        // because the Change button does the viewing. A charge without a payment offers nothing.
        a.view = a.change = row->AmountPaid != 0;
    } else if (balance > 0) {
        a.add = true;
        a.change = a.remove = !charge;
    } else {
        // Overpaid: no new payment; the charge stays the invoice's own.
        a.change = true;
        a.remove = !charge;
    }
    return a;
}

// A row without an amount paid, or one naming neither an invoice nor a credit memo, stays open to
// change. A credit memo is enough by itself; otherwise the invoice has to be at hand and owe
// nothing, so a null invoice leaves the payment changeable.
bool paymentViewOnly(const data::Finance& row, const data::Invoice* invoice)
{
    if (row.AmountPaid == 0 || (row.InvoiceNo == 0 && row.CreditMemoNo == 0))
        return false;
    return row.CreditMemoNo != 0 || (invoice && invoice->AmountOwed <= 0);
}

// The invoice and credit flags depend on the numbers in the row alone, even when the invoice
// record is null.
HistoryRowActions historyRowActions(const data::Finance* row, const data::Invoice* invoice)
{
    HistoryRowActions a;
    if (!row)
        return a;
    a.invoice = row->InvoiceNo != 0;
    a.credit = row->CreditMemoNo != 0;
    const bool document = a.invoice || a.credit;
    // A charge row that also carries an amount paid doesn't stop here; it is handled as a payment
    // below.
    if (row->CheckInvoice && row->AmountPaid == 0) {
        // An invoice's charge: only the invoice changes it.
    } else if (!document) {
        a.change = a.remove = true;
    } else if (row->AmountPaid != 0) {
        a.view = paymentViewOnly(*row, invoice);
        a.change = true;
        // A payment that can only be viewed can't be deleted either, while change stays set
        // because that button opens the view.
        a.remove = !a.view;
    } else {
        a.remove = true;
    }
    return a;
}

// Unlike balanceColour this keeps no earlier colour: everything within a cent of zero, zero
// included, gives the invalid colour.
QColor historyBalanceColour(double balance)
{
    if (balance > 0.01)
        return QColor(255, 0, 0);
    if (balance < -0.01)
        return QColor(0, 0, 255);
    return {};
}

} // namespace tables::customers
