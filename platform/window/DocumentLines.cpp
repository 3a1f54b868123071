/*
 * Keeps a document's lines numbered in order and shows them in a list with buttons to add, change,
 * move and delete. LineFile does the work on the file: inserting, moving or deleting a line reads
 * the document's lines inside a Posting and rewrites item numbers one by one, in an order that
 * leaves the number to be taken free. DocumentLines passes the user's choice on, shows an error
 * text and re-reads the lines. Both work through the file manager's one buffer, which the
 * rewriting overwrites, so a record needed later has to be copied first.
 */
#include "platform/window/DocumentLines.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace window {

using files::Int32;
using files::RecordPtr;

namespace {
// Names of the steps of a renumbering; they end up in the error text and tell which step failed.
const QString PutUpdSeq = QStringLiteral("Put Upd Seq");
const QString PutSwapOut = QStringLiteral("Put Swap Out");
const QString ShiftStage = QStringLiteral("Shift Stage");
const QString FinalMove = QStringLiteral("Final Move");
// The lines a document's list keeps in view however small the window.
constexpr int MinimumLines = 4;
} // namespace

// config_ has to be set first, since the two fields are looked up through its key. That key must
// have the document number as its first component and the item number as its second.
LineFile::LineFile(LinesConfig config)
    : config_(std::move(config)), document_(&table().fieldAt(config_.key->components[0].field)),
      item_(&table().fieldAt(config_.key->components[1].field))
{
}

Int32 LineFile::documentOf(const files::Record& r) const
{
    return Int32(files::toInt(document_->get(r)));
}

Int32 LineFile::itemOf(const files::Record& r) const
{
    return Int32(files::toInt(item_->get(r)));
}

QString LineFile::swapErrorText(const std::string& driverError, Int32 documentNo, Int32 itemNo,
                                const QString& section) const
{
    const QString prefix = QString::fromStdString(table().prefix());
    // The first arg() call fills %1 to %5 at once; each later one fills the lowest number left, so
    // the document number becomes %6, the item field's name %7, its number %8 and the section %9.
    // Their order must follow the text.
    return QStringLiteral("Record swap error: |%1|%2, %3|Key Field %4:%5 = %6|Key Field %4:%7 = %8|Section = %9|")
        .arg(QString::fromStdString(driverError), QString::fromStdString(table().label()),
             QString::fromStdString(config_.key->name), prefix, QString::fromStdString(document_->name))
        .arg(documentNo)
        .arg(QString::fromStdString(item_->name))
        .arg(itemNo)
        .arg(section);
}

files::Status LineFile::read(Int32 documentNo, std::vector<RecordPtr>& out)
{
    out.clear();
    return files::readRange(config_.file->connection(), *config_.key, {files::Value(std::int64_t(documentNo))},
                            [&](const files::Record& r) {
                                RecordPtr copy = table().create();
                                table().copy(*copy, r);
                                out.push_back(std::move(copy));
                            });
}

files::PostResult LineFile::readFor(Int32 documentNo, std::vector<RecordPtr>& out)
{
    const files::Status st = read(documentNo, out);
    if (st == files::Status::Ok)
        return {};
    config_.file->note(st);
    return files::failedOn(*config_.file);
}

std::vector<RecordPtr> LineFile::lines(Int32 documentNo)
{
    std::vector<RecordPtr> out;
    read(documentNo, out);
    return out;
}

Int32 LineFile::nextItemNo(Int32 documentNo)
{
    files::View v(config_.file->connection(), table(), config_.key);
    v.setRange({files::Value(std::int64_t(documentNo))});
    v.setDrafts(files::Drafts::OwnStation);
    v.toEnd();
    RecordPtr last = table().create();
    if (v.previous(*last) != files::Status::Ok)
        return 1;
    return itemOf(*last) + 1;
}

// Gives a line a new item number through the manager's buffer. The stored record is copied back,
// so the line in memory has its new number and can be written again, as move() does with the moved
// line. On failure the line keeps its old number.
bool LineFile::put(files::Record& line, Int32 itemNo, const QString& section, LineChange& out)
{
    files::FileManager& f = *config_.file;
    table().copy(f.buffer(), line);
    item_->set(f.buffer(), files::Value(std::int64_t(itemNo)));
    if (f.tryUpdate() == files::Level::Benign) {
        table().copy(line, f.buffer());
        return true;
    }
    QString where = section;
    if (f.status() == files::Status::DupKey && f.errorKey() != config_.key->name)
        where += QStringLiteral(" (NKD)");
    out.error = swapErrorText(f.errorDetail(), documentOf(line), itemNo, where);
    return false;
}

