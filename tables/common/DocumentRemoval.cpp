/*
 * Puts the kind's question to the operator and, on Yes, runs the shared unpost rule as a void
 * dated by the context's world.
 */
#include "tables/common/DocumentRemoval.h"

#include "data/Library.h"
#include "platform/access/Access.h"
#include "data/rules/Unpost.h"
#include "tables/common/DocumentList.h"

namespace tables {

std::optional<bool> confirmAndVoid(data::Context& ctx, const DocumentListKind& kind, files::Int32 number)
{
    errors::ErrorManager& errors = *data::Library::get().errors();
    if (!errors.askYes(kind.voidQuestion, errors::caption::ExcuseMe, errors::No))
        return std::nullopt;
    // Reduced to a plain bool, so that an empty result can only mean the operator's No.
    return bool(rules::unpostStored(ctx, *kind.kind, number,
                                    rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = ctx.world().today()}));
}

} // namespace tables
