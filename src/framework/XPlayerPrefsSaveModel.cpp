/*
 * Keeps typed key/value maps in memory and moves them between JSON text, a checksummed file image
 * and a Base64 backup held in the preferences. Loading tries the file first, then the backup, and
 * runs both through the same image check and payload parser before any map is replaced. Saving
 * goes the other way: the maps are written as JSON behind a header, compared with the last image
 * written, then stored as the backup and as the file. Setters only change memory and set
 * isChanged, without which Save does nothing. Keys pass through the same UTF-8 cleaning on writes
 * and lookups, so a malformed key still finds its own entry.
 */
#include "framework/XPlayerPrefsSaveModel.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/DurableWrite.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "framework/CRC32.h"
#include "framework/XPlayerPrefsJson.h"

namespace com::lumora::stagehand {
namespace {

// Ordered, so that a loaded store keeps the member order of its file.
using Json = nlohmann::ordered_json;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr engine::Logger kLog{"XPlayerPrefs"};

// Reads pass warn as false and writes pass true, so polling a malformed key does not fill the log.
// The cleaning itself must stay the same for both, or a value stored under a repaired key could
// not be found again.
std::string CleanKey(std::string_view key, bool warn) {
  bool changed = false;
  std::string clean = ToValidUtf8(key, &changed);
  if (changed && warn)
    kLog.Warning("a key is not valid UTF-8; its bad bytes are stored as U+FFFD: " + clean);
  return clean;
}

// Expects a key that is already cleaned, since it goes into the log line as it is.
std::string CleanText(std::string_view key, std::string_view text) {
  bool changed = false;
  std::string clean = ToValidUtf8(text, &changed);
  if (changed)
    kLog.Warning("the text under " + std::string(key) +
                 " is not valid UTF-8; its bad bytes are stored as U+FFFD");
  return clean;
}

// ---- payload writer ----

void AppendInt(std::string& out, int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room
  // and ec needs no check.
  std::array<char, 16> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), end);
}

// "name":{"key":{record},...}
template <class Record, class WriteFields>
void AppendPool(std::string& out, std::string_view name, const XPlayerPrefsPool<Record>& pool, WriteFields fields) {
  // The name is written without escaping, so it must be a plain literal. An empty pool gives
  // "name":{}, and the callback has to start its output with a comma because the Key member comes
  // before it.
  out += '"';
  out += name;
  out += "\":{";
  bool first = true;
  for (const auto& entry : pool.Entries()) {
    if (!first) out += ',';
    first = false;
    // The start is kept as an offset, not a pointer, because the appends that follow may move the
    // buffer.
    const size_t keyFrom = out.size();
    AppendXPlayerPrefsString(out, entry.key);
    const size_t keySize = out.size() - keyFrom;
    out += ":{\"Key\":";
    // The record repeats its map key, nearly always in the same spelling: escaped once.
    if (entry.record.Key == entry.key) {
      // The source of the next append lies inside out itself. Reserving first means the buffer
      // does not move while its own bytes are being copied.
      out.reserve(out.size() + keySize);
      out.append(out.data() + keyFrom, keySize);
    } else {
      // The two spellings can differ after a load: if the payload holds "Gold" and then "gold",
      // the entry keeps "Gold" as its map key while the record carries "gold".
      AppendXPlayerPrefsString(out, entry.record.Key);
    }
    fields(out, entry.record);
    out += '}';
  }
  out += '}';
}

// ---- payload reader ----

std::string_view StripBom(std::string_view text) {
  // Removes at most one mark from each end; a mark inside the text is left for the JSON parser to
  // judge.
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  if (text.ends_with(kBom)) text.remove_suffix(kBom.size());
  return text;
}

// A missing member reads as the type's default, as the record's constructor would leave it.
const Json* Member(const Json& record, const char* name) {
  // An explicit null counts as missing too, so callers have one case to handle: nullptr means keep
  // the default.
  auto it = record.find(name);
  return it == record.end() || it->is_null() ? nullptr : &*it;
}

