/*
 * Turns the game's state into transcript lines by comparing it with what was last reported. Report
 * looks at the header, screens, command panels, heroine, catalogues and side panels, then at the
 * story's page, choices and end; lines within one frame come out in that order. Sections keep
 * their last state in members, write on a difference and then store the new state, so a change
 * that comes and goes between two calls leaves no line. Reset puts those members back, and the
 * next state is written afresh.
 */
#include "app/StoryTranscript.h"

#include "characters/OtomeCharacter.h"
#include "characters/OtomeEyeBlink.h"
#include "characters/OtomeLipSync.h"
#include "engine/Fields.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "game/QuillUguiMainGame.h"
#include "scenario/CustomCommandManager.h"
#include "story/AdvEngineComponent.h"
#include "app/Screens.h"
#include "game/EmberLogo.h"
#include "story/View.h"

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

void StoryTranscript::ReportScreens() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  const auto* logo = engine->FindComponentOfType<ADV::EmberLogo>();
  const bool playing = logo && logo->IsPlaying;
  if (playing != logo_) out_ << (playing ? "logo shown\n" : "logo hidden\n");
  logo_ = playing;
  const std::string view = OpenViewName();
  if (view != view_) out_ << "view: " << view << "\n";
  // The lines under it, again whenever they change (a slot saved into).
  story::View* top = OpenView();
  std::vector<std::string> listing = top ? top->Listing() : std::vector<std::string>{};
  // A new view prints its listing even if the lines are the same as before; a changed listing
  // under the same view prints without a new view line. Both tests need the old name, so view_ is
  // stored after them.
  if (view != view_ || listing != listing_)
    for (const auto& line : listing) out_ << "  " << line << "\n";
  view_ = view;
  listing_ = std::move(listing);
}

void StoryTranscript::Reset() {
  lastPage_.clear();
  wasChoosing_ = false;
  reportedEnd_ = false;
  // Values below zero are never printed, so -1 differs from whatever can be shown and the first
  // valid header is written, even at 0 coins.
  lastMoney_ = -1;
  lastStamina_ = -1;
  panels_.clear();
  listing_.clear();
  animations_.clear();
  // Empty looks, eyes and mouth make all three lines appear again the next time she is shown.
  heroine_ = {};
  view_ = "none";
  logo_ = false;
  catalogues_.Reset();
  sidePanels_.Reset();
}

void StoryTranscript::ReportHeroine() {
  engine::Engine* engine = engine::Engine::Current();
  auto* character = engine ? engine->FindComponentOfType<ADV::OtomeCharacter>() : nullptr;
  bool shown = false;
  std::string looks;
  // She is built with the scene, behind every screen, but a player meets her only on the story
  // screen: the title, the hub and the logo cover her.
  const auto* storyScreen =
      engine ? engine->FindComponentOfType<ADV::QuillUguiMainGame>(engine::Inactive::Include) : nullptr;
  if (character && character->Owner().ActiveInHierarchy() && storyScreen && storyScreen->IsOpen()) {
    shown = true;
    for (std::string_view parts : ADV::OtomeCharacter::Parts) {
      const engine::SpriteRenderer* layer = character->Layer(parts);
      // One missing or disabled layer is enough to count her as hidden, though the loop still goes
      // through the remaining parts.
      shown = shown && layer && layer->Enabled();
      const auto& path = character->Cache(parts).Path;
      std::string name = path ? *path : "none";
      // Cuts the path through the folder name, whose length with the slash is 12: in
      // "a/CharaAvater/b" it is found at 2, so 14 characters go and "b" stays.
      if (const size_t folder = name.find("CharaAvater/"); folder != std::string::npos) name.erase(0, folder + 12);
      looks += (looks.empty() ? "" : " ") + name;
    }
  }
  if (shown != heroine_.shown) out_ << (shown ? "heroine shown\n" : "heroine hidden\n");
  heroine_.shown = shown;
  // The last looks, eyes and mouth are kept while she is hidden, so if she returns unchanged only
  // "heroine shown" is written.
  if (!shown) return;
  if (looks != heroine_.looks) out_ << "heroine wears: " << looks << "\n";
  heroine_.looks = looks;
  std::string eyes = "none";
  // Closed eyes win over a stopped blink when both hold; the mouth below likewise tests the wait
  // before talking.
  if (const ADV::OtomeEyeBlink* eye = character->EyeBlinkCompanion())
    eyes = eye->IsCloseEyes() ? "closed" : eye->IsStopEyeBlink() ? "steady" : "blinking";
  if (eyes != heroine_.eyes) out_ << "heroine eyes: " << eyes << "\n";
  heroine_.eyes = eyes;
  std::string mouth = "none";
  if (const ADV::OtomeLipSync* lip = character->LipSyncCompanion())
    mouth = lip->IsWaitSync() ? "surprised" : lip->IsTalking() ? "moving" : "still";
  if (mouth != heroine_.mouth) out_ << "heroine mouth: " << mouth << "\n";
  heroine_.mouth = mouth;
}

