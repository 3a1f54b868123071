/*
 * Builds the data a label report works on, drives a label run through its start-position prompt
 * and preview, and turns the placed labels into text a test can compare. A LabelWorld has to stand
 * before a run is started, since its base registers the report procedures and its constructor adds
 * the prompts and the settings record. LabelRun then starts the run, answers the prompt and keeps
 * the previewed pages, which placed and labelTexts read. The world's methods that touch data each
 * open their own context on the one test world, so what one writes reaches the next through the
 * files.
 */
#pragma once

#include "data/tagging/Tagging.h"
#include "reports/labels/LabelStocks.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"

#include <QLineEdit>

#include <cmath>

namespace report_tests {

// A company with label settings, customers, vendors and stock to tag.
struct LabelWorld : Program {
    // The base constructor has already registered the report procedures and set the printer that
    // writes to a file, so only what labels need on top is added here.
    LabelWorld(const std::function<void(data::SetRep&)>& settings = {})
    {
        routines::registerPrompts(runtime::Runtime::get());
        writeCompany([](data::SetUp& s) {
            s.ADDRESS = "1 Quay Street";
            s.CITY = "Portland";
            s.STATE = "OR";
            s.ZIPCODE = "97201";
            s.COUNTRY = "USA";
            s.PHONENO = "555-0100";
        });
        setRep([&](data::SetRep& s) {
            s.LabelPrinter = "Office";
            s.DisplayLabelType = "Avery 8160 Laser/InkJet - 2.625\"";
            s.DISPLAYLABEL1TYPE = "Avery 8163 Laser/InkJet - 2 x 4\"";
            s.ATTNSTRING = "ATTN:";
            s.PHONESTRING = "Phone:";
            s.CUSTOMERLABELCOPIES = 1;
            // The caller's changes come last and win over the values above; setRep inserts the
            // record only after this returns.
            if (settings)
                settings(s);
        });
        // LabelRun takes its pages from the previewer, so a test that wants another value must set
        // it after building the world.
        data::GLO().PrintPreview = 1;
    }
    // Record 1 of a settings file, changed.
    template <class R> static void changeFirst(files::FileManager& file, R& record, const std::function<void(R&)>& change)
    {
        file.open();
        record.RECORDNO = 1;
        // The fetch loads the stored record, so the update writes back unchanged the fields that
        // change leaves alone. A failed assert returns from this helper only; the calling test
        // goes on.
        ASSERT_EQ(file.tryFetch(R::RecordNo_Key), files::Level::Benign);
        change(record);
        ASSERT_EQ(file.update(), files::Level::Benign);
    }
    void changeSetRep(const std::function<void(data::SetRep&)>& change)
    {
        data::Context ctx(tw.world());
        changeFirst(ctx.Access.SetRep, ctx.SER, change);
    }
    void changeSetUp(const std::function<void(data::SetUp&)>& change)
    {
        data::Context ctx(tw.world());
        changeFirst(ctx.Access.SetUp, ctx.SET, change);
    }
    // A customer "Company <no>" at "<no> Main Street", Springfield IL 62701; tagged.
    void customer(const char* no, const std::function<void(data::Customer&)>& change = {}, bool tagged = true)
    {
        data::Context ctx(tw.world());
        ctx.Access.Customer.open();
        // Cleared first, so that a field set neither here nor by change is blank and not a
        // leftover.
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = no;
        ctx.CUS.Company = QStringLiteral("Company %1").arg(no).toStdString();
        ctx.CUS.Address = QStringLiteral("%1 Main Street").arg(no).toStdString();
        ctx.CUS.City = "Springfield";
        ctx.CUS.State = "IL";
        ctx.CUS.ZipCode = "62701";
        // Runs after the defaults, so it can replace them. The tag below is still set from no,
        // whatever this does to CustomerNo.
        if (change)
            change(ctx.CUS);
        ASSERT_EQ(ctx.Access.Customer.insert(), files::Level::Benign);
        if (tagged)
            data::SETTAGPOS_(ctx, 1, no, no);
    }
    void tagByPosition(int table, const char* position)
    {
        data::Context ctx(tw.world());
        data::SETTAGPOS_(ctx, table, position, position);
    }
    int tags(int table, bool byPosition = true)
    {
        data::Context ctx(tw.world());
        return byPosition ? data::CNTTAGPOS_(ctx, table) : data::CNTTAG_(ctx, table);
    }
};

inline QWidget* positionPrompt()
{
    return waitForWindow("Win:AskforColumnRow");
}

// A label run answered as the operator does: the start position and copies
// typed (empty: the proposal kept), then OK or Cancel; the pages previewed
// (or printed from the preview), empty when none came.
struct LabelRun {
    // The finished handler inside holds this member's address, so a LabelRun must stay where it
    // was built while the run lives.
    StartedRun run;
    QString promptTitle;
    // Stays false when the run ended, or never started, without showing the prompt.
    bool asked = false;
    LabelRun(const QString& name, const QString& row, const QString& copies, const platform::Parameters& p = {},
             bool cancel = false, bool print = false, const std::function<void(QWidget*)>& more = {})
        : run(name, p)
    {
        if (!run.proc)
            return;
        // The wait also stops when the procedure is gone or has responded (response starts at -1),
        // so a run that never asks does not hold the test for the full minute.
        settleUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "Win:AskforColumnRow" && w->isVisible())
                    return true;
            return !run.proc || run.response >= 0;
        });
        QWidget* prompt = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Win:AskforColumnRow" && w->isVisible())
                prompt = w;
        if (!prompt)
            return;
        asked = true;
        promptTitle = prompt->windowTitle();
        if (!row.isEmpty())
            testing_support::type(prompt, "Row", row);
        if (!copies.isEmpty())
            testing_support::type(prompt, "NoCopies", copies);
        // Sees the prompt with the row and copies already typed and the button not yet pressed.
        if (more)
            more(prompt);
        QTest::mouseClick(prompt->findChild<QPushButton*>(cancel ? "Cancel" : "OK"), Qt::LeftButton);
        if (cancel) {
            run.ended();
            return;
        }
        settleUntil([&] { return !run.proc || run.proc->previewer() || run.response >= 0; });
        // previewed copies the pages before it prints or closes the previewer; a run that ends
        // without one leaves pages empty.
        if (run.proc && run.proc->previewer())
            run.previewed(print);
        else
            run.ended();
    }
    const reportkit::PageList& pages() const { return run.pages; }
};

