#include "tables/invoices/InvoiceClose.h"

#include "data/tagging/Tagging.h"

namespace tables {

void closeInvoiceForm(data::Context& ctx, errors::ErrorManager& errors, const ClosePlan& plan)
{
    data::Globals& g = data::GLO();
    if (plan.completed)
        g.InvoiceNo = ctx.INV.InvoiceNo;
    if (plan.openDrawer) {
        const QString port = ctx.SET.CASHPORT.qstr().trimmed();
        const QString message = drawerMessage(writeToPort(ctx, drawerControl(ctx.SET), port), port);
        if (!message.isEmpty())
            errors.show(message, QString());
    }
    if (plan.tagCustomer)
        data::SETTAGPOS_(ctx, data::CustomerTags, ctx.CUS.CustomerNo.qstr().trimmed().toStdString());
    if (plan.tagInvoice)
        data::SETTAG_(ctx, data::InvoiceTags, ctx.INV.InvoiceNo);
    startDocuments(plan, errors, NoEmailAddressText);
    g.NewInvoice = 0;
    ctx.INV.CustomerNo.clear();
    g.CustomerName.clear();
    g.TestData = 0;
}

} // namespace tables
