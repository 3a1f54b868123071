#include "reports/framework/ReportProcedure.h"

#include "reports/framework/FieldBinding.h"

#include "data/Globals.h"
#include "platform/files/View.h"
#include "platform/help/Help.h"
#include "platform/report/Painter.h"
#include "platform/report/Previewer.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/FocusBack.h"
#include "platform/window/Form.h"
#include "platform/world/World.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <utility>

namespace reports {

namespace {

// Runs over this many records show their first page as soon as it is made.
constexpr qint64 EarlyPreviewRecords = 5000;

struct PrinterChoice {
    reportkit::SystemPrinters system;
    const reportkit::Printers* chosen = nullptr;
};

PrinterChoice& printerChoice()
{
    return platform::World::current().part<PrinterChoice>();
}

errors::ErrorManager& messages()
{
    return *managers().errors;
}

} // namespace

const reportkit::Printers& reportPrinters()
{
    PrinterChoice& p = printerChoice();
    return p.chosen ? *p.chosen : p.system;
}

void setReportPrinters(const reportkit::Printers* printers)
{
    printerChoice().chosen = printers;
}

namespace {
PagesObserver& pagesObserver()
{
    static PagesObserver observer;
    return observer;
}
} // namespace

void setPagesObserver(PagesObserver observer)
{
    pagesObserver() = std::move(observer);
}

bool pdfModeAtStart(data::Context& ctx, const platform::Parameters& p)
{
    data::Globals& g = data::GLO();
    const QString key = QStringLiteral("SendEmail");
    bool pdf = (p.contains(key) ? p.value(key).toInt() : int(g.SendEmail)) == 1;
    g.SendEmail = 0;
    if (!pdf) {
        ReportFiles files(managers().errors);
        if (files.OpenFileChecked(ctx.Access.SetRep)) {
            ctx.SER.RECORDNO = 1;
            pdf = ctx.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key) == files::Level::Benign &&
                  ctx.SER.PrintOnlyPDF != 0;
        }
    }
    return pdf;
}

reportkit::Font settingsFont(const data::SetRep& ser)
{
    reportkit::Font f;
    const QString face = ser.TYPEFACE.qstr().trimmed();
    if (!face.isEmpty())
        f.family = face;
    if (ser.FONTSIZE > 0)
        f.points = ser.FONTSIZE;
    const int style = ser.FONTSTYLE;
    const int weight = style & 0xFFF;
    f.weight = weight > 0 ? std::clamp(weight, 100, 900) : 400;
    f.italic = (style & 0x1000) != 0;
    f.underline = (style & 0x2000) != 0;
    f.strikeOut = (style & 0x4000) != 0;
    if (ser.FONTCOLOR >= 0)
        f.color = window::colourFromNumber(ser.FONTCOLOR);
    return f;
}

StartGlobals StartGlobals::now()
{
    const data::Globals& g = data::GLO();
    return {g.PrintPreview, g.PaperSize, g.PrintChoice, g.DateName};
}

void StartGlobals::during(const std::function<void()>& start) const
{
    data::Globals& g = data::GLO();
    const StartGlobals before = now();
    g.PrintPreview = printPreview;
    g.PaperSize = paperSize;
    g.PrintChoice = printChoice;
    g.DateName = dateName;
    start();
    g.PrintPreview = before.printPreview;
    g.PaperSize = before.paperSize;
    g.PrintChoice = before.printChoice;
    g.DateName = before.dateName;
}

namespace {
// Holds the starts waiting for an ended run's window to go; they go with the
// world, never into the next one's.
struct WaitingStarts {
    QObject owner;
};
} // namespace

// ---------------------------------------------------------------------------

ReportProcedure::ReportProcedure(data::Context& ctx, QString procedure)
    : ctx_(ctx), procedure_(std::move(procedure)), caller_(QApplication::focusWidget())
{
}

ReportProcedure::~ReportProcedure()
{
    if (run_ && run_->isRunning()) {
        run_->cancel();
        run_->wait();
    }
    if (previewContainer_)
        delete previewContainer_.data();
}

void ReportProcedure::setPdfPath(const QString& path)
{
    pdfPath_ = path;
    output_ = path.isEmpty() ? Output::Printer : Output::Pdf;
}

