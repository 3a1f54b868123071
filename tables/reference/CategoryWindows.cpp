/*
 * Provides the category list, the category form with its sub-categories, the sub-category form,
 * and a small form that adds a category of a given kind. The forms work together through the
 * thread's buffers: CategoryForm stores its entries in CAT and puts the chosen row in the
 * sub-category buffer, then calls Upd:SubCategory, which takes its parent's name from CAT. The
 * procedures find each other by registered name, so registerCategoryWindows has to run before they
 * are called.
 */
#include "tables/reference/CategoryWindows.h"

#include "data/DraftCancellers.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "platform/window/PagedList.h"
#include "platform/window/Rows.h"
#include "shared/lists/ListFrame.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace window::rows;

namespace {

// Delete has no number of its own, as the list gives it the Change right.
enum Right { AddRight = 1, ChangeRight = 2, PrintRight = 4 };
// Compared with the stored kind after trimming, so it has to match the text offered in the Group
// choices.
const QString Vendor = QStringLiteral("VENDOR");
const QString NameField = QStringLiteral("CAT:CATEGORYNAME");
const QString KindField = QStringLiteral("CAT:PreCategoryFull");

window::Control categoryName()
{
    return entry(QStringLiteral("Category Name:"), NameField, QStringLiteral("@s20"), window::flag::Required);
}

// The category with the list of its sub-categories, which vendor categories do not have.
class CategoryForm : public window::Form {
public:
    // Lays out the category's own entries first, then adds one box below them holding the
    // sub-category list and its three buttons.
    CategoryForm(data::Context& ctx, Config c)
        : Form(ctx, ctx.Access.Category, &ctx.Relate.Category, *data::Library::get().errors(), std::move(c)), cat_(ctx)
    {
        build({{},
               {},
               {choice(QStringLiteral("Group:"), KindField, {"CHECKBOOK", "INVENTORY", "VENDOR"}), categoryName()}});
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        subs_ = new window::PagedList(ctx.connection(), data::SCategory::table(),
                                      {{QStringLiteral("Sub Category"), QStringLiteral("SUBCATEGORY"),
                                        QStringLiteral("@s20"), 20}},
                                      box);
        subs_->setObjectName(QStringLiteral("SUBCATEGORIES"));
        // follow() narrows the list by category name alone, so this key has to begin with the
        // category.
        subs_->setKey(&data::SCategory::SubCategory_Key.get());
        subs_->setLocatorPrompt(QStringLiteral("Search for Sub Category:"));
        subs_->setRowsShown(6);
        column->addWidget(subs_);
        auto* row = new QHBoxLayout;
        for (const auto& [caption, name, tip, request] :
             {std::tuple{"&Add", "SUBINSERT", "Add a SubCategory...", platform::InsertRecord},
              std::tuple{"&Change", "SUBCHANGE", "Change Highlighted Item...", platform::ChangeRecord},
              std::tuple{"&Delete", "SUBDELETE", "Delete Highlighted Item...", platform::DeleteRecord}}) {
            auto* b = new QPushButton(QString::fromLatin1(caption), box);
            b->setObjectName(QString::fromLatin1(name));
            b->setToolTip(QString::fromLatin1(tip));
            // In a dialog Qt makes push buttons auto-default, and Enter in an entry field could
            // then press one of these.
            b->setAutoDefault(false);
            // A plain copy, since a structured binding cannot be captured by a lambda before
            // C++20.
            const int r = request;
            connect(b, &QPushButton::clicked, this, [this, r] { subCategory(r); });
            buttons_.push_back(b);
            row->addWidget(b);
        }
        row->addStretch();
        column->addLayout(row);
        entryLayout()->addRow(box);
        // Activating a row does the same as pressing Change.
        connect(subs_, &window::PagedList::activated, this, [this] { subCategory(platform::ChangeRecord); });
    }

    // The base has to begin first, because follow() depends on the category buffer and on whether
    // the form is view only.
    bool begin()
    {
        if (!Form::begin())
            return false;
        follow();
        return true;
    }

protected:
    // Follows on a change to whichever control, since both the name and the group affect the list.
    void changedControl(const QString&) override { follow(); }

private:
    // The list shows the sub-categories of the name as typed, and none for a vendor.
    void follow()
    {
        subs_->setRange({files::Value(cat_.CAT.CATEGORYNAME.str())});
        // The list and its buttons are judged apart: a view-only INVENTORY category keeps its list
        // enabled for browsing but has the buttons off, while VENDOR has both off.
        const bool open = cat_.CAT.PreCategoryFull.qstr().trimmed() != Vendor && !viewOnly();
        subs_->setEnabled(cat_.CAT.PreCategoryFull.qstr().trimmed() != Vendor);
        for (QPushButton* b : buttons_)
            b->setEnabled(open);
    }

