#include "platform/errors/ErrorManager.h"
#include "platform/files/View.h"
#include "platform/shell/Shell.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// Web pages and mail programs a test opens are only taken, never started.
struct QuietDesktop : shell::Desktop {
    bool openUrl(const QUrl&) override { return true; }
    bool startDetached(const QString&, const QStringList&) override { return true; }
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A message box while a transaction holds the database fails the run.
    errors::ErrorManager::setStrict(true);
    // A filter the code wrote on a key's next field stops the run: read by range.
    files::View::setStrict(true);
    QuietDesktop quiet;
    shell::setDefaultDesktop(&quiet);
    return RUN_ALL_TESTS();
}
