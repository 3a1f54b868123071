/*
 * Turns paper codes into page sizes and page sizes into layout units, and builds the controls,
 * bands and groups of a layout. A caller takes a band from addBand, fills it through add with
 * controls made by the free functions here, and lists its groups with addGroup. A value source is
 * stored on the way, not called. Control names pass through normalName, while band and group names
 * are kept as given.
 */
#include "platform/report/Layout.h"

namespace reportkit {

double unitsPerInch(Units units)
{
    return units == Units::Millimetres ? 25.4 : 1000.0;
}

QPageSize pageSize(int paperCode)
{
    switch (paperCode) {
    case paper::Letter: return QPageSize(QPageSize::Letter);
    case paper::Legal: return QPageSize(QPageSize::Legal);
    case paper::A4:
    case paper::A4Small: return QPageSize(QPageSize::A4);
    case paper::A5: return QPageSize(QPageSize::A5);
    // Not Qt's B4 (250 x 353): the system's own 250 x 354 mm.
    case paper::B4:
        // ExactMatch is needed: Qt's default fuzzy match takes a size within 3 points of a
        // standard one as that one, and 354 mm is under 3 points from 353, so the page would turn
        // back into Qt's B4.
        return QPageSize(QSizeF(250, 354), QPageSize::Millimeter, QStringLiteral("B4"), QPageSize::ExactMatch);
    case paper::FanfoldUS: return QPageSize(QPageSize::FanFoldUS);
    case paper::Envelope9: return QPageSize(QPageSize::Envelope9);
    case paper::Envelope10: return QPageSize(QPageSize::Envelope10);
    case paper::Envelope11: return QPageSize(QPageSize::Envelope11);
    case paper::Envelope14: return QPageSize(QPageSize::Envelope14);
    case paper::EnvelopeDL: return QPageSize(QPageSize::EnvelopeDL);
    case paper::EnvelopeC5: return QPageSize(QPageSize::EnvelopeC5);
    case paper::EnvelopeC6: return QPageSize(QPageSize::EnvelopeC6);
    default: return QPageSize();
    }
}

QSizeF paperSize(const QPageSize& size, Units units)
{
    // Qt's inch table rounds some sizes (4.12 for the 4 1/8 in of a #10
    // envelope); its whole points are exact.
    if (size.definitionUnits() == QPageSize::Millimeter) {
        const QSizeF mm = size.definitionSize();
        // 1000 / 25.4 is thousandths of an inch per millimetre: A4's 210 mm becomes about 8268.
        return units == Units::Millimetres ? mm : mm * (1000.0 / 25.4);
    }
    // A point is 1/72 inch: the #10 envelope is 297 points wide, so 4.125 in, which gives 4125
    // thousandths or 104.775 mm.
    const QSizeF inches = QSizeF(size.sizePoints()) / 72.0;
    return inches * unitsPerInch(units);
}

Control text(const QString& name, QRectF rect, const QString& text)
{
    Control c;
    c.kind = ControlKind::Text;
    c.name = normalName(name);
    c.rect = rect;
    c.text = text;
    return c;
}

Control field(const QString& name, QRectF rect, const QString& picture, ValueSource source)
{
    Control c;
    c.kind = ControlKind::Field;
    c.name = normalName(name);
    c.rect = rect;
    c.picture = picture;
    c.source = std::move(source);
    return c;
}

Control fieldOf(const QString& name, const QString& recordField, QRectF rect, const QString& picture)
{
    Control c = field(name, rect, picture);
    c.field = recordField;
    return c;
}

Control line(const QString& name, QRectF rect, double pen)
{
    Control c;
    c.kind = ControlKind::Line;
    c.name = normalName(name);
    c.rect = rect;
    c.pen = pen;
    return c;
}

Control box(const QString& name, QRectF rect, double pen)
{
    Control c = line(name, rect, pen);
    c.kind = ControlKind::Box;
    return c;
}

Control image(const QString& name, QRectF rect, const QString& file)
{
    Control c;
    c.kind = ControlKind::Image;
    c.name = normalName(name);
    c.rect = rect;
    c.text = file;
    return c;
}

Control pageNumber(const QString& name, QRectF rect, const QString& picture)
{
    Control c;
    c.kind = ControlKind::PageNumber;
    c.name = normalName(name);
    c.rect = rect;
    c.picture = picture;
    return c;
}

Control sum(const QString& name, QRectF rect, const QString& picture, const QString& sumOf, Reset reset,
            const QString& resetGroup)
{
    Control c;
    c.kind = ControlKind::Sum;
    c.name = normalName(name);
    c.rect = rect;
    c.picture = picture;
    // Normalised as the control names are, so "?Amount" finds the control stored as "Amount";
    // resetGroup stays as given, like the names addGroup stores.
    c.sumOf = normalName(sumOf);
    c.reset = reset;
    c.resetGroup = resetGroup;
    return c;
}

Control count(const QString& name, QRectF rect, const QString& picture, QStringList tally, Reset reset,
              const QString& resetGroup)
{
    Control c;
    c.kind = ControlKind::Count;
    c.name = normalName(name);
    c.rect = rect;
    c.picture = picture;
    c.tally = std::move(tally);
    c.reset = reset;
    c.resetGroup = resetGroup;
    return c;
}

Control barcode(const QString& name, QRectF rect, Symbology symbology, double points, ValueSource source)
{
    Control c;
    c.kind = ControlKind::Barcode;
    c.name = normalName(name);
    c.rect = rect;
    c.symbology = symbology;
    // The font the layouts name for the bars; only its size reaches the page.
    c.font = font(symbology == Symbology::Code39 ? QStringLiteral("Free 3 of 9") : QStringLiteral("USPSTTF"), points);
    c.source = std::move(source);
    return c;
}

Band& Band::add(Control c)
{
    controls.push_back(std::move(c));
    return *this;
}

// Tests for the kinds with a fixed place, so a kind added to BandKind later counts as flowing
// unless it is listed here.
bool Band::flows() const
{
    return kind != BandKind::PageHeader && kind != BandKind::PageFooter && kind != BandKind::Form;
}

// The reference points into the bands vector, and the next addBand may move its contents, so fill
// one band before adding another.
Band& Layout::addBand(BandKind kind, const QString& name, QRectF rect)
{
    Band b;
    b.kind = kind;
    b.name = name;
    b.rect = rect;
    bands.push_back(std::move(b));
    return bands.back();
}

// Call it for the outermost group first, since the order of calls is the order of nesting. The
// reference holds until the next addGroup.
Group& Layout::addGroup(const QString& name, ValueSource breakOn, const QString& header, const QString& footer)
{
    groups.push_back(Group{name, std::move(breakOn), header, footer});
    return groups.back();
}

// Drops one leading "?" and then the blanks at both ends: "? INV:Date " gives "INV:Date". Case is
// kept, so whoever compares names must ignore it.
QString normalName(QStringView name)
{
    if (name.startsWith(u'?'))
        name = name.mid(1);
    return name.trimmed().toString();
}

} // namespace reportkit
