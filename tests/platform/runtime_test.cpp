/*
 * Exercises the platform layer: procedures that call one another through coroutines, error
 * messages, settings, opening links and programs, and the edit menu. The helper windows talk
 * through a ThreadContext: a list leaves its request there and suspends in call, a form leaves its
 * response there and closes, and the list resumes with that response. Script and Recorder take the
 * place of the user and the desktop, so a test can supply answers and look at what was shown or
 * opened. Work that finishes later is checked after settle or a bounded wait.
 */
#include "platform/errors/ErrorManager.h"
#include "platform/help/Help.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "platform/shell/Shell.h"
#include "tests/support/Operator.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace runtime;

namespace {

// A window that closes with a response when told to.
class FormWindow : public QWidget {
public:
    FormWindow(ThreadContext& ctx) : ctx_(ctx) {}
    void finish(int response)
    {
        // The response has to be in the context before the window closes, since closing is what
        // hands it to the waiting caller.
        ctx_.GlobalResponse = response;
        close();
    }

private:
    // Borrowed from whoever started the window; for a called form it is the caller's own context.
    ThreadContext& ctx_;
};

// A list window whose code calls a form and notes what came back.
class ListWindow : public QWidget {
public:
    ListWindow(ThreadContext& ctx) : ctx(ctx) {}
    // Runs straight through to the co_await, so the form exists when insert returns to the test;
    // the last two steps wait until the form has closed.
    Task insert(const QString& form)
    {
        ctx.GlobalRequest = platform::InsertRecord;
        const int r = co_await call(form, ctx);
        ++resumed;
        responses.push_back(r);
    }
    ThreadContext& ctx;
    std::vector<int> responses;
    // Static, so it can still be read after the window that would have counted has been deleted.
    static inline int resumed = 0;
};

// Registers the test procedures and keeps track of the windows they create. Two of the callbacks
// capture this, so the object must outlive any start or call of those names.
struct Procedures {
    // QPointer turns null when its window is deleted, which lets a test ask whether a window is
    // still there.
    std::vector<QPointer<FormWindow>> forms;
    std::vector<QPointer<ListWindow>> lists;
    Procedures()
    {
        Runtime::get().registerProcedure("Brw:Nested", [this](ThreadContext& c, const Parameters&) {
            auto* l = new ListWindow(c);
            lists.push_back(l);
            return l;
        });
        Runtime::get().registerProcedure("Brw:List",
                                         [](ThreadContext& c, const Parameters&) { return new ListWindow(c); });
        Runtime::get().registerProcedure("Upd:Form", [this](ThreadContext& c, const Parameters&) {
            auto* f = new FormWindow(c);
            forms.push_back(f);
            return f;
        });
    }
};

using testing_support::settle;

} // namespace

// Two lists wait on a form at once, and closing either form must wake its own caller and leave the
// other waiting. The second pass closes them in the opposite order, so resuming does not depend on
// last in, first out.
TEST(Runtime, callsFromTwoWindowsResumeEachCallerInEitherOrder)
{
    testing_support::TestWorld tw;
    Procedures p;
    for (bool firstClosesFirst : {true, false}) {
        // Registered as "Brw:List" and started in two other spellings: names are matched without
        // regard to case.
        auto* a = static_cast<ListWindow*>(Runtime::get().start("brw:list"));
        auto* b = static_cast<ListWindow*>(Runtime::get().start("BRW:LIST"));
        ASSERT_TRUE(a && b);
        EXPECT_NE(&a->ctx, &b->ctx) << "a started procedure has a context of its own";
        // The second pass would otherwise find its forms at indexes 2 and 3 and read the closed
        // ones at 0 and 1.
        p.forms.clear();
        a->insert("Upd:Form");
        b->insert("Upd:Form");
        ASSERT_EQ(p.forms.size(), 2u);
        // A caller is disabled while its form is open and enabled again once it resumes.
        EXPECT_FALSE(a->isEnabled());
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(a->ctx.window.data(), p.forms[0].data()) << "the callee works on the caller's context";

        // With firstClosesFirst false, first is forms[1], which b opened, so b must be the one to
        // resume with RequestCompleted.
        FormWindow* first = firstClosesFirst ? p.forms[0] : p.forms[1];
        FormWindow* second = firstClosesFirst ? p.forms[1] : p.forms[0];
        first->finish(platform::RequestCompleted);
        settle();
        ListWindow* firstCaller = firstClosesFirst ? a : b;
        ListWindow* secondCaller = firstClosesFirst ? b : a;
        EXPECT_EQ(firstCaller->responses, std::vector<int>{platform::RequestCompleted}) << "resumed at once";
        EXPECT_TRUE(firstCaller->isEnabled());
        EXPECT_TRUE(secondCaller->responses.empty());
        second->finish(platform::RequestCancelled);
        settle();
        EXPECT_EQ(secondCaller->responses, std::vector<int>{platform::RequestCancelled});
        // Once the form is gone, the context's window is the caller again.
        EXPECT_EQ(secondCaller->ctx.window.data(), secondCaller);
        a->close();
        b->close();
        settle();
    }
    EXPECT_EQ(Runtime::get().openContexts(), 0);
}

