#pragma once

#include "platform/context/ThreadContext.h"
#include "platform/files/FileManager.h"
#include "platform/files/View.h"

#include <QComboBox>

namespace window {

// A drop list filled from a table in a key's order: the choices of a form's
// entry (the shipping methods, the categories). Editable, it is the combo
// form: a typed text the table does not hold is announced, so the form can add
// it through its own update form. A second field may be shown beside the one
// chosen (a code with its full name); the value stays the first field's.
class FileDrop : public QComboBox {
    Q_OBJECT
public:
    FileDrop(files::Connection& conn, const files::TableDesc& table, const files::KeyDesc& key, const QString& field,
             bool editable, QWidget* parent = nullptr, const QString& shownBeside = {});

    // Reads the choices again (reference tables are small; at most MaxChoices are kept).
    void reload();
    // Only the records whose leading key fields hold these values; read again.
    void setRange(std::vector<files::Value> equal);
    static constexpr int MaxChoices = 5000;

    QString value() const;
    // Chooses the entry holding the value (ignoring case); a value the table
    // does not hold stays as typed text in the editable form, or chooses nothing.
    void setValue(const QString& v);
    bool holds(const QString& v) const;

    // A typed text the table lacks opens `form` (the table's update form) on
    // the context to add it, with the text typed in; the choices are read
    // again and show what was added, or the typed text when the form was
    // cancelled; then settled() follows. Not while the operator is on his way
    // to Cancel, nor when the form is not there.
    void offerThrough(platform::ThreadContext& ctx, files::FileManager& file, const QString& form,
                      platform::Parameters handed = {});
    bool offering() const { return offering_; }

signals:
    // The operator left the entry with a text he changed and the table does not hold.
    void unknownValue(const QString& text);
    // An offered form closed and the value is chosen.
    void settled();

private:
    files::Connection& conn_;
    const files::TableDesc& table_;
    const files::KeyDesc& key_;
    const files::FieldDesc* field_;
    const files::FieldDesc* beside_ = nullptr;
    std::vector<files::Value> within_;
    bool offering_ = false;
    friend struct Offer;
};

} // namespace window
