/*
 * Suggests a known name by measuring its edit distance to the given one and keeping the closest
 * within a limit that grows with the name's length.
 */
#include "engine/NearestName.h"

#include <algorithm>

namespace engine {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] holds the fewest edits turning the first i characters of a into the first j of b.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t replace = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + replace});
      // Two swapped neighbours count as one edit: "form" to "from" costs 1, not 2.
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::optional<std::string> NearestName(std::string_view name, const std::vector<std::string>& known) {
  const size_t allowed = name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3;
  const std::string* nearest = nullptr;
  // Starting one above the limit lets the strict comparison below both reject distant names and
  // keep the first of equals.
  size_t best = allowed + 1;
  for (const std::string& candidate : known) {
    const size_t d = EditDistance(candidate, name);
    if (d < best) {
      best = d;
      nearest = &candidate;
    }
  }
  return nearest ? std::optional<std::string>(*nearest) : std::nullopt;
}

}  // namespace engine
