/*
 * Runs the window that edits the shipping details of an invoice or purchase order. The details are
 * copied into s_, and the document sees them again only through onSaved on Ok. Each event goes
 * through sync(), which reads the screen into s_, applies the add-shipping rules, shows the result
 * and enables or disables the entries. Ok repeats the reading and the rules, but stops at a number
 * that does not read. Weight and COD exist for invoices only, so their optionals are tested before
 * use.
 */
#include "shared/documents/ShippingMethodWindow.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/FileDrop.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/documents/ShippingRules.h"
#include "shared/prompts/PromptRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>
#include <optional>

namespace {

using documents::Shipping;
using documents::ShippingDocument;

class ShippingWindow : public dialogs::SmallWindow {
public:
    // The order here matters: the widgets are made first, then filled, then connected, and sync()
    // comes last to apply the defaults and the enabled states.
    ShippingWindow(data::Context& ctx, ShippingDocument kind, Shipping start, bool chargeLocked)
        : dialogs::SmallWindow(ctx,
                               kind == ShippingDocument::Invoice ? QStringLiteral("Win:ShippingMethodInvoice")
                                                                 : QStringLiteral("Win:ShippingMethodPurchaseOrder"),
                               kind == ShippingDocument::Invoice ? QStringLiteral("idh_winshippinginv.htm")
                                                                 : QStringLiteral("idh_winshippingpur.htm")),
          kind_(kind), s_(std::move(start)), chargeLocked_(chargeLocked)
    {
        if (kind_ == ShippingDocument::Invoice)
            openFile(ctx.Access.Customer);
        else
            openFile(ctx.Access.PurOrder);
        // Comes before the first use of ctx.SET, which supplies the tax type just below and the
        // default charge and method later.
        readSetUp();
        openFile(ctx.Access.Shipping);
        const std::string_view taxType = ctx.SET.DisplayTaxType.str();
        const documents::ShippingCaptions c = documents::shippingCaptions(kind_, taxType);
        setWindowTitle(c.title);
        if (kind_ == ShippingDocument::Invoice) {
            cus_ = &ctx.CUS;
            set_ = &ctx.SET;
        }

        add_ = box("ADDSHIPPING", c.addShipping);
        tax_ = box("TAXSHIPPING", c.taxShipping);
        memo_ = box("ADDTOMEMO", c.addToMemo);
        // The flag is cleared as well as the box hidden, before display() runs. The box then
        // starts unchecked, and take() keeps reading 0 from it.
        if (documents::shippingTaxHidden(taxType)) {
            tax_->hide();
            s_.TAXSHIPPING = 0;
        }
        auto* form = new QFormLayout;
        form->addRow(add_);
        form->addRow(tax_);
        form->addRow(memo_);
        tracking_ = entry(form, QStringLiteral("Tracking #:"), "SHIPPINGTRACKINGNO", 24);
        method_ = new window::FileDrop(ctx.connection(), data::Shipping::table(), data::Shipping::ShippingMethod_Key,
                                       QStringLiteral("SHIPPINGMETHOD"), true, this);
        method_->setObjectName("SHIPPINGMETHOD");
        method_->lineEdit()->setMaxLength(40);
        method_->setMinimumContentsLength(20);
        watchEntry(method_->lineEdit());
        form->addRow(QStringLiteral("Method:"), method_);
        // date_ and the number entries are optionals because each wraps a line edit that does not
        // exist until entry() has made it.
        date_.emplace(entry(form, c.dateShipped, "SHIPPINGDATE", 0), datePicture_);
        zone_ = entry(form, QStringLiteral("Zone:"), "SHIPPINGZONE", 10);
        const QString money = data::GLO().CurrencyName.qstr();
        if (kind_ == ShippingDocument::Invoice)
            weight_.emplace(entry(form, QStringLiteral("Total Weight:"), "WEIGHT", 0), QString());
        charge_.emplace(entry(form, QStringLiteral("Charge:"), "SHIPPING", 0), money);
        if (kind_ == ShippingDocument::Invoice)
            cod_.emplace(entry(form, QStringLiteral("COD Charge:"), "COD", 0), money);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addStretch();
        layout->addLayout(buttonRow(QStringLiteral("Ok"), QStringLiteral("&Cancel"), true));

        // With shown_ equal to s_, showNumber() finds no changed value on this first display and
        // goes by e.value() alone.
        shown_ = s_;
        display(s_);
        // Connected after the first display, so that checking the box there does not start sync()
        // on a window still being filled.
        connect(add_, &QCheckBox::toggled, this, [this] { sync(); });
        connect(method_, &QComboBox::activated, this, [this] { sync(); });
        connect(method_->lineEdit(), &QLineEdit::editingFinished, this, [this] { sync(); });
        // A method the Shipping file does not hold may be added to it; the
        // document keeps the name as typed either way.
        method_->offerThrough(ctx, ctx.Access.Shipping, QStringLiteral("Upd:ShippingMethod"));
        connect(method_, &window::FileDrop::settled, this, [this] { sync(); });

        onOk = [this] { return save(); };
        sync();
    }

