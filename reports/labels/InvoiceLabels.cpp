/*
 * Prints labels for the lines of tagged invoices, with stock number, description, optional price
 * and quantity. The tagged numbers are sorted, and the lines of the invoices still found are
 * copied into memory before printing starts. They are then read back one at a time into w.DEC,
 * from which fill builds the two strings the label fields show. Captions come from the report
 * settings, not from the code.
 */
#include "reports/labels/LabelReports.h"
#include "reports/labels/LabelSheet.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Picture.h"
#include "reports/framework/DocumentBlocks.h"

namespace reports::labels {

namespace {

using namespace reportkit;

class InvoiceLabelRun : public LabelSheet {
public:
    explicit InvoiceLabelRun(data::Context& ctx)
        : LabelSheet(ctx, QStringLiteral("Prn:InvoiceLabel"),
                     {2, QStringLiteral("Printing Invoice Labels"), QStringLiteral("InventoryLabels"),
                      data::InvoiceTags, false, 500}),
          money_(data::GLO().CurrencyName.qstr().trimmed())
    {
    }

protected:
    QString primaryName() const override { return QStringLiteral("TagFile_"); }
    std::vector<files::FileManager*> files(data::Context& w) override
    {
        return {&w.Access.Description, &w.Access.Invoice, &w.Access.SetRep, &w.Access.SetUp, &w.Access.TagFile_};
    }

    // The lines of every tagged invoice that is still there, the lower number first.
    qint64 recordsTotal(data::Context& w) override
    {
        // The tag list is walked to its end, marked by 0, before any invoice is fetched, which
        // also lets the numbers be sorted as integers.
        std::vector<files::Int32> invoices;
        for (files::Int32 n = data::FSTTAG_(w, data::InvoiceTags); n != 0; n = data::NXTTAG_(w, data::InvoiceTags))
            invoices.push_back(n);
        std::sort(invoices.begin(), invoices.end());
        for (files::Int32 no : invoices) {
            // Cleared first so that nothing from the previous invoice remains in the record when
            // the key is set.
            data::Invoice::table().clear(w.INV);
            w.INV.InvoiceNo = no;
            // A tag may outlive its invoice; such a number is skipped and adds no labels.
            if (w.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
                continue;
            files::View v(w.connection(), data::Description::table(), &data::Description::InvoiceNo_Key.get());
            // Limits the view to this invoice's lines; the range is set before moving to the
            // start.
            v.setRange({files::Value(no)});
            v.toStart();
            data::Description line;
            // Any status other than Ok ends the loop, not just the end of the range.
            while (v.next(line) == files::Status::Ok)
                rows_.add(line);
        }
        return std::max<qint64>(rows_.size(), 1);
    }
    // Nothing to open: the rows were gathered in recordsTotal, which has to run first.
    bool openView(data::Context&, QString*) override { return true; }
    Read readNext(data::Context& w, QString*) override { return rows_.next(w.DEC) ? Read::Record : Read::End; }

    void addBands(Layout& l) override
    {
        // Positions for one sheet: a stock number line and a box below it for the wrapped text.
        struct Row {
            const char* id;
            bool small;
            QPointF stockNo;
            QRectF box;
        };
        const Row rows[] = {
            {"4144", true, {146, 104}, {146, 281, 2198, 635}},
            {"8160", false, {135, 83}, {146, 281, 2479, 615}},
            {"8161", false, {146, 63}, {146, 271, 3646, 625}},
            {"J8163", false, {146, 365}, {146, 583, 3646, 802}},
        };
        for (const Row& row : rows) {
            Band& b = l.addBand(BandKind::Detail, QString::fromLatin1(row.id),
                                QRectF({0, 0}, stockPitch(QString::fromLatin1(row.id))));
            // Set for the 4144 alone, which has the narrowest box, 2198 against 2479 or more.
            if (row.small)
                b.font = font(QStringLiteral("Arial"), 9, true);
            b.add(field(QStringLiteral("STOCKNO"), {row.stockNo, QSizeF()}, QStringLiteral("@s30"),
                        [this] { return QVariant(stockNo_); }));
            // The box holds description, price and quantity as one text, hence the wide picture of
            // 500 characters.
            b.add(inBox(field(QStringLiteral("SDESCRIPTION"), row.box, QStringLiteral("@s500"),
                              [this] { return QVariant(description_); })));
        }
    }

    void fill(data::Context& w, Report&) override
    {
        const data::SetRep& ser = w.SER;
        // The caption and the space after it are written even if the line has no stock number.
        stockNo_ = files::clip(ser.STOCKNOSTRING) + QLatin1Char(' ') + files::clip(w.DEC.StockNo);
        QString d = files::clip(w.DEC.DESCRIPTION);
        // The price follows on the same line: description, " - ", the price caption, a space, then
        // the amount formatted with the currency picture.
        if (ser.ADDPRICETOINVENTORYLABELS)
            d += QStringLiteral(" - ") + files::clip(ser.PRICESTRING) + QLatin1Char(' ') +
                 picture::format(money_, w.DEC.PRICE);
        // The line break puts the quantity on a line of its own, after the price if there is one.
        // The quantity is formatted without the currency picture.
        description_ = files::clip(d) + QStringLiteral("\r\n") + files::clip(ser.QUANTITYSTRING) + QLatin1Char(' ') +
                       picture::format(u"", w.DEC.QUANTITY);
    }

private:
    const QString money_;
    TaggedRecords<data::Description> rows_;
    // Text of the current line, replaced by fill and read by the field callbacks.
    QString stockNo_, description_;
};

} // namespace

} // namespace reports::labels

namespace Prn {

QWidget* InvoiceLabel(platform::ThreadContext& base, const platform::Parameters&)
{
    return (new reports::labels::InvoiceLabelRun(data::dataContext(base)))->begin();
}

} // namespace Prn
