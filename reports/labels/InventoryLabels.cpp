/*
 * Prints labels for the tagged stock items, either as plain text or with a Code 39 bar code of the
 * stock number. Both entry points at the end start the same run and differ in one flag, which
 * picks the fonts, the field positions and the wording. Items are collected and sorted up front
 * and read back into w.STO; fill then turns the current item into the strings of lines_, which the
 * band fields read through callbacks. A band is defined for each of four label sheets, named by
 * its id.
 */
#include "reports/labels/LabelReports.h"
#include "reports/labels/LabelSheet.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Picture.h"
#include "reports/framework/DocumentBlocks.h"

#include <cmath>
#include <limits>

namespace reports::labels {

// Labels of an item in quantity mode: its whole amount on hand, none below one.
long labelsOnHand(double amountInStock)
{
    // Written as a negated test so that NaN gives 0 too, along with zero, negative amounts and
    // fractions such as 0.4. Larger amounts round down, 12.7 to 12, and the int limit is checked
    // before the cast because converting an oversized double is undefined.
    if (!(amountInStock >= 1))
        return 0;
    // The count is a run's own, not a byte: a large stock prints in full.
    return amountInStock >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                    : long(std::floor(amountInStock));
}

namespace {

using namespace reportkit;

class InventoryLabelRun : public LabelSheet {
public:
    // The currency name is trimmed once here and later serves as the picture for formatting
    // prices.
    InventoryLabelRun(data::Context& ctx, bool barCode)
        : LabelSheet(ctx, barCode ? QStringLiteral("Prn:InventoryLabelBarCode") : QStringLiteral("Prn:InventoryLabel"),
                     {2, QStringLiteral("Printing Inventory Labels"), QStringLiteral("InventoryLabels"),
                      data::StockTags, true, 500}),
          barCode_(barCode), money_(data::GLO().CurrencyName.qstr().trimmed())
    {
    }

protected:
    QString primaryName() const override { return QStringLiteral("TagFilePos_"); }
    std::vector<files::FileManager*> files(data::Context& w) override
    {
        return {&w.Access.SetRep, &w.Access.SetUp, &w.Access.Stock, &w.Access.TagFilePos_};
    }
    qint64 recordsTotal(data::Context& w) override
    {
        rows_.collect(
            data::tagPositions(w, data::StockTags), w.Access.Stock, w.STO, data::Stock::StockNo_Key,
            [](data::Stock& s, const std::string& no) { s.StockNo = no; },
            [](const data::Stock& a, const data::Stock& b) {
                // Categories differing only in case count as equal, so "Bolts" and "bolts" print
                // as one group, sorted inside by stock number.
                const int byCategory = QString::compare(a.Catagory.qstr(), b.Catagory.qstr(), Qt::CaseInsensitive);
                return byCategory != 0 ? byCategory < 0 : keyLess(a.StockNo.qstr(), b.StockNo.qstr());
            });
        // Reports 1 even when nothing was collected.
        return std::max<qint64>(rows_.size(), 1);
    }
    bool openView(data::Context&, QString*) override { return true; }
    Read readNext(data::Context& w, QString*) override { return rows_.next(w.STO) ? Read::Record : Read::End; }

