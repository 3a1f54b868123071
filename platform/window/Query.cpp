/*
 * Turns a query by example into a filter expression, and keeps such queries by name in the
 * settings. The form has one row per field, and a row's position ties together its field, operator
 * box and value box. OK gathers the rows into terms and sends the expression built from them;
 * saving and loading go through the same terms, written as JSON.
 */
#include "platform/window/Query.h"

#include "platform/expr/Values.h"
#include "platform/picture/Picture.h"
#include "platform/settings/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace window {

namespace {
// In the order of QueryOp, which is at once the index here, the position in the operator box and
// the number stored in saved queries, so the three must change together. The first six also go
// into the expression as they stand; the last two are only labels.
const char* const OpTexts[] = {"=", "<>", "<", "<=", ">", ">=", "Begins with", "Contains"};

// A field without a picture counts as text.
bool isText(const QString& picture)
{
    return picture.isEmpty() || picture.startsWith("@s", Qt::CaseInsensitive);
}
} // namespace

// An empty result means either nothing filled in or an invalid query; only the error tells them
// apart. It is not reset here, so pass in an empty string. For example, CUS:LName begins with
// "smi" gives SUB(UPPER(CUS:LName), 1, 3) = followed by SMI as a literal.
QString queryText(const std::vector<QueryField>& fields, const std::vector<QueryTerm>& terms, QString* error)
{
    QStringList parts;
    for (const QueryTerm& t : terms) {
        // A blank value leaves its field out, whatever operator is chosen, so a query cannot ask
        // for blank fields.
        if (t.field < 0 || t.field >= int(fields.size()) || t.value.trimmed().isEmpty())
            continue;
        const QueryField& f = fields[std::size_t(t.field)];
        const QString value = t.value.trimmed();
        if (isText(f.picture)) {
            // Folded by the very UPPER that folds the field, character by character,
            // so "straße" finds "Straße" and never only what full case mapping makes of it.
            const std::string folded = expr::upper(value.toStdString());
            const QString upper = expr::literal(QString::fromStdString(folded));
            const QString field = QStringLiteral("UPPER(%1)").arg(f.name);
            switch (t.op) {
            case QueryOp::BeginsWith:
                // The length is that of the folded text in characters; folded.size() would count
                // UTF-8 bytes. The typed value is put in last, so that a "%1" inside it is not
                // taken for a placeholder.
                parts << QStringLiteral("SUB(%1, 1, %2) = %3").arg(field).arg(expr::chars(folded).size()).arg(upper);
                break;
            case QueryOp::Contains:
                parts << QStringLiteral("INSTRING(%1, %2, 1, 1)").arg(upper, field);
                break;
            default:
                parts << QStringLiteral("%1 %2 %3").arg(field, OpTexts[int(t.op)], upper);
                break;
            }
            continue;
        }
        // Numbers and dates: the value as the picture reads it, compared as a number.
        const std::optional<double> v = picture::deformat(f.picture, value);
        // One unusable term rejects the whole query; merely skipping it would show records the
        // user meant to exclude.
        if (!v || t.op == QueryOp::BeginsWith || t.op == QueryOp::Contains) {
            if (error)
                *error = QStringLiteral("%1 cannot be used with %2.").arg(value, f.prompt);
            return {};
        }
        parts << QStringLiteral("%1 %2 %3").arg(f.name, OpTexts[int(t.op)], picture::plainText(*v));
    }
    return parts.join(QStringLiteral(" AND "));
}

