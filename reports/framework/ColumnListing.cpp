/*
 * Turns descriptions of tabular reports into layouts and prints records through them. buildListing
 * makes the bands and controls; ColumnListingRun ties fields to the slots of values_, lets the
 * definition's check and prepare functions work on each record, and prints the detail with its
 * child rows. openReport fits titles, taxes, costs and pictures to the company's settings. The
 * steps find controls by name, so the names built here must match those looked up later. A failure
 * met while printing is kept in childError_ and ends the reading at the next readNext().
 */
#include "reports/framework/ColumnListing.h"

#include "data/Globals.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/report/Report.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/FieldBinding.h"
#include "data/rules/TaxSystem.h"

#include <algorithm>

namespace reports {

using namespace reportkit;

namespace {

constexpr double CaptionY = CaptionTop;
// One line of a caption row of several.
constexpr double CaptionLine = 170;
// The line under the title.
constexpr double TitleLine = 250;
// The letterhead's lines above the title.
constexpr double HeadingHeight = 1150;
// The silent band of the values summed behind each line.
const QString FiguresBand = QStringLiteral("figures");

// A line of its own height in a band that fits what it prints, so that the
// band's last line keeps the gap below it.
Control columnControl(const ListingColumn& c, double lineHeight, bool ownLine = false)
{
    if (c.image) {
        Control i = image(c.field, {c.x, c.y, c.width, c.height});
        i.field = c.field;
        return i;
    }
    // A wrapping column takes its own height or else lineHeight. A plain one gets lineHeight only
    // with ownLine and otherwise 0, which fitLines() counts as one line when the control lies
    // below the band's top.
    const double height = c.wrap && c.height > 0 ? c.height : c.wrap || ownLine ? lineHeight : 0;
    Control f = field(c.field, {c.x, c.y, c.width, height}, c.picture);
    f.align = c.align;
    f.multiline = f.grow = c.wrap;
    return f;
}

void addTotals(Band& band, const std::vector<ListingTotal>& totals, const QString& group)
{
    for (const ListingTotal& t : totals) {
        // hideTotal() and openReport() find the caption again by this name, and like this code
        // they expect it only when the caption text is not empty.
        if (!t.caption.isEmpty()) {
            Control caption = text(t.name + QStringLiteral("Caption"), {t.captionX, t.y, t.captionWidth, 0}, t.caption);
            if (t.captionWidth > 0)
                caption.align = Qt::AlignRight;
            band.add(caption);
        }
        // Without a reset of its own, a total in a group's footer starts again with each group,
        // and one placed without a group runs through the whole report.
        const Reset reset = t.reset.value_or(group.isEmpty() ? Reset::Never : Reset::Group);
        const QString resetGroup = reset == Reset::Group ? group : QString();
        // A total that names nothing to sum counts the prints of the detail band instead.
        Control c = t.sumOf.isEmpty()
                        ? count(t.name, {t.x, t.y, t.width, 0}, t.picture, {QStringLiteral("detail")}, reset, resetGroup)
                        : sum(t.name, {t.x, t.y, t.width, 0}, t.picture, t.sumOf, reset, resetGroup);
        c.align = t.align;
        band.add(c);
    }
}

void addTexts(Band& band, const std::vector<ListingText>& texts, double dy = 0)
{
    for (const ListingText& t : texts)
        if (t.band.compare(band.name, Qt::CaseInsensitive) == 0) {
            // One description covers three shapes: with text it is a label, without text but with
            // a height a box, and with neither a line.
            Control c = !t.text.isEmpty() ? text(t.name, {t.x, t.y + dy, t.width, 0}, t.text)
                        : t.height > 0    ? box(t.name, {t.x, t.y + dy, t.width, t.height})
                                          : line(t.name, {t.x, t.y + dy, t.width, 0});
            c.align = t.align;
            band.add(c);
        }
}

bool textsFor(const std::vector<ListingText>& texts, const QString& band)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const ListingText& t) { return t.band.compare(band, Qt::CaseInsensitive) == 0; });
}

bool inBand(const ListingColumn& c, const QString& band)
{
    // A column without a band of its own matches no band here; buildListing puts it in its group's
    // header or in the detail.
    return !c.band.isEmpty() && c.band.compare(band, Qt::CaseInsensitive) == 0;
}

bool columnsFor(const std::vector<ListingColumn>& columns, const QString& band)
{
    return std::any_of(columns.begin(), columns.end(), [&](const ListingColumn& c) { return inBand(c, band); });
}

