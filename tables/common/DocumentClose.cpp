/*
 * Works out what a closing document form has to do, then does it. closeSituation gathers the
 * settings into a plain struct, closePlan turns that into a ClosePlan without touching globals or
 * windows, and closeDocumentForm carries the plan out: number, drawer, tags, then documents.
 * Documents are started by registered name, so one that is not registered costs only a status
 * note. The started procedures take no parameters from the plan; the number and the e-mail request
 * reach them through the shared globals, which must therefore be set before the start.
 */
#include "tables/common/DocumentClose.h"

#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"

namespace tables {

CloseDocuments closeDocuments(const rules::DocumentKind& kind, bool tags)
{
    auto name = [](const char* procedure) { return procedure ? QString::fromLatin1(procedure) : QString(); };
    return {name(kind.receipt), name(kind.print), name(kind.printReversed), name(kind.email), tags};
}

CloseSituation closeSituation(bool completed, SaveMode mode, const data::SetUp& set, const data::SetRep& ser,
                              const data::Globals& glo)
{
    // The documents stay at the struct's invoice default here; a form of another kind replaces
    // them before calling closePlan.
    CloseSituation s;
    s.completed = completed;
    s.mode = mode;
    s.receiptPrinter = !ser.ReceiptPrinter.qstr().trimmed().isEmpty();
    s.cashDrawer = set.USECASHDRAWER != 0;
    s.makePdf = set.MakePDF != 0;
    s.emailAddress = !glo.CustomerEmailAddress.qstr().trimmed().isEmpty();
    s.reverseLogo = ser.ReverseLogo != 0;
    return s;
}

ClosePlan closePlan(const CloseSituation& s)
{
    ClosePlan p;
    if (!s.completed)
        return p;
    p.completed = true;
    const CloseDocuments& d = s.documents;
    const DocumentStart receipt{d.receipt};
    const DocumentStart printed{s.reverseLogo ? d.reversed : d.printed};
    // The drawer is tested first and returns early, so with a drawer but no receipt printer, Save
    // and Email start nothing.
    if (s.cashDrawer) {
        // A till sale: no tags and no e-mail.
        p.openDrawer = true;
        if (s.receiptPrinter)
            p.starts.push_back(receipt);
        else if (s.mode == SaveMode::Print)
            p.starts.push_back(printed);
        return p;
    }
    // A receipt printer overrides the save mode: even Email yields just the receipt, with no tags
    // and no missing-address message.
    if (s.receiptPrinter) {
        p.starts.push_back(receipt);
        return p;
    }
    p.tagCustomer = p.tagInvoice = d.tags;
    switch (s.mode) {
    case SaveMode::Save:
        break;
    case SaveMode::Print:
        p.starts.push_back(printed);
        break;
    case SaveMode::Email:
        // For example, Email with an address, MakePDF and ReverseLogo set starts the reversed
        // document with sendEmail true; without MakePDF it starts the e-mail procedure instead.
        if (!s.emailAddress)
            p.noEmailAddress = true;
        else if (s.makePdf)
            p.starts.push_back({printed.procedure, true});
        else
            p.starts.push_back({d.email});
        break;
    }
    return p;
}

QString drawerControl(const data::SetUp& set)
{
    return QStringLiteral("<%1,%2,%3>")
        .arg(set.ESCCASH1.qstr().trimmed(), set.ESCCASH2.qstr().trimmed(), set.ESCCASH3.qstr().trimmed());
}

QString drawerMessage(int result, const QString& port)
{
    switch (result) {
    case 1:
        return QStringLiteral("Error Opening") + port;
    case 2:
        return QStringLiteral("Error Writing to ") + port;
    case 3:
        return QStringLiteral("Error Closing ") + port;
    // Empty text tells closeDocumentForm to show nothing.
    default:
        return {};
    }
}

int writeToPort(platform::ThreadContext& ctx, const QString& control, const QString& port)
{
    const runtime::WindowFactory* routine = runtime::Runtime::get().factory(WriteToPortRoutine);
    if (!routine)
        return 1;
    // GlobalResponse keeps the form's answer for its caller.
    const int response = ctx.GlobalResponse;
    // Preset to failure, so a routine that never sets a result counts as a port that did not open.
    ctx.GlobalResponse = 1;
    delete (*routine)(ctx, {{QStringLiteral("control"), control}, {QStringLiteral("port"), port}});
    const int result = ctx.GlobalResponse;
    ctx.GlobalResponse = response;
    return result;
}

bool startRegistered(const QString& procedure, const platform::Parameters& p)
{
    runtime::Runtime& rt = runtime::Runtime::get();
    if (rt.hasProcedure(procedure)) {
        rt.start(procedure, p);
        return true;
    }
    rt.statusNote(QStringLiteral("%1 is not available yet.").arg(procedure));
    return false;
}

void startDocumentMail(bool makePdf, const QString& document, const QString& mailWindow)
{
    if (!makePdf) {
        startRegistered(mailWindow);
        return;
    }
    // Set only when the document can start; otherwise the flag would linger and turn a later print
    // into an e-mail.
    if (runtime::Runtime::get().hasProcedure(document))
        data::GLO().SendEmail = 1;
    startRegistered(document);
}

void startDocuments(const ClosePlan& plan, errors::ErrorManager& errors, const QString& noEmailText)
{
    if (plan.noEmailAddress)
        errors.show(noEmailText, errors::caption::ExcuseMe);
    for (const DocumentStart& d : plan.starts) {
        if (d.sendEmail && runtime::Runtime::get().hasProcedure(d.procedure))
            data::GLO().SendEmail = 1;
        startRegistered(d.procedure);
    }
}

void closeDocumentForm(data::Context& ctx, errors::ErrorManager& errors, const rules::DocumentKind& kind,
                       files::Int32 number, const ClosePlan& plan, const QString& noEmailText)
{
    data::Globals& g = data::GLO();
    // A plan that is not completed leaves the previous number in the global.
    if (plan.completed)
        g.*kind.numberGlobal = number;
    if (plan.openDrawer) {
        const QString port = ctx.SET.CASHPORT.qstr().trimmed();
        const QString message = drawerMessage(writeToPort(ctx, drawerControl(ctx.SET), port), port);
        if (!message.isEmpty())
            errors.show(message, QString());
    }
    if (plan.tagCustomer)
        data::SETTAGPOS_(ctx, data::CustomerTags, ctx.CUS.CustomerNo.qstr().trimmed().toStdString());
    if (plan.tagInvoice)
        data::SETTAG_(ctx, kind.tags, number);
    startDocuments(plan, errors, noEmailText);
    // Cleared for every plan, completed or not, so a cancelled new document does not leave the
    // flag set.
    g.*kind.newGlobal = 0;
}

} // namespace tables
