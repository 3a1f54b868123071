/*
 * Builds the e-mail for one purchase order, either around an existing PDF or with the whole order
 * laid out as text, and marks the order once it has been sent. purchaseOrderMail gathers the
 * order, vendor, ship-to customer and lines from the files, then hands them to purchaseOrderText,
 * which reads no files itself. Errors come back in the returned value rather than being shown.
 * Reading and marking go through the context's shared record buffers, so their earlier contents
 * are lost.
 */
#include "shared/email/PurchaseOrderMail.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "platform/picture/Picture.h"
#include "data/rules/RunningTotals.h"

#include <QFileInfo>

namespace email {

namespace {

// Starts from a fresh value, so a failure never carries a half-built message with it.
PurchaseOrderMail failed(PurchaseOrderMail::Failure f, const QString& error)
{
    PurchaseOrderMail m;
    m.failure = f;
    m.error = error;
    return m;
}

// The contact's name when there is one, else the vendor's.
QString vendorLine(const data::PurOrder& pur)
{
    // The last name alone decides: a contact with only a first name gives the vendor's name. "Ann"
    // and "Smith" give "Ann Smith", cut to 32 characters like the vendor's name.
    const QString line = pur.LNAME.empty() ? files::clip(pur.Vendor)
                                           : files::clip(pur.FNAME) + QLatin1Char(' ') + files::clip(pur.LNAME);
    return line.left(32);
}

} // namespace

// Lays out the order from top to bottom: heading, vendor, ship-to, lines, totals. The operator's
// message goes above all of it when EMAILMESSAGELOCATION is 0 and below it for any other value, so
// it appears once.
QString purchaseOrderText(const PurchaseOrderTextInput& in)
{
    const data::SetUp& set = in.set;
    const data::SetRep& ser = in.ser;
    const data::PurOrder& pur = in.pur;
    const DocumentPictures& pics = in.pictures;
    const rules::TaxSystem tax = rules::taxSystem(set.DisplayTaxType.str());
    // Stored amounts are multiplied by this rate just before formatting: a cost of 100 at a rate
    // of 1.5 prints as 150. Every amount in the text has to go through it, or the lines and totals
    // would disagree.
    const double rate = pur.CURRENCYRATE;
    const QString message = files::clip(set.EMAILPOMESSAGE);

    QString t;
    if (set.EMAILMESSAGELOCATION == 0)
        t += messageAbove(message);
    if (set.EMAILDISPLAYBUSINESSADDRESS == 1)
        t += companyBlock(set, ser, QStringLiteral(" #: "));
    t += CRLF + files::clip(ser.PURCHASEORDERSTRING) + QStringLiteral(" #: ") + eightDigits(pur.POrderNo) + CRLF;
    t += files::clip(ser.DATESTRING) + QLatin1Char(':') + QString(5, QLatin1Char(' ')) +
         rightAligned(picture::format(pics.date, double(pur.Date))) + CRLF;
    t += QStringLiteral("Vendor:") + CRLF + files::clip(vendorLine(pur)) + CRLF;
    if (in.vendor) {
        const fillin::VendorBlock& v = *in.vendor;
        for (const auto* line : {&v.address, &v.address2, &v.address3, &v.cityStateAndZip, &v.pocName})
            t += addressLine(line->qstr());
    }
    if (in.shipTo) {
        const fillin::ShipToBlock& s = *in.shipTo;
        // The heading depends on the company name, but the address lines below are added even
        // without one.
        if (!s.company.empty())
            t += CRLF + files::clip(ser.POGROUP2STRING) + QLatin1Char(':') + CRLF +
                 s.company.qstr().leftJustified(40, QLatin1Char(' '), true) + CRLF;
        for (const auto* line : {&s.address, &s.address2, &s.address3, &s.cityStateAndZip, &s.name})
            t += addressLine(line->qstr());
    }

    // Five captions but four widths: the description comes last and is given none.
    const ColumnHeader h = columnHeader({ser.ITNOSTRING.qstr(), ser.STOCKNOSTRING.qstr(), ser.QUANTITYSTRING.qstr(),
                                         ser.AMOUNTSTRING.qstr(), ser.DESCRIPTIONSTRING.qstr()},
                                        {10, 10, 10, 20});
    t += h.block();
    const QString linePicture = pics.pic(8);
    // Only the amount is converted; the quantity is a count and is printed as stored.
    for (const data::PurDescription& pud : in.lines)
        t += itemLine(pud.ItemNo, pud.PARTNO.qstr(), picture::format(linePicture, pud.QUANTITY),
                      picture::format(linePicture, pud.AMOUNT * rate), pud.DESCRIPTION.qstr());

    // The totals object is given the text so far and the rule under the column headings. What
    // finish() returns replaces t instead of being appended, so nothing may be added to t between
    // these two points.
    TotalsLine totals(t, h.rule);
    totals.caption(ser.SUBTOTALSTRING.qstr(), totalText(pics, 0, pur.COST * rate));
    // A zero shipping charge leaves its line out; any other value, a negative one included, is
    // printed.
    if (pur.SHIPPING != 0)
        totals.shipping(shippingCaption(tax), totalText(pics, 0, pur.SHIPPING * rate));
    t = totals.finish(ser.TOTALSTRING.qstr(), totalText(pics, 1, pur.TOTALDUE * rate), pur.Memos.qstr());

    if (set.EMAILMESSAGELOCATION != 0)
        t += messageBelow(message) + CRLF;
    return t;
}

QString purchaseOrderPdfPath(const platform::World& world, int orderNo)
{
    return fillin::documentPdfPath(world, QStringLiteral("PO"), orderNo);
}

// The address is used as given; a blank one is not replaced from the vendor's record. With a PDF
// path the function returns before any file of the order is opened, so a wrong order number is not
// noticed in that form.
PurchaseOrderMail purchaseOrderMail(data::Context& ctx, int orderNo, const QString& toAddress, const QString& pdfPath)
{
    using F = PurchaseOrderMail::Failure;
    const QString number = eightDigits(orderNo);
    const data::SetUp& set = ctx.SET;

    PurchaseOrderMail m;
    mail::Message& msg = m.message;
    msg.from = {files::clip(set.EMAILADDRESS.qstr())};
    msg.to = {{files::clip(toAddress)}};
    msg.subject = documentSubject(set.EMAILPOSUBJECT.qstr(), set.EMAILREPORTNO == 1, number);

    // The PDF form sends the file the report wrote; the order is not read.
    if (!pdfPath.isEmpty()) {
        // Checked here so that a missing file is reported by name before anything is handed to the
        // mail layer. A folder of that name fails the test too.
        if (!QFileInfo(pdfPath).isFile())
            return failed(F::FileMissing,
                          QStringLiteral("The PDF file %1 of purchase order %2 is missing.").arg(pdfPath, number));
        msg.text = files::clip(set.EMAILPOMESSAGE.qstr());
        // The attachment carries the bare file name: Pdf/PO00000007.pdf goes out as
        // PO00000007.pdf.
        msg.attachments = {{pdfPath, QFileInfo(pdfPath).fileName()}};
        return m;
    }

    files::FileInUse orders(ctx.Access.PurOrder);
    if (!orders.ok())
        return failed(F::Unreadable,
                      QStringLiteral("Purchase order %1 cannot be read: the file cannot be opened.").arg(number));
    data::PurOrder::table().clear(ctx.PUR);
    ctx.PUR.POrderNo = orderNo;
    if (ctx.Access.PurOrder.tryFetch(data::PurOrder::POrderNo_Key) != files::Level::Benign)
        return ctx.Access.PurOrder.status() == files::Status::RecordNotFound
                   ? failed(F::OrderMissing, QStringLiteral("Purchase order %1 does not exist.").arg(number))
                   : failed(F::Unreadable, QStringLiteral("Purchase order %1 cannot be read: %2")
                                               .arg(number, QString::fromStdString(ctx.Access.PurOrder.errorDetail())));
    // Copied out of the buffer, because the vendor, customer and lines are read next and the text
    // needs this order unchanged.
    const data::PurOrder pur = ctx.PUR;

    // A vendor or customer that cannot be read only leaves its lines out.
    std::optional<fillin::VendorBlock> vendor;
    {
        files::FileInUse vendors(ctx.Access.Vendor);
        data::Vendor::table().clear(ctx.VEN);
        ctx.VEN.Vendor_ = pur.Vendor;
        // The fetch is tried only when the file opened; otherwise vendor stays empty and
        // purchaseOrderText skips the address.
        if (vendors.ok() && ctx.Access.Vendor.tryFetch(data::Vendor::Vendor_Key) == files::Level::Benign)
            vendor = fillin::vendorBlock(ctx.VEN, ctx.SER, set);
    }
    std::optional<fillin::ShipToBlock> shipTo;
    if (ctx.SER.PRINTCUSTOMERSHIPPINGADDRESS) {
        files::FileInUse customers(ctx.Access.Customer);
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = pur.CustomerNo;
        // An order without a customer number is not looked up, so a blank key cannot match some
        // unrelated record.
        if (customers.ok() && !pur.CustomerNo.empty() &&
            ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) == files::Level::Benign)
            shipTo = fillin::shipToBlock(ctx.CUS, ctx.SER, set);
    }

