/*
 * Stamps the clock's current time under the row's parameter name. The text goes to one place only:
 * the scenario's parameters when they hold the name, followed by an auto-save update, otherwise
 * the preferences. Without a clock, or without preferences on the second path, the row logs an
 * error and writes nothing.
 */
#include "scenario/CustomCommandTimeStamp.h"

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "framework/PreferenceKeys.h"
#include "scenario/CommandSupport.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"

namespace ADV {

namespace {
constexpr const char* kTag = "CustomCommandTimeStamp";
}

CustomCommandTimeStamp::CustomCommandTimeStamp(const story::ScenarioRow& row, const story::IVariables* variables)
    : CommandBase(row), _paramName(row.ReadString("Arg1")) {
  detail::CheckDateTimeParameter(row, "Arg1", variables);
}

void CustomCommandTimeStamp::DoCommand(story::AdvEngine& engine) {
  engine::Engine* game = detail::GameEngine(kTag);
  // A null game leaves the clock null too, so the return below also covers the later use of game.
  const engine::IClock* clock = game ? game->Services().clock : nullptr;
  if (!clock) {
    engine::Log::Error(kTag, Row().Where() + ": no wall clock; nothing stamped");
    return;
  }
  const std::string now = clock->Now().ToText();
  // Only the presence of the name picks the store; the old value is not looked at.
  if (engine.Param().TryGet(_paramName)) {
    engine.Param().Set(_paramName, story::Value(now));
    engine.Saves().UpdateAutoSave();
    return;
  }
  engine::IPreferences* preferences = game->Services().preferences;
  if (!preferences) {
    engine::Log::Error(kTag, Row().Where() + ": no preferences; nothing stamped");
    return;
  }
  preferences->SetString(PreferenceKeys::QuillParam(_paramName), now);
  // The stamp decides what the player may do again today; a crash must not undo it.
  preferences->Save();
}

}  // namespace ADV
