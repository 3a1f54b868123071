/*
 * Builds the memo editor shared by invoices, credit memos and purchase orders, the list of
 * standard memos, and the form for one of them. The editor works on the document's record buffer:
 * OK puts the text there, and leaving otherwise puts back the text found at opening. Its Select
 * button calls the list with a role in GLO:SelectString and a select request, then appends the
 * chosen memo from the Memos buffer. With GLO:StartUp at 12 to 14 the list instead passes the
 * choice on in GLO:Memos and starts a blank document as it closes.
 */
#include "tables/memos/MemoWindows.h"

#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "platform/window/Rows.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/lists/ListFrame.h"
#include "tables/memos/MemoRules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using tables::memos::shownMemo;
using tables::memos::storedMemo;

// ---------------------------------------------------------------------------
// A document's memo: the invoice's, the credit memo's or the purchase
// order's, edited in the caller's buffer, which the caller stores with its document.

struct MemoOf {
    QString procedure;
    QString title;
    QString role; // what the standard-memo list is picked for
    // The three documents keep their memo in different record types, so the window reaches it
    // through these functions and needs no case for each kind.
    QString (*get)(data::Context&);
    void (*put)(data::Context&, const QString&);
    files::FileManager& (*file)(data::Context&);
    QString helpPage = {}; // none: the page named after the procedure
};

const MemoOf InvoiceMemoOf{
    QStringLiteral("Win:InvoiceMemo"), QStringLiteral("Invoice Memo..."), QStringLiteral("Invoice"),
    [](data::Context& c) { return c.INV.Memos.qstr(); }, [](data::Context& c, const QString& m) { c.INV.Memos = m; },
    [](data::Context& c) -> files::FileManager& { return c.Access.Invoice; }};

const MemoOf CreditMemoOf{
    QStringLiteral("Win:CreditMemo"), QStringLiteral("Credit Memo..."), QStringLiteral("CreditMemo"),
    [](data::Context& c) { return c.CRE.Memos.qstr(); }, [](data::Context& c, const QString& m) { c.CRE.Memos = m; },
    [](data::Context& c) -> files::FileManager& { return c.Access.Credit; }};

const MemoOf PurchaseOrderMemoOf{
    QStringLiteral("Win:PurchaseOrderMemo"), QStringLiteral("Purchase Order Memo..."), QStringLiteral("PurchaseOrder"),
    [](data::Context& c) { return c.PUR.Memos.qstr(); }, [](data::Context& c, const QString& m) { c.PUR.Memos = m; },
    [](data::Context& c) -> files::FileManager& { return c.Access.PurOrder; },
    QStringLiteral("idh_winpurchaseordermemos.htm")};

// Edits the memo through the accessors of a MemoOf. The record buffer changes on OK and also
// before the standard-memo list opens, which is why leaving without OK has to write the first text
// back.
class DocumentMemoWindow : public dialogs::SmallWindow {
public:
    DocumentMemoWindow(data::Context& ctx, const MemoOf& of, bool readOnly)
        : dialogs::SmallWindow(ctx, of.procedure, of.helpPage), of_(of), original_(of.get(ctx))
    {
        openFile(of.file(ctx));
        openFile(ctx.Access.Memos);
        readSetUp();
        setWindowTitle(of.title);

        text_ = new QPlainTextEdit(this);
        text_->setObjectName("MEMOS");
        text_->setTabChangesFocus(true);
        text_->setPlainText(shownMemo(original_));
        text_->setReadOnly(readOnly);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text_, 1);
        QHBoxLayout* row = buttonRow(QStringLiteral("OK"), QStringLiteral("Cancel"), false);
        okButton()->setToolTip(QStringLiteral("Save Memo and Return..."));
        if (auto* cancel = findChild<QPushButton*>("Cancel"))
            cancel->setToolTip(QStringLiteral("Cancel and Return..."));
        select_ = new QPushButton(QStringLiteral("&Select"), this);
        select_->setObjectName("Select");
        select_->setToolTip(QStringLiteral("Select Highlighted Memo..."));
        select_->setEnabled(!readOnly);
        row->insertWidget(1, select_);
        layout->addLayout(row);
        connect(select_, &QPushButton::clicked, this, [this] { selectMemo(this); });
        if (readOnly) {
            // Nothing to type: the focus goes on to OK.
            text_->setFocusPolicy(Qt::NoFocus);
            okButton()->setFocus();
        }

