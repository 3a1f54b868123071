#pragma once

// Work on all tags of one tag user and table at once; only the tagging
// sources include this. Each takes the tag file's table description (both
// files' first key begins with user and table).

#include "platform/files/RelationManager.h"

#include <optional>
#include <string>
#include <vector>

namespace data::tagging {

// Opens a file (or a file with its relations) and closes it again, however
// the routine leaves; the managers count opens, so a caller's own open stays.
template <class M> class Opened {
public:
    explicit Opened(M& m) : m_(m), ok_(m.open() == files::Level::Benign) {}
    ~Opened()
    {
        if (ok_)
            m_.close();
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    bool ok() const { return ok_; }

private:
    M& m_;
    bool ok_;
};

// A table number the tag files can hold; none for 0 and for one they cannot
// (cutting it would land on another table's tags).
std::optional<files::Int16> tagTable(files::Int32 table);

files::Status countGroup(files::Connection& conn, const files::TableDesc& t, files::Int32 usr, files::Int16 tbl,
                         files::Int32& count);
// Which of `keys` (the third component of the first key) the group holds, in
// one statement; `found` has them as stored.
files::Status keysInGroup(files::Connection& conn, const files::TableDesc& t, files::Int32 usr, files::Int16 tbl,
                          const std::vector<files::Value>& keys, std::vector<files::Value>& found);
// One statement: all of the group goes, or none of it. `why` says what failed.
files::Status deleteGroup(files::Connection& conn, const files::TableDesc& t, files::Int32 usr, files::Int16 tbl,
                          std::string& why);
// Adds a copy of every tag of one group to another, through the file's
// manager and buffer; `copied` counts them.
files::Status copyGroup(files::FileManager& fm, files::Int32 fromUsr, files::Int16 fromTbl, files::Int32 toUsr,
                        files::Int16 toTbl, files::Int32& copied);

} // namespace data::tagging