// The columns that name the band as theirs.
void addColumns(Band& band, const std::vector<ListingColumn>& columns, double lineHeight, double dy = 0)
{
    for (const ListingColumn& c : columns)
        if (inBand(c, band.name)) {
            Control f = columnControl(c, lineHeight);
            // Shifted after it is built, so a column's y stays relative to its band while the page
            // header can start below the letterhead.
            f.rect.translate(0, dy);
            band.add(f);
        }
}

// A flowing band holds all its lines: the lowest control's line ends it.
void fitLines(Band& band, double lineHeight)
{
    // Starts from the present height, so a band only grows. With a lineHeight of 180, a control of
    // height 0 at y 170 ends at 350; one of height 0 at y 0 is passed over and leaves the band as
    // it is.
    double bottom = band.rect.height();
    for (const Control& c : band.controls)
        if (c.rect.top() > 0 || c.rect.height() > 0)
            bottom = std::max(bottom, c.rect.top() + std::max(c.rect.height(), lineHeight));
    band.rect.setHeight(bottom);
}

} // namespace

QString captionControl(const QString& field)
{
    // The prefix keeps the caption's name apart from that of the column's own control, which is
    // the bare field name.
    return QStringLiteral("Caption:") + field;
}

Layout buildListing(const ListingLayout& listing, const Letterhead* heading)
{
    // The room for the letterhead depends on the flag alone: it is kept even when no letterhead is
    // passed in.
    const double top = listing.heading ? HeadingHeight : 0;
    Layout l = listingLayout(listing.title, listing.landscape, top);
    l.title = listing.jobName;
    const double width = l.detailArea.width();
    // Use this reference only before the first addBand() below, which may move the bands. It also
    // relies on listingLayout() putting the page header first.
    Band& header = l.bands.front();
    // Captions of more lines than one push the rule, and the lines under it, down.
    const double captionsBelow = std::max(0, listing.captionLines - 1) * CaptionLine;
    // Three caption lines give 2 * 170 = 340. The rule, the header's height and the top of the
    // detail area all move by that amount, so the first detail line stays clear of the captions.
    if (captionsBelow > 0) {
        for (Control& c : header.controls)
            if (c.name == QStringLiteral("ColumnRule"))
                c.rect.translate(0, captionsBelow);
        header.rect.setHeight(header.rect.height() + captionsBelow);
        l.detailArea.setTop(l.detailArea.top() + captionsBelow);
    }
    // runDateRight has an effect only together with wideTitle. Its branch has to come before the
    // two that follow, which would otherwise move the date and its caption to the left edge.
    if (listing.wideTitle)
        for (Control& c : header.controls) {
            if (c.name == QStringLiteral("Title")) {
                c.rect.setWidth(width);
                c.align = Qt::AlignHCenter;
            } else if (listing.runDateRight &&
                       (c.name == QStringLiteral("RunDateCaption") || c.name == QStringLiteral("ReportRunDate"))) {
                c.rect.moveTop(top + TitleLine);
            } else if (c.name == QStringLiteral("RunDateCaption")) {
                c.rect = {0, top + TitleLine, 800, 0};
                c.align = Qt::AlignLeft;
            } else if (c.name == QStringLiteral("ReportRunDate")) {
                c.rect = {850, top + TitleLine, 1100, 0};
            }
        }
    if (!listing.runDate)
        std::erase_if(header.controls, [](const Control& c) {
            return c.name == QStringLiteral("RunDateCaption") || c.name == QStringLiteral("ReportRunDate");
        });
    // Has to run before the columns are added: the loop centres the fields the header holds by
    // now, apart from the run date, and header columns added later keep their own alignment.
    if (listing.heading && heading) {
        addLetterheadFields(header, *heading, 0, 200, width, QStringLiteral("@s40"));
        for (Control& c : header.controls)
            if (c.kind == ControlKind::Field && c.name != QStringLiteral("ReportRunDate"))
                c.align = Qt::AlignHCenter;
    }
    for (const ListingColumn& c : listing.columns)
        if (!c.caption.isEmpty()) {
            // The caption takes over the column's x, y and alignment. With two caption lines, a
            // column at y 0 has its caption 170 below CaptionY, on the last line before the rule.
            Control t = text(captionControl(c.field), {c.x, top + CaptionY + captionsBelow + c.y, c.width, 0}, c.caption);
            t.align = c.align;
            header.add(t);
        }
    addColumns(header, listing.columns, listing.lineHeight, top);
    addTexts(header, listing.texts, top);
    // Taken by value, because y is shifted here and the listing itself must stay unchanged.
    for (ListingColumn c : listing.header) {
        c.y += top;
        header.add(columnControl(c, listing.lineHeight));
    }
    // openReport() later fills these two dates or hides all four controls, finding them by these
    // names.
    if (listing.rangeInHeader) {
        header.add(text(QStringLiteral("StartDateCaption"), {0, top + 260, 1200, 0}, listing.startCaption))
            .add(field(QStringLiteral("StartDate"), {1250, top + 260, 1100, 0}, QStringLiteral("@d2")))
            .add(text(QStringLiteral("EndDateCaption"), {2500, top + 260, 1100, 0}, listing.endCaption))
            .add(field(QStringLiteral("EndDate"), {3650, top + 260, 1100, 0}, QStringLiteral("@d2")));
    }

    for (const ListingGroup& g : listing.groups) {
        const QString headerName = g.name + QStringLiteral("Header"), footerName = g.name + QStringLiteral("Footer");
        // These stay empty when the group needs no such band, and addGroup() below is given the
        // empty name.
        QString headerBand, footerBand;
        const bool columns = std::any_of(listing.columns.begin(), listing.columns.end(),
                                         [&](const auto& c) { return c.group == g.name && c.band.isEmpty(); });
        // A group that only starts a new page still gets a header band, of height 0, because
        // pageBefore has to sit on a band.
        if (columns || g.newPage || textsFor(listing.texts, headerName)) {
            headerBand = headerName;
            Band& gh = l.addBand(BandKind::GroupHeader, headerBand, {0, 0, width, columns ? listing.lineHeight : 0});
            gh.pageBefore = g.newPage;
            for (const ListingColumn& c : listing.columns)
                if (c.group == g.name && c.band.isEmpty())
                    gh.add(columnControl(c, listing.lineHeight));
            addTexts(gh, listing.texts);
            fitLines(gh, listing.lineHeight);
        }
        if (!g.footer.empty() || textsFor(listing.texts, footerName) || columnsFor(listing.columns, footerName)) {
            footerBand = footerName;
            Band& gf = l.addBand(BandKind::GroupFooter, footerBand,
                                 {0, 0, width, g.footerHeight > 0 ? g.footerHeight : listing.lineHeight + 50});
            addColumns(gf, listing.columns, listing.lineHeight);
            addTotals(gf, g.footer, g.name);
            addTexts(gf, listing.texts);
            // A footer height set by the listing is final, even when a control reaches below it;
            // only the default height grows to fit.
            if (g.footerHeight <= 0)
                fitLines(gf, listing.lineHeight);
        }
        // The break reads its field through the dictionary, as the columns do.
        l.addGroup(g.name, {}, headerBand, footerBand).field = g.breakOn;
    }
    Band& detail = l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, width, listing.lineHeight});
    // Columns with neither a group nor a band belong to the detail line.
    for (const ListingColumn& c : listing.columns)
        if (c.group.isEmpty() && c.band.isEmpty())
            detail.add(columnControl(c, listing.lineHeight, listing.detailFitsShown));
    addTexts(detail, listing.texts);
    if (listing.detailFitsShown)
        detail.fitShown = true;
    else
        fitLines(detail, listing.lineHeight);
    // Built under the same test that sets figures_, so printRecord() prints this band only when it
    // is there.
    if (columnsFor(listing.columns, FiguresBand)) {
        Band& figures = l.addBand(BandKind::Detail, FiguresBand, {0, 0, width, listing.lineHeight});
        addColumns(figures, listing.columns, listing.lineHeight);
    }
    if (!listing.child.empty()) {
        Band& child = l.addBand(BandKind::Detail, QStringLiteral("child"), {0, 0, width, listing.lineHeight});
        for (const ListingColumn& c : listing.child)
            child.add(columnControl(c, listing.lineHeight));
        addTexts(child, listing.texts);
        fitLines(child, listing.lineHeight);
    }
    // Built only when some text is meant for them, so a listing without such texts has no band
    // before or after its child rows.
    for (const QString& name : {QStringLiteral("childStart"), QStringLiteral("childEnd")})
        if (textsFor(listing.texts, name)) {
            Band& around = l.addBand(BandKind::Detail, name, {0, 0, width, listing.lineHeight});
            addTexts(around, listing.texts);
            fitLines(around, listing.lineHeight);
        }
    if (!listing.totals.empty() || textsFor(listing.texts, QStringLiteral("totals"))) {
        Band& totals = l.addBand(BandKind::Totals, QStringLiteral("totals"), {0, 0, width, listing.lineHeight + 50});
        addTotals(totals, listing.totals, {});
        addTexts(totals, listing.texts);
        fitLines(totals, listing.lineHeight);
    }
    for (Band& b : l.bands)
        if (b.kind == BandKind::PageFooter) {
            addTotals(b, listing.pageFooter, {});
            addTexts(b, listing.texts);
            // A footer of several lines grows upwards, into the detail area.
            const double before = b.rect.height();
            fitLines(b, listing.lineHeight);
            // A footer 200 high whose lowest line ends at 380 has grown by 180. It moves up by 180
            // and the detail area loses 180 at its bottom, so the footer's lower edge stays in
            // place and no detail line runs into it.
            const double grown = b.rect.height() - before;
            if (grown > 0) {
                b.rect.translate(0, -grown);
                l.detailArea.setBottom(l.detailArea.bottom() - grown);
            }
        }
    return l;
}

