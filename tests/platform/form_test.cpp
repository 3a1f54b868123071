/*
 * Drives forms, windows and lists through real Qt clicks and keys, then checks the widgets, the
 * messages and the rows in the database. A form takes its task from the thread context:
 * GlobalRequest is set before begin(), and GlobalResponse tells afterwards whether the save was
 * reported. Recorder stands in for the message box, so a message is captured and answered at once
 * instead of waiting for an operator. Bench joins a world, a connection, record buffers and file
 * managers; KitBench adds a stored record with a control table, and EntryBench a shorter form for
 * typing tests. Focus, layout and list refreshes may depend on queued events, so the tests turn
 * the event loop before they check them.
 */
#include "platform/errors/ErrorManager.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/MdiHost.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "platform/window/PagedList.h"
#include "tests/support/MdiFrame.h"
#include "tests/support/Operator.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace files;
using testing_support::click;
using testing_support::type;
using testing_support::settle;

namespace {

// The list is expanded twice, by FILES_MEMBER into the struct's members and by FILES_FIELD into
// the table's description. A field added here therefore reaches both, and the two cannot drift
// apart.
#define PART_FIELDS(X)                                                                                                 \
    X(Int32, RecordNo) X(Text<10>, PartNo) X(Real, Quantity) X(UInt8, Active) X(Text<10>, Colour) X(Int32, Size)
struct PartRec : Record {
    PART_FIELDS(FILES_MEMBER)
};
const TableDesc& partTable()
{
    using Self = PartRec;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good for every file manager that uses it. The unique key on PartNo is what the duplicate
    // case of the save test runs into.
    static auto t =
        describe<PartRec>({"Part", "PRT", "Part.rkd", 1, Store::Data}, {PART_FIELDS(FILES_FIELD)},
                          {{"PRT:RecordNo_Key", {"RecordNo"}, Primary, 1}, {"PRT:PartNo_Key", {"PartNo"}, Unique}});
    return *t;
}

#define NOTE_FIELDS(X) X(Int32, NoteNo) X(Text<20>, Note)
struct NoteRec : Record {
    NOTE_FIELDS(FILES_MEMBER)
};
const TableDesc& noteTable()
{
    using Self = NoteRec;
    // This is the table's one key, so keys().front() elsewhere means the order of NoteNo. Tests
    // that insert notes leave NoteNo unset and rely on the insert to number them 1, 2, 3 in turn.
    static auto t = describe<NoteRec>({"Note", "NOT", "Note.rkd", 1, Store::Data}, {NOTE_FIELDS(FILES_FIELD)},
                                      {{"NOT:NoteNo_Key", {"NoteNo"}, Primary, 1}});
    return *t;
}

// Takes the place of the message box. It answers with the message's default button, so a test goes
// on as though the operator had simply pressed Enter.
struct Recorder : errors::Presenter {
    std::vector<errors::Message> shown;
    std::function<void()> onShow; // what the test looks at while a message is up
    unsigned present(const errors::Message& m) override
    {
        // Stored before onShow runs, so the callback can already find the current message at the
        // end of the list.
        shown.push_back(m);
        if (onShow)
            onShow();
        return m.defaultButton;
    }
};

std::int64_t count(files::Connection& c, const std::string& sql)
{
    files::Statement s = c.prepare(Store::Data, sql);
    EXPECT_EQ(s.step(), SQLITE_ROW) << sql;
    // Read before the reset, because a column's value belongs to the current row and is gone once
    // the statement is reset.
    const std::int64_t n = sqlite3_column_int64(s.get(), 0);
    s.reset();
    return n;
}

} // namespace

// The cases share one world and run in order. The three refused ones each expect the file to hold
// no record afterwards, and the last saves the single one, so a saving case placed earlier would
// upset the counts that follow it.
TEST(FormChecks, theFirstCheckThatFailsSpeaksAndTakesTheFocus)
{
    testing_support::TestWorld tw;
    platform::ThreadContext ctx(tw.world());
    PartRec PRT;
    FileManager parts(ctx.connection(), partTable(), PRT);
    errors::ErrorManager em;
    Recorder person;
    em.setPresenter(&person);
    parts.setErrors(&em);

    const struct {
        const char *partNo, *quantity;
        QString text, focus; // no text: saved
    } cases[] = {
        {"", "0", "Please enter the Part.", "PARTNO"},
        {"P1", "0", "Please enter the Quantity.", "QUANTITY"},
        {"P1", "12", "No more than 10 at a time.", "QUANTITY"},
        {"P1", "7", {}, {}},
    };
    for (const auto& c : cases) {
        window::Form::Config config;
        config.procedure = "Upd:Part";
        window::Form form(ctx, parts, nullptr, em, config);
        form.addEntry("&Part:", "PartNo", "@s10");
        form.addEntry("Quantity:", "Quantity", "@n5");
        form.require("PartNo");
        form.require("Quantity");
        // The check receives the base Record, and the unchecked cast holds because this form works
        // on the part file. A quantity of exactly 10 passes.
        form.addCheck({"Quantity", [](const Record& r) { return static_cast<const PartRec&>(r).Quantity <= 10; },
                       "No more than 10 at a time.", errors::caption::Hey});
        ctx.GlobalRequest = platform::InsertRecord;
        ASSERT_TRUE(form.begin());
        form.show();
        type(&form, "PartNo", c.partNo);
        type(&form, "Quantity", c.quantity);
        // Emptied after the typing, so that the count of one below covers what the OK button
        // brings up and nothing from filling the entries.
        person.shown.clear();
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(person.shown.empty());
            EXPECT_EQ(ctx.GlobalResponse, platform::RequestCompleted);
            EXPECT_EQ(parts.records(), 1);
            continue;
        }
        ASSERT_EQ(person.shown.size(), 1u) << c.partNo << c.quantity;
        EXPECT_EQ(person.shown[0].text, c.text);
        EXPECT_EQ(person.shown[0].caption, c.text.startsWith("No more") ? "Hey!..." : "Whoops...");
        EXPECT_EQ(form.focusWidget(), form.entry(c.focus));
        EXPECT_TRUE(form.isVisible()) << "a refused save keeps the form open";
        // An insert holds a reserved row from begin() on. Rejecting the form has to give that row
        // back before the count, or the next case would not start from an empty file.
        form.reject();
        EXPECT_EQ(parts.records(), 0) << "nothing saved, no reserved record left";
    }
}

namespace {

// A form whose hooks do what each case asks.
class HookedForm : public window::Form {
public:
    using window::Form::Form;
    // Run on the form's own record buffer before it is shown. What it sets is expected in the
    // reserved row as well as in the entries.
    std::function<void(PartRec&)> onPrime;
    std::function<bool()> onWrite;      // the form's own writes, before the record's
    std::function<bool()> onWriteAfter; // and after it
    std::function<void()> onRefused, onCancelling, onReleasing;
    bool afterSaveSucceeds = true;

protected:
    // The cast is unchecked, so this class fits only a form opened on the part file; with another
    // file the hook would read the buffer as the wrong struct.
    void priming() override
    {
        if (onPrime)
            onPrime(static_cast<PartRec&>(record()));
    }
    // The three steps stop at the first that fails. If onWrite returns false the record is not
    // written at all; if onWriteAfter returns false the record is already written, and the false
    // result must make the form's transaction undo it.
    bool write() override
    {
        return (!onWrite || onWrite()) && window::Form::write() && (!onWriteAfter || onWriteAfter());
    }
    void refused() override
    {
        if (onRefused)
            onRefused();
    }
    bool afterSave() override { return afterSaveSucceeds; }
    void cancelling() override
    {
        if (onCancelling)
            onCancelling();
    }
    void releasing() override
    {
        if (onReleasing)
            onReleasing();
    }
};

// Members are built in the order they stand, and later ones use earlier ones: the context needs
// the world, and the file managers need the context's connection and the buffers. Moving a manager
// above its buffer or the context would use an object not yet constructed.
struct Bench {
    testing_support::TestWorld tw;
    platform::ThreadContext ctx{tw.world()};
    PartRec PRT;
    NoteRec NOT;
    FileManager parts{ctx.connection(), partTable(), PRT};
    FileManager notes{ctx.connection(), noteTable(), NOT};
    errors::ErrorManager em;
    Recorder person;
    Bench()
    {
        em.setPresenter(&person);
        parts.setErrors(&em);
        notes.setErrors(&em);
        // The notes file is open for the whole life of the bench, so a test can write notes at any
        // point. The part file is left unopened here and handed to the forms like that.
        EXPECT_EQ(notes.open(), Level::Benign);
    }
    ~Bench() { notes.close(); }
    // The default condition "1" is true for each row, so a plain count includes reserved rows too.
    // Conditions on "_draft" separate them: 0 is a saved record, anything else one that is only
    // reserved. The condition goes into the SQL as written, so column names need their own quotes.
    std::int64_t rows(const char* table, const char* where = "1")
    {
        return count(ctx.connection(), std::string("SELECT COUNT(*) FROM \"") + table + "\" WHERE " + where);
    }
    void addPart(const char* no, double quantity = 0, int active = 0, const char* colour = "", int size = 0)
    {
        // A buffer and a file manager of its own keep the insert away from PRT and from the
        // manager the form will use.
        PartRec r;
        FileManager f(ctx.connection(), partTable(), r);
        ASSERT_EQ(f.open(), Level::Benign);
        r.PartNo = no;
        r.Quantity = quantity;
        r.Active = files::UInt8(active);
        r.Colour = colour;
        r.Size = size;
        ASSERT_EQ(f.insert(), Level::Benign);
        // Only the id goes back into the shared buffer. That is what a form opened for change or
        // view uses to find the record, and what the stored() helper of the bindings test reads
        // by.
        PRT._id = r._id;
        f.close();
    }
    // The form's own posting: a note written on the same connection.
    bool writeNote()
    {
        // Cleared first so that the number and id of an earlier note are not carried into a new
        // insert. As the insert uses the form's connection, it falls inside the transaction the
        // form has open and is undone with it.
        notes.table().clear(NOT);
        NOT.Note = "booked";
        return notes.insert() == Level::Benign;
    }
};

} // namespace

