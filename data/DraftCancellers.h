#pragma once

#include "data/Context.h"
#include "data/Stations.h"
#include "platform/files/Posting.h"

#include <functional>

namespace data {

// The drafts of a form whose save posts everything it books: undone by dropping the reserved record.
template <class R> void registerDroppedDrafts()
{
    registerDraftCanceller(QString::fromStdString(R::table().label()),
                           [](Context& ctx, std::int64_t id) { return dropDraft<R>(ctx.connection(), id); });
}

// Whether the table's drafts have their routine.
bool hasDraftCanceller(const QString& table);

// What every draft canceller does around its own undoing: record `id` of
// the file read inside one posting that reports nothing (nobody is there to
// be told), nothing undone when it was saved after all, `undo` when it is
// still a draft. `names` names the posting's files (else it writes `f`
// alone). True when nothing of the draft is left, false when it must wait
// for another round.
bool cancelDraftRecord(Context& ctx, files::FileManager& f, std::int64_t id,
                       const std::function<files::PostResult()>& undo,
                       const std::function<void(files::Posting&)>& names = nullptr);

} // namespace data
