/*
 * Ties windows to help pages and serves the list and search over those pages. A window's page, or
 * the name it was started by, is kept as a dynamic property, and one event filter on the
 * application looks it up when F1 is pressed. The list and the search work from a copy of the
 * pages read at first use, while the check whether a page exists goes to the disk on each call.
 * The functions that show something pass on to the help window, which opens if need be.
 */
#include "platform/help/Help.h"

#include "platform/help/HelpWindow.h"
#include "platform/world/Install.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>

namespace help {

namespace {

const char* const PageProperty = "helpPage";
const char* const ProcedureProperty = "helpProcedure";

// A file that can't be opened reads as an empty page, so it stays in the list under its file name.
// The bytes are taken as UTF-8, whatever charset the page declares.
QString readPage(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Takes the first title element, even one broken over several lines, and turns its entities into
// plain characters: "Terms &amp; Dates" becomes "Terms & Dates". A missing or blank title falls
// back to the file name without its last suffix.
QString titleOf(const QString& html, const QString& file)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    const QString t = m.hasMatch() ? QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().simplified() : QString();
    return t.isEmpty() ? QFileInfo(file).completeBaseName() : t;
}

// The pages with their plain text, read once: they do not change while the program runs.
struct Library {
    // Entry i here and entry i of texts belong to the same page; search() relies on it.
    std::vector<Page> pages;
    std::vector<QString> texts;
};

const Library& library()
{
    // Built by the first caller, which waits while each page is read and converted.
    static Library lib = [] {
        Library l;
        QDir dir(folder());
        const QStringList files = dir.entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
        // Page and text are sorted as pairs, so the two vectors filled from them stay in step.
        std::vector<std::pair<Page, QString>> all;
        for (const QString& file : files) {
            const QString html = readPage(dir.filePath(file));
            all.push_back({Page{file, titleOf(html, file)}, QTextDocumentFragment::fromHtml(html).toPlainText()});
        }
        // Pages with equal titles keep the file name order that entryList gave them.
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return QString::localeAwareCompare(a.first.title, b.first.title) < 0;
        });
        for (auto& [page, text] : all) {
            l.pages.push_back(page);
            l.texts.push_back(text);
        }
        return l;
    }();
    return lib;
}

class F1Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    // Qt offers a key press first as ShortcutOverride, and as KeyPress once that is accepted. The
    // first pass only claims the key, the second opens the page, so one press opens it once.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Every event of the application comes through here. Both types let through are
        // QKeyEvents, which the cast below needs.
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // F1 with Shift, Ctrl or Alt is left alone. The widget test must come before the cast to
        // QWidget, since the filter also sees other objects.
        if (k->key() != Qt::Key_F1 || k->modifiers() != Qt::NoModifier || !o->isWidgetType())
            return false;
        const QString page = pageFor(static_cast<QWidget*>(o));
        if (page.isEmpty())
            return false; // the frame's own F1: Contents
        if (e->type() == QEvent::ShortcutOverride) {
            // Claimed here, so the key reaches the window and no shortcut takes it.
            e->accept();
            return true;
        }
        showTopic(page);
        return true;
    }
};

} // namespace

QString folder()
{
    return platform::companionFolder(QStringLiteral("help"));
}

// Keeps only the last part of the name: "sub/terms.htm" gives terms.htm directly in the help
// folder.
QString pagePath(const QString& page)
{
    return QDir(folder()).filePath(QFileInfo(page.trimmed()).fileName());
}

// A blank name is turned away first, because pagePath() would then give the folder itself.
bool pageExists(const QString& page)
{
    return !QFileInfo(page.trimmed()).fileName().isEmpty() && QFileInfo(pagePath(page)).isFile();
}

// Lower case comes before the filter, which would otherwise drop the capitals. A name with nothing
// left, such as "::", gives a blank page.
QString pageOfProcedure(const QString& procedure)
{
    QString name = procedure.toLower();
    name.remove(QRegularExpression(QStringLiteral("[^a-z0-9_]")));
    return name.isEmpty() ? QString() : QStringLiteral("idh_%1.htm").arg(name);
}

void setPage(QObject* window, const QString& page)
{
    window->setProperty(PageProperty, page.trimmed());
    watchF1();
}

void setProcedure(QObject* window, const QString& procedure)
{
    window->setProperty(ProcedureProperty, procedure);
    watchF1();
}

// At each level a page set directly wins over the procedure name. The walk goes on through a
// dialog to its parent window, so a dialog without a page gets its parent's.
QString pageFor(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        const QString page = w->property(PageProperty).toString();
        if (!page.isEmpty())
            return page;
        const QString procedure = w->property(ProcedureProperty).toString();
        if (!procedure.isEmpty())
            return pageOfProcedure(procedure);
    }
    return {};
}

void watchF1()
{
    static QObject* watcher = nullptr;
    // A call made before the application object exists changes nothing, so a later one can still
    // install the filter.
    if (watcher || !qApp)
        return;
    watcher = new F1Watcher(qApp);
    qApp->installEventFilter(watcher);
}

bool showTopic(const QString& page)
{
    return HelpWindow::open()->showPage(page);
}

void showContents()
{
    HelpWindow::open()->showContents();
}

void showIndex()
{
    HelpWindow::open()->showIndex();
}

void showSearch(const QString& words)
{
    HelpWindow::open()->showSearch(words);
}

std::vector<Page> pages()
{
    return library().pages;
}

// Words match as parts of words, in either case and any order: "inv term" finds a page with "Terms
// of an invoice". Blank input finds nothing, and returns before the pages are read.
std::vector<Page> search(const QString& words)
{
    const QStringList wanted = words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    std::vector<Page> found;
    if (wanted.isEmpty())
        return found;
    const Library& lib = library();
    for (std::size_t i = 0; i < lib.pages.size(); ++i) {
        const QString& text = lib.texts[i];
        const bool all = std::all_of(wanted.begin(), wanted.end(),
                                     [&](const QString& w) { return text.contains(w, Qt::CaseInsensitive); });
        if (all)
            found.push_back(lib.pages[i]);
    }
    return found;
}

} // namespace help