TEST(FormSave, OneTransactionForTheRecordAndTheFormsOwnWrites)
{
    // Refused means rolled back with the form still open for another try. NotReported means the
    // rows are committed, yet the step after the save failed, so the caller must not be told of
    // success.
    enum Outcome { Saved, Refused, NotReported };
    const struct {
        const char* what;
        bool ownWriteRefused, duplicate, afterSaveFails, refusedAfterRecord;
        Outcome outcome;
        QString message; // shown after the rollback
    } cases[] = {
        {"all written", false, false, false, false, Saved, {}},
        {"the form's own write refused", true, false, false, false, Refused, "No room for it."},
        {"the record refused by its key", false, true, false, false, Refused, {}},
        {"refused after the record was written", false, false, false, true, Refused, "No room for it."},
        {"the step after the save fails", false, false, true, false, NotReported, {}},
    };
    for (const auto& c : cases) {
        Bench b;
        // Puts P1 into the file beforehand, so the P1 typed below breaks the unique key when the
        // record itself is written, after the note has already gone in.
        if (c.duplicate)
            b.addPart("P1");
        window::Form::Config config;
        config.procedure = "Upd:Part";
        config.writeInTransaction = true;
        HookedForm form(b.ctx, b.parts, nullptr, b.em, config);
        form.addEntry("&Part:", "PartNo", "@s10");
        // The note is written first and the refusal given afterwards. With the two operands
        // swapped no note would be written in the refused case, and the check for zero notes would
        // prove nothing about the rollback.
        form.onWrite = [&] { return b.writeNote() && !c.ownWriteRefused; };
        if (c.refusedAfterRecord)
            form.onWriteAfter = [] { return false; };
        // Speaks just for the refusals this test makes up. The duplicate key already brings its
        // own message from the error manager, and a second one here would break the expected count
        // of one.
        form.onRefused = [&] {
            if (c.ownWriteRefused || c.refusedAfterRecord)
                b.em.show("No room for it.", errors::caption::Whoops);
        };
        form.afterSaveSucceeds = !c.afterSaveFails;
        std::vector<bool> shownInTransaction;
        // Notes for each message whether a transaction is open at the moment it goes up. A message
        // box waits for the operator, and a transaction kept open behind it would hold its locks
        // for as long.
        b.person.onShow = [&] { shownInTransaction.push_back(b.ctx.connection().inTransaction()); };
        b.ctx.GlobalRequest = platform::InsertRecord;
        ASSERT_TRUE(form.begin()) << c.what;
        form.show();
        QTest::keyClicks(form.entry("PartNo"), "P1");
        QTest::mouseClick(form.okButton(), Qt::LeftButton);

        EXPECT_EQ(std::count(shownInTransaction.begin(), shownInTransaction.end(), true), 0)
            << c.what << ": no message while the transaction is open";
        // How many saved parts there are before the form succeeds: the P1 put in for the duplicate
        // case, otherwise none. The form's own reserved row is left out of the count below by its
        // draft mark.
        const std::int64_t taken = c.duplicate ? 1 : 0;
        if (c.outcome == Refused) {
            ASSERT_EQ(b.person.shown.size(), 1u) << c.what;
            if (!c.message.isEmpty()) {
                EXPECT_EQ(b.person.shown[0].text, c.message);
            }
            EXPECT_EQ(b.rows("Note"), 0) << c.what << ": the form's own write went back too";
            EXPECT_EQ(b.rows("Part", "\"_draft\" = 0"), taken) << c.what;
            EXPECT_TRUE(form.isVisible()) << c.what;
            EXPECT_NE(b.ctx.GlobalResponse, platform::RequestCompleted) << c.what;
            // Put right, the same reserved record is written; no draft stays behind.
            form.onWrite = [&] { return b.writeNote(); };
            form.onWriteAfter = nullptr;
            // P2 is free in each case, including the one where P1 is taken. There the file ends
            // with two parts, elsewhere with one, which is what taken + 1 says.
            type(&form, "PartNo", "P2");
            QTest::mouseClick(form.okButton(), Qt::LeftButton);
            EXPECT_EQ(b.ctx.GlobalResponse, platform::RequestCompleted) << c.what;
            // The note hook has now run twice, once in the refused attempt and once here. A count
            // of one shows that the first note did not survive its rollback.
            EXPECT_EQ(b.rows("Note"), 1) << c.what;
            EXPECT_EQ(b.rows("Part"), taken + 1) << c.what;
            EXPECT_EQ(b.rows("Part", "\"_draft\" <> 0"), 0) << c.what;
            continue;
        }
        EXPECT_TRUE(b.person.shown.empty()) << c.what;
        EXPECT_EQ(b.rows("Note"), 1) << c.what;
        EXPECT_EQ(b.rows("Part", "\"_draft\" = 0 AND \"PartNo\" = 'P1'"), 1) << c.what;
        if (c.outcome == Saved) {
            EXPECT_EQ(b.ctx.GlobalResponse, platform::RequestCompleted);
            EXPECT_FALSE(form.isVisible());
        } else {
            EXPECT_NE(b.ctx.GlobalResponse, platform::RequestCompleted) << "no success reported";
            EXPECT_TRUE(form.isVisible());
            // Rejecting a form normally gives its reserved row back. Here the row is already a
            // saved record, so the reject must leave it alone and must not turn the response into
            // a success.
            form.reject();
            EXPECT_NE(b.ctx.GlobalResponse, platform::RequestCompleted);
            EXPECT_EQ(b.rows("Part"), 1) << "what was saved is not given back";
        }
    }
}

// Counts how often each hook runs for every way of leaving an insert form, and checks the reserved
// row in the database before, during and after.
TEST(FormHooks, PrimedFieldsAreInTheReservedRecordAndReleasingComesFirst)
{
    enum End { Cancel, Escape, Close, SaveAndClose, BatchSave };
    const struct {
        const char* what;
        End end;
        // Closing the window releases the reserved row without counting as a cancel. After a plain
        // save there is nothing left to release. In a batch the first save leads to a second
        // primed record, and cancelling that one gives two primes, one cancel and one release.
        int primes, cancels, releases;
    } cases[] = {
        {"Cancel", Cancel, 1, 1, 1},
        {"Esc in an entry, as Cancel", Escape, 1, 1, 1},
        {"closing the window", Close, 1, 0, 1},
        {"saved, then closed", SaveAndClose, 1, 0, 0},
        {"saved in a batch, next one cancelled", BatchSave, 2, 1, 1},
    };
    for (const auto& c : cases) {
        Bench b;
        window::Form::Config config;
        config.procedure = "Upd:Part";
        config.batchInsert = c.end == BatchSave;
        HookedForm form(b.ctx, b.parts, nullptr, b.em, config);
        form.addEntry("&Part:", "PartNo", "@s10");
        int primes = 0, cancels = 0, releases = 0;
        form.onPrime = [&](PartRec& r) {
            ++primes;
            EXPECT_TRUE(r.PartNo.empty()) << c.what << ": primed on a clear buffer";
            // The counter makes the numbers differ, AUTO1 then AUTO2. They must, because in the
            // batch case AUTO1 is already saved when the next record is reserved and PartNo is a
            // unique key.
            r.PartNo = "AUTO" + std::to_string(primes);
            r.Size = 7;
        };
        form.onCancelling = [&] { ++cancels; };
        // The row is counted from inside the hook, which pins the order: releasing has to run
        // while the reserved row still exists, so that a form can undo whatever it tied to that
        // number.
        form.onReleasing = [&] {
            ++releases;
            EXPECT_EQ(b.rows("Part", "\"_draft\" <> 0"), 1) << c.what << ": the number is still reserved";
        };
        b.ctx.GlobalRequest = platform::InsertRecord;
        ASSERT_TRUE(form.begin());
        form.show();
        // Looks in the table and not just in the entries: the primed values must be in the
        // reserved row as soon as the form is open, before the operator has typed or saved
        // anything.
        EXPECT_EQ(b.rows("Part", "\"_draft\" <> 0 AND \"PartNo\" = 'AUTO1' AND \"Size\" = 7"), 1) << c.what;
        EXPECT_EQ(form.entry("PartNo")->text(), "AUTO1");
        switch (c.end) {
        case Cancel:
            QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
            break;
        case Escape:
            QTest::keyClick(form.entry("PartNo"), Qt::Key_Escape);
            break;
        case Close:
            form.close();
            break;
        case SaveAndClose:
            // The save turns the reserved row into a real one, so the close that follows finds
            // nothing to give back, and neither the cancel nor the release hook may run.
            QTest::mouseClick(form.okButton(), Qt::LeftButton);
            form.close();
            break;
        case BatchSave:
            QTest::mouseClick(form.okButton(), Qt::LeftButton);
            EXPECT_EQ(form.entry("PartNo")->text(), "AUTO2") << "the next record is primed too";
            QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
            break;
        }
        EXPECT_EQ(primes, c.primes) << c.what;
        EXPECT_EQ(cancels, c.cancels) << c.what;
        EXPECT_EQ(releases, c.releases) << c.what;
        EXPECT_EQ(b.rows("Part", "\"_draft\" <> 0"), 0) << c.what;
        // Both saving cases leave a single part. In the batch that is AUTO1, while the row
        // reserved for AUTO2 has gone with the cancel.
        EXPECT_EQ(b.rows("Part"), c.end == SaveAndClose || c.end == BatchSave ? 1 : 0) << c.what;
    }
}

