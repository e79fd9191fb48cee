#pragma once
// A story scene for the game's commands: the scenario engine on a fixture content folder
// (tests/data/scenario/content: a small sheet, a tips table, a tip picture and one scenario
// file with a labelled block per case), the command layer built from the game's templates, and a few
// test templates. Blocks are started by label and watched through the pages they show.
#include <filesystem>
#include <string>

#include "engine/Animator.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "scenario/CustomCommandManager.h"
#include "scenario/ScenarioTemplates.h"
#include "story/AdvEngineComponent.h"
#include "support/TestWorld.h"

namespace scenario_test {

inline const std::filesystem::path kContent = std::filesystem::path(SN_TEST_DATA) / "scenario" / "content";

class CommandStage {
 public:
  // A one-shot animation of this length, its root scaled so that the command's reset shows.
  static constexpr double kOneShotSeconds = 0.5;

  explicit CommandStage(const std::filesystem::path& content = kContent) {
    world.SetContentRoot(content);
    ADV::RegisterScenarioTemplates(resources);
    auto oneShot = std::make_shared<engine::AnimatorController>("TestOneShot");
    oneShot->AddState("Show", kOneShotSeconds);
    resources.RegisterTemplate("Prefabs/TestOneShot", [oneShot](engine::TemplateBuilder& b) {
      b.Add<engine::Animator>(b.Root(), oneShot);
      b.Root().SetLocalScale({2.0f, 2.0f, 2.0f});
    });
    for (const char* name : {"TestBgA", "TestBgB"}) {
      auto loop = std::make_shared<engine::AnimatorController>(name);
      loop->AddState("Loop", 2.0, engine::StateLoop::Loop);
      resources.RegisterTemplate(std::string("Prefabs/") + name, [loop](engine::TemplateBuilder& b) {
        b.Add<engine::Animator>(b.Root(), loop);
        b.Root().SetLocalScale({0.5f, 0.5f, 0.5f});
      });
    }

    canvas = &world.Engine().CreateObject("Canvas");
    manager = &ADV::BuildCommandLayer(*canvas, resources);
    scenario = world.Engine().CreateObject("AdvEngine").AddComponent<story::AdvEngineComponent>();
    for (int i = 0; i < 120 && scenario->IsLoadingBootData(); ++i) world.RunFrames(1);
    scenario->Player().SetTypingSpeed(0);
  }

  // Starts the block with the parameters as they are; its first rows run in the frame this
  // steps.
  void Start(const std::string& label) {
    scenario->Player().StartAt(label);
    world.RunFrames(1);
  }
  // The text of the page on screen, or "" when none.
  std::string Page() const {
    const story::TextPage* page = scenario->CurrentPage();
    return page ? page->text : std::string();
  }
  // Goes past the current page.
  void Next() {
    scenario->AdvancePage();
    world.RunFrames(1);
  }
  // Frames until the page shows; -1 when it has not within the limit.
  int FramesUntilPage(const std::string& text, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (Page() == text) return i;
      world.RunFrames(1);
    }
    return Page() == text ? limit : -1;
  }

  engine::SceneObject* Field(const char* name) const {
    return dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*manager, name));
  }

  testing_support::TestWorld world;
  engine::Resources& resources = world.Resources();
  engine::SceneObject* canvas = nullptr;
  ADV::CustomCommandManager* manager = nullptr;
  story::AdvEngineComponent* scenario = nullptr;
};

}  // namespace scenario_test
