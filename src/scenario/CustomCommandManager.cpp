/*
 * Turns command names in scenario rows into the game's own command objects. One static table pairs
 * each name with a small factory, and both the list of names given to the engine and the lookup
 * read that table. At boot the manager adds a handler to the engine's command hook; when a row
 * loads, the handler finds the entry and builds the command from the row, the manager's scene
 * objects and the variables of the loading engine. Those variables are lent through _loadingWith
 * for the length of one factory call.
 */
#include "scenario/CustomCommandManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "scenario/CustomCommandAvatarUpdate.h"
#include "scenario/CustomCommandCheckStamina.h"
#include "scenario/CustomCommandOtomeText.h"
#include "scenario/CustomCommandSelectionReset.h"
#include "scenario/CustomCommandShowAnimation.h"
#include "scenario/CustomCommandShowAnimationBg.h"
#include "scenario/CustomCommandShowAnimationBgOff.h"
#include "scenario/CustomCommandShowDialog.h"
#include "scenario/CustomCommandShowHeader.h"
#include "scenario/CustomCommandShowInterstitial.h"
#include "scenario/CustomCommandShowLoading.h"
#include "scenario/CustomCommandShowResultLoading.h"
#include "scenario/CustomCommandShowRewardVideo.h"
#include "scenario/CustomCommandShowSelection.h"
#include "scenario/CustomCommandTimeStamp.h"
#include "scenario/CustomCommandTodayTimeStamped.h"
#include "story/AdvEngine.h"
#include "story/SystemUi.h"

namespace ADV {

using Self = CustomCommandManager;
using Made = std::unique_ptr<story::CommandBase>;
using Row = const story::ScenarioRow&;
using Data = story::SettingDataManager&;

// A plain function pointer, so a factory cannot capture anything: whatever it needs beyond the row
// and the setting data has to come from the manager passed in.
struct CustomCommandManager::Entry {
  std::string_view name;
  Made (*make)(Self& manager, Row row, Data dataManager);
};

void CustomCommandManager::DescribeFields(engine::FieldRegistrar<CustomCommandManager>& r) {
  // _loadingWith, hook_ and hookedTo_ are left out, since the code below sets them while running.
  r.Field("_header", &Self::_header)
      .Field("_selection", &Self::_selection)
      .Field("_loading", &Self::_loading)
      .Field("_resultLoading", &Self::_resultLoading)
      .Field("_animationParent", &Self::_animationParent)
      .Field("_animationBgParent", &Self::_animationBgParent)
      .Field("_systemUi", &Self::_systemUi);
}

// The table is static, so the span and the entry pointers taken from it stay valid after the call.
// A new command needs only a line here to be both announced to the hook and built.
std::span<const CustomCommandManager::Entry> CustomCommandManager::Entries() {
  // One line per game command: its name and what it is built from.
  static const Entry kCommands[] = {
      {CommandOtomeText, [](Self&, Row row, Data data) -> Made { return std::make_unique<CustomCommandOtomeText>(row, data); }},
      {CommandSelectionReset, [](Self&, Row row, Data) -> Made { return std::make_unique<CustomCommandSelectionReset>(row); }},
      {CommandShowHeader, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandShowHeader>(row, m._header); }},
      {CommandShowLoading, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandShowLoading>(row, m._loading, m._loadingWith); }},
      {CommandShowSelection, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandShowSelection>(row, m._selection); }},
      {CommandShowResultLoading, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandShowResultLoading>(row, m._resultLoading); }},
      {CommandShowAnimation, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandShowAnimation>(row, m._animationParent); }},
      {CommandShowAnimationBg, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandShowAnimationBg>(row, m._animationBgParent); }},
      {CommandShowAnimationBgOff, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandShowAnimationBgOff>(row, m._animationBgParent); }},
      {CommandTimeStamp, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandTimeStamp>(row, m._loadingWith); }},
      {CommandTodayTimeStamped, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandTodayTimeStamped>(row, m._loadingWith); }},
      {CommandShowDialog, [](Self& m, Row row, Data) -> Made { return std::make_unique<CustomCommandShowDialog>(row, engine::Handle<engine::SceneObject>(m.SystemUiTransform()), m._loadingWith); }},
      {CommandShowRewardVideo, [](Self&, Row row, Data) -> Made { return std::make_unique<CustomCommandShowRewardVideo>(row); }},
      {CommandShowInterstitial, [](Self&, Row row, Data) -> Made { return std::make_unique<CustomCommandShowInterstitial>(row); }},
      {CommandAvatarUpdate, [](Self&, Row row, Data) -> Made { return std::make_unique<CustomCommandAvatarUpdate>(row); }},
      {CommandCheckStamina, [](Self&, Row row, Data) -> Made { return std::make_unique<CustomCommandCheckStamina>(row); }},
  };
  return kCommands;
}