const TaxCaptionTable& standardTaxCaptions()
{
    // The tax table's words; a graduated United States tax stands alone.
    static const TaxCaptionTable table = [] {
        TaxCaptionTable t;
        for (const rules::TaxWords& w : rules::taxTable()) {
            // Left out on purpose of the lookup: with no row for Other, taxColumns() falls through
            // to the caption its caller gave.
            if (w.system == rules::TaxSystem::Other)
                continue;
            // The United States gets two rows, 1 with the single tax for the graduated setting and
            // 0 with the three separate captions. The other systems get one row with -1, which
            // matches either setting.
            const bool us = w.system == rules::TaxSystem::UnitedStates;
            if (us)
                t.push_back({w.system, 1, {w.singleTax, {}, {}}});
            t.push_back({w.system, us ? 0 : -1, {w.tax, w.second, w.third}});
        }
        return t;
    }();
    return table;
}

TaxColumns taxColumns(const data::SetUp& set, const QString& otherCaption, bool shippingTaxAlways,
                      const TaxCaptionTable* table)
{
    TaxColumns t;
    t.shippingTax = shippingTaxAlways || set.TAXSHIPPING != 0;
    t.system = rules::taxSystem(set.DisplayTaxType.str());
    const int graduated = set.GraduatedTax != 0 ? 1 : 0;
    // The first matching row wins, so in a table of its own a row for one graduated setting must
    // stand before a -1 row of the same system.
    for (const TaxCaptionRow& row : table ? *table : standardTaxCaptions())
        if (row.system == t.system && (row.graduated < 0 || row.graduated == graduated)) {
            t.captions = row.captions;
            t.fields = row.fields;
            return t;
        }
    // A table without a row of its own for the other systems.
    if (t.system == rules::TaxSystem::Other)
        t.captions[0] = otherCaption;
    // A known system without a row comes back with empty captions, and applyTaxColumns() then
    // hides tax columns 1 to 3.
    return t;
}

