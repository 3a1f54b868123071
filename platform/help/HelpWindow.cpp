/*
 * Builds the help window and moves it between pages. Index and search hits, links within the help
 * and the Contents button end in showPage(), which loads a page or puts a message in its place.
 * The browser's own link handling is off, so follow() decides where a click leads. What is on show
 * is recorded in page_ and missing_, which showPage() sets, and which the browser's sourceChanged
 * signal updates when Back or Forward is used.
 */
#include "platform/help/HelpWindow.h"

#include "platform/help/Help.h"
#include "platform/runtime/Runtime.h"
#include "platform/shell/Shell.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace help {

namespace {

// The QPointer turns null by itself when the window is deleted, either on closing or along with
// its parent, and open() then makes a new one.
QPointer<HelpWindow>& theWindow()
{
    static QPointer<HelpWindow> w;
    return w;
}

// A window the help belongs to: a modal one in front (which would block it
// otherwise), else the frame, so the help closes with the program.
QWidget* owner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (runtime::Host* host = runtime::Runtime::get().host())
        return qobject_cast<QWidget*>(host->frame());
    // With no modal window and no host the help gets no parent and stands on its own.
    return nullptr;
}

// The file name goes in as UserRole data, where the click handler picks it up; the title is only
// for show and need not be unique. An item made with the list as its parent is added to it and
// owned by it.
void fill(QListWidget* list, const std::vector<Page>& pages)
{
    list->clear();
    for (const Page& p : pages) {
        auto* item = new QListWidgetItem(p.title, list);
        item->setData(Qt::UserRole, p.file);
        item->setToolTip(p.file);
    }
}

const QString ContentsPage = QStringLiteral("index.htm");

} // namespace

HelpWindow* HelpWindow::current()
{
    return theWindow();
}

// The owner is worked out on each call, because a modal dialog may have come up or gone since the
// last one. A help window under another parent is moved, not rebuilt, so its page and history
// survive.
HelpWindow* HelpWindow::open()
{
    QPointer<HelpWindow>& w = theWindow();
    QWidget* parent = owner();
    if (!w)
        w = new HelpWindow(parent);
    else if (w->parentWidget() != parent) {
        // Setting a new parent hides the window and can lose its place, so the geometry is put
        // back here and bringForward() shows it again.
        const QRect place = w->geometry();
        w->setParent(parent, Qt::Window);
        w->setGeometry(place);
    }
    w->bringForward();
    return w;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Closing deletes the window, which empties the pointer in theWindow().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Corvanta Help"));

    back_ = new QToolButton(this);
    back_->setObjectName(QStringLiteral("Back"));
    back_->setText(tr("< &Back"));
    forward_ = new QToolButton(this);
    forward_->setObjectName(QStringLiteral("Forward"));
    forward_->setText(tr("&Forward >"));
    auto* contents = new QToolButton(this);
    contents->setObjectName(QStringLiteral("Contents"));
    contents->setText(tr("&Contents"));
    // There is no history yet; from here on the browser's backwardAvailable and forwardAvailable
    // signals switch these buttons.
    back_->setEnabled(false);
    forward_->setEnabled(false);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("Browser"));
    // A click on a link then only emits anchorClicked, which goes to follow().
    browser_->setOpenLinks(false);
    // Files that a page names by a relative path, such as pictures, are also looked for in the
    // help folder.
    browser_->setSearchPaths({folder()});

    index_ = new QListWidget(this);
    index_->setObjectName(QStringLiteral("Index"));
    // The first help window of a run may wait here while the pages are read; later ones use the
    // stored list.
    fill(index_, pages());

    auto* searchPane = new QWidget(this);
    words_ = new QLineEdit(searchPane);
    words_->setObjectName(QStringLiteral("SearchWords"));
    words_->setPlaceholderText(tr("Words to look for"));
    auto* find = new QPushButton(tr("&Find"), searchPane);
    find->setObjectName(QStringLiteral("Find"));
    found_ = new QListWidget(searchPane);
    found_->setObjectName(QStringLiteral("Found"));
    auto* searchLayout = new QVBoxLayout(searchPane);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(words_, 1);
    searchRow->addWidget(find);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(found_, 1);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("HelpTabs"));
    tabs_->addTab(index_, tr("&Index"));
    tabs_->addTab(searchPane, tr("&Search"));

    auto* split = new QSplitter(this);
    split->addWidget(tabs_);
    split->addWidget(browser_);
    // Index 1 is the browser: it takes the extra width when the window grows, and the tabs keep
    // theirs.
    split->setStretchFactor(1, 1);
    split->setSizes({290, 610});

    auto* bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(contents);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    // Sent for the setSource() in showPage() as well as for Back and Forward. The message for a
    // missing page goes in through setHtml(), which does not send it.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        // Back and Forward move through pages that were found; the page is what is shown now.
        if (url.isLocalFile()) {
            page_ = QFileInfo(url.toLocalFile()).fileName();
            missing_ = false;
        }
    });
    connect(contents, &QToolButton::clicked, this, &HelpWindow::showContents);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
    // Serves both lists, since fill() stores the file name the same way in each.
    auto openItem = [this](QListWidgetItem* item) {
        if (item)
            showPage(item->data(Qt::UserRole).toString());
    };
    // Activation covers the keyboard, and the click signal makes a single mouse click enough where
    // the desktop asks for two.
    connect(index_, &QListWidget::itemActivated, this, openItem);
    connect(index_, &QListWidget::itemClicked, this, openItem);
    connect(found_, &QListWidget::itemActivated, this, openItem);
    connect(found_, &QListWidget::itemClicked, this, openItem);
    connect(find, &QPushButton::clicked, this, &HelpWindow::findPages);
    connect(words_, &QLineEdit::returnPressed, this, &HelpWindow::findPages);

    resize(940, 620);
}

