/*
 * Drives the form wizard and the required-field helper on real widgets. Two windows build their
 * controls in the constructor: one has a sheet of five steps with its buttons, the other has
 * labelled entry fields of which four are required. A test shows the window, hands the controls to
 * the helper through Init and then plays the operator with click and type. Wizard results are read
 * back from the widgets, while required-field reports go through w.errors and are read in
 * w.person.shown.
 */
#include "util/routines/FormHelpers.h"

#include "tests/support/Operator.h"
#include "tests/util/HelperWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using testing_support::click;
using testing_support::type;
using util_tests::HelperWindow;

namespace {

struct WizardWindow : HelperWindow {
    QTabWidget* sheet;
    QPushButton *back, *next, *ok, *cancel;
    QLineEdit* name;  // on the first tab

    WizardWindow()
    {
        sheet = add<QTabWidget>("SHEET", {10, 10, 400, 250});
        for (int i = 1; i <= 5; ++i) {
            auto page = new QWidget;
            page->setObjectName(QStringLiteral("TAB%1").arg(i));
            sheet->addTab(page, QStringLiteral("Step %1").arg(i));
            number(page);
        }
        name = add<QLineEdit>("NAME", {10, 10, 200, 24}, sheet->widget(0));
        back = add<QPushButton>("BACK", {10, 300, 80, 28}, nullptr, "&Back");
        next = add<QPushButton>("NEXT", {100, 300, 80, 28}, nullptr, "&Next");
        ok = add<QPushButton>("OK", {190, 300, 80, 28}, nullptr, "&OK");
        cancel = add<QPushButton>("CANCEL", {280, 300, 80, 28}, nullptr, "Cancel");
    }
    // Steps count from 1 while Qt's tab index counts from 0. A hidden tab keeps its index, so the
    // step after a hidden third one is still 4.
    int step() const { return sheet->currentIndex() + 1; }
};

// A step is complete once the name is typed.
struct NamedWizard : util::FormWizardClass {
    QLineEdit* name = nullptr;
    // A non-zero answer holds the wizard on its step, 0 lets it go on. The name pointer starts out
    // null and has to be set before the wizard asks.
    int Validate() override { return name->text().isEmpty() ? 1 : 0; }
};

} // namespace

TEST(FormWizard, StepsOverHiddenTabsAndEndsOnOK)
{
    WizardWindow w;
    w.sheet->setTabVisible(2, false);
    w.show();
    util::FormWizardClass wizard;
    wizard.Init(w.sheet, w.back, w.next, w.ok, w.cancel, true, true, false, 1);

    EXPECT_TRUE(w.sheet->tabBar()->isHidden());
    EXPECT_EQ(w.step(), 1);
    EXPECT_FALSE(w.back->isEnabled());
    EXPECT_FALSE(w.ok->isVisible());
    // OK was made at x 190 and Next at 100, so equal places show that Init brought them together.
    // They take turns there: Next until the last step, OK on it.
    EXPECT_EQ(w.ok->x(), w.next->x());
    EXPECT_TRUE(w.next->isDefault());

    click(w.window.get(), "NEXT");
    EXPECT_EQ(w.step(), 2);
    EXPECT_TRUE(w.back->isEnabled());
    click(w.window.get(), "NEXT");
    // Step 3 is the hidden tab at index 2, so Next goes from 2 to 4, and Back below returns the
    // same way.
    EXPECT_EQ(w.step(), 4);
    click(w.window.get(), "BACK");
    EXPECT_EQ(w.step(), 2);

    // With the fifth tab hidden as well, the fourth step is the last.
    w.sheet->setTabVisible(4, false);
    // The fifth tab was hidden after Init, so the wizard has to look at the tabs as they stand
    // when it steps.
    click(w.window.get(), "NEXT");
    EXPECT_EQ(w.step(), 4);
    EXPECT_FALSE(w.next->isEnabled());
    EXPECT_FALSE(w.next->isVisible());
    EXPECT_TRUE(w.ok->isVisible());
    EXPECT_TRUE(w.ok->isDefault());
    EXPECT_FALSE(w.next->isDefault());
}

