#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLineEdit;

namespace settings {
class SettingsManager;
}

namespace window {

// One field a list offers to its query: a prompt, the field's name in filter
// expressions ("CUS:LName") and its picture.
struct QueryField {
    QString prompt;
    QString name;
    QString picture; // "@s20", "@n-12.2", "@d2"
};

enum class QueryOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, BeginsWith, Contains };

struct QueryTerm {
    int field = 0; // index into the fields
    QueryOp op = QueryOp::Equal;
    QString value; // as typed, read through the field's picture
};

// The filter expression of a query by example: every filled term must hold.
// Texts compare without regard to case; a value that its picture cannot read
// makes the whole query invalid (empty result and *error set).
QString queryText(const std::vector<QueryField>& fields, const std::vector<QueryTerm>& terms, QString* error = nullptr);

// The query form of a list: an operator and a value per field.
class QueryForm : public QWidget {
    Q_OBJECT
public:
    QueryForm(std::vector<QueryField> fields, QWidget* parent = nullptr);
    std::vector<QueryTerm> terms() const;
    void setTerms(const std::vector<QueryTerm>& terms);
    // The expression of what is filled in; empty when nothing is.
    QString text(QString* error = nullptr) const;

    // Saved queries: by name, in the list's own section of the settings.
    void setStore(settings::SettingsManager* store, const QString& section);
    void saveAs(const QString& name);
    bool load(const QString& name);
    QStringList saved() const;

signals:
    void applied(const QString& filterText);
    void cleared();

private:
    std::vector<QueryField> fields_;
    std::vector<QComboBox*> ops_;
    std::vector<QLineEdit*> values_;
    settings::SettingsManager* store_ = nullptr;
    QString section_;
};

} // namespace window
