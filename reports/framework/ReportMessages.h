#pragma once

#include "platform/errors/Message.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace errors {
class ErrorManager;
}
namespace files {
class FileManager;
}

namespace reports {

// The numbered messages of the reports: 1 to 5 and 30 about opening a data
// file, 35 a failed record read, 36 a view that would not open.
struct NumberedMessage {
    errors::Message message;
    QString stopText; // after the message the report ends with this; empty: it goes on
    QString stopOnNo; // message 2 only: the stop when the answer is No
};

// The error text of a file manager's last failure: "what (code)", at most 150 characters.
QString lastErrorText(const files::FileManager& fm);

// The message of the number for a name (a file or table) and an error text;
// trailing blanks of both are dropped.
NumberedMessage standardMessageFor(int number, const QString& name, const QString& errorText);

// Shows the numbered message through the error manager (null: the report
// library's manager in use). Returns 2 when message 2 is answered Yes, else 1.
int StandardMessage(int number, const QString& name, const QString& errorText = {},
                    errors::ErrorManager* errorManager = nullptr);

// The opens one report makes: each table is opened the first time the report
// needs it and closed once when the report ends, so a table the context had
// open already stays open as it was. A table that cannot be opened shows its
// numbered message, and the report ends itself (never the program).
class ReportFiles {
public:
    explicit ReportFiles(errors::ErrorManager* errorManager = nullptr) : errors_(errorManager) {}
    ~ReportFiles() { closeAll(); }
    ReportFiles(const ReportFiles&) = delete;
    ReportFiles& operator=(const ReportFiles&) = delete;

    // True when the table is open for the report; false: the report ends, stopText() says why.
    bool OpenFileChecked(files::FileManager& fm);
    void closeAll();

    bool opened(const files::FileManager& fm) const
    {
        return std::any_of(opened_.begin(), opened_.end(), [&](const files::FileManager* p) { return p == &fm; });
    }
    const QString& stopText() const { return stop_; }

private:
    bool fail(int number, files::FileManager& fm, const QString& stop);

    errors::ErrorManager* errors_;
    std::vector<files::FileManager*> opened_;
    QString stop_;
};

} // namespace reports
