/*
 * Claims the data folder for one station by closing this program's other windows and then passing
 * the claim to an ExclusiveWork object. That object works under the library's station
 * registration, or under one made here when the library has none. A failed take() leaves its
 * reason in refusal_, and the hold ends with release() or the destructor.
 */
#include "shared/archive/FolderHold.h"

#include "data/Library.h"
#include "platform/errors/ErrorManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Window.h"
#include "platform/world/World.h"

#include <QSysInfo>

namespace archive {

FolderHold::Watch& FolderHold::watch()
{
    return platform::World::current().part<Watch>();
}

FolderHold::FolderHold(files::Connection& conn, QWidget* self, const QString& holder) : self_(self)
{
    data::Library& lib = data::Library::get();
    // Must be filled before work_ is made, because stations() hands out own_ when the library has
    // no registration.
    if (!lib.stations())
        own_.emplace(conn, watch().clock);
    work_ = std::make_unique<data::ExclusiveWork>(conn, stations(),
                                                  QStringLiteral("%1 on %2").arg(holder, QSysInfo::machineHostName()),
                                                  watch().clock, watch().wait);
    beat_.setInterval(std::chrono::seconds(2));
    // The timer is only prepared here; it fires every two seconds once keepBeating() starts it.
    QObject::connect(&beat_, &QTimer::timeout, &beat_, [this] { work_->beat(); });
}

FolderHold::~FolderHold()
{
    release();
}

bool FolderHold::take()
{
    // A second take() while held succeeds at once, without closing windows or claiming again.
    if (work_->held())
        return true;
    refusal_.clear();
    if (!window::closeOtherWindows(self_)) {
        refusal_ = QStringLiteral("The other windows of this program could not all be closed.");
        return false;
    }
    // Watching the other stations can take a while.
    runtime::WaitCursor busy;
    switch (work_->claim()) {
    case data::ExclusiveWork::Outcome::Taken:
        return true;
    case data::ExclusiveWork::Outcome::Refused:
        refusal_ = work_->refusal();
        return false;
    case data::ExclusiveWork::Outcome::Failed:
        refusal_ = work_->error();
        return false;
    }
    return false;
}

bool FolderHold::takeOrShow()
{
    if (take())
        return true;
    data::Library::get().errors()->show(refusal_, errors::caption::ExcuseMe);
    return false;
}

bool FolderHold::held() const
{
    return work_->held();
}

void FolderHold::beat()
{
    work_->beat();
}

void FolderHold::keepBeating()
{
    beat_.start();
}

void FolderHold::release()
{
    // The timer stops first, so no beat can follow the release.
    beat_.stop();
    work_->release();
}

data::Stations& FolderHold::stations()
{
    data::Library& lib = data::Library::get();
    return lib.stations() ? *lib.stations() : *own_;
}

} // namespace archive
