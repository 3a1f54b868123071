/*
 * Finds a record field once by its prefixed name and returns a function that reads the context's
 * buffer anew at each call.
 */
#include "reports/framework/FieldBinding.h"

#include "data/dictionary/Dictionary.h"

#include <stdexcept>
#include <variant>

namespace reports {

namespace {

const files::TableDesc* tableByPrefix(QStringView prefix)
{
    for (const files::TableDesc* t : data::allTables())
        if (prefix.compare(QLatin1String(t->prefix().c_str()), Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

QVariant shown(const files::FieldDesc& f, const files::Value& v)
{
    // Dates are taken out first, as they are held as integers too and would otherwise reach the
    // last return, where a missing date becomes 0.
    if (f.type == files::FieldType::Date)
        return dateValue(std::int32_t(std::get<std::int64_t>(v)));
    if (const std::string* s = std::get_if<std::string>(&v)) {
        size_t n = s->size();
        while (n > 0 && (*s)[n - 1] == ' ')
            --n;
        return QVariant(QString::fromUtf8(s->data(), qsizetype(n)));
    }
    if (const double* d = std::get_if<double>(&v))
        return QVariant(*d);
    return QVariant(double(std::get<std::int64_t>(v)));
}

} // namespace

QVariant dateValue(std::int32_t day)
{
    return day == 0 ? QVariant() : QVariant(double(day));
}

reportkit::ValueSource recordField(data::Context& w, const QString& name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // A name with no colon, or with nothing before it, gets an empty source and no exception.
    if (colon <= 0)
        return {};
    const files::TableDesc* table = tableByPrefix(QStringView(name).left(colon));
    if (!table)
        return {};
    const files::FieldDesc* f = table->field(name.toStdString());
    files::FileManager* fm = w.accessOf(table->label());
    if (!f || !fm)
        throw std::out_of_range("The report names a field the dictionary does not have: " + name.toStdString());
    // Points at the buffer itself, so the source shows whichever record is loaded when it is
    // called, and the buffer must outlive it.
    const files::Record* record = &fm->buffer();
    return [f, record] { return shown(*f, f->get(*record)); };
}

reportkit::FieldBinder dictionaryBinder(data::Context& w)
{
    return [&w](const QString& name) { return recordField(w, name); };
}

} // namespace reports
