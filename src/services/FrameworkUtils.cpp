/*
 * Makes and keeps the random user id, and does the text trimming and failure logging behind the
 * header's JSON templates. JsonDeserialize trims its text here before parsing and passes the
 * reason of a caught exception back here. The id comes from the preferences when one is stored
 * there; otherwise it is made, stored and saved, so that later calls find it.
 */
#include "services/FrameworkUtils.h"

#include <fmt/format.h>

#include <random>

#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"

namespace com::lumora::stagehand {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUserIdKey = "player-uuid";

// A random (version 4) identifier as 32 lower-case hexadecimal digits.
std::string NewRandomIdentifier() {
  static std::mt19937_64 generator{std::random_device{}()};
  uint64_t high = generator();
  uint64_t low = generator();
  // Bits 12 to 15 of the high half become 4, the version, and the top two bits of the low half
  // become 10, the variant. So digit 13 of the text is 4 and digit 17 is 8, 9, a or b.
  high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  // Padding each half to 16 digits keeps the length at 32 even when a half starts with zeros.
  return fmt::format("{:016x}{:016x}", high, low);
}
}  // namespace

// Repeated marks go too. The result is a view into the caller's text, so it must not outlive it.
std::string_view FrameworkUtils::TrimByteOrderMarks(std::string_view text) {
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (text.ends_with(kByteOrderMark)) text.remove_suffix(kByteOrderMark.size());
  return text;
}

void FrameworkUtils::ReportDeserializeFailure(std::string_view typeName, std::string_view reason) {
  engine::Log::Warning("FrameworkUtils", fmt::format("JsonDeserialize<{}> failed: {}", typeName, reason));
}

std::string FrameworkUtils::GetRandomUserId() {
  engine::Engine* engine = engine::Engine::Current();
  engine::IPreferences* preferences = engine ? engine->Services().preferences : nullptr;
  if (preferences) {
    std::string stored = preferences->GetString(kUserIdKey);
    if (!stored.empty()) {
      engine::Log::Info("FrameworkUtils", "player-uuid:" + stored);
      return stored;
    }
  }
  std::string_view prefix = "player";
  if (engine && engine->Services().app) {
    switch (engine->Services().app->platform) {
      case engine::RuntimePlatform::IPhonePlayer: prefix = "ios"; break;
      case engine::RuntimePlatform::Android: prefix = "android"; break;
      default: break;
    }
  }
  std::string id = std::string(prefix) + NewRandomIdentifier();
  if (!preferences) {
    engine::Log::Warning("FrameworkUtils", "no preferences to keep player-uuid in; the id lasts this run only");
    return id;
  }
  preferences->SetString(kUserIdKey, id);
  preferences->Save();
  return id;
}

}  // namespace com::lumora::stagehand