// Builds a chain of list, nested list and form on one context, then deletes the outermost window.
// The two waiting coroutines must be dropped without running their remaining steps, and the
// windows they waited for must go as well.
TEST(Runtime, closingTheCallerClosesItsFormsAndDropsTheWaitingCode)
{
    testing_support::TestWorld tw;
    Procedures p;
    QPointer<ListWindow> list = static_cast<ListWindow*>(Runtime::get().start("Brw:List"));
    // A lookup called from the list calls a form in turn, all on one context.
    list->insert("Brw:Nested");
    ASSERT_EQ(p.lists.size(), 1u);
    p.lists[0]->insert("Upd:Form");
    ASSERT_EQ(p.forms.size(), 1u);
    EXPECT_EQ(&p.lists[0]->ctx, &list->ctx);
    // The counter is shared by all lists: the test above leaves it at 4, two callers in two
    // passes, when it ran earlier in the same process.
    ListWindow::resumed = 0;
    delete list.data(); // the frame closing it, say
    settle();
    EXPECT_TRUE(p.lists[0].isNull());
    EXPECT_EQ(ListWindow::resumed, 0) << "no code resumed on a closed window";
    EXPECT_TRUE(p.forms[0].isNull()) << "no form outlives its caller's context";
    EXPECT_EQ(Runtime::get().openContexts(), 0);
}

TEST(Runtime, unknownProcedureSaysSoAndEventsReachTheirReceiver)
{
    testing_support::TestWorld tw;
    Runtime& rt = Runtime::get();
    // Nobody is there to answer a message; a silent manager still records it for lastMessage.
    rt.errors().setSilent(true);
    EXPECT_EQ(rt.start("Brw:Missing"), nullptr);
    ASSERT_TRUE(rt.errors().lastMessage());
    EXPECT_TRUE(rt.errors().lastMessage()->text.contains("Brw:Missing"));

    struct Receiver : QObject {
        std::vector<std::pair<int, QVariant>> got;
        bool event(QEvent* e) override
        {
            // Codes from QEvent::User upwards are taken to be UserEvents. The cast is unchecked,
            // so nothing but Runtime::post may send this object events in that range.
            if (e->type() >= QEvent::User) {
                auto* u = static_cast<UserEvent*>(e);
                got.emplace_back(u->code(), u->payload());
                return true;
            }
            return QObject::event(e);
        }
    } r;
    Runtime::post(&r, 4095);
    Runtime::post(&r, 1040, QVariant(17));
    // post must return before delivery; both events arrive, in the order posted, once settle runs
    // the loop.
    EXPECT_TRUE(r.got.empty()) << "posted, not sent";
    settle();
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[0].first, 4095);
    EXPECT_EQ(r.got[1].first, 1040);
    EXPECT_EQ(r.got[1].second.toInt(), 17);
}