namespace {

// Visits the report's totals, then each group's footer, then the page footer. Hiding, captions,
// pictures and namesRead() all go through here, so a new place for totals must be added here as
// well.
void forEachTotal(const ListingLayout& listing, const std::function<void(const ListingTotal&)>& each)
{
    for (const ListingTotal& t : listing.totals)
        each(t);
    for (const ListingGroup& g : listing.groups)
        for (const ListingTotal& t : g.footer)
            each(t);
    for (const ListingTotal& t : listing.pageFooter)
        each(t);
}

void hideTotal(Report& r, const ListingTotal& t, bool hidden)
{
    r.setHidden(t.name, hidden);
    if (!t.caption.isEmpty())
        r.setHidden(t.name + QStringLiteral("Caption"), hidden);
}

} // namespace

void applyTaxColumns(Report& r, const ListingLayout& listing, const TaxColumns& tax)
{
    // Columns 1 to 3 are shown when they have a caption, column 4 when shipping is taxed. Callers
    // must leave out 0, which would index before the first caption.
    auto shown = [&](int column) {
        return column == 4 ? tax.shippingTax : !tax.captions[size_t(column - 1)].isEmpty();
    };
    for (const ListingColumn& c : listing.columns) {
        if (c.tax == 0)
            continue;
        const bool show = shown(c.tax);
        if (Control* caption = r.find(captionControl(c.field))) {
            // Shipping tax and columns marked ownCaption keep the caption the layout gave them;
            // the others take the tax system's word.
            if (c.tax <= 3 && show && !c.ownCaption)
                caption->text = tax.captions[size_t(c.tax - 1)];
            r.setHidden(captionControl(c.field), !show);
        }
        r.setHidden(c.field, !show);
        // A total with no tax number of its own follows the column it sums. Those with a number
        // are settled in the pass below, except the ones with their own caption table, which
        // openReport() handles.
        forEachTotal(listing, [&](const ListingTotal& t) {
            if (t.sumOf == c.field && t.tax == 0)
                r.setHidden(t.name, !show);
        });
    }
    forEachTotal(listing, [&](const ListingTotal& t) {
        if (t.tax != 0 && !t.taxCaptions)
            hideTotal(r, t, !shown(t.tax));
    });
}

