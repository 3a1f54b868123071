/*
 * Derives the dependent fields of a sales person's record and the control settings that go with
 * them. The form passes its record through followChanges first, which may fill the number, clear
 * the commission and rebuild the display name, and then asks formStates how the controls should
 * look. Only the search for a free number reads the database.
 */
#include "tables/salespeople/SalesPersonRules.h"

#include "platform/files/View.h"
#include "data/rules/TaxSystem.h"
#include "tables/customers/CustomerRules.h"

namespace tables::salespeople {

const QStringList& commissionBases()
{
    static const QStringList bases = {QStringLiteral("Total Gross"), QStringLiteral("Total Retail"),
                                      QStringLiteral("Total Sales")};
    return bases;
}

namespace {

// Whether a sales person other than `self` holds this number; a failed read
// says no, and the unique key refuses the save if it was wrong.
bool heldByAnother(data::Context& ctx, const QString& no, std::int64_t self)
{
    bool held = false;
    // The range may hold several records, so a match once found has to survive the later ones; the
    // record's own number does not count.
    files::readRange(ctx.connection(), data::Salesman::SalesmanNo_Key.get(), {files::Value(no.toStdString())},
                     [&](const files::Record& r) { held = held || r._id != self; });
    return held;
}

} // namespace

QString generatedSalesNo(data::Context& ctx, const data::Salesman& s)
{
    const QString last = s.LName.qstr().trimmed();
    if (last.isEmpty())
        return {};
    const QString letter = last.left(1).toUpper();
    constexpr int width = 10; // SAL:SalesNo
    // For "smith" with record number 42 this tries S0042, then S0043 if another holds it; a
    // negative record number starts at 0.
    for (std::int64_t n = std::max<std::int64_t>(s.RECORDNO, 0);; ++n) {
        const QString no = letter + QString::number(n).rightJustified(4, QLatin1Char('0'));
        if (no.size() > width || !heldByAnother(ctx, no, s._id))
            return no.left(width);
    }
}

void followChanges(data::Salesman& s, const std::function<QString(const data::Salesman&)>& numberFor)
{
    if (s.SalesNo.empty() && !s.LName.empty())
        s.SalesNo = numberFor(s).toStdString();
    // Switching commission off loses the rate: ticking it again starts from 0.
    if (s.ALLOWCOMMISSION == 0) {
        s.COMMISSIONRATE = 0;
        s.DISPLAYGROSSPROFITCOMMISSION = "";
    }
    if (const auto name = customers::displayName(s.LName.qstr(), s.FName.qstr()))
        s.SALESMAN = *name;
}

window::ControlStates formStates(const data::Salesman& s, const data::SetUp& set)
{
    const bool commission = s.ALLOWCOMMISSION != 0;
    window::ControlStates out;
    // PERCENTSIGN is only a label, but goes with the rate it stands beside.
    for (const char* name : {"COMMISSIONRATE", "PERCENTSIGN", "DISPLAYGROSSPROFITCOMMISSION"})
        out.push_back({QString::fromLatin1(name), commission});
    const bool us = rules::taxSystem(set.DisplayTaxType.qstr().trimmed().toStdString()) == rules::TaxSystem::UnitedStates;
    out.push_back({QStringLiteral("STATE"), {}, {}, {}, us ? QStringLiteral("ST:") : QStringLiteral("Prov:")});
    return out;
}

QString commissionText(const data::Salesman& s)
{
    return s.ALLOWCOMMISSION != 0 ? QStringLiteral("Yes") : QString();
}

} // namespace tables::salespeople
