/*
 * Reads the advert record strictly by type but leniently by presence. FromJson walks the object,
 * Member finds each value and ReadText turns it into text. An absent or null member keeps the
 * record's default, while the first member of a wrong type drops the whole record, including
 * entries already read.
 */
#include "ads/WebAdInfo.h"

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Text.h"

namespace com::lumora::stagehand::webview {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The member spelled exactly so wins; otherwise the first one equal ignoring case. Null counts as
// absent, as the answer's writers use it for "not set".
const Json* Member(const Json& object, std::string_view name) {
  const Json* found = nullptr;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it.key() == name) {
      found = &it.value();
      break;
    }
    if (!found && engine::EqualsIgnoringCase(it.key(), name)) found = &it.value();
  }
  return (found && !found->is_null()) ? found : nullptr;
}

// Servers send numbers for text members now and then ("cfg_show_rate": 7); they read as their text.
bool ReadText(const Json& object, std::string_view name, std::string& out, std::string& error) {
  const Json* value = Member(object, name);
  // Absent is no failure: `out` stays untouched, which is how "layout_normal" and "0" survive an
  // answer without those members.
  if (!value) return true;
  if (value->is_string()) {
    out = value->get<std::string>();
  } else if (value->is_number() || value->is_boolean()) {
    // The JSON spelling becomes the text: 7 reads as "7" and true as "true".
    out = value->dump();
  } else {
    error = "member \"" + std::string(name) + "\" is not a text";
    return false;
  }
  return true;
}

}  // namespace

std::optional<WebAdInfo> WebAdInfo::FromJson(std::string_view text, std::string* error) {
  std::string why;
  auto fail = [&](std::string reason) -> std::optional<WebAdInfo> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const auto parsed = engine::json::Parse(text);
  if (!parsed) return fail("not readable JSON");
  const Json& json = *parsed;
  if (!json.is_object()) return fail("not a JSON object");

  WebAdInfo info;
  // The || stops at the first failure, so `why` names that member.
  if (!ReadText(json, "Layout", info.Layout, why) || !ReadText(json, "cfg_show_rate", info.cfg_show_rate, why))
    return fail(why);
  if (const Json* items = Member(json, "Items")) {
    if (!items->is_array()) return fail("member \"Items\" is not an array");
    for (const Json& entry : *items) {
      // A null entry is skipped, but an empty object still adds an item with both texts empty;
      // callers must expect blank links and images.
      if (entry.is_null()) continue;
      if (!entry.is_object()) return fail("an entry of \"Items\" is not an object");
      AdItem item;
      if (!ReadText(entry, "Link", item.Link, why) || !ReadText(entry, "Image", item.Image, why)) return fail(why);
      info.Items.push_back(std::move(item));
    }
  }
  return info;
}

}  // namespace com::lumora::stagehand::webview
