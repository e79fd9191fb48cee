#pragma once
// What a writer most likely meant by a name nothing answers: the known name within a few typing
// mistakes (a letter too many, too few, wrong, or two swapped), letter case not counted.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

size_t EditDistance(std::string_view a, std::string_view b);

// The nearest known name, when it is within one mistake for names of up to 4 letters, two up to
// 8 and three beyond; the first of equally near ones.
std::optional<std::string> NearestName(std::string_view name, const std::vector<std::string>& known);

}  // namespace engine
