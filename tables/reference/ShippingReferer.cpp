/*
 * Opens the browse lists for shipping methods and for referers, and the form that edits one
 * referer. A list procedure fills a config with its table, key, columns, rights and the names of
 * its form and report, then hands it to the shared list frame, which builds the window. Lists and
 * forms are tied together by procedure name, not by a direct call, so the form name a list gives
 * has to match a registered one. The two lists share one set of action names and rights.
 */
#include "tables/reference/ShippingReferer.h"

#include "data/DraftCancellers.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/window/Form.h"
#include "shared/lists/ListFrame.h"

namespace {
// Delete goes with the Change right; bit 3 has no action of its own.
enum Right { AddRight = 1, ChangeRight = 2, PrintRight = 4 };
// The bit numbers paired with names here must stay the ones put in each config below, or a right
// would be granted under one name and checked under another.
const QString Actions = accesskit::actionList(
    {{accesskit::AccessBit, "Access"}, {AddRight, "Add"}, {ChangeRight, "Change"}, {PrintRight, "Print"}});
} // namespace

namespace Brw {

QWidget* ShippingMethod(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:ShippingMethod");
    c.actions = Actions;
    c.caption = QStringLiteral("Shipping Methods...");
    c.helpPage = QStringLiteral("idh_brwshipping.htm");
    c.table = &data::Shipping::table();
    c.tabs = {{QString(), &data::Shipping::ShippingMethod_Key.get(), QStringLiteral("Search for Method:")}};
    c.columns = {{QStringLiteral("Shipping Method"), QStringLiteral("SHIPPINGMETHOD"), QStringLiteral("@s20"), 20}};
    // Delete follows the Change right: there is no Delete right in this list.
    c.insertBit = AddRight;
    c.changeBit = ChangeRight;
    c.deleteBit = ChangeRight;
    c.printBit = PrintRight;
    c.form = QStringLiteral("Upd:ShippingMethod");
    c.report = QStringLiteral("Prn:ShippingMethodListing");
    return lists::ListFrame::open(ctx, std::move(c));
}

QWidget* Referer(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:Referer");
    c.actions = Actions;
    c.caption = QStringLiteral("Referers...");
    c.helpPage = QStringLiteral("idh_brwreferers.htm");
    c.table = &data::Referer::table();
    c.tabs = {{QString(), &data::Referer::ShortNamer_Key.get(), QStringLiteral("Search for Name:")}};
    // The referer form takes at most five characters (@s5) for the short name, so a width of 6 is
    // enough although the picture allows 20.
    c.columns = {{QStringLiteral("Name"), QStringLiteral("SHORTNAME"), QStringLiteral("@s20"), 6},
                 {QStringLiteral("Full Name"), QStringLiteral("FULLNAME"), QStringLiteral("@s20"), 30}};
    c.insertBit = AddRight;
    c.changeBit = ChangeRight;
    c.deleteBit = ChangeRight;
    c.printBit = PrintRight;
    // Reaches Upd::Referer below through its registered name; change the two strings together.
    c.form = QStringLiteral("Upd:Referer");
    c.report = QStringLiteral("Prn:RefererListing");
    return lists::ListFrame::open(ctx, std::move(c));
}

} // namespace Brw

namespace Upd {

QWidget* Referer(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:Referer");
    c.insertTitle = QStringLiteral("Add New Referer...");
    c.changeTitle = QStringLiteral("Change Referer Information...");
    c.cancelText = QStringLiteral("Close");
    c.cancelTip = QStringLiteral("Close and Return...");
    c.setUp = &ctx.Access.SetUp;
    // Saved through the relations, so a new short name reaches the invoices.
    auto* form = new window::Form(ctx, ctx.Access.Referer, &ctx.Relate.Referer, *data::Library::get().errors(), c);
    // A blank short name is outside the list's key: the referer would be saved out of sight.
    form->build({{},
                 {},
                 {{{}, {}, window::Kind::Text, "REF:SHORTNAME", "Name:", "@s5", {}, window::flag::Required},
                  {{}, {}, window::Kind::Text, "REF:FULLNAME", "Full Name:", "@s30"}}});
    // No opening step is passed along, since this form is fully built by now.
    return window::started(form);
}

} // namespace Upd

namespace tables {

void registerReferenceWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:ShippingMethod", Brw::ShippingMethod);
    rt.registerProcedure("Brw:Referer", Brw::Referer);
    rt.registerProcedure("Upd:Referer", Upd::Referer);
    // Registered by record type alone: no undo work beyond that is given for a referer.
    data::registerDroppedDrafts<data::Referer>();
}

} // namespace tables
