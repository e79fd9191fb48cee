#include "app/GameScene.h"

#include <string>

#include "ads/WebviewTemplates.h"
#include "app/GameTemplates.h"
#include "characters/OtomeCharacter.h"
#include "dialogs/DialogTemplates.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Resources.h"
#include "game/GameManager.h"
#include "game/TidalRec.h"
#include "scenario/CustomCommandManager.h"
#include "scenario/ScenarioTemplates.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"

namespace app {

void RegisterGameSceneTemplates(engine::Resources& resources) {
  RegisterGameTemplates(resources);
  RegisterDialogTemplates(resources);
  RegisterWebviewTemplates(resources);
}

void BuildGameScene(engine::Scene& scene, engine::Resources& resources) {
  // The start-up component first: the framework, the save store, the application state and
  // the adverts are up before anything else of the scene.
  scene.CreateObject("TidalRec").AddComponent<TidalRec>();
  // The story screen: the scenario engine, the economy clock and the UI layer the commands
  // and dialogs show themselves on.
  scene.CreateObject("GameManager").AddComponent<Others::GameManager>();
  engine::SceneObject& canvas = scene.CreateObject("Canvas");
  // The heroine stands behind the panels the commands show.
  ADV::BuildOtomeCharacter(canvas);
  ADV::CustomCommandManager& commands = ADV::BuildCommandLayer(canvas, resources);
  engine::SceneObject& systemUiObject = canvas.CreateChild("SystemUI");
  auto* systemUi = systemUiObject.AddComponent<story::SystemUi>();
  engine::SetFieldTarget(*systemUi, "_uiParent", &canvas);
  if (engine::Object* header = engine::GetFieldTarget(commands, "_header"))
    engine::SetFieldTarget(*systemUi, "_header", header);
  scene.CreateObject("AdvEngine").AddComponent<story::AdvEngineComponent>();
}

void RegisterGameScene(engine::Engine& engine, engine::Resources& resources) {
  RegisterGameSceneTemplates(resources);
  engine.RegisterScene(std::string(kGameSceneName),
                       [&resources](engine::Scene& scene) { BuildGameScene(scene, resources); });
}

}  // namespace app
