/*
 * Runs the memo windows of the documents, the list and form of standard memos, and the text rules
 * beneath them. Each window test builds a Program, which seeds a new world and registers the
 * windows, and then opens them by name. A memo window edits a copy of the record's text: Select
 * opens the list, the chosen memo is appended in the window, and only OK writes the text back to
 * the context. The answer comes through a coroutine after the window has closed, so tests settle
 * the event loop before reading it. Globals carry the list's role, the default memo flag and the
 * values handed to a printed document.
 */
#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/access/Session.h"
#include "platform/help/Help.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "shared/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/memos/MemoRules.h"
#include "tables/memos/MemoWindows.h"
#include "tables/setup/SetupWindows.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using files::Level;
using testing_support::click;
using testing_support::settle;
using testing_support::type;

namespace {

// One seeded run of the program. The runtime and the session are shared by the whole process, so
// the constructor resets what an earlier test left and the destructor takes its own parts out
// again.
struct Program {
    testing_support::TestWorld tw;
    testing_support::Operator person;
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        routines::registerProcedures(rt);
        tables::registerSetupWindows(rt);
        // The session is a single shared object, and a state kept from an earlier test could
        // change what the windows allow.
        accesskit::Session::instance().reset();
        // EXPECT, because a fatal assertion cannot be used in a constructor.
        EXPECT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
    }
    ~Program()
    {
        // Windows close before the presenter is removed and before the world they read from is
        // destroyed with the members.
        runtime::Runtime::get().closeAll();
        runtime::Runtime::get().errors().setPresenter(nullptr);
    }

    // Writes through a context of its own, so the buffers of the test's context stay as they are.
    void addMemo(const char* title, const QString& text, bool isDefault = false)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.Memos.open(), Level::Benign);
        data::Memos::table().clear(c.MEM);
        // Comes after the clear, which would wipe what it sets, and before the fields are filled.
        ASSERT_EQ(c.Access.Memos.primeAutoInc(), Level::Benign);
        c.MEM.TITLE = title;
        c.MEM.MEMOS = text;
        c.MEM.DEFAULTMEMO = isDefault ? 1 : 0;
        ASSERT_EQ(c.Access.Memos.insert(), Level::Benign);
        c.Access.Memos.close();
    }
};

// Finds a visible window by name and type, or null. Closed windows can linger among the top-level
// ones until they are deleted, so hidden ones are passed over.
template <class T> T* shownWindow(const char* name)
{
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            if (auto* t = qobject_cast<T*>(w))
                return t;
    return nullptr;
}

lists::ListFrame* memoList()
{
    return shownWindow<lists::ListFrame>("Brw:StandardMemo");
}

// Selects the list's row whose title is given, as a click on it does.
void pick(lists::ListFrame* list, const QString& title)
{
    // Compares every cell, so the column order does not matter. Without a match the selection
    // stays as it was, and a test would go on with the wrong row.
    auto* m = list->list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int col = 0; col < m->columnCount(); ++col)
            if (m->cellText(r, col) == title)
                list->list()->setCurrentRow(r);
}

// Returns while the window is still open; the answer is filled in only after it closes. It holds
// ctx and answer by reference, so both must live until then.
runtime::Task callMemo(data::Context& ctx, int& answer, const char* window = "Win:InvoiceMemo",
                       bool readOnly = false)
{
    platform::Parameters params;
    params.insert(QStringLiteral("ReadOnly"), readOnly);
    answer = co_await runtime::call(window, ctx, params);
}

} // namespace

// The limit counts the line break too: 995 characters, 2 for the break and the first 3 of the
// standard memo make 1000. A memo already at 1000 gets nothing, not even the break.
TEST(MemoRules, aStandardMemoGoesOnALineOfItsOwnWithinTheLength)
{
    const QString long995(995, QChar('x'));
    struct Case {
        QString invoice, standard, expected;
    } cases[] = {
        {long995, "ABCDEFGHIJ", long995 + "\r\nABC"},
        {"Thanks", "Net 30   ", "Thanks\r\nNet 30"},
        {"Thanks   ", "   ", "Thanks   "}, // a blank memo changes nothing
        {"", "Net 30", "Net 30"},
        {QString(1000, QChar('y')), "more", QString(1000, QChar('y'))},
    };
    for (const Case& c : cases) {
        const QString got = tables::memos::appendMemo(c.invoice, c.standard);
        EXPECT_EQ(got, c.expected) << c.standard.toStdString();
        EXPECT_LE(got.size(), tables::memos::MemoLength);
    }
    // Records keep line ends as two characters while the text box uses one, so text is converted
    // both ways.
    EXPECT_EQ(tables::memos::storedMemo("a\nb"), "a\r\nb");
    EXPECT_EQ(tables::memos::shownMemo("a\r\nb"), "a\nb");
}

