/*
 * Drives three windows through their own controls (the stock price change, the mail merge and the
 * letter choice) and checks what reaches the database, the disk and the started word processor.
 * Each test builds a Program first, seeds records through it, starts a window by name from the
 * Runtime, and settles the event loop before it looks at any control. The window is then worked by
 * typing into named controls. The Runtime and data::GLO() outlive a test, so a test empties the
 * query it set or closes the windows it leaves open.
 */
#include "data/Context.h"
#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"
#include "shared/letters/MergeFile.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using files::Level;
using testing_support::click;
using testing_support::settle;
using testing_support::type;
using testing_support::windowNamed;

namespace {

// The base class is constructed before db, so tw already exists when db takes its world.
struct Program : testing_support::TablesProgram {
    data::Context db{tw.world()};

    Program()
    {
        db.Access.Stock.open();
        db.Access.Customer.open();
    }
    void item(const char* no, const char* category, double cost)
    {
        // item and stored share the one STO buffer. Without the blank record, fields left by an
        // earlier fetch would go into the next insert.
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.Catagory = category;
        db.STO.Cost = cost;
        db.STO.Retail = cost * 2;
        // A fatal assertion leaves this helper alone; the calling test still runs on after a
        // failed insert.
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    data::Stock stored(const char* no)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed lookup is
        // reported and the buffer is returned all the same.
        EXPECT_EQ(db.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign);
        return db.STO;
    }
    void customer(const char* no, const char* company)
    {
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = no;
        db.CUS.Company = company;
        ASSERT_EQ(db.Access.Customer.insert(), Level::Benign);
    }
    // Waits until the window of that name has gone.
    static bool ended(const char* name)
    {
        // qWaitFor keeps processing events while it waits, so the window can finish its work. The
        // result is false if it is still there after five seconds.
        return QTest::qWaitFor([name] { return !windowNamed(QString::fromLatin1(name)); }, 5000);
    }
};

// Searches nested children too, matches the whole button text in either spelling, and gives
// nullptr when there is no such button.
QPushButton* okOf(QWidget* w)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == "Ok" || b->text() == "OK")
            return b;
    return nullptr;
}

TEST(ChangeInventoryWindow, RaisesOneCategorysPricesByTenPercent)
{
    Program p;
    p.item("T1", "Tools", 10);
    p.item("T2", "Tools", 20);
    // Same cost as T1 but another category, so a change that ignored the category would show up as
    // 11 here.
    p.item("P1", "Paint", 10);
    // A stale query of some list is no concern of a category change.
    data::GLO().QBEFilter = "STO:Cost > 100";
    // A QPointer turns null when its widget is destroyed, which is how the check after the click
    // on Ok can tell that the window has gone.
    QPointer<QWidget> w = runtime::Runtime::get().start("Win:ChangeInventoryRecord");
    ASSERT_TRUE(w);
    settle();
    QPushButton* ok = okOf(w);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->isEnabled());
    type(w, "DISPLAYMETHODOFINCREASE", "All Inventory Items");
    EXPECT_FALSE(w->findChild<QLineEdit*>("MANUFACTUR")->isEnabled());
    type(w, "DISPLAYMETHODOFINCREASE", "Category Type");
    type(w, "MANUFACTUR", "Tools");
    type(w, "DISPLAYTESTDATA", "Increase Cost/Price by a PerCent");
    // Method, category and kind of change are all chosen by now, yet Ok waits for a figure.
    EXPECT_FALSE(ok->isEnabled());
    type(w, "STOCKCOSTINCREASE", "10");
    type(w, "STOCKRETAILINCREASE", "10");
    EXPECT_TRUE(ok->isEnabled());
    click(ok);
    settle();
    EXPECT_FALSE(w);
    // T1 costs 10 and rises to 11. T2 costs 20, so item gave it a retail price of 40, which rises
    // to 44. The tolerance allows for rounding in doubles.
    EXPECT_NEAR(p.stored("T1").Cost, 11, 1e-9);
    EXPECT_NEAR(p.stored("T2").Retail, 44, 1e-9);
    EXPECT_NEAR(p.stored("P1").Cost, 10, 1e-9);
    data::GLO().QBEFilter = "";
}

