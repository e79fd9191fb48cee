/*
 * Drives the story screen from its opening to the end of a scenario. An open operation leaves the
 * boot type and its label or save in members and opens the view; OnOpen starts the Boot routine,
 * which spends them on one engine call and then raises isInit, without which OnUpdate does
 * nothing. From there OnUpdate watches for the scenario's end, while OnLateUpdate copies the
 * engine's skip and automatic-advance state back to the toggles. Save pictures come from the
 * page-finished handler or from the save routines, depending on the engine's save type.
 */
#include "game/QuillUguiMainGame.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/MenuPanel.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"

namespace ADV {
namespace {
constexpr engine::Logger kLog{"QuillUguiMainGame"};
}  // namespace

// The boot state (bootType, loadData, isInit, scenarioLabel) is not registered: the open
// operations and Boot set it at run time.
void QuillUguiMainGame::DescribeFields(engine::FieldRegistrar<QuillUguiMainGame>& r) {
  r.Field("letterBoxCamera", &QuillUguiMainGame::letterBoxCamera)
      .Field("title", &QuillUguiMainGame::title)
      .Field("config", &QuillUguiMainGame::config)
      .Field("saveLoad", &QuillUguiMainGame::saveLoad)
      .Field("gallery", &QuillUguiMainGame::gallery)
      .Field("buttons", &QuillUguiMainGame::buttons)
      .Field("checkSkip", &QuillUguiMainGame::checkSkip)
      .Field("checkAuto", &QuillUguiMainGame::checkAuto)
      .Field("_buttonMenu", &QuillUguiMainGame::_buttonMenu)
      .Field("_menuPanel", &QuillUguiMainGame::_menuPanel)
      .Field("_btnConfig", &QuillUguiMainGame::_btnConfig)
      .Field("_btnSave", &QuillUguiMainGame::_btnSave)
      .Field("_btnLoad", &QuillUguiMainGame::_btnLoad)
      .Field("_btnQSave", &QuillUguiMainGame::_btnQSave)
      .Field("_btnQLoad", &QuillUguiMainGame::_btnQLoad);
}

// Looks the engine up again whenever the handle tests empty, so the result can be null and callers
// check it on each use.
story::AdvEngineComponent* QuillUguiMainGame::ScenarioEngine() {
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

story::SystemUi* QuillUguiMainGame::SystemUiLayer() {
  if (!systemUi_) systemUi_ = engine::Handle<story::SystemUi>(story::SystemUi::Find());
  return systemUi_.Get();
}

// An unwired camera is replaced by the main one, and the field keeps it for later captures.
engine::Camera* QuillUguiMainGame::LetterBoxCamera() {
  if (!letterBoxCamera) letterBoxCamera = engine::Handle<engine::Camera>(engine::Camera::Main(GetEngine()));
  return letterBoxCamera.Get();
}

// Chooses who takes the save picture: when true, the page-finished handler; when false,
// SaveRoutine and QuickSaveRoutine at the moment of saving. Without an engine it is false.
bool QuillUguiMainGame::CapturesEveryPage() {
  story::AdvEngineComponent* adv = ScenarioEngine();
  return adv && adv->Saves().GetSaveType() == story::SaveType::SavePoint;
}

bool QuillUguiMainGame::IsReplayingGallery() {
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (adv && adv->IsSceneGallery()) {
    kLog.Info("no saving or loading while a gallery scene replays");
    return true;
  }
  return false;
}

void QuillUguiMainGame::OnCreate() { SubscribePageFinished(); }

// Called from both OnCreate and OnOpen. The flag is set only once an engine is found, so a failed
// try can be repeated and a successful one never adds a second handler.
void QuillUguiMainGame::SubscribePageFinished() {
  if (pageSubscribed_) return;
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) return;  // tried again when the view opens
  pageSubscribed_ = true;
  Own(adv->AddPageFinishedHandler([this](const story::TextPage& page) {
    if (!CapturesEveryPage() || !page.savePoint) return;
    kLog.Info("Capture");
    // The page is drawn by the end of the frame.
    GetEngine().AtEndOfFrame(Scope(), [this] {
      // Looked up afresh, since this runs later than the handler that queued it.
      if (story::AdvEngineComponent* engine = ScenarioEngine()) engine->Saves().SetCaptureTexture(CaptureScreen());
    });
  }));
}

void QuillUguiMainGame::OnStart() {
  engine::OnClicks(*this, _buttonMenu, [this] {
    if (MenuPanel* menu = _menuPanel.Get()) menu->OpenWithPrevious(this);
    else kLog.Error("no menu panel wired");
  });
  engine::OnClicks(*this, _btnConfig, [this] { OnTapConfig(); });
  engine::OnClicks(*this, _btnSave, [this] { OnTapSave(); });
  engine::OnClicks(*this, _btnLoad, [this] { OnTapLoad(); });
  engine::OnClicks(*this, _btnQSave, [this] { OnTapQSave(); });
  engine::OnClicks(*this, _btnQLoad, [this] { OnTapQLoad(); });
  // A toggle publishes its value on subscribing; only a value that differs from the engine's
  // is a tap.
  if (engine::Toggle* skip = checkSkip.Get())
    Own(skip->OnValueChangedAsObservable().Subscribe([this](const bool& on) {
      story::AdvEngineComponent* adv = ScenarioEngine();
      // With skipping off, the false published on subscribing equals IsSkip() and is ignored; a
      // tap then gives true, which differs, and reaches the engine. Without the comparison,
      // subscribing alone would call OnTapSkip.
      if (adv && adv->IsSkip() != on) OnTapSkip(on);
    }));
  if (engine::Toggle* autoPage = checkAuto.Get())
    Own(autoPage->OnValueChangedAsObservable().Subscribe([this](const bool& on) {
      story::AdvEngineComponent* adv = ScenarioEngine();
      if (adv && adv->IsAutoPage() != on) OnTapAuto(on);
    }));
}

// scenarioLabel is left alone: Boot reads it only for StartLabel and SceneGallery, and both of
// their open operations set it first.
void QuillUguiMainGame::ClearBootData() {
  bootType = BootType::Default;
  isInit = false;
  loadData.reset();
}

// The order holds for each of the open operations: clearing resets the boot type and drops the
// save, so it comes first, and Open comes last because the opening starts the routine that reads
// them.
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

void QuillUguiMainGame::OnOpen() {
  SubscribePageFinished();
  story::AdvEngineComponent* adv = ScenarioEngine();
  // Without page captures, a picture left from an earlier save attempt is dropped; with them, the
  // last save point's picture must survive reopening.
  if (adv && !CapturesEveryPage()) adv->Saves().ClearCaptureTexture();
  StartRoutine(Boot());
  // Coming back from the lists of the menu, the characters shown are the story's to set again.
  const MenuPanel* menu = _menuPanel.Get();
  // No previous view, or this screen as the previous one, leaves the character layer as it is.
  const story::View* menuPrevious = menu ? menu->PrevView() : nullptr;
  if (adv && menuPrevious && menuPrevious != this) adv->Graphics().ClearCharacterLayer();
}

engine::Routine QuillUguiMainGame::Boot() {
  // The routine ends with the view's object: nothing here outlives it.
  co_await engine::WaitUntil{[this] {
    // A missing engine also ends the wait, so the check below can report it instead of the routine
    // waiting on.
    story::AdvEngineComponent* adv = ScenarioEngine();
    return !adv || !adv->IsLoadingBootData();
  }};
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) {
    kLog.Error("no scenario engine; the story cannot start");
    co_return;
  }
  switch (bootType) {
    // The way in when the view is opened with no open operation before it, as when another view
    // returns here: the engine's UI is shown and no scenario is started.
    case BootType::Default: adv->OpenUi(); break;
    case BootType::Start: adv->StartGame(); break;
    case BootType::Load:
      if (loadData) adv->LoadSave(*loadData);
      else kLog.Error("no save to load");
      break;
    case BootType::SceneGallery: adv->StartSceneGallery(scenarioLabel); break;
    case BootType::StartLabel: adv->StartAtLabel(scenarioLabel); break;
  }
  // The start is used up, so the next plain opening falls back to Default. This also lowers
  // isInit, hence it must stay before the line that raises it.
  ClearBootData();
  adv->SetSkip(false);
  isInit = true;
}

