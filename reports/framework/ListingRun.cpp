/*
 * Runs a listing over one primary table and also supplies its page layout. ready() settles the
 * query and dates and copies them into members, so that later changes to the globals do not reach
 * the run, then starts the pass. openView() turns filter, order, range and look-ups into a view;
 * readNext() then puts one row after another into the worker's file buffers until it answers End.
 * A joined table is read through streams that each hold one row ahead, and readNext() picks the
 * next row among them. close() clears the tags, the scratch table and the globals the run used.
 */
#include "reports/framework/ListingRun.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/files/FileManager.h"
#include "platform/picture/Date.h"

#include <QRegularExpression>

namespace reports {

using namespace reportkit;

// Lengths are thousandths of an inch. headingHeight pushes the title line, the column rule and the
// top of the detail area down together, and the detail area loses that height, so its bottom stays
// 800 above the page's edge. Landscape with no heading: details run from 1300 to 7700, the footer
// from 7850 to 8100.
reportkit::Layout listingLayout(const QString& title, bool landscape, double headingHeight)
{
    Layout layout;
    layout.paper = paper::Letter;
    layout.landscape = landscape;
    layout.font = font(QStringLiteral("Arial"), 10);
    // Half an inch of margin all round the letter page, either way up.
    const double width = landscape ? 10000 : 7500, height = landscape ? 8500 : 11000;
    const double top = headingHeight;
    layout.detailArea = QRectF(500, 1300 + top, width, height - 2100 - top);
    Band& header = layout.addBand(BandKind::PageHeader, QStringLiteral("header"), {500, 400, width, 800 + top});
    Control t = text(QStringLiteral("Title"), {0, top, width - 2500, 0}, title);
    t.font = font(QStringLiteral("Arial"), 14, true);
    header.add(t);
    // Ends where the date begins, whatever font the settings give.
    Control runDate =
        text(QStringLiteral("RunDateCaption"), {width - 2900, top + 50, 1750, 0}, QStringLiteral("Run Date:"));
    // Right-aligned in a box that ends at width - 1150, which leaves 50 before the date's box at
    // width - 1100.
    runDate.align = Qt::AlignRight;
    header.add(runDate);
    header.add(field(QStringLiteral("ReportRunDate"), {width - 1100, top + 50, 1100, 0}, QStringLiteral("@d2")));
    header.add(line(QStringLiteral("ColumnRule"), {0, top + 680, width, 0}, 10));
    // The footer's four pieces start at fixed offsets from here, up to mid + 1000, which puts the
    // group around the middle of the band: 4150 on a landscape page, 2900 on a portrait one.
    const double mid = width / 2 - 850;
    layout.addBand(BandKind::PageFooter, QStringLiteral("footer"), {500, height - 650, width, 250})
        .add(text(QStringLiteral("PageCaption"), {mid, 0, 0, 0}, QStringLiteral("Page")))
        .add(pageNumber(QStringLiteral("PageNo"), {mid + 400, 0, 0, 0}, QStringLiteral("@n3")))
        .add(text(QStringLiteral("OfCaption"), {mid + 800, 0, 0, 0}, QStringLiteral("of")))
        .add(text(QStringLiteral("PVPGOFPGSTR"), {mid + 1000, 0, 0, 0}, PageTotalMark));
    return layout;
}

// These names must match the controls listingLayout() adds to the footer; a control renamed there
// has to be renamed here too.
QStringList listingPageNumberControls()
{
    return {QStringLiteral("PageCaption"), QStringLiteral("PageNo"), QStringLiteral("OfCaption"),
            QStringLiteral("PVPGOFPGSTR")};
}

QString statusText(files::Status status)
{
    // arg() applies to the " (%1)" piece alone, so a percent sign within the title is left as it
    // stands.
    return QString::fromStdString(files::errorTitle(status)) + QStringLiteral(" (%1)").arg(int(status));
}

namespace {

// Rows to a page of a listing's walk.
constexpr int WalkPage = 100;

// Every prefixed field name of a text ("INV:Date"), outside its quoted texts.
void namesIn(const QString& text, QStringList& out)
{
    // The first alternative swallows a whole quoted text, doubled quotes included, and captures
    // nothing, so names inside it are passed over: INV:Terms = 'A:B' gives INV:Terms alone. The
    // ":+" also accepts names with two colons, such as ST::TagUsr.
    static const QRegularExpression name(
        QStringLiteral("'(?:[^']|'')*'|\\b([A-Za-z_][A-Za-z0-9_]*:+[A-Za-z_][A-Za-z0-9_]*)"));
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) > 0)
            out << m.captured(1);
    }
}

} // namespace

