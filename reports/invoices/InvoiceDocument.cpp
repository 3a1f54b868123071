/*
 * Lays out and prints the invoice as a fixed page: header, line bands, closing totals and a form
 * of boxes and headings beneath. layout() builds the controls, most of whose computed fields read
 * members when they print. openDocument settles what holds for the whole run and keeps the column
 * state; prepareDocument then applies one document's captions, columns, pictures and addresses.
 * For each line printLine has fillLine set the amounts and add to the running subtotal, refreshes
 * the footer and prints the bands. That order matters, because each step reads members the one
 * before has set.
 */
#include "data/Globals.h"
#include "platform/files/View.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ListingRun.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "reports/invoices/InvoiceDocuments.h"

#include <cmath>

namespace reports {

using namespace reportkit;

std::vector<KeyRange> invoiceLineRanges(const std::vector<std::int32_t>& invoiceNumbers)
{
    std::vector<KeyRange> ranges;
    // One range for each number, in the caller's order; a number given twice gets two ranges, and
    // an empty list gives none.
    for (std::int32_t n : invoiceNumbers)
        ranges.push_back({&data::Description::table(), &data::Description::InvoiceNo_Key.get(),
                          {files::Value(std::int64_t(n))}});
    return ranges;
}

namespace {

// These names must match the controls of the form. hideGraphics takes them off as a group, and
// openDocument can bring them back.
const char* const Headings[] = {"ITNOSTRING",        "STOCKNOSTRING", "QUANTITYSTRING", "UNITSTRING",
                                "DESCRIPTIONSTRING", "PRICESTRING",   "AMOUNTSTRING"};
const char* const Rules[] = {"BOX4",  "BOX5",  "BOX6",   "LINE5",  "LINE6", "LINE7",
                             "LINE8", "LINE9", "LINE10", "LINE11", "LINE12"};
const char* const HeaderCaptions[] = {"DATESTRING", "INVOICENOSTRING", "CUSTOMERNOSTRING", "ORDERNOSTRING",
                                      "SALESIDSTRING"};
// What a caption set's blank columns hide, move or swap for a wider variant.
const char* const ColumnControls[] = {
    "ITNOSTRING",      "DEC:ItemNo",      "LINE7",           "STOCKNOSTRING",      "DEC:QUANTITY", "QUANTITYSTRING",
    "LINE5",           "LINE11",          "UNITSTRING",      "DEC:PACKAGESIZE",    "SPE:AMOUNT",   "DESCRIPTIONSTRING",
    "LINE10",          "DEC:StockNo",     "ITEMSTOCKNO",     "WIDESTOCKNO",        "SPE:STOCKNO1", "SPE:STOCKNO1WIDE",
    "DEC:DESCRIPTION", "SPE:DESCRIPTION", "WIDEDESCRIPTION", "SPE:DESCRIPTIONWIDE"};

// The same rows build the totals column in layout() and fill it in showFooter, so a row added here
// reaches both. Each one ties a caption control and an amount control to the DocumentFooter member
// that is its source. The list is static, so the returned reference stays valid.
const std::vector<TotalsRow>& invoiceTotalsRows()
{
    static const std::vector<TotalsRow> rows = {
        {"SUBTOTALSTRING", "SubTotal:", "SUBTOTAL", 31, &DocumentFooter::subtotal},
        {"DISCSTRING", "Disc:", "DISC", 167, &DocumentFooter::disc},
        {"DISCTOTALSTRING", "Disc Total:", "DISCTOTAL", 313, &DocumentFooter::discTotal},
        {"LABORSTRING", "Labor:", "LABOR", 458, &DocumentFooter::labor},
        {"SHIPPINGSTRING", "Shipping:", "SHIPPING", 594, &DocumentFooter::shipping},
        {"CODSTRING", "COD:", "COD", 740, &DocumentFooter::cod},
        {"STATETAXSTRING", "State Tax:", "TAX", 875, &DocumentFooter::stateTax},
        {"GSTSTRING", "GST:", "GST", 1010, &DocumentFooter::gst},
        {"CITYTAXSTRING", "City Tax:", "CITYTAX", 1156, &DocumentFooter::cityTax},
        {"TOTALSTRING", "Total:", "TOTAL", 1323, &DocumentFooter::total},
        {"PAIDSTRING", "Paid:", "PAID", 1460, &DocumentFooter::paid},
        {"TOTALDUESTRING", "Total Due:", "TOTALDUE", 1635, &DocumentFooter::due},
    };
    return rows;
}

} // namespace

// The global money pictures are copied as the run is built, so a later change of the globals does
// not reach it.
InvoiceDocumentRun::InvoiceDocumentRun(data::Context& ctx, const QString& procedure, bool reversed,
                                       const Options& options, DocumentModes modes)
    : DocumentRun(ctx, procedure, invoiceSource(), reversed, std::move(modes)), options_(options),
      fallback_(globalPictures())
{
}

// The last two names are listed under the same option that is passed to addPageFooter, so the list
// follows the footer that was built.
QStringList InvoiceDocumentRun::pageNumberControls() const
{
    QStringList names = {QStringLiteral("PAGESTRING"), QStringLiteral("REPORTPAGENO")};
    if (options_.pageOfPages)
        names << QStringLiteral("OFSTRING") << QStringLiteral("PVPGOFPGSTR");
    return names;
}

Layout InvoiceDocumentRun::layout()
{
    Layout l;
    l.title = procedure();
    l.paper = paper::Letter;
    l.font = font(QStringLiteral("Arial"), 9, true);
    // The lines run from 3560 down to 8448, a height of 4888, and stop where the totals band is
    // fixed. Changing one of these figures means changing the other.
    l.detailArea = QRectF(479, 3560, 7698, 8448 - 3560);

    // Page header.
    Band& h = l.addBand(BandKind::PageHeader, QStringLiteral("header"), {479, 615, 7479, 2729});
    // The header's record fields read the buffers, empty on a blank form.
    addInvoiceHeaderFields(h, {.customerTaxNo = [this] { return QVariant(customerTaxNo_); }});
    addAddressFields(h, soldTo_, shipTo_);

    // Line bands.
    Band& d = l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 7698, 167});
    // Inside the lines' box: a three-digit number otherwise starts on its edge.
    d.add(field(QStringLiteral("DEC:ItemNo"), {62, 0, 219, 0}, QStringLiteral("@n3")));
    d.add(wrapping(field(QStringLiteral("DEC:StockNo"), {313, 0, 929, 140}, QStringLiteral("@s20"))));
    d.add(field(QStringLiteral("DEC:QUANTITY"), {1281, 0, 0, 0}, QStringLiteral("@n-12.2")));
    d.add(field(QStringLiteral("DEC:PACKAGESIZE"), {2052, 0, 0, 0}, QStringLiteral("@s10")));
    // The lambdas read members when the band prints, not now. The layout can thus be built before
    // there is a document, but fillLine must have run before each detail band.
    auto description = [this] { return QVariant(description_); };
    d.add(
        wrapping(field(QStringLiteral("DEC:DESCRIPTION"), {2771, 0, 3104, 140}, QStringLiteral("@s255"), description)));
    d.add(rightAligned(field(QStringLiteral("DEC:PRICE"), {5896, 0, 740, 0}, QStringLiteral("@n-15.2"),
                             [this] { return QVariant(price_); })));
    d.add(rightAligned(field(QStringLiteral("LINEAMOUNT"), {6688, 0, 740, 0}, QStringLiteral("@n-15.2"),
                             [this] { return QVariant(amount_); })));
    // Small enough for the quantity column; a longer figure wraps within it.
    d.add(hiddenControl(sized(wrapping(field(QStringLiteral("BACKORDERSTRING"), {1250, 135, 760, 0},
                                             QStringLiteral("@s20"), [this] { return QVariant(backOrder_); })),
                              font(QStringLiteral("Arial"), 7))));
    // The hidden variants below show the same record field under another control name.
    // prepareDocument shows a variant and hides its original, so the two never print over each
    // other.
    const QString stockNo = QStringLiteral("DEC:StockNo");
    // 313 + 1700 = 2013: this one runs over the quantity column, which starts at 1281, and ends
    // just short of the unit at 2052.
    d.add(hiddenControl(fieldOf(QStringLiteral("WIDESTOCKNO"), stockNo, {313, 0, 1700, 0}, QStringLiteral("@s20"))));
    d.add(hiddenControl(
        wrapping(fieldOf(QStringLiteral("ITEMSTOCKNO"), stockNo, {63, 0, 1188, 140}, QStringLiteral("@s20")))));
    // Starts at 2063 instead of 2771, over the unit column, and ends at 5844, still clear of the
    // price at 5896.
    d.add(hiddenControl(wrapping(
        field(QStringLiteral("WIDEDESCRIPTION"), {2063, 0, 3781, 140}, QStringLiteral("@s255"), description))));

    l.addBand(BandKind::Detail, QStringLiteral("specialStart"), {0, 0, 7698, 167})
        .add(text(QStringLiteral("SpecialStart"), {2885, 0, 2854, 0},
                  QStringLiteral("********** Start Special Item Contents **********")));
    Band& s = l.addBand(BandKind::Detail, QStringLiteral("special"), {0, 0, 7698, 167});
    s.add(field(QStringLiteral("SPE:STOCKNO1"), {292, 0, 929, 0}, QStringLiteral("@s20")));
    // The special lines have wide variants of their own, which prepareDocument swaps along with
    // those of the detail band.
    s.add(hiddenControl(fieldOf(QStringLiteral("SPE:STOCKNO1WIDE"), QStringLiteral("SPE:STOCKNO1"), {302, 0, 1700, 0},
                                QStringLiteral("@s20"))));
    s.add(wrapping(field(QStringLiteral("SPE:DESCRIPTION"), {2771, 0, 3104, 140}, QStringLiteral("@s255"))));
    s.add(hiddenControl(wrapping(fieldOf(QStringLiteral("SPE:DESCRIPTIONWIDE"), QStringLiteral("SPE:DESCRIPTION"),
                                         {2063, 0, 3781, 140}, QStringLiteral("@s255")))));
    s.add(field(QStringLiteral("SPE:AMOUNT"), {1271, 0, 0, 0}, QStringLiteral("@n-12.2")));
    l.addBand(BandKind::Detail, QStringLiteral("specialEnd"), {0, 0, 7698, 167})
        .add(text(QStringLiteral("SpecialEnd"), {2885, 0, 2854, 0},
                  QStringLiteral("********** End Special Item Contents **********")));
    l.addBand(BandKind::Detail, QStringLiteral("comments"), {0, 0, 7698, 180})
        .add(sized(wrapping(field(QStringLiteral("DEC:COMMENTS"), {2771, 0, 3084, 170}, QStringLiteral("@s250"))),
                   font(QStringLiteral("Arial"), 11, true)));
    l.addBand(BandKind::Detail, QStringLiteral("blankLine"), {0, 0, 7698, 167});

    // The closing footer, once after the last line.
    // Printed by the run after the last line, so a blank form has none.
    Band& t = l.addBand(BandKind::Detail, QStringLiteral("totals"), {0, 0, 7219, 1990});
    // A fixed place at the bottom edge of the line area, so the totals stand at the same height
    // after one line or twenty.
    t.fixedAt = QPointF(271, 8448);
    t.add(inBox(field(QStringLiteral("INV:Memos"), {375, 52, 5000, 1550}, QStringLiteral("@s1000"),
                      [this] { return QVariant(memo_); })));
    addTotalsColumn(t, invoiceTotalsRows(), footer_);

    // Page footer.
    Band& pf = addPageFooter(l, options_.pageOfPages);
    // Read as the page prints, because prepareDocument sets the text and may clear it again for
    // some titles.
    pf.add(field(QStringLiteral("SER:LABELLINE"), {52, 0, 3600, 0}, QStringLiteral("@s80"),
                 [this] { return QVariant(labelLine_); }));

    // The form under every page: letterhead, title, logos, boxes and headings.
    Band& f = l.addBand(BandKind::Form, QStringLiteral("form"), {479, 615, 7760, 9875});
    // In the reversed layout the letterhead moves 3000 to the right; the boxes and the line grid
    // get the same flag below.
    const double letterX = reversed_ ? 3052 : 52, letterY = reversed_ ? 156 : 146;
    addLetterheadFields(f, letterhead_, letterX, letterY, 0, QStringLiteral("@s50"));
    addTitleAndFrames(f, QStringLiteral("INVOICESTRING"), QStringLiteral("INVOICE"), reversed_,
                      QStringLiteral("SOLD TO"), QStringLiteral("SHIP TO"));
    addLineGrid(f, reversed_);
    // Stands in for the memo box of the totals band, which a blank form does not print: 615 + 7875
    // = 8490, close to the other's 8448 + 52 = 8500. It stays hidden until openDocument finds a
    // plain-paper form with text.
    if (!options_.pageOfPages)
        f.add(hiddenControl(inBox(field(QStringLiteral("GLO:Memos"), {260, 7875, 5396, 1550}, QStringLiteral("@s1000"),
                                        [this] { return QVariant(modes_.memos); }))));
    return l;
}

