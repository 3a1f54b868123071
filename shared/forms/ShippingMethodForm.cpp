#include "shared/forms/ShippingMethodForm.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/FileDrop.h"
#include "platform/window/Form.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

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

namespace routines {

namespace {
runtime::Task offer(QPointer<QWidget> window, data::Context& ctx, window::FileDrop* list, QString typed,
                    std::function<void()> done)
{
    ctx.GlobalRequest = platform::InsertRecord;
    // The form opens blank; the typed name is offered in it.
    QTimer::singleShot(0, window, [&ctx, typed] {
        if (auto* form = qobject_cast<QWidget*>(ctx.window.data()))
            if (auto* e = form->findChild<QLineEdit*>("SHIPPINGMETHOD"); e && e->text().isEmpty())
                e->setText(typed.left(e->maxLength()));
    });
    const int answer = co_await runtime::call(QStringLiteral("Upd:ShippingMethod"), ctx);
    if (!window)
        co_return;
    list->reload();
    list->setValue(answer == platform::RequestCompleted ? ctx.SHI.SHIPPINGMETHOD.qstr() : typed);
    if (done)
        done();
}
} // namespace

void offerShippingMethod(QWidget* window, data::Context& ctx, window::FileDrop* list, const QString& typed,
                         std::function<void()> done)
{
    offer(QPointer<QWidget>(window), ctx, list, typed, std::move(done));
}

} // namespace routines