QWidget* ReportProcedure::begin()
{
    strings_ = LoadReportStrings({}, iniFile());
    // The hand-over values, copied once: other windows may change them meanwhile.
    const data::Globals& g = data::GLO();
    preview_ = output_ != Output::Pdf && previewAllowed() && g.PrintPreview != 0;
    if (output_ != Output::Pdf)
        output_ = preview_ ? Output::Preview : Output::Printer;
    paperSize_ = g.PaperSize;
    printChoice_ = g.PrintChoice;
    dateName_ = g.DateName.qstr().trimmed();
    runDate_ = ctx_.world().today();
    ctx_.GlobalRequest = 0;
    ctx_.GlobalResponse = 0;

    window_ = new ProgressWindow;
    // The procedure is a child: it must stop its worker while it is whole.
    window_->beforeDestroy = [this] { abandon(); };
    setParent(window_);
    window_->setWindowTitle(preview_ ? strings_.ProgWinTitlePrvw : strings_.ProgWinTitlePrnt);
    window_->userString()->setText(progressTitle());
    window_->pctText()->setText(strings_.ProgWinPctText);
    run_ = std::make_unique<reportkit::ReportRun>(layout());
    connect(run_.get(), &reportkit::ReportRun::progress, window_,
            [this](qint64, int percent) { window_->showPercent(percent, strings_.ProgWinPctText); });
    connect(run_.get(), &reportkit::ReportRun::finished, this, &ReportProcedure::onFinished);
    connect(window_, &ProgressWindow::cancelRequested, this, &ReportProcedure::askCancel);
    // Once the window stands (and the runtime knows it as the context's window).
    QTimer::singleShot(0, this, [this] { ready(); });
    return window_;
}

void ReportProcedure::endAtOnce()
{
    if (ended_)
        return;
    ended_ = true;
    response_ = 2;
    ctx_.GlobalResponse = 2;
    emit finished(response_);
    if (window_)
        window_->deleteLater();
}

void ReportProcedure::startPass()
{
    printers_ = &reportPrinters();
    run_->start([this](reportkit::RunControl& rc) { pass(rc); });
}

void ReportProcedure::pass(reportkit::RunControl& rc)
{
    std::unique_ptr<platform::ThreadContext> base = platform::ThreadContext::make(ctx_.world());
    data::Context& w = data::dataContext(*base);
    // Messages are the GUI thread's: the worker collects them and hands them over.
    errors::ErrorManager collected;
    w.setErrors(&collected);
    work_ = &w;
    ReportFiles opened(&collected);
    struct Close {
        ReportProcedure& p;
        data::Context& w;
        ReportFiles& files;
        errors::ErrorManager& em;
        const reportkit::Report& report;
        ~Close()
        {
            p.closeView(w);
            files.closeAll();
            p.postMessages(em);
            p.postRefusedBarcodes(report.refusedBarcodes());
            if (p.writer_)
                p.writer_->end();
            p.work_ = nullptr;
        }
    } closing{*this, w, opened, collected, rc.report()};

    for (files::FileManager* fm : files(w))
        if (!opened.OpenFileChecked(*fm)) {
            stopped_ = true;
            return;
        }
    // A missing record 1 is not reported: the buffers stay as they are.
    w.SER.RECORDNO = 1;
    if (w.Access.SetRep.isOpen())
        w.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key);
    w.SET.RECORDNO = 1;
    if (w.Access.SetUp.isOpen())
        w.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key);
    const qint64 total = recordsTotal(w);
    rc.setRecordsTotal(total);
    // A long run shows its first page while it makes the rest.
    if (output_ == Output::Preview && total >= EarlyPreviewRecords)
        rc.report().watchFirstPage([this](const reportkit::Page& page) {
            QMetaObject::invokeMethod(
                this, [this, page] { showFirstPage(page); }, Qt::QueuedConnection);
        });
    // The layout's fields read this context's buffers.
    rc.report().bindFields(dictionaryBinder(w));

    QString error;
    if (!openView(w, &error)) {
        // The whole table is not what was asked for: nothing prints.
        postMessage(36, {}, error);
        stopped_ = true;
        return;
    }
    reportkit::Report& r = rc.report();
    // Rows read in batches under one read lock: each statement of its own
    // would take and check the database's lock again, for every look-up and
    // child row. Let go of at each batch's end and while the operator is asked.
    std::optional<files::ReadTransaction> batch;
    int inBatch = 0;
    const int perBatch = rowsPerReadLock();
    const auto release = [&batch, &inBatch] {
        batch.reset();
        inBatch = 0;
    };
    while (rc.proceed(release)) {
        if (perBatch > 0 && (!batch || ++inBatch >= perBatch)) {
            release();
            batch.emplace(w.connection(), files::Store::Data);
        }
        error.clear();
        const Read read = readNext(w, &error);
        if (read == Read::End)
            break;
        if (read == Read::Error) {
            // What was printed so far still comes out.
            postMessage(35, primaryName(), error);
            break;
        }
        rc.recordRead();
        // A row read while the operator was asked prints only if the run goes on.
        if (!rc.proceed(release))
            break;
        if (!accept(w))
            continue;
        if (!reportOpened_)
            openReportCommon(w, r);
        printRecord(w, r);
        ++printed_;
    }
    release();
    if (nothing_)
        return;
    if (rc.cancelled()) {
        // The footers of the last page read the buffers: end it while they live.
        if (partial_)
            r.closePages();
        return;
    }
    afterRecords(w, r);
    if (!reportOpened_)
        openReportCommon(w, r);
    // After the last footers and totals, so that a run without rows still
    // yields its page with header and footer.
    std::optional<double> spacer;
    if (spacerAlways() || printed_ == 0)
        spacer = reportkit::unitsPerInch(r.layout().units) * 0.01;
    r.finish(spacer);
}

