#pragma once
// Whether the player went to the store page from a review button: the review button writes it,
// the review prompt reads it. Kept in the platform preferences under "PlayerPrefs.IsReviewedKey";
// only the value 1 means reviewed, a missing value reads as 0.
#include "engine/Preferences.h"
#include "framework/PreferenceKeys.h"

namespace ReviewedFlag {

inline bool Read(const engine::IPreferences* preferences) {
  return preferences && preferences->GetInt(PreferenceKeys::IsReviewedKey, 0) == 1;
}

inline void Write(engine::IPreferences* preferences, bool reviewed) {
  if (preferences) preferences->SetInt(PreferenceKeys::IsReviewedKey, reviewed ? 1 : 0);
}

}  // namespace ReviewedFlag