bool LineFile::renumber(const std::vector<RecordPtr>& all, Int32 from, LineChange& out)
{
    // Closes gaps from `from` on and needs the lines in ascending order, so that each number taken
    // is already free. After item 3 of 1 to 5 is deleted, from 2: item 2 stays, 4 becomes 3 and 5
    // becomes 4.
    Int32 next = from;
    for (const RecordPtr& r : all) {
        files::Record& d = *r;
        if (itemOf(d) < from)
            continue;
        if (itemOf(d) != next && !put(d, next, PutUpdSeq, out))
            return false;
        ++next;
    }
    return true;
}

bool LineFile::start(files::Posting& p, Int32 documentNo, std::vector<RecordPtr>& all, Int32 itemNo,
                     const QString& section, LineChange& out)
{
    p.writes(*config_.file);
    if (p.begin() && p.check(readFor(documentNo, all)))
        return true;
    out.error = swapErrorText(config_.file->connection().lastError(), documentNo, itemNo, section);
    return false;
}

LineChange LineFile::insert(Int32 documentNo, Int32 at)
{
    LineChange out;
    files::FileManager& f = *config_.file;
    RecordPtr line = table().create();
    // The new line is in the manager's buffer and put() will overwrite it, so it is set aside.
    table().copy(*line, f.buffer());
    files::Posting p(f.connection(), files::Posting::Reports::Silent);
    std::vector<RecordPtr> all;
    if (!start(p, documentNo, all, at, PutUpdSeq, out))
        return out;
    const auto from = std::find_if(all.begin(), all.end(), [&](const RecordPtr& r) { return itemOf(*r) >= at; });
    if (at <= 0 || from == all.end()) {
        at = all.empty() ? 1 : itemOf(*all.back()) + 1;
    } else {
        // From the last line up, so that no two lines ever share a number.
        for (auto r = all.rbegin(); r.base() != from; ++r)
            if (!put(**r, itemOf(**r) + 1, PutUpdSeq, out))
                return out;
    }
    table().copy(f.buffer(), *line);
    document_->set(f.buffer(), files::Value(std::int64_t(documentNo)));
    item_->set(f.buffer(), files::Value(std::int64_t(at)));
    if (f.tryInsert() != files::Level::Benign) {
        out.error = swapErrorText(f.errorDetail(), documentNo, at, PutUpdSeq);
        p.fail(f);
        return out;
    }
    table().copy(*line, f.buffer());
    if (!p.end()) {
        out.error = swapErrorText(f.connection().lastError(), documentNo, at, PutUpdSeq);
        return out;
    }
    table().copy(f.buffer(), *line);
    out.itemNo = at;
    out.done = true;
    return out;
}

LineChange LineFile::move(Int32 documentNo, std::int64_t lineId, LineMove m)
{
    LineChange out;
    files::Posting p(config_.file->connection(), files::Posting::Reports::Silent);
    std::vector<RecordPtr> all;
    if (!start(p, documentNo, all, 0, PutSwapOut, out))
        return out;
    int at = -1;
    for (int i = 0; i < int(all.size()); ++i)
        if (all[std::size_t(i)]->_id == lineId)
            at = i;
    const bool down = m == LineMove::Down || m == LineMove::Bottom;
    const bool onePlace = m == LineMove::Up || m == LineMove::Down;
    const int step = down ? 1 : -1;
    if (at < 0 || at + step < 0 || at + step >= int(all.size()))
        return out; // the first line up, the last down: nothing moves
    files::Record& moved = *all[std::size_t(at)];
    out.itemNo = itemOf(moved);
    Int32 from = itemOf(moved);
    // Parked above every number while the others shift into its place.
    const Int32 parking = itemOf(*all.back()) + 1;
    if (!put(moved, parking, PutSwapOut, out))
        return out;
    Int32 to = from;
    for (int k = at + step; k >= 0 && k < int(all.size()); k += step) {
        files::Record& d = *all[std::size_t(k)];
        // Read before put(), which changes the number in d; it is the place that falls free for
        // the next line.
        to = itemOf(d);
        if (!put(d, from, ShiftStage, out))
            return out;
        if (onePlace)
            break;
        from = to;
    }
    if (!put(moved, to, FinalMove, out))
        return out;
    if (!p.end()) {
        out.error = swapErrorText(config_.file->connection().lastError(), documentNo, to, FinalMove);
        return out;
    }
    table().copy(config_.file->buffer(), moved);
    out.itemNo = to;
    out.done = true;
    return out;
}