    // Adds the bands for one mode only. Positions are fixed per sheet, so a new sheet needs a row
    // in both tables.
    void addBands(Layout& l) override
    {
        if (!barCode_)
            l.font = font(QStringLiteral("Arial"), 11, true);
        else
            l.font = font(QStringLiteral("Arial"), 11);
        // The three text lines share one left edge; tops holds category, stock number and part
        // number in that order, matching lines_[0] to lines_[2].
        struct Plain {
            const char* id;
            double left;
            std::array<double, 3> tops;
            QRectF box;
        };
        const Plain plain[] = {
            {"4144", 167, {21, 167, 323}, {167, 521, 2198, 427}},
            {"8160", 167, {31, 177, 323}, {167, 500, 2479, 427}},
            {"8161", 167, {21, 167, 313}, {167, 500, 3646, 427}},
            {"J8163", 167, {490, 635, 781}, {167, 958, 3646, 427}},
        };
        // With bars, the lines are placed one by one, since the stock number moves below the bars.
        struct Bars {
            const char* id;
            QPointF category, part;
            QRectF bars;
            double points; // the bar-code font's
            QPointF stockNo;
        };
        const Bars withBars[] = {
            {"4144", {146, 104}, {146, 240}, {146, 354, 2250, 385}, 24, {146, 740}},
            {"8160", {146, 83}, {146, 229}, {146, 375, 2490, 417}, 28, {146, 760}},
            {"8161", {771, 83}, {771, 240}, {771, 375, 2573, 427}, 28, {781, 781}},
            {"J8163", {677, 240}, {677, 396}, {677, 500, 2573, 698}, 48, {677, 1167}},
        };
        // The band takes its size from the pitch of the sheet with the same id. The 4144 gets a
        // smaller bold font than the layout's.
        const auto band = [&](const char* id) -> Band& {
            Band& b = l.addBand(BandKind::Detail, QString::fromLatin1(id), QRectF({0, 0}, stockPitch(QString::fromLatin1(id))));
            if (QLatin1String(id) == QLatin1String("4144"))
                b.font = font(QStringLiteral("Arial"), 9, true);
            return b;
        };
        // Returns a callback bound to an index, not to a string, so one band shows new text after
        // each fill.
        const auto text = [this](int i) { return [this, i] { return QVariant(lines_[size_t(i)]); }; };
        if (!barCode_) {
            const char* names[] = {"CATEGORY", "STOCKNO", "PARTNO"};
            for (const Plain& row : plain) {
                Band& b = band(row.id);
                for (int i = 0; i < 3; ++i)
                    b.add(field(QString::fromLatin1(names[i]), {QPointF(row.left, row.tops[size_t(i)]), QSizeF()},
                                QStringLiteral("@s30"), text(i)));
                // The description has its own box under the three lines: on the 8160 they start at
                // 31, 177 and 323, the box at 500.
                b.add(inBox(field(QStringLiteral("DESCRIPTION"), row.box, QStringLiteral("@s200"), text(3))));
            }
            return;
        }
        for (const Bars& row : withBars) {
            Band& b = band(row.id);
            b.add(field(QStringLiteral("CATEGORY"), {row.category, QSizeF()}, QStringLiteral("@s30"), text(0)));
            b.add(field(QStringLiteral("PARTNO"), {row.part, QSizeF()}, QStringLiteral("@s30"), text(2)));
            // Bars and readable line both use lines_[1], so they cannot disagree.
            b.add(barcode(QStringLiteral("BARCODE"), row.bars, Symbology::Code39, row.points, text(1)));
            // The readable line, asterisks and all.
            b.add(field(QStringLiteral("STOCKNO"), {row.stockNo, QSizeF()}, QStringLiteral("@s30"), text(1)));
        }
    }

    // A request for 3 copies gives 3 labels per item; with 0, an item with 12.7 on hand gives 12
    // and one with 0.4 gives none.
    int labelsOf(data::Context& w, int copies) override
    {
        // Copies 0 (the prompt's amount on hand) print what each item has on hand.
        return copies > 0 ? copies : int(labelsOnHand(w.STO.AmountInStock));
    }

    void fill(data::Context& w, Report&) override
    {
        const data::Stock& s = w.STO;
        const data::SetRep& ser = w.SER;
        const QString price = picture::format(money_, s.LabelPrice);
        if (!barCode_) {
            // The caption counts towards the 30 characters of the field's picture: "Category: "
            // takes 10, leaving 20 for the category itself.
            lines_[0] = (QStringLiteral("Category: ") + files::clip(s.Catagory)).left(30);
            lines_[1] = (QStringLiteral("Stock #: ") + files::clip(s.StockNo)).left(30);
            lines_[2] = (QStringLiteral("Part #: ") + files::clip(s.PartNo)).left(30);
            QString d = w.SET.USESHORTDESCRIPTION ? files::clip(s.ShortDescription) : files::clip(s.Description);
            // The price goes last, so a description near 200 characters loses the price first in
            // the cut below.
            if (ser.ADDPRICETOINVENTORYLABELS)
                d += QStringLiteral(" - Price: ") + price;
            lines_[3] = d.left(200);
            return;
        }
        // There is no description line in this mode, so the price takes the place of the category.
        lines_[0] = ser.ADDPRICETOINVENTORYLABELS ? QStringLiteral("Price: ") + price
                                                  : QStringLiteral("Category: ") + files::clip(s.Catagory);
        // A blank short description falls back to the part number, so the line is not left without
        // text.
        lines_[2] = ser.ADDSHORTDESCRIPTIONTOSTOCKNO && !files::clip(s.ShortDescription).isEmpty()
                        ? files::clip(s.ShortDescription)
                        : QStringLiteral("Part #: ") + files::clip(s.PartNo);
        // Code 39 uses the asterisk as its start and stop character, so the stock number is
        // wrapped in a pair.
        lines_[1] = QLatin1Char('*') + files::clip(s.StockNo) + QLatin1Char('*');
        for (QString& line : lines_)
            line = line.left(30);
    }

private:
    const bool barCode_;
    const QString money_;
    TaggedRecords<data::Stock> rows_;
    // Holds one item's text at a time, overwritten by fill. Index 3, the description, is used in
    // plain mode only.
    std::array<QString, 4> lines_;
};

} // namespace

} // namespace reports::labels

namespace Prn {

QWidget* InventoryLabel(platform::ThreadContext& base, const platform::Parameters&)
{
    return (new reports::labels::InventoryLabelRun(data::dataContext(base), false))->begin();
}

QWidget* InventoryLabelBarCode(platform::ThreadContext& base, const platform::Parameters&)
{
    return (new reports::labels::InventoryLabelRun(data::dataContext(base), true))->begin();
}

} // namespace Prn
