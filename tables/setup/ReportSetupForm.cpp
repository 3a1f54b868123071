/*
 * Edits the single report settings record, number 1 of SetRep, on a form of five pages. The
 * constructor opens and reads the setup and report records and collects the printers; open() then
 * builds the controls from controlTable, connects the buttons and calls layOut. From then on
 * ctx_.SER is the shared state: the font and file dialogs write into it, and layOut brings the
 * controls back in line with it. Validation hands the new values to the program's globals, and the
 * destructor closes the files this form opened.
 */
#include "tables/setup/ReportSetupForm.h"

#include "data/Library.h"
#include "platform/window/Rows.h"
#include "shared/lists/ListFrame.h"
#include "shared/printers/Printers.h"
#include "shared/routine/Routine.h"
#include "tables/setup/ReportSetupRules.h"
#include "tables/setup/SetupForm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tables {

namespace {

using window::Kind;
using namespace window::rows;
namespace flag = window::flag;

// These texts are both the tab captions and the keys by which at() places a row on a page. Sharing
// the constants keeps the two equal, down to the trailing blank in MainHeaders.
const QString Printing = QStringLiteral("&Printing"), Labels = QStringLiteral("Paper/Envelopes/La&bels"),
              Logos = QStringLiteral("&Logos/Fonts/MailMerge"), MainHeaders = QStringLiteral("Main Report &Headers "),
              OtherHeaders = QStringLiteral("Alternate Report &Headers");

window::Form::Config config()
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:SetRep");
    c.caption = QStringLiteral("Setup Reports...");
    // The record is always an existing one, so the title for changing it is simply the caption.
    c.changeTitle = c.caption;
    c.helpPage = QStringLiteral("idh_updsetupreportsprinting.htm");
    return c;
}

// The prompts of the printed captions, in the order of reportCaptionFields().
const char* const captionPrompts[] = {
    "Invoice:",        "Quote:",         "Packing List:",  "Group 1:",         "Ship To:",       "Location:",
    "Credit Memo:",    "Group 1:",       "Ship To:",       "Credit Memo #:",   "Total Credit:",  "Purchase Order:",
    "Group 1:",        "Group 2:",       "Account #:",     "Part #:",          "Order #:",       "Date:",
    "Customer #:",     "Sales ID:",      "TAX #:",         "ABN #:",           "Item #:",        "Quantity:",
    "Unit:",           "Stock #:",       "Description:",   "Amount:",          "Price:",         "SubTotal:",
    "Discount:",       "Disc. Total:",   "State Tax:",     "GST:",             "City Tax:",      "Labor:",
    "Shipping:",       "Total:",         "Paid:",          "Total Due:",       "Phone:",         "Attn:"};

std::vector<window::DropItem> logoItems()
{
    std::vector<window::DropItem> items;
    // The stored value is the item's position counted from 1, so the first size is saved as 1 and
    // the third as 3. Reordering setup::logoSizes() would change what records already saved stand
    // for.
    std::int64_t n = 1;
    for (const QString& t : setup::logoSizes())
        items.push_back({t, files::Value(n++)});
    return items;
}

