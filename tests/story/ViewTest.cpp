/*
 * Tests how views open, close and return to the view before them, and how the view manager lists
 * them. Probe views append their open and close hooks to one list shared through the fixture, so a
 * test can check the order across several views. A second view type overrides Open to show that
 * other ways of opening go through it.
 */
#include "story/View.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace story {
namespace {

// Records its hooks into a shared list.
class ProbeView : public View {
  SN_COMPONENT(ProbeView)
 public:
  explicit ProbeView(std::vector<std::string>* calls = nullptr) : calls_(calls) {}

 protected:
  void OnOpen() override { Record("open"); }
  void OnClose() override { Record("close"); }

 private:
  void Record(const char* what) {
    if (calls_) calls_->push_back(Owner().Name() + ":" + what);
  }
  std::vector<std::string>* calls_;
};

// A screen that replaces the plain open, as the hub does.
class CountingView : public View {
  SN_COMPONENT(CountingView)
 public:
  void Open() override {
    ++opens;
    // The base call does the actual opening; without it the view would count but never open.
    View::Open();
  }
  int opens = 0;
};

class ViewTest : public ::testing::Test {
 protected:
  ProbeView& Make(const std::string& name) {
    return *testing_support::Spawn<ProbeView>(world.Engine(), name, &calls);
  }
  testing_support::TestWorld world;
  std::vector<std::string> calls;
};

TEST_F(ViewTest, OpenCloseAndBackFollowThePreviousView) {
  ProbeView& title = Make("Title");
  ProbeView& story = Make("Story");
  ProbeView& menu = Make("Menu");
  story.Owner().SetActive(false);
  menu.Owner().SetActive(false);
  title.Open();
  EXPECT_TRUE(title.IsOpen());

  title.Close();
  // Opening with a previous view only remembers it and doesn't close it, so the title is closed by
  // hand first. The story isn't closed before the menu opens, and the expected list has no
  // "Story:close".
  story.OpenWithPrevious(&title);
  EXPECT_FALSE(title.Owner().ActiveSelf()) << "a closed view's object is hidden";
  EXPECT_TRUE(story.Owner().ActiveSelf());
  EXPECT_EQ(story.PrevView(), &title);

  menu.OpenWithPrevious(&story);
  // Back closes the menu first, then opens the story again. The story was still open, yet its open
  // hook runs a second time, which is the last entry in the list.
  menu.Back();
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_TRUE(story.IsOpen());
  EXPECT_EQ(calls, (std::vector<std::string>{"Title:open", "Title:close", "Story:open", "Menu:open", "Menu:close",
                                             "Story:open"}));

  // A plain open keeps the remembered view; a view is never its own previous view.
  menu.Open();
  // Passing the view itself leaves the remembered one alone; otherwise Back would reopen the view
  // it had just closed.
  menu.OpenWithPrevious(&menu);
  EXPECT_EQ(menu.PrevView(), &story);
}

TEST_F(ViewTest, BackWithoutAPreviousViewOnlyCloses) {
  ProbeView& story = Make("Story");
  ProbeView& title = Make("Title");
  story.OpenWithPrevious(&title);
  title.Owner().Destroy();
  EXPECT_EQ(story.PrevView(), nullptr) << "a destroyed previous view reads as absent";
  story.Back();
  EXPECT_FALSE(story.IsOpen());
}

TEST_F(ViewTest, OpenHandlersRunAfterTheHookAndAnOverriddenOpenIsUsed) {
  auto* hub = testing_support::Spawn<CountingView>(world.Engine(), "Hub");
  ProbeView& title = Make("Title");
  int handled = 0;
  auto handler = hub->AddOpenHandler([&](View& view) {
    EXPECT_TRUE(view.IsOpen());
    ++handled;
  });
  hub->OpenWithPrevious(&title);
  EXPECT_EQ(hub->opens, 1) << "opening with a previous view goes through the screen's own Open";
  EXPECT_EQ(handled, 1);
  handler.Dispose();
  // The hub opens again, but the disposed handler is no longer called, so the count stays at 1.
  hub->Open();
  EXPECT_EQ(handled, 1);

  title.Open();
  std::vector<View*> open = ViewManager::OpenViews();
  // The hub and the title are the only views this test makes, hence 2 here and below.
  EXPECT_EQ(open.size(), 2u);
  ViewManager::CloseAll();
  EXPECT_TRUE(ViewManager::OpenViews().empty());
  EXPECT_EQ(ViewManager::AllViews().size(), 2u) << "closed views are still found";
}

}  // namespace
}  // namespace story
