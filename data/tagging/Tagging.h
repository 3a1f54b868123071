#pragma once

// Tags mark records of a numbered table as chosen, so that what a list tagged
// can be printed, mailed or processed later, on any thread or station.
// TagFile_ holds tags by record number, TagFilePos_ by text key. Every tag is
// stored under the tag user (0 for everyone, so all share one set of tags per
// table).
//
// The tables are numbered by data::TagTable (TagTables.h).
//
// A table of 0 (or one a table number cannot hold), a record number of 0 or a
// blank position does nothing: nothing is read or written, the result is 0 or
// empty. The routines work on the context's TF_ or TP_ buffer.

#include "data/tagging/CriticalSection.h"
#include "data/tagging/TagTables.h"
#include "platform/files/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace data {

class Context;

// Tags one record; 1 when the tag is new, 0 when it existed (its value is
// replaced) or nothing was done. A numeric value is stored right-justified in
// ten characters, so walks visit whole numbers in numeric order.
files::UInt8 SETTAG_(Context& ctx, files::Int32 table, files::Int32 record, std::string_view value = {});
files::UInt8 SETTAGPOS_(Context& ctx, files::Int32 table, std::string_view position, std::string_view value = {});

// Removes the record's tag when there is one.
void CLRTAG_(Context& ctx, files::Int32 table, files::Int32 record);
void CLRTAGPOS_(Context& ctx, files::Int32 table, std::string_view position);

// Tags an untagged record, untags a tagged one.
void RVSTAG_(Context& ctx, files::Int32 table, files::Int32 record, std::string_view value = {});
void RVSTAGPOS_(Context& ctx, files::Int32 table, std::string_view position, std::string_view value = {});

// 1 when tagged; the tag then stays in the buffer, so its value can be read.
files::UInt8 GETTAG_(Context& ctx, files::Int32 table, files::Int32 record);
files::UInt8 GETTAGPOS_(Context& ctx, files::Int32 table, std::string_view position);

// Whether each record is tagged, read in one statement (the rows a list
// shows); a read that fails is reported and leaves them all untagged.
std::vector<bool> taggedAmong(Context& ctx, files::Int32 table, const std::vector<files::Int32>& records);
std::vector<bool> taggedAmongPos(Context& ctx, files::Int32 table, const std::vector<std::string>& positions);

// The table's tag count. The context remembers the count of the table it
// counted or changed last, and is not told of other contexts' changes.
files::Int32 CNTTAG_(Context& ctx, files::Int32 table);
files::Int32 CNTTAGPOS_(Context& ctx, files::Int32 table);

// Removes every tag of the table, in one statement: it changes all or
// nothing, so the bulk flag adds nothing and is kept for the callers.
void NEWTAG_(Context& ctx, files::Int32 table, files::UInt8 bulk = 0);
void NEWTAGPOS_(Context& ctx, files::Int32 table, files::UInt8 bulk = 0);

// Walks in value order (ties in the order the tags were made): first or last,
// then next or previous until 0 or empty text. The caller opens the tag file
// (through ctx.Relate) before the walk and closes it after; without that the
// walk yields nothing. Only walking on the same file of the same context
// moves the walk; clearing the tag just returned does not disturb it.
files::Int32 FSTTAG_(Context& ctx, files::Int32 table);
files::Int32 NXTTAG_(Context& ctx, files::Int32 table);
files::Int32 LSTTAG_(Context& ctx, files::Int32 table);
files::Int32 PRVTAG_(Context& ctx, files::Int32 table);
std::string FSTTAGPOS_(Context& ctx, files::Int32 table);
std::string NXTTAGPOS_(Context& ctx, files::Int32 table);
std::string LSTTAGPOS_(Context& ctx, files::Int32 table);
std::string PRVTAGPOS_(Context& ctx, files::Int32 table);
// Every tagged position of the table in walk order, trailing blanks removed;
// the file is held open for the walk.
std::vector<std::string> tagPositions(Context& ctx, files::Int32 table);

// A bulk run: every begin is followed by one end on the same context; runs
// nest. The outermost run of either file is one transaction, so other
// contexts see the run's tags only when it ends, and a failed write in it
// undoes the whole run. The end answers false when the run was undone.
// A run holds the database's write lock: never yield or await inside one.
void STREAMTAG_(Context& ctx);
bool FLUSHTAG_(Context& ctx);
void STREAMTAGPOS_(Context& ctx);
bool FLUSHTAGPOS_(Context& ctx);

// Replaces the tag user; nothing in the system calls it.
void USRTAG_(files::Int32 user);

// The context's tagging state goes with it: the context calls this as it
// ends, which also undoes a bulk run it left open.
void tagThreadEnded(Context& ctx);

} // namespace data

namespace ST {

// The tag user every tag routine stores and looks for tags under.
files::Int32 GETTAGUSR();

// The module's start (makes the lock) and end (empties the in-memory tag
// lists under the lock, then disposes of it).
void InitTagging();
void KillTagging();

// The module's lock; null after its end.
CriticalSection* TagSync();

} // namespace ST
