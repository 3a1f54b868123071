/*
 * Checks the text and codes that forms and printing take from the settings: address blocks, money
 * and date pictures, paper codes, postal bar code digits and the printer list. The earlier tests
 * fill plain records and call the fillin functions directly, comparing each result with a table.
 * The Routine fixture then goes through Win::ROUTINE, which takes its mode from a global, reads
 * the context's record buffers and writes other globals, so what one run leaves is there for the
 * next. The printer tests put FakePrinters in place of the system, except the last, which uses the
 * machine's own printers. The tables are read by position, so their order is part of the
 * expectation.
 */
#include "data/Context.h"
#include "platform/picture/Picture.h"
#include "shared/printers/Printers.h"
#include "shared/routine/PostalCode.h"
#include "shared/routine/Routine.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// The text before the bracket and the tax name inside it both belong to the setting; the Canadian
// cases use two such endings and expect the same layout from both.
const char* const US = "United States (TAX)";

// The place fields of an address in one piece, so that customer and vendor cases can share them
// and show where the two layouts differ.
struct Place {
    const char* city;
    const char* state;
    const char* zip;
    const char* county;
    const char* country;
};
// Under the US tax system this gives "Springfield IL  62701 USA", with two blanks before the zip
// code. The county is filled in to show that it is left out of that line.
const Place springfield{"Springfield", "IL", "62701", "Sangamon", "USA"};
const Place sydney{"Sydney", "NSW", "2000", "", "Australia"};
const Place toronto{"Toronto", "ON", "M5V 2T6", "", "Canada"};
// With neither city nor province the place part is empty, and only "B3H 1A1 Canada" remains to be
// moved up.
const Place halifaxNoCity{"", "", "B3H 1A1", "", "Canada"};
// The county tells the European layouts apart: a customer gets "Paris 75001 Ile-de-France France",
// a vendor "75001 Paris France".
const Place paris{"Paris", "", "75001", "Ile-de-France", "France"};
const Place parisNoCounty{"Paris", "", "75001", "", "France"};
// Has no state, and expects the postal code before the city: "1010 Auckland New Zealand".
const Place auckland{"Auckland", "", "1010", "", "New Zealand"};

// Lines 2 and 3 and the city line of a block.
struct Lower {
    const char* address2;
    const char* address3;
    const char* cityLine;
};

// A template because customer, ship-to and vendor blocks are compared through the same three
// members. A failure is reported at a line in here, so callers with a table set a SCOPED_TRACE to
// tell which case it was.
template <class Block> void expectLower(const Block& b, const Lower& want)
{
    EXPECT_EQ(b.address2.str(), want.address2);
    EXPECT_EQ(b.address3.str(), want.address3);
    EXPECT_EQ(b.cityStateAndZip.str(), want.cityLine);
}

// The attention prefix has no trailing blank; the block puts one between it and the name, as in
// "Attn: Bob Ray". With noPhone set, the phone numbers of a customer block must come out blank.
data::SetRep setRep(bool noPhone = false)
{
    data::SetRep ser;
    ser.ATTNSTRING = "Attn:";
    ser.NOCUSTOMERPHONENO = noPhone;
    return ser;
}

data::SetUp setUp(const char* tax)
{
    data::SetUp set;
    set.DisplayTaxType = tax;
    return set;
}

// Filled by position from the table below. Nearly every field is a plain string, so a field added
// or moved in the middle still compiles while the later texts slide into the wrong members.
struct CustomerCase {
    const char* what;
    const char* tax;
    const char* company;
    const char* first;
    const char* last;
    const char* attn;
    const char* address2;
    const char* address3;
    Place place;
    // The expected name line. It is blank when the record has no company, because the name or
    // attention line then moves into the company line.
    const char* name;
    const char* blockCompany;
    Lower lower;
};