// Select appends the memo chosen in the list; OK keeps the result, cut to the
// memo's length; a blank memo or a cancelled choice changes nothing.
TEST(InvoiceMemo, selectAppendsTheChosenMemo)
{
    struct Case {
        const char* name;
        QString before;
        const char* chosen; // null: the list is cancelled
        QString after;
    } cases[] = {
        {"cut at the length", QString(995, QChar('x')), "Long", QString(995, QChar('x')) + "\r\nABC"},
        {"blank memo", "Thanks", "Blank", "Thanks"},
        {"cancelled", "Thanks", nullptr, "Thanks"},
        {"first memo", "", "Short", "Net 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program for each case, so the three memos are stored once and no window is carried
        // over.
        Program p;
        p.addMemo("Long", "ABCDEFGHIJ");
        p.addMemo("Blank", "");
        p.addMemo("Short", "Net 30");
        data::Context ctx(p.tw.world());
        // Set before the call, because the window takes its text from the record when it opens.
        ctx.INV.Memos = c.before;
        int answer = 0;
        callMemo(ctx, answer);
        auto* w = shownWindow<QWidget>("Win:InvoiceMemo");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Invoice Memo...");
        QTest::mouseClick(w->findChild<QPushButton*>("Select"), Qt::LeftButton);
        lists::ListFrame* list = memoList();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->windowTitle(), "Select a Standard Memo for the Invoice...");
        EXPECT_EQ(list->button("Close")->text(), "Cancel");
        // The window tells the list its role through this global. Reading it empties it, so a list
        // opened later on its own does not act as a chooser.
        EXPECT_EQ(data::GLO().SelectString.str(), "") << "the role is read once";
        if (c.chosen) {
            pick(list, c.chosen);
            QTest::mouseClick(list->button("Select"), Qt::LeftButton);
        } else {
            QTest::mouseClick(list->button("Close"), Qt::LeftButton);
        }
        settle();
        // The box is checked before OK, with its line ends converted to the stored form.
        EXPECT_EQ(tables::memos::storedMemo(w->findChild<QPlainTextEdit*>("MEMOS")->toPlainText()), c.after);
        QTest::mouseClick(w->findChild<QPushButton*>("OK"), Qt::LeftButton);
        settle();
        // Holds for the cancelled case as well: cancelling the list only returns to the memo
        // window, which is then closed with OK.
        EXPECT_EQ(answer, platform::RequestCompleted);
        EXPECT_EQ(ctx.INV.Memos.qstr(), c.after);
    }
}

// Cancel leaves the invoice's memo as it was, whatever was typed or appended.
TEST(InvoiceMemo, cancelKeepsTheMemoAndReadOnlyTypesNothing)
{
    Program p;
    p.addMemo("Short", "Net 30");
    data::Context ctx(p.tw.world());
    ctx.INV.Memos = "Deliver to the back door";
    int answer = 0;
    callMemo(ctx, answer);
    auto* w = shownWindow<QWidget>("Win:InvoiceMemo");
    ASSERT_TRUE(w);
    auto* text = w->findChild<QPlainTextEdit*>("MEMOS");
    text->setFocus();
    QTest::keyClicks(text, " please");
    QTest::mouseClick(w->findChild<QPushButton*>("Select"), Qt::LeftButton);
    lists::ListFrame* list = memoList();
    ASSERT_TRUE(list);
    pick(list, "Short");
    QTest::mouseClick(list->button("Select"), Qt::LeftButton);
    settle();
    // Shows that the text really changed, without which the Cancel check below would prove
    // nothing.
    EXPECT_TRUE(text->toPlainText().endsWith("Net 30"));
    QTest::mouseClick(w->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    settle();
    EXPECT_EQ(answer, platform::RequestCancelled);
    EXPECT_EQ(ctx.INV.Memos.str(), "Deliver to the back door");

    callMemo(ctx, answer, "Win:InvoiceMemo", true);
    w = shownWindow<QWidget>("Win:InvoiceMemo");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->findChild<QPlainTextEdit*>("MEMOS")->isReadOnly());
    EXPECT_FALSE(w->findChild<QPushButton*>("Select")->isEnabled());
    // Closed and settled here so the waiting call ends while ctx and answer still exist.
    w->close();
    settle();
}

