#include "story/StoryPage.h"

#include <string>

#include "engine/Layout.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "story/MessageWindow.h"
#include "story/MessageWindowManager.h"

namespace story {
namespace {

namespace Align = engine::Align;

// The text box fills the lower quarter, a little in from the edges; the heroine stands behind
// its top.
constexpr float kBoxHeight = 296.0f;
constexpr float kBoxMargin = 12.0f;

void BuildPage(engine::TemplateBuilder& b) {
  engine::Stretch(b.Root());

  const std::string window(MessageWindowManager::kDefaultWindow);
  engine::Row(b.Child(window), -(kBoxHeight + kBoxMargin), kBoxHeight, kBoxMargin);
  auto* messages = b.Add<MessageWindow>(window);
  // The box takes the taps that miss everything else, so that they move the story on and reach
  // nothing behind it.
  b.Add<engine::Image>(window + "/Frame")->SetColor({0.08f, 0.06f, 0.14f, 0.82f});
  engine::Stretch(b.Child(window + "/Frame"));
  b.Add<engine::Image>(window + "/NamePlate")->SetColor({0.55f, 0.30f, 0.50f, 0.95f});
  engine::Box(b.Child(window + "/NamePlate"), Align::TopLeft, {220, 52}, {20, -26});
  b.Wire(*messages, "_nameText", b.Add<engine::Text>(window + "/NamePlate/Name"));
  engine::Stretch(b.Child(window + "/NamePlate/Name"), {12, 6, 12, 6});
  b.Wire(*messages, "_text", b.Add<engine::Text>(window + "/Text"));
  engine::Stretch(b.Child(window + "/Text"), {28, 40, 28, 24});
}

}  // namespace

void RegisterStoryPageTemplate(engine::Resources& resources) {
  resources.RegisterTemplate(std::string(kStoryPagePath), BuildPage);
}

engine::SceneObject* BuildStoryPage(engine::SceneObject& parent, engine::Resources& resources) {
  engine::SceneObject* page = resources.Instantiate(resources.Load(kStoryPagePath), &parent);
  if (page) page->SetName("StoryPage");
  return page;
}

}  // namespace story