        // OK changes the buffer alone; nothing is written to a file here. Text beyond MemoLength
        // is cut by storedMemo().
        onOk = [this] {
            of_.put(context(), storedMemo(text_->toPlainText()));
            return true;
        };
        // Cancel leaves the document's memo as it was when the window opened.
        onCancel = [this] { of_.put(context(), original_); };
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Closed without OK or Cancel: selectMemo() may already have written to the buffer, so the
        // first text goes back here too.
        if (!finished())
            of_.put(context(), original_);
        dialogs::SmallWindow::closeEvent(e);
    }

private:
    // A coroutine that waits while the list is open. It is static and takes the window as an
    // argument because the window may be gone when it resumes; after the wait the window is
    // reached through the guarded pointer.
    static runtime::Task selectMemo(DocumentMemoWindow* self)
    {
        QPointer<DocumentMemoWindow> w(self);
        data::Context& ctx = self->context();
        // Refers to one of the file's constants and not to a part of the window, so it stays valid
        // after the wait.
        const MemoOf& of = self->of_;
        // What has been typed goes to the buffer first, since the chosen memo is appended to the
        // buffer's text and the box is refilled from it. Without this, unsaved typing would be
        // lost.
        of.put(ctx, storedMemo(self->text_->toPlainText()));
        // The role and the request must be set before the call: the list reads both while it
        // opens, the role for its title and the request for its Cancel or Close button.
        data::GLO().SelectString = of.role.toStdString();
        ctx.GlobalRequest = platform::SelectRecord;
        const int answer = co_await runtime::call(QStringLiteral("Brw:StandardMemo"), ctx);
        if (!w)
            co_return;
        if (answer == platform::RequestCompleted) {
            // The list leaves the chosen record in the Memos buffer. The joined text is cut at
            // 1000 characters: a memo of 990 with one of 50 appended keeps just the start of the
            // second.
            of.put(ctx, tables::memos::appendMemo(of.get(ctx), ctx.MEM.MEMOS.qstr()));
            // Read back from the buffer, so the box shows the text after the cut.
            w->text_->setPlainText(shownMemo(of.get(ctx)));
        }
        // Takes back the list's answer, so a completed choice does not stay in the context as if
        // it were this window's result.
        ctx.GlobalResponse = platform::RequestCancelled;
    }

    // A reference, so the MemoOf must outlive the window; the three constants above do.
    const MemoOf& of_;
    // Kept in the stored form, so going back restores the exact text without a trip through the
    // text box's line ends.
    QString original_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* select_ = nullptr;
};

// The caller that only shows the memo says so.
bool readOnlyCall(const platform::Parameters& p)
{
    return p.value(QStringLiteral("ReadOnly")).toBool();
}

// ---------------------------------------------------------------------------
// The list

