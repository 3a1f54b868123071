#include "tables/invoices/InvoiceClose.h"

#include "data/tagging/Tagging.h"
#include "platform/files/Posting.h"
#include "shared/rules/InvoiceSave.h"

namespace tables {

bool cancelInvoiceDraft(data::Context& ctx, std::int64_t id)
{
    files::FileManager& invoices = ctx.Access.Invoice;
    // Nobody is there to be told: what fails stays for the next round.
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    p.writes(invoices);
    if (!p.begin())
        return false;
    if (invoices.tryReget(id) != files::Level::Benign) {
        const bool gone = invoices.status() == files::Status::RecordNotFound;
        p.refuse();
        p.end();
        return gone;
    }
    if (ctx.INV._draft) { // else saved after all: nothing to undo
        // The form's cancel, through the invoice's one inverse.
        rules::InvoiceEdit opened;
        opened.insert = true;
        if (p.check(rules::InvoiceSave(ctx).cancel(opened)) && invoices.cancelAutoInc() != files::Level::Benign)
            p.fail(invoices);
    }
    const files::PostResult r = p.end();
    return p.ok() && bool(r);
}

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
