/*
 * Prints packing sheets without prices, for one invoice or for a set of tagged ones, in a normal
 * and a mirrored layout. The entry points at the end create a PickListRun, whose two flags choose
 * between the four variants. keyRanges() fixes the tagged set, readNext() walks its invoices line
 * by line, and printRecord() notices when the invoice number changes, closes the old invoice and
 * prepares the next. The layout's sources read the run's members and not the live records, so
 * those members have to be filled before a band is printed. Afterwards the run offers the labels
 * that the settings ask for.
 */
#include "reports/invoices/PickList.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/FieldBinding.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/invoices/InvoiceDocuments.h"
#include "shared/routine/Routine.h"

#include <algorithm>

namespace reports {

namespace {

using namespace reportkit;

// Matched by index with the caption and position pairs in layout(), whose loop counts to 6: an
// entry added or moved here needs the same change there. openReport() uses the names to hide the
// headings.
const char* const Headings[] = {"ITNOSTRING", "STOCKNOSTRING",  "QUANTITYSTRING",
                                "UNITSTRING", "LOCATIONSTRING", "DESCRIPTIONSTRING"};
// Every box and rule of the form but the short rule LINE9.
const char* const Rules[] = {"BOX4", "BOX5", "BOX6", "LINE5", "LINE6", "LINE7", "LINE8", "LINE10", "LINE11"};
// Hidden together with the rules in openReport(), and shown again there when HIDEGRAPHICLINES is
// 1.
const char* const HeaderCaptions[] = {"DATESTRING", "INVOICENOSTRING", "CUSTOMERNOSTRING", "ORDERNOSTRING",
                                      "SALESIDSTRING"};

// The tagged and reversed flags choose one of four names. The constructor passes the result on as
// the run's procedure, which the normal layout also takes as its title.
QString procedureName(const PickListKind& k)
{
    if (k.tagged)
        return k.reversed ? QStringLiteral("Prn:InvoicePickListTaggedReverse")
                          : QStringLiteral("Prn:InvoicePickListTagged");
    return k.reversed ? QStringLiteral("Prn:InvoicePickListReverse") : QStringLiteral("Prn:InvoicePickList");
}

// One pick list, or the pick lists of the tagged invoices, each of those on
// pages of its own with its own page numbers and count.
class PickListRun : public ReportProcedure {
public:
    // Parameters and globals are read once, here, so a later change of GLO:InvoiceNo does not move
    // a run already created. A parameter "InvoiceNo" wins over the global whenever it is present,
    // and only "FollowUp" 1 switches the labels off.
    PickListRun(data::Context& ctx, const platform::Parameters& p, PickListKind kind)
        : ReportProcedure(ctx, procedureName(kind)), kind_(kind)
    {
        const data::Globals& g = data::GLO();
        const QString invoiceNo = QStringLiteral("InvoiceNo");
        invoiceNo_ = p.contains(invoiceNo) ? p.value(invoiceNo).toInt() : g.InvoiceNo;
        labels_ = p.value(QStringLiteral("FollowUp")).toInt() != 1;
        quantityPicture_ = g.CurrencyName2.qstr().trimmed();
    }

protected:
    QString progressTitle() const override
    {
        return kind_.tagged ? QStringLiteral("Printing Invoice Pick Lists")
                            : QStringLiteral("Printing Invoice Pick List");
    }
    QString primaryName() const override
    {
        return kind_.tagged ? QStringLiteral("TagFile_") : QStringLiteral("Invoice");
    }
    // A missing invoice still gives its page; a tagged run without invoices has nothing.
    bool spacerAlways() const override { return false; }
    QStringList pageNumberControls() const override
    {
        return {QStringLiteral("PAGESTRING"), QStringLiteral("REPORTPAGENO"), QStringLiteral("OFSTRING"),
                QStringLiteral("PVPGOFPGSTR")};
    }

    Layout layout() override;

