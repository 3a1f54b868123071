/*
 * Holds three separate helpers for files and lists. vsTdFileManager::Sequence exchanges the last
 * key value of two neighbouring records through a temporary third value, in one posting.
 * vsBrowseClass hooks into a ListFrame: it adds the Copy button and, by an event filter, turns a
 * double click or Enter into a press of the default button. DebugFilesClass records in an INI file
 * whether a file is open.
 */
#include "util/routines/BrowseExtensions.h"

#include "platform/files/Posting.h"
#include "platform/files/View.h"
#include "platform/window/PagedList.h"
#include "shared/lists/ListFrame.h"

#include "platform/world/World.h"

#include <QDir>
#include <QKeyEvent>
#include <QSettings>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include <limits>

namespace util {

namespace {

// The highest value of a field's type less 3: a place no real record holds
// while the two records change places.
files::Value parkingValue(const files::FieldDesc& f)
{
    // The integer types give 252, 32764 and 2147483644. Real takes the largest double itself, and
    // other types a text of tildes as wide as the field, at least one.
    switch (f.type) {
    case files::FieldType::UInt8:
        return std::int64_t(std::numeric_limits<std::uint8_t>::max() - 3);
    case files::FieldType::Int16:
        return std::int64_t(std::numeric_limits<std::int16_t>::max() - 3);
    case files::FieldType::Int32:
    case files::FieldType::Date:
        return std::int64_t(std::numeric_limits<std::int32_t>::max() - 3);
    case files::FieldType::Real:
        return std::numeric_limits<double>::max();
    default:
        return std::string(std::size_t(std::max(1, f.width)), '~');
    }
}

} // namespace

int vsTdFileManager::Sequence(int direction, const files::KeyDesc& key)
{
    const files::TableDesc& t = table();
    files::Record& buf = buffer();
    if (key.components.empty())
        return int(files::Status::RecordNotFound);
    const files::FieldDesc& last = t.fields()[size_t(key.components.back().field)];

    files::RecordPtr current = t.create();
    t.copy(*current, buf);
    // The stored record, then its neighbour in key order.
    if (tryReget(buf._id) != files::Level::Benign) {
        const int st = int(status());
        t.copy(buf, *current);
        return st;
    }
    // From here current is the record as stored, so unsaved edits in the caller's buffer do not
    // enter the swap.
    t.copy(*current, buf);
    files::View view(connection(), t, &key);
    view.setPosition(*current, direction == 1);
    std::vector<files::Row> rows;
    view.read(1, direction != 1, rows);
    if (rows.empty()) {
        t.copy(buf, *current);
        return int(files::Status::RecordNotFound);
    }
    files::RecordPtr neighbour = std::move(rows.front().record);
    // Only the leading components are compared; with a single-component key the loop does nothing
    // and all records form one group.
    for (size_t i = 0; i + 1 < key.components.size(); ++i) {
        const files::FieldDesc& f = t.fields()[size_t(key.components[i].field)];
        if (f.get(*neighbour) != f.get(*current)) {
            t.copy(buf, *current);
            return 1;
        }
    }

    const files::Value mine = last.get(*current);
    const files::Value theirs = last.get(*neighbour);
    files::Posting p(connection(), files::Posting::Reports::Silent);
    p.writes(*this);
    int failed = 0;
    // Keeps the first error and reads its status right after the failing update. Only the third
    // write goes through update instead of tryUpdate.
    auto write = [&](bool report) {
        if ((report ? update() : tryUpdate()) != files::Level::Benign && !failed)
            failed = int(status());
        return !failed;
    };
    files::RecordPtr parked = t.create();
    // With 4 in the current record and 5 in its neighbour, an Int16 field first goes to 32764 in
    // the neighbour, then to 5 in the current record and last to 4 in the neighbour. At no point
    // do the two hold the same value, which a unique key would refuse.
    if (p.begin()) {
        t.copy(buf, *neighbour);
        last.set(buf, parkingValue(last));
        if (write(false)) {
            // Taken after the write, so the third write starts from the record as the first one
            // left it.
            t.copy(*parked, buf);
            t.copy(buf, *current);
            last.set(buf, theirs);
            if (write(false)) {
                t.copy(*current, buf);
                t.copy(buf, *parked);
                last.set(buf, mine);
                write(true);
            }
        }
        if (failed)
            p.refuse();
    } else {
        // A begin that failed without an error status of its own counts as Locked, since 0 would
        // mean swapped.
        failed = int(p.result().status != files::Status::Ok ? p.result().status : files::Status::Locked);
    }
    const files::PostResult r = p.end();
    if (!failed && !r)
        failed = int(r.status);
    if (failed)
        return failed;
    // The buffer last held the neighbour; the caller gets its own record back, with the new key
    // value.
    t.copy(buf, *current);
    return 0;
}

void vsBrowseClass::Init(lists::ListFrame& frame)
{
    frame_ = &frame;
    copy_ = frame.addRowButton(QStringLiteral("Copy"), QObject::tr("Co&py"),
                               QObject::tr("Add a record with the highlighted one's values"), 0,
                               [this] { return HasRecords() > 0; });
    connect(copy_, &QPushButton::clicked, this, &vsBrowseClass::AskCopy);
    QTableView* table = frame.list()->table();
    // Key presses go to the table itself, mouse events to its viewport, so both are watched.
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    table_ = table;
    viewport_ = table->viewport();
}

int vsBrowseClass::HasRecords() const
{
    return frame_ ? frame_->list()->model()->rowCount() : 0;
}

void vsBrowseClass::AskCopy()
{
    if (frame_ && HasRecords() > 0)
        frame_->copyRecord();
}

bool vsBrowseClass::TakeKey()
{
    if (!frame_ || HasRecords() == 0)
        return false;
    const bool selecting = frame_->request() == platform::SelectRecord;
    for (const char* name : {"Select", "View", "Change"}) {
        QPushButton* b = frame_->button(QString::fromLatin1(name));
        // The string_view compares characters; == on two char pointers would compare addresses.
        if (!b || (name == std::string_view("Select") && !selecting))
            continue;
        if (b->isDefault() && b->isVisible() && b->isEnabled()) {
            b->click();
            return true;
        }
    }
    return false;
}

bool vsBrowseClass::eventFilter(QObject* watched, QEvent* event)
{
    // The frame is looked at only for the two events taken: the table and its
    // rows also report events as the frame's children go, after the frame
    // itself has been taken down.
    if (watched == viewport_ && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        return TakeKey();
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return TakeKey();
    }
    return false;
}

void DebugFilesClass::Init(const QString& iniFileName, const QString& procedure)
{
    IniFileName = iniFileName;
    Proc = procedure;
    Sect = QStringLiteral("Init");
}

void DebugFilesClass::CheckFileState(files::FileManager& file)
{
    const bool open = file.isOpen();
    if (open && !file.table().keys().empty())
        file.setAtStart(file.table().keys().front());
    const QString path = QDir(platform::World::current().workingFolder()).filePath(IniFileName.trimmed());
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(Proc.trimmed());
    // The label is part of the entry name, so the states of one file under different labels stand
    // side by side.
    ini.setValue(QString::fromStdString(file.table().diskName()) + QStringLiteral(" - ") + Sect.trimmed(),
                 open ? QStringLiteral("Open") : QStringLiteral("Closed"));
    ini.endGroup();
    ini.sync();
}

} // namespace util
