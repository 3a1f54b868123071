/*
 * Writes laid-out pages as text, one line for each page, band and item, and compares that text
 * with a stored golden trace. expectGolden drives the rest: it has the layout checked, builds the
 * trace, then either rewrites the golden file or reads it and reports a line diff on a mismatch.
 * Coordinates, sizes and font points go through one rounding helper, so tiny shifts in layout
 * arithmetic do not show up as differences. Failures are raised through GoogleTest, so these
 * checks belong inside a running test.
 */
#include "tests/support/ReportTrace.h"

#include "platform/report/LayoutCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <vector>

namespace testing_support {

namespace {

QString num(double v)
{
    // Rounds to a tenth: 12.04 gives "12" and 12.26 gives "12.3". The default number format drops
    // trailing zeros and keeps six significant digits, so from 100000 up the tenth is lost.
    return QString::number(std::round(v * 10) / 10);
}

QString at(const QRectF& r)
{
    return num(r.left()) + QLatin1Char(',') + num(r.top());
}

QString size(const QRectF& r)
{
    return num(r.width()) + QLatin1Char('x') + num(r.height());
}

QString fontText(const reportkit::Font& f)
{
    QString s = f.family + QLatin1Char(' ') + num(f.points);
    // The style letters keep the fixed order b, i, u, so a bold underlined font of 9 points ends
    // in "9bu".
    if (f.bold())
        s += QLatin1Char('b');
    if (f.italic)
        s += QLatin1Char('i');
    if (f.underline)
        s += QLatin1Char('u');
    return s;
}

QString itemLine(const reportkit::Item& i)
{
    using K = reportkit::Item::Kind;
    const QString name = i.control.isEmpty() ? QStringLiteral("-") : i.control;
    switch (i.kind) {
    case K::Text: {
        // One arg call takes all four strings, so a "%1" inside the printed text stays as it is
        // instead of being filled in.
        QString s = QStringLiteral("text %1 %2 \"%3\" %4").arg(name, at(i.rect), i.text, fontText(i.font));
        if (i.align & Qt::AlignRight)
            s += QStringLiteral(" R");
        else if (i.align & Qt::AlignHCenter)
            s += QStringLiteral(" C");
        // For right-aligned and centred text the width decides where the letters fall, so it
        // belongs in the trace; for other text it is left out and may change unnoticed.
        if (i.rect.width() > 0 && (i.align & (Qt::AlignRight | Qt::AlignHCenter)))
            s += QStringLiteral(" w") + num(i.rect.width());
        return s;
    }
    case K::Line: return QStringLiteral("line %1 %2 %3").arg(name, at(i.rect), size(i.rect));
    case K::Box: return QStringLiteral("box %1 %2 %3").arg(name, at(i.rect), size(i.rect));
    // Only the file name is kept, so the trace does not depend on the folder the picture lies in.
    case K::Image: return QStringLiteral("image %1 %2 %3 %4").arg(name, at(i.rect), size(i.rect), QFileInfo(i.text).fileName());
    case K::Bars: return QStringLiteral("bars %1 %2 %3 %4").arg(name, at(i.rect), size(i.rect)).arg(i.bars.size());
    }
    return {};
}

QString goldenPath(const QString& name)
{
    return QStringLiteral(CORVANTA_SOURCE_DIR "/tests/golden/") + name + QStringLiteral(".trace");
}

} // namespace

QString displayTrace(const reportkit::PageList& pages)
{
    QString out;
    for (int n = 0; n < pages.size(); ++n) {
        const reportkit::Page& p = pages[n];
        // The first figure is the position in the whole list, counted from 1; group and number
        // come from the page itself and may differ from it.
        out += QStringLiteral("page %1 (group %2, number %3) %4 %5 %6\n")
                   .arg(n + 1)
                   .arg(p.group)
                   .arg(p.number)
                   .arg(p.pageSize.key(),
                        p.orientation == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                : QStringLiteral("portrait"),
                        size(QRectF(QPointF(), p.size)));
        for (const reportkit::Placement& b : p.bands) {
            out += QStringLiteral("  band %1 @%2 %3\n")
                       .arg(b.band.isEmpty() ? QStringLiteral("(spacer)") : b.band, at(b.rect), size(b.rect));
            // Items lie in one list per page and a band owns a run of them: firstItem 4 with
            // itemCount 3 prints items 4, 5 and 6.
            for (int i = b.firstItem; i < b.firstItem + b.itemCount; ++i)
                out += QStringLiteral("    ") + itemLine(p.items[size_t(i)]) + QLatin1Char('\n');
        }
    }
    return out;
}

QString lineDiff(const QString& expected, const QString& actual)
{
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    const size_t n = size_t(a.size()), m = size_t(b.size());
    // Longest common subsequence, then the walk that prints the rest.
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    // Filled from the end, because each cell needs the ones below and to the right. lcs[i][k] is
    // the number of lines the rest of a from i and the rest of b from k have in common; the extra
    // row and column of zeros stand for an exhausted text.
    for (size_t i = n; i-- > 0;)
        for (size_t k = m; k-- > 0;)
            lcs[i][k] = a[qsizetype(i)] == b[qsizetype(k)] ? lcs[i + 1][k + 1] + 1
                                                           : std::max(lcs[i + 1][k], lcs[i][k + 1]);
    QString out;
    size_t i = 0, k = 0;
    // On a tie the new line goes first: A, B, C against A, X, C prints "2 + X", then "2 - B". Plus
    // lines carry their number in the actual text, minus lines theirs in the expected one. Testing
    // i == n first keeps the lookup at i + 1 inside the table.
    while (i < n || k < m) {
        if (i < n && k < m && a[qsizetype(i)] == b[qsizetype(k)]) {
            ++i;
            ++k;
        } else if (k < m && (i == n || lcs[i][k + 1] >= lcs[i + 1][k])) {
            out += QStringLiteral("%1 + %2\n").arg(k + 1, 5).arg(b[qsizetype(k)]);
            ++k;
        } else {
            out += QStringLiteral("%1 - %2\n").arg(i + 1, 5).arg(a[qsizetype(i)]);
            ++i;
        }
    }
    return out;
}

void expectGolden(const QString& name, const reportkit::PageList& pages)
{
    // A page a customer would see with text on text, on a rule, under bars or a picture fails, whatever its trace.
    expectCleanLayout(pages, name);
    const QString actual = displayTrace(pages);
    const QString path = goldenPath(name);
    if (qEnvironmentVariable("CORVANTA_GOLDEN") == QLatin1String("update")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A fatal assertion leaves only this function; the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(actual.toUtf8());
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "No golden trace " << path.toStdString()
                      << "; run with CORVANTA_GOLDEN=update to write it, then review it.";
        return;
    }
    const QString expected = QString::fromUtf8(f.readAll());
    // Neither open uses text mode, so line ends count too: a golden file stored with CRLF differs
    // on its lines.
    if (expected != actual)
        ADD_FAILURE() << "The display list differs from " << path.toStdString()
                      << " (- golden, + now; CORVANTA_GOLDEN=update rewrites it):\n"
                      << lineDiff(expected, actual).toStdString();
}

void expectCleanLayout(const reportkit::PageList& pages, const QString& what)
{
    // The faults are reported as one non-fatal failure, so expectGolden still goes on to compare
    // or rewrite the trace.
    const QStringList faults = reportkit::layoutFaults(pages);
    if (!faults.isEmpty())
        ADD_FAILURE() << "Layout faults" << (what.isEmpty() ? "" : " of ") << what.toStdString() << ":\n  "
                      << faults.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace testing_support