// Takes off the rules, both address groups, the page caption and the title; the column headings
// and header captions go only when captionsToo is set.
void InvoiceDocumentRun::hideGraphics(Report& r, bool captionsToo)
{
    for (const char* n : Rules)
        r.setHidden(QString::fromLatin1(n), true);
    for (const char* n : {"GROUP1", "GROUP2", "PAGESTRING", "INVOICESTRING"})
        r.setHidden(QString::fromLatin1(n), true);
    if (!captionsToo)
        return;
    for (const char* n : HeaderCaptions)
        r.setHidden(QString::fromLatin1(n), true);
    for (const char* n : Headings)
        r.setHidden(QString::fromLatin1(n), true);
}

void InvoiceDocumentRun::openReport(data::Context& w, Report& r)
{
    // Must come first: it keeps the column state that prepareDocument restores.
    openDocument(w, r);
    // The qualified name calls this class's own preparation even when a derived class overrides
    // it.
    InvoiceDocumentRun::prepareDocument(w, r);
}

void InvoiceDocumentRun::openDocument(data::Context& w, Report& r)
{
    const bool pdf = modes_.pdf;
    const int choice = beginDocument(w);

    // The title is chosen here because prepareDocument returns before its own title step on a
    // blank form. With no customer to ask for another language and no quote, both flags are false.
    // A logo takes the place of the title text.
    if (modes_.blankOnPlainPaper) {
        const TitleChoice t = invoiceTitle(w.SER, invoiceCaptions(w.SER, false), false, true, reversed_, choice);
        if (!t.logo.isEmpty()) {
            r.setImage(t.logo, t.logoFile);
            r.setHidden(t.logo, false);
        } else if (!t.title.isEmpty()) {
            r.setText(u"INVOICESTRING", t.title);
            r.setHidden(u"INVOICESTRING", false);
        }
        for (const char* n : {"ORDERNOSTRING", "REPORTPAGENO", "PAGESTRING"})
            r.setHidden(QString::fromLatin1(n), true);
        if (!modes_.memos.trimmed().isEmpty())
            r.setHidden(u"GLO:Memos", false);
    } else if ((choice == 1 || w.SER.HIDEGRAPHICLINES == 1) && !pdf) {
        // Everything goes first, then the captions come back if HIDEGRAPHICLINES is 1. So print
        // choice 1 alone leaves neither rules nor captions, while the setting removes just the
        // graphics, even together with choice 1. A PDF does not come this way and keeps both.
        hideGraphics(r, true);
        if (w.SER.HIDEGRAPHICLINES == 1) {
            for (const char* n : HeaderCaptions)
                r.setHidden(QString::fromLatin1(n), false);
            for (const char* n : Headings)
                r.setHidden(QString::fromLatin1(n), false);
        }
    }
    if (!w.SER.PRINTSHIPPING)
        r.setHidden(u"GROUP2", true);
    // LINEAMOUNT is not among ColumnControls, so restoreColumns does not bring it back for a later
    // document.
    if (options_.linesFollowHiddenTotals && w.SER.HIDEDISCOUNTSUBTOTALREPORTS)
        r.setHidden(u"LINEAMOUNT", true);
    QStringList columns;
    for (const char* n : ColumnControls)
        columns << QString::fromLatin1(n);
    // Kept only after the hiding above. LINE5, LINE7, LINE10 and LINE11 are both rules and column
    // controls; kept earlier, they would reappear at the first restoreColumns on a form printed
    // without rules.
    keepColumns(r, columns);
}

