/*
 * Checks the shipped help pages as files and the help window as an operator works it, with real
 * key presses and mouse clicks. The page test reads the HTML in help::folder() and compares it
 * with what help::pages() reports. The window tests create a TestWorld, open the window through
 * the help functions, fetch it from HelpWindow::current() and find its widgets by object name. The
 * window stays between calls, so the test that counts steps of history deletes it first.
 */
#include "platform/help/Help.h"
#include "platform/help/HelpWindow.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBrowser>
#include <QToolButton>

namespace {

using testing_support::settle;

// Compares the whole text and returns the first match. A missing title gives null, so callers
// assert the result before they pass it to clickItem.
QListWidgetItem* itemTitled(QListWidget* list, const QString& title)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == title)
            return list->item(i);
    return nullptr;
}

void clickItem(QListWidget* list, QListWidgetItem* item)
{
    // An item scrolled out of view has its rectangle outside the viewport, where a click would
    // miss it. The rectangle is in viewport coordinates, so the viewport gets the click and not
    // the list.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    settle();
}

// The shipped pages hold together: each has a title, and every link between
// them leads to a page that is there.
TEST(HelpPages, everyPageHasATitleAndEveryLinkAPage)
{
    QDir dir(help::folder());
    const QStringList files = dir.entryList({"*.htm"}, QDir::Files);
    // Without this an empty or wrong folder would pass, as the loop would have nothing to check.
    ASSERT_TRUE(files.contains("index.htm")) << help::folder().toStdString();
    // The capture stops at a # sign: "a.htm#top" gives "a.htm", and "#top" gives an empty target.
    const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)[^\"]*\""));
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(QRegularExpression("<title>[^<]+</title>"))) << f.toStdString();
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // An empty target stays on the same page, and a colon marks a scheme such as mailto:,
            // so neither names a file here.
            if (target.isEmpty() || target.contains(':'))
                continue;
            // A target may also be another file of the folder, such as a style sheet, which is no
            // help page.
            EXPECT_TRUE(help::pageExists(target) || QFileInfo::exists(dir.filePath(target)))
                << f.toStdString() << " links to " << target.toStdString();
        }
    }
    std::vector<help::Page> pages = help::pages();
    // A title equal to the file's base name, "idh_x" for idh_x.htm, counts as no title.
    EXPECT_EQ(pages.size(), std::size_t(files.size()));
    for (const help::Page& p : pages)
        EXPECT_NE(p.title, QFileInfo(p.file).completeBaseName()) << p.file.toStdString();
}

TEST(HelpWindow, searchFindsAPageByTheWordsOfItsText)
{
    testing_support::TestWorld tw;
    struct Case {
        const char* words;
        const char* page;
        bool found;
    };
    // Case does not matter, and one matching word is not enough: "rebilled" is on the page, yet
    // "rebilled zebra" must not find it.
    const Case cases[] = {
        {"void", "idh_brwinvoices.htm", true},
        {"VOID", "idh_brwinvoices.htm", true},
        {"rebilled stock", "idh_winrecurringinvoice.htm", true},
        {"rebilled zebra", "idh_winrecurringinvoice.htm", false},
    };
    for (const Case& c : cases) {
        // Other pages may be found as well, in whatever order; only the presence of the named one
        // counts.
        bool hit = false;
        for (const help::Page& p : help::search(c.words))
            hit = hit || p.file == c.page;
        EXPECT_EQ(hit, c.found) << c.words;
    }

    // The operator's way: Search for Help On, type, Find, click the page found.
    help::showSearch();
    help::HelpWindow* w = help::HelpWindow::current();
    ASSERT_TRUE(w);
    auto* words = w->findChild<QLineEdit*>("SearchWords");
    QTest::keyClicks(words, "rebilled");
    QTest::mouseClick(w->findChild<QPushButton*>("Find"), Qt::LeftButton);
    auto* found = w->findChild<QListWidget*>("Found");
    QListWidgetItem* item = itemTitled(found, "Recurring invoices");
    ASSERT_TRUE(item);
    clickItem(found, item);
    EXPECT_EQ(w->page(), "idh_winrecurringinvoice.htm");
    EXPECT_TRUE(w->browser()->toPlainText().contains("Recurring invoices"));

    // Selecting first makes the typing replace the old word; otherwise the search would be for
    // "rebilledxyzzyplugh".
    words->selectAll();
    QTest::keyClicks(words, "xyzzyplugh");
    QTest::keyClick(words, Qt::Key_Return);
    // An empty result is shown as one item holding the message, so the count is 1 and not 0.
    ASSERT_EQ(found->count(), 1);
    EXPECT_EQ(found->item(0)->text(), "No page holds these words.");
}

TEST(HelpWindow, aMissingPageSaysSoAndNamesIt)
{
    testing_support::TestWorld tw;
    // False reports the missing page, but the window still opens to explain it.
    EXPECT_FALSE(help::showTopic("idh_nosuchwindow.htm"));
    help::HelpWindow* w = help::HelpWindow::current();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->pageMissing());
    const QString text = w->browser()->toPlainText();
    EXPECT_TRUE(text.contains("Help page not found"));
    EXPECT_TRUE(text.contains("idh_nosuchwindow.htm"));
    EXPECT_TRUE(text.contains(help::folder()));
    // A name that tries to leave the help folder is only a name inside it.
    EXPECT_FALSE(help::showTopic("../help/../../etc/passwd"));
    // Only the last part of the path is kept as the page name.
    EXPECT_EQ(w->page(), "passwd");
}

TEST(HelpWindow, oneWindowWithContentsIndexBackAndForward)
{
    testing_support::TestWorld tw;
    // Deleting null does nothing, so this also works when no window exists yet.
    delete help::HelpWindow::current(); // a fresh window, with no way back yet
    help::showContents();
    help::HelpWindow* w = help::HelpWindow::current();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->page(), "index.htm");
    auto* back = w->findChild<QToolButton*>("Back");
    auto* forward = w->findChild<QToolButton*>("Forward");
    EXPECT_FALSE(back->isEnabled());

    // The index lists the pages by title; a click shows one.
    auto* index = w->findChild<QListWidget*>("Index");
    EXPECT_EQ(index->count(), int(help::pages().size()));
    QListWidgetItem* item = itemTitled(index, "Invoice list");
    ASSERT_TRUE(item);
    clickItem(index, item);
    EXPECT_EQ(w->page(), "idh_brwinvoices.htm");

    // A link of the page leads on; Back and Forward retrace the way.
    EXPECT_TRUE(help::showTopic("idh_updinvoice.htm"));
    // The way is now index.htm, idh_brwinvoices.htm, idh_updinvoice.htm: two steps back reach the
    // contents, and one forward the invoice list.
    EXPECT_EQ(help::HelpWindow::current(), w) << "one help window per program";
    ASSERT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(w->page(), "idh_brwinvoices.htm");
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(w->page(), "index.htm");
    ASSERT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(w->page(), "idh_brwinvoices.htm");

    // The "Invoice form" link of the invoice list's page, clicked.
    QTextBrowser* b = w->browser();
    const QTextCursor link = b->document()->find("Invoice form");
    ASSERT_FALSE(link.isNull());
    QTextCursor at(b->document());
    // Two characters into the link, so that the click lands on its text and not on its edge.
    at.setPosition(link.selectionStart() + 2);
    b->setTextCursor(at);
    // Scroll before cursorRect is read, since that rectangle depends on the scroll position.
    b->ensureCursorVisible();
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, b->cursorRect(at).center());
    settle();
    EXPECT_EQ(w->page(), "idh_updinvoice.htm");
}

} // namespace
