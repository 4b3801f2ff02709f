// A stored setting's value: an integer, a float or a string.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace coal {

using StoredValue = std::variant<int32_t, float, std::string>;

}  // namespace coal
