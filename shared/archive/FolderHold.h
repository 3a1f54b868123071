#pragma once

#include "data/Exclusive.h"
#include "data/Stations.h"

#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class QWidget;

namespace files {
class Connection;
}

namespace archive {

// The data folder held by this station for work that needs it to itself (the
// restore, the year-end close-out, the file maintenance and repair): this
// program's other windows are closed first, then the folder is claimed under
// the program's own registration. It is refused while another station lives;
// the refusal names it.
class FolderHold {
public:
    // How the claims watch the other stations; tests pass time of their own.
    // Empty: the clock and a sleep.
    struct Watch {
        data::Stations::Clock clock;
        data::ExclusiveWork::Wait wait;
    };
    static Watch& watch();

    // `self` is the caller's window, kept open; `holder` names the work.
    FolderHold(files::Connection& conn, QWidget* self, const QString& holder);
    ~FolderHold(); // releases
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    // True when held; otherwise refusal() says why (for callers that go on).
    bool take();
    // take(), with the refusal shown to the operator when not held.
    bool takeOrShow();
    bool held() const;
    const QString& refusal() const { return refusal_; }

    // Keeps the mark's beat moving: once now, or by a timer while the work
    // goes on over many events (until release).
    void beat();
    void keepBeating();
    void release();

    // The registration the hold is claimed under (the program's, or its own
    // when the program has none).
    data::Stations& stations();

private:
    QWidget* self_;
    std::optional<data::Stations> own_;
    std::unique_ptr<data::ExclusiveWork> work_;
    QString refusal_;
    QTimer beat_;
};

} // namespace archive