QString rangedTitle(const QString& title, TitleRange range, std::int32_t start, std::int32_t end,
                    const std::function<QString(std::int32_t)>& date)
{
    if (range == TitleRange::None)
        return title;
    // In years mode only the years are printed and compared, so a range within 2023 ends in " -
    // 2023", while one from 2023 into 2024 ends in " - 2023 thru 2024".
    const bool years = range == TitleRange::Years;
    const auto text = [&](std::int32_t d) { return years ? QString::number(picture::year(d)) : date(d); };
    QString out = title + QStringLiteral(" - ") + text(start);
    if (years ? picture::year(start) < picture::year(end) : start < end)
        out += QStringLiteral(" thru ") + text(end);
    return out;
}

// Finds a value by the address of its name first and by the name's text in values_ second,
// creating an invalid value when there is none. The cached pointers, like those layout() keeps,
// need values_ to leave its elements where they are.
QVariant& ListingValues::operator[](QLatin1StringView name)
{
    const std::string_view bytes(name.data(), std::size_t(name.size()));
    // Tries the entry after the last hit before searching, so names asked for in the same order on
    // each record are found at the first try.
    auto spelt = cursor_ < spelt_.size() && spelt_[cursor_].at == name.data()
                     ? spelt_.begin() + std::ptrdiff_t(cursor_)
                     : std::find_if(spelt_.begin(), spelt_.end(), [&](const Spelt& s) { return s.at == name.data(); });
    // The address alone is not enough: a buffer filled at run time can hold a different name at
    // the same address.
    if (spelt != spelt_.end() && spelt->text == bytes) {
        cursor_ = std::size_t(spelt - spelt_.begin()) + 1;
        return *spelt->value;
    }
    auto it = values_.find(name);
    if (it == values_.end())
        it = values_.emplace(QString(name), QVariant()).first;
    // The address is known but its text has changed, so the entry is overwritten instead of a
    // second one being added for the same address.
    if (spelt != spelt_.end())
        *spelt = {name.data(), std::string(bytes), &it->second};
    else if (spelt_.size() < 64) // a name made at run time lies somewhere new each time: sought in the map
        spelt_.push_back({name.data(), std::string(bytes), &it->second});
    return it->second;
}

QVariant* const* ListingValues::entries(const char* const* names, std::size_t count)
{
    // Tables are recognised by the array's address and count and their contents are not compared,
    // so the array must stay in place with the same names for as long as this object is used.
    for (const Table& t : tables_)
        if (t.names == names && t.entries.size() == count)
            return t.entries.data();
    Table t{names, {}};
    for (std::size_t i = 0; i < count; ++i)
        t.entries.push_back(&values_[QString::fromLatin1(names[i])]);
    return tables_.emplace_back(std::move(t)).entries.data();
}

QVariant ListingValues::value(const QString& name) const
{
    // Unlike operator[], a lookup here adds nothing; an unknown name gives an invalid QVariant.
    const auto it = values_.find(name);
    return it == values_.end() ? QVariant() : it->second;
}

// Tells whether some line of the group so far had the flag: lines of false, true, false return
// false, true, true. Two slots in values_ hold the current group and the result. Records must
// arrive group by group, since a group that comes back starts again at false.
bool ListingValues::anyInGroup(const QString& flag, const QString& group, bool thisLine)
{
    QVariant& of = values_[flag + QStringLiteral("@group")];
    QVariant& raised = values_[flag];
    // The isValid() test makes the first call start a group even when the group's name is empty,
    // which would otherwise equal the text of an unset value.
    if (!of.isValid() || of.toString() != group) {
        of = group;
        raised = false;
    }
    if (thisLine)
        raised = true;
    return raised.toBool();
}

ColumnListingRun::ColumnListingRun(data::Context& ctx, const ListingDefinition& definition)
    : ListingProcedure(ctx, definition.params), definition_(definition), listing_(definition.layout())
{
    const data::Globals& g = data::GLO();
    // The order has to follow RunPicture from Currency onwards, because openReport() uses the
    // distance from Currency as the index.
    pictures_ = {g.CurrencyName.qstr(),  g.CurrencyName1.qstr(), g.CurrencyName2.qstr(), g.CurrencyName3.qstr(),
                 g.CurrencyName4.qstr(), g.CurrencyName5.qstr(), g.CurrencyName6.qstr(), g.CurrencyName7.qstr(),
                 g.CurrencyName8.qstr(), g.CurrencyName9.qstr(), g.CurrencyName10.qstr()};
    // A name of blanks becomes empty here, and openReport() then leaves the layout's picture in
    // place.
    for (QString& p : pictures_)
        p = p.trimmed();
    figures_ = columnsFor(listing_.columns, FiguresBand);
}