// Like the other Read functions, returns true and leaves out untouched when the member is missing,
// and returns false only for a value of the wrong kind. A false result makes ReadPool drop that
// one record.
bool ReadFloat(const Json* v, float& out) {
  if (!v) return true;
  if (v->is_number()) {
    // IEEE rounding: beyond the float range gives an infinity, FLT_MAX's own text stays FLT_MAX.
    out = static_cast<float>(v->get<double>());
    return true;
  }
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    // These are the names the payload writer puts in quotes, matched with exact letter case, so
    // non-finite values survive a save and a load.
    if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
    else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
  }
  return false;
}

bool ReadInt(const Json* v, int32_t& out) {
  if (!v) return true;
  constexpr auto kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  // Has to come before the signed branch: the library's is_number_integer is also true for
  // unsigned numbers, and one above the int64 range would wrap when read as int64_t.
  if (v->is_number_unsigned()) {
    const auto u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(kMax)) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  if (v->is_number_integer()) {
    const auto i = v->get<int64_t>();
    if (i < kMin || i > kMax) return false;
    out = static_cast<int32_t>(i);
    return true;
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // Whole numbers written as decimals are accepted: 7.0 gives 7, while 7.5 and 3e9 are refused.
    // The range test must come before the cast, which is undefined for a value that does not fit.
    if (!(d >= kMin && d <= kMax) || std::trunc(d) != d) return false;
    out = static_cast<int32_t>(d);
    return true;
  }
  return false;
}

bool ReadBool(const Json* v, bool& out) {
  if (!v) return true;
  if (!v->is_boolean()) return false;
  out = v->get<bool>();
  return true;
}