// clang-format off
const CustomerCase customerCases[] = {
    // what, tax, company, first, last, attn, line 2, line 3, place -> name, company, lines 2, 3, city
    {"line 2 blank: the city line moves up", US, "Acme Ltd", "Ann", "Lee", "", "", "", springfield, "Ann Lee",
     "Acme Ltd", {"Springfield IL  62701 USA", "", ""}},
    {"line 3 blank", US, "Acme Ltd", "Ann", "Lee", "", "Suite 5", "", springfield, "Ann Lee", "Acme Ltd",
     {"Suite 5", "Springfield IL  62701 USA", ""}},
    {"every line typed", US, "Acme Ltd", "Ann", "Lee", "", "Suite 5", "Floor 2", springfield, "Ann Lee",
     "Acme Ltd", {"Suite 5", "Floor 2", "Springfield IL  62701 USA"}},
    {"line 2 blank, line 3 typed: both move up", US, "Acme Ltd", "Ann", "Lee", "", "", "Floor 2", springfield,
     "Ann Lee", "Acme Ltd", {"Floor 2", "Springfield IL  62701 USA", ""}},
    {"Australia, three-letter state", "Australia (GST)", "Acme Ltd", "Ann", "Lee", "", "Suite 5", "", sydney,
     "Ann Lee", "Acme Ltd", {"Suite 5", "Sydney NSW 2000 Australia", ""}},
    {"Canadian: lines 2 and 3 stay, the place takes the city line", "Canadian (GST/PST)", "Acme Ltd", "Ann", "Lee",
     "", "Suite 5", "Floor 2", toronto, "Ann Lee", "Acme Ltd", {"Suite 5", "Floor 2", "Toronto ON M5V 2T6 Canada"}},
    {"Canadian, no city or province: the postal line moves up", "Canadian (HST)", "Acme Ltd", "Ann", "Lee", "", "",
     "", halifaxNoCity, "Ann Lee", "Acme Ltd", {"B3H 1A1 Canada", "", ""}},
    {"European", "European (VAT)", "Acme Ltd", "Ann", "Lee", "", "Suite 5", "Floor 2", paris, "Ann Lee",
     "Acme Ltd", {"Suite 5", "Floor 2", "Paris 75001 Ile-de-France France"}},
    {"European, blank county keeps its blank", "European (VAT)", "Acme Ltd", "Ann", "Lee", "", "Suite 5", "Floor 2",
     parisNoCounty, "Ann Lee", "Acme Ltd", {"Suite 5", "Floor 2", "Paris 75001  France"}},
    {"International", "International (GST)", "Acme Ltd", "Ann", "Lee", "", "Suite 5", "Floor 2", auckland,
     "Ann Lee", "Acme Ltd", {"Suite 5", "Floor 2", "1010 Auckland New Zealand"}},
    {"unknown tax system: no city line, typed lines stay", "", "Acme Ltd", "Ann", "Lee", "", "", "Floor 2",
     springfield, "Ann Lee", "Acme Ltd", {"Floor 2", "", ""}},
    {"attention line wins over the names", US, "Acme Ltd", "Ann", "Lee", "Bob Ray", "Suite 5", "Floor 2",
     springfield, "Attn: Bob Ray", "Acme Ltd", {"Suite 5", "Floor 2", "Springfield IL  62701 USA"}},
    {"last name alone gives no name line", US, "Acme Ltd", "", "Lee", "", "Suite 5", "Floor 2", springfield, "",
     "Acme Ltd", {"Suite 5", "Floor 2", "Springfield IL  62701 USA"}},
    {"last name alone and no company: both blank", US, "", "", "Lee", "", "Suite 5", "Floor 2", springfield, "", "",
     {"Suite 5", "Floor 2", "Springfield IL  62701 USA"}},
    {"no company: the name moves into it", US, "", "Ann", "Lee", "", "Suite 5", "Floor 2", springfield, "",
     "Ann Lee", {"Suite 5", "Floor 2", "Springfield IL  62701 USA"}},
    {"no company: the attention line moves into it", US, "", "Ann", "Lee", "Bob Ray", "Suite 5", "Floor 2",
     springfield, "", "Attn: Bob Ray", {"Suite 5", "Floor 2", "Springfield IL  62701 USA"}},
};
// clang-format on

TEST(CustomerBlock, LinesFollowTheTaxSystemAndCloseUp)
{
    for (const CustomerCase& c : customerCases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, so no field of the case before can fill a line that should
        // be blank.
        data::Customer cus;
        cus.Company = c.company;
        cus.FName = c.first;
        cus.LName = c.last;
        cus.ATTN = c.attn;
        cus.Address = "1 Main St";
        cus.Address2 = c.address2;
        cus.Address3 = c.address3;
        cus.City = c.place.city;
        cus.State = c.place.state;
        cus.ZipCode = c.place.zip;
        cus.County = c.place.county;
        cus.Country = c.place.country;
        const auto b = fillin::customerBlock(cus, setRep(), setUp(c.tax), false);
        EXPECT_EQ(b.name.str(), c.name);
        EXPECT_EQ(b.company.str(), c.blockCompany);
        EXPECT_EQ(b.address.str(), "1 Main St");
        expectLower(b, c.lower);
        // The last argument of customerBlock asks for the shipping part; without it the block must
        // carry none.
        EXPECT_FALSE(b.shipTo);
    }
}

