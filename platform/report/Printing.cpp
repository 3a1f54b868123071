#include "platform/report/Printing.h"

#include "platform/report/Painter.h"

#include <QDebug>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace reportkit {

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
    std::unique_ptr<QPrinter> printer = printers.open(job.printer);
    if (!printer)
        return job.printer.trimmed().isEmpty()
                   ? QStringLiteral("No printer is installed.")
                   : QStringLiteral("The printer %1 is not available.").arg(job.printer.trimmed());
    printer->setDocName(job.title);
    printer->setCopyCount(1);
    const std::vector<int> order = printOrder(pages.size(), job.copies, job.collate);
    if (order.empty())
        return {};
    printer->setPageLayout(pageLayoutOf(pages[order[0]]));
    printer->setFullPage(true);

    QPainter painter;
    if (!painter.begin(printer.get()))
        return QStringLiteral("The printer %1 did not take the job.").arg(printer->printerName());
    PagePainter paint;
    for (size_t k = 0; k < order.size(); ++k) {
        const Page& page = pages[order[k]];
        if (k > 0) {
            if (page.pageSize != pages[order[k - 1]].pageSize || page.orientation != pages[order[k - 1]].orientation)
                printer->setPageLayout(pageLayoutOf(page));
            printer->newPage();
        }
        paint.paint(painter, page);
    }
    painter.end();
    if (printer->printerState() == QPrinter::Error)
        return QStringLiteral("The printer %1 reported an error.").arg(printer->printerName());
    return {};
}

} // namespace reportkit
