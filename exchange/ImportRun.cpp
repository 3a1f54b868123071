/*
 * Turns the lines of an opened import file into added or updated records of one member's table,
 * and gathers counts and problems for a summary. prepare() must come first and leaves one line
 * read ahead. Each item() then sets up a record in the file's shared buffer, fills it from that
 * line, writes it unless its key is blank, and reads the next line. beginBatch() and endBatch()
 * put transactions around groups of items, and finish() settles the last transaction, the keys
 * left out and the count record. Once stop() has set failed_, the steps refuse to go on.
 */
#include "exchange/ImportRun.h"

#include "data/Context.h"
#include "data/Library.h"
#include "exchange/Csv.h"
#include "platform/files/Connection.h"
#include "platform/files/KeyBuild.h"
#include "platform/files/Table.h"
#include "platform/files/View.h"
#include "data/SettingsRecord.h"
#include "platform/picture/Picture.h"
#include "platform/world/KillPoint.h"
#include "data/rules/NewRecords.h"
#include "data/rules/RunningTotals.h"

#include <QFile>
#include <QSaveFile>

#include <QLocale>

#include <algorithm>

namespace exchange {

namespace {

bool isText(const files::FieldDesc& f)
{
    return f.isText();
}

// A field's value from the text of its column, as the import stores it.
files::Value valueOf(data::Context& ctx, const files::FieldDesc& f)
{
    // Takes the field the reader holds in the context, not an argument, so the caller must already
    // have moved to the column and deformatted it.
    if (isText(f))
        return files::Value(ctx.ImportExport_Field.str());
    return files::Value(deformattedNumber(ctx));
}

bool blankText(QStringView text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    // Empty text comes through here too and counts as blank.
    return true;
}

// The same for stored text: a plain letter answers without decoding the rest.
bool blankText(const std::string& text)
{
    for (const char c : text) {
        // A byte from 0x80 up belongs to a longer UTF-8 sequence, which may itself be a space such
        // as U+00A0, so the whole text is decoded and judged by character.
        if (static_cast<unsigned char>(c) >= 0x80)
            return blankText(QString::fromStdString(text));
        if (!QChar(c).isSpace())
            return false;
    }
    return true;
}

QString offeredName(const Member& m, const files::FieldDesc& f)
{
    return QString::fromStdString(m.table().prefix() + ":" + f.name);
}

} // namespace

// Resolves the assignments by name once, so that a line later needs nothing but the column's index
// into assigned_ and pictures_.
ImportRun::ImportRun(data::Context& ctx, const Member& member, std::vector<Column> columns,
                     std::vector<Target> targets, ImportOptions options, std::int64_t fileSize)
    : ctx_(ctx), m_(member), table_(member.table()), match_(member.match()), matchField_(member.matchField()),
      file_(member.access(ctx)), columns_(std::move(columns)), targets_(std::move(targets)), options_(options),
      size_(fileSize)
{
    assigned_.resize(columns_.size());
    for (const Target& target : targets_) {
        if (target.column.trimmed().isEmpty())
            continue;
        // A target whose name the member does not offer is passed over, and its column is then
        // treated as unassigned.
        const Offered* o = offeredField(m_, target.field);
        if (!o)
            continue;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (columns_[c].name != target.column.trimmed())
                continue;
            assigned_[c].push_back(o->field);
            // The first column assigned to the match field gives the key findStored() looks for.
            // With none, matchColumn_ stays -1 and update mode adds its lines like a plain import.
            if (o->field == &matchField_ && matchColumn_ < 0)
                matchColumn_ = int(c);
        }
    }
    pictures_.reserve(columns_.size());
    for (const Column& c : columns_)
        pictures_.emplace_back(c.picture);
    // Only allocated here; prepare() gives it the new-record values.
    fresh_ = table_.create();
}

// A run let go before finish() is settled here, so that an open transaction is committed, or
// dropped after a failure.
ImportRun::~ImportRun()
{
    if (!finished_)
        finish(false);
}

