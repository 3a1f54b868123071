#pragma once

// The program the list tests run: a seeded world with the tables library's
// procedures, a person answering its messages, and the seeding they share.

#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "platform/window/Form.h"
#include "shared/Procedures.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tests/support/Operator.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace testing_support {

struct TablesProgram {
    TestWorld tw;
    Operator person;
    settings::SettingsManager store{tw.world()};

    explicit TablesProgram(std::int32_t today = 81000) : tw(today)
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        EXPECT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
        ROUTINES::INIT(&rt.errors(), &store);
        data::useDataContexts(tw.world());
        routines::registerProcedures(rt);
        tables::registerProcedures(rt);
        accesskit::Session::instance().reset();
        accesskit::Session::instance().setHashCost(accesskit::HashCost::Minimum);
    }
    ~TablesProgram() { runtime::Runtime::get().errors().setPresenter(nullptr); }
    TablesProgram(const TablesProgram&) = delete;
    TablesProgram& operator=(const TablesProgram&) = delete;

    // A list started by its procedure's name, as the frame's menu starts it.
    lists::ListFrame* open(const char* name)
    {
        return qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start(name));
    }

    // Every window this program started, and the lists, closed.
    static void closeWindows()
    {
        runtime::Runtime::get().closeAll();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<lists::ListFrame*>(w))
                w->close();
        settle();
    }

    // Changes record 1 of SetUp as the company's setup would.
    template <typename F> void setUp(F change)
    {
        data::Context ctx(tw.world());
        changeFirst(ctx.Access.SetUp, ctx.SET, change);
    }
    // Changes record 1 of SetRep as the report settings would.
    template <typename F> void setRep(F change)
    {
        data::Context ctx(tw.world());
        changeFirst(ctx.Access.SetRep, ctx.SER, change);
    }
    template <typename R, typename F> static void changeFirst(files::FileManager& file, R& record, F change)
    {
        file.open();
        record.RECORDNO = 1;
        ASSERT_EQ(file.tryFetch(R::RecordNo_Key), files::Level::Benign);
        change(record);
        ASSERT_EQ(file.tryUpdate(), files::Level::Benign);
    }

    // A stored customer, its record number the next one.
    template <typename F> void customer(F fill)
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Customer.open(), files::Level::Benign);
        data::Customer::table().clear(ctx.CUS);
        ASSERT_EQ(ctx.Access.Customer.primeAutoInc(), files::Level::Benign);
        fill(ctx.CUS);
        ASSERT_EQ(ctx.Access.Customer.insert(), files::Level::Benign);
    }
    // A stored invoice, its record number the next one.
    template <typename F> void invoice(F fill)
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), files::Level::Benign);
        data::Invoice::table().clear(ctx.INV);
        ASSERT_EQ(ctx.Access.Invoice.primeAutoInc(), files::Level::Benign);
        fill(ctx.INV);
        ASSERT_EQ(ctx.Access.Invoice.insert(), files::Level::Benign);
    }

    std::optional<data::Customer> stored(const char* customerNo)
    {
        data::Context ctx(tw.world());
        ctx.Access.Customer.open();
        ctx.CUS.CustomerNo = customerNo;
        if (ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) != files::Level::Benign)
            return std::nullopt;
        return ctx.CUS;
    }
    std::optional<data::Invoice> storedInvoice(files::Int32 invoiceNo)
    {
        data::Context ctx(tw.world());
        ctx.Access.Invoice.open();
        ctx.INV.InvoiceNo = invoiceNo;
        if (ctx.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
            return std::nullopt;
        return ctx.INV;
    }

    // Operators "boss" and "clerk" (passwords "secret-boss", "secret-clerk"),
    // added by `boss`; `clerk` gets the clerk's number.
    static void bossAndClerk(files::Connection& conn, accesskit::Handle boss, int& clerk)
    {
        for (const char* login : {"boss", "clerk"}) {
            accesskit::NewUser u;
            u.login = login;
            u.password = QStringLiteral("secret-") + login;
            ASSERT_EQ(accesskit::ds_InsertUserEx(conn, boss, u), accesskit::InsertResult::Done);
        }
        clerk = 0;
        for (const auto& u : accesskit::ds_UsersEx(conn, boss))
            if (u.login == "clerk")
                clerk = u.number;
    }

    // A stand-in under a window's or report's name: it tells `heard` of each
    // start and opens nothing.
    static void standIn(const QString& name, std::function<void(platform::ThreadContext&)> heard)
    {
        runtime::Runtime::get().registerProcedure(
            name, [heard = std::move(heard)](platform::ThreadContext& base, const platform::Parameters&) -> QWidget* {
                heard(base);
                return nullptr;
            });
    }
};

// A frame that shows windows as they come and keeps what the lists tell it.
struct FrameRecorder : QObject, runtime::Host {
    std::vector<std::pair<int, QVariant>> heard;
    QWidget* show(QWidget* w) override { return w; }
    QObject* frame() override { return this; }
    bool event(QEvent* e) override
    {
        if (auto* u = dynamic_cast<runtime::UserEvent*>(e)) {
            heard.emplace_back(u->code(), u->payload());
            return true;
        }
        return QObject::event(e);
    }
};

// The form of this kind on screen once posted work has run; null: none.
template <class F> F* shownForm()
{
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<F*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// The last form of this procedure on screen once posted work has run; null: none.
inline window::Form* shownFormOf(const char* procedure)
{
    settle();
    window::Form* front = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<window::Form*>(w);
            f && f->isVisible() && f->procedure() == QLatin1String(procedure))
            front = f;
    return front;
}

// A list's button pressed by the operator; it must be there and enabled.
inline void pressButton(lists::ListFrame* list, const char* button)
{
    settle();
    QPushButton* b = list->button(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    click(b);
    settle();
}

} // namespace testing_support
