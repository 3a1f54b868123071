/*
 * Checks the address, tax and heading lines that go at the top of printed documents, by building
 * records in memory and comparing the returned blocks slot by slot. The tests start from company,
 * change a few fields and hand the result to the report functions, so a case shows only what
 * differs from that base. The tax system's name in DisplayTaxType is the main switch, as it
 * decides the order of city, state, county and ZIP code and whether they take one line or two. The
 * expected spacing and trailing blank slots are part of the checks. No state passes from one test
 * to the next.
 */
#include "reports/framework/DocumentBlocks.h"
#include "shared/routine/Routine.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace {

data::SetUp company(const char* taxType)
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
    set.DisplayTaxType = taxType;
    return set;
}

} // namespace

// The letterhead is compared in its default form, where the slots of e-mail and web depend on
// which numbers are set.
TEST(DocumentBlocks, letterheadLinesCloseUpByTaxSystemAndPhone)
{
    struct Case {
        const char* what;
        const char* tax;
        std::function<void(data::SetUp&)> change;
        // Holds the eight slots in order, trailing blanks included, so a line that lands one slot
        // off fails as surely as a wrong text.
        reports::Letterhead lines;
    };
    // In the first case name, street and place fill slots 0 to 2, the phone takes 3, and e-mail
    // and web follow in 4 and 5. With a fax alone slots 3 to 5 stay blank and e-mail and web take
    // 6 and 7. With neither number they come straight after the place.
    const Case cases[] = {
        {"phone, no fax, no address 2",
         "United States (TAX)",
         [](data::SetUp& s) { s.PHONENO = "555-0100"; },
         {"Dunmere Supplies", "1 Quay Street", "Harbour ME 04101  USA", "Phone: 555-0100", "office@dunmere.test",
          "www.dunmere.test", "", ""}},
        {"fax only leaves the gap",
         "United States (TAX)",
         [](data::SetUp& s) { s.FAXNO = "555-0101"; },
         {"Dunmere Supplies", "1 Quay Street", "Harbour ME 04101  USA", "", "", "", "office@dunmere.test",
          "www.dunmere.test"}},
        {"neither: e-mail and web move up",
         "European (VAT)",
         [](data::SetUp& s) { s.ADDRESS2 = "Dock 4"; },
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Harbour York 04101 ME  USA", "office@dunmere.test",
          "www.dunmere.test", "", ""}},
        {"address 3 and both numbers",
         "Australia (GST)",
         [](data::SetUp& s) {
             // The fullest case: name, street, two address lines, place, numbers, e-mail and web
             // use up the eight slots exactly.
             s.ADDRESS2 = "Dock 4";
             s.ADDRESS3 = "Gate B";
             s.PHONENO = "555-0100";
             s.FAXNO = "555-0101";
         },
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Gate B", "Harbour ME 04101  USA",
          "Phone: 555-0100 / Fax: 555-0101", "office@dunmere.test", "www.dunmere.test"}},
        {"Canadian lines after address 2",
         "Canadian (HST)",
         [](data::SetUp& s) { s.ADDRESS2 = "Dock 4"; },
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Harbour ME", "04101 USA", "office@dunmere.test",
          "www.dunmere.test", ""}},
    };
    data::SetRep ser;
    // Only the phone caption is set here; the expected "Fax:" appears without one.
    ser.PHONESTRING = "Phone:";
    for (const Case& c : cases) {
        data::SetUp set = company(c.tax);
        c.change(set);
        EXPECT_EQ(reports::letterhead(set, ser), c.lines) << c.what;
    }

    // Only on plain paper, and not when the settings leave the header out.
    const data::SetUp set = company("United States (TAX)");
    // A last argument of 0 gives the lines and 1 gives eight blanks. Looking at slot 0 is enough
    // here, since the loop above has compared whole letterheads.
    EXPECT_EQ(reports::documentLetterhead(set, ser, 0)[0], "Dunmere Supplies");
    EXPECT_EQ(reports::documentLetterhead(set, ser, 1), reports::Letterhead{});
    // The last argument is 0 again below, so the blank result comes from this setting and not from
    // the paper.
    ser.PRINTNOHEADER = 1;
    EXPECT_EQ(reports::documentLetterhead(set, ser, 0), reports::Letterhead{});
}