// The printers come in as a parameter because they differ from machine to machine, while the other
// choices come from the setup rules.
window::Layout controlTable(const QStringList& printers)
{
    window::Layout l;
    l.pages = {{Printing, QStringLiteral("Printing Options..."), QStringLiteral("idh_updsetupreportsprinting.htm")},
               {Labels, QStringLiteral("Printers, Paper, Envelopes and Labels..."),
                QStringLiteral("idh_updsetupreportslabels.htm")},
               {Logos, QStringLiteral("Logo, Fonts and Mail Merge..."), QStringLiteral("idh_updsetupreportslogos.htm")},
               {MainHeaders, QStringLiteral("Captions Printed on Documents..."),
                QStringLiteral("idh_updsetupreportsheaders.htm")},
               {OtherHeaders, QStringLiteral("Captions in a Second Language..."),
                QStringLiteral("idh_updsetupreportsheaders.htm")}};
    l.groups = {{QStringLiteral("Labels"), QStringLiteral(" Customer Address/Shipping Labels:"),
                 QStringLiteral("LABELSGROUP")}};
    const QString documents = QStringLiteral("Invoices/CreditMemos/Purchase Orders");
    // The order of rows matters: at() names a page and group, and the rows after it carry none of
    // their own, so they belong with the last one named. Moving a row that has at() takes the
    // heading away from the rows behind it. The second argument of a control is the record field
    // it edits or, for buttons and labels, the name the code finds it by.
    l.rows = {
        at(Printing, documents, check(" Print all Invoices, CMs, POs as PDF's.", "PrintOnlyPDF")),
        check(" Use PrePrinted Invoices/CMs/POs for Printouts.", "PRINTCHOICE"),
        check(" Do Not Print Header on Invoices/CMs/POs.", "PRINTNOHEADER"),
        check(" Print Preview all Reports before Printing.", "PRINTPREVIEW"),
        check(" Print Total # of Items on Invoices/CMs/POs.", "PrintTotalItems"),
        check(" Add a Blank Line after each Item.", "ADDBLANKITEMLINE"),
        check(" Print Page Numbers.", "PageNoDisplay"),
        check(" Print Tax # on Invoices/CMs/POs.", "DISPLAYTAXNO"),
        check(" Print Shipping Adddress on Invoices/CMs.", "PRINTSHIPPING"),
        check(" Use Receipt Printer for Invoices and CMs.", "USERECEIPTPRINTER"),
        check(" Auto-Print Invoices/CMs/POs.", "PRINTINVOICE"),
        check(" Auto-Email Invoices/CMs/POs.", "EMAILINVOICE"),
        at(Printing, QStringLiteral("Invoices"),
           check(" Notify when Recurring Invoices need to be Printed.", "REBILLEXACT")),
        check(" Print PickList with Invoices.", "PickList"),
        check(" Add Memo to PickList.", "ADDMEMOPICKLIST"),
        check(" Print Customer Discount on Invoices.", "DISPLAYCUSTOMERDISCOUNT"),
        check(" Print Customer Back Orders on Invoices.", "PRINTCUSTOMERBACKORDERINVOICES"),
        check(" Print Back Orders on Invoices.", "DISPLAYBACKORDER"),
        check(" Print Payments on Invoices.", "DISPLAYPAYMENT"),
        check(" Hide Cost Extensions on Invoices.", "HIDEINVOICECOSTEXTENSIONS"),
        check(" Hide Discount and SubTotal on Reports.", "HIDEDISCOUNTSUBTOTALREPORTS"),
        at(Printing, QStringLiteral("Inventory"), check(" Hide Cost on Reports.", "HIDECOSTREPORTS")),
        check(" Do Not Print Photos.", "DONOTPRINTPHOTO"),
        check(" Print Items above Minimum.", "PRINTITEMSABOVEMIN"),
        check(" 1", "PrintPriceA"),
        check(" 2", "PRINTPRICEB"),
        check(" 3", "PRINTPRICEC"),
        check(" 4", "PRINTPRICED"),
        check(" 5", "PRINTPRICEE"),
        check(" 6", "PRINTPRICEF"),
        at(Printing, QStringLiteral("Purchase Orders"),
           check(" Print Customer Shipping on Purchase Orders.", "PRINTCUSTOMERSHIPPINGADDRESS")),

        at(Labels, QStringLiteral("Printers"), choice("Select Report Printer:", "PaperPrinter", printers, flag::Editable)),
        choice("Select Label Printer:", "LabelPrinter", printers, flag::Editable),
        choice("Select Receipt Printer:", "ReceiptPrinter", printers, flag::Editable),
        at(Labels, QStringLiteral("Envelopes"), choice("Envelope Size:", "DisplayEnvelopeSize", setup::envelopeSizes())),
        check(" Print Envelopes in Landscape Mode.", "EnvelopeReverse"),
        check(" Print Company Return Address on Envelopes.", "REMOVERETURNADDRESS"),
        check(" Print Bar Codes (USPS) on Addresses/Envelopes.", "UPSCSValue"),
        at(Labels, QStringLiteral("Paper and Copies"), choice("Paper Size:", "DISPLAYPAPERSIZE", setup::paperSizes())),
        number("Invoice Copies:", "COPIESINVOICE", "@n3"),
        number("Credit Memo Copies:", "COPIESCREDITMEMO", "@n3"),
        number("Purchase Order Copies:", "COPIESPURCHASEORDER", "@n3"),
        at(Labels, QStringLiteral("Label Copies"), number("User Labels:", "USERLABELCOPIES", "@n3")),
        number("Customer Labels:", "CUSTOMERLABELCOPIES", "@n3"),
        number("Inventory Labels:", "INVENTORYLABELCOPIES", "@n3"),
        number("Vendor Labels:", "VENDORLABELCOPIES", "@n3"),
        check(" Add Price to Inventory Labels.", "ADDPRICETOINVENTORYLABELS"),
        check(" Print Inventory Labels for Invoices.", "PrintInvoiceLabels"),
        check(" Print Bar Codes (Code 39) on Inventory Labels.", "FREE3OF9VALUE"),
        check(" Add Short Description to Stock #.", "ADDSHORTDESCRIPTIONTOSTOCKNO"),
        at(Labels, QStringLiteral("Labels"), choice("Select Address Label Size:", "DisplayLabelType", setup::addressLabelSizes())),
        check(" Print Address Labels  for Inv/CM's.", "PrintCustomerAddressLabel"),
        choice("Select Shipping Label Size:", "DISPLAYLABEL1TYPE", setup::shippingLabelSizes()),
        check(" Print Shipping Labels for Inv/CM's.", "PrintCustomerShippingLabel"),
        check(" Do Not Print Return Address on Shipping Labels.", "NOCOMPANYADDRESS"),
        check(" Do Not Print Customer Phone #.", "NOCUSTOMERPHONENO"),
        check(" Do Not Print Company Phone #.", "NOCOMPANYPHONENO"),

        at(Logos, QStringLiteral("Logo"), entry("Logo File:", "NETWORKPATH", "@s255")),
        button("&Browse", "LOGOBROWSE", "Choose the Logo's Picture..."),
        label("LOGONOTE", QString()),
        {{}, {}, Kind::Choice, QStringLiteral("LogoSize"), QStringLiteral("Logo Size:"), {}, {}, 0, logoItems()},
        check(" Place Logo on Left side of Invoices/Credit Memos and Purchase Orders.", "ReverseLogo"),
        at(Logos, QStringLiteral("Fonts"), check(" Use Dot Matrix Printer for all Reports.", "PrintDotMatrix")),
        check(" Hide Graphic Lines on Reports.", "HIDEGRAPHICLINES"),
        check(" Set Fonts for all Reports.", "SetFonts"),
        button("&Fonts", "FONTS", "Select Custom Font for Report..."),
        entry("Typeface:", "TYPEFACE", "@s20", flag::ReadOnly),
        number("Size:", "FONTSIZE", "@n3", flag::ReadOnly),
        number("Color:", "FONTCOLOR", "@n10", flag::ReadOnly),
        number("Style:", "FONTSTYLE", "@n4", flag::ReadOnly),
        at(Logos, QStringLiteral("Mail Merge"), entry("Select Path to Word Processor:", "MAILMERGEPROGRAMPATH", "@s255")),
        button("B&rowse", "WPBROWSE", "Choose the Word Processor..."),
        at(Logos, QStringLiteral("Notes"), entry("Delivery Date Line on Invoices:", "SHIPPINGLINE", "@s80")),
        entry("Note Line on bottom of Invoices:", "LABELLINE", "@s80"),
    };
    const QStringList& fields = setup::reportCaptionFields();
    // Two passes over the same captions: the plain field names fill the main page, and the names
    // with "1" added fill the second-language page. A field ABC would thus appear as ABC and again
    // as ABC1, under the same prompt.
    for (const QString& suffix : {QString(), QStringLiteral("1")}) {
        const QString page = suffix.isEmpty() ? MainHeaders : OtherHeaders;
        for (int i = 0; i < fields.size(); ++i) {
            // Prompt and field are matched by position alone. captionPrompts holds 42 entries, so
            // the field list must not grow past that without a new prompt, and an insertion has to
            // be made at the same place in both.
            window::Control c = entry(QString::fromLatin1(captionPrompts[i]), fields[i] + suffix, "@s20");
            // A group is named just at its first caption, and the captions after it follow on.
            // This is also the one place where the page is given, so the first caption of a pass
            // has to start a group for the page to change.
            if (const QString group = setup::captionGroupStartingAt(i); !group.isEmpty())
                c = at(page, group, c);
            l.rows.push_back(c);
        }
    }
    return l;
}

} // namespace