TEST(FormBindings, CheckBoxesDropListsAndPicturesFollowTheRecord)
{
    Bench b;
    b.addPart("P1", 2.5, 1, "Blue", 3);
    window::Form::Config config;
    config.procedure = "Upd:Part";
    // Opens a new form on the record whose id is in PRT. The controls are added before begin(),
    // which then has to fill them from the record.
    auto open = [&](int request) {
        auto form = std::make_unique<window::Form>(b.ctx, b.parts, nullptr, b.em, config);
        form->addEntry("Quantity:", "Quantity", "@n5.2");
        form->addCheckBox("Active", "Active");
        form->addDropList("Colour:", "Colour",
                          {{"Red", Value(std::string("Red"))}, {"Blue", Value(std::string("blue"))}});
        form->addDropList("Size:", "Size", {{"Small", Value(std::int64_t(1))}, {"Large", Value(std::int64_t(3))}});
        b.ctx.GlobalRequest = request;
        EXPECT_TRUE(form->begin());
        form->show();
        return form;
    };
    // Reads the row through a separate manager and buffer, so what comes back is what the table
    // holds and not what the form left in PRT.
    auto stored = [&] {
        PartRec r;
        FileManager f(b.ctx.connection(), partTable(), r);
        EXPECT_EQ(f.open(), Level::Benign);
        EXPECT_EQ(f.tryReget(b.PRT._id), Level::Benign);
        f.close();
        return r;
    };

    auto form = open(platform::ChangeRecord);
    EXPECT_TRUE(form->checkBox("Active")->isChecked());
    // The record holds "Blue" while the choice stands for "blue"; the list must still pick that
    // choice, so the match cannot depend on upper and lower case.
    EXPECT_EQ(form->dropList("Colour")->currentText(), "Blue") << "text values compare as the field does";
    EXPECT_EQ(form->dropList("Size")->currentText(), "Large");
    EXPECT_EQ(form->entry("Quantity")->text(), "2.50");
    // A new picture has to redraw the value that is already there: 2.5 shows as 2.50 with two
    // places and as 2.500 with three. The third place is needed further down, where 4.125 is typed
    // and must be stored whole.
    form->setPicture("Quantity", "@n-9.3");
    EXPECT_EQ(form->entry("Quantity")->text(), "2.500");
    EXPECT_EQ(form->prompt("Colour")->text(), "Colour:");
    form->setPromptVisible("Quantity", false);
    // isVisibleTo asks whether the label would show if the form did, so the answer does not depend
    // on the form's own state on the screen.
    EXPECT_FALSE(form->prompt("Quantity")->isVisibleTo(form.get()));
    EXPECT_TRUE(form->entry("Quantity")->isVisibleTo(form.get()));

    click(form.get(), "Active");
    type(form.get(), "Colour", "Red");
    type(form.get(), "Size", "Small");
    type(form.get(), "Quantity", "4.125");
    form->accept();
    ASSERT_EQ(b.ctx.GlobalResponse, platform::RequestCompleted);
    PartRec r = stored();
    EXPECT_EQ(r.Active, 0);
    EXPECT_EQ(r.Colour, "Red");
    EXPECT_EQ(r.Size, 1);
    EXPECT_DOUBLE_EQ(r.Quantity, 4.125) << "read through the picture it was shown with";

    // A stored value no choice holds chooses none and is kept.
    form = open(platform::ChangeRecord);
    form->setDropItems("Colour", {{"Green", Value(std::string("Green"))}});
    // The index -1 is Qt's value for no selection. Saving in that state must leave the field as it
    // was, "Red", and not write an empty choice over it.
    EXPECT_EQ(form->dropList("Colour")->currentIndex(), -1);
    form->accept();
    EXPECT_EQ(stored().Colour, "Red");

    // Choices from a file, in its key's order.
    for (const char* n : {"Red", "Amber", "Green"}) {
        b.notes.table().clear(b.NOT);
        b.NOT.Note = n;
        ASSERT_EQ(b.notes.insert(), Level::Benign);
    }
    // The order here is that of NoteNo, which is the order of the inserts: Red, Amber, Green.
    // Sorted by text the middle one would be Green, so finding Amber at index 1 shows that the
    // key's order was kept.
    files::View notes(b.ctx.connection(), noteTable(), &noteTable().keys().front());
    const std::vector<window::DropItem> fromFile = window::dropItemsFrom(notes, "Note", "Note");
    ASSERT_EQ(fromFile.size(), 3u);
    EXPECT_EQ(fromFile[1].text, "Amber");
    // The new form is begun on the same file manager before the assignment destroys the old one.
    // That works here because the old form has already been accepted; one still being edited would
    // share the record buffer with its successor.
    form = open(platform::ChangeRecord);
    form->setDropItems("Colour", fromFile);
    EXPECT_EQ(form->dropList("Colour")->currentText(), "Red");
    type(form.get(), "Colour", "Green");
    form->accept();
    EXPECT_EQ(stored().Colour, "Green");

    form = open(platform::ViewRecord);
    EXPECT_FALSE(form->checkBox("Active")->isEnabled());
    EXPECT_FALSE(form->dropList("Size")->isEnabled());
    form->reject();
}