// At most one default memo: the box is shut on the others while one is
// stored, and GLO:DefaultMemo follows what is stored, not the unsaved box.
TEST(StandardMemos, oneDefaultAndTheGlobalFollowsTheStoredMemos)
{
    Program p;
    p.addMemo("Thanks", "Thank you for your business.");
    // A reference, so each check below reads the current value.
    data::Globals& g = data::GLO();
    auto* list = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start("Brw:StandardMemo"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Standard Memo Records...");
    EXPECT_EQ(list->button("Close")->text(), "Close");

    // Each call gives the pointer of a newly opened form, as the previous one is gone after OK or
    // Cancel.
    auto openForm = [&](const char* button) {
        QTest::mouseClick(list->button(button), Qt::LeftButton);
        return shownWindow<window::Form>("Upd:StandardMemo");
    };
    // A new memo made the default.
    window::Form* form = openForm("Insert");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Add a Memo...");
    type(form, "TITLE", "Terms");
    type(form, "MEMOS", "Net 30");
    auto* box = form->findChild<QCheckBox*>("DEFAULTMEMO");
    ASSERT_TRUE(box->isEnabled());
    click(box);
    EXPECT_EQ(g.DefaultMemo, 0) << "nothing stored yet";
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(g.DefaultMemo, 1);

    // Another memo cannot be made the default while it is.
    pick(list, "Thanks");
    form = openForm("Change");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change a Memo...");
    EXPECT_FALSE(form->findChild<QCheckBox*>("DEFAULTMEMO")->isEnabled());
    // A real edit, so that OK has something to save while the default stays with the other memo.
    QTest::keyClicks(form->findChild<QPlainTextEdit*>("MEMOS"), "Many ");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(g.DefaultMemo, 1) << "saving another memo leaves the stored default";

    // The default memo itself can give it up; a cancelled change keeps it.
    for (bool save : {false, true}) {
        // The cancelled pass has to come first: it leaves Terms the default, which the saving pass
        // then gives up.
        pick(list, "Terms");
        form = openForm("Change");
        ASSERT_TRUE(form);
        box = form->findChild<QCheckBox*>("DEFAULTMEMO");
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
        click(box);
        QTest::mouseClick(save ? form->okButton() : form->cancelButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(g.DefaultMemo, save ? 0 : 1) << save;
    }
    pick(list, "Thanks");
    form = openForm("Change");
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->findChild<QCheckBox*>("DEFAULTMEMO")->isEnabled()) << "free again for the others";
    click(form, "DEFAULTMEMO");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(g.DefaultMemo, 1);

    // The default memo's row is red; the sort column comes first.
    auto* model = list->list()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        // Column 1 holds the title. The colour is compared both ways, so a red row that is not the
        // default fails too.
        const bool isDefault = model->cellText(r, 1) == "Thanks";
        EXPECT_EQ(model->data(model->index(r, 0), Qt::ForegroundRole).value<QColor>() == QColor(255, 0, 0), isDefault)
            << r;
    }
    QHeaderView* header = list->list()->table()->horizontalHeader();
    EXPECT_EQ(header->visualIndex(0), 0);
    list->findChild<QTabBar*>()->setCurrentIndex(1);
    settle();
    // Logical column 1 now stands at visual place 0: the columns are moved in the header, not
    // renumbered in the model.
    EXPECT_EQ(header->visualIndex(1), 0) << "the title leads on the title tab";

    // Deleting the default memo leaves none.
    pick(list, "Thanks");
    // Answers the question asked before deleting.
    p.person.answers = {errors::Yes};
    QTest::mouseClick(list->button("Delete"), Qt::LeftButton);
    settle();
    EXPECT_EQ(g.DefaultMemo, 0);
}

// The frame's blank documents: the list picks the memo, and closing it prints
// the blank form in every case, reversed when the letterhead is.
TEST(StandardMemos, blankDocumentPrintsAfterTheListCloses)
{
    // StartUp selects the document: 12 the credit memo, 13 the invoice, 14 the purchase order. A
    // reversed letterhead selects the variant whose name ends in Reverse.
    struct Case {
        int startUp;
        bool reverse;
        bool choose;
        const char* document;
        const char* memo;
    } cases[] = {
        {13, false, true, "Prn:Invoice", "Net 30"},        {13, false, false, "Prn:Invoice", ""},
        {13, true, true, "Prn:InvoiceReverse", "Net 30"},  {12, false, true, "Prn:CreditMemo", "Net 30"},
        {14, true, false, "Prn:PurchaseOrderReverse", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        Program p;
        p.addMemo("Short", "Net 30");
        {
            // Stored and closed in its own block before the list starts, so the setting is read
            // from the file.
            data::Context s(p.tw.world());
            s.Access.SetRep.open();
            s.SER.RECORDNO = 1;
            ASSERT_EQ(s.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
            s.SER.ReverseLogo = c.reverse ? 1 : 0;
            ASSERT_EQ(s.Access.SetRep.update(), Level::Benign);
            s.Access.SetRep.close();
        }
        // The documents, as they find the hand-over values when they start.
        std::vector<std::tuple<QString, int, std::string>> printed;
        // Recorders take the place of the real documents and note which one starts and what it
        // finds in the globals at that moment.
        for (const char* d : {"Prn:Invoice", "Prn:InvoiceReverse", "Prn:CreditMemo", "Prn:CreditMemoReverse",
                              "Prn:PurchaseOrder", "Prn:PurchaseOrderReverse"}) {
            const QString name = d;
            runtime::Runtime::get().registerProcedure(
                name, [&printed, name](platform::ThreadContext&, const platform::Parameters&) {
                    printed.emplace_back(name, data::GLO().StartUp, data::GLO().Memos.str());
                    // No window is opened; the cast gives the lambda the pointer type a procedure
                    // returns.
                    return static_cast<QWidget*>(nullptr);
                });
        }
        data::GLO().StartUp = c.startUp;
        // Must be replaced even when nothing is chosen, since closing the list still prints and
        // the memo is then expected empty.
        data::GLO().Memos = "left over";
        auto* list = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start("Brw:StandardMemo"));
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->button("Select")->isVisible()) << "select mode whatever the request";
        if (c.choose) {
            pick(list, "Short");
            QTest::mouseClick(list->button("Select"), Qt::LeftButton);
        } else {
            QTest::mouseClick(list->button("Close"), Qt::LeftButton);
        }
        settle();
        // One document per run, neither skipped on Close nor printed twice after Select.
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(std::get<0>(printed[0]), c.document);
        // The start value has been replaced by 5 in each case by the time the document runs.
        EXPECT_EQ(std::get<1>(printed[0]), 5);
        EXPECT_EQ(std::get<2>(printed[0]), c.memo);
    }
}

