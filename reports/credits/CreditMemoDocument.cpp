/*
 * Prints credit memos as a single document, a tagged batch or a refund receipt, and registers the
 * three starters together. In CreditMemoDocumentRun, layout() places the controls once, with
 * lambdas that read members when a band prints. openReport() hides what the chosen form does not
 * show, prepareDocument() then sets captions, pictures and address blocks for one memo, and
 * printRecord() converts and prints one line at a time while adding up the subtotal. Members must
 * therefore be filled before the band that shows them is printed. The batch reuses all of this and
 * changes a few pictures; the receipt goes its own way through a ReceiptKind.
 */
#include "reports/credits/CreditMemoDocuments.h"

#include "data/tagging/TagTables.h"
#include "reports/documents/DocumentRun.h"
#include "reports/documents/TaggedDocuments.h"
#include "reports/documents/DocumentReceipt.h"
#include "data/Globals.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"

namespace reports {

namespace {

using namespace reportkit;

// One table serves both layout(), which creates the totals controls, and printRecord(), which
// fills them, so the control names cannot drift apart. Each row points to the DocumentFooter
// member that it shows.
const std::vector<TotalsRow>& memoTotalsRows()
{
    static const std::vector<TotalsRow> rows = {
        {"SUBTOTALSTRING", "Subtotal:", "SUBTOTALAMOUNT", 31, &DocumentFooter::subtotal},
        {"DISCSTRING", "Disc:", "DISCOUNT", 167, &DocumentFooter::disc},
        {"DISCTOTALSTRING", "Disc Total:", "DISCOUNTSUBTOTAL", 313, &DocumentFooter::discTotal},
        {"LABORSTRING", "Labor:", "LABOR", 458, &DocumentFooter::labor},
        {"SHIPPINGSTRING", "Shipping:", "SHIPPINGAMOUNT", 594, &DocumentFooter::shipping},
        {"STATETAXSTRING", "Tax:", "TAX", 740, &DocumentFooter::stateTax},
        {"GSTSTRING", "GST:", "GST", 875, &DocumentFooter::gst},
        {"CITYTAXSTRING", "City Tax:", "CITYTAX", 1010, &DocumentFooter::cityTax},
        {"TOTALSTRING", "Total:", "TOTALDUE", 1156, &DocumentFooter::total},
        {"PAIDSTRING", "Paid:", "AMOUNTPAID", 1323, &DocumentFooter::paid},
        {"TOTALCREDITSTRING", "Total Credit:", "AMOUNTDUE", 1469, &DocumentFooter::due},
    };
    return rows;
}

// Frame and column lines that openReport() hides together. LINE5, LINE7, LINE10 and LINE11 are
// also among the controls given to keepColumns(), so a renamed line has to be changed there too.
const char* const Rules[] = {"BOX4",  "BOX5",  "BOX6",   "LINE5",  "LINE6", "LINE7",
                             "LINE8", "LINE9", "LINE10", "LINE11", "LINE12"};
const char* const Headings[] = {"ITNOSTRING",        "STOCKNOSTRING", "QUANTITYSTRING", "UNITSTRING",
                                "DESCRIPTIONSTRING", "PRICESTRING",   "AMOUNTSTRING"};
const char* const HeaderCaptions[] = {"DATESTRING", "CREDITMEMONOSTRING", "CUSTOMERNOSTRING", "SALESIDSTRING",
                                      "CREDITMEMOSTRING", "CREDITMEMOBOTTOMSTRING"};

} // namespace

// One credit memo on the invoice's form: letterhead, "credit to" and
// "returned from" blocks, its lines in its own currency and the closing totals.
class CreditMemoDocumentRun : public DocumentRun {
public:
    CreditMemoDocumentRun(data::Context& ctx, const QString& procedure, bool reversed, DocumentModes modes)
        : DocumentRun(ctx, procedure, creditMemoSource(), reversed, std::move(modes))
    {
    }

protected:
    // Runs without looking at a memo's data. Stock number and description have several controls at
    // different places and widths; the alternatives start hidden, and the column plan in
    // prepareDocument() decides which of them show.
    Layout layout() override
    {
        Layout l;
        l.title = QStringLiteral("CreditMemos");
        l.paper = paper::Letter;
        l.font = font(QStringLiteral("Arial"), 9, true);
        // The area is 4888 high and ends at 8448, exactly where the totals band is fixed, so lines
        // cannot run into the totals. At 167 a line it holds 29 lines of single height.
        l.detailArea = QRectF(479, 3560, 7698, 8448 - 3560);

        Band& h = l.addBand(BandKind::PageHeader, QStringLiteral("header"), {479, 615, 7479, 2729});
        addInvoiceHeaderFields(h, {.customerTaxNo = [this] { return QVariant(customerTaxNo_); }},
                               {QStringLiteral("CRE"), QStringLiteral("CreditMemoNo"),
                                QStringLiteral("CREDITMEMONOSTRING"), QStringLiteral("CreditMemo #:"), false});
        addAddressFields(h, creditTo_, returnedFrom_);

        Band& d = l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 7698, 167});
        d.add(field(QStringLiteral("CRS:ItemNo"), {62, 0, 219, 0}, QStringLiteral("@n3")));
        d.add(wrapping(field(QStringLiteral("CRS:STOCKNO"), {354, 0, 880, 140}, QStringLiteral("@s20"))));
        d.add(field(QStringLiteral("CRS:QUANTITY"), {1292, 0, 0, 0}, QStringLiteral("@s12")));
        d.add(field(QStringLiteral("CRS:PACKAGESIZE"), {2063, 0, 0, 0}, QStringLiteral("@s10")));
        // Shared by both description controls, so whichever the column plan shows prints the same
        // text.
        auto description = [this] { return QVariant(description_); };
        d.add(wrapping(field(QStringLiteral("CRS:DESCRIPTION"), {2771, 0, 3063, 140}, QStringLiteral("@s500"),
                             description)));
        d.add(rightAligned(field(QStringLiteral("CRS:PRICE"), {5896, 0, 740, 0}, QStringLiteral("@n-15.2"),
                                 [this] { return QVariant(price_); })));
        d.add(rightAligned(field(QStringLiteral("CRS:AMOUNT"), {6688, 0, 740, 0}, QStringLiteral("@n12.2"),
                                 [this] { return QVariant(amount_); })));
        const QString stockNo = QStringLiteral("CRS:STOCKNO");
        d.add(hiddenControl(
            fieldOf(QStringLiteral("CRS:STOCKNO:2"), stockNo, {333, 0, 1700, 0}, QStringLiteral("@s20"))));
        d.add(hiddenControl(
            wrapping(fieldOf(QStringLiteral("CRS:STOCKNO:3"), stockNo, {83, 0, 1188, 140}, QStringLiteral("@s20")))));
        d.add(hiddenControl(wrapping(
            field(QStringLiteral("CRS:DESCRIPTION:2"), {2031, 0, 3771, 140}, QStringLiteral("@s500"), description))));
        // An empty band as high as one line, printed after a line when ADDBLANKITEMLINE asks for
        // spacing.
        l.addBand(BandKind::Detail, QStringLiteral("blankLine"), {0, 0, 7698, 167});

