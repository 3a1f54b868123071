#pragma once

#include "data/dictionary/Settings.h"
#include "platform/report/Layout.h"
#include "reports/framework/ListingRun.h"

#include <QString>

#include <array>
#include <map>
#include <vector>

namespace runtime {
class Runtime;
}

// Column listings as tables: a listing gives its captions, columns, groups
// and totals; the builder makes the layout (page header with title, run date,
// captions over the heading rule; "Page n of m" in the footer) and the run
// prints one detail line per record.
namespace reports {

// The picture a column takes when the report opens, from the globals copied
// as the run starts; None keeps the layout's.
enum class RunPicture { None, DateName, Currency, Currency4 };

struct ListingColumn {
    QString caption = {};   // over the heading rule; empty: none
    QString field = {};     // the record field shown, or a computed value's name; the control's name
    QString picture = {};
    double x = 0;      // from the detail area's left edge
    double width = 0;  // 0: as wide as its text (a right-aligned column needs one)
    Qt::Alignment align = Qt::AlignLeft;
    QString group = {};     // printed in this group's header, not on the detail line
    int tax = 0;       // 1 to 3: the tax system's first to third tax column; 4: the shipping tax
    RunPicture runPicture = RunPicture::None;
};

// One figure of a total line: its caption, then a count of the lines or the
// sum of a column's printed values.
struct ListingTotal {
    QString name = {};         // the figure's control
    QString caption = {};      // empty: none
    double captionX = 0;
    QString sumOf = {};        // a column's field; empty: a count of the detail lines
    QString picture = {};
    double x = 0;
    double width = 0;     // 0: as wide as its text
    Qt::Alignment align = Qt::AlignLeft;
    // A group's footer starts again after that group (and the report totals
    // never); Page: after every page; Never: running on over the report.
    std::optional<reportkit::Reset> reset = {};
    int tax = 0;          // shown with that tax column
    RunPicture runPicture = RunPicture::None;
};

struct ListingGroup {
    QString name = {};
    QString breakOn = {};                  // the field whose change ends the group
    std::vector<ListingTotal> footer = {}; // empty: no footer
};

struct ListingLayout {
    QString title = {};
    bool landscape = false;
    double lineHeight = 200;
    std::vector<ListingColumn> columns = {};
    std::vector<ListingGroup> groups = {};  // from the outermost in
    std::vector<ListingTotal> totals = {};  // once after the last line
    // Values computed in code, by the column's field name.
    std::map<QString, reportkit::ValueSource> computed = {};
    // The first tax column's caption under a tax system none of the six names
    // (empty: not printed); shipping tax printed always, or as SET:TAXSHIPPING says.
    QString otherTaxCaption = {};
    bool shippingTaxAlways = false;
};

// The control names the builder gives: "Caption:" + the column's field, and
// the bands "detail", "<group>Header", "<group>Footer", "totals".
QString captionControl(const QString& field);

reportkit::Layout buildListing(const ListingLayout& listing);

// The tax columns of the tax system in SET:DisplayTaxType, one
// classification for every report: the captions of the first to third tax
// column (empty: not printed) and whether the shipping tax prints.
struct TaxColumns {
    std::array<QString, 3> captions = {};
    bool shippingTax = false;
};
TaxColumns taxColumns(const data::SetUp& set, const QString& otherCaption = {}, bool shippingTaxAlways = false);

// Shows, hides and captions the tax columns of a listing's layout.
void applyTaxColumns(reportkit::Report& r, const ListingLayout& listing, const TaxColumns& tax);

// A listing as one row of its family's table.
struct ListingDefinition {
    ListingParams params;
    ListingLayout (*layout)();
};

// The run of a column listing: the listing run with the built layout, its
// tax columns and run-time pictures set when the report opens.
class ColumnListingRun : public ListingProcedure {
public:
    ColumnListingRun(data::Context& ctx, const ListingDefinition& definition);

protected:
    reportkit::Layout layout() override;
    void openReport(data::Context& w, reportkit::Report& r) override;
    void printRecord(data::Context&, reportkit::Report& r) override { r.print(u"detail"); }

private:
    ListingLayout listing_;
    QString currency_, currency4_;
};

// Registers every listing of a family's table under its procedure name; the
// table must outlive the runtime's use of it.
void registerListings(runtime::Runtime& rt, const std::vector<ListingDefinition>& family);

} // namespace reports