Layout ColumnListingRun::layout()
{
    Layout l = buildListing(listing_, &heading_);
    // The run's values are read where they live: a line shows what its own
    // preparation left there.
    for (const QString& name : listing_.values) {
        // Asking for the slot creates it, so its address is there before a record has been
        // prepared. The layout keeps that address, so the slot must not be removed while the
        // report is in use. A control without a field is matched by its own name.
        const QVariant* value = &values_[name];
        for (Band& b : l.bands)
            for (Control& c : b.controls)
                if (c.kind == ControlKind::Field && (c.field.isEmpty() ? c.name : c.field) == name)
                    c.source = ValueAt{value};
        // A group may break on a run value (a year and month the record only implies).
        for (Group& g : l.groups)
            if (g.field == name)
                g.breakOn = ValueAt{value};
    }
    return l;
}

ListingRecord ColumnListingRun::record(data::Context& w)
{
    // Made afresh for each callback, so the hidden and failure entries of one record do not carry
    // over to the next.
    return {.w = w,
            .values = values_,
            .runDate = runDate(),
            .startDate = startDate(),
            .endDate = endDate(),
            .dateName = dateName()};
}

ReportProcedure::Read ColumnListingRun::readNext(data::Context& w, QString* error)
{
    // Set by printRecord(), so the error comes out one read later, after the line that met it has
    // been printed.
    if (!childError_.isEmpty()) {
        *error = childError_;
        return Read::Error;
    }
    // checkEnded_ holds once set: after the check has said End, no further record is fetched.
    return checkEnded_ ? Read::End : ListingProcedure::readNext(w, error);
}

bool ColumnListingRun::accept(data::Context& w)
{
    // accepted_ is set on the first accepted record and not cleared by a skipped one; openReport()
    // passes it on as withRecord.
    if (!definition_.check)
        return accepted_ = true;
    switch (definition_.check(record(w))) {
    case RecordCheck::Accept: return accepted_ = true;
    case RecordCheck::Skip: return false;
    case RecordCheck::End: break;
    }
    // End drops the record in hand as well, and the next readNext() reports the end of the data.
    checkEnded_ = true;
    return false;
}

