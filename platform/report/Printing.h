#pragma once

#include "platform/report/Page.h"
#include "platform/report/Painter.h"

#include <QPageSize>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace reportkit {

// The printers of the system, by name; tests put in their own.
class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList names() const = 0;
    virtual QString defaultName() const = 0;
    // The printer of that name (blank: the default), ready to print on; an
    // unknown name gets the default printer; null when there is no printer.
    virtual std::unique_ptr<QPrinter> open(const QString& name) const = 0;
};

class SystemPrinters final : public Printers {
public:
    QStringList names() const override;
    QString defaultName() const override;
    std::unique_ptr<QPrinter> open(const QString& name) const override;
};

struct PrintJob {
    QString printer;  // blank: the default printer
    int copies = 1;
    bool collate = true;
    QString title;    // the job's name in the printer's queue
};

// Sends the pages to the printer, making the copies itself in the order the
// job asks for, so every driver prints them alike. Empty on success, else why not.
QString print(const PageList& pages, const PrintJob& job, const Printers& printers);

// Paints pages one by one onto a PDF file or a printer, so a long run can
// hand each page over as soon as it is made instead of keeping them all.
// A file (a PDF, or a printer that prints into a file) is written under a
// temporary name beside it and put in place only by finish(), so what is
// discarded leaves no trace; a spooling printer can take nothing back.
// One thread at a time; a writer not finished is discarded as it goes.
class PageWriter {
public:
    static std::unique_ptr<PageWriter> pdf(const QString& path, const QString& title = {});
    // Null, with *error saying why, when the printer is not there.
    static std::unique_ptr<PageWriter> printer(const PrintJob& job, const Printers& printers, QString* error);
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    // False for a spooling printer: what it is given gets printed.
    bool withdrawable() const { return !target_.isEmpty(); }
    // False once the writer has failed or ended; the pages after are dropped.
    bool add(const Page& page);
    int pageCount() const { return pages_; }
    // Ends the painting, on the thread that painted (Qt's fonts are per
    // thread); the file stays under its temporary name. Empty or why not.
    QString end();
    // Ends the output and puts the file in place; empty on success, else why
    // not (the file is then left as it was).
    QString finish();
    void discard();

private:
    PageWriter() = default;
    bool start(const Page& first);
    bool fail(const QString& why);
    QString putInPlace();
    QString name() const;

    QString target_;  // the file finish() writes; empty for a spooling printer
    QString temp_;
    QString title_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPrinter> printer_;
    QPagedPaintDevice* device_ = nullptr;
    QPainter painter_;
    PagePainter paint_;
    QPageSize lastSize_;
    QPageLayout::Orientation lastOrientation_ = QPageLayout::Portrait;
    int pages_ = 0;
    QString error_;
    bool ended_ = false;
    bool done_ = false;
    std::shared_ptr<void> buffersKept_;  // while it writes
};

} // namespace reportkit
