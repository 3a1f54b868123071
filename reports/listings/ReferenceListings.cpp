#include "reports/listings/ReferenceListings.h"

#include "platform/runtime/Runtime.h"
#include "reports/framework/ListingRun.h"

namespace reports {

namespace {

using namespace report;

// Captions of the columns, over the header's rule.
void captions(Layout& layout, const std::vector<std::pair<QString, double>>& columns)
{
    Band& header = layout.bands.front();
    int n = 0;
    for (const auto& [caption, x] : columns)
        header.add(text(QStringLiteral("ColumnCaption%1").arg(++n), {x, 450, 0, 0}, caption));
}

ListingParams referenceParams(QString procedure, QString progressTitle, std::vector<std::string> files,
                              const files::TableDesc& primary, const files::KeyDesc& order, QString primaryName)
{
    ListingParams p;
    p.procedure = std::move(procedure);
    p.progressTitle = std::move(progressTitle);
    p.files = std::move(files);
    p.primary = &primary;
    p.order = &order;
    p.primaryName = std::move(primaryName);
    // The whole table whatever query a list left behind, and that query stays.
    p.queryFilter = false;
    return p;
}

// Kind, then category name; one row per sub-category of the name (whatever
// the kind), or one blank row for a category without any.
class CategoryListingRun : public ListingProcedure {
public:
    explicit CategoryListingRun(data::Context& ctx)
        : ListingProcedure(ctx, referenceParams(QStringLiteral("Prn:CategoryListing"),
                                                QStringLiteral("Printing Category List"),
                                                {"Category", "SCategory", "SetRep", "SetUp"}, data::Category::table(),
                                                data::Category::PreCategoryFull_Key, QStringLiteral("Category")))
    {
    }

protected:
    Layout layout() override
    {
        Layout l = listingLayout(QStringLiteral("Category Listing"));
        captions(
            l,
            {{QStringLiteral("Group"), 0}, {QStringLiteral("Category"), 2500}, {QStringLiteral("Sub Category"), 5000}});
        auto kind = [this] { return QVariant(work().CAT.PreCategoryFull.qstr()); };
        auto name = [this] { return QVariant(work().CAT.CATEGORYNAME.qstr()); };
        l.addBand(BandKind::GroupHeader, QStringLiteral("kindHeader"), {0, 0, 7500, 200})
            .add(field(QStringLiteral("CAT:PreCategoryFull"), {0, 0, 2400, 0}, QStringLiteral("@s20"), kind));
        l.addBand(BandKind::GroupHeader, QStringLiteral("categoryHeader"), {0, 0, 7500, 200})
            .add(field(QStringLiteral("CAT:CATEGORYNAME"), {2500, 0, 2400, 0}, QStringLiteral("@s20"), name));
        l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 7500, 200})
            .add(field(QStringLiteral("SCA:SUBCATEGORY"), {5000, 0, 2400, 0}, QStringLiteral("@s20"),
                       [this] { return QVariant(work().SCA.SUBCATEGORY.qstr()); }));
        // Both counts rise with every detail line and start again with each kind.
        l.addBand(BandKind::GroupFooter, QStringLiteral("kindFooter"), {0, 0, 7500, 250})
            .add(text(QStringLiteral("TotalCategoriesCaption"), {0, 0, 0, 0}, QStringLiteral("Total Categories:")))
            .add(count(QStringLiteral("TotalCategories"), {1500, 0, 0, 0}, QStringLiteral("@n3"), {}, Reset::Group,
                       QStringLiteral("kind")))
            .add(text(QStringLiteral("TotalSubCategoriesCaption"), {5000, 0, 0, 0},
                      QStringLiteral("Total SubCategories:")))
            .add(count(QStringLiteral("TotalSubCategories"), {6600, 0, 0, 0}, QStringLiteral("@n3"), {}, Reset::Group,
                       QStringLiteral("kind")));
        l.addGroup(QStringLiteral("kind"), kind, QStringLiteral("kindHeader"), QStringLiteral("kindFooter"));
        l.addGroup(QStringLiteral("category"), name, QStringLiteral("categoryHeader"));
        return l;
    }

    Read readNext(data::Context& w, QString* error) override
    {
        for (;;) {
            if (subs_) {
                const files::Status st = subs_->next(w.SCA);
                if (st == files::Status::Ok) {
                    subFound_ = true;
                    return Read::Record;
                }
                subs_.reset();
                if (st != files::Status::RecordNotFound) {
                    *error = statusText(st);
                    return Read::Error;
                }
                if (!subFound_) {
                    w.SCA.CATEGORY = w.CAT.CATEGORYNAME.str();
                    w.SCA.SUBCATEGORY = "";
                    return Read::Record;
                }
            }
            const Read r = ListingProcedure::readNext(w, error);
            if (r != Read::Record)
                return r;
            subFound_ = false;
            subs_ = std::make_unique<files::View>(w.connection(), data::SCategory::table(),
                                                  &data::SCategory::SubCategory_Key.get());
            subs_->setRange({files::Value(w.CAT.CATEGORYNAME.str())});
            subs_->toStart();
        }
    }

