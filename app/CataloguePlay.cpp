/*
 * Reads the catalogue screens through their UI fields and works them by clicking their real
 * buttons. DescribeCatalogueScreen turns one named screen into keyed lines; Report compares those
 * lines with the set kept from its last call and prints the difference. Key looks up the open
 * screen afresh at each press and sends taps through TapField, so a press takes the same route as
 * a click on the button. The printed entry numbers match the digit keys because both count tabs
 * and items in the same order. Between presses only the paging position is kept.
 */
#include "app/CataloguePlay.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include <fmt/format.h>

#include "app/ShownImages.h"
#include "characters/CostumeCatalogue.h"
#include "characters/DatabaseCatalogue.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/SceneObject.h"
#include "engine/UI.h"
#include "game/MenuPanel.h"
#include "game/StartSelectPanel.h"
#include "story/AdvEngineComponent.h"
#include "story/ParameterStore.h"
#include "story/ParameterTable.h"
#include "story/SystemUi.h"

namespace app {
namespace {

using Scripts::UI::CatalogueItem;
using Scripts::UI::CostumeItem;
using Scripts::UI::CostumeMenuPanel;
using Scripts::UI::CostumePanel;
using Scripts::UI::DatabaseItem;
using Scripts::UI::DatabaseMenuPanel;
using Scripts::UI::DatabasePanel;

// DescribeCatalogueScreen compares against these exact strings, and Report prints in this order.
// Report also tells a detail screen from a list by the ending "detail", so a new name must fit
// that test.
constexpr const char* kScreens[] = {"costume list", "costume detail", "database list", "database detail"};

// Empty when the field has no target or the target is not a Text, so callers can format the result
// without a check.
std::string TextAt(engine::Component& c, std::string_view field) {
  auto* text = dynamic_cast<engine::Text*>(engine::GetFieldTarget(c, field));
  return text ? text->GetText() : std::string();
}

bool Drawn(engine::Component& c, std::string_view field) { return IsVisible(engine::GetFieldTarget(c, field)); }

// The busy check comes first, so a picture still loading for this component is reported as such,
// whatever the image's visibility. A shown name is cut after "Cloth/", which is 6 characters long:
// "a/Cloth/b" becomes "b", while a name without that folder stays whole.
std::string Picture(engine::Component& c, std::string_view field) {
  engine::Object* target = engine::GetFieldTarget(c, field);
  if (const story::SystemUi* ui = story::SystemUi::Find(); ui && ui->IsBusyFor(&c)) return "picture loading";
  if (!IsVisible(target)) return "no picture";
  std::string name = ShownImage(target).value_or("none");
  if (const size_t cut = name.find("Cloth/"); cut != std::string::npos) name.erase(0, cut + 6);
  return "picture " + name;
}

// "2) 浴衣 300金币 locked" or "2) 浴衣 unlocked", as the item shows it.
std::string Entry(size_t number, CatalogueItem& item) {
  const std::string title = TextAt(item, "_textTitle");
  if (item.IsReleased()) return fmt::format("{}) {} unlocked", number, title);
  return fmt::format("{}) {} {} locked", number, title, TextAt(item, "_textCoin"));
}

// The entries of the open list in the order the player sees them, numbered from 1.
std::vector<CatalogueItem*> OpenEntries(engine::Engine& engine) {
  // Folded tabs are not skipped here, nor in DescribeCatalogueScreen, so an entry's number does
  // not depend on which groups are folded. Filtering in one place but not the other would make a
  // digit key pick the wrong entry.
  std::vector<CatalogueItem*> entries;
  if (auto* costumes = engine.FindComponentOfType<CostumeMenuPanel>(); costumes && costumes->IsOpen())
    for (auto* tab : costumes->Tabs())
      for (auto* item : tab->Items()) entries.push_back(item);
  if (auto* database = engine.FindComponentOfType<DatabaseMenuPanel>(); database && database->IsOpen())
    for (auto* item : database->Items()) entries.push_back(item);
  return entries;
}

// The newest open catalogue screen, or null.
story::View* OpenScreen(engine::Engine& engine) {
  // The last open screen in the sequence below wins, so each detail screen has to stand after the
  // list it is opened from. With both costume screens open, the detail is returned.
  story::View* open = nullptr;
  for (story::View* v : std::initializer_list<story::View*>{
           engine.FindComponentOfType<CostumeMenuPanel>(), engine.FindComponentOfType<CostumePanel>(),
           engine.FindComponentOfType<DatabaseMenuPanel>(), engine.FindComponentOfType<DatabasePanel>()})
    if (v && v->IsOpen()) open = v;
  return open;
}

// The hub or the in-story menu when one is open.
engine::Component* OpenOpener(engine::Engine& engine) {
  // The hub is asked before the menu, so it gets the key if both are open.
  for (auto* hub : engine.FindComponentsOfType<ADV::StartSelectPanel>())
    if (hub->IsOpen()) return hub;
  for (auto* menu : engine.FindComponentsOfType<ADV::MenuPanel>())
    if (menu->IsOpen()) return menu;
  return nullptr;
}

// "Type#N.field" as the session runner addresses the control.
std::string Address(engine::Engine& engine, engine::Component& c, std::string_view field) {
  // The index counts inactive components too, so it does not shift when another component of the
  // type is switched on or off. The second of three gives "Type#1.field"; a component absent from
  // the search gets an address without an index.
  const auto all = engine.FindComponentsByTypeName(c.TypeName(), engine::Inactive::Include);
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == &c) return fmt::format("{}#{}.{}", c.TypeName(), i, field);
  return fmt::format("{}.{}", c.TypeName(), field);
}

// True even when the button cannot be pressed: the key belonged to the catalogues and has been
// answered with a message, so the caller should not try it elsewhere. Nothing is recorded in that
// case.
bool TapField(engine::Engine& engine, engine::Component& c, std::string_view field, std::ostream& out,
              const std::function<void(const std::string&)>& record) {
  auto* button = dynamic_cast<engine::Button*>(engine::GetFieldTarget(c, field));
  if (!button || !button->IsInteractableNow()) {
    out << "(that button is not there now)\n";
    return true;
  }
  // Recorded before the click, so the index is counted in the scene as it stood when the button
  // was pressed.
  if (record) record("tap " + Address(engine, c, field));
  button->Click();
  return true;
}

// Both tables as the store holds them, for a player who has not opened a catalogue yet.
void ListTables(engine::Engine& engine, std::ostream& out) {
  // Inactive components are searched too, so the tables can be listed even while the engine
  // component is switched off.
  auto* scenario = engine.FindComponentOfType<story::AdvEngineComponent>(engine::Inactive::Include);
  if (!scenario) {
    out << "(no catalogues without the scenario engine)\n";
    return;
  }
  story::ParameterStore& params = scenario->Params();
  for (const auto& [key, name, flag] : {std::tuple{"CostumeTbl{}", "costumes", "Catalog_flag"},
                                        std::tuple{"DatabaseTbl{}", "database", "CLEAR_flag2"}}) {
    // A table that is not defined is passed over, and the other one is still listed.
    const story::ParameterTable* table = params.IsDefined(key) ? params.GetTable(key) : nullptr;
    if (!table) continue;
    out << name << (params.GetBool(flag) ? "" : " (not released yet)") << ":\n";
    // Numbering starts again at 1 for each table. These numbers are for reading; the digit keys
    // act on an open list.
    size_t n = 0;
    for (const story::ParameterRow& row : *table)
      out << "  " << ++n << ") " << (row.Has("Title") ? row.GetString("Title") : row.Key())
          << (row.Has("Date") ? " [" + std::string(row.GetString("Date")) + "]" : "") << " "
          << (row.GetBool("IsReleased") ? "unlocked" : Scripts::UI::CoinText(row.GetInt("Coin")) + " locked") << "\n";
  }
  out << "(coins: " << params.GetInt("Money") << ")\n";
}

// The map's key order is the print order, which is why the list keys are padded with zeros.
void Print(std::ostream& out, const std::map<std::string, std::string>& lines) {
  for (const auto& [key, line] : lines) out << "  " << line << "\n";
}

}  // namespace

