#include "tables/reference/CategoryWindows.h"

#include "data/DraftCancellers.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/ChildList.h"
#include "platform/window/Form.h"
#include "platform/window/Rows.h"
#include "shared/lists/ListFrame.h"


using namespace window::rows;

namespace {

enum Right { AddRight = 1, ChangeRight = 2, PrintRight = 4 };
const QString Vendor = QStringLiteral("VENDOR");
const QString NameField = QStringLiteral("CAT:CATEGORYNAME");
const QString KindField = QStringLiteral("CAT:PreCategoryFull");

window::Control categoryName()
{
    return entry(QStringLiteral("Category Name:"), NameField, QStringLiteral("@s20"), window::flag::Required);
}

// The sub-categories of the category as typed, with the sub-category form behind their buttons.
window::Control subCategories(data::Context& ctx)
{
    auto c = std::make_shared<window::ChildrenConfig>();
    c->file = &ctx.Access.SCategory;
    c->key = &data::SCategory::SubCategory_Key.get();
    c->columns = {{QStringLiteral("Sub Category"), QStringLiteral("SUBCATEGORY"), QStringLiteral("@s20"), 20}};
    c->locator = QStringLiteral("Search for Sub Category:");
    c->form = QStringLiteral("Upd:SubCategory");
    c->actions = {{QStringLiteral("&Add"), QStringLiteral("SUBINSERT"), QStringLiteral("Add a SubCategory..."),
                   platform::InsertRecord},
                  {QStringLiteral("&Change"), QStringLiteral("SUBCHANGE"), QStringLiteral("Change Highlighted Item..."),
                   platform::ChangeRecord},
                  {QStringLiteral("&Delete"), QStringLiteral("SUBDELETE"), QStringLiteral("Delete Highlighted Item..."),
                   platform::DeleteRecord}};
    c->range = [&ctx] { return std::vector<files::Value>{files::Value(ctx.CAT.CATEGORYNAME.str())}; };
    window::Control row{{}, {}, window::Kind::Children, {}, {}, {}, QStringLiteral("SUBCATEGORIES")};
    row.children = std::move(c);
    return row;
}

// Vendor categories have no sub-categories.
window::ControlStates categoryStates(const data::Category& cat)
{
    const bool vendor = cat.PreCategoryFull.qstr().trimmed() == Vendor;
    return {{QStringLiteral("SUBCATEGORIES"), !vendor}};
}

class CategoryForm : public window::Form {
public:
    CategoryForm(data::Context& ctx, Config c)
        : Form(ctx, ctx.Access.Category, &ctx.Relate.Category, *data::Library::get().errors(), std::move(c)), cat_(ctx)
    {
        build({{},
               {},
               {choice(QStringLiteral("Group:"), KindField, {"CHECKBOOK", "INVENTORY", "VENDOR"}), categoryName(),
                subCategories(ctx)}});
    }

    bool begin()
    {
        if (!Form::begin())
            return false;
        apply(categoryStates(cat_.CAT));
        return true;
    }

protected:
    void changedControl(const QString&) override { apply(categoryStates(cat_.CAT)); }

private:
    data::Context& cat_;
};

// A sub-category belongs to the category its caller shows.
class SubCategoryForm : public window::Form {
public:
    SubCategoryForm(data::Context& ctx, Config c)
        : Form(ctx, ctx.Access.SCategory, &ctx.Relate.SCategory, *data::Library::get().errors(), std::move(c)),
          ctx_(ctx)
    {
        build({{},
               {},
               {window::rows::entry(QStringLiteral("Sub Category Name:"), QStringLiteral("SCA:SUBCATEGORY"), QStringLiteral("@s20"),
                      window::flag::Required)}});
    }

protected:
    void priming() override { ctx_.SCA.CATEGORY = ctx_.CAT.CATEGORYNAME.qstr().trimmed().toStdString(); }

private:
    data::Context& ctx_;
};

window::Form::Config formConfig(const QString& procedure, const QString& insertTitle, const QString& cancel,
                                const QString& help = {})
{
    window::Form::Config c;
    c.procedure = procedure;
    c.insertTitle = insertTitle;
    c.changeTitle = QStringLiteral("Change Category...");
    c.cancelText = cancel;
    c.cancelTip = QStringLiteral("Close and Return...");
    c.helpPage = help.isEmpty() ? QStringLiteral("idh_%1.htm").arg(procedure.toLower().remove(QLatin1Char(':'))) : help;
    return c;
}

} // namespace

