#include "engine/AppInfo.h"

#include <cctype>

namespace engine {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

constexpr RuntimePlatform kPlatforms[] = {RuntimePlatform::Editor, RuntimePlatform::Android,
                                          RuntimePlatform::IPhonePlayer, RuntimePlatform::Desktop};

}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Editor: return "editor";
    case RuntimePlatform::Android: return "android";
    case RuntimePlatform::IPhonePlayer: return "ios";
    case RuntimePlatform::Desktop: return "desktop";
  }
  return "desktop";
}

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view text) {
  for (auto platform : kPlatforms)
    if (EqualsIgnoringCase(text, RuntimePlatformName(platform))) return platform;
  return std::nullopt;
}

}  // namespace engine