    std::vector<files::FileManager*> files(data::Context& w) override
    {
        std::vector<files::FileManager*> f = {&w.Access.Customer, &w.Access.Description, &w.Access.Invoice,
                                              &w.Access.SetRep, &w.Access.SetUp};
        if (kind_.tagged)
            f.push_back(&w.Access.TagFile_);
        return f;
    }
    // The tag set is taken once, here, as the run starts.
    std::vector<KeyRange> keyRanges(data::Context& w) override
    {
        // readNext() walks the same tags_ that the ranges are built from, so an invoice tagged
        // after this point enters neither.
        if (!kind_.tagged)
            return invoiceLineRanges({invoiceNo_});
        tags_ = taggedInvoiceNumbers(w);
        return invoiceLineRanges(tags_);
    }
    bool openView(data::Context& w, QString*) override
    {
        // Before the first row: a run cancelled before it reads any still
        // offers the labels its settings ask for.
        ser_ = w.SER;
        return true;
    }
    Read readNext(data::Context& w, QString* error) override;
    void openReport(data::Context& w, Report& r) override;
    void printRecord(data::Context& w, Report& r) override;
    void afterRecords(data::Context&, Report& r) override
    {
        // printRecord() prints a memo only when another invoice begins, so the last invoice's memo
        // is still due here. Without a printed line open_ is false and no memo appears.
        if (open_)
            r.print(u"memo");
    }
    void closeView(data::Context&) override { lines_.stop(); }
    void after(int) override
    {
        // Whatever the outcome, as the labels are the operator's to print.
        if (labels_)
            runFollowUps(*this, pickListLabels(ser_, kind_));
    }

private:
    bool loadInvoice(data::Context& w, std::int32_t invoiceNo);
    void applyCaptions(const data::SetRep& ser, bool alternate, Report& r);
    void prepareInvoice(data::Context& w, Report& r);

    const PickListKind kind_;
    std::int32_t invoiceNo_ = 0;
    bool labels_ = true;
    // Trimmed GLO:CurrencyName2, used as the picture of the quantity; when empty the quantity
    // keeps the layout's @n-12.2.
    QString quantityPicture_;

