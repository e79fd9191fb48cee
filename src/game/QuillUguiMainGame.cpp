#include "game/QuillUguiMainGame.h"

#include "engine/Log.h"
#include "story/AdvEngineComponent.h"

namespace ADV {

void QuillUguiMainGame::DescribeFields(engine::FieldRegistrar<QuillUguiMainGame>&) {}

story::AdvEngineComponent* QuillUguiMainGame::ScenarioEngine() {
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

void QuillUguiMainGame::ClearBootData() {
  bootType = BootType::Default;
  isInit = false;
  loadData.reset();
}

void QuillUguiMainGame::OpenStartGame() {
  ClearBootData();
  bootType = BootType::Start;
  Open();
}

void QuillUguiMainGame::OpenStartLabel(std::string label) {
  ClearBootData();
  scenarioLabel = std::move(label);
  bootType = BootType::StartLabel;
  Open();
}

void QuillUguiMainGame::OpenLoadGame(story::SaveData data) {
  ClearBootData();
  loadData = std::move(data);
  bootType = BootType::Load;
  Open();
}

void QuillUguiMainGame::OpenSceneGallery(std::string label) {
  ClearBootData();
  scenarioLabel = std::move(label);
  bootType = BootType::SceneGallery;
  Open();
}

void QuillUguiMainGame::OnOpen() { StartRoutine(Boot()); }

engine::Routine QuillUguiMainGame::Boot() {
  // The routine ends with the view's object: nothing here outlives it.
  co_await engine::WaitUntil{[this] {
    story::AdvEngineComponent* adv = ScenarioEngine();
    return !adv || !adv->IsLoadingBootData();
  }};
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) {
    engine::Log::Error("QuillUguiMainGame", "no scenario engine; the story cannot start");
    co_return;
  }
  switch (bootType) {
    case BootType::Default: adv->OpenUi(); break;
    case BootType::Start: adv->StartGame(); break;
    case BootType::Load:
      if (loadData) adv->LoadSave(*loadData);
      else engine::Log::Error("QuillUguiMainGame", "no save to load");
      break;
    case BootType::SceneGallery: adv->StartSceneGallery(scenarioLabel); break;
    case BootType::StartLabel: adv->StartAtLabel(scenarioLabel); break;
  }
  ClearBootData();
  adv->SetSkip(false);
  isInit = true;
}

}  // namespace ADV
