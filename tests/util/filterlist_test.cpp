/*
 * Works the filter list as an operator would, through keys, in-place editors, drops and modal
 * windows, then checks the rows in FilterQ, the text from GetFilter and the stored settings.
 * Builder sets up a window with a table view and three columns, and routes messages to a scripted
 * person. Inserting, dropping and deleting rows must leave a form of DONE on the last row, so
 * these steps also rewrite the connection of a neighbouring row. Saved queries take one settings
 * section for the list of names and one for the rows of each query.
 */
#include "util/routines/FilterList.h"

#include "platform/errors/ErrorManager.h"
#include "platform/settings/Settings.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using util::CFilterList;
using util::FilterRow;

namespace {

// The member order counts: settings is built from world and f from errors, so both sources must be
// declared earlier. Destruction runs the other way, so f goes before the window and its view.
struct Builder {
    testing_support::TestWorld world;
    testing_support::Operator person;
    errors::ErrorManager errors;
    settings::SettingsManager settings{world.world()};
    QWidget window;
    // A Qt child of window, which deletes it.
    QTableView* view = new QTableView(&window);
    CFilterList f{errors};

    explicit Builder(bool sql = false)
    {
        errors.setPresenter(&person);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        f.InitIni(settings);
        // The two names together begin the settings sections, so a changed one would hide the
        // queries saved before.
        f.AppName = "Corvanta";
        f.ProcName = "Brw:Customer";
        f.UseSql = sql;
        // Rows store the first name, while the filter text uses the second, as in CUS:Name.
        f.AddCol("Name", "CUS:Name", util::FilterString, "@s20", false);
        f.AddCol("Balance", "CUS:Balance", 0, "@n10.2", false);
        f.AddCol("Since", "CUS:Since", util::FilterDate, "@d6", false);
        f.Init(view, &window);
        f.RegisterEvents();
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        testing_support::settle();
    }
    QStringList connections() const
    {
        QStringList out;
        for (const FilterRow& r : f.FilterQ)
            out << r.Connection;
        return out;
    }
};

// Finds an in-place editor by its object name. It settles first, so that an editor opened by the
// previous input can appear. A missing one is reported and returned as null, because ASSERT cannot
// be used in a function that returns a value.
template <class W>
W* editor(QTableView* view, const char* name)
{
    testing_support::settle();
    W* w = view->findChild<W*>(name);
    EXPECT_TRUE(w) << name;
    return w;
}

// Answers the modal window `name` once it is up.
void whenShown(const QString& name, std::function<void(QWidget*)> act)
{
    // Call this before the step that opens the window: that step blocks in the window's own event
    // loop, and the timer fires there. Both arguments are captured by value, since this function
    // has returned by then.
    QTimer::singleShot(0, [name, act] {
        QWidget* w = testing_support::windowNamed(name);
        ASSERT_TRUE(w) << name.toStdString();
        act(w);
    });
}

} // namespace

TEST(FilterList, RowsTypedInPlace)
{
    Builder b;
    QTest::keyClick(b.view, Qt::Key_Insert);
    ASSERT_EQ(b.f.FilterQ.size(), 1u);
    testing_support::type(editor<QComboBox>(b.view, "COLUMN"), "Balance");
    testing_support::type(editor<QComboBox>(b.view, "OPERATOR"), "Greater Than");
    testing_support::type(editor<QLineEdit>(b.view, "VALUE"), "100");
    testing_support::type(editor<QComboBox>(b.view, "CONNECTION"), "OR");
    // Not the end yet: the next row follows at once.
    ASSERT_EQ(b.f.FilterQ.size(), 2u);
    testing_support::type(editor<QComboBox>(b.view, "COLUMN"), "Name");
    testing_support::type(editor<QComboBox>(b.view, "OPERATOR"), "Contains");
    testing_support::type(editor<QLineEdit>(b.view, "VALUE"), "it's");
    testing_support::type(editor<QComboBox>(b.view, "CONNECTION"), "DONE");
    testing_support::settle();
    ASSERT_EQ(b.f.FilterQ.size(), 2u);
    // The name is folded to capitals and its quote doubled, so it's becomes IT''S inside the
    // pattern.
    EXPECT_EQ(b.f.GetFilter(), "( CUS:Balance > 100 OR MATCH(upper(CUS:Name) , '*IT''S*'))");
    EXPECT_FALSE(b.f.Saved);

    // A row given "DONE" ends the query there.
    b.f.EditRow(0, 3);
    // Column 3 holds the connection. Ending the query in row 0 removes the row after it.
    testing_support::type(editor<QComboBox>(b.view, "CONNECTION"), "...) DONE");
    testing_support::settle();
    EXPECT_EQ(b.connections(), QStringList{"...) DONE"});
}

