/*
 * Works out what the company setup form shows, clears and offers, from the record alone and
 * without touching a control. The words for each tax system come from the shared tax table;
 * taxLayout() turns them into prompts and switches, and followOptions() uses the same layout to
 * decide which stored values to clear. Two functions write to a record: followOptions() to the
 * setup record, and adjustTaxCaptions() to the report record. The remaining functions read
 * settings or hand out fixed lists.
 */
#include "tables/setup/SetupRules.h"

#include "shared/routine/Routine.h"

namespace tables::setup {

TaxLayout taxLayout(TaxSystem system)
{
    // A record without a known system is laid out as the seeded one.
    if (system == TaxSystem::Other)
        system = TaxSystem::UnitedStates;
    const rules::TaxWords& w = rules::taxWords(system);
    TaxLayout l;
    l.stateRate = w.globalRate;
    l.number = w.companyNumber;
    l.secondNumber = w.secondNumber;
    l.statePrompt = w.statePrompt;
    l.addressCounty = !w.place.split;
    switch (system) {
    case TaxSystem::CanadianGstPst:
        // The second tax fills either this prompt or the county prompt, never both, since each is
        // set in its own case; the one left empty hides its control.
        l.gstRate = QStringLiteral("Global %1 Rate:").arg(w.second);
        break;
    case TaxSystem::Australia:
        // followOptions() reads this switch too and sets TAXSHIPPING to 0, so hiding the box also
        // clears a tick stored under another system.
        l.taxShipping = false;
        break;
    case TaxSystem::UnitedStates:
        l.countyRate = QStringLiteral("Global %1 Tax:").arg(w.second);
        l.cityRate = true;
        l.graduated = true;
        break;
    default:
        break;
    }
    return l;
}

ShippingWords shippingWords(TaxSystem system, bool percent)
{
    const QString word = rules::taxWords(system).shipping;
    ShippingWords w;
    w.taxShipping = QStringLiteral("Tax %1 Charges.").arg(word);
    w.group = word;
    w.select = QStringLiteral("Select %1:").arg(word);
    w.always = QStringLiteral("Always Charge %1.").arg(word);
    w.usePercent = QStringLiteral("Use PerCent for %1 Charge.").arg(word);
    // Only this prompt depends on the percent option; with it on, the wording is the same for
    // shipping and delivery.
    w.charge = percent ? QStringLiteral("Global Per Cent Rate:") : QStringLiteral("Global %1 Charge:").arg(word);
    return w;
}

QString restockingPrompt(bool percent)
{
    return percent ? QStringLiteral("Global Per Cent Rate:") : QStringLiteral("Global Restocking Charge:");
}

void followOptions(data::SetUp& set, FormState& state)
{
    if (!set.USECASHDRAWER) {
        set.ESCCASH1 = "";
        set.ESCCASH2 = "";
        set.ESCCASH3 = "";
        set.CASHPORT = "";
    }
    if (set.ADDNEWITEMSTOSTOCK)
        set.PROHIBITESELLING = 0;
    const TaxSystem system = rules::taxSystem(set.DisplayTaxType.str());
    // Only one of the two methods keeps its figures: with graduated tax on, the county and city
    // rates become 0; with it off, the base and the overage amount do. Systems without the
    // graduated box leave all four as stored.
    if (taxLayout(system).graduated) {
        if (set.GraduatedTax) {
            set.CUSTOMERCOUNTYTAXRATE = 0;
            set.CUSTOMERCITYTAXRATE = 0;
        } else {
            set.GRADUATEDTAXBASE = 0;
            set.GRADUATEDTAXAMOUNT = 0;
        }
    }
    if (!taxLayout(system).taxShipping)
        set.TAXSHIPPING = 0;
    if (set.MakePDF) {
        set.EMAILMESSAGELOCATION = 0;
        set.EMAILDISPLAYBUSINESSADDRESS = 0;
    }
    // In the order of the first three entries of symbolChoices(), because the index found there
    // picks the symbol: "€ - Euro" is 1. Index 3 is the operator's own symbol, and an unknown text
    // gives -1 and changes nothing.
    static const char* const symbols[] = {"$", "\u20AC", "\u00A3"};
    const int choice = symbolChoices().indexOf(set.DISPLAYCURRENCYSYMBOLOTHER.qstr().trimmed());
    if (choice >= 0 && choice < 3) {
        set.CURRENCYSYMBOL = symbols[choice];
        state.otherSymbol = false;
    } else if (choice == 3 && !state.otherSymbol) {
        // The first time after another choice: room for the operator's own symbol.
        state.otherSymbol = true;
        set.CURRENCYSYMBOL = "";
    }
}

bool trackingService(const data::SetUp& set)
{
    return set.ShippingMethod.str().substr(0, 4) == "USPS";
}

bool drawerIncomplete(const data::SetUp& set)
{
    // The second and third codes may stay empty; the first code and the port are what count.
    return set.USECASHDRAWER && (set.ESCCASH1.empty() || set.CASHPORT.empty());
}

std::optional<EntryPictures> entryPictures(const data::SetUp& set)
{
    const auto p = fillin::moneyPictures(set);
    if (!p)
        return std::nullopt;
    auto at = [&](int i) { return QString::fromStdString((*p)[std::size_t(i)]); };
    return EntryPictures{at(7), at(0), at(6), set.USESHIPPINGPERCENT ? at(6) : at(0)};
}

const QStringList& defaultTaxCaptions()
{
    static const QStringList c{"Tax:", "PST:", "GST:", "HST:", "VAT:", "BTW:"};
    return c;
}

bool adjustTaxCaptions(data::SetRep& ser, TaxSystem system)
{
    if (system == TaxSystem::Other)
        return false;
    const rules::TaxWords& w = rules::taxWords(system);
    const QString own = w.caption; // the system's own default, which stays as it is
    const QString current = ser.STATETAXSTRING.qstr().trimmed();
    // A caption such as "Levy:" is not in the default list, so it is the company's own wording and
    // stays. When the caption is already right, the GST captions are left alone as well.
    if (current == own || !defaultTaxCaptions().contains(current))
        return false;
    ser.STATETAXSTRING = own;
    // The table holds this word without a colon, as the prompts in taxLayout() need it; a printed
    // caption ends with one.
    const QString second = QString(w.second) + QLatin1Char(':');
    if (system == TaxSystem::UnitedStates)
        ser.GSTSTRING = second;
    if (system == TaxSystem::CanadianGstPst) {
        ser.GSTSTRING = second;
        ser.GSTSTRING1 = second;
        ser.ABNSTRING = own;
        ser.ABNSTRING1 = own;
    }
    return true;
}

const QStringList& taxSystemNames()
{
    static const QStringList n = [] {
        QStringList names;
        for (const rules::TaxWords& w : rules::taxTable())
            if (w.system != TaxSystem::Other)
                names << w.name;
        return names;
    }();
    return n;
}

const QStringList& currencyForms()
{
    static const QStringList n{"x,xxx.xx", "x.xxx,xx", "xxx.xxx", "xxxxxx"};
    return n;
}

const QStringList& symbolChoices()
{
    static const QStringList n{"$ - Dollar", QString::fromUtf8("\u20AC - Euro"), QString::fromUtf8("\u00A3 - Pound"),
                               "O - Other"};
    return n;
}

const QStringList& dateFormats()
{
    static const QStringList n{"mm/dd/yyyy", "dd/mm/yyyy", "yyyy/mm/dd", "mm-dd-yyyy", "dd-mm-yyyy", "yyyy-mm-dd",
                               "mm,dd,yyyy", "dd,mm,yyyy", "yyyy,mm,dd", "mm.dd.yyyy", "dd.mm.yyyy", "yyyy.mm.dd"};
    return n;
}

const QStringList& cashPorts()
{
    static const QStringList n{"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};
    return n;
}

} // namespace tables::setup
