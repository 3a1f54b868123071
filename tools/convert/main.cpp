// convert: brings the data files of the previous release up to date. No
// arguments; CORVANTA_HOME and CORVANTA_DATA name the folders as for the main
// program. With a display it shows each fix process's progress and the final
// message; the outcome goes to stdout (done) or stderr (what was not done).
// Exit status 0 only when every step was completed.

#include "data/convert/Conversion.h"
#include "platform/world/World.h"
#include "tools/ToolApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// Lets time pass with the window served, so it is drawn while other stations are watched.
void serve(std::chrono::milliseconds d)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < d.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (t.elapsed() < d.count())
            QThread::msleep(20);
    }
}

// Runs one fix process to its end; with a window, its progress and Cancel show.
void runFix(data::Conversion::Fix& fix, bool windowed)
{
    process::RecordProcess& p = fix.process();
    std::unique_ptr<QProgressDialog> window;
    if (windowed) {
        window = std::make_unique<QProgressDialog>();
        window->setObjectName(QStringLiteral("Progress"));
        window->setWindowTitle(p.texts().title);
        window->setLabelText(p.texts().userText + QStringLiteral("\n") +
                             process::percentText(0, p.texts().pctText).trimmed());
        window->setRange(0, 100);
        window->setMinimumDuration(0);
        window->setAutoClose(false);
        window->setAutoReset(false);
        QObject::connect(&p, &process::RecordProcess::progressed, window.get(), [&p, w = window.get()](int percent) {
            w->setValue(percent);
            w->setLabelText(p.texts().userText + QStringLiteral("\n") + p.percentText().trimmed());
        });
        QObject::connect(window.get(), &QProgressDialog::canceled, &p, &process::RecordProcess::cancel);
        window->show();
    }
    QEventLoop loop;
    QObject::connect(&p, &process::RecordProcess::finished, &loop, &QEventLoop::quit);
    p.start();
    loop.exec();
    fix.settle();
}

} // namespace

int main(int argc, char** argv)
{
    bool windowed = false;
    const std::unique_ptr<QCoreApplication> app = makeToolApplication(argc, argv, windowed);

    platform::World world(platform::World::fromEnvironment());
    data::Conversion run(world, windowed ? data::ExclusiveWork::Wait(serve) : data::ExclusiveWork::Wait{});

    if (windowed)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (run.prepare()) {
        for (auto& fix : run.fixes())
            runFix(*fix, windowed);
    }
    run.finish();
    if (windowed)
        QApplication::restoreOverrideCursor();

    QString text = run.message();
    std::fprintf(run.completed() ? stdout : stderr, "%s\n", QString(text).replace('|', '\n').toLocal8Bit().constData());
    std::fflush(stdout);
    std::fflush(stderr);
    if (windowed) {
        QMessageBox box(run.completed() ? QMessageBox::Information : QMessageBox::Warning,
                        QStringLiteral("Have a great day!..."), text.section('|', 0, 0), QMessageBox::Ok);
        if (text.contains('|'))
            box.setInformativeText(text.section('|', 1));
        box.exec();
    }
    return run.exitCode();
}