// An unknown screen name gives an empty map, as a closed screen does. So does an open list with
// nothing in it, and Report then treats that list as not shown.
std::map<std::string, std::string> DescribeCatalogueScreen(engine::Engine& engine, const std::string& screen) {
  std::map<std::string, std::string> lines;
  if (screen == "costume list") {
    auto* list = engine.FindComponentOfType<CostumeMenuPanel>();
    if (!list || !list->IsOpen()) return lines;
    size_t n = 0;
    size_t group = 0;
    // One line per group, while the entry count runs on across groups: after a first group of
    // three entries, the second group begins at 4.
    for (auto* tab : list->Tabs()) {
      std::string line = fmt::format("{}{}:", tab->DateProperty.Value(), tab->IsOpened() ? "" : " (folded)");
      const char* separator = " ";
      for (auto* item : tab->Items()) {
        line += separator + Entry(++n, *item);
        separator = ", ";
      }
      // Padding to three digits makes text order equal number order, "002" before "010"; without
      // it "10" would sort before "2".
      lines[fmt::format("{:03}", group++)] = line;
    }
  } else if (screen == "database list") {
    auto* list = engine.FindComponentOfType<DatabaseMenuPanel>();
    if (!list || !list->IsOpen()) return lines;
    size_t n = 0;
    for (auto* item : list->Items()) {
      lines[fmt::format("{:03}", n)] = Entry(n + 1, *item);
      ++n;
    }
  } else if (screen == "costume detail") {
    auto* detail = engine.FindComponentOfType<CostumePanel>();
    if (!detail || !detail->IsOpen()) return lines;
    // The whole screen is one line under one key, so a change of text, picture state or arrow
    // makes Report print the full line again. The arrows appear only while their buttons are
    // drawn.
    lines["detail"] = fmt::format("{} ({}, {}): {} [{}]{}{}", TextAt(*detail, "_textTitle"), TextAt(*detail, "_textType"),
                                  TextAt(*detail, "_textDaily"), TextAt(*detail, "_textDiscription"),
                                  Picture(*detail, "_imgCloth"), Drawn(*detail, "_btnPrev") ? " <" : "",
                                  Drawn(*detail, "_btnNext") ? " >" : "");
  } else if (screen == "database detail") {
    auto* detail = engine.FindComponentOfType<DatabasePanel>();
    if (!detail || !detail->IsOpen()) return lines;
    lines["detail"] = fmt::format("{} [{}]", TextAt(*detail, "_textDiscription"), Picture(*detail, "_imgStill"));
  }
  return lines;
}

