/*
 * Lays out a banded report: print() turns a band's controls into items, puts them on pages and
 * adds their figures to the totals. A detail first passes breaks(), which closes and opens groups;
 * then build() reads the values, flow() finds the place and breaks pages, emitItems() moves the
 * items onto the page, and afterPrint() tallies. Sources are read during print(), so the caller
 * must have its row ready before the call. By the time a group or page footer prints, the sources
 * may hold the next row, so footers read a snapshot taken after the last detail. finish() or
 * closePages() ends the run.
 */
#include "platform/report/Report.h"

#include "platform/picture/Picture.h"
#include "platform/report/Barcode.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace reportkit {

namespace {

// Slack for comparing positions in page units, so a band that ends exactly at the foot of the area
// is not sent to the next page by a rounding error.
constexpr double Eps = 1e-6;

// Names are stored and looked up through this one form, so a lookup does not depend on upper or
// lower case.
QString key(QStringView name)
{
    return normalName(name).toCaseFolded();
}

// Decides by the type a value has, not by what it looks like: a string of digits is text here,
// while a bool counts as a number and sums as 1 or 0.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// The value's type, not the picture, chooses between number and text formatting. A null value
// gives an empty text, which is not the same as zero.
QString shownValue(const QString& pic, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (isNumber(v)) {
        const double d = v.toDouble();
        return pic.trimmed().isEmpty() ? picture::plainText(d) : picture::format(pic, d);
    }
    const QString s = v.toString();
    return pic.trimmed().isEmpty() ? s : picture::format(pic, s);
}

namespace {

// Only blanks at the end go; those in front are kept as indentation, and a text of nothing but
// blanks becomes empty, which callers take as nothing to print.
QString chopBlanks(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    s.truncate(n);
    return s;
}

// Decimals a tallied value is rounded to: those its own field prints, else the
// total's; none for a picture that is not a number.
std::optional<int> decimalsOf(const QString& pic)
{
    const auto p = picture::Picture::cached(pic);
    if (p && p->kind() == picture::Picture::Kind::Number)
        return p->decimals();
    return std::nullopt;
}

bool textual(ControlKind k)
{
    return k == ControlKind::Text || k == ControlKind::Field || k == ControlKind::PageNumber ||
           k == ControlKind::Sum || k == ControlKind::Count;
}

} // namespace

// Indexes the named controls by band and control position. The positions must stay true, so
// nothing may add, remove or reorder bands or controls afterwards. Controls that share a name are
// kept in layout order, and find() and control() give the first of them.
Report::Report(Layout layout)
    : layout_(std::move(layout))
    , measure_(layout_.units)
{
    useFontSubstitutes();
    for (int b = 0; b < int(layout_.bands.size()); ++b) {
        const Band& band = layout_.bands[size_t(b)];
        for (int c = 0; c < int(band.controls.size()); ++c) {
            const QString k = key(band.controls[size_t(c)].name);
            if (!k.isEmpty())
                names_[k].append(Ref{b, c});
        }
    }
}

QList<Report::Ref> Report::refs(QStringView name, bool required)
{
    const auto it = names_.constFind(key(name));
    if (it == names_.constEnd()) {
        if (required)
            throw std::out_of_range("The report layout has no control named " + name.toString().toStdString());
        return {};
    }
    return *it;
}

// A control handed out may have its source or font changed: what is kept of them is found again.
Control* Report::find(QStringView name)
{
    // This renews what is kept only for changes made before the next print. A pointer held across
    // a print has to be asked for again before the source, font or picture is changed through it.
    controlsKnown_ = false;
    const QList<Ref> r = refs(name, false);
    return r.isEmpty() ? nullptr : &layout_.bands[size_t(r[0].band)].controls[size_t(r[0].control)];
}

Control& Report::control(QStringView name)
{
    controlsKnown_ = false;
    const Ref r = refs(name, true).first();
    return layout_.bands[size_t(r.band)].controls[size_t(r.control)];
}

QList<Control*> Report::controls(QStringView name)
{
    controlsKnown_ = false;
    QList<Control*> out;
    for (const Ref& r : refs(name, false))
        out << &layout_.bands[size_t(r.band)].controls[size_t(r.control)];
    return out;
}

// Asks the binder for a source by field name, or by the control's own name where it has no field.
// A source set by bind() is left alone. setValue() clears the source, so a value set before this
// call gives way to any source the binder finds.
void Report::bindFields(const FieldBinder& binder)
{
    checkOpen();
    controlsKnown_ = false;
    for (Band& b : layout_.bands)
        for (Control& c : b.controls) {
            // A picture is bound only when it names a field for its file.
            const bool bound = c.kind == ControlKind::Field || c.kind == ControlKind::Barcode ||
                               (c.kind == ControlKind::Image && !c.field.isEmpty());
            if (c.source || !bound)
                continue;
            if (ValueSource s = binder(c.field.isEmpty() ? c.name : c.field))
                c.source = std::move(s);
        }
    // A group left without breakOn has the same null value at every detail and so never causes a
    // break of its own.
    for (Group& g : layout_.groups)
        if (!g.breakOn && !g.field.isEmpty())
            g.breakOn = binder(g.field);
}

void Report::bind(QStringView name, ValueSource source)
{
    controlsKnown_ = false;
    for (const Ref& r : refs(name, true))
        layout_.bands[size_t(r.band)].controls[size_t(r.control)].source = source;
}

void Report::setValue(QStringView name, const QVariant& value)
{
    controlsKnown_ = false;
    for (const Ref& r : refs(name, true)) {
        Control& c = layout_.bands[size_t(r.band)].controls[size_t(r.control)];
        c.value = value;
        // valueOf() prefers a source to a fixed value, so the new value would not show while a
        // source remained.
        c.source = {};
    }
}

// Nothing kept by knowControls() depends on the text, and build() reads it from the control each
// time, so controlsKnown_ can stay as it is. The same holds for setHidden() and moveTo().
void Report::setText(QStringView name, const QString& text)
{
    for (const Ref& r : refs(name, true))
        layout_.bands[size_t(r.band)].controls[size_t(r.control)].text = text;
}

void Report::setPicture(QStringView name, const QString& picture)
{
    // The decimals of the totals it feeds are found again.
    controlsKnown_ = false;
    for (const Ref& r : refs(name, true))
        layout_.bands[size_t(r.band)].controls[size_t(r.control)].picture = picture;
}

void Report::setHidden(QStringView name, bool hidden)
{
    for (const Ref& r : refs(name, true))
        layout_.bands[size_t(r.band)].controls[size_t(r.control)].hidden = hidden;
}

void Report::setFont(QStringView name, const Font& font)
{
    controlsKnown_ = false;
    for (const Ref& r : refs(name, true))
        layout_.bands[size_t(r.band)].controls[size_t(r.control)].font = font;
}

// An image control without a source keeps its file name in its text. Where a source is bound,
// build() takes the name from there instead.
void Report::setImage(QStringView name, const QString& file)
{
    setText(name, file);
}

// The point is measured from the band's own corner in layout units; where the band stands on the
// page is added only in emitItems().
void Report::moveTo(QStringView name, QPointF topLeft)
{
    for (const Ref& r : refs(name, true))
        layout_.bands[size_t(r.band)].controls[size_t(r.control)].rect.moveTopLeft(topLeft);
}

void Report::setAllRegular()
{
    controlsKnown_ = false;
    auto regular = [](Font& f) {
        f.weight = 400;
        f.italic = false;
    };
    regular(layout_.font);
    for (Band& b : layout_.bands) {
        if (b.font)
            regular(*b.font);
        for (Control& c : b.controls)
            if (c.font)
                regular(*c.font);
    }
}

// Replaces size and face wherever a band or control has a font of its own. Those without one fall
// back to the layout's font, which is replaced first.
void Report::setOneFont(const Font& font)
{
    controlsKnown_ = false;
    layout_.font = font;
    for (Band& b : layout_.bands) {
        if (b.font)
            b.font = font;
        // The bars keep the size the layout drew them at.
        for (Control& c : b.controls)
            if (c.font && c.kind != ControlKind::Barcode)
                c.font = font;
    }
}

// Read by startPage(), so it counts from the next page begun; a page already open keeps its size.
void Report::setPaper(int paperCode)
{
    layout_.paper = paperCode;
}

// Remembers the last name found, so printing the same band line after line costs one comparison
// instead of a search. The caller's spelling is remembered, since the quick test minds upper and
// lower case and the search does not.
int Report::bandIndex(QStringView name) const
{
    if (lastBand_ >= 0 && name == lastBandName_)
        return lastBand_;
    for (int b = 0; b < int(layout_.bands.size()); ++b)
        if (layout_.bands[size_t(b)].name.compare(name, Qt::CaseInsensitive) == 0) {
            lastBandName_ = name.toString();
            lastBand_ = b;
            return b;
        }
    throw std::out_of_range("The report layout has no band named " + name.toString().toStdString());
}

void Report::checkOpen() const
{
    if (finished_)
        throw std::logic_error("The report has finished; nothing more prints");
}

// Runs once, at the first print, to turn the layout's names into indexes: bands by kind, group
// headers and footers, totals with their sources, and for each band the totals it feeds. A name
// that leads nowhere throws here, with the sum, group or band named in the message.
void Report::prepare()
{
    if (prepared_)
        return;
    prepared_ = true;
    controlsKnown_ = false;  // what is kept of them reads the totals made here
    const int nb = int(layout_.bands.size());
    totalOf_.assign(size_t(nb), {});
    snapshot_.assign(size_t(nb), {});
    for (int b = 0; b < nb; ++b) {
        const Band& band = layout_.bands[size_t(b)];
        totalOf_[size_t(b)].assign(band.controls.size(), -1);
        switch (band.kind) {
        case BandKind::Form: formBands_.push_back(b); break;
        case BandKind::PageHeader: headerBands_.push_back(b); break;
        case BandKind::PageFooter: footerBands_.push_back(b); break;
        case BandKind::Totals: totalsBands_.push_back(b); break;
        default: break;
        }
        // Only these kinds are printed after their row may have gone. The other bands keep an
        // empty snapshot, which tells valueOf() to read the source.
        if (band.kind == BandKind::GroupFooter || band.kind == BandKind::PageFooter ||
            band.kind == BandKind::PageHeader)
            snapshot_[size_t(b)].resize(band.controls.size());
    }
    auto groupIndex = [this](const QString& name) {
        for (int g = 0; g < int(layout_.groups.size()); ++g)
            if (layout_.groups[size_t(g)].name.compare(name, Qt::CaseInsensitive) == 0)
                return g;
        throw std::out_of_range("The report layout has no group named " + name.toStdString());
    };
    for (const Group& g : layout_.groups) {
        groupHeader_.push_back(g.header.isEmpty() ? -1 : bandIndex(g.header));
        groupFooter_.push_back(g.footer.isEmpty() ? -1 : bandIndex(g.footer));
    }
    for (int b = 0; b < nb; ++b) {
        const Band& band = layout_.bands[size_t(b)];
        for (int c = 0; c < int(band.controls.size()); ++c) {
            const Control& ctl = band.controls[size_t(c)];
            if (ctl.kind != ControlKind::Sum && ctl.kind != ControlKind::Count)
                continue;
            Total t;
            t.at = Ref{b, c};
            t.reset = ctl.reset;
            if (ctl.reset == Reset::Group)
                t.resetGroup = groupIndex(ctl.resetGroup);
            // A sum takes the first field of that name in a band that flows. Bands printed by
            // themselves on every page never pass afterPrint(), so a field there would add
            // nothing.
            if (ctl.kind == ControlKind::Sum) {
                for (const Ref& r : refs(ctl.sumOf, false)) {
                    const Band& sb = layout_.bands[size_t(r.band)];
                    if (sb.flows() && sb.controls[size_t(r.control)].kind == ControlKind::Field) {
                        t.source = r;
                        break;
                    }
                }
                if (t.source.band < 0)
                    throw std::out_of_range("The sum " + ctl.name.toStdString() + " adds up no field named " +
                                            ctl.sumOf.toStdString());
            } else {
                for (const QString& name : ctl.tally)
                    t.tally.push_back(bandIndex(name));
            }
            totalOf_[size_t(b)][size_t(c)] = int(totals_.size());
            totals_.push_back(t);
        }
    }
    // Turned round from totals to bands, so afterPrint() looks only at the totals its band feeds.
    // A count without a tally list belongs to every detail band: with two detail bands it stands
    // in both lists.
    feeds_.assign(size_t(nb), {});
    summed_.assign(size_t(nb), {});
    for (int i = 0; i < int(totals_.size()); ++i) {
        const Total& t = totals_[size_t(i)];
        if (t.source.band >= 0) {
            feeds_[size_t(t.source.band)].push_back(i);
            summed_[size_t(t.source.band)].push_back(t.source.control);
            continue;
        }
        for (int b = 0; b < nb; ++b)
            if (t.tally.empty() ? layout_.bands[size_t(b)].kind == BandKind::Detail
                                : std::find(t.tally.begin(), t.tally.end(), b) != t.tally.end())
                feeds_[size_t(b)].push_back(i);
    }
    // Two totals over one field, say a page sum and a group sum, would list its control twice;
    // once is enough for valuesOf() to read it.
    for (std::vector<int>& controls : summed_) {
        std::sort(controls.begin(), controls.end());
        controls.erase(std::unique(controls.begin(), controls.end()), controls.end());
    }
}

// Totals are read as they stand even for a footer, since they are reset only after the footers
// have printed. The snapshot serves controls with a source; before the first detail there is none,
// and the source is asked directly.
QVariant Report::valueOf(int band, int control, bool fromSnapshot)
{
    const Control& c = layout_.bands[size_t(band)].controls[size_t(control)];
    if (c.kind == ControlKind::Sum || c.kind == ControlKind::Count) {
        const int t = totalOf_[size_t(band)][size_t(control)];
        return t < 0 ? QVariant() : QVariant(totals_[size_t(t)].value);
    }
    if (fromSnapshot && haveSnapshot_ && c.source && !snapshot_[size_t(band)].empty())
        return snapshot_[size_t(band)][size_t(control)];
    return c.source ? c.source() : c.value;
}

// Fills silent_, which the next call overwrites, so the result has to be used at once. places
// points either at the caller's own variable or at the copy in values.
const Report::Built& Report::valuesOf(int band)
{
    // As build() reads them, and only those a sum adds up: nothing reads the
    // others. A value kept in place is read there: copying each of a run's
    // figures at every line costs more than summing them.
    knowControls();
    Built& out = silent_;
    const Band& b = layout_.bands[size_t(band)];
    out.height = b.rect.height();
    out.values.resize(b.controls.size());
    out.places.resize(b.controls.size());
    for (const int i : summed_[size_t(band)]) {
        QVariant& value = out.values[size_t(i)];
        const QVariant* at = placed_[size_t(band)][size_t(i)];
        // A hidden field gives an invalid value, as it does in build(), so a line adds the same to
        // the sums whether printed or silent.
        if (b.controls[size_t(i)].hidden) {
            if (value.isValid())
                value = QVariant();
            at = nullptr;
        } else if (!at) {
            value = valueOf(band, i, false);
        }
        out.places[size_t(i)] = at ? at : &value;
    }
    return out;
}

// Works in two passes. The first reads the values, wraps the texts and finds how far controls grow
// and push each other down; the second makes the items, in layout order and measured from the
// band's corner. Hidden controls take part in neither. Nothing is put on a page here, so flow()
// can still choose where the band goes.
Report::Built Report::build(int band, bool fromSnapshot)
{
    knowControls();
    Built out;
    const Band& b = layout_.bands[size_t(band)];
    const std::vector<FontRef>& fonts = fonts_[size_t(band)];
    const size_t n = b.controls.size();
    out.height = b.rect.height();
    out.values.resize(n);

    // What the first pass finds for the second: extra is the height a text needs beyond its drawn
    // one, shift how far grown controls above push this one down.
    struct Prep {
        QString text;
        QStringList lines;
        bool wrapped = false;
        double lineSpacing = 0;
        double extra = 0;
        double shift = 0;
    };
    std::vector<Prep> prep(n);
    bool anyGrowth = false;

    for (size_t i = 0; i < n; ++i) {
        const Control& c = b.controls[i];
        if (c.hidden)
            continue;
        Prep& p = prep[i];
        const Font& f = *fonts[i];
        switch (c.kind) {
        case ControlKind::Text: p.text = c.text; break;
        case ControlKind::Field:
        case ControlKind::Sum:
        case ControlKind::Count:
            out.values[i] = valueOf(band, int(i), fromSnapshot);
            p.text = shownValue(c.picture, out.values[i]);
            break;
        case ControlKind::Barcode: out.values[i] = valueOf(band, int(i), fromSnapshot); break;
        default: break;
        }
        if (c.multiline && textual(c.kind)) {
            // A control drawn without a width wraps at the band's right edge.
            const double width = c.rect.width() > 0 ? c.rect.width() : b.rect.width() - c.rect.x();
            p.wrapped = true;
            p.lineSpacing = measure_.lineSpacing(f);
            p.lines = width > 0 ? measure_.wrap(f, p.text, width) : p.text.split(u'\n');
            const double needed = double(p.lines.size()) * p.lineSpacing;
            // Three lines of 150 in a height of 200 need 450: a growing control gets 250 extra.
            // One that may not grow keeps the lines that fit, here one, and never fewer than one,
            // so that some text shows even in a height less than a line.
            if (c.grow || c.rect.height() <= 0) {
                p.extra = std::max(0.0, needed - std::max(0.0, c.rect.height()));
                anyGrowth = anyGrowth || p.extra > 0;
            } else {
                const int fit = std::max(1, int(std::floor((c.rect.height() + Eps) / p.lineSpacing)));
                while (p.lines.size() > fit)
                    p.lines.removeLast();
            }
        }
    }

    // Controls below a grown one move down with it; the band grows by the most.
    if (anyGrowth) {
        // Taken from the top down, so a control's own shift is settled before it pushes others. If
        // A grows by 250 and B below it by 100, a control C under B moves 350, and the band grows
        // by at least that. Controls standing beside a grown one stay where they are.
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t z) { return b.controls[a].rect.top() < b.controls[z].rect.top(); });
        double growth = 0;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = order[k];
            const QRectF& r = b.controls[i].rect;
            for (size_t m = 0; m < k; ++m) {
                const size_t g = order[m];
                if (prep[g].extra > 0 && b.controls[g].rect.bottom() <= r.top() + Eps)
                    prep[i].shift = std::max(prep[i].shift, prep[g].shift + prep[g].extra);
            }
            growth = std::max(growth, prep[i].shift + prep[i].extra);
        }
        out.height += growth;
    }

    for (size_t i = 0; i < n; ++i) {
        const Control& c = b.controls[i];
        if (c.hidden)
            continue;
        const Prep& p = prep[i];
        const QRectF r = c.rect.translated(0, p.shift);
        const FontRef f = fonts[i];
        Item item;
        item.control = c.name;
        switch (c.kind) {
        case ControlKind::Text:
        case ControlKind::Field:
        case ControlKind::Sum:
        case ControlKind::Count:
        case ControlKind::PageNumber: {
            item.kind = Item::Kind::Text;
            item.font = f;
            item.align = c.align;
            if (p.wrapped) {
                for (qsizetype k = 0; k < p.lines.size(); ++k) {
                    const QString line = chopBlanks(p.lines[k]);
                    // A blank line makes no item but keeps its room, since the next line's place
                    // is worked out from its number.
                    if (line.isEmpty())
                        continue;
                    Item li = item;
                    li.text = line;
                    li.rect = QRectF(r.left(), r.top() + double(k) * p.lineSpacing,
                                     c.rect.width() > 0 ? r.width() : b.rect.width() - r.left(), p.lineSpacing);
                    out.items.push_back(std::move(li));
                }
                break;
            }
            item.text = chopBlanks(p.text);
            const double h = r.height() > 0 ? r.height() : measure_.height(f);
            // The number is known only once the page is, so the item goes out without text and its
            // index is noted; emitItems() fills it in. The index is good only while the items stay
            // in this order.
            if (c.kind == ControlKind::PageNumber) {
                item.rect = QRectF(r.left(), r.top(), r.width(), h);
                out.pageNumbers.emplace_back(out.items.size(), int(i));
                out.items.push_back(std::move(item));
                break;
            }
            if (item.text.isEmpty())
                break;
            if (r.width() > 0) {
                item.rect = QRectF(r.left(), r.top(), r.width(), h);
            } else {
                // Runs from its left edge, so nothing to align within. Not
                // measured here: nothing reads the width, and measuring every
                // such text would cost the data pass as much as painting it.
                item.rect = QRectF(r.left(), r.top(), 0, h);
                item.align = Qt::AlignLeft;
            }
            out.items.push_back(std::move(item));
            break;
        }
        case ControlKind::Line:
        case ControlKind::Box:
            item.kind = c.kind == ControlKind::Line ? Item::Kind::Line : Item::Kind::Box;
            item.rect = r;
            item.pen = c.pen;
            item.fill = c.fill;
            item.font = f;
            out.items.push_back(item);
            if (c.kind == ControlKind::Box && !chopBlanks(c.text).isEmpty()) {
                // A group box: its caption breaks the top edge.
                Item caption;
                caption.kind = Item::Kind::Text;
                caption.control = c.name;
                caption.font = f;
                caption.text = chopBlanks(c.text);
                // With a text height of 160 on a box whose top is at 500, the caption covers 420
                // to 580. Its white fill hides the edge behind it because it comes after the box
                // in the items.
                const double h = measure_.height(f);
                caption.rect = QRectF(r.left() + h / 2, r.top() - h / 2, measure_.width(f, caption.text), h);
                caption.fill = Qt::white;
                out.items.push_back(std::move(caption));
            }
            break;
        case ControlKind::Image: {
            const QString file = (c.source ? c.source().toString() : c.text).trimmed();
            if (file.isEmpty())
                break;
            item.kind = Item::Kind::Image;
            item.rect = r;
            item.text = file;
            out.items.push_back(std::move(item));
            break;
        }
        case ControlKind::Barcode: {
            const QVariant& v = out.values[i];
            const QString value = isNumber(v) ? picture::plainText(v.toDouble()) : v.toString();
            QString error;
            item.kind = Item::Kind::Bars;
            // The bars where the bar-code font would ink them, clear of the lines above and below.
            item.rect = barcodeInk(r, f->points, layout_.units);
            item.bars = barcodeBars(c.symbology, value, item.rect, &error);
            // The refusal is logged each time but remembered once per value and reason, so a value
            // repeated down a long run fills one entry.
            if (!error.isEmpty()) {
                qWarning().noquote() << "Bar code" << c.name << "of" << value << ":" << error;
                const QString refused = value.trimmed() + QStringLiteral(": ") + error;
                if (!refusedBarcodes_.contains(refused))
                    refusedBarcodes_.push_back(refused);
            }
            if (!item.bars.empty())
                out.items.push_back(std::move(item));
            break;
        }
        }
    }
    // Here the lowest item made sets the height, not the growth worked out above: room grown for
    // blank lines at the end is given back, though the band never gets lower than it was drawn.
    if (b.fitShown) {
        double bottom = b.rect.height();
        for (const Item& item : out.items)
            bottom = std::max(bottom, item.rect.bottom());
        out.height = bottom;
    }
    return out;
}