bool ReadText(const Json* v, std::string& out) {
  if (!v) return true;
  if (!v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

// Holding place for a parse in progress. The model's own maps are replaced from it only after the
// whole payload was accepted.
struct Pools {
  XPlayerPrefsPool<UString> str;
  XPlayerPrefsPool<UFloat> flt;
  XPlayerPrefsPool<UInteger> integer;
  XPlayerPrefsPool<UBoolean> boolean;
  XPlayerPrefsPool<UVector2> v2;
  XPlayerPrefsPool<UVector3> v3;
};

// Reads one pool and tolerates bad parts: a missing pool stays empty, a pool that is not an object
// adds one to skipped, and a bad record adds one and leaves its neighbours alone.
template <class Record, class ReadFields>
void ReadPool(const Json& root, const char* name, XPlayerPrefsPool<Record>& pool, ReadFields fields,
              size_t& skipped) {
  const Json* members = Member(root, name);
  if (!members) return;
  if (!members->is_object()) {
    ++skipped;
    return;
  }
  for (const auto& [key, value] : members->items()) {
    Record record{};
    // Set before the Key member is read, so a record without one takes the name it is mapped
    // under.
    record.Key = key;
    if (!value.is_object() || !ReadText(Member(value, "Key"), record.Key) || !fields(value, record)) {
      ++skipped;
      continue;
    }
    // A key repeated in another letter case replaces the value and keeps the first spelling.
    pool.FindOrAdd(key) = std::move(record);
  }
}

// Fails only when the text is not JSON or its root is not an object, and sets problem just then.
// An empty object is a success with empty pools. The IsLoaded member that the writer adds is not
// read back.
std::optional<Pools> ParsePayload(std::string_view payload, std::string& problem) {
  const auto parsed = engine::json::ParseOrdered(StripBom(payload));
  if (!parsed) {
    problem = "payload is not JSON";
    return std::nullopt;
  }
  const Json& root = *parsed;
  if (!root.is_object()) {
    problem = "payload is not a JSON object";
    return std::nullopt;
  }
  Pools pools;
  size_t skipped = 0;
  ReadPool(root, "strPool", pools.str,
           [](const Json& r, UString& u) { return ReadText(Member(r, "Value"), u.Value); }, skipped);
  ReadPool(root, "floatPool", pools.flt,
           [](const Json& r, UFloat& u) { return ReadFloat(Member(r, "Value"), u.Value); }, skipped);
  ReadPool(root, "intPool", pools.integer,
           [](const Json& r, UInteger& u) { return ReadInt(Member(r, "Value"), u.Value); }, skipped);
  ReadPool(root, "boolPool", pools.boolean,
           [](const Json& r, UBoolean& u) { return ReadBool(Member(r, "Value"), u.Value); }, skipped);
  ReadPool(root, "vector2Pool", pools.v2, [](const Json& r, UVector2& u) {
    return ReadFloat(Member(r, "ValueX"), u.ValueX) && ReadFloat(Member(r, "ValueY"), u.ValueY);
  }, skipped);
  ReadPool(root, "vector3Pool", pools.v3, [](const Json& r, UVector3& u) {
    return ReadFloat(Member(r, "ValueX"), u.ValueX) && ReadFloat(Member(r, "ValueY"), u.ValueY) &&
           ReadFloat(Member(r, "ValueZ"), u.ValueZ);
  }, skipped);
  // Skipped entries do not fail the load, so a file with a few bad records is still preferred to
  // the backup. The next payload written will no longer contain them.
  if (skipped > 0)
    kLog.Warning("skipped " + std::to_string(skipped) +
                 " unreadable entries of the payload; the rest is loaded");
  return pools;
}

// ---- Base64 ----

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Also returns -1 for '=', which lets DecodeBase64 refuse padding in any place where it did not
// expect it.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

XPlayerPrefsSaveModel::XPlayerPrefsSaveModel(engine::IPreferences& preferences) : _preferences(preferences) {}

// Each type has its own pool, so a key stored only as a float is not found here and the default
// comes back. No conversion between types takes place.
int32_t XPlayerPrefsSaveModel::GetInt(std::string_view key, int32_t defaultValue) const {
  const auto* r = intPool.Find(CleanKey(key, false));
  return r ? r->Value : defaultValue;
}

// Returns a copy, so the result stays valid when the entry is later changed or removed.
std::string XPlayerPrefsSaveModel::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto* r = strPool.Find(CleanKey(key, false));
  return r ? r->Value : std::string(defaultValue);
}

bool XPlayerPrefsSaveModel::GetBool(std::string_view key, bool defaultValue) const {
  const auto* r = boolPool.Find(CleanKey(key, false));
  return r ? r->Value : defaultValue;
}

float XPlayerPrefsSaveModel::GetFloat(std::string_view key, float defaultValue) const {
  const auto* r = floatPool.Find(CleanKey(key, false));
  return r ? r->Value : defaultValue;
}

engine::Vector2 XPlayerPrefsSaveModel::GetVector2(std::string_view key, engine::Vector2 defaultValue) const {
  const auto* r = vector2Pool.Find(CleanKey(key, false));
  return r ? r->ToVector2() : defaultValue;
}

engine::Vector3 XPlayerPrefsSaveModel::GetVector3(std::string_view key, engine::Vector3 defaultValue) const {
  const auto* r = vector3Pool.Find(CleanKey(key, false));
  return r ? r->ToVector3() : defaultValue;
}

// Marks the model changed even when the value is the same as before; Save compares the whole
// payload and skips the write if nothing differs. Storing an int does not remove a float or text
// under the same key.
void XPlayerPrefsSaveModel::SetInt(std::string_view key, int32_t value) {
  intPool.FindOrAdd(CleanKey(key, true)).Value = value;
  isChanged = true;
}

void XPlayerPrefsSaveModel::SetString(std::string_view key, std::string_view value) {
  // Cleaned once and used for both the lookup and the text warning, so a malformed key is reported
  // a single time.
  const std::string clean = CleanKey(key, true);
  strPool.FindOrAdd(clean).Value = CleanText(clean, value);
  isChanged = true;
}

void XPlayerPrefsSaveModel::SetBool(std::string_view key, bool value) {
  boolPool.FindOrAdd(CleanKey(key, true)).Value = value;
  isChanged = true;
}

void XPlayerPrefsSaveModel::SetFloat(std::string_view key, float value) {
  floatPool.FindOrAdd(CleanKey(key, true)).Value = value;
  isChanged = true;
}

void XPlayerPrefsSaveModel::SetVector2(std::string_view key, engine::Vector2 value) {
  auto& r = vector2Pool.FindOrAdd(CleanKey(key, true));
  r.ValueX = value.x;
  r.ValueY = value.y;
  isChanged = true;
}

void XPlayerPrefsSaveModel::SetVector3(std::string_view key, engine::Vector3 value) {
  auto& r = vector3Pool.FindOrAdd(CleanKey(key, true));
  r.ValueX = value.x;
  r.ValueY = value.y;
  r.ValueZ = value.z;
  isChanged = true;
}

bool XPlayerPrefsSaveModel::HasKey(std::string_view key) const {
  const std::string k = CleanKey(key, false);
  return strPool.Find(k) || floatPool.Find(k) || intPool.Find(k) || boolPool.Find(k) || vector2Pool.Find(k) ||
         vector3Pool.Find(k);
}

// Sets isChanged even when no pool held the key. The cost is one serialisation in the next Save,
// not necessarily a write.
void XPlayerPrefsSaveModel::RemoveKey(std::string_view key) {
  const std::string k = CleanKey(key, false);
  strPool.Remove(k);
  floatPool.Remove(k);
  intPool.Remove(k);
  boolPool.Remove(k);
  vector2Pool.Remove(k);
  vector3Pool.Remove(k);
  isChanged = true;
}

// Leaves isChanged alone, so a caller that wants the emptied store saved has to set it, as
// DeleteAll and the load functions do.
void XPlayerPrefsSaveModel::ClearPools() {
  strPool.Clear();
  floatPool.Clear();
  intPool.Clear();
  boolPool.Clear();
  vector2Pool.Clear();
  vector3Pool.Clear();
}

void XPlayerPrefsSaveModel::DeleteAll() {
  ClearPools();
  isChanged = true;
}

// Gives the JSON alone, without the header that Save puts in front of it.
std::string XPlayerPrefsSaveModel::SerializePayload() const {
  std::string out;
  AppendPayload(out);
  return out;
}

void XPlayerPrefsSaveModel::AppendPayload(std::string& out) const {
  // A size estimate, not a limit: ten ints and two vectors reserve 160 + 640 + 192 = 992 more
  // bytes, and longer keys or texts simply make the string grow.
  out.reserve(out.size() + 160 + 64 * (strPool.Size() + floatPool.Size() + intPool.Size() + boolPool.Size()) +
              96 * (vector2Pool.Size() + vector3Pool.Size()));
  // The order of pools and members is part of the format, because Save compares payloads byte for
  // byte. Reordering them would make an unchanged store look different.
  out += '{';
  AppendPool(out, "strPool", strPool, [](std::string& o, const UString& r) {
    o += ",\"Value\":";
    AppendXPlayerPrefsString(o, r.Value);
  });
  out += ',';
  AppendPool(out, "floatPool", floatPool, [](std::string& o, const UFloat& r) {
    o += ",\"Value\":";
    AppendXPlayerPrefsFloat(o, r.Value);
  });
  out += ',';
  AppendPool(out, "intPool", intPool, [](std::string& o, const UInteger& r) {
    o += ",\"Value\":";
    AppendInt(o, r.Value);
  });
  out += ',';
  AppendPool(out, "boolPool", boolPool, [](std::string& o, const UBoolean& r) {
    o += r.Value ? ",\"Value\":true" : ",\"Value\":false";
  });
  out += ',';
  AppendPool(out, "vector2Pool", vector2Pool, [](std::string& o, const UVector2& r) {
    o += ",\"ValueX\":";
    AppendXPlayerPrefsFloat(o, r.ValueX);
    o += ",\"ValueY\":";
    AppendXPlayerPrefsFloat(o, r.ValueY);
  });
  out += ',';
  AppendPool(out, "vector3Pool", vector3Pool, [](std::string& o, const UVector3& r) {
    o += ",\"ValueX\":";
    AppendXPlayerPrefsFloat(o, r.ValueX);
    o += ",\"ValueY\":";
    AppendXPlayerPrefsFloat(o, r.ValueY);
    o += ",\"ValueZ\":";
    AppendXPlayerPrefsFloat(o, r.ValueZ);
  });
  // The flag is part of the compared bytes, so a change of isLoaded alone is enough to make Save
  // write again.
  out += isLoaded ? ",\"IsLoaded\":true}" : ",\"IsLoaded\":false}";
}

// All or nothing: the moves start only after parsing succeeded, so a failure leaves the current
// maps and fills problem.
bool XPlayerPrefsSaveModel::TakeOverPayload(std::string_view payload, std::string& problem) {
  auto pools = ParsePayload(payload, problem);
  if (!pools) return false;
  strPool = std::move(pools->str);
  floatPool = std::move(pools->flt);
  intPool = std::move(pools->integer);
  boolPool = std::move(pools->boolean);
  vector2Pool = std::move(pools->v2);
  vector3Pool = std::move(pools->v3);
  return true;
}

void XPlayerPrefsSaveModel::LoadFromData(const std::filesystem::path& path, std::string_view fileName) {
  // Set on every path, even after a clean load, so the first Save afterwards is not turned away as
  // having nothing to do.
  isChanged = true;
  isLoaded = false;
  ClearPools();
  lastLoad = {};
  const auto file = path / fileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    lastLoad.source = XPlayerPrefsLoadSource::NoFile;
    return;
  }
  const auto bytes = engine::ReadWholeFile(file);
  std::string problem;
  if (!bytes) {
    problem = "cannot be read";
  } else {
    // Header check and JSON parsing are separate steps that end in the same place: a failure of
    // either one leads to the backup.
    const auto image = XPlayerPrefsImage::Inspect(*bytes);
    if (!image.Valid())
      problem = std::string(DescribeXPlayerPrefsImageProblem(image.problem));
    else if (TakeOverPayload(image.payload, problem)) {
      lastLoad.source = XPlayerPrefsLoadSource::File;
      return;
    }
  }
  kLog.Warning(file.string() + " is damaged (" + problem + "); loading its backup copy");
  // The next save writes over the file; its bytes are kept aside first.
  if (bytes) {
    // A file that could not be read has no bytes to keep, so no copy is made then.
    if (const auto copy = engine::KeepDamagedCopy(file, *bytes))
      kLog.Warning("kept the damaged " + file.filename().string() + " as " +
                   copy->filename().string());
  }
  // Among the paths of this function only the damaged-file one turns the flag on; a good file or a
  // missing one leaves it false.
  isLoaded = true;
  LoadFromBackup(path, fileName);
  // Filled in after the call, which sets the source and backupProblem but does not touch this
  // field.
  lastLoad.fileProblem = problem;
}

