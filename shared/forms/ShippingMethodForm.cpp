#include "shared/forms/ShippingMethodForm.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/window/Form.h"

namespace Upd {

QWidget* ShippingMethod(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:ShippingMethod");
    c.insertTitle = QStringLiteral("Record will be Added");
    c.changeTitle = QStringLiteral("Record will be Changed");
    c.historyKey = QKeySequence(Qt::CTRL | Qt::Key_Apostrophe);
    c.setUp = &ctx.Access.SetUp;
    auto* form = new window::Form(ctx, ctx.Access.Shipping, &ctx.Relate.Shipping, *data::Library::get().errors(), c);
    form->addEntry(QStringLiteral("Shipping Method:"), QStringLiteral("SHIPPINGMETHOD"), QStringLiteral("@s20"));
    // A blank name is outside the key the lists and choices read: it would be saved out of sight.
    form->require(QStringLiteral("SHIPPINGMETHOD"));
    if (!form->begin()) {
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace Upd
