/*
 * Asks fontconfig for its best sans-serif match for a language and returns that font's file only
 * if the match lists the language. Each failure ends in an empty result, with a reason for callers
 * that passed a place for it.
 */
#include "device/window/Fonts.h"

#include <fontconfig/fontconfig.h>

namespace device::window {

std::optional<std::filesystem::path> FindFontFor(const std::string& language, std::string* why) {
  const auto fail = [why](std::string reason) -> std::optional<std::filesystem::path> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return fail("fontconfig could not be initialised");
  const std::string query = "sans-serif:lang=" + language;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str()));
  std::optional<std::filesystem::path> found;
  // Set beforehand, so that an unparsed query, a missing match and a match without the language
  // all report the same reason.
  std::string reason = "no font covers " + language;
  if (pattern) {
    // Both substitutions must come before the match: the first applies the configuration's rules
    // to the query, the second fills in what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      // fontconfig always answers with its best font; only one that has the language will do.
      FcLangSet* languages = nullptr;
      FcChar8* file = nullptr;
      if (FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
          FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language.c_str())) != FcLangDifferentLang &&
          FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        found = std::filesystem::path(reinterpret_cast<const char*>(file));
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  if (!found) return fail(reason);
  return found;
}

}  // namespace device::window
