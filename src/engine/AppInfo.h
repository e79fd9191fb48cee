#pragma once
// Facts about the running application that the game asks the platform for. On this machine they
// are settings, so every platform path of the game can be played here.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { Editor, Android, IPhonePlayer, Desktop };

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

enum class SystemLanguage {
  ChineseSimplified,
  ChineseTraditional,
  Chinese,
  English,
  Japanese,
  Korean,
  Unknown,
  French,
  German,
  Italian,
  Portuguese,
  Russian,
  Spanish,
};

struct AppInfo {
  RuntimePlatform platform = RuntimePlatform::Desktop;
  // Both are the game's data directory here.
  std::filesystem::path persistentDataPath;
  std::filesystem::path privateFilesPath;
  std::string packageIdentifier = "com.lumora.starnotes";
  std::string versionText = "1.0.0";
  // The game's texts are Simplified Chinese.
  SystemLanguage systemLanguage = SystemLanguage::ChineseSimplified;
  NetworkReachability reachability = NetworkReachability::ViaLocalAreaNetwork;

  bool isMobilePlatform() const {
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
  }
};

// "android", "ios", "editor" or "desktop" (any letter case); anything else gives nothing.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view text);
// The setting's own word for a platform, as ParseRuntimePlatform reads it.
std::string_view RuntimePlatformName(RuntimePlatform platform);

}  // namespace engine
