#include "reports/framework/ColumnListing.h"

#include "data/Globals.h"
#include "platform/report/Report.h"
#include "platform/runtime/Runtime.h"
#include "shared/rules/TaxSystem.h"

#include <algorithm>

namespace reports {

using namespace reportkit;

namespace {

// Caption row and heading rule of the page header band "header".
constexpr double CaptionY = 450;

Control columnControl(const ListingColumn& c, const ListingLayout& listing)
{
    Control f = field(c.field, {c.x, 0, c.width, 0}, c.picture);
    f.align = c.align;
    if (auto it = listing.computed.find(c.field); it != listing.computed.end())
        f.source = it->second;
    return f;
}

void addTotals(Band& band, const std::vector<ListingTotal>& totals, const QString& group)
{
    for (const ListingTotal& t : totals) {
        if (!t.caption.isEmpty())
            band.add(text(t.name + QStringLiteral("Caption"), {t.captionX, 0, 0, 0}, t.caption));
        const Reset reset = t.reset.value_or(group.isEmpty() ? Reset::Never : Reset::Group);
        const QString resetGroup = reset == Reset::Group ? group : QString();
        Control c = t.sumOf.isEmpty()
                        ? count(t.name, {t.x, 0, t.width, 0}, t.picture, {}, reset, resetGroup)
                        : sum(t.name, {t.x, 0, t.width, 0}, t.picture, t.sumOf, reset, resetGroup);
        c.align = t.align;
        band.add(c);
    }
}

} // namespace

QString captionControl(const QString& field)
{
    return QStringLiteral("Caption:") + field;
}

Layout buildListing(const ListingLayout& listing)
{
    Layout l = listingLayout(listing.title, listing.landscape);
    const double width = l.detailArea.width();
    Band& header = l.bands.front();
    for (const ListingColumn& c : listing.columns)
        if (!c.caption.isEmpty()) {
            Control t = text(captionControl(c.field), {c.x, CaptionY, c.width, 0}, c.caption);
            t.align = c.align;
            header.add(t);
        }

    for (const ListingGroup& g : listing.groups) {
        QString headerBand, footerBand;
        if (std::any_of(listing.columns.begin(), listing.columns.end(), [&](const auto& c) { return c.group == g.name; })) {
            headerBand = g.name + QStringLiteral("Header");
            Band& gh = l.addBand(BandKind::GroupHeader, headerBand, {0, 0, width, listing.lineHeight});
            for (const ListingColumn& c : listing.columns)
                if (c.group == g.name)
                    gh.add(columnControl(c, listing));
        }
        if (!g.footer.empty()) {
            footerBand = g.name + QStringLiteral("Footer");
            addTotals(l.addBand(BandKind::GroupFooter, footerBand, {0, 0, width, listing.lineHeight + 50}), g.footer,
                      g.name);
        }
        // The break reads its field through the dictionary, as the columns do.
        l.addGroup(g.name, {}, headerBand, footerBand).field = g.breakOn;
    }
    Band& detail = l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, width, listing.lineHeight});
    for (const ListingColumn& c : listing.columns)
        if (c.group.isEmpty())
            detail.add(columnControl(c, listing));
    if (!listing.totals.empty())
        addTotals(l.addBand(BandKind::Totals, QStringLiteral("totals"), {0, 0, width, listing.lineHeight + 50}),
                  listing.totals, {});
    return l;
}

TaxColumns taxColumns(const data::SetUp& set, const QString& otherCaption, bool shippingTaxAlways)
{
    using rules::TaxSystem;
    TaxColumns t;
    t.shippingTax = shippingTaxAlways || set.TAXSHIPPING != 0;
    const TaxSystem system = rules::taxSystem(set.DisplayTaxType.str());
    const rules::TaxWords& w = rules::taxWords(system);
    if (system == TaxSystem::Other)
        t.captions[0] = otherCaption;
    else if (system == TaxSystem::UnitedStates && set.GraduatedTax != 0)
        t.captions[0] = w.singleTax;
    else
        t.captions = {w.tax, w.second, w.third};
    return t;
}

