/*
 * Runs the preferences tool's commands as a user would and checks exit code, output and error
 * text. The store is kept twice, as a file in a temporary directory and as Base64 text in an
 * in-memory preference, and both outlast the single runs, so one command sees what the last one
 * left. Tests first write a good store with set, then damage one copy or both and see which one
 * the tool reports, loads or repairs from. Exit codes tell the outcomes apart: 0 for success, 2
 * for a bad command, 1 and 3 for results that depend on the command.
 */
#include "app/PrefsTool.h"
#include "engine/DurableWrite.h"
#include "engine/MemoryPreferences.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBackupKey = "xplayerprefs.sav_bkdata";

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

class PrefsToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X's, so the pattern has to be a string of our own
    // that can be changed.
    std::string pattern = (fs::temp_directory_path() / "sn-prefstool-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // With an error code, remove_all reports a failed cleanup there instead of throwing out of
    // TearDown.
    fs::remove_all(dir_, ec);
  }

  // Each run gets new streams, so its output holds nothing from earlier runs; state passes on
  // through dir_ and prefs_.
  ToolRun Tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = app::RunPrefsTool(args, dir_, prefs_, out, err);
    return {code, out.str(), err.str()};
  }
  fs::path File() const { return dir_ / "xplayerprefs.sav"; }
  // A file that cannot be read counts as empty text.
  std::string ReadFile() const { return engine::ReadWholeFile(File()).value_or(""); }
  void WriteFile(std::string_view bytes) const {
    std::ofstream(File(), std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Flips one bit in the payload, which starts after the 16-byte header: byte 20 is the r of
  // "strPool" and becomes an s. Tags and length stay right, so the CRC is what gives the damage
  // away. A store must have been written first, or there is no byte 20.
  std::string DamagedCopy() const {
    std::string bytes = ReadFile();
    bytes[20] = static_cast<char>(bytes[20] ^ 0x01);
    return bytes;
  }

  fs::path dir_;
  engine::MemoryPreferences prefs_;
};

TEST_F(PrefsToolTest, SetThenGetEveryType) {
  // The printed form can differ from what was typed: floats get at least one decimal, 0 as a bool
  // prints as false, and spaces around vector parts are dropped.
  const struct {
    const char* type;
    const char* value;
    const char* printed;
  } cases[] = {
      {"int", "-42", "-42"},
      {"float", "3", "3.0"},
      {"float", "0.1", "0.1"},
      {"float", "-Infinity", "-Infinity"},
      {"bool", "true", "true"},
      {"bool", "0", "false"},
      {"string", "体力 \"6\"\\n", "体力 \"6\"\\n"},
      {"string", "", ""},
      {"vector2", "1,2.5", "1.0,2.5"},
      {"vector3", "0.1, -2 ,3", "0.1,-2.0,3.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    const ToolRun set = Tool({"set", c.type, "Key", c.value});
    ASSERT_EQ(set.code, 0) << set.err;
    const ToolRun get = Tool({"get", c.type, "KEY"});  // keys ignore case
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, std::string(c.printed) + "\n");
  }
  // Each set went through the store, and the store saved its full content every time.
  const ToolRun all = Tool({"show"});
  // All cases used the same key, yet the int is still there after the later sets: each type has a
  // pool of its own. The key keeps the case it was set with, although KEY finds it too.
  EXPECT_NE(all.out.find(R"("intPool":{"Key":{"Key":"Key","Value":-42}})"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find(R"("vector2Pool":{"Key":{"Key":"Key","ValueX":1.0,"ValueY":2.5}})"), std::string::npos);
}

TEST_F(PrefsToolTest, MissingKeysPrintNothing) {
  ASSERT_EQ(Tool({"set", "int", "APPSTART_TIMES", "3"}).code, 0);
  // The first key does not exist at all; the other two exist, but as an int, and a get of another
  // type does not convert it.
  for (const auto& args : std::vector<std::vector<std::string>>{{"get", "int", "other"},
                                                                {"get", "string", "APPSTART_TIMES"},
                                                                {"get", "bool", "APPSTART_TIMES"}}) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, 1) << args[1] << " " << args[2];
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(PrefsToolTest, BadCommandsAndValuesChangeNothing) {
  ASSERT_EQ(Tool({"set", "int", "n", "1"}).code, 0);
  const std::string before = ReadFile();
  // Wrong commands and argument counts come first, then values that do not parse or fit:
  // 2147483648 is one more than a 32-bit int holds, and 1e50 is beyond the range of a float.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"shw"},
      {"show", "extra"},
      {"get", "int"},
      {"get", "integer", "n"},
      {"set", "int", "n"},
      {"set", "int", "n", "abc"},
      {"set", "int", "n", "2147483648"},
      {"set", "int", "n", "1.5"},
      {"set", "int", "n", ""},
      {"set", "float", "n", "1e50"},
      {"set", "float", "n", "1.5x"},
      {"set", "bool", "n", "yes"},
      {"set", "vector2", "n", "1"},
      {"set", "vector2", "n", "1,2,3"},
      {"set", "vector3", "n", "1,,3"},
  };
  for (const auto& args : cases) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, 2) << ::testing::PrintToString(args);
    // rfind from position 0 can match only at the very start, so this checks the prefix.
    EXPECT_EQ(run.err.rfind("prefs: ", 0), 0u) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
  }
  // Comparing the bytes shows that no refused command saved the store, not even with the same
  // values.
  EXPECT_EQ(ReadFile(), before);
  EXPECT_EQ(Tool({"get", "int", "n"}).out, "1\n");
}