// Can also be called on its own, and then it drops the current maps before looking at the backup.
void XPlayerPrefsSaveModel::LoadFromBackup(const std::filesystem::path& /*path*/, std::string_view fileName) {
  isChanged = true;
  ClearPools();
  // Assumes failure; only the branch that takes over a payload changes this to Backup.
  lastLoad.source = XPlayerPrefsLoadSource::Empty;
  lastLoad.backupProblem.clear();
  const std::string key = std::string(fileName) + std::string(BK_SUFFIX);
  const std::string text = _preferences.GetString(key, NO_BACKUP);
  std::string problem;
  if (text.empty()) {
    problem = "empty";
  } else if (auto bytes = DecodeBase64(text); !bytes) {
    isLoaded = true;
    problem = "not Base64";
  } else {
    const auto image = XPlayerPrefsImage::Inspect(*bytes);
    if (!image.Valid()) {
      isLoaded = true;
      // The comparison tells a preference that was never written from one that is damaged. Both
      // leave the store empty, but the report names them differently.
      problem = text == NO_BACKUP ? "absent" : std::string(DescribeXPlayerPrefsImageProblem(image.problem));
    } else if (!TakeOverPayload(image.payload, problem)) {
      isLoaded = true;
    } else {
      lastLoad.source = XPlayerPrefsLoadSource::Backup;
      return;
    }
  }
  lastLoad.backupProblem = problem;
  kLog.Warning("backup copy " + key + " is unusable (" + problem +
               "); the store starts empty");
}

