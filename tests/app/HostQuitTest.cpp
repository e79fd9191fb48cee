// What the host writes when the game quits.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/Host.h"
#include "engine/DurableWrite.h"
#include "engine/Preferences.h"
#include "framework/XPlayerPrefs.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

TEST(HostQuit, WritesThePreferencesFileTheStoreAndItsBackupOnceEach) {
  // Declared first, so the data directory outlives both hosts, the one that quits and the one that
  // starts again over the same options.
  testing_support::TestWorld scratch;  // a fresh temporary data directory
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = scratch.DataDir() / "host";
  options.time = app::TimeSource::Virtual;
  std::map<std::string, int> writes;
  {
    app::Host host(options);
    host.Start();
    for (int i = 0; i < 30; ++i) host.Step();
    // Changes no save has written yet, in the preferences and in the store.
    host.Preferences().SetString("QuillParam.test", "pending");
    com::lumora::stagehand::XPlayerPrefs::SetInt("HostQuitTest", 99);
    struct CountingFileSystem : engine::DurableFileSystem {
      std::map<std::string, int>* writes;
      void Written(const fs::path& target) override { ++(*writes)[target.filename().string()]; }
    } counting;
    counting.writes = &writes;
    // Installed after the last frame and just before Shutdown, so writes made while the game ran
    // are not counted, only those of the quit.
    engine::SetDurableFileSystem(&counting);
    host.Shutdown();
    // The engine was given the address of a local, so it is taken back before that local goes out
    // of scope at the closing brace.
    engine::SetDurableFileSystem(nullptr);
  }
  int backups = 0;
  // The backup's file name is matched by its beginning, and the counts of the matching names are
  // added up.
  for (const auto& [name, count] : writes)
    if (name.starts_with("preferences.json.xplayerprefs.sav_bkdata")) backups += count;
  EXPECT_EQ(writes["preferences.json"], 1);
  EXPECT_EQ(writes["xplayerprefs.sav"], 1);
  EXPECT_EQ(backups, 1);

  // Both survive the quit.
  app::Host again(options);
  again.Start();
  EXPECT_EQ(again.Preferences().GetString("QuillParam.test"), "pending");
  EXPECT_EQ(com::lumora::stagehand::XPlayerPrefs::GetInt("HostQuitTest"), 99);
}

}  // namespace
