#include "app/GameScene.h"

#include <string>

#include "ads/WebviewTemplates.h"
#include "app/GameTemplates.h"
#include "characters/CatalogueTemplates.h"
#include "characters/OtomeCharacter.h"
#include "dialogs/DialogTemplates.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Resources.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "game/AdManager.h"
#include "game/CameraAspectComponents.h"
#include "game/EmberLogo.h"
#include "game/GameManager.h"
#include "game/MainScene.h"
#include "game/MenuPanel.h"
#include "game/QuillUguiMainGame.h"
#include "game/QuillUguiTitle.h"
#include "game/ScreenTemplates.h"
#include "game/StartSelectPanel.h"
#include "game/TidalRec.h"
#include "scenario/CustomCommandManager.h"
#include "scenario/ScenarioTemplates.h"
#include "story/AdvEngineComponent.h"
#include "story/StoryPage.h"
#include "story/StoryViewTemplates.h"
#include "story/SystemUi.h"
#include "story/View.h"

namespace app {

void RegisterGameSceneTemplates(engine::Resources& resources) {
  RegisterGameTemplates(resources);
  RegisterDialogTemplates(resources);
  RegisterWebviewTemplates(resources);
  story::RegisterStoryPageTemplate(resources);
  story::RegisterStoryViewTemplates(resources);
}

namespace {

// The title shows once the logo has played: the logo hides itself, and the title opens beneath,
// unless a start straight into the story has opened a screen meanwhile.
class TitleAfterLogo : public engine::Component {
  SN_COMPONENT(TitleAfterLogo)
 public:
  TitleAfterLogo(ADV::EmberLogo* logo, ADV::QuillUguiTitle* title) : logo_(logo), title_(title) {}
  void OnUpdate() override {
    if (logo_ && logo_->IsPlaying) return;
    if (!story::ViewManager::OpenViews().empty()) {
      // Someone went past the title already.
    } else if (title_) {
      title_->Open();
    } else {
      engine::Log::Error("GameScene", "no title screen to open");
    }
    GetEngine().Destroy(*this);
  }

