#pragma once

#include "platform/context/ThreadContext.h"
#include "platform/errors/ErrorManager.h"
#include "platform/files/RelationManager.h"
#include "platform/window/Controls.h"
#include "platform/window/PagedList.h"
#include "platform/window/Window.h"

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace files {
class Posting;
}

namespace window {

class DocumentLines;
class Form;

// A check an entry's value must pass before the record is saved; when it
// fails, its message is shown and the entry gets the focus.
struct EntryCheck {
    QString field;
    std::function<bool(const files::Record&)> passes; // on the record as the entries left it
    QString text;
    QString caption;
    errors::Icon icon = errors::Icon::Exclamation;
};

// Starts a form for its procedure: the relation it saves through is open
// while `open` runs (by default the form's begin()), and a form that ends at
// once (a delete done, a record not there) is deleted. The form, or none.
QWidget* started(Form* form, const std::function<bool()>& open = {});

// The list a form is called from, handed over on the context: the form takes
// it when it opens and moves through the list's records with it.
void offerNavigation(platform::ThreadContext& ctx, PagedList* list);

// What the class library's form gives every window that adds, changes,
// deletes or views one record: the request taken from the caller, the record
// primed (from the buffer's values when the caller asked for a copy) or read,
// entries bound to its fields, OK and Cancel, the changed record check
// through the managers, the titles by request, the history of the last
// record saved on this context, the checks declared on its entries and the
// moves through the records of the list it was called from.
class Form : public Window {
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
        QString helpPage; // none: no Help button
        // The key that puts back an entry's last saved value; none: a double click.
        QKeySequence historyKey;
        // The setup file, whose record 1 gives the forms' background (COLOR; 0: the form's own).
        files::FileManager* setUp = nullptr;
        // The save (write() and the form's own postings) is one transaction the form opens.
        bool writeInTransaction = false;
    };

    Form(platform::ThreadContext& ctx, files::FileManager& file, files::RelationManager* relate,
         errors::ErrorManager& errors, Config config, QWidget* parent = nullptr);
    ~Form() override;

    // Takes the request and prepares the record. False when the form ends at
    // once: a delete was carried out or refused (no window), or the record
    // could not be primed or read. The response is set either way.
    bool begin();

    // Lays out the control table (pages as tabs, groups as captioned boxes)
    // and binds every row to its field; rows without a page stand in the
    // form's own column. Each change the operator makes reaches changedControl().
    void build(const Layout& layout);
    // One row, in the form's own column (or the page and group of the table).
    QWidget* add(const Control& c);

    // Adds an entry with its prompt for a field of the record.
    QLineEdit* addEntry(const QString& prompt, const QString& field, const QString& picture);
    // Checks on entries, run in the order declared when the record is saved.
    void addCheck(EntryCheck check);
    // The entry must not be left blank (a number not 0). Without a text the
    // message names the entry's prompt.
    void require(const QString& field, const QString& text = {});
    QLineEdit* entry(const QString& field) const;
    // Shows the entry's value through another picture from now on.
    void setPicture(const QString& field, const QString& picture);
    // The prompt of a control, by its field or its name.
    QLabel* prompt(const QString& field) const;
    void setPromptVisible(const QString& field, bool on);
    // A control by its field or its object name.
    QWidget* control(const QString& fieldOrName) const;
    template <class W> W* control(const QString& fieldOrName) const { return qobject_cast<W*>(control(fieldOrName)); }
    QTabWidget* pages() const { return pages_; }
    // The lines of a document form (its Lines row); none without one.
    DocumentLines* lines() const;
    // A figure of the form's own in a Display row without a field, through its picture.
    void showValue(const QString& name, double value);
    // The control table the form was built from.
    const Layout& built() const { return built_; }
    const files::TableDesc& table() const { return file_.table(); }
    // The relation the form saves through; none: its file alone.
    files::RelationManager* relation() const { return relate_; }
    // Puts the focus in a control, on its page.
    void focusControl(const QString& fieldOrName);

    // A check box bound to a number field: checked is 1, clear is 0.
    QCheckBox* addCheckBox(const QString& text, const QString& field);
    // A drop list bound to a field: the item whose value the field holds is
    // chosen; a value none holds chooses none and stores nothing.
    QComboBox* addDropList(const QString& prompt, const QString& field, std::vector<DropItem> items);
    // New choices, as when the file a list is filled from was read again.
    void setDropItems(const QString& field, std::vector<DropItem> items);
    QCheckBox* checkBox(const QString& field) const;
    QComboBox* dropList(const QString& field) const;

    // The states the form's rules give its controls: a control's prompt and
    // sign follow its visibility and enabling; a caption is the prompt's text,
    // or the control's own (check box, button, group). A view keeps every
    // control closed to typing.
    void apply(const ControlStates& states);

    // Every entry, box, list and button but Cancel disabled (a void document).
    void closeAllButCancel();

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

