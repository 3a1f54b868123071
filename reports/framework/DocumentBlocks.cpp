/*
 * Turns company, settings and document records into the text lines of a page header, and lays out
 * the controls that print them. The first half returns plain strings: letterhead() serves both
 * returnAddress() and documentLetterhead(), and one template serves the three invoiceShipTo()
 * overloads. The second half adds controls at fixed coordinates to a report band, and the frames,
 * address rows and grid there are placed to fit each other. The letterhead and address fields hold
 * pointers to the string blocks rather than copies, so a block must stay alive and in place while
 * the layout prints, and refilling it changes what the next page shows.
 */
#include "reports/framework/DocumentBlocks.h"

#include "platform/report/Page.h"
#include "shared/routine/Routine.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace reports {

namespace {

// The pieces with the gap before each piece after the first.
QString joined(std::initializer_list<QString> pieces, std::initializer_list<const char*> gaps)
{
    QString out;
    auto gap = gaps.begin();
    bool first = true;
    // An empty piece still gets its gap, so "Austin", "", "78701", "USA" with the gaps " ", " ", "
    // " gives two blanks after "Austin" and two before "USA". Pieces beyond the last gap follow
    // without one.
    for (const QString& p : pieces) {
        if (!first && gap != gaps.end())
            out += QLatin1String(*gap++);
        first = false;
        out += p;
    }
    return out;
}

} // namespace

Letterhead letterhead(const data::SetUp& set, const data::SetRep& ser, LetterheadForm form)
{
    using fillin::TaxSystem;
    Letterhead l;
    const QString email = files::clip(set.EMAILADDRESS), web = files::clip(set.WEBSITEADDRESS);
    // These two must be in the last slots before the telephone is looked at: the fax-only return
    // further down leaves them exactly here.
    l[6] = email;
    l[7] = web;
    const TaxSystem tax = fillin::taxSystem(set.DisplayTaxType.str());
    const QString place = tax == TaxSystem::European
                              ? joined({files::clip(set.CITY), files::clip(set.COUNTY), files::clip(set.ZIPCODE),
                                        files::clip(set.STATE), files::clip(set.COUNTRY)},
                                       {" ", " ", " ", "  "})
                              : joined({files::clip(set.CITY), files::clip(set.STATE), files::clip(set.ZIPCODE),
                                        files::clip(set.COUNTRY)},
                                       {" ", " ", "  "});
    l[0] = files::clip(set.COMPANYNAME);
    l[1] = files::clip(set.ADDRESS);
    // Lines 2 and 3 as typed, the place after them, blanks closed up.
    std::vector<QString> lines;
    if (const rules::PlaceOrder& order = rules::taxWords(tax).place; order.split) {
        const std::string city = files::clip(set.CITY).toStdString(), state = files::clip(set.STATE).toStdString(),
                          zip = files::clip(set.ZIPCODE).toStdString(),
                          country = files::clip(set.COUNTRY).toStdString();
        for (const std::string& line :
             rules::splitPlaceLines(files::clip(set.ADDRESS2).toStdString(), files::clip(set.ADDRESS3).toStdString(),
                                    order, {city, state, state, zip, {}, country}))
            lines.push_back(QString::fromStdString(line));
    } else {
        lines = {files::clip(set.ADDRESS2), files::clip(set.ADDRESS3), place};
    }
    const QString phone = files::clip(set.PHONENO), fax = files::clip(set.FAXNO);
    if (form == LetterheadForm::PriceSheet || form == LetterheadForm::CoOp) {
        const bool coOp = form == LetterheadForm::CoOp;
        const QString phoneCaption = coOp ? QStringLiteral("Phone:") : files::clip(ser.PHONESTRING);
        QString phoneLine;
        // With both numbers a CoOp line reads "Phone: 555-0100 / Fax: 555-0101". With neither, the
        // line stays empty and is dropped below.
        if (!phone.isEmpty())
            phoneLine = phoneCaption + QLatin1Char(' ') + phone + (fax.isEmpty() ? QString() : " / Fax: " + fax);
        else if (!fax.isEmpty())
            phoneLine = QStringLiteral("Fax: ") + fax;
        std::vector<QString> all{l[1]};
        all.insert(all.end(), lines.begin(), lines.end());
        all.push_back(phoneLine);
        if (coOp)
            all.push_back(email.isEmpty() || web.isEmpty() ? email + web : email + QStringLiteral("  ") + web);
        else
            all.insert(all.end(), {email, web});
        Letterhead sheet;
        sheet[0] = l[0];
        // Without a split there are at most seven lines on a PriceSheet (address 1, three lines,
        // phone, e-mail, web), which just fill slots 1 to 7. The size test drops whatever a longer
        // list would bring. Slot 0 takes the company name uncut; the 65-character limit applies to
        // the lines under it.
        std::size_t slot = 1;
        for (const QString& line : all)
            if (!line.isEmpty() && slot < sheet.size())
                sheet[slot++] = line.left(65);
        return sheet;
    }
    // Ends as the first slot after the address: 2 when all the lines are blank, 5 when three are
    // filled. Slot 1 is not closed up, so a blank address 1 leaves a gap. The loop has no bound of
    // its own and relies on the list being short enough for the array.
    std::size_t free = 2;
    for (const QString& line : lines)
        if (!line.isEmpty())
            l[free++] = line;
    // Only a fax: the e-mail and web lines stay where they are.
    if (phone.isEmpty() && !fax.isEmpty())
        return l;
    // A blank e-mail is moved along with the rest and keeps its slot, so the web address does not
    // close up over it.
    QStringList moved;
    if (!phone.isEmpty())
        moved << files::clip(ser.PHONESTRING) + QLatin1Char(' ') + phone +
                     (fax.isEmpty() ? QString() : " / Fax: " + fax);
    moved << email << web;
    // Runs to the end of the array so that the copies put in slots 6 and 7 at the start are
    // overwritten or cleared; otherwise they would print twice. With two address lines free is 4:
    // the phone goes to 4, e-mail to 5, web to 6, and 7 is blanked.
    for (std::size_t i = free; i < l.size(); ++i)
        l[i] = i - free < std::size_t(moved.size()) ? moved[qsizetype(i - free)] : QString();
    return l;
}