// Returns at once when nothing changed or when called again during a running save. Otherwise it
// builds the new image, compares it, and writes the backup before the file.
XPlayerPrefsSaveResult XPlayerPrefsSaveModel::Save(const std::filesystem::path& path, std::string_view fileName,
                                                   const std::function<void()>& onComplete) {
  if (!isChanged || inFSWrite) return XPlayerPrefsSaveResult::NothingToSave;
  // Cleared at the start, so a setter called from onComplete marks the model changed again and the
  // mark is kept. The failing exits set it back by hand.
  isChanged = false;
  savePath = path.string();
  saveName = std::string(fileName);
  inFSWrite = true;
  // Cleared on every way out, so that a failed save never blocks later ones.
  struct WriteGuard {
    bool& flag;
    ~WriteGuard() { flag = false; }
  } guard{inFSWrite};

  // Serialised behind room for the header, into a buffer kept from the save before last: a save
  // allocates nothing once the store has reached its size.
  std::string& image = nextImage;
  image.assign(XPlayerPrefsImage::HEADER_SIZE, '\0');
  AppendPayload(image);
  // A view into image, valid only while that buffer is neither resized nor swapped; it is not used
  // after the swap below.
  const std::string_view payload = std::string_view(image).substr(XPlayerPrefsImage::HEADER_SIZE);
  if (payload.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    kLog.Error("the store is too large for its file format; not saved");
    isChanged = true;
    return XPlayerPrefsSaveResult::Failed;
  }
  // Taken over the payload without the header, whose bytes are still zero at this point and are
  // filled in only once a write is known to be needed.
  const uint32_t crc = CRC32::GetCrc32(payload);
  // The CRC alone could match a different payload, so the last image's bytes decide.
  if (lastCrc && *lastCrc == static_cast<int32_t>(crc) && chunkdata.size() >= XPlayerPrefsImage::HEADER_SIZE &&
      std::string_view(chunkdata).substr(XPlayerPrefsImage::HEADER_SIZE) == payload) {
    // Dropped before the callback rather than left to the guard, so onComplete may itself call
    // Save.
    inFSWrite = false;
    if (onComplete) onComplete();
    return XPlayerPrefsSaveResult::Unchanged;
  }
  XPlayerPrefsImage::WriteHeader(image, crc);
  // chunkdata now holds the new image, and the previous one becomes the spare buffer for the next
  // save.
  chunkdata.swap(image);

  std::error_code ec;
  // A failure is logged but does not end the save; whether the file could be written is decided by
  // Commit.
  std::filesystem::create_directories(savePath, ec);
  if (ec)
    kLog.Error("cannot create the save directory " + savePath + ": " + ec.message());

  // The backup is complete before the file is replaced, so a damaged file always has a copy. Its
  // bytes go to the disk while the file's temporary is written and flushed, and its own flush
  // comes before the rename.
  EncodeBase64(chunkdata, backupText);
  // LoadFromBackup builds its key the same way, so the two must change together or existing
  // backups are no longer found.
  _preferences.SetString(saveName + std::string(BK_SUFFIX), backupText);
  _preferences.StartSave();
  engine::PendingDurableWrite file(std::filesystem::path(savePath) / saveName, chunkdata);
  _preferences.FinishSave();
  // By now chunkdata holds an image that did not reach the file, so it must not be taken for the
  // last one written.
  if (!file.Commit()) {
    // Keep the model dirty and forget the last CRC, so that the next save writes both copies again.
    lastCrc.reset();
    isChanged = true;
    return XPlayerPrefsSaveResult::Failed;
  }
  // Recorded only after the file was replaced, so that Unchanged always refers to a payload that
  // was really written.
  lastCrc = static_cast<int32_t>(crc);
  inFSWrite = false;
  if (onComplete) onComplete();
  return XPlayerPrefsSaveResult::Written;
}