// The base class is initialised before params_, so params.procedure is still intact when it is
// read; params is moved from only afterwards.
ListingProcedure::ListingProcedure(data::Context& ctx, ListingParams params)
    : ReportProcedure(ctx, params.procedure), params_(std::move(params))
{
    // As the run starts: the customer or vendor a list handed over may change
    // while the date prompt stands.
    for (const auto& [name, value] : params_.bound)
        boundValues_.emplace_back(name, value());
    if (params_.scratch)
        scratch_.emplace();
}

// Defined here because destroying streams_ needs the complete JoinStream, which the header only
// declares.
ListingProcedure::~ListingProcedure() = default;

// Compares prefixes alone, without regard to case. A filter with no prefixed name passes, and a
// wrong field name behind a known prefix passes too and is left to the parse in openView(). For a
// bound name such as ST::TagUsr the prefix is the part before the first colon, ST.
bool ListingProcedure::readsOwnNames(const QString& filter)
{
    QStringList prefixes{QStringLiteral("GLO")};
    for (const std::string& label : params_.files)
        if (files::FileManager* fm = ctx().accessOf(label))
            prefixes << QString::fromStdString(fm->table().prefix());
    for (const ListingLookup& l : params_.lookups)
        prefixes << QString::fromStdString(l.table->prefix());
    for (const auto& [name, value] : params_.bound)
        prefixes << name.section(QLatin1Char(':'), 0, 0);
    QStringList names;
    namesIn(filter, names);
    for (const QString& n : names)
        if (!prefixes.contains(n.section(QLatin1Char(':'), 0, 0), Qt::CaseInsensitive))
            return false;
    return true;
}

// Leaves query_ empty whenever the listing is to run on its own filter; ready(), copyGlobals(),
// openView() and close() all branch on that. The text is kept trimmed, which is the form close()
// compares it in.
void ListingProcedure::takeQuery()
{
    // As the run starts: another window may hand over a new query meanwhile.
    query_.clear();
    if (!params_.queryFilter)
        return;
    const QString query = data::GLO().QBEFilter.qstr().trimmed();
    // Another list's query: this listing cannot read it, so it runs as from the menu.
    if (!query.isEmpty() && readsOwnNames(query))
        query_ = query;
}

// With a query the default filter plays no part. The parentheses keep an "or" inside either text
// from reaching across the "and": the query A or B with the condition C becomes (A or B) and (C).
// Without a query the condition applies only if there is no default filter. TestData stays 1 until
// close() resets it.
void ListingProcedure::copyGlobals()
{
    data::Globals& g = data::GLO();
    if (query_.isEmpty())
        filter_ = params_.defaultFilter.isEmpty() ? params_.condition : params_.defaultFilter;
    else if (params_.condition.isEmpty())
        filter_ = query_;
    else
        filter_ = QStringLiteral("(%1) and (%2)").arg(query_, params_.condition);
    startDate_ = g.StartDate;
    endDate_ = g.EndDate;
    if (params_.testData)
        g.TestData = 1;
}

// Three ways in: dates handed over beforehand, the date prompt, or straight to the pass. All of
// them go through copyGlobals() before startPass(), since the view is built from the members it
// fills.
void ListingProcedure::ready()
{
    if (params_.dateRange && handed_) {
        // copyGlobals() has to come first, because it fills the dates from the globals and would
        // overwrite the handed ones. takeQuery() is not called on this path, so the listing runs
        // on its own filter.
        copyGlobals();
        startDate_ = handed_->first;
        endDate_ = handed_->second;
        startPass();
        return;
    }
    takeQuery();
    if (params_.dateRange && (query_.isEmpty() || params_.datesAlways)) {
        askDates();
        return;
    }
    copyGlobals();
    startPass();
}

runtime::Task ListingProcedure::askDates()
{
    // This object can be destroyed while the prompt is open, so no member may be touched after the
    // co_await until self has been tested. The role flag is a local for the same reason:
    // SelectString can be blanked even when the object is gone.
    QPointer<QObject> self(this);
    const bool role = !params_.promptRole.isEmpty();
    if (role)
        data::GLO().SelectString = params_.promptRole;
    const int answer = co_await runtime::call(QStringLiteral("Win:AskforDay"), ctx());
    if (role)
        data::GLO().SelectString = "";
    if (!self)
        co_return;
    if (answer == platform::RequestCancelled) {
        if (params_.tags && params_.tags->onCancelledPrompt)
            clearTags();
        endAtOnce();
        co_return;
    }
    // Copied after the prompt has closed, to pick up the dates as it leaves them in the globals;
    // the query was already taken before it opened.
    copyGlobals();
    startPass();
}

