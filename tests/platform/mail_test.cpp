/*
 * Tests mail from header encoding and routing up to the account window and the password prompt. A
 * message goes out by one of two routes: the SMTP tests send to a loopback server and read back
 * what it received, and the desktop tests read the arguments that a stub of the mail client
 * recorded. Most messages come from invoiceMessage, and the expectations repeat its names and
 * texts, so both must change together. The stub's exit code sits in the environment and remembered
 * passwords last for the run, so the tests that set them clear them again.
 */
#include "platform/mail/Account.h"
#include "platform/mail/AccountWindow.h"
#include "platform/mail/Mail.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "tests/support/Operator.h"
#include "tests/support/MailStandIns.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace mail;
using testing_support::DesktopStub;
using testing_support::click;
using testing_support::type;
using testing_support::SmtpServer;

// gtest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString and not in the unnamed one below. Failed comparisons then show the text in quotes.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A file that cannot be opened reads as empty, so two missing files compare equal; where that
// matters, a test checks existence too.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void and leaves only this one: the test is marked failed,
// but the caller goes on. The file is closed on return, so its bytes can be read at once.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The words of an encoded header, decoded again; plain text stays as it is.
QString decodeHeader(const QByteArray& h)
{
    if (!h.startsWith("=?"))
        return QString::fromUtf8(h);
    // The bytes of the words are joined before decoding, so a character divided between two words
    // still comes out whole.
    QByteArray utf8;
    for (QByteArray word : h.split('\n')) {
        // Removes the carriage return and the leading space that folding leaves around a word.
        word = word.trimmed();
        EXPECT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.constData();
        // 75 characters is the longest encoded word that RFC 2047 allows.
        EXPECT_LE(word.size(), 75);
        // The opening mark takes 10 characters and the closing one 2. "Jörg" is 5 bytes in UTF-8
        // and 8 in base64, so its word has 20 characters and mid(10, 8) is the payload.
        utf8 += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return QString::fromUtf8(utf8);
}

// The cast matters where char is signed: the bytes of "ü" would be negative there and pass the
// comparison. Line breaks and other control characters are allowed.
bool asciiOnly(const QByteArray& b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

// A small PDF-like file whose bytes the receiver must return unchanged.
QString makePdf(const QString& folder, const QString& name)
{
    QByteArray data("%PDF-1.4\n");
    // 37 and 256 share no factor, so the bytes run through all 256 values before they repeat.
    // Zeros, line breaks and high bytes are thus among them, which a faulty transfer encoding
    // would change. Every file made here has the same content.
    for (int i = 0; i < 4000; ++i)
        data += char(i * 37 % 256);
    const QString path = folder + '/' + name;
    writeFile(path, data);
    return path;
}

// A value that is no array gives an empty list, so a missing key fails the comparison instead of
// stopping the test.
QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& e : v.toArray())
        out << e.toString();
    return out;
}

// The value of an option in an argument vector ("--subject" → its text).
QStringList optionValues(const QStringList& args, const QString& option)
{
    QStringList out;
    // An option in last place has no value and is skipped. A repeated option gives its values in
    // order: "--cc a --cc b" yields a and b.
    for (qsizetype i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option)
            out << args[i + 1];
    return out;
}

// The sample has what is easily broken on the way: umlauts in name, subject and text, an
// apostrophe, a recipient without a name, and both kinds of line end. The attachment is always
// shown as IN00000007.pdf, whatever the file on disk is called.
Message invoiceMessage(const QString& pdf)
{
    Message m;
    m.from = {"office@dunmere.example", "Dunmere Büro"};
    m.to = {{"ann@customer.example", "Ann O'Neil"}, {"bob@customer.example"}};
    m.cc = {{"books@dunmere.example"}};
    m.bcc = {{"archive@dunmere.example"}};
    m.subject = "Rechnung für Müller #:00000007 – ✓";
    m.text = "Grüße,\nanbei die Rechnung.\r\nZweite Zeile: €100\n";
    m.attachments = {{pdf, "IN00000007.pdf"}};
    return m;
}

} // namespace

