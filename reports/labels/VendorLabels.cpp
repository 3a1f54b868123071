/*
 * Prints address labels for the tagged vendors, with or without a postal bar code. Before the pass
 * reads anything, the tagged vendors are loaded and sorted in memory; each read then copies one
 * into the vendor buffer. fill() turns that buffer into the address block, and the bands read the
 * block as each label prints. Both forms share one class and differ only in the row table and the
 * bar code.
 */
#include "reports/labels/LabelReports.h"
#include "reports/labels/LabelSheet.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "shared/routine/Routine.h"

#include <array>

namespace reports::labels {

namespace {

using namespace reportkit;

class VendorLabelRun : public LabelSheet {
public:
    VendorLabelRun(data::Context& ctx, bool barCode)
        : LabelSheet(ctx, barCode ? QStringLiteral("Prn:VendorLabelwithBarCode") : QStringLiteral("Prn:VendorLabel"),
                     // The run leaves GLO:TestData at its prompt's kind.
                     {4, QStringLiteral("Printing Vendor Labels"), QStringLiteral("VendorLabels"),
                      data::VendorTags, true, 490, 4}),
          barCode_(barCode)
    {
    }

protected:
    QString primaryName() const override { return QStringLiteral("TagFilePos_"); }
    std::vector<files::FileManager*> files(data::Context& w) override
    {
        return {&w.Access.SetRep, &w.Access.SetUp, &w.Access.TagFilePos_, &w.Access.Vendor};
    }
    qint64 recordsTotal(data::Context& w) override
    {
        // All the reading is done here, so this must run before readNext(), and openView() has
        // nothing left to open. Vendors sort by their name key without regard to case. With no
        // vendor found the total is still 1, so it is never zero, and readNext() ends at once.
        rows_.collect(
            data::tagPositions(w, data::VendorTags), w.Access.Vendor, w.VEN, data::Vendor::Vendor_Key,
            [](data::Vendor& v, const std::string& name) { v.Vendor_ = name; },
            [](const data::Vendor& a, const data::Vendor& b) { return keyLess(a.Vendor_.qstr(), b.Vendor_.qstr()); });
        return std::max<qint64>(rows_.size(), 1);
    }
    bool openView(data::Context&, QString*) override { return true; }
    Read readNext(data::Context& w, QString*) override { return rows_.next(w.VEN) ? Read::Record : Read::End; }

    void addBands(Layout& l) override
    {
        struct Row {
            const char* id;
            QRectF bars; // the bar-code form's
            double width;
            std::array<double, 5> tops;
        };
        const Row plain[] = {
            {"4144", {}, 2365, {115, 250, 396, 542, 688}},
            {"8160", {}, 2365, {104, 250, 396, 542, 688}},
            {"8161", {}, 3448, {104, 250, 396, 542, 688}},
            {"J8163", {}, 3448, {344, 490, 635, 781, 927}},
        };
        const Row withBars[] = {
            {"4144", {229, 73, 2260, 250}, 2365, {292, 417, 552, 688, 823}},
            {"8160", {219, 21, 2521, 260}, 2438, {240, 385, 531, 677, 823}},
            {"8161", {219, 31, 3396, 260}, 3396, {240, 385, 531, 677, 823}},
            {"J8163", {219, 260, 3396, 260}, 3396, {500, 656, 813, 969, 1125}},
        };
        const char* names[] = {"GLO:VendorName", "GLO:VendorAddress", "GLO:VendorAddress2", "GLO:VendorAddress3",
                               "GLO:VendorCityStateAndZip"};
        // These point at the members of vendor_, and each line's source keeps its own copy of the
        // pointer. fill() assigns into the same object for every record, so the pointers stay
        // valid and show the current vendor.
        const std::array<const files::Text<40>*, 5> lines{&vendor_.name, &vendor_.address, &vendor_.address2,
                                                          &vendor_.address3, &vendor_.cityStateAndZip};
        // Both tables need the same number of rows: the choice between two arrays works in this
        // loop only when their types are equal. Every id must be one that stockPitch() knows, or
        // its band gets no size.
        for (const Row& row : barCode_ ? withBars : plain) {
            Band& b = l.addBand(BandKind::Detail, QString::fromLatin1(row.id),
                                QRectF({0, 0}, stockPitch(QString::fromLatin1(row.id))));
            // This stock alone takes 9 point type in place of the sheet's 11.
            if (QLatin1String(row.id) == QLatin1String("4144"))
                b.font = font(QStringLiteral("Arial"), 9, true);
            if (barCode_)
                b.add(barcode(QStringLiteral("GLO:VUpsCsValue"), row.bars, Symbology::Postnet, 16,
                              [this] { return QVariant(vendor_.upsCsValue.qstr()); }));
            for (size_t i = 0; i < 5; ++i)
                b.add(labelLine(QString::fromLatin1(names[i]), 219, row.tops[i], row.width, 177,
                                [line = lines[i]] { return QVariant(line->qstr()); }));
        }
    }

    void fill(data::Context& w, Report&) override { vendor_ = fillin::vendorBlock(w.VEN, w.SER, w.SET); }
    // Runs once the output is over, after the tags are removed, and leaves the global start code
    // at 0.
    void closing() override { data::GLO().StartUp = 0; }

private:
    const bool barCode_;
    TaggedRecords<data::Vendor> rows_;
    fillin::VendorBlock vendor_;
};

} // namespace

} // namespace reports::labels

namespace Prn {

QWidget* VendorLabel(platform::ThreadContext& base, const platform::Parameters&)
{
    return (new reports::labels::VendorLabelRun(data::dataContext(base), false))->begin();
}

QWidget* VendorLabelwithBarCode(platform::ThreadContext& base, const platform::Parameters&)
{
    return (new reports::labels::VendorLabelRun(data::dataContext(base), true))->begin();
}

} // namespace Prn
