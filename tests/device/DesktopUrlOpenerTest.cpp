#include "device/DesktopUrlOpener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/DurableWrite.h"
#include "engine/Log.h"

namespace device {
namespace {

namespace fs = std::filesystem;

// A stand-in for xdg-open: writes its argument count and each argument on a line of its own.
class DesktopUrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sn-opener-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    record_ = dir_ / "argv.txt";
    program_ = WriteScript("fake-open", "out='" + record_.string() +
                                            "'\n"
                                            "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                                            "mv \"$out.tmp\" \"$out\"\n");
    sink_ = engine::Log::AddSink(log_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path WriteScript(const std::string& name, const std::string& body) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // Waits for the child to end (no sleeping) and gives its exit code.
  static int WaitFor(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
  fs::path record_;
  fs::path program_;
  std::shared_ptr<engine::MemoryLogSink> log_ = std::make_shared<engine::MemoryLogSink>();
  engine::LogSinkHandle sink_;
};

TEST_F(DesktopUrlOpenerTest, AddressArrivesAsOneArgumentUntouchedByAnyShell) {
  const std::string cases[] = {
      "https://example.com/a b;rm -rf x",
      "http://example.com/$(touch pwned)`id`|cat&&echo 'q' \"dq\" *",
      "mailto:someone@example.com?subject=星辰手记",
      "HTTPS://example.com/static/PrivacyPolicy.html",
  };
  for (const auto& url : cases) {
    SCOPED_TRACE(url);
    fs::remove(record_);
    DesktopUrlOpener opener(program_.string());
    ASSERT_TRUE(opener.Open(url));
    ASSERT_GT(opener.LastChild(), 0);
    EXPECT_EQ(WaitFor(opener.LastChild()), 0);
    EXPECT_EQ(engine::ReadWholeFile(record_), "1\n" + url + "\n");
  }
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(DesktopUrlOpenerTest, RefusesOtherSchemesWithoutRunningAnything) {
  const std::string cases[] = {
      "",
      "example.com",
      "javascript:alert(1)",
      "file:///etc/passwd",
      "ftp://example.com/",
      "market://details?id=com.lumora.starnotes",
      "-h",
      "--help https://example.com",
      ":https://example.com",
      "https://example.com/\nsecond line",
      "1http://example.com",
  };
  DesktopUrlOpener opener(program_.string());
  for (const auto& url : cases) {
    SCOPED_TRACE(url);
    log_->Clear();
    EXPECT_FALSE(opener.Open(url));
    ASSERT_EQ(log_->Lines().size(), 1u);
    EXPECT_EQ(log_->Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_TRUE(log_->Lines()[0].text.starts_with("[UrlOpener]"));
  }
  EXPECT_EQ(opener.LastChild(), -1);
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(DesktopUrlOpenerTest, MissingProgramGivesFalseAndALogLine) {
  DesktopUrlOpener opener("sn-no-such-opener-program");
  EXPECT_FALSE(opener.Open("https://example.com/"));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "[UrlOpener]sn-no-such-opener-program is not installed"));
  EXPECT_EQ(opener.LastChild(), -1);
}

TEST_F(DesktopUrlOpenerTest, DoesNotWaitForTheProgramAndReapsItLater) {
  // This opener blocks until the test writes to its pipe, so Open can only return while it runs.
  const fs::path fifo = dir_ / "gate";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path slow = WriteScript("slow-open", "read line < '" + fifo.string() + "'\n");
  DesktopUrlOpener opener(slow.string());
  ASSERT_TRUE(opener.Open("https://example.com/first"));
  const pid_t first = opener.LastChild();
  int status = 0;
  EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0);  // still running

  const int gate = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(gate, 0);
  ASSERT_EQ(::write(gate, "go\n", 3), 3);
  ::close(gate);
  // Wait until it has ended, but leave it unreaped: the opener must collect it itself.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOWAIT), 0);

  // The next Open collects the finished child, so no zombie stays behind.
  fs::remove(fifo);
  ASSERT_TRUE(opener.Open("https://example.com/second"));
  EXPECT_EQ(::waitpid(first, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // The second child reads a missing fifo and ends at once; wait for it so nothing is left.
  WaitFor(opener.LastChild());
}

}  // namespace
}  // namespace device
