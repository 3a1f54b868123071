#pragma once

#include "data/Context.h"
#include "platform/errors/ErrorManager.h"
#include "platform/report/Page.h"
#include "platform/report/Previewer.h"
#include "platform/report/Printing.h"
#include "platform/report/ReportRun.h"
#include "platform/process/RecordProcess.h"
#include "platform/window/ProgressWindow.h"
#include "reports/framework/ReportStrings.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace reports {

// The printers every report prints on; tests put in their own (null: the system's).
const reportkit::Printers& reportPrinters();
void setReportPrinters(const reportkit::Printers* printers);

// Sees the pages of every run as they go out to the previewer, the printer
// or a PDF file (tests check what every report printed); null: none.
using PagesObserver = std::function<void(const QString& procedure, const reportkit::PageList& pages)>;
void setPagesObserver(PagesObserver observer);

// Whether a run starting now writes PDF rather than preview or print: the
// parameter "SendEmail" is 1 (when given; else GLO:SendEmail is), or
// SER:PrintOnlyPDF is set in SetRep record 1 as it stands. Decided once, as
// the run starts: GLO:SendEmail is cleared, GLO:PrintPreview left alone.
bool pdfModeAtStart(data::Context& ctx, const platform::Parameters& p);

// The whole percentage in three characters, then the window's text: "  7% Completed".
using process::percentText;

// The layout font that SetRep's report font settings stand for: the style
// holds the weight in its low bits and italic, underline and strike-out above.
reportkit::Font settingsFont(const data::SetRep& ser);

// What a run takes from the globals as it begins, as values. A run started
// later on another's behalf (a document's follow-up) begins with what the
// asking run saw, whatever its starter has reset since.
struct StartGlobals {
    decltype(data::Globals::PrintPreview) printPreview = 0;
    decltype(data::Globals::PaperSize) paperSize = 0;
    decltype(data::Globals::PrintChoice) printChoice = 0;
    decltype(data::Globals::DateName) dateName;

    static StartGlobals now();
    // These in the globals while start() runs (a run copies them as it
    // begins); then what the globals held before is put back.
    void during(const std::function<void()>& start) const;
};

// The progress window lives in the window kit now; the old name stays for
// the callers that still spell it so.
using ProgressWindow = window::ProgressWindow;

// Rows a run reads: the records of a key whose leading fields equal these values.
struct KeyRange {
    const files::TableDesc* table = nullptr;
    const files::KeyDesc* key = nullptr;
    std::vector<files::Value> equal = {};
};

// The run every report procedure (documents and listings) goes through: the
// texts, the counted opens, SetRep and SetUp record 1, the progress window,
// the data pass on a worker with a context of its own, cancel, the closing
// band, and then preview, printer or PDF, and the close. A procedure gives the
// hooks; the run calls them in this order.
//
// Threads: the constructor, begin(), prepare(), after() and close() run on
// the GUI thread on the procedure's own context; files() to printRecord() run
// on the worker, on work(), whose buffers the layout's sources read.
class ReportProcedure : public QObject {
    Q_OBJECT
public:
    enum class Read { Record, End, Error };
    enum class Output { Preview, Printer, Pdf };

    ReportProcedure(data::Context& ctx, QString procedure);
    ~ReportProcedure() override;

    // Starts the run and returns its progress window (the procedure's window,
    // which owns the procedure); null when the run ended at once.
    QWidget* begin();

    // Before begin(): where the pages go. The preview follows GLO:PrintPreview.
    void setPdfPath(const QString& path);
    Output output() const { return output_; }

