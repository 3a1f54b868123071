#pragma once

namespace runtime {
class Runtime;
}

namespace tables {
// The customer list, the customer lookup and the customer form, by their names.
void registerCustomerWindows(runtime::Runtime& rt);
} // namespace tables
