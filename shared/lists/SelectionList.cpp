/*
 * Opens a list for tagging records, wiring Print and Cancel from the row chosen for the launch
 * mode, and keeps an owner's tag in step with its documents. modeOf picks the row; openSelection
 * copies what it needs into the frame's callbacks, which run after its arguments are gone. The
 * tags are reached through the context, so the callbacks and followOwnerTag work on the same ones.
 */
#include "shared/lists/SelectionList.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/files/View.h"

#include <QPushButton>

#include <algorithm>
#include <memory>

namespace lists {

// An exact row wins wherever it stands, even after the AnyLaunch row; of several AnyLaunch rows
// the first counts. The result points into modes and is valid only while that vector is unchanged.
const SelectionMode* modeOf(const std::vector<SelectionMode>& modes, int launch)
{
    const SelectionMode* any = nullptr;
    for (const SelectionMode& m : modes) {
        if (m.launch == launch && launch != SelectionMode::AnyLaunch)
            return &m;
        if (m.launch == SelectionMode::AnyLaunch && !any)
            any = &m;
    }
    return any;
}

ListFrame* openSelection(data::Context& ctx, ListConfig c, Selection s)
{
    const SelectionMode* found = modeOf(s.modes, s.launch);
    const SelectionMode mode = found ? *found : SelectionMode{};
    if (!mode.caption.isEmpty())
        c.caption = mode.caption;
    if (mode.tab >= 0) {
        c.startTab = mode.tab;
        c.tabEntry.clear();
    }
    // A named procedure not in the program keeps Print disabled.
    c.report = mode.procedure;
    c.closeText = QStringLiteral("Cancel");
    // Copied out because c is moved into the frame before Cancel can run.
    const ListConfig::Tagging tagging = c.tagging;
    c.closeAction = [&ctx, tagging, cancelled = s.cancelled] {
        if (tagging.byPosition)
            data::NEWTAGPOS_(ctx, tagging.table);
        else
            data::NEWTAG_(ctx, tagging.table);
        if (cancelled)
            cancelled();
    };
    // Print finds the frame through this holder, set once it exists.
    auto frame = std::make_shared<QPointer<ListFrame>>();
    c.printAction = [&ctx, frame, procedure = mode.procedure, launch = s.launch, confirm = s.confirm] {
        QPointer<ListFrame> list = *frame;
        if (!list)
            return;
        QString name = procedure;
        if (confirm) {
            const std::optional<QString> answer = confirm(name);
            if (!answer)
                return;
            name = *answer;
        }
        ctx.GlobalResponse = platform::RequestCompleted;
        list->close();
        // Closing may delete the frame, which nulls list; a list still visible refused to close,
        // and then nothing starts.
        if (name.isEmpty() || (list && list->isVisible()))
            return;
        // The mode the list was opened in, whatever another window set meanwhile.
        if (launch != SelectionMode::AnyLaunch)
            data::GLO().StartUp = files::UInt8(launch);
        runtime::Runtime::get().start(name);
    };
    ListFrame* list = ListFrame::open(ctx, std::move(c));
    if (!list)
        return nullptr;
    *frame = list;
    QPushButton* print = list->button(QStringLiteral("Print"));
    print->setText(mode.button.isEmpty() ? QStringLiteral("&Print") : mode.button);
    const QString printTip = mode.buttonTip.isEmpty() ? s.printTip : mode.buttonTip;
    const std::pair<const char*, QString> tips[] = {
        {"Print", printTip}, {"Close", s.cancelTip}, {"Help", s.helpTip}};
    for (const auto& [name, tip] : tips)
        if (QPushButton* b = list->button(QString::fromLatin1(name)); b && !tip.isEmpty())
            b->setToolTip(tip);
    return list;
}

bool anyTagged(data::Context& ctx, const OwnedDocuments& docs, const QString& owner)
{
    const files::FieldDesc* number = docs.table->field(docs.numberField.toStdString());
    files::View v(ctx.connection(), *docs.table, docs.ownerKey);
    v.setRange({files::Value(owner.toStdString())});
    v.toStart();
    std::vector<files::Row> rows;
    // Tags are looked up batch by batch, stopping at the first hit. The loop otherwise ends on an
    // empty batch.
    do {
        v.read(100, true, rows);
        std::vector<files::Int32> numbers;
        for (const files::Row& r : rows)
            numbers.push_back(files::Int32(files::toInt(number->get(*r.record))));
        const std::vector<bool> tagged = data::taggedAmong(ctx, docs.tagTable, numbers);
        if (std::find(tagged.begin(), tagged.end(), true) != tagged.end())
            return true;
    } while (!rows.empty());
    return false;
}

// When documentTagged is false, the document's own tag must already be gone, or anyTagged finds it
// and the owner stays tagged. A blank owner is left alone.
void followOwnerTag(data::Context& ctx, const OwnedDocuments& docs, const QString& owner, bool documentTagged)
{
    if (owner.trimmed().isEmpty())
        return;
    const std::string no = owner.toStdString();
    if (documentTagged)
        data::SETTAGPOS_(ctx, docs.ownerTagTable, no);
    else if (!anyTagged(ctx, docs, owner))
        data::CLRTAGPOS_(ctx, docs.ownerTagTable, no);
}

} // namespace lists
