// A story save file as a damaged disk or a hand edit leaves it: read, loaded into the game's
// scenario and parameters, and written again.
#include "fuzz/StoryFixture.h"
#include "story/AdvEngine.h"
#include "story/SaveManager.h"
#include "story/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& store = fuzz::GameParameters();
  static story::AdvEngine* adv = [&store] {
    auto* a = new story::AdvEngine(store);  // lives as long as the process
    story::Scenario scenario;
    scenario.LoadFolder(fuzz::ContentFolder() / "scenario");
    a->Player().Load(std::move(scenario));
    return a;
  }();
  const auto dir = fuzz::ScratchDirectory("story_save");
  auto& saves = adv->Saves();
  saves.SetStorage(&store, dir);
  const story::SaveSlot slot = story::SaveSlot::Quick();
  fuzz::WriteBytes(dir / slot.FileName(), fuzz::AsText(data, size));
  const story::SaveData save = saves.ReadSave(slot);
  if (save.hasSave && saves.Load(save)) (void)saves.WriteSave(slot);
  (void)saves.ReadSave(slot);
  saves.ReadAutoSaveFromStorage();
  return 0;
}