// The window base: as a window opens its first entry takes the focus (one the
// window chose keeps it), the window's procedure name is the error manager's,
// and as it goes the focus is back where it was in the window that called it,
// once that caller is enabled again.
TEST(WindowBase, theFirstEntryTakesTheFocusAndTheCallerGetsItBack)
{
    errors::ErrorManager errors;
    QWidget caller;
    auto* callersButton = new QPushButton("Insert", &caller);
    auto* callersEntry = new QLineEdit(&caller);
    new QVBoxLayout(&caller);
    caller.layout()->addWidget(callersButton);
    caller.layout()->addWidget(callersEntry);
    caller.show();
    caller.activateWindow();
    // Qt reports a focus widget just for the active window, so each focus check in this test first
    // has to wait until the window in question is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caller));

    const struct {
        const char* chosen; // the window's own choice
        const char* focus;
    } cases[] = {{"", "Second"},
                 {"Third", "Third"},
                 // A button or the page tabs hold it only where the frame's window area put it on the way in.
                 {"Before", "Second"},
                 {"Pages", "Second"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The button and not the line edit is given the focus, so the check at the end can tell a
        // focus that was put back from one that merely went to the caller's first entry.
        callersButton->setFocus();
        auto* w = new window::Window(errors, "Win:Trial");
        EXPECT_EQ(errors.procedureName(), "Win:Trial");
        auto* layout = new QVBoxLayout(w);
        auto* before = new QPushButton("Before", w); // a button is no entry
        before->setObjectName("Before");
        layout->addWidget(before);
        auto* pages = new QTabBar(w); // nor are a form's page tabs
        pages->setObjectName("Pages");
        pages->addTab("Page 1");
        pages->addTab("Page 2");
        layout->addWidget(pages);
        layout->addWidget(new QLabel("Name:", w));
        // The first two names cannot take the focus, one being disabled and the other hidden.
        // "Second" is therefore the first entry that can, and the expected place when the window
        // makes no choice of its own.
        for (const char* name : {"Disabled", "Hidden", "Second", "Third"}) {
            auto* e = new QLineEdit(w);
            e->setObjectName(name);
            layout->addWidget(e);
        }
        w->findChild<QLineEdit*>("Disabled")->setEnabled(false);
        w->findChild<QLineEdit*>("Hidden")->hide();
        // An empty name means the window chose nothing. The choice is made before the window is
        // shown, and the opening must respect it when it is an entry.
        if (*c.chosen)
            w->findChild<QWidget*>(c.chosen)->setFocus();
        // As a call does: the caller waits disabled until the callee is gone.
        caller.setEnabled(false);
        // Qt emits destroyed from the base QObject destructor, so the caller is still disabled
        // while the window's own destructor runs. The focus cannot return at that point, because a
        // disabled widget does not take it; it has to wait for this moment.
        QObject::connect(w, &QObject::destroyed, &caller, [&caller] { caller.setEnabled(true); });
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_EQ(QApplication::focusWidget(), w->findChild<QLineEdit*>(c.focus));

        w->close();
        delete w;
        // Lets queued work run after the deletion, so that a focus handed back through the event
        // loop has arrived before it is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), callersButton);
    }
}

namespace {
// A window of the kit with one entry, calling the next procedure from its button.
class Caller : public window::Window {
public:
    // The name in calls is the procedure the button starts. It is empty for the last window of a
    // chain, whose button is not pressed.
    Caller(errors::ErrorManager& errors, platform::ThreadContext& ctx, const QString& procedure, QString calls)
        : Window(errors, procedure), ctx_(ctx), calls_(std::move(calls))
    {
        auto* layout = new QVBoxLayout(this);
        auto* entry = new QLineEdit(this);
        entry->setObjectName("Entry");
        layout->addWidget(entry);
        auto* next = new QPushButton("Next", this);
        next->setObjectName("Next");
        layout->addWidget(next);
        // The click starts a coroutine, and the handler returns while the called window is still
        // open. That is why a test can press the button and at once look for the new window.
        connect(next, &QPushButton::clicked, this, [this] { callNext(); });
    }

private:
    runtime::Task callNext()
    {
        co_await runtime::call(calls_, ctx_);
    }
    platform::ThreadContext& ctx_;
    QString calls_;
};
} // namespace

// In the frame's MDI area, a window called from a form that was called from a
// list gives the focus back to the form as it closes: the list, earlier in
// the area's order and live all along, does not come to the front.
// A window that asked for a size before it was shown in the frame's area (a
// preview's page) gets it, no larger than the area and wholly inside it.
TEST(WindowBase, theFramesAreaGivesAWindowTheSizeItAskedFor)
{
    testing_support::MdiFrame f({1000, 700});
    QMdiArea* area = f.area;
    runtime::MdiHost& host = f.host;
    ASSERT_TRUE(f.shown());
    // The viewport is the space the windows really have; the area's own size may also include its
    // border.
    const QSize room = area->viewport()->size();
    const struct {
        QSize asked;
        // If true, the inner widget must come out at exactly the size asked for, with its frame
        // added around it. If false, 3000 by 3000 does not fit into a frame of 1000 by 700, and it
        // is the outer window that must be cut down to the area.
        bool fits;
    } cases[] = {{{600, 400}, true}, {{3000, 3000}, false}};
    for (const auto& c : cases) {
        auto* w = new QWidget;
        w->resize(c.asked);
        QWidget* sub = host.show(w);
        settle();
        const QRect inArea(QPoint(0, 0), room);
        EXPECT_TRUE(inArea.contains(sub->geometry())) << c.asked.width();
        if (c.fits)
            EXPECT_EQ(w->size(), c.asked);
        else
            EXPECT_EQ(sub->size(), room);
        sub->close();
        settle();
    }
}

// A window shown before it laid itself out (one that first asked for a file)
// gets its frame grown to its layout's minimum when the layout arrives; the
// operator's own larger size stays when the layout changes again.
TEST(WindowBase, aWindowLaidOutAfterItOpenedGetsItsFrameGrown)
{
    testing_support::MdiFrame f({1280, 800});
    runtime::MdiHost& host = f.host;
    ASSERT_TRUE(f.shown());
    auto* w = new QWidget;
    auto* sub = static_cast<QMdiSubWindow*>(host.show(w));
    settle();
    const QSize stub = w->size();
    auto* col = new QVBoxLayout(w);
    auto* list = new QListWidget(w);
    // Makes the layout's minimum at least 420 by 260, so the frame has to follow a layout that
    // arrived after the window was shown.
    list->setMinimumSize(420, 260);
    col->addWidget(list);
    col->addWidget(new QPushButton(QStringLiteral("&OK"), w));
    settle();
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << "was " << stub.width();
    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << "was " << stub.height();
    // Its own size, set once its parts are in (as the import's assignment does), is kept.
    w->resize(760, 460);
    settle();
    EXPECT_EQ(w->size(), QSize(760, 460));
    EXPECT_GE(sub->width(), 760);
    EXPECT_GE(sub->height(), 460);
    // Stands for the operator dragging the frame 50 wider and 40 higher. Adding a label afterwards
    // changes the layout's minimum, yet the frame must not be pulled back to it, since there is
    // already room enough.
    const QSize larger = sub->size() + QSize(50, 40);
    sub->resize(larger);
    settle();
    col->addWidget(new QLabel(QStringLiteral("more"), w));
    settle();
    EXPECT_EQ(sub->size(), larger);
    sub->close();
    settle();
}

// Three windows are needed. With two, the list would itself be the caller, and bringing the list
// to the front would look right whichever rule had been followed.
TEST(WindowBase, aClosingCalleeActivatesItsCallerAmongTheFramesWindows)
{
    testing_support::TestWorld tw;
    errors::ErrorManager errors;
    testing_support::MdiFrame f({1000, 700});
    QMdiArea* area = f.area;
    runtime::MdiHost& host = f.host;
    runtime::Runtime& rt = runtime::Runtime::get();
    // The runtime is one object shared by the whole program, while this host belongs to the test.
    // It is taken out again at the end, after all windows are closed, so that no pointer to it
    // outlives the frame.
    rt.setHost(&host);
    const std::pair<const char*, const char*> chain[] = {
        {"Brw:Trial", "Upd:Trial"}, {"Upd:Trial", "Upd:TrialLine"}, {"Upd:TrialLine", ""}};
    // The two names are copied into the factory, since the factory runs long after the loop has
    // moved on; the strings they point to are literals and last as long as the program.
    for (const auto& [name, calls] : chain)
        rt.registerProcedure(name, [&errors, name, calls](platform::ThreadContext& c, const platform::Parameters&) {
            return new Caller(errors, c, name, calls);
        });
    ASSERT_TRUE(f.shown());
    QWidget* list = rt.start("Brw:Trial");
    ASSERT_TRUE(list);
    // Searches by type and object name, so it relies on a window carrying its procedure name as
    // its object name. It is looked up afresh each time, and a closed window is simply not found
    // once deleted.
    auto window = [&](const char* name) { return area->findChild<Caller*>(name); };
    QTest::mouseClick(list->findChild<QPushButton*>("Next"), Qt::LeftButton);
    ASSERT_TRUE(window("Upd:Trial"));
    QTest::mouseClick(window("Upd:Trial")->findChild<QPushButton*>("Next"), Qt::LeftButton);
    ASSERT_TRUE(window("Upd:TrialLine"));
    window("Upd:TrialLine")->close();
    // A plain processEvents() may leave deferred deletions waiting, so they are sent explicitly.
    // Several rounds are run because deleting one window can queue further work, such as the
    // caller carrying on and taking the front.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Caller* form = window("Upd:Trial");
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isEnabled());
    ASSERT_TRUE(area->activeSubWindow());
    EXPECT_EQ(area->activeSubWindow()->widget(), form) << "the caller is in front, not the list";
    EXPECT_TRUE(form->isAncestorOf(QApplication::focusWidget()));
    rt.closeAll();
    rt.setHost(nullptr);
}

// An open list follows what any connection commits to its table: it reads its
// page again, keeping its highlight. A rolled-back write announces nothing; a
// list whose window waits for one it called shows the commit at once and
// tells its followers once that window is back.
TEST(PagedList, followsCommittedChangesKeepingItsHighlight)
{
    Bench b;
    for (const char* n : {"Amber", "Green", "Red"}) {
        noteTable().clear(b.NOT);
        b.NOT.Note = n;
        ASSERT_EQ(b.notes.insert(), Level::Benign);
    }
    window::PagedList list(b.ctx.connection(), noteTable(), {{"Note", "Note", "@s20", 20}});
    list.setKey(&noteTable().keys().front());
    // Puts the highlight on the second row, Green, which is the record the other connection
    // changes below.
    list.setCurrentRow(1);
    QSignalSpy followed(&list, &window::PagedList::followed);
    auto shown = [&] {
        QStringList out;
        for (int r = 0; r < list.model()->rowCount(); ++r)
            out << list.model()->cellText(r, 0);
        return out;
    };

    // Another window's connection changes the highlighted record and adds one.
    platform::ThreadContext other{b.tw.world()};
    NoteRec r;
    FileManager f(other.connection(), noteTable(), r);
    ASSERT_EQ(f.open(), Level::Benign);
    // Green was the second note inserted and so has number 2. The key field is filled in first
    // because the fetch looks the record up by what the buffer holds.
    r.NoteNo = 2;
    ASSERT_EQ(f.tryFetch(noteTable().keys().front()), Level::Benign);
    r.Note = "Olive";
    {
        // An update and an insert in one transaction. The list must read its page once for the
        // commit and not once for each write, which is what the count of one checks.
        files::Transaction t(other.connection());
        ASSERT_EQ(f.tryUpdate(), Level::Benign);
        // Without this the insert would start from the fetched record's number and id. Cleared,
        // the new note gets the next number, and that is why Blue appears last and not in the
        // alphabet's place.
        noteTable().clear(r);
        r.Note = "Blue";
        ASSERT_EQ(f.tryInsert(), Level::Benign);
        ASSERT_EQ(t.commit(), Status::Ok);
    }
    settle();
    EXPECT_EQ(shown(), (QStringList{"Amber", "Olive", "Red", "Blue"}));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(followed.count(), 1) << "one read for one commit of several writes";

    {
        files::Transaction t(other.connection());
        noteTable().clear(r);
        r.Note = "Cyan";
        ASSERT_EQ(f.tryInsert(), Level::Benign);
    } // rolled back
    // Gives a mistaken notice time to arrive. Checked straight after the rollback, the unchanged
    // count would say little.
    settle();
    EXPECT_EQ(followed.count(), 1);

    // Stands for a window waiting on one it has called. The page must be brought up to date even
    // now, but the followed signal is held back until the list is enabled again.
    list.setEnabled(false);
    noteTable().clear(r);
    r.Note = "Zinc";
    // Created after the earlier changes, so it counts the highlight signals from here on: none
    // while the list is disabled, at least one after it is enabled.
    QSignalSpy highlighted(&list, &window::PagedList::currentChanged);
    ASSERT_EQ(f.tryInsert(), Level::Benign);
    settle();
    EXPECT_EQ(shown(), (QStringList{"Amber", "Olive", "Red", "Blue", "Zinc"})) << "shown while its window waits";
    EXPECT_EQ(followed.count(), 1) << "but told only once the window is back";
    EXPECT_EQ(highlighted.count(), 0);
    list.setEnabled(true);
    settle();
    EXPECT_EQ(shown(), (QStringList{"Amber", "Olive", "Red", "Blue", "Zinc"}));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(followed.count(), 2);
    EXPECT_GE(highlighted.count(), 1);
    f.close();
}