TEST(FormWizard, PlainFormShowsTabsAndOKOnly)
{
    WizardWindow w;
    w.show();
    util::FormWizardClass wizard;
    // The last argument is 0 here and 1 in the tests that step with Next. With this set-up the tab
    // bar stays and Back and Next are taken away.
    wizard.Init(w.sheet, w.back, w.next, w.ok, w.cancel, false, false, false, 0);
    EXPECT_TRUE(w.sheet->tabBar()->isVisible());
    EXPECT_TRUE(w.ok->isVisible());
    EXPECT_FALSE(w.back->isVisible());
    EXPECT_FALSE(w.next->isVisible());
    // The operator's own choice of tab stands.
    QTest::mouseClick(w.sheet->tabBar(), Qt::LeftButton, {}, w.sheet->tabBar()->tabRect(3).center());
    EXPECT_EQ(w.step(), 4);
}

TEST(FormWizard, IncompleteStepHoldsNext)
{
    WizardWindow w;
    w.show();
    NamedWizard wizard;
    wizard.name = w.name;
    wizard.Init(w.sheet, w.back, w.next, w.ok, w.cancel, false, false, true, 1);
    click(w.window.get(), "NEXT");
    EXPECT_EQ(w.step(), 1);
    type(w.window.get(), "NAME", "Ann");
    // Next is enabled by hand, so the second click counts whatever state the refused step left the
    // button in.
    w.next->setEnabled(true);
    click(w.window.get(), "NEXT");
    EXPECT_EQ(w.step(), 2);
}

namespace {

struct RequiredWindow : HelperWindow {
    QLineEdit *company, *other, *balance, *later;
    QPlainTextEdit* notes;
    QTabWidget* sheet;

    RequiredWindow()
    {
        add<QLabel>("COMPANYPROMPT", {10, 10, 100, 24}, nullptr, "&Company:");
        company = add<QLineEdit>("COMPANY", {120, 10, 200, 24});
        util::setRequired(company, true);
        company->setStatusTip("The firm's name");
        add<QLabel>("OTHERPROMPT", {10, 40, 100, 24}, nullptr, "Other");
        other = add<QLineEdit>("OTHER", {120, 40, 200, 24});
        add<QLabel>("BALANCEPROMPT", {10, 70, 100, 24}, nullptr, "Balance:");
        balance = add<QLineEdit>("BALANCE", {120, 70, 200, 24});
        util::setRequired(balance, true);
        util::setPicture(balance, "@n10.2");
        add<QLabel>("NOTESPROMPT", {10, 100, 100, 24}, nullptr, "Notes");
        notes = add<QPlainTextEdit>("NOTES", {120, 100, 200, 60});
        // By default the box would take a Tab key as text. The check runs when a field is left, so
        // Tab has to move on.
        notes->setTabChangesFocus(true);
        util::setRequired(notes, true);
        sheet = add<QTabWidget>("SHEET", {10, 170, 400, 120});
        auto first = new QWidget;
        auto second = new QWidget;
        sheet->addTab(first, "First");
        sheet->addTab(second, "Second");
        number(first);
        number(second);
        add<QLabel>("LATERPROMPT", {10, 10, 80, 24}, second, "Later");
        later = add<QLineEdit>("LATER", {100, 10, 200, 24}, second);
        util::setRequired(later, true);
    }
};

} // namespace

