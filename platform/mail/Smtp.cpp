// The direct path: one SMTP session by libcurl per message.
#include "platform/mail/Account.h"
#include "platform/mail/Mail.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QObject>
#include <QUuid>

#include <curl/curl.h>

#include <mutex>

namespace mail {

namespace {

// curl_global_init has to be done before the first handle is made. Sends on several threads may
// arrive together; call_once lets one do it while the others wait.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The server's replies as they come in; only replies, never what we sent
// (that holds the login).
struct Replies {
    // The reply gathered so far; it is kept between calls because a reply of several lines may
    // arrive in pieces.
    QByteArray current;
    QString lastError; // the last complete reply with a 4xx or 5xx code

    // Joins the lines of one reply into one text. "535-Bad" followed by "535 No" gives "535 Bad
    // 535 No", and the blank after the second code ends the reply. As it starts with '5', it
    // becomes lastError.
    void add(const char* data, size_t size)
    {
        const QList<QByteArray> lines = QByteArray(data, qsizetype(size)).split('\n');
        for (QByteArray line : lines) {
            line = line.trimmed();
            // Too short to hold a reply code; the split also leaves an empty piece after the final
            // line break.
            if (line.size() < 3)
                continue;
            if (!current.isEmpty())
                current += ' ';
            current += line.size() > 4 ? line.left(3) + ' ' + line.mid(4) : line;
            // "250-..." continues, "250 ..." ends a reply.
            if (line.size() == 3 || line.at(3) != '-') {
                // Later good replies do not clear lastError, so the refusal is still there when
                // the session has ended.
                if (current.at(0) == '4' || current.at(0) == '5')
                    lastError = QString::fromUtf8(current);
                current.clear();
            }
        }
    }
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    // libcurl reports the server's lines as incoming headers; the other kinds, outgoing commands
    // among them, are dropped. The data has no closing zero, so the size goes along.
    if (type == CURLINFO_HEADER_IN)
        static_cast<Replies*>(user)->add(data, size);
    return 0;
}

// Owns what libcurl needs for one send, so every early return in sendSmtp frees it. libcurl does
// not copy the two lists given to it as options, so they must live until the transfer is over.
// Parts not yet made are null, which the free calls accept.
struct Session {
    CURL* curl = curl_easy_init();
    curl_mime* mime = nullptr;
    curl_slist* rcpt = nullptr;
    curl_slist* headers = nullptr;
    ~Session()
    {
        curl_slist_free_all(rcpt);
        curl_slist_free_all(headers);
        curl_mime_free(mime);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// A line break followed by a blank continues the header, so a long list stays one header. The
// result is empty when all addresses are blank, which sendSmtp tests before it writes To or Cc.
QByteArray mailboxList(const QList<Address>& list)
{
    QByteArray out;
    for (const Address& a : list) {
        if (a.address.trimmed().isEmpty())
            continue;
        if (!out.isEmpty())
            out += ",\r\n ";
        out += encodeMailbox(a);
    }
    return out;
}

QByteArray crlfText(const QString& text)
{
    QString t = text;
    // All line ends are first brought to "\n" and only then to "\r\n"; changing "\n" directly
    // would turn an existing "\r\n" into "\r\r\n".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toUtf8();
}

Result failure(const QString& why)
{
    Result r;
    r.route = Route::Smtp;
    r.reason = why;
    return r;
}

} // namespace

Result sendSmtp(const Message& m, const Account& account, const QString& password)
{
    // The same list serves the address check and the envelope. All checks on the message come
    // before the session is made, so a bad address or a missing file fails without contacting the
    // server.
    const QList<Address> recipients = m.recipients();
    if (account.host.trimmed().isEmpty())
        return failure(QObject::tr("No mail server is set."));
    if (!isValidAddress(m.from.address))
        return failure(QObject::tr("The sender address \"%1\" is not valid.").arg(m.from.address.trimmed()));
    if (recipients.isEmpty())
        return failure(QObject::tr("The message has no recipient."));
    for (const Address& a : recipients)
        if (!isValidAddress(a.address))
            return failure(QObject::tr("The recipient address \"%1\" is not valid.").arg(a.address.trimmed()));
    for (const Attachment& a : m.attachments)
        if (!QFileInfo(a.path).isFile())
            return failure(QObject::tr("The attachment %1 is missing.").arg(a.path));

    // Must stay ahead of Session, whose first member already creates a handle.
    globalInit();
    Session s;
    if (!s.curl)
        return failure(QObject::tr("The mail library could not start."));
    CURL* c = s.curl;

    QString host = account.host.trimmed();
    // A colon means an IPv6 address, which a URL needs in brackets to tell it from the port: "::1"
    // becomes "[::1]". One already in brackets is left alone.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // Tls encrypts from the first byte through the smtps scheme. StartTls begins as plain smtp and
    // upgrades; CURLUSESSL_ALL below makes the send fail if the upgrade does not succeed.
    const bool tls = account.security == Account::Security::Tls;
    const QByteArray url = (QString::fromLatin1(tls ? "smtps://" : "smtp://") + host + QLatin1Char(':') +
                            QString::number(account.effectivePort()))
                               .toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its timeouts, which do not suit a program that sends
    // from worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server ends the send instead of holding it forever.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    if (account.security == Account::Security::StartTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));

    const QByteArray user = account.user.trimmed().toUtf8();
    // A copy of its own, so that it can be overwritten once the session is over.
    QByteArray secret = password.toUtf8();
    if (account.needsLogin()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, secret.constData());
    }

