#pragma once

#include "platform/files/FileManager.h"

#include <functional>
#include <set>

namespace files {

enum class Rule { None = 0, Cascade = 3 };

// Opens and closes a table with its related tables, and carries the update
// and delete rules of its relations to the children: a cascade runs through
// each child's own relation manager, so the child's rules apply in turn. All
// of one update or delete is one transaction.
class RelationManager {
public:
    explicit RelationManager(FileManager& file);
    RelationManager(const RelationManager&) = delete;
    RelationManager& operator=(const RelationManager&) = delete;

    FileManager& file() { return file_; }

    // Relations are registered when first needed, by this function.
    void setRegistration(std::function<void(RelationManager&)> f) { registration_ = std::move(f); }
    // links: parent field, child field.
    void addChild(RelationManager& child, Rule onUpdate, Rule onDelete, const KeyDesc& childKey,
                  const std::vector<std::pair<std::string, std::string>>& links);
    void addParent(RelationManager& parent);

    // Opens (and closes) this table and every table related to it.
    Level open();
    void close();

    // Inserts a new record (no id yet) or updates the stored one.
    Level save();
    Level update();
    Level tryUpdate();
    Level deleteRecord();
    Level tryDeleteRecord();

    struct Relation {
        RelationManager* child;
        Rule onUpdate;
        Rule onDelete;
        const KeyDesc* childKey;
        std::vector<std::pair<int, int>> links; // parent field, child field
    };
    const std::vector<Relation>& children();
    const std::vector<RelationManager*>& parents();

private:
    void registerOnce();
    void related(std::set<RelationManager*>& seen);
    Status updateCascading();
    Status deleteCascading();
    Level posted(bool isUpdate, bool report);
    void cascaded(bool isUpdate, std::set<RelationManager*>& out);
    Status eachChild(const Relation& r, const std::vector<Value>& values,
                     const std::function<Status(FileManager&)>& fn);
    Status childIds(const Relation& r, const std::vector<Value>& values, std::vector<std::int64_t>& out);

    FileManager& file_;
    std::function<void(RelationManager&)> registration_;
    bool registered_ = false;
    std::vector<Relation> children_;
    std::vector<RelationManager*> parents_;
    std::vector<std::vector<RelationManager*>> opened_;
};

} // namespace files