namespace {

bool inPageFooter(const Report& r, const QString& control)
{
    for (const Band& b : r.layout().bands)
        if (b.kind == BandKind::PageFooter)
            for (const Control& c : b.controls)
                if (c.name.compare(control, Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

} // namespace

void ColumnListingRun::printRecord(data::Context& w, Report& r)
{
    Detail detail = Detail::Counted;
    std::vector<std::pair<QString, bool>> footerShown;
    if (definition_.prepare) {
        ListingRecord rec = record(w);
        // Has to run before the detail is printed, because the controls read the run's values
        // directly from their slots at that moment.
        detail = definition_.prepare(rec);
        if (!rec.failure.isEmpty())
            childError_ = rec.failure;
        for (const auto& [name, hide] : rec.hidden) {
            // A footer printed before this line's page would show it too early.
            if (inPageFooter(r, name))
                footerShown.emplace_back(name, hide);
            else
                r.setHidden(name, hide);
        }
    }
    r.print(u"detail", detail);
    for (const auto& [name, hide] : footerShown)
        r.setHidden(name, hide);
    // A silent detail still adds to the sums through this band; an uncounted one does not.
    if (detail != Detail::Uncounted && figures_)
        r.print(FiguresBand, Detail::Silent);
    const std::optional<ListingChild>& child = params().child;
    if (!child || detail == Detail::Silent)
        return;
    // Names a field that must hold text other than blanks for the child rows to print. An unknown
    // name, or a value that is not text, also means no child rows.
    if (!child->onlyWhen.isEmpty()) {
        const std::optional<files::Value> when = boundName(w, child->onlyWhen.toStdString());
        const std::string* text = when ? std::get_if<std::string>(&*when) : nullptr;
        if (!text || QString::fromStdString(*text).trimmed().isEmpty())
            return;
    }
    const bool hasEnd = std::any_of(listing_.texts.begin(), listing_.texts.end(),
                                    [](const ListingText& t) { return t.band == QStringLiteral("childEnd"); });
    if (std::any_of(listing_.texts.begin(), listing_.texts.end(),
                    [](const ListingText& t) { return t.band == QStringLiteral("childStart"); }))
        r.print(u"childStart", Detail::Uncounted);
    // Opened for the first record that needs child rows and reused for the later ones, until
    // closeView() drops it.
    if (!childView_) {
        childView_ = std::make_unique<files::View>(files::rangeView(w.connection(), *child->key));
        childInto_ = &w.accessOf(child->table->label())->buffer();
        childOn_.clear();
        for (const QString& field : child->on)
            childOn_.push_back(reader(w, field));
    }
    std::vector<files::Value> equal;
    // A value that cannot be read becomes an empty string, so the key keeps one part for each
    // field in child->on, in the same order.
    for (const auto& read : childOn_)
        equal.push_back(read().value_or(files::Value(std::string())));
    const files::Status st = files::readRange(*childView_, std::move(equal), [&](const files::Record& row) {
        // The row goes into the worker's buffer first, since both the prints test and the band's
        // fields look there and not at the row passed in.
        child->table->copy(*childInto_, row);
        if (!child->prints || child->prints(w))
            r.print(u"child", Detail::Uncounted);
    });
    // Printed even when no row matched or the read failed, so an opening text printed before the
    // rows still gets its closing one.
    if (hasEnd)
        r.print(u"childEnd", Detail::Uncounted);
    // The reading ends there, as after a failed read of the rows.
    if (st != files::Status::Ok)
        childError_ = statusText(st);
}

std::optional<QStringList> ColumnListingRun::namesRead() const
{
    const bool code = definition_.check || definition_.prepare || definition_.open;
    // The definition's own functions may read names that the layout does not show. Unless the
    // definition lists them, the answer is "unknown", not an incomplete list.
    if (code && !definition_.reads)
        return std::nullopt;
    // The list may hold repeated and empty names, for instance from a total that counts and so
    // sums no field.
    QStringList names = definition_.reads.value_or(QStringList());
    for (const auto* columns : {&listing_.columns, &listing_.child, &listing_.header})
        for (const ListingColumn& c : *columns)
            names << c.field;
    for (const ListingGroup& g : listing_.groups)
        names << g.breakOn;
    forEachTotal(listing_, [&](const ListingTotal& t) { names << t.sumOf; });
    // Takes the fields of every row, not just the one in force, because the company's tax system
    // is not looked up here.
    for (const TaxCaptionRow& row : listing_.taxCaptions ? *listing_.taxCaptions : standardTaxCaptions())
        for (const QString& field : row.fields)
            names << field;
    return names;
}

void ColumnListingRun::closeView(data::Context& w)
{
    // An empty childView_ makes a later printRecord() build the view and its readers anew.
    childView_.reset();
    childOn_.clear();
    ListingProcedure::closeView(w);
}

// Fits the finished layout to the company and the run, and the order matters: the taxes are
// settled first, then costs are hidden and pictures set, and the definition's open function comes
// after these so that its changes stand. The heading is taken last, from the title as it then
// reads.
void ColumnListingRun::openReport(data::Context& w, Report& r)
{
    heading_ = letterhead(w.SET, w.SER, listing_.headingForm);
    if (listing_.titleRange != TitleRange::None) {
        // With a query the title prints without dates, because the dates did not choose the
        // records.
        const bool asked = params().dateRange && query().isEmpty();
        const auto date = [&](std::int32_t d) { return picture::format(dateName(), double(d)).trimmed(); };
        r.setText(u"Title", rangedTitle(listing_.title, asked ? listing_.titleRange : TitleRange::None, startDate(),
                                        endDate(), date));
    }
    TaxColumns tax =
        taxColumns(w.SET, listing_.otherTaxCaption, listing_.shippingTaxAlways, listing_.taxCaptions);
    // Clearing the captions hides tax columns 1 to 3. The tax system itself is kept, since the
    // totals and wordings below still depend on it, and shipping tax is not affected.
    if (listing_.taxesShown && !listing_.taxesShown(w.SET))
        tax.captions = {};
    if (std::any_of(listing_.columns.begin(), listing_.columns.end(), [](const auto& c) { return c.tax != 0; })) {
        applyTaxColumns(r, listing_, tax);
        const FieldBinder binder = dictionaryBinder(w);
        // A caption row may name another field for its column. The control keeps its name and
        // place and only its source changes; a name the binder cannot resolve leaves the old
        // source.
        for (const ListingColumn& c : listing_.columns)
            if (c.tax >= 1 && c.tax <= 3 && !tax.fields[size_t(c.tax - 1)].isEmpty())
                if (ValueSource other = binder(tax.fields[size_t(c.tax - 1)]))
                    r.bind(c.field, std::move(other));
    }
    forEachTotal(listing_, [&](const ListingTotal& t) {
        if (!t.onlyUnder.empty())
            hideTotal(r, t, std::find(t.onlyUnder.begin(), t.onlyUnder.end(), tax.system) == t.onlyUnder.end());
        // These totals go by their own table and not by the report's captions. The empty other
        // caption passed here means that a system without a row in that table hides the total.
        if (t.taxCaptions && t.tax >= 1 && t.tax <= 3) {
            const QString caption = taxColumns(w.SET, {}, false, t.taxCaptions).captions[size_t(t.tax - 1)];
            hideTotal(r, t, caption.isEmpty());
            if (!caption.isEmpty() && !t.caption.isEmpty())
                r.setText(t.name + QStringLiteral("Caption"), caption);
        }
    });
    for (const TaxWording& word : listing_.wordings)
        if (word.system == tax.system)
            if (Control* c = r.find(word.control))
                c->text = word.text;
    if (listing_.rangeInHeader && listing_.rangeOnlyWhenAsked && params().dateRange && !query().isEmpty()) {
        // The query chose the records; a range left by some earlier prompt would mislead.
        for (const char* c : {"StartDateCaption", "StartDate", "EndDateCaption", "EndDate"})
            r.setHidden(QString::fromLatin1(c), true);
    } else if (listing_.rangeInHeader) {
        // The range as the run began, asked or left by the last prompt.
        r.setValue(u"StartDate", startDate());
        r.setValue(u"EndDate", endDate());
        // Without a company date picture the two dates keep the "@d2" they were built with.
        if (!dateName().isEmpty()) {
            r.setPicture(u"StartDate", dateName());
            r.setPicture(u"EndDate", dateName());
        }
    }
    // Costs go, their captions stay.
    if (w.SER.HIDECOSTREPORTS != 0) {
        for (const ListingColumn& c : listing_.columns)
            if (c.cost)
                r.setHidden(c.field, true);
        forEachTotal(listing_, [&](const ListingTotal& t) {
            if (t.cost)
                r.setHidden(t.name, true);
        });
    }
    // A date prints as the company writes dates, whatever picture its layout fixed.
    auto set = [&](const QString& name, RunPicture p, const QString& layoutPicture) {
        // A fixed date picture such as "@d2" is replaced only when the column asks for no run
        // picture of its own.
        if (p == RunPicture::None && layoutPicture.startsWith(QLatin1String("@d"), Qt::CaseInsensitive))
            p = RunPicture::DateName;
        // Currency itself gives index 0, the first name collected by the constructor, and the
        // value after it gives index 1.
        QString pic = p == RunPicture::None       ? QString()
                      : p == RunPicture::DateName ? dateName()
                                                  : pictures_[size_t(int(p) - int(RunPicture::Currency))];
        // A column that blanks its zeros keeps doing so in the company's picture.
        if (p > RunPicture::DateName && !pic.isEmpty() && layoutPicture.endsWith(QLatin1Char('b'), Qt::CaseInsensitive) &&
            !pic.endsWith(QLatin1Char('b'), Qt::CaseInsensitive))
            pic += QLatin1Char('b');
        // An empty picture means there is nothing to replace, so the layout's own stays.
        if (!pic.isEmpty())
            r.setPicture(name, pic);
    };
    for (const ListingColumn& c : listing_.columns)
        set(c.field, c.runPicture, c.picture);
    for (const ListingColumn& c : listing_.child)
        set(c.field, c.runPicture, c.picture);
    for (const ListingColumn& c : listing_.header)
        set(c.field, c.runPicture, c.picture);
    forEachTotal(listing_, [&](const ListingTotal& t) { set(t.name, t.runPicture, t.picture); });
    if (definition_.open) {
        ListingRecord rec = record(w);
        // Tells the open function whether a record has been accepted yet, so that it can avoid
        // relying on record buffers that hold none.
        rec.withRecord = accepted_;
        definition_.open(rec, r);
    }
    // The listing is called what its page header prints, range and all.
    if (const Control* title = r.find(u"Title"))
        r.layout().heading = title->text.trimmed();
}

void registerListings(runtime::Runtime& rt, const std::vector<ListingDefinition>& family)
{
    // Each registered function keeps a reference to its definition, so the family must outlive the
    // registrations; a temporary vector would leave them dangling.
    for (const ListingDefinition& d : family)
        rt.registerProcedure(d.params.procedure, [&d](platform::ThreadContext& ctx, const platform::Parameters& p) {
            auto* run = new ColumnListingRun(data::dataContext(ctx), d);
            // The dates count only as a pair: with just one of them given, neither is handed over.
            // This has to happen before begin() starts the run.
            if (p.contains(QStringLiteral("StartDate")) && p.contains(QStringLiteral("EndDate")))
                run->handDates(p.value(QStringLiteral("StartDate")).toInt(), p.value(QStringLiteral("EndDate")).toInt());
            return run->begin();
        });
}

} // namespace reports
