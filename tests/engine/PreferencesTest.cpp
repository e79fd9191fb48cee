/*
 * Drives an in-memory and a file-backed key-value store through the same typed checks, then tests
 * how the file-backed one behaves on disk. Each file test works in its own temporary folder and
 * usually proves a save by building a second store on the same path, since a new store knows only
 * what was written. A log sink attached in SetUp records what loading and saving report. The later
 * tests cover long texts, which are kept in two alternating slot files beside the JSON. Write
 * faults are switched on just before a save and off straight after it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>

#include "engine/DurableWrite.h"
#include "engine/FilePreferences.h"
#include "engine/Log.h"
#include "engine/MemoryPreferences.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Owns one folder for the length of a test: the constructor creates it and the destructor removes
// it with whatever the test left inside.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
    // real path can be read from it only after the call succeeded.
    std::string pattern = (fs::temp_directory_path() / "sn-prefs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload reports failure without a filesystem exception, which would end the
    // process if it left a destructor. A folder that cannot be removed is ignored.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Replaces the file with exactly these bytes. Binary mode prevents newline translation, and the
// stream closes on return, so a store built next sees the whole content.
void WriteRaw(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The typed behaviour both preference stores share.
void CheckTypedValues(IPreferences& prefs) {
  // The store passed in must not hold "n" yet, or these checks for defaults on a missing key fail.
  EXPECT_FALSE(prefs.HasKey("n"));
  EXPECT_EQ(prefs.GetInt("n", 7), 7);
  EXPECT_EQ(prefs.GetString("n", "none"), "none");

  prefs.SetInt("n", 3);
  prefs.SetFloat("f", 2.5f);
  prefs.SetString("s", "星辰");
  EXPECT_TRUE(prefs.HasKey("n"));
  EXPECT_EQ(prefs.GetInt("n"), 3);
  EXPECT_EQ(prefs.GetFloat("f"), 2.5f);
  EXPECT_EQ(prefs.GetString("s"), "星辰");

  // Reading with the wrong type gives the default, never a conversion.
  EXPECT_EQ(prefs.GetFloat("n", -1.0f), -1.0f);
  EXPECT_EQ(prefs.GetString("n", "d"), "d");
  EXPECT_EQ(prefs.GetInt("f", -1), -1);
  EXPECT_EQ(prefs.GetInt("s", -1), -1);

  // Setting a key with another type replaces its type.
  prefs.SetString("n", "text");
  EXPECT_EQ(prefs.GetInt("n", -1), -1);
  EXPECT_EQ(prefs.GetString("n"), "text");

  prefs.DeleteKey("n");
  EXPECT_FALSE(prefs.HasKey("n"));
  // Deleting a key that was never set is allowed and does nothing.
  prefs.DeleteKey("never-there");
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("f"));
  EXPECT_FALSE(prefs.HasKey("s"));
}

TEST(MemoryPreferencesTest, TypedValuesAndSaveCount) {
  MemoryPreferences prefs;
  CheckTypedValues(prefs);
  EXPECT_EQ(prefs.SaveCount(), 0);
  prefs.Save();
  prefs.Save();
  EXPECT_EQ(prefs.SaveCount(), 2);
}

class FilePreferencesTest : public ::testing::Test {
 protected:
  // The sink is attached before the test body builds a store, so messages from loading are
  // captured too.
  void SetUp() override { sink_ = Log::AddSink(log_); }
  fs::path File() const { return dir_.Path() / "preferences.json"; }

  // Members are destroyed in reverse order: the sink handle goes first, and the folder is removed
  // last.
  TempDir dir_;
  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
  LogSinkHandle sink_;
};

TEST_F(FilePreferencesTest, TypedValuesInMemory) {
  FilePreferences prefs(File());
  CheckTypedValues(prefs);
}

TEST_F(FilePreferencesTest, MissingFileStartsEmptyQuietlyAndSaveCreatesIt) {
  // The "data" folder does not exist either, so Save has to create the parent folder as well as
  // the file. Building the store and reading from it must create nothing.
  const fs::path nested = dir_.Path() / "data" / "preferences.json";
  FilePreferences prefs(nested);
  EXPECT_FALSE(prefs.HasKey("PlayerPrefs.IsReviewedKey"));
  EXPECT_TRUE(log_->Lines().empty());
  EXPECT_FALSE(fs::exists(nested));
  prefs.SetInt("PlayerPrefs.IsReviewedKey", 1);
  prefs.Save();
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_EQ(FilePreferences(nested).GetInt("PlayerPrefs.IsReviewedKey"), 1);
}

TEST_F(FilePreferencesTest, RoundTripKeepsEveryValueAndItsType) {
  // The smallest positive float turns into 0 if the file keeps too few digits or the reader rounds
  // it away.
  const float tiny = std::numeric_limits<float>::denorm_min();
  {
    FilePreferences prefs(File());
    prefs.SetInt("zero", 0);
    prefs.SetInt("min", std::numeric_limits<int>::min());
    prefs.SetInt("max", std::numeric_limits<int>::max());
    prefs.SetFloat("tenth", 0.1f);
    prefs.SetFloat("whole", 3.0f);
    prefs.SetFloat("negative", -1234.5678f);
    prefs.SetFloat("tiny", tiny);
    // JSON has no literal for NaN or the infinities, so these three values need a form of their
    // own in the file.
    prefs.SetFloat("nan", std::nanf(""));
    prefs.SetFloat("inf", std::numeric_limits<float>::infinity());
    prefs.SetFloat("-inf", -std::numeric_limits<float>::infinity());
    prefs.SetString("empty", "");
    prefs.SetString("player-uuid", "3f2c9a4e-1b7d-4c1e-9a55-0c2b7e9d1a00");
    prefs.SetString("QuillParam.见面", "2026/01/01 00:00:00");
    prefs.SetString("tricky", "quote \" backslash \\ newline \n tab \t nul-free");
    prefs.SetString("deleted", "x");
    // Set and deleted before the save, so the key must not reach the file at all.
    prefs.DeleteKey("deleted");
    prefs.Save();
  }
  FilePreferences back(File());
  // The default differs from the stored value, so a lost key would show as -1 and not pass as 0.
  EXPECT_EQ(back.GetInt("zero", -1), 0);
  EXPECT_EQ(back.GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(back.GetInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(back.GetFloat("tenth"), 0.1f);
  EXPECT_EQ(back.GetFloat("whole"), 3.0f);
  EXPECT_EQ(back.GetInt("whole", -1), -1);  // a float that looks whole stays a float
  EXPECT_EQ(back.GetFloat("negative"), -1234.5678f);
  EXPECT_EQ(back.GetFloat("tiny"), tiny);
  // NaN is unequal to itself, so an equality check could not succeed here.
  EXPECT_TRUE(std::isnan(back.GetFloat("nan")));
  EXPECT_EQ(back.GetFloat("inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(back.GetFloat("-inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(back.HasKey("empty"));
  EXPECT_EQ(back.GetString("empty", "d"), "");
  EXPECT_EQ(back.GetString("player-uuid"), "3f2c9a4e-1b7d-4c1e-9a55-0c2b7e9d1a00");
  EXPECT_EQ(back.GetString("QuillParam.见面"), "2026/01/01 00:00:00");
  EXPECT_EQ(back.GetString("tricky"), "quote \" backslash \\ newline \n tab \t nul-free");
  EXPECT_FALSE(back.HasKey("deleted"));
  // "zero" was saved as an int, and asking for a float still gives the default after the reload:
  // the type survives, not just the number.
  EXPECT_EQ(back.GetFloat("zero", -1.0f), -1.0f);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(FilePreferencesTest, DamagedFileLogsOnceStartsEmptyAndIsKeptUntilSave) {
  // An object cut off in the middle, an empty file, two valid JSON documents whose top level is
  // not an object, and bytes that are not UTF-8. All five count as damage.
  const std::string cases[] = {"{\"int\": {\"a\": 1", "", "[1, 2, 3]", "\"just text\"", "\xff\xfe garbage"};
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged);
    log_->Clear();
    WriteRaw(File(), damaged);
    FilePreferences prefs(File());
    EXPECT_FALSE(prefs.HasKey("a"));
    ASSERT_EQ(log_->Lines().size(), 1u);
    EXPECT_EQ(log_->Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log_->Lines()[0].text.starts_with("[Preferences]"));
    EXPECT_NE(log_->Lines()[0].text.find(File().string()), std::string::npos);
    // Loading alone must not change the damaged file. It is replaced only by the save below.
    EXPECT_EQ(ReadWholeFile(File()), damaged);

    prefs.SetInt("a", 5);
    prefs.Save();
    EXPECT_EQ(FilePreferences(File()).GetInt("a"), 5);
    const fs::path copy = File().string() + ".damaged";
    EXPECT_EQ(ReadWholeFile(copy), damaged) << "the save did not lose the damaged file";
    EXPECT_NE(log_->Lines()[0].text.find("kept as preferences.json.damaged"), std::string::npos) << log_->Lines()[0].text;
    // Without this the next round could find the copy of this one, and the check would no longer
    // show that each damaged file gets its own.
    fs::remove(copy);
  }
}

TEST_F(FilePreferencesTest, UnreadableFileLogsAndStartsEmpty) {
  // Opening a path that is a directory exercises the read failure, as opposed to the missing file,
  // which is silent. Two lines result: the store's tagged error and an untagged warning with the
  // reason.
  fs::create_directories(File());  // a directory where the file should be
  FilePreferences prefs(File());
  EXPECT_FALSE(prefs.HasKey("a"));
  ASSERT_EQ(log_->Count("[Preferences]"), 1u);
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "[Preferences]cannot read " + File().string()));
  EXPECT_TRUE(log_->Contains(LogLevel::Warning, "not a regular file"));
}

TEST_F(FilePreferencesTest, UnreadableEntriesAreSkippedAndTheRestKept) {
  // Seven entries cannot be used: b is text, c is above the int maximum of 2147483647, d has a
  // fraction, g is text, h is null, n is a number among strings, and x sits in an unknown section.
  // The whole number f is accepted as a float.
  WriteRaw(File(), R"({"int": {"a": 1, "b": "x", "c": 5000000000, "d": 1.5},
                      "float": {"f": 2, "g": "soon", "h": null},
                      "string": {"s": "t", "n": 4},
                      "future": {"x": 1}})");
  FilePreferences prefs(File());
  EXPECT_EQ(prefs.GetInt("a"), 1);
  EXPECT_EQ(prefs.GetFloat("f"), 2.0f);
  EXPECT_EQ(prefs.GetString("s"), "t");
  for (const char* key : {"b", "c", "d", "g", "h", "n", "x"}) EXPECT_FALSE(prefs.HasKey(key)) << key;
  // The seven skipped entries share one summary line instead of logging one each.
  EXPECT_EQ(log_->Count("[Preferences]"), 1u);
  EXPECT_TRUE(log_->Contains(LogLevel::Warning, "skipped 7 unreadable entries"));
  EXPECT_TRUE(fs::exists(File().string() + ".damaged")) << "the skipped entries are not lost";
}

TEST_F(FilePreferencesTest, TextThatIsNotUtf8IsSavedWithReplacementsInsteadOfFailing) {
  FilePreferences prefs(File());
  // The bytes FF and FE never occur in valid UTF-8. Each becomes the three-byte replacement
  // character EF BF BD, so the four bytes here come back as eight.
  prefs.SetString("name", "ok\xff\xfe");
  prefs.SetInt("kept", 9);
  prefs.Save();
  EXPECT_TRUE(log_->Contains(LogLevel::Warning, "a text in " + File().string() + " is not valid UTF-8"));
  FilePreferences back(File());
  EXPECT_EQ(back.GetString("name"), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(back.GetInt("kept"), 9);
}

TEST_F(FilePreferencesTest, FailedSaveKeepsThePreviousFile) {
  {
    FilePreferences prefs(File());
    prefs.SetInt("a", 1);
    prefs.Save();
  }
  FilePreferences prefs(File());
  prefs.SetInt("a", 2);
  // The write breaks off after 3 bytes, which must not damage the file already there. The setting
  // belongs to no store object, so it has to be cleared again or later saves would fail too.
  SetDurableWriteFaultAfterBytes(3);
  prefs.Save();
  SetDurableWriteFaultAfterBytes(std::nullopt);
  EXPECT_TRUE(log_->Contains(LogLevel::Error, File().string()));
  // A new store reads 1 from disk, although the first store was already set to 2.
  EXPECT_EQ(FilePreferences(File()).GetInt("a"), 1);
}

// Long texts (the save store's backup) live in files of their own beside the JSON file.
class LongTextTest : public FilePreferencesTest {
 protected:
  // With extra left at 0 the text has exactly kOwnFileBytes bytes. That length already gets a file
  // of its own, so the limit itself counts as long.
  static std::string Long(char fill, size_t extra = 0) {
    return std::string(FilePreferences::kOwnFileBytes + extra, fill);
  }
  // A missing file gives a marker string, so a comparison fails with readable output instead of an
  // exception.
  std::string Json() const { return ReadWholeFile(File()).value_or("<missing>"); }
};

TEST_F(LongTextTest, SavingOnlyALongTextLeavesTheJsonFileAlone) {
  FilePreferences prefs(File());
  prefs.SetInt("kept", 4);
  prefs.SetString("xplayerprefs.sav_bkdata", Long('a'));
  prefs.Save();
  EXPECT_EQ(Json().find("aaaa"), std::string::npos);
  EXPECT_TRUE(fs::exists(prefs.OwnFilePath("xplayerprefs.sav_bkdata", 0)));
  // The same content in another layout: a rewrite would put the library's layout back.
  std::string name = prefs.OwnFilePath("xplayerprefs.sav_bkdata", 0).filename().string();
  // The last two characters of the file name tell the slots apart. The JSON lists the name without
  // them, which is why it can stay unchanged while saves switch between slots.
  name.resize(name.size() - 2);  // without the slot
  const std::string compact = R"({"files":{"xplayerprefs.sav_bkdata":")" + name + R"("},"int":{"kept":4}})";
  // The open store does not know that the file was replaced, so a JSON rewrite by one of the next
  // three saves would show as a changed layout.
  WriteRaw(File(), compact);
  // The middle text is 10 bytes longer than its neighbours, so the saves cover both a growing and
  // a shrinking text.
  for (char fill : {'b', 'c', 'd'}) {
    prefs.SetString("xplayerprefs.sav_bkdata", Long(fill, fill == 'c' ? 10 : 0));
    prefs.Save();
    EXPECT_EQ(FilePreferences(File()).GetString("xplayerprefs.sav_bkdata"), Long(fill, fill == 'c' ? 10 : 0));
  }
  EXPECT_EQ(Json(), compact);
  // Neither does a save with nothing changed, nor one that sets a value to what it holds.
  fs::remove(File());
  // The value is already 4, so nothing is marked as changed. With the file removed, even a write
  // of identical content would be noticed.
  prefs.SetInt("kept", 4);
  prefs.Save();
  EXPECT_FALSE(fs::exists(File()));
  // A real change writes the JSON again from memory, including the list of long texts, so the last
  // one is still found afterwards.
  prefs.SetInt("kept", 5);
  prefs.Save();
  EXPECT_EQ(FilePreferences(File()).GetInt("kept"), 5);
  EXPECT_EQ(FilePreferences(File()).GetString("xplayerprefs.sav_bkdata"), Long('d'));
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(LongTextTest, ACopyCutShortFallsBackToThePreviousOne) {
  FilePreferences prefs(File());
  prefs.SetString("backup", Long('1', 50));
  prefs.Save();
  prefs.SetString("backup", Long('2'));  // shorter: the file is cut to the new length
  prefs.Save();
  ASSERT_EQ(FilePreferences(File()).GetString("backup"), Long('2'));
  // The first save filled slot 0 and the second slot 1, so slot 1 holds the newest text.
  const fs::path newest = prefs.OwnFilePath("backup", 1);
  const std::string whole = ReadWholeFile(newest).value();
  // Dropping the last 7 bytes imitates an interrupted write. The loader must notice that the copy
  // is incomplete and use slot 0, which still holds the older text with its 50 extra bytes,
  // without logging anything.
  WriteRaw(newest, whole.substr(0, whole.size() - 7));
  EXPECT_EQ(FilePreferences(File()).GetString("backup"), Long('1', 50));
  EXPECT_TRUE(log_->Lines().empty());

  // With both copies damaged the key is left out, with a warning; the rest loads.
  WriteRaw(prefs.OwnFilePath("backup", 0), "SNPF garbage");
  prefs.SetInt("other", 1);
  // The open store still has the text in memory, but it has not changed, so this save writes the
  // JSON only and both damaged copies stay in place for the next load.
  prefs.Save();
  FilePreferences back(File());
  EXPECT_FALSE(back.HasKey("backup"));
  EXPECT_EQ(back.GetInt("other"), 1);
  EXPECT_TRUE(log_->Contains(LogLevel::Warning, "the key is left out"));
  // Their bytes are kept aside before the next save removes them.
  EXPECT_EQ(ReadWholeFile(prefs.OwnFilePath("backup", 0).string() + ".damaged"), "SNPF garbage");
  EXPECT_EQ(ReadWholeFile(prefs.OwnFilePath("backup", 1).string() + ".damaged"), whole.substr(0, whole.size() - 7));
  // This store loaded without "backup", so its save removes the slot files as leftovers. The
  // copies kept aside must survive that.
  back.Save();
  EXPECT_FALSE(fs::exists(prefs.OwnFilePath("backup", 0)));
  EXPECT_TRUE(fs::exists(prefs.OwnFilePath("backup", 0).string() + ".damaged"));
}

TEST_F(LongTextTest, AFailedWriteKeepsThePreviousCopyAndIsTriedAgain) {
  FilePreferences prefs(File());
  prefs.SetString("backup", Long('1'));
  prefs.Save();
  prefs.SetString("backup", Long('2'));
  // The write fails after 10 bytes. It goes to the slot that does not hold the current text, so
  // the previous copy stays readable.
  SetDurableWriteFaultAfterBytes(10);
  prefs.Save();
  SetDurableWriteFaultAfterBytes(std::nullopt);
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "backup"));
  EXPECT_EQ(FilePreferences(File()).GetString("backup"), Long('1'));
  // Nothing is set in between: the failed save must have left the text marked as unsaved, or this
  // call would have nothing to write.
  prefs.Save();
  EXPECT_EQ(FilePreferences(File()).GetString("backup"), Long('2'));
}

TEST_F(LongTextTest, OlderFilesWithLongTextsInlineLoadAndMoveOutOnSave) {
  // The long text stands directly in the JSON. It must load from there, and the save after
  // changing n moves it to a file of its own.
  WriteRaw(File(), R"({"int": {"n": 2}, "string": {"backup": ")" + Long('x') + R"(", "short": "s"}})");
  {
    FilePreferences prefs(File());
    EXPECT_EQ(prefs.GetString("backup"), Long('x'));
    prefs.SetInt("n", 3);
    prefs.Save();
    EXPECT_EQ(Json().find("xxxx"), std::string::npos);
  }
  FilePreferences prefs(File());
  EXPECT_EQ(prefs.GetString("backup"), Long('x'));
  EXPECT_EQ(prefs.GetString("short"), "s");
  EXPECT_EQ(prefs.GetInt("n"), 3);

  // A text that becomes short, or goes, takes its files with it.
  const fs::path copy = prefs.OwnFilePath("backup", 0);
  ASSERT_TRUE(fs::exists(copy));
  // Below the limit the text returns to the JSON, and the save removes its slot file so that no
  // stale copy remains.
  prefs.SetString("backup", "short now");
  prefs.Save();
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(FilePreferences(File()).GetString("backup"), "short now");
  prefs.SetString("gone", Long('g'));
  prefs.Save();
  const fs::path gone = prefs.OwnFilePath("gone", 0);
  ASSERT_TRUE(fs::exists(gone));
  // The file disappears with the save that follows, not necessarily with the delete itself.
  prefs.DeleteKey("gone");
  prefs.Save();
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_FALSE(FilePreferences(File()).HasKey("gone"));
}

TEST_F(LongTextTest, AListedNameThatLeavesTheFolderIsNotFollowed) {
  // The first name climbs out of the folder, the second contains a separator and the third is not
  // a string. All three are refused and counted, and the rest of the file still loads.
  WriteRaw(File(), R"({"files": {"a": "../outside", "b": "sub/dir", "c": 5}, "int": {"n": 1}})");
  FilePreferences prefs(File());
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_FALSE(prefs.HasKey("b"));
  EXPECT_EQ(prefs.GetInt("n"), 1);
  EXPECT_TRUE(log_->Contains(LogLevel::Warning, "skipped 3 unreadable entries"));
}

}  // namespace
}  // namespace engine