qint64 ReportProcedure::recordsTotal(data::Context& w)
{
    // Reads the document's own rows by their key, however large the table.
    qint64 rows = 0;
    for (const KeyRange& range : keyRanges(w)) {
        files::View v(w.connection(), *range.table, range.key);
        v.setRange(range.equal);
        std::int64_t own = 0;
        if (v.count(own) != files::Status::Ok)
            own = 0;
        rows += std::max<qint64>(own, 1);
    }
    return std::max<qint64>(rows, 1);
}

void ReportProcedure::openReportCommon(data::Context& w, reportkit::Report& r)
{
    job_.printer = printerName(w.SER);
    job_.copies = std::max(1, copies(w.SER));
    job_.collate = true;
    if (setsPaper() && paperSize_ > 0 && reportkit::pageSize(paperSize_).isValid())
        r.setPaper(paperSize_);
    if (w.SER.PrintDotMatrix == 1 && usesFontSettings())
        r.setAllRegular();
    if (w.SER.SetFonts != 0 && usesFontSettings())
        r.setOneFont(settingsFont(w.SER));
    if (w.SER.PageNoDisplay == 0)
        for (const QString& name : pageNumberControls())
            if (r.find(name))
                r.setHidden(name, true);
    if (r.find(u"ReportRunDate")) {
        r.setValue(u"ReportRunDate", runDate_);
        if (!dateName_.isEmpty())
            r.setPicture(u"ReportRunDate", dateName_);
    }
    openReport(w, r);
    job_.title = r.layout().title.trimmed().isEmpty() ? procedure_ : r.layout().title.trimmed();
    // What the operator reads on the preview and in the PDF: the report's own heading where it prints one.
    shownTitle_ = r.layout().heading.trimmed().isEmpty() ? job_.title : r.layout().heading.trimmed();
    reportOpened_ = true;
    writeAsMade(r);
}

void ReportProcedure::writeAsMade(reportkit::Report& r)
{
    if (output_ == Output::Pdf) {
        writer_ = reportkit::PageWriter::pdf(pdfPath_, shownTitle_);
    } else if (output_ == Output::Printer && job_.copies == 1) {
        // Copies need every page; a spooling printer cannot take a page
        // back, and a cancelled run prints nothing: those get them at the end.
        QString error;
        writer_ = reportkit::PageWriter::printer(job_, *printers_, &error);
        if (writer_ && !writer_->withdrawable())
            writer_.reset();
    }
    if (!writer_)
        return;
    const bool observed = bool(pagesObserver());
    r.sendPages([this, observed](reportkit::Page&& page) {
        writer_->add(page);
        if (observed)
            written_.pages.push_back(std::move(page));
    });
}

