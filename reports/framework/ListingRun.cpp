#include "reports/framework/ListingRun.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/files/FileManager.h"
#include "platform/picture/Date.h"

#include <QRegularExpression>

namespace reports {

using namespace reportkit;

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
    runDate.align = Qt::AlignRight;
    header.add(runDate);
    header.add(field(QStringLiteral("ReportRunDate"), {width - 1100, top + 50, 1100, 0}, QStringLiteral("@d2")));
    header.add(line(QStringLiteral("ColumnRule"), {0, top + 680, width, 0}, 10));
    const double mid = width / 2 - 850;
    layout.addBand(BandKind::PageFooter, QStringLiteral("footer"), {500, height - 650, width, 250})
        .add(text(QStringLiteral("PageCaption"), {mid, 0, 0, 0}, QStringLiteral("Page")))
        .add(pageNumber(QStringLiteral("PageNo"), {mid + 400, 0, 0, 0}, QStringLiteral("@n3")))
        .add(text(QStringLiteral("OfCaption"), {mid + 800, 0, 0, 0}, QStringLiteral("of")))
        .add(text(QStringLiteral("PVPGOFPGSTR"), {mid + 1000, 0, 0, 0}, PageTotalMark));
    return layout;
}

QStringList listingPageNumberControls()
{
    return {QStringLiteral("PageCaption"), QStringLiteral("PageNo"), QStringLiteral("OfCaption"),
            QStringLiteral("PVPGOFPGSTR")};
}

QString statusText(files::Status status)
{
    return QString::fromStdString(files::errorTitle(status)) + QStringLiteral(" (%1)").arg(int(status));
}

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

