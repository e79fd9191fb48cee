#include "app/StoryTranscript.h"

#include "engine/Fields.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "scenario/CustomCommandManager.h"
#include "story/AdvEngineComponent.h"

namespace app {

std::string StoryTranscript::WithLineBreaks(const std::string& text, const std::string& indent) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      out += "\n" + indent;
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\n" + indent;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void StoryTranscript::Reset() {
  lastPage_.clear();
  wasChoosing_ = false;
  reportedEnd_ = false;
  lastMoney_ = -1;
  lastStamina_ = -1;
  panels_.clear();
  animations_.clear();
}

// The command layer's panels as they appear and go, and the animations under its parents.
void StoryTranscript::ReportPanels() {
  engine::Engine* engine = engine::Engine::Current();
  auto* commands = engine ? engine->FindComponentOfType<ADV::CustomCommandManager>() : nullptr;
  if (!commands) return;
  for (const char* field : {"_header", "_loading", "_resultLoading"}) {
    auto* object = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*commands, field));
    const bool shown = object && object->ActiveInHierarchy();
    auto it = panels_.find(field);
    if (it == panels_.end() ? shown : it->second != shown)
      out_ << (shown ? "panel shown: " : "panel hidden: ") << (object ? object->Name() : std::string(field)) << "\n";
    panels_[field] = shown;
  }
  std::set<std::string> now;
  for (const char* field : {"_animationParent", "_animationBgParent"}) {
    auto* parent = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*commands, field));
    if (!parent) continue;
    for (engine::SceneObject* child : parent->Children()) now.insert(parent->Name() + "/" + child->Name());
  }
  for (const auto& name : now)
    if (!animations_.count(name)) out_ << "animation shown: " << name << "\n";
  for (const auto& name : animations_)
    if (!now.count(name)) out_ << "animation gone: " << name << "\n";
  animations_ = std::move(now);
}

void StoryTranscript::Report() {
  if (engine::Engine::Current() && engine::Engine::Current()->FindComponentOfType<Others::GameManager>()) {
    const int money = Others::GameManager::MoneyProperty().Value();
    const int stamina = Others::GameManager::StaminaProperty().Value();
    if ((money != lastMoney_ || stamina != lastStamina_) && money >= 0 && stamina >= 0)
      out_ << "header: coins " << money << ", stamina " << stamina << " ("
           << Others::GameManager::StaminaTimerProperty().Value() << ")\n";
    lastMoney_ = money;
    lastStamina_ = stamina;
  }
  ReportPanels();
  auto* story = story::AdvEngineComponent::Find();
  if (!story) return;
  const auto& player = story->Player();
  const story::TextPage* page = player.CurrentPage();
  const std::string pageKey = page ? page->speaker + "\x1f" + page->text : std::string();
  if (page && pageKey != lastPage_)
    out_ << "page " << (page->speakerName.empty() ? std::string() : "[" + page->speakerName + "] ")
         << (lineBreaks_ ? WithLineBreaks(page->text, "     ") : page->text) << "\n";
  lastPage_ = pageKey;
  const bool choosing = player.IsChoosing();
  if (choosing && !wasChoosing_) {
    out_ << "choices:";
    int n = 1;
    for (const auto& c : player.Choices()) out_ << " " << n++ << ") " << c.text;
    out_ << "\n";
  }
  wasChoosing_ = choosing;
  if (player.IsEnded() && !reportedEnd_) out_ << "scenario ended\n";
  reportedEnd_ = player.IsEnded();
}

}  // namespace app