namespace {

// The widths set here matter to the tests: Name holds 20 characters, and that limit must win over
// a wider picture on its entry.
#define KIT_FIELDS(X)                                                                                                  \
    X(Int32, RecordNo)                                                                                                 \
    X(Text<20>, Name) X(Real, Amount) X(Int32, Born) X(UInt8, Active) X(Text<10>, Colour) X(Int32, Size)               \
        X(Text<20>, Note) X(Text<60>, Memo) X(Text<10>, Shown)
struct KitRec : Record {
    KIT_FIELDS(FILES_MEMBER)
};
const TableDesc& kitTable()
{
    using Self = KitRec;
    static auto t = describe<KitRec>({"Kit", "KIT", "Kit.rkd", 1, Store::Data}, {KIT_FIELDS(FILES_FIELD)},
                                     {{"KIT:RecordNo_Key", {"RecordNo"}, Primary, 1}});
    return *t;
}

// A form of every kind of control, on two pages, from its control table.
struct KitBench : Bench {
    KitRec KIT;
    FileManager kits{ctx.connection(), kitTable(), KIT};
    std::int64_t id = 0;
    // Runs after Bench has opened the notes file, so the three notes can be written at once. They
    // are the choices of the form's drop list, and the kit's own Note, "Green", is one of them.
    KitBench()
    {
        kits.setErrors(&em);
        for (const char* n : {"Amber", "Green", "Red"}) {
            notes.table().clear(NOT);
            NOT.Note = n;
            EXPECT_EQ(notes.insert(), Level::Benign);
        }
        EXPECT_EQ(kits.open(), Level::Benign);
        kitTable().clear(KIT);
        KIT.Name = "Widget";
        KIT.Amount = 1234.5678; // more places than the picture shows
        KIT.Born = 80000;
        KIT.Active = 1;
        KIT.Colour = "blue";
        KIT.Size = 3;
        KIT.Note = "Green";
        KIT.Memo = "first line\nsecond line";
        KIT.Shown = "fixed";
        EXPECT_EQ(kits.insert(), Level::Benign);
        // Kept apart from the buffer, which the forms load, edit and clear. Each open puts it back
        // into KIT so that the right record is found again.
        id = KIT._id;
        kits.close();
    }
    window::Layout layout()
    {
        using window::Kind;
        window::Layout l;
        l.pages = {{"&General", "The general page", "general.htm"}, {"&More", "More", "more.htm"}};
        // The rows refer to this group by "money"; the caption on the screen is "Money", and the
        // box itself is found as MONEYBOX. The groups "Names" and "Remarks" are not declared here
        // and get names made from their captions, such as NAMESGROUP.
        l.groups = {{"money", "Money", "MONEYBOX"}};
        // Each row starts with its page and its group, and a blank in either place means the row
        // stays where the one above it is. So the Active box belongs to "money", and the rows
        // after Colour to the second page. Controls are named after their field, KIT:Amount
        // becoming AMOUNT; the button has no field and is named outright.
        l.rows = {
            {"&General", "Names", Kind::Text, "KIT:Name", "Name:", "@s20"},
            {{}, "money", Kind::Number, "KIT:Amount", "Amount:", "@n-12.2", {}, window::flag::Sign},
            {{}, {}, Kind::Date, "KIT:Born", "Born:", "@d6"},
            {{}, {}, Kind::Check, "KIT:Active", "Active"},
            {"&More", {}, Kind::Choice, "KIT:Colour", "Colour:", {}, {}, 0,
             {{"Red", Value(std::string("Red"))}, {"Blue", Value(std::string("Blue"))}}},
            {{}, {}, Kind::Radio, "KIT:Size", "Size:", {}, {}, 0,
             {{"Small", Value(std::int64_t(1))}, {"Large", Value(std::int64_t(3))}}},
            {{}, {}, Kind::Drop, "KIT:Note", "Note:", {}, {}, 0, {}, {&notes, &noteTable().keys().front(), "Note", {}}},
            {{}, "Remarks", Kind::Memo, "KIT:Memo", "Memo:"},
            {{}, {}, Kind::Display, "KIT:Shown", "Shown:"},
            {{}, {}, Kind::Button, {}, "&Press", {}, "PRESS"},
        };
        return l;
    }
    std::unique_ptr<window::Form> open(int request)
    {
        window::Form::Config config;
        config.procedure = "Upd:Kit";
        auto form = std::make_unique<window::Form>(ctx, kits, nullptr, em, config);
        KIT._id = id;
        ctx.GlobalRequest = request;
        EXPECT_TRUE(form->begin());
        // The controls are laid out after begin() here, while the bindings test adds them before
        // it. Either way they have to end up showing the loaded record.
        form->build(layout());
        form->show();
        return form;
    }
    KitRec stored()
    {
        KitRec r;
        FileManager f(ctx.connection(), kitTable(), r);
        EXPECT_EQ(f.open(), Level::Benign);
        EXPECT_EQ(f.tryReget(id), Level::Benign);
        f.close();
        return r;
    }
};

} // namespace

TEST(FormKit, everyKindOfControlRoundTripsThroughTheDictionary)
{
    KitBench b;
    auto form = b.open(platform::ChangeRecord);
    // Loaded by field name, each through its kind and picture.
    EXPECT_EQ(form->entry("Name")->text(), "Widget");
    // The field can be asked for with or without its prefix. 1234.5678 shows as 1,234.57, rounded
    // by the picture, while the record keeps all its places.
    EXPECT_EQ(form->entry("KIT:Amount")->text(), "1,234.57");
    EXPECT_EQ(form->entry("Born")->text(), picture::format(u"@d6", 80000).trimmed());
    EXPECT_TRUE(form->checkBox("Active")->isChecked());
    EXPECT_EQ(form->dropList("Colour")->currentText(), "Blue");
    // The buttons of a radio group are numbered from 1 in the order of the choices. The stored 3
    // belongs to Large, the second choice, and so to SIZE2; pressing SIZE1 further down stores 1.
    EXPECT_TRUE(form->control<QRadioButton>("SIZE2")->isChecked());
    EXPECT_EQ(form->dropList("Note")->currentText(), "Green");
    EXPECT_EQ(form->control<QPlainTextEdit>("MEMO")->toPlainText(), "first line\nsecond line");
    EXPECT_EQ(form->control<QLabel>("SHOWN")->text(), "fixed");
    EXPECT_EQ(form->prompt("Amount")->objectName(), "AMOUNTPROMPT") << "prompts are named after their control";

    // Saved untouched, nothing is rounded to what the pictures show.
    form->accept();
    // An entry nobody touched must not be read back from its text: that would store 1234.57 in
    // place of 1234.5678.
    EXPECT_DOUBLE_EQ(b.stored().Amount, 1234.5678);

    form = b.open(platform::ChangeRecord);
    type(form.get(), "Name", "Gadget");
    type(form.get(), "Amount", "99.5");
    // The text is made with the entry's own picture, so the test does not depend on how that
    // picture writes a date. Trimming takes off the blanks that pad it.
    type(form.get(), "Born", picture::format(u"@d6", 80010).trimmed());
    click(form.get(), "Active");
    type(form.get(), "Colour", "Red");
    click(form.get(), "SIZE1");
    type(form.get(), "Note", "Amber");
    type(form.get(), "MEMO", "first line\nsecond line and a third");
    form->accept();
    ASSERT_EQ(b.ctx.GlobalResponse, platform::RequestCompleted);
    const KitRec r = b.stored();
    EXPECT_EQ(r.Name, "Gadget");
    EXPECT_DOUBLE_EQ(r.Amount, 99.5);
    EXPECT_EQ(r.Born, 80010);
    EXPECT_EQ(r.Active, 0);
    EXPECT_EQ(r.Colour, "Red");
    EXPECT_EQ(r.Size, 1);
    EXPECT_EQ(r.Note, "Amber");
    EXPECT_EQ(r.Memo, "first line\nsecond line and a third");
    EXPECT_EQ(r.Shown, "fixed");

    // A view shows the same and opens nothing to change.
    form = b.open(platform::ViewRecord);
    EXPECT_EQ(form->entry("Name")->text(), "Gadget");
    EXPECT_TRUE(form->entry("Name")->isReadOnly());
    EXPECT_FALSE(form->checkBox("Active")->isEnabled());
    EXPECT_FALSE(form->dropList("Note")->isEnabled());
    EXPECT_TRUE(form->control<QPlainTextEdit>("MEMO")->isReadOnly());
    EXPECT_FALSE(form->control("PRESS")->isEnabled());
    form->reject();
}