std::vector<files::FileManager*> ListingProcedure::files(data::Context& w)
{
    std::vector<files::FileManager*> out;
    for (const std::string& label : params_.files)
        if (files::FileManager* fm = w.accessOf(label))
            out.push_back(fm);
    return out;
}

files::Record& ListingProcedure::primaryBuffer(data::Context& w)
{
    return bufferOf(w, *params_.primary);
}

// Gives one value per range entry, in the order of the key's components. An entry with a
// parenthesis is parsed as an expression and evaluated against an empty row, so it can draw on
// bound names but not on fields of a record being read. A plain name that resolves to nothing
// becomes an empty text.
std::vector<files::Value> ListingProcedure::rangeValues(data::Context& w) const
{
    std::vector<files::Value> equal;
    for (const QString& name : params_.range) {
        if (!name.contains(QLatin1Char('('))) {
            equal.push_back(boundName(w, name.toStdString()).value_or(files::Value(std::string())));
            continue;
        }
        expr::Scope scope;
        scope.global = [this, &w](std::string_view n) { return boundName(w, n); };
        QString why;
        const std::optional<expr::Expression> e = expr::Expression::parse(name, scope, &why);
        // A listing's own text: a fault of the listing, not of the books.
        Q_ASSERT_X(e, "rangeValues", qPrintable(why));
        equal.push_back(e ? e->evaluate(files::Row{}) : files::Value(std::string()));
    }
    return equal;
}

// Uses rangeValues() just as openView() does, so the records counted and the records read come
// from the same range. An empty answer makes recordsTotal() fall back to the primary table's full
// count.
std::vector<KeyRange> ListingProcedure::keyRanges(data::Context& w)
{
    if (params_.range.empty() || !params_.order)
        return {};
    return {{params_.primary, params_.order, rangeValues(w)}};
}

qint64 ListingProcedure::recordsTotal(data::Context& w)
{
    // A listing of one key range counts that range, not the whole table.
    if (!keyRanges(w).empty())
        return ReportProcedure::recordsTotal(w);
    return w.accessOf(params_.primary->label())->records();
}

// The first match wins: the run's own copy of the filter, the copied dates, the values bound at
// the start, and last a field from the current buffer of one of the listing's files. A field
// therefore gives whatever record was copied there most recently. Names without a prefix that
// match nothing earlier give nullopt.
std::optional<files::Value> ListingProcedure::boundName(data::Context& w, std::string_view name) const
{
    const QString n = QString::fromUtf8(name.data(), qsizetype(name.size())).trimmed();
    if (n.compare(u"GLO:QBEFilter", Qt::CaseInsensitive) == 0)
        return files::Value(filter_.toStdString());
    if (params_.dateRange) {
        if (n.compare(u"GLO:StartDate", Qt::CaseInsensitive) == 0)
            return files::Value(std::int64_t(startDate_));
        if (n.compare(u"GLO:EndDate", Qt::CaseInsensitive) == 0)
            return files::Value(std::int64_t(endDate_));
    }
    for (const auto& [bound, value] : boundValues_)
        if (n.compare(bound, Qt::CaseInsensitive) == 0)
            return value;
    const qsizetype colon = n.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    const std::string prefix = n.left(colon).toUpper().toStdString();
    for (const std::string& label : params_.files) {
        files::FileManager* fm = w.accessOf(label);
        if (!fm || QString::fromStdString(fm->table().prefix()).toUpper().toStdString() != prefix)
            continue;
        if (const files::FieldDesc* f = fm->table().field(n.toStdString()))
            return f->get(fm->buffer());
    }
    return std::nullopt;
}