    // Runs the sub-category form for an insert, change or delete and then brings the list up to
    // date.
    runtime::Task subCategory(int request)
    {
        // The busy flag keeps a second click from opening another form while one is awaited. The
        // entries are stored before the call because the sub-category form reads its parent's name
        // from the CAT buffer; if they cannot be stored, nothing opens.
        if (busy_ || viewOnly() || !storeEntries())
            co_return;
        files::FileManager& file = cat_.Access.SCategory;
        if (request != platform::InsertRecord) {
            const files::Record* r = subs_->current();
            if (!r)
                co_return;
            // Change and Delete work on the highlighted row, so it is copied into the file's
            // buffer for the called form. An insert needs no row.
            file.table().copy(file.buffer(), *r);
        }
        // Set only after the early exits, so leaving for want of a row does not block later
        // clicks.
        busy_ = true;
        cat_.GlobalRequest = request;
        // This form can be closed while the call is awaited; the members may be used again only
        // once the pointer shows it is still there.
        QPointer<CategoryForm> self(this);
        const int response = co_await runtime::call(QStringLiteral("Upd:SubCategory"), cat_);
        if (!self)
            co_return;
        busy_ = false;
        // Clears the answer left by the sub-category form so that it does not linger as this
        // form's own.
        cat_.GlobalResponse = 0;
        if (response == platform::RequestCompleted) {
            // A deleted record can no longer be shown, so the list is just read again. After an
            // insert or change the buffer holds the record to move to.
            if (request == platform::DeleteRecord)
                subs_->refresh();
            else
                subs_->showRecord(file.buffer());
        }
    }

    data::Context& cat_;
    window::PagedList* subs_ = nullptr;
    // The buttons belong to the box that parents them; these pointers only serve to enable and
    // disable them.
    std::vector<QPushButton*> buttons_;
    bool busy_ = false;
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
    // The parent's name is taken from the Category buffer without padding, so the caller must have
    // the wanted category there before this form opens.
    void priming() override { ctx_.SCA.CATEGORY = ctx_.CAT.CATEGORYNAME.qstr().trimmed().toStdString(); }

private:
    data::Context& ctx_;
};

// Without a help page one is made from the procedure's name: Upd:SubCategory becomes
// idh_updsubcategory.htm. The change title speaks of a category, so the sub-category window
// replaces it afterwards.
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

// Built once on first use, so the returned reference stays valid while the program runs. It holds
// BUSINESS EXPENSE as well, which CategoryForm does not offer.
const QStringList& categoryKinds()
{
    static const QStringList kinds{"INVENTORY", "CHECKBOOK", "VENDOR", "BUSINESS EXPENSE"};
    return kinds;
}

// Trims, then compares exactly and by case: INVENTORY with trailing blanks is accepted, while
// lower-case inventory gives an empty string, as an unknown kind does.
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
    // The lambda calls CategoryForm's own begin(), which also fills the sub-category list and sets
    // its buttons.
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
    // An unknown kind counts as none, so a misspelt parameter also falls back to the global value.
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
    // Works in a fixed order: the form begins, the kind goes into the buffer, and loadEntries then
    // brings it to the controls. The kind is captured by value because the lambda may run after
    // this function's locals are gone.
    return window::started(form, [form, &ctx, kind] {
        if (!form->begin())
            return false;
        if (!kind.isEmpty()) {
            ctx.CAT.PreCategoryFull = kind.toStdString();
            form->loadEntries();
            // With the kind settled the group is hidden. Without one it stays visible and, being
            // required, has to be chosen.
            form->apply({{QStringLiteral("PRECATEGORYFULL"), {}, false}});
        }
        return true;
    });
}

} // namespace Upd

namespace tables {

void registerCategoryWindows(runtime::Runtime& rt)
{
    // These names must match the ones used elsewhere here: the list opens Upd:Category as its
    // form, and CategoryForm calls Upd:SubCategory.
    rt.registerProcedure("Brw:Category", Brw::Category);
    rt.registerProcedure("Upd:Category", Upd::Category);
    rt.registerProcedure("Upd:SubCategory", Upd::SubCategory);
    rt.registerProcedure("Upd:SmlCategory", Upd::SmlCategory);
    data::registerDroppedDrafts<data::Category>();
    data::registerDroppedDrafts<data::SCategory>();
}

} // namespace tables