    // Worker: the run's state and the invoice as prepared, which the layout's
    // sources read (copies, so a page begun late still shows its own invoice).
    bool started_ = false, linesOpen_ = false, anyRow_ = false;
    // The tagged invoice numbers, with nextTag_ as the index of the next one to load; both stay
    // unused in a run of one invoice.
    std::vector<std::int32_t> tags_;
    size_t nextTag_ = 0;
    InvoiceLineReader lines_;
    // Turns true with the first printed line and stays so; from then on current_ holds the number
    // of the invoice whose pages are being printed.
    bool open_ = false;
    std::int32_t current_ = 0;
    // Copied in openView() for after(), which is handed no data context.
    data::SetRep ser_;
    data::Invoice inv_;
    data::Customer cus_;
    Letterhead letterhead_;
    fillin::CustomerBlock soldTo_;
    ShipTo shipTo_;
    DocumentCaptions captions_;
    QString memo_, customerTaxNo_, description_, backOrder_;
};

// Builds the page for both letterheads; the flag moves the top blocks and leaves the item table
// where it is. Controls made with hiddenControl() stay invisible until openReport() or
// printRecord() shows them.
Layout PickListRun::layout()
{
    const bool rev = kind_.reversed;
    Layout l;
    // The mirrored layout carries the job name of its own.
    l.title = rev ? QStringLiteral("InvoicePickList") : procedure();
    l.paper = paper::Letter;
    l.font = font(QStringLiteral("Arial"), 9, true);
    // 8590 - 3575 leaves 5015 for the items. At 167 a line that is 30 items of one line each, or
    // 15 when a blank line follows each; wrapped descriptions and back orders lower the number.
    l.detailArea = QRectF(479, 3575, 7698, 8590 - 3575);

    // Page header: the invoice's header, sold-to and ship-to blocks.
    Band& h = l.addBand(BandKind::PageHeader, QStringLiteral("header"), {479, 615, 7479, 2729});
    // The held copies, so a page begun late still shows its own invoice.
    addInvoiceHeaderFields(h, {.date = [this] { return dateValue(inv_.Date); },
                               .customerNo = [this] { return QVariant(files::clip(cus_.CustomerNo)); },
                               .salesmanNo = [this] { return QVariant(files::clip(inv_.SalesmanNo)); },
                               .customerTaxNo = [this] { return QVariant(customerTaxNo_); },
                               .gstNumber = [this] { return QVariant(files::clip(work().SET.GSTNUMBER)); },
                               .abNumber = [this] { return QVariant(files::clip(work().SET.ABNUMBER)); },
                               .poNumber = [this] { return QVariant(files::clip(inv_.POnumber)); },
                               .invoiceNo = [this] { return QVariant(double(inv_.InvoiceNo)); }});
    addAddressFields(h, soldTo_, shipTo_);

    // The line: no price, no amount.
    Band& d = l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 7698, 167});
    d.add(field(QStringLiteral("DEC:ItemNo"), {52, 0, 250, 0}, QStringLiteral("@n3")));
    d.add(wrapping(field(QStringLiteral("DEC:StockNo"), {313, 0, 1135, 140}, QStringLiteral("@s20"))));
    d.add(field(QStringLiteral("DEC:QUANTITY"), {1563, 0, 760, 0}, QStringLiteral("@n-12.2")));
    d.add(field(QStringLiteral("DEC:PACKAGESIZE"), {2385, 0, 760, 0}, QStringLiteral("@s10")));
    d.add(field(QStringLiteral("DEC:LOCATION"), {3188, 0, 792, 0}, QStringLiteral("@s10")));
    // Shows the text composed by printRecord() and not the record's own field, so that the serial
    // number can follow the description.
    d.add(wrapping(field(QStringLiteral("DEC:DESCRIPTION"), {4156, 0, 3100, 140}, QStringLiteral("@s500"),
                         [this] { return QVariant(description_); })));
    // Under the quantity; the line grows to hold it.
    d.add(hiddenControl(wrapping(field(QStringLiteral("BACKORDERSTRING"), {1573, 146, 1000, 0}, QStringLiteral("@s20"),
                                       [this] { return QVariant(backOrder_); }))));
    // An empty band as high as a one-line item. printRecord() prints it for spacing, twice after
    // an item when the normal tagged layout meets ADDBLANKITEMLINE.
    l.addBand(BandKind::Detail, QStringLiteral("blankLine"), {0, 0, 7698, 167});

    // The invoice's closing footer, in the memo box of its last page.
    Band& m = l.addBand(BandKind::Detail, QStringLiteral("memo"), {0, 0, 7427, 1400});
    // Below the end of the detail area at 8590, so the memo takes no room from the items. From
    // 8640 it reaches 10040, inside BOX5, which spans 8605 to 10063 on the page.
    m.fixedAt = QPointF(479, 8640);
    // The band is printed for every invoice that has lines, but the text in it shows only when
    // openReport() finds ADDMEMOPICKLIST set.
    m.add(hiddenControl(inBox(field(QStringLiteral("INV:Memos"), {375, 60, 5000, 1300}, QStringLiteral("@s1000"),
                                    [this] { return QVariant(memo_); }))));

    // Page footer: "Page n of m", m filled in once the invoice's pages are done.
    l.addBand(BandKind::PageFooter, QStringLiteral("pageFooter"), {479, 10063, 7479, 200})
        .add(text(QStringLiteral("PAGESTRING"), {3385, 0, 0, 0}, QStringLiteral("Page")))
        .add(pageNumber(QStringLiteral("REPORTPAGENO"), {3719, 0, 0, 0},
                        rev ? QStringLiteral("@n2") : QStringLiteral("@n3")))
        .add(text(QStringLiteral("OFSTRING"), {3948, 0, 0, 0}, QStringLiteral("of")))
        .add(text(QStringLiteral("PVPGOFPGSTR"), {4135, 0, 0, 0}, PageTotalMark));

