#pragma once
// The story screen: a screen view that starts the scenario engine in one of five ways once the
// engine's boot data are in. The open operations say how; the boot routine acts on it when the
// view opens.
#include <optional>
#include <string>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "story/SaveManager.h"
#include "engine/UI.h"
#include "story/View.h"

namespace story {
class AdvEngineComponent;
}

namespace ADV {

class MenuPanel;
class QuillUguiTitle;

class QuillUguiMainGame : public story::View {
  SN_COMPONENT(QuillUguiMainGame)
 public:
  enum class BootType { Default = 0, Start = 1, Load = 2, SceneGallery = 3, StartLabel = 4 };

  static void DescribeFields(engine::FieldRegistrar<QuillUguiMainGame>& r);

  void OpenStartGame();
  void OpenStartLabel(std::string label);
  void OpenLoadGame(story::SaveData loadData);
  void OpenSceneGallery(std::string scenarioLabel);
  void ClearBootData();

  BootType GetBootType() const { return bootType; }
  // The engine has been started for this opening.
  bool IsInit() const { return isInit; }

  // Closes the view and the engine's UI, and stops skipping.
  void Close() override;

  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

 protected:
  void OnOpen() override;

 private:
  story::AdvEngineComponent* ScenarioEngine();
  engine::Routine Boot();

  engine::Handle<story::AdvEngineComponent> engine_;
  BootType bootType = BootType::Default;
  std::optional<story::SaveData> loadData;
  bool isInit = false;
  std::string scenarioLabel;
  engine::Handle<QuillUguiTitle> title;
  engine::Handle<story::View> gallery;
  engine::Handle<engine::SceneObject> buttons;
  engine::Handle<engine::Toggle> checkSkip;
  engine::Handle<engine::Toggle> checkAuto;
  engine::Handle<engine::Button> _buttonMenu;
  engine::Handle<MenuPanel> _menuPanel;
};

}  // namespace ADV
