#pragma once

#include "data/Context.h"
#include "platform/context/ThreadContext.h"
#include "reports/documents/DocumentPreparation.h"
#include "reports/documents/DocumentSource.h"
#include "reports/framework/ReportProcedure.h"

#include <QPointF>
#include <QStringList>

#include <functional>
#include <vector>

// What every one-document run shares, whatever the document: the modes read
// once as it starts, the document fetched before its first line, the lines in
// key order, the closing totals, and after the output the printed mark, the
// launch globals, the e-mail hand-off of a written PDF and the follow-ups.
namespace reports {

// The modes of one document run, taken once as it starts.
struct DocumentModes {
    int number = 0; // the document's

    bool pdf = false;
    bool batch = false;
    bool blankForm = false;
    bool blankOnPlainPaper = false; // GLO:PrintChoice 0 as well
    int threadNo = 0;
    QString memos; // the blank form's text
};

// The modes of a document run from its parameters, else the globals; its
// number from the kind's parameter, else its global.
DocumentModes documentModes(data::Context& ctx, const platform::Parameters& p, const DocumentSource& source);
// The close every one-document run shares: a run whose pages were printed
// marks its document (never a blank form), the launch globals are cleared and
// a blank form gives the starter's print choice back.
void closeDocument(const DocumentModes& m, bool printed, const std::function<bool()>& mark);
// The process-wide money pictures, for a currency without pictures of its own.
fillin::MoneyPictures globalPictures();

// Where a document's lines are: its line table, the key by document number
// and the worker's buffer they are read into.
struct LineSource {
    const files::TableDesc* table = nullptr;
    const files::KeyDesc* key = nullptr;
    files::Record* buffer = nullptr;
};
LineSource lineSource(const DocumentSource& source, data::Context& w);

// One document per run, or the runs over several built on it; what it reads
// of its kind comes from the kind's rows.
class DocumentRun : public ReportProcedure {
public:
    // An e-mail run writes its pages where the source puts the document's PDF.
    // reversed: on the mirrored letterhead.
    DocumentRun(data::Context& ctx, const QString& procedure, const DocumentSource& source, bool reversed,
                DocumentModes modes);

protected:
    QString progressTitle() const override { return QStringLiteral("Printing ") + QLatin1String(source_.kind->label); }
    QString primaryName() const override { return QString::fromStdString(source_.kind->header().label()); }
    bool spacerAlways() const override { return false; }
    QStringList pageNumberControls() const override;
    int copies(const data::SetRep& ser) const override { return std::max(1, source_.copies(ser)); }
    std::vector<files::FileManager*> files(data::Context& w) override { return source_.files(w); }

    // Worker: the document and what it names into the buffers; false when
    // there is no such document.
    bool fetchDocument(data::Context& w, std::int32_t number);
    LineSource lines(data::Context& w) { return lineSource(source_, w); }
    // The number of the document in the buffers.
    std::int32_t documentNumber(data::Context& w) { return reports::documentNumber(source_, w); }
    // Worker: puts the document now in the buffers back when called.
    std::function<void(data::Context&)> holdDocument(data::Context& w);
    // Worker, the document in the buffers: what it prints with (captions,
    // columns, pictures, blocks, title, memo).
    virtual void prepareDocument(data::Context& w, reportkit::Report& r) = 0;
    // After the mark and the hand-off: the document's follow-ups.
    virtual void followUp(bool /*completed*/) {}

    std::vector<KeyRange> keyRanges(data::Context&) override;
    bool openView(data::Context& w, QString*) override
    {
        // Before the first row, so a run cancelled early still has its settings.
        ser_ = w.SER;
        return true;
    }
    Read readNext(data::Context& w, QString* error) override;
    void afterRecords(data::Context&, reportkit::Report& r) override
    {
        if (found_)
            r.print(u"totals");
    }
    void closeView(data::Context&) override { lines_.stop(); }
    void after(int response) override;
    QString pdfName() override { return pdfPath_; }

    // The report's opening every kind shares: its settings, whether a PDF is
    // for e-mail, and the letterhead, a PDF's without the print choice's rule
    // unless ruleInPdf. Gives the print choice.
    int beginDocument(data::Context& w, bool ruleInPdf = false);
    // The lines of document `number` from the next read on.
    void startLines(data::Context& w, std::int32_t number);
    // The column controls as the report opening left them, so that each
    // document of a batch drops only the columns of its own caption set.
    void keepColumns(reportkit::Report& r, const QStringList& names);
    void restoreColumns(reportkit::Report& r);

    const DocumentSource& source_;
    const bool reversed_;
    const DocumentModes modes_;
    // Worker: the document as read, read by after() once the pass has ended.
    bool started_ = false, found_ = false;
    DocumentLineReader lines_;
    data::SetRep ser_;
    bool makePdf_ = false;
    QString emailAddress_;
    Letterhead letterhead_;
    // Worker: the document as prepared, read by the layout's sources.
    DocumentCaptions captions_;
    DocumentPictures pics_;
    DocumentFooter footer_;
    QString memo_;
    double subtotal_ = 0; // of the printed line amounts

private:
    const QString pdfPath_;
    struct ColumnState {
        QString name;
        bool hidden = false;
        QPointF at;
    };
    std::vector<ColumnState> columnDefaults_;
};

// The kind's print or mirrored print: the one-document run `Run` of the
// source's row, with the modes its launch asks for.
template <class Run, const DocumentSource& (*Source)()>
QWidget* startDocumentRun(platform::ThreadContext& thread, const platform::Parameters& p, bool reversed)
{
    data::Context& ctx = data::dataContext(thread);
    const rules::DocumentKind& k = *Source().kind;
    return (new Run(ctx, QString::fromLatin1(reversed ? k.printReversed : k.print), reversed,
                    documentModes(ctx, p, Source())))
        ->begin();
}

} // namespace reports
