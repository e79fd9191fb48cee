#include "engine/DurableWrite.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TestWorld.h"

using namespace engine;

namespace {

class DurableWriteTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;  // data directory and captured log
  std::filesystem::path file = world.DataDir() / "save.dat";
  void TearDown() override { SetDurableWriteFaultAfterBytes(std::nullopt); }
};

TEST_F(DurableWriteTest, WritesAndReplaces) {
  ASSERT_TRUE(WriteFileDurably(file, "first"));
  ASSERT_TRUE(WriteFileDurably(file, "second"));
  EXPECT_EQ(ReadWholeFile(file), "second");
  EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(file)));
}

TEST_F(DurableWriteTest, FailurePartWayLeavesTheOldFile) {
  ASSERT_TRUE(WriteFileDurably(file, "old contents"));
  for (size_t cut : {0u, 1u, 5u, 11u}) {
    SetDurableWriteFaultAfterBytes(cut);
    auto result = WriteFileDurably(file, "new contents that are longer");
    EXPECT_FALSE(result) << cut;
    EXPECT_EQ(ReadWholeFile(file), "old contents") << cut;
    EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(file))) << cut;
  }
  EXPECT_TRUE(world.Logged("could not write"));
}

TEST_F(DurableWriteTest, LeftOverTemporaryIsIgnoredAndCleanedUp) {
  ASSERT_TRUE(WriteFileDurably(file, "good"));
  ASSERT_TRUE(WriteFileDurably(TemporaryPathFor(file).string() + "x", "unrelated"));  // not ours: kept
  {
    std::ofstream torn(TemporaryPathFor(file));
    torn << "half a wri";
  }
  EXPECT_EQ(ReadWholeFile(file), "good");
  EXPECT_EQ(RemoveStaleTemporaries(world.DataDir()), 1u);
  EXPECT_TRUE(WriteFileDurably(file, "next"));
  EXPECT_EQ(ReadWholeFile(file), "next");
}

TEST_F(DurableWriteTest, UnwritableDirectoryFailsWithALogLine) {
  auto blocker = world.DataDir() / "blocker";
  ASSERT_TRUE(WriteFileDurably(blocker, "a file where a directory should be"));
  EXPECT_FALSE(WriteFileDurably(blocker / "inner.dat", "x"));
  EXPECT_TRUE(world.Logged("inner.dat"));
}

}  // namespace
