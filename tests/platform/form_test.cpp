#include "platform/errors/ErrorManager.h"
#include "platform/files/View.h"
#include "platform/window/Form.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace files;

namespace {

#define PART_FIELDS(X)                                                                                                 \
    X(Int32, RecordNo) X(Text<10>, PartNo) X(Real, Quantity) X(UInt8, Active) X(Text<10>, Colour) X(Int32, Size)
struct PartRec : Record {
    PART_FIELDS(FILES_MEMBER)
};
const TableDesc& partTable()
{
    using Self = PartRec;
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
    static auto t = describe<NoteRec>({"Note", "NOT", "Note.rkd", 1, Store::Data}, {NOTE_FIELDS(FILES_FIELD)},
                                      {{"NOT:NoteNo_Key", {"NoteNo"}, Primary, 1}});
    return *t;
}

struct Recorder : errors::Presenter {
    std::vector<errors::Message> shown;
    std::function<void()> onShow; // what the test looks at while a message is up
    unsigned present(const errors::Message& m) override
    {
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
    const std::int64_t n = sqlite3_column_int64(s.get(), 0);
    s.reset();
    return n;
}

} // namespace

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
        form.addCheck({"Quantity", [](const Record& r) { return static_cast<const PartRec&>(r).Quantity <= 10; },
                       "No more than 10 at a time.", errors::caption::Hey});
        ctx.GlobalRequest = platform::InsertRecord;
        ASSERT_TRUE(form.begin());
        form.show();
        QTest::keyClicks(form.entry("PartNo"), c.partNo);
        form.entry("Quantity")->setText(c.quantity);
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
        form.reject();
        EXPECT_EQ(parts.records(), 0) << "nothing saved, no reserved record left";
    }
}

namespace {

// A form whose hooks do what each case asks.
class HookedForm : public window::Form {
public:
    using window::Form::Form;
    std::function<void(PartRec&)> onPrime;
    std::function<bool()> onWrite;      // the form's own writes, before the record's
    std::function<bool()> onWriteAfter; // and after it
    std::function<void()> onRefused, onCancelling, onReleasing;
    bool afterSaveSucceeds = true;

protected:
    void priming() override
    {
        if (onPrime)
            onPrime(static_cast<PartRec&>(record()));
    }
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
        EXPECT_EQ(notes.open(), Level::Benign);
    }
    ~Bench() { notes.close(); }
    std::int64_t rows(const char* table, const char* where = "1")
    {
        return count(ctx.connection(), std::string("SELECT COUNT(*) FROM \"") + table + "\" WHERE " + where);
    }
    void addPart(const char* no, double quantity = 0, int active = 0, const char* colour = "", int size = 0)
    {
        PartRec r;
        FileManager f(ctx.connection(), partTable(), r);
        ASSERT_EQ(f.open(), Level::Benign);
        r.PartNo = no;
        r.Quantity = quantity;
        r.Active = files::UInt8(active);
        r.Colour = colour;
        r.Size = size;
        ASSERT_EQ(f.insert(), Level::Benign);
        PRT._id = r._id;
        f.close();
    }
    // The form's own posting: a note written on the same connection.
    bool writeNote()
    {
        notes.table().clear(NOT);
        NOT.Note = "booked";
        return notes.insert() == Level::Benign;
    }
};

} // namespace

TEST(FormSave, OneTransactionForTheRecordAndTheFormsOwnWrites)
{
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
        if (c.duplicate)
            b.addPart("P1");
        window::Form::Config config;
        config.procedure = "Upd:Part";
        config.writeInTransaction = true;
        HookedForm form(b.ctx, b.parts, nullptr, b.em, config);
        form.addEntry("&Part:", "PartNo", "@s10");
        form.onWrite = [&] { return b.writeNote() && !c.ownWriteRefused; };
        if (c.refusedAfterRecord)
            form.onWriteAfter = [] { return false; };
        form.onRefused = [&] {
            if (c.ownWriteRefused || c.refusedAfterRecord)
                b.em.show("No room for it.", errors::caption::Whoops);
        };
        form.afterSaveSucceeds = !c.afterSaveFails;
        std::vector<bool> shownInTransaction;
        b.person.onShow = [&] { shownInTransaction.push_back(b.ctx.connection().inTransaction()); };
        b.ctx.GlobalRequest = platform::InsertRecord;
        ASSERT_TRUE(form.begin()) << c.what;
        form.show();
        QTest::keyClicks(form.entry("PartNo"), "P1");
        QTest::mouseClick(form.okButton(), Qt::LeftButton);

        EXPECT_EQ(std::count(shownInTransaction.begin(), shownInTransaction.end(), true), 0)
            << c.what << ": no message while the transaction is open";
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
            form.entry("PartNo")->setText("P2");
            QTest::mouseClick(form.okButton(), Qt::LeftButton);
            EXPECT_EQ(b.ctx.GlobalResponse, platform::RequestCompleted) << c.what;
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
            form.reject();
            EXPECT_NE(b.ctx.GlobalResponse, platform::RequestCompleted);
            EXPECT_EQ(b.rows("Part"), 1) << "what was saved is not given back";
        }
    }
}

