/*
 * Loads pictures and tracks their files through an AssetManager bound to a test world, using a
 * content folder that holds one small PNG. Loads are requested first and finish only when the
 * world runs frames, so each test asks, checks that nothing has happened yet, runs frames and then
 * reads the result. Handles are shared: asking for the same path again gives the same file with
 * its state. The remaining tests cover teardown in the middle of a load, paths that yield nothing,
 * and the background download.
 */
#include "story/AssetManager.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/Texture.h"
#include "support/TestWorld.h"

namespace story {
namespace {

class AssetManagerTest : public ::testing::Test {
 protected:
  // The PNG is written before the content root is set and before the manager meets the engine.
  // Width and height differ, so a mix-up of the two would show in the size checks.
  AssetManagerTest() {
    const auto dir = content / "Otome_2" / "Texture" / "Tips";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(engine::WritePng(engine::Texture(4, 2), dir / "a.png"));
    world.SetContentRoot(content);
    assets.SetEngine(&world.Engine());
  }
  // Runs before the members are destroyed, so the path is still valid here.
  ~AssetManagerTest() override { std::filesystem::remove_all(content); }

  testing_support::TestWorld world;
  // Initialised from the world's data folder, so it must stay declared after the world.
  std::filesystem::path content = world.DataDir() / "content";
  AssetManager assets;
};

TEST_F(AssetManagerTest, TexturesArriveInALaterFrame) {
  // The path names the picture without its extension, relative to the content root.
  auto op = assets.LoadTextureAsync("Otome_2/Texture/Tips/a");
  EXPECT_FALSE(op.IsDone()) << "never inside the call";
  world.RunFrames(2);
  ASSERT_TRUE(op.IsDone());
  ASSERT_NE(op.Result(), nullptr);
  EXPECT_EQ(op.Result()->Width(), 4);
  EXPECT_EQ(op.Result()->Height(), 2);

  // The handle is kept: a second load of the same path calls back in a later frame too.
  auto file = assets.GetFile("Otome_2/Texture/Tips/a");
  // Already loaded when fetched again: this is the handle that the first load filled, not a new
  // one.
  EXPECT_TRUE(file->IsLoaded());
  int calls = 0;
  assets.Load(file, [&](const AssetFile& f) {
    ++calls;
    EXPECT_NE(f.Texture(), nullptr);
  });
  // Even with the picture at hand, the callback is not run inside Load. A caller can finish its
  // own setup first.
  EXPECT_EQ(calls, 0);
  world.RunFrames(1);
  EXPECT_EQ(calls, 1);
}

TEST(AssetManagerTeardownTest, APictureStillLoadingAtTeardownIsFreed) {
  // Weak and outside the block, so it can tell whether anything still holds the file after the
  // teardown.
  std::weak_ptr<AssetFile> file;
  {
    testing_support::TestWorld world;
    // Declared after the world and therefore destroyed before it, while the world still has the
    // load queued.
    AssetManager assets;
    assets.SetEngine(&world.Engine());
    bool called = false;
    auto op = assets.LoadTextureAsync("Otome_2/Texture/Tips/a");
    // Gives the pending load a waiter, which is the link that could close a cycle.
    op.OnDone([&called] { called = true; });
    file = assets.GetFile("Otome_2/Texture/Tips/a");
    // Only the weak pointer is kept here, so the file being alive means that the manager or the
    // load holds it.
    ASSERT_FALSE(file.expired());
    EXPECT_FALSE(called);
  }  // torn down before the load's frame
  EXPECT_TRUE(file.expired()) << "a cycle through the load's waiters keeps the file (and the leak checker sees it)";
}

TEST_F(AssetManagerTest, MissingRefusedAndUnsupportedFilesYieldNothing) {
  struct Case {
    const char* path;
    const char* logged;
  };
  // Missing, outside the folder and on the web: each has its own log text, but all of them finish
  // with a null picture and do not stay open.
  for (const Case& c : {Case{"Otome_2/Texture/Tips/missing", "[Asset]Otome_2/Texture/Tips/missing did not load"},
                        Case{"../outside", "refused path outside the content folder"},
                        Case{"https://cdn.example.com/a.png", "only files of the content folder load here"}}) {
    SCOPED_TRACE(c.path);
    auto op = assets.LoadTextureAsync(c.path);
    world.RunFrames(2);
    ASSERT_TRUE(op.IsDone());
    EXPECT_EQ(op.Result(), nullptr);
    EXPECT_TRUE(world.Logged(c.logged));
  }
  EXPECT_EQ(assets.GetFile("https://cdn.example.com/a.png")->Kind(), AssetFileKind::Unsupported);

  // A file that was missing is looked for again once it exists.
  ASSERT_TRUE(engine::WritePng(engine::Texture(3, 3), content / "Otome_2" / "Texture" / "Tips" / "missing.png"));
  auto again = assets.LoadTextureAsync("Otome_2/Texture/Tips/missing");
  world.RunFrames(2);
  ASSERT_TRUE(again.IsDone());
  ASSERT_NE(again.Result(), nullptr);
  EXPECT_EQ(again.Result()->Width(), 3);
}

TEST_F(AssetManagerTest, FilesInUseDownloadInTheBackground) {
  // Four requests for three paths. The second request for \"b\" adds no entry, and the list keeps
  // the order of first use, which puts \"b\" at index 1.
  assets.GetFile("Otome_2/Texture/Tips/a");
  assets.GetFile("b");
  assets.GetFile("https://cdn.example.com/c");
  assets.GetFile("b");
  const auto files = assets.FilesInUse();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1]->Path(), "b");

  auto done = assets.DownloadInBackground();
  EXPECT_TRUE(assets.IsDownloading());
  world.RunFrames(AssetManager::kDownloadFramesPerFile);
  // One of two files is done. The web address does not count towards the total, or this would be a
  // third.
  EXPECT_DOUBLE_EQ(assets.DownloadProgress(), 0.5);
  EXPECT_FALSE(done.IsDone());
  world.RunFrames(AssetManager::kDownloadFramesPerFile);
  ASSERT_TRUE(done.IsDone());
  EXPECT_TRUE(done.Result());
  EXPECT_FALSE(assets.IsDownloading());
  EXPECT_TRUE(files[0]->IsDownloaded());
  // There is no picture for \"b\" in the content folder, yet it is marked as downloaded once its
  // frames have passed.
  EXPECT_TRUE(files[1]->IsDownloaded());
  EXPECT_FALSE(files[2]->IsDownloaded()) << "not of the regular kind";
}

}  // namespace
}  // namespace story
