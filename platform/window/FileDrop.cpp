#include "platform/window/FileDrop.h"

#include <QLineEdit>

namespace window {

FileDrop::FileDrop(files::Connection& conn, const files::TableDesc& table, const files::KeyDesc& key,
                   const QString& field, bool editable, QWidget* parent)
    : QComboBox(parent), conn_(conn), table_(table), key_(key), field_(table.field(field.toStdString()))
{
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    if (editable)
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
            const QString t = lineEdit()->text().trimmed();
            if (!t.isEmpty() && !holds(t))
                emit unknownValue(t);
        });
    reload();
}

void FileDrop::reload()
{
    const QString keep = value();
    clear();
    if (!field_)
        return;
    files::View v(conn_, table_, &key_);
    std::vector<files::Row> rows;
    int n = 0;
    do {
        v.read(200, true, rows);
        for (const files::Row& r : rows)
            if (n++ < MaxChoices)
                addItem(QString::fromStdString(files::toText(field_->get(*r.record))));
    } while (!rows.empty() && n < MaxChoices);
    setValue(keep);
}

QString FileDrop::value() const
{
    return isEditable() ? currentText().trimmed() : currentText();
}

bool FileDrop::holds(const QString& v) const
{
    return findText(v.trimmed(), Qt::MatchFixedString) >= 0;
}

void FileDrop::setValue(const QString& v)
{
    const int i = findText(v.trimmed(), Qt::MatchFixedString);
    if (i >= 0)
        setCurrentIndex(i);
    else if (isEditable())
        setEditText(v.trimmed());
    else
        setCurrentIndex(-1);
}

} // namespace window
