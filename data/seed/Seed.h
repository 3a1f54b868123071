#pragma once

#include "platform/files/Types.h"

#include <QString>

namespace platform {
class World;
}

namespace data {

// The first run on a data folder: makes the folder, creates every shared table
// that is missing, adds the records the program cannot start without (company
// setup, report settings, shipping methods, running totals) where they are
// missing, and removes the station's stale scratch database. Nothing that
// exists is overwritten, so a second run changes nothing.
//
// Returns Ok when all of it was done. Otherwise *error (when given) says what
// failed, one line per failure: a table that cannot be created stops the run,
// a record that cannot be added does not stop the others.
files::Status createAndSeed(platform::World& world, QString* error = nullptr);

} // namespace data
