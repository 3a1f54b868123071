/*
 * Prints purchase orders to vendors, either one at a time or as a batch of tagged orders, on top
 * of the shared DocumentRun machinery. layout() places the controls, including hidden alternates,
 * and its value lambdas read members of the run. openReport() then settles what the company
 * settings and launch modes hide, records the column state and calls prepareDocument(), which sets
 * captions, pictures, address blocks and memo for the order in the buffers. For a line,
 * printRecord() converts the figures into those members, refreshes the totals and only then
 * prints. followUp() clears the selection globals and may start the invoice made with the order.
 */
#include "reports/purchasing/PurchaseOrderDocuments.h"

#include "data/tagging/TagTables.h"
#include "reports/documents/DocumentRun.h"
#include "reports/documents/TaggedDocuments.h"
#include "data/Globals.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ReportsLibrary.h"
#include "data/rules/TaxSystem.h"

#include <cmath>

namespace reports {

namespace {

using namespace reportkit;

// One table serves both layout(), which creates the totals controls, and printRecord(), which
// fills them, so control names and footer members cannot drift apart. The number rises from row to
// row, from 31 to 1323, and sets the order down the column.
const std::vector<TotalsRow>& orderTotalsRows()
{
    static const std::vector<TotalsRow> rows = {
        {"SUBTOTALSTRING", "SubTotal:", "SUBTOTALAMOUNT", 31, &DocumentFooter::subtotal},
        {"DISCSTRING", "Disc:", "DISCOUNT", 167, &DocumentFooter::disc},
        {"DISCTOTALSTRING", "Disc Total:", "DISCOUNTSUBTOTAL", 313, &DocumentFooter::discTotal},
        {"SHIPPINGSTRING", "Shipping:", "SHIPPINGAMOUNT", 458, &DocumentFooter::shipping},
        {"STATETAXSTRING", "State Tax:", "TAX", 594, &DocumentFooter::stateTax},
        {"GSTSTRING", "GST:", "GST", 740, &DocumentFooter::gst},
        {"CITYTAXSTRING", "City Tax:", "CITYTAX", 875, &DocumentFooter::cityTax},
        {"TOTALSTRING", "Total:", "TOTALDUE", 1010, &DocumentFooter::total},
        {"PAIDSTRING", "Paid:", "AMOUNTPAID", 1156, &DocumentFooter::paid},
        {"TOTALDUESTRING", "Total Due:", "AMOUNTDUE", 1323, &DocumentFooter::due},
    };
    return rows;
}

// Frames and rules that openReport() hides together when the print choice is 1 or graphic lines
// are turned off.
const char* const Graphics[] = {"GROUP1", "GROUP2", "BOX4",  "BOX5",  "BOX6",  "LINE5", "LINE6",
                                "LINE7",  "LINE8",  "LINE9", "LINE10", "LINE11", "LINE12"};
// Kept apart from the frames because openReport() brings the headings back when only the lines are
// unwanted.
const char* const Headings[] = {"ITNOSTRING",        "PARTNOSTRING", "QUANTITYSTRING", "UNITSTRING",
                                "DESCRIPTIONSTRING", "PRICESTRING",  "AMOUNTSTRING"};

// Ties the shared column plan to this document's control names; the names here must match controls
// that exist in the layout, such as LINE10 and PARTNOSTRING.
LineColumns orderColumns()
{
    LineColumns n;
    n.prefix = QStringLiteral("PUD");
    n.unit = QStringLiteral("PACKAGESIZEORDER");
    n.secondHeading = QStringLiteral("PARTNOSTRING");
    n.itemGoneHeadingX = 177;
    n.bothGoneRule = QStringLiteral("LINE10");
    return n;
}

} // namespace

// One purchase order to its vendor: letterhead, vendor and customer-shipping
// blocks, its lines in its own currency and the closing totals.
class PurchaseOrderDocumentRun : public DocumentRun {
public:
    // Both globals are copied into const members, so followUp() acts on the values of this moment
    // even if the globals change during the print. Only a TestData of 3 asks for the invoice.
    PurchaseOrderDocumentRun(data::Context& ctx, const QString& procedure, bool reversed, DocumentModes modes)
        : DocumentRun(ctx, procedure, purchaseOrderSource(), reversed, std::move(modes)),
          invoiceAfter_(data::GLO().TestData == 3), invoiceNo_(data::GLO().InvoiceNo)
    {
    }

protected:
    Layout layout() override
    {
        Layout l;
        l.title = QStringLiteral("PurchaseOrders");
        l.paper = paper::Letter;
        l.font = font(QStringLiteral("Arial"), 9, true);
        // The height is written as a difference so that the area ends at 8448: 3560 + 4888. The
        // totals band is fixed at that same height, so the two numbers must change together.
        l.detailArea = QRectF(479, 3560, 7698, 8448 - 3560);

        Band& h = l.addBand(BandKind::PageHeader, QStringLiteral("header"), {479, 615, 7479, 2729});
        HeaderNaming names;
        names.prefix = QStringLiteral("PUR");
        names.numberField = QStringLiteral("POrderNo");
        names.numberCaption = QStringLiteral("PURCHASEORDERNOSTRING");
        names.numberText = QStringLiteral("Purchase Order #:");
        names.orderNo = false;
        names.partyCaption = QStringLiteral("ACCOUNTNOSTRING");
        names.partyText = QStringLiteral("Account #:");
        names.partyField = QStringLiteral("PUR:AccountNo");
        names.partyPicture = QStringLiteral("@s20");
        names.secondCaption = QStringLiteral("JOBORDERNOSTRING");
        names.secondText = QStringLiteral("Job Order #:");
        names.secondField = QStringLiteral("JobOrderNo");
        names.secondPicture = QStringLiteral("@s20");
        // The customer tax number is supplied as an empty string, since the document is addressed
        // to a vendor.
        addInvoiceHeaderFields(h, {.customerTaxNo = [] { return QVariant(QString()); }}, names);
        addAddressFields(h, vendor_, shipTo_);

        Band& d = l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 7698, 167});
        d.add(field(QStringLiteral("PUD:ItemNo"), {63, 0, 219, 0}, QStringLiteral("@n3")));
        d.add(wrapping(field(QStringLiteral("PUD:PARTNO"), {302, 0, 927, 140}, QStringLiteral("@s20"))));
        d.add(field(QStringLiteral("PUD:QUANTITY"), {1365, 0, 0, 0}, QStringLiteral("@s12")));
        d.add(field(QStringLiteral("PUD:PACKAGESIZEORDER"), {2115, 0, 0, 0}, QStringLiteral("@s10")));
        // Shared by both description controls, so whichever one the column plan shows prints the
        // same text, discount note included.
        auto description = [this] { return QVariant(description_); };
        d.add(wrapping(
            field(QStringLiteral("PUD:DESCRIPTION"), {2760, 0, 3100, 140}, QStringLiteral("@s500"), description)));
        // Cost and amount come from members rather than from the PUD buffer, because fillLine()
        // applies the discount and the currency rate first.
        d.add(rightAligned(field(QStringLiteral("PUD:COST"), {5896, 0, 740, 0}, QStringLiteral("@n12.2"),
                                 [this] { return QVariant(cost_); })));
        d.add(rightAligned(field(QStringLiteral("PUD:AMOUNT"), {6688, 0, 740, 0}, QStringLiteral("@n13.3"),
                                 [this] { return QVariant(amount_); })));
        // The alternates below start hidden and repeat the part number and description at other
        // positions and widths. The column plan in prepareDocument() is given their names along
        // with the normal ones.
        const QString partNo = QStringLiteral("PUD:PARTNO");
        d.add(hiddenControl(
            wrapping(fieldOf(QStringLiteral("PUD:PARTNO:3"), partNo, {83, 0, 1167, 140}, QStringLiteral("@s20")))));
        d.add(
            hiddenControl(fieldOf(QStringLiteral("PUD:PARTNO:2"), partNo, {333, 0, 1700, 0}, QStringLiteral("@s20"))));
        d.add(hiddenControl(wrapping(
            field(QStringLiteral("PUD:DESCRIPTION:2"), {2104, 0, 3719, 140}, QStringLiteral("@s500"), description))));
        // As high as a detail line, 167, so an order printed with blank lines takes 334 per item
        // and fits about half as many on a page.
        l.addBand(BandKind::Detail, QStringLiteral("blankLine"), {0, 0, 7698, 167});

