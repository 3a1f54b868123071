/*
 * Holds the two fixed tables of label stocks and envelope sizes and the searches over them. The
 * settings store a stock or a size by its display text, and the searches turn that text into an
 * entry or a report name. The tables are built on first use and stay unchanged, so references and
 * pointers into them remain valid.
 */
#include "reports/labels/LabelStocks.h"

#include "platform/files/Types.h"

namespace reports::labels {

const std::vector<LabelStock>& labelStocks()
{
    using S = StockSetting;
    // The order here is the order of the drop lists. A pitch of {2750, 1000} is 2.75 by 1 inch.
    // Changing a name stops settings that hold the old text from matching.
    static const std::vector<LabelStock> t{
        {"4144", "Avery 4144 Dot Matrix - 2.5\"", S::Address, {2500, 1000}, true},
        {"8160", "Avery 8160 Laser/InkJet - 2.625\"", S::Address, {2750, 1000}},
        {"8161", "Avery 8161 Laser/InkJet - 4\"", S::Address, {4115, 1000}},
        {"J8163", "Avery J8163 Laser/InkJet - 99.1mm", S::Address, {4000, 1500}},
        {"8163", "Avery 8163 Laser/InkJet - 2 x 4\"", S::Shipping, {4115, 2000}},
        {"8164", "Avery 8164 Laser/InkJet - 3 1/3 x 4\"", S::Shipping, {4115, 3313}},
        {"J8165", "Avery J8165 Laser/InkJet - 99.1 x 67.7mm", S::Shipping, {4000, 2698}},
    };
    return t;
}

QStringList stockNames(StockSetting setting)
{
    QStringList out;
    for (const LabelStock& s : labelStocks())
        if (s.setting == setting)
            out << s.name;
    return out;
}

QSizeF stockPitch(const QString& id)
{
    for (const LabelStock& s : labelStocks())
        if (s.id == id)
            return s.pitch;
    // A default QSizeF has width and height -1, so isEmpty() is true for an unknown id.
    return {};
}

const LabelStock* stockNamed(StockSetting setting, const QString& settingText)
{
    const QString text = files::clip(settingText);
    // The setting must match as well: the name of a shipping stock kept in the address setting
    // finds nothing.
    for (const LabelStock& s : labelStocks())
        if (s.setting == setting && s.name == text)
            return &s;
    return nullptr;
}

const std::vector<EnvelopeSize>& envelopeSizes()
{
    using reportkit::Units;
    namespace paper = reportkit::paper;
    static const std::vector<EnvelopeSize> t{
        {"09 - 3 7/8 x 8 7/8\"", "Prn:EnvelopeNo09", "Prn:EnvelopeReverseNo09", paper::Envelope9, Units::Thousandths},
        {"10 - 4 1/8 x 9 1/2\"", "Prn:EnvelopeNo10", "Prn:EnvelopeReverseNo10", paper::Envelope10, Units::Thousandths},
        {"11 - 4 1/2 x 10 3/8\"", "Prn:EnvelopeNo11", "Prn:EnvelopeReverseNo11", paper::Envelope11, Units::Thousandths},
        {"14 - 5 x 11 1/2\"", "Prn:EnvelopeNo14", "Prn:EnvelopeReverseNo14", paper::Envelope14, Units::Thousandths},
        {"C5 - 162 x 229mm", "Prn:EnvelopeNoC5", "Prn:EnvelopeReverseNoC5", paper::EnvelopeC5, Units::Millimetres},
        {"C6 - 114 x 162mm", "Prn:EnvelopeNoC6", "Prn:EnvelopeReverseNoC6", paper::EnvelopeC6, Units::Millimetres},
        {"DL - 110 x 220mm", "Prn:EnvelopeNoDL", "Prn:EnvelopeReverseNoDL", paper::EnvelopeDL, Units::Millimetres},
    };
    return t;
}

QStringList envelopeSizeNames()
{
    QStringList out;
    for (const EnvelopeSize& e : envelopeSizes())
        out << e.name;
    return out;
}

QString envelopeReport(const QString& size, bool reverse)
{
    // Whitespace goes at both ends before the comparison; what is left must match exactly, letter
    // case included.
    const QString wanted = size.trimmed();
    for (const EnvelopeSize& e : envelopeSizes())
        if (wanted == e.name)
            return reverse ? e.reversed : e.report;
    return {};
}

} // namespace reports::labels