void InvoiceDocumentRun::prepareDocument(data::Context& w, Report& r)
{
    const bool blank = modes_.blankForm;
    const int choice = printChoice();
    // found_ is tested first, since without a document the invoice and customer buffers hold
    // nothing to go by. followUp reads quote_ again after the run.
    quote_ = found_ && w.INV.Quotes != 0;
    // Held in a member because showFooter needs the same captions for each line.
    captions_ = invoiceCaptions(w.SER, found_ && w.CUS.UseAlternateLanguage != 0);
    labelLine_ = modes_.blankOnPlainPaper ? QString() : files::clip(w.SER.LABELLINE);

    // The caption set.
    const DocumentCaptions& c = captions_;
    const std::pair<const char*, const QString*> set[] = {
        {"ITNOSTRING", &c.itNo},
        {"STOCKNOSTRING", &c.stockNo},
        {"QUANTITYSTRING", &c.quantity},
        {"UNITSTRING", &c.unit},
        {"DESCRIPTIONSTRING", &c.description},
        {"PRICESTRING", &c.price},
        {"AMOUNTSTRING", &c.amount},
        {"DATESTRING", &c.date},
        {"SALESIDSTRING", &c.salesId},
        {"CUSTOMERNOSTRING", &c.customerNo},
        {"INVOICENOSTRING", &c.invoiceNo},
        {"SUBTOTALSTRING", &c.subtotal},
        {"DISCSTRING", &c.disc},
        {"DISCTOTALSTRING", &c.discTotal},
        {"LABORSTRING", &c.labor},
        {"SHIPPINGSTRING", &c.shipping},
        {"STATETAXSTRING", &c.stateTax},
        {"GSTSTRING", &c.gst},
        {"CITYTAXSTRING", &c.cityTax},
        {"TOTALSTRING", &c.total},
        {"PAIDSTRING", &c.paid},
        {"TOTALDUESTRING", &c.totalDue},
    };
    // Sets every caption anew, so nothing of the previous document's language remains. Later steps
    // may overwrite some of them and must stay below this loop.
    for (const auto& [name, caption] : set)
        r.setText(QString::fromLatin1(name), *caption);
    r.control(u"GROUP1").text = c.group1;
    r.control(u"GROUP2").text = c.group2;

    // The columns this caption set leaves, from the report opening's state.
    restoreColumns(r);
    // The plan's changes are made on the restored state, not on the last document's. In a batch, a
    // column dropped for one invoice is therefore there again for the next, if its captions call
    // for it.
    columns_ = columnPlan(c);
    for (const QString& n : columns_.hidden)
        r.setHidden(n, true);
    // The plan gives only the x; the height is the same for all. In the form band that is 615 +
    // 2760 = 3375, just above the first line at 3560, so a control from another row must not be
    // listed as moved.
    for (const auto& [n, x] : columns_.moved)
        r.moveTo(n, {x, 2760});
    // The item column variant wins when both flags are set.
    if (columns_.stockInItemColumn) {
        r.setHidden(u"DEC:StockNo", true);
        r.setHidden(u"ITEMSTOCKNO", false);
    } else if (columns_.wideStock) {
        r.setHidden(u"DEC:StockNo", true);
        r.setHidden(u"WIDESTOCKNO", false);
    }
    // Tested apart from the choice above: the special lines have no item column variant, so they
    // turn wide even when the detail line shows its stock number in the item column.
    if (columns_.wideStock) {
        r.setHidden(u"SPE:STOCKNO1", true);
        r.setHidden(u"SPE:STOCKNO1WIDE", false);
    }
    // Detail and special lines change together, which keeps their descriptions under one heading.
    if (columns_.wideDescription) {
        for (const char* n : {"DEC:DESCRIPTION", "SPE:DESCRIPTION"})
            r.setHidden(QString::fromLatin1(n), true);
        for (const char* n : {"WIDEDESCRIPTION", "SPE:DESCRIPTIONWIDE"})
            r.setHidden(QString::fromLatin1(n), false);
    }
    // Everything below reads the invoice, its customer and its currency. A blank form, or a run
    // whose document was not found, stops here with captions and columns in place.
    if (blank || !found_) {
        r.setPicture(u"INV:Date", QStringLiteral("0"));
        return;
    }

    // The invoice's own pictures and memo.
    pics_ = invoicePictures(w.SET, w.INV, options_.keepCompanyPosition, fallback_, dateName());
    // The company's own pictures, or the global ones if it has none. They are kept apart from
    // pics_, which also takes the invoice into account, and the memo is given both.
    companyPics_ = DocumentPictures{fillin::moneyPictures(w.SET).value_or(fallback_), dateName()};
    std::vector<data::Finance> payments;
    // Payments are read only when the settings show them; otherwise the memo gets an empty list.
    // The loop ends at the first status that is not Ok.
    if (w.SER.DISPLAYPAYMENT) {
        files::View fin(w.connection(), data::Finance::table(), &data::Finance::InvoiceNo_Key.get());
        fin.setRange({files::Value(std::int64_t(w.INV.InvoiceNo))});
        fin.toStart();
        data::Finance row;
        while (fin.next(row) == files::Status::Ok)
            payments.push_back(row);
    }
    // Needs both sets of pictures and the payments, so it cannot move up.
    memo_ = invoiceMemo(w.INV, w.SER, payments, pics_, companyPics_);
    if (!dateName().isEmpty())
        r.setPicture(u"INV:Date", dateName());
    r.setPicture(u"DEC:QUANTITY", pics_.quantity());
    r.setPicture(u"SPE:AMOUNT", pics_.quantity());
    r.setPicture(u"DEC:PRICE", pics_.price());
    r.setPicture(u"LINEAMOUNT", pics_.amount());
    r.setPicture(u"SUBTOTAL", options_.pageOfPages ? pics_.amountOrBlank() : pics_.amount());
    for (const char* n : {"DISC", "DISCTOTAL", "TAX", "GST", "CITYTAX", "LABOR", "SHIPPING", "COD", "TOTAL", "PAID"})
        r.setPicture(QString::fromLatin1(n), pics_.amountOrBlank());
    r.setPicture(u"TOTALDUE", pics_.due());

    // Built before the tax captions, which take the customer's tax number from this block.
    soldTo_ = fillin::customerBlock(w.CUS, w.SER, w.SET, false);
    emailAddress_ = files::clip(soldTo_.emailAddress);
    shipTo_ = invoiceShipTo(w.INV, w.SER, w.SET);

    const TaxCaptions tax = taxCaptions(w.SER, w.SET, w.CUS, soldTo_.taxNo.qstr());
    customerTaxNo_ = tax.customerTaxNo;
    showHeaderCaptions(r, w.INV, c, tax);

    // Hides the columns only. fillLine tests the same setting and then leaves the currency rate
    // out of its figures.
    if (w.SER.HIDEINVOICECOSTEXTENSIONS)
        for (const char* n : {"DEC:PRICE", "LINEAMOUNT"})
            r.setHidden(QString::fromLatin1(n), true);

    // Unlike on a blank form, a logo and a title text can both appear here.
    const TitleChoice t = invoiceTitle(w.SER, c, quote_, false, reversed_, choice);
    if (!t.logo.isEmpty()) {
        r.setImage(t.logo, t.logoFile);
        r.setHidden(t.logo, false);
    }
    if (!t.title.isEmpty())
        r.setText(u"INVOICESTRING", t.title);
    // Set either way, because the control keeps its state from one document to the next and a
    // title hidden once would stay hidden.
    r.setHidden(u"INVOICESTRING", t.title.isEmpty());
    // Replaces the number caption set by the loop above, so it has to come after it.
    if (choice == 0)
        r.setText(u"INVOICENOSTRING", t.numberCaption);
    if (t.clearLabelLine)
        labelLine_.clear();
}

