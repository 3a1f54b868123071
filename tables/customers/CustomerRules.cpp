#include "tables/customers/CustomerRules.h"

#include "shared/routine/Routine.h"
#include "shared/rules/CustomerBalance.h"
#include "shared/rules/RunningTotals.h"

namespace tables::customers {

namespace {
constexpr std::uint8_t CustomerTotals = 19;

QString upperLeft(const QString& s, int n)
{
    return s.trimmed().left(n).toUpper();
}
} // namespace

QString customerNumber(const QString& lastName, const QString& company, std::int32_t recordNo)
{
    if (!lastName.trimmed().isEmpty())
        return upperLeft(lastName, 1) + QStringLiteral("%1").arg(recordNo, 9, 10, QChar('0'));
    if (!company.trimmed().isEmpty())
        return upperLeft(company, 2) + QStringLiteral("%1").arg(recordNo, 8, 10, QChar('0'));
    return {};
}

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

double formCreditLeft(double limit, double balance)
{
    return limit != 0 ? rules::creditLeft(limit, balance) : limit;
}

bool kindKeepsNoDetails(const QString& kind)
{
    const QString k = kind.trimmed();
    return k == QLatin1String("Cash") || k == QLatin1String("COD") || k == QLatin1String("Money Order");
}

QString masked(const QString& value)
{
    const QString v = value.trimmed();
    if (v.size() <= 4)
        return v;
    return QString(v.size() - 4, QChar('*')) + v.right(4);
}

std::optional<TaxControls> taxControls(const QString& taxSystem)
{
    const QString t = taxSystem.trimmed();
    TaxControls c;
    c.statePrompt = QStringLiteral("PROV:");
    c.countyFields = true;
    if (t == QLatin1String("Canadian (GST/PST)")) {
        c.ratePrompt = QStringLiteral("PST Tax Rate:");
        c.numberPrompt = QStringLiteral("PST #:");
        c.longDistance = true;
        c.noGst = true;
        c.countyFields = false;
    } else if (t == QLatin1String("Canadian (HST)")) {
        c.ratePrompt = QStringLiteral("HST Tax Rate:");
        c.numberPrompt = QStringLiteral("HST #:");
        c.noPstText = QStringLiteral("Do Not Charge HST");
    } else if (t == QLatin1String("European (VAT)")) {
        c.ratePrompt = QStringLiteral("VAT Tax Rate:");
        c.numberPrompt = QStringLiteral("VAT #:");
        c.noPstText = QStringLiteral("Do Not Charge VAT");
    } else if (t == QLatin1String("International (GST)") || t == QLatin1String("Australia (GST)")) {
        c.ratePrompt = QStringLiteral("GST Tax Rate:");
        c.numberPrompt = QStringLiteral("GST #:");
        c.noPstText = QStringLiteral("Do Not Charge GST");
    } else if (t == QLatin1String("United States (TAX)")) {
        c.ratePrompt = QStringLiteral("State Tax Rate:");
        c.numberPrompt = QStringLiteral("Tax #:");
        c.countyCityRates = true;
        c.noPstText = QStringLiteral("Do Not Charge Tax");
        c.statePrompt = QStringLiteral("ST:");
    } else {
        return std::nullopt;
    }
    return c;
}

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
    return taxSystem.trimmed() == QLatin1String("United States (TAX)") ? QStringLiteral("ST") : QStringLiteral("PROV");
}

QString lookupStateHeading(const QString& taxSystem)
{
    return taxSystem.trimmed() == QLatin1String("Canadian (GST/PST)") ? QStringLiteral("PROV") : QStringLiteral("ST");
}

RowColours rowColours(bool redLine, double balance)
{
    RowColours c;
    if (!redLine)
        return c;
    if (balance >= 0.01)
        c.text = QColor(255, 0, 0);
    else if (balance <= -0.01)
        c.text = QColor(0, 0, 255);
    else
        return c;
    c.selectedText = QColor(0, 0, 0);
    c.selectedBackground = QColor(0, 255, 255);
    return c;
}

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

QString moneyPicture(const data::SetUp& set, const QString& global, int index)
{
    if (!global.trimmed().isEmpty())
        return global.trimmed();
    if (const auto own = routine::moneyPictures(set))
        return QString::fromStdString((*own)[std::size_t(index)]);
    return QStringLiteral("@n-12.2");
}

QString datePicture(const data::SetUp& set, const QString& global)
{
    if (!global.trimmed().isEmpty())
        return global.trimmed();
    if (const auto own = routine::datePicture(set))
        return QString::fromStdString(*own);
    return QStringLiteral("@d2");
}

std::optional<std::int32_t> customerCount(data::Context& ctx)
{
    rules::FileInUse totals(ctx.Access.TotalInv);
    ctx.TOT.RecordNo = CustomerTotals;
    if (!totals.ok() || ctx.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key) != files::Level::Benign)
        return std::nullopt;
    return std::int32_t(ctx.TOT.TotalItems);
}

bool countCustomers(data::Context& ctx)
{
    rules::FileInUse totals(ctx.Access.TotalInv);
    rules::FileInUse customers(ctx.Access.Customer);
    ctx.TOT.RecordNo = CustomerTotals;
    if (!totals.ok() || !customers.ok() ||
        ctx.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key) != files::Level::Benign)
        return false;
    ctx.TOT.TotalItems = std::int32_t(ctx.Access.Customer.records());
    return ctx.Access.TotalInv.tryUpdate() == files::Level::Benign;
}

} // namespace tables::customers
