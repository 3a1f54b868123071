#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace errors {

// The conversational captions the system's messages carry.
namespace caption {
inline const QString ExcuseMe = QStringLiteral("Excuse me...");
inline const QString ExcuseMeBang = QStringLiteral("Excuse me!...");
inline const QString Whoops = QStringLiteral("Whoops...");
inline const QString PardonMe = QStringLiteral("Pardon me...");
inline const QString Hey = QStringLiteral("Hey!...");
inline const QString OneLastQuestion = QStringLiteral("One Last Question...");
inline const QString ConfirmDelete = QStringLiteral("Confirm Delete");
} // namespace caption

enum class Icon { None, Information, Question, Exclamation, Hand };

// Buttons as bits, so a message can offer several; the answer is one of them.
enum Button : unsigned { Ok = 1, Yes = 2, No = 4, Cancel = 8, Abort = 16, Retry = 32, Ignore = 64 };

struct Message {
    QString caption;
    QString text; // "|" starts a new line, as in every stored message text
    Icon icon = Icon::Exclamation;
    unsigned buttons = Ok;
    unsigned defaultButton = Ok;
    // Captions of the message's own in place of some buttons' standard ones
    // ("&Address" on Yes); the answer is still the button's bit.
    std::vector<std::pair<Button, QString>> buttonTexts{};

    // The text with its "|" breaks turned into lines.
    QString displayText() const;
};

// Shows a message and returns the button chosen. The window layer presents a
// real message box; tests script the answers.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual unsigned present(const Message& m) = 0;
};

} // namespace errors