QueryForm::QueryForm(std::vector<QueryField> fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields))
{
    setObjectName("QueryForm");
    setWindowTitle(tr("Query"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Walks the member, since the parameter has been moved from. Each pass adds one entry to both
    // ops_ and values_, which keeps their indexes equal to the field's.
    for (const QueryField& f : fields_) {
        auto* op = new QComboBox(this);
        for (const char* t : OpTexts)
            op->addItem(QString::fromLatin1(t));
        auto* value = new QLineEdit(this);
        value->setObjectName(f.name);
        grid->addWidget(new QLabel(f.prompt, this), row, 0);
        grid->addWidget(op, row, 1);
        grid->addWidget(value, row, 2);
        ops_.push_back(op);
        values_.push_back(value);
        ++row;
    }
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("OK");
    auto* clear = new QPushButton(tr("Clear"), this);
    clear->setObjectName("Clear");
    grid->addWidget(ok, row, 1);
    grid->addWidget(clear, row, 2);
    // A blank form still applies, with an empty expression; only an error holds the signal back.
    connect(ok, &QPushButton::clicked, this, [this] {
        QString error;
        const QString t = text(&error);
        if (error.isEmpty())
            emit applied(t);
    });
    // The operators stay as chosen, which is harmless because a row without a value adds no term.
    connect(clear, &QPushButton::clicked, this, [this] {
        for (QLineEdit* v : values_)
            v->clear();
        emit cleared();
    });
}

// Gives a term for every field, blank ones included; queryText and saveAs skip those themselves.
std::vector<QueryTerm> QueryForm::terms() const
{
    std::vector<QueryTerm> out;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        out.push_back({int(i), QueryOp(ops_[i]->currentIndex()), values_[i]->text()});
    return out;
}

// Rows without a term keep what they hold, and of two terms for one field the later wins.
void QueryForm::setTerms(const std::vector<QueryTerm>& terms)
{
    for (const QueryTerm& t : terms)
        if (t.field >= 0 && t.field < int(fields_.size())) {
            ops_[std::size_t(t.field)]->setCurrentIndex(int(t.op));
            values_[std::size_t(t.field)]->setText(t.value);
        }
}

QString QueryForm::text(QString* error) const
{
    return queryText(fields_, terms(), error);
}

// The form keeps the bare pointer, so the store must outlive its use here. Without one, saveAs
// does nothing, saved is empty and load fails.
void QueryForm::setStore(settings::SettingsManager* store, const QString& section)
{
    store_ = store;
    section_ = section;
}

namespace {
const QString IndexEntry = QStringLiteral("SavedQueries");
const QString QueryEntry = QStringLiteral("Query_");
} // namespace

// Saving under an existing name replaces that query, while the name stays listed once. A filled
// row is stored like {"field":"CUS:LName","op":6,"value":"smi"}, with 6 for BeginsWith.
void QueryForm::saveAs(const QString& name)
{
    if (!store_ || name.trimmed().isEmpty())
        return;
    QJsonArray a;
    for (const QueryTerm& t : terms())
        if (!t.value.trimmed().isEmpty())
            a.append(QJsonObject{{"field", fields_[std::size_t(t.field)].name}, {"op", int(t.op)}, {"value", t.value}});
    store_->update(section_, QueryEntry + name.trimmed(),
                   QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)));
    QStringList names = saved();
    if (!names.contains(name.trimmed()))
        names << name.trimmed();
    store_->update(section_, IndexEntry,
                   QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)));
}

QStringList QueryForm::saved() const
{
    if (!store_)
        return {};
    QStringList names;
    // Text that is not a JSON array yields no names.
    for (const auto& v : QJsonDocument::fromJson(store_->fetch(section_, IndexEntry).toUtf8()).array())
        names << v.toString();
    return names;
}

// Only fills the form; the filter changes when OK is pressed. An unknown name returns false before
// any row is touched.
bool QueryForm::load(const QString& name)
{
    if (!store_ || !store_->has(section_, QueryEntry + name.trimmed()))
        return false;
    const auto doc = QJsonDocument::fromJson(store_->fetch(section_, QueryEntry + name.trimmed()).toUtf8());
    // Needed because setTerms leaves the rows it has no term for alone, and old values would
    // otherwise join the loaded query.
    for (QLineEdit* v : values_)
        v->clear();
    std::vector<QueryTerm> ts;
    // An entry whose field the list no longer has is dropped. The operator is clamped because it
    // later indexes OpTexts: a stored 12 becomes 7, Contains.
    for (const auto& item : doc.array()) {
        const QJsonObject o = item.toObject();
        // Fields are found by name, so a list whose columns moved still reads its queries.
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].name == o["field"].toString())
                ts.push_back({int(i), QueryOp(std::clamp(o["op"].toInt(), 0, 7)), o["value"].toString()});
    }
    setTerms(ts);
    return true;
}

} // namespace window
