#pragma once

#include <QWidget>

class QEventLoop;
class QLabel;
class QPushButton;

// The notice the first run shows while it makes the data files. It has no
// buttons and runs no event loop: it is drawn once and stays up, unanswerable,
// until the work is done. Only a failure turns it into a message to confirm.
class WaitWindow : public QWidget {
public:
    WaitWindow();

    // Shows the window and draws it at once.
    void showNow();
    // Puts the failure in place of the notice and waits until it is confirmed.
    void showFailure(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* text_;
    QPushButton* ok_;
    QEventLoop* waiting_ = nullptr;
};
