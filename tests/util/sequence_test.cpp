/*
 * Checks moving a line up or down within its invoice, and a debug log of which files are open.
 * LinesWorld fills the table with two invoices; a test loads one line into the shared buffer with
 * at(), calls Sequence on it and compares the stored rows from order() with what it expects. The
 * buffer is checked separately, because Sequence has to leave it in step with the table.
 */
#include "util/routines/BrowseExtensions.h"

#include "tests/shared/PostingWorld.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace {

// Lines of two invoices, each line's number its place in its invoice.
struct LinesWorld : testing_support::PostingWorld {
    // Works on the fixture's own record db.DEC, so whatever is put there is what tryInsert writes
    // and tryFetch fills. The base class is constructed first, which makes db ready for this
    // initialiser.
    util::vsTdFileManager lines{db.connection(), data::Description::table(), db.DEC};
    LinesWorld()
    {
        lines.setErrors(&runtime::Runtime::get().errors());
        EXPECT_EQ(lines.tryOpen(), files::Level::Benign);
        add(5, 1, "first");
        add(5, 2, "second");
        add(5, 3, "third");
        add(6, 1, "other");
    }
    // A function of its own returning void, because ASSERT macros cannot be used in a constructor.
    // A failed assertion leaves only this function, not the test.
    void add(int invoice, int item, const char* text)
    {
        // Starts from an empty record, so no field of the line added before is carried into this
        // one.
        db.DEC = data::Description{};
        db.DEC.InvoiceNo = invoice;
        db.DEC.ItemNo = item;
        db.DEC.DESCRIPTION = text;
        ASSERT_EQ(lines.tryInsert(), files::Level::Benign);
    }
    // The buffer at a line.
    void at(int invoice, int item)
    {
        db.DEC = data::Description{};
        db.DEC.InvoiceNo = invoice;
        db.DEC.ItemNo = item;
        ASSERT_EQ(lines.tryFetch(data::Description::InvoiceNo_Key), files::Level::Benign);
    }
    // Each line's text by invoice and item, in key order.
    std::vector<std::string> order()
    {
        std::vector<std::string> out;
        // Reads with its own view and record, which leaves db.DEC as Sequence left it for the
        // checks that follow.
        files::View v(db.connection(), data::Description::table(), &data::Description::InvoiceNo_Key.get());
        data::Description r;
        while (v.next(r) == files::Status::Ok)
            out.push_back(std::to_string(r.InvoiceNo) + "/" + std::to_string(r.ItemNo) + " " +
                          r.DESCRIPTION.qstr().toStdString());
        return out;
    }
};

const std::vector<std::string> Start{"5/1 first", "5/2 second", "5/3 third", "6/1 other"};

} // namespace

TEST(Sequence, SwapsTheLastComponentWithTheNeighbour)
{
    LinesWorld w;
    const files::KeyDesc& key = data::Description::InvoiceNo_Key.get();
    w.at(5, 2);
    // Direction 1 moves the line up and 0 moves it down; a result of 0 means the exchange was
    // made. Only the item numbers change places, so "second" goes from 5/2 to 5/1 and "first"
    // takes 5/2.
    EXPECT_EQ(w.lines.Sequence(1, key), 0);
    EXPECT_EQ(w.order(), (std::vector<std::string>{"5/1 second", "5/2 first", "5/3 third", "6/1 other"}));
    // The buffer is the moved line as written.
    EXPECT_EQ(w.db.DEC.ItemNo, 1);
    EXPECT_EQ(w.db.DEC.DESCRIPTION.qstr(), "second");

    // After the first exchange 5/2 is "first", so moving it down trades places with "third".
    w.at(5, 2);
    EXPECT_EQ(w.lines.Sequence(0, key), 0);
    EXPECT_EQ(w.order(), (std::vector<std::string>{"5/1 second", "5/2 third", "5/3 first", "6/1 other"}));
}

TEST(Sequence, AtAnEdgeOrAcrossGroupsNothingChanges)
{
    struct Case {
        int invoice, item, direction, result;
    };
    // Having no neighbour at all gives RecordNotFound, while a neighbour in another invoice gives
    // 1. Going up from 6/1 meets 5/3, so it is the second kind.
    const Case cases[] = {
        {5, 1, 1, int(files::Status::RecordNotFound)},  // the first line, upwards
        {6, 1, 0, int(files::Status::RecordNotFound)},  // the last line, downwards
        {5, 3, 0, 1},                                   // the next line is another invoice's
        {6, 1, 1, 1},
    };
    for (const Case& c : cases) {
        LinesWorld w;
        w.at(c.invoice, c.item);
        EXPECT_EQ(w.lines.Sequence(c.direction, data::Description::InvoiceNo_Key.get()), c.result)
            << c.invoice << "/" << c.item << " " << c.direction;
        EXPECT_EQ(w.order(), Start);
        EXPECT_EQ(w.db.DEC.ItemNo, c.item);
    }
}

TEST(Sequence, AFailedWriteLeavesNoHalfExchange)
{
    LinesWorld w;
    w.at(5, 2);
    // The third write, the neighbour taking its new number, is refused.
    files::Statement s = w.db.connection().prepare(
        files::Store::Data, "CREATE TRIGGER refuse BEFORE UPDATE ON \"Description\" WHEN NEW.\"ItemNo\" = 2 "
                            "AND OLD.\"ItemNo\" <> 1 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger has to exist before the move starts. RAISE(ABORT) undoes only the statement that
    // hit it, so the writes made earlier in the exchange disappear only if Sequence rolls them
    // back itself.
    ASSERT_EQ(s.step(), SQLITE_DONE);
    EXPECT_NE(w.lines.Sequence(0, data::Description::InvoiceNo_Key.get()), 0);
    EXPECT_EQ(w.order(), Start);
    // The buffer must return to the old number too, otherwise a later write from it would go out
    // with a number the table does not have for this line.
    EXPECT_EQ(w.db.DEC.ItemNo, 2);
    EXPECT_EQ(w.db.DEC.DESCRIPTION.qstr(), "second");
}

TEST(DebugFiles, WritesWhetherEachFileIsOpen)
{
    testing_support::PostingWorld w;
    util::DebugFilesClass debug;
    debug.Init("Files.ini", "Brw:Invoice");
    // Closed explicitly, so the first entry does not depend on the state the fixture leaves the
    // file in.
    w.db.Access.Referer.close();
    debug.CheckFileState(w.db.Access.Referer);
    debug.SetSection("After open");
    w.db.Access.Referer.open();
    debug.CheckFileState(w.db.Access.Referer);
    QSettings ini(w.tw.workPath("Files.ini"), QSettings::IniFormat);
    ini.beginGroup("Brw:Invoice");
    const QString disk = QString::fromStdString(data::Referer::table().diskName());
    // Each entry is named by the file's disk name and the current label. The label is "Init" until
    // SetSection changes it, so the two checks write two separate entries.
    EXPECT_EQ(ini.value(disk + " - Init").toString(), "Closed");
    EXPECT_EQ(ini.value(disk + " - After open").toString(), "Open");
}
