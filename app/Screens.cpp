#include "app/Screens.h"

#include "engine/Engine.h"
#include "game/QuillUguiMainGame.h"
#include "story/View.h"

namespace app {

std::string OpenViewName() {
  // Views are made in drawing order, so the newest open one is on top.
  const auto open = story::ViewManager::OpenViews();
  return open.empty() ? std::string("none") : std::string(open.back()->TypeName());
}

void OpenStoryScreenForDirectStart() {
  story::ViewManager::CloseAll();
  engine::Engine* engine = engine::Engine::Current();
  if (auto* screen = engine ? engine->FindComponentOfType<ADV::QuillUguiMainGame>(engine::Inactive::Include) : nullptr) {
    screen->ClearBootData();
    screen->Open();
  }
}

}  // namespace app
