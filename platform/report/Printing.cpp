#include "platform/report/Printing.h"

#include "platform/report/Painter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <memory>
#include <mutex>

#include <malloc.h>

namespace reportkit {

namespace {

// Qt's PDF engine takes some ten megabytes of buffers to compress each page
// and frees them once the page is written. Left to itself the allocator gives
// that room back to the system every time and takes it again at the next
// page: a system call, some thirty page faults and a flush of the other
// processors' address caches a page, a tenth of a long report's printing.
// While a writer works, blocks up to 32 MiB come from the allocator's own
// heaps and up to 64 MiB free at the top of a heap stay there; once the last
// one is done, both go back to the allocator's starting values (fixed from
// then on, no longer raised by the allocator itself), so that free room is
// not kept for whatever the program does next.
std::shared_ptr<void> keepPageBuffers()
{
#ifdef __GLIBC__
    static std::mutex m;
    static int writers = 0;
    const auto set = [](int mmapBelow, int trimAbove) {
        mallopt(M_MMAP_THRESHOLD, mmapBelow);
        mallopt(M_TRIM_THRESHOLD, trimAbove);
    };
    std::lock_guard<std::mutex> lock(m);
    if (writers++ == 0)
        set(32 * 1024 * 1024, 64 * 1024 * 1024);
    return std::shared_ptr<void>(nullptr, [set](void*) {
        std::lock_guard<std::mutex> lock(m);
        if (--writers == 0)
            set(128 * 1024, 128 * 1024);
    });
#else
    return nullptr;
#endif
}

} // namespace

QStringList SystemPrinters::names() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString SystemPrinters::defaultName() const
{
    return QPrinterInfo::defaultPrinterName();
}

std::unique_ptr<QPrinter> SystemPrinters::open(const QString& name) const
{
    const QString wanted = name.trimmed();
    QPrinterInfo info = wanted.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(wanted);
    if (info.isNull() && !wanted.isEmpty()) {
        qWarning().noquote() << "No printer named" << wanted << "- using the default printer";
        info = QPrinterInfo::defaultPrinter();
    }
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

QString print(const PageList& pages, const PrintJob& job, const Printers& printers)
{
    if (pages.empty())
        return QStringLiteral("There are no pages to print.");
    QString error;
    std::unique_ptr<PageWriter> out = PageWriter::printer(job, printers, &error);
    if (!out)
        return error;
    for (int k : printOrder(pages.size(), job.copies, job.collate))
        if (!out->add(pages[k]))
            break;
    return out->finish();
}

QString writePdf(const PageList& pages, const QString& path, const QString& title)
{
    if (pages.empty())
        return QStringLiteral("There are no pages to write to %1.").arg(path);
    std::unique_ptr<PageWriter> out = PageWriter::pdf(path, title);
    for (const Page& page : pages.pages)
        if (!out->add(page))
            break;
    return out->finish();
}

namespace {

QString tempBeside(const QFileInfo& target)
{
    return target.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                             .arg(target.fileName())
                                             .arg(QRandomGenerator::global()->generate(), 0, 36));
}

} // namespace

std::unique_ptr<PageWriter> PageWriter::pdf(const QString& path, const QString& title)
{
    std::unique_ptr<PageWriter> w(new PageWriter);
    w->target_ = QFileInfo(path).absoluteFilePath();
    w->title_ = title;
    return w;
}

std::unique_ptr<PageWriter> PageWriter::printer(const PrintJob& job, const Printers& printers, QString* error)
{
    std::unique_ptr<QPrinter> printer = printers.open(job.printer);
    if (!printer) {
        *error = job.printer.trimmed().isEmpty()
                     ? QStringLiteral("No printer is installed.")
                     : QStringLiteral("The printer %1 is not available.").arg(job.printer.trimmed());
        return nullptr;
    }
    std::unique_ptr<PageWriter> w(new PageWriter);
    printer->setDocName(job.title);
    printer->setCopyCount(1);
    // Only a PDF file can be written aside and put in place.
    if (!printer->outputFileName().isEmpty() && printer->outputFormat() == QPrinter::PdfFormat)
        w->target_ = QFileInfo(printer->outputFileName()).absoluteFilePath();
    w->title_ = job.title;
    w->printer_ = std::move(printer);
    return w;
}

PageWriter::~PageWriter()
{
    if (!done_)
        discard();
}

QString PageWriter::name() const
{
    return QDir::toNativeSeparators(target_);
}

bool PageWriter::fail(const QString& why)
{
    if (error_.isEmpty())
        error_ = printer_ ? why : QStringLiteral("The PDF file %1 could not be written: %2").arg(name(), why);
    return false;
}

bool PageWriter::start(const Page& first)
{
    if (!target_.isEmpty()) {
        const QFileInfo target(target_);
        QDir dir = target.absoluteDir();
        if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
            error_ = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(dir.path()));
            return false;
        }
        temp_ = tempBeside(target);
    }
    buffersKept_ = keepPageBuffers();
    if (printer_) {
        if (!temp_.isEmpty())
            printer_->setOutputFileName(temp_);
        printer_->setPageLayout(pageLayoutOf(first));
        printer_->setFullPage(true);
        device_ = printer_.get();
        if (!painter_.begin(device_))
            return fail(QStringLiteral("The printer %1 did not take the job.").arg(printer_->printerName()));
        return true;
    }
    file_ = std::make_unique<QFile>(temp_);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file_->errorString());
    pdf_ = std::make_unique<QPdfWriter>(file_.get());
    pdf_->setResolution(1200);
    pdf_->setTitle(title_);
    pdf_->setCreator(QStringLiteral("Corvanta"));
    pdf_->setPageLayout(pageLayoutOf(first));
    device_ = pdf_.get();
    if (!painter_.begin(device_))
        return fail(QStringLiteral("the PDF writer did not start"));
    return true;
}

