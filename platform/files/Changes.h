#pragma once

#include <QObject>
#include <QString>

#include <set>
#include <string>

namespace files {

// What was written: after each commit, on any connection and thread, every
// table the committed work wrote is announced on the program's main thread,
// once the current event is done. Open lists read their page again then.
class Changes : public QObject {
    Q_OBJECT
public:
    static Changes& get();

    // Announces the tables (by label) after the current event; from any thread.
    void post(std::set<std::string> labels);

signals:
    void tableChanged(const QString& label);

private:
    Changes() = default;
};

} // namespace files
