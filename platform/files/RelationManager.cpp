/*
 * Carries updates and deletions from a record to its child records, and opens and closes a file
 * together with the files related to it. Relations are registered at the first look at children()
 * or parents(). posted() wraps a change in a Posting, and updateCascading() or deleteCascading()
 * then recurses through the relations whose rule is Cascade, finding child ids with childIds() and
 * loading each child into its file's own buffer. Those buffers are shared with the callers, so the
 * Posting must know each file before the work starts.
 */
#include "platform/files/RelationManager.h"

#include "platform/files/Posting.h"

#include <cstdio>
#include <cstdlib>

namespace files {

RelationManager::RelationManager(FileManager& file) : file_(file) {}

void RelationManager::registerOnce()
{
    if (registered_)
        return;
    // Set before the call, so that a registration which asks for children() or parents() of this
    // manager does not start itself again.
    registered_ = true;
    if (registration_)
        registration_(*this);
}

const std::vector<RelationManager::Relation>& RelationManager::children()
{
    registerOnce();
    return children_;
}

const std::vector<RelationManager*>& RelationManager::parents()
{
    registerOnce();
    return parents_;
}

void RelationManager::addChild(RelationManager& child, Rule onUpdate, Rule onDelete, const KeyDesc& childKey,
                               const std::vector<std::pair<std::string, std::string>>& links)
{
    // Only the address of the key is kept: childKey must outlive this manager. The parent learns
    // of the child here, while the child learns of its parent through a separate addParent().
    Relation r{&child, onUpdate, onDelete, &childKey, {}};
    for (const auto& [pf, cf] : links) {
        const FieldDesc* p = file_.table().field(pf);
        const FieldDesc* c = child.file().table().field(cf);
        if (!p || !c) {
            std::fprintf(stderr, "Relation %s to %s names unknown field %s/%s\n", file_.table().label().c_str(),
                         child.file().table().label().c_str(), pf.c_str(), cf.c_str());
            // A wrong field name is a programming error; going on would leave out a link and match
            // too many children.
            std::abort();
        }
        r.links.emplace_back(p->index, c->index);
    }
    children_.push_back(std::move(r));
}

void RelationManager::addParent(RelationManager& parent)
{
    parents_.push_back(&parent);
}

void RelationManager::related(std::set<RelationManager*>& seen)
{
    // Parents lead back to their children, so without this check the walk would not end.
    if (!seen.insert(this).second)
        return;
    for (const Relation& r : children())
        r.child->related(seen);
    for (RelationManager* p : parents())
        p->related(seen);
}

Level RelationManager::open()
{
    std::set<RelationManager*> seen;
    related(seen);
    Level l = file_.open();
    if (l != Level::Benign)
        return l;
    std::vector<RelationManager*> mine;
    for (RelationManager* m : seen) {
        if (m == this)
            continue;
        // A related file that does not open is no failure of this call; it is left out of the list
        // so that close() does not close it.
        if (m->file().open() == Level::Benign)
            mine.push_back(m);
    }
    // Each close undoes its own open: a form and its list share the manager.
    opened_.push_back(std::move(mine));
    return Level::Benign;
}

void RelationManager::close()
{
    // Undoes the latest open() that succeeded. After a failed one close() must not be called, as
    // it would undo an earlier caller's open instead.
    if (opened_.empty())
        return;
    for (RelationManager* m : opened_.back())
        m->file().close();
    opened_.pop_back();
    file_.close();
}

Status RelationManager::childIds(const Relation& r, const std::vector<Value>& values, std::vector<std::int64_t>& out)
{
    const TableDesc& t = r.child->file().table();
    const KeyDesc& key = *r.childKey;
    // The 1 is always true and lets each link add its own AND.
    std::string sql = "SELECT \"_id\" FROM " + t.sqlName() + " WHERE 1";
    bool inKey = true;
    for (const auto& link : r.links) {
        std::string expr = quoteName(t.fieldAt(link.second).name);
        bool found = false;
        for (std::size_t i = 0; i < key.components.size(); ++i)
            if (key.components[i].field == link.second) {
                // SQLite uses an index only where the query's expression and collation agree with
                // it, so the key's own expression replaces the plain column name.
                expr = key.columnExpr[i];
                found = true;
            }
        inKey = inKey && found;
        sql += " AND " + expr + " = ?";
    }
    // The key's partial index serves only a query that repeats its condition;
    // the links are never all empty here, so it leaves out no child.
    if (inKey && !key.condition.empty())
        sql += " AND " + key.condition;
    Connection& conn = r.child->file().connection();
    if (Status st = conn.ensureTable(t); st != Status::Ok)
        return st;
    Statement s = conn.prepare(t.store(), sql);
    if (!s.valid())
        return conn.lastStatus();
    // The placeholders were written in the order of r.links, so values must have that order and
    // length. SQLite counts parameters from 1.
    for (std::size_t i = 0; i < values.size(); ++i)
        s.bind(int(i) + 1, values[i]);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(s.get(), 0));
    return rc == SQLITE_DONE ? Status::Ok : conn.fail(t.store(), rc);
}

namespace {
// Works on a child through its buffer and puts back what the buffer held.
class KeepBuffer {
public:
    explicit KeepBuffer(FileManager& f) : f_(f), saved_(f.table().create()) { f.table().copy(*saved_, f.buffer()); }
    ~KeepBuffer() { f_.table().copy(f_.buffer(), *saved_); }

private:
    FileManager& f_;
    RecordPtr saved_;
};

// An empty link value matches nothing: children without a parent stay alone.
bool allEmpty(const std::vector<Value>& v)
{
    // One filled value is enough: "" with 0 is empty, "" with 7 is not. A value of none of these
    // three types counts as empty.
    for (const Value& x : v) {
        if (auto s = std::get_if<std::string>(&x); s && !s->empty())
            return false;
        if (auto i = std::get_if<std::int64_t>(&x); i && *i != 0)
            return false;
        if (auto d = std::get_if<double>(&x); d && *d != 0)
            return false;
    }
    return true;
}
} // namespace

