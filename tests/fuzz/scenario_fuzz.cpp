// A scenario file as a writer's spreadsheet saves it: rows, labels, commands and the
// expressions in their cells, compiled by the player as the story loads it.
#include "fuzz/StoryFixture.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"
#include "story/Tsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& store = fuzz::GameParameters();
  const std::string_view text = fuzz::AsText(data, size);
  (void)story::ParseTsv(text);
  story::Scenario scenario;
  scenario.AddFile("fuzz.tsv", text);
  for (const auto& label : scenario.Labels()) (void)scenario.SectionEnd(label);
  story::AdvEngine adv(store);
  adv.Player().Load(std::move(scenario));
  return 0;
}