    void closeView(data::Context& w) override
    {
        subs_.reset();
        ListingProcedure::closeView(w);
    }

    void printRecord(data::Context&, Report& r) override { r.print(u"detail"); }

private:
    std::unique_ptr<files::View> subs_;
    bool subFound_ = false;
};

class ShippingMethodListingRun : public ListingProcedure {
public:
    explicit ShippingMethodListingRun(data::Context& ctx)
        : ListingProcedure(ctx, referenceParams(QStringLiteral("Prn:ShippingMethodListing"),
                                                QStringLiteral("Printing Shipping Method List"),
                                                {"SetRep", "SetUp", "Shipping"}, data::Shipping::table(),
                                                data::Shipping::ShippingMethod_Key, QStringLiteral("Shipping")))
    {
    }

protected:
    Layout layout() override
    {
        Layout l = listingLayout(QStringLiteral("Shipping Method Listing"));
        captions(l, {{QStringLiteral("Shipping Method"), 0}});
        l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 7500, 200})
            .add(field(QStringLiteral("SHI:SHIPPINGMETHOD"), {0, 0, 2400, 0}, QStringLiteral("@s20"),
                       [this] { return QVariant(work().SHI.SHIPPINGMETHOD.qstr()); }));
        return l;
    }

    void printRecord(data::Context&, Report& r) override { r.print(u"detail"); }
};

// Each referer is a group of its own; the count after it runs on over the report.
class RefererListingRun : public ListingProcedure {
public:
    explicit RefererListingRun(data::Context& ctx)
        : ListingProcedure(ctx, referenceParams(QStringLiteral("Prn:RefererListing"),
                                                QStringLiteral("Printing Referer List"), {"Referer", "SetRep", "SetUp"},
                                                data::Referer::table(), data::Referer::ShortNamer_Key,
                                                QStringLiteral("Referer")))
    {
    }

protected:
    Layout layout() override
    {
        Layout l = listingLayout(QStringLiteral("Referer Listing"));
        captions(l, {{QStringLiteral("Name"), 0}, {QStringLiteral("Long Name"), 1000}});
        auto shortName = [this] { return QVariant(work().REF.SHORTNAME.qstr()); };
        l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 7500, 200})
            .add(field(QStringLiteral("REF:SHORTNAME"), {0, 0, 900, 0}, QStringLiteral("@s5"), shortName))
            .add(field(QStringLiteral("REF:FULLNAME"), {1000, 0, 3600, 0}, QStringLiteral("@s30"),
                       [this] { return QVariant(work().REF.FULLNAME.qstr()); }));
        l.addBand(BandKind::GroupFooter, QStringLiteral("refererFooter"), {0, 0, 7500, 250})
            .add(text(QStringLiteral("TotalReferersCaption"), {0, 0, 0, 0}, QStringLiteral("Total Referers:")))
            .add(count(QStringLiteral("TotalReferers"), {1500, 0, 0, 0}, QStringLiteral("@n3")));
        l.addGroup(QStringLiteral("referer"), shortName, {}, QStringLiteral("refererFooter"));
        return l;
    }

    void printRecord(data::Context&, Report& r) override { r.print(u"detail"); }
};

template <class Run> QWidget* startListing(platform::ThreadContext& ctx)
{
    return (new Run(data::dataContext(ctx)))->begin();
}

} // namespace

void registerReferenceListings(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Prn:CategoryListing"), Prn::CategoryListing);
    rt.registerProcedure(QStringLiteral("Prn:ShippingMethodListing"), Prn::ShippingMethodListing);
    rt.registerProcedure(QStringLiteral("Prn:RefererListing"), Prn::RefererListing);
}

} // namespace reports

namespace Prn {

QWidget* CategoryListing(platform::ThreadContext& ctx, const platform::Parameters&)
{
    return reports::startListing<reports::CategoryListingRun>(ctx);
}

QWidget* ShippingMethodListing(platform::ThreadContext& ctx, const platform::Parameters&)
{
    return reports::startListing<reports::ShippingMethodListingRun>(ctx);
}

QWidget* RefererListing(platform::ThreadContext& ctx, const platform::Parameters&)
{
    return reports::startListing<reports::RefererListingRun>(ctx);
}

} // namespace Prn
