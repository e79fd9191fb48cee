/*
 * Builds a session script line by line while the game is played and rewrites the whole file after
 * each action or advert outcome. Action closes the stretch since the previous one: elapsed frames,
 * then the expected screen, then the command. AddressOf supplies the name a control goes by in the
 * script. frames_ and owed_ together keep the replay from playing frames twice, and lastAction_
 * marks where an advert outcome belongs.
 */
#include "app/SessionRecorder.h"

#include <iostream>

#include "app/Screens.h"
#include "dialogs/DialogTranscript.h"
#include "engine/DurableWrite.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "game/GameManager.h"
#include "story/AdvEngineComponent.h"

namespace app {

SessionRecorder::SessionRecorder(std::filesystem::path file, engine::DateTime start) : file_(std::move(file)) {
  std::string stamp = start.Format();  // "YYYY-MM-DD HH:MM:SS.fff"
  lines_.push_back("# Recorded by starnotes play --record; replay it with starnotes run.");
  lines_.push_back("clock " + stamp);
}

std::string SessionRecorder::Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // The comma joins two appends under one condition: a backslash, then the character itself.
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out + "\"";
}

void SessionRecorder::ExpectScreen() {
  auto* engine = engine::Engine::Current();
  if (!engine) return;
  lines_.push_back("expect view " + OpenViewName());
  if (auto* story = story::AdvEngineComponent::Find()) {
    if (const story::TextPage* page = story->CurrentPage()) lines_.push_back("expect page " + Quote(page->text));
  }
  if (const DialogTranscript* dialog = DialogTranscript::NewestOpen(*engine))
    lines_.push_back("expect dialog " + Quote(dialog->TitleForTranscript()));
  else
    lines_.push_back("expect no dialog");
  if (engine->FindComponentOfType<Others::GameManager>()) {
    lines_.push_back("expect published money " + std::to_string(Others::GameManager::MoneyProperty().Value()));
    lines_.push_back("expect published stamina " + std::to_string(Others::GameManager::StaminaProperty().Value()));
  }
}

void SessionRecorder::Action(const std::string& command, int framesItRuns) {
  // The runner plays owed_ frames as part of the previous command. A tap followed by five frames
  // gives "frames 4", because the tap already plays one.
  const int frames = frames_ - owed_;
  if (frames > 0) lines_.push_back("frames " + std::to_string(frames));
  ExpectScreen();
  // Taken after the expectations and before the command, so it is the index of the command line
  // itself.
  lastAction_ = lines_.size();
  lines_.push_back(command);
  frames_ = 0;
  owed_ = framesItRuns;
  Write();
}

namespace {

std::string Address(engine::Engine& engine, engine::Component& holder, const std::string& field) {
  const std::string type(holder.TypeName());
  const auto all = engine.FindComponentsByTypeName(type, engine::Inactive::Include);
  // The runner reads a bare type name as the last component in this same list, so just that one
  // may go without an index. The second of three becomes "Type#1.field".
  if (!all.empty() && all.back() == &holder) return type + "." + field;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == &holder) return type + "#" + std::to_string(i) + "." + field;
  return {};
}

}  // namespace

std::string SessionRecorder::AddressOf(const engine::Component& control) {
  auto* engine = engine::Engine::Current();
  if (!engine) return {};
  // The outermost holder above it names the screen or dialog the player sees, not a part of it.
  std::string outermost;
  for (engine::SceneObject* object = &control.Owner(); object; object = object->Parent())
    for (const auto& component : object->AllComponents())
      if (const std::string field = FieldHolding(*component, control); !field.empty())
        if (std::string address = Address(*engine, *component, field); !address.empty()) outermost = address;
  if (!outermost.empty()) return outermost;
  for (engine::Component* component : engine->FindComponentsOfType<engine::Component>(engine::Inactive::Include))
    if (const std::string field = FieldHolding(*component, control); !field.empty())
      if (std::string address = Address(*engine, *component, field); !address.empty()) return address;
  return {};
}

void SessionRecorder::Tapped(const engine::Component& control) {
  const std::string address = AddressOf(control);
  // A comment plays nothing in the runner, hence zero frames owed.
  if (address.empty()) Action("# a tap on " + control.Owner().Name() + ", which no field holds", 0);
  else Action("tap " + address);
}

void SessionRecorder::Typed(const engine::Component& field, const std::string& text) {
  const std::string address = AddressOf(field);
  if (address.empty()) Action("# text typed into " + field.Owner().Name() + ", which no field holds", 0);
  else Action("type " + address + " " + Quote(text));
}

void SessionRecorder::AdvertEvent(const std::string& kind, const std::string& event) {
  if (kind != "video" && kind != "interstitial") return;
  std::string outcome;
  if (event == "shown") outcome = "ok";
  else if (event.starts_with("failed")) outcome = event.find("fill") != std::string::npos && kind == "video" ? "unavailable" : "fail";
  else return;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastAction_),
                std::string("ad ") + (kind == "video" ? "video " : "inst ") + outcome);
  // The insertion pushed the command down by one, so the index follows it.
  ++lastAction_;
  Write();
}

bool SessionRecorder::Write() {
  std::string text;
  for (const auto& line : lines_) text += line + "\n";
  // The frames and the screen since the latest action, so the replay ends where the player did.
  std::vector<std::string> tail;
  // ExpectScreen appends to lines_, so the real list is set aside while the closing lines are
  // made. Otherwise they would pile up in the script with each write.
  std::swap(tail, lines_);
  lines_.clear();
  const int frames = frames_ - owed_;
  if (frames > 0) lines_.push_back("frames " + std::to_string(frames));
  ExpectScreen();
  for (const auto& line : lines_) text += line + "\n";
  lines_ = std::move(tail);
  const bool ok = engine::WriteFileDurably(file_, text).ok;
  if (!ok && !reported_) std::cerr << "starnotes: cannot write the recording " << file_.string() << "\n";
  // A success clears this, so a later failure is reported again.
  reported_ = !ok;
  return ok;
}

}  // namespace app
