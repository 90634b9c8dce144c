#pragma once

#include <set>

namespace platform::ui {

// Row indexes in ascending order, each once.
using IndexSet = std::set<int>;

} // namespace platform::ui
