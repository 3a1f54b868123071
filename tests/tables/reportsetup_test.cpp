/*
 * Checks how report options restrict one another, first against the rules alone and then through
 * the open form. The rule tests fill a settings record, pass it to reportStates with a tax system,
 * and look at both results: the record, which the call may change, and the list of control states
 * it returns. The form test starts the window inside a small MDI frame, clicks the boxes, presses
 * OK and reads the record back from storage. That last test shares the one Runtime, so its host is
 * set before the form starts and taken away again at the end.
 */
#include "tables/setup/ReportSetupForm.h"
#include "tables/setup/ReportSetupRules.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

using rules::TaxSystem;

// The state the rules give a control: nullopt when they say nothing of it.
std::optional<bool> enabledOf(const window::ControlStates& s, const char* name)
{
    // The loop runs to the end, so when a control is listed twice the later state wins. An entry
    // with only a caption is passed over and does not wipe out a state found earlier.
    std::optional<bool> out;
    for (const window::ControlState& c : s)
        if (c.name == QLatin1String(name) && c.enabled)
            out = c.enabled;
    return out;
}

// Works as enabledOf does, but for the text. An empty caption still counts as one given; only
// nullopt means that no entry set it.
std::optional<QString> captionOf(const window::ControlStates& s, const char* name)
{
    std::optional<QString> out;
    for (const window::ControlState& c : s)
        if (c.name == QLatin1String(name) && c.caption)
            out = c.caption;
    return out;
}

} // namespace

