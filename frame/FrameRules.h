#pragma once

// The frame's rules that need no window: the title, the status texts and the
// start-up check of the company setup.

#include "data/dictionary/Settings.h"

#include <QString>

#include <cstdint>

namespace frame {

inline const QString TitlePrefix = QStringLiteral("Corvanta vs3.2 - ");

// The company part of the title: the company name, else the contact's first and last name.
QString titleText(const data::SetUp& set);
// The setup still needs filling in: company name, last and first name all blank.
bool setupIncomplete(const data::SetUp& set);
// Status zone 3: "Wednesday, December 16, 2026".
QString dayAndDate(std::int32_t today);
// Status zone 4: the time of day, 24-hour outside the United States tax system.
QString timeOfDay(std::int32_t time, bool unitedStates);
bool unitedStatesTax(const data::SetUp& set);

} // namespace frame