        Band& t = l.addBand(BandKind::Detail, QStringLiteral("totals"), {0, 0, 7219, 1990});
        t.fixedAt = QPointF(271, 8448);
        t.add(inBox(field(QStringLiteral("CRE:Memos"), {375, 52, 5000, 1550}, QStringLiteral("@s1000"),
                          [this] { return QVariant(memo_); })));
        addTotalsColumn(t, memoTotalsRows(), footer_);

        addPageFooter(l, true);

        Band& f = l.addBand(BandKind::Form, QStringLiteral("form"), {479, 615, 7760, 9875});
        addLetterheadFields(f, letterhead_, reversed_ ? 3052 : 52, reversed_ ? 156 : 146, 0, QStringLiteral("@s50"));
        addTitleAndFrames(f, QStringLiteral("CREDITMEMOSTRING"), QStringLiteral("CREDIT MEMO"), reversed_,
                          QStringLiteral("CREDIT TO"), QStringLiteral("RETURNED FROM"));
        addLineGrid(f, reversed_);
        // Shows the text passed in with the modes, not the memo's own, which is in the totals
        // band. It stays hidden unless openReport() reveals it for a blank form on plain paper.
        f.add(hiddenControl(inBox(field(QStringLiteral("GLO:Memos"), {260, 7875, 5396, 1550}, QStringLiteral("@s1000"),
                                        [this] { return QVariant(modes_.memos); }))));
        f.add(text(QStringLiteral("CREDITMEMOBOTTOMSTRING"), {reversed_ ? 6540.0 : 6490.0, 9458, 0, 0},
                   QStringLiteral("CREDIT MEMO")));
        return l;
    }

    // The memo in the buffers (CRE, CUS): its caption set and columns, its
    // pictures, memo, blocks and title.
    void prepareDocument(data::Context& w, Report& r) override
    {
        const int choice = printChoice();
        // CUS is consulted only when found_ is set; without it the customer's language choice is
        // not used.
        captions_ = creditMemoCaptions(w.SER, found_ && w.CUS.UseAlternateLanguage != 0);
        const DocumentCaptions& c = captions_;
        // Pairs control names with captions. The credit memo's number takes the caption held in
        // invoiceNo, as the caption set is shared with invoices.
        const std::pair<const char*, const QString*> set[] = {
            {"ITNOSTRING", &c.itNo},           {"STOCKNOSTRING", &c.stockNo},
            {"QUANTITYSTRING", &c.quantity},   {"UNITSTRING", &c.unit},
            {"DESCRIPTIONSTRING", &c.description}, {"PRICESTRING", &c.price},
            {"AMOUNTSTRING", &c.amount},       {"DATESTRING", &c.date},
            {"SALESIDSTRING", &c.salesId},     {"CUSTOMERNOSTRING", &c.customerNo},
            {"CREDITMEMONOSTRING", &c.invoiceNo},
        };
        for (const auto& [name, caption] : set)
            r.setText(QString::fromLatin1(name), *caption);
        r.control(u"GROUP1").text = c.group1;
        r.control(u"GROUP2").text = c.group2;

        // Goes back to the kept columns before applying a plan, because the memo before this one
        // in a batch may have had another plan, and the changes would otherwise add up.
        restoreColumns(r);
        applyColumnPlan(r, columnPlan(c, QStringLiteral("CRS")),
                        {QStringLiteral("CRS:STOCKNO"), QStringLiteral("CRS:STOCKNO:3"),
                         QStringLiteral("CRS:STOCKNO:2"), QStringLiteral("CRS:DESCRIPTION"),
                         QStringLiteral("CRS:DESCRIPTION:2")});

        const TitleChoice t = invoiceTitle(w.SER, c, false, modes_.blankForm, reversed_, choice);
        if (!t.logo.isEmpty()) {
            r.setImage(t.logo, t.logoFile);
            r.setHidden(t.logo, false);
        }
        if (!t.title.isEmpty())
            r.setText(u"CREDITMEMOSTRING", t.title);
        // Set either way for every memo, so a title hidden for one memo of a batch returns for the
        // next that has one.
        r.setHidden(u"CREDITMEMOSTRING", t.title.isEmpty());

        // A blank form or a missing memo has its captions, columns and title by now. The money
        // pictures, memo text and address blocks below need a record, so they are left alone.
        if (modes_.blankForm || !found_) {
            r.setPicture(u"CRE:Date", QStringLiteral("0"));
            return;
        }

        // A currency without pictures of its own prints in the company's.
        const fillin::MoneyPictures company = fillin::moneyPictures(w.SET).value_or(globalPictures());
        // Must be set before the first line prints: printRecord() formats the restocking fee and
        // the footer with it.
        pics_ = invoicePictures(w.SET, w.CRE, company, dateName());
        if (!dateName().isEmpty())
            r.setPicture(u"CRE:Date", dateName());
        r.setPicture(u"CRS:PRICE", reversed_ ? pics_.due() : pics_.price());
        r.setPicture(u"CRS:AMOUNT", pics_.amount());
        r.setPicture(u"SUBTOTALAMOUNT", pics_.amount());
        for (const char* n : {"DISCOUNT", "DISCOUNTSUBTOTAL", "TAX", "GST", "CITYTAX", "LABOR", "SHIPPINGAMOUNT"})
            r.setPicture(QString::fromLatin1(n), pics_.amountOrBlank());
        r.setPicture(u"TOTALDUE", reversed_ ? pics_.due() + QLatin1Char('b') : pics_.amountOrBlank());
        r.setPicture(u"AMOUNTDUE", pics_.due());

        memo_ = files::clip(w.CRE.Memos);
        // The line break is added only after memo text, so without any the item count stands on
        // the first line.
        if (w.SER.PrintTotalItems)
            memo_ += (memo_.isEmpty() ? QString() : QStringLiteral("\r\n")) + "Total Items: " +
                     picture::plainText(double(w.CRE.TOTALITEMS));

        // Comes before the tax captions, which take the tax number out of this block, as the
        // e-mail address is also taken from it.
        creditTo_ = fillin::customerBlock(w.CUS, w.SER, w.SET, false);
        emailAddress_ = files::clip(creditTo_.emailAddress);
        returnedFrom_ = invoiceShipTo(w.CRE, w.SER, w.SET);
        const TaxCaptions tax = taxCaptions(w.SER, w.SET, w.CUS, creditTo_.taxNo.qstr());
        customerTaxNo_ = tax.customerTaxNo;
        showHeaderCaptions(r, files::clip(w.CRE.SalesmanNo), nullptr, c, tax);
        r.setHidden(u"SALESIDSTRING", files::clip(w.CRE.SalesmanNo).isEmpty());
    }
    void followUp(bool completed) override
    {
        // Labels follow a completed print of one memo, never a PDF nor a batch.
        if (completed && !modes_.batch && !modes_.pdf)
            runFollowUps(*this,
                         namingDocument(customerLabelFollowUps(ser_), QStringLiteral("CreditMemoNo"), modes_.number));
    }
    void openReport(data::Context& w, Report& r) override
    {
        const bool pdf = modes_.pdf;
        // Called first, since its result decides below which parts of the form are hidden.
        const int choice = beginDocument(w);

        if (modes_.blankOnPlainPaper) {
            for (const char* n : {"REPORTPAGENO", "PAGESTRING", "OFSTRING", "PVPGOFPGSTR"})
                r.setHidden(QString::fromLatin1(n), true);
            // Text of nothing but blanks counts as none and leaves the box hidden.
            if (!modes_.memos.trimmed().isEmpty())
                r.setHidden(u"GLO:Memos", false);
        } else if ((choice == 1 || w.SER.HIDEGRAPHICLINES == 1) && !pdf) {
            // Everything is hidden first and partly shown again after. With choice 1 and
            // HIDEGRAPHICLINES 0 all captions stay hidden; with HIDEGRAPHICLINES 1 the header
            // captions and six of the seven headings return, while the rules and groups stay
            // hidden. A PDF skips this branch and keeps the full form.
            for (const char* n : Rules)
                r.setHidden(QString::fromLatin1(n), true);
            for (const char* n : {"GROUP1", "GROUP2", "PAGESTRING", "OFSTRING"})
                r.setHidden(QString::fromLatin1(n), true);
            for (const char* n : HeaderCaptions)
                r.setHidden(QString::fromLatin1(n), true);
            for (const char* n : Headings)
                r.setHidden(QString::fromLatin1(n), true);
            // Captions without frames: all but "Unit".
            if (w.SER.HIDEGRAPHICLINES == 1) {
                for (const char* n : HeaderCaptions)
                    r.setHidden(QString::fromLatin1(n), false);
                for (const char* n : Headings)
                    if (QLatin1String(n) != QLatin1String("UNITSTRING"))
                        r.setHidden(QString::fromLatin1(n), false);
            }
        }
        // Only ever hides, so it cannot bring back a group that the branch above has hidden.
        if (!w.SER.PRINTSHIPPING)
            r.setHidden(u"GROUP2", true);
        // Has to follow the hiding above and precede the first column plan: this is the state that
        // restoreColumns() returns to for each memo. A control that a plan can change belongs in
        // this list.
        keepColumns(r, {"ITNOSTRING", "CRS:ItemNo", "LINE7", "STOCKNOSTRING", "CRS:QUANTITY", "QUANTITYSTRING", "LINE5",
                        "LINE11", "UNITSTRING", "CRS:PACKAGESIZE", "DESCRIPTIONSTRING", "LINE10", "CRS:STOCKNO",
                        "CRS:STOCKNO:2", "CRS:STOCKNO:3", "CRS:DESCRIPTION", "CRS:DESCRIPTION:2"});
        // The qualified name calls this class's version even in a batch, where TaggedCreditMemoRun
        // overrides it. It runs after the hiding above, so its own settings for the title and the
        // sales caption are the ones that hold.
        CreditMemoDocumentRun::prepareDocument(w, r);
    }
    void printRecord(data::Context& w, Report& r) override
    {
        // The order matters: fillLine() adds the line to subtotal_ before the footer is worked out
        // from it, and sets the members that the detail band reads. The footer is redone for each
        // line, so after the last one it covers the whole memo.
        fillLine(w);
        footer_ = documentFooter(footerFigures(w.CRE), w.SER, w.SET, captions_, pics_, subtotal_);
        showTotals(r, memoTotalsRows(), footer_);
        r.print(u"detail");
        if (w.SER.ADDBLANKITEMLINE)
            r.print(u"blankLine");
    }

    // The line in CRS, converted, with its serial and restocking additions.
    void fillLine(data::Context& w)
    {
        const double rate = w.CRE.CURRENCYRATE;
        const data::Crscription& crs = w.CRS;
        // Converted first, then discounted: 50.00 at a rate of 1.25 is 62.50, and a 10 percent
        // line discount leaves 56.25.
        double price = crs.PRICE * rate;
        if (crs.LINEITEMDISCOUNT != 0)
            price -= crs.LINEITEMDISCOUNT / 100.0 * price;
        // The stored line amount is only converted; it is not worked out again from price and
        // quantity, nor is the line discount applied to it here.
        double amount = crs.AMOUNT * rate;
        QString d = files::clip(crs.DESCRIPTION);
        const QString serial = files::clip(crs.SERIALNO);
        if (!serial.isEmpty())
            d += "\r\nSerial #: " + serial;
        if (crs.RESTOCKINGCHECK) {
            // The fee is in the company's money, as the amount it comes off.
            const double fee = crs.RESTOCKINGAMOUNT * rate;
            // Comes off the printed amount and so off the subtotal too: an amount of 100 and a fee
            // of 10 at a rate of 1.25 give 125 less 12.50, or 112.50.
            amount -= fee;
            // A fee the company charges as an amount has no rate to show.
            const QString rate = w.SET.USERESTOCKINGPERCENT
                                     ? " (" + picture::format(pics_.percent(), crs.RESTOCKINGFEE).trimmed() + "%)"
                                     : QString();
            // Here rate is the percentage text and hides the exchange rate of the same name, so
            // the fee has to be converted before that declaration.
            d += "\r\nMinus Restocking Fee" + rate + ":" + picture::format(pics_.amount(), fee).trimmed();
        }
        // Cut to the 500 characters that the description fields take. The serial number and fee
        // stand at the end, so they are the first to go when the text is too long.
        description_ = d.left(500);
        price_ = price;
        amount_ = amount;
        // Rounded line by line, so the subtotal equals the sum of the amounts as printed: two
        // lines of 1.004 give 2.00, where the unrounded sum of 2.008 would show as 2.01.
        subtotal_ += picture::cents(amount);
    }

