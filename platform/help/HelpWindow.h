#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QUrl;

namespace help {

// The program's one help window: the pages in a browser with Back and
// Forward, the list of every page by title, and a search over their text.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The window, made on first use and brought forward after.
    static HelpWindow* open();
    // The window when it is open; null otherwise.
    static HelpWindow* current();

    // False when the page is not installed; the window then says so.
    bool showPage(const QString& page);
    void showContents();
    void showIndex();
    void showSearch(const QString& words = {});

    QTextBrowser* browser() const { return browser_; }
    // The page shown (its file name), or the one asked for when it is missing.
    QString page() const { return page_; }
    bool pageMissing() const { return missing_; }

private:
    explicit HelpWindow(QWidget* parent = nullptr);
    void follow(const QUrl& url);
    void findPages();
    void bringForward();

    QTextBrowser* browser_;
    QTabWidget* tabs_;
    QListWidget* index_;
    QLineEdit* words_;
    QListWidget* found_;
    QToolButton* back_;
    QToolButton* forward_;
    QString page_;
    bool missing_ = false;
};

} // namespace help