TEST(CustomerBlock, ShipToReadsTheShippingFieldsWithoutAttention)
{
    data::Customer cus;
    cus.Company = "Acme Ltd";
    cus.FName = "Ann";
    cus.LName = "Lee";
    cus.PhoneNo = "555-0100";
    cus.EmailAddress = "ann@example.com";
    cus.TaxNumber = "T-77";
    cus.SUpscsValue = "627015";
    // Differs from the shipping city on purpose: if the ship-to lines read the main address,
    // Chicago would show up in them.
    cus.City = "Chicago";
    cus.SName = "Sam Roe";
    // The shipping attention text must not appear. With no shipping company set, the shipping name
    // takes the company line and the name line stays blank.
    cus.SATTN = "Not printed";
    cus.SAddress = "9 Dock Rd";
    cus.SAddress3 = "Bay 4";
    cus.SCity = "Paris";
    cus.SZipCode = "75002";
    cus.SCounty = "Seine";
    cus.SCountry = "France";
    cus.SPHONENO = "555-0199";

    auto b = fillin::customerBlock(cus, setRep(), setUp("European (VAT)"), true);
    ASSERT_TRUE(b.shipTo);
    // Refers into b, so everything read through it is checked before b is assigned again below.
    const fillin::ShipToBlock& s = *b.shipTo;
    EXPECT_EQ(s.name.str(), "");
    EXPECT_EQ(s.company.str(), "Sam Roe");
    EXPECT_EQ(s.address.str(), "9 Dock Rd");
    expectLower(s, {"Bay 4", "Paris 75002 Seine France", ""});
    EXPECT_EQ(s.phoneNo.str(), "555-0199");
    EXPECT_EQ(b.phoneNo.str(), "555-0100");
    EXPECT_EQ(b.emailAddress.str(), "ann@example.com");
    EXPECT_EQ(b.taxNo.str(), "T-77");
    EXPECT_EQ(b.upsCsValue.str(), "627015");

    // The same record with phone numbers turned off: both the customer's own number and the
    // shipping number go blank.
    b = fillin::customerBlock(cus, setRep(true), setUp("European (VAT)"), true);
    EXPECT_EQ(b.phoneNo.str(), "");
    EXPECT_EQ(b.shipTo->phoneNo.str(), "");
}

struct VendorCase {
    const char* tax;
    const char* address2;
    const char* address3;
    Place place;
    Lower lower;
};

TEST(VendorBlock, LinesFollowTheTaxSystemAndCloseUp)
{
    const VendorCase cases[] = {
        {US, "Suite 5", "", springfield, {"Suite 5", "Springfield IL  62701 USA", ""}},
        {US, "", "Floor 2", springfield, {"Floor 2", "Springfield IL  62701 USA", ""}},
        {"Australia (GST)", "", "", sydney, {"Sydney NSW 2000 Australia", "", ""}},
        {"Canadian (HST)", "Suite 5", "", toronto, {"Suite 5", "Toronto ON", "M5V 2T6 Canada"}},
        {"Canadian (GST/PST)", "", "", halifaxNoCity, {"B3H 1A1 Canada", "", ""}},
        // vendors are written postal code first under VAT, unlike customers
        {"European (VAT)", "Suite 5", "Floor 2", paris, {"Suite 5", "Floor 2", "75001 Paris France"}},
        {"International (GST)", "Suite 5", "Floor 2", auckland, {"Suite 5", "Floor 2", "1010 Auckland New Zealand"}},
        {"", "Suite 5", "Floor 2", springfield, {"Suite 5", "Floor 2", ""}},
    };
    for (const VendorCase& c : cases) {
        // The first operand is made a std::string so that the plain character pointers after it
        // are appended as text.
        SCOPED_TRACE(std::string(c.tax) + " / " + c.address2 + " / " + c.address3);
        data::Vendor ven;
        ven.Vendor_ = "Parts Inc";
        ven.Address = "7 Mill Lane";
        ven.Address2 = c.address2;
        ven.Address3 = c.address3;
        ven.City = c.place.city;
        ven.State = c.place.state;
        ven.ZipCode = c.place.zip;
        ven.County = c.place.county;
        ven.Country = c.place.country;
        const auto b = fillin::vendorBlock(ven, setRep(), setUp(c.tax));
        EXPECT_EQ(b.name.str(), "Parts Inc");
        EXPECT_EQ(b.address.str(), "7 Mill Lane");
        expectLower(b, c.lower);
    }
}