// The taps that leave for another view and the end of the scenario go through here, so the
// engine's UI does not stay open behind the next screen.
void QuillUguiMainGame::Close() {
  View::Close();
  if (story::AdvEngineComponent* adv = ScenarioEngine()) {
    adv->CloseUi();
    adv->SetSkip(false);
  }
}

void QuillUguiMainGame::OnClose() {
  // The indicator belongs to this view's checks, which stop with it.
  if (story::SystemUi* ui = SystemUiLayer()) ui->StopBusy(this);
}

void QuillUguiMainGame::OnUpdate() {
  // Until Boot has made its engine call, an ended scenario must not close the view that was just
  // opened.
  if (!isInit) return;
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) return;
  if (story::SystemUi* ui = SystemUiLayer()) {
    if (adv->IsLoading()) ui->StartBusy(this);
    else ui->StopBusy(this);
  }
  if (!adv->IsEndScenario()) return;
  // Read before Close, which shuts the engine's UI, so the choice of the next screen rests on the
  // state in which the scenario ended.
  const bool replayed = adv->IsSceneGallery();
  Close();
  if (replayed) {
    if (story::View* scenes = gallery.Get()) scenes->Open();
    else kLog.Error("no gallery view wired");
  } else {
    if (story::View* screen = title.Get()) screen->OpenWithPrevious(this);
    else kLog.Error("no title screen wired");
  }
}