ReportSetupForm* ReportSetupForm::open(data::Context& ctx)
{
    // Without a slot nothing is created. The slot is filled at the very end, so a form that fails
    // to start never occupies it.
    QPointer<QWidget>* single = settingsFormSlot(ctx, QStringLiteral("Upd:SetRep"), false);
    if (!single)
        return nullptr;
    auto* form = new ReportSetupForm(ctx);
    // The constructor has already tried to read the record by now; a form that could not start is
    // given up before any control is built.
    if (!window::started(form))
        return nullptr;
    // Has to come before the connections and layOut, since both look for controls that exist once
    // the layout is built. The printer list was gathered by the constructor.
    form->build(controlTable(form->printers_));
    // The form is the context object of these connections, so Qt drops them when the form is
    // destroyed and the captured pointer is not used afterwards.
    connect(form->control<QPushButton>("FONTS"), &QPushButton::clicked, form, [form] { form->chooseFont(); });
    connect(form->control<QPushButton>("LOGOBROWSE"), &QPushButton::clicked, form, [form] { form->chooseFile(true); });
    connect(form->control<QPushButton>("WPBROWSE"), &QPushButton::clicked, form, [form] { form->chooseFile(false); });
    form->layOut();
    form->focusControl(QStringLiteral("PrintOnlyPDF"));
    window::setBackground(*form, ctx.SET.COLOR);
    *single = form;
    return form;
}

