#include "reports/listings/ReferenceListings.h"

#include "reports/framework/ColumnListing.h"

namespace reports {

namespace {

// Kind, then category name; one row per sub-category of the name (whatever
// the kind), or one blank row for a category without any. Both counts rise
// with every detail line and start again with each kind.
ListingLayout categoryLayout()
{
    return {.title = QStringLiteral("Category Listing"),
            .columns = {{"Group", "CAT:PreCategoryFull", "@s20", 0, 2400, Qt::AlignLeft, "kind"},
                        {"Category", "CAT:CATEGORYNAME", "@s20", 2500, 2400, Qt::AlignLeft, "category"},
                        {"Sub Category", "SCA:SUBCATEGORY", "@s20", 5000, 2400}},
            .groups = {{"kind", "CAT:PreCategoryFull",
                        {{.name = "TotalCategories", .caption = "Total Categories:", .picture = "@n3", .x = 1500},
                         {.name = "TotalSubCategories",
                          .caption = "Total SubCategories:",
                          .captionX = 5000,
                          .picture = "@n3",
                          .x = 6600}}},
                       {"category", "CAT:CATEGORYNAME"}}};
}

ListingLayout shippingMethodLayout()
{
    return {.title = QStringLiteral("Shipping Method Listing"),
            .columns = {{"Shipping Method", "SHI:SHIPPINGMETHOD", "@s20", 0, 2400}}};
}

// Each referer is a group of its own; the count after it runs on over the report.
ListingLayout refererLayout()
{
    return {.title = QStringLiteral("Referer Listing"),
            .columns = {{"Name", "REF:SHORTNAME", "@s5", 0, 900}, {"Long Name", "REF:FULLNAME", "@s30", 1000, 3600}},
            .groups = {{"referer",
                        "REF:SHORTNAME",
                        {{.name = "TotalReferers",
                          .caption = "Total Referers:",
                          .picture = "@n3",
                          .x = 1500,
                          .reset = reportkit::Reset::Never}}}}};
}

// The whole table whatever query a list left behind, and that query stays.
const std::vector<ListingDefinition>& referenceListings()
{
    static const std::vector<ListingDefinition> family = {
        {{.procedure = "Prn:CategoryListing",
          .progressTitle = "Printing Category List",
          .files = {"Category", "SCategory", "SetRep", "SetUp"},
          .primary = &data::Category::table(),
          .order = &data::Category::PreCategoryFull_Key.get(),
          .primaryName = "Category",
          .queryFilter = false,
          .join = ListingJoin{&data::SCategory::table(), &data::SCategory::SubCategory_Key.get(), "CAT:CATEGORYNAME"}},
         categoryLayout},
        {{.procedure = "Prn:ShippingMethodListing",
          .progressTitle = "Printing Shipping Method List",
          .files = {"SetRep", "SetUp", "Shipping"},
          .primary = &data::Shipping::table(),
          .order = &data::Shipping::ShippingMethod_Key.get(),
          .primaryName = "Shipping",
          .queryFilter = false},
         shippingMethodLayout},
        {{.procedure = "Prn:RefererListing",
          .progressTitle = "Printing Referer List",
          .files = {"Referer", "SetRep", "SetUp"},
          .primary = &data::Referer::table(),
          .order = &data::Referer::ShortNamer_Key.get(),
          .primaryName = "Referer",
          .queryFilter = false},
         refererLayout},
    };
    return family;
}

} // namespace

void registerReferenceListings(runtime::Runtime& rt)
{
    registerListings(rt, referenceListings());
}

} // namespace reports