// Works out the figures that the detail band's fields read. It adds to subtotal_, so it must run
// exactly once for each printed line; a second call would count the line twice.
void InvoiceDocumentRun::fillLine(data::Context& w, Report& r)
{
    const data::Invoice& inv = w.INV;
    data::Description& dec = w.DEC;
    description_ = lineDescription(dec, w.SER, pics_.date);
    double price = dec.PRICE, amount = dec.AMOUNT;
    // At a rate of 1.5 and a discount of 10, a price of 20 becomes 30 and then 27, and "10%
    // Discount" goes under the description. The amount is only converted here; its discount comes
    // off below. With the cost extensions hidden, both stay in the record's own currency.
    if (!w.SER.HIDEINVOICECOSTEXTENSIONS) {
        price *= inv.CURRENCYRATE;
        amount *= inv.CURRENCYRATE;
        if (dec.LINEITEMDISCOUNT != 0 && w.SER.DISPLAYCUSTOMERDISCOUNT) {
            price -= dec.LINEITEMDISCOUNT / 100.0 * price;
            description_ += "\r\n" + picture::plainText(dec.LINEITEMDISCOUNT) + "% Discount";
        }
    }
    const bool australia = fillin::taxSystem(w.SET.DisplayTaxType.str()) == fillin::TaxSystem::Australia;
    // An amount of 200 with a discount amount of 20 at a rate of 1.5 gives 300 - 30 = 270. With
    // cost extensions hidden the amount was not converted, so the factor is 1 and the result 200 -
    // 20 = 180. Under the Australian tax system the discount is not taken off here and the 300
    // stands.
    double lineAmount = !australia && dec.LINEITEMDISCOUNT != 0
                            ? amount - dec.DISCOUNTAMOUNT * (w.SER.HIDEINVOICECOSTEXTENSIONS ? 1.0 : inv.CURRENCYRATE)
                            : amount;
    price_ = price;
    amount_ = lineAmount;
    // Each line goes through cents() before it is added, while amount_ keeps the unrounded value
    // and leaves the rest to the field's picture.
    subtotal_ += picture::cents(lineAmount);
    const bool backOrdered = dec.AMOUNTBACKORDERED != 0 && w.SER.DISPLAYBACKORDER;
    backOrder_ = backOrdered ? "On Backorder: " + picture::plainText(dec.AMOUNTBACKORDERED) : QString();
    // Set for each line in both directions, or the note would stay on for the lines after a
    // back-ordered one.
    r.setHidden(u"BACKORDERSTRING", !backOrdered);
}