bool ReportProcedure::deliverWritten()
{
    const std::unique_ptr<reportkit::PageWriter> writer = std::move(writer_);
    // Nothing made: the run has nothing to print. Made but not written: the
    // writer says why.
    if (!writer || run_->pagesSoFar() == 0)
        return false;
    if (pagesObserver())
        pagesObserver()(procedure_, written_);
    written_ = {};
    outputError_ = writer->finish();
    pagesPrinted_ = outputError_.isEmpty() && output_ == Output::Printer;
    if (!outputError_.isEmpty())
        messages().show(outputError_, errors::caption::Whoops);
    end(outputError_.isEmpty() ? 1 : 2);
    return true;
}

void ReportProcedure::postMessage(int number, const QString& name, const QString& errorText)
{
    QMetaObject::invokeMethod(
        this, [number, name, errorText] { StandardMessage(number, name, errorText); }, Qt::QueuedConnection);
}

void ReportProcedure::postMessages(const errors::ErrorManager& em)
{
    for (const errors::Message& m : em.history())
        QMetaObject::invokeMethod(
            this, [m] { messages().show(m); }, Qt::QueuedConnection);
}

void ReportProcedure::postRefusedBarcodes(const QStringList& refused)
{
    if (refused.isEmpty())
        return;
    const QString text = tr("These bar codes could not be printed:") + QLatin1Char('\n') + refused.join(QLatin1Char('\n'));
    QMetaObject::invokeMethod(
        this, [text] { messages().show(text, QStringLiteral("Bar Codes"), errors::Icon::Exclamation, errors::Ok, errors::Ok); },
        Qt::QueuedConnection);
}

unsigned ReportProcedure::ask(const QString& caption, const QString& text, const QString& buttons)
{
    errors::Message m;
    m.caption = caption;
    m.text = text;
    m.icon = errors::Icon::Exclamation;
    m.buttons =
        buttons.count(QLatin1Char('|')) >= 2 ? (errors::Yes | errors::No | errors::Ignore) : (errors::Yes | errors::No);
    m.defaultButton = errors::No;
    return messages().show(m);
}

void ReportProcedure::note(const QString& caption, const QString& text)
{
    messages().show(text, caption, errors::Icon::Information, errors::Ok, errors::Ok);
}

void ReportProcedure::askCancel()
{
    if (!run_ || ended_ || asking_ || cancelAsked_ || run_->outcome() == reportkit::ReportRun::Outcome::NotStarted)
        return;
    asking_ = true;
    run_->pause();
    bool cancel =
        ask(strings_.CancelAreYouSureTitle, strings_.CancelAreYouSureText, strings_.ButtonYesNo) == errors::Yes;
    bool partial = false;
    if (cancel && output_ == Output::Preview && run_->pagesSoFar() > 0) {
        const unsigned a =
            ask(strings_.CancelPrvwPartialTitle, strings_.CancelPrvwPartialText, strings_.ButtonYesNoIgnore);
        cancel = a != errors::Ignore;
        partial = a == errors::Yes;
    }
    asking_ = false;
    if (cancel) {
        cancelAsked_ = true;
        partial_ = partial;
        run_->cancel();
    } else {
        run_->resume();
    }
    if (finishedWhileAsking_)
        onFinished(run_->outcome());
}

