#include "reports/stock/PriceSlots.h"

#include <gtest/gtest.h>

#include <QStringList>


using namespace reports;

namespace {

data::Stock item()
{
    data::Stock sto;
    sto.Retail = 10;
    sto.Retail2 = 20;
    sto.Retail3 = 30;
    sto.Retail4 = 40;
    sto.Retail5 = 50;
    sto.Retail6 = 60;
    sto.Price1 = "One";
    sto.Price2 = "Two";
    sto.Price3 = "Three";
    sto.Price4 = "Four";
    sto.Price5 = "Five";
    sto.Price6 = "Six";
    return sto;
}

PriceLevels levels(std::initializer_list<int> chosen)
{
    PriceLevels l{};
    for (int level : chosen)
        l[std::size_t(level - 1)] = true;
    return l;
}

data::SetUp company(const char* tax, double rate = 0)
{
    data::SetUp set;
    set.DisplayTaxType = tax;
    set.CUSTOMERTAXRATE = rate;
    return set;
}

} // namespace

// The chosen levels fill the slots from the first, without gaps; a slot
// shows the price placed in it unless that price is zero; the slots after
// the last chosen level stay 0, blank and hidden.
TEST(PriceSlots, chosenLevelsFillTheSlotsFromTheFirst)
{
    struct Case {
        std::initializer_list<int> chosen;
        std::vector<double> prices; // the slots written, in order
        QStringList labels;
    };
    const Case cases[] = {
        {{1}, {10}, {"One:"}},
        {{2, 5}, {20, 50}, {"Two:", "Five:"}},
        {{1, 3, 6}, {10, 30, 60}, {"One:", "Three:", "Six:"}},
        {{1, 3}, {10, 30}, {"One:", "Three:"}},
        {{1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60}, {"One:", "Two:", "Three:", "Four:", "Five:", "Six:"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases)
        for (const bool zero : {false, true}) {
            SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.chosen)) + (zero ? " zero" : ""));
            data::Stock sto = item();
            // Each chosen level's price zero, or as stored.
            if (zero)
                sto.Retail = sto.Retail2 = sto.Retail3 = sto.Retail4 = sto.Retail5 = sto.Retail6 = 0;
            const PriceSlots s = FillPriceSlots(sto, company("United States (TAX)"), levels(c.chosen));
            for (std::size_t k = 0; k < 6; ++k) {
                const bool written = k < c.prices.size();
                EXPECT_EQ(s.price[k], written && !zero ? c.prices[k] : 0) << k;
                EXPECT_EQ(s.label[k], written ? c.labels[qsizetype(k)] : QString()) << k;
                EXPECT_EQ(s.shown[k], written && !zero) << k;
            }
            EXPECT_FALSE(s.raised);
        }

    // Levels 2 and 5 with level 2 at zero: slot 1 goes, slot 2 still shows
    // level 5, though level 2's own price is the zero one.
    data::Stock sto = item();
    sto.Retail2 = 0;
    const PriceSlots s = FillPriceSlots(sto, company("United States (TAX)"), levels({2, 5}));
    EXPECT_EQ((std::array<bool, 6>{false, true, false, false, false, false}), s.shown);

    // Any flag but zero chooses its level.
    data::SetRep ser;
    ser.PrintPriceA = 2;
    ser.PRINTPRICEF = 255;
    EXPECT_EQ(chosenPriceLevels(ser), levels({1, 6}));
}

// The item's own label, its trailing blanks dropped, with ":" in ten
// characters: a ten-character label loses the colon, leading blanks stay.
TEST(PriceSlots, labelsTakeTheirColonWithinTenCharacters)
{
    struct Case {
        const char* label;
        const char* shown;
    };
    const Case cases[] = {{"Retail", "Retail:"}, {"Wholesaler", "Wholesaler"}, {"", ":"}, {"  List", "  List:"}};
    for (const Case& c : cases) {
        data::Stock sto = item();
        sto.Price1 = c.label;
        EXPECT_EQ(FillPriceSlots(sto, company("United States (TAX)"), levels({1})).label[0], c.shown) << c.label;
    }
}

// Under "Australia (GST)" a taxable item's prices rise by the company rate
// in the buffer, unrounded; an untaxed item, a zero rate or another tax
// system leaves them as stored. Only a raised price that shows asks for the note.
TEST(PriceSlots, theGstUpliftRaisesTaxableItemsOnly)
{
    struct Case {
        const char* tax;
        double rate;
        bool taxable;
        double price;
        bool raised;
    };
    const Case cases[] = {
        {"Australia (GST)", 0.1, true, 22, true},     {"Australia (GST)", 0.1, false, 20, false},
        {"Australia (GST)", 0, true, 20, false},      {"United States (TAX)", 0.1, true, 20, false},
        {"European (VAT)", 0.2, true, 20, false},     {"Australia (GST)", 0.125, true, 22.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tax) + " " + std::to_string(c.rate) + (c.taxable ? " taxable" : ""));
        data::Stock sto = item();
        sto.Retail = 20;
        sto.Retail4 = 0.333;
        sto.Taxable = c.taxable ? 1 : 0;
        const PriceSlots s = FillPriceSlots(sto, company(c.tax, c.rate), levels({1, 4}));
        EXPECT_DOUBLE_EQ(s.price[0], c.price);
        EXPECT_DOUBLE_EQ(sto.Retail, c.price) << "the buffer holds what prints";
        EXPECT_EQ(s.raised, c.raised);
        // Unrounded: the picture rounds.
        EXPECT_NEAR(s.price[1], c.raised ? 0.333 * (1 + c.rate) : 0.333, 1e-12);
    }
    // A raised price that does not show asks for no note.
    data::Stock sto = item();
    sto.Taxable = 1;
    sto.Retail = 0;
    EXPECT_FALSE(FillPriceSlots(sto, company("Australia (GST)", 0.1), levels({1})).raised);
}

// The first amount takes the money picture as it stands, the others print a
// zero blank; a blank money picture keeps the layout's.
TEST(PriceSlots, picturesFromTheMoneyPicture)
{
    const std::array<QString, 6> money = SetPriceSlotPictures("@n-15.2   ", "@n13.3");
    EXPECT_EQ(money[0], "@n-15.2");
    for (std::size_t k = 1; k < 6; ++k)
        EXPECT_EQ(money[k], "@n-15.2b");
    EXPECT_EQ(SetPriceSlotPictures("", "@n13.3")[0], "@n13.3");
    EXPECT_EQ(SetPriceSlotPictures("", "@n13.3")[5], "@n13.3b");
}