    // The form under every page.
    Band& f = l.addBand(BandKind::Form, QStringLiteral("form"), {479, 615, 7760, 9865});
    // The letterhead and the title change sides. Normally the letterhead starts at 52 and the
    // title is right-aligned, ending at 5063 + 2396 = 7459; mirrored, the title starts at 52 and
    // the letterhead at 3042.
    const double letterX = rev ? 3042 : 52, letterY = rev ? 156 : 146;
    addLetterheadFields(f, letterhead_, letterX, letterY, rev ? 4427.0 : 0.0, QStringLiteral("@s40"));
    Control title = sized(text(QStringLiteral("PACKINGLISTSTRING"), {rev ? 52.0 : 5063.0, rev ? 21.0 : 0.0, 2396, 323},
                               QStringLiteral("PACKING LIST")),
                          font(QStringLiteral("Arial"), 14, true));
    title.align = rev ? Qt::AlignLeft : Qt::AlignRight;
    f.add(hiddenControl(title));
    // The logos all start hidden, and openReport() shows the one that invoiceTitle() names. The
    // mirrored layout has no IMAGE2, so that call has to be told which layout is in use.
    if (rev) {
        f.add(hiddenControl(image(QStringLiteral("IMAGE1"), {52, 21, 802, 802})));
        f.add(hiddenControl(image(QStringLiteral("IMAGE3"), {52, 21, 2885, 802})));
    } else {
        f.add(hiddenControl(image(QStringLiteral("IMAGE1"), {6656, 0, 802, 802})));
        // The tall logo ends above the invoice number's line, which it would cover.
        f.add(hiddenControl(image(QStringLiteral("IMAGE2"), {6656, 0, 802, 1050})));
        f.add(hiddenControl(image(QStringLiteral("IMAGE3"), {4573, 0, 2885, 802})));
    }
    Control g1 = box(QStringLiteral("GROUP1"), {52, 1531, 3677, 1146});
    g1.text = QStringLiteral("SOLD TO");
    Control g2 = box(QStringLiteral("GROUP2"), {3792, 1531, 3677, 1146});
    g2.text = QStringLiteral("SHIP TO");
    f.add(g1).add(g2);
    const std::pair<const char*, double> headings[] = {{"It #", 83},   {"Stock #", 292},   {"Quantity", 1500},
                                                       {"Unit", 2375}, {"Location", 3167}, {"Description", 4833}};
    for (int i = 0; i < 6; ++i)
        f.add(text(QString::fromLatin1(Headings[i]), {headings[i].second, 2750, 0, 0},
                   QString::fromLatin1(headings[i].first)));
    // Form positions count from the form's top at 615, so BOX4 spans 3334 to 8615 on the page and
    // encloses the detail area of 3575 to 8590. LINE6, at 3542, parts the headings from the items.
    // Moving one of these means moving the others.
    f.add(box(QStringLiteral("BOX4"), {42, 2719, 7427, 5281}));
    f.add(line(QStringLiteral("LINE6"), {42, 2927, 7427, 0}));
    // The column rules start at the top of BOX4 and share its height of 5281, so they end on its
    // lower edge; a change of the box's height has to be made here too.
    const std::pair<const char*, double> rules[] = {
        {"LINE7", 281}, {"LINE5", 1479}, {"LINE11", 2354}, {"LINE10", 3156}, {"LINE8", 4000}};
    for (const auto& rule : rules)
        f.add(line(QString::fromLatin1(rule.first), {rule.second, 2719, 0, 5281}));
    // Lies on the left edge of BOX6. It is not in Rules, so it remains when openReport() hides
    // that box.
    f.add(line(QStringLiteral("LINE9"), {6667, 9438, 0, 190}));
    f.add(box(QStringLiteral("BOX5"), {42, 7990, 7425, 1458}));
    f.add(box(QStringLiteral("BOX6"), {6667, 9438, 802, 190}));
    f.add(sized(text(QStringLiteral("PACKINGLISTBOTTOMSTRING"), {292, 9490, 0, 0}, QStringLiteral("PACKING LIST")),
                font(QStringLiteral("Arial"), 12, true)));
    return l;
}