// The first half checks the invoice's ship-to block, the second the tax numbers; both share ser,
// which gains its tax captions in between.
TEST(DocumentBlocks, shipToBlockAndTaxCaptions)
{
    struct Case {
        const char* tax;
        const char* company;
        const char* address2;
        reports::ShipTo block;
    };
    // Without a company the person's name moves into the company slot and the name slot is blank.
    // The place takes the next free address line: address2 in the first case, address3 in the
    // second, where "Suite 2" comes before it. The Canadian system splits it into "Portland ME"
    // and "04102 USA", and an unknown system prints no place.
    const Case cases[] = {
        {"United States (TAX)", "", "", {"", "Ann Lee", "9 Elm Road", "Portland ME  04102 USA", "", "", "555-0199"}},
        {"International (GST)",
         "Lee & Co",
         "Suite 2",
         {"Ann Lee", "Lee & Co", "9 Elm Road", "Suite 2", "04102 Portland USA", "", "555-0199"}},
        {"Canadian (GST/PST)",
         "Lee & Co",
         "Suite 2",
         {"Ann Lee", "Lee & Co", "9 Elm Road", "Portland ME", "04102 USA", "", "555-0199"}},
        {"No such system", "Lee & Co", "", {"Ann Lee", "Lee & Co", "9 Elm Road", "", "", "", "555-0199"}},
    };
    data::SetRep ser;
    // Without this setting the block comes back without an address, as the check with off at the
    // end of the loop shows.
    ser.PRINTSHIPPING = 1;
    for (const Case& c : cases) {
        data::Invoice inv;
        inv.SName = "Ann Lee";
        inv.SCompany = c.company;
        inv.SADDRESS = "9 Elm Road";
        inv.SADDRESS2 = c.address2;
        inv.SCity = "Portland";
        inv.SState = "ME";
        inv.SZipCode = "04102";
        inv.SCountry = "USA";
        inv.SPHONENO = "555-0199";
        // The company record matters here for its tax system, which decides how the customer's
        // place is written.
        const reports::ShipTo s = reports::invoiceShipTo(inv, ser, company(c.tax));
        const reports::ShipTo& e = c.block;
        // Comparing the seven fields as one list also catches a text that slid into a neighbouring
        // slot.
        EXPECT_EQ(QStringList({s.name, s.company, s.address, s.address2, s.address3, s.place, s.phone}),
                  QStringList({e.name, e.company, e.address, e.address2, e.address3, e.place, e.phone}))
            << c.tax;
        // A fresh SetRep without PRINTSHIPPING, used with the same invoice, so nothing but the
        // settings differs.
        data::SetRep off;
        EXPECT_TRUE(reports::invoiceShipTo(inv, off, company(c.tax)).address.isEmpty()) << "not asked for";
    }

    // Turns the tax numbers on; the last check of this test sets it back to 0 and expects no
    // number, with the rest unchanged.
    ser.DISPLAYTAXNO = 1;
    ser.TAXNOSTRING = "GST#:";
    ser.TAXNOSTRING1 = "TPS:";
    ser.ABNSTRING = "ABN:";
    data::Customer cus;
    data::SetUp set = company("Canadian (GST/PST)");
    set.GSTNUMBER = "123";
    set.ABNUMBER = "456";
    // The customer's number is passed with a trailing blank, which must be gone from "PST#: P-9".
    // Under this system that number has the caption "PST#:", while the company's own number uses
    // TAXNOSTRING.
    reports::TaxCaptions t = reports::taxCaptions(ser, set, cus, "P-9 ");
    EXPECT_EQ(QStringList({t.taxNoCaption, t.taxNo, t.abnCaption, t.abn, t.customerTaxNo}),
              QStringList({"GST#:", "123", "ABN:", "456", "PST#: P-9"}));
    // Language and tax system change together. The caption now comes from TAXNOSTRING1, and the
    // customer's number takes that same caption. The ABN pair must be blank although ABNSTRING and
    // ABNUMBER are still set.
    cus.UseAlternateLanguage = 1;
    set.DisplayTaxType = "European (VAT)";
    t = reports::taxCaptions(ser, set, cus, "EU-1");
    EXPECT_EQ(QStringList({t.taxNoCaption, t.taxNo, t.abnCaption, t.abn, t.customerTaxNo}),
              QStringList({"TPS:", "123", "", "", "TPS: EU-1"}));
    ser.DISPLAYTAXNO = 0;
    EXPECT_TRUE(reports::taxCaptions(ser, set, cus, "EU-1").taxNo.isEmpty());
}

