#pragma once

// In-memory tag lists, shared by every thread of the process and held only
// while the program runs: per table, texts (POSM, up to 1024 characters) or
// record numbers (PTRM) in ascending order without duplicates, each list with
// a walk of its own. They know no tag user. Every routine holds the tagging
// module's lock. A table of 0, a blank text or a record number of 0 does
// nothing and answers blank, 0 or false.
//
// A walk goes first (or last), then next (or previous) until blank or 0;
// after that it stays at the end until the next first or last. When the list
// changes under a walk, the walk goes on from where its current value stood,
// also when that value itself was removed.

#include "platform/files/Types.h"

#include <string>
#include <string_view>

namespace SETTAG {
// 1 when the value was added, 0 when it was there already.
files::UInt8 POSM(files::Int32 table, std::string_view value);
files::UInt8 PTRM(files::Int32 table, files::Int32 value);
} // namespace SETTAG

namespace CLRTAG {
void POSM(files::Int32 table, std::string_view value);
void PTRM(files::Int32 table, files::Int32 value);
} // namespace CLRTAG

namespace RVSTAG {
void POSM(files::Int32 table, std::string_view value);
void PTRM(files::Int32 table, files::Int32 value);
} // namespace RVSTAG

namespace GETTAG {
files::UInt8 POSM(files::Int32 table, std::string_view value);
files::UInt8 PTRM(files::Int32 table, files::Int32 value);
} // namespace GETTAG

namespace CNTTAG {
files::Int32 POSM(files::Int32 table);
files::Int32 PTRM(files::Int32 table);
} // namespace CNTTAG

namespace NEWTAG {
void POSM(files::Int32 table);
void PTRM(files::Int32 table);
} // namespace NEWTAG

namespace FSTTAG {
std::string POSM(files::Int32 table);
files::Int32 PTRM(files::Int32 table);
} // namespace FSTTAG

namespace LSTTAG {
std::string POSM(files::Int32 table);
files::Int32 PTRM(files::Int32 table);
} // namespace LSTTAG

namespace NXTTAG {
std::string POSM(files::Int32 table);
files::Int32 PTRM(files::Int32 table);
} // namespace NXTTAG

namespace PRVTAG {
std::string POSM(files::Int32 table);
files::Int32 PTRM(files::Int32 table);
} // namespace PRVTAG

namespace SHUTDOWNTAG {
// Releases every list of the store.
void POSM();
void PTRM();
} // namespace SHUTDOWNTAG