    // Envelope: every recipient, the blind copies included.
    const QByteArray from = "<" + m.from.address.trimmed().toUtf8() + ">";
    // Envelope addresses go in angle brackets without the shown name; the names appear only in the
    // headers below.
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    for (const Address& a : recipients)
        s.rcpt = curl_slist_append(s.rcpt, ("<" + a.address.trimmed().toUtf8() + ">").constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, s.rcpt);

    // Headers: From, To, Cc, Subject; blind copies have none.
    const QString domain = m.from.address.trimmed().section(QLatin1Char('@'), -1);
    QList<QByteArray> headers{
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + encodeMailbox(m.from),
        "Subject: " + encodeHeaderText(m.subject),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + domain.toUtf8() + ">",
    };
    // With only Cc or Bcc recipients the To header is an empty group, which names nobody.
    if (const QByteArray to = mailboxList(m.to); !to.isEmpty())
        headers.push_back("To: " + to);
    else
        headers.push_back("To: undisclosed-recipients:;");
    if (const QByteArray cc = mailboxList(m.cc); !cc.isEmpty())
        headers.push_back("Cc: " + cc);
    // The append copies the text and returns the head of the list, so the result has to be stored
    // each time.
    for (const QByteArray& h : headers)
        s.headers = curl_slist_append(s.headers, h.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, s.headers);

    // The text is added first, so it comes ahead of the attachments in the message.
    s.mime = curl_mime_init(c);
    const QByteArray text = crlfText(m.text);
    curl_mimepart* body = curl_mime_addpart(s.mime);
    curl_mime_data(body, text.constData(), size_t(text.size()));
    curl_mime_type(body, "text/plain; charset=UTF-8");
    // Carries UTF-8 text as short ASCII lines, whatever the length of the paragraphs.
    curl_mime_encoder(body, "quoted-printable");
    QMimeDatabase types;
    for (const Attachment& a : m.attachments) {
        curl_mimepart* part = curl_mime_addpart(s.mime);
        // Only the path is stored here; the content is read during the transfer, so the file must
        // stay in place until then. This call also sets the part's file name from the path, so the
        // shown name has to be set after it.
        if (curl_mime_filedata(part, QFile::encodeName(a.path).constData()) != CURLE_OK)
            return failure(QObject::tr("The attachment %1 cannot be read.").arg(a.path));
        curl_mime_filename(part, encodeHeaderText(a.shownName()).constData());
        curl_mime_type(part, types.mimeTypeForFile(a.path).name().toLatin1().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, s.mime);

    Replies replies;
    // Starts empty, so the test further down can tell whether libcurl wrote a message.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
    // Without verbose mode the debug callback is not called and replies would stay empty.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(c);
    // The password is needed only during the transfer, so this copy is overwritten and the
    // handle's is dropped on success and failure alike.
    secret.fill('\0');
    curl_easy_setopt(c, CURLOPT_PASSWORD, nullptr);

    Result r;
    r.route = Route::Smtp;
    if (code == CURLE_OK) {
        r.ok = true;
        return r;
    }
    // send() reads this flag to forget the password.
    r.loginRefused = code == CURLE_LOGIN_DENIED;
    QString detail = QString::fromUtf8(error).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    // The server's own words come first when there are any, as in "535 Bad login (Login denied)".
    // If the connection was never made, there is no reply and libcurl's text stands alone.
    r.reason = replies.lastError.isEmpty() ? detail : replies.lastError + QLatin1String(" (") + detail + ')';
    return r;
}

} // namespace mail
