/*
 * Drives the heroine's eye and mouth components frame by frame on game time and checks which image
 * each layer shows. The tests script what would otherwise vary: a fixed random sequence decides
 * the blinks, and a lambda or a loaded scenario line decides when the mouth moves. Frames count as
 * a sixtieth of a second, and every timing tolerance is given in such frames. Images load over
 * several frames, so each test runs a few before its first check.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/HeroineStage.h"
#include "story/Scenario.h"

namespace characters_test {
namespace {

// The mouth images in the order they changed, with the game time of each change.
struct MouthTrace {
  std::vector<std::string> shapes;
  std::vector<double> times;
  // Call once after each frame. A shape is recorded when it differs from the last one, so two
  // equal shapes in a row merge into one entry with a longer gap.
  void Sample(HeroineStage& stage) {
    const std::string now = stage.Shows("Mouth");
    if (shapes.empty() || shapes.back() != now) {
      shapes.push_back(now);
      times.push_back(stage.world.Engine().Time().time);
    }
  }
};

std::string Mouth(const char* number) { return kFolder + "Mouth/Mouth" + number; }

// The draws alternate between a wait and the choice of a double blink. A draw of 0 to 1 spreads
// over 2 to 6 s, so 0.5 waits 4 s. The eye closes near 4.0, 4.06 and 6.11 s, and the next wait of
// about 6 s falls outside the 9 s watched, which gives exactly three closings.
TEST(OtomeEyeBlinkTest, BlinksOnVirtualTimeWithDoubleBlinks) {
  HeroineStage stage;
  // 4 s wait, a double blink (0.1), 2 s wait, no double (0.9), then 6 s waits.
  stage.Eye().SetRandomSource(Sequence({0.5, 0.1, 0.0, 0.9}, 0.999));
  stage.world.RunFrames(4);
  ASSERT_EQ(stage.Shows("Eye"), kFolder + "Eye/Eye001001");
  std::vector<double> closings;
  bool wasClosed = false;
  for (int i = 0; i < 9 * 60; ++i) {
    stage.world.RunFrames(1);
    const bool closed = stage.Shows("Eye") == kFolder + "Eye/Eye000102";
    // Counts the change from open to closed, since a closed eye can last several frames.
    if (closed && !wasClosed) closings.push_back(stage.world.Engine().Time().time);
    wasClosed = closed;
  }
  ASSERT_EQ(closings.size(), 3u);
  EXPECT_NEAR(closings[1] - closings[0], 0.05 + 0.01, 3.0 / 60) << "the second blink of a double";
  EXPECT_NEAR(closings[2] - closings[1], 2.05, 3.0 / 60);
  EXPECT_FALSE(wasClosed);
}

TEST(OtomeEyeBlinkTest, TheClosedEyeLoadsOnceForAllHeroines) {
  HeroineStage stage;
  stage.world.RunFrames(3);
  auto first = ADV::OtomeEyeBlink::CloseEyeSprite();
  ASSERT_TRUE(first);
  // A second heroine in the same world must find the shared sprite already there; the pointer
  // taken before she was built has to be the one still held.
  ADV::BuildOtomeCharacter(stage.world.Engine().CreateObject("Second"));
  stage.world.RunFrames(3);
  EXPECT_EQ(ADV::OtomeEyeBlink::CloseEyeSprite(), first);
  EXPECT_EQ(ADV::OtomeLipSync::SurpriseMouthSprite()->name, Mouth("010"));
}

TEST(OtomeLipSyncTest, AVoiceRunsTheMouthCycleAndItsEndRestsTheMouth) {
  HeroineStage stage;
  // Type 0 makes Mouth000 the resting mouth. The cycle shows 002, 005 and 001, so rest can't be
  // mistaken for a step of it.
  stage.Set("MouthType", 0);
  bool voice = false;
  // The lambda holds the local flag by reference, so setting the flag later starts or stops the
  // voice without another call.
  stage.Mouth().SetVoiceCheck([&](std::string_view label) { return voice && label == "おとめ"; });
  stage.world.RunFrames(4);
  ASSERT_EQ(stage.Shows("Mouth"), Mouth("000"));
  voice = true;
  MouthTrace trace;
  // 150 frames are 2.5 s. The ninth shape starts at 2.0 s and would last until 2.6 s, so the trace
  // ends with exactly nine entries.
  for (int i = 0; i < 150; ++i) {
    stage.world.RunFrames(1);
    trace.Sample(stage);
  }
  const std::vector<std::string> cycle = {Mouth("002"), Mouth("005"), Mouth("001"), Mouth("005"), Mouth("002"),
                                          Mouth("005"), Mouth("001"), Mouth("005"), Mouth("002")};
  EXPECT_EQ(trace.shapes, cycle);
  // 0.2 s a shape; the open mouth of the end and the pause join the next cycle's open mouth.
  const double gaps[] = {0.2, 0.2, 0.2, 0.2, 0.6, 0.2, 0.2, 0.2};
  for (size_t i = 0; i + 1 < trace.times.size() && i < std::size(gaps); ++i)
    EXPECT_NEAR(trace.times[i + 1] - trace.times[i], gaps[i], 1.5 / 60) << i;

  stage.world.RunFrames(10);  // somewhere inside a shape
  voice = false;
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Shows("Mouth"), Mouth("000")) << "at rest at once, whatever shape showed";
  // Two more seconds show that no step left over from the stopped cycle opens the mouth again.
  stage.world.Advance(2.0);
  EXPECT_EQ(stage.Shows("Mouth"), Mouth("000"));
}

TEST(OtomeLipSyncTest, OnlyHerOwnTypingLinesMoveTheMouth) {
  HeroineStage stage;
  stage.Set("MouthType", 0);
  story::Scenario lines;
  lines.AddFile("lines.tsv", "Command\tArg1\tText\n\tおとめ\t今天的天气真好呀\n\t索雷纳\t是啊，一起去散步吧\n");
  stage.scenario->Player().Load(std::move(lines));
  stage.scenario->Player().SetTypingSpeed(8);  // 8 characters: one second
  stage.world.RunFrames(4);
  stage.scenario->Player().StartAt("");
  MouthTrace hers;
  // 1.5 s outlasts the one second of typing, so the trace holds both the movement and the return
  // to rest.
  for (int i = 0; i < 90; ++i) {
    stage.world.RunFrames(1);
    hers.Sample(stage);
  }
  ASSERT_GE(hers.shapes.size(), 5u);
  EXPECT_EQ(hers.shapes[0], Mouth("002"));
  EXPECT_EQ(hers.shapes.back(), Mouth("000")) << "the line is typed out";

  stage.scenario->AdvancePage();
  MouthTrace his;
  for (int i = 0; i < 90; ++i) {
    stage.world.RunFrames(1);
    his.Sample(stage);
  }
  // A single entry means the mouth never changed during the other speaker's line.
  EXPECT_EQ(his.shapes, std::vector<std::string>{Mouth("000")});
}

TEST(OtomeLipSyncTest, ASurpriseHoldsItsMouthThroughCyclesAndAStop) {
  HeroineStage stage;
  stage.Set("MouthType", 0);
  bool voice = false;
  stage.Mouth().SetVoiceCheck([&](std::string_view) { return voice; });
  stage.world.RunFrames(4);
  voice = true;
  stage.world.RunFrames(3);
  stage.character->Expression("Surprise");
  EXPECT_EQ(stage.Shows("Mouth"), Mouth("010"));
  MouthTrace trace;
  for (int i = 0; i < 180; ++i) {
    stage.world.RunFrames(1);
    trace.Sample(stage);
  }
  // The cycle in progress runs on with a longer beat; at the top of the next the hold keeps the
  // surprised mouth.
  EXPECT_EQ(trace.shapes.back(), Mouth("010"));
  voice = false;
  stage.world.RunFrames(2);
  EXPECT_EQ(stage.Shows("Mouth"), Mouth("010")) << "the stop leaves the surprised mouth";
  // Default ends the hold, so the short voice that follows closes to the ordinary resting mouth
  // again.
  stage.character->Expression("Default");
  voice = true;
  stage.world.RunFrames(2);
  voice = false;
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Shows("Mouth"), Mouth("000"));
}

}  // namespace
}  // namespace characters_test