// Works from the subtotal reached so far. It is called for each line because the totals band is
// printed elsewhere, after the last one; the final call leaves the complete figures in place.
void InvoiceDocumentRun::showFooter(Report& r)
{
    footer_ = invoiceFooter(work().INV, work().SER, work().SET, captions_, pics_, subtotal_);
    showTotals(r, invoiceTotalsRows(), footer_);
}

void InvoiceDocumentRun::printRecord(data::Context& w, Report& r)
{
    printLine(w, r);
}

void InvoiceDocumentRun::printLine(data::Context& w, Report& r)
{
    // Comes before showFooter, which needs this line in the subtotal, and before the print, which
    // reads the members it sets.
    fillLine(w, r);
    showFooter(r);
    r.print(u"detail");
    // The start and end captions print even when no part is on file. The parts are read straight
    // into the worker's SPE buffer, since the fields of the special band take their values from
    // there.
    if (w.DEC.LISTSPECIALITEM) {
        r.print(u"specialStart");
        const QString stock = files::clip(w.DEC.StockNo);
        files::View parts(w.connection(), data::Special::table(), &data::Special::StockNo_Key.get());
        parts.setRange({files::Value(stock.toStdString())});
        parts.toStart();
        // The range alone does not decide: a record whose clipped stock number is not exactly the
        // line's is read but not printed.
        while (parts.next(w.SPE) == files::Status::Ok)
            if (files::clip(w.SPE.StockNo) == stock)
                r.print(u"special");
        r.print(u"specialEnd");
    }
    // Clipped first, so a comment of nothing but blanks takes no space on the page.
    if (!files::clip(w.DEC.COMMENTS).isEmpty())
        r.print(u"comments");
    if (w.SER.ADDBLANKITEMLINE)
        r.print(u"blankLine");
}