// Each label placed: its first text (or "-" for none), page, column and row
// of the sheet from the stock's pitch; positions off the grid show as "?".
inline Trace placed(const reportkit::PageList& pages, const QString& stock, double top = 490)
{
    const QSizeF pitch = reports::labels::stockPitch(stock);
    Trace out;
    for (int n = 0; n < pages.size(); ++n)
        for (const reportkit::Placement& p : pages[n].bands) {
            if (p.band.isEmpty())
                continue;
            // Columns and rows count from 0 and pages from 1: with the default top, a band at left
            // 115 and top 490 is c0 r0, and one a pitch width further right is c1 r0.
            const double col = (p.rect.left() - 115) / pitch.width(), row = (p.rect.top() - top) / pitch.height();
            QString first = QStringLiteral("-");
            for (int i = p.firstItem; i < p.firstItem + p.itemCount; ++i)
                if (pages[n].items[size_t(i)].kind == reportkit::Item::Kind::Text &&
                    !pages[n].items[size_t(i)].text.trimmed().isEmpty()) {
                    first = pages[n].items[size_t(i)].text.trimmed();
                    break;
                }
            // The quotients are floating point, so a place counts as on the grid within a
            // millionth of a pitch.
            const bool onGrid = std::abs(col - std::round(col)) < 1e-6 && std::abs(row - std::round(row)) < 1e-6;
            out.push_back(onGrid ? QStringLiteral("%1 p%2 c%3 r%4").arg(first).arg(n + 1).arg(col).arg(row).toStdString()
                                 : first.toStdString() + " ?");
        }
    return out;
}

// The texts of the label at a place in the run, top to bottom.
inline QStringList labelTexts(const reportkit::PageList& pages, int label)
{
    // Counts on across the pages, so label is a 0-based place in the whole run and not on one
    // page.
    int seen = 0;
    for (int n = 0; n < pages.size(); ++n)
        for (const reportkit::Placement& p : pages[n].bands) {
            // The blank test comes first, so seen advances only on named bands: label 2 picks the
            // third of them.
            if (p.band.isEmpty() || seen++ != label)
                continue;
            std::vector<const reportkit::Item*> items;
            for (int i = p.firstItem; i < p.firstItem + p.itemCount; ++i)
                if (pages[n].items[size_t(i)].kind == reportkit::Item::Kind::Text)
                    items.push_back(&pages[n].items[size_t(i)]);
            // A stable sort keeps texts of equal height in their item order.
            std::stable_sort(items.begin(), items.end(),
                             [](const reportkit::Item* a, const reportkit::Item* b) { return a->rect.top() < b->rect.top(); });
            QStringList out;
            for (const reportkit::Item* i : items)
                if (!i->text.trimmed().isEmpty())
                    out << i->text.trimmed();
            return out;
        }
    // Reached when the run placed too few labels for the place asked.
    return {};
}

} // namespace report_tests
