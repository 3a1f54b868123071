/*
 * Turns the setup record and the day and time numbers into the texts of the title and status bar,
 * and answers two questions about the setup.
 */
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
    // Day numbers divisible by 7 are Sundays: 7 gives index 0, 10 gives 3, Wednesday. today must
    // not be negative.
    return QString::fromLatin1(names[today % 7]) + QStringLiteral(", ") + picture::format(u"@d4", double(today));
}

QString timeOfDay(std::int32_t time, bool unitedStates)
{
    return picture::format(unitedStates ? u"@t6" : u"@t4", double(time));
}

bool unitedStatesTax(const data::SetUp& set)
{
    return fillin::taxSystem(set.DisplayTaxType) == fillin::TaxSystem::UnitedStates;
}

} // namespace frame