    // Moves to another record of the list the form was opened from (VCR):
    // what was typed is saved first, under the same checks as OK, and a
    // refused save keeps the form where it is; an insert nothing was typed
    // into gives its number back. After a move the form changes (or views)
    // the record reached. False when the form stays where it was.
    bool navigate(int vcr);
    bool navigates() const { return navigator_ != nullptr; }
    QPushButton* navigationButton(int vcr) const;

signals:
    // A key an entry refused, and why (shown beside the entry and in the status bar).
    void entryNote(const QString& why);

protected:
    QAbstractButton* escapeButton() const override;
    // The form's own checks before a save; a message is shown by the form itself.
    virtual bool validate() { return true; }
    // After the record was written: the form's own postings.
    virtual void saved() {}
    // A new record's fields before it takes its number (the buffer is clear;
    // a copy of another record keeps that one's values and is not primed).
    virtual void priming() {}
    // A batch form cleared and shown for its next record: its rules follow the new record.
    virtual void readyForNext() {}
    // The record's write; with writeInTransaction, inside the form's
    // transaction, where the form's own writes go with it. False rolls all of
    // it back; the messages of the files wait until then.
    virtual bool write();
    // After a refused write was rolled back and its file messages were shown:
    // the form's own message and what it puts back.
    virtual void refused() {}
    // The form's own state of what it read (the record as opened, say): the
    // function returned puts it back when a save with writeInTransaction does
    // not commit. None: the form keeps nothing of its own.
    virtual std::function<void()> keptState() { return {}; }
    // After a save refused as changed by another station read the stored
    // record into the entries again: the form's own state follows it, so the
    // next save posts the difference from what is stored.
    virtual void reread() {}
    // The posting of the save under way, while write() runs with writeInTransaction.
    files::Posting* posting() const { return posting_; }
    // After the save was committed; false: the form reports no success and stays open.
    virtual bool afterSave() { return true; }
    // A confirmed delete request: removes the stored record (by default
    // through the relations). True when it is gone.
    virtual bool deleteStored();
    // The operator changed a control (left an entry, ticked a box, chose an
    // item, or a Drop's offered form closed): the record holds what every
    // control shows, and the controls show the record again afterwards.
    virtual void changedControl(const QString& name) { (void)name; }
    // The figures (Display rows) from the record again.
    void loadFigures();
    void showEvent(QShowEvent* e) override;
    // Cancel pressed, before anything is given back.
    virtual void cancelling() {}
    // Just before a reserved number is given back (Cancel, closing, a move away).
    virtual void releasing() {}
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    platform::ThreadContext& ctx_;
    files::FileManager& file_;
    files::RelationManager* relate_;
    errors::ErrorManager& errors_;
    Config config_;

private:
    struct Binding;
    void finish(int response);
    files::Record& history();
    bool save();
    bool checksPass();
    bool changed() const;
    void remember();
    void showTitle();
    void showHistory(Binding& b);
    bool moveTo(int vcr);
    void applySetUpColour();
    // A new record: blank with the form's first values, or a copy of the buffer's.
    bool prime(bool copy = false);
    void release();
    void writeFailed();
    void unbindChecks();

    int request_ = 0;
    bool primed_ = false;
    bool done_ = false;
    bool opened_ = false;
    bool sized_ = false;
    std::vector<EntryCheck> checks_;
    struct Binding {
        Control c;
        QString name;
        const files::FieldDesc* desc = nullptr;
        QWidget* widget = nullptr;
        QLabel* prompt = nullptr;
        QWidget* row = nullptr; // the entry with its sign
        QLabel* sign = nullptr;
        QButtonGroup* radios = nullptr;
        QString shown; // what an entry last showed: untouched, its value stays
        bool lineEdit() const;
        // An entry that holds a number (a date, a time) read through its picture.
        bool numeric() const;
    };
    std::vector<std::unique_ptr<Binding>> bindings_;
    Binding* binding(const QString& fieldOrName);
    const Binding* binding(const QString& fieldOrName) const;
    void load(Binding& b);
    bool store(Binding& b, bool report);
    void showEntry(Binding& b, const files::Value& v);
    // Why the entry cannot take the text (blank: it can).
    QString entryFault(const Binding& b, const QString& text) const;
    // Keeps the focus in an entry left with what it cannot take; its one message follows.
    void refuse(Binding& b);
    // A key the entry could not take: why, without a box.
    void keyRefused(Binding& b, const QString& text);
    // Lets the entry be left towards where the operator put the focus, and
    // puts it there again when the form's own handlers moved it off by
    // hiding or closing what it landed on.
    void leave(QLineEdit* edit, QEvent* e, QWidget* landing, Qt::FocusReason reason);
    void closeForView();
    void reveal(QWidget* w);
    void operatorChanged(const QString& name);
    void marked(int page);
    QWidget* place(Binding& b);
    // A page's (or the form column's) scroll area, with a form layout atop its page.
    QScrollArea* scrolled(QWidget* parent);
    void startGroup(const Layout& layout, const QString& group);
    QTabWidget* pages_ = nullptr;
    std::vector<Page> pageList_;
    Layout built_;
    QWidget* pageAt_ = nullptr;
    QWidget* groupBox_ = nullptr;
    QFormLayout* groupAt_ = nullptr;
    QHBoxLayout* rowAt_ = nullptr;
    QGridLayout* gridAt_ = nullptr;
    int gridCount_ = 0;
    int gridPerColumn_ = 1;
    QScrollArea* columnScroll_ = nullptr;
    QWidget* column_ = nullptr;
    QString pageName_, groupName_;
    bool loading_ = false;
    bool changing_ = false;
    bool restoring_ = false;
    Binding* refusing_ = nullptr; // left with what it cannot take: its message is on its way
    bool building_ = false;
    files::RecordPtr loaded_; // the record as the entries last showed it
    files::Posting* posting_ = nullptr;
    QPointer<PagedList> navigator_;
    QWidget* vcrBar_;
    QFormLayout* fields_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* help_;
};

} // namespace window
