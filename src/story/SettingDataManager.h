#pragma once
// The engine's setting data handed to commands when they are built. For now it holds the
// character table: the name shown for a speaker key of a text row (the heroine's key "おとめ"
// shows the name the player gave her, "{player_name}").
#include <string>
#include <string_view>
#include <unordered_map>

namespace story {

class SettingDataManager {
 public:
  // The shown name may hold {Parameter} references; they are filled in when a page shows.
  void SetCharacterName(std::string speakerKey, std::string shownName);
  // The shown name for a speaker key; the key itself when the table has no entry.
  const std::string& CharacterName(const std::string& speakerKey) const;
  void Clear() { characterNames_.clear(); }

 private:
  std::unordered_map<std::string, std::string> characterNames_;
};

}  // namespace story
