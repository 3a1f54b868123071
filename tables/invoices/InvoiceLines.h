#pragma once

// The lines of the invoice inside its form: the list with its columns, the
// Add, Change and Delete actions, the moves, and the sums the totals are
// made from. The line file's work (sums, renumbering, moves, deleting with
// the stock given back) needs no window and is done in one transaction each.

#include "data/Context.h"
#include "platform/errors/ErrorManager.h"
#include "platform/files/Posting.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/PagedList.h"
#include "shared/rules/InvoiceTotals.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;

namespace tables {

// Why a line may not be added, changed or deleted; blank when it may.
QString lineActionRefusal(const data::Invoice& inv, const data::SetUp& set);

// A line's price and extended amount as the list shows them: reduced by its
// own discount, the record itself unchanged.
double shownPrice(const data::Description& dec);
double shownExtended(const data::Description& dec, const data::SetUp& set);

enum class LineMove { Up = 1, Down = 2, Top = 3, Bottom = 4 };

// The outcome of a change to the line file. A failed step rolled everything
// back; `error` is the message to show (blank when a file error was reported
// already or nothing failed).
struct LineChange {
    bool done = false;
    QString error;
    // The item number the list highlights afterwards.
    files::Int32 itemNo = 0;
};

// The record swap error of a failed renumbering or move step.
QString swapErrorText(const std::string& driverError, files::Int32 invoiceNo, files::Int32 itemNo,
                      const QString& section);
inline const QString SwapErrorCaption = QStringLiteral("Error!");

// The invoice's lines in the line file, through the context's Description,
// Stock and SerialNo managers.
class LineFile {
public:
    explicit LineFile(data::Context& ctx) : ctx_(ctx) {}

    // The lines of an invoice in item order.
    std::vector<data::Description> lines(files::Int32 invoiceNo);
    rules::LineSums sums(files::Int32 invoiceNo);

    // Moves the line with this record id; nothing moves at either end.
    LineChange move(files::Int32 invoiceNo, std::int64_t lineId, LineMove m);
    // Numbers the lines from this item number on consecutively.
    LineChange renumberFrom(files::Int32 invoiceNo, files::Int32 from);
    // Gives the line's stock and serial numbers back, deletes it and closes
    // the gap, all or nothing.
    LineChange deleteLine(const data::Invoice& inv, std::int64_t lineId);

private:
    // The lines for a posting: a read that fails stops it.
    files::PostResult readLines(files::Int32 invoiceNo, std::vector<data::Description>& out);
    bool put(data::Description& line, files::Int32 itemNo, const QString& section, LineChange& out);
    bool renumberIn(std::vector<data::Description>& all, files::Int32 from, LineChange& out);
    bool returnAndDelete(files::Posting& p, const data::Invoice& inv, const data::Description& line);

    data::Context& ctx_;
};

// The list of lines in the invoice form, with its buttons.
class InvoiceLines : public QWidget {
    Q_OBJECT
public:
    InvoiceLines(data::Context& ctx, errors::ErrorManager& errors, QWidget* parent = nullptr);

    // The invoice whose lines are shown (ctx.INV's number); reads the list.
    void showInvoice();
    // Reads the list again and sums the lines.
    void refresh();
    const rules::LineSums& sums() const { return sums_; }

    // Viewing the invoice: the line form is never called.
    void setViewOnly(bool on) { viewOnly_ = on; }
    // A procedure the line actions call first (the form stores its window).
    std::function<void()> beforeAction;

    window::PagedList* list() const { return list_; }
    QPushButton* button(const char* name) const;

    runtime::Task insertLine();
    runtime::Task changeLine();
    void deleteLine();
    void moveLine(LineMove m);

signals:
    // After every read of the list, with the new sums.
    void summed();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    runtime::Task callLineForm(int request);
    bool refused();
    void report(const LineChange& c);
    void highlight(files::Int32 itemNo);

    data::Context& ctx_;
    errors::ErrorManager& errors_;
    LineFile file_;
    window::PagedList* list_;
    rules::LineSums sums_;
    bool viewOnly_ = false;
    bool busy_ = false;
};

} // namespace tables
