#pragma once
// The scenario engine as commands see it: the player, the parameter store, the custom-command
// hook and the setting data, with the few operations commands call. The host calls
// Player().Update in the frame's update phase and Player().LateUpdate in its late phase.
// Including it brings the command model along: whoever receives the engine builds commands.
#include <memory>
#include <string>

#include "story/AssetManager.h"
#include "story/Command.h"
#include "story/CustomCommandHook.h"
#include "story/SaveManager.h"
#include "story/ScenarioPlayer.h"
#include "story/SettingDataManager.h"
#include "story/Variables.h"

namespace story {

class AdvEngine {
 public:
  // The parameter store belongs to the caller and must outlive the engine.
  explicit AdvEngine(IVariables& variables);
  ~AdvEngine();
  AdvEngine(const AdvEngine&) = delete;
  AdvEngine& operator=(const AdvEngine&) = delete;

  IVariables& Param() { return variables_; }
  const IVariables& Param() const { return variables_; }
  CustomCommandHook& CommandHook() { return hook_; }
  SettingDataManager& DataManager() { return dataManager_; }
  ScenarioPlayer& Player() { return player_; }
  const ScenarioPlayer& Player() const { return player_; }

  void RaiseCustomTrigger() { player_.RaiseCustomTrigger(); }
  bool IsCustomTriggerRaised() const { return player_.IsCustomTriggerRaised(); }
  void JumpScenario(std::string label) { player_.JumpScenario(std::move(label)); }
  void CloseSelections() { player_.CloseSelections(); }
  // Whether the choices display (a SelectionDisplay component) is in the current scene.
  bool HasSelectionDisplay() const;

  // Saves are refused until the host gives the manager its storage.
  SaveManager& Saves() { return *saves_; }
  const SaveManager& Saves() const { return *saves_; }
  AssetManager& Assets() { return *assets_; }

 private:
  IVariables& variables_;
  CustomCommandHook hook_;
  SettingDataManager dataManager_;
  std::unique_ptr<SaveManager> saves_;
  std::unique_ptr<AssetManager> assets_;
  ScenarioPlayer player_;  // last: its commands may use the members above until it is gone
};

}  // namespace story
