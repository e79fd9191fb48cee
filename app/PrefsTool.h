#pragma once
// `starnotes prefs`: looks into and edits the save store ("xplayerprefs.sav" in the data
// directory, with its backup copy in the platform preferences).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Preferences.h"

namespace app {

// `args` are the words after "prefs":
//   show                  header of the file and of the backup, which copy loads, the payload
//   get TYPE KEY          the stored value on a line of its own; 1 and a message when missing
//   set TYPE KEY VALUE    stores one value through the save store and saves it
//   check                 0: the file is valid; 1: the store would load the backup; 3: nothing
//                         usable (no file, or neither copy loads)
//   repair                rewrites the damaged or missing copy from the intact one; 0 when
//                         done or nothing needed it, 3 when neither copy is usable
// TYPE is int, float, bool, string, vector2 or vector3; vectors are written x,y or x,y,z.
// Usage errors return 2. `set` configures the save store for its own run and resets it after.
int RunPrefsTool(const std::vector<std::string>& args, const std::filesystem::path& dataDir,
                 engine::IPreferences& prefs, std::ostream& out, std::ostream& err);

}  // namespace app