TEST(MailHeaders, encodedWordsRoundTripAndStayAscii)
{
    // 312 characters, or 360 bytes in UTF-8. A word of 75 characters holds at most 45 bytes, so
    // this text needs at least eight words and tests the folding.
    const QString longText = QString("Ärger über Öl und Straßen ").repeated(12);
    // A carriage return and a line feed each become a space, so the text cannot start a header of
    // its own. Text that already looks like an encoded word is encoded although it is ASCII, or
    // the reader would decode it.
    struct Case {
        QString text;
        bool encoded;
        QString decoded;
    } cases[] = {
        {"Invoice #:00000007", false, "Invoice #:00000007"},
        {"Rechnung für Müller", true, "Rechnung für Müller"},
        {"Emoji 😀 split", true, "Emoji 😀 split"},
        {longText, true, longText},
        {"Two\r\nBcc: evil@x.example", false, "Two  Bcc: evil@x.example"},
        {"looks =?encoded?= already", true, "looks =?encoded?= already"},
    };
    for (const Case& c : cases) {
        const QByteArray h = encodeHeaderText(c.text);
        SCOPED_TRACE(h.constData());
        EXPECT_TRUE(asciiOnly(h));
        EXPECT_EQ(h.startsWith("=?UTF-8?B?"), c.encoded);
        // A line feed that is left once the folds are gone would end the header. The copy is
        // needed because replace changes the array in place.
        EXPECT_FALSE(QByteArray(h).replace("\r\n ", "").contains('\n')) << "only folded lines";
        EXPECT_EQ(decodeHeader(encodeHeaderText(c.text)), c.decoded);
    }

    // An ASCII name is quoted, with its inner quotes escaped. An encoded name stands without
    // quotes, since mail readers need not decode an encoded word inside them.
    struct Box {
        Address a;
        QByteArray want;
    } boxes[] = {
        {{"ann@x.example"}, "<ann@x.example>"},
        {{"ann@x.example", "Ann \"The\" O'Neil"}, "\"Ann \\\"The\\\" O'Neil\" <ann@x.example>"},
        {{"jo@x.example", "Jörg"}, "=?UTF-8?B?" + QString("Jörg").toUtf8().toBase64() + "?= <jo@x.example>"},
    };
    for (const Box& b : boxes)
        EXPECT_EQ(encodeMailbox(b.a), b.want);
}

