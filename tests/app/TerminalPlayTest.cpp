// Terminal play driven on virtual time: keys typed after so many frames, the screens read back
// from what it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Host.h"
#include "app/PlayFrontEnd.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// Each step runs its seconds of frames, then types its keys; after the last step the input closes.
class ScriptedKeys : public app::PlayInput {
 public:
  struct Step {
    double seconds;
    std::string keys;
  };
  explicit ScriptedKeys(std::vector<Step> steps) : steps_(std::move(steps)) {}

  app::TypedInput BeforeFrame() override {
    app::TypedInput typed;
    if (next_ >= steps_.size()) {
      typed.closed = true;
      return typed;
    }
    if (frames_ < static_cast<int>(steps_[next_].seconds * 60 + 0.5)) {
      ++frames_;
      return typed;
    }
    typed.keys = steps_[next_++].keys;
    frames_ = 0;
    return typed;
  }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  int frames_ = 0;
};

struct Played {
  std::string out;
  int status;
  fs::path data;
};

class TerminalPlay : public ::testing::Test {
 protected:
  // Every play of a test keeps its files in the same data directory.
  Played Play(std::vector<ScriptedKeys::Step> steps) {
    ScriptedKeys keys(std::move(steps));
    app::HostOptions options;
    options.content = SN_DEFAULT_CONTENT;
    options.data = scratch_.DataDir() / "play";
    options.time = app::TimeSource::Virtual;
    std::ostringstream out;
    const int status = app::PlayInTerminal(options, keys, out);
    return {out.str(), status, options.data};
  }

  testing_support::TestWorld scratch_;  // a fresh temporary data directory
};

// Each text appears in `out`, in this order.
::testing::AssertionResult InOrder(const std::string& out, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& text : texts) {
    const size_t found = out.find(text, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "\"" << text << "\" not found after offset " << at << " in:\n" << out;
    at = found + text.size();
  }
  return ::testing::AssertionSuccess();
}

TEST_F(TerminalPlay, FromTheTitleThroughTheHubIntoTheStoryAndBackByTheMenu) {
  // The logo, then the title: 1 = start; the hub asks about the first-login bonus, y = the video;
  // 2 = Start; Enter = the next page; m = the menu, 4 = back to the title; x = quit.
  const Played p = Play({{2, "1"}, {1.5, "y"}, {4, "2"}, {2.5, "\n"}, {2, "m"}, {1, "4"}, {1, "x"}});
  EXPECT_EQ(p.status, 0);
  EXPECT_TRUE(InOrder(p.out, {"~ EMBER ~", "== QuillUguiTitle ==", "  1) 开始游戏",
                              "== StartSelectPanel ==", "  coins 0 | stamina ●●●●●● MAX | Day 1 SUN",
                              "  1) 继续 (not available)", "  2) 开始", "  3) 人物资料 (locked)",
                              "dialog: LoginDialog [!] \"登录奖励\"", "(y / n)", "advert: [ad] SHADSDK video: completed",
                              "header: coins 10000", "heroine shown", "== QuillUguiMainGame ==",
                              "  coins 10,000 | stamina ●●●●●● MAX", "page 七月的午后，一场骤雨毫无预兆地落了下来。",
                              "page [プレイヤー] 糟糕，没带伞……只好先在车站躲一会儿了。", "== MenuPanel ==",
                              "  4) 返回标题", "heroine hidden", "== QuillUguiTitle =="}));
  // She stands behind the title and the hub from the start, but only the story screen shows her.
  EXPECT_GT(p.out.find("heroine shown"), p.out.find("== StartSelectPanel =="));
}

TEST_F(TerminalPlay, AKeyThatDoesNothingSaysSo) {
  struct Case {
    double after;  // seconds of frames before the key
    const char* key;
    const char* says;
  } cases[] = {
      {2, "z", "(the key z does nothing; h shows the keys)"},
      {0, "\n", "(press a button of the screen: 1-6)"},
      {0, "7", "(this screen has the buttons 1-6)"},
      {0, "y", "(no dialog is open)"},
      {0, "m", "(the menu opens from the story)"},
      {0, "s", "(the story is not running yet)"},
      {0, "1", "== StartSelectPanel =="},  // this one does something: the hub and its bonus dialog
      {1.5, "2", "(a dialog is open: y / n)"},
      {0, "\n", "(a dialog is open: y / n)"},
      {0, "n", "(no dialog is open)"},  // the dialog's No answers it; this shows nothing more
      {1, "1", "(继续 cannot be pressed now)"},
      {0, "b", "(the backlog is empty)"},
  };
  std::vector<ScriptedKeys::Step> steps;
  std::vector<std::string> said;
  for (const Case& c : cases) {
    steps.push_back({c.after, c.key});
    said.push_back(c.says);
  }
  said.erase(said.begin() + 9);  // the answered dialog says nothing
  steps.push_back({0.5, "x"});
  const Played p = Play(steps);
  EXPECT_EQ(p.status, 0);
  EXPECT_TRUE(InOrder(p.out, said));
  EXPECT_EQ(p.out.find("(no dialog is open)", p.out.find("(a dialog is open: y / n)")), std::string::npos) << p.out;
}

TEST_F(TerminalPlay, QuitInTheStoryKeepsThePlaceForContinue) {
  Played p = Play({{2, "1"}, {1.5, "n"}, {1, "2"}, {2.5, "\n"}, {2, "x"}});
  EXPECT_EQ(p.status, 0);
  EXPECT_TRUE(InOrder(p.out, {"== QuillUguiMainGame ==", "page [プレイヤー] 糟糕，没带伞……只好先在车站躲一会儿了。"}));
  EXPECT_TRUE(fs::exists(p.data / "save_auto.json"));

  // Started again: Continue can be pressed and takes the player to the page she left.
  p = Play({{2, "1"}, {1.5, "1"}, {2.5, "x"}});
  EXPECT_EQ(p.status, 0);
  EXPECT_TRUE(InOrder(p.out, {"== StartSelectPanel ==", "  1) 继续\n", "heroine shown",
                              "page [プレイヤー] 糟糕，没带伞……只好先在车站躲一会儿了。", "== QuillUguiMainGame =="}));
  EXPECT_EQ(p.out.find("七月的午后"), std::string::npos) << p.out;
}

}  // namespace
