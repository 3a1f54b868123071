#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QObject;
class QWidget;

namespace help {

// The help pages sit in the "help" folder beside the program.
QString folder();
// The file a page is read from; a page name never leads out of the folder.
QString pagePath(const QString& page);
bool pageExists(const QString& page);

// The page of a window started by name when it names none of its own:
// "Win:InvoiceTerm" reads "idh_wininvoiceterm.htm".
QString pageOfProcedure(const QString& procedure);
// Gives a window its page (blank: none of its own) and lets F1 open it.
void setPage(QObject* window, const QString& page);
// Marks a window started by name, so F1 finds its page by that name.
void setProcedure(QObject* window, const QString& procedure);
// The page F1 opens for a widget: that of the nearest window around it that
// has one; blank when none has.
QString pageFor(const QWidget* w);
// F1 on a window that has a page opens it, in place of the frame's Contents.
void watchF1();

// The help window on a page (a missing page says so there), on its first page,
// on its list of pages, or on its search. True when the page was found.
bool showTopic(const QString& page);
void showContents();
void showIndex();
void showSearch(const QString& words = {});

struct Page {
    QString file;
    QString title;
};
// Every page of the folder, by title.
std::vector<Page> pages();
// The pages whose text holds every word, by title.
std::vector<Page> search(const QString& words);

} // namespace help
