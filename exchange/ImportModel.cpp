/*
 * Holds the state of an import while its target fields are matched to the columns of the input,
 * and stores that state at the end. load() reads the first lines to find the columns and choose a
 * picture for each, then lays the saved assignments over them. next() moves the sample values to a
 * further line, assign(), unassign() and autoAssign() change which column a target takes, and
 * makeRun() passes the result on. The IMPORTBASIC reader belongs to the context, so its position
 * carries over from one call to the next.
 */
#include "exchange/ImportModel.h"

#include "data/Context.h"
#include "data/Library.h"
#include "exchange/Csv.h"
#include "platform/files/Connection.h"
#include "platform/files/View.h"
#include "platform/settings/Settings.h"

namespace exchange {

namespace {

const char* const Strip = "StripHeaderRecord";
const char* const Empty = "EmptyRecords";
const char* const Update = "UpdateRecords";
const char* const Save = "SaveSettings";

settings::SettingsManager* store()
{
    return data::Library::get().settings();
}

// Without a settings store each option reads as 0, and put() drops its value.
int fetch(const QString& entry)
{
    settings::SettingsManager* s = store();
    return s ? s->fetchInt(QString::fromLatin1(settings::SettingsManager::DefaultSection), entry, 0) : 0;
}

void put(const QString& entry, int value)
{
    if (settings::SettingsManager* s = store())
        s->update(QString::fromLatin1(settings::SettingsManager::DefaultSection), entry, value);
}

// The saved rows of one direction and letter, in key order.
std::vector<data::ImpExp> savedRows(data::Context& ctx, const QString& direction, const QString& letter)
{
    // The rows are collected first and the view is gone on return, so close() can delete them
    // without a view still reading the same range.
    std::vector<data::ImpExp> rows;
    files::View v(ctx.connection(), data::ImpExp::table(), &data::ImpExp::IEFieldName_Key.get());
    v.setRange({files::Value(direction.toStdString()), files::Value(letter.toStdString())});
    v.toStart();
    data::ImpExp r;
    while (v.next(r) == files::Status::Ok)
        rows.push_back(r);
    return rows;
}

} // namespace

ImportModel::ImportModel(data::Context& ctx, const Member& member) : ctx_(ctx), m_(member)
{
    for (const Offered& o : offered(m_))
        targets.push_back({o.name, {}});
}

// Each member has its own set of options: a word of Abc gives ImpAbcSaveSettings.
QString ImportModel::entry(const char* option) const
{
    return QStringLiteral("Imp") + m_.word + QString::fromLatin1(option);
}

bool ImportModel::load(std::int64_t fileSize)
{
    size = fileSize;
    stripHeader = fetch(entry(Strip));
    emptyFile = fetch(entry(Empty));
    updateRecords = fetch(entry(Update));
    saveSettings = fetch(entry(Save));
    columns.clear();
    values.clear();
    IMPORTBASIC_RESETFILE(ctx_, true);
    if (IMPORTBASIC_NEXTRECORD(ctx_) <= 0)
        return false;
    // The first line alone fixes the number and names of the columns: three fields give Field_1,
    // Field_2 and Field_3. A result of 0 means the line has no more fields.
    for (int r; (r = IMPORTBASIC_NEXTFIELD(ctx_)) != 0;) {
        columns.push_back({QStringLiteral("Field_%1").arg(columns.size() + 1), QStringLiteral("@S1000")});
        values.push_back(ctx_.ImportExport_Field.qstr().left(100));
    }
    if (columns.empty())
        return false;
    bool second = false;
    // Pictures are chosen by the next line that is not blank, since the first may hold only field
    // names. Where there is none, the columns keep their text picture.
    while ((second = IMPORTBASIC_NEXTRECORD(ctx_) > 0) && currentLine(ctx_).trimmed().isEmpty()) {
    }
    if (second) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int r = IMPORTBASIC_NEXTFIELD(ctx_);
            if (r == 0)
                break;
            if (r == 2)
                columns[c].picture = QStringLiteral("@N30.9");
        }
    }
    // Back to the first line, which values was filled from, so that next() goes on with the line
    // after it.
    IMPORTBASIC_RESETFILE(ctx_, true);
    IMPORTBASIC_NEXTRECORD(ctx_);
    // The saved rows stay stored while the window is open: closing replaces them.
    // A saved column carries the picture it was read by behind its name ("Field_2 @D2").
    if (saveSettings != 0) {
        for (const data::ImpExp& row : savedRows(ctx_, QStringLiteral("I"), m_.letter)) {
            const QString source = row.SOURCEFIELD.qstr().trimmed();
            // Split at the first blank, so blanks inside a picture survive. A row without a blank
            // names just the column, whose picture then stays as found above.
            const qsizetype blank = source.indexOf(QLatin1Char(' '));
            const QString column = blank < 0 ? source : source.left(blank);
            const QString pic = blank < 0 ? QString() : source.mid(blank + 1).trimmed();
            for (Target& t : targets)
                if (t.field == row.FIELDNAME.qstr().trimmed())
                    t.column = column;
            if (!pic.isEmpty())
                for (Column& c : columns)
                    if (c.name == column)
                        c.picture = pic;
        }
    }
    settle();
    return true;
}

