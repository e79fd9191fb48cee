// What the window's clicks are recorded as: the tap a script would make on the same control.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/SessionRunner.h"
#include "app/WindowPlay.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/UI.h"
#include "game/QuillUguiTitle.h"

namespace {

TEST(WindowActionsTest, AClickedControlIsRecordedAsTheTapOfTheFieldHoldingIt) {
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = std::filesystem::temp_directory_path() / ("starnotes-window-actions-" + std::to_string(::getpid()));
  std::filesystem::remove_all(options.data);
  options.time = app::TimeSource::Virtual;
  std::ostringstream transcript;
  app::SessionPlayer player(options, transcript);
  ASSERT_EQ(player.Execute("wait 6").outcome, app::SessionPlayer::Outcome::Done);
  engine::Engine& engine = player.CurrentHost().Engine();
  auto* title = engine.FindComponentOfType<ADV::QuillUguiTitle>();
  ASSERT_TRUE(title);
  auto* start = dynamic_cast<engine::Component*>(engine::GetFieldTarget(*title, "_btnMainGame"));
  ASSERT_TRUE(start);
  EXPECT_EQ(app::TapCommandFor(engine, start->Owner()), "tap QuillUguiTitle._btnMainGame");
  // A caption under the button holds no control of its own.
  ASSERT_GT(start->Owner().ChildCount(), 0u);
  EXPECT_EQ(app::TapCommandFor(engine, *start->Owner().Child(0)), "");
  std::filesystem::remove_all(options.data);
}

}  // namespace
