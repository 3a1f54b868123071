#include "reports/framework/DocumentBlocks.h"
#include "reports/stock/PriceSlots.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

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

namespace {

data::SetUp address(const char* tax)
{
    data::SetUp set;
    set.COMPANYNAME = "Dunmere Supplies";
    set.ADDRESS = "1 Quay Street";
    set.CITY = "Harbour";
    set.STATE = "ME";
    set.COUNTY = "York";
    set.ZIPCODE = "04101";
    set.COUNTRY = "USA";
    set.EMAILADDRESS = "office@dunmere.test";
    set.WEBSITEADDRESS = "www.dunmere.test";
    set.DisplayTaxType = tax;
    return set;
}

} // namespace

// The price sheet's heading: the company's lines in order, blanks dropped,
// filling the seven slots from the top, under every tax system; lines 2 and
// 3 print under the Canadian systems too, line 3 moves up under a blank
// line 2, and a fax alone takes the phone line.
TEST(PriceSheetHeading, linesFillTheSlotsFromTheTopUnderEveryTaxSystem)
{
    struct System {
        const char* tax;
        std::vector<const char*> place;
    };
    const System systems[] = {
        {"United States (TAX)", {"Harbour ME 04101  USA"}},
        {"Australia (GST)", {"Harbour ME 04101  USA"}},
        {"International (GST)", {"Harbour ME 04101  USA"}},
        {"European (VAT)", {"Harbour York 04101 ME  USA"}},
        {"Canadian (GST/PST)", {"Harbour ME", "04101 USA"}},
        {"Canadian (HST)", {"Harbour ME", "04101 USA"}},
    };
    struct Typed {
        const char *line2, *line3;
    };
    const Typed typed[] = {{"", ""}, {"Dock 4", ""}, {"", "Gate B"}, {"Dock 4", "Gate B"}};
    struct Numbers {
        const char *phone, *fax, *line;
    };
    const Numbers numbers[] = {{"", "", nullptr},
                               {"555-0100", "", "Phone: 555-0100"},
                               {"", "555-0101", "Fax: 555-0101"},
                               {"555-0100", "555-0101", "Phone: 555-0100 / Fax: 555-0101"}};
    data::SetRep ser;
    ser.PHONESTRING = "Phone:";
    for (const System& s : systems)
        for (const Typed& t : typed)
            for (const Numbers& n : numbers) {
                SCOPED_TRACE(std::string(s.tax) + " / " + t.line2 + " / " + t.line3 + " / " + n.phone + " / " + n.fax);
                data::SetUp set = address(s.tax);
                set.ADDRESS2 = t.line2;
                set.ADDRESS3 = t.line3;
                set.PHONENO = n.phone;
                set.FAXNO = n.fax;
                QStringList expected{"Dunmere Supplies", "1 Quay Street"};
                for (const char* line : {t.line2, t.line3})
                    if (*line)
                        expected << line;
                // With both typed lines set a split place keeps to one line.
                if (s.place.size() == 2 && *t.line2 && *t.line3)
                    expected << "Harbour ME 04101 USA";
                else
                    for (const char* p : s.place)
                        expected << p;
                if (n.line)
                    expected << n.line;
                expected << "office@dunmere.test"
                         << "www.dunmere.test";
                ASSERT_LE(expected.size(), 8);
                while (expected.size() < 8)
                    expected << "";
                const Letterhead l = letterhead(set, ser, LetterheadForm::PriceSheet);
                EXPECT_EQ(QStringList(l.begin(), l.end()), expected);
            }
}

// The sheet's own cases: every field filled; phone and fax blank; a blank
// state keeps its separators; a blank address and e-mail take no slot; an
// over-long line is cut to its slot's 65 characters.
TEST(PriceSheetHeading, theSheetsOwnCases)
{
    struct Case {
        const char* what;
        std::function<void(data::SetUp&)> change;
        Letterhead lines;
    };
    const Case cases[] = {
        {"every field",
         [](data::SetUp& s) {
             s.ADDRESS2 = "Dock 4";
             s.ADDRESS3 = "Gate B";
             s.PHONENO = "555-0100";
             s.FAXNO = "555-0101";
         },
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Gate B", "Harbour ME 04101  USA",
          "Phone: 555-0100 / Fax: 555-0101", "office@dunmere.test", "www.dunmere.test"}},
        {"no phone or fax",
         [](data::SetUp& s) {
             s.ADDRESS2 = "Dock 4";
             s.ADDRESS3 = "Gate B";
         },
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Gate B", "Harbour ME 04101  USA", "office@dunmere.test",
          "www.dunmere.test", ""}},
        {"blank state", [](data::SetUp& s) { s.STATE = ""; },
         {"Dunmere Supplies", "1 Quay Street", "Harbour  04101  USA", "office@dunmere.test", "www.dunmere.test", "",
          "", ""}},
        {"blank address and e-mail",
         [](data::SetUp& s) {
             s.ADDRESS = "";
             s.EMAILADDRESS = "";
         },
         {"Dunmere Supplies", "Harbour ME 04101  USA", "www.dunmere.test", "", "", "", "", ""}},
        {"a long line",
         [](data::SetUp& s) {
             s.DisplayTaxType = "European (VAT)";
             s.CITY = std::string(25, 'c');
             s.COUNTY = std::string(20, 'k');
             s.COUNTRY = std::string(25, 'n');
         },
         {"Dunmere Supplies", "1 Quay Street",
          (QString(25, 'c') + ' ' + QString(20, 'k') + " 04101 ME  " + QString(25, 'n')).left(65),
          "office@dunmere.test", "www.dunmere.test", "", "", ""}},
    };
    data::SetRep ser;
    ser.PHONESTRING = "Phone:";
    for (const Case& c : cases) {
        data::SetUp set = address("United States (TAX)");
        c.change(set);
        EXPECT_EQ(letterhead(set, ser, LetterheadForm::PriceSheet), c.lines) << c.what;
    }
}
