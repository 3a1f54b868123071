#pragma once

#include "data/Scratch.h"
#include "platform/expr/Expression.h"
#include "platform/files/View.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace reports {

// The page bands of every listing layout, on a portrait or landscape page:
// the title, "Run Date:" and ReportRunDate in the header, "Page" n "of" m in
// the footer; the detail area lies between them. Column captions and their
// rule go into the header band named "header" below the title line, at y 450.
// A heading above the title makes the header that much taller.
reportkit::Layout listingLayout(const QString& title, bool landscape = false, double headingHeight = 0);
// The footer's page-number controls, which SER:PageNoDisplay 0 hides.
QStringList listingPageNumberControls();

// One record of another table read with each row, a one-to-one join: the
// first in `key` order whose fields equal the row's (pairs of the other
// table's field and the row's, by prefixed name: {"CUS:CustomerNo",
// "INV:CustomerNo"}). Inner: a row without one is left out; outer: that
// table's buffer is blank for it. Filters, the order text and the columns
// name its fields by its prefix; its table is among the files opened.
struct ListingLookup {
    const files::TableDesc* table = nullptr;
    const files::KeyDesc* key = nullptr;
    std::vector<std::pair<QString, QString>> on = {};
    bool inner = false;
};

// A second table read with each primary record, as a left outer join: every
// record of its key whose first component equals the primary field `on`,
// or one blank record (the key field set) when there is none.
struct ListingJoin {
    const files::TableDesc* table = nullptr;
    const files::KeyDesc* key = nullptr;
    QString on = {};
    // Only the joined records this condition takes (their fields, those of
    // their lookups and the bound names); no blank record when none does.
    QString filter = {};
    // The rows of one primary record in an order no key gives, over the
    // joined table's fields ("+INV:Date,+INV:InvoiceNo"): that record's rows
    // alone are sorted.
    QString orderText = {};
    // No blank record when the primary record has none.
    bool inner = false;
    // One-to-one look-ups of each joined record (a line's invoice): their
    // pairs name the joined table's fields as the row's.
    std::vector<ListingLookup> lookups = {};
    // 0: each primary record's rows in turn. n: the rows of every primary
    // record read side by side, merged by the n key components after the
    // first, then in the primary records' order: an order across the few
    // records (the tags' stock numbers by date) that walks their keys and
    // never sorts the joined table.
    int mergedOn = 0;
};

// The tags a listing clears once it has run (on the GUI thread, after the
// output, a cancelled run too): the current tag user's tags of one table of
// TagFile_, or of TagFilePos_ by position.
struct ListingTags {
    int table = 0;
    bool byPosition = false;
    // Also when the operator cancels the date prompt (nothing else runs then).
    bool onCancelledPrompt = false;
};

// The rows printed after each record's line: every record of `key` whose
// leading components equal these fields of the row (by prefixed name).
struct ListingChild {
    const files::TableDesc* table = nullptr;
    const files::KeyDesc* key = nullptr;
    std::vector<QString> on = {};
    // Whether the row just read (in the child table's buffer) prints; null: every row.
    bool (*prints)(data::Context& w) = nullptr;
    // Read only when this field of the row is not blank ("DEC:SPECIALITEM");
    // empty: always. The layout's "childStart" and "childEnd" texts print
    // around the rows whenever they are read.
    QString onlyWhen = {};
};

// What a listing gives to the listing run.
struct ListingParams {
    QString procedure = {};     // "Prn:ShippingMethodListing"; the job name of a layout without a title
    QString progressTitle = {}; // "Printing Shipping Method List"
    // The tables opened, by label, in their order; the primary one among them.
    std::vector<std::string> files = {};
    const files::TableDesc* primary = nullptr;
    const files::KeyDesc* order = nullptr;
    QString primaryName = {}; // in message 35
    // The view takes the query handed over in GLO:QBEFilter (the default
    // filter when it is blank or names a table the listing does not read),
    // and the run clears the global at its end when it took it; off: the
    // default filter, the global untouched.
    bool queryFilter = true;
    QString defaultFilter = {};
    // The listing's own restriction of a handed-over query, joined as
    // "(query) and (condition)"; with no query it stands alone unless a
    // default filter does.
    QString condition = {};
    // Asks the date range first when GLO:QBEFilter is blank.
    bool dateRange = false;
    // With dateRange: asks it whatever GLO:QBEFilter holds.
    bool datesAlways = false;
    // GLO:TestData is 1 while the listing runs.
    bool testData = false;
    std::optional<ListingJoin> join = {};
    // Further names the filter and the key range may use ("ST::TagUsr",
    // "GLO:CustomerNo"), valued once as the run starts, before any prompt.
    std::vector<std::pair<QString, std::function<files::Value()>>> bound = {};
    // One-to-one joins, in their order.
    std::vector<ListingLookup> lookups = {};
    // An order no key gives: "+INV:Terms,-CUS:Company" ("+" may be left out),
    // fields of the primary table or of its lookups ("MONTH(PUD:Date)": a
    // date by its year and month), ties in record order;
    // the database sorts once and the run reads in pages. `order` then only
    // ranges (it may be null).
    QString orderText = {};
    // A key range: the leading components of `order` equal the values of
    // these bound names (of `bound`), as the run starts ("GLO:VendorName"),
    // or of expressions of them, valued as the view opens, after the date
    // prompt ("YEAR(GLO:StartDate)").
    std::vector<QString> range = {};
    // A range of months, with the date range: rows whose year × 12 + month,
    // as this expression gives it ("INV:Year*12+INV:Month"), lies from the
    // month of GLO:StartDate to that of GLO:EndDate; the days play no part.
    QString monthOf = {};
    // GLO:SelectString while the date prompt is open ("MonthandYear"),
    // blanked as it closes; empty: the global is left alone.
    QString promptRole = {};
    std::optional<ListingTags> tags = {};
    // GLO:StartUp is 0 once the run has ended (a selection list's launch
    // code spent); a cancelled date prompt leaves it.
    bool spendsLaunch = false;
    // A handed-over query taken stays in GLO:QBEFilter after the run, for
    // the list that stored it.
    bool queryKept = false;
    // Read by the column listing for its "child" band; its table is among the files.
    std::optional<ListingChild> child = {};
    // Reads the station's scratch table (TempFile): holds it from the start
    // and empties it once the run has ended, cancelled too, unless another
    // user holds it then; a failure shows its reason.
    bool scratch = false;
};

