#include "frame/About.h"
#include "frame/MainFrame.h"
#include "platform/runtime/MdiHost.h"
#include "reports/framework/ReportsLibrary.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QPointer>
#include <QTest>

namespace {

using testing_support::settle;

// The file dialog an import asks for before it lays itself out, answered
// with the file (any other dialog is cancelled); true when it was an import's.
bool answerFileDialog(const QString& file)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) {
            const bool import = d->windowTitle() == QStringLiteral("Import File");
            if (import) {
                d->selectFile(file);
                static_cast<QDialog*>(d)->accept(); // QFileDialog keeps its own accept protected
            } else {
                d->reject();
            }
            settle();
            return import;
        }
    return false;
}

} // namespace

// Every window the program starts by name opens in the frame's area at least
// at its layout's minimum size, also one that asks for a file first and lays
// itself out after (the imports).
TEST(WindowSizes, everyWindowOpensAtLeastAtItsLayoutsMinimum)
{
    testing_support::TablesProgram p;
    runtime::Runtime& rt = runtime::Runtime::get();
    reports::registerProcedures(rt);
    frame::registerProcedures(rt);
    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(1280, 800);
    runtime::MdiHost host(area, &frame);
    rt.setHost(&host);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QString csv = p.tw.workPath(QStringLiteral("columns.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"one\",\"two\",\"three\"\r\n\"1\",\"2\",\"3\"\r\n");
    }

    QStringList collapsed;
    int windows = 0, laidOutLate = 0;
    for (const QString& name : rt.procedureNames()) {
        rt.start(name);
        settle();
        if (answerFileDialog(csv))
            ++laidOutLate;
        for (QMdiSubWindow* sub : area->subWindowList()) {
            QWidget* w = sub->widget();
            if (!w || !sub->isVisible())
                continue;
            ++windows;
            // No larger than the area holds.
            const QSize need = w->minimumSizeHint().boundedTo(area->viewport()->size() - (sub->size() - w->size()));
            if (need.isValid() && (w->width() < need.width() || w->height() < need.height()))
                collapsed << QStringLiteral("%1 (%2): %3x%4, needs %5x%6")
                                 .arg(name, w->objectName())
                                 .arg(w->width())
                                 .arg(w->height())
                                 .arg(need.width())
                                 .arg(need.height());
        }
        rt.closeAll();
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &frame)
                top->close();
        settle();
    }
    EXPECT_GT(windows, 20) << "the procedures started their windows";
    EXPECT_GE(laidOutLate, 7) << "the imports asked for their file first";
    EXPECT_TRUE(collapsed.isEmpty()) << collapsed.join('\n').toStdString();
    rt.setHost(nullptr);
}

// The repair window opened in the frame at its first-run size (the whole
// screen, its menu, tool and status bars taking their share) shows both rows
// of its buttons whole inside the frame's area.
TEST(WindowSizes, theRepairWindowShowsBothRowsOfButtonsAtTheFramesFirstSize)
{
    testing_support::TablesProgram p;
    runtime::Runtime& rt = runtime::Runtime::get();
    frame::MainFrame frame;
    runtime::MdiHost host(frame.mdiArea(), &frame);
    rt.setHost(&host);
    frame.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    settle();
    QWidget* repair = rt.start(QStringLiteral("Win:FileMaintenance"));
    ASSERT_TRUE(repair);
    settle();
    QWidget* area = frame.mdiArea()->viewport();
    const QRect room(QPoint(0, 0), area->size());
    for (const char* name : {"TagAll", "Build", "Freshen", "Info", "Pack", "Close", "Untag", "Fix", "Create", "Release",
                             "Help"}) {
        auto* b = repair->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        EXPECT_TRUE(b->isVisible()) << name;
        const QRect at(b->mapTo(area, QPoint(0, 0)), b->size());
        EXPECT_TRUE(room.contains(at)) << name << " at " << at.y() << ".." << at.bottom() << " in an area "
                                       << room.height() << " high";
        EXPECT_TRUE(repair->rect().contains(QRect(b->mapTo(repair, QPoint(0, 0)), b->size()))) << name;
    }
    rt.closeAll();
    settle();
    rt.setHost(nullptr);
}
