#include "frame/About.h"
#include "platform/help/Help.h"
#include "platform/help/HelpWindow.h"
#include "reports/framework/ReportsLibrary.h"
#include "tables/customers/CustomerForm.h"
#include "tests/support/HelpWords.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>


namespace {

using testing_support::settle;


// F1 on a widget as the operator presses it; the page the help window then shows.
QString pressF1(QWidget* w)
{
    w->activateWindow();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_F1);
    settle();
    help::HelpWindow* h = help::HelpWindow::current();
    return h && h->isVisible() ? h->page() : QString();
}

TEST(HelpOnWindows, f1AndHelpOpenThePageOfTheWindowInFront)
{
    testing_support::TablesProgram p;

    // A list: F1 anywhere in it, and its Help button.
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    EXPECT_EQ(pressF1(list->button("Insert")), "idh_brwcustomers.htm");
    EXPECT_FALSE(help::HelpWindow::current()->pageMissing());
    help::HelpWindow::current()->close();
    settle();
    QTest::mouseClick(list->button("Help"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(help::HelpWindow::current());
    EXPECT_EQ(help::HelpWindow::current()->page(), "idh_brwcustomers.htm");

    // A form called from it: the page follows the tab in front.
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    auto* form = testing_support::shownForm<tables::CustomerForm>();
    ASSERT_TRUE(form);
    EXPECT_EQ(pressF1(form->entry("LName")), "idh_updcustomerinfo.htm");
    QTabBar* tabs = form->findChild<QTabWidget*>()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    settle();
    EXPECT_EQ(pressF1(tabs), "idh_updcustomerbilling.htm");
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();

    // A small window started by its name, with no page named in its code.
    QWidget* terms = runtime::Runtime::get().start("Win:InvoiceTerm");
    ASSERT_TRUE(terms);
    EXPECT_EQ(pressF1(terms), "idh_wininvoiceterm.htm");
    EXPECT_FALSE(help::HelpWindow::current()->pageMissing());
    runtime::Runtime::get().closeAll();
    settle();
}

// Every window the program starts by name opens a page that ships with it,
// so a window added without its page fails here.
TEST(HelpOnWindows, everyWindowStartedByNameHasItsPageShipped)
{
    testing_support::TablesProgram p;
    runtime::Runtime& rt = runtime::Runtime::get();
    reports::registerProcedures(rt);
    frame::registerProcedures(rt);
    testing_support::FrameRecorder host;
    rt.setHost(&host);

    QStringList missing, unnamed;
    int windows = 0;
    for (const QString& name : rt.procedureNames()) {
        QPointer<QWidget> w = rt.start(name);
        settle();
        QList<QWidget*> shown;
        if (w)
            shown << w;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != w && top != help::HelpWindow::current())
                shown << top;
        for (QWidget* s : shown) {
            ++windows;
            const QString page = help::pageFor(s);
            if (page.isEmpty() || !help::pageExists(page)) {
                missing << QStringLiteral("%1 (%2): \"%3\"").arg(name, s->metaObject()->className(), page);
                continue;
            }
            for (const QString& shown : testing_support::unnamed(page, testing_support::namesShown(s)))
                unnamed << QStringLiteral("%1: %2 does not name \"%3\"").arg(name, page, shown);
        }
        rt.closeAll();
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != help::HelpWindow::current())
                top->close();
        settle();
    }
    EXPECT_GT(windows, 20) << "the procedures started their windows";
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join('\n').toStdString();
    rt.setHost(nullptr);
}

} // namespace