// Moves the items onto the last page, so built has none left afterwards; its values remain for
// afterPrint(). A band of -1 is a spacer, recorded without a name and as wide as the area.
void Report::emitItems(int band, Built& built, QPointF origin)
{
    Page& page = pages_.pages.back();
    for (auto& [index, control] : built.pageNumbers) {
        Item& item = built.items[index];
        const Control& c = layout_.bands[size_t(band)].controls[size_t(control)];
        item.text = chopBlanks(shownValue(c.picture, QVariant(pageNumber_)));
        if (item.rect.width() <= 0) {
            item.rect.setWidth(measure_.width(item.font, item.text));
            item.align = Qt::AlignLeft;
        }
    }
    const int first = int(page.items.size());
    for (Item& item : built.items) {
        if (item.kind == Item::Kind::Text && item.text.isEmpty())
            continue;
        item.rect.translate(origin);
        for (QRectF& bar : item.bars)
            bar.translate(origin);
        page.items.push_back(std::move(item));
    }
    const QString name = band >= 0 ? layout_.bands[size_t(band)].name : QString();
    const double width = band >= 0 ? layout_.bands[size_t(band)].rect.width() : area_.width();
    // The placement notes which run of the page's items is the band's. takeKept() and putKept()
    // have to shift these indexes when they move bands.
    page.bands.push_back(
        Placement{name, QRectF(origin, QSizeF(width, built.height)), first, int(page.items.size()) - first});
}

