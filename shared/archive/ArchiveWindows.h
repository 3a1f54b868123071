#pragma once

#include "data/Exclusive.h"

#include <QString>
#include <QTimer>

#include <memory>

class QWidget;

namespace data {
class Context;
}
namespace runtime {
class Runtime;
}

namespace archive {

// The backup and restore windows under their procedure names.
void registerArchiveWindows(runtime::Runtime& rt);

// This program's other windows close before work that needs the data folder
// to itself; false when one of them stayed open.
bool closeOtherWindows(QWidget* self);

// The data folder taken by this station for work that needs it alone (the
// restore, the year-end close-out), under the program's own registration. It
// is refused while another station lives; the refusal names it.
class FolderHold {
public:
    FolderHold(data::Context& ctx, const QString& holder);
    ~FolderHold();
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    // Takes the folder, or shows why not; false when not taken.
    bool take();
    // Keeps the mark's beat moving while the work goes on over many events.
    void keepBeating();
    void release();

    // How the other stations are watched while the folder is claimed (tests
    // pass time of their own); empty: the clock and a sleep.
    static void setWatch(data::ExclusiveWork::Wait wait, data::Stations::Clock clock);

private:
    std::unique_ptr<data::Stations> own_;
    std::unique_ptr<data::ExclusiveWork> work_;
    QTimer beat_;
};

} // namespace archive
