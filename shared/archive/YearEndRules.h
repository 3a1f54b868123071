#pragma once

#include "platform/window/Controls.h"

#include <QString>

#include <cstdint>
#include <optional>

// The year-end close-out window's rules, apart from its widgets.
namespace archive::yearend {

// The starting number entry and its prompt are in use while new numbers are asked.
window::ControlStates windowStates(bool newNumbers);

// GLO:TestData while the steps run: 3 both boxes, 2 the recurring box alone,
// 1 new numbers alone, 0 neither.
int runCode(bool saveRecurring, bool newNumbers);

// Why Ok is refused, and where the focus goes; nothing when the close-out may run.
struct Refusal {
    QString text;
    QString focus; // object name
};
std::optional<Refusal> check(std::optional<std::int32_t> cutoff, bool newNumbers, std::optional<double> start);

} // namespace archive::yearend
