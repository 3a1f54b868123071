/*
 * Checks what the program's start does when the database file is damaged. DamagedStation builds
 * sound books with two backups and then applies one of the damages in the table below. Each test
 * hands the library a callback, and start calls it with the file and the cause. The callback opens
 * the DamagedBooks window, presses its buttons and returns whether the books were put right, which
 * decides whether the start goes on. The file, its backups and the customer count are then checked
 * from outside the window.
 */
#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "frame/DamagedBooks.h"
#include "platform/runtime/Runtime.h"
#include "shared/archive/Archive.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include <functional>

using files::Level;
using testing_support::click;

namespace {

// Hashes the whole content, so equal digests before and after a start mean that not a byte of the
// file has changed.
QByteArray digest(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Books of 300 customers with two backups in eoy/: the older one of those
// 300, the newer one with a customer more; then the books are damaged.
struct DamagedStation {
    testing_support::TestWorld tw;
    testing_support::Operator person;
    errors::ErrorManager errors;
    QString older, newer;

    // The damage comes last, after the books and both backups are complete, so the backups are
    // sound. It returns whether it changed anything, which the constructor checks.
    explicit DamagedStation(const std::function<bool(const QString&)>& damage)
    {
        errors.setPresenter(&person);
        // Messages can come through the station's own manager or the runtime's, so both present to
        // person. The runtime outlives the station, hence the reset in the destructor.
        runtime::Runtime::get().errors().setPresenter(&person);
        ROUTINES::INIT(&errors, nullptr);
        EXPECT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
        QDir().mkpath(tw.workPath("eoy"));
        older = tw.workPath("eoy/041213.zip");
        newer = tw.workPath("eoy/041214.zip");
        {
            // The context lives in this inner block so that it is gone before the file is damaged
            // underneath it.
            data::Context ctx(tw.world());
            EXPECT_EQ(ctx.Access.Customer.tryOpen(), Level::Benign);
            auto add = [&](const QString& no) {
                // Empties the record buffer, so that no field of the previous customer is carried
                // into the next.
                data::Customer::table().clear(ctx.CUS);
                ctx.CUS.CustomerNo = no;
                // The 40 extra characters make each name 54 long, about 16,000 for 300 customers.
                // This spreads the table over more pages, so zeroing some leaves others to
                // salvage.
                ctx.CUS.Company = QStringLiteral("Company ") + no + QString(40, QChar('x'));
                EXPECT_EQ(ctx.Access.Customer.tryInsert(), Level::Benign);
            };
            for (int i = 1; i <= 300; ++i)
                add(QStringLiteral("C%1").arg(i, 5, 10, QChar('0')));
            QString why;
            EXPECT_TRUE(archive::backup(ctx.connection(), older, &why)) << why.toStdString();
            // Added between the two backups, so the count tells which one was restored: 300 for
            // the older, 301 for the newer.
            add(QStringLiteral("LATE"));
            EXPECT_TRUE(archive::backup(ctx.connection(), newer, &why)) << why.toStdString();
        }
        // By the clock the older one is older, whatever their names say.
        QFile f(older);
        // ReadWrite keeps the content, where WriteOnly would truncate the archive. The file has to
        // be open for setFileTime to work.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
        f.close();
        EXPECT_TRUE(damage(database()));
        // Makes sure the damage shows in an integrity check; without this the tests could run
        // against sound books.
        EXPECT_NE(testing_support::integrityOf(database()), QStringLiteral("ok"));
    }
    ~DamagedStation() { runtime::Runtime::get().errors().setPresenter(nullptr); }
    QString database() { return tw.dataPath("Corvanta.rkd"); }

    // Opens a new context for each call, so the count comes from the file now in place.
    int customers()
    {
        data::Context ctx(tw.world());
        EXPECT_EQ(ctx.Access.Customer.tryOpen(), Level::Benign);
        return int(ctx.Access.Customer.records());
    }
};

struct Damage {
    const char* name;
    std::function<bool(const QString&)> damage;
    // Part of the expected text, matched with contains. Only the first damage names a table, since
    // there the list of tables can still be read.
    const char* cause;
    bool fixable; // the salvage can read the file's layout
};

const Damage damages[] = {
    {"a table's pages zeroed",
     [](const QString& db) { return testing_support::damagePages(db, "Customer", testing_support::Pages::Middle) > 0; },
     "database disk image is malformed in Customer", true},
    {"the schema's list of tables zeroed",
     [](const QString& db) { return testing_support::damageSchema(db, testing_support::Schema::TablesList); },
     "database disk image is malformed", false},
    {"the file's first page zeroed",
     [](const QString& db) { return testing_support::damageSchema(db, testing_support::Schema::Header); },
     "file is not a database", false},
};

} // namespace

// Damaged books stop nothing silently: before the frame opens, the operator
// sees the cause the database gave and both ways back, the backups newest
// first and Fix; Exit ends the start and leaves the file as it was.
TEST(DamagedBooks, theStartOffersBothWaysBackAndChangesNothingOnExit)
{
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        DamagedStation s(d.damage);
        const QByteArray before = digest(s.database());
        data::Library& lib = data::Library::get();
        int offered = 0;
        lib.onDamagedBooks([&](const QString& file, const QString& cause) {
            ++offered;
            EXPECT_EQ(file, s.database());
            EXPECT_TRUE(cause.contains(QString::fromLatin1(d.cause))) << cause.toStdString();
            // "not an error" is SQLite's text for a result of OK. It would appear if the cause
            // were read after the failing call's error had been cleared.
            EXPECT_FALSE(cause.contains(QStringLiteral("not an error"))) << cause.toStdString();
            frame::DamagedBooks w(s.tw.world(), file, cause);
            w.show();
            QListWidget* list = w.archives();
            EXPECT_EQ(list->count(), 2);
            // EXPECT_EQ does not stop the callback, so the count is tested again before item 1 is
            // used; with a shorter list it would be null.
            if (list->count() == 2) {
                EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), s.newer);
                EXPECT_EQ(list->item(1)->data(Qt::UserRole).toString(), s.older);
            }
            EXPECT_EQ(list->currentRow(), 0);
            for (const char* b : {"Restore", "OtherArchive", "Fix", "Help", "Exit"}) {
                auto* button = w.findChild<QPushButton*>(b);
                EXPECT_TRUE(button && button->isEnabled()) << b;
            }
            click(&w, "Exit");
            // Exit does not accept the dialog, so this returns false, the start ends and
            // stopReason keeps the cause.
            return w.result() == QDialog::Accepted;
        });
        lib.start();
        EXPECT_EQ(offered, 1);
        EXPECT_TRUE(lib.stopReason().contains(QString::fromLatin1(d.cause))) << lib.stopReason().toStdString();
        EXPECT_TRUE(s.person.shown.empty()) << s.person.texts().join('|').toStdString();
        EXPECT_EQ(digest(s.database()), before) << "nothing is changed without the operator's word";
        EXPECT_TRUE(QDir(s.tw.world().dataFolder()).entryList({"*.damaged"}).isEmpty());
    }
}

