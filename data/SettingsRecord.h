#pragma once

#include "data/Context.h"

namespace data {

// Record 1 of a settings file (SetUp, SetRep) into the context's buffer; the
// file is opened for the read only, quietly: a caller that needs the file
// open reports its own error. False, with the buffer clear, when it is not
// stored or the file cannot be opened.
bool readSettingsRecord(files::FileManager& file);
inline bool readSetUp(Context& ctx)
{
    return readSettingsRecord(ctx.Access.SetUp);
}
inline bool readSetRep(Context& ctx)
{
    return readSettingsRecord(ctx.Access.SetRep);
}

} // namespace data
