#pragma once

#include "platform/files/Connection.h"
#include "platform/files/FileManager.h"

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace platform {
class World;
}

namespace data {

class Context;

// The running programs that share the data folder. Each registers, advances
// its beat while it runs and leaves at its end. Another station is live while
// its beat is seen to move; its clock is never compared with ours.
class Stations {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // A station whose beat did not move for this long is dead.
    static constexpr std::chrono::seconds Silence{20};

    explicit Stations(files::Connection& conn, Clock clock = {});

    // Registers this station; its number (never given again) or 0 on failure.
    std::int64_t join(const QString& name);
    void beat();
    void leave();
    std::int64_t self() const { return self_; }

    // Reads every other station's beat and notes when it last moved, and
    // notes the drafts of stations not registered at all (one that could not
    // register, or left the table): their beat never moves.
    void observe();
    struct Other {
        std::int64_t id;
        QString name;
        bool live; // not yet known counts as live
    };
    std::vector<Other> others();
    // The live stations other than this one, by name: exclusive work needs none.
    QStringList liveOthers();
    // Stations seen dead, unregistered ones with drafts included: their
    // drafts can be undone, then they are removed.
    std::vector<std::int64_t> dead();
    void forget(std::int64_t id);

private:
    struct Seen {
        std::int64_t beat;
        std::chrono::steady_clock::time_point since;
        bool moved;
    };
    files::Connection& conn_;
    Clock clock_;
    std::int64_t self_ = 0;
    std::map<std::int64_t, Seen> seen_;
    // Stations with drafts that are not in the table, and since when we know.
    std::map<std::int64_t, std::chrono::steady_clock::time_point> unregistered_;
};

// Undoes the drafts a dead station left: each form registers the routine that
// cancels its own kind of draft (stock or payments it posted included), by
// table label. A draft whose routine is not registered stays hidden and kept.
// The routine runs on a context that acts for the dead station, so it reads
// that station's drafts and the records of its draft documents as their form did.
using DraftCanceller = std::function<bool(Context& ctx, std::int64_t id)>;
void registerDraftCanceller(const QString& table, DraftCanceller f);
// The canceller of a draft that posted nothing: the reserved record goes.
template <class R> bool dropDraft(files::Connection& conn, std::int64_t id)
{
    R r;
    files::FileManager f(conn, R::table(), r);
    if (f.tryOpen() != files::Level::Benign)
        return false;
    r._id = id;
    const bool gone = f.tryDeleteRecord() == files::Level::Benign || f.status() == files::Status::RecordNotFound;
    f.close();
    return gone;
}
// Hands the drafts of the station to their routines; true when none is left.
bool undoDrafts(platform::World& world, std::int64_t station);
// Undoes the drafts of every station seen dead; those left clean are forgotten.
void undoDeadStations(Stations& stations, platform::World& world);

} // namespace data