    // Hands the details to the document on Ok.
    std::function<void(const Shipping&)> onSaved;

private:
    QCheckBox* box(const char* name, const QString& text)
    {
        auto* b = new QCheckBox(text, this);
        b->setObjectName(name);
        return b;
    }

    // A width of 0 leaves the entry at QLineEdit's default length; the date and number entries use
    // this. Leaving the entry or pressing Enter in it runs sync().
    QLineEdit* entry(QFormLayout* form, const QString& prompt, const char* name, int width)
    {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (width > 0)
            e->setMaxLength(width);
        form->addRow(prompt, e);
        watchEntry(e);
        connect(e, &QLineEdit::editingFinished, this, [this] { sync(); });
        return e;
    }

    // Expects shown_ to hold the values of the previous display, and updates it only after the
    // numbers have been compared. If the charge was 12 and the rules set it to 0, then 0 differs
    // from 12 and the entry is rewritten.
    void display(const Shipping& s)
    {
        add_->setChecked(s.ADDSHIPPING != 0);
        tax_->setChecked(s.TAXSHIPPING != 0);
        tracking_->setText(s.SHIPPINGTRACKINGNO.qstr());
        method_->setValue(s.SHIPPINGMETHOD.qstr());
        zone_->setText(s.SHIPPINGZONE.qstr());
        showNumber(*date_, double(s.ShippingDate), double(shown_.ShippingDate));
        showNumber(*charge_, s.SHIPPING, shown_.SHIPPING);
        if (weight_)
            showNumber(*weight_, s.WEIGHT, shown_.WEIGHT);
        if (cod_)
            showNumber(*cod_, s.COD, shown_.COD);
        shown_ = s;
    }

    // A number is shown again only when a rule changed it, so an entry that
    // does not read stays as typed until Ok says why.
    static void showNumber(dialogs::NumberEntry& e, double v, double before)
    {
        // When text does not read, take() keeps the old number, so v equals before and the text
        // stays. An entry that does read is shown again even if unchanged.
        if (v != before || e.value())
            e.show(v);
    }

    // The screen into the details; false (and the entry named) when a number does not read.
    bool take(dialogs::NumberEntry** bad)
    {
        // A field whose entry does not read keeps its earlier value, while the remaining fields
        // are still taken. The caller may pass null when it does not need to know which entry
        // failed.
        s_.ADDSHIPPING = add_->isChecked() ? 1 : 0;
        s_.TAXSHIPPING = tax_->isChecked() ? 1 : 0;
        s_.SHIPPINGTRACKINGNO = tracking_->text();
        s_.SHIPPINGMETHOD = method_->value();
        s_.SHIPPINGZONE = zone_->text();
        bool ok = true;
        auto read = [&](dialogs::NumberEntry& e, auto& field) {
            // The unary plus yields the field's plain value type without the reference, so the
            // cast is to int for the day and to double for the amounts. A day read as 100.9
            // becomes 100.
            if (const std::optional<double> v = e.value())
                field = decltype(+field)(*v);
            else if (ok) {
                // Only the first unreadable entry is reported, in the order date, charge, weight,
                // COD.
                ok = false;
                if (bad)
                    *bad = &e;
            }
        };
        // The day passes through a plain integer that read() can assign to. If the date does not
        // read, the old day is written back unchanged.
        std::int32_t day = s_.ShippingDate;
        read(*date_, day);
        s_.ShippingDate = day;
        read(*charge_, s_.SHIPPING);
        if (weight_)
            read(*weight_, s_.WEIGHT);
        if (cod_)
            read(*cod_, s_.COD);
        return ok;
    }

