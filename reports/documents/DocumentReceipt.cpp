/*
 * Prints the short receipt of a single document. startReceipt settles the document number and
 * starts a ReceiptRun, which describes its page in layout and feeds it row by row. The first
 * readNext fetches the header and starts the line reader, and later calls only pass on the next
 * line. printRecord refreshes amounts_ with each line, and the totals fields read that list when
 * their values are asked for, so they show what the latest line left there.
 */
#include "reports/documents/DocumentReceipt.h"

#include "data/Globals.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ReportProcedure.h"

namespace reports {

namespace {

using namespace reportkit;

class ReceiptRun : public ReportProcedure {
public:
    ReceiptRun(data::Context& ctx, const DocumentSource& source, ReceiptKind kind, std::int32_t number)
        : ReportProcedure(ctx, QString::fromLatin1(source.kind->receipt)), source_(source), kind_(std::move(kind)),
          number_(number)
    {
    }

protected:
    QString progressTitle() const override { return {}; }
    QString iniFile() const override { return QStringLiteral("PVRPTS.INI"); }
    bool previewAllowed() const override { return false; }
    bool noteWhenNothing() const override { return false; }
    QString primaryName() const override { return QString::fromStdString(source_.kind->header().label()); }
    QString printerName(const data::SetRep& ser) const override { return ser.ReceiptPrinter.qstr().trimmed(); }
    bool setsPaper() const override { return false; }
    bool spacerAlways() const override { return false; }

    Layout layout() override
    {
        // Header fields are addressed as prefix, colon and field name, so one layout serves every
        // kind: a prefix of ABC gives ABC:Date.
        const QString p = QString::fromStdString(source_.kind->header().prefix()) + QLatin1Char(':');
        Layout l;
        l.title = procedure();
        l.font = font(kind_.fontFamily, kind_.fontFamily == u"Arial" ? 9 : 8);
        l.detailArea = QRectF(200, 1100, 2900, 9000);
        l.addBand(BandKind::PageHeader, QStringLiteral("header"), {200, 200, 2900, 850})
            .add(fieldOf(QStringLiteral("CompanyLine"), QStringLiteral("SET:COMPANYNAME"), {0, 0, 2900, 0},
                         QStringLiteral("@s40")))
            .add(fieldOf(QStringLiteral("AddressLine"), QStringLiteral("SET:ADDRESS"), {0, 160, 2900, 0},
                         QStringLiteral("@s40")))
            .add(text(QStringLiteral("ReceiptCaption"), {0, 360, 0, 0}, QStringLiteral("Receipt #:")))
            .add(field(p + QString::fromLatin1(source_.kind->numberField), {800, 360, 0, 0}, QStringLiteral("@n08")))
            .add(field(p + "Date", {1900, 360, 0, 0}, QStringLiteral("@d2")))
            .add(text(QStringLiteral("SalesIdCaption"), {0, 540, 0, 0}, QStringLiteral("Sales ID:")))
            .add(field(p + "SalesmanNo", {800, 540, 0, 0}, QStringLiteral("@s10")));
        l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 2900, 170})
            .add(field(kind_.stockField, {0, 0, 1300, 0}, QStringLiteral("@s20")))
            .add(field(kind_.quantityField, {1000, 0, 0, 0}, QStringLiteral("@n12.2")))
            .add(field(kind_.amountField, {1900, 0, 0, 0}, QStringLiteral("@n13.2")));
        Band& t = l.addBand(BandKind::Totals, QStringLiteral("totals"), {0, 0, 2900, 900});
        const int n = int(kind_.totals.size());
        for (int i = 0; i < n; ++i) {
            const ReceiptKind::Total& row = kind_.totals[size_t(i)];
            // Rows stand 170 apart from 60 down, and with lastLineApart the last drops one more
            // row. Three totals then stand at 60, 230 and 570 instead of 60, 230 and 400.
            const double y = 60.0 + i * 170 + (kind_.lastLineApart && i == n - 1 ? 170 : 0);
            t.add(text(QStringLiteral("Caption%1").arg(i + 1), {0, y, 0, 0}, QString::fromLatin1(row.caption)));
            // The source runs when the field is filled, not while the layout is built, so it sees
            // the current amounts_. An index past the end of the list gives 0.
            t.add(field(QString::fromLatin1(row.name), {1700, y, 0, 0}, QString::fromLatin1(row.picture),
                        [this, i] { return QVariant(amounts_.value(i)); }));
        }
        return l;
    }

    std::vector<files::FileManager*> files(data::Context& w) override { return kind_.files(w); }
    std::vector<KeyRange> keyRanges(data::Context& w) override
    {
        // Limits the line table to the one document by giving its number as the key's value.
        const LineSource s = lineSource(source_, w);
        return {{s.table, s.key, {files::Value(std::int64_t(number_))}}};
    }
    // There is nothing to open here, because the reader can start only once readNext has found the
    // header.
    bool openView(data::Context&, QString*) override { return true; }

    Read readNext(data::Context& w, QString* error) override
    {
        if (!started_) {
            started_ = true;
            // A receipt for no document prints nothing and says nothing.
            if (!fetchHeader(source_, w, number_)) {
                nothingToPrint();
                return Read::End;
            }
            // The reader gets the table, key and buffer of this worker's context, and starts only
            // after the header is in its buffer, since the header fields and the amounts are taken
            // from there.
            const LineSource s = lineSource(source_, w);
            lines_.start(w, *s.table, *s.key, *s.buffer, number_);
        }
        return lines_.next(w, error);
    }

    void printRecord(data::Context& w, Report& r) override
    {
        // Worked out again for every line and replaced as a whole, not added up, so kind_.amounts
        // must return complete totals each time, in the order of kind_.totals.
        const std::vector<double> a = kind_.amounts(w);
        amounts_ = QList<double>(a.begin(), a.end());
        r.print(u"detail");
    }
    void closeView(data::Context&) override { lines_.stop(); }

private:
    // Held by reference, so the source must outlive the run. The rows built in DocumentSource.cpp
    // are function statics and do.
    const DocumentSource& source_;
    const ReceiptKind kind_;
    const std::int32_t number_;
    bool started_ = false;
    DocumentLineReader lines_;
    QList<double> amounts_;
};

} // namespace

QWidget* startReceipt(platform::ThreadContext& ctx, const DocumentSource& source, const platform::Parameters& p,
                      ReceiptKind kind)
{
    data::Context& c = data::dataContext(ctx);
    const QString number = QString::fromLatin1(source.numberParameter);
    // A parameter that is present wins even when it is 0 or not a number. Both give 0, which
    // fetchHeader refuses, so nothing prints and the global is not tried.
    const int n = p.contains(number) ? p.value(number).toInt() : globalNumber(source);
    return (new ReceiptRun(c, source, std::move(kind), n))->begin();
}

} // namespace reports