        Band& t = l.addBand(BandKind::Detail, QStringLiteral("totals"), {0, 0, 7219, 1990});
        // Fixed to the page directly below the detail area, so the totals stand at the same height
        // however few lines the order has.
        t.fixedAt = QPointF(271, 8448);
        t.add(inBox(field(QStringLiteral("PUR:Memos"), {375, 52, 5000, 1550}, QStringLiteral("@s1000"),
                          [this] { return QVariant(memo_); })));
        addTotalsColumn(t, orderTotalsRows(), footer_);

        addPageFooter(l, true);

        Band& f = l.addBand(BandKind::Form, QStringLiteral("form"), {479, 615, 7760, 9875});
        // The mirrored form moves the letterhead across the page, from 52 to 3052; the title,
        // frames and line grid get the same flag and must follow it.
        addLetterheadFields(f, letterhead_, reversed_ ? 3052 : 52, reversed_ ? 156 : 146, 0, QStringLiteral("@s50"));
        addTitleAndFrames(f, QStringLiteral("PURCHASEORDERSTRING"), QStringLiteral("PURCHASE ORDER"), reversed_,
                          QStringLiteral("VENDOR"), QStringLiteral("CUSTOMER SHIPPING"));
        addLineGrid(f, reversed_, {QStringLiteral("PARTNOSTRING"), QStringLiteral("Part #")});
        // Stays hidden unless openReport() finds a memo for a blank form on plain paper.
        f.add(hiddenControl(inBox(field(QStringLiteral("GLO:Memos"), {260, 7875, 5396, 1550}, QStringLiteral("@s1000"),
                                        [this] { return QVariant(modes_.memos); }))));
        return l;
    }

    // The order in the buffers (PUR, VEN): captions, columns, pictures, memo,
    // blocks and title.
    void prepareDocument(data::Context& w, Report& r) override
    {
        const int choice = printChoice();
        // The vendor's language choice counts only when an order was found; otherwise VEN need not
        // hold a vendor that belongs here.
        captions_ = purchaseOrderCaptions(w.SER, found_ && w.VEN.UseAlternateLanguageVendor != 0);
        const DocumentCaptions& c = captions_;
        // The pointers lead into captions_, a member, so they stay valid through the loop. The
        // part number heading takes the stockNo caption and the order number the invoiceNo
        // caption.
        const std::pair<const char*, const QString*> set[] = {
            {"ITNOSTRING", &c.itNo},       {"PARTNOSTRING", &c.stockNo},          {"QUANTITYSTRING", &c.quantity},
            {"UNITSTRING", &c.unit},       {"DESCRIPTIONSTRING", &c.description}, {"PRICESTRING", &c.price},
            {"AMOUNTSTRING", &c.amount},   {"PURCHASEORDERNOSTRING", &c.invoiceNo},
        };
        for (const auto& [name, caption] : set)
            r.setText(QString::fromLatin1(name), *caption);
        r.control(u"GROUP1").text = c.group1;
        r.control(u"GROUP2").text = c.group2;

        // Undoes the previous plan before a new one is applied; without it, a batch would lay each
        // order's column changes over those of the order before.
        restoreColumns(r);
        applyColumnPlan(r, columnPlan(c, orderColumns()),
                        {QStringLiteral("PUD:PARTNO"), QStringLiteral("PUD:PARTNO:3"), QStringLiteral("PUD:PARTNO:2"),
                         QStringLiteral("PUD:DESCRIPTION"), QStringLiteral("PUD:DESCRIPTION:2")});

        // The title, or the logo of a plain-paper order; the tall logo has no place here.
        const QString logoFile = w.SER.NETWORKPATH.qstr().trimmed();
        // The title text is set when there is no logo file or the print choice is not 0. With a
        // file and choice 0, LogoSize 1 shows IMAGE1, 3 shows IMAGE3, and other sizes show neither
        // image.
        if (logoFile.isEmpty() || choice != 0) {
            r.setText(u"PURCHASEORDERSTRING", c.invoiceTitle);
            // openReport() may have hidden the title along with the graphic lines, so it is shown
            // again here; this must run after that hiding.
            if (choice == 0)
                r.setHidden(u"PURCHASEORDERSTRING", false);
        } else if (w.SER.LogoSize == 1 || w.SER.LogoSize == 3) {
            const QString logo = w.SER.LogoSize == 1 ? QStringLiteral("IMAGE1") : QStringLiteral("IMAGE3");
            r.setImage(logo, logoFile);
            r.setHidden(logo, false);
        }

        // With no order to describe, the run stops here: the money pictures, memo, address blocks
        // and tax captions below all read the order's buffers.
        if (modes_.blankForm || !found_) {
            r.setPicture(u"PUR:Date", QStringLiteral("0"));
            r.setHidden(u"JOBORDERNOSTRING", true);
            return;
        }

        // A currency without pictures of its own prints in the company's.
        const fillin::MoneyPictures company = fillin::moneyPictures(w.SET).value_or(globalPictures());
        // Must be set before any line prints, since printRecord() passes pics_ on to the footer as
        // well.
        pics_ = invoicePictures(w.SET, w.PUR, company, dateName());
        if (!dateName().isEmpty())
            r.setPicture(u"PUR:Date", dateName());
        r.setPicture(u"PUD:QUANTITY", pics_.quantity());
        for (const char* n : {"PUD:COST", "PUD:AMOUNT", "SUBTOTALAMOUNT"})
            r.setPicture(QString::fromLatin1(n), pics_.amount());
        // These totals go blank when zero, while the cost, amount and subtotal above still print a
        // zero.
        for (const char* n : {"TOTALDUE", "AMOUNTPAID", "TAX", "GST", "CITYTAX", "DISCOUNT", "DISCOUNTSUBTOTAL"})
            r.setPicture(QString::fromLatin1(n), pics_.amountOrBlank());
        r.setPicture(u"AMOUNTDUE", pics_.due());
        // Shipping keeps this fixed picture whatever the order's currency.
        r.setPicture(u"SHIPPINGAMOUNT", QStringLiteral("@n12.2"));

        // Assigned afresh for each order, so the item total appended below never carries over into
        // the next one.
        memo_ = files::clip(w.PUR.Memos);
        if (w.SER.PrintTotalItems)
            memo_ += "Total Items: " + picture::plainText(double(w.PUR.TOTALITEMS));

        vendor_ = fillin::vendorBlock(w.VEN, w.SER, w.SET);
        emailAddress_ = files::clip(vendor_.emailAddress);
        shipTo_ = invoiceShipTo(w.PUR, w.SER, w.SET);
        // The company's number is captioned as its tax system names it, as the
        // order form does; no customer's texts reach the order.
        static const data::Customer noCustomer = [] {
            data::Customer c;
            data::Customer::table().clear(c);
            return c;
        }();
        TaxCaptions tax = taxCaptions(w.SER, w.SET, noCustomer, QString());
        // The tax system's word replaces the caption only when both are present: an empty caption
        // stays empty, and an empty word leaves the caption as taxCaptions() made it.
        if (const QLatin1String number = rules::taxWords(w.SET.DisplayTaxType.str()).companyNumber;
            !tax.taxNoCaption.isEmpty() && !number.isEmpty())
            tax.taxNoCaption = number;
        showTaxCaptions(r, tax);
        // Caption and value are set both ways, not just hidden, because an earlier order in a
        // batch may have left them hidden.
        const bool job = !files::clip(w.PUR.JobOrderNo).isEmpty();
        r.setHidden(u"JOBORDERNOSTRING", !job);
        r.setHidden(u"PUR:JobOrderNo", !job);
    }
    // The flag is ignored, so these steps are the same however the print ended.
    void followUp(bool) override
    {
        data::Globals& g = data::GLO();
        g.VendorAccountNo = "";
        g.VendorName = "";
        // An e-mail run keeps the number for its e-mail window.
        if (!modes_.pdf)
            g.PurchaseOrderNo = 0;
        // The invoice made with the order prints whatever became of the order's
        // print; with no such order there is no invoice of it (a stale mark).
        // Its launch modes as this run leaves them: it starts once this run has
        // gone, when its starter may have reset them.
        if (invoiceAfter_ && found_) {
            // The invoice number is the one saved at construction, while StartUp, ThreadNo and
            // SendEmail are read now.
            platform::Parameters p;
            p.insert(QStringLiteral("InvoiceNo"), invoiceNo_);
            p.insert(QStringLiteral("StartUp"), int(g.StartUp));
            p.insert(QStringLiteral("ThreadNo"), int(g.ThreadNo));
            p.insert(QStringLiteral("SendEmail"), int(g.SendEmail));
            runFollowUps(
                *this, {{reversed_ ? QStringLiteral("PRN:INVOICEREVERSE") : QStringLiteral("PRN:INVOICE"), {}, 0, p}});
        }
    }
    void openReport(data::Context& w, Report& r) override
    {
        const bool pdf = modes_.pdf;
        // The mirrored twin keeps the print rule in its PDF too.
        const int choice = beginDocument(w, reversed_);

        // Lines are hidden only when the setting is exactly 1, and never in a mirrored PDF, which
        // keeps its frames.
        const bool hideLines = w.SER.HIDEGRAPHICLINES == 1 && !(reversed_ && pdf);
        // This case comes first: a blank form on plain paper loses its page numbering but keeps
        // frames and headings, even if the settings would hide them.
        if (modes_.blankOnPlainPaper) {
            for (const char* n : {"REPORTPAGENO", "PVPGOFPGSTR"})
                r.setHidden(QString::fromLatin1(n), true);
            if (!modes_.memos.trimmed().isEmpty())
                r.setHidden(u"GLO:Memos", false);
        } else if (choice == 1 || hideLines) {
            // Choice 1 alone leaves all of these hidden. With lines turned off, the date, order
            // number and column captions return below, while PAGESTRING and the title stay hidden;
            // prepareDocument() may still show the title.
            for (const char* n : Graphics)
                r.setHidden(QString::fromLatin1(n), true);
            for (const char* n :
                 {"DATESTRING", "PURCHASEORDERNOSTRING", "PAGESTRING", "PURCHASEORDERSTRING", "OFSTRING"})
                r.setHidden(QString::fromLatin1(n), true);
            for (const char* n : Headings)
                r.setHidden(QString::fromLatin1(n), true);
            // Captions without frames.
            if (hideLines) {
                for (const char* n : {"DATESTRING", "PURCHASEORDERNOSTRING", "OFSTRING"})
                    r.setHidden(QString::fromLatin1(n), false);
                for (const char* n : Headings)
                    r.setHidden(QString::fromLatin1(n), false);
            }
        }
        if (!w.SER.PRINTCUSTOMERSHIPPINGADDRESS)
            r.setHidden(u"GROUP2", true);
        // Records the state that restoreColumns() returns to, so it must come before
        // prepareDocument(). A control that the column plan changes belongs in this list, or its
        // change would last into the next order.
        keepColumns(r, {"ITNOSTRING", "PUD:ItemNo", "LINE7", "PARTNOSTRING", "PUD:QUANTITY", "QUANTITYSTRING", "LINE5",
                        "LINE10", "UNITSTRING", "PUD:PACKAGESIZEORDER", "DESCRIPTIONSTRING", "PUD:PARTNO",
                        "PUD:PARTNO:2", "PUD:PARTNO:3", "PUD:DESCRIPTION", "PUD:DESCRIPTION:2"});
        // The qualified name bypasses virtual dispatch, so the override in TaggedOrderRun does not
        // run from here.
        PurchaseOrderDocumentRun::prepareDocument(w, r);
    }
    void printRecord(data::Context& w, Report& r) override
    {
        // Comes first because it adds this line to subtotal_, from which the footer is then worked
        // out. The totals are redone with every line and so are complete only after the last one.
        fillLine(w);
        footer_ = documentFooter(footerFigures(w.PUR), w.SER, w.SET, captions_, pics_, subtotal_);
        // The GST amount stands only beside its caption (the GST, or the US county tax).
        footer_.gst.amountShown = footer_.gst.captionShown;
        showTotals(r, orderTotalsRows(), footer_);
        r.print(u"detail");
        if (w.SER.ADDBLANKITEMLINE)
            r.print(u"blankLine");
    }

    // The line in PUD, converted, with its discount text.
    void fillLine(data::Context& w)
    {
        // For a cost of 20 with a 10 percent discount and a rate of 1.5, cost drops to 18 and
        // prints as 27, and the description gains "10% Discount". A stored amount of 36 prints as
        // 54: it is converted, but the discount is not applied to it here.
        const double rate = w.PUR.CURRENCYRATE;
        const data::PurDescription& pud = w.PUD;
        double cost = pud.COST;
        QString d = files::clip(pud.DESCRIPTION);
        if (pud.LINEITEMDISCOUNT != 0) {
            cost -= pud.LINEITEMDISCOUNT / 100.0 * cost;
            d += "   " + picture::plainText(pud.LINEITEMDISCOUNT) + "% Discount";
        }
        cost_ = cost * rate;
        amount_ = pud.AMOUNT * rate;
        // Cut after the discount text is appended, to the 500 characters that the description
        // pictures allow.
        description_ = d.left(500);
        // Each converted amount passes through picture::cents before it is added, so the subtotal
        // is built from the per-line results rather than from one conversion of the whole sum.
        subtotal_ += picture::cents(amount_);
    }

    // The document the order's new invoice prints on, read as the run starts,
    // and that invoice, handed over with the mark.
    const bool invoiceAfter_;
    const std::int32_t invoiceNo_;