bool ImportRun::prepare()
{
    files::FileManager& file = file_;
    if (file.tryOpen() != files::Level::Benign) {
        file.report(file.status());
        failed_ = true;
        return false;
    }
    if (options_.emptyFile) {
        const std::int64_t count = file.records();
        const QString text = QStringLiteral("All %1 records of %2 are removed before the import.  Go on?")
                                 .arg(QLocale::c().toString(qlonglong(count)))
                                 .arg(QString::fromStdString(table_.diskName()));
        // A file that holds no records is emptied without asking, as nothing can be lost.
        if (count > 0 && !data::Library::get().errors()->askYes(text, QStringLiteral("Empty File"), errors::No)) {
            file.close();
            return false;
        }
        // The emptying and the whole import are one: a failure leaves the file as it was.
        tx_ = std::make_unique<files::Transaction>(ctx_.connection());
        if (!tx_->ok() || file.tryEmpty() != files::Level::Benign) {
            // Taken before the rollback, which works on the same connection and could replace the
            // text.
            const QString why = QString::fromStdString(ctx_.connection().lastError());
            tx_.reset();
            file.close();
            failed_ = true;
            data::Library::get().errors()->show(
                QStringLiteral("Error #%1 - %2").arg(int(file.status())).arg(why), QStringLiteral("Cannot EMPTY Target!"),
                errors::Icon::Hand);
            return false;
        }
    }
    // Into an empty file the keys that refuse nothing are built once at the end.
    buildKeysAtEnd_ = !options_.updateRecords && file.records() == 0;
    // A new record starts as its form starts it.
    data::readSetUp(ctx_);
    // The template findStored() copies into the buffer for each line: emptied first, then given
    // its starting values, so nothing of an earlier record gets in.
    table_.clear(*fresh_);
    rules::primeNewRecord(ctx_, table_, *fresh_);
    // The window reads lines of the same opened file while fields are being assigned, so the
    // reader is reset before the import begins.
    IMPORTBASIC_RESETFILE(ctx_, true);
    // The header is the first line that is not blank, because readLine() passes over blank ones.
    // Its bytes still count towards share().
    if (options_.stripHeader)
        readLine();
    // The line read ahead tells item() whether there is anything to do; a file with nothing but a
    // header gives false here.
    haveLine_ = readLine();
    return haveLine_;
}

bool ImportRun::readLine()
{
    for (;;) {
        const std::int64_t n = IMPORTBASIC_NEXTRECORD(ctx_);
        // At the end lineNo_ and linesRead_ keep the values of the last line, which the failure
        // message and the summary still use.
        if (n <= 0)
            return false;
        // Header and blank lines are counted as well, since share() measures against the size of
        // the whole file.
        bytes_ += n;
        lineNo_ = lineNumber(ctx_);
        linesRead_ = linesRead(ctx_);
        if (!blankText(currentLine(ctx_)))
            return true;
        // A blank line is no record.
        ++skipped_;
        problem({}, QStringLiteral("blank line"), false);
    }
}

void ImportRun::problem(const QString& column, const QString& reason, bool written)
{
    // Filed under the line in hand, so a problem has to be reported before item() reads the next
    // line.
    problems_.push_back({lineNo_, column, reason, written});
}

int ImportRun::share() const
{
    // Guards the division below when the size is not known.
    if (size_ <= 0)
        return 0;
    // Worked out in 64 bits before narrowing: 1500 of 2000 bytes give 75. The cap holds the share
    // at 100 should the bytes counted exceed the size given.
    return int(std::min<std::int64_t>(100, bytes_ * 100 / size_));
}