    files::FileInUse lines(ctx.Access.PurDescription);
    if (!lines.ok())
        return failed(
            F::Unreadable,
            QStringLiteral("The lines of purchase order %1 cannot be read: the file cannot be opened.").arg(number));
    std::vector<data::PurDescription> puds;
    const files::Status read = files::readRange<data::PurDescription>(
        ctx.connection(), data::PurDescription::PurOrderNo_Key.get(), {files::Value(std::int64_t(orderNo))}, puds);
    // A message with some of the lines missing is never sent.
    if (read != files::Status::Ok)
        return failed(F::Unreadable, QStringLiteral("The lines of purchase order %1 cannot be read.").arg(number));
    // The currency type and symbol come from the order itself, not from the setup, so the text
    // shows the currency the order was made in.
    const DocumentPictures pics = documentPictures(set, pur.DISPLAYCURRENCYTYPE.qstr(), pur.CURRENCYSYMBOL.qstr(), {},
                                                   data::GLO().DateName.qstr());
    msg.text = purchaseOrderText({set, ctx.SER, pur, puds, vendor, shipTo, pics});
    return m;
}

// Meant to be called after a successful send. It returns false when the file cannot be opened, the
// order cannot be fetched or the update fails.
bool markPurchaseOrderEmailed(data::Context& ctx, int orderNo)
{
    files::FileInUse orders(ctx.Access.PurOrder);
    if (!orders.ok())
        return false;
    data::PurOrder::table().clear(ctx.PUR);
    ctx.PUR.POrderNo = orderNo;
    // The order is read again before the change, because update() writes the whole buffer and the
    // one filled while building the message may be out of date.
    if (ctx.Access.PurOrder.fetch(data::PurOrder::POrderNo_Key) != files::Level::Benign)
        return false;
    ctx.PUR.Printed = "E";
    return ctx.Access.PurOrder.update() == files::Level::Benign;
}

} // namespace email