private:
    // This block and the next are refilled for each memo by prepareDocument().
    fillin::CustomerBlock creditTo_;
    ShipTo returnedFrom_;
    QString customerTaxNo_, description_;
    // Figures of the line being printed, in the memo's currency: the price after its discount, the
    // amount after any restocking fee.
    double price_ = 0, amount_ = 0;
};

namespace {

// Takes layout, line conversion and totals unchanged from the single memo; the progress title,
// four pictures and the labels are its own.
class TaggedCreditMemoRun : public TaggedDocumentRun<CreditMemoDocumentRun> {
public:
    TaggedCreditMemoRun(data::Context& ctx, bool reversed)
        : TaggedDocumentRun(ctx, rules::creditMemoKind(), reversed, DocumentModes{})
    {
    }

protected:
    QString progressTitle() const override
    {
        return reversed_ ? QStringLiteral("Printing Multiple Credit Memos")
                         : QStringLiteral("Printing Mulitple Credit Memos");
    }
    // A batch's pictures: the unit price and the total as on the plain memo,
    // a subtotal of nothing blank.
    void prepareDocument(data::Context& w, reportkit::Report& r) override
    {
        // Must run first, as it sets all the pictures and the calls below replace four of them.
        // Without a memo it returns before setting them, hence the test of found_.
        CreditMemoDocumentRun::prepareDocument(w, r);
        if (!found_)
            return;
        r.setPicture(u"CRS:PRICE", pics_.price());
        r.setPicture(u"CRS:AMOUNT", reversed_ ? pics_.amountOrBlank() : pics_.amount());
        r.setPicture(u"SUBTOTALAMOUNT", pics_.amountOrBlank());
        r.setPicture(u"TOTALDUE", pics_.amountOrBlank());
    }
    // The labels once for the whole batch.
    std::vector<FollowUp> batchFollowUps() override { return customerLabelFollowUps(ser_); }
};

QWidget* startTaggedCreditMemos(platform::ThreadContext& ctx, bool reversed)
{
    return (new TaggedCreditMemoRun(data::dataContext(ctx), reversed))->begin();
}

// The refund receipt on SER:ReceiptPrinter, never previewed, never marked.
QWidget* startCreditMemoReceipt(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    ReceiptKind k;
    k.stockField = QStringLiteral("CRS:STOCKNO");
    k.quantityField = QStringLiteral("CRS:QUANTITY");
    k.amountField = QStringLiteral("CRS:AMOUNT");
    k.fontFamily = QStringLiteral("Liberation Serif");
    // These rows and the values returned by k.amounts pair up by position, four of each, so a row
    // added or moved here needs the same change there.
    k.totals = {{"Total Refund:", "InvoiceRetail", "@n12.2"},
                {"Tax:", "Tax", "@n12.2"},
                {"Discount:", "TotalDiscount", "@n-12.2"},
                {"Amount Refunded:", "AmountOwed", "@n-12.2"}};
    k.lastLineApart = true;
    k.files = [](data::Context& w) -> std::vector<files::FileManager*> {
        return {&w.Access.Credit, &w.Access.Crscription, &w.Access.SetRep, &w.Access.SetUp};
    };
    // Every tax of the memo, not the state tax alone.
    k.amounts = [](const data::Context& w) -> std::vector<double> {
        // The second value is the sum of four taxes: 4.00, 5.00, 1.00 and 0.50 print as a single
        // tax of 10.50.
        const data::Credit& cre = w.CRE;
        return {cre.RETAIL, cre.TAX + cre.GST + cre.COUNTYTAX + cre.CITYTAX, cre.TOTALDISCOUNT, cre.TotalDue};
    };
    return startReceipt(ctx, creditMemoSource(), p, std::move(k));
}

} // namespace

// The starters go in as the single document, the tagged batch and the receipt, all for the same
// document source.
void registerCreditMemoDocuments(runtime::Runtime& rt)
{
    registerDocumentKind(rt, creditMemoSource(),
                         {&startDocumentRun<CreditMemoDocumentRun, creditMemoSource>, &startTaggedCreditMemos,
                          &startCreditMemoReceipt});
}

} // namespace reports
