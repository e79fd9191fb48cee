#pragma once
// Plugs the game's scenario commands into the scenario engine: offered every row's command
// name, it builds the command object of a game command and leaves other names to the engine.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Subscription.h"
#include "story/CustomCommandManagerBase.h"

namespace story {
class AdvEngine;
class CommandBase;
class CustomCommandHook;
class IVariables;
class ScenarioRow;
class SettingDataManager;
class SystemUi;
}  // namespace story

namespace ADV {

class CustomCommandManager : public story::CustomCommandManagerBase {
  SN_COMPONENT(CustomCommandManager)
 public:
  static constexpr std::string_view CommandOtomeText = "OtomeText";
  static constexpr std::string_view CommandSelectionReset = "SelectionReset";
  static constexpr std::string_view CommandShowHeader = "ShowHeader";
  static constexpr std::string_view CommandShowLoading = "ShowLoading";
  static constexpr std::string_view CommandShowSelection = "ShowSelection";
  static constexpr std::string_view CommandShowResultLoading = "ShowResultLoading";
  static constexpr std::string_view CommandShowDialog = "ShowDialog";
  static constexpr std::string_view CommandShowRewardVideo = "ShowRewardVideo";
  static constexpr std::string_view CommandShowInterstitial = "ShowInterstitial";
  static constexpr std::string_view CommandShowAnimation = "ShowAnimation";
  static constexpr std::string_view CommandShowAnimationBg = "ShowAnimationBg";
  static constexpr std::string_view CommandShowAnimationBgOff = "ShowAnimationBgOff";
  static constexpr std::string_view CommandTimeStamp = "TimeStamp";
  static constexpr std::string_view CommandTodayTimeStamped = "TodayTimeStamped";
  static constexpr std::string_view CommandAvatarUpdate = "AvatarUpdate";
  static constexpr std::string_view CommandCheckStamina = "CheckStamina";

  static void DescribeFields(engine::FieldRegistrar<CustomCommandManager>& r);

  // Adds CreateCustomCommand to the engine's hook, next to the handlers already there; the
  // engine calls it when it boots, before it reads its scenario.
  void OnEngineBoot(story::AdvEngine& engine) override;
  void OnEngineClear() override {}
  bool IsBooted() const { return hook_.IsActive(); }

  // Builds the command for a game command name (exact letter case) into `command`; any other
  // name leaves the slot as it was.
  // `variables` are those of the engine that reads the scenario; commands that check their
  // arguments against its tables at load do so only when given them.
  void CreateCustomCommand(const std::string& id, const story::ScenarioRow& row, story::SettingDataManager& dataManager,
                           std::unique_ptr<story::CommandBase>& command, const story::IVariables* variables = nullptr);

  // The system-UI layer's object, looked up once when first needed.
  engine::SceneObject* SystemUiTransform();

 private:
  struct Entry;
  static std::span<const Entry> Entries();
  static const Entry* FindEntry(std::string_view id);

  engine::Handle<engine::SceneObject> _header;
  engine::Handle<engine::SceneObject> _selection;
  engine::Handle<engine::SceneObject> _loading;
  engine::Handle<engine::SceneObject> _resultLoading;
  engine::Handle<engine::SceneObject> _animationParent;
  engine::Handle<engine::SceneObject> _animationBgParent;
  engine::Handle<story::SystemUi> _systemUi;
  engine::Subscription hook_;
  const story::IVariables* _loadingWith = nullptr;  // during CreateCustomCommand only
  const story::CustomCommandHook* hookedTo_ = nullptr;
};

}  // namespace ADV