void HelpWindow::bringForward()
{
    show();
    // Clears only the minimized bit, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

// Cuts the name down to a file name first, so page_ can be compared with the file name of a link
// in follow(). For a missing page, page_ holds the name that was asked for.
bool HelpWindow::showPage(const QString& page)
{
    const QString name = QFileInfo(page.trimmed()).fileName();
    if (pageExists(name)) {
        browser_->setSource(QUrl::fromLocalFile(pagePath(name)));
        page_ = name;
        missing_ = false;
        return true;
    }
    page_ = name;
    missing_ = true;
    // The browser's source() and history stay as they were, since setHtml() does not touch them.
    // Name and folder are escaped because they land in markup. All three values go into one arg()
    // call, so a "%2" inside a page name is not filled in as well.
    browser_->setHtml(
        tr("<h2>Help page not found</h2>"
           "<p>The help page <b>%1</b> is not installed. The program reads its help pages from the folder "
           "<b>%2</b>; the page may have been removed from there, or this window has no page yet.</p>"
           "<p><a href=\"%3\">Show the contents of the help</a></p>")
            .arg(name.isEmpty() ? tr("(no name)") : name.toHtmlEscaped(), folder().toHtmlEscaped(),
                 QUrl::fromLocalFile(pagePath(ContentsPage)).toString()));
    return false;
}

// If the contents page is missing too, showPage() puts up its message for that name.
void HelpWindow::showContents()
{
    showPage(ContentsPage);
}

void HelpWindow::showIndex()
{
    tabs_->setCurrentWidget(index_);
    index_->setFocus();
    // An empty source means no page has been loaded in this window so far; otherwise the current
    // page stays.
    if (browser_->source().isEmpty())
        showContents();
}

void HelpWindow::showSearch(const QString& words)
{
    // The search pane has no field of its own, so its tab is found through the parent of the word
    // field.
    tabs_->setCurrentIndex(tabs_->indexOf(words_->parentWidget()));
    // Blank words keep the earlier words and their hits.
    if (!words.isEmpty()) {
        words_->setText(words);
        findPages();
    }
    words_->setFocus();
    words_->selectAll();
    // A missing page asked for first also leaves the source empty; missing_ keeps its message from
    // being replaced here.
    if (browser_->source().isEmpty() && !missing_)
        showContents();
}

void HelpWindow::findPages()
{
    const std::vector<Page> hits = search(words_->text());
    fill(found_, hits);
    // Blank input just empties the list; the line about no hits appears only when there was
    // something to look for.
    if (hits.empty() && !words_->text().trimmed().isEmpty())
        new QListWidgetItem(tr("No page holds these words."), found_);
}

// Relative and file links stay in this window, cut down to a page name of the help folder. Links
// with another scheme, such as https or mailto, go to the desktop.
void HelpWindow::follow(const QUrl& url)
{
    if (url.isRelative() || url.isLocalFile()) {
        const QUrl target = url.isRelative() ? browser_->source().resolved(url) : url;
        const QString file = QFileInfo(target.toLocalFile()).fileName();
        // On index.htm a link to "#terms" resolves to index.htm with the fragment "terms", which
        // matches page_ and only scrolls. While a page is missing, page_ names something that is
        // not loaded, so the link must go through showPage().
        if (!target.fragment().isEmpty() && file == page_ && !missing_) {
            browser_->scrollToAnchor(target.fragment());
            return;
        }
        // The resolved link has no local file name when no page was loaded to resolve it against;
        // the name then comes from the link's own path.
        showPage(file.isEmpty() ? QFileInfo(url.path()).fileName() : file);
        return;
    }
    shell::desktop().openUrl(url);
}

} // namespace help
