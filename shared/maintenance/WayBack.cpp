#include "shared/maintenance/WayBack.h"

#include "platform/errors/Message.h"
#include "platform/files/Connection.h"
#include "platform/world/World.h"
#include "shared/archive/Archive.h"
#include "shared/maintenance/Maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace maintenance {

namespace {

const char* const Companions[] = {"-journal", "-wal"};

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

QStringList archivesNewestFirst(const platform::World& world)
{
    QDir eoy(QDir(world.workingFolder()).filePath(QStringLiteral("eoy")));
    QFileInfoList found = eoy.entryInfoList({QStringLiteral("*.zip"), QStringLiteral("*.ZIP")}, QDir::Files);
    std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        if (a.lastModified() != b.lastModified())
            return a.lastModified() > b.lastModified();
        return a.fileName() > b.fileName();
    });
    QStringList out;
    for (const QFileInfo& f : found)
        out << f.absoluteFilePath();
    return out;
}

WayBack restoreDamaged(const platform::World& world, const QString& archive)
{
    WayBack w;
    files::Connection conn(world);
    const QString live = conn.path(files::Store::Data);
    auto failed = [&](const QString& why) {
        w.text = QStringLiteral("Error: %1").arg(why);
        w.caption = QString();
        return w;
    };
    // The damaged books are kept as they are, whatever the restore does.
    const QString kept = keptName(live);
    if (!copyFile(live, kept))
        return failed(QStringLiteral("%1 could not be copied to %2.").arg(live, kept));
    for (const char* c : Companions)
        if (QFileInfo::exists(live + c))
            copyFile(live + c, kept + c);
    // A file that cannot be read as a database at all cannot take the restored
    // pages: it starts empty, and goes back as it was if the restore fails.
    bool emptied = false;
    if (!conn.handle(files::Store::Data)) {
        conn.close();
        emptied = QFile::resize(live, 0);
        for (const char* c : Companions)
            QFile::remove(live + c);
        if (!emptied || !conn.handle(files::Store::Data)) {
            const QString why = QString::fromStdString(conn.lastError());
            conn.close();
            if (copyFile(kept, live))
                QFile::remove(kept);
            return failed(why);
        }
    }
    QString why;
    const archive::Restored r = archive::restore(conn, archive, true, &why);
    conn.close();
    if (r != archive::Restored::Done) {
        // Nothing changed, or the damaged books are back as they were: no second copy is needed.
        if (!emptied || copyFile(kept, live))
            QFile::remove(kept);
        return failed(why);
    }
    w.done = true;
    w.text = QStringLiteral("Your Data Files are Restored!|The damaged file is kept as %1.").arg(kept);
    w.caption = errors::caption::ExcuseMe;
    return w;
}

WayBack fixDamaged(const platform::World& world)
{
    files::Connection conn(world);
    const Repair r = repair(conn);
    const RepairReport told = report(r);
    return {r.outcome == Repair::Outcome::Done, told.text, told.caption};
}

} // namespace maintenance