// Blanks the unwanted fields in a copy of the company record and lets letterhead() close up the
// lines, so the caller's record is untouched. The first five slots are the result. Name, address 1
// and three more lines fill them all, and a telephone line then falls in slot 5 and is not copied.
ReturnAddress returnAddress(const data::SetUp& set, const data::SetRep& ser, bool withPhone)
{
    data::SetUp company = set;
    company.EMAILADDRESS = "";
    company.WEBSITEADDRESS = "";
    if (!withPhone) {
        company.PHONENO = "";
        company.FAXNO = "";
    }
    const Letterhead l = letterhead(company, ser);
    ReturnAddress out;
    std::copy_n(l.begin(), out.size(), out.begin());
    const QString fax = files::clip(company.FAXNO);
    // letterhead() returns early for a fax alone and writes no line for it, so it is added here.
    // The search goes back from the end over blank slots but stops at 2, keeping the name and
    // address 1 slots even when blank. With slots 2 and 3 filled the fax goes to slot 4; with slot
    // 4 filled too it is left out.
    if (files::clip(company.PHONENO).isEmpty() && !fax.isEmpty()) {
        size_t free = out.size();
        while (free > 2 && out[free - 1].isEmpty())
            --free;
        if (free < out.size())
            out[free] = "Fax: " + fax;
    }
    return out;
}

Letterhead documentLetterhead(const data::SetUp& set, const data::SetRep& ser, int printChoice)
{
    // The blank result still has its eight slots, so a layout built over it needs no special case.
    if (printChoice != 0 || ser.PRINTNOHEADER)
        return {};
    return letterhead(set, ser);
}