// What the list does as it closes when it was opened for a blank document:
// the memo chosen goes to the document, which is printed either way.
class BlankDocument : public QObject {
public:
    // The list is the parent and deletes this object with itself, so the caller keeps no pointer
    // to it.
    BlankDocument(lists::ListFrame* list, int startUp) : QObject(list), list_(list), startUp_(startUp)
    {
        list->installEventFilter(this);
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A window can get more than one close event; done_ lets the first one print and the later
        // ones pass.
        if (o == list_ && e->type() == QEvent::Close && !done_) {
            done_ = true;
            print();
        }
        // The event is passed on, so the list still closes in its usual way.
        return QObject::eventFilter(o, e);
    }

private:
    void print()
    {
        data::Context& ctx = list_->context();
        data::Globals& g = data::GLO();
        // Without a choice GLO:Memos stays as StandardMemo() emptied it, and the document prints
        // with no memo.
        if (ctx.GlobalResponse == platform::RequestCompleted)
            g.Memos = ctx.MEM.MEMOS.str();
        // This overwrites the value that told which document was wanted, so the kind is taken from
        // startUp_, copied when the list opened.
        g.StartUp = 5; // a blank form, not marked printed
        // The logo setting counts only when its record could be read; otherwise the plain document
        // is taken.
        const bool reverse = data::readSetRep(ctx) && ctx.SER.ReverseLogo != 0;
        const QString document = tables::memos::blankDocument(startUp_, reverse);
        runtime::Runtime& rt = runtime::Runtime::get();
        // A document that is not in the program yet prints nothing.
        if (rt.hasProcedure(document))
            rt.start(document);
    }

    lists::ListFrame* list_;
    int startUp_;
    bool done_ = false;
};

// Numbered on from 1, so Add is 1, Change 2, Delete 3 and Select 4. The action list and the list's
// insert, change and delete bits share these numbers and must agree.
enum Right { AddRight = 1, ChangeRight, DeleteRight, SelectRight };
const QString Actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                               {AddRight, "Add"},
                                               {ChangeRight, "Change"},
                                               {DeleteRight, "Delete"},
                                               {SelectRight, "Select"}});

// ---------------------------------------------------------------------------
// One memo

window::Layout memoTable()
{
    using namespace window::rows;
    namespace flag = window::flag;
    return {{},
            {},
            {number("Memo #:", "RECORDNO", "@n06", flag::ReadOnly), entry("Title:", "TITLE", "@s50"),
             {{}, {}, window::Kind::Memo, "MEMOS", {}, {}, {}, flag::Grow | flag::CrLf},
             check("Make this Memo the Default Memo for Invoices.", "DEFAULTMEMO")}};
}

class StandardMemoForm : public window::Form {
public:
    StandardMemoForm(data::Context& ctx, window::Form::Config c)
        : window::Form(ctx, ctx.Access.Memos, &ctx.Relate.Memos, *data::Library::get().errors(), std::move(c)),
          data_(ctx)
    {
        build(memoTable());
    }

    // After begin(): another stored default keeps the box shut; the default memo itself can give it up.
    void display()
    {
        // With memo 7 as the stored default, the box is shut on memo 3 and open on memo 7. A form
        // opened for viewing keeps it shut in both cases.
        apply({{"DEFAULTMEMO", !viewOnly() && tables::memos::defaultBoxOpen(data_, data_.MEM.RECORDNO)}});
    }

protected:
    // A save may have set or cleared the default box, so the global is worked out again from the
    // stored memos.
    void saved() override { tables::memos::refreshDefaultMemo(data_); }

private:
    data::Context& data_;
};

} // namespace

namespace Win {

QWidget* InvoiceMemo(platform::ThreadContext& base, const platform::Parameters& p)
{
    return new DocumentMemoWindow(data::dataContext(base), InvoiceMemoOf, readOnlyCall(p));
}

QWidget* CreditMemo(platform::ThreadContext& base, const platform::Parameters& p)
{
    return new DocumentMemoWindow(data::dataContext(base), CreditMemoOf, readOnlyCall(p));
}

QWidget* PurchaseOrderMemo(platform::ThreadContext& base, const platform::Parameters& p)
{
    return new DocumentMemoWindow(data::dataContext(base), PurchaseOrderMemoOf, readOnlyCall(p));
}

} // namespace Win