    const QString& procedure() const { return procedure_; }
    ProgressWindow* window() const { return window_; }
    reportkit::ReportRun* run() const { return run_.get(); }
    // The preview of the run's pages, once every one is made.
    reportkit::Previewer* previewer() const { return previewer_; }
    // A long run's preview of its first page while it makes the rest; it
    // becomes previewer() when they are in.
    reportkit::Previewer* firstPagePreview() const { return early_; }
    const ReportStrings& strings() const { return strings_; }
    // 1 completed, 2 cancelled; valid once ended() came.
    int response() const { return response_; }
    bool ended() const { return ended_; }
    // The printer, copies and title the pages went to (or would have).
    const reportkit::PrintJob& job() const { return job_; }
    // The preview's window title and the PDF's title: the layout's heading,
    // else the job's name; set as the report opens.
    const QString& shownTitle() const { return shownTitle_; }
    // What the PDF or printer step reported; empty when it went well.
    const QString& outputError() const { return outputError_; }
    // The pages went to a printer, directly or from the preview. What marks a
    // document printed: a PDF written in its place never does (the mail layer
    // marks an e-mailed one).
    bool pagesPrinted() const { return pagesPrinted_; }

    // The progress window is closing under the run: stop it, answer cancelled.
    void abandon();

    // Runs start once this run has ended and its window, the procedure and
    // its context have gone, from the event loop: nothing a run starts after
    // itself runs inside its teardown. Asked for from after(); start takes
    // what it needs as values, since the starter may reset the globals as
    // soon as the run has ended. Never when the run ends without after().
    void startWhenGone(std::function<void()> start);

signals:
    void finished(int response);

protected:
    // GUI thread, once the window stands: the prompts before anything opens.
    // The default starts the data pass; a procedure that asks first calls
    // startPass() when answered, or endAtOnce() when the prompt was cancelled.
    virtual void ready() { startPass(); }
    void startPass();
    // Ends without opening, printing or closing anything: GlobalResponse 2.
    void endAtOnce();
    virtual reportkit::Layout layout() = 0;
    virtual QString progressTitle() const = 0;
    virtual QString iniFile() const { return {}; }
    // False: never previews, whatever GLO:PrintPreview says (the receipt).
    virtual bool previewAllowed() const { return true; }
    // Worker: the run prints nothing at all (a document whose record is not
    // there); it ends as cancelled, with the "Nothing to Print." note unless
    // the procedure wants none.
    void nothingToPrint() { nothing_ = true; }
    virtual bool noteWhenNothing() const { return true; }

    // Worker thread, in this order.
    virtual std::vector<files::FileManager*> files(data::Context& w) = 0;
    // The key ranges of the run's own rows, as it will read them.
    virtual std::vector<KeyRange> keyRanges(data::Context&) { return {}; }
    // The base of the percentage: the rows of the key ranges, each range at
    // least one; a listing over a whole table counts the table.
    virtual qint64 recordsTotal(data::Context& w);
    // False: message 36 with *error, and the run ends cancelled, nothing printed.
    virtual bool openView(data::Context& w, QString* error) = 0;
    // The next row into the buffers; Error: message 35 with *error, the rows end.
    virtual Read readNext(data::Context& w, QString* error) = 0;
    // The record check: false skips the row.
    virtual bool accept(data::Context&) { return true; }
    // The procedure's own report opening, after the common one.
    virtual void openReport(data::Context&, reportkit::Report&) {}
    virtual void printRecord(data::Context& w, reportkit::Report& r) = 0;
    // Bands after the last row, also after a read error.
    virtual void afterRecords(data::Context&, reportkit::Report&) {}
    virtual void closeView(data::Context&) {}
    // The primary table's name in message 35.
    virtual QString primaryName() const = 0;
    // Rows read and printed under one read lock of the shared database (0:
    // each statement takes its own). Only for a pass that writes nothing.
    virtual int rowsPerReadLock() const { return 0; }

    // Settings of the report opening, read from the worker's SetRep.
    virtual QString printerName(const data::SetRep& ser) const { return ser.PaperPrinter.qstr().trimmed(); }
    virtual int copies(const data::SetRep&) const { return 1; }
    virtual bool setsPaper() const { return true; }
    // False: SetRep's dot-matrix style and font override leave the layout's fonts alone.
    virtual bool usesFontSettings() const { return true; }
    // The page-number controls that SER:PageNoDisplay 0 hides.
    virtual QStringList pageNumberControls() const { return {}; }
    // The closing blank band after every run (listings), or only when no
    // row printed (documents).
    virtual bool spacerAlways() const { return true; }