TEST(FormHooks, PrimedFieldsAreInTheReservedRecordAndReleasingComesFirst)
{
    enum End { Cancel, Close, SaveAndClose, BatchSave };
    const struct {
        const char* what;
        End end;
        int primes, cancels, releases;
    } cases[] = {
        {"Cancel", Cancel, 1, 1, 1},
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
            r.PartNo = "AUTO" + std::to_string(primes);
            r.Size = 7;
        };
        form.onCancelling = [&] { ++cancels; };
        form.onReleasing = [&] {
            ++releases;
            EXPECT_EQ(b.rows("Part", "\"_draft\" <> 0"), 1) << c.what << ": the number is still reserved";
        };
        b.ctx.GlobalRequest = platform::InsertRecord;
        ASSERT_TRUE(form.begin());
        form.show();
        EXPECT_EQ(b.rows("Part", "\"_draft\" <> 0 AND \"PartNo\" = 'AUTO1' AND \"Size\" = 7"), 1) << c.what;
        EXPECT_EQ(form.entry("PartNo")->text(), "AUTO1");
        switch (c.end) {
        case Cancel:
            QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
            break;
        case Close:
            form.close();
            break;
        case SaveAndClose:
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
        EXPECT_EQ(b.rows("Part"), c.end == SaveAndClose || c.end == BatchSave ? 1 : 0) << c.what;
    }
}

TEST(FormBindings, CheckBoxesDropListsAndPicturesFollowTheRecord)
{
    Bench b;
    b.addPart("P1", 2.5, 1, "Blue", 3);
    window::Form::Config config;
    config.procedure = "Upd:Part";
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
    EXPECT_EQ(form->dropList("Colour")->currentText(), "Blue") << "text values compare as the field does";
    EXPECT_EQ(form->dropList("Size")->currentText(), "Large");
    EXPECT_EQ(form->entry("Quantity")->text(), "2.50");
    form->setPicture("Quantity", "@n-9.3");
    EXPECT_EQ(form->entry("Quantity")->text(), "2.500");
    EXPECT_EQ(form->prompt("Colour")->text(), "Colour:");
    form->setPromptVisible("Quantity", false);
    EXPECT_FALSE(form->prompt("Quantity")->isVisibleTo(form.get()));
    EXPECT_TRUE(form->entry("Quantity")->isVisibleTo(form.get()));

    QTest::keyClick(form->checkBox("Active"), Qt::Key_Space);
    form->dropList("Colour")->setCurrentIndex(0);
    form->dropList("Size")->setCurrentIndex(0);
    form->entry("Quantity")->setText("4.125");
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
    EXPECT_EQ(form->dropList("Colour")->currentIndex(), -1);
    form->accept();
    EXPECT_EQ(stored().Colour, "Red");

    // Choices from a file, in its key's order.
    for (const char* n : {"Red", "Amber", "Green"}) {
        b.notes.table().clear(b.NOT);
        b.NOT.Note = n;
        ASSERT_EQ(b.notes.insert(), Level::Benign);
    }
    files::View notes(b.ctx.connection(), noteTable(), &noteTable().keys().front());
    const std::vector<window::DropItem> fromFile = window::dropItemsFrom(notes, "Note", "Note");
    ASSERT_EQ(fromFile.size(), 3u);
    EXPECT_EQ(fromFile[1].text, "Amber");
    form = open(platform::ChangeRecord);
    form->setDropItems("Colour", fromFile);
    EXPECT_EQ(form->dropList("Colour")->currentText(), "Red");
    form->dropList("Colour")->setCurrentIndex(2);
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caller));

    const struct {
        const char* chosen; // the window's own choice
        const char* focus;
    } cases[] = {{"", "Second"}, {"Third", "Third"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        callersButton->setFocus();
        auto* w = new window::Window(errors, "Win:Trial");
        EXPECT_EQ(errors.procedureName(), "Win:Trial");
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(new QPushButton("Before", w)); // a button is no entry
        layout->addWidget(new QLabel("Name:", w));
        for (const char* name : {"Disabled", "Hidden", "Second", "Third"}) {
            auto* e = new QLineEdit(w);
            e->setObjectName(name);
            layout->addWidget(e);
        }
        w->findChild<QLineEdit*>("Disabled")->setEnabled(false);
        w->findChild<QLineEdit*>("Hidden")->hide();
        if (*c.chosen)
            w->findChild<QLineEdit*>(c.chosen)->setFocus();
        // As a call does: the caller waits disabled until the callee is gone.
        caller.setEnabled(false);
        QObject::connect(w, &QObject::destroyed, &caller, [&caller] { caller.setEnabled(true); });
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_EQ(QApplication::focusWidget(), w->findChild<QLineEdit*>(c.focus));

        w->close();
        delete w;
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), callersButton);
    }
}