// Leaves in the shared buffer either the new-record values or the stored record the line is to
// update, and tells which in found_. The return value says only whether the run can go on: not
// finding a record is no failure.
bool ImportRun::findStored()
{
    files::Record& buf = file_.buffer();
    table_.copy(buf, *fresh_);
    found_ = false;
    if (!options_.updateRecords || matchColumn_ < 0)
        return true;
    IMPORTBASIC_RESETRECORD(ctx_);
    int result = 0;
    // Fields are reached in order: with matchColumn_ 2 the reader is called three times, and the
    // last call leaves the key's text in the context.
    for (int c = 0; c <= matchColumn_; ++c)
        result = IMPORTBASIC_NEXTFIELD(ctx_);
    // The line ends before its key column, so there is nothing to look for and it is treated as a
    // new record.
    if (result == 0)
        return true;
    // Must come before valueOf(), which reads the deformatted field from the context.
    IMPORTBASIC_DEFORMATFIELD(ctx_, columns_[std::size_t(matchColumn_)].picture);
    const files::FieldDesc& f = matchField_;
    // The key is set and read back, so that the search uses it in the form the field holds.
    f.set(buf, valueOf(ctx_, f));
    const files::Value key = f.get(buf);
    // The n-th line of a value updates the n-th stored record of it; on a
    // unique key every line of it finds the one record.
    const std::string keyText = files::toText(key);
    // On a key that is not unique, three lines with the key "A" get n = 1, 2 and 3. With two
    // records of "A" stored, the third line runs out of matches below and becomes a new record.
    const int n = match_.unique ? 1 : ++seen_[keyText];
    files::View v(ctx_.connection(), table_, &match_);
    v.setRange({key});
    v.toStart();
    for (int i = 0; i < n; ++i) {
        const files::Status st = v.next(buf);
        if (st == files::Status::RecordNotFound) {
            // Earlier rounds may have left another stored record in the buffer; without this copy
            // its values would go into the new one.
            table_.copy(buf, *fresh_);
            return true;
        }
        if (st != files::Status::Ok) {
            stop(QString::fromStdString(ctx_.connection().lastError()));
            return false;
        }
    }
    found_ = true;
    return true;
}

// Fills the buffer that findStored() has set up. Fields with no assigned column keep what they
// had, be it the starting value or the stored one.
void ImportRun::assign()
{
    files::Record& buf = file_.buffer();
    const int expected = int(columns_.size());
    // One more than the columns, to tell whether the line has more.
    splitRecord(ctx_, split_, columns_.size() + 1);
    // The split takes no more fields than the line counts, so a line split
    // into exactly the columns needs no count of its own.
    const int fields = split_.fields.size() == columns_.size() ? expected : fieldCount(ctx_);
    if (fields < expected) {
        // With 5 columns and a line of 3 fields, c runs over 3 and 4. Only the first assigned one
        // is reported, and a shortage that touches no assigned column goes unmentioned.
        for (int c = fields; c < expected; ++c)
            if (!assigned_[std::size_t(c)].empty()) {
                problem(columns_[std::size_t(c)].name,
                        QStringLiteral("the line has %1 fields, %2 expected: the fields from here on are left blank")
                            .arg(fields)
                            .arg(expected),
                        true);
                break;
            }
    }
    // The line's fields may run out before the columns: the rest keep their values.
    const std::size_t read = std::min(split_.fields.size(), columns_.size());
    for (std::size_t c = 0; c < read; ++c)
        if (!assigned_[c].empty())
            readColumn(c, split_.fields[c], buf);
    // With 5 columns and a line of 7 fields the split stops at 6, which is enough to show there is
    // more. The report then names Field_6 as the first one not read.
    if (fields > expected && split_.fields.size() > columns_.size())
        problem(QStringLiteral("Field_%1").arg(expected + 1),
                QStringLiteral("the line has %1 fields, %2 expected: the fields from here on are not read")
                    .arg(fields)
                    .arg(expected),
                true);
}

