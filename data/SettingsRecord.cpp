/*
 * Reads a settings file's record 1 through the first component of its first key, and closes the
 * file again whether or not the record was found.
 */
#include "data/SettingsRecord.h"

namespace data {

bool readSettingsRecord(files::FileManager& file)
{
    const files::TableDesc& t = file.table();
    t.clear(file.buffer());
    if (t.keys().empty() || t.keys().front().components.empty() || file.tryOpen() != files::Level::Benign)
        return false;
    const files::KeyDesc& key = t.keys().front();
    t.fieldAt(key.components.front().field).set(file.buffer(), files::Value(std::int64_t(1)));
    const bool found = file.tryFetch(key) == files::Level::Benign;
    // A failed fetch would otherwise leave the 1 set above in the key field.
    if (!found)
        t.clear(file.buffer());
    file.close();
    return found;
}

} // namespace data