const CustomCommandManager::Entry* CustomCommandManager::FindEntry(std::string_view id) {
  // The first match wins, so a second entry under the same name would never be reached.
  for (const Entry& entry : Entries())
    if (entry.name == id) return &entry;
  return nullptr;
}

void CustomCommandManager::OnEngineBoot(story::AdvEngine& engine) {
  // A second boot of the same engine keeps the handler it has.
  if (hook_.IsActive() && hookedTo_ == &engine.CommandHook()) return;
  // Remembered so that the test above can tell a repeated boot from a different engine; booting a
  // different one goes on to register a new handler in hook_.
  hookedTo_ = &engine.CommandHook();
  // The heroine speaks under the name the player gave her ("InputName" writes it).
  engine.DataManager().SetCharacterName("おとめ", "{player_name}");
  // The hook may outlive this component; the handler then finds nothing to build with.
  engine::Handle<CustomCommandManager> self(this);
  // The hook runs only inside this engine's scenario load, so its variables are there.
  const story::IVariables* variables = &engine.Param();
  // Taken from the same table that builds the commands, so a name announced to the hook has a
  // factory behind it. The views are copied into strings because the hook takes the list over.
  std::vector<std::string> names;
  for (const Entry& entry : Entries()) names.emplace_back(entry.name);
  // The manager is captured as a handle and looked up per row, while the variables are a plain
  // pointer that relies on the engine being there during its own load.
  hook_ = engine.CommandHook().Add(
      [self, variables](const std::string& id, Row row, Data dataManager, Made& command) {
        if (id.empty()) return;  // a text row, most rows of a story: no game command goes unnamed
        if (CustomCommandManager* manager = self.Get())
          manager->CreateCustomCommand(id, row, dataManager, command, variables);
      },
      std::move(names));
}

void CustomCommandManager::CreateCustomCommand(const std::string& id, Row row, Data dataManager, Made& command,
                                               const story::IVariables* variables) {
  const Entry* entry = FindEntry(id);
  // An unknown name leaves `command` exactly as the caller passed it.
  if (!entry) return;
  // Has to be set before the factory runs: the loading, time-stamp, today-stamped and dialog
  // factories read it from the manager. For a time-stamp row, the command's constructor thus
  // receives the variables of the engine whose hook called.
  _loadingWith = variables;
  command = entry->make(*this, row, dataManager);
  // Cleared at once, so that a factory called outside a load would see null rather than the
  // variables of an earlier engine.
  _loadingWith = nullptr;
}

engine::SceneObject* CustomCommandManager::SystemUiTransform() {
  // A layer already held is used as it is; otherwise the search is repeated at each call until one
  // is found, so a layer that appears after boot still counts.
  if (!_systemUi) _systemUi = story::SystemUi::Find();
  story::SystemUi* systemUi = _systemUi.Get();
  // The search may have found nothing, in which case the dialog command is built with a handle
  // made from null.
  return systemUi ? &systemUi->DialogParent() : nullptr;
}

}  // namespace ADV