ListingProcedure::~ListingProcedure() = default;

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
    // Names outside quoted texts: a prefix, a colon, a field.
    static const QRegularExpression name(QStringLiteral("'(?:[^']|'')*'|\\b([A-Za-z_][A-Za-z0-9_]*):+[A-Za-z_]"));
    for (auto it = name.globalMatch(filter); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) > 0 && !prefixes.contains(m.captured(1), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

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

void ListingProcedure::ready()
{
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
    return w.accessOf(params_.primary->label())->buffer();
}

std::vector<files::Value> ListingProcedure::rangeValues(data::Context& w) const
{
    std::vector<files::Value> equal;
    for (const QString& name : params_.range)
        equal.push_back(boundName(w, name.toStdString()).value_or(files::Value(std::string())));
    return equal;
}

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

bool ListingProcedure::setOrderText(files::View& view, const QString& text, const files::TableDesc& primary,
                                    const std::vector<ListingLookup>& lookups, QString* error)
{
    std::vector<files::View::OrderField> order;
    for (QString term : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        term = term.trimmed();
        files::View::OrderField f;
        if (term.startsWith(QLatin1Char('+')) || term.startsWith(QLatin1Char('-'))) {
            f.descending = term.front() == QLatin1Char('-');
            term = term.mid(1).trimmed();
        }
        const QString prefix = term.section(QLatin1Char(':'), 0, 0);
        const files::FieldDesc* field = nullptr;
        for (int t = -1; !field && t < int(lookups.size()); ++t) {
            const files::TableDesc& table = t < 0 ? primary : *lookups[std::size_t(t)].table;
            if (prefix.compare(QString::fromStdString(table.prefix()), Qt::CaseInsensitive) == 0 &&
                (field = table.field(term.toStdString())))
                f.join = t;
        }
        if (!field) {
            *error = QStringLiteral("The order names no field of its tables: %1").arg(term);
            return false;
        }
        f.field = field->index;
        order.push_back(f);
    }
    view.setOrder(std::move(order));
    return true;
}

bool ListingProcedure::openView(data::Context& w, QString* error)
{
    view_ = std::make_unique<files::View>(w.connection(), *params_.primary, params_.order);
    expr::Scope scope;
    scope.primary = params_.primary;
    scope.global = [this, &w](std::string_view name) { return boundName(w, name); };
    for (const ListingLookup& l : params_.lookups) {
        std::vector<std::pair<std::string, std::string>> on;
        for (const auto& [joined, row] : l.on)
            on.emplace_back(joined.toStdString(), row.toStdString());
        view_->addJoin(*l.table, *l.key, on, l.inner);
        scope.joined.push_back(l.table);
    }
    if (!params_.range.empty())
        view_->setRange(rangeValues(w));
    bool ok = params_.orderText.isEmpty() ||
              setOrderText(*view_, params_.orderText, *params_.primary, params_.lookups, error);
    files::Condition condition;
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
    view_->toStart();
    joinCondition_ = {};
    if (params_.join && !params_.join->orderText.isEmpty()) {
        files::View probe(w.connection(), *params_.join->table, params_.join->key);
        ok = ok && setOrderText(probe, params_.join->orderText, *params_.join->table, params_.join->lookups, error);
    }
    if (params_.join && !params_.join->filter.trimmed().isEmpty()) {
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

void ListingProcedure::copyLookups(data::Context& w, const files::View& view, const std::vector<ListingLookup>& lookups)
{
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        const files::TableDesc& t = *lookups[i].table;
        files::Record& into = w.accessOf(t.label())->buffer();
        if (const files::RecordPtr& found = view.joined()[i])
            t.copy(into, *found);
        else
            t.clear(into);
    }
}

void ListingProcedure::startJoin(data::Context& w)
{
    const ListingJoin& j = *params_.join;
    joinFound_ = false;
    joined_ = std::make_unique<files::View>(w.connection(), *j.table, j.key);
    for (const ListingLookup& l : j.lookups) {
        std::vector<std::pair<std::string, std::string>> on;
        for (const auto& [other, row] : l.on)
            on.emplace_back(other.toStdString(), row.toStdString());
        joined_->addJoin(*l.table, *l.key, on, l.inner);
    }
    joined_->setRange({*boundName(w, j.on.toStdString())});
    if (!joinCondition_.empty())
        joined_->setFilter(joinCondition_);
    QString error;
    // The order was read once as the view opened; it cannot fail here.
    if (!j.orderText.isEmpty())
        setOrderText(*joined_, j.orderText, *j.table, j.lookups, &error);
    joined_->toStart();
}

ReportProcedure::Read ListingProcedure::readNext(data::Context& w, QString* error)
{
    for (;;) {
        if (joined_) {
            files::Record& row = w.accessOf(params_.join->table->label())->buffer();
            const files::Status st = joined_->next(row);
            if (st == files::Status::Ok) {
                joinFound_ = true;
                copyLookups(w, *joined_, params_.join->lookups);
                return Read::Record;
            }
            joined_.reset();
            if (st != files::Status::RecordNotFound) {
                *error = statusText(st);
                return Read::Error;
            }
            if (!joinFound_ && !params_.join->inner && joinCondition_.empty()) {
                const ListingJoin& j = *params_.join;
                j.table->clear(row);
                j.table->fieldAt(j.key->components.front().field).set(row, *boundName(w, j.on.toStdString()));
                return Read::Record;
            }
        }
        const files::Status st = view_ ? view_->next(primaryBuffer(w)) : files::Status::RecordNotFound;
        if (st == files::Status::RecordNotFound)
            return Read::End;
        if (st != files::Status::Ok) {
            *error = statusText(st);
            return Read::Error;
        }
        copyLookups(w, *view_, params_.lookups);
        if (!params_.join)
            return Read::Record;
        startJoin(w);
    }
}

void ListingProcedure::closeView(data::Context&)
{
    joined_.reset();
    view_.reset();
}

void ListingProcedure::clearTags()
{
    if (params_.tags->byPosition)
        data::NEWTAGPOS_(ctx(), params_.tags->table);
    else
        data::NEWTAG_(ctx(), params_.tags->table);
}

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
    if (!query_.isEmpty() && g.QBEFilter.qstr().trimmed() == query_)
        g.QBEFilter = "";
}

} // namespace reports
