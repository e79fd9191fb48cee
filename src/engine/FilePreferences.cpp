#include "engine/FilePreferences.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <limits>
#include <system_error>

#include <fmt/format.h>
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
// Long texts: key -> base name of the two files beside the JSON file that take turns holding it.
constexpr const char* kFileSection = "files";

// An own file: "SNPF", the sequence (8 bytes), the text length (4 bytes) and a checksum of the
// three (8 bytes), little-endian, then the text.
constexpr std::string_view kOwnMagic = "SNPF";
constexpr size_t kOwnHeader = 4 + 8 + 4 + 8;

uint64_t Fnv1a(std::string_view bytes, uint64_t hash = 14695981039346656037ull) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t GetLe(std::string_view in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

// Eight bytes a step: it only has to tell a torn or damaged copy, and every save runs it.
uint64_t OwnChecksum(uint64_t sequence, std::string_view text) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t hash = (sequence ^ (static_cast<uint64_t>(text.size()) << 1)) * kMul;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    if constexpr (std::endian::native == std::endian::little) std::memcpy(&word, text.data() + i, sizeof word);
    else word = GetLe(text, i, 8);
    hash = (hash ^ word) * kMul;
    hash ^= hash >> 29;
  }
  hash = (hash ^ GetLe(text, i, static_cast<int>(text.size() - i)) ^ (text.size() - i)) * kMul;
  return hash ^ (hash >> 32);
}

// Into `out`, whose buffer is reused from one save to the next.
void OwnFileBytes(uint64_t sequence, std::string_view text, std::string& out) {
  out.reserve(kOwnHeader + text.size());
  out.assign(kOwnMagic);
  PutLe(out, sequence, 8);
  PutLe(out, text.size(), 4);
  PutLe(out, OwnChecksum(sequence, text), 8);
  out += text;
}

struct OwnCopy {
  uint64_t sequence = 0;
  std::string text;
};

// The copy a file holds, or nothing when it is missing, cut short or damaged.
std::optional<OwnCopy> ReadOwnFile(const std::filesystem::path& path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes || bytes->size() < kOwnHeader || std::string_view(*bytes).substr(0, 4) != kOwnMagic) return std::nullopt;
  const uint64_t sequence = GetLe(*bytes, 4, 8);
  const uint64_t length = GetLe(*bytes, 12, 4);
  if (length > bytes->size() - kOwnHeader) return std::nullopt;
  std::string_view text = std::string_view(*bytes).substr(kOwnHeader, length);
  if (GetLe(*bytes, 16, 8) != OwnChecksum(sequence, text)) return std::nullopt;
  return OwnCopy{sequence, std::string(text)};
}

bool IsLong(const MemoryPreferences::Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  return text && text->size() >= FilePreferences::kOwnFileBytes;
}

