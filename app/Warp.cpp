/*
 * Parses a "FILE:LINE" target and starts the story there. The target row is turned into a label
 * plus an offset, and these are found before the story is touched, so a failure leaves it where it
 * was.
 */
#include "app/Warp.h"

#include <charconv>
#include <filesystem>

#include "story/AdvEngineComponent.h"
#include "story/Scenario.h"

namespace app {

std::optional<WarpTarget> ParseWarp(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  int line = 0;
  const std::string_view digits = text.substr(colon + 1);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), line);
  // Parsing must use up the whole rest: "12x" stops at the x and is refused, as are an empty
  // number and 0.
  if (ec != std::errc() || end != digits.data() + digits.size() || line < 1) return std::nullopt;
  return WarpTarget{std::string(text.substr(0, colon)), line};
}

bool WarpOnceBooted(story::AdvEngineComponent& story, const WarpTarget& target, std::string& error) {
  const story::Scenario& scenario = story.Player().GetScenario();
  const std::string wanted = std::filesystem::path(target.file).filename().string();
  const auto& rows = scenario.Rows();
  std::optional<size_t> found;
  bool fileKnown = false;
  for (size_t i = 0; i < rows.size() && !found; ++i) {
    if (std::filesystem::path(rows[i].FileName()).filename().string() != wanted) continue;
    fileKnown = true;
    if (rows[i].Line() >= target.line) found = i;
  }
  const story::ScenarioLabel* label = found ? scenario.LabelBefore(*found) : nullptr;
  if (!found || !label) {
    error = !fileKnown ? "no scenario file is named " + wanted
            : !found   ? wanted + " has no row at or after line " + std::to_string(target.line)
                       : wanted + ":" + std::to_string(target.line) + " has no label before it";
    return false;
  }
  story.StartAtLabel(label->name);
  // The offset counts rows from the label: row 14 under a label at row 10 resumes at 4.
  story.Player().ResumeAt(story::Position{label->name, static_cast<int>(*found - label->row), std::nullopt});
  return true;
}

}  // namespace app