// Every tax system, with address lines 2 and 3 blank or typed: the typed lines
// stay, the place follows them, blanks close up; a split place that finds
// both typed lines set takes the last line on its own. The customer, its
// ship-to, the vendor and the letterhead all keep the rule.
TEST(DocumentBlocks, typedLinesStayAndThePlaceFollowsUnderEveryTaxSystem)
{
    struct System {
        const char* tax;
        // The place, one line or a split pair, as each block writes it.
        std::vector<const char*> customer, vendor, letterhead;
    };
    // The spaces differ on purpose between blocks: under the first system customer and vendor have
    // two before the ZIP code, the letterhead has two before the country. Under the European
    // system the three blocks even order the parts differently, so one shared text would not do.
    const System systems[] = {
        {"United States (TAX)", {"Harbour ME  04101 USA"}, {"Harbour ME  04101 USA"}, {"Harbour ME 04101  USA"}},
        {"Australia (GST)", {"Harbour ME  04101 USA"}, {"Harbour ME  04101 USA"}, {"Harbour ME 04101  USA"}},
        {"Canadian (GST/PST)", {"Harbour ME", "04101 USA"}, {"Harbour ME", "04101 USA"}, {"Harbour ME", "04101 USA"}},
        {"Canadian (HST)", {"Harbour ME", "04101 USA"}, {"Harbour ME", "04101 USA"}, {"Harbour ME", "04101 USA"}},
        {"European (VAT)", {"Harbour 04101 York USA"}, {"04101 Harbour USA"}, {"Harbour York 04101 ME  USA"}},
        {"International (GST)", {"04101 Harbour USA"}, {"04101 Harbour USA"}, {"Harbour ME 04101  USA"}},
        {"", {}, {}, {"Harbour ME 04101  USA"}},
    };
    struct Typed {
        const char* line2;
        const char* line3;
    };
    const Typed typed[] = {{"", ""}, {"Dock 4", ""}, {"", "Gate B"}, {"Dock 4", "Gate B"}};
    // Lines 2 and 3 typed, then the place, blanks closed up, in three lines.
    auto expected = [](const Typed& t, std::vector<const char*> place) {
        std::vector<std::string> lines;
        for (const char* l : {t.line2, t.line3})
            if (*l)
                lines.push_back(l);
        // Two typed lines and a split place would need four lines where there are three. The pair
        // is replaced by one null entry, which the loop below writes as the joined place: "Dock
        // 4", "Gate B", "Harbour ME 04101 USA". This is why place is taken by value.
        if (lines.size() == 2 && place.size() == 2)
            place = {nullptr};
        for (const char* p : place)
            lines.push_back(p ? p : "Harbour ME 04101 USA");
        // Pads with blank lines and never cuts: two typed lines come with one place line at most,
        // and one typed line with two at most.
        lines.resize(3);
        return lines;
    };
    data::SetRep ser;
    for (const System& s : systems)
        for (const Typed& t : typed) {
            // Names the tax system and the typed lines in a failure, which the nested loops would
            // otherwise leave open.
            SCOPED_TRACE(std::string(s.tax) + " / " + t.line2 + " / " + t.line3);
            data::Customer cus;
            cus.Company = "Acme";
            // The ship-to fields get the same texts as the customer's own, so one expectation
            // serves both blocks.
            cus.Address = cus.SAddress = "1 Quay Street";
            cus.Address2 = cus.SAddress2 = t.line2;
            cus.Address3 = cus.SAddress3 = t.line3;
            cus.City = cus.SCity = "Harbour";
            cus.State = cus.SState = "ME";
            cus.ZipCode = cus.SZipCode = "04101";
            cus.County = cus.SCounty = "York";
            cus.Country = cus.SCountry = "USA";
            data::Vendor ven;
            ven.Address = "1 Quay Street";
            ven.Address2 = t.line2;
            ven.Address3 = t.line3;
            ven.City = "Harbour";
            ven.State = "ME";
            ven.ZipCode = "04101";
            ven.Country = "USA";
            data::SetUp set = company(s.tax);
            set.ADDRESS2 = t.line2;
            set.ADDRESS3 = t.line3;
            // Blanked because they would close up behind the place: with no typed lines the e-mail
            // would land in l[3], where a blank is expected.
            set.EMAILADDRESS = set.WEBSITEADDRESS = "";

            // Generic, so that it can read the customer, ship-to and vendor blocks alike; it
            // relies only on the three field names.
            auto lower = [](const auto& block) {
                return std::vector<std::string>{block.address2.str(), block.address3.str(),
                                                block.cityStateAndZip.str()};
            };
            const fillin::CustomerBlock b = fillin::customerBlock(cus, ser, set, true);
            EXPECT_EQ(lower(b), expected(t, s.customer));
            // shipTo is dereferenced without a check, so the customerBlock call above has to fill
            // it.
            EXPECT_EQ(lower(*b.shipTo), expected(t, s.customer));
            EXPECT_EQ(lower(fillin::vendorBlock(ven, ser, set)), expected(t, s.vendor));
            const reports::Letterhead l = reports::letterhead(set, ser);
            // Slots 0 and 1 hold the company name and street, so the three lines that vary start
            // at 2.
            std::vector<std::string> head{l[2].toStdString(), l[3].toStdString(), l[4].toStdString()};
            EXPECT_EQ(head, expected(t, s.letterhead));
            // With no number, e-mail or web set, nothing may follow the three lines.
            EXPECT_EQ(l[5], "");
        }
}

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
    // The place in the letterhead's spacing, as one line or as a pair to be split over two slots.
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
    // The null line marks the case where no numbers line is printed at all. A fax alone does give
    // a line in this form, unlike the default letterhead in the first test.
    const Numbers numbers[] = {{"", "", nullptr},
                               {"555-0100", "", "Phone: 555-0100"},
                               {"", "555-0101", "Fax: 555-0101"},
                               {"555-0100", "555-0101", "Phone: 555-0100 / Fax: 555-0101"}};
    data::SetRep ser;
    ser.PHONESTRING = "Phone:";
    for (const System& s : systems)
        for (const Typed& t : typed)
            for (const Numbers& n : numbers) {
                // Six systems, four address cases and four number cases make 96 letterheads, so a
                // failure must name its combination.
                SCOPED_TRACE(std::string(s.tax) + " / " + t.line2 + " / " + t.line3 + " / " + n.phone + " / " + n.fax);
                data::SetUp set = company(s.tax);
                set.ADDRESS2 = t.line2;
                set.ADDRESS3 = t.line3;
                set.PHONENO = n.phone;
                set.FAXNO = n.fax;
                // The expected lines are built in print order, and a blank one is left out instead
                // of added as an empty entry.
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
                // Comes after the place and before the e-mail, so a missing line moves e-mail and
                // web up by one.
                if (n.line)
                    expected << n.line;
                expected << "office@dunmere.test"
                         << "www.dunmere.test";
                // The most there can be is name, street, two typed lines, a joined place, numbers,
                // e-mail and web, which is eight. An unjoined split place would make nine.
                ASSERT_LE(expected.size(), 8);
                // Trailing blanks are filled in because the comparison below covers the whole
                // letterhead.
                while (expected.size() < 8)
                    expected << "";
                const reports::Letterhead l = reports::letterhead(set, ser, reports::LetterheadForm::PriceSheet);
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
        reports::Letterhead lines;
    };
    // These cases have their lines written out in full, as a check that does not depend on the
    // building rules of the test above.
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
             // Without a street the place moves up to slot 1, and without an e-mail the web
             // address follows it in slot 2.
             s.ADDRESS = "";
             s.EMAILADDRESS = "";
         },
         {"Dunmere Supplies", "Harbour ME 04101  USA", "www.dunmere.test", "", "", "", "", ""}},
        {"a long line",
         [](data::SetUp& s) {
             // Among the systems tested above, only this one has the county in the letterhead's
             // place line, which is needed to make it long enough.
             s.DisplayTaxType = "European (VAT)";
             s.CITY = std::string(25, 'c');
             s.COUNTY = std::string(20, 'k');
             // City, blank and county take 46 characters, " 04101 ME  " brings them to 57 and the
             // country to 82. The cut at 65 therefore keeps 8 of the country's 25 letters.
             s.COUNTRY = std::string(25, 'n');
         },
         {"Dunmere Supplies", "1 Quay Street",
          (QString(25, 'c') + ' ' + QString(20, 'k') + " 04101 ME  " + QString(25, 'n')).left(65),
          "office@dunmere.test", "www.dunmere.test", "", "", ""}},
    };
    data::SetRep ser;
    ser.PHONESTRING = "Phone:";
    for (const Case& c : cases) {
        data::SetUp set = company("United States (TAX)");
        c.change(set);
        EXPECT_EQ(reports::letterhead(set, ser, reports::LetterheadForm::PriceSheet), c.lines) << c.what;
    }
}

