#pragma once
// Keys kept outside the parameter store, listed together so that no key is used twice.
#include <string>
#include <string_view>

struct PreferenceKeys {
  // Platform preferences.
  static constexpr std::string_view PlayerUuid = "player-uuid";          // text: analytics user id
  static constexpr std::string_view IsReviewedKey = "PlayerPrefs.IsReviewedKey";  // 1 once reviewed
  // Followed by a parameter name: the date-time text of a stamp whose parameter the store
  // does not define.
  static constexpr std::string_view QuillParamPrefix = "QuillParam.";
  // Save store.
  static constexpr std::string_view AppStartTimes = "APPSTART_TIMES";  // number of starts
  static constexpr std::string_view AdRemove = "sh_ad_remove";         // adverts removed when not 0

  static std::string QuillParam(std::string_view parameterName) {
    return std::string(QuillParamPrefix).append(parameterName);
  }
};