namespace Brw {

// Opens the list for upkeep, for a choice, or for a blank document. Everything taken from the
// globals is read here at opening.
QWidget* StandardMemo(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    data::Globals& g = data::GLO();
    const int startUp = g.StartUp;
    const bool blank = startUp >= 12 && startUp <= 14;
    // A blank document needs a choice, so the request is forced before it is looked at below.
    // Emptying GLO:Memos keeps an earlier memo from being printed when nothing is chosen.
    if (blank) {
        ctx.GlobalRequest = platform::SelectRecord;
        g.Memos = "";
    }
    const bool select = ctx.GlobalRequest == platform::SelectRecord;
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:StandardMemo");
    c.actions = Actions;
    c.caption = QStringLiteral("Standard Memo Records...");
    c.helpPage = QStringLiteral("idh_brwstandardmemos.htm");
    c.tabEntry = QStringLiteral("StdTabChoice");
    c.table = &data::Memos::table();
    c.tabs = {{QStringLiteral("&Memo #"), &data::Memos::RecordNo_Key.get(), QStringLiteral("Search by Memo #:")},
              {QStringLiteral("&Title"), &data::Memos::Title_Key.get(), QStringLiteral("Search by Title Name:")}};
    c.columns = {{QStringLiteral("Memo #"), QStringLiteral("RECORDNO"), QStringLiteral("@n06"), 8},
                 {QStringLiteral("Title"), QStringLiteral("TITLE"), QStringLiteral("@s50"), 50}};
    c.insertBit = AddRight;
    c.changeBit = ChangeRight;
    c.deleteBit = DeleteRight;
    c.form = QStringLiteral("Upd:StandardMemo");
    c.closeText = select ? QStringLiteral("Cancel") : QStringLiteral("Close");
    c.tabColours = true;
    c.rowColours = [](const files::Row& r) -> window::RowColours {
        // The row of the default memo gets red as the first of its colours. The cast relies on the
        // rows being Memos records, as c.table sets.
        if (static_cast<const data::Memos&>(*r.record).DEFAULTMEMO)
            return {QColor(255, 0, 0), {}, {}, {}};
        return {};
    };
    lists::ListFrame* list = lists::ListFrame::open(ctx, std::move(c));
    if (!list)
        return nullptr;
    const QString title = tables::memos::listTitle(g.SelectString.qstr());
    if (!title.isEmpty())
        list->setWindowTitle(title);
    // Used up here, so a later opening without a role does not inherit this title.
    g.SelectString = "";
    if (QPushButton* close = list->button(QStringLiteral("Close")))
        close->setToolTip(select ? QStringLiteral("Cancel and return...") : QStringLiteral("Close and return..."));
    // The sort column comes first.
    if (auto* tabs = list->findChild<QTabBar*>()) {
        QHeaderView* header = list->list()->table()->horizontalHeader();
        // Uses the tab's number as the column's logical number, so tabs and columns must stay in
        // the same order: tab 1, Title, moves column 1 to the front. visualIndex() finds where
        // earlier moves have left it.
        auto lead = [header](int tab) { header->moveSection(header->visualIndex(tab), 0); };
        QObject::connect(tabs, &QTabBar::currentChanged, list, lead);
        // The signal reports later changes only, so the tab already open is handled once by hand.
        lead(tabs->currentIndex());
    }
    if (blank)
        new BlankDocument(list, startUp);
    return list;
}

} // namespace Brw

namespace Upd {

QWidget* StandardMemo(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:StandardMemo");
    c.insertTitle = QStringLiteral("Add a Memo...");
    c.changeTitle = QStringLiteral("Change a Memo...");
    c.cancelText = QStringLiteral("&Close");
    c.helpPage = QStringLiteral("idh_updgetstandardmemos.htm");
    c.setUp = &ctx.Access.SetUp;
    auto* form = new StandardMemoForm(ctx, c);
    // display() has to follow a successful begin(), because it decides on the record number then
    // in the Memos buffer.
    return window::started(form, [form, &ctx] {
        const bool ok = form->begin();
        if (ok)
            form->display();
        else
            // A delete is done here, without a window: the default may have gone with it.
            tables::memos::refreshDefaultMemo(ctx);
        return ok;
    });
}

} // namespace Upd