ReportSetupForm::ReportSetupForm(data::Context& ctx)
    : window::Form(ctx, ctx.Access.SetRep, nullptr, *data::Library::get().errors(), config()), ctx_(ctx)
{
    // Remembers whether this open succeeded, so that the destructor closes exactly what was opened
    // here.
    setUpOpen_ = ctx_.Access.SetUp.open() == files::Level::Benign;
    // The buffer is cleared first and the key value set after it, because clearing would wipe the
    // number the fetch searches by. If the fetch is not made, the cleared values remain and the
    // form goes on with them.
    data::SetUp::table().clear(ctx_.SET);
    ctx_.SET.RECORDNO = 1;
    if (setUpOpen_)
        ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key);
    printers::PrinterQueue queue;
    printers::GETPRINTERLIST(queue);
    // Names are cut to 64 characters. The list is filled here because open() needs it for the
    // layout, before any control exists.
    for (const printers::PrinterQueueEntry& p : queue)
        printers_ << QString::fromStdString(p.PRINTERNAME.str()).left(64);
    // The same steps as for SetUp, but this is the record being edited, so a failure must not pass
    // unnoticed as it may there.
    repOpen_ = ctx_.Access.SetRep.open() == files::Level::Benign;
    data::SetRep::table().clear(ctx_.SER);
    ctx_.SER.RECORDNO = 1;
    // The fetch is tried only if the file opened. Either failure ends in an _id of 0, the sign of
    // no record.
    if (!repOpen_ || ctx_.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key) != files::Level::Benign)
        ctx_.SER._id = 0; // begin() reports the missing record
}

ReportSetupForm::~ReportSetupForm()
{
    // Closed in the reverse of the order in which they were opened, and each only if its open
    // succeeded.
    if (repOpen_)
        ctx_.Access.SetRep.close();
    if (setUpOpen_)
        ctx_.Access.SetUp.close();
}

void ReportSetupForm::layOut()
{
    // What can be used depends on the report record itself and on the tax system from the setup
    // record, which is why the constructor reads both. States come first, then the values, then
    // the note on the logo file.
    apply(setup::reportStates(ctx_.SER, rules::taxSystem(ctx_.SET.DisplayTaxType.str())));
    loadEntries();
    showLogoNote();
}

void ReportSetupForm::changedControl(const QString&)
{
    // The field's name is ignored: one setting can affect several controls, so all states are
    // worked out again after any change.
    layOut();
}

void ReportSetupForm::showLogoNote()
{
    // PCX and WMF logos are kept by name; only what can be read is shown.
    const QString path = ctx_.SER.NETWORKPATH.qstr().trimmed();
    // An empty path counts as readable, so no note appears before a logo is chosen. A file that
    // has since been moved or deleted does bring up the note, because canRead looks at the file
    // itself.
    const bool readable = path.isEmpty() || QImageReader(path).canRead();
    if (auto* note = findChild<QLabel*>(QStringLiteral("LOGONOTE")))
        note->setText(readable ? QString() : QStringLiteral("This picture cannot be displayed."));
}

