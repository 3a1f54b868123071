#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace files {
class View;
struct Record;
}

namespace process {

// The whole percentage in three characters, then the text: "  7% Completed".
QString percentText(int percent, const QString& pctText);

// The texts a process shows while it runs.
struct Texts {
    QString title;                                     // the window's caption
    QString userText;                                  // the line naming the work
    QString pctText = QStringLiteral("% Completed");   // behind the percentage
    QString doneText = QStringLiteral("Process Completed");
};

// The loop of every record process (imports, exports, closings, conversions):
// it takes items in batches on a timer, each batch working for a slice of time
// so that the window stays live and its Cancel is heard between batches. A
// batch may be framed (a transaction per batch); what an item is comes from
// the caller. No widget here: a window shows the signals.
class RecordProcess : public QObject {
    Q_OBJECT
public:
    enum class Step { More, Done, Stop };

    explicit RecordProcess(Texts texts, QObject* parent = nullptr);
    ~RecordProcess() override;

    const Texts& texts() const { return texts_; }

    // One item: More goes on, Done ends completed, Stop ends cancelled.
    std::function<Step()> item;
    // The share done, 0 to 100, asked after every item.
    std::function<int()> share;
    // Around each batch; a false begin or end stops the process cancelled.
    std::function<bool()> beginBatch;
    std::function<bool()> endBatch;

    // How long one batch may work (ms) and how long the window is served between two.
    void setSlice(int workMs, int pauseMs);
    // At most this many items in a batch (0: as many as the slice allows).
    void setBatchLimit(int items) { limit_ = items; }

    void start();
    // Runs every batch here and now, without the timer, framed and sliced as
    // start() frames them (a run without a window); true when it completed.
    bool runHere();
    // Ends after the item in hand; the end batch still runs.
    void cancel();
    bool running() const { return running_; }
    bool completed() const { return completed_; }
    int percent() const { return percent_; }
    // The percentage as the window shows it ("42% Completed").
    QString percentText() const;

signals:
    void progressed(int percent);
    void finished(bool completed);

private:
    void batch();
    // One batch; false when the process ended with it.
    bool work();
    void end(bool completed);

    Texts texts_;
    QTimer timer_;
    int workMs_ = 50;
    int limit_ = 0;
    int percent_ = 0;
    bool running_ = false;
    bool cancelled_ = false;
    bool completed_ = false;
};

// An item function over every record of a view, in its order: `take` handles
// the record read into `into`; the end of the view is Done, a read error Stop.
std::function<RecordProcess::Step()> overView(files::View& view, files::Record& into,
                                              std::function<RecordProcess::Step()> take);

} // namespace process
