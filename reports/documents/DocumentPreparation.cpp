/*
 * Turns settings and record buffers into what a printed document shows and into what starts after
 * it. A caption set comes first, because the column plan, the footer and the title are worked out
 * from it; the apply and show functions then put those results on the report's controls. Footer
 * figures are collected in the stored money and converted by the document's rate in one place. The
 * amount controls keep a pointer to the footer, so it has to live as long as they print.
 * Follow-ups run as a chain driven by the closing of windows, and a line reader supplies the rows
 * one at a time.
 */
#include "reports/documents/DocumentPreparation.h"

#include "data/rules/Settled.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ListingRun.h"
#include "reports/framework/ReportsLibrary.h"

#include <QDir>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <utility>

namespace reports {

DocumentCaptions invoiceCaptions(const data::SetRep& ser, bool alt)
{
    DocumentCaptions c;
    c.alternate = alt;
// The alternate field is the base name with 1 pasted on: group1 reads INGROUP1STRING or
// INGROUP1STRING1. A caption that clips to nothing is how columnPlan() learns that a column is to
// be dropped.
#define CAPTION(member, field) c.member = files::clip(alt ? ser.field##1 : ser.field)
    CAPTION(group1, INGROUP1STRING);
    CAPTION(group2, INGROUP2STRING);
    CAPTION(itNo, ITNOSTRING);
    CAPTION(stockNo, STOCKNOSTRING);
    CAPTION(quantity, QUANTITYSTRING);
    CAPTION(unit, UNITSTRING);
    CAPTION(description, DESCRIPTIONSTRING);
    CAPTION(price, PRICESTRING);
    CAPTION(amount, AMOUNTSTRING);
    CAPTION(date, DATESTRING);
    CAPTION(salesId, SALESIDSTRING);
    CAPTION(customerNo, CUSTOMERNOSTRING);
    CAPTION(subtotal, SUBTOTALSTRING);
    CAPTION(disc, DISCSTRING);
    CAPTION(discTotal, DISCTOTALSTRING);
    CAPTION(labor, LABORSTRING);
    CAPTION(shipping, SHIPPINGSTRING);
    CAPTION(stateTax, STATETAXSTRING);
    CAPTION(gst, GSTSTRING);
    CAPTION(cityTax, CITYTAXSTRING);
    CAPTION(total, TOTALSTRING);
    CAPTION(paid, PAIDSTRING);
    CAPTION(totalDue, TOTALDUESTRING);
    CAPTION(taxNo, TAXNOSTRING);
    CAPTION(abn, ABNSTRING);
    CAPTION(orderNo, ORDERNOSTRING);
    CAPTION(invoiceTitle, INVOICESTRING);
    CAPTION(quoteTitle, QUOTESTRING);
#undef CAPTION
    // Derived from the title, so it has to follow it: "Invoice" gives "Invoice:". A set that
    // replaces the title must build this again, as the two below do.
    c.invoiceNo = c.invoiceTitle + QLatin1Char(':');
    return c;
}

DocumentCaptions creditMemoCaptions(const data::SetRep& ser, bool alt)
{
    DocumentCaptions c = invoiceCaptions(ser, alt);
    c.group1 = files::clip(alt ? ser.CMGROUP1STRING1 : ser.CMGROUP1STRING);
    c.group2 = files::clip(alt ? ser.CMGROUP2STRING1 : ser.CMGROUP2STRING);
    c.totalDue = files::clip(alt ? ser.TOTALCREDITSTRING1 : ser.TOTALCREDITSTRING);
    c.invoiceTitle = files::clip(alt ? ser.CREDITMEMOSTRING1 : ser.CREDITMEMOSTRING);
    // Replaced as well, or the invoice set's quote caption would remain and invoiceTitle() would
    // pick it for a quote.
    c.quoteTitle = c.invoiceTitle;
    c.invoiceNo = c.invoiceTitle + QStringLiteral(" #:");
    return c;
}

DocumentCaptions purchaseOrderCaptions(const data::SetRep& ser, bool alt)
{
    // The first set throughout, "Disc: " included; the vendor's language below.
    DocumentCaptions c = invoiceCaptions(ser, false);
// Here alt picks the vendor's language, while the base set was filled with false. Captions neither
// listed here nor fixed below, such as labor and the taxes, therefore stay in the first set.
#define CAPTION(member, field) c.member = files::clip(alt ? ser.field##1 : ser.field)
    CAPTION(group1, POGROUP1STRING);
    CAPTION(group2, POGROUP2STRING);
    CAPTION(itNo, ITNOSTRING);
    CAPTION(stockNo, PARTNOSTRING);
    CAPTION(quantity, QUANTITYSTRING);
    CAPTION(unit, UNITSTRING);
    CAPTION(description, DESCRIPTIONSTRING);
    CAPTION(price, PRICESTRING);
    CAPTION(amount, AMOUNTSTRING);
    CAPTION(shipping, SHIPPINGSTRING);
    CAPTION(invoiceTitle, PURCHASEORDERSTRING);
#undef CAPTION
    c.quoteTitle = c.invoiceTitle;
    c.invoiceNo = c.invoiceTitle;
    c.date = QStringLiteral("Date:");
    c.subtotal = QStringLiteral("SubTotal:");
    // c.alternate is still false from the base set, so documentFooter() puts only a blank between
    // this text and the percentage, not a second colon.
    c.disc = QStringLiteral("Disc:");
    c.discTotal = QStringLiteral("Disc Total:");
    c.total = QStringLiteral("Total:");
    c.paid = QStringLiteral("Paid:");
    c.totalDue = QStringLiteral("Total Due:");
    return c;
}

void showHeaderCaptions(reportkit::Report& r, const QString& salesmanNo, const QString* poNumber,
                        const DocumentCaptions& c, const TaxCaptions& tax)
{
    r.setText(u"SALESIDSTRING", salesmanNo.isEmpty() ? QString() : c.salesId);
    // A null pointer leaves the control untouched; an empty number clears its caption.
    if (poNumber)
        r.setText(u"ORDERNOSTRING", poNumber->isEmpty() ? QString() : c.orderNo);
    showTaxCaptions(r, tax);
    r.setHidden(u"CUSTOMERTAXNO", tax.customerTaxNo.isEmpty());
}

void showTaxCaptions(reportkit::Report& r, const TaxCaptions& tax)
{
    auto show = [&r](const char* caption, const char* number, const QString& text) {
        if (!text.isEmpty())
            r.setText(QString::fromLatin1(caption), text);
        // Set in both directions, so a control hidden for one document comes back for the next
        // that has a caption.
        r.setHidden(QString::fromLatin1(caption), text.isEmpty());
        r.setHidden(QString::fromLatin1(number), text.isEmpty());
    };
    show("TAXNOSTRING", "SET:GSTNUMBER", tax.taxNoCaption);
    show("ABNSTRING", "SET:ABNUMBER", tax.abnCaption);
}

// Expects the controls in their design state: it carries out the plan's changes but puts nothing
// back that an earlier plan hid or moved.
void applyColumnPlan(reportkit::Report& r, const ColumnPlan& plan, const WideFields& f)
{
    for (const QString& n : plan.hidden)
        r.setHidden(n, true);
    for (const auto& [n, x] : plan.moved)
        r.moveTo(n, {x, 2760});
    // The item column goes before the wide stock field. When item, quantity and unit all lack
    // captions the plan sets both flags, and only the field in the item column is shown.
    if (plan.stockInItemColumn) {
        r.setHidden(f.stock, true);
        r.setHidden(f.stockInItemColumn, false);
    } else if (plan.wideStock) {
        r.setHidden(f.stock, true);
        r.setHidden(f.stockWide, false);
    }
    if (plan.wideDescription) {
        r.setHidden(f.description, true);
        r.setHidden(f.descriptionWide, false);
    }
}

ColumnPlan columnPlan(const DocumentCaptions& c, const QString& lines)
{
    // Only the prefix is replaced; the unit field, second heading and rule keep the defaults of
    // LineColumns.
    LineColumns names;
    names.prefix = lines;
    return columnPlan(c, names);
}

ColumnPlan columnPlan(const DocumentCaptions& c, const LineColumns& n)
{
    ColumnPlan p;
    // Only invoice lines list their components.
    const bool components = n.prefix == u"DEC";
    const QString itemNo = n.prefix + ":ItemNo", quantity = n.prefix + ":QUANTITY", unit = n.prefix + ":" + n.unit;
    if (c.itNo.isEmpty()) {
        p.hidden << "ITNOSTRING" << itemNo << "LINE7";
        p.stockInItemColumn = true;
        p.moved.emplace_back(n.secondHeading, n.itemGoneHeadingX);
    }
    // With both captions blank, stock and description both widen. A blank unit alone gives its
    // room to the description, a blank quantity alone to the stock number; with both present
    // nothing changes here.
    const bool noQuantity = c.quantity.isEmpty(), noUnit = c.unit.isEmpty();
    if (noQuantity && noUnit) {
        p.hidden << quantity << "QUANTITYSTRING"
                 << "LINE5" << n.bothGoneRule << "UNITSTRING" << unit;
        // This amount goes wherever the quantity column goes, but the control is named only for
        // DEC lines.
        if (components)
            p.hidden << "SPE:AMOUNT";
        p.moved.emplace_back(n.secondHeading, 729);
        p.moved.emplace_back("DESCRIPTIONSTRING", 2854);
        p.wideStock = p.wideDescription = true;
    } else if (noUnit) {
        p.hidden << "UNITSTRING" << unit << "LINE10";
        p.moved.emplace_back("DESCRIPTIONSTRING", 2854);
        p.wideDescription = true;
    } else if (noQuantity) {
        p.hidden << quantity << "QUANTITYSTRING"
                 << "LINE5";
        if (components)
            p.hidden << "SPE:AMOUNT";
        p.moved.emplace_back(n.secondHeading, 729);
        p.wideStock = true;
    }
    return p;
}

DocumentPictures invoicePictures(const data::SetUp& company, const data::Credit& cre,
                                 const fillin::MoneyPictures& fallback, const QString& dateName)
{
    // A memo keeps the company's symbol position.
    return fillin::documentPictures(company, cre.DISPLAYCURRENCYTYPE.qstr(), cre.CURRENCYSYMBOL.qstr(), std::nullopt,
                                    fallback, dateName);
}

DocumentPictures invoicePictures(const data::SetUp& company, const data::PurOrder& pur,
                                 const fillin::MoneyPictures& fallback, const QString& dateName)
{
    return fillin::documentPictures(company, pur.DISPLAYCURRENCYTYPE.qstr(), pur.CURRENCYSYMBOL.qstr(), std::nullopt,
                                    fallback, dateName);
}

void addTotalsColumn(reportkit::Band& t, const std::vector<TotalsRow>& rows, const DocumentFooter& footer)
{
    // The amount fields keep this pointer and read through it as the band prints. The footer must
    // therefore stay alive at the same address, and refilling it for another document needs no new
    // controls.
    const DocumentFooter* f = &footer;
    for (const TotalsRow& row : rows) {
        // Captions end left of the amounts' box and rule; amounts align with the line amounts.
        reportkit::Control c =
            reportkit::text(QString::fromLatin1(row.caption), {4850, row.y, 1750, 0}, QString::fromLatin1(row.initial));
        c.align = Qt::AlignRight;
        const bool startsHidden = row.line == &DocumentFooter::gst || row.line == &DocumentFooter::cityTax;
        c.hidden = startsHidden;
        t.add(c);
        // Copied, since the field's function runs long after the loop's row has gone out of reach.
        auto line = row.line;
        reportkit::Control a = rightAligned(reportkit::field(QString::fromLatin1(row.amount), {6900, row.y, 736, 0},
                                                             QStringLiteral("@n-15.2"),
                                                             [f, line] { return QVariant((f->*line).amount); }));
        a.hidden = startsHidden;
        t.add(a);
    }
}

void showTotals(reportkit::Report& r, const std::vector<TotalsRow>& rows, const DocumentFooter& footer)
{
    for (const TotalsRow& p : rows) {
        const TotalsLine& l = footer.*p.line;
        r.setText(QString::fromLatin1(p.caption), l.caption);
        // Caption and amount are switched separately, because a line can print an amount without a
        // caption. Writing both flags each time also brings out the GST and city rows, which start
        // hidden.
        r.setHidden(QString::fromLatin1(p.caption), !l.captionShown);
        r.setHidden(QString::fromLatin1(p.amount), !l.amountShown);
    }
}

// In doubles 0.07 * 100 comes to 7.000000000000001. Scaling by 1e6, rounding and dividing back
// gives 7, while a rate of 0.08875 keeps its decimals as 8.875.
QString ratePercent(double rate)
{
    // The rate was stored as a fraction: 0.07 * 100 is not quite 7.
    return picture::plainText(std::round(rate * 100.0 * 1e6) / 1e6);
}

FooterFigures footerFigures(const data::Credit& cre)
{
    FooterFigures x;
    x.rate = cre.CURRENCYRATE;
    x.customerDiscount = cre.CUSTOMERDISCOUNT;
    x.percentDiscount = cre.USEDISCOUNTPERCENT != 0;
    x.retail = cre.RETAIL;
    // The retail less the discount, both still in the company's money.
    const double discount = x.percentDiscount ? picture::cents(cre.CUSTOMERDISCOUNT / 100.0 * cre.RETAIL)
                                              : picture::cents(cre.CUSTOMERDISCOUNT);
    // Despite the name this is what remains after the discount: 10 percent of 200 leaves 180, a
    // fixed 15 leaves 185. The discount passes through picture::cents before the subtraction, just
    // as documentFooter() does for the discount line, so the two agree.
    x.totalDiscount = cre.RETAIL - discount;
    x.labor = cre.LABOR;
    x.shipping = cre.SHIPPING;
    x.tax = cre.TAX;
    x.taxRate = cre.TAXRATE;
    x.gst = cre.GST;
    x.gstRate = cre.GSTTAXRATE;
    x.countyTax = cre.COUNTYTAX;
    x.countyRate = cre.COUNTYTAXRATE;
    x.cityTax = cre.CITYTAX;
    x.cityRate = cre.CITYTAXRATE;
    x.total = cre.TotalDue;
    // Nothing is paid on a memo, so the total and the amount due are the same figure.
    x.due = cre.TotalDue;
    x.hasPaid = false;
    return x;
}

FooterFigures footerFigures(const data::PurOrder& pur)
{
    FooterFigures x;
    x.rate = pur.CURRENCYRATE;
    x.customerDiscount = pur.VENDORDISCOUNT;
    x.percentDiscount = true;
    // The stored amount takes precedence over one worked out from the percentage, which is why
    // retail can stay 0 here.
    x.discountAmount = pur.DISCOUNTAMOUNT;
    x.totalDiscount = pur.TOTALDISCOUNT;
    x.shipping = pur.SHIPPING;
    x.shippingWhenZero = false;
    x.tax = pur.TAX;
    x.taxRate = pur.TAXRATE;
    x.gst = pur.GST;
    x.gstRate = pur.GSTTAXRATE;
    x.countyTax = pur.COUNTYTAX;
    x.countyRate = pur.COUNTYTAXRATE;
    x.cityTax = pur.CITYTAX;
    x.cityRate = pur.CITYTAXRATE;
    x.total = pur.TOTALDUE;
    x.paid = pur.AmountPaid;
    x.due = pur.AmountOwed;
    // An order keeps its whole footer even when the settings hide discounts and subtotals.
    x.followsHiddenTotals = false;
    x.localTaxesNeedStateTax = true;
    return x;
}

DocumentFooter documentFooter(const FooterFigures& x, const data::SetRep& ser, const data::SetUp& set,
                              const DocumentCaptions& c, const DocumentPictures& pics, double subtotal)
{
    const double rate = x.rate;
    DocumentFooter f;
    // The one amount not multiplied by the rate here, as it is summed from the printed lines.
    f.subtotal = {c.subtotal, subtotal};
    if (x.customerDiscount != 0) {
        if (x.percentDiscount) {
            const QString percent = picture::format(pics.percent(), x.customerDiscount).trimmed();
            f.disc.caption = c.disc + (c.alternate ? ": " : " ") + percent + "%";
            // Cents are settled in the stored money and converted afterwards: 12.5 percent of 80
            // is 10, which at a rate of 1.5 becomes 15.
            f.disc.amount = picture::cents(x.discountAmount.value_or(x.customerDiscount / 100.0 * x.retail)) * rate;
        } else {
            f.disc.caption = c.disc;
            f.disc.amount = picture::cents(x.customerDiscount) * rate;
        }
        f.discTotal = {c.discTotal, x.totalDiscount * rate};
    } else {
        f.disc = {c.disc, 0, false, false};
        f.discTotal = {c.discTotal, 0, false, false};
    }
    f.labor = x.labor != 0 ? TotalsLine{c.labor, x.labor * rate} : TotalsLine{c.labor, 0, false, false};
    // Shipping of 0 loses its caption in any case. Its amount still prints on a credit memo, where
    // shippingWhenZero is left true, but not on a purchase order.
    f.shipping = {c.shipping, x.shipping * rate, x.shipping != 0, x.shipping != 0 || x.shippingWhenZero};
    f.cod = {QStringLiteral("COD:"), x.cod * rate, x.cod != 0, true};
    // Without a state tax the caption is empty, yet the line stays shown with an amount of 0.
    f.stateTax = {x.tax != 0 ? c.stateTax + " " + ratePercent(x.taxRate) + "%" : QString(), x.tax * rate};
    // The GST and city lines stand hidden until a tax shows them.
    f.gst = {QString(), (x.countyTax != 0 ? x.countyTax : x.gst) * rate, false, x.tax != 0};
    f.cityTax = {QString(), x.cityTax * rate, false, false};
    if (x.gst != 0) {
        f.gst.caption = c.gst + " " + ratePercent(x.gstRate) + "%";
        f.gst.captionShown = f.gst.amountShown = true;
    }
    // Comes after the GST block because it sets both captions anew, replacing the one made there.
    // A purchase order gets here only with a state tax, a credit memo also without one. A city tax
    // at a rate of 0.02 is captioned with "2%"; a city tax of 0 leaves a blank caption beside a 0
    // amount.
    if (fillin::taxSystem(set.DisplayTaxType.str()) == fillin::TaxSystem::UnitedStates &&
        (x.tax != 0 || !x.localTaxesNeedStateTax)) {
        // The county tax stands on the GST line.
        f.gst.captionShown = f.gst.amountShown = f.cityTax.captionShown = f.cityTax.amountShown = true;
        f.cityTax.caption = x.cityTax != 0 ? c.cityTax + " " + ratePercent(x.cityRate) + "%" : QString();
        f.gst.caption = x.countyTax != 0 ? c.gst + " " + ratePercent(x.countyRate) + "%" : QString();
    }
    f.total = {c.total, x.total * rate};
    f.paid = {c.paid, x.paid * rate, x.hasPaid, x.hasPaid};
    f.due = {c.totalDue, x.due * rate};
    // Has to come last, as it overrides the flags set above. The list names every line of
    // DocumentFooter; a line added there must be added here too or it would go on printing.
    if (ser.HIDEDISCOUNTSUBTOTALREPORTS && x.followsHiddenTotals)
        for (TotalsLine* l : {&f.subtotal, &f.disc, &f.discTotal, &f.labor, &f.shipping, &f.cod, &f.stateTax, &f.gst,
                              &f.cityTax, &f.total, &f.paid, &f.due})
            l->captionShown = l->amountShown = false;
    return f;
}

TitleChoice invoiceTitle(const data::SetRep& ser, const DocumentCaptions& c, bool quote, bool blankForm, bool reversed,
                         int printChoice)
{
    TitleChoice t;
    t.numberCaption = c.invoiceNo;
    // Any print choice but 0 gets neither title nor logo, only the number caption of the set.
    if (printChoice != 0)
        return t;
    const QString name = quote && !blankForm ? c.quoteTitle : c.invoiceTitle;
    const QString path = ser.NETWORKPATH.qstr().trimmed();
    // With a path set, t.title stays empty whatever the logo size, and the document's name appears
    // only in the number caption.
    if (!path.isEmpty()) {
        switch (ser.LogoSize) {
        case 1:
            t.logo = QStringLiteral("IMAGE1");
            break;
        case 2:
            // The reversed form leaves the logo name empty here, so no logo file is set below
            // either.
            if (!reversed)
                t.logo = QStringLiteral("IMAGE2");
            break;
        case 3:
            t.logo = QStringLiteral("IMAGE3");
            break;
        default:
            break;
        }
        if (!t.logo.isEmpty())
            t.logoFile = path;
        t.numberCaption = name + " #:";
        return t;
    }
    t.title = name;
    // A blank form keeps the caption from the set, so an invoice shows "Invoice:" there and
    // "Invoice #:" otherwise.
    if (!blankForm)
        t.numberCaption = name + " #:";
    t.clearLabelLine = quote && !blankForm;
    return t;
}

std::vector<FollowUp> customerLabelFollowUps(const data::SetRep& ser)
{
    // At most one step results, and address labels win when both settings are on. The launch code,
    // 1 for address and 2 for shipping, tells apart two steps that may start the same procedure,
    // and being nonzero it also makes namingDocument() name the document.
    std::vector<FollowUp> customer;
    if (ser.PrintCustomerAddressLabel)
        customer.push_back(
            {ser.UPSCSValue ? QStringLiteral("Prn:CustomerLabelwithBarCode") : QStringLiteral("Prn:CustomerLabel"),
             QStringLiteral("Please insert blank Address Labels at this time! |Then click on Ok to print."), 1});
    else if (ser.PrintCustomerShippingLabel)
        customer.push_back(
            {QStringLiteral("Prn:CustomerLabel"),
             QStringLiteral("Please insert blank Shipping Labels at this time! |Then click on Ok to print."), 2});
    return customer;
}

std::vector<FollowUp> namingDocument(std::vector<FollowUp> steps, const QString& parameter, std::int32_t no)
{
    // 0 stands for no document, so the steps go back unnamed.
    if (no == 0)
        return steps;
    for (FollowUp& f : steps)
        if (f.startUp != 0 || f.printsDocument)
            f.parameters.insert(parameter, no);
    return steps;
}

namespace {

// Walks the follow-ups: each starts when the window of the one before has gone.
class FollowUpChain : public QObject {
public:
    FollowUpChain(std::vector<FollowUp> steps, std::function<void()> done, StartGlobals globals)
        : steps_(steps.begin(), steps.end()), done_(std::move(done)), globals_(std::move(globals))
    {
    }