TEST(MailRules, addressesAndRoutes)
{
    // A domain needs no dot. The refused forms could change meaning further on: a leading hyphen
    // reads as an option, a line break starts a new SMTP command, and angle brackets close the
    // envelope address.
    struct AddressCase {
        QString address;
        bool valid;
    } addresses[] = {
        {"ann.o-neil+invoices@customer.example", true},
        {"ann@localhost", true},
        {"", false},
        {"no-at-sign", false},
        {"-attach@x.example", false},
        {"a b@x.example", false},
        {"a@x.example?attach=/etc/passwd", false},
        {"a@x.example\r\nRCPT TO:<b@y>", false},
        {"<a@x.example>", false},
        {"a@b@c", false},
        {"a@", false},
    };
    for (const AddressCase& c : addresses)
        EXPECT_EQ(isValidAddress(c.address), c.valid) << c.address.toStdString();

    // This message meets every condition for SMTP; each variant below takes one away, so a wrong
    // route points at its cause.
    Message full;
    full.from = {"office@x.example"};
    full.to = {{"ann@y.example"}};
    full.subject = "Invoice";
    // Port 0 means the usual port for the kind of security, as effectivePort shows below.
    const Account server{"smtp.x.example", 0, Account::Security::StartTls, "office"};
    Message blankSubject = full;
    blankSubject.subject = "   ";
    Message onlyBlankRecipients = full;
    // The list has two entries but no address, so the number of entries alone must not decide.
    onlyBlankRecipients.to = {{""}, {"  "}};
    Message onlyBcc = full;
    onlyBcc.to.clear();
    onlyBcc.bcc = {{"ann@y.example"}};
    Message noSender = full;
    noSender.from = {};
    struct RouteCase {
        const char* what;
        Message m;
        Account a;
        bool popUp;
        Route want;
    } routes[] = {
        {"complete", full, server, false, Route::Smtp},
        {"blind copies alone are recipients", onlyBcc, server, false, Route::Smtp},
        {"pop-up asked", full, server, true, Route::Desktop},
        {"blank subject", blankSubject, server, false, Route::Desktop},
        {"no recipient", onlyBlankRecipients, server, false, Route::Desktop},
        {"no server", full, Account{}, false, Route::Desktop},
        {"no sender", noSender, server, false, Route::Desktop},
    };
    for (const RouteCase& c : routes)
        EXPECT_EQ(chooseRoute(c.m, c.a, c.popUp), c.want) << c.what;

    // The name the recipient sees; it also names the staged copy, so it never
    // reaches outside its folder.
    struct NameCase {
        Attachment a;
        QString want;
    } names[] = {
        {{"/work/Pdf/IN00000007.pdf"}, "IN00000007.pdf"},
        {{"/tmp/x1.pdf", "IN00000007.pdf"}, "IN00000007.pdf"},
        {{"/tmp/x1.pdf", "../../etc/passwd"}, ".._.._etc_passwd"},
        {{"/tmp/x1.pdf", "a\"b\\c.pdf"}, "a_b_c.pdf"},
        {{"/tmp/x1.pdf", ".."}, "x1.pdf"},
    };
    // Slashes, backslashes and quotes become underscores. The name ".." holds none of them but
    // means the parent folder, so the file's own name, x1.pdf, is used instead.
    for (const NameCase& c : names)
        EXPECT_EQ(c.a.shownName(), c.want);

    EXPECT_EQ((Account{"h", 0, Account::Security::None, ""}).effectivePort(), 25);
    EXPECT_EQ((Account{"h", 0, Account::Security::StartTls, ""}).effectivePort(), 587);
    EXPECT_EQ((Account{"h", 0, Account::Security::Tls, ""}).effectivePort(), 465);
    // A login needs both a user name and an encrypted connection; with None the user name is
    // ignored.
    EXPECT_FALSE((Account{"h", 0, Account::Security::None, "u"}).needsLogin()) << "no login in the clear";
    EXPECT_TRUE((Account{"h", 0, Account::Security::Tls, "u"}).needsLogin());
}

TEST(MailSmtp, messageArrivesWithEnvelopeHeadersTextAndAttachment)
{
    SmtpServer server;
    ASSERT_GT(server.port, 0) << "the loopback server did not start";
    QTemporaryDir files;
    // The file on disk has another name than the one the recipient sees.
    const QString pdf = makePdf(files.path(), "tmp-4711.pdf");
    const Message m = invoiceMessage(pdf);

    const Result r = sendSmtp(m, server.account(), {});
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.route, Route::Smtp);

    // The server counts its messages from 1.
    const QJsonObject got = server.received(1);
    EXPECT_EQ(got["mail_from"].toString(), "office@dunmere.example");
    // The envelope lists To, Cc and Bcc in this order, and it is the one place where the blind
    // copy appears.
    EXPECT_EQ(strings(got["rcpt_tos"]), (QStringList{"ann@customer.example", "bob@customer.example",
                                                     "books@dunmere.example", "archive@dunmere.example"}));
    EXPECT_EQ(got["from"].toString(), "Dunmere Büro <office@dunmere.example>");
    EXPECT_EQ(got["to"].toString(), "Ann O'Neil <ann@customer.example>, bob@customer.example");
    EXPECT_EQ(got["cc"].toString(), "books@dunmere.example");
    EXPECT_FALSE(got["bcc_header"].toBool());
    EXPECT_EQ(got["subject"].toString(), m.subject);
    // The sample mixes line ends and SMTP sends CR LF, so carriage returns are dropped before
    // comparing.
    EXPECT_EQ(got["text"].toString().remove('\r'), "Grüße,\nanbei die Rechnung.\nZweite Zeile: €100\n");

    const QJsonArray atts = got["attachments"].toArray();
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0]["filename"].toString(), "IN00000007.pdf");
    EXPECT_EQ(atts[0]["type"].toString(), "application/pdf");
    // Equal hashes show that the attachment came through byte for byte.
    EXPECT_EQ(atts[0]["sha256"].toString(), QCryptographicHash::hash(readAll(pdf), QCryptographicHash::Sha256).toHex());

    const QByteArray raw = server.raw(1);
    EXPECT_FALSE(raw.contains("archive@dunmere.example")) << "blind copies only in the envelope";
    // The first blank line ends the headers; only the part before it is checked.
    EXPECT_TRUE(asciiOnly(raw.left(raw.indexOf("\r\n\r\n")))) << "headers are encoded";
}