    // The PDF file proposed when the previewer's pages are written instead of
    // printed: the document's own; as a rule the job's name in the Pdf folder.
    virtual QString pdfName();

    // GUI thread, after the output: the procedure's own after-work and close.
    virtual void after(int /*response*/) {}
    virtual void close() {}

    data::Context& ctx() { return ctx_; }
    // The worker's context while the data pass runs.
    data::Context& work() { return *work_; }
    // Copied from the globals when the run begins.
    bool previewWanted() const { return preview_; }
    int paperSize() const { return paperSize_; }
    // GLO:PrintChoice: 0 plain paper (the letterhead prints), 1 pre-printed forms.
    int printChoice() const { return printChoice_; }
    const QString& dateName() const { return dateName_; }
    std::int32_t runDate() const { return runDate_; }

private:
    void pass(reportkit::RunControl& rc);
    void openReportCommon(data::Context& w, reportkit::Report& r);
    void postMessage(int number, const QString& name, const QString& errorText);
    void postMessages(const errors::ErrorManager& em);
    // One message at the run's end naming each refused bar-code value.
    void postRefusedBarcodes(const QStringList& refused);
    void askCancel();
    void onFinished(reportkit::ReportRun::Outcome outcome);
    void deliver(reportkit::PageList pages);
    void preview(reportkit::PageList pages);
    reportkit::Previewer* showPreview(reportkit::PageList pages);
    void showFirstPage(reportkit::Page page);
    // Print chosen in the previewer: true to print; with no printer it says
    // so and offers the pages as a PDF file, keeping them shown.
    bool printOrOfferPdf(reportkit::Previewer* view);
    void printPages(const reportkit::PageList& pages, int copies);
    // Worker: a run that is not previewed paints its pages as they are made,
    // when its output can still be withdrawn should the run not complete.
    void writeAsMade(reportkit::Report& r);
    // The written pages put in place: false when nothing was written.
    bool deliverWritten();
    void end(int response);
    // Posts what startWhenGone() asked for, to run once the window has gone.
    void postWhenGone();
    unsigned ask(const QString& caption, const QString& text, const QString& buttons);
    void note(const QString& caption, const QString& text);

    data::Context& ctx_;
    QString procedure_;
    ReportStrings strings_;
    Output output_ = Output::Printer;
    QString pdfPath_;
    bool preview_ = false;
    int paperSize_ = 0;
    int printChoice_ = 0;
    QString dateName_;
    std::int32_t runDate_ = 0;

    QPointer<ProgressWindow> window_;
    std::unique_ptr<reportkit::ReportRun> run_;
    const reportkit::Printers* printers_ = nullptr;
    std::unique_ptr<reportkit::PageWriter> writer_;
    reportkit::PageList written_;  // for the pages observer only
    QPointer<reportkit::Previewer> previewer_;
    QPointer<reportkit::Previewer> early_;
    QPointer<QWidget> previewContainer_;
    QPointer<QWidget> caller_; // had the focus as the report was asked for
    data::Context* work_ = nullptr;

    // Set on the worker, read on the GUI thread after the pass has ended.
    reportkit::PrintJob job_;
    QString shownTitle_;
    bool stopped_ = false; // a table would not open: the report ended itself
    bool nothing_ = false;
    bool reportOpened_ = false;
    int printed_ = 0;

    std::atomic<bool> partial_{false};
    bool asking_ = false;
    bool cancelAsked_ = false;
    bool finishedWhileAsking_ = false;
    bool ended_ = false;
    int response_ = 2;
    QString outputError_;
    bool pagesPrinted_ = false;
    std::vector<std::function<void()>> whenGone_;
};

} // namespace reports