// A coroutine that sleeps between slices runs to its end while its owner lives, and stops without
// another slice when the owner is deleted.
TEST(Runtime, timedSlicesStopWithTheirWindow)
{
    testing_support::TestWorld tw;
    int slices = 0;
    // The captures live in the lambda object and not in the coroutine frame, so run and slices
    // must outlast each coroutine started here.
    auto run = [&](QObject* owner) -> Task {
        for (int i = 0; i < 3; ++i) {
            co_await after(1, owner);
            ++slices;
        }
    };
    auto* keep = new QObject;
    run(keep);
    // Waits at most 50 times 5 ms but leaves as soon as the third slice is counted, so a slow
    // machine gets time and a fast one loses none.
    for (int i = 0; i < 50 && slices < 3; ++i)
        QTest::qWait(5);
    EXPECT_EQ(slices, 3);

    slices = 0;
    auto* gone = new QObject;
    run(gone);
    // Deleted before the event loop has run again, so the coroutine is still in its first wait and
    // no slice has been counted.
    delete gone;
    // Far longer than three waits of 1 ms, so a slice that wrongly survived would show up.
    QTest::qWait(20);
    EXPECT_EQ(slices, 0);
    delete keep;
}

namespace {
// Plays the user: keeps each message presented and gives the scripted answers from the front, one
// per message. With no answers left it presses the message's default button.
struct Script : errors::Presenter {
    std::vector<unsigned> answers;
    std::vector<errors::Message> shown;
    unsigned present(const errors::Message& m) override
    {
        shown.push_back(m);
        unsigned a = answers.empty() ? m.defaultButton : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return a;
    }
};
} // namespace

TEST(ErrorManager, standardMessagesAndNoQuestionInsideATransaction)
{
    errors::ErrorManager em;
    Script s;
    em.setPresenter(&s);

    struct Case {
        files::Status status;
        const char* caption;
        const char* text;
    } cases[] = {
        {files::Status::RecordChanged, "Record Was Not Updated", "This record was changed by another station."},
        {files::Status::DupKey, "Duplicate Key Error",
         "Adding this record creates a duplicate entry for the key: CUS:CustomerNo_Key"},
    };
    for (const Case& c : cases) {
        // The last value says whether a transaction is open; false lets the message appear at
        // once.
        em.fileError({c.status, "Customer", "CUS:CustomerNo_Key", "", false});
        ASSERT_FALSE(s.shown.empty());
        EXPECT_EQ(s.shown.back().caption, c.caption);
        EXPECT_EQ(s.shown.back().text, c.text);
    }

    // The count is compared before and after, since the messages of the cases above are still in
    // the list.
    const std::size_t before = s.shown.size();
    em.fileError({files::Status::RecordChanged, "Customer", "", "", true});
    EXPECT_EQ(s.shown.size(), before) << "kept until the transaction is over";
    EXPECT_TRUE(em.hasPending());
    em.showPending();
    EXPECT_EQ(s.shown.size(), before + 1);

    // Used up in order: the first confirmDelete gets No and returns false, the second gets Yes and
    // returns true.
    s.answers = {errors::No, errors::Yes};
    EXPECT_FALSE(em.confirmDelete());
    EXPECT_TRUE(em.confirmDelete());
    EXPECT_EQ(s.shown.back().caption, "Confirm Delete");
    EXPECT_EQ(s.shown.back().text, "Are you sure you want to delete the highlighted record?");

    em.setSilent(true);
    EXPECT_FALSE(em.askYes("Go on?", errors::caption::Hey, errors::No)) << "silent: the default answer";
    // Even a question that was answered silently is recorded as the last message.
    EXPECT_EQ(em.lastMessage()->caption, "Hey!...");
}

