#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <memory>

class QObject;

namespace mail {

struct Account;

// One mailbox: the address, and the name shown beside it (may be blank).
struct Address {
    QString address;
    QString name = {};
};

// A file sent with a message. The recipient sees it under `name` (blank: the
// file name of `path`), never under a shortened path.
struct Attachment {
    QString path;
    QString name = {};
    QString shownName() const;
};

struct Message {
    Address from;
    QList<Address> to;
    QList<Address> cc;
    QList<Address> bcc; // envelope only, never a header
    QString subject;
    QString text; // UTF-8 plain text
    QList<Attachment> attachments;

    // Recipients of every kind whose address is not blank.
    QList<Address> recipients() const;
};

// Which way a message goes.
enum class Route { Smtp, Desktop };

// The desktop client is the compose dialog: it takes every message that the
// operator has to see or complete, and every message when no server is set.
Route chooseRoute(const Message& m, const Account& account, bool popUp);

// What became of a send; callers check it before they mark anything sent.
struct Result {
    Route route = Route::Smtp;
    bool ok = false; // SMTP: accepted by the server; desktop: handed to the mail client
    QString reason;  // why not (the server's reply where there was one)
    bool loginRefused = false;
    bool cancelled = false;    // the operator declined the password prompt
    bool textAttached = false; // desktop: the text was too long and went as an attached file
    bool noClient = false;     // desktop: there is no mail client to take it (a server would)
};

// A body longer than this (in UTF-8 bytes) goes to the desktop client as a file.
inline constexpr qsizetype DesktopTextLimit = 32 * 1024;
// The file that then carries the text, and the note that takes its place.
inline constexpr const char* DesktopTextFile = "Message.txt";
QString desktopTextNote();

// A recipient address we can hand on: local@domain with no blank, control or
// separator characters, and no leading '-' (a command-line option).
bool isValidAddress(const QString& address);

// Header text: printable ASCII as is, anything else as RFC 2047 encoded words
// (folded), line breaks and control characters turned into blanks.
QByteArray encodeHeaderText(const QString& text);
// "name <address>" with the name quoted or encoded as needed.
QByteArray encodeMailbox(const Address& a);

// How a send is made; the password was asked on the GUI thread beforehand.
struct SendOptions {
    bool popUp = false;    // the caller's "show the compose dialog" setting
    QString password;      // SMTP login; held in memory only
    QString stagingFolder; // desktop files (long text, renamed attachments); blank: a folder of this run
};

// Blocking sends, safe on a worker thread (no widgets).
Result sendSmtp(const Message& m, const Account& account, const QString& password);
Result sendDesktop(const Message& m, const QString& stagingFolder = {});
// The routed send.
Result send(const Message& m, const Account& account, const SendOptions& options);

// The argument vector handed to xdg-email (after the long text or renamed
// attachments were staged as files, see sendDesktop).
QStringList desktopArguments(const Message& m, const QStringList& attachmentFiles, const QString& body);

// For windows: `Result r = co_await mail::sendInBackground(m, account, options, this);`
// runs `send` on a worker thread while every window stays live. When the
// owner is deleted first, the waiting code goes with it and never resumes.
class SendAwaiter {
public:
    SendAwaiter(Message m, const Account& account, SendOptions options, QObject* owner);
    ~SendAwaiter();
    SendAwaiter(SendAwaiter&&) noexcept;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h);
    Result await_resume() const { return result_; }

private:
    struct Job;
    std::shared_ptr<Job> job_;
    QPointer<QObject> owner_;
    Result result_;
};

SendAwaiter sendInBackground(Message m, const Account& account, SendOptions options, QObject* owner);

} // namespace mail