std::string XPlayerPrefsSaveModel::EncodeBase64(std::string_view bytes) {
  std::string out;
  EncodeBase64(bytes, out);
  return out;
}

// The input must not be a view into out, which is overwritten before the first byte is read.
void XPlayerPrefsSaveModel::EncodeBase64(std::string_view bytes, std::string& out) {
  // Every save encodes the whole image: into a buffer of the final size, twelve bits (two
  // symbols) a lookup.
  static const auto pairs = [] {
    std::array<std::array<char, 2>, 4096> table{};
    // Entry v holds the symbols of its upper and lower six bits: v = 65 is 1 * 64 + 1 and gives
    // "BB".
    for (size_t v = 0; v < table.size(); ++v) table[v] = {kBase64[v >> 6], kBase64[v & 63]};
    return table;
  }();
  // Four symbols for each started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8. Filling with
  // '=' puts the padding in place, as the tail below writes only real symbols.
  out.assign((bytes.size() + 2) / 3 * 4, '=');
  char* o = out.data();
  size_t i = 0;
  const auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  // Six bytes a step out of one eight-byte read, while eight are left to read.
  for (; i + 8 <= bytes.size(); i += 6, o += 8) {
    uint64_t word = 0;
    // Builds the word with the first byte on top, whatever the machine's byte order. The upper 48
    // bits are encoded as four 12-bit groups; the low 16 belong to the next step and are read
    // again there.
    for (size_t k = 0; k < 8; ++k) word = word << 8 | at(i + k);
    std::memcpy(o, pairs[(word >> 52) & 0xFFF].data(), 2);
    std::memcpy(o + 2, pairs[(word >> 40) & 0xFFF].data(), 2);
    std::memcpy(o + 4, pairs[(word >> 28) & 0xFFF].data(), 2);
    std::memcpy(o + 6, pairs[(word >> 16) & 0xFFF].data(), 2);
  }
  // At most seven bytes are left here, so this runs at most twice and leaves zero to two for the
  // tail.
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    const uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    std::memcpy(o, pairs[v >> 12].data(), 2);
    std::memcpy(o + 2, pairs[v & 0xFFF].data(), 2);
  }
  if (const size_t rest = bytes.size() - i; rest > 0) {
    // One byte 0x4D gives v = 0x4D0000, symbols 19 and 16, so "TQ==". Two bytes 0x4D 0x61 add
    // symbol 4 and give "TWE=".
    const uint32_t v = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
    o[0] = kBase64[v >> 18];
    o[1] = kBase64[(v >> 12) & 63];
    if (rest == 2) o[2] = kBase64[(v >> 6) & 63];
  }
}