TEST(FilterList, CancelledInsertAndDeletedLastRowKeepTheEnd)
{
    Builder b;
    b.f.FilterQ = {{"Balance", "Equal", "1", "OR (..."}, {"Balance", "Equal", "2", "...) DONE"}};
    // FilterQ was filled without telling the model, so the model is taken off and set again to
    // make the view read the rows afresh.
    b.view->setModel(nullptr);
    b.view->setModel(b.f.model());
    b.view->setFocus();
    QTest::keyClick(b.view, Qt::Key_Insert);
    // The new row takes over the DONE, and the row before it changes to AND but keeps its closing
    // parenthesis.
    EXPECT_EQ(b.connections(), (QStringList{"OR (...", "...) AND", "DONE"}));
    QTest::keyClick(editor<QComboBox>(b.view, "COLUMN"), Qt::Key_Escape);
    testing_support::settle();
    // Escape removes the unfinished row and gives the ending back, parenthesis included.
    EXPECT_EQ(b.connections(), (QStringList{"OR (...", "...) DONE"}));

    b.view->setFocus();
    b.view->setCurrentIndex(b.f.model()->index(1, 0));
    QTest::keyClick(b.view, Qt::Key_Delete);
    // The remaining row loses its "OR (..." and takes over the ending of the deleted one; the
    // value 1 below shows that it is the first row that stayed.
    EXPECT_EQ(b.connections(), QStringList{"...) DONE"});
    EXPECT_EQ(b.f.FilterQ[0].Value, "1");
}

TEST(FilterList, DropsMakeRows)
{
    for (bool sql : {false, true}) {
        Builder b(sql);
        // Dropped on the list as a drag ends.
        QMimeData mime;
        // A drop carries the column and the value parted by a semicolon.
        mime.setText("Name;Smith");
        // Qt delivers drag events for a scrolling view to its viewport, so they are sent there and
        // not to the view.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b.view->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b.view->viewport(), &drop);
        ASSERT_EQ(b.f.FilterQ.size(), 1u);
        EXPECT_EQ(b.f.FilterQ[0].Column, "Name");
        EXPECT_EQ(b.f.FilterQ[0].Operator, "Equal");
        EXPECT_EQ(b.f.FilterQ[0].Value, "Smith");
        EXPECT_EQ(b.f.FilterQ[0].Connection, "DONE");
        // An empty text, one without a semicolon and one naming an unknown column must each add
        // nothing.
        for (const char* ignored : {"", "Name Smith", "Nobody;1"})
            b.f.OnDrop(ignored);
        EXPECT_EQ(b.f.FilterQ.size(), 1u);
        // The native form is given the day number and the SQL form the written date; 82535 is
        // 18/12/2026, so both mean the same day.
        b.f.OnDrop(sql ? "Since;18/12/2026" : "Since;82535");
        ASSERT_EQ(b.f.FilterQ.size(), 2u);
        // The second drop turns the first row's DONE into AND and ends the query itself.
        EXPECT_EQ(b.connections(), (QStringList{"AND", "DONE"}));
        EXPECT_FALSE(b.f.FilterQ[1].Value.trimmed().isEmpty()) << sql;
    }
}