TEST(FormKit, pagesAndGroupsReadTopToBottomAndHelpFollowsThePage)
{
    KitBench b;
    auto form = b.open(platform::ChangeRecord);
    QTabWidget* pages = form->pages();
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(1), "&More");
    EXPECT_EQ(pages->tabToolTip(0), "The general page");
    auto* money = form->findChild<QGroupBox*>("MONEYBOX");
    ASSERT_TRUE(money);
    EXPECT_EQ(money->title(), "Money");
    EXPECT_TRUE(money->isAncestorOf(form->entry("Amount")));
    EXPECT_TRUE(money->isAncestorOf(form->checkBox("Active"))) << "a row without a group stays in the one above";
    ASSERT_TRUE(form->findChild<QGroupBox*>("NAMESGROUP")) << "a group named by its caption";
    EXPECT_TRUE(form->findChild<QGroupBox*>("REMARKSGROUP")->isAncestorOf(form->control("PRESS")));
    EXPECT_TRUE(pages->widget(1)->isAncestorOf(form->dropList("Colour")));
    // Top to bottom as the table gives it.
    const int name = form->entry("Name")->mapTo(form.get(), QPoint()).y();
    // The entries sit in different group boxes, and a plain y() counts from the parent. Mapping to
    // the form gives positions that can be compared.
    const int amount = form->entry("Amount")->mapTo(form.get(), QPoint()).y();
    const int born = form->entry("Born")->mapTo(form.get(), QPoint()).y();
    EXPECT_LT(name, amount);
    EXPECT_LT(amount, born);

    // The help button opens the page in use.
    auto* help = form->findChild<QPushButton*>("Help");
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->isHidden());
    // Red marks the tab of the page in use and black the others, so turning the page must both
    // colour the new tab and restore the old one.
    EXPECT_EQ(pages->tabBar()->tabTextColor(0), QColor(255, 0, 0));
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->tabBar()->tabTextColor(1), QColor(255, 0, 0));
    EXPECT_EQ(pages->tabBar()->tabTextColor(0), QColor(0, 0, 0));

    // A refused save shows the page of the entry at fault: a figure the
    // picture cannot read, then the other page turned to.
    type(form.get(), "Amount", "1.2.3");
    // The page is turned with the mouse, as an operator would, while the entry holds a figure that
    // cannot be read. Whatever that brings up is cleared below, so the count covers the save
    // alone.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
    ASSERT_EQ(pages->currentIndex(), 1);
    b.person.shown.clear();
    form->accept();
    ASSERT_EQ(b.person.shown.size(), 1u);
    // The fault lies on the first page while the second is open. Focus alone would not help on a
    // hidden page, so the save must turn back to it as well.
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(form->focusWidget(), form->entry("Amount"));
    form->reject();
}

TEST(FormKit, controlStatesAreAppliedByName)
{
    KitBench b;
    auto form = b.open(platform::ChangeRecord);
    // After the name come enabled, visible, read-only and text, and a blank leaves that property
    // as it is. The text goes where the control shows one: an entry's prompt, a check box's label,
    // a group's title, a button's face. The last name matches no control and must be passed over
    // without disturbing the rest.
    form->apply({
        {"AMOUNT", false, false},
        {"NAME", {}, {}, true, "Title:"},
        {"ACTIVE", {}, {}, {}, "In use"},
        {"MONEYBOX", {}, {}, {}, "Sums"},
        {"PRESS", false, {}, {}, "&Push"},
        {"COLOUR", {}, false},
        {"NOSUCHCONTROL", false, false},
    });
    QLineEdit* amount = form->entry("Amount");
    EXPECT_TRUE(amount->isHidden());
    EXPECT_TRUE(form->prompt("Amount")->isHidden()) << "the prompt goes with its entry";
    EXPECT_FALSE(form->findChild<QLabel*>("AMOUNTSIGN")->isVisibleTo(form.get())) << "and its sign";
    EXPECT_FALSE(amount->isEnabled());
    EXPECT_FALSE(form->prompt("Amount")->isEnabled());
    EXPECT_TRUE(form->entry("Name")->isReadOnly());
    EXPECT_EQ(form->prompt("Name")->text(), "Title:");
    EXPECT_EQ(form->checkBox("Active")->text(), "In use");
    EXPECT_EQ(form->findChild<QGroupBox*>("MONEYBOX")->title(), "Sums");
    EXPECT_EQ(form->control<QPushButton>("PRESS")->text(), "&Push");
    EXPECT_FALSE(form->control("PRESS")->isEnabled());
    EXPECT_TRUE(form->dropList("Colour")->isHidden());
    EXPECT_TRUE(form->prompt("Colour")->isHidden());

    // What a state leaves unset stays; a state can open again what it closed.
    form->apply({{"AMOUNT", true, true}, {"NAME", {}, {}, false}});
    EXPECT_FALSE(amount->isHidden());
    EXPECT_TRUE(amount->isEnabled());
    EXPECT_TRUE(form->findChild<QLabel*>("AMOUNTSIGN")->isVisibleTo(form.get()));
    EXPECT_FALSE(form->entry("Name")->isReadOnly());
    EXPECT_EQ(form->prompt("Name")->text(), "Title:");
    form->reject();

    // A view keeps its controls closed whatever the rules open.
    form = b.open(platform::ViewRecord);
    // Enabling and lifting read-only would both open a form for change. In a view the request
    // takes precedence over the state.
    form->apply({{"ACTIVE", true}, {"NAME", true, {}, false}});
    EXPECT_FALSE(form->checkBox("Active")->isEnabled());
    EXPECT_TRUE(form->entry("Name")->isReadOnly());
    form->reject();
}

// The mistakes of a table and of typing that used to pass without a word.
TEST(FormKit, aRowTheFileLacksIsRefusedAndEntriesSayWhatTheyCannotTake)
{
    KitBench b;
    window::Form::Config config;
    config.procedure = "Upd:Kit";
    {
        // Kept in a block of its own so that this form is gone before the next one opens on the
        // same file manager.
        window::Form form(b.ctx, b.kits, nullptr, b.em, config);
        try {
            form.build({{}, {}, {{{}, {}, window::Kind::Text, "KIT:Nmae", "Name:", "@s20"}}});
            // Reached only if build() did not throw. The message of the exception must also name
            // the misspelt field, so that whoever wrote the table can find the row.
            ADD_FAILURE() << "a row bound to no field was laid out";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("KIT:Nmae"), std::string::npos) << e.what();
        }
    }

    auto form = b.open(platform::ChangeRecord);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // A picture wider than the field: the entry stops where the field does.
    form->setPicture("Name", "@s40");
    QLineEdit* name = form->entry("Name");
    // The picture would allow 40 characters and the field 20, and the smaller must win. Of the 300
    // typed below, 20 are therefore kept, and no text is lost later when it goes into the record.
    EXPECT_EQ(name->maxLength(), 20);
    type(form.get(), "Name", QString(300, QChar('x')));
    EXPECT_EQ(name->text(), QString(20, QChar('x')));

    // A letter in a number entry is not taken, and the entry says why, without a box.
    QSignalSpy notes(form.get(), &window::Form::entryNote);
    QLineEdit* amount = form->entry("Amount");
    amount->setFocus();
    // Selecting the loaded figure makes the first key replace it. Of "12a" the two digits are
    // taken, the letter is dropped, and the dropped letter accounts for the one note.
    amount->selectAll();
    QTest::keyClicks(amount, "12a");
    EXPECT_EQ(amount->text(), "12");
    ASSERT_EQ(notes.count(), 1);
    EXPECT_TRUE(notes.front().front().toString().startsWith("Amount takes a number")) << notes.front().front().toString().toStdString();
    EXPECT_TRUE(b.person.shown.empty());
    form->reject();
}

TEST(FormKit, rowsTheRulesShowKeepTheirHeightAndTheColumnScrolls)
{
    KitBench b;
    window::Form::Config config;
    config.procedure = "Upd:Kit";
    window::Form form(b.ctx, b.kits, nullptr, b.em, config);
    b.KIT._id = b.id;
    b.ctx.GlobalRequest = platform::ChangeRecord;
    ASSERT_TRUE(form.begin());
    window::Layout l;
    // All sixteen rows show the same field, so each is given its own name, E0 to E15, by which it
    // can be reached alone.
    for (int i = 0; i < 16; ++i)
        l.rows.push_back({{}, {}, window::Kind::Text, "KIT:Name", "Name:", "@s20", QStringLiteral("E%1").arg(i)});
    form.build(l);
    // Half the rows are hidden before the form is shown, so it opens with eight; the rest come
    // back once it stands at a fixed height too small for all sixteen.
    for (int i = 8; i < 16; ++i)
        form.apply({{QStringLiteral("E%1").arg(i), {}, false}});
    form.resize(400, 260);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Showing the rows again asks for more height than the window has. They must not be squeezed
    // below their natural height, and the window must not grow to make room, which leaves
    // scrolling.
    for (int i = 8; i < 16; ++i)
        form.apply({{QStringLiteral("E%1").arg(i), {}, true}});
    settle();
    for (int i = 0; i < 16; ++i) {
        QLineEdit* e = form.control<QLineEdit>(QStringLiteral("E%1").arg(i));
        EXPECT_GE(e->height(), e->sizeHint().height()) << i;
    }
    EXPECT_LE(form.height(), 260) << "the window stays as it was; its column scrolls";
    form.reject();
}

