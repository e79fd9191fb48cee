/*
 * Checks the timing of eye blinks and the start and stop of lip sync, using small probe components
 * that record what their base classes call. Chance is replaced by a fixed sequence of draws, so
 * each waiting time can be worked out by hand. The blink tests advance game time and compare when
 * the blinks came. The lip sync test switches a voice flag and a typing flag between frames and
 * follows the talking state.
 */
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "story/EyeBlinkBase.h"
#include "story/LipSyncBase.h"
#include "story/RandomSource.h"
#include "support/TestWorld.h"

namespace story {
namespace {

// Draws a fixed sequence, then 0.99 for ever.
std::shared_ptr<RandomSource> Sequence(std::vector<double> values) {
  // The queue is shared, so every copy of the function continues the same sequence and does not
  // start it over.
  auto queue = std::make_shared<std::deque<double>>(values.begin(), values.end());
  return std::make_shared<FunctionRandomSource>([queue] {
    // As a chance, 0.99 is above 0.2 and gives no double blink. As a wait, it gives 2 + 0.99 * 4 =
    // 5.96 s.
    if (queue->empty()) return 0.99;
    const double v = queue->front();
    queue->pop_front();
    return v;
  });
}

// Records the game time of every blink.
class BlinkProbe : public EyeBlinkBase {
  SN_COMPONENT(BlinkProbe)
 public:
  std::vector<double> blinks;

 protected:
  // Notes the time on entry and reports completion at the end of the same frame, so a blink adds
  // no frames of its own to the expected times.
  engine::Routine CoEyeBlink(std::function<void()> onComplete) override {
    blinks.push_back(GetEngine().Time().time);
    co_await engine::EndOfFrame{};
    onComplete();
  }
};

TEST(EyeBlinkBaseTest, DefaultsAndAChainWithADoubleBlink) {
  testing_support::TestWorld world;
  auto* eye = testing_support::Spawn<BlinkProbe>(world.Engine(), "Eye");
  EXPECT_DOUBLE_EQ(eye->IntervalMin(), 2.0);
  EXPECT_DOUBLE_EQ(eye->IntervalMax(), 6.0);
  EXPECT_DOUBLE_EQ(eye->DoubleBlinkChance(), 0.2);
  EXPECT_DOUBLE_EQ(eye->DoubleBlinkDelay(), 0.01);
  // Waits of 4 s, then a double blink (0.1 < 0.2), then 2 s, no double (0.9), then 3 s.
  eye->SetRandomSource(Sequence({0.5, 0.1, 0.0, 0.9, 0.25}));
  // A draw r gives a wait of 2 + r * (6 - 2) seconds. After the fourth blink, at about 9 s, the
  // sequence is used up: no double, then 5.96 s of waiting, so no fifth blink falls within the ten
  // seconds.
  world.Advance(10.0);
  ASSERT_EQ(eye->blinks.size(), 4u);
  // Works back from the first blink, so that a start slightly after zero does not count against
  // every later time.
  const double start = eye->blinks[0] - 4.0;  // waiting began in the first frame
  EXPECT_NEAR(start, 0.0, 0.05);
  const double expected[] = {4.0, 4.01, 6.01, 9.01};
  // Blinks can only fall on frames, so the times may be up to 2.5 frames off. That is wider than
  // the 0.01 s of the double blink, which is proved by the count of four instead.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(eye->blinks[i] - start, expected[i], 2.5 / 60) << i;
}

TEST(EyeBlinkBaseTest, StoppingTheRoutinesEndsEveryChain) {
  testing_support::TestWorld world;
  auto* eye = testing_support::Spawn<BlinkProbe>(world.Engine(), "Eye");
  eye->SetRandomSource(Sequence({0.0, 0.0}));  // 2 s waits
  // Lets the first chain begin its wait, so that the call below really adds a second one.
  world.RunFrames(1);
  eye->StartWaiting();  // a second chain beside the first
  // Just past the 2 s wait of both chains: one blink from each.
  world.Advance(2.1);
  EXPECT_EQ(eye->blinks.size(), 2u);
  eye->StopAllRoutines();
  // Far longer than the longest wait of 6 s, so any chain still alive would have blinked.
  world.Advance(20.0);
  EXPECT_EQ(eye->blinks.size(), 2u);
}

// Notes each hook and then calls the base version, so the base class keeps its own behaviour while
// the order is recorded.
class MouthProbe : public LipSyncBase {
  SN_COMPONENT(MouthProbe)
 public:
  std::vector<std::string> hooks;

 protected:
  void OnStartLipSync() override {
    hooks.push_back("start");
    LipSyncBase::OnStartLipSync();
  }
  void OnStopLipSync() override {
    hooks.push_back("stop");
    LipSyncBase::OnStopLipSync();
  }
};

TEST(LipSyncBaseTest, TalkingFollowsVoiceAndTextWhileEnabled) {
  testing_support::TestWorld world;
  auto* mouth = testing_support::Spawn<MouthProbe>(world.Engine(), "Mouth");
  mouth->SetCharacterLabel("おとめ");
  EXPECT_DOUBLE_EQ(mouth->ShapeTime(), 0.2);
  EXPECT_DOUBLE_EQ(mouth->CyclePause(), 0.2);
  bool voice = false;
  bool typing = false;
  std::string askedFor;
  // Stores the label it is asked about, to show that the voice is looked up for this mouth's
  // character.
  mouth->SetVoiceCheck([&](std::string_view label) {
    askedFor = std::string(label);
    return voice;
  });
  // Text works the other way round from the voice: the lip sync passes itself to its listeners,
  // and they answer by setting its flag.
  auto listener = mouth->OnCheckTextLipSync().Subscribe([&](LipSyncBase* const& lip) { lip->SetTextLipSync(typing); });

  typing = true;
  world.RunFrames(2);
  EXPECT_FALSE(mouth->IsTalking()) << "not played yet";
  mouth->Play();
  world.RunFrames(2);
  EXPECT_TRUE(mouth->IsTalking());
  EXPECT_EQ(askedFor, "おとめ");
  typing = false;
  voice = true;
  world.RunFrames(1);
  EXPECT_TRUE(mouth->IsTalking()) << "the voice keeps it talking";
  voice = false;
  world.RunFrames(1);
  EXPECT_FALSE(mouth->IsTalking());
  // One pair of hooks, although the cause changed from text to voice in between: a change of cause
  // is not a new start.
  EXPECT_EQ(mouth->hooks, (std::vector<std::string>{"start", "stop"}));

  mouth->SetType(LipSyncType::Voice);
  typing = true;
  world.RunFrames(1);
  EXPECT_FALSE(mouth->IsTalking()) << "a voice-only lip sync ignores the text";
  voice = true;
  world.RunFrames(1);
  EXPECT_TRUE(mouth->IsTalking());
  // Takes effect inside the call, with no frame needed. The voice flag stays true, so the silence
  // after the next frame is due to the cancel alone.
  mouth->Cancel();
  EXPECT_FALSE(mouth->IsTalking());
  EXPECT_FALSE(mouth->IsEnabledLipSync());
  world.RunFrames(1);
  EXPECT_FALSE(mouth->IsTalking()) << "cancelled until played again";
  EXPECT_EQ(mouth->hooks, (std::vector<std::string>{"start", "stop", "start", "stop"}));
}

}  // namespace
}  // namespace story
