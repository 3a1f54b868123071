/*
 * Builds the window that lists the tag sets of one source and lets the user pick, add, rename or
 * delete one. SELECTTAGSET fills a ListConfig with columns and callbacks and hands it to the list
 * frame, which calls back for rows, edits and the final choice. Edits go through promptSet, whose
 * answer is a runtime::Question: either an immediate result or a dialog whose OK does the work.
 * The ctx.TS_ buffer carries the current set between these steps.
 */
#include "shared/tagsets/TagSetWindow.h"

#include "data/Context.h"
#include "data/Library.h"
#include "data/tagging/TagSets.h"
#include "platform/runtime/Runtime.h"
#include "shared/lists/ListFrame.h"
#include "shared/prompts/PromptRules.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

errors::ErrorManager& errors()
{
    return *data::Library::get().errors();
}

// "Tag Set": one description, OK or Cancel, awaited by the list; what OK
// does is the caller's.
QDialog* askDescription(const QString& text, std::function<void(const QString&)> onOk)
{
    // The dialog is only built here; it is returned to be shown and awaited elsewhere, so nothing
    // in this function waits for the user.
    auto* d = new QDialog;
    d->setObjectName("TagSetEntry");
    d->setWindowTitle(QStringLiteral("Tag Set"));
    auto* edit = new QLineEdit(text, d);
    edit->setObjectName("Description");
    edit->setMaxLength(250);
    auto* label = new QLabel(QStringLiteral("&Description:"), d);
    label->setBuddy(edit);
    auto* ok = new QPushButton(QStringLiteral("&OK"), d);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), d);
    ok->setObjectName("OK");
    cancel->setObjectName("Cancel");
    ok->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(label, edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(form);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // OK leads to accept, which emits accepted and hands over the text as it stands then. Cancel
    // goes through reject, so onOk does not run.
    QObject::connect(d, &QDialog::accepted, d, [edit, onOk] { onOk(edit->text()); });
    edit->setFocus();
    // With the old text selected, typing replaces it at once when a set is renamed.
    edit->selectAll();
    return d;
}

// Add and Change ask for the description; Delete asks first. The set is in
// the TagSet_ buffer for the last two.
runtime::Question promptSet(data::Context& ctx, const std::string& source, QWidget* list, int request)
{
    if (request == platform::InsertRecord) {
        // Clears the buffer so that no field of the previously selected set carries over into the
        // new one.
        data::TagSet_::table().clear(ctx.TS_);
        // The callback runs after this function has returned, so source is copied; ctx is held by
        // reference and must outlive the dialog.
        return runtime::Question(askDescription(QString(), [&ctx, source](const QString& d) {
                                     data::insertTagSet(ctx, source, d.toStdString());
                                 }),
                                 list);
    }
    // The set's number is copied because the shared buffer may hold another set by the time OK is
    // pressed.
    const files::Int16 n = ctx.TS_.TBL;
    // Reads the set again before changing or deleting it; if it can no longer be fetched, the
    // request ends with false and no dialog.
    if (!data::fetchTagSet(ctx, n))
        return runtime::Question(false);
    if (request == platform::ChangeRecord)
        return runtime::Question(askDescription(QString::fromStdString(ctx.TS_.Description.str()),
                                                [&ctx, n](const QString& d) {
                                                    data::changeTagSet(ctx, n, d.toStdString());
                                                }),
                                 list);
    if (!errors().askYes(QStringLiteral("Are you sure that you want to delete this?"), QStringLiteral("Are you sure?")))
        return runtime::Question(false);
    // A refused deletion keeps the set, so its row stays.
    return runtime::Question(data::deleteTagSet(ctx, n));
}

} // namespace

namespace ST {

QWidget* SELECTTAGSET(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    const std::string source = p.value("Source").toString().toStdString();
    // Only "S", in either case and with blanks around it ignored, means saving. An empty or
    // missing mode therefore loads.
    const bool saving = p.value("Mode").toString().trimmed().compare("S", Qt::CaseInsensitive) == 0;
    lists::ListConfig c;
    c.procedure = QStringLiteral("ST:SELECTTAGSET");
    c.caption = QStringLiteral("Select Tag Set");
    c.helpPage = QStringLiteral("idh_stselecttagset.htm");
    c.table = &data::TagSet_::table();
    c.guarded = false;
    c.columns = {
        window::ListColumn(QStringLiteral("Last Saved"), QStringLiteral("Date"), prompts::datePicture(), 10),
        window::ListColumn(QStringLiteral("Count"), QStringLiteral("COUNT"), QStringLiteral("@n7"), 7,
                           Qt::AlignRight | Qt::AlignVCenter),
        window::ListColumn(QStringLiteral("Description"), QStringLiteral("Description"), QStringLiteral("@s80"), 40),
    };
    // The parameter ctx hides the outer one: rows are read with the context the list passes in,
    // limited to this source.
    c.rows = [source](data::Context& ctx) { return data::tagSetRecords(ctx, source); };
    c.prompt = [&ctx, source](QWidget* list, int request, files::Record&) {
        return promptSet(ctx, source, list, request);
    };
    // Inserting is offered only when saving, since loading needs a set that already exists; the
    // other two actions stay on in both modes.
    c.rowActions = [saving](const files::Record*) { return lists::ListConfig::RowActions{saving, true, true}; };
    c.selectText = saving ? QStringLiteral("&Save") : QStringLiteral("&Load");
    c.insertText = QStringLiteral("&Insert");
    c.closeText = QStringLiteral("Cancel");
    // The chosen set must still be there: another station may have deleted it.
    c.selecting = [&ctx](const files::Record& r) {
        // The fetch also leaves the set in the buffer, where the caller finds the choice.
        return data::fetchTagSet(ctx, static_cast<const data::TagSet_&>(r).TBL);
    };
    c.closedResponse = 0;
    // The window serves one purpose: it always picks a set, whatever the caller asked.
    ctx.GlobalRequest = platform::SelectRecord;
    // The callbacks moved in here keep a reference to ctx, so the context must live as long as the
    // list window.
    return lists::ListFrame::open(ctx, std::move(c));
}

} // namespace ST

namespace routines {

void registerTagSetWindow(runtime::Runtime& rt)
{
    rt.registerProcedure("ST:SELECTTAGSET", ST::SELECTTAGSET);
}

} // namespace routines
