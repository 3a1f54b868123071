#pragma once

// The window half every document's line form shares (an invoice line, a
// credit-memo line, a purchase-order line): the line primed after the
// document's last one, the stock item read and chosen from the item lookup,
// the figures recomputed and shown, the posting written with the line in one
// transaction and undone with it, and the document told of a line discount.
// `Line` is the line's record and `Doc` its document's, as the thread's
// context holds them.

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/files/Posting.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/common/DocumentParty.h"
#include "tables/stock/ItemLookup.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace tables {

inline const QString ItemLookup = QStringLiteral("Brw:GetInventory");

// A line form's settings: the company's set-up read, the line and its posting one transaction.
inline window::Form::Config lineFormConfig(data::Context& ctx, const char* procedure, const char* caption,
                                           const char* insertTitle, const char* changeTitle)
{
    window::Form::Config c;
    c.procedure = QString::fromLatin1(procedure);
    c.caption = QString::fromLatin1(caption);
    c.insertTitle = QString::fromLatin1(insertTitle);
    c.changeTitle = QString::fromLatin1(changeTitle);
    c.setUp = &ctx.Access.SetUp;
    c.writeInTransaction = true;
    return c;
}

// A batch of lines entered one after the other: OK saves the line and primes
// the next, and Cancel closes.
inline void enteredInBatches(window::Form::Config& c, const char* cancelText)
{
    c.batchInsert = true;
    c.cancelText = QString::fromLatin1(cancelText);
    c.cancelTip = QStringLiteral("Close and Return...");
}

// The line form `F` on the caller's context, as its procedure starts it.
template <class F> QWidget* startLineForm(platform::ThreadContext& base, window::Form::Config (*config)(data::Context&))
{
    data::Context& ctx = data::dataContext(base);
    auto* form = new F(ctx, config(ctx));
    return window::started(form, [form] { return form->open(); });
}

template <class Line, class Doc> class DocumentLineForm : public window::Form {
public:
    // Prepares the line; false when the form ends at once (see Form::begin).
    bool open()
    {
        data::readSetUp(dctx_);
        opening();
        buildLine();
        apply({{"ITEMBUTTON", window::available(ItemLookup)}});
        connect(control<QPushButton>(QStringLiteral("ITEMBUTTON")), &QPushButton::clicked, this,
                [this] { itemButton(); });
        if (!begin())
            return false;
        if (request() != platform::InsertRecord)
            readStock();
        opened();
        return true;
    }

protected:
    // `stockNo` is the line's stock number, its name in the control table
    // `stockField`; `role` is what the item lookup is told ("Invoice").
    DocumentLineForm(data::Context& ctx, files::FileManager& file, files::RelationManager* relate, Config config,
                     Line data::Context::*line, Doc data::Context::*doc, files::Text<20> Line::*stockNo,
                     const char* stockField, const char* role)
        : window::Form(ctx, file, relate, *data::Library::get().errors(), std::move(config)), dctx_(ctx),
          line_(ctx.*line), doc_(doc), stockNo_(stockNo), stockField_(stockField), role_(role)
    {
    }

    // The window's rows and the states of the company's settings.
    virtual void buildLine() = 0;
    // Before the rows are built.
    virtual void opening() {}
    // The line read (or primed) and its stock item with it.
    virtual void opened()
    {
        remembered_ = line_;
        lastStockNo_ = stockNo().qstr();
        recompute();
    }
    // The line's own fields from its document, after its last line.
    virtual void primeLine() = 0;
    // The line's figures; the "Discount Total" they give.
    virtual double computeLine() = 0;
    // The window from the line.
    virtual void showLine()
    {
        loadEntries();
        showValue(QStringLiteral("TAXDISCOUNTED"), discounted_);
    }
    // The item lookup left its choice in STO.
    virtual void itemChosen() = 0;
    // A line that lost its item on an insert.
    virtual void itemCleared() {}
    virtual void itemButton() { chooseItem(); }
    // What the line posts besides itself, inside the form's transaction.
    virtual files::PostResult post() { return {}; }
    // After a refused write that put the line back as it was before OK.
    virtual void undone() { recompute(); }
    // After a write refused because another station changed the line: the form read it again.
    virtual void changedElsewhere() { recompute(); }
    virtual void lineSaved() {}

    files::Text<20>& stockNo() { return line_.*stockNo_; }
    Doc& document() { return dctx_.*doc_; }

    void recompute()
    {
        discounted_ = computeLine();
        showLine();
    }
    void readStock() { readStockItem(dctx_, stockNo().str()); }

    void selectEntry(const char* field)
    {
        if (QLineEdit* e = entry(QString::fromLatin1(field))) {
            e->setFocus();
            e->selectAll();
        }
    }
    // Once the window a call closed has given the activation back.
    void selectAfterCall(const char* field)
    {
        QTimer::singleShot(0, this, [this, field] { selectEntry(field); });
    }

    // The item lookup; `typed`, a stock number looked for and not found, is
    // offered to the lookup's Add.
    runtime::Task chooseItem(QString typed = {})
    {
        if (!window::available(ItemLookup) || viewOnly())
            co_return;
        storeEntries();
        data::GLO().SelectString = role_;
        dctx_.GlobalRequest = platform::SelectRecord;
        QPointer<DocumentLineForm> self(this);
        platform::Parameters handed;
        if (!typed.isEmpty())
            handed.insert(stock::TypedStockNo, typed);
        const int response = co_await runtime::call(ItemLookup, dctx_, handed);
        if (!self)
            co_return;
        if (response == platform::RequestCompleted && !dctx_.STO.StockNo.empty())
            itemChosen();
        else
            noItem(stockField_);
    }
    // A lookup or chooser that gave nothing: the number goes, and `focus` waits.
    void noItem(const char* focus)
    {
        if (request() == platform::InsertRecord) {
            dctx_.Access.Stock.table().clear(dctx_.STO);
            stockNo().clear();
            lastStockNo_.clear();
            itemCleared();
        }
        recompute();
        selectAfterCall(focus);
    }

    void priming() override
    {
        primeLine();
        line_.QUANTITY = dctx_.SET.QUANTITY;
        dctx_.Access.Stock.table().clear(dctx_.STO);
        // What the previous line of a batch was is no part of this one.
        remembered_ = line_;
        lastStockNo_.clear();
        discounted_ = 0;
    }
    bool write() override
    {
        if (const files::PostResult r = post(); !r) {
            posting()->fail(r);
            return false;
        }
        return window::Form::write();
    }
    void refused() override
    {
        if (line_._rowver != beforePost_._rowver) {
            // What was posted for the line is now what the other station left.
            remembered_ = line_;
            changedElsewhere();
            return;
        }
        // Nothing of the posting stays: the line is as the operator left it.
        line_ = beforePost_;
        undone();
    }
    void saved() override
    {
        if (line_.LINEITEMDISCOUNT != 0)
            document().LINEITEMDISCOUNT = 1;
        remembered_ = line_;
        lineSaved();
    }

    data::Context& dctx_;
    Line& line_;
    // The line as it was opened or last saved: what is already posted for it.
    Line remembered_;
    // The line before this OK's posting, put back when the write is undone.
    Line beforePost_;
    QString lastStockNo_;
    double discounted_ = 0;

private:
    Doc data::Context::*doc_;
    files::Text<20> Line::*stockNo_;
    const char* stockField_;
    const char* role_;
};

} // namespace tables
