#pragma once
// Values fixed for the life of the process: the package identifier and the store addresses.
// They are taken from the platform and the store settings (content/settings/store.json) the
// first time they are asked for.
#include <string>

namespace engine {
struct AppInfo;
class ContentRoot;
}  // namespace engine

// The store settings as content/settings/store.json holds them.
struct StoreSettings {
  std::string appStoreId;        // digits of the iOS App Store id
  std::string publisherWebPage;  // the page other platforms open

  // The settings file read through the content folder; a missing or broken file, or a missing
  // field, is logged and leaves that field empty.
  static StoreSettings Load(const engine::ContentRoot* content);
};

class GameConsts {
 public:
  static const std::string& BUNDLE_ID();
  static const std::string& GAME_INFO_URL();
  static const std::string& GAME_REVIEW_URL();

  struct Values {
    std::string bundleId;
    std::string gameInfoUrl;
    std::string gameReviewUrl;
  };
  // The values for a platform and settings, without touching the cached ones.
  static Values Compute(const engine::AppInfo& app, const StoreSettings& settings);

 private:
  static const Values& Get();
};
