#include "tables/security/RightsEditor.h"

#include "data/Library.h"
#include "platform/files/Table.h"
#include "platform/runtime/Runtime.h"
#include "shared/lists/ListFrame.h"
#include "tables/security/SecurityLook.h"

#include <memory>

namespace tables::security {

namespace {

// A row of the editor as the list holds it; its id is its place among the
// rows read (from 1), the rights themselves stay in those rows.
#define RIGHTSLINE_FIELDS(X) X(Text<40>, Name)

struct RightsLine : files::Record {
    RIGHTSLINE_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table()
    {
        using Self = RightsLine;
        // Rows made in memory from the kit: a description, never a database table.
        static const auto t = files::describe<RightsLine>({"_RightsLines", "RGT", "", 1, files::Store::Work},
                                                          {RIGHTSLINE_FIELDS(FILES_FIELD)}, {});
        return *t;
    }
};

using Held = std::vector<RightsRow>;

RightsRow* heldRow(Held& held, const files::Row& row)
{
    const std::int64_t at = row.record->_id - 1;
    return at >= 0 && at < std::int64_t(held.size()) ? &held[std::size_t(at)] : nullptr;
}

errors::ErrorManager& errorManager()
{
    return *data::Library::get().errors();
}

} // namespace

EditorStyle listStyle()
{
    EditorStyle s;
    s.procedure = QStringLiteral("Win:MySetAccess1");
    s.columns = 12;
    s.helpFirst = true;
    s.okText = QStringLiteral("&OK");
    s.okTip = QStringLiteral("Save and Return...");
    s.cancelText = QStringLiteral("&Cancel");
    s.cancelTip = QStringLiteral("Cancel and Return...");
    s.helpTip = QStringLiteral("Help...");
    return s;
}

EditorStyle programStyle()
{
    EditorStyle s;
    s.procedure = QStringLiteral("Win:MySetAccess");
    s.columns = 16;
    s.helpFirst = false;
    s.okText = QStringLiteral("&Ok");
    s.cancelText = QStringLiteral("Cancel");
    return s;
}

lists::ListFrame* openRightsEditor(data::Context& ctx, const EditorStyle& style, accesskit::Handle h,
                                   const QString& rightsKey, const QString& actions)
{
    errors::ErrorManager& em = errorManager();
    em.setProcedureName(style.procedure);
    ctx.GlobalRequest = 0;
    ctx.GlobalResponse = 0;
    if (accesskit::ds_CurrentLevel(ctx.connection(), h) != accesskit::Supervisor) {
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("AccessRestricted"));
        em.show(m.text, m.caption, errors::Icon::Hand);
        ctx.GlobalResponse = platform::RequestCancelled;
        em.setProcedureName(QString());
        return nullptr;
    }
    const QString key = rightsKey.trimmed();
    // The edits stay in these rows until OK stores them all.
    auto held = std::make_shared<Held>(readRights(ctx.connection(), h, key));

    lists::ListConfig c;
    c.procedure = style.procedure;
    c.caption = QStringLiteral("Set Access Rights...");
    c.heading = QStringLiteral("Double-click to change Access.");
    c.helpPage = QStringLiteral("idh_winmysetaccess.htm");
    c.table = &RightsLine::table();
    // Only a supervisor gets here; the kit guards the store again.
    c.guarded = false;
    c.rows = [held](data::Context&) {
        std::vector<files::Row> rows;
        for (std::size_t i = 0; i < held->size(); ++i) {
            auto r = RightsLine::table().create();
            r->_id = std::int64_t(i) + 1;
            static_cast<RightsLine&>(*r).Name = (*held)[i].name.toStdString();
            files::Row row;
            row.record = std::move(r);
            rows.push_back(std::move(row));
        }
        return rows;
    };
    c.columns = {window::ListColumn(QStringLiteral("Name"), QStringLiteral("Name"), {}, 32)};
    // Only the named actions of this style's columns show; column k + 1 is bit k.
    std::vector<int> bits;
    const QStringList names = actionNames(actions);
    for (int bit = 0; bit < std::min(style.columns, RightBits); ++bit) {
        if (names[bit].isEmpty())
            continue;
        window::ListColumn col(names[bit], {}, {}, int(std::max<qsizetype>(names[bit].size(), 3)) + 1);
        col.text = [held, bit](const files::Row& row) {
            const RightsRow* r = heldRow(*held, row);
            return r ? r->text(bit) : QString();
        };
        c.columns.push_back(col);
        bits.push_back(bit);
    }
    // The name column changes nothing.
    c.cellActivated = [held, bits](const files::Row& row, int column) {
        if (RightsRow* r = heldRow(*held, row); r && column >= 1)
            r->toggle(bits[std::size_t(column - 1)]);
    };
    c.closeText = style.cancelText;
    c.confirm.okText = style.okText;
    c.confirm.okTip = style.okTip;
    c.confirm.cancelTip = style.cancelTip;
    c.confirm.helpTip = style.helpTip;
    c.confirm.helpFirst = style.helpFirst;
    c.confirm.accept = [&ctx, held, h, key] {
        if (storeRights(ctx.connection(), h, key, *held))
            return true;
        // Nothing was stored; the operator may try again or cancel.
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("WriteError"));
        errorManager().show(m.text, m.caption, errors::Icon::Exclamation);
        return false;
    };
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (frame) {
        // The editor takes the update windows' colour, not the lists'.
        applyColour(*frame, readSetupLook(ctx));
        frame->resize(720, 360);
    }
    return frame;
}

} // namespace tables::security

namespace Win {

QWidget* MySetAccess1(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    return tables::security::openRightsEditor(ctx, tables::security::listStyle(), p.value("handle").toInt(),
                                      p.value("key").toString(), p.value("actions").toString());
}

} // namespace Win

namespace tables {

void registerSecurityProcedures(runtime::Runtime& rt)
{
    rt.registerProcedure("Win:MySetAccess1", Win::MySetAccess1);
}

} // namespace tables