namespace tables {

const QStringList& categoryKinds()
{
    static const QStringList kinds{"INVENTORY", "CHECKBOOK", "VENDOR", "BUSINESS EXPENSE"};
    return kinds;
}

QString categoryKindOf(const QString& handed)
{
    const QString k = handed.trimmed();
    return categoryKinds().contains(k) ? k : QString();
}

} // namespace tables

namespace Brw {

QWidget* Category(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:Category");
    c.actions = accesskit::actionList(
        {{accesskit::AccessBit, "Access"}, {AddRight, "Add"}, {ChangeRight, "Change"}, {PrintRight, "Print"}});
    c.caption = QStringLiteral("Categories...");
    c.helpPage = QStringLiteral("idh_brwcategories.htm");
    c.table = &data::Category::table();
    c.tabs = {{QString(), &data::Category::PreCategoryFull_Key.get(), QStringLiteral("Search for Category:")}};
    c.columns = {{QStringLiteral("Type"), QStringLiteral("PreCategoryFull"), QStringLiteral("@s20"), 20},
                 {QStringLiteral("Category Name"), QStringLiteral("CATEGORYNAME"), QStringLiteral("@s20"), 20}};
    // Delete follows the Change right.
    c.insertBit = AddRight;
    c.changeBit = ChangeRight;
    c.deleteBit = ChangeRight;
    c.printBit = PrintRight;
    c.form = QStringLiteral("Upd:Category");
    c.report = QStringLiteral("Prn:CategoryListing");
    return lists::ListFrame::open(ctx, std::move(c));
}

} // namespace Brw

namespace Upd {

QWidget* Category(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    window::Form::Config c = formConfig(QStringLiteral("Upd:Category"), QStringLiteral("Add Category..."),
                                        QStringLiteral("&Close"), QStringLiteral("idh_updcategories.htm"));
    c.batchInsert = true;
    auto* form = new CategoryForm(ctx, std::move(c));
    return window::started(form, [form] { return form->begin(); });
}

QWidget* SubCategory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    window::Form::Config c =
        formConfig(QStringLiteral("Upd:SubCategory"), QStringLiteral("Add SubCategory..."), QStringLiteral("Close"));
    c.changeTitle = QStringLiteral("Change SubCategory...");
    return window::started(new SubCategoryForm(ctx, std::move(c)));
}

// The kind comes from the caller ("kind", else GLO:Category); a caller that
// hands none leaves the operator to choose it, so no category is saved without one.
QWidget* SmlCategory(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    QString kind = tables::categoryKindOf(p.value(QStringLiteral("kind")).toString());
    if (kind.isEmpty())
        kind = tables::categoryKindOf(data::GLO().Category.qstr());
    window::Form::Config c =
        formConfig(QStringLiteral("Upd:SmlCategory"), QStringLiteral("Add New Category..."), QStringLiteral("Close"));
    auto* form = new window::Form(ctx, ctx.Access.Category, &ctx.Relate.Category, *data::Library::get().errors(), c);
    form->build({{},
                 {},
                 {choice(QStringLiteral("Group:"), KindField, tables::categoryKinds(), window::flag::Required),
                  categoryName()}});
    return window::started(form, [form, &ctx, kind] {
        if (!form->begin())
            return false;
        if (!kind.isEmpty()) {
            ctx.CAT.PreCategoryFull = kind.toStdString();
            form->loadEntries();
            form->apply({{QStringLiteral("PRECATEGORYFULL"), {}, false}});
        }
        return true;
    });
}

} // namespace Upd

namespace tables {

void registerCategoryWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:Category", Brw::Category);
    rt.registerProcedure("Upd:Category", Upd::Category);
    rt.registerProcedure("Upd:SubCategory", Upd::SubCategory);
    rt.registerProcedure("Upd:SmlCategory", Upd::SmlCategory);
    data::registerDroppedDrafts<data::Category>();
    data::registerDroppedDrafts<data::SCategory>();
}

} // namespace tables
