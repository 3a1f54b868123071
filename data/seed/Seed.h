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

struct SetUp;
struct SetRep;
class Context;

// The same defaults for the records of converted files, field by field: text
// fields only while blank, counts only while 0. The labor texts are reset and
// the wallpaper cleared only when `upgraded` (SetUp got its new layout in this
// run), so a second run keeps the firm's own.
void convertSetUp(SetUp& s, bool upgraded);
// Each caption set is filled only while its date caption is blank.
void convertSetRep(SetRep& s);

// The conversion's seeding steps, on the caller's files. Each returns Ok when
// all was done, else *error says what failed, a line a failure; a record that
// failed does not keep the others out.
// Record 1 of SetUp and of SetRep (added blank when missing), filled and written back.
files::Status convertSettings(Context& ctx, bool setUpUpgraded, QString* error = nullptr);
// The ten shipping methods, unless the file has method 1.
files::Status seedShippingMethods(Context& ctx, QString* error = nullptr);
// TotalInv emptied and its category records added anew, every figure 0.
files::Status freshTotals(Context& ctx, QString* error = nullptr);
// The station's scratch database and its journals removed; false (with why) when one stayed.
bool removeScratchDatabase(const platform::World& world, QString* error = nullptr);

} // namespace data