// Works by comparing two snapshots, so a screen that opens and closes between two calls leaves no
// trace.
void CatalogueTranscript::Report() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  std::map<std::string, std::map<std::string, std::string>> now;
  for (const char* screen : kScreens)
    if (auto lines = DescribeCatalogueScreen(*engine, screen); !lines.empty()) now[screen] = std::move(lines);
  // What went first, then what came or changed, as the player sees one screen give way to another.
  for (const char* screen : kScreens)
    if (shown_.count(screen) && !now.count(screen)) out_ << screen << " closed\n";
  for (const char* screen : kScreens) {
    auto is = now.find(screen);
    if (is == now.end()) continue;
    auto was = shown_.find(screen);
    if (was == shown_.end()) {
      // A detail screen has a single line, so it is printed beside the screen's name; a list gets
      // an "opened" line and then all its lines.
      if (std::string_view(screen).ends_with("detail")) {
        out_ << screen << ": " << is->second.begin()->second << "\n";
      } else {
        out_ << screen << " opened\n";
        Print(out_, is->second);
      }
      continue;
    }
    // For a screen that stayed open, a line is printed when its key is new or its text differs.
    // Buying an entry in a costume group therefore repeats that group's line, not the whole list.
    for (const auto& [key, line] : is->second)
      if (auto old = was->second.find(key); old == was->second.end() || old->second != line)
        out_ << screen << ": " << line << "\n";
  }
  // Replaced last, because the comparisons above need the previous snapshot.
  shown_ = std::move(now);
}