QRectF Report::area() const
{
    const Page& page = pages_.pages.back();
    if (layout_.detailArea.isEmpty())
        return QRectF(QPointF(0, 0), page.size);
    return layout_.detailArea;
}

void Report::startPage()
{
    Page page;
    page.pageSize = pageSize(layout_.paper);
    // An unknown paper code does not stop the run: it is logged, and the page is made in Letter
    // size.
    if (!page.pageSize.isValid()) {
        qWarning() << "Unknown paper code" << layout_.paper << "- printing on Letter";
        page.pageSize = pageSize(paper::Letter);
    }
    page.orientation = layout_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    page.units = layout_.units;
    QSizeF size = paperSize(page.pageSize, layout_.units);
    if (layout_.landscape)
        size.transpose();
    page.size = size;
    page.number = ++pageNumber_;
    page.group = pageGroup_;
    // A run's pages are much alike: room for as many items as the last page
    // held spares each page its steps of growing, and a long listing the room
    // those steps leave unused, which the preview keeps for all its pages.
    page.items.reserve(itemsOnLastPage_);
    page.bands.reserve(bandsOnLastPage_);
    pages_.pages.push_back(std::move(page));
    // Pages already handed over are included, so the count does not fall when pages leave the
    // list.
    pageCount_.store(handedOver_ + int(pages_.pages.size()));
    pageOpen_ = true;
    // Forms and headers do not count as flow. A band that asks for a new page, or is too tall,
    // therefore does not leave behind a page holding only those.
    pageHasFlow_ = false;
    area_ = area();
    flowY_ = area_.top();
    for (int b : formBands_) {
        Built built = build(b, false);
        emitItems(b, built, layout_.bands[size_t(b)].rect.topLeft());
    }
    // When a group's footer is what opens the page, the sources may already hold the next group's
    // row; the snapshot keeps the header on the group being closed.
    for (int b : headerBands_) {
        Built built = build(b, closingGroup_);
        emitItems(b, built, layout_.bands[size_t(b)].rect.topLeft());
    }
}

