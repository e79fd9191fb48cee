// The calendar and favorability as the text front ends show them: the keys of terminal play and
// the transcript lines, in the game's own scene.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/SidePanelsPlay.h"
#include "app/StoryTranscript.h"
#include "dialogs/DialogButton.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Fields.h"
#include "game/ScreenTemplates.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"
#include "HostedGame.h"

namespace {

// Drives the panels by key and checks two outputs: what a key prints at once, and the transcript
// lines that Lines() hands over since it was last called. Commands reported by Key() gather in
// `recorded`.
class SidePanelsPlayTest : public testing_support::HostedGame {
 protected:
  // A key of terminal play, then the frames it needs; what it printed.
  std::string Key(char key) {
    std::ostringstream out;
    // True means the key belongs to the side panels, even when it can do nothing at the moment and
    // just prints a hint.
    EXPECT_TRUE(app::SidePanelsPlay::Key(host->Engine(), key, out, [this](const std::string& c) { recorded.push_back(c); }))
        << key;
    Frames(10);
    return out.str();
  }
  story::ParameterStore& Params() { return story::AdvEngineComponent::Find()->Params(); }
};

TEST_F(SidePanelsPlayTest, TheCalendarOpensTurnsAndCloses) {
  std::ostringstream out;
  EXPECT_TRUE(app::SidePanelsPlay::Key(host->Engine(), 'v', out, [](const std::string&) {}));
  EXPECT_EQ(out.str(), "(no calendar button on screen)\n") << "the header is hidden until a screen shows it";
  story::SystemUi::Find()->ShowHeader(true);
  Frames(1);
  // Drops the lines written so far, so the next comparison sees what the key caused.
  Lines();
  EXPECT_EQ(Key('v'), "");
  EXPECT_EQ(Lines(), "calendar shown: July (前往８月的日历)\n");
  // The same key has two meanings: with no calendar open it opens one, with one open it turns the
  // month.
  EXPECT_EQ(Key('v'), "");
  EXPECT_EQ(Lines(), "calendar turned: August (前往７月的日历)\n");
  EXPECT_EQ(Key('V'), "");
  EXPECT_EQ(Lines(), "calendar closed\n");
  EXPECT_EQ(Key('V'), "(no calendar is open)\n");
  // Three taps for four keys: the second 'V' found no calendar and recorded nothing.
  EXPECT_EQ(recorded, (std::vector<std::string>{"tap CalendarButton._button", "tap CalendarPanel._buttonSwitchMonth",
                                                "tap CalendarPanel._buttonClose"}));
  EXPECT_FALSE(app::SidePanelsPlay::Key(host->Engine(), 'x', out, [](const std::string&) {}));
}

TEST_F(SidePanelsPlayTest, FavorabilityWaitsForTheNameThenShowsThePoints) {
  // The hub is created straight from its template, without playing through the title.
  engine::SceneObject* hub = host->Resources().Instantiate(host->Resources().Load(ScreenTemplatePaths::StartSelectPanel));
  ASSERT_NE(hub, nullptr);
  Frames(10);
  Lines();
  EXPECT_EQ(Key('f'), "(favorability opens once the heroine has a name)\n");
  // The name unlocks the button; the points are what the panel later shows, 1200 printed as
  // "1,200".
  Params().SetString("player_name", "林 小雨");
  Params().SetInt("Sorena_Love", 1200);
  Frames(10);
  EXPECT_EQ(Lines(), "favorability button on\n");
  EXPECT_EQ(Key('f'), "");
  // The search returns the dialog through its const transcript interface; the casts get from there
  // to the component whose `_btnYes` field can be looked up.
  auto* dialog = dynamic_cast<engine::Component*>(const_cast<DialogTranscript*>(DialogTranscript::NewestOpen(host->Engine())));
  ASSERT_NE(dialog, nullptr);
  dynamic_cast<DialogButton*>(engine::GetFieldTarget(*dialog, "_btnYes"))->Button()->Click();
  Frames(10);
  // A search and not an equality, because answering the dialog may add lines of its own.
  EXPECT_NE(Lines().find("favorability shown: 1,200\n"), std::string::npos);
  EXPECT_EQ(Key('F'), "");
  EXPECT_EQ(Lines(), "favorability closed\n");
  EXPECT_EQ(Key('F'), "(no favorability panel is open)\n");
  // The button goes with the hub, so 'f' now reports a missing button although the name is still
  // set.
  hub->Destroy();
  Frames(1);
  EXPECT_EQ(Lines(), "favorability button off\n");
  EXPECT_EQ(Key('f'), "(no favorability button on screen)\n");
}

}  // namespace