namespace CataloguePlay {

const char* const kHelp =
    "      c / d = costume catalogue / database (on the hub or the menu; elsewhere their prices),\n"
    "      in a catalogue: 1-9 = buy or view an entry, ] [ = the next / previous nine entries,\n"
    "      c = list it again, < > = previous / next, k = back\n";

namespace {
// Which nine entries of a long list the digit keys pick: 1-9 are entries 1-9 of the first nine,
// of entries 10-18 after one ]. A list opened again starts at its first nine.
struct Paging {
  // Compared with the current engine, not dereferenced, so a pointer left from an earlier engine
  // does no harm here.
  const engine::Engine* engine = nullptr;
  const story::View* list = nullptr;
  // Index from 0 of the entry that key 1 picks; it moves in steps of nine.
  size_t first = 0;
};
// Shared by all calls of Key in the process, hence the engine and list stored beside the position.
Paging paging;
}  // namespace

// An open dialog comes first: the key is refused so that the dialog's own handling can have it.
// After that the open screen decides what a key means, and false hands the key back to the caller.
bool Key(engine::Engine& engine, char key, std::ostream& out, const std::function<void(const std::string&)>& record) {
  if (DialogTranscript::NewestOpen(engine)) return false;
  story::View* screen = OpenScreen(engine);
  const bool isList = dynamic_cast<CostumeMenuPanel*>(screen) || dynamic_cast<DatabaseMenuPanel*>(screen);
  // Leaving a list, by k or because a detail screen or no screen is open, forgets the page. With
  // no screen the casts above give null, so isList is false.
  if (!isList || key == 'k') paging = {};
  if (!screen) {
    if (key != 'c' && key != 'd') return false;
    if (engine::Component* opener = OpenOpener(engine))
      return TapField(engine, *opener, key == 'c' ? "_btnCatalog" : "_btnGallery", out, record);
    ListTables(engine, out);
    return true;
  }
  if (key == 'k') return TapField(engine, *screen, "_btnBack", out, record);
  if (auto* detail = dynamic_cast<CostumePanel*>(screen); detail && (key == '<' || key == '>'))
    return TapField(engine, *detail, key == '<' ? "_btnPrev" : "_btnNext", out, record);
  if (isList && key == 'c') {
    const bool costumes = dynamic_cast<CostumeMenuPanel*>(screen) != nullptr;
    Print(out, DescribeCatalogueScreen(engine, costumes ? "costume list" : "database list"));
    return true;
  }
  if (!isList) return false;
  // Catches another list or engine that took over with no key press in between. After a reset the
  // stored engine is null, so the first press on a list starts at entry 1.
  if (paging.engine != &engine || paging.list != screen) paging = {&engine, screen, 0};
  const auto entries = OpenEntries(engine);
  if (key == ']' || key == '[') {
    constexpr size_t kPage = 9;
    // With 20 entries the start goes 0, 9, 18 and stays there, since 27 is past the end; the
    // message then reads "keys 1-2 pick entries 19-20".
    if (key == ']' && paging.first + kPage < entries.size()) paging.first += kPage;
    // The test keeps the unsigned start from wrapping below zero on the first page.
    if (key == '[' && paging.first >= kPage) paging.first -= kPage;
    const size_t last = std::min(entries.size(), paging.first + kPage);
    if (entries.empty()) out << "(the list is empty)\n";
    else out << "(keys 1-" << last - paging.first << " pick entries " << paging.first + 1 << "-" << last << ")\n";
    return true;
  }
  if (key >= '1' && key <= '9') {
    // On the second page the start is 9, so key 3 gives index 11, shown to the player as entry 12.
    const size_t n = paging.first + static_cast<size_t>(key - '1');
    // A short last page leaves some digits without an entry; those are answered here before the
    // index is used.
    if (n >= entries.size()) {
      out << "(there is no entry " << n + 1 << "; 1-" << entries.size() << ")\n";
      return true;
    }
    return TapField(engine, *entries[n], "_buttonGet", out, record);
  }
  return false;
}

}  // namespace CataloguePlay
}  // namespace app
