/*
 * Plays the game in real time in a desktop window. PlayInWindow opens the window, starts the host
 * and then, frame by frame, lets the window turn input into calls on GameWindowActions, steps the
 * game, draws it and sleeps until the next frame is due. GameWindowActions passes those calls on
 * to the story, dialogs, menu or adverts, hands session commands to the optional recorder and
 * leaves messages for the loop to print. Its backlog flag links input and drawing: while it is
 * set, the overlay lists past pages and the next Advance or Escape just clears it.
 */
#include "app/WindowPlay.h"


#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/PlayFrontEnd.h"
#include "app/Screens.h"
#include "app/SessionRecorder.h"
#include "app/Warp.h"
#include "device/sim/AdSimulator.h"
#include "device/window/SoundOut.h"
#include "engine/Clock.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "game/MenuPanel.h"
#include "story/AdvEngineComponent.h"

namespace app {
namespace {

constexpr size_t kBacklogShown = 12;

}  // namespace

// Reads the environment only and opens nothing; a variable that is set but empty counts as
// missing.
bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// Gives an empty string for an object with no Selectable or no address, and callers then record
// nothing.
std::string TapCommandFor(engine::Engine&, const engine::SceneObject& target) {
  const auto* control = target.GetComponent<engine::Selectable>();
  if (!control) return {};
  const std::string address = SessionRecorder::AddressOf(*control);
  return address.empty() ? std::string() : "tap " + address;
}

void GameWindowActions::Record(const std::string& command, int frames) {
  if (recorder_) recorder_->Action(command, frames);
}

// Taking the message empties it, so the loop prints it once and not on each frame.
std::string GameWindowActions::TakeMessage() { return std::exchange(message_, {}); }

void GameWindowActions::Advance() {
  if (backlogShown_) {
    backlogShown_ = false;
    return;
  }
  engine::Engine& engine = host_.Engine();
  auto* story = story::AdvEngineComponent::Find();
  // A dialog or an open choice has to be answered by its own buttons, so a general click must not
  // turn the page beneath it.
  if (NewestDialog(engine) || !story || !story->CurrentPage() || story->Player().IsChoosing()) return;
  Record("advance");
  // The page turn is queued with the engine as input in the story's scope instead of being run
  // here.
  engine.QueueInput(story->Scope(), [story] { story->AdvancePage(); });
}

void GameWindowActions::Skip(bool held) {
  auto* story = story::AdvEngineComponent::Find();
  // Calls that repeat the current state stop here, so holding the key records one "skip on" and
  // releasing it one "skip off".
  if (!story || story->IsSkip() == held) return;
  story->SetSkip(held);
  Record(std::string("skip ") + (held ? "on" : "off"), 0);
}

void GameWindowActions::ToggleAuto() {
  auto* story = story::AdvEngineComponent::Find();
  if (!story) return;
  story->SetAutoPage(!story->IsAutoPage());
  // The state is read back after the switch, so the command and the message both name the new
  // setting.
  Record(std::string("auto ") + (story->IsAutoPage() ? "on" : "off"), 0);
  Say(std::string("automatic advance ") + (story->IsAutoPage() ? "on" : "off"));
}

void GameWindowActions::Escape() {
  if (backlogShown_) {
    backlogShown_ = false;
    return;
  }
  engine::Engine& engine = host_.Engine();
  // Escape serves one thing per press: first the backlog, then the newest dialog, and the menu
  // only when neither is there.
  if (engine::Component* dialog = NewestDialog(engine)) {
    // Closing a dialog answers it as its No button would; a dialog with one button keeps it.
    if (engine::Button* no = HeldButton(*dialog, "_btnNo")) {
      // The command is built and recorded before the click, while the button is still as the
      // player saw it.
      if (const std::string tap = TapCommandFor(engine, no->Owner()); !tap.empty()) Record(tap);
      no->Click();
    }
    // Returns even when no No button was found, so the menu cannot open under a dialog.
    return;
  }
  // Inactive menus are searched too, so one that is switched off can be opened. The loop returns
  // in its first pass: only the first menu found is used.
  for (auto* menu : engine.FindComponentsOfType<ADV::MenuPanel>(engine::Inactive::Include)) {
    if (menu->IsOpen()) menu->Back();
    else menu->Open();
    return;
  }
}

void GameWindowActions::Backlog() {
  auto* story = story::AdvEngineComponent::Find();
  if (!story || story->Backlog().empty()) {
    Say("the backlog is empty");
    return;
  }
  backlogShown_ = true;
}

void GameWindowActions::QuickSave() {
  auto* story = story::AdvEngineComponent::Find();
  if (!story) return;
  // Recorded whatever the outcome, so the session holds the attempt even when there was nothing to
  // save; quick load does the same.
  Record("quicksave");
  Say(story->Saves().QuickSave() ? "quick saved" : "nothing to save");
}

void GameWindowActions::QuickLoad() {
  auto* story = story::AdvEngineComponent::Find();
  if (!story) return;
  Record("quickload");
  Say(story->Saves().QuickLoad() ? "quick loaded" : "no quick save");
}

void GameWindowActions::CloseAdvert() {
  if (auto* adverts = host_.Adverts()) adverts->CloseFullScreen();
}

void GameWindowActions::Tapped(engine::SceneObject& target) {
  const std::string tap = TapCommandFor(host_.Engine(), target);
  if (!tap.empty()) Record(tap);
}

device::window::Overlay GameWindowActions::Overlay() const {
  device::window::Overlay overlay;
  if (auto* adverts = host_.Adverts()) {
    overlay.fullScreenAdvert = adverts->FullScreenShowing();
    overlay.advertSecondsLeft = adverts->FullScreenSecondsLeft();
    // Searched from the newest event back, so the kind is that of the latest event that reads
    // exactly "shown".
    for (auto it = adverts->Events().rbegin(); it != adverts->Events().rend(); ++it)
      if (it->event == "shown") {
        overlay.advertKind = it->kind;
        break;
      }
    overlay.banner = adverts->BannerVisible();
    // Banner events carry their place in the text, so the latest one starting with "shown" decides
    // between top and bottom.
    for (auto it = adverts->Events().rbegin(); it != adverts->Events().rend(); ++it)
      if (it->kind == "banner" && it->event.starts_with("shown")) {
        overlay.bannerAtTop = it->event == "shown at the top";
        break;
      }
  }
  if (backlogShown_)
    if (auto* story = story::AdvEngineComponent::Find()) {
      const auto& backlog = story->Backlog();
      // Starts at the last 12 entries: with 30 in the backlog i runs from 18 to 29, and with 12 or
      // fewer from 0. The comparison comes first because the unsigned subtraction would wrap on a
      // short backlog.
      for (size_t i = backlog.size() > kBacklogShown ? backlog.size() - kBacklogShown : 0; i < backlog.size(); ++i)
        overlay.backlog.push_back((backlog[i].speakerName.empty() ? "" : backlog[i].speakerName + "：") + backlog[i].text);
      overlay.backlogShown = true;
    }
  return overlay;
}

int PlayInWindow(const HostOptions& options, const WindowPlayOptions& play, std::ostream& out, std::ostream& err) {
  device::window::WindowOptions windowOptions;
  windowOptions.width = play.width;
  windowOptions.height = play.height;
  std::string why;
  auto sink = engine::Log::AddSink(std::make_shared<engine::StderrLogSink>(engine::LogLevel::Warning));
  // The window is the device's screen: the game fits its design into it.
  HostOptions onScreen = options;
  onScreen.screenWidth = play.width;
  onScreen.screenHeight = play.height;
  Host host(onScreen);
  auto window = device::window::GameWindow::Open(windowOptions, &why);
  // The host exists by now but has not been started, so a window that fails to open returns 2 with
  // no game played.
  if (!window) {
    err << "starnotes: cannot open a window: " << why << "\n";
    return 2;
  }
  std::unique_ptr<SessionRecorder> recorder;
  if (!play.record.empty()) recorder = std::make_unique<SessionRecorder>(play.record, engine::SystemClock().Now());
  GameWindowActions actions(host, recorder.get());
  window->PaintCapturesOf(host.Engine(), host.Screen());
  auto sound = device::window::SoundOut::Open();
  // The listeners are attached before Start, so events raised while the game starts are written
  // too.
  if (auto* adverts = host.Adverts())
    adverts->SetEventListener([&out, &recorder](const device::sim::AdEventRecord& r) {
      out << "advert: " << device::sim::DescribeAdEvent(r) << "\n";
      // Adverts of any network are printed, but only this network's events go into the recording.
      if (recorder && r.network == "SHADSDK") recorder->AdvertEvent(r.kind, r.event);
    });
  host.OnNotification([&out](int id, const std::string& title, const std::string& text) {
    out << "notification " << id << ": " << title << " / " << text << "\n";
  });
  host.OnNativeDialog([&out](const std::string& d) { out << "native dialog: " << d << "\n"; });
  host.Start();
  out << "starnotes — in the window: click or Enter/Space = next page, Ctrl held = skip, A = automatic advance,\n"
         "  Esc = menu or close the dialog, wheel up = backlog, F5 / F9 = quick save / load\n"
      << std::flush;

  int status = 0;
  bool started = false;
  // The frame length is in fractional seconds and the clock counts whole ticks, so it needs an
  // explicit cast before it can be added to a time point.
  const auto frame =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(Host::kFrame));
  auto next = std::chrono::steady_clock::now();
  // Input is taken before the step, so a click acts in the frame about to play and is recorded
  // before that frame is counted.
  while (window->PumpEvents(host.Engine(), actions)) {
    host.Step();
    if (recorder) recorder->Frame();
    if (!started) {
      std::string error;
      // Tried again after each step while the answer is Waiting; once started it is not called
      // again.
      switch (StartOnceBooted(play.label, [&](const std::string& command) {
        if (recorder) recorder->Action(command, 0);
      }, error)) {
        case StartResult::Waiting:
          break;
        case StartResult::Started:
          started = true;
          break;
        case StartResult::Failed:
          err << "starnotes: " << error << "\n";
          status = 2;
          break;
      }
      // The break inside the switch leaves only the switch, so the nonzero status is what ends the
      // loop.
      if (status) break;
    }
    if (const std::string said = actions.TakeMessage(); !said.empty()) out << "(" << said << ")\n" << std::flush;
    window->Draw(host.Engine(), actions.Overlay());
    if (sound) sound->Sync(host.Engine());
    // Sleep out the rest of the frame, so an idle game costs little.
    next += frame;
    // The due time moves by a fixed step, so a sleep that runs slightly long shortens the next
    // one. A frame that misses its due time, say by 40 ms, restarts the schedule from now, and no
    // burst of frames without sleep follows.
    const auto now = std::chrono::steady_clock::now();
    if (next > now) std::this_thread::sleep_for(next - now);
    else next = now;
  }
  // A closed window and a failed start both come through here, so the recording is written in
  // either case.
  if (recorder && recorder->Write()) out << "(recorded the session in " << play.record.string() << ")\n";
  host.Shutdown();
  // Locals are destroyed in reverse order, the window before the host, so the host's screen gives
  // up its painter while both still exist.
  host.Screen().SetPainter(nullptr);
  return status;
}

}  // namespace app