 private:
  engine::Handle<ADV::EmberLogo> logo_;
  engine::Handle<ADV::QuillUguiTitle> title_;
};

// A screen from its template under the canvas, closed until another screen opens it.
template <class View>
View* ClosedScreen(engine::Resources& resources, std::string_view path, engine::SceneObject& canvas,
                   const char* name) {
  engine::SceneObject* object = resources.Instantiate(resources.Load(path), &canvas);
  if (!object) return nullptr;
  object->SetName(name);
  auto* view = object->GetComponent<View>();
  if (view) view->Close();
  return view;
}

// The letter-box camera with its fitters, and the tap effect seen through it.
void BuildCamera(engine::Scene& scene) {
  engine::SceneObject& cameraObject = scene.CreateObject("LetterBoxCamera");
  auto* camera = cameraObject.AddComponent<engine::Camera>();
  cameraObject.AddComponent<ADV::CameraAspectComponents>();
  cameraObject.AddComponent<ADV::CameraAspectComponents2>();

  engine::SceneObject& effectObject = scene.CreateObject("TapEffect");
  auto* effect = effectObject.AddComponent<engine::ParticleSystem>();
  engine::ParticleSystem* sparkle = effectObject.CreateChild("Sparkle").AddComponent<engine::ParticleSystem>();
  for (engine::ParticleSystem* p : {effect, sparkle}) {
    p->SetLoop(false);
    p->SetDuration(0.5);
    p->SetPlayOnAwake(false);
  }
  auto* tap = scene.CreateObject("MainScene").AddComponent<ADV::MainScene>();
  engine::SetFieldTarget(*tap, "tapEffect", effect);
  engine::SetFieldTarget(*tap, "_camera", camera);
}

}  // namespace

void BuildGameScene(engine::Scene& scene, engine::Resources& resources) {
  // The start-up component first: the framework, the save store, the application state and
  // the adverts are up before anything else of the scene.
  scene.CreateObject("TidalRec").AddComponent<TidalRec>();
  scene.CreateObject("GameManager").AddComponent<Others::GameManager>();
  BuildCamera(scene);
  scene.CreateObject("AdManager").AddComponent<ADV::AdManager>()->CanShowInterstital = true;

  engine::SceneObject& canvas = scene.CreateObject("Canvas");
  // The heroine stands behind the panels the commands show.
  ADV::BuildStoryHeroine(canvas);
  // Her text box in front of her, under the header and the panels.
  story::BuildStoryPage(canvas, resources);
  ADV::CustomCommandManager& commands = ADV::BuildCommandLayer(canvas, resources);

  // The screens, each opening the next: title -> hub -> story -> menu -> title.
  auto* title = ClosedScreen<ADV::QuillUguiTitle>(resources, ScreenTemplatePaths::Title, canvas, "Title");
  auto* hub =
      ClosedScreen<ADV::StartSelectPanel>(resources, ScreenTemplatePaths::StartSelectPanel, canvas, "StartSelectPanel");
  auto* mainGame = ClosedScreen<ADV::QuillUguiMainGame>(resources, ScreenTemplatePaths::MainGame, canvas, "MainGame");
  auto* menu = ClosedScreen<ADV::MenuPanel>(resources, ScreenTemplatePaths::MenuPanel, canvas, "MenuPanel");
  if (title) {
    engine::SetFieldTarget(*title, "mainGame", mainGame);
    engine::SetFieldTarget(*title, "startSelectPanel", hub);
  }
  if (hub) {
    engine::SetFieldTarget(*hub, "mainGame", mainGame);
    engine::SetFieldTarget(*hub, "title", title);
  }
  if (mainGame) {
    engine::SetFieldTarget(*mainGame, "title", title);
    engine::SetFieldTarget(*mainGame, "_menuPanel", menu);
  }
  if (menu) engine::SetFieldTarget(*menu, "TitlePanel", title);
  // The catalogues, closed until the hub or the menu opens them; dialogs show above them.
  const Scripts::UI::CatalogueScreens catalogues = Scripts::UI::BuildCatalogueScreens(canvas, resources);
  // The engine's own views (save/load, settings, gallery, loading-wait) over the screens that
  // open them.
  WireStoryViews(story::BuildStoryViews(canvas, resources), title, mainGame, menu);

  // The system-UI layer: the header, and the parent of dialogs, above the screens.
  engine::SceneObject& systemUiObject = canvas.CreateChild("SystemUI");
  auto* systemUi = systemUiObject.AddComponent<story::SystemUi>();
  engine::SetFieldTarget(*systemUi, "_uiParent", &canvas);
  if (engine::Object* header = engine::GetFieldTarget(commands, "_header"))
    engine::SetFieldTarget(*systemUi, "_header", header);
  // The bar waits for the first screen that shows it (the hub, or a story command).
  systemUi->ShowHeader(false);

  // The logo covers everything until it has played.
  engine::SceneObject* logoObject = resources.Instantiate(resources.Load(ScreenTemplatePaths::Logo), &canvas);
  if (logoObject) logoObject->SetName("EmberLogo");
  auto* logo = logoObject ? logoObject->GetComponent<ADV::EmberLogo>() : nullptr;
  scene.CreateObject("TitleAfterLogo").AddComponent<TitleAfterLogo>(logo, title);

  scene.CreateObject("AdvEngine").AddComponent<story::AdvEngineComponent>();
  Scripts::UI::WireCatalogueScreens(canvas.GetEngine(), catalogues);
}

void RegisterGameScene(engine::Engine& engine, engine::Resources& resources) {
  RegisterGameSceneTemplates(resources);
  engine.RegisterScene(std::string(kGameSceneName),
                       [&resources](engine::Scene& scene) { BuildGameScene(scene, resources); });
}

}  // namespace app
