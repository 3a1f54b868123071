#pragma once

#include "data/Context.h"
#include "data/Stations.h"

namespace data {

// The drafts of a form whose save posts everything it books: undone by dropping the reserved record.
template <class R> void registerDroppedDrafts()
{
    registerDraftCanceller(QString::fromStdString(R::table().label()),
                           [](Context& ctx, std::int64_t id) { return dropDraft<R>(ctx.connection(), id); });
}

// Whether the table's drafts have their routine.
bool hasDraftCanceller(const QString& table);

} // namespace data
