/*
 * Lays out customer, ship-to and vendor records as address blocks, and translates settings texts
 * into display pictures and paper codes. A block is built in a fixed order: the typed lines are
 * copied, placeLines adds the place in the tax system's form, and closeUp then moves lines up over
 * blank ones. Win::ROUTINE takes a mode from the globals, runs the matching function on the
 * context's record buffers and copies the result to the globals. A currency form, date format or
 * paper that is not in the tables gives nullopt, and the global concerned keeps its value.
 */
#include "shared/routine/Routine.h"

#include "data/Context.h"
#include "data/Globals.h"

#include <initializer_list>

namespace fillin {

namespace {

// Pieces joined by one blank each, a blank piece included, so every piece
// keeps its place on the line.
std::string join(std::initializer_list<std::string_view> pieces)
{
    std::string line;
    // A flag rather than a test for an empty line: a blank first piece must still be followed by
    // its separator, so that the second piece starts one column in.
    bool first = true;
    for (std::string_view p : pieces) {
        if (!first)
            line += ' ';
        line += p;
        first = false;
    }
    return line;
}

// The views borrow their text, so a Place must not outlive the record or fields it was made from;
// here it is built as a temporary inside the placeLines call. Only state3 is a copy of its own.
struct Place {
    std::string_view city, state, zip, county, country;
    std::string state3; // the state at its full three characters
};

Place place(std::string_view city, const Text<3>& state, std::string_view zip, std::string_view county,
            std::string_view country)
{
    return {city, state.str(), zip, county, country, state.padded()};
}

// The routine writes a European place line its own way: a customer's county
// after the postal code, a vendor's postal code first.
rules::PlaceOrder placeOrder(TaxSystem tax, bool vendor)
{
    using P = rules::PlacePart;
    // Other tax systems use the order from the shared rules. The number after each list below goes
    // with the parts listed, three for a vendor and four for a customer, and ship-to blocks use
    // the customer's order.
    if (tax != TaxSystem::European)
        return rules::taxWords(tax).place;
    return vendor ? rules::PlaceOrder{{P::Zip, P::City, P::Country}, 3, false}
                  : rules::PlaceOrder{{P::City, P::Zip, P::County, P::Country}, 4, false};
}

// The place as the tax system writes it; a split place's two lines follow
// the typed lines 2 and 3.
void placeLines(TaxSystem tax, bool vendor, const Place& p, Text<40>& address2, Text<40>& address3, Text<40>& cityLine)
{
    const rules::PlaceOrder order = placeOrder(tax, vendor);
    const rules::PlaceParts parts{p.city, p.state, p.state3, p.zip, p.county, p.country};
    if (order.split) {
        // All three lines are complete in their own array before any is assigned, so overwriting
        // address2 cannot affect the others.
        const std::array<std::string, 3> lines = rules::splitPlaceLines(address2.str(), address3.str(), order, parts);
        address2 = lines[0];
        address3 = lines[1];
        cityLine = lines[2];
    } else {
        cityLine = rules::placeLine(order, parts);
    }
}

// Blank lines 2 and 3 are closed up from below, so no typed line is lost and
// no gap is printed.
void closeUp(Text<40>& address2, Text<40>& address3, Text<40>& cityLine)
{
    // Each line is copied up before its source is overwritten, so the order of the assignments
    // matters. Blank, "Suite 4", "Paris" becomes "Suite 4", "Paris", blank; "Dock 2", blank,
    // "Paris" becomes "Dock 2", "Paris", blank.
    if (address2.empty()) {
        address2 = address3;
        address3 = cityLine;
        cityLine.clear();
        if (address2.empty()) {
            address2 = address3;
            address3.clear();
        }
    } else if (address3.empty()) {
        address3 = cityLine;
        cityLine.clear();
    }
}

// A party without a company is printed by name on the company line, and the name is cleared so
// that it does not appear twice. The name must be settled before this is called.
void nameIntoCompany(Text<40>& name, Text<40>& company)
{
    if (company.empty()) {
        company = name;
        name.clear();
    }
}

// Only the beginning of the setting is compared, so text after the known value does not matter. A
// setting shorter than the value does not match, because substr stops at its end; case counts.
bool startsWith(std::string_view setting, std::string_view value)
{
    return setting.substr(0, value.size()) == value;
}

} // namespace

CustomerBlock customerBlock(const data::Customer& cus, const data::SetRep& ser, const data::SetUp& set, bool withShipTo)
{
    CustomerBlock b;
    b.emailAddress = cus.EmailAddress.str();
    b.upsCsValue = cus.SUpscsValue.str();
    b.taxNo = cus.TaxNumber.str();
    b.company = cus.Company.str();
    b.address = cus.Address.str();
    b.address2 = cus.Address2.str();
    b.address3 = cus.Address3.str();
    // When the setting suppresses the number, the block's phone simply stays blank; ship-to blocks
    // follow the same setting.
    if (!ser.NOCUSTOMERPHONENO)
        b.phoneNo = cus.PhoneNo.str();
    placeLines(taxSystem(set.DisplayTaxType.str()), false,
               place(cus.City, cus.State, cus.ZipCode, cus.County, cus.Country), b.address2, b.address3,
               b.cityStateAndZip);
    // An attention line takes precedence over the first and last name. Those are used only as a
    // pair: with one of them missing, the name stays blank.
    if (!cus.ATTN.empty())
        b.name = join({ser.ATTNSTRING.str(), cus.ATTN.str()});
    else if (!cus.FName.empty() && !cus.LName.empty())
        b.name = join({cus.FName.str(), cus.LName.str()});
    // Runs after the name is chosen, so an attention line also moves to the company line when
    // there is no company.
    nameIntoCompany(b.name, b.company);
    closeUp(b.address2, b.address3, b.cityStateAndZip);
    // Not asked for means absent, not blank: ROUTINE then leaves the shipping globals untouched.
    if (withShipTo)
        b.shipTo = shipToBlock(cus, ser, set);
    return b;
}

namespace {

// A ship-to address as typed, whichever record holds it.
struct ShipToFields {
    // The order of these members is part of the contract: the initializers are positional and ten
    // members share one type, so the compiler would not notice two swapped fields.
    std::string name, company, address, address2, address3, city, zip, county, country, phone;
    Text<3> state;
};

// Serves invoices and credit memos, whose ship-to fields have the same names. The customer record
// spells its address fields differently, SAddress for SADDRESS, so its overload lists them itself.
template <class R> ShipToFields documentShipTo(const R& r)
{
    return {r.SName.str(),  r.SCompany.str(), r.SADDRESS.str(), r.SADDRESS2.str(), r.SADDRESS3.str(),
            r.SCity.str(),  r.SZipCode.str(), r.SCounty.str(),  r.SCountry.str(),  r.SPHONENO.str(),
            r.SState};
}

// Follows the same steps as customerBlock, in the same order and with the customer's place order,
// but takes the name as typed, without an attention line.
ShipToBlock shipToBlock(const ShipToFields& f, const data::SetRep& ser, const data::SetUp& set)
{
    ShipToBlock b;
    b.name = f.name;
    b.company = f.company;
    b.address = f.address;
    b.address2 = f.address2;
    b.address3 = f.address3;
    if (!ser.NOCUSTOMERPHONENO)
        b.phoneNo = f.phone;
    placeLines(taxSystem(set.DisplayTaxType.str()), false, place(f.city, f.state, f.zip, f.county, f.country),
               b.address2, b.address3, b.cityStateAndZip);
    nameIntoCompany(b.name, b.company);
    closeUp(b.address2, b.address3, b.cityStateAndZip);
    return b;
}

} // namespace

ShipToBlock shipToBlock(const data::Customer& cus, const data::SetRep& ser, const data::SetUp& set)
{
    return shipToBlock(ShipToFields{cus.SName.str(), cus.SCompany.str(), cus.SAddress.str(), cus.SAddress2.str(),
                                    cus.SAddress3.str(), cus.SCity.str(), cus.SZipCode.str(), cus.SCounty.str(),
                                    cus.SCountry.str(), cus.SPHONENO.str(), cus.SState},
                       ser, set);
}

ShipToBlock shipToBlock(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set)
{
    return shipToBlock(documentShipTo(inv), ser, set);
}

ShipToBlock shipToBlock(const data::Credit& cre, const data::SetRep& ser, const data::SetUp& set)
{
    return shipToBlock(documentShipTo(cre), ser, set);
}

VendorBlock vendorBlock(const data::Vendor& ven, const data::SetRep& ser, const data::SetUp& set)
{
    VendorBlock b;
    b.emailAddress = ven.EmailAddress.str();
    b.upsCsValue = ven.VUpscsValue.str();
    b.name = ven.Vendor_.str();
    b.address = ven.Address.str();
    b.address2 = ven.Address2.str();
    b.address3 = ven.Address3.str();

    // Each number carries its own label: both give "Ph#: 555-0100 /Fax#: 555-0199", a fax alone
    // gives "Fax#: 555-0199", and neither leaves the line blank. The setting that hides customer
    // phone numbers is not consulted for vendors.
    const std::string& phone = ven.PhoneNo.str();
    const std::string& fax = ven.PhoneNo2.str(); // the vendor form shows it as the fax number
    if (!phone.empty())
        b.phoneNo = fax.empty() ? "Ph#: " + phone : "Ph#: " + phone + " /Fax#: " + fax;
    else if (!fax.empty())
        b.phoneNo = "Fax#: " + fax;

    // Unlike the customer's name, the contact's first and last name also get the attention text in
    // front. Again both names are needed, or the contact stays blank.
    if (!ven.ATTN.empty())
        b.pocName = join({ser.ATTNSTRING.str(), ven.ATTN.str()});
    else if (!ven.FName.empty() && !ven.LName.empty())
        b.pocName = join({ser.ATTNSTRING.str(), ven.FName.str(), ven.LName.str()});

    // True selects the vendor's order, which under the European system puts the postal code first.
    placeLines(taxSystem(set.DisplayTaxType.str()), true,
               place(ven.City, ven.State, ven.ZipCode, ven.County, ven.Country), b.address2, b.address3,
               b.cityStateAndZip);
    closeUp(b.address2, b.address3, b.cityStateAndZip);
    return b;
}

std::optional<MoneyPictures> moneyPictures(const data::SetUp& set)
{
    // The position of a form here is its column in the table below, so the two must be changed
    // together.
    static constexpr std::string_view forms[4] = {"x,xxx.xx", "x.xxx,xx", "xxx.xxx", "xxxxxx"};
    // One row per picture, one column per form.
    static constexpr std::string_view table[11][4] = {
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
    int form = 0;
    // The bound is tested first, so forms is not read past its end. No form is the beginning of
    // another, so their order does not affect the match. "x.xxx,xx" stops at 1, which makes the
    // first picture "@n-15`2".
    while (form < 4 && !startsWith(set.DISPLAYCURRENCYTYPE.str(), forms[form]))
        ++form;
    if (form == 4)
        return std::nullopt;

    MoneyPictures p;
    for (int i = 0; i < 11; ++i)
        p[i] = table[i][form];
    // The symbol goes only into the pictures of amounts shown with it.
    const std::string& symbol = set.CURRENCYSYMBOL.str();
    if (!symbol.empty()) {
        // Rows 0 and 1 are equal in the table and differ only once the symbol is added, so [0]
        // remains the plain picture.
        for (int i : {1, 3}) {
            // Cuts off the leading "@n" so the symbol can go on either side. With "$", "@n-15.2"
            // becomes "@n~$~-15.2" for location 0 and "@n-15.2~$~" for any other.
            std::string number = p[i].substr(2);
            p[i] = set.CURRENCYLOCATION == 0 ? "@n~" + symbol + "~" + number : "@n" + number + "~" + symbol + "~";
        }
    }
    return p;
}

std::optional<std::string> datePicture(const data::SetUp& set)
{
    // The formats are all ten characters long and distinct, so at most one can match. "dd.mm.yyyy"
    // gives "@d06.b", which ROUTINE puts into GLO:DateName, where prompts::datePicture finds it.
    static constexpr std::pair<std::string_view, std::string_view> formats[] = {
        {"mm/dd/yyyy", "@d02b"},   {"dd/mm/yyyy", "@d06b"},   {"yyyy/mm/dd", "@d010b"}, {"mm-dd-yyyy", "@d02-b"},
        {"dd-mm-yyyy", "@d06-b"},  {"yyyy-mm-dd", "@d010-b"}, {"mm,dd,yyyy", "@d02`b"}, {"dd,mm,yyyy", "@d06`b"},
        {"yyyy,mm,dd", "@d010`b"}, {"mm.dd.yyyy", "@d02.b"},  {"dd.mm.yyyy", "@d06.b"}, {"yyyy.mm.dd", "@d010.b"},
    };
    for (const auto& [format, pic] : formats)
        if (startsWith(set.DISPLAYDATENAME.str(), format))
            return std::string(pic);
    return std::nullopt;
}

std::optional<Int32> paperSize(std::string_view displayPaperSize)
{
    // The codes are the ones printer drivers know the papers by.
    static constexpr std::pair<std::string_view, Int32> papers[] = {
        {"Letter - 8 1/2 x 11\"", 1},
        {"Letter - 8 1/2 x 14\"", 5},
        {"A4 - 210 x 297mm", 9},
        {"A4Small - 210 x 297mm", 10},
        {"A5 - 148 x 210mm", 11},
        {"B4 - 250 x 354mm", 12},
        {"US Stand Fanfold - 14 7/8 x 11\"", 39},
    };
    // "A4 - " and "A4Small - " already differ at the third character, so neither can be taken for
    // the other, whatever their order.
    for (const auto& [paper, code] : papers)
        if (startsWith(displayPaperSize, paper))
            return code;
    return std::nullopt;
}

PrintSettings printSettings(const data::SetRep& ser)
{
    return {paperSize(ser.DISPLAYPAPERSIZE.str()), ser.PRINTPREVIEW, ser.PRINTCHOICE};
}

} // namespace fillin

namespace Win {

// The caller must have the records for the chosen mode in the context's buffers beforehand, since
// nothing is read from file here.
void ROUTINE(data::Context& ctx)
{
    data::Globals& g = data::GLO();
    const int mode = g.WinRoutine;
    // Cleared before the switch, so an unknown mode resets it too. As 0 is itself the customer
    // mode, a caller wanting anything else has to set the mode before each call.
    g.WinRoutine = 0;

    switch (mode) {
    case 0: {
        const fillin::CustomerBlock b = fillin::customerBlock(ctx.CUS, ctx.SER, ctx.SET, g.TestData != 0);
        g.CustomerEmailAddress = b.emailAddress;
        g.SUpsCsValue = b.upsCsValue;
        g.CustomerTaxNo = b.taxNo;
        g.CustomerCompany = b.company;
        g.CustomerAddress = b.address;
        g.CustomerAddress2 = b.address2;
        g.CustomerAddress3 = b.address3;
        g.CustomerCityStateAndZip = b.cityStateAndZip;
        g.CustomerPhoneNo = b.phoneNo;
        g.CustomerName = b.name;
        // Without a ship-to block, the shipping globals keep what an earlier call put there.
        if (b.shipTo) {
            g.ShippingName = b.shipTo->name;
            g.ShippingCompany = b.shipTo->company;
            g.ShippingAddress = b.shipTo->address;
            g.ShippingAddress2 = b.shipTo->address2;
            g.ShippingAddress3 = b.shipTo->address3;
            g.ShippingCityStateAndZip = b.shipTo->cityStateAndZip;
            g.ShippingPhoneNo = b.shipTo->phoneNo;
        }
        break;
    }
    case 1:
        if (const auto p = fillin::moneyPictures(ctx.SET)) {
            // The order of these members has to follow the picture index, because the loop pairs
            // the two by position.
            files::Text<15> data::Globals::*const names[11] = {
                &data::Globals::CurrencyName,  &data::Globals::CurrencyName1,  &data::Globals::CurrencyName2,
                &data::Globals::CurrencyName3, &data::Globals::CurrencyName4,  &data::Globals::CurrencyName5,
                &data::Globals::CurrencyName6, &data::Globals::CurrencyName7,  &data::Globals::CurrencyName8,
                &data::Globals::CurrencyName9, &data::Globals::CurrencyName10,
            };
            for (int i = 0; i < 11; ++i)
                g.*names[i] = (*p)[i];
        }
        break;
    case 4:
        // An unknown format leaves the date picture alone, but the tax number below is copied in
        // either case.
        if (const auto d = fillin::datePicture(ctx.SET))
            g.DateName = *d;
        g.GSTNumber = ctx.SET.GSTNUMBER.str();
        break;
    case 5: {
        const fillin::VendorBlock b = fillin::vendorBlock(ctx.VEN, ctx.SER, ctx.SET);
        g.VendorEmailAddress = b.emailAddress;
        g.VUpsCsValue = b.upsCsValue;
        g.VendorName = b.name;
        g.VendorAddress = b.address;
        g.VendorAddress2 = b.address2;
        g.VendorAddress3 = b.address3;
        g.VendorCityStateAndZip = b.cityStateAndZip;
        g.VendorPhoneNo = b.phoneNo;
        g.VendorPOCName = b.pocName;
        break;
    }
    case 6: {
        const fillin::PrintSettings s = fillin::printSettings(ctx.SER);
        // Only the paper code is conditional; preview and print choice are overwritten on each
        // call in this mode.
        if (s.paperSize)
            g.PaperSize = *s.paperSize;
        g.PrintPreview = s.printPreview;
        g.PrintChoice = s.printChoice;
        break;
    }
    default:
        break;
    }
}

} // namespace Win
