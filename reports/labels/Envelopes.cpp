/*
 * Prints an envelope for a tagged customer, in a normal and a reversed form of seven sizes. The
 * start functions registered at the bottom build a run for one size and form and hand over to
 * begin(). The tagged customers are gathered and sorted while the total is worked out, then read
 * back one by one into w.CUS. The fields drawn in the layout hold no text themselves: their
 * callbacks read the customer block and return address kept in the run, so those must be filled
 * before the band prints.
 */
#include "reports/labels/LabelReports.h"
#include "reports/labels/LabelSheet.h"

#include "data/tagging/Tagging.h"
#include "reports/framework/DocumentBlocks.h"
#include "shared/routine/Routine.h"

#include <array>

namespace reports::labels {

namespace {

using namespace reportkit;

// Where an envelope's fields stand, in its layout's units.
struct EnvelopeLayout {
    // The two are kept apart because they can differ: No. 11 has a page 4510 high but a band of
    // 4500.
    QSizeF page, band;
    double addresseeX, barY, barHeight;
    // Tops of company, three address lines and city line, in that order; the metric sizes step by
    // 4, the others by about 167.
    std::array<double, 5> addresseeY;
    double nameY;
};

// Normal and reversed forms; they differ only for No. 10 and C6.
std::pair<EnvelopeLayout, EnvelopeLayout> envelopeLayouts(int paper)
{
    namespace p = reportkit::paper;
    // For sizes whose reversed form is identical, one table row serves as both halves of the pair.
    const auto same = [](EnvelopeLayout l) { return std::make_pair(l, l); };
    switch (paper) {
    case p::Envelope9:
        return same({{8896, 3865}, {9500, 3865}, 2979, 1698, 250, {1917, 2083, 2250, 2417, 2583}, 3365});
    // The first row is the normal form. The reversed one moves the addressee left from 3500 to
    // 2979 and up by 83 (2125 to 2042), while the name line stays at 3594.
    case p::Envelope10:
        return {{{9500, 4125}, {9500, 4125}, 3500, 1906, 240, {2125, 2292, 2458, 2625, 2792}, 3594},
                {{9500, 4125}, {9500, 4125}, 2979, 1823, 250, {2042, 2208, 2375, 2542, 2708}, 3594}};
    case p::Envelope11:
        return same({{10385, 4510}, {10385, 4500}, 3417, 1990, 250, {2208, 2375, 2542, 2708, 2875}, 4094});
    case p::Envelope14:
        return same({{11510, 5010}, {11500, 5000}, 3979, 2438, 250, {2656, 2823, 2990, 3156, 3323}, 4563});
    case p::EnvelopeC5:
        return same({{226, 160}, {223, 159}, 67, 79, 6, {85, 89, 93, 97, 101}, 144});
    case p::EnvelopeC6:
        // Here the two forms part only in the bar code's top, 43 against 44.
        return {{{160, 113}, {161, 112}, 36, 43, 6, {49, 53, 57, 61, 65}, 99},
                {{160, 113}, {161, 112}, 36, 44, 6, {49, 53, 57, 61, 65}, 99}};
    // Any paper code without a case of its own also lands here, so a new size needs a case or it
    // is laid out as DL.
    default: // DL
        return same({{217, 109}, {218, 108}, 64, 41, 6, {47, 51, 55, 59, 63}, 95});
    }
}

class EnvelopeRun : public ReportProcedure {
public:
    // The procedure name passed to the base is the one registerAll registers for the same size and
    // form. The size is copied into the run.
    EnvelopeRun(data::Context& ctx, const EnvelopeSize& size, bool reversed)
        : ReportProcedure(ctx, reversed ? size.reversed : size.report), size_(size), reversed_(reversed)
    {
    }

protected:
    QString progressTitle() const override { return QStringLiteral("Printing Envelopes"); }
    QString primaryName() const override { return QStringLiteral("TagFilePos_"); }
    // The envelope's own paper, whatever the report settings' paper is.
    bool setsPaper() const override { return false; }
    bool spacerAlways() const override { return false; }

