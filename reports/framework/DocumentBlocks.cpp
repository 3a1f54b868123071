#include "reports/framework/DocumentBlocks.h"

#include "shared/routine/Routine.h"

#include <QStringList>

#include <vector>

namespace reports {

namespace {

// The pieces with the gap before each piece after the first.
QString joined(std::initializer_list<QString> pieces, std::initializer_list<const char*> gaps)
{
    QString out;
    auto gap = gaps.begin();
    bool first = true;
    for (const QString& p : pieces) {
        if (!first && gap != gaps.end())
            out += QLatin1String(*gap++);
        first = false;
        out += p;
    }
    return out;
}

} // namespace

Letterhead letterhead(const data::SetUp& set, const data::SetRep& ser)
{
    using fillin::TaxSystem;
    Letterhead l;
    const QString email = clip(set.EMAILADDRESS), web = clip(set.WEBSITEADDRESS);
    l[6] = email;
    l[7] = web;
    const TaxSystem tax = fillin::taxSystem(set.DisplayTaxType.str());
    const QString place =
        tax == TaxSystem::European
            ? joined({clip(set.CITY), clip(set.COUNTY), clip(set.ZIPCODE), clip(set.STATE), clip(set.COUNTRY)},
                     {" ", " ", " ", "  "})
            : joined({clip(set.CITY), clip(set.STATE), clip(set.ZIPCODE), clip(set.COUNTRY)}, {" ", " ", "  "});
    l[0] = clip(set.COMPANYNAME);
    l[1] = clip(set.ADDRESS);
    // Lines 2 and 3 as typed, the place after them, blanks closed up.
    std::vector<QString> lines;
    if (const rules::PlaceOrder& order = rules::taxWords(tax).place; order.split) {
        const std::string city = clip(set.CITY).toStdString(), state = clip(set.STATE).toStdString(),
                          zip = clip(set.ZIPCODE).toStdString(), country = clip(set.COUNTRY).toStdString();
        for (const std::string& line :
             rules::splitPlaceLines(clip(set.ADDRESS2).toStdString(), clip(set.ADDRESS3).toStdString(), order,
                                    {city, state, state, zip, {}, country}))
            lines.push_back(QString::fromStdString(line));
    } else {
        lines = {clip(set.ADDRESS2), clip(set.ADDRESS3), place};
    }
    std::size_t free = 2;
    for (const QString& line : lines)
        if (!line.isEmpty())
            l[free++] = line;
    const QString phone = clip(set.PHONENO), fax = clip(set.FAXNO);
    // Only a fax: the e-mail and web lines stay where they are.
    if (phone.isEmpty() && !fax.isEmpty())
        return l;
    QStringList moved;
    if (!phone.isEmpty())
        moved << clip(ser.PHONESTRING) + QLatin1Char(' ') + phone + (fax.isEmpty() ? QString() : " / Fax: " + fax);
    moved << email << web;
    for (std::size_t i = free; i < l.size(); ++i)
        l[i] = i - free < std::size_t(moved.size()) ? moved[qsizetype(i - free)] : QString();
    return l;
}

Letterhead documentLetterhead(const data::SetUp& set, const data::SetRep& ser, int printChoice)
{
    if (printChoice != 0 || ser.PRINTNOHEADER)
        return {};
    return letterhead(set, ser);
}

ShipTo invoiceShipTo(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set)
{
    ShipTo s;
    if (clip(inv.SADDRESS).isEmpty() || !ser.PRINTSHIPPING)
        return s;
    s.name = clip(inv.SName);
    s.company = clip(inv.SCompany);
    s.address = clip(inv.SADDRESS);
    s.address2 = clip(inv.SADDRESS2);
    s.address3 = clip(inv.SADDRESS3);
    s.phone = clip(inv.SPHONENO);
    const rules::PlaceOrder& order = rules::taxWords(set.DisplayTaxType.str()).place;
    const std::string city = clip(inv.SCity).toStdString(), state = clip(inv.SState).toStdString(),
                      state3 = inv.SState.padded(), zip = clip(inv.SZipCode).toStdString(),
                      county = clip(inv.SCounty).toStdString(), country = clip(inv.SCountry).toStdString();
    const rules::PlaceParts parts{city, state, state3, zip, county, country};
    if (order.split) {
        s.address2 = QString::fromStdString(rules::placeLine(order, parts, 0, 2));
        s.address3 = QString::fromStdString(rules::placeLine(order, parts, 2));
    } else {
        s.place = QString::fromStdString(rules::placeLine(order, parts));
    }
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

TaxCaptions taxCaptions(const data::SetRep& ser, const data::SetUp& set, const data::Customer& cus,
                        const QString& customerTaxNo)
{
    using fillin::TaxSystem;
    TaxCaptions t;
    if (!ser.DISPLAYTAXNO)
        return t;
    const bool alternate = cus.UseAlternateLanguage != 0;
    const QString taxCaption = clip(alternate ? ser.TAXNOSTRING1 : ser.TAXNOSTRING);
    const QString abnCaption = clip(alternate ? ser.ABNSTRING1 : ser.ABNSTRING);
    const QString customer = customerTaxNo.trimmed();
    t.taxNoCaption = taxCaption;
    t.taxNo = clip(set.GSTNUMBER);
    const TaxSystem tax = fillin::taxSystem(set.DisplayTaxType.str());
    if (tax == TaxSystem::CanadianGstPst) {
        t.abnCaption = abnCaption;
        t.abn = clip(set.ABNUMBER);
        if (!customer.isEmpty())
            t.customerTaxNo = QStringLiteral("PST#: ") + customer;
        return t;
    }
    if (!customer.isEmpty())
        t.customerTaxNo = taxCaption + QLatin1Char(' ') + customer;
    if (tax == TaxSystem::Australia) {
        t.abnCaption = abnCaption;
        t.abn = clip(set.ABNUMBER);
    }
    return t;
}

using reportkit::Control;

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

void addLetterheadFields(reportkit::Band& form, const Letterhead& letterhead, double x, double y, double width,
                         const QString& companyPicture)
{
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

void addInvoiceHeaderFields(reportkit::Band& h, const InvoiceHeaderSources& from)
{
    using reportkit::field;
    using reportkit::text;
    const reportkit::Font large = reportkit::font(QStringLiteral("Arial"), 12, true);
    h.add(text(QStringLiteral("DATESTRING"), {52, 1083, 0, 0}, QStringLiteral("Date:")));
    h.add(text(QStringLiteral("CUSTOMERNOSTRING"), {52, 1219, 0, 0}, QStringLiteral("Customer #:")));
    h.add(text(QStringLiteral("SALESIDSTRING"), {52, 1354, 0, 0}, QStringLiteral("Sales ID#:")));
    h.add(field(QStringLiteral("INV:Date"), {813, 1083, 0, 0}, QStringLiteral("@d2"), from.date));
    h.add(field(QStringLiteral("CUS:CustomerNo"), {813, 1219, 0, 0}, QStringLiteral("@s10"), from.customerNo));
    h.add(field(QStringLiteral("INV:SalesmanNo"), {813, 1354, 0, 0}, QStringLiteral("@s10"), from.salesmanNo));
    h.add(hiddenControl(
        field(QStringLiteral("CUSTOMERTAXNO"), {1573, 1219, 0, 0}, QStringLiteral("@s28"), from.customerTaxNo)));
    h.add(hiddenControl(text(QStringLiteral("TAXNOSTRING"), {3823, 1083, 0, 0}, QStringLiteral("Tax #:"))));
    h.add(hiddenControl(
        field(QStringLiteral("SET:GSTNUMBER"), {4365, 1083, 0, 0}, QStringLiteral("@s20"), from.gstNumber)));
    h.add(hiddenControl(text(QStringLiteral("ABNSTRING"), {3823, 1219, 0, 0}, QStringLiteral("ABN:"))));
    h.add(hiddenControl(
        field(QStringLiteral("SET:ABNUMBER"), {4365, 1219, 0, 0}, QStringLiteral("@s20"), from.abNumber)));
    // Clear of the ship-to box's caption and edge below it.
    h.add(text(QStringLiteral("ORDERNOSTRING"), {3823, 1340, 0, 0}, QStringLiteral("Order #:")));
    h.add(
        sized(field(QStringLiteral("INV:POnumber"), {4500, 1320, 0, 0}, QStringLiteral("@s20"), from.poNumber), large));
    // Ends where the number begins, however long the document's caption.
    h.add(rightAligned(text(QStringLiteral("INVOICENOSTRING"), {4600, 1083, 1950, 0}, QStringLiteral("Invoice #:"))));
    h.add(sized(field(QStringLiteral("INV:InvoiceNo"), {6615, 1040, 0, 0}, QStringLiteral("@n08b"), from.invoiceNo),
                large));
}

void addAddressFields(reportkit::Band& header, const fillin::CustomerBlock& soldTo, const ShipTo& shipTo)
{
    const double rows[] = {1698, 1833, 1969, 2104, 2240, 2375, 2510};
    const QString soldNames[] = {"GLO:CustomerCompany",  "GLO:CustomerAddress",         "GLO:CustomerAddress2",
                                 "GLO:CustomerAddress3", "GLO:CustomerCityStateAndZip", "GLO:CustomerName",
                                 "GLO:CustomerPhoneNo"};
    const QString shipNames[] = {"GLO:ShippingCompany",  "GLO:ShippingAddress",         "GLO:ShippingAddress2",
                                 "GLO:ShippingAddress3", "GLO:ShippingCityStateAndZip", "GLO:ShippingName",
                                 "GLO:ShippingPhoneNo"};
    const fillin::CustomerBlock* b = &soldTo;
    const ShipTo* s = &shipTo;
    for (int i = 0; i < 7; ++i) {
        header.add(reportkit::field(soldNames[i], {198, rows[i], 3500, 0}, QStringLiteral("@s40"), [b, i] {
            const files::Text<40>* lines[] = {&b->company,         &b->address, &b->address2, &b->address3,
                                              &b->cityStateAndZip, &b->name,    &b->phoneNo};
            return QVariant(clip(*lines[i]));
        }));
        header.add(reportkit::field(shipNames[i], {3969, rows[i], 3500, 0}, QStringLiteral("@s40"), [s, i] {
            const QString* lines[] = {&s->company, &s->address, &s->address2, &s->address3,
                                      &s->place,   &s->name,    &s->phone};
            return QVariant(*lines[i]);
        }));
    }
}

} // namespace reports