void ReportProcedure::onFinished(reportkit::ReportRun::Outcome outcome)
{
    if (asking_) {
        finishedWhileAsking_ = true;
        return;
    }
    if (ended_)
        return;
    if (window_) {
        // In the frame the window stands in a sub-window of its own: that goes out of sight.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget()))
            sub->hide();
        window_->hide();
    }
    if (stopped_) {
        end(2);
        return;
    }
    if (nothing_ && outcome == reportkit::ReportRun::Outcome::Completed) {
        if (noteWhenNothing()) {
            if (output_ == Output::Preview)
                note(strings_.NothingToPrvwTitle, strings_.NothingToPrvwText);
            else if (output_ == Output::Printer)
                note(strings_.NothingToPrntTitle, strings_.NothingToPrntText);
        }
        end(2);
        return;
    }
    switch (outcome) {
    case reportkit::ReportRun::Outcome::Failed:
        messages().show(run_->error(), errors::caption::Whoops);
        end(2);
        return;
    case reportkit::ReportRun::Outcome::Cancelled:
        if (partial_)
            deliver(run_->takePartialPages());
        else
            end(2);
        return;
    case reportkit::ReportRun::Outcome::Completed:
        // Cancelled while the last rows were being read: the operator's answer holds.
        if (cancelAsked_ && !partial_)
            end(2);
        else
            deliver(run_->takePages());
        return;
    default:
        return;
    }
}

void ReportProcedure::deliver(reportkit::PageList pages)
{
    if (deliverWritten())
        return;
    if (pagesObserver() && !pages.empty())
        pagesObserver()(procedure_, pages);
    switch (output_) {
    case Output::Pdf:
        if (pages.empty()) {
            end(2);
            return;
        }
        outputError_ = reportkit::writePdf(pages, pdfPath_, shownTitle_);
        if (!outputError_.isEmpty())
            messages().show(outputError_, errors::caption::Whoops);
        end(outputError_.isEmpty() ? 1 : 2);
        return;
    case Output::Printer:
        if (pages.empty()) {
            note(strings_.NothingToPrntTitle, strings_.NothingToPrntText);
            end(2);
            return;
        }
        printPages(pages, job_.copies);
        end(outputError_.isEmpty() ? 1 : 2);
        return;
    case Output::Preview:
        if (pages.empty()) {
            note(strings_.NothingToPrvwTitle, strings_.NothingToPrvwText);
            end(2);
            return;
        }
        preview(std::move(pages));
        return;
    }
}

void ReportProcedure::preview(reportkit::PageList pages)
{
    if (early_) {
        early_->setPages(std::move(pages));
        early_->setMaking(false);
        previewer_ = early_;
        return;
    }
    previewer_ = showPreview(std::move(pages));
}

void ReportProcedure::showFirstPage(reportkit::Page page)
{
    if (ended_ || asking_ || cancelAsked_ || !run_ || !run_->isRunning() || early_ || previewer_)
        return;
    // The number of pages is not known yet.
    for (reportkit::Item& item : page.items)
        if (item.kind == reportkit::Item::Kind::Text)
            item.text.replace(reportkit::PageTotalMark, QString());
    reportkit::PageList first;
    first.pages.push_back(std::move(page));
    early_ = showPreview(std::move(first));
    early_->setMaking(true);
}

reportkit::Previewer* ReportProcedure::showPreview(reportkit::PageList pages)
{
    auto* view = new reportkit::Previewer(std::move(pages));
    view->setWindowTitle(shownTitle_);
    view->setCopies(job_.copies);
    // Back to the window the report was asked from, not to its prompt or progress window.
    if (caller_)
        view->setCaller(caller_);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setPrintCheck([this, view] { return printOrOfferPdf(view); });
    connect(view, &reportkit::Previewer::done, this, [this, view](int answer) {
        if (view->making()) {
            // Closed before the rest were made: the run stops and prints nothing.
            if (run_ && run_->isRunning()) {
                cancelAsked_ = true;
                partial_ = false;
                run_->cancel();
            }
            return;
        }
        if (answer == 1)
            printPages(view->pages(), view->copies());
        end(answer == 1 && outputError_.isEmpty() ? 1 : 2);
    });
    runtime::Host* host = runtime::Runtime::get().host();
    if (host) {
        previewContainer_ = host->show(view);
    } else {
        view->show();
        previewContainer_ = view;
    }
    return view;
}

QString ReportProcedure::pdfName()
{
    QString name = job_.title;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _-]")), QStringLiteral("_"));
    return ctx_.world().workPath(QStringLiteral("Pdf/%1.pdf").arg(name));
}

