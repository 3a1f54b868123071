/*
 * Shows the standard message boxes, builds filter text from a low and a high bound, and enables
 * controls by whether a value is filled in. The boxes go through the error manager, and those that
 * ask a question turn the pressed button into text for the caller. The filter builder first
 * settles which bounds count, then writes a match, a range or an equality, and trims the joining
 * AND last. Both enabling functions share one test for blank or zero and enable a control before
 * giving it the focus.
 */
#include "util/routines/GenUtil.h"

#include "util/routines/StringClass.h"

#include "platform/errors/ErrorManager.h"
#include "platform/expr/Values.h"
#include "platform/world/World.h"

#include <QDir>
#include <QFileInfo>

namespace util {

namespace {

// A text that is already one literal passes unchanged; quoting it again would make its quotes part
// of the value compared.
QString stringBound(const QString& s)
{
    return expr::literalValue(s) ? s : expr::literal(s);
}

// A number goes in trimmed and unquoted; a text such as abc falls back to a quoted literal, so it
// stays one value in the filter.
QString numberBound(const QString& s)
{
    bool ok = false;
    s.trimmed().toDouble(&ok);
    return ok ? s.trimmed() : stringBound(s);
}

} // namespace

void vsGenUtilClass::MsgInfo(const QString& text, const QString& caption)
{
    errors_.show(text, caption, errors::Icon::Information, errors::Ok, errors::Ok);
}

void vsGenUtilClass::MsgError(const QString& text, const QString& caption)
{
    errors_.show(text, caption, errors::Icon::Exclamation, errors::Ok, errors::Ok);
}

QString vsGenUtilClass::MsgWarn(const QString& text, const QString& caption)
{
    // Cancel is the default button, and an answer other than OK is reported as Cancel.
    const unsigned a = errors_.show(text, caption, errors::Icon::Question, errors::Ok | errors::Cancel, errors::Cancel);
    return a == errors::Ok ? QStringLiteral("1") : QStringLiteral("64");
}

QString vsGenUtilClass::MsgYN(const QString& text, const QString& caption)
{
    const unsigned a = errors_.show(text, caption, errors::Icon::Question, errors::Yes | errors::No, errors::No);
    return a == errors::Yes ? QStringLiteral("2") : QStringLiteral("4");
}

QString vsGenUtilClass::Msg(const QString& text, const QString& caption, int kind)
{
    switch (kind) {
    case 0:
        MsgInfo(text, caption);
        return {};
    case 1:
        return MsgYN(text, caption);
    case 3:
        MsgError(text, caption);
        return QStringLiteral("Cancel");
    case 5:
        return MsgWarn(text, caption);
    // Other kinds return the error manager's own button number as text, not one of the codes of
    // the cases above.
    default:
        return QString::number(errors_.show(text, caption, errors::Icon::None, errors::Ok, errors::Ok));
    }
}

void vsGenUtilClass::MsgDebug(const QString& text, const QString& lastError)
{
    const QString folder = platform::World::current().workingFolder();
    // Only the file's presence counts, and it is looked up on each call, so adding or deleting it
    // takes effect while the program runs.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("DEBUG.INI"))))
        return;
    errors_.show(text + QStringLiteral("\r\nError:  ") + lastError, QStringLiteral("Debug"), errors::Icon::Information,
                 errors::Ok, errors::Ok);
}

void vsGenUtilClass::AddToFilter(QString& filter, const QString& fieldText, const QString& lowText,
                                 const QString& highText, const QString& type)
{
    const QString kind = type.trimmed().toUpper();
    const bool isString = kind.isEmpty() || kind == QLatin1String("STRING") || kind == QLatin1String("UPPER");
    const bool upper = kind == QLatin1String("UPPER");
    const QString field = files::clip(fieldText);
    QString low = files::clip(lowText);
    QString high = files::clip(highText);
    // A quoted empty string is made truly empty, because the tests further down take only an empty
    // text as no bound.
    if (low == QLatin1String("''"))
        low.clear();
    if (high == QLatin1String("''"))
        high.clear();

    auto append = [&](const QString& condition) { filter = files::clip(filter) + condition; };
    bool matched = false;
    if (isString) {
        // The high bound may carry a marker instead of a value: low is then the pattern to match,
        // and the marker stays out of the condition.
        const QString marker = high.toUpper();
        if (!low.isEmpty() && marker == QLatin1String("'<<WILDCARDS>'")) {
            append(QStringLiteral(" AND MATCH(") + field + QLatin1Char(',') + stringBound(low) + QLatin1Char(',') +
                   (upper ? QStringLiteral("17") : QStringLiteral("1")) + QLatin1Char(')'));
            matched = true;
        } else if (!low.isEmpty() && marker == QLatin1String("'<<SOUNDEX>'")) {
            append(QStringLiteral(" AND MATCH(") + field + QLatin1Char(',') + stringBound(low) + QStringLiteral(",3)"));
            matched = true;
        }
    } else {
        auto zero = [](const QString& b) {
            bool ok = false;
            return b.trimmed().toDouble(&ok) == 0 && ok;
        };
        // A lone zero is an open end: 0 and 10 give only <=10, 5 and 0 give only >=5. Two zeros
        // are both kept, so 0 and 0 ask for field=0. An empty text is not a zero, so 0 beside an
        // empty bound leaves no condition.
        const bool lowZero = zero(low);
        const bool highZero = zero(high);
        if (lowZero && !highZero)
            low.clear();
        else if (highZero && !lowZero)
            high.clear();
    }
    if (!matched) {
        // For UPPER the value is upper-cased like the field; otherwise a bound in lower case could
        // not equal the field's text.
        auto bound = [&](const QString& b) {
            const QString v = isString ? stringBound(b) : numberBound(b);
            return upper ? v.toUpper() : v;
        };
        const QString subject = upper ? QStringLiteral("UPPER(") + field + QLatin1Char(')') : field;
        // Two empty bounds take this branch as well and add nothing. For a field NAME and an empty
        // filter, 'A' and 'C' end as NAME>='A' AND NAME<='C', while 'A' twice ends as NAME='A'.
        if (low != high || low.isEmpty()) {
            if (!low.isEmpty())
                append(QStringLiteral(" AND ") + subject + QStringLiteral(">=") + bound(low));
            if (!high.isEmpty())
                append(QStringLiteral(" AND ") + subject + QStringLiteral("<=") + bound(high));
        } else {
            append(QStringLiteral(" AND ") + subject + QLatin1Char('=') + bound(low));
        }
    }
    // Each condition was added with AND in front, so a filter that came in empty now starts with
    // one too many; one that held text keeps its joining AND.
    while (!filter.isEmpty() && filter.front() == QLatin1Char(' '))
        filter.remove(0, 1);
    if (filter.startsWith(QLatin1String("AND ")))
        filter.remove(0, 4);
    if (filter.endsWith(QLatin1String(" AND")))
        filter.chop(4);
}

bool vsGenUtilClass::blankOrZero(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return true;
        // Text is judged by its number: "0.00" counts as zero, while "abc" is no number and counts
        // as filled.
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d == 0;
    }
    case QMetaType::Bool:
        return !v.toBool();
    default:
        // A type without a conversion to double yields 0 here and so counts as blank.
        return v.toDouble() == 0;
    }
}

