/*
 * Checks a key-value store that is saved as one checked file plus a Base64 copy in the
 * preferences. Expected bytes are assembled here by ImageOf and its helpers, so the format is
 * pinned separately from the code that writes it. The fixture gives each test a new directory,
 * counting preferences and a log sink, and points the static store at them. Tests change the store
 * or a model, save, damage or remove one of the copies, then read back through a new model and ask
 * which copy it used. The last tests cover the application listener and the reader/writer lock
 * helpers.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/DurableWrite.h"
#include "engine/FilePreferences.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "framework/ReadWriteLockSlimExtend.h"
#include "framework/XPlayerPrefs.h"
#include "engine/MemoryPreferences.h"
#include "framework/XPlayerPrefsAppListener.h"
#include "support/TestWorld.h"
#include "framework/XPlayerPrefsImage.h"
#include "framework/XPlayerPrefsJson.h"
#include "framework/XPlayerPrefsSaveModel.h"

namespace {

namespace fs = std::filesystem;
using namespace com::lumora::stagehand;

constexpr std::string_view kFile = "xplayerprefs.sav";
constexpr std::string_view kBackupKey = "xplayerprefs.sav_bkdata";
// Saves are counted by this log line, so changing its wording in the store breaks the save counts
// here.
constexpr std::string_view kSaved = "XPlayerPref Data saved.";

// Counts text writes and saves; SetString can run a hook to provoke re-entry.
class TestPreferences : public engine::MemoryPreferences {
 public:
  void SetString(std::string_view key, std::string_view value) override {
    // The value is stored before the hook runs, so a hook that saves again meets preferences that
    // already hold the new text.
    MemoryPreferences::SetString(key, value);
    ++stringWrites;
    if (onSetString) onSetString();
  }
  void Save() override {
    MemoryPreferences::Save();
    ++saves;
  }

  int stringWrites = 0;
  int saves = 0;
  std::function<void()> onSetString;
};

uint32_t ZlibCrc(std::string_view bytes) {
  // The checksum starts from 0, as zlib defines for a new CRC-32.
  return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Takes the lowest byte first: 158 is 0x9E and becomes the bytes 9E 00 00 00. Shifting makes the
// result independent of the machine's own byte order.
std::string LittleEndian(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A file image assembled independently of the code under test.
std::string ImageOf(std::string_view payload) {
  // The header takes 16 bytes: the tag at 0, the CRC of the payload at 8 and the payload's length
  // at 12. The payload follows at 16. The offsets used by the damage tests rest on this layout.
  return "SAVEDATA" + LittleEndian(ZlibCrc(payload)) + LittleEndian(static_cast<uint32_t>(payload.size())) +
         std::string(payload);
}

// A store with one integer and the other pools empty. A one-digit value gives 158 bytes, so images
// made with 3, 4 and 7 have equal length and differ in the value and the CRC.
std::string PayloadWithStartTimes(int value) {
  return R"({"strPool":{},"floatPool":{},"intPool":{"APPSTART_TIMES":{"Key":"APPSTART_TIMES","Value":)" +
         std::to_string(value) + R"(}},"boolPool":{},"vector2Pool":{},"vector3Pool":{},"IsLoaded":false})";
}

class XPlayerPrefsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place and creates the directory, which is why it gets a
    // writable buffer and the path is taken from that string afterwards.
    std::string pattern = (fs::temp_directory_path() / "sn-xpp-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    logHandle_ = engine::Log::AddSink(log_);
    XPlayerPrefs::Configure({dir_, &prefs_, {}});
  }
  void TearDown() override {
    // The static store holds a pointer to prefs_, so it is reset before the fixture and its
    // members are destroyed.
    XPlayerPrefs::Reset();
    // Clears the fault here as well, because a failed ASSERT would leave a test before its own
    // clean-up and break the writes of later tests.
    engine::SetDurableWriteFaultAfterBytes(std::nullopt);
    // With an error code, remove_all reports a failure instead of throwing out of the clean-up.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path FilePath() const { return dir_ / kFile; }
  // The marker text makes a missing file fail a comparison visibly, and keeps it distinct from an
  // empty file.
  std::string ReadFile() const { return engine::ReadWholeFile(FilePath()).value_or("<missing>"); }
  void WriteFile(std::string_view bytes) const {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string BackupImage() const {
    return XPlayerPrefsSaveModel::DecodeBase64(prefs_.GetString(kBackupKey, "")).value_or("<not base64>");
  }
  // Reads the two copies into a separate model, as a restarted program would, and leaves the
  // static store and its unsaved changes alone.
  XPlayerPrefsSaveModel LoadedModel() {
    XPlayerPrefsSaveModel model(prefs_);
    model.LoadFromData(dir_, kFile);
    return model;
  }
  XPlayerPrefsSaveResult SaveModel(XPlayerPrefsSaveModel& model) {
    return model.Save(dir_, kFile, [this] { ++completions_; });
  }

  fs::path dir_;
  TestPreferences prefs_;
  std::shared_ptr<engine::MemoryLogSink> log_ = std::make_shared<engine::MemoryLogSink>();
  engine::LogSinkHandle logHandle_;
  int completions_ = 0;
};

// ---- the payload and the file image ----

using XPlayerPrefsPayloadTest = XPlayerPrefsFixture;

TEST_F(XPlayerPrefsPayloadTest, SingleIntegerStoreHasItsKnownPayload) {
  XPlayerPrefsSaveModel model(prefs_);
  model.SetInt("APPSTART_TIMES", 3);
  const std::string payload = model.SerializePayload();
  EXPECT_EQ(payload,
            R"({"strPool":{},"floatPool":{},"intPool":{"APPSTART_TIMES":{"Key":"APPSTART_TIMES","Value":3}},)"
            R"("boolPool":{},"vector2Pool":{},"vector3Pool":{},"IsLoaded":false})");
  EXPECT_EQ(payload.size(), 158u);

  ASSERT_EQ(SaveModel(model), XPlayerPrefsSaveResult::Written);
  const std::string file = ReadFile();
  EXPECT_EQ(file, ImageOf(payload));
  EXPECT_EQ(file.size(), 16u + 158u);
  // The backup is the same bytes, in padded Base64 without line breaks.
  EXPECT_EQ(BackupImage(), file);
  EXPECT_EQ(prefs_.GetString(kBackupKey, "").find_first_of("\r\n"), std::string::npos);
}

// The pools come out in a fixed order whatever the order of the calls: the vector set first is
// written last. Inside a pool the keys keep insertion order, so "b" stays ahead of "a" and nothing
// is sorted.
TEST_F(XPlayerPrefsPayloadTest, EveryPoolIsWrittenInItsOrderWithItsRecordMembers) {
  XPlayerPrefsSaveModel model(prefs_);
  model.SetVector3("v3", {1, 2, 3});
  model.SetBool("on", true);
  model.SetBool("off", false);
  model.SetVector2("v2", {0.5f, -2});
  model.SetString("s", "x");
  model.SetFloat("f", 1.5f);
  model.SetInt("b", -7);
  model.SetInt("a", 2147483647);
  EXPECT_EQ(model.SerializePayload(),
            R"({"strPool":{"s":{"Key":"s","Value":"x"}},"floatPool":{"f":{"Key":"f","Value":1.5}},)"
            R"("intPool":{"b":{"Key":"b","Value":-7},"a":{"Key":"a","Value":2147483647}},)"
            R"("boolPool":{"on":{"Key":"on","Value":true},"off":{"Key":"off","Value":false}},)"
            R"("vector2Pool":{"v2":{"Key":"v2","ValueX":0.5,"ValueY":-2.0}},)"
            R"("vector3Pool":{"v3":{"Key":"v3","ValueX":1.0,"ValueY":2.0,"ValueZ":3.0}},"IsLoaded":false})");
}

TEST(XPlayerPrefsFloatText, ShortestRoundTripWithWholeNumbersMarked) {
  const struct {
    float value;
    const char* json;
  } cases[] = {
      {3.0f, "3.0"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {0.1f, "0.1"},
      {-1.25f, "-1.25"},
      {100.0f, "100.0"},
      {16777216.0f, "16777216.0"},
      {123456792.0f, "123456790.0"},
      {1e7f, "10000000.0"},
      {1e20f, "100000000000000000000.0"},
      {1e21f, "1e+21"},
      {0.000001f, "0.000001"},
      {1e-7f, "1e-7"},
      {-1.2345e-7f, "-1.2345e-7"},
      {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},
      {std::numeric_limits<float>::quiet_NaN(), "\"NaN\""},
      {std::numeric_limits<float>::infinity(), "\"Infinity\""},
      {-std::numeric_limits<float>::infinity(), "\"-Infinity\""},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendXPlayerPrefsFloat(out, c.value);
    EXPECT_EQ(out, c.json);
    // NaN equals nothing, itself included, and the infinities are quoted text that strtof cannot
    // read, so both are left out of the numeric check.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(std::strtof(out.c_str(), nullptr), c.value) << out;
    }
  }
  // Any finite bit pattern reads back to itself, also through a double as the reader takes it.
  std::mt19937 random(99);
  // The fixed seed repeats the same 200000 patterns in each run, so a failure can be reproduced.
  for (int i = 0; i < 200000; ++i) {
    const uint32_t bits = static_cast<uint32_t>(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = FormatXPlayerPrefsFloat(value);
    // The text is parsed as a double and then narrowed, which rounds twice. The bytes are compared
    // because == would accept -0.0 for 0.0.
    const float back = static_cast<float>(std::strtod(text.c_str(), nullptr));
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
  }
}

TEST(XPlayerPrefsStringText, EscapesOnlyTheListedCharacters) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f/", "\"\x7f/\""},  // DEL and the slash stay as they are
      {"x\u0085y\u2028z\u2029", R"("x\u0085y\u2028z\u2029")"},
      {"\u0084\u2027\u202a", "\"\u0084\u2027\u202a\""},  // neighbours of the escaped ones
      {"体力 🎁 <tag>&", "\"体力 🎁 <tag>&\""},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendXPlayerPrefsString(out, c.text);
    EXPECT_EQ(out, c.json);
  }
}

TEST_F(XPlayerPrefsPayloadTest, EveryValueSurvivesASaveAndALoad) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  XPlayerPrefsSaveModel model(prefs_);
  model.SetString("quote", "say \"hi\"\\\n\u2028 体力");
  model.SetString("empty", "");
  model.SetFloat("tiny", 1e-45f);
  model.SetFloat("max", 3.4028235e38f);
  model.SetFloat("nan", nan);
  model.SetFloat("-inf", -inf);
  model.SetFloat("third", 1.0f / 3.0f);
  model.SetInt("min", std::numeric_limits<int32_t>::min());
  model.SetBool("flag", true);
  model.SetVector2("v2", {inf, -0.0f});
  model.SetVector3("v3", {0.1f, 0.2f, 0.3f});
  ASSERT_EQ(SaveModel(model), XPlayerPrefsSaveResult::Written);

  const auto loaded = LoadedModel();
  // Confirms that the file was accepted. Had the load fallen back to the backup, the values would
  // match just the same.
  EXPECT_EQ(loaded.LastLoad().source, XPlayerPrefsLoadSource::File);
  EXPECT_EQ(loaded.GetString("quote", "?"), "say \"hi\"\\\n\u2028 体力");
  EXPECT_EQ(loaded.GetString("empty", "?"), "");
  EXPECT_EQ(loaded.GetFloat("tiny", 0), 1e-45f);
  EXPECT_EQ(loaded.GetFloat("max", 0), 3.4028235e38f);
  EXPECT_TRUE(std::isnan(loaded.GetFloat("nan", 0)));
  EXPECT_EQ(loaded.GetFloat("-inf", 0), -inf);
  EXPECT_EQ(loaded.GetFloat("third", 0), 1.0f / 3.0f);
  EXPECT_EQ(loaded.GetInt("min", 0), std::numeric_limits<int32_t>::min());
  EXPECT_TRUE(loaded.GetBool("flag", false));
  EXPECT_EQ(loaded.GetVector2("v2", {}), (engine::Vector2{inf, -0.0f}));
  // Needed beside the comparison above, since -0.0 equals 0.0 and a lost sign would pass
  // unnoticed.
  EXPECT_TRUE(std::signbit(loaded.GetVector2("v2", {}).y));
  EXPECT_EQ(loaded.GetVector3("v3", {}), (engine::Vector3{0.1f, 0.2f, 0.3f}));
  // Loading and writing again gives the same bytes, so an untouched store never drifts.
  EXPECT_EQ(loaded.SerializePayload(), model.SerializePayload());
}

// The reader must cope with members in another order, an unknown member with nested content, and a
// byte order mark at either end. The marks lie inside the payload, so the CRC covers them too.
TEST_F(XPlayerPrefsPayloadTest, ReaderIgnoresOrderUnknownMembersAndByteOrderMarks) {
  const std::string payload =
      "\xEF\xBB\xBF"
      R"({"IsLoaded":true,"extra":[1,{"x":2}],"vector2Pool":{"p":{"ValueY":2,"ValueX":1,"Key":"p"}},)"
      R"("intPool":{"Level":{"Key":"Level","Value":5},"LEVEL":{"Key":"LEVEL","Value":6},"n":{"Key":"n"}}})"
      "\xEF\xBB\xBF";
  WriteFile(ImageOf(payload));
  const auto model = LoadedModel();
  ASSERT_EQ(model.LastLoad().source, XPlayerPrefsLoadSource::File);
  EXPECT_FALSE(model.IsLoaded());  // "IsLoaded" in the payload is never read back
  EXPECT_EQ(model.GetVector2("P", {}), (engine::Vector2{1, 2}));
  // Two spellings of one key: the later value under the first spelling.
  ASSERT_EQ(model.IntPool().Size(), 2u);
  EXPECT_EQ(model.IntPool().Entries()[0].key, "Level");
  EXPECT_EQ(model.GetInt("level", 0), 6);
  // "n" was stored without a value and reads as 0, not as the caller's 9. The key exists, so the
  // caller's default does not apply.
  EXPECT_EQ(model.GetInt("n", 9), 0);  // a record without its value holds the default
}

// One bad record must not cost the user the rest of the store. 2147483648 is one above the largest
// 32-bit integer, and text or a fraction is no integer either, while 2.0 is whole and accepted.
TEST_F(XPlayerPrefsPayloadTest, UnreadableRecordsAreSkippedAndTheRestIsLoaded) {
  const std::string payload =
      R"({"intPool":{"big":{"Key":"big","Value":2147483648},"text":{"Key":"text","Value":"7"},)"
      R"("frac":{"Key":"frac","Value":1.5},"ok":{"Key":"ok","Value":4},"whole":{"Key":"whole","Value":2.0}},)"
      R"("boolPool":{"b":{"Key":"b","Value":1}},"strPool":[],"floatPool":{"f":{"Key":"f","Value":"fast"}},)"
      R"("vector3Pool":{"v":{"Key":"v","ValueX":1e300,"ValueY":-1e300,"ValueZ":1}}})";
  WriteFile(ImageOf(payload));
  const auto model = LoadedModel();
  ASSERT_EQ(model.LastLoad().source, XPlayerPrefsLoadSource::File);
  EXPECT_EQ(model.GetInt("ok", 0), 4);
  EXPECT_EQ(model.GetInt("whole", 0), 2);
  for (const char* key : {"big", "text", "frac", "b", "f"}) EXPECT_FALSE(model.HasKey(key)) << key;
  const float inf = std::numeric_limits<float>::infinity();
  // 1e300 is a valid number that a float cannot hold, so it becomes infinity and the record is
  // kept.
  EXPECT_EQ(model.GetVector3("v", {}), (engine::Vector3{inf, -inf, 1}));
  // The six are big, text, frac, b and f, plus strPool, which is an array instead of an object and
  // counts once.
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, "skipped 6 unreadable entries"));
}

// ---- keys ----

using XPlayerPrefsKeyTest = XPlayerPrefsFixture;

// Case is folded for letters beyond ASCII too, but an accent still makes a different key. A write
// under another spelling changes the value and leaves the first spelling in the file, both as the
// member name and inside the record.
TEST_F(XPlayerPrefsKeyTest, KeysIgnoreCaseAndKeepTheirFirstSpelling) {
  XPlayerPrefs::SetInt("a", 1);
  XPlayerPrefs::SetInt("A", 2);
  EXPECT_EQ(XPlayerPrefs::GetInt("A"), 2);
  EXPECT_EQ(XPlayerPrefs::GetInt("a"), 2);
  XPlayerPrefs::SetString("Ärger_Жук", "x");
  EXPECT_EQ(XPlayerPrefs::GetString("äRGER_жУК"), "x");
  EXPECT_FALSE(XPlayerPrefs::HasKey("Arger_Жук"));  // folding never strips accents
  ASSERT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  const std::string file = ReadFile();
  EXPECT_NE(file.find(R"("intPool":{"a":{"Key":"a","Value":2}})"), std::string::npos) << file;
  EXPECT_NE(file.find(R"({"Ärger_Жук":{"Key":"Ärger_Жук","Value":"x"}})"), std::string::npos) << file;
}

// The same key may exist in several typed pools at once without one value hiding another, so
// deletion has to visit each pool.
TEST_F(XPlayerPrefsKeyTest, OneKeyInSeveralMapsIsDeletedFromAll) {
  XPlayerPrefs::SetInt("k", 1);
  XPlayerPrefs::SetString("K", "x");
  XPlayerPrefs::SetVector3("k", {1, 2, 3});
  XPlayerPrefs::SetInt("other", 5);
  EXPECT_EQ(XPlayerPrefs::GetInt("k"), 1);
  EXPECT_EQ(XPlayerPrefs::GetString("k"), "x");
  EXPECT_TRUE(XPlayerPrefs::HasKey("k"));
  XPlayerPrefs::DeleteKey("K");
  EXPECT_FALSE(XPlayerPrefs::HasKey("k"));
  EXPECT_EQ(XPlayerPrefs::GetInt("k", -1), -1);
  EXPECT_EQ(XPlayerPrefs::GetVector3("k", {9, 9, 9}), (engine::Vector3{9, 9, 9}));
  EXPECT_EQ(XPlayerPrefs::GetInt("other"), 5);
}

TEST_F(XPlayerPrefsKeyTest, RemovalKeepsTheOrderOfTheRemainingKeys) {
  XPlayerPrefsSaveModel model(prefs_);
  for (const char* k : {"one", "two", "three", "four"}) model.SetInt(k, 1);
  model.RemoveKey("TWO");
  model.SetInt("five", 1);
  // Updates the existing entry under its first spelling and in its old place, whereas "five" is
  // appended at the end.
  model.SetInt("Three", 3);
  std::vector<std::string> keys;
  for (const auto& e : model.IntPool().Entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"one", "three", "four", "five"}));
  EXPECT_EQ(model.GetInt("three", 0), 3);
}

// The stray 0xFF and the unfinished sequence 0xC3 each become U+FFFD when they are set, not when
// they are saved. Memory and file therefore agree before and after a restart.
TEST_F(XPlayerPrefsKeyTest, TextThatIsNotUtf8IsStoredAsItWillReadBack) {
  XPlayerPrefs::SetString("bad\xFFkey", "v\xC3");
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, "not valid UTF-8"));
  ASSERT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  const auto loaded = LoadedModel();
  ASSERT_EQ(loaded.LastLoad().source, XPlayerPrefsLoadSource::File);
  EXPECT_EQ(loaded.GetString("bad\uFFFDkey", "?"), "v\uFFFD");
  // The key being looked up is repaired in the same way as the stored one, so the caller's
  // original bytes still find it.
  EXPECT_EQ(XPlayerPrefs::GetString("bad\xFFkey"), "v\uFFFD");
}

// ---- the store's life: first use, saves, deletion ----

using XPlayerPrefsStoreTest = XPlayerPrefsFixture;

TEST_F(XPlayerPrefsStoreTest, FreshInstallationIsEmptyAndWritesNothingUntilSaved) {
  EXPECT_EQ(XPlayerPrefs::GetInt("APPSTART_TIMES", 0), 0);
  EXPECT_FALSE(XPlayerPrefs::HasKey("APPSTART_TIMES"));
  EXPECT_EQ(XPlayerPrefs::GetSavePath(), dir_ / "xplayerprefs.sav");
  EXPECT_FALSE(fs::exists(FilePath()));
  EXPECT_EQ(prefs_.stringWrites, 0);
  // The load marks the model changed, so the first save writes even an empty store.
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  EXPECT_EQ(ReadFile(), ImageOf(XPlayerPrefsSaveModel(prefs_).SerializePayload()));
}

// Three outcomes are kept apart: no change since the last save, a change that leads to the same
// content, and new content that is written to both copies.
TEST_F(XPlayerPrefsStoreTest, SavesWriteOnlyWhatChanged) {
  XPlayerPrefs::SetInt("APPSTART_TIMES", 3);
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  EXPECT_EQ(log_->Count(kSaved), 1u);
  EXPECT_EQ(prefs_.saves, 1);

  // No change: nothing happens, nothing is logged.
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::NothingToSave);
  EXPECT_EQ(log_->Count(kSaved), 1u);

  // The same value again: logged as saved, but neither copy is written.
  fs::remove(FilePath());
  // Setting an equal value still marks the model changed, which is why the save goes ahead as far
  // as comparing content. The file was just removed, so its absence afterwards proves that nothing
  // was written.
  XPlayerPrefs::SetInt("APPSTART_TIMES", 3);
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Unchanged);
  EXPECT_EQ(log_->Count(kSaved), 2u);
  EXPECT_FALSE(fs::exists(FilePath()));
  EXPECT_EQ(prefs_.stringWrites, 1);
  EXPECT_EQ(prefs_.saves, 1);

  XPlayerPrefs::SetInt("APPSTART_TIMES", 4);
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  // The new content also brings back the file that was removed above.
  EXPECT_EQ(ReadFile(), ImageOf(PayloadWithStartTimes(4)));
  EXPECT_EQ(BackupImage(), ReadFile());
}

TEST_F(XPlayerPrefsStoreTest, FirstSaveOfARunWritesEvenUnchangedContent) {
  XPlayerPrefs::SetInt("APPSTART_TIMES", 3);
  XPlayerPrefs::Save();
  // Configuring again drops the model and its memory of what was last written, so the next save
  // cannot report Unchanged.
  XPlayerPrefs::Configure({dir_, &prefs_, {}});  // a new run
  XPlayerPrefs::SetInt("APPSTART_TIMES", 3);
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  EXPECT_EQ(prefs_.stringWrites, 2);
}

TEST_F(XPlayerPrefsStoreTest, DeleteAllSavesAnEmptyStoreThatStaysEmptyAfterARestart) {
  XPlayerPrefs::SetInt("sh_ad_remove", 1);
  XPlayerPrefs::SetString("name", "x");
  XPlayerPrefs::Save();
  XPlayerPrefs::DeleteAll();
  // DeleteAll saves by itself: the second log line appears without a call to Save. Otherwise a
  // restart would bring the old keys back from the file.
  EXPECT_EQ(log_->Count(kSaved), 2u);
  XPlayerPrefs::Configure({dir_, &prefs_, {}});
  EXPECT_FALSE(XPlayerPrefs::HasKey("sh_ad_remove"));
  EXPECT_FALSE(XPlayerPrefs::HasKey("name"));
  EXPECT_EQ(LoadedModel().LastLoad().source, XPlayerPrefsLoadSource::File);
}

TEST_F(XPlayerPrefsStoreTest, ASaveDuringASaveOfTheSameModelDoesNothing) {
  XPlayerPrefsSaveModel model(prefs_);
  model.SetInt("a", 1);
  XPlayerPrefsSaveResult inner = XPlayerPrefsSaveResult::Written;
  // The hook runs while the outer save is writing the backup, changes the model and tries to save
  // it again. The inner call returns at once, and the outer one finishes with the content it
  // started with.
  prefs_.onSetString = [&] {
    model.SetInt("a", 2);
    inner = SaveModel(model);
  };
  EXPECT_EQ(SaveModel(model), XPlayerPrefsSaveResult::Written);
  EXPECT_EQ(inner, XPlayerPrefsSaveResult::NothingToSave);
  // Without this the next save would run the hook and change the model again.
  prefs_.onSetString = nullptr;
  // The change made meanwhile is not lost: the model is still marked changed.
  EXPECT_TRUE(model.IsChanged());
  EXPECT_EQ(SaveModel(model), XPlayerPrefsSaveResult::Written);
  EXPECT_EQ(LoadedModel().GetInt("a", 0), 2);
}

// Without a configuration, setters report false, getters return the caller's default and Save
// fails. Nothing reaches the disk, and the misuse is logged as an error.
TEST_F(XPlayerPrefsStoreTest, UseBeforeConfigurationIsRefusedWithAnError) {
  XPlayerPrefs::Reset();
  EXPECT_FALSE(XPlayerPrefs::IsConfigured());
  EXPECT_FALSE(XPlayerPrefs::TrySetInt("a", 1));
  EXPECT_EQ(XPlayerPrefs::GetInt("a", 7), 7);
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Failed);
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "[XPlayerPrefs]used before"));
  EXPECT_FALSE(fs::exists(FilePath()));
}

TEST_F(XPlayerPrefsStoreTest, LoadsOnceAndAsksForTheListenerAfterLoading) {
  WriteFile(ImageOf(PayloadWithStartTimes(5)));
  int listenerCalls = 0;
  int seen = -1;
  // The callback reads the store itself. Seeing 5 shows that loading had finished by then, and a
  // count of 1 shows that neither this read nor the repeated Init calls start it again.
  XPlayerPrefs::Configure({dir_, &prefs_, [&] {
                             ++listenerCalls;
                             seen = XPlayerPrefs::GetInt("APPSTART_TIMES");
                           }});
  XPlayerPrefs::Init();
  XPlayerPrefs::Init();
  EXPECT_TRUE(XPlayerPrefs::TrySetInt("x", 1));
  EXPECT_EQ(listenerCalls, 1);
  EXPECT_EQ(seen, 5);

  XPlayerPrefs::Init(dir_, prefs_);
  XPlayerPrefs::SetInt("unsaved", 1);
  XPlayerPrefs::Init(dir_, prefs_);  // the same set-up again keeps the model
  EXPECT_EQ(XPlayerPrefs::GetInt("unsaved"), 1);
  TestPreferences other;
  // The directory is the same, but a different preferences object counts as a new set-up, so the
  // unsaved key is dropped.
  XPlayerPrefs::Init(dir_, other);  // another one starts over from the file
  EXPECT_FALSE(XPlayerPrefs::HasKey("unsaved"));
  EXPECT_EQ(XPlayerPrefs::GetInt("APPSTART_TIMES"), 5);
  // The local preferences object dies with this test body, before TearDown runs, so the store has
  // to let go of it here.
  XPlayerPrefs::Reset();
}

// ---- damaged files and backups ----

using XPlayerPrefsRecoveryTest = XPlayerPrefsFixture;

enum class Loads { File, Backup, Empty };

std::string FlipByte(std::string bytes, size_t at) {
  // Changes the lowest bit only, for example '3' (0x33) into '2' (0x32). This is the smallest
  // damage a checksum has to notice, and the length stays as it was.
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  return bytes;
}

std::string WithLength(std::string bytes, uint32_t length) {
  // Overwrites the four length bytes at 12 and leaves the tag, CRC and payload as they are.
  bytes.replace(12, 4, LittleEndian(length));
  return bytes;
}

// The file says 3 and the backup 7, so the value that is read tells which copy was used. The last
// cases have a correct CRC around content that is no store, which shows that a matching checksum
// alone is not enough.
TEST_F(XPlayerPrefsRecoveryTest, DamagedFilesFallBackToTheBackup) {
  const std::string good = ImageOf(PayloadWithStartTimes(3));  // the file's value: 3
  const std::string backup = ImageOf(PayloadWithStartTimes(7));  // the backup's: 7
  // The length of the payload without its 16-byte header. One more than this reaches past the end
  // of the file; one less makes the CRC cover a byte too few.
  const size_t n = good.size() - 16;
  struct Case {
    std::string name;
    std::string file;
    Loads loads;
  };
  std::vector<Case> cases = {
      {"intact", good, Loads::File},
      {"bytes after the payload", good + "trailing", Loads::File},
      {"tag 1 flipped", FlipByte(good, 0), Loads::Backup},
      {"tag 2 flipped", FlipByte(good, 7), Loads::Backup},
      {"tags in lower case", "savedata" + good.substr(8), Loads::Backup},
      {"CRC flipped", FlipByte(good, 8), Loads::Backup},
      {"CRC high byte flipped", FlipByte(good, 11), Loads::Backup},
      {"first payload byte flipped", FlipByte(good, 16), Loads::Backup},
      {"middle payload byte flipped", FlipByte(good, 16 + n / 2), Loads::Backup},
      {"last payload byte flipped", FlipByte(good, good.size() - 1), Loads::Backup},
      {"length one too large", WithLength(good, static_cast<uint32_t>(n + 1)), Loads::Backup},
      {"length far too large", WithLength(good, 0x7FFFFFFFu), Loads::Backup},
      {"length -1", WithLength(good, 0xFFFFFFFFu), Loads::Backup},
      {"length most negative", WithLength(good, 0x80000000u), Loads::Backup},
      {"length one too small", WithLength(good, static_cast<uint32_t>(n - 1)), Loads::Backup},
      {"CRC fits, payload is cut JSON", ImageOf(PayloadWithStartTimes(3).substr(0, 60)), Loads::Backup},
      {"CRC fits, payload is an array", ImageOf("[1,2]"), Loads::Backup},
      {"CRC fits, payload is empty", ImageOf(""), Loads::Backup},
  };
  // Tries each shorter length from 0 to one byte below the whole image, so a cut inside the tag,
  // the CRC, the length or the payload is covered.
  for (size_t cut = 0; cut < good.size(); ++cut)
    cases.push_back({"cut to " + std::to_string(cut) + " bytes", good.substr(0, cut), Loads::Backup});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs_.SetString(kBackupKey, XPlayerPrefsSaveModel::EncodeBase64(backup));
    WriteFile(c.file);
    const auto model = LoadedModel();
    const int expected = c.loads == Loads::File ? 3 : c.loads == Loads::Backup ? 7 : -1;
    EXPECT_EQ(model.GetInt("APPSTART_TIMES", -1), expected);
    // IsLoaded reports that the file was unusable: it is false after a good load and true after a
    // fallback.
    EXPECT_EQ(model.IsLoaded(), c.loads != Loads::File);
    EXPECT_TRUE(model.IsChanged());
  }
}

// The file is unusable in all these cases, so the outcome depends on the backup alone. Line breaks
// inside the Base64 text are accepted, but a missing padding is not. Decoded bytes must pass the
// same tag, length, CRC and content checks as a file.
TEST_F(XPlayerPrefsRecoveryTest, DamagedBackupsGiveAnEmptyStore) {
  const std::string image = ImageOf(PayloadWithStartTimes(7));
  const auto b64 = [](std::string_view bytes) { return XPlayerPrefsSaveModel::EncodeBase64(bytes); };
  struct Case {
    std::string name;
    std::optional<std::string> backup;  // none: the preference is absent
    Loads loads;
  };
  const std::vector<Case> cases = {
      {"valid", b64(image), Loads::Backup},
      {"valid, with line breaks", b64(image).insert(20, "\r\n"), Loads::Backup},
      {"absent", std::nullopt, Loads::Empty},
      {"empty text", "", Loads::Empty},
      {"not Base64", "@@@@", Loads::Empty},
      {"Base64 without padding", b64(image.substr(0, 20)).substr(0, 26), Loads::Empty},
      {"Base64 of a cut image", b64(image.substr(0, image.size() - 1)), Loads::Empty},
      {"Base64 of 15 bytes", b64(image.substr(0, 15)), Loads::Empty},
      {"Base64 of a flipped payload", b64(FlipByte(image, 40)), Loads::Empty},
      {"Base64 of a wrong tag", b64(FlipByte(image, 2)), Loads::Empty},
      {"Base64 of a non-model payload", b64(ImageOf("\"text\"")), Loads::Empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the backup of the case before, or the absent case would find it.
    prefs_.DeleteAll();
    if (c.backup) prefs_.SetString(kBackupKey, *c.backup);
    WriteFile("SAVEDATA");  // too short: the backup is consulted
    const auto model = LoadedModel();
    EXPECT_EQ(model.GetInt("APPSTART_TIMES", -1), c.loads == Loads::Backup ? 7 : -1);
    EXPECT_EQ(model.LastLoad().source,
              c.loads == Loads::Backup ? XPlayerPrefsLoadSource::Backup : XPlayerPrefsLoadSource::Empty);
    EXPECT_TRUE(model.IsLoaded());  // the file was unusable, whatever the backup held
  }
}

// No file means a new store, even with a good backup at hand, and gives no warning. This differs
// from an empty file, which counts as damaged and does lead to the backup.
TEST_F(XPlayerPrefsRecoveryTest, MissingFileStartsEmptyWithoutConsultingTheBackup) {
  prefs_.SetString(kBackupKey, XPlayerPrefsSaveModel::EncodeBase64(ImageOf(PayloadWithStartTimes(7))));
  const auto model = LoadedModel();
  EXPECT_EQ(model.LastLoad().source, XPlayerPrefsLoadSource::NoFile);
  EXPECT_FALSE(model.HasKey("APPSTART_TIMES"));
  EXPECT_FALSE(model.IsLoaded());
  EXPECT_FALSE(log_->Contains(engine::LogLevel::Warning, "[XPlayerPrefs]"));
}

TEST_F(XPlayerPrefsRecoveryTest, AfterARecoveryTheNextSaveMarksItAndRewritesBothCopies) {
  prefs_.SetString(kBackupKey, XPlayerPrefsSaveModel::EncodeBase64(ImageOf(PayloadWithStartTimes(7))));
  // Byte 30 lies in the payload, 14 bytes behind the header, so the tag and length still fit and
  // the CRC is what fails.
  const std::string damaged = FlipByte(ImageOf(PayloadWithStartTimes(3)), 30);
  WriteFile(damaged);
  EXPECT_EQ(XPlayerPrefs::GetInt("APPSTART_TIMES"), 7);
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, "is damaged (CRC mismatch)"));
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  // The damaged bytes are put aside under another name before the save replaces the file, so they
  // can still be examined.
  EXPECT_EQ(engine::ReadWholeFile(dir_ / (std::string(kFile) + ".damaged")), damaged) << "kept before the overwrite";
  const std::string file = ReadFile();
  // The first save after a recovery records it in the payload. The flag is never read back, so it
  // has no effect on later loads.
  EXPECT_NE(file.find(R"("IsLoaded":true})"), std::string::npos);
  EXPECT_EQ(BackupImage(), file);
  EXPECT_EQ(LoadedModel().LastLoad().source, XPlayerPrefsLoadSource::File);
}

TEST_F(XPlayerPrefsRecoveryTest, CrashBetweenBackupAndFileWriteLeavesTheEarlierFileWhole) {
  XPlayerPrefs::SetInt("APPSTART_TIMES", 3);
  ASSERT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  const std::string before = ReadFile();

  XPlayerPrefs::SetInt("APPSTART_TIMES", 4);
  // The image is 174 bytes long, so 40 bytes stop the write inside the payload. The backup goes to
  // preferences in memory here and is not touched by the fault.
  engine::SetDurableWriteFaultAfterBytes(40);  // the file write dies part-way
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Failed);
  engine::SetDurableWriteFaultAfterBytes(std::nullopt);
  EXPECT_EQ(log_->Count(kSaved), 1u);  // a failed save is not reported as saved
  // A process killed there would also leave its half-written temporary behind.
  {
    std::ofstream tmp(engine::TemporaryPathFor(FilePath()), std::ios::binary);
    tmp << "SAVEDATA\x01\x02";
  }

  // Backup first: it already holds the new store; the file is still the earlier one, untorn.
  EXPECT_EQ(BackupImage(), ImageOf(PayloadWithStartTimes(4)));
  EXPECT_EQ(ReadFile(), before);
  const auto restarted = LoadedModel();
  EXPECT_EQ(restarted.LastLoad().source, XPlayerPrefsLoadSource::File);
  // The backup holds the newer value 4, but it is consulted only when the file is unusable. A
  // whole file wins, even if it is older.
  EXPECT_EQ(restarted.GetInt("APPSTART_TIMES", -1), 3);

  // The failed save left the store dirty, so saving again, without a change, completes the job.
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  EXPECT_EQ(ReadFile(), ImageOf(PayloadWithStartTimes(4)));
  EXPECT_EQ(LoadedModel().GetInt("APPSTART_TIMES", -1), 4);
}

TEST_F(XPlayerPrefsRecoveryTest, FileCutShortAfterTheBackupWasWrittenRestoresTheNewStore) {
  XPlayerPrefs::SetInt("APPSTART_TIMES", 3);
  XPlayerPrefs::Save();
  XPlayerPrefs::SetInt("APPSTART_TIMES", 4);
  XPlayerPrefs::Save();
  // 50 bytes keep the full header and lose most of the payload, so the length no longer fits. Here
  // the fallback returns the newest value, because the backup was written in the same save.
  WriteFile(ReadFile().substr(0, 50));  // as an in-place write stopped by a crash would leave it
  const auto restarted = LoadedModel();
  EXPECT_EQ(restarted.LastLoad().source, XPlayerPrefsLoadSource::Backup);
  EXPECT_EQ(restarted.GetInt("APPSTART_TIMES", -1), 4);
}

TEST_F(XPlayerPrefsRecoveryTest, UnwritableDirectoryFailsWithoutBlockingLaterSaves) {
  const fs::path blocked = dir_ / "blocked";
  {
    std::ofstream file(blocked);  // a file where the directory should be
  }
  XPlayerPrefs::Configure({blocked, &prefs_, {}});
  XPlayerPrefs::SetInt("a", 1);
  // A failed save must release its guard and keep the model marked as changed. That lets the
  // second Save below succeed without another Set call.
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Failed);
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "could not write"));
  EXPECT_EQ(log_->Count(kSaved), 0u);
  // Once the obstacle is gone, the save creates the missing directory itself.
  fs::remove(blocked);
  EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  EXPECT_TRUE(fs::exists(blocked / kFile));
}

// The store as the host wires it: the backup goes to file preferences beside the store.
TEST_F(XPlayerPrefsRecoveryTest, WithFilePreferencesASaveWritesTheBackupBesideThemAndNotTheirFile) {
  // The first save writes the preferences file to list the backup there. Later saves change just
  // the backup's own file, so frequent saving does not rewrite the other preferences.
  const fs::path prefsFile = dir_ / "preferences.json";
  {
    engine::FilePreferences prefs(prefsFile);
    prefs.SetString("player-uuid", "3f2c9a4e");
    XPlayerPrefs::Configure({dir_, &prefs, {}});
    XPlayerPrefs::SetInt("APPSTART_TIMES", 1);
    ASSERT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
    const auto listed = engine::ReadWholeFile(prefsFile);
    ASSERT_TRUE(listed);
    fs::remove(prefsFile);  // a rewrite would bring it back
    for (int times = 2; times <= 3; ++times) {
      XPlayerPrefs::SetInt("APPSTART_TIMES", times);
      ASSERT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
    }
    EXPECT_FALSE(fs::exists(prefsFile));
    // Puts the listing back as it was after the first save. It must still lead the restarted
    // preferences to the newest backup, the one holding 3.
    std::ofstream(prefsFile, std::ios::binary) << *listed;
    // The preferences object ends with this block, so the store must drop its pointer first.
    XPlayerPrefs::Reset();
  }
  // Damages the payload to force the load onto the backup.
  WriteFile(FlipByte(ReadFile(), 30));
  engine::FilePreferences restarted(prefsFile);
  EXPECT_EQ(restarted.GetString("player-uuid"), "3f2c9a4e");
  XPlayerPrefsSaveModel model(restarted);
  model.LoadFromData(dir_, kFile);
  EXPECT_EQ(model.LastLoad().source, XPlayerPrefsLoadSource::Backup);
  EXPECT_EQ(model.GetInt("APPSTART_TIMES", -1), 3);
}

// No moment has a new file in place without its copy: the backup is flushed before the file is
// replaced.
TEST_F(XPlayerPrefsRecoveryTest, TheBackupIsOnTheDiskBeforeTheFileIsReplaced) {
  // Records renames and completed writes in the order they happen and passes each rename on, so
  // the real files are still produced.
  struct Order : engine::DurableFileSystem {
    std::vector<std::string> events;
    int Rename(const fs::path& from, const fs::path& to) override {
      events.push_back("rename " + to.filename().string());
      return DurableFileSystem::Rename(from, to);
    }
    void Written(const fs::path& target) override { events.push_back("flushed " + target.filename().string()); }
  } order;
  engine::FilePreferences prefs(dir_ / "preferences.json");
  XPlayerPrefs::Configure({dir_, &prefs, {}});
  engine::SetDurableFileSystem(&order);
  for (int times = 1; times <= 2; ++times) {
    XPlayerPrefs::SetInt("APPSTART_TIMES", times);
    EXPECT_EQ(XPlayerPrefs::Save(), XPlayerPrefsSaveResult::Written);
  }
  // Detached before the local recorder goes out of scope and before the test damages the file, so
  // the list holds the two saves alone.
  engine::SetDurableFileSystem(nullptr);
  const auto slot = [&](int n) { return prefs.OwnFilePath(kBackupKey, n).filename().string(); };
  // In both saves the backup's flush comes before the rename of the store file. The second save
  // uses the other slot, so the copy from the first stays whole while the new one is written.
  EXPECT_EQ(order.events, (std::vector<std::string>{
                              "flushed " + slot(0), "rename preferences.json", "flushed preferences.json",
                              "rename xplayerprefs.sav", "flushed xplayerprefs.sav",  // the first save lists the copy
                              "flushed " + slot(1), "rename xplayerprefs.sav", "flushed xplayerprefs.sav"}));
  // prefs is a local object and dies before TearDown, so the store is reset here.
  XPlayerPrefs::Reset();
  WriteFile(FlipByte(ReadFile(), 30));
  engine::FilePreferences restarted(dir_ / "preferences.json");
  XPlayerPrefsSaveModel model(restarted);
  model.LoadFromData(dir_, kFile);
  EXPECT_EQ(model.LastLoad().source, XPlayerPrefsLoadSource::Backup);
  EXPECT_EQ(model.GetInt("APPSTART_TIMES", -1), 2);
}

// ---- Base64 ----

TEST(XPlayerPrefsBase64, RoundTripsAndRejectsMalformedText) {
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                  std::string("foob"), std::string("\x00\xff\x80\x7f", 4)})
    EXPECT_EQ(XPlayerPrefsSaveModel::DecodeBase64(XPlayerPrefsSaveModel::EncodeBase64(bytes)), bytes);
  // Every length around the encoder's six-byte steps, and every symbol of the alphabet in place.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Taking the start from the size as well varies the bytes along with the length. The lengths 0
  // to 20 cover the three padding forms several times over.
  for (size_t size = 0; size <= 20; ++size)
    EXPECT_EQ(XPlayerPrefsSaveModel::DecodeBase64(XPlayerPrefsSaveModel::EncodeBase64(all.substr(size, size))),
              all.substr(size, size));
  EXPECT_EQ(XPlayerPrefsSaveModel::DecodeBase64(XPlayerPrefsSaveModel::EncodeBase64(all)), all);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The 64 symbols decode to 48 bytes and must encode back to the same text, which checks the
  // place of each symbol in both directions.
  EXPECT_EQ(XPlayerPrefsSaveModel::EncodeBase64(XPlayerPrefsSaveModel::DecodeBase64(alphabet).value()), alphabet);
  EXPECT_EQ(XPlayerPrefsSaveModel::EncodeBase64("Many hands make light work."), "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu");
  EXPECT_EQ(XPlayerPrefsSaveModel::EncodeBase64("foob"), "Zm9vYg==");
  // These two bytes split into the six-bit groups 62, 63 and 60, which reach the two symbols that
  // are neither letters nor digits.
  EXPECT_EQ(XPlayerPrefsSaveModel::EncodeBase64("\xfb\xff"), "+/8=");
  // The placeholder is well-formed Base64, but its six bytes are fewer than the 16 of a header, so
  // it cannot pass for a stored image.
  EXPECT_EQ(XPlayerPrefsSaveModel::DecodeBase64(XPlayerPrefsSaveModel::NO_BACKUP), "%7B%7D");
  // The malformed texts cover a length that is no multiple of four, too much padding, a symbol
  // outside the alphabet, and data that goes on after padding.
  for (const char* bad : {"Zm9", "Zm9vY===", "Zm=v", "Z===", "Zm9v*g==", "Zg==Zg==", "Zm9vYg=A"})
    EXPECT_EQ(XPlayerPrefsSaveModel::DecodeBase64(bad), std::nullopt) << bad;
}

// ---- the application listener ----

using XPlayerPrefsAppListenerTest = XPlayerPrefsFixture;

TEST_F(XPlayerPrefsAppListenerTest, SavesWhenGoingToTheBackgroundAndOnQuit) {
  testing_support::TestWorld world;
  XPlayerPrefsAppListener* listener = XPlayerPrefsAppListener::Instance();
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener->Owner().Name(), "[Singleton]XPlayerPrefsAppListener");
  world.RunFrames(1);  // its start call loads the store
  auto& engine = world.Engine();
  // Sets a new value before each notification, so there is something to save, and returns how many
  // saves that notification alone has logged.
  const auto saveAfterChange = [&](int value, auto notify) {
    XPlayerPrefs::SetInt("n", value);
    const size_t before = log_->Count(kSaved);
    notify();
    return log_->Count(kSaved) - before;
  };
  EXPECT_EQ(saveAfterChange(1, [&] { engine.SendFocus(false); }), 0u);  // not paused
  EXPECT_EQ(saveAfterChange(2, [&] { engine.SendPause(false); }), 0u);
  EXPECT_EQ(saveAfterChange(3, [&] { engine.SendPause(true); }), 1u);
  // Losing focus saves only while the application is paused. The same call did nothing above,
  // before the pause was sent.
  EXPECT_EQ(saveAfterChange(4, [&] { engine.SendFocus(false); }), 1u);  // while paused
  EXPECT_EQ(saveAfterChange(5, [&] { engine.SendFocus(true); }), 0u);
  EXPECT_EQ(saveAfterChange(6, [&] { engine.Quit(); }), 1u);
  // Quitting saves but leaves both flags as the last notifications set them: paused by
  // SendPause(true), focused by SendFocus(true).
  EXPECT_TRUE(listener->IsPause());
  EXPECT_TRUE(listener->IsFocus());
  EXPECT_EQ(LoadedModel().GetInt("n", 0), 6);
}

// ---- reader/writer lock helpers ----

TEST(ReadWriteLockSlimExtendTest, EachModeIsHeldForTheActionOnlyAlsoWhenItThrows) {
  ReaderWriterLockSlim lock;
  // The action's result is handed through. The inner reader has left by then and the helper's own
  // hold still counts, so 41 + 1 gives 42.
  EXPECT_EQ(ReadWriteLockSlimExtend::PerformUsingReadLock(lock, [&] {
              EXPECT_FALSE(lock.TryEnterWriteLock());
              EXPECT_TRUE(lock.TryEnterReadLock());  // readers share
              lock.ExitReadLock();
              return 41 + lock.CurrentReadCount();
            }),
            42);
  ReadWriteLockSlimExtend::PerformUsingWriteLock(lock, [&] {
    EXPECT_TRUE(lock.IsWriteLockHeld());
    EXPECT_FALSE(lock.TryEnterReadLock());
  });
  ReadWriteLockSlimExtend::PerformUsingUpgradeableReadLock(lock, [&] {
    EXPECT_TRUE(lock.TryEnterReadLock());  // readers share with the upgradeable mode
    lock.ExitReadLock();
    // A writer may enter inside the upgradeable mode, once the extra reader above has left.
    ReadWriteLockSlimExtend::PerformUsingWriteLock(lock, [&] { EXPECT_TRUE(lock.IsWriteLockHeld()); });
  });
  // An exception must reach the caller and still release the lock. The checks below would
  // otherwise find a mode held, and the write lock could not be entered.
  EXPECT_THROW(ReadWriteLockSlimExtend::PerformUsingWriteLock(lock, [] { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_THROW(ReadWriteLockSlimExtend::PerformUsingReadLock(lock, []() -> int { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_FALSE(lock.IsWriteLockHeld());
  EXPECT_FALSE(lock.IsUpgradeableReadLockHeld());
  EXPECT_EQ(lock.CurrentReadCount(), 0);
  EXPECT_TRUE(lock.TryEnterWriteLock());
  lock.ExitWriteLock();
  // Leaving a mode that is not held is reported as a logic error and does not drive the count
  // below zero.
  EXPECT_THROW(lock.ExitReadLock(), std::logic_error);
}

TEST(ReadWriteLockSlimExtendTest, WritersExcludeEveryoneAcrossThreads) {
  ReaderWriterLockSlim lock;
  // Both are plain integers without any protection but the lock, so a gap in its exclusion can
  // show up as a difference or a lost increment.
  int a = 0, b = 0;  // a writer keeps them equal; a reader must never see them differ
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (t % 2 == 0) {
          ReadWriteLockSlimExtend::PerformUsingWriteLock(lock, [&] {
            ++a;
            ++b;
          });
        } else if (i % 2 == 0) {
          ReadWriteLockSlimExtend::PerformUsingReadLock(lock, [&] { torn += a != b; });
        } else {
          ReadWriteLockSlimExtend::PerformUsingUpgradeableReadLock(lock, [&] {
            torn += a != b;
            // Upgrades from within the upgradeable read, so the comparison and the increments form
            // one step that no other writer can enter.
            ReadWriteLockSlimExtend::PerformUsingWriteLock(lock, [&] {
              ++a;
              ++b;
            });
          });
        }
      }
    });
  }
  // All threads must have ended before a and b are read without the lock.
  for (auto& t : threads) t.join();
  EXPECT_EQ(torn.load(), 0);
  // Threads 0 and 2 write in each of 2000 rounds. Threads 1 and 3 write in the odd rounds, 1000
  // each. That makes 6000 increments, and a smaller total would mean that two writers overlapped.
  EXPECT_EQ(a, 2 * 2000 + 2 * 1000);
  EXPECT_EQ(b, a);
}

}  // namespace
