/*
 * Prints the company's own address on label sheets. recordsTotal() fetches the company record into
 * rows_ and so has to run before readNext(), which hands it out; fill() then composes the five
 * lines that the bands read. There is one band for each of four label stocks, named after the
 * stock.
 */
#include "reports/labels/LabelReports.h"
#include "reports/labels/LabelSheet.h"

#include "reports/framework/DocumentBlocks.h"

namespace reports::labels {

namespace {

using namespace reportkit;

class UserLabelRun : public LabelSheet {
public:
    explicit UserLabelRun(data::Context& ctx)
        : LabelSheet(ctx, QStringLiteral("Prn:UserLabel"),
                     {3, QStringLiteral("Printing Company Labels"), QStringLiteral("UserLabels")})
    {
    }

protected:
    QString primaryName() const override { return QStringLiteral("SetUp"); }
    std::vector<files::FileManager*> files(data::Context& w) override { return {&w.Access.SetRep, &w.Access.SetUp}; }

    // The company's one record; none: nothing to print.
    qint64 recordsTotal(data::Context& w) override
    {
        // The key value has to be in the record before the fetch. If the fetch fails, rows_ stays
        // empty and readNext() ends at once, although the total returned is still 1.
        w.SET.RECORDNO = 1;
        if (w.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == files::Level::Benign)
            rows_.add(w.SET);
        return 1;
    }
    bool openView(data::Context&, QString*) override { return true; }
    Read readNext(data::Context& w, QString*) override { return rows_.next(w.SET) ? Read::Record : Read::End; }

    void addBands(Layout& l) override
    {
        struct Row {
            const char* id;
            double width, cityWidth;
            std::array<double, 5> tops;
        };
        const Row rows[] = {
            {"4144", 2365, 2365, {125, 260, 396, 531, 667}},
            {"8160", 2365, 2365, {125, 260, 396, 531, 667}},
            {"8161", 3521, 3646, {125, 260, 396, 531, 667}},
            {"J8163", 3646, 3646, {344, 490, 635, 781, 927}},
        };
        // One index picks name, top and text, so this order must match that of lines_. Index 4 is
        // the city line, the only one to use cityWidth: 3646 instead of 3521 on 8161.
        const char* names[] = {"COMPANYNAME", "ADDRESSLINE", "ADDRESSLINE2", "ADDRESSLINE3", "CITYSTATEANDZIP"};
        for (const Row& row : rows) {
            Band& b = l.addBand(BandKind::Detail, QString::fromLatin1(row.id),
                                QRectF({0, 0}, stockPitch(QString::fromLatin1(row.id))));
            b.font = font(QStringLiteral("Arial"), 9, true);
            for (size_t i = 0; i < 5; ++i)
                b.add(labelLine(QString::fromLatin1(names[i]), 156, row.tops[i], i == 4 ? row.cityWidth : row.width, 156,
                                [this, i] { return QVariant(lines_[i]); }));
        }
    }

    void fill(data::Context& w, Report&) override
    {
        // Replaces the lines before the label is printed; the bands' sources look them up by index
        // at that time.
        lines_ = returnAddress(w.SET, w.SER, w.SER.NOCOMPANYPHONENO == 0);
    }

private:
    TaggedRecords<data::SetUp> rows_;
    ReturnAddress lines_;
};

} // namespace

} // namespace reports::labels

namespace Prn {

QWidget* UserLabel(platform::ThreadContext& base, const platform::Parameters&)
{
    return (new reports::labels::UserLabelRun(data::dataContext(base)))->begin();
}

} // namespace Prn
