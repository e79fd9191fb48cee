#include "app/PlayFrontEnd.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "app/StoryTranscript.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Fields.h"
#include "engine/UI.h"
#include "story/AdvEngineComponent.h"

namespace app {
namespace {

constexpr const char* kHelp =
    "keys: Enter = next page, 1-9 = pick a choice, y / n = answer the dialog, s = skip on/off,\n"
    "      a = automatic advance on/off, q = quick save, l = quick load, h = help, x = quit\n";

// Presses a button field of the newest open dialog, as a tap would.
bool AnswerDialog(engine::Engine& engine, const char* field) {
  const DialogTranscript* dialog = DialogTranscript::NewestOpen(engine);
  auto* component = dynamic_cast<const engine::Component*>(dialog);
  if (!component) return false;
  auto* target = engine::GetFieldTarget(const_cast<engine::Component&>(*component), field);
  engine::SceneObject* object = dynamic_cast<engine::SceneObject*>(target);
  if (!object)
    if (auto* c = dynamic_cast<engine::Component*>(target)) object = &c->Owner();
  auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
  if (!button || !button->Owner().ActiveInHierarchy()) return false;
  button->Click();
  return true;
}

void Handle(const std::string& line, Host& host, std::ostream& out, bool& quit) {
  auto* story = story::AdvEngineComponent::Find();
  engine::Engine& engine = host.Engine();
  if (line.empty()) {
    if (story) engine.QueueInput(story->Scope(), [story] { story->AdvancePage(); });
  } else if (line.size() == 1 && line[0] >= '1' && line[0] <= '9') {
    const size_t n = static_cast<size_t>(line[0] - '1');
    if (story && story->Player().IsChoosing() && n < story->Player().Choices().size())
      engine.QueueInput(story->Scope(), [story, n] { story->Player().Select(n); });
    else
      out << "(no such choice)\n";
  } else if (line == "y" || line == "n") {
    if (!AnswerDialog(engine, line == "y" ? "_btnYes" : "_btnNo")) out << "(no dialog button to press)\n";
  } else if (line == "s" && story) {
    story->SetSkip(!story->IsSkip());
    out << "(skip " << (story->IsSkip() ? "on" : "off") << ")\n";
  } else if (line == "a" && story) {
    story->SetAutoPage(!story->IsAutoPage());
    out << "(automatic advance " << (story->IsAutoPage() ? "on" : "off") << ")\n";
  } else if (line == "q" && story) {
    out << (story->Saves().QuickSave() ? "(quick saved)\n" : "(nothing to save)\n");
  } else if (line == "l" && story) {
    out << (story->Saves().QuickLoad() ? "(quick loaded)\n" : "(no quick save)\n");
  } else if (line == "x") {
    quit = true;
  } else {
    out << kHelp;
  }
}

}  // namespace

int PlayInTerminal(const HostOptions& options, std::istream& in, std::ostream& out) {
  Host host(options);
  StoryTranscript transcript(out);
  DialogTranscript::OnShownForTranscript = [&out](const engine::Component&, const std::string& d) {
    out << "dialog: " << d << "  (y / n)\n";
  };
  host.OnNotification([&out](int id, const std::string& title, const std::string& text) {
    out << "notification " << id << ": " << title << " / " << text << "\n";
  });
  host.OnNativeDialog([&out](const std::string& d) { out << "native dialog: " << d << "\n"; });
  host.Start();
  out << "starnotes — " << kHelp;
  bool started = false;
  bool quit = false;
  auto next = std::chrono::steady_clock::now();
  const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(Host::kFrame));
  while (!quit && in.good()) {
    // Read what was typed without stopping the frames.
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
    if (::poll(&fd, 1, static_cast<int>(std::max<int64_t>(0, wait.count()))) > 0 && (fd.revents & (POLLIN | POLLHUP))) {
      std::string line;
      if (!std::getline(in, line)) break;
      Handle(line, host, out, quit);
    }
    if (std::chrono::steady_clock::now() < next) continue;
    next += frame;
    host.Step();
    if (!started) {
      if (auto* story = story::AdvEngineComponent::Find(); story && !story->IsLoadingBootData()) {
        story->StartGame();
        started = true;
      }
    }
    transcript.Report();
    if (auto* story = story::AdvEngineComponent::Find(); story && started && story->IsEndScenario()) {
      out << "(the chapter is over; x quits)\n";
      started = false;
      story->EndScenario();
    }
  }
  host.Shutdown();
  DialogTranscript::OnShownForTranscript = nullptr;
  return 0;
}

}  // namespace app
