#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace process {
class RecordProcess;
}

namespace window {

// "Progress...": the thermometer, the line naming the work, the percentage
// line and Cancel. Esc asks to cancel as the button does. Every long run shows
// one: reports, record processes, imports and exports.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;

    void showPercent(int percent, const QString& pctText);
    QProgressBar* thermometer() const { return thermometer_; }
    QLabel* userString() const { return userString_; }
    QLabel* pctText() const { return pctText_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Shows a record process: its texts, its share as it moves, its end text;
    // Cancel cancels it. The process stays the caller's.
    void follow(process::RecordProcess* p);

    // Runs first when the window goes: an owner that is a child of the window
    // stops its own work while it is whole.
    std::function<void()> beforeDestroy;

signals:
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QProgressBar* thermometer_;
    QLabel* userString_;
    QLabel* pctText_;
    QPushButton* cancel_;
};

} // namespace window