void Report::endPage()
{
    // The mark holds indexes into the page that ends here and would mean nothing on the next.
    kept_.reset();
    if (!pageOpen_)
        return;
    // The order matters: the footers print the page totals before those are reset, and the first
    // page is shown only with its footers on it.
    for (int b : footerBands_) {
        Built built = build(b, true);
        emitItems(b, built, layout_.bands[size_t(b)].rect.topLeft());
    }
    pageOpen_ = false;
    if (!pages_.pages.empty()) {
        itemsOnLastPage_ = pages_.pages.back().items.size();
        bandsOnLastPage_ = pages_.pages.back().bands.size();
    }
    for (Total& t : totals_)
        if (t.reset == Reset::Page)
            t.value = 0;
    // The callback is taken out before it is called, so it runs for one page only.
    if (firstPage_ && !pages_.pages.empty())
        std::exchange(firstPage_, {})(pages_.pages.back());
}

// A break that was asked for, unlike the one flow() makes when a page is full: label places are
// counted afresh from the next page.
void Report::breakPage()
{
    endPage();
    // A label sheet starts again at the top left of the next page.
    sheetFirstPage_ = int(pages_.pages.size());
    slot_ = 0;
}

// Finds the place for a built band and opens or ends pages as needed. Bands with a fixed place go
// there; the others follow below the last one. A label layout takes another way altogether, by
// slots instead of heights.
void Report::flow(int band, Built& built)
{
    if (layout_.labels) {
        flowLabel(band, built);
        return;
    }
    const Band* b = band >= 0 ? &layout_.bands[size_t(band)] : nullptr;
    if (!pageOpen_)
        startPage();
    if (b && b->pageBefore && pageHasFlow_) {
        endPage();
        startPage();
    }
    QPointF at;
    if (b && b->fixedAt) {
        // The fixed place is on the page, not relative to the area. If the flow has passed it, the
        // band goes to the same place on the next page, and what follows continues below it.
        if (flowY_ > b->fixedAt->y() + Eps) {
            endPage();
            startPage();
        }
        at = *b->fixedAt;
        flowY_ = at.y() + built.height;
    } else {
        // With the foot at 1000 and the flow at 900, a band of 150 would reach 1050 and goes over.
        // On a page still without flow it stays, since a fresh page would offer no more room.
        if (pageHasFlow_ && flowY_ + built.height > area_.bottom() + Eps) {
            // Group headers never stay alone at the page's foot: they go over with what follows them.
            const std::optional<Carried> carried = takeKept();
            endPage();
            startPage();
            if (carried)
                putKept(*carried);
        }
        // Taller than a whole page: it goes on over the next pages, cut
        // between its lines (one that cannot be cut stays whole).
        while (flowY_ + built.height > area_.bottom() + Eps && built.pageNumbers.empty()) {
            // The cut falls at the top of the highest item that does not fit. With room for 100
            // and lines at 0, 40 and 80, each 40 high, the third ends at 120: the cut is at 80,
            // two lines stay and the third starts the next page at 0. A cut at 0 means the first
            // item itself is too tall, and the rest is placed whole.
            const double room = area_.bottom() - flowY_;
            double cut = room;
            for (const Item& item : built.items)
                if (item.rect.bottom() > room + Eps)
                    cut = std::min(cut, item.rect.top());
            if (cut <= Eps)
                break;
            Built now;
            now.height = cut;
            std::vector<Item> rest;
            for (Item& item : built.items)
                (item.rect.top() < cut - Eps ? now.items : rest).push_back(std::move(item));
            for (Item& item : rest) {
                item.rect.translate(0, -cut);
                for (QRectF& bar : item.bars)
                    bar.translate(0, -cut);
            }
            built.items = std::move(rest);
            built.height -= cut;
            emitItems(band, now, QPointF(area_.left() + (b ? b->rect.x() : 0), flowY_));
            pageHasFlow_ = true;
            // Its figures print on this page: this page's footer counts them.
            if (untallied_) {
                afterPrint(band, *untallied_);
                untallied_ = nullptr;
            }
            endPage();
            startPage();
        }
        at = QPointF(area_.left() + (b ? b->rect.x() : 0), flowY_);
        flowY_ += built.height;
    }
    // Headers printed one after another form one run, marked at its first, so they move together.
    // Any other band below them, a spacer too, ends the run. The mark is taken before emitItems()
    // adds this band, so that it points at the band's first item.
    const bool header = b && b->kind == BandKind::GroupHeader && !b->fixedAt;
    if (!header)
        kept_.reset();
    else if (!kept_)
        kept_ = Kept{pages_.pages.back().items.size(), pages_.pages.back().bands.size(), at.y()};
    emitItems(band, built, at);
    pageHasFlow_ = true;
    if (b && b->pageAfter)
        breakPage();
}

