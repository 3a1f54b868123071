#include "platform/errors/ErrorManager.h"
#include "platform/window/Form.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace files;

namespace {

#define PART_FIELDS(X) X(Int32, RecordNo) X(Text<10>, PartNo) X(Real, Quantity)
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

struct Recorder : errors::Presenter {
    std::vector<errors::Message> shown;
    unsigned present(const errors::Message& m) override
    {
        shown.push_back(m);
        return m.defaultButton;
    }
};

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
