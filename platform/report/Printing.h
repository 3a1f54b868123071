#pragma once

#include "platform/report/Page.h"

#include <QString>
#include <QStringList>

#include <memory>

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

} // namespace reportkit
