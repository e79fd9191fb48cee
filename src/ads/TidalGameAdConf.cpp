/*
 * Reads the panel switch out of JSON text, one check at a time: blank text, syntax, object,
 * member, type. Each check that fails returns the untouched default, so only a real true or false
 * can change IsShowable.
 */
#include "ads/TidalGameAdConf.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Text.h"

namespace com::lumora::stagehand::webview {

TidalGameAdConf TidalGameAdConf::Parse(std::string_view text) {
  TidalGameAdConf conf;
  // Dropped before the blank check, so a file holding nothing but a byte-order mark counts as
  // empty and gives no warning.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return conf;
  auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    engine::Log::Warning("SimpleWebview", std::string(kAssetFileName) + " does not read; the panel stays on");
    return conf;
  }
  if (json.is_null()) return conf;
  if (!json.is_object()) {
    engine::Log::Warning("SimpleWebview", std::string(kAssetFileName) + " is not an object; the panel stays on");
    return conf;
  }
  const nlohmann::json* value = nullptr;
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.key() == "IsShowable") {
      value = &it.value();
      break;
    }
    // Kept only as a candidate while the search goes on: {"isshowable": false, "IsShowable": true}
    // gives true.
    if (!value && engine::EqualsIgnoringCase(it.key(), "IsShowable")) value = &it.value();
  }
  if (!value || value->is_null()) return conf;
  if (!value->is_boolean()) {
    engine::Log::Warning("SimpleWebview", "\"IsShowable\" in " + std::string(kAssetFileName) +
                         " is not true or false; the panel stays on");
    return conf;
  }
  conf.IsShowable = value->get<bool>();
  return conf;
}

}  // namespace com::lumora::stagehand::webview
