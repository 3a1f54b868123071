#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class World;
}

// The ways back for books the database finds damaged, offered before the
// program opens them: a backup restored through the restore every archive
// goes through, or the salvage copy. Neither changes the books unless it
// succeeds; both keep the damaged file beside them.
namespace maintenance {

// The archives of the working folder's eoy/, newest first.
QStringList archivesNewestFirst(const platform::World& world);

struct WayBack {
    bool done = false;
    QString text; // what the operator is told
    QString caption;
};
WayBack restoreDamaged(const platform::World& world, const QString& archive);
WayBack fixDamaged(const platform::World& world);

} // namespace maintenance