// The engine owns the skip and automatic-advance state; the toggles follow it here, also when it
// changes without a tap, as when Close or a quick save switches skipping off.
void QuillUguiMainGame::OnLateUpdate() {
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) return;
  if (engine::SceneObject* group = buttons.Get()) {
    // Both must hold: a UI status other than Default hides the group even while the menu button is
    // meant to show.
    const bool shown = adv->Ui().IsShowingMenuButton() && adv->Ui().Status() == story::UiStatus::Default;
    if (group->ActiveSelf() != shown) group->SetActive(shown);
  }
  // Set without notifying, so the subscription made in OnStart does not take the correction for a
  // tap.
  if (engine::Toggle* skip = checkSkip.Get(); skip && skip->IsOn() != adv->IsSkip())
    skip->SetIsOnWithoutNotify(adv->IsSkip());
  if (engine::Toggle* autoPage = checkAuto.Get(); autoPage && autoPage->IsOn() != adv->IsAutoPage())
    autoPage->SetIsOnWithoutNotify(adv->IsAutoPage());
}

void QuillUguiMainGame::OnTapSkip(bool isOn) {
  if (story::AdvEngineComponent* adv = ScenarioEngine()) adv->SetSkip(isOn);
}

void QuillUguiMainGame::OnTapAuto(bool isOn) {
  if (story::AdvEngineComponent* adv = ScenarioEngine()) adv->SetAutoPage(isOn);
}

void QuillUguiMainGame::OnTapConfig() {
  Close();
  if (story::View* settings = config.Get()) settings->OpenWithPrevious(this);
  else kLog.Error("no settings view wired");
}

void QuillUguiMainGame::OnTapSave() {
  if (IsReplayingGallery()) return;
  // Owned by the scope, not the view's activity: the routine closes the view.
  GetEngine().StartRoutine(Scope(), SaveRoutine());
}

