/*
 * Picks the indexes a long fill can do without, drops them, and later runs the table's own index
 * statements. The choice is only a list of pointers into the table; nothing changes until
 * leaveOutKeys runs. Dropping and building both stop at the first error and start no transaction,
 * so the caller's rollback must undo the statements that already ran.
 */
#include "platform/files/KeyBuild.h"

#include "platform/files/Connection.h"
#include "platform/files/Table.h"

#include <set>

namespace files {

std::vector<const KeyDesc*> keysBuiltAtTheEnd(const TableDesc& table, const KeyDesc* readBy)
{
    std::vector<const KeyDesc*> out;
    // The key read by is matched by address: readBy must point into this table's own list, since a
    // copy would not be recognised. Null exempts no key.
    for (const KeyDesc& k : table.keys())
        if (!k.unique && k.autoNumber == 0 && &k != readBy)
            out.push_back(&k);
    return out;
}

Status leaveOutKeys(Connection& c, const TableDesc& table, const std::vector<const KeyDesc*>& keys)
{
    for (const KeyDesc* k : keys)
        if (c.exec(table.store(), "DROP INDEX IF EXISTS " + k->indexName) != SQLITE_OK)
            return c.lastStatus();
    return Status::Ok;
}

std::vector<std::string> missingKeySql(Connection& c, const TableDesc& table)
{
    std::set<std::string> present;
    {
        Statement s = c.prepare(table.store(), "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?");
        if (!s.valid())
            return {};
        s.bindText(1, table.label());
        while (s.step() == SQLITE_ROW)
            present.insert(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    }
    std::vector<std::string> out;
    const std::vector<std::string> all = table.indexSql();
    // Statement i belongs to key i, so indexSql() must keep the order of keys().
    for (std::size_t i = 0; i < table.keys().size() && i < all.size(); ++i)
        if (!present.count(table.keys()[i].name))
            out.push_back(all[i]);
    return out;
}

Status buildMissingKeys(Connection& c, const TableDesc& table)
{
    for (const std::string& sql : missingKeySql(c, table))
        if (c.exec(table.store(), sql) != SQLITE_OK)
            return c.lastStatus();
    return Status::Ok;
}

} // namespace files