    // Builds the single detail band. The callbacks capture this, so the run must outlive the
    // layout, and they return what the members hold at the time of the call.
    Layout layout() override
    {
        const EnvelopeLayout e = reversed_ ? envelopeLayouts(size_.paper).second : envelopeLayouts(size_.paper).first;
        // Chooses between the metric and the inch-based literals below. It has to agree with the
        // units of the row in envelopeLayouts, since positions from both are mixed in one band.
        const bool mm = size_.units == Units::Millimetres;
        Layout l;
        // Only the normal No. 10 form takes the first title; the normal forms of the other sizes
        // carry the second one too.
        l.title = !reversed_ && size_.paper == paper::Envelope10 ? QStringLiteral("Envelopes")
                                                                 : QStringLiteral("EnvelopesReverse");
        l.units = size_.units;
        l.paper = size_.paper;
        // Drawn for the envelope lying on its long edge.
        l.landscape = true;
        l.font = font(QStringLiteral("Arial"), 10);
        l.detailArea = QRectF(QPointF(0, 0), e.page);
        // printRecord prints the band by this id, so the two strings must stay equal.
        Band& b = l.addBand(BandKind::Detail, QStringLiteral("envelope"), QRectF(QPointF(0, 0), e.band));
        const Font plain = font(QStringLiteral("Arial"), 11);
        // Return lines: x, line 1's top, size, then the tops and size of lines 2 to 5.
        const double rx = mm ? 13 : 521;
        const QRectF first = mm ? QRectF(rx, 6, 128, 5) : QRectF(rx, 250, 5125, 188);
        const std::array<double, 4> tops = mm ? std::array<double, 4>{11, 15, 19, 23}
                                              : std::array<double, 4>{448, 604, 771, 927};
        const QSizeF returnLine = mm ? QSizeF(117, 5) : QSizeF(4667, 188);
        const QSizeF addressee = mm ? QSizeF(89, 5) : QSizeF(3542, 188);
        b.add(sized(field(QStringLiteral("COMPANYNAME"), first, QStringLiteral("@s40"),
                          [this] { return QVariant(from_[0]); }),
                    font(QStringLiteral("Arial"), 14, true, true)));
        const char* returnNames[] = {"ADDRESSLINE", "ADDRESSLINE2", "ADDRESSLINE3", "CITYSTATEANDZIP"};
        // Index 0 of from_ is the company line above, hence the shift by one: i = 0 shows
        // from_[1], and i = 3 shows from_[4], the city line, with its longer picture.
        for (size_t i = 0; i < 4; ++i)
            b.add(sized(field(QString::fromLatin1(returnNames[i]), QRectF(QPointF(rx, tops[i]), returnLine),
                              i == 3 ? QStringLiteral("@s53") : QStringLiteral("@s40"),
                              [this, i] { return QVariant(from_[i + 1]); }),
                        plain));
        // openReport hides the bar code by this field name, so a rename has to be made in both
        // places.
        b.add(barcode(QStringLiteral("GLO:SUpsCsValue"),
                      {e.addresseeX, e.barY, mm ? 89.0 : 3542.0, e.barHeight}, Symbology::Postnet, 16,
                      [this] { return QVariant(customer_.upsCsValue.qstr()); }));
        const char* names[] = {"GLO:CustomerCompany", "GLO:CustomerAddress", "GLO:CustomerAddress2",
                               "GLO:CustomerAddress3", "GLO:CustomerCityStateAndZip"};
        // Pointers into customer_, which printRecord overwrites in place, so they stay valid from
        // one record to the next. The callbacks copy the pointer, because this array is gone once
        // layout() returns.
        const std::array<const files::Text<40>*, 5> lines{&customer_.company, &customer_.address, &customer_.address2,
                                                          &customer_.address3, &customer_.cityStateAndZip};
        for (size_t i = 0; i < 5; ++i)
            b.add(sized(field(QString::fromLatin1(names[i]), QRectF(QPointF(e.addresseeX, e.addresseeY[i]), addressee),
                              QStringLiteral("@s40"), [line = lines[i]] { return QVariant(line->qstr()); }),
                        plain));
        // The name stands apart from the address block, at the left margin of the return lines and
        // lower down.
        b.add(sized(field(QStringLiteral("GLO:CustomerName"),
                          QRectF(QPointF(rx, e.nameY), mm ? QSizeF(95, 5) : QSizeF(3781, 188)), QStringLiteral("@s40"),
                          [this] { return QVariant(customer_.name.qstr()); }),
                    plain));
        return l;
    }

