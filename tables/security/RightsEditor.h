#pragma once

#include "data/Context.h"
#include "platform/access/Session.h"
#include "tables/security/Rights.h"

#include <QWidget>

namespace lists {
class ListFrame;
}

namespace runtime {
class Runtime;
}

namespace tables::security {

// How the lists and the program show the same rights editor: a list on the
// list frame whose cells switch each operator's and group's rights on one
// window name, stored all at once by OK.
struct EditorStyle {
    QString procedure; // the name the error manager reports under
    int columns = 12;  // right columns shown after the name (bits 0 to columns - 1)
    bool helpFirst = true;
    QString okText, okTip, cancelText, cancelTip, helpTip;
};
EditorStyle listStyle();
EditorStyle programStyle();

// Null when the signed-on operator is no supervisor (the kit's message was shown).
lists::ListFrame* openRightsEditor(data::Context& ctx, const EditorStyle& style, accesskit::Handle h,
                                   const QString& key, const QString& actions);

} // namespace tables::security

namespace Win {
// The lists' rights editor: parameters "handle", "key" and "actions".
QWidget* MySetAccess1(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace tables {
// Makes the rights editor known to the runtime by its name.
void registerSecurityProcedures(runtime::Runtime& rt);
} // namespace tables
