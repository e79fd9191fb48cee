/*
 * Checks that ContentRoot turns relative paths into real ones inside a single folder and refuses
 * those that lead out of it. The fixture builds a temporary tree with links pointing both inside
 * and outside, and captures the log in memory. Each test then runs Resolve, ReadText and Exists
 * over that tree and looks at the results together with the captured lines. A refused path must
 * leave a warning, while a missing file is an ordinary negative answer and leaves none.
 */
#include "engine/ContentPaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Parent folders are made first, because ofstream does not create them. Binary mode stores the
// byte-order mark and other bytes exactly as given.
void WriteRaw(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// content/ with a few files and links, beside a folder the links try to reach.
class ContentRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // string; afterwards pattern holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "sn-content-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    root_ = base_ / "content";
    WriteRaw(root_ / "a.txt", "hello");
    WriteRaw(root_ / "sub" / "b.txt", "\xEF\xBB\xBFwith mark");
    WriteRaw(root_ / "sub" / "..x", "dots in a name");
    WriteRaw(base_ / "outside" / "secret.txt", "secret");
    WriteRaw(base_ / "content-sibling" / "c.txt", "sibling");
    fs::create_directory_symlink(base_ / "outside", root_ / "escape");
    fs::create_symlink(base_ / "outside" / "secret.txt", root_ / "escape.txt");
    fs::create_directory_symlink(base_ / "content-sibling", root_ / "sibling");
    fs::create_directory_symlink(root_ / "sub", root_ / "inner");
    sink_ = Log::AddSink(log_);
  }
  void TearDown() override {
    // With an error code, a failed cleanup does not throw. remove_all deletes the links themselves
    // and does not follow them.
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  fs::path base_;
  fs::path root_;
  // Declared before sink_, so that sink_ is destroyed first and this reference to the sink
  // outlasts it.
  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
  LogSinkHandle sink_;
};

TEST_F(ContentRootTest, RefusedPaths) {
  const ContentRoot content(root_);
  // A ".." component is refused even where the result would stay inside, as in "sub/../a.txt". The
  // explicit length of 10 keeps the NUL and the ".png" after it, which a plain literal would lose.
  const std::string cases[] = {
      "",
      "/etc/passwd",
      (root_ / "a.txt").string(),  // absolute, although inside
      "..",
      "../outside/secret.txt",
      "sub/../../outside/secret.txt",
      "sub/..",
      "sub/../a.txt",
      "a\\b.txt",
      "..\\outside\\secret.txt",
      std::string("a.txt\0.png", 10),
      "escape/secret.txt",
      "escape.txt",
      "escape",
      "sibling/c.txt",  // "content-sibling" shares the root's name as a prefix
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    log_->Clear();
    EXPECT_FALSE(content.Resolve(path).has_value());
    EXPECT_FALSE(content.ReadText(path).has_value());
    EXPECT_FALSE(content.Exists(path));
    // One warning from each of the three calls above. ASSERT is needed because the next lines
    // index into the list.
    ASSERT_EQ(log_->Lines().size(), 3u);
    EXPECT_EQ(log_->Lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log_->Lines()[0].text.starts_with("[Content]refused path outside the content folder: "));
  }
  log_->Clear();
  content.Resolve("../x");
  ASSERT_EQ(log_->Lines().size(), 1u);
  EXPECT_EQ(log_->Lines()[0].text, "[Content]refused path outside the content folder: ../x");
  log_->Clear();
  content.Resolve(std::string("a\0b", 3));
  ASSERT_EQ(log_->Lines().size(), 1u);
  // The NUL byte is written as the four visible characters \x00, so the log line is not cut short
  // at it.
  EXPECT_EQ(log_->Lines()[0].text, "[Content]refused path outside the content folder: a\\x00b");
}

TEST_F(ContentRootTest, AcceptedPathsResolveInsideTheRoot) {
  // The temporary folder may itself be reached through a link, so the expected paths start from
  // the resolved root.
  const fs::path canonicalRoot = fs::canonical(root_);
  const std::pair<std::string, fs::path> cases[] = {
      {"a.txt", canonicalRoot / "a.txt"},
      {"./a.txt", canonicalRoot / "a.txt"},
      {"sub//b.txt", canonicalRoot / "sub" / "b.txt"},
      {"sub/./b.txt", canonicalRoot / "sub" / "b.txt"},
      {"sub/..x", canonicalRoot / "sub" / "..x"},
      {"inner/b.txt", canonicalRoot / "sub" / "b.txt"},  // a link that stays inside
      {"Prefabs/Dialog", canonicalRoot / "Prefabs" / "Dialog"},  // need not exist
  };
  // The root may be given with a trailing slash or through a relative-looking form.
  for (const ContentRoot& content : {ContentRoot(root_), ContentRoot(root_.string() + "/"),
                                     ContentRoot(root_ / "sub" / "..")}) {
    for (const auto& [relative, expected] : cases) {
      SCOPED_TRACE(relative);
      EXPECT_EQ(content.Resolve(relative), expected);
    }
  }
  // "Prefabs/Dialog" does not exist, yet resolving it logs nothing: only leaving the root is worth
  // a warning.
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ContentRootTest, ReadTextAndExists) {
  const ContentRoot content(root_);
  EXPECT_EQ(content.ReadText("a.txt"), "hello");
  EXPECT_EQ(content.ReadText("sub/b.txt"), "with mark");  // byte-order mark dropped
  EXPECT_EQ(content.ReadText("inner/b.txt"), "with mark");
  EXPECT_FALSE(content.ReadText("missing.txt").has_value());
  EXPECT_FALSE(content.ReadText("sub").has_value());  // a folder
  EXPECT_TRUE(content.Exists("a.txt"));
  EXPECT_TRUE(content.Exists("sub"));
  EXPECT_FALSE(content.Exists("missing.txt"));
  EXPECT_TRUE(log_->Lines().empty());
}

}  // namespace
}  // namespace engine
