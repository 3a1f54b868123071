// The desktop path: the message goes to the desktop's mail client through
// xdg-email, which opens it in the client's compose window.
#include "platform/mail/Mail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace mail {

namespace {

// Files handed to the mail client must outlive the call (the client reads them
// later); without a folder of the caller's they stay in one folder of this run.
QString runFolder()
{
    // Sends may run on several worker threads at once, so the lock keeps two of them from each
    // creating the folder. The static pointer holds it until the program ends normally, when
    // QTemporaryDir removes it with its contents. An empty string means there is no usable folder;
    // stageFolder turns that into a failed send.
    static std::mutex lock;
    static std::unique_ptr<QTemporaryDir> dir;
    std::lock_guard g(lock);
    if (!dir)
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvanta-mail-XXXXXX"));
    return dir->isValid() ? dir->path() : QString();
}

Result failure(const QString& why)
{
    Result r;
    r.route = Route::Desktop;
    r.reason = why;
    return r;
}

// Turns the exit status of xdg-email into text for the operator. Codes without a case of their own
// keep their number in the text, so 4 reads "(code 4)".
QString exitReason(int code)
{
    switch (code) {
    case 1:
        return QObject::tr("The mail client was called with arguments it does not take.");
    case 2:
        return QObject::tr("An attached file was not found.");
    case 3:
        return QObject::tr("No desktop mail client was found.");
    case 5:
        return QObject::tr("An attached file cannot be read.");
    default:
        return QObject::tr("The mail client did not take the message (code %1).").arg(code);
    }
}

} // namespace

QStringList desktopArguments(const Message& m, const QStringList& attachmentFiles, const QString& body)
{
    QStringList args{QStringLiteral("--utf8")};
    for (const Address& a : m.cc)
        if (!a.address.trimmed().isEmpty())
            args << QStringLiteral("--cc") << a.address.trimmed();
    for (const Address& a : m.bcc)
        if (!a.address.trimmed().isEmpty())
            args << QStringLiteral("--bcc") << a.address.trimmed();
    if (!m.subject.trimmed().isEmpty())
        args << QStringLiteral("--subject") << m.subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString& f : attachmentFiles)
        args << QStringLiteral("--attach") << f;
    // A bare operand with a leading '-' would be read as an option; sendDesktop turns such
    // addresses away through isValidAddress before it builds this list.
    for (const Address& a : m.to)
        if (!a.address.trimmed().isEmpty())
            args << a.address.trimmed();
    return args;
}

Result sendDesktop(const Message& m, const QString& stagingFolder)
{
    // Blank addresses are not in recipients(), so a message without any recipient passes and the
    // operator fills it in while composing.
    for (const Address& a : m.recipients())
        if (!isValidAddress(a.address))
            return failure(QObject::tr("The recipient address \"%1\" is not valid.").arg(a.address.trimmed()));
    for (const Attachment& a : m.attachments)
        if (!QFileInfo(a.path).isFile())
            return failure(QObject::tr("The attachment %1 is missing.").arg(a.path));
    // Looked up before anything is staged, so a machine without xdg-email gets no leftover
    // folders. The noClient flag lets send() tell this case from other failures.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        Result none = failure(QObject::tr("xdg-email was not found: no desktop mail client can be reached."));
        none.noClient = true;
        return none;
    }

    // Each message gets a folder of its own, so names never collide.
    QString stage;
    // Makes the folder at the first file that needs it and reuses it for the rest of the message;
    // a short text with attachments under their own names makes none.
    auto stageFolder = [&]() -> bool {
        if (!stage.isEmpty())
            return true;
        const QString base = stagingFolder.isEmpty() ? runFolder() : stagingFolder;
        if (base.isEmpty() || !QDir().mkpath(base))
            return false;
        QTemporaryDir dir(base + QStringLiteral("/mail-XXXXXX"));
        if (!dir.isValid())
            return false;
        // Otherwise the folder would be deleted when dir goes out of scope at the end of this
        // lambda, before any file is put in it.
        dir.setAutoRemove(false);
        stage = dir.path();
        return true;
    };

    Result r;
    r.route = Route::Desktop;
    QString body = m.text;
    QStringList files;
    // A long text does not fit a command line: it goes as a file with a note.
    if (m.text.toUtf8().size() > DesktopTextLimit) {
        // The limit counts UTF-8 bytes, not characters: 20000 two-byte letters make 40000 bytes,
        // above 32768, and go as a file. A text of exactly 32768 bytes stays on the command line.
        if (!stageFolder())
            return failure(QObject::tr("No folder for the message text can be made."));
        QFile f(stage + QLatin1Char('/') + QLatin1String(DesktopTextFile));
        // The flush brings out errors, such as a full disk, that a buffered write would not report
        // yet.
        if (!f.open(QIODevice::WriteOnly) || f.write(m.text.toUtf8()) < 0 || !f.flush())
            return failure(QObject::tr("The message text cannot be written to %1.").arg(f.fileName()));
        files << f.fileName();
        body = desktopTextNote();
        r.textAttached = true;
    }
    // The client shows the file's own name, so a file known by another name
    // is copied under that name.
    for (const Attachment& a : m.attachments) {
        const QString name = a.shownName();
        if (name == QFileInfo(a.path).fileName()) {
            // Absolute, so the path holds whatever folder the mail client runs in.
            files << QFileInfo(a.path).absoluteFilePath();
            continue;
        }
        if (!stageFolder())
            return failure(QObject::tr("No folder for the attachments can be made."));
        QString target = stage + QLatin1Char('/') + name;
        // QFile::copy does not overwrite, so a second file of the same name needs another target.
        // With two attachments both shown as a.pdf and nothing else in the list, the second
        // becomes 1-a.pdf. The text file is already in the list, so an attachment copied as
        // Message.txt is caught too.
        if (files.contains(target))
            target = stage + QLatin1Char('/') + QString::number(files.size()) + QLatin1Char('-') + name;
        if (!QFile::copy(a.path, target))
            return failure(QObject::tr("The attachment %1 cannot be copied.").arg(a.path));
        files << target;
    }

    QProcess p;
    p.setProgram(program);
    p.setArguments(desktopArguments(m, files, body));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    // The waitFor calls need no event loop, which lets this run on a worker thread; they block it
    // for up to 10 seconds here and 60 below.
    if (!p.waitForStarted(10000))
        return failure(QObject::tr("xdg-email could not be started: %1").arg(p.errorString()));
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        return failure(QObject::tr("The desktop mail client did not answer."));
    }
    // The exit code has a meaning only after a normal exit, so this test comes first.
    if (p.exitStatus() != QProcess::NormalExit)
        return failure(QObject::tr("xdg-email ended abnormally."));
    if (p.exitCode() != 0) {
        Result refused = failure(exitReason(p.exitCode()));
        refused.noClient = p.exitCode() == 3;
        return refused;
    }
    // Failures above return a Result of their own, so textAttached reaches the caller only with a
    // successful hand-over.
    r.ok = true;
    return r;
}

} // namespace mail