private:
    fillin::VendorBlock vendor_;
    ShipTo shipTo_;
    // Values of the current line only: fillLine() overwrites them, and the layout's lambdas read
    // them when the line prints.
    QString description_;
    double cost_ = 0, amount_ = 0;
};

namespace {

// Runs the single-order document over the tagged orders; layout, captions and line handling are
// inherited, and only the titles, the subtotal picture and the closing step differ.
class TaggedOrderRun : public TaggedDocumentRun<PurchaseOrderDocumentRun> {
public:
    TaggedOrderRun(data::Context& ctx, bool reversed)
        : TaggedDocumentRun(ctx, rules::purchaseOrderKind(), reversed, DocumentModes{})
    {
    }

protected:
    QString progressTitle() const override { return QStringLiteral("Printing Purchase Orders"); }
    reportkit::Layout layout() override
    {
        reportkit::Layout l = TaggedDocumentRun::layout();
        l.title = QStringLiteral("PurchaseOrders Tagged");
        return l;
    }
    // An order whose lines come to nothing leaves its subtotal blank.
    void prepareDocument(data::Context& w, reportkit::Report& r) override
    {
        // The base call must come first, because it chooses pics_ and gives the subtotal its
        // ordinary picture, which is then replaced. Without an order it returns before choosing
        // pictures, hence the check on found_.
        PurchaseOrderDocumentRun::prepareDocument(w, r);
        if (found_)
            r.setPicture(u"SUBTOTALAMOUNT", pics_.amountOrBlank());
    }
    void after(int response) override
    {
        // The base finishes the batch first; the vendor selection is then cleared whatever the
        // response was, so it does not linger for later work.
        TaggedDocumentRun::after(response);
        data::Globals& g = data::GLO();
        g.VendorAccountNo = "";
        g.VendorName = "";
    }
};

QWidget* startTaggedPurchaseOrders(platform::ThreadContext& ctx, bool reversed)
{
    // The pointer is not kept, so this function takes no part in ending the run; the caller gets
    // only the widget that begin() returns.
    return (new TaggedOrderRun(data::dataContext(ctx), reversed))->begin();
}

} // namespace

// Registers the starters for a single order and for the tagged batch under the purchase order
// source; the third entry stays null. Both starters create the same document class, the batch
// through its derived form.
void registerPurchaseOrderDocuments(runtime::Runtime& rt)
{
    registerDocumentKind(rt, purchaseOrderSource(),
                         {&startDocumentRun<PurchaseOrderDocumentRun, purchaseOrderSource>, &startTaggedPurchaseOrders,
                          nullptr});
}

} // namespace reports
