/*
 * Writes transcript lines when the calendar, favorability or job offer panels change, and lets
 * terminal keys press their buttons. The transcript half polls the engine: each report builds a
 * short text of what is shown now, compares it with the text kept from the last report, writes a
 * line on a difference and stores the new text. The key half finds a panel or button component,
 * reaches its control through a named field and clicks it through Tap, which also passes on the
 * session line.
 */
#include "app/SidePanelsPlay.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/UI.h"
#include "game/CalendarPanel.h"
#include "game/FavorabilityPanel.h"

namespace app {

namespace {

// A field that holds no Text gives an empty string, the same as a Text with nothing in it.
std::string TextOf(engine::Component& component, const char* field) {
  auto* text = dynamic_cast<engine::Text*>(engine::GetFieldTarget(component, field));
  return text ? text->GetText() : std::string();
}

// Taps the button a field of the component holds when a tap would reach it now, and records it
// as a session line.
bool Tap(engine::Component& component, const char* field, const std::function<void(const std::string&)>& record) {
  auto* button = dynamic_cast<engine::Button*>(engine::GetFieldTarget(component, field));
  if (!button || !button->IsInteractableNow()) return false;
  // Recorded before the click, so this line comes ahead of anything the click itself sets off.
  record("tap " + std::string(component.TypeName()) + "." + field);
  button->Click();
  return true;
}

}  // namespace

void SidePanelsTranscript::Reset() {
  calendar_.clear();
  favorabilityOn_ = false;
  favorability_.clear();
  offered_.clear();
}

void SidePanelsTranscript::Report() {
  if (!engine::Engine::Current()) return;
  ReportCalendar();
  ReportFavorability();
  ReportJobOffers();
}

void SidePanelsTranscript::ReportCalendar() {
  auto* panel = engine::Engine::Current()->FindComponentOfType<Scripts::UI::CalendarPanel>();
  std::string shows;
  // A panel that has not started yet counts as closed, so its month is not read before it is set
  // up.
  if (panel && panel->HasStarted())
    shows = std::string(panel->IsJulyCalendar().Value() ? "July" : "August") + " (" + TextOf(*panel, "_textMonth") + ")";
  // Going from empty to "July (...)" writes "calendar shown", from there to "August (...)" writes
  // "calendar turned", and back to empty writes "calendar closed".
  if (shows != calendar_) {
    if (shows.empty()) out_ << "calendar closed\n";
    else out_ << (calendar_.empty() ? "calendar shown: " : "calendar turned: ") << shows << "\n";
  }
  calendar_ = std::move(shows);
}

void SidePanelsTranscript::ReportFavorability() {
  engine::Engine& engine = *engine::Engine::Current();
  bool on = false;
  // The hub's button; a hub out of sight says nothing.
  if (auto* button = engine.FindComponentOfType<Scripts::UI::FavorabilltyButton>()) {
    auto* control = dynamic_cast<engine::Button*>(engine::GetFieldTarget(*button, "_button"));
    on = control && control->Interactable();
  }
  // A missing button and one that cannot be pressed are both "off". As the stored state starts as
  // off, a game that begins that way writes no line.
  if (on != favorabilityOn_) out_ << (on ? "favorability button on\n" : "favorability button off\n");
  favorabilityOn_ = on;
  auto* panel = engine.FindComponentOfType<Scripts::UI::FavorabilityPanel>();
  // The points show from the panel's first frame; a panel without them still counts as open.
  std::string shows = panel ? TextOf(*panel, "_textFeelingPoint") : std::string();
  // Empty text is kept to mean closed, so an open panel needs some other value here or it would be
  // reported as closed.
  if (panel && shows.empty()) shows = "?";
  if (shows != favorability_) {
    if (shows.empty()) out_ << "favorability closed\n";
    else out_ << "favorability shown: " << shows << "\n";
  }
  favorability_ = std::move(shows);
}

void SidePanelsTranscript::ReportJobOffers() {
  // Handles that no longer hold an item are dropped first, so the search below compares with items
  // that still exist.
  std::erase_if(offered_, [](const auto& item) { return !item; });
  for (auto* item : engine::Engine::Current()->FindComponentsOfType<Scripts::UI::ByteSelectionItem>()) {
    // An item that has not started is passed over without being stored, so a later frame still
    // reports it, once.
    if (!item->HasStarted() || std::ranges::find(offered_, item) != offered_.end()) continue;
    offered_.emplace_back(item);
    out_ << "job offer: " << TextOf(*item, "_textName") << " " << TextOf(*item, "_textMoney") << " (stamina "
         << item->UseStamina() << ")\n";
  }
}

namespace SidePanelsPlay {

const char* const kHelp = "      v = the calendar (open it, then turn its page), V = close it, f = favorability, F = close it\n";

bool Key(engine::Engine& engine, char key, std::ostream& out, const std::function<void(const std::string&)>& record) {
  using namespace Scripts::UI;
  if (key == 'v') {
    if (auto* panel = engine.FindComponentOfType<CalendarPanel>()) {
      // With a panel open, v only tries to turn the page; a refused tap does not fall back to the
      // header button.
      if (!Tap(*panel, "_buttonSwitchMonth", record)) out << "(the calendar cannot turn now)\n";
    } else if (auto* button = engine.FindComponentOfType<CalendarButton>(); !button || !Tap(*button, "_button", record)) {
      out << "(no calendar button on screen)\n";
    }
    // The key counts as handled even when nothing could be tapped, since the player has been told
    // why.
    return true;
  }
  if (key == 'f') {
    auto* button = engine.FindComponentOfType<FavorabilltyButton>();
    if (!button) out << "(no favorability button on screen)\n";
    else if (!Tap(*button, "_button", record)) out << "(favorability opens once the heroine has a name)\n";
    return true;
  }
  if (key == 'V' || key == 'F') {
    // The cast gives both arms of the conditional one pointer type, so the two panels can share
    // the close code.
    engine::Component* panel = key == 'V' ? static_cast<engine::Component*>(engine.FindComponentOfType<CalendarPanel>())
                                          : engine.FindComponentOfType<FavorabilityPanel>();
    if (!panel || !Tap(*panel, "_buttonClose", record))
      out << (key == 'V' ? "(no calendar is open)\n" : "(no favorability panel is open)\n");
    return true;
  }
  return false;
}

}  // namespace SidePanelsPlay

}  // namespace app