// Cuts the run of headers off the page and returns it measured from its own top. It has to come
// before endPage(), which drops the mark and adds the footers behind the headers; cutting back to
// the marked sizes would then take the footers as well.
std::optional<Report::Carried> Report::takeKept()
{
    const std::optional<Kept> kept = std::exchange(kept_, std::nullopt);
    // Headers at the page's top would only move to the top of the next.
    if (!kept || kept->top <= area_.top() + Eps)
        return std::nullopt;
    Page& page = pages_.pages.back();
    Carried c;
    c.height = flowY_ - kept->top;
    for (size_t i = kept->firstPlacement; i < page.bands.size(); ++i) {
        Placement p = page.bands[i];
        p.firstItem -= int(kept->firstItem);
        p.rect.translate(0, -kept->top);
        c.bands.push_back(p);
    }
    for (size_t i = kept->firstItem; i < page.items.size(); ++i) {
        Item item = std::move(page.items[i]);
        item.rect.translate(0, -kept->top);
        for (QRectF& bar : item.bars)
            bar.translate(0, -kept->top);
        c.items.push_back(std::move(item));
    }
    page.items.resize(kept->firstItem);
    page.bands.resize(kept->firstPlacement);
    flowY_ = kept->top;
    return c;
}

// Puts the headers back at the flow's place, after the forms and page headers already on the new
// page; hence the shift of their item indexes. They are marked again, so another group header that
// follows joins the run. A run taken at 900 and 50 high, put down at 100, leaves the flow at 150.
void Report::putKept(Carried carried)
{
    Page& page = pages_.pages.back();
    const int first = int(page.items.size());
    kept_ = Kept{page.items.size(), page.bands.size(), flowY_};
    for (Placement& p : carried.bands) {
        p.firstItem += first;
        p.rect.translate(0, flowY_);
        page.bands.push_back(p);
    }
    for (Item& item : carried.items) {
        item.rect.translate(0, flowY_);
        for (QRectF& bar : item.bars)
            bar.translate(0, flowY_);
        page.items.push_back(std::move(item));
    }
    flowY_ += carried.height;
    pageHasFlow_ = true;
}

