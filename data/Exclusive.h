#pragma once

#include "data/Stations.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace data {

// Work that needs the data folder to itself (conversion, year-end close,
// restore, repair). The holder first puts a "folder taken" mark into the data
// folder, so that no station starts meanwhile, then watches the registered
// stations for a whole silence: while any other is live the work is refused,
// naming them, and the mark goes again. The mark carries a beat of its own
// and dies with it: a holder that ends without releasing it (killed) leaves a
// mark that the next start sees dead.
class ExclusiveWork {
public:
    using Wait = std::function<void(std::chrono::milliseconds)>;
    // `stations` is the holder's own registration (joined or not); `wait`
    // passes time while the others are watched (by default it sleeps).
    ExclusiveWork(files::Connection& conn, Stations& stations, QString holder, Stations::Clock clock = {},
                  Wait wait = {});
    ~ExclusiveWork(); // releases the mark
    ExclusiveWork(const ExclusiveWork&) = delete;
    ExclusiveWork& operator=(const ExclusiveWork&) = delete;

    enum class Outcome { Taken, Refused, Failed };
    // Takes the folder. Refused: others() names the live stations (or the
    // holder of a mark already there); Failed: error() says why.
    Outcome claim();
    bool held() const { return held_; }
    const QStringList& others() const { return others_; }
    const QString& error() const { return error_; }
    // The refusal as the operator reads it.
    QString refusal() const;

    // Moves the mark's beat; call it between steps of long work.
    void beat();
    void release();

    // The holder of a live mark on the folder ("" when it is free). A mark
    // whose holder is gone (same machine, process ended) or whose beat stood
    // still for a whole silence is removed. Watching a mark of another machine
    // takes up to that silence.
    static QString holder(files::Connection& conn, Stations::Clock clock = {}, Wait wait = {});
    // The message a station starting on a taken folder gives.
    static QString takenText(const QString& holder);

private:
    files::Connection& conn_;
    Stations& stations_;
    QString name_;
    Stations::Clock clock_;
    Wait wait_;
    bool held_ = false;
    QStringList others_;
    QString error_;
};

} // namespace data
