// A recorded session replays as a passing script: frames, actions, advert outcomes and the
// screen expected before every action.
#include "app/SessionRecorder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/Host.h"
#include "app/Screens.h"
#include "app/SessionRunner.h"
#include "device/sim/AdSimulator.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTranscript.h"
#include "engine/DurableWrite.h"
#include "engine/Fields.h"
#include "engine/UI.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"
#include "support/TestWorld.h"

namespace {

// Checks that a played session, once recorded, becomes a script the session runner can play back.
// The long test drives a host by hand, telling the recorder of frames, taps, typed text and advert
// events, then gives the written text to the runner with a second data folder. ObjectOf turns the
// target of a dialog's field into its scene object, whether the field holds the object or a
// component on it, so that the button or input field there can be fetched. Host and recorder must
// see the same steps in the same order, or the replay drifts.
engine::SceneObject* ObjectOf(engine::Object* target) {
  if (auto* o = dynamic_cast<engine::SceneObject*>(target)) return o;
  if (auto* c = dynamic_cast<engine::Component*>(target)) return &c->Owner();
  return nullptr;
}

TEST(SessionRecorder, QuotesWhatTheRunnerReadsBack) {
  // Quotes and backslashes gain a backslash, and newline and tab become two-character escapes, so
  // one argument stays on one script line.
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
    // The host lives in this block so that it is gone before the replay builds its own.
    app::Host host(options);
    host.Start();
    app::SessionRecorder recorder(file, host.VirtualClock().Now());
    host.Adverts()->SetEventListener([&](const device::sim::AdEventRecord& r) {
      if (r.network == "SHADSDK") recorder.AdvertEvent(r.kind, r.event);
    });
    const auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        // Each step is paired with one Frame call; a step the recorder missed would make the
        // replay act one frame early.
        host.Step();
        recorder.Frame();
      }
    };
    // As a front end feeds the recorder: the control the player acts on, which it addresses.
    const auto tap = [&](const char* type, const char* field) {
      auto* dialog = host.Engine().FindComponentsByTypeName(type, engine::Inactive::Include).back();
      auto* button = ObjectOf(engine::GetFieldTarget(*dialog, field))->GetComponent<engine::Button>();
      // Told before the click, while the screen the player acted on is still up; after it, the
      // expectation written for this tap could describe the next screen.
      recorder.Tapped(*button);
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
      auto* typed = ObjectOf(engine::GetFieldTarget(*input, field))->GetComponent<engine::InputField>();
      recorder.Typed(*typed, "李");
      typed->SetTextFromUser("李");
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
  // The advert outcome must stand directly before the tap, although its event comes after the tap
  // was recorded: the replay has to know the answer before the tap asks for the video.
  for (const char* line : {"start Events\n", "type InputDialog._inputField1 \"李\"\n", "tap InputDialog._btnYes\n",
                           "ad video ok\ntap Dialog._btnYes\n", "expect dialog \"出门\"\n", "expect view QuillUguiMainGame\n",
                           "expect page \"捞到了！是一条红色的小金鱼。\"\n"})
    EXPECT_NE(script.find(line), std::string::npos) << line << "\n" << script;
  app::HostOptions replay = options;
  // A separate folder, so nothing the played session stored can help or disturb the replay.
  replay.data = scratch.DataDir() / "replayed";
  app::SessionOptions strict;
  // Strict also fails the replay on a logged error that no expectation claims.
  strict.strict = true;
  std::ostringstream out, err;
  EXPECT_EQ(app::RunSessionText(script, "played.session", replay, out, err, strict), 0) << script << err.str();
}

// Controls are addressed as the runner finds them: the newest component of a type plainly, older
// ones by their index, and a control no field holds not at all.
TEST(SessionRecorder, AddressesControlsAsTheRunnerFindsThem) {
  testing_support::TestWorld scratch;
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = scratch.DataDir() / "addressed";
  options.time = app::TimeSource::Virtual;
  app::Host host(options);
  host.Start();
  // Steps until the system UI exists, at most 600 frames, so a failed start ends in the assertion
  // below and not in an endless loop.
  for (int i = 0; i < 600 && !story::SystemUi::Find(); ++i) host.Step();
  story::SystemUi* ui = story::SystemUi::Find();
  ASSERT_NE(ui, nullptr);
  std::vector<engine::Subscription> shown;
  for (int i = 0; i < 2; ++i)
    shown.push_back(Dialog::ShowAsObservable(ui->DialogParent(), Dialog::Setting::Type::CoinEmpty).Subscribe([](Dialog*) {}));
  for (int i = 0; i < 10; ++i) host.Step();
  const auto dialogs = host.Engine().FindComponentsByTypeName("Dialog", engine::Inactive::Include);
  // Fatal on purpose: both indexes are used below. The list runs from oldest to newest, so
  // dialogs[1] gets the plain address and dialogs[0] the one with #0.
  ASSERT_EQ(dialogs.size(), 2u);
  const auto button = [](engine::Component* dialog, const char* field) {
    return ObjectOf(engine::GetFieldTarget(*dialog, field))->GetComponent<engine::Button>();
  };
  engine::SceneObject& loose = ui->DialogParent().CreateChild("Loose");
  const auto* unheld = loose.AddComponent<engine::Button>();
  EXPECT_EQ(app::SessionRecorder::AddressOf(*button(dialogs[1], "_btnNo")), "Dialog._btnNo");
  EXPECT_EQ(app::SessionRecorder::AddressOf(*button(dialogs[0], "_btnNo")), "Dialog#0._btnNo");
  EXPECT_EQ(app::SessionRecorder::AddressOf(*unheld), "");

  const auto file = scratch.DataDir() / "addressed.session";
  app::SessionRecorder recorder(file, host.VirtualClock().Now());
  recorder.Tapped(*button(dialogs[0], "_btnNo"));
  // A control without an address still leaves a trace, but as a comment line, which the runner
  // skips on replay.
  recorder.Tapped(*unheld);
  // Read without a call to Write, so the taps must have reached the file already.
  const std::string script = engine::ReadWholeFile(file).value_or("");
  EXPECT_NE(script.find("\ntap Dialog#0._btnNo\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\n# a tap on Loose, which no field holds\n"), std::string::npos) << script;
  host.Shutdown();
}

}  // namespace