// The picture has to be taken before Close, while the story is still on screen. With a capture for
// each save point, the texture already held is used and there is no wait.
engine::Routine QuillUguiMainGame::SaveRoutine() {
  if (!CapturesEveryPage()) {
    co_await engine::EndOfFrame{};
    if (story::AdvEngineComponent* adv = ScenarioEngine()) adv->Saves().SetCaptureTexture(CaptureScreen());
  }
  Close();
  if (story::SaveLoadView* view = saveLoad.Get()) view->OpenSave(this);
  else kLog.Error("no save/load view wired");
}

void QuillUguiMainGame::OnTapLoad() {
  if (IsReplayingGallery()) return;
  Close();
  if (story::SaveLoadView* view = saveLoad.Get()) view->OpenLoad(this);
  else kLog.Error("no save/load view wired");
}

void QuillUguiMainGame::OnTapQSave() {
  if (IsReplayingGallery()) return;
  // Switched off before the routine starts, so the story does not skip ahead while it waits for
  // the end of the frame.
  if (story::AdvEngineComponent* adv = ScenarioEngine()) adv->SetSkip(false);
  GetEngine().StartRoutine(Scope(), QuickSaveRoutine());
}

engine::Routine QuillUguiMainGame::QuickSaveRoutine() {
  // Read once before the wait, so that capturing and clearing go by the same answer even if the
  // save type changes in between.
  const bool everyPage = CapturesEveryPage();
  if (!everyPage) {
    co_await engine::EndOfFrame{};
    if (story::AdvEngineComponent* adv = ScenarioEngine()) adv->Saves().SetCaptureTexture(CaptureScreen());
  }
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) co_return;
  adv->Saves().QuickSave();
  // A picture taken just for this save is not left for the next one; a save point's picture stays,
  // since later saves at that point need it.
  if (!everyPage) adv->Saves().ClearCaptureTexture();
}

// Unlike OnTapLoad, the view stays open and the engine loads in place.
void QuillUguiMainGame::OnTapQLoad() {
  if (IsReplayingGallery()) return;
  if (story::AdvEngineComponent* adv = ScenarioEngine()) {
    adv->SetSkip(false);
    adv->Saves().QuickLoad();
  }
}

// On a screen 1366 wide, x 0.125 gives 170.75 and becomes 171, and width 0.75 gives 1024.5 and
// becomes 1024.
engine::RectInt QuillUguiMainGame::CaptureArea(engine::Rect viewport, int screenWidth, int screenHeight) {
  // Viewports are fractions kept in floats: 0.1 of 1000 pixels reads 100.0000015, which must
  // not round up to 101. Differences below a thousandth of a pixel are taken as none.
  constexpr double kSlack = 1e-3;
  const auto up = [](double v) { return static_cast<int>(std::ceil(v - kSlack)); };
  // The slack works the other way here: 0.7 as a float times 1000 is about 699.99999, which a bare
  // floor would cut to 699; with it the result is 700.
  const auto down = [](double v) { return static_cast<int>(std::floor(v + kSlack)); };
  return engine::RectInt{up(double(viewport.x) * screenWidth), up(double(viewport.y) * screenHeight),
                         down(double(viewport.width) * screenWidth), down(double(viewport.height) * screenHeight)};
}

// Reads what has been drawn, so the callers here wait for the end of the frame first. With no
// camera at all, the viewport is the whole screen.
std::shared_ptr<engine::Texture> QuillUguiMainGame::CaptureScreen() {
  const engine::Screen& screen = engine::Screen::Of(GetEngine());
  const engine::Camera* camera = LetterBoxCamera();
  const engine::Rect viewport = camera ? camera->Viewport() : engine::Rect{0.0f, 0.0f, 1.0f, 1.0f};
  return engine::ScreenCapture::CaptureToTexture(GetEngine(), CaptureArea(viewport, screen.Width(), screen.Height()));
}

}  // namespace ADV