bool LineFile::giveBackAndDelete(files::Posting& p, const files::Record& line, LineEnd why, bool giveBack)
{
    // The give-back comes first and may stop the deletion. The buffer is loaded after it, so
    // nothing it leaves there decides which record goes.
    if (giveBack && config_.giveBack && !p.check(config_.giveBack(line, why)))
        return false;
    files::FileManager& f = *config_.file;
    table().copy(f.buffer(), line);
    if (f.tryDeleteRecord() != files::Level::Benign) {
        p.fail(f);
        return false;
    }
    return true;
}

LineChange LineFile::deleteLine(Int32 documentNo, std::int64_t lineId, bool giveBack)
{
    LineChange out;
    files::Posting p(config_.file->connection());
    p.writes(*config_.file);
    if (!p.begin())
        return out;
    std::vector<RecordPtr> all;
    if (!p.check(readFor(documentNo, all)))
        return out;
    auto it = std::find_if(all.begin(), all.end(), [&](const RecordPtr& r) { return r->_id == lineId; });
    if (it == all.end())
        return out; // deleted meanwhile: nothing to give back
    const RecordPtr line = std::move(*it);
    // The line has to leave the list before renumber(), which could otherwise write it again.
    all.erase(it);
    // The line above is where the highlight goes and where renumbering starts: deleting item 3
    // gives 2, and deleting item 1 gives 1, the number the next line then takes.
    out.itemNo = std::max<Int32>(1, itemOf(*line) - 1);
    if (giveBackAndDelete(p, *line, LineEnd::Deleted, giveBack) && renumber(all, out.itemNo, out))
        out.done = bool(p.end());
    return out;
}

files::PostResult LineFile::deleteAll(Int32 documentNo)
{
    files::Posting p(config_.file->connection());
    p.writes(*config_.file);
    if (!p.begin())
        return p.end();
    std::vector<RecordPtr> all;
    if (p.check(readFor(documentNo, all)))
        for (const RecordPtr& line : all)
            if (!giveBackAndDelete(p, *line, LineEnd::Cancelled, true))
                break;
    // end() is called whether or not a line failed, as its value is what the caller gets. Nothing
    // is renumbered, since no line is to remain.
    return p.end();
}

// ---------------------------------------------------------------------------

namespace {
struct ButtonDef {
    const char* name;
    const char* text;
    const char* tip;
};
constexpr ButtonDef Buttons[] = {
    {"MOVEUP", "Up", "Move Highlighted Record up one line..."},
    {"MOVEBEGIN", "Top", "Move Highlighted Record to the top..."},
    {"MOVEDOWN", "Down", "Move Highlighted Record down one line..."},
    {"MOVEEND", "Bottom", "Move Highlighted Record to the bottom..."},
    {"INSERT", "&Insert", "Add a line..."},
    {"CHANGE", "&Change", "Change the highlighted line..."},
    {"DELETE", "&Delete", "Delete the highlighted line..."},
};
} // namespace