// Steps over blank lines; false means no further line could be read. Fields beyond the known
// columns are left unread.
bool ImportModel::next()
{
    do {
        if (IMPORTBASIC_NEXTRECORD(ctx_) <= 0)
            return false;
    } while (currentLine(ctx_).trimmed().isEmpty());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (IMPORTBASIC_NEXTFIELD(ctx_) == 0)
            break;
        values[c] = ctx_.ImportExport_Field.qstr().left(100);
    }
    return true;
}

// Compares the names with the current values, so it works while the line with the field names is
// the one loaded. Targets that already have a column keep it, and of several matching columns the
// first is taken.
void ImportModel::autoAssign()
{
    for (Target& t : targets) {
        if (!t.column.isEmpty())
            continue;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A header written by hand or another program may spell the name in another case.
            if (values[c].trimmed().compare(t.field, Qt::CaseInsensitive) != 0)
                continue;
            t.column = columns[c].name;
            const Offered* o = offeredField(m_, t.field);
            // Only a picture that load() chose itself gives way to the offered one; a different
            // picture from a saved row stays.
            const bool asFound = columns[c].picture == QStringLiteral("@S1000") ||
                                 columns[c].picture == QStringLiteral("@N30.9");
            if (o && asFound && pictureClass(o->picture) == 0)
                columns[c].picture = o->picture;
            break;
        }
    }
    stripHeader = 1;
}

// An index out of range is ignored. The column's name is stored, not its index, and several
// targets may take the same column.
void ImportModel::assign(std::size_t target, std::size_t column)
{
    if (target < targets.size() && column < columns.size())
        targets[target].column = columns[column].name;
}

void ImportModel::unassign(std::size_t target)
{
    if (target < targets.size())
        targets[target].column.clear();
}

bool ImportModel::anyAssigned() const
{
    for (const Target& t : targets)
        if (!t.column.isEmpty())
            return true;
    return false;
}

// Updating without emptying forces the header to be stripped: emptyFile 0 and updateRecords 1 turn
// a stripHeader of 0 into 1. Stored options may hold that combination, so load() ends with this
// call.
void ImportModel::settle()
{
    if (emptyFile == 0 && updateRecords != 0)
        stripHeader = 1;
}

ImportOptions ImportModel::options() const
{
    // Emptying wins over updating: with both at 1 the last value is false, while the model keeps
    // both settings.
    return {stripHeader != 0, emptyFile != 0, updateRecords != 0 && emptyFile == 0};
}

std::unique_ptr<ImportRun> ImportModel::makeRun() const
{
    return std::make_unique<ImportRun>(ctx_, m_, columns, targets, options(), size);
}

void ImportModel::close()
{
    files::FileManager& rows = ctx_.Access.ImpExp;
    if (rows.tryOpen() == files::Level::Benign) {
        bool ok = true;
        {
            // Deleting and inserting share one transaction, so a failure in either leaves the
            // earlier rows in place. With saveSettings at 0 the rows are deleted and none are
            // written.
            files::Transaction tx(ctx_.connection());
            ok = tx.ok();
            for (const data::ImpExp& old : ok ? savedRows(ctx_, QStringLiteral("I"), m_.letter)
                                              : std::vector<data::ImpExp>{}) {
                // The manager deletes and inserts the record held in ctx_.IMP, so each row is put
                // there first.
                ctx_.IMP = old;
                if (rows.tryDeleteRecord() != files::Level::Benign) {
                    ok = false;
                    break;
                }
            }
            if (ok && saveSettings != 0) {
                for (const Target& t : targets) {
                    if (t.column.isEmpty())
                        continue;
                    // Starts from an empty record, so nothing of the row before is carried over.
                    ctx_.IMP = data::ImpExp{};
                    ctx_.IMP.IMPEXP = "I";
                    ctx_.IMP.FILENAME = m_.letter;
                    ctx_.IMP.FIELDNAME = t.field;
                    QString source = t.column;
                    for (const Column& c : columns)
                        if (c.name == t.column)
                            source += QLatin1Char(' ') + c.picture;
                    ctx_.IMP.SOURCEFIELD = source;
                    if (rows.tryInsert() != files::Level::Benign) {
                        ok = false;
                        break;
                    }
                }
            }
            if (ok)
                ok = tx.commit() == files::Status::Ok;
        }
        // Reported after the rollback: the saved rows are as they were.
        if (!ok)
            rows.report(rows.status() == files::Status::Ok ? ctx_.connection().lastStatus() : rows.status());
        rows.close();
    }
    // With saving off the three options are stored as 0, and the next load() starts from cleared
    // ones.
    if (saveSettings == 0)
        stripHeader = emptyFile = updateRecords = 0;
    put(entry(Strip), stripHeader);
    put(entry(Empty), emptyFile);
    put(entry(Update), updateRecords);
    put(entry(Save), saveSettings);
}

} // namespace exchange