TEST(VendorBlock, PhoneAndContactLines)
{
    // Each number brings its own label, and the " /" between them appears when both are present,
    // so a lone fax number has no separator in front.
    struct Phone {
        const char* phone;
        const char* fax;
        const char* line;
    } phones[] = {
        {"555-0100", "555-0101", "Ph#: 555-0100 /Fax#: 555-0101"},
        {"555-0100", "", "Ph#: 555-0100"},
        {"", "555-0101", "Fax#: 555-0101"},
        {"", "", ""},
    };
    for (const Phone& p : phones) {
        data::Vendor ven;
        ven.PhoneNo = p.phone;
        ven.PhoneNo2 = p.fax;
        EXPECT_EQ(fillin::vendorBlock(ven, setRep(), setUp(US)).phoneNo.str(), p.line) << p.phone << "|" << p.fax;
    }

    // Unlike a customer's name line, the vendor's contact carries the "Attn:" prefix even when it
    // is built from first and last name. It needs both of them; either one alone gives a blank
    // line. A typed attention text wins over the names.
    struct Contact {
        const char* attn;
        const char* first;
        const char* last;
        const char* line;
    } contacts[] = {
        {"Bob Ray", "Ann", "Lee", "Attn: Bob Ray"},
        {"", "Ann", "Lee", "Attn: Ann Lee"},
        {"", "", "Lee", ""},
        {"", "Ann", "", ""},
    };
    for (const Contact& c : contacts) {
        data::Vendor ven;
        ven.ATTN = c.attn;
        ven.FName = c.first;
        ven.LName = c.last;
        EXPECT_EQ(fillin::vendorBlock(ven, setRep(), setUp(US)).pocName.str(), c.line) << c.attn << "|" << c.last;
    }
}

// The index here is also the column in plainPictures and the form number in the symbol cases
// below, so the order must stay in step with both.
const char* const currencyForms[4] = {"x,xxx.xx", "x.xxx,xx", "xxx.xxx", "xxxxxx"};
// GLO:CurrencyName, then CurrencyName1 to CurrencyName10, under each form.
const char* const plainPictures[11][4] = {
    {"@n-15.2", "@n-15`2", "@n-15.3", "@n-15_"},
    {"@n-15.2", "@n-15`2", "@n-15.3", "@n-15_"},
    {"@s12", "@s12", "@s12", "@s12"},
    {"@n-15.5", "@n-15`5", "@n-15.3", "@n-15_"},
    {"@n-13.5", "@n-13.5", "@n-13.5", "@n-13_"},
    {"@n-13.3", "@n-13.3", "@n-13.3", "@n-13_"},
    {"@n6.2", "@n6.2", "@n6.3", "@n6_"},
    {"@n6.5", "@n6.5", "@n6.5", "@n6_"},
    {"@n_13.2", "@n_13.2", "@n_13.3", "@n_13_"},
    {"@n_6.5", "@n_6.5", "@n_6.3", "@n_6_"},
    {"@n12.6", "@n12.6", "@n12.6", "@n12_"},
};

TEST(MoneyPictures, EachFormWithoutSymbolGivesItsColumn)
{
    for (int f = 0; f < 4; ++f) {
        // A form is recognised by how the setting starts: "x,xxx.xx (rest ignored)" must give the
        // same pictures as "x,xxx.xx".
        for (const char* trailing : {"", " (rest ignored)"}) {
            data::SetUp set;
            set.DISPLAYCURRENCYTYPE = std::string(currencyForms[f]) + trailing;
            const auto p = fillin::moneyPictures(set);
            // Stops the test on an empty result, because the lines below dereference it.
            ASSERT_TRUE(p) << set.DISPLAYCURRENCYTYPE.str();
            for (int i = 0; i < 11; ++i) {
                EXPECT_EQ((*p)[i], plainPictures[i][f]) << currencyForms[f] << " CurrencyName" << i;
                // Besides matching the table, each text must be one that the picture parser
                // accepts, which also guards against a mistyped table entry.
                EXPECT_TRUE(picture::Picture::parse(QString::fromStdString((*p)[i]))) << (*p)[i];
            }
        }
    }
}

