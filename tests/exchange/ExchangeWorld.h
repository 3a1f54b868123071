/*
 * Prepares what an exchange test needs: a seeded data folder, an operator set as presenter of
 * error messages, a context wired to the same error manager, and helpers for files in the work
 * folder.
 */
#pragma once

#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

namespace testing_support {

// A seeded data folder, a person answering messages and a context, for the
// import and export tests.
struct ExchangeWorld {
    TestWorld tw;
    Operator person;
    // Runs as a member initializer, so the tables are created and seeded after tw exists and
    // before ctx is built.
    bool seeded = [this] {
        QString error;
        const bool ok = data::createAndSeed(tw.world(), &error) == files::Status::Ok;
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }();
    data::Context ctx{tw.world()};
    settings::SettingsManager settings{tw.world()};

    ExchangeWorld()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), &settings);
        ctx.setErrors(&rt.errors());
    }
    // Detaches person before the members are destroyed, since the runtime's error manager holds a
    // pointer to it.
    ~ExchangeWorld() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    QString path(const QString& name) const { return tw.workPath(name); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        // A file that cannot be opened gives the same empty result as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace testing_support