// Runs fn on each child of the relation whose links hold the values, with the
// child loaded in its buffer; the posting puts the buffer back.
Status RelationManager::eachChild(const Relation& r, const std::vector<Value>& values,
                                  const std::function<Status(FileManager&)>& fn)
{
    // All ids are read before the first change: fn may alter the very links the query selects by,
    // or delete the record.
    std::vector<std::int64_t> ids;
    if (Status st = childIds(r, values, ids); st != Status::Ok)
        return st;
    FileManager& cf = r.child->file();
    for (std::int64_t id : ids) {
        if (cf.tryReget(id) != Level::Benign)
            return cf.status();
        if (Status st = fn(cf); st != Status::Ok)
            return st;
    }
    return Status::Ok;
}

void RelationManager::cascaded(bool isUpdate, std::set<RelationManager*>& out)
{
    // The insert also ends the recursion where cascades form a circle. Only files reached through
    // Cascade are collected, as the others' buffers are not touched.
    for (const Relation& r : children())
        if ((isUpdate ? r.onUpdate : r.onDelete) == Rule::Cascade && out.insert(r.child).second)
            r.child->cascaded(isUpdate, out);
}

Status RelationManager::updateCascading()
{
    const TableDesc& t = file_.table();
    Record& rec = file_.buffer();
    RecordPtr old = t.create();
    {
        // The buffer already holds the new values, so the stored record is read over it for the
        // old ones. Leaving this block puts the new values back, which must happen before
        // tryUpdate() writes them.
        KeepBuffer keep(file_);
        // A record gone since it was read is reported as changed by someone else.
        if (file_.tryReget(rec._id) != Level::Benign)
            return file_.status() == Status::RecordNotFound ? Status::RecordChanged : file_.status();
        t.copy(*old, rec);
    }
    if (file_.tryUpdate() != Level::Benign)
        return file_.status();
    for (const Relation& r : children()) {
        if (r.onUpdate != Rule::Cascade)
            continue;
        std::vector<Value> before, after;
        for (const auto& [pf, cf] : r.links) {
            before.push_back(t.fieldAt(pf).get(*old));
            after.push_back(t.fieldAt(pf).get(rec));
        }
        // Children need no work when the linked fields kept their values. With empty old values
        // they must be skipped, or every child without a parent would be attached to this record.
        if (before == after || allEmpty(before))
            continue;
        // If a number goes from 7 to 9, the children holding 7 are loaded one by one, given 9 and
        // saved by their own manager, which reads their stored 7 as the old value and passes the
        // change on to its children.
        Status st = eachChild(r, before, [&](FileManager& cf) {
            for (std::size_t i = 0; i < r.links.size(); ++i)
                cf.table().fieldAt(r.links[i].second).set(cf.buffer(), after[i]);
            return r.child->updateCascading();
        });
        if (st != Status::Ok)
            return st;
    }
    return Status::Ok;
}

Status RelationManager::deleteCascading()
{
    const TableDesc& t = file_.table();
    Record& rec = file_.buffer();
    for (const Relation& r : children()) {
        if (r.onDelete != Rule::Cascade)
            continue;
        std::vector<Value> values;
        for (const auto& [pf, cf] : r.links)
            values.push_back(t.fieldAt(pf).get(rec));
        // Without this, deleting a record with empty links would take the children that belong to
        // no parent with it.
        if (allEmpty(values))
            continue;
        Status st = eachChild(r, values, [&](FileManager&) { return r.child->deleteCascading(); });
        if (st != Status::Ok)
            return st;
    }
    // The record goes after its children, so a refusal further down returns before this delete is
    // tried.
    if (file_.tryDeleteRecord() != Level::Benign)
        return file_.status();
    return Status::Ok;
}

Level RelationManager::save()
{
    // An id of 0 or a draft is inserted, without a posting of its own; other records take the
    // cascading update.
    return file_.buffer()._id == 0 || file_.buffer()._draft ? file_.insert() : update();
}

// One posting: a refused cascade leaves every buffer as it was, the record's
// row version included, and the plain forms report only after the rollback.
Level RelationManager::posted(bool isUpdate, bool report)
{
    Posting p(file_.connection(), report ? Posting::Reports::Once : Posting::Reports::Silent);
    p.writes(file_);
    std::set<RelationManager*> children;
    cascaded(isUpdate, children);
    // This file is already named by writes(). Naming it in walks() as well would put its buffer
    // back even after a commit and lose what the save left there.
    for (RelationManager* c : children)
        if (c != this)
            p.walks(c->file());
    if (p.begin()) {
        // The failure is put down to this file even if a child refused, so the report comes from
        // the file the caller worked with.
        if (const Status st = isUpdate ? updateCascading() : deleteCascading(); st != Status::Ok)
            p.fail({&file_, st});
    }
    const PostResult r = p.end();
    // A posting can fail with the status Ok, and noting that would tell the caller the change was
    // made.
    if (!p.ok() && r.status == Status::Ok)
        return file_.note(Status::FileSystem);
    return file_.note(r.status);
}

Level RelationManager::update()
{
    return posted(true, true);
}
Level RelationManager::tryUpdate()
{
    return posted(true, false);
}
Level RelationManager::deleteRecord()
{
    return posted(false, true);
}
Level RelationManager::tryDeleteRecord()
{
    return posted(false, false);
}

} // namespace files