// A base name read from the file must name a file beside it.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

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
    if (!entries.is_object() || (section != kIntSection && section != kFloatSection && section != kStringSection &&
                                 section != kFileSection)) {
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
      } else if (section == kFileSection) {
        if (value.is_string() && IsPlainName(value.get_ref<const std::string&>())) {
          LoadOwnFile(key, value.get_ref<const std::string&>(), skipped);
          continue;
        }
      } else if (value.is_string()) {
        // Files written before long texts had files of their own hold them here; the next save
        // moves them out.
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

void FilePreferences::LoadOwnFile(const std::string& key, const std::string& name, size_t& skipped) {
  std::optional<OwnCopy> newest;
  int slot = 1;
  for (int s = 0; s < 2; ++s)
    if (auto copy = ReadOwnFile(SlotPath(name, s)); copy && (!newest || copy->sequence > newest->sequence)) {
      newest = std::move(copy);
      slot = s;
    }
  // Listed either way, so that the next save reuses (and, for a key now gone, removes) its files.
  ownFiles_[key] = OwnFile{name, newest ? newest->sequence : 0, slot};
  if (!newest) {
    // The next save replaces or removes them: what they hold is kept aside first.
    std::string kept;
    for (int s = 0; s < 2; ++s)
      if (const auto bytes = ReadWholeFile(SlotPath(name, s)))
        if (const auto copy = KeepDamagedCopy(SlotPath(name, s), *bytes)) kept += " " + copy->filename().string();
    Log::Warning("Preferences", "neither file of " + key + " beside " + path_.string() + " is whole; the key is left out" +
                 (kept.empty() ? std::string() : "; kept as" + kept));
    ++skipped;
    return;
  }
  values_.SetString(key, newest->text);
}

std::filesystem::path FilePreferences::SlotPath(const std::string& name, int slot) const {
  return path_.parent_path() / (name + "." + std::to_string(slot));
}

std::filesystem::path FilePreferences::OwnFilePath(std::string_view key, int slot) const {
  auto it = ownFiles_.find(key);
  return SlotPath(it != ownFiles_.end() ? it->second.name : NameFor(key), slot);
}

// The preferences file's name, the key with only safe characters kept, and a hash of the whole key.
std::string FilePreferences::NameFor(std::string_view key) const {
  std::string safe;
  for (char c : key.substr(0, 48))
    safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') ? c : '_';
  return fmt::format("{}.{}.{:016x}", path_.filename().string(), safe, Fnv1a(key));
}

void FilePreferences::Changed(std::string_view key) {
  const auto& all = values_.All();
  auto it = all.find(key);
  if (it != all.end() && IsLong(it->second)) changedLong_.emplace(key);
  else changed_ = true;
}

void FilePreferences::SetInt(std::string_view key, int value) {
  if (values_.HasKey(key) && values_.All().find(key)->second == MemoryPreferences::Value(value)) return;
  values_.SetInt(key, value);
  Changed(key);
}

void FilePreferences::SetFloat(std::string_view key, float value) {
  values_.SetFloat(key, value);
  Changed(key);
}

void FilePreferences::SetString(std::string_view key, std::string_view value) {
  const auto& all = values_.All();
  if (auto it = all.find(key); it != all.end())
    if (const auto* text = std::get_if<std::string>(&it->second); text && *text == value) return;
  values_.SetString(key, value);
  Changed(key);
}

void FilePreferences::DeleteKey(std::string_view key) {
  if (!values_.HasKey(key)) return;
  values_.DeleteKey(key);
  changed_ = true;
}

void FilePreferences::DeleteAll() {
  if (values_.All().empty()) return;
  values_.DeleteAll();
  changed_ = true;
}

void FilePreferences::Save() {
  StartSave();
  FinishSave();
}

void FilePreferences::StartSave() {
  if (started_) return;
  StartedSave& save = started_.emplace();
  // Long texts first, so the JSON file never lists a file that is not yet whole.
  for (const auto& [key, value] : values_.All()) {
    if (!IsLong(value)) continue;
    auto it = ownFiles_.find(key);
    OwnFile file = it != ownFiles_.end() ? it->second : OwnFile{NameFor(key)};
    if (it == ownFiles_.end() || changedLong_.contains(key) || file.sequence == 0) {
      ++file.sequence;
      file.slot ^= 1;
      // Nothing is taken over on a failure: the next save writes the same file again and the
      // other one keeps the previous copy.
      OwnFileBytes(file.sequence, std::get<std::string>(value), ownBytes_);
      save.writes.emplace_back(SlotPath(file.name, file.slot), ownBytes_);
      if (!save.writes.back().Started()) {
        save.ok = false;
        return;
      }
    }
    save.own.emplace(key, std::move(file));
  }
}

void FilePreferences::FinishSave() {
  StartSave();
  StartedSave save = std::move(*started_);
  started_.reset();
  for (auto& write : save.writes)
    if (!write.Finish()) save.ok = false;
  if (!save.ok) return;
  auto& own = save.own;
  bool listChanged = false;
  for (const auto& [key, file] : own)
    if (!ownFiles_.contains(key)) listChanged = true;
  for (const auto& [key, file] : ownFiles_)
    if (!own.contains(key)) listChanged = true;

  if (changed_ || listChanged) {
    Json root = {{kIntSection, Json::object()}, {kFloatSection, Json::object()}, {kStringSection, Json::object()}};
    if (!own.empty()) root[kFileSection] = Json::object();
    for (const auto& [key, value] : values_.All()) {
      if (const int* i = std::get_if<int>(&value)) root[kIntSection][key] = *i;
      else if (const float* f = std::get_if<float>(&value)) root[kFloatSection][key] = FloatToJson(*f);
      else if (auto it = own.find(key); it != own.end()) root[kFileSection][key] = it->second.name;
      else root[kStringSection][key] = std::get<std::string>(value);
    }
    std::string bytes = engine::json::Dump(root, 2, path_.string());
    bytes += '\n';
    if (!WriteFileDurably(path_, bytes)) return;
  }
  // Files of texts that are gone or short again go once the JSON file no longer lists them.
  for (const auto& [key, file] : ownFiles_)
    if (!own.contains(key))
      for (int slot = 0; slot < 2; ++slot) {
        std::error_code ec;
        std::filesystem::remove(SlotPath(file.name, slot), ec);
      }
  ownFiles_ = std::move(own);
  changedLong_.clear();
  changed_ = false;
}

}  // namespace engine