// Starts the line reader only once the invoice has been fetched. linesOpen_ then tells readNext()
// that there are lines to read, and openReport() that there is an invoice to take captions from.
// On false nothing has been started.
bool PickListRun::loadInvoice(data::Context& w, std::int32_t invoiceNo)
{
    if (!fetchInvoiceAndCustomer(w, invoiceNo))
        return false;
    lines_.start(w, invoiceNo);
    linesOpen_ = true;
    return true;
}

// Gives one line per call and moves through the invoices by itself. With tags 7, 8 and 9, of which
// 8 no longer exists, it returns the lines of 7, clears the tag of 8, returns the lines of 9 and
// then ends.
ReportProcedure::Read PickListRun::readNext(data::Context& w, QString* error)
{
    if (!started_) {
        started_ = true;
        if (!kind_.tagged && !loadInvoice(w, invoiceNo_))
            return Read::End; // the report opens after the rows: one empty page
    }
    // Loops because an invoice may have no lines or be gone; the next tag is then tried within the
    // same call.
    for (;;) {
        if (linesOpen_) {
            const Read read = lines_.next(w, error);
            if (read != Read::End) {
                // Results other than End go straight back to the caller, but only a real record
                // counts as a row.
                anyRow_ = anyRow_ || read == Read::Record;
                return read;
            }
            linesOpen_ = false;
        }
        if (!kind_.tagged || nextTag_ >= tags_.size())
            break;
        // The index moves on before the load, so an invoice that cannot be loaded is not tried
        // again.
        const std::int32_t no = tags_[nextTag_++];
        // A tag whose invoice is gone has nothing to print.
        if (!loadInvoice(w, no))
            data::CLRTAG_(w, data::InvoiceTags, no);
    }
    // Reached with no row when the set was empty, or when its invoices were gone or without lines.
    // A run of one invoice skips this and still gives its page.
    if (kind_.tagged && !anyRow_)
        nothingToPrint();
    return Read::End;
}

// Runs again for each invoice, as the customers of a tagged run may differ in language. Every
// caption it governs is set on each call, so nothing of the previous language stays. The set is
// kept in captions_ because showHeaderCaptions() needs it later.
void PickListRun::applyCaptions(const data::SetRep& ser, bool alternate, Report& r)
{
    captions_ = invoiceCaptions(ser, alternate);
    const DocumentCaptions& c = captions_;
    const std::pair<const char*, QString> set[] = {
        {"ITNOSTRING", c.itNo},
        {"STOCKNOSTRING", c.stockNo},
        {"QUANTITYSTRING", c.quantity},
        {"UNITSTRING", c.unit},
        {"LOCATIONSTRING", files::clip(alternate ? ser.LOCATIONSTRING1 : ser.LOCATIONSTRING)},
        {"DESCRIPTIONSTRING", c.description},
        {"PACKINGLISTSTRING", files::clip(alternate ? ser.PACKINGLISTSTRING1 : ser.PACKINGLISTSTRING)},
    };
    for (const auto& [name, caption] : set)
        r.setText(QString::fromLatin1(name), caption);
    r.control(u"GROUP1").text = c.group1;
    r.control(u"GROUP2").text = c.group2;
}

