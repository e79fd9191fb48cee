#pragma once
// Starting the story at a row of a scenario file ("20_events.tsv:30"), as writers test one scene.
#include <optional>
#include <string>
#include <string_view>

namespace story {
class AdvEngineComponent;
class Scenario;
}  // namespace story

namespace app {

struct WarpTarget {
  std::string file;
  int line = 0;
};

// "FILE:LINE" with a line of at least 1; nullopt when it is not of that form.
std::optional<WarpTarget> ParseWarp(std::string_view text);

// Once the boot data are in, starts at the first row at or after the line of that file (by its
// name, with or without folders), as the story's own start does; false with the reason in
// `error` when the file has no row there or the row has no label before it.
bool WarpOnceBooted(story::AdvEngineComponent& story, const WarpTarget& target, std::string& error);

}  // namespace app