TEST_F(PrefsToolTest, ShowPrintsBothHeadersAndThePayload) {
  ASSERT_EQ(Tool({"set", "int", "APPSTART_TIMES", "3"}).code, 0);
  // The exact text the store saves for one int, 158 bytes long; with the 16-byte header that makes
  // the 174 bytes shown as size.
  const std::string payload =
      R"({"strPool":{},"floatPool":{},"intPool":{"APPSTART_TIMES":{"Key":"APPSTART_TIMES","Value":3}},)"
      R"("boolPool":{},"vector2Pool":{},"vector3Pool":{},"IsLoaded":false})";
  // Room for 0x, eight hex digits and the closing null.
  char crc[11];
  std::snprintf(crc, sizeof crc, "0x%08lx", crc32(0L, reinterpret_cast<const Bytef*>(payload.data()),
                                                   static_cast<uInt>(payload.size())));
  // Used for the file and for the backup, since both hold the same bytes; stored and computed CRC
  // are equal in an intact copy.
  const std::string header = "  size: 174 bytes\n  tags: \"SAVE\" \"DATA\"\n  stored CRC: " + std::string(crc) +
                             "\n  computed CRC: " + crc + "\n  length: 158\n";
  const ToolRun run = Tool({"show"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "file: " + File().string() + "\n" + header + "  state: valid\n" +
                         "backup: preference \"xplayerprefs.sav_bkdata\"\n" + header +
                         "  state: valid, the same bytes as the file\n" + "loads from: file\n" + "payload: " + payload +
                         "\n");
}

TEST_F(PrefsToolTest, ShowNamesTheDamage) {
  ASSERT_EQ(Tool({"set", "int", "APPSTART_TIMES", "3"}).code, 0);
  // Only the file is damaged, so the backup still supplies the payload.
  WriteFile(DamagedCopy());
  const ToolRun damaged = Tool({"show"});
  EXPECT_NE(damaged.out.find("  state: damaged (CRC mismatch)\n"), std::string::npos) << damaged.out;
  EXPECT_NE(damaged.out.find("  state: valid, differs from the file\n"), std::string::npos);
  EXPECT_NE(damaged.out.find("loads from: backup\n"), std::string::npos);
  EXPECT_NE(damaged.out.find("\"Value\":3}"), std::string::npos);

  // Five bytes, too short for a header, so there are no tags or CRC to show. The backup fails
  // earlier still, as a space and an exclamation mark are not Base64.
  WriteFile("SAV\x01\xff");
  prefs_.SetString(kBackupKey, "not base64!");
  const ToolRun broken = Tool({"show"});
  EXPECT_NE(broken.out.find("  size: 5 bytes\n  state: damaged (shorter than its 16-byte header)\n"), std::string::npos)
      << broken.out;
  EXPECT_NE(broken.out.find("  state: damaged (not Base64)\n"), std::string::npos);
  EXPECT_NE(broken.out.find("loads from: nothing (neither copy is usable)\n"), std::string::npos);
  EXPECT_EQ(broken.out.find("payload:"), std::string::npos);
}

TEST_F(PrefsToolTest, CheckTellsWhichCopyWouldLoad) {
  const ToolRun missing = Tool({"check"});
  EXPECT_EQ(missing.code, 3) << "never the usage error's 2";
  EXPECT_EQ(missing.out, "file: missing; the store starts empty\n");

  ASSERT_EQ(Tool({"set", "int", "APPSTART_TIMES", "3"}).code, 0);
  EXPECT_EQ(Tool({"check"}).code, 0);

  WriteFile(DamagedCopy());
  const ToolRun fromBackup = Tool({"check"});
  EXPECT_EQ(fromBackup.code, 1);
  EXPECT_EQ(fromBackup.out, "file: damaged (CRC mismatch); backup: valid, the store loads the backup\n");
  // The get is answered from the backup and leaves the file as it is: the next check still finds
  // it damaged.
  EXPECT_EQ(Tool({"get", "int", "APPSTART_TIMES"}).out, "3\n");

  // Forty Base64 characters decode to 30 bytes, the header and 14 bytes of payload. The header
  // still promises 158, so the length is found wrong, not the CRC.
  prefs_.SetString(kBackupKey, prefs_.GetString(kBackupKey, "").substr(0, 40));
  const ToolRun neither = Tool({"check"});
  EXPECT_EQ(neither.code, 3);
  EXPECT_EQ(neither.out, "file: damaged (CRC mismatch); backup: unusable (payload length larger than the data); "
                         "the store starts empty\n");
}

TEST_F(PrefsToolTest, GetOfAMissingKeySaysSo) {
  ASSERT_EQ(Tool({"set", "int", "APPSTART_TIMES", "3"}).code, 0);
  const ToolRun missing = Tool({"get", "string", "APPSTART_TIMES"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "prefs: the store holds no string value \"APPSTART_TIMES\"\n");
}

TEST_F(PrefsToolTest, RepairRewritesTheDamagedCopyFromTheIntactOne) {
  EXPECT_EQ(Tool({"repair"}).code, 3) << "nothing to repair from";
  ASSERT_EQ(Tool({"set", "int", "APPSTART_TIMES", "3"}).code, 0);
  const std::string good = ReadFile();
  EXPECT_EQ(Tool({"repair"}).out, "nothing to repair: the file and its backup are valid and the same\n");

  WriteFile(DamagedCopy());
  const ToolRun fromBackup = Tool({"repair"});
  EXPECT_EQ(fromBackup.code, 0);
  EXPECT_EQ(fromBackup.out, "rewrote " + File().string() + " from its backup; the damaged file is kept as "
                                "xplayerprefs.sav.damaged\n");
  // The file comes back byte for byte, while the damaged one is kept under another name.
  EXPECT_EQ(ReadFile(), good);
  EXPECT_TRUE(fs::exists(dir_ / "xplayerprefs.sav.damaged"));
  EXPECT_EQ(Tool({"check"}).code, 0);

  // Now the other direction: the file is good and the backup is not. Damaging the file afterwards
  // makes the next repair depend on the backup just rewritten, which proves its content.
  prefs_.SetString(kBackupKey, "not base64!");
  const ToolRun backup = Tool({"repair"});
  EXPECT_EQ(backup.out, "rewrote the backup (preference \"xplayerprefs.sav_bkdata\") from the valid file\n");
  WriteFile(DamagedCopy());
  EXPECT_EQ(Tool({"repair"}).code, 0);
  EXPECT_EQ(ReadFile(), good) << "the rewritten backup was intact";

  // With neither copy usable, repair has no source and must say so instead of writing an empty
  // store.
  WriteFile("SAV");
  prefs_.SetString(kBackupKey, "not base64!");
  const ToolRun neither = Tool({"repair"});
  EXPECT_EQ(neither.code, 3);
  EXPECT_NE(neither.err.find("nothing repaired"), std::string::npos) << neither.err;
}

}  // namespace