TEST(RequiredFields, LeavingABlankOneReportsItFromTheTemplate)
{
    RequiredWindow w;
    w.show();
    w.balance->setText("5");
    w.later->setText("Soon");
    util::ReqFldClass req(w.errors);
    req.Init(w.numbered(), "Please fill in @prompt (@Msg) for @field, then @PROMPT again.", "Required");
    // Company, Balance, Notes and Later; Other was not marked as required.
    ASSERT_EQ(req.ReqFldQ().size(), 4u);

    type(w.window.get(), "COMPANY", "");
    ASSERT_EQ(w.person.shown.size(), 1u);
    EXPECT_EQ(w.person.shown[0].caption, "Required");
    // @prompt is replaced, in either case, by the quoted label without its & and colon, and @Msg
    // by the status tip. @field comes out here as a pair of quotes with nothing between them.
    EXPECT_EQ(w.person.shown[0].text,
              "Please fill in \"Company\" (The firm's name) for \"\", then \"Company\" again.");
    EXPECT_EQ(w.person.shown[0].icon, errors::Icon::Exclamation);
    testing_support::settle();
    EXPECT_TRUE(w.company->hasFocus());

    // A control that is not required is never checked; a filled one passes.
    w.person.shown.clear();
    type(w.window.get(), "COMPANY", "Acme");
    type(w.window.get(), "OTHER", "");
    EXPECT_TRUE(w.person.shown.empty());

    // A text box of blank lines is emptied and reported.
    type(w.window.get(), "NOTES", "  \n \n");
    EXPECT_TRUE(w.notes->toPlainText().isEmpty());
    EXPECT_EQ(w.person.shown.size(), 1u);
}

TEST(RequiredFields, IncompleteFindsTheFirstUnfilledControl)
{
    RequiredWindow w;
    w.show();
    util::ReqFldClass req(w.errors);
    req.Init(w.numbered(), "@PROMPT is required.", "Required");
    w.company->setText("Acme");
    w.notes->setPlainText("Seen");

    // A balance of 0 is no balance.
    w.balance->setText("0.00");
    // Incomplete reports the first unfilled control and gives its number, or 0 when there is none.
    // Company holds Acme, so Balance is the first here.
    EXPECT_EQ(req.Incomplete(true), w.numbered().number(w.balance));
    EXPECT_EQ(w.person.shown.back().text, "\"Balance\" is required.");
    w.balance->setText("12.50");
    // The field on the tab not shown counts only when asked for all.
    EXPECT_EQ(req.Incomplete(true), 0);
    EXPECT_EQ(req.Incomplete(false), w.numbered().number(w.later));
    // Finding Later also turned the sheet to its tab, so the operator can see the field.
    EXPECT_EQ(w.sheet->currentIndex(), 1);
    // Disabled controls are skipped.
    w.later->setEnabled(false);
    EXPECT_EQ(req.Incomplete(false), 0);
}

TEST(RequiredFields, OwnMessagesAndUninitialisedUse)
{
    RequiredWindow w;
    w.show();
    util::ReqFldClass req(w.errors);
    // Before Init the call is answered with an error message under a caption of its own.
    req.AddField(2, "x", "y");
    ASSERT_EQ(w.person.shown.size(), 1u);
    EXPECT_EQ(w.person.shown[0].text, "ReqFldClass not initialized.");
    EXPECT_EQ(w.person.shown[0].caption, "Error");

    w.company->setText("Acme");
    w.balance->setText("5");
    w.notes->setPlainText("Seen");
    req.Init(w.numbered(), "@PROMPT is required.", "Required");
    // Other was optional; its own text and caption are now used in place of those given to Init.
    req.AddField(w.numbered().number(w.other), "Say who sent it.", "Sender");
    // With false at the end the text stands in for the label: "&Amount:" loses the & and the colon
    // and goes into Init's template as "Amount".
    req.AddField(w.numbered().number(w.balance), "&Amount:", "", "", "", false);
    req.RemoveField(w.numbered().number(w.notes));
    w.person.shown.clear();
    type(w.window.get(), "OTHER", "");
    ASSERT_EQ(w.person.shown.size(), 1u);
    EXPECT_EQ(w.person.shown[0].caption, "Sender");
    EXPECT_EQ(w.person.shown[0].text, "Say who sent it.");
    EXPECT_EQ(req.reportText(w.numbered().number(w.balance)), "\"Amount\" is required.");
    // Filled again so that going on to Notes raises no report for Other; Notes itself was removed
    // and may stay blank.
    type(w.window.get(), "OTHER", "By post");
    w.person.shown.clear();
    type(w.window.get(), "NOTES", "");
    EXPECT_TRUE(w.person.shown.empty());
}
