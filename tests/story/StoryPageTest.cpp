// The story page on screen: the choices stand in a column above the text box and a tap at an
// option's place picks it; the text box shows the page with its speaker on the name plate.
#include "story/StoryPage.h"

#include <gtest/gtest.h>

#include "engine/Fields.h"
#include "engine/Layout.h"
#include "engine/UI.h"
#include "story/MessageWindow.h"
#include "story/SelectionDisplay.h"
#include "story/StoryWorld.h"

namespace story::testing {
namespace {

engine::Vector2 Centre(const engine::SceneObject& o) {
  const engine::Rect r = engine::WorldRect(o);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST(StoryPageTest, ChoicesStandAboveTheTextBoxAndATapAtOnePicksIt) {
  StoryWorld world;
  AdvEngineComponent& adv = world.AddEngine();
  RegisterStoryPageTemplate(world.Resources());
  engine::SceneObject* page = BuildStoryPage(world.Engine().CreateObject("Canvas"), world.Resources());
  ASSERT_NE(page, nullptr);
  auto* display = page->GetComponentInChildren<SelectionDisplay>();
  auto* messages = page->GetComponentInChildren<MessageWindow>();
  ASSERT_TRUE(display && messages);
  const engine::Rect box = engine::WorldRect(messages->Owner());
  EXPECT_NEAR(box.y + box.height, engine::kDesignHeight - 12, 0.5f) << "the box sits at the bottom";

  world.Boot();
  adv.OpenUi();
  adv.StartAtLabel("Choices");
  world.RunFrames(1);
  const auto options = display->OptionButtons();
  ASSERT_EQ(options.size(), 2u);
  const engine::Rect first = engine::WorldRect(options[0]->Owner());
  const engine::Rect second = engine::WorldRect(options[1]->Owner());
  EXPECT_GE(second.y, first.y + first.height) << "one under the other";
  EXPECT_LE(second.y + second.height, box.y) << "above the text box";
  EXPECT_GE(first.height, 80.0f) << "tall enough for a thumb";

  EXPECT_EQ(engine::TapAt(world.Engine(), Centre(options[1]->Owner())), &options[1]->Owner());
  world.RunFrames(2);
  EXPECT_EQ(world.PageText(), "右边");
  EXPECT_TRUE(display->OptionButtons().empty());
  world.RunFrames(60);
  auto* name = dynamic_cast<engine::Text*>(engine::GetFieldTarget(*messages, "_nameText"));
  auto* text = dynamic_cast<engine::Text*>(engine::GetFieldTarget(*messages, "_text"));
  ASSERT_TRUE(name && text);
  EXPECT_EQ(name->GetText(), "索雷纳");
  EXPECT_EQ(text->GetText(), "右边");
  // The text lies inside the box, the name plate on its top edge.
  const engine::Rect inner = engine::WorldRect(text->Owner());
  EXPECT_TRUE(inner.x > box.x && inner.y > box.y && inner.x + inner.width < box.x + box.width &&
              inner.y + inner.height < box.y + box.height);
  const engine::Rect plate = engine::WorldRect(name->Owner().Parent() ? *name->Owner().Parent() : name->Owner());
  EXPECT_LT(plate.y, box.y);
  EXPECT_GT(plate.y + plate.height, box.y);
}

}  // namespace
}  // namespace story::testing
