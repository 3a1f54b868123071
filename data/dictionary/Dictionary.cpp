/*
 * Gathers the table descriptions in one fixed list and finds one of them by its label with a walk
 * through that list.
 */
#include "data/dictionary/Dictionary.h"

#include <algorithm>
#include <cctype>

namespace data {

const std::vector<const files::TableDesc*>& allTables()
{
    // The first call builds each description that does not exist yet. They are complete before the
    // vector is, so at exit the vector is destroyed before the objects it points to.
    static const std::vector<const files::TableDesc*> tables{
        &Account::table(),   &Category::table(),       &ChckBook::table(), &Credit::table(),   &Crscription::table(),
        &Customer::table(),  &Description::table(),    &Finance::table(),  &ImpExp::table(),   &Invoice::table(),
        &Memos::table(),     &PurDescription::table(), &PurOrder::table(), &Referer::table(),  &Salesman::table(),
        &SCategory::table(), &SerialNo::table(),       &SetRep::table(),   &SetUp::table(),    &Shipping::table(),
        &Special::table(),   &Stock::table(),          &Ststrend::table(), &TagFile_::table(), &TagFilePos_::table(),
        &TagSet_::table(),   &TempFile::table(),       &TotalInv::table(), &Vendor::table(),   &VenFin::table(),
    };
    return tables;
}

const files::TableDesc* tableByLabel(std::string_view label)
{
    // With both ends given, std::equal compares the lengths too: "account" matches "Account", but
    // "Acc" does not. The casts are needed because tolower is undefined for most negative char
    // values.
    auto same = [label](const files::TableDesc* t) {
        // The two ends come from separate calls of label(), so it has to refer to the same stored
        // text each time, not to a fresh copy.
        return std::equal(label.begin(), label.end(), t->label().begin(), t->label().end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    const auto& tables = allTables();
    auto it = std::find_if(tables.begin(), tables.end(), same);
    return it == tables.end() ? nullptr : *it;
}

} // namespace data
