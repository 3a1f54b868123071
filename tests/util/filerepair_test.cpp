/*
 * Runs the repair operations on a real database holding three customers, first with nothing else
 * open and then beside other windows in an MDI area. Repairs supplies the database, a hand-driven
 * clock for the folder hold and a row count read straight from SQL, so a test can tell that the
 * records came through whole. Editing plays the window that will not close until the scripted
 * operator says Yes. The tests call Init, then AddFile, then an operation by registered name, and
 * judge it by its 0 or -1 and by the messages shown.
 */
#include "util/routines/FileRepairClass.h"

#include "shared/archive/FolderHold.h"
#include "shared/maintenance/Maintenance.h"
#include "tests/shared/PostingWorld.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// A window of another "thread" holding changes: its close asks whether to
// leave them, and stays on No.
struct Editing : QWidget {
    // Set before the question is put, so a test can tell that the close arrived even when it was
    // refused.
    bool asked = false;
    void closeEvent(QCloseEvent* e) override
    {
        asked = true;
        if (runtime::Runtime::get().errors().show(QStringLiteral("Leave without saving the changes?"), QStringLiteral("Edit"),
                                                  errors::Icon::Question, errors::Yes | errors::No, errors::No) == errors::No)
            e->ignore();
        else
            e->accept();
    }
};

struct Repairs : testing_support::PostingWorld {
    std::chrono::steady_clock::time_point now{};
    Repairs()
    {
        // A wait moves this clock on by the time asked for instead of sleeping, so a time limit in
        // the hold runs out without real delay.
        archive::FolderHold::watch().clock = [this] { return now; };
        archive::FolderHold::watch().wait = [this](std::chrono::milliseconds ms) { now += ms; };
        EXPECT_EQ(db.Access.Customer.tryOpen(), files::Level::Benign);
        for (const char* no : {"C1", "C2", "C3"}) {
            // Clearing the record first keeps values of the previous customer out of the next
            // insert.
            data::Customer::table().clear(db.CUS);
            db.CUS.CustomerNo = no;
            EXPECT_EQ(db.Access.Customer.tryInsert(), files::Level::Benign);
        }
        db.Access.Customer.close();
    }
    int customers()
    {
        // Counting through SQL leaves Access.Customer closed, which the isOpen check relies on.
        // Without a row the result is -1, which no count can equal.
        files::Statement s = db.connection().prepare(files::Store::Data, "SELECT COUNT(*) FROM \"Customer\"");
        const int n = s.step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
        s.reset();
        return n;
    }
};

} // namespace

// Each operation finds its file without regard to case, works on it and
// leaves the records whole; a name not registered does nothing.
TEST(FileRepairClass, operationsOnRegisteredFiles)
{
    Repairs w;
    util::FileRepairClass repair;
    repair.Init();
    repair.AddFile(w.db.Access.Vendor, QStringLiteral("Vendor"));
    repair.AddFile(w.db.Access.Customer, QStringLiteral("Customer"));
    ASSERT_EQ(repair.Q.size(), 2u);
    // Vendor was added first, so Customer can stand in front only through ordering by name.
    EXPECT_EQ(repair.Q.front().FD, QStringLiteral("Customer")) << "kept in name order";

    const struct {
        long (util::FileRepairClass::*op)(const QString&);
        const char* name;
    } cases[] = {
        {&util::FileRepairClass::Pack, "CUSTOMER"},
        {&util::FileRepairClass::Build, "customer"},
        {&util::FileRepairClass::Release, "Customer"},
        {&util::FileRepairClass::Repair, "Customer"},
    };
    for (const auto& c : cases) {
        w.person.shown.clear();
        EXPECT_EQ((repair.*c.op)(QString::fromLatin1(c.name)), 0) << c.name << " " << w.person.texts().join("\n").toStdString();
        EXPECT_TRUE(w.person.shown.empty()) << w.person.texts().join("\n").toStdString();
        EXPECT_EQ(w.customers(), 3);
        EXPECT_FALSE(w.db.Access.Customer.isOpen()) << "the file is closed after";
    }
    EXPECT_EQ(repair.Pack(QStringLiteral("Stock")), -1);
    // A registered file that is not there yet cannot be opened for the work.
    w.person.shown.clear();
    // Vendor stays registered in Q while its table goes, so the name is still found and the
    // failure comes from opening the file.
    w.db.connection().exec(files::Store::Data, "DROP TABLE IF EXISTS \"Vendor\"");
    EXPECT_EQ(repair.Build(QStringLiteral("Vendor")), -1);
    ASSERT_EQ(w.person.shown.size(), 1u);
    EXPECT_EQ(w.person.shown.front().text,
              QStringLiteral("Cannot open Vendor for Build operation.  Error: File Not Found."));
    EXPECT_EQ(w.person.shown.front().caption, QStringLiteral("Error"));
    repair.Kill();
    EXPECT_TRUE(repair.Q.empty());
}

// The program's other windows close through their own close; one whose
// operator keeps his changes stays, and nothing is done while it is open.
TEST(FileRepairClass, nothingIsDoneWhileAnotherWindowStaysOpen)
{
    Repairs w;
    QMdiArea area;
    auto* editing = new Editing;
    QMdiSubWindow* sub = area.addSubWindow(editing);
    auto* plain = new QWidget;
    QMdiSubWindow* other = area.addSubWindow(plain);
    area.show();
    sub->show();
    other->show();

    util::FileRepairClass repair;
    // The answer is set before Init because Init already asks the other windows to close.
    w.person.answers = {errors::No};
    repair.Init();
    EXPECT_TRUE(editing->asked);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_FALSE(other->isVisible()) << "a window with nothing to keep closes";
    repair.AddFile(w.db.Access.Customer, QStringLiteral("Customer"));

    w.person.shown.clear();
    w.person.answers = {errors::No};
    EXPECT_EQ(repair.Pack(QStringLiteral("Customer")), -1);
    // The window's question comes first, then the failure of Pack. Only the start of the second
    // text is compared, so the reason after it may vary.
    ASSERT_EQ(w.person.shown.size(), 2u);
    EXPECT_EQ(w.person.shown.front().text, QStringLiteral("Leave without saving the changes?"));
    EXPECT_TRUE(w.person.shown.back().text.startsWith(QStringLiteral("Cannot open Customer for Pack operation.  Error: ")))
        << w.person.shown.back().text.toStdString();
    EXPECT_TRUE(sub->isVisible());

    w.person.shown.clear();
    w.person.answers = {errors::Yes};
    // The same object succeeds once the window gives way, so an earlier refusal must not leave it
    // unusable.
    EXPECT_EQ(repair.Pack(QStringLiteral("Customer")), 0) << w.person.texts().join("\n").toStdString();
    EXPECT_FALSE(sub->isVisible());
    EXPECT_EQ(w.customers(), 3);
}