// The listing run: one primary table in one order through a filtered view,
// one detail per accepted record. A listing gives its layout and how a
// record prints; the rest is the run's.
class ListingProcedure : public ReportProcedure {
public:
    ListingProcedure(data::Context& ctx, ListingParams params);
    ~ListingProcedure() override;

    const ListingParams& params() const { return params_; }
    // The filter the view was given (after the default took a blank one's place).
    const QString& filterText() const { return filter_; }
    // The query taken from GLO:QBEFilter as the run started; empty when it
    // was blank or another list's.
    const QString& query() const { return query_; }
    // Before begin(): the date range its starter chose (a list's own), taken
    // in place of the prompt and of any query handed over.
    void handDates(std::int32_t start, std::int32_t end) { handed_ = std::make_pair(start, end); }

protected:
    QString progressTitle() const override { return params_.progressTitle; }
    QString primaryName() const override { return params_.primaryName; }
    // About a view's page: a listing's pass only reads.
    int rowsPerReadLock() const override { return 64; }
    QStringList pageNumberControls() const override { return listingPageNumberControls(); }
    void ready() override;
    std::vector<files::FileManager*> files(data::Context& w) override;
    std::vector<KeyRange> keyRanges(data::Context& w) override;
    qint64 recordsTotal(data::Context& w) override;
    bool openView(data::Context& w, QString* error) override;
    Read readNext(data::Context& w, QString* error) override;
    void closeView(data::Context& w) override;
    void after(int response) override;
    void close() override;

    // The primary table's buffer on the worker.
    files::Record& primaryBuffer(data::Context& w);
    files::View* view() { return view_.get(); }
    // The bound names of the filter: GLO:QBEFilter (and the date range) as
    // copied at the start, and the fields of the listing's other tables.
    std::optional<files::Value> boundName(data::Context& w, std::string_view name) const;
    // What boundName() gives for that name, from the record read when called:
    // the name is looked up once, for a value read at every record.
    std::function<std::optional<files::Value>()> reader(data::Context& w, const QString& name) const;

    // The fields, by prefixed name ("INV:TotalDue"), that the layout and the
    // code of the listing read, besides those its filters, orders and joins
    // name; nullopt: it cannot tell, and every field of its tables is read.
    virtual std::optional<QStringList> namesRead() const { return std::nullopt; }

    // The dates of the date range, as copied at the start.
    std::int32_t startDate() const { return startDate_; }
    std::int32_t endDate() const { return endDate_; }

private:
    runtime::Task askDates();
    void takeQuery();
    void copyGlobals();
    void clearTags();
    void releaseScratch();
    bool setOrderText(QString* error);
    // Whether every PRE:Field of a filter text belongs to the listing's tables
    // or to its bound names.
    bool readsOwnNames(const QString& filter);
    // The fields of each table read through the views, by upper-case prefix
    // (made as the view opens); none: every field.
    void settleFieldsRead();
    std::vector<std::string> fieldsOf(const files::TableDesc& table) const;
    std::optional<std::map<QString, std::vector<std::string>>> fieldsRead_;
    void addLookups(files::View& view, const std::vector<ListingLookup>& lookups) const;
    // Copies a view's look-ups of its last record into their buffers (blank
    // where none). Given the view they came from, only the fields it reads:
    // a wide record copied whole at every line costs more than its reading.
    void takeLookups(data::Context& w, const std::vector<ListingLookup>& lookups,
                     const std::vector<files::RecordPtr>& found, const files::View* from = nullptr);
    struct Buffer {
        const files::TableDesc* table;
        files::Record* record;
        // Copied whole or cleared in this run: the fields no view reads are blank.
        bool blank = false;
    };
    // A table's buffer on the worker, found by its label once: a run asks at every record.
    Buffer& bufferEntry(data::Context& w, const files::TableDesc& table);
    files::Record& bufferOf(data::Context& w, const files::TableDesc& table) { return *bufferEntry(w, table).record; }
    const data::Context* buffersOf_ = nullptr;
    std::vector<Buffer> buffers_;
    // The key range's values, as bound at the start.
    std::vector<files::Value> rangeValues(data::Context& w) const;

    ListingParams params_;
    QString query_;
    QString filter_;
    std::int32_t startDate_ = 0, endDate_ = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> handed_;
    std::vector<std::pair<QString, files::Value>> boundValues_;
    std::unique_ptr<files::View> view_;
    // The joined rows of the primary records being read: one stream, or one
    // per primary record when they merge.
    struct JoinStream;
    std::vector<std::unique_ptr<JoinStream>> streams_;
    bool streamsOpen_ = false;
    files::Condition joinCondition_;
    Read openStreams(data::Context& w, QString* error);
    bool startStream(data::Context& w, JoinStream& s, QString* error);
    files::Status advance(JoinStream& s);
    void restore(data::Context& w, const JoinStream& s);
    std::optional<data::ScratchHold> scratch_;
};

// The status of a read as the messages show it: "what (code)".
QString statusText(files::Status status);

} // namespace reports
