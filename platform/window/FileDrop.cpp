/*
 * Fills a combo box from one field of a table and keeps the value apart from the text shown, as
 * each item's user data. reload() rebuilds the items and puts the former value back through
 * setValue(). When the operator leaves the editable form with a text holds() cannot find,
 * unknownValue goes out. offerThrough() ties that signal to a coroutine that calls the update
 * form, reloads, chooses the result and emits settled().
 */
#include "platform/window/FileDrop.h"

#include "platform/runtime/Runtime.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace window {

FileDrop::FileDrop(files::Connection& conn, const files::TableDesc& table, const files::KeyDesc& key,
                   const QString& field, bool editable, QWidget* parent, const QString& shownBeside)
    : QComboBox(parent), conn_(conn), table_(table), key_(key), field_(table.field(field.toStdString())),
      beside_(shownBeside.isEmpty() ? nullptr : table.field(shownBeside.toStdString()))
{
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    if (editable)
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
            // Only what the operator typed: a value the form put there (a
            // default, the record's own) is left alone when he passes it.
            if (!lineEdit()->isModified())
                return;
            // Cleared before the signal, so a second editingFinished for the same text, as when
            // Enter is followed by losing the focus, announces nothing.
            lineEdit()->setModified(false);
            const QString t = lineEdit()->text().trimmed();
            if (!t.isEmpty() && !holds(t))
                emit unknownValue(t);
        });
    reload();
}

struct Offer {
    static runtime::Task run(QPointer<FileDrop> drop, platform::ThreadContext& ctx, files::FileManager& file,
                             QString form, QString typed, platform::Parameters handed)
    {
        drop->offering_ = true;
        const QString entryName = drop->field_ ? QString::fromStdString(drop->field_->name).toUpper() : QString();
        ctx.GlobalRequest = platform::InsertRecord;
        // The form opens blank; the typed text is offered in it.
        QTimer::singleShot(0, drop, [&ctx, entryName, typed] {
            // Fills the entry only if it bears the field's name in capitals and is still empty,
            // cutting the text to the entry's length.
            if (QObject* w = ctx.window.data())
                if (auto* e = w->findChild<QLineEdit*>(entryName); e && e->text().isEmpty())
                    e->setText(typed.left(e->maxLength()));
        });
        const int answer = co_await runtime::call(form, ctx, handed);
        // The drop may be destroyed while the form is open; the QPointer is then null.
        if (!drop)
            co_return;
        drop->offering_ = false;
        // Reloaded before setValue(), so a record just added is among the choices to be found.
        drop->reload();
        drop->setValue(answer == platform::RequestCompleted && drop->field_
                           ? QString::fromStdString(files::toText(drop->field_->get(file.buffer())))
                           : typed);
        emit drop->settled();
    }
};

void FileDrop::offerThrough(platform::ThreadContext& ctx, files::FileManager& file, const QString& form,
                            platform::Parameters handed)
{
    // ctx and file are captured by reference and must outlive this connection.
    connect(this, &FileDrop::unknownValue, this, [this, &ctx, &file, form, handed](const QString& typed) {
        if (offering_ || !runtime::Runtime::get().hasProcedure(form))
            return;
        if (QWidget* w = QApplication::focusWidget(); w && w->objectName() == QLatin1String("Cancel"))
            return;
        Offer::run(QPointer<FileDrop>(this), ctx, file, form, typed, handed);
    });
}

void FileDrop::reload()
{
    // Taken before clear(), which would lose it.
    const QString keep = value();
    clear();
    if (!field_)
        return;
    files::View v(conn_, table_, &key_);
    if (!within_.empty())
        v.setRange(within_);
    std::vector<files::Row> rows;
    int n = 0;
    do {
        v.read(200, true, rows);
        for (const files::Row& r : rows)
            if (n++ < MaxChoices) {
                // With a second field the item reads "A1  Alpha", while its data stays "A1".
                const QString v = QString::fromStdString(files::toText(field_->get(*r.record))).trimmed();
                addItem(beside_ ? v + QStringLiteral("  ") +
                                      QString::fromStdString(files::toText(beside_->get(*r.record))).trimmed()
                                : v,
                        v);
            }
    } while (!rows.empty() && n < MaxChoices);
    // Needed even when blank: Qt selects the first item added to an empty combo, and this undoes
    // that.
    setValue(keep);
}

void FileDrop::setRange(std::vector<files::Value> equal)
{
    within_ = std::move(equal);
    reload();
}

QString FileDrop::value() const
{
    // Typed over a choice, the combo holds the text typed.
    const int i = currentIndex();
    if (i >= 0 && (!isEditable() || currentText() == itemText(i)))
        return itemData(i).toString();
    return isEditable() ? currentText().trimmed() : QString();
}

bool FileDrop::holds(const QString& v) const
{
    // Compares the whole value, not the shown text: "a1" finds "A1", "A" does not.
    return findData(v.trimmed(), Qt::UserRole, Qt::MatchFixedString) >= 0;
}

void FileDrop::setValue(const QString& v)
{
    // Setting the edit text leaves currentIndex as it was, so value() has to compare the texts.
    const int i = findData(v.trimmed(), Qt::UserRole, Qt::MatchFixedString);
    if (i >= 0)
        setCurrentIndex(i);
    else if (isEditable())
        setEditText(v.trimmed());
    else
        setCurrentIndex(-1);
}

} // namespace window
