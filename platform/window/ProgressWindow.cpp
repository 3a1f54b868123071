/*
 * Shows the progress of a long run and passes on requests to stop it. The run drives the display
 * through showPercent, either called directly or through the signals that follow connects, while
 * the Cancel button and Esc both end in cancelRequested. The window only asks: it neither stops
 * the work nor closes itself, so whoever listens to that signal decides what happens.
 */
#include "platform/window/ProgressWindow.h"

#include "platform/help/Help.h"
#include "platform/process/RecordProcess.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace window {

ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Progress..."));
    // A report's progress and its preview share one page; a process names its own.
    help::setPage(this, QStringLiteral("idh_preview.htm"));
    // 142 by 59 dialog units, the controls at their places.
    setFixedSize(284, 118);
    userString_ = new QLabel(this);
    userString_->setObjectName(QStringLiteral("Progress:UserString"));
    userString_->setGeometry(0, 6, 282, 20);
    userString_->setAlignment(Qt::AlignCenter);
    thermometer_ = new QProgressBar(this);
    thermometer_->setObjectName(QStringLiteral("Progress:Thermometer"));
    thermometer_->setGeometry(12, 34, 262, 16);
    thermometer_->setRange(0, 100);
    thermometer_->setValue(0);
    thermometer_->setTextVisible(false);
    pctText_ = new QLabel(this);
    pctText_->setObjectName(QStringLiteral("Progress:PctText"));
    pctText_->setGeometry(0, 60, 282, 20);
    pctText_->setAlignment(Qt::AlignCenter);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Progress:Cancel"));
    cancel_->setGeometry(92, 80, 98, 32);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::cancelRequested);
}

ProgressWindow::~ProgressWindow()
{
    // Runs in the destructor's body because QWidget's own destructor deletes the child widgets and
    // objects afterwards; here they still exist.
    if (beforeDestroy)
        beforeDestroy();
}

void ProgressWindow::showPercent(int percent, const QString& pctText)
{
    // The bar's value doubles as the last percentage shown, so a repeated one costs nothing. The
    // bar starts at 0, so a first call with 0 leaves the text as it was.
    if (thermometer_->value() == percent)
        return;
    // The thermometer and the line redraw themselves; a redraw of the whole
    // window on top cost three times theirs, at every percent of every run.
    thermometer_->setValue(percent);
    pctText_->setText(process::percentText(percent, pctText));
}

// The process must not be null: its texts are read at once.
void ProgressWindow::follow(process::RecordProcess* p)
{
    const process::Texts& t = p->texts();
    if (!t.title.isEmpty())
        setWindowTitle(t.title);
    userString_->setText(t.userText);
    pctText_->setText(process::percentText(0, t.pctText).trimmed());
    QPointer<process::RecordProcess> guarded(p);
    connect(p, &process::RecordProcess::progressed, this,
            [this, guarded](int percent) {
                if (guarded)
                    showPercent(percent, guarded->texts().pctText);
            });
    connect(p, &process::RecordProcess::finished, this, [this, guarded](bool completed) {
        // A run that did not complete keeps its last percentage line instead of the end text.
        if (completed && guarded)
            pctText_->setText(guarded->texts().doneText);
    });
    connect(this, &ProgressWindow::cancelRequested, p, &process::RecordProcess::cancel);
}

void ProgressWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted and not handed to QWidget, so Esc does not travel on to a parent widget.
        event->accept();
        emit cancelRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace window