namespace {

// Invoices, credit memos and purchase orders name their ship-to fields alike.
template <class Doc> ShipTo documentShipTo(const Doc& inv, bool wanted, const data::SetUp& set)
{
    ShipTo s;
    // The street address decides alone: a ship-to name, company or phone without it leaves the
    // whole block empty.
    if (files::clip(inv.SADDRESS).isEmpty() || !wanted)
        return s;
    s.name = files::clip(inv.SName);
    s.company = files::clip(inv.SCompany);
    s.address = files::clip(inv.SADDRESS);
    s.address2 = files::clip(inv.SADDRESS2);
    s.address3 = files::clip(inv.SADDRESS3);
    s.phone = files::clip(inv.SPHONENO);
    const rules::PlaceOrder& order = rules::taxWords(set.DisplayTaxType.str()).place;
    // state3 keeps the width that padded() gives it, while the other parts are clipped; the rules
    // receive both forms of the state.
    const std::string city = files::clip(inv.SCity).toStdString(), state = files::clip(inv.SState).toStdString(),
                      state3 = inv.SState.padded(), zip = files::clip(inv.SZipCode).toStdString(),
                      county = files::clip(inv.SCounty).toStdString(),
                      country = files::clip(inv.SCountry).toStdString();
    const rules::PlaceParts parts{city, state, state3, zip, county, country};
    if (order.split) {
        s.address2 = QString::fromStdString(rules::placeLine(order, parts, 0, 2));
        s.address3 = QString::fromStdString(rules::placeLine(order, parts, 2));
    } else {
        s.place = QString::fromStdString(rules::placeLine(order, parts));
    }
    // The company prints in the top row, so a ship-to with only a name shows it there. The name is
    // cleared to keep it from printing again in its own row.
    if (s.company.isEmpty()) {
        s.company = s.name;
        s.name.clear();
    }
    if (s.address2.isEmpty()) {
        s.address2 = s.place;
        s.address3.clear();
        s.place.clear();
    } else if (s.address3.isEmpty()) {
        s.address3 = s.place;
        s.place.clear();
    }
    return s;
}

} // namespace

ShipTo invoiceShipTo(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set)
{
    return documentShipTo(inv, ser.PRINTSHIPPING != 0, set);
}

ShipTo invoiceShipTo(const data::Credit& cre, const data::SetRep& ser, const data::SetUp& set)
{
    return documentShipTo(cre, ser.PRINTSHIPPING != 0, set);
}

ShipTo invoiceShipTo(const data::PurOrder& pur, const data::SetRep& ser, const data::SetUp& set)
{
    return documentShipTo(pur, ser.PRINTCUSTOMERSHIPPINGADDRESS != 0, set);
}

// The customer's number comes from the caller; the customer record is read only to choose between
// the two sets of captions. With DISPLAYTAXNO off all five texts stay empty.
TaxCaptions taxCaptions(const data::SetRep& ser, const data::SetUp& set, const data::Customer& cus,
                        const QString& customerTaxNo)
{
    using fillin::TaxSystem;
    TaxCaptions t;
    if (!ser.DISPLAYTAXNO)
        return t;
    const bool alternate = cus.UseAlternateLanguage != 0;
    const QString taxCaption = files::clip(alternate ? ser.TAXNOSTRING1 : ser.TAXNOSTRING);
    const QString abnCaption = files::clip(alternate ? ser.ABNSTRING1 : ser.ABNSTRING);
    const QString customer = customerTaxNo.trimmed();
    t.taxNoCaption = taxCaption;
    t.taxNo = files::clip(set.GSTNUMBER);
    const TaxSystem tax = fillin::taxSystem(set.DisplayTaxType.str());
    // Returns early because the customer's number gets a fixed caption here. For the number "123"
    // and a settings caption "Tax #:", this system gives "PST#: 123" and the others "Tax #: 123".
    if (tax == TaxSystem::CanadianGstPst) {
        t.abnCaption = abnCaption;
        t.abn = files::clip(set.ABNUMBER);
        if (!customer.isEmpty())
            t.customerTaxNo = QStringLiteral("PST#: ") + customer;
        return t;
    }
    if (!customer.isEmpty())
        t.customerTaxNo = taxCaption + QLatin1Char(' ') + customer;
    // Outside these two systems the second number and its caption stay empty, even when the
    // company record holds one.
    if (tax == TaxSystem::Australia) {
        t.abnCaption = abnCaption;
        t.abn = files::clip(set.ABNUMBER);
    }
    return t;
}

using reportkit::Control;

// Like the modifiers after it, works on its own copy and returns it, so calls can be nested in one
// expression and the caller's control does not change.
Control sized(Control c, const reportkit::Font& f)
{
    c.font = f;
    return c;
}

Control rightAligned(Control c)
{
    c.align = Qt::AlignRight;
    return c;
}

Control wrapping(Control c)
{
    c.multiline = true;
    c.grow = true;
    return c;
}

Control inBox(Control c)
{
    c.multiline = true;
    return c;
}

Control hiddenControl(Control c)
{
    c.hidden = true;
    return c;
}

