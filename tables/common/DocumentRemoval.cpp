#include "tables/common/DocumentRemoval.h"

#include "data/Library.h"
#include "platform/access/Access.h"
#include "shared/rules/NewRecords.h"
#include "tables/common/DocumentList.h"

namespace tables {

std::string signedOnOperator(data::Context& ctx)
{
    return rules::signedOnLogin(ctx).toStdString();
}

std::optional<bool> confirmAndVoid(data::Context& ctx, const DocumentListKind& kind)
{
    errors::ErrorManager& errors = *data::Library::get().errors();
    if (!errors.askYes(kind.voidQuestion, errors::caption::ExcuseMe, errors::No))
        return std::nullopt;
    return kind.voidDocument(ctx);
}

} // namespace tables