std::function<std::optional<files::Value>()> ListingProcedure::reader(data::Context& w, const QString& name) const
{
    // The globals and bound names were valued as the run started; a field is
    // read from its buffer at each call, found once.
    const QString n = name.trimmed();
    // Bound names are tested before fields to keep the precedence of boundName(); otherwise a
    // bound name that shares a file's prefix could resolve to that file's buffer.
    const bool constant = n.startsWith(u"GLO:", Qt::CaseInsensitive) ||
                          std::any_of(boundValues_.begin(), boundValues_.end(), [&n](const auto& b) {
                              return n.compare(b.first, Qt::CaseInsensitive) == 0;
                          });
    const qsizetype colon = n.indexOf(QLatin1Char(':'));
    if (!constant && colon > 0) {
        const QString prefix = n.left(colon);
        for (const std::string& label : params_.files) {
            files::FileManager* fm = w.accessOf(label);
            if (!fm || prefix.compare(QString::fromStdString(fm->table().prefix()), Qt::CaseInsensitive) != 0)
                continue;
            if (const files::FieldDesc* f = fm->table().field(n.toStdString()))
                return [fm, f]() -> std::optional<files::Value> { return f->get(fm->buffer()); };
        }
    }
    // Valued once, now, and repeated at each call. A name that resolves to nothing ends up here as
    // well and gives nullopt every time.
    return [value = boundName(w, n.toStdString())] { return value; };
}

