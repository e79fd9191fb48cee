#include "scenario/CustomCommandTodayTimeStamped.h"

#include "engine/Clock.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "framework/PreferenceKeys.h"
#include "scenario/CommandSupport.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"

namespace ADV {

namespace {
constexpr const char* kTag = "CustomCommandTodayTimeStamped";
}

CustomCommandTodayTimeStamped::CustomCommandTodayTimeStamped(const story::ScenarioRow& row, const story::IVariables* variables)
    : CommandBase(row),
      _paramName(row.ReadString("Arg1")),
      _yesJumpLabel(row.ReadLabel("Arg2")),
      _noJumpLabel(row.ReadLabel("Arg3")) {
  detail::CheckDateTimeParameter(row, "Arg1", variables);
}

std::vector<std::string> CustomCommandTodayTimeStamped::GetJumpLabels() const {
  return {_yesJumpLabel, _noJumpLabel};
}

void CustomCommandTodayTimeStamped::DoCommand(story::AdvEngine& engine) {
  engine::Engine* game = detail::GameEngine(kTag);
  const engine::IClock* clock = game ? game->Services().clock : nullptr;
  if (!clock) {
    engine::Log::Error(kTag, Row().Where() + ": no wall clock; going on");
    return;
  }
  const engine::DateTime now = clock->Now();

  std::string stamp;
  if (auto value = engine.Param().TryGet(_paramName)) {
    if (value->IsString()) stamp = value->AsString();
  } else if (const engine::IPreferences* preferences = game->Services().preferences) {
    stamp = preferences->GetString(PreferenceKeys::QuillParam(_paramName));
  }

  // Only the day of the month counts, so a stamp from the same day of another month is today.
  const auto stamped = engine::DateTime::ParseText(stamp);
  if (stamped && stamped->Day() == now.Day()) {
    Jump(engine, _yesJumpLabel);
    return;
  }
  // A name the store does not define is refused (and logged) by the store.
  engine.Param().Set(_paramName, story::Value(now.Date().ToText()));
  Jump(engine, _noJumpLabel);
}

void CustomCommandTodayTimeStamped::Jump(story::AdvEngine& engine, const std::string& label) const {
  engine.RaiseCustomTrigger();
  // An empty label cell means: go on after this row.
  if (!label.empty()) engine.JumpScenario(label);
}

}  // namespace ADV
