#pragma once

#include "platform/errors/Message.h"
#include "platform/files/FileManager.h"

#include <optional>
#include <vector>

namespace errors {

// Reports file and record errors with the standard messages, and shows the
// system's own messages. Without a presenter, or in silent mode, nothing is
// shown: the message is kept as the last one, and a question takes its
// default answer.
class ErrorManager : public files::ErrorHandler {
public:
    void setPresenter(Presenter* p) { presenter_ = p; }
    Presenter* presenter() const { return presenter_; }
    void setSilent(bool on) { silent_ = on; }
    // Strict: a message asked for while a transaction is open on the calling
    // thread stops the program with the message's text (tests set it, so
    // that every window keeps the rule; otherwise the caller's care keeps it).
    static void setStrict(bool on);
    static bool strict();
    // The strict check, for a message box of a window's own (a question with buttons of its own).
    static void keepOutOfTransactions(const Message& m);
    bool silent() const { return silent_; }

    // The procedure whose window is reporting: windows set it when they open.
    void setProcedureName(const QString& name) { procedure_ = name; }
    const QString& procedureName() const { return procedure_; }

    // files::ErrorHandler: a file error of a manager. Inside a transaction the
    // message waits until showPending(), after the caller rolled back.
    files::Level fileError(const files::FileError& e) override;
    void showPending();
    bool hasPending() const { return !pending_.empty(); }

    // A message; returns the button chosen.
    unsigned show(const Message& m);
    unsigned show(const QString& text, const QString& caption, Icon icon = Icon::Exclamation, unsigned buttons = Ok,
                  unsigned defaultButton = Ok);
    // A Yes/No question that acts on Yes only.
    bool askYes(const QString& text, const QString& caption, unsigned defaultButton = Yes);
    // "Confirm Delete": "Are you sure you want to delete the highlighted record?"
    bool confirmDelete();
    // "Record was not deleted", with why.
    void recordNotDeleted(const QString& why);

    static Message messageFor(const files::FileError& e);

    // What the last message said, shown or not (for tests and the silent mode).
    const std::optional<Message>& lastMessage() const { return last_; }
    const std::vector<Message>& history() const { return history_; }
    void clearHistory();

private:
    Presenter* presenter_ = nullptr;
    bool silent_ = false;
    QString procedure_;
    std::vector<Message> pending_;
    std::optional<Message> last_;
    std::vector<Message> history_;
};

} // namespace errors