// The command layer's panels as they appear and go, and the animations under its parents.
void StoryTranscript::ReportPanels() {
  engine::Engine* engine = engine::Engine::Current();
  auto* commands = engine ? engine->FindComponentOfType<ADV::CustomCommandManager>() : nullptr;
  // Without the command layer the stored panels and animations stay as they are, and the next
  // report that finds it compares with them.
  if (!commands) return;
  for (const char* field : {"_header", "_loading", "_resultLoading"}) {
    auto* object = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*commands, field));
    const bool shown = object && object->ActiveInHierarchy();
    auto it = panels_.find(field);
    // A panel met for the first time is reported only if shown; after that, on a change either
    // way.
    if (it == panels_.end() ? shown : it->second != shown)
      out_ << (shown ? "panel shown: " : "panel hidden: ") << (object ? object->Name() : std::string(field)) << "\n";
    panels_[field] = shown;
  }
  // Being a set of names, it holds two children of the same name under one parent as one entry,
  // which is gone only when both are.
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
    // The timer is printed but not compared, so its ticking alone writes no line.
    if ((money != lastMoney_ || stamina != lastStamina_) && money >= 0 && stamina >= 0)
      out_ << "header: coins " << money << ", stamina " << stamina << " ("
           << Others::GameManager::StaminaTimerProperty().Value() << ")\n";
    // Stored even when negative: coins going 100, -1, 100 write the header again on the return to
    // 100.
    lastMoney_ = money;
    lastStamina_ = stamina;
  }
  if (screenLines_) ReportScreens();
  ReportPanels();
  ReportHeroine();
  catalogues_.Report();
  sidePanels_.Report();
  auto* story = story::AdvEngineComponent::Find();
  if (!story) return;
  const auto& player = story->Player();
  const story::TextPage* page = player.CurrentPage();
  // The separator keeps speaker "ab" with text "c" apart from speaker "a" with text "bc". No page
  // gives an empty key, so a page that goes away and comes back is written again, while two equal
  // pages in a row give one line.
  const std::string pageKey = page ? page->speaker + "\x1f" + page->text : std::string();
  if (page && pageKey != lastPage_)
    out_ << "page " << (page->speakerName.empty() ? std::string() : "[" + page->speakerName + "] ")
         << (lineBreaks_ ? WithLineBreaks(page->text, "     ") : page->text) << "\n";
  lastPage_ = pageKey;
  const bool choosing = player.IsChoosing();
  // Only the change from not choosing to choosing writes the list, numbered from 1.
  if (choosing && !wasChoosing_) {
    out_ << "choices:";
    int n = 1;
    for (const auto& c : player.Choices()) out_ << " " << n++ << ") " << c.text;
    out_ << "\n";
  }
  wasChoosing_ = choosing;
  if (player.IsEnded() && !reportedEnd_) out_ << "scenario ended\n";
  // Follows the player rather than staying set, so a scenario that is started again can report its
  // end again.
  reportedEnd_ = player.IsEnded();
}

}  // namespace app
