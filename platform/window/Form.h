#pragma once

#include "platform/context/ThreadContext.h"
#include "platform/errors/ErrorManager.h"
#include "platform/files/RelationManager.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QFormLayout;
class QLineEdit;
class QPushButton;

namespace window {

// A colour number as the setup record keeps it (blue, green, red bytes).
QColor colourFromNumber(long n);

// An entry bound to a field of the form's record, shown through its picture.
struct FieldEntry {
    QString field;
    QString picture;
    QPointer<QLineEdit> edit;
    const files::FieldDesc* desc = nullptr;
    bool history = true; // a double click puts back the last saved value
};

// What the class library's form gives every window that adds, changes,
// deletes or views one record: the request taken from the caller, the record
// primed or read, entries bound to its fields, OK and Cancel, the changed
// record check through the managers, the titles by request and the history of
// the last record saved on this context.
class Form : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString procedure;
        QString caption = QStringLiteral("Update Records...");
        QString insertTitle;
        QString changeTitle;
        bool batchInsert = false; // stays open after each record it adds
        QString cancelText;       // Cancel's text once OK was accepted (none: unchanged)
        QString cancelTip;
    };

    Form(platform::ThreadContext& ctx, files::FileManager& file, files::RelationManager* relate,
         errors::ErrorManager& errors, Config config, QWidget* parent = nullptr);
    ~Form() override;

    // Takes the request and prepares the record. False when the form ends at
    // once: a delete was carried out or refused (no window), or the record
    // could not be primed or read. The response is set either way.
    bool begin();

    // Adds an entry with its prompt for a field of the record.
    QLineEdit* addEntry(const QString& prompt, const QString& field, const QString& picture);

    int request() const { return request_; }
    bool viewOnly() const { return request_ == platform::ViewRecord; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    files::Record& record() { return file_.buffer(); }

    // Entries to the record; false with the message shown when one cannot be read.
    bool storeEntries();
    void loadEntries();

    // OK and Cancel, as the buttons do them.
    void accept();
    void reject();

protected:
    // The form's own checks before a save; a message is shown by the form itself.
    virtual bool validate() { return true; }
    // After the record was written: the form's own postings.
    virtual void saved() {}
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    platform::ThreadContext& ctx_;
    files::FileManager& file_;
    files::RelationManager* relate_;
    errors::ErrorManager& errors_;
    Config config_;

private:
    void finish(int response);
    files::Record& history();

    int request_ = 0;
    bool primed_ = false;
    bool done_ = false;
    bool opened_ = false;
    std::vector<FieldEntry> entries_;
    QFormLayout* fields_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace window