    // Starts the next step that opens a window and returns; the closing of that window calls it
    // again. After the last step the object deletes itself, so it has to be created with new and
    // left alone afterwards.
    void next()
    {
        while (!steps_.empty()) {
            const FollowUp step = steps_.front();
            // Removed before it is started, so the next call finds the step after it at the front.
            steps_.pop_front();
            runtime::Runtime& rt = runtime::Runtime::get();
            if (!rt.hasProcedure(step.procedure))
                continue;
            if (!step.prompt.isEmpty())
                managers().errors->show(step.prompt, QStringLiteral("Excuse me..."), errors::Icon::Information,
                                        errors::Ok, errors::Ok);
            platform::Parameters p = step.parameters;
            // The document asks for the labels itself: a follow-up asks for none again.
            p.insert(QStringLiteral("FollowUp"), 1);
            // Turns null if the window is destroyed before start() returns. The loop then goes on
            // to the next step instead of waiting for a signal that has already been sent.
            QPointer<QWidget> w;
            globals_.during([&] {
                data::Globals& g = data::GLO();
                const files::UInt8 before = g.StartUp;
                // Its own launch code, none for most, never what the starter
                // has handed over meanwhile; read as it starts, which start()
                // does at once.
                g.StartUp = files::UInt8(step.startUp);
                if (step.startUp != 0)
                    p.insert(QStringLiteral("StartUp"), step.startUp);
                w = rt.start(step.procedure, p);
                // Put back at once, so the launch code stands in the global only while the
                // procedure starts.
                g.StartUp = before;
            });
            if (w) {
                // With this as the context object, the connection ends if the chain is destroyed
                // first.
                connect(w, &QObject::destroyed, this, [this] { next(); });
                return;
            }
        }
        // done_ is emptied before it is called, so it cannot run twice.
        if (done_)
            std::exchange(done_, {})();
        deleteLater();
    }

private:
    std::deque<FollowUp> steps_;
    std::function<void()> done_;
    const StartGlobals globals_;
};

} // namespace

void runFollowUps(ReportProcedure& asker, std::vector<FollowUp> steps, std::function<void()> done)
{
    if (steps.empty()) {
        // Runs within this call, without waiting for the asker's window.
        if (done)
            done();
        return;
    }
    // The globals are captured now, not when the window has gone, so later changes do not reach
    // the follow-ups. The chain gets copies of the steps and of done, since the lambda holds its
    // captures as constants.
    asker.startWhenGone([steps = std::move(steps), done = std::move(done), globals = StartGlobals::now()] {
        (new FollowUpChain(steps, done, globals))->next();
    });
}

void startDocumentEmail(const QString& procedure, const platform::Parameters& p, const QString& pdfPath)
{
    runtime::Runtime& rt = runtime::Runtime::get();
    if (rt.hasProcedure(procedure)) {
        rt.start(procedure, p);
        return;
    }
    rt.statusNote(QStringLiteral("%1 written; e-mail is not available yet.").arg(QDir::toNativeSeparators(pdfPath)));
}

void startDocumentEmail(ReportProcedure& asker, const QString& procedure, const platform::Parameters& p,
                        const QString& pdfPath)
{
    // Captured by value, because the call happens after the caller's own strings may have gone.
    asker.startWhenGone([procedure, p, pdfPath] { startDocumentEmail(procedure, p, pdfPath); });
}

void DocumentLineReader::start(data::Context& w, const files::TableDesc& table, const files::KeyDesc& key,
                               files::Record& buffer, std::int32_t documentNo)
{
    view_ = std::make_unique<files::View>(w.connection(), table, &key);
    // Limits the view to the rows whose leading key field holds the document number; the range has
    // to be set before the view is placed at its start.
    view_->setRange({files::Value(std::int64_t(documentNo))});
    view_->toStart();
    // Only addresses are kept, so the table description and the buffer must outlive the reading.
    table_ = &table;
    buffer_ = &buffer;
    // Reset here so that one reader can serve document after document.
    any_ = false;
}

ReportProcedure::Read DocumentLineReader::next(data::Context&, QString* error)
{
    using Read = ReportProcedure::Read;
    // Not started, stopped or already at the end: further calls keep answering End.
    if (!view_)
        return Read::End;
    const files::Status st = view_->next(*buffer_);
    if (st == files::Status::Ok) {
        any_ = true;
        return Read::Record;
    }
    // Released on any status but Ok, so reading cannot resume after an error. RecordNotFound is
    // the normal end of the range and the only status not reported as an error.
    view_.reset();
    if (st != files::Status::RecordNotFound) {
        *error = statusText(st);
        return Read::Error;
    }
    if (any_)
        return Read::End;
    // No row was found, so the buffer is cleared to keep an earlier document's line from printing.
    // The view is already gone, and the next call gives End: no lines read as Record, End, and two
    // lines as Record, Record, End.
    table_->clear(*buffer_);
    any_ = true;
    return Read::Record;
}

std::vector<std::int32_t> taggedNumbers(data::Context& ctx, files::Int32 table)
{
    std::vector<std::int32_t> out;
    // A tag file that does not open gives the same empty list as one without tags.
    if (ctx.Relate.TagFile_.open() != files::Level::Benign)
        return out;
    // The walk follows the tags' values, not their numbers.
    for (files::Int32 n = data::FSTTAG_(ctx, table); n != 0; n = data::NXTTAG_(ctx, table))
        out.push_back(n);
    ctx.Relate.TagFile_.close();
    // Sorting puts the numbers in order and brings equal ones together, which std::unique needs:
    // 7, 3, 7 becomes 3, 7, 7 and then 3, 7.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace reports
