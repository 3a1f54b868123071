/*
 * Prints the tagged stock items as price sheets, in four sort orders, each in landscape and
 * portrait. A member table gives each procedure its order and orientation; a layout and a query
 * over the tags are derived from it and joined in one ListingDefinition. For each record the line
 * function fills six price slots by control name, so the layout, the line function and
 * PriceSheetRun must all build those names through slotName. Registration ties the procedure names
 * to the definitions, and each start makes a new run that prints or writes the catalogue PDF.
 */
#include "reports/stock/PriceSheets.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/report/Report.h"
#include "platform/runtime/Runtime.h"
#include "shared/email/CatalogueMail.h"
#include "reports/stock/PriceSlots.h"

#include <utility>

namespace reports {

namespace {

// The amounts' picture until the money picture takes its place.
const QString AmountPicture = QStringLiteral("@n13.3");
// One name for three places: the layout puts the note in the footer, openReport hides it and
// priceSheetLine shows it.
const QString NoteControl = QStringLiteral("NOTESTRING");

// The wording and sort order of one PriceSheetOrder, shared by its landscape and portrait sheets.
struct OrderText {
    const char* name; // in the procedure's name
    const char* title;
    const char* order;
    const char* progress;
};

const OrderText& orderText(PriceSheetOrder o)
{
    // Picked by the numeric value of PriceSheetOrder, so the entries must stand in the order of
    // that enum. A new order without an entry here would read past the end of the array.
    static const OrderText texts[] = {
        {"StockNo", "Price Listing - Stock #", "+STO:StockNo", "Printing Inventory Price Sheet by Stock #"},
        {"Description", "Price Listing - Description", "+STO:Description",
         "Printing Inventory Price Sheet by Description"},
        {"Manufacturer", "Price Listing - Manufacturer", "+STO:Manufactur,+STO:StockNo",
         "Printing Inventory Price Sheet by Manufacturer"},
        {"Category", "Price Listing - Category", "+STO:Catagory,+STO:SubCatagory,+STO:StockNo",
         "Printing Inventory Price Sheet by Category"},
    };
    return texts[int(o)];
}

// Where the detail's columns stand, from the detail area's left edge.
struct Columns {
    double stockNo, description, descriptionWidth, label, amount, amountWidth, picture;
};

// The numbers fill Columns in the order its fields are declared. By description, the description
// moves to the left edge and the stock number to its right; the other orders start with the stock
// number. Portrait sheets leave picture at 0 because priceSheetLayout adds no picture column for
// them. In landscape by stock number the amount ends at 7010 + 990 = 8000, clear of the picture at
// 8365.
Columns columnsOf(const PriceSheetMember& m)
{
    using O = PriceSheetOrder;
    if (m.landscape)
        switch (m.order) {
        case O::StockNo: return {73, 1667, 4344, 6208, 7010, 990, 8365};
        case O::Manufacturer: return {73, 1719, 4271, 6271, 7083, 990, 8438};
        case O::Description: return {4667, 73, 4313, 6427, 7240, 990, 8479};
        case O::Category: return {188, 1781, 4229, 6323, 7094, 990, 8479};
        }
    switch (m.order) {
    case O::StockNo: return {42, 1552, 4188, 5792, 6542, 917, 0};
    case O::Manufacturer: return {42, 1542, 4156, 5771, 6552, 896, 0};
    case O::Description: return {4208, 42, 4073, 5781, 6542, 938, 0};
    case O::Category: break;
    }
    return {42, 1531, 4229, 5792, 6563, 906, 0};
}

constexpr double LineHeight = 200;
// Slightly taller than the six price slots together, which take 6 * 200 = 1200.
constexpr double PictureSize = 1258;
// A group footer that holds only its rule.
constexpr double RuleHeight = 125;

QString slotName(const char* base, std::size_t slot)
{
    // The first slot has the bare name and numbering starts at the second: slots 0, 1 and 5 of
    // RETAIL give RETAIL, RETAIL2 and RETAIL6.
    return slot == 0 ? QString::fromLatin1(base) : QString::fromLatin1(base) + QString::number(slot + 1);
}

// The rule under a group, across the detail area.
ListingText rule(const QString& group, double width)
{
    // The band is the group's name with "Footer" added, so the group must be listed in the layout
    // under exactly that name. The line stops 10 short of both edges: a width of 7500 gives a rule
    // from 10 to 7490.
    return {.band = group + QStringLiteral("Footer"), .name = QStringLiteral("LINE3"), .x = 10, .y = 42,
            .width = width - 20};
}

} // namespace

const std::array<PriceSheetMember, 8>& priceSheetMembers()
{
    using O = PriceSheetOrder;
    // The position in this table is the index memberLayout is instantiated with. The number of
    // members also stands in the index sequence in priceSheets(), so a new sheet needs both
    // changed.
    static const std::array<PriceSheetMember, 8> members{{
        {"Prn:InventoryPriceSheetCategory", O::Category, true},
        {"Prn:InventoryPriceSheetCategoryPortrait", O::Category, false},
        {"Prn:InventoryPriceSheetStockNo", O::StockNo, true},
        {"Prn:InventoryPriceSheetStockNoPortrait", O::StockNo, false},
        {"Prn:InventoryPriceSheetDescription", O::Description, true},
        {"Prn:InventoryPriceSheetDescriptionPortrait", O::Description, false},
        {"Prn:InventoryPriceSheetManufacturer", O::Manufacturer, true},
        {"Prn:InventoryPriceSheetManufacturerPortrait", O::Manufacturer, false},
    }};
    return members;
}

ListingLayout priceSheetLayout(const PriceSheetMember& m)
{
    const OrderText& t = orderText(m.order);
    const Columns at = columnsOf(m);
    const double width = m.landscape ? 10000 : 7500;
    const bool byDescription = m.order == PriceSheetOrder::Description;
    ListingLayout l{.title = QString::fromLatin1(t.title),
                    .jobName = QString::fromLatin1(t.title) +
                               (m.landscape ? QStringLiteral(" (Landscape)") : QStringLiteral(" (Portrait)")),
                    .landscape = m.landscape,
                    .lineHeight = LineHeight,
                    .heading = true,
                    .headingForm = LetterheadForm::PriceSheet,
                    .detailFitsShown = true};
    // Of stock number and description, the one at the left edge goes without a caption and the
    // other carries its own, so the two captions swap when the sheet is by description.
    l.columns.push_back({.caption = byDescription ? QStringLiteral("Stock #") : QString(),
                         .field = QStringLiteral("STO:StockNo"),
                         .picture = QStringLiteral("@s20"),
                         .x = at.stockNo,
                         .width = 1542});
    l.columns.push_back({.caption = byDescription ? QString() : QStringLiteral("Description"),
                         .field = QStringLiteral("STO:Description"),
                         .picture = QStringLiteral("@s500"),
                         .x = at.description,
                         .width = at.descriptionWidth,
                         .wrap = true,
                         // Beside the six slots; a longer text grows below them.
                         .height = 6 * LineHeight});
    // Six placed under one another, each a label with its amount beside it.
    for (std::size_t k = 0; k < 6; ++k) {
        // The slots stand at 0, 200 and so on down to 1000, within the 1200 set as the
        // description's height.
        const double y = double(k) * LineHeight;
        // The label takes the gap up to the amount less 20, so the two never touch: in landscape
        // by stock number, 7010 - 6208 - 20 = 782.
        l.columns.push_back({.field = slotName("RETAILLABEL", k),
                             .picture = QStringLiteral("@s10"),
                             .x = at.label,
                             .width = at.amount - at.label - 20,
                             .y = y});
        // Only the first amount has a caption, so the heading names the prices once for all six
        // lines.
        l.columns.push_back({.caption = k == 0 ? QStringLiteral("Price(s)") : QString(),
                             .field = slotName("RETAIL", k),
                             .picture = AmountPicture,
                             .x = at.amount,
                             .width = at.amountWidth,
                             .align = Qt::AlignRight,
                             .y = y});
        // These names are no fields of the stock file; priceSheetLine supplies their values for
        // each record.
        l.values << slotName("RETAILLABEL", k) << slotName("RETAIL", k);
    }
    if (m.landscape)
        l.columns.push_back({.caption = QStringLiteral("Picture"),
                             .field = QStringLiteral("STO:ItemPicture"),
                             .x = at.picture,
                             .width = PictureSize,
                             .align = Qt::AlignHCenter,
                             .image = true,
                             .height = PictureSize});
    const double groupIndent = m.landscape ? 73 : 42;
    switch (m.order) {
    case PriceSheetOrder::StockNo:
        // Breaking on the stock number closes the group after each item, which puts a rule under
        // every one.
        l.groups.push_back({.name = QStringLiteral("item"), .breakOn = QStringLiteral("STO:StockNo"), .footerHeight = RuleHeight});
        l.texts.push_back(rule(QStringLiteral("item"), width));
        break;
    case PriceSheetOrder::Description:
        // Items with the same description stand together, with one rule below the last of them.
        l.groups.push_back({.name = QStringLiteral("description"),
                             .breakOn = QStringLiteral("STO:Description"),
                             .footerHeight = RuleHeight});
        l.texts.push_back(rule(QStringLiteral("description"), width));
        break;
    case PriceSheetOrder::Manufacturer:
        l.groups.push_back({.name = QStringLiteral("manufacturer"),
                             .breakOn = QStringLiteral("STO:Manufactur"),
                             .footerHeight = RuleHeight});
        l.columns.push_back({.field = QStringLiteral("STO:Manufactur"),
                             .picture = QStringLiteral("@s20"),
                             .x = groupIndent,
                             .width = 3000,
                             .group = QStringLiteral("manufacturer")});
        l.texts.push_back(rule(QStringLiteral("manufacturer"), width));
        break;
    case PriceSheetOrder::Category:
        // The outer group must match the first sort field and the inner one the second, or the
        // headings would repeat within a category. Only the category has a footer height and a
        // rule; a change of sub category just brings a new heading.
        l.groups.push_back({.name = QStringLiteral("category"), .breakOn = QStringLiteral("STO:Catagory"), .footerHeight = RuleHeight});
        l.groups.push_back({.name = QStringLiteral("subCategory"), .breakOn = QStringLiteral("STO:SubCatagory")});
        // The heading values start at 1250, just past their captions, which end at 42 + 1150 =
        // 1192.
        l.columns.push_back({.field = QStringLiteral("STO:Catagory"),
                             .picture = QStringLiteral("@s20"),
                             .x = 1250,
                             .width = 3000,
                             .group = QStringLiteral("category")});
        l.columns.push_back({.field = QStringLiteral("STO:SubCatagory"),
                             .picture = QStringLiteral("@s20"),
                             .x = 1250,
                             .width = 3000,
                             .group = QStringLiteral("subCategory")});
        l.texts.push_back({.band = QStringLiteral("categoryHeader"), .name = QStringLiteral("CategoryCaption"),
                           .text = QStringLiteral("Category:"), .x = 42, .width = 1150});
        l.texts.push_back({.band = QStringLiteral("subCategoryHeader"), .name = QStringLiteral("SubCategoryCaption"),
                           .text = QStringLiteral("Sub Category:"), .x = 42, .width = 1150});
        l.texts.push_back(rule(QStringLiteral("category"), width));
        break;
    }
    // Hidden until a raised price prints.
    l.texts.push_back({.band = QStringLiteral("footer"), .name = NoteControl,
                       .text = QStringLiteral("Prices Include Local Tax."), .x = 0, .width = 2600});
    return l;
}

Detail priceSheetLine(ListingRecord& r, bool category)
{
    // A reference, not a copy: the replacement for an empty sub category has to land in the record
    // that the group heading prints from.
    data::Stock& sto = r.w.STO;
    // For printing only: the group heading reads it too.
    if (category && files::clip(sto.SubCatagory).isEmpty())
        sto.SubCatagory = "NONE";
    const PriceSlots placed = FillPriceSlots(sto, r.w.SET, chosenPriceLevels(r.w.SER));
    // Both controls of a slot are set to shown or hidden for each item, because the state carries
    // over from the item before. After an item with two prices, one with four must bring slots
    // three and four back.
    for (std::size_t k = 0; k < 6; ++k) {
        r.values[slotName("RETAIL", k)] = placed.price[k];
        r.values[slotName("RETAILLABEL", k)] = placed.label[k];
        r.setHidden(slotName("RETAIL", k), !placed.shown[k]);
        r.setHidden(slotName("RETAILLABEL", k), !placed.shown[k]);
    }
    // The note is only ever switched on here, so one raised price is enough and later items
    // without one do not take it away.
    if (placed.raised)
        r.setHidden(NoteControl, false);
    return Detail::Counted;
}

namespace {

// The definition takes a line function with the record as its only argument, so this and itemLine
// exist to fix the category flag.
Detail categoryLine(ListingRecord& r)
{
    return priceSheetLine(r, true);
}

Detail itemLine(ListingRecord& r)
{
    return priceSheetLine(r, false);
}

// The definition holds the layout as a plain function pointer, which cannot carry a member along.
// Making the index a template argument gives each member a function of its own.
template <std::size_t I> ListingLayout memberLayout()
{
    return priceSheetLayout(priceSheetMembers()[I]);
}

ListingDefinition definition(const PriceSheetMember& m, ListingLayout (*layout)())
{
    const OrderText& t = orderText(m.order);
    // The query runs over the tag file, not the stock file: the range keeps the current user's
    // stock tags, and each tag brings in its item by matching STO:StockNo to TP_:Pos. Sorting then
    // uses the item's fields. The two bound values are functions because the definition is built
    // only once, while the tagging user has to be asked for when a sheet runs.
    ListingParams p{
        .procedure = QString::fromLatin1(m.procedure),
        .progressTitle = QString::fromLatin1(t.progress),
        .files = {"SetRep", "SetUp", "Stock", "TagFilePos_"},
        .primary = &data::TagFilePos_::table(),
        .order = &data::TagFilePos_::PosKey.get(),
        .primaryName = QStringLiteral("TagFilePos_"),
        .queryFilter = false,
        .bound = {{"ST::TagUsr", [] { return files::Value(std::int64_t(ST::GETTAGUSR())); }},
                  {"TagTable", [] { return files::Value(std::int64_t(data::StockTags)); }}},
        // A tag whose item has gone since it was made prints nothing.
        .lookups = {{&data::Stock::table(), &data::Stock::StockNo_Key.get(), {{"STO:StockNo", "TP_:Pos"}}, true}},
        .orderText = QString::fromLatin1(t.order),
        .range = {"ST::TagUsr", "TagTable"},
        .tags = ListingTags{.table = data::StockTags, .byPosition = true}};
    return {std::move(p), layout, nullptr, m.order == PriceSheetOrder::Category ? categoryLine : itemLine};
}

template <std::size_t... I> std::vector<ListingDefinition> definitions(std::index_sequence<I...>)
{
    // Expands to one call per index, pairing member 0 with memberLayout<0> and so on, which keeps
    // a procedure and its layout from being mismatched.
    return {definition(priceSheetMembers()[I], memberLayout<I>)...};
}

const std::vector<ListingDefinition>& priceSheets()
{
    // Built on the first call and kept until the program ends. The registered procedures hold
    // references to its elements, so it must stay static and unchanged.
    static const std::vector<ListingDefinition> family = definitions(std::make_index_sequence<8>());
    return family;
}

// A price sheet with its price pictures and tax note; in PDF mode it writes
// the catalogue and, when the company mails it, starts the catalogue e-mail.
class PriceSheetRun : public ColumnListingRun {
public:
    // The currency is copied from the globals while the run is being made, since openReport, which
    // needs it, works on the worker.
    PriceSheetRun(data::Context& ctx, const ListingDefinition& d, bool pdf)
        : ColumnListingRun(ctx, d), currency_(data::GLO().CurrencyName.qstr())
    {
        if (pdf)
            setPdfPath(email::cataloguePdfPath(ctx.world()));
    }

protected:
    void openReport(data::Context& w, reportkit::Report& r) override
    {
        ColumnListingRun::openReport(w, r);
        r.setHidden(NoteControl, true);
        // The layout is built without knowing the currency, so the six amounts start with
        // AmountPicture and get their final pictures here, before any line prints.
        const std::array<QString, 6> pictures = SetPriceSlotPictures(currency_, AmountPicture);
        for (std::size_t k = 0; k < 6; ++k)
            r.setPicture(slotName("RETAIL", k), pictures[k]);
        // Kept in a member because after() is given only the response and not the worker's context
        // with its settings record.
        mailsCatalogue_ = w.SET.MakePDF != 0;
    }

    // The e-mail start captures nothing, so it does not depend on this run still existing when it
    // is carried out.
    void after(int response) override
    {
        // Only a catalogue this run wrote goes out; a failed write was shown.
        if (output() == Output::Pdf && response == 1 && outputError().isEmpty() && mailsCatalogue_)
            startWhenGone([] { runtime::Runtime::get().start(QStringLiteral("Win:EmailCustomerCatalogTagged")); });
    }

private:
    QString currency_;
    bool mailsCatalogue_ = false; // set on the worker, read once the pass has ended
};

} // namespace

void registerPriceSheets(runtime::Runtime& rt)
{
    // Capturing d by reference is sound because it names an element of the static list, not a copy
    // local to the loop.
    for (const ListingDefinition& d : priceSheets())
        rt.registerProcedure(d.params.procedure, [&d](platform::ThreadContext& base, const platform::Parameters& p) {
            data::Context& ctx = data::dataContext(base);
            // Decided at each start rather than at registration, so the same procedure can print
            // one time and write the catalogue PDF the next.
            const bool pdf = pdfModeAtStart(ctx, p);
            return (new PriceSheetRun(ctx, d, pdf))->begin();
        });
}

} // namespace reports