// The co-op form's letterhead: the company's lines from the top, blanks
// dropped, "Phone:" whatever the settings' caption, the e-mail and web on
// one line. The four cases of address lines 2 and 3 and the numbers, then
// address 3 under a blank address 2 and a fax alone, which both print.
TEST(CoOpHeading, theFormsCases)
{
    struct Case {
        const char* what;
        // Unlike the tables above, the four inputs are plain columns, since no case changes
        // another field.
        const char *line2, *line3, *phone, *fax;
        reports::Letterhead lines;
    };
    // Joining e-mail and web leaves seven lines at most, so the last slot is blank even with both
    // address lines and a number.
    const Case cases[] = {
        {"both address lines, both numbers", "Dock 4", "Gate B", "555-0100", "555-0101",
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Gate B", "Harbour ME 04101  USA",
          "Phone: 555-0100 / Fax: 555-0101", "office@dunmere.test  www.dunmere.test", ""}},
        {"address 2 alone, a phone", "Dock 4", "", "555-0100", "",
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Harbour ME 04101  USA", "Phone: 555-0100",
          "office@dunmere.test  www.dunmere.test", "", ""}},
        {"address 2 alone, no numbers", "Dock 4", "", "", "",
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Harbour ME 04101  USA",
          "office@dunmere.test  www.dunmere.test", "", "", ""}},
        {"address 2 alone, a fax alone", "Dock 4", "", "", "555-0101",
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Harbour ME 04101  USA", "Fax: 555-0101",
          "office@dunmere.test  www.dunmere.test", "", ""}},
        {"no address 2, a phone", "", "", "555-0100", "",
         {"Dunmere Supplies", "1 Quay Street", "Harbour ME 04101  USA", "Phone: 555-0100",
          "office@dunmere.test  www.dunmere.test", "", "", ""}},
        {"address 3 under a blank address 2", "", "Gate B", "555-0100", "555-0101",
         {"Dunmere Supplies", "1 Quay Street", "Gate B", "Harbour ME 04101  USA", "Phone: 555-0100 / Fax: 555-0101",
          "office@dunmere.test  www.dunmere.test", "", ""}},
        {"a fax alone, both address lines", "Dock 4", "Gate B", "", "555-0101",
         {"Dunmere Supplies", "1 Quay Street", "Dock 4", "Gate B", "Harbour ME 04101  USA", "Fax: 555-0101",
          "office@dunmere.test  www.dunmere.test", ""}},
    };
    data::SetRep ser;
    // Differs from the expected "Phone:" on purpose: a form that read this caption would fail the
    // cases with a phone.
    ser.PHONESTRING = "Tel.";
    for (const Case& c : cases) {
        data::SetUp set = company("United States (TAX)");
        set.ADDRESS2 = c.line2;
        set.ADDRESS3 = c.line3;
        set.PHONENO = c.phone;
        set.FAXNO = c.fax;
        EXPECT_EQ(reports::letterhead(set, ser, reports::LetterheadForm::CoOp), c.lines) << c.what;
    }
    // Without a web address the e-mail stands alone, and the other way round.
    data::SetUp set = company("United States (TAX)");
    // No typed lines and no numbers are set, so name, street and place fill slots 0 to 2 and the
    // contact line is slot 3. The exact match also rules out leftover separator blanks.
    set.WEBSITEADDRESS = "";
    EXPECT_EQ(reports::letterhead(set, ser, reports::LetterheadForm::CoOp)[3], "office@dunmere.test");
    // Built anew to bring the web address back before the e-mail is blanked.
    set = company("United States (TAX)");
    set.EMAILADDRESS = "";
    EXPECT_EQ(reports::letterhead(set, ser, reports::LetterheadForm::CoOp)[3], "www.dunmere.test");
}