// Sets the grid once, from the first label band printed or skipped; bands after it use the same
// grid. An area 8000 wide with labels of 2625 holds 3 across, and 10000 high with labels of 1000
// holds 10 down, so 30 to a page. The slack keeps a column that fits exactly, and there is never
// less than one of either.
void Report::startSheet(int band, double height)
{
    if (sheet_)
        return;
    if (!pageOpen_)
        startPage();
    const Band* b = band >= 0 ? &layout_.bands[size_t(band)] : nullptr;
    pitch_ = b ? b->rect.size() : QSizeF(area_.width(), height);
    if (pitch_.width() <= 0)
        pitch_.setWidth(area_.width());
    if (pitch_.height() <= 0)
        pitch_.setHeight(std::max(height, 1.0));
    across_ = std::max(1, int(std::floor(area_.width() / pitch_.width() + Eps)));
    down_ = std::max(1, int(std::floor(area_.height() / pitch_.height() + Eps)));
    sheetFirstPage_ = int(pages_.pages.size()) - 1;
    slot_ = 0;
    sheet_ = true;
}

void Report::flowLabel(int band, Built& built)
{
    const Band* b = band >= 0 ? &layout_.bands[size_t(band)] : nullptr;
    startSheet(band, built.height);
    // A label's lines end at its own edge, never in the next label.
    const double labelWidth = b && b->rect.width() > 0 ? b->rect.width() : pitch_.width();
    for (Item& item : built.items)
        if (item.kind == Item::Kind::Text)
            clipText(item, labelWidth);
    // With 3 across and 10 down, slot 34 is on the second page of the sheet, place 4 there: second
    // row, second column.
    const long perPage = long(across_) * down_;
    const int target = sheetFirstPage_ + int(slot_ / perPage);
    // Skipped labels can reach past whole pages. Each of those is still begun and ended, with its
    // forms, headers and footers.
    while (int(pages_.pages.size()) <= target || !pageOpen_) {
        if (pageOpen_)
            endPage();
        startPage();
    }
    const long inPage = slot_ % perPage;
    // From the first label by the pitch, so no rounding adds up down the sheet.
    const QPointF at(area_.left() + double(inPage % across_) * pitch_.width() + (b ? b->rect.x() : 0),
                     area_.top() + double(inPage / across_) * pitch_.height());
    emitItems(band, built, at);
    pageHasFlow_ = true;
    ++slot_;
    if (b && b->pageAfter)
        breakPage();
}

