/*
 * Holds the player's settings as floats indexed by ConfigItem, with one table giving each item's
 * key, range, step and default. Load passes stored values through Set, which brings them into
 * range, and Save writes all of them back under the same keys. Changing a value here affects
 * nothing else until ApplyTo copies the settings into the player and the sound manager.
 */
#include "story/StoryConfig.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "story/ScenarioPlayer.h"
#include "story/SoundManager.h"

namespace story {

const std::array<ConfigItemInfo, StoryConfig::kItemCount>& StoryConfig::Items() {
  // Text speed in characters a second (0 shows a page at once); the delay in seconds.
  static const std::array<ConfigItemInfo, kItemCount> items{{
      {ConfigItem::TextSpeed, "QuillConfig.TextSpeed", "文字速度", 0.0f, 100.0f, 10.0f, 30.0f},
      {ConfigItem::AutoPageDelay, "QuillConfig.AutoPageDelay", "自动播放间隔", 0.5f, 5.0f, 0.5f, 2.0f},
      {ConfigItem::SoundVolume, "QuillConfig.SoundVolume", "音效音量", 0.0f, 1.0f, 0.1f, 1.0f},
      {ConfigItem::BgmVolume, "QuillConfig.BgmVolume", "BGM音量", 0.0f, 1.0f, 0.1f, 1.0f},
      {ConfigItem::VoiceVolume, "QuillConfig.VoiceVolume", "语音音量", 0.0f, 1.0f, 0.1f, 1.0f},
  }};
  return items;
}

// Indexes the table by enum value, so the rows of Items must stay in the order of ConfigItem.
const ConfigItemInfo& StoryConfig::Info(ConfigItem item) { return Items()[static_cast<size_t>(item)]; }

std::array<float, StoryConfig::kItemCount> StoryConfig::Defaults() {
  std::array<float, kItemCount> values{};
  for (const auto& info : Items()) values[static_cast<size_t>(info.item)] = info.defaultValue;
  return values;
}

float StoryConfig::Set(ConfigItem item, float value) {
  const ConfigItemInfo& info = Info(item);
  // NaN would pass through the clamp, so any non-finite value becomes the default. Others are
  // clamped and rounded to three decimals: a text speed of 130 is kept as 100.
  if (!std::isfinite(value)) value = info.defaultValue;
  // Steps of a tenth add up to 0.30000001; keep what the player meant.
  value = std::round(std::clamp(value, info.min, info.max) * 1000.0f) / 1000.0f;
  values_[static_cast<size_t>(item)] = value;
  return value;
}

void StoryConfig::Load(const engine::IPreferences& preferences) {
  for (const auto& info : Items()) {
    if (!preferences.HasKey(info.key)) continue;
    const float stored = preferences.GetFloat(info.key, info.defaultValue);
    const float kept = Set(info.item, stored);
    // A stored delay of 7 comes back from Set as 5, so the two differ and the warning names both.
    // The preference keeps its old value until Save.
    if (kept != stored)
      engine::Log::Warning("Config", fmt::format("\"{}\" {} is out of range; {} is used", info.key, stored, kept));
  }
}

void StoryConfig::Save(engine::IPreferences& preferences) const {
  for (const auto& info : Items()) preferences.SetFloat(info.key, Get(info.item));
}

// Copies the current values, so it must be called again after a later Set or Load.
void StoryConfig::ApplyTo(ScenarioPlayer& player, SoundManager& sound) const {
  player.SetTypingSpeed(Get(ConfigItem::TextSpeed));
  player.SetAutoAdvanceDelay(Get(ConfigItem::AutoPageDelay));
  sound.SetVolume(SoundGroup::Se, Get(ConfigItem::SoundVolume));
  sound.SetVolume(SoundGroup::Bgm, Get(ConfigItem::BgmVolume));
  sound.SetVolume(SoundGroup::Voice, Get(ConfigItem::VoiceVolume));
}

}  // namespace story
