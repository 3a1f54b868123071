/*
 * Packs an item's chosen price levels into the slots a sheet prints, with the amounts' pictures
 * made separately from the currency. The level flags decide what FillPriceSlots places. It adds
 * the tax in the caller's Stock buffer, so filling twice from one buffer that was not reloaded
 * adds the tax twice.
 */
#include "reports/stock/PriceSlots.h"

#include "reports/framework/DocumentBlocks.h"
#include "data/rules/TaxSystem.h"

namespace reports {

PriceLevels chosenPriceLevels(const data::SetRep& ser)
{
    return {ser.PrintPriceA != 0, ser.PRINTPRICEB != 0, ser.PRINTPRICEC != 0,
            ser.PRINTPRICED != 0, ser.PRINTPRICEE != 0, ser.PRINTPRICEF != 0};
}

std::array<QString, 6> SetPriceSlotPictures(const QString& currencyName, const QString& layoutPicture)
{
    QString first = files::clip(currencyName);
    if (first.isEmpty())
        first = layoutPicture;
    std::array<QString, 6> pictures;
    pictures[0] = first;
    for (std::size_t i = 1; i < pictures.size(); ++i)
        pictures[i] = first + QLatin1Char('b');
    return pictures;
}

PriceSlots FillPriceSlots(data::Stock& sto, const data::SetUp& set, const PriceLevels& levels)
{
    const std::array<double*, 6> prices{&sto.Retail,  &sto.Retail2, &sto.Retail3,
                                        &sto.Retail4, &sto.Retail5, &sto.Retail6};
    const std::array<QString, 6> labels{files::clip(sto.Price1), files::clip(sto.Price2), files::clip(sto.Price3),
                                        files::clip(sto.Price4), files::clip(sto.Price5), files::clip(sto.Price6)};
    // The invoice taxes only taxable items; their sheet prices show that tax.
    const bool uplift = rules::taxSystem(set.DisplayTaxType.str()) == rules::TaxSystem::Australia &&
                        sto.Taxable != 0 && set.CUSTOMERTAXRATE != 0;
    // The rate is a fraction: at 0.1 a price of 50 becomes 55. All six levels are raised, chosen
    // or not.
    if (uplift)
        for (double* p : prices)
            *p += *p * set.CUSTOMERTAXRATE;
    PriceSlots placed;
    std::size_t slot = 0;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        if (!levels[level])
            continue;
        // A chosen level with a zero price still uses up its slot, so with A and C chosen, C lands
        // in the second slot even when A is zero. The colon counts towards the ten characters: a
        // label of ten loses it.
        placed.price[slot] = *prices[level];
        placed.label[slot] = (labels[level] + QLatin1Char(':')).left(10);
        placed.shown[slot] = placed.price[slot] != 0;
        placed.raised = placed.raised || (uplift && placed.shown[slot]);
        ++slot;
    }
    return placed;
}

} // namespace reports
