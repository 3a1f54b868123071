#pragma once

// The tables program's windows on a world of a benchmark's own: started as
// the program starts them, taken down while the application still lives.

#include "data/Library.h"
#include "platform/access/Session.h"
#include "platform/errors/ErrorManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "shared/Procedures.h"
#include "tables/Procedures.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace bench {

// Its procedures by name and a fresh sign-on; `quiet` answers its messages.
inline void startTables(platform::World& world, errors::Presenter& quiet)
{
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.errors().setPresenter(&quiet);
    ROUTINES::INIT(&rt.errors(), nullptr);
    data::useDataContexts(world);
    routines::registerProcedures(rt);
    tables::registerProcedures(rt);
    accesskit::Session::instance().reset();
}

// The windows closed, then the benchmark's fixture (when there is one) gone.
template <class Fixture> void endTables(std::unique_ptr<Fixture>& fixture)
{
    if (!fixture)
        return;
    runtime::Runtime::get().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runtime::Runtime::get().errors().setPresenter(nullptr);
    fixture.reset();
}

} // namespace bench
