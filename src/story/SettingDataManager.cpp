/*
 * Stores the shown name for each speaker key; setting a key again replaces its name.
 */
#include "story/SettingDataManager.h"

namespace story {

void SettingDataManager::SetCharacterName(std::string speakerKey, std::string shownName) {
  characterNames_.insert_or_assign(std::move(speakerKey), std::move(shownName));
}

// The fallback returns the argument itself, so a result obtained from a temporary key must be
// copied at once.
const std::string& SettingDataManager::CharacterName(const std::string& speakerKey) const {
  const auto it = characterNames_.find(speakerKey);
  return it == characterNames_.end() ? speakerKey : it->second;
}

}  // namespace story