bool PageWriter::add(const Page& page)
{
    if (done_ || ended_ || !error_.isEmpty())
        return false;
    if (pages_ == 0) {
        if (!start(page))
            return false;
    } else {
        if (page.pageSize != lastSize_ || page.orientation != lastOrientation_)
            device_->setPageLayout(pageLayoutOf(page));
        device_->newPage();
    }
    lastSize_ = page.pageSize;
    lastOrientation_ = page.orientation;
    paint_.paint(painter_, page);
    ++pages_;
    return true;
}

QString PageWriter::end()
{
    if (ended_ || done_)
        return error_;
    ended_ = true;
    if (painter_.isActive()) {
        const bool ended = painter_.end();
        if (printer_) {
            if (!ended || printer_->printerState() == QPrinter::Error)
                fail(QStringLiteral("The printer %1 reported an error.").arg(printer_->printerName()));
        } else if (!ended) {
            fail(QStringLiteral("the PDF writer did not finish"));
        } else if (!file_->flush() || file_->error() != QFileDevice::NoError) {
            fail(file_->errorString());
        }
    }
    // The devices hold the fonts of this thread: they go with it.
    printer_.reset();
    pdf_.reset();
    file_.reset();
    buffersKept_.reset();
    return error_;
}

QString PageWriter::finish()
{
    if (done_)
        return error_;
    if (pages_ == 0 && error_.isEmpty()) {
        discard();
        return target_.isEmpty() ? QStringLiteral("There are no pages to print.")
                                 : QStringLiteral("There are no pages to write to %1.").arg(target_);
    }
    end();
    if (!error_.isEmpty()) {
        discard();
        return error_;
    }
    done_ = true;
    if (!target_.isEmpty())
        error_ = putInPlace();
    return error_;
}

// A PDF begins with its header and ends with its trailer; checked, then renamed.
QString PageWriter::putInPlace()
{
    auto failed = [this](const QString& why) {
        QFile::remove(temp_);
        return QStringLiteral("The PDF file %1 could not be written: %2").arg(name(), why);
    };
    {
        QFile check(temp_);
        if (!check.open(QIODevice::ReadOnly))
            return failed(check.errorString());
        const qint64 size = check.size();
        const QByteArray head = check.read(5);
        check.seek(std::max<qint64>(0, size - 64));
        const QByteArray tail = check.readAll();
        if (head != "%PDF-" || !tail.contains("%%EOF"))
            return failed(QStringLiteral("the file written is incomplete"));
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp_).toStdString(), QFile::encodeName(target_).toStdString(), ec);
    if (ec)
        return failed(QString::fromStdString(ec.message()));
    return {};
}

void PageWriter::discard()
{
    if (done_)
        return;
    done_ = true;
    if (painter_.isActive()) {
        // A spooling printer sends what it has at the end unless told otherwise.
        if (printer_ && target_.isEmpty())
            printer_->abort();
        painter_.end();
    }
    printer_.reset();
    pdf_.reset();
    file_.reset();
    buffersKept_.reset();
    if (!temp_.isEmpty())
        QFile::remove(temp_);
}

} // namespace reportkit
