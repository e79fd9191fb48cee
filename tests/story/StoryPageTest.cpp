// The story page on screen: the text box at the bottom shows the page with its speaker on the name
// plate, and a tap on it reaches nothing behind it.
#include "story/StoryPage.h"

#include <gtest/gtest.h>

#include "engine/Fields.h"
#include "engine/Layout.h"
#include "engine/UI.h"
#include "story/MessageWindow.h"
#include "story/StoryWorld.h"

namespace story::testing {
namespace {

TEST(StoryPageTest, TheTextBoxAtTheBottomShowsThePageAndItsSpeaker) {
  StoryWorld world;
  AdvEngineComponent& adv = world.AddEngine();
  RegisterStoryPageTemplate(world.Resources());
  engine::SceneObject& canvas = world.Engine().CreateObject("Canvas");
  // Something behind the page that would take a tap.
  engine::SceneObject& behind = canvas.CreateChild("Behind");
  engine::Stretch(behind);
  behind.AddComponent<engine::Button>();
  engine::SceneObject* page = BuildStoryPage(canvas, world.Resources());
  ASSERT_NE(page, nullptr);
  auto* messages = page->GetComponentInChildren<MessageWindow>();
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages->Owner().Name(), "MessageWindow");
  const engine::Rect box = engine::WorldRect(messages->Owner());
  EXPECT_NEAR(box.y + box.height, engine::kDesignHeight - 12, 0.5f) << "the box sits at the bottom";
  EXPECT_GT(box.width, engine::kDesignWidth * 0.9f);
  EXPECT_NE(engine::HitTest(world.Engine(), {box.x + box.width / 2, box.y + box.height / 2}), &behind);
  EXPECT_EQ(engine::HitTest(world.Engine(), {320, 300}), &behind) << "above the box the page lets taps through";

  world.Boot();
  adv.OpenUi();
  adv.StartAtLabel("Choices");
  world.RunFrames(1);
  ASSERT_TRUE(adv.Player().Select(1));
  world.RunFrames(60);
  EXPECT_EQ(world.PageText(), "右边");
  auto* name = dynamic_cast<engine::Text*>(engine::GetFieldTarget(*messages, "_nameText"));
  auto* text = dynamic_cast<engine::Text*>(engine::GetFieldTarget(*messages, "_text"));
  ASSERT_TRUE(name && text);
  EXPECT_EQ(name->GetText(), "索雷纳");
  EXPECT_EQ(text->GetText(), "右边");
  // The text lies inside the box, the name plate on its top edge.
  const engine::Rect inner = engine::WorldRect(text->Owner());
  EXPECT_TRUE(inner.x > box.x && inner.y > box.y && inner.x + inner.width < box.x + box.width &&
              inner.y + inner.height < box.y + box.height);
  const engine::Rect plate = engine::WorldRect(*name->Owner().Parent());
  EXPECT_LT(plate.y, box.y);
  EXPECT_GT(plate.y + plate.height, box.y);
}

}  // namespace
}  // namespace story::testing
