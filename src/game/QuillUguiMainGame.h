#pragma once
// The story screen: a screen view that starts the scenario engine in one of five ways once the
// engine's boot data are in, and carries the in-story buttons (menu, skip, automatic advance,
// save, load, quick save, quick load, settings). The open operations say how to start; the boot
// routine acts on it when the view opens. Pages that are save points are captured for the save
// list; when the scenario ends the screen returns to the title, or to the gallery after a replay.
#include <memory>
#include <optional>
#include <string>

#include "engine/Audio.h"
#include "engine/Fields.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "story/SaveLoadView.h"
#include "story/SaveManager.h"
#include "story/StoryScreen.h"
#include "story/View.h"

namespace story {
class AdvEngineComponent;
class SystemUi;
}

namespace ADV {

class MenuPanel;

class QuillUguiMainGame : public story::View, public story::IStoryScreen {
  SN_COMPONENT(QuillUguiMainGame)
 public:
  enum class BootType { Default = 0, Start = 1, Load = 2, SceneGallery = 3, StartLabel = 4 };

  static void DescribeFields(engine::FieldRegistrar<QuillUguiMainGame>& r);

  void OpenStartGame();
  void OpenStartLabel(std::string label);
  void OpenLoadGame(story::SaveData loadData) override;
  void OpenSceneGallery(std::string scenarioLabel) override;
  void ClearBootData();
  // Closes the view and the engine's UI, and switches skipping off.
  void Close() override;

  void OnTapSkip(bool isOn);
  void OnTapAuto(bool isOn);
  void OnTapConfig();
  void OnTapSave();
  void OnTapLoad();
  void OnTapQSave();
  void OnTapQLoad();

  // The screen inside the letter-box camera's viewport.
  std::shared_ptr<engine::Texture> CaptureScreen();
  // The pixels of a viewport (fractions of the screen) on a screen of that size: the corner
  // rounded up, the size rounded down.
  static engine::RectInt CaptureArea(engine::Rect viewport, int screenWidth, int screenHeight);

  BootType GetBootType() const { return bootType; }
  // The engine has been started for this opening.
  bool IsInit() const { return isInit; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

 protected:
  void OnOpen() override;
  void OnClose() override;

 private:
  story::AdvEngineComponent* ScenarioEngine();
  // Looked up once it exists, not every frame.
  story::SystemUi* SystemUiLayer();
  engine::Camera* LetterBoxCamera();
  void SubscribePageFinished();
  bool CapturesEveryPage();
  // Saving and loading are off while a gallery scene replays.
  bool IsReplayingGallery();
  engine::Routine Boot();
  engine::Routine SaveRoutine();
  engine::Routine QuickSaveRoutine();

  engine::Handle<story::AdvEngineComponent> engine_;
  engine::Handle<story::SystemUi> systemUi_;
  engine::Handle<engine::Camera> letterBoxCamera;
  engine::Handle<story::View> title;
  engine::Handle<story::View> config;
  engine::Handle<story::SaveLoadView> saveLoad;
  engine::Handle<story::View> gallery;
  engine::Handle<engine::SceneObject> buttons;
  engine::Handle<engine::Toggle> checkSkip;
  engine::Handle<engine::Toggle> checkAuto;
  BootType bootType = BootType::Default;
  std::optional<story::SaveData> loadData;
  bool isInit = false;
  std::string scenarioLabel;
  engine::Handle<engine::Button> _buttonMenu;
  engine::Handle<MenuPanel> _menuPanel;
  // The buttons the scene binds to the tap operations.
  engine::Handle<engine::Button> _btnConfig;
  engine::Handle<engine::Button> _btnSave;
  engine::Handle<engine::Button> _btnLoad;
  engine::Handle<engine::Button> _btnQSave;
  engine::Handle<engine::Button> _btnQLoad;
  bool pageSubscribed_ = false;
};

}  // namespace ADV
