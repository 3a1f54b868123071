/*
 * Picks the route of a message, sends it, and holds the address checks and header encoding that go
 * with it. send() asks chooseRoute, runs sendDesktop or sendSmtp, and then adjusts the outcome: a
 * clearer reason when the sender address was what kept the server out, a forgotten password after
 * a refused login. sendInBackground runs the same send() on a worker thread through a Job shared
 * by both sides, then resumes the waiting coroutine on the owner's thread. The login password must
 * already be in the options, because nothing here asks for it.
 */
#include "platform/mail/Mail.h"

#include "platform/mail/Account.h"

#include <QFileInfo>
#include <QObject>
#include <QThread>

namespace mail {

namespace {

// A name the recipient may see: no folders, no control characters.
QString cleanFileName(const QString& name)
{
    // Characters are replaced, not dropped: "a/b.pdf" becomes "a_b.pdf". The names "." and ".."
    // mean folders, so they are cleared, and shownName then falls back to the file name of the
    // path.
    QString out;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('"') ||
            c.category() == QChar::Other_Control)
            out += QLatin1Char('_');
        else
            out += c;
    }
    out = out.trimmed();
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.clear();
    return out;
}

// A line break inside a header value would start a new header line. Each control character becomes
// one blank, so the length stays the same.
QString oneLine(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return out;
}

bool printableAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

QString Attachment::shownName() const
{
    const QString own = cleanFileName(name);
    return own.isEmpty() ? QFileInfo(path).fileName() : own;
}

// Order is To, Cc, Bcc, and duplicates stay. Addresses are returned untrimmed, so callers trim
// them before use.
QList<Address> Message::recipients() const
{
    QList<Address> all;
    for (const QList<Address>* list : {&to, &cc, &bcc})
        for (const Address& a : *list)
            if (!a.address.trimmed().isEmpty())
                all.push_back(a);
    return all;
}

// The server route needs a subject, a recipient, a host and a sender address, and no wish for the
// compose window. Only blanks count here; a malformed address is refused later by the chosen send.
Route chooseRoute(const Message& m, const Account& account, bool popUp)
{
    if (popUp || m.subject.trimmed().isEmpty() || m.recipients().isEmpty() || account.host.trimmed().isEmpty() ||
        m.from.address.trimmed().isEmpty())
        return Route::Desktop;
    return Route::Smtp;
}

QString desktopTextNote()
{
    return QObject::tr("The message text is in the attached file %1.").arg(QLatin1String(DesktopTextFile));
}

bool isValidAddress(const QString& address)
{
    const QString a = address.trimmed();
    const qsizetype at = a.lastIndexOf(QLatin1Char('@'));
    // A missing '@' gives -1 and an empty local part gives 0, so one comparison covers both. "a@b"
    // passes, since no dot is asked for; "a@b@c" fails at the last line, where the part before the
    // last '@' is "a@b".
    if (at <= 0 || at == a.size() - 1 || a.startsWith(QLatin1Char('-')) || a.size() > 254)
        return false;
    static const QString forbidden = QStringLiteral(" \t\"'<>()[],;:\\?&`$|");
    for (QChar c : a)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            return false;
    return !a.left(at).contains(QLatin1Char('@'));
}