// Applies what holds for the whole run: letterhead, hidden controls, logo or title, and pictures.
// Whatever depends on the customer is left to prepareInvoice().
void PickListRun::openReport(data::Context& w, Report& r)
{
    const data::SetRep& ser = w.SER;
    const int choice = printChoice();
    letterhead_ = documentLetterhead(w.SET, ser, choice);
    // Everything is hidden first and some of it brought back below, so the order matters. Print
    // choice 1 alone leaves the header captions hidden; HIDEGRAPHICLINES 1 shows them again, even
    // together with choice 1.
    if (choice == 1 || ser.HIDEGRAPHICLINES == 1) {
        for (const char* n : Rules)
            r.setHidden(QString::fromLatin1(n), true);
        for (const char* n : Headings)
            // The tagged runs keep the quantity's heading.
            if (!(kind_.tagged && QLatin1String(n) == QLatin1String("QUANTITYSTRING")))
                r.setHidden(QString::fromLatin1(n), true);
        for (const char* n : HeaderCaptions)
            r.setHidden(QString::fromLatin1(n), true);
        for (const char* n : {"GROUP1", "GROUP2", "PAGESTRING", "OFSTRING"})
            r.setHidden(QString::fromLatin1(n), true);
        if (ser.HIDEGRAPHICLINES == 1) {
            for (const char* n : HeaderCaptions)
                r.setHidden(QString::fromLatin1(n), false);
            // Not "Page" alone where the page numbers are not shown.
            if (ser.PageNoDisplay != 0)
                r.setHidden(u"PAGESTRING", false);
        }
    }
    if (!ser.PRINTSHIPPING)
        r.setHidden(u"GROUP2", true);

    // Logo or title; the number caption and the bottom title keep the base text.
    const QString packing = files::clip(ser.PACKINGLISTSTRING);
    // Hands the packing list's title to invoiceTitle() in the place of an invoice's title, so the
    // choice between logo and title is made for this document.
    DocumentCaptions named;
    named.invoiceTitle = packing;
    const TitleChoice t = invoiceTitle(ser, named, false, false, kind_.reversed, 0);
    if (!t.logo.isEmpty()) {
        r.setImage(t.logo, t.logoFile);
        r.setHidden(t.logo, false);
    }
    // Only makes the title visible; its text comes from applyCaptions(), in the customer's
    // language.
    if (!t.title.isEmpty())
        r.setHidden(u"PACKINGLISTSTRING", false);
    r.setText(u"PACKINGLISTBOTTOMSTRING", packing);
    // A title of "Pick List" gives the number caption "Pick List #:".
    r.setText(u"INVOICENOSTRING", packing + " #:");

    if (ser.ADDMEMOPICKLIST)
        r.setHidden(u"INV:Memos", false);
    if (!dateName().isEmpty())
        r.setPicture(u"INV:Date", dateName());
    if (!quantityPicture_.isEmpty())
        r.setPicture(u"DEC:QUANTITY", quantityPicture_);
    // A missing invoice's page: the base captions and an empty header.
    if (!linesOpen_)
        applyCaptions(ser, false, r);
}

// Fills the members that the layout's sources read for one invoice. The order counts:
// applyCaptions() sets captions_ for showHeaderCaptions(), and soldTo_ must be ready before its
// tax number goes to taxCaptions().
void PickListRun::prepareInvoice(data::Context& w, Report& r)
{
    inv_ = w.INV;
    cus_ = w.CUS;
    applyCaptions(w.SER, w.CUS.UseAlternateLanguage != 0, r);
    memo_ = pickListMemo(w.INV, w.SER);
    soldTo_ = fillin::customerBlock(w.CUS, w.SER, w.SET, false);
    shipTo_ = invoiceShipTo(w.INV, w.SER, w.SET);

    // Each invoice shows its own customer's tax numbers, and none of the last one's.
    const TaxCaptions tax = taxCaptions(w.SER, w.SET, w.CUS, soldTo_.taxNo.qstr());
    customerTaxNo_ = tax.customerTaxNo;
    showHeaderCaptions(r, w.INV, captions_, tax);
}

// Prints one item, and first changes over when its invoice number differs from current_. For lines
// of invoices 7, 7 and 9 the third call prints the memo of 7, ends its page group and prepares 9.
// The memo must go out before prepareInvoice() replaces memo_.
void PickListRun::printRecord(data::Context& w, Report& r)
{
    if (!open_ || w.INV.InvoiceNo != current_) {
        if (open_) {
            // The ended invoice's memo, then its pages get their own count.
            r.print(u"memo");
            r.endPageGroup();
        }
        open_ = true;
        current_ = w.INV.InvoiceNo;
        prepareInvoice(w, r);
    }
    // Both texts must be set before the band is printed, as its sources read these members.
    description_ = pickListDescription(w.DEC);
    backOrder_ = backOrderText(w.DEC, w.SER);
    // Set anew for every line; otherwise a line without a back order would keep the state of the
    // line before it.
    r.setHidden(u"BACKORDERSTRING", backOrder_.isEmpty());
    r.print(u"detail");
    // The normal tagged layout spaces every line.
    if (kind_.tagged && !kind_.reversed)
        r.print(u"blankLine");
    if (w.SER.ADDBLANKITEMLINE)
        r.print(u"blankLine");
}