// Cuts a text from its end, a character at a time, until it fits. right is measured from the
// label's own left edge, as the items are before emitItems() moves them. Text aligned to the
// centre or right must also fit its own frame, or it would stick out to the left.
void Report::clipText(Item& item, double right)
{
    const bool fromLeft = item.rect.width() <= 0 || (item.align & Qt::AlignLeft) || !(item.align & Qt::AlignHorizontal_Mask);
    double room = right - item.rect.left();
    if (!fromLeft)
        room = std::min(room, item.rect.width());
    if (room <= 0) {
        item.text.clear();
        return;
    }
    if (measure_.width(item.font, item.text) <= room + Eps)
        return;
    qsizetype keep = item.text.size();
    while (keep > 0 && measure_.width(item.font, item.text.left(keep)) > room + Eps)
        --keep;
    item.text = chopBlanks(item.text.left(keep));
}

// Adds a band's figures to the totals it feeds; a count goes up by one for each band printed.
// Values come from places when valuesOf() filled it, from values when build() did. After a detail
// the snapshot is renewed, while the sources still hold its row.
void Report::afterPrint(int band, const Built& built)
{
    knowControls();
    const QtPrivate::QMetaTypeInterface* const amount = QMetaType::fromType<double>().iface();
    for (const Feed& f : fed_[size_t(band)]) {
        Total& t = *f.total;
        if (f.source < 0) {
            t.value += 1;
            continue;
        }
        const QVariant& v = built.places.empty() ? built.values[size_t(f.source)] : *built.places[size_t(f.source)];
        // Most summed values are amounts: read where they lie, without a call or a conversion.
        double d = v.data_ptr().typeInterface() == amount ? *static_cast<const double*>(v.constData())
                   : isNumber(v)                          ? v.toDouble()
                                                          : picture::plainNumber(v.toString());
        // Most of a line's figures are nothing at all, which rounds to itself.
        if (d != 0 && f.decimals)
            d = picture::round(d, *f.decimals);
        t.value += d;
    }
    if (layout_.bands[size_t(band)].kind == BandKind::Detail)
        takeSnapshot();
}

// Works out again what depends on sources, fonts and pictures after a setter has cleared
// controlsKnown_, so that printing a line need not. It keeps pointers into totals_, so it may run
// only once prepare() has made all the totals.
void Report::knowControls()
{
    if (controlsKnown_)
        return;
    snapshotSources_.assign(snapshot_.size(), {});
    for (size_t b = 0; b < snapshot_.size(); ++b)
        for (size_t c = 0; c < snapshot_[b].size(); ++c)
            if (layout_.bands[b].controls[c].source)
                snapshotSources_[b].push_back(int(c));
    placed_.assign(layout_.bands.size(), {});
    for (size_t b = 0; b < layout_.bands.size(); ++b) {
        const std::vector<Control>& controls = layout_.bands[b].controls;
        placed_[b].assign(controls.size(), nullptr);
        // A source that only reads a variable is known by its type, and the variable's address is
        // kept; any other stays null here and is called for its value.
        for (size_t c = 0; c < controls.size(); ++c)
            if (const ValueAt* v = controls[c].source.target<ValueAt>())
                placed_[b][c] = v->at;
    }
    fonts_.assign(layout_.bands.size(), {});
    for (size_t b = 0; b < layout_.bands.size(); ++b) {
        const Band& band = layout_.bands[b];
        const FontRef bandFont = band.font.value_or(layout_.font);
        for (const Control& c : band.controls)
            fonts_[b].push_back(c.font ? FontRef(*c.font) : bandFont);
    }
    fed_.assign(feeds_.size(), {});
    for (size_t b = 0; b < feeds_.size(); ++b)
        for (const int i : feeds_[b]) {
            Total& t = totals_[size_t(i)];
            const Control* own = &layout_.bands[size_t(t.at.band)].controls[size_t(t.at.control)];
            if (t.source.band >= 0) {
                // Each amount is rounded before it is added, so the total agrees with the figures
                // on paper: 1.004 twice at two decimals gives 2.00, where the unrounded sum 2.008
                // would print as 2.01.
                std::optional<int> decimals = decimalsOf(layout_.bands[b].controls[size_t(t.source.control)].picture);
                fed_[b].push_back({&t, t.source.control, decimals ? decimals : decimalsOf(own->picture)});
            } else {
                fed_[b].push_back({&t, -1, {}});
            }
        }
    controlsKnown_ = true;
}

// Reads the sources of page headers, page footers and group footers now, because a change of group
// is noticed only when the caller has the next row in place.
void Report::takeSnapshot()
{
    knowControls();
    for (size_t b = 0; b < snapshot_.size(); ++b) {
        const Band& band = layout_.bands[b];
        for (const int c : snapshotSources_[b])
            snapshot_[b][size_t(c)] = band.controls[size_t(c)].source();
    }
    haveSnapshot_ = true;
}

// Tallies after printing, so a total inside the band shows its amount before this line. flow() may
// tally earlier, when it cuts the band over pages; untallied_ tells which of the two has done it.
// It points at a local and is cleared before leaving.
void Report::printFlowing(int band, bool fromSnapshot)
{
    Built built = build(band, fromSnapshot);
    untallied_ = &built;
    flow(band, built);
    if (untallied_)
        afterPrint(band, built);
    untallied_ = nullptr;
}

// Closes from the innermost group out to the given one. With groups 0 and 1, a break in 0 prints
// the footer of 1, then that of 0. A group's totals are reset only after its footer has shown
// them, while those of outer groups run on.
void Report::groupFooters(int from)
{
    for (int g = int(layout_.groups.size()) - 1; g >= from; --g) {
        if (groupFooter_[size_t(g)] >= 0) {
            closingGroup_ = true;
            printFlowing(groupFooter_[size_t(g)], true);
            closingGroup_ = false;
        }
        for (Total& t : totals_)
            if (t.reset == Reset::Group && t.resetGroup == g)
                t.value = 0;
    }
}

