/*
 * Holds the state behind a window where fields are chosen for an export: the fields on offer, the
 * ordered list of chosen ones and the marks on both. load() fills the list from rows stored for
 * this member, add(), remove() and the shifts change it, and close() stores names and options
 * again. makeRun() hands the list as it then stands to the run that exports. Each list has a
 * parallel vector of marks, so a change to one must be made to the other at the same index.
 */
#include "exchange/ExportModel.h"

#include "data/Context.h"
#include "data/Library.h"
#include "exchange/Csv.h"
#include "platform/files/Connection.h"
#include "platform/files/View.h"
#include "platform/settings/Settings.h"

#include <algorithm>

namespace exchange {

// New entries come unmarked. After shrinking, current falls back to the last entry, or to -1 when
// none is left (n = 0 gives 0 - 1), and an anchor beyond the end is dropped.
void Marks::resize(std::size_t n)
{
    marked.resize(n, false);
    if (current >= int(n))
        current = int(n) - 1;
    if (anchor >= int(n))
        anchor = -1;
}

void Marks::pick(int entry)
{
    if (entry < 0 || entry >= int(marked.size()))
        return;
    std::fill(marked.begin(), marked.end(), false);
    marked[std::size_t(entry)] = true;
    current = anchor = entry;
}

// The anchor moves here even when the entry is being unmarked, so a following extend() starts from
// it.
void Marks::toggle(int entry)
{
    if (entry < 0 || entry >= int(marked.size()))
        return;
    marked[std::size_t(entry)] = !marked[std::size_t(entry)];
    current = anchor = entry;
}

// Replaces the marks by the span between anchor and entry, in either direction: anchor 5 and entry
// 2 mark 2 to 5. The anchor stays, so a further extend(7) gives 5 to 7. Without an anchor it acts
// as pick().
void Marks::extend(int entry)
{
    if (entry < 0 || entry >= int(marked.size()))
        return;
    if (anchor < 0) {
        pick(entry);
        return;
    }
    const int lo = std::min(anchor, entry), hi = std::max(anchor, entry);
    for (int i = 0; i < int(marked.size()); ++i)
        marked[std::size_t(i)] = i >= lo && i <= hi;
    current = entry;
}

bool Marks::any() const
{
    return std::find(marked.begin(), marked.end(), true) != marked.end();
}

namespace {

// May be null, so callers test it before reading or writing.
settings::SettingsManager* store()
{
    return data::Library::get().settings();
}

} // namespace

// The marks must have as many entries as all(), since add() indexes them by its positions. The
// first entry is current but not marked.
ExportModel::ExportModel(data::Context& ctx, const Member& member) : ctx_(ctx), m_(member)
{
    allMarks.resize(all().size());
    allMarks.current = all().empty() ? -1 : 0;
}

// Builds the settings key from the member's word: a word "Abc" with "SaveSettings" gives
// "ExpAbcSaveSettings".
QString ExportModel::entry(const char* option) const
{
    return QStringLiteral("Exp") + m_.word + QString::fromLatin1(option);
}

void ExportModel::load()
{
    const QString section = QString::fromLatin1(settings::SettingsManager::DefaultSection);
    if (settings::SettingsManager* s = store()) {
        saveSettings = s->fetchInt(section, entry("SaveSettings"), 0);
        includeHeader = s->fetchInt(section, entry("IncludeHeaderRecord"), 0);
    }
    chosen.clear();
    if (saveSettings != 0) {
        files::View v(ctx_.connection(), data::ImpExp::table(), &data::ImpExp::IEFieldName_Key.get());
        // "E" and the member's letter are the same two values close() puts into the rows it
        // inserts.
        v.setRange({files::Value(std::string("E")), files::Value(m_.letter.toStdString())});
        v.toStart();
        data::ImpExp r;
        while (v.next(r) == files::Status::Ok) {
            const QString name = r.FIELDNAME.qstr().left(50).trimmed();
            const files::FieldDesc* f = m_.table().field(name.toStdString());
            // A name the table doesn't know is kept; only known check codes are left out. Stored
            // rows bring no picture, so it starts empty.
            if (!f || !isCheckCode(m_.table(), *f))
                chosen.push_back({name, QString()});
        }
    }
    chosenMarks = Marks{};
    chosenMarks.marked.assign(chosen.size(), true);
}

// Appends the marked offers in the order of all(). A name already chosen is not added twice; its
// entry is just marked, keeping its place and picture.
void ExportModel::add()
{
    for (std::size_t i = 0; i < all().size(); ++i) {
        if (!allMarks.marked[i])
            continue;
        const Offered& o = all()[i];
        auto it = std::find_if(chosen.begin(), chosen.end(), [&](const ExportField& f) { return f.name == o.name; });
        if (it != chosen.end()) {
            chosenMarks.marked[std::size_t(it - chosen.begin())] = true;
        } else {
            chosen.push_back({o.name, o.picture});
            chosenMarks.marked.push_back(true);
        }
    }
}

void ExportModel::remove()
{
    int current = chosenMarks.current;
    // Runs from the end so that erasing doesn't move entries still to be visited. Each erased
    // entry at or before current pulls it back by one: with 1 and 2 marked and current 2, it goes
    // to 1, then 0.
    for (int i = int(chosen.size()) - 1; i >= 0; --i) {
        if (!chosenMarks.marked[std::size_t(i)])
            continue;
        chosen.erase(chosen.begin() + i);
        chosenMarks.marked.erase(chosenMarks.marked.begin() + i);
        if (i <= current)
            --current;
    }
    chosenMarks.current = chosen.empty() ? -1 : current;
    chosenMarks.anchor = -1;
}

void ExportModel::shiftUp()
{
    const int c = chosenMarks.current;
    if (c <= 0 || c >= int(chosen.size()))
        return;
    std::swap(chosen[std::size_t(c)], chosen[std::size_t(c - 1)]);
    // Elements of a vector<bool> are proxy objects that std::swap can't take as references, hence
    // the vector's own static swap. The mark travels with its field.
    std::vector<bool>::swap(chosenMarks.marked[std::size_t(c)], chosenMarks.marked[std::size_t(c - 1)]);
    chosenMarks.current = c - 1;
}

void ExportModel::shiftDown()
{
    const int c = chosenMarks.current;
    if (c < 0 || c + 1 >= int(chosen.size()))
        return;
    std::swap(chosen[std::size_t(c)], chosen[std::size_t(c + 1)]);
    std::vector<bool>::swap(chosenMarks.marked[std::size_t(c)], chosenMarks.marked[std::size_t(c + 1)]);
    chosenMarks.current = c + 1;
}

std::optional<QString> ExportModel::typeOfCurrent() const
{
    const int c = chosenMarks.current;
    if (c < 0 || c >= int(chosen.size()))
        return std::nullopt;
    return typeShown(chosen[std::size_t(c)].picture, QStringLiteral("Alpha-numeric"));
}

void ExportModel::cancel()
{
    // 2 is still non-zero, so load() and close() treat saving as switched on.
    if (saveSettings != 0 && m_.cancelKeepsSaved)
        saveSettings = 2;
}

// With saving on, brings the stored rows up to date in one transaction; the first failure sets ok
// to false, which skips the remaining steps and the commit. The two settings are written in either
// case, even if the rows failed.
void ExportModel::close()
{
    if (saveSettings != 0) {
        files::FileManager& rows = ctx_.Access.ImpExp;
        if (rows.tryOpen() == files::Level::Benign) {
            bool ok = true;
            {
                files::Transaction tx(ctx_.connection());
                ok = tx.ok();
                // The rows are collected first, so the deletes and inserts below don't happen
                // while the view is being read.
                std::vector<data::ImpExp> stored;
                files::View v(ctx_.connection(), data::ImpExp::table(), &data::ImpExp::IEFieldName_Key.get());
                v.setRange({files::Value(std::string("E")), files::Value(m_.letter.toStdString())});
                v.toStart();
                for (data::ImpExp r; ok && v.next(r) == files::Status::Ok;)
                    stored.push_back(r);
                // A check code saved before it was kept out goes now.
                for (const data::ImpExp& r : stored) {
                    if (!ok || offeredField(m_, r.FIELDNAME.qstr().trimmed()))
                        continue;
                    const files::FieldDesc* f = m_.table().field(r.FIELDNAME.str());
                    if (f && isCheckCode(m_.table(), *f)) {
                        ctx_.IMP = r;
                        ok = rows.tryDeleteRecord() == files::Level::Benign;
                    }
                }
                for (const ExportField& f : chosen) {
                    if (!ok)
                        break;
                    const bool there = std::any_of(stored.begin(), stored.end(), [&](const data::ImpExp& r) {
                        return r.FIELDNAME.qstr().trimmed() == f.name;
                    });
                    if (there)
                        continue;
                    ctx_.IMP = data::ImpExp{};
                    ctx_.IMP.IMPEXP = "E";
                    ctx_.IMP.FILENAME = m_.letter;
                    ctx_.IMP.FIELDNAME = f.name;
                    ok = rows.tryInsert() == files::Level::Benign;
                    data::ImpExp added = ctx_.IMP;
                    // Counting the new row as stored keeps a name that occurs twice in the list
                    // from being inserted twice.
                    stored.push_back(added);
                }
                if (ok)
                    ok = tx.commit() == files::Status::Ok;
            }
            // The transaction object is gone by now. If the table's own status is Ok, the failure
            // came from elsewhere, such as the commit, and the connection's status is reported
            // instead.
            if (!ok)
                rows.report(rows.status() == files::Status::Ok ? ctx_.connection().lastStatus() : rows.status());
            rows.close();
        }
    } else {
        // The header choice isn't kept without saving, so 0 is what gets stored below.
        includeHeader = 0;
    }
    if (settings::SettingsManager* s = store()) {
        const QString section = QString::fromLatin1(settings::SettingsManager::DefaultSection);
        s->update(section, entry("SaveSettings"), saveSettings);
        s->update(section, entry("IncludeHeaderRecord"), includeHeader);
    }
}

// Uses includeHeader as it is now. close() clears it when saving is off, so a run that should
// write the header must be made before that.
std::unique_ptr<ExportRun> ExportModel::makeRun() const
{
    return std::make_unique<ExportRun>(ctx_, m_, chosen, includeHeader != 0);
}

} // namespace exchange
