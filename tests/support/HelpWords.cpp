/*
 * Finds the button and tab labels of a window that its help page does not mention. namesShown
 * gathers the labels, helpWords strips a page to plain text, and unnamed looks for the one in the
 * other, ignoring case.
 */
#include "tests/support/HelpWords.h"

#include "platform/help/Help.h"

#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocumentFragment>

#include <algorithm>

namespace testing_support {

namespace {
const QString Standard = QStringLiteral("idh_standard.htm");

QString cleaned(QString t)
{
    // A doubled ampersand stands for a real one, a single one marks the shortcut key: the pair is
    // parked as character 1 while the single ones go. With the dots cut below, "&Find..." becomes
    // "Find".
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QChar('&')).replace(QChar(1), QChar('&'));
    t = t.simplified();
    while (t.endsWith(QChar('.')) || t.endsWith(QChar(':')))
        t.chop(1);
    return t;
}
} // namespace

QString helpWords(const QString& page)
{
    QFile f(help::pagePath(page));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(f.readAll());
    QString words = QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
    // The comparison with Standard stops the recursion, as that page may hold its own name.
    if (page != Standard && html.contains(Standard))
        words += QLatin1Char('\n') + helpWords(Standard);
    return words;
}

QStringList namesShown(QWidget* w, bool tabs)
{
    QStringList texts;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisibleTo(w))
            texts << b->text();
    if (tabs)
        for (QTabBar* bar : w->findChildren<QTabBar*>())
            if (bar->isVisibleTo(w))
                for (int i = 0; i < bar->count(); ++i)
                    texts << bar->tabText(i);
    QStringList out;
    for (const QString& text : texts) {
        const QString t = cleaned(text);
        // A label without a letter, such as ">>", is dropped. Duplicates are judged after
        // cleaning, so "&OK" and "OK" count once.
        if (std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); }) && !out.contains(t))
            out << t;
    }
    return out;
}

QStringList unnamed(const QString& page, const QStringList& names)
{
    const QString words = helpWords(page);
    QStringList out;
    for (const QString& n : names)
        if (!words.contains(cleaned(n), Qt::CaseInsensitive))
            out << cleaned(n);
    return out;
}

} // namespace testing_support