DocumentLines::DocumentLines(platform::ThreadContext& ctx, errors::ErrorManager& errors, LinesConfig config,
                             QWidget* parent)
    : QWidget(parent), ctx_(ctx), errors_(errors), file_(std::move(config)), list_(nullptr)
{
    const LinesConfig& c = file_.config();
    list_ = new PagedList(ctx.connection(), file_.table(), c.columns(), this);
    list_->setObjectName("LIST");
    list_->setErrors(&errors_);
    list_->setLocatorPrompt(QString());
    // A new document is a draft until it is saved: its own lines show here all the same.
    list_->setDrafts(files::Drafts::OwnDocument);
    list_->setRowsShown(8);
    list_->setGridLines(c.gridLines);
    list_->table()->installEventFilter(this);
    // However little room the form has, a few lines stay in view: the form scrolls instead.
    QTableView* table = list_->table();
    // Header, four rows, the frame on both sides and a horizontal scroll bar: with 24, 20, 1 and
    // 16 pixels that is 24 + 80 + 2 + 16 = 122.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            MinimumLines * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth() +
                            table->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    connect(list_, &PagedList::activated, this, [this] { changeLine(); });

    auto* buttons = new QHBoxLayout;
    for (const ButtonDef& b : Buttons) {
        auto* p = new QPushButton(QString::fromLatin1(b.text), this);
        p->setObjectName(b.name);
        p->setToolTip(QString::fromLatin1(b.tip));
        p->setAutoDefault(false);
        buttons->addWidget(p);
        if (std::string_view(b.name) == "INSERT")
            buttons->insertStretch(-1);
    }
    // The buttons are found by the object names set in the loop, so a name changed in the table
    // above has to change here too.
    connect(button("MOVEUP"), &QPushButton::clicked, this, [this] { moveLine(LineMove::Up); });
    connect(button("MOVEDOWN"), &QPushButton::clicked, this, [this] { moveLine(LineMove::Down); });
    connect(button("MOVEBEGIN"), &QPushButton::clicked, this, [this] { moveLine(LineMove::Top); });
    connect(button("MOVEEND"), &QPushButton::clicked, this, [this] { moveLine(LineMove::Bottom); });
    connect(button("INSERT"), &QPushButton::clicked, this, [this] { insertLine(); });
    connect(button("CHANGE"), &QPushButton::clicked, this, [this] { changeLine(); });
    connect(button("DELETE"), &QPushButton::clicked, this, [this] { deleteLine(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    layout->addLayout(buttons);
}

QPushButton* DocumentLines::button(const char* name) const
{
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

void DocumentLines::showDocument()
{
    list_->setKey(file_.config().key);
    list_->setRange({files::Value(std::int64_t(documentNo()))});
    refresh();
}

void DocumentLines::refresh()
{
    list_->refresh();
    if (!list_->current() && !list_->empty())
        list_->home();
    // The lines are read again from the file, apart from what the list shows, and summed() comes
    // after, so that its receivers find the new ones.
    lines_ = file_.lines(documentNo());
    emit summed();
}

void DocumentLines::highlight(Int32 itemNo)
{
    list_->locate({files::Value(std::int64_t(documentNo())), files::Value(std::int64_t(itemNo))});
    refresh();
}

bool DocumentLines::refused()
{
    const QString why = file_.config().refusal ? file_.config().refusal() : QString();
    if (why.isEmpty())
        return false;
    errors_.show(why, errors::caption::Whoops);
    return true;
}

runtime::Task DocumentLines::insertLine()
{
    return callLineForm(platform::InsertRecord);
}

runtime::Task DocumentLines::changeLine()
{
    return callLineForm(platform::ChangeRecord);
}

runtime::Task DocumentLines::callLineForm(int request)
{
    // refused() is asked last because it shows a message, which a busy or view-only list should
    // not raise.
    if (busy_ || viewOnly_ || refused())
        co_return;
    files::Record& line = file_.config().file->buffer();
    const files::FieldDesc& document = file_.table().fieldAt(file_.config().key->components[0].field);
    if (request == platform::ChangeRecord) {
        const files::Record* r = list_->current();
        if (!r)
            co_return;
        file_.table().copy(line, *r);
    } else {
        file_.table().clear(line);
        document.set(line, files::Value(std::int64_t(documentNo())));
    }
    if (beforeAction)
        beforeAction();
    busy_ = true;
    ctx_.GlobalRequest = request;
    QPointer<DocumentLines> self(this);
    const int response = co_await runtime::call(file_.config().lineForm, ctx_);
    if (!self)
        co_return;
    busy_ = false;
    ctx_.GlobalResponse = 0;
    // The form shares this buffer, so the line is shown only if it still carries this document's
    // number.
    if (response == platform::RequestCompleted && files::toInt(document.get(line)) == documentNo())
        list_->showRecord(line);
    refresh();
}

void DocumentLines::deleteLine()
{
    if (busy_ || viewOnly_ || refused())
        return;
    const files::Record* r = list_->current();
    if (!r)
        return;
    // The id is kept, not the record: r points to the list's own, which may change while the
    // questions are open.
    const std::int64_t id = r->_id;
    // Without a question, or with a blank one, the line is given back. Answering no only skips
    // that; the deletion is confirmed separately.
    bool giveBack = true;
    if (const auto& ask = file_.config().giveBackQuestion) {
        if (const QString question = ask(*r); !question.isEmpty())
            giveBack = errors_.askYes(question, errors::caption::ExcuseMe, errors::No);
    }
    if (beforeAction)
        beforeAction();
    if (!errors_.confirmDelete())
        return;
    const LineChange c = file_.deleteLine(documentNo(), id, giveBack);
    report(c);
    if (c.done)
        highlight(c.itemNo);
    else
        refresh();
}

void DocumentLines::moveLine(LineMove m)
{
    const files::Record* r = list_->current();
    if (busy_ || !r)
        return;
    const std::int64_t id = r->_id;
    if (beforeAction)
        beforeAction();
    const LineChange c = file_.move(documentNo(), id, m);
    report(c);
    if (c.done)
        highlight(c.itemNo);
    else
        refresh();
    // Clicking a button can take the focus; back in the table, the arrow, Insert and Delete keys
    // work at once.
    list_->table()->setFocus();
}

void DocumentLines::report(const LineChange& c)
{
    if (!c.error.isEmpty())
        errors_.show(c.error, SwapErrorCaption, errors::Icon::Hand);
}

bool DocumentLines::eventFilter(QObject* o, QEvent* e)
{
    if (o == list_->table() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Insert) {
            insertLine();
            // True keeps the key from the table, which sees other keys as usual.
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteLine();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace window
