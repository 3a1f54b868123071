#include "frame/FrameRules.h"

#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "shared/routine/Routine.h"

namespace frame {

QString titleText(const data::SetUp& set)
{
    if (!set.COMPANYNAME.empty())
        return set.COMPANYNAME.qstr();
    return set.FIRSTNAME.qstr() + u' ' + set.LASTNAME.qstr();
}

bool setupIncomplete(const data::SetUp& set)
{
    return set.COMPANYNAME.empty() && set.LASTNAME.empty() && set.FIRSTNAME.empty();
}

QString dayAndDate(std::int32_t today)
{
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return QString::fromLatin1(names[today % 7]) + QStringLiteral(", ") + picture::format(u"@d4", double(today));
}

QString timeOfDay(std::int32_t time, bool unitedStates)
{
    return picture::format(unitedStates ? u"@t6" : u"@t4", double(time));
}

bool unitedStatesTax(const data::SetUp& set)
{
    return routine::taxSystem(set.DisplayTaxType) == routine::TaxSystem::UnitedStates;
}

bool rebillDue(std::string_view cycle, std::int32_t d, std::int32_t t)
{
    if (d <= 0)
        return false;
    std::int32_t due = 0;
    if (cycle == "Daily")
        due = d + 1;
    else if (cycle == "1 Week")
        due = d + 7;
    else if (cycle == "2 Weeks")
        due = d + 14;
    else if (cycle == "3 Weeks")
        due = d + 21;
    else if (cycle == "Monthly")
        due = picture::addMonths(d, 1);
    else if (cycle == "Quarterly")
        due = picture::addMonths(d, 3);
    else if (cycle == "Semi-Annual")
        due = picture::addMonths(d, 6);
    else if (cycle == "Annual")
        due = picture::addYears(d, 1);
    else if (cycle == "Bi-Annual")
        due = picture::addYears(d, 2);
    return due > 0 && t >= due;
}

} // namespace frame