namespace {

// A form whose rules run on every change the operator makes.
class RuledForm : public window::Form {
public:
    using window::Form::Form;
    // Receives the form itself, so a rule can read the record, apply states and move the focus.
    std::function<void(RuledForm&)> rule;

protected:
    void changedControl(const QString&) override
    {
        if (rule)
            rule(*this);
    }
};

// The record's name, amount, date and note, the amount under the picture a case gives.
struct EntryBench : KitBench {
    // This hides the open() of KitBench, which takes a request; the form here is always opened for
    // change. It is returned only once its window is active, because the tests check the
    // application's focus widget. An empty picture stands for an amount that has none.
    std::unique_ptr<RuledForm> open(const QString& amountPicture)
    {
        using window::Kind;
        window::Layout l;
        l.rows = {
            {{}, {}, Kind::Text, "KIT:Name", "Name:", "@s20"},
            {{}, {}, Kind::Number, "KIT:Amount", "&Amount:", amountPicture},
            {{}, {}, Kind::Date, "KIT:Born", "Born:", "@d6"},
            {{}, {}, Kind::Text, "KIT:Note", "Note:", "@s20"},
        };
        window::Form::Config config;
        config.procedure = "Upd:Kit";
        auto form = std::make_unique<RuledForm>(ctx, kits, nullptr, em, config);
        KIT._id = id;
        ctx.GlobalRequest = platform::ChangeRecord;
        EXPECT_TRUE(form->begin());
        form->build(l);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
};

// Clicks into an entry, selects what it holds and types over it.
void typeOver(QLineEdit* e, const QString& keys)
{
    // A real click brings the focus in as the operator would. The selection comes after it,
    // because a click sets the cursor and would drop a selection made before.
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, keys);
}

} // namespace

// Two stages are tested. Characters the entry cannot use are dropped while typing, so "12abc.5"
// becomes 12.5. Text made of permitted characters but with no valid meaning, such as "1.2.3",
// stays in the entry and is refused on leaving it.
TEST(FormEntries, anEntryTakesOnlyWhatItsPictureCanReadAndShowAndSaysSoOnce)
{
    const struct {
        const char* field;
        const char* picture; // the amount's
        const char* keys;
        const char* shown; // what the entry holds once typed
        QString message;   // none: taken and saved
        // The values expected in the file after a save. Where a message is given they are not
        // used, since those cases end with Cancel and are compared with the original 1234.5678 and
        // 80000. In the last case 2/1/2026 is read with the day first, as 2 January.
        double amount;
        std::int32_t born;
    } cases[] = {
        {"Amount", "@n-12.2", "12abc.5", "12.5", {}, 12.5, 80000},
        // No picture of its own (a quantity): letters are not taken either, and never read as 0.
        {"Amount", "", "3x", "3", {}, 3, 80000},
        {"Amount", "", "1.2.3", "1.2.3", "Amount takes a number; \"1.2.3\" is not one.", 0, 0},
        {"Amount", "@n6.5", "6.25", "6.25", "Amount is a fraction: for 6.25% enter 0.0625.", 0, 0},
        {"Amount", "@n6.5", "0.0625", "0.0625", {}, 0.0625, 80000},
        {"Amount", "@n5", "123456", "123456", "Amount cannot hold 123456: it is too large for this entry.", 0, 0},
        {"Born", "@n-12.2", "31/02/2026", "31/02/2026",
         QString("\"31/02/2026\" is not a date. Born takes a date such as %1.")
             .arg(picture::format(u"@d6", picture::fromQDate(QDate::currentDate())).trimmed()),
         0, 0},
        {"Born", "@n-12.2", "2/1/2026", "2/1/2026", {}, 1234.5678, picture::date(2026, 1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.keys);
        EntryBench b;
        auto form = b.open(c.picture);
        QLineEdit* entry = form->entry(c.field);
        typeOver(entry, c.keys);
        EXPECT_EQ(entry->text(), c.shown);

        // Leaving by a click into another entry.
        QTest::mouseClick(form->entry("Note"), Qt::LeftButton);
        // Lets a focus that is sent back through the event loop arrive before its place is
        // checked.
        QCoreApplication::processEvents();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(b.person.shown.empty());
            EXPECT_EQ(QApplication::focusWidget(), form->entry("Note"));
            QTest::mouseClick(form->okButton(), Qt::LeftButton);
            ASSERT_EQ(b.ctx.GlobalResponse, platform::RequestCompleted);
            const KitRec r = b.stored();
            // When the date was the entry typed into, the amount must still be the original with
            // all four places, not the two its picture showed.
            EXPECT_DOUBLE_EQ(r.Amount, std::string(c.field) == "Amount" ? c.amount : 1234.5678);
            EXPECT_EQ(r.Born, c.born);
            continue;
        }
        ASSERT_EQ(b.person.shown.size(), 1u);
        EXPECT_EQ(b.person.shown[0].text, c.message);
        EXPECT_EQ(QApplication::focusWidget(), entry) << "the entry keeps the focus";
        EXPECT_EQ(entry->text(), c.shown) << "what was typed stays to be mended";

        // OK while it holds that: one message again, nothing saved.
        b.person.shown.clear();
        // The click both leaves the faulty entry and asks for a save, and either could complain.
        // The operator must hear of it once.
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(b.person.shown.size(), 1u);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), entry);
        // Enter on it says it once too.
        b.person.shown.clear();
        // Enter may likewise end the editing and press the default button in one stroke, so the
        // same single message is expected.
        QTest::keyClick(entry, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(b.person.shown.size(), 1u);
        EXPECT_EQ(QApplication::focusWidget(), entry);

        // Cancel goes whatever the entry holds.
        b.person.shown.clear();
        // Pressing Cancel also takes the focus from the faulty entry, but here no message may
        // appear and nothing may hold the operator back.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(b.person.shown.empty());
        EXPECT_FALSE(form->isVisible());
        EXPECT_DOUBLE_EQ(b.stored().Amount, 1234.5678);
        EXPECT_EQ(b.stored().Born, 80000);
    }
}