TEST(MailSmtp, failuresAreReportedWithTheReason)
{
    SmtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir files;
    const QString pdf = makePdf(files.path(), "IN00000008.pdf");

    Message refused = invoiceMessage(pdf);
    // The other recipients are good, so this shows that one refusal fails the whole message and
    // nobody gets it.
    refused.cc = {{"refused@dunmere.example"}};
    Message missingFile = invoiceMessage(files.filePath("gone.pdf"));
    Message badRecipient = invoiceMessage(pdf);
    // Sent as it is, this address would end its own command and start DATA, so it has to be
    // refused as an address.
    badRecipient.bcc = {{"x@y.example>\r\nDATA"}};

    struct Case {
        const char* what;
        Message m;
        bool stopFirst;
        QStringList reasonHas;
    } cases[] = {
        {"refused recipient", refused, false, {"550", "No such user here"}},
        {"missing attachment", missingFile, false, {"gone.pdf"}},
        {"invalid recipient", badRecipient, false, {"not valid"}},
        {"stopped server", invoiceMessage(pdf), true, {"onnect"}},
    };
    for (const Case& c : cases) {
        // The server stays stopped from here on, so this case has to come last. Its expected
        // "onnect" fits the word with a capital or a small first letter.
        if (c.stopFirst)
            server.stop();
        const Result r = sendSmtp(c.m, server.account(), {});
        EXPECT_FALSE(r.ok) << c.what;
        for (const QString& part : c.reasonHas)
            EXPECT_TRUE(r.reason.contains(part)) << c.what << ": " << r.reason.toStdString();
    }
    EXPECT_TRUE(server.received(1).isEmpty()) << "nothing was accepted";
}