    // Before each event is handled: the add-shipping flag's defaults and which entries can be used.
    void sync()
    {
        // display() can toggle the add-shipping box, and that signal calls sync() again. The flag
        // makes the nested call return at once.
        if (syncing_ || finished())
            return;
        syncing_ = true;
        // The screen is read before the rules run; otherwise display() would overwrite what was
        // just typed with older values.
        take(nullptr);
        documents::followAddShipping(s_, cus_, set_, chargeLocked_);
        display(s_);
        const bool on = s_.ADDSHIPPING != 0;
        // The add-shipping box is not in this list, so it can be checked again after the other
        // entries have been disabled.
        for (QWidget* c : std::initializer_list<QWidget*>{tax_, memo_, tracking_, method_, date_->edit(), zone_})
            c->setEnabled(on);
        if (weight_)
            weight_->edit()->setEnabled(on);
        // A locked charge stays disabled even with shipping added, and so does COD; the weight
        // depends on the box alone.
        charge_->edit()->setEnabled(on && !chargeLocked_);
        if (cod_)
            cod_->edit()->setEnabled(on && !chargeLocked_);
        syncing_ = false;
    }

    bool save()
    {
        dialogs::NumberEntry* bad = nullptr;
        // On failure onSaved is not called, so the document is unchanged, though s_ already holds
        // the entries that did read.
        if (!take(&bad)) {
            data::Library::get().errors()->show(bad->fault(), errors::caption::Whoops);
            bad->edit()->setFocus();
            return false;
        }
        // The rules run again on the values just taken, so that what is saved follows them even if
        // no sync() came after the last change.
        documents::followAddShipping(s_, cus_, set_, chargeLocked_);
        // Built after the rules, so the note names a method filled in by default, and before
        // onSaved, so the longer memo goes with the other details.
        if (memo_->isChecked())
            s_.Memos = documents::memoWithNote(s_.Memos, documents::shippingNote(kind_, s_, datePicture_));
        if (onSaved)
            onSaved(s_);
        return true;
    }

    ShippingDocument kind_;
    const QString datePicture_ = prompts::datePicture();
    Shipping s_;
    // The details as last displayed, kept only so that showNumber() can tell which numbers have
    // changed.
    Shipping shown_;
    bool chargeLocked_;
    // These point into the context's buffers rather than at copies, so each run of the rules sees
    // their current values. For a purchase order they stay null.
    const data::Customer* cus_ = nullptr;
    const data::SetUp* set_ = nullptr;
    QCheckBox* add_ = nullptr;
    QCheckBox* tax_ = nullptr;
    QCheckBox* memo_ = nullptr;
    QLineEdit* tracking_ = nullptr;
    window::FileDrop* method_ = nullptr;
    QLineEdit* zone_ = nullptr;
    std::optional<dialogs::NumberEntry> date_, weight_, charge_, cod_;
    bool syncing_ = false;
};

} // namespace

namespace Win {

QWidget* ShippingMethodInvoice(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* w = new ShippingWindow(ctx, ShippingDocument::Invoice, documents::shippingOf(ctx.INV),
                                 documents::chargeLocked(ctx.INV));
    // Set after construction, which is early enough because only save() calls it. It holds ctx by
    // reference, so the context must outlive the window.
    w->onSaved = [&ctx](const Shipping& s) { documents::putShipping(ctx.INV, s); };
    return w;
}

QWidget* ShippingMethodPurchaseOrder(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    auto* w = new ShippingWindow(ctx, ShippingDocument::PurchaseOrder, documents::shippingOf(ctx.PUR),
                                 documents::chargeLocked(ctx.PUR));
    w->onSaved = [&ctx](const Shipping& s) { documents::putShipping(ctx.PUR, s); };
    return w;
}

} // namespace Win
