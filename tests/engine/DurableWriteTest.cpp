/*
 * Exercises file writes that either replace the whole target or leave it as it was, and the reader
 * that goes with them. New bytes go to a temporary file beside the target, which takes its place
 * only once complete. SetDurableWriteFaultAfterBytes cuts a write short after a given number of
 * bytes, so that failures can be staged. Further tests cover the pacing of repeated failures,
 * writes split into a start and a finish, and copies kept of damaged files.
 */
#include "engine/DurableWrite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TestWorld.h"

using namespace engine;

namespace {

class DurableWriteTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;  // data directory and captured log
  std::filesystem::path file = world.DataDir() / "save.dat";
  // The fault is set through a free function and outlives the fixture, so it is cleared here;
  // otherwise writes in later tests would fail too.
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
  // The new text has 28 bytes, so each cut falls inside it, from before the first byte onwards.
  // The old file must survive and no temporary may stay behind.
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
    // The inner block closes the stream, so the half-written temporary is on disk before the
    // checks.
    std::ofstream torn(TemporaryPathFor(file));
    torn << "half a wri";
  }
  EXPECT_EQ(ReadWholeFile(file), "good");
  // The count of 1 shows that the file whose name merely begins like a temporary is not taken for
  // one.
  EXPECT_EQ(RemoveStaleTemporaries(world.DataDir()), 1u);
  EXPECT_TRUE(WriteFileDurably(file, "next"));
  EXPECT_EQ(ReadWholeFile(file), "next");
}

TEST_F(DurableWriteTest, UnwritableDirectoryFailsWithALogLine) {
  // A regular file stands where a folder is needed. This fails for every user, whereas permission
  // bits would not stop root.
  auto blocker = world.DataDir() / "blocker";
  ASSERT_TRUE(WriteFileDurably(blocker, "a file where a directory should be"));
  EXPECT_FALSE(WriteFileDurably(blocker / "inner.dat", "x"));
  EXPECT_TRUE(world.Logged("inner.dat"));
}

TEST_F(DurableWriteTest, AWriteThatKeepsFailingIsPacedAndReportedOnceUntilItSucceeds) {
  SetDurableWriteFaultAfterBytes(0);
  int attempts = 0;
  // No real time passes here, so the pacing has to count calls of DurableWriteIsDue, one for each
  // frame. In 600 frames only 5 to 10 attempts may come through.
  for (int frame = 0; frame < 600; ++frame) {  // ten seconds of a write tried every frame
    if (!DurableWriteIsDue(file, WritePacing::Paced)) continue;
    ++attempts;
    EXPECT_FALSE(WriteFileDurably(file, "bytes"));
  }
  EXPECT_LE(attempts, 10);
  EXPECT_GE(attempts, 5);
  // Later failures in the same run stay out of the log.
  EXPECT_EQ(world.LogLines().Count("could not write"), 1u);
  EXPECT_TRUE(DurableWriteIsDue(file, WritePacing::Now)) << "pause and quit always try";
  EXPECT_TRUE(DurableWriteIsDue(world.DataDir() / "other.dat", WritePacing::Paced)) << "other files are not held back";

  // Removing the cause does not lift the pause at once. The file stays held back until its wait
  // has been counted off, at most 512 further calls.
  SetDurableWriteFaultAfterBytes(std::nullopt);
  int waited = 0;
  while (!DurableWriteIsDue(file, WritePacing::Paced)) ++waited;
  EXPECT_LE(waited, 512);
  ASSERT_TRUE(WriteFileDurably(file, "bytes"));
  // The first success is logged as the end of the run and resets the pacing, so the next write is
  // due immediately.
  EXPECT_TRUE(world.Logged("again after"));
  EXPECT_TRUE(DurableWriteIsDue(file, WritePacing::Paced));

  SetDurableWriteFaultAfterBytes(0);
  EXPECT_FALSE(WriteFileDurably(file, "bytes"));
  EXPECT_EQ(world.LogLines().Count("could not write"), 2u) << "a new run of failures is reported again";
}

TEST_F(DurableWriteTest, APendingWriteReplacesTheTargetOnlyWhenCommitted) {
  ASSERT_TRUE(WriteFileDurably(file, "old"));
  {
    // The constructor writes the temporary file; the target keeps its old contents until Commit.
    PendingDurableWrite pending(file, "new");
    EXPECT_EQ(ReadWholeFile(file), "old");
    EXPECT_TRUE(pending.Commit());
    EXPECT_EQ(ReadWholeFile(file), "new");
  }
  { PendingDurableWrite abandoned(file, "abandoned"); }
  // Going out of scope without Commit throws the new contents away, together with the temporary
  // file.
  EXPECT_EQ(ReadWholeFile(file), "new");
  EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(file)));

  // The fault is active only while the object is built. Commit failing afterwards shows that the
  // bytes were written in the constructor and the failure was remembered.
  SetDurableWriteFaultAfterBytes(2);
  PendingDurableWrite torn(file, "torn part-way");
  SetDurableWriteFaultAfterBytes(std::nullopt);
  EXPECT_FALSE(torn.Commit());
  // Asking again gives the same answer without a second log line, as the count of 1 below
  // confirms.
  EXPECT_FALSE(torn.Commit());
  EXPECT_EQ(ReadWholeFile(file), "new");
  EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(file)));
  EXPECT_EQ(world.LogLines().Count("could not write"), 1u);
}