void Report::breaks()
{
    const size_t n = layout_.groups.size();
    if (n == 0)
        return;
    // Room kept from line to line: every detail asks.
    std::vector<QVariant>& now = breakValues_;
    now.clear();
    for (const Group& g : layout_.groups)
        now.push_back(g.breakOn ? g.breakOn() : QVariant());
    int from = 0;
    // The outermost group whose value changed decides: going from (A, 1) to (B, 1) closes and
    // opens both groups, though the inner value is the same. At the first detail none is open, so
    // nothing is closed and every group begins.
    if (groupsOpen_) {
        from = -1;
        for (size_t g = 0; g < n; ++g)
            if (now[g] != groupValues_[g]) {
                from = int(g);
                break;
            }
        if (from < 0)
            return;
        groupFooters(from);
    }
    groupValues_.swap(now);
    groupsOpen_ = true;
    for (size_t g = size_t(from); g < n; ++g)
        if (groupHeader_[g] >= 0)
            printFlowing(groupHeader_[g], false);
}

// Groups are checked once for all copies, but every copy is built, placed and counted in the
// totals. With no copies asked for, not even a group break happens.
void Report::print(QStringView bandName, int copies)
{
    checkOpen();
    prepare();
    const int band = bandIndex(bandName);
    const Band& b = layout_.bands[size_t(band)];
    if (!b.flows())
        throw std::invalid_argument("The band " + b.name.toStdString() + " prints by itself on every page");
    if (copies <= 0)
        return;
    if (b.kind == BandKind::Detail)
        breaks();
    for (int i = 0; i < copies; ++i)
        printFlowing(band, false);
    contentPrinted_ = true;
}

void Report::print(QStringView bandName, Detail detail)
{
    if (detail == Detail::Counted) {
        print(bandName);
        return;
    }
    checkOpen();
    prepare();
    const int band = bandIndex(bandName);
    const Band& b = layout_.bands[size_t(band)];
    if (b.kind != BandKind::Detail)
        throw std::invalid_argument("Only a detail band prints uncounted or silent: " + b.name.toStdString());
    // Both ways below still break groups, so a silent line can print headers and footers though it
    // shows nothing itself. An uncounted one is placed without feeding totals and takes its
    // snapshot here, which afterPrint() does for a silent one.
    breaks();
    if (detail == Detail::Uncounted) {
        Built built = build(band, false);
        flow(band, built);
        takeSnapshot();
    } else {
        afterPrint(band, valuesOf(band));
    }
    contentPrinted_ = true;
}

void Report::printSpacer(double height)
{
    checkOpen();
    prepare();
    // On a label sheet a blank band would take a label's place, or a page of
    // its own after a full sheet; a sheet without a label is the run's one blank page.
    if (layout_.labels) {
        if (!pageOpen_ && pages_.empty() && handedOver_ == 0)
            startPage();
        return;
    }
    Built built;
    built.height = std::max(0.0, height);
    flow(-1, built);
}

// Moves the next label on by that many places, for a sheet partly used. Other layouts ignore it.
void Report::skipLabels(QStringView bandName, int count)
{
    checkOpen();
    prepare();
    if (count <= 0 || !layout_.labels)
        return;
    // Blank labels: their places on the sheet, the sheet's page begun.
    startSheet(bandIndex(bandName), 0);
    slot_ += count;
}

void Report::closeGroups()
{
    checkOpen();
    prepare();
    // Clearing groupsOpen_ below makes the next detail open every group again, even if its values
    // are those of the last line.
    if (!groupsOpen_)
        return;
    groupFooters(0);
    groupsOpen_ = false;
    groupValues_.clear();
}

void Report::newPage()
{
    checkOpen();
    // Without an open page there is nothing to end, so calling this twice does not leave a blank
    // page.
    if (pageOpen_)
        breakPage();
}

void Report::endPageGroup(bool restartNumbers)
{
    checkOpen();
    if (pageOpen_)
        breakPage();
    // The totals are written into the group's pages while they are still in the list; handOver()
    // comes after, because a page that has been sent can no longer be filled in.
    pages_.fillPageTotals(groupFirstPage_, pages_.size() - 1);
    groupFirstPage_ = pages_.size();
    handOver();
    ++pageGroup_;
    if (restartNumbers)
        pageNumber_ = 0;
}

// Group footers come first, then the totals bands, then the spacer, then the last page's footers.
// Totals bands print only if print() has put through some band before. finished_ is left to
// closePages(), since the steps in between would throw once it is set.
void Report::finish(std::optional<double> closingSpacer)
{
    if (finished_)
        return;
    prepare();
    // A first page that ends with the run (here or in closePages) comes with
    // the rest at once: shown ahead of them it would be made twice and
    // replaced at once.
    firstPage_ = {};
    closeGroups();
    if (contentPrinted_)
        for (int b : totalsBands_)
            printFlowing(b, false);
    if (closingSpacer)
        printSpacer(*closingSpacer);
    closePages();
}

// Ends the pages as they stand, without closing groups or printing totals bands; finish() does
// those first and then comes here.
void Report::closePages()
{
    if (finished_)
        return;
    firstPage_ = {};
    endPage();
    pages_.fillPageTotals(groupFirstPage_, pages_.size() - 1);
    finished_ = true;
    handOver();
}

// With a receiver set, finished pages go to it at the end of each page group and of the run,
// instead of staying in the list.
void Report::sendPages(std::function<void(Page&&)> out)
{
    out_ = std::move(out);
}

// Called with no page open: every page kept is complete, totals and all.
void Report::handOver()
{
    if (!out_ || pages_.empty())
        return;
    const int n = pages_.size();
    for (Page& page : pages_.pages)
        out_(std::move(page));
    pages_.pages.clear();
    handedOver_ += n;
    // Both indexes count from the first page kept. After five pages have gone, a group starting at
    // index 5 starts at 0.
    groupFirstPage_ -= n;
    sheetFirstPage_ -= n;
}

PageList Report::takePages()
{
    PageList out = std::move(pages_);
    // A moved-from list need not be empty; a new one makes sure the report keeps no pages after
    // handing them over.
    pages_ = PageList();
    return out;
}

} // namespace reportkit
