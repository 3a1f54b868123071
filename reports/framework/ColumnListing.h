#pragma once

#include "data/dictionary/Settings.h"
#include "platform/report/Layout.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ListingRun.h"
#include "data/rules/TaxSystem.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace runtime {
class Runtime;
}

// Column listings as tables: a listing gives its captions, columns, groups
// and totals; the builder makes the layout (page header with title, run date,
// captions over the heading rule; "Page n of m" in the footer) and the run
// prints one detail line per record.
namespace reports {

// The picture a control takes when the report opens, from the globals
// copied as the run starts (GLO:DateName, GLO:CurrencyName to
// GLO:CurrencyName10); None keeps the layout's.
enum class RunPicture {
    None,
    DateName,
    Currency,
    Currency1,
    Currency2,
    Currency3,
    Currency4,
    Currency5,
    Currency6,
    Currency7,
    Currency8,
    Currency9,
    Currency10
};

// One tax system's row of a caption table: the captions of the first to
// third tax column (empty: that column does not print) and, where a column
// shows another field under this system, that field ("INV:COUNTYTAX").
struct TaxCaptionRow {
    rules::TaxSystem system = rules::TaxSystem::Other;
    int graduated = -1; // SET:GraduatedTax 1 or 0; -1 either
    std::array<QString, 3> captions = {};
    std::array<QString, 3> fields = {};
};
using TaxCaptionTable = std::vector<TaxCaptionRow>;

struct ListingColumn {
    QString caption = {};   // over the heading rule; empty: none
    QString field = {};     // the record field shown, or a run value's name; the control's name
    QString picture = {};
    double x = 0;      // from the detail area's left edge
    double width = 0;  // 0: as wide as its text (a right-aligned or wrapping column needs one)
    Qt::Alignment align = Qt::AlignLeft;
    QString group = {};     // printed in this group's header, not on the detail line
    int tax = 0;       // 1 to 3: the tax system's first to third tax column; 4: the shipping tax
    RunPicture runPicture = RunPicture::None;
    // A cost: hidden (its caption kept) while SER:HIDECOSTREPORTS is set.
    bool cost = false;
    // The line of its band it stands on, from the band's top: a detail of
    // several lines gives each column its y.
    double y = 0;
    // Wraps within its width and grows its band to hold every line.
    bool wrap = false;
    // A picture: the field names the image file (missing: nothing prints).
    bool image = false;
    // A picture's height; a wrapping column's height before it grows (0:
    // one line), so that columns beside its lines keep their places.
    double height = 0;
    // The band it prints in, by the builder's names ("header", a group's
    // "<name>Footer", which shows the group's last line); empty: the detail
    // line, or its group's header. "figures": never printed, yet summed with
    // every line that counts (a commission behind an invoice's line).
    QString band = {};
    // A tax column whose caption stays its own: the tax system only shows or
    // hides it.
    bool ownCaption = false;
};

// One figure of a total line: its caption, then a count of the lines or the
// sum of a column's printed values.
struct ListingTotal {
    QString name = {};         // the figure's control
    QString caption = {};      // empty: none
    double captionX = 0;
    double captionWidth = 0;   // 0: as wide as its text; else the caption ends there, right-aligned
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
    bool cost = false;    // as a column's
    double y = 0;         // the line of its band
    // Shown only under these tax systems, whatever its column does; empty: always.
    std::vector<rules::TaxSystem> onlyUnder = {};
    // A figure of a tax (tax 1 to 3) captioned by this table under the
    // company's tax system, a row of Other included; it prints only where
    // the table gives it a caption. Null: as its tax column says.
    const TaxCaptionTable* taxCaptions = nullptr;
};

// A fixed text, a rule or a frame in one of the listing's bands: "header" (the page
// header, below the title), "footer" (the page footer, which grows upwards to
// hold them), "detail", "totals",
// "child", or a group's "<name>Header" / "<name>Footer". A group band that
// holds only texts and rules is made for them.
struct ListingText {
    QString band = {};
    QString name = {};
    QString text = {};   // empty: a rule across `width`, or a frame when `height` is given
    double x = 0, y = 0;
    double width = 0;
    Qt::Alignment align = Qt::AlignLeft;
    double height = 0;
};

struct ListingGroup {
    QString name = {};
    QString breakOn = {};                  // the field (or run value) whose change ends the group
    std::vector<ListingTotal> footer = {}; // empty: no footer
    bool newPage = false;                  // each group starts a page of its own
    double footerHeight = 0;               // 0: as its lines need; else this, whatever it holds (a rule)
};


// A fixed text of the layout, by control name ("Title", a caption control),
// as it reads under one tax system.
struct TaxWording {
    rules::TaxSystem system = rules::TaxSystem::Other;
    QString control = {};
    QString text = {};
};
// The captions most listings print, one row per tax system (two for the
// United States); a family whose captions differ gives its own table.
const TaxCaptionTable& standardTaxCaptions();

// The caption row's y in the page header band "header", below the title.
inline constexpr double CaptionTop = 450;

// What follows the title as the report opens: nothing, or " - " and the
// years ("2004 thru 2005") or the dates of the range asked; a run that asked
// no range (a query handed over) shows the title alone.
enum class TitleRange { None, Years, Dates };

struct ListingLayout {
    QString title = {};
    // The print job's name; blank: the procedure name.
    QString jobName = {};
    bool landscape = false;
    double lineHeight = 200;
    std::vector<ListingColumn> columns = {};
    std::vector<ListingGroup> groups = {};  // from the outermost in
    std::vector<ListingTotal> totals = {};  // once after the last line
    // Figures of the page footer, left of the page numbers (a sum running
    // on over the report, or with Reset::Page the page's own).
    std::vector<ListingTotal> pageFooter = {};
    std::vector<ListingText> texts = {};
    // The run's own values that columns and totals show by name (a field
    // without a prefix: "INVOICESTRINGNO"); the row's preparation sets them.
    QStringList values = {};
    // The company's letterhead, centred at the top of every page header.
    bool heading = false;
    LetterheadForm headingForm = LetterheadForm::Document;
    // The detail line is as tall as what it prints (its lineHeight at the
    // least): hidden columns and a picture without a file take no room.
    bool detailFitsShown = false;
    // The line printed after a record's for each row of ListingParams::child,
    // in no sum or count.
    std::vector<ListingColumn> child = {};
    // The first tax column's caption under a tax system none of the six names
    // (empty: not printed); shipping tax printed always, or as SET:TAXSHIPPING says.
    QString otherTaxCaption = {};
    bool shippingTaxAlways = false;
    const TaxCaptionTable* taxCaptions = nullptr; // null: the standard table
    TitleRange titleRange = TitleRange::None;
    // A title as wide as the page, centred, with "Run Date:" at the left edge
    // on the line under it.
    bool wideTitle = false;
    // With wideTitle: the run date at the right edge of that line instead.
    bool runDateRight = false;
    // Whether the company's setup lets any tax column print (null: always).
    bool (*taxesShown)(const data::SetUp&) = nullptr;
    // "Starting Date:" and "Ending Date:" with the run's date range under the title.
    bool rangeInHeader = false;
    // The range left out when a handed-over query chose the records in its place.
    bool rangeOnlyWhenAsked = false;
    QString startCaption = QStringLiteral("Starting Date:"), endCaption = QStringLiteral("Ending Date:");
    // Fields of the page header (y from the title's top): what the page's
    // first line read, or a run value.
    std::vector<ListingColumn> header = {};
    // Texts of the layout (the title, a caption) that read otherwise under one tax system.
    std::vector<TaxWording> wordings = {};
    // "Run Date:" and the date beside the title.
    bool runDate = true;
    // Lines of the caption row: the column captions stand on its last, a
    // header text at the caption row's y (CaptionTop) on the first;
    // the heading rule and the lines below move down with it.
    int captionLines = 1;
};

// The title with its range: the start's year or date, and " thru " and the
// end's when that is later; `date` writes a date.
QString rangedTitle(const QString& title, TitleRange range, std::int32_t start, std::int32_t end,
                    const std::function<QString(std::int32_t)>& date);

// The control names the builder gives: "Caption:" + the column's field, and
// the bands "detail", "child", "<group>Header", "<group>Footer", "totals".
QString captionControl(const QString& field);

// The heading's lines read `heading` as pages print (null: no heading).
reportkit::Layout buildListing(const ListingLayout& listing, const Letterhead* heading = nullptr);

// The tax columns of the tax system in SET:DisplayTaxType, from a caption
// table (null: the standard one): the captions of the first to third tax
// column (empty: not printed), the fields they show in place of their own,
// and whether the shipping tax prints.
struct TaxColumns {
    rules::TaxSystem system = rules::TaxSystem::Other;
    std::array<QString, 3> captions = {};
    std::array<QString, 3> fields = {};
    bool shippingTax = false;
};
TaxColumns taxColumns(const data::SetUp& set, const QString& otherCaption = {}, bool shippingTaxAlways = false,
                      const TaxCaptionTable* table = nullptr);

// Shows, hides and captions the tax columns of a listing's layout.
void applyTaxColumns(reportkit::Report& r, const ListingLayout& listing, const TaxColumns& tax);

// The run's own values by name, empty as each run starts: what the
// preparation computes for a line, and what it keeps over the run.
class ListingValues {
public:
    ListingValues() = default;
    // Its entries are kept by where they lie.
    ListingValues(const ListingValues&) = delete;
    ListingValues& operator=(const ListingValues&) = delete;
    QVariant& operator[](const QString& name) { return values_[name]; }
    // A name spelt in the code, found without making a text of it at every line.
    QVariant& operator[](QLatin1StringView name);
    QVariant& operator[](const char* name) { return (*this)[QLatin1StringView(name)]; }
    QVariant value(const QString& name) const;
    // The entries of a table of names the code keeps for the run (a static
    // one), in its order: a preparation that sets many at every line finds
    // them once, by where the table lies.
    QVariant* const* entries(const char* const* names, std::size_t count);
    template <std::size_t N>
    QVariant* const* entries(const std::array<const char*, N>& names)
    {
        return entries(names.data(), N);
    }
    // Whether any line of the current group raised the flag, this one
    // included; `group` names the group by its break values, so a line of a
    // new group starts the flag again. Set as each line is prepared, the
    // group's footer then shows it for all its lines.
    bool anyInGroup(const QString& flag, const QString& group, bool thisLine);

private:
    std::map<QString, QVariant, std::less<>> values_;
    // The entries of names spelt in the code, by where their text lies: a
    // preparation sets the same few at every line. Checked against the name's
    // bytes, kept beside it; few enough to be sought one by one.
    struct Spelt {
        const char* at;
        std::string text;
        QVariant* value;
    };
    std::vector<Spelt> spelt_;
    // Where the next name is sought first: a preparation names them in the same order at every line.
    std::size_t cursor_ = 0;
    struct Table {
        const char* const* names;
        std::vector<QVariant*> entries;
    };
    std::vector<Table> tables_;
};

// What a row's record check and preparation see, on the worker: the
// buffers (the row read, its lookups' records, SetRep and SetUp record 1),
// the run's values and its dates.
struct ListingRecord {
    data::Context& w;
    ListingValues& values;
    std::int32_t runDate = 0;
    std::int32_t startDate = 0, endDate = 0; // the date range, when asked
    // Set by a preparation whose own reading failed ("what (code)"): the
    // line still prints, and the run ends there as after a failed read.
    QString failure = {};
    // The company's date picture, as copied at the start.
    QString dateName = {};
    // As the report opens: whether a line's record stands in the buffers
    // (false: the run read none, and the report opens for its empty page).
    bool withRecord = true;
    // Controls the preparation shows or hides from this line on: before the
    // line prints, or, for the page footer's, once it stands on its page.
    std::vector<std::pair<QString, bool>> hidden = {};
    void setHidden(const QString& control, bool hide) { hidden.emplace_back(control, hide); }
};

enum class RecordCheck { Accept, Skip, End };
using Detail = reportkit::Report::Detail;

// A listing as one row of its family's table.
struct ListingDefinition {
    ListingParams params;
    ListingLayout (*layout)();
    // After each read: accept the record, skip it, or end the reading there
    // (null: every record is accepted).
    RecordCheck (*check)(const ListingRecord&) = nullptr;
    // Before an accepted record's line: its values, changes to its buffers
    // (never written back), and how the line takes part (null: counted).
    Detail (*prepare)(ListingRecord&) = nullptr;
    // As the report opens, after the common opening, with the first line's
    // record read: titles and captions built from the run (null: none).
    void (*open)(const ListingRecord&, reportkit::Report&) = nullptr;
    // The fields, by prefixed name, that check, prepare and open read of the
    // listing's tables (its layout's are found from it). Without it a
    // listing with code reads every field of every record.
    std::optional<QStringList> reads = std::nullopt;
};

// The run of a column listing: the listing run with the built layout, its
// tax columns and run-time pictures set when the report opens.
class ColumnListingRun : public ListingProcedure {
public:
    ColumnListingRun(data::Context& ctx, const ListingDefinition& definition);

protected:
    reportkit::Layout layout() override;
    Read readNext(data::Context& w, QString* error) override;
    bool accept(data::Context& w) override;
    void openReport(data::Context& w, reportkit::Report& r) override;
    void printRecord(data::Context& w, reportkit::Report& r) override;
    void closeView(data::Context& w) override;
    std::optional<QStringList> namesRead() const override;

private:
    ListingRecord record(data::Context& w);

    const ListingDefinition& definition_;
    ListingLayout listing_;
    ListingValues values_;
    Letterhead heading_;
    bool checkEnded_ = false;
    bool accepted_ = false;
    bool figures_ = false;
    QString childError_;
    // The child rows' view, buffer and key values, made at the first record.
    std::unique_ptr<files::View> childView_;
    files::Record* childInto_ = nullptr;
    std::vector<std::function<std::optional<files::Value>()>> childOn_;
    std::array<QString, 11> pictures_; // GLO:CurrencyName, then 1 to 10
};

// Registers every listing of a family's table under its procedure name; the
// table must outlive the runtime's use of it.
void registerListings(runtime::Runtime& rt, const std::vector<ListingDefinition>& family);

} // namespace reports
