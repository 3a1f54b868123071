/*
 * Shows a notice while blocking work runs, and can later turn the same window into an error
 * message that waits for an answer. showNow paints without a running event loop; showFailure runs
 * a loop of its own, which closeEvent ends through waiting_.
 */
#include "tools/open/WaitWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

WaitWindow::WaitWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), text_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Corvanta..."));
    setObjectName(QStringLiteral("WaitWindow"));
    QFont font(QStringLiteral("Arial"), 9);
    font.setBold(true);
    text_->setFont(font);
    text_->setText(QStringLiteral("Please wait!    The program is creating the\n"
                                  "database files needed to run this program."));
    text_->setAlignment(Qt::AlignCenter);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ok_->hide();
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(text_);
    layout->addWidget(ok_, 0, Qt::AlignCenter);
}

void WaitWindow::showNow()
{
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    // No event loop runs while the files are made: let the window map and paint now.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void WaitWindow::showFailure(const QString& text)
{
    text_->setText(text);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Changing a window flag hides a visible window, so show must follow.
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    ok_->show();
    ok_->setDefault(true);
    adjustSize();
    show();
    ok_->setFocus();
    QEventLoop loop;
    waiting_ = &loop;
    loop.exec();
    // The loop lives on this stack frame, so the pointer is cleared before it goes.
    waiting_ = nullptr;
}

void WaitWindow::closeEvent(QCloseEvent* event)
{
    if (waiting_)
        waiting_->quit();
    QWidget::closeEvent(event);
}