TEST(MailDesktop, argumentVectorCarriesTheMessage)
{
    DesktopStub stub;
    QTemporaryDir files;
    // This file already has the name to be shown, while the other one needs a renamed copy in the
    // staging folder.
    const QString ownName = makePdf(files.path(), "IN00000007.pdf");
    const QString otherName = makePdf(files.path(), "tmp-1.pdf");
    const QString staging = files.filePath("stage");

    Message plain = invoiceMessage(ownName);
    Message renamed = invoiceMessage(otherName);
    // The limit counts UTF-8 bytes: 16385 "ä" are 32770 bytes.
    Message longText = invoiceMessage(ownName);
    // Counted in characters this text would be half as long, so the case fails if the limit is not
    // taken in bytes.
    longText.text = QString("ä").repeated(16385);
    Message atLimit = invoiceMessage(ownName);
    // One byte for each character, so the text is exactly at the limit, which is still allowed.
    atLimit.text = QString("a").repeated(DesktopTextLimit);
    // The desktop route takes an unfinished message, since the operator can complete it in the
    // mail client.
    Message blank;
    blank.to = {{""}};

    struct Case {
        const char* what;
        Message m;
        QStringList attachedNames;
        bool textAttached;
    } cases[] = {
        {"attachment under its own name", plain, {"IN00000007.pdf"}, false},
        {"attachment copied under the name shown", renamed, {"IN00000007.pdf"}, false},
        {"long text as a file", longText, {"Message.txt", "IN00000007.pdf"}, true},
        {"text at the limit stays the body", atLimit, {"IN00000007.pdf"}, false},
        {"nothing filled in", blank, {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = sendDesktop(c.m, staging);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(r.route, Route::Desktop);
        EXPECT_EQ(r.textAttached, c.textAttached);
        // The stub counts its calls from 0, and each case makes exactly one, so n follows the
        // cases.
        const QStringList args = stub.call(n++);
        ASSERT_FALSE(args.isEmpty());
        EXPECT_EQ(args.front(), "--utf8");

        QStringList want;
        for (const Address& a : c.m.to)
            if (!a.address.isEmpty())
                want << a.address;
        // With no recipients this takes zero arguments from the end and compares two empty lists.
        EXPECT_EQ(args.mid(args.size() - want.size()), want) << "recipients last";
        EXPECT_EQ(optionValues(args, "--cc").size(), c.m.cc.size());
        EXPECT_EQ(optionValues(args, "--bcc").size(), c.m.bcc.size());
        if (!c.m.cc.isEmpty()) {
            EXPECT_EQ(optionValues(args, "--cc"), (QStringList{"books@dunmere.example"}));
        }
        if (!c.m.bcc.isEmpty()) {
            EXPECT_EQ(optionValues(args, "--bcc"), (QStringList{"archive@dunmere.example"}));
        }
        // An empty field must leave its option out, not pass it with an empty value.
        EXPECT_EQ(optionValues(args, "--subject"), c.m.subject.isEmpty() ? QStringList{} : QStringList{c.m.subject});

        const QStringList attached = optionValues(args, "--attach");
        QStringList names;
        for (const QString& f : attached)
            names << QFileInfo(f).fileName();
        // The order counts too: Message.txt comes before the message's own attachments, and the
        // check of its content below relies on that.
        EXPECT_EQ(names, c.attachedNames);
        for (const QString& f : attached)
            if (f.endsWith(".pdf")) {
                EXPECT_EQ(readAll(f), readAll(c.m.attachments.front().path));
            }
        if (c.textAttached) {
            // The body then holds only a note, and the full text is in the attached file as UTF-8.
            EXPECT_EQ(optionValues(args, "--body"), QStringList{desktopTextNote()});
            EXPECT_EQ(readAll(attached.front()), c.m.text.toUtf8());
        } else {
            EXPECT_EQ(optionValues(args, "--body"), c.m.text.isEmpty() ? QStringList{} : QStringList{c.m.text});
        }
    }
    EXPECT_EQ(readAll(ownName), readAll(otherName)) << "the copies left the originals alone";
    // Needed beside the comparison above, which two missing files would also pass.
    EXPECT_TRUE(QFile::exists(ownName) && QFile::exists(otherName));
}

TEST(MailDesktop, refusalsAndRouting)
{
    DesktopStub stub;
    QTemporaryDir files;
    Message m = invoiceMessage(makePdf(files.path(), "IN00000009.pdf"));

    // The pop-up setting sends through the desktop even with a server set,
    // and the server is never asked for a password.
    const Account server{"127.0.0.1", 1, Account::Security::None, ""};
    // The options are the pop-up flag, the password and the staging folder.
    Result r = send(m, server, SendOptions{true, {}, files.filePath("stage")});
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.route, Route::Desktop);
    EXPECT_EQ(stub.calls(), 1);

    struct Case {
        const char* exitCode;
        QString reasonHas;
    } cases[] = {{"3", "No desktop mail client"}, {"4", "code 4"}};
    // Exit code 3 has a wording of its own; another code is reported by its number.
    for (const Case& c : cases) {
        qputenv("MAIL_STUB_EXIT", c.exitCode);
        r = sendDesktop(m, files.filePath("stage"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.reason.contains(c.reasonHas)) << r.reason.toStdString();
    }

    // A server is set but the company has no address: the message went to a
    // desktop without a client, and the reason names the blank address, not the server.
    Message noSender = m;
    noSender.from = {};
    qputenv("MAIL_STUB_EXIT", "3");
    r = send(noSender, server, SendOptions{false, {}, files.filePath("stage")});
    EXPECT_FALSE(r.ok);
    // noClient tells the caller that setting up a server would help. Here one is set and the blank
    // sender is the obstacle, so it stays false; the same message without a server makes it true.
    EXPECT_FALSE(r.noClient) << "setting the server would not help";
    EXPECT_TRUE(r.reason.contains("e-mail address is blank")) << r.reason.toStdString();
    r = send(noSender, Account{}, SendOptions{false, {}, files.filePath("stage")});
    EXPECT_TRUE(r.noClient) << "without a server, setting one is the way out";
    // The variable belongs to the whole process and would make later desktop sends fail.
    qunsetenv("MAIL_STUB_EXIT");

    m.to = {{"-x@y.example"}};
    const int before = stub.calls();
    r = sendDesktop(m, files.filePath("stage"));
    EXPECT_FALSE(r.ok) << "an address that reads as an option";
    // The count is unchanged, so the address was refused before the mail client was started.
    EXPECT_EQ(stub.calls(), before);
}

namespace {
// Holds the result of a background send, empty until the coroutine resumes. The coroutine writes
// through this object, so it must live until then or until the owner is deleted.
struct Waiter {
    std::optional<Result> result;
    // Message, account and options are taken by value because the coroutine goes on after its
    // caller has returned.
    runtime::Task run(Message m, Account a, SendOptions o, QObject* owner)
    {
        Result r = co_await sendInBackground(std::move(m), a, std::move(o), owner);
        result = r;
    }
};
} // namespace

TEST(MailSend, windowsAwaitTheSendOnAWorker)
{
    SmtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir files;
    Message m = invoiceMessage(makePdf(files.path(), "IN00000010.pdf"));

    QObject owner;
    Waiter w;
    w.run(m, server.account(), {}, &owner);
    EXPECT_FALSE(w.result) << "the caller goes on while the worker sends";
    // Waiting this way runs the event loop, which the coroutine needs to resume on this thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.result.has_value(); }, 20000));
    ASSERT_TRUE(w.result);
    EXPECT_TRUE(w.result->ok) << w.result->reason.toStdString();
    EXPECT_EQ(server.received(1)["subject"].toString(), m.subject);

    // An owner that goes first takes the waiting code with it.
    auto* gone = new QObject;
    Waiter never;
    never.run(m, server.account(), {}, gone);
    delete gone;
    QTest::qWait(300);
    // Deleting the owner does not stop the send: the second message still reaches the server, and
    // only the code waiting for it is dropped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(server.dir.filePath("msg2.json")); }, 20000));
    // Gives a wrongly resumed coroutine time to store its result before the check.
    QTest::qWait(100);
    EXPECT_FALSE(never.result);
}

TEST(MailAccount, windowStoresTheAccountThroughSettings)
{
    testing_support::TestWorld tw;
    // The window writes through this manager; the later ones are built anew on the same world, to
    // show that the account was really stored.
    settings::SettingsManager store(tw.world());
    {
        AccountWindow w(store);
        w.show();
        auto* host = w.findChild<QLineEdit*>("MailHost");
        auto* port = w.findChild<QSpinBox*>("MailPort");
        auto* security = w.findChild<QComboBox*>("MailSecurity");
        auto* user = w.findChild<QLineEdit*>("MailUser");
        ASSERT_TRUE(host && port && security && user);
        EXPECT_EQ(security->currentText(), "STARTTLS") << "the default";
        type(host, "smtp.dunmere.example");
        type(port, "2525");
        type(security, "TLS");
        type(user, "office");
        // The user name typed before is kept while the field is disabled: after the change back to
        // TLS, "office" is what gets stored.
        type(security, "None");
        EXPECT_FALSE(user->isEnabled()) << "no login in the clear";
        type(security, "TLS");
        EXPECT_TRUE(user->isEnabled());
        click(&w, "MailOk");
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    settings::SettingsManager again(tw.world());
    Account a = loadAccount(again);
    EXPECT_EQ(a.host, "smtp.dunmere.example");
    EXPECT_EQ(a.port, 2525);
    EXPECT_EQ(a.security, Account::Security::Tls);
    EXPECT_EQ(a.user, "office");

    // Cancel keeps what was stored; the window opens with it.
    AccountWindow w(again);
    w.show();
    auto* host = w.findChild<QLineEdit*>("MailHost");
    EXPECT_EQ(host->text(), "smtp.dunmere.example");
    type(host, "");
    click(&w, "MailCancel");
    // Another new manager, so an edit that Cancel failed to drop would show here.
    EXPECT_EQ(loadAccount(settings::SettingsManager(tw.world())).host, "smtp.dunmere.example");
}

namespace {
// Await the prompt as a window does, into *out.
runtime::Task awaitPassword(Account a, std::optional<std::optional<QString>>* out)
{
    *out = co_await passwordFor(nullptr, a);
}
// The outer optional is empty while the coroutine waits, the inner one when the operator
// cancelled. The target of out must outlive the wait.
runtime::Task awaitSend(Message m, Account a, bool popUp, std::optional<std::optional<SendOptions>>* out)
{
    *out = co_await prepareSend(nullptr, m, a, popUp);
}
} // namespace

TEST(MailAccount, passwordIsAskedOncePerRunAndStoredNowhere)
{
    testing_support::TestWorld tw;
    settings::SettingsManager store(tw.world());
    // No other test here uses this host, so a password remembered elsewhere cannot answer in place
    // of the prompt.
    const Account a{"smtp.prompt.example", 0, Account::Security::StartTls, "office"};
    saveAccount(store, a);

    int prompts = 0;
    // The prompt is a window of its own, not a nested loop over the program.
    auto answer = [&](const char* text, bool ok) {
        QInputDialog* d = nullptr;
        // The prompt has no parent window, so it is looked for among the visible top-level
        // widgets. The assertion below leaves only this lambda, not the test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* i = qobject_cast<QInputDialog*>(w); i && i->isVisible())
                d = i;
        ASSERT_TRUE(d);
        EXPECT_EQ(d->objectName(), "MailPassword");
        EXPECT_EQ(d->textEchoMode(), QLineEdit::Password);
        // The rest of the program stays usable while the prompt is open.
        EXPECT_FALSE(QApplication::activeModalWidget());
        ++prompts;
        d->setTextValue(text);
        ok ? d->accept() : d->reject();
        // Lets the waiting coroutine take the answer before the test looks at it.
        testing_support::settle();
    };
    std::optional<std::optional<QString>> got;
    auto password = [&](const Account& acc) {
        // Without the reset, the previous answer would pass for a new one.
        got.reset();
        awaitPassword(acc, &got);
    };

    password(a);
    EXPECT_FALSE(got) << "waits for the answer";
    answer("", false);
    ASSERT_TRUE(got);
    // Cancelling is not remembered, so the next call asks again; that makes two prompts, and the
    // third call is answered from memory.
    EXPECT_FALSE(*got) << "cancelled";
    password(a);
    answer("s3cret-Ø", true);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, QString("s3cret-Ø"));
    password(a);
    ASSERT_TRUE(got) << "no second prompt";
    EXPECT_EQ(*got, QString("s3cret-Ø"));
    EXPECT_EQ(prompts, 2);
    password(Account{"h", 0, Account::Security::None, "office"});
    ASSERT_TRUE(got) << "no login, no prompt";
    // An account that needs no login gets an empty password at once, which differs from a
    // cancelled prompt.
    EXPECT_EQ(*got, QString());
    EXPECT_EQ(prompts, 2);

    // Write first, or the file might not yet hold what the manager has in memory. The search uses
    // just the ASCII part, as the last letter could be stored in an escaped form.
    store.flush();
    EXPECT_FALSE(readAll(store.fileName()).contains("s3cret")) << "never written to the settings";
    // Forgetting the password makes the send below prompt again, and leaves nothing behind for
    // later tests.
    forgetPassword(a);
    EXPECT_FALSE(rememberedPassword(a));

    // Before a send: only a message for the server asks.
    Message m;
    m.from = {"office@dunmere.example"};
    m.to = {{"ann@customer.example"}};
    m.subject = "Invoice";
    std::optional<std::optional<SendOptions>> o;
    awaitSend(m, a, true, &o);
    ASSERT_TRUE(o && *o);
    EXPECT_TRUE((*o)->popUp);
    EXPECT_TRUE((*o)->password.isEmpty());
    EXPECT_EQ(prompts, 2) << "the desktop client needs no password";
    o.reset();
    // The same message without the pop-up goes to the server, so it waits for the password and
    // hands it on in the options.
    awaitSend(m, a, false, &o);
    answer("again", true);
    ASSERT_TRUE(o && *o);
    EXPECT_EQ((*o)->password, "again");
    EXPECT_EQ(prompts, 3);
}
