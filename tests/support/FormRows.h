#pragma once

// The tests every form built from a control table passes, written once: a
// form is described by a FormRows and instantiated with
//
//     INSTANTIATE_TEST_SUITE_P(Forms, FormRowsTest, testing::Values(formA(), formB()),
//                              testing_support::formName);
//
// in one test program that compiles FormRows.cpp. Each Text, Number, Date,
// Check and Choice row is typed into as an operator does, the record saved
// and the form opened again: what is stored and what is shown must be what
// was typed. A Required row refuses a blank; each page opens its own help.

#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// The program a form runs in, with the contexts its callers keep.
struct FormProgram : TablesProgram {
    // The windows called on a caller's context go before that context does.
    ~FormProgram();
    std::vector<std::unique_ptr<data::Context>> callers;
    // A list started by name; its highlighted record opened for change with its Change button.
    window::Form* changeThrough(const char* list);
};

struct FormRows {
    std::string name;
    // Stores what the form needs, once.
    std::function<void(FormProgram&)> prepare;
    // Opens the form on the record it changes; called again after the save.
    std::function<window::Form*(FormProgram&)> open;
    // Rows left alone, by object name: typing there starts a lookup or a
    // window of its own, or the form sets the field itself.
    QStringList skip{};
};

std::string formName(const testing::TestParamInfo<FormRows>& info);
void PrintTo(const FormRows& form, std::ostream* os);

class FormRowsTest : public testing::TestWithParam<FormRows> {};

} // namespace testing_support
