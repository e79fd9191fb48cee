// The review button: a reviewing button opens the store page and marks the game reviewed, so the
// review prompt stays away; a button set not to review writes 0, and the prompt comes back.
#include "game/ReviewButton.h"

#include <gtest/gtest.h>

#include "dialogs/DialogTemplates.h"
#include "dialogs/ReviewDialog.h"
#include "engine/UrlOpener.h"
#include "framework/PreferenceKeys.h"
#include "game/GameConsts.h"
#include "support/TestWorld.h"

namespace {

// Presses review buttons in a small world and checks the recorded store page, the stored
// preference and whether the review prompt still appears. Each press builds a new button, so
// presses in one test share nothing but the world's preferences and the URL recorder. That stored
// preference is what links a press to a later prompt. The opener is registered before a button
// exists, so opened pages are recorded.
struct ReviewWorld {
  ReviewWorld() {
    world.Engine().Services().urlOpener = &opener;
    RegisterDialogTemplates(world.Resources());
  }
  void Press(bool doReview) {
    auto& object = world.Engine().CreateObject("Review");
    auto* button = object.AddComponent<engine::Button>();
    auto* review = object.AddComponent<ReviewButton>();
    // The flag and the button field are set before the first frame runs, and the click comes after
    // it, so the component has had a frame to start with its final settings.
    review->SetDoReview(doReview);
    engine::SetFieldTarget(*review, "_button", button);
    world.RunFrames(1);
    button->Click();
    world.RunFrames(1);
  }
  // Whether the review prompt shows now.
  bool PromptShows() {
    bool shown = false;
    bool completed = false;
    auto sub = Scripts::UI::ReviewDialog::ShowAsObservable(world.Engine().CreateObject("Layer"))
                   .Subscribe([&](Scripts::UI::ReviewDialog* const&) { shown = true; }, [&] { completed = true; });
    // Waits up to three frames and ends early once the stream completes. A stream that emits no
    // dialog in that time counts as not shown, whether it completed or not.
    for (int i = 0; i < 3 && !completed; ++i) world.RunFrames(1);
    return shown;
  }

  testing_support::TestWorld world;
  engine::RecordingUrlOpener opener;
};

TEST(ReviewButtonTest, ReviewingOpensTheStorePageAndKeepsThePromptAway) {
  ReviewWorld w;
  EXPECT_FALSE(ReviewButton::IsReviewed());
  w.Press(true);
  ASSERT_EQ(w.opener.Urls().size(), 1u);
  EXPECT_EQ(w.opener.Urls()[0], GameConsts::GAME_REVIEW_URL());
  // The fallback of -1 tells a missing key from a stored value.
  EXPECT_EQ(w.world.Preferences().GetInt(PreferenceKeys::IsReviewedKey, -1), 1);
  EXPECT_TRUE(ReviewButton::IsReviewed());
  EXPECT_FALSE(w.PromptShows());
}

TEST(ReviewButtonTest, AButtonSetNotToReviewWritesZeroAndThePromptComesBack) {
  ReviewWorld w;
  w.Press(true);
  w.Press(false);
  // Still one page after two presses: the second button opened nothing.
  EXPECT_EQ(w.opener.Urls().size(), 1u);
  // With -1 as the fallback, reading 0 proves that the second press wrote the key over the earlier
  // 1 instead of removing it.
  EXPECT_EQ(w.world.Preferences().GetInt(PreferenceKeys::IsReviewedKey, -1), 0);
  EXPECT_FALSE(ReviewButton::IsReviewed());
  EXPECT_TRUE(w.PromptShows());
}

TEST(ReviewButtonTest, OnlyTheValueOneMeansReviewed) {
  ReviewWorld w;
  // 2 would pass a test for non-zero or positive values and -1 a test for non-zero, so neither
  // shortcut can replace the comparison with 1.
  for (int stored : {2, -1, 0}) {
    w.world.Preferences().SetInt(PreferenceKeys::IsReviewedKey, stored);
    EXPECT_FALSE(ReviewButton::IsReviewed()) << stored;
  }
  w.world.Preferences().SetInt(PreferenceKeys::IsReviewedKey, 1);
  EXPECT_TRUE(ReviewButton::IsReviewed());
}

}  // namespace
