#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace exchange {

// "Enter Picture...": the picture the import and export windows give a
// field. Awaited with runtime::ask; picture() is the answer, blank when cancelled.
class IMPORTEXPORT_ASKPICTURE : public QDialog {
    Q_OBJECT
public:
    explicit IMPORTEXPORT_ASKPICTURE(const QString& current, QWidget* parent = nullptr);
    QString picture() const;

    void accept() override;

private:
    QLineEdit* entry_;
};

} // namespace exchange
