#include "platform/errors/ErrorManager.h"
#include "platform/files/View.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A message box while a transaction holds the database fails the run.
    errors::ErrorManager::setStrict(true);
    // A filter the code wrote on a key's next field stops the run: read by range.
    files::View::setStrict(true);
    return RUN_ALL_TESTS();
}