void vsGenUtilClass::ReliesRange(const QVariant& value, const WindowControls& controls, int first, int last,
                                 int accepted, bool leftByTab)
{
    // With first 12 and last 10 the range is 10 to 12, and Tab out of control 9 moves the focus to
    // 10. Numbers that have no control are passed over.
    const int from = std::min(first, last);
    const int to = std::max(first, last);
    const bool on = !blankOrZero(value);
    for (int feq = from; feq <= to; ++feq)
        if (QWidget* c = controls.control(feq))
            c->setEnabled(on);
    if (on && leftByTab && accepted == from - 1)
        if (QWidget* c = controls.control(from))
            c->setFocus(Qt::TabFocusReason);
}

// The control must not be null, as both branches use it unchecked.
void vsGenUtilClass::Relies(const QVariant& value, QVariant& target, QWidget* control, const QString& defaultValue,
                            bool leftByTab)
{
    if (!blankOrZero(value)) {
        // The default fills only a blank or zero target; a value already entered stays.
        if (blankOrZero(target) && !defaultValue.trimmed().isEmpty())
            target = defaultValue;
        // Comes before the focus call, since Qt gives no focus to a disabled widget.
        control->setEnabled(true);
        if (leftByTab)
            control->setFocus(Qt::TabFocusReason);
    } else {
        control->setEnabled(false);
        // Drops the value but keeps the target's type, so a number becomes 0 and a text becomes
        // empty.
        target = QVariant(target.metaType());
    }
}

} // namespace util
