/*
 * Lets the operator choose how to bring damaged data files back and reports whether that worked.
 * offerWayBack runs the dialog modally and turns its result into a bool. Restore and Fix take the
 * same path: a question with No preset, the maintenance call under a wait cursor, then a message
 * with the text that call returned. Only a result marked done accepts the dialog. A refusal or a
 * failure leaves it open, so another backup or the other way can still be tried.
 */
#include "frame/DamagedBooks.h"

#include "data/Library.h"
#include "platform/errors/ErrorManager.h"
#include "platform/help/Help.h"
#include "platform/world/World.h"
#include "shared/maintenance/WayBack.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace frame {

namespace {

const QString HelpPage = QStringLiteral("idh_damagedbooks.htm");

errors::ErrorManager& errs()
{
    return *data::Library::get().errors();
}

} // namespace

DamagedBooks::DamagedBooks(const platform::World& world, const QString& file, const QString& cause, QWidget* parent)
    : QDialog(parent), world_(world)
{
    setObjectName("DamagedBooks");
    setWindowTitle(QStringLiteral("Damaged Data Files"));
    help::setPage(this, HelpPage);

    auto* text = new QLabel(QStringLiteral("The data files (%1) are damaged: %2.\n\n"
                                           "Nothing has been changed. Restore a backup, or Fix: rebuild the data files "
                                           "from the records that can still be read. Either keeps the damaged file "
                                           "beside the data files.")
                                .arg(file, cause),
                            this);
    text->setObjectName("Cause");
    text->setWordWrap(true);
    auto* listCaption = new QLabel(QStringLiteral("&Backups, newest first:"), this);
    archives_ = new QListWidget(this);
    archives_->setObjectName("Archives");
    listCaption->setBuddy(archives_);
    for (const QString& a : maintenance::archivesNewestFirst(world)) {
        auto* item = new QListWidgetItem(QDir::toNativeSeparators(QFileInfo(a).fileName()), archives_);
        // The list shows the bare file name, so the full path that restore() needs travels with
        // the item.
        item->setData(Qt::UserRole, a);
        item->setToolTip(a);
    }
    // Row 0 is the newest backup and becomes the proposal; -1 means no current row in an empty
    // list.
    archives_->setCurrentRow(archives_->count() > 0 ? 0 : -1);

    auto* row = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them. With this off, Enter in the list is left to the list.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    QPushButton* restoreButton = button("Restore", QStringLiteral("&Restore"), QStringLiteral("Restore the chosen backup"));
    QPushButton* other = button("OtherArchive", QStringLiteral("&Other Archive..."),
                                QStringLiteral("Choose another archive to restore"));
    QPushButton* fixButton = button("Fix", QStringLiteral("&Fix"),
                                    QStringLiteral("Rebuild the data files from the records that can still be read"));
    row->addStretch();
    QPushButton* helpButton = button("Help", QStringLiteral("&Help"), QStringLiteral("Displays the Help Window..."));
    QPushButton* exit = button("Exit", QStringLiteral("E&xit"), QStringLiteral("End the program; nothing is changed"));
    // The list is filled once, so this holds for the life of the window. Other Archive and Fix
    // stay usable without a listed backup.
    restoreButton->setEnabled(archives_->count() > 0);

    connect(restoreButton, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* i = archives_->currentItem())
            restore(i->data(Qt::UserRole).toString());
    });
    // Activating an item is a shortcut to Restore, and restore() still asks before it does
    // anything.
    connect(archives_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* i) { restore(i->data(Qt::UserRole).toString()); });
    connect(other, &QPushButton::clicked, this, [this] {
        // The file dialog starts in the eoy folder below the working folder. It returns an empty
        // string when cancelled, and then nothing happens.
        const QString chosen = QFileDialog::getOpenFileName(
            this, QStringLiteral("Select Data File to Restore..."),
            QDir(world_.workingFolder()).filePath(QStringLiteral("eoy")), QStringLiteral("Zip Files (*.zip)"));
        if (!chosen.isEmpty())
            restore(chosen);
    });
    connect(fixButton, &QPushButton::clicked, this, [this] { fix(); });
    connect(helpButton, &QPushButton::clicked, this, [] { help::showTopic(HelpPage); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(listCaption);
    layout->addWidget(archives_, 1);
    layout->addLayout(row);
    resize(560, 360);
}

void DamagedBooks::restore(const QString& archive)
{
    // Every answer but Yes leaves the files alone.
    if (errs().show(QStringLiteral("Restore the data files from %1?|The damaged data files are kept beside them.")
                        .arg(QDir::toNativeSeparators(archive)),
                    errors::caption::ExcuseMe, errors::Icon::Exclamation, errors::Yes | errors::No,
                    errors::No) != errors::Yes)
        return;
    maintenance::WayBack done;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        done = maintenance::restoreDamaged(world_, archive);
        // Override cursors stack, so the set needs its own restore, and it comes before the
        // message so that the operator does not answer under a wait cursor.
        QApplication::restoreOverrideCursor();
    }
    errs().show(done.text, done.caption, done.done ? errors::Icon::Information : errors::Icon::Exclamation);
    if (done.done)
        accept();
}

void DamagedBooks::fix()
{
    if (errs().show(QStringLiteral("Rebuild the data files from the records that can still be read?|Records on the "
                                   "damaged parts of the file are lost; the damaged file is kept beside the data files."),
                    errors::caption::ExcuseMe, errors::Icon::Exclamation, errors::Yes | errors::No,
                    errors::No) != errors::Yes)
        return;
    maintenance::WayBack done;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Takes no archive, unlike restoreDamaged, so this way is open even when no backup exists.
        done = maintenance::fixDamaged(world_);
        QApplication::restoreOverrideCursor();
    }
    errs().show(done.text, done.caption, done.done ? errors::Icon::Information : errors::Icon::Exclamation);
    if (done.done)
        accept();
}

bool offerWayBack(const platform::World& world, const QString& file, const QString& cause)
{
    // exec() returns only after the dialog has closed, so the reference to world that the window
    // holds stays valid throughout.
    DamagedBooks window(world, file, cause);
    return window.exec() == QDialog::Accepted;
}

} // namespace frame