reportkit::Band& addPageFooter(reportkit::Layout& l, bool pageOfPages)
{
    using reportkit::text;
    reportkit::Band& pf =
        l.addBand(reportkit::BandKind::PageFooter, QStringLiteral("pageFooter"), {479, 10085, 7479, 200});
    // The band is returned by reference so that a document can add controls of its own to the
    // footer.
    pf.add(text(QStringLiteral("PAGESTRING"), {3698, 0, 0, 0}, QStringLiteral("Page")))
        .add(reportkit::pageNumber(QStringLiteral("REPORTPAGENO"), {4083, 0, 0, 0}, QStringLiteral("@n3")));
    if (pageOfPages)
        pf.add(text(QStringLiteral("OFSTRING"), {4385, 0, 0, 0}, QStringLiteral("of")))
            .add(text(QStringLiteral("PVPGOFPGSTR"), {4594, 0, 0, 0}, reportkit::PageTotalMark));
    return pf;
}

void addLetterheadFields(reportkit::Band& form, const Letterhead& letterhead, double x, double y, double width,
                         const QString& companyPicture)
{
    // The fields keep this pointer and read through it at print time. A temporary, such as the
    // result of documentLetterhead() passed straight in, would be gone by then.
    const Letterhead* l = &letterhead;
    form.add(sized(reportkit::field(QStringLiteral("COMPANYNAME"), {x, 0, width, 0}, companyPicture,
                                 [l] { return QVariant((*l)[0]); }),
                   reportkit::font(QStringLiteral("Arial"), 12, true, true)));
    const QString slotNames[] = {"ADDRESSLINE", "ADDRESSLINE2", "ADDRESSLINE3", "CITYSTATEANDZIP",
                                 "PHONEANDFAX", "EMAIL",        "WEBADDRESS"};
    // The first line clears the company name's descenders; all seven end above the header's first row.
    for (int i = 0; i < 7; ++i)
        form.add(reportkit::field(slotNames[i], {x, y + 24 + i * 130, width, 0}, QStringLiteral("@s65"),
                               [l, i] { return QVariant((*l)[size_t(i) + 1]); }));
}

void addTitleAndFrames(reportkit::Band& f, const QString& titleName, const QString& titleText, bool reversed,
                       const QString& group1, const QString& group2)
{
    using reportkit::box;
    using reportkit::image;
    f.add(hiddenControl(sized(reportkit::text(titleName, {reversed ? 52.0 : 4604.0, 0, 2833, 0}, titleText),
                              reportkit::font(QStringLiteral("Arial"), 14, true))));
    // Normally the frames end at the right edge, 7479 (6677 + 802 and 4594 + 2885); reversed they
    // start at the left edge, 52. They share a corner and overlap, so they are alternatives to
    // each other. The reversed form has no IMAGE2, which code that shows a frame by name must
    // allow for.
    if (reversed) {
        f.add(hiddenControl(image(QStringLiteral("IMAGE1"), {52, 0, 802, 802})));
        f.add(hiddenControl(image(QStringLiteral("IMAGE3"), {52, 0, 2885, 802})));
    } else {
        f.add(hiddenControl(image(QStringLiteral("IMAGE1"), {6677, 0, 802, 802})));
        f.add(hiddenControl(image(QStringLiteral("IMAGE2"), {6677, 0, 802, 1188})));
        f.add(hiddenControl(image(QStringLiteral("IMAGE3"), {4594, 0, 2885, 802})));
    }
    // The frames run from 1531 to 2677, ending above the grid's top at 2719. The address rows of
    // addBlocks() lie inside them, so the two sets of coordinates have to move together.
    reportkit::Control g1 = box(QStringLiteral("GROUP1"), {52, 1531, 3677, 1146});
    g1.text = group1;
    reportkit::Control g2 = box(QStringLiteral("GROUP2"), {3802, 1531, 3677, 1146});
    g2.text = group2;
    f.add(g1).add(g2);
}

