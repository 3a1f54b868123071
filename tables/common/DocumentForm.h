#pragma once

// The window half every document form shares (an invoice, a credit memo, a
// purchase order): the save mode on its OK button, the customer and the
// sales person typed or looked up, the windows its buttons call on its
// thread, and the buttons of windows the program does not have yet. `Doc`
// is the document's record, `buffer` where the thread's context holds it.

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/picture/Date.h"
#include "platform/window/DocumentLines.h"
#include "platform/window/Form.h"
#include "data/rules/BackOrders.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/Unpost.h"
#include "tables/common/DocumentClose.h"
#include "tables/common/DocumentFormRules.h"
#include "tables/common/DocumentParty.h"
#include "tables/common/Pictures.h"

#include <QPushButton>
#include <QScopedValueRollback>

#include <utility>
#include <vector>

namespace tables {

// A document form's settings: the kind's procedure and help page, the
// company's set-up read, the document and its postings one transaction.
inline window::Form::Config documentFormConfig(data::Context& ctx, const rules::DocumentKind& kind, const char* caption,
                                               const char* insertTitle, const char* changeTitle)
{
    window::Form::Config c;
    c.procedure = QString::fromLatin1(kind.form);
    c.caption = QString::fromLatin1(caption);
    c.insertTitle = QString::fromLatin1(insertTitle);
    c.changeTitle = QString::fromLatin1(changeTitle);
    c.helpPage = QString::fromLatin1(kind.formHelp);
    c.setUp = &ctx.Access.SetUp;
    c.writeInTransaction = true;
    return c;
}

// The control of a form's control table that holds the document's lines.
inline window::Control linesControl(window::LinesConfig config)
{
    window::Control c{{}, {}, window::Kind::Lines, {}, {}, {}, "LINES"};
    c.lines = std::make_shared<window::LinesConfig>(std::move(config));
    return c;
}

// The form `F` on the thread's context, as the kind's Upd: procedure starts it.
template <class F> QWidget* startDocumentForm(platform::ThreadContext& thread)
{
    auto* form = new F(data::dataContext(thread), *data::Library::get().errors());
    return window::started(form, [form] { return form->open(); });
}

template <class Doc> class DocumentForm : public window::Form {
public:
    SaveMode saveMode() const { return mode_; }

protected:
    // `kind` names the record on the OK button ("Invoice") and its fields;
    // `caller` is the role the lookups are told ("Invoice", "CreditMemo").
    DocumentForm(data::Context& ctx, files::FileManager& file, errors::ErrorManager& errors, Config config,
                 Doc data::Context::*buffer, const rules::DocumentKind& kind, QString caller)
        : window::Form(ctx, file, nullptr, errors, std::move(config)), ctx_(ctx), kind_(kind), buffer_(buffer),
          document_(QString::fromLatin1(kind.label)), caller_(std::move(caller))
    {
    }

    Doc& doc() { return ctx_.*buffer_; }

    // The opening steps of every kind: what the form is opened for, the
    // settings, the record read or reserved; false when the form ends at once.
    bool openDocument()
    {
        presetCustomer_ = data::GLO().CustomerNo.str();
        takeOpeningRequest();
        readSettings();
        return begin();
    }
    // The company's set-up and report settings, and the pictures they name.
    void readSettings()
    {
        data::readSetUp(ctx_);
        data::readSetRep(ctx_);
        pictures_ = formPictures(ctx_.SET);
    }

    // The document is being added (not yet saved).
    virtual bool inserting() const = 0;
    // Totals and control states after an event.
    virtual void afterEvent() = 0;
    // The customer in CUS goes into the document.
    virtual void applyCustomer() = 0;
    // The window read again after a called window changed the record.
    virtual void refreshWindow()
    {
        loadEntries();
        if (window::DocumentLines* l = lines())
            l->refresh();
        afterEvent();
    }

    // What the form is opened for: a new document from the frame (its
    // GLO:New… flag set) is an insert whatever the request held; a new one
    // from a list's Copy (GLO:CopyFlag) copies the record in the buffer,
    // number `number`. Both flags are taken on every path, so that the next
    // new document starts blank.
    void takeOpeningRequest()
    {
        data::Globals& g = data::GLO();
        files::UInt8& newFromFrame = g.*kind_.newGlobal;
        const files::Int32 number = g.*kind_.numberGlobal;
        const bool fromFrame = newFromFrame == 1;
        if (fromFrame)
            ctx_.GlobalRequest = platform::InsertRecord;
        newFromFrame = 0;
        copying_ = !fromFrame && g.CopyFlag == 1 && ctx_.GlobalRequest == platform::InsertRecord;
        g.CopyFlag = 0;
        if (copying_) {
            copyFrom_ = number;
            copySource_ = doc();
        }
    }
    // What a copy leaves blank besides what the kind's row says.
    virtual void copied() {}
    void priming() override
    {
        if (copying_) {
            primeCopy();
            copied();
        }
    }
    // The copy as the new document: numbered afresh, not yet saved, and
    // without what the kind's copy leaves blank.
    void primeCopy()
    {
        Doc& d = doc();
        d = copySource_;
        d._id = 0;
        d._rowver = 0;
        d._draft = 0;
        d.RECORDNO = 0;
        clearField(kind_.numberField);
        for (const std::string& name : kind_.clearedOnCopy)
            clearField(name.c_str());
    }
    void clearField(const char* name)
    {
        const files::FieldDesc& f = rules::headerField(kind_, name);
        f.set(doc(), f.isText() ? files::Value(std::string()) : files::Value(std::int64_t(0)));
    }
    // A new document: the signed-on sales person, today, the company's own currency.
    void primeNew()
    {
        Doc& d = doc();
        if (const rules::SalesPerson who = rules::signedOnSalesPerson(ctx_); !who.no.empty()) {
            d.SalesmanNo = who.no;
            rules::headerField(kind_, kind_.salesNameField).set(d, files::Value(who.name));
        }
        d.Date = ctx_.world().today();
        monthOfDate();
        d.CURRENCYRATE = 1.0;
    }
    void monthOfDate()
    {
        rules::headerField(kind_, kind_.monthField).set(doc(), files::Value(std::int64_t(picture::month(doc().Date))));
    }
    // The record and its lines on the window; a void document is only looked at.
    void showDocument(bool isVoid)
    {
        loadEntries();
        lines()->setViewOnly(viewOnly());
        lines()->showDocument();
        if (isVoid)
            closeAllButCancel();
    }
    // A void document says so as it opens.
    void showVoid()
    {
        const Doc& d = doc();
        errors_.show(voidMessage(document_, d.VOIDDATE, d.VOIDSALESMAN.qstr(), pictures_.date), errors::caption::ExcuseMe,
                     errors::Icon::Exclamation);
    }

    void setSaveMode(SaveMode m)
    {
        mode_ = m;
        const SaveButton b = saveButton(m, document_);
        okButton()->setText(b.text);
        okButton()->setToolTip(b.tip);
    }
    // The operator without an e-mail address chooses between printing and a plain save.
    void askPrintInstead(const QString& question)
    {
        const bool print = errors_.show(question, NoEmailCaption, errors::Icon::Question, errors::Yes | errors::No,
                                        errors::Yes) == errors::Yes;
        setSaveMode(print ? SaveMode::Print : SaveMode::Save);
    }

    // The prompts and controls of the company's tax system; `shippingButton`:
    // the Shipping button takes the shipping prompt's word too.
    void applyTaxCaptions(bool shippingButton)
    {
        const TaxCaptions captions = taxCaptions(ctx_.SET);
        window::ControlStates states = {{"TAX", {}, {}, {}, captions.taxPrompt},
                                        {"GST", {}, captions.gstShown},
                                        {"COUNTYTAX", {}, captions.countyCityShown},
                                        {"CITYTAX", {}, captions.countyCityShown}};
        if (!captions.shippingText.isEmpty()) {
            states.push_back({"SHIPPING", {}, {}, {}, captions.shippingText});
            if (shippingButton)
                states.push_back({"SHIPPINGBUTTON", {}, {}, {}, captions.shippingText});
        }
        if (!captions.addressText.isEmpty()) {
            states.push_back({"ADDRESSBUTTON", {}, {}, {}, captions.addressText});
            control("ADDRESSBUTTON")->setToolTip(captions.addressTip);
        }
        apply(states);
    }

    // Buttons of windows not registered yet stay off until they are there.
    void offUntilThere(const std::vector<std::pair<QString, QString>>& buttonAndProcedure)
    {
        for (const auto& [button, procedure] : buttonAndProcedure)
            if (!window::available(procedure))
                apply({{button, false}});
    }

    // A window on the form's thread, with the record as typed; the window is
    // read again when it closes.
    void callWindow(QString name)
    {
        storeEntries();
        callFromForm(this, ctx_, std::move(name), {}, [this](int) {
            ctx_.GlobalResponse = 0;
            refreshWindow();
        });
    }

    // A customer number or name left in its entry.
    void customerAccepted(bool byNumber)
    {
        // A message takes the focus, which accepts the entry once more.
        if (accepting_)
            return;
        QScopedValueRollback<bool> guard(accepting_, true);
        storeEntries();
        const std::optional<CustomerTyped> typed = customerTyped(doc(), byNumber);
        if (!typed) {
            afterEvent();
            return;
        }
        customerFound_ = readCustomer(ctx_, typed->by, *typed->key);
        if (!customerFound_ && !window::available(CustomerLookup)) {
            // Until the customer lookup is there, a customer is found by what is typed.
            errors_.show(noCustomerText(typed->typed), errors::caption::Whoops);
            focusControl(byNumber ? QStringLiteral("CustomerNo") : QStringLiteral("CUSTOMER"));
            afterEvent();
            return;
        }
        fillIn();
    }
    // The customer found, or else the lookup's choice.
    void fillIn()
    {
        if (customerFound_) {
            applyCustomer();
            return;
        }
        if (window::available(CustomerLookup))
            lookUpCustomer(
                this, ctx_, doc(), inserting(), caller_, [this] { applyCustomer(); }, [this] { afterEvent(); });
    }
    // A customer's number or name left in its entry; false for another entry.
    bool customerEntryChanged(const QString& name)
    {
        if (name != "CUSTOMERNO" && name != "CUSTOMER")
            return false;
        customerAccepted(name == "CUSTOMERNO");
        return true;
    }
    // The customer the caller named in GLO:CustomerNo as the form opened,
    // read; false when it named none (customerFound_: whether it is stored).
    bool readPresetCustomer()
    {
        if (presetCustomer_.empty())
            return false;
        data::Customer by;
        by.CustomerNo = presetCustomer_;
        customerFound_ = readCustomer(ctx_, by, data::Customer::CustomerNo_Key.get());
        return true;
    }
    // The Customer button: the lookup whatever was found before.
    void customerButton()
    {
        storeEntries();
        customerFound_ = false;
        fillIn();
    }

    // The entries every header has; true when `name` was dealt with.
    bool headerEntryChanged(const QString& name)
    {
        if (name == "SALESMANNO") {
            salesAccepted();
            return true;
        }
        if (name == "DATE")
            monthOfDate();
        return false;
    }

    // A sales-person number left in its entry: a number not stored opens the
    // lookup, whose cancel blanks it.
    void salesAccepted()
    {
        if (accepting_)
            return;
        storeEntries();
        if (doc().SalesmanNo.empty() || salesPersonTyped(ctx_, doc())) {
            loadEntries();
            afterEvent();
            return;
        }
        if (!window::available(SalesLookup)) {
            QScopedValueRollback<bool> guard(accepting_, true);
            errors_.show(noSalesPersonText(doc().SalesmanNo.qstr()), errors::caption::Whoops);
            focusControl(QStringLiteral("SalesmanNo"));
            afterEvent();
            return;
        }
        salesLookup(true);
    }
    void salesLookup(bool blankOnCancel)
    {
        if (window::available(SalesLookup))
            lookUpSalesPerson(this, ctx_, doc(), inserting(), caller_, blankOnCancel, [this] { afterEvent(); });
    }

    // A new document cancelled or closed unsaved: what its lines and
    // payments posted goes back through the kind's inverse.
    void releasing() override
    {
        if (!inserting())
            return;
        // The number goes back to the numbering: nothing may stay under it.
        if (window::DocumentLines* l = lines())
            l->setViewOnly(true);
        rules::Unpost how;
        how.kind = rules::Unpost::Kind::Cancel;
        cancelOptions(how);
        rules::unpost(ctx_, kind_, doc(), how);
    }
    // What the kind's cancel is told besides.
    virtual void cancelOptions(rules::Unpost&) {}

    // The document as stored, with its lines and all it posted, after the
    // question whether its lines take back what they moved in stock.
    bool deleteStored() override
    {
        if (!mayDelete())
            return false;
        // A void document gave back what it moved when it was voided.
        const bool isVoid = files::toInt(rules::headerField(kind_, kind_.voidField).get(doc())) != 0;
        const QString question = isVoid ? QString() : returnStockQuestion();
        rules::Unpost how;
        how.kind = rules::Unpost::Kind::Delete;
        how.returnStock = !question.isEmpty() && errors_.askYes(question, errors::caption::ExcuseMe, errors::No);
        return bool(rules::unpostStored(ctx_, kind_, rules::documentNumber(kind_, doc()), how));
    }
    // False when the kind refuses the delete, having said why.
    virtual bool mayDelete() { return true; }
    // The delete's stock question; empty where the kind has nothing to take back.
    virtual QString returnStockQuestion() const = 0;

    // The close hands on what the save left: the plan of the kind's
    // documents, carried out once.
    void closeEvent(QCloseEvent* e) override
    {
        window::Form::closeEvent(e);
        if (closed_)
            return;
        closed_ = true;
        CloseSituation s = closeSituation(saved_, mode_, ctx_.SET, ctx_.SER, data::GLO());
        s.documents = closeDocuments(kind_, false);
        closingSituation(s);
        closed(closePlan(s));
    }
    // What the kind's close knows besides the shared situation.
    virtual void closingSituation(CloseSituation&) {}
    // Carries the plan out; a kind adds what it hands on besides its number.
    virtual void closed(const ClosePlan& plan) = 0;
    // The plan carried out for the document in the buffer.
    void closeDocument(const ClosePlan& plan, const QString& noEmailText)
    {
        closeDocumentForm(ctx_, errors_, kind_, rules::documentNumber(kind_, doc()), plan, noEmailText);
    }

    // The buttons every header has: the sales-person lookup (whose cancel
    // blanks the number when `salesBlankOnCancel`), the shipping address in
    // `addressWindow` and the kind's memo window.
    void connectHeaderButtons(bool salesBlankOnCancel, const QString& addressWindow)
    {
        onClick("SALESMANBUTTON", [this, salesBlankOnCancel] {
            storeEntries();
            salesLookup(salesBlankOnCancel);
        });
        onClick("ADDRESSBUTTON", [this, addressWindow] { callWindow(addressWindow); });
        onClick("MEMOBUTTON", [this] { callWindow(memoWindow()); });
    }
    QString memoWindow() const { return QString::fromLatin1(kind_.memoWindow); }
    // OK pressed sets saveReached_ at once, before the save checks the entries.
    void watchOk()
    {
        connect(okButton(), &QPushButton::pressed, this, [this] { saveReached_ = true; });
    }

    // Connects a button of the control table to its handler.
    template <class F> void onClick(const char* button, F&& handler)
    {
        connect(control<QPushButton>(QString::fromLatin1(button)), &QPushButton::clicked, this,
                std::forward<F>(handler));
    }

    data::Context& ctx_;
    const rules::DocumentKind& kind_;
    SaveMode mode_ = SaveMode::Save;
    bool customerFound_ = false;
    std::string presetCustomer_;
    bool accepting_ = false;
    bool saved_ = false;
    // OK was pressed: the save is under way, whatever it comes to.
    bool saveReached_ = false;
    FormPictures pictures_;
    bool copying_ = false;
    files::Int32 copyFrom_ = 0;
    Doc copySource_;

private:
    bool closed_ = false;
    Doc data::Context::*buffer_;
    QString document_;
    QString caller_;
};

} // namespace tables
