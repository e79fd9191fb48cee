#include "engine/FilePreferences.h"

#include <cmath>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/DurableWrite.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Each value sits in the section of its type, so an integer never comes back as a float.
constexpr const char* kIntSection = "int";
constexpr const char* kFloatSection = "float";
constexpr const char* kStringSection = "string";

// JSON has no NaN or infinities; they are kept as these texts.
Json FloatToJson(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return static_cast<double>(value);
}

bool FloatFromJson(const Json& j, float& out) {
  if (j.is_number()) {
    out = static_cast<float>(j.get<double>());
    return true;
  }
  if (!j.is_string()) return false;
  const auto& text = j.get_ref<const std::string&>();
  if (text == "NaN") out = std::numeric_limits<float>::quiet_NaN();
  else if (text == "Infinity") out = std::numeric_limits<float>::infinity();
  else if (text == "-Infinity") out = -std::numeric_limits<float>::infinity();
  else return false;
  return true;
}

bool IntFromJson(const Json& j, int& out) {
  if (j.is_number_unsigned()) {
    const auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (!j.is_number_integer()) return false;
  const auto v = j.get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

FilePreferences::FilePreferences(std::filesystem::path path) : path_(std::move(path)) { Load(); }

void FilePreferences::Load() {
  std::error_code ec;
  const bool exists = std::filesystem::exists(path_, ec);
  if (!ec && !exists) return;  // first start
  auto text = ec ? std::nullopt : ReadWholeFile(path_);
  if (!text) {
    Log::Error("Preferences", "cannot read " + path_.string() + ", starting with empty preferences");
    return;
  }
  // The next save writes over the file: what of it cannot be read is kept aside first.
  auto kept = [&] {
    const auto copy = KeepDamagedCopy(path_, *text);
    return copy ? "; the file is kept as " + copy->filename().string() : std::string("; no copy could be kept");
  };
  const auto parsed = json::Parse(*text);
  if (!parsed || !parsed->is_object()) {
    Log::Error("Preferences", "damaged file " + path_.string() +
               " is not a preferences object, starting with empty preferences" + kept());
    return;
  }
  const nlohmann::json& root = *parsed;

  size_t skipped = 0;
  for (const auto& [section, entries] : root.items()) {
    if (!entries.is_object() || (section != kIntSection && section != kFloatSection && section != kStringSection)) {
      skipped += entries.is_object() ? entries.size() : 1;
      continue;
    }
    for (const auto& [key, value] : entries.items()) {
      if (section == kIntSection) {
        int v = 0;
        if (IntFromJson(value, v)) {
          values_.SetInt(key, v);
          continue;
        }
      } else if (section == kFloatSection) {
        float v = 0;
        if (FloatFromJson(value, v)) {
          values_.SetFloat(key, v);
          continue;
        }
      } else if (value.is_string()) {
        values_.SetString(key, value.get_ref<const std::string&>());
        continue;
      }
      ++skipped;
    }
  }
  if (skipped > 0)
    Log::Warning("Preferences", path_.string() + ": skipped " + std::to_string(skipped) + " unreadable entries" +
                 kept());
}

void FilePreferences::Save() {
  Json root = {{kIntSection, Json::object()}, {kFloatSection, Json::object()}, {kStringSection, Json::object()}};
  for (const auto& [key, value] : values_.All()) {
    if (const int* i = std::get_if<int>(&value)) root[kIntSection][key] = *i;
    else if (const float* f = std::get_if<float>(&value)) root[kFloatSection][key] = FloatToJson(*f);
    else root[kStringSection][key] = std::get<std::string>(value);
  }
  std::string bytes = engine::json::Dump(root, 2, path_.string());
  bytes += '\n';
  WriteFileDurably(path_, bytes);
}

}  // namespace engine