// Fix where the file's layout still reads, else a restore of the newest
// backup: the books are sound and the start goes on; the damaged file is kept.
TEST(DamagedBooks, fixOrARestoreFromTheOfferPutsTheBooksRightAndTheStartGoesOn)
{
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        DamagedStation s(d.damage);
        data::Library& lib = data::Library::get();
        lib.onDamagedBooks([&](const QString& file, const QString& cause) {
            frame::DamagedBooks w(s.tw.world(), file, cause);
            w.show();
            // The answer is queued before the click, because the question comes up while the click
            // is being handled.
            s.person.answers = {errors::Yes};
            click(&w, "Fix");
            // With the tables list or the first page gone there is no layout to salvage from, so
            // Fix must leave the dialog unaccepted and point to a backup.
            EXPECT_EQ(w.result() == QDialog::Accepted, d.fixable);
            if (d.fixable)
                EXPECT_TRUE(s.person.saw(QStringLiteral("Records could not be read in: Customer.")))
                    << s.person.texts().join('|').toStdString();
            else
                EXPECT_TRUE(s.person.saw(QStringLiteral("restore a backup"))) << s.person.texts().join('|').toStdString();
            if (w.result() != QDialog::Accepted) {
                EXPECT_TRUE(w.isVisible()) << "a Fix that could not help leaves the restore to choose";
                // Restore asks a question of its own, so it gets a new answer. No row is picked:
                // the newest backup is current from the start.
                s.person.answers = {errors::Yes};
                click(&w, "Restore");
                EXPECT_TRUE(s.person.saw(QStringLiteral("Your Data Files are Restored!")))
                    << s.person.texts().join('|').toStdString();
            }
            return w.result() == QDialog::Accepted;
        });
        lib.start();
        EXPECT_TRUE(lib.stopReason().isEmpty()) << lib.stopReason().toStdString();
        EXPECT_EQ(testing_support::integrityOf(s.database()), QStringLiteral("ok"));
        if (d.fixable) {
            // The books held 301 customers, LATE included. Zeroed pages must cost at least one of
            // them, while more than 250 have to survive.
            EXPECT_GT(s.customers(), 250);
            EXPECT_LT(s.customers(), 301);
        } else {
            EXPECT_EQ(s.customers(), 301) << "the newest backup is in place";
        }
        // One kept copy in every case, also where a failed Fix came before the restore.
        EXPECT_EQ(QDir(s.tw.world().dataFolder()).entryList({"*.damaged"}).size(), 1);
    }
}