TEST(MoneyPictures, SymbolGoesIntoNamesOneAndThreeOnly)
{
    // The symbol stands between tildes. Location 0 puts it right after "@n", giving "@n~$~-15.2";
    // locations 1 and 2 put it at the end, giving "@n-15.2~$~".
    struct Case {
        int form;
        int location;
        const char* symbol;
        const char* name1;
        const char* name3;
    } cases[] = {
        {0, 0, "$", "@n~$~-15.2", "@n~$~-15.5"},  {0, 1, "$", "@n-15.2~$~", "@n-15.5~$~"},
        {1, 0, "€", "@n~€~-15`2", "@n~€~-15`5"},  {1, 2, "EUR", "@n-15`2~EUR~", "@n-15`5~EUR~"},
        {2, 0, "£", "@n~£~-15.3", "@n~£~-15.3"},  {2, 1, "£", "@n-15.3~£~", "@n-15.3~£~"},
        {3, 0, "kr", "@n~kr~-15_", "@n~kr~-15_"}, {3, 1, "kr", "@n-15_~kr~", "@n-15_~kr~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(currencyForms[c.form]) + " " + c.symbol + " at " + std::to_string(c.location));
        data::SetUp set;
        set.DISPLAYCURRENCYTYPE = currencyForms[c.form];
        set.CURRENCYSYMBOL = c.symbol;
        set.CURRENCYLOCATION = files::UInt8(c.location);
        const auto p = fillin::moneyPictures(set);
        ASSERT_TRUE(p);
        for (int i = 0; i < 11; ++i) {
            // Only entries 1 and 3 may change. Entry 0 has the same plain picture as entry 1, yet
            // it must stay without the symbol.
            const char* want = i == 1 ? c.name1 : i == 3 ? c.name3 : plainPictures[i][c.form];
            EXPECT_EQ((*p)[i], want) << "CurrencyName" << i;
            EXPECT_TRUE(picture::Picture::parse(QString::fromStdString((*p)[i]))) << (*p)[i];
        }
    }
}

TEST(MoneyPictures, UnknownFormGivesNothing)
{
    // An empty setting, a blank as thousands separator, capitals, and a text one character shorter
    // than "xxxxxx": matching is by exact case and needs the whole form.
    for (const char* form : {"", "x xxx,xx", "X,XXX.XX", "xxxxx"}) {
        data::SetUp set;
        set.DISPLAYCURRENCYTYPE = form;
        EXPECT_FALSE(fillin::moneyPictures(set)) << form;
    }
}

// The picture is made of two parts: the order of day, month and year gives 02, 06 or 010, and the
// separator gives nothing for a slash, otherwise "-", "`" for a comma, or ".". So "dd.mm.yyyy"
// becomes "@d06.b".
TEST(DatePicture, TwelveFormats)
{
    const std::pair<const char*, const char*> formats[] = {
        {"mm/dd/yyyy", "@d02b"},   {"dd/mm/yyyy", "@d06b"},   {"yyyy/mm/dd", "@d010b"}, {"mm-dd-yyyy", "@d02-b"},
        {"dd-mm-yyyy", "@d06-b"},  {"yyyy-mm-dd", "@d010-b"}, {"mm,dd,yyyy", "@d02`b"}, {"dd,mm,yyyy", "@d06`b"},
        {"yyyy,mm,dd", "@d010`b"}, {"mm.dd.yyyy", "@d02.b"},  {"dd.mm.yyyy", "@d06.b"}, {"yyyy.mm.dd", "@d010.b"},
    };
    for (const auto& [format, pic] : formats) {
        // As with the currency forms, text after the format is ignored.
        for (const char* trailing : {"", " (ISO)"}) {
            data::SetUp set;
            set.DISPLAYDATENAME = std::string(format) + trailing;
            const auto d = fillin::datePicture(set);
            ASSERT_TRUE(d) << format;
            EXPECT_EQ(*d, pic) << format;
            EXPECT_TRUE(picture::Picture::parse(QString::fromStdString(*d))) << *d;
        }
    }
    // A two-digit year and a blank separator are not in the table, so the result is empty rather
    // than a nearest match.
    for (const char* other : {"", "dd/mm/yy", "mm dd yyyy"}) {
        data::SetUp set;
        set.DISPLAYDATENAME = other;
        EXPECT_FALSE(fillin::datePicture(set)) << other;
    }
}

TEST(PrintSettings, PaperCodes)
{
    // The start of the setting is compared with the full paper text. The two Letter sizes differ
    // only in their last number, and "A4Small" must give 10 although it begins like "A4", while
    // "A4 - 210 x 297mm (portrait)" still gives 9.
    const std::pair<const char*, int> papers[] = {
        {"Letter - 8 1/2 x 11\"", 1},
        {"Letter - 8 1/2 x 14\"", 5},
        {"A4 - 210 x 297mm", 9},
        {"A4Small - 210 x 297mm", 10},
        {"A5 - 148 x 210mm", 11},
        {"B4 - 250 x 354mm", 12},
        {"US Stand Fanfold - 14 7/8 x 11\"", 39},
        {"A4 - 210 x 297mm (portrait)", 9},
    };
    for (const auto& [paper, code] : papers)
        EXPECT_EQ(fillin::paperSize(paper), code) << paper;
    // "Letter" alone is too short to choose between the sizes that begin with it, so it gives no
    // code.
    for (const char* other : {"", "A3 - 297 x 420mm", "Letter"})
        EXPECT_FALSE(fillin::paperSize(other)) << other;

    data::SetRep ser;
    ser.DISPLAYPAPERSIZE = "A5 - 148 x 210mm";
    ser.PRINTPREVIEW = 1;
    ser.PRINTCHOICE = 2;
    // The paper text is turned into its code; the preview and choice values are passed on
    // unchanged.
    const auto s = fillin::printSettings(ser);
    EXPECT_EQ(s.paperSize, 11);
    EXPECT_EQ(s.printPreview, 1);
    EXPECT_EQ(s.printChoice, 2);
}

// The routine itself: the modes fill the globals from the context's buffers.
class Routine : public ::testing::Test {
protected:
    // Declared before ctx, which is built from its world; members are constructed in this order
    // and destroyed in reverse.
    testing_support::TestWorld tw;
    data::Context ctx{tw.world()};
    // A reference to the globals that the routine itself reads and writes, not a copy, so the
    // tests see its results directly.
    data::Globals& g = data::GLO();

    // The mode travels in a global instead of an argument, and the routine must put it back to 0
    // when done. Since 0 is also the customer mode, a later call that sets no mode fills the
    // customer block.
    void run(int mode)
    {
        g.WinRoutine = files::UInt8(mode);
        Win::ROUTINE(ctx);
        EXPECT_EQ(g.WinRoutine, 0) << "mode " << mode;
    }
};

TEST_F(Routine, ModesFillTheirGlobals)
{
    ctx.SET.DisplayTaxType = US;
    ctx.SET.DISPLAYCURRENCYTYPE = "x.xxx,xx";
    ctx.SET.CURRENCYSYMBOL = "€";
    ctx.SET.CURRENCYLOCATION = 1;
    ctx.SET.DISPLAYDATENAME = "dd.mm.yyyy";
    ctx.SET.GSTNUMBER = "GST 123";
    ctx.SER.ATTNSTRING = "Attn:";
    ctx.SER.DISPLAYPAPERSIZE = "A4 - 210 x 297mm";
    ctx.SER.PRINTPREVIEW = 1;
    ctx.SER.PRINTCHOICE = 3;
    ctx.CUS.FName = "Ann";
    ctx.CUS.LName = "Lee";
    ctx.CUS.Address = "1 Main St";
    ctx.CUS.Address3 = "Floor 2";
    ctx.CUS.City = "Springfield";
    ctx.CUS.State = "IL";
    ctx.CUS.ZipCode = "62701";
    ctx.CUS.SUpscsValue = "627015";
    ctx.CUS.SName = "Sam Roe";
    ctx.CUS.SCompany = "Docks Co";
    ctx.CUS.SCity = "Peoria";
    ctx.CUS.SState = "IL";
    ctx.VEN.Vendor_ = "Parts Inc";
    ctx.VEN.PhoneNo2 = "555-0101";
    ctx.VEN.City = "Austin";
    ctx.VEN.State = "TX";

    // A marker: with TestData at 0 the customer mode must leave the shipping globals alone, so
    // this text has to survive the first run.
    g.ShippingName = "earlier";
    g.TestData = 0;
    run(0);
    EXPECT_EQ(g.CustomerName, "");
    // No company is set, so the name moves here and the name line is blank. In the same way "Floor
    // 2" and the city line each move up one line.
    EXPECT_EQ(g.CustomerCompany, "Ann Lee");
    EXPECT_EQ(g.CustomerAddress, "1 Main St");
    EXPECT_EQ(g.CustomerAddress2, "Floor 2");
    EXPECT_EQ(g.CustomerAddress3, "Springfield IL  62701");
    EXPECT_EQ(g.CustomerCityStateAndZip, "");
    EXPECT_EQ(g.SUpsCsValue, "627015");
    EXPECT_EQ(g.ShippingName, "earlier");

    // The same mode again, now with the shipping block asked for. The shipping company is set
    // here, so the shipping name keeps its own line.
    g.TestData = 1;
    run(0);
    EXPECT_EQ(g.ShippingName, "Sam Roe");
    EXPECT_EQ(g.ShippingCompany, "Docks Co");
    EXPECT_EQ(g.ShippingAddress2, "Peoria IL");

    // The symbol setting of location 1 reaches only CurrencyName1 and CurrencyName3, behind the
    // digits; CurrencyName keeps the plain picture.
    run(1);
    EXPECT_EQ(g.CurrencyName, "@n-15`2");
    EXPECT_EQ(g.CurrencyName1, "@n-15`2~€~");
    EXPECT_EQ(g.CurrencyName3, "@n-15`5~€~");
    EXPECT_EQ(g.CurrencyName10, "@n12.6");

    // This mode sets the GST number along with the date picture.
    run(4);
    EXPECT_EQ(g.DateName, "@d06.b");
    EXPECT_EQ(g.GSTNumber, "GST 123");

    run(5);
    EXPECT_EQ(g.VendorName, "Parts Inc");
    EXPECT_EQ(g.VendorPhoneNo, "Fax#: 555-0101");
    EXPECT_EQ(g.VendorAddress2, "Austin TX");

    run(6);
    EXPECT_EQ(g.PaperSize, 9);
    EXPECT_EQ(g.PrintPreview, 1);
    EXPECT_EQ(g.PrintChoice, 3);
}

// The values set first stand for an earlier successful run. An unknown currency form, date format
// or paper size must not blank them, while the GST number and the print options, which need no
// table, are copied all the same.
TEST_F(Routine, ValuesOutsideTheTablesKeepWhatTheGlobalsHeld)
{
    g.CurrencyName = "@n-15.2";
    g.CurrencyName2 = "@s12";
    g.DateName = "@d02b";
    g.PaperSize = 1;
    ctx.SET.DISPLAYCURRENCYTYPE = "x'xxx.xx";
    ctx.SET.DISPLAYDATENAME = "yy/mm/dd";
    ctx.SET.GSTNUMBER = "GST 9";
    ctx.SER.DISPLAYPAPERSIZE = "A3 - 297 x 420mm";
    ctx.SER.PRINTPREVIEW = 1;
    ctx.SER.PRINTCHOICE = 1;
    run(1);
    run(4);
    run(6);
    EXPECT_EQ(g.CurrencyName, "@n-15.2");
    EXPECT_EQ(g.CurrencyName2, "@s12");
    EXPECT_EQ(g.DateName, "@d02b");
    EXPECT_EQ(g.GSTNumber, "GST 9");
    EXPECT_EQ(g.PaperSize, 1);
    EXPECT_EQ(g.PrintPreview, 1);
    EXPECT_EQ(g.PrintChoice, 1);
}

// Every buffer holds values that modes 0, 1, 4, 5 or 6 would turn into text, so a mode that
// wrongly fell into one of those would show. The checks count on the globals being blank when the
// test begins.
TEST_F(Routine, OtherModesOnlyResetTheMode)
{
    ctx.CUS.Company = "Acme Ltd";
    ctx.VEN.Vendor_ = "Parts Inc";
    ctx.SET.DISPLAYCURRENCYTYPE = "x,xxx.xx";
    ctx.SET.DISPLAYDATENAME = "mm/dd/yyyy";
    ctx.SER.DISPLAYPAPERSIZE = "A4 - 210 x 297mm";
    ctx.SER.PRINTPREVIEW = 1;
    g.TestData = 1;
    // 255 is the largest mode the eight-bit global can hold.
    for (int mode : {2, 3, 7, 8, 255}) {
        run(mode);
        EXPECT_EQ(g.CustomerCompany, "");
        EXPECT_EQ(g.ShippingCompany, "");
        EXPECT_EQ(g.VendorName, "");
        EXPECT_EQ(g.CurrencyName, "");
        EXPECT_EQ(g.DateName, "");
        EXPECT_EQ(g.PaperSize, 0);
        EXPECT_EQ(g.PrintPreview, 0);
    }
}

// Keeps the digits of the zip code and appends the one that brings their sum to a multiple of ten:
// 1+2+3+4+5 is 15, so "12345" gets a 5, and "K1A 0B1" leaves 101 with sum 2 and gets an 8. A sum
// of 0 gets a 0. The value is at most ten digits long, so a ten-digit code has no room for a check
// digit. Without any digit the value is empty.
TEST(PostalBarCode, DigitsAndCheckDigit)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12345", "123455"},
        {"12345-6789", "1234567895"},
        {"123456789", "1234567895"},
        {"1234567890", "1234567890"},
        {"12345 67890 1", "1234567890"},
        {"00000", "000000"},
        {"99999", "999995"},
        {"K1A 0B1", "1018"},
        {"", ""},
        {"SW1A", "19"},
        {"ABC", ""},
    };
    for (const auto& [zip, value] : cases)
        EXPECT_EQ(fillin::postalBarCodeValue(zip), value) << zip;
}

