// A recorded session replays as a passing script: frames, actions, advert outcomes and the
// screen expected before every action.
#include "app/SessionRecorder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/Host.h"
#include "app/Screens.h"
#include "app/SessionRunner.h"
#include "device/sim/AdSimulator.h"
#include "dialogs/DialogTranscript.h"
#include "engine/DurableWrite.h"
#include "engine/Fields.h"
#include "engine/UI.h"
#include "story/AdvEngineComponent.h"
#include "support/TestWorld.h"

namespace {

engine::SceneObject* ObjectOf(engine::Object* target) {
  if (auto* o = dynamic_cast<engine::SceneObject*>(target)) return o;
  if (auto* c = dynamic_cast<engine::Component*>(target)) return &c->Owner();
  return nullptr;
}

TEST(SessionRecorder, QuotesWhatTheRunnerReadsBack) {
  EXPECT_EQ(app::SessionRecorder::Quote("a \"b\" \\ c\nd\te"), "\"a \\\"b\\\" \\\\ c\\nd\\te\"");
}

// Plays part of the festival day as the terminal would (a name typed, a watched video), then
// replays the recording strictly.
TEST(SessionRecorder, APlayedSessionReplaysAsItWasPlayed) {
  testing_support::TestWorld scratch;
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = scratch.DataDir() / "played";
  options.time = app::TimeSource::Virtual;
  const auto file = scratch.DataDir() / "played.session";
  {
    app::Host host(options);
    host.Start();
    app::SessionRecorder recorder(file, host.VirtualClock().Now());
    host.Adverts()->SetEventListener([&](const device::sim::AdEventRecord& r) {
      if (r.network == "SHADSDK") recorder.AdvertEvent(r.kind, r.event);
    });
    const auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        host.Step();
        recorder.Frame();
      }
    };
    const auto tap = [&](const char* type, const char* field) {
      auto* dialog = host.Engine().FindComponentsByTypeName(type, engine::Inactive::Include).back();
      auto* button = ObjectOf(engine::GetFieldTarget(*dialog, field))->GetComponent<engine::Button>();
      recorder.Action(std::string("tap ") + type + "." + field);
      button->Click();
    };
    frames(12);
    auto* story = story::AdvEngineComponent::Find();
    ASSERT_NE(story, nullptr);
    recorder.Action("start Events");
    app::OpenStoryScreenForDirectStart();
    story->StartAtLabel("Events");
    frames(120);
    recorder.Action("advance");
    host.Engine().QueueInput(story->Scope(), [story] { story->AdvancePage(); });
    frames(30);
    auto* input = host.Engine().FindComponentsByTypeName("InputDialog", engine::Inactive::Include).back();
    for (const char* field : {"_inputField1", "_inputField2"}) {
      recorder.Action(std::string("type InputDialog.") + field + " \"李\"");
      ObjectOf(engine::GetFieldTarget(*input, field))
          ->GetComponent<engine::InputField>()
          ->SetTextFromUser("李");
      frames(3);
    }
    tap("InputDialog", "_btnYes");
    frames(120);
    recorder.Action("advance");
    host.Engine().QueueInput(story->Scope(), [story] { story->AdvancePage(); });
    frames(30);
    tap("Dialog", "_btnYes");  // the outing
    frames(120);
    recorder.Action("advance");
    host.Engine().QueueInput(story->Scope(), [story] { story->AdvancePage(); });
    frames(30);
    tap("Dialog", "_btnYes");  // the video
    frames(240);
    ASSERT_TRUE(recorder.Write());
    host.Shutdown();
  }
  const std::string script = engine::ReadWholeFile(file).value_or("");
  for (const char* line : {"start Events\n", "type InputDialog._inputField1 \"李\"\n", "ad video ok\ntap Dialog._btnYes\n",
                           "expect dialog \"出门\"\n", "expect view QuillUguiMainGame\n", "expect page \"捞到了！是一条红色的小金鱼。\"\n"})
    EXPECT_NE(script.find(line), std::string::npos) << line << "\n" << script;
  app::HostOptions replay = options;
  replay.data = scratch.DataDir() / "replayed";
  app::SessionOptions strict;
  strict.strict = true;
  std::ostringstream out, err;
  EXPECT_EQ(app::RunSessionText(script, "played.session", replay, out, err, strict), 0) << script << err.str();
}

}  // namespace
