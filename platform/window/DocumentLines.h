#pragma once

// The lines of a document (an invoice, a credit memo, a purchase order) as
// its form shows and changes them: the list with its buttons, and the line
// file's work, each change one posting. A document kind only configures it:
// its line table and key, whose document it is, the line form, the columns,
// when lines may not change and what a deleted line gives back.

#include "platform/errors/ErrorManager.h"
#include "platform/files/Posting.h"
#include "platform/files/View.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/PagedList.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;

namespace window {

enum class LineMove { Up = 1, Down = 2, Top = 3, Bottom = 4 };

// Why a line goes: deleted on its own, or with every other line of a new
// document that is cancelled; the kinds give back differently.
enum class LineEnd { Deleted, Cancelled };

struct LinesConfig {
    // The context's manager of the line table; its buffer is the thread's line.
    files::FileManager* file = nullptr;
    // The document's number, then the line number.
    const files::KeyDesc* key = nullptr;
    // The number of the document open on the context.
    std::function<files::Int32()> documentNo;
    // The procedure that adds and changes one line.
    QString lineForm;
    std::function<std::vector<ListColumn>()> columns;
    bool gridLines = false;
    // Why no line may be added, changed or deleted now; blank when they may.
    std::function<QString()> refusal;
    // Asked before a delete; Yes gives the line's goods back, No deletes the
    // line alone. Blank (or no question): the line always gives back.
    std::function<QString(const files::Record& line)> giveBackQuestion;
    // What a line that goes gives back, inside the delete's posting.
    std::function<files::PostResult(const files::Record& line, LineEnd why)> giveBack;
};

// The outcome of a change to the line file. A failed step rolled everything
// back; `error` is the message to show (blank when a file error was reported
// already or nothing failed).
struct LineChange {
    bool done = false;
    QString error;
    // The line number the list highlights afterwards.
    files::Int32 itemNo = 0;
};

inline const QString SwapErrorCaption = QStringLiteral("Error!");

// A document's lines in the line file; needs no window.
class LineFile {
public:
    explicit LineFile(LinesConfig config);

    const LinesConfig& config() const { return config_; }
    const files::TableDesc& table() const { return config_.file->table(); }

    // The lines of a document in line order.
    files::Status read(files::Int32 documentNo, std::vector<files::RecordPtr>& out);
    std::vector<files::RecordPtr> lines(files::Int32 documentNo);
    template <class R, class Sums> Sums sums(files::Int32 documentNo)
    {
        Sums s;
        for (const files::RecordPtr& r : lines(documentNo))
            s.add(static_cast<const R&>(*r));
        return s;
    }
    // The number after the document's last line, this station's drafts included.
    files::Int32 nextItemNo(files::Int32 documentNo);

    // Adds the line (the manager's buffer) at this line number, the lines
    // from there on moving down by one; 0 or past the end adds it last.
    LineChange insert(files::Int32 documentNo, files::Int32 at);
    // Moves the line with this record id; nothing moves at either end.
    LineChange move(files::Int32 documentNo, std::int64_t lineId, LineMove m);
    // Gives the line back (unless told not to), deletes it and closes the gap.
    LineChange deleteLine(files::Int32 documentNo, std::int64_t lineId, bool giveBack = true);
    // Every line of a cancelled new document goes, each giving back.
    files::PostResult deleteAll(files::Int32 documentNo);

    // The record swap error of a failed renumbering or move step.
    QString swapErrorText(const std::string& driverError, files::Int32 documentNo, files::Int32 itemNo,
                          const QString& section) const;

private:
    files::Int32 documentOf(const files::Record& r) const;
    files::Int32 itemOf(const files::Record& r) const;
    bool put(files::Record& line, files::Int32 itemNo, const QString& section, LineChange& out);
    // Numbers the lines from this line number on consecutively.
    bool renumber(const std::vector<files::RecordPtr>& all, files::Int32 from, LineChange& out);
    // The lines for a posting: a read that fails stops it.
    files::PostResult readFor(files::Int32 documentNo, std::vector<files::RecordPtr>& out);
    bool giveBackAndDelete(files::Posting& p, const files::Record& line, LineEnd why, bool giveBack);
    // A posting of the line file that reports nothing itself: the swap message tells.
    bool start(files::Posting& p, files::Int32 documentNo, std::vector<files::RecordPtr>& all, files::Int32 itemNo,
               const QString& section, LineChange& out);

    LinesConfig config_;
    const files::FieldDesc* document_;
    const files::FieldDesc* item_;
};

// The list of a document's lines inside its form, with its buttons.
class DocumentLines : public QWidget {
    Q_OBJECT
public:
    DocumentLines(platform::ThreadContext& ctx, errors::ErrorManager& errors, LinesConfig config,
                  QWidget* parent = nullptr);

    // The document whose lines are shown; reads the list.
    void showDocument();
    // Reads the list again, and the lines for the sums.
    void refresh();
    // The document's lines as last read.
    const std::vector<files::RecordPtr>& lines() const { return lines_; }
    template <class R, class Sums> Sums sums() const
    {
        Sums s;
        for (const files::RecordPtr& r : lines_)
            s.add(static_cast<const R&>(*r));
        return s;
    }

    // Viewing the document: the line form is never called.
    void setViewOnly(bool on) { viewOnly_ = on; }
    // A procedure the line actions call first (the form stores its window).
    std::function<void()> beforeAction;

    LineFile& file() { return file_; }
    PagedList* list() const { return list_; }
    QPushButton* button(const char* name) const;

    runtime::Task insertLine();
    runtime::Task changeLine();
    void deleteLine();
    void moveLine(LineMove m);

signals:
    // After every read of the list, with the lines for the sums.
    void summed();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    runtime::Task callLineForm(int request);
    bool refused();
    void report(const LineChange& c);
    void highlight(files::Int32 itemNo);
    files::Int32 documentNo() const { return file_.config().documentNo(); }

    platform::ThreadContext& ctx_;
    errors::ErrorManager& errors_;
    LineFile file_;
    PagedList* list_;
    std::vector<files::RecordPtr> lines_;
    bool viewOnly_ = false;
    bool busy_ = false;
};

} // namespace window