// Writes entries with one manager and reads them with a second, so the values must have come from
// storage. A plain INI file then shows when a default applies.
TEST(Settings, entriesRoundTripAndIniFilesGiveDefaults)
{
    testing_support::TestWorld tw;
    {
        settings::SettingsManager s(tw.world());
        // Nothing is stored yet, so the default passed in comes back.
        EXPECT_EQ(s.fetch("Corvanta", "CusTabChoice", "1"), "1");
        s.update("Corvanta", "CusTabChoice", 3);
        // Both kinds of slash belong to the entry's name and must not split it into a path.
        s.update("Corvanta", "Path/With\\Slashes", "x");
        s.flush();
    }
    settings::SettingsManager again(tw.world());
    EXPECT_EQ(again.fetchInt("Corvanta", "CusTabChoice"), 3);
    EXPECT_EQ(again.fetch("", "CusTabChoice"), "3") << "the program's own section by default";
    EXPECT_EQ(again.fetch("Corvanta", "Path/With\\Slashes"), "x");

    QFile ini(tw.workPath("PVRPTS.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DISPLAY STRINGS 2.0]\nProgWinTitlePrvw=Building the report\nCancelAreYouSureText=Stop now, really?\n");
    // Closed before the manager reads it, so that the buffered text is in the file.
    ini.close();
    settings::SettingsManager texts(tw.workPath("PVRPTS.INI"));
    EXPECT_EQ(texts.fetch("DISPLAY STRINGS 2.0", "ProgWinTitlePrvw", "Generating Report"), "Building the report");
    // The file has no such entry, so the caller's default is used; the line above shows that an
    // existing entry wins over it.
    EXPECT_EQ(texts.fetch("DISPLAY STRINGS 2.0", "ProgWinPctText", "% Completed"), "% Completed");
    EXPECT_EQ(texts.fetch("DISPLAY STRINGS 2.0", "CancelAreYouSureText"), "Stop now, really?") << "a comma is text";
}

namespace {
// Installs itself as the desktop for as long as it lives and notes the requests without carrying
// them out. Returning true reports success to the caller.
struct Recorder : shell::Desktop {
    std::vector<QUrl> opened;
    std::vector<QStringList> started;
    bool openUrl(const QUrl& u) override
    {
        opened.push_back(u);
        return true;
    }
    bool startDetached(const QString& p, const QStringList& a) override
    {
        started.push_back(QStringList{p} + a);
        return true;
    }
    Recorder() { shell::setDesktop(this); }
    ~Recorder() override { shell::setDesktop(nullptr); }
};
} // namespace

// Checks which texts classify accepts as a web, mail or document target and the URL it builds from
// them, then that shellOpen passes on accepted targets alone.
TEST(Shell, onlySafeTargetsOpen)
{
    testing_support::TestWorld tw;
    QDir().mkpath(tw.workPath("letters"));
    // The file must exist: the same folder with Missing.doc is classified as None.
    QFile doc(tw.workPath("letters/Apology.doc"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();

    struct Case {
        QString target;
        shell::Target::Kind kind;
        QString url;
    } cases[] = {
        {"https://example.com/a?b=c", shell::Target::Web, "https://example.com/a?b=c"},
        {"HTTP://example.com", shell::Target::Web, "http://example.com"},
        {"www.example.com   ", shell::Target::Web, "https://www.example.com"},
        {"mailto:ann@example.com", shell::Target::Mail, "mailto:ann@example.com"},
        {"letters\\Apology.doc", shell::Target::Document,
         QUrl::fromLocalFile(tw.workPath("letters/Apology.doc")).toString()},
        {"file:///etc/passwd", shell::Target::None, ""},
        {"javascript:alert(1)", shell::Target::None, ""},
        {"letters/Missing.doc", shell::Target::None, ""},
        {"rm -rf /", shell::Target::None, ""},
        {"", shell::Target::None, ""},
    };
    for (const Case& c : cases) {
        shell::Target t = shell::classify(c.target, tw.world().workingFolder());
        EXPECT_EQ(t.kind, c.kind) << c.target.toStdString();
        if (c.kind != shell::Target::None) {
            EXPECT_EQ(t.url.toString(), c.url) << c.target.toStdString();
        }
    }
    // Must be in place before shellOpen, or the mail address would go to the real desktop.
    Recorder r;
    EXPECT_TRUE(shell::shellOpen("mailto:ann@example.com"));
    EXPECT_FALSE(shell::shellOpen("ftp://example.com"));
    // One entry for two calls: the ftp address was refused before it reached the desktop.
    ASSERT_EQ(r.opened.size(), 1u);
    // Works on UTF-8 bytes, so é becomes two escapes, and the slash is escaped too.
    EXPECT_EQ(shell::percentEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");

    // Help pages are read from the folder beside the program, never from the working folder or outside.
    const QString beside = QCoreApplication::applicationDirPath() + "/help";
    EXPECT_EQ(help::folder(), beside);
    // Just the last part of the name is kept, so the dots cannot lead out of the help folder.
    EXPECT_EQ(help::pagePath("../../etc/passwd"), beside + "/passwd");
    EXPECT_NE(help::folder(), tw.workPath("help"));
}

TEST(Shell, programsRunWithArgumentVectorsAndAreAwaited)
{
    testing_support::TestWorld tw;
    std::vector<int> codes;
    // Taken by value so that both stay alive in the coroutine frame while the program runs.
    auto run = [&](QString program, QStringList args) -> Task {
        const int code = co_await shell::runAndWait(program, args, nullptr);
        codes.push_back(code);
    };
    run("/bin/sh", {"-c", "exit 3"});
    run("/bin/true", {});
    run(tw.workPath("no-such-program"), {});
    for (int i = 0; i < 200 && codes.size() < 3; ++i)
        QTest::qWait(10);
    // The three programs may finish in any order. The -1 belongs to the one that could not be
    // started.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{-1, 0, 3}));

    // An argument is one argument, whatever it holds.
    std::vector<int> echoed;
    const QString out = tw.workPath("out.txt");
    // After -c and its script, "sh" becomes $0, the text with the semicolon $1 and the output path
    // $2. Were the arguments joined into one command line, the part after the semicolon would run
    // as a command.
    const QStringList args{"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "a; touch injected", out};
    auto quote = [&]() -> Task {
        const int code = co_await shell::runAndWait("/bin/sh", args, nullptr);
        echoed.push_back(code);
    };
    quote();
    for (int i = 0; i < 200 && echoed.empty(); ++i)
        QTest::qWait(10);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "a; touch injected");
    EXPECT_FALSE(QFile::exists(tw.workPath("injected")));
}

// A leading ~ marks an item that is shown disabled. Copy and Cut need a selection and Paste needs
// a clipboard that is not blank; when none of them is possible the menu is empty.
TEST(Shell, editMenuOffersWhatTheFieldAndClipboardAllow)
{
    QLineEdit e;
    QClipboard* cb = QApplication::clipboard();
    struct Case {
        QString text;
        int selStart, selLen;
        QString clipboard;
        QStringList items;
    } cases[] = {
        {"abc", 0, 2, "x", {"&Copy", "Cu&t", "&Paste"}},
        {"abc", 0, 2, "  ", {"&Copy", "Cu&t", "~&Paste"}},
        {"abc", -1, 0, "x", {"~&Copy", "~Cu&t", "&Paste"}},
        {"abc", -1, 0, "", {}},
    };
    for (const Case& c : cases) {
        e.setText(c.text);
        if (c.selStart >= 0)
            e.setSelection(c.selStart, c.selLen);
        else
            e.deselect();
        cb->setText(c.clipboard);
        // Set to the opposite of the expected value, here and for the memo below, so the result
        // must come from editMenuFor.
        bool entry = false;
        EXPECT_EQ(shell::editMenuFor(&e, "", &entry).items, c.items) << c.clipboard.toStdString();
        EXPECT_TRUE(entry);
    }
    bool entry = true;
    QPlainTextEdit memo;
    EXPECT_TRUE(shell::editMenuFor(&memo, "", &entry).items.isEmpty());
    EXPECT_FALSE(entry) << "not an entry field: no menu, the click is consumed";

    // Paste into an upper-case field, and cut.
    e.setProperty(shell::UpperCaseProperty, true);
    e.setText("");
    cb->setText("smith  ");
    // Choices count from 1 in the order Copy, Cut, Paste, so 3 pastes. Trailing blanks are dropped
    // and the text is raised to upper case, leaving the cursor after five letters.
    shell::applyEditChoice(&e, 3);
    EXPECT_EQ(e.text(), "SMITH");
    EXPECT_EQ(e.cursorPosition(), 5);
    // Two characters from index 1 of SMITH are "MI"; cutting them leaves "S" and "TH".
    e.setSelection(1, 2);
    shell::applyEditChoice(&e, 2);
    EXPECT_EQ(e.text(), "STH");
    EXPECT_EQ(cb->text(), "MI");
    QComboBox combo;
    combo.setEditable(true);
    // The extra entries come as one text split at the bar.
    EXPECT_TRUE(shell::editMenuFor(&combo, "Extra|More", &entry).items.contains("More"));
}
