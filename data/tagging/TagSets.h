#pragma once

// Named tag sets: a set keeps a copy of a table's tags under a number of its
// own (-1, -2, ...; never a live table's number), for the tag user and a
// source that names what the set belongs to. These are the data side of the
// tag-set window: it lists, adds, renames, deletes and picks sets with them.

#include "platform/files/Types.h"
#include "platform/files/View.h"

#include <string>
#include <string_view>
#include <vector>

namespace data {

class Context;

struct TagSetRow {
    files::Int16 TBL = 0;
    files::Date Date;
    files::Int32 COUNT = 0;
    std::string Description;
};

// The tag user's sets of a source, newest first, then by description.
std::vector<TagSetRow> tagSets(Context& ctx, std::string_view source);
// The same sets as records (TagSet_), in the same order, for the window that lists them.
std::vector<files::Row> tagSetRecords(Context& ctx, std::string_view source);

// The set with this number, into ctx.TS_; false when there is none.
bool fetchTagSet(Context& ctx, files::Int16 number);

// A new set of today, numbered one below the lowest number in use; its
// number, or 0 when it could not be added. The set stays in ctx.TS_.
files::Int16 insertTagSet(Context& ctx, std::string_view source, std::string_view description);

bool changeTagSet(Context& ctx, files::Int16 number, std::string_view description);

// The set and its tags, in one transaction: all of it goes or nothing.
bool deleteTagSet(Context& ctx, files::Int16 number);

// Saving replaces the set's tags with a copy of the table's live tags and
// keeps their count; loading replaces the table's live tags with the set's.
// Each is one transaction.
bool saveTagSet(Context& ctx, files::Int16 number, files::Int32 table);
bool loadTagSet(Context& ctx, files::Int16 number, files::Int32 table);

} // namespace data
