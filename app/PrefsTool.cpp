/*
 * Implements the `prefs` command line, which shows, reads, changes, checks and repairs a
 * preference store kept as a file plus a Base64 backup held in a preference. Arguments are checked
 * first, and a bad command, count or type ends with the usage text before the store is loaded.
 * Reading commands load the store through a save model and print from that, while `set` goes
 * through the static XPlayerPrefs, which has to be configured first and is reset afterwards.
 * Showing and repairing share one snapshot that judges the file and the backup separately. Results
 * go to `out`, problems to `err`, and the return value serves as the exit status.
 */
#include "app/PrefsTool.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/DurableWrite.h"
#include "framework/XPlayerPrefs.h"
#include "framework/XPlayerPrefsImage.h"
#include "framework/XPlayerPrefsJson.h"
#include "framework/XPlayerPrefsSaveModel.h"

namespace app {
namespace {

using com::lumora::stagehand::FormatXPlayerPrefsFloat;
using com::lumora::stagehand::XPlayerPrefs;
using com::lumora::stagehand::XPlayerPrefsImage;
using com::lumora::stagehand::XPlayerPrefsLoadSource;
using com::lumora::stagehand::XPlayerPrefsSaveModel;
using com::lumora::stagehand::XPlayerPrefsSaveResult;

// Returned for malformed arguments and for a `set` value that doesn't parse. Status 1 depends on
// the command: `get` found no value, a write failed, or `check` reports that the backup is loaded.
constexpr int kUsageError = 2;
// `check` and `repair`: the store loads its backup / nothing usable is left.
constexpr int kLoadsBackup = 1;
constexpr int kNothingUsable = 3;

constexpr std::string_view kUsage =
    "usage: starnotes prefs [--data DIR] show\n"
    "       starnotes prefs [--data DIR] get TYPE KEY\n"
    "       starnotes prefs [--data DIR] set TYPE KEY VALUE\n"
    "       starnotes prefs [--data DIR] check | repair\n"
    "TYPE is int, float, bool, string, vector2 or vector3; vectors are written x,y or x,y,z.\n";

// TypeName uses these values as array indexes, so the order here and in its table must change
// together.
enum class ValueType { Int, Float, Bool, String, Vector2, Vector3 };

std::optional<ValueType> ParseType(std::string_view name) {
  if (name == "int") return ValueType::Int;
  if (name == "float") return ValueType::Float;
  if (name == "bool") return ValueType::Bool;
  if (name == "string") return ValueType::String;
  if (name == "vector2") return ValueType::Vector2;
  if (name == "vector3") return ValueType::Vector3;
  return std::nullopt;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Accepts the whole trimmed text or nothing. from_chars stops at the first character it can't use,
// so "12x" is caught by comparing `end`, and "2147483648" is caught by `ec` because it overflows
// int32_t. A leading '+' is refused.
std::optional<int32_t> ParseInt(std::string_view text) {
  text = Trim(text);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The three spelled-out names are matched case-sensitively before from_chars sees the text.
// Everything else must be consumed completely, so "1.5f" fails, as does a number out of float
// range.
std::optional<float> ParseFloat(std::string_view text) {
  text = Trim(text);
  if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<float>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  return std::nullopt;
}

// "x,y" or "x,y,z" with exactly `count` parts.
template <size_t count>
std::optional<std::array<float, count>> ParseVector(std::string_view text) {
  // Each round takes the text up to the next comma and leaves the rest for the following round.
  std::array<float, count> parts{};
  for (size_t i = 0; i < count; ++i) {
    const size_t comma = text.find(',');
    // A comma must be missing exactly on the last part. With count 2, "1" fails in the first round
    // because it has no comma, and "1,2,3" fails in the second because one is still left.
    if ((comma == std::string_view::npos) != (i + 1 == count)) return std::nullopt;
    // When no comma is left, substr(0, npos) yields all the remaining text. ParseFloat trims each
    // part, so "1, 2" is accepted, while an empty part as in "1," is not.
    const auto part = ParseFloat(text.substr(0, comma));
    if (!part) return std::nullopt;
    parts[i] = *part;
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return parts;
}

// Printable header bytes: anything outside printable ASCII as \xNN.
std::string Printable(std::string_view bytes) {
  std::string out;
  // Iterating as unsigned char keeps bytes from 0x80 up positive; a negative value would be
  // widened to eight hex digits and not fit `hex`.
  for (unsigned char c : bytes) {
    // Quotes and backslashes are escaped as well, since the result is printed between quotes and a
    // backslash starts an escape: a quote comes out as \x22.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

std::string Hex32(uint32_t v) {
  // Eleven characters hold "0x", eight digits and the terminating zero.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

void PrintHeader(std::ostream& out, std::string_view bytes) {
  out << "  size: " << bytes.size() << " bytes\n";
  const auto image = XPlayerPrefsImage::Inspect(bytes);
  // Bytes shorter than a header have no complete fields to print, so only the size is shown.
  if (bytes.size() < XPlayerPrefsImage::HEADER_SIZE) return;
  out << "  tags: \"" << Printable(image.tag1) << "\" \"" << Printable(image.tag2) << "\"\n";
  out << "  stored CRC: " << Hex32(image.storedCrc) << "\n";
  out << "  computed CRC: " << (image.computedCrc ? Hex32(*image.computedCrc) : std::string("none (length does not fit)"))
      << "\n";
  out << "  length: " << image.length << "\n";
}

// A snapshot of both copies and the verdict on each, taken once in the constructor. Two models are
// needed because a normal load that accepts the file says nothing about the backup's condition.
struct Copies {
  std::optional<std::string> file;    // absent: no file
  std::optional<std::string> backup;  // decoded; absent: no backup preference or not Base64
  std::string backupText;
  bool backupPresent = false;
  XPlayerPrefsSaveModel loaded;        // as the store would load
  XPlayerPrefsSaveModel backupOnly;    // the backup judged on its own

  Copies(const std::filesystem::path& dir, engine::IPreferences& prefs) : loaded(prefs), backupOnly(prefs) {
    const auto path = dir / XPlayerPrefs::SaveFileName;
    std::error_code ec;
    // A file that exists but can't be read becomes an empty string, not an absent one, so it is
    // reported as damaged and not as missing. With `ec` passed, a failing existence test counts as
    // no file and doesn't throw.
    if (std::filesystem::exists(path, ec)) file = engine::ReadWholeFile(path).value_or(std::string());
    const std::string key = std::string(XPlayerPrefs::SaveFileName) + std::string(XPlayerPrefsSaveModel::BK_SUFFIX);
    backupPresent = prefs.HasKey(key);
    backupText = prefs.GetString(key, "");
    // Text that isn't Base64 leaves `backup` empty while `backupPresent` stays true, which lets
    // Show tell a damaged backup from an absent one.
    if (backupPresent) backup = XPlayerPrefsSaveModel::DecodeBase64(backupText);
    loaded.LoadFromData(dir, XPlayerPrefs::SaveFileName);
    backupOnly.LoadFromBackup(dir, XPlayerPrefs::SaveFileName);
  }

  bool FileValid() const { return loaded.LastLoad().source == XPlayerPrefsLoadSource::File; }
  bool BackupValid() const { return backupOnly.LastLoad().source == XPlayerPrefsLoadSource::Backup; }
};

// Returns 0 whatever state the copies are in; Check is the command whose status reflects it.
int Show(const std::filesystem::path& dir, engine::IPreferences& prefs, std::ostream& out) {
  Copies copies(dir, prefs);
  out << "file: " << (dir / XPlayerPrefs::SaveFileName).string() << "\n";
  if (!copies.file) {
    out << "  state: missing\n";
  } else {
    PrintHeader(out, *copies.file);
    out << "  state: "
        << (copies.FileValid() ? std::string("valid") : "damaged (" + copies.loaded.LastLoad().fileProblem + ")")
        << "\n";
  }
  out << "backup: preference \"" << XPlayerPrefs::SaveFileName << XPlayerPrefsSaveModel::BK_SUFFIX << "\"\n";
  if (!copies.backupPresent) {
    out << "  state: absent\n";
  } else {
    // A backup that couldn't be decoded has no bytes to inspect, so only its state line follows.
    if (copies.backup) PrintHeader(out, *copies.backup);
    out << "  state: ";
    if (copies.BackupValid())
      out << (copies.file && copies.backup == copies.file ? "valid, the same bytes as the file" : "valid, differs from the file");
    else
      out << "damaged (" << copies.backupOnly.LastLoad().backupProblem << ")";
    out << "\n";
  }
  switch (copies.loaded.LastLoad().source) {
    case XPlayerPrefsLoadSource::File: out << "loads from: file\n"; break;
    case XPlayerPrefsLoadSource::Backup: out << "loads from: backup\n"; break;
    case XPlayerPrefsLoadSource::NoFile: out << "loads from: nothing (no file; the backup is not consulted)\n"; break;
    default: out << "loads from: nothing (neither copy is usable)\n"; break;
  }
  const auto source = copies.loaded.LastLoad().source;
  // This only binds a reference to the optional. It is dereferenced below solely when the load
  // came from one of the two copies.
  const auto& copy = source == XPlayerPrefsLoadSource::File ? copies.file : copies.backup;
  if (source == XPlayerPrefsLoadSource::File || source == XPlayerPrefsLoadSource::Backup)
    out << "payload: " << XPlayerPrefsImage::Inspect(*copy).payload << "\n";
  return 0;
}

// Runs the same load as the store and turns its source into the exit status: 0 for the file, 1 for
// the backup, 3 for neither. A missing file gives 3 even when a backup exists, since the backup
// isn't consulted in that case.
int Check(const std::filesystem::path& dir, engine::IPreferences& prefs, std::ostream& out) {
  XPlayerPrefsSaveModel model(prefs);
  model.LoadFromData(dir, XPlayerPrefs::SaveFileName);
  const auto& report = model.LastLoad();
  switch (report.source) {
    case XPlayerPrefsLoadSource::File:
      out << "file: valid\n";
      return 0;
    case XPlayerPrefsLoadSource::Backup:
      out << "file: damaged (" << report.fileProblem << "); backup: valid, the store loads the backup\n";
      return kLoadsBackup;
    case XPlayerPrefsLoadSource::NoFile:
      out << "file: missing; the store starts empty\n";
      return kNothingUsable;
    default:
      out << "file: damaged (" << report.fileProblem << "); backup: unusable (" << report.backupProblem
          << "); the store starts empty\n";
      return kNothingUsable;
  }
}

// Writes the damaged or missing copy again from the intact one: the file from the backup (the
// damaged file kept beside it), or the backup from the file.
int Repair(const std::filesystem::path& dir, engine::IPreferences& prefs, std::ostream& out, std::ostream& err) {
  Copies copies(dir, prefs);
  const auto path = dir / XPlayerPrefs::SaveFileName;
  const std::string key = std::string(XPlayerPrefs::SaveFileName) + std::string(XPlayerPrefsSaveModel::BK_SUFFIX);
  // A valid file takes precedence: a backup that is absent, damaged or merely different is
  // overwritten with the file's bytes.
  if (copies.FileValid()) {
    if (copies.BackupValid() && copies.backup == copies.file) {
      out << "nothing to repair: the file and its backup are valid and the same\n";
      return 0;
    }
    prefs.SetString(key, XPlayerPrefsSaveModel::EncodeBase64(*copies.file));
    prefs.Save();
    out << "rewrote the backup (preference \"" << key << "\") from the valid file\n";
    return 0;
  }
  // Tests the backup on its own and not what the store would load, so a missing file can also be
  // restored although a normal load would ignore the backup then.
  if (!copies.BackupValid()) {
    err << "prefs: neither " << path.string() << " nor its backup is usable; nothing repaired\n";
    return kNothingUsable;
  }
  // Stays empty when there was no file or no copy was made, and the closing message then leaves
  // out the kept name.
  std::string kept;
  // The damaged bytes have to be set aside before the write below replaces them.
  if (copies.file)
    if (const auto copy = engine::KeepDamagedCopy(path, *copies.file)) kept = copy->filename().string();
  if (!engine::WriteFileDurably(path, *copies.backup).ok) {
    err << "prefs: could not write " << path.string() << "\n";
    return 1;
  }
  out << "rewrote " << path.string() << " from its backup";
  if (!kept.empty()) out << "; the damaged file is kept as " << kept;
  out << "\n";
  return 0;
}

std::string_view TypeName(ValueType type) {
  constexpr std::array<std::string_view, 6> names{"int", "float", "bool", "string", "vector2", "vector3"};
  return names[static_cast<size_t>(type)];
}

// Looks only in the pool of the requested type, so a key stored as an int isn't found when asked
// for as a float. A missing key returns 1 with a message and prints nothing to `out`.
int Get(ValueType type, const std::string& key, const std::filesystem::path& dir, engine::IPreferences& prefs,
        std::ostream& out, std::ostream& err) {
  XPlayerPrefsSaveModel model(prefs);
  model.LoadFromData(dir, XPlayerPrefs::SaveFileName);
  std::optional<std::string> text;
  switch (type) {
    case ValueType::Int:
      if (const auto* r = model.IntPool().Find(key)) text = std::to_string(r->Value);
      break;
    case ValueType::Float:
      if (const auto* r = model.FloatPool().Find(key)) text = FormatXPlayerPrefsFloat(r->Value);
      break;
    case ValueType::Bool:
      if (const auto* r = model.BoolPool().Find(key)) text = r->Value ? "true" : "false";
      break;
    case ValueType::String:
      if (const auto* r = model.StrPool().Find(key)) text = r->Value;
      break;
    case ValueType::Vector2:
      if (const auto* r = model.Vector2Pool().Find(key))
        text = FormatXPlayerPrefsFloat(r->ValueX) + "," + FormatXPlayerPrefsFloat(r->ValueY);
      break;
    case ValueType::Vector3:
      if (const auto* r = model.Vector3Pool().Find(key))
        text = FormatXPlayerPrefsFloat(r->ValueX) + "," + FormatXPlayerPrefsFloat(r->ValueY) + "," +
               FormatXPlayerPrefsFloat(r->ValueZ);
      break;
  }
  if (!text) {
    err << "prefs: the store holds no " << TypeName(type) << " value \"" << key << "\"\n";
    return 1;
  }
  out << *text << "\n";
  return 0;
}

int Set(ValueType type, const std::string& key, const std::string& value, const std::filesystem::path& dir,
        engine::IPreferences& prefs, std::ostream& err) {
  // Parsed before the store is touched, so a bad value changes nothing.
  std::optional<int32_t> i;
  std::optional<float> f;
  std::optional<bool> b;
  std::optional<std::array<float, 2>> v2;
  std::optional<std::array<float, 3>> v3;
  bool ok = true;
  switch (type) {
    // Each case stores the parsed value and tests it in one expression, so once `ok` has passed,
    // the optional matching `type` is known to be filled and the second switch can dereference it.
    case ValueType::Int: ok = (i = ParseInt(value)).has_value(); break;
    case ValueType::Float: ok = (f = ParseFloat(value)).has_value(); break;
    case ValueType::Bool: ok = (b = ParseBool(value)).has_value(); break;
    // Any text is a valid string; it is stored untrimmed, even when empty.
    case ValueType::String: break;
    case ValueType::Vector2: ok = (v2 = ParseVector<2>(value)).has_value(); break;
    case ValueType::Vector3: ok = (v3 = ParseVector<3>(value)).has_value(); break;
  }
  if (!ok) {
    err << "prefs: \"" << value << "\" is not a value of the type given\n";
    return kUsageError;
  }

  // The static store keeps these settings beyond this call, so they have to be in place before the
  // first setter.
  XPlayerPrefs::Configure({dir, &prefs, {}});
  // Resets the store on both return paths, after Save has run, so that the configuration pointing
  // at `prefs` doesn't outlast this call.
  struct ResetAfter {
    ~ResetAfter() { XPlayerPrefs::Reset(); }
  } resetAfter;
  switch (type) {
    case ValueType::Int: XPlayerPrefs::SetInt(key, *i); break;
    case ValueType::Float: XPlayerPrefs::SetFloat(key, *f); break;
    case ValueType::Bool: XPlayerPrefs::SetBool(key, *b); break;
    case ValueType::String: XPlayerPrefs::SetString(key, value); break;
    case ValueType::Vector2: XPlayerPrefs::SetVector2(key, {(*v2)[0], (*v2)[1]}); break;
    case ValueType::Vector3: XPlayerPrefs::SetVector3(key, {(*v3)[0], (*v3)[1], (*v3)[2]}); break;
  }
  // The setters' changes are committed here, and only a Failed result counts as an error.
  if (XPlayerPrefs::Save() == XPlayerPrefsSaveResult::Failed) {
    err << "prefs: could not write " << (dir / XPlayerPrefs::SaveFileName).string() << "\n";
    return 1;
  }
  return 0;
}

// An empty `problem` prints the usage text alone.
int Usage(std::ostream& err, std::string_view problem) {
  if (!problem.empty()) err << "prefs: " << problem << "\n";
  err << kUsage;
  return kUsageError;
}

}  // namespace

int RunPrefsTool(const std::vector<std::string>& args, const std::filesystem::path& dataDir,
                 engine::IPreferences& prefs, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "a command is needed");
  const std::string& command = args[0];
  // Counts include the command itself, hence the minus one in the message below: `get` wants 3 and
  // is reported as taking 2 arguments. 0 marks an unknown command.
  const size_t wanted = command == "show" || command == "check" || command == "repair" ? 1 : command == "get" ? 3 : command == "set" ? 4 : 0;
  if (wanted == 0) return Usage(err, "unknown command \"" + command + "\"");
  if (args.size() != wanted) return Usage(err, command + " takes " + std::to_string(wanted - 1) + " arguments");
  if (command == "show") return Show(dataDir, prefs, out);
  if (command == "check") return Check(dataDir, prefs, out);
  if (command == "repair") return Repair(dataDir, prefs, out, err);
  // Only `get` and `set` reach this point, and the count check guarantees that args[1] and args[2]
  // exist, plus args[3] for `set`.
  const auto type = ParseType(args[1]);
  if (!type) return Usage(err, "unknown type \"" + args[1] + "\"");
  if (command == "get") return Get(*type, args[2], dataDir, prefs, out, err);
  return Set(*type, args[2], args[3], dataDir, prefs, err);
}

}  // namespace app