std::optional<std::string> XPlayerPrefsSaveModel::DecodeBase64(std::string_view result) {
  std::string symbols;
  symbols.reserve(result.size());
  for (char c : result)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') symbols += c;
  // White space is removed first, so line breaks do not count towards the length. Empty input
  // passes and decodes to an empty string, not to nullopt.
  if (symbols.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(symbols.size() / 4 * 3);
  for (size_t i = 0; i < symbols.size(); i += 4) {
    const bool last = i + 4 == symbols.size();
    // Only the last group may be padded; elsewhere '=' reaches Base64Value and is refused.
    const size_t padding = last ? (symbols[i + 3] == '=') + (symbols[i + 2] == '=' ? 1 : 0) : 0;
    if (padding == 1 && symbols[i + 2] == '=') return std::nullopt;  // "x=y=" style
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = symbols[i + k];
      int value = 0;
      if (k >= 4 - padding) {
        if (c != '=') return std::nullopt;
      } else if ((value = Base64Value(c)) < 0) {
        return std::nullopt;
      }
      // Padding adds zero bits, so "TQ==" becomes 0x4D0000 and only its top byte, 0x4D, is output.
      v = v << 6 | static_cast<uint32_t>(value);
    }
    out += static_cast<char>(v >> 16);
    if (padding < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

}  // namespace com::lumora::stagehand
