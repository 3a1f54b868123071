#pragma once

// The program the list tests run: a seeded world with the tables library's
// procedures, a person answering its messages, and the seeding they share.

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/Stations.h"
#include "data/seed/Seed.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "platform/window/Form.h"
#include "shared/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/Procedures.h"
#include "tests/support/Operator.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace testing_support {

inline window::Form* shownFormOf(const char* procedure);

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

    // The form a list's button opens: the list started by name, the button pressed; null: none shown.
    window::Form* formFromList(const char* list, const char* button, const char* procedure)
    {
        lists::ListFrame* l = open(list);
        EXPECT_TRUE(l) << list;
        if (!l)
            return nullptr;
        QTest::mouseClick(l->button(QString::fromLatin1(button)), Qt::LeftButton);
        return shownFormOf(procedure);
    }

    // The station of `own` stops answering: another one, once the silence has passed, undoes its drafts.
    void stationDies(files::Connection& own)
    {
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        files::Connection conn(tw.world());
        data::Stations next(conn, [&] { return now; });
        ASSERT_NE(next.join("next"), 0);
        ASSERT_NE(next.self(), own.station());
        next.observe();
        now += data::Stations::Silence + std::chrono::seconds(1);
        data::undoDeadStations(next, tw.world());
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

// The text of a window's label by its name; "(none)" without one.
inline QString labelText(QWidget* w, const char* name)
{
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("(none)");
}

// The texts of one column of a list, row by row.
inline QStringList columnTexts(lists::ListFrame* list, int c)
{
    QStringList out;
    for (int r = 0; r < list->list()->model()->rowCount(); ++r)
        out << list->list()->model()->cellText(r, c);
    return out;
}

// The list on screen whose title begins with `title` (the last one opened); null: none.
inline lists::ListFrame* shownList(const QString& title)
{
    lists::ListFrame* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<lists::ListFrame*>(w); f && f->isVisible() && f->windowTitle().startsWith(title))
            found = f;
    return found;
}

// A lookup called by name on `caller` for `role`, as a form calls it; its
// answer lands in `answer` once it closes. The lookup on screen; null: none.
inline lists::ListFrame* callLookup(data::Context& caller, const char* procedure, const char* role, int& answer)
{
    data::GLO().SelectString = role;
    caller.GlobalRequest = platform::SelectRecord;
    answer = 0;
    [](data::Context& ctx, QString name, int& out) -> runtime::Task {
        out = co_await runtime::call(name, ctx);
    }(caller, QString::fromLatin1(procedure), answer);
    settle();
    return shownList(QStringLiteral("Select"));
}

} // namespace testing_support