bool ReportProcedure::printOrOfferPdf(reportkit::Previewer* view)
{
    if (!reportPrinters().names().isEmpty())
        return true;
    errors::Message m;
    m.caption = QStringLiteral("No Printer");
    m.text = QStringLiteral("No printer is installed, so the pages cannot be printed. Write them to a PDF file instead?");
    m.icon = errors::Icon::Question;
    m.buttons = errors::Yes | errors::No;
    m.defaultButton = errors::Yes;
    if (messages().show(m) != errors::Yes)
        return false;
    const QString proposed = pdfName();
    QDir().mkpath(QFileInfo(proposed).absolutePath());
    auto* dialog = new QFileDialog(view, QStringLiteral("Write the Pages as a PDF File"), QFileInfo(proposed).absolutePath(),
                                   QStringLiteral("PDF files (*.pdf)"));
    dialog->setObjectName(QStringLiteral("PdfFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(QFileInfo(proposed).fileName());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<reportkit::Previewer> shown(view);
    // The name is only kept while the dialog runs: it may accept more than once
    // (a completer's Return), and a message box from inside its accept would
    // run while it is still open. The pages are written once, after it closed.
    auto chosen = std::make_shared<QString>();
    connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString& path) { *chosen = path; });
    connect(dialog, &QDialog::finished, this, [this, dialog, shown, chosen](int result) {
        dialog->disconnect(this);
        // The preview takes the keys again, its shortcuts with them.
        window::giveFocusBack(QPointer<QWidget>(shown.data()));
        const QString path = std::exchange(*chosen, QString());
        if (result != QDialog::Accepted || path.isEmpty())
            return;
        QTimer::singleShot(0, this, [this, shown, path] {
            if (!shown)
                return;
            const QString error = reportkit::writePdf(shown->pages(), path, shownTitle_);
            if (error.isEmpty())
                note(QStringLiteral("PDF Written"), QStringLiteral("The pages were written to %1.").arg(path));
            else
                messages().show(error, errors::caption::Whoops);
        });
    });
    // Awaited as a window: the rest of the program stays live.
    dialog->open();
    return false;
}

void ReportProcedure::printPages(const reportkit::PageList& pages, int copies)
{
    reportkit::PrintJob job = job_;
    job.copies = std::max(1, copies);
    outputError_ = reportkit::print(pages, job, reportPrinters());
    pagesPrinted_ = outputError_.isEmpty();
    if (!outputError_.isEmpty())
        messages().show(outputError_, errors::caption::Whoops);
}

void ReportProcedure::end(int response)
{
    if (ended_)
        return;
    ended_ = true;
    // What a run that did not complete wrote goes again.
    writer_.reset();
    // A first page shown while the run went on goes with a run that printed nothing.
    if (early_ && early_->making()) {
        QWidget* shown = previewContainer_ ? previewContainer_.data() : early_.data();
        shown->hide();
        shown->deleteLater();
    }
    written_ = {};
    response_ = response == 0 ? 2 : response;
    after(response_);
    close();
    ctx_.GlobalResponse = response_;
    emit finished(response_);
    // The window goes, and with it the procedure and its context.
    if (window_)
        window_->deleteLater();
    postWhenGone();
}

void ReportProcedure::startWhenGone(std::function<void()> start)
{
    whenGone_.push_back(std::move(start));
}

void ReportProcedure::postWhenGone()
{
    if (whenGone_.empty())
        return;
    auto* waiting = new QObject(&platform::World::current().part<WaitingStarts>().owner);
    auto starts = std::make_shared<std::vector<std::function<void()>>>(std::exchange(whenGone_, {}));
    // Posted from the window's end, so that they run once its teardown, and
    // the release of the run's context with it, has come to its end.
    const auto post = [waiting, starts] {
        QTimer::singleShot(0, waiting, [waiting, starts] {
            for (const std::function<void()>& start : *starts)
                start();
            waiting->deleteLater();
        });
    };
    if (window_)
        connect(window_, &QObject::destroyed, waiting, post);
    else
        post();
}

void ReportProcedure::abandon()
{
    if (run_ && run_->isRunning()) {
        run_->cancel();
        run_->wait();
    }
    writer_.reset();
    if (previewContainer_)
        delete previewContainer_.data();
    if (!ended_) {
        ended_ = true;
        response_ = 2;
        close();
        ctx_.GlobalResponse = 2;
    }
}

} // namespace reports
