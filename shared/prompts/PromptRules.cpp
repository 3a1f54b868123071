/*
 * Turns the typed text of the date and label prompts into values, or into a message and the entry
 * to go back to. Only datePicture reads a global; the rest work on their arguments alone. For
 * dates, dayRole and datePicture settle the role and picture that readDays is then given. For
 * labels, labelKind chooses title and preset, and its copiesAsked tells readLabels whether to look
 * at the copies at all.
 */
#include "shared/prompts/PromptRules.h"

#include "data/Globals.h"
#include "platform/picture/Picture.h"

namespace prompts {

QString datePicture()
{
    const QString name = data::GLO().DateName.qstr().trimmed();
    const auto p = picture::Picture::cached(name);
    // A blank or broken setting must not turn the entries into plain numbers.
    if (name.isEmpty() || !p || p->kind() != picture::Picture::Kind::Date)
        return QStringLiteral("@d2");
    return name;
}

DayRole dayRole(QStringView selectString)
{
    // The match is exact apart from blanks at the ends: " MonthandYear " asks for one date,
    // "monthandyear" for a range.
    return selectString.trimmed() == u"MonthandYear" ? DayRole::SingleDate : DayRole::Range;
}

DayAnswer readDays(DayRole role, const QString& picture, const QString& startText, const QString& endText)
{
    DayAnswer a;
    const auto read = [&](const QString& text) -> std::optional<std::int32_t> {
        const auto v = picture::deformat(picture, text);
        if (!v)
            return std::nullopt;
        return std::int32_t(*v);
    };
    // Both dates are read before any check, so an answer with a problem still carries every date
    // that could be read. Cancel in AskforDay relies on this.
    a.start = read(startText);
    // The end entry is hidden for a single date, so its text is not read and cannot cause a
    // refusal.
    a.end = role == DayRole::SingleDate ? std::optional<std::int32_t>(0) : read(endText);
    // Text that is not a date would otherwise read as "no date" and widen the range.
    if (!a.start) {
        a.problem = QStringLiteral("The date %1 is not a valid date.").arg(startText.trimmed());
        a.focus = Focus::Start;
    } else if (!a.end) {
        a.problem = QStringLiteral("The date %1 is not a valid date.").arg(endText.trimmed());
        a.focus = Focus::End;
    } else if (role == DayRole::SingleDate) {
        if (*a.start == 0) {
            a.problem = QStringLiteral("You must enter a Date.");
            a.focus = Focus::Start;
        }
    } else if (*a.end == 0 || *a.start > *a.end) {
        // A blank start is accepted: 0 is not above a later end, which leaves the range open at
        // its beginning. Equal dates pass as a range of one day.
        a.problem = QStringLiteral("You must enter a valid Ending Date.");
        a.focus = Focus::End;
    }
    return a;
}

LabelKind labelKind(int testData, const data::SetRep* setRep)
{
    LabelKind k;
    // Even without a record the result holds a value, 0, which takes the place of GLO:NoCopies; a
    // case that sets no preset shows GLO:NoCopies instead.
    const auto preset = [&](std::int32_t data::SetRep::*field) {
        return std::optional<std::int32_t>(setRep ? setRep->*field : 0);
    };
    switch (testData) {
    case 1:
        k.title = QStringLiteral("Starting Cutomer Address Label Position...");
        k.preset = preset(&data::SetRep::CUSTOMERLABELCOPIES);
        break;
    case 2:
        k.title = QStringLiteral("Starting Inventory Label Position...");
        k.preset = preset(&data::SetRep::INVENTORYLABELCOPIES);
        k.onHandOffered = true;
        break;
    case 3:
        k.title = QStringLiteral("Starting Company Address Label Position...");
        k.preset = preset(&data::SetRep::USERLABELCOPIES);
        break;
    case 4:
        k.title = QStringLiteral("Starting Vendor Address Label Position...");
        k.preset = preset(&data::SetRep::VENDORLABELCOPIES);
        break;
    case 8:
        k.title = QStringLiteral("Starting Check Position...");
        k.copiesAsked = false;
        break;
    default:
        k.title = QStringLiteral("Starting Label Position...");
        break;
    }
    return k;
}

LabelAnswer readLabels(const QString& rowText, const QString& copiesText, bool copiesAsked, bool onHand)
{
    LabelAnswer a;
    // toInt gives 0 for blank or non-numeric text, so the row never raises a problem here.
    a.row = rowText.trimmed().toInt();
    if (!copiesAsked)
        return a;
    // Decided before the copies text is looked at, so whatever was left in that entry cannot be
    // refused.
    if (onHand) {
        a.copies = 0;
        return a;
    }
    const QString t = copiesText.trimmed();
    bool ok = true;
    // Blank counts as 0 and leaves ok true, since toInt would report an empty text as a failure.
    const int n = t.isEmpty() ? 0 : t.toInt(&ok);
    // Refused rather than cut to a byte: 300 must not quietly print 44.
    if (!ok || n < 0 || n > MaxCopies) {
        // The copies stay unset on this path, so an answer that was refused can still be stored
        // without changing GLO:NoCopies.
        a.problem = QStringLiteral("The # of Copies per Label must be a number from 0 to %1.").arg(MaxCopies);
        a.focus = Focus::Copies;
        return a;
    }
    a.copies = std::uint8_t(n);
    return a;
}

} // namespace prompts
