#pragma once
// The game's own content in a host on virtual time, its transcript collected: the base of the
// tests that press the text front ends' keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/StoryTranscript.h"
#include "support/TestWorld.h"

namespace testing_support {

class HostedGame : public ::testing::Test {
 protected:
  HostedGame() : HostedGame(nullptr) {}
  // On a copy of the game's content that `edit` changes first.
  explicit HostedGame(const std::function<void(const std::filesystem::path& content)>& edit) {
    options.content = SN_DEFAULT_CONTENT;
    if (edit) {
      options.content = scratch.DataDir() / "content";
      std::filesystem::copy(SN_DEFAULT_CONTENT, options.content, std::filesystem::copy_options::recursive);
      edit(options.content);
    }
    options.data = scratch.DataDir() / "host";
    options.time = app::TimeSource::Virtual;
    host = std::make_unique<app::Host>(options);
    host->Start();
    Frames(30);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      host->Step();
      transcript.Report();
    }
  }
  // The transcript since the last call.
  std::string Lines() {
    std::string text = lines.str();
    lines.str("");
    return text;
  }

  TestWorld scratch;
  app::HostOptions options;
  std::unique_ptr<app::Host> host;
  std::ostringstream lines;
  app::StoryTranscript transcript{lines};
  std::vector<std::string> recorded;
};

}  // namespace testing_support
