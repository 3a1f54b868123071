/*
 * Builds a filter text from rows of column, operator, value and connection by filling in operator
 * templates. Each row goes through expandRow, which swaps the placeholders for the column and the
 * value and keeps texts between two marker characters. GenerateFilter joins the rows with their
 * connectors and brackets, repairs what rows without an expression leave behind, and only then has
 * rendered turn the marked values into literals or into "?" with bound values. Keeping the markers
 * until the end lets both renderings come from one text, and stops placeholder searches from
 * looking inside a value. The columns, the rows, the operator tables and UseSql must be set before
 * a filter is generated.
 */
#include "util/routines/FilterBase.h"

#include "platform/expr/Values.h"
#include "platform/picture/Picture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

namespace util {

namespace {

// A value between these two characters is one literal in the making; they
// never come from the user (stripped from every value).
constexpr QChar Open(0xE000);
constexpr QChar Close(0xE001);

// Holds for the value only until rendered consumes the markers; a text still carrying them must
// not leave this class.
QString marked(const QString& value)
{
    return Open + value + Close;
}

// Cuts to 128 characters before the markers are taken out. A marker left in the value would end
// its literal early, and the rest would be read as filter text.
QString clean(const QString& value)
{
    QString v = value.left(128);
    v.remove(Open);
    v.remove(Close);
    return v;
}

bool isTextual(qint32 type)
{
    return type == FilterString || type == FilterDate || type == FilterTime;
}

// Numbers go into the filter bare, without a literal around them, so this test decides what may do
// so. It takes "-1.5", "5." and ".5", and refuses an empty text, "1e3" and "12a".
bool readsAsNumber(const QString& s)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(s).hasMatch();
}

// The place of a placeholder (without regard to case) at or after from,
// never inside a value already put in.
qsizetype findToken(const QString& text, QStringView token, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == Open) {
            // Stops on the closing marker, which the loop's own step then passes.
            while (i < text.size() && text[i] != Close)
                ++i;
            continue;
        }
        if (QStringView(text).mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Whether position at lies inside quotes of the template itself.
bool insideQuotes(const QString& text, qsizetype at)
{
    // Each quote outside a marked value flips the state, so an odd number of them before the
    // position means inside. Quotes within a value do not count.
    bool inside = false;
    for (qsizetype i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == Open) {
            while (i < text.size() && text[i] != Close)
                ++i;
        } else if (text[i] == u'\'') {
            inside = !inside;
        }
    }
    return inside;
}

void replaceTokens(QString& text, QStringView token, const QString& with)
{
    // The search goes on behind the text just put in, so a replacement that contains the token
    // itself cannot loop forever.
    for (qsizetype at = findToken(text, token); at >= 0; at = findToken(text, token, at + with.size()))
        text.replace(at, token.size(), with);
}

// The marked text as it is shown (each value a literal) or as it goes to the
// database (each value a "?", its text appended to params).
QString rendered(const QString& text, QVariantList* params)
{
    QString out;
    auto literal = [&](const QString& value) {
        // Without params the value is written out as a literal. With params it is appended there
        // and a "?" stands in the text, so the order of params follows the order of the question
        // marks.
        if (!params)
            return expr::literal(value);
        params->append(value);
        return QStringLiteral("?");
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == Open) {
            const qsizetype end = text.indexOf(Close, i);
            out += literal(text.mid(i + 1, end - i - 1));
            i = end;
        } else if (text[i] == u'\'') {
            // A quoted part of the template with values in it is one literal, values and all.
            QString content;
            bool hasValue = false;
            // Gathers up to the closing quote of the template. For LIKE '%[VAL]%' with the value
            // AB the content is %AB%, which becomes one literal or one bound value; quoting AB
            // alone would put a literal inside a literal. A quoted part without a value is copied
            // along with its quotes.
            qsizetype j = i + 1;
            for (; j < text.size() && text[j] != u'\''; ++j) {
                if (text[j] == Open) {
                    const qsizetype end = text.indexOf(Close, j);
                    content += text.mid(j + 1, end - j - 1);
                    hasValue = true;
                    j = end;
                } else {
                    content += text[j];
                }
            }
            out += hasValue ? literal(content) : text.mid(i, j - i + 1);
            i = j;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString upperValue(const QString& s, bool sql)
{
    return sql ? s.toUpper() : QString::fromStdString(expr::upper(s.toStdString()));
}

// A value the user typed for a text: exactly one literal stands for its
// content, anything else is the text itself.
QString textValue(const QString& typed)
{
    return expr::literalValue(typed).value_or(typed);
}

// The three arrays run in parallel: a name and its two templates share one index, so a new
// operator has to go in at the same place in each. The "Not" forms of the comparisons are written
// as the opposite comparison, such as <= for "Not Greater Than".
std::vector<ColOperator> generic(bool sql)
{
    const char* const names[] = {"Equal", "Not Equal", "Greater Than", "Not Greater Than", "Less Than",
                                 "Not Less Than", "Greater or Equal", "Not Greater or Equal", "Less or Equal",
                                 "Not Less or Equal", "Begins With", "Not Begins With", "Ends With",
                                 "Not Ends With", "Contains", "Not Contains", "Between", "Not Between", "IN",
                                 "Not IN", "Is Null", "Not Null"};
    const char* const sqlTemplates[] = {
        "[Col] = [Val]", "[Col] <> [Val]", "[Col] > [Val]", "[Col] <= [Val]", "[Col] < [Val]", "[Col] >= [Val]",
        "[Col] >= [Val]", "[Col] < [Val]", "[Col] <= [Val]", "[Col] > [Val]", "[Col] LIKE '[VAL]%'",
        "[Col] NOT LIKE '[VAL]%'", "[Col] LIKE '%[VAL]'", "[Col] NOT LIKE '%[VAL]'", "[Col] LIKE '%[VAL]%'",
        "[Col] NOT LIKE '%[VAL]%'", "[Col] BETWEEN [V1] AND [V2]", "[Col] NOT BETWEEN [V1] AND [V2]",
        "[Col] IN ([MV])", "[COL] NOT IN ([MV])", "[COL] IS NULL", "[COL] IS NOT NULL"};
    const char* const nativeTemplates[] = {
        "[COL] = [VAL]", "[COL] <> [VAL]", "[COL] > [VAL]", "[COL] <= [VAL]", "[COL] < [VAL]", "[COL] >= [VAL]",
        "[COL] >= [VAL]", "[COL] < [VAL]", "[COL] <= [VAL]", "[COL] > [VAL]", "MATCH([COL], '[VAL]*')",
        "NOT MATCH([COL], '[VAL]*')", "MATCH([COL], '*[VAL]')", "NOT MATCH([COL], '*[VAL]')",
        "MATCH([COL], '*[VAL]*')", "NOT MATCH([COL], '*[VAL]*')", "INRANGE([COL], [V1], [V2])",
        "NOT INRANGE([COL], [V1], [V2])", "INLIST([COL], [MV]) <> 0", "NOT (INLIST([COL], [MV]) <> 0)",
        "NULL([COL]) = 1", "NULL([COL]) = 0"};
    std::vector<ColOperator> table;
    for (std::size_t i = 0; i < std::size(names); ++i)
        table.push_back({names[i], sql ? sqlTemplates[i] : nativeTemplates[i]});
    // Sorting comes after names and templates have been paired, so the order of the arrays does
    // not matter to the caller, who gets the operators by name.
    std::sort(table.begin(), table.end(),
              [](const ColOperator& a, const ColOperator& b) { return a.OperatorUser < b.OperatorUser; });
    return table;
}

std::vector<ColOperatorEx> extended(bool sql)
{
    std::vector<ColOperatorEx> table;
    // Checking the numbers: day 4 gives 4 + 2378857.5 = 2378861.5, the Julian day on which 1
    // January 1801 begins. A stored time of 360001 gives (360001 - 1) / 100 = 3600 seconds, shown
    // as 01:00:00.
    if (sql) {
        // The date as year/month/day and the time as hours:minutes:seconds, from
        // the stored day number (day 4 is 1 January 1801) and time (hundredths + 1).
        const std::pair<qint32, QString> kinds[] = {
            {FilterDate, QStringLiteral("strftime('%Y/%m/%d', [COL] + 2378857.5)")},
            {FilterTime, QStringLiteral("strftime('%H:%M:%S', ([COL] - 1) / 100, 'unixepoch')")}};
        // [X] and [P] are shorthand resolved right here, while the other placeholders stay in the
        // template for expandRow. Both sides are compared as texts, so the picture given for [P]
        // must write a value in the same form as the strftime column.
        const char* const rows[][2] = {
            {"Equal", "[X] = '[P][VAL]'"},
            {"Not Equal", "[X] <> '[P][VAL]'"},
            {"Between", "[X] BETWEEN '[P][V1]' AND '[P][V2]'"},
            {"Not Between", "[X] NOT BETWEEN '[P][V1]' AND '[P][V2]'"},
            {"Greater Than", "[X] > '[P][VAL]'"},
            {"Not Greater Than", "[X] <= '[P][VAL]'"},
            {"Greater or Equal", "[X] >= '[P][VAL]'"},
            {"Not Greater or Equal", "[X] < '[P][VAL]'"},
            {"Less Than", "[X] < '[P][VAL]'"},
            {"Not Less Than", "[X] >= '[P][VAL]'"},
            {"Less or Equal", "[X] <= '[P][VAL]'"},
            {"Not Less or Equal", "[X] > '[P][VAL]'"},
            {"IN", "[X] IN ([MV])"},
            {"Not IN", "[X] NOT IN ([MV])"}};
        for (const auto& [type, column] : kinds) {
            const QString pic = type == FilterDate ? QStringLiteral("[PIC, @d10]") : QStringLiteral("[PIC, @t04]");
            for (const auto& row : rows) {
                QString t = QString::fromLatin1(row[1]);
                // [X] brings a [COL] with it, which is filled in later with the column's own SQL
                // name.
                t.replace(QStringLiteral("[X]"), column).replace(QStringLiteral("[P]"), pic);
                table.push_back({type, row[0], t});
            }
        }
        return table;
    }
    // Name, template for dates, template for times. A null third entry means that times use the
    // date template.
    const char* const rows[][3] = {
        {"Equal", "[COL] = deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) = '[VAL]'"},
        {"Not Equal", "[COL] <> deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) <> '[VAL]'"},
        {"Greater Than", "[COL] > deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) > '[VAL]'"},
        {"Not Greater Than", "[COL] <= deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) <= '[VAL]'"},
        {"Less Than", "[COL] < deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) < '[VAL]'"},
        {"Not Less Than", "[COL] >= deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) >= '[VAL]'"},
        {"Greater or Equal", "[COL] >= deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) >= '[VAL]'"},
        {"Not Greater or Equal", "[COL] < deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) < '[VAL]'"},
        {"Less or Equal", "[COL] <= deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) <= '[VAL]'"},
        {"Not Less or Equal", "[COL] > deformat('[VAL]', [APP_PIC])", "format([COL], [APP_PIC]) > '[VAL]'"},
        {"Between", "inrange([COL], deformat([V1], [APP_PIC]), deformat([V2], [APP_PIC]))", nullptr},
        {"Not Between", "not inrange([COL], deformat([V1], [APP_PIC]), deformat([V2], [APP_PIC]))", nullptr},
        {"IN", "INLIST(left(format([COL], [APP_PIC])), [MV]) <> 0", nullptr},
        {"Not IN", "NOT (INLIST(left(format([COL], [APP_PIC])), [MV]) <> 0)", nullptr}};
    for (const auto& row : rows)
        table.push_back({FilterDate, row[0], row[1]});
    for (const auto& row : rows)
        table.push_back({FilterTime, row[0], row[2] ? row[2] : row[1]});
    table.push_back({FilterString, "Between", "[COL] >= [V1] AND [COL] <= [V2]"});
    table.push_back({FilterString, "Not Between", "[COL] < [V1] OR [COL] > [V2]"});
    return table;
}

}  // namespace

CFilterBase::CFilterBase() = default;

const std::vector<ColOperator>& CFilterBase::builtInOperators(bool sql)
{
    // Built once, on the first call, and kept until the program ends, so a pointer to either table
    // may be stored in ColOpeQRef without copying it.
    static const std::vector<ColOperator> native = generic(false), inSql = generic(true);
    return sql ? inSql : native;
}

const std::vector<ColOperatorEx>& CFilterBase::builtInOperatorsEx(bool sql)
{
    static const std::vector<ColOperatorEx> native = extended(false), inSql = extended(true);
    return sql ? inSql : native;
}

const ColFilter* CFilterBase::columnNamed(const QString& name) const
{
    // The names are clipped on both sides but compared with regard to case, and the first match
    // wins. The pointer leads into ColFilterQ and is good only until that vector changes.
    for (const ColFilter& c : ColFilterQ) {
        if (files::clip(c.ColName) == files::clip(name))
            return &c;
    }
    return nullptr;
}

const ColOperator* CFilterBase::operatorNamed(const QString& name) const
{
    // Without an operator table no row can give an expression, and GenerateFilter then returns
    // false.
    if (!ColOpeQRef)
        return nullptr;
    for (const ColOperator& o : *ColOpeQRef) {
        if (files::clip(o.OperatorUser) == files::clip(name))
            return &o;
    }
    return nullptr;
}

void CFilterBase::Reset()
{
    // Only the rows go. Columns, operator tables and the texts of the last generated filter stay
    // as they are.
    FilterQ.clear();
    Saved = false;
    IsNew = true;
}

void CFilterBase::SetCaseSensitive(bool flag)
{
    // Reaches the columns registered so far; one added afterwards keeps its own flag.
    for (ColFilter& c : ColFilterQ)
        c.CaseSensitive = flag;
}

// Splits a typed list into members ready to be joined by commas. For a number column "(1, x, 2)"
// gives 1 and 2, the x being dropped. For a text column without case sensitivity "red, blue" gives
// RED and BLUE, each marked as a value of its own.
QStringList CFilterBase::setMembers(const QString& values, const ColFilter& column, const QString& picture)
{
    const bool sqlDateTime = UseSql && (column.ColDataType == FilterDate || column.ColDataType == FilterTime);
    // A blank separates members except for dates and times in SQL mode, where it may belong to the
    // value, as in "10:30 AM".
    static const QRegularExpression withBlank(QStringLiteral("[(),' ]")), withoutBlank(QStringLiteral("[(),']"));
    QStringList members;
    for (QString token : clean(values).split(sqlDateTime ? withoutBlank : withBlank, Qt::SkipEmptyParts)) {
        token = token.left(25);
        if (sqlDateTime) {
            const QString out = column.ColDataType == FilterDate ? (picture.isEmpty() ? QStringLiteral("@d10") : picture)
                                                                 : QStringLiteral("@t04");
            // A member that the column's picture cannot read, or that reads as zero, is left out
            // of the set without failing the row.
            const std::optional<double> v = picture::deformat(column.ColPicture, token.trimmed());
            if (!v || *v == 0)
                continue;
            token = picture::format(out, *v);
        }
        if (isTextual(column.ColDataType)) {
            if (column.ColDataType == FilterString && !column.CaseSensitive)
                token = upperValue(token, UseSql);
            members << marked(token);
        } else if (readsAsNumber(token)) {
            members << token;
        }
    }
    return members;
}

QString CFilterBase::GenerateSet(const QString& values, qint32 dataType, const QString& picture)
{
    // A stand-alone set has no column behind it, so a temporary one carries the type. Marking it
    // case-sensitive keeps texts as typed.
    ColFilter column;
    column.ColDataType = dataType;
    column.CaseSensitive = true;
    return rendered(setMembers(values, column, picture).join(u','), nullptr);
}

// One row, rendered at once with its values as literals. GenerateFilter calls expandRow directly
// because it needs the markers, so overriding this method does not change the filter it builds.
QString CFilterBase::ParseAndReplace(const FilterRow& row, const ColFilter& column, const ColOperator& op)
{
    return rendered(expandRow(row, column, op), nullptr);
}

// Fills in one template; an empty result means that the row gives no expression. The order
// matters: the column and the sets go first, then the pairs of picture and token, then the plain
// range and value tokens. A pair such as [PIC, @d10][VAL] has to be taken whole before the bare
// [VAL] is replaced.
QString CFilterBase::expandRow(const FilterRow& row, const ColFilter& column, const ColOperator& op)
{
    QString text = op.Operator;
    // A template for this data type overrides the general one of the same operator name. Where
    // there is none, the general template stays in force.
    if (ColOpeExQRef) {
        for (const ColOperatorEx& ex : *ColOpeExQRef) {
            if (ex.ColDataType == column.ColDataType && files::clip(ex.OperatorUser) == files::clip(op.OperatorUser)) {
                text = ex.Operator;
                break;
            }
        }
    }
    // Kept because the later test for LIKE or MATCH has to see the template alone; by then the
    // text also holds the column name and values.
    const QString templ = text;
    const bool isString = column.ColDataType == FilterString;
    const bool fold = isString && !column.CaseSensitive;
    const QString value = clean(files::clip(row.Value));

    // SQLite compares texts case-sensitively, so the column is folded in SQL too.
    replaceTokens(text, u"[COL]",
                  fold ? QStringLiteral("upper(") + files::clip(column.ColName_Sql) + QStringLiteral(") ")
                       : files::clip(column.ColName_Sql));
    replaceTokens(text, u"[MV]", setMembers(value, column, {}).join(u','));
    for (qsizetype at = findToken(text, u"[MV,"); at >= 0; at = findToken(text, u"[MV,", at)) {
        const qsizetype end = text.indexOf(u']', at);
        if (end < 0)
            break;
        // The four skipped characters are "[MV,"; what follows up to the bracket is the picture
        // for the members.
        const QString pic = text.mid(at + 4, end - at - 4).trimmed();
        const QString members = setMembers(value, column, pic).join(u',');
        text.replace(at, end - at + 1, members);
        at += members.size();
    }

    // The two parts of a range: at the first comma, else at the first " AND ".
    QString first, second;
    // "1,5" and "1 AND 5" both give 1 and 5. A comma wins over the word, so "A AND B,C" splits
    // into "A AND B" and "C". A value with neither has no range, and a template that asks for [V1]
    // or [V2] then gives no expression.
    bool hasRange = true;
    if (const qsizetype comma = value.indexOf(u','); comma >= 0) {
        first = value.left(comma).trimmed();
        second = value.mid(comma + 1).trimmed();
    } else if (const qsizetype andAt = value.indexOf(QStringLiteral(" AND "), 0, Qt::CaseInsensitive); andAt >= 0) {
        first = value.left(andAt).trimmed();
        second = value.mid(andAt + 5).trimmed();
    } else {
        hasRange = false;
    }
    auto part = [&](QStringView token) -> const QString& {
        return token.compare(u"[V1]", Qt::CaseInsensitive) == 0 ? first
               : token.compare(u"[V2]", Qt::CaseInsensitive) == 0 ? second
                                                                   : value;
    };

    // "[PIC, picture][token]": the value read with the column's picture, written with this one.
    QString valuePicture = files::clip(column.ColPicture);
    // Cuts the word off together with the character before it: in "@d10 DATETIME" the word starts
    // at 5, so the first 4 characters remain. A picture that starts with the word is left whole.
    if (const qsizetype word = valuePicture.indexOf(QStringLiteral("DATETIME"), 0, Qt::CaseInsensitive); word > 0)
        valuePicture = valuePicture.left(word - 1);
    for (qsizetype at = findToken(text, u"[PIC,"); at >= 0; at = findToken(text, u"[PIC,", at)) {
        const qsizetype close = text.indexOf(u']', at);
        if (close < 0 || close + 1 >= text.size() || text[close + 1] != u'[')
            break;  // malformed: left as it stands
        const qsizetype tokenEnd = text.indexOf(u']', close + 1);
        if (tokenEnd < 0)
            break;
        const QString pic = text.mid(at + 5, close - at - 5).trimmed().left(10);
        const QString token = text.mid(close + 1, tokenEnd - close);
        const bool known = token.compare(u"[V1]", Qt::CaseInsensitive) == 0 ||
                           token.compare(u"[V2]", Qt::CaseInsensitive) == 0 ||
                           token.compare(u"[VAL]", Qt::CaseInsensitive) == 0;
        // Only the picture part is removed in front of any other token, and the search goes on
        // from the same place.
        if (!known) {
            text.remove(at, close - at + 1);
            continue;
        }
        if (token.compare(u"[VAL]", Qt::CaseInsensitive) != 0 && !hasRange)
            return {};
        // Unlike in a set, one value that cannot be read, or that reads as zero, takes the whole
        // row out.
        const std::optional<double> v = picture::deformat(valuePicture, part(token));
        if (!v || *v == 0)
            return {};
        const QString converted = marked(picture::format(pic, *v));
        text.replace(at, tokenEnd - at + 1, converted);
        at += converted.size();
    }

    // Each bound is looked for first, so a missing range matters only to templates that use one.
    // Text, date and time bounds are marked as values, while a number bound goes in bare and must
    // read as a number.
    for (QStringView token : {QStringView(u"[V1]"), QStringView(u"[V2]")}) {
        if (findToken(text, token) < 0)
            continue;
        if (!hasRange)
            return {};
        const QString& p = part(token);
        QString inserted;
        // Bounds are folded like the column they are compared with.
        if (isTextual(column.ColDataType))
            inserted = marked(fold ? upperValue(textValue(p), UseSql) : textValue(p));
        else if (readsAsNumber(p))
            inserted = p;
        else
            return {};
        replaceTokens(text, token, inserted);
    }

    for (qsizetype at = findToken(text, u"[VAL]"); at >= 0; at = findToken(text, u"[VAL]", at)) {
        QString inserted;
        // Inside template quotes, as in deformat('[VAL]', [APP_PIC]), the value may be any text,
        // since the quoted part becomes a literal. Outside them it would be bare filter text, so
        // only a number passes and anything else drops the row.
        if (!isString) {
            if (insideQuotes(text, at))
                inserted = marked(value);
            else if (readsAsNumber(value))
                inserted = value;
            else
                return {};
        } else {
            // Templates with LIKE or MATCH put the value within a larger quoted pattern, so quotes
            // the user typed are searched for as they stand. For the others, a value typed as one
            // whole literal is reduced to its content.
            const bool templateQuotes = templ.contains(QStringLiteral(" LIKE "), Qt::CaseInsensitive) ||
                                        templ.contains(QStringLiteral("MATCH("), Qt::CaseInsensitive);
            QString v = templateQuotes ? value : textValue(value);
            if (fold)
                v = upperValue(v, UseSql);
            inserted = marked(v);
        }
        text.replace(at, 5, inserted);
        at += inserted.size();
    }
    // Comes last so that no placeholder search runs over the picture's own text. The picture is
    // used in full here, without the DATETIME cut made above.
    replaceTokens(text, u"[APP_PIC]", files::clip(column.ColPicture));
    return text;
}

namespace {
// A row's connection reaches the filter only as one of its two words: a saved
// query is read back from a file anyone may edit.
QString connector(const QString& word)
{
    // The comparison is exact, so the word must arrive in capitals, which GenerateFilter sees to.
    // An empty or unknown word becomes AND.
    return word.trimmed() == QStringLiteral("OR") ? QStringLiteral("OR") : QStringLiteral("AND");
}
} // namespace

bool CFilterBase::GenerateFilter()
{
    // Cleared before the first check, so a return of false leaves all three empty and not filled
    // from an earlier filter.
    SqlFilterStr.clear();
    SqlParamStr.clear();
    SqlParams.clear();
    if (FilterQ.empty() || !FilterQ.back().Connection.toUpper().contains(QStringLiteral("DONE")))
        return false;

    enum Kind { Expr, Conn, GroupOpen, GroupClose };
    std::vector<std::pair<Kind, QString>> parts;
    // Flattens the rows into expressions, connectors and brackets. A row whose operator or column
    // is unknown adds no expression, yet its connector and bracket are still recorded, because the
    // bracket may belong to a group of other rows.
    for (const FilterRow& row : FilterQ) {
        const ColOperator* op = operatorNamed(row.Operator);
        const ColFilter* column = columnNamed(row.Column);
        if (op && column) {
            const QString e = files::clip(expandRow(row, *column, *op));
            if (!e.isEmpty())
                parts.push_back({Expr, e});
        }
        // "AND (..." gives the connector and then an opening bracket; "...) OR" gives a closing
        // bracket and then the connector.
        const QString c = files::clip(row.Connection).toUpper();
        if (c == QStringLiteral("...) DONE")) {
            parts.push_back({GroupClose, {}});
        } else if (c == QStringLiteral("DONE")) {
        } else if (c.startsWith(QStringLiteral("..."))) {
            parts.push_back({GroupClose, {}});
            parts.push_back({Conn, connector(c.mid(3).remove(u')'))});
        } else if (const qsizetype dots = c.indexOf(QStringLiteral("...")); dots > 0) {
            parts.push_back({Conn, connector(c.left(dots).remove(u'('))});
            parts.push_back({GroupOpen, {}});
        } else {
            parts.push_back({Conn, connector(c)});
        }
    }
    // A row that gave no expression leaves no connector hanging: none at the
    // start or end, after "(" or before ")", nor two in a row; no empty group.
    for (bool changed = true; changed;) {
        // Starts over after each removal, since the neighbours have changed; it ends because every
        // round shortens the list. With A AND (nothing) OR B the AND goes, being followed by
        // another connector, and A OR B remains.
        changed = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Beyond either end a bracket is assumed, so a connector at the start or end falls
            // under the same rule as one beside a real bracket. The size check below keeps an
            // opening bracket in last place from being erased together with a partner that does
            // not exist.
            const Kind before = i == 0 ? GroupOpen : parts[i - 1].first;
            const Kind after = i + 1 == parts.size() ? GroupClose : parts[i + 1].first;
            const Kind k = parts[i].first;
            if ((k == Conn && (before == GroupOpen || before == Conn || after == GroupClose || after == Conn)) ||
                (k == GroupOpen && after == GroupClose && i + 1 < parts.size())) {
                parts.erase(parts.begin() + qsizetype(i), parts.begin() + qsizetype(i) + (k == GroupOpen ? 2 : 1));
                changed = true;
                break;
            }
        }
    }
    if (std::none_of(parts.begin(), parts.end(), [](const auto& p) { return p.first == Expr; }))
        return false;
    // Brackets balanced: a ")" without its "(" is dropped, a group left open is closed.
    int depth = 0;
    for (std::size_t i = 0; i < parts.size();) {
        if (parts[i].first == GroupOpen)
            ++depth;
        // The decrement serves every closing bracket. When the depth was already 0 there is
        // nothing to close, so the count is put back to 0 and the bracket erased; the index stays,
        // as the next part has moved into its place.
        if (parts[i].first == GroupClose && depth-- == 0) {
            depth = 0;
            parts.erase(parts.begin() + qsizetype(i));
            continue;
        }
        ++i;
    }
    for (; depth > 0; --depth)
        parts.push_back({GroupClose, {}});
    QString text = QStringLiteral("(");
    for (const auto& [kind, piece] : parts) {
        text = files::clip(text);
        switch (kind) {
        case Expr: text += u' ' + piece; break;
        case Conn: text += u' ' + piece; break;
        case GroupOpen: text += QStringLiteral(" ("); break;
        case GroupClose: text += QStringLiteral(" )"); break;
        }
    }
    text = files::clip(text) + u')';
    SqlFilterStr = rendered(text, nullptr);
    // Rendered from the same marked text as SqlFilterStr, so the two differ only in how they write
    // the values.
    if (UseSql)
        SqlParamStr = rendered(text, &SqlParams);
    // The clipboard needs a running GUI application; qGuiApp is null without one.
    if (CopyToCb && qGuiApp)
        QGuiApplication::clipboard()->setText(SqlFilterStr);
    return true;
}

}  // namespace util
