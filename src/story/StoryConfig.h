#pragma once
// The player's reading and sound settings: text speed, the automatic advance's delay and the
// volumes of effects, background music and voices. They are kept in the platform preferences
// and applied to the scenario player and the sound manager.
#include <array>
#include <string_view>

namespace engine {
class IPreferences;
}

namespace story {

class ScenarioPlayer;
class SoundManager;

enum class ConfigItem { TextSpeed, AutoPageDelay, SoundVolume, BgmVolume, VoiceVolume };

struct ConfigItemInfo {
  ConfigItem item;
  std::string_view key;   // the preference key
  std::string_view name;  // as the settings view shows it
  float min;
  float max;
  float step;  // one press of a settings key
  float defaultValue;
};

class StoryConfig {
 public:
  static constexpr size_t kItemCount = 5;
  // In the order the settings view lists them.
  static const std::array<ConfigItemInfo, kItemCount>& Items();
  static const ConfigItemInfo& Info(ConfigItem item);

  float Get(ConfigItem item) const { return values_[static_cast<size_t>(item)]; }
  // Clamped to the item's range; the value actually kept is returned.
  float Set(ConfigItem item, float value);

  // Values missing from the preferences keep their defaults; values out of range are clamped
  // with a warning.
  void Load(const engine::IPreferences& preferences);
  void Save(engine::IPreferences& preferences) const;
  void ApplyTo(ScenarioPlayer& player, SoundManager& sound) const;

 private:
  std::array<float, kItemCount> values_ = Defaults();
  static std::array<float, kItemCount> Defaults();
};

}  // namespace story