void addLineGrid(reportkit::Band& f, bool reversed, std::pair<QString, QString> secondHeading)
{
    using reportkit::box;
    using reportkit::line;
    // Entry i pairs with headingX[i]. The second entry only holds its place, as that column's name
    // and text come from secondHeading.
    const std::pair<const char*, const char*> headings[] = {
        {"ITNOSTRING", "It #"}, {"STOCKNOSTRING", "Stock #"},         {"QUANTITYSTRING", "Quantity"},
        {"UNITSTRING", "Unit"}, {"DESCRIPTIONSTRING", "Description"}, {"PRICESTRING", "Price"},
        {"AMOUNTSTRING", "Amount"}};
    const double headingX[] = {62, 302, 1250, 2042, 3240, 5885, 6688};
    for (int i = 0; i < 7; ++i)
        f.add(i == 1 ? reportkit::text(secondHeading.first, {headingX[i], 2760, 0, 0}, secondHeading.second)
                     : reportkit::text(QString::fromLatin1(headings[i].first), {headingX[i], 2760, 0, 0},
                                       QString::fromLatin1(headings[i].second)));
    // Ends at 2719 + 5115 = 7834, one unit past the top of the memo box at 7833, so the two edges
    // meet as one line.
    f.add(box(QStringLiteral("BOX4"), {52, 2719, 7427, 5115}));
    f.add(line(QStringLiteral("LINE6"), {52, 2927, 7427, 0}));
    // The rules separate the headings above, so shifting a column means changing both lists. The
    // price column, for example, lies between 5875 and 6667 and its heading starts at 5885.
    const std::pair<const char*, double> rules[] = {{"LINE7", 281},   {"LINE5", 1240}, {"LINE11", 2021},
                                                    {"LINE10", 2698}, {"LINE8", 5875}, {"LINE9", 6667}};
    for (const auto& rule : rules)
        f.add(line(QString::fromLatin1(rule.first), {rule.second, 2719, 0, 5115}));
    // Carries the rule before the amount column, also at 6667, 150 units down into the memo box.
    f.add(line(QStringLiteral("LINE12"), {6667, 7833, 0, 150}));
    f.add(box(QStringLiteral("BOX5"), {52, 7833, 7427, 1625}));
    // Both variants end at 7480 and start 10 units above the memo box's lower edge at 9458; the
    // reversed one is 50 units narrower.
    f.add(reversed ? box(QStringLiteral("BOX6"), {6490, 9448, 990, 190})
                   : box(QStringLiteral("BOX6"), {6440, 9448, 1040, 190}));
}

void addInvoiceHeaderFields(reportkit::Band& h, const InvoiceHeaderSources& from, const HeaderNaming& n)
{
    // Put before the date, order number, second-row and document number fields. partyField carries
    // its own prefix, CUS by default. Where no source is given the control's name also picks the
    // record field, so a changed name changes the data shown.
    const QString p = n.prefix + QLatin1Char(':');
    using reportkit::field;
    using reportkit::text;
    const reportkit::Font large = reportkit::font(QStringLiteral("Arial"), 12, true);
    h.add(text(QStringLiteral("DATESTRING"), {52, 1083, 0, 0}, QStringLiteral("Date:")));
    // The second row keeps a line's height clear of the box caption below it.
    const double partyY = 1212, secondY = 1340;
    h.add(text(n.partyCaption, {52, partyY, 0, 0}, n.partyText));
    h.add(text(n.secondCaption, {52, secondY, 0, 0}, n.secondText));
    // A wide party number starts right of a long caption.
    const double valueX = n.partyPicture == u"@s10" ? 813 : 1000;
    h.add(field(p + "Date", {813, 1083, 0, 0}, QStringLiteral("@d2"), from.date));
    h.add(field(n.partyField, {valueX, partyY, 0, 0}, n.partyPicture, from.customerNo));
    h.add(field(p + n.secondField, {valueX, secondY, 0, 0}, n.secondPicture, from.salesmanNo));
    h.add(hiddenControl(
        field(QStringLiteral("CUSTOMERTAXNO"), {1573, partyY, 0, 0}, QStringLiteral("@s28"), from.customerTaxNo)));
    // Without an order number's row the tax numbers stand a row lower, clear of a long number caption.
    const double taxY = n.orderNo ? 1083 : partyY, abnY = n.orderNo ? partyY : secondY;
    // With an order number the rows are 1083 for the tax number, 1212 for the second number and
    // 1340 for the order; without one, the tax numbers take 1212 and 1340.
    h.add(hiddenControl(text(QStringLiteral("TAXNOSTRING"), {3823, taxY, 0, 0}, QStringLiteral("Tax #:"))));
    h.add(hiddenControl(
        field(QStringLiteral("SET:GSTNUMBER"), {4365, taxY, 0, 0}, QStringLiteral("@s20"), from.gstNumber)));
    h.add(hiddenControl(text(QStringLiteral("ABNSTRING"), {3823, abnY, 0, 0}, QStringLiteral("ABN:"))));
    h.add(hiddenControl(
        field(QStringLiteral("SET:ABNUMBER"), {4365, abnY, 0, 0}, QStringLiteral("@s20"), from.abNumber)));
    // Clear of the ship-to box's caption and edge below it.
    if (n.orderNo) {
        h.add(text(QStringLiteral("ORDERNOSTRING"), {3823, 1340, 0, 0}, QStringLiteral("Order #:")));
        h.add(sized(field(p + "POnumber", {4500, 1320, 0, 0}, QStringLiteral("@s20"), from.poNumber), large));
    }
    // Ends where the number begins, however long the document's caption.
    h.add(rightAligned(text(n.numberCaption, {4600, 1083, 1950, 0}, n.numberText)));
    // The caption's box ends at 4600 + 1950 = 6550, 65 units before the number, so the two must be
    // moved together.
    h.add(sized(field(p + n.numberField, {6615, 1040, 0, 0}, QStringLiteral("@n08b"), from.invoiceNo),
                large));
}

