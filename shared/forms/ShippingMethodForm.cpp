#include "shared/forms/ShippingMethodForm.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "shared/prompts/Prompts.h"
#include "shared/tagsets/TagSetWindow.h"

namespace Upd {

QWidget* ShippingMethod(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:ShippingMethod");
    c.insertTitle = QStringLiteral("Record will be Added");
    c.changeTitle = QStringLiteral("Record will be Changed");
    auto* form = new window::Form(ctx, ctx.Access.Shipping, &ctx.Relate.Shipping, *data::Library::get().errors(), c);
    form->addEntry(QStringLiteral("Shipping Method:"), QStringLiteral("SHIPPINGMETHOD"), QStringLiteral("@s20"));
    if (!form->begin()) {
        delete form;
        return nullptr;
    }
    ctx.Access.SetUp.open();
    ctx.SET.RECORDNO = 1;
    if (ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == files::Level::Benign && ctx.SET.COLOR != 0) {
        QPalette p = form->palette();
        p.setColor(QPalette::Window, window::colourFromNumber(ctx.SET.COLOR));
        form->setPalette(p);
        form->setAutoFillBackground(true);
    }
    ctx.Access.SetUp.close();
    return form;
}

} // namespace Upd

namespace routines {

void registerProcedures(runtime::Runtime& rt)
{
    rt.registerProcedure("Upd:ShippingMethod", Upd::ShippingMethod);
}

} // namespace routines