// The credit memo's window edits CRE:Memos the same way; the list's call
// only shows it, and Cancel keeps the memo as it was.
TEST(CreditMemoMemo, editsTheCreditMemosTextAndTheListOnlyShowsIt)
{
    // Follows the invoice's path with CRE in place of INV, so a window bound to the wrong record
    // would show in the check of INV below.
    Program p;
    p.addMemo("Short", "Net 30");
    data::Context ctx(p.tw.world());
    ctx.CRE.Memos = "Returned unopened";
    int answer = 0;
    callMemo(ctx, answer, "Win:CreditMemo");
    auto* w = shownWindow<QWidget>("Win:CreditMemo");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Credit Memo...");
    click(w, "Select");
    lists::ListFrame* list = memoList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Select a Standard Memo for the Credit Memo...");
    pick(list, "Short");
    click(list->button("Select"));
    settle();
    click(w, "OK");
    settle();
    EXPECT_EQ(answer, platform::RequestCompleted);
    EXPECT_EQ(ctx.CRE.Memos.str(), "Returned unopened\r\nNet 30");
    EXPECT_EQ(ctx.INV.Memos.str(), "") << "the invoice's memo is not the window's";

    callMemo(ctx, answer, "Win:CreditMemo");
    w = shownWindow<QWidget>("Win:CreditMemo");
    ASSERT_TRUE(w);
    type(w, "MEMOS", "x");
    click(w, "Cancel");
    settle();
    // Still the text saved by the first call; what was typed before Cancel is gone.
    EXPECT_EQ(ctx.CRE.Memos.str(), "Returned unopened\r\nNet 30");

    callMemo(ctx, answer, "Win:CreditMemo", true);
    w = shownWindow<QWidget>("Win:CreditMemo");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->findChild<QPlainTextEdit*>("MEMOS")->isReadOnly());
    EXPECT_FALSE(w->findChild<QPushButton*>("Select")->isEnabled());
    EXPECT_EQ(data::GLO().ThreadNo, 0) << "nothing is handed over in a global";
    w->close();
    settle();
}

// F1 on each document's memo window opens that window's own page.
TEST(DocumentMemos, eachWindowOpensItsOwnHelpPage)
{
    Program p;
    // The purchase-order forms register it; the memo window is the same for all three.
    runtime::Runtime::get().registerProcedure("Win:PurchaseOrderMemo", Win::PurchaseOrderMemo);
    struct Case {
        const char* window;
        const char* page;
    } cases[] = {{"Win:InvoiceMemo", "idh_wininvoicememo.htm"},
                 {"Win:CreditMemo", "idh_wincreditmemo.htm"},
                 {"Win:PurchaseOrderMemo", "idh_winpurchaseordermemos.htm"}};
    for (const Case& c : cases) {
        data::Context ctx(p.tw.world());
        int answer = 0;
        callMemo(ctx, answer, c.window);
        auto* w = shownWindow<QWidget>(c.window);
        ASSERT_TRUE(w) << c.window;
        // Looked up from the text box, where the focus is when F1 is pressed, so the page has to
        // be found from a control inside the window.
        EXPECT_EQ(help::pageFor(w->findChild<QPlainTextEdit*>("MEMOS")), c.page) << c.window;
        EXPECT_TRUE(help::pageExists(c.page)) << c.page;
        // Closed within the pass, because the call still refers to this pass's ctx and answer.
        w->close();
        settle();
    }
}