void applyTaxColumns(Report& r, const ListingLayout& listing, const TaxColumns& tax)
{
    auto shown = [&](int column) {
        return column == 4 ? tax.shippingTax : !tax.captions[size_t(column - 1)].isEmpty();
    };
    for (const ListingColumn& c : listing.columns) {
        if (c.tax == 0)
            continue;
        const bool show = shown(c.tax);
        if (Control* caption = r.find(captionControl(c.field))) {
            if (c.tax <= 3 && show)
                caption->text = tax.captions[size_t(c.tax - 1)];
            r.setHidden(captionControl(c.field), !show);
        }
        r.setHidden(c.field, !show);
        for (const ListingTotal& t : listing.totals)
            if (t.sumOf == c.field && t.tax == 0)
                r.setHidden(t.name, !show);
        for (const ListingGroup& g : listing.groups)
            for (const ListingTotal& t : g.footer)
                if (t.sumOf == c.field && t.tax == 0)
                    r.setHidden(t.name, !show);
    }
    auto hideTotals = [&](const std::vector<ListingTotal>& totals) {
        for (const ListingTotal& t : totals)
            if (t.tax != 0) {
                r.setHidden(t.name, !shown(t.tax));
                if (!t.caption.isEmpty())
                    r.setHidden(t.name + QStringLiteral("Caption"), !shown(t.tax));
            }
    };
    hideTotals(listing.totals);
    for (const ListingGroup& g : listing.groups)
        hideTotals(g.footer);
}

ColumnListingRun::ColumnListingRun(data::Context& ctx, const ListingDefinition& definition)
    : ListingProcedure(ctx, definition.params), listing_(definition.layout())
{
    const data::Globals& g = data::GLO();
    currency_ = g.CurrencyName.qstr().trimmed();
    currency4_ = g.CurrencyName4.qstr().trimmed();
}

Layout ColumnListingRun::layout()
{
    return buildListing(listing_);
}

void ColumnListingRun::openReport(data::Context& w, Report& r)
{
    bool anyTax = false;
    for (const ListingColumn& c : listing_.columns)
        anyTax = anyTax || c.tax != 0;
    if (anyTax)
        applyTaxColumns(r, listing_, taxColumns(w.SET, listing_.otherTaxCaption, listing_.shippingTaxAlways));
    auto pictureOf = [&](RunPicture p) {
        switch (p) {
        case RunPicture::DateName: return dateName();
        case RunPicture::Currency: return currency_;
        case RunPicture::Currency4: return currency4_;
        case RunPicture::None: break;
        }
        return QString();
    };
    // A date prints as the company writes dates, whatever picture its layout fixed.
    auto set = [&](const QString& name, RunPicture p, const QString& layoutPicture) {
        if (p == RunPicture::None && layoutPicture.startsWith(QLatin1String("@d"), Qt::CaseInsensitive))
            p = RunPicture::DateName;
        if (const QString pic = pictureOf(p); !pic.isEmpty())
            r.setPicture(name, pic);
    };
    for (const ListingColumn& c : listing_.columns)
        set(c.field, c.runPicture, c.picture);
    for (const ListingTotal& t : listing_.totals)
        set(t.name, t.runPicture, t.picture);
    for (const ListingGroup& g : listing_.groups)
        for (const ListingTotal& t : g.footer)
            set(t.name, t.runPicture, t.picture);
}

void registerListings(runtime::Runtime& rt, const std::vector<ListingDefinition>& family)
{
    for (const ListingDefinition& d : family)
        rt.registerProcedure(d.params.procedure, [&d](platform::ThreadContext& ctx, const platform::Parameters&) {
            return (new ColumnListingRun(data::dataContext(ctx), d))->begin();
        });
}

} // namespace reports