namespace {

// The fields of an order text over a table and its look-ups, or nullopt
// with the reason.
std::optional<std::vector<files::View::OrderField>> orderFields(const QString& text, const files::TableDesc& table,
                                                                const std::vector<ListingLookup>& lookups,
                                                                QString* error)
{
    std::vector<files::View::OrderField> order;
    // The sign is taken off first and MONTH() second, so "-MONTH(PUD:Date)" reads as descending by
    // month, whereas a sign inside the parentheses would leave a prefix that matches no table.
    for (QString term : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        term = term.trimmed();
        files::View::OrderField f;
        if (term.startsWith(QLatin1Char('+')) || term.startsWith(QLatin1Char('-'))) {
            f.descending = term.front() == QLatin1Char('-');
            term = term.mid(1).trimmed();
        }
        static const QRegularExpression month(QStringLiteral("^MONTH\\s*\\((.*)\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = month.match(term); m.hasMatch()) {
            f.byMonth = true;
            term = m.captured(1).trimmed();
        }
        const QString prefix = term.section(QLatin1Char(':'), 0, 0);
        const files::FieldDesc* field = nullptr;
        // -1 stands for the main table and 0 upwards for the look-ups in their order, the same
        // numbering in which addLookups() joins them to the view. With CUS as the first look-up of
        // INV, "+INV:Terms,-CUS:Company" gives join -1 ascending, then join 0 descending. The main
        // table is searched first.
        for (int t = -1; !field && t < int(lookups.size()); ++t) {
            const files::TableDesc& in = t < 0 ? table : *lookups[std::size_t(t)].table;
            if (prefix.compare(QString::fromStdString(in.prefix()), Qt::CaseInsensitive) == 0 &&
                (field = in.field(term.toStdString())))
                f.join = t;
        }
        if (!field) {
            *error = QStringLiteral("The order names no field of its tables: %1").arg(term);
            return std::nullopt;
        }
        f.field = field->index;
        order.push_back(f);
    }
    return order;
}

// Returns exactly one entry per look-up, null where no record was found; found may be shorter than
// lookups, even empty. The records are deep copies, so a stream can keep them while its view or
// the main view reads on.
std::vector<files::RecordPtr> copiesOf(const std::vector<ListingLookup>& lookups,
                                       const std::vector<files::RecordPtr>& found)
{
    std::vector<files::RecordPtr> out;
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        files::RecordPtr copy;
        if (i < found.size() && found[i]) {
            copy = lookups[i].table->create();
            lookups[i].table->copy(*copy, *found[i]);
        }
        out.push_back(std::move(copy));
    }
    return out;
}

// Texts as the database's NOCASE collation compares them.
int compareValues(const files::Value& a, const files::Value& b)
{
    // If either value is text, both are compared as texts and a number counts as an empty one. Two
    // numbers are compared as doubles.
    if (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b)) {
        const auto text = [](const files::Value& v) {
            if (const auto* s = std::get_if<std::string>(&v))
                return QString::fromStdString(*s);
            return QString();
        };
        return text(a).compare(text(b), Qt::CaseInsensitive);
    }
    const auto number = [](const files::Value& v) {
        if (const auto* i = std::get_if<std::int64_t>(&v))
            return double(*i);
        return std::get<double>(v);
    };
    const double x = number(a), y = number(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

// One primary record's joined rows: the next one read ahead, with its
// look-ups; when streams merge, the primary record and its look-ups too.
struct ListingProcedure::JoinStream {
    // Null once the view has run out; advance() drops it then and does not read again.
    std::unique_ptr<files::View> view;
    files::RecordPtr primary;
    std::vector<files::RecordPtr> lookups;
    files::RecordPtr row;
    std::vector<files::RecordPtr> rowLookups;
    // The value of the primary field comes first, then the key components the merge compares.
    // Rebuilt for each new row, apart from that first value.
    std::vector<files::Value> mergeKey;
    // Stays true for the rest of the stream, whereas pending is settled anew by each advance().
    bool found = false;   // a row was read
    bool pending = false; // `row` waits to be delivered
};

// The joins must be added in the order of lookups: OrderField::join, joined() and joinedFields()
// all refer to a look-up by its position.
void ListingProcedure::addLookups(files::View& view, const std::vector<ListingLookup>& lookups) const
{
    for (const ListingLookup& l : lookups) {
        std::vector<std::pair<std::string, std::string>> on;
        for (const auto& [joined, row] : l.on)
            on.emplace_back(joined.toStdString(), row.toStdString());
        view.addJoin(*l.table, *l.key, on, l.inner, fieldsOf(*l.table));
    }
}

// Gathers the names the listing reads and those its filters, orders and links use, grouped by
// table prefix. If namesRead() cannot tell, fieldsRead_ stays unset and whole records are read.
// Code that reads a further field of a listing must add it to namesRead(), or the view may not
// fetch it.
void ListingProcedure::settleFieldsRead()
{
    fieldsRead_.reset();
    std::optional<QStringList> names = namesRead();
    if (!names)
        return;
    for (const QString& text : {filter_, query_, params_.condition, params_.monthOf, params_.orderText})
        namesIn(text, *names);
    const auto lookupNames = [&](const std::vector<ListingLookup>& lookups) {
        for (const ListingLookup& l : lookups)
            for (const auto& [joined, row] : l.on)
                *names << joined << row;
    };
    lookupNames(params_.lookups);
    if (params_.join) {
        *names << params_.join->on;
        namesIn(params_.join->filter, *names);
        namesIn(params_.join->orderText, *names);
        lookupNames(params_.join->lookups);
    }
    if (params_.child) {
        for (const QString& on : params_.child->on)
            *names << on;
        namesIn(params_.child->onlyWhen, *names);
    }
    std::map<QString, std::vector<std::string>> read;
    for (const QString& n : *names) {
        // Splits at the first colon and drops the further ones: ST::TagUsr is filed as TagUsr
        // under ST.
        const int colon = n.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        QString field = n.mid(colon);
        while (field.startsWith(QLatin1Char(':')))
            field.remove(0, 1);
        read[n.left(colon).toUpper()].push_back(field.toStdString());
    }
    fieldsRead_ = std::move(read);
}

std::vector<std::string> ListingProcedure::fieldsOf(const files::TableDesc& table) const
{
    // An empty list means every field. That is why a table with no named field gets the one-entry
    // list "_" instead: an empty one would fetch its whole records.
    if (!fieldsRead_)
        return {};
    const auto it = fieldsRead_->find(QString::fromStdString(table.prefix()).toUpper());
    // A table none of whose fields is named still gives its key and links.
    return it == fieldsRead_->end() ? std::vector<std::string>{"_"} : it->second;
}

void ListingProcedure::takeLookups(data::Context& w, const std::vector<ListingLookup>& lookups,
                                   const std::vector<files::RecordPtr>& found, const files::View* from)
{
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        const files::TableDesc& t = *lookups[i].table;
        Buffer& into = bufferEntry(w, t);
        const std::vector<int>* fields = from ? &from->joinedFields(int(i)) : nullptr;
        // The first record is copied whole, which puts the buffer in a known state; after that
        // only the fields the view reads need refreshing. Without a view, or when its field list
        // is empty, the copy is whole each time. A missing look-up clears the buffer, so values of
        // the previous row do not linger.
        if (i >= found.size() || !found[i])
            t.clear(*into.record);
        else if (into.blank && fields && !fields->empty())
            t.copyFields(*into.record, *found[i], *fields);
        else
            t.copy(*into.record, *found[i]);
        into.blank = true;
    }
}

// Entries belong to one context; a call with another one discards them along with their blank
// marks. The reference returned points into a vector that can grow, so it must not be held across
// a further call for another table. The record pointer inside is not affected by that.
ListingProcedure::Buffer& ListingProcedure::bufferEntry(data::Context& w, const files::TableDesc& table)
{
    if (buffersOf_ != &w) {
        buffers_.clear();
        buffersOf_ = &w;
    }
    for (Buffer& b : buffers_)
        if (b.table == &table)
            return b;
    return buffers_.emplace_back(Buffer{&table, &w.accessOf(table.label())->buffer()});
}

bool ListingProcedure::setOrderText(QString* error)
{
    // The fields are resolved against params_.lookups by position, so the view needs those same
    // look-ups joined.
    std::optional<std::vector<files::View::OrderField>> order =
        orderFields(params_.orderText, *params_.primary, params_.lookups, error);
    if (!order)
        return false;
    view_->setOrder(std::move(*order));
    return true;
}

bool ListingProcedure::openView(data::Context& w, QString* error)
{
    view_ = std::make_unique<files::View>(w.connection(), *params_.primary, params_.order);
    view_->setWalk(true);
    view_->setReadAhead(true);
    // Its pages are handed from thread to thread: the more rows to a page, the
    // fewer hand-overs; the first page still comes at once.
    view_->setPageSize(WalkPage);
    // Must precede setFields() and addLookups(), which both ask fieldsOf() for the names settled
    // here.
    settleFieldsRead();
    view_->setFields(fieldsOf(*params_.primary));
    expr::Scope scope;
    scope.primary = params_.primary;
    scope.global = [this, &w](std::string_view name) { return boundName(w, name); };
    addLookups(*view_, params_.lookups);
    for (const ListingLookup& l : params_.lookups)
        scope.joined.push_back(l.table);
    if (!params_.range.empty())
        view_->setRange(rangeValues(w));
    // A bad order text does not return at once; its error is kept in ok and given back at the end.
    bool ok = params_.orderText.isEmpty() || setOrderText(error);
    files::Condition condition;
    // Each text read is joined to the earlier ones with "and". The typed mark belongs to the
    // single condition, which is why the query and the listing's condition are parsed separately
    // here and not taken from the combined filter_.
    auto read = [&](const QString& text, bool typed) {
        QString why;
        std::optional<expr::Expression> e = expr::Expression::parse(text, scope, &why);
        if (!e) {
            // Refused: the run prints nothing rather than the whole table.
            *error = why;
            return false;
        }
        files::Condition c = e->condition();
        c.typed = typed;
        condition = files::Condition::both(std::move(condition), std::move(c));
        return true;
    };
    // The operator's query is read as typed, the listing's own condition as written.
    if (query_.isEmpty()) {
        if (!filter_.trimmed().isEmpty() && !read(filter_, false))
            return false;
    } else if (!read(query_, true) || (!params_.condition.isEmpty() && !read(params_.condition, false))) {
        return false;
    }
    if (!params_.monthOf.isEmpty()) {
        // Numbers months without a gap between years: December 2023 gives 24288 and January 2024
        // gives 24289. Dates in January and March 2024 thus accept rows from 24289 to 24291,
        // whatever their days.
        auto months = [](std::int32_t date) { return picture::year(date) * 12 + picture::month(date); };
        const QString range = QStringLiteral("(%1) >= %2 AND (%1) <= %3")
                                  .arg(params_.monthOf)
                                  .arg(months(startDate_))
                                  .arg(months(endDate_));
        QString why;
        std::optional<expr::Expression> e = expr::Expression::parse(range, scope, &why);
        if (!e)
            throw std::invalid_argument("The month range of " + params_.procedure.toStdString() +
                                        " does not read: " + why.toStdString());
        condition = files::Condition::both(std::move(condition), e->condition());
    }
    if (!condition.empty())
        view_->setFilter(std::move(condition));
    // Comes after the range, order and filter have been set, so the first read starts at the first
    // row they allow.
    view_->toStart();
    joinCondition_ = {};
    // The fields found are thrown away: this only checks the text once, so that startStream() can
    // rely on it for each primary record. An earlier error skips the check and keeps its message.
    if (params_.join && !params_.join->orderText.isEmpty())
        ok = ok && orderFields(params_.join->orderText, *params_.join->table, params_.join->lookups, error);
    if (params_.join && !params_.join->filter.trimmed().isEmpty()) {
        // The joined table takes the primary's place in this scope, so its own fields and look-ups
        // resolve as the row's. Fields of the listing's primary table come in through boundName().
        expr::Scope joined;
        joined.primary = params_.join->table;
        joined.global = scope.global;
        for (const ListingLookup& l : params_.join->lookups)
            joined.joined.push_back(l.table);
        QString why;
        std::optional<expr::Expression> e = expr::Expression::parse(params_.join->filter, joined, &why);
        if (!e) {
            *error = why;
            return false;
        }
        joinCondition_ = e->condition();
    }
    return ok;
}

// Replaces the stream's row with the next one. Running out is not an error: it returns Ok with
// pending false. A primary record without invoices, in an outer join with no condition, gets one
// blank row on the first call; found is then true, so the second call ends the stream.
files::Status ListingProcedure::advance(JoinStream& s)
{
    const ListingJoin& j = *params_.join;
    s.pending = false;
    files::Status st = files::Status::RecordNotFound;
    if (s.view) {
        st = s.view->next(*s.row);
        if (st == files::Status::Ok) {
            s.rowLookups = copiesOf(j.lookups, s.view->joined());
            s.found = s.pending = true;
        } else {
            s.view.reset();
        }
    }
    if (st != files::Status::Ok && st != files::Status::RecordNotFound)
        return st;
    if (!s.pending && !s.found && !j.inner && joinCondition_.empty()) {
        // No row: one blank one carrying the primary's value.
        j.table->clear(*s.row);
        // The blank row still carries the value it was looked up by, taken from the front of
        // mergeKey, which startStream() sets before the first advance().
        j.table->fieldAt(j.key->components.front().field).set(*s.row, s.mergeKey.front());
        s.rowLookups = copiesOf(j.lookups, {});
        s.found = s.pending = true;
    }
    if (s.pending && j.mergedOn > 0) {
        // Keeps the first value and appends the next key components. With a key of stock number
        // and date and mergedOn 1, the result is stock number, date. The loop also stops at the
        // key's last component if mergedOn is larger.
        s.mergeKey.resize(1);
        for (int c = 1; c <= j.mergedOn && c < int(j.key->components.size()); ++c)
            s.mergeKey.push_back(j.table->fieldAt(j.key->components[std::size_t(c)].field).get(*s.row));
    }
    return files::Status::Ok;
}

// Reads the link value from the buffers, so the primary record and its look-ups must be current
// there, and the name in `on` must resolve. Returns with the first row already read ahead; a
// stream that has none is not an error.
bool ListingProcedure::startStream(data::Context& w, JoinStream& s, QString* error)
{
    const ListingJoin& j = *params_.join;
    const files::Value on = *boundName(w, j.on.toStdString());
    s.mergeKey = {on};
    s.row = j.table->create();
    s.view = std::make_unique<files::View>(w.connection(), *j.table, j.key);
    s.view->setFields(fieldsOf(*j.table));
    if (j.mergedOn > 0)
        s.view->setPageSize(16); // one view per primary record: each holds little
    addLookups(*s.view, j.lookups);
    s.view->setRange({on});
    if (!joinCondition_.empty())
        s.view->setFilter(joinCondition_);
    // The order was read once as the view opened; it cannot fail here.
    if (!j.orderText.isEmpty())
        if (std::optional<std::vector<files::View::OrderField>> order =
                orderFields(j.orderText, *j.table, j.lookups, error))
            s.view->setOrder(std::move(*order));
    s.view->toStart();
    const files::Status st = advance(s);
    if (st != files::Status::Ok)
        *error = statusText(st);
    return st == files::Status::Ok;
}

// While streams merge, the primary buffer holds the last record that openStreams() read, not the
// one the chosen row belongs to. The stream's own copies are put back before its row is delivered.
void ListingProcedure::restore(data::Context& w, const JoinStream& s)
{
    params_.primary->copy(primaryBuffer(w), *s.primary);
    takeLookups(w, params_.lookups, s.lookups);
}

ReportProcedure::Read ListingProcedure::openStreams(data::Context& w, QString* error)
{
    // Every primary record at once: the merge needs each one's next row.
    files::Status st = files::Status::Ok;
    // Entered with the first primary record already in the buffers, so the body opens its stream
    // before reading on. The copies must be taken before next() overwrites the buffer, and the
    // look-ups refreshed after it, for the next stream's link value.
    while (st == files::Status::Ok) {
        auto s = std::make_unique<JoinStream>();
        s->primary = params_.primary->create();
        params_.primary->copy(*s->primary, primaryBuffer(w));
        s->lookups = copiesOf(params_.lookups, view_->joined());
        if (!startStream(w, *s, error))
            return Read::Error;
        streams_.push_back(std::move(s));
        st = view_->next(primaryBuffer(w));
        if (st == files::Status::Ok)
            takeLookups(w, params_.lookups, view_->joined(), view_.get());
    }
    if (st != files::Status::RecordNotFound) {
        *error = statusText(st);
        return Read::Error;
    }
    streamsOpen_ = true;
    // Means only that the streams are open; no row has been delivered yet. readNext() tests for
    // Error alone and then goes round to pick the first row.
    return Read::Record;
}

ReportProcedure::Read ListingProcedure::readNext(data::Context& w, QString* error)
{
    for (;;) {
        if (streamsOpen_) {
            JoinStream* next = nullptr;
            for (const auto& s : streams_) {
                if (!s->pending)
                    continue;
                bool less = !next;
                // Starts at 1 because component 0 is each stream's own link value. On a tie the
                // earlier stream stays chosen, which keeps the primary records' order. Streams
                // with dates 10, 30 and 10, 20 deliver first 10, second 10, second 20, first 30.
                for (std::size_t c = 1; !less && c < s->mergeKey.size(); ++c) {
                    const int order = compareValues(s->mergeKey[c], next->mergeKey[c]);
                    if (order != 0) {
                        less = order < 0;
                        break;
                    }
                }
                if (less)
                    next = s.get();
            }
            if (next) {
                const ListingJoin& j = *params_.join;
                if (j.mergedOn > 0)
                    restore(w, *next);
                // The row must reach the buffer before advance(), which reads the stream's next
                // row into the same record.
                j.table->copy(w.accessOf(j.table->label())->buffer(), *next->row);
                takeLookups(w, j.lookups, next->rowLookups);
                const files::Status st = advance(*next);
                if (st != files::Status::Ok) {
                    *error = statusText(st);
                    return Read::Error;
                }
                return Read::Record;
            }
            // No stream has a row left. When merging, openStreams() has already read the primary
            // view to its end, so the listing is done; otherwise the code goes on to the next
            // primary record.
            streams_.clear();
            streamsOpen_ = false;
            if (params_.join->mergedOn > 0)
                return Read::End;
        }
        const files::Status st = view_ ? view_->next(primaryBuffer(w)) : files::Status::RecordNotFound;
        if (st == files::Status::RecordNotFound)
            return Read::End;
        if (st != files::Status::Ok) {
            *error = statusText(st);
            return Read::Error;
        }
        takeLookups(w, params_.lookups, view_->joined(), view_.get());
        if (!params_.join)
            return Read::Record;
        if (params_.join->mergedOn > 0) {
            if (openStreams(w, error) == Read::Error)
                return Read::Error;
            continue;
        }
        // One stream for this primary record alone. If it has no row to deliver, the next turn of
        // the loop clears it and reads on.
        auto s = std::make_unique<JoinStream>();
        if (!startStream(w, *s, error))
            return Read::Error;
        streams_.push_back(std::move(s));
        streamsOpen_ = true;
    }
}

void ListingProcedure::closeView(data::Context&)
{
    // The streams and their flag go together, so that a pass opened afterwards begins by reading a
    // primary record.
    streams_.clear();
    streamsOpen_ = false;
    view_.reset();
}

void ListingProcedure::clearTags()
{
    if (params_.tags->byPosition)
        data::NEWTAGPOS_(ctx(), params_.tags->table);
    else
        data::NEWTAG_(ctx(), params_.tags->table);
}

// after() and close() both come here. The hold is dropped on the first call, so a second one does
// nothing. emptyScratch() needs the hold, hence the reset only after it; a failure is then
// reported, while other outcomes pass silently.
void ListingProcedure::releaseScratch()
{
    if (!scratch_)
        return;
    const data::ScratchEmptied emptied = data::emptyScratch(ctx(), &*scratch_);
    scratch_.reset();
    if (emptied == data::ScratchEmptied::Failed)
        ctx().Access.TempFile.report(ctx().Access.TempFile.status());
}

void ListingProcedure::after(int)
{
    releaseScratch();
}

void ListingProcedure::close()
{
    if (params_.tags)
        clearTags();
    // A run that ended before its output (the window closed under it) still empties it.
    releaseScratch();
    data::Globals& g = data::GLO();
    if (params_.testData)
        g.TestData = 0;
    if (params_.spendsLaunch)
        g.StartUp = 0;
    // Consumed: a query handed over since, or another list's, stays.
    if (!params_.queryKept && !query_.isEmpty() && g.QBEFilter.qstr().trimmed() == query_)
        g.QBEFilter = "";
}

} // namespace reports
