#include "game/QuillUguiMainGame.h"

#include "engine/Log.h"
#include "game/MenuPanel.h"
#include "game/QuillUguiTitle.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"

namespace ADV {

void QuillUguiMainGame::DescribeFields(engine::FieldRegistrar<QuillUguiMainGame>& r) {
  r.Field("title", &QuillUguiMainGame::title)
      .Field("gallery", &QuillUguiMainGame::gallery)
      .Field("buttons", &QuillUguiMainGame::buttons)
      .Field("checkSkip", &QuillUguiMainGame::checkSkip)
      .Field("checkAuto", &QuillUguiMainGame::checkAuto)
      .Field("_buttonMenu", &QuillUguiMainGame::_buttonMenu)
      .Field("_menuPanel", &QuillUguiMainGame::_menuPanel);
}

void QuillUguiMainGame::OnStart() {
  engine::OnClicks(*this, _buttonMenu, [this] {
    if (MenuPanel* menu = _menuPanel.Get()) menu->OpenWithPrevious(this);
    else engine::Log::Error("QuillUguiMainGame", "no menu panel wired");
  });
}

void QuillUguiMainGame::Close() {
  story::View::Close();
  // The per-frame check that would stop it no longer runs.
  if (story::SystemUi* ui = story::SystemUi::Find()) ui->StopBusy(this);
  if (story::AdvEngineComponent* adv = ScenarioEngine()) {
    adv->CloseUi();
    adv->SetSkip(false);
  }
}

void QuillUguiMainGame::OnUpdate() {
  if (!isInit || !IsOpen()) return;
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) return;
  if (story::SystemUi* ui = story::SystemUi::Find()) {
    if (adv->IsLoading()) ui->StartBusy(this);
    else ui->StopBusy(this);
  }
  if (!adv->IsEndScenario()) return;
  const bool replayed = adv->IsSceneGallery();
  Close();
  if (replayed) {
    if (story::View* view = gallery.Get()) view->Open();
    else engine::Log::Error("QuillUguiMainGame", "no gallery view wired");
  } else if (QuillUguiTitle* t = title.Get()) {
    t->OpenWithPrevious(this);
  } else {
    engine::Log::Error("QuillUguiMainGame", "no title screen wired");
  }
}

void QuillUguiMainGame::OnLateUpdate() {
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) return;
  if (engine::SceneObject* group = buttons.Get()) {
    const bool shown = adv->Ui().IsShowingMenuButton() && adv->Ui().Status() == story::UiStatus::Default;
    if (group->ActiveSelf() != shown) group->SetActive(shown);
  }
  if (engine::Toggle* skip = checkSkip.Get(); skip && skip->IsOn() != adv->IsSkip()) skip->SetIsOn(adv->IsSkip());
  if (engine::Toggle* autoPage = checkAuto.Get(); autoPage && autoPage->IsOn() != adv->IsAutoPage())
    autoPage->SetIsOn(adv->IsAutoPage());
}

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