    std::vector<files::FileManager*> files(data::Context& w) override
    {
        return {&w.Access.Customer, &w.Access.SetRep, &w.Access.SetUp, &w.Access.TagFilePos_};
    }
    qint64 recordsTotal(data::Context& w) override
    {
        // The first callback puts a tagged number into the key field for the lookup by
        // CustomerNo_Key; the second orders the rows by customer number.
        rows_.collect(
            data::tagPositions(w, data::CustomerTags), w.Access.Customer, w.CUS, data::Customer::CustomerNo_Key,
            [](data::Customer& c, const std::string& no) { c.CustomerNo = no; },
            [](const data::Customer& a, const data::Customer& b) { return keyLess(a.CustomerNo.qstr(), b.CustomerNo.qstr()); });
        // An empty selection is reported here, yet the total returned below is still 1, never 0.
        if (rows_.size() == 0)
            nothingToPrint();
        return std::max<qint64>(rows_.size(), 1);
    }
    // No view is needed, as the rows are already in memory. recordsTotal must therefore have run
    // before the first readNext.
    bool openView(data::Context&, QString*) override { return true; }
    Read readNext(data::Context& w, QString*) override { return rows_.next(w.CUS) ? Read::Record : Read::End; }

    void openReport(data::Context& w, Report& r) override
    {
        // The setting's name says the opposite: set, the return address prints.
        if (w.SER.REMOVERETURNADDRESS != 0)
            from_ = returnAddress(w.SET, w.SER, false);
        // A zero setting hides the bar code for the whole run; it is not decided per customer.
        r.setHidden(u"GLO:SUpsCsValue", w.SER.UPSCSValue == 0);
    }

    void printRecord(data::Context& w, Report& r) override
    {
        // Must come before print, whose fields read customer_; the other way round an envelope
        // would show the previous customer.
        customer_ = fillin::customerBlock(w.CUS, w.SER, w.SET, false);
        r.print(u"envelope");
    }

    // Printed, cancelled or nothing tagged: the tags have served.
    void after(int) override { data::NEWTAGPOS_(ctx(), data::CustomerTags); }

private:
    const EnvelopeSize size_;
    const bool reversed_;
    TaggedRecords<data::Customer> rows_;
    fillin::CustomerBlock customer_;
    // Set at most once per run, in openReport; it stays as constructed when the return address is
    // switched off.
    ReturnAddress from_;
};

// Size and form are template arguments because the registered function receives neither: every
// combination becomes a function of its own.
template <size_t Index, bool Reversed> QWidget* startEnvelope(platform::ThreadContext& base, const platform::Parameters&)
{
    return (new EnvelopeRun(data::dataContext(base), envelopeSizes()[Index], Reversed))->begin();
}

// Expands over the indexes, registering the normal forms first and the reversed ones after them.
template <size_t... I> void registerAll(runtime::Runtime& rt, std::index_sequence<I...>)
{
    (rt.registerProcedure(envelopeSizes()[I].report, startEnvelope<I, false>), ...);
    (rt.registerProcedure(envelopeSizes()[I].reversed, startEnvelope<I, true>), ...);
}

} // namespace

} // namespace reports::labels

namespace reports {

void registerEnvelopes(runtime::Runtime& rt)
{
    // Gives the indexes 0 to 6, so envelopeSizes() must hold at least seven entries.
    labels::registerAll(rt, std::make_index_sequence<7>());
}

} // namespace reports