// A print system of the test's making.
struct FakePrinters : printers::Source {
    // No value means that the printers could not be listed, which is not the same as an empty
    // list, where listing worked and found none. The returned position differs: 0 for the first, 1
    // for the second.
    std::optional<std::vector<printers::Printer>> list;
    std::string byDefault;
    std::optional<std::vector<printers::Printer>> printers() const override { return list; }
    std::string defaultPrinter() const override { return byDefault; }
};

// Name and location. "Labels" has no location and must be shown without " on ", and its place in
// the middle lets position 2 prove that the default was really searched for.
const std::vector<printers::Printer> office = {{"Office", "Room 1"}, {"Labels", ""}, {"Receipts", "Till"}};

// The position counts from 1 and the name is compared without regard to case, so "LABELS" finds
// the second entry. A default that is blank or not installed falls back to 1, even when the list
// is empty.
TEST(PrinterList, EntriesAndThePlaceOfTheDefault)
{
    struct Case {
        const char* what;
        std::optional<std::vector<printers::Printer>> list;
        const char* byDefault;
        int position;
    } cases[] = {
        {"default in another case", office, "LABELS", 2},
        {"default listed last", office, "Receipts", 3},
        {"default not installed", office, "Gone", 1},
        {"no default", office, "", 1},
        {"nothing installed", std::vector<printers::Printer>{}, "Office", 1},
        {"printers cannot be listed", std::nullopt, "Office", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrinters source;
        source.list = c.list;
        source.byDefault = c.byDefault;
        // Starts with one entry so that the size check below proves the old entries are dropped,
        // also when the printers cannot be listed.
        printers::PrinterQueue queue(1); // what a previous listing left
        EXPECT_EQ(printers::GETPRINTERLIST(queue, source), c.position);
        const std::size_t listed = c.list ? c.list->size() : 0;
        ASSERT_EQ(queue.size(), listed);
        // Of the cases above, those using the office list have this size; the others leave no
        // entries to index.
        if (listed == office.size()) {
            EXPECT_EQ(queue[0].SHOWNAME, "Office on Room 1");
            EXPECT_EQ(queue[1].SHOWNAME, "Labels");
            EXPECT_EQ(queue[2].SHOWNAME, "Receipts on Till");
            EXPECT_EQ(queue[2].PRINTERNAME, "Receipts");
        }
    }
}

// The test keeps its share of the source and changes it between calls, which shows that Reset asks
// the source again instead of reusing what Init read.
TEST(PrinterList, ClassKeepsDefaultAndQueue)
{
    auto source = std::make_shared<FakePrinters>();
    source->list = office;
    source->byDefault = "Office";
    printers::ApiPrinterClass p(source);
    p.Init();
    EXPECT_EQ(p.DEFAULTPRINTER, "Office");
    ASSERT_TRUE(p.PRINTERQ);
    EXPECT_EQ(p.PRINTERQ->size(), 3u);

    source->byDefault = "Labels";
    // When the printers can no longer be listed, Reset still leaves a queue, but an empty one; the
    // new default name is taken all the same.
    source->list = std::nullopt;
    p.Reset();
    EXPECT_EQ(p.DEFAULTPRINTER, "Labels");
    ASSERT_TRUE(p.PRINTERQ);
    EXPECT_TRUE(p.PRINTERQ->empty());

    p.Kill();
    EXPECT_FALSE(p.PRINTERQ);
    // A second Kill must do no harm once the queue is gone.
    p.Kill();
    EXPECT_FALSE(p.PRINTERQ);
}

// The printers depend on the machine, so no names are expected. The test works out the default's
// position from the returned queue and the default name, and compares it with the position
// reported.
TEST(PrinterList, SystemListMarksItsDefault)
{
    printers::PrinterQueue queue;
    const int position = printers::GETPRINTERLIST(queue);
    const QString byDefault = QString::fromStdString(printers::GETDEFAULTPRINTER());
    // Stays 1 when there is no default or no entry bears its name, the same fallback as in the
    // table test.
    int expected = 1;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        EXPECT_FALSE(queue[i].PRINTERNAME.empty());
        if (!byDefault.isEmpty() && queue[i].PRINTERNAME.qstr().compare(byDefault, Qt::CaseInsensitive) == 0)
            expected = int(i + 1);
    }
    EXPECT_EQ(position, expected);
}

} // namespace