TEST(ChangeInventoryWindow, ShowsTheLevelsInUseAndWhatEachKindOfChangeTakes)
{
    Program p;
    p.setUp([](data::SetUp& s) {
        s.PRICE1 = "Retail";
        s.PRICE2 = "";
        s.PRICE3 = "Trade";
    });
    QPointer<QWidget> w = runtime::Runtime::get().start("Win:ChangeInventoryRecord");
    ASSERT_TRUE(w);
    settle();
    auto named = [&](const char* name) { return w->findChild<QWidget*>(name); };
    auto label = [&](const char* name) { return w->findChild<QLabel*>(name); };
    // A level without a label has no entry; the others read their label.
    ASSERT_TRUE(named("STOCKRETAIL2INCREASE") && named("STOCKRETAIL3INCREASE"));
    // isVisibleTo(w) asks whether the control would show with its window, so the result does not
    // depend on the window itself being on screen.
    EXPECT_FALSE(named("STOCKRETAIL2INCREASE")->isVisibleTo(w));
    EXPECT_FALSE(label("STOCKRETAIL2INCREASEPROMPT")->isVisibleTo(w));
    EXPECT_TRUE(named("STOCKRETAIL3INCREASE")->isVisibleTo(w));
    EXPECT_EQ(label("STOCKRETAILINCREASEPROMPT")->text(), "Retail:");
    EXPECT_EQ(label("STOCKRETAIL3INCREASEPROMPT")->text(), "Trade:");
    EXPECT_FALSE(named("STOCKCOSTINCREASESIGN")->isVisibleTo(w)) << "no mark before a kind of change";

    // A percentage marks the levels in use, the cost included.
    type(w, "DISPLAYTESTDATA", "Increase Cost/Price by a PerCent");
    EXPECT_TRUE(named("STOCKCOSTINCREASESIGN")->isVisibleTo(w));
    EXPECT_TRUE(named("STOCKRETAIL3INCREASESIGN")->isVisibleTo(w));
    EXPECT_FALSE(named("STOCKRETAIL2INCREASESIGN")->isVisibleTo(w));
    type(w, "DISPLAYTESTDATA", "Increase Cost/Price by an Amount");
    EXPECT_FALSE(named("STOCKCOSTINCREASESIGN")->isVisibleTo(w));

    // Zeroing the amounts takes no value, and asks for a change by itself.
    QPushButton* ok = okOf(w);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->isEnabled());
    type(w, "DISPLAYTESTDATA", "Set All Amounts to Zero");
    EXPECT_FALSE(named("AMOUNTONHAND")->isEnabled());
    EXPECT_FALSE(named("STOCKCOSTINCREASE")->isEnabled());
    EXPECT_TRUE(named("MARKUP")->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
    // Back to an amount: the entries open again and a typed amount is what asks.
    type(w, "DISPLAYTESTDATA", "Increase Cost/Price by an Amount");
    EXPECT_TRUE(named("AMOUNTONHAND")->isEnabled());
    // Leaving the zeroing choice takes its request back: no amount has been typed, so Ok goes dark
    // again.
    EXPECT_FALSE(ok->isEnabled());
    type(w, "MINONHAND", "3");
    EXPECT_TRUE(ok->isEnabled());
    runtime::Runtime::get().closeAll();
    settle();
}

TEST(MailMergeWindow, WritesTheTaggedCustomersClearsTheTagsAndOpensTheLetters)
{
    Program p;
    p.customer("C2", "");
    p.customer("C10", "Tenth Ltd");
    data::SETTAGPOS_(p.db, 1, "C2");
    data::SETTAGPOS_(p.db, 1, "C10");
    // No customer has this number. Its tag must still be cleared, as the count of 0 further down
    // requires.
    data::SETTAGPOS_(p.db, 1, "GONE");
    runtime::Runtime::get().start("Win:MailMerge");
    // Nothing is clicked: the window does its work on starting and closes by itself.
    ASSERT_TRUE(Program::ended("Win:MailMerge"));
    settle();
    QFile f(letters::mergeFilePath(p.tw.world().workingFolder()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = f.readAll().split('\n');
    // Text that ends in a newline splits into an extra empty piece, so four pieces are one leading
    // line, two customers and that empty end.
    ASSERT_EQ(rows.size(), 4);
    // C10 comes before C2, although tagged after it, because the numbers sort as text and "1" is
    // less than "2".
    EXPECT_TRUE(rows[1].startsWith("\"C10\",\"\",\"\",")) << "the company column stays blank";
    EXPECT_TRUE(rows[2].startsWith("\"C2\","));
    EXPECT_EQ(data::CNTTAGPOS_(p.db, 1), 0);
    EXPECT_TRUE(windowNamed("Win:SelectDocument"));
    runtime::Runtime::get().closeAll();
    settle();
}

TEST(SelectDocumentWindow, OpensTheChosenLetterAndKeepsTheChoice)
{
    Program p;
    const QString home = p.tw.world().workingFolder();
    const QString record = home + "/started.txt";
    const QString program = home + "/word processor";
    {
        QFile stub(program);
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The script writes a bar after each argument. A document path split at its blank would
        // give "Thank|You.doc|" instead of "Thank You.doc|".
        stub.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(record).toUtf8());
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    p.setRep([&](data::SetRep& ser) { ser.MAILMERGEPROGRAMPATH = program.toStdString(); });

    QPointer<QWidget> w = runtime::Runtime::get().start("Win:SelectDocument");
    ASSERT_TRUE(w);
    settle();
    type(w, "MAILMERGEDOCUMENT", "Thank You");
    click(okOf(w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 5000));
    // The shell creates the record file before printf fills it, so the file's existence alone does
    // not mean that its text is there.
    QTest::qWait(100);
    QFile got(record);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(got.readAll()), home + "/letters/Thank You.doc|");
    // A fresh context reads the stored record, not a buffer the window may have shared.
    data::Context c(p.tw.world());
    c.Access.SetRep.open();
    c.SER.RECORDNO = 1;
    ASSERT_EQ(c.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
    EXPECT_EQ(c.SER.MAILMERGEDOCUMENT.str(), "Thank You");

    // A program that is not there is told.
    p.setRep([&](data::SetRep& ser) { ser.MAILMERGEPROGRAMPATH = (home + "/missing").toStdString(); });
    w = runtime::Runtime::get().start("Win:SelectDocument");
    settle();
    click(okOf(w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.person.saw("could not be started"); }, 5000));
    runtime::Runtime::get().closeAll();
    settle();
}

} // namespace