TEST(ReportSetupRules, optionsThatExcludeEachOther)
{
    // One row is one rule: set puts the options on a new record, and check sees that record after
    // the rules ran, together with the states they returned.
    struct Case {
        const char* what;
        std::function<void(data::SetRep&)> set;
        std::function<void(const data::SetRep&, const window::ControlStates&)> check;
    };
    const Case cases[] = {
        {"PDF only clears and greys pre-printed, preview and no header",
         [](data::SetRep& r) { r.PrintOnlyPDF = 1, r.PRINTCHOICE = 1, r.PRINTPREVIEW = 1, r.PRINTNOHEADER = 1; },
         [](const data::SetRep& r, const window::ControlStates& s) {
             // Each flag starts at 1, so the sum falls from 3 to 0 only if the rules wrote to the
             // record as well as greying the boxes.
             EXPECT_EQ(r.PRINTCHOICE + r.PRINTPREVIEW + r.PRINTNOHEADER, 0);
             EXPECT_EQ(r.PrintOnlyPDF, 1);
             // Comparing the optional with false also fails on nullopt, so a rule that leaves the
             // control out is caught too.
             for (const char* n : {"PRINTCHOICE", "PRINTPREVIEW", "PRINTNOHEADER"})
                 EXPECT_EQ(enabledOf(s, n), false) << n;
             // The box that causes the greying has to stay enabled, or the operator could not
             // untick it to get the others back.
             EXPECT_EQ(enabledOf(s, "PRINTONLYPDF"), true);
         }},
        {"preview greys PDF only",
         [](data::SetRep& r) { r.PRINTPREVIEW = 1; },
         [](const data::SetRep& r, const window::ControlStates& s) {
             EXPECT_EQ(r.PRINTPREVIEW, 1);
             EXPECT_EQ(enabledOf(s, "PRINTONLYPDF"), false);
             EXPECT_EQ(enabledOf(s, "PRINTPREVIEW"), true) << "a ticked box can be cleared again";
         }},
        {"no header greys PDF only",
         [](data::SetRep& r) { r.PRINTNOHEADER = 1; },
         [](const data::SetRep&, const window::ControlStates& s) { EXPECT_EQ(enabledOf(s, "PRINTONLYPDF"), false); }},
        {"auto-print greys auto-e-mail",
         [](data::SetRep& r) { r.PRINTINVOICE = 1; },
         [](const data::SetRep&, const window::ControlStates& s) {
             EXPECT_EQ(enabledOf(s, "EMAILINVOICE"), false);
             EXPECT_EQ(enabledOf(s, "PRINTINVOICE"), true);
         }},
        {"auto-e-mail greys auto-print",
         [](data::SetRep& r) { r.EMAILINVOICE = 1; },
         [](const data::SetRep&, const window::ControlStates& s) { EXPECT_EQ(enabledOf(s, "PRINTINVOICE"), false); }},
        {"no receipt printer blanks it",
         [](data::SetRep& r) { r.USERECEIPTPRINTER = 0, r.ReceiptPrinter = "Till"; },
         [](const data::SetRep& r, const window::ControlStates& s) {
             // The name is removed from the record itself, so a printer no longer in use is not
             // left behind a greyed field.
             EXPECT_TRUE(r.ReceiptPrinter.empty());
             EXPECT_EQ(enabledOf(s, "RECEIPTPRINTER"), false);
         }},
        {"a receipt printer in use is kept",
         [](data::SetRep& r) { r.USERECEIPTPRINTER = 1, r.ReceiptPrinter = "Till"; },
         [](const data::SetRep& r, const window::ControlStates& s) {
             EXPECT_EQ(r.ReceiptPrinter.qstr(), "Till");
             EXPECT_EQ(enabledOf(s, "RECEIPTPRINTER"), true);
         }},
        {"dot matrix greys the fonts and offers plain lines",
         [](data::SetRep& r) { r.PrintDotMatrix = 1, r.HIDEGRAPHICLINES = 1; },
         [](const data::SetRep& r, const window::ControlStates& s) {
             EXPECT_EQ(enabledOf(s, "SETFONTS"), false);
             EXPECT_EQ(enabledOf(s, "HIDEGRAPHICLINES"), true);
             // The flag survives here because dot matrix is on; the next row starts from the same
             // 1 without dot matrix and expects 0.
             EXPECT_EQ(r.HIDEGRAPHICLINES, 1);
         }},
        {"without dot matrix no plain lines",
         [](data::SetRep& r) { r.PrintDotMatrix = 0, r.HIDEGRAPHICLINES = 1; },
         [](const data::SetRep& r, const window::ControlStates& s) {
             EXPECT_EQ(enabledOf(s, "HIDEGRAPHICLINES"), false);
             EXPECT_EQ(r.HIDEGRAPHICLINES, 0);
         }},
        {"set fonts greys dot matrix and opens the font",
         [](data::SetRep& r) { r.SetFonts = 1, r.TYPEFACE = "Liberation Serif", r.FONTSIZE = 12; },
         [](const data::SetRep& r, const window::ControlStates& s) {
             EXPECT_EQ(enabledOf(s, "PRINTDOTMATRIX"), false);
             for (const char* n : {"TYPEFACE", "FONTSIZE", "FONTCOLOR", "FONTSTYLE", "FONTS"})
                 EXPECT_EQ(enabledOf(s, n), true) << n;
             EXPECT_EQ(r.TYPEFACE.qstr(), "Liberation Serif");
             EXPECT_EQ(r.FONTSIZE, 12);
         }},
        {"clearing set fonts resets the font",
         [](data::SetRep& r) { r.SetFonts = 0, r.TYPEFACE = "Liberation Serif", r.FONTSIZE = 12, r.FONTCOLOR = 255, r.FONTSTYLE = 400; },
         [](const data::SetRep& r, const window::ControlStates& s) {
             // Every starting value differs from the one expected, for example style 400 against
             // 700 and size 12 against 0, so the checks pass only if the reset really wrote each
             // field.
             EXPECT_EQ(r.TYPEFACE.qstr(), "Arial");
             EXPECT_EQ(r.FONTSTYLE, 700);
             EXPECT_EQ(r.FONTSIZE, 0);
             EXPECT_EQ(r.FONTCOLOR, 0);
             EXPECT_EQ(enabledOf(s, "FONTS"), false);
             EXPECT_EQ(enabledOf(s, "PRINTDOTMATRIX"), true);
         }},
        {"address labels grey shipping labels",
         [](data::SetRep& r) { r.PrintCustomerAddressLabel = 1; },
         [](const data::SetRep&, const window::ControlStates& s) {
             EXPECT_EQ(enabledOf(s, "PRINTCUSTOMERSHIPPINGLABEL"), false);
             EXPECT_EQ(enabledOf(s, "PRINTCUSTOMERADDRESSLABEL"), true);
         }},
        {"shipping labels grey address labels",
         [](data::SetRep& r) { r.PrintCustomerShippingLabel = 1; },
         [](const data::SetRep&, const window::ControlStates& s) {
             EXPECT_EQ(enabledOf(s, "PRINTCUSTOMERADDRESSLABEL"), false);
         }},
        {"logo size B greys the reversed logo",
         [](data::SetRep& r) { r.LogoSize = 2; },
         [](const data::SetRep&, const window::ControlStates& s) { EXPECT_EQ(enabledOf(s, "REVERSELOGO"), false); }},
        {"logo size C allows it",
         [](data::SetRep& r) { r.LogoSize = 3; },
         [](const data::SetRep&, const window::ControlStates& s) { EXPECT_EQ(enabledOf(s, "REVERSELOGO"), true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each row keeps the flags of one rule from setting off another in the
        // next row.
        data::SetRep r;
        c.set(r);
        // The call takes the record by reference and alters it, so check must run afterwards and
        // on this same record.
        const window::ControlStates s = tables::setup::reportStates(r, TaxSystem::UnitedStates);
        c.check(r, s);
    }
}

TEST(ReportSetupRules, captionsFollowTheTaxSystemUnlessTyped)
{
    struct Case {
        const char* what;
        const char* before;
        TaxSystem system;
        const char* after;
    };
    // A caption is replaced only when it is a known default. "Tax:" becomes "HST:" under
    // CanadianHst, while "Sales levy:" matches no default and stays as typed.
    const Case cases[] = {
        {"a default follows the new system", "Tax:", TaxSystem::CanadianHst, "HST:"},
        {"another default", "VAT:", TaxSystem::UnitedStates, "Tax:"},
        {"a typed caption stays", "Sales levy:", TaxSystem::CanadianHst, "Sales levy:"},
        {"the system's own stays", "VAT:", TaxSystem::European, "VAT:"},
        {"an unknown system changes nothing", "Tax:", TaxSystem::Other, "Tax:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data::SetRep r;
        r.STATETAXSTRING = c.before;
        // The returned states are dropped on purpose: this table looks only at the caption kept on
        // the record.
        tables::setup::reportStates(r, c.system);
        EXPECT_EQ(r.STATETAXSTRING.qstr(), c.after);
    }

    // The prompts and rows of the headers tabs, main and alternate.
    data::SetRep r;
    // From here on one record goes through several systems in turn, so each call starts from the
    // captions the previous one left.
    window::ControlStates s = tables::setup::reportStates(r, TaxSystem::Australia);
    EXPECT_EQ(captionOf(s, "TAXNOSTRING"), "ACN #:");
    EXPECT_EQ(captionOf(s, "ABNSTRING"), "ABN #:");
    EXPECT_EQ(r.ABNSTRING1.qstr(), "ABN:") << "the alternate set's on every change";
    s = tables::setup::reportStates(r, TaxSystem::International);
    // No caption at all is expected for the main prompt, which is not the same as an empty one;
    // the alternate prompt still gets its own.
    EXPECT_FALSE(captionOf(s, "TAXNOSTRING"));
    EXPECT_EQ(captionOf(s, "TAXNOSTRING1"), "GST #:");

    // Delivery wording under VAT, shipping under the others, on the record too.
    r.SHIPPINGSTRING = "Shipping:";
    // The same field goes from "Shipping:" to "Delivery:" here and back again under UnitedStates
    // below, which shows that the wording is exchanged both ways.
    s = tables::setup::reportStates(r, TaxSystem::European);
    EXPECT_EQ(r.SHIPPINGSTRING.qstr(), "Delivery:");
    EXPECT_EQ(captionOf(s, "DISPLAYLABEL1TYPE"), "Select Delivery Label Size:");
    for (const char* f : {"INGROUP2STRING", "INGROUP2STRING1", "CMGROUP2STRING", "CMGROUP2STRING1"})
        EXPECT_EQ(captionOf(s, f), "Deliver To:") << f;
    s = tables::setup::reportStates(r, TaxSystem::UnitedStates);
    EXPECT_EQ(r.SHIPPINGSTRING.qstr(), "Shipping:");
    EXPECT_EQ(captionOf(s, "PRINTSHIPPING"), " Print Shipping Adddress on Invoices/CMs.");
    for (const char* f : {"INGROUP2STRING", "INGROUP2STRING1", "CMGROUP2STRING", "CMGROUP2STRING1"})
        EXPECT_EQ(captionOf(s, f), "Ship To:") << f;
}

namespace {

// A frame of 1280 by 800 that shows the windows it starts as sub-windows.
struct SmallFrame : QObject, runtime::Host {
    QMdiArea area;
    SmallFrame()
    {
        area.resize(1280, 800);
        area.show();
    }
    QWidget* show(QWidget* w) override
    {
        // The area wraps the widget in a sub-window and takes ownership of it, so the caller gets
        // the wrapper back and must not delete either one.
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->show();
        return sub;
    }
    QObject* frame() override { return this; }
};

// Reads the record through a context of its own, so the result is what was stored and not what the
// form still holds. The key field is filled before the fetch, which looks the record up by it. The
// copy returned outlives the context.
data::SetRep storedSetRep(testing_support::TablesProgram& p)
{
    data::Context ctx(p.tw.world());
    ctx.Access.SetRep.open();
    ctx.SER.RECORDNO = 1;
    EXPECT_EQ(ctx.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), files::Level::Benign);
    return ctx.SER;
}

} // namespace

// An operator ticks PDF only, drops the receipt printer and saves; the form
// fits a small frame, and a second start brings the open one forward.
TEST(ReportSetupForm, theOperatorsChoicesInterlockAndAreSavedByOk)
{
    testing_support::TablesProgram p;
    p.setRep([](data::SetRep& r) {
        // Preview and no header must start clear, since either one would grey the PDF only box
        // that the test clicks first.
        r.PRINTPREVIEW = 0;
        r.PRINTCHOICE = 0;
        r.PRINTNOHEADER = 0;
        r.PrintOnlyPDF = 0;
        r.USERECEIPTPRINTER = 1;
        r.ReceiptPrinter = "Till";
        r.STATETAXSTRING = "Sales levy:";
    });
    // The runtime keeps a pointer to this local object, so the host has to be reset before the
    // test returns.
    SmallFrame frame;
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.setHost(&frame);
    QWidget* opened = rt.start(QStringLiteral("Upd:SetRep"));
    auto* form = qobject_cast<tables::ReportSetupForm*>(opened);
    ASSERT_TRUE(form);
    testing_support::settle();
    EXPECT_EQ(form->windowTitle(), "Setup Reports...");
    EXPECT_EQ(form->tabs()->count(), 5);
    EXPECT_FALSE(rt.start(QStringLiteral("Upd:SetRep"))) << "one copy at a time";
    // Each headers tab groups the captions by the document they belong to.
    for (int tab : {3, 4}) {
        QStringList groups;
        for (QGroupBox* g : form->tabs()->widget(tab)->findChildren<QGroupBox*>())
            groups << g->title();
        // The list comparison checks the order of the groups as well as their titles, and fails on
        // any extra group box.
        EXPECT_EQ(groups, (QStringList{"Invoice Unique", "Credit Memo Unique", "Purchase Order Unique", "Captions"}))
            << tab;
        // Fields of the alternate set carry a trailing 1: INGROUP2STRING on tab 3 is
        // INGROUP2STRING1 on tab 4.
        const QString suffix = tab == 3 ? QString() : QStringLiteral("1");
        const std::pair<const char*, const char*> placed[] = {{"INGROUP2STRING", "Invoice Unique"},
                                                              {"TOTALCREDITSTRING", "Credit Memo Unique"},
                                                              {"POGROUP2STRING", "Purchase Order Unique"},
                                                              {"ACCOUNTNOSTRING", "Captions"}};
        for (const auto& [field, group] : placed) {
            QWidget* w = form->control<QWidget>(QString::fromLatin1(field) + suffix);
            ASSERT_TRUE(w) << field;
            QWidget* box = w->parentWidget();
            // A field may sit several containers deep, so the walk climbs until it meets a group
            // box, or ends at null, which the next check reports.
            while (box && !qobject_cast<QGroupBox*>(box))
                box = box->parentWidget();
            ASSERT_TRUE(box) << field;
            EXPECT_EQ(static_cast<QGroupBox*>(box)->title(), group) << field << suffix.toStdString();
        }
    }

    QWidget* view = frame.area.viewport();
    for (QPushButton* b : {form->okButton(), form->cancelButton()}) {
        ASSERT_TRUE(b->isVisible());
        // The button's corner is mapped into the viewport's coordinates and its whole rectangle
        // compared, so a button cut off at the frame's edge fails even though Qt calls it visible.
        const QRect at(b->mapTo(view, QPoint(0, 0)), b->size());
        EXPECT_TRUE(view->rect().contains(at)) << b->objectName().toStdString();
    }

    testing_support::click(form, "PRINTONLYPDF");
    // Pending events are let through before the states are read, so that the form can react to the
    // click.
    testing_support::settle();
    auto* preview = form->control<QCheckBox>("PRINTPREVIEW");
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->isEnabled()) << "no preview while everything goes to PDF";
    EXPECT_FALSE(form->control<QCheckBox>("PRINTCHOICE")->isEnabled());

    form->tabs()->setCurrentIndex(0);
    testing_support::click(form, "USERECEIPTPRINTER");
    testing_support::settle();
    EXPECT_FALSE(form->control<QWidget>("RECEIPTPRINTER")->isEnabled());

    testing_support::click(form->okButton());
    testing_support::settle();
    // Read only after OK has been handled; before that the store still holds the values set at the
    // start.
    const data::SetRep r = storedSetRep(p);
    EXPECT_EQ(r.PrintOnlyPDF, 1);
    EXPECT_EQ(r.PRINTPREVIEW, 0);
    // The box started ticked, so the single click turned 1 into 0.
    EXPECT_EQ(r.USERECEIPTPRINTER, 0);
    EXPECT_TRUE(r.ReceiptPrinter.empty()) << "no receipt printer: none named";
    EXPECT_EQ(r.STATETAXSTRING.qstr(), "Sales levy:") << "a caption the operator typed stays";
    // Windows are closed while their host still exists, and only then is the host removed, ahead
    // of the frame's own destruction.
    rt.closeAll();
    testing_support::settle();
    rt.setHost(nullptr);
}
