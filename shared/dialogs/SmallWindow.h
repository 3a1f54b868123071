#pragma once

#include "platform/context/ThreadContext.h"
#include "platform/window/Controls.h"
#include "platform/window/Window.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace data {
class Context;
}

namespace files {
class FileManager;
}

namespace dialogs {

class NumberEntry;

// A small window called on its caller's context (prompts, a document's
// windows), on the window base: the files it opened for the context (closed
// with it), Ok/Cancel/Help and the answer in GlobalResponse. Esc and closing
// the window are Cancel.
class SmallWindow : public window::Window {
    Q_OBJECT
public:
    SmallWindow(data::Context& ctx, const QString& procedure, const QString& helpPage);
    ~SmallWindow() override;

    // Opens a file for the context until the window closes.
    void openFile(files::FileManager& file);
    // Reads SetUp record 1 into the context's buffer and takes its colour.
    void readSetUp();

    // The row of buttons below the window's controls (no Cancel for a blank text).
    QHBoxLayout* buttonRow(const QString& okText, const QString& cancelText, bool withHelp);
    QPushButton* okButton() const { return ok_; }

    // Entries get the shared Copy/Cut/Paste menu, and Enter moves on.
    void watchEntry(QLineEdit* e);

    // The window's own fields as a control table, with no record behind
    // them: rows of kind Text, Number, Check, Choice and Display, named by
    // their `name`, each with its prompt <NAME>PROMPT and, with flag::Sign, a
    // "%" named <NAME>SIGN; a row's group is a captioned box whose rows stand
    // under each other, or in a grid of `perColumn` rows a column. Text takes
    // at most the width of its picture (@s40), Number reads and shows through
    // its picture, a Choice starts with nothing chosen. The window's column,
    // for the button row below.
    QVBoxLayout* build(const window::Layout& layout);
    QWidget* control(const QString& name) const;
    // What a Text or Choice shows.
    QString text(const QString& name) const;
    // A Number's value through its picture; 0 when blank or unreadable.
    double number(const QString& name) const;
    bool checked(const QString& name) const;
    // A Choice shows that item, or nothing chosen when it has none such.
    void choose(const QString& name, const QString& item);
    // A Number shows its value through another picture from now on.
    void setPicture(const QString& name, const QString& picture);
    // The states the window's rules give its rows: a row's prompt and sign
    // follow its visibility and enabling; a caption is the prompt's text.
    void apply(const window::ControlStates& states);
    // Each change the operator makes to a row, by the row's name.
    std::function<void(const QString& name)> onChange;

    // The window's own parts: Ok's checks and stores (false keeps it open),
    // what Cancel and Help store. Closing by the frame stores nothing.
    std::function<bool()> onOk;
    std::function<void()> onCancel;
    std::function<void()> onHelp;

    void accept();
    void reject();

    data::Context& context() { return ctx_; }
    // Ok, Cancel or a close has ended the window.
    bool finished() const { return done_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void finish(int response);

    struct Row;
    Row* row(const QString& name) const;

    data::Context& ctx_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<files::FileManager*> opened_;
    std::vector<QPointer<QLineEdit>> entries_;
    QPushButton* ok_ = nullptr;
    bool done_ = false;
};

// An entry of a number shown through a picture. Text the operator did not
// touch gives back the value it showed, so a stored figure is not rounded to
// the picture just by opening and closing the window.
class NumberEntry {
public:
    // The entry takes only what its picture can read and show, as the forms' entries do.
    NumberEntry(QLineEdit* edit, QString picture);
    NumberEntry(const NumberEntry&) = delete;
    NumberEntry& operator=(const NumberEntry&) = delete;
    QLineEdit* edit() const { return edit_; }
    void show(double v);
    // nullopt when the text is not a value the picture can show.
    std::optional<double> value() const;
    // Why value() has none, as the message says it.
    QString fault() const;

private:
    QLineEdit* edit_;
    QString picture_;
    QString shown_;
    double value_ = 0;
};

} // namespace dialogs