namespace {

// The seven rows of the left block (its lines read through `left`) and the ship-to block.
void addBlocks(reportkit::Band& header, const QString (&leftNames)[7], std::function<QString(int)> left,
               const ShipTo& shipTo)
{
    const double rows[] = {1698, 1833, 1969, 2104, 2240, 2375, 2510};
    // Must keep the order of the pointer list in the lambda below, which differs from the order of
    // ShipTo's members: the company is first and the name sixth.
    const QString shipNames[] = {"GLO:ShippingCompany",  "GLO:ShippingAddress",         "GLO:ShippingAddress2",
                                 "GLO:ShippingAddress3", "GLO:ShippingCityStateAndZip", "GLO:ShippingName",
                                 "GLO:ShippingPhoneNo"};
    const ShipTo* s = &shipTo;
    for (int i = 0; i < 7; ++i) {
        // Each field keeps its own copy of left, which therefore outlasts this call; the block
        // that left points to must outlast it as well.
        header.add(reportkit::field(leftNames[i], {198, rows[i], 3500, 0}, QStringLiteral("@s40"),
                                    [left, i] { return QVariant(left(i)); }));
        header.add(reportkit::field(shipNames[i], {3969, rows[i], 3500, 0}, QStringLiteral("@s40"), [s, i] {
            const QString* lines[] = {&s->company, &s->address, &s->address2, &s->address3,
                                      &s->place,   &s->name,    &s->phone};
            return QVariant(*lines[i]);
        }));
    }
}

} // namespace

void addAddressFields(reportkit::Band& header, const fillin::CustomerBlock& soldTo, const ShipTo& shipTo)
{
    static const QString names[7] = {"GLO:CustomerCompany",  "GLO:CustomerAddress",         "GLO:CustomerAddress2",
                                     "GLO:CustomerAddress3", "GLO:CustomerCityStateAndZip", "GLO:CustomerName",
                                     "GLO:CustomerPhoneNo"};
    const fillin::CustomerBlock* b = &soldTo;
    addBlocks(header, names, [b](int i) {
        // Must match names row by row: the company stands at the top and the person's name sixth,
        // as in the ship-to block beside it.
        const files::Text<40>* lines[] = {&b->company,         &b->address, &b->address2, &b->address3,
                                          &b->cityStateAndZip, &b->name,    &b->phoneNo};
        return files::clip(*lines[i]);
    }, shipTo);
}

void addAddressFields(reportkit::Band& header, const fillin::VendorBlock& vendor, const ShipTo& shipTo)
{
    static const QString names[7] = {"GLO:VendorName",     "GLO:VendorAddress",         "GLO:VendorAddress2",
                                     "GLO:VendorAddress3", "GLO:VendorCityStateAndZip", "GLO:VendorPOCName",
                                     "GLO:VendorPhoneNo"};
    const fillin::VendorBlock* b = &vendor;
    addBlocks(header, names, [b](int i) {
        // The vendor's name takes the top row, where a customer's company stands, and pocName
        // takes the sixth.
        const files::Text<40>* lines[] = {&b->name,            &b->address, &b->address2, &b->address3,
                                          &b->cityStateAndZip, &b->pocName, &b->phoneNo};
        return files::clip(*lines[i]);
    }, shipTo);
}

} // namespace reports