// Ignores whether the output completed. The settings come from ser_, the copy taken as the view
// opened, and quote_ from the last document prepared.
void InvoiceDocumentRun::followUp(bool)
{
    runFollowUps(*this, namingDocument(invoiceFollowUps(ser_, {quote_, modes_.pdf, modes_.batch, reversed_}),
                                       QStringLiteral("InvoiceNo"), modes_.number));
}

// The reversed flag picks the procedure name and the mirrored layout, and also turns on
// keepCompanyPosition for the money pictures. The modes are read before the run is built, as
// reading them consumes some launch globals.
QWidget* InvoiceDocumentRun::start(platform::ThreadContext& base, const platform::Parameters& p, bool reversed)
{
    data::Context& ctx = data::dataContext(base);
    Options o;
    o.keepCompanyPosition = reversed;
    const rules::DocumentKind& k = rules::invoiceKind();
    return (new InvoiceDocumentRun(ctx, QString::fromLatin1(reversed ? k.printReversed : k.print), reversed, o,
                                   documentModes(ctx, p, invoiceSource())))
        ->begin();
}

// Declared here because registration needs its address.
QWidget* startInvoiceReceipt(platform::ThreadContext& ctx, const platform::Parameters& p);

void registerInvoiceDocuments(runtime::Runtime& rt)
{
    // The starters are told apart by position: the single invoice, the tagged ones, then the
    // receipt.
    registerDocumentKind(rt, invoiceSource(), {&InvoiceDocumentRun::start, &startTaggedInvoices, &startInvoiceReceipt});
}

} // namespace reports