// Makes the two flags part of the function, so each entry point below names its variant and all of
// them share one body.
template <bool Tagged, bool Reversed>
QWidget* startPickList(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return (new PickListRun(data::dataContext(ctx), p, PickListKind{Tagged, Reversed}))->begin();
}

} // namespace

std::vector<FollowUp> pickListLabels(const data::SetRep& ser, const PickListKind& kind)
{
    // The mirrored invoice asks for them in this order; as for a quote, no pick list.
    FollowUpModes modes;
    modes.quote = true;
    modes.reversed = true;
    std::vector<FollowUp> steps = invoiceFollowUps(ser, modes);
    // Either customer label setting takes the invoice labels out of the mirrored tagged run. The
    // comparison ignores case because procedure names occur in several spellings, such as
    // PRN:INVOICEPICKLIST and Prn:InvoicePickList in this file.
    if (kind.tagged && kind.reversed && (ser.PrintCustomerAddressLabel || ser.PrintCustomerShippingLabel))
        std::erase_if(steps, [](const FollowUp& f) {
            return f.procedure.compare(QStringLiteral("Prn:InvoiceLabel"), Qt::CaseInsensitive) == 0;
        });
    return steps;
}

// Nothing is put between memo and count: "Fragile." with 3 items gives "Fragile.Total Items: 3",
// and an empty memo gives the count alone. Without the setting the memo is returned unclipped.
QString pickListMemo(const data::Invoice& inv, const data::SetRep& ser)
{
    if (!ser.PrintTotalItems)
        return inv.Memos.qstr();
    return files::clip(inv.Memos) + "Total Items: " + QString::number(inv.TOTALITEMS);
}

// "Pump" with serial number A12 becomes "Pump", a line break and "Serial #: A12". An empty serial
// number adds no line, and neither does the exact text "- See Description -".
QString pickListDescription(const data::Description& dec)
{
    QString d = files::clip(dec.DESCRIPTION);
    const QString serial = files::clip(dec.SERIALNO);
    if (!serial.isEmpty() && serial != u"- See Description -")
        d += "\r\nSerial #: " + serial;
    return d;
}

// Only an amount of exactly zero, or the setting being off, gives an empty text, on which
// printRecord() hides the control. A negative amount is printed.
QString backOrderText(const data::Description& dec, const data::SetRep& ser)
{
    if (dec.AMOUNTBACKORDERED == 0 || !ser.DISPLAYBACKORDER)
        return {};
    return "Ordered: " + picture::plainText(dec.AMOUNTBACKORDERED);
}

// Registers the tagged pair as well, so a caller of this function does not need
// registerTaggedPickLists() besides.
void registerPickLists(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("PRN:INVOICEPICKLIST"), Prn::INVOICEPICKLIST);
    rt.registerProcedure(QStringLiteral("Prn:InvoicePickListReverse"), Prn::InvoicePickListReverse);
    registerTaggedPickLists(rt);
}

void registerTaggedPickLists(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("PRN:INVOICEPICKLISTTAGGED"), Prn::INVOICEPICKLISTTAGGED);
    rt.registerProcedure(QStringLiteral("Prn:InvoicePickListTaggedReverse"), Prn::InvoicePickListTaggedReverse);
}

} // namespace reports

namespace Prn {

QWidget* INVOICEPICKLIST(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startPickList<false, false>(ctx, p);
}

QWidget* InvoicePickListReverse(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startPickList<false, true>(ctx, p);
}

QWidget* INVOICEPICKLISTTAGGED(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startPickList<true, false>(ctx, p);
}

QWidget* InvoicePickListTaggedReverse(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startPickList<true, true>(ctx, p);
}

} // namespace Prn
