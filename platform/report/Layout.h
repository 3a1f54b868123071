#pragma once

#include <QColor>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// A report layout: bands of positioned controls, as plain data. A report
// procedure builds one in code, and a Report run prints from its own copy.
namespace reportkit {

// Coordinates of a layout: thousandths of an inch, or millimetres for some
// envelopes; always measured from the paper's edge (page bands) or from the
// band's top left corner (controls).
enum class Units { Thousandths, Millimetres };
double unitsPerInch(Units units);

// The system's paper codes, as settings and layouts store them.
namespace paper {
inline constexpr int Letter = 1;
inline constexpr int Legal = 5;
inline constexpr int A4 = 9;
inline constexpr int A4Small = 10;
inline constexpr int A5 = 11;
inline constexpr int B4 = 12;         // 250 x 354 mm
inline constexpr int FanfoldUS = 39;  // 14 7/8 x 11 in
inline constexpr int Envelope9 = 19;
inline constexpr int Envelope10 = 20;
inline constexpr int Envelope11 = 21;
inline constexpr int Envelope14 = 23;
inline constexpr int EnvelopeDL = 27;
inline constexpr int EnvelopeC5 = 28;
inline constexpr int EnvelopeC6 = 31;
} // namespace paper

// The page size of a paper code (portrait); invalid for a code we do not know.
QPageSize pageSize(int paperCode);
// A page size's exact portrait size in layout units.
QSizeF paperSize(const QPageSize& size, Units units);

struct Font {
    QString family = QStringLiteral("Arial");
    double points = 10;
    int weight = 400;  // 100 to 900; 700 is bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    bool bold() const { return weight >= 600; }
    bool operator==(const Font&) const = default;
};

inline Font font(const QString& family, double points, bool bold = false, bool italic = false)
{
    Font f;
    f.family = family;
    f.points = points;
    f.weight = bold ? 700 : 400;
    f.italic = italic;
    return f;
}

enum class ControlKind {
    Text,        // fixed text; "?PP?" in it becomes the page total once all pages exist
    Field,       // a value shown through its picture
    Line,        // from the rect's top left to its bottom right
    Box,         // a frame, with an optional caption in its top edge
    Image,       // the picture file named by text, or by the value of its field when it names one
    PageNumber,  // the page's number through the picture
    Sum,         // the sum of a field's printed values
    Count,       // how many times the tallied bands printed
    Barcode,     // the value as bars
};

enum class Symbology { Code39, Postnet };

// When a total starts again from zero.
enum class Reset { Never, Group, Page };

// Where a field's value comes from at print time: usually a record buffer's
// member or a variable of the run, read on the thread that prints.
using ValueSource = std::function<QVariant()>;
// A source that is a value kept in place (a variable of the run): a line
// that is only summed reads it there instead of taking a copy.
struct ValueAt {
    const QVariant* at;
    QVariant operator()() const { return *at; }
};
// What a field's name ("SHI:SHIPPINGMETHOD") reads on the thread that prints;
// empty for a name it does not know.
using FieldBinder = std::function<ValueSource(const QString& field)>;

struct Control {
    ControlKind kind = ControlKind::Text;
    // The control's name without the leading "?" ("String1", "INV:Date");
    // found case-insensitively, with or without the "?".
    QString name;
    // From the band's top left, in layout units; a width or height of 0 is
    // what the content needs.
    QRectF rect;
    QString text;     // Text; Box caption; Image file
    QString picture;  // Field, PageNumber, Sum, Count
    QVariant value;   // Field, Barcode: the value when no source is bound
    // Field, Barcode: the record field shown, bound by name when the run
    // starts unless a source is given; empty is the control's name.
    QString field;
    ValueSource source;
    std::optional<Font> font;  // else the band's, else the layout's
    Qt::Alignment align = Qt::AlignLeft;
    bool hidden = false;
    bool multiline = false;  // wraps at word boundaries within its width
    bool grow = false;       // multiline: taller (and its band with it) to hold all its lines
    double pen = 0;          // Line, Box: stroke width in layout units; 0 is the default hairline
    QColor fill;             // Box: fill, none when invalid