TEST_F(DurableWriteTest, APendingWriteInPlaceIsFinishedAtTheLatestWhenItGoes) {
  // Records the targets reported as written, to show when an in-place write is finished.
  struct Flushed : DurableFileSystem {
    std::vector<std::filesystem::path> targets;
    void Written(const std::filesystem::path& target) override { targets.push_back(target); }
  } flushed;
  // The pointer refers to a local object, so it has to be set back to null before the test
  // returns. An ASSERT in between could leave early and skip that.
  SetDurableFileSystem(&flushed);
  {
    PendingInPlaceWrite pending(file, "in place");
    EXPECT_TRUE(pending.Started());
    // Unlike PendingDurableWrite, this one changes the target straight away. Only the Written call
    // waits, here until the destructor.
    EXPECT_EQ(ReadWholeFile(file), "in place");
    EXPECT_TRUE(flushed.targets.empty());
  }
  EXPECT_EQ(flushed.targets, std::vector{file});

  SetDurableWriteFaultAfterBytes(1);
  PendingInPlaceWrite failed(file, "cut");
  SetDurableWriteFaultAfterBytes(std::nullopt);
  EXPECT_FALSE(failed.Started());
  EXPECT_FALSE(failed.Finish());
  SetDurableFileSystem(nullptr);
  // The failed write never reached Written, so the single entry from the first block remains.
  EXPECT_EQ(flushed.targets.size(), 1u);
  EXPECT_EQ(world.LogLines().Count("could not write"), 1u);
}

TEST_F(DurableWriteTest, ReadingRefusesWhatIsNotARegularFileOrIsTooLarge) {
  const auto dir = world.DataDir();
  const auto fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // /dev/zero never ends, so reading it whole would never finish.
  std::filesystem::create_symlink("/dev/zero", dir / "endless");
  std::filesystem::create_directories(dir / "folder");
  ASSERT_TRUE(WriteFileDurably(dir / "big", std::string(1000, 'x')));
  ASSERT_TRUE(WriteFileDurably(dir / "fits", std::string(999, 'x')));
  std::filesystem::create_symlink(dir / "fits", dir / "link");

  EXPECT_EQ(ReadWholeFile(fifo), std::nullopt) << "no writer: must not wait for one";
  EXPECT_EQ(ReadWholeFile(dir / "endless"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir / "folder"), std::nullopt);
  // The limit is inclusive: 1000 bytes are refused at 999, and exactly 999 are read.
  EXPECT_EQ(ReadWholeFile(dir / "big", 999), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir / "fits", 999), std::string(999, 'x'));
  EXPECT_EQ(ReadWholeFile(dir / "link", 999), std::string(999, 'x')) << "links to regular files are followed";
  EXPECT_EQ(ReadWholeFile(dir / "missing"), std::nullopt);
  // A file of megabytes, read through the buffer made ready in one go, comes back byte for byte.
  std::string large(3 * 1024 * 1024 + 17, '\0');
  // A pattern of 23 letters does not line up with blocks sized in powers of two, so a block that
  // is repeated, lost or swapped shows up.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
  ASSERT_TRUE(WriteFileDurably(dir / "large", large));
  EXPECT_EQ(ReadWholeFile(dir / "large"), large);
  // The pipe, the endless device and the folder. The missing file is not reported in these words.
  EXPECT_EQ(world.LogLines().Count("not a regular file"), 3u);
  EXPECT_TRUE(world.Logged("1000 bytes, more than the 999 allowed"));
}

TEST_F(DurableWriteTest, DamagedCopiesNeverReplaceAnEarlierOne) {
  // The first free name is used: .damaged, then .damaged.2. The third call finds its contents
  // already stored under the first name and returns that instead of making .damaged.3.
  EXPECT_EQ(KeepDamagedCopy(file, "one"), std::filesystem::path(file.string() + ".damaged"));
  EXPECT_EQ(KeepDamagedCopy(file, "two"), std::filesystem::path(file.string() + ".damaged.2"));
  EXPECT_EQ(KeepDamagedCopy(file, "one"), std::filesystem::path(file.string() + ".damaged")) << "already kept";
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".damaged.3"));
  EXPECT_EQ(ReadWholeFile(file.string() + ".damaged"), "one");
  EXPECT_EQ(ReadWholeFile(file.string() + ".damaged.2"), "two");
}

}  // namespace
