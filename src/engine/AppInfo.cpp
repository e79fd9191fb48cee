/*
 * Converts platform values to lower-case words and back; parsing compares against the naming
 * function's own output, so both directions share one set of words.
 */
#include "engine/AppInfo.h"

#include "engine/Text.h"

namespace engine {
namespace {

// Parsing tries only the platforms listed here, so a new one needs an entry as well as a case in
// the naming switch.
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