// The rule hides the very entries the focus may be heading for. Qt takes the focus away from a
// widget that is hidden, so the form has to bring it back to where the operator was going, unless
// the rule itself asked for another place.
TEST(FormEntries, theFocusGoesWhereTheOperatorPutsItWhateverTheRulesHideOnTheWay)
{
    const struct {
        const char* name;
        bool tab;       // leaving by Tab, else by a click into the note
        bool formTurns; // the rule puts the focus where it wants it
        const char* focus;
    } cases[] = {
        {"a click", false, false, "NOTE"},
        {"Tab", true, false, "BORN"},
        {"the form's own choice", false, true, "NAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryBench b;
        auto form = b.open("@n-12.2");
        // As a form laying out the details of what was chosen: every entry
        // below the amount is hidden and shown again.
        form->rule = [&c](RuledForm& f) {
            // Both entries are hidden before either is shown again, so for a moment neither can
            // hold the focus. Hiding and showing them one by one would be a milder test.
            for (const char* n : {"BORN", "NOTE"})
                f.apply({{n, {}, false}});
            for (const char* n : {"BORN", "NOTE"})
                f.apply({{n, {}, true}});
            // The comparison with 25 also shows that the typed amount is already in the record
            // when the rule runs, not just in the entry.
            if (c.formTurns && static_cast<const KitRec&>(f.record()).Amount == 25)
                f.focusControl("Name");
        };
        typeOver(form->entry("Amount"), "25");
        if (c.tab)
            QTest::keyClick(form->entry("Amount"), Qt::Key_Tab);
        else
            QTest::mouseClick(form->entry("Note"), Qt::LeftButton);
        QWidget* landed = QApplication::focusWidget();
        ASSERT_TRUE(landed);
        EXPECT_EQ(landed->objectName(), c.focus);
        // What is typed next goes where the focus is, not into the amount.
        if (!c.tab) {
            // End clears any selection and puts the cursor after the text, so the 7 is added and
            // does not replace what is there: Green7, or Widget7 when the form chose the name.
            // After Tab the focus is on the date, and nothing more is typed.
            QTest::keyClick(landed, Qt::Key_End);
            QTest::keyClicks(landed, "7");
        }
        EXPECT_EQ(form->entry("Amount")->text(), "25.00");
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        ASSERT_EQ(b.ctx.GlobalResponse, platform::RequestCompleted);
        const KitRec r = b.stored();
        EXPECT_DOUBLE_EQ(r.Amount, 25);
        EXPECT_EQ(r.Note, c.tab || c.formTurns ? "Green" : "Green7");
        EXPECT_EQ(r.Name, c.formTurns ? "Widget7" : "Widget");
        EXPECT_TRUE(b.person.shown.empty());
    }
}

// A list whose rows come from a source in an order of their own: it pages
// through what the source gives, reads it again on refresh keeping the
// highlighted row (by its id) where it stood, and keeps the place of a row
// that went. Only a condition's per-record check can filter it.
TEST(PagedList, pagesThroughRowsOfItsOwnOrder)
{
    Bench b;
    std::vector<int> ids = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}; // newest first: no key's order
    window::PagedList list(b.ctx.connection(), noteTable(), {{"Note", "Note", "@s20", 20}});
    list.setRowsShown(4);
    // The source holds the vector by reference, so a later change to ids is seen at the next
    // refresh without setting the source again.
    list.setRowSource([&ids] {
        std::vector<files::Row> rows;
        for (int id : ids) {
            files::Row row;
            row.record = noteTable().create();
            auto& n = static_cast<NoteRec&>(*row.record);
            // The id is what the list knows a row by when it reads the source again; the text is
            // there only so that the test can see the page.
            n._id = id;
            n.Note = "n" + std::to_string(id);
            rows.push_back(std::move(row));
        }
        return rows;
    });
    // Writes the page as one line with a star at the highlighted row, so content and highlight are
    // compared together.
    auto page = [&] {
        QStringList out;
        for (int r = 0; r < list.model()->rowCount(); ++r)
            out << (r == list.currentRow() ? "*" : "") + list.model()->cellText(r, 0);
        return out.join(' ');
    };
    EXPECT_EQ(page(), "*n10 n9 n8 n7");
    // Three steps take the highlight to the bottom row, n7, and the fourth scrolls the page by
    // one, which drops n10 and brings in n6.
    for (int i = 0; i < 4; ++i)
        list.down();
    EXPECT_EQ(page(), "n9 n8 n7 *n6");
    list.pageDown();
    EXPECT_EQ(page(), "n5 n4 n3 *n2");
    // Only n1 is left below the page. The list shows the last four rows in full instead of a page
    // with a single row, and the highlight goes to the very last.
    list.pageDown();
    EXPECT_EQ(page(), "n4 n3 n2 *n1") << "the last page, the last row";
    // Three steps reach the top of the page, n4, and the fourth scrolls back by one to bring in
    // n5.
    list.up();
    list.up();
    list.up();
    list.up();
    EXPECT_EQ(page(), "*n5 n4 n3 n2");
    list.pageUp();
    EXPECT_EQ(page(), "*n9 n8 n7 n6");
    list.end();
    EXPECT_EQ(page(), "n4 n3 n2 *n1");
    list.home();
    EXPECT_EQ(page(), "*n10 n9 n8 n7");

    list.down();
    list.down();
    // The page began at the first row of the source and now begins at the second. Staying at the
    // first would show n11 on top and push the highlighted n8 down a line.
    ids.insert(ids.begin(), 11);
    list.refresh();
    EXPECT_EQ(page(), "n10 n9 *n8 n7") << "a row added before keeps the highlight in its place";
    ids.erase(std::find(ids.begin(), ids.end(), 8));
    list.refresh();
    EXPECT_EQ(page(), "n10 n9 *n7 n6") << "a row that went: the next one takes its place";
    NoteRec wanted;
    // The id is enough to find the row. The wanted record lies below the page, so the list moves
    // until it is in view.
    wanted._id = 3;
    list.showRecord(wanted);
    EXPECT_EQ(page(), "n6 n5 n4 *n3");

    // A check in code can be run on each row as it comes from the source. Of the ids left, the odd
    // ones start 11, 9, 7, 5, and the list begins again at the top.
    files::Condition odd;
    odd.check = [](const files::Row& r) { return r.record->_id % 2 == 1; };
    EXPECT_TRUE(list.setFilter(odd));
    EXPECT_EQ(page(), "*n11 n9 n7 n5");
    // A condition given as SQL needs a table to run on. The list must report that it cannot apply
    // it, so that the caller does not take the rows for filtered ones.
    files::Condition sql;
    sql.sql = "\"NoteNo\" > ?";
    sql.binds = {files::Value(std::int64_t(0))};
    EXPECT_FALSE(list.setFilter(sql)) << "no database behind the rows to ask";
}

// A list's page is the rows its rows area holds, whatever gives the area its
// size: the list's opening (room for the page asked for), a locator that takes
// its line later, the frame's maximise and the operator's resize. A column is
// never narrower than its heading.
TEST(PagedList, itsPageIsWhatItsRowsAreaHoldsAtEverySize)
{
    Bench b;
    // More rows than the area can show at any size used here. With fewer, a tall list would run
    // out of records and its row count would fall short of what fits.
    for (int i = 1; i <= 80; ++i) {
        noteTable().clear(b.NOT);
        b.NOT.Note = "n" + std::to_string(i);
        ASSERT_EQ(b.notes.insert(), Level::Benign);
    }
    testing_support::MdiFrame f({1000, 900});
    ASSERT_TRUE(f.shown());

    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(new QLabel("Notes", w));
    // The columns ask for 3 and 4 characters while their headings are longer, so the widths
    // checked at the end must come from the headings.
    auto* list = new window::PagedList(b.ctx.connection(), noteTable(),
                                       {{"Commission", "Note", "@s3", 3}, {"Note #", "NoteNo", "@n4", 4}}, w);
    layout->addWidget(list);
    list->setKey(&noteTable().keys().front());
    list->setRowsShown(12);
    list->setLocatorPrompt("Search for Note:");
    auto* sub = static_cast<QMdiSubWindow*>(f.host.show(w));
    settle();

    QTableView* view = list->table();
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    auto expectFilled = [&](const char* when) {
        SCOPED_TRACE(when);
        // The division drops a row that would fit just in part. With an area 250 high and rows of
        // 24, ten rows count and the remaining 10 stay blank.
        const int fits = view->viewport()->height() / rowHeight;
        EXPECT_EQ(list->rowsShown(), fits);
        EXPECT_EQ(list->model()->rowCount(), fits) << "no row read that the area does not show";
        const QRect last = view->visualRect(list->model()->index(list->model()->rowCount() - 1, 0));
        EXPECT_LE(last.bottom(), view->viewport()->height()) << "the page's last row is in view";
    };
    expectFilled("opened");
    EXPECT_GE(list->rowsShown(), 12) << "room for the page asked for";

    // The list keeps its size; only its rows area grows.
    const int opened = list->rowsShown();
    // An empty prompt takes the locator away. The list itself is not resized, so the line set free
    // must go to the rows.
    list->setLocatorPrompt(QString());
    settle();
    expectFilled("the locator gone");

    sub->showMaximized();
    settle();
    expectFilled("maximised");
    // The one row of allowance covers the line the locator gave up, so the growth must come from
    // the maximised frame.
    EXPECT_GT(list->rowsShown(), opened + 1);

    sub->showNormal();
    sub->resize(sub->width(), sub->height() / 2);
    settle();
    expectFilled("made smaller");

    const QFontMetrics heading = view->horizontalHeader()->fontMetrics();
    for (int c = 0; c < list->model()->columnCount(); ++c) {
        const QString title = list->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Strictly wider than the text, which leaves at least some margin beside the heading.
        EXPECT_GT(view->columnWidth(c), heading.horizontalAdvance(title)) << title.toStdString();
    }
}

// A window opened again in the frame's area comes back at the size and place
// the operator last had it in its normal state, whatever else is open then
// and however it was left (maximised too); another window keeps its own.
TEST(WindowBase, aWindowOpenedAgainComesBackAtItsOwnSizeAndPlace)
{
    testing_support::MdiFrame f({1100, 800});
    ASSERT_TRUE(f.shown());
    // Opens a new widget each time. The object name is all that ties a second opening to the
    // first, so the remembered size and place must be filed under it.
    auto open = [&](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(name);
        w->setAttribute(Qt::WA_DeleteOnClose);
        new QVBoxLayout(w);
        w->layout()->addWidget(new QLineEdit(w));
        auto* sub = static_cast<QMdiSubWindow*>(f.host.show(w));
        settle();
        return sub;
    };
    QMdiSubWindow* reports = open("Upd:SetRep");
    const QRect own(220, 140, 420, 330);
    reports->setGeometry(own); // where the operator dragged it
    settle();
    // The window is closed while maximised. What must be remembered is the rectangle it had
    // before, not the whole area, and the next opening must not be maximised either.
    reports->showMaximized();
    settle();
    reports->widget()->close();
    settle();

    QMdiSubWindow* list = open("Brw:Customer"); // takes the top left the area would offer next
    reports = open("Upd:SetRep");
    EXPECT_FALSE(reports->isMaximized());
    EXPECT_EQ(reports->geometry(), own);
    EXPECT_NE(list->geometry(), own);
    reports->widget()->close();
    list->widget()->close();
    settle();
}

// A window in the frame that closes itself goes with its frame: none is left
// standing empty in the area.
TEST(WindowBase, aWindowThatClosesItselfTakesItsFrameAlong)
{
    testing_support::MdiFrame f({1000, 700});
    ASSERT_TRUE(f.shown());
    auto* w = new QWidget;
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A QPointer becomes null when its object is deleted, so the test can ask whether frame and
    // widget are gone without touching freed memory. The check before the close shows that the
    // frame was there to begin with.
    QPointer<QWidget> sub = f.host.show(w);
    settle();
    ASSERT_TRUE(sub);
    QPointer<QWidget> inner = w;
    w->close();
    settle();
    EXPECT_FALSE(inner);
    EXPECT_FALSE(sub);
    EXPECT_TRUE(f.area->subWindowList().isEmpty());
}
