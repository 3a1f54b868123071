#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/documents/DocumentPreparation.h"
#include "shared/rules/DocumentKind.h"

#include <QPointF>
#include <QStringList>

#include <functional>
#include <vector>

// What every one-document run shares, whatever the document: the modes read
// once as it starts, the document fetched before its first line, the lines in
// key order, the closing totals, and after the output the printed mark, the
// launch globals, the e-mail hand-off of a written PDF and the follow-ups.
namespace runtime {
class Runtime;
}

namespace reports {

// What a run reads of one kind of document beyond its row in the rules: the
// hooks that need the worker's buffers or the report layer's types.
struct DocumentSource {
    const rules::DocumentKind* kind = nullptr;
    // The launch parameter naming the document ("InvoiceNo"), and the global
    // of that name read without it.
    const char* numberParameter = nullptr;
    int (*numberGlobal)() = nullptr;
    // The worker's header file (its buffer the header) and line buffer.
    files::FileManager& (*file)(data::Context&) = nullptr;
    files::Record& (*lineBuffer)(data::Context&) = nullptr;
    // The key the lines print in (by document, then item).
    files::KeyRef lineOrder;
    // Worker, the header fetched: what the document names (its customer or
    // vendor) into the buffers, blank when it is gone.
    void (*fetchParty)(data::Context&) = nullptr;
    // A copy of the party's buffer, put back when called.
    std::function<void(data::Context&)> (*holdParty)(const data::Context&) = nullptr;
    // The global the e-mail window reads the document's address from.
    void (*keepEmailAddress)(const QString&) = nullptr;
    QString (*pdfPath)(const platform::World&, int number) = nullptr;
    // The tagged PDF process: its text, the tagged e-mail window with the
    // parameter listing the numbers written, and the note when none was.
    const char* taggedUserText = nullptr;
    const char* taggedEmail = nullptr;
    const char* taggedListParameter = nullptr;
    const char* nothingWritten = nullptr;
    // The runs of the kind, started by their registered names.
    QWidget* (*startDocument)(platform::ThreadContext&, const platform::Parameters&, bool reversed) = nullptr;
    QWidget* (*startTagged)(platform::ThreadContext&, bool reversed) = nullptr;
    QWidget* (*startReceipt)(platform::ThreadContext&, const platform::Parameters&) = nullptr;
    // The copies SetRep asks for of one document of the kind.
    int (*copies)(const data::SetRep&) = nullptr;
};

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
// The number of the document in the header buffer.
std::int32_t documentNumber(const DocumentSource& source, const files::Record& header);
// Worker: the saved document into the header buffer; false when there is no
// such document (a number reserved by a form that has not saved it is none).
bool fetchHeader(const DocumentSource& source, data::Context& w, std::int32_t number);
// Marks the document "P"; false when it is gone or the update failed (the
// file manager says why).
bool markPrinted(const DocumentSource& source, data::Context& c, std::int32_t number);
// The close every one-document run shares: a run whose pages were printed
// marks its document (never a blank form), the launch globals are cleared and
// a blank form gives the starter's print choice back.
void closeDocument(const DocumentModes& m, bool printed, const std::function<bool()>& mark);
// The process-wide money pictures, for a currency without pictures of its own.
fillin::MoneyPictures globalPictures();
// The kind's print, reversed print, tagged runs, tagged PDF process and
// receipt under the row's names.
void registerDocumentKind(runtime::Runtime& rt, const DocumentSource& source);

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
    DocumentRun(data::Context& ctx, const QString& procedure, const DocumentSource& source, DocumentModes modes);

protected:
    QString primaryName() const override { return QString::fromStdString(source_.kind->header().label()); }
    bool spacerAlways() const override { return false; }
    QStringList pageNumberControls() const override;
    int copies(const data::SetRep& ser) const override { return std::max(1, source_.copies(ser)); }

    // Worker: the document and what it names into the buffers; false when
    // there is no such document.
    bool fetchDocument(data::Context& w, std::int32_t number);
    LineSource lines(data::Context& w) { return lineSource(source_, w); }
    // The number of the document in the buffers.
    std::int32_t documentNumber(data::Context& w) { return reports::documentNumber(source_, source_.file(w).buffer()); }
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

    // The lines of document `number` from the next read on.
    void startLines(data::Context& w, std::int32_t number);
    // The column controls as the report opening left them, so that each
    // document of a batch drops only the columns of its own caption set.
    void keepColumns(reportkit::Report& r, const QStringList& names);
    void restoreColumns(reportkit::Report& r);

    const DocumentSource& source_;
    const DocumentModes modes_;
    // Worker: the document as read, read by after() once the pass has ended.
    bool started_ = false, found_ = false;
    DocumentLineReader lines_;
    data::SetRep ser_;
    bool makePdf_ = false;
    QString emailAddress_;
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

} // namespace reports
