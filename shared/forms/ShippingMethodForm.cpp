#include "shared/forms/ShippingMethodForm.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/runtime/Runtime.h"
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
    // A blank name is outside the key the lists and choices read: it would be saved out of sight.
    form->build({{}, {}, {{{}, {}, window::Kind::Text, "SHI:SHIPPINGMETHOD", "Shipping Method:", "@s20", {}, window::flag::Required}}});
    return window::started(form);
}

} // namespace Upd
