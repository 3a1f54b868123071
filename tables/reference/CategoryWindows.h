#pragma once

#include <QString>
#include <QStringList>

namespace runtime {
class Runtime;
}

namespace tables {

// The kinds of category, as stored.
const QStringList& categoryKinds();
// The kind a caller hands the small category form: one of the kinds, else empty.
QString categoryKindOf(const QString& handed);

// Brw:Category, Upd:Category, Upd:SubCategory and Upd:SmlCategory.
void registerCategoryWindows(runtime::Runtime& rt);

} // namespace tables
