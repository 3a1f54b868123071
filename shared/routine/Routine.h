#pragma once

// The fill-in routine of the documents: address blocks, money and date
// pictures and print settings made from record buffers. The functions in
// `routine` return values and touch no globals, so a document can ask for its
// own customer's or currency's texts; Win::ROUTINE fills the process-wide
// globals from them for the callers that read those.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Settings.h"
#include "data/rules/TaxSystem.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace data {
class Context;
}

namespace fillin {

using files::Int32;
using files::Text;
using files::UInt8;

using rules::TaxSystem;
using rules::taxSystem;

// A ship-to block, as the documents print it top to bottom.
struct ShipToBlock {
    Text<40> name;
    Text<40> company;
    Text<40> address;
    Text<40> address2;
    Text<40> address3;
    Text<40> cityStateAndZip;
    Text<40> phoneNo;
};

struct CustomerBlock {
    Text<40> name;
    Text<40> company;
    Text<40> address;
    Text<40> address2;
    Text<40> address3;
    Text<40> cityStateAndZip;
    Text<40> phoneNo;
    Text<40> emailAddress;
    Text<20> taxNo;
    Text<10> upsCsValue;
    std::optional<ShipToBlock> shipTo; // only when asked for
};

struct VendorBlock {
    Text<40> name;
    Text<40> address;
    Text<40> address2;
    Text<40> address3;
    Text<40> cityStateAndZip;
    Text<40> phoneNo;
    Text<40> pocName;
    Text<40> emailAddress;
    Text<10> upsCsValue;
};

// Under a tax system outside the six the city line is blank (the typed
// address lines stay): a block never carries another record's city line.
// A blank address line 2 or 3 is closed up by the lines below it.
CustomerBlock customerBlock(const data::Customer& cus, const data::SetRep& ser, const data::SetUp& set,
                            bool withShipTo);
ShipToBlock shipToBlock(const data::Customer& cus, const data::SetRep& ser, const data::SetUp& set);
// The ship-to an invoice or credit memo carries, laid out the same way.
ShipToBlock shipToBlock(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set);
ShipToBlock shipToBlock(const data::Credit& cre, const data::SetRep& ser, const data::SetUp& set);
VendorBlock vendorBlock(const data::Vendor& ven, const data::SetRep& ser, const data::SetUp& set);

// The eleven money pictures: [0] is GLO:CurrencyName, [i] GLO:CurrencyName<i>.
// nullopt for a currency form outside the four, whose caller keeps what it had.
using MoneyPictures = std::array<std::string, 11>;
std::optional<MoneyPictures> moneyPictures(const data::SetUp& set);

// The date picture of SET:DISPLAYDATENAME; nullopt for a format outside the twelve.
std::optional<std::string> datePicture(const data::SetUp& set);

// Paper code from SER:DISPLAYPAPERSIZE (nullopt for a paper outside the list),
// preview and print choice as stored.
struct PrintSettings {
    std::optional<Int32> paperSize;
    UInt8 printPreview = 0;
    UInt8 printChoice = 0;
};
std::optional<Int32> paperSize(std::string_view displayPaperSize);
PrintSettings printSettings(const data::SetRep& ser);

} // namespace fillin

namespace Win {

// By GLO:WinRoutine: 0 customer block (and ship-to when GLO:TestData is set),
// 1 money pictures, 4 date picture and tax number, 5 vendor block, 6 print
// settings; any other mode fills nothing. Reads the context's CUS, VEN, SET
// and SER buffers, writes the process's globals and leaves GLO:WinRoutine 0.
void ROUTINE(data::Context& ctx);

// New settings in the context's SET take effect: the money and date pictures,
// then the frame's title and tips (events 1028, 1030 and 1029).
void settingsChanged(data::Context& ctx);

} // namespace Win
