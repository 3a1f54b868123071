#pragma once

// Stand-ins for the two ways mail leaves the program: an SMTP server on the
// loopback and a recording desktop mail client.

#include "platform/mail/Account.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace testing_support {

namespace mailfiles {
// A file that cannot be opened reads as empty, so asking for a message or call that never came
// yields an empty result, not an error.
inline QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}
} // namespace mailfiles

// An SMTP server on the loopback: the system Python with aiosmtpd, saving each
// message and its envelope as files; a recipient starting "refused" is refused.
inline const char* smtpServerScript = R"PY(
import email, email.policy, hashlib, json, os, socket, sys
from aiosmtpd.controller import Controller
out = sys.argv[1]
s = socket.socket(); s.bind(('127.0.0.1', 0)); port = s.getsockname()[1]; s.close()
class Handler:
    n = 0
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith('refused'):
            return '550 5.1.1 No such user here'
        envelope.rcpt_tos.append(address)
        return '250 OK'
    async def handle_DATA(self, server, session, envelope):
        Handler.n += 1
        raw = envelope.original_content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(preferencelist=('plain',))
        atts = [{'filename': p.get_filename(), 'type': p.get_content_type(),
                 'size': len(p.get_payload(decode=True)),
                 'sha256': hashlib.sha256(p.get_payload(decode=True)).hexdigest()} for p in msg.iter_attachments()]
        rec = {'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos, 'from': str(msg['From']),
               'to': str(msg['To']), 'cc': str(msg.get('Cc', '')), 'bcc_header': 'Bcc' in msg,
               'subject': str(msg['Subject']), 'text': body.get_content() if body else None, 'attachments': atts}
        with open(os.path.join(out, 'msg%d.eml' % Handler.n), 'wb') as f:
            f.write(raw)
        with open(os.path.join(out, 'msg%d.json' % Handler.n), 'w', encoding='utf-8') as f:
            json.dump(rec, f, ensure_ascii=False)
        return '250 Message accepted for delivery'
c = Controller(Handler(), hostname='127.0.0.1', port=port)
c.start()
print(port, flush=True)
sys.stdin.read()
c.stop()
)PY";

struct SmtpServer {
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and the directory outlasts the process that
    // writes into it.
    QProcess p;
    int port = 0;
    SmtpServer()
    {
        mailfiles::write(dir.filePath("server.py"), smtpServerScript);
        // Errors go to the test's own output, which leaves standard output to the port line alone.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start("/usr/bin/python3", {dir.filePath("server.py"), dir.path()});
        // The script prints its port only after the controller has started, so once this line
        // arrives the server accepts connections. If it does not come in time, port stays 0.
        if (p.waitForStarted(10000) && p.waitForReadyRead(20000))
            port = p.readLine().trimmed().toInt();
    }
    ~SmtpServer() { stop(); }
    void stop()
    {
        if (p.state() == QProcess::NotRunning)
            return;
        // The script blocks reading its standard input; closing it ends that read and lets the
        // controller stop in order. Killing is for a process still running after five seconds.
        p.closeWriteChannel();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    mail::Account account() const { return mail::Account{"127.0.0.1", port, mail::Account::Security::None, ""}; }
    int count() const { return int(QDir(dir.path()).entryList({"msg*.json"}, QDir::Files).size()); }
    // Messages count from 1, as the handler increments before it names the files; desktop calls
    // count from 0.
    QJsonObject received(int n) const
    {
        return QJsonDocument::fromJson(mailfiles::read(dir.filePath(QString("msg%1.json").arg(n)))).object();
    }
    QByteArray raw(int n) const { return mailfiles::read(dir.filePath(QString("msg%1.eml").arg(n))); }
};

// A stand-in for xdg-email first on PATH: it writes its argument vector (NUL
// separated) to call0, call1, … and ends with $MAIL_STUB_EXIT.
struct DesktopStub {
    QTemporaryDir dir;
    QByteArray oldPath = qgetenv("PATH");
    DesktopStub()
    {
        const QString script = dir.filePath("xdg-email");
        mailfiles::write(script, "#!/bin/sh\n"
                          "d=$(dirname \"$0\")\n"
                          "n=$(ls \"$d\" | grep -c '^call')\n"
                          ": > \"$d/call$n\"\n"
                          "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$d/call$n\"; done\n"
                          "exit ${MAIL_STUB_EXIT:-0}\n");
        // Without the execute permission the PATH lookup would not pick the script.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir.path()) + ":" + oldPath);
        qunsetenv("MAIL_STUB_EXIT");
    }
    ~DesktopStub()
    {
        qputenv("PATH", oldPath);
        qunsetenv("MAIL_STUB_EXIT");
    }
    QStringList call(int n) const
    {
        QStringList args = QString::fromUtf8(mailfiles::read(dir.filePath(QString("call%1").arg(n)))).split(QChar(0));
        // Each argument ends with a NUL, so "a", "b" splits into "a", "b" and an empty rest. Only
        // that one is dropped: an empty last argument survives, and a call without arguments gives
        // an empty list.
        if (!args.isEmpty() && args.back().isEmpty())
            args.pop_back();
        return args;
    }
    int calls() const { return int(QDir(dir.path()).entryList({"call*"}, QDir::Files).size()); }
};

} // namespace testing_support