namespace {

// The field as the reader's field holds it: cut to its width, without
// trailing blanks; `cut` keeps the text when it had to be cut.
QStringView heldText(QStringView field, QString& cut)
{
    using Held = decltype(data::Context::ImportExport_Field);
    // Text over the width goes through the reader's own type, so that it is cut exactly as the
    // reader would cut it. The view returned then points into `cut`, which must outlive it and is
    // overwritten by the next field that is cut.
    if (field.size() > Held::capacity) {
        cut = Held(field.toString()).qstr();
        return cut;
    }
    // Only the end is trimmed; leading blanks belong to the value.
    qsizetype n = field.size();
    while (n > 0 && (field[n - 1] == u' ' || field[n - 1] == u'\0'))
        --n;
    return field.left(n);
}

// Plain ASCII is copied unit by unit. The first character beyond it drops the copy made so far and
// leaves the whole text to Qt's conversion.
std::string utf8(QStringView text)
{
    std::string out(std::size_t(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.toUtf8().toStdString();
        out[std::size_t(i)] = char(c);
    }
    return out;
}

} // namespace

// Goes one of two ways. Without a formatting picture each assigned field takes the raw text or
// reads it as a number for itself; with one, the text is read once by the picture and the result
// shared among the fields.
void ImportRun::readColumn(std::size_t c, QStringView field, files::Record& buf)
{
    const QStringView raw = heldText(field, cut_);
    const ColumnPicture& pic = pictures_[c];
    const bool blank = blankText(raw);
    if (!pic.formatted()) {
        // A blank text counts as checked from the start, so an empty number is stored without a
        // complaint.
        bool checked = blank;
        for (const files::FieldDesc* f : assigned_[c]) {
            if (f->isText()) {
                f->set(buf, files::Value(utf8(raw)));
                continue;
            }
            bool reads = true;
            // Once a text has been reported, no flag is passed and `reads` stays true. "abc"
            // assigned to two number fields is thus reported for the first and stored silently in
            // the second.
            const double number = numberOfText(raw, checked ? nullptr : &reads);
            if (!reads) {
                checked = true;
                problem(columns_[c].name,
                        QStringLiteral("\"%1\" is not a number: %2 stored")
                            .arg(raw.trimmed().toString(), picture::plainText(number)),
                        true);
            }
            f->set(buf, files::Value(number));
        }
        return;
    }
    // A formatted column is checked by its picture alone.
    const QString text = raw.toString();
    const std::optional<double> value = pic.deformat(text);
    const bool refused = !value && !blank; // stored as blank or 0
    if (refused)
        problem(columns_[c].name,
                QStringLiteral("\"%1\" is not %2 of the picture %3: 0 stored")
                    .arg(text.trimmed(), pic.isDate() ? QStringLiteral("a date") : QStringLiteral("a value"),
                         pic.text()),
                true);
    for (const files::FieldDesc* f : assigned_[c]) {
        if (f->isText())
            f->set(buf, files::Value(refused ? std::string() : utf8(pic.deformatText(text, value))));
        else
            f->set(buf, files::Value(refused ? 0.0 : pic.number(text, value)));
    }
}

// Tells whether the line must be left out for want of a key, and does the counting and reporting
// itself. Only a unique text key is tested: a number has no blank form, and a key that is not
// unique may repeat.
bool ImportRun::blankKey()
{
    const files::FieldDesc& f = matchField_;
    if (!match_.unique || !f.isText())
        return false;
    const files::Value key = f.get(file_.buffer());
    if (!blankText(std::get<std::string>(key)))
        return false;
    ++skipped_;
    // Without a key column the name is empty, which stands for the whole line.
    problem(matchColumn_ >= 0 ? columns_[std::size_t(matchColumn_)].name : QString(),
            QStringLiteral("the key %1 is blank: skipped").arg(offeredName(m_, f)), false);
    return true;
}

// Gives a customer without a number one made from its name and the running row count. On the 7th
// line the last name "smith" gives "S0007"; with no last name, the company "Acme" gives "AC007".
void ImportRun::makeCustomerNo()
{
    auto& cus = ctx_.CUS;
    // Counted before the test, so lines that bring their own number move the count on too.
    ++rowCount_;
    if (!cus.CustomerNo.empty())
        return;
    const QString last = cus.LName.qstr().trimmed(), company = cus.Company.qstr().trimmed();
    QString prefix;
    int digits = 0;
    if (!last.isEmpty()) {
        prefix = last.left(1).toUpper();
        digits = 4;
    } else if (!company.isEmpty()) {
        prefix = company.left(2).toUpper();
        digits = 3;
    } else {
        // With neither a last name nor a company there is no prefix, and the number stays blank.
        return;
    }
    // Counts on without wrapping, past numbers already taken.
    data::Customer probe;
    // Rows found go into probe, so the lookup does not overwrite the customer being filled in.
    files::View v(ctx_.connection(), data::Customer::table(), &data::Customer::CustomerNo_Key.get());
    for (;;) {
        const QString no = prefix + QStringLiteral("%1").arg(rowCount_, digits, 10, QChar('0'));
        v.setRange({files::Value(no.toStdString())});
        v.toStart();
        if (v.next(probe) == files::Status::RecordNotFound) {
            cus.CustomerNo = no;
            return;
        }
        // The raised count stays: if "S0007" is taken and "S0008" given, the next line starts at
        // 9.
        ++rowCount_;
    }
}

// Writes the buffer as findStored() marked it. False means the run has to stop; a line refused for
// its own sake is counted, reported and answered with true.
bool ImportRun::write()
{
    platform::killPoint("import.record");
    files::FileManager& file = file_;
    const files::Level l = found_ ? file.tryUpdate() : file.tryInsert();
    if (l == files::Level::Benign) {
        ++(found_ ? updated_ : added_);
        // Updates leave the number of records alone, so only additions go towards the count
        // record.
        if (!found_)
            ++batchAdded_;
        // Remembered until the batch is committed, because a rollback turns these lines into
        // unwritten ones.
        batchLines_.push_back(lineNo_);
        return true;
    }
    const files::Status st = file.status();
    // A key already taken or a record changed elsewhere concerns this line alone, so the import
    // goes on with the next one.
    if (st == files::Status::DupKey || st == files::Status::RecordChanged) {
        notWritten_.push_back(lineNo_);
        ++skipped_;
        const files::FieldDesc& key = matchField_;
        problem(matchColumn_ >= 0 ? columns_[std::size_t(matchColumn_)].name : QString(),
                st == files::Status::DupKey
                    ? QStringLiteral("the key %1 \"%2\" is already taken: skipped")
                          .arg(offeredName(m_, key),
                               QString::fromStdString(files::toText(key.get(file.buffer()))).trimmed())
                    : QStringLiteral("the record was changed by another station meanwhile: skipped"),
                false);
        return true;
    }
    stop(QString::fromStdString(ctx_.connection().lastError()));
    return false;
}

// Handles the line read ahead, then reads the next, so that the step with the last line can
// already answer Done.
process::RecordProcess::Step ImportRun::item()
{
    using Step = process::RecordProcess::Step;
    if (failed_)
        return Step::Stop;
    if (!haveLine_)
        return Step::Done;
    if (!findStored())
        return Step::Stop;
    assign();
    // Comes after assign(), which fills the names it builds on, and before the key is tested, so
    // that a number made here can still count as the key.
    if (&table_ == &data::Customer::table())
        makeCustomerNo();
    if (!blankKey() && !write())
        return Step::Stop;
    haveLine_ = readLine();
    return haveLine_ ? Step::More : Step::Done;
}

bool ImportRun::beginBatch()
{
    if (failed_)
        return false;
    // What the last batch wrote is committed by now and must not be listed as lost if this one
    // fails.
    batchLines_.clear();
    batchAdded_ = 0;
    // A transaction still open here is the one prepare() began for Empty file, which spans all
    // batches.
    if (tx_)
        return true;
    tx_ = std::make_unique<files::Transaction>(ctx_.connection());
    if (!tx_->ok()) {
        tx_.reset();
        stop(QString::fromStdString(ctx_.connection().lastError()));
        return false;
    }
    // finish() builds the keys left out here, after a failure as well as after success.
    if (buildKeysAtEnd_ &&
        files::leaveOutKeys(ctx_.connection(), table_, files::keysBuiltAtTheEnd(table_, nullptr)) !=
            files::Status::Ok) {
        stop(QString::fromStdString(ctx_.connection().lastError()));
        tx_.reset();
        return false;
    }
    return true;
}

bool ImportRun::endBatch()
{
    if (failed_)
        return false;
    if (options_.emptyFile)
        return true; // one transaction to the end
    // The file's count moves with each batch, in its transaction: a run that
    // is killed or stops later leaves it true for what was committed.
    if (m_.countRecord && batchAdded_ > 0 && tx_) {
        // A batch that added 40 records raises the stored total by 40 within the same transaction.
        files::FileManager& totals = ctx_.Access.TotalInv;
        files::FileInUse use(totals);
        ctx_.TOT.RecordNo = m_.countRecord;
        // If the count record cannot be opened or found, the batch is committed without it; only a
        // failed change to it stops the run.
        if (use.ok() && totals.tryFetch(data::TotalInv::RecordNo_Key) == files::Level::Benign &&
            !rules::addToStored(totals, {{"TotalItems", double(batchAdded_)}})) {
            stop(QString::fromStdString(ctx_.connection().lastError()));
            tx_.reset();
            return false;
        }
    }
    batchAdded_ = 0;
    return commit();
}

// Having nothing to commit counts as success. Clearing tx_ is what makes beginBatch() open a new
// transaction.
bool ImportRun::commit()
{
    if (!tx_)
        return true;
    const files::Status st = tx_->commit();
    tx_.reset();
    if (st != files::Status::Ok) {
        stop(QString::fromStdString(ctx_.connection().lastError()));
        return false;
    }
    return true;
}

// Keeps the first reason, as later errors tend to follow from it. Nothing is rolled back here:
// that is left to the caller or to finish().
void ImportRun::stop(const QString& why)
{
    if (failed_)
        return;
    failed_ = true;
    failure_ = why.isEmpty() ? QStringLiteral("the file could not be written") : why;
}

// The argument is not used: failed_ alone decides between commit and rollback, so a cancelled run
// keeps what it wrote.
void ImportRun::finish(bool)
{
    // Makes a second call harmless, such as the destructor's after a normal end.
    if (finished_)
        return;
    finished_ = true;
    files::FileManager& file = file_;
    if (failed_) {
        // Rolled back: the batch (or with Empty file the whole import) is undone.
        tx_.reset();
        // The batches committed before went without some keys: built now, or
        // at the next start should this fail too.
        if (buildKeysAtEnd_) {
            // Needs a transaction of its own, as the failed one is already gone.
            files::Transaction keys(ctx_.connection());
            if (keys.ok() && files::buildMissingKeys(ctx_.connection(), table_) == files::Status::Ok)
                keys.commit();
        }
        // The lines of the batch in hand had been written, but the rollback has undone them.
        if (!options_.emptyFile)
            for (std::int64_t n : batchLines_)
                notWritten_.push_back(n);
        if (options_.emptyFile) {
            added_ = updated_ = 0;
        }
    } else if (file.isOpen()) {
        // endBatch() may already have committed the last batch, while the keys and the count below
        // still need a transaction.
        if (!tx_)
            tx_ = std::make_unique<files::Transaction>(ctx_.connection());
        if (buildKeysAtEnd_ && tx_->ok() &&
            files::buildMissingKeys(ctx_.connection(), table_) != files::Status::Ok)
            stop(QString::fromStdString(ctx_.connection().lastError()));
        // The file's count as it now stands, in the last transaction.
        if (m_.countRecord && tx_->ok()) {
            files::FileManager& totals = ctx_.Access.TotalInv;
            if (totals.tryOpen() == files::Level::Benign) {
                ctx_.TOT.RecordNo = m_.countRecord;
                if (totals.tryFetch(data::TotalInv::RecordNo_Key) == files::Level::Benign) {
                    // Sets the total outright from the records in the file, where endBatch() only
                    // added to it, so any earlier difference is evened out.
                    ctx_.TOT.TotalItems = std::int32_t(file.records());
                    if (totals.tryUpdate() != files::Level::Benign)
                        stop(QString::fromStdString(ctx_.connection().lastError()));
                }
                totals.close();
            }
        }
        // Building keys or updating the count can call stop(), and the transaction is then
        // dropped.
        if (!failed_)
            commit();
        else
            tx_.reset();
    }
    IMPORTBASIC_CLOSEFILE(ctx_);
    if (file.isOpen())
        file.close();
    errors::ErrorManager* em = data::Library::get().errors();
    // Asked only now, since the closing steps above can fail as well.
    if (failed_) {
        QString text = QStringLiteral("The import stopped at line %1: %2.").arg(lineNo_).arg(failure_);
        text += options_.emptyFile ? QStringLiteral("  %1 was left as it was.")
                                         .arg(QString::fromStdString(table_.diskName()))
                                   : QStringLiteral("  The lines before the last batch were imported.");
        em->show(text, QStringLiteral("Import Failed"), errors::Icon::Hand);
    }
    // Lines of a batch rolled back were added after those skipped one by one, so the list may be
    // out of order.
    std::sort(notWritten_.begin(), notWritten_.end());
}

ImportSummary ImportRun::summary() const
{
    ImportSummary s;
    s.linesRead = linesRead_;
    s.added = added_;
    s.updated = updated_;
    s.skipped = skipped_;
    s.problems = problems_;
    // Stable, so that problems of one line stay in the order they were found.
    std::stable_sort(s.problems.begin(), s.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return s;
}

QString ImportSummary::text() const
{
    QString out = QStringLiteral("Lines read: %1\nRecords added: %2\nRecords updated: %3\nRecords skipped: %4\n")
                      .arg(linesRead)
                      .arg(added)
                      .arg(updated)
                      .arg(skipped);
    if (problems.empty())
        return out + QStringLiteral("\nEvery line was taken as it stood.\n");
    out += QStringLiteral("\nLines not taken as they stood:\n");
    for (const Problem& p : problems)
        out += QStringLiteral("Line %1%2: %3\n")
                   .arg(p.line)
                   .arg(p.column.isEmpty() ? QString() : QStringLiteral(", ") + p.column)
                   .arg(p.reason);
    return out;
}

// QSaveFile writes beside the target and replaces it on commit, so a failed write leaves an
// existing file as it was.
bool ImportSummary::save(const QString& path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = text().toUtf8();
    return f.write(bytes) == bytes.size() && f.commit();
}

// The steps hold a pointer to this run, which must therefore outlive the process returned.
std::unique_ptr<process::RecordProcess> ImportRun::makeProcess(QObject* parent)
{
    auto p = std::make_unique<process::RecordProcess>(
        process::Texts{QStringLiteral("Importing Records"), m_.importText}, parent);
    p->item = [this] { return item(); };
    p->share = [this] { return share(); };
    p->beginBatch = [this] { return beginBatch(); };
    p->endBatch = [this] { return endBatch(); };
    // A batch is committed at least every half second.
    p->setSlice(400, 0);
    p->setBatchLimit(batchLimit_);
    return p;
}

bool ImportRun::runToEnd()
{
    if (!prepare()) {
        // Also reached when the operator declines or no line is left; the reader still has to be
        // closed.
        finish(false);
        return false;
    }
    // Batches as the window's process makes them, so a run without a window
    // commits as often as one with it.
    const bool completed = makeProcess()->runHere();
    finish(completed);
    // finish() can itself fail at the last commit, after the process has completed, so failed_ is
    // asked too.
    return completed && !failed_;
}

} // namespace exchange
