#pragma once

// The tests every reference list and its update form pass, written once: a
// pair is described by a ListFormPair and instantiated with
//
//     INSTANTIATE_TEST_SUITE_P(Reference, ListFormPairTest, testing::Values(pairA(), pairB()),
//                              testing_support::pairName);
//
// in one test program that compiles ListFormPair.cpp. The list is opened by
// its procedure's name and driven only through its buttons and the form's
// entries, as an operator does.

#include "data/Context.h"
#include "platform/files/FileManager.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace lists {
class ListFrame;
}

namespace testing_support {

// A program with the procedures of the libraries up to the tables one
// registered and its files empty, with a person answering its messages.
struct EmptyProgram {
    TestWorld tw;
    Operator person;
    EmptyProgram();
    ~EmptyProgram();
    EmptyProgram(const EmptyProgram&) = delete;
    EmptyProgram& operator=(const EmptyProgram&) = delete;
    // A list started by its procedure's name, as the frame's menu starts it.
    lists::ListFrame* open(const char* list);
};

struct ListFormPair {
    std::string name; // the pair's name in the tests' names
    const char* list = nullptr; // "Brw:…", also the rights' window name
    const char* form = nullptr; // "Upd:…"
    QString listTitle, insertTitle, changeTitle;
    files::FileManager data::AccessSet::*file = nullptr;
    const files::KeyDesc& (*key)() = nullptr; // the list's order; its first field is the first entry
    // The form's entries in Tab order, named as their fields.
    std::vector<const char*> entries;
    // A larger form's control Tab reaches after those entries; null: OK.
    const char* afterEntries = nullptr;
    // Three records as typed, one value per entry, in no particular order.
    std::vector<QStringList> records;
    // What another station writes into the last entry's field of the first record in key order.
    QString elsewhere;
    // The list's rights beyond opening it (bit 0), as masks; Delete may share Change's.
    std::uint32_t insertMask = 0x2, changeMask = 0x4, deleteMask = 0x4;
};

std::string pairName(const testing::TestParamInfo<ListFormPair>& info);
void PrintTo(const ListFormPair& pair, std::ostream* os);

class ListFormPairTest : public testing::TestWithParam<ListFormPair> {};

} // namespace testing_support