TEST(FilterList, QueriesSavedLoadedAndDeleted)
{
    Builder b;
    // Ends in AND, so Save must refuse before asking for a name; no answer to a name window is
    // prepared here.
    b.f.FilterQ = {{"Balance", "Equal", "1", "AND"}};
    b.f.Save();
    EXPECT_TRUE(b.person.saw("Query is not terminated by 'DONE' or '...) DONE'"));

    b.f.FilterQ = {{"Name", "IN", "a, b", "AND"}, {"Balance", "Between", "1,5", "DONE"}};
    // The query has no name yet, so Save opens the name window and the answer has to be waiting.
    whenShown("QueryName", [](QWidget* w) {
        testing_support::type(w, "QUERYNAME", "Big ones");
        testing_support::click(w, "OkButton");
    });
    b.f.Save();
    EXPECT_EQ(b.f.CurrentQuery, "Big ones");
    const QString list = "Corvanta_Brw:Customer_QUERIES", query = "Corvanta_Brw:Customer_Big ones";
    EXPECT_EQ(b.settings.fetchInt(list, "ENTRIES"), 1);
    EXPECT_EQ(b.settings.fetch(list, "ENTRY_1"), "Big ones");
    EXPECT_EQ(b.settings.fetchInt(query, "ENTRIES"), 2);
    // Commas part the four fields of an entry, so a value that contains one is put in brackets.
    EXPECT_EQ(b.settings.fetch(query, "ENTRY_1"), "Name,IN,[a, b],AND");

    // Saved again under its name: its rows replaced, no second name.
    b.f.FilterQ = {{"Balance", "Equal", "7", "DONE"}};
    // The name is known by now, so no window opens. The row count falling from 2 to 1 shows that
    // the old rows are replaced and not added to.
    b.f.Save();
    EXPECT_EQ(b.settings.fetchInt(list, "ENTRIES"), 1);
    EXPECT_EQ(b.settings.fetchInt(query, "ENTRIES"), 1);

    // A name in use is refused, the window stays; Cancel keeps the old name.
    whenShown("QueryName", [](QWidget* w) {
        testing_support::type(w, "QUERYNAME", "Big ones");
        testing_support::click(w, "OkButton");
        testing_support::click(w, "CancelButton");
    });
    b.f.SaveAs();
    EXPECT_TRUE(b.person.saw("This Query name already exists!"));
    EXPECT_EQ(b.f.CurrentQuery, "Big ones");
    whenShown("QueryName", [](QWidget* w) {
        testing_support::type(w, "QUERYNAME", "Second");
        testing_support::click(w, "OkButton");
    });
    b.f.FilterQ = {{"Name", "Contains", "x", "DONE"}};
    b.f.SaveAs();
    EXPECT_EQ(b.settings.fetchInt(list, "ENTRIES"), 2);

    // Select is clicked without choosing, which takes the first entry, Big ones.
    whenShown("QueryList", [](QWidget* w) { testing_support::click(w, "SelectButton"); });
    b.f.Load();
    EXPECT_EQ(b.f.CurrentQuery, "Big ones");
    ASSERT_EQ(b.f.FilterQ.size(), 1u);
    EXPECT_EQ(b.f.FilterQ[0].Value, "7");
    EXPECT_EQ(b.f.model()->rowCount(), 1);

    // Deleted after the question: a blank name entry stays behind.
    b.person.answers = {errors::Yes};
    whenShown("QueryList", [](QWidget* w) {
        testing_support::click(w, "DeleteButton");
        testing_support::click(w, "CancelButton");
    });
    b.f.Load();
    EXPECT_TRUE(b.person.saw("Ok to delete this query?"));
    // The count stays at 2 and only the slot is blanked, so Second keeps its number.
    EXPECT_EQ(b.settings.fetchInt(list, "ENTRIES"), 2);
    EXPECT_EQ(b.settings.fetch(list, "ENTRY_1"), "");
    EXPECT_EQ(b.settings.fetch(query, "ENTRY_1"), "");
    EXPECT_EQ(b.f.savedNames(), (QStringList{"", "Second"}));
}

// The window's own operator and value controls beside the list fill the current row.
TEST(FilterList, OwnControlsBesideTheList)
{
    Builder b;
    auto* op = new QComboBox(&b.window);
    op->setObjectName("OWNOPERATOR");
    op->addItems({"Equal", "Less Than"});
    auto* value = new QLineEdit(&b.window);
    value->setObjectName("OWNVALUE");
    b.window.layout()->addWidget(op);
    b.window.layout()->addWidget(value);
    op->show();
    value->show();
    testing_support::settle();
    b.f.ColumnOpe = op;
    b.f.ValueEntry = value;
    // Builder registered the events before these controls were assigned, so a second call is
    // needed to connect them.
    b.f.RegisterEvents();
    b.f.OnDrop("Balance;5");
    // The controls write to the current row, so one has to be chosen before typing.
    b.view->setCurrentIndex(b.f.model()->index(0, 0));
    testing_support::type(&b.window, "OWNOPERATOR", "Less Than");
    testing_support::type(&b.window, "OWNVALUE", "9");
    EXPECT_EQ(b.f.FilterQ[0].Operator, "Less Than");
    EXPECT_EQ(b.f.FilterQ[0].Value, "9");
    EXPECT_EQ(b.f.GetFilter(), "( CUS:Balance < 9)");
}