    // Sum: the field control (in a flowing band) whose printed values add up.
    // The values are rounded to that field's picture decimals first, so the
    // sum equals the sum of the printed lines.
    QString sumOf;
    // Count: the bands whose printing counts; empty is every detail band.
    QStringList tally;
    Reset reset = Reset::Never;
    QString resetGroup;  // Reset::Group: the group whose end (after its footer) resets

    Symbology symbology = Symbology::Code39;
};

// Shorthands for layouts built in code.
Control text(const QString& name, QRectF rect, const QString& text);
Control field(const QString& name, QRectF rect, const QString& picture, ValueSource source = {});
// A field control under a name of its own that shows the record field named.
Control fieldOf(const QString& name, const QString& recordField, QRectF rect, const QString& picture);
Control line(const QString& name, QRectF rect, double pen = 0);
Control box(const QString& name, QRectF rect, double pen = 0);
Control image(const QString& name, QRectF rect, const QString& file = {});
Control pageNumber(const QString& name, QRectF rect, const QString& picture);
Control sum(const QString& name, QRectF rect, const QString& picture, const QString& sumOf,
            Reset reset = Reset::Never, const QString& resetGroup = {});
Control count(const QString& name, QRectF rect, const QString& picture, QStringList tally = {},
              Reset reset = Reset::Never, const QString& resetGroup = {});
// Bars of a bar-code font that size: they take the room its glyphs would
// within the box (barcodeInk), not the whole box.
Control barcode(const QString& name, QRectF rect, Symbology symbology, double points, ValueSource source = {});

enum class BandKind {
    PageHeader,   // at its place on every page
    PageFooter,   // at its place when a page ends
    Form,         // at its place under everything else on every page
    Detail,       // printed on demand, flowing through the detail area
    GroupHeader,  // flowing, before the first detail of a group's value
    GroupFooter,  // flowing, after the last detail of a group's value
    Totals,       // flowing, once at the end
};

struct Band {
    BandKind kind = BandKind::Detail;
    QString name;
    // Page header, footer and form: the place on the page, from the paper's
    // edge. Flowing bands: the size; x is an indent from the detail area's
    // left edge, y is not used.
    QRectF rect;
    std::optional<Font> font;
    std::vector<Control> controls;
    // A flowing band printed at this place of the page rather than below the
    // previous band (a new page when the flow has passed it).
    std::optional<QPointF> fixedAt;
    bool pageBefore = false;  // starts a new page unless the page is still empty
    bool pageAfter = false;   // the next band starts a new page
    // A flowing band as tall as what it prints: it ends below its lowest
    // printed item (hidden controls, blank texts and pictures without a file
    // take no room), never above its own height.
    bool fitShown = false;

    Band& add(Control c);
    bool flows() const;
};

// A break on a value: its header prints before the first detail of each value,
// its footer after the last, with the values of that last printed detail.
// Groups are listed from the outermost in.
struct Group {
    QString name;
    ValueSource breakOn;
    QString header;  // band names; either may be empty
    QString footer;
    QString field = {};  // without breakOn: the record field it breaks on, bound by name
};

struct Layout {
    QString title;  // the print job's name
    // The name the report prints as its heading: what its preview window and
    // its PDF are titled; blank: the print job's name.
    QString heading;
    Units units = Units::Thousandths;
    int paper = paper::Letter;
    bool landscape = false;
    Font font;
    // Where the flowing bands go, from the paper's edge; empty is the page.
    QRectF detailArea;
    // Label sheets: flowing bands fill the detail area across, then down, one
    // label at a time, at the pitch of the first label band printed.
    bool labels = false;
    std::vector<Band> bands;
    std::vector<Group> groups;

    Band& addBand(BandKind kind, const QString& name, QRectF rect);
    Group& addGroup(const QString& name, ValueSource breakOn, const QString& header = {},
                    const QString& footer = {});
};

// Names are compared without a leading "?" and without regard to case.
QString normalName(QStringView name);

} // namespace reportkit