runtime::Task ReportSetupForm::chooseFont()
{
    // Arial unless another face was chosen: the font dialog shows what the
    // system puts in its place.
    QFont current(ctx_.SER.TYPEFACE.qstr().trimmed().isEmpty() ? QStringLiteral("Arial")
                                                               : ctx_.SER.TYPEFACE.qstr().trimmed());
    // Replaces the wished-for family by the one the system really uses, so the dialog can mark it
    // in its list.
    current.setFamily(QFontInfo(current).family());
    // A size of 0 means none was stored, and the font then keeps Qt's default size.
    if (ctx_.SER.FONTSIZE > 0)
        current.setPointSize(ctx_.SER.FONTSIZE);
    // The style field holds a font weight, limited to 100 through 900 before the cast: 700 stays
    // 700, 0 becomes 100 and 1200 becomes 900.
    current.setWeight(QFont::Weight(std::clamp(int(ctx_.SER.FONTSTYLE), 100, 900)));
    // A guarded pointer, because the dialog may be destroyed while the coroutine waits for the
    // answer. It is tested again before each later use.
    QPointer<QFontDialog> d = new QFontDialog(current);
    d->setObjectName(QStringLiteral("FontDialog"));
    d->setWindowTitle(QStringLiteral("Select Custom Font for Report"));
    const int answer = co_await runtime::ask(d, this);
    if (answer == QDialog::Accepted && d) {
        const QFont f = d->selectedFont();
        // Cut to 20 characters, the length the Typeface entry shows. A longer family name is
        // therefore stored shortened, and the next opening looks the font up by that shortened
        // name.
        ctx_.SER.TYPEFACE = f.family().left(20).toStdString();
        // Qt reports -1 for a font sized in pixels. That is stored as 0, which the next opening
        // takes as no size given.
        ctx_.SER.FONTSIZE = f.pointSize() > 0 ? f.pointSize() : 0;
        ctx_.SER.FONTSTYLE = int(f.weight());
        layOut();
    }
    if (d)
        d->deleteLater();
}

// Serves both Browse buttons; the flag decides the dialog's name, its filter and the field that
// receives the path.
runtime::Task ReportSetupForm::chooseFile(bool logo)
{
    QPointer<QFileDialog> d = new QFileDialog;
    d->setObjectName(logo ? QStringLiteral("LogoChooser") : QStringLiteral("ProgramChooser"));
    d->setWindowTitle(QStringLiteral("Choose a File"));
    d->setFileMode(QFileDialog::ExistingFile);
    // The logo patterns include PCX and WMF, which Qt may be unable to show; such a choice is
    // accepted and showLogoNote then says so.
    d->setNameFilter(logo ? QStringLiteral("BMP,  JPG, GIF, PCX, WMF (*.bmp *.jpg *.gif *.pcx *.wmf *.png *.jpeg)")
                          : QStringLiteral("All Files (*)"));
    const int answer = co_await runtime::ask(d, this);
    // Cancelling, or a dialog that has gone away, leaves the record as it was.
    if (answer == QDialog::Accepted && d && !d->selectedFiles().isEmpty()) {
        const std::string chosen = d->selectedFiles().front().toStdString();
        if (logo)
            ctx_.SER.NETWORKPATH = chosen;
        else
            ctx_.SER.MAILMERGEPROGRAMPATH = chosen;
        // The path was written to the record and not to the entry, so the controls are refreshed
        // from it, which also updates the logo note.
        layOut();
        if (logo)
            focusControl(QStringLiteral("LogoSize"));
    }
    if (d)
        d->deleteLater();
}

bool ReportSetupForm::validate()
{
    // Brings states and entries up to date one last time before the values are passed on.
    layOut();
    // The paper, preview and print-choice globals take the new values at once.
    data::GLO().WinRoutine = 6;
    // The call carries nothing but the context, so the job number has to be in WinRoutine before
    // it. The result is always true: this step passes on values and never holds the form back.
    Win::ROUTINE(ctx_);
    return true;
}

} // namespace tables

namespace Upd {

// The result is null when open() gives up, so a caller must be ready for no window.
QWidget* SetRep(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::ReportSetupForm::open(data::dataContext(base));
}

} // namespace Upd