QByteArray encodeHeaderText(const QString& text)
{
    const QString t = oneLine(text);
    // Plain text holding "=?" is encoded as well, since a reader could take it for an encoded
    // word.
    if (printableAscii(t) && !t.contains(QLatin1String("=?")))
        return t.toLatin1();
    // Encoded words of at most 75 characters: 45 bytes of UTF-8 each, cut
    // only between characters.
    QByteArray out;
    // 45 bytes become 60 base64 characters; with the 10 of "=?UTF-8?B?" and the 2 of "?=" a word
    // has 72.
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A surrogate pair is one character in two QChars; encoding the halves apart would spoil
        // it.
        qsizetype n = t.at(i).isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
        const QByteArray bytes = t.mid(i, n).toUtf8();
        i += n - 1;
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray encodeMailbox(const Address& a)
{
    const QByteArray address = "<" + oneLine(a.address.trimmed()).toUtf8() + ">";
    const QString name = oneLine(a.name).trimmed();
    if (name.isEmpty())
        return address;
    // Encoded words are not decoded inside quotes, so an encoded name stands bare.
    if (!printableAscii(name) || name.contains(QLatin1String("=?")))
        return encodeHeaderText(name) + " " + address;
    QByteArray quoted = name.toLatin1();
    // Backslashes go first; the other way round, those added before the quotes would be doubled.
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + quoted + "\" " + address;
}

namespace {
// With a server set, a message without the company's address goes to the
// desktop; when no desktop client takes it either, that blank is what to mend,
// not the server. (A blank subject or recipient is the operator's to write.)
QString whatTheServerLacks(const Message& m)
{
    if (m.from.address.trimmed().isEmpty())
        return QObject::tr("The company's e-mail address is blank: enter it on the Setup form, so that the mail "
                           "server can send.");
    return {};
}
} // namespace

Result send(const Message& m, const Account& account, const SendOptions& options)
{
    if (chooseRoute(m, account, options.popUp) == Route::Desktop) {
        Result r = sendDesktop(m, options.stagingFolder);
        // With no host or with popUp set the desktop was the route asked for, so its own reason
        // stands.
        const QString lack = account.host.trimmed().isEmpty() || options.popUp ? QString() : whatTheServerLacks(m);
        if (!r.ok && r.noClient && !lack.isEmpty()) {
            r.reason = lack;
            r.noClient = false;
        }
        return r;
    }
    Result r = sendSmtp(m, account, options.password);
    // Keeping the refused password would make the next send fail with it again.
    if (r.loginRefused)
        forgetPassword(account);
    return r;
}

// Held by both the awaiter and the worker, so the worker still has its data when the coroutine is
// destroyed during the send.
struct SendAwaiter::Job {
    Message message;
    Account account;
    SendOptions options;
    Result result;
};

SendAwaiter::SendAwaiter(Message m, const Account& account, SendOptions options, QObject* owner)
    : job_(std::make_shared<Job>(Job{std::move(m), account, std::move(options), {}})), owner_(owner)
{
}

SendAwaiter::~SendAwaiter() = default;
SendAwaiter::SendAwaiter(SendAwaiter&&) noexcept = default;

bool SendAwaiter::await_suspend(std::coroutine_handle<> h)
{
    if (!owner_) {
        result_.reason = QObject::tr("The window that sends the message is closed.");
        // Returning false resumes the caller at once, and it reads this failure as its result.
        return false;
    }
    // The guard lives with the owner: when the owner goes first the waiting
    // code goes with it; the worker finishes the send on its own.
    struct Guard : QObject {
        std::coroutine_handle<> h;
        ~Guard() override
        {
            if (h)
                h.destroy();
        }
    };
    auto* g = new Guard;
    g->setParent(owner_.data());
    g->h = h;
    std::shared_ptr<Job> job = job_;
    QThread* worker = QThread::create([job] { job->result = send(job->message, job->account, job->options); });
    Result* out = &result_;
    // With g as context the slot runs on the owner's thread, and the connection ends when g is
    // deleted, so out is not written after the coroutine frame holding it is gone.
    QObject::connect(worker, &QThread::finished, g, [g, job, out] {
        auto handle = g->h;
        // Cleared before resuming, because the resumed code may delete the owner and with it the
        // guard, which would then destroy a running coroutine.
        g->h = {};
        *out = job->result;
        g->deleteLater();
        handle.resume();
    });
    // Separate from the guard, so the thread object is also deleted when the owner went first.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return true;
}

SendAwaiter sendInBackground(Message m, const Account& account, SendOptions options, QObject* owner)
{
    return SendAwaiter(std::move(m), account, std::move(options), owner);
}

} // namespace mail
